// Windows built from dialog templates: the controls of one window by id
// (ControlMap), notifications with the triggers of the original controls,
// synchronous vetoes (ChangeOwner), data exchange with validation
// (DataExchange), and the two kinds of window: a pop-up Dialog and a child
// Page. Both can be derived from, as the GUI's dialogs and pages are.
//
// Everything here runs on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QModelIndex>
#include <QPoint>
#include <QWidget>

#include "zeqtui_error.h"
#include "zeqtui_resources.h"

class QComboBox;
class QFileDialog;
class QListWidget;

namespace zeqtui {

class Catalogue;
class DataExchange;
class Window;

// Notifications, named after what they report:
//   Clicked     a button clicked by the user or by click(), never by setChecked
//   Change      an edit's text changed, by typing or by the program (single-
//               line edits); a multi-line edit reports typing only
//   MaxText     input was cut at the edit's limit
//   SelChange   the selection of a combo box or list box changed by the user;
//               a tree or list view's current item changed; a tab control's
//               tab changed by the user (after its owner allowed it)
//   EditChange  the user typed in an editable combo box
//   RightClick  a right click, at the event's position in the control's own
//               (for views: the viewport's) coordinates, with the item there
//   DoubleClick a double click on an item of a view or list box
//   SetFocus    the control received the focus
enum class Notify { Clicked, Change, MaxText, SelChange, EditChange, RightClick, DoubleClick, SetFocus };

struct Event {
    int id = -1;
    Notify what = Notify::Clicked;
    QWidget* control = nullptr;
    QPoint pos;  // RightClick
    QModelIndex item;  // RightClick, DoubleClick on a view
    int index = -1;  // SelChange of combo, list box and tab control: the new index
};
using Handler = std::function<void(const Event&)>;

// A change that its owner may refuse: a tab control's or property sheet's
// tab from `from` to `to`, or an owner-defined change of a control.
struct Change {
    int id = -1;  // the control (a property sheet's tabs: 12320)
    int from = -1;
    int to = -1;
};

// The owner of vetoable changes: asked synchronously before the change
// stands. A refused change is undone without asking again.
class ChangeOwner {
public:
    virtual ~ChangeOwner();
    virtual bool allowChange(const Change& change) = 0;
};

// The controls of one window by id. Ids are per window: two pages may use
// the same ids. Controls of id -1 are not addressable.
class ControlMap {
public:
    // The control of that id, or null.
    QWidget* item(int id) const;
    // The control as T; throws Error 1206 when there is none, 1207 when it is
    // of another class.
    template <class T>
    T* itemAs(int id) const
    {
        QWidget* w = item(id);
        if (w == nullptr)
            missing(id);
        T* t = qobject_cast<T*>(w);
        if (t == nullptr)
            wrongKind(id, w, T::staticMetaObject.className());
        return t;
    }
    // The id of a control of this window, or -1.
    int idOf(const QWidget* control) const;
    // Addressable ids in tab (template) order.
    std::vector<int> ids() const;
    // Gives control `id` the id `newId` (throws 1206; 1210 when newId is
    // used by another control).
    void setId(int id, int newId);
    // Puts `widget` in the place of control `id`: its layout slot, its tab
    // position, its id and notifications. The window takes `widget`; the old
    // control is hidden and deleted later. Throws 1206.
    void replace(int id, QWidget* widget);
    // The template the window was built from (0 for none) and its controls'
    // definitions; null for a control added by code.
    int templateId() const { return templateId_; }
    const ControlDef* definition(int id) const;
    // The ids of the radio group that starts at `id` (consecutive radio
    // buttons in template order, up to the next one noted "group").
    std::vector<int> radioGroup(int id) const;

private:
    friend class Window;
    struct Entry {
        int id;
        QWidget* widget;
        const ControlDef* def;  // into the shared template; null when added by code
        std::function<QWidget*()> find;  // a control its owner remakes: found anew on each lookup
    };
    [[noreturn]] void missing(int id) const;
    [[noreturn]] void wrongKind(int id, QWidget* w, const char* wanted) const;
    Entry* find(int id);
    const Entry* find(int id) const;
    void refresh() const;

    mutable std::vector<Entry> entries_;  // template order
    int templateId_ = 0;
    Window* window_ = nullptr;
};

// Insert into a combo box or list box: at the sorted place (ignoring case)
// when the control was noted "sorted", else at the end. Returns the index.
int addString(QComboBox* box, const QString& text);
int addString(QListWidget* box, const QString& text);

// What both kinds of window have: the controls, notifications, vetoes, data
// exchange and help.
class Window {
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* widget() const { return self_; }
    ControlMap& controls() { return map_; }
    const ControlMap& controls() const { return map_; }
    QWidget* item(int id) const { return map_.item(id); }
    template <class T>
    T* itemAs(int id) const
    {
        return map_.template itemAs<T>(id);
    }
    int templateId() const { return map_.templateId(); }

    // The help context: the template's (default 0x20000 + id).
    int helpContext() const { return helpContext_; }
    void setHelpContext(int context) { helpContext_ = context; }
    // Asks the help hook for this window's context (F1 and Help buttons).
    void help();

    // Adds a handler of notification `what` of control `id` (kept when the
    // control is re-identified or replaced). A handler of Clicked on 1, 2 or
    // a Help button takes the place of the window's own action.
    void on(int id, Notify what, Handler handler);
    // The owner asked before a tab control's tab changes by the user.
    void setChangeOwner(int id, ChangeOwner* owner);

    // Data exchange: save = true reads and validates the controls into the
    // window's variables (doDataExchange); a failed validation shows its
    // message, focuses the control and answers false. save = false fills the
    // controls.
    bool updateData(bool save = true);

    // The window that a widget is (a Dialog or Page), or null.
    static Window* of(QWidget* widget);

    // Adds a control made by code (a window without template, or an extra
    // control): addressable by `id`, last in tab order. Throws 1210.
    void addControl(int id, QWidget* control);

    // The window's file chooser (a template's "file chooser"), or null. Its
    // standard parts are controls of the window under the platform's ids
    // (1152 file name, 1120 files, 1088 current folder, 1121 folders, 1136
    // file types, 1090 and 1089 their labels, 1 OK, 2 Cancel, 1038 Help);
    // its OK and Cancel act as the window's buttons 1 and 2 once the chooser
    // has accepted or refused the choice.
    QFileDialog* fileChooser() const { return chooser_; }

protected:
    explicit Window(QWidget* self);
    // Makes the controls and layout of template `id`; `popup` says which
    // kind of template the window expects (Error 1208/1209 otherwise).
    void buildFrom(const Catalogue& catalogue, int id, bool popup);
    virtual void doDataExchange(DataExchange& dx);
    // The window's own action for a click on button `id` when no handler is
    // registered: Help buttons ask for help; Dialog adds 1 and 2.
    virtual void defaultClick(int id);

private:
    friend class ControlMap;
    struct Connections;
    void attach(QWidget* control);
    void attachChooser(QFileDialog* chooser);
    void connectNotify(QWidget* control, Notify what);
    void fire(QWidget* control, Notify what, Event event);
    void buttonClicked(QWidget* button);
    bool hasHandler(int id, Notify what) const;

    QWidget* self_;
    ControlMap map_;
    std::shared_ptr<const ResourceSet> keepAlive_;
    int helpContext_ = 0;
    QFileDialog* chooser_ = nullptr;
    std::unique_ptr<Connections> connections_;
};

// A pop-up window. Buttons 1 and 2 end it with their id (1 after a
// successful data exchange); Escape and the close box end it with 2. Run it
// with runModal().
class Dialog : public QDialog, public Window {
public:
    // Builds pop-up template `id`. Throws Error (1201 missing, 1208 a child
    // template, the parse errors of the set).
    Dialog(const Catalogue& catalogue, int id, QWidget* parent = nullptr);
    // A dialog whose controls the code adds (addControl).
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    void reject() override;  // Escape and close: onCancel()

protected:
    // Button 1: updateData(true), then done(1) when it succeeded.
    virtual void onOk();
    // Button 2, Escape, close: done(2).
    virtual void onCancel();
    // Called once, when the dialog is first shown, after updateData(false).
    virtual void onInitDialog();

    void defaultClick(int id) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool initialised_ = false;
};

// A child window: a page of a property sheet or of the main window.
class Page : public QWidget, public Window {
public:
    // Builds child template `id`. Throws Error (1201, 1209, parse errors).
    Page(const Catalogue& catalogue, int id, QWidget* parent = nullptr);
    ~Page() override;

    // The tab title: the template's caption.
    QString title() const { return title_; }
    // Asked by a property sheet when the page becomes current (return false
    // to refuse it) and before it stops being current (default: a data
    // exchange that must succeed).
    virtual bool onSetActive();
    virtual bool onKillActive();
    // The sheet's OK and Cancel.
    virtual void onOk();
    virtual void onCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString title_;
};

// Data exchange between controls and variables, as a window's
// doDataExchange describes it. On save a failure stops the exchange: the
// message is shown, the control focused and updateData answers false.
class DataExchange {
public:
    DataExchange(Window& window, bool save) : window_(window), save_(save) { }
    bool saving() const { return save_; }

    void text(int id, QString& value);  // edits, labels, editable combos
    void text(int id, int& value);  // an integer: "Enter an integer." when not
    void check(int id, int& value);  // 0 unchecked, 1 checked, 2 indeterminate
    void radio(int id, int& value);  // index in the group starting at id; -1 none
    void comboText(int id, QString& value);  // the current text; on load selects it
    void comboIndex(int id, int& value);  // -1 for none

    // Validations (checked on save only).
    void maxChars(int id, const QString& value, int count);  // also limits the edit on load
    void minMaxInt(int id, int value, int minimum, int maximum);

    struct Failure { };  // thrown by fail(), caught by updateData

private:
    [[noreturn]] void fail(int id, const QString& message);
    Window& window_;
    bool save_;
};

}  // namespace zeqtui

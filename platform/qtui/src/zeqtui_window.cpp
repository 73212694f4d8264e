// Windows built from templates: controls by id, layout and sizes,
// notifications, vetoes of tab changes, data exchange, Dialog and Page.
#include "zeqtui_window.h"

#include <cassert>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "zeqtui_catalogue.h"
#include "zeqtui_kinds.h"
#include "zeqtui_modal.h"
#include "zeqtui_units.h"
#include "zeqtui_widgets.h"

namespace zeqtui {

// Turns dialog templates into live Qt widgets and lets the program reach them by number. buildFrom
// makes the controls, records them in the ControlMap, lays them out and has attach link their
// signals; on and setChangeOwner then register interest, and fire finds handlers by the control's
// id at the moment of the signal. Handlers, links and tab state share one Connections object per
// window. Dialog and Page both run updateData, whose DataExchange moves values in one direction
// between controls and variables and leaves by an exception when a value is refused. The order of
// ControlMap entries matters: it decides radio groups and tab order.
ChangeOwner::~ChangeOwner() = default;

// ---- ControlMap ------------------------------------------------------------

void ControlMap::refresh() const
{
    // For an entry with a finder the stored widget is only a cache and may be out of date, so it
    // is looked up anew. Entries without one keep their pointer until replace changes it.
    for (Entry& e : entries_)
        if (e.find)
            e.widget = e.find();
}

ControlMap::Entry* ControlMap::find(int id)
{
    // -1 means "no id" and may be carried by several controls, so it never finds one.
    if (id == -1)
        return nullptr;
    for (Entry& e : entries_) {
        if (e.id != id)
            continue;
        // Only the entry asked for is looked up again, which spares a search by id the full
        // refresh that idOf needs.
        if (e.find)
            e.widget = e.find();
        return &e;
    }
    return nullptr;
}

const ControlMap::Entry* ControlMap::find(int id) const
{
    // Casting const away is limited to the cached widget pointer, which the const refresh rewrites
    // too.
    return const_cast<ControlMap*>(this)->find(id);
}

QWidget* ControlMap::item(int id) const
{
    const Entry* e = find(id);
    return e ? e->widget : nullptr;
}

int ControlMap::idOf(const QWidget* control) const
{
    // Without this test, a null argument would match an entry whose finder came back with nothing.
    if (control == nullptr)
        return -1;
    // The comparison below is by pointer, so all cached widgets must be current first.
    refresh();
    for (const Entry& e : entries_)
        if (e.widget == control)
            return e.id;
    return -1;
}

// The ids come in entry order: template controls, then file chooser parts, then controls added by
// code. Controls without an id are left out.
std::vector<int> ControlMap::ids() const
{
    std::vector<int> out;
    for (const Entry& e : entries_)
        if (e.id != -1)
            out.push_back(e.id);
    return out;
}

// Null means either an unknown id or a control that addControl put in, as those have no
// definition.
const ControlDef* ControlMap::definition(int id) const
{
    const Entry* e = find(id);
    return e ? e->def : nullptr;
}

// Does not return. Callers such as setId and replace use their entry pointer right after the call
// and depend on the throw.
void ControlMap::missing(int id) const
{
    throw Error(msg::kControlMissing, {QString::number(id), QString::number(templateId_)});
}

void ControlMap::wrongKind(int id, QWidget* w, const char* wanted) const
{
    throw Error(msg::kControlKind,
                {QString::number(id), QString::number(templateId_), QString::fromLatin1(w->metaObject()->className()),
                 QString::fromLatin1(wanted)});
}

void ControlMap::setId(int id, int newId)
{
    Entry* e = find(id);
    if (e == nullptr)
        missing(id);
    // Must come before the search below, which would find this very entry and report its own id as
    // taken.
    if (newId == id)
        return;
    // A newId of -1 passes, because find never finds it; that takes the id away from the control.
    if (find(newId) != nullptr)
        throw Error(msg::kIdInUse, {QString::number(newId), QString::number(templateId_)});
    e->id = newId;
}

// Collects the run of radio buttons that starts at id. With buttons 10, 11 and 12, where 12 is
// noted "group", asking for 10 gives 10 and 11, and asking for 11 gives 11 alone. An unknown id,
// or one that is no radio button, gives an empty list, which DataExchange::radio turns into an
// error.
std::vector<int> ControlMap::radioGroup(int id) const
{
    std::vector<int> group;
    bool started = false;
    for (const Entry& e : entries_) {
        // The first button normally carries the "group" note itself, so the note is tested only on
        // the entries after it.
        if (!started) {
            started = e.id == id && id != -1;
            if (!started)
                continue;
        } else if (e.def && (e.def->notes & NoteGroup)) {
            break;
        }
        if (qobject_cast<QRadioButton*>(e.widget) == nullptr)
            break;
        group.push_back(e.id);
    }
    return group;
}

namespace {

void applyTabOrder(const std::vector<QWidget*>& widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        // Controls that Tab cannot reach are left out of the chain. For an edit, a label and a
        // second edit, the one call made links the two edits. A focus proxy counts, since it takes
        // the focus for the control.
        if (!(w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace

// Puts widget in the place of the control with this id, keeping its id, definition and registered
// notifications. The old control is deleted here, so callers must drop pointers to it.
void ControlMap::replace(int id, QWidget* widget)
{
    Entry* e = find(id);
    if (e == nullptr)
        missing(id);
    QWidget* old = e->widget;
    assert(widget != nullptr && widget != old);  // old is deleted below
    QWidget* parent = old->parentWidget();
    bool placed = false;
    if (parent != nullptr && parent->layout() != nullptr) {
        // The layout hands back the old control's item: ours to delete.
        QLayoutItem* item = parent->layout()->replaceWidget(old, widget, Qt::FindChildrenRecursively);
        placed = item != nullptr;
        delete item;
    }
    // Without a layout that held the old control, nothing has given the new one its parent yet.
    if (!placed)
        widget->setParent(parent);
    if (!old->isHidden())
        widget->show();
    old->hide();
    // Deletion is put off to the event loop, because replace may be called from a handler of the
    // old control's own signal.
    old->deleteLater();
    e->widget = widget;
    std::vector<QWidget*> order;
    // The whole chain is set again, since a new widget does not take over the old one's place in
    // it.
    for (const Entry& entry : entries_)
        order.push_back(entry.widget);
    applyTabOrder(order);
    // Has to follow the update of the entry: attach asks idOf for the widget's id to link the
    // notifications already registered under it.
    window_->attach(widget);
}

// ---- sorted insert -------------------------------------------------------

namespace {

// Binary search for the place after the last item that is not greater than text, ignoring case.
// The items must already be in that order. For "BANANA" in Apple, banana, Cherry: mid 1 compares
// equal, so lo becomes 2; mid 2 is greater, so hi becomes 2; the result is 2, behind its equal. An
// empty list gives 0.
int sortedPlace(int count, const QString& text, const std::function<QString(int)>& at)
{
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(at(mid), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

// Returns the index the text went to. A box without the sorted property appends; in a sorted box
// an insert moves later items up by one, so indexes returned earlier may no longer fit.
int addString(QComboBox* box, const QString& text)
{
    int index = box->count();
    if (box->property("zeqtui_sorted").toBool())
        index = sortedPlace(box->count(), text, [box](int i) { return box->itemText(i); });
    box->insertItem(index, text);
    return index;
}

int addString(QListWidget* box, const QString& text)
{
    int index = box->count();
    if (box->property("zeqtui_sorted").toBool())
        index = sortedPlace(box->count(), text, [box](int i) { return box->item(i)->text(); });
    box->insertItem(index, text);
    return index;
}

// ---- layout --------------------------------------------------------------

namespace {

struct LayoutBuilder {
    // The nodes of the template's layout name controls by index, so widgets must run parallel to
    // t.controls. Both are references and must outlive the builder.
    const Template& t;
    const std::vector<QWidget*>& widgets;
    DialogUnits du;

    void spacing(QLayout* layout) const
    {
        // When the template is not compact, the spacing stays as the style sets it.
        if (t.compact)
            layout->setSpacing(du.pixelsX(2));
    }

    QLayout* box(const LayoutNode& n) const
    {
        QBoxLayout* layout = nullptr;
        if (n.type == LayoutNode::Type::HBox || n.type == LayoutNode::Type::Buttons)
            layout = new QHBoxLayout;
        else
            layout = new QVBoxLayout;
        // Nested layouts get no margins, or they would add up with depth. Callers that need
        // margins, group and buildFrom, set them after the build.
        layout->setContentsMargins(0, 0, 0, 0);
        spacing(layout);
        const bool across = n.type != LayoutNode::Type::VBox;
        // The stretch in front pushes the buttons to the right; a second one behind, added for
        // centred rows, leaves them in the middle.
        if (n.type == LayoutNode::Type::Buttons)
            layout->addStretch(1);
        for (const LayoutNode& child : n.children)
            add(layout, child, across);
        if (n.type == LayoutNode::Type::Buttons && n.centre)
            layout->addStretch(1);
        return layout;
    }

    QLayout* grid(const LayoutNode& n) const
    {
        auto* layout = new QGridLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        spacing(layout);
        for (std::size_t r = 0; r < n.rows.size(); ++r) {
            for (std::size_t c = 0; c < n.rows[r].size(); ++c) {
                const LayoutNode& cell = n.rows[r][c];
                const int row = static_cast<int>(r);
                const int column = static_cast<int>(c);
                if (cell.type == LayoutNode::Type::Control)
                    layout->addWidget(widgets[cell.control], row, column);
                else if (cell.type == LayoutNode::Type::Group)
                    layout->addWidget(group(cell), row, column);
                else if (cell.type != LayoutNode::Type::Empty && cell.type != LayoutNode::Type::Stretch &&
                         cell.type != LayoutNode::Type::Space)
                    layout->addLayout(build(cell), row, column);
            }
        }
        // In a form the second column takes the spare width, so the labels in the first stay as
        // narrow as they can.
        if (n.type == LayoutNode::Type::Form)
            layout->setColumnStretch(1, 1);
        return layout;
    }

    QWidget* group(const LayoutNode& n) const
    {
        // The cast is unchecked: a group node must refer to a group box control, and it must have
        // a child, of which the first is laid out.
        auto* box = static_cast<QGroupBox*>(widgets[n.control]);
        QLayout* inner = build(n.children.front());
        if (t.compact) {
            inner->setContentsMargins(du.pixelsX(3), du.pixelsY(2), du.pixelsX(3), du.pixelsY(2));
        } else {
            // The style's left margin is used on all four sides.
            const int m = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
            inner->setContentsMargins(m, m, m, m);
        }
        box->setLayout(inner);
        return box;
    }

    // A layout for any node (a single control or group gets a box of one).
    QLayout* build(const LayoutNode& n) const
    {
        switch (n.type) {
        case LayoutNode::Type::VBox:
        case LayoutNode::Type::HBox:
        case LayoutNode::Type::Buttons: return box(n);
        case LayoutNode::Type::Grid:
        case LayoutNode::Type::Form: return grid(n);
        default: {
            // Cannot recurse for ever: add handles a control, group, stretch, space or empty node
            // itself and calls build only for the container types.
            LayoutNode wrapper;
            wrapper.type = LayoutNode::Type::VBox;
            wrapper.children.push_back(n);
            return box(wrapper);
        }
        }
    }

    void add(QBoxLayout* layout, const LayoutNode& n, bool across) const
    {
        switch (n.type) {
        case LayoutNode::Type::Control: layout->addWidget(widgets[n.control]); break;
        case LayoutNode::Type::Group: layout->addWidget(group(n)); break;
        case LayoutNode::Type::Stretch: layout->addStretch(n.amount); break;
        // Dialog units differ in the two directions, so a space is converted along the direction
        // of the layout it stands in.
        case LayoutNode::Type::Space: layout->addSpacing(across ? du.pixelsX(n.amount) : du.pixelsY(n.amount)); break;
        case LayoutNode::Type::Empty: break;
        default: layout->addLayout(build(n));
        }
    }
};

// Pages: the template's area, grown to the layout's minimum. Pop-ups: the
// template's width (or the layout's minimum, when wider) and the content's
// height at that width.
void applySize(QWidget* self, const Template& t, const DialogUnits& du)
{
    QLayout* layout = self->layout();
    // Brings the layout up to date, so that the minimum read below covers all controls.
    layout->activate();
    const QSize area = du.pixels(t.size);
    const QSize minimum = layout->totalMinimumSize();
    if (t.popup) {
        const int width = std::max(area.width(), minimum.width());
        // The content's height: its hint, but no more than the template's
        // when the content can shrink to that.
        const int hint =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
        // With a template height of 120 and a minimum of 100, a hint of 150 gives 120 and a hint
        // of 90 gives 100. A minimum of 140 wins over the template's 120.
        const int height = std::max(minimum.height(), std::min(hint, area.height()));
        self->resize(width, height);
    } else {
        self->resize(area.expandedTo(minimum));
    }
}

// Tells whether the text has an "&" that marks a key. "&&" stands for a plain ampersand and is
// stepped over as a pair, so "R&&D" gives false while "A && &B" gives true. A single "&" at the
// very end marks nothing.
bool hasMnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&'))
                return true;
            ++i;
        }
    }
    return false;
}

}  // namespace

// ---- Window --------------------------------------------------------------

struct Window::Connections {
    // Keyed by id, not by widget, so that a control put in by replace takes over the handlers of
    // the old one.
    std::map<std::pair<int, Notify>, std::vector<Handler>> handlers;
    // The pairs already linked; without it a second handler for the same notification would link
    // the signal again and run every handler twice.
    std::set<std::pair<const QWidget*, Notify>> connected;
    // Not owned by the window: an owner must stay alive until it is replaced or set to null.
    std::map<int, ChangeOwner*> owners;
    // The last accepted tab of each tab control, which is where a refused change goes back to.
    std::map<const QWidget*, int> tabLast;
    // True while a refused tab change is being undone, so that the signal from the undoing is
    // ignored.
    bool tabGuard = false;
    std::vector<QMetaObject::Connection> links;
    // One filter serves all controls. It is made on first need, has no parent, and is deleted by
    // the window's destructor.
    QObject* focusFilter = nullptr;
};

namespace {

class FocusFilter : public QObject {
public:
    explicit FocusFilter(std::function<void(QWidget*)> onFocus, QObject* parent)
        : QObject(parent), onFocus_(std::move(onFocus))
    { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType())
            onFocus_(static_cast<QWidget*>(watched));
        // The event is only observed; returning true would keep the focus event from the control.
        return false;
    }

private:
    std::function<void(QWidget*)> onFocus_;
};

}  // namespace

Window::Window(QWidget* self) : self_(self), connections_(std::make_unique<Connections>())
{
    map_.window_ = this;
}

Window::~Window()
{
    // The controls outlive this part of the object (the widget deletes them
    // later): no signal of theirs may reach it any more.
    for (const auto& link : connections_->links)
        QObject::disconnect(link);
    // The filter's callback holds this window, so it must go too; Qt takes a deleted filter off
    // the objects it watched.
    delete connections_->focusFilter;
}

Window* Window::of(QWidget* widget)
{
    // A cast across the class: Dialog and Page derive from both a Qt widget class and Window.
    // Other widgets give null.
    return dynamic_cast<Window*>(widget);
}

// Derived windows list their fields here. The same code serves both directions, as the
// DataExchange knows whether it loads or saves.
void Window::doDataExchange(DataExchange&) { }

void Window::help()
{
    showHelp(helpContext_, self_);
}

void Window::defaultClick(int id)
{
    const ControlDef* def = map_.definition(id);
    if (id == 9 || (def != nullptr && (def->notes & NoteHelp)))
        help();
}

void Window::buildFrom(const Catalogue& catalogue, int id, bool popup)
{
    // The map entries point into the template's control definitions, so the set that holds them
    // must live as long as this window.
    keepAlive_ = catalogue.setOf(id);
    const Template& t = keepAlive_->dialogs.at(id);
    if (t.popup != popup)
        throw Error(popup ? msg::kNotPopup : msg::kNotChild, {QString::number(id)});
    // Everything that can fail (a missing bitmap) happens before the window
    // gets its controls: on an error the window is left empty.
    std::vector<QWidget*> widgets;
    try {
        for (const ControlDef& def : t.controls)
            widgets.push_back(makeControl(def, catalogue, self_));
    } catch (...) {
        // The widgets made so far are already children of the window and have to be deleted by
        // hand to leave it empty.
        qDeleteAll(widgets);
        throw;
    }
    map_.templateId_ = id;
    helpContext_ = t.helpContext;
    self_->setWindowTitle(t.caption);
    self_->setProperty("zeqtui_template_size", t.size);
    // Entries go in template order; radioGroup and replace rely on it.
    for (std::size_t i = 0; i < t.controls.size(); ++i)
        map_.entries_.push_back({t.controls[i].id, widgets[i], &t.controls[i], {}});

    // Radio buttons: a run of automatic ones in template order is one
    // exclusive group, up to a button noted "group".
    QButtonGroup* group = nullptr;
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const ControlDef& def = t.controls[i];
        if (def.kind != Kind::RadioButton) {
            group = nullptr;
            continue;
        }
        // For radio, radio, radio noted "group", edit, radio, this makes three groups: the first
        // two, the third alone, and the last alone, because the edit in between ends the run.
        if (group == nullptr || (def.notes & NoteGroup)) {
            group = new QButtonGroup(self_);
            group->setExclusive(true);
        }
        static_cast<QRadioButton*>(widgets[i])->setAutoExclusive(false);
        group->addButton(static_cast<QRadioButton*>(widgets[i]));
    }
    // A label's mnemonic focuses the next control that takes the focus.
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(widgets[i]);
        if (label == nullptr || !hasMnemonic(t.controls[i].text))
            continue;
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            // Labels and other controls that Tab does not reach are passed over. If none follows,
            // the label gets no buddy.
            if (widgets[j]->focusPolicy() & Qt::TabFocus) {
                label->setBuddy(widgets[j]);
                break;
            }
        }
    }

    const DialogUnits du = dialogUnits(self_->font());
    LayoutBuilder builder{t, widgets, du};
    QLayout* top = builder.build(t.layout);
    // The outer margins are set last because the builder leaves every box and grid with none.
    if (t.compact) {
        top->setContentsMargins(du.pixelsX(4), du.pixelsY(3), du.pixelsX(4), du.pixelsY(3));
    } else {
        const QStyle* style = self_->style();
        top->setContentsMargins(
            style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
            style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    }
    self_->setLayout(top);
    applyTabOrder(widgets);
    // attach looks controls up by id, so the map has to be filled before this.
    for (QWidget* w : widgets)
        attach(w);
    for (QWidget* w : widgets)
        if (auto* chooser = qobject_cast<QFileDialog*>(w))
            attachChooser(chooser);
    applySize(self_, t, du);
}

// Makes the parts of an embedded file chooser reachable by id like ordinary controls. They are
// stored with a finder, so their widgets are looked up again at each use.
void Window::attachChooser(QFileDialog* chooser)
{
    chooser_ = chooser;
    for (const ChooserPart& part : fileChooserParts(chooser)) {
        map_.entries_.push_back({part.def->id, part.widget, part.def, part.find});
        // If 1 and 2 were attached, their raw clicks would reach buttonClicked before the chooser
        // had checked anything, and once more afterwards.
        if (part.def->id != 1 && part.def->id != 2)
            attach(part.widget);
    }
    // OK and Cancel first go to the chooser, which checks the choice and
    // then finishes (hiding itself); only then do they act as the window's
    // buttons.
    connections_->links.push_back(QObject::connect(chooser, &QDialog::finished, self_, [this, chooser](int result) {
        // Finishing has hidden the chooser, but the window may stay open, for instance when onOk
        // is refused by updateData.
        chooser->show();
        buttonClicked(map_.item(result == QDialog::Accepted ? 1 : 2));
    }));
}

void Window::addControl(int id, QWidget* control)
{
    // Any number of controls may be added with -1; they cannot be found by id and fire nothing.
    if (id != -1 && map_.find(id) != nullptr)
        throw Error(msg::kIdInUse, {QString::number(id), QString::number(map_.templateId_)});
    // A control that already has a parent, such as a container inside the window, stays there.
    if (control->parentWidget() == nullptr)
        control->setParent(self_);
    map_.entries_.push_back({id, control, nullptr, {}});
    attach(control);
}

void Window::attach(QWidget* control)
{
    Connections& c = *connections_;
    // Buttons are linked at once, without waiting for a handler, because defaultClick must work
    // when none is registered.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        c.links.push_back(
            QObject::connect(button, &QAbstractButton::clicked, self_, [this, button] { buttonClicked(button); }));
    if (auto* bar = dynamic_cast<detail::TabControl*>(control)) {
        c.tabLast[bar] = bar->currentIndex();
        c.links.push_back(QObject::connect(bar, &QTabBar::currentChanged, self_, [this, bar](int to) {
            Connections& cc = *connections_;
            int& last = cc.tabLast[bar];
            if (cc.tabGuard)
                return;
            // A change made by the program is accepted as it is: the owner is not asked and no
            // notification goes out.
            if (!bar->inUserInput()) {
                last = to;
                return;
            }
            const int id = map_.idOf(bar);
            const auto owner = cc.owners.find(id);
            // If the user goes from tab 0 to tab 2, the owner gets last 0 and to 2. On refusal the
            // bar is set back to 0; that signal meets the guard, last stays 0 and no handler hears
            // of the attempt.
            if (owner != cc.owners.end() && owner->second != nullptr && !owner->second->allowChange({id, last, to})) {
                cc.tabGuard = true;
                bar->setCurrentIndex(last);
                cc.tabGuard = false;
                return;
            }
            last = to;
            Event e;
            e.index = to;
            // Tab changes are fired from here, since connectNotify links SelChange only for combo
            // boxes, lists and item views.
            fire(bar, Notify::SelChange, e);
        }));
    }
    if (auto* edit = dynamic_cast<detail::MultiLineEdit*>(control))
        edit->onMaxText = [this, edit] { fire(edit, Notify::MaxText, {}); };
    if (auto* view = dynamic_cast<detail::ItemView*>(control)) {
        view->onModelSet = [this, view] {
            // A new model brings a new selection model, and the old link hangs on the previous
            // one. The mark is removed so that connectNotify links again instead of returning
            // early.
            connections_->connected.erase({view, Notify::SelChange});
            if (hasHandler(map_.idOf(view), Notify::SelChange))
                connectNotify(view, Notify::SelChange);
        };
    }
    // Notifications asked for before the control was put here (replace).
    const int id = map_.idOf(control);
    // Clicked is left out because buttons were linked above; a second link would run its handlers
    // twice.
    for (const auto& [key, handlers] : c.handlers)
        if (key.first == id && key.second != Notify::Clicked && !handlers.empty())
            connectNotify(control, key.second);
}

bool Window::hasHandler(int id, Notify what) const
{
    const auto it = connections_->handlers.find({id, what});
    return it != connections_->handlers.end() && !it->second.empty();
}

void Window::buttonClicked(QWidget* button)
{
    const int id = map_.idOf(button);
    if (id == -1)
        return;
    // A registered handler takes the place of the default action. A handler on button 1 of a
    // Dialog, for example, must call onOk itself if the dialog is still to close.
    if (hasHandler(id, Notify::Clicked))
        fire(button, Notify::Clicked, {});
    else
        defaultClick(id);
}

void Window::fire(QWidget* control, Notify what, Event event)
{
    const int id = map_.idOf(control);
    // A control without an id, or one no longer in the map, is silent.
    if (id == -1)
        return;
    const auto it = connections_->handlers.find({id, what});
    if (it == connections_->handlers.end())
        return;
    // Callers fill in only what belongs to their signal, such as index, item or pos; the common
    // fields are set here.
    event.id = id;
    event.what = what;
    event.control = control;
    const std::vector<Handler> handlers = it->second;  // a handler may add handlers
    for (const Handler& h : handlers)
        h(event);
}

// Several handlers may be registered for one id and notification; they run in the order they were
// added. An unknown id throws.
void Window::on(int id, Notify what, Handler handler)
{
    QWidget* control = map_.item(id);
    if (control == nullptr)
        map_.missing(id);
    connections_->handlers[{id, what}].push_back(std::move(handler));
    if (what != Notify::Clicked)
        connectNotify(control, what);
}

void Window::setChangeOwner(int id, ChangeOwner* owner)
{
    if (map_.item(id) == nullptr)
        map_.missing(id);
    // One owner per id: a later call replaces the earlier, and null lets every change through
    // again.
    connections_->owners[id] = owner;
}

void Window::connectNotify(QWidget* control, Notify what)
{
    Connections& c = *connections_;
    // insert reports false for a pair that is already there, so each signal is linked once per
    // control.
    if (!c.connected.insert({control, what}).second)
        return;
    auto link = [&c](QMetaObject::Connection connection) { c.links.push_back(connection); };
    switch (what) {
    case Notify::Clicked: break;
    case Notify::Change:
        // A single-line edit reports every change of its text, those made by the program included;
        // a multi-line one only changes during user input.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            link(QObject::connect(edit, &QLineEdit::textChanged, self_,
                                  [this, edit] { fire(edit, Notify::Change, {}); }));
        else if (auto* multi = dynamic_cast<detail::MultiLineEdit*>(control))
            link(QObject::connect(multi, &QPlainTextEdit::textChanged, self_, [this, multi] {
                if (multi->inUserInput())
                    fire(multi, Notify::Change, {});
            }));
        break;
    case Notify::MaxText:
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            link(QObject::connect(edit, &QLineEdit::inputRejected, self_, [this, edit] {
                // Qt also rejects input for other reasons, such as a validator. Only with the text
                // at its limit, say 5 of 5 characters, is the length the cause.
                if (edit->text().size() >= edit->maxLength())
                    fire(edit, Notify::MaxText, {});
            }));
        break;
    case Notify::SelChange:
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            // Qt emits activated only for a choice by the user, even when the same item is chosen
            // again, so no input check is needed as for the list below.
            link(QObject::connect(box, &QComboBox::activated, self_, [this, box](int index) {
                Event e;
                e.index = index;
                fire(box, Notify::SelChange, e);
            }));
        } else if (auto* list = dynamic_cast<detail::ListBox*>(control)) {
            link(QObject::connect(list, &QListWidget::itemSelectionChanged, self_, [this, list] {
                if (!list->inUserInput())
                    return;
                Event e;
                e.index = list->currentRow();
                fire(list, Notify::SelChange, e);
            }));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            // A view without a model has no selection model yet; for an ItemView the onModelSet
            // callback makes the link later.
            if (view->selectionModel() != nullptr)
                link(QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, self_,
                                      [this, view](const QModelIndex& current) {
                                          Event e;
                                          e.item = current;
                                          e.index = current.row();
                                          fire(view, Notify::SelChange, e);
                                      }));
        }
        break;
    case Notify::EditChange:
        // Only an editable combo box has a line edit; for others nothing is linked.
        if (auto* box = qobject_cast<QComboBox*>(control); box != nullptr && box->lineEdit() != nullptr)
            link(QObject::connect(box->lineEdit(), &QLineEdit::textEdited, self_,
                                  [this, box] { fire(box, Notify::EditChange, {}); }));
        break;
    case Notify::RightClick:
        // Qt emits the request signal below only under this policy.
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        link(QObject::connect(control, &QWidget::customContextMenuRequested, self_, [this, control](const QPoint& pos) {
            Event e;
            e.pos = pos;
            if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
                // A click beside the items gives an invalid index, and so an index of -1.
                e.item = view->indexAt(pos);
                e.index = e.item.row();
            }
            fire(control, Notify::RightClick, e);
        }));
        break;
    case Notify::DoubleClick:
        if (auto* view = qobject_cast<QAbstractItemView*>(control))
            link(QObject::connect(view, &QAbstractItemView::doubleClicked, self_,
                                  [this, view](const QModelIndex& index) {
                                      Event e;
                                      e.item = index;
                                      e.index = index.row();
                                      fire(view, Notify::DoubleClick, e);
                                  }));
        break;
    case Notify::SetFocus:
        if (c.focusFilter == nullptr)
            c.focusFilter = new FocusFilter([this](QWidget* w) { fire(w, Notify::SetFocus, {}); }, nullptr);
        control->installEventFilter(c.focusFilter);
        break;
    }
}

// Returns false when a value was refused; fail has then already told the user. Other exceptions
// pass through. Values stored before the refused one keep their new contents, so a false result
// does not mean that nothing changed.
bool Window::updateData(bool save)
{
    try {
        DataExchange dx(*this, save);
        doDataExchange(dx);
        return true;
    } catch (const DataExchange::Failure&) {
        return false;
    }
}

// ---- Dialog and Page -----------------------------------------------------

Dialog::Dialog(const Catalogue& catalogue, int id, QWidget* parent) : QDialog(parent), Window(this)
{
    buildFrom(catalogue, id, true);
}

// Without a template the window starts empty and gets its controls through addControl.
Dialog::Dialog(QWidget* parent) : QDialog(parent), Window(this) { }

Dialog::~Dialog() = default;

void Dialog::reject()
{
    // QDialog calls reject for Escape and for closing the window, so those take the same way as
    // the Cancel button.
    onCancel();
}

void Dialog::onOk()
{
    // If a field is refused, the dialog stays open with the focus on that field.
    if (updateData(true))
        done(1);
}

void Dialog::onCancel()
{
    // The result is the button's number, 2, and not QDialog's own value for rejection, which is 0.
    done(2);
}

void Dialog::onInitDialog() { }

void Dialog::defaultClick(int id)
{
    if (id == 1)
        onOk();
    else if (id == 2)
        onCancel();
    else
        Window::defaultClick(id);
}

void Dialog::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        // Set before the calls below, so that a show event caused by them does not start the
        // set-up again.
        initialised_ = true;
        updateData(false);
        // Runs after the fields are loaded, so it can override what they show, and before the base
        // class handles the event.
        onInitDialog();
    }
    QDialog::showEvent(event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        help();
        return;
    }
    // Other keys must reach QDialog, which handles Enter and Escape.
    QDialog::keyPressEvent(event);
}

Page::Page(const Catalogue& catalogue, int id, QWidget* parent) : QWidget(parent), Window(this)
{
    buildFrom(catalogue, id, false);
    title_ = catalogue.dialogTemplate(id).caption;
}

Page::~Page() = default;

bool Page::onSetActive()
{
    return true;
}

bool Page::onKillActive()
{
    // The result is false when a field is refused, which tells the caller that this page cannot be
    // left yet.
    return updateData(true);
}

void Page::onOk() { }

void Page::onCancel() { }

void Page::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        help();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- DataExchange --------------------------------------------------------

void DataExchange::fail(int id, const QString& message)
{
    QWidget* self = window_.widget();
    const QString caption = self->window()->windowTitle().isEmpty() ? QApplication::applicationDisplayName()
                                                                    : self->window()->windowTitle();
    messageBox(self, message, caption, Buttons::Ok, Icon::Exclamation);
    if (QWidget* control = window_.item(id)) {
        // The focus is set after the message box has closed. The text is selected so that typing
        // replaces the refused value.
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    throw Failure{};
}

void DataExchange::text(int id, QString& value)
{
    QWidget* w = window_.item(id);
    if (w == nullptr)
        window_.controls().itemAs<QWidget>(id);  // throws the missing control
    // The first matching kind decides how the text is moved, and a kind not listed ends in the
    // error below.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (save_)
            value = edit->text();
        else
            edit->setText(value);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        if (save_)
            value = multi->toPlainText();
        else
            multi->setPlainText(value);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // In a box that cannot be edited, a text that is not among its items makes findText return
        // -1, which clears the selection.
        if (save_)
            value = box->currentText();
        else if (box->isEditable())
            box->setEditText(value);
        else
            box->setCurrentIndex(box->findText(value));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (save_)
            value = label->text();
        else
            label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (save_)
            value = button->text();
        else
            button->setText(value);
    } else {
        window_.controls().itemAs<QLineEdit>(id);  // throws the kind error
    }
}

void DataExchange::text(int id, int& value)
{
    // The number travels through the string version above. When loading, that call does all the
    // work; when saving, it overwrites this text with the control's.
    QString text = QString::number(value);
    this->text(id, text);
    if (!save_)
        return;
    bool ok = false;
    // The whole text must be a number that fits an int: " 42 " gives 42, while an empty text,
    // "4.5" and "99999999999" are refused. The variable keeps its old value on refusal.
    const int parsed = text.trimmed().toInt(&ok);
    if (!ok)
        fail(id, numberedMessage(msg::kEnterInteger));
    value = parsed;
}

void DataExchange::check(int id, int& value)
{
    auto* box = window_.itemAs<QAbstractButton>(id);
    if (auto* check = qobject_cast<QCheckBox*>(box)) {
        // The value is 0 for off, 1 for on and 2 for partly checked. Buttons that are not check
        // boxes have no third state, so loading 2 leaves them off.
        if (save_)
            value = check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else
            check->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (save_) {
        value = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(value == 1);
    }
}

// The value is a position in the group, not an id: with buttons 20, 21 and 22 and 21 switched on,
// saving gives 1. -1 stands for none, and when loading, any number outside the group switches all
// of them off.
void DataExchange::radio(int id, int& value)
{
    const std::vector<int> group = window_.controls().radioGroup(id);
    if (group.empty())
        window_.itemAs<QRadioButton>(id);  // throws the missing or kind error
    if (save_) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (window_.itemAs<QRadioButton>(group[i])->isChecked())
                value = static_cast<int>(i);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        auto* radio = window_.itemAs<QRadioButton>(group[i]);
        QButtonGroup* buttons = radio->group();
        const bool exclusive = buttons != nullptr && buttons->exclusive();
        if (exclusive)
            buttons->setExclusive(false);  // lets "none" be set
        radio->setChecked(static_cast<int>(i) == value);
        if (exclusive)
            buttons->setExclusive(true);
    }
}

void DataExchange::comboText(int id, QString& value)
{
    auto* box = window_.itemAs<QComboBox>(id);
    if (save_) {
        value = box->currentText();
        return;
    }
    // This match ignores case, unlike the one in text, so "red" selects an item "Red".
    const int index = box->findText(value, Qt::MatchFixedString);
    box->setCurrentIndex(index);
    // Has to come after the index is set, which puts the item's own spelling in the edit field.
    if (box->isEditable())
        box->setEditText(value);
}

void DataExchange::comboIndex(int id, int& value)
{
    auto* box = window_.itemAs<QComboBox>(id);
    // -1 stands for no selection in both directions.
    if (save_)
        value = box->currentIndex();
    else
        box->setCurrentIndex(value);
}

void DataExchange::maxChars(int id, const QString& value, int count)
{
    QWidget* w = window_.item(id);
    // Loading sets the limit on the control, so typing stops there; saving checks the variable,
    // because a text can be set past that limit by other means. Exactly count characters are still
    // accepted.
    if (!save_) {
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setMaxLength(count);
        else if (auto* multi = dynamic_cast<detail::MultiLineEdit*>(w))
            multi->limit = count;
        return;
    }
    if (value.size() > count)
        fail(id, numberedMessage(msg::kTooManyChars, {QString::number(count)}));
}

void DataExchange::minMaxInt(int id, int value, int minimum, int maximum)
{
    // Both limits are allowed values. It tests the variable and not the control, so when saving it
    // must come after the text call that fills the variable. Loading never complains about a value
    // out of range.
    if (save_ && (value < minimum || value > maximum))
        fail(id, numberedMessage(msg::kIntegerRange, {QString::number(minimum), QString::number(maximum)}));
}

}  // namespace zeqtui

// The option pages' common base of the Setup Collection sheet
// (ZEUI_CollectOptionsPage), without windows. The sheet that makes and
// holds the pages is zeui_collect_sheet.h; the pages are
// zeui_collect_pages.h and zeui_collect_schema.h.
//
// A page's logic holds what its window shows, control by control
// (ZEUI_CollectControl: enabled, checked, text, the items of a list and the
// selection), and answers the user's actions on those controls (Clicked,
// Edited, Selected); its view builds the page's template, shows the
// controls' states after each change (OnChanged) and passes the actions on.
// So every page computes its choices and its status from the session when
// the sheet adds it, whether or not its tab is ever opened, and no page ever
// reads a window to apply its choices.
//
// Each page clears the switch, the flag bits and the file names it owns in
// the driver before it sets them: an apply is a function of the page's
// current choices only, so a refused OK followed by a change never leaves
// two sources (or an option taken back) set.
//
// GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zeres_ids.h"
#include "zeui_edits.h"

class ZECO_Collect;
class ZEOB_Tunesession;
class ZEUI_CollectSheet;

// The sheet's page slots, in the order of the tabs and of OK.
enum class ZEUI_CollectSlot { Database = 0, Instance, Schema, Environment, Workload };
inline constexpr int ZEUI_COLLECT_SLOTS = 5;

// Which indicators show: both (on the same spot) until the first status
// that updates them.
enum class ZEUI_Indicators { Both, Ready, NotReady };

// What one control of a page shows.
struct ZEUI_CollectControl {
    bool enabled = true;
    // -1: not a check box or radio button; else 0 or 1.
    int check = -1;
    // The text of an edit or label (null: the template's).
    std::optional<std::string> text;
    // A list or combo box: its items (text, item data) in display order and
    // the selected indexes (a combo box: at most one).
    std::vector<std::pair<std::string, long>> items;
    std::vector<int> selected;
};

// Chooses a file for a page's Select... buttons (the view installs a file
// dialog; tests script the answer): sql says which kind; nullopt when the
// chooser was cancelled.
using ZEUI_CollectFileChooser = std::function<std::optional<std::string>(bool sql)>;

// The windows the sheet's pages open (the view's; tests script them); a
// null one leaves its button without effect.
struct ZEUI_CollectDialogs {
    // Select... of the KWF and SQL files.
    ZEUI_CollectFileChooser fileChooser;
    // The environment's manual input dialog (User Input; the page goes back
    // to its file source afterwards).
    std::function<void()> userInput;
};

class ZEUI_CollectOptionsPage {
public:
    ZEUI_CollectOptionsPage(ZEUI_CollectSheet& sheet, int templateId);
    virtual ~ZEUI_CollectOptionsPage();
    ZEUI_CollectOptionsPage(const ZEUI_CollectOptionsPage&) = delete;
    ZEUI_CollectOptionsPage& operator=(const ZEUI_CollectOptionsPage&) = delete;

    // Writes the page's choices into the driver, after clearing what the
    // page owns there. False refuses OK: the page told the user why and
    // recorded the control to focus (FocusControl). The base writes nothing.
    virtual bool ApplyCollectOptions(ZECO_Collect& driver);

    // ---- The user's actions (the view passes them on).
    // A button, check box or radio button of that id was clicked; the
    // control's new check state is read from Control(id) after the view set
    // it (SetCheck).
    virtual void Clicked(int id);
    // The user edited the text of edit id; notice: the edit's notice
    // (became empty, got its first character) or None.
    virtual void Edited(int id, const std::string& text, ZEUI_EditNotice notice);
    // The user changed the selection of a list or combo box.
    virtual void Selected(int id, const std::vector<int>& selected);

    // The page's window was shown: the first time the indicators show the
    // page's status.
    void Shown();
    bool WasShown() const { return m_shown; }

    // ---- What the view shows.
    int TemplateId() const { return m_template; }
    const std::map<int, ZEUI_CollectControl>& Controls() const { return m_controls; }
    const ZEUI_CollectControl& Control(int id) const;
    bool Ready() const { return m_ready; }
    long StatusMessage() const { return m_message; }
    ZEUI_Indicators Indicators() const { return m_indicators; }
    // The control to focus when the page is activated again (after a
    // refusal; 0 none) and the one the page asks to focus now (0 none).
    int FocusControl() const { return m_focusControl; }
    void ClearFocusControl() { m_focusControl = 0; }
    int FocusNow() const { return m_focusNow; }
    void ClearFocusNow() { m_focusNow = 0; }
    // Told after each change of what the view shows.
    void OnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // The view sets what the user changed in a control before it tells the
    // page (the page reads its controls as the dialog's data exchange did).
    void SetCheck(int id, bool on) { m_controls[id].check = on ? 1 : 0; }
    void SetText(int id, const std::string& text) { m_controls[id].text = text; }

    // ---- The status (the option pages' contract).
    // The page's readiness with its status line; with updateIndicators the
    // indicators follow it. Reaches the sheet at once.
    void SetStatus(bool ready, long message, bool updateIndicators);
    // Ready, message 23228, indicators updated.
    void SetReady();

    ZEUI_CollectSheet& Sheet() const { return m_sheet; }

protected:
    ZEUI_CollectControl& Ctl(int id) { return m_controls[id]; }
    void Enable(int id, bool on) { m_controls[id].enabled = on; }
    void Check(int id, bool on) { m_controls[id].check = on ? 1 : 0; }
    bool Checked(int id) const;
    std::string Text(int id) const;
    void Focus(int id) { m_focusNow = id; }
    // Records the control that caused a refusal (focused when the page is
    // activated again).
    void RefusedAt(int id) { m_focusControl = id; }
    void Changed();

    // The file choosers of Select... (1167 into 1172, 1189 into 1183):
    // true when a file was chosen.
    bool SelectKwfFile();
    bool SelectSqlFile();
    // The instances (type 200) of the session's database in the order the
    // repository lists them, each (name, id), read under the error pattern
    // (context 23155; a failure given up leaves the ones read before).
    std::vector<std::pair<std::string, long>> SessionInstances() const;
    // An existing file (the path as typed): true. Else message 23086 with
    // kind and name (OK, exclamation), control recorded to focus, false.
    bool CheckFile(const std::string& name, const char* kind, int control);

    // The page's source for its class (each page gives it its meaning).
    int m_source = 0;

private:
    ZEUI_CollectSheet& m_sheet;
    int m_template;
    std::map<int, ZEUI_CollectControl> m_controls;
    bool m_shown = false;
    // A page that reports no status of its own counts as ready.
    bool m_ready = true;
    long m_message = 0;
    ZEUI_Indicators m_indicators = ZEUI_Indicators::Both;
    int m_focusControl = 0;
    int m_focusNow = 0;
    std::function<void()> m_changed;

    friend class ZEUI_CollectSheet;
};

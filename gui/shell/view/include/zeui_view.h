// The view and its main tab sheet. The view is the form (template 169) in
// the main window that holds the sheet; it rebuilds the sheet whenever the
// document changes (no session: the no-session page alone, tab row hidden;
// a session: the five work pages in their fixed order, Collect first), runs
// the session-level commands (Open, Close, Delete, Exit, the two reports)
// and tells the main window what its enabling rules read.
//
// The pages come from the GUI's parts (ZEUI_Parts), which the program puts
// together: the shell does not know the workflow pages. A page the parts do
// not hold is a plain page that says it is not part of this version yet.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTabWidget>
#include <QWidget>

#include "zeui_commands.h"
#include "zeui_document.h"
#include "zeui_export.h"

class ZEUI_EditPage;
class ZEUI_MainFrame;

// A page of the main tab sheet that reloads when its data changed
// elsewhere (the document's stale flag of its template).
class ZEUI_WorkPage {
public:
    virtual ~ZEUI_WorkPage();
    // Reloads when the document marked the page stale, then clears the
    // flag. Called when the page is shown and for the page that is shown
    // after a change of scope or rules.
    virtual void RefreshIfStale() = 0;
};

// Makes the page of a template over the document, as a child of parent.
using ZEUI_PageMaker = std::function<QWidget*(ZEUI_Document& document, QWidget* parent)>;
// A command of a window that lives outside the shell (the workflow pages'
// New Session and Session Properties), run with the document and the
// window to parent its dialogs.
using ZEUI_ViewCommand = std::function<void(ZEUI_Document& document, QWidget* parent)>;
// The GUI's parts: put together once by the program (gui/zeui) and received
// whole by the application (ZEUI_Application); a test builds its value the
// same way. The main tab sheet's pages by template id (the no-session page
// and the five work pages; each maker hands its page the settings and
// dialogs it needs) and the view's commands by command id, each view
// hands them to its main window.
struct ZEUI_Parts {
    std::map<int, ZEUI_PageMaker> pages;
    std::map<int, ZEUI_ViewCommand> commands;
};

// The shell's own parts: the no-session page (286) and the View/Edit page
// (187).
ZEUI_Parts zeui_shell_parts();

class ZEUI_MainPropertySheet : public QTabWidget {
public:
    // The no-session page, or the five work pages in order, made by the
    // parts over the document.
    ZEUI_MainPropertySheet(ZEUI_Document& document, bool session, const ZEUI_Parts& parts, QWidget* parent);
    ~ZEUI_MainPropertySheet() override;
    // The sheet made last (null while there is none).
    static ZEUI_MainPropertySheet* The();
    // The page's RefreshIfStale, when it has one.
    void RefreshPage(int index);
};

class ZEUI_View : public QWidget, public ZEUI_DocumentObserver {
public:
    // The view in frame, over the document, with the GUI's parts (kept by
    // the caller while the view lives): builds the first sheet and
    // registers the session-level commands and the parts' with the frame.
    ZEUI_View(ZEUI_Document& document, ZEUI_MainFrame& frame, const ZEUI_Parts& parts);
    ~ZEUI_View() override;

    ZEUI_MainPropertySheet* Sheet() const { return m_sheet; }
    // The View/Edit page of the open session (null when none).
    ZEUI_EditPage* EditPage() const;
    // What the enabling rules read.
    ZEUI_CommandContext Context() const;

    // ZEUI_DocumentObserver
    void DocumentChanged() override;
    int ActivePage() const override;
    void RefreshPage(int index) override;

    // The commands.
    void OnFileOpen();
    void OnFileClose();
    void OnDeleteSession();
    void OnAppExit();
    void OnSessionDataReport();
    void OnAnalysisReport();
    void OnExportEnvironment();
    void OnExportWorkload();

private:
    ZEUI_Document& m_document;
    ZEUI_MainFrame& m_frame;
    const ZEUI_Parts& m_parts;
    ZEUI_MainPropertySheet* m_sheet = nullptr;
};

// The report file dialogs, run through the dialog layer: a file name or
// nothing for Cancel; an existing file is replaced only when the user says
// so (23258), otherwise the dialog shows again. They offer the report files
// (".lis", the extension a name without one gets) and start with the name
// zetune gives the report: <session>_analysis.lis, <session>.lis.
std::optional<std::string> zeui_choose_analysis_report_file(QWidget* parent, const std::string& session);
// The session data report's dialog (template 5029) with its section boxes,
// all ticked at first; *sections gets their word.
std::optional<std::string> zeui_choose_session_report_file(QWidget* parent, const std::string& session, long* sections);
// The export dialog (template 5028) with its title: the rules box and the
// Tunivar data box ticked at first, the SQL data box too when the data
// boxes apply; otherwise both data boxes are disabled; the name box holds
// name at first. Answers the file and the boxes, or nothing for Cancel. A
// typed name holding a double quote is refused by name (23364), as in the
// report dialogs, and the dialog shown again.
std::optional<ZEUI_ExportChoice> zeui_choose_export_file(QWidget* parent, const ZEST_String& title, bool dataOptions,
                                                         const std::string& name = std::string());

// The view, its main tab sheet, the page table and the report file dialogs
// (see zeui_view.h).
#include "zeui_view.h"

#include <filesystem>
#include <map>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeres_ids.h"
#include "zeui_dialogs.h"
#include "zeui_edit_page.h"
#include "zeui_main_frame.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_no_session_page.h"
#include "zeui_qt.h"
#include "zeui_reports.h"
#include "zeui_sessions.h"

ZEUI_WorkPage::~ZEUI_WorkPage() = default;

namespace {

namespace cmd = zeres::cmd;
namespace ctl = zeres::ctl;

ZEUI_MainPropertySheet* g_theMainSheet = nullptr;

// A page of a window this version does not have yet: its title and a line
// that says so.
QWidget* PlainPage(int templateId, QWidget* parent)
{
    auto* page = new QWidget(parent);
    const QString title = zeui_catalogue().dialogTemplate(templateId).caption;
    page->setWindowTitle(title);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(zeui_qt_message(ZEUI_MSG_PAGE_NOT_BUILT, title.toUtf8().constData()), page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return page;
}

// An existing file is replaced only when the user says so.
bool MayWrite(const std::string& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return true;
    return zeui_message(ZEUI_MSG_REPLACE_FILE, ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_QUESTION | ZEUI_MB_NO_DETAILS,
                        file.c_str()) == ZEUI_ID_YES;
}

// A typed name holding a double quote: the chooser reads such a text as a
// list of quoted names and would keep only a part of it. Refused by name,
// so that no file of another name is written.
bool TakesTypedName(QFileDialog& chooser)
{
    const auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr || !edit->text().contains(u'"'))
        return true;
    zeui_message(ZEUI_MSG_QUOTE_IN_NAME, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS,
                 zeui_std(edit->text()).c_str());
    return false;
}

// The file chooser of a dialog that saves a file: the dialog's title, the
// filter's kind of file (a name without an extension gets suffix), name
// chosen at first (none when empty).
QFileDialog* SaveChooser(zeqtui::Dialog& dialog, const QString& title, long filter, const QString& suffix,
                         const QString& name)
{
    dialog.setWindowTitle(title);
    QFileDialog* chooser = dialog.fileChooser();
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setNameFilter(zeui_qt_message(filter));
    chooser->setDefaultSuffix(suffix);
    if (!name.isEmpty())
        chooser->selectFile(name);
    return chooser;
}

// Runs a save dialog of the layer with its help button hidden (two
// buttons fit beside the name and the types, three are squeezed: help stays
// on F1) and its height fitted. Nothing for Cancel; false when the typed
// name is refused (the dialog is to be shown again); true for a name to
// take.
std::optional<bool> RunSaveDialog(zeqtui::Dialog& dialog, QFileDialog& chooser)
{
    if (QWidget* help = dialog.item(ctl::kFileHelp))
        help->hide();
    zeui_fit_height(dialog);
    if (zeqtui::runModal(dialog) != ctl::kOk || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return TakesTypedName(chooser);
}

}  // namespace

ZEUI_Parts zeui_shell_parts()
{
    ZEUI_Parts parts;
    parts.pages[zeres::dlg::kNoSessionPage] = [](ZEUI_Document&, QWidget* parent) {
        return new ZEUI_NoSessionPage(parent);
    };
    parts.pages[zeres::dlg::kNavigatorPage] = [](ZEUI_Document& document, QWidget* parent) {
        return new ZEUI_EditPage(document, parent);
    };
    return parts;
}

ZEUI_MainPropertySheet::ZEUI_MainPropertySheet(ZEUI_Document& document, bool session, const ZEUI_Parts& parts,
                                               QWidget* parent)
    : QTabWidget(parent)
{
    // The page of a template: the parts' maker, or the plain page.
    auto make = [&](int templateId) {
        const auto it = parts.pages.find(templateId);
        return it != parts.pages.end() && it->second ? it->second(document, this) : PlainPage(templateId, this);
    };
    g_theMainSheet = this;
    // One page: no tab row.
    setTabBarAutoHide(true);
    setUsesScrollButtons(true);
    if (!session) {
        addTab(make(zeres::dlg::kNoSessionPage), QString());
    } else {
        for (int id : ZEUI_WORK_PAGES)
            addTab(make(id), zeui_catalogue().dialogTemplate(id).caption);
    }
    connect(this, &QTabWidget::currentChanged, this, [this, &document](int index) {
        // A page of a session another window or program deleted reads
        // nothing: the main window says so and closes the session.
        if (document.SessionGone()) {
            if (auto* frame = dynamic_cast<ZEUI_MainFrame*>(window()))
                frame->CheckLater();
            return;
        }
        RefreshPage(index);
    });
}

ZEUI_MainPropertySheet::~ZEUI_MainPropertySheet()
{
    if (g_theMainSheet == this)
        g_theMainSheet = nullptr;
}

ZEUI_MainPropertySheet* ZEUI_MainPropertySheet::The()
{
    return g_theMainSheet;
}

void ZEUI_MainPropertySheet::RefreshPage(int index)
{
    if (auto* page = dynamic_cast<ZEUI_WorkPage*>(widget(index)))
        page->RefreshIfStale();
}

ZEUI_View::ZEUI_View(ZEUI_Document& document, ZEUI_MainFrame& frame, const ZEUI_Parts& parts)
    : m_document(document), m_frame(frame), m_parts(parts)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_document.SetObserver(this);
    m_frame.SetHandler(cmd::kFileOpen, [this] { OnFileOpen(); });
    m_frame.SetHandler(cmd::kFileClose, [this] { OnFileClose(); });
    m_frame.SetHandler(cmd::kDeleteSession, [this] { OnDeleteSession(); });
    m_frame.SetHandler(cmd::kAppExit, [this] { OnAppExit(); });
    m_frame.SetHandler(cmd::kSessionDataReport, [this] { OnSessionDataReport(); });
    m_frame.SetHandler(cmd::kAnalysisReport, [this] { OnAnalysisReport(); });
    m_frame.SetHandler(cmd::kModifyObject, [this] {
        if (ZEUI_EditPage* page = EditPage())
            page->OnModify();
    });
    m_frame.SetHandler(cmd::kValidateObject, [this] {
        if (ZEUI_EditPage* page = EditPage())
            page->OnValidate();
    });
    m_frame.SetHandler(cmd::kDeleteObject, [this] {
        if (ZEUI_EditPage* page = EditPage())
            page->OnDelete();
    });
    m_frame.SetHandler(cmd::kAddObject, [this] {
        if (ZEUI_EditPage* page = EditPage())
            page->OnAdd();
    });
    m_frame.SetHandler(cmd::kExportObject, [this] {
        if (ZEUI_EditPage* page = EditPage())
            page->OnExport();
    });
    m_frame.SetHandler(cmd::kExportEnvironment, [this] { OnExportEnvironment(); });
    m_frame.SetHandler(cmd::kExportWorkload, [this] { OnExportWorkload(); });
    for (const auto& [command, handler] : m_parts.commands)
        m_frame.SetHandler(command, [this, run = handler] { run(m_document, &m_frame); });
    m_frame.SetContextSource([this] { return Context(); });
    m_frame.SetCommandCheck([this] { m_document.LeaveIfGone(); });
    DocumentChanged();
}

ZEUI_View::~ZEUI_View()
{
    m_document.SetObserver(nullptr);
}

ZEUI_CommandContext ZEUI_View::Context() const
{
    ZEUI_CommandContext c;
    c.session = m_document.HasSession();
    c.sheet = m_sheet != nullptr;
    // The no-session page is index 0 but no work page.
    c.activeTab = c.session && m_sheet != nullptr ? m_sheet->currentIndex() : -1;
    // The object commands act on the navigator's selected node.
    if (ZEUI_EditPage* page = EditPage())
        page->Navigator().FillContext(c);
    return c;
}

ZEUI_EditPage* ZEUI_View::EditPage() const
{
    if (!m_document.HasSession() || m_sheet == nullptr)
        return nullptr;
    for (int i = 0; i < m_sheet->count(); ++i) {
        if (auto* page = dynamic_cast<ZEUI_EditPage*>(m_sheet->widget(i)))
            return page;
    }
    return nullptr;
}

void ZEUI_View::DocumentChanged()
{
    // The old pages go with their sheet: none outlives its session.
    delete m_sheet;
    m_sheet = nullptr;
    m_sheet = new ZEUI_MainPropertySheet(m_document, m_document.HasSession(), m_parts, this);
    layout()->addWidget(m_sheet);
    m_sheet->show();
    m_frame.setWindowTitle(zeui_qt(m_document.Title()) + QStringLiteral(" - ") +
                           zeui_catalogue().string(zeres::str::kAppTitle));
    m_frame.UpdateCommands();
}

int ZEUI_View::ActivePage() const
{
    return m_document.HasSession() && m_sheet != nullptr ? m_sheet->currentIndex() : -1;
}

void ZEUI_View::RefreshPage(int index)
{
    if (m_sheet != nullptr)
        m_sheet->RefreshPage(index);
}

void ZEUI_View::OnFileOpen()
{
    zeui_file_open(m_document,
                   [this](const std::vector<ZEUI_SessionEntry>& sessions) -> std::optional<ZEUI_SessionEntry> {
                       ZEUI_OpenSessionDialog dialog(sessions, &m_frame);
                       if (zeqtui::runModal(dialog) != ctl::kOk)
                           return std::nullopt;
                       return dialog.Chosen();
                   });
}

void ZEUI_View::OnFileClose()
{
    m_document.Close();
}

void ZEUI_View::OnDeleteSession()
{
    m_document.Delete();
}

void ZEUI_View::OnAppExit()
{
    // The frame's close refuses while a process runs.
    m_frame.close();
}

void ZEUI_View::OnSessionDataReport()
{
    long sections = 0;
    zeui_session_data_report(
        m_document.Session(),
        [&] { return zeui_choose_session_report_file(&m_frame, m_document.SessionName(), &sections); },
        [&] { return sections; });
}

void ZEUI_View::OnAnalysisReport()
{
    zeui_analysis_report(m_document.Session(),
                         [&] { return zeui_choose_analysis_report_file(&m_frame, m_document.SessionName()); });
}

void ZEUI_View::OnExportEnvironment()
{
    zeui_export_environment(m_document, [this](const ZEST_String& title, bool dataOptions) {
        return zeui_choose_export_file(&m_frame, title, dataOptions, m_document.SessionName() + "_environment.kwf");
    });
}

void ZEUI_View::OnExportWorkload()
{
    // The name zetune gives the session's workload, as the reports' boxes
    // start with theirs (the environment's is named after the session too).
    zeui_export_workload(m_document, [this](const ZEST_String& title, bool dataOptions) {
        return zeui_choose_export_file(&m_frame, title, dataOptions, m_document.SessionName() + ".kwf");
    });
}

std::optional<ZEUI_ExportChoice> zeui_choose_export_file(QWidget* parent, const ZEST_String& title, bool dataOptions,
                                                         const std::string& name)
{
    for (;;) {
        zeqtui::Dialog dialog(zeui_catalogue(), zeres::dlg::kExportFile, parent);
        QFileDialog* chooser =
            SaveChooser(dialog, zeui_qt(title), ZEUI_MSG_EXPORT_FILTER, QStringLiteral("kwf"), zeui_qt(name));
        ZEUI_ExportChoice choice;
        choice.sql = dataOptions;
        auto* sql = dialog.itemAs<QCheckBox>(ctl::kExportSql);
        auto* kwf = dialog.itemAs<QCheckBox>(ctl::kExportKwf);
        auto* rules = dialog.itemAs<QCheckBox>(ctl::kExportRules);
        rules->setChecked(true);
        const auto show = [&] {
            sql->setChecked(choice.sql);
            kwf->setChecked(choice.kwf);
        };
        show();
        sql->setEnabled(dataOptions);
        kwf->setEnabled(dataOptions);
        // The data boxes keep one of them ticked.
        for (auto [box, id] : {std::pair{sql, ctl::kExportSql}, std::pair{kwf, ctl::kExportKwf}}) {
            QObject::connect(box, &QCheckBox::clicked, &dialog, [&, id = id](bool checked) {
                zeui_export_box_clicked(choice, id, checked);
                show();
            });
        }
        const std::optional<bool> taken = RunSaveDialog(dialog, *chooser);
        if (!taken)
            return std::nullopt;
        if (!*taken)
            continue;
        choice.path = zeui_std(chooser->selectedFiles().front());
        choice.rules = rules->isChecked();
        return choice;
    }
}

std::optional<std::string> zeui_choose_analysis_report_file(QWidget* parent, const std::string& session)
{
    for (;;) {
        QFileDialog dialog(parent, zeui_qt_message(ZEUI_MSG_ANALYSIS_REPORT_TITLE));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(zeui_qt_message(ZEUI_MSG_REPORT_FILTER));
        dialog.setDefaultSuffix(QStringLiteral("lis"));
        dialog.selectFile(QString::fromStdString(session + "_analysis.lis"));
        if (zeqtui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (!TakesTypedName(dialog))
            continue;
        const std::string file = zeui_std(dialog.selectedFiles().front());
        if (MayWrite(file))
            return file;
    }
}

std::optional<std::string> zeui_choose_session_report_file(QWidget* parent, const std::string& session, long* sections)
{
    for (;;) {
        zeqtui::Dialog dialog(zeui_catalogue(), zeres::dlg::kReportFile, parent);
        QFileDialog* chooser =
            SaveChooser(dialog, zeui_qt_message(ZEUI_MSG_SESSION_REPORT_TITLE), ZEUI_MSG_REPORT_FILTER,
                        QStringLiteral("lis"), QString::fromStdString(session + ".lis"));
        for (const ZEUI_ReportSection& s : ZEUI_REPORT_SECTIONS)
            dialog.itemAs<QCheckBox>(s.box)->setChecked(true);
        const std::optional<bool> taken = RunSaveDialog(dialog, *chooser);
        if (!taken)
            return std::nullopt;
        if (!*taken)
            continue;
        *sections = zeui_section_word([&](int box) { return dialog.itemAs<QCheckBox>(box)->isChecked(); });
        const std::string file = zeui_std(chooser->selectedFiles().front());
        if (MayWrite(file))
            return file;
    }
}

// The tuning-session sheet's windows and the commands New Session and
// Session Properties (see zeui_ts_sheet_view.h).
#include "zeui_ts_sheet_view.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeres_ids.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages.h"
#include "zeui_qt.h"
#include "zeui_session_msgids.h"
#include "zeui_view.h"
#include "zeut_utility.h"

namespace {

// The Database page's log-on boxes and their labels.
constexpr int kConnectBoxes[3] = {zeres::ctl::kDbUser, zeres::ctl::kDbPassword, zeres::ctl::kDbService};
// Same order as kConnectBoxes, since EnableConnect switches box and label by one shared index.
constexpr int kConnectLabels[3] = {zeres::ctl::kDbUserLabel, zeres::ctl::kDbPasswordLabel, zeres::ctl::kDbServiceLabel};

// The rule type of the sheet's rules page: the control parameters.
constexpr long kControlParameters = 900;

QString Symbol(long kind)
{
    ZEST_String text;
    zeut_symbol(static_cast<int32_t>(kind), text);
    return zeui_qt(text);
}

// A box that is full says so when more is typed: a beep, and the text in
// the advice label when the page has one, else beside the box (and as its
// tip while the mouse rests on it).
void SayWhenFull(QLineEdit* box, QLabel* advice, long message, int max)
{
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, advice, message, max] {
        // The signal also comes for input refused for other reasons, such as a validator, so the
        // message appears only once the text has reached the limit.
        if (box->text().size() < box->maxLength())
            return;
        QApplication::beep();
        const QString text = zeui_qt(zeui_message_text(message, max));
        if (advice != nullptr) {
            advice->setText(text);
            return;
        }
        // Set as the box's tip as well as shown at once, so the text can be read again after the
        // popup has gone.
        box->setToolTip(text);
        // (A headless run has no screen to show a tip on.)
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box);
    });
}

// The sheet keeps confirmed rule values for its caller to instantiate.
ZEUI_RulesSheetOptions DeferringOptions()
{
    ZEUI_RulesSheetOptions options;
    // The other half is the InstantiateRules callback that both session commands pass on, which
    // stores the rules under the session number it is given.
    options.deferRules = true;
    return options;
}

}  // namespace

// ---------------------------------------------------------------------------
// Session page

ZEUI_TS_Ident::ZEUI_TS_Ident(QWidget* parent) : zeqtui::Page(zeui_catalogue(), zeres::dlg::kSessionIdentPage, parent)
{
    auto* name = itemAs<QLineEdit>(zeres::ctl::kSessionName);
    name->setMaxLength(ZEUI_TS_NAME_MAX);
    // What the box does not take is said at once, in place of the page's
    // advice below the boxes (its last label), and with a beep.
    if (QLayout* box = layout()) {
        // Searches from the end for the last label directly in the layout. Spacers and nested
        // layouts have no widget, so the cast gives null and the search goes on; with no label at
        // all m_advice stays null.
        for (int i = box->count() - 1; i >= 0 && m_advice == nullptr; --i)
            m_advice = qobject_cast<QLabel*>(box->itemAt(i)->widget());
    }
    // The handler captures m_advice by value, so the search above has to come first. If it found
    // nothing, the message falls back to a tip at the box.
    SayWhenFull(name, m_advice, ZEUI_MSG_NAME_BOX_FULL, ZEUI_TS_NAME_MAX);
    // The description box takes Return as a line break and no more than
    // its column holds.
    zeqtui::DataExchange dx(*this, false);
    QString none;
    // Only the limit is set here; the text itself comes in through Preset.
    dx.maxChars(zeres::ctl::kSessionDescription, none, ZEUI_TS_DESCRIPTION_MAX);
}

void ZEUI_TS_Ident::Preset(const std::string& name, const std::string& description, bool readOnly)
{
    itemAs<QLineEdit>(zeres::ctl::kSessionName)->setText(zeui_qt(name));
    itemAs<QPlainTextEdit>(zeres::ctl::kSessionDescription)->setPlainText(zeui_qt(description));
    m_readOnly = readOnly;
    // Only the read-only case replaces the advice; for an editable page the label keeps the text
    // it has.
    if (readOnly && m_advice != nullptr)
        m_advice->setText(zeui_qt(zeui_message_text(ZEUI_MSG_PROPERTIES_ADVICE)));
    itemAs<QLineEdit>(zeres::ctl::kSessionName)->setReadOnly(readOnly);
    itemAs<QPlainTextEdit>(zeres::ctl::kSessionDescription)->setReadOnly(readOnly);
    // A box that cannot be edited looks so: the dialog's own background
    // instead of the white of an input box (its text can still be selected
    // and copied).
    for (const int id : {zeres::ctl::kSessionName, zeres::ctl::kSessionDescription}) {
        QWidget* box = item(id);
        QPalette palette = box->palette();
        // A default QPalette carries the application's colours, so presetting the page as editable
        // again brings back the normal input background.
        palette.setColor(QPalette::Base, readOnly ? palette.color(QPalette::Window) : QPalette().color(QPalette::Base));
        box->setPalette(palette);
    }
}

std::string ZEUI_TS_Ident::Name() const
{
    return zeui_std(itemAs<QLineEdit>(zeres::ctl::kSessionName)->text());
}

std::string ZEUI_TS_Ident::Description() const
{
    return zeui_std(itemAs<QPlainTextEdit>(zeres::ctl::kSessionDescription)->toPlainText());
}

bool ZEUI_TS_Ident::onSetActive()
{
    // A new session starts with the caret in the name box.
    if (!m_readOnly)
        item(zeres::ctl::kSessionName)->setFocus();
    return zeqtui::Page::onSetActive();
}

// ---------------------------------------------------------------------------
// Database page

ZEUI_TS_Instance::ZEUI_TS_Instance(std::function<long()> initialDesign, QWidget* parent)
    : zeqtui::Page(zeui_catalogue(), zeres::dlg::kSessionDatabasePage, parent),
      m_initialDesign(std::move(initialDesign))
{
    // Each box takes no more than its column holds: a longer text could
    // not be stored.
    for (const int id : kConnectBoxes)
        itemAs<QLineEdit>(id)->setMaxLength(ZEUI_TS_LOGON_MAX);
    itemAs<QLineEdit>(zeres::ctl::kDbName)->setMaxLength(ZEUI_TS_DATABASE_NAME_MAX);
    SayWhenFull(itemAs<QLineEdit>(zeres::ctl::kDbName), nullptr, ZEUI_MSG_DATABASE_BOX_FULL, ZEUI_TS_DATABASE_NAME_MAX);
    on(zeres::ctl::kDbConnect, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { ChooseConnect(); });
    on(zeres::ctl::kDbLink, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { ChooseLink(); });
}

// Until the page has been activated once its boxes say nothing about the user's choice, so a
// default connection is returned.
ZEUI_TS_Connection ZEUI_TS_Instance::Values() const
{
    ZEUI_TS_Connection c;
    if (!m_shown)
        return c;
    c.linkMode = m_linkMode;
    c.user = zeui_std(itemAs<QLineEdit>(zeres::ctl::kDbUser)->text());
    c.password = zeui_std(itemAs<QLineEdit>(zeres::ctl::kDbPassword)->text());
    c.service = zeui_std(itemAs<QLineEdit>(zeres::ctl::kDbService)->text());
    c.databaseName = zeui_std(itemAs<QLineEdit>(zeres::ctl::kDbName)->text());
    auto* links = itemAs<QComboBox>(zeres::ctl::kDbLinks);
    // The item's data holds the link's own name, while the visible text is the shown form. With no
    // link picked the field stays empty.
    if (links->currentIndex() >= 0)
        c.link = zeui_std(links->currentData().toString());
    return c;
}

bool ZEUI_TS_Instance::onSetActive()
{
    // Runs on every activation, not just the first, because initial_design may have been changed
    // on the rules page in between.
    UpdateLayout();
    m_shown = true;
    return zeqtui::Page::onSetActive();
}

void ZEUI_TS_Instance::EnableConnect(bool on)
{
    for (int i = 0; i < 3; ++i) {
        item(kConnectBoxes[i])->setEnabled(on);
        item(kConnectLabels[i])->setEnabled(on);
    }
}

// Lays the page out for one of two cases. A nonzero initial design leaves only the database name
// to fill in; zero offers the log-on boxes or a link and disables the name. The fields that do not
// apply are emptied too, so Values cannot pass on leftovers from the other case.
void ZEUI_TS_Instance::UpdateLayout()
{
    // Without a callable the design counts as 0, the case with a connection.
    m_design = m_initialDesign ? m_initialDesign() : 0;
    auto* links = itemAs<QComboBox>(zeres::ctl::kDbLinks);
    auto* connect = itemAs<QRadioButton>(zeres::ctl::kDbConnect);
    auto* link = itemAs<QRadioButton>(zeres::ctl::kDbLink);
    const bool design = m_design != 0;
    item(zeres::ctl::kDbName)->setEnabled(design);
    item(zeres::ctl::kDbNameLabel)->setEnabled(design);
    if (design) {
        // Nothing is read from a target: only the database's name.
        EnableConnect(false);
        links->setEnabled(false);
        connect->setEnabled(false);
        link->setEnabled(false);
        for (const int id : kConnectBoxes)
            itemAs<QLineEdit>(id)->clear();
        links->setCurrentIndex(-1);
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted while both are cleared and then restored.
        connect->setAutoExclusive(false);
        link->setAutoExclusive(false);
        connect->setChecked(false);
        link->setChecked(false);
        connect->setAutoExclusive(true);
        link->setAutoExclusive(true);
        item(zeres::ctl::kDbName)->setFocus();
        return;
    }
    itemAs<QLineEdit>(zeres::ctl::kDbName)->clear();
    EnableConnect(true);
    links->setEnabled(true);
    connect->setEnabled(true);
    link->setEnabled(true);
    LoadLinkNames();
    // With no links to pick from, the link choice is closed and the branch below falls to the
    // log-on boxes.
    if (m_linkCount == 0)
        link->setEnabled(false);
    // m_linkMode outlives leaving the page and a spell in the design layout, so the user's last
    // choice comes back. After the design layout the link itself has to be picked again, since the
    // index was reset to -1.
    if (m_linkMode && m_linkCount > 0) {
        link->setChecked(true);
        // setChecked does not raise the clicked notification, so the matching handler is called
        // directly to set enabling and focus.
        ChooseLink();
    } else {
        connect->setChecked(true);
        ChooseConnect();
    }
}

void ZEUI_TS_Instance::LoadLinkNames()
{
    if (m_linksLoaded)
        return;
    // Set before the read, so the names are read once per page even if the result is empty. A
    // second pass would append the same links again and count them twice.
    m_linksLoaded = true;
    auto* links = itemAs<QComboBox>(zeres::ctl::kDbLinks);
    for (const ZEUI_LinkChoice& choice : zeui_link_choices(zeui_read_link_names())) {
        const int index = zeqtui::addString(links, zeui_qt(choice.shown));
        // The data goes to the index addString returned, which keeps name and shown text together
        // wherever the entry was put.
        links->setItemData(index, zeui_qt(choice.name));
        ++m_linkCount;
    }
    // No link is preselected, so one counts as chosen only after the user picks it.
    links->setCurrentIndex(-1);
}

// Each of the two choices disables and empties the other's fields, so Values carries either log-on
// data or a link, not both.
void ZEUI_TS_Instance::ChooseConnect()
{
    EnableConnect(true);
    item(zeres::ctl::kDbLinks)->setEnabled(false);
    m_linkMode = false;
    itemAs<QComboBox>(zeres::ctl::kDbLinks)->setCurrentIndex(-1);
    item(zeres::ctl::kDbUser)->setFocus();
}

void ZEUI_TS_Instance::ChooseLink()
{
    item(zeres::ctl::kDbLinks)->setEnabled(true);
    EnableConnect(false);
    m_linkMode = true;
    // A typed password does not survive the switch to a link; going back to the log-on boxes means
    // typing everything again.
    for (const int id : kConnectBoxes)
        itemAs<QLineEdit>(id)->clear();
    item(zeres::ctl::kDbLinks)->setFocus();
}

// ---------------------------------------------------------------------------
// The sheet

ZEUI_TS_PropertySheet::ZEUI_TS_PropertySheet(const QString& caption, bool existing, long session, QWidget* parent)
    : ZEUI_UDR_BaseSheet(caption, DeferringOptions(), parent), m_existing(existing)
{
    // Read before the pages are made, as this member is what the Database page's layout and Values
    // go by until the rules page reports a change.
    m_initialDesign = zeui_read_initial_design();
    m_ident = new ZEUI_TS_Ident(this);
    AddTitledPage(m_ident, m_ident->title());
    m_focus = new ZEUI_TS_Focus(this);
    AddTitledPage(m_focus, m_focus->title());
    // An existing session gets no Database page. The rules page is therefore the fourth page for a
    // new session but the third for an existing one, so its index must not be taken as fixed.
    if (!existing) {
        // The page is given a callable rather than the value, so each activation sees the current
        // m_initialDesign.
        m_instance = new ZEUI_TS_Instance([this] { return m_initialDesign; }, this);
        AddTitledPage(m_instance, m_instance->title());
    }
    m_rules = new ZEUI_UDR_Page(zeres::dlg::kSessionRulesPage, *this);
    // The session argument counts only for an existing session. A new one has no number yet, so
    // its rules are looked up under owner 0.
    m_rules->Logic().Rule().Owner_id(existing ? session : 0);
    m_rules->Logic().Rule().Rule_type(kControlParameters);
    // A change of initial_design on this page changes the Database page's
    // layout the next time it is shown.
    m_rules->Logic().onInitialDesign = [this](long value) { m_initialDesign = value; };
    AddTitledPage(m_rules, Symbol(kControlParameters));
    // Init comes after owner, rule type and callback are set, so it works with the right rule from
    // the start.
    m_rules->Init();
    // Every tab and every column of the rules shown whole.
    const QTreeView& list = m_rules->ListCtrl();
    // Room for both frame edges plus a fixed allowance. With a frame width of 1 this is 42.
    const int margins = 2 * list.frameWidth() + 40;
    int rulesWidth = margins;
    const ZEUI_EditList& columns = m_rules->ListCtrl().List();
    // Each column counts with the larger of its two widths. With margins of 42 and columns of 100
    // shown, 90 nominal and 80 shown, 90 nominal, the sum is 42 + 100 + 90 = 232.
    for (int c = 0; c < columns.ColumnCount(); ++c)
        rulesWidth += std::max(columns.Column(c).shown, columns.Column(c).nominal);
    const int tabsWidth = tabs()->tabBar()->sizeHint().width() + margins;
    // The present width is one of the candidates, so the sheet can only be widened by this.
    setMinimumWidth(std::max({width(), rulesWidth, tabsWidth}));
}

ZEUI_TS_PropertySheet::~ZEUI_TS_PropertySheet() = default;

ZEUI_TS_Values ZEUI_TS_PropertySheet::Values() const
{
    ZEUI_TS_Values v;
    v.name = m_ident->Name();
    v.description = m_ident->Description();
    std::copy(std::begin(m_focus->flags), std::end(m_focus->flags), std::begin(v.focus));
    v.initialDesign = m_initialDesign;
    // For an existing session the connection stays at its defaults.
    if (m_instance != nullptr)
        v.connection = m_instance->Values();
    return v;
}

// Checks in steps and closes the sheet through the base class only when all of them pass. Each
// failure returns early, leaving the sheet open with the page at fault in front.
void ZEUI_TS_PropertySheet::onOk()
{
    // An open edit of a rule is taken over first; a refused value keeps
    // the rules page.
    if (activeIndex() == RulesIndex() && !m_rules->EndCellEdit(false))
        return;
    // Collected after the open edit was taken over, because that edit can still change
    // initial_design and with it what is checked.
    const ZEUI_TS_Values values = Values();
    if (const std::optional<ZEUI_TS_Refusal> refusal = zeui_ts_check(values, !m_existing)) {
        zeui_message(refusal->message, ZEUI_MB_OK | ZEUI_MB_INFORMATION | ZEUI_MB_NO_DETAILS);
        setActivePage(refusal->page);
        return;
    }
    // The connection is tried last, after the entries have passed their check, and only if
    // zeui_ts_tests_connection asks for it.
    if (zeui_ts_tests_connection(values, !m_existing) && !zeui_test_connection(values.connection)) {
        setActivePage(ZEUI_TS_PAGE_DATABASE);
        return;
    }
    ZEUI_UDR_BaseSheet::onOk();
}

// ---------------------------------------------------------------------------
// The manual environment input

ZEUI_EnvironmentInputDialog::ZEUI_EnvironmentInputDialog(QWidget* parent) : zeqtui::Dialog(parent)
{
    setWindowTitle(zeui_qt_message(ZEUI_MSG_ENVIRONMENT_INPUT_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(zeui_qt_message(ZEUI_MSG_ENVIRONMENT_INPUT), this);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    layout->addWidget(text);
    auto* ok = new QPushButton(zeui_qt_message(ZEUI_MSG_CAPTION_OK), this);
    // Return presses the button even without the focus on it.
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    addControl(zeres::ctl::kOk, ok);
}

// ---------------------------------------------------------------------------
// The commands

long zeui_new_session(ZEUI_Document& document, QWidget* parent)
{
    ZEUI_TS_PropertySheet sheet(zeui_qt_message(ZEUI_MSG_NEW_SESSION_CAPTION), false, ZEVA_MISSING, parent);
    // Any result other than 1 counts as cancelled, and nothing is created. The caller gets
    // ZEVA_MISSING then, just as when the creation fails.
    if (zeqtui::runModal(sheet) != 1)
        return ZEVA_MISSING;
    const ZEUI_TS_Values values = sheet.Values();
    // The rules need a session number, which exists only during the creation, so they are handed
    // over as a callback. It uses the sheet, which has to stay alive until this call returns.
    const long id = zeui_create_session(values, [&](long session) { sheet.Logic().InstantiateRules(session); });
    // The document changes to the new session only if there is one; otherwise what it had open
    // stays.
    if (id != ZEVA_MISSING)
        document.Open(id, values.name);
    return id;
}

bool zeui_show_session_properties(ZEUI_Document& document, int startPage, QWidget* parent)
{
    ZEUI_Document::RunningProcessNotice();
    const QString caption = zeui_qt_message(ZEUI_MSG_PROPERTIES_CAPTION, document.SessionName().c_str());
    ZEUI_TS_PropertySheet sheet(caption, true, document.Session().Id(), parent);
    // Both callbacks capture the local sheet by reference, so they may be called during this call
    // but not kept for later.
    return zeui_session_properties(
        document,
        [&](ZEUI_TS_Values& values) {
            // Name and description are shown read-only and are not copied back; what the user can
            // change here are the focus flags and the rules.
            sheet.Ident().Preset(values.name, values.description, true);
            std::copy(std::begin(values.focus), std::end(values.focus), std::begin(sheet.Focus().flags));
            // Page 0 needs no switch, so the sheet opens as it does by default.
            if (startPage != 0)
                sheet.setActivePage(startPage);
            if (zeqtui::runModal(sheet) != 1)
                return false;
            // The flags return to values only after OK; on cancel the caller's values keep their
            // old flags.
            std::copy(std::begin(sheet.Focus().flags), std::end(sheet.Focus().flags), std::begin(values.focus));
            return true;
        },
        [&](long session) { sheet.Logic().InstantiateRules(session); });
}

// Enters both commands in the table by their ids. The handlers drop the results, since the two
// functions do all the work themselves.
void zeui_add_session_commands(ZEUI_Parts& parts)
{
    parts.commands[zeres::cmd::kFileNew] = [](ZEUI_Document& document, QWidget* parent) {
        zeui_new_session(document, parent);
    };
    parts.commands[zeres::cmd::kSessionProperties] = [](ZEUI_Document& document, QWidget* parent) {
        zeui_show_session_properties(document, 0, parent);
    };
}

void zeui_show_control_parameters(ZEUI_Document& document)
{
    // The properties need a session for their caption and number, so without one the command does
    // nothing.
    if (document.HasSession())
        zeui_show_session_properties(document, ZEUI_TS_PAGE_RULES_OPEN, QApplication::activeWindow());
}

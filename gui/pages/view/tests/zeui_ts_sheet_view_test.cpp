// New Session and Session Properties through the program's commands,
// in-process on a copy of the setting zetune ran on: the sheet's pages
// (the Session page, the Database page in connect and in link mode, the
// rules), OK's refusals in order, the new session opened in the document,
// then its Properties with three pages storing a changed scope. Each page
// is grabbed.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>

#include "cvn_secret.h"
#include "zeqtui_sheet.h"
#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeui_application.h"
#include "zeui_document.h"
#include "zeui_main_frame.h"
#include "zeui_pages.h"
#include "zeui_session_msgids.h"
#include "zeui_ts_sheet_view.h"
#include "zeui_view.h"
#include "zeui_view_testing.h"

namespace {

namespace ctl = zeres::ctl;
namespace cmd = zeres::cmd;
using zeqtui::test::ModalScript;

// Fixture for tests that drive the whole program: the parts come from the shell plus the session
// commands, and Run() makes the application, queues the test's work and then enters the event
// loop.
class SessionSheet : public ShellRoadTest {
protected:
    // The shell's parts and the tuning-session sheet's commands.
    static ZEUI_Parts Parts()
    {
        ZEUI_Parts parts = zeui_shell_parts();
        zeui_add_session_commands(parts);
        return parts;
    }
    int Run(std::function<void(ZEUI_Application&)> inLoop)
    {
        // The work is queued before app.Run(), because Run() hands back the exit status and so
        // returns after the loop has ended. Anything checked on the live application therefore
        // belongs inside inLoop.
        ZEUI_Application app(ZEUI_Options{kUser, kPassword, kService}, Parts());
        PostInLoop(app, std::move(inLoop));
        return app.Run();
    }
    static void PostInLoop(ZEUI_Application& app, std::function<void(ZEUI_Application&)> inLoop)
    {
        zeui_post_in_loop(app, std::move(inLoop));
    }
    static std::string DemoPassword()
    {
        // A variable that is set but empty counts as unset and gives the default too.
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        return p && *p ? p : "manager";
    }
};

ZEUI_TS_PropertySheet& Sheet(QDialog& d)
{
    // The sheet's steps are registered with kAny, which names no dialog id, so this cast is what
    // checks the dialog: a reference dynamic_cast throws std::bad_cast when another one came up.
    return dynamic_cast<ZEUI_TS_PropertySheet&>(d);
}

void Click(QDialog& d, int id)
{
    // For buttons of the sheet itself, such as OK. Controls on a page go through the overload
    // below.
    zeqtui::test::clickButton(Sheet(d).itemAs<QAbstractButton>(id));
}

void Click(zeqtui::Page& page, int id)
{
    zeqtui::test::clickButton(page.itemAs<QAbstractButton>(id));
}

}  // namespace

// The dialog steps are registered first and carry most of the checks; Run() then issues the two
// commands that bring the dialogs up. Lambdas capture locals by reference, so those locals must
// outlive Run().
TEST_F(SessionSheet, NewSessionThroughItsPagesThenItsProperties)
{
    const QString password = QString::fromStdString(DemoPassword());
    ModalScript script;
    script.step(zeres::dlg::kRepositoryLogon, "logon").click(ctl::kOk);
    script.step(ModalScript::kAny, "new session")
        .call([&](QDialog& d) {
            ZEUI_TS_PropertySheet& sheet = Sheet(d);
            // Session, Database, rules and scope. The properties sheet further down has three,
            // without the Database page.
            EXPECT_EQ(sheet.pageCount(), 4);
            EXPECT_EQ(sheet.activeIndex(), ZEUI_TS_PAGE_SESSION);
            zeqtui::test::grabArtefact(d, "zeui_new_session_session");
            // OK at once: the name first (message step below).
            Click(d, ctl::kOk);
            // The refusal's message box is answered by the "no name" step while this callback is
            // still running, so the click returns with the sheet still open.
            EXPECT_EQ(sheet.activeIndex(), ZEUI_TS_PAGE_SESSION);
            // Typed but not confirmed, the name counts; the Database page
            // never shown: no user.
            QLineEdit* name = sheet.Ident().itemAs<QLineEdit>(zeres::ctl::kSessionName);
            EXPECT_EQ(name->maxLength(), 39);
            EXPECT_NE(name->palette().color(QPalette::Base), name->palette().color(QPalette::Window));
            // Typed past its length: the box says so.
            QTest::keyClicks(name, QString(45, 'N'));
            EXPECT_EQ(name->text().size(), 39);
            const QString full = "A session name has at most 39 characters: what is typed beyond them is not kept.";
            bool said = false;
            for (QLabel* label : sheet.Ident().findChildren<QLabel*>())
                said = said || label->text() == full;
            EXPECT_TRUE(said);
            zeqtui::test::grabArtefact(d, "zeui_new_session_name_full");
            EXPECT_TRUE(zeqtui::test::labelsFit(sheet.Ident()));
            // The box is full, so without clearing it the real name would be dropped whole.
            name->clear();
            QTest::keyClicks(name, "GUI_1");
            // Two lines on purpose: the properties page and the stored session must both give the
            // line break back.
            sheet.Ident()
                .itemAs<QPlainTextEdit>(zeres::ctl::kSessionDescription)
                ->setPlainText("Made by the sheet\nsecond line");
            // The name is accepted now, so OK gets as far as the missing user and the sheet turns
            // to the Database page by itself.
            Click(d, ctl::kOk);
            EXPECT_EQ(sheet.activeIndex(), ZEUI_TS_PAGE_DATABASE);
            // Dereferenced without a check because New Session has this page; on the properties
            // sheet the same call answers null.
            ZEUI_TS_Instance& db = *sheet.Instance();
            // Connect mode, the link list from the repository's links.
            EXPECT_TRUE(db.itemAs<QRadioButton>(zeres::ctl::kDbConnect)->isChecked());
            EXPECT_EQ(db.LinkCount(), 1);
            EXPECT_TRUE(db.item(zeres::ctl::kDbLink)->isEnabled());
            EXPECT_FALSE(db.item(zeres::ctl::kDbName)->isEnabled());
            QLineEdit* service = db.itemAs<QLineEdit>(zeres::ctl::kDbService);
            QTest::keyClicks(service, QString(31, 's'));
            EXPECT_EQ(service->text().size(), 30);
            // Typing adds to what is there, so the box must be empty before "demo" goes in.
            service->clear();
            // The database name box (an initial design's) says when it is
            // full, as the session name box does.
            QLineEdit* dbName = db.itemAs<QLineEdit>(zeres::ctl::kDbName);
            // Connect mode keeps this box disabled, and a disabled widget takes no keys. It is
            // enabled for the typing and disabled again afterwards, so the later steps find the
            // page as it was.
            dbName->setEnabled(true);
            // Nine characters: "DE/MO$.." makes eight, punctuation included, and the "x" is
            // dropped.
            QTest::keyClicks(dbName, "DE/MO$..x");
            EXPECT_EQ(dbName->text(), "DE/MO$..");
            EXPECT_EQ(dbName->toolTip(),
                      "A database name has at most 8 characters: what is typed beyond them is not kept.");
            dbName->clear();
            dbName->setEnabled(false);
            QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbUser), "SYSTEM");
            QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbPassword), password);
            QTest::keyClicks(service, "demo");
            EXPECT_EQ(db.itemAs<QLineEdit>(zeres::ctl::kDbPassword)->echoMode(), QLineEdit::Password);
            zeqtui::test::grabArtefact(d, "zeui_new_session_database_connect");
            // Link mode clears the log-on; connect mode clears the link.
            Click(db, zeres::ctl::kDbLink);
            QComboBox* links = db.itemAs<QComboBox>(zeres::ctl::kDbLinks);
            // Index 0 is the one link counted above, DEMOLINK.
            links->setCurrentIndex(0);
            EXPECT_TRUE(db.itemAs<QLineEdit>(zeres::ctl::kDbUser)->text().isEmpty());
            EXPECT_FALSE(db.item(zeres::ctl::kDbUser)->isEnabled());
            EXPECT_EQ(db.Values().link, "DEMOLINK");
            zeqtui::test::grabArtefact(d, "zeui_new_session_database_link");
            Click(db, zeres::ctl::kDbConnect);
            EXPECT_EQ(links->currentIndex(), -1);
            EXPECT_TRUE(db.Values().link.empty());
            // Link mode emptied the log-on, so it is typed again; the OK that ends this step needs
            // it.
            QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbUser), "SYSTEM");
            QTest::keyClicks(db.itemAs<QLineEdit>(zeres::ctl::kDbPassword), password);
            QTest::keyClicks(service, "demo");
            // The rules page: the control parameters, for the base rules.
            ASSERT_TRUE(sheet.setActivePage(ZEUI_TS_PAGE_RULES_NEW));
            EXPECT_GT(sheet.RulesPage().ListCtrl().List().RowCount(), 0);
            zeqtui::test::grabArtefact(d, "zeui_new_session_rules");
            ASSERT_TRUE(sheet.setActivePage(ZEUI_TS_PAGE_SCOPE));
            zeqtui::test::grabArtefact(d, "zeui_new_session_scope");
        })
        .click(ctl::kOk);
    // Listed after "new session" but used inside it: the two messages appear during its two OK
    // clicks, name first, then user.
    script.step(zeres::dlg::kMessage, "no name").click(ctl::kOk);
    script.step(zeres::dlg::kMessage, "no user").click(ctl::kOk);
    script.step(ModalScript::kAny, "properties")
        .call([&](QDialog& d) {
            ZEUI_TS_PropertySheet& sheet = Sheet(d);
            EXPECT_EQ(sheet.pageCount(), 3);
            EXPECT_EQ(sheet.Instance(), nullptr);
            QLineEdit* name = sheet.Ident().itemAs<QLineEdit>(zeres::ctl::kSessionName);
            EXPECT_EQ(name->text(), "GUI_1");
            EXPECT_TRUE(name->isReadOnly());
            // Both read-only boxes look so.
            EXPECT_EQ(name->palette().color(QPalette::Base), name->palette().color(QPalette::Window));
            QWidget* description = sheet.Ident().item(zeres::ctl::kSessionDescription);
            EXPECT_EQ(description->palette().color(QPalette::Base), description->palette().color(QPalette::Window));
            EXPECT_EQ(sheet.Ident().Description(), "Made by the sheet\nsecond line");
            // The advice is the properties', not New Session's.
            QStringList labels;
            for (QLabel* label : sheet.Ident().findChildren<QLabel*>())
                labels << label->text();
            // A substring search over the joined texts, so the phrase is found inside a longer
            // label as well. The check below uses the list and needs one label equal to the whole
            // sentence.
            EXPECT_FALSE(labels.join("|").contains("Enter a unique tuning session name"))
                << labels.join("|").toStdString();
            EXPECT_TRUE(labels.contains("The name and the description stay as the session was made. The other pages "
                                        "change what the session tunes and how."))
                << labels.join("|").toStdString();
            zeqtui::test::grabArtefact(d, "zeui_session_properties");
            ASSERT_TRUE(sheet.setActivePage(ZEUI_TS_PAGE_SCOPE));
            Click(sheet.Focus(), 1072);  // SQL tuning off
        })
        .click(ctl::kOk);
    // Kept outside the loop's lambda because the repository query needs it after the application
    // has ended. It stays missing when an ASSERT leaves the lambda early.
    long id = ZEVA_MISSING;
    const int status = Run([&](ZEUI_Application& app) {
        ASSERT_TRUE(app.MainFrame()->Enabled(cmd::kFileNew));
        // The command returns once the sheet is closed, so the document can be checked directly
        // afterwards.
        app.MainFrame()->Command(cmd::kFileNew);
        ZEUI_Document& document = *app.Document();
        ASSERT_TRUE(document.HasSession());
        EXPECT_EQ(document.SessionName(), "GUI_1");
        id = document.Session().Id();
        EXPECT_EQ(std::string(document.Session().SessionDesc().View()), "Made by the sheet\nsecond line");
        // The five work pages of ZEUI_WORK_PAGES, shown while a session is open.
        EXPECT_EQ(ZEUI_MainPropertySheet::The()->count(), 5);
        ASSERT_TRUE(app.MainFrame()->Enabled(cmd::kSessionProperties));
        app.MainFrame()->Command(cmd::kSessionProperties);
        // The document's own session object shows the change without being opened again; the query
        // below checks the stored row.
        EXPECT_EQ(document.Session().Focus_SQLTuning(), 0);
    });
    EXPECT_EQ(status, 0);
    // One result per scripted dialog: log-on, New Session, two messages, Properties. 1 is the
    // answer of OK.
    EXPECT_EQ(script.results(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(RepositoryNumber(("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'sql_tuning' AND ZE_OWNER_ID = " +
                                std::to_string(id))
                                   .c_str()),
              0);
}

// Needs no fixture: the dialog is run directly, without a log-on or a document.
TEST(EnvironmentInput, SaysManualInputIsNotAvailable)
{
    ModalScript script;
    // Registered before runModal(), which blocks until the dialog is closed.
    script.step(ModalScript::kAny, "environment input")
        .call([](QDialog& d) {
            zeqtui::test::grabArtefact(d, "zeui_environment_input");
            EXPECT_TRUE(zeqtui::test::labelsFit(dynamic_cast<zeqtui::Window&>(d)));
        })
        .click(ctl::kOk);
    ZEUI_EnvironmentInputDialog dialog;
    EXPECT_EQ(zeqtui::runModal(dialog), 1);
}

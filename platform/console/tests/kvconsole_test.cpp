// The console road: kvconsole loads the task controls' module by path (this
// program does not link it), starts the object model in console mode with
// "zask on" and the console's start file, shows the distribute-package page
// through runModal with a scripted user, and hands the generated script to
// the stand-in agent, whose reports come back through zask_processTcl. After
// the stop a log-on of our own reads the repository.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "kvconsole.h"
#include "zeqtui_answers.h"
#include "zeqtui_test.h"
#include "zeqtui_window.h"
#include "ze_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr char kPackage[] = "Office [pwd] {x}";  // a name that must stay data

class ConsoleRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string db = (dir / "kt.db").string();
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(db, ReadFile(DPK_SCHEMA), "KITVANE", &error), 0) << error;
        CVN_SetCheapPasswordHashing(true);
        ASSERT_EQ(CVN_AddUser(db, "KITVANE", "s/e@cret", &error), 0) << error;
        std::ofstream(dir / "services") << "kt = " << db << "\n";
        fs::create_directories(dir / "console");
        fs::copy_file(ZE_CONSOLE_TCL, dir / "console" / "console.tcl");
        WriteStore("zask on = 1");
        ::setenv("CVN_SERVICES", (dir / "services").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        ::setenv("DPK_TEXT_DIR", ZE_LIB_DIR, 1);
        // The user and service from the settings store, the password from
        // the environment.
        ::setenv(kvconsole::kPasswordVariable, "s/e@cret", 1);

        // Two hosts; the package on h1, a distribution host, linked to it.
        Execute({"insert into KTHost_s values (101, 11, 'h1', '10.0.0.1', 'ftp.h1', 1, '', 0, 0, 1)",
                 "insert into KTHost_s values (102, 11, 'h2', '10.0.0.2', 'ftp.h2', 1, '', 0, 0, 0)",
                 "insert into KTPackage_s values (12, 14, '" + std::string(kPackage) + "', 1, null, 2)",
                 "insert into KTMOwnerLinks values (101, 11, 12, 14, 34)",
                 "insert into KTBreakableLinks values (12, 14, 101, 11, 38)"});

        fs::create_directories(dir / "run1");
        fs::create_directories(dir / "run2");
        // h1's agent: it knows h2 by its address.
        std::ofstream(dir / "h1.host") << "name h1\nrpc 10.0.0.1\npeers {10.0.0.2 h2}\n";
    }
    void TearDown() override
    {
        ::unsetenv(kvconsole::kPasswordVariable);
        ::unsetenv(kvconsole::kUserVariable);
        ::unsetenv("KITVANE_AGENT_REPORTS");
        ::unsetenv("KITVANE_OUTPUT_DIRECTORY");
    }
    void WriteStore(const std::string& objectManager)
    {
        const fs::path store = dir / "registry.ini";
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n"
                             << "[SOFTWARE\\Corvan\\Kitvane\\Object Manager]\n"
                             << objectManager << "\n"
                             << "[SOFTWARE\\CORVAN\\Kitvane]\nConsole Directory = " << (dir / "console").string()
                             << "\n[SOFTWARE\\CORVAN\\Kitvane\\Console]\nRepository User = kitvane\n"
                             << "Repository Service = kt\n";
        ::chmod(store.c_str(), 0600);
        ::setenv("CORVAN_REGISTRY", store.c_str(), 1);
    }
    void Execute(const std::vector<std::string>& statements)
    {
        CVN_Logon logon;
        ASSERT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
        for (const std::string& sql : statements) {
            CVN_Cursor c;
            c.Open(logon);
            ASSERT_EQ(c.Parse(sql), 0) << sql;
            ASSERT_EQ(c.Execute(), 0) << sql;
        }
        ASSERT_EQ(logon.Commit(), 0);
    }
    // Rows of a query as "a|b;c|d" through a log-on of our own.
    std::string Rows(const std::string& sql)
    {
        CVN_Logon logon;
        EXPECT_EQ(logon.LogOn("kitvane", "s/e@cret", "kt"), 0);
        CVN_Cursor c;
        c.Open(logon);
        c.Parse(sql);
        c.Execute();
        std::string out;
        while (c.Fetch() == CVN_OK) {
            if (!out.empty())
                out += ";";
            for (int i = 1; i <= c.ColumnCount(); ++i) {
                std::string_view t;
                c.ColumnText(i, &t);
                out += (i > 1 ? "|" : "") + std::string(t);
            }
        }
        return out;
    }
    kvconsole::TaskRun Run(const char* work)
    {
        kvconsole::TaskRun run;
        run.module = fs::canonical(ZE_LIB_DIR) / "libdpkocx.so";
        run.progId = "DPK.DistPackCtrl.1";
        run.workDirectory = dir / work;
        run.hostDescription = dir / "h1.host";
        return run;
    }

    ZeScratchDir scratch_{"kvconsole_test_"};
    fs::path dir = scratch_.Path();
};

// A control of the task page (the control's own window inside the page
// dialog), found by its id: the control itself, or the T inside it (the
// package list is a window around its tree).
template <class T>
T* PageItem(QDialog& dialog, int id)
{
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        zeqtui::Window* window = zeqtui::Window::of(child);
        if (window == nullptr || child == &dialog || window->item(id) == nullptr)
            continue;
        QWidget* item = window->item(id);
        if (T* t = qobject_cast<T*>(item))
            return t;
        return item->findChild<T*>();
    }
    ADD_FAILURE() << "the page has no control " << id;
    return nullptr;
}

// The rows of the package list (its name column) with "*" for a selected one.
std::string Packages(QTreeWidget& list)
{
    std::string out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out += list.topLevelItem(i)->text(0).toStdString() + (list.topLevelItem(i)->isSelected() ? "*" : "") + ",";
    return out;
}

// The reports in an agent's output: its lines that are not empty.
long ReportLines(const std::string& output)
{
    long n = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        n += line.empty() ? 0 : 1;
    return n;
}

// The last line of a program's output.
std::string LastLine(std::string out)
{
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out.substr(out.rfind('\n') + 1);
}

// The user's page: the first package clicked, then OK.
void PickFirstPackage(zeqtui::test::ModalScript& user)
{
    user.step(0, "the page")
        .call([](QDialog& page) {
            auto* list = PageItem<QTreeWidget>(page, 1108);
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(0)).center());
        })
        .click(1);
}

TEST_F(ConsoleRoad, DistributePackageRunsThroughTheAgentIntoTheRepository)
{
    zeqtui::test::ModalScript user;
    user.step(0, "the distribute-package page")
        .call([](QDialog& page) {
            auto* list = PageItem<QTreeWidget>(page, 1108);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(Packages(*list), std::string(kPackage) + ",");
            const QRect row = list->visualItemRect(list->topLevelItem(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            auto* hosts = PageItem<QComboBox>(page, 1155);
            ASSERT_NE(hosts, nullptr);
            EXPECT_EQ(hosts->currentText(), "h1");  // the package's linked host
            hosts->lineEdit()->clear();
            QTest::keyClicks(hosts->lineEdit(), "h2");
        })
        .click(1);
    const kvconsole::TaskResult result = kvconsole::RunTask(Run("run1"));
    ASSERT_EQ(result.outcome, kvconsole::Outcome::Ran) << result.agent.errors;
    EXPECT_TRUE(result.errors.empty());
    // Every report the agent sent (one a line) was taken, none refused.
    EXPECT_EQ(result.reports, ReportLines(result.agent.output)) << result.agent.output;
    EXPECT_EQ(result.refusedReports, 0);
    EXPECT_NE(result.script.find("distributePackage {Office [pwd] {x}} 12 10.0.0.2 ftp.h2"), std::string::npos)
        << result.script;

    // The agent distributed it once, the name as one word.
    const std::string calls = ReadFile(dir / "run1" / "agent.calls");
    EXPECT_EQ(calls, "distributePackage {Office [pwd] {x}} 12 10.0.0.2 ftp.h2\n");
    // Its record is its owner's alone, as the job script is (a response
    // file's text, passwords among it, may be in both).
    for (const char* file : {"agent.calls", "job.tcl"})
        EXPECT_EQ(fs::status(dir / "run1" / file).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << file;
    // Its report reached the repository: h2 holds the package now, h1 still.
    EXPECT_EQ(Rows("select MOwnerID from KTMOwnerLinks where MOwneeID = 12 and Association_ID_ = 34 order by 1"),
              "101;102");
    EXPECT_EQ(Rows("select Package_name_, Package_state_ from KTPackage_s"), std::string(kPackage) + "|2");
    // The task's statement is saved with its two parameters.
    EXPECT_EQ(Rows("select StringParameter_value_ from KTActualParameter_s order by 1"), std::string(kPackage) + ";h2");
    EXPECT_FALSE(fs::exists(dir / "run1" / "reports"));
    EXPECT_FALSE(fs::exists(dir / "run1" / "output" / "kvconsole.end"));

    // A new control given the saved state shows the same choice; Cancel
    // runs nothing.
    kvconsole::TaskRun again = Run("run2");
    again.taskState = kvconsole::StateFromText(kvconsole::StateText(result.taskState));
    zeqtui::test::ModalScript second;
    second.step(0, "the page again")
        .call([](QDialog& page) {
            auto* list = PageItem<QTreeWidget>(page, 1108);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(Packages(*list), std::string(kPackage) + "*,");
            EXPECT_EQ(PageItem<QComboBox>(page, 1155)->currentText(), "h2");
        })
        .click(2);
    const kvconsole::TaskResult cancelled = kvconsole::RunTask(again);
    EXPECT_EQ(cancelled.outcome, kvconsole::Outcome::Cancelled);
    EXPECT_FALSE(fs::exists(dir / "run2" / "agent.calls"));
}

TEST_F(ConsoleRoad, RefusedTaskRunsNoAgent)
{
    // Nothing chosen: distribute package lacks its mandatory parameters.
    zeqtui::test::ModalScript user;
    user.step(0, "the page, left empty").click(1);
    const kvconsole::TaskResult result = kvconsole::RunTask(Run("run1"));
    EXPECT_EQ(result.outcome, kvconsole::Outcome::Refused);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors.front().find("OM-95"), std::string::npos) << result.errors.front();
    EXPECT_TRUE(result.script.empty());
    EXPECT_FALSE(fs::exists(dir / "run1" / "agent.calls"));
}

// The job file is never written through a name planted in the work
// directory: a link there is refused (KVC-5) and the file it names keeps
// its text; the agent does not run.
TEST_F(ConsoleRoad, AJobFileNameThatIsALinkIsRefused)
{
    std::ofstream(dir / "victim") << "keep\n";
    fs::create_symlink(dir / "victim", dir / "run1" / "job.tcl");
    zeqtui::test::ModalScript user;
    PickFirstPackage(user);
    try {
        kvconsole::RunTask(Run("run1"));
        ADD_FAILURE() << "no error";
    } catch (const kvconsole::Error& e) {
        EXPECT_EQ(e.number(), 5) << e.what();
        EXPECT_NE(std::string(e.what()).find("job.tcl is not a regular file: refused"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(dir / "victim"), "keep\n");
    EXPECT_FALSE(fs::exists(dir / "run1" / "agent.calls"));
}

TEST_F(ConsoleRoad, ConsoleFailuresAreNumbered)
{
    struct {
        const char* what;
        std::function<void(kvconsole::TaskRun&)> change;
        int number;
        bool stopBox = false;  // the object model shows its stop box
        const char* text = "";  // in the error's text
    } cases[] = {
        {"no user", [](kvconsole::TaskRun&) { ::setenv(kvconsole::kUserVariable, "", 1); }, 1},
        {"a relative module", [](kvconsole::TaskRun& r) { r.module = "lib/libdpkocx.so"; }, 2},
        {"no such module", [](kvconsole::TaskRun& r) { r.module = "/nonexistent/libdpkocx.so"; }, 2},
        {"no such control", [](kvconsole::TaskRun& r) { r.progId = "DPK.Nothing.1"; }, 4},
        {"no work directory", [](kvconsole::TaskRun& r) { r.workDirectory = "/nonexistent/work"; }, 5},
        // The object model's start fails: the reports' pipe is not waited for;
        // the error names the refused log-on and the setting to correct.
        {"a wrong repository password", [](kvconsole::TaskRun&) { ::setenv(kvconsole::kPasswordVariable, "wrong", 1); },
         3, true,
         "the repository log-on of user \"kitvane\" to service \"kt\" failed (CVN-01017: invalid username/password; "
         "logon denied): correct the password KITVANE_REPOSITORY_PASSWORD or the user \"Repository User\" of "
         "SOFTWARE\\CORVAN\\Kitvane\\Console"},
    };
    for (const auto& c : cases) {
        kvconsole::TaskRun run = Run("run1");
        run.timeout = std::chrono::seconds(60);
        c.change(run);
        zeqtui::test::ModalScript user;
        if (c.stopBox)
            user.step(0, "the start's stop box").click(zeqtui::AnswerOk);
        const auto started = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        try {
            kvconsole::RunTask(run);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const kvconsole::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.what << ": " << e.what();
        }
        // The real error at once (not after the reports' timeout), and no
        // word of reports that were never to come.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << c.what;
        EXPECT_EQ(err.find("took up no reports"), std::string::npos) << c.what << ": " << err;
        ::setenv(kvconsole::kPasswordVariable, "s/e@cret", 1);
        ::unsetenv(kvconsole::kUserVariable);
    }
}

// The work directory's names are the console's: a file of such a name
// that the console did not make is refused and kept; what the console made
// itself is replaced at the next run.
TEST_F(ConsoleRoad, FilesOfTheConsolesNamesThatItDidNotMakeAreRefusedAndKept)
{
    const struct {
        const char* file;  // in the work directory
        bool page;  // refused only after the page
    } cases[] = {
        {"reports", false}, {"output/kvconsole.end", false}, {"kvconsole.lock", false},
        {"job.tcl", true},  {"agent.calls", true},
    };
    for (const auto& c : cases) {
        const fs::path work = dir / "mine";
        fs::remove_all(work);
        fs::create_directories(work / "output");
        std::ofstream(work / c.file) << "a user's file\n";
        zeqtui::test::ModalScript user;
        if (c.page)
            PickFirstPackage(user);
        kvconsole::TaskRun run = Run("mine");
        try {
            kvconsole::RunTask(run);
            ADD_FAILURE() << c.file << ": no error";
        } catch (const kvconsole::Error& e) {
            EXPECT_EQ(e.number(), 5) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(work / c.file), "a user's file\n") << c.file;
    }

    // The console's own files of an earlier run are replaced.
    for (int round = 0; round < 2; ++round) {
        zeqtui::test::ModalScript user;
        PickFirstPackage(user);
        EXPECT_EQ(kvconsole::RunTask(Run("run1")).outcome, kvconsole::Outcome::Ran) << round;
    }
    EXPECT_EQ(ReadFile(dir / "run1" / "agent.calls"), "distributePackage {Office [pwd] {x}} 12 10.0.0.1 ftp.h1\n");
    EXPECT_FALSE(fs::exists(dir / "run1" / "reports"));
}

// The program: "VAR=value" words first change the environment ("VAR=" takes
// it away), the rest are kvconsole's arguments; its status and its output
// (standard output and error together, the error's last line last).
std::pair<int, std::string> Program(const fs::path& dir, const std::vector<std::string>& words)
{
    std::string command = "cd '" + dir.string() + "' && env";
    std::vector<std::string> arguments;
    for (const std::string& w : words) {
        if (w.find('=') != std::string::npos && w.front() != '-' && w.find("--") != 0 && arguments.empty()) {
            command += w.back() == '=' ? " -u " + w.substr(0, w.size() - 1) : " '" + w + "'";
        } else {
            arguments.push_back(w);
        }
    }
    command += std::string(" timeout 120 ") + KVCONSOLE_PATH;
    for (const std::string& a : arguments)
        command += " '" + a + "'";
    command += " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Without a display the program says so, numbered, with a status of its own;
// headless, its script answers the page and every box, so that a task runs
// without a person; a window the script does not answer ends the run at
// once, and a failed start names its cause in the last line.
TEST_F(ConsoleRoad, TheProgramRunsHeadlessFromItsScriptAndSaysWhenItHasNoDisplay)
{
    const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto [status, out] = Program(dir, with(noDisplay, {"--work", "run1", "DPK.DistPackCtrl.1"}));
    std::string line;
    EXPECT_EQ(status, kvconsole::kExitNoDisplay) << out;
    EXPECT_NE(out.find("kvconsole: KVC-8: kvconsole needs a display"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_empty(dir / "run1"));
    std::tie(status, out) = Program(dir, with(noDisplay, {"--help"}));
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    EXPECT_NE(out.find("3 without a display (KVC-8"), std::string::npos) << out;

    // The task run by its script: the first package, host h2.
    std::tie(status, out) = Program(dir,
                                    with(noDisplay,
                                         {"--headless", "--work", "run1", "--host", "h1.host", "--step", "0", "--row",
                                          "1108=0", "--set", "1155=h2", "--click", "1", "DPK.DistPackCtrl.1"}));
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("kvconsole: ran"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "run1" / "agent.calls"), "distributePackage {Office [pwd] {x}} 12 10.0.0.2 ftp.h2\n");

    // No script: the page is not waited for.
    const auto started = std::chrono::steady_clock::now();
    std::tie(status, out) = Program(dir, with(noDisplay, {"--headless", "--work", "run2", "DPK.DistPackCtrl.1"}));
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("unscripted modal run of \"kvconsole - DPK.DistPackCtrl.1\""), std::string::npos) << out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    // A refused task (nothing chosen): the control's problems one a line.
    std::tie(status, out) = Program(
        dir, with(noDisplay, {"--headless", "--work", "run2", "--step", "0", "--click", "1", "DPK.DistPackCtrl.1"}));
    EXPECT_EQ(status, 1) << out;
    std::vector<std::string> problems;
    for (std::istringstream lines(out); std::getline(lines, line);)
        if (line.find("OM-95") != std::string::npos)
            problems.push_back(line);
    ASSERT_EQ(problems.size(), 2U) << out;
    for (const std::string& problem : problems) {
        EXPECT_EQ(problem.find("OM-95"), problem.rfind("OM-95")) << problem;
        EXPECT_NE(problem.find("The mandatory parameter "), std::string::npos) << problem;
    }

    // A wrong password: the box is answered by the script, and the last
    // line names the refused log-on and what to correct.
    std::tie(status, out) =
        Program(dir,
                with({"KITVANE_REPOSITORY_PASSWORD=wrong"},
                     {"--headless", "--work", "run2", "--step", "0", "--click", "1", "DPK.DistPackCtrl.1"}));
    EXPECT_EQ(status, 1) << out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    const std::string last = out.substr(out.rfind('\n') + 1);
    EXPECT_NE(last.find("KVC-3: the repository log-on of user \"kitvane\" to service \"kt\" failed (CVN-01017"),
              std::string::npos)
        << out;
    EXPECT_NE(last.find("correct the password KITVANE_REPOSITORY_PASSWORD"), std::string::npos) << out;
}

// Reports the console refuses are counted: the agent of a host whose
// conflict resolution is two words, not three, sends a report the console
// refuses among those it takes. The run says how many of how many, and
// fails.
TEST_F(ConsoleRoad, RefusedAgentReportsAreCountedAndFailTheRun)
{
    std::ofstream(dir / "odd.host") << "name h1\nrpc 10.0.0.1\nsharedServer 1\nconfigurationVersion 7.3\n"
                                    << "conflictResolution {only two}\n";
    zeqtui::test::ModalScript user;
    user.step(0, "the refresh page").click(1);
    kvconsole::TaskRun run = Run("run1");
    run.progId = "DPK.RefreshObjCtrl.1";
    run.hostDescription = dir / "odd.host";
    testing::internal::CaptureStderr();
    const kvconsole::TaskResult result = kvconsole::RunTask(run);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result.outcome, kvconsole::Outcome::Ran) << result.agent.errors;
    long refused = 0;
    for (std::size_t at = err.find("agent report at line"); at != std::string::npos;
         at = err.find("agent report at line", at + 1))
        ++refused;
    EXPECT_EQ(refused, 1) << err;
    EXPECT_EQ(result.refusedReports, refused) << err;
    EXPECT_EQ(result.reports, ReportLines(result.agent.output)) << result.agent.output;
    EXPECT_GT(result.reports, refused) << result.agent.output;

    const auto [status, out] = Program(
        dir,
        {"--headless", "--work", "run2", "--host", "odd.host", "--step", "0", "--click", "1", "DPK.RefreshObjCtrl.1"});
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(LastLine(out), "kvconsole: ran; 1 of " + std::to_string(result.reports) + " agent reports refused")
        << out;
}

// One run at a time in a work directory: a second is refused, naming the
// process of the first, which goes on undisturbed.
TEST_F(ConsoleRoad, ASecondRunInTheWorkDirectoryIsRefusedNamingTheFirst)
{
    zeqtui::test::ModalScript user;
    user.step(0, "the page, while a second run starts")
        .call([this](QDialog& page) {
            const auto [status, out] = Program(dir,
                                               {"--headless", "--work", "run1", "--host", "h1.host", "--step", "0",
                                                "--row", "1108=0", "--click", "1", "DPK.DistPackCtrl.1"});
            EXPECT_EQ(status, 1) << out;
            EXPECT_EQ(LastLine(out),
                      "kvconsole: KVC-5: the work directory " + (dir / "run1").string() +
                          " is in use by another kvconsole run (process " + std::to_string(::getpid()) + "): refused")
                << out;
            auto* list = PageItem<QTreeWidget>(page, 1108);
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(0)).center());
        })
        .click(1);
    const kvconsole::TaskResult result = kvconsole::RunTask(Run("run1"));
    EXPECT_EQ(result.outcome, kvconsole::Outcome::Ran) << result.agent.errors;
    EXPECT_EQ(ReadFile(dir / "run1" / "agent.calls"), "distributePackage {Office [pwd] {x}} 12 10.0.0.1 ftp.h1\n");
    EXPECT_EQ(result.refusedReports, 0);
    // The lock is kept, empty, for the next run.
    EXPECT_EQ(fs::file_size(dir / "run1" / "kvconsole.lock"), 0U);
    zeqtui::test::ModalScript next;
    PickFirstPackage(next);
    EXPECT_EQ(kvconsole::RunTask(Run("run1")).outcome, kvconsole::Outcome::Ran);
}

// Reports that no interpreter takes up (no console start file) fill the
// pipe: the run ends after its timeout instead of waiting in the write.
TEST_F(ConsoleRoad, ReportsNobodyTakesUpEndTheRunAfterTheTimeout)
{
    fs::remove(dir / "console" / "console.tcl");
    // One report larger than the pipe holds.
    std::ofstream host(dir / "big.host");
    host << "name h1\nrpc 10.0.0.1\ninstallations {{Linux 6 /opt/corvan us {";
    for (int i = 0; i < 4000; ++i)
        host << "{product" << i << " {Product " << i << "} 7.3." << i << " 1000} ";
    host << "}}}\n";
    host.close();
    zeqtui::test::ModalScript user;
    user.step(0, "the refresh page").click(1);
    kvconsole::TaskRun run = Run("run1");
    run.progId = "DPK.RefreshObjCtrl.1";
    run.hostDescription = dir / "big.host";
    run.timeout = std::chrono::seconds(2);
    const auto started = std::chrono::steady_clock::now();
    try {
        kvconsole::RunTask(run);
        ADD_FAILURE() << "no error";
    } catch (const kvconsole::Error& e) {
        EXPECT_EQ(e.number(), 6) << e.what();
        EXPECT_NE(std::string(e.what()).find("took up no reports within 2 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// Reports the interpreter takes up but has not evaluated when the timeout
// runs out: KVC-6 says the time ran out, not that a setting is wrong. The
// agent's one report names so many products that storing them takes the
// repository seconds, while the agent itself runs in a fraction of the
// timeout.
TEST_F(ConsoleRoad, ReportsStillEvaluatedAtTheTimeoutSayTheTimeRanOut)
{
    std::ofstream host(dir / "many.host");
    host << "name h1\nrpc 10.0.0.1\ninstallations {{Linux 6 /opt/corvan us {";
    for (int i = 0; i < 25000; ++i)
        host << "{p" << i << " {Product " << i << "} 7.3." << i << " 1000} ";
    host << "}}}\n";
    host.close();
    ::setenv("KITVANE_REPORT_SIZE_LIMIT", "4000000", 1);
    zeqtui::test::ModalScript user;
    user.step(0, "the refresh page").click(1);
    kvconsole::TaskRun run = Run("run1");
    run.progId = "DPK.RefreshObjCtrl.1";
    run.hostDescription = dir / "many.host";
    run.timeout = std::chrono::seconds(1);
    try {
        kvconsole::RunTask(run);
        ADD_FAILURE() << "no error";
    } catch (const kvconsole::Error& e) {
        EXPECT_EQ(e.number(), 6) << e.what();
        EXPECT_NE(std::string(e.what()).find("KVC-6: the time ran out: the console interpreter was taking up the "
                                             "agent's reports but had not evaluated them all after 1 s (--timeout)"),
                  std::string::npos)
            << e.what();
    }
    ::unsetenv("KITVANE_REPORT_SIZE_LIMIT");
}

// The task state file: one that could not be written is refused before the
// page; one that fails after it ends the run naming it; a written one is
// complete, with nothing left beside it; a refused or cancelled task leaves
// the saved one as it was.
TEST_F(ConsoleRoad, TheTaskStateFileIsCheckedFirstAndReplacedWhole)
{
    fs::create_directories(dir / "states" / "a directory");
    const std::vector<std::string> script = {"--headless", "--work", "run1",   "--host",  "h1.host", "--step",
                                             "0",          "--row",  "1108=0", "--click", "1"};
    auto with = [&script](std::vector<std::string> words) {
        words.insert(words.begin(), script.begin(), script.end());
        words.push_back("DPK.DistPackCtrl.1");
        return words;
    };
    const struct {
        const char* state;
        const char* why;
    } refused[] = {
        {"missing/task", "its directory "},
        {"states/a directory", "it is not a regular file"},
    };
    for (const auto& c : refused) {
        const auto [status, out] = Program(dir, with({"--state", c.state}));
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(LastLine(out).find(std::string("kvconsole: KVC-5: the task state cannot be written to ") + c.state +
                                     ": " + c.why),
                  std::string::npos)
            << out;
        EXPECT_FALSE(fs::exists(dir / "run1" / "agent.calls")) << c.state;  // the page was not answered
    }

    // Written whole: the state of the new statement, nothing beside it.
    auto [status, out] = Program(dir, with({"--state", "states/task"}));
    EXPECT_EQ(status, 0) << out;
    const std::string saved = ReadFile(dir / "states" / "task");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "states"), fs::directory_iterator()), 2);

    // Cancelled: status 1, the saved state as it was.
    std::tie(status, out) = Program(dir,
                                    {"--headless", "--work", "run1", "--state", "states/task", "--step", "0", "--click",
                                     "2", "DPK.DistPackCtrl.1"});
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(LastLine(out), "kvconsole: cancelled") << out;
    EXPECT_EQ(ReadFile(dir / "states" / "task"), saved);

    // The directory goes while the page is shown: the run fails naming the
    // file, after the agent ran.
    kvconsole::Arguments arguments;
    const std::string work = (dir / "run2").string(), host = (dir / "h1.host").string(),
                      state = (dir / "gone" / "task").string();
    fs::create_directories(dir / "gone");
    const char* argv[] = {"kvconsole",  "--headless", "--work",      work.c_str(), "--host",
                          host.c_str(), "--state",    state.c_str(), "--step",     "0",
                          "--row",      "1108=0",     "--click",     "1",          "DPK.DistPackCtrl.1"};
    ASSERT_FALSE(kvconsole::ParseArguments(static_cast<int>(std::size(argv)), argv, arguments));
    zeqtui::ModalWatch removed([this](QDialog&) { fs::remove_all(dir / "gone"); });
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kvconsole::Main(arguments), kvconsole::kExitFailed);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(LastLine(err).find("kvconsole: KVC-5: the task state cannot be written to " + state), std::string::npos)
        << err;
    EXPECT_TRUE(fs::exists(dir / "run2" / "agent.calls"));
}

// A saved distribute task whose package was deleted since: refused naming
// the package, and the saved task keeps it.
TEST_F(ConsoleRoad, ASavedTaskWhosePackageIsGoneIsRefusedNamingItAndKept)
{
    const std::vector<std::string> words = {"--headless", "--work", "run1", "--state", "task", "--step", "0"};
    auto run = [&](std::vector<std::string> page) {
        std::vector<std::string> all = words;
        all.insert(all.end(), page.begin(), page.end());
        all.insert(all.end(), {"--click", "1", "DPK.DistPackCtrl.1"});
        return Program(dir, all);
    };
    auto [status, out] = run({"--row", "1108=0", "--set", "1155=h2"});
    ASSERT_EQ(status, 0) << out;
    const std::string saved = ReadFile(dir / "task");
    const std::string parameters = "select StringParameter_value_ from KTActualParameter_s order by 1";
    EXPECT_EQ(Rows(parameters), std::string(kPackage) + ";h2");
    Execute({"delete from KTBreakableLinks where LhsID = 12", "delete from KTMOwnerLinks where MOwneeID = 12",
             "delete from KTPackage_s where NamedObject_ID_sequenceID_ = 12"});

    std::tie(status, out) = run({});
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(std::string("The package ") + kPackage + " does not exist."), std::string::npos) << out;
    EXPECT_EQ(out.find("OM-95"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir / "task"), saved);
    EXPECT_EQ(Rows(parameters), std::string(kPackage) + ";h2");
}

// A host description that cannot be read is refused by number before the
// page is shown.
TEST_F(ConsoleRoad, AMissingHostDescriptionIsRefusedBeforeThePage)
{
    for (const char* host : {"missing.host", "run2"}) {
        const auto [status, out] = Program(dir, {"--headless", "--work", "run1", "--host", host, "DPK.DistPackCtrl.1"});
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(LastLine(out).find(std::string("kvconsole: KVC-9: the host description ") + host), std::string::npos)
            << out;
        EXPECT_EQ(out.find("unscripted modal run"), std::string::npos) << out;
        EXPECT_EQ(out.find("Tcl"), std::string::npos) << out;
    }
}

// An X server that refuses every client, as one that wants a cookie the
// client does not have: it listens on the abstract socket of display
// ":number" and answers each connection's setup with a failure.
class RefusingXServer {
public:
    explicit RefusingXServer(int number)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0)
            ADD_FAILURE() << "cannot listen as display :" << number;
        thread_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0)
                    return;
                char setup[4096];
                [[maybe_unused]] const ssize_t got = ::read(client, setup, sizeof setup);
                // Failed, the reason's length, protocol 11.0, the reason in
                // 4-byte units, the reason.
                const std::string reason = "No protocol specified\n\n\n";
                std::string answer{'\0', static_cast<char>(reason.size()),     11, 0, 0,
                                   0,    static_cast<char>(reason.size() / 4), 0};
                answer += reason;
                [[maybe_unused]] const ssize_t sent = ::write(client, answer.data(), answer.size());
                ::close(client);
            }
        });
    }
    ~RefusingXServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

private:
    int listener_ = -1;
    std::thread thread_;
};

// A display named but not reached is said by number before Qt could end
// the process: nothing answers, a server refuses the client, a name Qt
// cannot read, a platform without its display.
TEST_F(ConsoleRoad, ADisplayThatCannotBeReachedIsSaidByNumber)
{
    const int refusing = 4000 + ::getpid() % 1000;
    RefusingXServer server(refusing);
    const std::string unused = std::to_string(refusing + 1);
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY=localhost:" + unused + ".0"},  // an ssh session's forwarding that is gone
        {"DISPLAY=:" + std::to_string(refusing)},  // a server that wants a cookie
        {"DISPLAY=unix:" + unused},
        {"DISPLAY=:" + unused},
        {"DISPLAY=bogus"},
        {"WAYLAND_DISPLAY=wayland-" + unused},
        {"QT_QPA_PLATFORM=xcb"},
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:" + std::to_string(refusing)},
    };
    for (const auto& environment : environments) {
        std::vector<std::string> words = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        words.insert(words.end(), environment.begin(), environment.end());
        words.insert(words.end(), {"--work", "run1", "DPK.DistPackCtrl.1"});
        const auto [status, out] = Program(dir, words);
        EXPECT_EQ(status, kvconsole::kExitNoDisplay) << environment.front() << ": " << out;
        EXPECT_NE(out.find("kvconsole: KVC-8: kvconsole needs a display"), std::string::npos)
            << environment.front() << ": " << out;
        EXPECT_TRUE(fs::is_empty(dir / "run1")) << environment.front();
    }
}

// A new repository with the sample data script takes each task control
// through its page as a person would by the documented recipe, each to a
// generated script.
TEST_F(ConsoleRoad, TheSampleDataTakesEveryTaskControlThroughItsPage)
{
    const std::string db = (dir / "sample.db").string();
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(db, ReadFile(DPK_SCHEMA), "KITVANE", &error), 0) << error;
    ASSERT_EQ(CVN_RunScript(db, ReadFile(DPK_SAMPLE_DATA), "KITVANE", &error), 0) << error;
    ASSERT_EQ(CVN_AddUser(db, "KITVANE", "s/e@cret", &error), 0) << error;
    std::ofstream(dir / "services", std::ios::app) << "sample = " << db << "\n";
    ::setenv(kvconsole::kServiceVariable, "sample", 1);
    const struct {
        const char* progId;
        std::vector<std::pair<std::string, std::string>> page;  // after "--step 0", before "--click 1"
        const char* command;  // in the script
    } cases[] = {
        {"DPK.DistPackCtrl.1", {{"--row", "1108=0"}}, "distributePackage office 1001 10.0.0.1 ftp.h1"},
        {"DPK.InstallCtrl.1", {{"--row", "1108=0"}}, "set packageName office\ninstallPackageOperation"},
        {"DPK.DelPackCtrl.1", {{"--row", "1108=1"}}, "set package tools\ndeletePackageOperation $package 1002"},
        {"DPK.DeinstallCtrl.1", {{"--row", "1108=1"}, {"--click", "1026"}}, "deinstallProductsOperation"},
        {"DPK.RefreshObjCtrl.1", {}, "initialRefresh"},
        {"DPK.PropConfigCtrl.1", {}, "doJQMPropagation"},
    };
    for (const auto& c : cases) {
        std::deque<zeqtui::ScriptStep> steps;
        std::string wrong;
        zeqtui::parseScriptWord("--step", "0", steps, wrong);
        for (const auto& [option, value] : c.page)
            ASSERT_TRUE(zeqtui::parseScriptWord(option, value, steps, wrong)) << wrong;
        zeqtui::parseScriptWord("--click", "1", steps, wrong);
        std::ostringstream shown;
        zeqtui::Answers answers(std::move(steps), shown, false);
        kvconsole::TaskRun run = Run("run1");
        run.progId = c.progId;
        run.hostDescription.clear();
        const kvconsole::TaskResult result = kvconsole::RunTask(run);
        EXPECT_TRUE(answers.ok()) << c.progId << ": " << answers.problems().front();
        ASSERT_EQ(result.outcome, kvconsole::Outcome::Generated)
            << c.progId << ": " << (result.errors.empty() ? shown.str() : result.errors.front());
        EXPECT_NE(result.script.find(c.command), std::string::npos) << c.progId << ":\n" << result.script;
    }
    ::unsetenv(kvconsole::kServiceVariable);
}

TEST_F(ConsoleRoad, APasswordInTheSettingsStoreIsTakenOnlyFromAStoreOthersCannotRead)
{
    WriteStore("zask on = 0");
    const fs::path store = dir / "registry.ini";
    std::ofstream(store, std::ios::app) << "Repository Password = st0re/pw\n";
    ::unsetenv(kvconsole::kPasswordVariable);

    for (const mode_t mode : {0644, 0640, 0604}) {
        ::chmod(store.c_str(), mode);
        try {
            kvconsole::ReadLogon();
            ADD_FAILURE() << std::oct << mode << ": no error";
        } catch (const kvconsole::Error& e) {
            EXPECT_EQ(e.number(), 1) << e.what();
            EXPECT_NE(std::string(e.what()).find(store.string()), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("st0re/pw"), std::string::npos) << e.what();
        }
    }

    ::chmod(store.c_str(), 0600);
    const kvconsole::RepositoryLogon logon = kvconsole::ReadLogon();
    EXPECT_EQ(logon.user, "kitvane");
    EXPECT_EQ(logon.password, "st0re/pw");
    EXPECT_EQ(logon.service, "kt");

    // The environment's password wins and needs no check of the store.
    ::chmod(store.c_str(), 0644);
    ::setenv(kvconsole::kPasswordVariable, "s/e@cret", 1);
    EXPECT_EQ(kvconsole::ReadLogon().password, "s/e@cret");
}

TEST_F(ConsoleRoad, ReportsNeedTheUsageThread)
{
    // Without "zask on" no pipe is made and the script still runs.
    WriteStore("zask on = 0");
    EXPECT_FALSE(kvconsole::ZaskOn());
    zeqtui::test::ModalScript user;
    PickFirstPackage(user);
    const kvconsole::TaskResult result = kvconsole::RunTask(Run("run1"));
    EXPECT_EQ(result.outcome, kvconsole::Outcome::Ran);
    EXPECT_FALSE(fs::exists(dir / "run1" / "reports"));
    // The report was not processed: h1 alone holds the package.
    EXPECT_EQ(Rows("select MOwnerID from KTMOwnerLinks where MOwneeID = 12 and Association_ID_ = 34"), "101");
}

}  // namespace

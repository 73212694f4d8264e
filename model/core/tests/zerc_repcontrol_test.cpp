// The repository version control at log-on (every state of the control
// table, the upgrade through the installed rule module zeou409), the object
// id sequence (also drawn by two processes at once), and a fresh repository
// made with cvnadm and prepared by its first log-on.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zeob_base.h"
#include "zeob_msgids.h"
#include "zeob_test_env.h"
#include "zerc_repcontrol.h"
#include "zeut_workbench.h"

namespace {

int g_loader_calls = 0;
void CountingLoader()
{
    ++g_loader_calls;
}

std::vector<std::string> g_progress;
void Progress(const ZEST_String& text)
{
    g_progress.emplace_back(text.View());
}

class RepControlTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        g_loader_calls = 0;
        g_progress.clear();
        ZERC_RepControl::RulesLoader(CountingLoader);
        zeut_set_wip(Progress);
    }
    void TearDown() override
    {
        ZERC_RepControl::RulesLoader(nullptr);
        zeut_set_wip(nullptr);
        RepositoryTest::TearDown();
    }

    // A fresh repository of its own, connected.
    void Fresh(const std::string& service)
    {
        ZEDB_ConnectionMgr::DisconnectRepository();
        MakeRepository(service);
        Connect(("scott/tiger@" + service).c_str());
        m_service = service;
    }

    std::string Row()
    {
        return Text("SELECT ZE_PROD_VERSION || ' ' || ZE_REPOS_VERSION || ' ' || ZE_RULES_LOADED || ' ' ||"
                    " ZE_OLD_PROD_VERSION || ' ' || ZE_OLD_REPOS_VERSION FROM ZE_REP_CONTROL");
    }
    long Upgrades() const
    {
        return std::count_if(g_progress.begin(), g_progress.end(),
                             [](const std::string& t) { return t.find("Upgrading") != std::string::npos; });
    }
    // The repository as version 408 had it: ZE_OBJECT's index not unique,
    // its rule-file path and password columns 30 characters wide.
    static void MakeVersion408()
    {
        Sql("ALTER TABLE ZE_OBJECT MODIFY (ZE_STR_ATTR_03 VARCHAR2(30), ZE_STR_ATTR_05 VARCHAR2(30))");
        Sql("DROP INDEX ZE_OBJECT_PARENT");
        Sql("CREATE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME)");
        ControlRow(408, 1, "4.0.8");
    }

    // The repository "repo" made anew from the schema script of an older
    // build (test data), connected.
    void MakeOlder()
    {
        ZEDB_ConnectionMgr::DisconnectRepository();
        std::filesystem::remove(m_repo);
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(m_repo, ReadFile(ZE_TEST_DATA "/repository_older.sql"), "SCOTT", &error), CVN_OK)
            << error;
        AddFastUser(m_repo, "SCOTT", "tiger");
        Connect();
    }

    // "TABLE name", "INDEX name" and "SEQUENCE name" of the repository's ZE_
    // objects (the stand-in's dictionary also lists its own names for
    // primary keys).
    static std::set<std::string> Dictionary()
    {
        std::set<std::string> objects;
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("scott/tiger@repo"));
        ZEST_String name;
        ReadOnlyOn txn(other);
        ZEDB_Values results{&name};
        txn.OpenStream(
            ZEST_String("SELECT 'TABLE ' || TABLE_NAME FROM USER_TABLES UNION "
                        "SELECT 'INDEX ' || INDEX_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME LIKE 'ZE%' UNION "
                        "SELECT 'SEQUENCE ' || SEQUENCE_NAME FROM USER_SEQUENCES"),
            nullptr, results);
        while (txn.Select() == 7083)
            objects.emplace(name.View());
        txn.CloseStream();
        txn.Commit();
        return objects;
    }

    // "TABLE name", "INDEX name" and "SEQUENCE name" of what the installed
    // schema script makes.
    static std::set<std::string> ScriptObjects()
    {
        static const std::regex create(R"(^CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX|SEQUENCE)\s+(\w+))");
        std::set<std::string> objects;
        std::istringstream lines(ReadFile(ZEOBJ_SCHEMA));
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, create))
                objects.insert(m[1].str() + " " + m[2].str());
        }
        return objects;
    }

    static long Completions()
    {
        return std::count_if(g_progress.begin(), g_progress.end(),
                             [](const std::string& t) { return t.find("Completing") != std::string::npos; });
    }

    std::string m_service;
};

// The other log-ons of the helpers name the service "repo": the cases run on
// that repository, one after another, each from a known control table.
TEST_F(RepControlTest, LogOnStates)
{
    struct Case {
        const char* what;
        void (*prepare)();
        long status;
        std::string row;  // control row afterwards
        int loader_calls;
        long upgrades;
    } cases[] = {
        {"no row", [] {}, 0, "1.2.0 409 1 -999 -999", 1, 1},
        {"409, rules not loaded", [] { ControlRow(409, 0); }, 0, "1.2.0 409 1 -999 -999", 1, 0},
        {"409, rules loaded", [] { ControlRow(409, 1); }, 0, "1.2.0 409 1 -999 -999", 0, 0},
        {"407", [] { ControlRow(407, 1, "4.0.7"); }, 7032, "4.0.7 407 1 -999 -999", 0, 0},
        {"410", [] { ControlRow(410, 1, "1.3.0"); }, 7124, "1.3.0 410 1 -999 -999", 0, 0},
        {"408", MakeVersion408, 0, "1.2.0 409 1 4.0.8 408", 0, 1},
    };
    for (const Case& c : cases) {
        ClearMessages();
        Sql("DELETE FROM ZE_REP_CONTROL");
        Sql("DROP INDEX ZE_OBJECT_PARENT");
        Sql("CREATE UNIQUE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME)");
        c.prepare();
        g_loader_calls = 0;
        g_progress.clear();
        Thrown t = Catch([] { ZERC_RepControl().Validate(); });
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_EQ(Row(), c.row) << c.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_REP_CONTROL"), 1) << c.what;
        EXPECT_EQ(g_loader_calls, c.loader_calls) << c.what;
        EXPECT_EQ(Upgrades(), c.upgrades) << c.what;
        if (c.status) {
            ASSERT_EQ(PendingIds(), std::vector<long>{c.status}) << c.what;
            // product name, stored version, product name, this version
            const std::string text = PendingText(0);
            EXPECT_NE(text.find("Corvan Tunivar " + c.row.substr(0, 5)), std::string::npos) << text;
            EXPECT_NE(text.find("Corvan Tunivar 1.2.0"), std::string::npos) << text;
        }
        // A second log-on finds a prepared repository: nothing runs again.
        if (c.status == 0) {
            g_progress.clear();
            g_loader_calls = 0;
            ZERC_RepControl().Validate();
            EXPECT_EQ(Upgrades(), 0) << c.what;
            EXPECT_EQ(g_loader_calls, 0) << c.what;
        }
    }
}

// A repository made by the schema script of an older build and holding a
// session gets, at its next log-on, every table, index and sequence that
// the installed script makes and it lacks, each announced once; its rows stay.
// A second log-on finds nothing to do.
TEST_F(RepControlTest, LogOnCompletesARepositoryOfAnOlderScript)
{
    MakeOlder();
    ControlRow(409, 1);
    ZEOB_Base session;
    session.Parent(0);
    session.Type(ZE_K_OBJ_TUNE_SESSION);
    session.Name(ZEST_String("Older session"));
    session.Insert();
    Sql("INSERT INTO ZE_TUNING_SESSION (ZE_TUNING_SESSION, ZE_ANALYSIS_STATUS) VALUES (" +
        std::to_string(session.Id()) + ", 3)");
    const std::set<std::string> before = Dictionary();
    const std::set<std::string> wanted = ScriptObjects();
    ASSERT_GT(wanted.size(), before.size() + 20);
    ASSERT_TRUE(std::includes(wanted.begin(), wanted.end(), before.begin(), before.end()));

    ZERC_RepControl().Validate();
    EXPECT_EQ(Dictionary(), wanted);
    EXPECT_EQ(Completions(), static_cast<long>(wanted.size() - before.size()));
    EXPECT_EQ(Row(), "1.2.0 409 1 -999 -999");
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10"), "Older session");
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION"), 3);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), 1);
    // The new tables and sequences are usable at once.
    Sql("INSERT INTO ZE_SQL (ZE_SQL_ID, ZE_ID, ZE_STATEMENT) SELECT ZE_SQL_ID_SEQUENCE.NEXTVAL, " +
        std::to_string(session.Id()) + ", 'X' FROM ZE_REP_CONTROL");
    EXPECT_EQ(Number("SELECT ZE_SQL_ID FROM ZE_SQL"), 1);

    g_progress.clear();
    ZERC_RepControl().Validate();
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(Dictionary(), wanted);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 1);
}

// A control table that cannot be read makes the repository invalid; a
// cancel while it is read stays the user's cancel.
TEST_F(RepControlTest, AnUnreadableControlTableIsInvalidButACancelStaysACancel)
{
    ControlRow(409, 1);
    Sql("ALTER TABLE ZE_REP_CONTROL RENAME TO ZE_REP_CONTROL_AWAY");
    Thrown t = Catch([] { ZERC_RepControl().Validate(); });
    EXPECT_EQ(t.status, ZEOB_MSG_REPOSITORY_INVALID);
    EXPECT_EQ(PendingIds(), std::vector<long>{ZEOB_MSG_REPOSITORY_INVALID});
    ClearMessages();
    Sql("ALTER TABLE ZE_REP_CONTROL_AWAY RENAME TO ZE_REP_CONTROL");

    zeut_install_interrupt_handler();
    std::raise(SIGINT);
    t = Catch([] { ZERC_RepControl().Validate(); });
    std::signal(SIGINT, SIG_DFL);
    zeut_clear_ctrl_c();
    EXPECT_EQ(t.status, ZEEX_CANCELLED);
    ClearMessages();
    ZERC_RepControl().Validate();
    EXPECT_EQ(Row(), "1.2.0 409 1 -999 -999");
}

// A statement of the completion that fails ends the log-on with its message;
// what was created before it stays, no row is lost, and the next log-on
// goes on from there.
TEST_F(RepControlTest, FailedCompletionKeepsWhatItMadeAndGoesOnLater)
{
    MakeOlder();
    ControlRow(409, 1);
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (1, 0, 10, 'S')");
    // A view that holds the name of a table the script makes (a table and an
    // index may share a name: they are in name spaces of their own).
    Sql("CREATE VIEW ZE_SQL_SEG AS SELECT 1 AS X FROM DUAL");
    Thrown t = Catch([] { ZERC_RepControl().Validate(); });
    EXPECT_NE(t.status, 0);
    EXPECT_FALSE(PendingIds().empty());
    std::set<std::string> now = Dictionary();
    EXPECT_EQ(now.count("TABLE ZE_SQL"), 1u);
    EXPECT_EQ(now.count("TABLE ZE_TABLE"), 1u);
    EXPECT_EQ(now.count("TABLE ZE_SQL_SEG"), 0u);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), 1);
    EXPECT_EQ(Row(), "1.2.0 409 1 -999 -999");

    ClearMessages();
    Sql("DROP VIEW ZE_SQL_SEG");
    ZERC_RepControl().Validate();
    EXPECT_EQ(Dictionary(), ScriptObjects());
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), 1);
}

// A fresh repository has everything: its log-ons create nothing.
TEST_F(RepControlTest, FreshRepositoryNeedsNoCompletion)
{
    ZERC_RepControl().Validate();
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(Dictionary(), ScriptObjects());
}

// After the upgrade two objects of the same parent, type and name cannot be
// stored, whoever writes them, and the rule-file path and the sealed
// password columns are wide enough.
TEST_F(RepControlTest, UpgradeMakesObjectsUnique)
{
    MakeVersion408();
    const std::string widths = "SELECT MIN(DATA_LENGTH) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ZE_OBJECT' AND "
                               "COLUMN_NAME IN ('ZE_STR_ATTR_03', 'ZE_STR_ATTR_05')";
    EXPECT_EQ(Text(widths), "30");
    static std::vector<std::string> shown;
    shown.clear();
    zeut_set_wip([](const ZEST_String& text) { shown.emplace_back(text.View()); });
    ZERC_RepControl().Validate();
    zeut_set_wip(nullptr);
    // The progress says what the two version numbers are: the earlier
    // product's, whose layout is upgraded, and this program's.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(),
              "Upgrading the repository from layout 408 (written by the earlier product, version "
              "4.0.8) to layout 409 (this program, version 1.2.0) ...");
    EXPECT_EQ(Text(widths), "255");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (1, 0, 10, 'S')");
    EXPECT_NE(
        Catch([] { Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (2, 0, 10, 'S')"); }).status,
        0);
}

// The module loads in the form installed beside the libraries, whatever
// style and source directory the settings give the analysis rules (an
// analyst's own rules from source, somewhere else); a library directory
// with the module's source only loads the source.
TEST_F(RepControlTest, UpgradeLoadsTheModuleAsInstalled)
{
    namespace fs = std::filesystem;
    const std::string own = m_dir + "/own_rules";
    const std::string source_only = m_dir + "/source_only";
    fs::create_directories(own);
    fs::create_directories(source_only);
    for (const char* file : {"zeou409.krl", "libzeupg.so", ZERC_SCHEMA_SCRIPT})
        fs::create_symlink(std::string(ZE_LIB_DIR) + "/" + file, source_only + "/" + file);
    const struct Case {
        const char* what;
        const char* style;
        std::string source_library;
        std::string library;
    } cases[] = {
        {"own rules from source elsewhere", "source", own, ZE_LIB_DIR},
        {"the source library beside the libraries", "source", ZE_LIB_DIR, ZE_LIB_DIR},
        {"a library with the module's source only", "binary", own, source_only},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("kb_activate_style", c.style, 1);
        setenv("kb_source_library", c.source_library.c_str(), 1);
        setenv("kb_source_extension", ".krl", 1);
        setenv("cvnqel_zelib", c.library.c_str(), 1);
        Sql("DELETE FROM ZE_REP_CONTROL");
        MakeVersion408();
        const Thrown t = Catch([] { ZERC_RepControl().Validate(); });
        EXPECT_EQ(t.status, 0);
        EXPECT_EQ(Row(), "1.2.0 409 1 4.0.8 408");
        ClearMessages();
    }
    // Neither form there: the binary file is named.
    setenv("cvnqel_zelib", own.c_str(), 1);
    Sql("DELETE FROM ZE_REP_CONTROL");
    ControlRow(408, 1, "4.0.8");
    EXPECT_EQ(Catch([] { ZERC_RepControl().Validate(); }).status, 7029);
    std::string named;
    for (int i = 0; i < ZEMM_Message::Count(); ++i)
        if (ZEMM_Message::Pending(i)->Id() == 7029)
            named = ZEMM_Message::Pending(i)->Arg(0).View();
    EXPECT_EQ(named, own + "/zeou409.kbb");
    setenv("cvnqel_zelib", ZE_LIB_DIR, 1);
    unsetenv("kb_source_library");
    unsetenv("kb_source_extension");
}

// Duplicates left by version 408 stop the upgrade before anything changes.
TEST_F(RepControlTest, UpgradeRefusesDuplicateObjects)
{
    MakeVersion408();
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (1, 0, 10, 'S')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (2, 0, 10, 'S')");
    Thrown t = Catch([] { ZERC_RepControl().Validate(); });
    EXPECT_EQ(t.status, 26501);
    std::vector<long> ids = PendingIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 26501), ids.end());
    EXPECT_EQ(Row(), "4.0.8 408 1 -999 -999");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), 2);
}

TEST_F(RepControlTest, UnreadableControlTableLeavesOnlyItsOwnMessage)
{
    Sql("DROP TABLE ZE_REP_CONTROL");
    Thrown t = Catch([] { ZERC_RepControl().Validate(); });
    EXPECT_EQ(t.status, 7041);
    EXPECT_EQ(PendingIds(), std::vector<long>{7041});
    EXPECT_EQ(g_loader_calls, 0);
}

// Without a rules loader the flag stays 0, so that a later log-on with one
// loads them.
TEST_F(RepControlTest, RulesStayUnloadedWithoutALoader)
{
    ZERC_RepControl::RulesLoader(nullptr);
    ZERC_RepControl().Validate();
    EXPECT_EQ(Row(), "1.2.0 409 0 -999 -999");
    ZERC_RepControl::RulesLoader(CountingLoader);
    ZERC_RepControl().Validate();
    EXPECT_EQ(g_loader_calls, 1);
    EXPECT_EQ(Row(), "1.2.0 409 1 -999 -999");
}

TEST_F(RepControlTest, IdsComeFromTheSequence)
{
    // No control row: nothing to draw from.
    EXPECT_EQ(Catch([] { ZERC_RepControl().GetNextId(); }).status, 7041);
    ControlRow();
    ZERC_RepControl control;
    const long a = control.GetNextId();
    const long b = control.GetNextId();
    EXPECT_NE(a, b);
    // An id drawn inside a transaction that is rolled back is not handed out
    // twice to the objects stored.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        control.GetNextId();
    }
    const long c = control.GetNextId();
    EXPECT_GT(c, b);
}

// Two processes drawing ids at the same time never get the same one.
TEST_F(RepControlTest, TwoProcessesNeverShareAnId)
{
    ControlRow();
    ZEDB_ConnectionMgr::DisconnectRepository();
    constexpr int kIds = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                Connect();
                FILE* out = std::fopen((m_dir + "/ids" + std::to_string(p)).c_str(), "w");
                for (int i = 0; i < kIds; ++i)
                    std::fprintf(out, "%ld\n", ZERC_RepControl().GetNextId());
                std::fclose(out);
                ZEDB_ConnectionMgr::DisconnectRepository();
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<long> ids;
    for (int p = 0; p < 2; ++p) {
        FILE* in = std::fopen((m_dir + "/ids" + std::to_string(p)).c_str(), "r");
        ASSERT_NE(in, nullptr);
        long id = 0;
        int n = 0;
        while (std::fscanf(in, "%ld", &id) == 1) {
            ids.insert(id);
            ++n;
        }
        std::fclose(in);
        EXPECT_EQ(n, kIds);
    }
    EXPECT_EQ(ids.size(), 2u * kIds);
    Connect();
}

// The whole road of a new repository: cvnadm makes the database from the
// installed schema script and adds the user; the first log-on through the
// foundation's connection manager verifies and prepares it, and objects can
// be stored.
TEST_F(RepControlTest, FreshRepositoryMadeWithCvnadm)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string db = m_dir + "/fresh.db";
    auto run = [](const std::string& command) { return std::system(command.c_str()); };
    ASSERT_EQ(run(std::string(CVNADM_PATH) + " create " + db + " " + ZEOBJ_SCHEMA + " >/dev/null"), 0);
    ASSERT_EQ(run("printf 'secret\\n' | " + std::string(CVNADM_PATH) + " adduser " + db + " ANALYST >/dev/null"), 0);
    ASSERT_EQ(run(std::string(CVNADM_PATH) + " service fresh " + db + " --services " + m_services + " >/dev/null"), 0);
    Connect("analyst/secret@fresh");
    ZERC_RepControl control;
    control.Validate();
    EXPECT_EQ(control.ReposVersion(), 409);
    EXPECT_EQ(std::string(control.ProdVersion().View()), "1.2.0");
    EXPECT_EQ(Upgrades(), 1);
    EXPECT_EQ(g_loader_calls, 1);

    ZEOB_Base session;
    session.Parent(0);
    session.Type(ZE_K_OBJ_TUNE_SESSION);
    session.Name(ZEST_String("First session"));
    session.Insert();
    ZEOB_Base read;
    read.Id(session.Id());
    read.SelectById();
    EXPECT_EQ(std::string(read.Name().View()), "First session");
}

// The version control makes a fresh repository on an empty database from
// the installed schema script; on a database that has the tables it fails
// and changes nothing.
TEST_F(RepControlTest, CreateMakesAFreshRepository)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string db = m_dir + "/empty.db";
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(db, "", "SCOTT", &error), CVN_OK) << error;
    AddFastUser(db, "SCOTT", "tiger");
    ASSERT_EQ(CVN_RegisterService(m_services, "empty", db, &error), CVN_OK) << error;
    Connect("scott/tiger@empty");
    EXPECT_EQ(Catch([] { ZERC_RepControl().Validate(); }).status, 7041);
    ClearMessages();
    ZERC_RepControl control;
    control.Create();
    EXPECT_EQ(control.ReposVersion(), 409);
    EXPECT_EQ(g_loader_calls, 1);
    ZEOB_Base session;
    session.Parent(0);
    session.Type(ZE_K_OBJ_TUNE_SESSION);
    session.Name(ZEST_String("S"));
    session.Insert();

    EXPECT_EQ(Catch([] { ZERC_RepControl().Create(); }).status, 7016);
    ZEOB_Base read;
    read.Id(session.Id());
    EXPECT_EQ(Catch([&] { read.SelectById(); }).status, 0);

    setenv("cvnqel_zelib", m_dir.c_str(), 1);
    ClearMessages();
    Thrown t = Catch([] { ZERC_RepControl().Create(); });
    EXPECT_EQ(t.status, 7029);
    EXPECT_EQ(PendingIds(), std::vector<long>{7029});
}

// The schema script is read as cvnadm reads scripts: a comment after a
// statement's ";", a statement ended by a line holding only "/", a ";" at
// the end of a line inside a text, a REMARK line and a last statement
// without ";" all run as written.
TEST_F(RepControlTest, CreateReadsTheScriptAsCvnadmDoes)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string lib = m_dir + "/lib";
    std::filesystem::create_directory(lib);
    for (const auto& entry : std::filesystem::directory_iterator(ZE_LIB_DIR))
        if (entry.path().filename() != ZERC_SCHEMA_SCRIPT)
            std::filesystem::create_symlink(entry.path(), lib / entry.path().filename());
    std::ofstream(lib + "/" + ZERC_SCHEMA_SCRIPT) << ReadFile(ZEOBJ_SCHEMA)
                                                  << "CREATE TABLE ZE_SCRIPT_FORMS (A VARCHAR2(20)); -- after it\n"
                                                     "INSERT INTO ZE_SCRIPT_FORMS VALUES ('ends;\nhere')\n"
                                                     "/\n"
                                                     "REMARK the last statement has no end mark\n"
                                                     "INSERT INTO ZE_SCRIPT_FORMS VALUES ('last')\n";
    setenv("cvnqel_zelib", lib.c_str(), 1);
    const std::string db = m_dir + "/forms.db";
    std::string error;
    ASSERT_EQ(CVN_CreateDatabase(db, "", "SCOTT", &error), CVN_OK) << error;
    AddFastUser(db, "SCOTT", "tiger");
    ASSERT_EQ(CVN_RegisterService(m_services, "forms", db, &error), CVN_OK) << error;
    Connect("scott/tiger@forms");
    ZERC_RepControl control;
    control.Create();
    EXPECT_EQ(control.ReposVersion(), 409);
    ZEST_String forms;
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String("SELECT COUNT(*) || '|' || MIN(A) || '|' || MAX(A) FROM ZE_SCRIPT_FORMS"), nullptr,
               ZEDB_Values{&forms});
    txn.Commit();
    EXPECT_EQ(std::string(forms.View()), "2|ends;\nhere|last");
}

}  // namespace

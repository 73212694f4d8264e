// Administration: the cvnadm program end to end, scripts that fail,
// users, and database links with sealed passwords; the sealing itself.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cvn_secret.h"
#include "cvn_test_env.h"

namespace {

// Runs cvnadm with `args`, feeding `input` on its standard input.
int Cvnadm(const std::string& args, const std::string& input = "")
{
    std::string cmd = std::string(CVNADM_PATH) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "w");
    if (!p)
        return -1;
    std::fputs(input.c_str(), p);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Cvnadm, CreatesADatabaseAddsAUserAndTheUserLogsOn)
{
    CvnTestEnv env;
    std::string db = env.dir + "/demo.db";
    ASSERT_EQ(Cvnadm("create " + db + " " + ZE_TEST_DATA + "/demo.sql"), 0);
    ASSERT_EQ(Cvnadm("adduser " + db + " hr", "s3cret pass\n"), 0);
    ASSERT_EQ(Cvnadm("service demo " + db), 0);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("hr/s3cret pass@demo"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    EXPECT_EQ(Rows(logon, "SELECT ENAME, TO_CHAR(HIREDATE, 'MM/DD/YYYY') FROM HR.EMP WHERE MGR IS NULL"),
              "KING|11/17/1981");
    EXPECT_EQ(Rows(logon, "SELECT HR.EMP_SEQ.NEXTVAL FROM DUAL"), "8000");
    EXPECT_EQ(Rows(logon, "SELECT OWNER, TYPE, NAME FROM CVN_OBJECT ORDER BY NAME"),
              "HR|TABLE|EMP;HR|SEQUENCE|EMP_SEQ");
    // The password is stored only as a hash.
    EXPECT_EQ(ReadFile(db).find("s3cret"), std::string::npos);
    logon.LogOff();
    // A password on the command line is refused; a wrong one does not log on.
    EXPECT_EQ(Cvnadm("adduser " + db + " other s3cret"), 2);
    EXPECT_NE(logon.LogOn("hr/wrong@demo"), CVN_OK);
    ASSERT_EQ(Cvnadm("dropuser " + db + " hr"), 0);
    EXPECT_EQ(logon.LogOn("hr/s3cret pass@demo"), CVN_LOGON_DENIED);
    EXPECT_EQ(Cvnadm("create " + db + " " + ZE_TEST_DATA + "/demo.sql"), 1);  // exists already: untouched
    EXPECT_NE(ReadFile(db).size(), 0u);
}

TEST(Cvnadm, FilesThatCannotBeReadAreNamedAndChangeNothing)
{
    CvnTestEnv env;
    const std::string db = env.dir + "/keep.db";
    ASSERT_EQ(Cvnadm("create " + db + " " + ZE_TEST_DATA + "/demo.sql"), 0);
    const std::string before = ReadFile(db);
    const std::string fifo = env.dir + "/fifo.ora";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string log = env.dir + "/cvnadm.log";
    // A missing file, a directory, and a FIFO that nobody writes (it would
    // keep cvnadm waiting; the timeout ends such a run with 124): each is
    // named with CVNADM-2 at once, status 1, and no database is touched
    // or made.
    for (const std::string& file : {env.dir + "/missing.sql", env.dir, fifo}) {
        for (const char* verb : {"run", "params", "create"}) {
            const std::string target = std::string(verb) == "create" ? env.dir + "/new.db" : db;
            EXPECT_EQ(RunWithInput({"/usr/bin/timeout", "20", CVNADM_PATH, verb, target, file}, "", log), 1)
                << verb << " " << file;
            const std::string said = ReadFile(log);
            EXPECT_EQ(said.rfind("CVNADM-2: cvnadm: cannot read " + file + ": ", 0), 0u) << verb << ": " << said;
        }
        EXPECT_FALSE(std::filesystem::exists(env.dir + "/new.db")) << file;
    }
    EXPECT_EQ(ReadFile(db), before);
}

// A database file that is a FIFO (which nobody writes: reading its header
// would keep cvnadm waiting, and the timeout ends such a run with 124) or a
// directory is refused at once as no regular file by every verb that opens
// the file itself, also where it only reads it; so is a link's target.
TEST(Cvnadm, ADatabaseFileThatIsNoRegularFileIsRefusedAtOnce)
{
    CvnTestEnv env;
    const std::string repo = env.dir + "/repo.db";
    ASSERT_EQ(Cvnadm("create " + repo + " " + ZE_TEST_DATA + "/demo.sql"), 0);
    const std::string fifo = env.dir + "/fifo.db";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = env.dir + "/dir.db";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    const std::string log = env.dir + "/cvnadm.log";
    for (const std::string& file : {fifo, dir}) {
        std::string error;
        ASSERT_EQ(CVN_RegisterService(env.services, "odd", file, &error), CVN_OK) << error;
        const struct {
            std::vector<std::string> args;
            const char* input;
        } calls[] = {
            {{"users", file}, ""},
            {{"sqlarea", file}, ""},
            {{"trace", file, "status"}, ""},
            {{"adduser", file, "scott"}, "tiger\n"},
            {{"link", repo, "odd", "odd", "system"}, "manager\n"},
        };
        for (const auto& call : calls) {
            std::vector<std::string> argv{"/usr/bin/timeout", "20", CVNADM_PATH};
            argv.insert(argv.end(), call.args.begin(), call.args.end());
            EXPECT_EQ(RunWithInput(argv, call.input, log), 1) << call.args[0] << " " << file;
            EXPECT_NE(ReadFile(log).find("database file " + file + " is not a regular file"), std::string::npos)
                << call.args[0] << ": " << ReadFile(log);
        }
    }
}

TEST(Cvnadm, AFailingScriptNamesItsLineAndLeavesNoFile)
{
    CvnTestEnv env;
    std::string db = env.dir + "/bad.db";
    std::string error;
    int code = CVN_CreateDatabase(db, "CREATE TABLE A (X NUMBER);\n\nINSERT INTO B VALUES (1);\n", "SYSTEM", &error);
    EXPECT_EQ(code, CVN_NO_SUCH_TABLE);
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    struct stat st { };
    EXPECT_NE(stat(db.c_str(), &st), 0);
}

// An error is said once, with its code: a detail that already carries the
// code and its text (a log-on's error, a script's failing line) is printed
// alone, any other detail after the code's text.
TEST(Cvnadm, AnErrorNamesItsCodeOnce)
{
    CvnTestEnv env;
    const std::string db = env.dir + "/once.db";
    ASSERT_EQ(Cvnadm("create " + db + " " + ZE_TEST_DATA + "/demo.sql"), 0);
    const std::string missing = env.dir + "/missing.db";
    const std::string script = env.dir + "/bad.sql";
    std::ofstream(script) << "CREATE TABLE ONCE_A (X NUMBER);\nINSERT INTO ONCE_B VALUES (1);\n";
    const std::string log = env.dir + "/cvnadm.log";
    const struct {
        std::vector<std::string> args;
        const char* input;
        const char* code;
        std::string detail;
    } cases[] = {
        {{"run", missing, script}, "", "CVN-01034:", "database file " + missing + " does not exist"},
        {{"params", missing, "-"}, "sort_area_size = 1\n", "CVN-01034:", "does not exist"},
        {{"run", db, script}, "", "CVN-00942:", "line 2: CVN-00942:"},
        // The demo schema has no instance parameters: the engine's detail follows the code.
        {{"params", db, "-"}, "sort_area_size = 1\n", "CVN-00942:", "table or view does not exist: no such table"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{CVNADM_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunWithInput(argv, c.input, log), 1) << c.args[0] << " " << c.args[1];
        const std::string said = ReadFile(log);
        EXPECT_EQ(said.rfind("cvnadm: ", 0), 0u) << said;
        const std::size_t first = said.find(c.code);
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(c.code, first + 1), std::string::npos) << "code said twice: " << said;
        EXPECT_NE(said.find(c.detail), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// Counts the rows of `table` in the database file itself, without its
// write-ahead log: what a reader finds once the log is gone.
long long RowsInFileAlone(const std::string& path, const std::string& table)
{
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(("file:" + path + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return rows;
}

// A build that flushes its files itself (CVN_NO_SYNC=1) and every creation
// commit without waiting for the disk; whatever they wrote is in the
// database file once the last connection has closed, and the log is gone.
TEST(Cvnadm, CommitsThatDoNotWaitForTheDiskReachTheFileAtTheLastClose)
{
    CvnTestEnv env;
    const std::string db = env.dir + "/quick.db";
    const std::string script = env.dir + "/rows.sql";
    std::ofstream(script) << "CREATE TABLE T (X NUMBER);\nINSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\n";
    const std::string more = env.dir + "/more.sql";
    std::ofstream(more) << "INSERT INTO T SELECT X + 2 FROM T;\nINSERT INTO T VALUES (5);\n";
    const std::string log = env.dir + "/cvnadm.log";
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "create", db, script}, "", log), 0) << ReadFile(log);
    EXPECT_EQ(RowsInFileAlone(db, "T"), 2);
    ASSERT_EQ(RunWithInput({"/usr/bin/env", "CVN_NO_SYNC=1", CVNADM_PATH, "run", db, more}, "", log), 0)
        << ReadFile(log);
    ASSERT_EQ(RunWithInput({"/usr/bin/env", "CVN_NO_SYNC=1", CVNADM_PATH, "adduser", db, "scott"}, "tiger\n", log), 0)
        << ReadFile(log);
    EXPECT_EQ(RowsInFileAlone(db, "T"), 5);
    EXPECT_EQ(RowsInFileAlone(db, "CVN_USER"), 1);
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
}

// The stored password hash of `user` in the database file `path`.
std::string StoredHash(const std::string& path, const std::string& user)
{
    sqlite3* db = nullptr;
    std::string hash;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT PASSWORD_HASH FROM CVN_USER WHERE NAME = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return hash;
}

// One user with one password on several databases of an instance: the
// password is hashed once and each database stores that hash; the first
// database that refuses stops the command and is named.
TEST(Cvnadm, AddsAUserToSeveralDatabasesWithOneHash)
{
    CvnTestEnv env;
    std::string error;
    std::vector<std::string> dbs;
    for (const char* name : {"a", "b", "c"}) {
        dbs.push_back(env.dir + "/" + name + ".db");
        ASSERT_EQ(CVN_CreateDatabase(dbs.back(), "CREATE TABLE T (X NUMBER);\n", "SYSTEM", &error), CVN_OK) << error;
        ASSERT_EQ(CVN_RegisterService(env.services, name, dbs.back(), &error), CVN_OK) << error;
    }
    const std::string log = env.dir + "/cvnadm.log";
    ASSERT_EQ(RunWithInput({CVNADM_PATH, "adduser", dbs[0], "scott", "--also", dbs[1]}, "tiger\n", log), 0)
        << ReadFile(log);
    const std::string hash = StoredHash(dbs[0], "SCOTT");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(StoredHash(dbs[1], "SCOTT"), hash);
    EXPECT_EQ(StoredHash(dbs[2], "SCOTT"), "");
    for (const char* service : {"a", "b"}) {
        CVN_Logon logon;
        EXPECT_EQ(logon.LogOn(std::string("scott/tiger@") + service), CVN_OK) << service;
    }
    // c gets the user, then a refuses it: status 1, a is named, c keeps it.
    EXPECT_EQ(RunWithInput({CVNADM_PATH, "adduser", dbs[2], "scott", "--also", dbs[0]}, "lion\n", log), 1);
    EXPECT_NE(ReadFile(log).find(dbs[0] + ": user SCOTT exists already"), std::string::npos) << ReadFile(log);
    EXPECT_NE(StoredHash(dbs[2], "SCOTT"), "");
    EXPECT_EQ(StoredHash(dbs[0], "SCOTT"), hash);
}

// Database files hold their users' password hashes: cvnadm makes them, and
// the engine's files beside them, owner-only whatever the umask; adding a
// user or changing a password makes a database that others could read
// (made before, or by another program) owner-only first.
TEST(Cvnadm, DatabaseFilesAreTheOwnersAloneWhateverTheUmask)
{
    CvnTestEnv env;
    // The modes of the database and of the engine's files beside it that
    // exist, as "name=mode" in octal.
    const auto modes = [](const std::string& db) {
        std::string all;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            struct stat st { };
            if (stat((db + suffix).c_str(), &st) == 0) {
                char mode[8];
                std::snprintf(mode, sizeof mode, "%03o", st.st_mode & 0777);
                all += std::string(suffix) + "=" + mode + " ";
            }
        }
        return all;
    };
    for (const char* mask : {"022", "000", "077"}) {
        const std::string db = env.dir + "/u" + mask + ".db";
        const std::string sh = "umask " + std::string(mask) + "; exec " + CVNADM_PATH + " ";
        ASSERT_EQ(RunWithInput({"/bin/sh", "-c", sh + "create " + db + " " + ZE_TEST_DATA + "/demo.sql"}, "",
                               env.dir + "/log"),
                  0)
            << mask;
        EXPECT_EQ(modes(db), "=600 ") << mask;
        ASSERT_EQ(RunWithInput({"/bin/sh", "-c", sh + "adduser " + db + " scott"}, "tiger\n", env.dir + "/log"), 0)
            << mask;
        // A log-on under the same umask leaves the engine's files as private.
        ASSERT_EQ(RunWithInput({"/bin/sh", "-c", sh + "users " + db}, "", env.dir + "/log"), 0) << mask;
        const std::string after = modes(db);
        for (std::size_t at = after.find('='); at != std::string::npos; at = after.find('=', at + 1))
            EXPECT_EQ(after.substr(at + 2, 2), "00") << mask << ": " << after;
    }
    // A database others can read, with its log beside it, is made
    // owner-only before a hash is written: by adduser and passwd, and by
    // the statements that store one, run by cvnadm or by any client.
    struct HashWriter {
        const char* name;
        std::vector<std::string> args;  // after cvnadm, the database's path first
        std::string input;
    };
    const HashWriter writers[] = {
        {"adduser", {"adduser", "@", "scott"}, "lion\n"},
        {"passwd", {"passwd", "@", "scott"}, "lion\n"},
        {"run-alter", {"run", "@", "-"}, "ALTER USER SCOTT IDENTIFIED BY lion;\n"},
        {"run-create", {"run", "@", "-"}, "CREATE USER ADAMS IDENTIFIED BY lion;\n"},
        {"client", {}, "ALTER USER SCOTT IDENTIFIED BY lion"},
    };
    for (const HashWriter& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string service = "shared" + std::to_string(&w - writers);
        const std::string db = env.dir + "/" + service + ".db";
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(db, "CREATE TABLE T (X NUMBER);\n", "SYSTEM", &error), CVN_OK) << error;
        if (std::string(w.name) != "adduser") {
            ASSERT_EQ(CVN_AddUser(db, "SCOTT", "tiger", &error), CVN_OK) << error;
        }
        ASSERT_EQ(CVN_RegisterService(env.services, service, db, &error), CVN_OK) << error;
        sqlite3* held = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &held), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(held, "SELECT COUNT(*) FROM CVN_USER", nullptr, nullptr, nullptr), SQLITE_OK);
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_EQ(chmod((db + suffix).c_str(), 0644), 0) << suffix;
        if (w.args.empty()) {
            CVN_Logon logon;
            ASSERT_EQ(logon.LogOn("scott/tiger@" + service), CVN_OK) << logon.ErrorText(logon.ReturnCode());
            ASSERT_EQ(Rows(logon, w.input), "");
            ASSERT_EQ(logon.Commit(), CVN_OK);
        } else {
            std::vector<std::string> argv{CVNADM_PATH};
            for (const std::string& a : w.args)
                argv.push_back(a == "@" ? db : a);
            ASSERT_EQ(RunWithInput(argv, w.input, env.dir + "/log"), 0) << ReadFile(env.dir + "/log");
        }
        EXPECT_EQ(modes(db), "=600 -wal=600 -shm=600 ");
        sqlite3_close(held);
    }
}

TEST(Cvnadm, ChecksNamesAndPasswords)
{
    CvnTestEnv env;
    std::string db = env.MakeDatabase("repo", "");
    std::string error;
    EXPECT_EQ(CVN_AddUser(db, "x; drop", "pw", &error), CVN_INVALID_SQL);
    EXPECT_EQ(CVN_AddUser(db, "scott", "", &error), CVN_INVALID_SQL);
    EXPECT_EQ(CVN_RegisterService(env.services, "bad name", db, &error), CVN_INVALID_SQL);
    EXPECT_EQ(CVN_DropUser(db, "nobody", &error), CVN_LOGON_DENIED);
    EXPECT_EQ(CVN_DropLink(db, "nolink", &error), CVN_NO_SUCH_LINK);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = env.MakeDatabase("target",
                                  "CREATE TABLE V$SESSION (SID NUMBER, STATUS VARCHAR2(8));\n"
                                  "INSERT INTO V$SESSION VALUES (1, 'ACTIVE');\n"
                                  "INSERT INTO V$SESSION VALUES (2, 'INACTIVE');",
                                  "SYSTEM", "manager");
        repo = env.MakeDatabase("repo", "CREATE TABLE ZE_OBJECT (ZE_ID NUMBER);");
    }
    CvnTestEnv env;
    std::string target, repo;
};

TEST_F(LinkTest, ALinkReadsTheOtherDatabaseWithItsSealedPassword)
{
    std::string error;
    EXPECT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "wrong", &error), CVN_LOGON_DENIED);
    ASSERT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "manager", &error), CVN_OK) << error;
    // Sealed in the table, key file private to the user.
    std::string content = ReadFile(repo) + ReadFile(repo + "-wal");
    EXPECT_EQ(content.find("manager"), std::string::npos);
    EXPECT_NE(content.find("sealed:1:"), std::string::npos);
    struct stat st { };
    ASSERT_EQ(stat(CVN_KeyFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@PROD WHERE STATUS = 'ACTIVE'"), "1");
    EXPECT_EQ(Rows(logon, "SELECT NAME, HOST, USERID FROM SYS.LINK$"), "PROD|TARGET|SYSTEM");
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@NOLINK"), "ERROR 2019");
    EXPECT_EQ(Exec(logon, "DELETE FROM V$SESSION@PROD"), CVN_PRIVILEGES);  // links read only
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM ZE_OBJECT"), "0");
}

// A link's name may carry a domain; the name is checked part by part.
TEST_F(LinkTest, ALinkNameMayCarryADomain)
{
    std::string error;
    ASSERT_EQ(CVN_DefineLink(repo, "hq.world", "target", "system", "manager", &error), CVN_OK) << error;
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYSTEM.V$SESSION@HQ.WORLD WHERE STATUS = 'ACTIVE'"), "1");
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM SYS.LINK$"), "HQ.WORLD");
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM SYS.V$SESSION@HQ"), "ERROR 2019");
    for (const char* bad : {"hq.", ".world", "hq..world", "hq.2world", "hq world", ""})
        EXPECT_EQ(CVN_DefineLink(repo, bad, "target", "system", "manager", &error), CVN_INVALID_SQL) << bad;
    EXPECT_EQ(CVN_DropLink(repo, "HQ.World", &error), CVN_OK) << error;
}

// A link defined before a log-on is attached by it; one defined later is
// attached when a statement first reads through it.
TEST_F(LinkTest, ALinkIsAttachedAtLogOnOrAtItsFirstUse)
{
    CVN_Logon before;
    ASSERT_EQ(before.LogOn("scott/tiger@repo"), CVN_OK);
    std::string error;
    ASSERT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "manager", &error), CVN_OK) << error;
    CVN_Logon after;
    ASSERT_EQ(after.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_FALSE(before.LinkAttached("prod"));
    EXPECT_TRUE(after.LinkAttached("Prod"));
    EXPECT_FALSE(after.LinkAttached("other"));
    EXPECT_EQ(Rows(before, "SELECT COUNT(*) FROM V$SESSION@PROD WHERE STATUS = 'ACTIVE'"), "1");
    EXPECT_TRUE(before.LinkAttached("PROD"));
    ASSERT_EQ(after.LogOff(), CVN_OK);
    EXPECT_FALSE(after.LinkAttached("PROD"));
}

TEST_F(LinkTest, ALinkNeedsTheKeyOfTheUserWhoSealedIt)
{
    std::string error;
    ASSERT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "manager", &error), CVN_OK) << error;
    ASSERT_EQ(chmod(CVN_KeyFilePath().c_str(), 0644), 0);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@PROD"), "ERROR 2019");
    EXPECT_NE(logon.ErrorText(CVN_NO_SUCH_LINK).find("0600"), std::string::npos);
    // Another key (the file replaced) cannot open the sealed password.
    ASSERT_EQ(std::remove(CVN_KeyFilePath().c_str()), 0);
    std::string sealed;
    ASSERT_EQ(CVN_Seal("unrelated", &sealed, &error), CVN_OK);  // creates a new key
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@PROD"), "ERROR 2019");
}

// A link stored unchecked costs no password hash; its service and user must
// exist all the same, and a wrong password is kept and refused when the
// link is used. cvnadm stores a link unchecked only when asked to.
TEST_F(LinkTest, AnUncheckedLinkIsStoredWithoutAPasswordHash)
{
    std::string error;
    const long hashes = CVN_FullPasswordVerifications();
    EXPECT_EQ(CVN_DefineLink(repo, "prod", "nosuch", "system", "manager", &error, CVN_LinkCheck::Unchecked),
              CVN_NOT_AVAILABLE);
    EXPECT_EQ(CVN_DefineLink(repo, "prod", "target", "nobody", "manager", &error, CVN_LinkCheck::Unchecked),
              CVN_LOGON_DENIED);
    EXPECT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "", &error, CVN_LinkCheck::Unchecked), CVN_LOGON_DENIED);
    ASSERT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "wrong", &error, CVN_LinkCheck::Unchecked), CVN_OK)
        << error;
    EXPECT_EQ(CVN_FullPasswordVerifications(), hashes);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_FALSE(logon.LinkAttached("prod"));
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@PROD"), "ERROR 1017");

    const std::string log = env.dir + "/cvnadm.log";
    struct Case {
        const char* password;
        bool unchecked;
        int status;
    };
    for (const Case& c : {Case{"wrong", false, 1}, Case{"wrong", true, 0}, Case{"manager", true, 0}}) {
        std::vector<std::string> argv{CVNADM_PATH, "link", repo, "other", "target", "system"};
        if (c.unchecked)
            argv.push_back("--unchecked");
        EXPECT_EQ(RunWithInput(argv, std::string(c.password) + "\n", log), c.status)
            << c.password << " " << c.unchecked << ": " << ReadFile(log);
    }
    CVN_Logon after;
    ASSERT_EQ(after.LogOn("scott/tiger@repo"), CVN_OK);
    EXPECT_EQ(Rows(after, "SELECT COUNT(*) FROM V$SESSION@OTHER WHERE STATUS = 'ACTIVE'"), "1");
}

TEST(Secret, SealsAndOpensOnlyUnchangedTexts)
{
    CvnTestEnv env;
    std::string sealed, error;
    ASSERT_EQ(CVN_Seal("pass word", &sealed, &error), CVN_OK) << error;
    EXPECT_TRUE(CVN_IsSealed(sealed));
    EXPECT_EQ(sealed.find("pass"), std::string::npos);
    char clear[64];
    std::size_t len = 0;
    ASSERT_EQ(CVN_Unseal(sealed, clear, sizeof clear, &len, &error), CVN_OK) << error;
    EXPECT_EQ(std::string(clear, len), "pass word");
    std::string damaged = sealed;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_NE(CVN_Unseal(damaged, clear, sizeof clear, &len, &error), CVN_OK);
    EXPECT_NE(CVN_Unseal("plain text", clear, sizeof clear, &len, &error), CVN_OK);
    EXPECT_NE(CVN_Unseal(sealed, clear, 4, &len, &error), CVN_OK);  // buffer too small
    std::string hash;
    ASSERT_EQ(CVN_HashPassword("pw", &hash), CVN_OK);
    EXPECT_TRUE(CVN_VerifyPassword("pw", hash));
    EXPECT_FALSE(CVN_VerifyPassword("pW", hash));
    EXPECT_FALSE(CVN_VerifyPassword("pw", "garbage"));
}

// Programs that start at once on a machine without a key (a fresh one, a
// build running its steps side by side) all seal under the one key the
// first of them made: none reads the key file while it is being written.
TEST(Secret, ProcessesSealingAtOnceAllUseTheKeyTheFirstOneMade)
{
    CvnTestEnv env;
    constexpr int kProcesses = 8;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove_all(env.dir + "/config");
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                char go;
                (void)!read(gate[0], &go, 1);  // all start when the gate closes
                std::string sealed, error;
                const int status = CVN_Seal("pass word", &sealed, &error);
                std::ofstream(env.dir + "/sealed." + std::to_string(i)) << (status == CVN_OK ? sealed : error);
                _exit(status == CVN_OK ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);
        for (int i = 0; i < kProcesses; ++i) {
            int status = -1;
            ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
            std::stringstream text;
            text << std::ifstream(env.dir + "/sealed." + std::to_string(i)).rdbuf();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << text.str();
            char clear[64];
            std::size_t len = 0;
            std::string error;
            ASSERT_EQ(CVN_Unseal(text.str(), clear, sizeof clear, &len, &error), CVN_OK)
                << "round " << round << ": " << error;
            EXPECT_EQ(std::string(clear, len), "pass word");
        }
    }
}

// A password proved once against a stored hash is not hashed again in the
// same process; a wrong password, another hash (another user, a changed
// password) and a password once right for another hash each pay the whole
// hash and get their own answer.
TEST(Secret, APasswordProvedOnceIsNotHashedAgain)
{
    CvnTestEnv env;
    std::string first, second;
    ASSERT_EQ(CVN_HashPassword("tiger", &first), CVN_OK);
    ASSERT_EQ(CVN_HashPassword("lion", &second), CVN_OK);
    const long before = CVN_FullPasswordVerifications();
    EXPECT_TRUE(CVN_VerifyPassword("tiger", first));
    EXPECT_EQ(CVN_FullPasswordVerifications(), before + 1);
    EXPECT_TRUE(CVN_VerifyPassword("tiger", first));
    EXPECT_TRUE(CVN_VerifyPassword("tiger", std::string(first)));
    EXPECT_EQ(CVN_FullPasswordVerifications(), before + 1) << "a proved password is remembered";
    const struct {
        const char* password;
        const std::string* hash;
        bool matches;
    } cases[] = {
        {"tigeR", &first, false},
        {"tiger", &second, false},  // right for another hash
        {"", &first, false},
        {"lion", &second, true},
    };
    long full = CVN_FullPasswordVerifications();
    for (const auto& c : cases) {
        EXPECT_EQ(CVN_VerifyPassword(c.password, *c.hash), c.matches) << c.password;
        EXPECT_EQ(CVN_FullPasswordVerifications(), ++full) << c.password << ": hashed";
    }
    EXPECT_FALSE(CVN_VerifyPassword("tigeR", first)) << "a failure is never remembered";
    EXPECT_EQ(CVN_FullPasswordVerifications(), full + 1);
    std::string changed;
    ASSERT_EQ(CVN_HashPassword("tiger", &changed), CVN_OK);
    EXPECT_TRUE(CVN_VerifyPassword("tiger", changed)) << "a new hash of the same password";
    EXPECT_EQ(CVN_FullPasswordVerifications(), full + 2);
}

// A secret sealed in memory opens to what was sealed, needs no key file,
// and opens to nothing once cleared or replaced.
TEST(Secret, ASealedSecretLivesInMemoryOnly)
{
    CvnTestEnv env;
    CVN_SealedSecret secret;
    std::string clear = "kept";
    EXPECT_TRUE(secret.Empty());
    EXPECT_EQ(secret.Unseal(&clear), CVN_INTERNAL);
    EXPECT_EQ(clear, "");
    ASSERT_EQ(secret.Seal("ANALYST/p@ss/w\xC3\xB6rd@repo"), CVN_OK);
    ASSERT_EQ(secret.Unseal(&clear), CVN_OK);
    EXPECT_EQ(clear, "ANALYST/p@ss/w\xC3\xB6rd@repo");
    ASSERT_EQ(secret.Unseal(&clear), CVN_OK) << "a second use";
    EXPECT_EQ(clear, "ANALYST/p@ss/w\xC3\xB6rd@repo");
    EXPECT_FALSE(std::filesystem::exists(CVN_KeyFilePath()));
    ASSERT_EQ(secret.Seal("other"), CVN_OK);
    ASSERT_EQ(secret.Unseal(&clear), CVN_OK);
    EXPECT_EQ(clear, "other");
    secret.Clear();
    EXPECT_TRUE(secret.Empty());
    EXPECT_EQ(secret.Unseal(&clear), CVN_INTERNAL);
    EXPECT_EQ(clear, "");
}

}  // namespace

// A parameter file as the implementation files write it (a "#" header, a
// rejected recommendation commented out, the current value in a trailing
// comment) sets the named parameters in one transaction; a bad line changes
// nothing and names its line.
TEST(Cvnadm, AppliesAParameterFileToTheInstanceParameters)
{
    CvnTestEnv env;
    const std::string db =
        env.MakeDatabase("params",
                         "CREATE TABLE SYS.V$PARAMETER (NAME VARCHAR2(64), VALUE VARCHAR2(512), ISDEFAULT VARCHAR2(9));"
                         "INSERT INTO SYS.V$PARAMETER VALUES ('db_block_buffers', '60', 'FALSE');"
                         "INSERT INTO SYS.V$PARAMETER VALUES ('sort_area_size', '16384', 'TRUE');"
                         "INSERT INTO SYS.V$PARAMETER VALUES ('shared_pool_size', '3500000', 'TRUE');"
                         "INSERT INTO SYS.V$PARAMETER VALUES ('log_archive_dest', NULL, 'TRUE');");
    const std::string file = env.dir + "/init.ora";
    std::ofstream(file) << "# Recommended parameters\n"
                           "# Session: S1\n"
                           "\n"
                           "DB_BLOCK_BUFFERS = 2000                 #Current value: 60\n"
                           "#Rejected: shared_pool_size = 9000000   #Current value: 3500000\n"
                           "  sort_area_size=65536\n"
                           "log_archive_dest = '/arch/#1'  # a quoted # is no comment\n"
                           "\n";
    // What it set, counted in words that fit the count.
    const std::string said = env.dir + "/said.txt";
    ASSERT_EQ(Cvnadm("params " + db + " - > " + said, "sort_area_size = 100\n"), 0);
    EXPECT_EQ(ReadFile(said), "1 parameter set\n");
    ASSERT_EQ(Cvnadm("params " + db + " " + file + " > " + said), 0);
    EXPECT_EQ(ReadFile(said), "3 parameters set\n");
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@params"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT NAME, VALUE, ISDEFAULT FROM SYS.V$PARAMETER ORDER BY NAME"),
              "db_block_buffers|2000|FALSE;log_archive_dest|'/arch/#1'|FALSE;shared_pool_size|3500000|TRUE;"
              "sort_area_size|65536|FALSE");
    logon.LogOff();

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"sort_area_size = 1\nno_such_parameter = 5\n", "line 2: unknown parameter no_such_parameter"},
        {"# header\nsort_area_size 1\n", "line 2: \"name = value\" expected"},
        {"= 5\n", "line 1: \"name = value\" expected"},
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_EQ(CVN_ApplyParameterFile(db, b.text, &error), CVN_PARAMETER_FILE) << b.text;
        EXPECT_EQ(error, b.error);
    }
    EXPECT_NE(Cvnadm("params " + db + " -", "no_such_parameter = 5\n"), 0);
    ASSERT_EQ(logon.LogOn("scott/tiger@params"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT VALUE FROM SYS.V$PARAMETER WHERE NAME = 'sort_area_size'"), "65536");
}

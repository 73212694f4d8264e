// Hostile input against the layer: client SQL that tries to read or disturb
// the user and link tables, and shared files (the services file, a database
// being created) that other processes or planted links could spoil.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "cvn_test_env.h"

namespace {

class HostileSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = env.MakeDatabase("repo",
                                "CREATE TABLE T (ID NUMBER, NAME VARCHAR2(30));\n"
                                "INSERT INTO T VALUES (1, 'one');\n");
        ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    }
    CvnTestEnv env;
    std::string path;
    CVN_Logon logon;
};

// Every way a client could make the engine evaluate the secret columns (an
// index expression that fails only when a guess is right, a trigger or view
// that reads them, statistics) or plant an object on the protected tables is
// refused, and leaves the tables as they were.
TEST_F(HostileSql, TheProtectedTablesGetNoObjectOfAClient)
{
    const char* probe = "(CASE WHEN substr(PASSWORD_HASH,1,1)='$' THEN abs(-9223372036854775807-1) ELSE 1 END)";
    struct {
        std::string sql;
        int code;
    } cases[] = {
        {std::string("CREATE INDEX IXE ON CVN_USER ") + probe, CVN_PRIVILEGES},
        {"CREATE INDEX IXN ON CVN_USER (NAME)", CVN_PRIVILEGES},
        {"CREATE INDEX IXL ON CVN_LINK (PASSWORD)", CVN_PRIVILEGES},
        {"CREATE UNIQUE INDEX IXW ON CVN_USER (NAME) WHERE PASSWORD_HASH > 'x'", CVN_INVALID_SQL},  // no partial index
        {"CREATE TRIGGER TRU AFTER INSERT ON CVN_USER BEGIN SELECT 1; END",
         CVN_INVALID_SQL},  // one statement at a time
        {"REINDEX CVN_USER", CVN_PRIVILEGES},
        {"REINDEX", CVN_PRIVILEGES},
        {"REINDEX sqlite_autoindex_CVN_LINK_1", CVN_PRIVILEGES},
        {"ANALYZE TABLE CVN_USER COMPUTE STATISTICS", CVN_PRIVILEGES},
        {"ANALYZE TABLE CVN_LINK COMPUTE STATISTICS", CVN_PRIVILEGES},
        {"SELECT fts3_tokenizer('simple')", CVN_PRIVILEGES},
        {"RELEASE S1", CVN_INVALID_SQL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exec(logon, c.sql), c.code) << c.sql;
    // A view of the client's that reads a protected table is refused where
    // it reads it.
    EXPECT_EQ(Exec(logon, "CREATE VIEW V AS SELECT NAME, PASSWORD_HASH FROM CVN_USER"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V"), "ERROR 1031");
    // What stays allowed: the plain columns, the layer's own view, the
    // client's own indexes and statistics.
    EXPECT_EQ(Rows(logon, "SELECT NAME, PASSWORD_HASH FROM CVN_USER"), "SCOTT|-999");
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM LINK$"), "0");
    EXPECT_EQ(Exec(logon, "CREATE INDEX TI ON T (NAME)"), CVN_OK);
    EXPECT_EQ(Exec(logon, "REINDEX TI"), CVN_OK);
    EXPECT_EQ(Exec(logon, "ANALYZE TABLE T COMPUTE STATISTICS"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT NAME FROM T ORDER BY ID"), "one");
    logon.LogOff();
    // Nothing was planted on the protected tables: the administrator's
    // password change still works, and the user logs on with the new one.
    std::string error;
    EXPECT_EQ(CVN_SetPassword(path, "scott", "lion", &error), CVN_OK) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*) FROM sqlite_schema WHERE tbl_name IN ('CVN_USER', 'CVN_LINK') "
                                 "AND sql IS NOT NULL AND type <> 'table'",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The services file: a planted link at a predictable name changes no other
// file, parallel registrations are all kept, and a services path that names
// a FIFO or a device fails at once instead of waiting for ever.
TEST(HostileFiles, TheServicesFileIsWrittenSafelyAndReadOnlyWhenRegular)
{
    CvnTestEnv env;
    const std::string victim = env.dir + "/victim";
    std::ofstream(victim) << "keep me\n";
    chmod(victim.c_str(), 0600);
    for (const char* planted : {".tmp", ".lock"}) {
        unlink((env.services + planted).c_str());
        ASSERT_EQ(symlink(victim.c_str(), (env.services + planted).c_str()), 0);
        std::string error;
        CVN_RegisterService(env.services, "one", env.dir + "/one.db", &error);
        EXPECT_EQ(ReadFile(victim), "keep me\n") << planted;
        struct stat st { };
        ASSERT_EQ(stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << planted;
        unlink((env.services + planted).c_str());
    }

    std::vector<std::thread> writers;
    for (int i = 0; i < 20; ++i)
        writers.emplace_back([&env, i] {
            std::string error;
            EXPECT_EQ(CVN_RegisterService(env.services, "S" + std::to_string(i), "/db/" + std::to_string(i), &error),
                      CVN_OK)
                << error;
        });
    for (std::thread& t : writers)
        t.join();
    for (int i = 0; i < 20; ++i) {
        std::string path, error;
        EXPECT_EQ(CVN_ResolveService("s" + std::to_string(i), &path, &error), CVN_OK) << error;
        EXPECT_EQ(path, "/db/" + std::to_string(i));
    }

    const std::string fifo = env.dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {fifo, std::string("/dev/zero"), env.dir}) {
        setenv("CVN_SERVICES", bad.c_str(), 1);
        std::string path, error;
        EXPECT_EQ(CVN_ResolveService("s1", &path, &error), CVN_NOT_AVAILABLE) << bad;
        EXPECT_NE(error.find("regular file"), std::string::npos) << error;
        CVN_Logon logon;
        EXPECT_EQ(logon.LogOn("scott/tiger@s1"), CVN_NOT_AVAILABLE);
    }
}

// A creation killed half-way leaves no database under the target's name,
// and the next creation of it succeeds.
TEST(HostileFiles, AKilledCreationLeavesNoDatabase)
{
    CvnTestEnv env;
    const std::string db = env.dir + "/half.db";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        CVN_CreateDatabase(db,
                           "CREATE TABLE T (X NUMBER);\n"
                           "SELECT COUNT(*) FROM (WITH RECURSIVE C(N) AS (SELECT 1 FROM DUAL UNION ALL "
                           "SELECT N + 1 FROM C) SELECT N FROM C);\n",
                           "SYSTEM", &error);
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the creation ended before it was killed";
    EXPECT_NE(access(db.c_str(), F_OK), 0);
    std::string error;
    EXPECT_EQ(CVN_CreateDatabase(db, "CREATE TABLE T (X NUMBER);\n", "SYSTEM", &error), CVN_OK) << error;
    EXPECT_EQ(CVN_CreateDatabase(db, "CREATE TABLE T (X NUMBER);\n", "SYSTEM", &error), CVN_NAME_IN_USE);
}

}  // namespace

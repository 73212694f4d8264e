// kvsql: the report of each kind of statement, commit and rollback, the
// first failure ending the run, and the program's password and log-on
// handling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "kvsql.h"
#include "ze_scratch_dir.h"

namespace {

// Runs kvsql's script runner and its command-line entry against a small database that is built
// anew in a scratch directory for each test. Set-up creates the database, adds its user, names it
// prod in a services file and then logs on, in that order because each step needs the one before.
// The tests compare the report text, then read table T back through a second log-on, so the check
// does not rest on the session under test.
class KvSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string db = (dir / "prod.db").string();
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(db,
                                     "create table T (N number, S varchar2(20));\n"
                                     "insert into T values (1, 'one');\n"
                                     "insert into T values (2, NULL);\n",
                                     "SCOTT", &error),
                  0)
            << error;
        CVN_SetCheapPasswordHashing(true);
        ASSERT_EQ(CVN_AddUser(db, "SCOTT", "ti ger", &error), 0) << error;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LogOn needs the name prod.
        std::ofstream(dir / "services") << "prod = " << db << "\n";
        ::setenv("CVN_SERVICES", (dir / "services").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ASSERT_EQ(logon.LogOn("scott", "ti ger", "prod"), 0);
    }
    void TearDown() override
    {
        logon.LogOff();
        ::unsetenv("CVN_SERVICES");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // The rows of T as "N|S;...", read in a session of its own.
    std::string Rows()
    {
        CVN_Logon other;
        EXPECT_EQ(other.LogOn("scott", "ti ger", "prod"), 0);
        std::string out;
        // The commit argument is false, so every text this returns ends with "Rollback complete.",
        // and the expected strings include it.
        EXPECT_TRUE(kvsql::RunScript(other, "select N, S from T order by N;", false, out));
        return out;
    }
    // Members are initialised in this order, so scratch_ must stay ahead of dir, which takes its
    // path; logon, declared last, is destroyed first.
    ZeScratchDir scratch_{"kvsql_test_"};
    std::filesystem::path dir = scratch_.Path();
    CVN_Logon logon;
};

TEST_F(KvSql, ReportsEachStatementAndCommitsOnlyWhenAsked)
{
    const char* script = "select N, S from T order by N;\n"
                         "select N from T where N > 5;\n"
                         "insert into T values (3, 'three');\n"
                         "update T set S = 'x' where N > 1;\n"
                         "update T set S = 'y' where N > 9;\n"
                         "-- a comment\n";
    std::string out;
    ASSERT_TRUE(kvsql::RunScript(logon, script, false, out));
    // NULL prints as nothing after the bar, and a query without rows still prints its heading. The
    // first update counts 2 rows, N = 2 and the uncommitted N = 3, so a statement sees the changes
    // of those before it.
    EXPECT_EQ(out,
              "N|S\n1|one\n2|\n2 rows selected.\n"
              "N\nno rows selected\n"
              "1 row processed.\n"
              "2 rows processed.\n"
              "0 rows processed.\n"
              "Rollback complete.\n");
    EXPECT_EQ(Rows(), "N|S\n1|one\n2|\n2 rows selected.\nRollback complete.\n");

    out.clear();
    // Here a slash on its own line ends the insert in place of a semicolon, and the create table
    // reports no row count.
    ASSERT_TRUE(
        kvsql::RunScript(logon, "insert into T values (3, 'three')\n/\ncreate table U (A number);\n", true, out));
    EXPECT_EQ(out, "1 row processed.\nStatement processed.\nCommit complete.\n");
    EXPECT_EQ(Rows(), "N|S\n1|one\n2|\n3|three\n3 rows selected.\nRollback complete.\n");
}

TEST_F(KvSql, TheFirstFailingStatementEndsTheRunAndRollsBack)
{
    std::string out;
    EXPECT_FALSE(kvsql::RunScript(logon,
                                  "insert into T values (3, 'three');\n\n"
                                  "select * from MISSING;\n"
                                  "insert into T values (4, 'four');\n",
                                  true, out));
    EXPECT_EQ(out.rfind("1 row processed.\nERROR at line 3: ", 0), 0u) << out;
    EXPECT_NE(out.find("MISSING"), std::string::npos) << out;
    EXPECT_EQ(out.find("Commit"), std::string::npos) << out;
    // Row 3 was inserted before the failure and is gone although commit was asked for.
    EXPECT_EQ(Rows(), "N|S\n1|one\n2|\n2 rows selected.\nRollback complete.\n");
}

TEST_F(KvSql, TheProgramTakesThePasswordFromItsInputOnly)
{
    // out and err hold only the expected beginnings, so an empty one accepts any text.
    struct Case {
        std::vector<const char*> argv;
        std::string input;
        int exit;
        std::string out, err;
    };
    const std::vector<Case> cases{
        {{"kvsql", "prod", "scott", "--commit"},
         "ti ger\ndelete from T where N = 2;\n",
         0,
         "1 row processed.\nCommit complete.\n",
         ""},
        {{"kvsql", "prod", "scott"},
         "ti ger\nselect count(*) from T;\nselect X from T;\n",
         1,
         "count(*)\n1\n1 row selected.\nERROR at line 2: ",
         ""},
        {{"kvsql", "prod", "scott"}, "wrong\nselect 1 from dual;\n", 2, "", "kvsql: log-on as scott to prod failed: "},
        {{"kvsql", "prod", "scott", "--yes"}, "ti ger\n", 2, "", "KVSQL-1: kvsql: "},
        {{"kvsql", "prod"}, "ti ger\n", 2, "", "KVSQL-1: kvsql: "},
        {{"kvsql", "prod", "scott", "extra"}, "ti ger\n", 2, "", "KVSQL-1: kvsql: "},
        {{"kvsql", "--help"}, "", 0, "The stand-in agent's database client", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        std::ostringstream out, err;
        // No null pointer follows the last argument, so Main has to go by the count.
        EXPECT_EQ(kvsql::Main(static_cast<int>(c.argv.size()), c.argv.data(), in, out, err), c.exit);
        EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str() << err.str();
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(err.str().find("ti ger"), std::string::npos);
        EXPECT_EQ(err.str().find("wrong"), std::string::npos) << err.str();
    }
    EXPECT_EQ(Rows(), "N|S\n1|one\n1 row selected.\nRollback complete.\n");
}

}  // namespace

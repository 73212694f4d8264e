// Two processes on one database: a session that holds a transaction open
// without writing does not stop another process from committing, and a
// writer waits for the other's write lock instead of failing.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cvn_test_env.h"

namespace {

// Starts this test program anew in a child process (a forked copy must not
// touch the engine state it inherited) to run ProcessHelper.InsertRows.
pid_t SpawnInserter(int first, int count)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("CVN_CHILD_FIRST", std::to_string(first).c_str(), 1);
        setenv("CVN_CHILD_COUNT", std::to_string(count).c_str(), 1);
        execl("/proc/self/exe", "cvn73_tests", "--gtest_filter=ProcessHelper.InsertRows", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The child's work: log on, insert `count` rows from `first`, commit.
int ChildInserts(int first, int count)
{
    CVN_Logon logon;
    if (logon.LogOn("scott/tiger@repo") != CVN_OK)
        return 1;
    for (int i = first; i < first + count; ++i)
        if (Exec(logon, "INSERT INTO T (ID) VALUES (" + std::to_string(i) + ")") != CVN_OK)
            return 2;
    return logon.Commit() == CVN_OK ? 0 : 3;
}

TEST(ProcessHelper, InsertRows)
{
    const char* first = std::getenv("CVN_CHILD_FIRST");
    const char* count = std::getenv("CVN_CHILD_COUNT");
    if (!first || !count)
        GTEST_SKIP() << "runs only as the child of the process tests";
    EXPECT_EQ(ChildInserts(std::atoi(first), std::atoi(count)), 0);
}

TEST(Processes, AnOpenTransactionWithoutWritesLetsAnotherProcessCommit)
{
    CvnTestEnv env;
    env.MakeDatabase("repo", "CREATE TABLE T (ID NUMBER PRIMARY KEY);\nINSERT INTO T VALUES (1);");
    CVN_Logon gui;
    ASSERT_EQ(gui.LogOn("scott/tiger@repo"), CVN_OK);
    // The GUI reads inside its read-write transaction and keeps a stream open.
    CVN_Cursor stream;
    ASSERT_EQ(stream.Open(gui), CVN_OK);
    ASSERT_EQ(stream.Parse("SELECT ID FROM T"), CVN_OK);
    ASSERT_EQ(stream.ExecuteAndFetch(), CVN_OK);
    EXPECT_EQ(Wait(SpawnInserter(100, 50)), 0);
    // The GUI's own first write comes later and sees the collector's rows.
    ASSERT_EQ(Exec(gui, "INSERT INTO T (ID) VALUES (2)"), CVN_OK);
    EXPECT_EQ(stream.Fetch(), CVN_NO_DATA);
    ASSERT_EQ(gui.Commit(), CVN_OK);
    EXPECT_EQ(Rows(gui, "SELECT COUNT(*) FROM T"), "52");
}

TEST(Processes, AWriterWaitsForTheOtherWriter)
{
    CvnTestEnv env;
    env.MakeDatabase("repo", "CREATE TABLE T (ID NUMBER PRIMARY KEY);");
    CVN_Logon first;
    ASSERT_EQ(first.LogOn("scott/tiger@repo"), CVN_OK);
    ASSERT_EQ(Exec(first, "INSERT INTO T (ID) VALUES (1)"), CVN_OK);  // holds the write lock
    pid_t child = SpawnInserter(10, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(first.Commit(), CVN_OK);
    EXPECT_EQ(Wait(child), 0);
    EXPECT_EQ(Rows(first, "SELECT ID FROM T ORDER BY ID"), "1;10");

    // With a short busy timeout the waiting writer gives up with CVN_BUSY and
    // can try again.
    CVN_SetBusyTimeout(100);
    CVN_Logon second;
    ASSERT_EQ(second.LogOn("scott/tiger@repo"), CVN_OK);
    CVN_SetBusyTimeout(30000);
    ASSERT_EQ(Exec(first, "INSERT INTO T (ID) VALUES (2)"), CVN_OK);
    EXPECT_EQ(Exec(second, "INSERT INTO T (ID) VALUES (3)"), CVN_BUSY);
    ASSERT_EQ(first.Commit(), CVN_OK);
    EXPECT_EQ(Exec(second, "INSERT INTO T (ID) VALUES (3)"), CVN_OK);
    ASSERT_EQ(second.Commit(), CVN_OK);
    EXPECT_EQ(Rows(first, "SELECT COUNT(*) FROM T"), "4");
}

}  // namespace

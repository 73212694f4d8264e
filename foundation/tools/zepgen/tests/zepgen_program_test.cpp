// The zepgen program as the build runs it: exit status, messages and the
// files it writes (or leaves alone) for good, doubtful and bad grammars and
// command lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "ze_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the built zepgen program through the shell and checks its exit status, its messages and the
// files it leaves in a scratch directory. A test stores a grammar with Write, puts the returned
// path into the argument string for Run, and then looks at m_output and m_dir. GoogleTest makes a
// new fixture object for every test, so these members carry nothing over from one test to the
// next; within a test, a later Run replaces the output of the earlier one.
class ZepgenProgram : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before zepgen is started on it.
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }

    // Runs zepgen with `args`; returns the exit status, output in m_output.
    int Run(const std::string& args)
    {
        // popen captures standard output alone, so 2>&1 is needed to see the error messages. The
        // shell splits the string at blanks, which lets one text carry several arguments.
        std::string command = std::string(ZEPGEN_PROGRAM) + " " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        m_output.clear();
        char buf[512];
        while (pipe && std::fgets(buf, sizeof buf, pipe))
            m_output += buf;
        int status = pipe ? ::pclose(pipe) : -1;
        // WEXITSTATUS has a meaning only after a normal exit. Anything else, including the -1 of a
        // failed popen, becomes -1, a status no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Must stay declared before m_dir, whose initializer calls Path() on it.
    ZeScratchDir m_scratch{"zepgen_test_"};
    fs::path m_dir = m_scratch.Path();
    std::string m_output;
};

const char* const dangling_else = "%token id\n%eofile \"$\"\n%goal S\n"
                                  "S -> \"IF\" id S E | id\n"
                                  "E -> \"ELSE\" S | %empty\n";

TEST_F(ZepgenProgram, WritesTablesAndReportForAGoodGrammar)
{
    std::string grammar = Write("ok.grammar", std::string(dangling_else) + "%expect E \"ELSE\"\n");
    std::string dir = m_dir.string();
    ASSERT_EQ(
        Run(grammar + " --symbol ok_tables --out-dir " + dir + " --report " + dir + "/ok.report --werror --stats"), 0)
        << m_output;
    // The whole output is compared, so an extra line, such as a note about the expected conflict,
    // fails the test.
    EXPECT_EQ(m_output,
              "ok.grammar: 4 terminals, 2 nonterminals, 4 productions, 4 Rhs, 3 runs, 4 Prod_num, "
              "3 terminal heads, 1 conflicts resolved\n");
    EXPECT_TRUE(fs::exists(m_dir / "ok_tables.cpp"));
    EXPECT_TRUE(fs::exists(m_dir / "ok_tables.h"));
    EXPECT_FALSE(fs::exists(m_dir / "ok_tables.cpp.tmp"));
    std::ifstream report(m_dir / "ok.report");
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("E on \"ELSE\": chose 3 over 4  (expected)"), std::string::npos) << text;

    // --verbose shows the expected conflict as a note.
    ASSERT_EQ(Run(grammar + " --verbose"), 0);
    EXPECT_NE(m_output.find("ok.grammar:5: note: conflict in E on \"ELSE\""), std::string::npos) << m_output;
}

TEST_F(ZepgenProgram, UndeclaredConflictIsAWarningThatWerrorMakesFatal)
{
    std::string grammar = Write("else.grammar", dangling_else);
    std::string dir = m_dir.string();
    ASSERT_EQ(Run(grammar + " --symbol t --out-dir " + dir), 0) << m_output;
    EXPECT_NE(m_output.find("else.grammar:5: warning: conflict in E on \"ELSE\": chose production 3 "
                            "(E -> \"ELSE\" S) over 4 (E -> %empty)"),
              std::string::npos)
        << m_output;
    // Without this removal the table from the first run would still be there, and the last check
    // could not show that the --werror run wrote nothing.
    fs::remove(m_dir / "t.cpp");

    ASSERT_EQ(Run(grammar + " --symbol t --out-dir " + dir + " --werror"), 1);
    EXPECT_NE(m_output.find("0 error(s), 1 warning(s); no tables written"), std::string::npos) << m_output;
    EXPECT_FALSE(fs::exists(m_dir / "t.cpp"));
}

TEST_F(ZepgenProgram, BadGrammarsAndCommandLinesFail)
{
    std::string bad = Write("bad.grammar", "%eofile \"$\"\n%goal s\ns -> t\n");
    std::string good = Write("good.grammar", "%eofile \"$\"\n%goal s\ns -> \"X\"\n");
    struct Case {
        std::string args;
        int status;
        std::string output;
    };
    // Status 1 stands for a grammar or file that cannot be processed, 2 for a command line that is
    // not accepted. The output texts are searched for as parts, so paths and further lines may
    // surround them.
    const Case cases[] = {
        {bad + " --symbol t --out-dir " + m_dir.string(), 1, "bad.grammar:3: error: nonterminal t has no productions"},
        {(m_dir / "missing.grammar").string(), 1, "zepgen: cannot read "},
        {good + " --symbol 9lives", 2, "zepgen: --symbol 9lives is not a C++ identifier"},
        {good + " --frobnicate", 2, "ZEPGEN-1: zepgen: The following argument was not expected: --frobnicate"},
        {good + " --symbol", 2, "ZEPGEN-1: zepgen: --symbol: 1 required NAME missing"},
        {"", 2, "ZEPGEN-1: zepgen: GRAMMAR is required"},
        {good + " --symbol t --out-dir " + (m_dir / "no" / "such").string(), 1, "zepgen: cannot write "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args << "\n" << m_output;
        EXPECT_NE(m_output.find(c.output), std::string::npos) << c.args << "\n" << m_output;
    }
    EXPECT_FALSE(fs::exists(m_dir / "t.cpp"));
}

}  // namespace

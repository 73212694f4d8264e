// Hostile rule text: trees that assign to what is no variable, escapes
// from restricted mode, unbounded nesting, absurd sizes and settings, and a
// run budget. Each ends in its numbered error and leaves the engine usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>

#include "ze_scratch_dir.h"
#include "zekb_exec_support.h"
#include "zepr_parser.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Status;

namespace {

struct Hostile {
    const char* text;
    long status;
};

void Expect_statuses(std::initializer_list<Hostile> cases)
{
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Status(c.text), c.status);
        ZEMM_Message::Purge();
        EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
    }
}

bool File_exists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0;
}

class HostileTest : public zekb_test::EngineTest { };

// Before, each of these used a literal or a call's value as the variable
// to store into (a literal's value became a pointer).
TEST_F(HostileTest, AssignmentsToWhatIsNoVariableAreRefusedWhenParsed)
{
    Exec("ze_int_t u = 0;\n");
    Expect_statuses({
        {"PRINT 1 + 2 = 3;", 8124},
        {"u = 1 = 5;", 8124},
        {"u = 'x' = 5;", 8124},
        {"u = MIN(1,2) = 5;", 8124},
        {"u = 1094795585 = 3;", 8124},
        {"RULE r() { u = 2 = 3; }", 8124},
        {"EXECUTE('u = 4 = 5;');", 8124},
    });
    // Chained assignments to variables still work.
    EXPECT_EQ(Status("{ ze_int_t v; u = v = 7; }"), 0);
    EXPECT_EQ(zekb_exec_test::Int("u"), 7);
}

// Restricted mode holds for whatever a restricted script causes: text it
// includes through the preprocessor (debug flag 'I'), text it runs with
// EXECUTE, rule files it would activate, the procedures it defines, and the
// ON EXIT statement it records, which runs when the engine shuts down.
TEST(HostileRestricted, NoWayToReadAnotherFileOrRunACommand)
{
    const ZeScratchDir scratch;
    const std::string dir = scratch.Path() + "/";
    const std::string include = dir + "hostile_include.krl";
    std::ofstream(include) << "ze_int_t included = 1;\n";
    const std::string marker = dir + "hostile_on_exit";
    std::remove(marker.c_str());
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Restricted(1);
        Expect_statuses({
            {"SET DEBUG_FLAGS 'I';", 0},
            {("#INCLUDE \"" + include + "\"\n").c_str(), 8122},
            {("EXECUTE('#INCLUDE \"" + include + "\"');").c_str(), 8122},
            {("ACTIVATE('*', '" + include + "');").c_str(), 8122},
            {"ACTIVATE('*', '/etc/passwd');", 8122},
            {"SET ACTIVATE BINARY;", 8122},
            {("ON EXIT SHELL touch " + marker + "\n").c_str(), 0},
        });
        EXPECT_FALSE(zekb_exec_test::Exists("included"));
        Exec("SET DEBUG_FLAGS '';");
        Exec("PROCEDURE planted()\n{\nSHELL touch " + marker + "\n}\n");
        // The host lifts restricted mode; the recorded statement and the
        // procedure the script defined stay restricted.
        ZEKB_Engine::Restricted(0);
        EXPECT_EQ(Status("planted();"), 8122);
        ZEMM_Message::Purge();
        EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
        EXPECT_FALSE(File_exists(marker));
    }
    EXPECT_FALSE(File_exists(marker));
    EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
    // Unrestricted, the same statement runs at the end.
    {
        ZEKB_Engine engine;
        Exec("ON EXIT SHELL touch " + marker + "\n");
    }
    EXPECT_TRUE(File_exists(marker));
    std::remove(marker.c_str());
    std::remove(include.c_str());
}

// A restricted run has a budget of its own unless the host set one: an
// endless loop ends with 8126; the budget goes with restricted mode, and a
// host's budget is left as it is. SLEEP is refused there (8122), also with
// no budget setting, and the default budget is 30 s.
TEST(HostileRestricted, EndlessRunsEndWithTheBudget)
{
    setenv("kb_restricted_statements", "20000", 1);
    setenv("kb_restricted_milliseconds", "50", 1);
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Restricted(1);
        EXPECT_EQ(Status("WHILE (1) { }"), 8126);
        ZEMM_Message::Purge();
        ZEKB_Engine::Restricted(0);
        ZEKB_Engine::Restricted(1);
        EXPECT_EQ(Status("SLEEP (1000000);"), 8122);
        EXPECT_EQ(Status("SLEEP (0);"), 8122);
        ZEMM_Message::Purge();
        ZEKB_Engine::Restricted(0);
        EXPECT_EQ(Status("SLEEP (0);"), 0);
        // Unrestricted, no budget holds.
        Exec("ze_int_t i;\n");
        EXPECT_EQ(Status("FOR (i = 0; i < 50000; i = i + 1) { }"), 0);
        // The host's budget stays the one in force.
        ZEKB_Engine::Run_budget(100000, 0);
        ZEKB_Engine::Restricted(1);
        EXPECT_EQ(Status("FOR (i = 0; i < 50000; i = i + 1) { }"), 0);
        ZEKB_Engine::Restricted(0);
        EXPECT_EQ(Status("WHILE (1) { }"), 8126);
        ZEMM_Message::Purge();
        ZEKB_Engine::Run_budget(0, 0);
    }
    unsetenv("kb_restricted_statements");
    unsetenv("kb_restricted_milliseconds");
    // Without the settings a SLEEP is refused at once all the same.
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Restricted(1);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Status("SLEEP (100000);"), 8122);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        ZEMM_Message::Purge();
        ZEKB_Engine::Restricted(0);
    }
}

// A restricted script reads no outside state: neither the settings and the
// environment, nor the process's input, nor a file through the debugger's
// buffers (a private file, a FIFO or /dev/zero would be read or hang).
TEST(HostileRestricted, NoEnvironmentInputOrFileThroughTheDebugger)
{
    const ZeScratchDir scratch;
    const std::string file = scratch.Path("hostile_private.krl");
    std::ofstream(file) << "secret line\n";
    chmod(file.c_str(), 0600);
    setenv("ZE_HOSTILE_SECRET", "s3cret", 1);
    {
        ZEKB_Engine engine;
        EXPECT_EQ(zekb_exec_test::Value("GETENV('ZE_HOSTILE_SECRET')"), "string 's3cret'");
        Exec("ze_char_t *taken = '';\n");
        ZEKB_Engine::Restricted(1);
        Expect_statuses({
            {"taken = GETENV('ZE_HOSTILE_SECRET');", 8122},
            {"taken = GETENV('kb_source_library');", 8122},
            {"taken = GET_STRING('password: ');", 8122},
            {("LOAD_BUFFER b '" + file + "';\n").c_str(), 8122},
            {"LOAD_BUFFER z '/dev/zero';\n", 8122},
            {("GOTO '" + file + "' 1;\n").c_str(), 8122},
            {("SET BREAK '" + file + "' 1;\n").c_str(), 8122},
        });
        EXPECT_EQ(zekb_exec_test::Text("taken"), "");
        EXPECT_EQ(ZEKB_Engine::Find_buffer(ZEST_String("b")), nullptr);
        EXPECT_EQ(ZEKB_Engine::Find_buffer(ZEST_String(file.c_str())), nullptr);
        ZEKB_Engine::Restricted(0);
        // Unrestricted, the debugger loads the file.
        Exec("LOAD_BUFFER b '" + file + "';\n");
        EXPECT_NE(ZEKB_Engine::Find_buffer(ZEST_String("b")), nullptr);
    }
    unsetenv("ZE_HOSTILE_SECRET");
    std::remove(file.c_str());
}

// Text that runs itself, and rules that call themselves beyond what the C
// stack holds, end in a numbered error instead of a stack overflow.
TEST(HostileNesting, RecursionEndsInANumberedError)
{
    zekb_test::Setting frames("kb_frame_stack_size", "100000");
    ZEKB_Engine engine;
    Expect_statuses({
        {"{ ze_char_t code = 'EXECUTE(code);'; EXECUTE(code); }", 8125},
        {"{ ze_char_t c = '*c;'; *c; }", 8125},
        {"PROCEDURE deep(n) { RETURN(deep(n + 1)); }", 0},
        {"deep(1);", 8021},
        {"PROCEDURE fan(n) { IF (n < 40) { fan(n + 1); fan(n + 1); } }", 0},
    });
    // Work without end within the limits: the run budget stops it.
    ZEKB_Engine::Run_budget(20000, 0);
    EXPECT_EQ(Status("fan(1);"), 8126);
    ZEKB_Engine::Run_budget(20000, 0);
    EXPECT_EQ(Status("WHILE (1) { }"), 8126);
    ZEKB_Engine::Run_budget(0, 300);
    EXPECT_EQ(Status("{ ze_int_t i = 0; WHILE (1) i = i + 1; }"), 8126);
    ZEKB_Engine::Run_budget(0, 0);
    ZEMM_Message::Purge();
    // The engine is usable afterwards.
    EXPECT_EQ(Status("ze_int_t after = 2;"), 0);
    EXPECT_EQ(zekb_exec_test::Int("after"), 2);
}

// Expressions as deep as the parser takes run (also in the sanitizer
// build, whose frames are larger); deeper ones, 100,000 ORs in a recorded ON
// EXIT statement among them, are refused when parsed.
TEST(HostileNesting, DeepExpressionsRunOrAreRefusedWhenParsed)
{
    auto chain = [](const char* head, std::size_t operators) {
        std::string text = head;
        for (std::size_t i = 0; i < operators; ++i)
            text += " ||\n a";
        return text + ";";
    };
    ZEKB_Engine engine;
    Exec("ze_int_t a = 0;\nze_int_t y = 5;\n");
    Expect_statuses({
        {chain("y = a", ZEPR_Parser::kMaxDepth - 10).c_str(), 0},  // the statement takes a few levels
        {chain("y = a", ZEPR_Parser::kMaxDepth).c_str(), 7063},
        {chain("ON EXIT PRINT a", 100000).c_str(), 7063},
    });
    EXPECT_EQ(zekb_exec_test::Int("y"), 0);
    // The message names the line and the limit.
    ZEMM_Message::Purge();
    EXPECT_EQ(Status("ze_int_t z = 0;\n" + chain("z = a", ZEPR_Parser::kMaxDepth)), 7063);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    const std::string text = ZEMM_Message::Pending(0)->Message().Text();
    EXPECT_TRUE(std::regex_match(text,
                                 std::regex("The statement is nested too deeply on line 1[0-9]{3}: a statement "
                                            "may nest at most 1500 levels\\.")))
        << text;
    ZEMM_Message::Purge();
}

// Sizes: the element limit holds for the product of the dimensions, a size
// below 0 or beyond 32 bits is refused, and absurd settings are clamped (the
// engine builds instead of aborting or allocating for minutes).
TEST(HostileSizes, BadSizesAreRefusedAndSettingsClamped)
{
    zekb_test::Setting buckets("kb_variable_hash_table_size", "2000000000");
    zekb_test::Setting rules("kb_rule_hash_table_size", "2000000000");
    zekb_test::Setting registers("kb_maximum_registers", "2000000000");
    zekb_test::Setting data("kb_maximum_data_cache", "2000000000");
    ZEKB_Engine engine;
    Expect_statuses({
        {"STRUCT { ze_int_t f[60000]; } s[60000];", 8042},
        {"STRUCT { STRUCT { ze_int_t g[300]; } f[300]; } t[2];", 8042},
        {"ze_int_t a[-1];", 0},

        {"ze_int_t c[4294967295];", 8042},
        {"TYPEDEF ze_int_t wrapped[4294967295];", 8042},
        {"STRUCT { ze_int_t f[250]; } fits[260];", 0},
    });
    EXPECT_FALSE(zekb_exec_test::Exists("s"));
    EXPECT_FALSE(zekb_exec_test::Exists("c"));
    EXPECT_EQ(zekb_exec_test::Var("a")->Array_elements(), 1);
}

// A failing bit operation on a float that does not fit 32 bits leaves no
// temporary behind (the leak sanitizer of the sanitizer build checks).
TEST_F(HostileTest, FailedBitOperationsLeaveNothingBehind)
{
    Exec("ze_int_t v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13;\n");
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Status("PRINT 1 & 1e308;"), 7034);
        EXPECT_EQ(Status("PRINT 1e308 | 1;"), 7034);
        EXPECT_EQ(Status("v1 ^= 1e308;"), 7034);
        EXPECT_EQ(Status("SLEEP(1e308);"), 7034);
        ZEMM_Message::Purge();
    }
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
}

// The console program reports a crash on the standard error stream instead
// of ending silently.
TEST(HostileConsole, ACrashOfTheConsoleProgramIsReported)
{
    const ZeScratchDir scratch;
    const std::string err = scratch.Path("zekb_crash.err");
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[1]);
        close(output[0]);
        if (!std::freopen(err.c_str(), "w", stderr))
            _exit(126);
        const std::string program = std::string(ZE_LIB_DIR) + "/../bin/zekb";
        execl(program.c_str(), "zekb", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    // The program installs its fault reporter before anything else and then
    // shows its prompt: once the prompt is there, the reporter is too.
    char prompt[64];
    const ssize_t got = read(output[0], prompt, sizeof prompt);
    EXPECT_GT(got, 0) << "the program ended before its prompt";
    kill(child, SIGSEGV);
    int status = 0;
    waitpid(child, &status, 0);
    close(input[1]);
    close(output[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);  // the reporter writes, then aborts
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("zekb: ", 0), 0u) << text.str();
}

}  // namespace

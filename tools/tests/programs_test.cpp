// Every program of the suite at the command line, in a bare environment (no
// display, no Qt platform, no runtime directory, no settings): --help
// answers with status 0 on the standard output, and a wrong call is refused
// with a numbered message on the error stream and a non-zero status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ze_scratch_dir.h"

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `program` with `args` and an environment of PATH and HOME alone,
// standard input empty; in the directory cwd when one is given.
Result RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd = "")
{
    const ZeScratchDir scratch("programs_test_");
    const std::string& dir = scratch.Path();
    const std::string out = scratch.Path("out"), err = scratch.Path("err");
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string home = std::string("HOME=") + dir;
        char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(home.c_str()), nullptr};
        ::execve(program.c_str(), argv.data(), env);
        ::_exit(127);
    }
    Result r;
    int status = 0;
    ::waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

struct Program {
    const char* path;
    std::vector<std::string> wrong;  // a wrong call
    const char* code;  // the numbered message it is refused with
    const char* named;  // what the refusal names: the wrong word, or the missing argument
    int status = 2;  // a wrong call's exit status
};

// A wrong call ends with status 2, but for catmgr, whose callers tell its
// usage refusal (1) from a catalogue failure (2), and for zekb, whose
// callers read 1 for any run that did not succeed, a wrong call included.
const Program kPrograms[] = {
    {ZETUNE, {"a", "b"}, "ZE-12190", "not expected: b"},
    {ZETUNE, {"--bogus"}, "ZE-12190", "not expected: --bogus"},
    {ZECOIN, {"3", "one", "5"}, "ZE-12182", "\"one\""},
    {ZECOIN, {"--bogus"}, "ZE-12182", "not expected: --bogus"},
    {ZEKB, {"-Q"}, "ZE-08004", "-Q", 1},
    {CVNADM, {"frobnicate", "x.db"}, "CVNADM-1", "unknown subcommand frobnicate"},
    {CVNADM, {"trace", "x.db", "start"}, "CVNADM-1", "trace takes"},
    {CVNWORK, {"demo", "--seed", "-1"}, "CVNWORK-1", "\"-1\""},
    {KVCONSOLE, {"--timeout", "0", "DPK.DistPackCtrl.1"}, "KVC-7", "\"0\""},
    {KVCONSOLE, {"--bogus"}, "KVC-7", "not expected: --bogus"},
    {KVSQL, {"prod"}, "KVSQL-1", "USER is required"},
    {KVSQL, {"--bogus"}, "KVSQL-1", "not expected: --bogus"},
    {CATMGR, {"--import", "--bogus"}, "CATMGR-1", "not expected: --bogus", 1},
    {ZEPGEN, {"a.grammar", "--symbol"}, "ZEPGEN-1", "--symbol"},
    {ZEPGEN, {"--bogus"}, "ZEPGEN-1", "not expected: --bogus"},
    {ZEMSG, {}, "ZE-07161", "ID is required"},
    {ZEMSG, {"--bogus"}, "ZE-07161", "not expected: --bogus"},
    {ZEQTUI_RC, {"a", "b"}, "ZEQTUI_RC-1", "OUTPUT-DIR is required"},
    {ZEQTUI_RC, {"--bogus"}, "ZEQTUI_RC-1", "not expected: --bogus"},
    {ZEUI_PICTURE, {"--bogus", "a.bmp"}, "ZE-23365", "not expected: --bogus"},
    {ZEUI_PICTURE, {"a.bmp", "b.bmp"}, "ZE-23365", "not expected: b.bmp"},
    {BUILD_DEMO, {"--newer"}, "BUILD-DEMO-1", "--newer"},
    {INSTANCE_BUILD_DEMO, {"a", "b"}, "BUILD-DEMO-1", "b"},
};

TEST(Programs, HelpNeedsNoDisplayAndEndsWithStatusZero)
{
    for (const Program& p : kPrograms) {
        for (const char* help : {"--help", "-h"}) {
            const Result r = RunProgram(p.path, {help});
            EXPECT_EQ(r.status, 0) << p.path << " " << help << ": " << r.err;
            EXPECT_NE(r.out.find("sage"), std::string::npos) << p.path << " " << help << ": " << r.out;
            EXPECT_EQ(r.err, "") << p.path << " " << help;
        }
    }
}

TEST(Programs, AWrongCallIsRefusedWithANumberedMessage)
{
    const std::regex numbered("(^|\\n|: )[A-Z_-]+-[0-9]+: ");
    for (const Program& p : kPrograms) {
        const Result r = RunProgram(p.path, p.wrong);
        EXPECT_EQ(r.status, p.status) << p.path << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(p.code) + ": "), std::string::npos) << p.path << ": " << r.err;
        EXPECT_NE(r.err.find(p.named), std::string::npos) << p.path << ": " << r.err;
        EXPECT_TRUE(std::regex_search(r.err, numbered)) << p.path << ": " << r.err;
        EXPECT_EQ(r.out, "") << p.path;
    }
}

// The picture tool refuses a file it cannot write with its own numbered
// message and status 1, and leaves nothing behind.
TEST(Programs, ThePictureToolNamesAFileItCannotWrite)
{
    const ZeScratchDir scratch("programs_picture_");
    const std::string file = scratch.Path("none/ze.bmp");
    const Result r = RunProgram(ZEUI_PICTURE, {file});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("ZE-23366: zeui_picture cannot write the picture file " + file + ": "), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("none")));
}

// zekb takes an option by the letter after its dash alone, in either case:
// a longer word is the same option, and the statement text after it runs.
TEST(Programs, ZekbCountsOnlyTheLetterAfterAnOptionsDash)
{
    for (const char* option : {"-C", "-c", "-Cmd", "-command", "-CX"}) {
        const Result r = RunProgram(ZEKB, {option, "PRINTF ('ran %1%n', 'it');"});
        EXPECT_EQ(r.status, 0) << option << ": " << r.err;
        EXPECT_EQ(r.out, "ran it\n") << option << ": " << r.err;
    }
    // The rest of the word never makes another option of it, and a letter
    // that is no option stays a wrong call however it goes on.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"-Qmd", "x"}, {"-X"}, {"-Lx", "a", "-Z"}}) {
        const Result r = RunProgram(ZEKB, wrong);
        EXPECT_EQ(r.status, 1) << wrong.front() << ": " << r.err;
        EXPECT_NE(r.err.find("ZE-08004"), std::string::npos) << wrong.front() << ": " << r.err;
        EXPECT_EQ(r.out, "") << wrong.front();
    }
    // Its help says which status a wrong call ends with.
    const Result help = RunProgram(ZEKB, {"--help"});
    EXPECT_NE(help.out.find("1 otherwise (the messages are written out) and for a wrong call"), std::string::npos)
        << help.out;
    // -L's words are ignored up to the next option, which counts again.
    const Result l = RunProgram(ZEKB, {"-Lignore", "a", "b", "-Cx", "PRINTF ('ok%n');"});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, "ok\n") << l.err;
}

// The demo builders on a directory they cannot build: one that exists
// (a file too, a name beginning with "-" given after --), a parent that is
// missing or a file, and without the cvnadm they are told to run. Each is a
// numbered refusal naming the path, and what was there stays as it was.
TEST(Programs, BuildDemoRefusesADirectoryItCannotBuildAndLeavesItAlone)
{
    namespace fs = std::filesystem;
    const ZeScratchDir scratch("programs_demo_");
    const std::string dir = scratch.Path("my demo"), file = scratch.Path("a file");
    fs::create_directory(dir);
    std::ofstream(dir + "/notes") << "keep me\n";
    std::ofstream(file) << "keep me too\n";
    fs::create_directory(scratch.Path("-d"));
    // The instance's builder is told the cvnadm of this build: it looks for
    // one in <source>/build only, and this build may be elsewhere.
    const auto instance = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"CVNADM=" CVNADM, INSTANCE_BUILD_DEMO});
        return args;
    };
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* message;  // the start of the refusal
    } cases[] = {
        {BUILD_DEMO, {dir}, "BUILD-DEMO-2: build-demo: "},
        {BUILD_DEMO, {file}, "BUILD-DEMO-2: build-demo: "},
        {BUILD_DEMO, {"--", "-d"}, "BUILD-DEMO-2: build-demo: ./-d exists"},
        {BUILD_DEMO, {scratch.Path("none/demo")}, "BUILD-DEMO-4: build-demo: "},
        {BUILD_DEMO, {file + "/demo"}, "BUILD-DEMO-4: build-demo: "},
        {"/usr/bin/env", instance({dir}), "BUILD-DEMO-2: build-demo: "},
        {"/usr/bin/env", instance({file}), "BUILD-DEMO-2: build-demo: "},
        {"/usr/bin/env", instance({"--older", "--", "-d"}), "BUILD-DEMO-2: build-demo: ./-d exists"},
        {"/usr/bin/env", instance({file + "/demo"}), "BUILD-DEMO-5: build-demo: "},
        {"/usr/bin/env",
         {"CVNADM=" + scratch.Path("none/cvnadm"), BUILD_DEMO, scratch.Path("new")},
         "BUILD-DEMO-3: build-demo: "},
        {"/usr/bin/env",
         {"CVNADM=" + scratch.Path("none/cvnadm"), INSTANCE_BUILD_DEMO, scratch.Path("new")},
         "BUILD-DEMO-3: build-demo: "},
    };
    for (const auto& c : cases) {
        const std::string call = std::string(c.program) + " " + c.args.back();
        const Result r = RunProgram(c.program, c.args, scratch.Path());
        EXPECT_EQ(r.status, 1) << call << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << call << ": " << r.err;
        EXPECT_EQ(Slurp(dir + "/notes"), "keep me\n") << call;
        EXPECT_EQ(Slurp(file), "keep me too\n") << call;
        EXPECT_TRUE(fs::is_empty(scratch.Path("-d"))) << call;
        EXPECT_FALSE(fs::exists(scratch.Path("none"))) << call;
    }
    // Nothing else was made beside them (no private build directory left).
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(scratch.Path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"-d", "a file", "my demo"}));
}

// A demo build that fails midway (here the workload program fails) ends
// with status 1 and leaves no directory behind, so that the same call can be
// made again once the cause is mended. The builders are told this build's
// cvnadm and schema script, so that they get past their checks wherever the
// build lies.
TEST(Programs, ADemoBuildThatFailsMidwayLeavesNoDirectory)
{
    namespace fs = std::filesystem;
    const ZeScratchDir scratch("programs_failed_demo_");
    fs::create_directory(scratch.Path("sub"));
    for (const char* program : {BUILD_DEMO, INSTANCE_BUILD_DEMO}) {
        const std::string dir = scratch.Path("sub/demo");
        const Result r = RunProgram(
            "/usr/bin/env", {"CVNADM=" CVNADM, "ZEOBJ_SCHEMA=" ZEOBJ_SCHEMA, "CVNWORK=/bin/false", program, dir},
            scratch.Path());
        EXPECT_EQ(r.status, 1) << program << ": " << r.err;
        EXPECT_EQ(r.err.find("BUILD-DEMO-3"), std::string::npos) << program << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir)) << program;
        EXPECT_TRUE(fs::is_empty(scratch.Path("sub"))) << program;
    }
}

}  // namespace

// The program zeui as a process: --help and wrong calls without a display,
// a directory without a demo setting, no display at all; a run on a copy of
// the demo setting waiting in its logon dialog: idle without spinning, no
// password on its command line or in what it writes, and a fault reported
// into its start log before it aborts; on the setting zetune ran on, with
// the test's analyst preloaded, the road session's five work pages.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zeshell_demo_env.h"
#include "zeui_exit.h"

extern char** environ;

namespace {

// A started zeui: its output in a file, its status when it ends.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log)
    {
        std::vector<std::string> argv{ZEUI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a;
        for (const std::string& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        std::vector<char*> e;
        for (const std::string& s : env)
            e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }
    pid_t Pid() const { return m_pid; }
    // The exit status, 128 + the signal of a killed process.
    int Wait()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
};

class Program : public ShellDemoTest {
protected:
    // The test's environment without any display, plus `extra`.
    std::vector<std::string> Environment(std::initializer_list<std::string> extra = {}) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string var = *e;
            if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                var.rfind("QT_QPA_PLATFORM=", 0) != 0 && var.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                env.push_back(var);
        }
        env.push_back("XDG_RUNTIME_DIR=" + m_scratch.Path("runtime"));
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    int Run(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string& output)
    {
        const std::string log = m_scratch.Path("output.log");
        Child child(args, env, log);
        const int status = child.Wait();
        output = FileText(log);
        return status;
    }

    void SetUp() override
    {
        ShellDemoTest::SetUp();
        std::filesystem::create_directory(m_scratch.Path("runtime"));
        ::chmod(m_scratch.Path("runtime").c_str(), 0700);
    }
};

TEST_F(Program, HelpAndWrongCallsNeedNoDisplay)
{
    std::string out;
    EXPECT_EQ(Run({"--help"}, Environment(), out), ZEUI_EXIT_OK);
    EXPECT_NE(out.find("Usage: zeui"), std::string::npos) << out;
    EXPECT_EQ(Run({"-h"}, Environment(), out), ZEUI_EXIT_OK);

    const std::vector<std::vector<std::string>> wrong = {{"a", "b"}, {"--password=x"}, {""}};
    for (const auto& args : wrong) {
        EXPECT_EQ(Run(args, Environment(), out), ZEUI_EXIT_USAGE) << args[0];
        EXPECT_NE(out.find("ZE-23250"), std::string::npos) << out;
    }
    // Started without any display: said before Qt could abort.
    EXPECT_EQ(Run({}, Environment(), out), ZEUI_EXIT_NO_DISPLAY);
    EXPECT_NE(out.find("ZE-23253"), std::string::npos) << out;
    EXPECT_NE(out.find("zeui needs a display"), std::string::npos) << out;
    EXPECT_EQ(out.find("zeui: zeui"), std::string::npos) << out;
}

// A display named but not reached is said by number, never by Qt's abort.
TEST_F(Program, ADisplayThatCannotBeReachedIsSaidByNumber)
{
    const std::string unused = std::to_string(5000 + ::getpid() % 1000);
    const std::vector<std::string> displays = {"DISPLAY=:" + unused, "DISPLAY=bogus", "QT_QPA_PLATFORM=xcb",
                                               "WAYLAND_DISPLAY=wayland-" + unused};
    for (const std::string& named : displays) {
        std::string out;
        EXPECT_EQ(Run({}, Environment({named}), out), ZEUI_EXIT_NO_DISPLAY) << named << ": " << out;
        EXPECT_NE(out.find("ZE-23253"), std::string::npos) << named << ": " << out;
    }
}

TEST_F(Program, ADirectoryWithoutADemoSettingIsRefused)
{
    std::string out;
    // Each with the reason; where nothing is yet, the zetune command that
    // builds it, as one line a shell takes as it stands. What is there
    // already zetune refuses too: no advice to run it.
    std::filesystem::create_directory(m_scratch.Path("no demo"));
    std::filesystem::create_directory(m_scratch.Path("shared"));
    std::filesystem::copy(m_demo, m_scratch.Path("shared/demo"), std::filesystem::copy_options::recursive);
    ::chmod(m_scratch.Path("shared/demo").c_str(), 0770);
    const struct {
        std::string dir;
        const char* reason;
        std::string command;  // empty: no advice
    } cases[] = {
        {m_scratch.Path("none"), "ZE-12217: ", "zetune " + m_scratch.Path("none")},
        {m_scratch.Path("no dir"), "ZE-12217: ", "zetune '" + m_scratch.Path("no dir") + "'"},
        {m_scratch.Path("runtime"), "ZE-12192: ", ""},
        {m_scratch.Path("no demo"), "ZE-12192: ", ""},
        {m_scratch.Path("shared/demo"), "ZE-12199: ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run({c.dir}, Environment({"QT_QPA_PLATFORM=offscreen"}), out), ZEUI_EXIT_NO_DEMO) << c.dir;
        EXPECT_NE(out.find(c.reason + c.dir), std::string::npos) << out;
        // The refusal speaks of the setting, not of another program.
        EXPECT_EQ(out.find("zetune uses"), std::string::npos) << out;
        EXPECT_EQ(out.find("ZE-23251") != std::string::npos, !c.command.empty()) << out;
        if (!c.command.empty()) {
            EXPECT_NE(out.find("\"" + c.command + "\""), std::string::npos) << out;
        }
    }
    // A half-built one (build-demo did not finish) says so too.
    std::filesystem::remove(m_demo + "/build-demo.done");
    EXPECT_EQ(Run({m_demo}, Environment({"QT_QPA_PLATFORM=offscreen"}), out), ZEUI_EXIT_NO_DEMO);
    EXPECT_NE(out.find("ZE-12198"), std::string::npos) << out;
    EXPECT_EQ(out.find("ZE-23251"), std::string::npos) << out;
}

// CPU time of a process in seconds (user and system).
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// zeui on the demo setting, waiting for the analyst in its logon dialog
// (the password pre-filled from the environment): it does not spin, its
// command line and its output hold no password; a fault is reported to its
// start log and it aborts.
TEST_F(Program, ARunWaitsIdleKeepsThePasswordAndReportsAFault)
{
    const std::string log = m_scratch.Path("output.log");
    Child child({m_demo}, Environment({"QT_QPA_PLATFORM=offscreen", "ZE_DEMO_PASSWORD=Se-cret/9@x"}), log);
    ASSERT_GT(child.Pid(), 0);
    // The workbench has started once its start log says so.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FileText(StartLog()).find("Start-up complete.") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << FileText(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The main window and the logon dialog are built after that line: wait
    // until the program has used no processor time for a quarter of a
    // second (on a loaded machine that can take long; a program that spins
    // never gets there and is measured at the deadline).
    const auto quiet_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    double last = CpuSeconds(child.Pid());
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quiet_since < std::chrono::milliseconds(250) &&
           std::chrono::steady_clock::now() < quiet_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double now = CpuSeconds(child.Pid());
        if (now != last) {
            last = now;
            quiet_since = std::chrono::steady_clock::now();
        }
    }
    const double before = CpuSeconds(child.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(CpuSeconds(child.Pid()) - before, 0.2) << "zeui spins while it waits";
    const std::string cmdline = FileText("/proc/" + std::to_string(child.Pid()) + "/cmdline");
    EXPECT_NE(cmdline.find(m_demo), std::string::npos);
    EXPECT_EQ(cmdline.find("Se-cret"), std::string::npos);

    kill(child.Pid(), SIGSEGV);
    EXPECT_EQ(child.Wait(), 128 + SIGABRT);
    const std::string report = FileText(StartLog());
    EXPECT_NE(report.find("zeui: "), std::string::npos) << report;
    EXPECT_EQ(report.find("Se-cret"), std::string::npos);
    EXPECT_EQ(FileText(log).find("Se-cret"), std::string::npos);
}

// zeui on the setting zetune ran on, with the test's analyst preloaded
// (testing/zeui_drive.cpp): the logon as pre-filled, File Open of ROAD_1,
// each of the five work pages shown and grabbed, Exit with 0. (Not under
// the sanitizers: a preloaded library would come before their runtime.)
TEST_F(Program, TheRoadSessionsFivePagesThroughTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a preloaded helper would come before the sanitizer runtime";
#endif
    m_demo = m_scratch.Path("road");
    std::filesystem::copy(ZESHELL_ROAD, m_demo, std::filesystem::copy_options::recursive);
    ::chmod(m_demo.c_str(), 0700);
    const std::string grabs = m_scratch.Path("grabs");
    std::filesystem::create_directory(grabs);
    std::string out;
    EXPECT_EQ(Run({m_demo},
                  Environment({"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + ZEUI_DRIVE_PATH,
                               "ZEUI_DRIVE=" + grabs}),
                  out),
              ZEUI_EXIT_OK)
        << out;
    std::string pages;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zeui_drive: ", 0) == 0)
            pages += line.substr(0, line.rfind(' ')) + "\n";
    }
    EXPECT_EQ(pages,
              "zeui_drive: page 0 Collect\nzeui_drive: page 1 View/Edit\nzeui_drive: page 2 Analyze\n"
              "zeui_drive: page 3 Review Recommendations\nzeui_drive: page 4 Implement\n")
        << out;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::filesystem::exists(grabs + "/page-" + std::to_string(i) + ".png")) << i;
}

}  // namespace

// The duration collector: how the collection driver starts it (arguments on
// the command line, the repository log-on on its standard input, failures
// before and at the start, the session's record of the process), the
// running check by process id, start time and computer, and the collector
// zecoin itself against the demo instance: its samples while the tool's own
// connection writes the same repository, and its end by running out, by
// SIGTERM and by SIGKILL.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeco_collect.h"
#include "zeco_process.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeob_instance.h"
#include "zess_msgids.h"
#include "../../session/tests/zess_test_env.h"

namespace {

void RepositoryLogon(ZEST_String& logon)
{
    logon.Copy("scott/tiger@repo");
}

// A password holding "/" and "@", for the default service.
void AnyCharacterLogon(ZEST_String& logon)
{
    logon.Copy("scott/ti/g@er@");
}

void MalformedLogon(ZEST_String& logon)
{
    logon.Copy("scott tiger");
}

std::vector<std::string> g_calls;

void StatusCb(long code, long started)
{
    g_calls.push_back(std::to_string(code) + " " + std::to_string(started));
}

class DurationTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        g_calls.clear();
        ASSERT_FALSE(DemoInstance::RegisterCopy(m_dir, m_services, "demo").empty());
        setenv("corvan_home", ZE_BUILD_DIR, 1);
        setenv("zecoin_time_unit", "1", 1);
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
        ZEOB_Instance i;
        i.Parent(m_db);
        i.Name(ZEST_String("I1"));
        i.Username(ZEST_String("SYSTEM"));
        i.Password(ZEST_String("manager"));
        i.ServiceName(ZEST_String("demo"));
        i.Insert();
        m_instance = i.Id();
    }

    void TearDown() override
    {
        // A collector a failed test left running.
        const long pid = Recorded(3);
        if (pid > 0 && Running())
            kill(static_cast<pid_t>(pid), SIGKILL);
        unsetenv("corvan_home");
        unsetenv("zecoin_time_unit");
        SessionTest::TearDown();
    }

    // A record that starts the collector for the session and marks the
    // instance chosen. With stats, the instance step takes the first sample
    // of the run first (it leaves the begin row). inRun runs after the run,
    // before the caller's transaction commits.
    void Start(int duration, int frequency, zeco_logon_fn logon = RepositoryLogon, bool stats = false,
               const std::function<void()>& inRun = nullptr)
    {
        ZECO_Collect c;
        c.SessionId(m_session);
        c.DatabaseId(m_db);
        c.SetFlag(ZECO_F_DURATION);
        if (stats) {
            c.CollectInstance(1);
            c.SetFlag(ZECO_F_INST_STATS);
            c.CollInstStatInterval(60 / frequency);
        }
        c.CollInstStatDuration(duration);
        c.CollInstStatFrequency(frequency);
        c.RegisterCallback(StatusCb);
        if (logon)
            c.RegisterGetLogonCallback(logon);
        auto* item = new ZECO_CollectItem(ZEST_String("I1"));
        item->Id(m_instance);
        item->UserFlag(1);
        c.Instances()->Append(item, ZELI_REFERENCE);
        ZEDB_ReadWriteRepositoryTxn txn;
        c.Collect();
        if (inRun)
            inRun();
        txn.Commit();
    }

    long BeginRows()
    {
        return Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = " + std::to_string(m_instance));
    }

    // ZE_NUM_ATTR_0n of the session's row.
    long Recorded(int n)
    {
        return Number("SELECT ZE_NUM_ATTR_0" + std::to_string(n) +
                      " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_session));
    }

    // The running check on what the session recorded.
    long Running()
    {
        ZECO_StartTime start;
        start.Low = static_cast<uint32_t>(Recorded(4));
        start.High = static_cast<uint32_t>(Recorded(5));
        const std::string computer =
            Text("SELECT ZE_STR_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_session));
        return zeco_process_running(Recorded(3), start, ZEST_String(computer.c_str()), 30);
    }

    long Samples()
    {
        return Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(m_instance) +
                      " AND ZE_DATABASE = " + std::to_string(m_db) + " AND ZE_COLLECT_DATE IS NOT NULL");
    }

    // Waits up to seconds for the condition.
    template <class F>
    static bool WaitFor(F&& condition, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return condition();
    }

    // A program of our own in place of the collector, under a home of its
    // own; returns the home.
    std::string StubHome(const std::string& text, mode_t mode)
    {
        const std::string home = m_dir + "/home/";
        std::filesystem::create_directories(home + "bin");
        const std::string program = home + "bin/zecoin";
        std::ofstream(program) << text;
        chmod(program.c_str(), mode);
        setenv("corvan_home", home.c_str(), 1);
        return home;
    }

    long m_db = -999;
    long m_instance = -999;
};

TEST_F(DurationTest, ArgumentsGoOnTheCommandLineAndTheLogonOnStandardInput)
{
    const std::string home = StubHome("#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.input\"\n", 0755);
    const std::string base = home + "bin/zecoin";
    const struct {
        zeco_logon_fn logon;
        const char* input;
    } cases[] = {{RepositoryLogon, "scott/tiger@repo\n"}, {AnyCharacterLogon, "scott/ti/g@er@\n"}};
    for (const auto& k : cases) {
        std::filesystem::remove(base + ".args");
        Start(60, 5, k.logon);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(base + ".args") && !Running(); }, 10));
        EXPECT_EQ(ReadFile(base + ".args"), "60 5 " + std::to_string(m_session) + "\n");
        EXPECT_EQ(ReadFile(base + ".input"), k.input);
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"200 1", "200 0", "200 1", "200 0"}));
    EXPECT_GT(Recorded(3), 0);
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_session)),
              std::string(zeco_computer_name(30).View()));
    // The instance chosen now is marked for the collector.
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance)) & 0x4000, 0x4000);
}

// A caller that did not run the instance step (its switch still set) has
// the instances' marks left as they are.
TEST_F(DurationTest, StartOutsideARunLeavesTheInstanceMarksWhenTheInstanceSwitchIsOn)
{
    StubHome("#!/bin/sh\n", 0755);
    ZECO_Collect c;
    c.SessionId(m_session);
    c.CollectInstance(1);
    c.RegisterGetLogonCallback(RepositoryLogon);
    auto* item = new ZECO_CollectItem(ZEST_String("I1"));
    item->Id(m_instance);
    item->UserFlag(1);
    c.Instances()->Append(item, ZELI_REFERENCE);
    c.StartInstDurationCollection();
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance)) & 0x4000, 0);
    EXPECT_GT(Recorded(3), 0);
}

TEST_F(DurationTest, AStartThatFailsLeavesTheSessionUnchanged)
{
    const struct {
        const char* text;
        mode_t mode;
        long status;
    } cases[] = {
        {nullptr, 0, ZESS_MSG_FILE_MISSING},
        {"#!/bin/sh\n", 0777, ZESS_MSG_COLLECTOR_UNSAFE},
        {"#!/bin/sh\n", 0644, ZESS_MSG_COLLECTOR_UNSAFE},
        {"\x7f"
         "ELF not a program",
         0755, ZESS_MSG_SPAWN_FAILED},
    };
    for (const auto& k : cases) {
        ClearMessages();
        g_calls.clear();
        if (k.text)
            StubHome(k.text, k.mode);
        else
            setenv("corvan_home", (m_dir + "/nowhere/").c_str(), 1);
        EXPECT_EQ(Catch([&] { Start(60, 5); }).status, k.status);
        EXPECT_EQ(g_calls, std::vector<std::string>{"200 1"});
        EXPECT_EQ(Recorded(3), 0);
        EXPECT_EQ(Samples(), 0);
        EXPECT_EQ(BeginRows(), 0);
        // The mark set for the start is taken back, also once committed
        // for the collector (the spawn that failed).
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance)) & 0x4000, 0);
    }
    // The system's error code is named: the program's format is not one
    // the system runs.
    ASSERT_EQ(PendingIds(), std::vector<long>{ZESS_MSG_SPAWN_FAILED});
    EXPECT_NE(PendingText(0).find("(system error " + std::to_string(ENOEXEC) + ")"), std::string::npos);
    // No log-on, or one the collector could not read: refused before the
    // program is looked at or an instance marked.
    const std::string home = StubHome("#!/bin/sh\necho started > \"$0.ran\"\n", 0755);
    for (const zeco_logon_fn& logon : {zeco_logon_fn(nullptr), zeco_logon_fn(MalformedLogon)}) {
        ClearMessages();
        g_calls.clear();
        EXPECT_EQ(Catch([&] { Start(60, 5, logon); }).status, ZESS_MSG_COLLECTOR_NO_LOGON);
        EXPECT_EQ(PendingIds(), std::vector<long>{ZESS_MSG_COLLECTOR_NO_LOGON});
        EXPECT_EQ(PendingText(0).find("tiger"), std::string::npos) << PendingText(0);
        EXPECT_EQ(g_calls, std::vector<std::string>{"200 1"});
        EXPECT_EQ(Recorded(3), 0);
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance)) & 0x4000, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(home + "bin/zecoin.ran"));
}

TEST_F(DurationTest, RunningCheckNeedsTheSameProcessStartTimeAndComputer)
{
    ZECO_StartTime self;
    ASSERT_TRUE(zeco_process_start_time(getpid(), &self));
    const ZEST_String here = zeco_computer_name(30);
    ZECO_StartTime later = self;
    ++later.High;  // about seven minutes later
    // Start times in 100-nanosecond units; a tick is 10 ms, the digits below
    // it hold the seconds after boot.
    const uint64_t second = 10000000ULL, tick = second / 100;
    const uint64_t self_units = (static_cast<uint64_t>(self.High) << 32) | self.Low;
    const auto at = [](uint64_t units) {
        return ZECO_StartTime{static_cast<uint32_t>(units), static_cast<uint32_t>(units >> 32)};
    };
    // This process read after the clock was set by a second, an hour
    // forward or a day back: the boot time moved by whole seconds.
    const ZECO_StartTime near = at(self_units + second), hour = at(self_units + 3600 * second),
                         day = at(self_units - 86400 * second);
    // Other processes on that id: one tick later after the clock was set,
    // ten seconds later (ten more seconds after boot).
    const ZECO_StartTime tickLater = at(self_units + 3600 * second + tick),
                         tenLater = at(self_units + 10 * second + 10);
    // Recorded without the seconds after boot: 2 seconds' tolerance.
    const uint64_t plain = self_units - self_units % tick;
    const ZECO_StartTime plainNear = at(plain + second), plainFar = at(plain + 3 * second);
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const struct {
        long pid;
        ZECO_StartTime start;
        const char* computer;
        long running;
    } cases[] = {
        {getpid(), self, nullptr, 1},     {getpid(), near, nullptr, 1},      {getpid(), hour, nullptr, 1},
        {getpid(), day, nullptr, 1},      {getpid(), later, nullptr, 0},     {getpid(), tickLater, nullptr, 0},
        {getpid(), tenLater, nullptr, 0}, {getpid(), plainNear, nullptr, 1}, {getpid(), plainFar, nullptr, 0},
        {getpid(), self, "elsewhere", 0}, {ended, self, nullptr, 0},         {0, self, nullptr, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(zeco_process_running(k.pid, k.start, k.computer ? ZEST_String(k.computer) : here, 30), k.running)
            << k.pid << " " << ((static_cast<uint64_t>(k.start.High) << 32) | k.start.Low);
    // The start time stays the wall-clock time of the start: a process
    // started now reads as now, to the second.
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ZECO_StartTime started;
    const bool read = zeco_process_start_time(child, &started);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(read);
    const int64_t now_units = 116444736000000000LL + now.tv_sec * 10000000LL + now.tv_nsec / 100;
    const int64_t started_units = static_cast<int64_t>((static_cast<uint64_t>(started.High) << 32) | started.Low);
    EXPECT_LE(std::llabs(now_units - started_units), 2 * 10000000LL);
    // Below the tick: the child's whole seconds after boot, which is now.
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const int64_t after_boot = static_cast<int64_t>(uptime) % 100000;
    EXPECT_LE(std::llabs(after_boot - started_units % static_cast<int64_t>(tick)), 2) << started_units;
    EXPECT_LE(here.CharCount(), 30u);
    EXPECT_EQ(here.View().find('.'), std::string_view::npos);
    EXPECT_LE(zeco_computer_name(2).CharCount(), 2u);
}

TEST_F(DurationTest, CollectorSamplesWhileTheToolUsesTheRepositoryAndThenEnds)
{
    // Long enough that a loaded machine still finds it running after the
    // start returns; the samples come every two seconds.
    // Read while the start's transaction still holds the write lock: no
    // sample of the collector can be committed before.
    Start(8, 30, RepositoryLogon, true, [&] {
        EXPECT_EQ(BeginRows(), 1);
        EXPECT_EQ(Samples(), 0);
    });
    const long pid = Recorded(3);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Running(), 1);
    // Its command line holds the program and its three numbers only.
    std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    EXPECT_EQ(cmdline, std::string(ZE_BUILD_DIR) + "bin/zecoin 8 30 " + std::to_string(m_session) + " ");
    EXPECT_EQ(cmdline.find("tiger"), std::string::npos);

    // The tool goes on reading and writing the same repository meanwhile.
    int writes = 0;
    while (Running() && writes < 200) {
        const Thrown t = Catch([&] {
            ZEDB_ReadWriteRepositoryTxn txn;
            zeob_insert_row(m_session, ZE_K_OBJ_UNKNOWN_SYSTEM, ("W" + std::to_string(writes)).c_str());
            txn.Commit();
        });
        ASSERT_EQ(t.status, 0) << PendingText(0);
        ++writes;
        Samples();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WaitFor([&] { return Running() == 0; }, 20));
    // Each write began while the collector was running; how many fit in its
    // eight seconds depends on the machine's load, so one is enough.
    EXPECT_GE(writes, 1);
    // Four differences against the driver's first sample; the last one
    // closed the run.
    EXPECT_EQ(Samples(), 4);
    EXPECT_EQ(BeginRows(), 0);
    EXPECT_EQ(Rows("ZE_TYPE = 2"), writes);
    EXPECT_EQ(Number("SELECT MIN(ZE_COLLECT_INTERVAL) FROM ZE_INSTANCE_STATS"), 2);
}

// The Instance page asks for the duration alone (no instance step): the
// driver's start takes the first sample, so zecoin's first sample closes
// the duration's first interval and every interval has its row.
TEST_F(DurationTest, ADurationAloneReportsEveryInterval)
{
    // The collector reads committed rows only: the instance's mark and the
    // begin row are there for it while the caller's transaction, which may
    // commit after the collector's first period, is still open. That
    // transaction holds the write lock (the collector's record), so no
    // sample of the collector is committed yet, however slow the machine.
    bool shared = false;
    std::string begun;
    Start(6, 30, RepositoryLogon, false, [&] {
        shared = true;
        EXPECT_EQ(BeginRows(), 1);
        EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance)) & 0x4000,
                  0x4000);
        begun = Text("SELECT ZE_COLLECT_DATE FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = " +
                     std::to_string(m_instance));
        EXPECT_EQ(Samples(), 0);
    });
    EXPECT_TRUE(shared);
    ASSERT_TRUE(WaitFor([&] { return Running() == 0; }, 30));
    // Three intervals of two minutes, the first from the driver's sample.
    EXPECT_EQ(Samples(), 3);
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT ZE_COLLECT_DATE) FROM ZE_INSTANCE_STATS WHERE ZE_COLLECT_INTERVAL = 2"), 3);
    EXPECT_EQ(Text("SELECT MIN(ZE_COLLECT_DATE) FROM ZE_INSTANCE_STATS"), begun);
    EXPECT_EQ(BeginRows(), 0);
}

TEST_F(DurationTest, KilledCollectorLeavesEveryCommittedSampleReadable)
{
    Start(60, 60);
    const long pid = Recorded(3);
    ASSERT_TRUE(WaitFor([&] { return Samples() >= 2; }, 30));
    kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Running() == 0; }, 5));
    const long n = Samples();
    EXPECT_GE(n, 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS"), n);
    // No lock is left behind: the tool writes at once.
    EXPECT_EQ(Catch([&] { zeob_insert_row(m_session, ZE_K_OBJ_UNKNOWN_SYSTEM, "AFTER"); }).status, 0);
}

// Started directly (not detached), so that its end can be seen: SIGTERM
// ends it with status 0 and its samples stay.
TEST_F(DurationTest, SigtermStopsTheCollectorCleanly)
{
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 16384 WHERE ZE_ID = " + std::to_string(m_instance));
    const std::string program = std::string(ZE_BUILD_DIR) + "bin/zecoin";
    const std::string session = std::to_string(m_session);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        execl(program.c_str(), program.c_str(), "60", "60", session.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    ASSERT_EQ(write(in[1], "scott/tiger@repo\n", 17), 17);
    close(in[1]);
    ASSERT_TRUE(WaitFor([&] { return Samples() >= 1; }, 30));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(Samples(), 1);
    EXPECT_EQ(Catch([&] { zeob_insert_row(m_session, ZE_K_OBJ_UNKNOWN_SYSTEM, "AFTER"); }).status, 0);
}

// A session that is not there (or an id of another kind of object) is a
// failure, not a run that takes no sample.
TEST_F(DurationTest, CollectorRefusesWrongArgumentsAMissingLogonAndAMissingSession)
{
    const std::string program = std::string(ZE_BUILD_DIR) + "bin/zecoin";
    const struct {
        std::string args;
        const char* input;
        int status;
    } cases[] = {
        {"", "x\n", 2},
        {"3 1", "x\n", 2},
        {"3 one 5", "x\n", 2},
        {"3 1 0", "x\n", 2},
        {"3 1 " + std::to_string(m_session), "", 2},
        {"0 0 " + std::to_string(m_session), "scott/wrong@repo\n", 1},
        {"0 0 " + std::to_string(m_session + 1000), "scott/tiger@repo\n", 1},
        {"0 0 " + std::to_string(m_db), "scott/tiger@repo\n", 1},
        {"--help", "", 0},
    };
    for (const auto& k : cases) {
        const std::string cmd =
            "printf '" + std::string(k.input) + "' | '" + program + "' " + k.args + " > /dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc)) << k.args;
        EXPECT_EQ(WEXITSTATUS(rc), k.status) << k.args;
    }
}

// A log-on line that is not user/password@service may hold the password
// anywhere: it is refused as malformed and never shown.
TEST_F(DurationTest, MalformedLogonIsRefusedWithoutShowingIt)
{
    const std::string program = std::string(ZE_BUILD_DIR) + "bin/zecoin";
    for (const char* line : {"scott@repo/Pw-8317", "scott Pw-8317", "Pw-8317", "scott/Pw-8317@repo extra",
                             "scott:Pw-8317@repo", "scott/@repo/Pw-8317"}) {
        const std::string cmd =
            "printf '%s\\n' '" + std::string(line) + "' | '" + program + "' 0 0 " + std::to_string(m_session) + " 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        const int rc = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(rc)) << line;
        EXPECT_EQ(WEXITSTATUS(rc), 2) << line;
        EXPECT_EQ(out.find("Pw-8317"), std::string::npos) << out;
        EXPECT_NE(out.find("malformed"), std::string::npos) << out;
    }
}

// A log-on line longer than the collector takes is refused with the usage
// message as it is read: never held whole, never echoed in a message (it
// was, whole, in the repository's connect failure), whether it ends in a
// line feed or not.
TEST_F(DurationTest, AnOverlongLogonIsRefusedWithTheUsageMessageAndNotShown)
{
    const std::string program = std::string(ZE_BUILD_DIR) + "bin/zecoin";
    const std::string service(300000, 'r');
    const std::string input = WriteFile("logon.txt", "scott/tiger@" + service + "\n");
    const std::string unended = WriteFile("unended.txt", "scott/tiger@" + service);
    for (const std::string& file : {input, unended}) {
        const std::string cmd = "'" + program + "' 0 0 " + std::to_string(m_session) + " < '" + file + "' 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        const int rc = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), 2) << out.substr(0, 300);
        EXPECT_NE(out.find("12182"), std::string::npos) << out.substr(0, 300);
        EXPECT_EQ(out.find("rrrrrrrr"), std::string::npos) << out.size();
    }
}

}  // namespace

// What every benchmark program shares: the smoke run, scratch directories
// that are removed however the program ends, and a main that fails when a
// benchmark reports an error.
//
// Smoke run: with ZE_BENCH_SMOKE=1 in the environment (the ctest tests
// BenchSmoke.<program>, label "bench", set it) every benchmark runs its
// smallest input once. It shows only that the program still runs, measures
// what it should and removes what it makes; its figures mean nothing.
// ZE_BENCH_SMOKE=abort also ends the program with SIGABRT once the
// benchmarks have run, before any destructor, to show that the scratch goes
// on that way too; ZE_BENCH_SMOKE=kill ends it with SIGKILL there, which
// leaves the scratch for the next run to remove.
#pragma once

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

inline bool BenchSmoke()
{
    static const bool smoke = [] {
        const char* setting = std::getenv("ZE_BENCH_SMOKE");
        return setting != nullptr && *setting != '\0' && std::strcmp(setting, "0") != 0;
    }();
    return smoke;
}

// The full figure, or the smoke run's.
template <typename T>
T BenchScale(T full, T smoke)
{
    return BenchSmoke() ? smoke : full;
}

// A benchmark's fixed iteration count: one in the smoke run.
inline int BenchIterations(int full)
{
    return BenchSmoke() ? 1 : full;
}

// A benchmark's own minimum time: next to none in the smoke run.
inline double BenchMinTime(double full)
{
    return BenchSmoke() ? 1e-9 : full;
}

// For Apply: the benchmark's arguments Full..., or in the smoke run Smoke
// alone.
template <long Smoke, long... Full>
void BenchSizes(benchmark::internal::Benchmark* b)
{
    if (BenchSmoke())
        b->Arg(Smoke);
    else
        (b->Arg(Full), ...);
}

namespace bench_scratch {

// The directories to remove, kept where a signal handler can read them
// without allocating.
constexpr int kMax = 16;
inline char g_paths[kMax][4096];
inline volatile sig_atomic_t g_count = 0;

inline void RemoveAll() noexcept
{
    for (int i = 0; i < g_count; ++i) {
        std::error_code ec;
        std::filesystem::remove_all(g_paths[i], ec);
    }
}

// On a fatal or ending signal: rm -rf each directory in a child (fork and
// exec allocate nothing in this process, whatever state its heap is in),
// then the signal's own action.
inline void OnSignal(int sig)
{
    for (int i = 0; i < g_count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/rm", "rm", "-rf", "--", g_paths[i], static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

inline void Register(const std::string& path)
{
    static const bool installed = [] {
        std::atexit(RemoveAll);
        struct sigaction action { };
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            sigaction(sig, &action, nullptr);
        return true;
    }();
    (void)installed;
    if (g_count >= kMax || path.size() >= sizeof g_paths[0]) {
        std::fprintf(stderr, "too many scratch directories\n");
        std::abort();
    }
    std::memcpy(g_paths[g_count], path.c_str(), path.size() + 1);
    g_count = g_count + 1;
}

// True when `name` is "<prefix><pid>.XXXXXX" and no process `pid` exists:
// the scratch of a run that was killed before it could remove it.
inline bool Orphaned(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::size_t dot = name.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size() || name.size() != dot + 7)
        return false;
    const std::string pid = name.substr(prefix.size(), dot - prefix.size());
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
        return false;
    const pid_t owner = static_cast<pid_t>(std::atol(pid.c_str()));
    return owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

// Removes the scratch directories of this prefix in `dir` that belong to
// this user and to processes that no longer exist (SIGKILL ends a run before
// it can remove its own).
inline void RemoveOrphans(const std::string& dir, const std::string& prefix)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> orphans;
    while (const dirent* entry = readdir(d)) {
        const std::string path = dir + "/" + entry->d_name;
        struct stat st { };
        if (Orphaned(entry->d_name, prefix) && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == getuid())
            orphans.push_back(path);
    }
    closedir(d);
    for (const std::string& path : orphans) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

}  // namespace bench_scratch

// Makes a private directory "<prefix><pid>.XXXXXX" in $TMPDIR (else in
// `base`) and returns its path. It is removed at exit, on a fatal signal and
// on SIGINT/SIGTERM, whether or not its owner's destructor ran; after
// SIGKILL, by the next run that makes one with the same prefix there.
inline std::string BenchTempDir(const char* prefix, const char* base = "/tmp")
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : base;
    bench_scratch::RemoveOrphans(dir, prefix);
    std::string tmpl = dir + "/" + prefix + std::to_string(getpid()) + ".XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    bench_scratch::Register(tmpl);
    return tmpl;
}

// The console reporter, remembering whether a benchmark reported an error.
class BenchErrorReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred) {
                m_failed = true;
                std::fprintf(stderr, "benchmark %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// Runs the registered benchmarks (after benchmark::Initialize); the status
// main answers. In the smoke run a benchmark's error fails the program.
// The peak resident memory of the process: BenchResetPeak starts it again
// from what is resident now (the kernel's high-water mark), BenchPeakMb reads
// it, in MB.
inline void BenchResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
inline double BenchPeakMb()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kb = std::strtod(line + 6, nullptr);
        }
        std::fclose(f);
    }
    return kb / 1024.0;
}

inline int BenchRunSpecified()
{
    int status = 0;
    if (BenchSmoke()) {
        BenchErrorReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        status = reporter.Failed() ? 1 : 0;
        if (std::strcmp(std::getenv("ZE_BENCH_SMOKE"), "abort") == 0)
            std::abort();
        if (std::strcmp(std::getenv("ZE_BENCH_SMOKE"), "kill") == 0)
            raise(SIGKILL);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return status;
}

inline int BenchMain(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return BenchRunSpecified();
}

// BENCHMARK_MAIN with the smoke run's error status.
#define ZE_BENCH_MAIN()                                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return BenchMain(argc, argv);                                                                                  \
    }

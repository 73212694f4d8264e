// The product import's archiver (the tree form, deflate level 6) on a
// 200 MB tree of mixed files (text, random bytes, thousands of small files,
// a few large ones), against the reference `zip -r -q -6` on the same tree
// in the same run (python3's zipfile at level 6 where zip is missing). A
// tenth of the tree is archived too, to show that peak memory does not grow
// with the tree. Counters: the archive's size and the peak resident memory
// of the run (the child's for the reference).
//
//   build/bin/gant_archiver_bench [--benchmark_filter=...]
#include "bench_main.h"
#include "gant_archiver.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Text of `size` bytes from a small vocabulary (compresses like source code).
std::string text(std::mt19937& random, std::size_t size)
{
    static const char* const words[] = {"select", "table",  "index", "product", "install", "archive", "value",
                                        "where",  "commit", "the",   "of",      "package", "release", "file"};
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[random() % std::size(words)];
        out += random() % 9 == 0 ? '\n' : ' ';
    }
    out.resize(size);
    return out;
}

std::string noise(std::mt19937& random, std::size_t size)
{
    std::string out(size, '\0');
    for (char& c : out) {
        c = static_cast<char>(random());
    }
    return out;
}

// The tree, made once per process: `fraction` 10 makes a tenth of it.
struct Tree {
    fs::path root;
    std::uintmax_t bytes = 0;
    std::size_t files = 0;

    Tree(const fs::path& where, int fraction) : root(where)
    {
        std::mt19937 random(42);
        auto add = [&](const fs::path& p, const std::string& content) {
            writeFile(p, content);
            bytes += content.size();
            ++files;
        };
        const int f = fraction;
        for (int i = 0; i < 200 / f; ++i) {  // 40 MB of text
            add(root / "doc" / ("part " + std::to_string(i % 10)) / ("text" + std::to_string(i) + ".txt"),
                text(random, 200 * 1024));
        }
        for (int i = 0; i < 30 / f; ++i) {  // 60 MB of random bytes
            add(root / "bin" / ("blob" + std::to_string(i) + ".dat"), noise(random, 2 * 1024 * 1024));
        }
        for (int i = 0; i < 4000 / f; ++i) {  // 4000 small files, 20 MB
            const std::size_t size = 2048 + random() % 6144;
            add(root / "small" / std::to_string(i % 40) / std::to_string(i / 40 % 5) / ("s" + std::to_string(i)),
                i % 2 == 0 ? text(random, size) : noise(random, size));
        }
        for (int i = 0; i < 2; ++i) {  // two large files, 80 MB
            const std::size_t size = 40u * 1024 * 1024 / static_cast<std::size_t>(f);
            add(root / "large" / ("large" + std::to_string(i)), i == 0 ? text(random, size) : noise(random, size));
        }
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// The directory of the trees and the archives, made first so that it is
// destroyed last: it removes whatever they leave.
const fs::path& scratch()
{
    static const struct Base {
        fs::path path = BenchTempDir("gant bench ");
        ~Base()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } holder;
    return holder.path;
}

const Tree& tree(int fraction)
{
    const fs::path& base = scratch();
    if (fraction == 1) {
        static const Tree whole(base / "whole tree", 1);
        return whole;
    }
    static const Tree part(base / "part", fraction);
    return part;
}

fs::path archivePath(const char* name)
{
    return scratch() / (std::string("gant bench ") + name + ".zip");
}

// Peak resident memory of this process since the last reset, in bytes.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) * 1024.0;
        }
    }
    return 0;
}

void BM_GantArchiver(benchmark::State& state)
{
    const Tree& t = tree(static_cast<int>(state.range(0)));
    const fs::path out = archivePath("gant");
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);
        resetPeak();
        state.ResumeTiming();
        const gant::ArchiverResult result = gant::archiverEntry({"-r", out.string(), t.root.string()}, {}, nullptr);
        if (!result.ok()) {
            state.SkipWithError("the archiver failed");
            return;
        }
        peak = std::max(peak, peakBytes());
    }
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(out));
    state.counters["peak_rss"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.bytes));
    fs::remove(out);
}

// Runs `argv` in `directory` and waits; its peak memory into `peak`, its
// processor time (user and system) added to `cpu`.
bool spawnAndWait(std::vector<std::string> argv, const fs::path& directory, double& peak, double& cpu)
{
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peak = std::max(peak, static_cast<double>(usage.ru_maxrss) * 1024.0);
    cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ZipReference(benchmark::State& state)
{
    const Tree& t = tree(static_cast<int>(state.range(0)));
    const fs::path out = archivePath("reference");
    const bool haveZip = access("/usr/bin/zip", X_OK) == 0;
    double peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
        const std::vector<std::string> argv = haveZip
            ? std::vector<std::string>{"zip", "-r", "-q", "-6", out.string(), "."}
            : std::vector<std::string>{
                  "python3", "-c",
                  "import os,sys,zipfile\n"
                  "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED,compresslevel=6) as z:\n"
                  " for d,_,fs in os.walk('.'):\n"
                  "  for f in fs: z.write(os.path.join(d,f))\n",
                  out.string()};
        if (!spawnAndWait(argv, t.root, peak, cpu)) {
            state.SkipWithError("the reference failed");
            return;
        }
    }
    state.SetLabel(haveZip ? "zip -r -q -6" : "python3 zipfile level 6");
    // The work is the child's: its processor time per run.
    state.counters["child_cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(out));
    state.counters["peak_rss"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.bytes));
    fs::remove(out);
}

// A tenth of the tree and the whole; the smoke run a thousandth.
void fractions(benchmark::internal::Benchmark* b)
{
    if (BenchSmoke())
        b->Arg(1000);
    else
        b->Arg(10)->Arg(1);
}

BENCHMARK(BM_GantArchiver)
    ->Apply(fractions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));
BENCHMARK(BM_ZipReference)
    ->Apply(fractions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

}  // namespace

ZE_BENCH_MAIN()

// Agent reports through the script queue's worker (the console's road: a
// queued script, the report command's frame, the object model's lookup,
// change and commit) against a raw loop that reads and writes the same rows
// through the CVN73 call interface, one transaction per report.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "dpk_interp.h"
#include "dpk_queue.h"
#include "om_start.h"
#include "zeconsole_console.h"

namespace {

const int kReports = BenchScale(10000, 20);

// A private directory with two fresh repositories (kt for the object model,
// raw for the reference loop), the services file and the settings store;
// removed at exit.
struct Environment {
    Environment()
    {
        path = BenchTempDir("dpk_report_bench_");
        std::string services = path + "/services", store = path + "/registry.ini";
        std::ifstream in(DPK_SCHEMA);
        std::stringstream schema;
        schema << in.rdbuf();
        CVN_SetCheapPasswordHashing(true);
        std::ofstream out(services);
        for (const char* name : {"kt", "raw"}) {
            std::string db = path + "/" + name + ".db", error;
            out << name << " = " << db << "\n";
            if (CVN_CreateDatabase(db, schema.str(), "KITVANE", &error) != 0 ||
                CVN_AddUser(db, "kitvane", "pw", &error) != 0)
                std::abort();
        }
        out.close();
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n";
        chmod(store.c_str(), 0600);
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("CORVAN_REGISTRY", store.c_str(), 1);
        setenv("XDG_STATE_HOME", (path + "/state").c_str(), 1);
        setenv("DPK_TEXT_DIR", ZE_LIB_DIR, 1);
    }
    ~Environment()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

Environment& Env()
{
    static Environment e;
    return e;
}

// The end of a batch: the last queued script calls bench_done.
std::mutex doneLock;
std::condition_variable doneSignal;
bool done = false;

void addDone(Tcl_Interp* interp)
{
    Tcl_CreateCommand(
        interp, "bench_done",
        [](ClientData, Tcl_Interp*, int, const char*[]) {
            std::lock_guard<std::mutex> guard(doneLock);
            done = true;
            doneSignal.notify_all();
            return TCL_OK;
        },
        nullptr, nullptr);
}

std::string Address(int round, int i)
{
    return "10." + std::to_string(round) + "." + std::to_string(i / 256) + "." + std::to_string(i % 256);
}

// updateHost reports of 10,000 hosts (created in the first round, updated
// after), each a script of its own for the queue's worker.
void BM_ReportsThroughQueueWorker(benchmark::State& state)
{
    Env();
    zeconsole::ManagementConsole console;
    console.RepositoryCtrl().SetLogonInfo("kitvane", "pw", "kt");
    console.DiscoveryCache().SetObjectList(16385, {});
    if (console.Start() != zeole::Status::Ok)
        std::abort();
    setInterpreterExtension(addDone);
    omLock();
    omInitialize({}, nullptr, "", 0);
    omCommit();
    int round = 0;
    for (auto _ : state) {
        ++round;
        done = false;
        for (int i = 0; i < kReports; ++i)
            ScriptQueue::instance().enqueue("updateHost h" + std::to_string(i) + " {" + Address(round, i) +
                                            " ftp NT 4.0}");
        ScriptQueue::instance().enqueue("bench_done");
        std::unique_lock<std::mutex> guard(doneLock);
        doneSignal.wait(guard, [] { return done; });
    }
    state.SetItemsProcessed(state.iterations() * kReports);
    omLock();
    omTerminate();
    omCommit();
    setInterpreterExtension({});
}

// The same rows through a cursor: find the host by name, update its four
// columns or insert it, commit.
void BM_ReportsRawLoop(benchmark::State& state)
{
    Env();
    CVN_Logon logon;
    if (logon.LogOn("kitvane", "pw", "raw") != 0)
        std::abort();
    CVN_Cursor find, update, insert;
    find.Open(logon);
    update.Open(logon);
    insert.Open(logon);
    find.Parse("select NamedObject_ID_sequenceID_ from KTHost_s where Host_hostName_ = :1");
    update.Parse("update KTHost_s set Host_RPCAddress_ = :1, Host_FTPAddress_ = :2, Host_OS_ = :3, "
                 "Host_OSVersion_ = :4 where NamedObject_ID_sequenceID_ = :5");
    insert.Parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Host_hostName_, "
                 "Host_RPCAddress_, Host_FTPAddress_, Host_OS_, Host_OSVersion_, Host_state_, Host_isSKServer_, "
                 "Host_isDistributionHost_) values (KTHostSequence.NEXTVAL, 11, :1, :2, :3, :4, :5, 1, 0, 0)");
    // Bound once: the call interface reads the buffers at each execute.
    char name[64], address[64], ftp[] = "ftp", version[] = "4.0";
    std::int32_t os = 1, sequence = 0;
    find.Bind(1, name, sizeof name, CVN_EXT_STRING);
    find.Define(1, &sequence, 4, CVN_EXT_INTEGER);
    update.Bind(1, address, sizeof address, CVN_EXT_STRING);
    update.Bind(2, ftp, sizeof ftp, CVN_EXT_STRING);
    update.Bind(3, &os, 4, CVN_EXT_INTEGER);
    update.Bind(4, version, sizeof version, CVN_EXT_STRING);
    update.Bind(5, &sequence, 4, CVN_EXT_INTEGER);
    insert.Bind(1, name, sizeof name, CVN_EXT_STRING);
    insert.Bind(2, address, sizeof address, CVN_EXT_STRING);
    insert.Bind(3, ftp, sizeof ftp, CVN_EXT_STRING);
    insert.Bind(4, &os, 4, CVN_EXT_INTEGER);
    insert.Bind(5, version, sizeof version, CVN_EXT_STRING);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kReports; ++i) {
            std::snprintf(name, sizeof name, "h%d", i);
            std::snprintf(address, sizeof address, "%s", Address(round, i).c_str());
            find.Execute();
            if (find.Fetch() == CVN_OK)
                update.Execute();
            else
                insert.Execute();
            logon.Commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}

}  // namespace

// The CPU column is the whole process's: the queue's worker thread does the
// reports' work while the benchmark's thread waits.
BENCHMARK(BM_ReportsRawLoop)
    ->Iterations(BenchIterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ReportsThroughQueueWorker)
    ->Iterations(BenchIterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

ZE_BENCH_MAIN()

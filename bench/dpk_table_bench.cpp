// The package list of the task dialogs: the table of 5,000 packages on 200
// hosts built by the control object (object-model lookups of each package,
// its linked host and its products) and sorted by the name column, against
// one raw query of the same rows through the CVN73 call interface and
// std::stable_sort.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "dpk_ctlobj.h"
#include "dpk_list_table.h"
#include "om_start.h"
#include "zeconsole_console.h"

namespace {

// Both benchmarks read the one repository that the first call of Env() fills, and both must end
// with kPackages rows or they report an error. The object-model side starts a console and the
// model first, then builds and sorts a fresh table in each iteration. The raw side parses its
// query and defines its output variables once, so an iteration only executes, fetches, copies and
// sorts. Environment's link and state numbers are the ones the raw query filters on, so a change
// to either side needs the other.
const int kPackages = BenchScale(5000, 20);
const int kHosts = BenchScale(200, 4);

// Any nonzero code ends the process, so the repository is never left half filled. The inserts stay
// uncommitted until Environment commits them together.
void Exec(CVN_Logon& logon, const std::string& sql)
{
    CVN_Cursor cursor;
    if (cursor.Open(logon) != 0 || cursor.Parse(sql) != 0 || cursor.Execute() != 0)
        std::abort();
}

// A private repository of hosts and packages (state 2; package i held by
// and linked to host i % 200), the services file and the settings store.
struct Environment {
    Environment()
    {
        path = BenchTempDir("dpk_table_bench_");
        const std::string services = path + "/services", store = path + "/registry.ini", db = path + "/kt.db";
        std::ifstream in(DPK_SCHEMA);
        std::stringstream schema;
        schema << in.rdbuf();
        CVN_SetCheapPasswordHashing(true);
        std::string error;
        if (CVN_CreateDatabase(db, schema.str(), "KITVANE", &error) != 0 ||
            CVN_AddUser(db, "kitvane", "pw", &error) != 0)
            std::abort();
        std::ofstream(services) << "kt = " << db << "\n";
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n";
        chmod(store.c_str(), 0600);
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("CORVAN_REGISTRY", store.c_str(), 1);
        setenv("XDG_STATE_HOME", (path + "/state").c_str(), 1);
        setenv("DPK_TEXT_DIR", ZE_LIB_DIR, 1);
        CVN_Logon logon;
        if (logon.LogOn("kitvane", "pw", "kt") != 0)
            std::abort();
        for (int h = 1; h <= kHosts; ++h)
            Exec(logon,
                 "insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, "
                 "Host_hostName_, Host_state_, Host_isDistributionHost_) values (" +
                     std::to_string(h) + ", 11, 'host" + std::to_string(h) + "', 1, 1)");
        for (int p = 1; p <= kPackages; ++p) {
            // Host numbers start at 1, hence the added 1. With 200 hosts, package 199 goes to host
            // 200 and package 200 back to host 1.
            const std::string id = std::to_string(p), host = std::to_string(1 + p % kHosts);
            // The multiplication scatters the names so that the sort has work to do: package 1
            // becomes package7919, and package 13 becomes package2944 (102947 - 100003). 7919 and
            // 100003 share no factor, so names do not repeat for package numbers below 100003.
            Exec(logon,
                 "insert into KTPackage_s values (" + id + ", 14, 'package" + std::to_string((p * 7919) % 100003) +
                     "', 1, null, 2)");
            Exec(logon, "insert into KTMOwnerLinks values (" + host + ", 11, " + id + ", 14, 34)");
            // The raw query reaches the host through this link, association 38, and not through
            // the ownership link above it.
            Exec(logon, "insert into KTBreakableLinks values (" + id + ", 14, " + host + ", 11, 38)");
        }
        if (logon.Commit() != 0)
            std::abort();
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

void BM_PackageTableBuiltAndSorted(benchmark::State& state)
{
    Env();
    zeconsole::ManagementConsole console;
    console.RepositoryCtrl().SetLogonInfo("kitvane", "pw", "kt");
    console.DiscoveryCache().SetObjectList(16385, {});
    if (console.Start() != zeole::Status::Ok)
        std::abort();
    // Starting the model takes a lock and a commit of its own. Terminating it after the loop does
    // too, while the console still exists.
    omLock();
    omInitialize({}, nullptr, "", 0);
    omCommit();
    PackageCtlObj packages;
    // The list holds only its end mark, so the table is built with no context entries.
    const long context[] = {kContextEnd};
    std::size_t rows = 0;
    for (auto _ : state) {
        // The scope lasts for the whole iteration and so covers both the building and the sorting
        // of the table.
        OMTransactionScope lock;
        auto table = packages.buildTable(context);
        sortRows(table->rows, 1, kColumnText);
        rows = table->rows.size();
        benchmark::DoNotOptimize(table);
    }
    if (rows != static_cast<std::size_t>(kPackages))
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kPackages);
    omLock();
    omTerminate();
    omCommit();
}

struct RawRow {
    long sequence = 0;
    std::string name;
    long os = 0;
    std::string host;
    long products = 0;
};

void BM_RawQueryAndStableSort(benchmark::State& state)
{
    Env();
    CVN_Logon logon;
    if (logon.LogOn("kitvane", "pw", "kt") != 0)
        std::abort();
    CVN_Cursor cursor;
    cursor.Open(logon);
    // A package without a host link would drop out of this join, and one with two links would
    // appear twice. Environment gives each package exactly one, which is why the row count must
    // equal kPackages. It inserts no link of association 15, so the product count comes out as 0.
    if (cursor.Parse("select p.NamedObject_ID_sequenceID_, p.Package_name_, p.Package_OS_, h.Host_hostName_, "
                     "(select count(*) from KTMOwnerLinks m where m.MOwnerID = p.NamedObject_ID_sequenceID_ "
                     "and m.MOwnerType = 14 and m.Association_ID_ = 15) "
                     "from KTPackage_s p, KTBreakableLinks b, KTHost_s h "
                     "where p.Package_state_ = 2 and b.LhsID = p.NamedObject_ID_sequenceID_ and b.LhsType = 14 "
                     "and b.Association_ID_ = 38 and h.NamedObject_ID_sequenceID_ = b.RhsID") != 0)
        std::abort();
    // The cursor keeps the addresses of these variables and each fetch overwrites them, so they
    // must live as long as the fetching goes on.
    std::int32_t sequence = 0, os = 0, products = 0;
    char name[2001], host[2001];
    cursor.Define(1, &sequence, 4, CVN_EXT_INTEGER);
    cursor.Define(2, name, sizeof name, CVN_EXT_STRING);
    cursor.Define(3, &os, 4, CVN_EXT_INTEGER);
    cursor.Define(4, host, sizeof host, CVN_EXT_STRING);
    cursor.Define(5, &products, 4, CVN_EXT_INTEGER);
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<RawRow> table;
        if (cursor.Execute() != 0)
            std::abort();
        // Each row is copied into strings of its own before the next fetch reuses the buffers.
        while (cursor.Fetch() == CVN_OK)
            table.push_back(RawRow{sequence, name, os, host, products});
        // Names compare character by character, not by number, so package10 sorts before package9.
        std::stable_sort(table.begin(), table.end(), [](const RawRow& a, const RawRow& b) { return a.name < b.name; });
        rows = table.size();
        benchmark::DoNotOptimize(table);
    }
    if (rows != static_cast<std::size_t>(kPackages))
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * kPackages);
}

}  // namespace

// The iteration count is set here rather than chosen by the library, and the times reported are
// wall-clock times.
BENCHMARK(BM_RawQueryAndStableSort)->Iterations(BenchIterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackageTableBuiltAndSorted)->Iterations(BenchIterations(5))->Unit(benchmark::kMillisecond)->UseRealTime();

ZE_BENCH_MAIN()

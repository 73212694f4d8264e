// cvnfetch with a per-row script over 100,000 rows (the database command
// set: block fetches, row formatting, the script built and evaluated per
// row) against a raw loop that fetches the same rows through
// CVN_Cursor::FetchArray and appends each row as a list to a Tcl list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "dpk_database_commands.h"

namespace {

// Each benchmark calls environment() before it logs on, because that first call writes the
// services file and sets the variables that let the name db resolve. Interpreter and log-on are
// made once outside the timed loops, while parsing the query, fetching and list building happen in
// every iteration. Both benchmarks count the finished list and abort unless it holds kRows rows.
const int kRows = BenchScale(100000, 100);
// Three columns, a number that the raw loop's arrays and inner loops rely on. Row 3 comes out as
// 3, 21 and "row 3".
constexpr char kQuery[] = "SELECT N, N * 7, 'row ' || N FROM B";

// A private database with its services file; removed at exit.
struct Environment {
    Environment()
    {
        path = BenchTempDir("dpk_fetch_bench_");
        std::string db = path + "/db.db", error;
        CVN_SetCheapPasswordHashing(true);
        const std::string script = "CREATE TABLE B (N NUMBER);\n"
                                   "INSERT INTO B WITH RECURSIVE C (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 "
                                   "FROM C WHERE I < " +
            std::to_string(kRows) + ")\n  SELECT I FROM C;\n";
        if (CVN_CreateDatabase(db, script, "SCOTT", &error) != 0 || CVN_AddUser(db, "SCOTT", "tiger", &error) != 0)
            std::abort();
        std::ofstream(path + "/services") << "db = " << db << "\n";
        setenv("CVN_SERVICES", (path + "/services").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        Tcl_FindExecutable(nullptr);  // Tcl's objects need its subsystems
    }
    ~Environment()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

Environment& environment()
{
    static Environment e;
    return e;
}

void BM_CvnfetchPerRowScript(benchmark::State& state)
{
    environment();
    Tcl_Interp* interp = Tcl_CreateInterp();
    initDatabaseCommands(interp);
    if (Tcl_Eval(interp, "set l [cvnlogon scott/tiger@db]; set c [cvnopen $l]") != TCL_OK)
        std::abort();
    // rows is emptied first, so the count covers one iteration only. llength comes last because
    // its value becomes the interpreter's result, which the loop compares with kRows.
    std::string script = std::string("set rows {}; cvnsql $c {") + kQuery +
        "}; cvnfetch $c {lappend rows @0}; "
        "llength $rows";
    for (auto _ : state) {
        if (Tcl_EvalEx(interp, script.c_str(), -1, 0) != TCL_OK || std::atoi(Tcl_GetStringResult(interp)) != kRows)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    Tcl_DeleteInterp(interp);
}
BENCHMARK(BM_CvnfetchPerRowScript)->Unit(benchmark::kMillisecond);

void BM_RawFetchArrayToTclList(benchmark::State& state)
{
    environment();
    CVN_Logon logon;
    if (logon.LogOn("scott/tiger@db") != 0)
        std::abort();
    // Each column gets one buffer of 10 * 41 = 410 bytes, and the value of row r starts at r *
    // kWidth, so row 3 starts at byte 123.
    constexpr int kBlock = 10, kWidth = 41;
    for (auto _ : state) {
        CVN_Cursor cursor;
        cursor.Open(logon);
        cursor.Parse(kQuery);
        std::array<std::array<char, kBlock * kWidth>, 3> data{};
        std::array<std::array<std::uint32_t, kBlock>, 3> lengths{};
        for (int i = 0; i < 3; ++i)
            cursor.DefineArray(i + 1, data[i].data(), kWidth, CVN_EXT_STRING, kBlock, nullptr, lengths[i].data());
        cursor.Execute();
        Tcl_Obj* rows = Tcl_NewListObj(0, nullptr);
        // A new Tcl object has a reference count of zero. Holding one reference here lets the
        // release at the end of the iteration free the list together with its rows.
        Tcl_IncrRefCount(rows);
        int delivered = 0, code = 0;
        // The rows of a block are appended before the code is tested, so a last block that arrives
        // with a nonzero code still counts.
        do {
            code = cursor.FetchArray(kBlock, &delivered);
            for (int r = 0; r < delivered; ++r) {
                Tcl_Obj* row = Tcl_NewListObj(0, nullptr);
                for (int i = 0; i < 3; ++i)
                    Tcl_ListObjAppendElement(nullptr, row, Tcl_NewStringObj(&data[i][r * kWidth], lengths[i][r]));
                Tcl_ListObjAppendElement(nullptr, rows, row);
            }
        } while (code == 0);
        int count = 0;
        Tcl_ListObjLength(nullptr, rows, &count);
        if (count != kRows)
            std::abort();
        Tcl_DecrRefCount(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawFetchArrayToTclList)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()

// The road's analysis (zetune's example rules, zetune_analysis.krl, run by
// ZETU_Road::Analyse) of a session whose workload holds 1,000, 10,000 and
// 50,000 distinct statements over OE and HR collected from a copy of the
// demo instance. Aim: growing with the workload, 50,000 statements analysed
// in under a minute of CPU.
//
// The reference is the statement analysis alone, as the rules call it:
// ZESM_Sql::Analyze of each of the session's statements, in one repository
// transaction. What the rules add to it (walking the statements, the
// columns they compare, the recommendations) is the difference.
//
// The collection of a workload of ten requests appended to such a session
// (ZETU_Road::ImportWorkload, a KWF file of an application of its own
// through the collection driver, which then analyses the statements whose
// analysis the collection left out of date) against the same import
// followed by the analysis of every statement of the session, as the
// driver analysed them before it looked at which were out of date.
//
//   build/bin/zetu_analysis_bench     (taskset -c N for one core)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zemm_message.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zetu_road.h"
#include "zeur_user_rule.h"
#include "zeva_int.h"

namespace {

// Distinct statements the demo programs could send: each template with a
// literal of its own, cycling over tables of both schemas.
std::string Statement(long i)
{
    const std::string n = std::to_string(i);
    switch (i % 5) {
    case 0: return "SELECT CUST_LAST_NAME FROM OE.CUSTOMERS WHERE CUSTOMER_ID = " + n;
    case 1: return "SELECT ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = " + n + " ORDER BY ORDER_DATE";
    case 2: return "SELECT QUANTITY FROM OE.ORDER_ITEMS WHERE PRODUCT_ID = " + n;
    case 3: return "UPDATE OE.INVENTORIES SET QUANTITY_ON_HAND = 0 WHERE PRODUCT_ID = " + n + " AND WAREHOUSE_ID = 1";
    default: return "SELECT LAST_NAME FROM HR.EMPLOYEES WHERE DEPARTMENT_ID = " + n;
    }
}

// A workload file of n requests, 100 to a transaction, each a statement of
// its own.
std::string WorkloadFile(const std::string& dir, long n)
{
    const std::string path = dir + "/workload.kwf";
    std::ofstream out(path);
    out << "WORKLOAD FOR TUNING_SESSION 'BENCH';\n\nAPPLICATION 'APPL' IMPORTANCE 5;\n"
           "BUSINESS_UNIT 'UNIT' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n";
    for (long i = 0; i < n; ++i) {
        if (i % 100 == 0)
            out << "TRANSACTION 'T" << i / 100 << "' FREQUENCY 1 IMPORTANCE 5;\n";
        out << "REQUEST 'R" << i << "' FREQUENCY 1 IMPORTANCE 5\n" << Statement(i) << ";\n";
    }
    return path;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "zetu_analysis_bench: %s\n", what);
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        std::fprintf(stderr, "  %s\n", std::string(ZEMM_Message::Pending(i)->Message().View()).c_str());
    std::abort();
}

// A repository with one road session collected from a copy of the demo
// instance and a workload of n distinct statements.
struct Fixture {
    BenchRepository repository{"zetu_analysis_bench_"};
    ZETU_Road road;
    std::vector<long> statements;

    explicit Fixture(long n)
    {
        const std::string demo = repository.dir + "/demo.db";
        std::filesystem::copy_file(ZE_DEMO_DIR "/demo.db", demo);
        std::ofstream(repository.dir + "/services", std::ios::app) << "demo = " << demo << "\n";
        ZEOB_Instance target;
        target.Username(ZEST_String("SYSTEM"));
        target.Password(ZEST_String("manager"));
        target.ServiceName(ZEST_String("demo"));
        try {
            // The default rules from the library directory, as at a first
            // log-on.
            setenv("kb_activate_style", "binary", 1);
            setenv("kb_binary_extension", ".kbb", 1);
            ZEUR_User_rule::Load_default_rules();
            ZEDB_ReadWriteRepositoryTxn txn;
            road.NewSession("BENCH", {{"direct", target}});
            road.Collect();
            road.ImportWorkload(WorkloadFile(repository.dir, n));
            txn.Commit();
        } catch (...) {
            Fail("the session could not be made");
        }
        if (road.CountWorkload().requests != n)
            Fail("the workload lost requests");
        ZEVA_Int session(static_cast<int32_t>(road.Session())), id(0);
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEDB_Values binds{&session};
        ZEDB_Values out{&id};
        txn.OpenStream(ZEST_String("SELECT DISTINCT ZE_SQL_ID FROM ZE_REQUEST WHERE ZE_TUNE = :1 ORDER BY ZE_SQL_ID"),
                       binds, out);
        while (txn.Select() == ZEDB_K_ROW)
            statements.push_back(id.Int());
        txn.Commit();
    }
};

Fixture& Session(long n)
{
    // One session at a time: the repository connection is the process's.
    static long size = 0;
    static std::unique_ptr<Fixture> fixture;
    if (!fixture || size != n) {
        fixture.reset();
        fixture = std::make_unique<Fixture>(n);
        size = n;
    }
    return *fixture;
}

// The example rules from the installed rule file, as zetune runs them.
void UseExampleRules()
{
    setenv("kb_activate_style", "source", 1);
    setenv("kb_source_library", ZETUNE_RULES_DIR, 1);
    setenv("kb_source_extension", ".krl", 1);
    setenv("kb_rule_bootstrap_file", "zetune_analysis", 1);
    setenv("kb_rule_bootstrap_command", "zetune_analysis ();", 1);
}

void BM_RoadAnalysis(benchmark::State& state)
{
    Fixture& f = Session(state.range(0));
    UseExampleRules();
    for (auto _ : state) {
        try {
            f.road.Analyse();
        } catch (...) {
            Fail("the analysis failed");
        }
    }
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

// Reference: the statement analysis of the same statements alone.
void BM_StatementAnalysisAlone(benchmark::State& state)
{
    Fixture& f = Session(state.range(0));
    for (auto _ : state) {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (long id : f.statements) {
            ZESM_Sql sql;
            sql.Id(id);
            sql.Select();
            sql.Tune(f.road.Session());
            sql.Analyze();
        }
        txn.Commit();
    }
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
}  // namespace

// A KWF file of ten requests of an application of its own (APPENDED<round>):
// statements the session does not hold yet.
std::string AppendedFile(const std::string& dir, long round)
{
    const std::string path = dir + "/appended.kwf";
    std::ofstream out(path);
    out << "WORKLOAD FOR TUNING_SESSION 'BENCH';\n\nAPPLICATION 'APPENDED" << round
        << "' IMPORTANCE 5;\nBUSINESS_UNIT 'UNIT' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
           "TRANSACTION 'T' FREQUENCY 1 IMPORTANCE 5;\n";
    for (long i = 0; i < 10; ++i)
        out << "REQUEST 'R" << i << "' FREQUENCY 1 IMPORTANCE 5\n" << Statement(1000000 * (round + 1) + i) << ";\n";
    return path;
}

long g_round = 0;

void BM_AppendTenRequests(benchmark::State& state)
{
    Fixture& f = Session(state.range(0));
    for (auto _ : state) {
        const std::string file = AppendedFile(f.repository.dir, ++g_round);
        try {
            ZEDB_ReadWriteRepositoryTxn txn;
            f.road.ImportWorkload(file);
            txn.Commit();
        } catch (...) {
            Fail("the appended workload could not be collected");
        }
    }
}

// Reference: the same import, then every statement of the session's valid
// requests analysed again, by the statements and in the scopes the driver
// analysed them with after each collection before it looked at which were
// out of date.
void BM_AppendTenRequestsAnalysingAll(benchmark::State& state)
{
    Fixture& f = Session(state.range(0));
    for (auto _ : state) {
        const std::string file = AppendedFile(f.repository.dir, ++g_round);
        try {
            ZEDB_ReadWriteRepositoryTxn txn;
            f.road.ImportWorkload(file);
            ZEVA_Int session(static_cast<int32_t>(f.road.Session())), id(0);
            std::vector<long> all;
            {
                ZEDB_ReadOnlyRepositoryTxn read;
                ZEDB_Values binds{&session};
                ZEDB_Values out{&id};
                read.OpenStream(ZEST_String("SELECT DISTINCT R.ZE_SQL_ID FROM ZE_REQUEST R, ZE_OBJECT O WHERE "
                                            "R.ZE_TUNE = :1 AND R.ZE_SQL_ID > 0 AND O.ZE_ID = R.ZE_REQUEST AND "
                                            "(O.ZE_STATUS & 1) = 0 ORDER BY R.ZE_SQL_ID"),
                                binds, out);
                while (read.Select() == ZEDB_K_ROW)
                    all.push_back(id.Int());
                read.CloseStream();
                read.Commit();
            }
            ZESM_LookupScope lookups;
            for (long statement : all) {
                ZESM_Sql sql;
                sql.Id(statement);
                sql.Select();
                sql.Tune(f.road.Session());
                ZEMM_DiscardScope quietly;
                try {
                    sql.Analyze();
                } catch (const ZEEX_Exception& e) {
                    quietly.RethrowCancel(e);
                }
            }
            txn.Commit();
        } catch (...) {
            Fail("the appended workload could not be collected");
        }
    }
}

// Each size's session is made once and measured both ways before the next.
int main(int argc, char** argv)
{
    setenv("cvnqel_zelib", ZE_LIB_DIR "/", 1);
    for (long n : BenchSmoke() ? std::vector<long>{20} : std::vector<long>{1000, 10000, 50000}) {
        benchmark::RegisterBenchmark("BM_RoadAnalysis", BM_RoadAnalysis)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_StatementAnalysisAlone", BM_StatementAnalysisAlone)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_AppendTenRequests", BM_AppendTenRequests)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_AppendTenRequestsAnalysingAll", BM_AppendTenRequestsAnalysingAll)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    return BenchMain(argc, argv);
}

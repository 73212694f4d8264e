// The KWF import and export: a workload definition of 10,000 requests (100
// transactions of 100, a 200-character statement over the schema's tables
// each) imported by ZEWK_Workload::Work_import_kwf, against a raw loop that
// prepares the same statements as the call interface translates them
// (sqlite3_prepare_v2 on a database holding the same tables) and writes the
// same ZE_OBJECT, ZE_SQL and ZE_REQUEST rows in one transaction; and the
// workload exported by ZEWK_Workload::Export, against a raw select of the
// same rows written with snprintf and fwrite. Apart from the pairs, one
// transaction of 4,000 and of 40,000 requests exported: counter
// peak_growth_mb, what the export adds to the resident memory at its peak,
// which stays flat as the transaction grows (its requests are written as
// they are read).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "bench_workload.h"
#include "zewk_objects.h"

namespace {

long Requests()
{
    return BenchSmoke() ? 100 : 10000;
}

std::string Text(long i)
{
    return "SELECT O.ORDER_ID, O.TOTAL, I.PRODUCT_ID, I.QUANTITY, I.PRICE FROM APP.ORDERS O, APP.ITEMS I "
           "WHERE I.ORDER_ID = O.ORDER_ID AND O.CUSTOMER_ID = " +
        std::to_string(i) + " AND O.STATUS IN (1, 2, 3) AND I.QUANTITY > " + std::to_string(i % 97) +
        " ORDER BY O.ORDER_ID DESC";
}

struct Fixture {
    BenchRepository repository{"zewk_import_bench_"};
    long session = BenchWorkloadSchema(4).session;
    std::vector<std::string> texts;
    std::string kwf;

    Fixture()
    {
        const long n = Requests();
        std::string text = "APPLICATION APPL;\nBUSINESS_UNIT PROG;\n";
        for (long i = 0; i < n; ++i) {
            texts.push_back(Text(i));
            if (i % 100 == 0)
                text += "TRANSACTION T" + std::to_string(i / 100) + " FREQUENCY 2;\n";
            text += "REQUEST R" + std::to_string(i) + " FREQUENCY 3\n" + texts.back() + ";\n";
        }
        kwf = repository.dir + "/bench.kwf";
        std::ofstream(kwf) << text;
    }

    ~Fixture() { std::remove(kwf.c_str()); }

    void Clear() const { BenchClearWorkload(); }

    void Import() const { Import(kwf); }

    void Import(const std::string& file) const
    {
        ZEWK_Workload w;
        w.Id(session);
        w.Parent(session);
        w.Mod(ZEOB_K_MOD_REPLACE);
        w.Work_import_kwf(ZEST_String(file.c_str()), 1);
    }
};

Fixture& The_fixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_KwfImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        f.Import();
    }
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_KwfImport)->Unit(benchmark::kMillisecond);

// The reference: each text translated and prepared on an engine database
// with the same tables, then the rows the import writes (an object row per
// application, program, transaction and request, a statement row, a
// request row), one transaction.
void BM_RawImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    BenchWorkloadEngine engine(4);
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* sql = nullptr;
    sqlite3_stmt* request = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
                       "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?,?,1,0,'',?,?,?,0)",
                       -1, &sql, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST, ZE_IMP, ZE_FREQ, ZE_ABS_IMP, ZE_ABS_FREQ, "
                       "ZE_SQL_ID) VALUES (?,?,5,3,5.0,3.0,?)",
                       -1, &request, nullptr);
    if (sql == nullptr || request == nullptr)
        std::abort();
    {
        BenchWorkloadObjects objects(db);
        for (auto _ : state) {
            state.PauseTiming();
            f.Clear();
            state.ResumeTiming();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            const long application = objects.Insert(f.session, 701, "APPL", 3, 0);
            const long program = objects.Insert(application, 702, "PROG", 3, 0);
            long transaction = 0;
            for (long i = 0; i < Requests(); ++i) {
                if (i % 100 == 0)
                    transaction = objects.Insert(program, 703, "T" + std::to_string(i / 100), 3, 0);
                const std::string& text = f.texts[static_cast<std::size_t>(i)];
                engine.Prepare(text);
                const ZEST_String hashed(text.c_str());
                const long statement = objects.Next_id();
                sqlite3_bind_int64(sql, 1, statement);
                sqlite3_bind_int64(sql, 2, static_cast<int64_t>(text.size()));
                sqlite3_bind_int64(sql, 3, static_cast<uint32_t>(hashed.ComputeHash()));
                sqlite3_bind_text(sql, 4, text.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(sql, 5, f.session);
                BenchDone(sql);
                const long id = objects.Insert(transaction, 704, "R" + std::to_string(i), 3, statement);
                sqlite3_bind_int64(request, 1, f.session);
                sqlite3_bind_int64(request, 2, id);
                sqlite3_bind_int64(request, 3, statement);
                BenchDone(request);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    for (sqlite3_stmt* s : {sql, request})
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_RawImport)->Unit(benchmark::kMillisecond);

void BM_KwfExport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    f.Clear();
    f.Import();
    const std::string out = f.repository.dir + "/export.kwf";
    for (auto _ : state) {
        ZEWK_Workload w;
        w.Id(f.session);
        w.Export(ZEST_String(out.c_str()));
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_KwfExport)->Unit(benchmark::kMillisecond);

// The reference: the requests' rows with their statements read in one
// select, each written as a request statement with snprintf and fwrite.
void BM_RawExport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    f.Clear();
    f.Import();
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT O.ZE_NAME, O.ZE_NUM_ATTR_01, O.ZE_NUM_ATTR_02, S.ZE_STATEMENT FROM ZE_OBJECT O, "
        "ZE_SQL S WHERE O.ZE_TYPE = 704 AND S.ZE_SQL_ID = O.ZE_NUM_ATTR_04 ORDER BY O.ZE_PARENT, O.ZE_ID",
        -1, &read, nullptr);
    if (read == nullptr)
        std::abort();
    const std::string out = f.repository.dir + "/raw.kwf";
    for (auto _ : state) {
        FILE* file = std::fopen(out.c_str(), "w");
        char buffer[4096];
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int n = std::snprintf(
                buffer, sizeof buffer, "\n    REQUEST '%s'\n        FREQUENCY %d\n        IMPORTANCE %d\n\n%s;\n\n",
                reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_int(read, 2),
                sqlite3_column_int(read, 1), reinterpret_cast<const char*>(sqlite3_column_text(read, 3)));
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), file);
        }
        sqlite3_reset(read);
        std::fclose(file);
    }
    std::remove(out.c_str());
    sqlite3_finalize(read);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_RawExport)->Unit(benchmark::kMillisecond);

// One transaction of state.range(0) requests exported; counter
// peak_growth_mb: the peak resident memory of the export over what was
// resident when it began (the import's freed memory handed back first).
void BM_KwfExportOneTransaction(benchmark::State& state)
{
    Fixture& f = The_fixture();
    const long n = state.range(0);
    const std::string in = f.repository.dir + "/one.kwf";
    {
        std::ofstream file(in);
        file << "APPLICATION APPL;\nBUSINESS_UNIT PROG;\nTRANSACTION T FREQUENCY 2;\n";
        for (long i = 0; i < n; ++i)
            file << "REQUEST R" << i << " FREQUENCY 3\n" << Text(i) << ";\n";
    }
    f.Clear();
    f.Import(in);
    const std::string out = f.repository.dir + "/one_export.kwf";
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        BenchResetPeak();
        const double before = BenchPeakMb();
        state.ResumeTiming();
        ZEWK_Workload w;
        w.Id(f.session);
        w.Export(ZEST_String(out.c_str()));
        growth = std::max(growth, BenchPeakMb() - before);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    f.Clear();
    state.counters["peak_growth_mb"] = growth;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_KwfExportOneTransaction)
    ->Apply(BenchSizes<100, 4000, 40000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}  // namespace

ZE_BENCH_MAIN();

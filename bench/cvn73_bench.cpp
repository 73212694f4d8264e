// Throughput of the CVN73 stand-in: fetching rows through a cursor with
// defines against a raw engine loop over the same table in the same run,
// translating statements of the Corvan dialect (uncached and cached),
// inserting with named against numbered binds, and a 16 MB LONG RAW written
// and read back against a raw engine loop on the same table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "cvn_dialect.h"

namespace {

const int kRows = BenchScale(1000000, 1000);

// The private directory of the benchmark databases and their services file,
// removed at exit.
struct Directory {
    Directory()
    {
        path = BenchTempDir("cvn73_bench_");
        services = path + "/services";
        setenv("CVN_SERVICES", services.c_str(), 1);
    }
    ~Directory()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Creates database `name`.db from `script` with user bench/pw and
    // registers it as service `name`; gives its path.
    std::string AddDatabase(const std::string& name, const char* script)
    {
        const std::string db = path + "/" + name + ".db";
        std::ofstream(services, std::ios::app) << name << " = " << db << "\n";
        std::string error;
        // The smoke run measures nothing: its log-ons take the cheapest hashing.
        if (BenchSmoke())
            CVN_SetCheapPasswordHashing(true);
        if (CVN_CreateDatabase(db, script, "BENCH", &error) != CVN_OK ||
            CVN_AddUser(db, "bench", "pw", &error) != CVN_OK)
            std::abort();
        return db;
    }
    std::string path, services;
};

Directory& Dir()
{
    static Directory d;
    return d;
}

// A database with kRows rows of (id, name, amount), made once per process.
struct Fixture {
    Fixture()
    {
        path = Dir().AddDatabase("bench", "CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER)");
        // The rows go in through the call interface: one statement re-executed
        // with binds by address, one transaction.
        CVN_Logon logon;
        if (logon.LogOn("bench/pw@bench") != CVN_OK)
            std::abort();
        CVN_Cursor c;
        c.Open(logon);
        c.Parse("INSERT INTO T (ID, NAME, AMOUNT) VALUES (:1, :2, :3)");
        std::int64_t id = 0;
        char name[32];
        double amount = 0;
        c.Bind(1, &id, 8, CVN_EXT_INTEGER);
        c.Bind(2, name, sizeof name, CVN_EXT_STRING);
        c.Bind(3, &amount, 8, CVN_EXT_FLOAT);
        for (id = 1; id <= kRows; ++id) {
            std::snprintf(name, sizeof name, "name %lld", static_cast<long long>(id));
            amount = static_cast<double>(id) * 1.5;
            if (c.Execute() != CVN_OK)
                std::abort();
        }
        logon.Commit();
    }
    std::string path;
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void BM_RawEngineFetch(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, AMOUNT FROM T", -1, &st, nullptr);
    std::int64_t sum = 0;
    char name[32];
    for (auto _ : state) {
        sqlite3_reset(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            const unsigned char* text = sqlite3_column_text(st, 1);
            int n = sqlite3_column_bytes(st, 1);
            std::memcpy(name, text, static_cast<std::size_t>(n < 31 ? n : 31));
            sum += static_cast<std::int64_t>(sqlite3_column_double(st, 2));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawEngineFetch)->Unit(benchmark::kMillisecond);

void BM_CursorFetch(benchmark::State& state)
{
    Data();
    CVN_Logon logon;
    logon.LogOn("bench/pw@bench");
    CVN_Cursor c;
    c.Open(logon);
    c.Parse("SELECT ID, NAME, AMOUNT FROM T");
    std::int64_t id = 0;
    char name[32];
    double amount = 0;
    std::int16_t ind[3];
    c.Define(1, &id, 8, CVN_EXT_INTEGER, &ind[0]);
    c.Define(2, name, sizeof name, CVN_EXT_STRING, &ind[1]);
    c.Define(3, &amount, 8, CVN_EXT_FLOAT, &ind[2]);
    std::int64_t sum = 0;
    for (auto _ : state) {
        c.Execute();
        while (c.Fetch() == CVN_OK)
            sum += id + static_cast<std::int64_t>(amount);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CursorFetch)->Unit(benchmark::kMillisecond);

// One-row selects as the object model issues them: parse (from the
// statement cache), bind, define, execute and fetch, close.
void BM_OneRowSelect(benchmark::State& state)
{
    Data();
    CVN_Logon logon;
    logon.LogOn("bench/pw@bench");
    std::int64_t key = 1, id = 0;
    char name[32];
    for (auto _ : state) {
        CVN_Cursor c;
        c.Open(logon);
        c.Parse("SELECT ID, NAME FROM T WHERE ID = :1");
        c.Bind(1, &key, 8, CVN_EXT_INTEGER);
        c.Define(1, &id, 8, CVN_EXT_INTEGER);
        c.Define(2, name, sizeof name, CVN_EXT_STRING);
        c.ExecuteAndFetch();
        key = key % kRows + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneRowSelect);

const char* const kStatements[] = {
    "SELECT ZE_ID,ZE_NAME,ZE_STR_ATTR_01,ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY "
    "ZE_NAME ASC",
    "UPDATE ZE_OBJECT SET ZE_STATUS=:1, ZE_NEW_OBJECT=:3, ZE_MOD_DATE=SYSDATE WHERE ZE_ID=:2",
    "SELECT C.ZE_TABLE,E.ZE_VERB,R.ZE_ABS_FREQ,R.ZE_ABS_IMP,R.ZE_REQUEST FROM ZE_REQUEST R, ZE_SQL_EXPRESSION E, "
    "ZE_SQL_CONTEXT C WHERE R.ZE_TUNE=:1 AND R.ZE_SQL_ID = C.ZE_SQL_ID (+) AND R.ZE_SQL_ID = E.ZE_SQL_ID (+) "
    "ORDER BY R.ZE_IMP DESC, R.ZE_ABS_IMP DESC, C.ZE_TABLE ASC",
    "SELECT BYTES/2048,EXTENTS FROM SYS.DBA_SEGMENTS@PROD WHERE OWNER=:1 AND SEGMENT_NAME=:2",
    "SELECT ZE_REP_CONTROL_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL",
    "DELETE FROM ZE_KB_AUDIT WHERE ZE_ID = :1 AND ROWNUM <= :2",
};

void BM_TranslateUncached(benchmark::State& state)
{
    const char* sql = kStatements[state.range(0)];
    CVN_Translation tr;
    std::string error;
    for (auto _ : state) {
        if (CVN_TranslateSql(sql, &tr, &error) != CVN_OK)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(tr.statements.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateUncached)->DenseRange(0, 5);

void BM_TranslateCached(benchmark::State& state)
{
    const char* sql = kStatements[state.range(0)];
    int code = 0;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(CVN_TranslateCached(sql, &code, &error));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateCached)->Arg(0)->Arg(2);

std::vector<char> LongValue();

// The database of the console's forms: an empty table for inserts, a row
// with a LONG RAW column that holds a 16 MB value once already (so that
// neither side of the comparison pays for growing the file).
std::string MakeFormsDatabase()
{
    const std::string path =
        Dir().AddDatabase("forms",
                          "CREATE TABLE N (A NUMBER, B VARCHAR2(30), C NUMBER);\n"
                          "CREATE TABLE L (ID NUMBER PRIMARY KEY, PIC LONG RAW);\nINSERT INTO L VALUES (1, NULL);\n");
    CVN_Logon logon;
    CVN_Cursor c;
    const std::vector<char> bytes = LongValue();
    if (logon.LogOn("bench/pw@forms") != CVN_OK || c.Open(logon) != CVN_OK ||
        c.Parse("UPDATE L SET PIC = :1 WHERE ID = 1") != CVN_OK ||
        c.Bind(1, bytes.data(), static_cast<int>(bytes.size()), CVN_EXT_LONG_RAW) != CVN_OK || c.Execute() != CVN_OK ||
        logon.Commit() != CVN_OK)
        std::abort();
    return path;
}

const std::string& FormsDatabase()
{
    static const std::string path = MakeFormsDatabase();
    return path;
}

const int kInserts = BenchScale(100000, 100);

// 100,000 inserts of one statement re-executed with three binds, in one
// transaction (rolled back, so the table stays empty): by number (arg 0)
// against by name (arg 1). Names are resolved at parse, so the two match.
void BM_InsertBinds(benchmark::State& state)
{
    FormsDatabase();
    const bool named = state.range(0) == 1;
    CVN_Logon logon;
    if (logon.LogOn("bench/pw@forms") != CVN_OK)
        std::abort();
    CVN_Cursor c;
    c.Open(logon);
    std::int64_t a = 0;
    char b[32];
    double amount = 0;
    if (named) {
        c.Parse("INSERT INTO N (A, B, C) VALUES (:a, :b, :c)");
        c.BindByName(":a", &a, 8, CVN_EXT_INTEGER);
        c.BindByName(":b", b, sizeof b, CVN_EXT_STRING);
        c.BindByName(":c", &amount, 8, CVN_EXT_FLOAT);
    } else {
        c.Parse("INSERT INTO N (A, B, C) VALUES (:1, :2, :3)");
        c.Bind(1, &a, 8, CVN_EXT_INTEGER);
        c.Bind(2, b, sizeof b, CVN_EXT_STRING);
        c.Bind(3, &amount, 8, CVN_EXT_FLOAT);
    }
    for (auto _ : state) {
        for (a = 1; a <= kInserts; ++a) {
            std::snprintf(b, sizeof b, "row %lld", static_cast<long long>(a));
            amount = static_cast<double>(a) * 0.5;
            if (c.Execute() != CVN_OK)
                std::abort();
        }
        logon.Rollback();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
    state.SetLabel(named ? "named" : "numbered");
}
BENCHMARK(BM_InsertBinds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const std::size_t kLongBytes = BenchScale<std::size_t>(16u << 20, 64u << 10);

std::vector<char> LongValue()
{
    std::vector<char> bytes(kLongBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >> 9));
    return bytes;
}

// A 16 MB value written into the LONG RAW column, committed, and read back,
// through the raw engine: bind_blob, column_blob and a copy to the buffer.
void BM_LongRawRawEngine(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(FormsDatabase().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "UPDATE L SET PIC = ?1 WHERE ID = 1", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "SELECT PIC FROM L WHERE ID = 1", -1, &select, nullptr);
    const std::vector<char> bytes = LongValue();
    std::vector<char> back(kLongBytes);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_blob64(update, 1, bytes.data(), bytes.size(), SQLITE_STATIC);
        if (sqlite3_step(update) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (sqlite3_step(select) != SQLITE_ROW ||
            static_cast<std::size_t>(sqlite3_column_bytes(select, 0)) != kLongBytes)
            std::abort();
        std::memcpy(back.data(), sqlite3_column_blob(select, 0), kLongBytes);
        sqlite3_reset(select);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLongBytes) * 2);
}
BENCHMARK(BM_LongRawRawEngine)->Unit(benchmark::kMillisecond);

// The same through the call interface: bind and define of type 24.
void BM_LongRawCursor(benchmark::State& state)
{
    FormsDatabase();
    CVN_Logon logon;
    if (logon.LogOn("bench/pw@forms") != CVN_OK)
        std::abort();
    CVN_Cursor update, select;
    update.Open(logon);
    select.Open(logon);
    const std::vector<char> bytes = LongValue();
    std::vector<char> back(kLongBytes);
    update.Parse("UPDATE L SET PIC = :1 WHERE ID = 1");
    update.Bind(1, bytes.data(), static_cast<int>(bytes.size()), CVN_EXT_LONG_RAW);
    select.Parse("SELECT PIC FROM L WHERE ID = 1");
    std::uint32_t got = 0;
    select.Define(1, back.data(), static_cast<int>(back.size()), CVN_EXT_LONG_RAW, nullptr, &got);
    for (auto _ : state) {
        if (update.Execute() != CVN_OK || logon.Commit() != CVN_OK)
            std::abort();
        if (select.ExecuteAndFetch() != CVN_OK || got != kLongBytes)
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLongBytes) * 2);
}
BENCHMARK(BM_LongRawCursor)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()

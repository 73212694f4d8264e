// Throughput of an instance's collection: the initialisation parameters of
// a synthetic instance with 5,000 parameters (one target stream, an update
// or insert per parameter into the repository) and 100 statistics samples
// of a duration collection (29 target queries, the begin row, a difference
// row and the sort rows per sample). The target is a copy of the demo
// instance whose V$PARAMETER holds the 5,000 parameters.
//
// Each collection runs against a raw engine loop in the same run that reads
// the same figures from the target's views and writes the same rows into
// the repository with prepared statements (no layer, no records, no
// messages). The ratio collection time / raw time is what the suite's
// layers cost over the engine. The fixture's directory is removed when the
// program ends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_repository.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeco_collect.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zest_string.h"
#include "zeva_int.h"

namespace {

const int kParameters = BenchScale(5000, 30);  // the demo instance has 25
const int kSamples = BenchScale(100, 2);

// Values bound by reference, as the object model binds its fields.
class Values {
public:
    Values(std::initializer_list<ZEEL_Element*> values)
    {
        for (ZEEL_Element* v : values)
            m_list.Append(v, ZELI_REFERENCE);
    }
    operator ZELI_List*() { return &m_list; }

private:
    ZELI_List m_list{ZELI_REFERENCE};
};

// A repository (service "bench", user bench/pw) with a session, database
// and instance row, and the demo instance (service "target") extended to
// 5,000 parameters, the target connected.
struct Fixture {
    Fixture()
    {
        dir = BenchTempDir("zess_bench_");
        // A copy of the demo instance the build made.
        std::filesystem::copy_file(std::string(ZE_DEMO_DIR) + "/demo.db", dir + "/demo.db");
        const std::string repo = dir + "/bench.db";
        std::string services = dir + "/services";
        std::ofstream(services) << "bench = " << repo << "\ntarget = " << dir << "/demo.db\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        BenchCreateRepository(repo);
        BenchConnectRepository();
        // 5,000 parameters in the target: its own 25 and synthetic ones.
        {
            ZEDB_Connection target;
            target.Open(nullptr, ZEST_String("system/manager@target"));
            const std::string fill = "INSERT INTO SYS.V$PARAMETER SELECT 1000 + N, 'synthetic_parameter_' || N, 3, "
                                     "TO_CHAR(N * 7), 'TRUE', 'synthetic' FROM SYS.CVN_N WHERE N <= " +
                std::to_string(kParameters - 25);
            Sql(target, fill);
        }
        session = Row(0, ZE_K_OBJ_TUNE_SESSION, "S");
        database = Row(session, ZE_K_OBJ_DATABASE, "DEMO");
        ZEOB_Instance target;
        target.Username(ZEST_String("SYSTEM"));
        target.Password(ZEST_String("manager"));
        target.ServiceName(ZEST_String("target"));
        collect.ConnectTarget(target);
    }
    ~Fixture()
    {
        collect.DisconnectTarget();
        ZEDB_ConnectionMgr::DisconnectRepository();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Sql(ZEDB_Connection& c, const std::string& sql)
    {
        struct Txn : ZEDB_ReadWriteTxn {
            explicit Txn(ZEDB_Connection& c) : ZEDB_ReadWriteTxn(c) { }
        } txn(c);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }
    static long Row(long parent, ze_type_t type, const char* name)
    {
        ZEOB_Base o;
        o.Parent(parent);
        o.Type(type);
        o.Name(ZEST_String(name));
        o.Insert();
        return o.Id();
    }
    long NewInstance()
    {
        static int n = 0;
        return Row(database, ZE_K_OBJ_INSTANCE, ("I" + std::to_string(++n)).c_str());
    }
    std::string dir;
    long session = 0, database = 0;
    ZECO_Collect collect;
};

std::unique_ptr<Fixture> g_fixture;

Fixture& Data()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// Raw engine connections to the fixture's repository and target, with the
// statements they prepared (finalised with them).
struct Raw {
    Raw()
    {
        repository = Open(Data().dir + "/bench.db");
        target = Open(Data().dir + "/demo.db");
        // The instance's views call the layer's functions: the database a
        // view lives in (here always the connection's own) and the reading
        // session's activity not yet added to V$SYSSTAT (a raw reader has
        // none). They answer what the layer answers, for the cost of a call.
        sqlite3_create_function_v2(
            target, "cvn_schema", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_text(ctx, "main", 4, SQLITE_STATIC); },
            nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(
            target, "cvn_session_stat", 2, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, 0); }, nullptr, nullptr,
            nullptr);
    }
    ~Raw()
    {
        for (sqlite3_stmt* st : statements)
            sqlite3_finalize(st);
        sqlite3_close(repository);
        sqlite3_close(target);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    static sqlite3* Open(const std::string& path)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), sqlite3_errmsg(db));
            std::abort();
        }
        sqlite3_busy_timeout(db, 30000);
        return db;
    }
    sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            std::abort();
        }
        statements.push_back(st);
        return st;
    }
    sqlite3_stmt* Repository(const std::string& sql) { return Prepare(repository, sql); }
    sqlite3_stmt* Target(const std::string& sql) { return Prepare(target, sql); }
    // Steps a statement that returns no row and resets it.
    void Done(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(st)));
            std::abort();
        }
        sqlite3_reset(st);
    }
    void Begin() { sqlite3_exec(repository, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
    void Commit() { sqlite3_exec(repository, "COMMIT", nullptr, nullptr, nullptr); }
    void TargetBegin() { sqlite3_exec(target, "BEGIN", nullptr, nullptr, nullptr); }
    void TargetCommit() { sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr); }
    // The local time as the layer stores a date, formatted once a second.
    const std::string& Now()
    {
        const std::time_t now = std::time(nullptr);
        if (now != m_last) {
            std::tm tm{};
            localtime_r(&now, &tm);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
            m_now = text;
            m_last = now;
        }
        return m_now;
    }

    sqlite3* repository = nullptr;
    sqlite3* target = nullptr;
    std::vector<sqlite3_stmt*> statements;

private:
    std::time_t m_last = 0;
    std::string m_now;
};

// Writes whole rows of a statistics table: every column bound (the date,
// the instance, a tablespace name, the figures in turn). An update writes
// the instance's row, an insert a new one.
class RowWriter {
public:
    RowWriter(Raw& raw, const char* table, bool update)
    {
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(raw.repository, (std::string("SELECT name FROM pragma_table_info('") + table + "')").c_str(),
                           -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW)
            m_columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
        sqlite3_finalize(info);
        std::string sql;
        if (update) {
            sql = std::string("UPDATE ") + table + " SET ";
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                sql += (c ? ", " : "") + m_columns[c] + " = ?" + std::to_string(c + 1);
            sql += " WHERE ZE_INSTANCE = ?" + std::to_string(m_columns.size() + 1);
        } else {
            sql = std::string("INSERT INTO ") + table + " (";
            std::string values;
            for (std::size_t c = 0; c < m_columns.size(); ++c) {
                sql += (c ? ", " : "") + m_columns[c];
                values += (c ? ", ?" : "?") + std::to_string(c + 1);
            }
            sql += ") VALUES (" + values + ")";
        }
        m_update = update;
        m_statement = raw.Repository(sql);
        m_raw = &raw;
    }
    void Write(long instance, const std::string& date, const double* figures, const char* name = "")
    {
        int f = 0;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const int n = static_cast<int>(c + 1);
            if (m_columns[c] == "ZE_COLLECT_DATE")
                sqlite3_bind_text(m_statement, n, date.c_str(), -1, SQLITE_STATIC);
            else if (m_columns[c] == "ZE_INSTANCE")
                sqlite3_bind_int64(m_statement, n, instance);
            else if (m_columns[c] == "ZE_TABLESPACE_NAME")
                sqlite3_bind_text(m_statement, n, name, -1, SQLITE_STATIC);
            else
                sqlite3_bind_double(m_statement, n, figures[f++ % 48]);
        }
        if (m_update)
            sqlite3_bind_int64(m_statement, static_cast<int>(m_columns.size() + 1), instance);
        m_raw->Done(m_statement);
    }

private:
    std::vector<std::string> m_columns;
    bool m_update = false;
    sqlite3_stmt* m_statement = nullptr;
    Raw* m_raw = nullptr;
};

// Rows of the table stored for the instance.
long Count(const char* table, long instance)
{
    ZEVA_Int id(static_cast<int32_t>(instance));
    ZEVA_Int n(-999);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String((std::string("SELECT COUNT(*) FROM ") + table + " WHERE ZE_INSTANCE = :1").c_str()),
               Values{&id}, Values{&n});
    txn.Commit();
    return n.Int();
}

void BM_CollectParameters(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        state.PauseTiming();
        const long instance = Data().NewInstance();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_InstanceParams p;
        p.Instance(instance);
        p.CollectByInstance();
        txn.Commit();
        state.PauseTiming();
        if (Count("ZE_INSTANCE_PARAMS", instance) != kParameters)
            state.SkipWithError("not every parameter was stored");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_CollectParameters)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The same rows written by a raw engine loop: the target's parameters read
// from its table, then per row the update that finds no row and the insert,
// the collection date bound as the layer's SYSDATE is.
void BM_ParametersRaw(benchmark::State& state)
{
    Data();
    Raw raw;
    sqlite3_stmt* read = raw.Target("SELECT NAME, VALUE, ISDEFAULT FROM \"V$PARAMETER\"");
    sqlite3_stmt* update = raw.Repository(
        "UPDATE ZE_INSTANCE_PARAMS SET ZE_STATUS = ?3, ZE_ISDEFAULT = ?4, ZE_VALUE = ?5, ZE_VALUE_RECOM = ?6, "
        "ZE_COLLECT_DATE = ?7 WHERE ZE_INSTANCE = ?1 AND ZE_NAME = ?2");
    sqlite3_stmt* insert = raw.Repository(
        "INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_TYPE, ZE_STATUS, ZE_ISDEFAULT, ZE_VALUE, "
        "ZE_VALUE_RECOM, ZE_COLLECT_DATE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (auto _ : state) {
        state.PauseTiming();
        const long instance = Data().NewInstance();
        state.ResumeTiming();
        raw.Begin();
        const std::string& date = raw.Now();
        while (sqlite3_step(read) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
            const char* isdefault = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
            const int flag = isdefault && std::strcmp(isdefault, "TRUE") == 0 ? 1 : 0;
            sqlite3_bind_int64(update, 1, instance);
            sqlite3_bind_text(update, 2, name, -1, SQLITE_STATIC);
            sqlite3_bind_int(update, 3, 6144);
            sqlite3_bind_int(update, 4, flag);
            sqlite3_bind_text(update, 5, value, -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 6, "-999", -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 7, date.c_str(), -1, SQLITE_STATIC);
            raw.Done(update);
            if (sqlite3_changes(raw.repository) == 0) {
                sqlite3_bind_int64(insert, 1, instance);
                sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
                sqlite3_bind_int(insert, 3, -999);
                sqlite3_bind_int(insert, 4, 6144);
                sqlite3_bind_int(insert, 5, flag);
                sqlite3_bind_text(insert, 6, value, -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 7, "-999", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 8, date.c_str(), -1, SQLITE_STATIC);
                raw.Done(insert);
            }
        }
        sqlite3_reset(read);
        raw.Commit();
        state.PauseTiming();
        if (Count("ZE_INSTANCE_PARAMS", instance) != kParameters)
            state.SkipWithError("not every parameter was stored");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_ParametersRaw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// 100 samples of a duration collection of one instance, the last closing
// it; items are the statistics rows stored (99 difference rows and 100
// sort rows).
void BM_CollectStatistics(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        state.PauseTiming();
        const long instance = Data().NewInstance();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 1; i <= kSamples; ++i) {
            ZEOB_InstanceStats s;
            s.Instance(instance);
            s.Database(Data().database);
            s.InstanceStatSamples(i == kSamples ? 999 : 2);
            s.InstanceStatInterval(60);
            s.CollectByInstance();
        }
        txn.Commit();
        state.PauseTiming();
        if (Count("ZE_INSTANCE_STATS", instance) != kSamples - 1)
            state.SkipWithError("not every difference row was stored");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (2 * kSamples - 1));
}
BENCHMARK(BM_CollectStatistics)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The same rows written by a raw engine loop, per sample: the target's
// figures read from the views the collection reads (V$SYSSTAT, V$STATNAME
// with the layer's functions answered as the layer answers them for this
// session), the begin row read and replaced, a difference row and the sort
// rows, every column of each row bound.
void BM_StatisticsRaw(benchmark::State& state)
{
    Data();
    static const char* const kQueries[] = {
        "SELECT AVG(SHARABLE_MEM) FROM \"V$DB_OBJECT_CACHE\"",
        "SELECT MAX(SEGMENT_SIZE), AVG(SEGMENT_SIZE), AVG(SEGMENT_SIZE * SEGMENT_SIZE) FROM \"V$ZEPOOLSEGS\"",
        "SELECT VALUE FROM \"V$INSTANCE\" WHERE KEY = 'STARTUP TIME - JULIAN'",
        "SELECT MAX(S.VALUE) FROM \"V$SESSTAT\" S, \"V$STATNAME\" N WHERE S.\"STATISTIC#\" = N.\"STATISTIC#\" AND "
        "N.NAME = 'opened cursors current'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'table scan blocks gotten'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'table scan rows gotten'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'table fetch by rowid'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'table scans (long tables)'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'table scans (short tables)'",
        "SELECT SUM(PINS), SUM(RELOADS) FROM \"V$LIBRARYCACHE\"",
        "SELECT REQUEST_FAILURES, LAST_FAILURE_SIZE, REQUESTS, REQUEST_MISSES, LAST_MISS_SIZE, MAX_FREE_SIZE, "
        "USED_COUNT, FREE_SPACE, USED_SPACE FROM \"V$SHARED_POOL_RESERVED\"",
        "SELECT SESSIONS_CURRENT, SESSIONS_HIGHWATER FROM \"V$LICENSE\"",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'physical reads'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'db block gets'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'consistent gets'",
        "SELECT COUNT(*) FROM \"V$SHARED_SERVER\"",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'redo buffer allocation retries'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'sorts (memory)'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'sorts (disk)'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'redo entries'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'summed dirty queue length'",
        "SELECT VALUE FROM \"V$SYSSTAT\" WHERE NAME = 'write requests'",
        "SELECT COUNT(*) FROM \"V$SESSION\" WHERE STATUS = 'ACTIVE' AND COMMAND > 0",
        "SELECT SUM(BYTES) FROM \"V$SGASTAT\"",
        "SELECT SUM(BYTES) FROM \"V$SGASTAT\" WHERE NAME LIKE 'kxfp%'  AND NAME NOT LIKE '%stats'",
        "SELECT HIT_RATIO FROM \"V$SYSTEM_CURSOR_CACHE\" WHERE OPENS > 0",
        "SELECT TOTAL_WAITS FROM \"V$SYSTEM_EVENT\" WHERE EVENT = 'free buffer waits'",
        "SELECT VALUE FROM \"V$PQ_SYSSTAT\" WHERE STATISTIC = 'Servers Busy'",
        "SELECT MAX(L.BYTES) FROM \"V$LOG\" L, \"V$LOGFILE\" L1 WHERE L.\"GROUP#\" = L1.\"GROUP#\" AND "
        "L.STATUS NOT IN ('DELETED', 'INVALID', 'STALE')",
    };
    Raw raw;
    std::vector<sqlite3_stmt*> queries;
    for (const char* sql : kQueries)
        queries.push_back(raw.Target(sql));
    sqlite3_stmt* sorts = raw.Target("SELECT TABLESPACE_NAME, EXTENT_HITS FROM \"V$SORT_SEGMENT\"");
    sqlite3_stmt* start =
        raw.Repository("SELECT ZE_INSTANCE_START_TIME FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = ?1");
    RowWriter begin_update(raw, "ZE_INSTANCE_STATS_BEGIN", true);
    RowWriter begin_insert(raw, "ZE_INSTANCE_STATS_BEGIN", false);
    RowWriter difference(raw, "ZE_INSTANCE_STATS", false);
    RowWriter sort_row(raw, "ZE_INSTANCE_SORT_STATS", false);
    sqlite3_stmt* end = raw.Repository("DELETE FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = ?1");
    double figures[48] = {};
    for (auto _ : state) {
        state.PauseTiming();
        const long instance = Data().NewInstance();
        state.ResumeTiming();
        raw.Begin();
        for (int i = 1; i <= kSamples; ++i) {
            const std::string& date = raw.Now();
            int f = 0;
            raw.TargetBegin();
            for (sqlite3_stmt* q : queries) {
                if (sqlite3_step(q) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(q) && f < 48; ++c)
                        figures[f++] = sqlite3_column_double(q, c);
                sqlite3_reset(q);
            }
            raw.TargetCommit();
            sqlite3_bind_int64(start, 1, instance);
            while (sqlite3_step(start) == SQLITE_ROW)
                figures[0] += sqlite3_column_double(start, 0);
            sqlite3_reset(start);
            begin_update.Write(instance, date, figures);
            if (sqlite3_changes(raw.repository) == 0)
                begin_insert.Write(instance, date, figures);
            if (i > 1)
                difference.Write(instance, date, figures);
            raw.TargetBegin();
            while (sqlite3_step(sorts) == SQLITE_ROW) {
                figures[1] = sqlite3_column_double(sorts, 1);
                sort_row.Write(instance, date, figures, reinterpret_cast<const char*>(sqlite3_column_text(sorts, 0)));
            }
            sqlite3_reset(sorts);
            raw.TargetCommit();
        }
        sqlite3_bind_int64(end, 1, instance);
        raw.Done(end);
        raw.Commit();
        state.PauseTiming();
        if (Count("ZE_INSTANCE_STATS", instance) != kSamples - 1)
            state.SkipWithError("not every difference row was stored");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(figures);
    state.SetItemsProcessed(state.iterations() * (2 * kSamples - 1));
}
BENCHMARK(BM_StatisticsRaw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}  // namespace

// The fixture goes before the program ends: its directory (about 17 MB) is
// removed with it.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = BenchRunSpecified();
    g_fixture.reset();
    return status;
}

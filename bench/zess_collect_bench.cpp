// Throughput of an instance's collection: the initialisation parameters of
// a synthetic instance with 5,000 parameters (one target stream, an update
// or insert per parameter into the repository) and 100 statistics samples
// of a duration collection (29 target queries, the begin row, a difference
// row and the sort rows per sample). The target is a copy of the demo
// instance whose V$PARAMETER holds the 5,000 parameters.
//
// Each collection runs against a replay of its database work alone in the
// same run: the same statements, through the same database layer, with the
// values bound directly (no records, no kind table, no messages). The ratio
// replay time / collection time is the share of the collection's time spent
// in the database layer; the rest is the object model's own work.
#include <benchmark/benchmark.h>

#include <cstdio>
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
#include "zeva_number.h"

namespace {

constexpr int kParameters = 5000;
constexpr int kSamples = 100;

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

Fixture& Data()
{
    static Fixture* f = new Fixture;
    return *f;
}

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
BENCHMARK(BM_CollectParameters)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same statements for the same rows: the target stream, then per row
// the update that finds no row and the insert.
void BM_ParametersDatabaseOnly(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        state.PauseTiming();
        ZEVA_Int instance(static_cast<int32_t>(Data().NewInstance()));
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEDB_ReadOnlyTargetTxn target;
        ZEST_String name, value, isdefault;
        ZEVA_Int status(6144), flag(1), type(-999);
        ZEST_String recom("-999");
        target.OpenStream(ZEST_String("SELECT NAME, VALUE, ISDEFAULT FROM V$PARAMETER"), nullptr,
                          Values{&name, &value, &isdefault});
        Values binds{&instance, &name, &status, &flag, &value, &recom};
        Values insert{&instance, &name, &type, &status, &flag, &value, &recom};
        while (target.Select() == 7083) {
            long rows = 0;
            txn.ExecuteSql(ZEST_String("UPDATE ZE_INSTANCE_PARAMS SET ZE_STATUS = :3, ZE_ISDEFAULT = :4, ZE_VALUE = "
                                       ":5, ZE_VALUE_RECOM = :6, ZE_COLLECT_DATE = SYSDATE WHERE ZE_INSTANCE = :1 "
                                       "AND ZE_NAME = :2"),
                           binds, &rows);
            if (rows == 0)
                txn.Insert(ZEST_String("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_TYPE, ZE_STATUS, "
                                       "ZE_ISDEFAULT, ZE_VALUE, ZE_VALUE_RECOM, ZE_COLLECT_DATE) VALUES (:1, :2, :3, "
                                       ":4, :5, :6, :7, SYSDATE)"),
                           insert);
        }
        target.CloseStream();
        target.Commit();
        txn.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_ParametersDatabaseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_CollectStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);

// The database work of the same 100 samples: the 29 target queries, the
// begin row's select and upsert, a 45-column insert and the sort stream with
// its inserts, all with the values bound directly.
void BM_StatisticsDatabaseOnly(benchmark::State& state)
{
    Data();
    static const char* const kQueries[] = {
        "SELECT TO_CHAR(SYSDATE,'MM/DD/YYYY HH24:MI:SS'),AVG(SHARABLE_MEM) FROM V$DB_OBJECT_CACHE",
        "SELECT MAX(SEGMENT_SIZE), AVG(SEGMENT_SIZE), STDDEV(SEGMENT_SIZE) FROM SYS.V$ZEPOOLSEGS",
        "SELECT VALUE FROM V$INSTANCE WHERE KEY = 'STARTUP TIME - JULIAN'",
        "SELECT MAX(VALUE) FROM V$SESSTAT S, V$STATNAME N  WHERE S.STATISTIC# = N.STATISTIC#  AND N.NAME = 'opened "
        "cursors current'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scan blocks gotten'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scan rows gotten'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table fetch by rowid'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scans (long tables)'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scans (short tables)'",
        "SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE",
        "SELECT REQUEST_FAILURES, LAST_FAILURE_SIZE, REQUESTS, REQUEST_MISSES, LAST_MISS_SIZE, MAX_FREE_SIZE, "
        "USED_COUNT, FREE_SPACE, USED_SPACE FROM V$SHARED_POOL_RESERVED",
        "SELECT SESSIONS_CURRENT, SESSIONS_HIGHWATER FROM V$LICENSE",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'physical reads'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'db block gets'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'consistent gets'",
        "SELECT COUNT(*) FROM V$SHARED_SERVER",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo buffer allocation retries'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'sorts (memory)'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'sorts (disk)'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo entries'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'summed dirty queue length'",
        "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'write requests'",
        "SELECT COUNT(*) FROM V$SESSION WHERE STATUS = 'ACTIVE' AND COMMAND > 0",
        "SELECT SUM(BYTES) FROM V$SGASTAT",
        "SELECT SUM(BYTES) FROM V$SGASTAT WHERE NAME LIKE 'kxfp%'  AND NAME NOT LIKE '%stats'",
        "SELECT HIT_RATIO FROM V$SYSTEM_CURSOR_CACHE WHERE OPENS > 0",
        "SELECT TOTAL_WAITS FROM V$SYSTEM_EVENT WHERE EVENT = 'free buffer waits'",
        "SELECT VALUE FROM V$PQ_SYSSTAT WHERE STATISTIC = 'Servers Busy'",
        "SELECT MAX(L.BYTES) FROM V$LOG L, V$LOGFILE L1 WHERE L.GROUP# = L1.GROUP# AND L.STATUS NOT IN ('DELETED', "
        "'INVALID', 'STALE')",
    };
    for (auto _ : state) {
        state.PauseTiming();
        ZEVA_Int instance(static_cast<int32_t>(Data().NewInstance()));
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEST_String date;
        ZEVANumber n[9];
        ZEVA_Int start(-999);
        for (int i = 1; i <= kSamples; ++i) {
            {
                ZEDB_ReadOnlyTargetTxn target;
                for (std::size_t q = 0; q < std::size(kQueries); ++q) {
                    const ZEST_String sql(kQueries[q]);
                    if (q == 0)
                        target.Select(sql, nullptr, Values{&date, &n[0]});
                    else if (q == 1)
                        target.Select(sql, nullptr, Values{&n[0], &n[1], &n[2]});
                    else if (q == 9 || q == 11)
                        target.Select(sql, nullptr, Values{&n[0], &n[1]});
                    else if (q == 10)
                        target.Select(sql, nullptr,
                                      Values{&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8]});
                    else
                        target.Select(sql, nullptr, Values{&n[0]});
                }
                target.Commit();
            }
            // The begin row: read, replace; a difference row; the sort row.
            long rows = 0;
            txn.Select(ZEST_String("SELECT ZE_INSTANCE_START_TIME FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = :1"),
                       Values{&instance}, Values{&start});
            txn.ExecuteSql(ZEST_String("UPDATE ZE_INSTANCE_STATS_BEGIN SET ZE_COLLECT_DATE = TO_DATE(:2, "
                                       "'MM/DD/YYYY HH24:MI:SS'), ZE_PHYSICAL_READS = :3 WHERE ZE_INSTANCE = :1"),
                           Values{&instance, &date, &n[0]}, &rows);
            if (rows == 0)
                txn.Insert(ZEST_String("INSERT INTO ZE_INSTANCE_STATS_BEGIN (ZE_COLLECT_DATE, ZE_INSTANCE, "
                                       "ZE_PHYSICAL_READS) VALUES (TO_DATE(:2, 'MM/DD/YYYY HH24:MI:SS'), :1, :3)"),
                           Values{&instance, &date, &n[0]});
            if (i > 1)
                txn.Insert(ZEST_String("INSERT INTO ZE_INSTANCE_STATS (ZE_COLLECT_DATE, ZE_INSTANCE, "
                                       "ZE_PHYSICAL_READS) VALUES (TO_DATE(:2, 'MM/DD/YYYY HH24:MI:SS'), :1, :3)"),
                           Values{&instance, &date, &n[0]});
            ZEDB_ReadOnlyTargetTxn target;
            ZEST_String tablespace;
            target.OpenStream(ZEST_String("SELECT TABLESPACE_NAME, EXTENT_HITS FROM V$SORT_SEGMENT"), nullptr,
                              Values{&tablespace, &n[1]});
            while (target.Select() == 7083)
                txn.Insert(ZEST_String("INSERT INTO ZE_INSTANCE_SORT_STATS (ZE_COLLECT_DATE, ZE_INSTANCE, "
                                       "ZE_TABLESPACE_NAME, ZE_EXTENT_HITS) VALUES (TO_DATE(:2, "
                                       "'MM/DD/YYYY HH24:MI:SS'), :1, :3, :4)"),
                           Values{&instance, &date, &tablespace, &n[1]});
            target.CloseStream();
            target.Commit();
        }
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = :1"), Values{&instance});
        txn.Commit();
    }
    state.SetItemsProcessed(state.iterations() * (2 * kSamples - 1));
}
BENCHMARK(BM_StatisticsDatabaseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

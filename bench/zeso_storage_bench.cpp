// Collection of one tablespace with 100,000 segments from a synthetic
// target (a database of its own with the dictionary tables the storage
// families read) into the repository: ZETS_CvnTablespace's collection
// (the tablespace row, its datafile, every segment read, collected and
// inserted) against a raw engine loop that reads the same dictionary rows
// and writes the same repository rows, in the same run. The ratio raw
// time / object time is what the object layer keeps of the engine's speed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zeco_target.h"
#include "zeob_base.h"
#include "zets_tablespace.h"

namespace {

// The number of segments; ZESO_SEGMENTS in the environment sets another.
int Segments()
{
    // Unset, zero, negative or non-numeric text falls through to BenchScale. atoi stops at the
    // first non-digit, so "5000x" counts as 5000.
    const char* s = std::getenv("ZESO_SEGMENTS");
    return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : BenchScale(100000, 100);
}
// Read once at start-up, so the fill loop and both benchmarks' item counts agree on one figure.
const int kSegments = Segments();

// DBA_SEGMENTS is created empty here and filled by Data. Its thirteen columns must keep this
// order, because the fill inserts by position. The index serves the lookup of segments by
// tablespace.
const char* const kTargetScript =
    "CREATE TABLE SYS.DBA_TABLESPACES (TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
    "MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, STATUS VARCHAR2(9), CONTENTS VARCHAR2(9));\n"
    "INSERT INTO SYS.DBA_TABLESPACES VALUES ('BIG', 10240, 10240, 1, 121, 50, 'ONLINE', 'PERMANENT');\n"
    "CREATE TABLE SYS.DBA_DATA_FILES (FILE_NAME VARCHAR2(257), FILE_ID NUMBER, TABLESPACE_NAME VARCHAR2(30), "
    "BYTES NUMBER);\n"
    "INSERT INTO SYS.DBA_DATA_FILES VALUES ('/u01/big01.dbf', 1, 'BIG', 1073741824);\n"
    "CREATE TABLE SYS.DBA_SEGMENTS (OWNER VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), SEGMENT_TYPE VARCHAR2(17), "
    "TABLESPACE_NAME VARCHAR2(30), BYTES NUMBER, EXTENTS NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, "
    "MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER);\n"
    "CREATE INDEX SYS.DBA_SEGMENTS_TS ON SYS.DBA_SEGMENTS (TABLESPACE_NAME);\n"
    "CREATE TABLE SYS.DBA_ROLLBACK_SEGS (SEGMENT_NAME VARCHAR2(30), OWNER VARCHAR2(6), STATUS VARCHAR2(16));\n";

// The repository and the synthetic target (service "target", user bench).
struct Data {
    Data() : repository("zeso_bench_"), target(BenchCreateTarget(repository, kTargetScript))
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction spans the whole fill. Without it SQLite would commit each of the inserts
        // on its own, which is far slower.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            // The inner block ends this statement's life before the COMMIT and the close below,
            // since sqlite3_close refuses a connection that still has unfinalised statements. Only
            // owner, name, type and bytes vary between rows.
            BenchStmt insert(db,
                             "INSERT INTO DBA_SEGMENTS VALUES (?1, ?2, ?3, 'BIG', ?4, 1, 10240, 10240, 1, 121, "
                             "50, 1, 1)");
            char name[32];
            for (int i = 0; i < kSegments; ++i) {
                // Zero padding makes name order match number order up to S999999, and each name is
                // distinct, so no two segments collide in the duplicate check.
                std::snprintf(name, sizeof name, "S%06d", i);
                // Multiples of ten are even, so SYSTEM owns tables only. Sizes run from 20480 to
                // 32768 bytes, which is 10 to 16 units of 2048. For i = 13 the row is S000013,
                // owner APP, an INDEX of 20480 + 2048 * 6 = 32768 bytes.
                insert.Text(1, i % 10 == 0 ? "SYSTEM" : "APP")
                    .Text(2, name)
                    .Text(3, i % 2 ? "INDEX" : "TABLE")
                    .Int(4, 20480 + 2048 * (i % 7))
                    .Run();
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Must stay declared before target: members are constructed in declaration order, and target's
    // initialiser is passed the repository.
    BenchRepository repository;
    std::string target;
};

Data& Shared()
{
    // Built on the first call and shared by both benchmarks afterwards, so the cost of filling the
    // target falls on whichever runs first, ahead of its timed loop.
    static Data data;
    return data;
}

void BM_ObjectCollectTablespace(benchmark::State& state)
{
    // Called for its effect: the target has to exist before the session below opens it.
    Shared();
    ZECO_TargetSession target;
    target.Open(ZEST_String("bench/pw@target"));
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass collects under a new database row, made while the clock is stopped, so rows
        // from an earlier pass have a different parent.
        const long database = BenchNewDatabase("object");
        state.ResumeTiming();
        ZETS_CvnTablespace cursor;
        cursor.Parent(database);
        cursor.Status(0x801);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
        cursor.CollectTargetTablespaces();
    }
    // Only segments count as items. The tablespace and datafile rows are written within the timed
    // part but left out, as in the raw loop, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kSegments);
}
// Fixed at one pass, since each pass adds a full set of rows and a second would write into a
// larger repository.
BENCHMARK(BM_ObjectCollectTablespace)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same dictionary rows read and the same repository rows written with
// the engine directly: per segment the duplicate check, the id and the
// object row, as ZEOB_Base::Insert does.
void BM_RawCollectTablespace(benchmark::State& state)
{
    Shared();
    sqlite3* repo = nullptr;
    sqlite3* dict = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &repo, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(Shared().target.c_str(), &dict, SQLITE_OPEN_READONLY, nullptr);
    // Waits up to 30 seconds for another connection's lock on the repository instead of failing at
    // once.
    sqlite3_busy_timeout(repo, 30000);
    BenchLogonSync(repo);
    {
        // The block destroys the prepared statements before the two connections are closed after
        // it.
        BenchStmt tablespaces(dict,
                              "SELECT TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                              "PCT_INCREASE, STATUS, CONTENTS FROM DBA_TABLESPACES ORDER BY TABLESPACE_NAME");
        BenchStmt files(dict,
                        "SELECT FILE_NAME, BYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = ?1 ORDER BY FILE_ID");
        BenchStmt segments(dict,
                           "SELECT OWNER, SEGMENT_NAME, SEGMENT_TYPE, BYTES, EXTENTS, INITIAL_EXTENT, "
                           "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS "
                           "FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = ?1 ORDER BY OWNER, SEGMENT_NAME");
        BenchObjectRows rows(repo);
        BenchStmt tablespaceRow(repo, "INSERT INTO ZE_TABLESPACE VALUES (" + BenchPlaceholders(1, 9) + ")");
        // Returns the new row's id, which the tablespace row then passes on as parent of its
        // datafiles and segments. An id of -1 marks the run as an error, so no rate is reported
        // for it.
        auto insert = [&](long parent, ze_type_t type, const std::string& name, long position, long status,
                          const std::vector<long>& nums, const std::vector<std::string>& texts) {
            const long id = rows.Insert(parent, type, name, position, status, nums, texts);
            if (id == -1)
                state.SkipWithError("duplicate");
            return id;
        };
        // Bytes to whole units of 2048, rounded down: the datafile's 1073741824 bytes become
        // 524288.
        const auto units = [](double bytes) { return static_cast<long>(std::floor(bytes / 2048.0)); };
        for (auto _ : state) {
            state.PauseTiming();
            const long database = BenchNewDatabase("raw");
            state.ResumeTiming();
            // IMMEDIATE takes the write lock at the start rather than at the first insert.
            sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            long position = 0;
            while (tablespaces.Step()) {
                const std::string name = tablespaces.ColumnText(0);
                // Tablespace positions count from 0, datafile positions from 1, and segments all
                // get 0. The extent sizes stay in bytes here, unlike datafile and segment sizes.
                const long ts = insert(
                    database, ZE_K_OBJ_TABLESPACE, name, position++, 0x800,
                    {5L, 1, static_cast<long>(tablespaces.ColumnReal(1)), static_cast<long>(tablespaces.ColumnReal(2))},
                    {});
                // Column 1 repeats the id of the object row just inserted, so that insert has to
                // come first.
                tablespaceRow.Int(1, ts).Int(2, database).Text(3, name).Int(4, 0);
                for (int n = 5; n <= 9; ++n)
                    tablespaceRow.Int(n, -999);
                tablespaceRow.Run();
                long number = 0;
                files.Text(1, name);
                while (files.Step())
                    insert(ts, ZE_K_OBJ_DATAFILE, files.ColumnText(0), ++number, 0, {units(files.ColumnReal(1))},
                           {name});
                segments.Text(1, name);
                while (segments.Step()) {
                    const std::string owner = segments.ColumnText(0);
                    const std::string kind = segments.ColumnText(2);
                    // Any type other than TABLE takes the index suffix, and the number 2 below.
                    // Segment 10 becomes SYSTEM.S000010_TBL and segment 13 APP.S000013_IDX.
                    const std::string qualified =
                        owner + "." + segments.ColumnText(1) + (kind == "TABLE" ? "_TBL" : "_IDX");
                    // The numbers and texts are stored by position, so their order matters. Only
                    // the segment's size is converted to units; its initial and next extents stay
                    // in bytes.
                    insert(ts, ZE_K_OBJ_SEGMENT, qualified, 0, 0,
                           {database, kind == "TABLE" ? 3L : 2L, units(segments.ColumnReal(3)),
                            static_cast<long>(segments.ColumnReal(4)), 1, static_cast<long>(segments.ColumnReal(5)),
                            static_cast<long>(segments.ColumnReal(6)), static_cast<long>(segments.ColumnReal(7)),
                            static_cast<long>(segments.ColumnReal(8)), static_cast<long>(segments.ColumnReal(9)),
                            static_cast<long>(segments.ColumnReal(10)), static_cast<long>(segments.ColumnReal(11))},
                           {name, owner, segments.ColumnText(1)});
                }
                // Each tablespace is committed on its own and a new transaction opened for the
                // next. The COMMIT after the loop closes the last one, which is empty by then.
                sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            }
            sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(dict);
    sqlite3_close(repo);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
// One pass, like the object benchmark, so both times cover the same number of segments.
BENCHMARK(BM_RawCollectTablespace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZE_BENCH_MAIN()

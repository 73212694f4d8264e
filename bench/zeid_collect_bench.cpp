// Collection of 10,000 indexes of 1 to 4 key columns (2,500 tables of one
// owner, four indexes each) from a synthetic target (a database of its own
// with the dictionary tables the index collection reads) into the
// repository: ZEID_CvnIndex::CollectTargetIndexes per table (the table's
// index names, then per index its definition, segment figures and key
// columns read and the object, index and key-column rows written), against
// a raw engine loop in the same run that reads the same dictionary rows and
// writes the same repository rows with prepared statements. Both commit the
// repository at the same points: after every commit_interval-th index of a
// table and after each table's last. The ratio raw time / object time is
// what the object layer keeps of the engine's speed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zest_string.h"

namespace {

const int kTables = BenchScale(2500, 3);
constexpr int kIndexesPerTable = 4;
const int kIndexes = kTables * kIndexesPerTable;

// The dictionary tables with the indexes a real dictionary looks them up
// by: each object by its name, and a table's indexes by the table in name
// order (the per-table listings read them so: without the name in that
// index the engine walks every index of the owner for each table, and the
// collection and its reference grow with the square of the tables).
const char* const kTargetScript =
    "CREATE TABLE SYS.DBA_INDEXES (OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
    "TABLE_NAME VARCHAR2(30), TABLE_TYPE VARCHAR2(11), UNIQUENESS VARCHAR2(9), INI_TRANS NUMBER, MAX_TRANS NUMBER, "
    "PCT_FREE NUMBER, DISTINCT_KEYS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, NEXT_EXTENT "
    "NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS "
    "NUMBER);\n"
    "CREATE INDEX SYS.DBA_INDEXES_NAME ON SYS.DBA_INDEXES (OWNER, INDEX_NAME);\n"
    "CREATE INDEX SYS.DBA_INDEXES_TABLE ON SYS.DBA_INDEXES (OWNER, TABLE_NAME, INDEX_NAME);\n"
    "CREATE TABLE SYS.DBA_IND_COLUMNS (INDEX_OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30), TABLE_OWNER "
    "VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30), COLUMN_POSITION NUMBER, DESCEND "
    "VARCHAR2(4));\n"
    "CREATE INDEX SYS.DBA_IND_COLUMNS_NAME ON SYS.DBA_IND_COLUMNS (INDEX_OWNER, INDEX_NAME);\n"
    "CREATE TABLE SYS.DBA_TAB_COLUMNS (OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30), "
    "DATA_TYPE VARCHAR2(9), DATA_LENGTH NUMBER);\n"
    "CREATE INDEX SYS.DBA_TAB_COLUMNS_NAME ON SYS.DBA_TAB_COLUMNS (OWNER, TABLE_NAME, COLUMN_NAME);\n"
    "CREATE TABLE SYS.DBA_SEGMENTS (OWNER VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), BYTES NUMBER, EXTENTS NUMBER);\n"
    "CREATE INDEX SYS.DBA_SEGMENTS_NAME ON SYS.DBA_SEGMENTS (OWNER, SEGMENT_NAME);\n"
    "CREATE TABLE SYS.DBA_CONSTRAINTS (OWNER VARCHAR2(30), CONSTRAINT_NAME VARCHAR2(30), TABLE_NAME "
    "VARCHAR2(30));\n"
    "CREATE INDEX SYS.DBA_CONSTRAINTS_TABLE ON SYS.DBA_CONSTRAINTS (OWNER, TABLE_NAME);\n";

const char* const kColumns[] = {"ORDER_ID", "CUSTOMER_ID", "ORDER_DATE", "STATUS"};
const char* const kTypes[] = {"NUMBER", "NUMBER", "DATE", "VARCHAR2"};
const int kLengths[] = {22, 22, 7, 10};

std::string TableName(int t)
{
    char name[16];
    std::snprintf(name, sizeof name, "T%04d", t);
    return name;
}

// The repository and the synthetic target (service "target", user bench).
struct Data {
    Data() : repository("zeid_collect_bench_"), target(BenchCreateTarget(repository, kTargetScript))
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            BenchStmt index(db,
                            "INSERT INTO DBA_INDEXES VALUES ('APP', ?1, 'APP', ?2, 'TABLE', ?3, 2, 255, 10, ?4, "
                            "'USERS', 20480, 20480, 1, 121, 50, 1, 1)");
            BenchStmt key(db, "INSERT INTO DBA_IND_COLUMNS VALUES ('APP', ?1, 'APP', ?2, ?3, ?4, ?5)");
            BenchStmt column(db, "INSERT INTO DBA_TAB_COLUMNS VALUES ('APP', ?1, ?2, ?3, ?4)");
            BenchStmt segment(db, "INSERT INTO DBA_SEGMENTS VALUES ('APP', ?1, ?2, ?3)");
            for (int t = 0; t < kTables; ++t) {
                const std::string table = TableName(t);
                for (int c = 0; c < 4; ++c)
                    column.Text(1, table).Text(2, kColumns[c]).Text(3, kTypes[c]).Int(4, kLengths[c]).Run();
                for (int i = 0; i < kIndexesPerTable; ++i) {
                    const std::string name = table + "_IX" + std::to_string(i);
                    index.Text(1, name).Text(2, table).Text(3, i == 0 ? "UNIQUE" : "NONUNIQUE").Int(4, 100 + t).Run();
                    segment.Text(1, name).Int(2, 20480 + 2048 * i).Int(3, 1 + i).Run();
                    // Key columns in an order other than the table's, the
                    // second of each key descending.
                    for (int c = 0; c <= i; ++c)
                        key.Text(1, name)
                            .Text(2, table)
                            .Text(3, kColumns[(c + i) % 4])
                            .Int(4, c + 1)
                            .Text(5, c == 1 ? "DESC" : "ASC")
                            .Run();
                }
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    BenchRepository repository;
    std::string target;
};

Data& Shared()
{
    static Data data;
    return data;
}

using Design = BenchSchema;

// A new session, database and schema APP for one round.
Design NewSchema(const char* tag)
{
    return BenchNewSchema(tag, "APP");
}

// The key-column rows stored under the database, and how many of them are
// descending.
struct Keys {
    long rows = 0, descending = 0;
};

Keys StoredIndexes(long database)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    BenchStmt count(db,
                    "SELECT COUNT(*), SUM(C.ZE_DESCENDING) FROM ZE_INDEX_COLUMN C, ZE_INDEX I WHERE C.ZE_INDEX = "
                    "I.ZE_INDEX AND I.ZE_DATABASE = ?1");
    count.Int(1, database).Step();
    const Keys keys{static_cast<long>(count.ColumnReal(0)), static_cast<long>(count.ColumnReal(1))};
    count.Step();
    sqlite3_close(db);
    return keys;
}

// The counters; an error unless every key column is stored with its
// direction (1 + 2 + 3 + 4 per table, three of them descending).
void Report(benchmark::State& state, const Keys& keys)
{
    state.counters["key_rows"] = static_cast<double>(keys.rows);
    state.SetItemsProcessed(state.iterations() * kIndexes);
    if (keys.rows != kTables * 10 || keys.descending != kTables * 3)
        state.SkipWithError("key columns missing or without their direction");
}

void BM_ObjectCollectIndexes(benchmark::State& state)
{
    Shared();
    ZECO_TargetSession target;
    target.Open(ZEST_String("bench/pw@target"));
    Keys keys;
    for (auto _ : state) {
        state.PauseTiming();
        const Design d = NewSchema("object");
        state.ResumeTiming();
        // As the collection driver: the repository changes of the run in one
        // transaction, committed at the collection's own points.
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int t = 0; t < kTables; ++t) {
            ZEID_CvnIndex cursor;
            cursor.Lschema(d.schema);
            cursor.Database(d.database);
            cursor.Lschema_name(ZEST_String("APP"));
            cursor.Default_lschema_name(ZEST_String("APP"));
            cursor.Table_name(ZEST_String(TableName(t).c_str()));
            cursor.Status(0x801);
            cursor.Flags(ZEID_K_NEW);
            cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
            cursor.CollectTargetIndexes();
        }
        txn.Commit();
        state.PauseTiming();
        keys = StoredIndexes(d.database);
        state.ResumeTiming();
    }
    Report(state, keys);
}
BENCHMARK(BM_ObjectCollectIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same dictionary rows read and the same repository rows written with
// the engine directly: per table the index names; per index its definition,
// its segment and its key columns read, the duplicate check, the id, the
// object row, the index row and the key-column rows.
void BM_RawCollectIndexes(benchmark::State& state)
{
    Shared();
    long interval = 0;
    if (const char* setting = std::getenv("commit_interval"))
        interval = std::atol(setting);
    if (interval < 2)
        interval = 1;
    sqlite3* repo = nullptr;
    sqlite3* dict = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &repo, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(Shared().target.c_str(), &dict, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(repo, 30000);
    BenchLogonSync(repo);
    Keys keys;
    {
        BenchStmt names(dict,
                        "SELECT INDEX_NAME, TABLE_TYPE FROM DBA_INDEXES WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND "
                        "TABLE_OWNER = ?1 AND INDEX_NAME NOT IN (SELECT CONSTRAINT_NAME FROM DBA_CONSTRAINTS "
                        "WHERE OWNER = ?1 AND TABLE_NAME = ?2) ORDER BY INDEX_NAME");
        BenchStmt definition(dict,
                             "SELECT TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, INI_TRANS, MAX_TRANS, "
                             "PCT_FREE, DISTINCT_KEYS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                             "MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS FROM DBA_INDEXES "
                             "WHERE OWNER = ?1 AND INDEX_NAME = ?2");
        BenchStmt segment(dict, "SELECT BYTES/2048, EXTENTS FROM DBA_SEGMENTS WHERE OWNER = ?1 AND SEGMENT_NAME = ?2");
        BenchStmt columns(dict,
                          "SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, A.DESCEND FROM DBA_IND_COLUMNS A, "
                          "DBA_TAB_COLUMNS B WHERE A.INDEX_OWNER = ?1 AND A.INDEX_NAME = ?2 AND A.TABLE_OWNER = ?3 "
                          "AND A.TABLE_NAME = ?4 AND B.OWNER = A.TABLE_OWNER AND B.TABLE_NAME = A.TABLE_NAME AND "
                          "B.COLUMN_NAME = A.COLUMN_NAME ORDER BY A.COLUMN_POSITION");
        BenchStmt exists(repo, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 AND ZE_NAME = ?3");
        BenchSequence next(repo);
        BenchStmt object(repo, BenchObjectInsertSql());
        BenchStmt indexRow(repo, "INSERT INTO ZE_INDEX VALUES (" + BenchPlaceholders(1, 46) + ")");
        BenchStmt keyRow(repo,
                         "INSERT INTO ZE_INDEX_COLUMN (ZE_LSCHEMA, ZE_INDEX, ZE_COLUMN, ZE_POSITION, "
                         "ZE_DIRECT_CNT, ZE_RANGE_CNT, ZE_COLUMN_NAME, ZE_SIZE, ZE_DESCENDING, ZE_DATATYPE, "
                         "ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_FLAGS) VALUES (" +
                             BenchPlaceholders(1, 16) + ")");
        char date[32] = "";
        for (auto _ : state) {
            state.PauseTiming();
            const Design d = NewSchema("raw");
            state.ResumeTiming();
            sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int t = 0; t < kTables; ++t) {
                const std::string table = TableName(t);
                std::vector<std::string> found;
                names.Text(1, "APP").Text(2, table);
                while (names.Step())
                    found.push_back(names.ColumnText(0));
                long count = 0;
                for (const std::string& name : found) {
                    if (exists.Int(1, d.schema).Int(2, ZE_K_OBJ_INDEX).Text(3, name).Run() != -1)
                        state.SkipWithError("duplicate");
                    const sqlite3_int64 id = next.Next();
                    // Definition and segment.
                    definition.Text(1, "APP").Text(2, name);
                    if (!definition.Step()) {
                        state.SkipWithError("no definition");
                        break;
                    }
                    const std::string owner = definition.ColumnText(0);
                    const std::string onTable = definition.ColumnText(1);
                    const bool unique = definition.ColumnText(3) == "UNIQUE";
                    std::vector<double> figures;
                    for (int c = 4; c <= 15; ++c)
                        figures.push_back(definition.ColumnReal(c));
                    const std::string tablespace = definition.ColumnText(8);
                    definition.Step();
                    segment.Text(1, "APP").Text(2, name);
                    double pages = 0, extents = 0;
                    if (segment.Step()) {
                        pages = segment.ColumnReal(0);
                        extents = segment.ColumnReal(1);
                        segment.Step();
                    }
                    // The object row.
                    object.Int(1, id).Int(2, d.schema).Int(3, ZE_K_OBJ_INDEX).Text(4, name).Int(5, count).Int(6, 0x800);
                    for (int n = 7; n <= 23; ++n)
                        object.Int(n, 0);
                    object.Int(9, d.database)
                        .Int(10, 0x1)
                        .Int(11, static_cast<long>(figures[0]))
                        .Int(12, static_cast<long>(figures[1]))
                        .Int(13, static_cast<long>(figures[2]))
                        .Int(14, static_cast<long>(pages))
                        .Int(15, static_cast<long>(extents));
                    for (int n = 24; n <= 30; ++n)
                        object.Null(n);
                    object.Text(24, owner).Text(25, tablespace).Text(29, name);
                    const std::time_t now = std::time(nullptr);
                    std::tm tm{};
                    localtime_r(&now, &tm);
                    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
                    object.Text(31, date);
                    object.Run();
                    // The index row.
                    indexRow.Int(1, d.database)
                        .Int(2, d.schema)
                        .Int(3, id)
                        .Text(4, name)
                        .Int(5, 0)
                        .Text(6, owner)
                        .Text(7, onTable)
                        .Int(8, 0x800);
                    for (int n = 9; n <= 20; ++n)
                        indexRow.Int(n, n == 20 ? static_cast<long>(figures[3]) : 0);
                    for (int n = 21; n <= 23; ++n)
                        indexRow.Real(n, 0.0);
                    for (int n = 24; n <= 26; ++n)
                        indexRow.Int(n, 0);
                    indexRow.Int(27, unique ? 0 : 1).Int(28, 0);
                    for (int n = 29; n <= 43; ++n)
                        indexRow.Int(n, -999);
                    for (int n = 44; n <= 46; ++n)
                        indexRow.Null(n);
                    indexRow.Run();
                    // The key columns in key order.
                    columns.Text(1, "APP").Text(2, name).Text(3, owner).Text(4, onTable);
                    long position = 0;
                    while (columns.Step()) {
                        const std::string type = columns.ColumnText(1);
                        const int datatype = type == "NUMBER" ? 2 : type == "DATE" ? 12 : 1;
                        keyRow.Int(1, d.schema)
                            .Int(2, id)
                            .Int(3, 0)
                            .Int(4, ++position)
                            .Int(5, 0)
                            .Int(6, 0)
                            .Text(7, columns.ColumnText(0))
                            .Int(8, static_cast<long>(columns.ColumnReal(2)))
                            .Int(9, columns.ColumnText(3) == "DESC" ? 1 : 0)
                            .Int(10, datatype);
                        for (int n = 11; n <= 15; ++n)
                            keyRow.Int(n, -999);
                        keyRow.Int(16, 0).Run();
                    }
                    if (++count % interval == 0) {
                        sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
                        sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                    }
                }
                sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            }
            sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
            state.PauseTiming();
            keys = StoredIndexes(d.database);
            state.ResumeTiming();
        }
    }
    sqlite3_close(dict);
    sqlite3_close(repo);
    Report(state, keys);
}
BENCHMARK(BM_RawCollectIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZE_BENCH_MAIN()

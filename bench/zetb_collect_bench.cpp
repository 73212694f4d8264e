// Collection of 10,000 tables (10 columns, a primary key with its index and
// two more indexes each, one owner) from a synthetic target (a database of
// its own with the dictionary tables the table collection reads) into the
// repository: ZETB_CvnTable::CollectTargetTables with the definitions (the
// owner's tables listed, then per table its definition, segment, columns,
// keys with their key columns and index, and its other indexes; the rows of
// the table, its columns, its key and its indexes written), against a raw
// engine loop in the same run that reads the same dictionary rows and writes
// the same repository rows with prepared statements. Both commit the
// repository after each table. The ratio raw time / object time is what the
// object layer keeps of the engine's speed. The schema pair does the same
// through the schema object (ZELS_Lschema::Collect of the owner, then its
// Delete) against the raw loop followed by a raw cascade delete of the same
// rows. ZETB_TABLES sets the number of tables (default 10,000) to see the
// growth.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zetb_table.h"

namespace {

constexpr int kColumns = 10;
constexpr int kIndexes = 3;  // the key's and two others

int Tables()
{
    static const int n = [] {
        const char* s = std::getenv("ZETB_TABLES");
        return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : BenchScale(10000, 5);
    }();
    return n;
}

// The dictionary tables with the indexes a real dictionary looks them up
// by: each object by its name, and a table's indexes by the table in name
// order (the per-table listings read them so: without the name in that
// index the engine walks every index of the owner for each table, and the
// collection and its reference grow with the square of the tables).
const char* const kTargetScript =
    "CREATE TABLE SYS.DBA_OBJECTS (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OBJECT_TYPE VARCHAR2(15));\n"
    "CREATE INDEX SYS.DBA_OBJECTS_NAME ON SYS.DBA_OBJECTS (OWNER, OBJECT_NAME);\n"
    "CREATE TABLE SYS.DBA_TABLES (OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), CLUSTER_NAME VARCHAR2(30), "
    "PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
    "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
    "FREELISTS NUMBER, FREELIST_GROUPS NUMBER, NUM_ROWS NUMBER, AVG_SPACE NUMBER, AVG_ROW_LEN NUMBER);\n"
    "CREATE INDEX SYS.DBA_TABLES_NAME ON SYS.DBA_TABLES (OWNER, TABLE_NAME);\n"
    "CREATE TABLE SYS.DBA_TAB_COLUMNS (OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(30), "
    "COLUMN_ID NUMBER, DATA_TYPE VARCHAR2(9), DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, DATA_SCALE NUMBER, "
    "NUM_DISTINCT NUMBER);\n"
    "CREATE INDEX SYS.DBA_TAB_COLUMNS_NAME ON SYS.DBA_TAB_COLUMNS (OWNER, TABLE_NAME, COLUMN_NAME);\n"
    "CREATE TABLE SYS.DBA_SEGMENTS (OWNER VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), BYTES NUMBER, EXTENTS NUMBER);\n"
    "CREATE INDEX SYS.DBA_SEGMENTS_NAME ON SYS.DBA_SEGMENTS (OWNER, SEGMENT_NAME);\n"
    "CREATE TABLE SYS.DBA_CONSTRAINTS (OWNER VARCHAR2(30), CONSTRAINT_NAME VARCHAR2(30), CONSTRAINT_TYPE "
    "VARCHAR2(1), TABLE_NAME VARCHAR2(30), STATUS VARCHAR2(8), R_OWNER VARCHAR2(30), R_CONSTRAINT_NAME "
    "VARCHAR2(30));\n"
    "CREATE INDEX SYS.DBA_CONSTRAINTS_TABLE ON SYS.DBA_CONSTRAINTS (OWNER, TABLE_NAME);\n"
    "CREATE TABLE SYS.DBA_CONS_COLUMNS (OWNER VARCHAR2(30), CONSTRAINT_NAME VARCHAR2(30), TABLE_NAME "
    "VARCHAR2(30), COLUMN_NAME VARCHAR2(30), POSITION NUMBER);\n"
    "CREATE INDEX SYS.DBA_CONS_COLUMNS_NAME ON SYS.DBA_CONS_COLUMNS (OWNER, TABLE_NAME, CONSTRAINT_NAME);\n"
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
    "CREATE INDEX SYS.DBA_IND_COLUMNS_NAME ON SYS.DBA_IND_COLUMNS (INDEX_OWNER, INDEX_NAME);\n";

std::string TableName(int t)
{
    char name[16];
    std::snprintf(name, sizeof name, "T%05d", t);
    return name;
}

std::string ColumnName(int c)
{
    return "C" + std::to_string(c);
}

// The index i of a table: 0 the primary key's (named like the key), then
// two on single columns.
std::string IndexName(const std::string& table, int i)
{
    return i == 0 ? table + "_PK" : table + "_IX" + std::to_string(i);
}

// The repository and the synthetic target (service "target", user bench).
struct Data {
    Data() : repository("zetb_collect_bench_"), target(BenchCreateTarget(repository, kTargetScript))
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            BenchStmt object(db, "INSERT INTO DBA_OBJECTS VALUES ('APP', ?1, 'TABLE')");
            BenchStmt table(db,
                            "INSERT INTO DBA_TABLES VALUES ('APP', ?1, NULL, 10, 40, 1, 255, 'USERS', 20480, 20480, "
                            "1, 121, 50, 1, 1, NULL, NULL, NULL)");
            BenchStmt column(db, "INSERT INTO DBA_TAB_COLUMNS VALUES ('APP', ?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL)");
            BenchStmt segment(db, "INSERT INTO DBA_SEGMENTS VALUES ('APP', ?1, ?2, ?3)");
            BenchStmt key(db, "INSERT INTO DBA_CONSTRAINTS VALUES ('APP', ?1, 'P', ?2, 'ENABLED', NULL, NULL)");
            BenchStmt keyColumn(db, "INSERT INTO DBA_CONS_COLUMNS VALUES ('APP', ?1, ?2, 'C1', 1)");
            BenchStmt index(db,
                            "INSERT INTO DBA_INDEXES VALUES ('APP', ?1, 'APP', ?2, 'TABLE', ?3, 2, 255, 10, 100, "
                            "'USERS', 20480, 20480, 1, 121, 50, 1, 1)");
            BenchStmt indexColumn(db, "INSERT INTO DBA_IND_COLUMNS VALUES ('APP', ?1, 'APP', ?2, ?3, 1, 'ASC')");
            for (int t = 0; t < Tables(); ++t) {
                const std::string name = TableName(t);
                object.Text(1, name).Run();
                table.Text(1, name).Run();
                segment.Text(1, name).Int(2, 40960).Int(3, 2).Run();
                for (int c = 1; c <= kColumns; ++c) {
                    const bool number = c % 2 == 1;
                    column.Text(1, name).Text(2, ColumnName(c)).Int(3, c).Text(4, number ? "NUMBER" : "VARCHAR2");
                    column.Int(5, number ? 22 : 30);
                    if (number)
                        column.Int(6, 10).Int(7, 0);
                    else
                        column.Null(6).Null(7);
                    column.Run();
                }
                key.Text(1, name + "_PK").Text(2, name).Run();
                keyColumn.Text(1, name + "_PK").Text(2, name).Run();
                for (int i = 0; i < kIndexes; ++i) {
                    const std::string ix = IndexName(name, i);
                    index.Text(1, ix).Text(2, name).Text(3, i == 0 ? "UNIQUE" : "NONUNIQUE").Run();
                    segment.Text(1, ix).Int(2, 20480).Int(3, 1).Run();
                    indexColumn.Text(1, ix).Text(2, name).Text(3, ColumnName(1 + i * 2)).Run();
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

// The rows stored under the schema: objects (tables, columns, keys,
// indexes), table rows, column rows, key-column rows and index key rows.
std::vector<long> StoredRows(long schema)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string s = std::to_string(schema);
    std::vector<long> counts;
    for (const std::string& sql :
         {"SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + s + " AND ZE_TYPE = 401",
          "SELECT COUNT(*) FROM ZE_OBJECT O, ZE_OBJECT T WHERE O.ZE_PARENT = T.ZE_ID AND T.ZE_PARENT = " + s,
          "SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_LSCHEMA = " + s,
          "SELECT COUNT(*) FROM ZE_INDEX_COLUMN C, ZE_INDEX I WHERE C.ZE_INDEX = I.ZE_INDEX AND I.ZE_LSCHEMA = " + s}) {
        BenchStmt count(db, sql);
        counts.push_back(static_cast<long>(count.Run()));
    }
    sqlite3_close(db);
    return counts;
}

// The wall time of what it measures divided by the process's CPU time in
// it: above 1 what the collection spent waiting (for the disk on its
// commits, on a quiet machine).
class WallPerCpu {
public:
    void Start()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = Cpu();
    }
    void Stop()
    {
        m_wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
        m_cpuSeconds += Cpu() - m_cpu;
    }
    double Ratio() const { return m_cpuSeconds > 0 ? m_wallSeconds / m_cpuSeconds : 0.0; }

private:
    static double Cpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
    double m_wallSeconds = 0;
    double m_cpuSeconds = 0;
};

void Report(benchmark::State& state, const std::vector<long>& rows)
{
    state.counters["tables"] = static_cast<double>(rows[0]);
    state.counters["children"] = static_cast<double>(rows[1]);
    state.counters["indexes"] = static_cast<double>(rows[2]);
    state.counters["index_keys"] = static_cast<double>(rows[3]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * Tables());
}

void BM_ObjectCollectTables(benchmark::State& state)
{
    Shared();
    ZECO_TargetSession target;
    target.Open(ZEST_String("bench/pw@target"));
    std::vector<long> rows;
    WallPerCpu clocks;
    for (auto _ : state) {
        state.PauseTiming();
        const Design d = NewSchema("object");
        state.ResumeTiming();
        ZETB_CvnTable cursor;
        cursor.Name(ZEST_String("-"));
        cursor.Lschema(d.schema);
        cursor.Database(d.database);
        cursor.Lschema_name(ZEST_String("APP"));
        cursor.Default_lschema_name(ZEST_String("APP"));
        cursor.Status(0x801);
        cursor.Flags(ZELS_W_TABLES);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        try {
            clocks.Start();
            cursor.CollectTargetTables();
            clocks.Stop();
        } catch (const ZEEX_Exception& e) {
            ZEMM_Message::DumpMessages();
            state.SkipWithError("the collection failed");
            break;
        }
        state.PauseTiming();
        rows = StoredRows(d.schema);
        state.ResumeTiming();
    }
    Report(state, rows);
    state.counters["wall_per_cpu"] = clocks.Ratio();
}
BENCHMARK(BM_ObjectCollectTables)->Unit(benchmark::kMillisecond)->Iterations(1);

// The engine's statements of one round, prepared once. The rows are the
// table collection's, value for value: the object rows as ZEOB_Base::Insert
// writes them (BenchObjectRows) with the attributes the collection gives
// each kind, and the kinds' own rows with every column the product binds.
struct Raw {
    Raw(sqlite3* repo, sqlite3* dict)
        : names(dict,
                "SELECT OBJECT_NAME, OBJECT_TYPE FROM DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_TYPE IN ('TABLE', "
                "'VIEW') ORDER BY OBJECT_NAME"),
          table(dict,
                "SELECT CLUSTER_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, "
                "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS FROM DBA_TABLES "
                "WHERE OWNER = ?1 AND TABLE_NAME = ?2"),
          segment(dict, "SELECT BYTES/2048, EXTENTS FROM DBA_SEGMENTS WHERE OWNER = ?1 AND SEGMENT_NAME = ?2"),
          columns(dict,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM DBA_TAB_COLUMNS "
                  "WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID"),
          keys(dict,
               "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, STATUS, R_CONSTRAINT_NAME, R_OWNER FROM DBA_CONSTRAINTS "
               "WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE IN ('P', 'U', 'R')"),
          keyColumns(dict,
                     "SELECT COLUMN_NAME FROM DBA_CONS_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND "
                     "CONSTRAINT_NAME = ?3 ORDER BY POSITION"),
          indexNames(dict,
                     "SELECT INDEX_NAME FROM DBA_INDEXES WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND TABLE_OWNER = ?1 "
                     "AND INDEX_NAME NOT IN (SELECT CONSTRAINT_NAME FROM DBA_CONSTRAINTS WHERE OWNER = ?1 AND "
                     "TABLE_NAME = ?2) ORDER BY INDEX_NAME"),
          index(dict,
                "SELECT TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, INI_TRANS, MAX_TRANS, PCT_FREE, "
                "DISTINCT_KEYS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
                "PCT_INCREASE, FREELISTS, FREELIST_GROUPS FROM DBA_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2"),
          indexColumns(dict,
                       "SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, A.DESCEND FROM DBA_IND_COLUMNS A, "
                       "DBA_TAB_COLUMNS B "
                       "WHERE A.INDEX_OWNER = ?1 AND A.INDEX_NAME = ?2 AND A.TABLE_OWNER = ?1 AND A.TABLE_NAME = ?3 "
                       "AND B.OWNER = A.TABLE_OWNER AND B.TABLE_NAME = A.TABLE_NAME AND B.COLUMN_NAME = "
                       "A.COLUMN_NAME ORDER BY A.COLUMN_POSITION"),
          objects(repo), tableRow(repo, "INSERT INTO ZE_TABLE VALUES (" + BenchPlaceholders(1, 15) + ")"),
          columnRow(repo,
                    "INSERT INTO ZE_COLUMN (ZE_COLUMN, ZE_UPD_MAX, ZE_UPD_AVG, ZE_UPD_SUM, ZE_CARD) VALUES (" +
                        BenchPlaceholders(1, 5) + ")"),
          keyRow(repo, "INSERT INTO ZE_CONSTRAINT VALUES (" + BenchPlaceholders(1, 22) + ")"),
          keyColumnRow(repo, "INSERT INTO ZE_CONSTRAINT_COLUMN VALUES (" + BenchPlaceholders(1, 6) + ")"),
          indexRow(repo, "INSERT INTO ZE_INDEX VALUES (" + BenchPlaceholders(1, 46) + ")"),
          indexKeyRow(repo, "INSERT INTO ZE_INDEX_COLUMN VALUES (" + BenchPlaceholders(1, 16) + ")")
    { }

    // A new object row of the type under parent; its id.
    long Object(long parent, ze_type_t type, const std::string& name, long position, long status,
                const std::vector<long>& nums, const std::vector<std::string>& texts)
    {
        const long id = objects.Insert(parent, type, name, position, status, nums, texts);
        if (id < 0)
            std::abort();
        return id;
    }

    // The repository's code of a column's data type.
    static long Datatype(const std::string& type) { return type == "NUMBER" ? 3 : 2; }

    // An index (definition, segment, key columns read) and its rows; the
    // key's index (key true) belongs to no table row and is not chosen.
    long Index(const Design& d, long table, const std::string& tableName, const std::string& name, long position,
               bool key)
    {
        index.Text(1, "APP").Text(2, name);
        long iniTrans = 0, maxTrans = 0, pctFree = 0, distinct = 0;
        bool unique = false;
        std::string tablespace;
        if (index.Step()) {
            unique = index.ColumnText(3) == "UNIQUE";
            iniTrans = index.ColumnInt(4);
            maxTrans = index.ColumnInt(5);
            pctFree = index.ColumnInt(6);
            distinct = index.ColumnInt(7);
            tablespace = index.ColumnText(8);
            index.Step();
        }
        segment.Text(1, "APP").Text(2, name);
        if (segment.Step())
            segment.Step();
        const long status = key ? 0x800 : 0x4800;
        const long flags = key ? 49250 : 16384;
        const long owner = key ? 0 : table;
        const long id = Object(d.schema, ZE_K_OBJ_INDEX, name, position, status,
                               {owner, flags, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, distinct, 0, d.database},
                               {"APP", tableName, "APP", "APP", tablespace, name});
        indexRow.Int(1, d.database).Int(2, d.schema).Int(3, id).Text(4, name).Int(5, owner).Text(6, "APP");
        indexRow.Text(7, tableName).Int(8, status).Int(9, flags).Int(10, 0).Int(11, 1);
        for (int n = 12; n <= 19; ++n)
            indexRow.Int(n, 0);
        indexRow.Int(20, distinct);
        for (int n = 21; n <= 26; ++n)
            indexRow.Int(n, 0);
        indexRow.Int(27, unique ? 0 : 1).Int(28, 0).Int(29, iniTrans).Int(30, maxTrans).Int(31, pctFree);
        for (int n = 32; n <= 43; ++n)
            indexRow.Int(n, 0);
        indexRow.Null(44).Null(45).Null(46).Run();
        indexColumns.Text(1, "APP").Text(2, name).Text(3, tableName);
        long keyPosition = 0;
        while (indexColumns.Step()) {
            indexKeyRow.Int(1, 0).Int(2, id).Int(3, 0).Int(4, ++keyPosition).Int(5, 0).Int(6, 0);
            indexKeyRow.Text(7, indexColumns.ColumnText(0)).Int(8, indexColumns.ColumnInt(2)).Int(9, 0);
            indexKeyRow.Int(10, Datatype(indexColumns.ColumnText(1)));
            for (int n = 11; n <= 16; ++n)
                indexKeyRow.Int(n, 0);
            indexKeyRow.Run();
        }
        return id;
    }

    BenchStmt names, table, segment, columns, keys, keyColumns, indexNames, index, indexColumns;
    BenchObjectRows objects;
    BenchStmt tableRow, columnRow, keyRow, keyColumnRow, indexRow, indexKeyRow;
};

// The raw loops' own connections to the repository and the synthetic
// target's dictionary, closed at the end.
struct Engine {
    Engine()
    {
        Shared();
        sqlite3_open_v2(Shared().repository.path.c_str(), &repo, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_open_v2(Shared().target.c_str(), &dict, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(repo, 30000);
        BenchLogonSync(repo);
    }
    ~Engine()
    {
        sqlite3_close(dict);
        sqlite3_close(repo);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    sqlite3* repo = nullptr;
    sqlite3* dict = nullptr;
};

// The raw collection of the owner APP into d's schema: the same dictionary
// rows read and the same repository rows written as the table collection,
// a commit after each table.
void RawCollect(Raw& raw, sqlite3* repo, const Design& d)
{
    std::vector<std::string> found;
    raw.names.Text(1, "APP");
    while (raw.names.Step())
        found.push_back(raw.names.ColumnText(0));
    long position = 0;
    sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& name : found) {
        // Definition and segment.
        raw.table.Text(1, "APP").Text(2, name);
        long pctFree = 0, pctUsed = 0, iniTrans = 0, maxTrans = 0;
        std::string tablespace;
        if (raw.table.Step()) {
            pctFree = raw.table.ColumnInt(1);
            pctUsed = raw.table.ColumnInt(2);
            iniTrans = raw.table.ColumnInt(3);
            maxTrans = raw.table.ColumnInt(4);
            tablespace = raw.table.ColumnText(5);
            raw.table.Step();
        }
        raw.segment.Text(1, "APP").Text(2, name);
        long extents = 0;
        if (raw.segment.Step()) {
            extents = raw.segment.ColumnInt(1);
            raw.segment.Step();
        }
        const long table =
            raw.Object(d.schema, ZE_K_OBJ_TABLE, name, position++, 0x4800,
                       {iniTrans, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, extents}, {"APP", "APP", "", "", tablespace});
        raw.tableRow.Int(1, d.database).Int(2, d.schema).Int(3, table).Int(4, 0).Int(5, iniTrans).Int(6, maxTrans);
        raw.tableRow.Int(7, pctFree).Int(8, pctUsed);
        for (int n = 9; n <= 15; ++n)
            raw.tableRow.Int(n, 0);
        raw.tableRow.Run();
        // Columns.
        raw.columns.Text(1, "APP").Text(2, name);
        long column = 0;
        std::vector<std::pair<std::string, long>> columnIds;
        while (raw.columns.Step()) {
            const auto orMissing = [&](int c) { return raw.columns.ColumnNull(c) ? -999L : raw.columns.ColumnInt(c); };
            const std::string columnName = raw.columns.ColumnText(0);
            const long id = raw.Object(table, ZE_K_OBJ_COLUMN, columnName, ++column, 0,
                                       {3, 0, 0, raw.columns.ColumnInt(2), Raw::Datatype(raw.columns.ColumnText(1)), 0,
                                        0, 0, orMissing(4), orMissing(3)},
                                       {"", "", name, "APP"});
            columnIds.emplace_back(columnName, id);
            raw.columnRow.Int(1, id).Int(2, 0).Int(3, 0).Int(4, 0).Int(5, 0).Run();
        }
        const auto columnId = [&](const std::string& c) {
            for (const auto& [n, id] : columnIds)
                if (n == c)
                    return id;
            return 0L;
        };
        // Keys with their key columns and the key's index.
        struct Key {
            std::string name, type;
        };
        std::vector<Key> found_keys;
        raw.keys.Text(1, "APP").Text(2, name);
        while (raw.keys.Step())
            found_keys.push_back({raw.keys.ColumnText(0), raw.keys.ColumnText(1)});
        long keyPosition = 0;
        for (const Key& key : found_keys) {
            raw.keyColumns.Text(1, "APP").Text(2, name).Text(3, key.name);
            std::vector<std::string> keyColumnNames;
            while (raw.keyColumns.Step())
                keyColumnNames.push_back(raw.keyColumns.ColumnText(0));
            const long keyIndex = raw.Index(d, table, name, key.name, 0, true);
            const long id = raw.Object(table, ZE_K_OBJ_CONSTRAINT, key.name, ++keyPosition, 0,
                                       {d.schema, 2, 0, 0, keyIndex}, {name, "APP"});
            raw.keyRow.Int(1, d.database).Int(2, d.schema).Int(3, id).Text(4, key.name).Int(5, 2).Int(6, table);
            raw.keyRow.Text(7, name).Int(8, 0).Null(9).Null(10);
            for (int n = 11; n <= 21; ++n)
                raw.keyRow.Int(n, 0);
            raw.keyRow.Null(22).Run();
            long columnPosition = 0;
            for (const std::string& c : keyColumnNames)
                raw.keyColumnRow.Int(1, id)
                    .Int(2, columnId(c))
                    .Text(3, c)
                    .Int(4, 0)
                    .Null(5)
                    .Int(6, ++columnPosition)
                    .Run();
        }
        // The other indexes.
        std::vector<std::string> others;
        raw.indexNames.Text(1, "APP").Text(2, name);
        while (raw.indexNames.Step())
            others.push_back(raw.indexNames.ColumnText(0));
        long indexPosition = 0;
        for (const std::string& ix : others)
            raw.Index(d, table, name, ix, indexPosition++, false);
        sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_RawCollectTables(benchmark::State& state)
{
    Engine engine;
    sqlite3* repo = engine.repo;
    sqlite3* dict = engine.dict;
    std::vector<long> rows;
    WallPerCpu clocks;
    {
        Raw raw(repo, dict);
        for (auto _ : state) {
            state.PauseTiming();
            const Design d = NewSchema("raw");
            state.ResumeTiming();
            clocks.Start();
            RawCollect(raw, repo, d);
            clocks.Stop();
            state.PauseTiming();
            rows = StoredRows(d.schema);
            state.ResumeTiming();
        }
    }
    Report(state, rows);
    state.counters["wall_per_cpu"] = clocks.Ratio();
}
BENCHMARK(BM_RawCollectTables)->Unit(benchmark::kMillisecond)->Iterations(1);

// The rows a schema's collection leaves anywhere under it (0 after its
// delete), its own row included.
long RowsLeft(long schema)
{
    const std::vector<long> rows = StoredRows(schema);
    long left = 0;
    for (long n : rows)
        left += n;
    sqlite3* db = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    BenchStmt own(db, "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(schema));
    left += static_cast<long>(own.Run());
    sqlite3_close(db);
    return left;
}

// One round per iteration on a new schema APP: collect(design), its rows
// counted, erase(design), what is left counted; the counters give each
// phase's wall time. collect returns false when it failed.
template <class Collect, class Erase>
void CollectAndDelete(benchmark::State& state, const char* tag, Collect&& collect, Erase&& erase)
{
    std::vector<long> rows;
    long left = -1;
    double collect_ms = 0, delete_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Design d = NewSchema(tag);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        if (!collect(d)) {
            state.SkipWithError("the collection failed");
            break;
        }
        const auto collected = std::chrono::steady_clock::now();
        state.PauseTiming();
        rows = StoredRows(d.schema);
        state.ResumeTiming();
        const auto deleting = std::chrono::steady_clock::now();
        erase(d);
        const auto deleted = std::chrono::steady_clock::now();
        collect_ms = std::chrono::duration<double, std::milli>(collected - begin).count();
        delete_ms = std::chrono::duration<double, std::milli>(deleted - deleting).count();
        state.PauseTiming();
        left = RowsLeft(d.schema);
        state.ResumeTiming();
    }
    Report(state, rows);
    state.counters["collect_ms"] = collect_ms;
    state.counters["delete_ms"] = delete_ms;
    state.counters["rows_left"] = static_cast<double>(left);
}

// The schema APP collected again through the schema object (the stored
// schema row without tables: every table of the owner inserted with its
// definition and children), then the schema deleted with everything below
// it.
void BM_ObjectSchemaCollectDelete(benchmark::State& state)
{
    Shared();
    ZECO_TargetSession target;
    target.Open(ZEST_String("bench/pw@target"));
    CollectAndDelete(
        state, "schema object",
        [](const Design& d) {
            ZELS_Lschema schema;
            schema.Name(ZEST_String("APP"));
            schema.Database(d.database);
            schema.Flags(ZELS_K_TABLES);
            schema.Mod(ZEOB_K_MOD_ADDED);
            try {
                schema.Collect();
            } catch (const ZEEX_Exception&) {
                ZEMM_Message::DumpMessages();
                return false;
            }
            return true;
        },
        [](const Design& d) {
            ZELS_Lschema doomed;
            doomed.Id(d.schema);
            doomed.Select();
            doomed.Delete(0);
        });
}
BENCHMARK(BM_ObjectSchemaCollectDelete)->Unit(benchmark::kMillisecond)->Iterations(1);

// The raw reference: the raw collection of the same rows, then a cascade
// delete of them by set statements in one transaction.
void BM_RawSchemaCollectDelete(benchmark::State& state)
{
    Engine engine;
    Raw raw(engine.repo, engine.dict);
    CollectAndDelete(
        state, "schema raw",
        [&](const Design& d) {
            RawCollect(raw, engine.repo, d);
            return true;
        },
        [&](const Design& d) {
            const std::string s = std::to_string(d.schema);
            const std::string children = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + s + ")";
            sqlite3_exec(engine.repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const std::string& sql :
                 {"DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX IN (SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_LSCHEMA = " +
                      s + ")",
                  "DELETE FROM ZE_INDEX WHERE ZE_LSCHEMA = " + s,
                  "DELETE FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT IN (SELECT ZE_CONSTRAINT FROM ZE_CONSTRAINT "
                  "WHERE ZE_LSCHEMA = " +
                      s + ")",
                  "DELETE FROM ZE_CONSTRAINT WHERE ZE_LSCHEMA = " + s,
                  "DELETE FROM ZE_COLUMN WHERE ZE_COLUMN IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT IN " +
                      children + ")",
                  "DELETE FROM ZE_TABLE WHERE ZE_LSCHEMA = " + s,
                  "DELETE FROM ZE_OBJECT WHERE ZE_PARENT IN " + children,
                  "DELETE FROM ZE_OBJECT WHERE ZE_PARENT = " + s, "DELETE FROM ZE_OBJECT WHERE ZE_ID = " + s})
                sqlite3_exec(engine.repo, sql.c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(engine.repo, "COMMIT", nullptr, nullptr, nullptr);
        });
}
BENCHMARK(BM_RawSchemaCollectDelete)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZE_BENCH_MAIN()

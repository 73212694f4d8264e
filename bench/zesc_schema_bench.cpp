// Throughput of the schema objects: 10,000 tables of one schema stored with
// their four columns, two 3-column indexes and a primary key (ZEOB_Base rows
// for the tables, ZECN_CvnColumn, ZEID_CvnIndex and ZECT_CvnConstraint
// inserts), then loaded back table by table (columns and key with its
// columns) and the schema's indexes with their key columns; each against a
// raw engine loop doing the same statements for the same rows in the same
// run. The ratio raw time / object time is what the object layer keeps of
// the engine's speed. The load benchmarks read what the store benchmarks
// wrote: run the program whole.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zest_string.h"

namespace {

const int kTables = BenchScale(10000, 10);
const char* const kColumns[] = {"ORDER_ID", "CUSTOMER_ID", "ORDER_DATE", "STATUS"};
// Places in kColumns, in key order: the first index covers ORDER_ID, CUSTOMER_ID and ORDER_DATE,
// the second CUSTOMER_ID, ORDER_DATE and STATUS. Both store benchmarks read this table, so they
// write the same key columns.
const int kIndexColumns[2][3] = {{0, 1, 2}, {1, 2, 3}};

// The repository is made on the first call and lives until the program ends, so the benchmarks
// share one file. Each benchmark calls this before its timed loop, which keeps the setup out of
// the measured time.
BenchRepository& Data()
{
    static BenchRepository repository("zesc_bench_");
    return repository;
}

// A schema of its own under a session and database of its own.
struct Schema : BenchSchema {
    // Ids of the table rows in the order they were stored; the load benchmarks walk this list
    // instead of searching for the tables.
    std::vector<long> tables;
};

// Starts with an empty table list, so assigning the result to g_object or g_raw also drops the ids
// of an earlier round.
Schema NewSchema(const char* tag)
{
    return Schema{BenchNewSchema(tag, "OE"), {}};
}

std::string TableName(int i)
{
    char name[32];
    // Zero padding makes name order equal to creation order up to 100,000 tables: table 7 becomes
    // T00007 and sorts before T00010.
    std::snprintf(name, sizeof name, "T%05d", i);
    return name;
}

// Handed from the store benchmarks to the load benchmarks. The object side and the raw side keep
// separate schemas, so the same table names can be stored twice without meeting the duplicate
// check. Without its store benchmark a load finds an empty table list and ends in the "rows
// missing" error.
Schema g_object;
Schema g_raw;

// Stores the tables through the object layer. The order within a table matters: the table row
// comes first because its id goes into the columns, the indexes and the key.
void BM_ObjectStore(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        // Making the session, database and schema is setup and stays out of the time.
        state.PauseTiming();
        g_object = NewSchema("object");
        state.ResumeTiming();
        // One transaction spans the rows of the round, as BEGIN IMMEDIATE and COMMIT do in the raw
        // loop; a transaction per insert would measure commits instead of the object layer.
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int t = 0; t < kTables; ++t) {
            const std::string table = TableName(t);
            const long id = BenchRow(g_object.schema, ZE_K_OBJ_TABLE, table);
            g_object.tables.push_back(id);
            for (int c = 0; c < 4; ++c) {
                ZECN_CvnColumn column;
                column.Table(id);
                column.Name(ZEST_String(kColumns[c]));
                // Positions count from 1, so c = 0 is stored at position 1. The raw loop passes
                // the same c + 1, and reading the columns back relies on that order.
                column.Position(c + 1);
                column.Datatype(ZECN_NUMBER);
                column.Precision(10);
                // Gives 1000 to 1003, the numbers the raw loop binds for ZE_CARD.
                column.Cardinality(1000 + c);
                column.Insert();
            }
            for (int i = 0; i < 2; ++i) {
                ZEID_CvnIndex index;
                index.Lschema(g_object.schema);
                index.Database(g_object.database);
                index.Name(ZEST_String((table + "_IX" + std::to_string(i + 1)).c_str()));
                index.Table(id);
                index.Table_name(ZEST_String(table.c_str()));
                index.Table_lschema_name(ZEST_String("OE"));
                index.Lschema_name(ZEST_String("OE"));
                // The order of the Append calls is the key order; the raw loop numbers the same
                // columns 1 to 3 explicitly.
                for (int k : kIndexColumns[i]) {
                    auto* column = new ZEID_Index_column;
                    column->Column_name(ZEST_String(kColumns[k]));
                    index.Columns().Append(column, ZELI_REFERENCE);
                }
                index.Insert();
            }
            // The primary key has one column, ORDER_ID, so a table brings eight object rows in
            // total: itself, four columns, two indexes and this key.
            ZECT_CvnConstraint key;
            key.Table(id);
            key.Lschema(g_object.schema);
            key.Database(g_object.database);
            key.Name(ZEST_String((table + "_PK").c_str()));
            key.Constraint_type(ZECT_PRIMARY);
            key.Table_name(ZEST_String(table.c_str()));
            key.Lschema_name(ZEST_String("OE"));
            auto* column = new ZECT_Constraint_column;
            column->Column_name(ZEST_String(kColumns[0]));
            key.Columns().Append(column, ZELI_REFERENCE);
            key.Insert();
        }
        // The commit is inside the timed part, as it is in the raw loop, so both sides carry the
        // cost of writing the transaction out.
        txn.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kTables);
}
// A fixed single iteration keeps the library from repeating the store to fill its minimum time; a
// repeat would grow the repository and leave the loads with the last schema's ids.
BENCHMARK(BM_ObjectStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The raw engine loop.

using Stmt = BenchStmt;

std::string Placeholders(int from, int count)
{
    return BenchPlaceholders(from, count);
}

// A connection of its own to the repository file. Declare it before the statements that use it:
// locals are destroyed in reverse order, and sqlite3_close refuses to close a connection that
// still has unfinalized statements.
struct Raw {
    Raw()
    {
        // Without SQLITE_OPEN_CREATE the file must already exist, which is why Data() is called
        // for the path.
        sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to 30 seconds for a lock held by another connection to the same file before a
        // statement fails as busy.
        sqlite3_busy_timeout(db, 30000);
        BenchLogonSync(db);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

// The statements are prepared once, before the timed loop, and then bound and run again for each
// row, so the loop measures the engine's work without repeated SQL compilation.
void BM_RawStore(benchmark::State& state)
{
    Data();
    Raw raw;
    sqlite3* db = raw.db;
    Stmt exists(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 AND ZE_NAME = ?3");
    BenchSequence next(db);
    Stmt object(db, BenchObjectInsertSql());
    Stmt column(db,
                "INSERT INTO ZE_COLUMN (ZE_COLUMN,ZE_UPD_MAX,ZE_UPD_AVG,ZE_UPD_SUM,ZE_CARD) VALUES (?1,?2,?3,?4,?5)");
    // These inserts name no columns, so the number of placeholders must equal the table's column
    // count; after a change to a table's layout the count and the bindings below must follow.
    Stmt index(db, "INSERT INTO ZE_INDEX VALUES (" + Placeholders(1, 46) + ")");
    Stmt indexColumn(db, "INSERT INTO ZE_INDEX_COLUMN VALUES (" + Placeholders(1, 16) + ")");
    Stmt constraint(db, "INSERT INTO ZE_CONSTRAINT VALUES (" + Placeholders(1, 22) + ")");
    Stmt constraintColumn(db, "INSERT INTO ZE_CONSTRAINT_COLUMN VALUES (" + Placeholders(1, 6) + ")");
    // The formatted time is kept between rows and rebuilt when the second changes. Starting from 0
    // makes the first row format it.
    char date[32] = "";
    std::time_t last = 0;
    // The object row as ZEOB_Base::Insert writes it: duplicate check, id,
    // the 33-column insert; returns the id.
    auto insertObject = [&](long parent, ze_type_t type, const std::string& name, long position,
                            std::initializer_list<std::pair<int, long>> nums,
                            std::initializer_list<std::pair<int, std::string>> texts) {
        // Run gives -1 when the query finds no row, so another value means the name is taken under
        // this parent and type.
        if (exists.Int(1, parent).Int(2, type).Text(3, name).Run() != -1)
            state.SkipWithError("duplicate");
        const sqlite3_int64 id = next.Next();
        object.Int(1, id).Int(2, parent).Int(3, type).Text(4, name).Int(5, position);
        // Parameters 6 to 23 are zeroed first and the given ones set afterwards; the other way
        // round would wipe them. Numbers are counted from parameter 9: the pair {5, 3} puts 3 into
        // parameter 13, and {15, database} fills parameter 23, the last of the range.
        for (int n = 6; n <= 23; ++n)
            object.Int(n, 0);
        for (const auto& [n, v] : nums)
            object.Int(8 + n, v);
        // The same scheme for texts: parameters 24 to 30 start as NULL, and a pair {6, name} goes
        // to parameter 29. A bound parameter keeps its value until it is bound again, so without
        // this step texts of the previous row would stay.
        for (int n = 24; n <= 30; ++n)
            object.Null(n);
        for (const auto& [n, v] : texts)
            object.Text(23 + n, v);
        const std::time_t now = std::time(nullptr);
        if (now != last) {
            std::tm tm{};
            localtime_r(&now, &tm);
            std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
            last = now;
        }
        object.Text(31, date);
        object.Run();
        return static_cast<long>(id);
    };
    for (auto _ : state) {
        state.PauseTiming();
        g_raw = NewSchema("raw");
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and
        // not halfway through the rows.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int t = 0; t < kTables; ++t) {
            const std::string table = TableName(t);
            const long id = insertObject(g_raw.schema, ZE_K_OBJ_TABLE, table, 0, {}, {});
            g_raw.tables.push_back(id);
            for (int c = 0; c < 4; ++c) {
                const long cid = insertObject(id, ZE_K_OBJ_COLUMN, kColumns[c], c + 1, {{5, 3}, {10, 10}}, {});
                column.Int(1, cid).Real(2, 0).Real(3, 0).Real(4, 0).Real(5, 1000 + c).Run();
            }
            for (int i = 0; i < 2; ++i) {
                const std::string name = table + "_IX" + std::to_string(i + 1);
                // The result is dropped and insertObject runs the same query again, so an index
                // name is looked up twice.
                exists.Int(1, g_raw.schema).Int(2, ZE_K_OBJ_INDEX).Text(3, name).Run();
                const long iid =
                    insertObject(g_raw.schema, ZE_K_OBJ_INDEX, name, 0, {{1, id}, {4, 1}, {15, g_raw.database}},
                                 {{1, "OE"}, {2, table}, {3, "OE"}, {6, name}});
                index.Int(1, g_raw.database).Int(2, g_raw.schema).Int(3, iid).Text(4, name).Int(5, id);
                index.Text(6, "OE").Text(7, table);
                // Parameters 8 to 43 are 0 except 11, which is 1; with the seven before them and
                // the three NULLs after, the 46 placeholders are filled.
                for (int n = 8; n <= 43; ++n)
                    index.Int(n, n == 11 ? 1 : 0);
                index.Null(44).Null(45).Null(46).Run();
                int position = 0;
                for (int k : kIndexColumns[i]) {
                    indexColumn.Int(1, 0).Int(2, iid).Int(3, 0).Int(4, ++position).Int(5, 0).Int(6, 0);
                    indexColumn.Text(7, kColumns[k]).Int(8, -999);
                    for (int n = 9; n <= 16; ++n)
                        indexColumn.Int(n, 0);
                    indexColumn.Run();
                }
            }
            const std::string key = table + "_PK";
            // The key's parent is the table, while an index has the schema as its parent. Hence
            // the loads read keys table by table but fetch the indexes in one query for the
            // schema.
            const long kid =
                insertObject(id, ZE_K_OBJ_CONSTRAINT, key, 0, {{1, g_raw.schema}, {2, 2}}, {{1, table}, {2, "OE"}});
            constraint.Int(1, g_raw.database).Int(2, g_raw.schema).Int(3, kid).Text(4, key).Int(5, 2).Int(6, id);
            constraint.Text(7, table).Int(8, 0).Null(9).Null(10);
            for (int n = 11; n <= 21; ++n)
                constraint.Int(n, 0);
            constraint.Null(22).Run();
            constraintColumn.Int(1, kid).Int(2, 0).Text(3, kColumns[0]).Int(4, 0).Null(5).Int(6, 1).Run();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_RawStore)->Unit(benchmark::kMillisecond)->Iterations(1);

// Objects serve as search patterns here: the probe gets a table or schema id, and the load call
// fills a list from it. The totals collected on the way show whether the stored rows came back.
void BM_ObjectLoad(benchmark::State& state)
{
    Data();
    long columns = 0, keys = 0, indexes = 0;
    for (auto _ : state) {
        columns = keys = indexes = 0;
        for (long table : g_object.tables) {
            ZECN_CvnColumn probe;
            probe.Table(table);
            ZELI_List list;
            probe.LoadRepositoryColumns(list, 0);
            columns += list.Count();
            // The list is used again for the constraints below, so the columns are purged once
            // they are counted.
            ZECN_Column::Purge_list(list);
            ZECT_CvnConstraint template_;
            template_.Table(table);
            // Asks for the key together with its columns, which the raw loop reads through
            // keyPositions and keyColumn.
            template_.Mod(ZEOB_K_MOD_DEPENDENTS);
            template_.LoadRepositoryConstraints(list, 0);
            keys += list.Count();
            ZECT_Constraint::Purge_list(list);
        }
        ZEID_CvnIndex probe;
        probe.Lschema(g_object.schema);
        probe.Mod(ZEOB_K_MOD_DEPENDENTS);
        ZELI_List list;
        probe.LoadRepositoryIndexes(list, 0);
        indexes = list.Count();
        ZEID_CvnIndex::Purge_list(list);
    }
    // Four columns, one key and two indexes per table: 10 tables must give 40, 10 and 20.
    if (columns != 4L * kTables || keys != kTables || indexes != 2L * kTables)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_ObjectLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reads ids first and then the rows behind them one by one. A table costs 9 statements for its
// columns, 5 for its key and 12 for its two indexes, 26 together, plus one query for the schema's
// index list.
void BM_RawLoad(benchmark::State& state)
{
    Data();
    Raw raw;
    sqlite3* db = raw.db;
    Stmt children(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 ORDER BY ZE_POSITION ASC");
    Stmt named(db,
               "SELECT ZE_ID,ZE_NAME,ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 "
               "ORDER BY ZE_NAME ASC");
    Stmt byId(db, "SELECT * FROM ZE_OBJECT WHERE ZE_ID = ?1");
    Stmt column(db, "SELECT ZE_UPD_MAX, ZE_UPD_AVG, ZE_UPD_SUM, ZE_CARD FROM ZE_COLUMN WHERE ZE_COLUMN = ?1");
    Stmt constraint(db,
                    "SELECT ZE_DATABASE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_NUM_06, "
                    "ZE_NUM_07, ZE_NUM_08, ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, ZE_STR_01 FROM ZE_CONSTRAINT "
                    "WHERE ZE_CONSTRAINT = ?1");
    // Key columns are fetched in two steps, first the positions and then one row per position, so
    // a three-column index takes four statements for its columns.
    Stmt keyPositions(db,
                      "SELECT ZE_POSITION FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = ?1 ORDER BY "
                      "ZE_POSITION ASC");
    Stmt keyColumn(db,
                   "SELECT ZE_COLUMN, ZE_COLUMN_NAME, ZE_REF_COLUMN, ZE_REF_COLUMN_NAME FROM "
                   "ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = ?1 AND ZE_POSITION = ?2");
    Stmt index(db,
               "SELECT ZE_DATABASE, ZE_ANALYSIS_STATUS, ZE_IMP, ZE_MAX_IMP, ZE_ABS_IMP, ZE_REQUEST_CNT, "
               "ZE_DIRECT_CNT, ZE_RANGE_CNT, ZE_DUPLICATES, ZE_CLUSTER_GROUP, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, "
               "ZE_NUM_04, ZE_NUM_05, ZE_NUM_06, ZE_NUM_07, ZE_NUM_08, ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, "
               "ZE_NUM_12, ZE_NUM_13, ZE_NUM_14, ZE_NUM_15, ZE_STR_01, ZE_STR_02, ZE_STR_03 FROM ZE_INDEX "
               "WHERE ZE_INDEX = ?1");
    Stmt indexPositions(db, "SELECT ZE_POSITION FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = ?1 ORDER BY ZE_POSITION ASC");
    Stmt indexColumn(db,
                     "SELECT ZE_LSCHEMA, ZE_COLUMN, ZE_DIRECT_CNT, ZE_RANGE_CNT, ZE_COLUMN_NAME, ZE_SIZE, "
                     "ZE_DESCENDING, ZE_DATATYPE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, "
                     "ZE_FLAGS FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = ?1 AND ZE_POSITION = ?2");
    long columns = 0, keys = 0, indexes = 0;
    std::vector<sqlite3_int64> ids, positions;
    for (auto _ : state) {
        columns = keys = indexes = 0;
        // Inside BEGIN the reads share one transaction. Without it SQLite opens and ends a read
        // transaction for each SELECT, and that locking cost is what the two arguments compare.
        if (state.range(0) != 0)
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (long table : g_raw.tables) {
            // Cleared before the next Read because the size of the vector is taken as the number
            // of rows found.
            ids.clear();
            children.Int(1, table).Int(2, ZE_K_OBJ_COLUMN).Read(&ids);
            for (sqlite3_int64 id : ids) {
                byId.Int(1, id).Read();
                column.Int(1, id).Read();
            }
            columns += static_cast<long>(ids.size());
            ids.clear();
            children.Int(1, table).Int(2, ZE_K_OBJ_CONSTRAINT).Read(&ids);
            for (sqlite3_int64 id : ids) {
                byId.Int(1, id).Read();
                constraint.Int(1, id).Read();
                positions.clear();
                keyPositions.Int(1, id).Read(&positions);
                for (sqlite3_int64 p : positions)
                    keyColumn.Int(1, id).Int(2, p).Read();
            }
            keys += static_cast<long>(ids.size());
        }
        ids.clear();
        named.Int(1, g_raw.schema).Int(2, ZE_K_OBJ_INDEX).Read(&ids);
        for (sqlite3_int64 id : ids) {
            byId.Int(1, id).Read();
            index.Int(1, id).Read();
            positions.clear();
            indexPositions.Int(1, id).Read(&positions);
            for (sqlite3_int64 p : positions)
                indexColumn.Int(1, id).Int(2, p).Read();
        }
        indexes = static_cast<long>(ids.size());
        if (state.range(0) != 0)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (columns != 4L * kTables || keys != kTables || indexes != 2L * kTables)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kTables);
}
// Argument 0: each statement on its own, as the call interface reads (no
// read transaction); 1: all in one read transaction.
BENCHMARK(BM_RawLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

}  // namespace

// As zeobj_bench: the heap neither trimmed nor grown in small steps.
int main(int argc, char** argv)
{
    // Set before the benchmarks allocate. Free memory at the top of the heap goes back to the
    // system only beyond 256 MiB, and each growth asks for 64 MiB extra, so system calls for heap
    // memory disturb the timings less.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return BenchMain(argc, argv);
}

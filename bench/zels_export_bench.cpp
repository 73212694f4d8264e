// Speed of the schema definition file's export: a schema of N statements
// (half tables of four columns with a primary key, half indexes of two
// columns, read from a definition file of those statements) written by
// ZELS_Lschema::Export, against the same export done by hand in the same
// run: the same rows read set-wise with plain sqlite3 statements, the same
// statements composed with snprintf and written with fwrite (checked equal
// to the export's before the timing). The counter "lines/s" of each gives
// the ratio; N = 1,000 and 10,000 show how the export grows. Between the
// two, the same statements written by the families' DDL writers from
// objects already read into memory, and the rows the export reads fetched
// with plain sqlite3 statements and nothing written: where the export's
// time goes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zeid_index.h"
#include "zels_lschema.h"
#include "zesm_names.h"
#include "zetb_table.h"
#include "zewr_report_writer.h"
#include "zest_string.h"

namespace {

BenchRepository& Data()
{
    static BenchRepository repository("zels_export_bench_");
    return repository;
}

// The definition file of n statements.
std::string Definitions(long n)
{
    std::string text;
    for (long i = 0; i < n / 2; ++i) {
        const std::string table = "OE.T" + std::to_string(i);
        text += "CREATE TABLE " + table + " (ID NUMBER(12) CONSTRAINT T" + std::to_string(i) +
            "_PK PRIMARY KEY, CUSTOMER_ID NUMBER(6), ORDER_DATE DATE, NOTE VARCHAR2(200)) TABLESPACE USERS "
            "STORAGE (INITIAL 64 K NEXT 64 K);\n";
        text += "CREATE INDEX OE.T" + std::to_string(i) + "_IX ON " + table + " (CUSTOMER_ID, ORDER_DATE DESC);\n";
    }
    return text;
}

// The schema of n statements, imported once per n; its id.
long Schema(long n)
{
    static std::map<long, long> schemas;
    auto found = schemas.find(n);
    if (found != schemas.end())
        return found->second;
    Data();
    const std::string file = Data().dir + "/source_" + std::to_string(n) + ".sql";
    std::ofstream(file) << Definitions(n);
    const BenchSchema place = BenchNewSchema(std::to_string(n).c_str(), "UNUSED");
    ZELS_Lschema schema;
    schema.Name(ZEST_String("OE"));
    schema.Database(place.database);
    schema.Flags(ZELS_K_TABLES | ZELS_K_INDEXES);
    schema.Import(ZEST_String(file.c_str()));
    return schemas[n] = schema.Id();
}

std::vector<std::string> Lines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of the schema's definition file, exported once more.
std::vector<std::string> ExportedLines(long id)
{
    const std::string file = Data().dir + "/export.sql";
    ZELS_Lschema schema;
    schema.Id(id);
    schema.Flags(ZELS_K_TABLES | ZELS_K_INDEXES);
    schema.Export(ZEST_String(file.c_str()));
    return Lines(file);
}

void BM_Export(benchmark::State& state)
{
    const long id = Schema(state.range(0));
    const std::string file = Data().dir + "/export.sql";
    for (auto _ : state) {
        ZELS_Lschema schema;
        schema.Id(id);
        schema.Flags(ZELS_K_TABLES | ZELS_K_INDEXES);
        schema.Export(ZEST_String(file.c_str()));
    }
    const double lines = static_cast<double>(Lines(file).size());
    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}

// The statements written from the objects, read beforehand.
void BM_WritersOnly(benchmark::State& state)
{
    const long id = Schema(state.range(0));
    const unsigned long mod = ZEOB_K_MOD_DEPENDENTS | 0x40000;
    ZELI_List tables(ZELI_REFERENCE), indexes(ZELI_REFERENCE);
    ZETB_CvnTable table_loader;
    table_loader.Lschema(id);
    table_loader.Mod(mod);
    table_loader.LoadRepositoryTables(tables, 0);
    ZEID_CvnIndex index_loader;
    index_loader.Lschema(id);
    index_loader.Mod(mod);
    index_loader.LoadRepositoryIndexes(indexes, 0);
    const std::string file = Data().dir + "/writers.sql";
    for (auto _ : state) {
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
        writer.Open();
        for (const ZELI_ListEntry* e = tables.Head(); e != nullptr; e = e->Next())
            static_cast<ZETB_CvnTable*>(static_cast<ZETB_Table*>(e->Element()))->Export(writer);
        for (const ZELI_ListEntry* e = indexes.Head(); e != nullptr; e = e->Next())
            static_cast<ZEID_CvnIndex*>(static_cast<ZEID_Index*>(e->Element()))->Export(writer);
        writer.Close();
    }
    const double lines = static_cast<double>(Lines(file).size());
    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    ZETB_Table::Purge_list(tables);
    ZEID_CvnIndex::Purge_list(indexes);
}

// The rows of the schema's objects, their columns, constraints and keys,
// read by a few plain sqlite3 statements (each value fetched as its type,
// no objects made, nothing written). "lines/s" counts the export's lines.
void BM_RawRows(benchmark::State& state)
{
    const long id = Schema(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string schema = std::to_string(id);
    const std::string objects = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + schema;
    const std::string children = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT IN (" + objects + ")";
    const std::vector<std::string> queries = {
        "SELECT * FROM ZE_OBJECT WHERE ZE_PARENT = " + schema,
        "SELECT * FROM ZE_OBJECT WHERE ZE_PARENT IN (" + objects + ")",
        "SELECT * FROM ZE_TABLE WHERE ZE_LSCHEMA = " + schema,
        "SELECT * FROM ZE_COLUMN WHERE ZE_COLUMN IN (" + children + ")",
        "SELECT * FROM ZE_CONSTRAINT WHERE ZE_LSCHEMA = " + schema,
        "SELECT * FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT IN (" + children + ")",
        "SELECT * FROM ZE_INDEX WHERE ZE_LSCHEMA = " + schema,
        "SELECT * FROM ZE_INDEX_COLUMN WHERE ZE_LSCHEMA = " + schema,
    };
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const std::string& query : queries) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                        benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
                    else
                        benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                }
            }
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    const double lines = static_cast<double>(ExportedLines(id).size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}

// An SQL name as the export writes it (quoted where needed): the same
// function, the raw reference has no other.
std::string SqlName(const std::string& name)
{
    ZEST_String out;
    zesm_build_sql_name(out, ZEST_String(name.c_str()), 0);
    return std::string(out.View());
}

// The export done by hand: the same rows read set-wise with plain sqlite3
// statements (the tables with their segment's storage, the columns, the
// keys and their columns, the indexes and their key columns), the same
// statements composed with snprintf and written with fwrite. Each run
// writes the file whole; its statements are checked equal to the export's
// before the timing. A column type or a key kind the schema does not have
// is not written: the check would fail.
class RawExport {
public:
    RawExport(sqlite3* db, long schema)
        : m_tables(db,
                   "SELECT O.ZE_ID, O.ZE_NAME, O.ZE_STR_ATTR_02, S.ZE_STR_ATTR_01, S.ZE_NUM_ATTR_06, S.ZE_NUM_ATTR_07 "
                   "FROM ZE_OBJECT O JOIN ZE_TABLE T ON T.ZE_TABLE = O.ZE_ID LEFT JOIN ZE_OBJECT S ON S.ZE_ID = "
                   "T.ZE_NUM_08 WHERE O.ZE_PARENT = ?1 AND O.ZE_TYPE = 401 ORDER BY O.ZE_NAME"),
          m_columns(db,
                    "SELECT C.ZE_PARENT, C.ZE_NAME, C.ZE_NUM_ATTR_04, C.ZE_NUM_ATTR_05, C.ZE_NUM_ATTR_10, "
                    "C.ZE_NUM_ATTR_11 FROM ZE_OBJECT C JOIN ZE_COLUMN K ON K.ZE_COLUMN = C.ZE_ID WHERE C.ZE_PARENT IN "
                    "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = 401) AND C.ZE_TYPE = 402 "
                    "ORDER BY C.ZE_PARENT, C.ZE_POSITION"),
          m_keys(db,
                 "SELECT K.ZE_TABLE, K.ZE_NAME, K.ZE_TYPE, C.ZE_COLUMN_NAME FROM ZE_CONSTRAINT K JOIN "
                 "ZE_CONSTRAINT_COLUMN C ON C.ZE_CONSTRAINT = K.ZE_CONSTRAINT WHERE K.ZE_LSCHEMA = ?1 ORDER BY "
                 "K.ZE_TABLE, K.ZE_CONSTRAINT, C.ZE_POSITION"),
          m_indexes(db,
                    "SELECT I.ZE_INDEX, I.ZE_NAME, I.ZE_TABLE_LSCHEMA_NAME, I.ZE_TABLE_NAME, I.ZE_DUPLICATES, "
                    "C.ZE_COLUMN_NAME, C.ZE_DESCENDING FROM ZE_OBJECT O JOIN ZE_INDEX I ON I.ZE_INDEX = O.ZE_ID JOIN "
                    "ZE_INDEX_COLUMN C ON C.ZE_INDEX = I.ZE_INDEX WHERE O.ZE_PARENT = ?1 AND O.ZE_TYPE = 408 ORDER "
                    "BY O.ZE_NAME, C.ZE_POSITION"),
          m_schema(schema)
    { }

    // Writes the schema's statements to path; the lines written.
    long Write(const std::string& path)
    {
        FILE* out = std::fopen(path.c_str(), "w");
        m_lines = 0;
        m_first = true;
        Tables(out);
        Indexes(out);
        std::fclose(out);
        return m_lines;
    }

private:
    void Put(FILE* out, const char* line)
    {
        std::fputs(line, out);
        std::fputc('\n', out);
        ++m_lines;
    }

    // A blank line between two statements.
    void Begin(FILE* out)
    {
        if (!m_first)
            Put(out, "");
        m_first = false;
    }

    void Tables(FILE* out)
    {
        // The columns and the keys of every table, in the tables' order.
        struct Column {
            std::string name, type;
        };
        std::map<sqlite3_int64, std::vector<Column>> columns;
        m_columns.Int(1, m_schema);
        char type[64];
        while (m_columns.Step()) {
            const long length = static_cast<long>(m_columns.ColumnReal(2));
            const long code = static_cast<long>(m_columns.ColumnReal(3));
            const long precision = static_cast<long>(m_columns.ColumnReal(4));
            const long scale = static_cast<long>(m_columns.ColumnReal(5));
            if (code == 3 && scale != 0)
                std::snprintf(type, sizeof type, "NUMBER(%ld,%ld)", precision, scale);
            else if (code == 3)
                std::snprintf(type, sizeof type, "NUMBER(%ld)", precision);
            else if (code == 2)
                std::snprintf(type, sizeof type, "VARCHAR2(%ld)", length);
            else
                std::snprintf(type, sizeof type, code == 7 ? "DATE" : "?");
            columns[static_cast<sqlite3_int64>(m_columns.ColumnReal(0))].push_back(
                {SqlName(m_columns.ColumnText(1)), type});
        }
        struct Key {
            std::string name, columns;
        };
        std::map<sqlite3_int64, std::vector<Key>> keys;
        m_keys.Int(1, m_schema);
        while (m_keys.Step()) {
            std::vector<Key>& of = keys[static_cast<sqlite3_int64>(m_keys.ColumnReal(0))];
            const std::string name = SqlName(m_keys.ColumnText(1));
            if (of.empty() || of.back().name != name)
                of.push_back({name, ""});
            of.back().columns += (of.back().columns.empty() ? "" : ", ") + SqlName(m_keys.ColumnText(3));
        }
        char line[512];
        m_tables.Int(1, m_schema);
        while (m_tables.Step()) {
            const sqlite3_int64 id = static_cast<sqlite3_int64>(m_tables.ColumnReal(0));
            Begin(out);
            std::snprintf(line, sizeof line, "CREATE TABLE %s.%s", SqlName(m_tables.ColumnText(2)).c_str(),
                          SqlName(m_tables.ColumnText(1)).c_str());
            Put(out, line);
            const std::vector<Column>& of = columns[id];
            const std::vector<Key>& tableKeys = keys[id];
            for (std::size_t c = 0; c < of.size(); ++c) {
                const bool last = c + 1 == of.size() && tableKeys.empty();
                std::snprintf(line, sizeof line, "%s%-40s%s%s", c == 0 ? "   (" : "    ", of[c].name.c_str(),
                              of[c].type.c_str(), last ? ")" : ",");
                Put(out, line);
            }
            for (std::size_t k = 0; k < tableKeys.size(); ++k) {
                std::snprintf(line, sizeof line, "    CONSTRAINT %s", tableKeys[k].name.c_str());
                Put(out, line);
                std::snprintf(line, sizeof line, "        PRIMARY KEY (%s)%s", tableKeys[k].columns.c_str(),
                              k + 1 == tableKeys.size() ? ")" : ",");
                Put(out, line);
            }
            std::snprintf(line, sizeof line, "    TABLESPACE %s", m_tables.ColumnText(3).c_str());
            Put(out, line);
            Put(out, "    STORAGE (");
            std::snprintf(line, sizeof line, "        INITIAL %ld", static_cast<long>(m_tables.ColumnReal(4)));
            Put(out, line);
            std::snprintf(line, sizeof line, "        NEXT %ld);", static_cast<long>(m_tables.ColumnReal(5)));
            Put(out, line);
        }
    }

    void Indexes(FILE* out)
    {
        char line[512];
        sqlite3_int64 current = -1;
        std::string pending;
        auto flush = [&] {
            if (pending.empty())
                return;
            pending += ");";
            Put(out, pending.c_str());
            pending.clear();
        };
        m_indexes.Int(1, m_schema);
        while (m_indexes.Step()) {
            const sqlite3_int64 id = static_cast<sqlite3_int64>(m_indexes.ColumnReal(0));
            const std::string column = SqlName(m_indexes.ColumnText(5)) + (m_indexes.ColumnReal(6) != 0 ? " DESC" : "");
            if (id != current) {
                flush();
                current = id;
                Begin(out);
                const std::string owner = SqlName(m_indexes.ColumnText(2));
                std::snprintf(line, sizeof line, "CREATE %sINDEX %s.%s", m_indexes.ColumnReal(4) != 0 ? "" : "UNIQUE ",
                              owner.c_str(), SqlName(m_indexes.ColumnText(1)).c_str());
                Put(out, line);
                std::snprintf(line, sizeof line, "     ON %s.%s", owner.c_str(),
                              SqlName(m_indexes.ColumnText(3)).c_str());
                Put(out, line);
                pending = "        (" + column;
            } else {
                pending += ",";
                Put(out, pending.c_str());
                pending = "         " + column;
            }
        }
        flush();
    }

    BenchStmt m_tables, m_columns, m_keys, m_indexes;
    long m_schema;
    long m_lines = 0;
    bool m_first = true;
};

// The statements of a definition file: its lines after the header (up to
// the first blank line).
std::vector<std::string> Statements(const std::vector<std::string>& lines)
{
    auto blank = std::find(lines.begin(), lines.end(), std::string());
    return blank == lines.end() ? std::vector<std::string>() : std::vector<std::string>(blank + 1, lines.end());
}

void BM_RawExport(benchmark::State& state)
{
    const long id = Schema(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string file = Data().dir + "/raw.sql";
    long lines = 0;
    {
        RawExport raw(db, id);
        raw.Write(file);
        if (Lines(file) != Statements(ExportedLines(id))) {
            state.SkipWithError("the raw export differs from the export");
        } else {
            for (auto _ : state)
                lines = raw.Write(file);
        }
    }
    sqlite3_close(db);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Export)->Apply(BenchSizes<10, 1000, 10000>)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_WritersOnly)
    ->Apply(BenchSizes<10, 1000, 10000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
BENCHMARK(BM_RawRows)
    ->Apply(BenchSizes<10, 1000, 10000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
BENCHMARK(BM_RawExport)
    ->Apply(BenchSizes<10, 1000, 10000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

ZE_BENCH_MAIN()

// Speed of the schema definition file's export: a schema of N statements
// (half tables of four columns with a primary key, half indexes of two
// columns, read from a definition file of those statements) written by
// ZELS_Lschema::Export, against the plain formatted output of the same lines
// (each line printed with fprintf from a text in memory) in the same run.
// The counter "lines/s" of each gives the ratio; N = 1,000 and 10,000 show
// how the export grows. Between the two, the same statements written by the
// families' DDL writers from objects already read into memory: what the
// export spends on reading the repository is the rest. And the rows the
// export reads, fetched with plain sqlite3 statements and nothing written:
// what reading them costs at the least.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_repository.h"
#include "zeid_index.h"
#include "zels_lschema.h"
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

// The same lines, already formatted in memory, printed one by one.
void BM_PlainLines(benchmark::State& state)
{
    const std::vector<std::string> lines = ExportedLines(Schema(state.range(0)));
    const std::string plain = Data().dir + "/plain.sql";
    for (auto _ : state) {
        FILE* out = std::fopen(plain.c_str(), "w");
        for (const std::string& line : lines)
            std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines.size()), benchmark::Counter::kIsIterationInvariantRate);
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
BENCHMARK(BM_PlainLines)
    ->Apply(BenchSizes<10, 1000, 10000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

ZE_BENCH_MAIN()

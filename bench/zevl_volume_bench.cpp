// Speed of the volume files: the volumes of a schema of N tables of 10
// columns (N = 10,000; ZEVL_TABLES sets another) written by
// ZEVL_Volume::Export and read back by ZEVL_Volume::Import, against the same
// work done by hand in the same run: the same rows read with plain sqlite3
// statements and the same lines written with snprintf and fwrite (checked
// equal to the export's statements before the timing), and the same file
// read line by line, each table and column looked up by name and its
// cardinality written, in one transaction. The counter "tables/s" of each
// gives the ratio raw time / object time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zels_lschema.h"
#include "zest_string.h"
#include "zevl_volume.h"

namespace {

constexpr int kColumns = 10;

int Tables()
{
    static const int n = [] {
        const char* s = std::getenv("ZEVL_TABLES");
        return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : BenchScale(10000, 5);
    }();
    return n;
}

BenchRepository& Data()
{
    static BenchRepository repository("zevl_volume_bench_");
    return repository;
}

struct Stored {
    long database = 0, schema = 0;
};

// The schema VOL of Tables() tables read from a definition file, then
// given cardinalities: every table its own, each column a share of it,
// every tenth column as many values as rows (-1).
const Stored& Schema()
{
    static const Stored stored = [] {
        Data();
        std::string text;
        char line[64];
        for (int t = 0; t < Tables(); ++t) {
            std::snprintf(line, sizeof line, "CREATE TABLE VOL.T%05d (", t);
            text += line;
            for (int c = 1; c <= kColumns; ++c) {
                std::snprintf(line, sizeof line, "%sC%02d NUMBER(10)", c == 1 ? "" : ", ", c);
                text += line;
            }
            text += ");\n";
        }
        const std::string file = Data().dir + "/source.sql";
        std::ofstream(file) << text;
        Stored s;
        s.database = BenchNewSchema("volumes", "UNUSED").database;
        ZELS_Lschema schema;
        schema.Name(ZEST_String("VOL"));
        schema.Database(s.database);
        schema.Flags(ZELS_K_TABLES);
        schema.Import(ZEST_String(file.c_str()));
        s.schema = schema.Id();
        sqlite3* db = nullptr;
        sqlite3_open(Data().path.c_str(), &db);
        const std::string tables =
            "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " + std::to_string(s.schema) + ")";
        sqlite3_exec(db,
                     ("UPDATE ZE_TABLE SET ZE_CARD = 1000 + ZE_TABLE % 9000 WHERE ZE_TABLE IN " + tables +
                      "; UPDATE ZE_COLUMN SET ZE_CARD = CASE WHEN ZE_COLUMN % 10 = 0 THEN -1 ELSE ZE_COLUMN % 997 "
                      "END WHERE ZE_COLUMN IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT IN " +
                      tables + ")")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return s;
    }();
    return stored;
}

std::string ReadText(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements of a volume file: everything from the VOLUME line on.
std::string Statements(const std::string& file)
{
    const std::string text = ReadText(file);
    const std::size_t at = text.find("VOLUME FOR SCHEMA");
    return at == std::string::npos ? std::string() : text.substr(at);
}

void ObjectExport(const std::string& file)
{
    ZEVL_Volume volume;
    volume.Lschema(Schema().schema);
    volume.Export(ZEST_String(file.c_str()));
}

// The same statements with plain engine calls, snprintf and fwrite.
void RawExport(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    FILE* out = std::fopen(file.c_str(), "w");
    char line[256];
    auto put = [&](int n) { std::fwrite(line, 1, static_cast<std::size_t>(n), out); };
    put(std::snprintf(line, sizeof line, "VOLUME FOR SCHEMA VOL;\n"));
    {
        BenchStmt tables(db,
                         "SELECT O.ZE_ID, O.ZE_NAME, T.ZE_CARD FROM ZE_OBJECT O JOIN ZE_TABLE T ON T.ZE_TABLE = "
                         "O.ZE_ID WHERE O.ZE_PARENT = ?1 AND O.ZE_TYPE = 401 AND O.ZE_NUM_ATTR_01 = 1 ORDER BY "
                         "O.ZE_NAME");
        BenchStmt columns(db,
                          "SELECT C.ZE_NAME, K.ZE_CARD FROM ZE_OBJECT C JOIN ZE_COLUMN K ON K.ZE_COLUMN = C.ZE_ID "
                          "WHERE C.ZE_PARENT = ?1 AND C.ZE_TYPE = 402 ORDER BY C.ZE_POSITION");
        tables.Int(1, Schema().schema);
        std::vector<std::pair<std::string, double>> list;
        while (tables.Step()) {
            put(std::snprintf(line, sizeof line, "    \n    TABLE %-40s CARDINALITY (%.0f)",
                              tables.ColumnText(1).c_str(), tables.ColumnReal(2)));
            columns.Int(1, static_cast<sqlite3_int64>(tables.ColumnReal(0)));
            list.clear();
            while (columns.Step())
                list.emplace_back(columns.ColumnText(0), columns.ColumnReal(1));
            for (std::size_t c = 0; c < list.size(); ++c) {
                char value[64];
                if (list[c].second == -1.0)
                    std::snprintf(value, sizeof value, "TABLE");
                else
                    std::snprintf(value, sizeof value, "%.0f", list[c].second);
                put(std::snprintf(line, sizeof line, "%s%-43sCARDINALITY (%s)", c == 0 ? "\n       (" : ",\n        ",
                                  list[c].first.c_str(), value));
            }
            put(std::snprintf(line, sizeof line, "%s;\n", list.empty() ? "" : ")"));
        }
    }
    std::fclose(out);
    sqlite3_close(db);
}

void ObjectImport(const std::string& file)
{
    ZEVL_Volume volume;
    volume.Database(Schema().database);
    volume.Name(ZEST_String("VOL"));
    volume.Import(ZEST_String(file.c_str()));
}

// The file read line by line: each table and column looked up by name and
// its cardinality written (a column capped at its table, TABLE as -1; the
// columns before their table), in one transaction.
void RawImport(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(Data().path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    {
        BenchStmt lookup(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = ?1 AND ZE_PARENT = ?2 AND ZE_NAME = ?3");
        BenchStmt table_card(db, "UPDATE ZE_TABLE SET ZE_CARD = ?2 WHERE ZE_TABLE = ?1");
        BenchStmt column_card(db, "UPDATE ZE_COLUMN SET ZE_CARD = ?2 WHERE ZE_COLUMN = ?1");
        auto find = [&](int type, sqlite3_int64 parent, const std::string& name) {
            lookup.Int(1, type).Int(2, parent).Text(3, name);
            return lookup.Run();
        };
        std::ifstream in(file);
        sqlite3_int64 table = 0;
        double rows = 0;
        bool open = false;
        auto end_table = [&] {
            if (open)
                table_card.Int(1, table).Real(2, rows).Run();
            open = false;
        };
        char name[128], value[64];
        for (std::string line; std::getline(in, line);) {
            const char* p = line.c_str() + std::strspn(line.c_str(), " (");
            if (std::strncmp(p, "TABLE ", 6) == 0) {
                end_table();
                if (std::sscanf(p + 6, "%127s CARDINALITY (%63[^)])", name, value) != 2)
                    continue;
                table = find(401, Schema().schema, name);
                rows = std::max(0.0, std::atof(value));
                open = true;
            } else if (open && std::sscanf(p, "%127s CARDINALITY (%63[^)])", name, value) == 2) {
                double card = std::strcmp(value, "TABLE") == 0 ? -1.0 : std::max(0.0, std::atof(value));
                if (card > rows)
                    card = rows;
                column_card.Int(1, find(402, table, name)).Real(2, card).Run();
            }
        }
        end_table();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const std::string& ExportFile()
{
    static const std::string file = [] {
        const std::string object = Data().dir + "/object.vol", raw = Data().dir + "/raw.vol";
        ObjectExport(object);
        RawExport(raw);
        if (Statements(object) != Statements(raw) || Statements(object).empty()) {
            std::fprintf(stderr, "the raw export differs from the object's\n");
            std::abort();
        }
        return object;
    }();
    return file;
}

void Report(benchmark::State& state)
{
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(Tables()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ObjectExport(benchmark::State& state)
{
    ExportFile();
    const std::string file = Data().dir + "/object_timed.vol";
    for (auto _ : state)
        ObjectExport(file);
    Report(state);
}
BENCHMARK(BM_ObjectExport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_RawExport(benchmark::State& state)
{
    ExportFile();
    const std::string file = Data().dir + "/raw_timed.vol";
    for (auto _ : state)
        RawExport(file);
    Report(state);
}
BENCHMARK(BM_RawExport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_ObjectImport(benchmark::State& state)
{
    const std::string& file = ExportFile();
    for (auto _ : state)
        ObjectImport(file);
    Report(state);
}
BENCHMARK(BM_ObjectImport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_RawImport(benchmark::State& state)
{
    const std::string& file = ExportFile();
    for (auto _ : state)
        RawImport(file);
    Report(state);
}
BENCHMARK(BM_RawImport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}  // namespace

int main(int argc, char** argv)
{
    return BenchPaddedHeapMain(argc, argv);
}

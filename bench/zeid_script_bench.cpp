// Throughput of the index script: 10,000 proposed indexes of one schema, of
// 1 to 4 key columns each, validated (ValidateRepositoryIndexes) and written
// as the index script of their database (ZEID_CvnIndex::Implement, a report
// writer of width 80), in lines per second; against plain formatted output
// of the same lines, the same rows read by a raw engine loop and each line
// written with snprintf and fwrite, in the same run. The ratio raw time /
// object time is what the object layer keeps of plain output's speed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_indexes.h"
#include "bench_repository.h"
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zewr_report_writer.h"

namespace {

const int kIndexes = BenchScale(10000, 10);

BenchRepository& Data()
{
    static BenchRepository repository("zeid_bench_");
    return repository;
}

struct Design {
    long database = 0, schema = 0;
};

// The session, database and schema, and the proposed indexes (create mark,
// to be validated) of 1 to 4 key columns.
const Design& Stored()
{
    static const Design design = [] {
        Data();
        Design d;
        const long session = BenchRow(0, ZE_K_OBJ_TUNE_SESSION, "bench");
        d.database = BenchRow(session, ZE_K_OBJ_DATABASE, "DB");
        d.schema = BenchRow(d.database, ZE_K_OBJ_LSCHEMA, "OE");
        BenchInsertIndexes(d.database, d.schema, kIndexes, 9);
        return d;
    }();
    return design;
}

long CountLines(const std::string& path)
{
    std::ifstream in(path);
    long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

void BM_ObjectValidateAndScript(benchmark::State& state)
{
    const Design& d = Stored();
    const std::string path = Data().dir + "/object.sql";
    long lines = 0;
    for (auto _ : state) {
        ZEID_CvnIndex cursor;
        cursor.Lschema(d.schema);
        cursor.Type(ZE_K_OBJ_INDEX);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        if (state.range(0) != 0)
            cursor.ValidateRepositoryIndexes(0);
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
        ZEID_CvnIndex script;
        script.Database(d.database);
        script.Mod(ZEOB_K_MOD_DEPENDENTS);
        script.Implement(writer);
    }
    lines = CountLines(path);
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(state.iterations() * lines);
}
// Argument 1: validation and script; 0: the script alone (run after 1, on
// the validated rows). The setting commit_interval governs validation's
// commits (unset: one commit per index).
BENCHMARK(BM_ObjectValidateAndScript)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(0);

// The same rows read with plain engine calls and the same statement lines
// written with snprintf and fwrite.
void BM_RawScript(benchmark::State& state)
{
    const Design& d = Stored();
    const std::string path = Data().dir + "/raw.sql";
    long lines = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* list = nullptr;
        sqlite3_stmt* row = nullptr;
        sqlite3_stmt* keys = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT ZE_ID, ZE_NAME, ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = 408 "
            "ORDER BY ZE_STR_ATTR_06",
            -1, &list, nullptr);
        sqlite3_prepare_v2(
            db, "SELECT ZE_TABLE_LSCHEMA_NAME, ZE_TABLE_NAME, ZE_DUPLICATES FROM ZE_INDEX WHERE ZE_INDEX = ?1", -1,
            &row, nullptr);
        sqlite3_prepare_v2(db, "SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = ?1 ORDER BY ZE_POSITION",
                           -1, &keys, nullptr);
        FILE* out = std::fopen(path.c_str(), "w");
        char line[256];
        lines = 0;
        auto put = [&](int n) {
            std::fwrite(line, 1, static_cast<size_t>(n), out);
            ++lines;
        };
        put(std::snprintf(line, sizeof line, "-- Index implementation file\n"));
        sqlite3_bind_int64(list, 1, d.schema);
        while (sqlite3_step(list) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(list, 0);
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
            const char* owner = reinterpret_cast<const char*>(sqlite3_column_text(list, 2));
            put(std::snprintf(line, sizeof line, "\n"));
            sqlite3_bind_int64(row, 1, id);
            if (sqlite3_step(row) == SQLITE_ROW) {
                put(std::snprintf(line, sizeof line, "CREATE %sINDEX %s.%s\n",
                                  sqlite3_column_int(row, 2) ? "" : "UNIQUE ", owner, name));
                put(std::snprintf(line, sizeof line, "     ON %s.%s\n", sqlite3_column_text(row, 0),
                                  sqlite3_column_text(row, 1)));
            }
            sqlite3_reset(row);
            sqlite3_bind_int64(keys, 1, id);
            bool first = true;
            int rc = sqlite3_step(keys);
            while (rc == SQLITE_ROW) {
                const std::string column(reinterpret_cast<const char*>(sqlite3_column_text(keys, 0)));
                rc = sqlite3_step(keys);
                put(std::snprintf(line, sizeof line, "        %s%s%s\n", first ? "(" : " ", column.c_str(),
                                  rc == SQLITE_ROW ? "," : ");"));
                first = false;
            }
            sqlite3_reset(keys);
        }
        sqlite3_finalize(list);
        sqlite3_finalize(row);
        sqlite3_finalize(keys);
        std::fclose(out);
        sqlite3_close(db);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RawScript)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// As zeobj_bench: the heap neither trimmed nor grown in small steps.
int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return BenchMain(argc, argv);
}

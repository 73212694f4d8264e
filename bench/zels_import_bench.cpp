// Import of a definition file of 1,000, 10,000 and 50,000 statements (half CREATE
// TABLESPACE with a datafile and a default storage, half CREATE USER with
// its tablespaces and a quota) into a new database's rows by
// ZELS_Lschema::Import, in statements per second; against the parse of the
// same file with an empty callback plus a raw engine loop writing the same
// repository rows, in the same run. The ratio raw time / object time is what
// the import keeps of parsing and plain writing. Counter peak_rss_mb: the
// process's peak resident memory in the runs (the high-water mark is set
// back to what is resident before each).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zels_lschema.h"
#include "zesm_sql.h"

namespace {

const long kSmall = BenchScale(1000L, 10L);
const long kLarge = BenchScale(10000L, 20L);
const long kHuge = BenchScale(50000L, 30L);

// The names of statement i: tablespace TS<n> for even i, user U<n> on the
// tablespace before it for odd i.
std::string Numbered(const char* prefix, long n)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%06ld", prefix, n);
    return name;
}

std::string WriteFile(const std::string& dir, long statements)
{
    const std::string path = dir + "/db_" + std::to_string(statements) + ".sql";
    std::ofstream out(path);
    out << "-- the database-wide group\n";
    for (long i = 0; i < statements; ++i) {
        const std::string ts = Numbered("TS", i / 2);
        if (i % 2 == 0) {
            out << "CREATE TABLESPACE " << ts << "\n    DATAFILE\n        '/u01/" << ts
                << ".dbf' SIZE 2048K\n    DEFAULT STORAGE (\n        INITIAL 65536\n        NEXT 65536)\n"
                   "    ONLINE\n    PERMANENT;\n";
        } else {
            out << "CREATE USER " << Numbered("U", i / 2) << "\n    IDENTIFIED BY \"\"\n    DEFAULT TABLESPACE " << ts
                << "\n    TEMPORARY TABLESPACE TEMP\n    QUOTA 10240K ON " << ts << ";\n";
        }
    }
    return path;
}

struct Data {
    Data() : repository("zels_import_bench_")
    {
        small = WriteFile(repository.dir, kSmall);
        large = WriteFile(repository.dir, kLarge);
        huge = WriteFile(repository.dir, kHuge);
    }
    const std::string& File(long statements) const
    {
        return statements == kSmall ? small : statements == kLarge ? large : huge;
    }

    BenchRepository repository;
    std::string small, large, huge;
};

Data& Shared()
{
    static Data data;
    return data;
}

long NewDatabase(const char* tag)
{
    static long round = 0;
    return BenchRow(BenchRow(0, ZE_K_OBJ_TUNE_SESSION, std::string("bench ") + tag + std::to_string(++round)),
                    ZE_K_OBJ_DATABASE, "DB");
}

void BM_ObjectImport(benchmark::State& state)
{
    const std::string& file = Shared().File(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long database = NewDatabase("object");
        BenchResetPeak();
        state.ResumeTiming();
        ZELS_Lschema group;
        group.Database(database);
        group.Flags(ZELS_K_TABLESPACES | ZELS_K_DB_USERS);
        group.Import(ZEST_String(file.c_str()));
        peak = std::max(peak, BenchPeakMb());
    }
    state.counters["peak_rss_mb"] = peak;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectImport)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Arg(kHuge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void Ignore(void*, zepr_tree*) { }

// The same file parsed with a callback that keeps nothing, then the same
// rows written with the engine directly in one transaction: per object the
// duplicate check, the id and the object row, and a tablespace's own row.
void BM_RawImport(benchmark::State& state)
{
    const long statements = state.range(0);
    const std::string& file = Shared().File(statements);
    sqlite3* repo = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &repo, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(repo, 30000);
    BenchLogonSync(repo);
    double peak = 0;
    {
        BenchObjectRows rows(repo);
        BenchStmt tablespaceRow(repo, "INSERT INTO ZE_TABLESPACE VALUES (" + BenchPlaceholders(1, 9) + ")");
        for (auto _ : state) {
            state.PauseTiming();
            const long database = NewDatabase("raw");
            BenchResetPeak();
            state.ResumeTiming();
            ZESM_Sql sql;
            sql.Callback(&Ignore);
            sql.Parse(ZEST_String("goal"), ZEST_String(file.c_str()));
            sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (long i = 0; i < statements; ++i) {
                const std::string ts = Numbered("TS", i / 2);
                if (i % 2 == 0) {
                    const long id =
                        rows.Insert(database, ZE_K_OBJ_TABLESPACE, ts, 0, 0x800, {5, 1, 65536, 65536, -999, -999}, {});
                    tablespaceRow.Int(1, id).Int(2, database).Text(3, ts).Int(4, 0);
                    for (int n = 5; n <= 9; ++n)
                        tablespaceRow.Int(n, -999);
                    tablespaceRow.Run();
                    const std::string path = "/u01/" + ts + ".dbf";
                    rows.Insert(id, ZE_K_OBJ_DATAFILE, path, 1, 0, {1024}, {ts, "", "", "", "", "", path});
                } else {
                    const std::string user = Numbered("U", i / 2);
                    const long id =
                        rows.Insert(database, ZE_K_OBJ_DB_USER, user, 0, 0x800, {}, {ts, "TEMP", "-999", "-999"});
                    rows.Insert(id, ZE_K_OBJ_DB_USER_QUOTA, ts, 0, 0x800, {database, 0, 5120}, {user}, 1);
                }
            }
            sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
            peak = std::max(peak, BenchPeakMb());
        }
    }
    sqlite3_close(repo);
    state.counters["peak_rss_mb"] = peak;
    state.SetItemsProcessed(state.iterations() * statements);
}
BENCHMARK(BM_RawImport)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Arg(kHuge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}  // namespace

int main(int argc, char** argv)
{
    return BenchPaddedHeapMain(argc, argv);
}

// Collection of 20,000 synonyms, half of them PUBLIC, from a synthetic
// target (a database of its own with SYS.DBA_SYNONYMS) into the repository:
// ZESY_CvnSynonym's collection of one owner's and the PUBLIC synonyms
// against a raw engine loop that reads the same dictionary rows and writes
// the same repository rows, in the same run. The ratio raw time / object
// time is what the object layer keeps of the engine's speed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zeco_target.h"
#include "zeob_base.h"
#include "zesy_synonym.h"

namespace {

const int kSynonyms = BenchScale(20000, 20);

const char* const kTargetScript =
    "CREATE TABLE SYS.DBA_SYNONYMS (OWNER VARCHAR2(30), SYNONYM_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
    "TABLE_NAME VARCHAR2(30), DB_LINK VARCHAR2(128));\n";

// The repository and the synthetic target (service "target", user bench).
struct Data {
    Data() : repository("zesy_bench_"), target(BenchCreateTarget(repository, kTargetScript))
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            BenchStmt insert(db, "INSERT INTO DBA_SYNONYMS VALUES (?1, ?2, 'OWNER', ?3, ?4)");
            char name[32];
            for (int i = 0; i < kSynonyms; ++i) {
                std::snprintf(name, sizeof name, "S%06d", i);
                insert.Text(1, i % 2 ? "PUBLIC" : "APP").Text(2, name).Text(3, std::string("T") + name);
                if (i % 10 == 0)
                    insert.Text(4, "HQ.WORLD");
                else
                    insert.Null(4);
                insert.Run();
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

// A database with the schema APP; returns both ids.
std::pair<long, long> NewDatabase(const char* tag)
{
    const BenchSchema place = BenchNewSchema(tag, "APP");
    return {place.database, place.schema};
}

void BM_ObjectCollectSynonyms(benchmark::State& state)
{
    Shared();
    ZECO_TargetSession target;
    target.Open(ZEST_String("bench/pw@target"));
    for (auto _ : state) {
        state.PauseTiming();
        const auto [database, schema] = NewDatabase("object");
        state.ResumeTiming();
        ZESY_CvnSynonym loader;
        loader.Parent(schema);
        loader.Parent_name(ZEST_String("APP"));
        loader.Default_lschema_name(ZEST_String("APP"));
        loader.Database(database);
        loader.Status(0x801);
        loader.Mod(ZEOB_K_MOD_ADDED);
        loader.Flags(0x1);
        loader.CollectTargetSynonyms(1, 1);
    }
    state.SetItemsProcessed(state.iterations() * kSynonyms);
}
BENCHMARK(BM_ObjectCollectSynonyms)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same dictionary rows read and the same repository rows written with
// the engine directly: per synonym the duplicate check, the id and the
// object row, as ZEOB_Base::Insert does.
void BM_RawCollectSynonyms(benchmark::State& state)
{
    Shared();
    sqlite3* repo = nullptr;
    sqlite3* dict = nullptr;
    sqlite3_open_v2(Shared().repository.path.c_str(), &repo, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(Shared().target.c_str(), &dict, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(repo, 30000);
    BenchLogonSync(repo);
    {
        BenchStmt synonyms(dict,
                           "SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM DBA_SYNONYMS WHERE "
                           "(OWNER = ?1 OR OWNER = 'PUBLIC') ORDER BY SYNONYM_NAME, OWNER");
        BenchObjectRows rows(repo);
        for (auto _ : state) {
            state.PauseTiming();
            const auto [database, schema] = NewDatabase("raw");
            state.ResumeTiming();
            sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            long position = 0;
            synonyms.Text(1, "APP");
            while (synonyms.Step()) {
                const bool isPublic = synonyms.ColumnText(0) == "PUBLIC";
                if (rows.Insert(isPublic ? database : schema, isPublic ? 505 : 504, synonyms.ColumnText(1), position++,
                                0x800, {isPublic ? 1L : 0L, database},
                                {isPublic ? "" : "APP", synonyms.ColumnText(2), synonyms.ColumnText(3),
                                 synonyms.ColumnText(4), "APP"}) == -1)
                    state.SkipWithError("duplicate");
                // Committed synonym by synonym, as commit_interval unset does.
                sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(repo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            }
            sqlite3_exec(repo, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(dict);
    sqlite3_close(repo);
    state.SetItemsProcessed(state.iterations() * kSynonyms);
}
BENCHMARK(BM_RawCollectSynonyms)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ZE_BENCH_MAIN()

// The statement model's parser and formatter. ZESM_Sql::Parse runs over a
// corpus of statements (the demo workload and the statement model's query
// corpus); the reference is the database engine preparing the same
// statements, each as the call interface translates it, on the demo
// instance's database (its helper functions registered as no-ops). The
// formatter's rate is reported beside them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "cvn_dialect.h"
#include "zemm_message.h"
#include "zesm_sql.h"

namespace {

// The statements of a file: lines beginning REM dropped, each statement up
// to a ";" that ends a line.
void Read_statements(const std::string& path, std::vector<std::string>& out)
{
    std::ifstream in(path);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.rfind("REM", 0) == 0 || line.empty())
            continue;
        text += line + "\n";
        if (line.back() == ';') {
            out.push_back(text);
            text.clear();
        }
    }
}

// The corpus: every statement that the statement grammar parses.
const std::vector<std::string>& Corpus()
{
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> all;
        Read_statements(ZE_SOURCE_DIR "/platform/cvn73/instance/workload.sql", all);
        Read_statements(ZE_SOURCE_DIR "/model/statement/tests/data/queries.sql", all);
        std::vector<std::string> parsed;
        for (const std::string& text : all) {
            ZESM_Sql sql;
            sql.Statement(ZEST_String(text.c_str()));
            try {
                sql.Parse(ZEST_String("goal"));
                parsed.push_back(text);
            } catch (const ZEEX_Exception&) {
                ZEMM_Message::Purge();
            }
        }
        return parsed;
    }();
    return corpus;
}

void No_op(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

// The engine's side: the demo database, the helpers the translations call,
// and the corpus translated (names without their owner, as the engine keeps
// the demo's tables) keeping what the engine prepares.
struct Engine {
    sqlite3* db = nullptr;
    std::vector<std::string> statements;
    std::vector<std::string> sources;  // the texts those were translated from

    Engine()
    {
        // A copy: even a reader leaves its journal files beside the build's
        // instance, which others read at the same time.
        const std::string copy = BenchTempDir("zesm_sql_bench_") + "/demo.db";
        std::filesystem::copy_file(ZE_DEMO_DIR "/demo.db", copy);
        sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const struct {
            const char* name;
            int args;
        } helpers[] = {{"cvn_numchk", 1},     {"cvn_num", 1},       {"cvn_add", 2},        {"cvn_sub", 2},
                       {"cvn_concat", -1},    {"cvn_raise", 2},     {"cvn_nextval", 1},    {"cvn_currval", 1},
                       {"cvn_rowid_text", 1}, {"cvn_rowid_num", 1}, {"cvn_tree_level", 1}, {"NVL", 2},
                       {"STDDEV", 1},         {"VARIANCE", 1}};
        for (const auto& h : helpers)
            sqlite3_create_function_v2(db, h.name, h.args, SQLITE_UTF8, nullptr, No_op, nullptr, nullptr, nullptr);
        for (const std::string& text : Corpus()) {
            CVN_Translation tr;
            std::string error;
            if (CVN_TranslateSql(text, &tr, &error) != 0 || tr.statements.empty())
                continue;
            std::vector<std::string> engine;
            for (const CVN_NameRef& name : tr.names)
                engine.push_back(name.name);
            const std::string sql = CVN_StatementText(tr, tr.statements.size() - 1, {}, engine);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                statements.push_back(sql);
                sources.push_back(text);
            }
            sqlite3_finalize(stmt);
        }
    }
    ~Engine() { sqlite3_close(db); }
};

Engine& The_engine()
{
    static Engine engine;
    return engine;
}

// state.range(0): 0 the whole corpus, 1 the statements the engine prepares.
void BM_ZesmParse(benchmark::State& state)
{
    const std::vector<std::string>& corpus = state.range(0) == 0 ? Corpus() : The_engine().sources;
    std::vector<ZEST_String> texts(corpus.begin(), corpus.end());
    ZESM_Sql sql;
    for (auto _ : state) {
        for (const ZEST_String& text : texts) {
            sql.Statement(text);
            sql.Parse(ZEST_String("goal"));
            benchmark::DoNotOptimize(sql.Tree());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ZesmParse)->Arg(0)->Arg(1);

// Reference: the engine preparing the translated statements.
void BM_EnginePrepare(benchmark::State& state)
{
    Engine& engine = The_engine();
    if (engine.statements.empty()) {
        state.SkipWithError("no statement of the corpus prepares on the demo database");
        return;
    }
    for (auto _ : state) {
        for (const std::string& sql : engine.statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(engine.db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
            sqlite3_finalize(stmt);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * engine.statements.size()));
    state.counters["statements"] = static_cast<double>(engine.statements.size());
}
BENCHMARK(BM_EnginePrepare);

void BM_ZesmFormat(benchmark::State& state)
{
    std::vector<ZESM_Sql*> parsed;
    for (const std::string& text : Corpus()) {
        auto* sql = new ZESM_Sql;
        sql->Statement(ZEST_String(text.c_str()));
        sql->Parse(ZEST_String("goal"));
        parsed.push_back(sql);
    }
    ZESM_Sql out;
    for (auto _ : state) {
        for (ZESM_Sql* sql : parsed) {
            out.Format(sql->Tree());
            benchmark::DoNotOptimize(out.Statement().Text());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * parsed.size()));
    for (ZESM_Sql* sql : parsed)
        delete sql;
}
BENCHMARK(BM_ZesmFormat);

}  // namespace

ZE_BENCH_MAIN()

// The statement analysis (ZESM_Sql::Analyze: parse, semantic analysis, the
// analysis rows) of 10,000 stored statements, the demo instance's workload
// statements each made a text of its own, over a session that holds OE and
// HR collected from a copy of the demo instance; in one repository
// transaction, with one ZESM_LookupScope open for the run and without it.
// The reference is a raw engine loop on the repository file that runs the
// same lookups (a statement's schemas, tables and columns by name) and
// writes the same rows, in one transaction. Beside them: parsing alone, and
// the repository lookups per statement with and without the scope.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_repository.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_types.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zeva_int.h"

namespace {

const long kStatements = BenchScale(10000L, 20L);

// The order is shared: position t here is also position t in Statement::rows and in the prepared
// selects, deletes and inserts. Each table must have a ZE_SQL_ID column, by which rows are found
// and deleted.
const char* const kTables[] = {"ZE_SQL_EXPRESSION",      "ZE_SQL_CONTEXT",      "ZE_SQL_SELECT_COLUMN",
                               "ZE_SQL_UPDATE_COLUMN",   "ZE_SQL_WHERE_COLUMN", "ZE_SQL_GROUP_BY_COLUMN",
                               "ZE_SQL_ORDER_BY_COLUMN", "ZE_SQL_HINT"};

// The workload script's statements that the statement grammar reads (those
// with the "%" operator left out).
std::vector<std::string> Workload()
{
    // If the script cannot be opened, the loop reads nothing and the list stays empty, which the
    // Fixture constructor answers with abort.
    std::ifstream in(ZE_SOURCE_DIR "/platform/cvn73/instance/workload.sql");
    std::vector<std::string> out;
    std::string line, text;
    while (std::getline(in, line)) {
        // Skipping empty lines also protects line.back() below, which needs at least one
        // character.
        if (line.rfind("REM", 0) == 0 || line.empty())
            continue;
        text += line + "\n";
        // A statement ends where a semicolon is the last character of a line; one in the middle of
        // a line does not end it.
        if (line.back() == ';') {
            // The text ends in a semicolon and a newline, and both are cut: "SELECT 1;\n" has 10
            // characters and keeps 8. COMMIT is left out too, and the text is cleared afterwards
            // whether or not it was kept.
            if (text.find('%') == std::string::npos && text.rfind("COMMIT", 0) != 0)
                out.push_back(text.substr(0, text.size() - 2));
            text.clear();
        }
    }
    return out;
}

// Stores one object row under the given parent and returns its id, read after Insert.
long Row(long parent, ze_type_t type, const char* name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name));
    o.Insert();
    return o.Id();
}

// One stored statement: its id and text, and what the raw loop does for
// it: the (schema, table) names it looks up, the (table id, column) names,
// and the rows it writes (each table's rows as copied values).
struct Statement {
    long id = 0;
    // Includes the numbered comment that makes the text unique.
    std::string text;
    std::vector<std::pair<std::string, std::string>> tables;
    std::vector<std::pair<long, std::string>> columns;
    // The values are copies owned by the Fixture, which frees them in its destructor. Copying a
    // Statement would copy the bare pointers, so other code should take it by reference.
    std::vector<std::vector<std::vector<sqlite3_value*>>> rows;  // per table, per row
};

// Prepares what the benchmarks share: a repository with the collected schemas, the stored and
// analysed statements, and a record of what the analysis wrote. The repository is the first
// member, so it exists before the constructor body runs and is destroyed after the other members.
struct Fixture {
    BenchRepository repository{"zesm_analysis_bench_"};
    long session = 0;
    long database = 0;
    std::vector<Statement> statements;

    Fixture()
    {
        // A copy of the demo instance as service "demo".
        const std::string demo = repository.dir + "/demo.db";
        // The target session works on the copy, so the demo file itself is left as it is.
        std::filesystem::copy_file(ZE_DEMO_DIR "/demo.db", demo);
        // Appending keeps the entries already in the services file. The temporary stream closes at
        // the end of this statement, so the entry is written before the target session looks up
        // "demo".
        std::ofstream(repository.dir + "/services", std::ios::app) << "demo = " << demo << "\n";
        session = Row(0, ZE_K_OBJ_TUNE_SESSION, "BENCH");
        database = Row(session, ZE_K_OBJ_DATABASE, "DB");
        {
            // The schemas must be collected before the statements are analysed, because the
            // analysis resolves table and column names against these rows. The block ends the
            // target session's scope before that work begins.
            ZECO_TargetSession target;
            target.Open(ZEST_String("system/manager@demo"));
            for (const char* owner : {"OE", "HR"}) {
                ZECO_SchemaRequest request;
                request.Name = ZEST_String(owner);
                request.Database = database;
                request.Flags = ZELS_K_KINDS;
                request.Mod = ZEOB_K_MOD_ADDED;
                zeco_services().SchemaCollect(request);
            }
        }
        const std::vector<std::string> workload = Workload();
        // An empty list would make the modulo below divide by zero.
        if (workload.empty())
            std::abort();
        ZEDB_ReadWriteRepositoryTxn txn;
        ZESM_LookupScope scope;
        for (long i = 0; i < kStatements; ++i) {
            Statement s;
            s.text = workload[static_cast<std::size_t>(i) % workload.size()] + " /* " + std::to_string(i) + " */";
            ZESM_Sql sql;
            sql.Tune(session);
            sql.Statement(ZEST_String(s.text.c_str()));
            // The statement is stored before it is analysed, since the analysis rows refer to it
            // by ZE_SQL_ID.
            sql.Insert();
            sql.Analyze();
            s.id = sql.Id();
            statements.push_back(std::move(s));
        }
        // Commit must come before Record, which reads through a second connection and would not
        // see uncommitted rows.
        txn.Commit();
        Record();
    }

    ~Fixture()
    {
        // Frees the copies made by sqlite3_value_dup in Record; the vectors hold plain pointers
        // and would not do it.
        for (Statement& s : statements)
            for (auto& table : s.rows)
                for (auto& row : table)
                    for (sqlite3_value* v : row)
                        sqlite3_value_free(v);
    }

    // What each statement's analysis looked up and stored, read from the
    // repository file.
    void Record()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(repository.path.c_str(), &db) != SQLITE_OK)
            std::abort();
        std::vector<sqlite3_stmt*> selects;
        for (const char* table : kTables) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table + " WHERE ZE_SQL_ID = ?").c_str(), -1, &stmt,
                               nullptr);
            selects.push_back(stmt);
        }
        sqlite3_stmt* names = nullptr;
        // Joins the object table to itself to turn a table's id into two names: T is the table and
        // S its parent, the schema.
        sqlite3_prepare_v2(db,
                           "SELECT S.ZE_NAME, T.ZE_NAME FROM ZE_OBJECT T JOIN ZE_OBJECT S ON S.ZE_ID = T.ZE_PARENT "
                           "WHERE T.ZE_ID = ?",
                           -1, &names, nullptr);
        for (Statement& s : statements) {
            // Sets drop repeats, so a table named in several rows of a statement is looked up once
            // by the raw loop.
            std::set<long> tables, columns;
            for (std::size_t t = 0; t < selects.size(); ++t) {
                sqlite3_stmt* select = selects[t];
                // Added even when the statement has no rows in this table; otherwise the later
                // entries would slip out of step with kTables.
                auto& rows = s.rows.emplace_back();
                sqlite3_bind_int64(select, 1, s.id);
                while (sqlite3_step(select) == SQLITE_ROW) {
                    auto& row = rows.emplace_back();
                    for (int c = 0; c < sqlite3_column_count(select); ++c) {
                        // The value returned for a column is valid only until the next step or
                        // reset, so a copy is kept for BM_Raw to bind later.
                        row.push_back(sqlite3_value_dup(sqlite3_column_value(select, c)));
                        const std::string column = sqlite3_column_name(select, c);
                        // NULL reads as 0, so the test for values above 0 leaves out references
                        // that hold no id.
                        const long value = sqlite3_column_int64(select, c);
                        if (value > 0 && (column == "ZE_TABLE" || column == "ZE_RHS_TABLE"))
                            tables.insert(value);
                        if (value > 0 && (column == "ZE_COLUMN" || column == "ZE_RHS_COLUMN"))
                            columns.insert(value);
                    }
                }
                // Needed before the next statement's id can be bound; SQLite rejects a bind on a
                // statement that has been stepped and not reset.
                sqlite3_reset(select);
            }
            // Copies both names into strings before the reset, which ends the life of the text
            // pointers. An id without a row gives two empty names.
            const auto read = [&](long id) {
                sqlite3_bind_int64(names, 1, id);
                std::pair<std::string, std::string> pair;
                if (sqlite3_step(names) == SQLITE_ROW)
                    pair = {reinterpret_cast<const char*>(sqlite3_column_text(names, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(names, 1))};
                sqlite3_reset(names);
                return pair;
            };
            for (long table : tables)
                s.tables.push_back(read(table));
            // Keeps the id of the column's parent with its name, so the raw loop can search for
            // the column directly under its table. A column whose row is not found is left out.
            for (long column : columns) {
                sqlite3_stmt* parent = nullptr;
                sqlite3_prepare_v2(db, "SELECT ZE_PARENT, ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = ?", -1, &parent,
                                   nullptr);
                sqlite3_bind_int64(parent, 1, column);
                if (sqlite3_step(parent) == SQLITE_ROW)
                    s.columns.emplace_back(sqlite3_column_int64(parent, 0),
                                           reinterpret_cast<const char*>(sqlite3_column_text(parent, 1)));
                sqlite3_finalize(parent);
            }
        }
        for (sqlite3_stmt* stmt : selects)
            sqlite3_finalize(stmt);
        sqlite3_finalize(names);
        sqlite3_close(db);
    }
};

Fixture& The_fixture()
{
    // Built by the first benchmark that runs, before its timed loop, so collecting and the first
    // analysis are not part of a result.
    static Fixture fixture;
    return fixture;
}

// Analyze of every statement in one transaction; range(0) 1: inside one
// lookup scope.
void BM_Analyze(benchmark::State& state)
{
    Fixture& f = The_fixture();
    // Comes after The_fixture(), whose own analyses count lookups as well, and starts the counts
    // afresh for each run of this function.
    zesm_reset_lookup_counts();
    for (auto _ : state) {
        ZEDB_ReadWriteRepositoryTxn txn;
        // The optional lets one loop serve both arguments: for 1 the scope is opened here, for 0
        // it stays empty and the reset below does nothing.
        std::optional<ZESM_LookupScope> scope;
        if (state.range(0) != 0)
            scope.emplace();
        for (const Statement& s : f.statements) {
            ZESM_Sql sql;
            sql.Tune(f.session);
            // Takes the stored id instead of inserting again, so a round analyses existing
            // statements and their number does not grow.
            sql.Id(s.id);
            sql.Statement(ZEST_String(s.text.c_str()));
            sql.Analyze();
        }
        // Ends the scope before the commit, inside the timed part, so its closing cost counts too.
        scope.reset();
        txn.Commit();
    }
    // The counts add up over the iterations, so they are divided by iterations times statements: 3
    // rounds of 10,000 divide by 30,000.
    const double analysed = static_cast<double>(state.iterations()) * kStatements;
    state.SetItemsProcessed(static_cast<int64_t>(analysed));
    state.counters["lookups/stmt"] = static_cast<double>(zesm_lookup_counts().misses) / analysed;
    state.counters["cached/stmt"] = static_cast<double>(zesm_lookup_counts().hits) / analysed;
}
BENCHMARK(BM_Analyze)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Parsing alone, the share of the analysis that the raw loop does not do.
void BM_Parse(benchmark::State& state)
{
    // Works on the text alone: no session, no id and no transaction, so the repository is not part
    // of this time once the fixture stands.
    Fixture& f = The_fixture();
    for (auto _ : state)
        for (const Statement& s : f.statements) {
            ZESM_Sql sql;
            sql.Statement(ZEST_String(s.text.c_str()));
            sql.Parse(ZEST_String("goal"));
            benchmark::DoNotOptimize(sql.Tree());
        }
    state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The reference: per statement, its schemas, tables and columns looked up
// by name, its old rows deleted and the same rows inserted; one transaction.
void BM_Raw(benchmark::State& state)
{
    Fixture& f = The_fixture();
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* schema = nullptr;
    sqlite3_stmt* table = nullptr;
    sqlite3_stmt* column = nullptr;
    // Parameter 1 is the parent's id and parameter 2 the name in all three lookups: a schema under
    // the database, a table under the schema, a column under the table.
    sqlite3_prepare_v2(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ? AND ZE_TYPE = 400 AND ZE_NAME = ?", -1,
                       &schema, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT ZE_ID, ZE_TYPE FROM ZE_OBJECT WHERE ZE_PARENT = ? AND ZE_TYPE IN (401, 407) AND "
                       "ZE_NAME = ?",
                       -1, &table, nullptr);
    sqlite3_prepare_v2(db, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ? AND ZE_TYPE = 402 AND ZE_NAME = ?", -1,
                       &column, nullptr);
    std::vector<sqlite3_stmt*> deletes, inserts;
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        sqlite3_stmt* del = nullptr;
        sqlite3_prepare_v2(db, (std::string("DELETE FROM ") + kTables[t] + " WHERE ZE_SQL_ID = ?").c_str(), -1, &del,
                           nullptr);
        deletes.push_back(del);
        sqlite3_stmt* probe = nullptr;
        // Prepared but not stepped: the column count is known after compilation, and the loop
        // turns it into one mark per column, "?,?,?" for three.
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + kTables[t]).c_str(), -1, &probe, nullptr);
        std::string marks;
        for (int c = 0; c < sqlite3_column_count(probe); ++c)
            marks += c == 0 ? "?" : ",?";
        sqlite3_finalize(probe);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + kTables[t] + " VALUES (" + marks + ")").c_str(), -1, &ins,
                           nullptr);
        inserts.push_back(ins);
    }
    // A failed prepare leaves a null pointer, so a wrong table name stops the program here and not
    // inside the timed loop.
    for (sqlite3_stmt* s : deletes)
        if (s == nullptr)
            std::abort();
    for (sqlite3_stmt* s : inserts)
        if (s == nullptr)
            std::abort();
    // Resetting right after the step lets the statement be bound again for the next row; the
    // step's own result is returned because reset has a result of its own.
    const auto step = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Statement& s : f.statements) {
            for (const auto& [owner, name] : s.tables) {
                sqlite3_bind_int64(schema, 1, f.database);
                // SQLITE_STATIC makes SQLite use the string without copying it; the names belong
                // to the fixture's statements and outlive the step.
                sqlite3_bind_text(schema, 2, owner.c_str(), -1, SQLITE_STATIC);
                long id = 0;
                if (sqlite3_step(schema) == SQLITE_ROW)
                    id = sqlite3_column_int64(schema, 0);
                sqlite3_reset(schema);
                // The schema id found just before is the parent here; without a schema row it is
                // 0.
                sqlite3_bind_int64(table, 1, id);
                sqlite3_bind_text(table, 2, name.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(table) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_int64(table, 0));
                sqlite3_reset(table);
            }
            for (const auto& [parent, name] : s.columns) {
                sqlite3_bind_int64(column, 1, parent);
                sqlite3_bind_text(column, 2, name.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(column) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_int64(column, 0));
                sqlite3_reset(column);
            }
            // The old rows go first because setup or the previous round left the same ones in
            // place. Deleting before inserting keeps the tables at the same size in each round.
            for (std::size_t t = 0; t < deletes.size(); ++t) {
                sqlite3_bind_int64(deletes[t], 1, s.id);
                step(deletes[t]);
                for (const auto& row : s.rows[t]) {
                    // SQLite counts parameters from 1, so value 0 of the row goes to parameter 1.
                    for (std::size_t c = 0; c < row.size(); ++c)
                        sqlite3_bind_value(inserts[t], static_cast<int>(c + 1), row[c]);
                    // An insert that does not finish would make the raw time too short, so it ends
                    // the program.
                    if (step(inserts[t]) != SQLITE_DONE)
                        std::abort();
                }
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statements are finalized before the connection closes, since sqlite3_close fails while
    // one is still open.
    for (sqlite3_stmt* s : deletes)
        sqlite3_finalize(s);
    for (sqlite3_stmt* s : inserts)
        sqlite3_finalize(s);
    sqlite3_finalize(schema);
    sqlite3_finalize(table);
    sqlite3_finalize(column);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(BM_Raw)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()

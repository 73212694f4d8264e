// The trace import: a synthetic trace of 100 sessions of the user APP, 10,000
// transactions and 100,000 executions (20 statements per session, each read
// in the user's schema as a real trace's are) extracted by
// ZEWK_Workload::Work_import_trace in repository mode (the tree inserted
// under a session whose schema holds the statements' table) and in KWF mode
// (the tree written as text), each against a raw engine loop on the same
// files: the same reads, window selects, parse-row selects and mark updates,
// then the same repository rows (object, request and statement rows) or the
// same text through snprintf and fwrite. Counter: executions per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "bench_workload.h"
#include "zeur_user_rule.h"
#include "zewk_objects.h"

namespace {

// Four benchmarks share one fixture, built at first use, which fills a trace database with
// synthetic rows and runs one import over it. The import benchmarks then drive ZEWK_Workload
// through Fixture::Import, and the raw ones drive prepared SQLite statements through Raw::Run.
// Control goes from session to transaction to execution in both the filling and the raw loop, so
// the keys written by Fill (serial 1, hash 5000 + k, address k + 1 in hex) must match what Raw
// binds. Repository runs need Fixture::Clear before each iteration, while text runs overwrite
// their output file.
const long kSessions = BenchScale(100L, 2L);
const long kTransactions = BenchScale(100L, 3L);  // per session
const long kExecutions = BenchScale(10L, 2L);  // per transaction
// Statement k of every session has the same text, hash and address, so the trace holds 20 distinct
// hashes, 5000 to 5019, however many sessions there are.
constexpr long kStatements = 20;  // per session

// Even k gives a SELECT and odd k an UPDATE; Fill picks the command type by the same parity test,
// so the two must change together. The number k in the text keeps the twenty statements distinct.
std::string Statement(long k)
{
    return k % 2 == 0
        ? "SELECT ORDER_ID, TOTAL FROM APP.ORDERS WHERE CUSTOMER_ID = :1 AND STATUS = " + std::to_string(k)
        : "UPDATE APP.ORDERS SET STATUS = " + std::to_string(k) + " WHERE ORDER_ID = :1";
}

// "YYYY-MM-DD HH:MM:SS" (the engine's date text) of second s of the day.
std::string Date(long s)
{
    char b[32];
    std::snprintf(b, sizeof b, "2026-12-16 %02d:%02d:%02d", static_cast<int>(s / 3600 % 24),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return b;
}

// Aborts on failure, so that no timing is reported for work that did not happen. SQLite's message
// goes to stderr together with the statement.
void Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", error ? error : "", sql.c_str());
        std::abort();
    }
}

// The caller owns the returned statement and must finalize it before closing the connection. A
// statement naming a missing column fails here, not at its first step.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), sql.c_str());
        std::abort();
    }
    return s;
}

// The members are initialised in this order, and the constructor body needs repository's directory
// for the trace file, the services entry and the output files.
struct Fixture {
    BenchRepository repository{"zewk_trace_bench_"};
    std::string trace;
    long session = 0;

    // The order matters: the database and its user come first, then the service name, the rows,
    // the session, the naming rules and the environment, since the import at the end uses them
    // all. That import must stay before any Raw is built, because Raw prepares statements on
    // TRANS_PROCESSED and PROCESSED, columns that Fill does not write.
    Fixture()
    {
        // The trace database: the small trace's catalogue and event tables,
        // their rows replaced by the synthetic ones.
        std::ifstream in(std::string(ZE_SOURCE_DIR) + "/model/workload/tests/data/trace/acme.sql");
        std::stringstream script;
        script << in.rdbuf();
        trace = repository.dir + "/trace.db";
        std::string error;
        if (CVN_CreateDatabase(trace, script.str(), "TRACER", &error) != CVN_OK ||
            CVN_AddUser(trace, "TRACER", "pw", &error) != CVN_OK) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        // The temporary stream is closed at the end of this statement, so the entry is in the file
        // before the import looks up the name "trace" from its connect string.
        std::ofstream(repository.dir + "/services", std::ios::app) << "trace = " << trace << "\n";
        Fill();

        // The statements read ORDERS alone.
        session = BenchWorkloadSchema(1).session;
        for (const char* rule :
             {"application_template", "program_template", "transaction_template", "request_template"}) {
            ZEUR_User_rule r;
            r.Owner_id(0);
            r.Rule_type(ZE_K_OBJ_WORKLOAD);
            r.Rule_name(ZEST_String(rule));
            r.Datatype(ZEUR_K_DT_STRING);
            // The same pattern serves all four rules; Raw builds its program, transaction and
            // request names in the matching form, X_1, X_2 and so on.
            r.String(ZEST_String("X[_][COUNT]"));
            r.Insert();
        }
        // The last argument 1 overrides values inherited from the shell, so that runs are
        // comparable. setenv copies its strings, so the temporary path may go away.
        setenv("trace_log_filename", (repository.dir + "/trace").c_str(), 1);
        setenv("trace_txn_cache_size", "100000", 1);
        setenv("trace_image_cache_size", "100000", 1);
        setenv("work_in_progress_interval", "100000", 1);
        // A first run prepares the trace tables (mark columns, indexes).
        Import(0, repository.dir + "/first.kwf");
    }

    // Writes, per session, 1 session row, 20 parse rows, 20 text rows, the transactions and their
    // executions. At 100 transactions of 10 executions that is 1,141 rows, or 114,100 for 100
    // sessions. A single transaction around everything avoids one commit per row.
    void Fill() const
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(trace.c_str(), &db) != SQLITE_OK)
            std::abort();
        Exec(db, "BEGIN");
        for (const char* t : {"V_ACME_F_5_E_1_7_3_2", "V_ACME_F_5_E_7_7_3_2", "V_ACME_F_5_E_8_7_3_2",
                              "V_ACME_F_5_E_9_7_3_2", "V_ACME_F_5_E_11_7_3_2"})
            Exec(db, std::string("DELETE FROM ") + t);
        sqlite3_stmt* session = Prepare(db,
                                        "INSERT INTO V_ACME_F_5_E_1_7_3_2 (EPID, SESSION_INDEX, SESSION_SERIAL, "
                                        "COLLECTION_NUMBER, USERNAME) VALUES (?, ?, 1, 1, 'APP')");
        sqlite3_stmt* parse = Prepare(db,
                                      "INSERT INTO V_ACME_F_5_E_8_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, "
                                      "EPID, CORVAN_CMD_TYPE_END, OPTIMIZER_MODE_END, CURRENT_UID_END, "
                                      "SCHEMA_UID_END, SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END) "
                                      "VALUES (?, 1, ?, ?, 'CHOOSE', 5, 5, ?, ?)");
        sqlite3_stmt* text = Prepare(db,
                                     "INSERT INTO V_ACME_F_5_E_7_7_3_2 (SQL_TEXT, SQL_TEXT_HASH, LIB_CACHE_ADDR, "
                                     "SESSION_INDEX, SESSION_SERIAL, EPID) VALUES (?, ?, ?, ?, 1, ?)");
        sqlite3_stmt* txn = Prepare(db,
                                    "INSERT INTO V_ACME_F_5_E_11_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, "
                                    "EPID, TIMESTAMP_START, TIMESTAMP_END, TIMESTAMP_NANO_START, "
                                    "TIMESTAMP_NANO_END) VALUES (?, 1, ?, ?, ?, 0, 900000000)");
        sqlite3_stmt* exec = Prepare(db,
                                     "INSERT INTO V_ACME_F_5_E_9_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, "
                                     "EPID, CURSOR_NUMBER_END, DEPTH_END, MISSED_END, ROW_COUNT_END, "
                                     "SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END, TIMESTAMP_START, TIMESTAMP_END, "
                                     "TIMESTAMP_NANO_START, TIMESTAMP_NANO_END) "
                                     "VALUES (?, 1, ?, 1, 0, 0, 1, ?, ?, ?, ?, ?, ?)");
        // Runs one insert and readies it for the next. The reset is required because SQLite
        // refuses to bind to a statement that has been stepped and not reset.
        const auto step = [](sqlite3_stmt* s) {
            if (sqlite3_step(s) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(s);
        };
        for (long s = 1; s <= kSessions; ++s) {
            sqlite3_bind_int64(session, 1, 1000 + s);
            sqlite3_bind_int64(session, 2, s);
            step(session);
            for (long k = 0; k < kStatements; ++k) {
                char address[16];
                std::snprintf(address, sizeof address, "%08lX", k + 1);
                sqlite3_bind_int64(parse, 1, s);
                sqlite3_bind_int64(parse, 2, 1000 + s);
                // Type 3 goes with the SELECT texts and 6 with the UPDATE texts. Both are in the
                // list accepted by Raw's parse select, so no execution is dropped there.
                sqlite3_bind_int64(parse, 3, k % 2 == 0 ? 3 : 6);
                sqlite3_bind_int64(parse, 4, 5000 + k);
                sqlite3_bind_text(parse, 5, address, -1, SQLITE_TRANSIENT);
                step(parse);
                const std::string statement = Statement(k);
                sqlite3_bind_text(text, 1, statement.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(text, 2, 5000 + k);
                sqlite3_bind_text(text, 3, address, -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(text, 4, s);
                sqlite3_bind_int64(text, 5, 1000 + s);
                step(text);
            }
            for (long t = 0; t < kTransactions; ++t) {
                // Transaction t occupies second t, from nanosecond 0 to 900,000,000, so the
                // windows of one session do not overlap. Sessions reuse the same seconds and are
                // told apart by their index.
                const std::string when = Date(t);
                sqlite3_bind_int64(txn, 1, s);
                sqlite3_bind_int64(txn, 2, 1000 + s);
                sqlite3_bind_text(txn, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(txn, 4, when.c_str(), -1, SQLITE_TRANSIENT);
                step(txn);
                for (long j = 0; j < kExecutions; ++j) {
                    // Walks through the statements in turn across transactions. With 10 executions
                    // per transaction, t = 3 and j = 4 give 34 % 20 = 14, thus hash 5014 and
                    // address 0000000F, and two successive transactions cover all twenty
                    // statements.
                    const long k = (t * kExecutions + j) % kStatements;
                    char address[16];
                    std::snprintf(address, sizeof address, "%08lX", k + 1);
                    sqlite3_bind_int64(exec, 1, s);
                    sqlite3_bind_int64(exec, 2, 1000 + s);
                    sqlite3_bind_int64(exec, 3, 5000 + k);
                    sqlite3_bind_text(exec, 4, address, -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(exec, 5, when.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(exec, 6, when.c_str(), -1, SQLITE_TRANSIENT);
                    // Executions start 70 ms apart and last 10 ms. The tenth (j = 9) runs from
                    // 730,000,000 to 740,000,000, inside the window's end at 900,000,000. The
                    // thirteenth would end at 950,000,000 and fall outside, so kExecutions may be
                    // at most 12 with these figures.
                    sqlite3_bind_int64(exec, 7, 100000000 + j * 70000000);
                    sqlite3_bind_int64(exec, 8, 100000000 + j * 70000000 + 10000000);
                    step(exec);
                }
            }
        }
        // Statements are finalized before the close, since sqlite3_close refuses a connection that
        // still has any.
        for (sqlite3_stmt* s : {session, parse, text, txn, exec})
            sqlite3_finalize(s);
        Exec(db, "COMMIT");
        sqlite3_close(db);
    }

    // The workload is both identified by and parented to the fixture's session. The replace bit is
    // set on every call, and mod adds what distinguishes a repository run from a text run.
    void Import(unsigned long mod, const std::string& kwf) const
    {
        ZEWK_Workload w;
        w.Id(session);
        w.Parent(session);
        w.Mod(mod | ZEOB_K_MOD_REPLACE);
        ZEST_String connect("TRACER/pw@trace");
        w.Work_import_trace(ZEST_String(kwf.c_str()), connect);
    }

    // The workload of the last run gone (outside the timing).
    void Clear() const
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_OBJECT WHERE ZE_TYPE BETWEEN 701 AND 704"), nullptr);
        for (const char* t : {"ZE_REQUEST", "ZE_SQL", "ZE_SQL_LAYOUT", "ZE_WORKLOAD_STATS"})
            txn.ExecuteSql(ZEST_String((std::string("DELETE FROM ") + t).c_str()), nullptr);
        txn.Commit();
    }
};

// Built on the first call and shared by all benchmarks. Callers fetch it before their timing loop,
// so the setup and the first import are not measured.
Fixture& The_fixture()
{
    static Fixture fixture;
    return fixture;
}

double Executions()
{
    // The full sizes give 100 * 100 * 10 = 100,000 executions per iteration; two iterations give
    // the counter 200,000, which kIsRate divides by the elapsed time.
    return static_cast<double>(kSessions * kTransactions * kExecutions);
}

void BM_TraceRepository(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state) {
        // Clear is kept out of the measured time; BM_RawRepository does the same, so the two
        // figures cover the same work.
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        f.Import(0x20000000, f.repository.dir + "/repo.kwf");
    }
    state.counters["exec/s"] =
        benchmark::Counter(Executions() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceRepository)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

void BM_TraceKwf(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state)
        f.Import(0, f.repository.dir + "/out.kwf");
    state.counters["exec/s"] =
        benchmark::Counter(Executions() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceKwf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

// The raw loop: per session its marks reset, its transaction rows read and
// marked; per transaction its window's executions read, each one's parse
// row selected and the execution marked; then per transaction the rows
// written (repository) or the text (KWF), each request's text selected.
struct Raw {
    sqlite3* trace = nullptr;
    // Stays null in text mode, and Run tests it to decide whether rows are written.
    sqlite3* repo = nullptr;
    sqlite3_stmt *reset_txn, *reset_req, *txns, *mark_txn, *execs, *parse, *mark_req, *text;
    // These four are null by default because the constructor returns before preparing them in text
    // mode, and the destructor passes them to sqlite3_finalize, which ignores null. The eight
    // above are set in both modes.
    sqlite3_stmt *find = nullptr, *sql = nullptr, *object = nullptr, *request = nullptr;

    explicit Raw(const Fixture& f, bool repository)
    {
        if (sqlite3_open(f.trace.c_str(), &trace) != SQLITE_OK)
            std::abort();
        // The serial is the first parameter and the session index the second, in both reset
        // statements, unlike the selects below, which bind the index.
        reset_txn = Prepare(trace,
                            "UPDATE V_ACME_F_5_E_11_7_3_2 SET TRANS_PROCESSED = 0 WHERE TRANS_PROCESSED = 1 "
                            "AND SESSION_SERIAL_START = ? AND SESSION_INDEX_START = ?");
        reset_req = Prepare(trace,
                            "UPDATE V_ACME_F_5_E_9_7_3_2 SET PROCESSED = 0 WHERE PROCESSED = 1 "
                            "AND SESSION_SERIAL_START = ? AND SESSION_INDEX_START = ?");
        txns = Prepare(trace,
                       "SELECT rowid, TIMESTAMP_NANO_START, TIMESTAMP_NANO_END, TIMESTAMP_START, TIMESTAMP_END "
                       "FROM V_ACME_F_5_E_11_7_3_2 WHERE SESSION_INDEX_START = ? AND SESSION_SERIAL_START = 1 "
                       "AND TRANS_PROCESSED = 0 ORDER BY TIMESTAMP_START, TIMESTAMP_NANO_START");
        mark_txn = Prepare(trace, "UPDATE V_ACME_F_5_E_11_7_3_2 SET TRANS_PROCESSED = 1 WHERE rowid = ?");
        // An execution belongs to a transaction when it starts no earlier and ends no later,
        // comparing the time text first and the nanoseconds on a tie. For the window 00:00:03, 0
        // to 900,000,000, an execution from 730,000,000 to 740,000,000 in that second is taken,
        // and one in second 4 is not. The first plain ? is parameter 1, so the numbered ones start
        // at 2.
        execs = Prepare(trace,
                        "SELECT rowid, CURSOR_NUMBER_END, DEPTH_END, MISSED_END, ROW_COUNT_END, "
                        "TIMESTAMP_NANO_START, TIMESTAMP_NANO_END, SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END "
                        "FROM V_ACME_F_5_E_9_7_3_2 WHERE SESSION_INDEX_START = ? AND SESSION_SERIAL_START = 1 "
                        "AND (TIMESTAMP_START > ?2 OR (TIMESTAMP_START = ?2 AND TIMESTAMP_NANO_START >= ?3)) "
                        "AND (TIMESTAMP_END < ?4 OR (TIMESTAMP_END = ?4 AND TIMESTAMP_NANO_END <= ?5)) "
                        "AND PROCESSED = 0 ORDER BY TIMESTAMP_START, TIMESTAMP_NANO_START");
        parse = Prepare(trace,
                        "SELECT CORVAN_CMD_TYPE_END, OPTIMIZER_MODE_END, CURRENT_UID_END, SCHEMA_UID_END "
                        "FROM V_ACME_F_5_E_8_7_3_2 WHERE SQL_TEXT_HASH_END = ? AND LIB_CACHE_ADDR_END = ? "
                        "AND SESSION_INDEX_START = ? AND SESSION_SERIAL_START = 1 "
                        "AND CORVAN_CMD_TYPE_END IN (2, 3, 6, 7)");
        mark_req = Prepare(trace, "UPDATE V_ACME_F_5_E_9_7_3_2 SET PROCESSED = 1 WHERE rowid = ?");
        text = Prepare(trace,
                       "SELECT SQL_TEXT FROM V_ACME_F_5_E_7_7_3_2 WHERE SQL_TEXT_HASH = ? AND "
                       "LIB_CACHE_ADDR = ? AND SESSION_INDEX = ? AND SESSION_SERIAL = 1");
        if (!repository)
            return;
        if (sqlite3_open(f.repository.path.c_str(), &repo) != SQLITE_OK)
            std::abort();
        find = Prepare(repo, "SELECT ZE_SQL_ID FROM ZE_SQL WHERE ZE_SQL_HASH_ID = ? AND ZE_ID = ?");
        sql = Prepare(repo,
                      "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,"
                      "ZE_SQL_HASH_ID,ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?,?,1,0,'',?,?,?,0)");
        object = Prepare(repo,
                         "INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_01, "
                         "ZE_NUM_ATTR_02, ZE_NUM_ATTR_04, ZE_NUM_ATTR_11, ZE_STR_ATTR_02) "
                         "VALUES (?,?,?,?,5,1,?,?,?)");
        request = Prepare(repo,
                          "INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST, ZE_IMP, ZE_FREQ, ZE_ABS_IMP, "
                          "ZE_ABS_FREQ, ZE_SQL_ID) VALUES (?,?,5,1,5.0,1.0,?)");
    }
    ~Raw()
    {
        for (sqlite3_stmt* s :
             {reset_txn, reset_req, txns, mark_txn, execs, parse, mark_req, text, find, sql, object, request})
            sqlite3_finalize(s);
        sqlite3_close(trace);
        sqlite3_close(repo);
    }

    static void Done(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(s);
    }

    // Object and statement ids both come from this counter, the first being 10000001. It keeps
    // rising from one Run to the next on the same Raw. Nothing checks it against ids already in
    // the repository, so it has to start above those.
    long next_id = 10000000;

    // Inserts one node of the tree and returns its id, which the caller passes as the parent of
    // the next level. Nodes above the requests carry 0, 0 and an empty address.
    long Object(long parent, long type, const std::string& name, long statement, int64_t hash,
                const std::string& address)
    {
        const long id = ++next_id;
        sqlite3_bind_int64(object, 1, id);
        sqlite3_bind_int64(object, 2, parent);
        sqlite3_bind_int64(object, 3, type);
        sqlite3_bind_text(object, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(object, 5, statement);
        sqlite3_bind_int64(object, 6, hash);
        sqlite3_bind_text(object, 7, address.c_str(), -1, SQLITE_TRANSIENT);
        Done(object);
        return id;
    }

    // One extraction: into the repository under session, or as text to out.
    void Run(long session, std::FILE* out)
    {
        Exec(trace, "BEGIN");
        if (repo)
            Exec(repo, "BEGIN");
        long transactions = 0, requests = 0;
        const long application = repo ? Object(session, 701, "Server Application", 0, 0, "") : 0;
        char buffer[4096];
        for (long s = 1; s <= kSessions; ++s) {
            // A previous run leaves its rows marked 1, while the selects below take rows marked 0;
            // without this reset a second iteration would find nothing to extract.
            for (sqlite3_stmt* r : {reset_txn, reset_req}) {
                sqlite3_bind_int64(r, 1, 1);
                sqlite3_bind_int64(r, 2, s);
                Done(r);
            }
            struct Txn {
                int64_t row, nano_start, nano_end;
                std::string start, end;
            };
            // The rows are collected before any is marked, because the marking updates the column
            // that the select filters on. The text is copied into strings since SQLite's pointers
            // last only until the next step or reset.
            std::vector<Txn> taken;
            sqlite3_bind_int64(txns, 1, s);
            while (sqlite3_step(txns) == SQLITE_ROW)
                taken.push_back(Txn{sqlite3_column_int64(txns, 0), sqlite3_column_int64(txns, 1),
                                    sqlite3_column_int64(txns, 2),
                                    reinterpret_cast<const char*>(sqlite3_column_text(txns, 3)),
                                    reinterpret_cast<const char*>(sqlite3_column_text(txns, 4))});
            sqlite3_reset(txns);
            for (const Txn& t : taken) {
                sqlite3_bind_int64(mark_txn, 1, t.row);
                Done(mark_txn);
            }
            const std::string program_name = "X_" + std::to_string(s);
            const long program = repo ? Object(application, 702, program_name, 0, 0, "") : 0;
            // snprintf is evaluated as an argument, so the buffer is filled before fwrite reads
            // it. Its result is the untruncated length, so the text must stay below the 4,096
            // bytes of the buffer; the longest statement here has 77 characters.
            if (out)
                std::fwrite(buffer, 1,
                            static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer,
                                                                   " ------------PROGRAM-------------\n\n"
                                                                   "    BUSINESS_UNIT '%s'\n        CYCLE SHIFT\n"
                                                                   "        FREQUENCY 1\n        IMPORTANCE 5;\n",
                                                                   program_name.c_str())),
                            out);
            for (const Txn& t : taken) {
                struct Req {
                    int64_t row, hash;
                    std::string address;
                };
                std::vector<Req> found;
                sqlite3_bind_int64(execs, 1, s);
                sqlite3_bind_text(execs, 2, t.start.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(execs, 3, t.nano_start);
                sqlite3_bind_text(execs, 4, t.end.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(execs, 5, t.nano_end);
                while (sqlite3_step(execs) == SQLITE_ROW)
                    found.push_back(Req{sqlite3_column_int64(execs, 0), sqlite3_column_int64(execs, 7),
                                        reinterpret_cast<const char*>(sqlite3_column_text(execs, 8))});
                sqlite3_reset(execs);
                std::vector<Req> kept;
                for (const Req& r : found) {
                    sqlite3_bind_int64(parse, 1, r.hash);
                    sqlite3_bind_text(parse, 2, r.address.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(parse, 3, s);
                    // One row is enough to show that the execution's statement has an accepted
                    // command type. Executions without such a row are neither marked nor written.
                    const bool dml = sqlite3_step(parse) == SQLITE_ROW;
                    sqlite3_reset(parse);
                    if (!dml)
                        continue;
                    sqlite3_bind_int64(mark_req, 1, r.row);
                    Done(mark_req);
                    kept.push_back(r);
                }
                // Both counters run on across sessions, so transaction names go up to X_10000 and
                // request names to X_100000 at full size. A transaction with no kept executions
                // would still get its node.
                const std::string txn_name = "X_" + std::to_string(++transactions);
                const long transaction = repo ? Object(program, 703, txn_name, 0, 0, "") : 0;
                if (out)
                    std::fwrite(buffer, 1,
                                static_cast<std::size_t>(
                                    std::snprintf(buffer, sizeof buffer,
                                                  "\n  --\n  --  Database: \n  --\n\n    TRANSACTION '%s'\n"
                                                  "        FREQUENCY 1\n        IMPORTANCE 5;\n",
                                                  txn_name.c_str())),
                                out);
                for (const Req& r : kept) {
                    sqlite3_bind_int64(text, 1, r.hash);
                    sqlite3_bind_text(text, 2, r.address.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(text, 3, s);
                    if (sqlite3_step(text) != SQLITE_ROW)
                        std::abort();
                    // Copied before the reset, which invalidates the column's pointer.
                    const std::string statement = reinterpret_cast<const char*>(sqlite3_column_text(text, 0));
                    sqlite3_reset(text);
                    const std::string name = "X_" + std::to_string(++requests);
                    if (repo) {
                        // The lookup is by hash within the owning session, and sees rows inserted
                        // earlier in this open transaction. Since the trace's sessions share their
                        // hashes, a full run inserts 20 statement rows and finds one of them for
                        // every other execution.
                        sqlite3_bind_int64(find, 1, r.hash);
                        sqlite3_bind_int64(find, 2, session);
                        int64_t id = 0;
                        if (sqlite3_step(find) == SQLITE_ROW)
                            id = sqlite3_column_int64(find, 0);
                        sqlite3_reset(find);
                        if (id == 0) {
                            id = ++next_id;
                            sqlite3_bind_int64(sql, 1, id);
                            sqlite3_bind_int64(sql, 2, static_cast<int64_t>(statement.size()));
                            sqlite3_bind_int64(sql, 3, r.hash);
                            sqlite3_bind_text(sql, 4, statement.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_int64(sql, 5, session);
                            Done(sql);
                        }
                        const long req = Object(transaction, 704, name, static_cast<long>(id), r.hash, r.address);
                        sqlite3_bind_int64(request, 1, session);
                        sqlite3_bind_int64(request, 2, req);
                        sqlite3_bind_int64(request, 3, id);
                        Done(request);
                    }
                    if (out)
                        std::fwrite(
                            buffer, 1,
                            static_cast<std::size_t>(std::snprintf(
                                buffer, sizeof buffer,
                                "\n\n    REQUEST '%s'\n        FREQUENCY 1\n        IMPORTANCE 5\n"
                                "        SQL_HASH_ID %lld\n        LIB_CACHE_ADDR '%s'\n"
                                "        OPTIMIZER_MODE 'CHOOSE'\n\n        %s;\n",
                                name.c_str(), static_cast<long long>(r.hash), r.address.c_str(), statement.c_str())),
                            out);
                }
            }
        }
        // The repository commits first: should that fail, Exec aborts with the marks in the trace
        // still uncommitted.
        if (repo)
            Exec(repo, "COMMIT");
        Exec(trace, "COMMIT");
    }
};

void BM_RawRepository(benchmark::State& state)
{
    Fixture& f = The_fixture();
    // The connections and prepared statements are made once, outside the timing. Run leaves no
    // transaction open, so Clear can write to the same repository file from its own connection
    // between iterations.
    Raw raw(f, true);
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        raw.Run(f.session, nullptr);
    }
    state.counters["exec/s"] =
        benchmark::Counter(Executions() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawRepository)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

void BM_RawKwf(benchmark::State& state)
{
    Fixture& f = The_fixture();
    Raw raw(f, false);
    for (auto _ : state) {
        // Mode "w" truncates the previous text. The open and close are inside the timing on
        // purpose of the loop's placement, so the flush of buffered output at fclose is counted
        // too.
        std::FILE* out = std::fopen((f.repository.dir + "/raw.kwf").c_str(), "w");
        raw.Run(f.session, out);
        std::fclose(out);
    }
    state.counters["exec/s"] =
        benchmark::Counter(Executions() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawKwf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

}  // namespace

ZE_BENCH_MAIN()

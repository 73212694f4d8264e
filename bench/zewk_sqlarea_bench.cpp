// The shared SQL area import: 10,000 statements of one to three pieces in a
// synthetic target's V$SQLTEXT (with V$SQL holding their executions, a
// server of release 7.3) imported by ZEWK_Workload::Work_import_cache into
// a session whose schema holds the tables they read (a commit every 1,000
// statements), against a raw loop
// that reads the same rows from the target (the ordered pieces and each
// statement's executions summed), prepares each text as the call interface
// translates it (sqlite3_prepare_v2 on a database holding the same tables)
// and writes the same ZE_OBJECT, ZE_SQL and ZE_REQUEST rows in one
// transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "bench_workload.h"
#include "zemm_message.h"
#include "zeob_instance.h"
#include "zeur_user_rule.h"
#include "zewk_objects.h"

namespace {

// Compares the import of a shared SQL area with a hand-written loop over the same target. The
// fixture fills the target file once with the texts from Text(), cut into pieces, and with their
// executions, then registers that target as an instance in the repository. Both benchmarks clear
// the imported workload while the timer is paused, read the same target and write into the same
// session. Afterwards each checks that kStatements requests were kept and aborts otherwise, so a
// run that dropped statements yields no time.
const long kStatements = BenchScale(10000L, 30L);
// Matches the width of the SQL_TEXT column in the target's script; the two have to change
// together.
constexpr std::size_t kPiece = 64;

// The first index follows the order in which the pieces are read, and the second serves the sum of
// executions made for each statement. Without them the reads would include a sort and repeated
// full scans.
const char* const kTargetScript =
    "CREATE TABLE SYS.V$SQLTEXT (HASH_VALUE NUMBER, ADDRESS VARCHAR2(16), COMMAND_TYPE NUMBER, PIECE NUMBER, "
    "SQL_TEXT VARCHAR2(64));\n"
    "CREATE INDEX SYS.V$SQLTEXT_KEY ON SYS.V$SQLTEXT (HASH_VALUE, ADDRESS, PIECE);\n"
    "CREATE TABLE SYS.V$SQL (HASH_VALUE NUMBER, ADDRESS VARCHAR2(16), EXECUTIONS NUMBER);\n"
    "CREATE INDEX SYS.V$SQL_KEY ON SYS.V$SQL (HASH_VALUE, ADDRESS);\n"
    "CREATE TABLE SYS.V$VERSION (BANNER VARCHAR2(64));\n"
    "INSERT INTO SYS.V$VERSION VALUES ('Corvan7 Server Release 7.3.2.1.0 - Production');\n"
    "CREATE TABLE SYS.V$DATABASE (NAME VARCHAR2(30));\n"
    "INSERT INTO SYS.V$DATABASE VALUES ('BENCH');\n";

// The statements read the first two tables.
constexpr std::size_t kTables = 2;

// Statement i: one, two or three pieces of 64 characters.
std::string Text(long i)
{
    const std::string n = std::to_string(i);
    // With numbers of up to four digits the three shapes take 47 to 50, 111 to 114 and 169 to 172
    // characters, which gives one, two and three pieces.
    switch (i % 3) {
    case 0: return "SELECT TOTAL FROM APP.ORDERS WHERE ORDER_ID = " + n;
    case 1:
        return "SELECT O.ORDER_ID, O.TOTAL FROM APP.ORDERS O WHERE O.CUSTOMER_ID = " + n +
            " AND O.STATUS IN (1, 2, 3) ORDER BY O.TOTAL";
    default:
        return "SELECT O.ORDER_ID, O.TOTAL, I.PRODUCT_ID, I.QUANTITY, I.PRICE FROM APP.ORDERS O, APP.ITEMS I "
               "WHERE I.ORDER_ID = O.ORDER_ID AND O.CUSTOMER_ID = " +
            n + " ORDER BY O.ORDER_ID DESC";
    }
}

std::string Address(long i)
{
    char text[16];
    // The multiplier is odd, so distinct numbers below 2^32 give distinct addresses. The mask
    // keeps eight hex digits, which fit the buffer with their terminator: 1 gives 9E3779B1 and 2
    // gives 3C6EF362.
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(i * 2654435761UL) & 0xFFFFFFFFUL);
    return text;
}

// Holds the repository, the path of the target file and the ids the imports need. The repository
// is declared first because creating the target takes it as an argument.
struct Fixture {
    BenchRepository repository{"zewk_sqlarea_bench_"};
    std::string target = BenchCreateTarget(repository, kTargetScript);
    long session = 0;
    long instance = 0;

    Fixture()
    {
        // Commits and progress every 1,000 statements.
        setenv("work_in_progress_interval", "1000", 1);
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // One transaction around the rows spares a disk sync per insert.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            // The constant 3 is the command type, one of those the raw query selects. The
            // enclosing block ends both helpers before the commit and the close.
            BenchStmt piece(db, "INSERT INTO V$SQLTEXT VALUES (?1, ?2, 3, ?3, ?4)");
            BenchStmt executions(db, "INSERT INTO V$SQL VALUES (?1, ?2, ?3)");
            for (long i = 0; i < kStatements; ++i) {
                const std::string text = Text(i);
                // A text of 169 characters gives pieces 0, 1 and 2 with 64, 64 and 41 characters.
                for (std::size_t p = 0; p * kPiece < text.size(); ++p)
                    piece.Int(1, i)
                        .Text(2, Address(i))
                        .Int(3, static_cast<long>(p))
                        .Text(4, text.substr(p * kPiece, kPiece))
                        .Run();
                // Executions run from 1 to 50: statement 0 has 1, statement 49 has 50 and
                // statement 50 has 1 again.
                executions.Int(1, i).Text(2, Address(i)).Int(3, 1 + i % 50).Run();
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        // The name templates of the default rules.
        for (const auto& [rule, value] :
             {std::pair{"program_template", "PRG[_][COUNT]"}, std::pair{"transaction_template", "TRN[_][COUNT]"},
              std::pair{"request_template", "REQ[_][COUNT]"}}) {
            ZEUR_User_rule r;
            r.Owner_id(0);
            r.Rule_type(ZE_K_OBJ_WORKLOAD);
            r.Rule_name(ZEST_String(rule));
            r.Datatype(ZEUR_K_DT_STRING);
            r.String(ZEST_String(value));
            r.Insert();
        }
        const BenchWorkloadSchema schema(kTables);
        session = schema.session;
        ZEOB_Instance i;
        i.Parent(schema.database);
        i.Name(ZEST_String("target"));
        i.Username(ZEST_String("bench"));
        i.Password(ZEST_String("pw"));
        i.ServiceName(ZEST_String("target"));
        i.Insert();
        instance = i.Id();
    }

    void Clear() const { BenchClearWorkload(); }
};

Fixture& The_fixture()
{
    // When the constructor throws, the static stays unbuilt and a later call would try again. The
    // messages are printed here because the exception leaves this function next.
    try {
        static Fixture fixture;
        return fixture;
    } catch (...) {
        ZEMM_Message::DumpMessages(stderr);
        throw;
    }
}

void BM_SqlAreaImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        ZEWK_Workload w;
        w.Id(f.session);
        w.Parent(f.session);
        // Set before the import starts, along with the session, which serves as both id and
        // parent.
        w.Mod(ZEOB_K_MOD_REPLACE);
        try {
            w.Work_import_cache(ZEST_String(""));
        } catch (...) {
            ZEMM_Message::DumpMessages(stderr);
            throw;
        }
    }
    // The counts are static, so they can be read after the workload object is gone. The test for
    // an empty list comes first, as element 0 exists only if it fails.
    if (ZEWK_Workload::Cache_counts().empty() || ZEWK_Workload::Cache_counts()[0].Kept() != kStatements) {
        std::fprintf(stderr, "zewk_sqlarea_bench: the import kept %ld of %ld statements\n",
                     ZEWK_Workload::Cache_counts().empty() ? 0 : ZEWK_Workload::Cache_counts()[0].Kept(), kStatements);
        std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(BM_SqlAreaImport)->Unit(benchmark::kMillisecond);

// The reference: the target's rows read as the import reads them (the
// pieces in order, a SUM over V$SQL per statement), each text translated
// and prepared on an engine database with the same tables, then the rows
// the import writes (an object row per application, program, transaction
// and request, a statement row, a request row), one transaction.
void BM_RawSqlAreaImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    BenchWorkloadEngine engine(kTables);
    sqlite3* target = nullptr;
    sqlite3* db = nullptr;
    // The target is opened read-only, since this loop only reads it.
    if (sqlite3_open_v2(f.target.c_str(), &target, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* pieces = nullptr;
    sqlite3_stmt* sum = nullptr;
    // The order brings the pieces of one statement together, piece 0 first, which the loop below
    // relies on to put the texts together.
    sqlite3_prepare_v2(target,
                       "SELECT HASH_VALUE, ADDRESS, COMMAND_TYPE, SQL_TEXT, PIECE FROM V$SQLTEXT WHERE COMMAND_TYPE "
                       "IN (2,3,6,7) ORDER BY HASH_VALUE, ADDRESS, PIECE",
                       -1, &pieces, nullptr);
    sqlite3_prepare_v2(target, "SELECT SUM(EXECUTIONS) FROM V$SQL WHERE HASH_VALUE = ? AND ADDRESS = ?", -1, &sum,
                       nullptr);
    sqlite3_stmt* sql = nullptr;
    sqlite3_stmt* request = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
                       "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?,?,1,0,?,?,?,?,?)",
                       -1, &sql, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST, ZE_IMP, ZE_FREQ, ZE_ABS_IMP, ZE_ABS_FREQ, "
                       "ZE_SQL_ID) VALUES (?,?,5,?,5.0,?,?)",
                       -1, &request, nullptr);
    if (pieces == nullptr || sum == nullptr || sql == nullptr || request == nullptr)
        std::abort();
    // Held by pointer so that it can be destroyed before the connection is closed; as a plain
    // local it would last until the function returns.
    auto objects = std::make_unique<BenchWorkloadObjects>(db);
    long kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        // Restarted with each pass, so the check after the loop looks at the last pass and the
        // request names begin again at 1.
        kept = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const long application = objects->Insert(f.session, 701, "target", 1, 0);
        const long program = objects->Insert(application, 702, "PRG_0000000001", 1, 0);
        const long transaction = objects->Insert(program, 703, "TRN_0000000001", 1, 0);
        std::string text;
        std::string address;
        sqlite3_int64 hash = 0;
        long executions = 0;
        // Writes the statement collected so far, working by reference on the text, address, hash
        // and executions declared above. The statement row comes first because the object and
        // request rows both carry its id.
        const auto finish = [&] {
            engine.Prepare(text);
            const long statement = objects->Next_id();
            sqlite3_bind_int64(sql, 1, statement);
            sqlite3_bind_int64(sql, 2, static_cast<int64_t>(text.size()));
            sqlite3_bind_text(sql, 3, address.c_str(), -1, SQLITE_TRANSIENT);
            // Two hashes are stored: this one is computed from the assembled text, while the one
            // bound to parameter 7 comes from the target.
            sqlite3_bind_int64(sql, 4, static_cast<uint32_t>(ZEST_String(text.c_str()).ComputeHash()));
            sqlite3_bind_text(sql, 5, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(sql, 6, f.session);
            sqlite3_bind_int64(sql, 7, hash);
            BenchDone(sql);
            const long id = objects->Insert(transaction, 704, "REQ_" + std::to_string(++kept), executions, statement);
            sqlite3_bind_int64(request, 1, f.session);
            sqlite3_bind_int64(request, 2, id);
            sqlite3_bind_int64(request, 3, executions);
            sqlite3_bind_double(request, 4, static_cast<double>(executions));
            sqlite3_bind_int64(request, 5, statement);
            BenchDone(request);
        };
        bool pending = false;
        while (sqlite3_step(pieces) == SQLITE_ROW) {
            const char* piece = reinterpret_cast<const char*>(sqlite3_column_text(pieces, 3));
            // A piece numbered above 0 continues the current statement. For statement 1, piece 0
            // sets 64 characters and piece 1 adds the other 47.
            if (sqlite3_column_int(pieces, 4) > 0) {
                text += piece;
                continue;
            }
            // The end of a statement shows only when the next piece 0 arrives, so the previous one
            // is written here, before its hash, address and text are overwritten. On the first row
            // nothing is pending.
            if (pending)
                finish();
            hash = sqlite3_column_int64(pieces, 0);
            address = reinterpret_cast<const char*>(sqlite3_column_text(pieces, 1));
            sqlite3_bind_int64(sum, 1, hash);
            sqlite3_bind_text(sum, 2, address.c_str(), -1, SQLITE_TRANSIENT);
            // A SUM over no rows still returns one row, holding NULL, which reads as 0; the test
            // below then raises it to 1.
            executions = sqlite3_step(sum) == SQLITE_ROW ? sqlite3_column_int(sum, 0) : 0;
            sqlite3_reset(sum);
            if (executions <= 0)
                executions = 1;
            text = piece;
            pending = true;
        }
        // No row follows the last statement, so it is written here. An empty result leaves pending
        // false and writes nothing.
        if (pending)
            finish();
        // Rewinds the query for the next pass and ends its read on the target.
        sqlite3_reset(pieces);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (kept != kStatements)
        std::abort();
    // The helper was built on this connection, so it is released before the connection closes.
    objects.reset();
    for (sqlite3_stmt* s : {pieces, sum, sql, request})
        sqlite3_finalize(s);
    sqlite3_close(db);
    sqlite3_close(target);
    state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(BM_RawSqlAreaImport)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN();

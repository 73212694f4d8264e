// Requests: 10,000 inserted by ZEWK_Request::Insert (a 200-character
// statement over the schema's tables each: parsed, validated, stored with
// its object and ZE_REQUEST rows) in one repository transaction and one
// ZESM_LookupScope, against a raw engine loop that prepares the same
// statements as the call interface translates them (sqlite3_prepare_v2 on
// a database holding the same tables) and writes the same ZE_OBJECT,
// ZE_SQL and ZE_REQUEST rows on the repository file, in one transaction.
// Counter: the repository lookups per request.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "bench_workload.h"
#include "zedb_txn.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zest_utf8.h"
#include "zewk_objects.h"

namespace {

// Three pairs of benchmarks share one repository through The_fixture(): inserting requests,
// storing one long statement, and collapsing duplicates. In each pair the first goes through the
// program's classes and the second sends SQL over its own SQLite connection to the same file.
// Before each pass, with the timer paused, Clear() removes the rows the last pass left, and the
// collapse pair then refills the repository through Collapsible(). Commits stay inside the timing
// on both sides. The raw loops repeat table and column names as literals, so a change to the rows
// the classes write has to be carried over by hand.
const long kRequests = BenchScale(10000L, 100L);
// The collapse's transactions, of 100 requests each: each of the first 50
// texts of a transaction twice (its texts are 50 of the kRequests).
const long kCollapsed = BenchScale(100L, 2L);

// Request i's text: a join of two tables with filters, about 200
// characters, its literals its own.
std::string Text(long i)
{
    // The customer number is i itself, so no two texts are equal; the quantity repeats after 97
    // requests. Request 100 asks for customer 100 and a quantity above 3.
    std::string text = "SELECT O.ORDER_ID, O.TOTAL, I.PRODUCT_ID, I.QUANTITY, I.PRICE FROM APP.ORDERS O, APP.ITEMS I "
                       "WHERE I.ORDER_ID = O.ORDER_ID AND O.CUSTOMER_ID = " +
        std::to_string(i) + " AND O.STATUS IN (1, 2, 3) AND I.QUANTITY > " + std::to_string(i % 97) +
        " ORDER BY O.ORDER_ID DESC";
    return text;
}

// State shared by the benchmarks in this file. Members are initialised in the order they are
// declared, so the repository exists before the schema is built, and the constructor body adds its
// rows after both. Reordering the members would break that.
struct Fixture {
    BenchRepository repository{"zewk_request_bench_"};
    // The schema helper is a temporary and only its session id is kept. The 4 matches the argument
    // given to BenchWorkloadEngine in the raw insertion.
    long session = BenchWorkloadSchema(4).session;
    long transaction = 0, program = 0;
    std::vector<std::string> texts;

    Fixture()
    {
        // Each row needs its parent's id, so application, program and transaction are made in that
        // order. Clear() leaves these three alone, which lets the passes reuse their ids.
        const long application = BenchRow(session, ZE_K_OBJ_APPLICATION, "APPL");
        program = BenchRow(application, ZE_K_OBJ_PROGRAM, "PROG");
        transaction = BenchRow(program, ZE_K_OBJ_TRANSACTION, "TXN");
        for (long i = 0; i < kRequests; ++i)
            texts.push_back(Text(i));
    }

    // kCollapsed transactions of 100 requests, each text twice (50
    // duplicates per transaction); their ids.
    std::vector<long> Collapsible() const
    {
        std::vector<long> ids;
        ZEDB_ReadWriteRepositoryTxn txn;
        // Declared after the transaction, so the scope is destroyed first, while the transaction
        // object still exists.
        ZESM_LookupScope scope;
        for (long t = 0; t < kCollapsed; ++t) {
            ids.push_back(BenchRow(program, ZE_K_OBJ_TRANSACTION, "C" + std::to_string(t)));
            for (long j = 0; j < 100; ++j) {
                ZEWK_Request r;
                r.Parent(ids.back());
                r.Name(ZEST_String(("R" + std::to_string(j)).c_str()));
                r.Tune(session);
                // The two copies of a text get different frequencies, so merging has something to
                // add up: R0 has 1 and R50 has 51.
                r.Frequency(j + 1);
                // Each transaction takes its own window of 50 texts. For t = 1, both j = 3 and j =
                // 53 pick text 53. The highest index is kCollapsed * 50 - 1, so kRequests must be
                // at least kCollapsed * 50; with 100 transactions that is 5,000 of 10,000 texts.
                r.SQL_stmt(ZEST_String(texts[static_cast<std::size_t>(t * 50 + j % 50)].c_str()));
                r.Insert();
            }
        }
        txn.Commit();
        return ids;
    }

    // The requests and statements of the last run gone (outside the timing).
    void Clear() const
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        // Only the transactions made by Collapsible() have names starting with C. The fixture's
        // own transaction is called TXN and survives, as the insert benchmarks need it for a
        // parent.
        txn.ExecuteSql(
            ZEST_String("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 704 OR (ZE_TYPE = 703 AND ZE_NAME LIKE 'C%')"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_REQUEST"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL_SEG"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL_LAYOUT"), nullptr);
        txn.Commit();
    }
};

Fixture& The_fixture()
{
    // Built on the first call and then shared. The benchmarks call this ahead of their loops, so
    // the set-up is not timed.
    static Fixture fixture;
    return fixture;
}

void BM_RequestInsert(benchmark::State& state)
{
    Fixture& f = The_fixture();
    // The counter is global to the process, so it is cleared here to leave out lookups made while
    // the fixture was built.
    zesm_reset_lookup_counts();
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        // One scope spans the whole loop, so the counter at the end shows how many lookups still
        // miss when requests share it.
        ZESM_LookupScope scope;
        for (long i = 0; i < kRequests; ++i) {
            ZEWK_Request r;
            r.Parent(f.transaction);
            r.Name(ZEST_String(("R" + std::to_string(i)).c_str()));
            r.Tune(f.session);
            r.SQL_stmt(ZEST_String(f.texts[static_cast<std::size_t>(i)].c_str()));
            r.Insert();
        }
        txn.Commit();
    }
    // The misses add up over all passes, so they are divided by all requests inserted. Five misses
    // in one pass of 10,000 requests would give 0.0005. The double also keeps the division from
    // truncating.
    const double inserted = static_cast<double>(state.iterations()) * kRequests;
    state.SetItemsProcessed(static_cast<int64_t>(inserted));
    state.counters["lookups/req"] = static_cast<double>(zesm_lookup_counts().misses) / inserted;
}
BENCHMARK(BM_RequestInsert)->Unit(benchmark::kMillisecond);

// The reference: each text translated and prepared on an engine database
// with the same tables, then the rows written as the request insertion
// writes them (the statement looked up by hash first).
void BM_RawInsert(benchmark::State& state)
{
    Fixture& f = The_fixture();
    // The engine is set up once, outside the loop; only preparing the texts on it is timed.
    BenchWorkloadEngine engine(4);
    // A second connection to the file the fixture uses. Clear() commits before this one begins its
    // transaction, so the two do not hold write locks at the same time.
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* sql = nullptr;
    sqlite3_stmt* object = nullptr;
    sqlite3_stmt* request = nullptr;
    sqlite3_prepare_v2(db, "SELECT ZE_SQL_ID, ZE_LENGTH FROM ZE_SQL WHERE ZE_SQL_HASH_ID = ? AND ZE_ID = ?", -1, &find,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
                       "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?,?,1,0,'',?,?,?,0)",
                       -1, &sql, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_01, ZE_NUM_ATTR_02, "
                       "ZE_NUM_ATTR_04, ZE_NUM_ATTR_11, ZE_STR_ATTR_02) VALUES (?,?,704,?,5,1,?,?,'')",
                       -1, &object, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST, ZE_IMP, ZE_FREQ, ZE_ABS_IMP, ZE_ABS_FREQ, "
                       "ZE_SQL_ID) VALUES (?,?,5,1,5.0,1.0,?)",
                       -1, &request, nullptr);
    // sqlite3_prepare_v2 leaves the handle null when it fails, so one test after the four calls
    // covers them all.
    if (find == nullptr || sql == nullptr || object == nullptr || request == nullptr)
        std::abort();
    // Runs a statement that returns no rows. The step's result is saved before the reset, which
    // readies the statement for the next bindings.
    const auto done = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    int64_t prepared = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Ids come from a local counter that restarts with each pass, which works because Clear()
        // has removed the rows of the last one. Request i gets statement id 1000001 + 2i and
        // object id 1000002 + 2i. Ids already used by the fixture's remaining objects must stay
        // out of that range.
        long next_id = 1000000;
        for (long i = 0; i < kRequests; ++i) {
            const std::string& text = f.texts[static_cast<std::size_t>(i)];
            if (engine.Prepare(text))
                ++prepared;
            const ZEST_String hashed(text.c_str());
            // Going through uint32_t keeps the stored hash non-negative: a 32-bit result of -1
            // becomes 4294967295. The lookup and both inserts must use the same form to match.
            const int64_t hash = static_cast<uint32_t>(hashed.ComputeHash());
            sqlite3_bind_int64(find, 1, hash);
            sqlite3_bind_int64(find, 2, f.session);
            // The texts all differ, so a row can come back only when two hashes collide. The value
            // is handed to DoNotOptimize because nothing else uses it.
            while (sqlite3_step(find) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(find, 0));
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next request depends on this.
            sqlite3_reset(find);
            const long statement = ++next_id;
            sqlite3_bind_int64(sql, 1, statement);
            // These texts are plain ASCII, so the byte count is also the character count. The long
            // statements further down are not, and have to be counted.
            sqlite3_bind_int64(sql, 2, static_cast<int64_t>(text.size()));
            sqlite3_bind_int64(sql, 3, hash);
            // SQLITE_STATIC avoids a copy and requires the text to stay in place. It belongs to
            // the fixture, which outlives the statement.
            sqlite3_bind_text(sql, 4, text.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(sql, 5, f.session);
            const long id = ++next_id;
            const std::string name = "R" + std::to_string(i);
            sqlite3_bind_int64(object, 1, id);
            sqlite3_bind_int64(object, 2, f.transaction);
            // The name dies at the end of this pass, while bindings outlast sqlite3_reset, so
            // SQLite is told to take its own copy.
            sqlite3_bind_text(object, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(object, 4, statement);
            sqlite3_bind_int64(object, 5, hash);
            sqlite3_bind_int64(request, 1, f.session);
            sqlite3_bind_int64(request, 2, id);
            sqlite3_bind_int64(request, 3, statement);
            // The statement row goes first, then the object and the request that carry its id. The
            // first failure stops the run, so a partly written pass is never reported as a time.
            if (done(sql) != SQLITE_DONE || done(object) != SQLITE_DONE || done(request) != SQLITE_DONE)
                std::abort();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close returns SQLITE_BUSY while prepared statements remain, so they are finalized
    // first.
    for (sqlite3_stmt* s : {find, sql, object, request})
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRequests);
    // The average number of texts per pass that the engine accepted. It equals kRequests when all
    // of them prepare; a lower figure means the reference did less work than the insertion it is
    // compared with.
    state.counters["prepared"] = static_cast<double>(prepared) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);

// A statement of about `bytes` bytes: a select with a long IN list, a
// two-byte character in every item so that the pieces' cuts fall between
// characters of either length.
std::string Long_text(long bytes)
{
    std::string text = "SELECT A FROM APP.ORDERS WHERE NAME IN (";
    // Each item ends in a comma and a space, so the closing 'x' completes the list. The result
    // passes the requested size by at most one item and four bytes. The first item takes 7 bytes
    // for 6 characters.
    for (long i = 0; static_cast<long>(text.size()) < bytes; ++i)
        text += "'\xC3\xA9" + std::to_string(i) + "', ";
    return text + "'x')";
}

// Counted in characters, not bytes, so the byte size of a piece varies with its content and has to
// be worked out from the text.
constexpr long kPiece = 2000;

// Storing one long statement (ZESM_Sql::Insert: the hash looked up, the id
// drawn, the ZE_SQL row with the first 2,000 characters and the rest in
// ZE_SQL_SEG pieces of 2,000 characters) of 1, 4 and 16 MB: the time per
// byte stays the same when the storing is linear in the length.
void BM_StoreLongStatement(benchmark::State& state)
{
    Fixture& f = The_fixture();
    // The argument is in megabytes of 1,048,576 bytes. The text is built once, ahead of the loop,
    // so its construction is not timed.
    const ZEST_String text(Long_text(state.range(0) * 1024 * 1024));
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        // A new object for each pass, so no id or state carries over from the last insertion. The
        // session is set before Insert(), like the statement itself.
        ZESM_Sql sql;
        sql.Tune(f.session);
        sql.Statement(text);
        sql.Insert();
        txn.Commit();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.View().size()));
}
BENCHMARK(BM_StoreLongStatement)->Unit(benchmark::kMillisecond)->Apply(BenchSizes<1, 1, 4, 16>);

// The reference: the same rows written by the same statements, the text
// cut into pieces of 2,000 characters from where the last piece ended.
void BM_RawStoreLongStatement(benchmark::State& state)
{
    Fixture& f = The_fixture();
    const std::string text = Long_text(state.range(0) * 1024 * 1024);
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    BenchLogonSync(db);
    {
        // The inner block ends the life of these helpers before the connection is closed below.
        BenchStmt find(db, "SELECT ZE_SQL_ID, ZE_LENGTH FROM ZE_SQL WHERE ZE_SQL_HASH_ID = ?1 AND ZE_ID = ?2");
        BenchSequence next(db, "ZE_SQL_ID_SEQUENCE");
        // Parameter 3 appears twice, so one binding fills both hash columns.
        BenchStmt row(db,
                      "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
                      "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?1,?2,1,0,NULL,?3,?4,?5,?3)");
        BenchStmt piece(db,
                        "INSERT INTO ZE_SQL_SEG (ZE_SQL_ID,ZE_SEGMENT_ID,ZE_LENGTH,ZE_SEGMENT) VALUES "
                        "(?1,?2,?3,?4)");
        for (auto _ : state) {
            state.PauseTiming();
            f.Clear();
            state.ResumeTiming();
            // IMMEDIATE takes the write lock at the start. A plain BEGIN would start as a reader
            // at the lookup and have to upgrade at the first write.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Making the string and its hash is part of the timing, since the insertion being
            // compared needs the hash too.
            const ZEST_String hashed(text);
            const int64_t hash = static_cast<uint32_t>(hashed.ComputeHash());
            find.Int(1, hash).Int(2, f.session).Read();
            const sqlite3_int64 id = next.Next();
            // A byte offset, so that substr can cut here without splitting a two-byte character.
            const std::size_t first = zest_utf8::Offset(text.data(), text.size(), kPiece);
            row.Int(1, id)
                .Int(2, static_cast<sqlite3_int64>(zest_utf8::Count(text.data(), text.size())))
                .Int(3, hash)
                .Text(4, text.substr(0, first))
                .Int(5, f.session)
                .Run();
            // Segments are numbered from 1, because the first piece lives in the ZE_SQL row
            // itself. A text of 4,500 characters leaves 2,000 there, 2,000 in segment 1 and 500 in
            // segment 2; a text that fits the first piece gets no segments.
            long segment = 1;
            for (std::size_t from = first; from < text.size();) {
                // Measuring from the end of the last piece keeps the work linear; starting again
                // from the beginning would make it grow with the square of the length. The stored
                // length is in characters, while the loop moves on in bytes.
                const std::size_t size = zest_utf8::Offset(text.data() + from, text.size() - from, kPiece);
                piece.Int(1, id)
                    .Int(2, segment++)
                    .Int(3, static_cast<sqlite3_int64>(zest_utf8::Count(text.data() + from, size)))
                    .Text(4, text.substr(from, size))
                    .Run();
                from += size;
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RawStoreLongStatement)->Unit(benchmark::kMillisecond)->Apply(BenchSizes<1, 1, 4, 16>);

// Collapsing the requests of kCollapsed transactions (ZEWK_Transaction::Collapse,
// keep 0) in one repository transaction.
void BM_Collapse(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        // Collapsing uses up the duplicates, so they are made anew for each pass while the timer
        // is paused.
        const std::vector<long> ids = f.Collapsible();
        state.ResumeTiming();
        ZEDB_ReadWriteRepositoryTxn txn;
        for (const long id : ids) {
            ZEWK_Transaction t;
            t.Id(id);
            // The transaction is loaded by its id before it is collapsed.
            t.Select();
            t.Collapse(0);
        }
        txn.Commit();
    }
    // Counts the requests that go in, 100 per transaction, not the 50 that remain.
    state.SetItemsProcessed(state.iterations() * kCollapsed * 100);
}
// A set number of passes keeps the framework from repeating the costly untimed refill until its
// minimum time is reached.
BENCHMARK(BM_Collapse)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

// The reference: per transaction its requests read, grouped by hash and
// cache address in memory, the duplicates' rows deleted and their
// statements released, the kept ones' rows rewritten; one transaction.
void BM_RawCollapse(benchmark::State& state)
{
    Fixture& f = The_fixture();
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* del_object = nullptr;
    sqlite3_stmt* del_request = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_stmt* put_object = nullptr;
    sqlite3_stmt* put_request = nullptr;
    // Ordering by id decides which copy survives: the one with the lowest id is met first and
    // kept, and later ones merge into it.
    sqlite3_prepare_v2(db,
                       "SELECT ZE_ID, ZE_NUM_ATTR_04, ZE_NUM_ATTR_11, ZE_STR_ATTR_02, ZE_NUM_ATTR_01, ZE_NUM_ATTR_02 "
                       "FROM ZE_OBJECT WHERE ZE_PARENT = ? AND ZE_TYPE = 704 ORDER BY ZE_ID",
                       -1, &read, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM ZE_OBJECT WHERE ZE_ID = ?", -1, &del_object, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM ZE_REQUEST WHERE ZE_REQUEST = ?", -1, &del_request, nullptr);
    sqlite3_prepare_v2(db, "UPDATE ZE_SQL SET ZE_REF_CNT = ZE_REF_CNT - 1 WHERE ZE_SQL_ID = ?", -1, &release, nullptr);
    sqlite3_prepare_v2(db, "UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = ?, ZE_NUM_ATTR_02 = ? WHERE ZE_ID = ?", -1,
                       &put_object, nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE ZE_REQUEST SET ZE_IMP = ?, ZE_FREQ = ?, ZE_ABS_IMP = ?, ZE_ABS_FREQ = ? "
                       "WHERE ZE_REQUEST = ?",
                       -1, &put_request, nullptr);
    const auto step = [](sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    };
    // A request that stays. The hash and address identify its statement, the two numbers collect
    // what the duplicates bring, and modified marks the rows that need writing back.
    struct Kept {
        int64_t id, hash;
        std::string address;
        int64_t importance, frequency;
        bool modified;
    };
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        const std::vector<long> ids = f.Collapsible();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const long transaction : ids) {
            std::vector<Kept> kept;
            sqlite3_bind_int64(read, 1, transaction);
            // Duplicates are only noted while the query runs and deleted afterwards, so the table
            // being read does not change under the cursor.
            std::vector<std::pair<int64_t, int64_t>> gone;  // object, statement
            while (sqlite3_step(read) == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(read, 0);
                const int64_t statement = sqlite3_column_int64(read, 1);
                const int64_t hash = sqlite3_column_int64(read, 2);
                const unsigned char* text = sqlite3_column_text(read, 3);
                // A NULL address becomes an empty string, so the two compare as equal. The copy is
                // needed because SQLite's pointer is valid only until the next step.
                const std::string address = text != nullptr ? reinterpret_cast<const char*>(text) : "";
                const int64_t importance = sqlite3_column_int64(read, 4);
                const int64_t frequency = sqlite3_column_int64(read, 5);
                Kept* match = nullptr;
                // A request without a statement, id 0, is never matched and so is kept as it is.
                if (statement != 0)
                    for (Kept& k : kept)
                        if (k.hash == hash && k.address == address) {
                            match = &k;
                            break;
                        }
                if (match == nullptr) {
                    // Adding to the vector can move its elements. The match pointer stays usable
                    // because it is found anew for each row and no element is added while it is in
                    // use.
                    kept.push_back({id, hash, address, importance, frequency, false});
                    continue;
                }
                // Importance takes the larger value and frequency the sum. R0 with 1 and R50 with
                // 51 become one request with a frequency of 52.
                match->importance = std::max(match->importance, importance);
                match->frequency += frequency;
                match->modified = true;
                gone.emplace_back(id, statement);
            }
            sqlite3_reset(read);
            for (const auto& [id, statement] : gone) {
                sqlite3_bind_int64(del_object, 1, id);
                step(del_object);
                sqlite3_bind_int64(del_request, 1, id);
                step(del_request);
                // Only the reference count goes down; the statement's row stays, even at zero.
                sqlite3_bind_int64(release, 1, statement);
                step(release);
            }
            for (const Kept& k : kept) {
                // Requests that took in no duplicate are unchanged and cost no update.
                if (!k.modified)
                    continue;
                sqlite3_bind_int64(put_object, 1, k.importance);
                sqlite3_bind_int64(put_object, 2, k.frequency);
                sqlite3_bind_int64(put_object, 3, k.id);
                step(put_object);
                sqlite3_bind_int64(put_request, 1, k.importance);
                sqlite3_bind_int64(put_request, 2, k.frequency);
                sqlite3_bind_double(put_request, 3, static_cast<double>(k.importance));
                sqlite3_bind_double(put_request, 4, static_cast<double>(k.frequency));
                sqlite3_bind_int64(put_request, 5, k.id);
                step(put_request);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* s : {read, del_object, del_request, release, put_object, put_request})
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kCollapsed * 100);
}
BENCHMARK(BM_RawCollapse)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

}  // namespace

ZE_BENCH_MAIN()

// The shared SQL area a session records: the identity of a text (its two
// hashes and command type), the pieces V$SQLTEXT shows, the session's texts
// and children with the counts of its calls, and their addition to
// CVN_SQLAREA / CVN_SQL_CHILD where the session adds its activity (inside a
// committed transaction, after a rollback, at log-off). Also the cursor's
// and log-on's calls into the monitor (cvn_monitor.h) that are not the
// trace's own.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "cvn_monitor.h"
#include "cvn_scan.h"

namespace {

// Identifies statement texts and gathers what a session's calls cost, then adds the totals to the
// shared tables. cvn_watch_parse finds or creates the child for a text, schema and optimizer mode;
// cvn_watch_begin and cvn_watch_end bracket a call and add the growth of SQLite's counters to it.
// A child with new counts is queued once in the monitor's dirty list. FlushArea writes that list
// inside an open transaction, while FlushAreaAlone opens its own. After a successful flush the
// counts restart at zero, so each flush adds only what is new. This function builds the lookup
// table for cvn_text_crc.
std::array<std::uint32_t, 256> CrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight shifts push one byte through the reflected CRC-32 polynomial, so cvn_text_crc can
        // handle a byte with a single lookup.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The first words of a statement as written (upper case), after blanks,
// comments and opening parentheses; the words that only qualify the kind
// of object (OR REPLACE, FORCE, UNIQUE, PUBLIC, ...) are left out.
std::vector<std::string> LeadingWords(std::string_view sql, std::size_t count)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < count) {
        i = cvn_skip_blanks(sql, i, true);
        // Anything that is not a word ends the search, so fewer than `count` words, or none, may
        // come back.
        if (i >= sql.size() || !cvn_is_word_char(sql[i]))
            break;
        std::size_t e = i;
        while (e < sql.size() && cvn_is_word_char(sql[e]))
            ++e;
        std::string w;
        for (std::size_t k = i; k < e; ++k)
            w += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[k])));
        static const char* const kQualifiers[] = {"OR", "REPLACE", "FORCE", "NOFORCE", "UNIQUE", "PUBLIC", "BITMAP"};
        // The first word is kept even if it is in the list. "create or replace view v" yields
        // CREATE and VIEW, because OR and REPLACE are passed over without counting.
        if (words.empty() ||
            std::none_of(std::begin(kQualifiers), std::end(kQualifiers), [&](const char* q) { return w == q; }))
            words.push_back(std::move(w));
        i = e;
    }
    return words;
}

struct Code {
    const char* word;
    int code;
};

// Returns 0 for a word that is not in the table, the same answer cvn_command_type gives for a text
// without a leading word.
int Find(const Code* codes, std::size_t n, const std::string& word)
{
    for (std::size_t k = 0; k < n; ++k)
        if (word == codes[k].word)
            return codes[k].code;
    return 0;
}

}  // namespace

// The 32-bit FNV-1a hash: each byte is XORed in before the multiplication, and the product wraps
// modulo 2^32. An empty text gives the starting value.
std::uint32_t cvn_text_hash(std::string_view text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The standard CRC-32 with inverted start and end values. It is independent of cvn_text_hash, so
// two texts are confused in the shared tables only if both values collide.
std::uint32_t cvn_text_crc(std::string_view text)
{
    static const std::array<std::uint32_t, 256> kTable = CrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : text)
        c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string cvn_text_address(std::string_view text)
{
    // Eight hexadecimal digits and the NUL. Leading zeros are kept, so the address has a fixed
    // width; an empty text gives "00000000".
    char out[9];
    std::snprintf(out, sizeof out, "%08X", cvn_text_crc(text));
    return std::string(out, 8);
}

int cvn_command_type(std::string_view sql)
{
    // Two words decide the kind. "(select 1" gives SELECT and 3; "create unique index i" gives
    // CREATE, INDEX and 9.
    const std::vector<std::string> w = LeadingWords(sql, 2);
    if (w.empty())
        return 0;
    static const Code kCreate[] = {{"TABLE", 1},    {"CLUSTER", 4}, {"INDEX", 9},     {"SEQUENCE", 13},
                                   {"SYNONYM", 19}, {"VIEW", 21},   {"ROLLBACK", 36}, {"TABLESPACE", 39},
                                   {"USER", 51},    {"ROLE", 52}};
    static const Code kAlter[] = {{"CLUSTER", 5},   {"INDEX", 11},    {"SEQUENCE", 14},   {"TABLE", 15},
                                  {"DATABASE", 35}, {"ROLLBACK", 37}, {"TABLESPACE", 40}, {"SESSION", 42},
                                  {"USER", 43},     {"SYSTEM", 49},   {"ROLE", 79}};
    static const Code kDrop[] = {{"CLUSTER", 8},  {"INDEX", 10}, {"TABLE", 12},    {"SEQUENCE", 16},
                                 {"SYNONYM", 20}, {"VIEW", 22},  {"ROLLBACK", 38}, {"TABLESPACE", 41},
                                 {"USER", 53},    {"ROLE", 54}};
    static const Code kAnalyze[] = {{"TABLE", 62}, {"INDEX", 63}, {"CLUSTER", 64}};
    static const Code kTruncate[] = {{"TABLE", 85}, {"CLUSTER", 86}};
    static const Code kSingle[] = {{"INSERT", 2}, {"SELECT", 3},   {"WITH", 3},    {"UPDATE", 6},    {"DELETE", 7},
                                   {"GRANT", 17}, {"REVOKE", 18},  {"LOCK", 26},   {"RENAME", 28},   {"COMMENT", 29},
                                   {"AUDIT", 30}, {"NOAUDIT", 31}, {"COMMIT", 44}, {"ROLLBACK", 45}, {"SAVEPOINT", 46},
                                   {"BEGIN", 47}, {"DECLARE", 47}, {"SET", 48},    {"EXPLAIN", 50}};
    // An empty word matches no table entry, so a lone CREATE gives 0.
    const std::string next = w.size() > 1 ? w[1] : std::string();
    if (w[0] == "CREATE")
        return Find(kCreate, std::size(kCreate), next);
    if (w[0] == "ALTER")
        return Find(kAlter, std::size(kAlter), next);
    if (w[0] == "DROP")
        return Find(kDrop, std::size(kDrop), next);
    if (w[0] == "ANALYZE")
        return Find(kAnalyze, std::size(kAnalyze), next);
    if (w[0] == "TRUNCATE")
        return Find(kTruncate, std::size(kTruncate), next);
    return Find(kSingle, std::size(kSingle), w[0]);
}

namespace {

// The end of the piece that starts at byte `begin`: 64 bytes on, or before
// the character that would cross that boundary.
std::size_t PieceEnd(std::string_view text, std::size_t begin)
{
    constexpr std::size_t kPiece = 64;
    if (text.size() - begin <= kPiece)
        return text.size();
    std::size_t end = begin + kPiece;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the end moves back to a lead byte.
    // If a three-byte character occupies bytes 62 to 64, the piece ends at 62 and the next one
    // begins with that character.
    while (end > begin && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // Without a lead byte in the whole span the text is not UTF-8; cutting at 64 bytes keeps the
    // pieces advancing, or callers would loop forever.
    return end == begin ? begin + kPiece : end;
}

}  // namespace

std::string_view cvn_text_piece(std::string_view text, long long n)
{
    std::size_t begin = 0;
    // Pieces vary in length, so piece n is found by walking from the start; its offset cannot be
    // computed as 64 * n.
    for (long long k = 0; k < n; ++k) {
        if (begin >= text.size())
            return {};
        begin = PieceEnd(text, begin);
    }
    // Piece 0 of an empty text exists and is empty, in step with cvn_text_piece_count, which
    // answers 1. For a later piece, a start at the end of the text means there is none.
    if (begin > text.size() || (n > 0 && begin == text.size()))
        return {};
    return text.substr(begin, PieceEnd(text, begin) - begin);
}

long long cvn_text_piece_count(std::string_view text)
{
    long long count = 1;
    // 130 ASCII bytes split at 64 and 128, which makes three pieces.
    for (std::size_t begin = PieceEnd(text, 0); begin < text.size(); begin = PieceEnd(text, begin))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------
// The session's texts and children.

void CvnMonitorDeleter::operator()(CvnMonitor* monitor) const
{
    delete monitor;
}

CvnMonitor::~CvnMonitor()
{
    // sqlite3_finalize accepts null, so statements that FlushArea never prepared need no test.
    // Their connection must still be open here.
    sqlite3_finalize(put_text);
    sqlite3_finalize(put_child);
}

CvnSqlChild* CvnMonitor::Child(std::string_view sql, bool* first_seen)
{
    auto it = texts.find(sql);
    *first_seen = it == texts.end();
    if (*first_seen) {
        // Hashes, command type and load time are worked out once, when the session first meets the
        // text.
        auto text = std::make_unique<CvnSqlText>();
        text->text.assign(sql);
        text->hash = cvn_text_hash(sql);
        text->address = cvn_text_address(sql);
        text->command_type = cvn_command_type(sql);
        text->first_load = cvn_stamp_now().date;
        it = texts.emplace(text->text, std::move(text)).first;
    }
    CvnSqlText& text = *it->second;
    const std::string& schema = logon->schema;
    // The same text parsed under another schema or optimizer mode gets a child of its own.
    for (const auto& child : text.children)
        if (child->schema == schema && child->mode == mode)
            return child.get();
    auto child = std::make_unique<CvnSqlChild>();
    child->text = &text;
    child->schema = schema;
    child->mode = mode;
    text.children.push_back(std::move(child));
    // Children are held by pointer, so the address stays valid for cursors and the dirty list when
    // the vector grows.
    return text.children.back().get();
}

bool CvnMonitor::FlushArea()
{
    // Having nothing to write counts as success. Past this point the caller must have a write
    // transaction open, because the child numbers depend on it.
    if (!recording || dirty.empty())
        return true;
    CVN_Logon::Impl& L = *logon;
    const CvnUnmetered unmetered(L);
    // Both statements are prepared at the first flush and kept for later ones.
    if (!put_text &&
        L.PrepareInternal("INSERT INTO main.CVN_SQLAREA (HASH_VALUE, ADDRESS, COMMAND_TYPE, SQL_TEXT,"
                          " FIRST_LOAD_TIME) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING",
                          &put_text) != CVN_OK)
        return false;
    // A new child takes the next number of its text: the write lock is held,
    // so concurrent sessions count one after the other.
    if (!put_child &&
        L.PrepareInternal(
            "INSERT INTO main.CVN_SQL_CHILD (HASH_VALUE, ADDRESS, CHILD_NUMBER, PARSING_SCHEMA, OPTIMIZER_MODE,"
            " PARSE_CALLS, LOADS, EXECUTIONS, ROWS_PROCESSED, BUFFER_GETS, DISK_READS, SORTS, SHARABLE_MEM)"
            " VALUES (?1, ?2, (SELECT COUNT(*) FROM main.CVN_SQL_CHILD WHERE HASH_VALUE = ?1 AND ADDRESS = ?2),"
            " ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
            " ON CONFLICT (HASH_VALUE, ADDRESS, PARSING_SCHEMA, OPTIMIZER_MODE) DO UPDATE SET"
            " PARSE_CALLS = PARSE_CALLS + excluded.PARSE_CALLS, LOADS = LOADS + excluded.LOADS,"
            " EXECUTIONS = EXECUTIONS + excluded.EXECUTIONS,"
            " ROWS_PROCESSED = ROWS_PROCESSED + excluded.ROWS_PROCESSED,"
            " BUFFER_GETS = BUFFER_GETS + excluded.BUFFER_GETS, DISK_READS = DISK_READS + excluded.DISK_READS,"
            " SORTS = SORTS + excluded.SORTS, SHARABLE_MEM = max(SHARABLE_MEM, excluded.SHARABLE_MEM)",
            &put_child) != CVN_OK)
        return false;
    // The caller's last error is put back at the end, so this bookkeeping does not replace the
    // result of the user's own statement.
    const std::string saved_detail = L.last_detail;
    const int saved_code = L.last_code;
    // The savepoint makes the batch all or nothing: a failure part way undoes these rows and
    // leaves the caller's transaction intact.
    bool ok = L.ExecInternal("SAVEPOINT cvn_area") == CVN_OK;
    L.trusted = true;
    for (std::size_t k = 0; ok && k < dirty.size(); ++k) {
        CvnSqlChild& c = *dirty[k];
        CvnSqlText& t = *c.text;
        // `stored` is set only after the release below, so two new children of one text both try
        // the insert; ON CONFLICT DO NOTHING absorbs the second.
        if (!t.stored) {
            sqlite3_bind_int64(put_text, 1, t.hash);
            sqlite3_bind_text(put_text, 2, t.address.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(put_text, 3, t.command_type);
            // SQLITE_STATIC means SQLite keeps a pointer instead of a copy. The strings outlive
            // the step, and the bindings are cleared right after it.
            sqlite3_bind_text(put_text, 4, t.text.data(), static_cast<int>(t.text.size()), SQLITE_STATIC);
            sqlite3_bind_text(put_text, 5, t.first_load.c_str(), -1, SQLITE_STATIC);
            ok = sqlite3_step(put_text) == SQLITE_DONE;
            sqlite3_reset(put_text);
            sqlite3_clear_bindings(put_text);
        }
        if (!ok)
            break;
        sqlite3_bind_int64(put_child, 1, t.hash);
        sqlite3_bind_text(put_child, 2, t.address.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(put_child, 3, c.schema.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(put_child, 4, c.mode.c_str(), -1, SQLITE_STATIC);
        // The order must match parameters ?5 to ?12 of put_child. An existing row adds these
        // values to its own, except the memory, where the larger one wins, and it keeps its child
        // number.
        const long long counts[] = {c.parse_calls, c.loads,      c.executions, c.rows,
                                    c.buffer_gets, c.disk_reads, c.sorts,      c.sharable_mem};
        for (int n = 0; n < 8; ++n)
            sqlite3_bind_int64(put_child, 5 + n, counts[n]);
        ok = sqlite3_step(put_child) == SQLITE_DONE;
        sqlite3_reset(put_child);
        sqlite3_clear_bindings(put_child);
    }
    L.trusted = false;
    if (ok) {
        L.ExecInternal("RELEASE cvn_area");
        // Zeroing prevents the next flush from adding the same counts again. sharable_mem is left
        // alone, since taking a maximum twice does no harm.
        for (CvnSqlChild* c : dirty) {
            c->text->stored = true;
            c->parse_calls = c->loads = c->executions = c->rows = 0;
            c->buffer_gets = c->disk_reads = c->sorts = 0;
            c->dirty = false;
        }
        dirty.clear();
    } else {
        // ROLLBACK TO undoes the rows but leaves the savepoint open, hence the release after it.
        // The dirty list and its counts stay for another try.
        L.ExecInternal("ROLLBACK TO cvn_area");
        L.ExecInternal("RELEASE cvn_area");
    }
    L.last_code = saved_code;
    L.last_detail = saved_detail;
    return ok;
}

void CvnMonitor::FlushAreaAlone()
{
    if (!recording || dirty.empty())
        return;
    CVN_Logon::Impl& L = *logon;
    const int saved_code = L.last_code;
    const std::string saved_detail = L.last_detail;
    // Another process's writer is waited for briefly: the counts stay
    // pending for the next end of a transaction when it takes longer.
    sqlite3_busy_timeout(L.db, 2000);
    // IMMEDIATE takes the write lock at once, so the waiting happens here and not in the middle of
    // FlushArea.
    if (L.ExecInternal("BEGIN IMMEDIATE") == CVN_OK) {
        const bool ok = FlushArea();
        L.ExecInternal(ok ? "COMMIT" : "ROLLBACK");
    }
    // The connection's usual timeout returns whether or not the flush succeeded.
    sqlite3_busy_timeout(L.db, L.busy_timeout);
    L.last_code = saved_code;
    L.last_detail = saved_detail;
}

// ---------------------------------------------------------------------------
// The watch of the cursor's calls.

void cvn_watch_open(CVN_Logon::Impl& L, CvnCursorWatch& w, const long long* rows)
{
    // Drops whatever an earlier use of the cursor left behind, including its child and its sort
    // mark.
    w = CvnCursorWatch{};
    w.rows = rows;
    if (L.monitor)
        w.number = ++L.monitor->cursors_opened;
}

void cvn_watch_parse(CVN_Logon::Impl& L, CvnCursorWatch& w, std::string_view sql, bool secret, bool loaded,
                     long long memory)
{
    // Cleared first, so a secret text leaves no child: the text is not recorded, and cvn_watch_end
    // still adds its work to the session totals.
    w.child = nullptr;
    CvnMonitor* m = L.monitor.get();
    if (!m || secret)
        return;
    bool first_seen = false;
    CvnSqlChild* child = m->Child(sql, &first_seen);
    w.child = child;
    w.loaded = loaded;
    child->parse_calls += 1;
    if (loaded) {
        child->loads += 1;
        child->sharable_mem = std::max(child->sharable_mem, memory);
    }
    // The flag keeps a child in the list once however many calls it gets; FlushArea clears it
    // together with the list.
    if (!child->dirty) {
        child->dirty = true;
        m->dirty.push_back(child);
    }
    if (m->Tracing()) {
        // The text is traced once, ahead of its first parse event; later parses write the parse
        // event alone.
        if (!child->text->traced) {
            child->text->traced = true;
            m->TextEvent(*child->text, cvn_stamp_now());
        }
        m->ParseEvent(*child);
    }
}

void cvn_watch_begin(CVN_Logon::Impl& L, const CvnCursorWatch&, sqlite3_stmt* st, CvnCallSample* sample)
{
    CvnMonitor* m = L.monitor.get();
    if (!m)
        return;
    // The first watched call while tracing marks the start of the transaction and keeps the
    // statistics of that moment.
    if (m->Tracing() && !m->transaction_open) {
        m->transaction_open = true;
        m->transaction_start = cvn_stamp_now();
        m->transaction_stats = m->Statistics();
    }
    int current = 0, high = 0;
    // The final 0 reads the counter without resetting it. These counters belong to the whole
    // connection, so a call's share is the difference between two readings.
    sqlite3_db_status(L.db, SQLITE_DBSTATUS_CACHE_HIT, &current, &high, 0);
    sample->hits = static_cast<unsigned>(current);
    sqlite3_db_status(L.db, SQLITE_DBSTATUS_CACHE_MISS, &current, &high, 0);
    sample->misses = static_cast<unsigned>(current);
    // A call may begin without a statement; its sort and scan counts then start from 0.
    sample->sorts = st ? sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0) : 0;
    sample->scans = st ? sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) : 0;
    sample->taken = true;
}

void cvn_watch_end(CVN_Logon::Impl& L, CvnCursorWatch& w, sqlite3_stmt* st, const CvnCallSample& sample, int executions,
                   long long rows, bool changed)
{
    CvnMonitor* m = L.monitor.get();
    // A sample that was never taken holds no starting values, for example when the monitor was
    // absent at the start of the call.
    if (!m || !sample.taken)
        return;
    int current = 0, high = 0;
    sqlite3_db_status(L.db, SQLITE_DBSTATUS_CACHE_HIT, &current, &high, 0);
    const long long hits = static_cast<unsigned>(current) - sample.hits;
    sqlite3_db_status(L.db, SQLITE_DBSTATUS_CACHE_MISS, &current, &high, 0);
    const long long misses = static_cast<unsigned>(current) - sample.misses;
    // A statement given back to the cache meanwhile had its counters taken
    // (and reset) by the activity count: only growth counts here.
    const int sorts = st ? std::max(0, sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 0) - sample.sorts) : 0;
    const int scans = st ? std::max(0, sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) - sample.scans) : 0;
    m->scan_rows += scans;
    m->sorts += sorts;
    if (changed)
        m->changed_rows += rows;
    // The mark outlasts this call, so rows that later fetches deliver from the same sort are
    // counted as sorted rows too.
    if (sorts > 0)
        w.sorted = true;
    if (w.executing && w.sorted)
        m->sort_rows += rows;
    CvnSqlChild* c = w.child;
    if (!c)
        return;
    c->executions += executions;
    c->rows += rows;
    // A page found in the cache and a page read from disk are both buffer gets: 40 hits and 3
    // misses give 43 gets and 3 disk reads.
    c->buffer_gets += hits + misses;
    c->disk_reads += misses;
    c->sorts += sorts;
    if (!c->dirty) {
        c->dirty = true;
        m->dirty.push_back(c);
    }
}

void cvn_watch_before_commit(CVN_Logon::Impl& L)
{
    // The result is ignored, so a failed flush does not stop the user's commit; the counts wait in
    // the dirty list.
    if (L.monitor)
        L.monitor->FlushArea();
}

void cvn_watch_optimizer_mode(CVN_Logon::Impl& L, std::string_view mode)
{
    // This applies to later parses. Existing children keep their mode, so a text parsed again
    // after the change is counted under a different child.
    if (L.monitor)
        L.monitor->mode = cvn_upper(mode);
}

bool cvn_watch_pending(const CVN_Logon::Impl& L)
{
    const CvnMonitor* m = L.monitor.get();
    // True while counts wait to be written or session_index is not 0; without a monitor nothing is
    // pending.
    return m && (!m->dirty.empty() || m->session_index != 0);
}

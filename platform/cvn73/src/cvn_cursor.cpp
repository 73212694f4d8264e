// Cursors: parsing (through the translator and the statement cache),
// binding by placeholder number or name, defining outputs by position,
// executing (statements and blocks), fetching with conversion to the
// external types, and keeping a query's remaining rows in memory when its
// session writes or ends a transaction.
#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cvn_block.h"
#include "cvn_datetime.h"
#include "cvn_internal.h"
#include "cvn_monitor.h"
#include "cvn_scan.h"

namespace {

// What Bind or BindByName was told about one placeholder. The slot holds addresses, not values:
// the data and the indicator are read when the statement executes, so the caller's memory must
// last until then and may be refilled between executions. Slot 0 stays unused, since numbers and
// names both count from 1.
struct BindSlot {
    const void* data = nullptr;
    int length = 0;
    int type = 0;
    const std::int16_t* indicator = nullptr;
    // Tells a placeholder bound to a null address, which means NULL, from one not bound at all,
    // which makes the execution fail with CVN_NOT_ALL_BOUND.
    bool set = false;
    // Bound by name: where a block writes the variable's value back.
    void* out = nullptr;
    std::int16_t* out_indicator = nullptr;
    std::uint32_t* returned_length = nullptr;
    std::uint16_t* column_code = nullptr;
};

// An engine parameter of the prepared statement and the placeholder slot
// whose bound value it takes (the number of ":n", or the place of a name).
struct Param {
    // The engine's own parameter number, counted from 1. Two parameters can share a slot: the
    // engine keeps ":a" and ":A" apart, while SlotOf gives both the same one.
    int index;
    int slot;
};

// A text or bytes value to bind once the arena holds every one.
struct ArenaBind {
    // The place is kept as an offset because the arena may move in memory while later texts are
    // appended; pointers are formed when it has stopped growing.
    int index;
    std::size_t offset, length;
    bool blob;
};

// Set by the first placeholder of a statement and then fixed until the statement is released;
// SlotOf refuses a placeholder of the other form.
enum class Placeholders { kNone, kNumbers, kNames };

// Types whose values go out byte for byte through StoreBytes, without a terminator; the other text
// types go through StoreText.
bool IsBytesType(int type)
{
    return type == CVN_EXT_LONG || type == CVN_EXT_LONG_RAW || type == CVN_EXT_RAW;
}

// The type of a define by DefineText (a std::string_view cell), outside the
// external types.
constexpr int kTextViewType = -1;

// Where a column's value goes at each fetch. The memory belongs to the caller and must stay valid
// as long as rows are fetched. In an array define, `length` is also the distance from one element
// to the next.
struct DefineSlot {
    void* buffer = nullptr;
    int length = 0;
    int type = 0;
    std::int16_t* indicator = nullptr;
    std::uint32_t* returned_length = nullptr;
    std::uint16_t* column_code = nullptr;
    // A column without a define is skipped by Deliver; its value can still be read with
    // ColumnText.
    bool set = false;
    int count = 1;  // elements of an array define (rows one array fetch can take)
};

// What Describe reports of a column. `is_date` matters beyond that: it makes the fetch read the
// column's text as a stored date. The defaults stand for a column whose type is not known, a
// VARCHAR of size 0.
struct ColumnInfo {
    bool is_date = false;
    int db_type = CVN_DB_VARCHAR;
    int db_size = 0;
    int display_size = 0;
    int precision = 0;
    int scale = 0;
};

// One column value of the current row.
struct Value {
    // `type` is one of SQLite's type numbers and says which member counts: `i` for an integer, `d`
    // for a float, `p` and `n` for text and blob. The pointer does not own its bytes; they belong
    // to the engine or to the cursor's store and end when the cursor moves on.
    int type = SQLITE_NULL;
    long long i = 0;
    double d = 0;
    const char* p = nullptr;
    std::size_t n = 0;
};

// kNone: nothing executed, or the statement is no query. kReady: the query is bound but not
// stepped yet. kRow: there is a current row. kDone: the rows are used up or a step failed, and
// further fetches give CVN_NO_DATA.
enum class State { kNone, kReady, kRow, kDone };

// Recognises a declared type by how its upper-cased text begins, so the order of the tests counts:
// "LONG RAW" must be tried before "LONG", and "RAW MLSLABEL" before "RAW". A type that matches
// nothing stays a VARCHAR of size 0.
ColumnInfo ColumnFromDecl(const char* decl)
{
    ColumnInfo c;
    if (!decl)
        return c;
    std::string d = cvn_upper(decl);
    // Zero means not given. "NUMBER(7,2)" sets 7 and 2, "VARCHAR2(30)" sets only the first, and a
    // type without parentheses leaves both at 0.
    int a = 0, b = 0;
    std::size_t paren = d.find('(');
    if (paren != std::string::npos)
        std::sscanf(d.c_str() + paren + 1, "%d , %d", &a, &b);
    auto starts = [&](const char* w) { return d.compare(0, std::strlen(w), w) == 0; };
    if (starts("DATE") || starts("TIMESTAMP")) {
        c.is_date = true;
        c.db_type = CVN_DB_DATE;
        c.db_size = 7;
        c.display_size = 19;
    } else if (starts("RAW MLSLABEL")) {
        c.db_type = CVN_DB_RAW_MLSLABEL;
        c.db_size = 255;
        c.display_size = 255;
    } else if (starts("MLSLABEL")) {
        c.db_type = CVN_DB_MLSLABEL;
        c.db_size = 255;
        c.display_size = 255;
    } else if (starts("LONG RAW")) {
        c.db_type = CVN_DB_LONG_RAW;
    } else if (starts("LONG")) {
        c.db_type = CVN_DB_LONG;
    } else if (starts("RAW")) {
        c.db_type = CVN_DB_RAW;
        c.db_size = a;
        c.display_size = 2 * a;
    } else if (starts("ROWID")) {
        c.db_type = CVN_DB_ROWID;
        c.db_size = static_cast<int>(CVN_ROWID_SIZE);
        c.display_size = static_cast<int>(CVN_ROWID_TEXT_SIZE);
    } else if (starts("CHAR") || starts("NCHAR")) {
        c.db_type = CVN_DB_CHAR;
        // A CHAR declared without a length is one character long.
        c.db_size = c.display_size = a > 0 ? a : 1;
    } else if (starts("VARCHAR") || starts("NVARCHAR") || starts("TEXT") || starts("CLOB")) {
        c.db_size = c.display_size = a;
    } else if (starts("NUMBER") || starts("INT") || starts("FLOAT") || starts("REAL") || starts("DOUBLE") ||
               starts("NUMERIC") || starts("DECIMAL") || starts("SMALLINT") || starts("BIGINT")) {
        c.db_type = CVN_DB_NUMBER;
        c.db_size = 22;
        c.precision = a;
        c.scale = b;
        // Two places more than the precision, for a sign and a decimal point: NUMBER(7,2) gets 9.
        // Without a precision the width is 40.
        c.display_size = a > 0 ? a + 2 : 40;
    }
    return c;
}

// Display size of an expression of unknown type: room for any text a
// column of this layer holds.
constexpr int kExpressionDisplay = 2000;

// The trailing name of a select-list item as written (an alias, or the last
// name of a column reference), quotes removed; empty when it ends otherwise.
std::string TrailingName(std::string_view item)
{
    // For sal "Pay", nine characters long, the search for the opening quote starts at index 7,
    // before the closing one, and finds index 4; the name is the three characters from index 5.
    if (!item.empty() && item.back() == '"') {
        std::size_t open = item.rfind('"', item.size() - 2);
        return open == std::string_view::npos ? std::string()
                                              : std::string(item.substr(open + 1, item.size() - open - 2));
    }
    // Walks back over word characters: "t.sal" gives "sal", "sal*2" gives "2" and "count(*)" gives
    // an empty name. The result need not be an alias; the callers decide that.
    std::size_t b = item.size();
    while (b > 0 &&
           (std::isalnum(static_cast<unsigned char>(item[b - 1])) || item[b - 1] == '_' || item[b - 1] == '$' ||
            item[b - 1] == '#'))
        --b;
    return std::string(item.substr(b));
}

// `item` without its trailing alias `alias` (and an AS before it); the item
// itself when the name ends a column reference ("t.c") or is all of it.
std::string_view WithoutAlias(std::string_view item, const std::string& alias)
{
    // The cut is made by length alone, so `alias` must be what TrailingName returned for this very
    // item; the two extra characters are its quotes. "sal*12 AS pay" has 13 characters, the name
    // 3, so the first 10 remain, blank included.
    std::size_t end = item.size() - alias.size() - (item.back() == '"' ? 2 : 0);
    std::string_view rest = item.substr(0, end);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    // If trimming removed no blank, the name is joined to what stands before it, as in "t.sal",
    // and is no alias.
    if (rest.empty() || rest.size() == end)
        return item;  // no blank before the name: part of the expression
    // The blank required before AS keeps a word that merely ends in those letters: in "alias x"
    // the character before them is "i", so nothing more is removed.
    if (rest.size() > 3 && cvn_upper(rest.substr(rest.size() - 2)) == "AS" &&
        std::isspace(static_cast<unsigned char>(rest[rest.size() - 3])))
        rest.remove_suffix(2);
    return rest;
}

// What Describe says of an item without declared type: its kind from the
// text as written (cvn_item_kind), a column's function taking the column's
// declared type from the tables of the FROM clause.
ColumnInfo ExpressionInfo(sqlite3* db, std::string_view item, const std::vector<std::string>& tables)
{
    ColumnInfo c;
    std::string column;
    // The letters N, D and R name a fixed type. C means the type follows a column, whose name
    // cvn_item_kind puts in `column`.
    switch (cvn_item_kind(item, &column)) {
    case 'N': return ColumnFromDecl("NUMBER");
    case 'D': return ColumnFromDecl("DATE");
    case 'R': return ColumnFromDecl("ROWID");
    case 'C':
        // Tables are tried in order, and the first in which the column has a declared type
        // decides. A table the engine does not know, or one without the column, is passed over.
        for (const std::string& table : tables) {
            const char* decl = nullptr;
            if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &decl, nullptr, nullptr,
                                              nullptr, nullptr) == SQLITE_OK &&
                decl) {
                c = ColumnFromDecl(decl);
                // A type without a display width, such as LONG, is not used here; the general
                // answer below is given instead.
                if (c.display_size > 0)
                    return c;
                break;
            }
        }
        break;
    default: break;
    }
    // Starts afresh because the loop may have left a type without a width in `c`. The item is then
    // described as a VARCHAR with a display width of 2000.
    c = ColumnInfo{};
    c.display_size = kExpressionDisplay;
    return c;
}

// Tries a whole number first and a floating one second, with blanks allowed on both sides. "12 "
// sets *i, *d and *is_int; "12.50" sets *d to 12.5 and leaves *i alone; "12a" fails. An empty
// text, or one of 64 or more characters, fails as well. The outputs are untouched on failure.
bool ParseNumber(const char* p, std::size_t n, double* d, long long* i, bool* is_int)
{
    char buf[64];
    if (n == 0 || n >= sizeof buf)
        return false;
    // strtoll and strtod need a terminated text, while the value comes with a length and, when
    // read from the store, without a terminator.
    std::memcpy(buf, p, n);
    buf[n] = '\0';
    char* s = buf;
    while (*s == ' ')
        ++s;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an old value
    // would look like a failure. A number too large for a long long, such as 9223372036854775808,
    // is then read again as a double.
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end != s && errno == 0) {
        char* e = end;
        while (*e == ' ')
            ++e;
        if (*e == '\0') {
            *i = v;
            *d = static_cast<double>(v);
            *is_int = true;
            return true;
        }
    }
    double x = std::strtod(s, &end);
    if (end == s)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    *d = x;
    *is_int = false;
    return true;
}

}  // namespace

// The working state of a cursor. Parse fills the statement, its placeholders and its columns; Bind
// and Define fill the slots; Execute sets `state`, and Fetch moves through the rows. ResetQuery
// takes back an execution, ReleaseStatement the parse as well. The log-on holds a plain pointer to
// this object in its list of cursors, so it must leave that list before it is destroyed.
struct CVN_Cursor::Impl {
    // The address of the caller's log-on object, kept for Logon(); the work goes through `logon`,
    // which becomes null when the log-on lets go of the cursor.
    CVN_Logon* logon_pub = nullptr;
    CVN_Logon::Impl* logon = nullptr;
    bool open = false;
    // Owned by the cursor while it is here and handed back to the session's cache afterwards. Its
    // stmt is null for a block and for a statement that is prepared only when it runs.
    CvnCachedStmt cur;
    bool parsed = false;
    std::string base_sql;  // the parsed text (the cache key of its plain statement)
    std::vector<std::size_t> variant_scratch;  // ChooseVariant's list, kept to spare an allocation
    std::vector<Param> params;  // the engine parameters of the statement
    std::vector<char> slot_used;  // by slot: the statement has the placeholder
    std::vector<std::string> names;  // named placeholders (upper case, no ":"): slot k + 1
    Placeholders placeholders = Placeholders::kNone;
    std::unique_ptr<CvnBlock> block;  // the parsed statement is a block
    std::vector<BindSlot> binds;  // by slot
    std::vector<DefineSlot> defines;
    std::vector<ColumnInfo> cols;
    int ncols = 0;
    // Kept apart from `running`: a query that is executed but not yet fetched from is kReady with
    // `running` false.
    State state = State::kNone;
    bool running = false;  // the engine statement holds a position in a query
    // The remaining rows come from `store`, no longer from the engine statement.
    bool detached = false;
    // Rows packed one after another by AppendStoredRow and read back by LoadStoredRow; `store_pos`
    // is where the next unread row begins.
    std::vector<unsigned char> store;
    std::size_t store_pos = 0;
    // An error met while Detach read ahead. It is held back until the stored rows are used up, so
    // the caller sees it at the same row as without the detach.
    int store_error = CVN_OK;
    std::string store_error_detail;
    // The current row of a detached query. Its texts point into `store`, so the store must not
    // change while the row is current.
    std::vector<Value> row;
    // For a query the rows fetched so far, otherwise the rows changed. Open hands the address of
    // this counter to the watch.
    long long rows = 0;
    int last_code = CVN_OK;
    // Copies of the bound texts. The engine gets pointers into it and makes no copy of its own, so
    // it must stay unchanged until the statement has finished or is bound again.
    std::string arena;
    std::vector<ArenaBind> arena_binds;
    // One text per column that keeps a converted value alive after the call, for the views handed
    // to the caller.
    std::vector<std::string> column_text;
    int row_index = 0;  // element of the array defines the next delivered row goes to
    std::vector<std::string> col_names;  // Describe's names where the engine's differ (empty: the engine's)
    int sql_function = CVN_SQL_NONE;
    int last_call = CVN_CALL_NONE;
    // The shared SQL area's and the trace's view of this cursor, and the
    // counters taken at the start of the running call (cvn_monitor.h).
    CvnCursorWatch watch;
    CvnCallSample sample;

    // Without a monitor no sample is taken, and the matching WatchEnd then does nothing.
    void WatchBegin()
    {
        if (logon && logon->monitor)
            cvn_watch_begin(*logon, watch, cur.stmt, &sample);
    }
    // The running call's work goes to the statement's entry (once per call).
    void WatchEnd(int executions, long long added_rows, bool changed = false)
    {
        // The flag makes the first WatchEnd of a call the one that counts. Run ends the sample
        // before it ends a transaction, and the later WatchEnd in Execute then adds nothing.
        if (!sample.taken)
            return;
        if (logon)
            cvn_watch_end(*logon, watch, cur.stmt, sample, executions, added_rows, changed);
        sample.taken = false;
    }
    void ExecutionEnd()
    {
        if (watch.executing && logon)
            cvn_watch_execution_end(*logon, watch);
    }

    // Records the code on the cursor and on the log-on and returns it, so callers can write
    // `return Fail(...)`. `detail` is taken by value: callers often pass the log-on's own
    // last_detail, which is thus copied before the log-on is called.
    int Fail(int code, std::string detail)
    {
        last_code = code;
        if (logon)
            logon->Fail(code, std::move(detail));
        return code;
    }
    int Ok()
    {
        last_code = CVN_OK;
        if (logon) {
            logon->last_code = CVN_OK;
            logon->last_detail.clear();
        }
        return CVN_OK;
    }
    // Must run before anything else uses the connection, because sqlite3_errmsg describes the most
    // recent call made on it.
    int FailSqlite(int rc)
    {
        std::string detail;
        int code = cvn_map_sqlite(rc, logon && logon->db ? sqlite3_errmsg(logon->db) : "", &detail);
        return Fail(code, std::move(detail));
    }
    // After cvn_cursor_orphan `open` is still true but the log-on is null, so calls end here with
    // CVN_NOT_LOGGED_ON.
    int Usable()
    {
        if (!open || !logon || !logon->db)
            return Fail(CVN_NOT_LOGGED_ON, "the cursor is not open on a log-on");
        return CVN_OK;
    }
    bool Cancelled() const;
    // The start of a call that needs a parsed statement: records the call
    // and checks the cursor is open and has parsed.
    int Enter(int call)
    {
        // Set before the checks, so LastCall names the call even when it is refused.
        last_call = call;
        if (int code = Usable())
            return code;
        if (!parsed)
            return Fail(CVN_FETCH_OUT_OF_SEQUENCE, "no statement parsed");
        return CVN_OK;
    }

    // Takes the cursor back to the point before Execute. The statement, its binds and its defines
    // stay, so it can be executed again at once; the rows not yet fetched, and an error stored
    // with them, are dropped.
    void ResetQuery()
    {
        ExecutionEnd();
        // A statement that is not running was never stepped or has already been reset where it
        // ended.
        if (cur.stmt && running)
            sqlite3_reset(cur.stmt);
        running = false;
        detached = false;
        store.clear();
        store_pos = 0;
        store_error = CVN_OK;
        state = State::kNone;
    }

    // Undoes a parse. The query is reset first, so the statement goes back to the cache without a
    // position in its rows; without a log-on there is no cache and it is finalized. Binds and
    // defines go too, so the caller must give them again after the next Parse.
    void ReleaseStatement()
    {
        ResetQuery();
        if (logon && cur.stmt) {
            logon->GiveBackCached(std::move(cur));
        } else if (cur.stmt) {
            sqlite3_finalize(cur.stmt);
        }
        // The entry has been moved from or its statement finalized; a fresh one makes sure
        // cur.stmt is null and is not released a second time.
        cur = CvnCachedStmt{};
        parsed = false;
        ncols = 0;
        params.clear();
        slot_used.clear();
        names.clear();
        placeholders = Placeholders::kNone;
        block.reset();
        binds.clear();
        defines.clear();
        cols.clear();
        col_names.clear();
        sql_function = CVN_SQL_NONE;
    }

    // `col` counts from 0. A text or blob is not copied: the pointer lasts until the statement is
    // stepped or reset, or, for a detached query, until the store changes.
    void GetValue(int col, Value* v) const
    {
        if (detached) {
            *v = row[static_cast<std::size_t>(col)];
            return;
        }
        // One lookup of the column's value, then reads of it: the session's
        // connection is used by one thread at a time (opened without a
        // mutex), so the value needs no protection of its own, and a value
        // read as its own type needs no conversion.
        sqlite3_value* x = sqlite3_column_value(cur.stmt, col);
        v->type = sqlite3_value_type(x);
        switch (v->type) {
        case SQLITE_INTEGER: v->i = sqlite3_value_int64(x); break;
        case SQLITE_FLOAT: v->d = sqlite3_value_double(x); break;
        case SQLITE_TEXT:
            v->p = reinterpret_cast<const char*>(sqlite3_value_text(x));
            v->n = static_cast<std::size_t>(sqlite3_value_bytes(x));
            break;
        case SQLITE_BLOB:
            v->p = static_cast<const char*>(sqlite3_value_blob(x));
            v->n = static_cast<std::size_t>(sqlite3_value_bytes(x));
            break;
        default: break;
        }
    }

    // Text form of a value (external type 5); may use `scratch`.
    static std::string_view TextForm(bool is_date, const Value& v, char* scratch, std::size_t size, std::string* big)
    {
        // The view returned may lie in `scratch`, in *big or in the value's own memory. A caller
        // that lets it outlive `scratch` must compare data() with `scratch` and copy, as
        // DeliverValue and ColumnText do. 64 bytes are ample for an integer, whose longest form,
        // -9223372036854775808, takes 20.
        switch (v.type) {
        case SQLITE_INTEGER:
            return {scratch, static_cast<std::size_t>(std::to_chars(scratch, scratch + size, v.i).ptr - scratch)};
        case SQLITE_FLOAT: return {scratch, cvn_format_double(v.d, scratch, size)};
        case SQLITE_TEXT:
            // A date column whose text does not parse as a stored date is shown as it stands,
            // without an error.
            if (is_date) {
                CvnDateTime dt;
                if (cvn_parse_stored_date(std::string_view(v.p, v.n), &dt)) {
                    big->clear();
                    cvn_format_date(cvn_default_mask(), dt, big);
                    return *big;
                }
            }
            return {v.p, v.n};
        case SQLITE_BLOB: return {v.p, v.n};
        default: return {CVN_MISSING_TEXT, 4};
        }
    }

    // Packs one row: a type byte per column, then 8 bytes for an integer or a float, a 4-byte
    // length and the bytes for text or blob, nothing for NULL. The row (7, "ab", NULL) takes 9 + 7
    // + 1 = 17 bytes. LoadStoredRow must be changed together with this format.
    void AppendStoredRow()
    {
        for (int c = 0; c < ncols; ++c) {
            Value v;
            GetValue(c, &v);
            store.push_back(static_cast<unsigned char>(v.type));
            if (v.type == SQLITE_INTEGER) {
                const auto* b = reinterpret_cast<const unsigned char*>(&v.i);
                store.insert(store.end(), b, b + 8);
            } else if (v.type == SQLITE_FLOAT) {
                const auto* b = reinterpret_cast<const unsigned char*>(&v.d);
                store.insert(store.end(), b, b + 8);
            } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                // Four bytes are enough: SQLite's values cannot be longer than 2147483647 bytes.
                std::uint32_t n = static_cast<std::uint32_t>(v.n);
                const auto* b = reinterpret_cast<const unsigned char*>(&n);
                store.insert(store.end(), b, b + 4);
                store.insert(store.end(), reinterpret_cast<const unsigned char*>(v.p),
                             reinterpret_cast<const unsigned char*>(v.p) + v.n);
            }
        }
    }

    // Reads the row that begins at store_pos and leaves the position at the next one. The caller
    // must know that a whole row is there. Texts are not copied but point into the store.
    void LoadStoredRow()
    {
        row.resize(static_cast<std::size_t>(ncols));
        for (int c = 0; c < ncols; ++c) {
            Value& v = row[static_cast<std::size_t>(c)];
            v.type = store[store_pos++];
            if (v.type == SQLITE_INTEGER) {
                // Copied with memcpy because packed values can begin at any address, not only at a
                // multiple of 8.
                std::memcpy(&v.i, &store[store_pos], 8);
                store_pos += 8;
            } else if (v.type == SQLITE_FLOAT) {
                std::memcpy(&v.d, &store[store_pos], 8);
                store_pos += 8;
            } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                std::uint32_t n;
                std::memcpy(&n, &store[store_pos], 4);
                store_pos += 4;
                v.p = reinterpret_cast<const char*>(store.data() + store_pos);
                v.n = n;
                store_pos += n;
            }
        }
    }

    void Detach()
    {
        // A query that is executed but not fetched from yet is not running either, so it is left
        // as it is and its first fetch still steps the engine.
        if (!running || detached || !cur.stmt)
            return;
        store.clear();
        // The current row is saved first, since ColumnText may still ask for it and the engine's
        // values end with the reset. On row 3 of 5 the store receives rows 3, 4 and 5.
        bool on_row = state == State::kRow;
        if (on_row)
            AppendStoredRow();
        int rc;
        while ((rc = sqlite3_step(cur.stmt)) == SQLITE_ROW)
            AppendStoredRow();
        // The rows read before the error remain usable; FetchRow reports the error after the last
        // of them.
        if (rc != SQLITE_DONE) {
            std::string detail;
            store_error = cvn_map_sqlite(rc, sqlite3_errmsg(logon->db), &detail);
            store_error_detail = detail;
        }
        sqlite3_reset(cur.stmt);
        running = false;
        detached = true;
        store_pos = 0;
        // Done after all appending, because a growing store would move the bytes the row points
        // to. Loading also steps over the current row: with rows 3, 4 and 5 stored, the next fetch
        // gives row 4.
        if (on_row)
            LoadStoredRow();
    }

    // The statement to run for the types bound: a column compared with a
    // placeholder bound to a number compares numbers, as on the server.
    // Each combination is prepared once per session (cached under a key of
    // its own).
    int ChooseVariant()
    {
        const CVN_Translation& tr = *cur.translation;
        if (tr.numeric_binds.empty() || !logon || !cur.stmt)
            return CVN_OK;
        // Gets the positions in numeric_binds, in rising order, whose placeholder is now bound to
        // an integer, unsigned or float type. The list names the variant and is part of its cache
        // key.
        std::vector<std::size_t>& which = variant_scratch;
        which.clear();
        for (std::size_t k = 0; k < tr.numeric_binds.size(); ++k) {
            const auto n = static_cast<std::size_t>(tr.numeric_binds[k].param);
            if (n < binds.size() && binds[n].set &&
                (binds[n].type == CVN_EXT_INTEGER || binds[n].type == CVN_EXT_UNSIGNED ||
                 binds[n].type == CVN_EXT_FLOAT))
                which.push_back(k);
        }
        // A statement executed again with binds of the same kinds keeps the
        // variant it runs (the key below would equal cur.sql).
        if (which == cur.variant && IsVariantOfBase(cur.sql, which.empty()))
            return CVN_OK;
        std::string key = base_sql;
        if (!which.empty()) {
            // With entries 0 and 2 chosen the key is \x01, "0,2,", \x01 and the parsed text. The
            // leading mark separates it from the key of the plain statement, which is the text
            // alone.
            key = "\x01";
            for (std::size_t k : which)
                key += std::to_string(k) + ",";
            key += "\x01" + base_sql;
        }
        if (key == cur.sql)
            return CVN_OK;
        // A cached entry is used as it is. Otherwise the variant's text is built from the
        // translation, with the engine names already resolved, and prepared.
        CvnCachedStmt next = logon->TakeCached(key);
        if (!next.stmt) {
            const std::vector<std::size_t> unchecked = logon->NumbersOnly(tr, cur.engine_names, which);
            const std::string text = CVN_StatementText(tr, 0, which, cur.engine_names, unchecked);
            int rc = sqlite3_prepare_v3(logon->db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &next.stmt, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(next.stmt);
                return FailSqlite(rc);
            }
            // `params` was built at the parse and pairs the engine's parameter numbers with slots.
            // A variant with another number of parameters would not fit those pairs, so the cursor
            // goes on with the statement it has.
            if (sqlite3_bind_parameter_count(next.stmt) != sqlite3_bind_parameter_count(cur.stmt)) {
                sqlite3_finalize(next.stmt);
                return CVN_OK;
            }
            // The entry records its own key and variant, so the cache can file it and the next
            // execution can see that nothing changed.
            next.sql = key;
            next.variant = which;
            next.numbers_only = !unchecked.empty();
            next.translation = cur.translation;
            next.engine_names = cur.engine_names;
            logon->Measure(next);
        }
        // The old statement returns to the cache before `cur` is overwritten, which would
        // otherwise lose it. Slots, defines and column descriptions stay as the parse made them.
        logon->GiveBackCached(std::move(cur));
        cur = std::move(next);
        return CVN_OK;
    }

    // Whether `sql` is the cache key of base_sql's plain statement (`plain`)
    // or of one of its variants ("\x01k,...,\x01" + base_sql).
    bool IsVariantOfBase(const std::string& sql, bool plain) const
    {
        // Compares in place, so a repeated execution builds no key. For a base text of 10
        // characters the key of variant 0 has 14: the second mark is at index 14 - 10 - 1 = 3 and
        // the text follows it. The numbers between the marks are not looked at; the caller has
        // already compared the lists.
        if (plain)
            return sql == base_sql;
        return sql.size() > base_sql.size() + 2 && sql[0] == '\x01' &&
            sql[sql.size() - base_sql.size() - 1] == '\x01' &&
            sql.compare(sql.size() - base_sql.size(), std::string::npos, base_sql) == 0;
    }

    // The placeholder of `slot` as written: ":3", ":NAME".
    std::string PlaceholderName(int slot) const
    {
        if (placeholders == Placeholders::kNames)
            return ":" + names[static_cast<std::size_t>(slot - 1)];
        return ":" + std::to_string(slot);
    }

    // The slot of the placeholder `name` as the engine gives it (":3",
    // ":name"): numbers and names may not be mixed in one statement.
    int SlotOf(const char* name, int* slot, std::string* error)
    {
        // A digit after the colon decides for a number. The slot of a number is the number itself,
        // that of a name its place in `names` plus 1.
        const bool numbered = name[0] == ':' && std::isdigit(static_cast<unsigned char>(name[1]));
        bool ok = name[0] == ':' && name[1] != '\0';
        int n = 0;
        // The bound on `n` is tested before a further digit is added, so a number can have six
        // significant digits and the int cannot overflow: in ":1234567" the first six give 123456
        // and the seventh is refused. It also limits how far the slot lists can grow.
        for (const char* p = name + 1; ok && *p; ++p) {
            ok = numbered ? std::isdigit(static_cast<unsigned char>(*p)) && n < 100000 : cvn_is_word_char(*p);
            n = numbered ? n * 10 + (*p - '0') : 0;
        }
        // ":0" is refused because slot 0 is unused, and so is "?", which ParseText passes for a
        // parameter without a name.
        if (!ok || (numbered && n == 0)) {
            *error = std::string("placeholder ") + name + " is neither a number :1, :2, ... nor a name :name";
            return CVN_BAD_VARIABLE;
        }
        const Placeholders form = numbered ? Placeholders::kNumbers : Placeholders::kNames;
        if (placeholders != Placeholders::kNone && placeholders != form) {
            *error = "numbered and named placeholders in one statement";
            return CVN_BAD_VARIABLE;
        }
        placeholders = form;
        // Names are compared in upper case: after ":emp" and ":dept" have taken slots 1 and 2,
        // ":EMP" gets slot 1 again. The slot is worked out before push_back, which may invalidate
        // the iterator.
        if (!numbered) {
            const std::string upper = cvn_upper(name + 1);
            auto it = std::find(names.begin(), names.end(), upper);
            n = static_cast<int>(it - names.begin()) + 1;
            if (it == names.end())
                names.push_back(upper);
        }
        // Numbers may leave gaps. A statement with :1 and :3 has slot 2 marked unused, and Bind
        // refuses :2.
        if (static_cast<std::size_t>(n) >= slot_used.size())
            slot_used.resize(static_cast<std::size_t>(n) + 1, 0);
        slot_used[static_cast<std::size_t>(n)] = 1;
        if (binds.size() < slot_used.size())
            binds.resize(slot_used.size());
        *slot = n;
        return CVN_OK;
    }

    // Binds the values of the slots `list` names to the engine parameters
    // of `st`. Texts are copied into the arena, so a query's values stay as
    // they were at the execute; with `direct`, texts, LONG and RAW values
    // are bound where the caller keeps them (the statement runs to its end
    // before the caller can change them).
    int BindParams(sqlite3_stmt* st, const std::vector<Param>& list, bool direct)
    {
        // The previous execution's texts are dropped here, so `st` must be reset by now and no
        // longer reading them.
        arena.clear();
        arena_binds.clear();
        for (const Param& p : list) {
            const BindSlot& b = binds[static_cast<std::size_t>(p.slot)];
            const int idx = p.index;
            if (!b.set)
                return Fail(CVN_NOT_ALL_BOUND, "placeholder " + PlaceholderName(p.slot) + " has no value");
            int rc = SQLITE_OK;
            // A null address or an indicator of -1 binds NULL; the type and length are then not
            // looked at.
            if (!b.data || (b.indicator && *b.indicator == -1)) {
                rc = sqlite3_bind_null(st, idx);
            } else {
                switch (b.type) {
                case CVN_EXT_INTEGER:
                case CVN_EXT_UNSIGNED: {
                    long long v = 0;
                    unsigned long long u = 0;
                    bool is_unsigned = b.type == CVN_EXT_UNSIGNED;
                    // The length gives the width, and memcpy is used because the caller's address
                    // may not be aligned. The two bytes FF FF are 65535 as an unsigned value and
                    // -1 as a signed one.
                    switch (b.length) {
                    case 1:
                        is_unsigned ? u = *static_cast<const std::uint8_t*>(b.data)
                                    : v = *static_cast<const std::int8_t*>(b.data);
                        break;
                    case 2: {
                        std::uint16_t x;
                        std::memcpy(&x, b.data, 2);
                        is_unsigned ? u = x : v = static_cast<std::int16_t>(x);
                        break;
                    }
                    case 4: {
                        std::uint32_t x;
                        std::memcpy(&x, b.data, 4);
                        is_unsigned ? u = x : v = static_cast<std::int32_t>(x);
                        break;
                    }
                    case 8: {
                        std::uint64_t x;
                        std::memcpy(&x, b.data, 8);
                        is_unsigned ? u = x : v = static_cast<std::int64_t>(x);
                        break;
                    }
                    default: return Fail(CVN_BAD_VARIABLE, "integer bind length must be 1, 2, 4 or 8");
                    }
                    // SQLite's integers are signed and 64 bits wide. An unsigned value above
                    // 9223372036854775807 is bound as a double, which may round its last digits.
                    if (is_unsigned && u > static_cast<unsigned long long>(INT64_MAX))
                        rc = sqlite3_bind_double(st, idx, static_cast<double>(u));
                    else
                        rc = sqlite3_bind_int64(st, idx, is_unsigned ? static_cast<long long>(u) : v);
                    break;
                }
                case CVN_EXT_FLOAT: {
                    double d;
                    if (b.length == 4) {
                        float f;
                        std::memcpy(&f, b.data, 4);
                        d = f;
                    } else if (b.length == 8) {
                        std::memcpy(&d, b.data, 8);
                    } else {
                        return Fail(CVN_BAD_VARIABLE, "floating bind length must be 4 or 8");
                    }
                    rc = sqlite3_bind_double(st, idx, d);
                    break;
                }
                case CVN_EXT_STRING:
                case CVN_EXT_CHAR:
                case CVN_EXT_FIXED_CHAR:
                case CVN_EXT_LONG:
                case CVN_EXT_LONG_RAW:
                case CVN_EXT_RAW: {
                    const char* s = static_cast<const char*>(b.data);
                    // A CVN_EXT_STRING ends at its terminator, searched within `length` bytes, or
                    // without a limit when the length is not positive. The other types take
                    // exactly `length` bytes. The five bytes "ab\0cd" are two characters as a
                    // string and five as CHAR.
                    std::size_t len = b.type != CVN_EXT_STRING ? static_cast<std::size_t>(b.length < 0 ? 0 : b.length)
                        : b.length > 0                         ? strnlen(s, static_cast<std::size_t>(b.length))
                                                               : std::strlen(s);
                    const bool blob = b.type == CVN_EXT_LONG_RAW || b.type == CVN_EXT_RAW;
                    if (len == 0) {
                        rc = sqlite3_bind_null(st, idx);  // an empty text (or LONG, RAW) is NULL
                    } else if (direct) {
                        rc = blob ? sqlite3_bind_blob64(st, idx, s, len, SQLITE_STATIC)
                                  : sqlite3_bind_text64(st, idx, s, len, SQLITE_STATIC, SQLITE_UTF8);
                    } else {
                        // Nothing is bound yet: appending further texts may move the arena, so the
                        // place is noted and the loop at the end binds it.
                        arena_binds.push_back({idx, arena.size(), len, blob});
                        arena.append(s, len);
                    }
                    break;
                }
                case CVN_EXT_ROWID:
                    // The packed form has a fixed size; a longer buffer is accepted and its first
                    // bytes are used.
                    if (b.length < static_cast<int>(CVN_ROWID_SIZE))
                        return Fail(CVN_BAD_VARIABLE, "row id bind length must be 16");
                    rc = sqlite3_bind_int64(st, idx, cvn_rowid_unpack(static_cast<const unsigned char*>(b.data)));
                    break;
                case 12: {
                    CvnDateTime dt;
                    // The seven date bytes are decoded and bound as the 19-character text in which
                    // dates are stored. That text goes through the arena even when `direct` is
                    // set, because the local array ends with this case.
                    if (b.length < 7 || !cvn_date_from_bytes(static_cast<const unsigned char*>(b.data), &dt))
                        return Fail(CVN_BAD_DATE, "bound date is not valid");
                    char text[19];
                    cvn_format_stored_date(dt, text);
                    arena_binds.push_back({idx, arena.size(), 19, false});
                    arena.append(text, 19);
                    break;
                }
                default: return Fail(CVN_BAD_VARIABLE, "external type " + std::to_string(b.type) + " cannot be bound");
                }
            }
            if (rc != SQLITE_OK)
                return FailSqlite(rc);
        }
        // The arena no longer grows, so pointers into it now hold. SQLITE_STATIC tells the engine
        // not to copy, which ties the bound values to the arena until the next call.
        for (const ArenaBind& a : arena_binds) {
            const char* p = arena.data() + a.offset;
            int rc = a.blob ? sqlite3_bind_blob64(st, a.index, p, a.length, SQLITE_STATIC)
                            : sqlite3_bind_text64(st, a.index, p, a.length, SQLITE_STATIC, SQLITE_UTF8);
            if (rc != SQLITE_OK)
                return FailSqlite(rc);
        }
        return CVN_OK;
    }

    // Writes the current row into the defined buffers. Returns CVN_TRUNCATED
    // when a text was cut for a define without indicator, else 0.
    int Deliver()
    {
        int result = CVN_OK;
        // A column that fails to convert does not stop the loop: the remaining defines are still
        // written, and the failure is returned afterwards.
        for (std::size_t k = 0; k < defines.size(); ++k) {
            const DefineSlot& d = defines[k];
            if (!d.set)
                continue;
            Value v;
            GetValue(static_cast<int>(k), &v);
            // Rows of an array fetch after the first go to a shifted slot; for element 0 the
            // shortcut is tried first and DeliverValue takes what it declines.
            if (row_index != 0)
                DeliverValue(ElementOf(d, row_index), v, cols[k].is_date, column_text[k], &result);
            else if (!DeliverAsItIs(d, v, cols[k].is_date))
                DeliverValue(d, v, cols[k].is_date, column_text[k], &result);
        }
        return result;
    }

    // The common cases of a listing, a whole number into an 8-byte integer
    // and a text (no date) into a view, as DeliverValue writes them, without
    // its conversions; false for every other case.
    static bool DeliverAsItIs(const DefineSlot& d, const Value& v, bool is_date)
    {
        std::uint32_t rlen;
        // NULLs match neither case and go to DeliverValue. The view points at the engine's or the
        // store's own bytes, so it lasts until the cursor moves.
        if (v.type == SQLITE_INTEGER && d.type == CVN_EXT_INTEGER && d.length == 8) {
            std::memcpy(d.buffer, &v.i, 8);
            rlen = 8;
        } else if (v.type == SQLITE_TEXT && d.type == kTextViewType && !is_date) {
            *static_cast<std::string_view*>(d.buffer) = std::string_view(v.p, v.n);
            rlen = static_cast<std::uint32_t>(v.n);
        } else {
            return false;
        }
        if (d.indicator)
            *d.indicator = 0;
        if (d.returned_length)
            *d.returned_length = rlen;
        if (d.column_code)
            *d.column_code = 0;
        return true;
    }

    // Converts `v` into the buffer and cells of `d`; *result gets the
    // column's code when it fails the fetch (CVN_TRUNCATED only without an
    // indicator; a NULL never fails it). `big` keeps a long text form.
    void DeliverValue(const DefineSlot& d, const Value& v, bool is_date, std::string& big, int* result)
    {
        char scratch[64];
        int& result_code = *result;
        // What the indicator will say: 0 for a whole value, -1 for NULL, and for a cut text its
        // full length, or -2 when that is above 32767.
        std::int16_t ind = 0;
        std::uint16_t code = 0;
        std::uint32_t rlen = 0;
        if (v.type == SQLITE_NULL) {
            ind = -1;
            code = CVN_NULL_FETCHED;
            // A NULL also leaves a recognisable value in the buffer: the missing number, the
            // missing text, or zero bytes for the types not named here.
            switch (d.type) {
            case CVN_EXT_INTEGER:
            case CVN_EXT_UNSIGNED:
                StoreInteger(d, CVN_MISSING_NUMBER, &code);
                rlen = static_cast<std::uint32_t>(d.length);
                break;
            case CVN_EXT_FLOAT:
                StoreDouble(d, static_cast<double>(CVN_MISSING_NUMBER));
                rlen = static_cast<std::uint32_t>(d.length);
                break;
            case CVN_EXT_STRING:
            case CVN_EXT_CHAR:
            // No `cut` is passed, so a missing text shortened by a small buffer does not count as
            // a truncation.
            case CVN_EXT_FIXED_CHAR: rlen = StoreText(d, std::string_view(CVN_MISSING_TEXT, 4), nullptr); break;
            case CVN_EXT_LONG:
            case CVN_EXT_LONG_RAW:
            case CVN_EXT_RAW: break;  // no bytes: the returned length 0 says NULL
            case kTextViewType:
                *static_cast<std::string_view*>(d.buffer) = std::string_view(CVN_MISSING_TEXT, 4);
                rlen = 4;
                break;
            default: std::memset(d.buffer, 0, static_cast<std::size_t>(d.length)); break;
            }
        } else {
            switch (d.type) {
            case CVN_EXT_INTEGER:
            case CVN_EXT_UNSIGNED: {
                long long x = 0;
                if (v.type == SQLITE_INTEGER) {
                    x = v.i;
                } else {
                    // An integer was taken directly above, without a detour through double that
                    // could lose digits. Text is parsed, and a whole number in it is kept exact
                    // through `x`.
                    double dv = v.d;
                    bool is_int = false;
                    if (v.type != SQLITE_FLOAT && !ParseNumber(v.p, v.n, &dv, &x, &is_int)) {
                        code = CVN_INVALID_NUMBER;
                        break;
                    }
                    if (v.type == SQLITE_FLOAT || !is_int) {
                        // Casting a double outside the range of long long is undefined, and the
                        // limit stays a little below 2^63, about 9.223e18. NaN is caught here too,
                        // as no comparison would reject it.
                        if (std::isnan(dv) || std::fabs(dv) >= 9.2e18) {
                            code = CVN_OVERFLOW;
                            break;
                        }
                        // The fraction is dropped, not rounded: 3.7 becomes 3 and -3.7 becomes -3.
                        x = static_cast<long long>(std::trunc(dv));
                    }
                }
                StoreInteger(d, x, &code);
                rlen = static_cast<std::uint32_t>(d.length);
                break;
            }
            case CVN_EXT_FLOAT: {
                double x = v.d;
                long long ignored;
                bool is_int;
                if (v.type == SQLITE_INTEGER)
                    x = static_cast<double>(v.i);
                else if (v.type != SQLITE_FLOAT && !ParseNumber(v.p, v.n, &x, &ignored, &is_int)) {
                    code = CVN_INVALID_NUMBER;
                    break;
                }
                StoreDouble(d, x);
                rlen = static_cast<std::uint32_t>(d.length);
                break;
            }
            case CVN_EXT_STRING:
            case CVN_EXT_CHAR:
            case CVN_EXT_FIXED_CHAR:
            case CVN_EXT_LONG:
            case CVN_EXT_LONG_RAW:
            case CVN_EXT_RAW: {
                std::string_view t = TextForm(is_date, v, scratch, sizeof scratch, &big);
                bool cut = false;
                rlen = IsBytesType(d.type) ? StoreBytes(d, t, &cut) : StoreText(d, t, &cut);
                // A 40-character text into a string buffer of 31 bytes stores 30 characters and
                // sets the indicator to 40, so the caller learns the size needed. With an
                // indicator the fetch still succeeds; the column code says CVN_TRUNCATED.
                if (cut) {
                    code = CVN_TRUNCATED;
                    ind = t.size() > 32767 ? -2 : static_cast<std::int16_t>(t.size());
                    if (!d.indicator)
                        result_code = CVN_TRUNCATED;
                }
                break;
            }
            case kTextViewType: {
                std::string_view t = TextForm(is_date, v, scratch, sizeof scratch, &big);
                if (t.data() == scratch) {
                    big.assign(t);  // the scratch ends with this call
                    t = big;
                }
                *static_cast<std::string_view*>(d.buffer) = t;
                rlen = static_cast<std::uint32_t>(t.size());
                break;
            }
            case CVN_EXT_ROWID: {
                long long r = 0;
                // A row id arrives as the engine's integer or as its written form; both are packed
                // into the fixed binary form.
                if (v.type == SQLITE_INTEGER)
                    r = v.i;
                else if (!(v.type == SQLITE_TEXT && cvn_rowid_parse(std::string_view(v.p, v.n), &r))) {
                    code = CVN_INVALID_ROWID;
                    break;
                }
                if (d.length < static_cast<int>(CVN_ROWID_SIZE)) {
                    code = CVN_TRUNCATED;
                    break;
                }
                cvn_rowid_pack(r, static_cast<unsigned char*>(d.buffer));
                rlen = static_cast<std::uint32_t>(CVN_ROWID_SIZE);
                break;
            }
            case 12: {
                CvnDateTime dt;
                // One test covers three conditions: the value is a text, it parses as a stored
                // date, and the buffer has room for the seven bytes.
                if (v.type != SQLITE_TEXT || !cvn_parse_stored_date(std::string_view(v.p, v.n), &dt) || d.length < 7) {
                    code = CVN_BAD_DATE;
                    break;
                }
                cvn_date_to_bytes(dt, static_cast<unsigned char*>(d.buffer));
                rlen = 7;
                break;
            }
            }
        }
        // The three cells are optional. They are written for a failed column as well, whose
        // returned length is then 0 and whose code says why.
        if (d.indicator)
            *d.indicator = ind;
        if (d.returned_length)
            *d.returned_length = rlen;
        if (d.column_code)
            *d.column_code = code;
        // The first conversion error decides the result of the fetch. Truncation was dealt with
        // above, where the indicator is known, and a NULL is no failure.
        if (code != CVN_OK && code != CVN_TRUNCATED && code != CVN_NULL_FETCHED && result_code == CVN_OK)
            result_code = code;
    }

    // The define slot of element `index` of an array define (the slot itself
    // for index 0): buffer and cells advanced by `index` elements.
    static DefineSlot ElementOf(const DefineSlot& d, int index)
    {
        DefineSlot e = d;
        if (index == 0)
            return e;
        // With a length of 20, element 3 begins 60 bytes on, while the cells move by three
        // elements of their own type. The cast comes before the multiplication, so a large array
        // does not overflow an int.
        e.buffer = static_cast<char*>(d.buffer) + static_cast<std::ptrdiff_t>(index) * d.length;
        if (e.indicator)
            e.indicator += index;
        if (e.returned_length)
            e.returned_length += index;
        if (e.column_code)
            e.column_code += index;
        return e;
    }

    // Tests the range before narrowing and leaves the buffer untouched when the value does not
    // fit. With length 1 the value 200 overflows as signed but fits as unsigned; the cast to
    // int8_t keeps the same bits. The switch knows the four lengths Define accepts.
    static void StoreInteger(const DefineSlot& d, long long x, std::uint16_t* code)
    {
        bool u = d.type == CVN_EXT_UNSIGNED;
        switch (d.length) {
        case 1:
            if (u ? (x < 0 || x > 255) : (x < -128 || x > 127)) {
                *code = CVN_OVERFLOW;
                return;
            }
            *static_cast<std::int8_t*>(d.buffer) = static_cast<std::int8_t>(x);
            return;
        case 2: {
            if (u ? (x < 0 || x > 65535) : (x < -32768 || x > 32767)) {
                *code = CVN_OVERFLOW;
                return;
            }
            std::int16_t y = static_cast<std::int16_t>(x);
            std::memcpy(d.buffer, &y, 2);
            return;
        }
        case 4: {
            if (u ? (x < 0 || x > 4294967295LL) : (x < INT32_MIN || x > INT32_MAX)) {
                *code = CVN_OVERFLOW;
                return;
            }
            std::int32_t y = static_cast<std::int32_t>(x);
            std::memcpy(d.buffer, &y, 4);
            return;
        }
        case 8:
            // Any long long fits a signed 8-byte buffer, so only a negative value for an unsigned
            // one is refused.
            if (u && x < 0) {
                *code = CVN_OVERFLOW;
                return;
            }
            std::memcpy(d.buffer, &x, 8);
            return;
        }
    }

    // A 4-byte buffer receives the value rounded to float; any other length is taken to be 8,
    // which Define has made sure of for a define.
    static void StoreDouble(const DefineSlot& d, double x)
    {
        if (d.length == 4) {
            float f = static_cast<float>(x);
            std::memcpy(d.buffer, &f, 4);
        } else {
            std::memcpy(d.buffer, &x, 8);
        }
    }

    static std::uint32_t StoreText(const DefineSlot& d, std::string_view t, bool* cut)
    {
        assert(d.buffer != nullptr && d.length > 0);  // Define refuses any other
        // A CVN_EXT_STRING gives up one byte for its terminator. "HELLO" into 5 bytes is stored as
        // "HELL" and reported as cut, while as CHAR all five characters fit. Nothing is padded:
        // bytes after the text keep their old content, so the returned length marks the end of a
        // CHAR.
        std::size_t room = static_cast<std::size_t>(d.length) - (d.type == CVN_EXT_STRING ? 1 : 0);
        std::size_t n = t.size() <= room ? t.size() : room;
        if (cut)
            *cut = t.size() > room;
        std::memcpy(d.buffer, t.data(), n);
        if (d.type == CVN_EXT_STRING)
            static_cast<char*>(d.buffer)[n] = '\0';
        return static_cast<std::uint32_t>(n);
    }

    // Bytes of a LONG, LONG RAW or RAW value, as they are: as many as the
    // buffer takes (*cut when that is not all).
    static std::uint32_t StoreBytes(const DefineSlot& d, std::string_view t, bool* cut)
    {
        assert(d.buffer != nullptr && d.length > 0);  // Define refuses any other
        const std::size_t room = static_cast<std::size_t>(d.length);
        const std::size_t n = t.size() <= room ? t.size() : room;
        *cut = t.size() > room;
        // An empty value may come with a null pointer, which memcpy must not be given even for 0
        // bytes.
        if (n > 0)
            std::memcpy(d.buffer, t.data(), n);
        return static_cast<std::uint32_t>(n);
    }

    // Refuses an unknown type when it is bound. Whether length and value are usable shows only at
    // the execution, in BindParams.
    int CheckBindType(int type)
    {
        switch (type) {
        case CVN_EXT_CHAR:
        case CVN_EXT_INTEGER:
        case CVN_EXT_FLOAT:
        case CVN_EXT_STRING:
        case CVN_EXT_LONG:
        case CVN_EXT_ROWID:
        case CVN_EXT_DATE:
        case CVN_EXT_RAW:
        case CVN_EXT_LONG_RAW:
        case CVN_EXT_UNSIGNED:
        case CVN_EXT_FIXED_CHAR: return CVN_OK;
        default: return Fail(CVN_BAD_VARIABLE, "external type " + std::to_string(type) + " cannot be bound");
        }
    }

    int RunDdl();
    int ParseBlock(std::string_view sql);
    int RunBlock();
    int ParseText(std::string_view sql, bool* loaded);
    int Run();
    int FetchRow();

    // Names and kinds of the select-list items the engine gives no declared
    // type for, from the statement as written.
    void DescribeExpressions(std::string_view sql)
    {
        sqlite3_stmt* st = cur.stmt;
        std::vector<std::string> items, tables;
        bool read = false;
        for (int c = 0; c < ncols; ++c) {
            if (sqlite3_column_decltype(st, c))
                continue;
            // The statement's text is taken apart at the first column without a declared type, so
            // a query of plain columns skips that work and leaves col_names empty.
            if (!read) {
                items = cvn_select_items(sql);
                tables = cvn_from_tables(sql);
                col_names.resize(static_cast<std::size_t>(ncols));
                read = true;
            }
            ColumnInfo& info = cols[static_cast<std::size_t>(c)];
            // A "*" in the select list stands for several columns, and then items and columns
            // cannot be paired by position. The column keeps the engine's name and gets the
            // general width.
            if (items.size() != static_cast<std::size_t>(ncols)) {
                info.display_size = kExpressionDisplay;
                continue;
            }
            const std::string& item = items[static_cast<std::size_t>(c)];
            const char* engine = sqlite3_column_name(st, c);
            const std::string alias = TrailingName(item);
            // When the item's last name is not the engine's column name, the item has no alias:
            // "sal*2" ends in "2". The item as written then becomes the column's name. Otherwise
            // the alias is taken off first, so the type is judged from the expression alone.
            if (cvn_upper(alias) != cvn_upper(engine ? engine : "")) {
                col_names[static_cast<std::size_t>(c)] = item;
                info = ExpressionInfo(logon->db, item, tables);
            } else {
                info = ExpressionInfo(logon->db, WithoutAlias(item, alias), tables);
            }
        }
    }
};

bool CVN_Cursor::Impl::Cancelled() const
{
    return cvn_cancel_requested();
}

void cvn_cursor_detach(CVN_Cursor::Impl* cursor)
{
    cursor->Detach();
}

// Cuts the cursor loose from its log-on. The statement is finalized here and not given back to the
// cache. `open` stays true, so later calls fail with CVN_NOT_LOGGED_ON while Close still works.
void cvn_cursor_orphan(CVN_Cursor::Impl* cursor)
{
    // Comes first because it still needs the log-on, to end an execution that is being watched.
    cursor->ResetQuery();
    cvn_watch_close(nullptr, cursor->watch);
    cursor->sample.taken = false;
    if (cursor->cur.stmt)
        sqlite3_finalize(cursor->cur.stmt);
    // Leaves no statement behind for the ReleaseStatement of a later Close, which would finalize
    // it again.
    cursor->cur = CvnCachedStmt{};
    cursor->block.reset();
    cursor->parsed = false;
    cursor->logon = nullptr;
}

// Data definition in order: commit open work, resolve the names, run the statements and catalogue
// writes in one transaction, then record the result. Errors up to the commit undo this statement's
// own transaction.
int CVN_Cursor::Impl::RunDdl()
{
    CVN_Logon::Impl& L = *logon;
    L.DetachReaders(this);
    L.DropSnapshot();
    // Earlier work is committed before the statement is tried, so it stays committed even if the
    // data definition then fails.
    if (!sqlite3_get_autocommit(L.db)) {
        L.ForgetChangedBytes();
        const int code = L.ExecInternal("COMMIT");
        L.SettleForgottenBytes(code == CVN_OK);
        if (code != CVN_OK)
            return Fail(code, L.last_detail);
    }
    const CVN_Translation& tr = *cur.translation;
    // The names are resolved now, in the catalogue as it is (the object a
    // CREATE makes gets its engine name here).
    std::vector<CvnResolved> resolved;
    std::vector<std::string> engine;
    if (int code = L.ResolveNames(tr, &resolved, &engine))
        return Fail(code, L.last_detail);
    // More than one step needs a transaction of its own, so that the steps take effect together or
    // not at all. A single statement relies on the engine, which undoes a failing statement by
    // itself.
    bool several = tr.statements.size() > 1 || !tr.column_changes.empty() || !tr.catalogue.empty();
    if (!tr.catalogue.empty())
        for (const char* tables : {kCvnStorageTables, kCvnConstraintTable})
            if (int code = L.ExecInternal(tables))
                return Fail(code, L.last_detail);
    // IMMEDIATE takes the write lock at once, so a busy database shows here, before anything has
    // been changed.
    if (several)
        if (int code = L.ExecInternal("BEGIN IMMEDIATE"))
            return Fail(code, L.last_detail);
    long long changed = 0;
    for (std::size_t k = 0; k < tr.statements.size(); ++k) {
        sqlite3_stmt* st = nullptr;
        bool own = true;
        int rc = SQLITE_OK;
        // The statement prepared at the parse is reused when it is the only step and has no engine
        // names to fill in. Otherwise the text is built with the names just resolved. `own`
        // records who must finalize the statement.
        if (!several && cur.stmt && engine.empty()) {
            st = cur.stmt;
            own = false;
            sqlite3_reset(st);
        } else {
            rc = sqlite3_prepare_v2(L.db, CVN_StatementText(tr, k, {}, engine).c_str(), -1, &st, nullptr);
        }
        if (rc == SQLITE_OK) {
            // Rows a statement may return are of no interest; stepping on to the end is what
            // completes it.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            changed = sqlite3_changes64(L.db);
        }
        // The error is recorded before the statement is finalized and before the ROLLBACK, as both
        // use the connection and could replace its message.
        int code = rc == SQLITE_OK ? CVN_OK : FailSqlite(rc);
        if (own)
            sqlite3_finalize(st);
        else
            sqlite3_reset(st);
        if (code != CVN_OK) {
            if (several)
                L.ExecInternal("ROLLBACK");
            return Fail(code, L.last_detail);
        }
    }
    if (!tr.column_changes.empty())
        if (int code = L.ModifyColumns(tr, L.SubjectEngine(tr, resolved))) {
            // Saved first, since the ROLLBACK runs through the log-on too and may replace
            // last_detail.
            std::string detail = L.last_detail;
            L.ExecInternal("ROLLBACK");
            return Fail(code, detail);
        }
    const std::string owner = L.SubjectOwner(tr, resolved);
    int code = CVN_OK;
    // Once a write has failed, the remaining ones are skipped, and the common exit below rolls
    // back.
    for (const CVN_CatalogueWrite& write : tr.catalogue)
        if (code == CVN_OK)
            code = L.CatalogueWrite(write, owner);
    if (code == CVN_OK && tr.object_kind == "USER")
        code = L.UserChange(tr);
    if (code == CVN_OK && tr.object_kind == "CLUSTER" && tr.cascade)
        code = L.DropClusterTables(owner, tr.object_name);
    if (code != CVN_OK) {
        std::string detail = L.last_detail;
        L.ExecInternal("ROLLBACK");
        return Fail(code, detail);
    }
    if (several)
        if (int code = L.ExecInternal("COMMIT"))
            return Fail(code, L.last_detail);
    // Dropping a sequence shows a missing one by changing no row, not by an engine error, so the
    // count of the last statement is tested.
    if (tr.object_change == CVN_ObjectChange::kDrop && tr.object_kind == "SEQUENCE" && changed == 0)
        return Fail(CVN_NO_SUCH_SEQUENCE, "sequence " + tr.object_name + " does not exist");
    L.RecordObject(tr, resolved);
    L.RecordConstraints(tr, resolved);
    L.RecordEngineIndexes(resolved);
    if (tr.object_kind == "ANALYZE")
        L.RecordStatistics(L.SubjectEngine(tr, resolved));
    L.changed_tables.clear();  // the statement's work is committed and its space recorded
    L.changed_many = false;
    rows = 0;
    return Ok();
}

// A block is prepared statement by statement; its placeholders take slots
// as a statement's do. It has no select list.
int CVN_Cursor::Impl::ParseBlock(std::string_view sql)
{
    // Prepared in a local pointer, so `block` is set only after success. On failure
    // ReleaseStatement also removes the slots that SlotOf had already handed out.
    auto parsed_block = std::make_unique<CvnBlock>();
    std::string error;
    const int code = parsed_block->Prepare(
        *logon, sql, [this](const char* name, int* slot, std::string* why) { return SlotOf(name, slot, why); }, &error);
    if (code != CVN_OK) {
        ReleaseStatement();
        return Fail(code, error);
    }
    logon->CountActivity("parse count (total)", 1);
    block = std::move(parsed_block);
    base_sql.assign(sql);
    // cur stays empty for a block, without statement or translation; code that uses the
    // translation must test `block` first, as Execute and Run do.
    parsed = true;
    sql_function = CVN_SQL_BLOCK;
    rows = 0;
    return Ok();
}

// Runs the block with the variables' bound values; on success each variable
// bound by name gets its value back in the caller's buffer. Autocommit ends
// the block as it ends a statement.
int CVN_Cursor::Impl::RunBlock()
{
    CVN_Logon::Impl& L = *logon;
    // Bound values become engine values by way of a one-parameter query. Each goes through
    // BindParams, so the rules for types, lengths and NULL are the same as for a plain statement.
    sqlite3_stmt* value_of = nullptr;
    if (int code = L.PrepareInternal("SELECT ?1", &value_of))
        return Fail(code, L.last_detail);
    // Indexed by slot, with null for slots the block does not use. The copies belong to this
    // function and are freed by `release`, which has to run on every way out from here on.
    std::vector<sqlite3_value*> values(binds.size(), nullptr);
    auto release = [&] {
        sqlite3_finalize(value_of);
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
    };
    for (std::size_t slot = 1; slot < slot_used.size(); ++slot) {
        if (!slot_used[slot])
            continue;
        // Binding in place is enough, because the value is duplicated before this function goes
        // on.
        int code = BindParams(value_of, {{1, static_cast<int>(slot)}}, true);
        if (code == CVN_OK && sqlite3_step(value_of) != SQLITE_ROW)
            code = FailSqlite(sqlite3_errcode(L.db));
        if (code != CVN_OK) {
            release();
            return code;
        }
        // The column's value ends with the reset below, so the block is given a copy of its own.
        values[slot] = sqlite3_value_dup(sqlite3_column_value(value_of, 0));
        sqlite3_reset(value_of);
    }
    // Taken before the block runs, since the block itself may open the transaction. It decides
    // below whether a failure may roll back.
    const bool work_was_open = !sqlite3_get_autocommit(L.db);
    std::string error;
    long long changed = 0;
    int code = block->Run(L, this, values, &changed, &error);
    // The sample is ended before the transaction, so the commit is not counted as the block's
    // work; the WatchEnd in Execute then finds nothing to add.
    WatchEnd(1, code == CVN_OK ? changed : 0, true);
    // Under autocommit a successful block that writes is committed. A failed one is rolled back
    // only if no work was open before it, so the caller's earlier changes survive.
    if (code == CVN_OK && block->Writes() && L.autocommit)
        code = L.EndTransaction(true);
    else if (code != CVN_OK && block->Writes() && L.autocommit && !work_was_open)
        L.EndTransaction(false);
    if (code != CVN_OK) {
        release();
        return Fail(code, error);
    }
    rows = changed;
    for (std::size_t slot = 1; slot < binds.size(); ++slot) {
        const BindSlot& b = binds[slot];
        if (!slot_used[slot] || !b.out)
            continue;
        sqlite3_value* sv = values[slot];
        Value v;
        v.type = sqlite3_value_type(sv);
        switch (v.type) {
        case SQLITE_INTEGER: v.i = sqlite3_value_int64(sv); break;
        case SQLITE_FLOAT: v.d = sqlite3_value_double(sv); break;
        case SQLITE_TEXT:
            v.p = reinterpret_cast<const char*>(sqlite3_value_text(sv));
            v.n = static_cast<std::size_t>(sqlite3_value_bytes(sv));
            break;
        case SQLITE_BLOB:
            v.p = static_cast<const char*>(sqlite3_value_blob(sv));
            v.n = static_cast<std::size_t>(sqlite3_value_bytes(sv));
            break;
        default: break;
        }
        // The bind is dressed up as a define, so variables are converted by the same code as
        // fetched columns. The fields follow the order of DefineSlot.
        const DefineSlot d{b.out, b.length, b.type, b.out_indicator, b.returned_length, b.column_code, true};
        std::string big;
        // A variable that cannot be converted does not fail the block; its column code is where
        // that shows.
        int ignored = CVN_OK;
        DeliverValue(d, v, block->IsDate(static_cast<int>(slot)), big, &ignored);
    }
    release();
    return Ok();
}

// ---------------------------------------------------------------------------

CVN_Cursor::CVN_Cursor() : m_impl(std::make_unique<Impl>()) { }

// Closing takes the cursor out of the log-on's list, which would otherwise keep a pointer to freed
// memory.
CVN_Cursor::~CVN_Cursor()
{
    Close();
}

// An open cursor is closed first, so Open can move it to another log-on. The log-on stores the
// address of the Impl, which lives on the heap and does not change.
int CVN_Cursor::Open(CVN_Logon& logon)
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_OPEN;
    if (C.open)
        Close();
    CVN_Logon::Impl* L = logon.m_impl.get();
    if (!L->db) {
        // Set directly, because the cursor has no log-on yet through which its own Fail could
        // report.
        C.last_code = CVN_NOT_LOGGED_ON;
        return L->Fail(CVN_NOT_LOGGED_ON, "");
    }
    C.logon = L;
    C.logon_pub = &logon;
    C.open = true;
    L->cursors.push_back(&C);
    cvn_watch_open(*L, C.watch, &C.rows);
    return C.Ok();
}

// Closing a closed cursor is allowed and returns CVN_OK. The statement is released while the
// log-on is still known, since it goes back to that session's cache. An orphaned cursor has no
// log-on, and the search of the list is skipped.
int CVN_Cursor::Close()
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_CLOSE;
    if (!C.open)
        return CVN_OK;
    C.ReleaseStatement();
    if (C.logon) {
        auto& v = C.logon->cursors;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == &C) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    C.open = false;
    C.logon = nullptr;
    C.logon_pub = nullptr;
    C.last_code = CVN_OK;
    return CVN_OK;
}

int CVN_Cursor::Parse(std::string_view sql)
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_PARSE;
    if (int code = C.Usable())
        return code;
    // The old statement goes before the new one is looked at, so after a failed Parse the cursor
    // has nothing parsed and Execute is refused.
    C.ReleaseStatement();
    C.WatchBegin();
    bool loaded = false;
    const int code = C.ParseText(sql, &loaded);
    if (code != CVN_OK) {
        // A failed parse is not counted: its sample is dropped without being added to any entry.
        C.sample.taken = false;
        return code;
    }
    if (C.logon->monitor) {
        const bool secret = C.cur.translation && (C.cur.translation->flags & CVN_TR_SECRET);
        cvn_watch_parse(*C.logon, C.watch, sql, secret, loaded, C.cur.memory);
        C.WatchEnd(0, 0);
    }
    return code;
}

// Parse of a statement or block; *loaded when it was prepared afresh (not
// taken from the session's statement cache).
int CVN_Cursor::Impl::ParseText(std::string_view sql, bool* loaded)
{
    Impl& C = *this;
    *loaded = true;
    // Blocks do not use the statement cache; each parse of a block prepares it anew.
    if (cvn_sql_function(sql) == CVN_SQL_BLOCK)
        return C.ParseBlock(sql);
    CVN_Logon::Impl& L = *C.logon;
    // TakeCached hands the entry over, translation and engine names included, so a hit skips the
    // whole preparation below.
    CvnCachedStmt entry = L.TakeCached(sql);
    *loaded = !entry.stmt;
    if (!entry.stmt) {
        int code = CVN_OK;
        std::string error;
        entry.translation = CVN_TranslateCached(sql, &code, &error);
        if (!entry.translation)
            return C.Fail(code, error);
        entry.sql.assign(sql);
        const CVN_Translation& tr = *entry.translation;
        // Remote databases are attached before the names are resolved, because the names may refer
        // to them.
        if (!tr.links.empty())
            if (int code2 = L.AttachLinks(tr.links))
                return C.Fail(code2, L.last_detail);
        // A statement that creates an object gets its engine name when it
        // runs (then it is prepared).
        bool creates = false;
        for (const CVN_NameRef& n : tr.names)
            creates = creates || (n.use >= 'A' && n.use <= 'Z') || n.use == CVN_NAME_OLD_VIEW;
        // Text with several statements, or one that creates an object, is left unprepared here.
        // RunDdl prepares it, so errors the engine finds in it appear at Execute, not at Parse.
        if (tr.statements.size() == 1 && !creates) {
            std::vector<CvnResolved> resolved;
            if (int code2 = L.ResolveNames(tr, &resolved, &entry.engine_names))
                return C.Fail(code2, L.last_detail);
            const std::string text = CVN_StatementText(tr, 0, {}, entry.engine_names);
            int rc = sqlite3_prepare_v3(L.db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &entry.stmt, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(entry.stmt);
                return C.FailSqlite(rc);
            }
            // SQLite reports success with a null statement for text that holds only blanks or
            // comments.
            if (!entry.stmt)
                return C.Fail(CVN_INVALID_SQL, "the statement is empty");
            L.Measure(entry);
        }
    }
    L.CountActivity("parse count (total)", 1);
    C.cur = std::move(entry);
    C.base_sql.assign(sql);
    C.parsed = true;
    if (sqlite3_stmt* st = C.cur.stmt) {
        // Placeholders are resolved here, once: Execute binds by slot.
        const int count = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            int slot = 0;
            std::string error;
            // An unnamed parameter has a null name; "?" is passed in its place and SlotOf refuses
            // it.
            if (int code = C.SlotOf(name ? name : "?", &slot, &error)) {
                C.ReleaseStatement();
                return C.Fail(code, error);
            }
            C.params.push_back({i, slot});
        }
        // Other statements can return columns too, so the engine is asked as well as the flag.
        // From here on ncols > 0 is what marks a query.
        if (C.cur.translation->flags & CVN_TR_QUERY || sqlite3_column_count(st) > 0) {
            C.ncols = sqlite3_column_count(st);
            C.cols.resize(static_cast<std::size_t>(C.ncols));
            for (int c = 0; c < C.ncols; ++c)
                C.cols[static_cast<std::size_t>(c)] = ColumnFromDecl(sqlite3_column_decltype(st, c));
            // Needs the declared types filled in just above, and replaces the description only of
            // columns that have none.
            C.DescribeExpressions(sql);
            C.defines.resize(static_cast<std::size_t>(C.ncols));
            C.column_text.resize(static_cast<std::size_t>(C.ncols));
        }
    }
    C.sql_function = cvn_sql_function(sql);
    C.rows = 0;
    return C.Ok();
}

// Stores the addresses; the value is read at Execute, so one Bind can serve many executions. `out`
// stays null, so a variable bound by number is not written back by a block.
int CVN_Cursor::Bind(int number, const void* data, int length, int type, const std::int16_t* indicator)
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_BIND))
        return code;
    // A number is accepted only if the text contains it, so a gap in the numbering is refused too.
    // A statement with names has no numbers to bind.
    if (C.placeholders != Placeholders::kNumbers || number <= 0 ||
        static_cast<std::size_t>(number) >= C.slot_used.size() || !C.slot_used[static_cast<std::size_t>(number)])
        return C.Fail(CVN_BAD_VARIABLE, "the statement has no placeholder :" + std::to_string(number));
    if (int code = C.CheckBindType(type))
        return code;
    C.binds[static_cast<std::size_t>(number)] = BindSlot{data, length, type, indicator, true};
    return C.Ok();
}

// The name may be given with or without its colon and in either case. The buffer serves both ways:
// it is read at the execution and, for a block that succeeds, written with the variable's final
// value. Plain statements do not write it.
int CVN_Cursor::BindByName(std::string_view name, void* data, int length, int type, std::int16_t* indicator,
                           std::uint32_t* returned_length, std::uint16_t* column_code)
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_BIND_NAME))
        return code;
    if (!name.empty() && name[0] == ':')
        name.remove_prefix(1);
    const std::string upper = cvn_upper(name);
    auto it = std::find(C.names.begin(), C.names.end(), upper);
    if (C.placeholders != Placeholders::kNames || upper.empty() || it == C.names.end())
        return C.Fail(CVN_BAD_VARIABLE, "the statement has no placeholder :" + upper);
    if (int code = C.CheckBindType(type))
        return code;
    // `data` and `indicator` appear twice: first as input, then as the place RunBlock writes back
    // to.
    C.binds[static_cast<std::size_t>(it - C.names.begin()) + 1] =
        BindSlot{data, length, type, indicator, true, data, indicator, returned_length, column_code};
    return C.Ok();
}

// Works from Parse on, before any execution. The name is a view into the cursor or the engine's
// statement, not a copy, so a caller that needs it beyond the next Parse must copy it.
int CVN_Cursor::Describe(int position, CVN_ColumnDesc* desc)
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_DESCRIBE))
        return code;
    if (position < 1 || position > C.ncols)
        return C.Fail(CVN_NOT_IN_SELECT_LIST, "");
    const ColumnInfo& c = C.cols[static_cast<std::size_t>(position - 1)];
    const std::size_t k = static_cast<std::size_t>(position - 1);
    const char* name = sqlite3_column_name(C.cur.stmt, position - 1);
    desc->name = k < C.col_names.size() && !C.col_names[k].empty() ? std::string_view(C.col_names[k])
        : name                                                     ? std::string_view(name)
                                                                   : std::string_view();
    desc->db_type = c.db_type;
    desc->db_size = c.db_size;
    desc->display_size = c.display_size;
    desc->precision = c.precision;
    desc->scale = c.scale;
    return C.Ok();
}

int CVN_Cursor::ColumnCount() const
{
    return m_impl->ncols;
}

// Type and length are checked here so that the functions storing values at each fetch need not
// repeat it; a new type must be added in both places. The define stays in force until it is
// replaced or the statement is released.
int CVN_Cursor::Define(int position, void* buffer, int length, int type, std::int16_t* indicator,
                       std::uint32_t* returned_length, std::uint16_t* column_code)
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_DEFINE))
        return code;
    if (position < 1 || position > C.ncols)
        return C.Fail(CVN_NOT_IN_SELECT_LIST, "");
    bool ok = buffer != nullptr && length > 0;
    switch (type) {
    case CVN_EXT_INTEGER:
    case CVN_EXT_UNSIGNED: ok = ok && (length == 1 || length == 2 || length == 4 || length == 8); break;
    case CVN_EXT_FLOAT: ok = ok && (length == 4 || length == 8); break;
    case CVN_EXT_STRING:
    case CVN_EXT_CHAR:
    case CVN_EXT_FIXED_CHAR:
    case CVN_EXT_LONG:
    case CVN_EXT_LONG_RAW:
    case CVN_EXT_RAW: break;
    case CVN_EXT_ROWID: ok = ok && length >= static_cast<int>(CVN_ROWID_SIZE); break;
    case 12: ok = ok && length >= 7; break;
    default: ok = false;
    }
    if (!ok)
        return C.Fail(CVN_BAD_VARIABLE, "external type or length not usable for a define");
    DefineSlot& d = C.defines[static_cast<std::size_t>(position - 1)];
    // The whole slot is replaced, which also puts `count` back to 1.
    d = DefineSlot{buffer, length, type, indicator, returned_length, column_code, true};
    return C.Ok();
}

// Lets the caller read texts without giving a buffer. The view points at the engine's bytes or at
// column_text, so its text lasts only until the next fetch.
int CVN_Cursor::DefineText(int position, std::string_view* text, std::int16_t* indicator, std::uint16_t* column_code)
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_DEFINE))
        return code;
    if (position < 1 || position > C.ncols)
        return C.Fail(CVN_NOT_IN_SELECT_LIST, "");
    if (!text)
        return C.Fail(CVN_BAD_VARIABLE, "a text define needs a view to write");
    C.defines[static_cast<std::size_t>(position - 1)] =
        DefineSlot{text, static_cast<int>(sizeof *text), kTextViewType, indicator, nullptr, column_code, true};
    return C.Ok();
}

// The elements lie `length` bytes apart, and the arrays of cells run parallel to them; each given
// array must have `count` entries.
int CVN_Cursor::DefineArray(int position, void* buffer, int length, int type, int count, std::int16_t* indicators,
                            std::uint32_t* returned_lengths, std::uint16_t* column_codes)
{
    if (count < 1)
        return m_impl->Fail(CVN_BAD_VARIABLE, "an array define needs at least one element");
    if (int code = Define(position, buffer, length, type, indicators, returned_lengths, column_codes))
        return code;
    // Set after Define, which has just reset it to 1.
    m_impl->defines[static_cast<std::size_t>(position - 1)].count = count;
    return CVN_OK;
}

int CVN_Cursor::FetchArray(int rows, int* delivered)
{
    Impl& C = *m_impl;
    if (delivered)
        *delivered = 0;
    if (rows < 1)
        return C.Fail(CVN_BAD_VARIABLE, "an array fetch needs at least one row");
    // Tested before any row is read, so that no fetch can write past a caller's array. A plain
    // define has one element and so allows arrays of one row.
    for (const DefineSlot& d : C.defines)
        if (d.set && d.count < rows)
            return C.Fail(CVN_BAD_VARIABLE, "an array define has fewer elements than rows asked");
    int code = CVN_OK;
    int n = 0;
    // Stops at the first row that does not succeed. With 100 rows asked and 30 left, *delivered is
    // 30 and the result is CVN_NO_DATA, so a caller must use the delivered rows before it looks at
    // the code.
    for (; n < rows; ++n) {
        C.row_index = n;
        code = Fetch();
        if (code != CVN_OK)
            break;
    }
    // Put back so that a later single Fetch writes to the first element again.
    C.row_index = 0;
    if (delivered)
        *delivered = n;
    return code;
}

int CVN_Cursor::ExecuteAndFetchArray(int rows, int* delivered)
{
    if (delivered)
        *delivered = 0;
    int code = Execute();
    if (code == CVN_OK && m_impl->ncols > 0)
        code = FetchArray(rows, delivered);
    // Execute and Fetch have recorded themselves as the last call; the combined call is written
    // over them at the end.
    m_impl->last_call = CVN_CALL_EXECUTE_FETCH;
    return code;
}

int CVN_Cursor::Execute()
{
    Impl& C = *m_impl;
    if (int code = C.Enter(CVN_CALL_EXECUTE))
        return code;
    if (C.Cancelled())
        return C.Fail(CVN_CANCELLED, "");
    CVN_Logon::Impl& L = *C.logon;
    L.CountActivity("execute count", 1);
    // Ends the previous execution, whose remaining rows are lost. The engine also refuses to bind
    // values to a statement that is still in the middle of its rows.
    C.ResetQuery();
    C.rows = 0;
    // The statement a number bound makes numeric is the one that runs (and
    // is watched).
    if (!C.block)
        if (int code = C.ChooseVariant())
            return code;
    if (!L.monitor)
        return C.Run();
    C.WatchBegin();
    cvn_watch_execution_start(L, C.watch);
    const int code = C.Run();
    // The rows of a query are counted by its fetches, so none are added here. If Run already ended
    // the sample before a commit, this call has no effect.
    C.WatchEnd(1, C.ncols > 0 ? 0 : C.rows, C.ncols == 0);
    // A query stays marked as executing until its last row is fetched or it is reset.
    if (code != CVN_OK || C.ncols == 0)
        C.ExecutionEnd();
    // Data definition ends the transaction it commits.
    if (code == CVN_OK && !C.block && (C.cur.translation->flags & CVN_TR_DDL) && L.monitor)
        cvn_watch_transaction_end(L, true, false);
    return code;
}

// The execution of the parsed statement with the bound values.
int CVN_Cursor::Impl::Run()
{
    Impl& C = *this;
    CVN_Logon::Impl& L = *C.logon;
    // Tested first because a block has no translation to look at.
    if (C.block)
        return C.RunBlock();
    const CVN_Translation& tr = *C.cur.translation;
    if (tr.flags & CVN_TR_NOOP)
        return C.Ok();
    if (tr.flags & (CVN_TR_COMMIT | CVN_TR_ROLLBACK)) {
        // Ended here, so the work of the commit or rollback itself is not charged to this
        // statement.
        C.WatchEnd(1, 0);
        if (int code = L.EndTransaction((tr.flags & CVN_TR_COMMIT) != 0))
            return C.Fail(code, L.last_detail);
        return C.Ok();
    }
    // Changes only the log-on's own state; the engine is not called.
    if (tr.flags & CVN_TR_SET_SCHEMA) {
        L.schema = cvn_upper(tr.object_name);
        return C.Ok();
    }
    if (tr.flags & CVN_TR_SET_OPTIMIZER) {
        cvn_watch_optimizer_mode(L, tr.object_name);
        return C.Ok();
    }
    if (tr.flags & CVN_TR_DDL)
        return C.RunDdl();
    sqlite3_stmt* st = C.cur.stmt;
    sqlite3_reset(st);
    // A statement without columns runs to its end inside this call, so the caller's buffers can be
    // bound in place. A query is stepped by later fetches, by when the caller may have changed
    // them, so its values are copied.
    if (int code = C.BindParams(st, C.params, C.ncols == 0))
        return code;
    // A savepoint marks a place in the write transaction (opened here if
    // none is open); rolling back to it keeps the transaction.
    bool writes = !sqlite3_stmt_readonly(st) || (tr.flags & (CVN_TR_WRITES | CVN_TR_SAVEPOINT));
    // Read before BeginWrite, which may open a transaction itself.
    const bool work_was_open = !sqlite3_get_autocommit(L.db);
    if (writes)
        if (int code = L.BeginWrite(&C))
            return C.Fail(code, L.last_detail);
    // The engine has not been stepped yet: the query's work, and errors that show only while it
    // runs, come with the first Fetch.
    if (C.ncols > 0) {
        C.state = State::kReady;
        return C.Ok();
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) {
        // The message is fetched before the reset and the rollback can change it.
        int code = C.FailSqlite(rc);
        sqlite3_reset(st);
        // Autocommit: the engine undid the failing statement; a transaction
        // opened only for it ends, open work stays open.
        if (writes && L.autocommit && !work_was_open) {
            C.WatchEnd(1, 0);
            L.EndTransaction(false);
        }
        return code;
    }
    C.rows = sqlite3_changes64(L.db);
    sqlite3_reset(st);
    // A savepoint is left out because a commit would end the transaction and the savepoint with
    // it.
    if (writes && L.autocommit && !(tr.flags & CVN_TR_SAVEPOINT)) {
        C.WatchEnd(1, C.rows, true);
        if (int code = L.EndTransaction(true))
            return C.Fail(code, L.last_detail);
    }
    return C.Ok();
}

// A statement without columns is only executed, and its result is returned without a fetch.
int CVN_Cursor::ExecuteAndFetch()
{
    int code = Execute();
    if (code == CVN_OK && m_impl->ncols > 0)
        code = Fetch();
    m_impl->last_call = CVN_CALL_EXECUTE_FETCH;
    return code;
}

int CVN_Cursor::Fetch()
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_FETCH;
    if (int code = C.Usable())
        return code;
    // The state is also kNone after a statement that is no query, so fetching from one is refused
    // here too.
    if (C.state == State::kNone)
        return C.Fail(CVN_FETCH_OUT_OF_SEQUENCE, "the query has not been executed");
    if (C.Cancelled())
        return C.Fail(CVN_CANCELLED, "");
    if (C.state == State::kDone)
        return C.Fail(CVN_NO_DATA, "");
    if (!C.logon->monitor)
        return C.FetchRow();
    C.WatchBegin();
    // FetchRow raises the counter itself; the difference, one or nothing, is what this call adds
    // to the statement's entry.
    const long long before = C.rows;
    const int code = C.FetchRow();
    C.WatchEnd(0, C.rows - before);
    if (C.state == State::kDone)
        C.ExecutionEnd();  // the query is read to its end
    return code;
}

// The next row of the executed query into the defines.
int CVN_Cursor::Impl::FetchRow()
{
    Impl& C = *this;
    // Once the store is used up, an error that Detach kept is reported in place of CVN_NO_DATA.
    // The state is kDone first, so the error is given once and later fetches say CVN_NO_DATA.
    if (C.detached) {
        if (C.store_pos >= C.store.size()) {
            C.state = State::kDone;
            if (C.store_error != CVN_OK)
                return C.Fail(C.store_error, C.store_error_detail);
            return C.Fail(CVN_NO_DATA, "");
        }
        C.LoadStoredRow();
    } else {
        int rc = sqlite3_step(C.cur.stmt);
        if (rc != SQLITE_ROW) {
            // The code and message are taken before the reset. Resetting at the end also releases
            // the engine's read position without waiting for Cancel or Close.
            int code = rc == SQLITE_DONE ? C.Fail(CVN_NO_DATA, "") : C.FailSqlite(rc);
            sqlite3_reset(C.cur.stmt);
            C.running = false;
            C.state = State::kDone;
            return code;
        }
        C.running = true;
    }
    // Set before the delivery: even if a column cannot be converted the cursor stands on this row,
    // it counts as processed, and ColumnText can still read it.
    C.state = State::kRow;
    ++C.rows;
    int code = C.Deliver();
    return code == CVN_OK ? C.Ok() : C.Fail(code, code == CVN_TRUNCATED ? "" : "a column cannot be converted");
}

// Reads a column of the current row without a define. A NULL gives the missing text, so `is_null`
// is what tells it from a real value. The view lasts until the cursor moves.
int CVN_Cursor::ColumnText(int position, std::string_view* text, bool* is_null)
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_COLUMN;
    *text = {};
    if (is_null)
        *is_null = false;
    if (C.state != State::kRow)
        return C.Fail(CVN_FETCH_OUT_OF_SEQUENCE, "no current row");
    if (position < 1 || position > C.ncols)
        return C.Fail(CVN_NOT_IN_SELECT_LIST, "");
    Value v;
    C.GetValue(position - 1, &v);
    if (v.type == SQLITE_NULL && is_null)
        *is_null = true;
    std::string& big = C.column_text[static_cast<std::size_t>(position - 1)];
    char local[64];
    std::string_view t =
        Impl::TextForm(C.cols[static_cast<std::size_t>(position - 1)].is_date, v, local, sizeof local, &big);
    // Numbers are written into the local array, which ends with this call, so they are moved to
    // the column's own text.
    if (t.data() == local) {
        big.assign(t);
        t = big;
    }
    *text = t;
    return C.Ok();
}

// The length of the text form, not of the stored value: the integer 1234 gives 4. A NULL gives 0,
// although its text form is not empty.
int CVN_Cursor::ColumnLength(int position, std::uint32_t* length)
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_COLUMN;
    *length = 0;
    std::string_view text;
    bool is_null = false;
    if (int code = ColumnText(position, &text, &is_null))
        return code;
    C.last_call = CVN_CALL_COLUMN;
    *length = is_null ? 0 : static_cast<std::uint32_t>(text.size());
    return CVN_OK;
}

// Drops the remaining rows but keeps the statement with its binds and defines, so it can be
// executed again without a new Parse.
int CVN_Cursor::Cancel()
{
    Impl& C = *m_impl;
    C.last_call = CVN_CALL_CANCEL;
    if (int code = C.Usable())
        return code;
    if (C.state != State::kNone)
        C.ResetQuery();
    return C.Ok();
}

int CVN_Cursor::SqlFunction() const
{
    return m_impl->sql_function;
}
int CVN_Cursor::LastCall() const
{
    return m_impl->last_call;
}

// While a query is being read this is the number of rows fetched so far, not the size of its
// result.
long long CVN_Cursor::RowsProcessed() const
{
    return m_impl->rows;
}
int CVN_Cursor::ReturnCode() const
{
    return m_impl->last_code;
}
// False as well for a cursor whose log-on has gone, although it has not been closed.
bool CVN_Cursor::IsOpen() const
{
    return m_impl->open && m_impl->logon;
}
CVN_Logon* CVN_Cursor::Logon() const
{
    return m_impl->logon ? m_impl->logon_pub : nullptr;
}

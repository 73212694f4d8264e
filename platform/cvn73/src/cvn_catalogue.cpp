// The dictionary side of the layer: SQL functions that dictionary views use
// (the schema a database is attached under, the server's type name, length,
// precision and scale of a declared column type, segment sizes, the
// session's own activity),
// the USER_TABLES / USER_TAB_COLUMNS / USER_IND_COLUMNS / USER_SEQUENCES views every session
// gets, optimizer statistics recorded by ANALYZE, and the activity counters a
// database with a CVN_SYSSTAT table keeps (statements parsed and executed,
// rows scanned, sorts, pages read and written, commits).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <functional>
#include <utility>
#include <vector>

#include "cvn_internal.h"
#include "cvn_monitor.h"

namespace {

std::string TextArg(sqlite3_value* v)
{
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

// A declared type split as the server reports it: "VARCHAR2(30)" gives
// VARCHAR2, 30; "NUMBER(7,2)" NUMBER, 7, 2; the engine's spellings of LONG
// and LONG RAW ("LONG TEXT", "LONG RAW BLOB") give LONG and LONG RAW.
struct ServerType {
    std::string name;
    long long length = 0;
    long long precision = -1;  // -1: none (NULL)
    long long scale = -1;
};

ServerType TypeOf(const std::string& declared)
{
    ServerType t;
    std::string up = cvn_upper(declared);
    std::size_t open = up.find('(');
    std::string word = up.substr(0, open);
    while (!word.empty() && word.back() == ' ')
        word.pop_back();
    long long a = -1, b = -1;
    if (open != std::string::npos) {
        a = std::atoll(up.c_str() + open + 1);
        std::size_t comma = up.find(',', open);
        if (comma != std::string::npos)
            b = std::atoll(up.c_str() + comma + 1);
    }
    if (word == "LONG TEXT" || word == "LONG") {
        t.name = "LONG";
    } else if (word == "LONG RAW BLOB" || word == "LONG RAW") {
        t.name = "LONG RAW";
    } else if (word == "NUMBER" || word == "INTEGER" || word == "INT" || word == "SMALLINT" || word == "DECIMAL" ||
               word == "FLOAT" || word == "REAL" || word == "NUMERIC" || word.empty()) {
        t.name = "NUMBER";
        t.length = 22;
        if (word == "INTEGER" || word == "INT" || word == "SMALLINT")
            t.precision = 38, t.scale = 0;
        if (word == "FLOAT")
            t.precision = a > 0 ? a : 126;
        if ((word == "NUMBER" || word == "DECIMAL" || word == "NUMERIC") && a > 0) {
            t.precision = a;
            t.scale = b >= 0 ? b : 0;
        }
    } else if (word == "DATE") {
        t.name = "DATE";
        t.length = 7;
    } else {
        t.name = word;  // VARCHAR2, VARCHAR, CHAR, RAW, ROWID, MLSLABEL, ...
        t.length = a > 0 ? a : (word == "CHAR" ? 1 : word == "ROWID" ? 6 : 0);
    }
    return t;
}

void TypeName(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string name = TypeOf(TextArg(argv[0])).name;
    sqlite3_result_text(ctx, name.c_str(), -1, SQLITE_TRANSIENT);
}

void TypeLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, TypeOf(TextArg(argv[0])).length);
}

void TypePrecision(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ServerType t = TypeOf(TextArg(argv[0]));
    if (t.precision < 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, t.precision);
}

void TypeScale(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ServerType t = TypeOf(TextArg(argv[0]));
    if (t.scale < 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, t.scale);
}

// cvn_schema(id): the name under which the database whose CVN_INSTANCE table
// holds `id` is attached to this connection ("main" for the session's own
// database, the link's name through a link). Views inside a database pass
// it to the engine's catalogue functions, which otherwise look in "main".
// The statements it runs are prepared once per log-on, and its answer is
// kept until the log-on attaches another database: the views of a sample ask
// it at every query.
void SchemaOf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* logon = static_cast<CVN_Logon::Impl*>(sqlite3_user_data(ctx));
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const std::string_view key = text
        ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
        : std::string_view();
    if (auto kept = logon->schema_of.find(key); kept != logon->schema_of.end())
        return sqlite3_result_text(ctx, kept->second.data(), static_cast<int>(kept->second.size()), SQLITE_TRANSIENT);
    std::string id = TextArg(argv[0]);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt*& list = logon->schema_list;
    if (!list &&
        sqlite3_prepare_v3(db, "SELECT name FROM pragma_database_list", -1, SQLITE_PREPARE_PERSISTENT, &list,
                           nullptr) != SQLITE_OK)
        list = nullptr;
    std::string found = "main";
    while (list && sqlite3_step(list) == SQLITE_ROW) {
        std::string schema = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        if (schema == "temp" || schema.find('"') != std::string::npos)
            continue;
        auto known = logon->schema_probes.find(schema);
        if (known == logon->schema_probes.end()) {
            // A database without the table keeps a null probe: it is not
            // prepared again.
            std::string sql = "SELECT 1 FROM \"" + schema + "\".CVN_INSTANCE WHERE ID = ?1";
            sqlite3_stmt* prepared = nullptr;
            if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
                sqlite3_finalize(prepared);
                prepared = nullptr;
            }
            known = logon->schema_probes.emplace(schema, prepared).first;
        }
        sqlite3_stmt* probe = known->second;
        if (!probe)
            continue;
        sqlite3_bind_text(probe, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        const bool hit = sqlite3_step(probe) == SQLITE_ROW;
        sqlite3_reset(probe);
        if (hit) {
            found = schema;
            break;
        }
    }
    if (list)
        sqlite3_reset(list);
    sqlite3_result_text(ctx, found.c_str(), -1, SQLITE_TRANSIENT);
    logon->schema_of.emplace(std::string(key), std::move(found));
}

// cvn_segment_bytes(name, schema): the bytes of the engine's pages that
// table or index `name` of `schema` takes (the engine's page statistics
// cannot be read inside a view). The statistics' aggregate form walks that
// one b-tree; the per-page form would walk every page of the file.
void SegmentBytes(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string name = TextArg(argv[0]), schema = TextArg(argv[1]);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    long long bytes = 0;
    if (sqlite3_prepare_v2(db, "SELECT pgsize FROM dbstat(?2, 1) WHERE name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            bytes = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_result_int64(ctx, bytes);
}

// cvn_session_stat(name, schema): this session's activity of statistic
// `name` not yet added to the database's CVN_SYSSTAT; 0 for a database
// reached through a link.
void SessionStat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* logon = static_cast<CVN_Logon::Impl*>(sqlite3_user_data(ctx));
    if (TextArg(argv[1]) != "main")
        return sqlite3_result_int64(ctx, 0);
    sqlite3_result_int64(ctx, logon->SessionStat(TextArg(argv[0])));
}

// cvn_current_schema(): the session's current schema (the owner of its
// unqualified names).
void CurrentSchema(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* logon = static_cast<CVN_Logon::Impl*>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, logon->schema.c_str(), -1, SQLITE_TRANSIENT);
}

// cvn_text_piece(text, n) and cvn_text_pieces(text): V$SQLTEXT's pieces of
// a text (64 bytes at most, cut between characters) and their number.
void TextPiece(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::string text = TextArg(argv[0]);
    const std::string_view piece = cvn_text_piece(text, sqlite3_value_int64(argv[1]));
    if (piece.empty())
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, piece.data(), static_cast<int>(piece.size()), SQLITE_TRANSIENT);
}

void TextPieces(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, cvn_text_piece_count(TextArg(argv[0])));
}

}  // namespace

// What the session's unqualified names reach (temp.CVN_REACH: NAME, TYPE
// TABLE or SEQUENCE, ENGINE_NAME), in a database with one name space per
// owner: the current schema's objects, and another owner's when no other
// owner has the name; objects the catalogue does not know by their engine
// names (except the layer's own).
const char* const kCvnReachOwners =
    "CREATE TEMP VIEW IF NOT EXISTS CVN_REACH AS"
    " SELECT o.NAME, o.TYPE, ifnull(o.ENGINE_NAME, o.NAME) AS ENGINE_NAME FROM main.CVN_OBJECT o"
    " WHERE o.TYPE IN ('TABLE', 'SEQUENCE') AND (o.OWNER = cvn_current_schema() OR (NOT EXISTS (SELECT 1"
    " FROM main.CVN_OBJECT c WHERE c.NAME = o.NAME AND c.OWNER = cvn_current_schema() AND (c.TYPE = o.TYPE OR"
    " (o.TYPE = 'TABLE' AND c.TYPE = 'VIEW'))) AND (SELECT COUNT(*) FROM main.CVN_OBJECT d WHERE d.NAME = o.NAME"
    " AND (d.TYPE = o.TYPE OR (o.TYPE = 'TABLE' AND d.TYPE = 'VIEW'))) = 1))"
    " UNION ALL SELECT m.name, 'TABLE', m.name FROM main.sqlite_schema m WHERE m.type = 'table'"
    " AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND m.name NOT LIKE 'CVN!_%' ESCAPE '!'"
    " AND NOT EXISTS (SELECT 1 FROM main.CVN_OBJECT e WHERE e.ENGINE_NAME = m.name AND e.TYPE IN ('TABLE', 'CLUSTER'))"
    " UNION ALL SELECT s.NAME, 'SEQUENCE', s.NAME FROM main.CVN_SEQUENCE s"
    " WHERE NOT EXISTS (SELECT 1 FROM main.CVN_OBJECT e WHERE e.ENGINE_NAME = s.NAME AND e.TYPE = 'SEQUENCE');"
    "CREATE TEMP VIEW IF NOT EXISTS CVN_INDEX_NAMES AS"
    " SELECT ENGINE_NAME, NAME FROM main.CVN_OBJECT WHERE TYPE = 'INDEX';";

// The same in a database of one name space.
const char* const kCvnReachShared =
    "CREATE TEMP VIEW IF NOT EXISTS CVN_REACH AS"
    " SELECT m.name AS NAME, 'TABLE' AS TYPE, m.name AS ENGINE_NAME FROM main.sqlite_schema m"
    " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND m.name NOT LIKE 'CVN!_%' ESCAPE '!'"
    " UNION ALL SELECT s.NAME, 'SEQUENCE', s.NAME FROM main.CVN_SEQUENCE s;"
    "CREATE TEMP VIEW IF NOT EXISTS CVN_INDEX_NAMES AS SELECT NULL AS ENGINE_NAME, NULL AS NAME WHERE 0;";

const char* const kCvnUserViews =
    "CREATE TEMP VIEW IF NOT EXISTS USER_TABLES AS"
    " SELECT NAME AS TABLE_NAME, 'USERS' AS TABLESPACE_NAME FROM temp.CVN_REACH WHERE TYPE = 'TABLE';"
    "CREATE TEMP VIEW IF NOT EXISTS USER_TAB_COLUMNS AS"
    " SELECT t.NAME AS TABLE_NAME, c.name AS COLUMN_NAME, cvn_type_name(c.type) AS DATA_TYPE,"
    " cvn_type_length(c.type) AS DATA_LENGTH, cvn_type_precision(c.type) AS DATA_PRECISION,"
    " cvn_type_scale(c.type) AS DATA_SCALE, CASE WHEN c.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE,"
    " c.cid + 1 AS COLUMN_ID FROM temp.CVN_REACH t CROSS JOIN pragma_table_info(t.ENGINE_NAME, 'main') c"
    " WHERE t.TYPE = 'TABLE';"
    "CREATE TEMP VIEW IF NOT EXISTS USER_IND_COLUMNS AS"
    " SELECT ifnull(x.NAME, i.name) AS INDEX_NAME, t.NAME AS TABLE_NAME, k.name AS COLUMN_NAME,"
    " k.seqno + 1 AS COLUMN_POSITION, CASE WHEN k.\"desc\" THEN 'DESC' ELSE 'ASC' END AS DESCEND"
    " FROM temp.CVN_REACH t CROSS JOIN pragma_index_list(t.ENGINE_NAME, 'main') i"
    " CROSS JOIN pragma_index_xinfo(i.name, 'main') k LEFT JOIN temp.CVN_INDEX_NAMES x ON x.ENGINE_NAME = i.name"
    " WHERE t.TYPE = 'TABLE' AND k.key = 1;"
    // A limit left open shows as the server's: an ascending sequence ends at
    // 1E27, a descending one at -1E26. The layer draws without a cache, so
    // LAST_NUMBER is the value the next NEXTVAL gives.
    "CREATE TEMP VIEW IF NOT EXISTS USER_SEQUENCES AS"
    " SELECT r.NAME AS SEQUENCE_NAME,"
    " coalesce(s.MIN_VALUE, CASE WHEN s.INCREMENT_BY > 0 THEN 1 ELSE -1E26 END) AS MIN_VALUE,"
    " coalesce(s.MAX_VALUE, CASE WHEN s.INCREMENT_BY > 0 THEN 1E27 ELSE -1 END) AS MAX_VALUE,"
    " s.INCREMENT_BY, CASE WHEN s.CYCLE_FLAG THEN 'Y' ELSE 'N' END AS CYCLE_FLAG, 'N' AS ORDER_FLAG,"
    " 0 AS CACHE_SIZE, CASE WHEN s.CALLED THEN s.LAST_VALUE + s.INCREMENT_BY ELSE s.LAST_VALUE END AS LAST_NUMBER"
    " FROM temp.CVN_REACH r JOIN main.CVN_SEQUENCE s ON s.NAME = r.ENGINE_NAME WHERE r.TYPE = 'SEQUENCE';";

int cvn_register_catalogue_functions(sqlite3* db, CVN_Logon::Impl* logon)
{
    struct Function {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
        void* data;
    };
    const Function functions[] = {
        {"cvn_type_name", 1, TypeName, true, nullptr},
        {"cvn_type_length", 1, TypeLength, true, nullptr},
        {"cvn_type_precision", 1, TypePrecision, true, nullptr},
        {"cvn_type_scale", 1, TypeScale, true, nullptr},
        {"cvn_schema", 1, SchemaOf, false, logon},
        {"cvn_segment_bytes", 2, SegmentBytes, false, nullptr},
        {"cvn_session_stat", 2, SessionStat, false, logon},
        {"cvn_current_schema", 0, CurrentSchema, false, logon},
        {"cvn_text_piece", 2, TextPiece, true, nullptr},
        {"cvn_text_pieces", 1, TextPieces, true, nullptr},
    };
    for (const Function& f : functions) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, f.data, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------------------
// Statistics of ANALYZE.

namespace {

// What ANALYZE counts in one scan of a table: its rows, the average row
// length (stored bytes of the values, plus one per column as the server
// counts), the distinct values of each column and the distinct keys of each
// index (-1: left to a query of its own).
struct TableCounts {
    long long rows = 0;
    long long average_length = 0;
    std::vector<long long> distinct;
    std::vector<long long> keys;
};

// A set of byte strings that only counts them: the strings one after the
// other in one buffer and an open-addressing table of their hashes, so that
// a new string costs no allocation of its own (ANALYZE puts every value of a
// table into such sets).
class KeySet {
public:
    void Insert(std::string_view key)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        const std::size_t hash = std::hash<std::string_view>()(key);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.used) {
                slot = {hash, m_bytes.size(), key.size(), true};
                m_bytes.append(key);
                ++m_count;
                return;
            }
            if (slot.hash == hash && slot.length == key.size() && m_bytes.compare(slot.offset, slot.length, key) == 0)
                return;
        }
    }
    long long Count() const { return static_cast<long long>(m_count); }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        bool used = false;
    };
    void Grow()
    {
        std::vector<Slot> slots(m_slots.empty() ? 64 : m_slots.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : m_slots) {
            if (!slot.used)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots[i].used)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
        m_slots.swap(slots);
    }

    std::vector<Slot> m_slots;
    std::string m_bytes;
    std::size_t m_count = 0;
};

// The digits of `v` written in decimal, with its sign.
long long DecimalLength(long long v)
{
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    long long n = v < 0 ? 2 : 1;
    while (u >= 10) {
        u /= 10;
        ++n;
    }
    return n;
}

void AppendBytes(std::string* key, char kind, const void* bytes, std::size_t size)
{
    key->push_back(kind);
    const auto length = static_cast<std::uint32_t>(size);
    key->append(reinterpret_cast<const char*>(&length), sizeof length);
    if (size > 0)
        key->append(static_cast<const char*>(bytes), size);
}

// Appends to `key` the key of the value of result column `column`: two
// values have the same key when the engine's DISTINCT takes them as one
// under the BINARY collation (an integer and a real of the same value are
// one value, a whole real counting as that integer; texts and blobs are
// equal when their bytes are and never equal a number or each other; NULL
// equals NULL). Keys of several columns one after the other stay apart.
// Gives the value's length as ANALYZE counts it: the bytes of its text form,
// length(CAST(value AS BLOB)), 0 for NULL.
long long AppendValueKey(sqlite3_stmt* st, int column, std::string* key)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: key->push_back('n'); return 0;
    case SQLITE_INTEGER: {
        const long long v = sqlite3_column_int64(st, column);
        key->push_back('i');
        key->append(reinterpret_cast<const char*>(&v), sizeof v);
        return DecimalLength(v);
    }
    case SQLITE_FLOAT: {
        const double r = sqlite3_column_double(st, column);
        if (r >= -0x1p63 && r < 0x1p63 && std::trunc(r) == r) {
            const auto v = static_cast<long long>(r);
            key->push_back('i');
            key->append(reinterpret_cast<const char*>(&v), sizeof v);
        } else {
            key->push_back('r');
            key->append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        // The engine's text form of the real, as the cast makes it.
        return sqlite3_column_bytes(st, column);
    }
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(st, column);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, column));
        AppendBytes(key, 't', text, size);
        return static_cast<long long>(size);
    }
    default: {
        const void* blob = sqlite3_column_blob(st, column);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, column));
        AppendBytes(key, 'b', blob, size);
        return static_cast<long long>(size);
    }
    }
}

// Whether every column of `table` compares by the BINARY collation.
bool BinaryColumns(sqlite3* db, const std::string& table, const std::vector<std::string>& columns)
{
    for (const auto& c : columns) {
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, "main", table.c_str(), c.c_str(), nullptr, &collation, nullptr, nullptr,
                                          nullptr) != SQLITE_OK ||
            !collation || sqlite3_stricmp(collation, "BINARY") != 0)
            return false;
    }
    return true;
}

// A row's length as ANALYZE counts it (an expression of the row's columns).
std::string RowLengthSql(const std::vector<std::string>& columns)
{
    std::string sql = std::to_string(columns.size());
    for (const auto& c : columns)
        sql += " + ifnull(length(CAST(" + cvn_quote_name(c) + " AS BLOB)), 0)";
    return sql;
}

// The counts of `table` by the engine's aggregates (COUNT(DISTINCT) sorts
// each column's values in a b-tree of their own); the indexes' keys are
// left to their own queries.
bool CountTableBySql(CVN_Logon::Impl& L, const std::string& table, const std::vector<std::string>& columns,
                     std::size_t indexes, TableCounts* out)
{
    std::string sql = "SELECT COUNT(*), AVG(" + RowLengthSql(columns) + ")";
    for (const auto& c : columns)
        sql += ", COUNT(DISTINCT " + cvn_quote_name(c) + ")";
    sql += " FROM main." + cvn_quote_name(table);
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal(sql.c_str(), &st) != CVN_OK)
        return false;
    CVN_Trusted t(&L);
    const bool got = sqlite3_step(st) == SQLITE_ROW;
    if (got) {
        out->rows = sqlite3_column_int64(st, 0);
        out->average_length = static_cast<long long>(sqlite3_column_double(st, 1) + 0.5);
        for (std::size_t k = 0; k < columns.size(); ++k)
            out->distinct.push_back(sqlite3_column_int64(st, static_cast<int>(k + 2)));
        out->keys.assign(indexes, -1);
    }
    sqlite3_finalize(st);
    return got;
}

// The same counts, and the keys of the indexes on the table's columns, from
// one plain scan with the distinct values and keys kept in a set each:
// a fraction of the engine's work for COUNT(DISTINCT), which inserts every
// value into a b-tree, and for a DISTINCT query per index. A table with a
// column of another collation than BINARY is counted by the engine's
// aggregates. `indexes` holds the columns of each index.
bool CountTable(CVN_Logon::Impl& L, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& indexes, TableCounts* out)
{
    if (!BinaryColumns(L.db, table, columns))
        return CountTableBySql(L, table, columns, indexes.size(), out);
    // The columns of each index as positions in the row (none: an index on
    // something else than the table's columns, left to its own query).
    std::vector<std::vector<std::size_t>> positions;
    for (const auto& index : indexes) {
        std::vector<std::size_t> at;
        for (const auto& c : index) {
            const auto it = std::find(columns.begin(), columns.end(), c);
            if (it == columns.end()) {
                at.clear();
                break;
            }
            at.push_back(static_cast<std::size_t>(it - columns.begin()));
        }
        positions.push_back(std::move(at));
    }
    std::string sql = "SELECT ";
    for (const auto& c : columns)
        sql += (sql.size() > 7 ? ", " : "") + cvn_quote_name(c);
    sql += " FROM main." + cvn_quote_name(table);
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal(sql.c_str(), &st) != CVN_OK)
        return false;
    std::vector<KeySet> values(columns.size()), keys(indexes.size());
    std::vector<std::string> row(columns.size());
    std::string key;
    // The lengths are whole numbers: their sum is exact, as the engine's
    // AVG's running sum of doubles is below 2^53.
    long long rows = 0, length = 0;
    int rc;
    {
        CVN_Trusted t(&L);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++rows;
            length += static_cast<long long>(columns.size());
            for (std::size_t k = 0; k < columns.size(); ++k) {
                row[k].clear();
                length += AppendValueKey(st, static_cast<int>(k), &row[k]);
                if (row[k][0] != 'n')
                    values[k].Insert(row[k]);
            }
            for (std::size_t i = 0; i < positions.size(); ++i) {
                if (positions[i].empty())
                    continue;
                key.clear();
                for (std::size_t k : positions[i])
                    key += row[k];
                keys[i].Insert(key);
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return false;
    out->rows = rows;
    const double average = rows > 0 ? static_cast<double>(length) / static_cast<double>(rows) : 0.0;
    out->average_length = static_cast<long long>(average + 0.5);
    for (const auto& v : values)
        out->distinct.push_back(v.Count());
    for (std::size_t i = 0; i < positions.size(); ++i)
        out->keys.push_back(positions[i].empty() ? -1 : keys[i].Count());
    return true;
}

}  // namespace

void CVN_Logon::Impl::RecordStatistics(const std::string& object)
{
    if (!catalogue || object.empty())
        return;
    if (ExecInternal(kCvnStatisticsTables) != CVN_OK)
        return;
    // ANALYZE INDEX counts the whole table of the index.
    std::string table = object;
    sqlite3_stmt* owner_of = nullptr;
    if (PrepareInternal("SELECT tbl_name FROM main.sqlite_schema WHERE type = 'index' AND name = ?1 COLLATE NOCASE",
                        &owner_of) == CVN_OK) {
        sqlite3_bind_text(owner_of, 1, object.c_str(), -1, SQLITE_TRANSIENT);
        trusted = true;
        if (sqlite3_step(owner_of) == SQLITE_ROW)
            table = reinterpret_cast<const char*>(sqlite3_column_text(owner_of, 0));
        trusted = false;
    }
    sqlite3_finalize(owner_of);
    // The columns of the table and the columns of each index.
    std::vector<std::string> columns;
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
    sqlite3_stmt* st = nullptr;
    if (PrepareInternal("SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid", &st) != CVN_OK)
        return;
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    trusted = true;
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    trusted = false;
    sqlite3_finalize(st);
    if (columns.empty())
        return;
    if (PrepareInternal(
            "SELECT i.name, k.name FROM pragma_index_list(?1, 'main') i, pragma_index_info(i.name, 'main') k "
            "ORDER BY i.name, k.seqno",
            &st) != CVN_OK)
        return;
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    trusted = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string index = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const unsigned char* col = sqlite3_column_text(st, 1);
        if (indexes.empty() || indexes.back().first != index)
            indexes.push_back({index, {}});
        if (col)
            indexes.back().second.emplace_back(reinterpret_cast<const char*>(col));
    }
    trusted = false;
    sqlite3_finalize(st);
    auto quoted = [](const std::string& name) { return cvn_quote_name(name); };
    std::vector<std::vector<std::string>> index_columns;
    for (const auto& index : indexes)
        index_columns.push_back(index.second);
    TableCounts counts;
    if (!CountTable(*this, table, columns, index_columns, &counts))
        return;
    const long long rows = counts.rows;
    const long long avg = counts.average_length;
    const std::vector<long long>& distinct = counts.distinct;
    auto run = [&](const char* text, const std::vector<std::string>& texts, const std::vector<long long>& numbers) {
        sqlite3_stmt* w = nullptr;
        if (PrepareInternal(text, &w) != CVN_OK)
            return;
        int n = 1;
        for (const auto& t : texts)
            sqlite3_bind_text(w, n++, t.c_str(), -1, SQLITE_TRANSIENT);
        for (long long v : numbers)
            sqlite3_bind_int64(w, n++, v);
        trusted = true;
        sqlite3_step(w);
        trusted = false;
        sqlite3_finalize(w);
    };
    ExecInternal("SAVEPOINT cvn_stats");
    run("INSERT OR REPLACE INTO main.CVN_TAB_STATS (TABLE_NAME, NUM_ROWS, AVG_ROW_LEN, LAST_ANALYZED)"
        " VALUES (?1, ?2, ?3, datetime('now', 'localtime'))",
        {table}, {rows, avg});
    for (std::size_t k = 0; k < columns.size(); ++k)
        run("INSERT OR REPLACE INTO main.CVN_COL_STATS (TABLE_NAME, COLUMN_NAME, NUM_DISTINCT) VALUES (?1, ?2, ?3)",
            {table, columns[k]}, {distinct[k]});
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const auto& [index, cols] = indexes[i];
        if (cols.empty())
            continue;
        long long keys = counts.keys[i];
        if (keys < 0) {
            std::string list;
            for (const auto& c : cols)
                list += (list.empty() ? "" : ", ") + quoted(c);
            std::string count = "SELECT COUNT(*) FROM (SELECT DISTINCT " + list + " FROM main." + quoted(table) + ")";
            if (PrepareInternal(count.c_str(), &st) != CVN_OK)
                continue;
            trusted = true;
            keys = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
            trusted = false;
            sqlite3_finalize(st);
        }
        run("INSERT OR REPLACE INTO main.CVN_IND_STATS (INDEX_NAME, TABLE_NAME, DISTINCT_KEYS) VALUES (?1, ?2, ?3)",
            {index, table}, {keys});
    }
    ExecInternal("RELEASE cvn_stats");
    last_code = CVN_OK;
    last_detail.clear();
}

// ---------------------------------------------------------------------------
// Activity counters.

void CVN_Logon::Impl::CountActivity(const char* name, long long amount)
{
    if (activity && amount != 0)
        pending_stats[name] += amount;
}

void CVN_Logon::Impl::StatementDone(sqlite3_stmt* stmt)
{
    if (!activity || !stmt)
        return;
    long long scanned = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    long long sorts = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
    long long steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    if (scanned > 0) {
        CountActivity("table scan rows gotten", scanned);
        CountActivity("table scan blocks gotten", scanned / 40 + 1);  // about 40 rows to a block
        CountActivity(scanned >= 1000 ? "table scans (long tables)" : "table scans (short tables)", 1);
    } else if (steps > 0) {
        CountActivity("table fetch by rowid", steps / 50 + 1);  // rows reached through an index
    }
    CountActivity("sorts (memory)", sorts);
}

const long long* CVN_Logon::Impl::SampleCache()
{
    static const int kOps[kCacheCounters] = {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS,
                                             SQLITE_DBSTATUS_CACHE_WRITE};
    for (int k = 0; k < kCacheCounters; ++k) {
        int current = 0, high = 0;
        sqlite3_db_status(db, kOps[k], &current, &high, 0);
        const unsigned raw = static_cast<unsigned>(current);
        cache_total[k] += static_cast<unsigned>(raw - cache_raw[k]);
        cache_raw[k] = raw;
    }
    return cache_total;
}

long long CVN_Logon::Impl::SessionStat(const std::string& name)
{
    if (!activity)
        return 0;
    auto it = pending_stats.find(name);
    long long value = it == pending_stats.end() ? 0 : it->second;
    auto unflushed = [this](int counter) { return SampleCache()[counter] - cache_flushed[counter]; };
    if (name == "physical reads")
        value += unflushed(kCacheMiss);
    else if (name == "consistent gets")
        value += unflushed(kCacheHit);
    else if (name == "db block gets" || name == "physical writes")
        value += unflushed(kCacheWrite);
    else if (name == "redo entries")
        value += sqlite3_total_changes64(db) - changes_counted;
    return value;
}

void CVN_Logon::Impl::FlushActivity()
{
    if (!activity || sqlite3_get_autocommit(db))
        return;
    const long long* cache = SampleCache();
    CountActivity("physical reads", cache[kCacheMiss] - cache_flushed[kCacheMiss]);
    CountActivity("consistent gets", cache[kCacheHit] - cache_flushed[kCacheHit]);
    long long written = cache[kCacheWrite] - cache_flushed[kCacheWrite];
    CountActivity("db block gets", written);
    CountActivity("physical writes", written);
    CountActivity("write requests", written > 0 ? 1 : 0);
    long long changes = sqlite3_total_changes64(db);
    CountActivity("redo entries", changes - changes_counted);
    for (int k = 0; k < kCacheCounters; ++k)
        cache_flushed[k] = cache[k];
    sqlite3_stmt* st = nullptr;
    if (PrepareInternal("UPDATE main.CVN_SYSSTAT SET VALUE = VALUE + ?2 WHERE NAME = ?1", &st) != CVN_OK)
        return;
    trusted = true;
    for (const auto& [name, amount] : pending_stats) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, amount);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    trusted = false;
    sqlite3_finalize(st);
    pending_stats.clear();
    changes_counted = sqlite3_total_changes64(db);
    last_code = CVN_OK;
    last_detail.clear();
}

// ALTER TABLE ... MODIFY of a column's type, size or default: the stored
// values are checked as the server checks them (1439 a new type for a
// column that holds values, 1440 a smaller precision or scale, 1441 a value
// longer than the new length), then the table's definition in the engine's
// catalogue is rewritten. The engine keeps every value whatever its column's
// declared type, so no row is rewritten; the new type shows in the
// dictionary views and its affinity applies to values written later. Also
// which compared columns of a statement hold numbers only (NumbersOnly).
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "cvn_codes.h"
#include "cvn_dialect.h"
#include "cvn_internal.h"

namespace {

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// End of the quoted text or parenthesised group that starts at s[b], or of
// the word there; the position after it.
std::size_t SkipItem(const std::string& s, std::size_t b)
{
    const char c = s[b];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        std::size_t i = b + 1;
        while (i < s.size()) {
            if (s[i] == close) {
                if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return s.size();
    }
    if (c == '(') {
        int depth = 0;
        for (std::size_t i = b; i < s.size();) {
            const char x = s[i];
            if (x == '\'' || x == '"' || x == '`') {
                i = SkipItem(s, i);
                continue;
            }
            if (x == '(')
                ++depth;
            else if (x == ')' && --depth == 0)
                return i + 1;
            ++i;
        }
        return s.size();
    }
    if (IsWordChar(c)) {
        std::size_t i = b;
        while (i < s.size() && IsWordChar(s[i]))
            ++i;
        return i;
    }
    return b + 1;
}

// The items (words, quoted texts, groups, single characters) of s[b, e),
// blanks left out, as ranges.
std::vector<std::pair<std::size_t, std::size_t>> Items(const std::string& s, std::size_t b, std::size_t e)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = b; i < e;) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        std::size_t n = std::min(SkipItem(s, i), e);
        out.emplace_back(i, n);
        i = n;
    }
    return out;
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A column name as the translator gives it: a quoted one exact, another in
// upper case.
std::string NameOf(std::string_view item)
{
    if (item.size() >= 2 && item.front() == '"') {
        std::string name;
        for (std::size_t k = 1; k + 1 < item.size(); ++k) {
            name += item[k];
            if (item[k] == '"')
                ++k;
        }
        return name;
    }
    if (item.size() >= 2 && (item.front() == '`' || item.front() == '['))
        item = item.substr(1, item.size() - 2);
    return Upper(item);
}

bool IsClauseWord(const std::string& word)
{
    static const char* const words[] = {"CONSTRAINT", "PRIMARY",    "NOT", "NULL",      "UNIQUE", "CHECK",
                                        "DEFAULT",    "REFERENCES", "AS",  "GENERATED", "COLLATE"};
    for (const char* w : words)
        if (word == w)
            return true;
    return false;
}

// A declared type: its family and its length / precision and scale (-1:
// none given).
struct TypeInfo {
    enum Family { kText, kNumber, kDate, kLong, kRaw, kOther } family = kOther;
    long size = -1;
    long scale = -1;
};

TypeInfo Classify(const std::string& declared)
{
    TypeInfo info;
    const std::string upper = Upper(declared);
    std::size_t w = 0;
    while (w < upper.size() && IsWordChar(upper[w]))
        ++w;
    const std::string base = upper.substr(0, w);
    if (base == "VARCHAR2" || base == "VARCHAR" || base == "CHAR" || base == "NCHAR" || base == "NVARCHAR2" ||
        base == "CHARACTER")
        info.family = TypeInfo::kText;
    else if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL" || base == "INTEGER" || base == "INT" ||
             base == "SMALLINT" || base == "FLOAT" || base == "REAL" || base == "DOUBLE")
        info.family = TypeInfo::kNumber;
    else if (base == "DATE")
        info.family = TypeInfo::kDate;
    else if (base == "LONG")
        info.family = upper.find("RAW") != std::string::npos ? TypeInfo::kRaw : TypeInfo::kLong;
    else if (base == "RAW")
        info.family = TypeInfo::kRaw;
    const std::size_t open = upper.find('(');
    if (open != std::string::npos) {
        char* end = nullptr;
        info.size = std::strtol(upper.c_str() + open + 1, &end, 10);
        while (end && *end == ' ')
            ++end;
        if (end && *end == ',')
            info.scale = std::strtol(end + 1, nullptr, 10);
    }
    return info;
}

}  // namespace

int CVN_Logon::Impl::ModifyColumns(const CVN_Translation& tr, const std::string& table)
{
    sqlite3_stmt* st = nullptr;
    if (int code = PrepareInternal(
            "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", &st))
        return code;
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::string sql;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sql.empty())
        return Fail(CVN_NO_SUCH_TABLE, "table " + table + " does not exist");

    // The count of the table's rows that match `where`.
    auto count = [&](const std::string& where, long long* n) {
        const std::string q = "SELECT COUNT(*) FROM main." + cvn_quote_name(table) + " WHERE " + where;
        sqlite3_stmt* c = nullptr;
        if (int code = PrepareInternal(q.c_str(), &c))
            return code;
        const int rc = sqlite3_step(c);
        *n = rc == SQLITE_ROW ? sqlite3_column_int64(c, 0) : 0;
        sqlite3_finalize(c);
        return rc == SQLITE_ROW ? CVN_OK : FailSqlite(rc);
    };

    for (const CVN_ColumnChange& change : tr.column_changes) {
        // The column's element of the definition: name, type, default, rest.
        const std::size_t open = sql.find('(');
        const auto body = Items(sql, open + 1, SkipItem(sql, open) - 1);
        std::size_t eb = std::string::npos, ee = 0;
        for (std::size_t k = 0, start = 0; k <= body.size(); ++k) {
            if (k < body.size() && sql[body[k].first] != ',')
                continue;
            if (start < k &&
                NameOf(std::string_view(sql).substr(body[start].first, body[start].second - body[start].first)) ==
                    change.column) {
                eb = start;
                ee = k;
                break;
            }
            start = k + 1;
        }
        if (eb == std::string::npos)
            return Fail(CVN_INVALID_IDENTIFIER, "column " + change.column + " of " + table + " does not exist");
        std::size_t type_end = eb + 1, default_b = ee, default_e = ee;
        while (type_end < ee &&
               !IsClauseWord(Upper(
                   std::string_view(sql).substr(body[type_end].first, body[type_end].second - body[type_end].first))))
            ++type_end;
        for (std::size_t k = type_end; k < ee; ++k) {
            if (Upper(std::string_view(sql).substr(body[k].first, body[k].second - body[k].first)) == "DEFAULT") {
                default_b = k;
                default_e = k + 1;
                if (default_e < ee && (sql[body[default_e].first] == '-' || sql[body[default_e].first] == '+'))
                    ++default_e;
                if (default_e < ee)
                    ++default_e;
                break;
            }
        }
        auto text = [&](std::size_t from, std::size_t to) {
            return from >= to ? std::string() : sql.substr(body[from].first, body[to - 1].second - body[from].first);
        };
        const std::string old_type = text(eb + 1, type_end);
        const std::string quoted = cvn_quote_name(change.column);

        // The stored values must fit the new type.
        if (!change.type.empty()) {
            const TypeInfo from = Classify(old_type), to = Classify(change.type);
            long long n = 0;
            if (from.family != to.family) {
                if (int code = count(quoted + " IS NOT NULL", &n))
                    return code;
                if (n > 0)
                    return Fail(CVN_MODIFY_NOT_EMPTY, "column " + change.column + " holds values");
            } else if (to.family == TypeInfo::kText && to.size >= 0) {
                if (int code = count("length(" + quoted + ") > " + std::to_string(to.size), &n))
                    return code;
                if (n > 0)
                    return Fail(CVN_MODIFY_LENGTH,
                                "a value of " + change.column + " is longer than " + std::to_string(to.size));
            } else if (to.family == TypeInfo::kNumber && to.size >= 0) {
                const long to_scale = to.scale < 0 ? 0 : to.scale;
                const bool smaller =
                    from.size < 0 || to.size < from.size || (from.scale < 0 ? from.size < 0 : to_scale < from.scale);
                if (smaller) {
                    if (int code = count(quoted + " IS NOT NULL", &n))
                        return code;
                    if (n > 0)
                        return Fail(CVN_MODIFY_PRECISION, "column " + change.column + " holds values");
                }
            }
        }

        // The element rewritten: the new type and default in place of the old.
        std::string element = text(eb, eb + 1) + " " + (change.type.empty() ? old_type : change.type);
        if (!change.default_clause.empty())
            element += " " + change.default_clause;
        else if (default_b < ee)
            element += " " + text(default_b, default_e);
        const std::string rest_before = text(type_end, default_b);
        const std::string rest_after = text(default_e, ee);
        if (!rest_before.empty())
            element += " " + rest_before;
        if (!rest_after.empty())
            element += " " + rest_after;
        // A column that becomes numeric (it is empty, see above) refuses
        // text from now on; one that stops being numeric takes it again.
        if (!change.type.empty()) {
            const bool was = Classify(old_type).family == TypeInfo::kNumber;
            const bool is = Classify(change.type).family == TypeInfo::kNumber;
            const std::string check = CVN_NumberCheck(change.column);
            const std::size_t at = element.find(check);
            if (is && !was && at == std::string::npos)
                element += " " + check;
            if (!is && at != std::string::npos) {
                const std::size_t from = at > 0 && element[at - 1] == ' ' ? at - 1 : at;
                element.erase(from, at + check.size() - from);
            }
        }
        const std::size_t cut_b = body[eb].first, cut_e = body[ee - 1].second;
        sql = sql.substr(0, cut_b) + element + sql.substr(cut_e);
    }

    // The definition replaced in the engine's catalogue; the schema cookie
    // moves on, so that every connection reads the definition again.
    if (int code = ExecInternal("PRAGMA writable_schema = ON"))
        return code;
    int code = PrepareInternal(
        "UPDATE main.sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2 COLLATE NOCASE", &st);
    if (code == CVN_OK) {
        sqlite3_bind_text(st, 1, sql.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, table.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            code = FailSqlite(rc);
    }
    long long version = 0;
    if (code == CVN_OK && (code = PrepareInternal("PRAGMA main.schema_version", &st)) == CVN_OK) {
        if (sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        code = ExecInternal(("PRAGMA main.schema_version = " + std::to_string(version + 1)).c_str());
    }
    const int off = ExecInternal("PRAGMA writable_schema = OFF");
    // Kept statements that compare without the number check may compare a
    // column that takes text now.
    for (std::size_t k = cache.size(); k-- > 0;)
        if (cache[k].numbers_only) {
            sqlite3_finalize(cache[k].stmt);
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(k));
        }
    return code != CVN_OK ? code : off;
}

std::vector<std::size_t> CVN_Logon::Impl::NumbersOnly(const CVN_Translation& tr, const std::vector<std::string>& engine,
                                                      const std::vector<std::size_t>& which)
{
    if (which.empty() || tr.statements.size() != 1)
        return {};
    // A nested query could name its own column as a compared column of the
    // statement (a derived table, a WITH): the checks stay.
    const std::string upper = Upper(tr.statements[0]);
    std::size_t selects = 0;
    for (std::size_t at = upper.find("SELECT"); at != std::string::npos; at = upper.find("SELECT", at + 6))
        ++selects;
    if (selects > ((tr.flags & CVN_TR_QUERY) ? 1u : 0u))
        return {};
    struct Table {
        std::string sql;
        std::vector<std::pair<std::string, std::string>> columns;  // name, declared type
    };
    std::vector<Table> tables;
    for (std::size_t k = 0; k < tr.names.size(); ++k) {
        const CVN_NameRef& n = tr.names[k];
        if (n.use == CVN_NAME_SEQUENCE)
            continue;
        if (n.use != CVN_NAME_TABLE || !n.link.empty() || n.statement != 0)
            return {};
        const std::string& name = engine.empty() ? n.name : engine.at(k);
        Table table;
        sqlite3_stmt* st = nullptr;
        if (PrepareInternal("SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                            &st))
            return {};
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            table.sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (table.sql.empty())
            return {};  // a view, or no table of the main database
        if (PrepareInternal("SELECT name, type FROM main.pragma_table_info(?1)", &st))
            return {};
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* column = sqlite3_column_text(st, 0);
            const unsigned char* type = sqlite3_column_text(st, 1);
            table.columns.emplace_back(column ? reinterpret_cast<const char*>(column) : "",
                                       type ? reinterpret_cast<const char*>(type) : "");
        }
        sqlite3_finalize(st);
        tables.push_back(std::move(table));
    }
    std::vector<std::size_t> out;
    for (std::size_t k : which) {
        const std::string column = Upper(tr.numeric_binds.at(k).column);
        bool found = false, numbers = !column.empty();
        for (const Table& table : tables)
            for (const auto& [name, type] : table.columns)
                if (Upper(name) == column) {
                    found = true;
                    numbers =
                        numbers && CVN_IsNumberType(type) && table.sql.find(CVN_NumberCheck(name)) != std::string::npos;
                }
        if (found && numbers)
            out.push_back(k);
    }
    return out;
}

// What Describe reports for select-list items the engine gives no declared
// type for (expressions, the ROWID pseudo-column): their text as written in
// the Corvan statement, and a kind guessed from that text so that a caller
// sizing its buffers by the display size gets room for the value.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cvn_internal.h"

namespace {

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// The index after the literal, quoted name or comment starting at s[i], or i
// when none starts there.
std::size_t SkipQuoted(std::string_view s, std::size_t i)
{
    const std::size_t n = s.size();
    if (s[i] == '\'' || s[i] == '"') {
        const char q = s[i];
        std::size_t j = i + 1;
        while (j < n) {
            if (s[j] == q) {
                if (q == '\'' && j + 1 < n && s[j + 1] == '\'') {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (s.compare(i, 2, "--") == 0) {
        std::size_t e = s.find('\n', i);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (s.compare(i, 2, "/*") == 0) {
        std::size_t e = s.find("*/", i + 2);
        return e == std::string_view::npos ? n : e + 2;
    }
    return i;
}

// True when the word `w` (upper case) starts at s[i] as a whole word.
bool WordAt(std::string_view s, std::size_t i, const char* w)
{
    const std::size_t len = std::strlen(w);
    if (i + len > s.size() || (i > 0 && IsWordChar(s[i - 1])))
        return false;
    for (std::size_t k = 0; k < len; ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k])
            return false;
    return i + len == s.size() || !IsWordChar(s[i + len]);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Calls each(k) for the indexes k of `s` at the top level of parentheses,
// outside literals, quoted names and comments, until it answers false.
template <class Each>
void TopLevel(std::string_view s, std::size_t from, Each each)
{
    int depth = 0;
    for (std::size_t i = from; i < s.size();) {
        const std::size_t q = SkipQuoted(s, i);
        if (q != i) {
            i = q;
            continue;
        }
        if (s[i] == '(') {
            ++depth;
        } else if (s[i] == ')') {
            --depth;
        } else if (depth == 0 && !each(i)) {
            return;
        }
        ++i;
    }
}

// The index just after the leading SELECT of a query (after "(" and
// comments, and a DISTINCT, UNIQUE or ALL), or npos.
std::size_t SelectListStart(std::string_view s)
{
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '('))
            ++i;
        const std::size_t q = i < s.size() ? SkipQuoted(s, i) : i;
        if (q == i || s[i] == '\'' || s[i] == '"')
            break;
        i = q;
    }
    if (!WordAt(s, i, "SELECT"))
        return std::string_view::npos;
    i += 6;
    for (const char* w : {"DISTINCT", "UNIQUE", "ALL"}) {
        std::size_t k = i;
        while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k])))
            ++k;
        if (WordAt(s, k, w))
            return k + std::strlen(w);
    }
    return i;
}

// The kind of the identifier chain `item` (a column reference): 'R' for
// ROWID, else 'C'; 0 when it is no plain chain.
char ChainKind(std::string_view item, std::string* column)
{
    if (item.empty())
        return 0;
    for (std::size_t i = 0; i < item.size(); ++i) {
        char c = item[i];
        if (!(IsWordChar(c) || c == '.'))
            return 0;
    }
    if (!std::isalpha(static_cast<unsigned char>(item[0])))
        return 0;
    std::size_t dot = item.rfind('.');
    std::string_view last = dot == std::string_view::npos ? item : item.substr(dot + 1);
    *column = cvn_upper(last);
    return *column == "ROWID" ? 'R' : *column == "SYSDATE" ? 'D' : 'C';
}

bool IsNumberLiteral(std::string_view item)
{
    if (!item.empty() && (item[0] == '-' || item[0] == '+'))
        item.remove_prefix(1);
    bool digit = false;
    for (char c : item) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != '.' && c != 'E' && c != 'e')
            return false;
    }
    return digit;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

}  // namespace

std::vector<std::string> cvn_select_items(std::string_view sql)
{
    std::vector<std::string> items;
    const std::size_t start = SelectListStart(sql);
    if (start == std::string_view::npos)
        return items;
    std::size_t from = start;
    bool ended = false;
    TopLevel(sql, start, [&](std::size_t k) {
        if (sql[k] == ',') {
            items.emplace_back(Trim(sql.substr(from, k - from)));
            from = k + 1;
        } else if (WordAt(sql, k, "FROM") || WordAt(sql, k, "INTO")) {
            items.emplace_back(Trim(sql.substr(from, k - from)));
            ended = true;
            return false;
        }
        return true;
    });
    if (!ended)
        items.emplace_back(Trim(sql.substr(from)));
    return items;
}

std::vector<std::string> cvn_from_tables(std::string_view sql)
{
    std::vector<std::string> tables;
    std::size_t from = std::string_view::npos;
    TopLevel(sql, 0, [&](std::size_t k) {
        if (WordAt(sql, k, "FROM")) {
            from = k + 4;
            return false;
        }
        return true;
    });
    if (from == std::string_view::npos)
        return tables;
    std::size_t item = from;
    auto take = [&](std::size_t end) {
        std::string_view t = Trim(sql.substr(item, end - item));
        std::size_t e = 0;
        while (e < t.size() && (IsWordChar(t[e]) || t[e] == '.'))
            ++e;
        std::string_view name = t.substr(0, e);
        std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos)
            name = name.substr(dot + 1);
        if (!name.empty())
            tables.push_back(cvn_upper(name));
    };
    TopLevel(sql, from, [&](std::size_t k) {
        if (sql[k] == ',') {
            take(k);
            item = k + 1;
            return true;
        }
        for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "START", "CONNECT", "UNION", "MINUS", "INTERSECT"})
            if (WordAt(sql, k, w)) {
                take(k);
                item = std::string_view::npos;
                return false;
            }
        return true;
    });
    if (item != std::string_view::npos)
        take(sql.size());
    return tables;
}

char cvn_item_kind(std::string_view item, std::string* column)
{
    item = Trim(item);
    column->clear();
    if (item.empty())
        return '?';
    if (IsNumberLiteral(item))
        return 'N';
    if (char chain = ChainKind(item, column))
        return chain;
    // Top-level operators decide an expression's kind: text for "||",
    // numbers for arithmetic without a date in it.
    bool concat = false, arithmetic = false;
    std::size_t open = std::string_view::npos;
    TopLevel(item, 0, [&](std::size_t k) {
        const char c = item[k];
        if (c == '|' && k + 1 < item.size() && item[k + 1] == '|')
            concat = true;
        else if ((c == '+' || c == '-' || c == '*' || c == '/') && k > 0)
            arithmetic = true;
        return true;
    });
    if (concat)
        return '?';
    if (arithmetic) {
        const std::string upper = cvn_upper(item);
        bool dated = upper.find("SYSDATE") != std::string::npos || upper.find("TO_DATE") != std::string::npos;
        return dated ? '?' : 'N';
    }
    // A call: the function's name decides, or its first argument's kind.
    open = item.find('(');
    if (open == std::string_view::npos || item.back() != ')')
        return '?';
    const std::string name = cvn_upper(Trim(item.substr(0, open)));
    if (OneOf(name, {"COUNT", "SUM", "AVG", "LENGTH", "LENGTHB", "INSTR", "INSTRB", "ABS", "MOD", "CEIL", "FLOOR",
                     "SIGN", "SQRT", "POWER", "EXP", "LN", "LOG", "TO_NUMBER", "VSIZE", "STDDEV", "VARIANCE",
                     "ASCII", "MONTHS_BETWEEN"}))
        return 'N';
    if (OneOf(name, {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "NEW_TIME"}))
        return 'D';
    if (OneOf(name, {"MIN", "MAX", "NVL", "GREATEST", "LEAST", "TRUNC", "ROUND"})) {
        std::string_view args = item.substr(open + 1, item.size() - open - 2);
        std::size_t end = args.size();
        TopLevel(args, 0, [&](std::size_t k) {
            if (args[k] == ',') {
                end = k;
                return false;
            }
            return true;
        });
        std::string_view first = Trim(args.substr(0, end));
        for (const char* w : {"DISTINCT", "ALL"})
            if (WordAt(first, 0, w))
                first = Trim(first.substr(std::strlen(w)));
        char kind = cvn_item_kind(first, column);
        return kind == 'R' ? '?' : kind;
    }
    return '?';
}

int cvn_sql_function(std::string_view sql)
{
    std::size_t i = 0;
    for (;;) {
        while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
            ++i;
        const std::size_t q = i < sql.size() ? SkipQuoted(sql, i) : i;
        if (q == i || sql[i] == '\'' || sql[i] == '"')
            break;
        i = q;
    }
    static const struct {
        const char* word;
        int code;
    } kWords[] = {{"INSERT", CVN_SQL_INSERT},       {"SELECT", CVN_SQL_SELECT},   {"WITH", CVN_SQL_SELECT},
                  {"UPDATE", CVN_SQL_UPDATE},       {"DELETE", CVN_SQL_DELETE},   {"CREATE", CVN_SQL_CREATE},
                  {"ALTER", CVN_SQL_ALTER},         {"DROP", CVN_SQL_DROP},       {"GRANT", CVN_SQL_GRANT},
                  {"REVOKE", CVN_SQL_GRANT},        {"ANALYZE", CVN_SQL_ANALYZE}, {"TRUNCATE", CVN_SQL_TRUNCATE},
                  {"COMMIT", CVN_SQL_COMMIT},       {"ROLLBACK", CVN_SQL_ROLLBACK}, {"SAVEPOINT", CVN_SQL_SAVEPOINT},
                  {"BEGIN", CVN_SQL_BLOCK},         {"DECLARE", CVN_SQL_BLOCK}};
    for (const auto& w : kWords)
        if (WordAt(sql, i, w.word))
            return w.code;
    return CVN_SQL_OTHER;
}

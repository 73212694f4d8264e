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
#include "cvn_scan.h"

namespace {

// The index just after the leading SELECT of a query (after "(" and
// comments, and a DISTINCT, UNIQUE or ALL), or npos.
std::size_t SelectListStart(std::string_view s)
{
    // A query that opens with WITH has no SELECT here, so the caller gets npos and reports no
    // items.
    std::size_t i = cvn_skip_blanks(s, 0, true);
    if (!cvn_word_at(s, i, "SELECT"))
        return std::string_view::npos;
    i += 6;
    for (const char* w : {"DISTINCT", "UNIQUE", "ALL"}) {
        // A separate index probes past the blanks, so i still points just after SELECT when none
        // of the three words follows.
        std::size_t k = i;
        while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k])))
            ++k;
        if (cvn_word_at(s, k, w))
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
        if (!(cvn_is_word_char(c) || c == '.'))
            return 0;
    }
    // A chain must begin with a letter, so text such as "1a" is refused even though it may consist
    // of word characters.
    if (!std::isalpha(static_cast<unsigned char>(item[0])))
        return 0;
    std::size_t dot = item.rfind('.');
    std::string_view last = dot == std::string_view::npos ? item : item.substr(dot + 1);
    *column = cvn_upper(last);
    // SYSDATE has the shape of a column but yields 'D'. *column receives only the last part in
    // upper case: "e.rowid" gives 'R' with "ROWID", "hr.emp.sal" gives 'C' with "SAL".
    return *column == "ROWID" ? 'R' : *column == "SYSDATE" ? 'D' : 'C';
}

// Drops one leading sign, then accepts only digits, "." and the exponent letter. "-1.5E3" passes;
// "1E-3" fails on its inner minus, but the arithmetic test in cvn_item_kind still makes it 'N'.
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
    // Without a required digit, a column named E would count as a number instead of reaching
    // ChainKind.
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

// Cuts the select list at its top-level commas and trims each piece, keeping the text as written:
// "SELECT a, f(b, c) FROM t" gives "a" and "f(b, c)". The result is empty when the text has no
// leading SELECT.
std::vector<std::string> cvn_select_items(std::string_view sql)
{
    std::vector<std::string> items;
    const std::size_t start = SelectListStart(sql);
    if (start == std::string_view::npos)
        return items;
    std::size_t from = start;
    bool ended = false;
    cvn_top_level(sql, start, [&](std::size_t k) {
        if (sql[k] == ',') {
            items.emplace_back(cvn_trim(sql.substr(from, k - from)));
            from = k + 1;
        } else if (cvn_word_at(sql, k, "FROM") || cvn_word_at(sql, k, "INTO")) {
            // FROM or INTO closes the last item, and returning false stops the scan so that commas
            // in later clauses add nothing.
            items.emplace_back(cvn_trim(sql.substr(from, k - from)));
            ended = true;
            return false;
        }
        return true;
    });
    // A list with neither FROM nor INTO runs to the end of the text.
    if (!ended)
        items.emplace_back(cvn_trim(sql.substr(from)));
    return items;
}

// Finds the first top-level FROM, whatever the statement begins with, then splits what follows at
// top-level commas. Names come back in upper case, without schema or alias, in the order written
// and with duplicates kept.
std::vector<std::string> cvn_from_tables(std::string_view sql)
{
    std::vector<std::string> tables;
    std::size_t from = std::string_view::npos;
    cvn_top_level(sql, 0, [&](std::size_t k) {
        if (cvn_word_at(sql, k, "FROM")) {
            from = k + 4;
            return false;
        }
        return true;
    });
    if (from == std::string_view::npos)
        return tables;
    std::size_t item = from;
    auto take = [&](std::size_t end) {
        std::string_view t = cvn_trim(sql.substr(item, end - item));
        // Only the leading run of word characters and dots is the name, so "hr.emp e" becomes
        // "EMP". A subquery starts with "(", which leaves the name empty and adds no entry.
        std::size_t e = 0;
        while (e < t.size() && (cvn_is_word_char(t[e]) || t[e] == '.'))
            ++e;
        std::string_view name = t.substr(0, e);
        std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos)
            name = name.substr(dot + 1);
        if (!name.empty())
            tables.push_back(cvn_upper(name));
    };
    cvn_top_level(sql, from, [&](std::size_t k) {
        if (sql[k] == ',') {
            take(k);
            item = k + 1;
            return true;
        }
        for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "START", "CONNECT", "UNION", "MINUS", "INTERSECT"})
            if (cvn_word_at(sql, k, w)) {
                take(k);
                // Marks the last table as already taken; otherwise the check after the scan would
                // take it again with the rest of the statement.
                item = std::string_view::npos;
                return false;
            }
        return true;
    });
    if (item != std::string_view::npos)
        take(sql.size());
    return tables;
}

// Returns 'N' for a number, 'D' for a date, 'R' for ROWID, 'C' for a column named in *column, and
// '?' when the text does not decide. The tests run from the plainest form to calls, and the first
// that fits wins.
char cvn_item_kind(std::string_view item, std::string* column)
{
    item = cvn_trim(item);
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
    // Only top-level operators count, so the star of COUNT(*) is not arithmetic. An operator at
    // index 0 is a sign and is ignored too.
    cvn_top_level(item, 0, [&](std::size_t k) {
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
        // Date arithmetic can yield a date (SYSDATE + 1) or a number (one date minus another), so
        // it stays '?'. The search covers the whole text, nested calls included.
        const std::string upper = cvn_upper(item);
        bool dated = upper.find("SYSDATE") != std::string::npos || upper.find("TO_DATE") != std::string::npos;
        return dated ? '?' : 'N';
    }
    // A call: the function's name decides, or its first argument's kind.
    open = item.find('(');
    if (open == std::string_view::npos || item.back() != ')')
        return '?';
    const std::string name = cvn_upper(cvn_trim(item.substr(0, open)));
    if (OneOf(name, {"COUNT", "SUM",       "AVG",   "LENGTH", "LENGTHB",  "INSTR", "INSTRB",        "ABS",
                     "MOD",   "CEIL",      "FLOOR", "SIGN",   "SQRT",     "POWER", "EXP",           "LN",
                     "LOG",   "TO_NUMBER", "VSIZE", "STDDEV", "VARIANCE", "ASCII", "MONTHS_BETWEEN"}))
        return 'N';
    if (OneOf(name, {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "NEW_TIME"}))
        return 'D';
    // These functions return the type of their first argument: TRUNC(SYSDATE) gives 'D', and
    // NVL(comm, 0) gives 'C' with *column set to "COMM".
    if (OneOf(name, {"MIN", "MAX", "NVL", "GREATEST", "LEAST", "TRUNC", "ROUND"})) {
        // The length leaves out both parentheses: in "MAX(sal)" open is 3 and the size 8, so 3
        // characters remain. It cannot wrap below zero, because the item is known to end with ")"
        // after the opening one.
        std::string_view args = item.substr(open + 1, item.size() - open - 2);
        std::size_t end = args.size();
        cvn_top_level(args, 0, [&](std::size_t k) {
            if (args[k] == ',') {
                end = k;
                return false;
            }
            return true;
        });
        std::string_view first = cvn_trim(args.substr(0, end));
        for (const char* w : {"DISTINCT", "ALL"})
            if (cvn_word_at(first, 0, w))
                first = cvn_trim(first.substr(std::strlen(w)));
        // The argument is shorter than the item, so the recursion ends; an empty argument gives
        // '?'.
        char kind = cvn_item_kind(first, column);
        // A ROWID inside a call is not reported as the pseudo-column itself, though *column still
        // holds "ROWID".
        return kind == 'R' ? '?' : kind;
    }
    return '?';
}

// Classifies a statement by its first word alone. WITH counts as a select, REVOKE shares the code
// of GRANT, and BEGIN and DECLARE both mean a block; empty text or another word gives
// CVN_SQL_OTHER.
int cvn_sql_function(std::string_view sql)
{
    const std::size_t i = cvn_skip_blanks(sql, 0, true);
    static const struct {
        const char* word;
        int code;
    } kWords[] = {{"INSERT", CVN_SQL_INSERT}, {"SELECT", CVN_SQL_SELECT},     {"WITH", CVN_SQL_SELECT},
                  {"UPDATE", CVN_SQL_UPDATE}, {"DELETE", CVN_SQL_DELETE},     {"CREATE", CVN_SQL_CREATE},
                  {"ALTER", CVN_SQL_ALTER},   {"DROP", CVN_SQL_DROP},         {"GRANT", CVN_SQL_GRANT},
                  {"REVOKE", CVN_SQL_GRANT},  {"ANALYZE", CVN_SQL_ANALYZE},   {"TRUNCATE", CVN_SQL_TRUNCATE},
                  {"COMMIT", CVN_SQL_COMMIT}, {"ROLLBACK", CVN_SQL_ROLLBACK}, {"SAVEPOINT", CVN_SQL_SAVEPOINT},
                  {"BEGIN", CVN_SQL_BLOCK},   {"DECLARE", CVN_SQL_BLOCK}};
    for (const auto& w : kWords)
        if (cvn_word_at(sql, i, w.word))
            return w.code;
    return CVN_SQL_OTHER;
}

// Translator from the Corvan SQL dialect to the embedded engine's SQL.
//
// It works on tokens in three steps: lexing (comments dropped), local
// rewrites that need one or two neighbouring tokens (SYSDATE, NEXTVAL,
// name@link, NVL, MINUS, identifiers with '#', the empty text), then a
// statement-level rewrite that knows clauses: owners stripped from table
// names, outer joins written with (+), ROWNUM limits, CONNECT BY
// hierarchies, ROWID, real division, and the data definition statements the
// engine does not have. Everything it does not know passes unchanged.
#include "cvn_dialect.h"

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "cvn_codes.h"
#include "cvn_internal.h"

namespace {

enum class T { kIdent, kQuoted, kString, kNumber, kParam, kOp, kRaw };

struct Tok {
    T kind;
    std::string text;
    bool link = false;  // a database link used as schema qualifier
};
using Toks = std::vector<Tok>;

struct Failure {
    std::string reason;
};
[[noreturn]] void Fail(std::string reason)
{
    throw Failure{std::move(reason)};
}

bool IsIdentStart(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

bool Is(const Tok& t, const char* kw)
{
    if (t.kind != T::kIdent)
        return false;
    std::size_t n = std::strlen(kw);
    if (t.text.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(t.text[i])) != kw[i])
            return false;
    return true;
}
bool IsOp(const Tok& t, const char* op)
{
    return t.kind == T::kOp && t.text == op;
}
bool IsName(const Tok& t)
{
    return t.kind == T::kIdent || t.kind == T::kQuoted;
}

Tok Raw(std::string text)
{
    return Tok{T::kRaw, std::move(text)};
}
Tok Op(const char* text)
{
    return Tok{T::kOp, text};
}
Tok Ident(std::string text)
{
    return Tok{T::kIdent, std::move(text)};
}

// The bare name of an identifier token (quotes removed, unquoted upper case).
std::string NameOf(const Tok& t)
{
    if (t.kind == T::kQuoted)
        return t.text.substr(1, t.text.size() - 2);
    return cvn_upper(t.text);
}

Toks Lex(std::string_view s)
{
    Toks out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos)
                Fail("unterminated comment");
            i = end + 2;
        } else if (c == '\'') {
            std::size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    Fail("unterminated text literal");
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.push_back({T::kString, std::string(s.substr(i, j + 1 - i))});
            i = j + 1;
        } else if (c == '"') {
            std::size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos || end == i + 1)
                Fail("unterminated or empty quoted name");
            out.push_back({T::kQuoted, std::string(s.substr(i, end + 1 - i))});
            i = end + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            if (j < n && s[j] == '.') {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
                    ++j;
            }
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (s[k] == '+' || s[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(s[j])))
                        ++j;
                }
            }
            out.push_back({T::kNumber, std::string(s.substr(i, j - i))});
            i = j;
        } else if (IsIdentStart(c)) {
            std::size_t j = i + 1;
            while (j < n && IsIdentChar(static_cast<unsigned char>(s[j])))
                ++j;
            out.push_back({T::kIdent, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == ':' && i + 1 < n && IsIdentChar(static_cast<unsigned char>(s[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && IsIdentChar(static_cast<unsigned char>(s[j])))
                ++j;
            out.push_back({T::kParam, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '(') {
            // The outer-join marker "(+)" may hold blanks.
            std::size_t j = i + 1;
            while (j < n && s[j] == ' ')
                ++j;
            if (j < n && s[j] == '+') {
                std::size_t k = j + 1;
                while (k < n && s[k] == ' ')
                    ++k;
                if (k < n && s[k] == ')') {
                    out.push_back(Op("(+)"));
                    i = k + 1;
                    continue;
                }
            }
            out.push_back(Op("("));
            ++i;
        } else {
            static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^="};
            bool done = false;
            for (const char* op : two)
                if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) {
                    out.push_back(Op(op));
                    i += 2;
                    done = true;
                    break;
                }
            if (done)
                continue;
            if (std::strchr("),.;+-*/=<>%@|?[]&!^~", static_cast<char>(c)) == nullptr)
                Fail(std::string("unexpected character '") + static_cast<char>(c) + "'");
            out.push_back({T::kOp, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return out;
}

std::string Join(const Toks& t)
{
    std::string s;
    s.reserve(t.size() * 8);
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Tok& cur = t[k];
        if (k > 0) {
            const Tok& prev = t[k - 1];
            bool tight = IsOp(prev, "(") || IsOp(prev, ".") || IsOp(cur, ")") || IsOp(cur, ",") || IsOp(cur, ".") ||
                (IsOp(cur, "(") && (IsName(prev) || prev.kind == T::kRaw));
            if (!tight)
                s.push_back(' ');
        }
        s += cur.text;
    }
    return s;
}

std::size_t Match(const Toks& t, std::size_t open, std::size_t end)
{
    int depth = 0;
    for (std::size_t i = open; i < end; ++i) {
        if (IsOp(t[i], "("))
            ++depth;
        else if (IsOp(t[i], ")") && --depth == 0)
            return i;
    }
    Fail("unbalanced parentheses");
}

void Append(Toks* out, const Toks& more)
{
    out->insert(out->end(), more.begin(), more.end());
}

struct Ctx {
    std::vector<std::string> links;
    std::uint32_t flags = 0;
    int ctes = 0;
};

// ---------------------------------------------------------------------------
// Local rewrites.

Toks Local(const Toks& in, Ctx& ctx)
{
    Toks out;
    out.reserve(in.size() + 8);
    static const struct {
        const char* from;
        const char* to;
    } renames[] = {{"NVL", "ifnull"},     {"GREATEST", "max"}, {"LEAST", "min"},
                   {"SUBSTRB", "substr"}, {"INSTRB", "instr"}, {"LENGTHB", "length"}};
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Tok& t = in[i];
        bool after_dot = !out.empty() && IsOp(out.back(), ".");
        bool before_paren = i + 1 < in.size() && IsOp(in[i + 1], "(");
        if (t.kind == T::kIdent && t.text.find('#') != std::string::npos) {
            out.push_back({T::kQuoted, "\"" + t.text + "\""});
        } else if (t.kind == T::kString && t.text == "''") {
            out.push_back(Ident("NULL"));  // the Corvan server treats the empty text as NULL
        } else if (IsOp(t, "^=")) {
            out.push_back(Op("<>"));
        } else if (IsOp(t, "@")) {
            if (out.empty() || !IsName(out.back()) || i + 1 >= in.size() || in[i + 1].kind != T::kIdent)
                Fail("a database link is written name@link");
            std::string link = cvn_upper(in[++i].text);
            while (i + 2 < in.size() && IsOp(in[i + 1], ".") && in[i + 2].kind == T::kIdent) {
                link += "." + cvn_upper(in[i + 2].text);
                i += 2;
            }
            Tok name = out.back();
            out.pop_back();
            if (out.size() >= 2 && IsOp(out.back(), ".") && IsName(out[out.size() - 2]))
                out.resize(out.size() - 2);
            Tok schema{T::kQuoted, "\"" + link + "\"", true};
            out.push_back(schema);
            out.push_back(Op("."));
            out.push_back(name);
            bool known = false;
            for (const auto& l : ctx.links)
                known = known || l == link;
            if (!known)
                ctx.links.push_back(link);
        } else if (Is(t, "SYSDATE") && !after_dot && !before_paren) {
            out.push_back(Raw("datetime('now','localtime')"));
        } else if ((Is(t, "NEXTVAL") || Is(t, "CURRVAL")) && after_dot && out.size() >= 2 &&
                   IsName(out[out.size() - 2])) {
            std::string seq = NameOf(out[out.size() - 2]);
            out.resize(out.size() - 2);
            if (out.size() >= 2 && IsOp(out.back(), ".") && IsName(out[out.size() - 2]))
                out.resize(out.size() - 2);
            if (seq.find('\'') != std::string::npos)
                Fail("bad sequence name");
            bool next = Is(t, "NEXTVAL");
            if (next)
                ctx.flags |= CVN_TR_WRITES;
            out.push_back(Raw(std::string(next ? "cvn_nextval('" : "cvn_currval('") + seq + "')"));
        } else if (Is(t, "MINUS") && !after_dot) {
            out.push_back(Ident("EXCEPT"));
        } else {
            bool renamed = false;
            if (t.kind == T::kIdent && before_paren && !after_dot)
                for (const auto& r : renames)
                    if (Is(t, r.from)) {
                        out.push_back(Ident(r.to));
                        renamed = true;
                        break;
                    }
            if (renamed)
                continue;
            // owner.table.column: the owner goes (tables live in one name space).
            if (IsName(t) && out.size() >= 4 && IsOp(out.back(), ".") && IsName(out[out.size() - 2]) &&
                IsOp(out[out.size() - 3], ".") && IsName(out[out.size() - 4]) && !out[out.size() - 4].link &&
                !(out.size() >= 5 && IsOp(out[out.size() - 5], "."))) {
                out.erase(out.end() - 4, out.end() - 2);
            }
            out.push_back(t);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Values as the server computes them: a number compared with text compares
// numbers, text in arithmetic must be a number, and a concatenation leaves
// out its NULL operands.

bool IsKeyword(const Tok& t)
{
    static const char* const words[] = {
        "AND",   "OR",   "NOT",   "NULL",   "IS",        "IN",    "LIKE",   "BETWEEN", "EXISTS", "CASE",   "WHEN",
        "THEN",  "ELSE", "END",   "ESCAPE", "TRUE",      "FALSE", "SELECT", "FROM",    "WHERE",  "AS",     "DISTINCT",
        "ALL",   "ANY",  "SOME",  "ON",     "BY",        "SET",   "VALUES", "PRIOR",   "HAVING", "GROUP",  "ORDER",
        "ASC",   "DESC", "UNION", "EXCEPT", "INTERSECT", "JOIN",  "INTO",   "LEVEL",   "ROWNUM", "ROWID",  "UNIQUE",
        "USING", "LEFT", "INNER", "OUTER",  "CROSS",     "WITH",  "START",  "CONNECT", "UPDATE", "DELETE", "INSERT"};
    if (t.kind != T::kIdent)
        return false;
    for (const char* w : words)
        if (Is(t, w))
            return true;
    return false;
}

bool IsComparison(const Tok& t)
{
    return IsOp(t, "=") || IsOp(t, "<>") || IsOp(t, "!=") || IsOp(t, "<") || IsOp(t, ">") || IsOp(t, "<=") ||
        IsOp(t, ">=");
}
bool IsArithmetic(const Tok& t)
{
    return IsOp(t, "+") || IsOp(t, "-") || IsOp(t, "*") || IsOp(t, "/");
}

// Start of a plain column reference ([table .] column) ending at t[end - 1],
// or npos when the tokens there are not one.
std::size_t ColumnRefStart(const Toks& t, std::size_t end)
{
    if (end == 0 || !IsName(t[end - 1]) || IsKeyword(t[end - 1]) || t[end - 1].kind == T::kRaw)
        return std::string::npos;
    std::size_t b = end - 1;
    while (b >= 2 && IsOp(t[b - 1], ".") && IsName(t[b - 2]) && !t[b - 2].link)
        b -= 2;
    if (b >= 1 && (IsOp(t[b - 1], ".") || t[b - 1].kind == T::kParam))
        return std::string::npos;
    return b;
}

// End of a plain column reference starting at t[b], or npos.
std::size_t ColumnRefEnd(const Toks& t, std::size_t b)
{
    if (b >= t.size() || !IsName(t[b]) || IsKeyword(t[b]))
        return std::string::npos;
    if (b > 0 && IsOp(t[b - 1], "."))
        return std::string::npos;
    std::size_t e = b + 1;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1]))
        e += 2;
    if (e < t.size() && (IsOp(t[e], "(") || IsOp(t[e], "(+)") || IsOp(t[e], ".")))
        return std::string::npos;
    return e;
}

// "cvn_numchk(column) AND": the check comes first, so that it runs whatever
// the comparison gives.
Toks CheckOf(const Toks& column)
{
    Toks out{Ident("cvn_numchk"), Op("(")};
    Append(&out, column);
    out.push_back(Op(")"));
    out.push_back(Ident("AND"));
    return out;
}

// The placeholder number of a ":n" token, 0 for another name.
int PlaceholderNumber(const Tok& t)
{
    if (t.kind != T::kParam || t.text.size() < 2 || t.text.size() > 7)
        return 0;
    int n = 0;
    for (std::size_t k = 1; k < t.text.size(); ++k) {
        if (t.text[k] < '0' || t.text[k] > '9')
            return 0;
        n = n * 10 + (t.text[k] - '0');
    }
    return n;
}

bool Operator(const Tok& t)
{
    return IsArithmetic(t) || IsOp(t, "||") || IsOp(t, ".") || IsOp(t, "(") || IsOp(t, "(+)");
}

// "column op :n" or ":n op column" starting at t[b] (before: what precedes
// it): appends "/*cvn{n*/ column /*op*/ op :n /*}*/" (the column first, the
// operator turned round when it came second) to *out and returns the end;
// npos when the tokens there are not such a comparison. The call
// interface finds the marks (see CVN_ExtractNumericBinds).
std::size_t MarkPlaceholderComparison(const Toks& t, std::size_t b, const Toks& before, Toks* out)
{
    if (!before.empty() && (IsArithmetic(before.back()) || IsOp(before.back(), "||")))
        return std::string::npos;
    Toks column;
    Tok op, param;
    std::size_t end = 0;
    if (const std::size_t e = ColumnRefEnd(t, b); e != std::string::npos && e + 1 < t.size() && IsComparison(t[e]) &&
        PlaceholderNumber(t[e + 1]) > 0 && !(e + 2 < t.size() && Operator(t[e + 2]))) {
        column.assign(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e));
        op = t[e];
        param = t[e + 1];
        end = e + 2;
    } else if (PlaceholderNumber(t[b]) > 0 && b + 2 < t.size() && IsComparison(t[b + 1])) {
        const std::size_t ce = ColumnRefEnd(t, b + 2);
        if (ce == std::string::npos || (ce < t.size() && Operator(t[ce])))
            return std::string::npos;
        column.assign(t.begin() + static_cast<std::ptrdiff_t>(b + 2), t.begin() + static_cast<std::ptrdiff_t>(ce));
        static const struct {
            const char* from;
            const char* to;
        } turned[] = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
        op = t[b + 1];
        for (const auto& r : turned)
            if (IsOp(op, r.from)) {
                op = Op(r.to);
                break;
            }
        param = t[b];
        end = ce;
    } else {
        return std::string::npos;
    }
    for (const Tok& c : column)
        if (c.text.find("*/") != std::string::npos || c.link)
            return std::string::npos;
    out->push_back(Raw("/*cvn{" + std::to_string(PlaceholderNumber(param)) + "*/"));
    Append(out, column);
    out->push_back(Raw("/*op*/"));
    out->push_back(op);
    out->push_back(param);
    out->push_back(Raw("/*}*/"));
    return end;
}

// "column [NOT] IN (n1, n2, ...)" with number literals only, starting at
// t[b]: *out gets "([cvn_numchk(column) AND] [NOT] (column = CAST(n1 AS
// NUMERIC) OR ...))" and the end of the list is returned; npos otherwise.
std::size_t NumberListEnd(const Toks& t, std::size_t b, bool checks, Toks* out)
{
    const std::size_t e = ColumnRefEnd(t, b);
    if (e == std::string::npos)
        return e;
    std::size_t k = e;
    const bool negated = k < t.size() && Is(t[k], "NOT");
    if (negated)
        ++k;
    if (k + 1 >= t.size() || !Is(t[k], "IN") || !IsOp(t[k + 1], "("))
        return std::string::npos;
    const Toks column(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e));
    Toks terms;
    for (k += 2;; k += 2) {
        std::string number;
        if (k < t.size() && (IsOp(t[k], "-") || IsOp(t[k], "+")))
            number = t[k++].text;
        if (k >= t.size() || t[k].kind != T::kNumber)
            return std::string::npos;
        if (!terms.empty())
            terms.push_back(Ident("OR"));
        Append(&terms, column);
        terms.push_back(Op("="));
        terms.push_back(Raw("CAST(" + number + t[k].text + " AS NUMERIC)"));
        if (k + 1 < t.size() && IsOp(t[k + 1], ")"))
            break;
        if (k + 1 >= t.size() || !IsOp(t[k + 1], ","))
            return std::string::npos;
    }
    *out = Toks{Op("(")};
    if (checks)
        Append(out, CheckOf(column));
    if (negated)
        out->push_back(Ident("NOT"));
    out->push_back(Op("("));
    Append(out, terms);
    out->push_back(Op(")"));
    out->push_back(Op(")"));
    return k + 2;
}

// A number literal compared with something becomes a value of numeric
// affinity, so that the engine compares text operands as numbers (and a
// numeric column keeps its index). In queries and data manipulation a plain
// column compared with a number, or used in arithmetic, is also checked to
// hold a number (1722 otherwise).
Toks NumericOperands(const Toks& in, bool checks)
{
    Toks out;
    out.reserve(in.size() + 8);
    int depth = 0;
    std::vector<int> between;  // depths of BETWEEN waiting for their AND
    bool after_between_and = false;
    bool assignments = false;  // in UPDATE ... SET, where "=" assigns
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Tok& t = in[i];
        bool prev_between_and = after_between_and;
        after_between_and = false;
        if (IsOp(t, "("))
            ++depth;
        if (IsOp(t, ")"))
            --depth;
        if (depth == 0 && Is(t, "SET") && !in.empty() && Is(in[0], "UPDATE"))
            assignments = true;
        if (depth == 0 && Is(t, "WHERE"))
            assignments = false;
        if (Is(t, "BETWEEN"))
            between.push_back(depth);
        if (Is(t, "AND") && !between.empty() && between.back() == depth) {
            between.pop_back();
            after_between_and = true;
        }
        // The literal: [sign] number right of a comparison, BETWEEN or its AND,
        // or left of a comparison; not an operand of arithmetic.
        const Tok* before = out.empty() ? nullptr : &out.back();
        bool right_slot = before && (IsComparison(*before) || Is(*before, "BETWEEN") || prev_between_and) &&
            !(assignments && depth == 0 && IsOp(*before, "="));
        std::size_t n = i;
        if ((IsOp(t, "-") || IsOp(t, "+")) && right_slot && i + 1 < in.size() && in[i + 1].kind == T::kNumber)
            n = i + 1;
        if (in[n].kind == T::kNumber) {
            const Tok* after = n + 1 < in.size() ? &in[n + 1] : nullptr;
            bool free_after = !after || !(IsArithmetic(*after) || IsOp(*after, "||") || IsOp(*after, "."));
            bool free_before = !before || !(IsArithmetic(*before) || IsOp(*before, "||"));
            bool rownum = out.size() >= 2 && IsComparison(out.back()) &&
                (Is(out[out.size() - 2], "ROWNUM") || Is(out[out.size() - 2], "LEVEL"));
            bool right_of = right_slot && free_after && !rownum;
            bool left_of = n == i && !right_of && free_before && after && IsComparison(*after) && n + 2 < in.size() &&
                !Is(in[n + 2], "ROWNUM") && !Is(in[n + 2], "LEVEL") && !IsOp(in[n + 2], "-") && !IsOp(in[n + 2], "+");
            if (right_of || left_of) {
                std::string text = (n != i ? in[i].text : std::string()) + in[n].text;
                Tok literal = Raw("CAST(" + text + " AS NUMERIC)");
                std::size_t col_b = std::string::npos, col_e = std::string::npos;
                if (checks && right_of && IsComparison(*before) && out.size() >= 2) {
                    col_b = ColumnRefStart(out, out.size() - 1);
                    if (col_b != std::string::npos && col_b > 0 &&
                        (IsArithmetic(out[col_b - 1]) || IsOp(out[col_b - 1], "||")))
                        col_b = std::string::npos;
                }
                if (col_b != std::string::npos) {
                    Toks check{Op("(")};
                    Append(&check, CheckOf(Toks(out.begin() + static_cast<std::ptrdiff_t>(col_b), out.end() - 1)));
                    out.insert(out.begin() + static_cast<std::ptrdiff_t>(col_b), check.begin(), check.end());
                    out.push_back(literal);
                    out.push_back(Op(")"));
                    i = n;
                    continue;
                }
                if (checks && left_of && (col_e = ColumnRefEnd(in, n + 2)) != std::string::npos &&
                    !(col_e < in.size() && (IsArithmetic(in[col_e]) || IsOp(in[col_e], "||")))) {
                    Toks column(in.begin() + static_cast<std::ptrdiff_t>(n + 2),
                                in.begin() + static_cast<std::ptrdiff_t>(col_e));
                    out.push_back(Op("("));
                    Append(&out, CheckOf(column));
                    out.push_back(literal);
                    out.push_back(in[n + 1]);
                    Append(&out, column);
                    out.push_back(Op(")"));
                    i = col_e - 1;
                    continue;
                }
                out.push_back(literal);
                i = n;
                continue;
            }
        }
        // A column compared with a placeholder: marked, so that the call
        // interface can compare numbers when a number is bound there.
        if (checks && !(assignments && depth == 0)) {
            const std::size_t end = MarkPlaceholderComparison(in, i, out, &out);
            if (end != std::string::npos) {
                i = end - 1;
                continue;
            }
        }
        // A column IN a list of numbers: one comparison with each number, so
        // that a text column compares as numbers (the engine would compare
        // the list as texts) and a numeric column keeps its index.
        if (IsName(t) && !IsKeyword(t) &&
            !(!out.empty() && (IsArithmetic(out.back()) || IsOp(out.back(), "||") || IsOp(out.back(), ".")))) {
            Toks rewritten;
            const std::size_t end = NumberListEnd(in, i, checks, &rewritten);
            if (end != std::string::npos) {
                Append(&out, rewritten);
                i = end - 1;
                continue;
            }
        }
        // A plain column next to a binary arithmetic operator must hold a number.
        if (checks && IsName(t) && !IsKeyword(t)) {
            std::size_t e = ColumnRefEnd(in, i);
            bool arith_before = !out.empty() && IsArithmetic(out.back()) &&
                !(IsOp(out.back(), "*") &&
                  (out.size() < 2 || IsKeyword(out[out.size() - 2]) || IsOp(out[out.size() - 2], "(") ||
                   IsOp(out[out.size() - 2], ",")));
            bool arith_after = e != std::string::npos && e < in.size() && IsArithmetic(in[e]) &&
                !(IsOp(in[e], "*") &&
                  (e + 1 >= in.size() || IsKeyword(in[e + 1]) || IsOp(in[e + 1], ",") || IsOp(in[e + 1], ")")));
            if (e != std::string::npos && (arith_before || arith_after)) {
                out.push_back(Ident("cvn_num"));
                out.push_back(Op("("));
                for (std::size_t k = i; k < e; ++k)
                    out.push_back(in[k]);
                out.push_back(Op(")"));
                i = e - 1;
                continue;
            }
        }
        out.push_back(t);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Additions and subtractions as the server computes them, dates included.

// End of the primary that starts at t[b] (a literal, placeholder, column,
// function call, parenthesised expression or CASE), or npos.
std::size_t PrimaryEnd(const Toks& t, std::size_t b)
{
    if (b >= t.size())
        return std::string::npos;
    const Tok& x = t[b];
    if (IsOp(x, "("))
        return Match(t, b, t.size()) + 1;
    if (Is(x, "CASE")) {
        int d = 0;
        for (std::size_t e = b; e < t.size(); ++e) {
            if (Is(t[e], "CASE"))
                ++d;
            else if (Is(t[e], "END") && --d == 0)
                return e + 1;
        }
        return std::string::npos;
    }
    if (x.kind == T::kNumber || x.kind == T::kString || x.kind == T::kParam || x.kind == T::kRaw || Is(x, "NULL"))
        return b + 1;
    if (!IsName(x) || IsKeyword(x))
        return std::string::npos;
    std::size_t e = b + 1;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1]))
        e += 2;
    if (e < t.size() && IsOp(t[e], "("))
        return Match(t, e, t.size()) + 1;
    return e;
}

// End of the multiplicative term that starts at t[b] (signed primaries
// joined by "*", "/" and the engine's "%"), or npos.
std::size_t TermEnd(const Toks& t, std::size_t b)
{
    std::size_t e = b;
    for (;;) {
        while (e < t.size() && (IsOp(t[e], "-") || IsOp(t[e], "+")))
            ++e;
        e = PrimaryEnd(t, e);
        if (e == std::string::npos)
            return e;
        if (e < t.size() && (IsOp(t[e], "*") || IsOp(t[e], "/") || IsOp(t[e], "%")))
            ++e;
        else
            return e;
    }
}

// True when the tokens may take part in the rewrite: something that can be
// a date (a column, a function, SYSDATE), and none of the words other
// rewrites look for.
bool AdditiveOperands(const Toks& t, std::size_t b, std::size_t e)
{
    bool variable = false;
    for (std::size_t k = b; k < e; ++k) {
        if (IsOp(t[k], "(+)") || Is(t[k], "ROWNUM") || Is(t[k], "LEVEL") || Is(t[k], "ROWID") || Is(t[k], "PRIOR") ||
            t[k].link)
            return false;
        variable = variable || t[k].kind == T::kRaw || (IsName(t[k]) && !IsKeyword(t[k]));
    }
    return variable;
}

// "a + b - c" (at any depth) becomes cvn_sub(cvn_add(a, b), c) when a
// column, a function or SYSDATE takes part: the functions add days to
// dates, give the days between two dates and otherwise compute numbers,
// converting text as the server does.
Toks Additions(const Toks& in)
{
    Toks out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const Tok* before = out.empty() ? nullptr : &out.back();
        const bool operand_slot = !before ||
            !(IsOp(*before, ")") || Is(*before, "END") || before->kind == T::kNumber || before->kind == T::kString ||
              before->kind == T::kParam || before->kind == T::kRaw || before->kind == T::kQuoted ||
              (IsName(*before) && !IsKeyword(*before)) || Is(*before, "NULL"));
        std::vector<std::pair<std::size_t, std::size_t>> terms;
        std::vector<bool> minus;
        if (operand_slot) {
            std::size_t e = TermEnd(in, i);
            if (e != std::string::npos)
                terms.emplace_back(i, e);
            while (e != std::string::npos && e < in.size() && (IsOp(in[e], "+") || IsOp(in[e], "-"))) {
                const std::size_t next = TermEnd(in, e + 1);
                if (next == std::string::npos)
                    break;
                minus.push_back(IsOp(in[e], "-"));
                terms.emplace_back(e + 1, next);
                e = next;
            }
        }
        if (terms.size() < 2 || !AdditiveOperands(in, terms.front().first, terms.back().second)) {
            out.push_back(in[i]);
            ++i;
            continue;
        }
        auto term = [&](std::size_t k) {
            return Additions(Toks(in.begin() + static_cast<std::ptrdiff_t>(terms[k].first),
                                  in.begin() + static_cast<std::ptrdiff_t>(terms[k].second)));
        };
        Toks expr = term(0);
        for (std::size_t k = 1; k < terms.size(); ++k) {
            Toks call{Ident(minus[k - 1] ? "cvn_sub" : "cvn_add"), Op("(")};
            Append(&call, expr);
            call.push_back(Op(","));
            Append(&call, term(k));
            call.push_back(Op(")"));
            expr = std::move(call);
        }
        Append(&out, expr);
        i = terms.back().second;
    }
    return out;
}

// Walks back from t[b], which closes a nesting, to the token that opens it
// (closes and opens counted by the two tests); fails with `error` when the
// start is reached first.
template <class Closes, class Opens>
std::size_t OpeningBefore(const Toks& t, std::size_t b, Closes closes, Opens opens, const char* error)
{
    int d = 0;
    for (;; --b) {
        if (closes(t[b]))
            ++d;
        else if (opens(t[b]) && --d == 0)
            return b;
        if (b == 0)
            Fail(error);
    }
}

// Start of the operand of "||" that ends at t[end - 1].
std::size_t OperandBefore(const Toks& t, std::size_t end)
{
    if (end == 0)
        Fail("operand expected before ||");
    std::size_t b = end - 1;
    if (IsOp(t[b], ")")) {
        b = OpeningBefore(
            t, b, [](const auto& k) { return IsOp(k, ")"); }, [](const auto& k) { return IsOp(k, "("); },
            "unbalanced parentheses");
        if (b > 0 && (IsName(t[b - 1]) || t[b - 1].kind == T::kRaw) && !IsKeyword(t[b - 1]))
            --b;  // a function call
    } else if (Is(t[b], "END")) {
        return OpeningBefore(
            t, b, [](const auto& k) { return Is(k, "END"); }, [](const auto& k) { return Is(k, "CASE"); },
            "END without CASE");
    }
    while (b >= 2 && IsOp(t[b - 1], ".") && IsName(t[b - 2]))
        b -= 2;
    return b;
}

// End of the operand of "||" that starts at t[b].
std::size_t OperandAfter(const Toks& t, std::size_t b)
{
    std::size_t e = b;
    while (e < t.size() && (IsOp(t[e], "-") || IsOp(t[e], "+")))
        ++e;
    if (e >= t.size())
        Fail("operand expected after ||");
    if (IsOp(t[e], "("))
        return Match(t, e, t.size()) + 1;
    if (Is(t[e], "CASE")) {
        int d = 0;
        for (; e < t.size(); ++e) {
            if (Is(t[e], "CASE"))
                ++d;
            else if (Is(t[e], "END") && --d == 0)
                return e + 1;
        }
        Fail("CASE without END");
    }
    ++e;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1]))
        e += 2;
    if (e < t.size() && IsOp(t[e], "("))
        return Match(t, e, t.size()) + 1;
    return e;
}

// "a || b || c" becomes cvn_concat(a, b, c): NULL operands are left out and
// only an all-NULL (empty) result is NULL, as on the server.
Toks Concatenations(Toks t)
{
    for (;;) {
        std::size_t op = 0;
        while (op < t.size() && !IsOp(t[op], "||"))
            ++op;
        if (op == t.size())
            return t;
        std::size_t b = OperandBefore(t, op);
        Toks call{Ident("cvn_concat"), Op("(")};
        call.insert(call.end(), t.begin() + static_cast<std::ptrdiff_t>(b),
                    t.begin() + static_cast<std::ptrdiff_t>(op));
        std::size_t e = op;
        while (e < t.size() && IsOp(t[e], "||")) {
            std::size_t next = OperandAfter(t, e + 1);
            call.push_back(Op(","));
            call.insert(call.end(), t.begin() + static_cast<std::ptrdiff_t>(e + 1),
                        t.begin() + static_cast<std::ptrdiff_t>(next));
            e = next;
        }
        call.push_back(Op(")"));
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(b), call.begin(), call.end());
    }
}

// ---------------------------------------------------------------------------
// Statement-level rewrites.

struct Translator {
    Ctx& ctx;

    // Reads a table reference [owner .] name at t[i]; appends it (owner
    // dropped unless it is a link) and returns the index after it.
    std::size_t TableRef(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* owner = nullptr,
                         std::string* name = nullptr)
    {
        if (i >= e || !IsName(t[i]))
            Fail("table name expected");
        if (i + 2 < e && IsOp(t[i + 1], ".") && IsName(t[i + 2])) {
            if (t[i].link) {
                out->push_back(t[i]);
                out->push_back(t[i + 1]);
            } else if (owner) {
                *owner = NameOf(t[i]);
            }
            out->push_back(t[i + 2]);
            if (name)
                *name = NameOf(t[i + 2]);
            return i + 3;
        }
        out->push_back(t[i]);
        if (name)
            *name = NameOf(t[i]);
        return i + 1;
    }

    bool IsQueryStart(const Toks& t, std::size_t b, std::size_t e)
    {
        return b < e && (Is(t[b], "SELECT") || Is(t[b], "WITH"));
    }

    // The contents of a parenthesised group: a query or an expression list.
    Toks Group(const Toks& t, std::size_t b, std::size_t e)
    {
        if (IsQueryStart(t, b, e))
            return Query(t, b, e, false);
        if (b < e && IsOp(t[b], "(")) {
            // ((SELECT ...)) and ((SELECT ...) UNION (...)) stay queries.
            std::size_t m = Match(t, b, e);
            bool whole = m + 1 == e || Is(t[m + 1], "UNION") || Is(t[m + 1], "INTERSECT") || Is(t[m + 1], "EXCEPT") ||
                Is(t[m + 1], "ORDER");
            if (IsQueryStart(t, b + 1, m) && whole)
                return Query(t, b, e, false);
        }
        return Expr(t, b, e, false, false);
    }

    std::size_t OperandEnd(const Toks& t, std::size_t i, std::size_t e)
    {
        std::size_t j = i;
        while (j < e && (IsOp(t[j], "-") || IsOp(t[j], "+")))
            ++j;
        if (j >= e)
            Fail("operand expected after /");
        if (IsOp(t[j], "("))
            return Match(t, j, e) + 1;
        if (Is(t[j], "CASE")) {
            int depth = 0;
            for (std::size_t k = j; k < e; ++k) {
                if (Is(t[k], "CASE"))
                    ++depth;
                else if (Is(t[k], "END") && --depth == 0)
                    return k + 1;
            }
            Fail("CASE without END");
        }
        if (IsName(t[j])) {
            ++j;
            while (j + 1 < e && IsOp(t[j], ".") && (IsName(t[j + 1]) || IsOp(t[j + 1], "*")))
                j += 2;
            if (j < e && IsOp(t[j], "("))
                return Match(t, j, e) + 1;
            return j;
        }
        return j + 1;
    }

    bool ItemEnds(const Toks& t, std::size_t k, std::size_t e) { return k >= e || IsOp(t[k], ","); }

    // An expression (or a list of them). In a select list of the outermost
    // query ROWID gives the row id text; ROWNUM numbers the rows.
    Toks Expr(const Toks& t, std::size_t b, std::size_t e, bool select_list, bool top)
    {
        Toks out;
        out.reserve(e - b + 4);
        for (std::size_t i = b; i < e; ++i) {
            const Tok& tok = t[i];
            if (IsOp(tok, "(")) {
                std::size_t m = Match(t, i, e);
                out.push_back(tok);
                Append(&out, Group(t, i + 1, m));
                out.push_back(t[m]);
                i = m;
            } else if (IsOp(tok, "/")) {
                // Division of numbers is exact on the server, whole-number
                // division in the engine: the divisor becomes a real number.
                std::size_t oe = OperandEnd(t, i + 1, e);
                out.push_back(tok);
                out.push_back(Raw("CAST"));
                out.push_back(Op("("));
                Append(&out, Expr(t, i + 1, oe, false, false));
                out.push_back(Ident("AS"));
                out.push_back(Ident("REAL"));
                out.push_back(Op(")"));
                i = oe - 1;
            } else if (Is(tok, "ROWID")) {
                std::string qual;
                bool qualified = !out.empty() && IsOp(out.back(), ".");
                if (qualified) {
                    qual = out[out.size() - 2].text;
                    if (out[out.size() - 2].link)
                        Fail("ROWID through a database link is not supported");
                }
                if (select_list && top) {
                    if (qualified)
                        out.resize(out.size() - 2);
                    out.push_back(Raw("cvn_rowid_text(" + (qualified ? qual + "." : std::string()) + "rowid)"));
                    if (ItemEnds(t, i + 1, e)) {
                        out.push_back(Ident("AS"));
                        out.push_back(Ident("ROWID"));
                    }
                } else if (i + 2 < e && (IsOp(t[i + 1], "=") || IsOp(t[i + 1], "<>") || IsOp(t[i + 1], "!=")) &&
                           (t[i + 2].kind == T::kParam || t[i + 2].kind == T::kString)) {
                    out.push_back(Ident("rowid"));
                    out.push_back(t[i + 1]);
                    out.push_back(Raw("cvn_rowid_num(" + t[i + 2].text + ")"));
                    i += 2;
                } else {
                    out.push_back(Ident("rowid"));
                }
            } else if (Is(tok, "ROWNUM")) {
                if (!select_list)
                    Fail("ROWNUM is supported in the select list and as WHERE ROWNUM <= n");
                out.push_back(Raw("row_number() OVER ()"));
                if (ItemEnds(t, i + 1, e)) {
                    out.push_back(Ident("AS"));
                    out.push_back(Ident("ROWNUM"));
                }
            } else if (Is(tok, "PRIOR")) {
                Fail("PRIOR outside CONNECT BY");
            } else if (IsOp(tok, "(+)")) {
                Fail("the outer-join marker (+) belongs in a WHERE condition");
            } else {
                out.push_back(tok);
            }
        }
        return out;
    }

    struct Range {
        std::size_t b, e;
    };

    bool HasTopLevel(const Toks& t, std::size_t b, std::size_t e, const char* kw)
    {
        int depth = 0;
        for (std::size_t i = b; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth == 0 && Is(t[i], kw))
                return true;
        }
        return false;
    }

    // Splits a condition into its AND-ed parts, opening parentheses that only
    // group AND-ed parts.
    void Conjuncts(const Toks& t, std::size_t b, std::size_t e, std::vector<Range>* out)
    {
        if (HasTopLevel(t, b, e, "OR")) {
            out->push_back({b, e});
            return;
        }
        int depth = 0;
        bool between = false;
        std::size_t start = b;
        auto part = [&](std::size_t pb, std::size_t pe) {
            if (pb >= pe)
                Fail("empty condition");
            if (IsOp(t[pb], "(") && Match(t, pb, pe) == pe - 1 && !IsQueryStart(t, pb + 1, pe - 1))
                Conjuncts(t, pb + 1, pe - 1, out);
            else
                out->push_back({pb, pe});
        };
        for (std::size_t i = b; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth == 0 && Is(t[i], "BETWEEN"))
                between = true;
            else if (depth == 0 && Is(t[i], "AND")) {
                if (between) {
                    between = false;
                    continue;
                }
                part(start, i);
                start = i + 1;
            }
        }
        part(start, e);
    }

    // ROWNUM <= x, ROWNUM < x, ROWNUM = 1 (and mirrored): the limit, or empty.
    Toks RownumLimit(const Toks& t, Range r)
    {
        std::size_t n = r.e - r.b;
        if (n < 3)
            return {};
        std::size_t rn, op, val;
        if (Is(t[r.b], "ROWNUM")) {
            rn = r.b;
            op = r.b + 1;
            val = r.b + 2;
        } else if (Is(t[r.e - 1], "ROWNUM")) {
            rn = r.e - 1;
            op = r.e - 2;
            val = r.b;
        } else {
            return {};
        }
        Toks v = rn == r.b ? Expr(t, val, r.e, false, false) : Expr(t, val, op, false, false);
        std::string o = t[op].text;
        if (rn != r.b)
            o = o == ">=" ? "<=" : o == ">" ? "<" : o;
        Toks lim;
        if (o == "<=") {
            lim.push_back(Op("("));
            Append(&lim, v);
            lim.push_back(Op(")"));
        } else if (o == "<") {
            lim.push_back(Op("("));
            Append(&lim, v);
            lim.push_back(Op(")"));
            lim.push_back(Op("-"));
            lim.push_back({T::kNumber, "1"});
        } else if (o == "=") {
            lim.push_back(Raw("(CASE WHEN (" + Join(v) + ") = 1 THEN 1 ELSE 0 END)"));
        } else {
            Fail("ROWNUM is supported as ROWNUM <= n, ROWNUM < n or ROWNUM = 1");
        }
        return lim;
    }

    bool Contains(const Toks& t, Range r, const char* op)
    {
        for (std::size_t i = r.b; i < r.e; ++i)
            if (IsOp(t[i], op))
                return true;
        return false;
    }

    struct Where {
        Toks kept;  // remaining condition, joined by AND
        Toks limit;  // ROWNUM limit
        std::vector<std::pair<std::string, Toks>> outer;  // alias -> condition of an outer-joined table
    };

    Where SplitWhere(const Toks& t, std::size_t b, std::size_t e, bool allow_outer)
    {
        Where w;
        if (b >= e)
            return w;
        std::vector<Range> parts;
        Conjuncts(t, b, e, &parts);
        for (Range r : parts) {
            if (Contains(t, r, "(+)")) {
                if (!allow_outer)
                    Fail("outer joins (+) are supported in queries only");
                std::string alias;
                Toks cond;
                for (std::size_t i = r.b; i < r.e; ++i) {
                    if (IsOp(t[i], "(+)")) {
                        if (i < r.b + 3 || !IsOp(t[i - 2], ".") || !IsName(t[i - 3]))
                            Fail("an outer-joined column must be qualified by its table");
                        std::string a = NameOf(t[i - 3]);
                        if (!alias.empty() && alias != a)
                            Fail("one outer-join condition may name one outer-joined table");
                        alias = a;
                    }
                }
                Toks copy;
                for (std::size_t i = r.b; i < r.e; ++i)
                    if (!IsOp(t[i], "(+)"))
                        copy.push_back(t[i]);
                cond = Expr(copy, 0, copy.size(), false, false);
                w.outer.emplace_back(alias, std::move(cond));
                continue;
            }
            Toks lim = RownumLimit(t, r);
            if (!lim.empty()) {
                if (!w.limit.empty())
                    Fail("two ROWNUM conditions");
                w.limit = std::move(lim);
                continue;
            }
            if (!w.kept.empty())
                w.kept.push_back(Ident("AND"));
            bool wrap = parts.size() > 1 && HasTopLevel(t, r.b, r.e, "OR");
            if (wrap)
                w.kept.push_back(Op("("));
            Append(&w.kept, Expr(t, r.b, r.e, false, false));
            if (wrap)
                w.kept.push_back(Op(")"));
        }
        return w;
    }

    // One FROM item: table [alias], (query) [alias], or an ANSI join chain.
    Toks FromItem(const Toks& t, std::size_t b, std::size_t e, std::string* alias, std::size_t* table_len = nullptr)
    {
        Toks out;
        std::size_t i = b;
        bool expect_table = true;
        if (table_len)
            *table_len = 0;
        while (i < e) {
            if (expect_table) {
                if (IsOp(t[i], "(")) {
                    std::size_t m = Match(t, i, e);
                    out.push_back(t[i]);
                    Append(&out, Group(t, i + 1, m));
                    out.push_back(t[m]);
                    i = m + 1;
                } else {
                    std::string name;
                    i = TableRef(t, i, e, &out, nullptr, &name);
                    if (alias)
                        *alias = name;
                    if (table_len && *table_len == 0)
                        *table_len = out.size();
                }
                expect_table = false;
                if (i < e && IsName(t[i]) && !Is(t[i], "JOIN") && !Is(t[i], "LEFT") && !Is(t[i], "RIGHT") &&
                    !Is(t[i], "INNER") && !Is(t[i], "CROSS") && !Is(t[i], "NATURAL") && !Is(t[i], "FULL") &&
                    !Is(t[i], "ON") && !Is(t[i], "USING")) {
                    if (Is(t[i], "AS"))
                        out.push_back(t[i++]);
                    if (i < e && IsName(t[i])) {
                        if (alias)
                            *alias = NameOf(t[i]);
                        out.push_back(t[i++]);
                    }
                }
                continue;
            }
            if (Is(t[i], "JOIN")) {
                out.push_back(t[i++]);
                expect_table = true;
                continue;
            }
            if (Is(t[i], "ON")) {
                out.push_back(t[i++]);
                std::size_t j = i;
                int depth = 0;
                for (; j < e; ++j) {
                    if (IsOp(t[j], "("))
                        ++depth;
                    else if (IsOp(t[j], ")"))
                        --depth;
                    else if (depth == 0 &&
                             (Is(t[j], "JOIN") || Is(t[j], "LEFT") || Is(t[j], "RIGHT") || Is(t[j], "INNER") ||
                              Is(t[j], "CROSS") || Is(t[j], "NATURAL") || Is(t[j], "FULL")))
                        break;
                }
                Append(&out, Expr(t, i, j, false, false));
                i = j;
                continue;
            }
            out.push_back(t[i++]);
        }
        if (table_len) {
            // A plain table (no join, no subquery): the table's own tokens.
            bool plain = !IsOp(t[b], "(");
            for (const Tok& k : out)
                plain = plain && !Is(k, "JOIN");
            if (!plain)
                *table_len = 0;
        }
        return out;
    }

    static bool IsSqlWord(const Tok& t)
    {
        static const char* const words[] = {"AND",      "OR",     "NOT",   "NULL",   "IS",   "IN",    "LIKE",
                                            "BETWEEN",  "EXISTS", "CASE",  "WHEN",   "THEN", "ELSE",  "END",
                                            "ESCAPE",   "TRUE",   "FALSE", "SELECT", "FROM", "WHERE", "AS",
                                            "DISTINCT", "ALL",    "ANY",   "SOME"};
        for (const char* w : words)
            if (Is(t, w))
                return true;
        return false;
    }

    // CONNECT BY condition: PRIOR x names the parent row (the recursive
    // table), other columns the child row (the joined table).
    Toks ConnectCondition(const Toks& t, std::size_t b, std::size_t e, const std::string& alias, const std::string& cte)
    {
        Toks out;
        for (std::size_t i = b; i < e; ++i) {
            if (Is(t[i], "NOCYCLE"))
                continue;
            if (Is(t[i], "PRIOR")) {
                std::size_t j = i + 1;
                if (j + 2 < e + 1 && j + 1 < e && IsOp(t[j + 1], ".") && j + 2 < e)
                    j += 2;
                if (j >= e || !IsName(t[j]))
                    Fail("PRIOR needs a column");
                out.push_back(Ident(cte));
                out.push_back(Op("."));
                out.push_back(t[j]);
                i = j;
                continue;
            }
            bool column = t[i].kind == T::kIdent && !IsSqlWord(t[i]) && !(i + 1 < e && IsOp(t[i + 1], "(")) &&
                !(i + 1 < e && IsOp(t[i + 1], ".")) && !(i > b && IsOp(t[i - 1], "."));
            if (column) {
                out.push_back(Ident(alias));
                out.push_back(Op("."));
            }
            if (IsOp(t[i], "(")) {
                std::size_t m = Match(t, i, e);
                if (IsQueryStart(t, i + 1, m)) {
                    out.push_back(t[i]);
                    Append(&out, Query(t, i + 1, m, false));
                    out.push_back(t[m]);
                    i = m;
                    continue;
                }
            }
            out.push_back(t[i]);
        }
        return Expr(out, 0, out.size(), false, false);
    }

    // A simple query block SELECT ... ; *has_limit reports a ROWNUM limit.
    Toks Select(const Toks& t, std::size_t b, std::size_t e, bool top, bool* has_limit)
    {
        if (!Is(t[b], "SELECT"))
            Fail("SELECT expected");
        std::size_t from = e, where = e, start = e, connect = e, group = e, having = e, order = e, forupd = e;
        int depth = 0;
        for (std::size_t i = b + 1; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth != 0 || t[i].kind != T::kIdent)
                continue;
            else if (Is(t[i], "FROM") && from == e)
                from = i;
            else if (Is(t[i], "WHERE") && where == e)
                where = i;
            else if (Is(t[i], "START") && i + 1 < e && Is(t[i + 1], "WITH"))
                start = i;
            else if (Is(t[i], "CONNECT") && i + 1 < e && Is(t[i + 1], "BY"))
                connect = i;
            else if (Is(t[i], "GROUP") && i + 1 < e && Is(t[i + 1], "BY"))
                group = i;
            else if (Is(t[i], "HAVING"))
                having = i;
            else if (Is(t[i], "ORDER") && i + 1 < e && Is(t[i + 1], "BY"))
                order = i;
            else if (Is(t[i], "FOR") && i + 1 < e && Is(t[i + 1], "UPDATE"))
                forupd = i;
        }
        auto next_after = [&](std::size_t pos) {
            std::size_t n = e;
            for (std::size_t p : {from, where, start, connect, group, having, order, forupd})
                if (p > pos && p < n)
                    n = p;
            return n;
        };
        std::size_t sel_b = b + 1, sel_e = next_after(b);
        Toks out;
        out.push_back(t[b]);
        if (sel_b < sel_e && Is(t[sel_b], "UNIQUE")) {
            out.push_back(Ident("DISTINCT"));
            ++sel_b;
        }
        Toks select_list = Expr(t, sel_b, sel_e, true, top);

        // FROM items
        std::vector<Toks> items;
        std::vector<std::string> aliases;
        std::vector<std::size_t> table_lens;
        if (from != e) {
            std::size_t fe = next_after(from);
            std::size_t ib = from + 1;
            int d = 0;
            for (std::size_t i = from + 1; i <= fe; ++i) {
                if (i < fe && IsOp(t[i], "("))
                    ++d;
                else if (i < fe && IsOp(t[i], ")"))
                    --d;
                else if (i == fe || (d == 0 && IsOp(t[i], ","))) {
                    if (ib >= i)
                        Fail("empty FROM item");
                    std::string alias;
                    std::size_t table_len = 0;
                    items.push_back(FromItem(t, ib, i, &alias, &table_len));
                    aliases.push_back(alias);
                    table_lens.push_back(table_len);
                    ib = i + 1;
                }
            }
        }
        Where w;
        if (where != e)
            w = SplitWhere(t, where + 1, next_after(where), true);

        if (start != e || connect != e) {
            if (connect == e)
                Fail("START WITH needs CONNECT BY");
            if (items.size() != 1)
                Fail("CONNECT BY is supported on one table");
            if (!w.outer.empty() || !w.limit.empty())
                Fail("CONNECT BY with outer joins or ROWNUM is not supported");
            std::string alias = aliases[0];
            std::string cte = "cvn_tree" + std::to_string(++ctx.ctes);
            Toks item = items[0];
            Toks q;
            q.push_back(Ident("WITH"));
            q.push_back(Ident("RECURSIVE"));
            q.push_back(Ident(cte));
            q.push_back(Ident("AS"));
            q.push_back(Op("("));
            q.push_back(Ident("SELECT"));
            q.push_back(Ident(alias));
            q.push_back(Op("."));
            q.push_back(Op("*"));
            q.push_back(Op(","));
            q.push_back({T::kNumber, "1"});
            q.push_back(Ident("AS"));
            q.push_back(Ident("LEVEL"));
            q.push_back(Ident("FROM"));
            Append(&q, item);
            if (start != e) {
                q.push_back(Ident("WHERE"));
                std::size_t se = next_after(start + 1);
                Append(&q, Expr(t, start + 2, se, false, false));
            }
            q.push_back(Ident("UNION"));
            q.push_back(Ident("ALL"));
            q.push_back(Ident("SELECT"));
            q.push_back(Ident(alias));
            q.push_back(Op("."));
            q.push_back(Op("*"));
            q.push_back(Op(","));
            q.push_back(Raw("cvn_tree_level(" + cte + ".LEVEL + 1)"));
            q.push_back(Ident("FROM"));
            Append(&q, item);
            q.push_back(Ident("JOIN"));
            q.push_back(Ident(cte));
            q.push_back(Ident("ON"));
            q.push_back(Op("("));
            Append(&q, ConnectCondition(t, connect + 2, next_after(connect + 1), alias, cte));
            q.push_back(Op(")"));
            q.push_back(Op(")"));
            Append(&q, out);
            Append(&q, select_list);
            q.push_back(Ident("FROM"));
            q.push_back(Ident(cte));
            q.push_back(Ident("AS"));
            q.push_back(Ident(alias));
            if (!w.kept.empty()) {
                q.push_back(Ident("WHERE"));
                Append(&q, w.kept);
            }
            AppendTail(t, group, having, order, next_after, &q);
            return q;
        }

        Append(&out, select_list);
        // ROWNUM limits the rows the table gives, before grouping and ordering:
        // on one plain table the limited rows become a subquery of that name.
        bool rowid_used = false;
        for (const Tok& k : select_list)
            rowid_used = rowid_used || Is(k, "rowid") || k.text.find("rowid") != std::string::npos;
        for (const Tok& k : w.kept)
            rowid_used = rowid_used || Is(k, "rowid") || k.text.find("rowid") != std::string::npos;
        if (!w.limit.empty() && items.size() == 1 && table_lens[0] > 0 && w.outer.empty() && !rowid_used) {
            Toks inner{Ident("SELECT"), Op("*"), Ident("FROM")};
            inner.insert(inner.end(), items[0].begin(), items[0].begin() + static_cast<std::ptrdiff_t>(table_lens[0]));
            if (!w.kept.empty()) {
                inner.push_back(Ident("WHERE"));
                Append(&inner, w.kept);
            }
            inner.push_back(Ident("LIMIT"));
            Append(&inner, w.limit);
            Toks item{Op("(")};
            Append(&item, inner);
            item.push_back(Op(")"));
            item.push_back(Ident("AS"));
            item.push_back(Ident(aliases[0]));
            items[0] = item;
            w.kept.clear();
            w.limit.clear();
        }
        if (!items.empty()) {
            out.push_back(Ident("FROM"));
            std::vector<bool> optional(items.size(), false);
            for (const auto& oj : w.outer) {
                bool found = false;
                for (std::size_t k = 0; k < items.size(); ++k)
                    if (aliases[k] == oj.first)
                        optional[k] = found = true;
                if (!found)
                    Fail("outer-joined table " + oj.first + " is not in the FROM list");
            }
            bool first = true;
            std::vector<std::string> placed;
            for (std::size_t k = 0; k < items.size(); ++k) {
                if (optional[k])
                    continue;
                if (!first)
                    out.push_back(Op(","));
                Append(&out, items[k]);
                placed.push_back(aliases[k]);
                first = false;
            }
            if (first)
                Fail("every table of the query is outer-joined");
            // Each outer-joined table comes after the tables its conditions name.
            std::vector<bool> done(items.size(), false);
            for (std::size_t round = 0; round < items.size(); ++round) {
                for (std::size_t k = 0; k < items.size(); ++k) {
                    if (!optional[k] || done[k])
                        continue;
                    bool ready = true;
                    for (const auto& oj : w.outer) {
                        if (oj.first != aliases[k])
                            continue;
                        for (std::size_t i = 0; i + 1 < oj.second.size(); ++i) {
                            if (!IsName(oj.second[i]) || !IsOp(oj.second[i + 1], "."))
                                continue;
                            std::string ref = NameOf(oj.second[i]);
                            if (ref == aliases[k])
                                continue;
                            bool known = false;
                            for (const auto& p : placed)
                                known = known || p == ref;
                            bool is_item = false;
                            for (const auto& a : aliases)
                                is_item = is_item || a == ref;
                            if (is_item && !known)
                                ready = false;
                        }
                    }
                    if (!ready && round + 1 < items.size())
                        continue;
                    out.push_back(Ident("LEFT"));
                    out.push_back(Ident("JOIN"));
                    Append(&out, items[k]);
                    out.push_back(Ident("ON"));
                    bool firstc = true;
                    for (const auto& oj : w.outer) {
                        if (oj.first != aliases[k])
                            continue;
                        if (!firstc)
                            out.push_back(Ident("AND"));
                        out.push_back(Op("("));
                        Append(&out, oj.second);
                        out.push_back(Op(")"));
                        firstc = false;
                    }
                    placed.push_back(aliases[k]);
                    done[k] = true;
                }
            }
        } else if (!w.outer.empty()) {
            Fail("outer join without FROM");
        }
        if (!w.kept.empty()) {
            out.push_back(Ident("WHERE"));
            Append(&out, w.kept);
        }
        AppendTail(t, group, having, order, next_after, &out);
        if (!w.limit.empty()) {
            out.push_back(Ident("LIMIT"));
            Append(&out, w.limit);
            *has_limit = true;
        }
        return out;
    }

    template <typename Next>
    void AppendTail(const Toks& t, std::size_t group, std::size_t having, std::size_t order, Next next_after, Toks* out)
    {
        for (std::size_t p : {group, having, order}) {
            if (p >= t.size() || p == static_cast<std::size_t>(-1))
                continue;
            std::size_t pe = next_after(p + (Is(t[p], "HAVING") ? 0 : 1));
            if (p == pe)
                continue;
            std::size_t kw_end = Is(t[p], "HAVING") ? p + 1 : p + 2;
            if (kw_end > pe)
                continue;
            for (std::size_t k = p; k < kw_end; ++k)
                out->push_back(t[k]);
            Append(out, Expr(t, kw_end, pe, false, false));
        }
    }

    // A query expression: members joined by UNION / INTERSECT / EXCEPT.
    Toks Query(const Toks& t, std::size_t b, std::size_t e, bool top)
    {
        if (b >= e)
            Fail("empty query");
        Toks out;
        if (Is(t[b], "WITH")) {
            // WITH name [(cols)] AS (query), ... then the main query.
            std::size_t i = b + 1;
            out.push_back(t[b]);
            if (i < e && Is(t[i], "RECURSIVE"))
                out.push_back(t[i++]);
            for (;;) {
                if (i >= e || !IsName(t[i]))
                    Fail("WITH needs a name");
                out.push_back(t[i++]);
                if (i < e && IsOp(t[i], "(")) {
                    std::size_t m = Match(t, i, e);
                    for (; i <= m; ++i)
                        out.push_back(t[i]);
                }
                if (i >= e || !Is(t[i], "AS"))
                    Fail("WITH name AS (query) expected");
                out.push_back(t[i++]);
                if (i >= e || !IsOp(t[i], "("))
                    Fail("WITH name AS (query) expected");
                std::size_t m = Match(t, i, e);
                out.push_back(t[i]);
                Append(&out, Query(t, i + 1, m, false));
                out.push_back(t[m]);
                i = m + 1;
                if (i < e && IsOp(t[i], ",")) {
                    out.push_back(t[i++]);
                    continue;
                }
                break;
            }
            Append(&out, Query(t, i, e, top));
            return out;
        }
        std::vector<Range> members;
        std::vector<Toks> ops;
        int depth = 0;
        std::size_t mb = b;
        for (std::size_t i = b; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth == 0 && (Is(t[i], "UNION") || Is(t[i], "INTERSECT") || Is(t[i], "EXCEPT"))) {
                members.push_back({mb, i});
                Toks op{t[i]};
                if (i + 1 < e && Is(t[i + 1], "ALL"))
                    op.push_back(t[++i]);
                ops.push_back(op);
                mb = i + 1;
            }
        }
        members.push_back({mb, e});
        bool compound = members.size() > 1;
        for (std::size_t k = 0; k < members.size(); ++k) {
            Range r = members[k];
            if (r.b >= r.e)
                Fail("empty query in a set operation");
            if (k > 0)
                Append(&out, ops[k - 1]);
            if (IsOp(t[r.b], "(")) {
                std::size_t m = Match(t, r.b, r.e);
                Toks inner = Query(t, r.b + 1, m, top && !compound);
                if (!compound && m == r.e - 1) {
                    Append(&out, inner);
                    continue;
                }
                out.push_back(Ident("SELECT"));
                out.push_back(Op("*"));
                out.push_back(Ident("FROM"));
                out.push_back(Op("("));
                Append(&out, inner);
                out.push_back(Op(")"));
                if (m + 1 < r.e) {
                    if (!(Is(t[m + 1], "ORDER") && k + 1 == members.size()))
                        Fail("unexpected text after a query in parentheses");
                    out.push_back(t[m + 1]);
                    out.push_back(t[m + 2]);
                    Append(&out, Expr(t, m + 3, r.e, false, false));
                }
                continue;
            }
            bool limited = false;
            Toks member = Select(t, r.b, r.e, top && !compound, &limited);
            if (limited && compound) {
                out.push_back(Ident("SELECT"));
                out.push_back(Op("*"));
                out.push_back(Ident("FROM"));
                out.push_back(Op("("));
                Append(&out, member);
                out.push_back(Op(")"));
            } else {
                Append(&out, member);
            }
        }
        return out;
    }

    // ---- data manipulation

    Toks Insert(const Toks& t)
    {
        Toks out{t[0]};
        std::size_t i = 1, e = t.size();
        if (i >= e || !Is(t[i], "INTO"))
            Fail("INSERT INTO expected");
        out.push_back(t[i++]);
        i = TableRef(t, i, e, &out);
        if (i < e && IsName(t[i]) && !Is(t[i], "VALUES") && !Is(t[i], "SELECT") && !Is(t[i], "WITH")) {
            out.push_back(Ident("AS"));
            out.push_back(t[i++]);
        }
        if (i < e && IsOp(t[i], "(") && !IsQueryStart(t, i + 1, e)) {
            std::size_t m = Match(t, i, e);
            for (; i <= m; ++i)
                out.push_back(t[i]);
        }
        if (i < e && Is(t[i], "VALUES")) {
            out.push_back(t[i++]);
            Append(&out, Expr(t, i, e, false, false));
        } else {
            Append(&out, Query(t, i, e, false));
        }
        return out;
    }

    // WHERE of UPDATE / DELETE; a ROWNUM limit picks the rows by row number.
    void DmlWhere(const Toks& t, std::size_t i, std::size_t e, const Toks& table, Toks* out)
    {
        if (i >= e)
            return;
        if (!Is(t[i], "WHERE"))
            Fail("WHERE expected");
        Where w = SplitWhere(t, i + 1, e, false);
        if (w.limit.empty()) {
            if (w.kept.empty())
                return;
            out->push_back(Ident("WHERE"));
            Append(out, w.kept);
            return;
        }
        out->push_back(Raw("WHERE rowid IN (SELECT rowid FROM"));
        Append(out, table);
        if (!w.kept.empty()) {
            out->push_back(Ident("WHERE"));
            Append(out, w.kept);
        }
        out->push_back(Ident("LIMIT"));
        Append(out, w.limit);
        out->push_back(Op(")"));
    }

    Toks Update(const Toks& t)
    {
        Toks out{t[0]};
        std::size_t i = 1, e = t.size();
        Toks table;
        i = TableRef(t, i, e, &table);
        if (i < e && IsName(t[i]) && !Is(t[i], "SET")) {
            table.push_back(Ident("AS"));
            table.push_back(t[i++]);
        }
        Append(&out, table);
        if (i >= e || !Is(t[i], "SET"))
            Fail("UPDATE ... SET expected");
        out.push_back(t[i++]);
        std::size_t where = e;
        int depth = 0;
        for (std::size_t k = i; k < e; ++k) {
            if (IsOp(t[k], "("))
                ++depth;
            else if (IsOp(t[k], ")"))
                --depth;
            else if (depth == 0 && Is(t[k], "WHERE")) {
                where = k;
                break;
            }
        }
        // Assignments: a qualified target column loses its qualifier.
        int d = 0;
        std::size_t ab = i;
        for (std::size_t k = i; k <= where; ++k) {
            if (k < where && IsOp(t[k], "("))
                ++d;
            else if (k < where && IsOp(t[k], ")"))
                --d;
            else if (k == where || (d == 0 && IsOp(t[k], ","))) {
                std::size_t eq = ab;
                int dd = 0;
                for (; eq < k; ++eq) {
                    if (IsOp(t[eq], "("))
                        ++dd;
                    else if (IsOp(t[eq], ")"))
                        --dd;
                    else if (dd == 0 && IsOp(t[eq], "="))
                        break;
                }
                if (eq == ab || eq >= k)
                    Fail("SET column = value expected");
                if (ab > i)
                    out.push_back(Op(","));
                if (eq - ab == 3 && IsName(t[ab]) && IsOp(t[ab + 1], ".") && IsName(t[ab + 2]))
                    out.push_back(t[ab + 2]);
                else
                    for (std::size_t q = ab; q < eq; ++q)
                        out.push_back(t[q]);
                out.push_back(t[eq]);
                Append(&out, Expr(t, eq + 1, k, false, false));
                ab = k + 1;
            }
        }
        DmlWhere(t, where, e, table, &out);
        return out;
    }

    Toks Delete(const Toks& t)
    {
        Toks out{t[0], Ident("FROM")};
        std::size_t i = 1, e = t.size();
        if (i < e && Is(t[i], "FROM"))
            ++i;
        Toks table;
        i = TableRef(t, i, e, &table);
        if (i < e && IsName(t[i]) && !Is(t[i], "WHERE")) {
            table.push_back(Ident("AS"));
            table.push_back(t[i++]);
        }
        Append(&out, table);
        DmlWhere(t, i, e, table, &out);
        return out;
    }

    // ---- data definition

    static bool IsPhysicalWord(const Tok& t)
    {
        static const char* const words[] = {
            "TABLESPACE",   "STORAGE", "PCTFREE", "PCTUSED",  "INITRANS",   "MAXTRANS", "NOSORT",     "LOGGING",
            "NOLOGGING",    "CACHE",   "NOCACHE", "PARALLEL", "NOPARALLEL", "COMPRESS", "NOCOMPRESS", "MONITORING",
            "NOMONITORING", "REVERSE", "ONLINE",  "COMPUTE",  "FREELISTS",  "FREELIST", "SIZE"};
        for (const char* w : words)
            if (Is(t, w))
                return true;
        return false;
    }

    // Skips physical storage clauses starting at i; returns the index after.
    std::size_t SkipPhysical(const Toks& t, std::size_t i, std::size_t e)
    {
        while (i < e && IsPhysicalWord(t[i])) {
            ++i;
            if (i < e && Is(t[i], "STATISTICS"))
                ++i;
            else if (i < e && Is(t[i], "GROUPS"))
                ++i;
            if (i < e && IsOp(t[i], "("))
                i = Match(t, i, e) + 1;
            else if (i < e &&
                     (t[i].kind == T::kNumber ||
                      (IsName(t[i]) && !IsPhysicalWord(t[i]) && !Is(t[i], "ENABLE") && !Is(t[i], "DISABLE") &&
                       !Is(t[i], "NOT") && !Is(t[i], "CONSTRAINT") && !Is(t[i], "REFERENCES") && !Is(t[i], "CHECK") &&
                       !Is(t[i], "DEFAULT") && !Is(t[i], "PRIMARY") && !Is(t[i], "UNIQUE"))))
                ++i;
            if (i < e && (Is(t[i], "K") || Is(t[i], "M")))
                ++i;
        }
        return i;
    }

    // One element of a CREATE TABLE column list (column or table constraint).
    Toks TableElement(const Toks& t, std::size_t b, std::size_t e)
    {
        Toks out;
        for (std::size_t i = b; i < e;) {
            if (i > b && Is(t[i], "USING") && i + 1 < e && Is(t[i + 1], "INDEX")) {
                i += 2;
                if (i < e && IsOp(t[i], "("))
                    i = Match(t, i, e) + 1;
                i = SkipPhysical(t, i, e);
                continue;
            }
            if (i > b &&
                (Is(t[i], "ENABLE") || Is(t[i], "DISABLE") || Is(t[i], "VALIDATE") || Is(t[i], "NOVALIDATE"))) {
                ++i;
                continue;
            }
            if (i > b && Is(t[i], "REFERENCES")) {
                out.push_back(t[i]);
                i = TableRef(t, i + 1, e, &out);
                continue;
            }
            if (i == b + 1 && Is(t[i], "LONG")) {
                if (i + 1 < e && Is(t[i + 1], "RAW")) {
                    out.push_back(Raw("LONG RAW BLOB"));
                    i += 2;
                } else {
                    out.push_back(Raw("LONG TEXT"));
                    ++i;
                }
                continue;
            }
            if (i > b && Is(t[i], "DEFAULT") && i + 1 < e) {
                out.push_back(t[i]);
                std::size_t ve = i + 1;
                if (IsOp(t[ve], "-") || IsOp(t[ve], "+"))
                    ++ve;
                ve = OperandEnd(t, ve, e);
                Toks v = Expr(t, i + 1, ve, false, false);
                bool simple = v.size() == 1 && v[0].kind != T::kRaw;
                if (!simple)
                    out.push_back(Op("("));
                Append(&out, v);
                if (!simple)
                    out.push_back(Op(")"));
                i = ve;
                continue;
            }
            if (IsOp(t[i], "(")) {
                std::size_t m = Match(t, i, e);
                out.push_back(t[i]);
                Append(&out, Expr(t, i + 1, m, false, false));
                out.push_back(t[m]);
                i = m + 1;
                continue;
            }
            out.push_back(t[i++]);
        }
        return out;
    }

    // The columns and constraints of CREATE TABLE; constraints are recorded,
    // disabled ones left out of the engine's table.
    Toks ColumnList(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr)
    {
        Toks out;
        for (Range r : ListElements(t, b, e)) {
            Toks element;
            if (StartsConstraint(t, r.b, r.e)) {
                CVN_ConstraintDef c = ParseConstraint(t, r.b, r.e, table, "");
                bool enabled = c.enabled;
                tr->constraints.push_back(std::move(c));
                if (enabled)
                    element = TableElement(t, r.b, r.e);
            } else {
                element = ColumnElement(t, r.b, r.e, table, tr);
            }
            if (!element.empty()) {
                if (!out.empty())
                    out.push_back(Op(","));
                Append(&out, element);
            }
        }
        return out;
    }

    // ---- constraints: recorded in the constraint catalogue; a disabled one
    // is not given to the engine; one added to an existing table is enforced
    // by a unique index (keys) or by triggers (checks, foreign keys).

    static bool StartsConstraint(const Toks& t, std::size_t i, std::size_t e)
    {
        return Is(t[i], "CONSTRAINT") || Is(t[i], "PRIMARY") || Is(t[i], "UNIQUE") || Is(t[i], "FOREIGN") ||
            Is(t[i], "CHECK") || Is(t[i], "REFERENCES") || (Is(t[i], "NOT") && i + 1 < e && Is(t[i + 1], "NULL"));
    }

    static std::vector<std::string> NameList(const Toks& t, std::size_t* i, std::size_t e)
    {
        std::vector<std::string> names;
        if (*i >= e || !IsOp(t[*i], "("))
            return names;
        std::size_t m = Match(t, *i, e);
        for (std::size_t k = *i + 1; k < m; ++k)
            if (IsName(t[k]))
                names.push_back(NameOf(t[k]));
        *i = m + 1;
        return names;
    }

    // Generated name of an unnamed constraint: stable for the same declaration.
    static std::string SystemName(const CVN_ConstraintDef& c)
    {
        std::uint32_t h = 2166136261u;
        auto mix = [&](const std::string& s) {
            for (unsigned char ch : s)
                h = (h ^ ch) * 16777619u;
            h = (h ^ 0xff) * 16777619u;
        };
        mix(c.table);
        mix(std::string(1, c.type));
        for (const auto& col : c.columns)
            mix(col);
        mix(c.condition);
        char buf[16];
        std::snprintf(buf, sizeof buf, "SYS_C%06u", static_cast<unsigned>(h % 1000000u));
        return buf;
    }

    // One constraint from t[b, e): [CONSTRAINT name] kind ... [DISABLE];
    // `column` is the column of a column constraint (empty for a table one).
    CVN_ConstraintDef ParseConstraint(const Toks& t, std::size_t b, std::size_t e, const std::string& table,
                                      const std::string& column)
    {
        CVN_ConstraintDef c;
        c.table = table;
        std::size_t i = b;
        if (Is(t[i], "CONSTRAINT")) {
            if (i + 1 >= e || !IsName(t[i + 1]))
                Fail("CONSTRAINT needs a name");
            c.name = NameOf(t[i + 1]);
            i += 2;
        }
        if (i >= e)
            Fail("constraint kind expected");
        if (Is(t[i], "PRIMARY") || Is(t[i], "UNIQUE")) {
            c.type = Is(t[i], "PRIMARY") ? 'P' : 'U';
            i += Is(t[i], "PRIMARY") ? 2 : 1;
            c.columns = NameList(t, &i, e);
        } else if (Is(t[i], "CHECK")) {
            c.type = 'C';
            ++i;
            if (i >= e || !IsOp(t[i], "("))
                Fail("CHECK needs a condition in parentheses");
            std::size_t m = Match(t, i, e);
            c.condition =
                Join(Toks(t.begin() + static_cast<std::ptrdiff_t>(i + 1), t.begin() + static_cast<std::ptrdiff_t>(m)));
            i = m + 1;
        } else if (Is(t[i], "NOT")) {
            c.type = 'C';
            c.condition = column + " IS NOT NULL";
            i += 2;
        } else if (Is(t[i], "FOREIGN") || Is(t[i], "REFERENCES")) {
            c.type = 'R';
            if (Is(t[i], "FOREIGN")) {
                i += 2;
                c.columns = NameList(t, &i, e);
            }
            if (i >= e || !Is(t[i], "REFERENCES"))
                Fail("FOREIGN KEY needs REFERENCES");
            Toks ignored;
            i = TableRef(t, i + 1, e, &ignored, nullptr, &c.ref_table);
            c.ref_columns = NameList(t, &i, e);
        } else {
            Fail("unknown constraint " + t[i].text);
        }
        if (c.columns.empty() && !column.empty())
            c.columns.push_back(column);
        if (c.type == 'R' && c.ref_columns.empty())
            c.ref_columns = c.columns;  // the parent's key of the same names
        for (; i < e; ++i)
            if (Is(t[i], "DISABLE"))
                c.enabled = false;
        if (c.name.empty())
            c.name = SystemName(c);
        return c;
    }

    // A column definition without its disabled constraints; records every
    // constraint of it.
    Toks ColumnElement(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr)
    {
        std::string column = NameOf(t[b]);
        std::vector<std::size_t> starts;
        int depth = 0;
        for (std::size_t i = b + 1; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth == 0 && (StartsConstraint(t, i, e) || Is(t[i], "DEFAULT")) &&
                     !(i >= 2 && Is(t[i - 2], "CONSTRAINT")) && !(Is(t[i], "NULL") && Is(t[i - 1], "NOT")))
                starts.push_back(i);
        }
        Toks kept(t.begin() + static_cast<std::ptrdiff_t>(b),
                  t.begin() + static_cast<std::ptrdiff_t>(starts.empty() ? e : starts[0]));
        for (std::size_t k = 0; k < starts.size(); ++k) {
            std::size_t sb = starts[k], se = k + 1 < starts.size() ? starts[k + 1] : e;
            bool keep = true;
            if (!Is(t[sb], "DEFAULT")) {
                CVN_ConstraintDef c = ParseConstraint(t, sb, se, table, column);
                keep = c.enabled;
                tr->constraints.push_back(std::move(c));
            }
            if (keep)
                kept.insert(kept.end(), t.begin() + static_cast<std::ptrdiff_t>(sb),
                            t.begin() + static_cast<std::ptrdiff_t>(se));
        }
        return TableElement(kept, 0, kept.size());
    }

    // Column refs of a condition qualified by the trigger row `row` (NEW, OLD).
    static Toks RowQualified(const Toks& cond, const char* row)
    {
        Toks out;
        for (std::size_t i = 0; i < cond.size(); ++i) {
            if (ColumnRefEnd(cond, i) == i + 1) {
                out.push_back(Ident(row));
                out.push_back(Op("."));
            }
            out.push_back(cond[i]);
        }
        return out;
    }

    static std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

    static std::string Columns(const std::vector<std::string>& cols, const std::string& qualifier = "")
    {
        std::string s;
        for (const auto& c : cols)
            s += (s.empty() ? "" : ", ") + qualifier + Quoted(c);
        return s;
    }

    // Engine statements that enforce `c`, added to the existing table `table`:
    // existing rows are checked first (2293 when one violates it).
    void Enforce(const CVN_ConstraintDef& c, const std::string& table, CVN_Translation* tr)
    {
        if (c.name.find('\'') != std::string::npos)
            Fail("bad constraint name");  // it goes into the error texts
        std::string t = Quoted(table), n = c.name;
        auto trigger = [&](const char* suffix, const char* when, const std::string& on, const std::string& cond,
                           int code, const char* text) {
            tr->statements.push_back("CREATE TRIGGER " + Quoted(n + suffix) + " BEFORE " + when + " ON " + on +
                                     " FOR EACH ROW WHEN " + cond + " BEGIN SELECT RAISE(ABORT, 'CVN-0" +
                                     std::to_string(code) + ": " + text + " (" + n + ")'); END");
        };
        if (c.type == 'P' || c.type == 'U') {
            if (c.columns.empty())
                Fail("key constraint needs columns");
            tr->statements.push_back("CREATE UNIQUE INDEX " + Quoted(n) + " ON " + t + " (" + Columns(c.columns) + ")");
        } else if (c.type == 'C') {
            Toks cond = Lex(c.condition);
            std::string plain = Join(NumericOperands(cond, false));
            std::string row = Join(NumericOperands(RowQualified(cond, "NEW"), false));
            tr->statements.push_back("SELECT cvn_raise(2293, 'cannot validate (" + n +
                                     ") - check constraint violated') FROM " + t + " WHERE NOT (" + plain +
                                     ") LIMIT 1");
            // A NOT NULL constraint reports as the server does for a missing value.
            bool not_null = c.columns.size() == 1 && c.condition == c.columns[0] + " IS NOT NULL";
            int code = not_null ? 1400 : 2290;
            const char* text = not_null ? "cannot insert NULL" : "check constraint violated";
            trigger("$I", "INSERT", t, "NOT (" + row + ")", code, text);
            trigger("$U", "UPDATE", t, "NOT (" + row + ")", code, text);
        } else {
            if (c.columns.empty() || c.columns.size() != c.ref_columns.size())
                Fail("foreign key columns do not match");
            std::string p = Quoted(c.ref_table);
            std::string match_new, match_old, present, match_rows, filled;
            for (std::size_t k = 0; k < c.columns.size(); ++k) {
                std::string sep = k ? " AND " : "";
                std::string col = Quoted(c.columns[k]), ref = Quoted(c.ref_columns[k]);
                match_new += sep + p + "." + ref + " = NEW." + col;
                match_old += sep + t + "." + col + " = OLD." + ref;
                present += sep + "NEW." + col + " IS NOT NULL";
                match_rows += sep + p + "." + ref + " = " + t + "." + col;
                filled += sep + t + "." + col + " IS NOT NULL";
            }
            tr->statements.push_back("SELECT cvn_raise(2293, 'cannot validate (" + n +
                                     ") - parent keys not found') FROM " + t + " WHERE " + filled +
                                     " AND NOT EXISTS (SELECT 1 FROM " + p + " WHERE " + match_rows + ") LIMIT 1");
            std::string missing = present + " AND NOT EXISTS (SELECT 1 FROM " + p + " WHERE " + match_new + ")";
            trigger("$I", "INSERT", t, missing, 2291, "integrity constraint violated - parent key not found");
            trigger("$U", "UPDATE", t, missing, 2291, "integrity constraint violated - parent key not found");
            trigger("$D", "DELETE", p, "EXISTS (SELECT 1 FROM " + t + " WHERE " + match_old + ")", 2292,
                    "integrity constraint violated - child record found");
        }
    }

    // ALTER TABLE ... ADD constraint(s), in a clause t[b, e) after ADD.
    void AddConstraints(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr)
    {
        CVN_ConstraintDef c = ParseConstraint(t, b, e, table, "");
        if (c.enabled)
            Enforce(c, table, tr);
        tr->constraints.push_back(std::move(c));
    }

    // ALTER TABLE ... DROP CONSTRAINT name: the engine objects that enforce it
    // go (a constraint declared with the table stays with it).
    void DropConstraint(const std::string& name, CVN_Translation* tr)
    {
        tr->statements.push_back("DROP INDEX IF EXISTS " + Quoted(name));
        for (const char* suffix : {"$I", "$U", "$D"})
            tr->statements.push_back("DROP TRIGGER IF EXISTS " + Quoted(name + suffix));
        tr->dropped_constraint = name;
    }

    // Reads a signed integer option value at t[i]; returns its text.
    std::string IntegerAt(const Toks& t, std::size_t* i, std::size_t e)
    {
        std::string s;
        if (*i < e && IsOp(t[*i], "-")) {
            s = "-";
            ++*i;
        }
        if (*i >= e || t[*i].kind != T::kNumber || t[*i].text.find_first_not_of("0123456789") != std::string::npos)
            Fail("whole number expected in sequence options");
        s += t[(*i)++].text;
        if (s.size() > 19)
            Fail("sequence option value too large");
        return s;
    }

    struct SeqOptions {
        std::string inc, start, min, max;
        int cycle = -1;
        bool no_min = false, no_max = false;
    };

    SeqOptions SequenceOptions(const Toks& t, std::size_t i, std::size_t e)
    {
        SeqOptions o;
        while (i < e) {
            if (Is(t[i], "INCREMENT")) {
                i += (i + 1 < e && Is(t[i + 1], "BY")) ? 2 : 1;
                o.inc = IntegerAt(t, &i, e);
            } else if (Is(t[i], "START")) {
                i += (i + 1 < e && Is(t[i + 1], "WITH")) ? 2 : 1;
                o.start = IntegerAt(t, &i, e);
            } else if (Is(t[i], "MINVALUE")) {
                ++i;
                o.min = IntegerAt(t, &i, e);
            } else if (Is(t[i], "MAXVALUE")) {
                ++i;
                o.max = IntegerAt(t, &i, e);
            } else if (Is(t[i], "NOMINVALUE")) {
                o.no_min = true;
                ++i;
            } else if (Is(t[i], "NOMAXVALUE")) {
                o.no_max = true;
                ++i;
            } else if (Is(t[i], "CYCLE")) {
                o.cycle = 1;
                ++i;
            } else if (Is(t[i], "NOCYCLE")) {
                o.cycle = 0;
                ++i;
            } else if (Is(t[i], "CACHE")) {
                ++i;
                IntegerAt(t, &i, e);
            } else if (Is(t[i], "NOCACHE") || Is(t[i], "ORDER") || Is(t[i], "NOORDER")) {
                ++i;
            } else {
                Fail("unknown sequence option " + t[i].text);
            }
        }
        return o;
    }

    static std::string Quote(const std::string& name)
    {
        if (name.find('\'') != std::string::npos)
            Fail("bad object name");
        return "'" + name + "'";
    }

    void CreateSequence(const Toks& t, std::size_t i, CVN_Translation* tr)
    {
        Toks ignored;
        std::string owner, name;
        i = TableRef(t, i, t.size(), &ignored, &owner, &name);
        SeqOptions o = SequenceOptions(t, i, t.size());
        long long inc = o.inc.empty() ? 1 : std::stoll(o.inc);
        if (inc == 0)
            Fail("INCREMENT BY must not be 0");
        std::string min = o.min.empty() ? (inc > 0 && !o.no_min ? "1" : "NULL") : o.min;
        std::string max = o.max.empty() ? (inc < 0 && !o.no_max ? "-1" : "NULL") : o.max;
        std::string start = !o.start.empty() ? o.start
            : inc > 0                        ? (min == "NULL" ? "1" : min)
                                             : (max == "NULL" ? "-1" : max);
        tr->statements.push_back(
            "INSERT INTO main.CVN_SEQUENCE (NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, LAST_VALUE, CALLED) "
            "VALUES (" +
            Quote(name) + ", " + min + ", " + max + ", " + std::to_string(inc) + ", " + (o.cycle == 1 ? "1" : "0") +
            ", " + start + ", 0)");
        tr->object_change = CVN_ObjectChange::kCreate;
        tr->object_kind = "SEQUENCE";
        tr->object_owner = owner;
        tr->object_name = name;
    }

    void Create(const Toks& t, CVN_Translation* tr)
    {
        std::size_t i = 1, e = t.size();
        bool replace = false, unique = false, temporary = false;
        if (i + 1 < e && Is(t[i], "OR") && Is(t[i + 1], "REPLACE")) {
            replace = true;
            i += 2;
        }
        while (i < e &&
               (Is(t[i], "FORCE") || Is(t[i], "NOFORCE") || Is(t[i], "UNIQUE") || Is(t[i], "BITMAP") ||
                Is(t[i], "PUBLIC") || Is(t[i], "GLOBAL") || Is(t[i], "TEMPORARY"))) {
            unique = unique || Is(t[i], "UNIQUE");
            temporary = temporary || Is(t[i], "TEMPORARY");
            ++i;
        }
        if (i >= e)
            Fail("CREATE what?");
        tr->flags |= CVN_TR_DDL;
        const Tok& kind = t[i++];
        if (Is(kind, "SYNONYM") || Is(kind, "TABLESPACE") || Is(kind, "USER") || Is(kind, "ROLLBACK") ||
            Is(kind, "CLUSTER") || Is(kind, "ROLE") || Is(kind, "PROFILE") || Is(kind, "DIRECTORY")) {
            tr->flags |= CVN_TR_NOOP;
            return;
        }
        if (Is(kind, "SEQUENCE"))
            return CreateSequence(t, i, tr);
        std::string owner, name;
        Toks out;
        if (Is(kind, "TABLE")) {
            out = {Ident("CREATE")};
            if (temporary)
                out.push_back(Ident("TEMP"));
            out.push_back(Ident("TABLE"));
            i = TableRef(t, i, e, &out, &owner, &name);
            if (i < e && IsOp(t[i], "(")) {
                std::size_t m = Match(t, i, e);
                out.push_back(t[i]);
                Append(&out, ColumnList(t, i + 1, m, name, tr));
                out.push_back(t[m]);
                i = m + 1;
            }
            // Storage, cluster and other physical clauses have no counterpart.
            while (i < e && !Is(t[i], "AS")) {
                if (IsOp(t[i], "("))
                    i = Match(t, i, e);
                ++i;
            }
            if (i < e) {
                out.push_back(t[i]);
                Append(&out, Query(t, i + 1, e, false));
            }
            tr->object_kind = "TABLE";
        } else if (Is(kind, "VIEW")) {
            out = {Ident("CREATE"), Ident("VIEW")};
            Toks view;
            i = TableRef(t, i, e, &view, &owner, &name);
            Append(&out, view);
            if (i < e && IsOp(t[i], "(")) {
                std::size_t m = Match(t, i, e);
                for (; i <= m; ++i)
                    out.push_back(t[i]);
            }
            if (i >= e || !Is(t[i], "AS"))
                Fail("CREATE VIEW ... AS query expected");
            out.push_back(t[i]);
            std::size_t qe = e;
            for (std::size_t k = i + 1; k + 1 < e; ++k)
                if (Is(t[k], "WITH") && (Is(t[k + 1], "READ") || Is(t[k + 1], "CHECK")))
                    qe = k;
            Append(&out, Query(t, i + 1, qe, true));
            if (replace)
                tr->statements.push_back("DROP VIEW IF EXISTS " + Join(view));
            tr->object_kind = "VIEW";
        } else if (Is(kind, "INDEX")) {
            out = {Ident("CREATE")};
            if (unique)
                out.push_back(Ident("UNIQUE"));
            out.push_back(Ident("INDEX"));
            i = TableRef(t, i, e, &out, &owner, &name);
            if (i >= e || !Is(t[i], "ON"))
                Fail("CREATE INDEX ... ON expected");
            out.push_back(t[i++]);
            if (i < e && Is(t[i], "CLUSTER")) {
                tr->flags |= CVN_TR_NOOP;  // clusters do not exist here
                return;
            }
            i = TableRef(t, i, e, &out);
            if (i >= e || !IsOp(t[i], "("))
                Fail("CREATE INDEX needs a column list");
            std::size_t m = Match(t, i, e);
            out.push_back(t[i]);
            Append(&out, Expr(t, i + 1, m, false, false));
            out.push_back(t[m]);
            tr->object_kind = "INDEX";
        } else {
            Fail("CREATE " + kind.text + " is not supported");
        }
        tr->statements.push_back(Join(out));
        tr->object_change = CVN_ObjectChange::kCreate;
        tr->object_owner = owner;
        tr->object_name = name;
    }

    void Drop(const Toks& t, CVN_Translation* tr)
    {
        std::size_t i = 1, e = t.size();
        tr->flags |= CVN_TR_DDL;
        if (i < e && Is(t[i], "PUBLIC"))
            ++i;
        if (i >= e)
            Fail("DROP what?");
        const Tok& kind = t[i++];
        std::string owner, name;
        Toks out{Ident("DROP")};
        if (Is(kind, "TABLE") || Is(kind, "VIEW") || Is(kind, "INDEX")) {
            out.push_back(kind);
            TableRef(t, i, e, &out, &owner, &name);  // CASCADE CONSTRAINTS and PURGE have no counterpart
            tr->statements.push_back(Join(out));
            tr->object_kind = cvn_upper(kind.text);
        } else if (Is(kind, "SEQUENCE")) {
            Toks ignored;
            TableRef(t, i, e, &ignored, &owner, &name);
            tr->statements.push_back("DELETE FROM main.CVN_SEQUENCE WHERE NAME = " + Quote(name));
            tr->object_kind = "SEQUENCE";
        } else if (Is(kind, "SYNONYM") || Is(kind, "TABLESPACE") || Is(kind, "USER") || Is(kind, "CLUSTER") ||
                   Is(kind, "ROLLBACK") || Is(kind, "ROLE") || Is(kind, "PROFILE")) {
            tr->flags |= CVN_TR_NOOP;
            return;
        } else {
            Fail("DROP " + kind.text + " is not supported");
        }
        tr->object_change = CVN_ObjectChange::kDrop;
        tr->object_owner = owner;
        tr->object_name = name;
    }

    void Alter(const Toks& t, CVN_Translation* tr)
    {
        std::size_t i = 1, e = t.size();
        if (i >= e)
            Fail("ALTER what?");
        if (Is(t[i], "SESSION")) {
            if (i + 4 < e && Is(t[i + 1], "SET") && Is(t[i + 2], "CURRENT_SCHEMA") && IsOp(t[i + 3], "=") &&
                IsName(t[i + 4])) {
                tr->flags |= CVN_TR_SET_SCHEMA;
                tr->object_name = NameOf(t[i + 4]);
            } else {
                tr->flags |= CVN_TR_NOOP;  // session settings and tracing
            }
            return;
        }
        tr->flags |= CVN_TR_DDL;
        if (Is(t[i], "SEQUENCE")) {
            Toks ignored;
            std::string owner, name;
            i = TableRef(t, i + 1, e, &ignored, &owner, &name);
            SeqOptions o = SequenceOptions(t, i, e);
            std::string set;
            auto add = [&](const char* col, const std::string& v) {
                set += (set.empty() ? "" : ", ") + std::string(col) + " = " + v;
            };
            if (!o.inc.empty()) {
                if (std::stoll(o.inc) == 0)
                    Fail("INCREMENT BY must not be 0");
                add("INCREMENT_BY", o.inc);
            }
            if (!o.min.empty())
                add("MIN_VALUE", o.min);
            if (o.no_min)
                add("MIN_VALUE", "NULL");
            if (!o.max.empty())
                add("MAX_VALUE", o.max);
            if (o.no_max)
                add("MAX_VALUE", "NULL");
            if (o.cycle >= 0)
                add("CYCLE_FLAG", o.cycle ? "1" : "0");
            if (!o.start.empty())
                Fail("the start of an existing sequence cannot change");
            if (set.empty()) {
                tr->flags |= CVN_TR_NOOP;
                return;
            }
            tr->statements.push_back("UPDATE main.CVN_SEQUENCE SET " + set + " WHERE NAME = " + Quote(name));
            return;
        }
        if (!Is(t[i], "TABLE")) {
            tr->flags |= CVN_TR_NOOP;  // indexes, tablespaces, users, clusters, the system
            return;
        }
        Toks table;
        std::string owner, name;
        i = TableRef(t, i + 1, e, &table, &owner, &name);
        tr->object_owner = owner;
        std::string head = "ALTER TABLE " + Join(table) + " ";
        // Clauses one after the other: ADD, MODIFY, DROP, RENAME, storage.
        auto clause_end = [&](std::size_t from) {
            int depth = 0;
            for (std::size_t k = from; k < e; ++k) {
                if (IsOp(t[k], "("))
                    ++depth;
                else if (IsOp(t[k], ")"))
                    --depth;
                else if (depth == 0 && (Is(t[k], "ADD") || Is(t[k], "MODIFY") || Is(t[k], "DROP")))
                    return k;
            }
            return e;
        };
        while (i < e) {
            if (Is(t[i], "ADD")) {
                std::size_t ce = clause_end(i + 1);
                AlterAdd(t, i + 1, ce, head, name, tr);
                i = ce;
            } else if (i + 1 < e && Is(t[i], "DROP") && Is(t[i + 1], "COLUMN")) {
                tr->statements.push_back(head + Join(Toks(t.begin() + static_cast<std::ptrdiff_t>(i), t.end())));
                i = e;
            } else if (i + 2 < e && Is(t[i], "DROP") && Is(t[i + 1], "CONSTRAINT") && IsName(t[i + 2])) {
                DropConstraint(NameOf(t[i + 2]), tr);
                i = clause_end(i + 3);
            } else if (Is(t[i], "RENAME")) {
                Toks rest(t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
                if (rest.size() >= 3 && Is(rest[1], "TO")) {
                    Toks renamed;
                    TableRef(rest, 2, rest.size(), &renamed);
                    tr->statements.push_back(head + "RENAME TO " + Join(renamed));
                } else {
                    tr->statements.push_back(head + Join(rest));
                }
                i = e;
            } else if (Is(t[i], "MODIFY")) {
                std::size_t ce = clause_end(i + 1);
                AlterModify(t, i + 1, ce, name, tr);
                i = ce;
            } else {
                i = clause_end(i + 1);  // DROP PRIMARY KEY, storage: no counterpart
            }
        }
        if (tr->statements.empty() && tr->constraints.empty() && tr->dropped_constraint.empty() &&
            tr->column_changes.empty())
            tr->flags |= CVN_TR_NOOP;
    }

    // The elements of a comma-separated list t[b, e) (commas inside
    // parentheses belong to their element); an empty element is refused.
    static std::vector<Range> ListElements(const Toks& t, std::size_t b, std::size_t e)
    {
        std::vector<Range> out;
        int depth = 0;
        std::size_t eb = b;
        for (std::size_t k = b; k <= e; ++k) {
            if (k < e && IsOp(t[k], "("))
                ++depth;
            else if (k < e && IsOp(t[k], ")"))
                --depth;
            else if (k == e || (depth == 0 && IsOp(t[k], ","))) {
                if (eb >= k)
                    Fail("empty column definition");
                out.push_back({eb, k});
                eb = k + 1;
            }
        }
        return out;
    }

    // ALTER TABLE ... MODIFY: a column made NOT NULL (or given a named
    // constraint) gets that constraint; a new type, size or default is
    // recorded as a column change, which the call interface carries out on
    // the table's definition once the stored values are checked.
    void AlterModify(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr)
    {
        if (b < e && IsOp(t[b], "(")) {
            e = Match(t, b, e);
            ++b;
        }
        for (Range r : ListElements(t, b, e)) {
            if (!IsName(t[r.b]))
                continue;
            std::size_t before = tr->constraints.size();
            ColumnElement(t, r.b, r.e, table, tr);  // records the column's constraints
            for (std::size_t c = before; c < tr->constraints.size(); ++c)
                if (tr->constraints[c].enabled)
                    Enforce(tr->constraints[c], table, tr);
            ColumnChange(t, r.b, r.e, table, tr);
        }
    }

    // The type and default of a MODIFY element "column [type] [DEFAULT
    // expr] [constraints]", translated as a column definition is.
    void ColumnChange(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr)
    {
        std::size_t type_end = e, default_b = e, default_e = e;
        int depth = 0;
        for (std::size_t i = b + 1; i < e; ++i) {
            if (IsOp(t[i], "("))
                ++depth;
            else if (IsOp(t[i], ")"))
                --depth;
            else if (depth == 0 &&
                     (StartsConstraint(t, i, e) || Is(t[i], "DEFAULT") ||
                      (Is(t[i], "NULL") && !Is(t[i - 1], "DEFAULT") && !Is(t[i - 1], "NOT")))) {
                type_end = std::min(type_end, i);
                if (Is(t[i], "DEFAULT"))
                    default_b = i;
                else if (default_b != e && default_e == e)
                    default_e = i;
            }
        }
        CVN_ColumnChange change;
        change.column = NameOf(t[b]);
        auto translated = [&](std::size_t from, std::size_t to) {
            Toks element{t[b]};
            element.insert(element.end(), t.begin() + static_cast<std::ptrdiff_t>(from),
                           t.begin() + static_cast<std::ptrdiff_t>(to));
            Toks out = TableElement(element, 0, element.size());
            return Join(Toks(out.begin() + 1, out.end()));
        };
        if (type_end > b + 1)
            change.type = translated(b + 1, type_end);
        if (default_b != e)
            change.default_clause = translated(default_b, default_e);
        if (change.type.empty() && change.default_clause.empty())
            return;
        tr->flags |= CVN_TR_DDL;
        tr->changed_table = cvn_upper(table);
        tr->column_changes.push_back(std::move(change));
    }

    // ALTER TABLE ... ADD: columns (one engine statement each) and constraints.
    void AlterAdd(const Toks& t, std::size_t b, std::size_t e, const std::string& head, const std::string& table,
                  CVN_Translation* tr)
    {
        if (b >= e)
            Fail("ADD what?");
        if (StartsConstraint(t, b, e))
            return AddConstraints(t, b, e, table, tr);
        std::size_t en = e;
        if (IsOp(t[b], "(")) {
            en = Match(t, b, e);
            ++b;
        }
        for (Range r : ListElements(t, b, en)) {
            if (StartsConstraint(t, r.b, r.e))
                AddConstraints(t, r.b, r.e, table, tr);
            else
                tr->statements.push_back(head + "ADD COLUMN " + Join(ColumnElement(t, r.b, r.e, table, tr)));
        }
    }

    void Analyze(const Toks& t, CVN_Translation* tr)
    {
        std::size_t i = 1, e = t.size();
        tr->flags |= CVN_TR_DDL;
        if (i >= e || !(Is(t[i], "TABLE") || Is(t[i], "INDEX") || Is(t[i], "CLUSTER")))
            Fail("ANALYZE TABLE or INDEX expected");
        bool cluster = Is(t[i], "CLUSTER");
        Toks name;
        i = TableRef(t, i + 1, e, &name);
        bool stats = false;
        for (std::size_t k = i; k < e; ++k)
            if (Is(t[k], "COMPUTE") || Is(t[k], "ESTIMATE"))
                stats = true;
        if (cluster || !stats) {
            tr->flags |= CVN_TR_NOOP;  // DELETE STATISTICS, VALIDATE STRUCTURE, clusters
            return;
        }
        tr->statements.push_back("ANALYZE " + Join(name));
        tr->object_kind = "ANALYZE";  // the layer then records the server's statistics
        tr->object_name = NameOf(name.back());
    }

    // ROLLBACK [WORK] TO [SAVEPOINT] name: undoes the work after the
    // savepoint; the transaction stays open. False for a plain ROLLBACK.
    bool RollbackToSavepoint(const Toks& t, CVN_Translation* tr)
    {
        std::size_t i = 1;
        if (i < t.size() && Is(t[i], "WORK"))
            ++i;
        if (i >= t.size() || !Is(t[i], "TO"))
            return false;
        ++i;
        if (i < t.size() && Is(t[i], "SAVEPOINT"))
            ++i;
        if (i + 1 != t.size() || !IsName(t[i]))
            Fail("ROLLBACK TO SAVEPOINT name expected");
        tr->statements.push_back("ROLLBACK TO " + Quoted(NameOf(t[i])));
        tr->flags |= CVN_TR_SAVEPOINT;
        return true;
    }

    void Translate(const Toks& t, CVN_Translation* tr)
    {
        if (t.empty())
            Fail("empty statement");
        const Tok& first = t[0];
        if (Is(first, "SELECT") || Is(first, "WITH") || IsOp(first, "(")) {
            tr->statements.push_back(Join(Query(t, 0, t.size(), true)));
            tr->flags |= CVN_TR_QUERY;
        } else if (Is(first, "INSERT")) {
            tr->statements.push_back(Join(Insert(t)));
        } else if (Is(first, "UPDATE")) {
            tr->statements.push_back(Join(Update(t)));
        } else if (Is(first, "DELETE")) {
            tr->statements.push_back(Join(Delete(t)));
        } else if (Is(first, "CREATE")) {
            Create(t, tr);
        } else if (Is(first, "DROP")) {
            Drop(t, tr);
        } else if (Is(first, "ALTER")) {
            Alter(t, tr);
        } else if (Is(first, "ANALYZE")) {
            Analyze(t, tr);
        } else if (Is(first, "TRUNCATE")) {
            if (t.size() < 3 || !Is(t[1], "TABLE"))
                Fail("TRUNCATE TABLE name expected");
            Toks name;
            TableRef(t, 2, t.size(), &name);
            tr->statements.push_back("DELETE FROM " + Join(name));
            tr->flags |= CVN_TR_DDL;
        } else if (Is(first, "SAVEPOINT")) {
            if (t.size() != 2 || !IsName(t[1]))
                Fail("SAVEPOINT name expected");
            tr->statements.push_back("SAVEPOINT " + Quoted(NameOf(t[1])));
            tr->flags |= CVN_TR_SAVEPOINT;
        } else if (Is(first, "ROLLBACK") && RollbackToSavepoint(t, tr)) {
        } else if (Is(first, "COMMIT") || Is(first, "ROLLBACK")) {
            if (t.size() > 1 && !Is(t[1], "WORK") && !Is(t[1], "COMMENT"))
                Fail("COMMIT or ROLLBACK [WORK] expected");
            tr->flags |= Is(first, "COMMIT") ? CVN_TR_COMMIT : CVN_TR_ROLLBACK;
        } else if (Is(first, "GRANT") || Is(first, "REVOKE") || Is(first, "AUDIT") || Is(first, "NOAUDIT") ||
                   Is(first, "COMMENT")) {
            tr->flags |= CVN_TR_DDL | CVN_TR_NOOP;
        } else if (Is(first, "SET") || Is(first, "LOCK")) {
            tr->flags |= CVN_TR_NOOP;
        } else if (Is(first, "RELEASE")) {
            Fail("savepoints end with the transaction: RELEASE is not a Corvan statement");
        } else if (Is(first, "ATTACH") || Is(first, "DETACH") || Is(first, "PRAGMA") || Is(first, "VACUUM")) {
            Fail(first.text + " is not a Corvan statement");
        } else {
            tr->statements.push_back(Join(Expr(t, 0, t.size(), false, false)));
        }
    }
};

}  // namespace

namespace {

// Takes the marks of placeholder comparisons out of `sql`, recording each
// comparison's place and its numeric form.
void ExtractNumericBinds(std::string* sql, std::vector<CVN_NumericBind>* binds)
{
    const std::string& in = *sql;
    std::string out;
    out.reserve(in.size());
    CVN_NumericBind current;
    std::size_t column_b = 0, column_e = 0, op_b = 0;
    for (std::size_t i = 0; i < in.size();) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < in.size() && !(in[j] == c && !(j + 1 < in.size() && in[j + 1] == c)))
                j += in[j] == c ? 2 : 1;
            out.append(in, i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (in.compare(i, 6, "/*cvn{") == 0) {
            const std::size_t close = in.find("*/", i);
            current = CVN_NumericBind{};
            current.param = std::atoi(in.c_str() + i + 6);
            current.begin = out.size();
            i = close + 2;
            while (i < in.size() && in[i] == ' ')
                ++i;
            column_b = out.size();
            continue;
        }
        if (in.compare(i, 6, "/*op*/") == 0) {
            column_e = out.size();
            while (column_e > column_b && out[column_e - 1] == ' ')
                --column_e;
            op_b = out.size();
            i += 6;
            continue;
        }
        if (in.compare(i, 5, "/*}*/") == 0) {
            std::size_t end = out.size();
            while (end > current.begin && out[end - 1] == ' ')
                --end;
            out.erase(end);
            current.end = end;
            const std::string column = out.substr(column_b, column_e - column_b);
            std::string op = out.substr(op_b, end - op_b);
            op = op.substr(0, op.rfind(':'));
            while (!op.empty() && op.back() == ' ')
                op.pop_back();
            while (!op.empty() && op.front() == ' ')
                op.erase(0, 1);
            current.numeric = "(cvn_numchk(" + column + ") AND " + column + " " + op +
                " CAST(:" + std::to_string(current.param) + " AS NUMERIC))";
            binds->push_back(current);
            i += 5;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    *sql = std::move(out);
}

}  // namespace

std::string CVN_NumericVariant(const CVN_Translation& tr, const std::vector<std::size_t>& which)
{
    const std::string& base = tr.statements.at(0);
    std::string out;
    std::size_t at = 0;
    for (std::size_t k : which) {
        const CVN_NumericBind& b = tr.numeric_binds.at(k);
        out.append(base, at, b.begin - at);
        out += b.numeric;
        at = b.end;
    }
    out.append(base, at, std::string::npos);
    return out;
}

int CVN_TranslateSql(std::string_view sql, CVN_Translation* out, std::string* error)
{
    *out = CVN_Translation{};
    try {
        Ctx ctx;
        Toks toks = Lex(sql);
        while (!toks.empty() && IsOp(toks.back(), ";"))
            toks.pop_back();
        for (const Tok& t : toks)
            if (IsOp(t, ";"))
                throw Failure{"one statement at a time (\";\" inside the text)"};
        toks = Local(toks, ctx);
        toks = Concatenations(std::move(toks));
        bool data = !toks.empty() &&
            (Is(toks[0], "SELECT") || Is(toks[0], "WITH") || IsOp(toks[0], "(") || Is(toks[0], "INSERT") ||
             Is(toks[0], "UPDATE") || Is(toks[0], "DELETE"));
        bool table_ddl = false;
        if (!toks.empty() && (Is(toks[0], "CREATE") || Is(toks[0], "ALTER"))) {
            table_ddl = true;  // constraints keep their text as written
            for (std::size_t k = 1; k < toks.size() && k < 6; ++k)
                table_ddl = table_ddl && !Is(toks[k], "VIEW");
        }
        if (data)
            toks = Additions(toks);
        if (!table_ddl)
            toks = NumericOperands(toks, data);
        Translator tr{ctx};
        tr.Translate(toks, out);
        if (out->flags & CVN_TR_NOOP)
            ctx.links.clear();  // e.g. a synonym for name@link
        out->flags |= ctx.flags;
        out->links = std::move(ctx.links);
        std::vector<CVN_NumericBind> binds;
        for (std::string& statement : out->statements)
            ExtractNumericBinds(&statement, &binds);
        if (out->statements.size() == 1)
            out->numeric_binds = std::move(binds);
        return CVN_OK;
    } catch (const Failure& f) {
        *out = CVN_Translation{};
        *error = f.reason;
        return CVN_INVALID_SQL;
    } catch (const std::exception& ex) {
        *out = CVN_Translation{};
        *error = std::string("statement not understood: ") + ex.what();
        return CVN_INVALID_SQL;
    }
}

std::shared_ptr<const CVN_Translation> CVN_TranslateCached(std::string_view sql, int* code, std::string* error)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const CVN_Translation>> cache;
    std::string key(sql);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            *code = CVN_OK;
            return it->second;
        }
    }
    auto tr = std::make_shared<CVN_Translation>();
    *code = CVN_TranslateSql(sql, tr.get(), error);
    if (*code != CVN_OK)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= 20000)
        cache.clear();
    cache.emplace(std::move(key), tr);
    return tr;
}

std::vector<CVN_ScriptStatement> CVN_SplitScript(std::string_view s)
{
    std::vector<CVN_ScriptStatement> out;
    std::string cur;
    int line = 1, start_line = 0;
    std::size_t i = 0, n = s.size();
    bool line_start = true;
    auto finish = [&] {
        std::size_t b = cur.find_first_not_of(" \t\r\n");
        if (b != std::string::npos) {
            std::size_t e = cur.find_last_not_of(" \t\r\n");
            out.push_back({cur.substr(b, e - b + 1), start_line});
        }
        cur.clear();
        start_line = 0;
    };
    while (i < n) {
        if (line_start) {
            // A line holding only "/" ends the statement; REM lines are comments.
            std::size_t eol = s.find('\n', i);
            std::string_view ln = s.substr(i, eol == std::string_view::npos ? n - i : eol - i);
            std::size_t b = ln.find_first_not_of(" \t\r");
            std::string_view body = b == std::string_view::npos ? std::string_view() : ln.substr(b);
            while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\r'))
                body.remove_suffix(1);
            std::string up = cvn_upper(body.substr(0, 7));
            bool rem = cur.find_first_not_of(" \t\r\n") == std::string::npos &&
                (up == "REM" || up == "REMARK" || up.rfind("REM ", 0) == 0 || up.rfind("REMARK ", 0) == 0 ||
                 up.rfind("REM\t", 0) == 0);
            if (body == "/" || rem) {
                if (body == "/")
                    finish();
                i = eol == std::string_view::npos ? n : eol + 1;
                ++line;
                continue;
            }
            line_start = false;
        }
        char c = s[i];
        if (c == '\n') {
            cur.push_back(c);
            ++line;
            ++i;
            line_start = true;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            std::size_t stop = end == std::string_view::npos ? n : end + 2;
            for (std::size_t k = i; k < stop; ++k)
                if (s[k] == '\n') {
                    ++line;
                    cur.push_back('\n');
                }
            cur.push_back(' ');
            i = stop;
        } else if (c == '\'' || c == '"') {
            if (start_line == 0)
                start_line = line;
            std::size_t k = i + 1;
            while (k < n) {
                if (s[k] == c) {
                    if (c == '\'' && k + 1 < n && s[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                if (s[k] == '\n')
                    ++line;
                ++k;
            }
            std::size_t stop = k < n ? k + 1 : n;
            cur.append(s.substr(i, stop - i));
            i = stop;
        } else if (c == ';') {
            finish();
            ++i;
        } else {
            if (start_line == 0 && !std::isspace(static_cast<unsigned char>(c)))
                start_line = line;
            cur.push_back(c);
            ++i;
        }
    }
    finish();
    return out;
}

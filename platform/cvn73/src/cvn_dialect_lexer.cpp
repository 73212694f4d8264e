// The translator's lexer and token helpers: statement text to tokens
// (comments dropped), tokens back to text, nesting and column references.
#include <cctype>
#include <cstring>

#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

// Throws and so does not return; the scanners below rely on this, since several test a bound, call
// Fail and then index the text on the next line.
void Fail(std::string reason)
{
    throw Failure{std::move(reason)};
}

namespace {

// Bytes from 0x80 up count as letters, so the bytes of a UTF-8 name stay in one token. The
// parameter is unsigned because std::isalpha is undefined for negative values.
bool IsIdentStart(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}
bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// End of the text literal opening at s[i] ('' is a quote inside it).
std::size_t TextLiteralEnd(std::string_view s, std::size_t i)
{
    for (std::size_t j = i + 1;; ++j) {
        if (j >= s.size())
            Fail("unterminated text literal");
        if (s[j] == '\'') {
            // The pair is stepped over before the closing test. In 'it''s' the quotes at 3 and 4
            // are skipped, the one at 6 closes, and 7 is returned.
            if (j + 1 < s.size() && s[j + 1] == '\'') {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
}

// End of the quoted name opening at s[i] ("" is a quote inside it). A name
// is not empty and holds no control character.
std::size_t QuotedNameEnd(std::string_view s, std::size_t i)
{
    for (std::size_t j = i + 1;; ++j) {
        if (j >= s.size())
            Fail("unterminated quoted name");
        if (static_cast<unsigned char>(s[j]) < 0x20)
            Fail("a quoted name holds a control character");
        if (s[j] == '"') {
            if (j + 1 < s.size() && s[j + 1] == '"') {
                ++j;
                continue;
            }
            if (j == i + 1)
                Fail("empty quoted name");
            return j + 1;
        }
    }
}

// End of the number starting at s[i]: digits, a fraction, an exponent.
std::size_t NumberEnd(std::string_view s, std::size_t i)
{
    const std::size_t n = s.size();
    std::size_t j = i;
    while (j < n && IsDigit(s[j]))
        ++j;
    // One point at most is taken, with or without digits after it, so 1.5.2 lexes as 1.5 and then
    // .2.
    if (j < n && s[j] == '.') {
        ++j;
        while (j < n && IsDigit(s[j]))
            ++j;
    }
    if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-'))
            ++k;
        // The exponent is taken only if a digit follows the letter and its optional sign.
        // Otherwise j still stands at the letter: 2e+x gives 2, e, + and x.
        if (k < n && IsDigit(s[k])) {
            j = k;
            while (j < n && IsDigit(s[j]))
                ++j;
        }
    }
    return j;
}

// End of the name characters from s[i].
std::size_t NameEnd(std::string_view s, std::size_t i)
{
    while (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// "(" at s[i], or the outer-join marker "(+)" (which may hold blanks):
// appends the token and returns the index after it.
std::size_t OpenParen(std::string_view s, std::size_t i, Toks* out)
{
    const std::size_t n = s.size();
    std::size_t j = i + 1;
    while (j < n && s[j] == ' ')
        ++j;
    if (j < n && s[j] == '+') {
        std::size_t k = j + 1;
        while (k < n && s[k] == ' ')
            ++k;
        // Blanks inside the marker are dropped, so "( + )" yields the same (+) token as "(+)".
        // Without the closing parenthesis, as in (+5), only "(" is consumed and the plus is lexed
        // again as its own operator.
        if (k < n && s[k] == ')') {
            out->push_back(Op("(+)"));
            return k + 1;
        }
    }
    out->push_back(Op("("));
    return i + 1;
}

// An operator at s[i], of two characters or one: appends it and returns the
// index after it.
std::size_t Operator(std::string_view s, std::size_t i, Toks* out)
{
    static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^="};
    // Pairs are tried before single characters; otherwise <= would come out as < and =.
    for (const char* op : two)
        if (i + 1 < s.size() && s[i] == op[0] && s[i + 1] == op[1]) {
            out->push_back(Op(op));
            return i + 2;
        }
    const char c = s[i];
    // A colon is not in this set, so one that does not start a parameter fails here.
    if (std::strchr("),.;+-*/=<>%@|?[]&!^~", c) == nullptr)
        Fail(std::string("unexpected character '") + c + "'");
    out->push_back({T::kOp, std::string(1, c)});
    return i + 1;
}

// The token starting at s[i] (not blank, not a comment): appended to *out;
// returns the index after it.
std::size_t Token(std::string_view s, std::size_t i, Toks* out)
{
    const std::size_t n = s.size();
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t j;
    T kind;
    if (c == '\'') {
        j = TextLiteralEnd(s, i);
        kind = T::kString;
    } else if (c == '"') {
        j = QuotedNameEnd(s, i);
        // This test comes before the operators so that .5 is a number, while a point with no digit
        // after it falls through to Operator.
        kind = T::kQuoted;
    } else if (IsDigit(s[i]) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
        j = NumberEnd(s, i);
        kind = T::kNumber;
    } else if (IsIdentStart(c)) {
        // Scanning starts one past the first character, which has passed its own test: digits, $
        // and # may continue a name but not start it.
        j = NameEnd(s, i + 1);
        kind = T::kIdent;
    } else if (c == ':' && i + 1 < n && IsIdentChar(static_cast<unsigned char>(s[i + 1]))) {
        j = NameEnd(s, i + 1);
        kind = T::kParam;
    } else if (c == '(') {
        return OpenParen(s, i, out);
    } else {
        return Operator(s, i, out);
    }
    // The text is kept as written, with its quotes or leading colon, so Join can put it back
    // unchanged; NameOf removes the quotes of a name.
    out->push_back({kind, std::string(s.substr(i, j - i))});
    return j;
}

}  // namespace

bool IsName(const Tok& t)
{
    return t.kind == T::kIdent || t.kind == T::kQuoted;
}

bool IsKeyword(const Tok& t)
{
    static constexpr std::string_view words[] = {
        "AND",   "OR",   "NOT",   "NULL",   "IS",        "IN",    "LIKE",   "BETWEEN", "EXISTS", "CASE",   "WHEN",
        "THEN",  "ELSE", "END",   "ESCAPE", "TRUE",      "FALSE", "SELECT", "FROM",    "WHERE",  "AS",     "DISTINCT",
        "ALL",   "ANY",  "SOME",  "ON",     "BY",        "SET",   "VALUES", "PRIOR",   "HAVING", "GROUP",  "ORDER",
        "ASC",   "DESC", "UNION", "EXCEPT", "INTERSECT", "JOIN",  "INTO",   "LEVEL",   "ROWNUM", "ROWID",  "UNIQUE",
        "USING", "LEFT", "INNER", "OUTER",  "CROSS",     "WITH",  "START",  "CONNECT", "UPDATE", "DELETE", "INSERT"};
    // A quoted word is a plain name whatever it spells, so "LEVEL" in quotes is not a keyword.
    if (t.kind != T::kIdent)
        return false;
    for (std::string_view w : words)
        if (Is(t, w))
            return true;
    return false;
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

std::string NameOf(const Tok& t)
{
    if (t.kind != T::kQuoted)
        return cvn_fold_name(t.text);
    std::string name;
    // The bounds leave out the outer quotes. For "a""b" the loop adds a, adds one quote and skips
    // its twin, then adds b. Unquoted names are folded above, while quoted ones keep their
    // spelling.
    for (std::size_t k = 1; k + 1 < t.text.size(); ++k) {
        name += t.text[k];
        if (t.text[k] == '"')
            ++k;  // "" stands for one quote
    }
    return name;
}

Toks Lex(std::string_view s)
{
    Toks out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos)
                Fail("unterminated comment");
            i = end + 2;
        } else {
            const std::size_t start = i;
            i = Token(s, i, &out);
            // Token either appends exactly one token or throws, so back() is the token that began
            // at start. The position is an offset into s.
            out.back().pos = start;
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
            // F, (, A, comma, B, ) becomes F(A, B). Other neighbours get a blank, which also keeps
            // two minus tokens from joining into a comment opener. Keywords are identifiers too,
            // so IN is also written tight against its parenthesis.
            bool tight = IsOp(prev, "(") || IsOp(prev, ".") || IsOp(cur, ")") || IsOp(cur, ",") || IsOp(cur, ".") ||
                (IsOp(cur, "(") && (IsName(prev) || prev.kind == T::kRaw));
            if (!tight)
                s.push_back(' ');
        }
        s += cur.text;
    }
    return s;
}

// The two lists must be different objects, because inserting a container's own range into itself
// is undefined.
void Append(Toks* out, const Toks& more)
{
    out->insert(out->end(), more.begin(), more.end());
}

// Copies the half-open range from b to e; the caller must keep b <= e <= t.size(), as nothing is
// checked here.
Toks Slice(const Toks& t, std::size_t b, std::size_t e)
{
    return Toks(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e));
}

// The caller supplies the failure message in empty, used when an element has no tokens, as between
// the commas of A,,B.
std::vector<Range> ListElements(const Toks& t, std::size_t b, std::size_t e, const char* empty)
{
    std::vector<Range> out = SplitTopLevel(t, b, e, [&](std::size_t k) { return IsOp(t[k], ","); });
    for (Range r : out)
        if (r.b >= r.e)
            Fail(empty);
    return out;
}

std::size_t Match(const Toks& t, std::size_t open, std::size_t end)
{
    // The search begins after the opening parenthesis so that it does not count as a nesting level
    // itself. The result is the index of the closing one, not the index after it.
    const std::size_t close = FindTopLevel(t, open + 1, end, [&](std::size_t k) { return IsOp(t[k], ")"); });
    if (close == end)
        Fail("unbalanced parentheses");
    return close;
}

// Counts nesting from a CASE at b: with one CASE inside another, d goes 1, 2, 1, 0 and the index
// after the outer END is returned. Starting elsewhere would upset the count, since an END met
// first makes d negative. An unclosed CASE gives kNone rather than a failure.
std::size_t CaseEnd(const Toks& t, std::size_t b, std::size_t end)
{
    int d = 0;
    for (std::size_t e = b; e < end; ++e) {
        if (Is(t[e], "CASE"))
            ++d;
        else if (Is(t[e], "END") && --d == 0)
            return e + 1;
    }
    return kNone;
}

std::size_t ColumnRefStart(const Toks& t, std::size_t end)
{
    if (end == 0 || !IsName(t[end - 1]) || IsKeyword(t[end - 1]) || t[end - 1].kind == T::kRaw)
        return kNone;
    std::size_t b = end - 1;
    // Walks back two tokens, a point and a name, at a time: for A.B.C with end 5, b goes 4, 2, 0.
    // A name with link set stops the walk, and the point left before b then makes the result
    // kNone.
    while (b >= 2 && IsOp(t[b - 1], ".") && IsName(t[b - 2]) && !t[b - 2].link)
        b -= 2;
    if (b >= 1 && (IsOp(t[b - 1], ".") || t[b - 1].kind == T::kParam))
        return kNone;
    return b;
}

std::size_t ColumnRefEnd(const Toks& t, std::size_t b)
{
    if (b >= t.size() || !IsName(t[b]) || IsKeyword(t[b]))
        return kNone;
    // Refuses to start in the middle of a dotted name, so a caller scanning forward does not take
    // the C of T.C for a column of its own.
    if (b > 0 && IsOp(t[b - 1], "."))
        return kNone;
    std::size_t e = b + 1;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1])) {
        if (Is(t[e + 1], "ROWID"))
            return kNone;  // a table's row id (T.ROWID) is no column
        e += 2;
    }
    // A parenthesis here means a call, and a leftover point means the reference goes on with
    // something other than a name, as in T.*. For T.C = 1 from 0, e ends at 3, the index of the
    // equals sign.
    if (e < t.size() && (IsOp(t[e], "(") || IsOp(t[e], "(+)") || IsOp(t[e], ".")))
        return kNone;
    return e;
}

}  // namespace cvn_dialect

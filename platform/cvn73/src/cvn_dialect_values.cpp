// Token rewrites that run before a statement is translated by its family:
// the local ones that need a neighbouring token or two (SYSDATE, NEXTVAL,
// name@link, NVL, MINUS, '#' in names, the empty text), and the values as
// the server computes them (a number compared with text compares numbers,
// text in arithmetic must be a number, dates add days, a concatenation
// leaves out its NULL operands).
#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

namespace {

// ---------------------------------------------------------------------------
// Local rewrites.

// [owner.]name@link[.domain]: the name qualified by the link's schema, the
// owner kept on the link's token (the object is that owner's on the linked
// instance); the link is collected in ctx. i is at "@"; returns the index of
// the link's last token.
std::size_t LinkQualified(const Toks& in, std::size_t i, Toks* out, Ctx& ctx)
{
    if (out->empty() || !IsName(out->back()) || i + 1 >= in.size() || in[i + 1].kind != T::kIdent)
        Fail("a database link is written name@link");
    const std::size_t at = i;
    std::string link = cvn_upper(in[++i].text);
    while (i + 2 < in.size() && IsOp(in[i + 1], ".") && in[i + 2].kind == T::kIdent) {
        link += "." + cvn_upper(in[i + 2].text);
        i += 2;
    }
    Tok name = out->back();
    out->pop_back();
    std::string owner;
    if (out->size() >= 2 && IsOp(out->back(), ".") && IsName((*out)[out->size() - 2])) {
        if ((*out)[out->size() - 2].link || (at >= 4 && IsOp(in[at - 4], ".")))
            Fail("a database link is written [owner.]name@link");
        owner = NameOf((*out)[out->size() - 2]);
        out->resize(out->size() - 2);
    }
    out->push_back(Tok{T::kQuoted, "\"" + link + "\"", true, std::move(owner)});
    out->push_back(Op("."));
    out->push_back(name);
    bool known = false;
    for (const auto& l : ctx.links)
        known = known || l == link;
    if (!known)
        ctx.links.push_back(link);
    return i;
}

// [owner .] seq . NEXTVAL / CURRVAL (t, after the sequence name and its
// dot on *out): the layer's sequence function of the sequence's key, which
// the call interface fills in (one name space per owner).
void SequenceCall(const Tok& t, Toks* out, Ctx& ctx)
{
    std::string seq = NameOf((*out)[out->size() - 2]), owner;
    out->resize(out->size() - 2);
    if (out->size() >= 2 && IsOp(out->back(), ".") && IsName((*out)[out->size() - 2])) {
        owner = NameOf((*out)[out->size() - 2]);
        out->resize(out->size() - 2);
    }
    bool next = Is(t, "NEXTVAL");
    if (next)
        ctx.flags |= CVN_TR_WRITES;
    out->push_back(Raw(std::string(next ? "cvn_nextval(" : "cvn_currval(") +
                       MarkedName(CVN_NAME_SEQUENCE, false, owner, seq) + ")"));
}

// A function of the server under the engine's name (NVL -> ifnull), or
// false.
bool RenamedFunction(const Tok& t, Toks* out)
{
    static const struct {
        const char* from;
        const char* to;
    } renames[] = {{"NVL", "ifnull"},     {"GREATEST", "max"}, {"LEAST", "min"},
                   {"SUBSTRB", "substr"}, {"INSTRB", "instr"}, {"LENGTHB", "length"}};
    for (const auto& r : renames)
        if (Is(t, r.from)) {
            out->push_back(Ident(r.to));
            return true;
        }
    return false;
}

// t appended; of owner.table.column the owner goes (tables live in one name
// space).
void PlainToken(const Tok& t, Toks* out)
{
    const Toks& o = *out;
    const std::size_t n = o.size();
    if (IsName(t) && n >= 4 && IsOp(o[n - 1], ".") && IsName(o[n - 2]) && IsOp(o[n - 3], ".") && IsName(o[n - 4]) &&
        !o[n - 4].link && !(n >= 5 && IsOp(o[n - 5], ".")))
        out->erase(out->end() - 4, out->end() - 2);
    out->push_back(t);
}

}  // namespace

Toks Local(const Toks& in, Ctx& ctx)
{
    Toks out;
    out.reserve(in.size() + 8);
    // SYSDATE in a data statement is converted by the layer's function (a
    // text kept per second); a definition (a column default, a view) keeps
    // the engine's own expression, which any connection to the file knows.
    const bool data = !in.empty() &&
        (Is(in[0], "SELECT") || Is(in[0], "WITH") || IsOp(in[0], "(") || Is(in[0], "INSERT") || Is(in[0], "UPDATE") ||
         Is(in[0], "DELETE"));
    const char* const sysdate = data ? "cvn_sysdate(julianday('now'))" : "datetime('now','localtime')";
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
            i = LinkQualified(in, i, &out, ctx);
        } else if (Is(t, "SYSDATE") && !after_dot && !before_paren) {
            out.push_back(Raw(sysdate));
        } else if ((Is(t, "NEXTVAL") || Is(t, "CURRVAL")) && after_dot && out.size() >= 2 &&
                   IsName(out[out.size() - 2])) {
            SequenceCall(t, &out, ctx);
        } else if (Is(t, "MINUS") && !after_dot) {
            out.push_back(Ident("EXCEPT"));
        } else if (!(t.kind == T::kIdent && before_paren && !after_dot && RenamedFunction(t, &out))) {
            PlainToken(t, &out);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Numbers compared and in arithmetic.

namespace {

bool IsComparison(const Tok& t)
{
    return IsOp(t, "=") || IsOp(t, "<>") || IsOp(t, "!=") || IsOp(t, "<") || IsOp(t, ">") || IsOp(t, "<=") ||
        IsOp(t, ">=");
}

bool IsArithmetic(const Tok& t)
{
    return IsOp(t, "+") || IsOp(t, "-") || IsOp(t, "*") || IsOp(t, "/");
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

// A token that continues an operand (arithmetic, "||", a qualifier, a call).
bool Continues(const Tok& t)
{
    return IsArithmetic(t) || IsOp(t, "||") || IsOp(t, ".") || IsOp(t, "(") || IsOp(t, "(+)");
}

// The comparison "column op :n" or ":n op column" starting at t[b]: the
// column's tokens, the operator (turned round when the column came second),
// the placeholder and the end; end is kNone when the tokens are not one.
struct PlaceholderComparison {
    Toks column;
    Tok op, param;
    std::size_t end = kNone;
};
PlaceholderComparison FindPlaceholderComparison(const Toks& t, std::size_t b)
{
    PlaceholderComparison c;
    if (const std::size_t e = ColumnRefEnd(t, b); e != kNone && e + 1 < t.size() && IsComparison(t[e]) &&
        PlaceholderNumber(t[e + 1]) > 0 && !(e + 2 < t.size() && Continues(t[e + 2]))) {
        c.column = Slice(t, b, e);
        c.op = t[e];
        c.param = t[e + 1];
        c.end = e + 2;
    } else if (PlaceholderNumber(t[b]) > 0 && b + 2 < t.size() && IsComparison(t[b + 1])) {
        const std::size_t ce = ColumnRefEnd(t, b + 2);
        if (ce == kNone || (ce < t.size() && Continues(t[ce])))
            return c;
        c.column = Slice(t, b + 2, ce);
        static const struct {
            const char* from;
            const char* to;
        } turned[] = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
        c.op = t[b + 1];
        for (const auto& r : turned)
            if (IsOp(c.op, r.from)) {
                c.op = Op(r.to);
                break;
            }
        c.param = t[b];
        c.end = ce;
    }
    return c;
}

// "column op :n" or ":n op column" starting at t[b] (before: what precedes
// it): appends "/*cvn{n*/ column /*op*/ op :n /*}*/" (the column first, the
// operator turned round when it came second) to *out and returns the end;
// kNone when the tokens there are not such a comparison. The translator
// takes the marks out again, recording each comparison (CVN_NumericBind).
std::size_t MarkPlaceholderComparison(const Toks& t, std::size_t b, const Toks& before, Toks* out)
{
    if (!before.empty() && (IsArithmetic(before.back()) || IsOp(before.back(), "||")))
        return kNone;
    PlaceholderComparison c = FindPlaceholderComparison(t, b);
    if (c.end == kNone)
        return kNone;
    for (const Tok& k : c.column)
        if (k.text.find("*/") != std::string::npos || k.link)
            return kNone;
    out->push_back(Raw("/*cvn{" + std::to_string(PlaceholderNumber(c.param)) + "*/"));
    Append(out, c.column);
    out->push_back(Raw("/*op*/"));
    out->push_back(c.op);
    out->push_back(c.param);
    out->push_back(Raw("/*}*/"));
    return c.end;
}

// "column [NOT] IN (n1, n2, ...)" with number literals only, starting at
// t[b]: *out gets "([cvn_numchk(column) AND] [NOT] (column = CAST(n1 AS
// NUMERIC) OR ...))" and the end of the list is returned; kNone otherwise.
std::size_t NumberListEnd(const Toks& t, std::size_t b, bool checks, Toks* out)
{
    const std::size_t e = ColumnRefEnd(t, b);
    if (e == kNone)
        return e;
    std::size_t k = e;
    const bool negated = k < t.size() && Is(t[k], "NOT");
    if (negated)
        ++k;
    if (k + 1 >= t.size() || !Is(t[k], "IN") || !IsOp(t[k + 1], "("))
        return kNone;
    const Toks column = Slice(t, b, e);
    Toks terms;
    for (k += 2;; k += 2) {
        std::string number;
        if (k < t.size() && (IsOp(t[k], "-") || IsOp(t[k], "+")))
            number = t[k++].text;
        if (k >= t.size() || t[k].kind != T::kNumber)
            return kNone;
        if (!terms.empty())
            terms.push_back(Ident("OR"));
        Append(&terms, column);
        terms.push_back(Op("="));
        terms.push_back(Raw("CAST(" + number + t[k].text + " AS NUMERIC)"));
        if (k + 1 < t.size() && IsOp(t[k + 1], ")"))
            break;
        if (k + 1 >= t.size() || !IsOp(t[k + 1], ","))
            return kNone;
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

// The rewrite of NumericOperands, one token after the other. It keeps the
// nesting depth as it goes (a BETWEEN's AND is the next AND at its depth;
// the "=" of UPDATE ... SET at depth 0 assigns).
class NumericRewrite {
public:
    NumericRewrite(const Toks& in, bool checks) : m_in(in), m_checks(checks) { m_out.reserve(in.size() + 8); }

    Toks Run()
    {
        for (std::size_t i = 0; i < m_in.size(); ++i) {
            const bool right_slot = Track(i);
            if (Literal(right_slot, &i) || Placeholder(&i) || NumberList(&i) || ArithmeticColumn(&i))
                continue;
            m_out.push_back(m_in[i]);
        }
        return std::move(m_out);
    }

private:
    // Follows depth, BETWEEN and SET at m_in[i]; true when a number there
    // would be the right operand of a comparison, BETWEEN or its AND.
    bool Track(std::size_t i)
    {
        const Tok& t = m_in[i];
        const bool prev_between_and = m_after_between_and;
        m_after_between_and = false;
        if (IsOp(t, "("))
            ++m_depth;
        if (IsOp(t, ")"))
            --m_depth;
        if (m_depth == 0 && Is(t, "SET") && Is(m_in[0], "UPDATE"))
            m_assignments = true;
        if (m_depth == 0 && Is(t, "WHERE"))
            m_assignments = false;
        if (Is(t, "BETWEEN"))
            m_between.push_back(m_depth);
        if (Is(t, "AND") && !m_between.empty() && m_between.back() == m_depth) {
            m_between.pop_back();
            m_after_between_and = true;
        }
        const Tok* before = m_out.empty() ? nullptr : &m_out.back();
        return before && (IsComparison(*before) || Is(*before, "BETWEEN") || prev_between_and) &&
            !(m_assignments && m_depth == 0 && IsOp(*before, "="));
    }

    // A [signed] number literal right of a comparison, BETWEEN or its AND,
    // or left of a comparison, not an operand of arithmetic: CAST(n AS
    // NUMERIC), with the compared column checked to hold a number.
    bool Literal(bool right_slot, std::size_t* at)
    {
        const std::size_t i = *at;
        const Toks& in = m_in;
        std::size_t n = i;
        if ((IsOp(in[i], "-") || IsOp(in[i], "+")) && right_slot && i + 1 < in.size() && in[i + 1].kind == T::kNumber)
            n = i + 1;
        if (in[n].kind != T::kNumber)
            return false;
        const Tok* before = m_out.empty() ? nullptr : &m_out.back();
        const Tok* after = n + 1 < in.size() ? &in[n + 1] : nullptr;
        bool free_after = !after || !(IsArithmetic(*after) || IsOp(*after, "||") || IsOp(*after, "."));
        bool free_before = !before || !(IsArithmetic(*before) || IsOp(*before, "||"));
        bool rownum = m_out.size() >= 2 && IsComparison(m_out.back()) &&
            (Is(m_out[m_out.size() - 2], "ROWNUM") || Is(m_out[m_out.size() - 2], "LEVEL"));
        bool right_of = right_slot && free_after && !rownum;
        bool left_of = n == i && !right_of && free_before && after && IsComparison(*after) && n + 2 < in.size() &&
            !Is(in[n + 2], "ROWNUM") && !Is(in[n + 2], "LEVEL") && !IsOp(in[n + 2], "-") && !IsOp(in[n + 2], "+");
        if (!right_of && !left_of)
            return false;
        std::string text = (n != i ? in[i].text : std::string()) + in[n].text;
        Tok literal = Raw("CAST(" + text + " AS NUMERIC)");
        if (m_checks && right_of && IsComparison(*before) && CheckedBefore(literal)) {
            *at = n;
            return true;
        }
        if (m_checks && left_of && CheckedAfter(literal, n, at))
            return true;
        m_out.push_back(literal);
        *at = n;
        return true;
    }

    // "column op literal": the column already on m_out gets its check.
    bool CheckedBefore(const Tok& literal)
    {
        if (m_out.size() < 2)
            return false;
        std::size_t col_b = ColumnRefStart(m_out, m_out.size() - 1);
        if (col_b == kNone || (col_b > 0 && (IsArithmetic(m_out[col_b - 1]) || IsOp(m_out[col_b - 1], "||"))))
            return false;
        Toks check{Op("(")};
        Append(&check, CheckOf(Slice(m_out, col_b, m_out.size() - 1)));
        m_out.insert(m_out.begin() + static_cast<std::ptrdiff_t>(col_b), check.begin(), check.end());
        m_out.push_back(literal);
        m_out.push_back(Op(")"));
        return true;
    }

    // "literal op column" with the literal at m_in[n]: the column after it
    // gets its check; *at moves to the column's last token.
    bool CheckedAfter(const Tok& literal, std::size_t n, std::size_t* at)
    {
        const std::size_t col_e = ColumnRefEnd(m_in, n + 2);
        if (col_e == kNone || (col_e < m_in.size() && (IsArithmetic(m_in[col_e]) || IsOp(m_in[col_e], "||"))))
            return false;
        Toks column = Slice(m_in, n + 2, col_e);
        m_out.push_back(Op("("));
        Append(&m_out, CheckOf(column));
        m_out.push_back(literal);
        m_out.push_back(m_in[n + 1]);
        Append(&m_out, column);
        m_out.push_back(Op(")"));
        *at = col_e - 1;
        return true;
    }

    // A column compared with a placeholder: marked, so that the call
    // interface can compare numbers when a number is bound there.
    bool Placeholder(std::size_t* at)
    {
        if (!m_checks || (m_assignments && m_depth == 0))
            return false;
        const std::size_t end = MarkPlaceholderComparison(m_in, *at, m_out, &m_out);
        if (end == kNone)
            return false;
        *at = end - 1;
        return true;
    }

    // A column IN a list of numbers: one comparison with each number, so
    // that a text column compares as numbers (the engine would compare the
    // list as texts) and a numeric column keeps its index.
    bool NumberList(std::size_t* at)
    {
        const Tok& t = m_in[*at];
        if (!IsName(t) || IsKeyword(t) ||
            (!m_out.empty() && (IsArithmetic(m_out.back()) || IsOp(m_out.back(), "||") || IsOp(m_out.back(), "."))))
            return false;
        Toks rewritten;
        const std::size_t end = NumberListEnd(m_in, *at, m_checks, &rewritten);
        if (end == kNone)
            return false;
        Append(&m_out, rewritten);
        *at = end - 1;
        return true;
    }

    // A plain column next to a binary arithmetic operator must hold a number.
    bool ArithmeticColumn(std::size_t* at)
    {
        const std::size_t i = *at;
        const Toks& in = m_in;
        if (!m_checks || !IsName(in[i]) || IsKeyword(in[i]))
            return false;
        std::size_t e = ColumnRefEnd(in, i);
        bool arith_before = !m_out.empty() && IsArithmetic(m_out.back()) &&
            !(IsOp(m_out.back(), "*") &&
              (m_out.size() < 2 || IsKeyword(m_out[m_out.size() - 2]) || IsOp(m_out[m_out.size() - 2], "(") ||
               IsOp(m_out[m_out.size() - 2], ",")));
        bool arith_after = e != kNone && e < in.size() && IsArithmetic(in[e]) &&
            !(IsOp(in[e], "*") &&
              (e + 1 >= in.size() || IsKeyword(in[e + 1]) || IsOp(in[e + 1], ",") || IsOp(in[e + 1], ")")));
        if (e == kNone || !(arith_before || arith_after))
            return false;
        m_out.push_back(Ident("cvn_num"));
        m_out.push_back(Op("("));
        for (std::size_t k = i; k < e; ++k)
            m_out.push_back(in[k]);
        m_out.push_back(Op(")"));
        *at = e - 1;
        return true;
    }

    const Toks& m_in;
    const bool m_checks;
    Toks m_out;
    int m_depth = 0;
    std::vector<int> m_between;  // depths of BETWEEN waiting for their AND
    bool m_after_between_and = false;
    bool m_assignments = false;  // in UPDATE ... SET, where "=" assigns
};

}  // namespace

Toks NumericOperands(const Toks& in, bool checks)
{
    return NumericRewrite(in, checks).Run();
}

// ---------------------------------------------------------------------------
// Additions and subtractions as the server computes them, dates included.

namespace {

// End of the primary that starts at t[b] (a literal, placeholder, column,
// function call, parenthesised expression or CASE), or kNone.
std::size_t PrimaryEnd(const Toks& t, std::size_t b)
{
    if (b >= t.size())
        return kNone;
    const Tok& x = t[b];
    if (IsOp(x, "("))
        return Match(t, b, t.size()) + 1;
    if (Is(x, "CASE"))
        return CaseEnd(t, b, t.size());
    if (x.kind == T::kNumber || x.kind == T::kString || x.kind == T::kParam || x.kind == T::kRaw || Is(x, "NULL"))
        return b + 1;
    if (!IsName(x) || IsKeyword(x))
        return kNone;
    std::size_t e = b + 1;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1]))
        e += 2;
    if (e < t.size() && IsOp(t[e], "("))
        return Match(t, e, t.size()) + 1;
    return e;
}

// End of the multiplicative term that starts at t[b] (signed primaries
// joined by "*", "/" and the engine's "%"), or kNone.
std::size_t TermEnd(const Toks& t, std::size_t b)
{
    std::size_t e = b;
    for (;;) {
        while (e < t.size() && (IsOp(t[e], "-") || IsOp(t[e], "+")))
            ++e;
        e = PrimaryEnd(t, e);
        if (e == kNone)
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

// True when an operand may start after `before` (not after a value).
bool OperandSlot(const Tok* before)
{
    return !before ||
        !(IsOp(*before, ")") || Is(*before, "END") || before->kind == T::kNumber || before->kind == T::kString ||
          before->kind == T::kParam || before->kind == T::kRaw || before->kind == T::kQuoted ||
          (IsName(*before) && !IsKeyword(*before)) || Is(*before, "NULL"));
}

// The terms of "a + b - c" starting at in[i] and whether each operator is a
// minus.
void AdditiveTerms(const Toks& in, std::size_t i, std::vector<Range>* terms, std::vector<bool>* minus)
{
    std::size_t e = TermEnd(in, i);
    if (e != kNone)
        terms->push_back({i, e});
    while (e != kNone && e < in.size() && (IsOp(in[e], "+") || IsOp(in[e], "-"))) {
        const std::size_t next = TermEnd(in, e + 1);
        if (next == kNone)
            break;
        minus->push_back(IsOp(in[e], "-"));
        terms->push_back({e + 1, next});
        e = next;
    }
}

}  // namespace

Toks Additions(const Toks& in)
{
    Toks out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        std::vector<Range> terms;
        std::vector<bool> minus;
        if (OperandSlot(out.empty() ? nullptr : &out.back()))
            AdditiveTerms(in, i, &terms, &minus);
        if (terms.size() < 2 || !AdditiveOperands(in, terms.front().b, terms.back().e)) {
            out.push_back(in[i]);
            ++i;
            continue;
        }
        Toks expr = Additions(Slice(in, terms[0].b, terms[0].e));
        for (std::size_t k = 1; k < terms.size(); ++k) {
            Toks call{Ident(minus[k - 1] ? "cvn_sub" : "cvn_add"), Op("(")};
            Append(&call, expr);
            call.push_back(Op(","));
            Append(&call, Additions(Slice(in, terms[k].b, terms[k].e)));
            call.push_back(Op(")"));
            expr = std::move(call);
        }
        Append(&out, expr);
        i = terms.back().e;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Concatenations.

namespace {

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
        const std::size_t end = CaseEnd(t, e, t.size());
        if (end == kNone)
            Fail("CASE without END");
        return end;
    }
    ++e;
    while (e + 1 < t.size() && IsOp(t[e], ".") && IsName(t[e + 1]))
        e += 2;
    if (e < t.size() && IsOp(t[e], "("))
        return Match(t, e, t.size()) + 1;
    return e;
}

}  // namespace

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
        Append(&call, Slice(t, b, op));
        std::size_t e = op;
        while (e < t.size() && IsOp(t[e], "||")) {
            std::size_t next = OperandAfter(t, e + 1);
            call.push_back(Op(","));
            Append(&call, Slice(t, e + 1, next));
            e = next;
        }
        call.push_back(Op(")"));
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(b), t.begin() + static_cast<std::ptrdiff_t>(e));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(b), call.begin(), call.end());
    }
}

}  // namespace cvn_dialect

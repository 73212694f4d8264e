// Translation of queries and data manipulation: SELECT (owners stripped from
// table names, outer joins written with (+), ROWNUM limits, CONNECT BY
// hierarchies, ROWID, real division, set operations), INSERT, UPDATE and
// DELETE.
#include "cvn_dialect_tokens.h"

namespace cvn_dialect {

namespace {

// These words can never be table aliases: Alias refuses them, so in "a LEFT JOIN b" the table a
// gets no alias LEFT. They also end an ON condition in FromItem.
bool IsJoinWord(const Tok& t)
{
    return Is(t, "JOIN") || Is(t, "LEFT") || Is(t, "RIGHT") || Is(t, "INNER") || Is(t, "CROSS") || Is(t, "NATURAL") ||
        Is(t, "FULL");
}

bool IsSetOperator(const Tok& t)
{
    return Is(t, "UNION") || Is(t, "INTERSECT") || Is(t, "EXCEPT");
}

// Tells whether a bare ROWID or ROWNUM is the end of its select item and so needs a column name.
// In "ROWNUM, x" it does; in "ROWNUM rn" or "ROWNUM + 1" something follows and no name is added.
bool ItemEnds(const Toks& t, std::size_t k, std::size_t e)
{
    return k >= e || IsOp(t[k], ",");
}

// Scans every token, including those inside parentheses, so a (+) buried in a function call still
// marks the whole condition as an outer-join one.
bool Contains(const Toks& t, Range r, const char* op)
{
    for (std::size_t i = r.b; i < r.e; ++i)
        if (IsOp(t[i], op))
            return true;
    return false;
}

// FindTopLevel returns e when nothing matches, which is why e stands for "not found" here and
// throughout the translator.
bool HasTopLevel(const Toks& t, std::size_t b, std::size_t e, const char* kw)
{
    return FindTopLevel(t, b, e, [&](std::size_t k) { return Is(t[k], kw); }) != e;
}

// Words of conditions that are not columns (CONNECT BY qualifies the rest).
bool IsSqlWord(const Tok& t)
{
    // ConnectCondition puts the table alias before any unqualified identifier that is not in this
    // list, so a new keyword that may occur in a CONNECT BY condition has to be added here.
    static const char* const words[] = {"AND",      "OR",     "NOT",   "NULL",   "IS",   "IN",    "LIKE",
                                        "BETWEEN",  "EXISTS", "CASE",  "WHEN",   "THEN", "ELSE",  "END",
                                        "ESCAPE",   "TRUE",   "FALSE", "SELECT", "FROM", "WHERE", "AS",
                                        "DISTINCT", "ALL",    "ANY",   "SOME"};
    for (const char* w : words)
        if (Is(t, w))
            return true;
    return false;
}

// "SELECT * FROM (" + inner + ")".
void AppendSelectFrom(const Toks& inner, Toks* out)
{
    out->push_back(Ident("SELECT"));
    out->push_back(Op("*"));
    out->push_back(Ident("FROM"));
    out->push_back(Op("("));
    Append(out, inner);
    out->push_back(Op(")"));
}

}  // namespace

// Looks at the first token only and accepts an empty range, so "()" is no query. A query wrapped
// in further parentheses is not recognised here; Group tests for that itself.
bool IsQueryStart(const Toks& t, std::size_t b, std::size_t e)
{
    return b < e && (Is(t[b], "SELECT") || Is(t[b], "WITH"));
}

// Reads "name" or "first.name". The first part is the owner, unless its token is marked as a link:
// then it becomes the link name and the owner is taken from the token. Fails when t[i] is not a
// name; n.next is the index after what was read.
ObjectName ReadName(const Toks& t, std::size_t i, std::size_t e)
{
    if (i >= e || !IsName(t[i]))
        Fail("table name expected");
    ObjectName n;
    if (i + 2 < e && IsOp(t[i + 1], ".") && IsName(t[i + 2])) {
        if (t[i].link) {
            n.link = NameOf(t[i]);
            n.link_token = t[i];
            n.owner = t[i].link_owner;
        } else {
            n.owner = NameOf(t[i]);
        }
        i += 2;
    }
    // After the step over a qualifier, t[i] is the object itself, so token and name never hold the
    // owner or the link.
    n.token = t[i];
    n.name = NameOf(t[i]);
    n.next = i + 1;
    return n;
}

// Reads a table name, appends its translated form to *out and returns the index after it. The
// owner and name pointers may be null when the caller does not need them.
std::size_t TableRef(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* owner, std::string* name)
{
    ObjectName n = ReadName(t, i, e);
    AppendName(out, n, CVN_NAME_TABLE);
    if (owner)
        *owner = n.owner;
    if (name)
        *name = n.name;
    return n.next;
}

// Finds where the divisor of a "/" ends: leading signs, then a parenthesised group, a CASE
// expression, a dotted name with an optional call, or one single token. In "a / t.c * 2" the
// operand is t.c and the result is the index of "*", so the multiplication stays outside the cast.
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
        const std::size_t end = CaseEnd(t, j, e);
        if (end == kNone)
            Fail("CASE without END");
        return end;
    }
    if (IsName(t[j])) {
        ++j;
        // Steps over ".part" pairs, so that for "p.f(x)" the scan stands on the "(" afterwards and
        // the argument list is included in the operand.
        while (j + 1 < e && IsOp(t[j], ".") && (IsName(t[j + 1]) || IsOp(t[j + 1], "*")))
            j += 2;
        if (j < e && IsOp(t[j], "("))
            return Match(t, j, e) + 1;
        return j;
    }
    return j + 1;
}

// ---------------------------------------------------------------------------
// Expressions.

// The contents of a parenthesised group: a query or an expression list.
Toks QueryTranslator::Group(const Toks& t, std::size_t b, std::size_t e)
{
    if (IsQueryStart(t, b, e))
        return Query(t, b, e, false);
    if (b < e && IsOp(t[b], "(")) {
        // ((SELECT ...)) and ((SELECT ...) UNION (...)) stay queries.
        std::size_t m = Match(t, b, e);
        // The inner parentheses hold a query of their own only if nothing but a set operator or
        // ORDER follows them. "((SELECT 1) + 2)" fails this test and is translated as an
        // expression. The end test comes first because t[m + 1] must not be read at e.
        bool whole = m + 1 == e || IsSetOperator(t[m + 1]) || Is(t[m + 1], "ORDER");
        if (IsQueryStart(t, b + 1, m) && whole)
            return Query(t, b, e, false);
    }
    return Expr(t, b, e, false, false);
}

// "/ operand" at t[i]: division of numbers is exact on the server,
// whole-number division in the engine, so the divisor becomes a real number.
Toks QueryTranslator::Division(const Toks& t, std::size_t i, std::size_t e, std::size_t* next)
{
    // Only the divisor is cast, which is enough to make the division real: 7 / 2 would give 3, 7 /
    // CAST(2 AS REAL) gives 3.5. In "a / b / c" Expr goes on after b, meets the second "/" and
    // casts c in the same way.
    std::size_t oe = OperandEnd(t, i + 1, e);
    Toks out{t[i], Raw("CAST"), Op("(")};
    Append(&out, Expr(t, i + 1, oe, false, false));
    out.push_back(Ident("AS"));
    out.push_back(Ident("REAL"));
    out.push_back(Op(")"));
    *next = oe;
    return out;
}

// ROWID at t[i], after *out: in the outermost select list the row id text;
// compared with a placeholder or text, the row number it names; else the
// engine's rowid. *next: the index after what it took.
Toks QueryTranslator::RowidItem(const Toks& t, std::size_t i, std::size_t e, bool select_list, bool top, Toks* out,
                                std::size_t* next)
{
    *next = i + 1;
    std::string qual;
    // Expr copies tokens as it goes, so by the time ROWID is reached a qualifier and its dot are
    // already the last two tokens of *out.
    bool qualified = !out->empty() && IsOp(out->back(), ".");
    if (qualified) {
        qual = (*out)[out->size() - 2].text;
        if ((*out)[out->size() - 2].link)
            Fail("ROWID through a database link is not supported");
    }
    // The qualifier has to move inside the function call, so the two tokens already copied are
    // taken back: "e.ROWID" becomes cvn_rowid_text(e.rowid) AS ROWID. With an alias of its own, as
    // in "e.ROWID r", the item gets no AS ROWID.
    if (select_list && top) {
        if (qualified)
            out->resize(out->size() - 2);
        Toks item{Raw("cvn_rowid_text(" + (qualified ? qual + "." : std::string()) + "rowid)")};
        if (ItemEnds(t, i + 1, e)) {
            item.push_back(Ident("AS"));
            item.push_back(Ident("ROWID"));
        }
        return item;
    }
    // The comparison is consumed as a unit of three tokens: "ROWID = :p" becomes rowid =
    // cvn_rowid_num(:p). The column itself stays bare, and a qualifier copied earlier stays in
    // front of it.
    if (i + 2 < e && (IsOp(t[i + 1], "=") || IsOp(t[i + 1], "<>") || IsOp(t[i + 1], "!=")) &&
        (t[i + 2].kind == T::kParam || t[i + 2].kind == T::kString)) {
        *next = i + 3;
        return {Ident("rowid"), t[i + 1], Raw("cvn_rowid_num(" + t[i + 2].text + ")")};
    }
    return {Ident("rowid")};
}

// Walks t[b, e) from left to right, rewrites the constructs the engine lacks and copies the rest.
// The two flags describe this level alone: Group translates parenthesised contents with both off,
// so a ROWID inside a function call of the select list becomes the plain rowid and a ROWNUM there
// is refused.
Toks QueryTranslator::Expr(const Toks& t, std::size_t b, std::size_t e, bool select_list, bool top)
{
    Toks out;
    out.reserve(e - b + 4);
    for (std::size_t i = b; i < e;) {
        const Tok& tok = t[i];
        std::size_t next = i + 1;
        if (IsOp(tok, "(")) {
            std::size_t m = Match(t, i, e);
            out.push_back(tok);
            Append(&out, Group(t, i + 1, m));
            out.push_back(t[m]);
            next = m + 1;
        } else if (IsOp(tok, "/")) {
            Append(&out, Division(t, i, e, &next));
        } else if (Is(tok, "ROWID")) {
            Toks item = RowidItem(t, i, e, select_list, top, &out, &next);
            Append(&out, item);
        } else if (Is(tok, "ROWNUM")) {
            if (!select_list)
                Fail("ROWNUM is supported in the select list and as WHERE ROWNUM <= n");
            // Names the column ROWNUM only when the item consists of nothing more after it, so
            // that the result keeps the column name the caller would expect without clashing with
            // a written alias.
            out.push_back(Raw("row_number() OVER ()"));
            if (ItemEnds(t, i + 1, e)) {
                out.push_back(Ident("AS"));
                out.push_back(Ident("ROWNUM"));
            }
        } else if (Is(tok, "PRIOR")) {
            // ConnectCondition replaces each PRIOR before it calls Expr, so one that arrives here
            // stands in some other clause, for example in START WITH.
            Fail("PRIOR outside CONNECT BY");
        } else if (IsOp(tok, "(+)")) {
            // OuterCondition removes the markers before it calls Expr, so one that is still
            // present comes from a place such as the select list, an ON condition or ORDER BY.
            Fail("the outer-join marker (+) belongs in a WHERE condition");
        } else {
            out.push_back(tok);
        }
        i = next;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Conditions.

// Splits a condition into its AND-ed parts, opening parentheses that only
// group AND-ed parts.
void QueryTranslator::Conjuncts(const Toks& t, std::size_t b, std::size_t e, std::vector<Range>* out)
{
    // OR binds less tightly than AND, so "a AND b OR c" cannot be cut at its AND. Such a condition
    // stays in one piece.
    if (HasTopLevel(t, b, e, "OR")) {
        out->push_back({b, e});
        return;
    }
    // In "x BETWEEN 1 AND 5 AND y = 2" the first AND belongs to BETWEEN and merely clears the
    // flag; the second one splits, giving two parts. The predicate keeps state, so it depends on
    // being offered the tokens once each, in order.
    bool between = false;  // the next AND is a BETWEEN's
    auto is_and = [&](std::size_t k) {
        if (Is(t[k], "BETWEEN"))
            between = true;
        else if (Is(t[k], "AND") && between)
            between = false;
        else
            return Is(t[k], "AND");
        return false;
    };
    for (Range r : SplitTopLevel(t, b, e, is_and)) {
        if (r.b >= r.e)
            Fail("empty condition");
        // Parentheses are opened only when they span the whole part and do not hold a query. For
        // "(a OR b)" the recursion returns the range without its parentheses, so SplitWhere has to
        // put them back.
        if (IsOp(t[r.b], "(") && Match(t, r.b, r.e) == r.e - 1 && !IsQueryStart(t, r.b + 1, r.e - 1))
            Conjuncts(t, r.b + 1, r.e - 1, out);
        else
            out->push_back(r);
    }
}

// ROWNUM <= x, ROWNUM < x, ROWNUM = 1 (and mirrored): the limit, or empty.
Toks QueryTranslator::RownumLimit(const Toks& t, Range r)
{
    // The shortest limit is ROWNUM, an operator and a value. An empty result tells SplitWhere that
    // this is an ordinary condition.
    if (r.e - r.b < 3)
        return {};
    std::size_t op;
    Toks v;
    std::string o;
    if (Is(t[r.b], "ROWNUM")) {
        op = r.b + 1;
        v = Expr(t, r.b + 2, r.e, false, false);
        o = t[op].text;
    } else if (Is(t[r.e - 1], "ROWNUM")) {
        op = r.e - 2;
        v = Expr(t, r.b, op, false, false);
        o = t[op].text;
        o = o == ">=" ? "<=" : o == ">" ? "<" : o;
    } else {
        return {};
    }
    Toks lim;
    // "ROWNUM <= 10" gives the limit (10) and "ROWNUM < 10" gives (10) - 1, that is 9 rows. The
    // parentheses make the subtraction apply to the whole value when it is an expression.
    if (o == "<=" || o == "<") {
        lim.push_back(Op("("));
        Append(&lim, v);
        lim.push_back(Op(")"));
        if (o == "<") {
            lim.push_back(Op("-"));
            lim.push_back({T::kNumber, "1"});
        }
    } else if (o == "=") {
        // ROWNUM counts accepted rows, so "ROWNUM = 1" yields one row and a comparison with any
        // other value yields none: the first row is refused and the count never advances. The CASE
        // gives a limit of 1 or 0 accordingly, which also works when the value is a placeholder.
        lim.push_back(Raw("(CASE WHEN (" + Join(v) + ") = 1 THEN 1 ELSE 0 END)"));
    } else {
        Fail("ROWNUM is supported as ROWNUM <= n, ROWNUM < n or ROWNUM = 1");
    }
    return lim;
}

// A condition with (+): the condition without the markers; *alias the one
// outer-joined table it names.
Toks QueryTranslator::OuterCondition(const Toks& t, Range r, std::string* alias)
{
    for (std::size_t i = r.b; i < r.e; ++i) {
        if (!IsOp(t[i], "(+)"))
            continue;
        // The marker follows its column, so for "d.id(+)" at i the column is at i - 1, the dot at
        // i - 2 and the table at i - 3. The range test keeps these reads inside the condition.
        if (i < r.b + 3 || !IsOp(t[i - 2], ".") || !IsName(t[i - 3]))
            Fail("an outer-joined column must be qualified by its table");
        std::string a = NameOf(t[i - 3]);
        // Several markers on the same table are fine, but each condition is filed under one alias,
        // which decides the LEFT JOIN it goes to.
        if (!alias->empty() && *alias != a)
            Fail("one outer-join condition may name one outer-joined table");
        *alias = a;
    }
    // Expr refuses a (+), so it is given a copy without the markers; its range therefore counts
    // from 0 in the copy and not in t.
    Toks copy;
    for (std::size_t i = r.b; i < r.e; ++i)
        if (!IsOp(t[i], "(+)"))
            copy.push_back(t[i]);
    return Expr(copy, 0, copy.size(), false, false);
}

// Sorts the AND-ed parts of a WHERE into three groups: conditions with (+) by their table, at most
// one ROWNUM limit, and the remaining conditions joined with AND in `kept`. The callers place each
// group separately, as a LEFT JOIN, a LIMIT and a WHERE.
QueryTranslator::Where QueryTranslator::SplitWhere(const Toks& t, std::size_t b, std::size_t e, bool allow_outer)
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
            Toks cond = OuterCondition(t, r, &alias);
            w.outer.emplace_back(alias, std::move(cond));
            continue;
        }
        // This has to come before the call of Expr below, which fails on any ROWNUM. A ROWNUM
        // inside a larger expression, as in "a + ROWNUM > 3", is not taken as a limit and ends in
        // that failure.
        Toks lim = RownumLimit(t, r);
        if (!lim.empty()) {
            if (!w.limit.empty())
                Fail("two ROWNUM conditions");
            w.limit = std::move(lim);
            continue;
        }
        if (!w.kept.empty())
            w.kept.push_back(Ident("AND"));
        // "(a OR b) AND c" arrives as the parts "a OR b" and "c", because Conjuncts dropped the
        // parentheses. Joined without new ones they would read "a OR b AND c", which selects other
        // rows. A single part needs none.
        bool wrap = parts.size() > 1 && HasTopLevel(t, r.b, r.e, "OR");
        if (wrap)
            w.kept.push_back(Op("("));
        Append(&w.kept, Expr(t, r.b, r.e, false, false));
        if (wrap)
            w.kept.push_back(Op(")"));
    }
    return w;
}

// ---------------------------------------------------------------------------
// FROM.

// [AS] alias at t[i], if there is one: appended, *alias set; returns the
// index after it.
std::size_t QueryTranslator::Alias(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* alias)
{
    // When no alias is written, *alias keeps what the caller put there: the table name for a plain
    // table, otherwise whatever it held before. ON and USING are excluded along with the join
    // words, since they too can follow a table directly.
    if (i < e && IsName(t[i]) && !IsJoinWord(t[i]) && !Is(t[i], "ON") && !Is(t[i], "USING")) {
        if (Is(t[i], "AS"))
            out->push_back(t[i++]);
        if (i < e && IsName(t[i])) {
            *alias = NameOf(t[i]);
            out->push_back(t[i++]);
        }
    }
    return i;
}

// The table or (query) of a FROM item at t[i] with its alias; returns the
// index after them.
std::size_t QueryTranslator::FromTable(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* alias,
                                       std::size_t* table_len)
{
    if (IsOp(t[i], "(")) {
        std::size_t m = Match(t, i, e);
        out->push_back(t[i]);
        Append(out, Group(t, i + 1, m));
        out->push_back(t[m]);
        i = m + 1;
        return Alias(t, i, e, out, alias);
    }
    const ObjectName n = ReadName(t, i, e);
    // A name with a parenthesis right after it cannot be a table. This path leaves *table_len
    // alone, so LimitPlainTable does not treat the function as a plain table.
    if (n.next < e && IsOp(t[n.next], "(") && n.link.empty()) {
        // A table-valued function of the engine (pragma_table_info(...)).
        if (!n.owner.empty())
            Fail("a table function has no owner");
        std::size_t m = Match(t, n.next, e);
        out->push_back(n.token);
        out->push_back(t[n.next]);
        Append(out, Expr(t, n.next + 1, m, false, false));
        out->push_back(t[m]);
        return Alias(t, m + 1, e, out, alias);
    }
    // A table is known by its name as written: the engine's name of the
    // object may differ (one name space per owner).
    AppendName(out, n, CVN_NAME_TABLE);
    *alias = n.name;
    i = Alias(t, n.next, e, out, alias);
    // A raw token at the end means that the name was replaced and no alias was written, since a
    // written alias would now be last. The original name is then added as the alias, so that
    // columns qualified with it still resolve.
    if (out->back().kind == T::kRaw) {
        out->push_back(Ident("AS"));
        out->push_back(Tok{T::kQuoted, Quoted(n.name)});
    }
    // Measured after the alias was added, so a slice of this length holds the complete reference.
    // In a join chain the first table sets it, and FromItem resets it to 0 afterwards.
    if (*table_len == 0)
        *table_len = out->size();
    return i;
}

// One FROM item: table [alias], (query) [alias], or an ANSI join chain.
// *table_len: the tokens of a plain table's reference (no join, no
// subquery), else 0.
Toks QueryTranslator::FromItem(const Toks& t, std::size_t b, std::size_t e, std::string* alias, std::size_t* table_len)
{
    Toks out;
    std::size_t i = b;
    bool expect_table = true;
    *table_len = 0;
    // A table is expected at the start and after each JOIN; in between, words such as LEFT or
    // OUTER and USING lists are copied as they are.
    while (i < e) {
        if (expect_table) {
            i = FromTable(t, i, e, &out, alias, table_len);
            expect_table = false;
        } else if (Is(t[i], "JOIN")) {
            out.push_back(t[i++]);
            expect_table = true;
        } else if (Is(t[i], "ON")) {
            out.push_back(t[i++]);
            // The condition runs to the next join word outside parentheses. In "a JOIN b ON a.x =
            // b.x LEFT JOIN c ON ..." it stops at LEFT, and the loop carries on from there.
            std::size_t j = FindTopLevel(t, i, e, [&](std::size_t k) { return IsJoinWord(t[k]); });
            Append(&out, Expr(t, i, j, false, false));
            i = j;
        } else {
            out.push_back(t[i++]);
        }
    }
    bool plain = !IsOp(t[b], "(");
    for (const Tok& k : out)
        plain = plain && !Is(k, "JOIN");
    if (!plain)
        *table_len = 0;
    return out;
}

// The three vectors of the result run in parallel: entry k of each describes the same FROM item.
// Without a FROM clause, shown by c.from == c.e, all of them are empty.
QueryTranslator::FromItems QueryTranslator::From(const Toks& t, const Clauses& c)
{
    FromItems f;
    if (c.from == c.e)
        return f;
    for (Range r : ListElements(t, c.from + 1, c.NextAfter(c.from), "empty FROM item")) {
        std::string alias;
        std::size_t table_len = 0;
        f.items.push_back(FromItem(t, r.b, r.e, &alias, &table_len));
        f.aliases.push_back(alias);
        f.table_lens.push_back(table_len);
    }
    return f;
}

// ---------------------------------------------------------------------------
// Query blocks.

std::size_t QueryTranslator::Clauses::NextAfter(std::size_t pos) const
{
    // Finds the start of the nearest clause after pos, which is where the clause at pos ends.
    // Absent clauses hold e and so never win. With WHERE at 5, ORDER at 12 and e = 20, position 5
    // gives 12 and 12 gives 20. FOR UPDATE counts as a boundary here, but nothing writes it out,
    // so it is dropped from the query.
    std::size_t n = e;
    for (std::size_t p : {from, where, start, connect, group, having, order, forupd})
        if (p > pos && p < n)
            n = p;
    return n;
}

namespace {

// The clauses of the query block t[b, e) (t[b] is SELECT): the first FROM
// and WHERE, the last of the others, each at the top level.
QueryTranslator::Clauses FindClauses(const Toks& t, std::size_t b, std::size_t e)
{
    // Each clause position starts as e, meaning absent. The initialisers depend on the field order
    // of Clauses: the block's b and e first, then its clauses.
    QueryTranslator::Clauses c{b, e, e, e, e, e, e, e, e, e};
    auto followed_by = [&](std::size_t k, const char* kw) { return k + 1 < e && Is(t[k + 1], kw); };
    auto clause = [&](std::size_t k) {
        const Tok& w = t[k];
        // Requiring a plain identifier keeps a quoted column named "FROM" from opening a clause.
        // The two-word clauses need their second word as well, so START or FOR alone can still be
        // a column or an alias.
        return w.kind == T::kIdent &&
            (Is(w, "FROM") || Is(w, "WHERE") || Is(w, "HAVING") || (Is(w, "START") && followed_by(k, "WITH")) ||
             ((Is(w, "CONNECT") || Is(w, "GROUP") || Is(w, "ORDER")) && followed_by(k, "BY")) ||
             (Is(w, "FOR") && followed_by(k, "UPDATE")));
    };
    for (std::size_t k = FindTopLevel(t, b + 1, e, clause); k < e; k = FindTopLevel(t, k + 1, e, clause)) {
        const Tok& w = t[k];
        if (Is(w, "FROM")) {
            if (c.from == e)
                c.from = k;
        } else if (Is(w, "WHERE")) {
            if (c.where == e)
                c.where = k;
        } else {
            std::size_t* last = Is(w, "START") ? &c.start
                : Is(w, "CONNECT")             ? &c.connect
                : Is(w, "GROUP")               ? &c.group
                : Is(w, "HAVING")              ? &c.having
                : Is(w, "ORDER")               ? &c.order
                                               : &c.forupd;
            *last = k;
        }
    }
    return c;
}

}  // namespace

// CONNECT BY condition: PRIOR x names the parent row (the recursive table),
// other columns the child row (the joined table).
Toks QueryTranslator::ConnectCondition(const Toks& t, std::size_t b, std::size_t e, const std::string& alias,
                                       const std::string& cte)
{
    Toks out;
    for (std::size_t i = b; i < e; ++i) {
        if (Is(t[i], "NOCYCLE"))
            continue;
        if (Is(t[i], "PRIOR")) {
            std::size_t j = i + 1;
            // A qualifier after PRIOR is skipped, because the parent row is found under the name
            // of the common table expression: with alias e, "PRIOR e.id = mgr" becomes
            // cvn_tree1.id = e.mgr.
            if (j + 2 < e && IsOp(t[j + 1], "."))
                j += 2;
            if (j >= e || !IsName(t[j]))
                Fail("PRIOR needs a column");
            out.push_back(Ident(cte));
            out.push_back(Op("."));
            out.push_back(t[j]);
            i = j;
            continue;
        }
        // A column here is an unquoted identifier that is no SQL word, no function name and no
        // part of a dotted name. It needs the alias because the recursive table has the same
        // columns as the joined one and a bare name would be ambiguous.
        bool column = t[i].kind == T::kIdent && !IsSqlWord(t[i]) && !(i + 1 < e && IsOp(t[i + 1], "(")) &&
            !(i + 1 < e && IsOp(t[i + 1], ".")) && !(i > b && IsOp(t[i - 1], "."));
        if (column) {
            out.push_back(Ident(alias));
            out.push_back(Op("."));
        }
        if (IsOp(t[i], "(")) {
            std::size_t m = Match(t, i, e);
            // A subquery is translated as a whole and skipped, so that its own columns are not
            // given the alias of the hierarchy's table. Other parentheses are copied and their
            // contents are scanned like the rest.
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

// START WITH ... CONNECT BY ...: a recursive common table expression with
// LEVEL; `head` is SELECT [DISTINCT] and the select list.
Toks QueryTranslator::Hierarchy(const Toks& t, const Clauses& c, const FromItems& f, const Where& w, const Toks& head)
{
    if (c.connect == c.e)
        Fail("START WITH needs CONNECT BY");
    if (f.items.size() != 1)
        Fail("CONNECT BY is supported on one table");
    if (!w.outer.empty() || !w.limit.empty())
        Fail("CONNECT BY with outer joins or ROWNUM is not supported");
    const std::string& alias = f.aliases[0];
    // The counter lives in the shared context and is raised before use, so several hierarchies
    // translated with the same context get different names.
    const std::string cte = "cvn_tree" + std::to_string(++m_ctx.ctes);
    const Toks& item = f.items[0];
    // The first half of the recursion selects the root rows with LEVEL 1. Without START WITH it
    // has no WHERE, and every row is a root.
    Toks q{Ident("WITH"),     Ident("RECURSIVE"), Ident(cte),     Ident("AS"),  Op("("),
           Ident("SELECT"),   Ident(alias),       Op("."),        Op("*"),      Op(","),
           {T::kNumber, "1"}, Ident("AS"),        Ident("LEVEL"), Ident("FROM")};
    Append(&q, item);
    if (c.start != c.e) {
        q.push_back(Ident("WHERE"));
        Append(&q, Expr(t, c.start + 2, c.NextAfter(c.start + 1), false, false));
    }
    // The second half joins the table to the rows found so far and gives each child the level of
    // its parent plus one.
    Append(&q,
           {Ident("UNION"), Ident("ALL"), Ident("SELECT"), Ident(alias), Op("."), Op("*"), Op(","),
            Raw("cvn_tree_level(" + cte + ".LEVEL + 1)"), Ident("FROM")});
    Append(&q, item);
    Append(&q, {Ident("JOIN"), Ident(cte), Ident("ON"), Op("(")});
    Append(&q, ConnectCondition(t, c.connect + 2, c.NextAfter(c.connect + 1), alias, cte));
    q.push_back(Op(")"));
    q.push_back(Op(")"));
    Append(&q, head);
    // The tree takes the table's alias, so that qualified columns in the select list, WHERE and
    // ORDER BY resolve as written, with LEVEL as one more column.
    Append(&q, {Ident("FROM"), Ident(cte), Ident("AS"), Ident(alias)});
    // The WHERE applies to the finished tree and not inside the recursion, so a row it removes
    // does not take its descendants with it.
    if (!w.kept.empty()) {
        q.push_back(Ident("WHERE"));
        Append(&q, w.kept);
    }
    AppendTail(t, c, &q);
    return q;
}

// ROWNUM limits the rows the table gives, before grouping and ordering: on
// one plain table the limited rows become a subquery of that name.
void QueryTranslator::LimitPlainTable(FromItems* f, Where* w, const Toks& select_list)
{
    // The subquery built below is a SELECT *, which does not pass the table's rowid on. The search
    // in the token text also finds it inside raw tokens such as cvn_rowid_text(e.rowid).
    bool rowid_used = false;
    for (const Tok& k : select_list)
        rowid_used = rowid_used || Is(k, "rowid") || k.text.find("rowid") != std::string::npos;
    for (const Tok& k : w->kept)
        rowid_used = rowid_used || Is(k, "rowid") || k.text.find("rowid") != std::string::npos;
    // When the rewrite does not apply, the limit stays in *w and Select writes it as a LIMIT at
    // the end of the block.
    if (w->limit.empty() || f->items.size() != 1 || f->table_lens[0] == 0 || !w->outer.empty() || rowid_used)
        return;
    Toks inner{Ident("SELECT"), Op("*"), Ident("FROM")};
    // "SELECT name FROM emp WHERE ROWNUM <= 10 ORDER BY name" becomes a selection from (SELECT *
    // FROM emp LIMIT (10)) AS emp, which is then sorted. A LIMIT at the end would sort the whole
    // table first and return other rows.
    Append(&inner, Slice(f->items[0], 0, f->table_lens[0]));
    if (!w->kept.empty()) {
        inner.push_back(Ident("WHERE"));
        Append(&inner, w->kept);
    }
    inner.push_back(Ident("LIMIT"));
    Append(&inner, w->limit);
    Toks item{Op("(")};
    Append(&item, inner);
    item.push_back(Op(")"));
    item.push_back(Ident("AS"));
    item.push_back(Ident(f->aliases[0]));
    f->items[0] = item;
    // The conditions and the limit now live in the subquery; left in *w they would be written a
    // second time by Select.
    w->kept.clear();
    w->limit.clear();
}

namespace {

// True when every table that the outer-join conditions of `alias` name is
// placed already (or is no FROM item).
bool OuterJoinReady(const QueryTranslator::FromItems& f, const QueryTranslator::Where& w, const std::string& alias,
                    const std::vector<std::string>& placed)
{
    for (const auto& oj : w.outer) {
        if (oj.first != alias)
            continue;
        for (std::size_t i = 0; i + 1 < oj.second.size(); ++i) {
            if (!IsName(oj.second[i]) || !IsOp(oj.second[i + 1], "."))
                continue;
            std::string ref = NameOf(oj.second[i]);
            if (ref == alias)
                continue;
            bool known = false;
            for (const auto& p : placed)
                known = known || p == ref;
            bool is_item = false;
            for (const auto& a : f.aliases)
                is_item = is_item || a == ref;
            if (is_item && !known)
                return false;
        }
    }
    return true;
}

// "LEFT JOIN item ON (cond) AND ..." for the outer-joined item k.
void AppendOuterJoin(const QueryTranslator::FromItems& f, const QueryTranslator::Where& w, std::size_t k, Toks* out)
{
    out->push_back(Ident("LEFT"));
    out->push_back(Ident("JOIN"));
    Append(out, f.items[k]);
    out->push_back(Ident("ON"));
    // Conditions on the same table are collected in one ON: "d.id(+) = e.dept AND d.kind(+) = 2"
    // gives LEFT JOIN d ON (d.id = e.dept) AND (d.kind = 2). In the WHERE the second one would
    // drop the rows of e that have no match.
    bool first = true;
    for (const auto& oj : w.outer) {
        if (oj.first != f.aliases[k])
            continue;
        if (!first)
            out->push_back(Ident("AND"));
        out->push_back(Op("("));
        Append(out, oj.second);
        out->push_back(Op(")"));
        first = false;
    }
}

}  // namespace

// FROM with the inner tables first, then each outer-joined table as a LEFT
// JOIN after the tables its conditions name.
void QueryTranslator::JoinedFrom(const FromItems& f, const Where& w, Toks* out)
{
    out->push_back(Ident("FROM"));
    const std::size_t n = f.items.size();
    std::vector<bool> optional(n, false);
    // Marks the items that some (+) condition names. They are left out of the comma list and must
    // be joined later.
    for (const auto& oj : w.outer) {
        bool found = false;
        for (std::size_t k = 0; k < n; ++k)
            if (f.aliases[k] == oj.first)
                optional[k] = found = true;
        if (!found)
            Fail("outer-joined table " + oj.first + " is not in the FROM list");
    }
    std::vector<std::string> placed;
    for (std::size_t k = 0; k < n; ++k) {
        if (optional[k])
            continue;
        if (!placed.empty())
            out->push_back(Op(","));
        Append(out, f.items[k]);
        placed.push_back(f.aliases[k]);
    }
    if (placed.empty())
        Fail("every table of the query is outer-joined");
    std::vector<bool> done(n, false);
    // With "FROM a, c, b", where c depends on b and b on a, round 0 passes over c and joins b, and
    // round 1 joins c. At least one table is placed beforehand, so n - 1 rounds are enough for any
    // chain. The last round skips the test, so tables that depend on each other are still written
    // instead of being lost.
    for (std::size_t round = 0; round < n; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            if (!optional[k] || done[k])
                continue;
            if (round + 1 < n && !OuterJoinReady(f, w, f.aliases[k], placed))
                continue;
            AppendOuterJoin(f, w, k, out);
            placed.push_back(f.aliases[k]);
            done[k] = true;
        }
    }
}

// GROUP BY, HAVING and ORDER BY as they were, their expressions translated.
void QueryTranslator::AppendTail(const Toks& t, const Clauses& c, Toks* out)
{
    for (std::size_t p : {c.group, c.having, c.order}) {
        if (p == c.e)
            continue;
        const bool having = Is(t[p], "HAVING");
        // GROUP BY and ORDER BY have a second keyword and HAVING has none, so the expressions
        // start at p + 2 or p + 1. A clause with nothing after its keywords is handled by the
        // tests that follow.
        std::size_t pe = c.NextAfter(p + (having ? 0 : 1));
        std::size_t kw_end = having ? p + 1 : p + 2;
        if (p == pe || kw_end > pe)
            continue;
        for (std::size_t k = p; k < kw_end; ++k)
            out->push_back(t[k]);
        Append(out, Expr(t, kw_end, pe, false, false));
    }
}

// A simple query block SELECT ... ; *has_limit reports a ROWNUM limit.
Toks QueryTranslator::Select(const Toks& t, std::size_t b, std::size_t e, bool top, bool* has_limit)
{
    if (!Is(t[b], "SELECT"))
        Fail("SELECT expected");
    const Clauses c = FindClauses(t, b, e);
    std::size_t sel_b = b + 1, sel_e = c.NextAfter(b);
    Toks out{t[b]};
    if (sel_b < sel_e && Is(t[sel_b], "UNIQUE")) {
        out.push_back(Ident("DISTINCT"));
        ++sel_b;
    }
    Toks select_list = Expr(t, sel_b, sel_e, true, top);
    FromItems f = From(t, c);
    Where w;
    if (c.where != e)
        w = SplitWhere(t, c.where + 1, c.NextAfter(c.where), true);
    Append(&out, select_list);
    if (c.start != e || c.connect != e)
        return Hierarchy(t, c, f, w, out);

    // This has to run before JoinedFrom, since it may replace the FROM item and empty the
    // conditions and the limit that are written out below.
    LimitPlainTable(&f, &w, select_list);
    if (!f.items.empty())
        JoinedFrom(f, w, &out);
    else if (!w.outer.empty())
        Fail("outer join without FROM");
    if (!w.kept.empty()) {
        out.push_back(Ident("WHERE"));
        Append(&out, w.kept);
    }
    AppendTail(t, c, &out);
    // Reached only if LimitPlainTable left the limit in place. SetMember needs to know, because a
    // trailing LIMIT inside a set operation has to be wrapped.
    if (!w.limit.empty()) {
        out.push_back(Ident("LIMIT"));
        Append(&out, w.limit);
        *has_limit = true;
    }
    return out;
}

// WITH name [(cols)] AS (query), ... then the main query.
Toks QueryTranslator::WithQuery(const Toks& t, std::size_t b, std::size_t e, bool top)
{
    std::size_t i = b + 1;
    Toks out{t[b]};
    if (i < e && Is(t[i], "RECURSIVE"))
        out.push_back(t[i++]);
    for (;;) {
        if (i >= e || !IsName(t[i]))
            Fail("WITH needs a name");
        out.push_back(t[i++]);
        // The column list holds plain names and is copied without translation.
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
        // The named queries are never the outermost one, so a ROWID in their select lists stays
        // the engine's row number. The main query at the end inherits `top` from the caller.
        Append(&out, Query(t, i + 1, m, false));
        out.push_back(t[m]);
        i = m + 1;
        if (i >= e || !IsOp(t[i], ","))
            break;
        out.push_back(t[i++]);
    }
    Append(&out, Query(t, i, e, top));
    return out;
}

// One member of a set operation (or the whole query when not `compound`):
// a query block, or a query in parentheses with an optional ORDER BY when
// it is the `last`.
Toks QueryTranslator::SetMember(const Toks& t, Range r, bool top, bool compound, bool last)
{
    if (r.b >= r.e)
        Fail("empty query in a set operation");
    Toks out;
    if (IsOp(t[r.b], "(")) {
        std::size_t m = Match(t, r.b, r.e);
        // Members of a set operation lose `top`, so that ROWID is turned into text only in a query
        // that stands alone.
        Toks inner = Query(t, r.b + 1, m, top && !compound);
        if (!compound && m == r.e - 1)
            return inner;
        // The engine does not accept a parenthesised query as a member of a set operation, so it
        // becomes SELECT * FROM (query). This also keeps an ORDER BY inside the parentheses within
        // its member.
        AppendSelectFrom(inner, &out);
        if (m + 1 < r.e) {
            if (!(Is(t[m + 1], "ORDER") && last))
                Fail("unexpected text after a query in parentheses");
            out.push_back(t[m + 1]);
            out.push_back(t[m + 2]);
            Append(&out, Expr(t, m + 3, r.e, false, false));
        }
        return out;
    }
    bool limited = false;
    Toks member = Select(t, r.b, r.e, top && !compound, &limited);
    // A LIMIT written directly in a member would count for the whole set operation, so a limited
    // member becomes a subquery of its own.
    if (!(limited && compound))
        return member;
    AppendSelectFrom(member, &out);
    return out;
}

Toks QueryTranslator::Query(const Toks& t, std::size_t b, std::size_t e, bool top)
{
    if (b >= e)
        Fail("empty query");
    if (Is(t[b], "WITH"))
        return WithQuery(t, b, e, top);
    std::vector<Range> members;
    std::vector<Toks> ops;
    std::size_t mb = b;
    auto set_operator = [&](std::size_t k) { return IsSetOperator(t[k]); };
    // Cuts the query at its set operators outside parentheses: "A UNION ALL B" gives the members A
    // and B and one operator of two tokens. There is always one member more than there are
    // operators, which is why ops[k - 1] precedes member k. A missing member leaves an empty
    // range, on which SetMember fails.
    for (std::size_t k = FindTopLevel(t, b, e, set_operator); k < e; k = FindTopLevel(t, mb, e, set_operator)) {
        members.push_back({mb, k});
        Toks op{t[k]};
        if (k + 1 < e && Is(t[k + 1], "ALL"))
            op.push_back(t[++k]);
        ops.push_back(op);
        mb = k + 1;
    }
    members.push_back({mb, e});
    const bool compound = members.size() > 1;
    Toks out;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (k > 0)
            Append(&out, ops[k - 1]);
        Append(&out, SetMember(t, members[k], top, compound, k + 1 == members.size()));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Data manipulation.

Toks QueryTranslator::Insert(const Toks& t)
{
    Toks out{t[0]};
    std::size_t i = 1, e = t.size();
    if (i >= e || !Is(t[i], "INTO"))
        Fail("INSERT INTO expected");
    out.push_back(t[i++]);
    i = TableRef(t, i, e, &out);
    // A name in this place is the table's alias, unless it starts the rows to insert.
    if (i < e && IsName(t[i]) && !Is(t[i], "VALUES") && !Is(t[i], "SELECT") && !Is(t[i], "WITH")) {
        out.push_back(Ident("AS"));
        out.push_back(t[i++]);
    }
    // A parenthesis that opens a query belongs to the rows to insert; any other one is the column
    // list, which is copied unchanged.
    if (i < e && IsOp(t[i], "(") && !IsQueryStart(t, i + 1, e)) {
        std::size_t m = Match(t, i, e);
        for (; i <= m; ++i)
            out.push_back(t[i]);
    }
    if (i < e && Is(t[i], "VALUES")) {
        out.push_back(t[i++]);
        // Each row of values is a parenthesised group to Expr, so divisions and subqueries among
        // the values are translated too.
        Append(&out, Expr(t, i, e, false, false));
    } else {
        Append(&out, Query(t, i, e, false));
    }
    return out;
}

// The table of UPDATE / DELETE at t[i] and its alias (the table's name when
// none is written, `next` being the word after the table); returns the
// index after them.
std::size_t QueryTranslator::DmlTable(const Toks& t, std::size_t i, std::size_t e, const char* next, Toks* table)
{
    const ObjectName n = ReadName(t, i, e);
    AppendName(table, n, CVN_NAME_TABLE);
    i = n.next;
    table->push_back(Ident("AS"));
    // `next` keeps the SET of "UPDATE t SET ..." from being read as an alias. Using the written
    // name as the default alias lets columns qualified with it resolve even when the engine's name
    // of the table differs.
    if (i < e && IsName(t[i]) && !Is(t[i], next))
        table->push_back(t[i++]);
    else
        table->push_back(Tok{T::kQuoted, Quoted(n.name)});
    return i;
}

// WHERE of UPDATE / DELETE; a ROWNUM limit picks the rows by row number.
void QueryTranslator::DmlWhere(const Toks& t, std::size_t i, std::size_t e, const Toks& table, Toks* out)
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
    // "DELETE FROM t WHERE a = 1 AND ROWNUM <= 10" becomes WHERE rowid IN (SELECT rowid FROM t ...
    // WHERE a = 1 LIMIT (10)). The kept conditions go inside so that the limit counts matching
    // rows only. The parenthesis opened in this raw text is closed by the last token appended.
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

// The assignments of UPDATE ... SET, t[b, e): a qualified target column
// loses its qualifier.
void QueryTranslator::Assignments(const Toks& t, std::size_t b, std::size_t e, Toks* out)
{
    for (Range a : SplitTopLevel(t, b, e, [&](std::size_t k) { return IsOp(t[k], ","); })) {
        // The first "=" outside parentheses separates the target from the value, so a comparison
        // further right stays part of the value.
        std::size_t eq = FindTopLevel(t, a.b, a.e, [&](std::size_t k) { return IsOp(t[k], "="); });
        if (eq == a.b || eq >= a.e)
            Fail("SET column = value expected");
        if (a.b > b)
            out->push_back(Op(","));
        // "e.sal = 1" has a target of exactly three tokens and is written as sal = 1. Any other
        // target, such as the column list in "(a, b) = (SELECT ...)", is copied whole.
        if (eq - a.b == 3 && IsName(t[a.b]) && IsOp(t[a.b + 1], ".") && IsName(t[a.b + 2]))
            out->push_back(t[a.b + 2]);
        else
            Append(out, Slice(t, a.b, eq));
        out->push_back(t[eq]);
        Append(out, Expr(t, eq + 1, a.e, false, false));
    }
}

Toks QueryTranslator::Update(const Toks& t)
{
    Toks out{t[0]};
    std::size_t i = 1, e = t.size();
    Toks table;
    i = DmlTable(t, i, e, "SET", &table);
    Append(&out, table);
    if (i >= e || !Is(t[i], "SET"))
        Fail("UPDATE ... SET expected");
    out.push_back(t[i++]);
    // The WHERE of a subquery is inside parentheses and is not found here. Without a WHERE the
    // result is e, so the assignments run to the end and DmlWhere adds nothing.
    std::size_t where = FindTopLevel(t, i, e, [&](std::size_t k) { return Is(t[k], "WHERE"); });
    Assignments(t, i, where, &out);
    DmlWhere(t, where, e, table, &out);
    return out;
}

Toks QueryTranslator::Delete(const Toks& t)
{
    Toks out{t[0], Ident("FROM")};
    // FROM is optional in the source, as in "DELETE emp", but is written in every case, so the
    // source's own FROM is skipped.
    std::size_t i = 1, e = t.size();
    if (i < e && Is(t[i], "FROM"))
        ++i;
    Toks table;
    i = DmlTable(t, i, e, "WHERE", &table);
    Append(&out, table);
    DmlWhere(t, i, e, table, &out);
    return out;
}

}  // namespace cvn_dialect

// Column definitions and constraints of CREATE TABLE and ALTER TABLE:
// server types and physical clauses translated, constraints recorded for the
// constraint catalogue. A disabled constraint is not given to the engine;
// one added to an existing table is enforced by a unique index (keys) or by
// triggers (checks, foreign keys).
#include <cstdio>

#include "cvn_dialect_tokens.h"

namespace cvn_dialect {

namespace {

bool IsPhysicalWord(const Tok& t)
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

// True for a word that may follow a physical clause's keyword as its value.
bool IsPhysicalValue(const Tok& t)
{
    if (t.kind == T::kNumber)
        return true;
    return IsName(t) && !IsPhysicalWord(t) && !Is(t, "ENABLE") && !Is(t, "DISABLE") && !Is(t, "NOT") &&
        !Is(t, "CONSTRAINT") && !Is(t, "REFERENCES") && !Is(t, "CHECK") && !Is(t, "DEFAULT") && !Is(t, "PRIMARY") &&
        !Is(t, "UNIQUE");
}

// The names of "(a, b, ...)" at t[*i] (none when there is no list); *i moves
// past the list.
std::vector<std::string> NameList(const Toks& t, std::size_t* i, std::size_t e)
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
std::string SystemName(const CVN_ConstraintDef& c)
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

// The kind and its columns, condition or reference at t[i]; returns the
// index after them.
std::size_t ConstraintKind(const Toks& t, std::size_t i, std::size_t e, const std::string& column, CVN_ConstraintDef* c)
{
    if (Is(t[i], "PRIMARY") || Is(t[i], "UNIQUE")) {
        c->type = Is(t[i], "PRIMARY") ? 'P' : 'U';
        i += Is(t[i], "PRIMARY") ? 2 : 1;
        c->columns = NameList(t, &i, e);
    } else if (Is(t[i], "CHECK")) {
        c->type = 'C';
        ++i;
        if (i >= e || !IsOp(t[i], "("))
            Fail("CHECK needs a condition in parentheses");
        std::size_t m = Match(t, i, e);
        c->condition = Join(Slice(t, i + 1, m));
        i = m + 1;
    } else if (Is(t[i], "NOT")) {
        c->type = 'C';
        c->condition = column + " IS NOT NULL";
        i += 2;
    } else if (Is(t[i], "FOREIGN") || Is(t[i], "REFERENCES")) {
        c->type = 'R';
        if (Is(t[i], "FOREIGN")) {
            i += 2;
            c->columns = NameList(t, &i, e);
        }
        if (i >= e || !Is(t[i], "REFERENCES"))
            Fail("FOREIGN KEY needs REFERENCES");
        const ObjectName ref = ReadName(t, i + 1, e);
        c->ref_owner = ref.owner;
        c->ref_table = ref.name;
        i = ref.next;
        c->ref_columns = NameList(t, &i, e);
    } else {
        Fail("unknown constraint " + t[i].text);
    }
    return i;
}

// Column refs of a condition qualified by the trigger row `row` (NEW, OLD).
Toks RowQualified(const Toks& cond, const char* row)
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

std::string Columns(const std::vector<std::string>& cols)
{
    std::string s;
    for (const auto& c : cols)
        s += (s.empty() ? "" : ", ") + Quoted(c);
    return s;
}

// A trigger on `on` that raises `code` with `text` and the constraint's
// name when `cond` holds for the row being written.
void Trigger(const std::string& n, const char* suffix, const char* when, const std::string& on, const std::string& cond,
             int code, const char* text, CVN_Translation* tr)
{
    tr->statements.push_back("CREATE TRIGGER " + Quoted(n + suffix) + " BEFORE " + when + " ON " + on +
                             " FOR EACH ROW WHEN " + cond + " BEGIN SELECT RAISE(ABORT, 'CVN-0" + std::to_string(code) +
                             ": " + text + " (" + n + ")'); END");
}

// A check constraint (NOT NULL included) on the table `t` (marked).
void EnforceCheck(const CVN_ConstraintDef& c, const std::string& t, CVN_Translation* tr)
{
    const std::string& n = c.name;
    Toks cond = Lex(c.condition);
    std::string plain = Join(NumericOperands(cond, false));
    std::string row = Join(NumericOperands(RowQualified(cond, "NEW"), false));
    tr->statements.push_back("SELECT cvn_raise(2293, 'cannot validate (" + n + ") - check constraint violated') FROM " +
                             t + " WHERE NOT (" + plain + ") LIMIT 1");
    // A NOT NULL constraint reports as the server does for a missing value.
    bool not_null = c.columns.size() == 1 && c.condition == c.columns[0] + " IS NOT NULL";
    int code = not_null ? 1400 : 2290;
    const char* text = not_null ? "cannot insert NULL" : "check constraint violated";
    Trigger(n, "$I", "INSERT", t, "NOT (" + row + ")", code, text, tr);
    Trigger(n, "$U", "UPDATE", t, "NOT (" + row + ")", code, text, tr);
}

// A foreign key of the table `t` (marked).
void EnforceForeignKey(const CVN_ConstraintDef& c, const std::string& t, CVN_Translation* tr)
{
    if (c.columns.empty() || c.columns.size() != c.ref_columns.size())
        Fail("foreign key columns do not match");
    const std::string& n = c.name;
    std::string p = MarkedName(CVN_NAME_TABLE, false, c.ref_owner, c.ref_table);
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
    tr->statements.push_back("SELECT cvn_raise(2293, 'cannot validate (" + n + ") - parent keys not found') FROM " + t +
                             " WHERE " + filled + " AND NOT EXISTS (SELECT 1 FROM " + p + " WHERE " + match_rows +
                             ") LIMIT 1");
    std::string missing = present + " AND NOT EXISTS (SELECT 1 FROM " + p + " WHERE " + match_new + ")";
    Trigger(n, "$I", "INSERT", t, missing, 2291, "integrity constraint violated - parent key not found", tr);
    Trigger(n, "$U", "UPDATE", t, missing, 2291, "integrity constraint violated - parent key not found", tr);
    Trigger(n, "$D", "DELETE", p, "EXISTS (SELECT 1 FROM " + t + " WHERE " + match_old + ")", 2292,
            "integrity constraint violated - child record found", tr);
}

}  // namespace

std::string Quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

std::size_t SkipPhysical(const Toks& t, std::size_t i, std::size_t e)
{
    while (i < e && IsPhysicalWord(t[i])) {
        ++i;
        if (i < e && (Is(t[i], "STATISTICS") || Is(t[i], "GROUPS")))
            ++i;
        if (i < e && IsOp(t[i], "("))
            i = Match(t, i, e) + 1;
        else if (i < e && IsPhysicalValue(t[i]))
            ++i;
        if (i < e && (Is(t[i], "K") || Is(t[i], "M")))
            ++i;
    }
    return i;
}

namespace {

// The physical clauses of a key's USING INDEX in t[b, e), recorded for the
// key's index (named after the constraint).
void UsingIndex(const Toks& t, std::size_t b, std::size_t e, const CVN_ConstraintDef& c, CVN_Translation* tr)
{
    if (c.type != 'P' && c.type != 'U')
        return;
    const std::size_t k =
        FindTopLevel(t, b, e, [&](std::size_t x) { return Is(t[x], "USING") && x + 1 < e && Is(t[x + 1], "INDEX"); });
    if (k == e)
        return;
    PhysicalAttributes p;
    ReadPhysical(t, k + 2, e, &p, false);
    StorageWrites(c.name, p, true, tr);
}

}  // namespace

bool StartsConstraint(const Toks& t, std::size_t i, std::size_t e)
{
    return Is(t[i], "CONSTRAINT") || Is(t[i], "PRIMARY") || Is(t[i], "UNIQUE") || Is(t[i], "FOREIGN") ||
        Is(t[i], "CHECK") || Is(t[i], "REFERENCES") || (Is(t[i], "NOT") && i + 1 < e && Is(t[i + 1], "NULL"));
}

CVN_ConstraintDef ParseConstraint(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                                  const std::string& table, const std::string& column)
{
    CVN_ConstraintDef c;
    c.owner = owner;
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
    i = ConstraintKind(t, i, e, column, &c);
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

void Enforce(const CVN_ConstraintDef& c, CVN_Translation* tr)
{
    if (c.name.find('\'') != std::string::npos)
        Fail("bad constraint name");  // it goes into the error texts
    std::string t = MarkedName(CVN_NAME_TABLE, false, c.owner, c.table);
    if (c.type == 'P' || c.type == 'U') {
        if (c.columns.empty())
            Fail("key constraint needs columns");
        tr->statements.push_back("CREATE UNIQUE INDEX " + Quoted(c.name) + " ON " + t + " (" + Columns(c.columns) +
                                 ")");
    } else if (c.type == 'C') {
        EnforceCheck(c, t, tr);
    } else {
        EnforceForeignKey(c, t, tr);
    }
}

void DropConstraint(const std::string& name, CVN_Translation* tr)
{
    tr->statements.push_back("DROP INDEX IF EXISTS " + Quoted(name));
    for (const char* suffix : {"$I", "$U", "$D"})
        tr->statements.push_back("DROP TRIGGER IF EXISTS " + Quoted(name + suffix));
    tr->dropped_constraint = name;
}

// "DEFAULT expr" at t[i]: the expression translated, in parentheses unless
// it is a single token; *next is the index after it.
Toks DdlTranslator::DefaultClause(const Toks& t, std::size_t i, std::size_t e, std::size_t* next)
{
    Toks out{t[i]};
    std::size_t ve = i + 1;
    if (IsOp(t[ve], "-") || IsOp(t[ve], "+"))
        ++ve;
    ve = OperandEnd(t, ve, e);
    Toks v = m_query.Expr(t, i + 1, ve, false, false);
    bool simple = v.size() == 1 && v[0].kind != T::kRaw;
    if (!simple)
        out.push_back(Op("("));
    Append(&out, v);
    if (!simple)
        out.push_back(Op(")"));
    *next = ve;
    return out;
}

// One element of a CREATE TABLE column list (column or table constraint):
// LONG and LONG RAW as the engine keeps them, physical clauses and
// ENABLE/DISABLE dropped, owners of referenced tables dropped.
Toks DdlTranslator::TableElement(const Toks& t, std::size_t b, std::size_t e)
{
    Toks out;
    for (std::size_t i = b; i < e;) {
        if (i > b && Is(t[i], "USING") && i + 1 < e && Is(t[i + 1], "INDEX")) {
            i += 2;
            if (i < e && IsOp(t[i], "("))
                i = Match(t, i, e) + 1;
            i = SkipPhysical(t, i, e);
        } else if (i > b &&
                   (Is(t[i], "ENABLE") || Is(t[i], "DISABLE") || Is(t[i], "VALIDATE") || Is(t[i], "NOVALIDATE"))) {
            ++i;
        } else if (i > b && Is(t[i], "REFERENCES")) {
            out.push_back(t[i]);
            i = TableRef(t, i + 1, e, &out);
        } else if (i == b + 1 && Is(t[i], "LONG")) {
            const bool raw = i + 1 < e && Is(t[i + 1], "RAW");
            out.push_back(Raw(raw ? "LONG RAW BLOB" : "LONG TEXT"));
            i += raw ? 2 : 1;
        } else if (i > b && Is(t[i], "DEFAULT") && i + 1 < e) {
            Append(&out, DefaultClause(t, i, e, &i));
        } else if (IsOp(t[i], "(")) {
            std::size_t m = Match(t, i, e);
            out.push_back(t[i]);
            Append(&out, m_query.Expr(t, i + 1, m, false, false));
            out.push_back(t[m]);
            i = m + 1;
        } else {
            out.push_back(t[i++]);
        }
    }
    return out;
}

Toks DdlTranslator::ColumnList(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                               const std::string& table, CVN_Translation* tr)
{
    Toks out;
    for (Range r : ListElements(t, b, e, "empty column definition")) {
        Toks element;
        if (StartsConstraint(t, r.b, r.e)) {
            CVN_ConstraintDef c = ParseConstraint(t, r.b, r.e, owner, table, "");
            UsingIndex(t, r.b, r.e, c, tr);
            bool enabled = c.enabled;
            tr->constraints.push_back(std::move(c));
            if (enabled)
                element = TableElement(t, r.b, r.e);
        } else {
            element = ColumnElement(t, r.b, r.e, owner, table, tr);
        }
        if (!element.empty()) {
            if (!out.empty())
                out.push_back(Op(","));
            Append(&out, element);
        }
    }
    return out;
}

// A column definition without its disabled constraints; records every
// constraint of it.
Toks DdlTranslator::ColumnElement(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                                  const std::string& table, CVN_Translation* tr)
{
    std::string column = NameOf(t[b]);
    auto starts_part = [&](std::size_t k) {
        return (StartsConstraint(t, k, e) || Is(t[k], "DEFAULT")) && !(k >= 2 && Is(t[k - 2], "CONSTRAINT")) &&
            !(Is(t[k], "NULL") && Is(t[k - 1], "NOT"));
    };
    std::vector<std::size_t> starts;
    for (std::size_t k = FindTopLevel(t, b + 1, e, starts_part); k < e; k = FindTopLevel(t, k + 1, e, starts_part))
        starts.push_back(k);
    Toks kept = Slice(t, b, starts.empty() ? e : starts[0]);
    // An unquoted name is the upper-case name, as the dictionary shows it.
    if (kept[0].kind == T::kIdent)
        kept[0].text = column;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t sb = starts[k], se = k + 1 < starts.size() ? starts[k + 1] : e;
        bool keep = true;
        if (!Is(t[sb], "DEFAULT")) {
            CVN_ConstraintDef c = ParseConstraint(t, sb, se, owner, table, column);
            UsingIndex(t, sb, se, c, tr);
            keep = c.enabled;
            tr->constraints.push_back(std::move(c));
        }
        if (keep)
            Append(&kept, Slice(t, sb, se));
    }
    Toks out = TableElement(kept, 0, kept.size());
    if (kept.size() > 1 && kept[1].kind == T::kIdent && CVN_IsNumberType(kept[1].text))
        out.push_back(Raw(CVN_NumberCheck(column)));
    return out;
}

// ALTER TABLE ... ADD constraint(s), in a clause t[b, e) after ADD.
void DdlTranslator::AddConstraints(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                                   const std::string& table, CVN_Translation* tr)
{
    CVN_ConstraintDef c = ParseConstraint(t, b, e, owner, table, "");
    UsingIndex(t, b, e, c, tr);
    if (c.enabled)
        Enforce(c, tr);
    tr->constraints.push_back(std::move(c));
}

}  // namespace cvn_dialect

std::string CVN_NumberCheck(const std::string& column)
{
    // "+" takes the column's affinity off the comparison: a number sorts
    // before every text and blob, and no text sorts before ''.
    return "CONSTRAINT \"cvn$number\" CHECK (+" + cvn_dialect::Quoted(column) + " < '')";
}

bool CVN_IsNumberType(std::string_view declared)
{
    std::size_t w = 0;
    while (w < declared.size() && declared[w] != '(' && declared[w] != ' ')
        ++w;
    std::string base(declared.substr(0, w));
    for (char& c : base)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    static const char* const numeric[] = {"NUMBER", "NUMERIC",  "DECIMAL", "DEC",  "INTEGER",
                                          "INT",    "SMALLINT", "FLOAT",   "REAL", "DOUBLE"};
    for (const char* n : numeric)
        if (base == n)
            return true;
    return false;
}

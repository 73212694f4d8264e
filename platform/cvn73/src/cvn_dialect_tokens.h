// The translator's tokens and the helpers every part of it shares: the
// lexer, joining tokens back into text, and the two token-range helpers that
// find and split at the top level of parentheses. Internal to the translator
// (cvn_dialect*.cpp); nothing else includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cvn_dialect.h"

namespace cvn_dialect {

enum class T { kIdent, kQuoted, kString, kNumber, kParam, kOp, kRaw };

struct Tok {
    T kind;
    std::string text;
    bool link = false;  // a database link used as schema qualifier
    std::string link_owner{};  // of a link token: the owner written in owner.name@link (NameOf), or empty
    std::size_t pos = std::string::npos;  // where the lexer found it in the statement (npos: made later)
};
using Toks = std::vector<Tok>;

// A range of tokens [b, e).
struct Range {
    std::size_t b, e;
};

constexpr std::size_t kNone = std::string::npos;

// A statement the translator refuses; `reason` never holds a literal value.
struct Failure {
    std::string reason;
};
[[noreturn]] void Fail(std::string reason);

// What the rewrites collect for the whole statement.
struct Ctx {
    std::string_view source;  // the statement as written
    std::vector<std::string> links;
    std::uint32_t flags = 0;
    int ctes = 0;
};

// ---- tokens

// True for the identifier `kw` (given in upper case), in any case. The
// translator asks this of nearly every token, many times over: inline, and
// the case folded for ASCII letters only (the words of SQL).
inline bool Is(const Tok& t, std::string_view kw)
{
    if (t.kind != T::kIdent || t.text.size() != kw.size())
        return false;
    for (std::size_t i = 0; i < kw.size(); ++i) {
        char c = t.text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != kw[i])
            return false;
    }
    return true;
}
inline bool IsOp(const Tok& t, std::string_view op)
{
    return t.kind == T::kOp && t.text == op;
}
// An identifier, quoted or not.
bool IsName(const Tok& t);
// A word of the SQL grammar rather than a name (AND, SELECT, ROWNUM, ...).
bool IsKeyword(const Tok& t);

Tok Raw(std::string text);
Tok Op(const char* text);
Tok Ident(std::string text);

// The bare name of an identifier token (quotes removed, unquoted upper case).
std::string NameOf(const Tok& t);

// The tokens of a statement text, comments dropped. Fails on an unterminated
// comment, literal or quoted name and on a character SQL does not use.
Toks Lex(std::string_view s);

// The tokens as SQL text, blanks only where they are needed.
std::string Join(const Toks& t);

void Append(Toks* out, const Toks& more);

// The tokens t[b, e) as a list of their own.
Toks Slice(const Toks& t, std::size_t b, std::size_t e);

// ---- names of objects (cvn_dialect_marks.cpp)

// A name of an object as written: [owner .] name, or link . name for a name
// read through a database link (owner.name@link: the owner rides on the
// link's token).
struct ObjectName {
    std::string link;  // upper case, or empty
    Tok link_token{T::kQuoted, ""};
    std::string owner;  // NameOf the owner, or empty
    std::string name;  // NameOf the name
    Tok token{T::kIdent, ""};  // the name's token
    std::size_t next = 0;  // the index after it
};

// Reads the name at t[i]; fails with "table name expected" without one.
ObjectName ReadName(const Toks& t, std::size_t i, std::size_t e);

// Appends the name marked for the call interface, which puts the engine's
// name of the object in its place; `subject`: the statement's own object
// (CVN_Translation::object_ref).
void AppendName(Toks* out, const ObjectName& n, CVN_NameUse use, bool subject = false);

// The same for statements made as text: the name (quoted, or a literal for
// sequences) with its marks.
std::string MarkedName(CVN_NameUse use, bool subject, const std::string& owner, const std::string& name);

// `s` as a text literal ('' for a quote).
std::string Literal(const std::string& s);

// Takes the marks out of the statements of *tr, recording the comparisons
// with placeholders and the names.
void ExtractMarks(CVN_Translation* tr);

// ---- token ranges

// The first index k in [b, e) at the top level of parentheses (no "(" before
// it in the range is open) where pred(k) holds; e when there is none. pred
// is called for the top-level indexes in ascending order, so it may keep
// state (e.g. the AND that belongs to a BETWEEN).
template <class Pred>
std::size_t FindTopLevel(const Toks& t, std::size_t b, std::size_t e, Pred pred)
{
    int depth = 0;
    for (std::size_t k = b; k < e; ++k) {
        if (depth == 0 && pred(k))
            return k;
        if (IsOp(t[k], "("))
            ++depth;
        else if (IsOp(t[k], ")"))
            --depth;
    }
    return e;
}

// The ranges between the top-level separators of t[b, e) (the separators left
// out): always at least one range, empty ranges included. pred as for
// FindTopLevel.
template <class Pred>
std::vector<Range> SplitTopLevel(const Toks& t, std::size_t b, std::size_t e, Pred pred)
{
    std::vector<Range> out;
    std::size_t start = b;
    for (std::size_t k = FindTopLevel(t, b, e, pred); k < e; k = FindTopLevel(t, k + 1, e, pred)) {
        out.push_back({start, k});
        start = k + 1;
    }
    out.push_back({start, e});
    return out;
}

// The elements of the comma-separated list t[b, e) (commas inside
// parentheses belong to their element); fails with `empty` on an empty one.
std::vector<Range> ListElements(const Toks& t, std::size_t b, std::size_t e, const char* empty);

// The ")" that closes the "(" at t[open], before `end`; fails when there is
// none.
std::size_t Match(const Toks& t, std::size_t open, std::size_t end);

// The index after the END that closes the CASE at t[b], before `end`; kNone
// when there is none.
std::size_t CaseEnd(const Toks& t, std::size_t b, std::size_t end);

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

// ---- column references

// Start of a plain column reference ([table .] column) ending at t[end - 1],
// or kNone when the tokens there are not one.
std::size_t ColumnRefStart(const Toks& t, std::size_t end);

// End of a plain column reference starting at t[b], or kNone.
std::size_t ColumnRefEnd(const Toks& t, std::size_t b);

// ---- token rewrites before the statement is translated (cvn_dialect_values.cpp)

// Rewrites that need one or two neighbouring tokens: SYSDATE, NEXTVAL and
// CURRVAL, name@link, NVL and its kin, MINUS, '#' in names, the empty text,
// "^=", owners of owner.table.column. Collects links and flags in ctx.
Toks Local(const Toks& in, Ctx& ctx);

// Number literals compared with something made numeric; with `checks` (in
// queries and data manipulation) plain columns compared with a number or
// used in arithmetic checked to hold one, comparisons of columns with
// placeholders marked for the call interface, and IN lists of numbers
// compared one by one.
Toks NumericOperands(const Toks& in, bool checks);

// "a + b - c" as cvn_sub(cvn_add(a, b), c) when a column, a function or
// SYSDATE takes part.
Toks Additions(const Toks& in);

// "a || b || c" as cvn_concat(a, b, c).
Toks Concatenations(Toks t);

// ---- statements (cvn_dialect_query.cpp)

// True when t[b, e) starts a query (SELECT or WITH).
bool IsQueryStart(const Toks& t, std::size_t b, std::size_t e);

// Reads a table reference [owner .] name at t[i]; appends it to *out (the
// owner dropped unless it is a link) and returns the index after it. *owner
// and *name get the owner as written and the bare name.
std::size_t TableRef(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* owner = nullptr,
                     std::string* name = nullptr);

// End of the operand that starts at t[i] (a signed primary: literal, name,
// function call, parenthesised group or CASE).
std::size_t OperandEnd(const Toks& t, std::size_t i, std::size_t e);

// Queries and data manipulation.
class QueryTranslator {
public:
    explicit QueryTranslator(Ctx& ctx) : m_ctx(ctx) { }

    // A query expression: members joined by UNION / INTERSECT / EXCEPT, or
    // WITH ... followed by one. `top`: the outermost query of the statement.
    Toks Query(const Toks& t, std::size_t b, std::size_t e, bool top);
    // An expression or a list of them; in a select list of the outermost
    // query ROWID gives the row id text and ROWNUM numbers the rows.
    Toks Expr(const Toks& t, std::size_t b, std::size_t e, bool select_list, bool top);

    Toks Insert(const Toks& t);
    Toks Update(const Toks& t);
    Toks Delete(const Toks& t);

    const Ctx& Context() const { return m_ctx; }

    struct Where {
        Toks kept;  // remaining condition, joined by AND
        Toks limit;  // ROWNUM limit
        std::vector<std::pair<std::string, Toks>> outer;  // alias -> condition of an outer-joined table
    };
    struct FromItems {
        std::vector<Toks> items;
        std::vector<std::string> aliases;
        std::vector<std::size_t> table_lens;  // tokens of a plain table's reference; 0 otherwise
    };
    // Positions of the clauses of a query block (e: absent).
    struct Clauses {
        std::size_t b, e;
        std::size_t from, where, start, connect, group, having, order, forupd;
        std::size_t NextAfter(std::size_t pos) const;
    };

private:
    Toks Group(const Toks& t, std::size_t b, std::size_t e);
    Toks Division(const Toks& t, std::size_t i, std::size_t e, std::size_t* next);
    Toks RowidItem(const Toks& t, std::size_t i, std::size_t e, bool select_list, bool top, Toks* out,
                   std::size_t* next);
    void Conjuncts(const Toks& t, std::size_t b, std::size_t e, std::vector<Range>* out);
    Toks RownumLimit(const Toks& t, Range r);
    Where SplitWhere(const Toks& t, std::size_t b, std::size_t e, bool allow_outer);
    Toks OuterCondition(const Toks& t, Range r, std::string* alias);
    Toks FromItem(const Toks& t, std::size_t b, std::size_t e, std::string* alias, std::size_t* table_len);
    std::size_t FromTable(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* alias,
                          std::size_t* table_len);
    FromItems From(const Toks& t, const Clauses& c);
    std::size_t Alias(const Toks& t, std::size_t i, std::size_t e, Toks* out, std::string* alias);
    std::size_t DmlTable(const Toks& t, std::size_t i, std::size_t e, const char* next, Toks* table);
    Toks ConnectCondition(const Toks& t, std::size_t b, std::size_t e, const std::string& alias,
                          const std::string& cte);
    Toks Select(const Toks& t, std::size_t b, std::size_t e, bool top, bool* has_limit);
    Toks Hierarchy(const Toks& t, const Clauses& c, const FromItems& f, const Where& w, const Toks& head);
    void LimitPlainTable(FromItems* f, Where* w, const Toks& select_list);
    void JoinedFrom(const FromItems& f, const Where& w, Toks* out);
    void AppendTail(const Toks& t, const Clauses& c, Toks* out);
    Toks WithQuery(const Toks& t, std::size_t b, std::size_t e, bool top);
    Toks SetMember(const Toks& t, Range r, bool top, bool compound, bool last);
    void DmlWhere(const Toks& t, std::size_t i, std::size_t e, const Toks& table, Toks* out);
    void Assignments(const Toks& t, std::size_t b, std::size_t e, Toks* out);

    Ctx& m_ctx;
};

// ---- data definition (cvn_dialect_ddl.cpp, cvn_dialect_constraints.cpp)

// CREATE, DROP, ALTER, ANALYZE and TRUNCATE: engine statements, flags and
// the catalogue changes in *tr.
class DdlTranslator {
public:
    explicit DdlTranslator(QueryTranslator& query) : m_query(query) { }

    void Create(const Toks& t, CVN_Translation* tr);
    void Drop(const Toks& t, CVN_Translation* tr);
    void Alter(const Toks& t, CVN_Translation* tr);
    void Analyze(const Toks& t, CVN_Translation* tr);
    void Truncate(const Toks& t, CVN_Translation* tr);

private:
    struct SeqOptions {
        std::string inc, start, min, max;
        int cycle = -1;
        bool no_min = false, no_max = false;
    };
    SeqOptions SequenceOptions(const Toks& t, std::size_t i, std::size_t e);
    void CreateSequence(const Toks& t, std::size_t i, CVN_Translation* tr);
    void AlterSequence(const Toks& t, std::size_t i, CVN_Translation* tr);
    Toks CreateTable(const Toks& t, std::size_t i, bool temporary, std::string* owner, std::string* name,
                     CVN_Translation* tr);
    Toks CreateView(const Toks& t, std::size_t i, bool replace, std::string* owner, std::string* name,
                    CVN_Translation* tr);
    Toks CreateIndex(const Toks& t, std::size_t i, bool unique, std::string* owner, std::string* name,
                     CVN_Translation* tr);
    Toks CreateCluster(const Toks& t, std::size_t i, std::string* owner, std::string* name, CVN_Translation* tr);
    void AlterTable(const Toks& t, std::size_t i, CVN_Translation* tr);
    void AlterSegment(const Toks& t, std::size_t i, CVN_Translation* tr);
    void AlterAdd(const Toks& t, std::size_t b, std::size_t e, const std::string& head, const std::string& owner,
                  const std::string& table, CVN_Translation* tr);
    void AlterModify(const Toks& t, std::size_t b, std::size_t e, const std::string& owner, const std::string& table,
                     CVN_Translation* tr);
    // The statement's text as written from t[b] up to t[e] (the end when
    // e is the end), trailing blanks and ";" left out.
    std::string SourceText(const Toks& t, std::size_t b, std::size_t e) const;
    void ColumnChange(const Toks& t, std::size_t b, std::size_t e, const std::string& table, CVN_Translation* tr);

    // cvn_dialect_constraints.cpp
    Toks TableElement(const Toks& t, std::size_t b, std::size_t e);
    Toks DefaultClause(const Toks& t, std::size_t i, std::size_t e, std::size_t* next);
    Toks ColumnList(const Toks& t, std::size_t b, std::size_t e, const std::string& owner, const std::string& table,
                    CVN_Translation* tr);
    Toks ColumnElement(const Toks& t, std::size_t b, std::size_t e, const std::string& owner, const std::string& table,
                       CVN_Translation* tr);
    void AddConstraints(const Toks& t, std::size_t b, std::size_t e, const std::string& owner, const std::string& table,
                        CVN_Translation* tr);

    QueryTranslator& m_query;
};

// True when t[i] starts a constraint (CONSTRAINT, PRIMARY, UNIQUE, FOREIGN,
// CHECK, REFERENCES, NOT NULL).
bool StartsConstraint(const Toks& t, std::size_t i, std::size_t e);

// One constraint from t[b, e): [CONSTRAINT name] kind ... [DISABLE];
// `column` is the column of a column constraint (empty for a table one).
CVN_ConstraintDef ParseConstraint(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                                  const std::string& table, const std::string& column);

// Engine statements that enforce `c`, added to its existing table: existing
// rows are checked first (2293 when one violates it).
void Enforce(const CVN_ConstraintDef& c, CVN_Translation* tr);

// ALTER TABLE ... DROP CONSTRAINT name: the engine objects that enforce it
// go (a constraint declared with the table stays with it).
void DropConstraint(const std::string& name, CVN_Translation* tr);

// The physical storage clauses starting at t[i] skipped; the index after.
std::size_t SkipPhysical(const Toks& t, std::size_t i, std::size_t e);

// `name` in double quotes.
std::string Quoted(const std::string& name);

// ---- storage administration (cvn_dialect_storage.cpp)
// Physical attributes read from a statement: CVN_STORAGE columns with their
// values as SQL literals, a rollback segment's OPTIMAL, a table's cluster.
struct PhysicalAttributes {
    std::vector<std::pair<std::string, std::string>> values;
    std::string optimal;
    std::string cluster;
    std::vector<std::string> cluster_columns;
    bool tablespace = false;
};
// A catalogue write (see CVN_CatalogueWrite): `sql`, its values from ?2 on,
// and the check's code and reason when it is one.
inline CVN_CatalogueWrite CatalogueStep(std::string sql, std::vector<std::string> values = {}, int fail_code = 0,
                                        std::string reason = {})
{
    return CVN_CatalogueWrite{std::move(sql), std::move(values), fail_code, std::move(reason)};
}
// STORAGE ( ... ) at t[i] (the "("); the index after it.
std::size_t ReadStorage(const Toks& t, std::size_t i, std::size_t e, PhysicalAttributes* p);
// The physical clauses from t[i] on (TABLESPACE, PCTFREE, PCTUSED, INITRANS,
// MAXTRANS, STORAGE, PARALLEL, with `table` CLUSTER c (columns); CACHE,
// LOGGING, NOSORT and kin have no column); the index of the first token that
// is none.
std::size_t ReadPhysical(const Toks& t, std::size_t i, std::size_t e, PhysicalAttributes* p, bool table);
// Catalogue writes recording `p` for the segment (owner ?1): with `replace`
// the segment's earlier row goes first; a cluster must exist with as many key
// columns (943).
void StorageWrites(const std::string& segment, const PhysicalAttributes& p, bool replace, CVN_Translation* tr);
// A whole number at t[*i], with K or M after it as a multiplier; *i moves
// past it (`what` names it in the failure).
long long SizeAt(const Toks& t, std::size_t* i, std::size_t e, const char* what);
void CreateTablespace(const Toks& t, std::size_t i, CVN_Translation* tr);
void AlterTablespace(const Toks& t, std::size_t i, CVN_Translation* tr);
void DropTablespace(const Toks& t, std::size_t i, CVN_Translation* tr);
// t[i] is SEGMENT of "ROLLBACK SEGMENT".
void CreateRollbackSegment(const Toks& t, std::size_t i, bool is_public, CVN_Translation* tr);
void AlterRollbackSegment(const Toks& t, std::size_t i, CVN_Translation* tr);
void DropRollbackSegment(const Toks& t, std::size_t i, CVN_Translation* tr);
void CreateSynonym(const Toks& t, std::size_t i, bool is_public, bool replace, CVN_Translation* tr);
void DropSynonym(const Toks& t, std::size_t i, bool is_public, CVN_Translation* tr);
// The clauses of CREATE CLUSTER after its column list (t[i] on): SIZE,
// HASHKEYS, HASH IS, INDEX and physical clauses; `key` the key's columns.
// `source(b, e)` gives the text of t[b, e) as written (a hash expression's).
void ClusterOptions(const Toks& t, std::size_t i, const std::string& name, const std::vector<std::string>& key,
                    const std::function<std::string(std::size_t, std::size_t)>& source, CVN_Translation* tr);
// CREATE USER, ALTER USER, DROP USER [CASCADE] (cvn_dialect_users.cpp):
// t[i] is the user's name.
void CreateUser(const Toks& t, std::size_t i, CVN_Translation* tr);
void AlterUser(const Toks& t, std::size_t i, CVN_Translation* tr);
void DropUser(const Toks& t, std::size_t i, CVN_Translation* tr);
// GRANT and REVOKE (t[0]), CREATE ROLE, ALTER ROLE and DROP ROLE (t[i] the
// role's name) (cvn_dialect_grants.cpp).
void GrantOrRevoke(const Toks& t, CVN_Translation* tr);
void CreateRole(const Toks& t, std::size_t i, CVN_Translation* tr);
void AlterRole(const Toks& t, std::size_t i, CVN_Translation* tr);
void DropRole(const Toks& t, std::size_t i, CVN_Translation* tr);
// CREATE INDEX index ON CLUSTER c ...: t[i] is the cluster's name.
void CreateClusterIndex(const Toks& t, std::size_t i, const ObjectName& index, CVN_Translation* tr);

}  // namespace cvn_dialect

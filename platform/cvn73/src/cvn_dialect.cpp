// Translator from the Corvan SQL dialect to the embedded engine's SQL: the
// entry points, the order of the passes and the statement families.
//
// It works on tokens: lexing (cvn_dialect_lexer.cpp), local rewrites and the
// values as the server computes them (cvn_dialect_values.cpp), then a
// rewrite by statement family that knows clauses: queries and data
// manipulation (cvn_dialect_query.cpp), data definition
// (cvn_dialect_ddl.cpp, cvn_dialect_table.cpp). Everything it does not know
// passes unchanged. Scripts are split in cvn_dialect_script.cpp.
#include "cvn_dialect.h"

#include <mutex>
#include <unordered_map>

#include "cvn_codes.h"
#include "cvn_dialect_tokens.h"

namespace {

using namespace cvn_dialect;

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

// Transaction control and the statements without effect; false for a
// statement of another kind.
bool TranslateControl(const Toks& t, CVN_Translation* tr)
{
    const Tok& first = t[0];
    if (Is(first, "SAVEPOINT")) {
        if (t.size() != 2 || !IsName(t[1]))
            Fail("SAVEPOINT name expected");
        tr->statements.push_back("SAVEPOINT " + Quoted(NameOf(t[1])));
        tr->flags |= CVN_TR_SAVEPOINT;
    } else if (Is(first, "ROLLBACK") && RollbackToSavepoint(t, tr)) {
    } else if (Is(first, "COMMIT") || Is(first, "ROLLBACK")) {
        if (t.size() > 1 && !Is(t[1], "WORK") && !Is(t[1], "COMMENT"))
            Fail("COMMIT or ROLLBACK [WORK] expected");
        tr->flags |= Is(first, "COMMIT") ? CVN_TR_COMMIT : CVN_TR_ROLLBACK;
    } else if (Is(first, "GRANT") || Is(first, "REVOKE")) {
        GrantOrRevoke(t, tr);
    } else if (Is(first, "AUDIT") || Is(first, "NOAUDIT") || Is(first, "COMMENT")) {
        tr->flags |= CVN_TR_DDL | CVN_TR_NOOP;
    } else if (Is(first, "SET") || Is(first, "LOCK")) {
        tr->flags |= CVN_TR_NOOP;
    } else if (Is(first, "RELEASE")) {
        Fail("savepoints end with the transaction: RELEASE is not a Corvan statement");
    } else if (Is(first, "ATTACH") || Is(first, "DETACH") || Is(first, "PRAGMA") || Is(first, "VACUUM")) {
        Fail(first.text + " is not a Corvan statement");
    } else {
        return false;
    }
    return true;
}

// The statement t by its family.
void Translate(const Toks& t, Ctx& ctx, CVN_Translation* tr)
{
    if (t.empty())
        Fail("empty statement");
    QueryTranslator query(ctx);
    DdlTranslator ddl(query);
    const Tok& first = t[0];
    if (Is(first, "SELECT") || Is(first, "WITH") || IsOp(first, "(")) {
        tr->statements.push_back(Join(query.Query(t, 0, t.size(), true)));
        tr->flags |= CVN_TR_QUERY;
    } else if (Is(first, "INSERT")) {
        tr->statements.push_back(Join(query.Insert(t)));
    } else if (Is(first, "UPDATE")) {
        tr->statements.push_back(Join(query.Update(t)));
    } else if (Is(first, "DELETE")) {
        tr->statements.push_back(Join(query.Delete(t)));
    } else if (Is(first, "CREATE")) {
        ddl.Create(t, tr);
    } else if (Is(first, "DROP")) {
        ddl.Drop(t, tr);
    } else if (Is(first, "ALTER")) {
        ddl.Alter(t, tr);
    } else if (Is(first, "ANALYZE")) {
        ddl.Analyze(t, tr);
    } else if (Is(first, "TRUNCATE")) {
        ddl.Truncate(t, tr);
    } else if (!TranslateControl(t, tr)) {
        tr->statements.push_back(Join(query.Expr(t, 0, t.size(), false, false)));
    }
}

// The tokens of one statement, a trailing ";" dropped; several statements
// are refused.
Toks StatementTokens(std::string_view sql)
{
    Toks toks = Lex(sql);
    while (!toks.empty() && IsOp(toks.back(), ";"))
        toks.pop_back();
    for (const Tok& t : toks)
        if (IsOp(t, ";"))
            Fail("one statement at a time (\";\" inside the text)");
    return toks;
}

// The token rewrites before translation: values are the server's in data
// statements; constraints of CREATE/ALTER TABLE keep their text as written.
Toks Rewritten(Toks toks, Ctx& ctx)
{
    toks = Local(toks, ctx);
    toks = Concatenations(std::move(toks));
    bool data = !toks.empty() &&
        (Is(toks[0], "SELECT") || Is(toks[0], "WITH") || IsOp(toks[0], "(") || Is(toks[0], "INSERT") ||
         Is(toks[0], "UPDATE") || Is(toks[0], "DELETE"));
    bool table_ddl = false;
    if (!toks.empty() && (Is(toks[0], "CREATE") || Is(toks[0], "ALTER"))) {
        table_ddl = true;
        for (std::size_t k = 1; k < toks.size() && k < 6; ++k)
            table_ddl = table_ddl && !Is(toks[k], "VIEW");
    }
    if (data)
        toks = Additions(toks);
    if (!table_ddl)
        toks = NumericOperands(toks, data);
    return toks;
}

}  // namespace

int CVN_TranslateSql(std::string_view sql, CVN_Translation* out, std::string* error)
{
    *out = CVN_Translation{};
    try {
        Ctx ctx;
        ctx.source = sql;
        Toks toks = Rewritten(StatementTokens(sql), ctx);
        Translate(toks, ctx, out);
        if ((out->flags & CVN_TR_NOOP) || out->object_kind == "SYNONYM")
            ctx.links.clear();  // a synonym for name@link names the link, it does not read through it
        out->flags |= ctx.flags;
        out->links = std::move(ctx.links);
        ExtractMarks(out);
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
    if (tr->flags & CVN_TR_SECRET)
        return tr;  // a password is kept nowhere
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= 20000)
        cache.clear();
    cache.emplace(std::move(key), tr);
    return tr;
}

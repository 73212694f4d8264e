// The statement formatter's queries: the query expression and its set
// operators, the SELECT and its clauses, sort keys, and the expressions and
// conditions every statement writes (CASE, CAST, signs, AND, OR, NOT, the
// predicates).
#include <string>

#include "zesm_format.h"

namespace zesm_format {

// Expressions: CASE, CAST, NULL, signs, PRIOR, the functions with a layout of
// their own; false for any other opcode.
bool Formatter::Expression(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_CASE_SEARCHED:
    case ZESM_OP_CASE_SIMPLE: Case(t); return true;
    case ZESM_OP_CAST:
        Emit("CAST(");
        if (n > 0)
            With_nested(child(0), true);
        Emit(" AS ");
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        Emit(")", false);
        return true;
    case ZESM_OP_NULL:
        Blank_if_needed();
        Emit("NULL");
        return true;
    case ZESM_OP_NEGATION:
        Emit("-", false);
        Operand(child(0));
        return true;
    case ZESM_OP_PRIOR:
        Emit("PRIOR ");
        Operand(child(0));
        return true;
    case ZESM_OP_EMPTY_PRIMARY:
        // A unary plus with nothing after it ("A + +"): the plus is all
        // there is of it. The outer-join marker "(+)" is written by
        // Arguments.
        Emit("+");
        return true;
    case ZESM_OP_REPLACE:
        Emit("REPLACE(", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return true;
    case ZESM_OP_USER: Emit("USER"); return true;
    case ZESM_OP_COUNT:
        Emit("COUNT(", false);
        if (n == 1 && child(0)->opcode == ZESM_OP_COUNT_STAR)
            Emit("*", false);
        else
            Arguments_inline(t);
        Emit(")", false);
        return true;
    case ZESM_OP_COUNT_STAR: Emit("*", false); return true;
    default: return false;
    }
}

// Conditions: AND, OR, NOT and the predicates; false for any other opcode.
bool Formatter::Condition(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_OR:
    case ZESM_OP_AND:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i) {
            Newline();
            Emit(op == ZESM_OP_OR ? "OR " : "AND ");
            Node(child(i));
        }
        return true;
    case ZESM_OP_NOT:
        if (n == 1 && child(0)->opcode == ZESM_OP_IS_NULL) {
            Node(zesm_child(child(0), 0));
            Emit(" IS NOT NULL");
            return true;
        }
        Blank_if_needed();
        Emit("NOT ");
        Children(t);
        return true;
    case ZESM_OP_CURSOR_ATTRIBUTE:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_SQL_CURSOR)
                Emit("SQL");
            else if (c->IsLeaf())
                Emit("%" + Name(c), false);
            else
                Node(c);
        }
        return true;
    case ZESM_OP_IS_NULL:
        Children(t);
        Emit(" IS NULL");
        return true;
    case ZESM_OP_BETWEEN:
        if (n == 3) {
            Node(child(0));
            Emit(" BETWEEN ");
            With_nested(child(1), true);
            Emit(" AND ");
            With_nested(child(2), true);
        }
        return true;
    case ZESM_OP_IN: {
        // A single value (a parenthesised list or query among them) as it
        // is; a list of values in parentheses, aligned.
        Node(child(0));
        Emit(" IN ");
        for (unsigned i = 1; i < n; ++i) {
            const zepr_tree* list = child(i);
            if (list->opcode != ZESM_OP_VALUE_LIST || list->count == 1) {
                With_nested(list->opcode == ZESM_OP_VALUE_LIST ? zesm_child(list, 0) : list, true);
                continue;
            }
            Emit("(", false);
            const long saved = Align();
            for (unsigned j = 0; j < list->count; ++j) {
                if (j > 0)
                    Separator();
                // A query in the list is written bare: the list's
                // parentheses hold it.
                With_nested(zesm_child(list, j), zesm_child(list, j)->opcode != ZESM_OP_QUERY_EXPRESSION);
            }
            m_left = saved;
            Emit(")", false);
        }
        return true;
    }
    case ZESM_OP_VALUE_LIST: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return true;
    }
    case ZESM_OP_LIKE:
        Node(child(0));
        Blank_if_needed();
        Emit("LIKE ");
        if (n > 1)
            With_nested(child(1), true);
        for (unsigned i = 2; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_IGNORE_CASE) {
                Emit(" IGNORE CASE");
            } else {
                Emit(" ESCAPE ");
                With_nested(child(i), true);
            }
        }
        return true;
    case ZESM_OP_EXISTS:
    case ZESM_OP_UNIQUE:
    case ZESM_OP_SOME:
        if (op == ZESM_OP_UNIQUE)
            Blank_if_needed();
        Emit(op == ZESM_OP_EXISTS ? "EXISTS " : op == ZESM_OP_UNIQUE ? "UNIQUE " : "ANY ");
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return true;
    default: return false;
    }
}

// Queries: their clauses, set operators, select lists and sort keys; false for any other opcode.
bool Formatter::Query_part(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_FROM: Clause(t, "FROM ", true); return true;
    case ZESM_OP_GROUP_BY: Clause(t, "GROUP BY ", false); return true;
    case ZESM_OP_GROUP_BY_LIST: Joined(t); return true;
    case ZESM_OP_HAVING: Clause(t, "HAVING ", false); return true;
    case ZESM_OP_ORDER_BY: Clause(t, "ORDER BY ", true); return true;
    case ZESM_OP_WHERE: Clause(t, "WHERE ", false); return true;
    case ZESM_OP_CURRENT_OF: Keyword_name("CURRENT OF ", t); return true;
    case ZESM_OP_CONNECT_BY: {
        const long base = m_left;
        for (unsigned i = 0; i < n; ++i) {
            m_left = base;
            Break(4);
            const zepr_tree* c = child(i);
            Emit(c->opcode == ZESM_OP_START_WITH ? "START WITH " : "CONNECT BY ");
            Align();
            With_nested(c->opcode == ZESM_OP_START_WITH ? zesm_child(c, 0) : c, true);
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_START_WITH:
        Blank_if_needed();
        Emit("START WITH ");
        Children(t);
        return true;
    case ZESM_OP_QUERY_EXPRESSION: Query(t); return true;
    case ZESM_OP_UNION:
    case ZESM_OP_INTERSECT:
    case ZESM_OP_MINUS: {
        QueryTerm(child(0));
        Newline();
        unsigned i = 1;
        if (op == ZESM_OP_UNION) {
            Emit("UNION");
            if (i < n && child(i)->opcode == ZESM_OP_ALL && child(i)->count == 0) {
                Emit(" ALL");
                ++i;
            }
        } else {
            Emit(op == ZESM_OP_INTERSECT ? "INTERSECT" : "MINUS");
        }
        Newline();
        for (; i < n; ++i)
            QueryTerm(child(i));
        return true;
    }
    case ZESM_OP_SORT_KEY: Children(t); return true;
    case ZESM_OP_QUERY_SPEC: QuerySpec(t); return true;
    case ZESM_OP_SELECT_LIST: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return true;
    }
    case ZESM_OP_SELECT_ALIAS:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i)
            Emit(" " + Name(child(i)));
        return true;
    default: return false;
    }
}

// Runs body for a query or query part: inside a nested query it is written
// in parentheses, its lines aligned where the opening parenthesis leaves the
// line, and its own parts are not nested again.
template <class Body>
void Formatter::InParentheses(Body body)
{
    const bool parens = m_nested;
    const long outer = m_left;
    if (parens) {
        Emit("(", false);
        m_left = m_column;
    }
    m_nested = false;
    body();
    m_left = outer;
    m_nested = parens;
    if (parens)
        Emit(")", false);
}

void Formatter::Query(const zepr_tree* t)
{
    InParentheses([&] {
        const long base = m_left;
        bool after_set = false;
        for (unsigned i = 0; i < t->count; ++i) {
            const zepr_tree* c = zesm_child(t, i);
            m_left = base;
            if (c->opcode == ZESM_OP_ORDER_BY && after_set)
                m_left = base - 4;  // its clause line comes back to the query's column
            QueryTerm(c);
            after_set = c->opcode >= ZESM_OP_UNION && c->opcode <= ZESM_OP_MINUS;
        }
    });
}

void Formatter::QueryTerm(const zepr_tree* t)
{
    // A table name where a query term stands ("(T) UNION ..." or the query
    // "(T)") reads back only in its parentheses.
    if (t->opcode != ZESM_OP_TABLE_REFERENCE) {
        Node(t);
        return;
    }
    Emit("(", false);
    Node(t);
    Emit(")", false);
}

void Formatter::QuerySpec(const zepr_tree* t)
{
    InParentheses([&] {
        const long base = m_left;
        Emit("SELECT ");
        unsigned i = 0;
        for (; i < t->count && (zesm_child(t, i)->opcode == ZESM_OP_HINT_LIST); ++i)
            Hints(zesm_child(t, i));
        for (; i < t->count &&
             (zesm_child(t, i)->opcode == ZESM_OP_DISTINCT || zesm_child(t, i)->opcode == ZESM_OP_DISTINCT_UNIQUE);
             ++i)
            Node(zesm_child(t, i));
        const long list_column = m_column;
        for (; i < t->count; ++i) {
            const zepr_tree* c = zesm_child(t, i);
            if (c->opcode == ZESM_OP_INTO) {
                // INTO on a line of its own, aligned with the select list.
                m_left = list_column - 5 > base ? list_column - 5 : base;
                Newline();
                Emit("INTO ");
                const long saved = Align();
                Children(c);
                m_left = saved;
                continue;
            }
            m_left = base;
            Node(c);
        }
    });
}

// A clause of a query: a line of its own four columns in, its keyword, the
// items aligned after it.
void Formatter::Clause(const zepr_tree* t, const char* keyword, bool separators)
{
    const long base = m_left;
    Break(4);
    Emit(keyword);
    Align();
    const bool saved = m_nested;
    m_nested = true;
    if (separators)
        Joined(t);
    else
        Children(t);
    m_nested = saved;
    m_left = base;
}

// A CASE expression. One whose conditions chain AND or OR or that holds a
// query in a WHEN is written tall: each WHEN, THEN and ELSE on a line of its
// own under the first WHEN. Any other wraps between its parts, continuation
// lines under its first WHEN. One that would start past the first third of
// the line starts a new one.
void Formatter::Case(const zepr_tree* t)
{
    const auto bare = [](const zepr_tree* c) {
        return c != nullptr && c->opcode == ZESM_OP_VALUE_EXPRESSION && c->count == 1 ? zesm_child(c, 0) : c;
    };
    bool tall = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode != ZESM_OP_CASE_WHEN)
            continue;
        for (unsigned j = 0; j < c->count; ++j) {
            const int32_t op = bare(zesm_child(c, j))->opcode;
            tall = tall || op == ZESM_OP_QUERY_EXPRESSION || (j == 0 && (op == ZESM_OP_OR || op == ZESM_OP_AND));
        }
    }
    if (m_right > 0 && !m_nowrap && m_column > m_left && m_column - m_left > (m_right - m_left) / 3)
        Newline();
    Blank_if_needed();
    Emit("CASE ");
    const long saved = Align();
    const bool nested = m_nested;
    m_nested = true;
    bool first = true;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        const bool part = c->opcode == ZESM_OP_CASE_WHEN || c->opcode == ZESM_OP_CASE_ELSE;
        if (part && !first && tall)
            Newline();
        if (c->opcode == ZESM_OP_CASE_WHEN) {
            Emit(first || tall ? "WHEN " : " WHEN ");
            if (c->count > 0)
                Node(zesm_child(c, 0));
            if (tall) {
                Newline();
                Emit("THEN ");
            } else {
                Emit(" THEN ");
            }
            for (unsigned j = 1; j < c->count; ++j)
                Node(zesm_child(c, j));
        } else if (c->opcode == ZESM_OP_CASE_ELSE) {
            Emit(tall ? "ELSE " : " ELSE ");
            Children(c);
        } else {
            Node(c);  // the operand of a simple CASE
            Emit(" ", false);
            continue;
        }
        first = false;
    }
    Emit(" END");
    m_nested = nested;
    m_left = saved;
}

}  // namespace zesm_format

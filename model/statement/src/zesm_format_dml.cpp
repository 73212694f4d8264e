// The statement formatter's data manipulation: INSERT, UPDATE, DELETE,
// their SET lists and FOR UPDATE, the FROM list's tables, parenthesised
// items and joins, assignments, and transaction and session control
// (COMMIT, ROLLBACK, SAVEPOINT, LOCK TABLE, SET TRANSACTION).
#include <string>

#include "zesm_format.h"

namespace {

// The words of a join node.
const char* Join_words(int32_t op)
{
    switch (op) {
    case ZESM_OP_JOIN_LEFT: return "LEFT JOIN ";
    case ZESM_OP_JOIN_RIGHT: return "RIGHT JOIN ";
    case ZESM_OP_JOIN_FULL: return "FULL JOIN ";
    case ZESM_OP_JOIN_CROSS: return "CROSS JOIN ";
    case ZESM_OP_JOIN_NATURAL: return "NATURAL JOIN ";
    case ZESM_OP_JOIN_NATURAL_LEFT: return "NATURAL LEFT JOIN ";
    case ZESM_OP_JOIN_NATURAL_RIGHT: return "NATURAL RIGHT JOIN ";
    case ZESM_OP_JOIN_NATURAL_FULL: return "NATURAL FULL JOIN ";
    default: return "JOIN ";
    }
}

}  // namespace

namespace zesm_format {

// Transaction and session control: CLOSE, COMMIT, ROLLBACK, SAVEPOINT, LOCK
// TABLE, SET TRANSACTION, SET ROLE; false for any other opcode.
bool Formatter::Transaction_control(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_CLOSE: Keyword_children("CLOSE ", t); return true;
    case ZESM_OP_COMMIT:
    case ZESM_OP_ROLLBACK: {
        const bool saved = m_nowrap;
        m_nowrap = true;
        Emit(op == ZESM_OP_COMMIT ? "COMMIT" : "ROLLBACK");
        Children(t);
        m_nowrap = saved;
        return true;
    }
    case ZESM_OP_RELEASE: Emit(" RELEASE"); return true;
    case ZESM_OP_COMMENT_TEXT: Keyword_children(" COMMENT ", t); return true;
    case ZESM_OP_FORCE:
        Emit(" FORCE ");
        Joined(t);
        return true;
    case ZESM_OP_TO_SAVEPOINT: Keyword_name(" TO SAVEPOINT ", t); return true;
    case ZESM_OP_SAVEPOINT: Keyword_name("SAVEPOINT ", t); return true;
    case ZESM_OP_LOCK_TABLE:
        Emit("LOCK TABLE ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_LOCK_IN_MODE) {
                Emit(" IN ");
                Children(c);
                Emit(" MODE");
            } else {
                Node(c);
            }
        }
        return true;
    case ZESM_OP_SET_TRANSACTION: Keyword_children("SET TRANSACTION ", t); return true;
    case ZESM_OP_ROLLBACK_SEGMENT: Keyword_name("USE ROLLBACK SEGMENT ", t); return true;
    case ZESM_OP_ROLE_ENTRY:
        if (n > 0)
            Emit(Name(child(0)));
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY ");
            Node(child(i));
        }
        return true;
    default: return false;
    }
}

// Data manipulation: the statements, their SET lists and FOR UPDATE, the FROM
// list's tables and joins; false for any other opcode.
bool Formatter::Data_manipulation(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_SELECT: Children(t); return true;
    case ZESM_OP_FOR_UPDATE_OF: {
        const long base = m_left;
        Break(4);
        Emit("FOR UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_COLUMN_REFERENCE_LIST) {
                Emit(" OF ");
                const bool saved = m_paren_lists;
                m_paren_lists = false;
                Node(child(i));
                m_paren_lists = saved;
            } else {
                Node(child(i));
            }
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_DELETE: Delete(t); return true;
    case ZESM_OP_INSERT: Insert(t); return true;
    case ZESM_OP_UPDATE: Update(t); return true;
    case ZESM_OP_SET_LIST: {
        const long base = m_left;
        Break(4);
        Emit("SET ");
        Align();
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0) {
                Emit(",", false);
                Newline();
            }
            const zepr_tree* item = child(i);
            if (item->opcode != ZESM_OP_ASSIGNMENT) {
                Node(item);
                continue;
            }
            Node(zesm_child(item, 0));
            Emit(" = ");
            for (unsigned j = 1; j < item->count; ++j) {
                const zepr_tree* v = zesm_child(item, j);
                if (v->opcode == ZESM_OP_VIEW_QUERY) {
                    Emit("(", false);
                    Node(v);
                    Emit(")", false);
                } else {
                    With_nested(v, true);
                }
            }
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_ASSIGNMENT: {
        Statement_break(0);
        Node(child(0));
        unsigned i = 1;
        if (i < n && child(i)->opcode == ZESM_OP_SET_TARGET_SUBSCRIPT) {
            Emit("(", false);
            Children(child(i));
            Emit(")", false);
            ++i;
        }
        Emit(" := ");
        for (; i < n; ++i)
            With_nested(child(i), true);
        return true;
    }
    case ZESM_OP_TABLE_REFERENCE:
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return true;
    case ZESM_OP_FROM_PARENTHESES: Parenthesised_from_item(t); return true;
    case ZESM_OP_JOIN_INNER:
    case ZESM_OP_JOIN_LEFT:
    case ZESM_OP_JOIN_RIGHT:
    case ZESM_OP_JOIN_FULL:
    case ZESM_OP_JOIN_CROSS:
    case ZESM_OP_JOIN_NATURAL:
    case ZESM_OP_JOIN_NATURAL_LEFT:
    case ZESM_OP_JOIN_NATURAL_RIGHT:
    case ZESM_OP_JOIN_NATURAL_FULL: Join(t); return true;
    case ZESM_OP_TABLE_FUNCTION: Children(t); return true;
    default: return false;
    }
}

void Formatter::Insert(const zepr_tree* t)
{
    const bool saved = m_nested;
    m_nested = false;
    Emit("INSERT INTO ");
    const long base = m_left;
    m_left += 4;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_TABLE_NAME) {
            Node(c);
            Emit(" ", false);
        } else if (c->opcode == ZESM_OP_COLUMN_LIST) {
            Node(c);
        } else if (c->opcode == ZESM_OP_VALUE_LIST) {
            Newline();
            Emit("VALUES ");
            Emit("(", false);
            const long inner = Align();
            m_nested = true;
            Joined(c);
            m_nested = false;
            Emit(")", false);
            m_left = inner;
        } else {
            Newline();
            Node(c);
        }
    }
    m_left = base;
    m_nested = saved;
}

void Formatter::Update(const zepr_tree* t)
{
    Emit("UPDATE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_HINT_LIST)
            Hints(c);
        else
            Node(c);
    }
}

void Formatter::Delete(const zepr_tree* t)
{
    Emit("DELETE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_HINT_LIST) {
            Hints(c);
            continue;
        }
        if (c->opcode == ZESM_OP_TABLE_REFERENCE)
            Emit("FROM ");
        Node(c);
    }
}

// A join: its left side, then on a line of its own, under the first item of
// the FROM list (or of the parentheses it is in), the join's words and its
// right side; its condition on the next line four further in (ON with the
// condition's lines aligned after the word, or USING with its column list).
// A natural join has no condition.
void Formatter::Join(const zepr_tree* t)
{
    if (t->count > 0)
        With_nested(zesm_child(t, 0), true);
    Newline();
    Emit(Join_words(t->opcode));
    for (unsigned i = 1; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode != ZESM_OP_JOIN_ON && c->opcode != ZESM_OP_JOIN_USING) {
            With_nested(c, true);
            continue;
        }
        const long saved = m_left;
        m_left += 4;
        Newline();
        Emit(c->opcode == ZESM_OP_JOIN_ON ? "ON " : "USING ");
        Align();
        const bool nested = m_nested;
        m_nested = true;
        Children(c);
        m_nested = nested;
        m_left = saved;
    }
}

// A FROM item the parser read in parentheses: node 200 over the item, or
// over 46(item, 46(correlation name)) when a name follows the parentheses.
// A query brings its own parentheses (its lines aligned after them); a
// table, a join or a further parenthesised item gets them here, the lines
// of a join aligned under its first table inside them.
void Formatter::Parenthesised_from_item(const zepr_tree* t)
{
    if (t->count == 0)
        return;
    const zepr_tree* item = zesm_child(t, 0);
    const zepr_tree* alias = nullptr;
    if (item->opcode == ZESM_OP_ALIAS && item->count == 2 && !zesm_child(item, 0)->IsLeaf() &&
        zesm_child(item, 1)->opcode == ZESM_OP_ALIAS) {
        alias = zesm_child(item, 1);
        item = zesm_child(item, 0);
    }
    if (item->opcode == ZESM_OP_QUERY_EXPRESSION) {
        With_nested(item, true);
    } else {
        Blank_if_needed();
        Emit("(", false);
        const long saved = Align();
        With_nested(item, true);
        m_left = saved;
        Emit(")", false);
    }
    if (alias != nullptr)
        Node(alias);
    for (unsigned i = 1; i < t->count; ++i)
        With_nested(zesm_child(t, i), true);
}

}  // namespace zesm_format

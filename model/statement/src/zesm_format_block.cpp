// The statement formatter's GX/SQL and embedded statements: blocks with
// their declarations, statements and exception handlers, IF, loops, labels,
// packages, procedures and functions, cursors, and the statements of a host
// program (DECLARE, DESCRIBE, EXECUTE, FETCH, OPEN, PREPARE).
#include <string>

#include "zesm_format.h"

namespace zesm_format {

// GX/SQL: labels and the block and statement opcodes, written by Block; false for any other opcode.
bool Formatter::Gxsql_part(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_LABEL:
        // A label without a child still gives the brackets, "<<>>"; with a child, only child 0 is
        // used for the name.
        Statement_break(0);
        Emit("<<" + (n > 0 ? Name(child(0)) : std::string()) + ">>");
        return true;
    // An opcode given a case in Block has to be listed here as well, or this function returns
    // false for it and Block is not reached from here. REVERSE, CONSTANT, INITIALIZER, ELSEIF and
    // ELSE have no case of their own in Block: the node above writes their keyword, and if they
    // come here directly only their children are written.
    case ZESM_OP_DECLARE_ITEMS:
    case ZESM_OP_BEGIN_BLOCK:
    case ZESM_OP_EXCEPTION_SECTION:
    case ZESM_OP_STATEMENT_LIST:
    case ZESM_OP_IF:
    case ZESM_OP_THEN:
    case ZESM_OP_ELSEIF:
    case ZESM_OP_ELSE:
    case ZESM_OP_LOOP:
    case ZESM_OP_WHILE:
    case ZESM_OP_FOR:
    case ZESM_OP_FOR_RANGE:
    case ZESM_OP_FOR_CURSOR:
    case ZESM_OP_REVERSE:
    case ZESM_OP_EXIT:
    case ZESM_OP_WHEN:
    case ZESM_OP_GOTO:
    case ZESM_OP_NULL_STATEMENT:
    case ZESM_OP_RAISE:
    case ZESM_OP_RETURN:
    case ZESM_OP_DECLARE_EXCEPTION:
    case ZESM_OP_DECLARE_VARIABLE:
    case ZESM_OP_CONSTANT:
    case ZESM_OP_NOT_NULL:
    case ZESM_OP_INITIALIZER:
    case ZESM_OP_GXSQL_BLOCK:
    case ZESM_OP_LABELLED_STATEMENT: Block(t); return true;
    default: return false;
    }
}

// GX/SQL blocks and their statements.
void Formatter::Block(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (op) {
    case ZESM_OP_GXSQL_BLOCK:
    // Neither has text of its own: a label child writes its own brackets in Gxsql_part, and
    // DECLARE and BEGIN write their own keywords.
    case ZESM_OP_LABELLED_STATEMENT: Children(t); return;
    case ZESM_OP_DECLARE_ITEMS: {
        Statement_break(0);
        Emit("DECLARE");
        Break(4);
        // Break(4) has already set the place of the first declaration, so a new line is asked for
        // only from the second on. Each declaration gets its ";" here, as DECLARE_VARIABLE and
        // DECLARE_EXCEPTION write none.
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Newline();
            Node(child(i));
            Emit(";", false);
        }
        // Balances the Break(4) above; the two numbers must change together, or BEGIN and what
        // follows it would drift sideways.
        m_left -= 4;
        return;
    }
    case ZESM_OP_BEGIN_BLOCK: {
        Statement_break(0);
        Emit("BEGIN");
        // Kept as an absolute margin, so that BEGIN, EXCEPTION and END line up whatever the nodes
        // between them do to m_left.
        const long base = m_left;
        m_left += 4;
        // One index runs through three stages: the statements, then at most one exception section,
        // then the leaves that go after END. Each stage starts where the one before stopped, so
        // the children must come in that order.
        unsigned i = 0;
        for (; i < n && child(i)->opcode != ZESM_OP_EXCEPTION_SECTION && !child(i)->IsLeaf(); ++i)
            Node(child(i));
        m_left = base;
        // EXCEPTION goes back to the column of BEGIN, and the handlers go four columns in. Without
        // a section this is passed over and END follows the statements.
        if (i < n && child(i)->opcode == ZESM_OP_EXCEPTION_SECTION) {
            Newline();
            Emit("EXCEPTION");
            m_left += 4;
            Node(child(i));
            m_left = base;
            ++i;
        }
        Newline();
        Emit("END");
        // With a leaf P left over the block ends in "END P"; with none it is a bare "END". The ";"
        // is left to the list that holds the block.
        for (; i < n; ++i)
            if (child(i)->IsLeaf())
                Emit(" " + Name(child(i)));
        return;
    }
    // No ";" is added after a handler: its own statement list has already ended each statement
    // with one.
    case ZESM_OP_EXCEPTION_SECTION:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
        }
        return;
    // Every statement starts a line and is ended here, which is why the statement cases, such as
    // IF with its "END IF", write no ";" themselves. The list does not indent; whoever calls for
    // it moves m_left in first.
    case ZESM_OP_STATEMENT_LIST:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
            Emit(";", false);
        }
        return;
    case ZESM_OP_IF: {
        Statement_break(0);
        Emit("IF ");
        const long base = m_left;
        // The condition, THEN, ELSEIF and ELSE are all children of the one IF node. At margin 0, a
        // condition a, a THEN with x and an ELSE with y come out as "IF a THEN", x at column 4,
        // "ELSE" at column 0, y at column 4 and "END IF" at column 0.
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            // Put back before each branch, since the ELSE branch below leaves the margin four
            // columns in.
            m_left = base;
            if (c->opcode == ZESM_OP_ELSEIF) {
                Newline();
                Emit("ELSEIF ");
                // No indent is set here: the THEN among these children moves its own statements
                // in, and the condition stays on the line of ELSEIF.
                Children(c);
            } else if (c->opcode == ZESM_OP_ELSE) {
                Newline();
                Emit("ELSE");
                // ELSE has no THEN below it to indent its statements, so the margin is moved here.
                // It is put back at the top of the loop or after it.
                m_left = base + 4;
                Children(c);
            } else {
                Node(c);
            }
        }
        m_left = base;
        Newline();
        Emit("END IF");
        return;
    }
    // Stays on the line of the condition, for IF and ELSEIF alike, and sets only the statements
    // below it four columns in.
    case ZESM_OP_THEN: {
        Emit(" THEN");
        const long base = m_left;
        m_left += 4;
        Children(t);
        m_left = base;
        return;
    }
    case ZESM_OP_LOOP: {
        Statement_break(0);
        Emit("LOOP");
        const long base = m_left;
        m_left += 4;
        unsigned i = 0;
        // The body ends at the first leaf. The leaves after it are written behind END LOOP, so a
        // leaf named outer gives "END LOOP outer".
        for (; i < n && !child(i)->IsLeaf(); ++i)
            Node(child(i));
        m_left = base;
        Newline();
        Emit("END LOOP");
        for (; i < n; ++i)
            Emit(" " + Name(child(i)));
        return;
    }
    // WHILE and FOR write only their heading; the word LOOP and its END LOOP come from the LOOP
    // case alone.
    case ZESM_OP_WHILE:
        Statement_break(0);
        Keyword_children("WHILE ", t);
        return;
    case ZESM_OP_FOR:
        Statement_break(0);
        Emit("FOR ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" IN ");
        // Child 0 is the loop variable. What is left is a range or a cursor, which writes itself
        // in FOR_RANGE or FOR_CURSOR below.
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        return;
    case ZESM_OP_FOR_RANGE: {
        unsigned i = 0;
        // REVERSE is looked for only in first place, and is stepped over so that it is not taken
        // for a bound.
        if (i < n && child(i)->opcode == ZESM_OP_REVERSE) {
            Emit("REVERSE ");
            ++i;
        }
        // k counts the bounds apart from i, so that " .. " never follows REVERSE. For REVERSE, 1,
        // 10 the loop starts with i = 1 and k = 0 and writes "1", then i = 2 and k = 1 gives " ..
        // 10", in all "REVERSE 1 .. 10".
        for (unsigned k = 0; i < n; ++i, ++k) {
            if (k > 0)
                Emit(" .. ");
            Node(child(i));
        }
        return;
    }
    case ZESM_OP_FOR_CURSOR:
        for (unsigned i = 0; i < n; ++i) {
            // The arguments of the cursor get their parentheses here because Embedded writes them
            // for an expression list only when its parent is OPEN.
            if (child(i)->opcode == ZESM_OP_EXPRESSION_LIST) {
                Emit(" (", false);
                Joined(child(i));
                Emit(") ", false);
            } else {
                Node(child(i));
            }
        }
        return;
    case ZESM_OP_EXIT:
        Emit("EXIT", false);
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            // A leaf is the name of the loop to leave; anything else, such as a WHEN with its
            // condition, is written as a node.
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
            else
                Node(child(i));
        }
        return;
    // Serves two uses. Below EXIT it holds a condition, written by the last branch. In an
    // exception section it holds the exceptions and a statement list: exceptions a and b with one
    // statement s give "WHEN a OR b THEN" and then s on a line of its own, four columns in.
    case ZESM_OP_WHEN:
        Emit("WHEN ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_WHEN_EXCEPTION) {
                for (unsigned j = 0; j < c->count; ++j) {
                    if (j > 0)
                        Emit(" OR ");
                    Node(zesm_child(c, j));
                }
            } else if (c->opcode == ZESM_OP_STATEMENT_LIST) {
                Emit(" THEN");
                const long base = m_left;
                m_left += 4;
                Node(c);
                m_left = base;
            } else {
                Node(c);
            }
        }
        return;
    case ZESM_OP_GOTO:
        Statement_break(0);
        Keyword_name("GOTO ", t);
        return;
    case ZESM_OP_NULL_STATEMENT:
        Statement_break(0);
        Emit("NULL");
        return;
    // With no child the result is a bare "RAISE", which in a handler raises the current exception
    // again.
    case ZESM_OP_RAISE:
        Statement_break(0);
        Emit("RAISE");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            Node(child(i));
        }
        return;
    case ZESM_OP_RETURN:
        // Other places that have a RETURN node for a result type, the cursor declaration and
        // Subprogram, call Children on it instead of Node, to keep away from this statement break.
        Statement_break(0);
        Emit("RETURN");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            With_nested(child(i), true);
        }
        return;
    case ZESM_OP_DECLARE_EXCEPTION:
        Statement_break(0);
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" EXCEPTION");
        return;
    case ZESM_OP_DECLARE_VARIABLE:
        Statement_break(0);
        // Children come in the order of the text. A name n, CONSTANT, a type NUMBER and an
        // INITIALIZER with 5 give "n CONSTANT NUMBER := 5". Only a leaf in first place is the
        // name; a later leaf goes to the last branch.
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_CONSTANT) {
                Emit(" CONSTANT");
            } else if (c->opcode == ZESM_OP_DEFAULT || c->opcode == ZESM_OP_INITIALIZER) {
                Emit(c->opcode == ZESM_OP_DEFAULT ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(zesm_child(c, j), true);
            } else {
                Emit(" ", false);
                Node(c);
            }
        }
        return;
    case ZESM_OP_NOT_NULL:
        // DECLARE_VARIABLE has already written a blank before it passes this node on, so a fixed
        // blank here would double it.
        Blank_if_needed();
        Emit("NOT NULL");
        return;
    default: Children(t); return;
    }
}

// Embedded statements, cursors, packages and subprograms.
bool Formatter::Embedded(const zepr_tree* t, int32_t parent)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    // Two opcodes, INTO and EXPRESSION_LIST, also look at the parent. Under any parent other than
    // those they test they return false, having written nothing, so that the node can still be
    // written elsewhere.
    switch (op) {
    case ZESM_OP_DECLARE_DATABASE:
    case ZESM_OP_DECLARE_CURSOR:
    case ZESM_OP_DECLARE_TABLE:
    case ZESM_OP_DECLARE_STATEMENT: {
        // DECLARE name DATABASE | CURSOR ... | TABLE (...) | STATEMENT
        Emit("DECLARE ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(op == ZESM_OP_DECLARE_DATABASE     ? " DATABASE"
                 : op == ZESM_OP_DECLARE_CURSOR ? " CURSOR"
                 : op == ZESM_OP_DECLARE_TABLE  ? " TABLE"
                                                : " STATEMENT");
        const long base = m_left;
        for (unsigned i = 1; i < n; ++i) {
            // The elements open a line of their own and put the margin back in Table_elements, so
            // they are passed to Node and not set on the DECLARE line like the other items.
            if (child(i)->opcode == ZESM_OP_TABLE_ELEMENTS) {
                Node(child(i));
                continue;
            }
            Item(child(i));
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_FOR_QUERY:
    case ZESM_OP_CURSOR_IS:
        Blank_if_needed();
        Emit(op == ZESM_OP_FOR_QUERY ? "FOR" : "IS");
        // A full query goes on its own lines, four columns in from the keyword. Anything else,
        // such as the name of a prepared statement, stays on the same line through Items.
        if (n > 0 && !child(0)->IsLeaf() && child(0)->opcode == ZESM_OP_QUERY_EXPRESSION) {
            const long base = m_left;
            m_left += 4;
            Newline();
            Node(child(0));
            m_left = base;
            return true;
        }
        Items(t);
        return true;
    case ZESM_OP_DESCRIBE:
        Emit("DESCRIBE");
        Items(t);
        return true;
    // Writes nothing but returns true, so the node counts as handled; DESCRIBE without BIND
    // VARIABLES FOR already stands for the select list.
    case ZESM_OP_DESCRIBE_SELECT_LIST: return true;
    case ZESM_OP_DESCRIBE_BIND_VARIABLES: Emit("BIND VARIABLES FOR"); return true;
    case ZESM_OP_INTO:
        if (parent != ZESM_OP_DESCRIBE && parent != ZESM_OP_EXPLAIN_PLAN)
            return false;
        Keyword_items("INTO", t);
        return true;
    case ZESM_OP_EXECUTE:
        Emit("EXECUTE");
        Items(t);
        return true;
    case ZESM_OP_EXECUTE_IMMEDIATE:
        Emit("EXECUTE IMMEDIATE");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case ZESM_OP_DESCRIPTOR:
        Emit("DESCRIPTOR");
        Items(t);
        return true;
    case ZESM_OP_EXPLAIN_PLAN:
        Emit("EXPLAIN PLAN");
        for (unsigned i = 0; i < n; ++i) {
            // Taken apart here instead of through Node, because the FOR_QUERY case above would
            // move a query four columns in. The explained statement starts on a new line at the
            // present margin.
            if (child(i)->opcode == ZESM_OP_FOR_QUERY) {
                Emit(" FOR", false);
                Newline();
                Children(child(i));
                continue;
            }
            Node(child(i));
        }
        return true;
    case ZESM_OP_FETCH:
        Emit("FETCH");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            // The INTO before the targets comes from here, not from a node: a cursor c with a list
            // holding :a gives "FETCH c INTO :a".
            if (c->opcode == ZESM_OP_HV_LIST || c->opcode == ZESM_OP_EXPRESSION_LIST) {
                Emit(" INTO ");
                Joined(c);
            } else {
                Item(c);
            }
        }
        return true;
    case ZESM_OP_EXPRESSION_LIST:
        if (parent != ZESM_OP_OPEN)
            return false;
        Emit(" (", false);
        Joined(t);
        Emit(")", false);
        return true;
    case ZESM_OP_OPEN:
        Emit("OPEN");
        Items(t);
        return true;
    case ZESM_OP_PREPARE:
        Emit("PREPARE");
        if (n > 0)
            Item(child(0));
        Emit(" FROM");
        for (unsigned i = 1; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case ZESM_OP_SET_ROLE:
        Emit("SET ROLE ");
        Children(t);
        return true;
    case ZESM_OP_TYPE:
    case ZESM_OP_VAR:
        Emit(op == ZESM_OP_TYPE ? "TYPE" : "VAR");
        if (n > 0)
            Item(child(0));
        Emit(" IS");
        // Starts at the second child, as the first has been written before IS.
        Items(t, 1);
        return true;
    case ZESM_OP_CURSOR_DECLARATION: {
        // CURSOR name [(parameters)] [RETURN type] [IS|FOR query]
        Statement_break(0);
        Emit("CURSOR ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_PARAMETER_LIST) {
                // Handled apart from Subprogram, but the list has the same form and alignment
                // there.
                Parameters(c);
            } else if (c->opcode == ZESM_OP_RETURN) {
                Emit(" RETURN ");
                Children(c);
            } else if (c->opcode == ZESM_OP_QUERY_EXPRESSION) {
                Emit(" IS");
                const long base = m_left;
                m_left += 4;
                Newline();
                Node(c);
                m_left = base;
            } else {
                Item(c);
            }
        }
        return true;
    }
    case ZESM_OP_TABLE_TYPE:
    case ZESM_OP_RECORD_TYPE:
        Statement_break(0);
        Emit("TYPE ");
        if (n > 0)
            Emit(Name(child(0)));
        // INDEX BY BINARY_INTEGER is fixed text for every table type; it is not read from the
        // tree.
        if (op == ZESM_OP_TABLE_TYPE) {
            Emit(" IS TABLE OF");
            Items(t, 1);
            Emit(" INDEX BY BINARY_INTEGER");
        } else {
            Emit(" IS RECORD (", false);
            // Align gives back the earlier margin, which has to be restored after the fields or
            // the lines that follow would start below the parenthesis.
            const long saved = Align();
            for (unsigned i = 1; i < n; ++i)
                Node(child(i));
            m_left = saved;
            Emit(")", false);
        }
        return true;
    case ZESM_OP_FIELD_LIST: Joined(t); return true;
    case ZESM_OP_FIELD:
        for (unsigned i = 0; i < n; ++i)
            Item(child(i));
        return true;
    case ZESM_OP_PROCEDURE_DECLARATION:
    case ZESM_OP_PROCEDURE_SPEC:
    case ZESM_OP_FUNCTION_DECLARATION:
    case ZESM_OP_FUNCTION_SPEC: Subprogram(t); return true;
    case ZESM_OP_PARAMETER_LIST: Parameters(t); return true;
    case ZESM_OP_PARAMETER:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            // The mode is written only where the tree has a node for it; a parameter without one
            // gets no IN added.
            if (c->opcode == ZESM_OP_OUT || c->opcode == ZESM_OP_IN_OUT || c->opcode == ZESM_OP_IN_PARAMETER) {
                Emit(c->opcode == ZESM_OP_OUT ? " OUT" : c->opcode == ZESM_OP_IN_OUT ? " IN OUT" : " IN", false);
            } else if (c->opcode == ZESM_OP_DEFAULT || c->opcode == ZESM_OP_INITIALIZER) {
                Emit(c->opcode == ZESM_OP_DEFAULT ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(zesm_child(c, j), true);
            } else {
                Item(c);
            }
        }
        return true;
    case ZESM_OP_PRAGMA:
        Statement_break(0);
        Emit("PRAGMA ");
        Children(t);
        return true;
    case ZESM_OP_EXCEPTION_INIT:
        Emit("EXCEPTION_INIT (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return true;
    case ZESM_OP_PACKAGE_SPEC:
    case ZESM_OP_PACKAGE_BODY: {
        // PACKAGE [BODY] name IS items END [name]
        Emit(op == ZESM_OP_PACKAGE_SPEC ? "PACKAGE " : "PACKAGE BODY ");
        // The index moves on only when the expected part is there. The name must come first and
        // must not be a leaf: a PACKAGE_ITEMS node in its place would be taken for the name and
        // written before IS. What is left after the items goes behind END.
        unsigned i = 0;
        if (i < n && !child(i)->IsLeaf())
            Node(child(i++));
        Emit(" IS", false);
        if (i < n && child(i)->opcode == ZESM_OP_PACKAGE_ITEMS)
            Declarations(child(i++));
        Newline();
        Emit("END");
        for (; i < n; ++i)
            Item(child(i));
        return true;
    }
    case ZESM_OP_PACKAGE_ITEMS: Declarations(t); return true;
    default: return false;
    }
}

// Declarations one a line, four columns in, each ended by ";".
void Formatter::Declarations(const zepr_tree* t)
{
    // Also used by Subprogram for its local declarations, where the DECLARE_ITEMS case of Block
    // would write a DECLARE keyword that a subprogram does not have.
    const long base = m_left;
    m_left += 4;
    for (unsigned i = 0; i < t->count; ++i) {
        Newline();
        Node(zesm_child(t, i));
        Emit(";", false);
    }
    m_left = base;
}

// PROCEDURE and FUNCTION: declarations and bodies.
void Formatter::Subprogram(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    Statement_break(0);
    Emit(op == ZESM_OP_PROCEDURE_DECLARATION || op == ZESM_OP_PROCEDURE_SPEC ? "PROCEDURE " : "FUNCTION ");
    // After each child the loop looks one ahead to place IS between heading and body. For a name,
    // PARAMETER_LIST, DECLARE_ITEMS and BEGIN_BLOCK, IS follows the parameters, as the next child
    // is DECLARE_ITEMS. After the declarations the next child is BEGIN_BLOCK, but the test on c
    // stops a second IS. The two SPEC opcodes never get one.
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        switch (c->opcode) {
        case ZESM_OP_PARAMETER_LIST: Parameters(c); break;
        case ZESM_OP_RETURN:
            Emit(" RETURN ");
            Children(c);
            break;
        case ZESM_OP_DECLARE_ITEMS: Declarations(c); break;
        case ZESM_OP_BEGIN_BLOCK: {
            // BEGIN has to start at the column of the heading, after either the IS or the last
            // local declaration.
            const long base = m_left;
            Newline();
            Node(c);
            m_left = base;
            break;
        }
        default: Node(c); break;
        }
        // The body follows the heading and its return type.
        if ((op == ZESM_OP_PROCEDURE_DECLARATION || op == ZESM_OP_FUNCTION_DECLARATION) && i + 1 < t->count &&
            (zesm_child(t, i + 1)->opcode == ZESM_OP_DECLARE_ITEMS ||
             zesm_child(t, i + 1)->opcode == ZESM_OP_BEGIN_BLOCK) &&
            c->opcode != ZESM_OP_DECLARE_ITEMS)
            Emit(" IS", false);
    }
}

// Sets the list in parentheses with its continuation lines aligned behind the opening one, and
// then restores the margin, so that a RETURN or a body after it is not moved. Shared by cursors,
// procedures and functions.
void Formatter::Parameters(const zepr_tree* t)
{
    Emit(" (", false);
    const long saved = Align();
    Joined(t);
    m_left = saved;
    Emit(")", false);
}

}  // namespace zesm_format

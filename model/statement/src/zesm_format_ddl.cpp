// The statement formatter's data definition: CREATE and each kind it makes
// (tables with their elements and attributes, views, indexes, clusters,
// triggers, users, synonyms, links, tablespaces, schemas), constraints,
// TRUNCATE and the storage clause of an object.
#include <string>

#include "zesm_format.h"

namespace zesm_format {

// Data definition: constraints, CREATE, TRUNCATE, table elements, views and
// storage clauses; false for any other opcode.
bool Formatter::Definition(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return zesm_child(t, i); };
    switch (t->opcode) {
    case ZESM_OP_CONSTRAINT:
        // A leaf is the name of the constraint and brings the keyword with it: a leaf pk and a
        // PRIMARY_KEY node give "CONSTRAINT pk PRIMARY KEY". An unnamed constraint has no leaf, so
        // the word CONSTRAINT is left out.
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            // No blank is asked for before a name in first place, since TABLE_ELEMENT has written
            // one before it calls Node.
            if (i > 0 || !c->IsLeaf())
                Blank_if_needed();
            if (c->IsLeaf()) {
                Emit("CONSTRAINT " + Name(c));
                continue;
            }
            Node(c);
        }
        return true;
    case ZESM_OP_CHECK: {
        Blank_if_needed();
        Emit("CHECK (", false);
        // A condition that runs over several lines lines up behind the parenthesis; the margin is
        // restored before the closing one.
        const long saved = Align();
        Children(t);
        m_left = saved;
        Emit(")", false);
        return true;
    }
    case ZESM_OP_FOREIGN_KEY:
        Blank_if_needed();
        Emit("FOREIGN KEY ");
        Children(t);
        return true;
    case ZESM_OP_REFERENCES:
        Blank_if_needed();
        Emit("REFERENCES ");
        for (unsigned i = 0; i < n; ++i) {
            // This text has its own leading blank, so it is dealt with before the separator below,
            // which would add a second.
            if (child(i)->opcode == ZESM_OP_ON_DELETE_CASCADE) {
                Emit(" ON DELETE CASCADE");
                continue;
            }
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_PRIMARY_KEY:
        Blank_if_needed();
        Emit("PRIMARY KEY");
        // A constraint on a single column has no column list and ends with the keyword; one on the
        // table has its columns as children.
        if (n > 0) {
            Emit(" ", false);
            Children(t);
        }
        return true;
    case ZESM_OP_CREATE: Create(t); return true;
    case ZESM_OP_TRUNCATE_TABLE:
    case ZESM_OP_TRUNCATE_CLUSTER:
        Keyword_children(op == ZESM_OP_TRUNCATE_TABLE ? "TRUNCATE TABLE " : "TRUNCATE CLUSTER ", t);
        return true;
    case ZESM_OP_DROP_STORAGE: Emit(" DROP STORAGE"); return true;
    case ZESM_OP_REUSE_STORAGE: Emit(" REUSE STORAGE"); return true;
    // This is the clause inside another definition. The object of CREATE CLUSTER goes from Create
    // straight to Create_cluster and does not pass here; TABLESPACE below is split in the same
    // way.
    case ZESM_OP_CLUSTER:
        Blank_if_needed();
        Emit("CLUSTER ");
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_TABLESPACE:
        Blank_if_needed();
        Emit("TABLESPACE ");
        for (unsigned i = 0; i < n; ++i)
            Emit(child(i)->IsLeaf() ? Name(child(i)) : std::string());
        return true;
    case ZESM_OP_TABLE_ELEMENTS: Table_elements(t); return true;
    case ZESM_OP_TABLE_ELEMENT:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_DATATYPE || c->opcode == ZESM_OP_CONSTRAINT) {
                Emit(" ", false);
                Node(c);
            } else {
                // Whatever is not the leading name, a datatype or a constraint is taken for the
                // default value, so a new kind of child needs a branch of its own before this one.
                Emit(" DEFAULT ");
                With_nested(c, true);
            }
        }
        return true;
    case ZESM_OP_VIEW_QUERY: {
        // The query of a view is written as an outermost one even if the statement around it is
        // nested; the old value is put back for what follows.
        const bool saved = m_nested;
        m_nested = false;
        Children(t);
        m_nested = saved;
        return true;
    }
    case ZESM_OP_VIEW_COLUMNS:
        Emit(" (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            // Just one of the two calls writes the child: for a leaf, Node gets nullptr and the
            // name is emitted below. Node must therefore accept a null tree.
            Node(child(i)->IsLeaf() ? nullptr : child(i));
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_STORAGE:
        Blank_if_needed();
        Emit("STORAGE (", false);
        for (unsigned i = 0; i < n; ++i) {
            // The parts are parted by blanks, not commas: INITIAL with 10 and NEXT with 20 give
            // "STORAGE (INITIAL 10 NEXT 20)".
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_INITIAL:
    case ZESM_OP_NEXT:
    case ZESM_OP_OPTIMAL:
        Emit(op == ZESM_OP_INITIAL ? "INITIAL " : op == ZESM_OP_NEXT ? "NEXT " : "OPTIMAL ");
        for (unsigned i = 0; i < n; ++i)
            Node(child(i));
        return true;
    case ZESM_OP_MAXEXTENTS: Keyword_children("MAXEXTENTS ", t); return true;
    case ZESM_OP_VIEW_TEXT:
        for (unsigned i = 0; i < n; ++i)
            if (!View_with(child(i)))
                Node(child(i));
        return true;
    default: return false;
    }
}

// The column and constraint list of CREATE TABLE: one element a line.
void Formatter::Table_elements(const zepr_tree* t)
{
    const long base = m_left;
    m_left += 4;
    Newline();
    Emit("(", false);
    // Taken after the parenthesis is out, so every further element starts right behind it: with a
    // margin of 0 the "(" stands at column 4 and the elements at column 5. The comma ends the line
    // before the next element.
    m_left = m_column;
    for (unsigned i = 0; i < t->count; ++i) {
        if (i > 0) {
            Emit(",", false);
            Newline();
        }
        Node(zesm_child(t, i));
    }
    Emit(")", false);
    m_left = base;
}

// Writes the parts of CREATE in order. Some cases write their part completely and go on with the
// next through continue; SEQUENCE, TABLE, VIEW and DATABASE write only a keyword and break to the
// shared loop at the end, which writes the name and the clauses.
void Formatter::Create(const zepr_tree* t)
{
    Emit("CREATE ");
    // Read before the loop changes m_parent; it is the value that each turn puts back.
    const int32_t statement = m_parent;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* part = zesm_child(t, i);
        // The parts' clauses are written here, not through Node: they see
        // the part as their parent.
        m_parent = part->opcode;
        // The destructor runs at the end of each turn, whichever continue ends it, and also when
        // an exception leaves the loop. A plain assignment at the bottom would be missed by most
        // of the cases.
        struct Restore {
            int32_t& parent;
            int32_t value;
            ~Restore() { parent = value; }
        } restore{m_parent, statement};
        switch (part->opcode) {
        // OR REPLACE and PUBLIC are parts of their own that come before the object, so they write
        // their words and leave the rest to the next turn.
        case ZESM_OP_OR_REPLACE: Emit("OR REPLACE "); continue;
        case ZESM_OP_PUBLIC: Emit("PUBLIC "); continue;
        case ZESM_OP_INDEX: {
            // [UNIQUE] INDEX name ON table (columns) attributes
            unsigned j = 0;
            if (j < part->count && zesm_child(part, j)->opcode == ZESM_OP_UNIQUE) {
                Emit("UNIQUE ");
                ++j;
            }
            Emit("INDEX ");
            for (; j < part->count; ++j) {
                const zepr_tree* c = zesm_child(part, j);
                // The TABLE child holds both the table, as child 0, and its columns after it, so
                // it must have at least one child. UNIQUE, a name i and a TABLE with t and the
                // columns a give "UNIQUE INDEX i ON t (a)", if the column list writes its own
                // parentheses.
                if (c->opcode == ZESM_OP_TABLE) {
                    Emit(" ON ", false);
                    Node(zesm_child(c, 0));
                    Emit(" ", false);
                    for (unsigned k = 1; k < c->count; ++k)
                        Node(zesm_child(c, k));
                } else if (c->opcode == ZESM_OP_CLUSTER) {
                    Emit(" ON CLUSTER ", false);
                    Children(c);
                } else {
                    Blank_if_needed();
                    Node(c);
                }
            }
            continue;
        }
        case ZESM_OP_CLUSTER: Create_cluster(part); continue;
        case ZESM_OP_TRIGGER: Create_trigger(part); continue;
        case ZESM_OP_USER: Create_user(part); continue;
        case ZESM_OP_SYNONYM:
            // [PUBLIC] SYNONYM name FOR object
            Emit("SYNONYM ");
            for (unsigned j = 0; j < part->count; ++j) {
                // The first child is the synonym and the second the object it stands for, so FOR
                // comes only between them.
                if (j > 0)
                    Emit(" FOR ");
                Node(zesm_child(part, j));
            }
            continue;
        case ZESM_OP_DATABASE_LINK:
            // [PUBLIC] DATABASE LINK name [CONNECT TO user IDENTIFIED BY
            // password] [USING text]
            Emit("DATABASE LINK ");
            for (unsigned j = 0; j < part->count; ++j) {
                const zepr_tree* c = zesm_child(part, j);
                // Drops the first character of the text from Dblink, which is not wanted where the
                // link itself is being named. That text must not be empty, as substr(1) throws
                // then.
                if (c->opcode == ZESM_OP_DBLINK)
                    Emit(Dblink(c).substr(1));
                else
                    Item(c);
            }
            continue;
        case ZESM_OP_TABLESPACE:
            // TABLESPACE name DATAFILE files attributes
            Emit("TABLESPACE ");
            Items_on_lines(part);
            continue;
        case ZESM_OP_CREATE_SCHEMA:
            // SCHEMA AUTHORIZATION name, then its statements a line each
            Emit("SCHEMA AUTHORIZATION ");
            Items_on_lines(part);
            continue;
        // From here the cases break instead of continuing: their children are written by the loop
        // below.
        case ZESM_OP_SEQUENCE: Emit("SEQUENCE "); break;
        case ZESM_OP_TABLE: Emit("TABLE "); break;
        case ZESM_OP_VIEW: Emit("VIEW "); break;
        case ZESM_OP_DATABASE: Emit("DATABASE "); break;
        default: Node(part); continue;
        }
        const long base = m_left;
        bool attributes = false;
        for (unsigned j = 0; j < part->count; ++j) {
            const zepr_tree* c = zesm_child(part, j);
            // Only the first attribute of a table opens the new line, four columns in; the flag
            // sends the later ones to the branch below, where they follow on the same line. j > 0
            // keeps the table's name behind CREATE TABLE, and the elements place themselves in
            // Table_elements.
            if (part->opcode == ZESM_OP_TABLE && j > 0 && c->opcode != ZESM_OP_TABLE_ELEMENTS && !attributes) {
                // The attributes of a table on a line of their own.
                attributes = true;
                m_left = base + 4;
                Newline();
            } else if (j > 0 && c->opcode != ZESM_OP_TABLE_ELEMENTS && c->opcode != ZESM_OP_VIEW_COLUMNS) {
                Blank_if_needed();
            }
            // AS stays at the end of the heading and the query starts the next line at the present
            // margin.
            if (part->opcode == ZESM_OP_VIEW && c->opcode == ZESM_OP_VIEW_QUERY) {
                Blank_if_needed();
                Emit("AS");
                Newline();
            }
            if (!View_with(c))
                Node(c);
        }
        m_left = base;
    }
}

// A view's WITH READ ONLY or WITH CHECK OPTION [CONSTRAINT name] on a
// line of its own after the query; false for any other node.
bool Formatter::View_with(const zepr_tree* t)
{
    // Nothing is written when false is returned, so the callers can safely hand the same node to
    // Node.
    if (t->IsLeaf() || (t->opcode != ZESM_OP_READ_ONLY && t->opcode != ZESM_OP_WITH_CHECK_OPTION))
        return false;
    Newline();
    if (t->opcode == ZESM_OP_READ_ONLY) {
        Emit("WITH READ ONLY");
        return true;
    }
    Emit("WITH CHECK OPTION");
    // The one child, if there is one, is the name of the constraint; without it the clause ends at
    // OPTION.
    if (t->count > 0)
        Emit(" CONSTRAINT " + Name(zesm_child(t, 0)));
    return true;
}

// CREATE CLUSTER name (column type, ...) attributes
void Formatter::Create_cluster(const zepr_tree* t)
{
    Emit("CLUSTER ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_COLUMN_LIST) {
            Emit(" (", false);
            const long saved = Align();
            // Each entry of the list is a node of its own with the column and its type as
            // children, which Items writes side by side; the comma goes only between entries.
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Items(zesm_child(c, j));
            }
            m_left = saved;
            Emit(")", false);
        } else if (c->opcode == ZESM_OP_INDEX) {
            Blank_if_needed();
            Emit("INDEX");
        } else {
            Item(c);
        }
    }
}

// CREATE TRIGGER name BEFORE|AFTER verbs ON table ... block
void Formatter::Create_trigger(const zepr_tree* t)
{
    Emit("TRIGGER ");
    const long base = m_left;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        // The block returns to the column at which the trigger began, so its lines are not
        // indented with the clauses.
        if (c->opcode == ZESM_OP_TRIGGER_BLOCK) {
            m_left = base;
            Node(c);
            continue;
        }
        // The name stays on the CREATE TRIGGER line. From the second child on each clause has its
        // own line four columns in: with a margin of 0, the name is on the first line and the
        // BEFORE or AFTER part starts at column 4 below it.
        if (i == 1)
            m_left = base + 4;
        if (i > 0)
            Newline();
        Item(c);
    }
    m_left = base;
}

// CREATE USER name IDENTIFIED ... attributes
void Formatter::Create_user(const zepr_tree* t)
{
    Emit("USER ");
    // The name and the attributes stand in the tree in the order of the text, so one pass over all
    // children is enough.
    Items(t);
}

}  // namespace zesm_format

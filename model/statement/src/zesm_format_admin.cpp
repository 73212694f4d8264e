// The statement formatter's administration: GRANT and REVOKE, DROP, ALTER,
// sessions, users, roles, triggers' clauses, and the clauses written as a
// keyword and their items, the same in every statement that has them.
#include <string>

#include "zesm_format.h"

namespace {

// Clauses written as a keyword, then their children as items: the same in
// every statement that has them.
const char* Keyword_of_clause(int32_t op)
{
    // An opcode belongs here only if its words are the same under every parent; one whose words
    // depend on the parent needs a case in Administration. The words carry no blank at either end,
    // because Keyword_items and Item put the blanks in. A node without children comes out as the
    // bare keyword.
    switch (op) {
    case ZESM_OP_EXCEPTIONS_INTO: return "EXCEPTIONS INTO";
    case ZESM_OP_DISABLE: return "DISABLE";
    case ZESM_OP_NOT_DEFERRABLE: return "NOT DEFERRABLE";
    case ZESM_OP_DEFERRABLE: return "DEFERRABLE";
    case ZESM_OP_USING_INDEX: return "USING INDEX";
    case ZESM_OP_TRIGGERS: return "TRIGGERS";
    case ZESM_OP_OPT_CASCADE: return "CASCADE";
    case ZESM_OP_ENABLE: return "ENABLE";
    case ZESM_OP_TABLE_LOCK: return "TABLE LOCK";
    case ZESM_OP_PUBLIC: return "PUBLIC";
    case ZESM_OP_PROFILE: return "PROFILE";
    case ZESM_OP_SNAPSHOT: return "SNAPSHOT";
    // The ON is part of the keyword, so the children follow it directly as items.
    case ZESM_OP_SNAPSHOT_LOG: return "SNAPSHOT LOG ON";
    case ZESM_OP_INCLUDING_TABLES: return "INCLUDING TABLES";
    case ZESM_OP_CASCADE_CONSTRAINTS: return "CASCADE CONSTRAINTS";
    case ZESM_OP_INCLUDING_CONTENTS: return "INCLUDING CONTENTS";
    case ZESM_OP_BODY: return "BODY";
    case ZESM_OP_EXTENT_INSTANCE: return "INSTANCE";
    case ZESM_OP_CREATE_FUNCTION: return "FUNCTION";
    case ZESM_OP_DEGREE: return "DEGREE";
    case ZESM_OP_INSTANCES: return "INSTANCES";
    case ZESM_OP_HASHKEYS: return "HASHKEYS";
    case ZESM_OP_ONLINE: return "ONLINE";
    case ZESM_OP_OFFLINE: return "OFFLINE";
    case ZESM_OP_PERMANENT: return "PERMANENT";
    case ZESM_OP_TEMPORARY: return "TEMPORARY";
    case ZESM_OP_TABLESPACE_READ_ONLY: return "READ ONLY";
    case ZESM_OP_CREATE_ROLLBACK_SEGMENT: return "ROLLBACK SEGMENT";
    case ZESM_OP_DEFAULT_TABLESPACE: return "DEFAULT TABLESPACE";
    case ZESM_OP_TEMPORARY_TABLESPACE: return "TEMPORARY TABLESPACE";
    case ZESM_OP_QUOTA: return "QUOTA";
    case ZESM_OP_CREATE_SCHEMA: return "SCHEMA AUTHORIZATION";
    case ZESM_OP_DATABASE: return "DATABASE";
    case ZESM_OP_CONTROLFILE_REUSE: return "CONTROLFILE REUSE";
    case ZESM_OP_MAXLOGFILES: return "MAXLOGFILES";
    case ZESM_OP_MAXLOGMEMBERS: return "MAXLOGMEMBERS";
    case ZESM_OP_MAXLOGHISTORY: return "MAXLOGHISTORY";
    case ZESM_OP_MAXDATAFILES: return "MAXDATAFILES";
    case ZESM_OP_MAXINSTANCES: return "MAXINSTANCES";
    case ZESM_OP_ARCHIVELOG: return "ARCHIVELOG";
    case ZESM_OP_NOARCHIVELOG: return "NOARCHIVELOG";
    case ZESM_OP_CHARACTER_SET: return "CHARACTER SET";
    case ZESM_OP_AUTOEXTEND: return "AUTOEXTEND";
    case ZESM_OP_OFF: return "OFF";
    case ZESM_OP_ON: return "ON";
    case ZESM_OP_MAXSIZE: return "MAXSIZE";
    case ZESM_OP_THREAD: return "THREAD";
    case ZESM_OP_CONVERT: return "CONVERT";
    case ZESM_OP_DATAFILE_FILES: return "DATAFILE";
    case ZESM_OP_MOUNT: return "MOUNT";
    case ZESM_OP_OPEN_DATABASE: return "OPEN";
    case ZESM_OP_RESETLOGS: return "RESETLOGS";
    case ZESM_OP_NORESETLOGS: return "NORESETLOGS";
    case ZESM_OP_RECOVER: return "RECOVER";
    case ZESM_OP_AUTOMATIC: return "AUTOMATIC";
    case ZESM_OP_CONTINUE: return "CONTINUE";
    case ZESM_OP_CANCEL: return "CANCEL";
    case ZESM_OP_UNTIL: return "UNTIL";
    case ZESM_OP_UNTIL_CHANGE: return "CHANGE";
    case ZESM_OP_RENAME: return "RENAME";
    case ZESM_OP_DBMAC: return "DBMAC";
    case ZESM_OP_FOR_EACH_ROW: return "FOR EACH ROW";
    case ZESM_OP_WITH_GRANT: return "WITH GRANT OPTION";
    case ZESM_OP_WITH_ADMIN: return "WITH ADMIN OPTION";
    // Null tells Administration that the opcode is not a plain keyword clause, and it then returns
    // false.
    default: return nullptr;
    }
}

}  // namespace

namespace zesm_format {

// Opcodes whose layout is a keyword and their children, and those of
// sessions and users; false for the rest.
bool Formatter::Administration(const zepr_tree* t, int32_t parent)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    switch (op) {
    case ZESM_OP_DROP: Drop(t); return true;
    case ZESM_OP_ALTER: Alter(t); return true;
    case ZESM_OP_GRANT:
    case ZESM_OP_REVOKE: Grant(t); return true;
    case ZESM_OP_ADD:
    case ZESM_OP_MODIFY:
        Blank_if_needed();
        // The parent opcode decides the form: under DATABASE the children follow as items
        // separated by blanks, elsewhere they form a comma list in parentheses.
        if (parent == ZESM_OP_DATABASE) {
            Emit("ADD LOGFILE");
            Items(t);
            return true;
        }
        Emit(op == ZESM_OP_ADD ? "ADD (" : "MODIFY (");
        {
            // Align moves the margin to the column just after the parenthesis, so wrapped elements
            // line up under the first one. With "ADD (" starting at column 4, the margin becomes
            // 9. The old margin has to be put back, or every later line would start that far in.
            const long saved = Align();
            Joined(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case ZESM_OP_SET:
        if (parent == ZESM_OP_EXPLAIN_PLAN) {
            Emit(" SET STATEMENT_ID = ", false);
            // The statement id is written with Literal, so a string leaf gets its quotes and inner
            // quotes are doubled; Item would write it as a name.
            if (n > 0)
                Emit(Literal(zesm_child(t, 0)));
            return true;
        }
        Keyword_items("SET", t);
        return true;
    case ZESM_OP_FROM:
        // The opcode also occurs under other parents. False leaves those to other code, and
        // nothing may be emitted before that answer.
        if (parent != ZESM_OP_RECOVER)
            return false;
        // The blank is part of the text and wrapping is off, so FROM stays on the current line;
        // only the literal after it can move to a new one.
        Emit(" FROM ", false);
        if (n > 0)
            Emit(Literal(zesm_child(t, 0)));
        return true;
    case ZESM_OP_TABLESPACE:
        if (parent == ZESM_OP_QUOTA) {
            Blank_if_needed();
            // The trailing blank does not double up: Item calls Blank_if_needed, which adds
            // nothing after a blank.
            Emit("ON ");
            Items(t);
            return true;
        }
        if (parent == ZESM_OP_RECOVER) {
            Emit(" TABLESPACE ", false);
            // The names are joined with commas here, because Items would put only blanks between
            // them.
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Separator();
                Emit(Name(zesm_child(t, i)));
            }
            return true;
        }
        return false;
    case ZESM_OP_ALL:
        if (parent != ZESM_OP_SET_ROLE)
            return false;
        Emit("ALL");
        // Children of ALL are the exceptions, so EXCEPT appears only when there are some.
        if (n > 0) {
            Emit(" EXCEPT ");
            Children(t);
        }
        return true;
    case ZESM_OP_CONNECT: Keyword_items(parent == ZESM_OP_DATABASE_LINK ? "CONNECT TO" : "CONNECT", t); return true;
    case ZESM_OP_USER:
        // A user and its password (a text, a host variable or a name).
        if (n == 0)
            return false;
        Text_or_node(zesm_child(t, 0));
        // The texts after the first each get an IDENTIFIED BY of their own. Text_or_node supplies
        // the blank before each text, and a user without a password ends after the name.
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY", false);
            Text_or_node(zesm_child(t, i));
        }
        return true;
    case ZESM_OP_CONNECT_AT:
        Blank_if_needed();
        Emit("AT");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(zesm_child(t, i));
        return true;
    case ZESM_OP_USING:
        Blank_if_needed();
        Emit(parent == ZESM_OP_FETCH ? "USING DESCRIPTOR" : "USING");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(zesm_child(t, i));
        return true;
    // Having no child is what marks external identification; otherwise the children are written
    // after IDENTIFIED BY.
    case ZESM_OP_IDENTIFIED: Keyword_items(n == 0 ? "IDENTIFIED EXTERNALLY" : "IDENTIFIED BY", t); return true;
    case ZESM_OP_REFERENCING: Keyword_items("REFERENCING", t); return true;
    case ZESM_OP_REFERENCING_OLD:
    case ZESM_OP_REFERENCING_NEW: Keyword_items(op == ZESM_OP_REFERENCING_OLD ? "OLD AS " : "NEW AS ", t); return true;
    case ZESM_OP_TRIGGER_WHEN:
        Blank_if_needed();
        // The parentheses belong to the clause and are written here, not by the condition. The
        // margin is held after the opening one while the children are written, so a long condition
        // wraps beneath its own start.
        Emit("WHEN (", false);
        {
            const long saved = Align();
            Children(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case ZESM_OP_TRIGGER_BLOCK:
        // The block starts on a line of its own at the current margin; Newline also drops the
        // blanks left at the end of the line before.
        Newline();
        Children(t);
        return true;
    case ZESM_OP_BEFORE:
    case ZESM_OP_AFTER:
        Blank_if_needed();
        Emit(op == ZESM_OP_BEFORE ? "BEFORE " : "AFTER ");
        // Events are joined with OR, as in "BEFORE DELETE OR UPDATE OF C". When the line is full
        // the break comes before OR, and Emit removes the leading blank so that the new line
        // starts at the margin.
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" OR ");
            Node(zesm_child(t, i));
        }
        return true;
    case ZESM_OP_TRIGGER_DELETE:
    case ZESM_OP_TRIGGER_INSERT:
    case ZESM_OP_TRIGGER_UPDATE:
        Emit(op == ZESM_OP_TRIGGER_DELETE ? "DELETE" : op == ZESM_OP_TRIGGER_INSERT ? "INSERT" : "UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = zesm_child(t, i);
            if (c->opcode == ZESM_OP_COLUMN_LIST) {
                Emit(" OF ");
                // The flag is formatter state that outlives this call. It is off just for the
                // column list after OF and then gets its saved value back, so lists written later
                // are not affected.
                const bool saved = m_paren_lists;
                m_paren_lists = false;
                Node(c);
                m_paren_lists = saved;
            } else {
                Emit(" ", false);
                Node(c);
            }
        }
        return true;
    default: break;
    }
    // The table is consulted after the switch, so opcodes that need their parent or a layout of
    // their own have been dealt with by now.
    if (const char* keyword = Keyword_of_clause(op)) {
        Keyword_items(keyword, t);
        return true;
    }
    return false;
}

// GRANT and REVOKE share one layout and differ in the first word and in TO or FROM before the
// grantees. Parts are written in the order of the tree, as in "GRANT SELECT, UPDATE ON S.T TO A,
// B"; without an ON_OBJECT child there is simply no ON part.
void Formatter::Grant(const zepr_tree* t)
{
    const bool grant = t->opcode == ZESM_OP_GRANT;
    Emit(grant ? "GRANT " : "REVOKE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_PRIVILEGE_LIST) {
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Privilege(zesm_child(c, j));
            }
        } else if (c->opcode == ZESM_OP_ON_OBJECT) {
            Emit(" ON ", false);
            // The dotted name is built as one text, so it can move to a new line as a whole but is
            // never split at a dot.
            Names_joined(c, ".");
        } else if (c->opcode == ZESM_OP_GRANTEE_LIST) {
            Blank_if_needed();
            Emit(grant ? "TO " : "FROM ");
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Emit(Name(zesm_child(c, j)));
            }
        } else {
            // Other parts, such as WITH GRANT OPTION, go through the general dispatch and get
            // their words from Keyword_of_clause.
            Item(c);
        }
    }
}

// A privilege: its words (read as names), ALL, the columns it covers.
void Formatter::Privilege(const zepr_tree* t)
{
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (i > 0)
            Emit(" ", false);
        // Word keeps privilege words bare where Name could quote them, so leaves CREATE, ANY and
        // TABLE read "CREATE ANY TABLE". TO, ON, FROM, ALL and WITH still take the quoting rule,
        // since bare they would end the privilege. The keyword ALL is a node of its own, not a
        // leaf.
        if (c->IsLeaf())
            Emit(Word(c));
        else if (c->opcode == ZESM_OP_ALL)
            Emit("ALL");
        else
            Node(c);
    }
}

// DROP: of a statement (its child names the kind of object), of ALTER
// TABLE (a constraint), of ALTER DATABASE (log files) or of a data file
// taken off line.
void Formatter::Drop(const zepr_tree* t)
{
    Blank_if_needed();
    Emit("DROP");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        const char* kind = nullptr;
        switch (c->opcode) {
        case ZESM_OP_CLUSTER: kind = "CLUSTER"; break;
        case ZESM_OP_INDEX:
            // This opcode covers two kinds of object, told apart by the first child: an INDEX_NAME
            // node means INDEX, anything else, or no child, means FUNCTION. The count is tested
            // first so that child 0 is read only when it exists.
            kind = c->count > 0 && zesm_child(c, 0)->opcode == ZESM_OP_INDEX_NAME ? "INDEX" : "FUNCTION";
            break;
        case ZESM_OP_PACKAGE: kind = "PACKAGE"; break;
        case ZESM_OP_PROCEDURE: kind = "PROCEDURE"; break;
        case ZESM_OP_ROLE: kind = "ROLE"; break;
        case ZESM_OP_ROLLBACK_SEGMENT: kind = "ROLLBACK SEGMENT"; break;
        case ZESM_OP_SEQUENCE: kind = "SEQUENCE"; break;
        case ZESM_OP_SYNONYM: kind = "SYNONYM"; break;
        case ZESM_OP_TABLE: kind = "TABLE"; break;
        case ZESM_OP_TABLESPACE: kind = "TABLESPACE"; break;
        case ZESM_OP_TRIGGER: kind = "TRIGGER"; break;
        case ZESM_OP_VIEW: kind = "VIEW"; break;
        case ZESM_OP_USER: kind = "USER"; break;
        case ZESM_OP_LOGFILE: kind = "LOGFILE"; break;
        case ZESM_OP_LOGFILE_MEMBER: kind = "LOGFILE MEMBER"; break;
        case ZESM_OP_DATABASE_LINK:
            Emit(" DATABASE LINK ", false);
            // Dblink returns the link as it is appended to an object name, with its leading mark.
            // Here the name stands alone, so the first character is cut off; the text must
            // therefore not be empty.
            if (c->count > 0)
                Emit(Dblink(zesm_child(c, 0)).substr(1));
            // This goes on to the next child of DROP, past the common code below, which would need
            // a kind.
            continue;
        // A child that is not a listed kind of object is written by its own layout, with no kind
        // word in front.
        default: Item(c); continue;
        }
        Emit(" ", false);
        Emit(kind);
        const int32_t statement = m_parent;
        // The object node itself does not pass through Node, so its opcode is set as the parent by
        // hand; layouts that depend on the parent would otherwise see the wrong one. It is
        // restored before the next child of DROP.
        m_parent = c->opcode;
        Items(c);
        m_parent = statement;
    }
}

// Only TABLE is laid out here; other objects go through Item to their own layouts. The table case
// writes the node's children itself, so it also has to keep the margin and m_parent right, and put
// both back afterwards.
void Formatter::Alter(const zepr_tree* t)
{
    Emit("ALTER ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_TABLE) {
            Emit("TABLE ");
            const long base = m_left;
            const int32_t statement = m_parent;
            m_parent = c->opcode;
            // The new margin shows only from the next line break on, so the table name stays
            // beside ALTER TABLE.
            m_left += 4;
            for (unsigned j = 0; j < c->count; ++j) {
                // One break, after the name, puts the first change on a line four further in.
                // Later changes continue on that line until it wraps, and a table node with just a
                // name gets no break.
                if (j == 1)
                    Newline();
                Item(zesm_child(c, j));
            }
            m_left = base;
            m_parent = statement;
        } else {
            Item(c);
        }
    }
}

}  // namespace zesm_format

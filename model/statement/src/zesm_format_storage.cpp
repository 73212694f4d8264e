// The statement formatter's storage clauses: file lists, data files, log
// file groups and members, extents, hash and parallel clauses, and the
// clauses of CREATE DATABASE and ALTER DATABASE whose words depend on the
// statement they stand in.
#include <string>

#include "zesm_format.h"

namespace zesm_format {

// Clauses of ALTER DATABASE and CREATE DATABASE whose words depend on
// where they stand, and the file lists.
bool Formatter::Storage(const zepr_tree* t, int32_t parent)
{
    const unsigned n = t->count;
    switch (t->opcode) {
    case ZESM_OP_FILENAME_LIST:
        // A list of files: in parentheses where the statement needs them.
        if (parent == ZESM_OP_GROUP_OR_FILES_LIST || parent == ZESM_OP_LOGFILE_MEMBER_ITEM ||
            (parent == ZESM_OP_REDO_LOGFILE_GROUP && n > 1)) {
            Emit("(", false);
            Joined(t);
            Emit(")", false);
        } else {
            Joined(t);
        }
        return true;
    case ZESM_OP_FILENAME_REUSE:
    case ZESM_OP_DATAFILE:
    case ZESM_OP_REDO_LOGFILE_GROUP:
    case ZESM_OP_QUOTA_SIZE: Items(t); return true;
    case ZESM_OP_LOGFILE_GROUP:
        Emit("GROUP ");
        Items(t);
        return true;
    case ZESM_OP_DATAFILE_LIST:
        Blank_if_needed();
        Emit(parent == ZESM_OP_CREATE_DATAFILE ? "AS " : "DATAFILE ");
        Joined(t);
        return true;
    case ZESM_OP_ALLOCATE_EXTENT:
        // ALLOCATE EXTENT (SIZE n DATAFILE 'f' INSTANCE n)
        Blank_if_needed();
        Emit("ALLOCATE EXTENT");
        if (n > 0) {
            Emit(" (", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Emit(" ", false);
                if (zesm_child(t, i)->opcode == ZESM_OP_FILENAME)
                    Emit("DATAFILE ");
                Node(zesm_child(t, i));
            }
            Emit(")", false);
        }
        return true;
    case ZESM_OP_HASH_CLAUSE:
        for (unsigned i = 0; i < n; ++i) {
            Blank_if_needed();
            if (zesm_child(t, i)->opcode != ZESM_OP_HASHKEYS)
                Emit("HASH IS ");
            Node(zesm_child(t, i));
        }
        return true;
    case ZESM_OP_PARALLEL:
        Blank_if_needed();
        Emit("PARALLEL (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(zesm_child(t, i));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_STORAGE:
        if (parent != ZESM_OP_TABLESPACE)
            return false;
        // A tablespace's default storage.
        Blank_if_needed();
        Emit("DEFAULT ");
        return false;
    case ZESM_OP_LOGFILE:
        if (parent == ZESM_OP_RECOVER) {
            Blank_if_needed();
            Emit("LOGFILE");
        }
        Items(t);
        return true;
    case ZESM_OP_LOGFILE_MEMBER:
        Blank_if_needed();
        Emit("MEMBER");
        Items_joined(t, ",");
        return true;
    case ZESM_OP_LOGFILE_MEMBER_ITEM: Items_joined(t, " TO"); return true;
    case ZESM_OP_BACKUP_CONTROLFILE:
        Keyword_items(n == 0 ? "USING BACKUP CONTROLFILE" : "BACKUP CONTROLFILE TO", t);
        return true;
    case ZESM_OP_CREATE_DATAFILE: Keyword_items("CREATE DATAFILE", t); return true;
    case ZESM_OP_LOGFILE_LIST:
        // Log files, each after its group when it has one.
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0 && zesm_child(t, i - 1)->opcode != ZESM_OP_LOGFILE_GROUP)
                Emit(",", false);
            Item(zesm_child(t, i));
        }
        return true;
    case ZESM_OP_UNTIL_TIME:
    case ZESM_OP_DBHIGH:
    case ZESM_OP_DBLOW:
        Blank_if_needed();
        Emit(t->opcode == ZESM_OP_UNTIL_TIME ? "TIME" : t->opcode == ZESM_OP_DBHIGH ? "DBHIGH =" : "DBLOW =");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(zesm_child(t, i));
        return true;
    case ZESM_OP_RENAME_GLOBAL_NAME:
        Emit(" GLOBAL_NAME TO ", false);
        if (n > 0)
            Emit(Dblink(zesm_child(t, 0)).substr(1));
        return true;
    case ZESM_OP_RENAME_FILE:
        Emit(" FILE", false);
        Items_joined(t, " TO");
        return true;
    default: return false;
    }
}

}  // namespace zesm_format

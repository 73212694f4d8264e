// ZECT_CvnConstraint collection from the target's dictionary: a table's
// primary, unique and foreign keys with their columns, the referenced key
// of a foreign key, and the index that enforces an enabled primary or
// unique key (ZEID_CvnIndex::CollectExplicit finds it by its key columns
// when it is not named like the constraint).
#include <memory>
#include <string>
#include <vector>

#include "zeco_target.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zesc_list.h"

namespace {

// The names of a key's columns in POSITION order.
std::vector<ZEST_String> KeyColumns(ZEDB_Txn& txn, ZEST_String* owner, ZEST_String* table, ZEST_String* name)
{
    std::vector<ZEST_String> names;
    ZEST_String column;
    ZEDB_Values binds{owner, table, name};
    // One text receives every fetch; push_back copies it before the next Select overwrites it.
    ZEDB_Values results{&column};
    txn.OpenStream(ZECO_TargetSession::Statement("SELECT COLUMN_NAME FROM " +
                                                 ZECO_TargetSession::TargetView("SYS.DBA_CONS_COLUMNS") +
                                                 " WHERE OWNER=:1 AND TABLE_NAME=:2 AND CONSTRAINT_NAME=:3 ORDER BY "
                                                 "POSITION ASC"),
                   binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        names.push_back(column);
    txn.CloseStream();
    return names;
}

}  // namespace

// Lists the keys of the table named by this object, then completes a copy of it for each row
// through Collect(0).
void ZECT_CvnConstraint::CollectTargetConstraints(ZELI_List& list)
{
    ZEDB_ReadOnlyTargetTxn txn;
    // The listing is read first: each constraint is completed with
    // statements of its own.
    struct Listed {
        // The fields keep the raw dictionary values; the listing's targets below must follow the
        // order of its SELECT list, where the referenced name comes before its owner.
        ZEST_String name, type, status, ref, refOwner;
    };
    std::vector<Listed> listed;
    {
        Listed row;
        ZEDB_Values binds{AddrLschema_name(), AddrTable_name()};
        ZEDB_Values results{&row.name, &row.type, &row.status, &row.ref, &row.refOwner};
        // The IN list keeps check constraints out, so the type letters that reach Collect from
        // here are P, U and R.
        txn.OpenStream(ZECO_TargetSession::Statement(
                           "SELECT CONSTRAINT_NAME,CONSTRAINT_TYPE,STATUS,R_CONSTRAINT_NAME, R_OWNER FROM " +
                           ZECO_TargetSession::TargetView("SYS.DBA_CONSTRAINTS") +
                           " WHERE OWNER=:1 AND TABLE_NAME=:2 AND CONSTRAINT_TYPE IN ('P','U','R')"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            listed.push_back(row);
        txn.CloseStream();
    }
    for (const Listed& row : listed) {
        // The copy brings the schema and table names along, which Collect needs for its own
        // statements. It has no columns and no index object yet, so what is collected for one key
        // does not mix with another's.
        auto constraint = std::make_unique<ZECT_CvnConstraint>(*this);
        constraint->Name(row.name);
        constraint->m_collectedType.Copy(row.type);
        constraint->m_collectedStatus.Copy(row.status);
        constraint->m_collectedRef.Copy(row.ref);
        constraint->Ref_lschema_name(row.refOwner);
        // The name and the raw fields must be set by now: with 0, Collect does not read the
        // constraint's row again.
        constraint->Collect(0);
        // Released after Collect, so a constraint whose collection throws is freed and does not
        // reach the list.
        zesc_append(list, constraint.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

// Turns the raw dictionary values into type and disabled state, then adds the key columns and the
// index or the referenced key. A nonzero read_first fetches the raw values here by constraint
// name; with 0 the caller has filled them.
void ZECT_CvnConstraint::Collect(long read_first)
{
    ZEDB_ReadOnlyTargetTxn txn;
    if (read_first != 0) {
        zeob_require_row(
            txn.Select(ZEST_String(("SELECT CONSTRAINT_TYPE,R_OWNER,R_CONSTRAINT_NAME, STATUS FROM " +
                                    ZECO_TargetSession::TargetView("SYS.DBA_CONSTRAINTS") +
                                    " WHERE OWNER=:1 AND TABLE_NAME=:2 AND CONSTRAINT_NAME=:3")
                                       .c_str()),
                       ZEDB_Values{AddrLschema_name(), AddrTable_name(), AddrName()},
                       ZEDB_Values{&m_collectedType, AddrRef_lschema_name(), &m_collectedRef, &m_collectedStatus}));
    }
    const std::string_view type = m_collectedType.View();
    // R is the dictionary's letter for a referential constraint, that is a foreign key. Any other
    // letter, such as C for a check, gives ZECT_NONE, and the method ends below without columns.
    Constraint_type(type == "P" ? ZECT_PRIMARY : type == "U" ? ZECT_UNIQUE : type == "R" ? ZECT_FOREIGN : ZECT_NONE);
    // Set before Use_index is asked further down. Nothing here sets it back to 0, so an enabled
    // key relies on the object starting that way.
    if (m_collectedStatus.View() == "DISABLED")
        Disable(1);
    if (Constraint_type() == ZECT_NONE) {
        txn.Commit();
        return;
    }
    // Appended in POSITION order. CollectIndex and CollectReference both take the list order as
    // the key order.
    for (const ZEST_String& name : KeyColumns(txn, AddrLschema_name(), AddrTable_name(), AddrName())) {
        auto column = std::make_unique<ZECT_Constraint_column>();
        column->Column_name(name);
        zesc_append(Columns(), column.release(), ZELI_REFERENCE);
    }
    if (Use_index())
        CollectIndex();
    else if (Constraint_type() == ZECT_FOREIGN)
        CollectReference(txn);
    txn.Commit();
}

// Looks for the enforcing index in two steps: first under the constraint's own name, which
// Get_cindex gave it, then by its key columns. IMPLICIT is set just in the first case; Insert and
// Format later use it to choose how the index is stored and whether the key writes a USING INDEX
// clause.
void ZECT_CvnConstraint::CollectIndex()
{
    ZEID_CvnIndex* index = Get_cindex();
    // Replaces whatever flags the index had; the later FlagsOr calls add to these two.
    index->Flags(ZEID_K_NEW | ZEID_K_NO_STORE);
    try {
        index->Collect();
        index->FlagsOr(ZEID_K_KEY | ZEID_K_CONSTRAINT | ZEID_K_IMPLICIT);
        return;
    } catch (const ZEEX_Exception& e) {
        // Status 7022 alone leads on to the search by columns. Any other failure is passed to the
        // caller.
        if (e.Status() != 7022)
            throw;
    }
    // Not named like the key: the index whose key columns are the key's.
    ZEID_Index_column::Purge_list(index->Columns());
    // CollectExplicit takes the wanted key from the index's own column list, so the constraint's
    // names are copied there in key order.
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
        auto column = std::make_unique<ZEID_Index_column>();
        column->Column_name(static_cast<ZECT_Constraint_column*>(e->Element())->Column_name());
        zesc_append(index->Columns(), column.release(), ZELI_REFERENCE);
    }
    // Without a match the index gets neither flag, and ZECT_CvnConstraint::Insert then creates no
    // index for it.
    if (index->CollectExplicit() == ZEDB_K_ROW)
        index->FlagsOr(ZEID_K_KEY | ZEID_K_CONSTRAINT);
}

// A foreign key's dictionary row names the referenced constraint and its owner but not the table,
// so the table is looked up first; KeyColumns needs it to read the referenced columns.
void ZECT_CvnConstraint::CollectReference(ZEDB_Txn& txn)
{
    zeob_require_row(
        txn.Select(ZEST_String(("SELECT TABLE_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_CONSTRAINTS") +
                                " WHERE OWNER=:1 AND CONSTRAINT_NAME=:2")
                                   .c_str()),
                   ZEDB_Values{AddrRef_lschema_name(), &m_collectedRef}, ZEDB_Values{AddrRef_table_name()}));
    const ZELI_ListEntry* entry = Columns().Head();
    // Columns are paired by position: (A, B) referring to (X, Y) stores X with A and Y with B.
    for (const ZEST_String& name : KeyColumns(txn, AddrRef_lschema_name(), AddrRef_table_name(), &m_collectedRef)) {
        if (entry != nullptr) {
            static_cast<ZECT_Constraint_column*>(entry->Element())->Ref_column_name(name);
            entry = entry->Next();
            continue;
        }
        // More referenced columns than own ones get entries with an empty column name, which
        // Print_columns passes over.
        auto column = std::make_unique<ZECT_Constraint_column>();
        column->Ref_column_name(name);
        zesc_append(Columns(), column.release(), ZELI_REFERENCE);
    }
}

// Tries the table's indexes in name order and takes the first whose columns are exactly the wanted
// ones. On a match the object has the found index's name and is filled from the dictionary;
// otherwise it keeps its name and column list and ZEDB_K_NO_ROW is returned.
long ZEID_CvnIndex::CollectExplicit()
{
    // The key the index must enforce: the names of the column list, in order.
    std::vector<std::string> key;
    // Copied as strings, because the list they come from is purged after a match.
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next())
        key.emplace_back(static_cast<ZEID_Index_column*>(e->Element())->Column_name().View());
    ZEDB_ReadOnlyTargetTxn txn;
    std::vector<ZEST_String> candidates;
    {
        ZEST_String name;
        ZEDB_Values binds{AddrLschema_name(), AddrTable_name()};
        ZEDB_Values results{&name};
        // Ordering by name makes the choice repeatable when several indexes have the same columns.
        txn.OpenStream(ZEST_String(("SELECT INDEX_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_INDEXES") +
                                    " WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY INDEX_NAME ASC")
                                       .c_str()),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            candidates.push_back(name);
        txn.CloseStream();
    }
    for (ZEST_String& candidate : candidates) {
        std::vector<std::string> columns;
        ZEST_String column;
        ZEDB_Values binds{AddrLschema_name(), &candidate};
        ZEDB_Values results{&column};
        txn.OpenStream(ZEST_String(("SELECT COLUMN_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_IND_COLUMNS") +
                                    " WHERE INDEX_OWNER = :1 AND INDEX_NAME = :2 ORDER BY COLUMN_POSITION ASC")
                                       .c_str()),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            columns.emplace_back(column.View());
        txn.CloseStream();
        // Number, names and order must all agree: for the key (A, B) neither (B, A) nor (A, B, C)
        // is accepted.
        if (columns != key)
            continue;
        Name(candidate);
        // The list served to state the wanted key. It is emptied, and the found name set, before
        // the two collecting calls work on the object.
        ZEID_Index_column::Purge_list(Columns());
        CollectStats();
        CollectSchema();
        txn.Commit();
        return ZEDB_K_ROW;
    }
    txn.Commit();
    return ZEDB_K_NO_ROW;
}

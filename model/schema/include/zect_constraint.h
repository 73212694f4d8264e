// The key constraint of a table: ZECT_Constraint, a repository object of
// type 403 under its table (its ZE_OBJECT row, its ZE_CONSTRAINT row of 22
// columns, one ZE_CONSTRAINT_COLUMN row per key column), ZECT_CvnConstraint,
// a constraint of the target database with its disabled flag and the index
// that enforces a primary or unique key, and ZECT_Constraint_column.
//
// A foreign key also stores the query that looks its key up in the
// constrained table as a statement of the statement model (shared by
// reference count within the tuning session) and keeps its id in Sql_id.
//
// Generic attributes: ZE_NUM_ATTR_01 Lschema, 02 Constraint_type,
// 03 Ref_table, 04 Sql_id, 05 Index_id, 06 Disable; ZE_STR_ATTR_01
// Table_name, 02 Lschema_name, 03 Ref_table_name, 04 Ref_lschema_name.
#pragma once

#include <memory>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEDB_Txn;
class ZEUI_Attribute;
class ZEVABaseType;
class ZEID_CvnIndex;

// The constraint kinds (Constraint_type).
enum zect_type_t : long {
    ZECT_NONE = 0,
    ZECT_CHECK = 1,
    ZECT_PRIMARY = 2,
    ZECT_UNIQUE = 3,
    ZECT_FOREIGN = 4,
    ZECT_VIEW_CHECK = 5,
};

class ZECT_Constraint_column : public ZEEL_Element {
public:
    ZECT_Constraint_column() = default;
    ZECT_Constraint_column(const ZECT_Constraint_column& other) = default;
    ZECT_Constraint_column& operator=(const ZECT_Constraint_column& other) = default;
    ~ZECT_Constraint_column() override = default;
    ZEEL_Element* Clone() const override { return new ZECT_Constraint_column(*this); }

    long Constraint() const { return m_constraint.Int(); }
    long Constraint(long v) { return Store(m_constraint, v); }
    long Column() const { return m_column.Int(); }
    long Column(long v) { return Store(m_column, v); }
    long Position() const { return m_position.Int(); }
    long Position(long v) { return Store(m_position, v); }
    long Ref_column() const { return m_refColumn.Int(); }
    long Ref_column(long v) { return Store(m_refColumn, v); }
    const ZEST_String& Column_name() const { return m_columnName; }
    // Both name writers refuse more than 30 characters (7087).
    const ZEST_String& Column_name(const ZEST_String& name);
    const ZEST_String& Ref_column_name() const { return m_refColumnName; }
    const ZEST_String& Ref_column_name(const ZEST_String& name);

    ZEVA_Int* AddrConstraint() { return &m_constraint; }
    ZEVA_Int* AddrColumn() { return &m_column; }
    ZEVA_Int* AddrPosition() { return &m_position; }
    ZEVA_Int* AddrRef_column() { return &m_refColumn; }
    ZEST_String* AddrColumn_name() { return &m_columnName; }
    ZEST_String* AddrRef_column_name() { return &m_refColumnName; }

    // The ZE_CONSTRAINT_COLUMN row keyed by (Constraint, Position): insert;
    // update of ZE_COLUMN and ZE_COLUMN_NAME; read (no row: unchanged);
    // delete (no row: 7013).
    void Insert();
    void Update();
    void Select();
    void Delete();

    static void Purge_list(ZELI_List& list);

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value.Set(static_cast<int32_t>(v));
        return value.Int();
    }

    ZEVA_Int m_constraint{0};
    ZEVA_Int m_column{0};
    ZEVA_Int m_position{0};
    ZEVA_Int m_refColumn{0};
    ZEST_String m_columnName;
    ZEST_String m_refColumnName;
};

class ZECT_Constraint : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 403, name limit 30, kind 0, the rest ZEOB_Base's defaults.
    ZECT_Constraint();
    // Every repository field and value; the copy has no columns.
    ZECT_Constraint(const ZECT_Constraint& other);
    ~ZECT_Constraint() override;
    ZEEL_Element* Clone() const override { return new ZECT_Constraint(*this); }

    long Constraint() const { return Id(); }
    long Constraint(long id) { return Id(id); }
    long Table() const { return Parent(); }
    long Table(long id) { return Parent(id); }
    ZEOB_NUM_ATTRIBUTE(Lschema, 1, ZEOB_ANY, 0, 0);
    zect_type_t Constraint_type() const { return static_cast<zect_type_t>(NumAttr(2)); }
    zect_type_t Constraint_type(long v) { return static_cast<zect_type_t>(NumAttr(2, v)); }
    ZEOB_NUM_ATTRIBUTE(Ref_table, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Sql_id, 4, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE(Table_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Lschema_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Ref_table_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Ref_lschema_name, 4, 30, 0, 0);
    long Database() const { return m_database.Int(); }
    long Database(long v);

    ZEVA_Int* AddrConstraint() { return AddrId(); }
    ZEVA_Int* AddrTable() { return AddrParent(); }
    ZEVA_Int* AddrConstraint_type() { return AddrNumAttr(2); }
    ZEVA_Int* AddrDatabase() { return &m_database; }
    // The eleven spare numbers and the spare text of ZE_CONSTRAINT.
    ZEVA_Int* AddrNum(int n) { return &m_num[n - 1]; }
    ZEST_String* AddrStr01() { return &m_str01; }

    // The key columns in key order; the constraint frees them.
    ZELI_List& Columns() { return m_columns; }
    long Column_count() const { return m_columns.Count(); }

    // ---- Repository operations.
    // Validate; for a foreign key the lookup statement "SELECT ROWID FROM
    // owner.table WHERE c =:1 AND ..." (names quoted as needed) is stored for
    // the session of Database (none: 7053, nothing stored) and Sql_id takes
    // its id; then the ZE_OBJECT row (new id; a same-named constraint of the
    // table: 7058), the ZE_CONSTRAINT row and the key columns numbered 1..n.
    virtual void Insert();
    // Validate; the ZE_OBJECT row, the ZE_CONSTRAINT row without its
    // referenced-table columns, and each key column's ZE_COLUMN and
    // ZE_COLUMN_NAME. The lookup statement is not touched.
    void Update();
    // The ZE_OBJECT row of Id (missing: 7053), the ZE_CONSTRAINT row's own
    // fields (missing: unchanged); with Mod 0x4000 the key columns.
    virtual void Select();
    // Select, the ZE_CONSTRAINT and ZE_CONSTRAINT_COLUMN rows, one reference
    // to a foreign key's statement, the object row and its user rules.
    void Delete(long flag) override;
    // Appends the constraints of Table (the template) in ZE_POSITION order,
    // each selected with the template's Mod; with a mask only those whose
    // status shares a bit with it. The caller frees them (Purge_list).
    virtual void LoadRepositoryConstraints(ZELI_List& list, long mask);
    // Acts only when status bit 0x1 is set: clears it, names an unnamed
    // constraint "ZE$CONSTRAINT_<new id>" and binds each key column to the
    // column object of the table with its name (none: 7073 with the two
    // paths). A failure sets bit 0x1 again here and on the table and is
    // rethrown unless Mod has 0x40.
    void Validate() override;
    // Appends "(A,B)" of the key columns' names (referenced != 0: of the
    // referenced columns, each after the first on a line of its own lined
    // up under the first); empty names are left out, no names: nothing.
    void Print_columns(ZEST_String& text, long referenced);
    // Frees the key columns and empties the list.
    void Purge();

    static void Purge_list(ZELI_List& list);

protected:
    virtual ZECT_Constraint* MakeEmpty() const { return new ZECT_Constraint; }
    // Insert after a Validate the caller made itself (one validation, one
    // message for each column it misses).
    void Insert_validated();

private:
    // The foreign key's lookup statement stored; its id into Sql_id.
    void Store_lookup();

    ZEVA_Int m_database{0};
    ZEVA_Int m_num[11];
    ZEST_String m_str01;
    ZELI_List m_columns{ZELI_REFERENCE};
};

class ZECT_CvnConstraint : public ZECT_Constraint {
public:
    // ZECT_Constraint defaults; empty name, Index_id 0, Disable 0.
    ZECT_CvnConstraint();
    // The constraint's fields and collected texts; no columns, no index
    // object and no display text of its own.
    ZECT_CvnConstraint(const ZECT_CvnConstraint& other);
    ~ZECT_CvnConstraint() override;
    ZEEL_Element* Clone() const override { return new ZECT_CvnConstraint(*this); }

    ZEOB_NUM_ATTRIBUTE(Index_id, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Disable, 6, ZEOB_ANY, 0, 0);
    const ZEST_String& Collected_type() const { return m_collectedType; }
    ZEST_String* AddrCollected_type() { return &m_collectedType; }
    const ZEST_String& Collected_status() const { return m_collectedStatus; }
    ZEST_String* AddrCollected_status() { return &m_collectedStatus; }
    const ZEST_String& Collected_ref() const { return m_collectedRef; }
    ZEST_String* AddrCollected_ref() { return &m_collectedRef; }

    // An enabled primary or unique key: it is enforced by an index.
    bool Use_index() const
    {
        return (Constraint_type() == ZECT_PRIMARY || Constraint_type() == ZECT_UNIQUE) && Disable() == 0;
    }
    // The supporting index object, made on first use with the constraint's
    // name, owner (also as default owner), table name and Mod (7087 for a
    // text too long for the index); later calls return it unchanged.
    ZEID_CvnIndex* Get_cindex();
    // For an enabled key without Index_id: stores the supporting index
    // (Database, schema Lschema as parent, status 0x801, the constraint's
    // Mod; flags | 0x62 implicit, with one key column per constraint column
    // when it has none / | 0x22 explicit, its own columns) and takes its id.
    void Create_implicit_index();
    void Create_explicit_index();
    // For an enabled key: writes Index_id into the ZE_OBJECT row and
    // commits the repository connection at once (zeob_checkpoint_commit:
    // not while a ZEOB_CommitHold exists).
    void Update_index();

    // ---- Collection from the target's dictionary (view names through the
    // target session).
    // On a template whose Lschema_name and Table_name name the table (and
    // whatever the new constraints should carry): appends one collected
    // constraint per primary, unique and foreign key of the table (check
    // constraints are never collected). The caller frees them.
    void CollectTargetConstraints(ZELI_List& list);
    // Completes the constraint named by Lschema_name, Table_name and the
    // name; with read_first its kind, status and reference are read first
    // (no row: ZEEX_Error 7022), else the listing set them. Kind from "P",
    // "U", "R" exactly (other: 0, nothing more); "DISABLED" exactly sets
    // Disable; the key columns in POSITION order; an enabled primary or
    // unique key gets its supporting index read without storing it (named
    // like the key: flags 0x62; else the index with the key's columns:
    // 0x22; none: no index); a foreign key gets its referenced table and
    // columns (extra referenced columns append columns of their own).
    void Collect(long read_first);

    // ---- DDL, property page, analysis set-up.
    // Appends the constraint clause of CREATE/ALTER TABLE ("CONSTRAINT
    // name", then on the next line PRIMARY KEY / UNIQUE with the columns and
    // for an implicit supporting index USING INDEX with its values that are
    // set, or FOREIGN KEY with the columns and REFERENCES owner.table with
    // the referenced columns; DISABLE on a line of its own). No terminator;
    // the left margin is as on entry.
    void Format(ZEST_String& text);
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, else
    // Insert.
    void AddFromUI() override;
    // The kind's display text (messages 10147-10152).
    static void Display_type(ZEVABaseType* value, ZEST_String& text);
    // The named columns of ColumnList as the column attribute's choices.
    static void LoadColumnList(ZEUI_Attribute* attribute);
    // An enabled key without Index_id: links the first index of the table
    // whose key columns are its own in the same order (flags | 0x22, stored
    // with its column rows kept), else creates its implicit index; then
    // Update_index. Anything else: no change.
    void Analysis_setup();

    // An enabled key whose supporting index is flagged 0x20 gets its index
    // row first; then ZECT_Constraint::Insert.
    void Insert() override;
    // ZECT_Constraint::Select, then the supporting index of Index_id.
    void Select() override;
    // Select, ZECT_Constraint::Delete, then the supporting index of
    // Index_id with its rows, columns and segment.
    void Delete(long flag) override;
    void LoadRepositoryConstraints(ZELI_List& list, long mask) override;
    void UpdateFromUI() override { ZECT_Constraint::Update(); }

    static long HasContainers() { return 0; }
    static void Containers(long* list) { list[0] = 0; }
    static void RulesCategories(long* list);
    // The columns the attribute editor offers (not owned).
    static ZELI_List* ColumnList() { return s_columnList; }
    static ZELI_List* ColumnList(ZELI_List* list) { return s_columnList = list; }

protected:
    ZECT_Constraint* MakeEmpty() const override { return new ZECT_CvnConstraint; }

private:
    void Create_index(long flags, bool add_columns);
    void CollectIndex();
    void FormatUsingIndex(ZEST_String& text);
    void CollectReference(ZEDB_Txn& txn);

    ZEST_String m_collectedType;
    ZEST_String m_collectedStatus;
    ZEST_String m_collectedRef;
    std::unique_ptr<ZEID_CvnIndex> m_index;
    std::unique_ptr<ZEST_String> m_indexText;
    static ZELI_List* s_columnList;
};

// ZECT_Constraint, ZECT_CvnConstraint and ZECT_Constraint_column: the rows
// of a constraint, the foreign key's stored lookup statement and the
// supporting index of a primary or unique key.
#include "zect_constraint.h"

#include <memory>
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zesc_list.h"
#include "zesm_names.h"
#include "zesm_sql.h"

// The columns LoadColumnList offers for choice on the property page; while it is null none are
// offered.
ZELI_List* ZECT_CvnConstraint::s_columnList = nullptr;

namespace {

// The 22 values are bound in Insert_validated: ten from the object, then the eleven numbers, then
// the text. A column added here needs its bind at the same place there.
const ZEDB_Statement kConstraintInsert(
    "INSERT INTO ZE_CONSTRAINT (ZE_DATABASE, ZE_LSCHEMA, ZE_CONSTRAINT, ZE_NAME, ZE_TYPE, ZE_TABLE, ZE_TABLE_NAME, "
    "ZE_REF_TABLE, ZE_REF_TABLE_NAME, ZE_REF_LSCHEMA_NAME, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, "
    "ZE_NUM_06, ZE_NUM_07, ZE_NUM_08, ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, ZE_STR_01) VALUES (:1, :2, :3, :4, :5, :6, "
    ":7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, :19, :20, :21, :22)");
// Bound by ZECT_Constraint::Update in this order: :1 to :11 the numbers, :12 the text, :13 to :18
// the object's values, :19 the id. The referenced table and schema are not among the columns it
// changes.
const ZEDB_Statement kConstraintUpdate(
    "UPDATE ZE_CONSTRAINT SET ZE_NUM_01 = :1, ZE_NUM_02 = :2, ZE_NUM_03 = :3, ZE_NUM_04 = :4, ZE_NUM_05 = :5, "
    "ZE_NUM_06 = :6, ZE_NUM_07 = :7, ZE_NUM_08 = :8, ZE_NUM_09 = :9, ZE_NUM_10 = :10, ZE_NUM_11 = :11, "
    "ZE_STR_01 = :12, ZE_DATABASE = :13, ZE_LSCHEMA = :14, ZE_NAME = :15, ZE_TABLE = :16, ZE_TYPE = :17, "
    "ZE_TABLE_NAME = :18 WHERE ZE_CONSTRAINT = :19");
const ZEDB_Statement kConstraintSelect(
    "SELECT ZE_DATABASE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_NUM_06, ZE_NUM_07, ZE_NUM_08, "
    "ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, ZE_STR_01 FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT = :1");
// Gives the positions alone; the column rows are then read one by one through
// ZECT_Constraint_column::Select.
const ZEDB_Statement
    kPositions("SELECT ZE_POSITION FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = :1 ORDER BY ZE_POSITION ASC");

// The session of a database object: the parent of its row.
class DatabaseRow : public ZEOB_Base {
public:
    // The id is set and nothing else, which is what Store_lookup needs to ask for the parent.
    explicit DatabaseRow(long id) { Id(id); }
};

}  // namespace

// ---- ZECT_Constraint_column

const ZEST_String& ZECT_Constraint_column::Column_name(const ZEST_String& name)
{
    // The limit of 30 characters is checked before the copy.
    name.CheckCharCount(30);
    return m_columnName.Copy(name);
}

const ZEST_String& ZECT_Constraint_column::Ref_column_name(const ZEST_String& name)
{
    name.CheckCharCount(30);
    return m_refColumnName.Copy(name);
}

// Constraint and position identify the row and must be set beforehand, as
// ZECT_Constraint::Insert_validated does.
void ZECT_Constraint_column::Insert()
{
    static const ZEDB_Statement insert(
        "INSERT INTO ZE_CONSTRAINT_COLUMN (ZE_CONSTRAINT, ZE_COLUMN, ZE_COLUMN_NAME, "
        "ZE_REF_COLUMN, ZE_REF_COLUMN_NAME, ZE_POSITION) VALUES (:1, :2, :3, :4, :5, :6)");
    ZEDB_ReadWriteRepositoryTxn txn;
    // Kept in a named local, since the bind list takes its address and the insert reads it from
    // there.
    ZEST_String refColumnName = zeob_stored_text(m_refColumnName);
    txn.Insert(insert, ZEDB_Values{&m_constraint, &m_column, &m_columnName, &m_refColumn, &refColumnName, &m_position});
    txn.Commit();
}

// Changes the key column's id and name alone; the referenced column stays as stored. The row is
// found by constraint and position, so this cannot move a column to another place in the key.
void ZECT_Constraint_column::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_CONSTRAINT_COLUMN SET ZE_COLUMN = :1, ZE_COLUMN_NAME = :2 "
                           "WHERE ZE_CONSTRAINT = :3 AND ZE_POSITION = :4"),
               ZEDB_Values{&m_column, &m_columnName, &m_constraint, &m_position});
    txn.Commit();
}

// The caller sets constraint and position first; they are the lookup key, and the four other
// fields are filled from the row.
void ZECT_Constraint_column::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String("SELECT ZE_COLUMN, ZE_COLUMN_NAME, ZE_REF_COLUMN, ZE_REF_COLUMN_NAME FROM "
                           "ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = :1 AND ZE_POSITION = :2"),
               ZEDB_Values{&m_constraint, &m_position},
               ZEDB_Values{&m_column, &m_columnName, &m_refColumn, &m_refColumnName});
    txn.Commit();
}

void ZECT_Constraint_column::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Delete(ZEST_String("DELETE FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = :1 AND ZE_POSITION = :2"),
               ZEDB_Values{&m_constraint, &m_position});
    txn.Commit();
}

void ZECT_Constraint_column::Purge_list(ZELI_List& list)
{
    zesc_purge<ZECT_Constraint_column>(list);
}

// ---- ZECT_Constraint

ZECT_Constraint::ZECT_Constraint()
{
    Type(ZE_K_OBJ_CONSTRAINT);
    NameLength(30);
    Constraint_type(ZECT_NONE);
    // The numbers are bound as a group to ZE_NUM_01 to ZE_NUM_11, so they start as real zeros.
    for (ZEVA_Int& n : m_num)
        n.Set(static_cast<int32_t>(0));
}

ZECT_Constraint::ZECT_Constraint(const ZECT_Constraint& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_database(other.m_database), m_str01(other.m_str01)
{
    // The column list is not copied: a copy starts without columns. The count of 11 matches
    // ZE_NUM_01 to ZE_NUM_11 in the statements above.
    for (int i = 0; i < 11; ++i)
        m_num[i] = other.m_num[i];
}

ZECT_Constraint::~ZECT_Constraint()
{
    // The columns were appended by reference from released pointers, so they have to be purged
    // here.
    Purge();
}

long ZECT_Constraint::Database(long v)
{
    m_database.Set(static_cast<int32_t>(v));
    return m_database.Int();
}

void ZECT_Constraint::Purge()
{
    ZECT_Constraint_column::Purge_list(m_columns);
}

// Builds and stores the statement that finds rows by the foreign key's columns. For a table T in
// schema S with key columns A and B it reads "SELECT ROWID FROM S.T WHERE A =:1 AND B =:2", with
// the names as zesm_build_sql_name writes them.
void ZECT_Constraint::Store_lookup()
{
    ZEST_String text("SELECT ROWID FROM ");
    ZEST_String name;
    zesm_build_sql_name(name, Lschema_name(), Table_name(), 0);
    text += name;
    text += " WHERE ";
    long n = 0;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECT_Constraint_column*>(e->Element());
        // n counts the columns already written, so the first gets no AND. It is raised while the
        // bind number is written, which makes the numbers start at 1.
        if (n > 0)
            text += " AND ";
        zesm_build_sql_name(name, column->Column_name(), 0);
        text += name;
        text += (" =:" + std::to_string(++n)).c_str();
    }
    DatabaseRow database(Database());
    // Must run before Parent() is read below, since the row was made from nothing but its id.
    database.SelectParent();
    ZESM_Sql sql;
    sql.Tune(database.Parent());
    sql.Statement(text);
    sql.Insert();
    // The id exists once the statement is inserted. Keeping it is what lets Delete remove the
    // statement with the constraint.
    Sql_id(sql.Id());
}

// Split in two so that ZECT_CvnConstraint::Insert can validate before it opens its transaction and
// then call the second part alone.
void ZECT_Constraint::Insert()
{
    Validate();
    Insert_validated();
}

// Stores, in one transaction, the lookup statement of a foreign key, the object row, the
// constraint row and the column rows. It does not validate; the caller must have done so.
void ZECT_Constraint::Insert_validated()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Drops an id the object may have been copied or read with, so a constraint does not refer to
    // another one's statement. It is set again for a foreign key before the rows are written.
    Sql_id(0);
    if (Constraint_type() == ZECT_FOREIGN)
        Store_lookup();
    Type(ZE_K_OBJ_CONSTRAINT);
    // Comes before the inserts below, which use this object's id as their key.
    ZEOB_Base::Insert();
    // The texts a key lacks (a key's referenced names, the spare text) are
    // NULL, also when the constraint was read with them missing.
    ZEOB_StoredTexts stored;
    ZEDB_Values binds{&m_database,  AddrNumAttr(1),     AddrId(),       AddrName(),         AddrNumAttr(2),
                      AddrParent(), stored(StrAttr(1)), AddrNumAttr(3), stored(StrAttr(3)), stored(StrAttr(4))};
    for (ZEVA_Int& n : m_num)
        binds.Add(&n);
    binds.Add(stored(m_str01));
    txn.Insert(kConstraintInsert, binds);
    // Positions are given anew from the list order, starting at 1, whatever the columns held
    // before.
    long position = 0;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECT_Constraint_column*>(e->Element());
        column->Constraint(Id());
        column->Position(++position);
        column->Insert();
    }
    txn.Commit();
}

// Rewrites the object row, the constraint row and the existing column rows. Columns are updated at
// the position they already carry, so none are added or removed here.
void ZECT_Constraint::Update()
{
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Update();
    ZEDB_Values binds{};
    for (ZEVA_Int& n : m_num)
        binds.Add(&n);
    // Declared at method level, so that the texts it supplies last until the update has run.
    ZEOB_StoredTexts stored;
    for (ZEEL_Element* v :
         std::initializer_list<ZEEL_Element*>{stored(m_str01), &m_database, AddrNumAttr(1), AddrName(), AddrParent(),
                                              AddrNumAttr(2), stored(StrAttr(1)), AddrId()})
        binds.Add(v);
    txn.Update(kConstraintUpdate, binds);
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECT_Constraint_column*>(e->Element());
        column->Constraint(Id());
        column->Update();
    }
    txn.Commit();
}

// Reads the constraint by its id. Its columns come along when ZEOB_K_MOD_DEPENDENTS is set;
// without it the column list is left as it is.
void ZECT_Constraint::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    ZEDB_Values results{&m_database};
    for (ZEVA_Int& n : m_num)
        results.Add(&n);
    results.Add(&m_str01);
    txn.Select(kConstraintSelect, ZEDB_Values{AddrId()}, results);
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
        // The positions are read to the end and the stream closed before the columns are read,
        // since each of those runs a select of its own.
        std::vector<long> positions;
        ZEVA_Int position(0);
        ZEDB_Values binds{AddrId()};
        ZEDB_Values out{&position};
        txn.OpenStream(kPositions, binds, out);
        while (txn.Select() == ZEDB_K_ROW)
            positions.push_back(position.Int());
        txn.CloseStream();
        for (long p : positions) {
            auto column = std::make_unique<ZECT_Constraint_column>();
            column->Constraint(Id());
            column->Position(p);
            column->Select();
            zesc_append(m_columns, column.release(), ZELI_REFERENCE);
        }
    }
    txn.Commit();
}

// Reads the constraint first, because its type and statement id decide whether a stored lookup
// statement has to go too. Rows are removed with DeleteIfExists, so a constraint without columns
// can be deleted as well.
void ZECT_Constraint::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Select();
    txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT = :1"), ZEDB_Values{AddrId()});
    txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = :1"), ZEDB_Values{AddrId()});
    if (Constraint_type() == ZECT_FOREIGN && Sql_id() != 0) {
        ZESM_Sql sql;
        sql.Id(Sql_id());
        sql.Delete();
    }
    ZEOB_Base::Delete(flag);
    txn.Commit();
}

// This object serves as the search key: its parent and type select the ids, and its own Id is
// overwritten on the way. With a mask, a constraint is loaded if its status shares at least one
// bit with it: mask 6 accepts status 2 but not status 1. A mask of 0 loads them all.
void ZECT_Constraint::LoadRepositoryConstraints(ZELI_List& list, long mask)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    std::vector<long> ids;
    {
        ZEDB_Values binds{AddrParent(), AddrType()};
        ZEDB_Values out{AddrId()};
        txn.OpenStream(ZEST_String(Select_03), binds, out);
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(Id());
        txn.CloseStream();
    }
    for (long id : ids) {
        // The status is read by itself first, which spares the full load of a constraint that is
        // then skipped.
        if (mask != 0) {
            Id(id);
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        std::unique_ptr<ZECT_Constraint> constraint(MakeEmpty());
        // Mod has to be passed on before Select, which looks there whether to read the columns.
        constraint->Mod(Mod());
        constraint->Id(id);
        constraint->Select();
        zesc_append(list, constraint.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

void ZECT_CvnConstraint::LoadRepositoryConstraints(ZELI_List& list, long mask)
{
    ZECT_Constraint::LoadRepositoryConstraints(list, mask);
}

void ZECT_Constraint::Purge_list(ZELI_List& list)
{
    zesc_purge<ZECT_Constraint>(list);
}

// ---- ZECT_CvnConstraint

ZECT_CvnConstraint::ZECT_CvnConstraint()
{
    Name(ZEST_String(""));
}

// A copy starts without the supporting index object and the display text:
// each is owned by exactly one constraint.
ZECT_CvnConstraint::ZECT_CvnConstraint(const ZECT_CvnConstraint& other)
    : ZECT_Constraint(other), m_collectedType(other.m_collectedType), m_collectedStatus(other.m_collectedStatus),
      m_collectedRef(other.m_collectedRef)
{ }

// Defined here, where the index class is known in full, as a unique_ptr needs to delete its
// object.
ZECT_CvnConstraint::~ZECT_CvnConstraint() = default;

// Makes the index object on first use, with the names the constraint has at that moment; a later
// change of the constraint's name does not reach it. The constraint keeps ownership, and the
// pointer returned is not null.
ZEID_CvnIndex* ZECT_CvnConstraint::Get_cindex()
{
    if (!m_index) {
        auto index = std::make_unique<ZEID_CvnIndex>();
        index->Default_lschema_name(Lschema_name());
        index->Lschema_name(Lschema_name());
        index->Name(Name());
        index->Table_name(Table_name());
        index->Mod(Mod());
        m_index = std::move(index);
    }
    return m_index.get();
}

// Stores the index and links it to the constraint. A set Index_id means it is already linked, so a
// second call does nothing.
void ZECT_CvnConstraint::Create_index(long flags, bool add_columns)
{
    if (!Use_index() || Index_id() != 0)
        return;
    ZEID_CvnIndex* index = Get_cindex();
    index->Database(Database());
    index->Lschema(Lschema());
    index->Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_INVALID);
    index->Mod(Mod());
    index->FlagsOr(flags);
    // Columns that were collected or given earlier are kept; the key's columns fill in just when
    // there are none.
    if (add_columns && index->Column_count() == 0) {
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
            auto column = std::make_unique<ZEID_Index_column>();
            column->Column_name(static_cast<ZECT_Constraint_column*>(e->Element())->Column_name());
            zesc_append(index->Columns(), column.release(), ZELI_REFERENCE);
        }
    }
    index->Insert();
    // The link is set in memory only. Insert stores it with the constraint's rows afterwards, and
    // Analysis_setup does so through Update_index.
    Index_id(index->Id());
}

void ZECT_CvnConstraint::Create_implicit_index()
{
    // An index that belongs to the key may have no columns of its own yet, so they are taken from
    // the key.
    Create_index(0x62, true);
}

void ZECT_CvnConstraint::Create_explicit_index()
{
    // An index found under another name keeps the column list it has.
    Create_index(0x22, false);
}

// Writes a single attribute of the object row, so that linking an index does not rewrite the whole
// constraint.
void ZECT_CvnConstraint::Update_index()
{
    if (!Use_index())
        return;
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_05 = :1 WHERE ZE_ID = :2"),
               ZEDB_Values{AddrNumAttr(5), AddrId()});
    zeob_checkpoint_commit();
    txn.Commit();
}

void ZECT_CvnConstraint::Insert()
{
    // Validated before the transaction opens: a failure's marks on the
    // constraint and its table are not rolled back with it.
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    // The index goes first, since its id must be known when the constraint's rows are written.
    // Both are in one transaction. An index without the CONSTRAINT flag, such as one CollectIndex
    // found no match for, is not created.
    if (Use_index()) {
        ZEID_CvnIndex* index = Get_cindex();
        if (index->Flag_is_set(ZEID_K_CONSTRAINT)) {
            if (index->Flag_is_set(ZEID_K_IMPLICIT))
                Create_implicit_index();
            else
                Create_explicit_index();
        }
    }
    Insert_validated();
    txn.Commit();
}

void ZECT_CvnConstraint::Select()
{
    ZECT_Constraint::Select();
    // An unlinked key gets no index object here; Get_cindex would otherwise make one with nothing
    // to read.
    if (Use_index() && Index_id() != 0) {
        ZEID_CvnIndex* index = Get_cindex();
        index->Id(Index_id());
        index->Select();
    }
}

// Selects first, so that the index id is known, removes the constraint and then the index it was
// linked to. The index is deleted through a local object, whose id is all that is set.
void ZECT_CvnConstraint::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Select();
    ZECT_Constraint::Delete(flag);
    if (Use_index() && Index_id() != 0) {
        ZEID_CvnIndex index;
        index.Id(Index_id());
        index.Delete(flag);
    }
    txn.Commit();
}

void ZECT_CvnConstraint::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_CONSTRAINT, ZE_K_OBJ_CONSTRAINT_COLUMN, 0});
}

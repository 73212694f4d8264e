// The repository rows of ZETB_Table and ZETB_CvnTable: the ZE_OBJECT and
// ZE_TABLE rows, a view's query as a stored statement, the columns and
// constraints under the table, the indexes found by the table's owner and
// name, the segment and the cluster lookup statement of a target table.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zeut_workbench.h"

namespace {

// Reads, writes and deletes the repository rows of a table or view together with what hangs on it:
// columns, constraints, indexes, the view's stored query, and for ZETB_CvnTable also the segment
// and the cluster lookup statement. The public methods open a transaction and call workers that
// open their own inside it. Rows are read before children, because the children are found through
// the ids just loaded, and on deletion the object row goes last. Stored statements are held by id,
// so replacing one means dropping the old id and keeping the new one. The Make methods decide
// which child classes the shared code works with.
[[maybe_unused]] const long g_unlinkInstalled = zesg_install_unlink(ZESG_TABLE, zesc_unlink_segment<ZETB_CvnTable>);

// The result list in select_worker must follow this column order: two ids, the analysis status,
// the ten numbers and the cardinality, 14 values in all.
const ZEDB_Statement kTableSelect(
    "SELECT ZE_DATABASE,ZE_LSCHEMA,ZE_ANALYSIS_STATUS,ZE_NUM_01,ZE_NUM_02,ZE_NUM_03,ZE_NUM_04,ZE_NUM_05,ZE_NUM_06,"
    "ZE_NUM_07,ZE_NUM_08,ZE_NUM_09,ZE_NUM_10,ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = :1");
// Here the table id is the third of 15 values, while in the update below it comes last, as :15 in
// the WHERE clause. The two bind lists therefore differ and cannot be shared.
const ZEDB_Statement kTableInsert(
    "INSERT INTO ZE_TABLE (ZE_DATABASE,ZE_LSCHEMA,ZE_TABLE,ZE_ANALYSIS_STATUS,ZE_NUM_01,ZE_NUM_02,ZE_NUM_03,"
    "ZE_NUM_04,ZE_NUM_05,ZE_NUM_06,ZE_NUM_07,ZE_NUM_08,ZE_NUM_09,ZE_NUM_10,ZE_CARD) VALUES (:1,:2,:3,:4,:5,:6,:7,:8,"
    ":9,:10,:11,:12,:13,:14,:15)");
const ZEDB_Statement kTableUpdate(
    "UPDATE ZE_TABLE SET ZE_DATABASE=:1,ZE_LSCHEMA=:2,ZE_ANALYSIS_STATUS=:3,ZE_NUM_01=:4,ZE_NUM_02=:5,ZE_NUM_03=:6,"
    "ZE_NUM_04=:7,ZE_NUM_05=:8,ZE_NUM_06=:9,ZE_NUM_07=:10,ZE_NUM_08=:11,ZE_NUM_09=:12,ZE_NUM_10=:13,ZE_CARD=:14 "
    "WHERE ZE_TABLE=:15");

// Runs read, tolerating a vanished statement or segment (7053) when lenient:
// the pending messages are then purged and false returned. The messages
// pending before stay pending either way.
template <class Read>
bool zetb_read_tolerant(long lenient, Read read)
{
    ZEMM_OptionalScope scope;
    try {
        read();
    } catch (const ZEEX_Exception& e) {
        // Both conditions must hold to go on: the status is the not found one and the caller asked
        // for leniency. Other errors reach the caller even in lenient mode.
        if (e.Status() != ZESC_MSG_NOT_FOUND || lenient == 0)
            throw;
        scope.DropFailure();
        return false;
    }
    return true;
}

// Drops one reference to stored statement id (0: nothing).
void zetb_drop_statement(long id)
{
    // Tables have no view statement, and a lenient read resets a lost one to 0, so callers may
    // pass the id without testing it.
    if (id == 0)
        return;
    ZESM_Sql sql;
    sql.Id(id);
    sql.Delete();
}

// Stores text as a statement of session tune; its id.
long zetb_store_statement(const ZEST_String& text, long tune)
{
    ZESM_Sql sql;
    sql.Tune(tune);
    sql.Statement(text);
    // The length is taken from the same text in characters, so the two must be set together.
    sql.Length(text.CharCount());
    sql.Insert();
    // The id is read after Insert, when the statement has been stored.
    return sql.Id();
}

}  // namespace

// ---- ZETB_Table

void ZETB_Table::select_worker(long reformat)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // This must come first: the table type and the view's statement id tested below are read from
    // the object just loaded.
    SelectById();
    ZEDB_Values results{AddrDatabase(), AddrLschema(), &m_analysisStatus};
    // The ten numbers are bound by position, so the order of m_num is the order of ZE_NUM_01 to
    // ZE_NUM_10 in the statements.
    for (ZEVA_Int& n : m_num)
        results.Add(&n);
    results.Add(&m_cardinality);
    txn.Select(kTableSelect, ZEDB_Values{AddrTable()}, results);
    if (Table_type() == ZETB_VIEW) {
        ZESM_Sql sql;
        sql.Id(View_id());
        // The Mod flag serves as the lenient argument. With ZEOB_K_MOD_ADDED set, a lost statement
        // is tolerated; without it the value is 0 and the error is thrown.
        const bool read = zetb_read_tolerant(Mod() & ZEOB_K_MOD_ADDED, [&] {
            sql.Select();
            // Only the value 1 asks for formatting, and the statement is parsed before it is
            // formatted.
            if (reformat == 1) {
                sql.Parse(ZEST_String("view_goal"));
                sql.Format(0, 60, 1);
            }
        });
        if (read)
            View(sql.Statement());
        else
            View_id(0);
    }
    txn.Commit();
}

void ZETB_Table::insert_worker()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // An existing table is removed first only when the replace flag is set; otherwise the insert
    // goes ahead with the old one in place.
    if (Exists(0) && Mod_is_set(ZEOB_K_MOD_REPLACE))
        Delete(1);
    // The query is stored before the rows are written, since its id is known only after that and
    // belongs to the view.
    if (Table_type() == ZETB_VIEW)
        View_id(zetb_store_statement(View(), 0));
    ZEOB_Base::Insert();
    ZEDB_Values binds{AddrDatabase(), AddrLschema(), AddrTable(), &m_analysisStatus};
    for (ZEVA_Int& n : m_num)
        binds.Add(&n);
    binds.Add(&m_cardinality);
    txn.Insert(kTableInsert, binds);
    txn.Commit();
}

void ZETB_Table::Select(long childArg, long reformat)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    select_worker(reformat);
    load_children(childArg);
    txn.Commit();
}

// Fills m_columns and m_constraints through prototype objects that carry the table and schema ids.
// Without the dependents flag both lists are left untouched, so a caller that needs children must
// set it before Select.
void ZETB_Table::load_children(long childArg)
{
    if (!Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
        return;
    std::unique_ptr<ZECN_Column> columns = MakeColumn();
    columns->Lschema(Lschema());
    columns->Table(Table());
    // Mod is handed down so that the children are read under the same flags as the table.
    columns->Mod(Mod());
    columns->LoadRepositoryColumns(m_columns, childArg);
    std::unique_ptr<ZECT_Constraint> constraints = MakeConstraint();
    constraints->Table(Table());
    constraints->Lschema(Lschema());
    constraints->Mod(Mod());
    constraints->LoadRepositoryConstraints(m_constraints, childArg);
}

// Copies the table's identity into each child and then inserts it, or updates it when insert is 0.
// The table must have its own id by then, which is why Insert and Update call this after writing
// the table rows.
void ZETB_Table::write_children(long insert)
{
    long position = 0;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECN_Column*>(e->Element());
        column->Lschema(Lschema());
        column->Lschema_name(Lschema_name());
        column->Table(Table());
        column->Table_name(Name());
        column->Database(Database());
        // Positions are renumbered from 1 in list order, so the order of the list decides what is
        // stored, whatever positions the columns had before.
        column->Position(++position);
        column->StatusOr(ZEOB_K_STATUS_INVALID);
        if (insert != 0) {
            column->Mod(Mod());
            column->Insert();
        } else {
            column->Update();
        }
    }
    // Constraints are counted separately from the columns and start at 1 again.
    position = 0;
    for (const ZELI_ListEntry* e = m_constraints.Head(); e != nullptr; e = e->Next()) {
        auto* constraint = static_cast<ZECT_Constraint*>(e->Element());
        constraint->Table(Table());
        constraint->Table_name(Name());
        constraint->Database(Database());
        constraint->Lschema(Lschema());
        constraint->Position(++position);
        constraint->StatusOr(ZEOB_K_STATUS_INVALID);
        if (insert != 0) {
            constraint->Lschema_name(Lschema_name());
            constraint->Mod(Mod());
            constraint->Insert();
        } else {
            constraint->Update();
        }
    }
}

void ZETB_Table::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Validate();
    insert_worker();
    write_children(1);
    txn.Commit();
}

void ZETB_Table::Update()
{
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Table_type() == ZETB_VIEW) {
        // The old statement is dropped by the id this object holds, so the object must have been
        // loaded from the repository before it is updated. The new text gets a new id, which has
        // to be set before the rows are written.
        zetb_drop_statement(View_id());
        View_id(zetb_store_statement(View(), 0));
    }
    ZEOB_Base::Update();
    ZEDB_Values binds{AddrDatabase(), AddrLschema(), &m_analysisStatus};
    for (ZEVA_Int& n : m_num)
        binds.Add(&n);
    binds.Add(&m_cardinality);
    // The id is added last to match :15 in the update statement.
    binds.Add(AddrTable());
    txn.Update(kTableUpdate, binds);
    write_children(0);
    txn.Commit();
}

// Writes the cardinality column alone, so other changes held in this object do not reach the
// repository.
void ZETB_Table::Update_cardinality()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // :1 is the id and :2 the cardinality, whatever their order in the text.
    txn.Update(ZEST_String("UPDATE ZE_TABLE SET ZE_CARD = :2 WHERE ZE_TABLE = :1"),
               ZEDB_Values{AddrTable(), &m_cardinality});
    txn.Commit();
}

void ZETB_Table::Update_analysis_status()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_TABLE SET ZE_ANALYSIS_STATUS=:1  WHERE ZE_TABLE=:2"),
               ZEDB_Values{&m_analysisStatus, AddrTable()});
    txn.Commit();
}

// Removes the view statement, the children, the ZE_TABLE row, the indexes and last the object row.
// Schema name, name and database must be loaded, not just the id, because delete_table_indexes
// searches by them.
void ZETB_Table::Delete(long verbose)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (verbose != 0) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
        zeut_wip_message(Table_type() == ZETB_TABLE ? ZESC_MSG_TABLE_DELETE : ZESC_MSG_VIEW_DELETE, qualified);
    }
    zetb_drop_statement(View_id());
    zeut_refresh();
    delete_columns_and_constraints(verbose);
    // A table whose ZE_TABLE row is already gone is deleted as far as it
    // exists: its schema's deletion must not stop at it.
    txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_TABLE WHERE ZE_TABLE = :1"), ZEDB_Values{AddrTable()});
    zeut_refresh();
    delete_table_indexes(verbose);
    ZEOB_Base::Delete(1);
    txn.Commit();
}

// Needs only the table id: the children are deleted by their parent and do not have to be loaded.
void ZETB_Table::delete_columns_and_constraints(long verbose)
{
    std::unique_ptr<ZECT_Constraint> constraint = MakeConstraint();
    constraint->Table(Table());
    constraint->DeleteByParent(verbose);
    std::unique_ptr<ZECN_Column> column = MakeColumn();
    column->Table(Table());
    column->DeleteByParent(verbose);
}

void ZETB_Table::delete_table_indexes(long verbose)
{
    std::unique_ptr<ZEID_Index> index = MakeIndex();
    index->Database(Database());
    index->Table_lschema_name(Lschema_name());
    index->Table_name(Name());
    index->Delete_table_indexes(verbose);
}

// The shared code creates children through the Make methods. ZETB_CvnTable has its own versions,
// so the same loading and deleting code then works with the Cvn classes.
std::unique_ptr<ZECN_Column> ZETB_Table::MakeColumn() const
{
    return std::make_unique<ZECN_Column>();
}

std::unique_ptr<ZECT_Constraint> ZETB_Table::MakeConstraint() const
{
    return std::make_unique<ZECT_Constraint>();
}

std::unique_ptr<ZEID_Index> ZETB_Table::MakeIndex() const
{
    return std::make_unique<ZEID_Index>();
}

// Finds the id by name first and then loads the row by that id.
void ZETB_Table::SelectByName()
{
    SelectChildByNameType(1);
    Select(0, 0);
}

// Sets the id without loading the table. The result of the search goes to zeob_require_row,
// whereas Lookup tests it itself because a missing table is a normal outcome there.
void ZETB_Table::SelectIdByName()
{
    zeob_require_row(SelectChildByNameType(1));
}

// Answers from the object row alone, without loading the table or its view query.
long ZETB_Table::IsViewS(long id)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEVA_Int kind(1);
    txn.Select(ZEST_String("SELECT ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = :1"), ZEDB_Values{&key},
               ZEDB_Values{&kind});
    txn.Commit();
    return kind.Int() == ZETB_VIEW ? 1 : 0;
}

// ---- ZETB_CvnTable

void ZETB_CvnTable::Select(long childArg, long reformat)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    select_worker(reformat);
    if (Segment_id() != 0) {
        m_segment.Id(Segment_id());
        if (!zetb_read_tolerant(Mod() & ZEOB_K_MOD_ADDED, [&] { m_segment.Select(); }))
            Segment_id(0);
    }
    load_children(childArg);
    txn.Commit();
}

void ZETB_CvnTable::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // For a clustered table the lookup statement is rebuilt before the base update, so that update
    // already sees the new statement id. The text is made from the columns in memory, which must
    // be loaded.
    if (Cluster() != 0) {
        zetb_drop_statement(Cluster_sql());
        Add_cluster_sql();
    }
    ZETB_Table::Update();
    txn.Commit();
}

void ZETB_CvnTable::Delete(long verbose)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The repository's values decide what goes, not this object's.
    ZETB_CvnTable stored;
    stored.Table(Table());
    // This flag makes the read lenient, so a table whose view query or segment has already gone
    // can still be deleted.
    stored.Mod(ZEOB_K_MOD_ADDED);
    stored.Select(0, 0);
    // The qualified call runs the base deletion. An unqualified one would enter this method again
    // and load yet another copy.
    stored.ZETB_Table::Delete(verbose);
    if (stored.Segment_id() != 0) {
        m_segment.Id(stored.Segment_id());
        m_segment.ZEOB_Base::Delete(verbose);
        zeut_refresh();
    }
    if (stored.Cluster_sql() > 0) {
        zetb_drop_statement(stored.Cluster_sql());
        zeut_refresh();
    }
    txn.Commit();
}

// Stores the segment id, kept in ZE_NUM_08, and the status without rewriting the rest of the table
// row.
void ZETB_CvnTable::UpdateSegment()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    UpdateStatus();
    txn.Update(ZEST_String("UPDATE ZE_TABLE SET ZE_NUM_08=:1 WHERE ZE_TABLE=:2"),
               ZEDB_Values{AddrSegment_id(), AddrTable()});
    txn.Commit();
}

// Returns 1 and sets only the table id when the name leads to a table, so the caller still has to
// load it. On 0 the id is left as it was. The search uses a separate probe object, and a table in
// the schema itself wins over a synonym.
long ZETB_CvnTable::Lookup()
{
    ZEOB_Base probe;
    probe.Name(Name());
    probe.Parent(Lschema());
    probe.Type(ZE_K_OBJ_TABLE);
    if (probe.SelectChildByNameType(0) == ZEDB_K_ROW) {
        Table(probe.Id());
        return 1;
    }
    // A synonym of the schema, else a PUBLIC one of the database, followed
    // to what it names (a loop or a chain leaving the repository: none).
    ze_type_t type = -999;
    const long id = ZESY_CvnSynonym::Follow(Lschema(), Database(), Name(), &type);
    // A synonym may lead to another kind of object, which counts as not found here.
    if (id == 0 || type != ZE_K_OBJ_TABLE)
        return 0;
    Table(id);
    return 1;
}

void ZETB_CvnTable::Add_cluster_sql()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEST_String qualified;
    zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
    std::string text = "SELECT ROWID FROM " + std::string(qualified.View()) + " WHERE ";
    // The cluster key's columns in the key's order, whatever the table's.
    std::vector<const ZECN_CvnColumn*> key;
    for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
        auto* column = dynamic_cast<ZECN_CvnColumn*>(static_cast<ZECN_Column*>(e->Element()));
        // A position of 0 means the column is not in the cluster key, and positions above the
        // cluster's column count are left out as well.
        if (column != nullptr && column->Cluster_position() > 0 && column->Cluster_position() <= Cluster_column_count())
            key.push_back(column);
    }
    // The sort makes the conditions follow the key. If the table lists B at position 2 before A at
    // position 1, the text still reads A = :1 AND B = :2, apart from how the names are written.
    std::stable_sort(key.begin(), key.end(), [](const ZECN_CvnColumn* a, const ZECN_CvnColumn* b) {
        return a->Cluster_position() < b->Cluster_position();
    });
    bool first = true;
    for (const ZECN_CvnColumn* column : key) {
        ZEST_String name;
        zesm_build_sql_name(name, column->Name(), 0);
        if (!first)
            text += " AND ";
        // The bind number is the cluster position and not a running count, so each value is bound
        // by its place in the key.
        text += std::string(name.View()) + " = :" + std::to_string(column->Cluster_position());
        first = false;
    }
    ZEOB_Base database;
    // The statement is stored under the parent of the database object, so that parent has to be
    // fetched first.
    database.Id(Database());
    database.SelectParent();
    Cluster_sql(zetb_store_statement(ZEST_String(text.c_str()), database.Parent()));
    txn.Commit();
}

// Add_cluster_sql relies on this class: it casts each column to ZECN_CvnColumn and passes over
// those that are something else.
std::unique_ptr<ZECN_Column> ZETB_CvnTable::MakeColumn() const
{
    return std::make_unique<ZECN_CvnColumn>();
}

std::unique_ptr<ZECT_Constraint> ZETB_CvnTable::MakeConstraint() const
{
    return std::make_unique<ZECT_CvnConstraint>();
}

std::unique_ptr<ZEID_Index> ZETB_CvnTable::MakeIndex() const
{
    return std::make_unique<ZEID_CvnIndex>();
}

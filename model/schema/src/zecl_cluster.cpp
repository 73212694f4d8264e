// ZECL_CvnCluster and ZECL_CvnCluster_column: the rows of a cluster and of
// its key columns, the stored hash expression, the delete with the
// cluster's own index and segment, the loader of a schema's clusters, and
// the unlink hook a deleted cluster segment calls.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zecl_cluster.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeid_index.h"
#include "zemm_message.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesc_rows.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zeut_workbench.h"

namespace {

// The call runs while static objects are initialised, so the handler is in place for ZESG_CLUSTER
// before a segment is deleted; the constant exists only to make the call happen, and its value is
// not read here.
[[maybe_unused]] const long g_unlinkInstalled = zesg_install_unlink(ZESG_CLUSTER, zesc_unlink_segment<ZECL_CvnCluster>);

// The tuning session a statement of the database's objects belongs to.
long SessionOf(long database)
{
    // For 0 and -999 no repository row is read, and the caller tunes its statement with session 0.
    if (database == 0 || database == -999)
        return 0;
    // A database's parent in the repository is its tuning session, so reading the parent of that
    // one row is enough.
    ZEOB_Base row;
    row.Id(database);
    row.SelectParent();
    return row.Parent();
}

// A load that may find nothing: a 7053 is passed to tolerate(), which
// returns true to drop it (its messages go then), else it is passed on.
template <class Load, class Tolerate>
void LoadOptional(Load load, Tolerate tolerate)
{
    ZEMM_OptionalScope scope;
    try {
        load();
    } catch (const ZEEX_Exception& e) {
        // The order of the two tests matters: tolerate() may change the caller's object, as the
        // one in Select that clears the segment id does, so it must run only for a row that was
        // not found. Every other status leaves with its messages intact.
        if (e.Status() != ZESC_MSG_NOT_FOUND || !tolerate())
            throw;
        scope.DropFailure();
    }
}

}  // namespace

// ---- ZECL_CvnCluster_column

const ZEST_String& ZECL_CvnCluster_column::Column_name(const ZEST_String& t)
{
    // The length is tested before the copy, so a name the test rejects by throwing leaves the old
    // name in place. The other three name setters keep the same order.
    t.CheckCharCount(30);
    return m_columnName.Copy(t);
}

const ZEST_String& ZECL_CvnCluster_column::Lschema_name(const ZEST_String& t)
{
    t.CheckCharCount(30);
    return m_lschemaName.Copy(t);
}

const ZEST_String& ZECL_CvnCluster_column::Table_name(const ZEST_String& t)
{
    t.CheckCharCount(30);
    return m_tableName.Copy(t);
}

const ZEST_String& ZECL_CvnCluster_column::Cluster_name(const ZEST_String& t)
{
    t.CheckCharCount(30);
    return m_clusterName.Copy(t);
}

// Lschema, Parent and Position must be set by the caller; ZECL_CvnCluster::Insert and Update fill
// them just before the call. The bind list follows the order of the placeholders, so a new column
// has to be added at the same place in both.
void ZECL_CvnCluster_column::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Insert(ZEST_String("INSERT INTO ZE_CLUSTER_COLUMN (ZE_LSCHEMA, ZE_PARENT, ZE_POSITION, ZE_COLUMN_NAME, "
                           "ZE_DATATYPE, ZE_SIZE, ZE_PRECISION, ZE_SCALE, ZE_NUM_01, ZE_NUM_02) VALUES (:1, :2, :3, "
                           ":4, :5, :6, :7, :8, :9, :10)"),
               ZEDB_Values{&m_lschema, &m_parent, &m_position, &m_columnName, &m_datatype, &m_size, &m_precision,
                           &m_scale, &m_num01, &m_num02});
    txn.Commit();
}

// Parent and Position are the key and are bound last, as :9 and :10. Position is therefore not
// changeable here: a column given a new position in memory would address another row.
void ZECL_CvnCluster_column::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_CLUSTER_COLUMN SET ZE_LSCHEMA = :1, ZE_COLUMN_NAME = :2, ZE_DATATYPE = :3, "
                           "ZE_SIZE = :4, ZE_PRECISION = :5, ZE_SCALE = :6, ZE_NUM_01 = :7, ZE_NUM_02 = :8 WHERE "
                           "ZE_PARENT = :9 AND ZE_POSITION = :10"),
               ZEDB_Values{&m_lschema, &m_columnName, &m_datatype, &m_size, &m_precision, &m_scale, &m_num01, &m_num02,
                           &m_parent, &m_position});
    txn.Commit();
}

// Needs Parent and Position; the results arrive in the order of the select list, which leaves out
// the two key values because the object already holds them.
void ZECL_CvnCluster_column::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(
        ZEST_String("SELECT ZE_LSCHEMA, ZE_COLUMN_NAME, ZE_DATATYPE, ZE_SIZE, ZE_PRECISION, ZE_SCALE, "
                    "ZE_NUM_01, ZE_NUM_02 FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = :1 AND ZE_POSITION = :2"),
        ZEDB_Values{&m_parent, &m_position},
        ZEDB_Values{&m_lschema, &m_columnName, &m_datatype, &m_size, &m_precision, &m_scale, &m_num01, &m_num02});
    txn.Commit();
}

void ZECL_CvnCluster_column::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Delete(ZEST_String("DELETE FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = :1 AND ZE_POSITION = :2"),
               ZEDB_Values{&m_parent, &m_position});
    txn.Commit();
}

// Uses this object only for its Parent, and appends to list without emptying it, so a caller that
// reloads must purge first. The elements come in ascending position, which the hash column of a
// cluster relies on.
void ZECL_CvnCluster_column::LoadRepositoryColumns(ZELI_List& list)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The positions are gathered first and the stream closed before the columns are read, so that
    // no column's Select runs while this stream is still open.
    std::vector<long> positions;
    {
        ZEVA_Int position(0);
        ZEDB_Values binds{&m_parent};
        ZEDB_Values results{&position};
        txn.OpenStream(ZEST_String("SELECT ZE_POSITION FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = :1 ORDER BY "
                                   "ZE_POSITION ASC"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            positions.push_back(position.Int());
        txn.CloseStream();
    }
    for (long position : positions) {
        // The unique_ptr holds the column until its Select has succeeded; a read that throws frees
        // it, and only a complete column is released to the list.
        auto column = std::make_unique<ZECL_CvnCluster_column>();
        column->Parent(Parent());
        column->Position(position);
        column->Select();
        zesc_append(list, column.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

void ZECL_CvnCluster_column::Purge_list(ZELI_List& list)
{
    zesc_purge<ZECL_CvnCluster_column>(list);
}

// ---- ZECL_CvnCluster

ZECL_CvnCluster::ZECL_CvnCluster()
{
    Type(ZE_K_OBJ_CLUSTER);
    NameLength(30);
    Cluster_type(ZECL_INDEX_CLUSTER);
    Size(-999);
    Hash_type(HASH_NONE);
    for (ZEVA_Int* v : {&m_initrans, &m_maxtrans, &m_pctfree, &m_pctused})
        v->DataType(ZEVA_K_USE_DEFAULTED);
}

// The key columns and the loaded segment object are not copied: the copy starts with an empty
// column list and just the segment's id. Each cluster purges its own list when destroyed, so two
// clusters must not hold the same column objects.
ZECL_CvnCluster::ZECL_CvnCluster(const ZECL_CvnCluster& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_database(other.m_database), m_initrans(other.m_initrans),
      m_maxtrans(other.m_maxtrans), m_pctfree(other.m_pctfree), m_pctused(other.m_pctused),
      m_segmentId(other.m_segmentId), m_flags(other.m_flags), m_collectedFunction(other.m_collectedFunction),
      m_hashExpression(other.m_hashExpression), m_hashExpressionLength(other.m_hashExpressionLength)
{ }

ZECL_CvnCluster::~ZECL_CvnCluster()
{
    Purge();
}

// Keeps the stored length in step with the text, counted in characters and not in bytes. Assigning
// m_hashExpression directly would leave the length stale.
const ZEST_String& ZECL_CvnCluster::Hash_expression(const ZEST_String& t)
{
    m_hashExpression.Copy(t);
    m_hashExpressionLength = static_cast<long>(m_hashExpression.CharCount());
    return m_hashExpression;
}

// Tests the text for HASH_EXPRESSION only, since the other hash types do not store it as a
// statement. Insert and Update call it before they open their transaction, so a refused expression
// leaves the repository untouched.
void ZECL_CvnCluster::Refuse_unsafe_hash() const
{
    if (Hash_type() == HASH_EXPRESSION && Check_hash_expression(Hash_expression()) != 0)
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_HASH_REFUSED, ZEST_Arg(Name()), ZEST_Arg(Hash_expression()));
}

// Adds a new statement row each time and puts its id into this object; it does not look for an
// earlier one. Both callers run it before ZEOB_Base writes its row, because the ZE_CLUSTER
// statements do not carry this id.
void ZECL_CvnCluster::Store_hash_expression()
{
    if (Hash_type() != HASH_EXPRESSION)
        return;
    ZESM_Sql sql;
    sql.Tune(SessionOf(Database()));
    sql.Statement(Hash_expression());
    sql.Insert();
    Hash_expression_id(sql.Id());
}

// Writes in the order hash statement, object row, ZE_CLUSTER row, key columns, all inside one
// outer transaction.
void ZECL_CvnCluster::Insert()
{
    Refuse_unsafe_hash();
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    Store_hash_expression();
    Type(ZE_K_OBJ_CLUSTER);
    try {
        ZEOB_Base::Insert();
    } catch (const ZEEX_DatabaseException& e) {
        // Only a duplicate name with ZEOB_K_MOD_REPLACE set is handled here; a duplicate without
        // it, or another database error, goes to the caller.
        if (e.Status() != ZESC_MSG_DUPLICATE || !Mod_is_set(ZEOB_K_MOD_REPLACE))
            throw;
        // The duplicate is about to be resolved, so its message must not stay behind as if the
        // insert had failed.
        ZEMM_Message::DeleteLast();
        // The duplicate check left the stored cluster's id in Cluster.
        ZECL_CvnCluster old;
        old.Id(Id());
        // A replacement is a full delete: the stored cluster's hash statement, key columns,
        // indexes and segment go as well, and nothing of it is merged into the new one.
        old.Delete(1);
        ZEOB_Base::Insert();
    }
    // ZE_NUM_01 to ZE_NUM_04 hold initrans, maxtrans, pctfree and pctused, and ZE_NUM_05 the
    // segment id. Select, Update and UpdateSegment depend on the same assignment.
    txn.Insert(ZEST_String("INSERT INTO ZE_CLUSTER (ZE_DATABASE, ZE_LSCHEMA, ZE_CLUSTER, ZE_NUM_01, ZE_NUM_02, "
                           "ZE_NUM_03, ZE_NUM_04, ZE_NUM_05) VALUES (:1, :2, :3, :4, :5, :6, :7, :8)"),
               ZEDB_Values{&m_database, AddrParent(), AddrId(), &m_initrans, &m_maxtrans, &m_pctfree, &m_pctused,
                           &m_segmentId});
    // Positions are given anew from 1 in list order, whatever the columns held before: two columns
    // at 3 and 7 are stored as 1 and 2.
    long position = 0;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECL_CvnCluster_column*>(e->Element());
        column->Lschema(Lschema());
        column->Parent(Cluster());
        column->Position(++position);
        column->Insert();
    }
    txn.Commit();
}

void ZECL_CvnCluster::Update()
{
    Refuse_unsafe_hash();
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    // Must be read before Store_hash_expression overwrites it. With statement 12 stored and 40
    // newly inserted, the object ends up pointing to 40 and 12 is deleted; an old id of 0 means
    // there is none to delete.
    const long old = Hash_expression_id();
    Store_hash_expression();
    if (Hash_type() == HASH_EXPRESSION && old != 0) {
        ZESM_Sql sql;
        sql.Id(old);
        sql.Delete();
    }
    ZEOB_Base::Update();
    txn.Update(ZEST_String("UPDATE ZE_CLUSTER SET ZE_NUM_01 = :1, ZE_NUM_02 = :2, ZE_NUM_03 = :3, ZE_NUM_04 = :4, "
                           "ZE_NUM_05 = :5, ZE_LSCHEMA = :6 WHERE ZE_CLUSTER = :7"),
               ZEDB_Values{&m_initrans, &m_maxtrans, &m_pctfree, &m_pctused, &m_segmentId, AddrParent(), AddrId()});
    // Rows are rewritten by position; a column added in memory without a
    // stored position follows the last stored one.
    long last = 0;
    // The highest position is found in a pass of its own because a new column may stand anywhere
    // in the list. Positions 0, 1, 2, 0 give last = 2, and the two new columns become 3 and 4
    // without touching the stored ones.
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next())
        last = std::max(last, static_cast<ZECL_CvnCluster_column*>(e->Element())->Position());
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZECL_CvnCluster_column*>(e->Element());
        column->Lschema(Lschema());
        column->Parent(Cluster());
        if (column->Position() <= 0) {
            column->Position(++last);
            column->Insert();
        } else {
            column->Update();
        }
    }
    txn.Commit();
}

// Stores the status and the segment id alone, so other values changed in memory stay unsaved;
// Update is the method for those.
void ZECL_CvnCluster::UpdateSegment()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    UpdateStatus();
    txn.Update(ZEST_String("UPDATE ZE_CLUSTER SET ZE_NUM_05 = :1 WHERE ZE_CLUSTER = :2"),
               ZEDB_Values{&m_segmentId, AddrId()});
    txn.Commit();
}

// The order of the steps matters: the object row gives the hash type and statement id, the
// ZE_CLUSTER row the segment id, and the segment, columns and hash expression are then read from
// these. Only Id has to be set beforehand.
void ZECL_CvnCluster::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    txn.Select(ZEST_String("SELECT ZE_DATABASE, ZE_LSCHEMA, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05 "
                           "FROM ZE_CLUSTER WHERE ZE_CLUSTER = :1"),
               ZEDB_Values{AddrId()},
               ZEDB_Values{&m_database, AddrParent(), &m_initrans, &m_maxtrans, &m_pctfree, &m_pctused, &m_segmentId});
    if (Segment_id() != 0) {
        m_segment.Id(Segment_id());
        // With ZEOB_K_MOD_ADDED a segment that is gone counts as none and the id becomes 0;
        // without it the failure reaches the caller. Delete sets that flag so that a dangling id
        // does not stop it.
        LoadOptional([&] { m_segment.Select(); },
                     [&] {
                         if (!Mod_is_set(ZEOB_K_MOD_ADDED))
                             return false;
                         Segment_id(0);
                         return true;
                     });
    }
    // A column hash needs the key columns even when the dependents were not asked for, because its
    // expression is the name of the first one.
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS) || Hash_type() == HASH_COLUMN) {
        // The loader appends, so a second Select on the same object would otherwise list every
        // column twice.
        Purge();
        ZECL_CvnCluster_column probe;
        probe.Lschema(Lschema());
        probe.Parent(Cluster());
        probe.LoadRepositoryColumns(m_columns);
    }
    switch (Hash_type()) {
    case HASH_COLUMN:
        // The list is in position order, so its head is the first key column; a cluster without
        // columns gets an empty expression.
        Hash_expression(m_columns.Count() > 0
                            ? static_cast<ZECL_CvnCluster_column*>(m_columns.Head()->Element())->Column_name()
                            : ZEST_String(""));
        break;
    case HASH_EXPRESSION: {
        ZESM_Sql sql;
        sql.Id(Hash_expression_id());
        bool loaded = false;
        LoadOptional(
            [&] {
                sql.Select();
                loaded = true;
            },
            [&] { return Mod_is_set(ZEOB_K_MOD_ADDED) != 0; });
        if (loaded) {
            Hash_expression(sql.Statement());
        } else {
            // The statement is missing but tolerated, so the object turns into an unhashed cluster
            // in memory. Delete, which works on such a copy, then skips deleting a statement that
            // does not exist.
            Hash_type(HASH_NONE);
            Hash_expression(ZEST_String(""));
        }
        break;
    }
    case HASH_NONE:
    case HASH_DEFAULT:
    // Clears text that an earlier Select or a setter may have left in this object.
    case HASH_DEFAULT2: Hash_expression(ZEST_String("")); break;
    default: break;
    }
    txn.Commit();
}

void ZECL_CvnCluster::SelectIdByName()
{
    // The lookup goes by name and type, so the type has to be set before it.
    Type(ZE_K_OBJ_CLUSTER);
    zeob_require_row(SelectChildByNameType(1));
}

void ZECL_CvnCluster::SelectByName()
{
    SelectIdByName();
    Select();
}

// Needs only Id: everything else is read into a copy, and this object's own fields are not relied
// on. A flag other than 0 reports progress and is passed on to the deletes of the indexes.
void ZECL_CvnCluster::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZECL_CvnCluster copy;
    copy.Id(Id());
    copy.Mod(ZEOB_K_MOD_ADDED);
    copy.Select();
    if (flag != 0) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, copy.Lschema_name(), copy.Name(), 0);
        zeut_wip_message(ZESC_MSG_CLUSTER_DELETE, qualified);
    }
    if (copy.Hash_type() == HASH_EXPRESSION && copy.Hash_expression_id() != 0) {
        ZESM_Sql sql;
        sql.Id(copy.Hash_expression_id());
        sql.Delete();
    }
    // A cluster stored only in part has no ZE_CLUSTER row: the rest is
    // deleted all the same, so that its schema can be deleted.
    const long row =
        txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_CLUSTER WHERE ZE_CLUSTER = :1"), ZEDB_Values{AddrId()});
    // The search by name runs only when the ZE_CLUSTER row was missing, no segment id is known and
    // a tablespace name is there to search with. With the row present, a segment id of 0 is taken
    // as no segment.
    if (row != ZEDB_K_ROW && copy.Segment_id() == 0 && copy.Tablespace_name().IsNotEmpty()) {
        // Without that row the segment is found by its name.
        ZEOB_Base schema;
        schema.Id(copy.Lschema());
        // The segment is looked up under its database, which is the parent of the schema; the
        // copy's own database comes from the ZE_CLUSTER row and cannot be used here.
        schema.SelectParent();
        ZESG_CvnSegment& segment = copy.Segment();
        segment.Database(schema.Parent());
        segment.Tablespace_name(copy.Tablespace_name());
        segment.Owner_name(copy.Lschema_name());
        segment.Segment_name(copy.Name());
        segment.Segment_type(ZESG_CLUSTER);
        if (segment.SelectIdBySchemaObject() == ZEDB_K_ROW)
            copy.Segment_id(segment.Id());
    }
    // Removes all key columns by their parent in one statement; a cluster without any is no error.
    txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_CLUSTER_COLUMN WHERE ZE_PARENT = :1"), ZEDB_Values{AddrId()});
    std::vector<long> indexes;
    {
        // Its indexes: a collected one names the cluster as its table, one
        // read from a definition file (CREATE INDEX ... ON CLUSTER) as its
        // cluster.
        ZEVA_Int id(0);
        ZEST_String name(copy.Name());
        ZEST_String owner(copy.Lschema_name());
        ZEVA_Int schema(copy.Lschema());
        // The binds stand in the order of the numbers :1, :2, :3, not of their appearance in the
        // text, where :2 comes first and :1 is used twice.
        ZEDB_Values binds{&name, &schema, &owner};
        ZEDB_Values results{&id};
        // ZE_TABLE = 0 keeps out an index that is tied to a stored table, even when that table's
        // name equals the cluster's.
        txn.OpenStream(ZEST_String("SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_TYPE = 4 AND ZE_LSCHEMA = :2 AND "
                                   "((ZE_TABLE = 0 AND ZE_TABLE_NAME = :1) OR (ZE_STR_01 = :1 AND ZE_STR_02 = :3))"),
                       binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            indexes.push_back(id.Int());
        txn.CloseStream();
    }
    // Runs after the stream is closed, since each delete changes the table the stream was reading.
    for (long id : indexes) {
        ZEID_CvnIndex index;
        index.Id(id);
        index.Delete(flag);
    }
    ZEOB_Base::Delete(1);
    if (copy.Segment_id() != 0) {
        ZESG_CvnSegment segment;
        segment.Id(copy.Segment_id());
        // The qualified call runs the base class's delete and no override of the segment class.
        // The cluster's own rows are already deleted at this point, so there is nothing left to
        // unlink the segment from.
        segment.ZEOB_Base::Delete(1);
    }
    txn.Commit();
}

// This object supplies the schema and the Mod flags. With a mask it also serves as scratch space:
// its Id and status are overwritten by those of the rows tested.
void ZECL_CvnCluster::LoadRepositoryClusters(ZELI_List& list, long mask)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    const std::vector<zesc_listed_t> rows = zesc_list_children(Lschema(), ZE_K_OBJ_CLUSTER);
    for (const zesc_listed_t& row : rows) {
        // One common bit is enough: with mask 6 a cluster of status 2 is loaded and one of status
        // 1 skipped. A mask of 0 loads all without reading their status.
        if (mask != 0) {
            Id(row.id);
            SelectStatus();
            if ((Status() & mask) == 0)
                continue;
        }
        ZEST_String qualified;
        zesm_build_sql_name(qualified, row.owner, row.name, 0);
        zeut_wip_message(ZESC_MSG_CLUSTER_LOAD, qualified);
        auto cluster = std::make_unique<ZECL_CvnCluster>();
        // Passes the caller's flags on, so they decide whether Select also loads the key columns
        // and tolerates a missing segment or hash statement.
        cluster->Mod(Mod());
        cluster->Id(row.id);
        cluster->Select();
        zesc_append(list, cluster.release(), ZELI_REFERENCE);
    }
    txn.Commit();
}

void ZECL_CvnCluster::Purge()
{
    ZECL_CvnCluster_column::Purge_list(m_columns);
}

void ZECL_CvnCluster::AddFromUI()
{
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    // Insert validates again; doing it here first lets ThrowWarningIfNotValid end the call before
    // anything is stored.
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

void ZECL_CvnCluster::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_COMMON, ZE_K_OBJ_CLUSTER, 0});
}

void ZECL_CvnCluster::Purge_list(ZELI_List& list)
{
    zesc_purge<ZECL_CvnCluster>(list);
}

// The comparison is exact, including case and blanks: "column" or "DEFAULT " gives HASH_NONE, as
// does an empty text.
long ZECL_CvnCluster::Hash_type_of(const ZEST_String& function)
{
    const std::string_view f = function.View();
    if (f == "COLUMN")
        return HASH_COLUMN;
    if (f == "DEFAULT")
        return HASH_DEFAULT;
    if (f == "HASH EXPRESSION")
        return HASH_EXPRESSION;
    if (f == "DEFAULT2")
        return HASH_DEFAULT2;
    return HASH_NONE;
}

// Returns 0 for an accepted text, else the message id. MOD(a, 7) and 'a;b' give 0, while a;b is
// refused at the semicolon and 'abc at the end, where its quote is still open.
long ZECL_CvnCluster::Check_hash_expression(const ZEST_String& expression)
{
    // Outside quotes a ";" would end the CREATE CLUSTER statement and a line
    // break would start a line of its own in the script; a quote left open
    // would swallow what follows.
    char quote = 0;
    for (char c : expression.View()) {
        if (quote != 0) {
            // Only the kind of quote that opened the text closes it, so the apostrophe in "it's"
            // is plain text. A doubled quote as in 'it''s' closes and reopens at once, which
            // leaves the result right without a case of its own.
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == ';' || c == '\n' || c == '\r')
            return ZESC_MSG_HASH_REFUSED;
    }
    return quote != 0 ? static_cast<long>(ZESC_MSG_HASH_REFUSED) : 0L;
}

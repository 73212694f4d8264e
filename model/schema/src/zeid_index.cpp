// ZEID_Index and ZEID_Index_column: defaults, copies, the three kinds of
// rows of an index (ZE_OBJECT, ZE_INDEX, ZE_INDEX_COLUMN) and validation.
#include "zeid_index.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_instancestats.h"
#include "zejm_journal.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zeut_workbench.h"

namespace {

// The sixteen placeholders are filled by position from the value list in
// ZEID_Index_column::Insert, so a column added here needs its member at the same place there. A
// row is addressed by ZE_INDEX and ZE_POSITION together.
const ZEDB_Statement kIndexColumnInsert(
    "INSERT INTO ZE_INDEX_COLUMN (ZE_LSCHEMA, ZE_INDEX, ZE_COLUMN, ZE_POSITION, ZE_DIRECT_CNT, ZE_RANGE_CNT, "
    "ZE_COLUMN_NAME, ZE_SIZE, ZE_DESCENDING, ZE_DATATYPE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, "
    "ZE_FLAGS) VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16)");
// The key comes last, as :15 and :16, so an update cannot move a column to another index or
// position; the fourteen values before it follow the order in ZEID_Index_column::Update.
const ZEDB_Statement kIndexColumnUpdate(
    "UPDATE ZE_INDEX_COLUMN SET ZE_LSCHEMA = :1, ZE_COLUMN = :2, ZE_DIRECT_CNT = :3, ZE_RANGE_CNT = :4, "
    "ZE_COLUMN_NAME = :5, ZE_SIZE = :6, ZE_DESCENDING = :7, ZE_DATATYPE = :8, ZE_NUM_01 = :9, ZE_NUM_02 = :10, "
    "ZE_NUM_03 = :11, ZE_NUM_04 = :12, ZE_NUM_05 = :13, ZE_FLAGS = :14 WHERE ZE_INDEX = :15 AND ZE_POSITION = :16");
const ZEDB_Statement kIndexColumnSelect(
    "SELECT ZE_LSCHEMA, ZE_COLUMN, ZE_DIRECT_CNT, ZE_RANGE_CNT, ZE_COLUMN_NAME, ZE_SIZE, ZE_DESCENDING, "
    "ZE_DATATYPE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_FLAGS FROM ZE_INDEX_COLUMN "
    "WHERE ZE_INDEX = :1 AND ZE_POSITION = :2");
// The batch LoadIndexColumns cuts its column list out of this text. It counts on the text starting
// with "SELECT " and on the first " FROM " ending the list.
const ZEDB_Statement kIndexColumnsOfIndex(
    "SELECT ZE_POSITION, ZE_LSCHEMA, ZE_COLUMN, ZE_DIRECT_CNT, ZE_RANGE_CNT, ZE_COLUMN_NAME, ZE_SIZE, "
    "ZE_DESCENDING, ZE_DATATYPE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_FLAGS FROM "
    "ZE_INDEX_COLUMN WHERE ZE_INDEX = :1 ORDER BY ZE_POSITION ASC");
const ZEDB_Statement kIndexColumnDelete("DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = :1 AND ZE_POSITION = :2");

// The 28 results are bound in this order by AddSelectedValues: ten single members, the fifteen
// numbers, the three strings. SelectMany edits this text, so "SELECT " and "ZE_INDEX = :1" must
// stay spelled as they are.
const ZEDB_Statement kIndexSelect(
    "SELECT ZE_DATABASE, ZE_ANALYSIS_STATUS, ZE_IMP, ZE_MAX_IMP, ZE_ABS_IMP, ZE_REQUEST_CNT, ZE_DIRECT_CNT, "
    "ZE_RANGE_CNT, ZE_DUPLICATES, ZE_CLUSTER_GROUP, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, "
    "ZE_NUM_06, ZE_NUM_07, ZE_NUM_08, ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, ZE_NUM_12, ZE_NUM_13, ZE_NUM_14, "
    "ZE_NUM_15, ZE_STR_01, ZE_STR_02, ZE_STR_03 FROM ZE_INDEX WHERE ZE_INDEX = :1");
const ZEDB_Statement kFlags("SELECT ZE_NUM_ATTR_02 FROM ZE_OBJECT WHERE ZE_ID = :1");
// The table is matched by database, schema name and table name, not by its id.
const ZEDB_Statement kTableIndexes(
    "SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_DATABASE = :1 AND ZE_TABLE_LSCHEMA_NAME = :2 AND ZE_TABLE_NAME = :3");

// The 46 columns of ZE_INDEX in insert order; the first and third are not
// updated (ZE_DATABASE, and the key ZE_INDEX, bound last).
const char* const kIndexColumns[] = {"ZE_DATABASE",   "ZE_LSCHEMA",
                                     "ZE_INDEX",      "ZE_NAME",
                                     "ZE_TABLE",      "ZE_TABLE_LSCHEMA_NAME",
                                     "ZE_TABLE_NAME", "ZE_ANALYSIS_STATUS",
                                     "ZE_FLAGS",      "ZE_PLACED",
                                     "ZE_TYPE",       "ZE_RECORD_SIZE",
                                     "ZE_NODE_SIZE",  "ZE_KEYS_PER_NODE",
                                     "ZE_DUP_NODES",  "ZE_DUP_NODES_PAGE",
                                     "ZE_NODES_PAGE", "ZE_OVERHEAD",
                                     "ZE_TOTAL_SIZE", "ZE_CARDINALITY",
                                     "ZE_IMP",        "ZE_MAX_IMP",
                                     "ZE_ABS_IMP",    "ZE_REQUEST_CNT",
                                     "ZE_DIRECT_CNT", "ZE_RANGE_CNT",
                                     "ZE_DUPLICATES", "ZE_CLUSTER_GROUP",
                                     "ZE_NUM_01",     "ZE_NUM_02",
                                     "ZE_NUM_03",     "ZE_NUM_04",
                                     "ZE_NUM_05",     "ZE_NUM_06",
                                     "ZE_NUM_07",     "ZE_NUM_08",
                                     "ZE_NUM_09",     "ZE_NUM_10",
                                     "ZE_NUM_11",     "ZE_NUM_12",
                                     "ZE_NUM_13",     "ZE_NUM_14",
                                     "ZE_NUM_15",     "ZE_STR_01",
                                     "ZE_STR_02",     "ZE_STR_03"};
constexpr int kIndexColumnCount = sizeof kIndexColumns / sizeof kIndexColumns[0];
// InsertRow binds 3 values itself and AddRowValuesAfterLschema adds 5 + 12 + 8 + 15 + 3 = 43,
// which makes the 46 asserted here. A new column needs its name in the list, its value at the same
// place in the binds, and this number raised.
static_assert(kIndexColumnCount == 46);

std::string IndexInsertSql()
{
    std::string names;
    std::string values;
    for (int i = 0; i < kIndexColumnCount; ++i) {
        names += (i ? ", " : "") + std::string(kIndexColumns[i]);
        values += (i ? ", :" : ":") + std::to_string(i + 1);
    }
    return "INSERT INTO ZE_INDEX (" + names + ") VALUES (" + values + ")";
}

// Builds the SET list with its own counter, because the skipped columns must leave no gap in the
// placeholder numbers. ZE_LSCHEMA becomes :1, ZE_NAME :2 and so on to ZE_STR_03 as :44, and the
// key in the WHERE clause is :45.
std::string IndexUpdateSql()
{
    std::string sets;
    int n = 0;
    for (int i = 0; i < kIndexColumnCount; ++i) {
        if (i == 0 || i == 2)
            continue;
        // The comma hangs on n, not on i: the first column is skipped, so i is already 1 when the
        // first name is written.
        if (n > 0)
            sets += ", ";
        ++n;
        sets += std::string(kIndexColumns[i]) + " = :" + std::to_string(n);
    }
    return "UPDATE ZE_INDEX SET " + sets + " WHERE ZE_INDEX = :" + std::to_string(n + 1);
}

}  // namespace

// ---- ZEID_Index_column

const ZEST_String& ZEID_Index_column::Column_name(const ZEST_String& name)
{
    // The length is checked before the copy, against 30 characters rather than bytes as the call's
    // name has it.
    name.CheckCharCount(30);
    return m_columnName.Copy(name);
}

// Takes a transaction object of its own even when called from insert_columns, which already holds
// one; the same nesting runs through the other methods here.
void ZEID_Index_column::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Insert(kIndexColumnInsert,
               ZEDB_Values{&m_lschema, &m_index, &m_column, &m_position, &m_directCount, &m_rangeCount, &m_columnName,
                           &m_size, &m_descending, &m_datatype, &m_num[0], &m_num[1], &m_num[2], &m_num[3], &m_num[4],
                           &m_flags});
    txn.Commit();
}

void ZEID_Index_column::Update()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(kIndexColumnUpdate,
               ZEDB_Values{&m_lschema, &m_column, &m_directCount, &m_rangeCount, &m_columnName, &m_size, &m_descending,
                           &m_datatype, &m_num[0], &m_num[1], &m_num[2], &m_num[3], &m_num[4], &m_flags, &m_index,
                           &m_position});
    txn.Commit();
}

void ZEID_Index_column::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // Index and position are the binds and not among the results, so both must be set before the
    // call.
    txn.Select(kIndexColumnSelect, ZEDB_Values{&m_index, &m_position},
               ZEDB_Values{&m_lschema, &m_column, &m_directCount, &m_rangeCount, &m_columnName, &m_size, &m_descending,
                           &m_datatype, &m_num[0], &m_num[1], &m_num[2], &m_num[3], &m_num[4], &m_flags});
    txn.Commit();
}

// Appends to the list without emptying it first, so a caller that loads twice gets the columns
// twice unless it purges in between.
void ZEID_Index_column::LoadIndexColumns(long index, ZELI_List& list)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEID_Index_column row;
    row.Index(index);
    // The one row object serves as both bind and fetch buffer: its index is the key of the query,
    // and each fetch overwrites its other members.
    ZEDB_Values binds{&row.m_index};
    ZEDB_Values results{&row.m_position,   &row.m_lschema, &row.m_column,     &row.m_directCount, &row.m_rangeCount,
                        &row.m_columnName, &row.m_size,    &row.m_descending, &row.m_datatype,    &row.m_num[0],
                        &row.m_num[1],     &row.m_num[2],  &row.m_num[3],     &row.m_num[4],      &row.m_flags};
    txn.OpenStream(kIndexColumnsOfIndex, binds, results);
    // The buffer changes with the next fetch, so the list gets a heap copy of each row. The
    // entries are held by reference and are given up through Purge_list.
    while (txn.Select() == ZEDB_K_ROW)
        zesc_append(list, new ZEID_Index_column(row), ZELI_REFERENCE);
    txn.CloseStream();
    txn.Commit();
}

// Reads the columns of many indexes in batches and passes each one to take as a new object, which
// take then owns. Within a batch the rows come by index and then by position, so the columns of
// one index arrive together and in key order. An empty vector runs no query.
void ZEID_Index_column::LoadIndexColumns(const std::vector<long>& indexes,
                                         const std::function<void(ZEID_Index_column*)>& take)
{
    // The columns of the one index's query, with the index first.
    static const ZEDB_Statement sql([] {
        const std::string one(kIndexColumnsOfIndex.Sql().View());
        // The 7 is the length of "SELECT ", so the cut starts at ZE_POSITION and ends with
        // ZE_FLAGS, just before " FROM ".
        const std::string columns = one.substr(7, one.find(" FROM ") - 7);
        return "SELECT ZE_INDEX, " + columns + " FROM ZE_INDEX_COLUMN WHERE ZE_INDEX IN " +
            ZEOB_IdBatch::Placeholders() + " ORDER BY ZE_INDEX ASC, ZE_POSITION ASC";
    }()
                                        .c_str());
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEID_Index_column row;
    // The index is fetched as well, since a batch mixes indexes and the receiver tells by Index()
    // where a column belongs.
    ZEDB_Values results{&row.m_index,       &row.m_position,   &row.m_lschema,    &row.m_column,
                        &row.m_directCount, &row.m_rangeCount, &row.m_columnName, &row.m_size,
                        &row.m_descending,  &row.m_datatype,   &row.m_num[0],     &row.m_num[1],
                        &row.m_num[2],      &row.m_num[3],     &row.m_num[4],     &row.m_flags};
    ZEOB_IdBatch batch;
    // Supposing kSize were 100, 250 ids would take three rounds, starting at 0, 100 and 200. The
    // stream is closed at the end of each round, before the next one opens with new binds.
    for (std::size_t first = 0; first < indexes.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(indexes, first);
        txn.OpenStream(sql, batch.Binds(), results);
        while (txn.Select() == ZEDB_K_ROW)
            take(new ZEID_Index_column(row));
        txn.CloseStream();
    }
    txn.Commit();
}

void ZEID_Index_column::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Delete(kIndexColumnDelete, ZEDB_Values{&m_index, &m_position});
    txn.Commit();
}

void ZEID_Index_column::Purge_list(ZELI_List& list)
{
    zesc_purge<ZEID_Index_column>(list);
}

// ---- ZEID_Index

ZEID_Index::ZEID_Index()
{
    Type(ZE_K_OBJ_INDEX);
    NameLength(30);
    // A new object counts as an index on a table until told otherwise; Validate treats cluster
    // indexes differently.
    Index_type(ZEID_ON_TABLE);
    for (ZEVA_Int& n : m_num)
        n.Set(static_cast<int32_t>(0));
}

// The list of key columns is left out of the copy. It holds pointers that the destructor purges,
// so two objects must not share its entries; a copy that needs columns has to load or append its
// own.
ZEID_Index::ZEID_Index(const ZEID_Index& other)
    : ZEOB_Base(other), ZEEL_Element(other), m_analysisStatus(other.m_analysisStatus),
      m_requestCount(other.m_requestCount), m_directCount(other.m_directCount), m_rangeCount(other.m_rangeCount),
      m_duplicates(other.m_duplicates), m_clusterGroup(other.m_clusterGroup), m_importance(other.m_importance),
      m_maxImportance(other.m_maxImportance), m_absImportance(other.m_absImportance), m_cardinality(other.m_cardinality)
{
    for (int i = 0; i < 15; ++i)
        m_num[i] = other.m_num[i];
    for (int i = 0; i < 3; ++i)
        m_str[i].Copy(other.m_str[i]);
}

ZEID_Index::~ZEID_Index()
{
    Purge();
}

long ZEID_Index::Cardinality() const
{
    return zess_big(m_cardinality);
}

long ZEID_Index::Cardinality(long v)
{
    return zess_big(m_cardinality, v);
}

// Number 13 is the cardinality, which this class keeps itself; the other numbers are left to the
// base. AddRowValuesAfterLschema walks 2 to 13 through here, and that is how m_cardinality reaches
// ZE_CARDINALITY.
ZEVABaseType* ZEID_Index::NumColumn(int n)
{
    return n == 13 ? &m_cardinality : ZEOB_Base::NumColumn(n);
}

double ZEID_Index::Importance(double v)
{
    m_importance.Set(v);
    return m_importance;
}

double ZEID_Index::Max_importance(double v)
{
    m_maxImportance.Set(v);
    return m_maxImportance;
}

double ZEID_Index::Abs_importance(double v)
{
    m_absImportance.Set(v);
    return m_absImportance;
}

// Counts from 1, so Str(1, t) sets m_str[0]. The caller has to keep n within 1 to 3.
const ZEST_String& ZEID_Index::Str(int n, const ZEST_String& t)
{
    t.CheckCharCount(30);
    return m_str[n - 1].Copy(t);
}

void ZEID_Index::Purge()
{
    ZEID_Index_column::Purge_list(m_columns);
}

// Binds in the order of the update, where the schema comes first and the name follows at once. The
// insert has ZE_INDEX between the two, which is why the part after the schema is a method of its
// own.
void ZEID_Index::AddRowValues(ZEDB_Values& values, ZEST_String (&texts)[3])
{
    values.Add(AddrParent());
    AddRowValuesAfterLschema(values, texts);
}

// Adds the 43 values from ZE_NAME to ZE_STR_03. The list keeps addresses, so texts belongs to the
// caller and must live until the statement has run.
void ZEID_Index::AddRowValuesAfterLschema(ZEDB_Values& values, ZEST_String (&texts)[3])
{
    // String attribute 3 goes before 2 on purpose: ZE_TABLE_LSCHEMA_NAME stands before
    // ZE_TABLE_NAME in the column list.
    for (ZEEL_Element* v : std::initializer_list<ZEEL_Element*>{AddrName(), AddrNumAttr(1), AddrStrAttr(3),
                                                                AddrStrAttr(2), &m_analysisStatus})
        values.Add(v);
    // These twelve fill ZE_FLAGS to ZE_CARDINALITY, in the order of their numbers.
    for (int n = 2; n <= 13; ++n)
        values.Add(NumColumn(n));
    for (ZEEL_Element* v :
         std::initializer_list<ZEEL_Element*>{&m_importance, &m_maxImportance, &m_absImportance, &m_requestCount,
                                              &m_directCount, &m_rangeCount, &m_duplicates, &m_clusterGroup})
        values.Add(v);
    for (ZEVA_Int& n : m_num)
        values.Add(&n);
    // The row gets what StoredText puts into texts, not the member itself, so the address bound is
    // that of the text.
    for (int i = 0; i < 3; ++i) {
        StoredText(texts[i], m_str[i]);
        values.Add(&texts[i]);
    }
}

void ZEID_Index::InsertRow()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEST_String texts[3];
    // Insert order: ZE_DATABASE, ZE_LSCHEMA, ZE_INDEX, then the rest.
    ZEDB_Values binds{AddrNumAttr(15), AddrParent(), AddrId()};
    AddRowValuesAfterLschema(binds, texts);
    // The text depends on nothing but the constant column list, so it is built on the first call
    // and kept.
    static const ZEDB_Statement insert(IndexInsertSql().c_str());
    txn.Insert(insert, binds);
    txn.Commit();
}

void ZEID_Index::UpdateRow()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEDB_Values binds{};
    ZEST_String texts[3];
    AddRowValues(binds, texts);
    // The id must be the last bind: it is the :45 of the WHERE clause, after the 44 values of the
    // SET list.
    binds.Add(AddrId());
    static const std::string sql = IndexUpdateSql();
    txn.Update(ZEST_String(sql.c_str()), binds);
    txn.Commit();
}

// Numbers the columns anew from the order of the list, whatever positions they held: three columns
// get 1, 2 and 3. Each also takes this object's id, so the id must be settled before the call.
void ZEID_Index::insert_columns()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    long position = 0;
    for (const ZELI_ListEntry* e = m_columns.Head(); e != nullptr; e = e->Next()) {
        auto* column = static_cast<ZEID_Index_column*>(e->Element());
        column->Position(++position);
        column->Index(Id());
        column->Insert();
    }
    txn.Commit();
}

// Writes the object row, the index row and the column rows in one transaction, after dealing with
// a stored index of the same schema and name. The caller may find that nothing was written and
// that the object has taken the id of a stored constraint index.
void ZEID_Index::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Comes before the lookup because it may fill in an empty schema name.
    Validate();
    // An index of this schema and name already stored is looked at and, on
    // request, removed through an object of its own: this object's values
    // stay the caller's.
    std::unique_ptr<ZEID_Index> stored(MakeEmpty());
    stored->Parent(Parent());
    stored->Name(Name());
    if (stored->Exists(0)) {
        stored->SelectFlagsById();
        // A stored index that backs a constraint is kept even when replacement was asked for: this
        // object takes over its id and returns without writing its own values.
        if (stored->Flag_is_set(ZEID_K_CONSTRAINT)) {
            Id(stored->Id());
            txn.Commit();
            return;
        }
        if (Mod_is_set(ZEOB_K_MOD_REPLACE)) {
            stored->Mod(Mod() | ZEOB_K_MOD_ADDED);
            stored->Delete(1);
        }
    }
    // Must precede InsertRow, which writes this status to ZE_ANALYSIS_STATUS.
    Analysis_status(Status());
    // The object row goes first, as the next two steps write their rows under Id().
    ZEOB_Base::Insert();
    InsertRow();
    insert_columns();
    txn.Commit();
}

// Rewrites the object and index rows, then replaces the column rows with those in m_columns.
// Unless ZEID_K_MOD_KEEP_COLUMNS is set the list must be loaded beforehand: with an empty list the
// stored columns are deleted and none are written back.
void ZEID_Index::Update()
{
    Validate();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base::Update();
    zeut_refresh();
    UpdateRow();
    zeut_refresh();
    if (!Mod_is_set(ZEID_K_MOD_KEEP_COLUMNS)) {
        // Deleting all the rows first lets the list have become shorter or reordered; updating by
        // position would leave surplus rows behind.
        txn.DeleteIfExists(ZEST_String("DELETE FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = :1"), ZEDB_Values{AddrId()});
        insert_columns();
        zeut_refresh();
    }
    txn.Commit();
}

void ZEID_Index::Update_analysis_status()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_INDEX SET ZE_ANALYSIS_STATUS = :1 WHERE ZE_INDEX = :2"),
               ZEDB_Values{&m_analysisStatus, AddrId()});
    txn.Commit();
}

void ZEID_Index::Select()
{
    // The working bits belong to the object in memory and not to the stored row, so they are saved
    // before SelectById loads the stored flags.
    const long working = Flags() & ZEID_K_WORKING;
    ZEDB_ReadOnlyRepositoryTxn txn;
    SelectById();
    ZEDB_Values results{};
    AddSelectedValues(results);
    txn.Select(kIndexSelect, ZEDB_Values{AddrId()}, results);
    if (Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
        ZEID_Index_column::LoadIndexColumns(Id(), m_columns);
    txn.Commit();
    // Takes the stored flags except the working bits, which come from before the read. If the mask
    // were 0x0C, stored flags 0x15 and saved bits 0x08 would give 0x11 | 0x08 = 0x19.
    Flags((Flags() & ~ZEID_K_WORKING) | working);
}

// Shared by Select and SelectMany, so both read the same columns in the order of kIndexSelect.
// What comes from ZE_OBJECT is read separately.
void ZEID_Index::AddSelectedValues(ZEDB_Values& values)
{
    for (ZEEL_Element* v : std::initializer_list<ZEEL_Element*>{
             AddrNumAttr(15), &m_analysisStatus, &m_importance, &m_maxImportance, &m_absImportance, &m_requestCount,
             &m_directCount, &m_rangeCount, &m_duplicates, &m_clusterGroup})
        values.Add(v);
    for (ZEVA_Int& n : m_num)
        values.Add(&n);
    for (ZEST_String& s : m_str)
        values.Add(&s);
}

// Copies what AddSelectedValues binds, from the fetch buffer to one of the indexes it belongs to.
// A member added to one of the two methods must be added to the other, or single and batch reads
// will differ.
void ZEID_Index::TakeSelectedValues(const ZEID_Index& other)
{
    *AddrNumAttr(15) = *const_cast<ZEID_Index&>(other).AddrNumAttr(15);
    m_analysisStatus = other.m_analysisStatus;
    m_importance = other.m_importance;
    m_maxImportance = other.m_maxImportance;
    m_absImportance = other.m_absImportance;
    m_requestCount = other.m_requestCount;
    m_directCount = other.m_directCount;
    m_rangeCount = other.m_rangeCount;
    m_duplicates = other.m_duplicates;
    m_clusterGroup = other.m_clusterGroup;
    for (int i = 0; i < 15; ++i)
        m_num[i] = other.m_num[i];
    for (int i = 0; i < 3; ++i)
        m_str[i].Copy(other.m_str[i]);
}

// Does for many indexes what Select does for one: object rows, index rows, key columns, working
// flags, then what the class reads itself. Element i of the result says whether indexes[i] was
// read in full. Where it is false the object may already hold part of its values, and the caller
// must read it another way, as SelectEach does.
std::vector<bool> ZEID_Index::SelectMany(const std::vector<ZEID_Index*>& indexes)
{
    static const ZEDB_Statement rows([] {
        std::string one(kIndexSelect.Sql().View());
        // The second find has to run on the text already changed by the first replace, since the
        // inserted name shifts the positions. C++17 guarantees that order for chained calls. The 7
        // and 13 are the lengths of the two pieces replaced.
        return one.replace(one.find("SELECT "), 7, "SELECT ZE_INDEX, ")
            .replace(one.find("ZE_INDEX = :1"), 13, "ZE_INDEX IN " + ZEOB_IdBatch::Placeholders());
    }()
                                         .c_str());
    std::vector<bool> whole(indexes.size(), false);
    if (indexes.empty())
        return whole;
    ZEDB_ReadOnlyRepositoryTxn txn;
    // Saved for all the indexes before SelectRowsById, for the same reason as in Select.
    std::vector<long> working;
    working.reserve(indexes.size());
    for (const ZEID_Index* index : indexes)
        working.push_back(index->Flags() & ZEID_K_WORKING);

    // The ZE_OBJECT rows; then, of the indexes found, the ZE_INDEX rows
    // (several objects may be one index: the keys sharing it).
    const std::unordered_set<long> objects = SelectRowsById(std::vector<ZEOB_Base*>(indexes.begin(), indexes.end()));
    std::unordered_map<long, std::vector<std::size_t>> by_id;
    std::vector<long> ids;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (objects.count(indexes[i]->Id()) == 0)
            continue;
        std::vector<std::size_t>& same = by_id[indexes[i]->Id()];
        // An id is queried once however many objects carry it: ids 7, 9, 7 give by_id[7] = {0, 2},
        // by_id[9] = {1} and ids = {7, 9}.
        if (same.empty())
            ids.push_back(indexes[i]->Id());
        same.push_back(i);
    }
    {
        ZEID_Index row;
        ZEVA_Int id;
        // The id is bound ahead of the selected values, matching the ZE_INDEX put in front of the
        // query's columns.
        ZEDB_Values results{&id};
        row.AddSelectedValues(results);
        ZEOB_IdBatch binds;
        for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
            binds.Fill(ids, first);
            txn.OpenStream(rows, binds.Binds(), results);
            while (txn.Select() == ZEDB_K_ROW) {
                auto found = by_id.find(id.Int());
                // All positions of one id are marked together, so the first one answers for the
                // rest, and a second row for the same id is passed over.
                if (found == by_id.end() || whole[found->second.front()])
                    continue;
                for (std::size_t i : found->second) {
                    indexes[i]->TakeSelectedValues(row);
                    whole[i] = true;
                }
            }
            txn.CloseStream();
        }
    }

    // The key columns of those that load their dependents, in position
    // order; the second object of one index gets copies.
    std::vector<long> with_columns;
    for (long id : ids) {
        const std::vector<std::size_t>& same = by_id[id];
        // An id qualifies as soon as one of its objects wants dependents; the others are skipped
        // again when the columns are handed out.
        if (whole[same.front()] && std::any_of(same.begin(), same.end(), [&](std::size_t i) {
                return indexes[i]->Mod_is_set(ZEOB_K_MOD_DEPENDENTS) != 0;
            }))
            with_columns.push_back(id);
    }
    if (!with_columns.empty()) {
        ZEID_Index_column::LoadIndexColumns(with_columns, [&](ZEID_Index_column* column) {
            // Holds the column until an index takes it, and frees it if none does.
            std::unique_ptr<ZEID_Index_column> owned(column);
            for (std::size_t i : by_id[column->Index()]) {
                if (!indexes[i]->Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
                    continue;
                // With positions {0, 2}, index 0 gets the object itself and index 2 a copy. The
                // raw pointer can still be copied from after release, because the first list now
                // keeps the object.
                zesc_append(indexes[i]->m_columns, owned ? owned.release() : new ZEID_Index_column(*column),
                            ZELI_REFERENCE);
            }
        });
    }
    // Done before Select_more below, so that the class's own reading sees the flags as Select
    // leaves them.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (whole[i])
            indexes[i]->Flags((indexes[i]->Flags() & ~ZEID_K_WORKING) | working[i]);
    }

    // What the class reads after the rows: a target index's segment, read
    // for the whole batch as ZEID_CvnIndex::Select_more reads each one (a
    // missing one tolerated with Mod 0x40: Segment_id 0). Another class
    // reads its own after each index.
    std::vector<ZEOB_Base*> segments;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (!whole[i])
            continue;
        // The exact class is compared: a class derived from ZEID_CvnIndex may have its own
        // Select_more and must not take the batch path.
        if (typeid(*indexes[i]) != typeid(ZEID_CvnIndex)) {
            indexes[i]->Select_more();
            continue;
        }
        auto* target = static_cast<ZEID_CvnIndex*>(indexes[i]);
        // Id 0 means there is no segment to read, and the index still counts as whole.
        if (target->Segment_id() == 0)
            continue;
        target->Segment().Id(target->Segment_id());
        segments.push_back(&target->Segment());
        // Remembers which index each segment came from, so that the check after the batch read
        // goes through just these.
        owners.push_back(i);
    }
    const std::unordered_set<long> found = SelectRowsById(segments);
    for (std::size_t i : owners) {
        auto* target = static_cast<ZEID_CvnIndex*>(indexes[i]);
        if (found.count(target->Segment_id()) != 0)
            continue;
        if (target->Mod_is_set(ZEOB_K_MOD_ADDED))
            target->Segment_id(0);
        else
            whole[i] = false;
    }
    txn.Commit();
    return whole;
}

// Passes each index to take in the order of ids. The objects of a batch are destroyed before the
// next batch starts, so take must copy whatever it wants to keep and not hold on to the reference.
void ZEID_Index::SelectEach(const std::vector<long>& ids, const std::function<void(ZEID_Index&)>& take)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        // The last batch may be short: with a kSize of 100 and 250 ids, the ends are 100, 200 and
        // 250.
        const std::size_t end = std::min(ids.size(), first + ZEOB_IdBatch::kSize);
        // Each index a copy of this object (its class and Mod) with its rows.
        std::vector<std::unique_ptr<ZEID_Index>> read;
        std::vector<ZEID_Index*> batch;
        read.reserve(end - first);
        batch.reserve(end - first);
        for (std::size_t at = first; at < end; ++at) {
            read.emplace_back(static_cast<ZEID_Index*>(Clone()));
            read.back()->Id(ids[at]);
            batch.push_back(read.back().get());
        }
        const std::vector<bool> whole = SelectMany(batch);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!whole[i]) {
                // As one index was read before (and failing as it failed).
                Id(ids[first + i]);
                // This fallback reads into the object itself, so its id and values change, and
                // take then receives this object instead of a copy.
                Select();
                take(*this);
                continue;
            }
            take(*batch[i]);
        }
    }
    txn.Commit();
}

void ZEID_Index::SelectIdByName()
{
    zeob_require_row(SelectChildByNameType(1));
}

void ZEID_Index::SelectByName()
{
    // Finds the id from the name first, since Select reads by id.
    SelectIdByName();
    Select();
}

// Reads one attribute instead of the whole index, which is enough for Insert to test the
// constraint flag.
void ZEID_Index::SelectFlagsById()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(kFlags, ZEDB_Values{AddrId()}, ZEDB_Values{AddrNumAttr(2)});
    txn.Commit();
}

// Removes the rows that hang on the index, its journal entries and finally its object row, in one
// transaction. Only the id has to be set; a flag other than 0 also announces the deletion.
void ZEID_Index::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The name is read here for the message below, as a caller such as Delete_table_indexes sets
    // nothing but the id.
    txn.Select(ZEST_String(Select_07), ZEDB_Values{AddrId()}, ZEDB_Values{AddrName(), AddrStrAttr(1)});
    if (flag != 0) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
        zeut_wip_message(ZESC_MSG_INDEX_DELETE, qualified);
    }
    // ZE_SQL_INDEX is cleared too, although this class writes no rows there; an index may have
    // none in it.
    for (const char* table : {"ZE_INDEX", "ZE_SQL_INDEX", "ZE_INDEX_COLUMN"})
        txn.DeleteIfExists(ZEST_String((std::string("DELETE FROM ") + table + " WHERE ZE_INDEX = :1").c_str()),
                           ZEDB_Values{AddrId()});
    zeut_refresh();
    ZEJM_Journal journal;
    journal.Id(Id());
    journal.DeleteByObject();
    ZEOB_Base::Delete(1);
    zeut_refresh();
    txn.Commit();
}

// Needs the database, the table's schema name and the table name set on this object. It works
// through the object itself, so afterwards the object carries the id of the last index deleted.
void ZEID_Index::Delete_table_indexes(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The ids are read first: each delete changes the table the query reads.
    std::vector<long> ids;
    ZEVA_Int id(0);
    ZEDB_Values binds{AddrNumAttr(15), AddrStrAttr(3), AddrStrAttr(2)};
    ZEDB_Values out{&id};
    txn.OpenStream(kTableIndexes, binds, out);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    for (long each : ids) {
        Id(each);
        Delete(flag);
        zeut_refresh();
    }
    txn.Commit();
}

// Works once per change of status: without the invalid bit it returns at once, so Insert and
// Update can both call it freely. It fills in missing names first and compares owners afterwards.
void ZEID_Index::Validate()
{
    if (!Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    StatusClear(ZEOB_K_STATUS_INVALID);
    if (Flag_is_set(ZEID_K_HIDDEN | ZEID_K_PROPOSED))
        Hidden(1);
    if (Original_name().IsEmpty())
        Original_name(Name());
    // A cluster index is left without a table schema, and the empty name then also keeps it out of
    // the last comparison.
    if (Table_lschema_name().IsEmpty() && Index_type() != ZEID_ON_CLUSTER)
        Table_lschema_name(Default_lschema_name());
    // An index of another owner than the schema it is read through (a
    // definition file's CREATE INDEX OTHER.I) is refused as such a table is
    // (a default owner read back as missing, -999, names no schema).
    if (Lschema_name().IsEmpty())
        Lschema_name(Default_lschema_name());
    else if (Default_lschema_name().IsNotEmpty() && Default_lschema_name().View() != "-999" &&
             Lschema_name().View() != Default_lschema_name().View())
        zeex_signal_throw<ZEEX_CollectionAborted>(ZESC_MSG_OWNER_MISMATCH, ZEST_Arg(Lschema_name()),
                                                  ZEST_Arg(Default_lschema_name()));
    // Compares after the defaults are in, and only when both names are known: an index of schema A
    // on a table of schema B is refused with both names in the message.
    if (Lschema_name().IsNotEmpty() && Table_lschema_name().IsNotEmpty() &&
        Lschema_name().View() != Table_lschema_name().View())
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_OWNER_MISMATCH, ZEST_Arg(Lschema_name()),
                                      ZEST_Arg(Table_lschema_name()));
}

// The index of a schema: ZEID_Index, a repository object of type 408 under
// its schema (its ZE_OBJECT row, its ZE_INDEX row of 46 columns, one
// ZE_INDEX_COLUMN row per key column), ZEID_CvnIndex, an index of the
// target database with its storage values and its segment, and
// ZEID_Index_column, one key column.
//
// Generic attributes (also in ZE_INDEX where it has the column):
// ZE_NUM_ATTR_01 Table, 02 Flags, 03 Placed, 04 Index_type, 05 Size,
// 06 Node_size, 07 Keys_per_node, 08 Duplicate_nodes, 09 Duplicate_nodes_page,
// 10 Nodes_page, 11 Overhead, 12 Total_size, 13 Cardinality, 14 Original_id,
// 15 Database; ZE_STR_ATTR_01 Lschema_name, 02 Table_name,
// 03 Table_lschema_name, 04 Default_lschema_name, 05 Tablespace_name,
// 06 Original_name. The own members live in ZE_INDEX only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_number.h"

class ZEDB_Values;
class ZEWR_Report_writer;

// Index flag bits (Flags).
enum : long {
    ZEID_K_HIDDEN = 0x1,
    ZEID_K_KEY = 0x2,
    ZEID_K_CLUSTER = 0x4,
    ZEID_K_DROPPED = 0x8,
    ZEID_K_PROPOSED = 0x10,
    ZEID_K_CONSTRAINT = 0x20,
    ZEID_K_IMPLICIT = 0x40,
    ZEID_K_RENAME = 0x80,
    ZEID_K_ZE_STATS = 0x400,
    ZEID_K_ANA_STATS = 0x800,
    ZEID_K_WORKING = 0xF000,  // collection's working bits, kept by Select
    ZEID_K_COMPUTE = 0x1000,  // its table's statistics computed
    ZEID_K_ROW_LIMIT = 0x2000,  // ... or sampled to analysis_row_limit rows
    ZEID_K_NEW = 0x4000,
    ZEID_K_NO_STORE = 0x8000,
};

// The index kinds (Index_type).
enum zeid_type_t : long {
    ZEID_ON_TABLE = 1,
    ZEID_ON_CLUSTER = 4,
};

// Modification bit of Update: keep the stored key-column rows.
constexpr unsigned long ZEID_K_MOD_KEEP_COLUMNS = 0x400000;

// Where ZEID_CvnIndex::Place put a proposed index: nowhere (no tablespace
// had room), where its schema keeps its indexes, its owner's default
// tablespace, another with room and the owner's quota.
enum : long {
    ZEID_PLACED_NONE = 0,
    ZEID_PLACED_INDEXES = 1,
    ZEID_PLACED_DEFAULT = 2,
    ZEID_PLACED_ROOM = 3,
};

class ZEID_Index_column : public ZEEL_Element {
public:
    // Every member 0 except Size -999; empty name.
    ZEID_Index_column() = default;
    ZEID_Index_column(const ZEID_Index_column& other) = default;
    ZEID_Index_column& operator=(const ZEID_Index_column& other) = default;
    ~ZEID_Index_column() override = default;
    ZEEL_Element* Clone() const override { return new ZEID_Index_column(*this); }

    long Lschema() const { return m_lschema.Int(); }
    long Lschema(long v) { return Store(m_lschema, v); }
    long Flags() const { return m_flags.Int(); }
    long Flags(long v) { return Store(m_flags, v); }
    long Index() const { return m_index.Int(); }
    long Index(long v) { return Store(m_index, v); }
    long Column() const { return m_column.Int(); }
    long Column(long v) { return Store(m_column, v); }
    long Position() const { return m_position.Int(); }
    long Position(long v) { return Store(m_position, v); }
    long Direct_count() const { return m_directCount.Int(); }
    long Direct_count(long v) { return Store(m_directCount, v); }
    long Range_count() const { return m_rangeCount.Int(); }
    long Range_count(long v) { return Store(m_rangeCount, v); }
    long Size() const { return m_size.Int(); }
    long Size(long v) { return Store(m_size, v); }
    long Descending() const { return m_descending.Int(); }
    long Descending(long v) { return Store(m_descending, v); }
    long Datatype() const { return m_datatype.Int(); }
    long Datatype(long v) { return Store(m_datatype, v); }
    const ZEST_String& Column_name() const { return m_columnName; }
    // Refuses more than 30 characters (7087), keeping the old name.
    const ZEST_String& Column_name(const ZEST_String& name);
    long Num(int n) const { return m_num[n - 1].Int(); }
    long Num(int n, long v) { return Store(m_num[n - 1], v); }

    ZEVA_Int* AddrLschema() { return &m_lschema; }
    ZEVA_Int* AddrFlags() { return &m_flags; }
    ZEVA_Int* AddrIndex() { return &m_index; }
    ZEVA_Int* AddrColumn() { return &m_column; }
    ZEVA_Int* AddrPosition() { return &m_position; }
    ZEVA_Int* AddrDirect_count() { return &m_directCount; }
    ZEVA_Int* AddrRange_count() { return &m_rangeCount; }
    ZEVA_Int* AddrSize() { return &m_size; }
    ZEVA_Int* AddrDescending() { return &m_descending; }
    ZEVA_Int* AddrDatatype() { return &m_datatype; }
    ZEST_String* AddrColumn_name() { return &m_columnName; }
    ZEVA_Int* AddrNum(int n) { return &m_num[n - 1]; }

    // The ZE_INDEX_COLUMN row keyed by (Index, Position), each in its own
    // repository transaction: insert, rewrite, read (no row: the members
    // stay as they were), delete (no row: 7013).
    void Insert();
    void Update();
    void Select();
    void Delete();
    // Appends the key columns of index in position order, read with one
    // statement (as Select reads each).
    static void LoadIndexColumns(long index, ZELI_List& list);
    // The key columns of the indexes, read in batches, each handed to take
    // as a new column object (Index set) in index and position order within
    // a batch.
    static void LoadIndexColumns(const std::vector<long>& indexes, const std::function<void(ZEID_Index_column*)>& take);

    // Deletes every column object of the list and empties it.
    static void Purge_list(ZELI_List& list);

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value.Set(static_cast<int32_t>(v));
        return value.Int();
    }

    ZEVA_Int m_lschema{0};
    ZEVA_Int m_flags{0};
    ZEVA_Int m_index{0};
    ZEVA_Int m_column{0};
    ZEVA_Int m_position{0};
    ZEVA_Int m_directCount{0};
    ZEVA_Int m_rangeCount{0};
    ZEVA_Int m_size{-999};
    ZEVA_Int m_descending{0};
    ZEVA_Int m_datatype{0};
    ZEST_String m_columnName;
    ZEVA_Int m_num[5] = {ZEVA_Int(0), ZEVA_Int(0), ZEVA_Int(0), ZEVA_Int(0), ZEVA_Int(0)};
};

class ZEID_Index : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 408, name limit 30, Index and Lschema missing, name "-999",
    // Index_type 1, every other number 0, texts empty, no columns.
    ZEID_Index();
    // Every index field; the copy's column list is empty.
    ZEID_Index(const ZEID_Index& other);
    // Frees the key columns.
    ~ZEID_Index() override;
    ZEEL_Element* Clone() const override { return new ZEID_Index(*this); }

    long Index() const { return Id(); }
    long Index(long id) { return Id(id); }
    long Lschema() const { return Parent(); }
    long Lschema(long id) { return Parent(id); }
    ZEOB_NUM_ATTRIBUTE(Table, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Flags, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Placed, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Index_type, 4, ZEOB_ANY, ZESC_MSG_INDEX_LABEL_KIND, ZEUI_K_READONLY | ZEUI_K_DISPLAYER);
    ZEOB_NUM_ATTRIBUTE(Size, 5, ZEOB_ANY, 0, 0);
    long Node_size() const { return NumAttr(6); }
    long Node_size(long v) { return NumAttr(6, v); }
    long Keys_per_node() const { return NumAttr(7); }
    long Keys_per_node(long v) { return NumAttr(7, v); }
    long Duplicate_nodes() const { return NumAttr(8); }
    long Duplicate_nodes(long v) { return NumAttr(8, v); }
    long Duplicate_nodes_page() const { return NumAttr(9); }
    long Duplicate_nodes_page(long v) { return NumAttr(9, v); }
    long Nodes_page() const { return NumAttr(10); }
    long Nodes_page(long v) { return NumAttr(10, v); }
    long Overhead() const { return NumAttr(11); }
    long Overhead(long v) { return NumAttr(11, v); }
    long Total_size() const { return NumAttr(12); }
    long Total_size(long v) { return NumAttr(12, v); }
    // DISTINCT_KEYS, a count a large index takes past 32 bits: kept whole in
    // a decimal value of its own, stored in ZE_NUM_ATTR_13 and ZE_CARDINALITY
    // (NumColumn); -999 when not known.
    long Cardinality() const;
    long Cardinality(long v);
    ZEOB_NUM_ATTRIBUTE(Original_id, 14, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Database, 15, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE(Lschema_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Table_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Table_lschema_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 4, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Original_name, 6, 127, 0, 0);

    long Analysis_status() const { return m_analysisStatus.Int(); }
    long Analysis_status(long v) { return Store(m_analysisStatus, v); }
    long Analysis_statusOr(long bits) { return Store(m_analysisStatus, m_analysisStatus.Int() | bits); }
    long Request_count() const { return m_requestCount.Int(); }
    long Request_count(long v) { return Store(m_requestCount, v); }
    long Direct_count() const { return m_directCount.Int(); }
    long Direct_count(long v) { return Store(m_directCount, v); }
    long Range_count() const { return m_rangeCount.Int(); }
    long Range_count(long v) { return Store(m_rangeCount, v); }
    long Duplicates() const { return m_duplicates.Int(); }
    long Duplicates(long v) { return Store(m_duplicates, v); }
    long Cluster_group() const { return m_clusterGroup.Int(); }
    long Cluster_group(long v) { return Store(m_clusterGroup, v); }
    double Importance() const { return m_importance; }
    double Importance(double v);
    double Max_importance() const { return m_maxImportance; }
    double Max_importance(double v);
    double Abs_importance() const { return m_absImportance; }
    double Abs_importance(double v);
    // The fifteen spare numbers and three spare texts of ZE_INDEX (n from 1).
    long Num(int n) const { return m_num[n - 1].Int(); }
    long Num(int n, long v) { return Store(m_num[n - 1], v); }
    const ZEST_String& Str(int n) const { return m_str[n - 1]; }
    // Refuses more than 30 characters (7087), keeping the old text.
    const ZEST_String& Str(int n, const ZEST_String& t);

    long FlagsClear(long bits) { return Flags(Flags() & ~bits); }
    long FlagsSet(long bits) { return FlagsOr(bits); }
    long FlagsOr(long bits) { return Flags(Flags() | bits); }
    long Flag_is_set(long bits) const { return Flags() & bits; }

    // The key columns in key order; the index frees them (Purge).
    ZELI_List& Columns() { return m_columns; }
    long Column_count() const { return m_columns.Count(); }

    ZEVA_Int* AddrIndex() { return AddrId(); }
    ZEVA_Int* AddrLschema() { return AddrParent(); }
    ZEVANumber* AddrCardinality() { return &m_cardinality; }
    ZEVA_Int* AddrAnalysis_status() { return &m_analysisStatus; }
    ZEVA_Int* AddrRequest_count() { return &m_requestCount; }
    ZEVA_Int* AddrDirect_count() { return &m_directCount; }
    ZEVA_Int* AddrRange_count() { return &m_rangeCount; }
    ZEVA_Int* AddrDuplicates() { return &m_duplicates; }
    ZEVA_Int* AddrCluster_group() { return &m_clusterGroup; }
    ZEVAFloat* AddrImportance() { return &m_importance; }
    ZEVAFloat* AddrMax_importance() { return &m_maxImportance; }
    ZEVAFloat* AddrAbs_importance() { return &m_absImportance; }
    ZEVA_Int* AddrNum(int n) { return &m_num[n - 1]; }
    ZEST_String* AddrStr(int n) { return &m_str[n - 1]; }

    // ---- Repository operations (own transaction each; inside a caller's
    // they only count).
    // Validate; a row of this schema and name that exists is looked at
    // through a separate object: its stored flags with 0x20 leave everything
    // as it is (Index takes that row's id); else with Mod 0x1 that object
    // deletes it, else the insert fails with 7058. The caller's values are
    // stored: Analysis_status = Status, the ZE_OBJECT row (new id), the
    // ZE_INDEX row, the key columns numbered 1..n.
    virtual void Insert();
    // Validate; the ZE_OBJECT and ZE_INDEX rows of Id; unless Mod has
    // 0x400000 the key-column rows are replaced by the list's.
    void Update();
    // ZE_ANALYSIS_STATUS of the ZE_INDEX row.
    void Update_analysis_status();
    // The ZE_OBJECT row of Id (7053 when missing) and the ZE_INDEX row's
    // own members; with Mod 0x4000 the key columns are appended. The
    // working flag bits 0x1000-0x8000 keep their values in memory.
    virtual void Select();
    // Id of the index of this schema (Lschema) and name: 7053 when none;
    // another status than 7083 as ZEEX_Error.
    void SelectIdByName();
    // SelectIdByName, then Select.
    void SelectByName();
    // The stored flag word of Id into Flags.
    void SelectFlagsById();
    // Progress 10189 when flag is not 0; the ZE_INDEX, ZE_SQL_INDEX and
    // ZE_INDEX_COLUMN rows (each may be missing), the journal, the object
    // row and its user rules.
    void Delete(long flag) override;
    // Deletes through Delete(flag) every index of Database,
    // Table_lschema_name and Table_name; the object holds the last one.
    virtual void Delete_table_indexes(long flag);
    // Acts only when status bit 0x1 is set: clears it; hidden mark for flags 0x1 or 0x10; empty
    // Original_name from the name; empty owner names from
    // Default_lschema_name; two different owner names: message 7070.
    void Validate() override;
    // Frees the key columns and empties the list.
    void Purge();

    // ---- The index design's commit (the analysis's rules call them through
    // the package schema of zeglue), on an object carrying Database. Each
    // walks the database's indexes (ids listed first), commits every
    // commit_interval indexes and shows progress every
    // work_in_progress_interval indexes and at the end.
    // Deletes the indexes marked for deletion (flag 0x8, with their progress
    // message), those whose drop is recommended (status 0x20; kept under
    // keep when already committed) and the proposed ones (flag 0x10) unless
    // accept; the others get status 0x800 (plus their 0x1 and a kept 0x20),
    // an accepted proposal is made visible and rewritten without touching
    // its key columns; every kept index loses its journal rows.
    void Commit_indexes(long accept, long keep);
    // Deletes the indexes marked for deletion; on the others with status
    // 0x8 clears 0x8 (flag 0x80) or 0x10 (else) and writes the status.
    void Commit_wip();

    // ---- Analysis set-up.
    // On a template carrying Database, Table_lschema_name, Table_name and
    // Table: every index of that table read with its key columns, given the
    // table's id and set up through Analysis_setup.
    void Analysis_setup_table_indexes();
    // Analysis_status = Status (written); a marked index validated (Mod
    // 0x40: failures recorded); for an index on a table each key column bound
    // to the table's column of its name (none: 7073 with the two paths),
    // numbered, given its datatype and size, the index's Size their sum, the
    // rows rewritten. A failure sets bit 0x1 of Analysis_status (written) and
    // ends this index's set-up normally.
    virtual void Analysis_setup();

    // The index's DDL and its export: nothing for a plain index (the target
    // database's index, ZEID_CvnIndex, writes its statement).
    virtual void Format(ZEST_String& /*text*/) { }
    virtual void Export(ZEWR_Report_writer& /*writer*/) { }
    using ZEOB_Base::Export;

    // ---- Walks over the indexes of the schema Lschema; this object is the
    // cursor (its Mod governs each select) and holds the last index.
    // Selects, marks (status 0x1) and stores again through Update (which
    // validates) every index whose status shares a bit with mask (0: all),
    // in name order, committing the repository before every
    // commit_interval-th one (zeob_checkpoint_commit: not under a
    // ZEOB_CommitHold). Progress 10191 per index.
    void ValidateRepositoryIndexes(long mask);
    // Writes through Export the indexes of the committed design (status
    // 0x800) in name order (definition not 0), or the others in
    // Original_name order, a renamed one (flag 0x80) under its original
    // name without its create mark (definition 0).
    void ExportRepositoryIndexes(ZEWR_Report_writer& writer, long definition);
    // The indexes the implementation export (definition 0) leaves out: those
    // whose recommendation the analyst rejected.
    void LeaveOut(std::unordered_set<long> ids) { m_leftOut = std::move(ids); }

    // Reads many indexes as Select reads each one, a few statements per
    // batch of ids instead of several per index: each object of indexes
    // (with its Id, its class and its Mod) gets its ZE_OBJECT and ZE_INDEX
    // rows, with Mod 0x4000 its key columns, and a target index its segment.
    // An element is true when its index was read whole; one missing a row
    // (or, without Mod 0x40, its segment) is false and signals nothing: its
    // caller reads it by Select, which fails as it fails alone.
    static std::vector<bool> SelectMany(const std::vector<ZEID_Index*>& indexes);

protected:
    // A new, empty index of the loader's class.
    virtual ZEID_Index* MakeEmpty() const { return new ZEID_Index; }
    // What Select reads after the rows of ZE_OBJECT, ZE_INDEX and the key
    // columns (ZEID_CvnIndex: its segment).
    virtual void Select_more() { }
    // Numbers the key columns 1..n into Position, gives them Index and
    // inserts their rows.
    void insert_columns();
    // The indexes of ids read as Select reads each (SelectMany, copies of
    // this object), handed to take in the order of ids; an index SelectMany
    // cannot read whole is read by this object's Select (its failure passed
    // on) and handed as this.
    void SelectEach(const std::vector<long>& ids, const std::function<void(ZEID_Index&)>& take);
    // The indexes of ids as ExportRepositoryIndexes hands them to Export:
    // SelectEach here; a class whose Export reads only part of the rows may
    // read only that part, giving Export what SelectEach would give it.
    virtual void SelectEachToExport(const std::vector<long>& ids, const std::function<void(ZEID_Index&)>& take)
    {
        SelectEach(ids, take);
    }

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value.Set(static_cast<int32_t>(v));
        return value.Int();
    }
    // Appends the values of the ZE_INDEX row in the update's order: from
    // ZE_LSCHEMA to ZE_STR_03 without ZE_DATABASE and the key; the three
    // texts through texts, as StoredText binds them (missing: NULL).
    // AddRowValuesAfterLschema leaves out ZE_LSCHEMA, the first of them.
    void AddRowValues(ZEDB_Values& values, ZEST_String (&texts)[3]);
    void AddRowValuesAfterLschema(ZEDB_Values& values, ZEST_String (&texts)[3]);
    // The values Select reads from the ZE_INDEX row, in its query's order.
    void AddSelectedValues(ZEDB_Values& values);
    // Takes those values from other.
    void TakeSelectedValues(const ZEID_Index& other);
    void InsertRow();
    void UpdateRow();
    ZEVABaseType* NumColumn(int n) override;

    ZEVA_Int m_analysisStatus{0};
    ZEVA_Int m_requestCount{0};
    ZEVA_Int m_directCount{0};
    ZEVA_Int m_rangeCount{0};
    ZEVA_Int m_duplicates{0};
    ZEVA_Int m_clusterGroup{0};
    ZEVAFloat m_importance{0.0};
    ZEVAFloat m_maxImportance{0.0};
    ZEVAFloat m_absImportance{0.0};
    ZEVA_Int m_num[15];
    ZEST_String m_str[3];
    // DISTINCT_KEYS (ZE_NUM_ATTR_13, ZE_CARDINALITY).
    ZEVANumber m_cardinality;
    ZELI_List m_columns{ZELI_REFERENCE};
    std::unordered_set<long> m_leftOut;
};

class ZEID_CvnIndex : public ZEID_Index {
public:
    // ZEID_Index defaults; Initrans, Maxtrans, Pctfree missing and shown as
    // defaults; a default segment.
    ZEID_CvnIndex();
    // The index fields; a default segment, no columns.
    ZEID_CvnIndex(const ZEID_CvnIndex& other);
    ~ZEID_CvnIndex() override = default;
    ZEEL_Element* Clone() const override { return new ZEID_CvnIndex(*this); }

    long Initrans() const { return Num(1); }
    long Initrans(long v) { return Num(1, v); }
    long Maxtrans() const { return Num(2); }
    long Maxtrans(long v) { return Num(2, v); }
    long Pctfree() const { return Num(3); }
    long Pctfree(long v) { return Num(3, v); }
    long Nosort() const { return Num(4); }
    long Nosort(long v) { return Num(4, v); }
    long Cluster() const { return Num(5); }
    long Cluster(long v) { return Num(5, v); }
    long Segment_id() const { return Num(6); }
    long Segment_id(long v) { return Num(6, v); }
    const ZEST_String& Cluster_name() const { return Str(1); }
    const ZEST_String& Cluster_name(const ZEST_String& t) { return Str(1, t); }
    const ZEST_String& Cluster_lschema_name() const { return Str(2); }
    const ZEST_String& Cluster_lschema_name(const ZEST_String& t) { return Str(2, t); }
    ZEOB_STR_ATTRIBUTE(Tablespace_name, 5, 30, ZESC_MSG_INDEX_LABEL_NOSORT + 4, ZEUI_K_READONLY);
    ZESG_CvnSegment& Segment() { return m_segment; }

    // ---- Placement of a proposed index (zeid_place.cpp).
    // Where Place put the index and what that rests on: the tablespace
    // (empty when none had room), why (ZEID_PLACED_*), the tablespace's free
    // kilobytes and the owner's quota left there (-1 unlimited), the INITIAL
    // in bytes, the table's collected rows and the key's bytes (each
    // column's collected width and its length byte).
    struct Placement {
        std::string tablespace;
        long kind = ZEID_PLACED_NONE;
        double free_kb = 0, quota_kb = 0, initial = 0, rows = 0;
        long key_bytes = 0;
    };
    // Places the stored index (Select'ed: Id, Table, Database, Lschema_name,
    // Name): an INITIAL of the table's rows times the key's bytes and 8 of
    // each entry, a tenth of each block left free, in whole 2 KB blocks, at
    // least 10 KB; the tablespace where its schema keeps its indexes (its
    // owner's index segments and none of its tables'; the most indexes
    // first), else its owner's default tablespace, else one where the owner
    // keeps other segments, else any other (the freest first): the first
    // of these (online, writable, permanent, not SYSTEM) whose free space
    // (datafiles less segments, as collected) and the owner's quota left
    // there (unlimited, or none known when the owner was not collected)
    // hold the INITIAL. Stores the tablespace on the index and a segment
    // row there with the INITIAL, which the index script writes. None has
    // room: warning 25020 pending, nothing stored (the script names no
    // tablespace: the owner's default one takes it). An INITIAL past what
    // the segment row holds (2 GB less a block) is kept there with warning
    // 25021 naming the index and both figures; the room is judged by the
    // whole figure.
    Placement Place();

    // ZEID_Index::Select; then the segment of Segment_id. A missing segment
    // row is tolerated with Mod 0x40 (Segment_id becomes 0, its messages
    // are dropped); otherwise its warning 7053 is passed on.
    void Select() override;
    // Mod 0x40, Select, ZEID_Index::Delete, then the segment's row and user
    // rules when Segment_id is not 0.
    void Delete(long flag) override;
    // Writes the status word and Segment_id (ZE_NUM_06 of ZE_INDEX).
    void UpdateSegment();
    // Appends the indexes of this schema (Lschema) in name order (with a
    // mask only those whose status shares a bit with it), each selected with
    // this object's Mod; a proposed index (flag 0x10) is freed again and its
    // rows are kept. The list does not own them: free with Purge_list.
    void LoadRepositoryIndexes(ZELI_List& list, long mask);
    // Status 0x800 when none of 0x8, 0x10, 0x20, 0x800 is set; when status
    // bit 0x1 is set: ZEID_Index::Validate, flag 0x4 and the cluster owner
    // of a cluster index, and the segment's id when its row exists.
    void Validate() override;
    void UpdateFromUI() override { Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, else
    // Insert.
    void AddFromUI() override;
    // The header attributes, then read only: the kind (shown as a word),
    // the qualified cluster of a cluster index, else the qualified table and
    // the first key column (chosen from ColumnList), NOSORT, the storage
    // values and the segment's (an unlimited maximum of extents as a word).
    void AttributesOnEdit(long adding) override;
    // The named key columns of ColumnList as the column attribute's choices.
    static void LoadColumnList(ZEUI_Attribute* attribute);
    // The kind as a word: 10226 table index, 10227 and 10228 kinds 2 and 3,
    // otherwise (a cluster index) 10225.
    static void DisplayType(ZEVABaseType* value, ZEST_String& text);
    // ZEID_Index::Analysis_setup; a cluster index's Cluster written.
    void Analysis_setup() override;

    // ---- Report section (on an object carrying Lschema and Mod).
    // A section "Indexes": per index of the schema in name order (proposed
    // ones left out) its table or cluster, name, kind and key columns.
    void WriteIndexes(ZEWR_Report_writer& writer);
    // The lines of this (loaded) index.
    void Index_Summary(ZEWR_Report_writer& writer);

    // ---- Collection from the target's dictionary (view names through the
    // target session, so a link is followed).
    // Collects the index named by Lschema_name and the name, in a target
    // transaction: an index without a row here is new (flag and Mod 0x4000)
    // and gets its definition read, a stored one is reloaded; progress
    // 10193 for a stored index with flag 0x1000 or 0x2000, else 10188; then
    // Insert (new) or Update, unless flag 0x8000 asks to store nothing.
    void Collect();
    // A new index only: its DBA_INDEXES row (without the free-list columns
    // on an older dictionary; no row: ZEEX_Error 7022), the segment's size
    // and extents from DBA_SEGMENTS (a missing row keeps them), the table or
    // cluster it is on, the uniqueness, and with Mod 0x4000 its key columns
    // in the key's order.
    void CollectSchema();
    // CollectANAStats with flag 0x800, else CollectZEStats with 0x400.
    void CollectStats();
    // An index issues no statement of its own for statistics: its
    // cardinality is DISTINCT_KEYS, read by CollectSchema.
    void CollectZEStats() { }
    void CollectANAStats() { }
    void PerformAnalyze() { }
    // ---- DDL.
    // Appends the index's statement as zesm_status of Mod and Status asks:
    // nothing (action 64; a constraint's implicit index, flags 0x20 and
    // 0x40; Mod 0x40000 with flag 0x1 or 0x10), "DROP INDEX owner.name;", a
    // change as the drop, an empty line and the create, or "CREATE [UNIQUE]
    // INDEX owner.name ON owner.table (columns)" / "ON CLUSTER owner.cluster"
    // with the TABLESPACE, PCTFREE, NOSORT, INITRANS, MAXTRANS lines of the
    // values that are set and the segment's STORAGE clause, ending in ";".
    // The text starts with a line break; the left margin is as on entry.
    // Progress 10190 with the qualified name for each index that writes.
    void Format(ZEST_String& text) override;
    // Nothing for a constraint's implicit index (flags 0x20 and 0x40), not
    // even its user rules; else the formatted text within margins 0 and 76
    // when there is one, then the user rules with Mod 0x80.
    void Export(ZEWR_Report_writer& writer) override;
    using ZEOB_Base::Export;
    // The index script of the database Database on a writer not yet open:
    // the standard header (title 10198, "--", the session, the database and
    // the first schema that has indexes to write), then per schema in name
    // order its indexes not yet in the committed design (the implementation
    // export), each later schema after a blank line and "-- Schema
    // <name>"; a schema with nothing to write is left out. A database
    // without such schemas gives the header alone. Closes the writer.
    void Implement(ZEWR_Report_writer& writer);

    // The index of the owner's table Table_name whose key columns are, in
    // order, those named in this object's column list: it becomes this
    // index (its name, statistics and definition read) and 7083 is
    // returned; none: 7022, nothing changes. The constraint collection
    // uses it for a key whose index is not named like the key.
    long CollectExplicit();
    // On a template carrying the table (Lschema_name, Table_name), the
    // names, ids, status and Mod to give: collects, in name order, every
    // index of the table but those named like a constraint of that table
    // (a cluster's index as type 4), committing the repository every
    // commit_interval indexes.
    void CollectTargetIndexes();

    static long HasContainers() { return 0; }
    static void Containers(long* list) { list[0] = 0; }
    static void RulesCategories(long* list);
    // The columns the attribute editor offers (not owned).
    static ZELI_List* ColumnList() { return s_columnList; }
    static ZELI_List* ColumnList(ZELI_List* list) { return s_columnList = list; }

    // Deletes every index of the list and empties it.
    static void Purge_list(ZELI_List& list);

protected:
    ZEID_Index* MakeEmpty() const override { return new ZEID_CvnIndex; }
    // The segment of Segment_id (see Select).
    void Select_more() override;
    // The rows Format and Export read, and nothing else: the name,
    // status, flags, kind, owner, table owner and name, tablespace and
    // original name of ZE_OBJECT, the uniqueness, the eight numbers and
    // texts of the storage, cluster and segment of ZE_INDEX, the key
    // columns' names and directions, and the segment; a batch of ids per
    // statement. An index missing a row (or, without Mod 0x40, its segment)
    // is read by Select, failing as it fails alone. Another class than this
    // one reads as SelectEach.
    void SelectEachToExport(const std::vector<long>& ids, const std::function<void(ZEID_Index&)>& take) override;

private:
    // Format with the index's qualified name already composed.
    void FormatNamed(ZEST_String& text, const ZEST_String& index);
    // Appends the key columns read from DBA_IND_COLUMNS and DBA_TAB_COLUMNS
    // (name, datatype, size, descending).
    void CollectKeyColumns();

    ZESG_CvnSegment m_segment;
    // Texts the property page shows (owned, made by AttributesOnEdit).
    std::unique_ptr<ZEST_String> m_placeText;
    std::unique_ptr<ZEST_String> m_maxextentsText;
    static ZELI_List* s_columnList;
};

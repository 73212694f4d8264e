// The table or view of a schema: ZETB_Table, a repository object of type 401
// under its schema (its ZE_OBJECT row and its ZE_TABLE row), owning the
// lists of its columns and constraints, and ZETB_CvnTable, a table of the
// target database with its segment, storage values and cluster membership.
// Data model (fields, flags, lists, copies and ownership) and the repository
// rows: reading, storing, rewriting and deleting a table or view with its
// children, a view's defining query kept as a stored statement, finding a
// table by name and telling a view from a table by id.
//
// Generic attributes: ZE_PARENT Lschema, ZE_NUM_ATTR_01 Table_type,
// 03 Volatility, 04 Size, 05 Avg_row_len, 06 View_id, 15 Database;
// ZE_STR_ATTR_01 Lschema_name, 02 Default_lschema_name, and for
// ZETB_CvnTable 03 Cluster_name, 04 Cluster_schema_name, 05 Tablespace_name.
// ZE_TABLE: ZE_DATABASE, ZE_LSCHEMA, ZE_TABLE (key), ZE_ANALYSIS_STATUS,
// ZE_NUM_01..10 (ZETB_CvnTable: Initrans, Maxtrans, Pctfree, Pctused,
// Cluster, Cluster_column_count, Cluster_sql, Segment_id, Avg_space),
// ZE_CARD.
#pragma once

#include <cstdint>
#include <memory>

#include "zeco_schema_flags.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"

class ZECN_Column;
class ZECT_Constraint;
class ZEDB_Txn;
class ZEDM_Directory;
class ZEID_Index;
class ZEWR_Report_writer;

// The table kinds (Table_type).
enum zetb_type_t : long {
    ZETB_TABLE = 1,
    ZETB_VIEW = 2,
};

class ZETB_Table : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 401, name limit 30, Table and Lschema missing, name "-999",
    // Table_type 1, numbers 0, texts empty, no columns or constraints.
    ZETB_Table();
    // The repository fields, Flags, Analysis_status, the ten numbers and
    // View; the copy's Cardinality is 0 and its lists are empty.
    ZETB_Table(const ZETB_Table& other);
    // Frees every column and constraint of its lists.
    ~ZETB_Table() override;
    ZEEL_Element* Clone() const override { return new ZETB_Table(*this); }

    long Table() const { return Id(); }
    long Table(long id) { return Id(id); }
    long Lschema() const { return Parent(); }
    long Lschema(long id) { return Parent(id); }
    zetb_type_t Table_type() const { return static_cast<zetb_type_t>(NumAttr(1)); }
    zetb_type_t Table_type(long v) { return static_cast<zetb_type_t>(NumAttr(1, v)); }
    long Is_table() const { return Table_type() == ZETB_TABLE ? 1 : 0; }
    long Is_view() const { return Table_type() == ZETB_VIEW ? 1 : 0; }
    ZEOB_NUM_ATTRIBUTE(Volatility, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Size, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Avg_row_len, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(View_id, 6, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Database, 15, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE(Lschema_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 2, 30, 0, 0);

    // The collect word (zeco_schema_flags.h: ZELS_W_OWN_STATS ..
    // ZELS_W_TABLE_NO_STORE), in memory only.
    ZELS_CollectWord Flags() const { return m_flags; }
    ZELS_CollectWord Flags(ZELS_CollectWord v) { return m_flags = v; }
    ZELS_CollectWord FlagsOr(ZELS_CollectWord bits) { return m_flags |= bits; }
    ZELS_CollectWord FlagsClear(ZELS_CollectWord bits) { return m_flags &= ~bits; }
    // 1 when Flags AND bits, as a signed 32-bit number, is above 0 (a common
    // sign bit alone gives 0).
    long Flag_is_set(ZELS_CollectWord bits) const { return static_cast<int32_t>((m_flags & bits).Word()) > 0 ? 1 : 0; }
    long Analysis_status() const { return m_analysisStatus.Int(); }
    long Analysis_status(long v);
    long Analysis_statusOr(long bits) { return Analysis_status(Analysis_status() | bits); }
    double Cardinality() const { return m_cardinality; }
    double Cardinality(double v);
    const ZEST_String& View() const { return m_view; }
    const ZEST_String& View(ZEST_String text) { return m_view.Copy(text); }

    // The table's columns (ZECN_Column) and constraints (ZECT_Constraint);
    // the table frees what they hold.
    ZELI_List& Columns() { return m_columns; }
    long Column_count() const { return m_columns.Count(); }
    ZELI_List& Constraints() { return m_constraints; }
    long Constraint_count() const { return m_constraints.Count(); }

    ZEVA_Int* AddrTable() { return AddrId(); }
    ZEVA_Int* AddrLschema() { return AddrParent(); }
    ZEVA_Int* AddrTable_type() { return AddrNumAttr(1); }
    ZEVA_Int* AddrAnalysis_status() { return &m_analysisStatus; }
    ZEVAFloat* AddrCardinality() { return &m_cardinality; }
    ZEST_String* AddrView() { return &m_view; }
    // The ten generic numbers of ZE_TABLE (n from 1 to 10).
    ZEVA_Int* AddrNum(int n) { return &m_num[n - 1]; }
    long Num(int n) const { return m_num[n - 1].Int(); }
    long Num(int n, long v);

    // Frees every column and constraint of the lists and empties them.
    void Purge();
    // Deletes every table object of the list and empties it.
    static void Purge_list(ZELI_List& list);

    // ---- Repository rows (each in its own repository transaction, which
    // only counts inside a caller's). Mod is the flag word: 0x1 replace on
    // insert, 0x40 lenient reads, 0x4000 the children with the table.
    // The ZE_OBJECT row of Id (missing: 7053) and the ZE_TABLE row (missing:
    // the members keep their values); a view's stored query into View,
    // rebuilt from its parse tree within margins 0 and 60 when reformat is 1.
    // A view whose statement is gone: 7053, or with Mod 0x40 View_id 0, View
    // unchanged and no message left pending.
    void select_worker(long reformat);
    // Both rows (a view's query stored first, View_id its statement); an
    // existing row of the same schema and name is deleted first with Mod 0x1
    // (else 7058).
    void insert_worker();
    // select_worker, then with Mod 0x4000 the columns and constraints
    // (childArg: their loaders' status mask), appended to the lists.
    virtual void Select(long childArg, long reformat);
    // Validate, both rows, then the columns and the constraints, each list
    // numbered from 1, each child bound to this table and marked 0x1.
    virtual void Insert();
    // Validate; a view's query replaced (one reference to the old statement
    // dropped); both rows rewritten; the columns and constraints rewritten
    // as Insert numbers and marks them.
    virtual void Update();
    // ZE_CARD of the ZE_TABLE row (no row: nothing).
    void Update_cardinality();
    // ZE_ANALYSIS_STATUS of the ZE_TABLE row (no row: nothing).
    void Update_analysis_status();
    // The table with its constraints, columns, indexes (found by database,
    // owner and table name), view statement, ZE_TABLE row (a missing one is
    // taken as deleted), ZE_OBJECT row and user rules. verbose: progress
    // messages.
    void Delete(long verbose) override;
    // The row of Lschema, type 401 and Name (none: 7053), then Select(0, 0).
    void SelectByName();
    // The id of the row of Lschema, type 401 and Name into Table; 7053 when
    // none.
    void SelectIdByName();
    // Resolves Name in the schema Lschema: 1 and Table set when found, else
    // 0. ZETB_Table finds nothing.
    virtual long Lookup() { return 0; }
    // 1 when the ZE_OBJECT row of id is a view (no row: 0).
    static long IsViewS(long id);

    // ---- Analysis set-up (the analysis's rules call it through the
    // package schema of zeglue).
    // Reads the table of Id with its children; Analysis_status = Status
    // (written); a marked table validated (a failure sets bit 0x1 of
    // Analysis_status and the set-up goes on); then setup_indexes.
    virtual void Analysis_setup();
    // The table's indexes (found by database, owner and table name) set up
    // through ZEID_Index::Analysis_setup_table_indexes.
    virtual void setup_indexes();

    // ---- Validation.
    // Acts only when status bit 0x1 is set: clears it; an empty owner name
    // takes Default_lschema_name, a different one aborts the collection
    // (7070, ZEEX_CollectionAborted, always passed on). Another failure sets
    // bit 0x1 again here and on the schema and is passed on unless Mod has
    // 0x40.
    void Validate() override;
    // On a template carrying Lschema, type 401 and Mod: every table and view
    // of the schema in name order (with a mask only those whose stored
    // status shares a bit with it) read, marked, validated and rewritten;
    // the repository commits before every commit_interval-th table (not
    // inside a ZEOB_CommitHold).
    void ValidateRepositoryTables(long statusMask);

    // The cardinality attribute's check: the text as a number within 0 and
    // 2000000000 (7060, the value unchanged) and its display: a whole
    // number.
    static void Validate_cardinality(ZEVABaseType* value, ZEST_String& text);
    static void Display_cardinality(ZEVABaseType* value, ZEST_String& text);

    // ---- Statements (the schema definition and volume files).
    using ZEOB_Base::Export;
    // The table's or view's statement with its user rules (Mod 0x80) into
    // the writer's file; the volume statement of a table. Nothing here.
    virtual void Export(ZEWR_Report_writer& /*writer*/) { }
    virtual void ExportStats(ZEWR_Report_writer& /*writer*/) { }
    // A view whose query the statement grammar cannot read: its statement as
    // comment lines under the reason (message 7810, left pending), no user
    // rules, so that the file still reads back. Nothing here.
    virtual void Export_commented(ZEWR_Report_writer& /*writer*/) { }
    // On a loader carrying Lschema, type 401 and Mod: every table and view
    // of the schema in name order read (with its children under Mod 0x4000)
    // and exported, a view's query rebuilt from its parse tree within 60
    // columns (one the grammar cannot read: Export_commented); the loader
    // holds the last one's values afterwards.
    void ExportRepositoryTables(ZEWR_Report_writer& writer);
    // On a template (Lschema, Type): the volume statements of the schema's
    // tables in name order (views are skipped), each written by ExportStats
    // of a copy of this object holding the table's name, owner and
    // cardinality and its columns' names and cardinalities (only those are
    // read, the columns a batch of tables at a time). A column whose name
    // holds a control character is left out with message 7047 naming it.
    void ExportRepositoryTableStats(ZEWR_Report_writer& writer);

protected:
    // The constraints, then the columns of the table, each through its own
    // Delete (ZEOB_Base::DeleteByParent on a probe of the table's kind).
    virtual void delete_columns_and_constraints(long verbose);
    // Every index of Database, Lschema_name and Name through a probe of the
    // table's kind.
    virtual void delete_table_indexes(long verbose);
    // Empty children of the table's kind (probes and loaders).
    virtual std::unique_ptr<ZECN_Column> MakeColumn() const;
    virtual std::unique_ptr<ZECT_Constraint> MakeConstraint() const;
    virtual std::unique_ptr<ZEID_Index> MakeIndex() const;
    // With Mod 0x4000: the columns and constraints of the table appended to
    // the lists, loaded with childArg as their status mask.
    void load_children(long childArg);

private:
    // Binds every child of the lists to this table, numbers and marks it,
    // and stores it (insert: 1, else update).
    void write_children(long insert);

    ZELS_CollectWord m_flags;
    ZEVA_Int m_analysisStatus{0};
    ZEVAFloat m_cardinality{0.0};
    ZEVA_Int m_num[10];
    ZEST_String m_view;
    ZELI_List m_columns{ZELI_REFERENCE};
    ZELI_List m_constraints{ZELI_REFERENCE};
};

class ZETB_CvnTable : public ZETB_Table {
public:
    // ZETB_Table defaults; Initrans, Maxtrans, Pctfree, Pctused missing and
    // shown as defaults; a default segment; Cluster 0.
    ZETB_CvnTable();
    // The table fields and Collected_table_type; a default segment and no
    // property-page texts.
    ZETB_CvnTable(const ZETB_CvnTable& other);
    ~ZETB_CvnTable() override = default;
    ZEEL_Element* Clone() const override { return new ZETB_CvnTable(*this); }

    ZESG_CvnSegment& Segment() { return m_segment; }

    // ---- Property page.
    // The header attributes, then read only: the qualified cluster of a
    // clustered table, else its storage values and the segment's (an
    // unlimited maximum of extents as a word); last the cardinality,
    // editable (0 to 2000000000) and shown as a whole number.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    void UpdateFromUI() override { Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, else
    // Insert.
    void AddFromUI() override;

    long Initrans() const { return Num(1); }
    long Initrans(long v) { return Num(1, v); }
    long Maxtrans() const { return Num(2); }
    long Maxtrans(long v) { return Num(2, v); }
    long Pctfree() const { return Num(3); }
    long Pctfree(long v) { return Num(3, v); }
    long Pctused() const { return Num(4); }
    long Pctused(long v) { return Num(4, v); }
    long Cluster() const { return Num(5); }
    long Cluster(long v) { return Num(5, v); }
    long Cluster_column_count() const { return Num(6); }
    long Cluster_column_count(long v) { return Num(6, v); }
    long IncCluster_column_count() { return Num(6, Num(6) + 1); }
    long Cluster_sql() const { return Num(7); }
    long Cluster_sql(long v) { return Num(7, v); }
    long Segment_id() const { return Num(8); }
    long Segment_id(long v) { return Num(8, v); }
    long Avg_space() const { return Num(9); }
    long Avg_space(long v) { return Num(9, v); }
    ZEOB_STR_ATTRIBUTE(Cluster_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Cluster_schema_name, 4, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Tablespace_name, 5, 30, ZESC_MSG_TABLE_LABEL_CLUSTER + 5, ZEUI_K_READONLY);
    const ZEST_String& Collected_table_type() const { return m_collectedTableType; }
    ZEST_String* AddrCollected_table_type() { return &m_collectedTableType; }
    ZEVA_Int* AddrInitrans() { return AddrNum(1); }
    ZEVA_Int* AddrMaxtrans() { return AddrNum(2); }
    ZEVA_Int* AddrPctfree() { return AddrNum(3); }
    ZEVA_Int* AddrPctused() { return AddrNum(4); }
    ZEVA_Int* AddrCluster() { return AddrNum(5); }
    ZEVA_Int* AddrSegment_id() { return AddrNum(8); }

    static long HasContainers() { return 1; }
    static void Containers(long* list);
    static void RulesCategories(long* list);

    // ZETB_Table::Analysis_setup; a clustered table found its cluster (id
    // into Cluster; its schema or the cluster missing: 7073 with the two
    // paths, bit 0x1 of Analysis_status) and a new cluster lookup
    // statement; then every constraint's Analysis_setup.
    void Analysis_setup() override;
    // ZETB_Table::Validate; a clustered table's empty cluster owner from
    // Default_lschema_name; a table outside a cluster is linked to its
    // segment when its tablespace is in the repository (the segment row made
    // when missing).
    void Validate() override;
    // select_worker, then the segment of Segment_id (gone: 7053, or with Mod
    // 0x40 Segment_id 0), then the children as ZETB_Table::Select does.
    void Select(long childArg, long reformat) override;
    // A clustered table's lookup statement replaced (Add_cluster_sql), then
    // ZETB_Table::Update.
    void Update() override;
    // The table as the repository holds it (not this object's values) is
    // deleted with its children, then its segment and cluster lookup
    // statement.
    void Delete(long verbose) override;
    // ZE_NUM_08 (Segment_id) of the ZE_TABLE row and the object's status.
    void UpdateSegment();
    // Resolves Name in the schema Lschema: the table or view itself, else
    // a synonym of the schema, else a PUBLIC synonym of Database, followed
    // through synonyms to a table or view (a loop, a link, an owner not in
    // the repository or another kind of object: 0).
    long Lookup() override;
    // Stores "SELECT ROWID FROM owner.table WHERE k1 = :1 AND ..." of the
    // cluster key columns (ZECN_Column::Cluster_position, up to
    // Cluster_column_count) for the session of Database; Cluster_sql takes
    // its id (in memory).
    void Add_cluster_sql();

    // ---- Collection from the target's dictionary (view names through the
    // target session, so a link is followed).
    // Collects the table or view named by Name, Lschema_name (the owner),
    // Lschema, Database, Flags, Status and Mod, and stores it, then its
    // indexes; the repository commits at the end (zeob_checkpoint_commit:
    // not while a ZEOB_CommitHold exists). A table not stored yet is
    // collected with its definition and children and inserted (replacing a
    // stored one with Mod 0x1); a stored one is re-collected as an update:
    // its stored rows and columns are read, its own definition again when
    // Flags has ZELS_W_TABLES, its statistics, then Update. A table or view gone
    // from the dictionary: 7053. A cancel (7011) keeps what was committed.
    void Collect();
    // On a template carrying the owner, ids, Flags, Status and Mod: collects
    // every table and view of the owner in name order (Position from 0), the
    // repository committed every commit_interval tables and at the end
    // (unless held). With ANALYZE statistics the progress line first says that the owner's
    // optimizer statistics are replaced.
    void CollectTargetTables();
    // Appends a ZEDM_DIR_Table (type 1) or ZEDM_DIR_View (type 2) node,
    // status 1, per table or view of the owner Lschema_name to node.
    void CollectTargetTableNames(ZEDM_Directory* node);
    // On a loader carrying Lschema and Mod: appends the schema's tables and
    // views in name order, each read with Select(statusMask, 0); with a mask
    // only those whose status shares a bit with it. The list does not own
    // them: free them with Purge_list.
    void LoadRepositoryTables(ZELI_List& list, long statusMask);
    // Avg_row_len = the sum of the columns' Size.
    void Calc_avg_row_len();

    // ---- Statements. The text is chosen by zesm_status of Mod and Status:
    // nothing, CREATE, ALTER or DROP; each child is written under the
    // table's status and flag word.
    // Appends the CREATE / ALTER / DROP TABLE statement after a line break:
    // the columns and constraints one per line in parentheses (ALTER:
    // MODIFY (...) and ADD (...)), the CLUSTER clause of a clustered table
    // in key order, else PCTFREE, PCTUSED, INITRANS, MAXTRANS, TABLESPACE
    // and STORAGE (...) as far as they are set. Nothing for no action, an
    // ALTER with nothing to change, or a clustered table with a key position
    // that no column has (7807 signalled naming the table).
    void FormatTable(ZEST_String& text);
    // Appends CREATE VIEW with its column list and the query as stored, or
    // DROP VIEW; nothing for no action or ALTER.
    void FormatView(ZEST_String& text);
    void Export(ZEWR_Report_writer& writer) override;
    // At indent 4: "TABLE name CARDINALITY (n)", the name (without owner)
    // padded to 40 characters, then the columns' volume lines in
    // parentheses and ";". Not written when a name in it holds a control
    // character (message 7047 names the table: zefm_statement_writable).
    void ExportStats(ZEWR_Report_writer& writer) override;
    void Export_commented(ZEWR_Report_writer& writer) override;

    // ---- Report sections (on an object carrying Lschema and Mod).
    // A new page and section "Tables": per table or view of the schema in
    // name order its name, cardinality and row length, then its columns with
    // their cardinality, primary-key mark and datatype, one line each.
    void WriteTables(ZEWR_Report_writer& writer);
    // The lines of this (loaded) table.
    void Table_Summary(ZEWR_Report_writer& writer);
    // A new page and section "Constraints": per table with constraints, in
    // position order, each constraint's name and kind with its columns.
    void WriteConstraints(ZEWR_Report_writer& writer);
    // The lines of this (loaded) table's constraints.
    void Constraint_Summary(ZEWR_Report_writer& writer);

protected:
    std::unique_ptr<ZECN_Column> MakeColumn() const override;
    std::unique_ptr<ZECT_Constraint> MakeConstraint() const override;
    std::unique_ptr<ZEID_Index> MakeIndex() const override;

private:
    // The user rule analysis_row_limit of the schema (from the schema up).
    long Analysis_row_limit() const;
    // Collected_table_type read when empty; Table_type from it.
    void CollectTableType();
    // ANALYZE TABLE owner.name COMPUTE STATISTICS (ZELS_W_COMPUTE) or ESTIMATE
    // STATISTICS SAMPLE <analysis_row_limit> ROWS, for a table with ZELS_W_ANALYZE.
    void PerformAnalyze();
    // With ZELS_W_TABLES: the table's storage values and segment figures, or the
    // view's query re-formatted from its parse tree; with Mod 0x4000 the
    // columns, keys and cluster key positions; status bit 0x4000.
    void CollectSchema();
    void CollectTableDefinition(ZEDB_Txn& txn);
    void CollectViewDefinition(ZEDB_Txn& txn);
    void CollectClusterKey();
    // For a table: the dictionary statistics after ANALYZE (ZELS_W_ANALYZE),
    // else the tool's own measurement (ZELS_W_OWN_STATS). Views get none.
    void CollectStats();
    void CollectANAStats();
    // The own measurement on the target (ZEVL_CvnVolume): a sample of
    // analysis_row_limit rows with ZELS_W_ESTIMATE, else every row counted; the
    // columns' distinct values with ZELS_W_TABLE_OPTION_1; then Calc_avg_row_len. A
    // count that failed (7123 pending) does not stop the table's collection.
    void CollectZEStats();
    // The table's indexes through an index template with the index flags
    // of Flags (none: nothing).
    void CollectIndexes();

    class MeasuredTable;
    // " CLUSTER c (k1, k2)" after a line break into clause; false (7807
    // signalled) when a key position has no column.
    bool Cluster_clause(ZEST_String& clause);
    // Whether an ALTER would write a physical attribute line.
    bool Has_physical_attributes();
    // Whether the table names a cluster (an empty or missing name is none).
    bool Clustered() const;

    ZESG_CvnSegment m_segment;
    ZEST_String m_collectedTableType;
    // Texts the property page shows (owned, made by AttributesOnEdit).
    std::unique_ptr<ZEST_String> m_clusterText;
    std::unique_ptr<ZEST_String> m_maxextentsText;
};

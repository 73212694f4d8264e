// The clusters of a schema: ZECL_CvnCluster, a group of tables of the target
// database stored together by a common key, kept as a repository object of
// type 413 under its schema (its ZE_OBJECT row, its ZE_CLUSTER row, one
// ZE_CLUSTER_COLUMN row per key column, its segment and, for a user hash
// expression, a stored statement holding the expression), and
// ZECL_CvnCluster_column, one key column.
//
// Generic attributes: ZE_NUM_ATTR_01 Cluster_type, 02 Size, 03 Hash_keys,
// 04 Hash_type, 05 Hash_expression_id; ZE_STR_ATTR_01 Lschema_name,
// 02 Default_lschema_name, 04 Tablespace_name. ZE_CLUSTER holds Database,
// Lschema and ZE_NUM_01..05 Initrans, Maxtrans, Pctfree, Pctused, Segment_id.
#pragma once

#include <memory>

#include "zeco_schema_flags.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEVABaseType;
class ZEWR_Report_writer;

// The cluster kinds (Cluster_type).
enum zecl_type_t : long {
    ZECL_INDEX_CLUSTER = 1,
    ZECL_HASH_CLUSTER = 2,
};

class ZECL_CvnCluster_column : public ZEEL_Element {
public:
    // Numbers 0 but Precision and Scale -999; texts empty.
    ZECL_CvnCluster_column() = default;
    ZECL_CvnCluster_column(const ZECL_CvnCluster_column& other) = default;
    ZECL_CvnCluster_column& operator=(const ZECL_CvnCluster_column& other) = default;
    ~ZECL_CvnCluster_column() override = default;
    ZEEL_Element* Clone() const override { return new ZECL_CvnCluster_column(*this); }

    long Lschema() const { return m_lschema.Int(); }
    long Lschema(long v) { return Store(m_lschema, v); }
    long Parent() const { return m_parent.Int(); }
    long Parent(long v) { return Store(m_parent, v); }
    long Position() const { return m_position.Int(); }
    long Position(long v) { return Store(m_position, v); }
    long Datatype() const { return m_datatype.Int(); }
    long Datatype(long v) { return Store(m_datatype, v); }
    long Size() const { return m_size.Int(); }
    long Size(long v) { return Store(m_size, v); }
    long Precision() const { return m_precision.Int(); }
    long Precision(long v) { return Store(m_precision, v); }
    long Scale() const { return m_scale.Int(); }
    long Scale(long v) { return Store(m_scale, v); }
    // The text writers refuse more than 30 characters (7087).
    const ZEST_String& Column_name() const { return m_columnName; }
    const ZEST_String& Column_name(const ZEST_String& t);
    const ZEST_String& Lschema_name() const { return m_lschemaName; }
    const ZEST_String& Lschema_name(const ZEST_String& t);
    const ZEST_String& Table_name() const { return m_tableName; }
    const ZEST_String& Table_name(const ZEST_String& t);
    const ZEST_String& Cluster_name() const { return m_clusterName; }
    const ZEST_String& Cluster_name(const ZEST_String& t);

    ZEVA_Int* AddrLschema() { return &m_lschema; }
    ZEVA_Int* AddrParent() { return &m_parent; }
    ZEVA_Int* AddrPosition() { return &m_position; }
    ZEVA_Int* AddrDatatype() { return &m_datatype; }
    ZEVA_Int* AddrSize() { return &m_size; }
    ZEVA_Int* AddrPrecision() { return &m_precision; }
    ZEVA_Int* AddrScale() { return &m_scale; }
    ZEVA_Int* AddrNum01() { return &m_num01; }
    ZEVA_Int* AddrNum02() { return &m_num02; }
    ZEST_String* AddrColumn_name() { return &m_columnName; }

    // The ZE_CLUSTER_COLUMN row keyed by (Parent, Position), each in its own
    // repository transaction: insert; rewrite (no row: nothing changes);
    // read (no row: the members stay); delete (no row: 7013).
    void Insert();
    void Update();
    void Select();
    void Delete();
    // Appends the columns of the cluster Parent in position order.
    void LoadRepositoryColumns(ZELI_List& list);
    // From the target's dictionary, on a template carrying Lschema_name and
    // Cluster_name: the cluster's columns in column order with datatype,
    // size, precision and scale (positions 0: Insert numbers them) ...
    void CollectTargetClusterColumns(ZELI_List& list);
    // ... and, with Table_name too, the columns of that table which map to
    // the cluster key (their names only).
    void CollectTargetTableColumns(ZELI_List& list);
    // Appends the key column's line: its name as an SQL name padded to 40
    // characters, then its datatype.
    void Format(ZEST_String& text) const;

    // Deletes every column object of the list and empties it.
    static void Purge_list(ZELI_List& list);

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value.Set(static_cast<int32_t>(v));
        return value.Int();
    }

    ZEVA_Int m_lschema{0};
    ZEVA_Int m_parent{0};
    ZEVA_Int m_position{0};
    ZEVA_Int m_datatype{0};
    ZEVA_Int m_size{0};
    ZEVA_Int m_precision{-999};
    ZEVA_Int m_scale{-999};
    ZEVA_Int m_num01{0};
    ZEVA_Int m_num02{0};
    ZEST_String m_columnName;
    ZEST_String m_lschemaName;
    ZEST_String m_tableName;
    ZEST_String m_clusterName;
};

class ZECL_CvnCluster : public ZEOB_Base, public ZEEL_Element {
public:
    // The kinds of hash function (Hash_type) and the dictionary's FUNCTION
    // text of each.
    enum HashType : long {
        HASH_NONE = -1,
        HASH_COLUMN = 0,  // "COLUMN": the key column is the hash value
        HASH_DEFAULT = 1,  // "DEFAULT"
        HASH_EXPRESSION = 2,  // "HASH EXPRESSION": a user expression
        HASH_DEFAULT2 = 3,  // "DEFAULT2"
    };

    // Type 413, name limit 30, Cluster and Lschema missing, name "-999",
    // index cluster, Size -999, Hash_keys 0, hash type -1, no statement,
    // Initrans/Maxtrans/Pctfree/Pctused missing (shown as defaults),
    // Segment_id 0, Flags 0, Database 0, no columns.
    ZECL_CvnCluster();
    // Every field but the key columns, the segment and the display text.
    ZECL_CvnCluster(const ZECL_CvnCluster& other);
    // Frees the key columns.
    ~ZECL_CvnCluster() override;
    ZEEL_Element* Clone() const override { return new ZECL_CvnCluster(*this); }

    long Cluster() const { return Id(); }
    long Cluster(long id) { return Id(id); }
    long Lschema() const { return Parent(); }
    long Lschema(long id) { return Parent(id); }
    ZEOB_NUM_ATTRIBUTE(Cluster_type, 1, ZEOB_ANY, ZESC_MSG_CLUSTER_LABEL_TYPE, ZEUI_K_READONLY | ZEUI_K_DISPLAYER);
    ZEOB_NUM_ATTRIBUTE(Size, 2, ZEOB_ANY, ZESC_MSG_CLUSTER_LABEL_TYPE + 1, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Hash_keys, 3, ZEOB_ANY, ZESC_MSG_CLUSTER_LABEL_TYPE + 2, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Hash_type, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Hash_expression_id, 5, ZEOB_ANY, 0, 0);
    // The text writers refuse more than 30 characters (7087).
    ZEOB_STR_ATTRIBUTE(Lschema_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Tablespace_name, 4, 30, ZESC_MSG_CLUSTER_LABEL_TYPE + 9, ZEUI_K_READONLY);

    long Database() const { return m_database.Int(); }
    long Database(long v) { return Store(m_database, v); }
    long Initrans() const { return m_initrans.Int(); }
    long Initrans(long v) { return Store(m_initrans, v); }
    long Maxtrans() const { return m_maxtrans.Int(); }
    long Maxtrans(long v) { return Store(m_maxtrans, v); }
    long Pctfree() const { return m_pctfree.Int(); }
    long Pctfree(long v) { return Store(m_pctfree, v); }
    long Pctused() const { return m_pctused.Int(); }
    long Pctused(long v) { return Store(m_pctused, v); }
    long Segment_id() const { return m_segmentId.Int(); }
    long Segment_id(long v) { return Store(m_segmentId, v); }
    // The collect word (zeco_schema_flags.h: ZELS_W_OWN_STATS ..
    // ZELS_W_ESTIMATE, ZELS_W_CLUSTER_*), not stored.
    ZELS_CollectWord Flags() const { return m_flags; }
    ZELS_CollectWord Flags(ZELS_CollectWord v) { return m_flags = v; }
    ZELS_CollectWord FlagsOr(ZELS_CollectWord bits) { return m_flags |= bits; }
    long Flag_is_set(ZELS_CollectWord bits) const { return m_flags.Any(bits) ? 1 : 0; }
    const ZEST_String& Collected_function() const { return m_collectedFunction; }
    const ZEST_String& Hash_expression() const { return m_hashExpression; }
    // Sets the text and its length in characters.
    const ZEST_String& Hash_expression(const ZEST_String& t);
    long Hash_expression_length() const { return m_hashExpressionLength; }
    ZESG_CvnSegment& Segment() { return m_segment; }
    // The key columns in key order; the cluster frees them (Purge).
    ZELI_List& Columns() { return m_columns; }
    long Column_count() const { return m_columns.Count(); }

    ZEVA_Int* AddrCluster() { return AddrId(); }
    ZEVA_Int* AddrLschema() { return AddrParent(); }
    ZEVA_Int* AddrDatabase() { return &m_database; }
    ZEVA_Int* AddrInitrans() { return &m_initrans; }
    ZEVA_Int* AddrMaxtrans() { return &m_maxtrans; }
    ZEVA_Int* AddrPctfree() { return &m_pctfree; }
    ZEVA_Int* AddrPctused() { return &m_pctused; }
    ZEVA_Int* AddrSegment_id() { return &m_segmentId; }

    // ---- Repository operations (own transaction each; inside a caller's
    // they only count).
    // Validate; a hash expression that is unsafe to write into a script
    // (7805) or a hash cluster of type 2 without one is refused before
    // anything is stored; the expression of hash type 2 as a statement; the
    // ZE_OBJECT row (an existing one of this schema and name: 7058, or with
    // Mod 0x1 deleted first), the ZE_CLUSTER row, the key columns numbered
    // 1..n.
    void Insert();
    // Validate; the expression checked and stored again (the old statement
    // loses a reference); the ZE_OBJECT and ZE_CLUSTER rows; the key columns
    // by their positions (a column without a stored position is inserted
    // after the last one).
    void Update();
    // The status word and Segment_id.
    void UpdateSegment();
    // The ZE_OBJECT row of Cluster (7053 when missing), the ZE_CLUSTER row,
    // the segment of Segment_id, the key columns with Mod 0x4000 or hash type
    // 0, and the hash expression. A missing segment or statement is
    // tolerated with Mod 0x40 (Segment_id 0; hash type -1, no expression);
    // else its 7053 is passed on.
    void Select();
    // Cluster of this schema (Lschema) and name: 7053 when none; another
    // status than 7083 as ZEEX_Error. SelectByName then Selects.
    void SelectIdByName();
    void SelectByName();
    // In one transaction, from a private copy loaded with Mod 0x40: progress
    // 10155 when flag is not 0; the statement's reference; the ZE_CLUSTER row
    // (may be missing) and the key-column rows; the cluster's own index
    // (type 4, same schema and name); the object row and its user rules; the
    // segment row when Segment_id is not 0. The clustered tables stay.
    void Delete(long flag) override;
    // Appends the clusters of this schema (Lschema) in name order (with a
    // mask only those whose status shares a bit with it), each selected with
    // this object's Mod; progress 10153. The list does not own them: free
    // with Purge_list.
    void LoadRepositoryClusters(ZELI_List& list, long mask);
    // Frees the key columns and empties the list.
    void Purge();
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, else
    // Insert.
    void AddFromUI() override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }

    // ---- Collection from the target's dictionary (view names through the
    // target session, so a link is followed).
    // On a template carrying the schema: collects every cluster of
    // Lschema_name in name order, committing the repository every
    // commit_interval clusters.
    void CollectTargetClusters();
    // Collects the cluster named by Lschema_name and the name: a cluster not
    // yet stored gets its definition and key columns read (ZELS_W_CLUSTERS,
    // Mod 0x4000), a stored one without it is reloaded; progress 10154;
    // then, unless Flags has ZELS_W_CLUSTER_NO_STORE, Insert or Update and
    // the cluster's index.
    void Collect();
    // The statistics of a cluster: nothing is gathered.
    void CollectStats();

    // ---- DDL, validation, export and reports.
    // Appends the cluster's CREATE, ALTER or DROP CLUSTER statement as
    // zesm_status of Mod and Status asks (64: nothing). A CREATE without key
    // columns writes nothing and leaves message 7806 pending. The text
    // starts with a line break; the left margin is as on entry.
    void Format(ZEST_String& text);
    // Acts only when status bit 0x1 is set: clears it; an empty owner takes
    // Default_lschema_name, two different ones are 7070 as
    // ZEEX_CollectionAborted (always passed on); a cluster without key
    // columns: 7806; the segment row is looked up, or inserted, and linked.
    // Other failures set bit 0x1 again here and on the schema's row and are
    // passed on unless Mod has 0x40.
    void Validate() override;
    // Selects, marks and stores again through Update every cluster of the
    // schema whose status shares a bit with mask (0: all), in name order,
    // committing the repository before every commit_interval-th one.
    void ValidateRepositoryClusters(long mask);
    // The formatted statement within margins 0 and 76 when there is one,
    // then the user rules with Mod 0x80.
    void Export(ZEWR_Report_writer& writer);
    using ZEOB_Base::Export;
    // Export of every cluster of the schema in name order; this object is
    // the cursor (its Mod governs the selects).
    void ExportRepositoryClusters(ZEWR_Report_writer& writer);
    // The property page: the header attributes, then the cluster's values,
    // all read-only.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    // The displayed cluster type: 10185 index, 10186 hash, else 10184.
    static void DisplayType(ZEVABaseType* value, ZEST_String& text);
    // The cluster section of the schema report: its page, title, heading
    // and a summary of each cluster of the schema (this object the cursor).
    void WriteClusters(ZEWR_Report_writer& writer);
    // One cluster's lines: name and type on the first, one key column with
    // its datatype per line, a blank line after.
    void Cluster_Summary(ZEWR_Report_writer& writer);

    static long HasContainers() { return 0; }
    static void Containers(long* list) { list[0] = 0; }
    static void RulesCategories(long* list);
    // Deletes every cluster of the list and empties it.
    static void Purge_list(ZELI_List& list);

    // The hash type of a dictionary FUNCTION text (exact; -1 for others).
    static long Hash_type_of(const ZEST_String& function);
    // 0 when the expression may stand after HASH IS in a script; else the
    // refusal (7805): a ";" or a line break outside quotes, or quotes that
    // do not close.
    static long Check_hash_expression(const ZEST_String& expression);

private:
    static long Store(ZEVA_Int& value, long v)
    {
        value.Set(static_cast<int32_t>(v));
        return value.Int();
    }
    void CollectSchema();
    void CollectHashExpression();
    void PerformAnalyze() { }
    void CollectZEStats() { }
    void CollectANAStats() { }
    // An unsafe expression of hash type 2: 7805 as ZEEX_Error.
    void Refuse_unsafe_hash() const;
    // The expression of hash type 2 as a statement of the session.
    void Store_hash_expression();
    // The cluster's index collected from the dictionary.
    void CollectIndex();

    ZEVA_Int m_database{0};
    ZEVA_Int m_initrans{-999};
    ZEVA_Int m_maxtrans{-999};
    ZEVA_Int m_pctfree{-999};
    ZEVA_Int m_pctused{-999};
    ZEVA_Int m_segmentId{0};
    ZELS_CollectWord m_flags;
    ZEST_String m_collectedFunction;
    ZEST_String m_hashExpression;
    long m_hashExpressionLength = 0;
    ZELI_List m_columns{ZELI_REFERENCE};
    ZESG_CvnSegment m_segment;
    std::unique_ptr<ZEST_String> m_maxextentsDisplay;
};

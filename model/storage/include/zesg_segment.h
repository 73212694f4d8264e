// ZESG_CvnSegment: the storage segment of one object of the target database
// inside a tablespace, a ZE_OBJECT row of type 501 under the tablespace's
// row. Tables, indexes and clusters embed one to describe their storage and
// point to its row through their Segment_id.
//
// Generic attributes: ZE_PARENT Tablespace, ZE_NAME Qualified_name (at most
// 65 characters), ZE_NUM_ATTR_01 Database, 02 Segment_type, 03 Size (2048-byte
// units), 04 Extents, 05 Storage (1: storage values read), 06..12 INITIAL,
// NEXT, MINEXTENTS, MAXEXTENTS (negative: UNLIMITED), PCTINCREASE, FREELISTS,
// FREELIST GROUPS, 13 RBS_Status, 14 RBS_Public, 15 RBS_Optimal;
// ZE_STR_ATTR_01 Tablespace_name, 02 Owner_name, 03 Segment_name (30 each).
//
// The segment knows nothing of the classes that own segments: when a
// segment of a table, index or cluster is deleted, the owner is unlinked
// through the hook its family installs (zesg_install_unlink).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeso_msgids.h"
#include "zest_string.h"
#include "zeva_int.h"

// The segment kinds (Segment_type).
enum zesg_type_t : long {
    ZESG_CLUSTER = 1,
    ZESG_INDEX = 2,
    ZESG_TABLE = 3,
    ZESG_ROLLBACK = 4,
    ZESG_DEFERRED_ROLLBACK = 5,
    ZESG_TEMPORARY = 6,
    ZESG_CACHE = 7,
};

// Unlinks the owner of a schema-object segment that is being deleted: the
// object of the schema `schema` named `name` (the segment's Segment_name)
// loses its Segment_id and is marked for validation. Nothing when there is
// no such object.
using zesg_unlink_t = void (*)(long schema, const ZEST_String& name);
// Installs the unlink hook of the owners of one segment kind (1 cluster,
// 2 index, 3 table); returns 1. The owning family calls it once when the
// library loads.
long zesg_install_unlink(long segment_type, zesg_unlink_t unlink);

class ZEWR_Report_writer;
class ZEDB_Values;
class ZEVAFloat;
struct ZEFM_ExtentSizes;

// The rollback-segment states (RBS_Status).
enum : long {
    ZESG_RBS_OFFLINE = 1,
    ZESG_RBS_ONLINE = 2,
    ZESG_RBS_INVALID = 3,
    ZESG_RBS_PARTLY_AVAILABLE = 4,
    ZESG_RBS_NEEDS_RECOVERY = 5,
};

class ZESG_CvnSegment : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 501, name limit 65, Database, Size, Extents and the storage values
    // missing (the storage values shown as defaults), Storage 0, kind 0.
    ZESG_CvnSegment();
    // Every column value and the collected texts; not the display text.
    ZESG_CvnSegment(const ZESG_CvnSegment& other);
    ~ZESG_CvnSegment() override = default;
    ZEEL_Element* Clone() const override { return new ZESG_CvnSegment(*this); }

    long Tablespace() const { return Parent(); }
    long Tablespace(long id) { return Parent(id); }
    const ZEST_String& Qualified_name() const { return Name(); }
    ZEOB_NUM_ATTRIBUTE(Database, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Segment_type, 2, ZEOB_ANY, ZESO_MSG_LABEL_SEGMENT_KIND, ZEUI_K_READONLY | ZEUI_K_DISPLAYER);
    ZEOB_NUM_ATTRIBUTE(Size, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Extents, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Storage, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Storage_initial, 6, ZEOB_ANY, ZESO_MSG_LABEL_INITIAL, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_next, 7, ZEOB_ANY, ZESO_MSG_LABEL_NEXT, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_minextents, 8, ZEOB_ANY, ZESO_MSG_LABEL_MINEXTENTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_maxextents, 9, ZEOB_ANY, ZESO_MSG_LABEL_MAXEXTENTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_pctincrease, 10, ZEOB_ANY, ZESO_MSG_LABEL_PCTINCREASE, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_freelists, 11, ZEOB_ANY, ZESO_MSG_LABEL_FREELISTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_freelist_groups, 12, ZEOB_ANY, ZESO_MSG_LABEL_FREELIST_GROUPS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(RBS_Status, 13, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(RBS_Public, 14, ZEOB_ANY, ZESO_MSG_LABEL_PUBLIC, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(RBS_Optimal, 15, ZEOB_ANY, ZESO_MSG_LABEL_OPTIMAL, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE(Tablespace_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Owner_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Segment_name, 3, 30, 0, 0);

    // The dictionary's SEGMENT_TYPE and rollback-segment STATUS as read by
    // the last collection (not stored).
    const ZEST_String& Collected_segment_type() const { return m_collectedType; }
    const ZEST_String& Collected_rbs_status() const { return m_collectedRbsStatus; }
    ZEST_String* AddrCollected_segment_type() { return &m_collectedType; }
    ZEST_String* AddrCollected_rbs_status() { return &m_collectedRbsStatus; }

    ZEVA_Int* AddrTablespace() { return AddrParent(); }
    ZEST_String* AddrQualified_name() { return AddrName(); }

    // The seven storage values as every dictionary view lists them
    // (DBA_SEGMENTS, DBA_TABLES, DBA_INDEXES, DBA_CLUSTERS) and a STORAGE
    // clause writes them: the column, the value it ends in and the clause's
    // keyword, in this order. INITIAL and NEXT are bytes of any
    // size: they are fetched into a ZEFM_ExtentSizes (extent), whose Store
    // keeps them in the segment when the repository holds them; the others
    // straight into their value (extent null). An older dictionary has only
    // the first kStorageWithoutFreelists (no FREELISTS, FREELIST_GROUPS).
    struct StorageColumn {
        const char* column;
        ZEVA_Int* (ZESG_CvnSegment::*value)();
        ZEVAFloat ZEFM_ExtentSizes::*extent;
        const char* clause;
    };
    static const std::array<StorageColumn, 7> kStorageColumns;
    static constexpr std::size_t kStorageWithoutFreelists = 5;
    // The first n storage columns for a select list ("INITIAL_EXTENT, ...").
    static std::string StorageColumnList(std::size_t n = kStorageColumns.size());
    // Appends the first n storage values to a select's results, in the order
    // of the columns: INITIAL and NEXT into extents (the caller stores them
    // after the fetch), the others into this segment.
    void AddStorageValues(ZEDB_Values& results, ZEFM_ExtentSizes& extents, std::size_t n = kStorageColumns.size());

    // 1 for a segment of a cluster, index or table (kinds 1, 2, 3), else 0.
    long Is_schema_object_segment() const;
    // The name: Owner_name "." Segment_name "_" CLU/IDX/TBL for a schema
    // object's segment, else Segment_name; longer than 65: 7087.
    void Set_qualified_name();

    // Every column of the row of Id; no row: warning 7053.
    void Select();
    // By Tablespace (parent) and name (7053; any other status thrown);
    // SelectByName then reads the row.
    void SelectIdByName();
    void SelectByName();
    // SelectIdBySchemaObject, any status but 7083 thrown, then Select.
    void SelectBySchemaObject();
    // On a template (Tablespace, Type): appends the tablespace's segments in
    // name order with the template's Mod (status mask), by reference.
    void LoadRepositorySegments(ZELI_List& list, long mask);
    // from_target: the row of SYS.DBA_SEGMENTS of owner, name and tablespace
    // (none: the fetch status thrown). Then Storage 1, the kind from the
    // collected SEGMENT_TYPE (an unknown text keeps the kind), and for a
    // rollback segment its owner ("PUBLIC": RBS_Public 1) and state from
    // SYS.DBA_ROLLBACK_SEGS (no row: nothing changes). Writes nothing.
    void Collect(ze_bool_t from_target);
    // Appends every segment of the target's tablespace Tablespace_name as
    // copies of this template, collected, by reference. Writes nothing.
    void CollectTargetSegments(ZELI_List& list);
    // The same segments, each handed to sink once collected and freed after
    // it, so that memory does not grow with their number (sink writes them);
    // the rollback segments, which read their state with statements of
    // their own, once the others are read.
    void CollectTargetSegments(const std::function<void(ZESG_CvnSegment&)>& sink);
    // Appends the rollback segment's statement as zesm_status of Mod and
    // Status asks: DROP, CREATE [PUBLIC] ROLLBACK SEGMENT with TABLESPACE
    // and STORAGE; nothing for a change or no action. Progress 10037.
    void Format_RBS(ZEST_String& text);
    // Writes a rollback segment's statement (other kinds: none) and, with
    // Mod 0x80, the segment's user rules.
    void Export(ZEWR_Report_writer& writer);
    // On a template (Database, Mod): exports the rollback and deferred
    // rollback segments of the database in position order.
    void ExportRepositoryRBSs(ZEWR_Report_writer& writer);
    // The kind's display text (messages 10039..10046) of the value.
    static void Display_type(ZEVABaseType* value, ZEST_String& text);
    // Header attributes, the kind, RBS_Public of a rollback segment, the
    // storage values (read-only; an unlimited MAXEXTENTS as text 10054) and
    // RBS_Optimal of a rollback segment.
    void AttributesOnEdit(long adding) override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, Insert.
    void AddFromUI() override;
    // The kind of a SEGMENT_TYPE text; 0 for a text outside the kinds.
    static long Kind_of(const ZEST_String& text);
    // The RBS_Status of a STATUS text; 0 for a text outside the states.
    static long Rbs_status_of(const ZEST_String& text);
    // Validate, Set_qualified_name; with Mod bit 0x1 an existing row of the
    // same tablespace and name is deleted first; then ZEOB_Base::Insert (a
    // duplicate: 7058). No transaction of its own beyond ZEOB_Base's.
    void Insert();
    // Finds the segment row of a table, index or cluster: the tablespace
    // (Database, type 500, Tablespace_name) becomes the parent, then the
    // segment of that tablespace with the qualified name gives the id.
    // Returns 7083 when the segment row exists, else the status of the
    // lookup that found nothing (7053). Throws nothing for a missing row.
    long SelectIdBySchemaObject();
    // Appends the STORAGE clause (with "DEFAULT " when default_form is not
    // 0) of the values that are set; nothing when Storage is 0.
    void Format_storage_clause(ZEST_String& text, long default_form);
    // In a read-write transaction: reads the stored segment; a segment of a
    // schema object marks its schema (Database, type 400, Owner_name)
    // invalid and unlinks its owner through the kind's hook; then deletes
    // the row and its user rules. The argument is not used.
    void Delete(long flag) override;
    // When status bit 0x1 is set: clears it, sets the qualified name (so
    // that messages name the segment) and, without a tablespace (Parent
    // missing), finds the tablespace row by name (none: 7073), an empty
    // Tablespace_name taken from the owner's default tablespace (a user
    // row of the database; none: 7073). A failure marks the segment and its
    // parent invalid and is rethrown unless Mod has 0x40.
    void Validate() override;

    // Deletes every segment of the list and empties it.
    static void Purge_list(ZELI_List& list);
    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {501, 0}); }

private:
    // Tablespace_name from the owner's user row when it is empty; returns
    // the lookup status (7083 when there is nothing to look up).
    long Default_tablespace_of_owner();
    // Reads the rows of the target's tablespace Tablespace_name in owner and
    // name order, each as a copy of this template with its sizes stored (a
    // size the repository cannot hold: left out by name), handed to
    // row_read; not yet collected.
    void ReadTargetSegments(const std::function<void(std::unique_ptr<ZESG_CvnSegment>)>& row_read);

    ZEST_String m_collectedType;
    ZEST_String m_collectedRbsStatus;
    std::unique_ptr<ZEST_String> m_unlimitedText;
};

// ZETS_CvnTablespace: a tablespace of the target database, a ZE_OBJECT row
// of type 500 under the database plus its ZE_TABLESPACE row (dedicated type
// and recommended default storage), with its datafiles (type 503) and
// segments (type 501) as children.
//
// Columns: ZE_NAME (30), ZE_POSITION the order of collection, ZE_NUM_ATTR_01
// Flags (0x1 online, 0x2 read only, 0x4 permanent; 0x5 new), 02 Storage (1:
// the default storage is known), 03..09 the default INITIAL, NEXT,
// MINEXTENTS, MAXEXTENTS (negative: unlimited), PCTINCREASE, FREELISTS,
// FREELIST GROUPS, 12 Dedicated_type (also ZE_DEDICATED_TYPE), 15
// Changed_flags (0x1 contents, 0x2 default storage to change).
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeso_msgids.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZESG_CvnSegment;
class ZEWR_Report_writer;

// The bits of Segment_types by segment kind.
enum : long {
    ZETS_SEG_OTHER = 0x1,
    ZETS_SEG_ROLLBACK = 0x2,
    ZETS_SEG_TEMPORARY = 0x4,
    ZETS_SEG_CLUSTER = 0x8,
    ZETS_SEG_INDEX = 0x10,
    ZETS_SEG_TABLE = 0x20,
};

// The bits of Flags.
enum : long {
    ZETS_ONLINE = 0x1,
    ZETS_READ_ONLY = 0x2,
    ZETS_PERMANENT = 0x4,
};

class ZETS_CvnTablespace : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 500, name limit 30, Flags 0x5, storage values missing (shown as
    // defaults), recommendations missing, counts 0, no children,
    // Include_segments 1.
    ZETS_CvnTablespace();
    // The ZEOB_Base part, Segment_types, Include_segments, the collected
    // texts and the recommendations (a missing one stays missing); counts
    // 0, no children.
    ZETS_CvnTablespace(const ZETS_CvnTablespace& other);
    // Purges the children.
    ~ZETS_CvnTablespace() override;
    ZEEL_Element* Clone() const override { return new ZETS_CvnTablespace(*this); }

    ZEOB_NUM_ATTRIBUTE(Flags, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Storage, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Storage_initial, 3, ZEOB_ANY, ZESO_MSG_LABEL_TS_INITIAL, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_next, 4, ZEOB_ANY, ZESO_MSG_LABEL_TS_NEXT, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_minextents, 5, ZEOB_ANY, ZESO_MSG_LABEL_TS_MINEXTENTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_maxextents, 6, ZEOB_ANY, ZESO_MSG_LABEL_TS_MAXEXTENTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_pctincrease, 7, ZEOB_ANY, ZESO_MSG_LABEL_TS_PCTINCREASE, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_freelists, 8, ZEOB_ANY, ZESO_MSG_LABEL_TS_FREELISTS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Storage_freelist_groups, 9, ZEOB_ANY, ZESO_MSG_LABEL_TS_FREELIST_GROUPS, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE(Dedicated_type, 12, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Changed_flags, 15, ZEOB_ANY, 0, 0);
    long Recom_Storage_initial() const { return m_recom[0].Int(); }
    long Recom_Storage_initial(long v) { return Recom(0, v); }
    long Recom_Storage_next() const { return m_recom[1].Int(); }
    long Recom_Storage_next(long v) { return Recom(1, v); }
    long Recom_Storage_pctincrease() const { return m_recom[2].Int(); }
    long Recom_Storage_pctincrease(long v) { return Recom(2, v); }
    long Recom_Storage_minextents() const { return m_recom[3].Int(); }
    long Recom_Storage_minextents(long v) { return Recom(3, v); }
    long Recom_Storage_maxextents() const { return m_recom[4].Int(); }
    long Recom_Storage_maxextents(long v) { return Recom(4, v); }
    long Segment_types() const { return m_segmentTypes; }
    long Segment_types(long v) { return m_segmentTypes = v; }
    long Include_segments() const { return m_includeSegments; }
    long Include_segments(long v) { return m_includeSegments = v; }
    const ZEST_String& Collected_status() const { return m_collectedStatus; }
    const ZEST_String& Collected_contents() const { return m_collectedContents; }
    ZELI_List* Datafiles() { return &m_datafiles; }
    ZELI_List* Segments() { return &m_segments; }
    long Datafile_count() const { return m_datafiles.Count(); }
    // The count of GetSegmentInfo when above 0, else the list's.
    long Segment_count() const { return m_segmentCount.Int() > 0 ? m_segmentCount.Int() : m_segments.Count(); }
    long System_segment_count() const { return m_systemCount.Int(); }

    ZEVA_Int* AddrRecom_Storage_initial() { return &m_recom[0]; }
    ZEVA_Int* AddrRecom_Storage_next() { return &m_recom[1]; }
    ZEVA_Int* AddrRecom_Storage_pctincrease() { return &m_recom[2]; }
    ZEVA_Int* AddrRecom_Storage_minextents() { return &m_recom[3]; }
    ZEVA_Int* AddrRecom_Storage_maxextents() { return &m_recom[4]; }
    ZEST_String* AddrCollected_status() { return &m_collectedStatus; }
    ZEST_String* AddrCollected_contents() { return &m_collectedContents; }

    long FlagsSet(long bits) { return Flags(Flags() | bits); }
    long FlagsClear(long bits) { return Flags(Flags() & ~bits); }
    long Flag_is_set(long bits) const { return Flags() & bits; }
    long Changed_flag_is_set(long bits) const { return Changed_flags() & bits; }
    long SegmentTypesSet(long bits) { return m_segmentTypes |= bits; }
    long SegmentTypesClear(long bits) { return m_segmentTypes &= ~bits; }
    long Segment_type_is_set(long bits) const { return m_segmentTypes & bits; }
    // The Segment_types bit of a segment kind.
    static long Segment_type_bit(long kind);

    // In one read-write transaction: Validate; with Mod 0x1 a stored
    // tablespace of the name is deleted first (its commits held: a failing
    // insert keeps it); the object row (7058) and the tablespace row; the
    // datafiles numbered from 1 and the segments (marked for validation,
    // with the tablespace's collected mark 0x800 when it has it) under the
    // new id.
    void Insert();
    // In one read-write transaction: progress 10007 when progress is
    // non-zero; the datafiles and segments (DeleteByParent: their interval
    // commits), the tablespace row, the object row and its user rules. A
    // missing tablespace row is already deleted.
    void Delete(long progress) override;
    // The rows by id (7053); the tablespace row (when there is one) gives
    // Dedicated_type and the recommendations. With Mod 0x4000 the datafile
    // list and (Include_segments) the segment list are emptied and loaded.
    void Select();
    void SelectIdByName();
    void SelectByName();
    // Validate, both rows rewritten; the children are not written.
    void Update();
    // Dedicated_type into both rows, without validation.
    void Update_dedicated_type();
    // For the analysis: the number of segment rows under the tablespace, the
    // bits of their kinds (ORed into Segment_types) and, when any is a
    // cluster, index or table segment, the number owned by SYSTEM.
    void GetSegmentInfo();
    // On a template (Parent, Type): appends the stored tablespaces in name
    // order with the template's Mod (status mask); progress 10005.
    void LoadRepositoryTablespaces(ZELI_List& list, long mask);
    // from_target: the row of SYS.DBA_TABLESPACES (a view without CONTENTS:
    // the query without it; no such tablespace: 7022 thrown). Then Storage
    // 1, Flags from the collected texts, and with Mod 0x4000 the datafiles
    // and (Include_segments) the segments collected into the lists (emptied
    // first). Writes nothing.
    void Collect(ze_bool_t from_target);
    // On a template (Parent, Status, Mod, Include_segments): every
    // tablespace of the target in name order, positions from 0, collected
    // and inserted, the repository committed after each; progress 10006.
    // The segments are inserted as they are read, after their tablespace:
    // memory does not grow with their number.
    void CollectTargetTablespaces();
    // Frees the datafiles and segments and empties both lists.
    void Purge();
    static void Purge_list(ZELI_List& list);

    // The edit page's attributes: the header ones (the name editable only
    // while adding), then read-only the default storage (a negative maximum
    // of extents shown as 10034) and the online, read-only and permanent
    // bits of Flags as true/false values. The display values belong to the
    // tablespace; a later call replaces them.
    void AttributesOnEdit(long adding) override;
    // The validation frame; a tablespace makes no checks of its own yet.
    void Validate() override;
    // The object row only.
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, Insert.
    void AddFromUI() override;

    // ---- Statements, validation and reset (zets_ddl.cpp).
    // Appends the statement (progress 10008): nothing for action 64;
    // "DROP TABLESPACE name;"; CREATE with its datafiles as quoted literals
    // ("'Unknown'" without one), each " SIZE nK" from the stored 2 KB units
    // when the tablespace exists in the target (a size 0: none), else the
    // placeholder 10023; the collected DEFAULT STORAGE, ONLINE/OFFLINE, READ
    // ONLY, TEMPORARY when Changed_flags 0x1 (made temporary) or not
    // permanent, else PERMANENT; ALTER with the recommended DEFAULT STORAGE
    // (Changed_flags 0x2, the values that are set) and TEMPORARY
    // (Changed_flags 0x1), nothing at all when there is nothing to change.
    void Format(ZEST_String& text);
    // The statement into a definition file; the user rules too with Mod
    // 0x80.
    void Export(ZEWR_Report_writer& writer);
    // On a template (Parent, Type, Mod): every tablespace of the database in
    // name order exported (its datafiles with Mod 0x4000, no segments).
    void ExportRepositoryTablespaces(ZEWR_Report_writer& writer);
    // The tablespaces ExportRepositoryTablespaces leaves out: those whose
    // recommendation the analyst rejected.
    void LeaveOut(std::unordered_set<long> ids) { m_leftOut = std::move(ids); }
    // On a template: every tablespace (mask as zefm_load; progress 10009)
    // marked, validated and rewritten, each committed.
    void ValidateRepositoryTablespaces(long mask);
    // On a template: the analysis's recommendations undone: a tablespace
    // only recommended (CREATE) deleted, a changed one (ALTER) back to its
    // collected state, DROP untouched; commits every commit_interval.
    void ResetRepositoryTablespaces();
    // On a template (Parent, Mod): the tablespaces' section of a report
    // (title 10011; tablespaces only recommended for creation left out;
    // progress 10010), in name order.
    void WriteTablespaces(ZEWR_Report_writer& writer);
    // The lines of this tablespace in the section: its name and default
    // storage (7130 for a missing number, 10021 for unlimited extents),
    // its datafiles two to an entry, a blank line.
    void Tablespaces_Summary(ZEWR_Report_writer& writer);
    // On a template (Parent the database, Mod): the tablespace file on a
    // writer not yet open: the standard header (title 10022, session,
    // database), then ExportRepositoryTablespaces. Closes the writer.
    void Implement(ZEWR_Report_writer& writer);

    static long HasContainers() { return 1; }
    static void Containers(long* array) { LoadObjectList(array, {503, 501, 0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {9998, 500, 501, 503, 0}); }

private:
    // The tablespace row of a tablespace: its dedicated type and the
    // recommended default storage.
    struct Tablespace_row {
        ZEVA_Int dedicated;
        ZEVA_Int recom[5];
    };
    // The tablespace rows of the ids that have one, by id, read in batches.
    static std::unordered_map<long, Tablespace_row> Tablespace_rows(const std::vector<long>& ids);
    long Recom(int n, long v);
    // Inserts a segment of this tablespace (inserted already): its
    // database, tablespace and name, marked for validation with the
    // tablespace's collected mark 0x800 when it has it.
    void Insert_segment(ZESG_CvnSegment& segment);
    // Flags from Collected_status and Collected_contents.
    void Set_flags_from_texts();

    ZEVA_Int m_recom[5];
    ZEVA_Int m_segmentCount{0};
    ZEVA_Int m_systemCount{0};
    long m_segmentTypes = 0;
    long m_includeSegments = 1;
    ZEST_String m_collectedStatus;
    ZEST_String m_collectedContents;
    ZELI_List m_datafiles{ZELI_REFERENCE};
    ZELI_List m_segments{ZELI_REFERENCE};
    // The edit page's display values (AttributesOnEdit).
    std::unique_ptr<ZEST_String> m_unlimitedText;
    std::unique_ptr<ZEVA_Int> m_flagValues[3];
    std::unordered_set<long> m_leftOut;
};

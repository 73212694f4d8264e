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

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_base.h"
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

class ZESG_CvnSegment : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 501, name limit 65, Database, Size, Extents and the storage values
    // missing (the storage values shown as defaults), Storage 0, kind 0.
    ZESG_CvnSegment();
    ZESG_CvnSegment(const ZESG_CvnSegment& other);
    ~ZESG_CvnSegment() override = default;
    ZEEL_Element* Clone() const override { return new ZESG_CvnSegment(*this); }

    long Tablespace() const { return Parent(); }
    long Tablespace(long id) { return Parent(id); }
    const ZEST_String& Qualified_name() const { return Name(); }
    long Database() const { return NumAttr(1); }
    long Database(long v) { return NumAttr(1, v); }
    long Segment_type() const { return NumAttr(2); }
    long Segment_type(long v) { return NumAttr(2, v); }
    long Size() const { return NumAttr(3); }
    long Size(long v) { return NumAttr(3, v); }
    long Extents() const { return NumAttr(4); }
    long Extents(long v) { return NumAttr(4, v); }
    long Storage() const { return NumAttr(5); }
    long Storage(long v) { return NumAttr(5, v); }
    long Storage_initial() const { return NumAttr(6); }
    long Storage_initial(long v) { return NumAttr(6, v); }
    long Storage_next() const { return NumAttr(7); }
    long Storage_next(long v) { return NumAttr(7, v); }
    long Storage_minextents() const { return NumAttr(8); }
    long Storage_minextents(long v) { return NumAttr(8, v); }
    long Storage_maxextents() const { return NumAttr(9); }
    long Storage_maxextents(long v) { return NumAttr(9, v); }
    long Storage_pctincrease() const { return NumAttr(10); }
    long Storage_pctincrease(long v) { return NumAttr(10, v); }
    long Storage_freelists() const { return NumAttr(11); }
    long Storage_freelists(long v) { return NumAttr(11, v); }
    long Storage_freelist_groups() const { return NumAttr(12); }
    long Storage_freelist_groups(long v) { return NumAttr(12, v); }
    long RBS_Status() const { return NumAttr(13); }
    long RBS_Status(long v) { return NumAttr(13, v); }
    long RBS_Public() const { return NumAttr(14); }
    long RBS_Public(long v) { return NumAttr(14, v); }
    long RBS_Optimal() const { return NumAttr(15); }
    long RBS_Optimal(long v) { return NumAttr(15, v); }
    const ZEST_String& Tablespace_name() const { return StrAttr(1); }
    const ZEST_String& Tablespace_name(const ZEST_String& t) { return StrAttr(1, t); }
    const ZEST_String& Owner_name() const { return StrAttr(2); }
    const ZEST_String& Owner_name(const ZEST_String& t) { return StrAttr(2, t); }
    const ZEST_String& Segment_name() const { return StrAttr(3); }
    const ZEST_String& Segment_name(const ZEST_String& t) { return StrAttr(3, t); }

    ZEVA_Int* AddrTablespace() { return AddrParent(); }
    ZEST_String* AddrQualified_name() { return AddrName(); }
    ZEVA_Int* AddrDatabase() { return AddrNumAttr(1); }
    ZEVA_Int* AddrSegment_type() { return AddrNumAttr(2); }
    ZEVA_Int* AddrSize() { return AddrNumAttr(3); }
    ZEVA_Int* AddrExtents() { return AddrNumAttr(4); }
    ZEVA_Int* AddrStorage() { return AddrNumAttr(5); }
    ZEVA_Int* AddrStorage_initial() { return AddrNumAttr(6); }
    ZEVA_Int* AddrStorage_next() { return AddrNumAttr(7); }
    ZEVA_Int* AddrStorage_minextents() { return AddrNumAttr(8); }
    ZEVA_Int* AddrStorage_maxextents() { return AddrNumAttr(9); }
    ZEVA_Int* AddrStorage_pctincrease() { return AddrNumAttr(10); }
    ZEVA_Int* AddrStorage_freelists() { return AddrNumAttr(11); }
    ZEVA_Int* AddrStorage_freelist_groups() { return AddrNumAttr(12); }
    ZEVA_Int* AddrRBS_Status() { return AddrNumAttr(13); }
    ZEVA_Int* AddrRBS_Public() { return AddrNumAttr(14); }
    ZEVA_Int* AddrRBS_Optimal() { return AddrNumAttr(15); }
    ZEST_String* AddrTablespace_name() { return AddrStrAttr(1); }
    ZEST_String* AddrOwner_name() { return AddrStrAttr(2); }
    ZEST_String* AddrSegment_name() { return AddrStrAttr(3); }

    // 1 for a segment of a cluster, index or table (kinds 1, 2, 3), else 0.
    long Is_schema_object_segment() const;
    // The name: Owner_name "." Segment_name "_" CLU/IDX/TBL for a schema
    // object's segment, else Segment_name; longer than 65: 7087.
    void Set_qualified_name();

    // Every column of the row of Id; no row: warning 7053.
    void Select();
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
    // When status bit 0x1 is set: clears it and, without a tablespace
    // (Parent missing), finds the tablespace row by name (none: 7073). A
    // failure marks the segment and its parent invalid and is rethrown
    // unless Mod has 0x40.
    void Validate() override;

    // Deletes every segment of the list and empties it.
    static void Purge_list(ZELI_List& list);
};

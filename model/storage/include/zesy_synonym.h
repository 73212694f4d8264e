// ZESY_CvnSynonym: a synonym of the target database, a ZE_OBJECT row of type
// 504 under its schema (a private synonym) or of type 505 under the
// database (a PUBLIC synonym), naming another object by owner and name and,
// for a remote object, a database link.
//
// Columns: ZE_NAME the synonym (30), ZE_POSITION the order of collection,
// ZE_STR_ATTR_01 Parent_name (the owning schema; empty for PUBLIC), 02
// Ref_object_owner_name, 03 Ref_object_name, 04 Db_link (empty: local), 05
// Default_lschema_name (the schema it was collected or defined through);
// ZE_NUM_ATTR_01 Public (1 PUBLIC), 02 Database.
//
// A PUBLIC synonym has type 505 and the database as parent from the moment
// it is known to be PUBLIC (collection, construction with Public 1,
// validation); the list operations read the private synonyms of a schema
// with type 504 and the PUBLIC ones of the database with type 505.
//
// Name resolution: GetRefObjectInfo finds the referenced object in the
// repository; Follow walks a chain of synonyms to its end, for the table
// and function lookups.
#pragma once

#include <memory>
#include <vector>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeso_msgids.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

// The longest synonym chain a lookup follows.
constexpr int ZESY_MAX_HOPS = 32;

class ZESY_CvnSynonym : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 504, name limit 30, Public 0 (shown as yes/no), texts empty,
    // Flags 0, Lschema missing, the reference unresolved.
    ZESY_CvnSynonym();
    // The ZEOB_Base part, Flags, Lschema and the resolved reference; the
    // display values start empty.
    ZESY_CvnSynonym(const ZESY_CvnSynonym& other);
    ~ZESY_CvnSynonym() override = default;
    ZEEL_Element* Clone() const override { return new ZESY_CvnSynonym(*this); }

    ZEOB_STR_ATTRIBUTE(Parent_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Ref_object_owner_name, 2, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Ref_object_name, 3, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Db_link, 4, 30, ZESO_MSG_LABEL_DB_LINK, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 5, 30, 0, 0);
    long Public() const { return NumAttr(1); }
    // 1 also makes the synonym a PUBLIC one (type 505); 0 a private one.
    long Public(long v);
    ZEOB_NUM_ATTRIBUTE(Database, 2, ZEOB_ANY, 0, 0);
    ZEVA_Int* AddrPublic() { return AddrNumAttr(1); }

    // Collection flags (not stored): ZEFM_K_NEW, read from the target and
    // inserted by Collect; ZEFM_K_NO_STORE, Collect stores nothing.
    long Flags() const { return m_flags; }
    long Flags(long v) { return m_flags = v; }
    long FlagsOr(long bits) { return m_flags |= bits; }
    long FlagsClear(long bits) { return m_flags &= ~bits; }
    long Flag_is_set(long bits) const { return (m_flags & bits) > 0 ? 1 : 0; }
    // The schema whose private synonyms the list operations read.
    long Lschema() const { return m_lschema.Int(); }
    long Lschema(long v)
    {
        m_lschema = ZEVA_Int(static_cast<int32_t>(v));
        return v;
    }
    ZEVA_Int* AddrLschema() { return &m_lschema; }
    // The resolved reference (GetRefObjectInfo): owner and object ids, 0
    // when not resolved, and the object's type, -999 when not resolved.
    long Ref_object_owner() const { return m_refOwner; }
    long Ref_object() const { return m_refObject; }
    ze_type_t Ref_object_type() const { return m_refType; }

    // In one read-write transaction: the database link checked (message
    // 7090, nothing stored); Validate; an existing row of the parent, type
    // and name is deleted first with Mod 0x1 (progress for a private one),
    // else 7058; ZEOB_Base::Insert.
    void Insert();
    // The link checked, Validate, then ZEOB_Base::Update.
    void Update();
    // In one read-write transaction: the row re-read, progress (10231 or
    // 10237) when flag is non-zero, the row and its user rules.
    void Delete(long flag) override;
    // The row by id; a private synonym's Lschema becomes its parent.
    void Select();
    // By parent, type and name (7053; any other status thrown), then Select.
    void SelectByName();
    // One synonym read from the target: new to the repository (Flags 0x1
    // and Mod 0x4000 set) or reloaded from its row, its reference read
    // (CollectSchema), then stored unless Flags 0x2. A Parent_name
    // "PUBLIC" makes it PUBLIC (type 505 under Database) before its row is
    // looked for, so a stored PUBLIC synonym is found again.
    void Collect();
    // Only for a new synonym (Flags 0x1) whose reference the collection
    // loop has not read already: TABLE_OWNER, TABLE_NAME, DB_LINK
    // of SYS.DBA_SYNONYMS by name and Parent_name (no row: the status
    // thrown); a Parent_name "PUBLIC" then makes it PUBLIC.
    void CollectSchema();
    // Appends the stored synonyms in name order: with privates those of
    // Lschema (type 504), with publics those of Database (type 505); both
    // 0: nothing. The list is emptied first. mask as zefm_load; progress
    // 10229 / 10235.
    void LoadRepositorySynonyms(ZELI_List& list, long privates, long publics, long mask);
    // Every synonym of the target of Parent_name (owner non-zero) and of
    // PUBLIC (publics non-zero), in name order, each a copy of this loader
    // with its position from 0, collected; commits every commit_interval
    // synonyms; progress 10230 / 10236. A synonym whose link is no link
    // name is left out with message 7090 pending. Both 0: nothing.
    void CollectTargetSynonyms(long owner, long publics);
    // Appends the statement: nothing for action 64, a line break alone for
    // ALTER; DROP [PUBLIC] SYNONYM name; CREATE [PUBLIC] SYNONYM name, then
    // indented by 4 "FOR owner.object[@link];". Progress 10232 / 10238.
    void Format(ZEST_String& text);
    // The statement into a definition file (no user rules).
    void Export(ZEWR_Report_writer& writer);
    // The stored synonyms (as LoadRepositorySynonyms) exported in name
    // order.
    void ExportRepositorySynonyms(ZEWR_Report_writer& writer, long privates, long publics);
    static void Purge_list(ZELI_List& list);
    // The validation frame: a PUBLIC synonym takes type 505; a private one
    // 504, its empty Parent_name takes Default_lschema_name (a different
    // one: 7070, the collection aborted) and its empty reference owner too.
    void Validate() override;
    // The stored synonyms (as LoadRepositorySynonyms) re-validated and
    // rewritten; commits every commit_interval rows; progress 10233 /
    // 10239.
    void ValidateRepositorySynonyms(long privates, long publics, long mask);
    // Resolves the reference in the repository: the owner schema (type 400
    // under Database) and its child of that name, of any type; an owner
    // "PUBLIC" names a PUBLIC synonym of Database. Over a database link
    // nothing resolves (ids 0, type -999).
    void GetRefObjectInfo();
    // The type users see for the reference: GetRefObjectInfo's, with a view
    // shown as 407.
    ze_type_t Shown_ref_type();

    // The object that name reaches through synonyms seen from schema: a
    // private synonym of schema, else a PUBLIC synonym of database (0 or
    // missing: the schema row's parent), followed from synonym to synonym.
    // Returns the object's id and sets type; 0 (type -999) when there is no
    // synonym of that name, the chain leaves the repository (a link, an
    // owner not collected), comes back to a synonym it passed or is longer
    // than ZESY_MAX_HOPS.
    static long Follow(long schema, long database, const ZEST_String& name, ze_type_t* type);

    // Read-only: the referenced object (10247), its kind (10248), the link
    // (10249, when there is one).
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    // Status 0x1, Mod 0x40, Validate, 7042 when messages are pending, Insert.
    void AddFromUI() override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }

    // The report section of the private synonyms of a schema (Parent a
    // schema, type 504) or the PUBLIC synonyms of a database (Parent the
    // database, type 505): title, column headings, one line per synonym in
    // name order (progress 10234 / 10240).
    void WriteSynonyms(ZEWR_Report_writer& writer);
    // One line: the name, the referenced object, its kind.
    void Write_Synm_Summary(ZEWR_Report_writer& writer);

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {504, 0}); }

private:
    // The SQL name: owner-qualified for a private synonym, bare for PUBLIC.
    ZEST_String Sql_name() const;
    // The progress message of the private or the PUBLIC form.
    void Progress(long privateMessage, long publicMessage) const;
    // The ids of the stored synonyms of the list operations, in name order.
    std::vector<long> Ids(long privates, long publics) const;
    // 1 when Db_link is empty or a link name; else 0, message 7090 signalled
    // when signal is non-zero.
    long Link_is_valid(long signal) const;
    // Throws 7090 (ZEEX_Error) when the link is not a link name.
    void Check_link() const;

    long m_flags = 0;
    // Set by the collection loop, whose query read the reference already:
    // CollectSchema then has nothing to read.
    bool m_referenceRead = false;
    ZEVA_Int m_lschema{-999};
    long m_refOwner = 0;
    long m_refObject = 0;
    ze_type_t m_refType = -999;
    ZEST_String m_refText;
    ZEVA_Int m_refTypeShown{-999};
};

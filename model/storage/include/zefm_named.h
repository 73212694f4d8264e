// ZEFM_NamedObject: the shared part of the schema objects the repository
// knows by name and owner alone (stored functions, sequences): a hidden
// ZE_OBJECT row under its schema, collected from one dictionary view by
// owner, written as a bare CREATE or DROP statement.
//
// Columns: ZE_NAME the object (30), ZE_POSITION the order of collection,
// ZE_HIDDEN 1, ZE_STR_ATTR_01 Lschema_name (the owning schema), 02
// Default_lschema_name (the schema it was collected through), ZE_NUM_ATTR_01
// Database.
#pragma once

#include <memory>
#include <string>

#include "zeel_element.h"
#include "zefm_family.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEWR_Report_writer;

class ZEFM_NamedObject : public ZEOB_Base, public ZEEL_Element {
public:
    ~ZEFM_NamedObject() override = default;

    ZEOB_STR_ATTRIBUTE(Lschema_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Default_lschema_name, 2, 30, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Database, 1, ZEOB_ANY, 0, 0);

    // Collection flags (not stored): ZEFM_K_NEW, ZEFM_K_NO_STORE.
    long Flags() const { return m_flags; }
    long Flags(long v) { return m_flags = v; }
    long FlagsOr(long bits) { return m_flags |= bits; }
    long FlagsClear(long bits) { return m_flags &= ~bits; }
    long Flag_is_set(long bits) const { return m_flags & bits; }

    // In one read-write transaction: Validate; with Mod 0x1 a stored row of
    // the parent, type and name is deleted first (else 7058);
    // ZEOB_Base::Insert.
    void Insert();
    // The row by id.
    void Select();
    // By parent, type and name (7053; any other status thrown), then Select.
    void SelectByName();
    // Validate, then ZEOB_Base::Update.
    void Update();
    // One object read from the target: new (Flags 0x1, Mod 0x4000; an
    // existing row without Mod 0x1 is rewritten instead of inserted twice)
    // or reloaded from its row, then stored unless Flags 0x2.
    void Collect();
    // Nothing: only the name is collected.
    void CollectSchema() { }
    // Appends the statement: nothing for action 64 and for ALTER (there is
    // nothing to change); "\nCREATE <kind> owner.name;" or "\nDROP ...".
    void Format(ZEST_String& text);
    // The statement into a definition file; the user rules too with Mod
    // 0x80 when the family exports them.
    void Export(ZEWR_Report_writer& writer);
    // The validation frame: an empty Lschema_name takes
    // Default_lschema_name; a different one is 7070 (the collection
    // aborted).
    void Validate() override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }

protected:
    // Type, name limit 30, hidden; keyword is the statement's object word
    // ("FUNCTION "), rules whether Export writes the user rules.
    ZEFM_NamedObject(ze_type_t type, const char* keyword, bool rules);
    ZEFM_NamedObject(const ZEFM_NamedObject& other);

    // A copy of this object of the most derived class.
    std::unique_ptr<ZEFM_NamedObject> Copy() const;
    // On a loader (Parent, Type): appends the stored objects in order (mask
    // as zefm_load); the list is emptied first.
    void Load(ZELI_List& list, long mask, zefm_order_t order);
    // On a loader (Parent, Status, Mod, Flags, Lschema_name): every name the
    // query (one column, bind :1 = Lschema_name) returns, as a copy of the
    // loader with its position from 0, collected; commits every
    // commit_interval objects.
    void CollectTarget(const std::string& sql);
    // On a loader: the stored objects in name order, exported.
    void ExportRepository(ZEWR_Report_writer& writer);
    // On a loader: the stored objects (mask as zefm_load) marked, validated
    // and rewritten; commits every commit_interval rows.
    void ValidateRepository(long mask);
    // Deletes the objects of the list and empties it.
    static void Purge(ZELI_List& list);

private:
    const char* m_keyword;
    bool m_rules;
    long m_flags = 0;
};

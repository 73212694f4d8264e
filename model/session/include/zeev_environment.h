// The environment of a tuning session: ZEEV_Environment, an in-memory
// container (type 600, no row of its own, its id the session's) of the
// session's disks (ZEEV_Disk, type 602) and systems (ZEOB_HWEnvironment,
// type 601), which are ZE_OBJECT rows under the session. It loads, stores,
// deletes, exports, imports and reports them as one group.
//
// Disk columns: ZE_NAME logical location (its identity in the session),
// ZE_NUM_ATTR_01 disk type (1 read-write, 2 write-once), 02 size (MB),
// 03 percent available, 04 performance rating, ZE_STR_ATTR_06 physical
// location. GUI thread only.
#pragma once

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeob_attributes.h"

class ZEWR_Report_writer;

// Disk types.
using zeev_type_t = long;
constexpr zeev_type_t ZEEV_READ_WRITE = 1;
constexpr zeev_type_t ZEEV_WRITE_ONCE = 2;

// Flags bits: what Insert stores.
constexpr long ZEEV_K_DISKS = 0x1;
constexpr long ZEEV_K_SYSTEMS = 0x2;

class ZEEV_Disk : public ZEOB_Base, public ZEEL_Element {
public:
    // Base defaults, type 602, disk type 1, size, percent and rating 0, no
    // physical location.
    ZEEV_Disk();
    ZEEV_Disk(const ZEEV_Disk& other);
    ~ZEEV_Disk() override = default;
    ZEEL_Element* Clone() const override { return new ZEEV_Disk(*this); }

    ZEOB_NUM_ATTRIBUTE(Disk_type, 1, ZEOB_ANY, ZESS_MSG_LABEL_DISK_TYPE, ZEUI_K_LIST);
    ZEOB_NUM_ATTRIBUTE(Size, 2, zeob_range(0, -999), ZESS_MSG_LABEL_SIZE, ZEUI_K_TYPED);
    // Above 100: 7059 (value, "0", "100", text of 13047) and ZEEX_Error;
    // nothing stored.
    long Percent() const { return NumAttr(3); }
    long Percent(long v);
    // 1000 or more: 7059 (value, "0", "999", text of 13048).
    long Rating() const { return NumAttr(4); }
    long Rating(long v);
    // Trimmed of leading and trailing white space; empty then: 7036 and
    // ZEEX_Error; above 127 characters: 7087.
    const ZEST_String& Physical_location() const { return StrAttr(6); }
    const ZEST_String& Physical_location(const ZEST_String& text);
    ZEVA_Int* AddrPercent() { return AddrNumAttr(3); }
    ZEVA_Int* AddrRating() { return AddrNumAttr(4); }
    ZEST_String* AddrPhysical_location() { return AddrStrAttr(6); }

    // In a read-write transaction: with Mod bit 0x1 an existing disk of the
    // same parent and name (with its user rules) is deleted first; else a
    // duplicate is 7058.
    void Insert();
    // Progress 13000 when flag is not 0, then the row and its user rules.
    void Delete(long flag) override;
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    void AddFromUI() override { ZEOB_Base::Insert(); }

    static long HasContainers() { return 0; }
    static void Containers(long* list);
    static void RulesCategories(long* list);
    static void LoadDiskTypes(ZEUI_Attribute* attribute);
    // Deletes every disk of the list and empties it.
    static void Purge_list(ZELI_List& list);
};

class ZEEV_Environment : public ZEOB_Base {
public:
    // Type 600, the display name of kind 600, status 0x800, Parent 0, no
    // disks or systems, Flags 0.
    ZEEV_Environment();
    // The constructed state, then assignment from other.
    ZEEV_Environment(const ZEEV_Environment& other);
    // Copies Id, Parent, Status, Mod and Flags; empties this one's lists.
    ZEEV_Environment& operator=(const ZEEV_Environment& other);
    ~ZEEV_Environment() override;

    long Flags() const { return m_flags; }
    long Flags(long f) { return m_flags = f; }
    void FlagsOr(long f) { m_flags |= f; }
    void FlagsAnd(long f) { m_flags &= f; }
    long Flag_is_set(long mask) const { return (mask & m_flags) > 0 ? 1 : 0; }
    // In memory only; above 127 characters: 7087.
    const ZEST_String& UDR_file() const { return StrAttr(6); }
    const ZEST_String& UDR_file(const ZEST_String& t) { return StrAttr(6, t); }
    long Database() const { return Parent(); }
    long Database(long id) { return Parent(id); }
    long Verify() const { return m_verify; }
    long Verify(long v) { return m_verify = v; }
    ZELI_List& Disks() { return m_disks; }
    ZELI_List& Systems() { return m_systems; }
    long Disk_count() const { return m_disks.Count(); }

    // Stores the disks (Flags 0x1) and the systems (0x2) under Id, each
    // with this environment's Mod, in one read-write transaction.
    void Insert();
    // Deletes every disk and system row of the session (progress when flag
    // is not 0).
    void Delete(long flag) override;
    // The environment has no row of its own: nothing to delete by parent.
    void DeleteByParent(long flag) override;
    // Appends the stored disks and systems of Id to the lists.
    void Select();
    // Deletes the disks and systems held and empties both lists.
    void Purge();
    // The disk section of the session data report.
    void Disk_Summary(ZEWR_Report_writer& writer);

    // ---- Definition file (zeev_environment_file.cpp).
    // Writes the stored disks and systems of Id; with Mod bit 0x80 also the
    // UDR FILE line of a user-rule file (".kr"). Texts are quoted with
    // embedded quotes doubled; an empty physical location is left out.
    void Export(const ZEST_String& file) override;
    // Reads the file into the lists, then Insert, then the user-rule file
    // it names. Any failure (syntax 7064 or 7066, EXIT 7023, 7036, 7059, 7087)
    // ends the import with ZEEX_Warning of that status before anything is
    // stored.
    void Import(const ZEST_String& file);

    static long HasContainers() { return 1; }
    static void Containers(long* list);
    static void RulesCategories(long* list);

private:
    void Save_disks();
    void Save_systems();
    void Load_disks();
    void Load_systems();

    long m_verify = 0;
    ZELI_List m_disks{ZELI_REFERENCE};
    ZELI_List m_systems{ZELI_REFERENCE};
    long m_flags = 0;
};

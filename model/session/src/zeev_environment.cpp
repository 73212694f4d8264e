// ZEEV_Disk and ZEEV_Environment: the disk record with its checked setters,
// the environment's group operations on the disk and system rows of a
// session, and the disk section of the session data report.
#include "zeev_environment.h"

#include <string>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zess_rows.h"
#include "zeob_hwenvironment.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zess_report_section.h"
#include "zest_visible.h"
#include "zetx_catalogue.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"
#include "zewr_style.h"

namespace {

// 7059 with the value, the bounds and the attribute's name; ZEEX_Error.
[[noreturn]] void RangeError(long value, const char* low, const char* high, long name_id)
{
    zeex_signal_throw(ZESS_MSG_RANGE, value, ZEST_String(low), ZEST_String(high), zess_text(name_id));
}

const char kChildren[] = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2";

// The ids of the rows of a type under the parent, in the order the query
// returns them.
std::vector<long> ChildIds(long parent, ze_type_t type)
{
    // The ids are gathered and the stream is closed before the callers load the rows one by one,
    // so no row is read while this query is still open.
    std::vector<long> ids;
    ZEVA_Int p(parent), t(type), id(-999);
    ZEDB_ReadOnlyRepositoryTxn txn;
    // The stream keeps the lists: they must live until it is closed.
    ZEDB_Values binds{&p, &t};
    ZEDB_Values results{&id};
    txn.OpenStream(ZEST_String(kChildren), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id.Int());
    txn.CloseStream();
    txn.Commit();
    return ids;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZEEV_Disk

ZEEV_Disk::ZEEV_Disk()
{
    Type(ZE_K_OBJ_HW_DISK);
    Disk_type(ZEEV_READ_WRITE);
}

// Both bases are named because a hand-written copy constructor default-constructs any base it
// leaves out.
ZEEV_Disk::ZEEV_Disk(const ZEEV_Disk& other) : ZEOB_Base(other), ZEEL_Element(other) { }

// The check comes before the store, so a refused value leaves the old one in place: 100 is
// accepted, 101 throws.
long ZEEV_Disk::Percent(long v)
{
    if (v > 100)
        RangeError(v, "0", "100", ZESS_MSG_NAME_PERCENT);
    return NumAttr(3, v);
}

// 999 is the highest rating accepted; as in Percent(), a refused value changes nothing.
long ZEEV_Disk::Rating(long v)
{
    if (v >= 1000)
        RangeError(v, "0", "999", ZESS_MSG_NAME_RATING);
    return NumAttr(4, v);
}

// Blanks around the text are removed before the test, so a text of blanks alone is refused like an
// empty one, and the trimmed form is what gets stored.
const ZEST_String& ZEEV_Disk::Physical_location(const ZEST_String& text)
{
    ZEST_String trimmed(text);
    trimmed.Edit(ZEST_String::EditTrimTrailing | ZEST_String::EditTrimLeading);
    if (trimmed.IsEmpty())
        zeex_signal_throw(ZESS_MSG_EMPTY_VALUE, trimmed);
    return StrAttr(6, trimmed);
}

void ZEEV_Disk::Insert()
{
    zess_insert_replacing(*this);
}

void ZEEV_Disk::Delete(long flag)
{
    zess_delete_row(*this, flag, ZESS_MSG_DISK_DELETE);
}

void ZEEV_Disk::AttributesOnEdit(long adding)
{
    // The attributes are built anew on each call; without clearing them first, a second edit would
    // list them twice.
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(AddrPhysical_location(), ZESS_MSG_LABEL_PHYSICAL, 2, -999, -999);
    AddAttribute(AddrRating(), ZESS_MSG_LABEL_RATING, 2, 1, 999);
    AddAttribute(RowSize);
    AddAttribute(AddrPercent(), ZESS_MSG_LABEL_PERCENT, 2, 0, 100);
    AddAttribute(RowDisk_type)->Loader(LoadDiskTypes);
}

void ZEEV_Disk::LoadDiskTypes(ZEUI_Attribute* attribute)
{
    attribute->AddListValue(zess_text(ZESS_MSG_LIST_READ_WRITE), 1);
    attribute->AddListValue(zess_text(ZESS_MSG_LIST_WRITE_ONCE), 2);
}

void ZEEV_Disk::Containers(long* list)
{
    LoadObjectList(list, {});
}

void ZEEV_Disk::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_HW_DISK});
}

// The cast is unchecked, so the list may hold only ZEEV_Disk objects created with new. Pointers to
// them are invalid afterwards.
void ZEEV_Disk::Purge_list(ZELI_List& list)
{
    list.Purge([](ZEEL_Element* e) { delete static_cast<ZEEV_Disk*>(e); });
}

// ---------------------------------------------------------------------------
// ZEEV_Environment

ZEEV_Environment::ZEEV_Environment()
{
    Type(ZE_K_OBJ_ENVIRONMENT);
    ZEST_String name;
    zeut_symbol(ZE_K_OBJ_ENVIRONMENT, name);
    Name(name);
    Status(ZEOB_K_STATUS_COMMITTED);
    Parent(0);
}

// Delegating to the default constructor gives the assignment a fully built object to work on, with
// empty lists for its Purge().
ZEEV_Environment::ZEEV_Environment(const ZEEV_Environment& other) : ZEEV_Environment()
{
    *this = other;
}

// Copies the id, parent, status, modification mask and flags, but not the disks and systems: the
// target's own lists are emptied and the name is looked up again. Call Select() on the copy to
// load the stored rows.
ZEEV_Environment& ZEEV_Environment::operator=(const ZEEV_Environment& other)
{
    // Without this test, assigning an environment to itself would purge its own disks and systems.
    if (this == &other)
        return *this;
    Id(other.Id());
    Parent(other.Parent());
    Status(other.Status());
    Mod(other.Mod());
    m_flags = other.m_flags;
    Type(ZE_K_OBJ_ENVIRONMENT);
    ZEST_String name;
    zeut_symbol(ZE_K_OBJ_ENVIRONMENT, name);
    Name(name);
    Purge();
    return *this;
}

ZEEV_Environment::~ZEEV_Environment()
{
    Purge();
}

// The environment owns the elements of both lists, and each list is emptied by the class that
// knows the real type of its elements.
void ZEEV_Environment::Purge()
{
    ZEEV_Disk::Purge_list(m_disks);
    ZEOB_HWEnvironment::Purge_list(m_systems);
}

// Stores only the groups whose flag is set, so filled lists alone are not enough. The transaction
// here encloses those of the two save methods, so that disks and systems are stored together.
void ZEEV_Environment::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Flag_is_set(ZEEV_K_DISKS))
        Save_disks();
    if (Flag_is_set(ZEEV_K_SYSTEMS))
        Save_systems();
    txn.Commit();
}

void ZEEV_Environment::Save_disks()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    for (int32_t i = 0; i < m_disks.Count(); ++i) {
        auto* disk = static_cast<ZEEV_Disk*>(m_disks[i]);
        zeut_wip_message(ZESS_MSG_DISK_STORE, disk->Name());
        // A disk read from a definition file has no parent yet, so it is tied to the session here,
        // and it takes over the environment's modification mask before its row is written.
        disk->Parent(Id());
        disk->Mod(Mod());
        disk->Insert();
    }
    txn.Commit();
}

void ZEEV_Environment::Save_systems()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    for (int32_t i = 0; i < m_systems.Count(); ++i) {
        auto* system = static_cast<ZEOB_HWEnvironment*>(m_systems[i]);
        zeut_wip_message(ZESS_MSG_SYSTEM_STORE, system->Name());
        system->Parent(Id());
        system->Mod(Mod());
        system->Insert();
    }
    txn.Commit();
}

// Works on the stored rows through an empty disk and an empty system that carry only the parent
// id. It does not look at the group flags as Insert() does, and the lists in memory stay as they
// are.
void ZEEV_Environment::Delete(long flag)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEEV_Disk disk;
    disk.Parent(Id());
    disk.DeleteByParent(flag);
    ZEOB_HWEnvironment system;
    system.Parent(Id());
    system.DeleteByParent(flag);
    txn.Commit();
}

// The environment has no row of its own, so there is nothing to delete by parent.
void ZEEV_Environment::DeleteByParent(long) { }

// The load methods append to the lists, so start from an empty environment or call Purge() first;
// otherwise elements already present appear twice. One transaction spans both loads.
void ZEEV_Environment::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    Load_disks();
    Load_systems();
    txn.Commit();
}

void ZEEV_Environment::Load_disks()
{
    for (long id : ChildIds(Id(), ZE_K_OBJ_HW_DISK)) {
        // The unique_ptr frees the disk if reading its row throws. Only a fully loaded disk is
        // released to the list, which Purge() empties later.
        auto disk = std::make_unique<ZEEV_Disk>();
        disk->Id(id);
        disk->Parent(Id());
        disk->SelectById();
        m_disks.Append(disk.release(), ZELI_REFERENCE);
    }
}

void ZEEV_Environment::Load_systems()
{
    for (long id : ChildIds(Id(), ZE_K_OBJ_HW_SYSTEM)) {
        // Ownership passes to the list only after the row is read, as for the disks.
        auto system = std::make_unique<ZEOB_HWEnvironment>();
        system->Id(id);
        system->Parent(Id());
        system->SelectById();
        m_systems.Append(system.release(), ZELI_REFERENCE);
    }
}

void ZEEV_Environment::Containers(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_HW_DISK});
}

void ZEEV_Environment::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_ENVIRONMENT, ZE_K_OBJ_HW_DISK});
}

void ZEEV_Environment::Disk_Summary(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    const ZEST_String title = zess_text(ZESS_MSG_DISKS_TITLE);
    zess_clear_header_lines(writer);
    zess_begin_section(writer, title, title, 1);

    // Positions are 1-based and must not overlap: the first field covers columns 1 to 33 and the
    // second starts at 36, while the last one covers 110 to 129. A new entry also means raising
    // the 6 in the loop and in the style deletions below.
    const struct {
        long column, width, heading;
        zewr_field_just_t just;
    } columns[] = {{1, 33, ZESS_MSG_COL_LOGICAL, ZEWR_JUST_LEFT},   {36, 33, ZESS_MSG_COL_PHYSICAL, ZEWR_JUST_LEFT},
                   {70, 11, ZESS_MSG_COL_RATING, ZEWR_JUST_RIGHT},  {82, 15, ZESS_MSG_COL_SIZE, ZEWR_JUST_RIGHT},
                   {98, 11, ZESS_MSG_COL_PERCENT, ZEWR_JUST_RIGHT}, {110, 20, ZESS_MSG_COL_TYPE, ZEWR_JUST_LEFT}};
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    // Style 1 is the heading line and style 2 the data line. Both take position and width from the
    // same entry, which keeps headings above their data. Field numbers start at 1, hence the index
    // f - 1.
    for (int f = 1; f <= 6; ++f) {
        const auto& c = columns[f - 1];
        writer.Define_field(1, f, ZEWR_FT_STRING, -1, c.column, c.width, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE,
                            ZEWR_ATTR_UNDERSCORE);
        writer.Set(1, f, zess_text(c.heading));
        writer.Define_field(2, f, ZEWR_FT_STRING, -1, c.column, c.width, 0, 0, c.just, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    }
    // The heading is written before the rows are read, so a session without disks still gets a
    // section with its headings.
    writer.Write(1);
    Mod(ZEOB_K_MOD_DEPENDENTS);
    Select();
    for (int32_t i = 0; i < m_disks.Count(); ++i) {
        auto* disk = static_cast<ZEEV_Disk*>(m_disks[i]);
        zeut_wip_message(ZESS_MSG_DISK_REPORT, disk->Name());
        writer.Set(2, 1, zest_visible(disk->Name()));
        writer.Set(2, 2, zest_visible(disk->Physical_location()));
        writer.Set(2, 3, ZEST_String(std::to_string(disk->Rating()).c_str()));
        writer.Set(2, 4, ZEST_String(std::to_string(disk->Size()).c_str()));
        writer.Set(2, 5, ZEST_String(std::to_string(disk->Percent()).c_str()));
        // Every type other than write-once is reported as read-write.
        writer.Set(
            2, 6,
            zess_text(disk->Disk_type() == ZEEV_WRITE_ONCE ? ZESS_MSG_REPORT_WRITE_ONCE : ZESS_MSG_REPORT_READ_WRITE));
        writer.Write(2);
    }
    // The styles are removed at the end, each with its six fields, so that their numbers can be
    // defined afresh on the same writer.
    zess_delete_style(writer, 1, 6);
    zess_delete_style(writer, 2, 6);
    txn.Commit();
}

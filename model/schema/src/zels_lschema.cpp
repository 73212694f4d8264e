// ZELS_Lschema: the object, its lists and its repository rows (insertion of
// the schema with everything its lists hold, selection with the lists, the
// incomplete marks of the schema and of its tuning session). Its deletion is
// in zels_delete.cpp.
#include "zels_lschema.h"

#include <cassert>
#include <string>
#include <vector>

#include "zecl_cluster.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zeex_signal.h"
#include "zefn_function.h"
#include "zeid_index.h"
#include "zels_kinds.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_tunesession.h"
#include "zesc_ddl.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesg_segment.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zets_tablespace.h"
#include "zeut_utility.h"
#include "zeut_workbench.h"

namespace {

// Stores a schema with everything its lists hold, reads it back, and keeps the incomplete marks of
// the schema and its session. Work on the lists goes through order tables of kind bits: zels_kind
// turns a bit into a record whose function pointers store, load or purge that kind. Insert runs in
// three steps: the row with both marks set, the lists, then the clearing of the marks. The same
// class also serves as a database's database-wide group, which gets no row or marks of its own
// here.
const char kSchemasOfDatabase[] =
    "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC";
// Goes down two levels from :1, the session: its type 100 children, then their type 400 children,
// whose status is returned.
const char kSchemasOfSession[] = "SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_PARENT IN "
                                 "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = 100)";

const ZEST_String kEmpty("");

}  // namespace

ZELS_Lschema::ZELS_Lschema()
{
    Type(ZE_K_OBJ_LSCHEMA);
    NameLength(30);
}

// The position counters are not copied in the initializer list; Insert_row zeroes them before they
// are used.
ZELS_Lschema::ZELS_Lschema(const ZELS_Lschema& other) : ZEOB_Base(other), ZEEL_Element(other), m_flags(other.m_flags)
{
    zels_copy_lists(*this, other);
}

ZELS_Lschema::~ZELS_Lschema()
{
    Purge();
}

void ZELS_Lschema::Purge()
{
    for (long bit : ZELS_PURGE_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        // Each bit in the order table needs a kind with a purge function; a bit added without one
        // stops here in a debug build.
        assert(kind != nullptr && kind->purge != nullptr);
        kind->purge(*this);
    }
}

const ZEST_String& ZELS_Lschema::UDR_file(const ZEST_String& file)
{
    file.CheckCharCount(255);
    return AddrStrAttr(3)->Copy(file);
}

void ZELS_Lschema::Containers(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_TABLE, ZE_K_OBJ_VIEW, ZE_K_OBJ_INDEX, ZE_K_OBJ_CLUSTER, ZE_K_OBJ_SYNONYM, 0});
}

void ZELS_Lschema::RulesCategories(long* list)
{
    LoadObjectList(list,
                   {ZE_K_OBJ_COMMON, ZE_K_OBJ_LSCHEMA, ZE_K_OBJ_TABLE, ZE_K_OBJ_VIEW, ZE_K_OBJ_INDEX, ZE_K_OBJ_INDEX_EP,
                    ZE_K_OBJ_INDEX_PARAM, ZE_K_OBJ_INDEX_AN, ZE_K_OBJ_INDEX_COLUMN, ZE_K_OBJ_COLUMN,
                    ZE_K_OBJ_CONSTRAINT, ZE_K_OBJ_TRIGGER, ZE_K_OBJ_CLUSTER, ZE_K_OBJ_SYNONYM, 0});
}

// ---------------------------------------------------------------------------
// Insert

void ZELS_Lschema::Insert()
{
    // One transaction covers the row and the lists. Insert_done follows the commit because it
    // throws a warning when faults were counted, and what was stored must outlast that.
    ZEDB_ReadWriteRepositoryTxn txn;
    Insert_row();
    Insert_lists(Mod() | ZEOB_K_MOD_ADDED);
    txn.Commit();
    Insert_done();
}

void ZELS_Lschema::Insert_row()
{
    // Zeroed before the group's early return, since the group's lists are numbered from 0 as well.
    for (long& position : m_positions)
        position = 0;
    if (Is_database_wide())
        return;
    zeut_wip_message(ZESC_MSG_SCHEMA_INSERT, zesc_sql_name(Name()));
    if (Exists(0) && Mod_is_set(ZEOB_K_MOD_REPLACE))
        Delete(1);
    // Set before the base insert, so that the row does not start out looking complete.
    StatusOr(ZEOB_K_STATUS_INVALID | ZEOB_K_STATUS_INCOMPLETE);
    SetSessionIncomplete(1);
    ZEOB_Base::Insert();
}

void ZELS_Lschema::Insert_done()
{
    if (!Is_database_wide()) {
        // Must precede SetSessionIncomplete(0), which reads the status of the session's schemas
        // again: with this bit still stored, the session would keep its mark.
        Clear_status(ZEOB_K_STATUS_INCOMPLETE);
        SetSessionIncomplete(0);
        // After faults the INVALID bit stays, and Validate, which returns early without it, will
        // check the schema again.
        if (ZEMM_Message::FaultCount() == 0)
            Clear_status(ZEOB_K_STATUS_INVALID);
    }
    ThrowWhenPending();
    zeut_refresh();
}

long ZELS_Lschema::Next_position(const ZELI_List& list)
{
    // The list's index in m_lists picks its counter, so list must be an element of this object's
    // own array. For m_lists[2] the calls return 0, 1, 2 and so on from m_positions[2].
    return m_positions[&list - m_lists]++;
}

void ZELS_Lschema::Insert_lists(unsigned long w)
{
    for (long bit : ZELS_STORE_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->store != nullptr);
        // storeBits decides here, not the bit being walked, so a kind can be stored on account of
        // other flags.
        if (Flag_is_set(kind->storeBits))
            kind->store(*this, w);
        // Stands outside the test above: SYSTEM is added for segment kinds even when the
        // tablespaces themselves were not asked for.
        if (bit == ZELS_K_TABLESPACES && Flag_is_set(ZELS_K_SEGMENT_KINDS))
            Insert_tablespace("SYSTEM");
    }
}

void ZELS_Lschema::Insert_tablespace(const char* name)
{
    ZETS_CvnTablespace tablespace;
    tablespace.Parent(Database());
    tablespace.Name(ZEST_String(name));
    if (tablespace.Exists(0))
        return;
    auto* file = new ZEDF_CvnDatafile;
    file->Full_datafile_name(ZEST_String("UNKNOWN"));
    zesc_append(*tablespace.Datafiles(), file, ZELI_REFERENCE);
    tablespace.Insert();
}

long ZELS_Lschema::Keep_segment(ZESG_CvnSegment& segment, const ZEST_String& tablespace, const ZEST_String& owner,
                                const ZEST_String& name, long type)
{
    if (segment.Storage() == 0)
        return 0;
    segment.Database(Database());
    // The text "-999" stands for a missing tablespace name and becomes an empty one.
    segment.Tablespace_name(tablespace.View() == "-999" ? ZEST_String() : tablespace);
    segment.Owner_name(owner);
    segment.Segment_name(name);
    segment.Segment_type(type);
    // Preset so that the lookup's outcome can be told apart: a parent still -999 or 0 afterwards
    // means no tablespace was found. With tablespace "-999", the name is emptied, the first lookup
    // leaves the parent unset, the name becomes SYSTEM, and the second lookup runs once that
    // tablespace exists.
    segment.Parent(-999);
    long status = segment.SelectIdBySchemaObject();
    if (status != ZEDB_K_ROW && (segment.Parent() == -999 || segment.Parent() == 0)) {
        // The tablespace is not in the database (a schema read without its
        // database's file): it is added by name, as SYSTEM is.
        if (segment.Tablespace_name().IsEmpty() || segment.Tablespace_name().View() == "-999")
            segment.Tablespace_name(ZEST_String("SYSTEM"));
        // The temporary string gives a terminated copy of the view and lives until the call
        // returns.
        Insert_tablespace(std::string(segment.Tablespace_name().View()).c_str());
        status = segment.SelectIdBySchemaObject();
    }
    if (status != ZEDB_K_ROW) {
        segment.Insert();
        return segment.Id();
    }
    // A segment of that name is stored already (the database's collection):
    // the file's values replace its storage values, its size stays.
    ZESG_CvnSegment stored;
    stored.Id(segment.Id());
    // Reads the whole stored row first, so that the update changes only the storage values set
    // below.
    stored.Select();
    stored.Storage(1);
    stored.Storage_initial(segment.Storage_initial());
    stored.Storage_next(segment.Storage_next());
    stored.Storage_minextents(segment.Storage_minextents());
    stored.Storage_maxextents(segment.Storage_maxextents());
    stored.Storage_pctincrease(segment.Storage_pctincrease());
    stored.Storage_freelists(segment.Storage_freelists());
    stored.Storage_freelist_groups(segment.Storage_freelist_groups());
    stored.ZEOB_Base::Update();
    return segment.Id();
}

void ZELS_Lschema::ThrowWhenPending()
{
    if (ZEMM_Message::FaultCount() == 0)
        return;
    if (Is_database_wide())
        zeex_signal_throw<ZEEX_Warning>(ZESC_MSG_DATABASE_NOT_VALID);
    ZEST_String path;
    zeut_format_path(path, ZE_K_OBJ_LSCHEMA, Name(), kEmpty, kEmpty, kEmpty);
    zeex_signal_throw<ZEEX_Warning>(ZESC_MSG_NOT_VALID, path);
}

// ---------------------------------------------------------------------------
// Update, selection

void ZELS_Lschema::Update()
{
    ZEOB_Base::Update();
}

void ZELS_Lschema::Select()
{
    SelectById();
    // Without DEPENDENTS only the schema's own row is read, which is what Schema_Report relies on.
    if (!Mod_is_set(ZEOB_K_MOD_DEPENDENTS))
        return;
    // Flags plays no part here: each kind in the order table is loaded.
    for (long bit : ZELS_LOAD_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->load != nullptr);
        kind->load(*this);
    }
}

void ZELS_Lschema::SelectIdByName()
{
    zeob_require_row(SelectChildByNameType(1));
}

void ZELS_Lschema::SelectByName()
{
    SelectIdByName();
    Select();
}

void ZELS_Lschema::LoadRepositorySchemas(ZELI_List& list)
{
    // The ids are gathered first and the stream closed, so that each schema's Select, with queries
    // of its own, does not run inside the open stream.
    std::vector<long> ids;
    {
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int id;
        ZEDB_Values binds{AddrParent(), AddrType()};
        ZEDB_Values results{&id};
        txn.OpenStream(ZEST_String(kSchemasOfDatabase), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(id.Int());
        txn.CloseStream();
        txn.Commit();
    }
    for (long id : ids) {
        auto* schema = new ZELS_Lschema;
        schema->Mod(Mod());
        schema->Id(id);
        schema->Select();
        // The list may keep a clone and delete the original, so schema must not be used after this
        // call.
        zesc_append(list, schema, ZELI_DEFAULT_ACTION);
    }
}

// ---------------------------------------------------------------------------
// The incomplete marks

void ZELS_Lschema::SetSessionIncomplete(long on)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Database(), &hierarchy);
    ZEOB_Tunesession session;
    session.Id(hierarchy.ids[0]);
    // Read first, so that UpdateStatus writes the session's other status bits back unchanged.
    session.SelectStatus();
    // Setting the mark needs no query; clearing it does. If schema A is finished but schema B
    // still has the bit, a call with 0 leaves the session marked.
    bool mark = on != 0;
    if (!mark) {
        // Another schema of the session interrupted earlier keeps the mark.
        ZEVA_Int status;
        ZEDB_Values binds{session.AddrId()};
        ZEDB_Values results{&status};
        txn.OpenStream(ZEST_String(kSchemasOfSession), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            if (status.Int() & ZEOB_K_STATUS_INCOMPLETE)
                mark = true;
        txn.CloseStream();
    }
    if (mark)
        session.StatusOr(ZEOB_K_STATUS_INCOMPLETE);
    else
        session.StatusClear(ZEOB_K_STATUS_INCOMPLETE);
    session.UpdateStatus();
    txn.Commit();
}

long ZELS_Lschema::Test_incomplete(long quiet)
{
    // A separate object reads the stored status, leaving this object's own fields untouched.
    ZEOB_Base row;
    row.Id(Id());
    row.Type(ZE_K_OBJ_LSCHEMA);
    row.SelectById();
    if (!row.Status_is_set(ZEOB_K_STATUS_INCOMPLETE))
        return 0;
    ZEST_String phrase;
    zeut_get_name(ZE_K_OBJ_LSCHEMA, row.Name(), phrase);
    // With quiet 0 a marked schema ends in an exception; otherwise the same message is only
    // signalled and the caller gets 1.
    if (quiet == 0)
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_SCHEMA_INCOMPLETE, phrase);
    zemm_signal(ZESC_MSG_SCHEMA_INCOMPLETE, phrase);
    return 1;
}

void ZELS_Lschema::AddFromUI()
{
    StatusOr(ZEOB_K_STATUS_INVALID);
    ModOr(ZEOB_K_MOD_ADDED);
    Validate();
    ThrowWarningIfNotValid();
    Insert();
}

// ZEOB_Database: defaults, the repository operations of the database row and
// the collection of its values from the target database.
#include "zeob_database.h"

#include <memory>
#include <string>
#include <string_view>

#include "zedb_values.h"
#include "zeco_target.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeob_hierarchy.h"
#include "zeob_instance.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zess_parts.h"
#include "zest_visible.h"
#include "zetx_catalogue.h"
#include "zeut_workbench.h"

namespace {

// The database's flag bits of the database-wide group.

const char kTypeExists[] = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE=:2";
// Values are bound by number, not by where the marker stands in the text: :1 is the row id
// although it comes last. UpdateVstats must list its values in the order :1 to :10, so a column
// added here needs its value at the matching place there.
const char kUpdateVstats[] =
    "UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_01=:2,ZE_NAME=:3,ZE_STR_ATTR_02=:4,"
    "ZE_STR_ATTR_03=:5,ZE_STR_ATTR_04=:6,ZE_STR_ATTR_05=:7,ZE_NUM_ATTR_02=:8,ZE_NUM_ATTR_03=:9,"
    "ZE_NUM_ATTR_04=:10 WHERE ZE_ID=:1";

// The name in SQL form, for progress messages.
ZEST_String SqlName(const ZEST_String& name)
{
    ZEST_String out;
    zeob_sql_name(out, name);
    return out;
}

// Rewrites one column (:2) of the row :1 in a read-write transaction.
void UpdateColumn(const char* sql, ZEVA_Int* id, ZEEL_Element* value)
{
    // Commit is reached only when the update has returned; an exception leaves the function before
    // it.
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String(sql), ZEDB_Values{id, value});
    txn.Commit();
}

// The same for a text column: a missing text is stored as NULL.
void UpdateText(const char* sql, ZEVA_Int* id, const ZEST_String& text)
{
    // The converted text needs a local of its own because UpdateColumn takes an address, which
    // must stay valid until the update has run.
    ZEST_String stored = zeob_stored_text(text);
    UpdateColumn(sql, id, &stored);
}

}  // namespace

ZEOB_Database::ZEOB_Database()
{
    Type(ZE_K_OBJ_DATABASE);
    Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_DATABASE);
    NameLength(8);
    // A value of -999 marks a missing figure or text. Columns 3 and 4 hold hundredths, so their
    // marker is -999 * 100 = -99900. A plain -999 there would read as -9.99.
    NumAttr(1, 1);
    NumAttr(2, -999);
    NumAttrIs(3, ZEVA_K_SCALE2);
    NumAttrIs(4, ZEVA_K_SCALE2);
    NumAttr(3, -99900);
    NumAttr(4, -99900);
    for (int n = 1; n <= 5; ++n)
        StrAttr(n, ZEST_String("-999"));
}

// The flags and the verify switch belong to this class, so they are named here beside the base
// copy. A member added later must be added to this list too, or copies will not carry it.
ZEOB_Database::ZEOB_Database(const ZEOB_Database& other)
    : ZEOB_Base(other), m_flags(other.m_flags), m_verify(other.m_verify)
{ }

double ZEOB_Database::DegreeOfParallelism(long v)
{
    // Whole units are turned into the hundredths the column holds: 3 is kept as 300, and -999
    // becomes the missing marker -99900. The getter then gives the caller the value as now held.
    NumAttr(3, v * 100);
    return DegreeOfParallelism();
}

double ZEOB_Database::DegreeOfParallelism(double v)
{
    // The cast cuts toward zero instead of rounding, so 2.345 is held as 234 and reads back as
    // 2.34.
    NumAttr(3, static_cast<long>(v * 100));
    return DegreeOfParallelism();
}

double ZEOB_Database::ParallelPercentage(long v)
{
    // Same scaling as the degree, on column 4: 12 percent is held as 1200.
    NumAttr(4, v * 100);
    return ParallelPercentage();
}

double ZEOB_Database::ParallelPercentage(double v)
{
    NumAttr(4, static_cast<long>(v * 100));
    return ParallelPercentage();
}

// ---------------------------------------------------------------------------
// Repository

void ZEOB_Database::Insert()
{
    // The transaction is opened before a replaced database is deleted and committed after the new
    // row is in. The old one is deleted only if the modifiers ask for a replacement, and then with
    // everything below it.
    ZEDB_ReadWriteRepositoryTxn txn;
    if (Exists(0) && Mod_is_set(ZEOB_K_MOD_REPLACE))
        Delete(1);
    zeut_wip_message(ZESS_MSG_DB_INSERT, SqlName(Name()), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                     ZEST_String(""));
    ZEOB_Base::Insert();
    txn.Commit();
}

void ZEOB_Database::Update()
{
    // The row is looked up by parent and type, not by name, so a database whose name has changed
    // is still updated and not inserted a second time. The lookup also leaves the row's id in this
    // object for the base update.
    if (!TypeExists()) {
        Insert();
        return;
    }
    zeut_wip_message(ZESS_MSG_DB_UPDATE, SqlName(Name()));
    ZEOB_Base::Update();
}

long ZEOB_Database::TypeExists()
{
    // The parent must be set before this call, as it is half of the search key.
    ZEVA_Int type(ZE_K_OBJ_DATABASE);
    ZEVA_Int id(-999);
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(ZEST_String(kTypeExists), ZEDB_Values{AddrParent(), &type}, ZEDB_Values{&id});
    txn.Commit();
    // Any status other than a row counts as not found, and then the object keeps the id it had.
    if (status != ZEDB_K_ROW)
        return 0;
    Id(id.Int());
    return 1;
}

// Needs the id of the row. What lies below the database is found by that id as its parent, so it
// goes first and the row itself last.
void ZEOB_Database::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress)
        zeut_wip_message(ZESS_MSG_DB_DELETE, SqlName(Name()));
    // The kinds below the database delete themselves with their own
    // classes: the instances here; users, tablespaces, public synonyms and
    // schemas through the parts that installed their entries. Without the
    // schema part's entry a schema goes with its row and user rules.
    ZEOB_Instance instances;
    instances.Parent(Id());
    instances.DeleteByParent(progress);
    const ZESS_Parts& parts = zess_parts();
    if (parts.DeleteStorage != nullptr)
        parts.DeleteStorage(Id(), progress);
    if (parts.DeletePublicSynonyms != nullptr)
        parts.DeletePublicSynonyms(Id(), progress);
    if (parts.DeleteSchemas != nullptr) {
        parts.DeleteSchemas(Id(), progress);
    } else {
        // A plain base object serves as the search pattern here: its parent and type say which
        // rows DeleteByParent is to remove.
        ZEOB_Base schemas;
        schemas.Parent(Id());
        schemas.Type(ZE_K_OBJ_LSCHEMA);
        schemas.DeleteByParent(progress);
    }
    ZEOB_Base::Delete(1);
    txn.Commit();
}

void ZEOB_Database::UpdateDbName()
{
    // The name is bound directly, without the conversion of a missing text to NULL that UpdateText
    // makes for the other columns.
    UpdateColumn("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_NAME =:2 WHERE ZE_ID=:1", AddrId(), AddrName());
}

void ZEOB_Database::UpdateModelVersion()
{
    // Like its siblings below, this writes one column and the modification date. Other changes
    // held in the object stay unsaved; UpdateVstats writes the collected values together.
    UpdateText("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_01=:2 WHERE ZE_ID=:1", AddrId(),
               ModelVersion());
}

void ZEOB_Database::UpdatePqoInstalled()
{
    UpdateText("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_02 =:2 WHERE ZE_ID=:1", AddrId(),
               PqoInstalled());
}

void ZEOB_Database::UpdateRgsInstalled()
{
    UpdateText("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_03 =:2 WHERE ZE_ID=:1", AddrId(),
               RgsInstalled());
}

void ZEOB_Database::UpdateDistributedInstalled()
{
    UpdateText("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_04 =:2 WHERE ZE_ID=:1", AddrId(),
               DistributedInstalled());
}

void ZEOB_Database::UpdateProceduralInstalled()
{
    UpdateText("UPDATE ZE_OBJECT SET ZE_MOD_DATE = SYSDATE, ZE_STR_ATTR_05 =:2 WHERE ZE_ID=:1", AddrId(),
               ProceduralInstalled());
}

void ZEOB_Database::UpdateVstats()
{
    // Holds the converted texts while the value list refers to them, so it must live until the
    // update has run.
    ZEOB_StoredTexts stored;
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String(kUpdateVstats),
               ZEDB_Values{AddrId(), stored(ModelVersion()), AddrName(), stored(PqoInstalled()), stored(RgsInstalled()),
                           stored(DistributedInstalled()), stored(ProceduralInstalled()), AddrTotalDatafiles(),
                           AddrDegreeOfParallelism(), AddrParallelPercentage()});
    txn.Commit();
}

// ---------------------------------------------------------------------------
// Target

void ZEOB_Database::TargetValue(const char* head, const char* view, const char* tail, ZEEL_Element* value, bool guarded)
{
    // The three pieces are joined without separators, so head must end with a blank and tail must
    // begin with one unless it is empty.
    const ZEST_String sql((head + ZECO_TargetSession::TargetView(view) + tail).c_str());
    // The cast is unchecked: callers may pass only elements derived from ZEVABaseType, such as the
    // integers and strings used below.
    auto* typed = static_cast<ZEVABaseType*>(value);
    // An unguarded query lets a database failure through to the caller, which ends the collection.
    // Finding no row is not a failure in either mode; the value is then set to missing.
    if (!guarded) {
        ZEDB_ReadOnlyTargetTxn txn;
        if (txn.Select(sql, nullptr, ZEDB_Values{value}) != ZEDB_K_ROW)
            typed->SetMissing();
        txn.Commit();
        return;
    }
    // The scope stands outside the try block so that it still exists in the handler, where
    // DropFailure is called on it. Only database exceptions are turned into a missing value;
    // others pass through.
    ZEMM_OptionalScope scope;
    try {
        ZEDB_ReadOnlyTargetTxn txn;
        if (txn.Select(sql, nullptr, ZEDB_Values{value}) != ZEDB_K_ROW)
            typed->SetMissing();
        txn.Commit();
    } catch (const ZEEX_DatabaseException&) {
        scope.DropFailure();
        typed->SetMissing();
    }
}

void ZEOB_Database::Collect(ze_bool_t)
{
    if (Flag_is_set(ZELS_K_DB_INFO))
        CollectDbInfo();
    const ZESS_Parts& parts = zess_parts();
    // The DB_INFO bit is masked out of the test because it has been handled above; alone it must
    // not start the database-wide part. The part still receives the full flags.
    if ((Flags() & ~ZELS_K_DB_INFO & ZELS_K_DATABASE_WIDE) != 0 && parts.CollectDatabaseWide != nullptr)
        parts.CollectDatabaseWide(Id(), Flags(), Mod());
}

void ZEOB_Database::Validate()
{
    // This replaces the flags the object had with the whole database-wide group, so a caller that
    // needs the old ones must keep them.
    Flags(ZELS_K_DATABASE_WIDE);
    const ZESS_Parts& parts = zess_parts();
    if (parts.ValidateDatabaseWide != nullptr)
        parts.ValidateDatabaseWide(Id(), Flags(), Mod());
}

void ZEOB_Database::CollectDbInfo()
{
    zeut_wip_message(ZESS_MSG_DB_COLLECT);
    // The stored row is read first: GetHeaderInfo falls back on the stored name when the target's
    // name is too long. The collected values are then written back in one update.
    SelectById();
    FillVstats();
    UpdateVstats();
}

void ZEOB_Database::FillVstats()
{
    ZEDB_ReadOnlyTargetTxn txn;
    TargetValue("SELECT AVG (INSTANCES * DEGREE) FROM ", "SYS.DBA_TABLES", " WHERE OWNER <> 'SYS'",
                AddrDegreeOfParallelism(), true);
    zeut_refresh();
    ZEVA_Int total(-999);
    // The total is read unguarded, so a failure here stops the collection, while the count of
    // parallel tables below is optional.
    TargetValue("SELECT COUNT(*) FROM ", "SYS.DBA_TABLES", " WHERE OWNER <> 'SYS'", &total, false);
    ZEVA_Int parallel(-999);
    TargetValue("SELECT COUNT(*) FROM ", "SYS.DBA_TABLES", " WHERE OWNER <> 'SYS' AND (DEGREE > 1 OR INSTANCES > 1)",
                &parallel, true);
    zeut_refresh();
    // The share is kept in hundredths of a percent: 3 parallel tables out of 8 give 3 * 10000 / 8
    // = 3750, shown as 37.50. A total of zero would divide by zero and counts as missing. The
    // product is formed in long long because it may exceed 32 bits.
    if (total.IsMissing() || parallel.IsMissing() || total.Int() == 0)
        NumAttr(4, -99900);
    else
        NumAttr(4, static_cast<long>(static_cast<long long>(parallel.Int()) * 10000 / total.Int()));
    GetHeaderInfo();
    TargetValue("SELECT COUNT(*) FROM ", "V$DATAFILE", " WHERE ENABLED = 'READ ONLY' OR ENABLED = 'READ WRITE'",
                AddrTotalDatafiles(), true);
    zeut_refresh();
    // The option names are compared with regard to case, so the literals here and below must keep
    // their mixed spelling.
    TargetValue("SELECT VALUE FROM ", "V$OPTION", " WHERE PARAMETER = 'parallel query'", AddrPqoInstalled(), true);
    zeut_refresh();
    TargetValue("SELECT VALUE FROM ", "V$OPTION", " WHERE PARAMETER = 'Parallel Server'", AddrRgsInstalled(), true);
    zeut_refresh();
    TargetValue("SELECT VALUE FROM ", "V$OPTION", " WHERE PARAMETER = 'distributed'", AddrDistributedInstalled(), true);
    zeut_refresh();
    TargetValue("SELECT VALUE FROM ", "V$OPTION", " WHERE PARAMETER = 'procedural'", AddrProceduralInstalled(), true);
    zeut_refresh();
    txn.Commit();
}

void ZEOB_Database::GetHeaderInfo()
{
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String name;
    TargetValue("SELECT NAME FROM ", "V$DATABASE", "", &name, false);
    // The name the target reports. One longer than the repository keeps
    // does not stop the collection: the database keeps the name it has (a
    // new one the target's name cut to the field), and a warning names both.
    const long length = static_cast<long>(name.CharCount());
    if (length > NameLength()) {
        ZEST_String kept = Name();
        // With the constructor's limit of 8, a first name PRODUCTION is kept as PRODUCTI, while a
        // database already named SALES stays SALES.
        if (kept.IsEmpty() || kept.View() == "-999")
            kept = name.Left(static_cast<int>(NameLength()));
        zemm_signal_bound(ZESS_MSG_DB_NAME_TOO_LONG, zest_visible(name), length, NameLength(), zest_visible(kept));
        Name(kept);
    } else {
        Name(name);
    }
    ZEST_String banner;
    TargetValue("SELECT BANNER FROM ", "V$VERSION", " WHERE BANNER LIKE 'Corvan7%'", &banner, false);
    // A missing banner is stored as the marker itself. The word search would find no word starting
    // with a digit in it and lose the marker.
    if (banner.View() == "-999") {
        ModelVersion(banner);
    } else {
        // Only the version word is kept; the banner itself may be longer
        // than the field.
        AddrModelVersion()->Copy(banner);
        BannerToModelVersion();
    }
    txn.Commit();
}

// Opens a session on the given instance just for these queries. The name and version end up in
// this object only; saving them is left to the caller.
void ZEOB_Database::GetHeaderInfo(ZEOB_Instance& instance)
{
    ZECO_TargetSession target;
    instance.OpenTarget(target);
    GetHeaderInfo();
    target.Close();
}

// Keeps the first blank-separated word that begins with a digit. From "Corvan7 Server Release
// 7.3.4" it skips Corvan7, Server and Release, which begin with letters, and keeps 7.3.4.
void ZEOB_Database::BannerToModelVersion()
{
    const std::string banner(ModelVersion().View());
    std::string word;
    std::size_t i = 0;
    while (i < banner.size()) {
        while (i < banner.size() && banner[i] == ' ')
            ++i;
        std::size_t end = i;
        while (end < banner.size() && banner[end] != ' ')
            ++end;
        // After trailing blanks i equals the size and the word is empty; testing end > i first
        // keeps banner[i] from being read there.
        if (end > i && banner[i] >= '0' && banner[i] <= '9') {
            word = banner.substr(i, end - i);
            break;
        }
        i = end;
    }
    const std::string old = banner;
    AddrModelVersion()->Copy("");
    try {
        // Without a matching word the setter receives an empty text. If it throws, the full banner
        // is put back before the exception goes on.
        ModelVersion(ZEST_String(word.c_str()));
    } catch (...) {
        AddrModelVersion()->Copy(old.c_str());
        throw;
    }
}

// ---------------------------------------------------------------------------
// Attributes and type lists

void ZEOB_Database::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowTotalDatafiles);
    // Hundredths shown as decimals: written out (their accessors convert).
    AddAttribute(AddrDegreeOfParallelism(), ZESS_MSG_DB_DEGREE, 0x202, 1, -999);
    AddAttribute(AddrParallelPercentage(), ZESS_MSG_DB_PERCENTAGE, 0x202, 0, 100);
    AddAttribute(RowModelVersion);
    for (const ZEOB_AttributeRow& option :
         {RowPqoInstalled, RowRgsInstalled, RowDistributedInstalled, RowProceduralInstalled})
        AddAttribute(option)->Loader(LoadOptInst);
}

void ZEOB_Database::LoadOptInst(ZEUI_Attribute* attribute)
{
    attribute->AddListValue(ZEST_String("TRUE"), ZEST_String("TRUE"));
    attribute->AddListValue(ZEST_String("FALSE"), ZEST_String("FALSE"));
    // Only the displayed text depends on the catalogue; the value behind it is -999 either way.
    const char* missing = ZETX_Catalogue::Text(7131);
    attribute->AddListValue(ZEST_String(missing ? missing : "-999"), ZEST_String("-999"));
}

void ZEOB_Database::Containers(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_INSTANCE, ZE_K_OBJ_LSCHEMA, 500, 505, 506});
}

void ZEOB_Database::RulesCategories(long* list)
{
    LoadObjectList(list, {9998, ZE_K_OBJ_DATABASE, ZE_K_OBJ_LSCHEMA, 401, 408, 409, 410, 411, 500});
}

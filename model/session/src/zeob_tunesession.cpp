// ZEOB_Tunesession: defaults, the repository operations of the session's two
// rows and its focus rules, the delete cascade, the duration collector's
// record and the interrupted schema collections.
#include "zeob_tunesession.h"
#include "zess_parts.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "zedb_values.h"
#include "zeau_audit.h"
#include "zeco_process.h"
#include "zedm_directory.h"
#include "zedm_nodes.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedt_date.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_hierarchy.h"
#include "zess_msgids.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zevd_rejections.h"

namespace {

// Characters of the recorded computer name (the column's width).
constexpr unsigned long kComputerLength = 30;
// Focus rules are stored under the session's own object type. Reading and writing both use this
// constant; if they differed, saved flags would not be found again.
constexpr long kRuleTypeFocus = ZE_K_OBJ_TUNE_SESSION;

// The session row. Dates travel as 'DD-Mon-YYYY HH24:MI:SS' text.
#define ZEOB_TS_DATE(n) "TO_DATE(:" #n ",'DD-Mon-YYYY HH24:MI:SS')"
// Uses the same mask as the TO_DATE macro, so a date read as text can be bound again unchanged.
#define ZEOB_TS_CHAR(c) "TO_CHAR(" c ",'DD-Mon-YYYY HH24:MI:SS')"
// Binds 2 to 6 are the collection dates, 7 to 11 the collection statuses in the same order of
// classes, 12 the last analysis date and 13 its status. InsertExtendedAttributes lists its values
// in exactly this order, so a new column needs a change in both places.
const char kInsertSession[] =
    "INSERT INTO ZE_TUNING_SESSION (ZE_TUNING_SESSION, ZE_DATABASE_COLLDATE, ZE_INSTANCE_COLLDATE, "
    "ZE_SCHEMA_COLLDATE, ZE_ENVIRONMENT_COLLDATE, ZE_WORKLOAD_COLLDATE, ZE_DATABASE_COLLSTATUS, "
    "ZE_INSTANCE_COLLSTATUS, ZE_SCHEMA_COLLSTATUS, ZE_ENVIRONMENT_COLLSTATUS, ZE_WORKLOAD_COLLSTATUS, "
    "ZE_LASTANALYSIS_DATE, ZE_ANALYSIS_STATUS) VALUES (:1, " ZEOB_TS_DATE(2) ", " ZEOB_TS_DATE(3) ", " ZEOB_TS_DATE(
        4) ", " ZEOB_TS_DATE(5) ", " ZEOB_TS_DATE(6) ", :7, :8, :9, :10, :11, " ZEOB_TS_DATE(12) ", :13)";
// The columns come back as five dates, five statuses, the last analysis date and the analysis
// status. SelectExtendedAttributes matches them by position, which is why its last date stands
// apart from the other five.
const char kSelectSession[] =
    "SELECT " ZEOB_TS_CHAR("ZE_DATABASE_COLLDATE") ", " ZEOB_TS_CHAR("ZE_INSTANCE_COLLDATE") ", " ZEOB_TS_CHAR(
        "ZE_"
        "SCH"
        "EMA"
        "_CO"
        "LLD"
        "AT"
        "E") ", " ZEOB_TS_CHAR("ZE_ENVIRONMENT_COLLDATE") ", " ZEOB_TS_CHAR("ZE_WORKLOAD_COLLDATE") ", "
                                                                                                    "ZE_DATABASE_"
                                                                                                    "COLLSTATUS, "
                                                                                                    "ZE_INSTANCE_"
                                                                                                    "COLLSTATUS, "
                                                                                                    "ZE_SCHEMA_"
                                                                                                    "COLLSTATUS, "
                                                                                                    "ZE_ENVIRONMENT_"
                                                                                                    "COLLSTATUS, "
                                                                                                    "ZE_WORKLOAD_"
                                                                                                    "COLLSTATUS,"
                                                                                                    " " ZEOB_TS_CHAR(
                                                                                                        "ZE_"
                                                                                                        "LASTANALYSIS_"
                                                                                                        "DATE") ", "
                                                                                                                "ZE_"
                                                                                                                "ANALYS"
                                                                                                                "IS_"
                                                                                                                "STATUS"
                                                                                                                " FROM "
                                                                                                                "ZE_"
                                                                                                                "TUNING"
                                                                                                                "_"
                                                                                                                "SESSIO"
                                                                                                                "N "
                                                                                                                "WHERE "
                                                                                                                "ZE_"
                                                                                                                "TUNING"
                                                                                                                "_"
                                                                                                                "SESSIO"
                                                                                                                "N = "
                                                                                                                ":1";
// The date is the database server's clock, not this computer's. The values are listed by bind
// number, so the id comes first in the list although :1 stands last in the text.
const char kSetAnalysisDate[] =
    "UPDATE ZE_TUNING_SESSION SET ZE_LASTANALYSIS_DATE = SYSDATE, ZE_ANALYSIS_STATUS = :2 WHERE ZE_TUNING_SESSION = :1";
const char kClearAnalysisDate[] = "UPDATE ZE_TUNING_SESSION SET ZE_LASTANALYSIS_DATE = " ZEOB_TS_DATE(
    2) ", ZE_ANALYSIS_STATUS = :3 WHERE ZE_TUNING_SESSION = :1";
const char kUpdateStatus[] = "UPDATE ZE_TUNING_SESSION SET ZE_ANALYSIS_STATUS = :2 WHERE ZE_TUNING_SESSION = :1";
const char kDeleteSession[] = "DELETE FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = :1";
const char kDeleteAnalysis[] = "DELETE FROM ZE_ANALYSIS WHERE ZE_TUNE = :1";
const char kUpdateRejects[] = "UPDATE ZE_OBJECT SET ZE_NUM_ATTR_06 = :2 WHERE ZE_ID = :1";
// Sessions are top-level objects: parent 0 is the value the constructor sets.
const char kListSessions[] = "SELECT ZE_ID, ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 10 AND ZE_PARENT = 0";
// The order makes the first row fetched the one with the lowest id, which FirstChild relies on.
const char kFirstChild[] = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_ID";
// Goes two levels down, from the session to its children of one type and from those to their
// children of another. The status is fetched, not filtered, because the incomplete mark is one bit
// of it and the callers test that bit.
const char kIncompleteSchemas[] =
    "SELECT ZE_ID, ZE_NAME, ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_PARENT IN "
    "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = 100) ORDER BY ZE_ID";
#undef ZEOB_TS_DATE
#undef ZEOB_TS_CHAR

// The collection date column of a class, or null.
const char* CollectDateColumn(long type)
{
    // Null means the class has no collection date in the session row, and SetCollectDate then
    // updates nothing.
    switch (type) {
    case ZE_K_OBJ_DATABASE: return "ZE_DATABASE_COLLDATE";
    case ZE_K_OBJ_INSTANCE: return "ZE_INSTANCE_COLLDATE";
    case ZE_K_OBJ_LSCHEMA: return "ZE_SCHEMA_COLLDATE";
    case ZE_K_OBJ_ENVIRONMENT: return "ZE_ENVIRONMENT_COLLDATE";
    case ZE_K_OBJ_WORKLOAD: return "ZE_WORKLOAD_COLLDATE";
    default: return nullptr;
    }
}

// A date fetched as NULL comes back as the missing text "-999"; the session
// keeps the missing-date text instead.
void NormaliseDate(ZEST_String& date)
{
    // The mark is replaced so that the date members hold one form of "no date", whether the object
    // is new or was read from a row.
    if (date.View() == "-999")
        date.Copy(ZEDT_Date::MissingDateText());
}

}  // namespace

// ---------------------------------------------------------------------------
// Record

ZEOB_Tunesession::ZEOB_Tunesession()
{
    Type(ZE_K_OBJ_TUNE_SESSION);
    Parent(0);
    Status(ZEOB_K_STATUS_COMMITTED);
    Hidden(1);
    Database_name(ZEST_String("Unknown"));
    InstDurationComputer(ZEST_String("-999"));
    SessionDesc(ZEST_String("-999"));
    // All six dates start with the missing-date text, the same text a NULL column is turned into
    // when the row is read.
    for (ZEST_String* d : {&m_lastAnalysis, &m_dbColl, &m_instColl, &m_schemaColl, &m_envColl, &m_workColl})
        d->Copy(ZEDT_Date::MissingDateText());
}

// The members are listed by hand, so a member added to the class must be added here too. Otherwise
// copies would silently hold its default value.
ZEOB_Tunesession::ZEOB_Tunesession(const ZEOB_Tunesession& other)
    : ZEOB_Base(other), m_verify(other.m_verify), m_display(other.m_display), m_lastAnalysis(other.m_lastAnalysis),
      m_dbColl(other.m_dbColl), m_instColl(other.m_instColl), m_schemaColl(other.m_schemaColl),
      m_envColl(other.m_envColl), m_workColl(other.m_workColl), m_dbStatus(other.m_dbStatus),
      m_instStatus(other.m_instStatus), m_schemaStatus(other.m_schemaStatus), m_envStatus(other.m_envStatus),
      m_workStatus(other.m_workStatus), m_analysis(other.m_analysis), m_focusSga(other.m_focusSga),
      m_focusPq(other.m_focusPq), m_focusIo(other.m_focusIo), m_focusSort(other.m_focusSort),
      m_focusSql(other.m_focusSql), m_focusAccess(other.m_focusAccess), m_focusSizing(other.m_focusSizing),
      m_focusPlacement(other.m_focusPlacement)
{ }

long ZEOB_Tunesession::Store(ZEVA_Int& value, long v)
{
    ZEST_String text;
    // The number is passed on as text, so 42 is set as "42". The return value is read back from
    // the stored value and not taken from the argument.
    text.Set(v, "%ld");
    value.Set(text);
    return value.Int();
}

const ZEST_String& ZEOB_Tunesession::UDR_file(const ZEST_String& t)
{
    // The length is checked before the copy. The name is kept in text attribute 3, the one
    // SelectById repairs after a read.
    t.CheckCharCount(ZEOB_K_UDR_FILE_LIMIT);
    return AddrStrAttr(3)->Copy(t);
}

// Derived on each call from the four parameter flags, so it cannot disagree with them.
// SetTuningFocus writes it as the rule "instance_tuning", but SelectTuningFocus has no need to
// read it back.
long ZEOB_Tunesession::InstanceTuning() const
{
    return (m_focusSga || m_focusPq || m_focusIo || m_focusSort) ? 1 : 0;
}

// Worked out from its two flags on demand and not written as a rule of its own; the same holds for
// StructureTuning.
long ZEOB_Tunesession::ApplicationTuning() const
{
    return (m_focusSql || m_focusAccess) ? 1 : 0;
}

long ZEOB_Tunesession::StructureTuning() const
{
    return (m_focusSizing || m_focusPlacement) ? 1 : 0;
}

void ZEOB_Tunesession::Containers(long* list)
{
    // The 0 closes the list of types.
    LoadObjectList(list, {ZE_K_OBJ_DATABASE, ZE_K_OBJ_HW_SYSTEM, ZE_K_OBJ_HW_DISK, ZE_K_OBJ_APPLICATION, 0});
}

void ZEOB_Tunesession::RulesCategories(long* list)
{
    LoadObjectList(list, {ZE_K_OBJ_DATABASE, ZE_K_OBJ_ENVIRONMENT, ZE_K_OBJ_WORKLOAD, 0});
}

void ZEOB_Tunesession::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
}

// ---------------------------------------------------------------------------
// Rows

void ZEOB_Tunesession::Insert()
{
    // Spans the removal of an old session, the base row, the session row and the focus rules. The
    // steps called below open transactions of their own inside this one.
    ZEDB_ReadWriteRepositoryTxn txn;
    zeut_wip_message(ZESS_MSG_TS_INSERT, Name(), ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""));
    // Replacing needs both an existing session and the replace flag. Without the flag nothing is
    // deleted here and the base Insert runs as usual.
    if (Exists(0) && Mod_is_set(ZEOB_K_MOD_REPLACE)) {
        // The old session goes through a scratch object, so this one keeps
        // the values it is to store.
        ZEOB_Tunesession old;
        old.Id(Id());
        old.Name(Name());
        // Delete finds this transaction open and so does not take itself for the outermost one. It
        // holds its intermediate commits, and the old session is not lost on its own if the insert
        // fails later.
        old.Delete(1);
    }
    // The base row comes first because the session row and the focus rules are both keyed by this
    // object's id.
    ZEOB_Base::Insert();
    InsertExtendedAttributes();
    SetTuningFocus();
    txn.Commit();
}

void ZEOB_Tunesession::SelectById()
{
    // The base read fills the attributes, among them the rule file name tested next. The focus
    // flags and the session row come from other tables and need reads of their own.
    ZEOB_Base::SelectById();
    // An empty text is stored as NULL and comes back missing.
    if (!IsValid(UDR_file()))
        AddrStrAttr(3)->Copy("");
    SelectTuningFocus();
    SelectExtendedAttributes();
}

namespace {
// The focus rules in the order they are read.
const char* const kFocusRead[] = {
    "sort_parameter_tuning", "pquery_parameter_tuning", "io_parameter_tuning",  "sga_parameter_tuning",
    "placement_tuning",      "sizing_tuning",           "access_method_tuning", "sql_tuning"};
}  // namespace

void ZEOB_Tunesession::SelectTuningFocus()
{
    // Runs parallel to kFocusRead: entry 0 is the sort flag and "sort_parameter_tuning", entry 7
    // the SQL flag and "sql_tuning". Reordering one array without the other would load flags into
    // the wrong members.
    long* const flags[] = {&m_focusSort,      &m_focusPq,     &m_focusIo,     &m_focusSga,
                           &m_focusPlacement, &m_focusSizing, &m_focusAccess, &m_focusSql};
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (std::size_t i = 0; i < std::size(kFocusRead); ++i) {
        // A fresh rule object for each name, so a value read for one flag cannot carry over to the
        // next.
        ZEUR_User_rule rule;
        rule.Owner_id(Id());
        rule.Rule_type(kRuleTypeFocus);
        rule.Rule_name(ZEST_String(kFocusRead[i]));
        rule.Select();
        *flags[i] = rule.Int();
    }
    txn.Commit();
}

void ZEOB_Tunesession::SetTuningFocus()
{
    // Holds the eight flags and the derived "instance_tuning". The names must match those in
    // kFocusRead, or a saved flag would not be read back.
    const struct {
        const char* name;
        long value;
    } rules[] = {{"sort_parameter_tuning", m_focusSort},
                 {"pquery_parameter_tuning", m_focusPq},
                 {"io_parameter_tuning", m_focusIo},
                 {"sga_parameter_tuning", m_focusSga},
                 {"instance_tuning", InstanceTuning()},
                 {"placement_tuning", m_focusPlacement},
                 {"sizing_tuning", m_focusSizing},
                 {"access_method_tuning", m_focusAccess},
                 {"sql_tuning", m_focusSql}};
    ZEDB_ReadWriteRepositoryTxn txn;
    for (const auto& r : rules) {
        ZEUR_User_rule rule;
        rule.Owner_id(Id());
        rule.Rule_type(kRuleTypeFocus);
        rule.Rule_name(ZEST_String(r.name));
        rule.Int(r.value);
        rule.Instantiate();
    }
    txn.Commit();
}

void ZEOB_Tunesession::UpdateTuningFocus()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // SetTuningFocus writes all the rules, not just those that changed, so the flags must be
    // loaded or set beforehand.
    SetTuningFocus();
    txn.Commit();
}

void ZEOB_Tunesession::InsertExtendedAttributes()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // The list holds the addresses of the members, in the order of the bind numbers in
    // kInsertSession.
    txn.Insert(ZEST_String(kInsertSession),
               ZEDB_Values{AddrId(), &m_dbColl, &m_instColl, &m_schemaColl, &m_envColl, &m_workColl, &m_dbStatus,
                           &m_instStatus, &m_schemaStatus, &m_envStatus, &m_workStatus, &m_lastAnalysis, &m_analysis});
    txn.Commit();
}

void ZEOB_Tunesession::SelectExtendedAttributes()
{
    // The row is fetched into locals, so the members stay untouched when there is none. Index 5 of
    // both arrays belongs to the last analysis; indexes 0 to 4 are the collected classes.
    ZEST_String dates[6];
    ZEVA_Int values[6];
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(ZEST_String(kSelectSession), ZEDB_Values{AddrId()},
                                   ZEDB_Values{&dates[0], &dates[1], &dates[2], &dates[3], &dates[4], &values[0],
                                               &values[1], &values[2], &values[3], &values[4], &dates[5], &values[5]});
    txn.Commit();
    // An object without a session row keeps the values it had, which for a new object are the
    // constructor's defaults.
    if (status != ZEDB_K_ROW)
        return;
    ZEST_String* const targets[] = {&m_dbColl, &m_instColl, &m_schemaColl, &m_envColl, &m_workColl, &m_lastAnalysis};
    for (int i = 0; i < 6; ++i) {
        // Done before the copy, so "-999" never reaches a date member from here.
        NormaliseDate(dates[i]);
        targets[i]->Copy(dates[i]);
    }
    // Same order as the values array: the five collection statuses, then the analysis status.
    ZEVA_Int* const numbers[] = {&m_dbStatus, &m_instStatus, &m_schemaStatus, &m_envStatus, &m_workStatus, &m_analysis};
    for (int i = 0; i < 6; ++i)
        *numbers[i] = values[i];
}

long ZEOB_Tunesession::InitialDesign()
{
    ZEUR_User_rule rule;
    // The rule belongs to the session but is filed under the design control type, apart from the
    // focus rules. It is read on every call and not kept in the object.
    rule.Owner_id(Id());
    rule.Rule_type(ZE_K_OBJ_CTRL_DESIGN);
    rule.Rule_name(ZEST_String("initial_design"));
    ZEDB_ReadOnlyRepositoryTxn txn;
    rule.Select();
    txn.Commit();
    return rule.Int();
}

void ZEOB_Tunesession::ListofTuningSessions(ZELI_List& list)
{
    ZEVA_Int id;
    ZEST_String name;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values results{&id, &name};  // the stream keeps the list until it is closed
    txn.OpenStream(ZEST_String(kListSessions), nullptr, results);
    // Each fetch overwrites id and name in place, so an item has to be made for every row before
    // the next fetch.
    while (txn.Select() == ZEDB_K_ROW) {
        // The list owns a clone of each item, whatever its own default.
        ZEOB_TuneSessionItem item(id.Int(), name);
        list.Append(&item, ZELI_CLONE);
    }
    // The stream is closed while the result list and its targets still exist, and before the
    // transaction ends.
    txn.CloseStream();
    txn.Commit();
}

namespace {
// Id of the first (lowest) child of parent of the type; -999 when none.
long FirstChild(long parent, ze_type_t type)
{
    // The binds are 32-bit values, so both ids and types must fit that range.
    ZEVA_Int p(static_cast<int32_t>(parent));
    ZEVA_Int t(static_cast<int32_t>(type));
    // The starting value doubles as the answer for "none": if no row is fetched, -999 is returned.
    ZEVA_Int id(-999);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String(kFirstChild), ZEDB_Values{&p, &t}, ZEDB_Values{&id});
    txn.Commit();
    return id.Int();
}
}  // namespace

long ZEOB_Tunesession::GetDatabaseId()
{
    return FirstChild(Id(), ZE_K_OBJ_DATABASE);
}

long ZEOB_Tunesession::GetDatabaseId(long session)
{
    // A scratch session carries only the id, which is all the lookup uses. The session itself is
    // not read.
    ZEOB_Tunesession s;
    s.Id(session);
    return s.GetDatabaseId();
}

long ZEOB_Tunesession::GetFirstInstanceId(long database)
{
    // Takes a database id, not a session id, because instances are stored below their database.
    return FirstChild(database, ZE_K_OBJ_INSTANCE);
}

void ZEOB_Tunesession::SetCollectDate(long type)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // A type without a date column leaves the row alone and the transaction commits empty.
    if (const char* column = CollectDateColumn(type)) {
        // A column name cannot be a bind variable, so it is put into the text. It comes only from
        // the fixed names in CollectDateColumn, never from the caller. The date member of this
        // object is not changed; it shows the new date after the next read.
        const std::string sql =
            std::string("UPDATE ZE_TUNING_SESSION SET ") + column + " = SYSDATE WHERE ZE_TUNING_SESSION = :1";
        txn.Update(ZEST_String(sql.c_str()), ZEDB_Values{AddrId()});
    }
    txn.Commit();
}

void ZEOB_Tunesession::SetAnalysisDate()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Stores the analysis status held in this object together with the server's time.
    // m_lastAnalysis keeps its old text until the row is read again.
    txn.Update(ZEST_String(kSetAnalysisDate), ZEDB_Values{AddrId(), &m_analysis});
    txn.Commit();
}

void ZEOB_Tunesession::ClearAnalysisDate()
{
    // Set before the update because the statement binds this member. Unlike SetAnalysisDate, this
    // leaves object and row with the same date.
    m_lastAnalysis.Copy(ZEDT_Date::MissingDateText());
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String(kClearAnalysisDate), ZEDB_Values{AddrId(), &m_lastAnalysis, &m_analysis});
    txn.Commit();
}

void ZEOB_Tunesession::Update_analysis_status()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Writes the status alone and leaves the last analysis date as it is.
    txn.Update(ZEST_String(kUpdateStatus), ZEDB_Values{AddrId(), &m_analysis});
    txn.Commit();
}

void ZEOB_Tunesession::Delete(long progress)
{
    // As the outermost transaction the stages commit as they go, which
    // bounds the open transaction; inside a caller's transaction nothing is
    // committed part-way (the caller may still roll the whole back).
    ZEDB_Connection& connection = ZEDB_ConnectionMgr::Repository();
    // Must be worked out before this method opens its own transaction, which would otherwise be
    // counted and make every call look nested.
    const bool outermost = connection.ReadWriteCount() == 0 && connection.ReadOnlyCount() == 0;
    std::optional<ZEOB_CommitHold> hold;
    // Declared before the transaction and therefore destroyed after it, so a hold lasts until this
    // method's own commit is done.
    if (!outermost)
        hold.emplace();
    // Called after each large stage. It commits only in the outermost case and does nothing inside
    // a caller's transaction.
    auto stage_done = [outermost] {
        if (outermost)
            zeob_checkpoint_commit();
    };
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress)
        zeut_wip_message(ZESS_MSG_TS_DELETE, Name());
    txn.DeleteIfExists(ZEST_String(kDeleteSession), ZEDB_Values{AddrId()});
    ZEOB_Database database;
    // Databases are found by their parent, the session, so one call removes all of them, however
    // many there are.
    database.Parent(Id());
    database.DeleteByParent(progress);
    txn.DeleteIfExists(ZEST_String(kDeleteAnalysis), ZEDB_Values{AddrId()});
    stage_done();
    ZEEV_Environment environment;
    // The environment is stored under the session's own id, as is the audit further down, so it is
    // addressed by Id and not by Parent.
    environment.Id(Id());
    environment.Delete(progress);
    stage_done();
    // The workload: through its part when installed, else the application
    // rows with their user rules.
    if (zess_parts().DeleteWorkload != nullptr) {
        // The part takes over the whole workload when it has registered a function. The other
        // branch handles the application rows only.
        zess_parts().DeleteWorkload(Id(), progress);
    } else {
        ZEOB_Base applications;
        // Parent and type together limit the delete to this session's applications.
        applications.Parent(Id());
        applications.Type(ZE_K_OBJ_APPLICATION);
        applications.DeleteByParent(progress);
    }
    stage_done();
    ZEAU_Audit audit;
    audit.Id(Id());
    audit.Delete(progress);
    ZEVD_Rejections::Forget_session(Id());
    // The session's own object goes last. If a run stops after a stage has committed, this row is
    // still there and the delete can be started again. The argument is fixed at 1, whatever
    // progress says.
    ZEOB_Base::Delete(1);
    txn.Commit();
}

// ---------------------------------------------------------------------------
// Duration collector

long ZEOB_Tunesession::InstDurationCollRunning()
{
    // A read-write transaction, although this is a question, because a record of a process that
    // has ended is cleared below.
    ZEDB_ReadWriteRepositoryTxn txn;
    // Reads the whole session again to get the current record. Unsaved changes in this object are
    // overwritten.
    SelectById();
    // A process id of 0 means no collector is recorded, which is the state ClearInstDurationInfo
    // leaves behind.
    if (InstDurationProcessId() == 0) {
        txn.Commit();
        return 0;
    }
    // Another computer's process cannot be examined from here.
    if (zeco_computer_name(kComputerLength).View() != InstDurationComputer().View()) {
        // The answer is 0 here too, but the record is kept, since it may be valid on the computer
        // that wrote it. So 0 does not prove that no collector runs elsewhere.
        txn.Commit();
        return 0;
    }
    // The creation time is kept as two 32-bit halves and checked along with the process id. A
    // system may give an old id to a new process, and the time tells the two apart.
    ZECO_StartTime start;
    start.Low = static_cast<uint32_t>(InstDurationCrTimeLow());
    start.High = static_cast<uint32_t>(InstDurationCrTimeHigh());
    const bool running =
        zeco_process_running(InstDurationProcessId(), start, InstDurationComputer(), kComputerLength) != 0;
    // The collector ended without removing its record. Clearing it now lets the next call stop at
    // the process id test.
    if (!running)
        ClearInstDurationInfo();
    txn.Commit();
    return running ? 1 : 0;
}

void ZEOB_Tunesession::ClearInstDurationInfo()
{
    InstDurationProcessId(0);
    InstDurationCrTimeLow(0);
    InstDurationCrTimeHigh(0);
    InstDurationComputer(ZEST_String("-999"));
    // Only the base update runs, since the four fields are base attributes. The session row and
    // the focus rules are not written.
    ZEOB_Base::Update();
}

// ---------------------------------------------------------------------------
// Interrupted schema collections

long ZEOB_Tunesession::IsIncomplete(ZELI_List* list)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    // Reads the current status from the repository first, so a mark set or cleared elsewhere is
    // seen.
    SelectStatus();
    // The session's own mark decides the result. Schemas are looked up only when it is set and the
    // caller passes a list, so the list may stay empty although 1 is returned.
    const long incomplete = Status_is_set(ZEOB_K_STATUS_INCOMPLETE);
    if (incomplete && list != nullptr) {
        ZEVA_Int id;
        ZEST_String name;
        ZEVA_Int status;
        ZEDB_Values binds{AddrId()};
        ZEDB_Values results{&id, &name, &status};  // kept by the stream until it is closed
        txn.OpenStream(ZEST_String(kIncompleteSchemas), binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            // Tests the single bit, because a status may carry other flags at the same time.
            if (status.Int() & ZEOB_K_STATUS_INCOMPLETE) {
                // The schema object when the schema part is loaded, else a
                // plain item of id and name.
                const ZESS_Parts& parts = zess_parts();
                if (parts.MakeSchema != nullptr) {
                    // The caller of MakeSchema owns the new object. The list takes a clone, so the
                    // original is deleted right after the append.
                    ZEEL_Element* schema = parts.MakeSchema(id.Int(), name);
                    list->Append(schema, ZELI_CLONE);  // the list owns the clone
                    delete schema;
                } else {
                    ZEOB_TuneSessionItem item(id.Int(), name);
                    list->Append(&item, ZELI_CLONE);  // the list owns the clone
                }
            }
        }
        txn.CloseStream();
    }
    txn.Commit();
    return incomplete ? 1 : 0;
}

// Looks at the schemas themselves and not at the session's mark. That lets PurgeIncomplete decide
// whether the mark is still deserved.
bool ZEOB_Tunesession::AnyIncompleteSchema()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int id;
    ZEST_String name;
    ZEVA_Int status;
    ZEDB_Values binds{AddrId()};
    ZEDB_Values results{&id, &name, &status};
    bool any = false;
    txn.OpenStream(ZEST_String(kIncompleteSchemas), binds, results);
    // Reads on to the last row after a hit; the result only ever changes from false to true.
    while (txn.Select() == ZEDB_K_ROW)
        if (status.Int() & ZEOB_K_STATUS_INCOMPLETE)
            any = true;
    txn.CloseStream();
    txn.Commit();
    return any;
}

// Settles one interrupted collection. A nonzero purge deletes the schema; 0 keeps what was
// collected and only removes the incomplete mark.
void ZEOB_Tunesession::PurgeIncomplete(long schema, long purge)
{
    // A row of any kind that can report itself as not found.
    struct Row : ZEOB_Base {
        using ZEOB_Base::NotFound;
    };
    // One transaction covers the change to the schema and the check of the others, so the marks of
    // schema and session are committed together.
    ZEDB_ReadWriteRepositoryTxn txn;
    Row object;
    object.Id(schema);
    // Loads the type, which is tested below before anything is deleted or changed.
    object.SelectById();
    zeob_hier_t hierarchy;
    // The ids run from the top down, so ids[0] must be this session. A schema has at least three
    // levels: session, database and schema. With session 5, the path 5, 8, 12 is accepted for
    // schema 12, while 6, 9, 12 is reported as not found.
    zeob_load_hierarchy(schema, &hierarchy);
    // Only a schema below one of this session's databases is settled here.
    if (object.Type() != ZE_K_OBJ_LSCHEMA || hierarchy.count < 3 || hierarchy.ids[0] != Id())
        object.NotFound();
    const ZESS_Parts& parts = zess_parts();
    // The schema part does the deleting when it is installed. Otherwise the base object's own
    // Delete is used.
    if (purge && parts.DeleteSchema != nullptr)
        parts.DeleteSchema(schema, 1);
    else if (purge)
        object.Delete(1);
    else
        object.Clear_status(ZEOB_K_STATUS_INCOMPLETE);
    // The session keeps its mark while another of its schemas carries one.
    if (!AnyIncompleteSchema())
        Clear_status(ZEOB_K_STATUS_INCOMPLETE);
    txn.Commit();
}

// ---------------------------------------------------------------------------
// Rejected recommendations

void ZEOB_Tunesession::UpdateRejectCount()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    // Attribute 6 is the count and is stored in ZE_NUM_ATTR_06. Only this column is written, so
    // other unsaved changes in the object stay out of the repository.
    txn.Update(ZEST_String(kUpdateRejects), ZEDB_Values{AddrId(), AddrNumAttr(6)});
    txn.Commit();
}

void ZEOB_Tunesession::IncrementRejectCount()
{
    // Counts on from the value held in this object, so the session must have been loaded before.
    RejectedRecommendationCount(RejectedRecommendationCount() + 1);
    UpdateRejectCount();
}

void ZEOB_Tunesession::DecrementRejectCount()
{
    // The count does not drop below zero: 3 becomes 2, 0 stays 0, and an unset -999 becomes 0 as
    // well.
    if (RejectedRecommendationCount() > 0)
        RejectedRecommendationCount(RejectedRecommendationCount() - 1);
    else
        RejectedRecommendationCount(0);
    UpdateRejectCount();
}

void ZEOB_Tunesession::ZeroRejectCount()
{
    RejectedRecommendationCount(0);
    UpdateRejectCount();
}

void ZEOB_Tunesession::SetRejectCount(long count)
{
    // The count is stored as given, with no lower limit applied as there is when counting down.
    RejectedRecommendationCount(count);
    UpdateRejectCount();
}

// ---------------------------------------------------------------------------
// Navigator: the session node loads a ZEOB_Tunesession and reads it with its
// own SelectById (rows and focus rules).

namespace {
zedm_object_hooks_t Tunesession_hooks()
{
    // Starts from the class's usual hooks and changes only the read. The cast relies on the node
    // building a ZEOB_Tunesession, which these same hooks provide for.
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEOB_Tunesession>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEOB_Tunesession*>(object)->SelectById(); };
    return hooks;
}
}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Tunesession, Tunesession_hooks());

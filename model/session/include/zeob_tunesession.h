// ZEOB_Tunesession: the tuning session, root of everything the tool collects,
// analyses and recommends for one target database (type 10, parent 0). One
// ZE_OBJECT row plus one ZE_TUNING_SESSION row (collection dates and
// permissions, last analysis date and status); its tuning focus is kept as
// nine user rules of rule type 10 owned by the session.
//
// ZE_OBJECT columns: ZE_NUM_ATTR_03..05 the duration collector's process id
// and start stamp (low and high 32 bits), 06 the rejected-recommendation
// count, 07 the sample mark; ZE_STR_ATTR_02 the database name (30),
// 03 UDR_file (a path, 255), 04 the collector's computer (30),
// 07 the description (257).
//
// Every repository operation runs in its own transaction; inside a caller's
// transaction it only counts, so the caller decides. Delete commits between
// its stages only when it is the outermost transaction. GUI thread only.
// The definition file, status display and session data report are in
// zeob_tunesession_file.cpp and zeob_tunesession_report.cpp.
#pragma once

#include <cstdint>

#include "zeel_element.h"
#include "zeob_base.h"
#include "zeob_attributes.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZELI_List;
class ZEWR_Report_writer;

// Analysis status of a session (ZE_ANALYSIS_STATUS).
enum zeobts_status_t : int32_t {
    ZEOBTS_EMPTY = 0,  // never analysed
    ZEOBTS_INCOMPLETE = 1,  // the analysis did not complete
    ZEOBTS_COMPLETE = 2,  // the analysis ran to its end
    ZEOBTS_INVALID = 3,  // data changed after a complete analysis
};

// Character limit of UDR_file of the session and the instance: a path.
constexpr unsigned long ZEOB_K_UDR_FILE_LIMIT = 255;

// Sections of the session data report (Session_Data_Report's mask; the bits
// are those the report dialog hands on).
constexpr long ZEOB_K_REPORT_DATABASE = 0x001;
constexpr long ZEOB_K_REPORT_INSTANCES = 0x002;
constexpr long ZEOB_K_REPORT_SCHEMAS = 0x004;
constexpr long ZEOB_K_REPORT_TABLESPACES = 0x008;
constexpr long ZEOB_K_REPORT_PUBLIC_SYNONYMS = 0x010;
constexpr long ZEOB_K_REPORT_USERS = 0x020;
constexpr long ZEOB_K_REPORT_ENVIRONMENT = 0x040;
constexpr long ZEOB_K_REPORT_WORKLOAD = 0x080;
constexpr long ZEOB_K_REPORT_RULES = 0x100;

class ZEOB_Tunesession : public ZEOB_Base {
public:
    // ZEOB_Base defaults, then type 10, parent 0, status 0x800, hidden 1,
    // Database_name "Unknown", InstDurationComputer and SessionDesc "-999",
    // the six dates missing, the five permissions 1, status 0, every focus
    // flag 1.
    ZEOB_Tunesession();
    // Every field (the base's as ZEOB_Base copies it).
    ZEOB_Tunesession(const ZEOB_Tunesession& other);
    ~ZEOB_Tunesession() override = default;

    // ---- Generic attributes. Text writers refuse a longer text (7087) and
    // keep the old one.
    ZEOB_NUM_ATTRIBUTE(InstDurationProcessId, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(InstDurationCrTimeLow, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(InstDurationCrTimeHigh, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(RejectedRecommendationCount, 6, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(SampleSession, 7, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE(Database_name, 2, 30, 0, 0);
    const ZEST_String& UDR_file() const { return StrAttr(3); }
    // At most ZEOB_K_UDR_FILE_LIMIT characters (7087).
    const ZEST_String& UDR_file(const ZEST_String& t);
    ZEOB_STR_ATTRIBUTE(InstDurationComputer, 4, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(SessionDesc, 7, 257, 0, 0);

    // ---- Dates ('DD-Mon-YYYY HH24:MI:SS' text; the missing-date text when
    // never set).
    const ZEST_String& LastAnalysisDate() const { return m_lastAnalysis; }
    const ZEST_String& LastAnalysisDate(const ZEST_String& t) { return m_lastAnalysis.Copy(t); }
    const ZEST_String& DatabaseCollDate() const { return m_dbColl; }
    const ZEST_String& DatabaseCollDate(const ZEST_String& t) { return m_dbColl.Copy(t); }
    const ZEST_String& InstanceCollDate() const { return m_instColl; }
    const ZEST_String& InstanceCollDate(const ZEST_String& t) { return m_instColl.Copy(t); }
    const ZEST_String& SchemaCollDate() const { return m_schemaColl; }
    const ZEST_String& SchemaCollDate(const ZEST_String& t) { return m_schemaColl.Copy(t); }
    const ZEST_String& EnvironmentCollDate() const { return m_envColl; }
    const ZEST_String& EnvironmentCollDate(const ZEST_String& t) { return m_envColl.Copy(t); }
    const ZEST_String& WorkloadCollDate() const { return m_workColl; }
    const ZEST_String& WorkloadCollDate(const ZEST_String& t) { return m_workColl.Copy(t); }
    ZEST_String* AddrLastAnalysisDate() { return &m_lastAnalysis; }
    ZEST_String* AddrDatabaseCollDate() { return &m_dbColl; }
    ZEST_String* AddrInstanceCollDate() { return &m_instColl; }
    ZEST_String* AddrSchemaCollDate() { return &m_schemaColl; }
    ZEST_String* AddrEnvironmentCollDate() { return &m_envColl; }
    ZEST_String* AddrWorkloadCollDate() { return &m_workColl; }

    // ---- Collection permissions (1 permitted, 0 not) and analysis status.
    long DatabaseCollStatus() const { return m_dbStatus.Int(); }
    long DatabaseCollStatus(long v) { return Store(m_dbStatus, v); }
    long InstanceCollStatus() const { return m_instStatus.Int(); }
    long InstanceCollStatus(long v) { return Store(m_instStatus, v); }
    long SchemaCollStatus() const { return m_schemaStatus.Int(); }
    long SchemaCollStatus(long v) { return Store(m_schemaStatus, v); }
    long EnvironmentCollStatus() const { return m_envStatus.Int(); }
    long EnvironmentCollStatus(long v) { return Store(m_envStatus, v); }
    long WorkloadCollStatus() const { return m_workStatus.Int(); }
    long WorkloadCollStatus(long v) { return Store(m_workStatus, v); }
    zeobts_status_t Analysis_status() const { return static_cast<zeobts_status_t>(m_analysis.Int()); }
    zeobts_status_t Analysis_status(zeobts_status_t v) { return static_cast<zeobts_status_t>(Store(m_analysis, v)); }
    ZEVA_Int* AddrDatabaseCollStatus() { return &m_dbStatus; }
    ZEVA_Int* AddrInstanceCollStatus() { return &m_instStatus; }
    ZEVA_Int* AddrSchemaCollStatus() { return &m_schemaStatus; }
    ZEVA_Int* AddrEnvironmentCollStatus() { return &m_envStatus; }
    ZEVA_Int* AddrWorkloadCollStatus() { return &m_workStatus; }
    ZEVA_Int* AddrAnalysis_status() { return &m_analysis; }
    long Analysis_is_empty() const { return Analysis_status() == ZEOBTS_EMPTY; }
    long Analysis_is_incomplete() const { return Analysis_status() == ZEOBTS_INCOMPLETE; }
    long Analysis_is_complete() const { return Analysis_status() == ZEOBTS_COMPLETE; }
    long Analysis_is_invalid() const { return Analysis_status() == ZEOBTS_INVALID; }

    // ---- Tuning focus (in memory; stored as user rules).
    long Focus_SGA() const { return m_focusSga; }
    long Focus_SGA(long v) { return m_focusSga = v; }
    long Focus_ParallelQuery() const { return m_focusPq; }
    long Focus_ParallelQuery(long v) { return m_focusPq = v; }
    long Focus_IO() const { return m_focusIo; }
    long Focus_IO(long v) { return m_focusIo = v; }
    long Focus_Sort() const { return m_focusSort; }
    long Focus_Sort(long v) { return m_focusSort = v; }
    long Focus_SQLTuning() const { return m_focusSql; }
    long Focus_SQLTuning(long v) { return m_focusSql = v; }
    long Focus_AccessMethods() const { return m_focusAccess; }
    long Focus_AccessMethods(long v) { return m_focusAccess = v; }
    long Focus_Sizing() const { return m_focusSizing; }
    long Focus_Sizing(long v) { return m_focusSizing = v; }
    long Focus_Placement() const { return m_focusPlacement; }
    long Focus_Placement(long v) { return m_focusPlacement = v; }
    // Any of SGA, parallel query, I/O, sort / SQL or access methods / sizing
    // or placement.
    long InstanceTuning() const;
    long ApplicationTuning() const;
    long StructureTuning() const;
    static ze_bool_t InstanceTuning(const ZEOB_Tunesession* s) { return s->InstanceTuning() ? 1 : 0; }
    static ze_bool_t ApplicationTuning(const ZEOB_Tunesession* s) { return s->ApplicationTuning() ? 1 : 0; }
    static ze_bool_t StructureTuning(const ZEOB_Tunesession* s) { return s->StructureTuning() ? 1 : 0; }

    long Verify() const { return m_verify; }
    long Verify(long v) { return m_verify = v; }
    const ZEST_String& Displaybuffer() const { return m_display; }
    using ZEOB_Base::IsValid;

    // ---- Repository.
    // Progress 13200; with Mod bit 0x1 a session of the same name is deleted
    // first (Delete(1)); a duplicate otherwise: 7058. Then the session row,
    // its ZE_TUNING_SESSION row and its focus rules.
    void Insert();
    // The object row (7053 without), the focus rules (7122 when one is
    // missing at every level), the session row (none: values kept).
    void SelectById();
    void Select() { SelectById(); }
    void SelectTuningFocus();
    // Writes the nine focus rules (instance_tuning derived).
    void SetTuningFocus();
    void UpdateTuningFocus();
    void InsertExtendedAttributes();
    void SelectExtendedAttributes();
    // Integer value of the control parameter "initial_design" (rule type
    // 911) found from the session upward.
    long InitialDesign();
    // Appends one ZEOB_TuneSessionItem per session (not cleared first).
    static void ListofTuningSessions(ZELI_List& list);
    // Id of the session's first database (-999 when none).
    long GetDatabaseId();
    static long GetDatabaseId(long session);
    // Lowest instance id under the database (-999 when none).
    static long GetFirstInstanceId(long database);
    // The collection date of the class (100, 200, 400, 600, 700) := the
    // repository's time; another code writes nothing. Memory unchanged.
    void SetCollectDate(long type);
    // Last analysis date := now, and the in-memory status.
    void SetAnalysisDate();
    // Last analysis date := missing (memory and row), with the status.
    void ClearAnalysisDate();
    void Update_analysis_status();
    // Deletes the session and everything below it: its session row, its
    // databases (with their instances), analysis rows, environment,
    // applications, audit, then its object row and user rules. Progress
    // 13201 when progress is nonzero. As the outermost transaction it
    // commits after the database, environment and workload stages; inside a
    // caller's transaction it leaves every commit to the caller.
    void Delete(long progress) override;
    // 1 when the duration collector recorded in the session still runs on
    // this computer (same process id and start stamp); a record of this
    // computer whose process is gone is cleared. Another computer's record
    // is kept and gives 0.
    long InstDurationCollRunning();
    // Process id, start stamp := 0, computer "-999", row rewritten.
    void ClearInstDurationInfo();
    // 1 when the session carries the incomplete bit 0x100; then appends a
    // clone owned by the list of a schema object (ZELS_Lschema of id and
    // name, through the parts table; without the schema part a
    // ZEOB_TuneSessionItem) per schema of this session's databases that
    // carries the bit.
    long IsIncomplete(ZELI_List* list);
    // True when a schema of this session's databases carries 0x100.
    bool AnyIncompleteSchema();
    // Settles one interrupted schema of this session: purge nonzero deletes
    // it with everything under it (through the schema part), else its bit
    // 0x100 is cleared; the session's bit is cleared unless another schema
    // of the session still carries 0x100. A schema of another session: 7053.
    void PurgeIncomplete(long schema, long purge);
    // In-memory count +1 / -1 (never below 0) / 0 / count, then written.
    void IncrementRejectCount();
    void DecrementRejectCount();
    void ZeroRejectCount();
    void SetRejectCount(long count);

    // ---- Property pages and navigator.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    void AddFromUI() override { }
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    static long HasContainers() { return 1; }
    // 100, 601, 602, 701, 0.
    static void Containers(long* list);
    // 100, 600, 700, 0.
    static void RulesCategories(long* list);

    // ---- Definition file (zeob_tunesession_file.cpp).
    // Writes the stored session of Id with its database; Mod bit 0x80 also
    // writes the user-rule file (".kr") beside it.
    void Export(const ZEST_String& file) override;
    // Reads the file: each TUNING SESSION statement creates a session and
    // its database, in one transaction (all or nothing; EXIT ends the
    // reading and keeps what came before). Id := the last session created.
    void Import(const ZEST_String& file);

    // ---- Status display and report (zeob_tunesession_report.cpp).
    void DisplayStatus(ZEWR_Report_writer* writer);
    // Into memory; the text replaces Displaybuffer (kept on failure).
    void DisplayStatus();
    // The session data report into file; mask selects the sections
    // (ZEOB_K_REPORT_...).
    void Session_Data_Report(const ZEST_String& file, long mask);
    void Control_Parameters_Report(ZEWR_Report_writer& writer);

private:
    static long Store(ZEVA_Int& value, long v);
    // Writes the reject count of the row.
    void UpdateRejectCount();

    long m_verify = 0;
    ZEST_String m_display;
    ZEST_String m_lastAnalysis;
    ZEST_String m_dbColl;
    ZEST_String m_instColl;
    ZEST_String m_schemaColl;
    ZEST_String m_envColl;
    ZEST_String m_workColl;
    ZEVA_Int m_dbStatus{1};
    ZEVA_Int m_instStatus{1};
    ZEVA_Int m_schemaStatus{1};
    ZEVA_Int m_envStatus{1};
    ZEVA_Int m_workStatus{1};
    ZEVA_Int m_analysis{0};
    long m_focusSga = 1;
    long m_focusPq = 1;
    long m_focusIo = 1;
    long m_focusSort = 1;
    long m_focusSql = 1;
    long m_focusAccess = 1;
    long m_focusSizing = 1;
    long m_focusPlacement = 1;
};

// One entry of a session list: a session's (or schema's) id and name.
class ZEOB_TuneSessionItem : public ZEEL_Element {
public:
    ZEOB_TuneSessionItem(long id, const ZEST_String& name) : m_id(id), m_name(name) { }
    ZEOB_TuneSessionItem(const ZEOB_TuneSessionItem& other) = default;
    ZEOB_TuneSessionItem& operator=(const ZEOB_TuneSessionItem& other) = default;
    ~ZEOB_TuneSessionItem() override = default;
    ZEEL_Element* Clone() const override { return new ZEOB_TuneSessionItem(*this); }
    long Id() const { return m_id; }
    const ZEST_String& Name() const { return m_name; }

private:
    long m_id;
    ZEST_String m_name;
};

// The objects of a workload tree as data: the workload (kind 700, no row of
// its own: its id is the tuning session's), applications (701), programs
// (702), transactions (703) and requests (704), each a ZE_OBJECT row whose
// own fields live in the generic attributes. This file holds their data
// models (kinds, name limits, defaults, fields with readers, writers and
// value-object accessors); the KWF writer reads them. Their storage and
// editing operations come with the workload tree.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zeco_services.h"
#include "zeel_element.h"
#include "zeli_list.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zewk_msgids.h"
#include "zeob_attributes.h"
#include "zeob_hierarchy.h"
#include "zeva_float.h"
#include "zeva_number.h"
#include "zewk_stats.h"
#include "zewr_report_writer.h"

class ZECO_Collect;
class ZEDB_Statement;
class ZESM_Sql;
class ZEUI_Attribute;

// How often a program runs.
enum zewk_cycle_t : long {
    ZEWK_CYCLE_NONE = 0,
    ZEWK_CYCLE_HOUR = 1,
    ZEWK_CYCLE_DAY = 2,
    ZEWK_CYCLE_WEEK = 3,
    ZEWK_CYCLE_MONTH = 4,
    ZEWK_CYCLE_QUARTER = 5,
    ZEWK_CYCLE_YEAR = 6,
    ZEWK_CYCLE_SHIFT = 7,
};

// The KWF word of a cycle ("NONE", "HOUR", ... "SHIFT"); "NONE" for a value
// outside 0 to 7.
const char* zewk_cycle_word(long cycle);
// The cycle a word names (upper case, as the scanner gives it), or -1.
long zewk_cycle_of_word(const ZEST_String& word);

// Modification-word bit: an imported application whose name is taken gets
// a numbered name (0x1, ZEOB_K_MOD_REPLACE, replaces it instead).
constexpr unsigned long ZEWK_MOD_APPEND = 0x8;
// Modification-word bits: a KWF import collapses the requests of each
// transaction / the transactions of each program (and their requests).
constexpr unsigned long ZEWK_MOD_COLLAPSE_REQUESTS = 0x400000;
constexpr unsigned long ZEWK_MOD_COLLAPSE_TRANSACTIONS = 0x800000;
// Modification-word bit: the export writes every object's user rules.
constexpr unsigned long ZEWK_MOD_EXPORT_RULES = 0x80;
// Modification-word bit: a request whose statement does not parse or does
// not fit the schema is not stored (strict checking).
constexpr unsigned long ZEWK_MOD_STRICT = 0x8000;

// The margins of a request's text laid out in a KWF file. A request keeps
// its statement laid out so when it stores it, and the export writes that.
constexpr long ZEWK_KWF_LEFT = 8;
constexpr long ZEWK_KWF_RIGHT = 76;

// What Import reads (0: nothing).
enum zewk_import_t : long {
    ZEWK_IMPORT_NONE = 0,
    ZEWK_IMPORT_KWF = 1,
    ZEWK_IMPORT_TRACE = 2,
    ZEWK_IMPORT_CACHE = 3,
};

// A list element holding one id of an object of the given kind (0 when
// made without one): ZEWK_ApplicationId, _ProgramId, _TransactionId and
// _RequestId, which the id lists of the workload tree hold.
template <long Kind>
class ZEWK_ObjectId : public ZEOB_Id {
public:
    ZEWK_ObjectId() = default;
    ZEWK_ObjectId(long id) : ZEOB_Id(id) { }
    ZEWK_ObjectId(const ZEWK_ObjectId& other) = default;
    ZEWK_ObjectId& operator=(long id)
    {
        ZEOB_Id::operator=(id);
        return *this;
    }
    ZEWK_ObjectId& operator=(const ZEWK_ObjectId& other) = default;
    ~ZEWK_ObjectId() override = default;
    ZEEL_Element* Clone() const override { return new ZEWK_ObjectId(*this); }
};
using ZEWK_ApplicationId = ZEWK_ObjectId<ZE_K_OBJ_APPLICATION>;
using ZEWK_ProgramId = ZEWK_ObjectId<ZE_K_OBJ_PROGRAM>;
using ZEWK_TransactionId = ZEWK_ObjectId<ZE_K_OBJ_TRANSACTION>;
using ZEWK_RequestId = ZEWK_ObjectId<ZE_K_OBJ_REQUEST>;

// Frees a transaction's request list: the requests the list holds by
// reference (the transaction owns them through it), then the list, which
// frees those it owns.
struct zewk_free_req_list {
    void operator()(ZELI_List* list) const;
};

// An owned pointer that a copy of its holder does not take along: the copy
// starts with none.
template <class T, class Free = std::default_delete<T>>
class ZEWK_Uncopied : public std::unique_ptr<T, Free> {
public:
    ZEWK_Uncopied() = default;
    ZEWK_Uncopied(const ZEWK_Uncopied&) : std::unique_ptr<T, Free>() { }
    ZEWK_Uncopied& operator=(const ZEWK_Uncopied&) = delete;
};

// The workload of a tuning session: kind 700, name the kind's display
// text; Cycle_type in attribute 01, UDR_file (at most 127 characters) in
// string attribute 06, Import_type and Flags in memory.
class ZEWK_Workload : public ZEOB_Base {
public:
    ZEWK_Workload();
    ZEWK_Workload(const ZEWK_Workload& other) = default;
    ~ZEWK_Workload() override = default;

    ZEOB_NUM_ATTRIBUTE_AT(Cycle_type, Addr_cycle_type, 1, ZEOB_ANY, ZEWK_LABEL_WORKLOAD_CYCLE, ZEUI_K_LIST);
    // Refuses a name longer than 127 characters (7087).
    ZEOB_STR_ATTRIBUTE_AT(UDR_file, Addr_UDR_file, 6, 127, 0, 0);
    long Import_type() const { return m_import_type; }
    long Import_type(long type) { return m_import_type = type; }
    long Flags() const { return m_flags; }
    long Flags(long flags) { return m_flags = flags; }
    long FlagsOr(long bits) { return m_flags |= bits; }
    long FlagsAnd(long bits) { return m_flags &= bits; }
    // Any set bit of bits reads as set, the top bit included.
    long Flag_is_set(long bits) const { return (m_flags & bits) != 0; }

    // ---- The tree (zewk_workload.cpp). The workload's id is its tuning
    // session's; the applications are the session's children of kind 701.
    // Reads the row of the workload's id (the session's).
    void Select() { SelectById(); }
    // Readies the session for an imported workload, in one transaction
    // (progress 9002): with applications present, modification bit 0x1
    // deletes them all, bit 0x8 keeps them, neither rolls back with
    // 7058 (ZEEX_Warning, zewk_log_exists).
    void Insert();
    // Deletes every application with everything below it (progress 9003
    // when progress is not 0).
    void Delete(long progress) override;
    // Validates the requests of every application (by name); an application
    // that fails with a warning is counted and the next one goes on; any
    // failure ends in ZEEX_Warning 7092 after the loop.
    void Validate(long all, long purge);
    void Validate() override { Validate(1, 0); }
    // The session's row is never rewritten through its workload.
    void UpdateFromUI() override { }
    // The header and the cycle (9033, a drop-down list of LoadCycleTypes).
    using ZEOB_Base::AttributesOnEdit;
    void AttributesOnEdit();
    // Hour 1, shift 7, day 2, week 3, month 4, quarter 5, year 6, none 0,
    // labelled 9034-9041.
    static void LoadCycleTypes(ZEUI_Attribute* attribute);
    static long HasContainers() { return 1; }
    static void Containers(long* kinds) { LoadObjectList(kinds, {ZE_K_OBJ_APPLICATION}); }
    static void RulesCategories(long* kinds)
    {
        LoadObjectList(
            kinds, {ZE_K_OBJ_WORKLOAD, ZE_K_OBJ_APPLICATION, ZE_K_OBJ_PROGRAM, ZE_K_OBJ_TRANSACTION, ZE_K_OBJ_REQUEST});
    }

    // ---- Import (zewk_kwf_reader.cpp) and export (zewk_export.cpp).
    // By Import_type: 1 Work_import_kwf(file, 0), 2 Work_import_trace(file,
    // connect), 3 Work_import_cache(file); any other kind does nothing.
    // outcome, when given, is emptied and then receives the requests whose
    // statements failed in this import (also when it ends with a warning).
    void Import(const ZEST_String& file, ZEST_String& connect, ZECO_WorkloadOutcome* outcome = nullptr);
    // Imports a KWF file (completed with the setting default_kwf; missing:
    // 7029) into the session in one transaction: progress 9001 unless
    // quiet, the statements applied in order (see zewk_kwf_reader.cpp),
    // then the rule file UDR_file names when the caller set it (the file's
    // own UDR FILE clause is never read). Anything thrown rolls the whole
    // import back; a statement with an error that was kept ends the import
    // with ZEEX_Warning 7092 after the commit.
    void Work_import_kwf(const ZEST_String& file, long quiet);
    // Imports the trace collection of the trace database connect names (empty:
    // the installation's setting) into the session, or writes it as KWF text
    // to kwf_file (zewk_trace.h; repository mode with modification bit
    // ZECO_WM_REPOSITORY, extract statistics with ZECO_WM_EXTRACT_STATISTICS
    // of zeco_services.h). The repository rows
    // commit once, at the end: a failure leaves none. Requests that failed
    // to store with their messages kept end the import with ZEEX_Warning
    // 7092 after the commit.
    void Work_import_trace(const ZEST_String& kwf_file, ZEST_String& connect);
    // ---- The shared SQL area import (zewk_cache_import.cpp). Reads the
    // DML statements (command types 2, 3, 6, 7) of a target instance's
    // shared SQL area into one application named after the instance, with
    // one program, one transaction and one request per statement (its
    // executions as frequency); the statements of the tool itself ("SELECT
    // /*ZE*/") are skipped. The objects go into the repository, into the KWF
    // file named (completed with default_kwf; empty: none) or, with
    // modification bit 0x100000, into the file alone. A request that fails
    // keeps its messages pending (with bit 0x8000 it is dropped and its
    // messages with it, unless the insert itself failed) and the import
    // ends with ZEEX_Warning 7092 after every instance; anything else
    // (target or repository errors, a cancel) ends it at once, keeping what
    // was committed.
    // Every instance of every database of the session.
    void Work_import_cache(const ZEST_String& file);
    // The instance of the id, connected for the call.
    void Work_import_cache(long instance, const ZEST_String& file);
    // The instance whose target collect holds.
    void Work_import_cache(ZECO_Collect& collect, const ZEST_String& file);
    // 1 when the view (completed with the target's link) can be read on the
    // target, else 0; the messages pending before stay, the probe's do not.
    static long view_exists(const ZEST_String& view);
    // What the last shared SQL area import did per instance, in order.
    struct Cache_count {
        ZEST_String instance{""};
        long total = 0;  // the statements the area lists
        long read = 0;  // statements read
        long own = 0;  // the tool's own, skipped
        long dropped = 0;  // invalid, not stored (bit 0x8000)
        long failed = 0;  // the request insert failed
        long invalid = 0;  // stored, marked invalid
        // Requests beyond one per statement: a statement that several
        // schemas parsed is a request per schema.
        long more_schemas = 0;
        // The server's reads of its own dictionary, left out (bit 0x8000).
        long dictionary = 0;
        // Texts left out: as long as V$SQLAREA shows one (maybe cut), or
        // larger than the statement size limit.
        long cut = 0;
        long too_large = 0;
        // Texts left out for holding no statement (empty or blank).
        long empty = 0;
        // Statements left out for a zero byte in what the area shows of
        // them (the tool's texts end at one).
        long zero_byte = 0;
        // The instance object through which the same running instance was
        // read already (empty: this one was read).
        ZEST_String same_as{""};
        // Requests taken into the workload (invalid ones included).
        long Kept() const
        {
            return read + more_schemas - own - dictionary - cut - too_large - empty - zero_byte - dropped - failed;
        }
    };
    static const std::vector<Cache_count>& Cache_counts() { return s_cache_counts; }

    // Writes the session's workload as a KWF file (completed with
    // default_kwf), the statements re-formatted at margins 8 and 76; with
    // modification bit 0x80 the user rules of every object go into a ".kr"
    // file beside it, which the UDR FILE clause names. Progress 9093 every
    // Wip requests and once for the last count.
    void Export(const ZEST_String& file) override;

    // ---- Report (zewk_report.cpp): the workload section of the session
    // data report for the session Parent names: the requests by importance
    // with the tables they read, then the WHERE columns per table and
    // retrieval mode.
    void Workload_Report(ZEWR_Report_writer& writer);
    void Workload_detail(ZEWR_Report_writer& writer);
    void Workload_summary(ZEWR_Report_writer& writer);

    // The state of the export or KWF import in progress, for the process:
    // the progress interval, the requests handled, the collapse settings of
    // the import, whether a kept statement had an error, the statements
    // with syntax errors. Each setter returns the value set.
    static long Wip() { return s_wip; }
    static long Wip(long v) { return s_wip = v; }
    static long Req_count() { return s_req_count; }
    static long Req_count(long v) { return s_req_count = v; }
    static long Inc_req_count() { return ++s_req_count; }
    static long Collapse_transactions() { return s_collapse_transactions; }
    static long Collapse_transactions(long v) { return s_collapse_transactions = v; }
    static long Collapse_requests() { return s_collapse_requests; }
    static long Collapse_requests(long v) { return s_collapse_requests = v; }
    static long Invalid() { return s_invalid; }
    static long Invalid(long v) { return s_invalid = v; }
    static long Syntax_error_count() { return s_syntax_errors; }
    static long Syntax_error_count(long v) { return s_syntax_errors = v; }
    static long Inc_syntax_error_count() { return ++s_syntax_errors; }
    // The statements the current KWF import dropped (modification bit
    // 0x8000), by cause: the file's syntax (a request's statement included),
    // a request whose statement does not fit the collected schemas (7092),
    // a name the file gives again where it is taken (7058), any other
    // refusal (a figure out of range, a statement without the one it
    // belongs to). Each drop's progress line (9254: its line and why) is
    // kept in the order of the file. Work_parse clears them.
    enum Drop_cause : int { DROP_SYNTAX, DROP_MISFIT, DROP_DUPLICATE, DROP_OTHER, DROP_CAUSES };
    struct Drops {
        long count[DROP_CAUSES] = {};
        std::vector<std::string> messages;
        long Total() const
        {
            return count[DROP_SYNTAX] + count[DROP_MISFIT] + count[DROP_DUPLICATE] + count[DROP_OTHER];
        }
    };
    static const Drops& Dropped() { return Drop_state(); }
    static long Dropped_count() { return Drop_state().Total(); }
    static void Note_drop(Drop_cause cause, const ZEST_String& message);

    // A request whose statement failed in the import in progress: counted
    // in the outcome that Import was given (none: nothing is kept), kept
    // (stored, marked invalid) or left out (not stored, modification bit
    // 0x8000), under the id of first (the failure's first message; null:
    // the reason id alone), a copy of first kept for the first one.
    static void Note_request_failure(bool kept, long reason, const ZEMM_Message* first);
    // An application of the file added as numbered beside a taken name:
    // kept in the outcome that Import was given, which tells it to the
    // user; none: warning 9261 naming both.
    static void Note_numbered(const ZEST_String& name, const ZEST_String& numbered);

private:
    // Parses file (completed) from kwf_goal and applies its statements to
    // the session of this workload's id, with its modification word.
    void Work_parse(const ZEST_String& file);
    // The shared SQL area import of one instance (the target connected);
    // writer is null without a file.
    void Import_cache(ZEWR_Report_writer* writer, long instance, long file_given);
    // The file's writer with the WORKLOAD header (null without a file name).
    std::unique_ptr<ZEWR_Report_writer> Open_cache_file(const ZEST_String& file);
    static inline std::vector<Cache_count> s_cache_counts;
    long m_import_type = ZEWK_IMPORT_NONE;
    long m_flags = 0;
    static inline long s_wip = 1;
    static inline long s_req_count = 0;
    static inline long s_collapse_transactions = 0;
    static inline long s_collapse_requests = 0;
    static inline long s_invalid = 0;
    static inline long s_syntax_errors = 0;
    static Drops& Drop_state();
    // The outcome of the Import in progress (null outside one).
    static inline ZECO_WorkloadOutcome* s_outcome = nullptr;
};

// An application: kind 701, names of at most 30 characters; Importance
// (attribute 01, 5) and Facility_code (02, 0). An application a shared SQL
// area import made records the instance it read: Area_instance (03, the
// instance object's id; 0 for any other application) and Area_identity
// (text 07, the running instance's identity when the target told it).
class ZEWK_Application : public ZEOB_Base {
public:
    ZEWK_Application();
    ZEWK_Application(const ZEWK_Application& other) = default;
    ~ZEWK_Application() override = default;
    // The base reset, then kind 701, importance 5, facility code 0.
    void Reset() override;

    ZEOB_NUM_ATTRIBUTE_AT(Importance, Addr_imp, 1, zeob_range(1, 9999), ZEWK_LABEL_PROGRAM_IMPORTANCE, ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Facility_code, Addr_facility_code, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(Area_instance, Addr_area_instance, 3, ZEOB_ANY, 0, 0);
    ZEOB_STR_ATTRIBUTE_AT(Area_identity, Addr_area_identity, 7, 257, 0, 0);

    // ---- Storage (zewk_workload.cpp).
    void Select() { SelectById(); }
    // Inserts the application under Parent in one transaction. A name
    // taken: modification bit 0x1 deletes that application with everything
    // below it first; else bit 0x8 takes the first free "<name>_<n>" (n in
    // lower-case hexadecimal from 1) of at most 30 characters; else, or
    // when none fits, 7058 (ZEEX_DatabaseException) and nothing changes.
    void Insert();
    // Deletes the application with its programs and everything below them,
    // its row and user rules; progress not 0 shows 9042 with its name.
    void Delete(long progress) override;
    // Every application under Parent, each with Delete.
    void DeleteByParent(long progress) override;
    // Appends a ZEWK_ApplicationId (owned) for every application of parent,
    // by name.
    static void Load_app_ids(ZEVA_Int parent, ZELI_List& ids);
    // Checks the statements of the application's requests against the
    // session's schemas (progress 9043, then 9091 per request): every
    // request when all is not 0, else those marked invalid. A request that
    // fails is marked (status bit 0x1), one that passes or is not checked
    // unmarked; with purge its messages are dropped and it is deleted
    // (view requests are only marked). Commits as it goes. Failures without
    // purge: the application marked, 9248 naming it, ZEEX_Warning 7092;
    // otherwise the mark cleared. Removed then names the requests the
    // purge deleted.
    void Validate(long all, long purge);
    void Validate() override { Validate(1, 0); }
    // The requests (program/transaction/request names) the last Validate
    // deleted, in the order it met them.
    const std::vector<std::string>& Removed() const { return m_removed; }
    // The header and the importance (9056, 1..9999).
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    void AddFromUI() override { Insert(); }
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    // The cycle list of the workload's page with the labels 9046-9053.
    static void LoadCycleTypes(ZEUI_Attribute* attribute);
    static long HasContainers() { return 1; }
    static void Containers(long* kinds) { LoadObjectList(kinds, {ZE_K_OBJ_PROGRAM}); }
    static void RulesCategories(long* kinds)
    {
        LoadObjectList(
            kinds,
            {9998, ZE_K_OBJ_WORKLOAD, ZE_K_OBJ_APPLICATION, ZE_K_OBJ_PROGRAM, ZE_K_OBJ_TRANSACTION, ZE_K_OBJ_REQUEST});
    }

private:
    std::vector<std::string> m_removed;
};

// Signals 7058 naming the workload kind and throws ZEEX_Warning 7058: the
// session has a workload and the import may neither replace nor add to it.
[[noreturn]] void zewk_log_exists();

// A program (KWF BUSINESS_UNIT): kind 702, names of at most 30 characters;
// Importance (01, 5), Frequency (02, 1), Cycle_type (03, NONE),
// Area_seconds (04, 0).
class ZEWK_Program : public ZEOB_Base {
public:
    ZEWK_Program();
    ZEWK_Program(const ZEWK_Program& other) = default;
    ~ZEWK_Program() override = default;
    void Reset() override;

    ZEOB_NUM_ATTRIBUTE_AT(Importance, Addr_imp, 1, zeob_range(0, 9999), ZEWK_LABEL_PROGRAM_IMPORTANCE, ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Frequency, Addr_freq, 2, zeob_range(0, 2000000000), ZEWK_LABEL_PROGRAM_FREQUENCY,
                          ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Cycle_type, Addr_cycle_type, 3, ZEOB_ANY, ZEWK_LABEL_PROGRAM_CYCLE, ZEUI_K_LIST);
    // The program of a shared SQL area's import: the seconds from its
    // instance's start-up to the reading (ZECO_TargetSession::
    // SecondsSinceStartup), over which the area counted its requests'
    // executions; -1 where the instance showed no start-up. 0 for every
    // other program. No KWF clause carries it.
    ZEOB_NUM_ATTRIBUTE(Area_seconds, 4, ZEOB_ANY, 0, 0);

    // ---- Storage and collapse (zewk_transaction.cpp).
    // Loads the program Id (7053 when missing).
    void Select();
    // Stores the program; with modification bit 0x1 an existing program of
    // that name is deleted first with everything below it (else 7058).
    void Insert();
    // Deletes the program with its transactions and everything below them;
    // show not 0 shows 9054 with the qualified name first (a cancel there
    // deletes nothing).
    void Delete(long show) override;
    // Every program under Parent, each with Delete.
    void DeleteByParent(long show) override;
    // Merges the program's equal transactions (the same statements in the
    // same order, after each transaction's own request collapse) into the
    // first, deletes the others and writes what the merges changed: the
    // kept transaction's row and statistics and its requests whose figures
    // grew.
    void Collapse();
    // Appends a ZEWK_ProgramId (owned) for every program of parent, by name.
    static void Load_prog_ids(ZEVA_Int parent, ZELI_List& ids);
    // ---- Property page (zewk_attributes.cpp): the header, importance
    // (9056, 0..9999), frequency (9057, 0..2,000,000,000), the cycle (9055,
    // a drop-down list of LoadCycleTypes: hour 1, shift 7, day 2, week 3,
    // month 4, quarter 5, year 6, none 0 labelled 9058-9065).
    void AttributesOnEdit(long adding) override;
    static void LoadCycleTypes(ZEUI_Attribute* attribute);
    void AddFromUI() override { Insert(); }
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    static long HasContainers() { return 1; }
    static void Containers(long* kinds) { LoadObjectList(kinds, {ZE_K_OBJ_TRANSACTION}); }
    static void RulesCategories(long* kinds)
    {
        LoadObjectList(kinds, {9998, ZE_K_OBJ_PROGRAM, ZE_K_OBJ_TRANSACTION, ZE_K_OBJ_REQUEST});
    }
};

// A transaction: kind 703, names of at most 30 characters; Importance
// (01, 5), Frequency (02, 1), Stats_defined (03), Txn_stats_defined (04),
// Stat_txn_type (05), Stat_txn_commit_abort (06), Stat_txn_trans_id (string
// 01, at most 30 characters); its statistics and merge marks in memory. It
// owns its display record and its request list with the requests in it:
// Reset and the destructor free both; a copy starts with neither.
class ZEWK_Transaction : public ZEOB_Base, public ZEEL_Element {
public:
    ZEWK_Transaction();
    ZEWK_Transaction(const ZEWK_Transaction& other) = default;
    ~ZEWK_Transaction() override = default;
    ZEEL_Element* Clone() const override { return new ZEWK_Transaction(*this); }
    // The base reset, then kind 703 and the defaults above, statistics
    // cleared, the display record and the request list freed.
    void Reset() override;

    ZEOB_NUM_ATTRIBUTE_AT(Importance, Addr_imp, 1, zeob_range(0, 9999), ZEWK_LABEL_TRANSACTION_IMPORTANCE,
                          ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Frequency, Addr_freq, 2, zeob_range(0, 2000000000), ZEWK_LABEL_TRANSACTION_IMPORTANCE + 1,
                          ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Stats_defined, Addr_stats_defined, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(Txn_stats_defined, Addr_txn_stats_def, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_txn_type, Addr_stat_type, 5, ZEOB_ANY, ZEWK_LABEL_TRANSACTION_TRACE, ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_txn_commit_abort, Addr_stat_commit_abort, 6, ZEOB_ANY, ZEWK_LABEL_TRANSACTION_TRACE + 1,
                          ZEUI_K_READONLY);
    // Refuses a text longer than 30 characters (7087).
    ZEOB_STR_ATTRIBUTE_AT(Stat_txn_trans_id, Addr_stat_trans_id, 1, 30, ZEWK_LABEL_TRANSACTION_TRACE + 2,
                          ZEUI_K_READONLY);

    stats_struct& Txn_stats() { return m_stats; }
    const stats_struct& Txn_stats() const { return m_stats; }
    long Duplicate() const { return m_duplicate; }
    long Duplicate(long v) { return m_duplicate = v; }
    long Modified() const { return m_modified; }
    long Modified(long v) { return m_modified = v; }
    long Req_count() const { return m_req_count; }
    long Req_count(long v) { return m_req_count = v; }
    long Tune() const { return m_tune; }
    long Tune(long v) { return m_tune = v; }

    // ---- Storage and collapse (zewk_transaction.cpp).
    // Stores the row and, when defined, the statistics; with modification
    // bit 0x1 an existing transaction of that name is deleted first (else
    // 7058).
    void Insert();
    // Rewrites the row and, when defined, the statistics row.
    void Update();
    // Deletes the transaction with its requests (view requests included),
    // their statements and statistics, its own statistics and its row;
    // progress not 0 shows 9066 with the qualified name.
    void Delete(long progress) override;
    // Every transaction under Parent, each with Delete.
    void DeleteByParent(long progress) override;
    // Loads the transaction Id with its statistics (7053 when missing).
    void Select();
    // Merges the transaction's requests with equal hash and cache address
    // into the first (view requests are left alone), deletes the others
    // and writes the merged ones (Write_collapsed). keep 0 frees the list;
    // else Req_list holds the remaining requests for the caller.
    void Collapse(long keep);
    // Appends a ZEWK_TransactionId (owned) for every transaction of the
    // program, by id.
    static void Load_trans_ids(ZEVA_Int program, ZELI_List& ids);
    // The header, importance (9067) and frequency (9068); the trace fields
    // (9071-9073, read-only) when Txn_stats_defined; the statistics from a
    // new display record (9074-9089, then 9069 and 9070, read-only) when
    // Stats_defined is 1.
    void AttributesOnEdit(long adding) override;
    void AddFromUI() override { Insert(); }
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    static long HasContainers() { return 1; }
    static void Containers(long* kinds) { LoadObjectList(kinds, {ZE_K_OBJ_REQUEST}); }
    static void RulesCategories(long* kinds) { LoadObjectList(kinds, {9998, ZE_K_OBJ_TRANSACTION, ZE_K_OBJ_REQUEST}); }

    // The statistics display record (null when none was made).
    zewk_stats_display_t* Stats_display() const { return m_display.get(); }
    // Frees the old display record and makes a new one from Txn_stats.
    zewk_stats_display_t* Make_stats_display();
    // The requests of the collapse (null outside it).
    ZELI_List* Req_list() const { return m_req_list.get(); }
    // Takes list over (null allowed): the old list is freed with the
    // requests it holds, unless it is list itself.
    ZELI_List* Req_list(ZELI_List* list);

private:
    stats_struct m_stats;
    long m_duplicate = 0;
    long m_modified = 0;
    long m_req_count = 0;
    long m_tune = 0;
    ZEWK_Uncopied<zewk_stats_display_t> m_display;
    ZEWK_Uncopied<ZELI_List, zewk_free_req_list> m_req_list;
};

// A request: kind 704, names of at most 70 characters; the fields of
// attributes 01 to 15 and string attributes 01 to 03 (see the readers), its
// statement text and statistics in memory. It owns its display record:
// Reset and the destructor free it; a copy starts without one.
class ZEWK_Request : public ZEOB_Base, public ZEEL_Element {
public:
    ZEWK_Request();
    ZEWK_Request(const ZEWK_Request& other) = default;
    ~ZEWK_Request() override = default;
    ZEEL_Element* Clone() const override { return new ZEWK_Request(*this); }
    // The base reset, then kind 704: importance 5, frequency 1, the cache
    // address "EEEEEEEEEEEEEEEE", absolute importance 5.0 and frequency 1.0,
    // every other field 0 or empty, statistics cleared, the display record
    // freed.
    void Reset() override;

    ZEOB_NUM_ATTRIBUTE_AT(Importance, Addr_imp, 1, zeob_range(0, 9999), ZEWK_LABEL_REQUEST_IMPORTANCE, ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Frequency, Addr_freq, 2, zeob_range(0, 2000000000), ZEWK_LABEL_REQUEST_IMPORTANCE + 1,
                          ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE_AT(Stats_defined, Addr_stats_defined, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(SQL_stmt_id, Addr_SQL_id, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(Parent_req_id, Addr_parent_req_id, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE_AT(View_req_flag, Addr_view_req_flag, 6, ZEOB_ANY, ZEWK_LABEL_REQUEST_IMPORTANCE + 2,
                          ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_req_cursor_num, Addr_stat_cursor_num, 7, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE,
                          ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_req_depth, Addr_stat_depth, 8, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 1, ZEUI_K_READONLY);
    // The misses and the row count are counts a busy server takes past 32
    // bits: kept whole up to 2^53 (kLargestCount) in decimal values of
    // their own, stored in ZE_NUM_ATTR_09 and _10 (NumColumn). A count
    // outside 0 .. kLargestCount is the caller's to bound.
    static constexpr long kLargestCount = 9007199254740992L;
    static constexpr ZEOB_AttributeRow RowStat_req_missed{false, 9, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 2,
                                                          ZEUI_K_READONLY};
    static constexpr ZEOB_AttributeRow RowStat_req_row_cnt{false, 10, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 3,
                                                           ZEUI_K_READONLY};
    long Stat_req_missed() const;
    long Stat_req_missed(long v);
    long Stat_req_row_cnt() const;
    long Stat_req_row_cnt(long v);
    // The hash is unsigned; the attribute keeps its bit pattern.
    unsigned long Stat_req_sql_hash_id() const { return static_cast<uint32_t>(NumAttr(11)); }
    unsigned long Stat_req_sql_hash_id(unsigned long v)
    {
        NumAttr(11, static_cast<int32_t>(static_cast<uint32_t>(v)));
        return Stat_req_sql_hash_id();
    }
    ZEOB_NUM_ATTRIBUTE_AT(Stat_req_cmd_type, Addr_stat_cmd_type, 12, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 5,
                          ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_req_cur_UID, Addr_stat_cur_UID, 13, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 6,
                          ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Stat_req_schema_UID, Addr_stat_schema_UID, 14, ZEOB_ANY, ZEWK_LABEL_REQUEST_TRACE + 7,
                          ZEUI_K_READONLY);
    ZEOB_NUM_ATTRIBUTE_AT(Req_stats_defined, Addr_req_stats_def, 15, ZEOB_ANY, 0, 0);
    // The three texts hold at most 30 characters (7087 beyond).
    ZEOB_STR_ATTRIBUTE_AT(View_req_name, Addr_view_req_name, 1, 30, ZEWK_LABEL_REQUEST_IMPORTANCE + 3, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE_AT(Stat_req_lib_cache_addr, Addr_stat_lib_cache, 2, 30, ZEWK_LABEL_REQUEST_TRACE + 8,
                          ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE_AT(Stat_req_opt_mode, Addr_stat_opt_mode, 3, 30, ZEWK_LABEL_REQUEST_TRACE + 9, ZEUI_K_READONLY);
    ZEVA_Int* Addr_stat_sql_hash_id() { return AddrNumAttr(11); }
    ZEVANumber* Addr_stat_missed() { return &m_missed; }
    ZEVANumber* Addr_stat_row_cnt() { return &m_row_count; }
    // SelectById's values of other, as ZEOB_Base::TakeRow, with its counts.
    using ZEOB_Base::TakeRow;
    void TakeRow(const ZEWK_Request& other, bool dates = true);

    stats_struct& Req_stats() { return m_stats; }
    const stats_struct& Req_stats() const { return m_stats; }
    const ZEST_String& SQL_stmt() const { return m_stmt; }
    // The text; its length in characters follows, Validated is cleared.
    const ZEST_String& SQL_stmt(const ZEST_String& text);
    long SQL_stmt_len() const { return m_stmt_len; }
    const ZEST_String& SQL_stmt_edit() const { return m_stmt_edit; }
    const ZEST_String& SQL_stmt_edit(const ZEST_String& text) { return m_stmt_edit = text; }
    long Validated() const { return m_validated; }
    long Validated(long v) { return m_validated = v; }
    long Hash_valid() const { return m_hash_valid; }
    long Hash_valid(long v) { return m_hash_valid = v; }
    long Duplicate() const { return m_duplicate; }
    long Duplicate(long v) { return m_duplicate = v; }
    long Modified() const { return m_modified; }
    long Modified(long v) { return m_modified = v; }
    double Abs_imp() const { return m_abs_imp; }
    double Abs_imp(double v)
    {
        m_abs_imp.Set(v);
        return m_abs_imp;
    }
    double Abs_freq() const { return m_abs_freq; }
    double Abs_freq(double v)
    {
        m_abs_freq.Set(v);
        return m_abs_freq;
    }
    long Tune() const { return m_tune; }
    long Tune(long v)
    {
        m_tune.Set(static_cast<int32_t>(v));
        return m_tune;
    }
    ZEVAFloat* AddrAbs_imp() { return &m_abs_imp; }
    ZEVAFloat* AddrAbs_freq() { return &m_abs_freq; }
    ZEVA_Int* AddrTune() { return &m_tune; }

    // The statistics display record (null when none was made).
    zewk_stats_display_t* Stats_display() const { return m_display.get(); }
    // Frees the old display record and makes a new one from Req_stats.
    zewk_stats_display_t* Make_stats_display();

    // ---- Storage (zewk_request.cpp). Select, Insert, Update and Delete
    // each run in one repository transaction of their own, which joins the
    // caller's.
    // Loads the request Id: its object row and ZE_REQUEST row (Tune and the
    // absolutes; without that row they stay); with modification bit 0x4000
    // also its statistics and its statement text, laid out at margins 0 and
    // 60 with "\r\n" when reformat is not 0 (a text that no longer parses is
    // kept as stored, nothing of the attempt stays pending). A missing
    // object row: 7053.
    void Select(long reformat);
    // Stores the request (an importance of 0 becomes 5): its statement
    // parsed as a request's text and validated with the request's qualified
    // name as its path, then stored by reference count (with Hash_valid the
    // request's hash and cache address handed over), its object row, its
    // ZE_REQUEST row (the absolutes equal importance and frequency), its
    // statistics and a view request for every view the statement reads. A
    // statement that fails: stored all the same with status bit 0x1, the
    // application marked invalid, ZEWK_Workload::Invalid 1, the failure's
    // messages pending and warning 7092; with modification bit 0x8000
    // nothing is stored, the failure's messages are dropped but for its own
    // first one when it says what does not fit (not a syntax error: a table
    // not there, 7273 naming the owners of a name several schemas hold),
    // warning 7092.
    // A strict request whose view request fails is removed again (7092).
    void Insert();
    // Rewrites the request: statistics replaced, view requests deleted, the
    // old statement released and the text checked and stored again (status
    // bit 0x1 cleared or set), view requests made again from 01, the rows
    // rewritten. A failing text throws its warning only when report is not
    // 0. A view request alone (without bit 0x100): 7067, nothing changed.
    void Update(long report);
    // Rewrites the request's rows (statistics when defined, the object row,
    // the ZE_REQUEST row) and keeps its statement and view requests, which
    // take its importance, frequency and absolutes. A view request alone
    // (without bit 0x100): 7067.
    void Update_clauses();
    // Deletes the request with its view requests and theirs (to any depth),
    // its statistics, its statement reference, its object row and user
    // rules and its ZE_REQUEST row; progress not 0 shows message 9095 with
    // the qualified name. A view request alone (without bit 0x100): 7067.
    void Delete(long progress) override;
    void DeleteByParent(long progress) override { ZEOB_Base::DeleteByParent(progress); }
    // From the property page: the edited text, the session from the
    // parent's ancestry, then Insert; Update(1) (nothing for a view
    // request).
    void AddFromUI() override;
    void UpdateFromUI() override;
    // Appends a ZEWK_RequestId (owned) for every request of the transaction,
    // by id.
    static void Load_req_ids(ZEVA_Int transaction, ZELI_List& ids);
    // The tuning session above the request: the parent of its application.
    // A missing row on the way, or no application within ten levels: 7053
    // (ZEEX_Warning).
    long Select_tune_id();
    // Writes Abs_imp and Abs_freq to the ZE_REQUEST row.
    void Update_absolutes();
    // The header, importance (9100), frequency (9101) (read-only for a view
    // request), the view flag (9102), the name it was made for (9103, view
    // requests), the statement text (9104, editable in a text field); the
    // trace fields (9123-9132) when Req_stats_defined; the statistics from a
    // new display record (9105, 9106, 9109-9122, then 9107 and 9108) when
    // Stats_defined is 1. The read-only ones have flag 1.
    void AttributesOnEdit(long adding) override;
    // Writes what a collapse changed: the object row, the ZE_REQUEST row
    // (importance, frequency and the absolutes set to them), the view
    // requests' figures and, when defined, the statistics row.
    void Write_collapsed();
    static long HasContainers() { return 0; }
    static void Containers(long* kinds) { kinds[0] = 0; }
    static void RulesCategories(long* kinds) { LoadObjectList(kinds, {9998, ZE_K_OBJ_REQUEST}); }

private:
    friend void zewk_merge_req(ZEWK_Request*, ZELI_List*);
    // Parses the text as a request's and validates it (the views it reads
    // into views).
    void Check_statement(ZESM_Sql& sql, ZELI_List& views);
    // Stores the statement and takes back its id, hash and cache address.
    void Write_statement(ZESM_Sql& sql, bool hand_over);
    // Status bit 0x1 written, the application marked, the workload invalid.
    void Invalidate();
    // One view request per view id of views (a view that fails is
    // skipped, but for a strict request's 7092).
    void Commit_deferred(ZELI_List& views);
    // Gives request the first free name ZE$VIEW_nn_<base> in the
    // transaction; the base is this request's name, or for a view request
    // the part after its own ZE$VIEW_nn_.
    void Format_view(long view, ZEWK_Request& request);
    // Deletes the view requests made for this request, to any depth.
    void Delete_views(long progress);
    // Gives the view requests made for this request (to any depth) its
    // importance, frequency and absolutes; nothing for a view request.
    void Update_views();
    ZEVABaseType* NumColumn(int n) override;
    stats_struct m_stats;
    ZEST_String m_stmt;
    ZEST_String m_stmt_edit;
    long m_stmt_len = 0;
    long m_validated = 0;
    long m_hash_valid = 0;
    long m_duplicate = 0;
    long m_modified = 0;
    ZEVAFloat m_abs_imp{5.0};
    ZEVAFloat m_abs_freq{1.0};
    ZEVA_Int m_tune{0};
    // The misses and the row count (ZE_NUM_ATTR_09 and _10).
    ZEVANumber m_missed;
    ZEVANumber m_row_count;
    ZEWK_Uncopied<zewk_stats_display_t> m_display;
};

// Whether a figure as a file or the target wrote it (digits, perhaps a
// point and more digits), cut to a whole number, is past bound digit for
// digit: its double may be a larger figure rounded down to the bound
// (9007199254740993 reads as 2^53). A figure written otherwise is not.
bool zewk_written_past(std::string_view text, double bound);

// ---- Merging and the walks of the tree (zewk_request.cpp,
// zewk_transaction.cpp).
// Folds request into the first element of list with the same stored
// statement (the same text: a hash alone collides) and cache address (it
// needs a statement): the element's frequency becomes
// the sum, its importance the larger, its statistics combined, Modified
// set, the request's Duplicate set. Else the request is appended
// (Duplicate 0).
void zewk_merge_req(ZEWK_Request* request, ZELI_List* list);
// Folds transaction into the first element of list with as many requests
// and the same statement at every position: frequency summed, importance
// the larger, statistics combined, each of its requests given the larger
// importance and frequency of the pair (Modified set on those that grew);
// the transaction's requests are freed and its Duplicate set. Else it is
// appended (Duplicate 0).
void zewk_merge_trans(ZEWK_Transaction* transaction, ZELI_List* list);
// The ids of the objects of type under parent, by id (or by what
// statement orders, with the same two binds), read completely first.
std::vector<long> zewk_child_ids(long parent, ze_type_t type, const ZEDB_Statement* statement = nullptr);
// The requests whose analysed statements read or write table (a table's or
// a view's id): they are left out of an analysis once the table is gone.
// Statements never analysed are not counted.
long zewk_requests_using_table(long table);
// Deletes every object of object's type under parent through object's
// Delete(progress), with modification bit 0x100 set meanwhile, over the
// ids read first; commits every commit_interval objects.
void zewk_delete_children(long parent, ZEOB_Base& object, long progress);

// ---- The KWF writer: one statement per object, in the layout of the
// workload definition language, through the report writer. update not 0
// writes the UPDATE form. With modification-word bit 0x80 each statement is
// followed by the object's user rules in the rule file the caller opened
// (ZEUR_User_rule::Open_export). Every single-quoted text has its quotes
// doubled, so names read back as written.

// The header: a line end; for a workload with status bit 0x1 a comment
// block with message 9019; the WORKLOAD statement with the session name
// and, with bit 0x80, the UDR FILE clause. The last argument is not used.
void zeutwk_write_header(ZEWR_Report_writer& w, ZEWK_Workload* workload, const ZEST_String& session_name, long);
void zeutwk_write_appl(ZEWR_Report_writer& w, ZEWK_Application& a, long update);
void zeutwk_write_prog(ZEWR_Report_writer& w, ZEWK_Program& p, long update);
void zeutwk_write_trans(ZEWR_Report_writer& w, ZEWK_Transaction& t, long update);
// What a caller knows of the request text it hands to zeutwk_write_req.
enum class zewk_req_text_t {
    // Nothing: the writer parses the text as the file reader will take it
    // and leaves the request out (9246) unless it reads back as the
    // request's one statement.
    unchecked,
    // Laid out from a parse of it as a request's statement (kwf_req_goal),
    // as a kept layout or the caller's own layout is: one statement, which
    // the writer does not parse again; only its lines are checked.
    laid_out,
};
// A request text whose last line holds "--" gets its ";" on a line of its
// own, so the comment does not swallow it.
void zeutwk_write_req(ZEWR_Report_writer& w, ZEWK_Request& r, long update,
                      zewk_req_text_t text = zewk_req_text_t::unchecked);

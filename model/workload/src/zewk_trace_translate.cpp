// The trace import's translation: the listed sessions become one application,
// a program per session with activity, a transaction per transaction event
// row (or one orphan transaction for a session whose executions have none)
// and, under each transaction, the DML executions of its time window as
// requests. Repository mode inserts them under the workload being imported,
// KWF mode writes them to the output file.
//
// Time windows compare dates and, within the same second, the fine-clock
// times, with every value bound; the streams are ordered by start, so the
// request order of a transaction (which its collapse compares) does not
// depend on the engine. Event rows are read completely before they are
// marked. Repository rows are committed by the caller at the end of the
// import, never half (the intermediate commits here are held).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "zeco_services.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_hierarchy.h"
#include "zesm_lookup.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zest_utf8.h"
#include "zete_template.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zeva_int.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_trace.h"
#include "zewk_trace_msgids.h"
#include "zewr_report_writer.h"

namespace {

// The quotes belong to the text, since it is spliced straight into the SQL as a literal.
// Trace_time and Sortable rely on the field positions this mask gives, so the mask, kShape and
// their offsets have to change together.
constexpr const char* kMask = "'MM/DD/YYYY HH24:MI:SS'";
// The statements the tool sends for its own measurements begin so.
constexpr std::string_view kOwnPrefix = "SELECT /*ZE*/";
// The fine-clock times lie within their second.
constexpr int32_t kLastNano = 999999999;

ZEST_String Z(const std::string& s)
{
    return ZEST_String(std::string_view(s));
}

// A missing value becomes an empty text. Callers count on that: a NULL date then fails Trace_time
// and its row is left out, and a NULL address selects the statements for an empty address.
std::string Text(const ZEST_String& s)
{
    return s.IsMissing() ? std::string() : std::string(s.View());
}

// A missing number reads as 0, which agrees with the NVL(..., 0) around the fine-clock columns in
// the executions select.
long Number(const ZEVA_Int& v)
{
    return v.IsMissing() ? 0 : v.Int();
}

// A count of an execution (its rows, its misses) as the trace holds it (its
// text, so that every digit stays): one outside what a request keeps (0 ..
// 2^53) is kept at the nearer end with warning message naming the
// statement and the count the trace holds; the import goes on.
long Count(const ZEST_String& given, long message, uint32_t hash, const std::string& address)
{
    // No value (a NULL column) counts nothing, as before.
    if (given.IsMissing() != 0)
        return 0;
    const std::string text(given.View());
    // The fraction is dropped before the range test, so "12.7" counts as 12 and "-0.5" becomes
    // zero and passes without a warning.
    const double count = std::trunc(std::strtod(text.c_str(), nullptr));
    constexpr double kBound = static_cast<double>(ZEWK_Request::kLargestCount);
    // A double cannot tell 2^53 from 2^53 + 1: "9007199254740993" reads as 9007199254740992 and so
    // equals kBound. In that one case the written digits have to decide, which is why the original
    // text is passed on as well.
    if (count >= 0 && (count < kBound || (count == kBound && !zewk_written_past(text, kBound))))
        return static_cast<long>(count);
    ZEST_String statement;
    statement.Set(static_cast<long>(hash), "%ld");
    // A negative count such as -5 is kept as 0, and one above the range as the largest count. The
    // warning shows both the given text and this kept value.
    const long bound = count > 0 ? ZEWK_Request::kLargestCount : 0;
    zemm_signal(message, statement, Z(address.empty() ? "-" : address), given,
                ZEST_String(std::to_string(bound).c_str()));
    return bound;
}

// Whether text is a time as the trace's dates read ("MM/DD/YYYY
// HH24:MI:SS", two digits a field but the year's four): a real date of the
// years 1 to 9999. Only such a text is bound back into a statement; any
// other value of an event row leaves that row out.
bool Trace_time(const std::string& text)
{
    // A '0' stands for any digit, and every other character has to match exactly. The array's
    // closing zero byte is taken off the length, which leaves 19 characters.
    static constexpr char kShape[] = "00/00/0000 00:00:00";
    if (text.size() != sizeof kShape - 1)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i])
            return false;
    }
    // The conversion cannot throw here, because the loop above has already proved that each of
    // these positions holds a digit.
    const auto field = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
    const int month = field(0, 2), day = field(3, 2), year = field(6, 4);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return false;
    // February gets its extra day from the leap rule: 02/29/2000 passes because 2000 divides by
    // 400, while 02/29/1900 fails. The month was checked above, so the index into kDays stays in
    // range.
    return day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A trace time (Trace_time) as a text that sorts as the time does.
std::string Sortable(const std::string& time)
{
    // "03/15/2024 10:20:30" becomes "2024031510:20:30". Compared as they stand, "12/31/2023" would
    // sort after "01/01/2024". The argument has to have passed Trace_time, because substr throws
    // on a text that is too short.
    return time.substr(6, 4) + time.substr(0, 2) + time.substr(3, 2) + time.substr(11);
}

// A session as the warnings name it: "index,serial".
ZEST_String Session_shown(long index, long serial)
{
    return Z(std::to_string(index) + "," + std::to_string(serial));
}

// An event row's time as its warning shows it.
ZEST_String Shown_time(const std::string& time)
{
    return Z(zest_visible_start(time, 40));
}

ZEST_String Name_from(ze_type_t kind, long subcount, long count, const char* parent1, const char* parent2,
                      const std::string& subtype)
{
    ZEST_String name;
    const ZEST_String none("");
    zete_format(name, 0, kind, subcount, count, ZEST_String(parent1), ZEST_String(parent2), Z(subtype), none, none);
    return name;
}

}  // namespace

// The texts depend on the run's event table names; the per-row ones are kept
// prepared on the trace connection for the run.
struct ZEWK_TraceExtractor::Statements {
    // The executions select uses :3 and :5 twice but is given one value for each, six in all, in
    // the order of their numbers. An execution belongs to the window when it starts in a later
    // second than :3, or in the same second at or after :4, and the end is tested likewise. With a
    // window from 10:00:00 and fine clock 500, a start at 10:00:00 with 400 is outside and one at
    // 10:00:01 with 0 is inside. The orphan select does not look at PROCESSED.
    explicit Statements(const ZEWK_TraceExtractor& x)
        : transactions(
              std::string("SELECT ROWID, TIMESTAMP_NANO_START, TIMESTAMP_NANO_END,  TO_CHAR(TIMESTAMP_START," +
                          std::string(kMask) + "),  TO_CHAR(TIMESTAMP_END, " + kMask + ") FROM " +
                          x.transaction_events +
                          " WHERE SESSION_INDEX_START = :1 AND  SESSION_SERIAL_START = :2  AND TRANS_PROCESSED = 0"
                          " ORDER BY TIMESTAMP_START, TIMESTAMP_NANO_START")
                  .c_str()),
          orphan(std::string("SELECT ROWID, TO_CHAR(TIMESTAMP_START," + std::string(kMask) +
                             "), TO_CHAR(TIMESTAMP_END," + kMask + "), SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END FROM " +
                             x.request_events + " WHERE SESSION_INDEX_START = :1 AND SESSION_SERIAL_START = :2")
                     .c_str()),
          executions(
              std::string(
                  "SELECT ROWID, CURSOR_NUMBER_END, DEPTH_END, MISSED_END,  ROW_COUNT_END, TIMESTAMP_NANO_START, "
                  "TIMESTAMP_NANO_END,  SQL_TEXT_HASH_END, LIB_CACHE_ADDR_END, TO_CHAR(TIMESTAMP_START, " +
                  std::string(kMask) + "), TO_CHAR(TIMESTAMP_END, " + kMask + ") FROM " + x.request_events +
                  " WHERE SESSION_INDEX_START = :1 AND SESSION_SERIAL_START = :2"
                  " AND (TIMESTAMP_START > TO_DATE(:3, " +
                  kMask + ") OR (TIMESTAMP_START = TO_DATE(:3, " + kMask +
                  ") AND NVL(TIMESTAMP_NANO_START, 0) >= :4))"
                  " AND (TIMESTAMP_END < TO_DATE(:5, " +
                  kMask + ") OR (TIMESTAMP_END = TO_DATE(:5, " + kMask +
                  ") AND NVL(TIMESTAMP_NANO_END, 0) <= :6))"
                  " AND PROCESSED = 0 ORDER BY TIMESTAMP_START, TIMESTAMP_NANO_START")
                  .c_str()),
          parse(Parse_text(x, "LIB_CACHE_ADDR_END= :2 ").c_str()),
          parse_no_address(Parse_text(x, "(LIB_CACHE_ADDR_END IS NULL AND :2 IS NULL) ").c_str()),
          text(Text_text(x, "LIB_CACHE_ADDR = :2").c_str()),
          text_no_address(Text_text(x, "(LIB_CACHE_ADDR IS NULL AND :2 IS NULL)").c_str())
    { }
    // An execution with an empty library-cache address finds its parse and
    // text rows by an empty address too (an empty text is NULL).
    static std::string Parse_text(const ZEWK_TraceExtractor& x, const char* address)
    {
        // The list of command types is what makes Translate_requests skip other statements: for
        // those the select finds no row. The condition for an empty address still mentions :2, so
        // both forms take the same four binds and the caller can choose between them freely.
        return "SELECT CORVAN_CMD_TYPE_END,OPTIMIZER_MODE_END,CURRENT_UID_END,SCHEMA_UID_END FROM  " + x.parse_events +
            " WHERE  SQL_TEXT_HASH_END= :1  AND " + address +
            " AND SESSION_INDEX_START = :3  AND SESSION_SERIAL_START  = :4  AND CORVAN_CMD_TYPE_END IN (2,3,6,7)";
    }
    // As with the parse select, both address forms take the same four binds: hash, address,
    // session index and session serial.
    static std::string Text_text(const ZEWK_TraceExtractor& x, const char* address)
    {
        return "SELECT SQL_TEXT FROM " + x.sql_events + " WHERE SQL_TEXT_HASH = :1 AND " + address +
            " AND   SESSION_INDEX = :3 AND SESSION_SERIAL = :4";
    }
    ZEDB_Statement transactions, orphan, executions, parse, parse_no_address, text, text_no_address;
};

// The context is kept as a pointer and is read and changed throughout the run, so it has to
// outlive the extractor.
ZEWK_TraceExtractor::ZEWK_TraceExtractor(epc_struct* c, long flags) : context(c), workload_flags(flags) { }

// Defined here, after Statements is complete, because destroying the owning pointer m_statements
// needs the full type.
ZEWK_TraceExtractor::~ZEWK_TraceExtractor() = default;

void ZEWK_TraceExtractor::Progress(long id, unsigned long count, const ZEST_String& more)
{
    zeut_wip_message(id, ZEST_Arg(static_cast<long>(count), "%ld"), ZEST_Arg(more));
}

void ZEWK_TraceExtractor::Release_translation()
{
    session_transactions.reset();
    pending_transactions.reset();
    sessions.reset();
    m_statements.reset();
}

// The order matters. The statements have to exist before a session is read, the workload has to be
// written before the applications that take it as parent, and the sessions need their program
// names before they are translated.
void ZEWK_TraceExtractor::Translate(ZEWR_Report_writer& output, ZEWR_Report_writer& log)
{
    zeut_wip_message(ZEWK_TRC_MSG_TRANSLATING);
    m_statements = std::make_unique<Statements>(*this);
    // Zero stands for "no session yet". Translate_sessions tests for it before it flushes what an
    // earlier session left pending.
    last_session_index = last_session_serial = 0;
    applications.clear();
    programs.clear();
    collect_items.clear();
    if (option_1)
        Write_workload(context->session_name, output);
    Build_applications();
    Build_collect_items();
    Translate_applications(output, log);
}

// In repository mode the ids pass down through member objects: each Write_ method inserts its row
// and then stores the new id as the parent of the level below, from workload to application,
// program, transaction and request. A level therefore has to be written before anything beneath
// it. In KWF mode the order of writing alone expresses the nesting.
void ZEWK_TraceExtractor::Write_workload(const ZEST_String& session_name, ZEWR_Report_writer& output)
{
    ZEWK_Workload w;
    w.Mod(static_cast<unsigned long>(workload_flags));
    if (Repository_mode()) {
        w.Id(context->workload_id);
        w.Parent(context->workload_id);
        w.Insert();
        workload->Id(w.Id());
        workload->Parent(w.Parent());
        // Besides being the parent of the application, this id is what Write_requests later sets
        // as the Tune value of each request.
        application->Parent(w.Id());
    } else {
        zeutwk_write_header(output, &w, session_name, 0);
    }
}

// Puts all the sessions under a single application and gives each one a program name. With no
// sessions the application list stays empty, and the later steps then have nothing to do.
void ZEWK_TraceExtractor::Build_applications()
{
    if (!sessions || sessions->Count() == 0)
        return;
    ZEWK_TraceApplication a;
    a.name = Name_from(ZE_K_OBJ_APPLICATION, 0, 0, "Appl", "CorvanServer", "");
    a.active = 1;
    a.importance = 5;
    a.first_session = 0;
    applications.push_back(a);
    const long count = static_cast<long>(applications.size());
    for (uint32_t i = 0; i < sessions->Count(); ++i) {
        ZEWK_TraceSession& s = (*sessions)[i];
        // The three numbers are joined without a separator: index 12, serial 345 at position 0
        // gives "123450".
        const std::string description =
            std::to_string(s.session_index) + std::to_string(s.session_serial) + std::to_string(i);
        programs.push_back(std::make_unique<ZEST_String>(
            Name_from(ZE_K_OBJ_PROGRAM, count, i, "BUSINESS_UNIT", "Business_Unit", description)));
        // The session keeps a bare pointer to the text. Each text has its own allocation, so the
        // pointer stays valid when the vector grows, but not after programs is cleared.
        s.program_name = programs.back().get();
        s.active = 1;
        // This is the size of the whole array, not a number belonging to the session.
        // Translate_sessions uses it as the end of its loop, which fits because the application
        // starts at session 0.
        s.record_count = sessions->Count();
    }
}

// Adds one item for each application, so the two lists have equal length and
// Translate_applications sets every application active.
void ZEWK_TraceExtractor::Build_collect_items()
{
    for (const ZEWK_TraceApplication& a : applications)
        collect_items.push_back(a.name);
}

void ZEWK_TraceExtractor::Translate_applications(ZEWR_Report_writer& output, ZEWR_Report_writer& log)
{
    for (std::size_t i = 0; i < applications.size() && i < collect_items.size(); ++i)
        applications[i].active = 1;
    for (const ZEWK_TraceApplication& a : applications) {
        zeut_wip_message(ZEWK_TRC_MSG_APPLICATION, a.name);
        if (a.active)
            Translate_sessions(a.first_session, output, log);
    }
    // Without sessions nothing is pending; the array is released either way.
    sessions.reset();
}

// Handles one session at a time: takes its transactions, writes the application and program when
// they are first needed, then translates. The array must not be empty, since the element at
// `first` is read before any test.
void ZEWK_TraceExtractor::Translate_sessions(uint32_t first, ZEWR_Report_writer& output, ZEWR_Report_writer& log)
{
    bool application_written = false;
    const uint32_t count = static_cast<uint32_t>((*sessions)[first].record_count);
    for (uint32_t i = first; i < count; ++i) {
        const ZEWK_TraceSession s = (*sessions)[i];
        if (!s.active)
            continue;
        zeut_wip_message(ZEWK_TRC_MSG_PROGRAM, *s.program_name);
        session_transactions.reset();
        Take_transactions(s);
        // A session without transactions leaves no program behind and does not change the
        // last_session_ values, so whatever is pending still belongs to the session they name.
        if (!session_transactions || session_transactions->Count() == 0)
            continue;
        // Neighbouring entries with the same index and serial share one program. The second adds
        // its transactions under the program already written.
        if (s.session_index != last_session_index || s.session_serial != last_session_serial) {
            // The application waits for the first session with activity, so a trace in which no
            // session has any produces no application row at all.
            if (!application_written) {
                Write_application(ZEST_String("Server Application"), output);
                application_written = true;
            }
            // The flush has to come before Write_program and before the last_session_ values
            // change. Pending transactions take their parent from the program written last, and
            // their statement texts are looked up by the last session's index, serial and user.
            // Flushed later, they would land under the wrong program and search the wrong session.
            if (last_session_index != 0 && last_session_serial != 0)
                Flush_transactions(output, log);
            Write_program(*s.program_name, 1, output);
        }
        // Set before the translation, because Translate_requests and Write_requests take the
        // session from these members and not from a parameter.
        last_session_index = s.session_index;
        last_session_serial = s.session_serial;
        last_session_user = s.username;
        Translate_transactions(output, log);
    }
    // Releasing the array here relies on there being one application, since a second one would
    // find no sessions. The flush below needs only the copied last_session_ values.
    sessions.reset();
    Flush_transactions(output, log);
}

// Fills session_transactions from the session's unmarked event rows, up to txn_cache_size of them.
// If that yields none, it builds one orphan from the executions, and if those give no usable time
// either, the array stays empty and the caller skips the session.
void ZEWK_TraceExtractor::Take_transactions(const ZEWK_TraceSession& s)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEVA_Int index(static_cast<int32_t>(s.session_index)), serial(static_cast<int32_t>(s.session_serial));
    ZEDB_Values binds{&index, &serial};
    std::vector<ZEWK_TraceTransaction> taken;
    if (context->txn_cache_size > 0) {
        ZEVA_RowId row;
        ZEVA_Int nano_start(0), nano_end(0);
        ZEST_String start, end;
        ZEDB_Values results{&row, &nano_start, &nano_end, &start, &end};
        txn.OpenStream(m_statements->transactions, binds, results);
        // The size is tested before the fetch, so no row beyond the limit is read. With a limit of
        // 50 and 70 good rows, 50 are taken and marked and 20 stay unmarked.
        while (static_cast<long>(taken.size()) < context->txn_cache_size && txn.Select() == ZEDB_K_ROW) {
            ZEWK_TraceTransaction t;
            t.row = *static_cast<const ze_rowid_t*>(row.Data());
            t.nano_start = Number(nano_start);
            t.nano_end = Number(nano_end);
            t.start = Text(start);
            t.end = Text(end);
            // A window that is no time would fail the executions' select:
            // the row is left out by name, unmarked, and takes no place.
            if (!Trace_time(t.start) || !Trace_time(t.end)) {
                Leave_out_transaction(t.row, s.session_index, s.session_serial, t.start, t.end);
                continue;
            }
            taken.push_back(std::move(t));
        }
        txn.CloseStream();
        // Marked once read: the rows beyond the limit stay for a later run.
        for (const ZEWK_TraceTransaction& t : taken)
            Mark_transaction(t.row);
    }
    // This also applies when event rows exist but every one was left out for its times, or when an
    // earlier run has marked them all.
    if (taken.empty()) {
        // The orphan spans the session's executions whose times read as
        // dates; one whose times do not is left out by name.
        ZEVA_RowId row;
        ZEST_String start, end, address;
        ZEVA_Int hash(0);
        hash.DataType(ZEVA_K_UNSIGNED);
        ZEDB_Values results{&row, &start, &end, &hash, &address};
        ZEWK_TraceTransaction t;
        t.orphan = true;
        bool any = false;
        txn.OpenStream(m_statements->orphan, binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            const std::string from = Text(start), to = Text(end);
            if (!Trace_time(from) || !Trace_time(to)) {
                Leave_out_execution(*static_cast<const ze_rowid_t*>(row.Data()), static_cast<uint32_t>(hash.Int()),
                                    Text(address), s.session_index, s.session_serial, from, to);
                continue;
            }
            // The earliest start and the latest end are found independently: executions 10:00:05
            // to 10:00:09 and 10:00:01 to 10:00:03 give the window 10:00:01 to 10:00:09. Testing
            // `any` first matters, because the transaction's times are empty until the first row
            // and Sortable would throw on them.
            if (!any || Sortable(from) < Sortable(t.start))
                t.start = from;
            if (!any || Sortable(to) > Sortable(t.end))
                t.end = to;
            any = true;
        }
        txn.CloseStream();
        if (any)
            taken.push_back(std::move(t));
    }
    txn.Commit();
    for (ZEWK_TraceTransaction& t : taken)
        ZEWK_TraceArray<ZEWK_TraceTransaction>::Append(session_transactions, std::move(t), context->list_cache_size);
}

// The application is counted even when option_1 is off, and only the writing is skipped.
// Write_program counts in the same way.
void ZEWK_TraceExtractor::Write_application(const ZEST_String& name, ZEWR_Report_writer& output)
{
    ZEWK_Application a;
    a.Importance(5);
    a.Mod(static_cast<unsigned long>(workload_flags));
    a.Name(name);
    ++applications_written;
    if (!option_1)
        return;
    if (Repository_mode()) {
        a.Parent(application->Parent());
        a.Insert();
        // During Work_import_trace a commit hold is in force, so this does not end the import's
        // transaction.
        zeob_checkpoint_commit();
        application->Id(a.Id());
        application->Parent(a.Parent());
        program->Parent(a.Id());
    } else {
        zeutwk_write_appl(output, a, 0);
    }
}

void ZEWK_TraceExtractor::Write_program(const ZEST_String& name, long frequency, ZEWR_Report_writer& output)
{
    ZEWK_Program p;
    p.Importance(5);
    p.Frequency(frequency);
    p.Cycle_type(7);
    p.Mod(static_cast<unsigned long>(context->reserved_options));
    p.Name(name);
    ++programs_written;
    if (!option_1)
        return;
    // The divider goes to the output in repository mode too, not just into a KWF file.
    output.Write(1, ZEST_String("------------PROGRAM-------------"), 1);
    if (Repository_mode()) {
        p.Parent(program->Parent());
        p.Insert();
        program->Id(p.Id());
        program->Parent(p.Parent());
        transaction->Parent(p.Id());
    } else {
        zeutwk_write_prog(output, p, 0);
    }
}

void ZEWK_TraceExtractor::Translate_transactions(ZEWR_Report_writer& output, ZEWR_Report_writer& log)
{
    if (!session_transactions)
        return;
    std::unique_ptr<ZEWK_TraceTransaction> t;
    // Each transaction gets its requests at once but is finished only when the next row arrives,
    // and the last one after the loop. Three rows therefore lead to three calls of
    // Finish_transaction, two inside the loop and one behind it.
    for (ZEWK_TraceTransaction& r : *session_transactions) {
        if (t)
            Finish_transaction(t.get(), workload_800000, output, log);
        t = std::make_unique<ZEWK_TraceTransaction>();
        ++transactions_read;
        if (transactions_read % wip_interval == 0)
            Progress(ZEWK_TRC_MSG_TRANSACTIONS, transactions_read);
        t->start = r.start;
        t->end = r.end;
        t->nano_start = r.nano_start;
        t->nano_end = r.nano_end;
        t->orphan = r.orphan;
        t->row = r.row;
        t->frequency = 1;
        // The number comes from a counter that runs through the whole import, so it does not start
        // again with each session.
        t->name = std::string(Name_from(ZE_K_OBJ_TRANSACTION, static_cast<long>(transactions_read),
                                        static_cast<long>(transactions_read), "TRANSACTION", "trans",
                                        r.orphan ? "Orphan" : "")
                                  .View());
        // An orphan has no event row of its own to read statistics from. Write_transaction adds up
        // those of its requests instead.
        if (stats_wanted && !r.orphan)
            t->rows.push_back(r.row);
        Translate_requests(t.get(), r.start, r.end);
    }
    if (t)
        Finish_transaction(t.get(), workload_800000, output, log);
    session_transactions.reset();
}

// A transaction ends in one of three ways: without requests it is only counted and perhaps logged,
// with `collapse` set it is merged into or added to the pending ones, and otherwise it is written.
// Flush_transactions calls back with `collapse` 0, so the two methods cannot call each other
// endlessly.
void ZEWK_TraceExtractor::Finish_transaction(ZEWK_TraceTransaction* t, long collapse, ZEWR_Report_writer& output,
                                             ZEWR_Report_writer& log)
{
    if (t == nullptr)
        return;
    // Tested before collapsing, so an empty transaction never enters the pending array.
    if (t->Request_count() == 0) {
        ++transactions_bypassed;
        if ((context->options & ZEWK_TRC_LOG_EMPTY_TRANSACTIONS) && (option_2 || option_1 || option_1000000)) {
            ZEST_String text;
            Log_notice(log, text.Format(ZEWK_TRC_MSG_EMPTY_TRANSACTION));
            log.Write(0, text.Format(ZEST_String("Transaction: %1\n"), ZEST_Arg(Z(t->name))), 1);
            log.Write(2,
                      text.Format(ZEST_String("Image id:  %1  Stream id: %2"), ZEST_Arg(last_session_index, "%-7ld"),
                                  ZEST_Arg(last_session_serial, "%-7ld")),
                      1);
            log.Write(2,
                      text.Format(ZEST_String("Timestamp start: %1  Timestamp end: %2"), ZEST_Arg(Z(t->start)),
                                  ZEST_Arg(Z(t->end))),
                      1);
            log.Write(2, text.Format(ZEWK_TRC_MSG_EMPTY_TRANSACTION_2), 1);
        }
        return;
    }
    if (collapse) {
        const uint32_t before = pending_transactions ? pending_transactions->Count() : 0;
        Collapse_transaction(t);
        const uint32_t after = pending_transactions ? pending_transactions->Count() : 0;
        // Only a transaction that was added can trigger the flush, since a merged one leaves the
        // count as it was. With a limit of 50 and 49 pending, a new pattern makes 50 and writes
        // them all, while a repeat leaves 49 waiting.
        if (after != before && context->txn_cache_size != 0 && static_cast<long>(after) >= context->txn_cache_size)
            Flush_transactions(output, log);
        return;
    }
    Write_transaction(t, output);
}

// Two transactions count as the same when they have equally many requests with the same statement
// hashes in the same order: A, B matches A, B but not B, A. Addresses and times are not compared.
// The first match absorbs the new transaction, and without a match it joins the pending array.
void ZEWK_TraceExtractor::Collapse_transaction(ZEWK_TraceTransaction* t)
{
    const uint32_t n = t->Request_count();
    if (pending_transactions && n > 0) {
        for (ZEWK_TraceTransaction& p : *pending_transactions) {
            if (p.Request_count() != n)
                continue;
            bool same = true;
            for (uint32_t i = 0; i < n && same; ++i)
                same = (*p.requests)[i].hash == (*t->requests)[i].hash;
            if (!same)
                continue;
            p.rows.insert(p.rows.end(), t->rows.begin(), t->rows.end());
            // The last argument is 0 because the repetition is counted on the transaction. Two
            // transactions that each run a statement once become one with frequency 2 whose
            // request keeps frequency 1.
            for (uint32_t i = 0; i < n; ++i)
                Merge_request(&(*p.requests)[i], &(*t->requests)[i], 0);
            p.frequency += t->frequency;
            // Starts and ends are summed separately, so their difference remains the total of the
            // single differences: 100 to 150 and 300 to 380 add up to 400 and 530, and 130 is 50
            // plus 80.
            p.nano_start += t->nano_start;
            p.nano_end += t->nano_end;
            t->rows.clear();
            t->requests.reset();
            ++transaction_duplicates;
            if (transaction_duplicates % wip_interval == 0)
                Progress(ZEWK_TRC_MSG_TXN_DUPLICATES, transaction_duplicates);
            return;
        }
    }
    if (t->requests)
        t->requests->Shrink();
    // The content is moved out, so the caller must not use the transaction's requests or rows
    // afterwards.
    ZEWK_TraceArray<ZEWK_TraceTransaction>::Append(pending_transactions, std::move(*t), context->list_cache_size);
}

void ZEWK_TraceExtractor::Flush_transactions(ZEWR_Report_writer& output, ZEWR_Report_writer& log)
{
    if (!workload_800000 || !pending_transactions)
        return;
    // The array is taken out of the member first, so the member is already empty while the writing
    // goes on and the next collapse starts a new array.
    std::unique_ptr<ZEWK_TraceArray<ZEWK_TraceTransaction>> pending = std::move(pending_transactions);
    for (uint32_t i = 0; i < pending->Count(); ++i) {
        if (i > 0 && i % wip_interval == 0)
            Progress(ZEWK_TRC_MSG_PENDING_WRITTEN, i, server_label);
        Finish_transaction(&(*pending)[i], 0, output, log);
    }
}

// Works in two passes: it first reads all executions of the window and closes the stream, then
// looks up the parse row of each, marks it and turns it into a request. It expects the
// last_session_ values to name the session of the transaction.
void ZEWK_TraceExtractor::Translate_requests(ZEWK_TraceTransaction* t, const std::string& start, const std::string& end)
{
    // A copy of one event row. The result variables are overwritten by each fetch, and the second
    // pass needs the values after the stream is closed.
    struct Execution {
        ze_rowid_t row;
        long cursor_number, depth, missed, row_count;
        int64_t nano_start, nano_end;
        uint32_t hash;
        std::string address;
    };
    std::vector<Execution> executions;
    ZEVA_Int index(static_cast<int32_t>(last_session_index)), serial(static_cast<int32_t>(last_session_serial));
    {
        ZEDB_ReadOnlyTargetTxn txn;
        // The orphan's window is whole seconds: it has no fine-clock times.
        ZEST_String from = Z(start), to = Z(end);
        ZEVA_Int from_nano(t->orphan ? 0 : static_cast<int32_t>(t->nano_start));
        ZEVA_Int to_nano(t->orphan ? kLastNano : static_cast<int32_t>(t->nano_end));
        // The order has to follow the numbers :1 to :6 in the executions select.
        ZEDB_Values binds{&index, &serial, &from, &from_nano, &to, &to_nano};
        ZEVA_RowId row;
        ZEVA_Int cursor(0), depth(0), nano_start(0), nano_end(0), hash(0);
        // The misses and the row count may pass 32 bits: read as the trace
        // holds them.
        ZEST_String missed, rows;
        hash.DataType(ZEVA_K_UNSIGNED);
        ZEST_String address, when_start, when_end;
        ZEDB_Values results{&row,      &cursor, &depth,   &missed,     &rows,    &nano_start,
                            &nano_end, &hash,   &address, &when_start, &when_end};
        txn.OpenStream(m_statements->executions, binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            const uint32_t h = static_cast<uint32_t>(hash.Int());
            // A time that is no date compares with the window as no time
            // does: the row is left out by name, unmarked.
            if (!Trace_time(Text(when_start)) || !Trace_time(Text(when_end))) {
                Leave_out_execution(*static_cast<const ze_rowid_t*>(row.Data()), h, Text(address), last_session_index,
                                    last_session_serial, Text(when_start), Text(when_end));
                continue;
            }
            executions.push_back(Execution{*static_cast<const ze_rowid_t*>(row.Data()), Number(cursor), Number(depth),
                                           Count(missed, ZEWK_TRC_MSG_MISSED_BOUND, h, Text(address)),
                                           Count(rows, ZEWK_TRC_MSG_ROW_COUNT_BOUND, h, Text(address)),
                                           Number(nano_start), Number(nano_end), h, Text(address)});
        }
        txn.CloseStream();
        txn.Commit();
    }
    ZEDB_ReadOnlyTargetTxn txn;
    for (const Execution& e : executions) {
        // The hash is a full unsigned 32-bit value carried in a signed one: 4000000000 is stored
        // as -294967296. The unsigned type set below makes the bind stand for the original number
        // again.
        ZEVA_Int hash(static_cast<int32_t>(e.hash));
        hash.DataType(ZEVA_K_UNSIGNED);
        ZEST_String address = Z(e.address);
        ZEDB_Values binds{&hash, &address, &index, &serial};
        ZEVA_Int command(0), current(0), schema(0);
        ZEST_String mode;
        ZEDB_Values results{&command, &mode, &current, &schema};
        const ZEDB_Statement& parse = e.address.empty() ? m_statements->parse_no_address : m_statements->parse;
        // Not a DML statement: skipped and left unmarked.
        if (txn.Select(parse, binds, results) != ZEDB_K_ROW)
            continue;
        ZEWK_TraceRequest q;
        q.frequency = 1;
        q.command_type = Number(command);
        q.optimizer_mode = Text(mode);
        q.current_user = Number(current);
        q.schema_user = Number(schema);
        // Marking comes only after the parse row was found. The executions select takes rows with
        // PROCESSED = 0, so a marked row is not offered again to a later window that overlaps this
        // one.
        Mark_request(e.row);
        q.address = e.address;
        q.hash = e.hash;
        q.cursor_number = e.cursor_number;
        q.depth = e.depth;
        q.missed = e.missed;
        q.row_count = e.row_count;
        q.nano_start = e.nano_start;
        q.nano_end = e.nano_end;
        ++requests_read;
        if (requests_read % wip_interval == 0)
            Progress(ZEWK_TRC_MSG_REQUESTS_READ, requests_read);
        ZEWK_TraceRequest* duplicate = nullptr;
        // Repeats within a transaction are folded only for executions without an address, and only
        // under this flag. The hash alone then identifies the statement. With an address, each
        // execution stays a request of its own.
        if (q.address.empty() && workload_400000 && t->requests)
            for (ZEWK_TraceRequest& d : *t->requests)
                if (d.hash == q.hash) {
                    duplicate = &d;
                    break;
                }
        // Has to precede the merge, which moves the rows of the new request over to the earlier
        // one.
        if (stats_wanted)
            q.rows.push_back(e.row);
        if (duplicate)
            Merge_request(duplicate, &q, 1);
        else
            ZEWK_TraceArray<ZEWK_TraceRequest>::Append(t->requests, std::move(q), context->list_cache_size);
    }
    txn.Commit();
}

// The same row can turn up more than once, for example in the orphan select and again in the
// executions select. The set of row ids ensures that it is warned about and counted a single time.
bool ZEWK_TraceExtractor::First_left_out(const ze_rowid_t& row)
{
    char text[ZEVA_ROWID_TEXT_LENGTH + 1];
    if (!m_left_out_rows.insert(ze_rowid_text(row, text)).second)
        return false;
    ++events_left_out;
    return true;
}

void ZEWK_TraceExtractor::Leave_out_transaction(const ze_rowid_t& row, long session_index, long session_serial,
                                                const std::string& start, const std::string& end)
{
    if (First_left_out(row))
        zemm_signal(ZEWK_TRC_MSG_TRANSACTION_LEFT_OUT, Session_shown(session_index, session_serial), Shown_time(start),
                    Shown_time(end));
}

void ZEWK_TraceExtractor::Leave_out_execution(const ze_rowid_t& row, uint32_t hash, const std::string& address,
                                              long session_index, long session_serial, const std::string& start,
                                              const std::string& end)
{
    if (!First_left_out(row))
        return;
    ZEST_String statement;
    statement.Set(static_cast<long>(hash), "%ld");
    zemm_signal(ZEWK_TRC_MSG_EXECUTION_LEFT_OUT, statement, Z(address.empty() ? "-" : zest_visible(address)),
                Session_shown(session_index, session_serial), Shown_time(start), Shown_time(end));
}

// Folds `other` into `target`. Within one transaction the frequencies and fine-clock times add up,
// so 3 and 5 give 8. Across collapsed transactions the larger frequency stays, so 3 and 5 give 5,
// because the transaction's own frequency counts the repeats. The misses, row count and names of
// `target` are left as they were.
void ZEWK_TraceExtractor::Merge_request(ZEWK_TraceRequest* target, ZEWK_TraceRequest* other, long within_transaction)
{
    ++request_duplicates;
    if (request_duplicates % wip_interval == 0)
        Progress(ZEWK_TRC_MSG_REQ_DUPLICATES, request_duplicates);
    if (within_transaction) {
        target->frequency += other->frequency;
        target->nano_start += other->nano_start;
        target->nano_end += other->nano_end;
    } else {
        target->frequency = std::max(target->frequency, other->frequency);
    }
    target->rows.insert(target->rows.end(), other->rows.begin(), other->rows.end());
    other->rows.clear();
    // Clearing alone would keep the memory allocated, so the capacity is given back too.
    other->rows.shrink_to_fit();
}

void ZEWK_TraceExtractor::Write_transaction(ZEWK_TraceTransaction* t, ZEWR_Report_writer& output)
{
    if (option_1) {
        output.Blank_line();
        output.Write(2, ZEST_String("--"), 1);
        output.Write(2, ZEST_String("--  Database: "), 0);
        output.Write(0, ZEST_String(""), 1);
        output.Write(2, ZEST_String("--"), 1);
    }
    ++transactions_written;
    if (transactions_written % wip_interval == 0)
        Progress(ZEWK_TRC_MSG_TRANSACTIONS, transactions_written);
    ZEWK_Transaction x;
    x.Importance(5);
    x.Frequency(t->frequency);
    x.Name(Z(t->name));
    x.Mod(static_cast<unsigned long>(context->reserved_options));
    x.Txn_stats() = stats_struct();
    // The statistics are gathered before Write_requests runs, because that method may clear the
    // rows of a request and an orphan's sum is built from exactly those rows. Each row is read
    // into a fresh record and then added.
    if (stats_wanted) {
        if (!t->orphan) {
            for (const ze_rowid_t& r : t->rows) {
                stats_struct scratch;
                Select_transaction_stats(r, &scratch, t->Timing());
                zeutwk_add_stats(&x.Txn_stats(), &scratch);
            }
        } else if (t->requests) {
            // An orphan's statistics are the sum of its requests'.
            for (const ZEWK_TraceRequest& q : *t->requests)
                for (const ze_rowid_t& r : q.rows) {
                    stats_struct scratch;
                    Select_request_stats(r, &scratch, q.Timing());
                    zeutwk_add_stats(&x.Txn_stats(), &scratch);
                }
        }
    }
    if (option_1) {
        if (workload_6000000)
            x.Stats_defined(1);
        if (Repository_mode()) {
            x.Parent(transaction->Parent());
            x.Tune(context->workload_id);
            x.Insert();
            transaction->Id(x.Id());
            transaction->Parent(x.Parent());
            // The requests below take their parent from here, so the transaction has to be
            // inserted before Write_requests is called.
            request->Parent(x.Id());
        } else {
            zeutwk_write_trans(output, x, 0);
        }
    }
    Write_requests(t, output);
    // The import commits the repository once, at its end.
    zeob_checkpoint_commit();
    // Once written, the transaction gives up its rows and requests. During a flush this keeps
    // memory from being held until the last pending one is done.
    t->rows.clear();
    t->requests.reset();
}

// Returns the statement with its names read in the user's schema and remembers the result, so a
// statement repeated by the same user is converted once while it stays in the map. Without a user
// the text comes back unchanged. The workload id is not in the key because one run has one
// workload.
std::string ZEWK_TraceExtractor::In_schema(const std::string& text, const std::string& user, ZESM_Sql& sql)
{
    if (user.empty())
        return text;
    std::string key = user;
    // The zero byte separates the parts. Without it user "AB" with text "C" and user "A" with text
    // "BC" would share a key.
    key += '\0';
    key += text;
    const auto found = m_in_schema.find(key);
    if (found != m_in_schema.end())
        return found->second;
    // A full map is emptied as a whole, which bounds its size. The only cost is converting some
    // texts again.
    if (m_in_schema.size() >= kInSchemaTexts)
        m_in_schema.clear();
    std::string in_schema(zesm_text_in_schema(Z(text), context->workload_id, Z(user), sql).View());
    m_in_schema.emplace(std::move(key), in_schema);
    return in_schema;
}

void ZEWK_TraceExtractor::Write_requests(ZEWK_TraceTransaction* t, ZEWR_Report_writer& output)
{
    if (!t->requests)
        return;
    // One object serves all the requests of the transaction, so whatever differs between them has
    // to be set again in each pass, and the statistics are reset first. Insert_request likewise
    // clears the invalid mark left by the request before.
    ZEWK_Request r;
    r.Tune(application->Parent());
    r.Mod(static_cast<unsigned long>(workload_flags));
    ZEVA_Int index(static_cast<int32_t>(last_session_index)), serial(static_cast<int32_t>(last_session_serial));
    ZESM_Sql schema_sql;
    ZEDB_ReadWriteTargetTxn txn;
    for (ZEWK_TraceRequest& q : *t->requests) {
        r.Req_stats() = stats_struct();
        r.Frequency(q.frequency);
        r.Importance(5);
        r.Stat_req_sql_hash_id(q.hash);
        r.Stat_req_lib_cache_addr(Z(q.address));
        r.Stat_req_cursor_num(q.cursor_number);
        r.Stat_req_depth(q.depth);
        r.Stat_req_missed(q.missed);
        r.Stat_req_row_cnt(q.row_count);
        r.Stat_req_cmd_type(q.command_type);
        r.Stat_req_opt_mode(Z(q.optimizer_mode));
        r.Stat_req_cur_UID(q.current_user);
        r.Stat_req_schema_UID(q.schema_user);
        if (stats_wanted)
            for (const ze_rowid_t& row : q.rows)
                Select_request_stats(row, &r.Req_stats(), q.Timing());
        // With neither output wanted the statement text is not even read. The request's statistics
        // have been selected by then.
        if (!option_1 && !option_8)
            continue;
        ZEVA_Int hash(static_cast<int32_t>(q.hash));
        hash.DataType(ZEVA_K_UNSIGNED);
        ZEST_String address = Z(q.address), text;
        ZEDB_Values binds{&hash, &address, &index, &serial};
        ZEDB_Values results{&text};
        const ZEDB_Statement& select = q.address.empty() ? m_statements->text_no_address : m_statements->text;
        // Without a text there is nothing to write, so the request is dropped and its rows are
        // released, while the others go on.
        if (txn.Select(select, binds, results) != ZEDB_K_ROW) {
            q.rows.clear();
            continue;
        }
        if (txn.TextCut()) {
            // The text ends at a zero byte here, and what came before it is
            // not the statement that ran: left out by name, once.
            if (m_cut_texts.emplace(q.hash, q.address).second) {
                ZEST_String shown;
                shown.Set(static_cast<long>(q.hash), "%ld");
                zemm_signal(ZEWK_TRC_MSG_TEXT_ZERO_BYTE, shown, Z(q.address.empty() ? "-" : zest_visible(q.address)));
            }
            continue;
        }
        // A text shorter than the prefix compares as different and is kept. The comparison is
        // exact, including upper and lower case.
        if (Text(text).compare(0, kOwnPrefix.size(), kOwnPrefix) == 0)
            continue;
        // The text as the session's user runs it: its unqualified names
        // read in that user's schema.
        const std::string statement = In_schema(Text(text), last_session_user, schema_sql);
        // Counted before the naming, because Name_request uses the counter as the number in the
        // name. It takes the count back when it rejects the statement.
        ++requests_written;
        if (option_1) {
            if (workload_6000000)
                r.Stats_defined(1);
            if (Name_request(&q, Z(statement))) {
                r.Validated(0);
                if (Repository_mode()) {
                    r.SQL_stmt(Z(statement));
                    r.Name(Z(q.name));
                    r.Parent(request->Parent());
                    Insert_request(r);
                    request->Id(r.Id());
                    request->Parent(r.Parent());
                } else {
                    // The raw text is set first and replaced only after formatting and the second
                    // parse have both succeeded. An exception at any step before that leaves the
                    // raw text and the `unchecked` state in place.
                    r.SQL_stmt(Z(statement));
                    // This hides the outer `text`, which holds the statement as it was read.
                    zewk_req_text_t text = zewk_req_text_t::unchecked;
                    if (zesm_layout_keeps_text(statement)) {
                        // Drops the messages of a failed parse, since falling back to the raw text
                        // is a normal outcome here.
                        ZEMM_DiscardScope scope;
                        try {
                            ZESM_Sql sql;
                            sql.Statement(Z(statement));
                            sql.Parse(ZEST_String("kwf_req_goal"));
                            sql.Format(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT, 0);
                            const ZEST_String formatted(sql.Statement());
                            sql.Statement(formatted);
                            // The laid-out text is parsed once more, so it is used only if it can
                            // still be read as a statement.
                            sql.Parse(ZEST_String("kwf_req_goal"));
                            r.Validated(0);
                            r.SQL_stmt(formatted);
                            text = zewk_req_text_t::laid_out;
                        } catch (const ZEEX_Exception&) {
                            // The raw text goes out as it is.
                        }
                    }
                    r.Name(Z(q.name));
                    zeutwk_write_req(output, r, 0, text);
                }
                if (requests_written % wip_interval == 0)
                    zeut_wip_message(ZEWK_TRC_MSG_REQUESTS_WRITTEN, logon_shown,
                                     ZEST_Arg(static_cast<long>(requests_written), "%ld"),
                                     ZEST_Arg(static_cast<unsigned long>(request_event_count), "%lu"),
                                     ZEST_Arg(static_cast<long>(requests_written - request_failures), "%ld"));
            }
        }
        // This part does not depend on Name_request: a statement it rejected is still listed here,
        // though it is neither inserted nor written as a request.
        if (option_8) {
            ZEST_String heading;
            output.Write(0, heading.Format(ZEWK_TRC_MSG_STATEMENT_TEXT), 0);
            output.Blank_line();
            output.Blank_line();
            output.Write(0, Z(statement), 1);
        }
    }
    txn.Commit();
}

void ZEWK_TraceExtractor::Insert_request(ZEWK_Request& r)
{
    // A request that fails does not end the import: it is counted, and its
    // messages stay for the caller (a strict import drops an invalid one
    // silently); a cancel ends the import.
    // The object carries on from the request before: not its mark.
    r.StatusClear(ZEOB_K_STATUS_INVALID);
    try {
        r.Insert();
    } catch (const ZEEX_Warning& w) {
        if (w.Status() == ZEUT_MSG_CANCELLED)
            throw;
        ++request_failures;
        // Under the strict flag the failure is counted but not among the kept ones, so it does not
        // cause the warning at the end of Work_import_trace. Failures that are not warnings are
        // counted as kept whatever the flag says.
        if (workload_flags & ZEWK_MOD_STRICT)
            ZEMM_Message::Purge();
        else
            ++request_failures_kept;
    } catch (const ZEEX_Exception& e) {
        if (e.Status() == ZEUT_MSG_CANCELLED)
            throw;
        ++request_failures;
        ++request_failures_kept;
    }
}

// Returns 1 when the request has a name, or 0 when the statement starts with none of the four
// accepted letters, in which case it is counted as bypassed. An empty statement is accepted and
// gets a name without a label.
long ZEWK_TraceExtractor::Name_request(ZEWK_TraceRequest* q, const ZEST_String& text)
{
    const std::string statement(text.View());
    std::string label;
    if (!statement.empty()) {
        // Six characters are taken first and leading blanks removed afterwards. "SELECT x" gives
        // "SELECT" and the label "Select", but two leading blanks leave "SELE", which is still
        // accepted by its first letter and gets no label. If all six are blank, nothing is left
        // and the statement is bypassed.
        std::string head = zest_utf8::UpperCase(statement.substr(0, 6));
        head.erase(0, head.find_first_not_of(' '));
        const char first = head.empty() ? '\0' : head[0];
        const char* verb = first == 'S' ? "SELECT"
            : first == 'I'              ? "INSERT"
            : first == 'D'              ? "DELETE"
            : first == 'U'              ? "UPDATE"
                                        : nullptr;
        if (verb == nullptr) {
            --requests_written;
            ++requests_bypassed;
            return 0;
        }
        if (head == verb) {
            label = verb[0] + zest_utf8::LowerCase(verb + 1);
        }
    }
    q->name = std::string(Name_from(ZE_K_OBJ_REQUEST, static_cast<long>(requests_written),
                                    static_cast<long>(requests_written), "Sql", "", label)
                              .View());
    return 1;
}

// ---- The import of a trace collection into the workload.

void ZEWK_Workload::Work_import_trace(const ZEST_String& kwf_file, ZEST_String& connect)
{
    epc_struct context;
    context.output_file = kwf_file;
    context.connect_string = connect;
    context.options = 0x3C000000 | ZEWK_TRC_OPTION_1;
    if (Mod_is_set(ZECO_WM_EXTRACT_STATISTICS))
        context.options |= ZEWK_TRC_EXTRACT_STATISTICS;
    if (Mod_is_set(ZECO_WM_REPOSITORY))
        context.options |= ZEWK_TRC_OPTION_2;
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    context.session_name = hierarchy.names[0];
    context.workload_id = Id();
    // The extractor points to the context above, which is declared first and therefore destroyed
    // after it.
    ZEWK_TraceExtractor run(&context, static_cast<long>(Mod()));
    // All or nothing: the repository rows of the import commit once, at
    // its end; a failure or a cancel leaves no half workload.
    ZEDB_ReadWriteRepositoryTxn txn;
    {
        // The hold lasts only to the end of this block. It has to be gone before the commit below,
        // which is meant to take effect. If Extract throws, that commit is never reached.
        const ZEOB_CommitHold hold;
        const ZESM_LookupScope lookups;
        run.Extract();
    }
    txn.Commit();
    // Thrown after the commit, so the requests that did succeed stay in the repository and the
    // caller still learns that some failed.
    if (run.request_failures_kept != 0)
        throw ZEEX_Warning(ZEWK_MSG_INVALID_REQUEST);
}

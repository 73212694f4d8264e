// The trace import's run: the defaults, the phases on the trace database (the
// facility check, the preparation of the trace tables and the session list),
// and the extraction with its KWF and log files and extract statistics.
//
// The trace database is the target connection, opened by Run and closed by it
// whatever happens. Names put into statements are the fixed catalogue and
// index names and event table names made of fixed parts and the facility's
// vendor and version, which Check_facility lets through only when they are
// made of name characters; every other value is bound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "zeco_target.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "zewk_objects.h"
#include "zewk_trace.h"
#include "zewk_trace_msgids.h"
#include "zewr_report_writer.h"

namespace {

// Signals the message before it throws, so the text with its arguments is on record when the
// exception, which carries just the id, reaches the caller. An empty argument is not added at all.
[[noreturn]] void Fail(long id, const ZEST_String& a1 = ZEST_String(), const ZEST_String& a2 = ZEST_String())
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    if (!a1.View().empty())
        m->AddArg(a1);
    if (!a2.View().empty())
        m->AddArg(a2);
    m->Signal();
    throw ZEEX_Error(id);
}

ZEST_String Z(const std::string& s)
{
    return ZEST_String(std::string_view(s));
}

// Letters, digits and "_" (and "." when dots are allowed); not empty.
bool Name_part(std::string_view text, bool dots)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            (dots && c == '.');
        if (!ok)
            return false;
    }
    return true;
}

// The log-on of the open target without its password ("user@service").
ZEST_String Logon_shown()
{
    // Empty while no target is connected, so it can be used in a message at any point of the run.
    return ZEDB_ConnectionMgr::TargetConnected() ? ZEDB_ConnectionMgr::Target().Who() : ZEST_String("");
}

}  // namespace

// Completes the context's connect string when the caller gave none; one that is already there is
// left as it is. Run later hands the string to the target session and then clears it.
void ZEWK_TraceExtractor::Resolve_connect_string()
{
    if (!context->connect_string.View().empty())
        return;
    // The installation names the trace database as "user@service"; the
    // password comes from the environment, never from the settings file.
    ZEST_String setting;
    zeut_getenv(ZEST_String("trace_connect_string"), setting);
    const std::string named(setting.View());
    const char* password = std::getenv("ZE_TRACE_PASSWORD");
    // The setting must have a user before the first "@" and a service behind it. A "/" is refused
    // too, since that is where a password would stand, and so is an unset or empty password
    // variable.
    const std::size_t at = named.find('@');
    if (named.empty() || named.find('/') != std::string::npos || at == std::string::npos || at == 0 ||
        at + 1 == named.size() || password == nullptr || *password == '\0')
        Fail(ZEWK_TRC_MSG_NO_CONNECT_STRING);
    // The password goes in at the "@": for "user@svc" the position is 4, so the parts are "user",
    // "/", the password and "@svc".
    std::string connect = named.substr(0, at) + "/" + password + named.substr(at);
    context->connect_string = Z(connect);
    std::memset(connect.data(), 0, connect.size());
}

// Fills in what the caller left open, reads the options and starts the run. The defaults are set
// before zeutwk_read_options is called, and file names the caller gave are kept.
void ZEWK_TraceExtractor::Extract()
{
    context->ini_file = ZEST_String("zewin32.ini");
    context->facility = 5;
    Resolve_connect_string();
    if (context->output_file.View().empty())
        context->output_file = ZEST_String("${cvnqel_zelib}trace.pdl");
    if (context->log_file.View().empty())
        context->log_file = ZEST_String("${cvnqel_zelib}trace.log");
    context->options |= ZEWK_TRC_DEFAULTS;
    context->reserved_options |= 0x1000000;
    zeutwk_read_options(context);
    // The run always reads facility 5, whatever trace_facility says.
    context->facility = 5;
    Run();
}

void ZEWK_TraceExtractor::Run()
{
    // Check_facility appends to these names, so each run has to start again from the bare prefix;
    // otherwise a second run would lengthen the names of the first.
    for (std::string* name : {&session_events, &transaction_events, &request_events, &parse_events, &sql_events})
        *name = "V_";
    // The target the run logs on to itself; a failure leaving the run logs
    // off (the run's own failure is what the caller sees, a failing log-off
    // leaves its messages pending).
    ZECO_TargetSession target;
    if ((context->options & ZEWK_TRC_CONNECTING) != 0) {
        zeut_wip_message(ZEWK_TRC_MSG_CONNECTING);
        target.Open(ZEST_String(context->connect_string));
        // The run needs the password no more: the log-on is shown as Who().
        context->connect_string = ZEST_String("");
        logon_shown = Logon_shown();
    }
    // This step must come before the tables are prepared: it completes the event table names and
    // sets the facility version, both of which Prepare_tables and Load_sessions put to use.
    if (context->options & ZEWK_TRC_CHECK_FACILITY)
        Check_facility();
    if (!(context->options & ZEWK_TRC_CHECK_ONLY)) {
        wip_interval = zeob_progress_interval();
        // Columns, indexes and the session list are prepared just for a target this run opened
        // itself.
        if (target.IsOpen())
            Prepare_tables();
        if (context->options & ZEWK_TRC_TRANSLATE) {
            workload = std::make_unique<ZEWK_Workload>();
            application = std::make_unique<ZEWK_Application>();
            program = std::make_unique<ZEWK_Program>();
            transaction = std::make_unique<ZEWK_Transaction>();
            request = std::make_unique<ZEWK_Request>();
            // The argument is 0 because the log-on has already been made above, and the connect
            // string was cleared after it.
            Extract_workload(0);
            workload.reset();
            application.reset();
            program.reset();
            transaction.reset();
            request.reset();
        }
    }
    target.Close();
}

// Verifies the trace database in two rounds. The fixed catalogue tables come first, because the
// facility's vendor and version are read from one of them; the event tables follow, because their
// names are built from that vendor and version.
void ZEWK_TraceExtractor::Check_facility()
{
    zeut_wip_message(ZEWK_TRC_MSG_CHECKING);
    ZEDB_ReadOnlyTargetTxn txn;
    for (std::string* name :
         {&collection_table, &registration_table, &facility_table, &event_item_table, &event_table, &item_table})
        Check_table(*name);

    ZEVA_Int facility(static_cast<int32_t>(context->facility));
    ZEST_String vendor, version;
    const long status =
        txn.Select(Z("SELECT VENDOR,FACILITY_VERSION FROM " + facility_table + " WHERE FACILITY_NUMBER=:1"),
                   ZEDB_Values{&facility}, ZEDB_Values{&vendor, &version});
    if (status != ZEDB_K_ROW)
        throw ZEEX_Error(status);
    // Both values become part of table names, which cannot be bound, so characters outside the
    // allowed set end the run here. The version may contain dots, since they are replaced further
    // down.
    if (!Name_part(vendor.View(), false) || !Name_part(version.View(), true))
        Fail(ZEWK_TRC_MSG_MISSING_TABLE, Logon_shown(), ZEST_String("FACILITY"));
    // The dotted form is kept, because Load_sessions compares it with FACILITY_VERSION in the
    // registration table. Just the suffix for the table names gets underscores.
    context->facility_version = version;

    const std::string tag = "_F_" + std::to_string(context->facility);
    const std::string v(vendor.View());
    // With vendor ABC, facility 5 and version 1.2, the session table becomes V_ABC_F_5_E_1_1_2:
    // prefix, vendor, facility, event number 1, then the version with its dot replaced.
    session_events += v + tag + "_E_1_";
    transaction_events += v + tag + "_E_11_";
    request_events += v + tag + "_E_9_";
    parse_events += v + tag + "_E_8_";
    sql_events += v + tag + "_E_7_";
    std::string suffix(version.View());
    for (char& c : suffix)
        if (c == '.')
            c = '_';
    context->version_suffix = Z(suffix);
    for (std::string* name : {&session_events, &transaction_events, &request_events, &parse_events, &sql_events})
        *name += suffix;
    for (std::string* name : {&session_events, &transaction_events, &request_events, &parse_events, &sql_events})
        Check_table(*name);
    txn.Commit();
}

// Ends the run with a message naming the log-on and the table when the connected user owns no
// table of that name. The comparison is exact, so the name has to be spelled as the catalogue
// stores it.
void ZEWK_TraceExtractor::Check_table(std::string& name)
{
    // The trace database is a connection of its own: its names are never
    // completed with the collector's database link.
    ZEDB_ReadOnlyTargetTxn txn;
    ZEST_String table = Z(name);
    ZEVA_Int count(0);
    const long status = txn.Select(ZEST_String("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME= :1"),
                                   ZEDB_Values{&table}, ZEDB_Values{&count});
    txn.Commit();
    // A COUNT query gives a row even when nothing matches, so a table that is not there shows as
    // the count 0 and not as a missing row.
    if (status != ZEDB_K_ROW || count.Int() == 0)
        Fail(ZEWK_TRC_MSG_MISSING_TABLE, Logon_shown(), table);
}

// Brings the trace tables into the state the translation needs. The order matters: the mark
// columns come first, since two of the indexes contain them, and the sessions last, since loading
// them resets those marks.
void ZEWK_TraceExtractor::Prepare_tables()
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEVA_Int facility(static_cast<int32_t>(context->facility));
    ZEST_String class_name;
    // Just the existence of the facility's row counts here; the class name fetched with it does
    // not steer anything.
    if (txn.Select(Z("SELECT CLASS_NAME FROM " + facility_table + " WHERE FACILITY_NUMBER = :1 "),
                   ZEDB_Values{&facility}, ZEDB_Values{&class_name}) != ZEDB_K_ROW)
        Fail(ZEWK_TRC_MSG_NO_FACILITY_ROW);
    // The two mark columns record which rows a run has handled. Mark_request and Mark_transaction
    // set them to 1, and the default 0 gives the rows already in the table a defined value.
    Add_column("PROCESSED", request_events, "INTEGER", "ALTER TABLE %1 ADD %2 %3 DEFAULT %4");
    Add_column("TRANS_PROCESSED", transaction_events, "INTEGER", "ALTER TABLE %1 ADD %2 %3 DEFAULT %4");
    zeut_wip_message(ZEWK_TRC_MSG_INDEXES);
    Create_indexes(0);
    ZEMM_Message::Purge();
    zeut_wip_message(ZEWK_TRC_MSG_SESSIONS);
    const long result = Load_sessions();
    // The transaction is committed before the failure is raised, so the preparation made so far is
    // not left open. A trace without collections is reported with its own message; another code is
    // passed on as the exception's status.
    if (result != ZEDB_K_ROW) {
        txn.Commit();
        if (result == ZEWK_TRC_MSG_NO_COLLECTION)
            Fail(result);
        throw ZEEX_Error(result);
    }
    txn.Commit();
}

// Adds the column unless the table already has it, so a trace database that was prepared before is
// left alone. In the pattern, %1 is the table, %2 the column, %3 the type and %4 the default,
// which is 0.
void ZEWK_TraceExtractor::Add_column(const std::string& column, const std::string& table, const std::string& type,
                                     const std::string& pattern)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEST_String t = Z(table), c = Z(column);
    ZEVA_Int count(0);
    const long status =
        txn.Select(ZEST_String("SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :1 AND COLUMN_NAME = :2"),
                   ZEDB_Values{&t, &c}, ZEDB_Values{&count});
    if (status == ZEDB_K_ROW && count.Int() == 0) {
        ZEST_String sql;
        sql.Format(Z(pattern), ZEST_Arg(t), ZEST_Arg(c), ZEST_Arg(Z(type)), ZEST_Arg("0"));
        txn.ExecuteSql(sql, nullptr);
        // The log file is not open yet at this point, so the statement is remembered and
        // Extract_files writes it to the log.
        preparation_log.emplace_back(sql.View());
    }
    txn.Commit();
}

// A mode other than 0 creates nothing and still reports success. The event table names must be
// complete by now, and PROCESSED and TRANS_PROCESSED must exist, because VELTRA_REQEXEC_IDX_03 and
// VELTRA_TXN_IDX_01 are built over them.
long ZEWK_TraceExtractor::Create_indexes(long mode)
{
    if (mode != 0)
        return ZEDB_K_ROW;
    Create_index("VELTRA_CONN_IDX_01", session_events, {"EPID", "SESSION_INDEX", "SESSION_SERIAL"});
    Create_index("VELTRA_CONN_IDX_02", session_events, {"SESSION_INDEX", "SESSION_SERIAL"});
    Create_index("VELTRA_REQEXEC_IDX_01", request_events,
                 {"SQL_TEXT_HASH_END", "LIB_CACHE_ADDR_END", "SESSION_INDEX_START", "SESSION_SERIAL_START"});
    Create_index("VELTRA_REQEXEC_IDX_02", request_events, {"SESSION_INDEX_START", "SESSION_SERIAL_START", "EPID"});
    Create_index("VELTRA_REQEXEC_IDX_03", request_events,
                 {"SESSION_INDEX_START", "SESSION_SERIAL_START", "PROCESSED", "TIMESTAMP_START", "TIMESTAMP_END"});
    Create_index("VELTRA_REQPARSE_IDX_01", parse_events,
                 {"SESSION_INDEX_START", "SESSION_SERIAL_START", "CORVAN_CMD_TYPE_END", "SQL_TEXT_HASH_END",
                  "LIB_CACHE_ADDR_END"});
    Create_index("VELTRA_REQPARSE_IDX_02", parse_events, {"CORVAN_CMD_TYPE_END"});
    // An entry is copied into the statement as it stands, so it may carry a sort direction as the
    // last one does here.
    Create_index("VELTRA_SQL_IDX_01", sql_events, {"SESSION_INDEX", "SESSION_SERIAL", "EPID", "TIMESTAMP DESC"});
    Create_index("VELTRA_SQL_IDX_02", sql_events,
                 {"SESSION_INDEX", "SESSION_SERIAL", "SQL_TEXT_HASH", "LIB_CACHE_ADDR"});
    Create_index("VELTRA_IEVENT_IDX_01", event_item_table, {"FACILITY_NUMBER", "EVENT_NUMBER", "ITEM_NUMBER"});
    Create_index("VELTRA_IEVENT_SORTED_IDX_02", event_item_table, {"EVENT_NUMBER"});
    Create_index("VELTRA_IEVENT_SORTED_IDX_03", event_item_table, {"ITEM_NUMBER"});
    Create_index("VELTRA_EVENT_SORTED_IDX_01", event_table, {"FACILITY_NUMBER"});
    Create_index("VELTRA_EVENT_SORTED_IDX_02", event_table, {"EVENT_NUMBER"});
    Create_index("VELTRA_ITEM_SORTED_IDX_01", item_table, {"ITEM_NAME", "FACILITY_NUMBER", "ITEM_NUMBER"});
    Create_index("VELTRA_ITEM_SORTED_IDX_02", item_table, {"FACILITY_NUMBER"});
    Create_index("VELTRA_ITEM_SORTED_IDX_03", item_table, {"ITEM_NUMBER"});
    Create_index(
        "VELTRA_TXN_IDX_01", transaction_events,
        {"SESSION_INDEX_START", "SESSION_SERIAL_START", "TRANS_PROCESSED", "TIMESTAMP_START", "TIMESTAMP_END"});
    return ZEDB_K_ROW;
}

// Creates the index unless one of that name exists. Only the name is compared, not the table or
// the columns: a changed column list needs a new index name, or databases prepared earlier keep
// the old index.
void ZEWK_TraceExtractor::Create_index(const std::string& name, const std::string& table,
                                       const std::vector<std::string>& columns)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEST_String index = Z(name);
    ZEVA_Int count(0);
    const long status = txn.Select(ZEST_String("SELECT COUNT(*) FROM USER_IND_COLUMNS  WHERE INDEX_NAME= :1"),
                                   ZEDB_Values{&index}, ZEDB_Values{&count});
    // The catalogue view has a row for each indexed column, so an existing VELTRA_CONN_IDX_01
    // counts 3. What matters is just zero or not.
    if (status == ZEDB_K_ROW && count.Int() == 0) {
        std::string sql = "CREATE INDEX  " + name + " ON  " + table + "  (";
        // The comma goes before every column but the first, so {"A", "B"} gives "(A,B)".
        for (std::size_t i = 0; i < columns.size(); ++i)
            sql += (i ? "," : "") + columns[i];
        sql += ")";
        txn.ExecuteSql(Z(sql), nullptr);
        preparation_log.push_back(sql);
    }
    txn.Commit();
}

// Collects the sessions to translate: first the collections recorded for this facility version,
// then the sessions of each. For each session taken, the marks of an earlier run are removed, so
// that its transactions and requests count as unhandled again. The result is ZEDB_K_ROW, or the
// no-collection message id when the version has none.
long ZEWK_TraceExtractor::Load_sessions()
{
    ZEDB_ReadWriteTargetTxn txn;
    // Cleared first, so a repeated call builds both lists anew and does not add to the old ones.
    sessions.reset();
    context->collection_ids.clear();
    // The limit holds for each collection and not for the whole run: with a limit of 2 and three
    // collections, up to 6 sessions are taken. Below 1 no session is loaded, yet the call still
    // succeeds.
    const long limit = context->image_cache_size;

    ZEST_String version(context->facility_version);
    ZEVA_Int id(0);
    ZEDB_Values versionBind{&version}, idOut{&id};
    txn.OpenStream(Z("SELECT DISTINCT COLLECTION_ID FROM " + registration_table + " WHERE " +
                     " FACILITY_VERSION = :1 ORDER BY COLLECTION_ID"),
                   versionBind, idOut);
    while (txn.Select() == ZEDB_K_ROW)
        context->collection_ids.push_back(id.Int());
    txn.CloseStream();
    if (context->collection_ids.empty()) {
        txn.Commit();
        return ZEWK_TRC_MSG_NO_COLLECTION;
    }

    ZEVA_Int collection(0), epid(0), index(0), serial(0);
    ZEST_String username("");
    ZEDB_Values collectionBind{&collection}, sessionOut{&epid, &index, &serial, &username};
    for (const long cid : context->collection_ids) {
        if (limit < 1)
            continue;
        // The bind list holds the address of this variable, so assigning it is what selects the
        // collection for the next stream.
        collection = ZEVA_Int(static_cast<int32_t>(cid));
        // Ordered, so that which sessions a limit keeps does not depend on
        // how the database happens to return them.
        txn.OpenStream(Z("SELECT EPID,SESSION_INDEX,SESSION_SERIAL,MAX(USERNAME) FROM " + session_events +
                         " WHERE COLLECTION_NUMBER = :1 GROUP BY EPID,SESSION_INDEX,SESSION_SERIAL "
                         "ORDER BY EPID,SESSION_INDEX,SESSION_SERIAL"),
                       collectionBind, sessionOut);
        long taken = 0;
        // The count is tested before the fetch, so no row is read beyond the limit.
        while (taken < limit && txn.Select() == ZEDB_K_ROW) {
            ZEWK_TraceSession s;
            s.epid = epid.Int();
            s.session_index = index.Int();
            s.session_serial = serial.Int();
            // MAX ignores NULLs and is itself NULL when the session's rows name no user; the
            // session then keeps its default user name.
            if (username.IsMissing() == 0)
                s.username = std::string(username.View());
            ZEWK_TraceArray<ZEWK_TraceSession>::Append(sessions, s, context->list_cache_size);
            Reset_transaction_marks(s.session_index, s.session_serial);
            Reset_request_marks(s.session_index, s.session_serial);
            ++taken;
            zeut_wip_message(ZEWK_TRC_MSG_SESSION_COUNT, ZEST_Arg(taken, "%ld"));
        }
        txn.CloseStream();
    }
    txn.Commit();
    return ZEDB_K_ROW;
}

// Sets the marks of one session back from 1 to 0 and returns how many there were. The column and
// table names are the class's own and go into the text; the session numbers are bound.
long ZEWK_TraceExtractor::Reset_marks(const std::string& table, const char* column, long session_index,
                                      long session_serial)
{
    ZEDB_ReadWriteTargetTxn txn;
    // The statement takes the serial as :1 and the index as :2, the reverse of the parameter
    // order, so the bind list below has to keep serial first.
    ZEVA_Int serial(static_cast<int32_t>(session_serial)), index(static_cast<int32_t>(session_index));
    const std::string c(column);
    long rows = 0;
    // Just rows still marked 1 are touched, so the count tells how many marks a previous run left,
    // and a session without any adds no line to the preparation log.
    txn.ExecuteSql(Z("UPDATE " + table + " T SET T." + c + " = 0 " + " WHERE T." + c + " = 1 " +
                     " AND T.SESSION_SERIAL_START = :1 " + " AND T.SESSION_INDEX_START  = :2 "),
                   ZEDB_Values{&serial, &index}, &rows);
    txn.Commit();
    if (rows > 0)
        preparation_log.push_back(std::to_string(rows) + " marks " + c + " reset in " + table + " for session " +
                                  std::to_string(session_index) + "," + std::to_string(session_serial));
    return rows;
}

void ZEWK_TraceExtractor::Reset_transaction_marks(long session_index, long session_serial)
{
    Reset_marks(transaction_events, "TRANS_PROCESSED", session_index, session_serial);
}

void ZEWK_TraceExtractor::Reset_request_marks(long session_index, long session_serial)
{
    Reset_marks(request_events, "PROCESSED", session_index, session_serial);
}

// Derives the run's switches from the option bits and the workload flags. The order of the steps
// matters, because later ones overrule earlier ones and stats_wanted is taken from the final
// values.
void ZEWK_TraceExtractor::Set_switches()
{
    const long o = context->options;
    option_1 = o & ZEWK_TRC_OPTION_1;
    option_2 = o & ZEWK_TRC_OPTION_2;
    option_4 = o & ZEWK_TRC_OPTION_4;
    option_8 = o & ZEWK_TRC_OPTION_8;
    option_4000 = o & ZEWK_TRC_OPTION_4000;
    option_1000000 = o & ZEWK_TRC_OPTION_1000000;
    // option_4 and option_8 take effect only when none of option_1, option_2 and option_1000000 is
    // set.
    if (option_1 || option_2 || option_1000000)
        option_4 = option_8 = 0;
    workload_800000 = workload_flags & 0x800000;
    // The 0x800000 flag implies this one: flags of 0x800000 alone still give 1 here.
    workload_400000 = (workload_flags & 0x400000) || workload_800000 ? 1 : 0;
    workload_1000000 = workload_flags & 0x1000000;
    // Counts only together with option_1 or option_2. It is worked out before the next test can
    // clear those two, so it keeps its value when both analysis options are set.
    workload_6000000 = (option_1 || option_2) ? (workload_flags & 0x6000000) : 0;
    if ((o & ZEWK_TRC_CROSS_FACILITY_ANALYSIS) && (o & ZEWK_TRC_SERVER_ANALYSIS))
        option_1000000 = option_1 = option_2 = option_8 = option_4 = 0;
    stats_wanted = (workload_6000000 || option_1000000) ? 1 : 0;
}

// Looks for one column, PHYSICAL_READS_END, in both event tables as the sign that the trace
// recorded statistics. If either lacks it, the log says so and the extraction goes on with
// statistics switched off.
void ZEWK_TraceExtractor::Check_statistics_columns(ZEWR_Report_writer& log)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEST_String column("PHYSICAL_READS_END");
    ZEVA_Int count(0);
    ZEST_String table = Z(request_events);
    if (txn.Select(ZEST_String("SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :1 AND COLUMN_NAME = :2"),
                   ZEDB_Values{&table, &column}, ZEDB_Values{&count}) != ZEDB_K_ROW)
        Fail(ZEWK_TRC_MSG_STATS_COLUMNS, table);
    // The transaction table is asked only if the request table has the column. Otherwise the count
    // stays 0 from the first query, and the single test below covers both cases.
    if (count.Int() != 0) {
        table = Z(transaction_events);
        if (txn.Select(ZEST_String("SELECT count(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME=:1 AND COLUMN_NAME = :2 "),
                       ZEDB_Values{&table, &column}, ZEDB_Values{&count}) != ZEDB_K_ROW)
            Fail(ZEWK_TRC_MSG_STATS_COLUMNS, table);
    }
    txn.Commit();
    if (count.Int() == 0) {
        ZEST_String text;
        Log_notice(log, text.Format(ZEWK_TRC_MSG_NO_STATISTICS));
        log.Write(0, text.Format(ZEWK_TRC_MSG_NO_STATISTICS_2), 1);
        log.Write(0, text.Format(ZEWK_TRC_MSG_NO_STATISTICS_3), 1);
        // This has to happen before Translate starts, since these switches were set by
        // Set_switches on the assumption that the figures exist.
        workload_6000000 = option_1000000 = stats_wanted = 0;
        stats_columns_missing = 1;
    }
}

// Sets up one extraction: the two writers, the switches and fresh counters, then the files
// themselves. With a connect value other than 0 it logs on first; Run passes 0, having done that
// already.
void ZEWK_TraceExtractor::Extract_workload(long connect)
{
    ZEWR_Report_writer kwf(context->output_file, 60, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
    ZEWR_Report_writer log(context->log_file, 60, 80, 0, 2);
    if (context->options & ZEWK_TRC_EXTRACT_STATISTICS)
        start_time = std::time(nullptr);
    Set_switches();
    // The counters and lists are members and outlive a run, so they are reset here; without it the
    // extract statistics would include the previous run.
    applications_written = programs_written = transactions_written = requests_written = 0;
    requests_read = transactions_read = requests_bypassed = request_duplicates = 0;
    request_failures = transaction_duplicates = transactions_bypassed = request_failures_kept = 0;
    events_left_out = 0;
    m_left_out_rows.clear();
    m_cut_texts.clear();
    session_transactions.reset();
    pending_transactions.reset();
    // A failure leaving the extraction logs off after the translation is
    // released (its own failure is what the caller sees).
    ZECO_TargetSession target;
    if (connect) {
        target.Open(ZEST_String(context->connect_string));
        context->connect_string = ZEST_String("");
        logon_shown = Logon_shown();
    }
    try {
        // On success Extract_files releases the translation itself, before it writes the
        // statistics; the handler below covers a failure on the way.
        Extract_files(kwf, log);
    } catch (...) {
        Release_translation();
        throw;
    }
    target.Close();
}

// Writes both files from header to close. The preparation steps go to the log first, then the
// statistics columns are checked, then the translation runs, and the extract statistics end the
// KWF file once the counters are final.
void ZEWK_TraceExtractor::Extract_files(ZEWR_Report_writer& kwf, ZEWR_Report_writer& log)
{
    ZEDB_ReadWriteTargetTxn txn;
    const ZEST_String none("");
    kwf.Standard_header(ZEWK_TRC_MSG_KWF_TITLE, 0, ZEST_String("--"), 0, none, 0, none, 0, none);
    kwf.Open();
    log.Standard_header(ZEWK_TRC_MSG_LOG_TITLE, 0, ZEST_String("--"), 0, none, 0, none, 0, none);
    log.Open();
    for (const std::string& line : preparation_log) {
        ZEST_String text;
        log.Write(0, text.Format(ZEWK_TRC_MSG_PREPARED, ZEST_Arg(Z(line))), 1);
    }
    if (stats_wanted)
        Check_statistics_columns(log);
    facility_label = ZEST_String("Facility");
    server_label = ZEST_String("Server");
    ZEVA_Int count(0);
    if (txn.Select(Z("SELECT COUNT(*) FROM " + request_events), nullptr, ZEDB_Values{&count}) == ZEDB_K_ROW)
        request_event_count = count.Int();
    // With cross-facility and server analysis both requested nothing is translated, and the KWF
    // file gets no objects, just its header and, if wanted, the statistics.
    if (!((context->options & ZEWK_TRC_CROSS_FACILITY_ANALYSIS) && (context->options & ZEWK_TRC_SERVER_ANALYSIS)))
        Translate(kwf, log);
    Release_translation();
    zeut_wip_message(ZEWK_TRC_MSG_EXTRACTED);
    // The prefix repeats the two dashes that were given to the header. Without
    // ZEWK_TRC_EXTRACT_STATISTICS the start time was not taken either, so both depend on the same
    // option.
    if ((context->options & ZEWK_TRC_EXTRACT_STATISTICS) && !option_2)
        Write_extract_statistics(kwf, "-- ");
    kwf.Close();
    log.Close();
    txn.Commit();
}

void ZEWK_TraceExtractor::Log_notice(ZEWR_Report_writer& writer, const ZEST_String& text)
{
    writer.Blank_line();
    writer.Write(0, ZEST_String("-"), 1);
    writer.Write(4, text, 1);
    writer.Write(0, ZEST_String("-"), 1);
    writer.Blank_line();
}

// Builds the whole block as one text, each filled line led by the prefix p, and hands it to the
// writer in a single call.
void ZEWK_TraceExtractor::Write_extract_statistics(ZEWR_Report_writer& writer, const std::string& p)
{
    // Pads to seven places on the right to keep the columns aligned: 42 becomes "42" and five
    // spaces. A number of more than seven digits is printed in full and shifts the rest of its
    // line.
    auto u7 = [](unsigned long n) {
        char b[32];
        std::snprintf(b, sizeof b, "%-7lu", n);
        return std::string(b);
    };
    // Gives local time in the layout of ctime, with the newline already at the end, so the lines
    // using it add none.
    auto when = [](std::time_t t) {
        char b[64];
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(b, sizeof b, "%a %b %e %H:%M:%S %Y\n", &tm);
        return std::string(b);
    };
    std::string t = "\n\n" + p + "Extract statistics:\n";
    t += p + "\n";
    t += p + "  Start time: " + when(start_time);
    t += p + "  End time:   " + when(std::time(nullptr));
    t += p + "\n";
    t += p + "  Applications written: " + u7(applications_written) + "      Programs written: " + u7(programs_written) +
        "\n";
    t += p + "\n";
    t += p + "  Transactions:\n";
    t += p + "    Read: " + u7(transactions_read) + "  Written: " + u7(transactions_written) +
        "  Duplicates: " + u7(transaction_duplicates) + "  " + "Bypassed: " + std::to_string(transactions_bypassed) +
        "\n";
    t += p + "\n";
    t += p + "  Requests:\n";
    t += p + "    Read: " + u7(requests_read) + "  Written: " + u7(requests_written) +
        "  Duplicates: " + u7(request_duplicates) + "  " + "Bypassed: " + std::to_string(requests_bypassed) + "\n";
    // Shown only when rows were left out, so a normal run has no such line.
    if (events_left_out != 0)
        t += p + "\n" + p + "  Event rows left out (a time no date): " + std::to_string(events_left_out) + "\n";
    t += "\n";
    writer.Write(1, Z(t), 1);
}

// Marks one transaction row as handled, addressing it by its row id. The mark stays in the trace
// database until Load_sessions resets it for that session.
void ZEWK_TraceExtractor::Mark_transaction(const ze_rowid_t& row)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEVA_RowId id;
    id = &row;
    txn.ExecuteSql(Z("UPDATE " + transaction_events + " T SET T.TRANS_PROCESSED = 1" + " WHERE T.ROWID =:1"),
                   ZEDB_Values{&id});
    txn.Commit();
}

// The counterpart for request rows; Reset_request_marks undoes it.
void ZEWK_TraceExtractor::Mark_request(const ze_rowid_t& row)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEVA_RowId id;
    id = &row;
    txn.ExecuteSql(Z("UPDATE " + request_events + " T SET T.PROCESSED = 1 " + " WHERE  T.ROWID =:1"), ZEDB_Values{&id});
    txn.Commit();
}

namespace {

// The column order is a contract with Select_stats: two times, two fine-clock values, eleven
// differences of end minus start, then the session pair. The text ends in "FROM " so that the
// table name can be appended.
const char* const kTransactionStats =
    "SELECT TO_CHAR(TIMESTAMP_START,'MM/DD/YYYY HH24:MI:SS'), TO_CHAR(TIMESTAMP_END,'MM/DD/YYYY HH24:MI:SS'),  "
    "TIMESTAMP_NANO_START, TIMESTAMP_NANO_END,  (UGA_MEMORY_END - UGA_MEMORY_START),  (PGA_MEMORY_END - "
    "PGA_MEMORY_START),  (DB_BLOCK_CHANGE_END - DB_BLOCK_CHANGE_START),  (DB_BLOCK_GETS_END - "
    "DB_BLOCK_GETS_START),  (CONSISTENT_GETS_END -  CONSISTENT_GETS_START),  (PHYSICAL_READS_END - "
    "PHYSICAL_READS_START),  (REDO_ENTRIES_END - REDO_ENTRIES_START),  (T_SCAN_ROWS_GOT_END - "
    "T_SCAN_ROWS_GOT_START),  (SORT_MEMORY_END - SORT_MEMORY_START),  (SORT_DISK_END - SORT_DISK_START),  "
    "(SORT_ROWS_END - SORT_ROWS_START),  SESSION_INDEX_START, SESSION_SERIAL_START FROM ";
// Has the same columns in the same order as the transaction text, which is why one reader serves
// both; a change to one has to be made in the other.
const char* const kRequestStats =
    "SELECT TO_CHAR(TIMESTAMP_START,'MM/DD/YYYY HH24:MI:SS'),  TO_CHAR(TIMESTAMP_END,'MM/DD/YYYY HH24:MI:SS'),  "
    "TIMESTAMP_NANO_START, TIMESTAMP_NANO_END,  (UGA_MEMORY_END - UGA_MEMORY_START),  (PGA_MEMORY_END - "
    "PGA_MEMORY_START),  (DB_BLOCK_CHANGE_END - DB_BLOCK_CHANGE_START),  (DB_BLOCK_GETS_END - "
    "DB_BLOCK_GETS_START),  (CONSISTENT_GETS_END -  CONSISTENT_GETS_START),  (PHYSICAL_READS_END - "
    "PHYSICAL_READS_START),  (REDO_ENTRIES_END - REDO_ENTRIES_START),  (T_SCAN_ROWS_GOT_END - "
    "T_SCAN_ROWS_GOT_START),  (SORT_MEMORY_END - SORT_MEMORY_START),  (SORT_DISK_END - SORT_DISK_START),  "
    "(SORT_ROWS_END - SORT_ROWS_START),  SESSION_INDEX_START, SESSION_SERIAL_START  FROM ";

}  // namespace

// Reads the statistics of a single event row into the record. When the row is not found the record
// stays as the caller passed it, and no failure is raised.
void ZEWK_TraceExtractor::Select_stats(const std::string& sql, const ze_rowid_t& row, stats_struct* stats,
                                       const ZEWK_TraceTiming& timing)
{
    ZEDB_ReadWriteTargetTxn txn;
    ZEVA_RowId id;
    id = &row;
    ZEST_String start, end;
    // Holds the fifteen numbers behind the two times: v[0] and v[1] are the fine-clock values,
    // v[2] to v[12] the eleven figures, v[13] and v[14] the session index and serial.
    ZEVA_Int v[15];
    ZEDB_Values out{&start, &end};
    for (ZEVA_Int& x : v)
        out.Add(&x);
    const long status = txn.Select(Z(sql + " WHERE ROWID = :1 "), ZEDB_Values{&id}, out);
    txn.Commit();
    if (status != ZEDB_K_ROW)
        return;
    stats->start_time = start;
    stats->end_time = end;
    // The fine-clock times are the record's sums over its events; a record
    // that summed none has 0.
    stats->nano_start_time = timing.count ? static_cast<long>(timing.nano_start_sum / timing.count) : 0;
    stats->nano_end_time = timing.count ? static_cast<long>(timing.nano_end_sum / timing.count) : 0;
    // Listed in the order of the selected differences, so figures[i] belongs to v[2 + i]:
    // sort_rows, at 10, takes v[12].
    long* figures[] = {&stats->uga_memory,    &stats->pga_memory,      &stats->db_block_change,
                       &stats->db_block_gets, &stats->consistent_gets, &stats->physical_reads,
                       &stats->redo_entries,  &stats->t_scan_rows_got, &stats->sort_memory,
                       &stats->sort_disk,     &stats->sort_rows};
    for (int i = 0; i < 11; ++i)
        *figures[i] = v[2 + i].IsMissing() ? 0 : v[2 + i].Int();
    stats->session_index = v[13].Int();
    stats->session_serial = v[14].Int();
    // The statements select no redo size, so the member is set to 0 and does not keep an earlier
    // record's value.
    stats->redo_size = 0;
}

void ZEWK_TraceExtractor::Select_transaction_stats(const ze_rowid_t& row, stats_struct* stats,
                                                   const ZEWK_TraceTiming& timing)
{
    // The table name is put in at the time of the call, because it is known only after
    // Check_facility has completed it.
    Select_stats(kTransactionStats + transaction_events, row, stats, timing);
}

void ZEWK_TraceExtractor::Select_request_stats(const ze_rowid_t& row, stats_struct* stats,
                                               const ZEWK_TraceTiming& timing)
{
    Select_stats(kRequestStats + request_events, row, stats, timing);
}

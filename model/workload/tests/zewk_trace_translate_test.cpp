// The trace import's translation into the workload, on small hand-written
// traces (the acme trace database with event rows of each case) against the
// schema fixture: repository mode gives the tree, KWF mode a file that the
// KWF reader imports as the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zedb_fault.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zetx_catalogue.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"
#include "zewk_trace.h"
#include "zewk_trace_msgids.h"
#include "zewk_tree_text.h"

namespace {

// Builds small traces as lists of SQL inserts, puts them into a separate trace database, runs the
// import on them and compares the resulting workload tree as text. Data goes from a Trace through
// Load() into the acme database, from there through Import() into the fixture's session or into a
// KWF file, and back as the text of Tree(). Stored() and Written() wrap these two ways, so a test
// can hold their results against one expected string. The tests share the process environment, the
// pending message list and the statement fault hook, which is why settings and hooks are reset and
// messages cleared between steps. Load() has to come before an import, and messages have to be
// read before ClearMessages().
const char* const kTraceSettings[] = {
    "trace_log_filename",        "trace_txn_cache_size",          "trace_write_sql",
    "trace_image_cache_size",    "trace_list_cache_size",         "trace_connect_string",
    "work_in_progress_interval", "trace_cross_facility_analysis", "trace_server_analysis"};

// Ends with the colon after the minutes, so When() completes it by appending two digits of
// seconds: "05" gives "12/16/2026 10:00:05".
const char* const kDay = "12/16/2026 10:00:";

// Rows of a hand-written trace: sessions, transactions, executions and the
// statements' parse and text rows. Times are seconds of kDay with their
// fine-clock part ("05.3" is 10:00:05 and 300,000,000 ns), or whole dates.
struct Trace {
    // The inserts in the order of the calls; Load() runs them in that order. An empty list stands
    // for a trace without sessions, and the first test checks for it to decide whether the KWF
    // file may name an application.
    std::vector<std::string> sql;

    // Makes the date expression for a start or end column. The mask ends at whole seconds, so the
    // fraction has to be cut off here; Nano() puts it into a column of its own from the same
    // string.
    static std::string When(const std::string& t)
    {
        // Without a dot, find() gives npos and substr() returns the whole string, so times with
        // and without a fraction take the same path.
        const std::string whole = t.substr(0, t.find('.'));
        // The length tells the two forms apart: up to two characters are seconds to be put after
        // kDay, anything longer is a full date. "05.3" is cut to "05" and gets the day, while
        // "12/31/2026 23:59:30" goes in as it stands. Seconds therefore need both digits, as in
        // "01".
        return "TO_DATE('" + (whole.size() > 2 ? whole : kDay + whole) + "','MM/DD/YYYY HH24:MI:SS')";
    }
    // Turns the digits after the dot into nanoseconds. They are a decimal fraction, not a count,
    // so zeros are added on the right: "06.25" gives 250000000 and "06.3" gives 300000000, which
    // keeps 06.25 before 06.3.
    static std::string Nano(const std::string& t)
    {
        const std::size_t dot = t.find('.');
        if (dot == std::string::npos)
            return "0";
        std::string digits = t.substr(dot + 1);
        digits.resize(9, '0');
        // Going through a number drops leading zeros, so ".05" becomes 50000000 and not 050000000.
        return std::to_string(std::stol(digits));
    }
    // A log-on row; user is its USERNAME (none when empty).
    Trace& Session(int index, int serial, int epid, int collection = 1, const std::string& user = "")
    {
        // The name goes between quotes as given, so it must not hold a quote itself. The default
        // leaves USERNAME NULL, which is a session whose user is not known.
        sql.push_back("INSERT INTO V_ACME_F_5_E_1_7_3_2 (EPID, SESSION_INDEX, SESSION_SERIAL, COLLECTION_NUMBER, "
                      "USERNAME) VALUES (" +
                      std::to_string(epid) + "," + std::to_string(index) + "," + std::to_string(serial) + "," +
                      std::to_string(collection) + "," + (user.empty() ? "NULL" : "'" + user + "'") + ")");
        return *this;
    }
    // Adds a transaction row of the session with this index. Serial and EPID are fixed at 1 and
    // 100, so the session has to be logged on with serial 1; the EPID need not agree, as the cases
    // with sessions 101 and 200 show. The start counters are 0, so uga is both the end value and
    // the growth over the transaction.
    Trace& Txn(int index, const std::string& start, const std::string& end, int uga = 0)
    {
        sql.push_back("INSERT INTO V_ACME_F_5_E_11_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, EPID, "
                      "TIMESTAMP_START, TIMESTAMP_END, TIMESTAMP_NANO_START, TIMESTAMP_NANO_END, UGA_MEMORY_START, "
                      "UGA_MEMORY_END, PHYSICAL_READS_START, PHYSICAL_READS_END) VALUES (" +
                      std::to_string(index) + ",1,100," + When(start) + "," + When(end) + "," + Nano(start) + "," +
                      Nano(end) + ",0," + std::to_string(uga) + ",0,0)");
        return *this;
    }
    // Adds one execution. It names no transaction: the import has to place it by session and time.
    // Hash and address together point to the rows of Stmt(), so both calls need the same pair. The
    // row count is 1 and the misses are 0; a test that needs other figures updates the row after
    // Load().
    Trace& Exec(int index, long hash, const std::string& address, const std::string& start, const std::string& end,
                int uga = 0)
    {
        sql.push_back("INSERT INTO V_ACME_F_5_E_9_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, EPID, "
                      "CURSOR_NUMBER_END, DEPTH_END, MISSED_END, ROW_COUNT_END, SQL_TEXT_HASH_END, "
                      "LIB_CACHE_ADDR_END, TIMESTAMP_START, TIMESTAMP_END, TIMESTAMP_NANO_START, TIMESTAMP_NANO_END, "
                      "UGA_MEMORY_START, UGA_MEMORY_END, PHYSICAL_READS_START, PHYSICAL_READS_END) VALUES (" +
                      std::to_string(index) + ",1,100,1,0,0,1," + std::to_string(hash) + "," +
                      (address.empty() ? "NULL" : "'" + address + "'") + "," + When(start) + "," + When(end) + "," +
                      Nano(start) + "," + Nano(end) + ",0," + std::to_string(uga) + ",0,0)");
        return *this;
    }
    // The parse row (command type) and the text row of a statement of the
    // session.
    Trace& Stmt(int index, long hash, const std::string& address, int command, const std::string& text)
    {
        // Both rows below use this same literal, so a statement without an address has NULL in its
        // parse row and in its text row, matching what Exec() writes for an empty address.
        const std::string addr = address.empty() ? "NULL" : "'" + address + "'";
        std::string quoted;
        // Doubles the quotes inside the text so that it survives as an SQL literal: 'X' arrives in
        // the insert as ''X''.
        for (const char c : text)
            quoted += c == '\'' ? "''" : std::string(1, c);
        // The command type decides whether the import takes the statement at all. The cases use 3
        // with SELECT, 6 with UPDATE, 2 with INSERT and 7 with DELETE; statements given 1 or 4 do
        // not reach the tree, even when the text is a SELECT.
        sql.push_back("INSERT INTO V_ACME_F_5_E_8_7_3_2 (SESSION_INDEX_START, SESSION_SERIAL_START, EPID, "
                      "CORVAN_CMD_TYPE_END, OPTIMIZER_MODE_END, CURRENT_UID_END, SCHEMA_UID_END, SQL_TEXT_HASH_END, "
                      "LIB_CACHE_ADDR_END) VALUES (" +
                      std::to_string(index) + ",1,100," + std::to_string(command) + ",'CHOOSE',5,5," +
                      std::to_string(hash) + "," + addr + ")");
        // The text row carries the session as well as hash and address, so one statement run by
        // two sessions needs a Stmt() call for each of them.
        sql.push_back("INSERT INTO V_ACME_F_5_E_7_7_3_2 (SQL_TEXT, SQL_TEXT_HASH, LIB_CACHE_ADDR, SESSION_INDEX, "
                      "SESSION_SERIAL, EPID) VALUES ('" +
                      quoted + "'," + std::to_string(hash) + "," + addr + "," + std::to_string(index) + ",1,100)");
        return *this;
    }
};

// The statements of the cases, on the schema fixture's tables.
const char* const kSelect = "SELECT A FROM APP.T WHERE B = 1";
const char* const kUpdate = "UPDATE APP.U SET A = 1";
const char* const kInsert = "INSERT INTO APP.T1 (A, B) VALUES (1, 2)";
const char* const kDelete = "DELETE FROM APP.T2 WHERE C = 3";

// Works with two databases: the one the base fixture provides, which receives the workload, and
// the acme database with the trace, which is reached through the service name "acme". Tests change
// the trace through TraceSql() on a connection of its own, never through the import's.
class TraceTranslateTest : public WorkloadSchemaTest {
protected:
    void SetUp() override
    {
        WorkloadSchemaTest::SetUp();
        // Names that show the texts the translation hands to the templates.
        for (const auto& [rule, value] : {std::pair{"program_template", "PRG[_][2][COUNT]"},
                                          std::pair{"transaction_template", "[PARENT_2][_][SUBTYPE][_][2][COUNT]"},
                                          std::pair{"request_template", "[PARENT_1][_][SUBTYPE][_][2][COUNT]"},
                                          std::pair{"application_template", "APP"}}) {
            // The trees show the outcome of these templates: PRG for the first program and PRG_01
            // for the next, trans_01 or trans_Orphan_01, Sql_Select_01 or plain Sql_01. A missing
            // subtype takes its underscore with it. A change to a template here changes nearly all
            // expected trees.
            ZEUR_User_rule r;
            r.Owner_id(0);
            r.Rule_type(ZE_K_OBJ_WORKLOAD);
            r.Rule_name(ZEST_String(rule));
            r.Datatype(ZEUR_K_DT_STRING);
            r.String(ZEST_String(value));
            r.Insert();
        }
        // Settings left in the environment the tests were started from would change what the
        // import does, so they are cleared before this fixture sets its own.
        for (const char* s : kTraceSettings)
            unsetenv(s);
        // Given without an extension: the log is read back as trace.log.
        setenv("trace_log_filename", (m_dir + "/trace").c_str(), 1);
        m_acme = m_dir + "/acme.db";
        std::string error;
        const std::string script =
            Slurp((std::filesystem::path(__FILE__).parent_path() / "data" / "trace" / "acme.sql").string());
        // The script is found next to this source through __FILE__, not through the working
        // directory. A fatal failure here keeps the test body from running, so no test works on a
        // trace database that was not made.
        ASSERT_EQ(CVN_CreateDatabase(m_acme, script, "TRACER", &error), CVN_OK) << error;
        // The credentials have to be those in the connect strings of TraceSql(), TraceNumber() and
        // Import().
        AddFastUser(m_acme, "TRACER", "secret");
        ASSERT_EQ(CVN_RegisterService(m_services, "acme", m_acme, &error), CVN_OK) << error;
    }

    void TearDown() override
    {
        // Tests set these variables and may leave early through an ASSERT, so the cleaning is done
        // here and not left to them.
        for (const char* s : kTraceSettings)
            unsetenv(s);
        // The hook's user pointer leads to a Fault on the stack of the test that set it. It is
        // gone by now, so the hook has to be removed before the disconnect below makes further
        // database calls.
        zedb_set_fault_hook(nullptr);
        // A failed import can leave its target connection open. Catch() keeps an error of the
        // disconnect from skipping the base class's TearDown().
        if (ZEDB_ConnectionMgr::TargetConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectTarget(); });
        WorkloadSchemaTest::TearDown();
    }

    // The acme trace with no event rows but those of trace.
    void Load(const Trace& trace)
    {
        // Empties the five event tables that Trace writes to and leaves the other tables of the
        // acme script alone. As the rows are inserted afresh, marks that an earlier import set on
        // its rows are gone too, so one test can run many cases.
        for (const char* table : {"V_ACME_F_5_E_1_7_3_2", "V_ACME_F_5_E_7_7_3_2", "V_ACME_F_5_E_8_7_3_2",
                                  "V_ACME_F_5_E_9_7_3_2", "V_ACME_F_5_E_11_7_3_2"})
            TraceSql(std::string("DELETE FROM ") + table);
        for (const std::string& s : trace.sql)
            TraceSql(s);
    }

    // Opens a connection for this one statement and commits before returning, so an import started
    // afterwards sees the change. Tests also use it after Load() to plant values that the Trace
    // methods cannot express.
    static void TraceSql(const std::string& sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("TRACER/secret@acme"));
        ReadWriteOn txn(other);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    static long TraceNumber(const std::string& sql)
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String("TRACER/secret@acme"));
        // A value no count can have, so a select that leaves n untouched fails the comparison
        // instead of looking like 0.
        ZEVA_Int n(-999);
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
        txn.Commit();
        return n.Int();
    }

    // A trace import into the fixture's session with the modification
    // word (the replace bit added); returns the status it ended with.
    long Import(unsigned long mod, const std::string& kwf = "out.kwf")
    {
        // Session is both the object and the parent, so the import puts its application directly
        // under the fixture's session. The file name is passed in both modes; bit 0x20000000 of
        // mod selects the repository.
        ZEWK_Workload w;
        w.Id(m_schema.session);
        w.Parent(m_schema.session);
        // With the replace bit a further import takes the place of the tree left by the one
        // before, so the cases can share one session.
        w.Mod(mod | ZEOB_K_MOD_REPLACE);
        ZEST_String connect("TRACER/secret@acme");
        try {
            w.Work_import_trace(ZEST_String((m_dir + "/" + kwf).c_str()), connect);
        } catch (const ZEEX_Exception& e) {
            // Only the library's own exception becomes a status; anything else ends the test. A
            // return of 0 means that nothing was thrown, not that there are no warnings: those
            // wait in the message list.
            return e.Status();
        }
        return 0;
    }

    // Repository mode: the tree stored.
    std::string Stored(unsigned long mod = 0)
    {
        // EXPECT and not ASSERT, so that after a failed import the tree is still returned and the
        // caller's comparison shows what was stored.
        EXPECT_EQ(Import(mod | 0x20000000), 0);
        return Tree(m_schema.session);
    }

    // KWF mode: the file the import wrote, read back by the KWF reader into
    // the session.
    std::string Written(unsigned long mod = 0)
    {
        // Relies on Import()'s default file name being the out.kwf that is read below.
        EXPECT_EQ(Import(mod), 0);
        ZEWK_Workload w;
        w.Id(m_schema.session);
        w.Parent(m_schema.session);
        // The session may still hold the tree of an earlier Stored(). Replacing it makes sure that
        // the tree returned comes from the file.
        w.Mod(ZEOB_K_MOD_REPLACE);
        try {
            w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1);
        } catch (const ZEEX_Exception& e) {
            ADD_FAILURE() << "the KWF file does not read back: " << e.Status() << "\n" << Slurp(m_dir + "/out.kwf");
        }
        return Tree(m_schema.session);
    }

    std::string m_acme;
};

// Runs each case through both modes on one load of the rows. The second import gets the same tree
// as the first, which also shows that the first does not use the rows up.
TEST_F(TraceTranslateTest, TheTraceBecomesTheSameTreeInBothModes)
{
    struct Case {
        const char* what;
        Trace trace;
        // Options for the translation, given to both modes; Stored() adds the repository bit
        // itself.
        unsigned long mod;
        const char* txn_cache_size;  // null: the default
        // The tree as the repository mode stores it. The file's version may differ by a blank,
        // which the loop below takes into account.
        std::string tree;
    };
    // The root line of all the expected trees but the empty one: a single application holds the
    // programs of all sessions.
    const std::string appl = "A Server Application imp=5\n";
    // Some outcomes need working out. An idle session uses up the name PRG, so the active one is
    // PRG_01. An orphan sums its executions: uga 3 + 4 = 7. With a cache of 3, five transactions
    // arrive because two sessions share the rows, taking three and two. Collapsing trans_02 into
    // trans_01 gives freq=2, and the next keeps the name trans_03. A leading blank hides the verb,
    // giving Sql_01. Within second 6 the fraction decides: 06.2 belongs to the transaction ending
    // at 06.3, 06.5 to the one starting at 06.4.
    const Case cases[] = {
        {"no session", Trace(), 0, nullptr, ""},
        {"a session without activity, one with a transaction",
         Trace()
             .Session(1, 1, 100)
             .Session(2, 1, 101)
             .Txn(2, "01.1", "02.9")
             .Exec(2, 11, "A1", "01.2", "01.3")
             .Exec(2, 12, "A2", "02.0", "02.5")
             .Stmt(2, 11, "A1", 3, kSelect)
             .Stmt(2, 12, "A2", 6, kUpdate),
         0, nullptr,
         appl +
             " P PRG_01 imp=5 freq=1 cycle=7\n  T trans_01 imp=5 freq=1\n"
             "   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "   R Sql_Update_02 imp=5 freq=1 [UPDATE APP.U SET A = 1]\n"},
        {"an orphan spans its executions, its statistics their sum",
         Trace()
             .Session(1, 1, 100)
             .Exec(1, 11, "A1", "12/16/2026 09:59:59", "01", 3)
             .Exec(1, 13, "A3", "05", "12/16/2026 10:01:00", 4)
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 13, "A3", 2, kInsert),
         0x2000000, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n  T trans_Orphan_01 imp=5 freq=1 uga=7\n"
             "   R Sql_Select_01 imp=5 freq=1 uga=3 [SELECT A FROM APP.T WHERE B = 1]\n"
             "   R Sql_Insert_02 imp=5 freq=1 uga=4 [INSERT INTO APP.T1 (A, B) VALUES (1, 2)]\n"},
        {"two sessions of one index and serial share the rows and the program",
         Trace()
             .Session(1, 1, 100)
             .Session(1, 1, 200)
             .Txn(1, "01", "01.9")
             .Txn(1, "02", "02.9")
             .Txn(1, "03", "03.9")
             .Txn(1, "04", "04.9")
             .Txn(1, "05", "05.9")
             .Exec(1, 11, "A1", "01.5", "01.6")
             .Exec(1, 11, "A1", "02.5", "02.6")
             .Exec(1, 14, "A4", "03.5", "03.6")
             .Exec(1, 11, "A1", "04.5", "04.6")
             .Exec(1, 14, "A4", "05.5", "05.6")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 14, "A4", 7, kDelete),
         0, "3",
         appl +
             " P PRG imp=5 freq=1 cycle=7\n"
             "  T trans_01 imp=5 freq=1\n   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "  T trans_02 imp=5 freq=1\n   R Sql_Select_02 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "  T trans_03 imp=5 freq=1\n   R Sql_Delete_03 imp=5 freq=1 [DELETE FROM APP.T2 WHERE C = 3]\n"
             "  T trans_04 imp=5 freq=1\n   R Sql_Select_04 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "  T trans_05 imp=5 freq=1\n   R Sql_Delete_05 imp=5 freq=1 [DELETE FROM APP.T2 WHERE C = 3]\n"},
        {"collapse: the same statements in the same order once, another order apart",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "01", "01.9")
             .Txn(1, "02", "02.9")
             .Txn(1, "03", "03.9")
             .Exec(1, 11, "A1", "01.1", "01.2")
             .Exec(1, 12, "A2", "01.3", "01.4")
             .Exec(1, 11, "A1", "02.1", "02.2")
             .Exec(1, 12, "A2", "02.3", "02.4")
             .Exec(1, 12, "A2", "03.1", "03.2")
             .Exec(1, 11, "A1", "03.3", "03.4")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         0x800000, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n"
             "  T trans_01 imp=5 freq=2\n"
             "   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "   R Sql_Update_02 imp=5 freq=1 [UPDATE APP.U SET A = 1]\n"
             "  T trans_03 imp=5 freq=1\n"
             "   R Sql_Update_03 imp=5 freq=1 [UPDATE APP.U SET A = 1]\n"
             "   R Sql_Select_04 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"},
        {"verbs, the tool's own statements and other command types",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "01", "09")
             .Exec(1, 15, "A5", "01.1", "01.2")
             .Exec(1, 16, "A6", "02.1", "02.2")
             .Exec(1, 17, "A7", "03.1", "03.2")
             .Exec(1, 18, "A8", "04.1", "04.2")
             .Exec(1, 19, "A9", "05.1", "05.2")
             .Exec(1, 11, "A1", "06.1", "06.2")
             .Stmt(1, 15, "A5", 3, "LOCK TABLE APP.T IN SHARE MODE")
             .Stmt(1, 16, "A6", 6, " UPDATE APP.U SET B = 2")
             .Stmt(1, 17, "A7", 3, "SELECT /*ZE*/ COUNT(*) FROM APP.T")
             .Stmt(1, 18, "A8", 1, "CREATE TABLE X (A NUMBER)")
             .Stmt(1, 19, "A9", 4, "SELECT A FROM APP.U")
             .Stmt(1, 11, "A1", 3, kSelect),
         0, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n  T trans_01 imp=5 freq=1\n"
             "   R Sql_01 imp=5 freq=1 [ UPDATE APP.U SET B = 2]\n"
             "   R Sql_Select_02 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"},
        {"executions without an address merge, with one they stay apart",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "01", "09")
             .Exec(1, 21, "", "01.1", "01.2")
             .Exec(1, 21, "", "02.1", "02.2")
             .Exec(1, 11, "A1", "03.1", "03.2")
             .Exec(1, 11, "A1", "04.1", "04.2")
             .Stmt(1, 21, "", 2, kInsert)
             .Stmt(1, 11, "A1", 3, kSelect),
         0x400000, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n  T trans_01 imp=5 freq=1\n"
             "   R Sql_Insert_01 imp=5 freq=2 [INSERT INTO APP.T1 (A, B) VALUES (1, 2)]\n"
             "   R Sql_Select_02 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "   R Sql_Select_03 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"},
        {"a transaction over midnight keeps its executions on both sides",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "12/31/2026 23:59:30", "01/01/2027 00:00:30")
             .Exec(1, 11, "A1", "12/31/2026 23:59:40", "12/31/2026 23:59:41")
             .Exec(1, 12, "A2", "01/01/2027 00:00:10", "01/01/2027 00:00:11")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         0, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n  T trans_01 imp=5 freq=1\n"
             "   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "   R Sql_Update_02 imp=5 freq=1 [UPDATE APP.U SET A = 1]\n"},
        {"transactions ending and starting in one second keep their own executions, an empty one is not written",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "05.1", "06.3")
             .Txn(1, "06.4", "07.0")
             .Txn(1, "08.0", "08.5")
             .Exec(1, 11, "A1", "06.2", "06.25")
             .Exec(1, 12, "A2", "06.5", "06.6")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         0, nullptr,
         appl +
             " P PRG imp=5 freq=1 cycle=7\n"
             "  T trans_01 imp=5 freq=1\n   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
             "  T trans_02 imp=5 freq=1\n   R Sql_Update_02 imp=5 freq=1 [UPDATE APP.U SET A = 1]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.trace);
        // The variable outlives the loop pass, so a case with the default has to remove what the
        // case before it may have set.
        if (c.txn_cache_size)
            setenv("trace_txn_cache_size", c.txn_cache_size, 1);
        else
            unsetenv("trace_txn_cache_size");
        const std::string stored = Stored(c.mod);
        EXPECT_EQ(stored, c.tree);
        // The file's statements are laid out anew: without a leading blank.
        std::string relaid = stored;
        // Takes out the blank after each opening bracket: "[ UPDATE" becomes "[UPDATE". Each pass
        // shortens the text, so the loop ends, and several blanks in a row are removed too.
        for (std::size_t at; (at = relaid.find("[ ")) != std::string::npos;)
            relaid.erase(at + 1, 1);
        EXPECT_EQ(Written(c.mod), relaid);
        // An empty tree alone could also come from an application the reader dropped, so the file
        // itself is searched. Written() has already shown that a file without an application reads
        // back without an error.
        if (c.trace.sql.empty()) {
            EXPECT_EQ(Slurp(m_dir + "/out.kwf").find("APPLICATION"), std::string::npos);
        }
    }
}

// Looks at what a run leaves besides the tree: the marks on the trace rows, the entry in the log
// and the figures in the KWF file.
TEST_F(TraceTranslateTest, MarksCountersAndTheLogOfARun)
{
    // Five transactions, a cache of three: three are taken and marked, the
    // second import (the marks reset) takes the same three. Between them an
    // empty transaction; executions of other command types stay unmarked.
    Trace t;
    t.Session(1, 1, 100);
    // Gives transactions from 01 to 01.9 up to 05 to 05.9. The executions below fall into the
    // first and the third, so the second is the empty one among the three taken.
    for (int i = 1; i <= 5; ++i)
        t.Txn(1, "0" + std::to_string(i), "0" + std::to_string(i) + ".9");
    t.Exec(1, 11, "A1", "01.5", "01.6")
        .Exec(1, 11, "A1", "03.5", "03.6")
        .Exec(1, 15, "A5", "03.7", "03.8")
        .Exec(1, 18, "A8", "03.8", "03.85")
        .Stmt(1, 11, "A1", 3, kSelect)
        .Stmt(1, 15, "A5", 3, "LOCK TABLE APP.T IN SHARE MODE")
        .Stmt(1, 18, "A8", 4, "SELECT A FROM APP.U");
    Load(t);
    setenv("trace_txn_cache_size", "3", 1);
    const std::string first = Stored(0x10000000);
    // The empty transaction is marked like the two that are written: 1, 2 and 3 are taken, 4 and 5
    // are beyond the cache.
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM V_ACME_F_5_E_11_7_3_2 WHERE TRANS_PROCESSED = 1"), 3);
    // Two runs of statement 11 and the LOCK statement. The LOCK is read and then bypassed, so it
    // counts as processed although it gives no request.
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM V_ACME_F_5_E_9_7_3_2 WHERE PROCESSED = 1"), 3);
    // Statement 18 has command type 4 and lies inside the third transaction, yet it is not read
    // and so keeps its mark at 0.
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM V_ACME_F_5_E_9_7_3_2 WHERE PROCESSED = 0 AND SQL_TEXT_HASH_END = 18"),
              1);
    EXPECT_EQ(Stored(0x10000000), first);
    // The empty transaction has used up the number 02, so trans_03 follows trans_01. Requests are
    // numbered through the whole run, hence Sql_Select_02 in the second transaction shown.
    EXPECT_EQ(first,
              "A Server Application imp=5\n P PRG imp=5 freq=1 cycle=7\n"
              "  T trans_01 imp=5 freq=1\n   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n"
              "  T trans_03 imp=5 freq=1\n   R Sql_Select_02 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n");

    // The empty transaction is described in the log.
    ZEST_String bypassed, reason;
    // The wording comes from the message catalogue, so the check follows a change of the text
    // there and fixes just the layout around it.
    bypassed.Format(ZEWK_TRC_MSG_EMPTY_TRANSACTION);
    reason.Format(ZEWK_TRC_MSG_EMPTY_TRANSACTION_2);
    // Start and end both show 10:00:02 although the transaction runs from 02 to 02.9, because the
    // log prints whole seconds.
    EXPECT_NE(Slurp(m_dir + "/trace.log")
                  .find("\n-\n    " + std::string(bypassed.View()) +
                        "\n-\n\nTransaction: trans_02\n\n  Image id:  1        Stream id: 1      \n"
                        "  Timestamp start: 12/16/2026 10:00:02  Timestamp end: 12/16/2026 10:00:02\n  " +
                        std::string(reason.View()) + "\n"),
              std::string::npos)
        << Slurp(m_dir + "/trace.log");

    // KWF mode with the extract statistics: the counters of the run (the
    // LOCK statement bypassed, the other command type not read).
    Written(0x10000000);
    const std::string kwf = Slurp(m_dir + "/out.kwf");
    EXPECT_NE(kwf.find("--   Applications written: 1            Programs written: 1      \n"), std::string::npos)
        << kwf;
    // The first line closes the transactions' block: 3 read, 2 written, the empty one bypassed.
    // The requests come to the same figures for another reason: 3 executions read, 2 written, the
    // LOCK bypassed, and statement 18 not counted at all.
    EXPECT_NE(kwf.find("--     Read: 3        Written: 2        Duplicates: 0        Bypassed: 1\n"
                       "-- \n--   Requests:\n"
                       "--     Read: 3        Written: 2        Duplicates: 0        Bypassed: 1\n"),
              std::string::npos)
        << kwf;
}

TEST_F(TraceTranslateTest, WithoutOption1OnlyTheStatementTextsAreWritten)
{
    Trace t;
    t.Session(1, 1, 100)
        .Txn(1, "01", "09")
        .Exec(1, 11, "A1", "01.1", "01.2")
        .Exec(1, 12, "A2", "02.1", "02.2")
        .Stmt(1, 11, "A1", 3, kSelect)
        .Stmt(1, 12, "A2", 6, kUpdate);
    Load(t);
    // The setting clears option 0x1 and sets 0x8.
    setenv("trace_write_sql", "1", 1);
    // A file name of its own, and no repository bit: nothing is to reach the session, which the
    // empty tree below confirms.
    EXPECT_EQ(Import(0, "dump.kwf"), 0);
    unsetenv("trace_write_sql");
    EXPECT_EQ(Tree(m_schema.session), "");
    ZEST_String heading;
    heading.Format(ZEWK_TRC_MSG_STATEMENT_TEXT);
    const std::string kwf = Slurp(m_dir + "/dump.kwf");
    const std::string h(heading.View());
    // The file begins with other text before the first heading. Cutting there lets the next check
    // compare everything up to the end of the file exactly, so an extra statement would be
    // noticed.
    const std::size_t body = kwf.find(h);
    ASSERT_NE(body, std::string::npos) << kwf;
    EXPECT_EQ(kwf.substr(body), h + "\n\n" + kSelect + "\n" + h + "\n\n" + kUpdate + "\n") << kwf;
    EXPECT_EQ(kwf.find("REQUEST"), std::string::npos);
}

// Fails the n-th execution of a statement that begins with prefix.
struct Fault {
    const char* prefix;
    // Counted from 1 among the matching statements only.
    int n;
    // Goes on counting after the failure. A test can tell from it whether the import went on (more
    // than n) or stopped at the failure (exactly n).
    int seen = 0;
    // Static, so that it can be passed as a plain function pointer; the Fault arrives through user
    // and has to live until the hook is removed.
    static int Hook(ZEDB_Call call, int, void* user)
    {
        Fault& f = *static_cast<Fault*>(user);
        // Lets other kinds of call and other statements pass. rfind() with position 0 matches at
        // the very beginning only, so a prefix further inside a statement does not count.
        if (call != ZEDB_Call::Execute || std::string(zedb_fault_statement()).rfind(f.prefix, 0) != 0)
            return 0;
        // Fails a single time. With n = 2 the first and third matching statements return 0, so the
        // work after the failure can succeed.
        return ++f.seen == f.n ? 1031 : 0;
    }
};

// An execution's row count and misses either side of 32 bits and of 2^53
// (ordinary past 32 bits on a busy server): kept whole up to 2^53 in the
// repository and in the KWF the import writes (which reads back without a
// warning); 2^53+1, 2^63-1 and 1e300 kept at 2^53, a negative count at 0,
// each with a warning naming the statement and the figure the trace holds;
// the import goes on and keeps every request.
TEST_F(TraceTranslateTest, RowCountsAndMissesAreKeptWholeUpTo2To53)
{
    // The figures are text so that they reach the database with all their digits: 2^53 =
    // 9007199254740992 is where a double stops holding every whole number, and 9007199254740993
    // would already be rounded on its way through one. The warning shows the figure as the trace
    // holds it, so 1e300 appears as 1e+300.
    const struct {
        const char* given;  // as planted in the trace
        const char* kept;
        const char* shown;  // in the warnings, "" for none
    } cases[] = {
        {"2147483647", "2147483647", ""},
        {"2147483648", "2147483648", ""},
        {"3000000000", "3000000000", ""},
        {"4294967295", "4294967295", ""},
        {"4294967296", "4294967296", ""},
        {"9007199254740992", "9007199254740992", ""},
        {"9007199254740993", "9007199254740992", "9007199254740993"},
        {"9223372036854775807", "9007199254740992", "9223372036854775807"},
        {"1e300", "9007199254740992", "1e+300"},
        {"-5", "0", "-5"},
    };
    Trace t;
    // Wide enough for all executions: they start in the seconds 10 to 19, one for each case, so
    // their order in time is the order of the table.
    t.Session(1, 1, 100).Txn(1, "01", "30");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Hashes run from 11 and the address repeats the hash. The update and the expected
        // warnings below work out the same numbers from i.
        const int hash = 11 + static_cast<int>(i);
        const std::string address = "A" + std::to_string(hash);
        const std::string second = std::to_string(10 + i);
        t.Exec(1, hash, address, second + ".1", second + ".2").Stmt(1, hash, address, 3, kSelect);
    }
    Load(t);
    // Exec() writes fixed counts, so the figures are planted afterwards, the same one as row count
    // and as misses.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        TraceSql(std::string("UPDATE V_ACME_F_5_E_9_7_3_2 SET ROW_COUNT_END = ") + cases[i].given +
                 ", MISSED_END = " + cases[i].given + " WHERE SQL_TEXT_HASH_END = " + std::to_string(11 + i));
    // Joins both counts of each stored request into one line such as "0/0". The names end in a
    // two-digit number, so sorting by name gives the order of the cases. The cast to text shows
    // the digits as stored, without a detour through a number in the test.
    const auto stored = [&] {
        return Text("SELECT GROUP_CONCAT(C, ' ') FROM (SELECT CAST(ZE_NUM_ATTR_10 AS TEXT) || '/' || "
                    "CAST(ZE_NUM_ATTR_09 AS TEXT) AS C FROM ZE_OBJECT WHERE ZE_TYPE = 704 ORDER BY ZE_NAME)");
    };
    std::string expected;
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected += std::string(i == 0 ? "" : " ") + cases[i].kept + "/" + cases[i].kept;
        if (*cases[i].shown == '\0')
            continue;
        // A figure out of range gives two warnings, one for rows and one for misses. Four of the
        // ten cases are out of range, so eight are expected; 2^53+1 is case 6 and thus statement
        // 17.
        const std::string execution = "An execution of statement " + std::to_string(11 + i) + " (address A" +
            std::to_string(11 + i) + ") counts " + cases[i].shown;
        warnings.push_back(execution + " rows, which no count of a request holds: it is kept with " + cases[i].kept +
                           " rows.");
        warnings.push_back(execution + " misses, which no count of a request holds: it is kept with " + cases[i].kept +
                           " misses.");
    }
    // Reads the pending messages and clears them, so the next import starts with none. Both sides
    // are sorted because the order in which the warnings come is not what is tested.
    const auto told = [] {
        std::vector<std::string> texts;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            texts.push_back(PendingText(i));
        ClearMessages();
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    std::sort(warnings.begin(), warnings.end());
    // Repository mode.
    EXPECT_EQ(Import(0x20000000), 0);
    EXPECT_EQ(told(), warnings);
    EXPECT_EQ(stored(), expected);
    // KWF mode: the file carries the kept figures and reads back as they are.
    ZEWK_Workload w;
    w.Id(m_schema.session);
    // Removes what the repository import stored, so that the last comparison can be met by the KWF
    // reader alone.
    w.Delete(0);
    EXPECT_EQ(Import(0), 0);
    EXPECT_EQ(told(), warnings);
    const std::string kwf = Slurp(m_dir + "/out.kwf");
    EXPECT_NE(kwf.find("ROW_COUNT 9007199254740992\n"), std::string::npos) << kwf;
    EXPECT_NE(kwf.find("MISSED 3000000000\n"), std::string::npos) << kwf;
    w.Parent(m_schema.session);
    w.Mod(ZEOB_K_MOD_REPLACE);
    w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1);
    // The file holds the figures already brought into range, so reading it gives no reason for a
    // warning.
    EXPECT_TRUE(PendingIds().empty()) << ::testing::PrintToString(told());
    EXPECT_EQ(stored(), expected);
}

TEST_F(TraceTranslateTest, AFailedRequestIsCountedAndAFailedRunStoresNothing)
{
    Trace t;
    t.Session(1, 1, 100)
        .Txn(1, "01", "09")
        .Exec(1, 11, "A1", "01.1", "01.2")
        .Exec(1, 12, "A2", "02.1", "02.2")
        .Exec(1, 13, "A3", "03.1", "03.2")
        .Stmt(1, 11, "A1", 3, kSelect)
        .Stmt(1, 12, "A2", 6, kUpdate)
        .Stmt(1, 13, "A3", 2, kInsert);
    Load(t);
    // The tree of an undisturbed run, from which the expected results of both failures are taken.
    const std::string whole = Stored();

    // The second request's statement cannot be stored: the others are,
    // and the import ends with 7092 after its commit.
    Fault request{"INSERT INTO ZE_SQL (", 2};
    zedb_set_fault_hook(&Fault::Hook, &request);
    EXPECT_EQ(Import(0x20000000), ZEWK_MSG_INVALID_REQUEST);
    zedb_set_fault_hook(nullptr);
    // Three attempts show that the import went on to the third request after the second had
    // failed.
    EXPECT_EQ(request.seen, 3);
    std::string without = whole;
    // Cuts from the start of the UPDATE's line up to the start of the INSERT's line. The INSERT
    // stays Sql_Insert_03: the failed request keeps its number and leaves a gap.
    without.erase(without.find("   R Sql_Update_02"),
                  without.find("   R Sql_Insert_03") - without.find("   R Sql_Update_02"));
    EXPECT_EQ(Tree(m_schema.session), without);
    ClearMessages();

    // A trace statement fails halfway: no row of the import stays, and the
    // next import delivers the whole trace.
    Fault trace{"SELECT SQL_TEXT", 3};
    zedb_set_fault_hook(&Fault::Hook, &trace);
    // Any failure will do here; what matters is the state left behind.
    EXPECT_NE(Import(0x20000000), 0);
    zedb_set_fault_hook(nullptr);
    // Exactly three: the run stopped at the failing statement and did not go on to the next one.
    EXPECT_EQ(trace.seen, 3);
    // The import was to replace this tree, so its return also shows that the removal of the old
    // one was undone together with the new rows.
    EXPECT_EQ(Tree(m_schema.session), without) << "the workload before the import stays";
    ClearMessages();
    // Delivers the request that failed above as well, so neither failed run has left marks that
    // hide trace rows from a later one.
    EXPECT_EQ(Stored(), whole);
}

// An event row with a time that is no date is left out by name (9194 for a
// transaction, 9195 for an execution), once, and unmarked; the rest of the
// trace imports, and the extract statistics count it.
TEST_F(TraceTranslateTest, AnEventRowWhoseTimeIsNoDateIsLeftOutByName)
{
    const std::string appl = "A Server Application imp=5\n P PRG imp=5 freq=1 cycle=7\n";
    const std::string select = "   R Sql_Select_01 imp=5 freq=1 [SELECT A FROM APP.T WHERE B = 1]\n";
    const struct {
        const char* what;
        Trace trace;
        // Run after Load(), because When() wraps its times in TO_DATE and cannot write a text that
        // is no date. The first case finds its row by the fraction: 200000000 is the start 02.2.
        // The date 13/45/2026 has the right form but no such month or day.
        const char* garble;
        long id;
        const char* named;
        // In the first case the execution at 02.3 is missing as well: it lies in the window of the
        // transaction that is left out, and no orphan is made of it.
        std::string tree;
    } cases[] = {
        {"a transaction's end",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "01.1", "01.9")
             .Txn(1, "02.2", "02.9")
             .Exec(1, 11, "A1", "01.2", "01.3")
             .Exec(1, 12, "A2", "02.3", "02.4")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         "UPDATE V_ACME_F_5_E_11_7_3_2 SET TIMESTAMP_END = 'garbage' WHERE TIMESTAMP_NANO_START = 200000000",
         ZEWK_TRC_MSG_TRANSACTION_LEFT_OUT,
         "The transaction event of session 1,1 (start \"12/16/2026 10:00:02\", end \"garbage\") is left out",
         appl + "  T trans_01 imp=5 freq=1\n" + select},
        {"an execution's start within a transaction's window",
         Trace()
             .Session(1, 1, 100)
             .Txn(1, "01", "09")
             .Exec(1, 11, "A1", "01.1", "01.2")
             .Exec(1, 12, "A2", "02.1", "02.2")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         "UPDATE V_ACME_F_5_E_9_7_3_2 SET TIMESTAMP_START = 'garbage' WHERE SQL_TEXT_HASH_END = 12",
         ZEWK_TRC_MSG_EXECUTION_LEFT_OUT,
         "The execution of statement 12 (address A2) in session 1,1 (start \"garbage\", end "
         "\"12/16/2026 10:00:02\") is left out",
         appl + "  T trans_01 imp=5 freq=1\n" + select},
        {"an orphan execution's end",
         Trace()
             .Session(1, 1, 100)
             .Exec(1, 11, "A1", "01.1", "01.2")
             .Exec(1, 12, "A2", "02.1", "02.2")
             .Stmt(1, 11, "A1", 3, kSelect)
             .Stmt(1, 12, "A2", 6, kUpdate),
         "UPDATE V_ACME_F_5_E_9_7_3_2 SET TIMESTAMP_END = '13/45/2026 10:00:02' WHERE SQL_TEXT_HASH_END = 12",
         ZEWK_TRC_MSG_EXECUTION_LEFT_OUT,
         "The execution of statement 12 (address A2) in session 1,1 (start \"12/16/2026 10:00:02\", end "
         "\"13/45/2026 10:00:02\") is left out",
         appl + "  T trans_Orphan_01 imp=5 freq=1\n" + select},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.trace);
        TraceSql(c.garble);
        EXPECT_EQ(Import(0x20000000), 0);
        // Exactly one message, so a row read more than once is still reported once. It is an
        // ASSERT because the next line reads message 0.
        ASSERT_EQ(PendingIds(), std::vector<long>({c.id}));
        EXPECT_NE(PendingText(0).find(c.named), std::string::npos) << PendingText(0);
        ClearMessages();
        EXPECT_EQ(Tree(m_schema.session), c.tree);
        // The file too, with the row counted in its statistics.
        EXPECT_EQ(Import(0x10000000), 0);
        ClearMessages();
        const std::string kwf = Slurp(m_dir + "/out.kwf");
        // This second import finds and counts the row again, since the first one left it unmarked.
        EXPECT_NE(kwf.find("--   Event rows left out (a time no date): 1\n"), std::string::npos) << kwf;
    }
}

// A trace's statement text that does not parse is left out of the KWF file
// by name (9246): nothing in it becomes a statement of the file, and the
// statements after it read back.
TEST_F(TraceTranslateTest, AStatementTextNeverBecomesStatementsOfTheFile)
{
    // The parenthesis stays open, so the text does not parse. Copied into the file as it is, its
    // semicolon would end the request there and the next line would be read as an APPLICATION of
    // its own. The good statement runs in the same transaction to show that its neighbour does not
    // take it along.
    Load(Trace()
             .Session(1, 1, 100)
             .Txn(1, "01", "01.9")
             .Exec(1, 11, "A1", "01.1", "01.2")
             .Exec(1, 12, "A2", "01.3", "01.4")
             .Stmt(1, 11, "A1", 3, "SELECT 1 FROM DUAL WHERE (;\nAPPLICATION 'INJECTED' IMPORTANCE 9")
             .Stmt(1, 12, "A2", 3, kSelect));
    // Leaving a statement out is a warning and not a failure, so the status stays 0.
    ASSERT_EQ(Import(0), 0);
    EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_TEXT_LEFT_OUT}));
    ClearMessages();
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Parent(m_schema.session);
    w.Mod(ZEOB_K_MOD_REPLACE);
    EXPECT_NO_THROW(w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1)) << Slurp(m_dir + "/out.kwf");
    // Checked apart from the exception, so that a syntax error the reader counts without throwing
    // is noticed too.
    EXPECT_EQ(ZEWK_Workload::Syntax_error_count(), 0);
    const std::string tree = Tree(m_schema.session);
    EXPECT_EQ(tree.find("INJECTED"), std::string::npos) << tree;
    EXPECT_EQ(Count_in(tree, "\n   R "), 1) << tree;
    EXPECT_NE(tree.find("[SELECT A FROM APP.T WHERE B = 1]"), std::string::npos) << tree;
}

// A statement text holding a zero byte ends there for the tool: the
// request is left out by name in both modes, once however often it ran
// (here in two transactions), the others kept.
TEST_F(TraceTranslateTest, ATextHoldingAZeroByteIsLeftOutByName)
{
    // The first pass stores into the repository, the second writes the file.
    for (const unsigned long mode : {0x20000000UL, 0UL}) {
        SCOPED_TRACE(mode);
        // Loaded anew in each pass. Statement 11 is the only one in the second transaction, which
        // therefore loses its only request.
        Load(Trace()
                 .Session(1, 1, 100)
                 .Txn(1, "01", "01.9")
                 .Txn(1, "02", "02.9")
                 .Exec(1, 11, "A1", "01.1", "01.2")
                 .Exec(1, 12, "A2", "01.3", "01.4")
                 .Exec(1, 11, "A1", "02.1", "02.2")
                 .Stmt(1, 11, "A1", 3, kSelect)
                 .Stmt(1, 12, "A2", 6, kUpdate));
        // The zero byte is made inside the database by char(0). TraceSql() hands over a C string,
        // which would end at a zero byte written here.
        TraceSql("UPDATE V_ACME_F_5_E_7_7_3_2 SET SQL_TEXT = 'SELECT A FROM APP.T' || char(0) || '; DELETE FROM "
                 "APP.T' WHERE SQL_TEXT_HASH = 11");
        ASSERT_EQ(Import(mode), 0);
        std::string pending;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            pending += PendingText(i) + "\n";
        ClearMessages();
        // Compares the whole list of messages, so a second warning for the second execution would
        // fail the test.
        EXPECT_EQ(pending,
                  "The text of statement 11 (address A1) in the trace holds a zero byte, where a text of this tool "
                  "ends, so what came before it is not the whole statement: its request is left out.\n");
        // In this pass the session still holds the tree of the first one. Without reading the
        // file, the checks below would look at that tree again.
        if (mode == 0) {
            ZEWK_Workload w;
            w.Id(m_schema.session);
            w.Parent(m_schema.session);
            w.Mod(ZEOB_K_MOD_REPLACE);
            EXPECT_NO_THROW(w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1));
        }
        const std::string tree = Tree(m_schema.session);
        EXPECT_EQ(Count_in(tree, "\n   R "), 1) << tree;
        // Both transactions stay, even the one left without a request: unlike one without
        // executions, it is not dropped.
        EXPECT_EQ(Count_in(tree, "\n  T "), 2) << tree;
        // With the closing bracket this matches only a text cut off at the zero byte, which is the
        // half statement that must not be stored.
        EXPECT_EQ(tree.find("SELECT A FROM APP.T]"), std::string::npos) << tree;
        EXPECT_NE(tree.find("[UPDATE"), std::string::npos) << tree;
    }
}

}  // namespace

// A traced session's statements are read in the schema of the user it
// logged on as (its log-on row's USERNAME), in both modes: OE and SALES
// each hold a REGIONS, and the same text run by each is a request of each,
// on its own table (was: the first schema holding the table for both,
// SALES's MANAGER_ID kept invalid).
TEST_F(TraceTranslateTest, UnqualifiedNamesAreReadInTheSchemaOfTheSessionsUser)
{
    // The schemas are added before the tables that belong to them.
    m_schema.ids["OE"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "OE");
    m_schema.ids["SALES"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "SALES");
    // This REGIONS has no MANAGER_ID, so the first query below makes sense in SALES alone, while
    // the second fits both tables and can be told apart only by the schema it is read in.
    m_schema.Table("OE", "REGIONS", {{"REGION_ID", 4}, {"REGION_NAME", 4}}, 4);
    m_schema.Table("SALES", "REGIONS", {{"REGION_ID", 9}, {"REGION_NAME", 9}, {"MANAGER_ID", 9}}, 9);
    const char* const manager = "SELECT MANAGER_ID FROM REGIONS WHERE REGION_ID = 20";
    const char* const name = "SELECT REGION_NAME FROM REGIONS WHERE REGION_ID = 20";
    // Both sessions run statement 22 at address B2. Hash and address are the same, so only the
    // session's user can decide which REGIONS is meant.
    Load(Trace()
             .Session(1, 1, 100, 1, "SALES")
             .Session(2, 1, 101, 1, "OE")
             .Txn(1, "01", "01.9")
             .Exec(1, 21, "B1", "01.1", "01.2")
             .Exec(1, 22, "B2", "01.3", "01.4")
             .Txn(2, "02", "02.9")
             .Exec(2, 22, "B2", "02.1", "02.2")
             .Stmt(1, 21, "B1", 3, manager)
             .Stmt(1, 22, "B2", 3, name)
             .Stmt(2, 22, "B2", 3, name));
    const std::string stored = Stored();
    // The stored texts carry the schema that was found, SALES for the first session and OE for the
    // second, although the trace names none. The two sessions become two programs, while
    // transactions and requests are numbered on across them.
    EXPECT_EQ(stored,
              "A Server Application imp=5\n"
              " P PRG imp=5 freq=1 cycle=7\n  T trans_01 imp=5 freq=1\n"
              "   R Sql_Select_01 imp=5 freq=1 [SELECT MANAGER_ID FROM SALES.REGIONS WHERE REGION_ID = 20]\n"
              "   R Sql_Select_02 imp=5 freq=1 [SELECT REGION_NAME FROM SALES.REGIONS WHERE REGION_ID = 20]\n"
              " P PRG_01 imp=5 freq=1 cycle=7\n  T trans_02 imp=5 freq=1\n"
              "   R Sql_Select_03 imp=5 freq=1 [SELECT REGION_NAME FROM OE.REGIONS WHERE REGION_ID = 20]\n");
    // The names are qualified in the file as well, so the KWF reader, which knows nothing of the
    // trace's users, comes to the same tables.
    EXPECT_EQ(Written(), stored);
    ClearMessages();
}

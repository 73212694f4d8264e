// The trace import's options, facility check, table preparation, extraction
// run files and services, on the demo trace database (a copy per test) and on
// small hand-written trace databases made from tests/data/trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "zewk_schema_fixture.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zetx_catalogue.h"
#include "zeva_int.h"
#include "zeva_rowid.h"
#include "zewk_msgids.h"
#include "zewk_kwf_writer.h"
#include "zewk_objects.h"
#include "zewk_trace.h"
#include "zewk_trace_msgids.h"
#include "zewr_report_writer.h"

namespace {

// Each setting a test may put in the environment has to be listed here. SetUp and TearDown clear
// exactly these names, so a setting left off the list would carry over into later tests of the
// same process.
const char* const kSettings[] = {"trace_log_filename",
                                 "trace_facility",
                                 "trace_txn_cache_size",
                                 "trace_image_cache_size",
                                 "trace_list_cache_size",
                                 "trace_preparation",
                                 "trace_system_objects",
                                 "trace_empty_transactions",
                                 "trace_empty_requests",
                                 "trace_log_empty_requests",
                                 "trace_log_empty_transactions",
                                 "trace_log_bad_translations",
                                 "trace_log_system_objects",
                                 "trace_write_sql",
                                 "trace_cross_facility_analysis",
                                 "trace_server_analysis",
                                 "trace_connect_string",
                                 "ZE_TRACE_PASSWORD",
                                 "work_in_progress_interval"};

// The path starts from this source file's own location, so the scripts are found whatever the
// working directory is, as long as the source tree is still where it was compiled.
std::string Script(const char* name)
{
    return ReadFile((std::filesystem::path(__FILE__).parent_path() / "data" / "trace" / name).string());
}

// Each test gets a new acme database built from acme.sql and registered as the service "acme",
// with the log-ons TRACER and OTHER. Runs reach it through the shared target connection, while
// TraceSql and TraceNumber log on separately, so a test can change or read the trace without
// opening the target that a run expects to find closed.
class TraceTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        zewk_insert_name_templates();
        // Cleared before the test as well as after it, because the shell that starts the tests may
        // have some of these set, and the expected option values assume that none are.
        for (const char* s : kSettings)
            unsetenv(s);
        m_acme = m_dir + "/acme.db";
        std::string error;
        // A failed ASSERT here ends SetUp, and the test body is then not run, so no test works on
        // a half-built database.
        ASSERT_EQ(CVN_CreateDatabase(m_acme, Script("acme.sql"), "TRACER", &error), CVN_OK) << error;
        ASSERT_EQ(CVN_RegisterService(m_services, "acme", m_acme, &error), CVN_OK) << error;
        AddFastUser(m_acme, "TRACER", "secret");
        AddFastUser(m_acme, "OTHER", "other");
    }

    void TearDown() override
    {
        for (const char* s : kSettings)
            unsetenv(s);
        // A test may end with the target open, either because an assertion stopped it early or, as
        // in the open-target test, because its last step leaves it so. The connection is shared by
        // the process and would make the next test's run fail with 7084.
        if (ZEDB_ConnectionMgr::TargetConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectTarget(); });
        RepositoryTest::TearDown();
    }

    // A context as the workload's import fills it, on the acme database.
    epc_struct Context(const char* connect = "TRACER/secret@acme")
    {
        epc_struct c;
        c.connect_string = ZEST_String(connect);
        c.output_file = ZEST_String((m_dir + "/out.kwf").c_str());
        c.log_file = ZEST_String((m_dir + "/out.log").c_str());
        // A run adds its defaults to this value: the open-target test expects 0x3C000001 to become
        // 0x3C201FA9, that is 0x201FA8 more.
        c.options = 0x3C000001;
        return c;
    }

    // Runs sql on the trace database through a log-on of its own.
    static void TraceSql(const std::string& sql, const char* connect = "TRACER/secret@acme")
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String(connect));
        // The change has to be committed before the function returns, because the run under test
        // reads the database through a different connection.
        ReadWriteOn txn(other);
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    static long TraceNumber(const std::string& sql, const char* connect = "TRACER/secret@acme")
    {
        ZEDB_Connection other;
        other.Open(nullptr, ZEST_String(connect));
        // The start value of -999 keeps a result that was never written from passing for a count
        // of 0, which several tests expect.
        ZEVA_Int n(-999);
        ReadOnlyOn txn(other);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
        txn.Commit();
        return n.Int();
    }

    // Runs a whole import with the options given; returns the status it
    // failed with (0 when it did not).
    long Extract(epc_struct& c, long workload_flags = 0, ZEWK_TraceExtractor** keep = nullptr)
    {
        // The extractor is static so that the pointer handed out through keep outlives the call.
        // It stays valid until the next Extract, which replaces the object. The extractor is given
        // the address of c, so the context must also live as long as the test uses the kept
        // pointer.
        static std::unique_ptr<ZEWK_TraceExtractor> last;
        last = std::make_unique<ZEWK_TraceExtractor>(&c, workload_flags);
        if (keep)
            *keep = last.get();
        // Only ZEEX_Exception is turned into a status. Any other exception leaves the function and
        // fails the test.
        try {
            last->Extract();
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    // Runs the phases without the extraction, so that the session list
    // stays for the test to read; returns the status it failed with.
    long Prepare(epc_struct& c, ZEWK_TraceExtractor** keep)
    {
        // This holder is separate from the one in Extract, so a run kept from Prepare is not
        // destroyed by a later Extract, only by the next Prepare.
        static std::unique_ptr<ZEWK_TraceExtractor> last;
        last = std::make_unique<ZEWK_TraceExtractor>(&c, 0);
        *keep = last.get();
        // Run is called here directly, so the steps before it are done by hand and in this order:
        // the defaults go in first, then the settings change them, and facility is set last so
        // that it is 5 whatever the settings left there. Clearing the translate option is what
        // keeps the extraction from running.
        c.options = (c.options | ZEWK_TRC_DEFAULTS) & ~ZEWK_TRC_TRANSLATE;
        try {
            zeutwk_read_options(&c);
            c.facility = 5;
            last->Run();
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }

    // Path of this test's own database file. The facility check copies it for each case and
    // changes only the copy; other tests change it in place.
    std::string m_acme;
};

// ---- Options.

TEST_F(TraceTest, TheSettingsChangeTheOptionsAsTheirTableSays)
{
    // Each case gives the settings, the option bits before and after reading them, the expected
    // file name of the log and the three cache sizes.
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        long options_before;
        long options_after;
        const char* log_file;  // relative to the test directory, "" when not checked
        long txn, image, list;
    };
    // The options a run has once its defaults are added to those of Context, so most cases start
    // where a real run would read the settings.
    const long base = 0x3C201FA9;
    // A log name without an extension gets ".log", and one with an extension is kept. A cache size
    // of 0 falls back to the default of 50, while -5 is taken as it is. For trace_system_objects,
    // 1 clears 0x8000, 2 sets it and 3 leaves it alone. With trace_write_sql at 1, 0x5 becomes
    // 0x1A8: bits 0x1 and 0x4 go, 0x8 comes, and 0x20, 0x80 and 0x100 are added. If 0x100000 is
    // set those last three are not added, so 0x100005 becomes 0x100008.
    const Case cases[] = {
        {{}, base, base, "out.log", 50, 50, 10},
        {{{"trace_log_filename", "mine"}}, base, base, "mine.log", 50, 50, 10},
        {{{"trace_log_filename", "mine.txt"}}, base, base, "mine.txt", 50, 50, 10},
        {{{"trace_txn_cache_size", "20"}, {"trace_image_cache_size", "0"}, {"trace_list_cache_size", "-5"}},
         base,
         base,
         "",
         20,
         50,
         -5},
        {{{"trace_txn_cache_size", "-5"}}, base, base, "", -5, 50, 10},
        {{{"trace_system_objects", "1"}}, base | 0x8000, base, "", 50, 50, 10},
        {{{"trace_system_objects", "3"}}, base | 0x8000, base | 0x8000, "", 50, 50, 10},
        {{{"trace_system_objects", "2"}, {"trace_empty_requests", "2"}, {"trace_preparation", "2"}},
         base,
         (base | 0x8000 | 0x80000) & ~0x100,
         "",
         50,
         50,
         10},
        {{{"trace_write_sql", "1"}}, 0x100005, 0x100008, "", 50, 50, 10},
        {{{"trace_write_sql", "1"}}, 0x5, 0x8 | 0x20 | 0x80 | 0x100, "", 50, 50, 10},
        {{{"trace_write_sql", "2"}, {"trace_log_empty_requests", "2"}, {"trace_server_analysis", "2"}},
         base,
         (base & ~0x8 & ~0x4000000) | 0x20000,
         "",
         50,
         50,
         10},
    };
    for (const Case& k : cases) {
        // The settings of the previous case are still in the environment, and a case lists only
        // those it needs.
        for (const char* s : kSettings)
            unsetenv(s);
        for (const auto& [name, value] : k.settings)
            setenv(name, value, 1);
        // A new context for each case, since reading the settings writes the options, the log name
        // and the cache sizes into it.
        epc_struct c = Context();
        c.options = k.options_before;
        zeutwk_read_options(&c);
        SCOPED_TRACE(k.settings.empty() ? "none" : k.settings[0].first);
        EXPECT_EQ(c.options, k.options_after);
        EXPECT_EQ(c.txn_cache_size, k.txn);
        EXPECT_EQ(c.image_cache_size, k.image);
        EXPECT_EQ(c.list_cache_size, k.list);
        // Only the last part of the path is compared, because the directory in front of it belongs
        // to the test run.
        if (*k.log_file) {
            EXPECT_EQ(std::filesystem::path(std::string(c.log_file.View())).filename().string(), k.log_file);
        }
    }
    // The settings of the last case are still set here, but the loop has just read them without an
    // error, so the 7038 below can only come from the word "many".
    setenv("trace_empty_requests", "many", 1);
    epc_struct c = Context();
    ClearMessages();
    try {
        zeutwk_read_options(&c);
        FAIL() << "a word is refused";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7038);
    }
}

TEST_F(TraceTest, TheDefaultsComeFirstAndAnOpenTargetRefusesTheRunUntouched)
{
    // The target is open already: the run fails with 7084 after its defaults,
    // leaves that connection open and touches nothing of the trace.
    ZEDB_ConnectionMgr::ConnectToTarget(ZEST_String("TRACER/secret@acme"));
    // The setting says 3, yet facility is expected to be 5 afterwards: the refused run has its
    // defaults but has not applied the settings.
    setenv("trace_facility", "3", 1);
    epc_struct c = Context();
    c.output_file = ZEST_String("");
    c.log_file = ZEST_String("");
    EXPECT_EQ(Extract(c), 7084);
    EXPECT_EQ(c.options, 0x3C201FA9);
    EXPECT_EQ(c.reserved_options, 0x1000000);
    EXPECT_EQ(c.facility, 5);
    // The placeholder in the default output name is expected unexpanded in the context.
    EXPECT_EQ(c.output_file.View(), "${cvnqel_zelib}trace.pdl");
    EXPECT_EQ(std::filesystem::path(std::string(c.log_file.View())).filename().string(), "trace.log");
    EXPECT_TRUE(ZEDB_ConnectionMgr::TargetConnected());
    // The target is closed by the test because the refused run must not close a connection it did
    // not open. The count that follows shows that preparation, which adds the PROCESSED column,
    // was never reached.
    ZEDB_ConnectionMgr::DisconnectTarget();
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'PROCESSED'"), 0);

    // The workload's bits add 0x800000 and 0x2.
    epc_struct w = Context();
    // Opened again so that this run is refused at the same point, after the defaults. Its options
    // become 0x3CA01FAB, which shows that the defaults are added to the caller's bits and do not
    // replace them. TearDown closes the connection.
    ZEDB_ConnectionMgr::ConnectToTarget(ZEST_String("TRACER/secret@acme"));
    w.options = 0x3C000001 | 0x800000 | 0x2;
    EXPECT_EQ(Extract(w), 7084);
    EXPECT_EQ(w.options, 0x3C201FA9 | 0x800000 | 0x2);
}

TEST_F(TraceTest, TheConnectStringComesFromTheCallerOrTheInstallationWithoutASecret)
{
    struct Case {
        const char* setting;
        const char* password;
        long status;
    };
    // Option 0x100000: connect, check the facility, disconnect.
    const Case cases[] = {
        {nullptr, nullptr, ZEWK_TRC_MSG_NO_CONNECT_STRING},
        {"TRACER@acme", nullptr, ZEWK_TRC_MSG_NO_CONNECT_STRING},
        {"TRACER/secret@acme", "secret", ZEWK_TRC_MSG_NO_CONNECT_STRING},
        {"TRACER", "secret", ZEWK_TRC_MSG_NO_CONNECT_STRING},
        {"TRACER@acme", "secret", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting ? k.setting : "none");
        unsetenv("trace_connect_string");
        unsetenv("ZE_TRACE_PASSWORD");
        if (k.setting)
            setenv("trace_connect_string", k.setting, 1);
        if (k.password)
            setenv("ZE_TRACE_PASSWORD", k.password, 1);
        ClearMessages();
        epc_struct c = Context("");
        c.options |= ZEWK_TRC_CHECK_ONLY;
        EXPECT_EQ(Extract(c), k.status);
        EXPECT_FALSE(ZEDB_ConnectionMgr::TargetConnected());
        if (k.status) {
            // Exactly one message may be pending, and it must not repeat the password. The third
            // case matters most here, because its setting contains the password itself.
            ASSERT_EQ(PendingIds(), std::vector<long>{k.status});
            EXPECT_EQ(PendingText(0).find("secret"), std::string::npos);
        } else {
            EXPECT_TRUE(c.connect_string.View().empty()) << "the run's copy is cleared";
        }
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/out.kwf"));
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/out.log"));
    }
    // The check-only run added nothing to the trace database either.
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'PROCESSED'"), 0);
}

// ---- Facility check.

TEST_F(TraceTest, TheFacilityCheckNamesTheEventTablesOrRefusesWith7055)
{
    struct Case {
        const char* change;  // SQL run on the acme database first, "" for none
        const char* connect;
        long status;
        const char* transaction_events;
    };
    // A table name is built as V_, vendor, F_5, E_ with the event number, and the version with its
    // dots turned into underscores, so 7.3.2 gives V_ACME_F_5_E_11_7_3_2. With version 7.3 the
    // name is built but no such table exists. A blank in the vendor or a semicolon in the version
    // stops the building, and the name stays at "V_". Dropping the table of event 8 shows that the
    // check looks beyond the transaction table, whose name is complete in that case.
    const Case cases[] = {
        {"", "TRACER/secret@acme", 0, "V_ACME_F_5_E_11_7_3_2"},
        {"UPDATE FACILITY SET FACILITY_VERSION = '7.3'", "TRACER/secret@acme", 7055, "V_ACME_F_5_E_11_7_3"},
        {"UPDATE FACILITY SET VENDOR = 'AC ME'", "TRACER/secret@acme", 7055, "V_"},
        {"UPDATE FACILITY SET FACILITY_VERSION = '7;3'", "TRACER/secret@acme", 7055, "V_"},
        {"DROP TABLE V_ACME_F_5_E_8_7_3_2", "TRACER/secret@acme", 7055, "V_ACME_F_5_E_11_7_3_2"},
        {"DELETE FROM FACILITY", "TRACER/secret@acme", ZEDB_K_NO_ROW, "V_"},
        // Another user reaches the tables of their only owner, as the
        // server's public synonyms would.
        {"", "OTHER/other@acme", 0, "V_ACME_F_5_E_11_7_3_2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        // Each case starts from an unchanged copy. Without overwriting, the change made by the
        // case before, such as the deleted facility row, would still be there.
        ASSERT_TRUE(
            std::filesystem::copy_file(m_acme, m_dir + "/work.db", std::filesystem::copy_options::overwrite_existing));
        std::string error;
        ASSERT_EQ(CVN_RegisterService(m_services, "work", m_dir + "/work.db", &error), CVN_OK) << error;
        std::string connect = k.connect;
        // The cases are written for "acme", and the service part is exchanged here so that the run
        // opens the copy. The 5 is the length of "@acme".
        connect.replace(connect.find("@acme"), 5, "@work");
        if (*k.change)
            TraceSql(k.change, "TRACER/secret@work");
        ClearMessages();
        epc_struct c = Context(connect.c_str());
        c.options |= ZEWK_TRC_CHECK_ONLY;
        ZEWK_TraceExtractor* run = nullptr;
        EXPECT_EQ(Extract(c, 0, &run), k.status);
        // The names are checked for refused runs too: the extractor keeps what it had built when
        // the exception was thrown.
        EXPECT_EQ(run->transaction_events, k.transaction_events);
        EXPECT_FALSE(ZEDB_ConnectionMgr::TargetConnected());
        if (k.status == 7055) {
            ASSERT_EQ(PendingIds(), std::vector<long>{7055});
            const std::string text = PendingText(0);
            // The message has to tell the user name, which is the part of the connect string
            // before the slash, but nothing of what follows it.
            EXPECT_NE(text.find(connect.substr(0, connect.find('/'))), std::string::npos) << text;
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
            EXPECT_EQ(text.find("/other"), std::string::npos) << text;
        }
        if (k.status == 0) {
            // The event numbers in the names tell the tables apart: 1 for sessions, 7 for SQL
            // texts, 8 for parses, 9 for requests and 11 for transactions.
            EXPECT_EQ(run->session_events, "V_ACME_F_5_E_1_7_3_2");
            EXPECT_EQ(run->request_events, "V_ACME_F_5_E_9_7_3_2");
            EXPECT_EQ(run->parse_events, "V_ACME_F_5_E_8_7_3_2");
            EXPECT_EQ(run->sql_events, "V_ACME_F_5_E_7_7_3_2");
            EXPECT_EQ(c.version_suffix.View(), "7_3_2");
            EXPECT_EQ(c.facility_version.View(), "7.3.2");
        }
    }
}

TEST_F(TraceTest, TheDemoTraceIsCheckedPreparedAndCounted)
{
    DemoInstance::RegisterTraceCopy(m_dir, m_services, "demo_trace");
    epc_struct c = Context((std::string("SYSTEM/") + DemoInstance::Password() + "@demo_trace").c_str());
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Extract(c, 0, &run), 0);
    EXPECT_EQ(run->transaction_events, "V_CORVAN_F_5_E_11_7_3_2");
    EXPECT_EQ(run->request_events, "V_CORVAN_F_5_E_9_7_3_2");
    EXPECT_EQ(c.collection_ids.size(), 1u);
    ZEDB_Connection other;
    other.Open(nullptr, ZEST_String((std::string("SYSTEM/") + DemoInstance::Password() + "@demo_trace").c_str()));
    ZEVA_Int executions(0), sessions(0);
    ReadOnlyOn txn(other);
    // The test counts the execution rows itself, through its own log-on, so the run's
    // request_event_count is compared with the table and not with a fixed number that would change
    // with the demo trace.
    txn.Select(ZEST_String("SELECT COUNT(*) FROM V_CORVAN_F_5_E_9_7_3_2"), nullptr, ZEDB_Values{&executions});
    // DISTINCT is needed because a session can have more than one row, as (100,1,1) has in the
    // acme trace, where it belongs to two collections.
    txn.Select(ZEST_String("SELECT COUNT(*) FROM (SELECT DISTINCT EPID, SESSION_INDEX, SESSION_SERIAL FROM "
                           "V_CORVAN_F_5_E_1_7_3_2)"),
               nullptr, ZEDB_Values{&sessions});
    txn.Commit();
    EXPECT_GT(executions.Int(), 0);
    EXPECT_EQ(run->request_event_count, executions.Int());
    EXPECT_EQ(static_cast<int32_t>(run->sessions ? run->sessions->Count() : 0), 0) << "released after the run";
    EXPECT_GT(sessions.Int(), 1);
}

// The demo trace's KWF file with its statistics (fine-clock times and
// figures of every width) reads back: every transaction and request in it
// is stored.
TEST_F(TraceTest, TheDemoTracesKwfFileReadsBack)
{
    DemoInstance::RegisterTraceCopy(m_dir, m_services, "demo_trace");
    setenv("trace_txn_cache_size", "100000", 1);
    epc_struct c = Context((std::string("SYSTEM/") + DemoInstance::Password() + "@demo_trace").c_str());
    ASSERT_EQ(Extract(c, ZEWK_MOD_SKIP_ZERO_STATS), 0);  // with the statistics
    const std::string kwf = ReadFile(m_dir + "/out.kwf");
    // Counts the places where word occurs. The callers put a line break and exactly four blanks in
    // front of the keyword, so the word is counted only where it opens a line at that depth, and
    // not inside a statement's text.
    const auto count = [&](const std::string& word) {
        long n = 0;
        for (std::size_t at = kwf.find(word); at != std::string::npos; at = kwf.find(word, at + 1))
            ++n;
        return n;
    };
    const long transactions = count("\n    TRANSACTION ");
    const long requests = count("\n    REQUEST ");
    EXPECT_GT(transactions, 200);
    EXPECT_GT(requests, 1000);
    // At least one request must carry a fine-clock start of seven or more digits, so that reading
    // the file back really meets wide figures.
    EXPECT_TRUE(std::regex_search(kwf, std::regex("TIMESTAMP_NANO_START +[0-9]{7,}\\.00\n")))
        << kwf.substr(kwf.find("REQUEST"), 3000);
    const long session = WorkloadSchema::Row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    ZEWK_Workload w;
    w.Id(session);
    w.Parent(session);
    w.Mod(ZEOB_K_MOD_REPLACE);
    // The import may end with the invalid-request status or without an error, and either will do.
    // The objects are stored before that exception is thrown, so the counts below hold in both
    // cases.
    try {
        w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1);
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), ZEWK_MSG_INVALID_REQUEST);  // no schema: the statements do not fit
    }
    ClearMessages();
    // Every statement read (those whose statement does not fit are kept
    // marked).
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(ZE_K_OBJ_TRANSACTION)),
              transactions);
    // Both counts go over the whole ZE_OBJECT table, so they are right only as long as nothing
    // else in this test stores transactions or requests.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(ZE_K_OBJ_REQUEST)), requests);
}

// ---- Preparation.

TEST_F(TraceTest, APreparedTraceIsFoundAgainAndItsMarksAreReset)
{
    epc_struct c = Context();
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Extract(c), 0);
    const std::string cols =
        "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE COLUMN_NAME IN ('PROCESSED', 'TRANS_PROCESSED')";
    // USER_IND_COLUMNS has one row for each column of an index, so the indexes are counted by
    // distinct name. One index alone accounts for five rows, as the check on VELTRA_TXN_IDX_01
    // shows.
    const std::string idx = "SELECT COUNT(DISTINCT INDEX_NAME) FROM USER_IND_COLUMNS WHERE INDEX_NAME LIKE 'VELTRA%'";
    EXPECT_EQ(TraceNumber(cols), 2);
    EXPECT_EQ(TraceNumber(idx), 18);
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'VELTRA_TXN_IDX_01'"), 5);
    // 7 session rows, the session (100,1,1) in both collections.
    epc_struct listed = Context();
    // Prepare is used because a complete Extract releases the session list at its end. It also
    // runs on a trace that is already prepared.
    ASSERT_EQ(Prepare(listed, &run), 0);
    ASSERT_TRUE(run->sessions);
    EXPECT_EQ(run->sessions->Count(), 7u);
    EXPECT_EQ(listed.collection_ids, (std::vector<long>{1, 2}));
    // The list is ordered by collection: entries 0 to 4 come from collection 1, and entries 5 and
    // 6 from collection 2. Session 100 therefore appears first at 0 and again at 5.
    EXPECT_EQ((*run->sessions)[0].epid, 100);
    EXPECT_EQ((*run->sessions)[5].epid, 100);
    EXPECT_EQ((*run->sessions)[5].session_index, 1);
    // The log names the columns and indexes made (18 + 2 lines).
    const std::string log = ReadFile(m_dir + "/out.log");
    EXPECT_NE(log.find("ALTER TABLE V_ACME_F_5_E_9_7_3_2 ADD PROCESSED INTEGER DEFAULT 0"), std::string::npos);
    EXPECT_NE(log.find("CREATE INDEX  VELTRA_SQL_IDX_01 ON  V_ACME_F_5_E_7_7_3_2  "
                       "(SESSION_INDEX,SESSION_SERIAL,EPID,TIMESTAMP DESC)"),
              std::string::npos);

    // A second run adds nothing and resets the marks a first run set.
    TraceSql("UPDATE V_ACME_F_5_E_9_7_3_2 SET PROCESSED = 1");
    TraceSql("UPDATE V_ACME_F_5_E_11_7_3_2 SET TRANS_PROCESSED = 1");
    epc_struct again = Context();
    ASSERT_EQ(Extract(again), 0);
    EXPECT_EQ(TraceNumber(cols), 2);
    EXPECT_EQ(TraceNumber(idx), 18);
    // What stays marked is the second run's own: its two transactions (the
    // executions have no parse row, so none is taken).
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM V_ACME_F_5_E_9_7_3_2 WHERE PROCESSED = 1"), 0);
    EXPECT_EQ(TraceNumber("SELECT COUNT(*) FROM V_ACME_F_5_E_11_7_3_2 WHERE TRANS_PROCESSED = 1"), 2);
    const std::string log2 = ReadFile(m_dir + "/out.log");
    EXPECT_EQ(log2.find("CREATE INDEX"), std::string::npos);
    // Resetting is logged for each session with the number of marks it cleared. Session 1,1 has
    // three execution rows, all marked by the UPDATE above.
    EXPECT_NE(log2.find("3 marks PROCESSED reset in V_ACME_F_5_E_9_7_3_2 for session 1,1"), std::string::npos);
}

TEST_F(TraceTest, TheSessionListKeepsTheLimitPerCollectionAndRefusesWhatIsMissing)
{
    setenv("trace_image_cache_size", "3", 1);
    epc_struct c = Context();
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Prepare(c, &run), 0);
    ASSERT_TRUE(run->sessions);
    // trace_image_cache_size is the limit on sessions per collection: of the five sessions in
    // collection 1 three are taken, and collection 2 has only two, which gives 5. Entry 3 is
    // therefore already the first of collection 2.
    EXPECT_EQ(run->sessions->Count(), 5u);  // 3 of collection 1, both of collection 2
    EXPECT_EQ((*run->sessions)[2].epid, 102);
    EXPECT_EQ((*run->sessions)[3].epid, 100);

    // 60 collections of one session each are all listed.
    unsetenv("trace_image_cache_size");
    // Collections 3 to 60 are registered, but only number 60 gets a session row, so 60 ids are
    // listed while the sessions go from 7 to 8. With 60 being more than the default size of 50,
    // this also shows that the limit does not apply to the number of collections.
    for (int i = 3; i <= 60; ++i)
        TraceSql("INSERT INTO FACILITY_REGISTRATION VALUES (" + std::to_string(i) + ", 5, '7.3.2')");
    TraceSql("INSERT INTO V_ACME_F_5_E_1_7_3_2 (EPID, SESSION_INDEX, SESSION_SERIAL, COLLECTION_NUMBER) "
             "VALUES (160, 60, 1, 60)");
    epc_struct many = Context();
    ASSERT_EQ(Prepare(many, &run), 0);
    EXPECT_EQ(many.collection_ids.size(), 60u);
    EXPECT_EQ(run->sessions->Count(), 8u);

    // No collection of the version: 7051; no facility row: 7024.
    TraceSql("DELETE FROM FACILITY_REGISTRATION");
    // Dropping earlier messages lets the check below require that 7051 is the only one pending.
    ClearMessages();
    epc_struct none = Context();
    EXPECT_EQ(Extract(none), 7051);
    EXPECT_EQ(PendingIds(), std::vector<long>{7051});
    EXPECT_FALSE(ZEDB_ConnectionMgr::TargetConnected());
}

// ---- The extraction run's files.

TEST_F(TraceTest, TheFilesOfARunWithoutTranslation)
{
    // Both analysis bits: the header and the extract statistics only.
    setenv("trace_cross_facility_analysis", "2", 1);
    setenv("trace_server_analysis", "2", 1);
    epc_struct c = Context();
    c.options |= ZEWK_TRC_EXTRACT_STATISTICS;
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Extract(c, 0x10000000, &run), 0);
    // With both analyses switched off these four options end at zero, and no session list is ever
    // built, so the pointer is null even though the run succeeded.
    EXPECT_EQ(run->option_1 | run->option_2 | run->option_8 | run->option_1000000, 0);
    EXPECT_FALSE(run->sessions);
    // The two times differ on every run. The dot does not match a line break, so only the rest of
    // each line is replaced and the layout stays under test.
    const std::string kwf =
        std::regex_replace(ReadFile(m_dir + "/out.kwf"), std::regex("(Start time: |End time:   ).*"), "$1<time>");
    const std::string expected = " \n"
                                 "\n"
                                 "-- Extract statistics:\n"
                                 "-- \n"
                                 "--   Start time: <time>\n"
                                 "--   End time:   <time>\n"
                                 "-- \n"
                                 "--   Applications written: 0            Programs written: 0      \n"
                                 "-- \n"
                                 "--   Transactions:\n"
                                 "--     Read: 0        Written: 0        Duplicates: 0        Bypassed: 0\n"
                                 "-- \n"
                                 "--   Requests:\n"
                                 "--     Read: 0        Written: 0        Duplicates: 0        Bypassed: 0\n"
                                 "\n";
    ASSERT_GE(kwf.size(), expected.size());
    // The block is expected to end one character before the end of the file, hence the extra 1 in
    // the offset.
    EXPECT_EQ(kwf.substr(kwf.size() - expected.size() - 1, expected.size()), expected) << kwf;
    // Before the block only the header's comment lines.
    std::string head = kwf.substr(0, kwf.size() - expected.size() - 1);
    // Each line that is blank or starts with "--" is reduced to its line break. If anything other
    // than line breaks remains, the run wrote a statement before the statistics block.
    EXPECT_EQ(std::regex_replace(head, std::regex("(^|\n)(--[^\n]*)?(?=\n|$)"), "$1"),
              std::string(std::count(head.begin(), head.end(), '\n'), '\n'))
        << head;

    // With option 0x2 no extract statistics, whatever 0x800000 says.
    unsetenv("trace_cross_facility_analysis");
    // Both settings would otherwise still switch the analyses off for the second run, which is
    // meant to have them on.
    unsetenv("trace_server_analysis");
    epc_struct two = Context();
    two.options |= 0x2 | 0x800000;
    ASSERT_EQ(Extract(two, 0x30000000), 0);
    EXPECT_EQ(ReadFile(m_dir + "/out.kwf").find("Extract statistics"), std::string::npos);
}

TEST_F(TraceTest, EventTablesWithoutStatisticsColumnsSwitchStatisticsOff)
{
    // With the columns in place statistics stay on and the log has no notice.
    ZEST_String notice, line2;
    // The notices are taken from the message catalogue, as a run would format them, so rewording a
    // message does not break the test.
    notice.Format(ZEWK_TRC_MSG_NO_STATISTICS);
    line2.Format(ZEWK_TRC_MSG_NO_STATISTICS_2);
    epc_struct full = Context();
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Extract(full, 0x2000000, &run), 0);
    EXPECT_EQ(run->stats_wanted, 1);
    EXPECT_EQ(run->stats_columns_missing, 0);
    EXPECT_EQ(ReadFile(m_dir + "/out.log").find(std::string(notice.View())), std::string::npos);

    // A trace whose execution table lacks the statistics columns.
    TraceSql("DROP TABLE V_ACME_F_5_E_9_7_3_2");
    // The new table keeps the columns that identify and time an execution and leaves out those for
    // statistics. Dropping the old one also removed its rows, its PROCESSED column and its
    // indexes, so the next run has to prepare this table again.
    TraceSql("CREATE TABLE V_ACME_F_5_E_9_7_3_2 (SESSION_INDEX_START NUMBER(10), SESSION_SERIAL_START NUMBER(10), "
             "EPID NUMBER(10), CURSOR_NUMBER_END NUMBER(10), DEPTH_END NUMBER(4), MISSED_END NUMBER(1), "
             "ROW_COUNT_END NUMBER(12), SQL_TEXT_HASH_END NUMBER(10), LIB_CACHE_ADDR_END VARCHAR2(30), "
             "TIMESTAMP_START DATE, TIMESTAMP_END DATE, TIMESTAMP_NANO_START NUMBER(10), "
             "TIMESTAMP_NANO_END NUMBER(10))");
    epc_struct c = Context();
    // Workload bit 0x2000000 with option 1: statistics wanted.
    ASSERT_EQ(Extract(c, 0x2000000, &run), 0);
    EXPECT_EQ(run->stats_columns_missing, 1);
    // The same workload flag gave stats_wanted 1 in the first run. The missing columns override
    // what the caller asked for, and the import still succeeds.
    EXPECT_EQ(run->stats_wanted, 0);
    EXPECT_EQ(run->workload_6000000, 0);
    const std::string log = ReadFile(m_dir + "/out.log");
    EXPECT_NE(log.find("\n-\n    " + std::string(notice.View()) + "\n-\n\n" + std::string(line2.View()) + "\n"),
              std::string::npos)
        << log;
}

// ---- Services.

TEST(TraceArray, GrowsInStepsAndKeepsTheOrder)
{
    // Append is handed an empty pointer and creates the array on the first call, with the step as
    // its capacity.
    std::unique_ptr<ZEWK_TraceArray<ZEWK_TraceSession>> a;
    ZEWK_TraceSession s;
    s.epid = 1;
    ZEWK_TraceArray<ZEWK_TraceSession>::Append(a, s, 10);
    EXPECT_EQ(a->Count(), 1u);
    EXPECT_EQ(a->Capacity(), 10u);
    // Ten records fill the first step, and the eleventh makes the capacity 20. The same s is
    // changed and appended each time, so the order check also proves that the array keeps copies.
    for (long i = 2; i <= 11; ++i) {
        s.epid = i;
        ZEWK_TraceArray<ZEWK_TraceSession>::Append(a, s, 10);
    }
    EXPECT_EQ(a->Capacity(), 20u);
    for (uint32_t i = 0; i < 11; ++i)
        EXPECT_EQ((*a)[i].epid, static_cast<long>(i + 1));

    // A step below 1 counts as 10; 70,000 records stay in order.
    std::unique_ptr<ZEWK_TraceArray<ze_rowid_t>> rows;
    for (uint32_t i = 0; i < 70000; ++i) {
        // The running number is stored in the row id itself, low 16 bits in part 0 and the rest in
        // part 1. For 69,999 that is 4,463 and 1. Going beyond 65,535 shows that the count is not
        // kept in 16 bits.
        ze_rowid_t r{};
        r.part[0] = static_cast<uint16_t>(i);
        r.part[1] = static_cast<uint16_t>(i >> 16);
        ZEWK_TraceArray<ze_rowid_t>::Append(rows, r, i == 0 ? 0 : 10);
    }
    EXPECT_EQ(rows->Count(), 70000u);
    EXPECT_GE(rows->Capacity(), 70000u);
    EXPECT_LT(rows->Capacity(), 70000u * 2);
    // Samples eleven records, from 0 to 69,990, and puts each number together again from its two
    // parts.
    for (uint32_t i = 0; i < 70000; i += 6999)
        EXPECT_EQ((*rows)[i].part[0] | (uint32_t((*rows)[i].part[1]) << 16), i);
}

TEST_F(TraceTest, MarksAndStatisticsOfEventRows)
{
    epc_struct c = Context();
    // A check-only run is enough to give the extractor its table names, and it closes the target
    // again. It does not add the mark columns, so the test adds them itself before calling the
    // services.
    c.options |= ZEWK_TRC_CHECK_ONLY;
    ZEWK_TraceExtractor* run = nullptr;
    ASSERT_EQ(Extract(c, 0, &run), 0);
    // Prepare once, then use the services on an open target.
    TraceSql("ALTER TABLE V_ACME_F_5_E_9_7_3_2 ADD PROCESSED INTEGER DEFAULT 0");
    TraceSql("ALTER TABLE V_ACME_F_5_E_11_7_3_2 ADD TRANS_PROCESSED INTEGER DEFAULT 0");
    ZEDB_ConnectionMgr::ConnectToTarget(ZEST_String("TRACER/secret@acme"));
    // The rows are picked by their nanosecond start, 100 for the transaction and 110 for the
    // request, because row ids are not known in advance.
    ZEVA_RowId txnRow, reqRow;
    {
        ZEDB_ReadOnlyTargetTxn txn;
        txn.Select(ZEST_String("SELECT ROWID FROM V_ACME_F_5_E_11_7_3_2 WHERE TIMESTAMP_NANO_START = 100"), nullptr,
                   ZEDB_Values{&txnRow});
        txn.Select(ZEST_String("SELECT ROWID FROM V_ACME_F_5_E_9_7_3_2 WHERE TIMESTAMP_NANO_START = 110"), nullptr,
                   ZEDB_Values{&reqRow});
        txn.Commit();
    }
    const ze_rowid_t t = *static_cast<ze_rowid_t*>(txnRow.Data());
    const ze_rowid_t r = *static_cast<ze_rowid_t*>(reqRow.Data());

    stats_struct s;
    // Set beforehand so that the 0 expected below proves the field was written and not merely left
    // alone.
    s.redo_size = 77;
    // The nanosecond times are the sums divided by the count: 600 / 3 = 200 for the start and 900
    // / 3 = 300 for the end. A count of 0 gives 0 for both, as the request below shows.
    ZEWK_TraceTiming timing{600, 900, 3};
    run->Select_transaction_stats(t, &s, timing);
    EXPECT_EQ(s.start_time.View(), "12/16/2026 10:00:01");
    EXPECT_EQ(s.end_time.View(), "12/16/2026 10:00:02");
    EXPECT_EQ(s.nano_start_time, 200);
    EXPECT_EQ(s.nano_end_time, 300);
    const long expected[] = {500, 600, 7, 8, 9, 10, 12, 13, 14, 0, 15};
    const long got[] = {s.uga_memory,      s.pga_memory,     s.db_block_change, s.db_block_gets,
                        s.consistent_gets, s.physical_reads, s.redo_entries,    s.t_scan_rows_got,
                        s.sort_memory,     s.sort_disk,      s.sort_rows};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(s.redo_size, 0);
    EXPECT_EQ(s.session_index, 1);
    EXPECT_EQ(s.session_serial, 1);

    // Count 0: nanoseconds 0. Request rows read the same way.
    stats_struct q;
    run->Select_request_stats(r, &q, ZEWK_TraceTiming{});
    EXPECT_EQ(q.nano_start_time, 0);
    EXPECT_EQ(q.uga_memory, 3);
    EXPECT_EQ(q.physical_reads, 5);

    // A row id without a row leaves the statistics as they were.
    stats_struct kept = q;
    // 4242 is a figure no row supplies. The timing passed next would give 200 and 300, so finding
    // 4242 and 0 afterwards shows that neither the row's figures nor the times were written.
    kept.uga_memory = 4242;
    ze_rowid_t nowhere{};
    nowhere.part[0] = 9999;
    run->Select_request_stats(nowhere, &kept, timing);
    EXPECT_EQ(kept.uga_memory, 4242);
    EXPECT_EQ(kept.nano_start_time, 0);

    // Marking twice leaves the mark at 1.
    run->Mark_request(r);
    run->Mark_request(r);
    run->Mark_transaction(t);
    ZEDB_ConnectionMgr::DisconnectTarget();
    // The sum is taken over the whole table, so 1 means that one row is marked and that the second
    // call set the mark again instead of adding to it. Reading through another log-on also shows
    // that the marks were committed.
    EXPECT_EQ(TraceNumber("SELECT SUM(PROCESSED) FROM V_ACME_F_5_E_9_7_3_2"), 1);
    EXPECT_EQ(TraceNumber("SELECT SUM(TRANS_PROCESSED) FROM V_ACME_F_5_E_11_7_3_2"), 1);
}

TEST(TraceMessages, EveryNamedIdHasAText)
{
    const std::string header =
        ReadFile((std::filesystem::path(__FILE__).parent_path() / ".." / "include" / "zewk_trace_msgids.h").string());
    std::smatch m;
    std::string rest = header;
    int seen = 0;
    // The ids are read from the header's text, so a new id is covered without touching this test,
    // provided it is written as an equals sign, a blank, four digits and a comma.
    while (std::regex_search(rest, m, std::regex("= ([0-9]{4}),"))) {
        ZEST_String text;
        EXPECT_TRUE(text.LoadMessage(std::stol(m[1]))) << m[1];
        // The match refers into rest, so the id has to be used before rest is replaced by what
        // follows it.
        rest = m.suffix();
        ++seen;
    }
    // Without this check the test would pass without looking at a single id if the header's layout
    // changed and the pattern no longer matched.
    EXPECT_GT(seen, 0);
}

}  // namespace

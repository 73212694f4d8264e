// The shared SQL area import on private copies of the demo instance: the
// test clears a copy's area, runs statements of its own on it (so it knows
// every text and how often it ran), then imports the area into a session
// whose repository holds the OE tables those statements use.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "ze_db_test_helpers.h"
#include "zeco_collect.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zeob_instance.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zeex_signal.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"

namespace {

// The statements the tests run on a target, each with how often it runs.
const char kLookup[] = "SELECT CUST_LAST_NAME FROM OE.CUSTOMERS WHERE CUSTOMER_ID = :1";
const char kOrders[] =
    "SELECT ORDER_ID, ORDER_DATE, ORDER_STATUS FROM OE.ORDERS WHERE CUSTOMER_ID = :1 AND ORDER_STATUS = :2 "
    "AND ORDER_ID > :3 ORDER BY ORDER_DATE";  // three pieces of V$SQLTEXT
const char kNeverRun[] = "SELECT COUNT(*) FROM OE.ORDERS WHERE ORDER_STATUS = 4";
const char kUpdate[] = "UPDATE OE.CUSTOMERS SET CREDIT_LIMIT = CREDIT_LIMIT WHERE CUSTOMER_ID = -1";
const char kDelete[] = "DELETE FROM OE.ORDERS WHERE ORDER_ID = -1";
const char kInsert[] = "INSERT INTO OE.CUSTOMERS (CUSTOMER_ID, CUST_FIRST_NAME, CUST_LAST_NAME) VALUES (:1, 'A', 'B')";
const char kProducts[] = "SELECT PRODUCT_NAME FROM OE.PRODUCTS WHERE PRODUCT_ID = 1";  // no such table stored
const char kOwn[] = "SELECT /*ZE*/ COUNT(*) FROM OE.ORDERS";
const char kDdl[] = "CREATE TABLE OE.SCRATCH (A NUMBER)";

// A text of more than the area view's 1,000 characters.
std::string Long_text()
{
    std::string text = "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUSTOMER_ID IN (1";
    for (int i = 2; text.size() < 1100; ++i)
        text += ", " + std::to_string(i);
    return text + ")";
}

struct Imported {
    std::string name;
    long frequency = 0;
    long command = 0;
    bool invalid = false;
    std::string address;
};

// The requests of the session by statement text.
std::map<std::string, Imported> Requests(long session, std::vector<std::string>* applications = nullptr)
{
    std::map<std::string, Imported> out;
    for (const long a : zewk_child_ids(session, ZE_K_OBJ_APPLICATION)) {
        if (applications != nullptr) {
            ZEWK_Application app;
            app.Id(a);
            app.SelectById();
            applications->emplace_back(std::string(app.Name().View()) +
                                       (app.Status_is_set(0x100) != 0 ? " importing" : ""));
        }
        for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM))
            for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION))
                for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                    ZEWK_Request req;
                    req.Id(r);
                    req.Mod(ZEOB_K_MOD_DEPENDENTS);
                    req.Select(0);
                    if (req.View_req_flag() != 0)
                        continue;
                    out[std::string(req.SQL_stmt().View())] = {std::string(req.Name().View()), req.Frequency(),
                                                               req.Stat_req_cmd_type(), req.Is_invalid() != 0,
                                                               std::string(req.Stat_req_lib_cache_addr().View())};
                }
    }
    return out;
}

// The frequencies of the session's requests by statement text.
std::map<std::string, long> Frequencies(long session)
{
    std::map<std::string, long> frequencies;
    for (const auto& [text, r] : Requests(session))
        frequencies[text] = r.frequency;
    return frequencies;
}

std::vector<std::string> g_shown;

}  // namespace

class CacheImportTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        New_session("S1");
        setenv("default_kwf", (m_dir + "/default.kwf").c_str(), 1);
        unsetenv("work_in_progress_interval");
        g_shown.clear();
        zeut_set_wip([](const ZEST_String& t) { g_shown.emplace_back(t.View()); });
    }

    void TearDown() override
    {
        zeut_set_wip(nullptr);
        unsetenv("work_in_progress_interval");
        DemoTest::TearDown();
    }

    // A session with a database DEMO whose schema OE holds the two tables
    // the test's statements use (OE.PRODUCTS is left out).
    void New_session(const char* name)
    {
        m_schema.session = WorkloadSchema::Row(0, ZE_K_OBJ_TUNE_SESSION, name);
        m_schema.database = WorkloadSchema::Row(m_schema.session, ZE_K_OBJ_DATABASE, "DEMO");
        m_schema.ids["OE"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "OE");
        m_schema.Table(
            "OE", "CUSTOMERS",
            {{"CUSTOMER_ID", 5000}, {"CUST_FIRST_NAME", 397}, {"CUST_LAST_NAME", 1511}, {"CREDIT_LIMIT", 40}}, 5000);
        m_schema.Table("OE", "ORDERS",
                       {{"ORDER_ID", 20000}, {"ORDER_DATE", 20000}, {"CUSTOMER_ID", 5000}, {"ORDER_STATUS", 3}}, 20000);
    }

    // An instance row of the session's database that reaches the service,
    // or the link when link is not empty.
    long Instance(const char* name, const char* service, const char* link = "")
    {
        ZEOB_Instance i;
        i.Parent(m_schema.database);
        i.Name(ZEST_String(name));
        if (*link != '\0') {
            i.LinkName(ZEST_String(link));
        } else {
            i.Username(ZEST_String("SYSTEM"));
            i.Password(ZEST_String(DemoInstance::Password()));
            i.ServiceName(ZEST_String(service));
        }
        i.Insert();
        return i.Id();
    }

    // Empties the area of the copy and runs the test's statements on it as
    // SYSTEM: the lookup 3 times and, on a second child (another optimizer
    // goal), twice more; the orders query twice; one query parsed and never
    // run; one UPDATE, DELETE and INSERT, a query of a table the repository
    // lacks, one statement of the tool itself, two DDL statements and the
    // long query once.
    void Fill_area(const std::string& path, const std::string& service)
    {
        std::string error;
        ASSERT_EQ(CVN_ClearSqlArea(path, &error), CVN_OK) << error;
        ZEDB_Connection target;
        target.Open(nullptr, ZEST_String(("system/manager@" + service).c_str()));
        {
            ReadWriteOn txn(target);
            ZEVA_Int id(7);
            ZEVA_Int status(10);
            ZEST_String name("");
            ZEVA_Int count(0);
            for (int i = 0; i < 3; ++i)
                txn.Select(ZEST_String(kLookup), ZEDB_Values{&id}, ZEDB_Values{&name});
            ZEVA_Int order(ZEVA_MISSING), from(0);
            ZEST_String date(""), st("");
            for (int i = 0; i < 2; ++i)
                txn.Select(ZEST_String(kOrders), ZEDB_Values{&id, &status, &from}, ZEDB_Values{&order, &date, &st});
            ZEDB_Values counted{&count};
            txn.OpenStream(ZEST_String(kNeverRun), nullptr, counted);
            txn.CloseStream();
            for (const char* sql : {kUpdate, kDelete, kDdl, "DROP TABLE OE.SCRATCH"})
                txn.ExecuteSql(ZEST_String(sql), nullptr);
            ZEVA_Int new_id(static_cast<int32_t>(m_next_customer++));
            txn.ExecuteSql(ZEST_String(kInsert), ZEDB_Values{&new_id});
            txn.Select(ZEST_String(kProducts), nullptr, ZEDB_Values{&name});
            txn.Select(ZEST_String(kOwn), nullptr, ZEDB_Values{&count});
            txn.Select(ZEST_String(Long_text().c_str()), nullptr, ZEDB_Values{&count});
            txn.ExecuteSql(ZEST_String("ALTER SESSION SET OPTIMIZER_GOAL = RULE"), nullptr);
            for (int i = 0; i < 2; ++i)
                txn.Select(ZEST_String(kLookup), ZEDB_Values{&id}, ZEDB_Values{&name});
            txn.Commit();
        }
        target.Close();
    }

    // Runs a script with cvnadm on the copy (a variant of the instance).
    // A copy of the demo instance for service, script run on it, whose
    // area holds only texts (SQL expressions), each run twice by SYSTEM,
    // imported into a session of its own: the messages left pending, a
    // line each.
    std::string Import_texts(const char* service, const std::string& script, const std::vector<std::string>& texts)
    {
        const std::string path = CopyDemo(service);
        std::string error;
        EXPECT_EQ(CVN_ClearSqlArea(path, &error), CVN_OK) << error;
        std::string planted = script;
        long hash = 4000;
        for (const std::string& text : texts) {
            ++hash;
            const std::string key = std::to_string(hash) + ", 'A" + std::to_string(hash) + "'";
            planted += "INSERT INTO SYS.CVN_SQLAREA VALUES (" + key + ", 3, " + text + ", '2026-01-01 00:00:00');\n" +
                "INSERT INTO SYS.CVN_SQL_CHILD VALUES (" + key + ", 0, 'SYSTEM', 'CHOOSE', 1, 1, 2, 0, 0, 0, 0, 0);\n";
        }
        Script(path, planted);
        New_session(service);
        Instance(service, service);
        EXPECT_EQ(Import(""), 0);
        std::string pending;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            pending += PendingText(i) + "\n";
        ClearMessages();
        return pending;
    }

    void Script(const std::string& path, const std::string& text)
    {
        const std::string file = m_dir + "/variant.sql";
        std::ofstream(file) << text;
        const std::string log = m_dir + "/variant.log";
        ASSERT_EQ(RunProgram({CVNADM_PATH, "run", path, file}, {}, log), 0);
    }

    // The import of kind 3 through the workload, with its modification
    // word; the status of the warning it ended with (0: none).
    long Import(const std::string& file, unsigned long mod = ZEWK_MOD_APPEND)
    {
        ZEWK_Workload workload;
        workload.Id(m_schema.session);
        workload.Parent(m_schema.session);
        workload.Mod(mod);
        workload.Import_type(ZEWK_IMPORT_CACHE);
        ZEST_String connect("");
        try {
            workload.Import(ZEST_String(file.c_str()), connect);
        } catch (const ZEEX_Warning& w) {
            return w.Status();
        }
        return 0;
    }

    std::vector<std::string> Shown(const std::string& starting) const
    {
        std::vector<std::string> out;
        for (const std::string& s : g_shown)
            if (s.rfind(starting, 0) == 0)
                out.push_back(s);
        return out;
    }

    WorkloadSchema m_schema;
    long m_next_customer = 900001;
};

// Each target variant with the source it leads to: what a never-run query
// is worth and whether a text longer than the area view keeps its end.
TEST_F(CacheImportTest, EachTargetVariantReadsItsSourceIntoOneRequestPerText)
{
    struct Case {
        const char* what;
        const char* service;
        bool older;
        const char* script;  // run on the copy before
        const char* link;
        long never_run;  // the frequency of the query parsed and never run
        bool whole_long;  // the long text read whole (pieces) or cut at 1,000
    };
    const Case cases[] = {
        {"current release: V$SQLTEXT summed over V$SQL", "t_demo", false, "", "", 1, true},
        {"older release: V$SQLAREA alone", "t_older", true, "", "", 0, false},
        {"V$SQL dropped: V$SQLAREA alone", "t_nosql", false, "DROP VIEW SYS.V$SQL;\n", "", 0, false},
        {"banner below 7.2: V$SQLAREA joined with V$SQLTEXT", "t_banner", false,
         "UPDATE SYS.V$VERSION SET BANNER = 'Corvan7 Server Release 7.1.6.2.0 - Production' "
         "WHERE BANNER LIKE 'Corvan7%';\n",
         "", 0, true},
        {"through DEMOLINK", "demo", false, "", "DEMOLINK", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = std::string(c.service) == "demo" ? m_dir + "/demo.db" : CopyDemo(c.service, c.older);
        if (*c.script != '\0')
            Script(path, c.script);
        Fill_area(path, c.service);
        New_session(c.service);  // a session of its own per case
        Instance(c.service, c.service, c.link);
        g_shown.clear();
        // The query of a table the repository lacks is kept invalid.
        EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
        std::string pending;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            pending += PendingText(i) + "\n";
        ClearMessages();
        std::vector<std::string> applications;
        const std::map<std::string, Imported> requests = Requests(m_schema.session, &applications);
        EXPECT_EQ(applications, std::vector<std::string>{c.service});
        const std::string long_text = Long_text();
        std::map<std::string, long> frequencies;
        for (const auto& [text, r] : requests)
            frequencies[text.size() > 900 ? "long" : text] = r.frequency;
        std::map<std::string, long> expected = {{kLookup, 5},  {kOrders, 2}, {kNeverRun, c.never_run},
                                                {kUpdate, 1},  {kDelete, 1}, {kInsert, 1},
                                                {kProducts, 1}};
        // A text as long as V$SQLAREA shows one may be cut: it is left out,
        // counted and named, never stored as a statement the application
        // did not run.
        if (c.whole_long)
            expected["long"] = 1;
        EXPECT_EQ(frequencies, expected);
        EXPECT_EQ(pending.find("fills the 1000 characters V$SQLAREA shows") == std::string::npos, c.whole_long)
            << pending;
        EXPECT_EQ(ZEWK_Workload::Cache_counts().at(0).cut, c.whole_long ? 0 : 1);
        for (const auto& [text, r] : requests) {
            if (text.size() > 900) {
                EXPECT_EQ(text, long_text);
                continue;
            }
            EXPECT_EQ(r.invalid, text == kProducts) << text;
        }
        EXPECT_EQ(requests.at(kUpdate).command, 6);
        EXPECT_EQ(requests.at(kDelete).command, 7);
        EXPECT_EQ(requests.at(kInsert).command, 2);
        EXPECT_EQ(requests.at(kLookup).command, 3);
        EXPECT_EQ(requests.at(kLookup).address.size(), 8u);
        // Nine texts of the four commands read, the tool's own skipped.
        EXPECT_EQ(Shown(c.service).back(),
                  std::string(c.service) + ": 9 of 9 statements read, " + (c.whole_long ? "8" : "7") + " taken ...");
        EXPECT_EQ(ZEWK_Workload::Cache_counts().size(), 1u);
    }
}

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers "read" of the progress messages 9090 in the order shown.
std::vector<long> Progress_reads(const std::vector<std::string>& shown)
{
    std::vector<long> reads;
    for (const std::string& s : shown)
        reads.push_back(std::atol(s.substr(s.find(": ") + 2).c_str()));
    return reads;
}

long Occurrences(const std::string& text, const std::string& word)
{
    long n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

}  // namespace

// The file: with the repository, alone (no object, no warning), none for an
// empty name, and the header alone for a session without instances.
TEST_F(CacheImportTest, TheFileIsWrittenBesideTheRepositoryOrAlone)
{
    Fill_area(m_dir + "/demo.db", "demo");
    Instance("demo", "demo");
    const std::string both = m_dir + "/both.kwf";
    EXPECT_EQ(Import(both), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    const std::string text = Slurp(both);
    EXPECT_NE(text.find("WORKLOAD FOR TUNING_SESSION 'S1';"), std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, "\n    APPLICATION 'demo'"), 1) << text;
    EXPECT_EQ(Occurrences(text, "\n    BUSINESS_UNIT "), 1) << text;
    EXPECT_EQ(Occurrences(text, "\n    TRANSACTION "), 1) << text;
    EXPECT_EQ(Occurrences(text, "\n    REQUEST "), 8) << text;
    EXPECT_EQ(text.find("/*ZE*/"), std::string::npos);
    EXPECT_EQ(text.find("SCRATCH"), std::string::npos);
    // The statements laid out from margin 8, a clause a line.
    EXPECT_NE(
        text.find(
            "\n        SELECT CUST_LAST_NAME\n            FROM OE.CUSTOMERS\n            WHERE CUSTOMER_ID = :1;"),
        std::string::npos)
        << text;
    EXPECT_EQ(Requests(m_schema.session).size(), 8u);
    EXPECT_EQ(Shown("Importing the shared SQL area of instance demo").size(), 1u);

    // The file alone: nothing stored, no warning, 9005 instead of 9000.
    const long before = Number("SELECT COUNT(*) FROM ZE_OBJECT");
    Fill_area(m_dir + "/demo.db", "demo");
    g_shown.clear();
    const std::string alone = m_dir + "/alone.kwf";
    EXPECT_EQ(Import(alone, ZEWK_MOD_APPEND | 0x100000), 0);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), before);
    EXPECT_EQ(Shown("Writing the shared SQL area into " + alone).size(), 1u);
    EXPECT_TRUE(Shown("Importing the shared SQL area").empty());
    const std::string file_only = Slurp(alone);
    EXPECT_EQ(Occurrences(file_only, "\n    REQUEST "), 8) << file_only;
    // The same statements; a stored request carries its statement's own
    // hash (the target's is kept with the statement), the file alone the
    // target's.
    const auto without_hashes = [](const std::string& kwf) {
        std::string out;
        std::istringstream lines(kwf.substr(kwf.find("WORKLOAD FOR")));
        for (std::string line; std::getline(lines, line);)
            if (line.find("SQL_HASH_ID") == std::string::npos)
                out += line + "\n";
        return out;
    };
    EXPECT_EQ(without_hashes(file_only), without_hashes(text));

    // No file name: no file.
    const auto files = [&] {
        long n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            n += entry.path().extension() == ".kwf" ? 1 : 0;
        return n;
    };
    const long kwf_files = files();
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    EXPECT_EQ(files(), kwf_files);

    // A session without instances, and one without a database: no target
    // reached, the header alone.
    const long lone = WorkloadSchema::Row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    WorkloadSchema::Row(lone, ZE_K_OBJ_DATABASE, "EMPTY");
    const long bare = WorkloadSchema::Row(0, ZE_K_OBJ_TUNE_SESSION, "S3");
    for (const long session : {lone, bare}) {
        m_schema.session = session;
        const std::string header = m_dir + "/header" + std::to_string(session) + ".kwf";
        EXPECT_EQ(Import(header), 0);
        const std::string written = Slurp(header);
        EXPECT_NE(written.find("WORKLOAD FOR TUNING_SESSION"), std::string::npos) << written;
        EXPECT_EQ(written.find("APPLICATION"), std::string::npos) << written;
        EXPECT_FALSE(ZEDB_ConnectionMgr::TargetConnected());
    }
}

// The progress step (setting work_in_progress_interval): after the first
// statement and every step-th, and once more after the last unless the step
// divides it.
TEST_F(CacheImportTest, ProgressFollowsTheStepAndTheLastNumberOnce)
{
    Instance("demo", "demo");
    const struct {
        const char* step;
        std::vector<long> reads;
    } cases[] = {
        {"0", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"1", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"-4", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"3", {1, 3, 6, 9}},
        {"4", {1, 4, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        setenv("work_in_progress_interval", c.step, 1);
        Fill_area(m_dir + "/demo.db", "demo");  // without the reads of the import before
        g_shown.clear();
        EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
        ClearMessages();
        EXPECT_EQ(Progress_reads(Shown("demo: ")), c.reads);
    }
}

// A statement that does not fit the schema is kept invalid (its messages
// and 9248 naming the application pending, warning 7092), or with bit
// 0x8000 dropped with its messages and without the warning; the counts say
// which.
TEST_F(CacheImportTest, AnInvalidStatementIsKeptOrDroppedAndCounted)
{
    Fill_area(m_dir + "/demo.db", "demo");
    Instance("demo", "demo");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    std::string pending;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        pending += PendingText(i) + "\n";
    EXPECT_NE(pending.find("OE.PRODUCTS"), std::string::npos) << pending;
    // The application is named by a message of its own, not as a request.
    EXPECT_NE(pending.find("Application demo holds requests whose statements do not parse"), std::string::npos)
        << pending;
    EXPECT_EQ(pending.find("request demo "), std::string::npos) << pending;
    ClearMessages();
    ZEWK_Workload::Cache_count kept = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(kept.instance.View(), "demo");
    EXPECT_EQ(
        std::vector<long>({kept.total, kept.read, kept.own, kept.dropped, kept.failed, kept.invalid, kept.Kept()}),
        std::vector<long>({9, 9, 1, 0, 0, 1, 8}));
    EXPECT_TRUE(Requests(m_schema.session).at(kProducts).invalid);

    Fill_area(m_dir + "/demo.db", "demo");
    // A warning of an earlier step, pending before the import, stays.
    zemm_signal(ZEWK_MSG_INVALID_WORKLOAD);
    EXPECT_EQ(Import("", ZEWK_MOD_APPEND | ZEWK_MOD_STRICT), 0);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), ZEWK_MSG_INVALID_WORKLOAD);
    ClearMessages();
    const ZEWK_Workload::Cache_count& dropped = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(std::vector<long>({dropped.read, dropped.own, dropped.dropped, dropped.invalid, dropped.Kept()}),
              std::vector<long>({9, 1, 1, 0, 7}));
    // The second reading of the area replaced the first: its application
    // holds the seven.
    std::vector<std::string> applications;
    const auto requests = Requests(m_schema.session, &applications);
    EXPECT_EQ(applications, std::vector<std::string>({"demo"}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704"), 7);
}

// The area of an instance read again (the GUI's default: every instance,
// appended to the workload) replaces the earlier import of that instance's
// area, whatever number appending gave it: the area's executions add up
// since the instance started, so the earlier import holds what is read
// again (was: a second application of the same executions, each counted
// twice). Appending keeps its meaning for the rest: an application of the
// instance's name from a file stays, and so does another instance's area.
TEST_F(CacheImportTest, ReadingAnInstancesAreaAgainReplacesItsEarlierImport)
{
    const std::string copy = CopyDemo("t_other");
    Script(copy, "UPDATE SYS.V$INSTANCE SET VALUE = VALUE + 1 WHERE KEY = 'STARTUP TIME - SECONDS';\n");
    Fill_area(m_dir + "/demo.db", "demo");
    Fill_area(copy, "t_other");
    const std::string file = m_dir + "/named.kwf";
    std::ofstream(file) << "APPLICATION 'demo';\nPROGRAM P;\nTRANSACTION T;\n"
                           "REQUEST R SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUSTOMER_ID = 1;\n";
    ZEWK_Workload workload;
    workload.Id(m_schema.session);
    workload.Parent(m_schema.session);
    workload.Mod(ZEWK_MOD_APPEND);
    workload.Work_import_kwf(ZEST_String(file.c_str()), 0);
    const long demo = Instance("demo", "demo");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    Instance("other", "t_other");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    // One instance alone, as the Workload page reads the one it names.
    ZEWK_Workload one;
    one.Id(m_schema.session);
    one.Parent(m_schema.session);
    one.Mod(ZEWK_MOD_APPEND);
    EXPECT_THROW(one.Work_import_cache(demo, ZEST_String("")), ZEEX_Warning);
    ClearMessages();
    std::vector<std::string> applications;
    Requests(m_schema.session, &applications);
    std::sort(applications.begin(), applications.end());
    EXPECT_EQ(applications, std::vector<std::string>({"demo", "demo_1", "other"}));
    // Each execution counted once: the lookup ran 5 times on each instance.
    EXPECT_EQ(Number(std::string("SELECT SUM(R.ZE_NUM_ATTR_02) FROM ZE_OBJECT R, ZE_SQL S WHERE R.ZE_TYPE = 704 "
                                 "AND R.ZE_NUM_ATTR_04 = S.ZE_SQL_ID AND S.ZE_STATEMENT = '") +
                     kLookup + "'"),
              10);
    // The instance's application holds the last reading alone.
    const auto requests_of = [&](const char* application) {
        return Number("SELECT COUNT(*) FROM ZE_OBJECT A, ZE_OBJECT P, ZE_OBJECT T, ZE_OBJECT R WHERE A.ZE_PARENT = " +
                      std::to_string(m_schema.session) + " AND A.ZE_TYPE = 701 AND A.ZE_NAME = '" + application +
                      "' AND P.ZE_PARENT = A.ZE_ID AND T.ZE_PARENT = P.ZE_ID AND R.ZE_PARENT = T.ZE_ID AND "
                      "R.ZE_TYPE = 704 AND R.ZE_NUM_ATTR_06 = 0");
    };
    EXPECT_EQ(requests_of("demo_1"), ZEWK_Workload::Cache_counts().at(0).Kept());
    EXPECT_EQ(requests_of("demo"), 1);
}

// An earlier import is told by the instance it read, never by its name:
// an instance named as the numbered name another's application gets
// ("demo_1" beside "demo") keeps its import whichever instance was added
// first, when every area is read and when one is read alone (was: read
// with "demo", "demo_1"'s application was deleted without a word).
TEST_F(CacheImportTest, AnEarlierImportIsToldByItsInstanceNeverByItsName)
{
    const std::string copy = CopyDemo("t_other");
    Script(copy, "UPDATE SYS.V$INSTANCE SET VALUE = VALUE + 1 WHERE KEY = 'STARTUP TIME - SECONDS';\n");
    Fill_area(m_dir + "/demo.db", "demo");
    Fill_area(copy, "t_other");
    const char* const lookup_executions =
        "SELECT SUM(R.ZE_NUM_ATTR_02) FROM ZE_OBJECT R, ZE_SQL S WHERE R.ZE_TYPE = 704 AND R.ZE_PARENT IN "
        "(SELECT T.ZE_ID FROM ZE_OBJECT T, ZE_OBJECT P, ZE_OBJECT A WHERE T.ZE_PARENT = P.ZE_ID AND "
        "P.ZE_PARENT = A.ZE_ID AND A.ZE_PARENT = :session) AND R.ZE_NUM_ATTR_04 = S.ZE_SQL_ID AND S.ZE_STATEMENT = '";
    for (const bool numbered_first : {false, true}) {
        SCOPED_TRACE(numbered_first ? "demo_1 added first" : "demo added first");
        New_session(numbered_first ? "S2" : "S3");
        const auto add = [&](const char* name) {
            return Instance(name, name == std::string("demo") ? "demo" : "t_other");
        };
        const long first = add(numbered_first ? "demo_1" : "demo");
        const long second = add(numbered_first ? "demo" : "demo_1");
        const auto readings = [&] {
            std::vector<std::string> applications;
            Requests(m_schema.session, &applications);
            std::sort(applications.begin(), applications.end());
            std::string sql = std::string(lookup_executions) + kLookup + "'";
            sql.replace(sql.find(":session"), 8, std::to_string(m_schema.session));
            return ::testing::PrintToString(applications) + " lookups " + std::to_string(Number(sql));
        };
        const std::string both = ::testing::PrintToString(std::vector<std::string>{"demo", "demo_1"}) + " lookups 10";
        EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
        EXPECT_EQ(readings(), both) << "every area read";
        for (const long one : {first, second, first}) {
            ZEWK_Workload workload;
            workload.Id(m_schema.session);
            workload.Parent(m_schema.session);
            workload.Mod(ZEWK_MOD_APPEND);
            EXPECT_THROW(workload.Work_import_cache(one, ZEST_String("")), ZEEX_Warning);
            EXPECT_EQ(readings(), both) << "one area read";
        }
        EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
        EXPECT_EQ(readings(), both) << "every area read again";
        ClearMessages();
    }
}

// A text of the area that does not parse would, written into the file as
// it is, end its request at the ";" inside it and have the rest read as
// statements: the file leaves that request out by name (9246), and read
// back it holds the other statements and nothing from inside the text.
TEST_F(CacheImportTest, AnAreaTextNeverBecomesStatementsOfTheFile)
{
    const std::string path = m_dir + "/demo.db";
    Fill_area(path, "demo");
    Script(path,
           "INSERT INTO SYS.CVN_SQLAREA (HASH_VALUE, ADDRESS, COMMAND_TYPE, SQL_TEXT, FIRST_LOAD_TIME) VALUES "
           "(4242, 'DEADBEEF', 3, 'SELECT 1 FROM DUAL WHERE (;' || char(10) || "
           "'APPLICATION ''INJECTED'' IMPORTANCE 9', SYSDATE);\n"
           "INSERT INTO SYS.CVN_SQL_CHILD (HASH_VALUE, ADDRESS, CHILD_NUMBER, PARSING_SCHEMA, OPTIMIZER_MODE, "
           "PARSE_CALLS, LOADS, EXECUTIONS, ROWS_PROCESSED, BUFFER_GETS, DISK_READS, SORTS, SHARABLE_MEM) VALUES "
           "(4242, 'DEADBEEF', 0, 'SYSTEM', 'CHOOSE', 1, 1, 1, 0, 0, 0, 0, 0);\n");
    Instance("demo", "demo");
    const std::string file = m_dir + "/area.kwf";
    EXPECT_EQ(Import(file, ZEWK_MOD_APPEND | 0x100000), 0);
    EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_TEXT_LEFT_OUT}));
    ClearMessages();
    const std::string text = Slurp(file);
    EXPECT_EQ(text.find("INJECTED"), std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, "\n    REQUEST "), 8) << text;
    ZEWK_Workload w;
    w.Id(m_schema.session);
    w.Parent(m_schema.session);
    w.Mod(ZEWK_MOD_APPEND);
    try {
        w.Work_import_kwf(ZEST_String(file.c_str()), 1);
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), ZEWK_MSG_INVALID_REQUEST);  // OE.PRODUCTS is not in the repository
    }
    ClearMessages();
    std::vector<std::string> applications;
    EXPECT_EQ(Requests(m_schema.session, &applications).size(), 8u);
    EXPECT_EQ(applications, std::vector<std::string>({"demo"}));
}

// The request names from the template (request_template): the command's
// label (9096-9099) as the subtype; a template that gives every request the
// same name makes each later insert fail, which is counted and ends the
// import with 7092 while the first request stays.
TEST_F(CacheImportTest, RequestNamesCarryTheCommandAndAFailingInsertIsCounted)
{
    const auto rule = [](const char* value) {
        ZEUR_User_rule r;
        r.Owner_id(0);
        r.Rule_type(ZE_K_OBJ_WORKLOAD);
        r.Rule_name(ZEST_String("request_template"));
        r.Datatype(ZEUR_K_DT_STRING);
        r.String(ZEST_String(value));
        r.Insert();
    };
    Fill_area(m_dir + "/demo.db", "demo");
    Instance("demo", "demo");
    rule("[SUBTYPE][_][2][COUNT]");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    const std::map<long, std::string> labels = {{2, "INSERT_"}, {3, "SELECT_"}, {6, "UPDATE_"}, {7, "DELETE_"}};
    const auto requests = Requests(m_schema.session);
    ASSERT_EQ(requests.size(), 8u);
    for (const auto& [text, r] : requests)
        EXPECT_EQ(r.name.substr(0, 7), labels.at(r.command)) << r.name << " " << text;

    rule("SAME");
    Fill_area(m_dir + "/demo.db", "demo");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(std::vector<long>({count.read, count.own, count.failed, count.Kept()}), std::vector<long>({9, 1, 7, 1}));
    EXPECT_GE(ZEMM_Message::Count(), 7);
    ClearMessages();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'SAME'"), 1);
}

// A cancel at a progress message ends the import: what the step committed
// stays, the application keeps its import mark.
TEST_F(CacheImportTest, ACancelKeepsTheCommittedRequests)
{
    Fill_area(m_dir + "/demo.db", "demo");
    Instance("demo", "demo");
    setenv("work_in_progress_interval", "2", 1);
    zeut_set_wip([](const ZEST_String& t) {
        if (std::string(t.View()).rfind("demo: 4 of", 0) == 0)
            zeut_set_ctrl_c();
    });
    EXPECT_EQ(Import(""), ZEEX_CANCELLED);
    ClearMessages();
    const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(count.read, 4);
    std::vector<std::string> applications;
    const auto requests = Requests(m_schema.session, &applications);
    EXPECT_EQ(applications, std::vector<std::string>({"demo importing"}));
    EXPECT_EQ(static_cast<long>(requests.size()), count.Kept());
}

// The probe of a view leaves nothing of its own behind; a cancel during it
// ends it as a cancel and keeps what was pending before.
TEST_F(CacheImportTest, AViewProbeKeepsEarlierMessagesAlsoWhenCancelled)
{
    ZECO_TargetSession target;
    target.Open(ZEST_String(DemoConnect().c_str()));
    zemm_signal(ZEWK_MSG_INVALID_REQUEST);
    EXPECT_EQ(ZEWK_Workload::view_exists(ZEST_String("V$SQL")), 1);
    EXPECT_EQ(ZEWK_Workload::view_exists(ZEST_String("V$NO_SUCH_VIEW")), 0);
    EXPECT_EQ(PendingIds(), std::vector<long>{ZEWK_MSG_INVALID_REQUEST});
    // An interrupt that stops the probe's statement.
    zeut_install_interrupt_handler();
    kill(getpid(), SIGINT);
    long status = 0;
    try {
        ZEWK_Workload::view_exists(ZEST_String("V$SQL"));
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    signal(SIGINT, SIG_DFL);
    zeut_clear_ctrl_c();
    EXPECT_EQ(status, ZEEX_CANCELLED);
    const std::vector<long> pending = PendingIds();
    ASSERT_FALSE(pending.empty());
    EXPECT_EQ(pending.front(), ZEWK_MSG_INVALID_REQUEST);
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
    ClearMessages();
}

// A link name that is no identifier never reaches a statement: the
// connection is refused before any view is read, and nothing is stored.
TEST_F(CacheImportTest, ALinkNameThatIsNoIdentifierIsRefused)
{
    Instance("bad", "", "DEMOLINK X");
    try {
        Import("");
        ADD_FAILURE();
    } catch (const ZEEX_Exception&) {
        EXPECT_GT(ZEMM_Message::Count(), 0);
    }
    ClearMessages();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 701"), 0);
    EXPECT_FALSE(ZEDB_ConnectionMgr::LinkUsedFlag());
}

// The area of a copy planted with children of the given parsing schemas
// and executions: per text its children (schema, executions as text).
struct Planted {
    const char* text;
    std::vector<std::pair<const char*, const char*>> children;
};

// A text that two schemas ran is a request per schema, read in that schema:
// its unqualified names qualified with the schema that holds the table, its
// frequency the executions of that schema's children. A name the schema
// reaches through a PUBLIC synonym stays as the statement wrote it (was:
// qualified with the schema, a name the target refuses), unless another
// schema holds a table of that name: then it is the name the synonym leads
// to. A count beyond the largest frequency is kept at that bound with a
// warning naming the request, and the import goes on.
TEST_F(CacheImportTest, EachParsingSchemaGetsItsOwnRequestReadInThatSchema)
{
    m_schema.ids["SALES"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "SALES");
    m_schema.ids["HR"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "HR");
    m_schema.Table("OE", "REGIONS", {{"REGION_ID", 4}, {"REGION_NAME", 4}}, 4);
    m_schema.Table("SALES", "REGIONS", {{"REGION_ID", 9}, {"REGION_NAME", 9}, {"MANAGER_ID", 9}}, 9);
    m_schema.Table("OE", "COUNTRIES", {{"COUNTRY_ID", 20}, {"COUNTRY_NAME", 20}}, 20);
    m_schema.Synonym("PUBLIC", "COUNTRIES", "OE", "COUNTRIES");
    m_schema.Table("OE", "PRODUCTS", {{"PRODUCT_ID", 100}, {"PRODUCT_NAME", 100}}, 100);
    m_schema.Synonym("PUBLIC", "PRODUCTS", "OE", "PRODUCTS");
    m_schema.Table("HR", "PRODUCTS", {{"PRODUCT_ID", 5}}, 5);
    const Planted planted[] = {
        {"SELECT COUNTRY_NAME FROM COUNTRIES WHERE COUNTRY_ID = 'DE'", {{"SALES", "6"}}},
        {"SELECT PRODUCT_NAME FROM PRODUCTS WHERE PRODUCT_ID = 7", {{"SALES", "5"}}},
        {"SELECT REGION_NAME FROM REGIONS WHERE REGION_ID = 1", {{"OE", "1"}, {"OE", "1"}, {"SALES", "1"}}},
        {"SELECT MANAGER_ID FROM REGIONS WHERE REGION_ID = 1", {{"SALES", "4"}}},
        {"SELECT REGION_NAME FROM REGIONS WHERE REGION_ID = 2", {{"SALES", "3"}}},
        // A name the parsing schema does not hold is left as it is.
        {"SELECT CUST_LAST_NAME FROM CUSTOMERS WHERE CUSTOMER_ID = 3", {{"SALES", "2"}}},
        {"SELECT REGION_ID FROM OE.REGIONS WHERE REGION_NAME = 'x'", {{"OE", "3000000000"}}},
        {"SELECT REGION_ID FROM SALES.REGIONS WHERE REGION_NAME = 'y'", {{"SALES", "1e30"}}},
    };
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(m_dir + "/demo.db", &error), CVN_OK) << error;
    std::string script;
    long hash = 1000;
    for (const Planted& p : planted) {
        ++hash;
        const std::string key = std::to_string(hash) + ", 'A" + std::to_string(hash) + "'";
        script += "INSERT INTO SYS.CVN_SQLAREA VALUES (" + key + ", 3, '" +
            std::regex_replace(p.text, std::regex("'"), "''") + "', '2026-01-01 00:00:00');\n";
        long child = 0;
        for (const auto& [schema, executions] : p.children) {
            script += "INSERT INTO SYS.CVN_SQL_CHILD VALUES (" + key + ", " + std::to_string(child) + ", '" + schema +
                "', 'MODE" + std::to_string(child) + "', 1, 1, " + executions + ", 0, 0, 0, 0, 0);\n";
            ++child;
        }
    }
    Script(m_dir + "/demo.db", script);
    Instance("demo", "demo");
    const std::string file = m_dir + "/schemas.kwf";
    EXPECT_EQ(Import(file), 0);
    std::vector<std::string> pending;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        pending.push_back(PendingText(i));
    ClearMessages();

    // Each request by its text laid out on one line, with its frequency and
    // whether it fits the schema.
    std::map<std::string, std::pair<long, bool>> got;
    for (const auto& [text, r] : Requests(m_schema.session))
        got[std::regex_replace(text, std::regex("\\s+"), " ")] = {r.frequency, r.invalid};
    const std::map<std::string, std::pair<long, bool>> expected = {
        {"SELECT COUNTRY_NAME FROM COUNTRIES WHERE COUNTRY_ID = 'DE'", {6, false}},
        {"SELECT PRODUCT_NAME FROM OE.PRODUCTS WHERE PRODUCT_ID = 7", {5, false}},
        {"SELECT REGION_NAME FROM OE.REGIONS WHERE REGION_ID = 1", {2, false}},
        {"SELECT REGION_NAME FROM SALES.REGIONS WHERE REGION_ID = 1", {1, false}},
        {"SELECT MANAGER_ID FROM SALES.REGIONS WHERE REGION_ID = 1", {4, false}},
        {"SELECT REGION_NAME FROM SALES.REGIONS WHERE REGION_ID = 2", {3, false}},
        {"SELECT CUST_LAST_NAME FROM CUSTOMERS WHERE CUSTOMER_ID = 3", {2, false}},
        {"SELECT REGION_ID FROM OE.REGIONS WHERE REGION_NAME = 'x'", {2000000000, false}},
        {"SELECT REGION_ID FROM SALES.REGIONS WHERE REGION_NAME = 'y'", {2000000000, false}},
    };
    EXPECT_EQ(got, expected);
    const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(std::vector<long>({count.read, count.more_schemas, count.Kept()}), std::vector<long>({8, 1, 9}));
    // Both counts beyond the bound named, with the instance.
    long bounded = 0;
    for (const std::string& text : pending)
        bounded +=
            text.find("of demo ran") != std::string::npos && text.find("frequency 2000000000") != std::string::npos;
    EXPECT_EQ(bounded, 2) << ::testing::PrintToString(pending);
    // A sum beyond any count is shown as the server gave it.
    EXPECT_NE(std::find_if(pending.begin(), pending.end(),
                           [](const std::string& text) { return text.find("ran 1e+30 times") != std::string::npos; }),
              pending.end())
        << ::testing::PrintToString(pending);
    // The file carries each schema's reading.
    const std::string kwf = std::regex_replace(Slurp(file), std::regex("\\s+"), " ");
    EXPECT_EQ(Occurrences(kwf, "FROM SALES.REGIONS WHERE REGION_ID = 1;"), 2) << kwf;
    EXPECT_EQ(Occurrences(kwf, "FROM OE.REGIONS WHERE REGION_ID = 1;"), 1) << kwf;
}

// Executions at and past the bounds: the frequency holds at most
// 2,000,000,000 (warning 9190 naming the request and the figure the target
// gave, digit for digit), the request's absolute frequency keeps the count
// itself up to 2^53, so that an analysis sums what the target counted.
TEST_F(CacheImportTest, ExecutionsAreKeptWholeUpTo2To53AndNamedAsTheTargetGaveThem)
{
    const struct {
        const char* executions;  // as planted
        long frequency;
        const char* absolute;  // ZE_ABS_FREQ, whole
        const char* shown;  // in 9190, "" for no warning
    } cases[] = {
        {"-5", 1, "1", ""},
        {"2000000000", 2000000000, "2000000000", ""},
        {"2147483647", 2000000000, "2147483647", "2147483647"},
        {"2147483648", 2000000000, "2147483648", "2147483648"},
        {"3000000000", 2000000000, "3000000000", "3000000000"},
        {"4294967295", 2000000000, "4294967295", "4294967295"},
        {"4294967296", 2000000000, "4294967296", "4294967296"},
        {"9007199254740992", 2000000000, "9007199254740992", "9007199254740992"},
        {"9007199254740993", 2000000000, "9007199254740992", "9007199254740993"},
        {"9223372036854775807", 2000000000, "9007199254740992", "9223372036854775807"},
        {"1e300", 2000000000, "9007199254740992", "1e+300"},
    };
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(m_dir + "/demo.db", &error), CVN_OK) << error;
    std::string script;
    long id = 0;
    for (const auto& c : cases) {
        ++id;
        const std::string key = std::to_string(5000 + id) + ", 'B" + std::to_string(id) + "'";
        script += "INSERT INTO SYS.CVN_SQLAREA VALUES (" + key +
            ", 3, 'SELECT ORDER_DATE FROM OE.ORDERS WHERE ORDER_ID = " + std::to_string(id) +
            "', '2026-01-01 00:00:00');\n"
            "INSERT INTO SYS.CVN_SQL_CHILD VALUES (" +
            key + ", 0, 'OE', 'CHOOSE', 1, 1, " + c.executions + ", 0, 0, 0, 0, 0);\n";
    }
    Script(m_dir + "/demo.db", script);
    Instance("demo", "demo");
    EXPECT_EQ(Import(""), 0);
    std::vector<std::string> pending;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        pending.push_back(PendingText(i));
    ClearMessages();
    const auto requests = Requests(m_schema.session);
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executions);
        const std::string text = "SELECT ORDER_DATE FROM OE.ORDERS WHERE ORDER_ID = " + std::to_string(++id);
        ASSERT_EQ(requests.count(text), 1u);
        const Imported& r = requests.at(text);
        EXPECT_EQ(r.frequency, c.frequency);
        EXPECT_EQ(Text("SELECT CAST(R.ZE_ABS_FREQ AS INTEGER) FROM ZE_REQUEST R, ZE_OBJECT O WHERE O.ZE_TYPE = 704 "
                       "AND O.ZE_NAME = '" +
                       r.name + "' AND R.ZE_REQUEST = O.ZE_ID"),
                  c.absolute);
        const auto named = std::count_if(pending.begin(), pending.end(), [&](const std::string& line) {
            return line.find("Request " + r.name + " of demo ran " + std::string(c.shown) + " times") !=
                std::string::npos;
        });
        EXPECT_EQ(named, *c.shown != '\0' ? 1 : 0) << ::testing::PrintToString(pending);
    }
    EXPECT_EQ(pending.size(), 9u) << ::testing::PrintToString(pending);
}

// What a text's executions give on each source: V$SQL's sums per text are
// 1 for a text never run or with no child on V$SQL, also where V$SQL does
// not name the parsing schema (was: no child summed to none, kept at the
// largest frequency); V$SQLAREA's sum of 0 or less is a text never run, 0
// (was: a negative frequency). Each text has the children planted: none, a
// sum of -2, a sum of 4.
TEST_F(CacheImportTest, ATextWithoutAChildRunsOnceAndANegativeSumNever)
{
    const char* const kNoChild = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 1";
    const char* const kNegative = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 2";
    const char* const kFour = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 3";
    const std::string without_schema =
        "DROP VIEW SYS.V$SQL;\n"
        "CREATE VIEW SYS.V$SQL AS SELECT substr(a.SQL_TEXT, 1, 1000) AS SQL_TEXT, c.EXECUTIONS, a.COMMAND_TYPE, "
        "a.ADDRESS, a.HASH_VALUE, c.CHILD_NUMBER FROM SYS.CVN_SQLAREA a, SYS.CVN_SQL_CHILD c "
        "WHERE c.HASH_VALUE = a.HASH_VALUE AND c.ADDRESS = a.ADDRESS;\n";
    const struct {
        const char* what;
        const char* service;
        std::string script;
        std::map<std::string, long> frequencies;
    } cases[] = {
        {"V$SQL per parsing schema", "t_demo", "", {{kNoChild, 1}, {kNegative, 1}, {kFour, 4}}},
        {"V$SQL without the parsing schema", "t_noschema", without_schema, {{kNoChild, 1}, {kNegative, 1}, {kFour, 4}}},
        {"V$SQLAREA alone", "t_nosql", "DROP VIEW SYS.V$SQL;\n", {{kNegative, 0}, {kFour, 4}}},
        {"V$SQLAREA joined with V$SQLTEXT",
         "t_banner",
         "UPDATE SYS.V$VERSION SET BANNER = 'Corvan7 Server Release 7.1.6.2.0 - Production' "
         "WHERE BANNER LIKE 'Corvan7%';\n",
         {{kNegative, 0}, {kFour, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = CopyDemo(c.service);
        std::string error;
        ASSERT_EQ(CVN_ClearSqlArea(path, &error), CVN_OK) << error;
        std::string script = c.script;
        long hash = 3000;
        for (const auto& [text, children] : std::vector<std::pair<const char*, std::vector<long>>>{
                 {kNoChild, {}}, {kNegative, {3, -5}}, {kFour, {4}}}) {
            ++hash;
            const std::string key = std::to_string(hash) + ", 'A" + std::to_string(hash) + "'";
            script += "INSERT INTO SYS.CVN_SQLAREA VALUES (" + key + ", 3, '" + text + "', '2026-01-01 00:00:00');\n";
            long child = 0;
            for (const long executions : children) {
                script += "INSERT INTO SYS.CVN_SQL_CHILD VALUES (" + key + ", " + std::to_string(child) +
                    ", 'SYSTEM', 'MODE" + std::to_string(child) + "', 1, 1, " + std::to_string(executions) +
                    ", 0, 0, 0, 0, 0);\n";
                ++child;
            }
        }
        Script(path, script);
        New_session(c.service);
        Instance(c.service, c.service);
        EXPECT_EQ(Import(""), 0);
        std::string pending;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            pending += PendingText(i) + "\n";
        ClearMessages();
        EXPECT_EQ(pending, "");
        EXPECT_EQ(Frequencies(m_schema.session), c.frequencies);
    }
}

// A text that is blank (was: a request of that statement) or empty (its
// piece null, so that its missing value was read as the statement "-999";
// the fuzz target plants one, the dialect stores none) holds no statement:
// it is left out, counted and named on every source; the rest of the area
// is imported.
TEST_F(CacheImportTest, AnEmptyOrBlankTextIsLeftOutByName)
{
    const char* const kKept = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 3";
    for (const auto& [service, script] : {std::pair<const char*, const char*>{"t_demo", ""},
                                          std::pair<const char*, const char*>{"t_nosql", "DROP VIEW SYS.V$SQL;\n"}}) {
        SCOPED_TRACE(service);
        const std::string pending =
            Import_texts(service, script, {"'   '", "char(10) || '  '", "'" + std::string(kKept) + "'"});
        EXPECT_EQ(pending,
                  std::string("The text of request REQ_0000000001 of ") + service +
                      " is empty or blank, which is no statement: it is left out.\n" +
                      "The text of request REQ_0000000002 of " + service +
                      " is empty or blank, which is no statement: it is left out.\n");
        const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
        EXPECT_EQ(std::vector<long>({count.read, count.empty, count.Kept()}), std::vector<long>({3, 2, 1}));
        EXPECT_EQ(Frequencies(m_schema.session), (std::map<std::string, long>{{kKept, 2}}));
    }
}

// A statement whose text holds a zero byte (in its first piece or a later
// one) is left out by name: the tool's texts end at a zero, and what came
// before it is not the statement that ran. (V$SQLAREA alone shows the
// demo instance's texts through a function that itself ends at a zero.)
TEST_F(CacheImportTest, ATextHoldingAZeroByteIsLeftOutByName)
{
    const char* const kKept = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 3";
    const std::string first =
        "'SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 4' || char(0) || '; DELETE FROM OE.ORDERS'";
    const std::string later =
        "'SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_ID = 5 AND ORDER_STATUS = 1 AND CUSTOMER_ID = 2"
        " AND ORDER_ID > 0' || char(0) || ' OR 1 = 1'";
    for (const auto& [service, script] :
         {std::pair<const char*, const char*>{"t_demo", ""},
          std::pair<const char*, const char*>{"t_banner",
                                              "UPDATE SYS.V$VERSION SET BANNER = 'Corvan7 Server Release 7.1.6.2.0 - "
                                              "Production' WHERE BANNER LIKE 'Corvan7%';\n"}}) {
        SCOPED_TRACE(service);
        const std::string pending = Import_texts(service, script, {first, later, "'" + std::string(kKept) + "'"});
        const std::string tail =
            " holds a zero byte, where a text of this tool ends, so what came before it is not the "
            "whole statement: it is left out.\n";
        EXPECT_EQ(pending,
                  std::string("What ") + service + " shows of request REQ_0000000001" + tail + "What " + service +
                      " shows of request REQ_0000000002" + tail);
        const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
        EXPECT_EQ(std::vector<long>({count.read, count.zero_byte, count.Kept()}), std::vector<long>({3, 2, 1}));
        EXPECT_EQ(Frequencies(m_schema.session), (std::map<std::string, long>{{kKept, 2}}));
    }
}

// V$SQLAREA alone shows 1,000 characters of a text, counting a byte that
// is no part of a UTF-8 character as one: a text of such bytes that fills
// the view is left out as maybe cut, as any other.
TEST_F(CacheImportTest, AnAreaTextOfStrayBytesThatFillsTheViewIsLeftOut)
{
    const std::string path = CopyDemo("t_nosql");
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(path, &error), CVN_OK) << error;
    // The text as a literal of the script: ORDER_STATUS <> '...'
    const std::string text = "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_STATUS <> ''" + std::string(600, '\x80') +
        "'' AND ORDER_ID IN (" + std::string(500, '1') + ")";
    Script(path,
           "DROP VIEW SYS.V$SQL;\nINSERT INTO SYS.CVN_SQLAREA VALUES (4201, 'A4201', 3, '" + text +
               "', '2026-01-01 00:00:00');\nINSERT INTO SYS.CVN_SQL_CHILD VALUES (4201, 'A4201', 0, 'SYSTEM', "
               "'CHOOSE', 1, 1, 2, 0, 0, 0, 0, 0);\n");
    New_session("t_nosql");
    Instance("t_nosql", "t_nosql");
    EXPECT_EQ(Import(""), 0);
    EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_CACHE_TEXT_CUT}));
    ClearMessages();
    const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(std::vector<long>({count.read, count.cut, count.Kept()}), std::vector<long>({1, 1, 0}));
}

// An instance reached a second way (through a link) is read once, through
// the first instance object that reaches it; the second's count names the
// first. A copy started at another time is an instance of its own.
TEST_F(CacheImportTest, OneRunningInstanceIsReadOnceWhicheverWayItIsReached)
{
    const std::string copy = CopyDemo("t_other");
    Script(copy, "UPDATE SYS.V$INSTANCE SET VALUE = VALUE + 1 WHERE KEY = 'STARTUP TIME - SECONDS';\n");
    Fill_area(m_dir + "/demo.db", "demo");
    Fill_area(copy, "t_other");
    Instance("demo", "demo");
    Instance("other", "t_other");
    Instance("linked", "", "DEMOLINK");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    std::vector<std::string> applications;
    Requests(m_schema.session, &applications);
    EXPECT_EQ(applications, std::vector<std::string>({"demo", "other"}));
    const auto& counts = ZEWK_Workload::Cache_counts();
    ASSERT_EQ(counts.size(), 3u);
    std::vector<std::string> read_through;
    for (const ZEWK_Workload::Cache_count& c : counts)
        read_through.push_back(std::string(c.instance.View()) + ":" + std::string(c.same_as.View()) + ":" +
                               std::to_string(c.read));
    EXPECT_EQ(read_through, std::vector<std::string>({"demo::9", "other::9", "linked:demo:0"}));
    EXPECT_EQ(Shown("linked reaches the same instance as demo").size(), 1u);
}

// An older server shows no V$INSTANCE: its database's name and creation
// tell the instance, so that reaching it directly and through a link reads
// its area once (was: read twice, each execution counted twice).
TEST_F(CacheImportTest, AnOlderServersInstanceIsReadOnceWhicheverWayItIsReached)
{
    const std::string copy = CopyDemo("t_old", true);
    Fill_area(copy, "t_old");
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "OLDLINK", "t_old", "system", DemoInstance::Password(), &error), CVN_OK) << error;
    Instance("old", "t_old");
    Instance("old_linked", "", "OLDLINK");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    std::vector<std::string> applications;
    EXPECT_EQ(Frequencies(m_schema.session).at(kLookup), 5);
    Requests(m_schema.session, &applications);
    EXPECT_EQ(applications, std::vector<std::string>({"old"}));
    const auto& counts = ZEWK_Workload::Cache_counts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].instance.View(), "old_linked");
    EXPECT_EQ(counts[1].same_as.View(), "old");
    EXPECT_EQ(counts[1].read, 0);
    EXPECT_GT(counts[0].read, 0);
}

// A statement larger than the setting statement_size_limit is refused as
// its pieces arrive: left out, counted and named with its size; the rest
// of the area is imported.
TEST_F(CacheImportTest, AStatementPastTheSizeLimitIsLeftOutAsItArrives)
{
    setenv("statement_size_limit", "600", 1);
    Fill_area(m_dir + "/demo.db", "demo");
    Instance("demo", "demo");
    EXPECT_EQ(Import(""), ZEWK_MSG_INVALID_REQUEST);
    unsetenv("statement_size_limit");
    std::string pending;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        pending += PendingText(i) + "\n";
    ClearMessages();
    const std::string size = std::to_string(Long_text().size());
    EXPECT_NE(pending.find(" holds " + size + " bytes, more than the setting statement_size_limit allows (600)"),
              std::string::npos)
        << pending;
    const ZEWK_Workload::Cache_count& count = ZEWK_Workload::Cache_counts().at(0);
    EXPECT_EQ(std::vector<long>({count.read, count.own, count.too_large, count.Kept()}),
              std::vector<long>({9, 1, 1, 7}));
    for (const auto& [text, r] : Requests(m_schema.session))
        EXPECT_LT(text.size(), 600u) << r.name;
}

// The demo workload run for real: each text cvnwork ran becomes one request
// with the executions cvnwork printed.
TEST_F(CacheImportTest, TheDemoWorkloadsExecutionsBecomeTheFrequencies)
{
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(m_dir + "/demo.db", &error), CVN_OK) << error;
    const std::string log = m_dir + "/cvnwork.txt";
    ASSERT_EQ(RunProgram({CVNWORK_PATH, "demo", "--transactions", "30", "--seed", "3"}, {}, log,
                         std::string(DemoInstance::Password()) + "\n"),
              0)
        << Slurp(log);
    std::map<std::string, long> printed;
    std::istringstream lines(Slurp(log));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 10 && line[8] == ' ' && line[9] == ' ' && std::atol(line.c_str()) > 0)
            printed[line.substr(10)] = std::atol(line.c_str());
    ASSERT_GE(printed.size(), 10u) << Slurp(log);
    Instance("demo", "demo");
    Import("");
    ClearMessages();
    std::map<std::string, long> imported;
    for (const auto& [text, r] : Requests(m_schema.session))
        imported[text] = r.frequency;
    EXPECT_EQ(imported, printed);
}

// The collector's workload step reads the shared SQL area of the session's
// instances, also when an earlier step of the run left its target open.
TEST_F(CacheImportTest, TheCollectorsWorkloadStepImportsTheArea)
{
    Fill_area(m_dir + "/demo.db", "demo");
    const long instance = Instance("demo", "demo");
    ZECO_Collect collect;
    collect.SessionId(m_schema.session);
    collect.DatabaseId(m_schema.database);
    auto* item = new ZECO_CollectItem(ZEST_String("demo"));
    item->Id(instance);
    item->UserFlag(1);
    collect.Instances()->Append(item, ZELI_REFERENCE);
    collect.CollectInstance(1);
    collect.CollectWorkload(1);
    collect.SetWorkloadFlag(ZECO_W_SHARED_SQL | ZECO_W_APPEND | ZECO_W_DISCARD_INVALID);
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        collect.Collect();
        txn.Commit();
    }
    EXPECT_EQ(Requests(m_schema.session).size(), 7u);
    ASSERT_EQ(ZEWK_Workload::Cache_counts().size(), 1u);
    EXPECT_EQ(ZEWK_Workload::Cache_counts()[0].dropped, 1);
}

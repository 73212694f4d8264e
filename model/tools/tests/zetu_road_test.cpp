// The road of a tuning session so far, end to end, on the checked demo
// repository (made from the schema script, default rules loaded) and the
// demo instance: the inserts of a new session in one repository
// transaction (the session with its focus rules, the database named and
// versioned from the target, instances that make their parameter groups
// and statistics object, the local computer as a system), the collection
// run of the collection driver (parameters and statistics directly and
// through a database link, then the database's figures), as the console
// program zetune takes them (ZETU_Road, include/zetu_road.h), the reports, and a
// target that fails in the middle of a collection step, which leaves the
// repository as it was before the step, and the log-ons of one run. The
// duration collector zecoin
// takes its samples through the same statistics (model/zecoin/tests).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "zeco_collect.h"
#include "zeco_process.h"
#include "zeco_services.h"
#include "zeau_audit.h"
#include "zedb_fault.h"
#include "zedm_directory.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zeob_hwenvironment.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_ip_groups.h"
#include "zerc_repcontrol.h"
#include "../../session/tests/zess_target_env.h"
#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zedt_date.h"
#include "zels_lschema.h"
#include "zets_tablespace.h"
#include "zetu_road.h"
#include "zewr_field.h"
#include "zewr_report_writer.h"
#include "zeut_workbench.h"

namespace {

void RoadRepositoryLogon(ZEST_String& logon)
{
    logon.Copy("scott/tiger@repo");
}

// A session of the road on the target service, collected (the instance,
// the database with its tablespaces and users, every schema). Returns the
// road.
std::unique_ptr<ZETU_Road> CollectedRoad(const std::string& name, ZEOB_Instance service, bool workload = false)
{
    auto road = std::make_unique<ZETU_Road>();
    ZEDB_ReadWriteRepositoryTxn txn;
    road->NewSession(name, {{"direct", service}});
    road->Collect();
    if (workload) {
        road->ImportWorkload(ZETUNE_WORKLOAD);
        road->ImportSharedSql();
    }
    txn.Commit();
    return road;
}

class RoadTest : public TargetTest {
protected:
    // The new session's objects, inserted together (the road zetune
    // takes): the database read from the target, an instance reaching it by
    // log-on and one through the link, each with its five groups and its
    // statistics object, and the local computer. Returns the database id.
    long NewSession(const char* service)
    {
        m_road.NewSession("ROAD", {{"direct", Target(service)}, {"linked", Target("", "DEMOLINK")}});
        m_session = m_road.Session();
        m_direct = m_road.Instances().at(0);
        m_linked = m_road.Instances().at(1);
        return m_road.Database();
    }

    // The collection step of an instance: parameters and one statistics
    // sample, with the target connected through the instance.
    void CollectInstance(long id, ZEOB_Instance target, long database, const std::function<void()>& between = {})
    {
        WithTarget(std::move(target), [&] {
            ZEOB_InstanceParams p;
            p.Instance(id);
            p.CollectByInstance();
            if (between)
                between();
            ZEOB_InstanceStats s;
            s.Instance(id);
            s.Database(database);
            s.InstanceStatSamples(1);
            s.CollectByInstance();
        });
    }

    // Rows of the repository that a collection step writes.
    std::string Snapshot()
    {
        std::string s;
        for (const char* t : {"ZE_OBJECT", "ZE_INSTANCE_PARAMS", "ZE_INSTANCE_STATS", "ZE_INSTANCE_SORT_STATS",
                              "ZE_INSTANCE_STATS_BEGIN"})
            s += std::string(t) + "=" + std::to_string(Number(std::string("SELECT COUNT(*) FROM ") + t)) + " ";
        return s + Text("SELECT MAX(ZE_MOD_DATE) FROM ZE_OBJECT");
    }

    // Logs on, makes the repository current and collects a session of the
    // road on the target; the workload files are then imported in a
    // transaction of their own. Returns how it ended, the road in road.
    static Thrown CollectWithWorkload(std::unique_ptr<ZETU_Road>& road, const std::string& name, const char* service,
                                      const std::vector<std::string>& files)
    {
        return Catch([&] {
            Connect();
            ZERC_RepControl control;
            control.Validate();
            road = CollectedRoad(name, Target(service));
            ZEDB_ReadWriteRepositoryTxn txn;
            for (const std::string& file : files)
                road->ImportWorkload(file);
            txn.Commit();
        });
    }

    // The analysis's proposed indexes of the database (flag 16) with their
    // columns, "NAME:COLUMN" in the order of the names and positions.
    static std::string ProposedIndexColumns(long database)
    {
        return Text("SELECT GROUP_CONCAT(N, ',') FROM (SELECT O.ZE_NAME || ':' || C.ZE_COLUMN_NAME N FROM ZE_INDEX X, "
                    "ZE_OBJECT O, ZE_INDEX_COLUMN C WHERE X.ZE_DATABASE = " +
                    std::to_string(database) +
                    " AND (X.ZE_FLAGS & 16) <> 0 AND O.ZE_ID = X.ZE_INDEX AND C.ZE_INDEX = X.ZE_INDEX ORDER BY "
                    "O.ZE_NAME, C.ZE_POSITION)");
    }

    // Logs on, makes the repository current and runs the road on the demo
    // target in one transaction: the new session, its collection, then
    // what follows (when given). Returns how it ended.
    Thrown CollectDemo(const std::function<void()>& then = {})
    {
        return Catch([&] {
            Connect();
            ZERC_RepControl control;
            control.Validate();
            ZEDB_ReadWriteRepositoryTxn txn;
            NewSession("demo");
            m_road.Collect();
            if (then)
                then();
            txn.Commit();
        });
    }

    // The same with the shipped workload and the shared SQL area.
    Thrown CollectDemoWithWorkloadAndArea()
    {
        return CollectDemo([&] {
            m_road.ImportWorkload(ZETUNE_WORKLOAD);
            m_road.ImportSharedSql();
        });
    }

    ZETU_Road m_road;
    long m_session = -999;
    long m_direct = -999;
    long m_linked = -999;
};

TEST_F(RoadTest, NewSessionIsCollectedAndReported)
{
    // The link leads to the older release of the instance, so that what the
    // linked instance collects shows that it went through the link.
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "demolink", "demo_older", "system", DemoInstance::Password(), &error), CVN_OK)
        << error;
    long database = -999;
    const Thrown t = Catch([&] { database = NewSession("demo"); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    // The inserts of the new session.
    const std::string db = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(database);
    EXPECT_EQ(Text("SELECT ZE_NAME" + db), "DEMO");
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), 0);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(m_session)), 0);
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_01" + db), "7.3.2.1.0");
    for (long instance : {m_direct, m_linked}) {
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(instance) +
                         " AND ZE_TYPE IN (300, 301, 302, 303, 320, 399)"),
                  6);
    }
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 601 AND ZE_PARENT = " + std::to_string(m_session)),
              1);
    // Both instances run on the session's system, the local computer.
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    for (long instance : {m_direct, m_linked})
        EXPECT_EQ(Text("SELECT ZE_STR_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(instance)), host);

    // Collection through the collection driver: each instance's
    // parameters and a statistics sample, directly and through the link,
    // then the database's figures, inside one repository transaction.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        m_road.Collect();
        txn.Commit();
    }
    for (long instance : {m_direct, m_linked}) {
        const std::string of = " WHERE ZE_INSTANCE = " + std::to_string(instance);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS" + of), 25);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS" + of), 1);
        // The parameters the demo instance sets on purpose: a small buffer
        // cache and a small sort area.
        const std::string param = "SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS" + of + " AND ZE_NAME = ";
        EXPECT_EQ(Text(param + "'db_block_buffers' AND ZE_ISDEFAULT = 0"), "60");
        EXPECT_EQ(Text(param + "'sort_area_size' AND ZE_ISDEFAULT = 0"), "16384");
        // The planted ratios: a low buffer cache hit ratio, many sorts on
        // disk, a poor cursor cache.
        ZEOB_InstanceStats sample;
        sample.Id(
            Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 399 AND ZE_PARENT = " + std::to_string(instance)));
        sample.SelectById();
        EXPECT_NEAR(sample.BufferCacheHitRatio(), 52.50, 0.05);
        EXPECT_NEAR(sample.InMemorySortRatio(), 84.29, 0.05);
        EXPECT_NEAR(sample.CursorCacheHitRatio(), 65.50, 0.05);
    }
    // The direct instance is the current release; the linked one answers as
    // the older release behind the link, which has no sort segments to show.
    const std::string compatible =
        "SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_NAME = 'compatible' AND ZE_INSTANCE = ";
    EXPECT_EQ(Text(compatible + std::to_string(m_direct)), "7.3.0.0");
    EXPECT_EQ(Text(compatible + std::to_string(m_linked)), "7.1.0.0");
    const std::string sorts = "SELECT COUNT(*) FROM ZE_INSTANCE_SORT_STATS WHERE ZE_INSTANCE = ";
    EXPECT_EQ(Number(sorts + std::to_string(m_direct)), 1);
    EXPECT_EQ(Number(sorts + std::to_string(m_linked)), 0);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_02" + db), 12);

    // The run recorded the dates of the classes it collected; the status
    // display of the new session, on the default rules alone, shows them
    // and the control parameters' levels by their descriptions.
    ZEOB_Tunesession collected;
    collected.Id(m_session);
    collected.SelectById();
    const std::string never(ZEDT_Date::MissingDateText().View());
    EXPECT_NE(std::string(collected.DatabaseCollDate().View()), never);
    EXPECT_NE(std::string(collected.InstanceCollDate().View()), never);
    EXPECT_NE(std::string(collected.SchemaCollDate().View()), never);
    const Thrown shown = Catch([&] { collected.DisplayStatus(); });
    ASSERT_EQ(shown.status, 0) << PendingText(0);
    const std::string display(collected.Displaybuffer().View());
    for (const char* line : {"Current workload", "Unscheduled downtime allowed", "Peak write load"})
        EXPECT_TRUE(std::regex_search(display, std::regex(std::string(line) + " +Medium\\n"))) << display;
    EXPECT_EQ(std::regex_search(display, std::regex(R"(Database +\d\d-\w{3}-\d{4} )")), true) << display;
    EXPECT_EQ(std::regex_search(display, std::regex(R"(Instance +\d\d-\w{3}-\d{4} )")), true) << display;

    // The duration collector for a few seconds on the direct instance: its
    // samples land beside the tool's own, and it ends by itself.
    setenv("corvan_home", ZE_BUILD_DIR, 1);
    setenv("zecoin_time_unit", "1", 1);
    {
        ZECO_Collect c;
        c.SessionId(m_session);
        c.DatabaseId(database);
        c.SetFlag(ZECO_F_DURATION);
        c.CollInstStatDuration(2);
        c.CollInstStatFrequency(60);
        c.RegisterGetLogonCallback(RoadRepositoryLogon);
        auto* item = new ZECO_CollectItem(ZEST_String("direct"));
        item->Id(m_direct);
        item->UserFlag(1);
        c.Instances()->Append(item, ZELI_REFERENCE);
        ZEDB_ReadWriteRepositoryTxn txn;
        c.Collect();
        txn.Commit();
    }
    const std::string session = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_session);
    ZECO_StartTime start;
    start.Low = static_cast<uint32_t>(Number("SELECT ZE_NUM_ATTR_04" + session));
    start.High = static_cast<uint32_t>(Number("SELECT ZE_NUM_ATTR_05" + session));
    const long pid = Number("SELECT ZE_NUM_ATTR_03" + session);
    const ZEST_String computer(Text("SELECT ZE_STR_ATTR_04" + session).c_str());
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (zeco_process_running(pid, start, computer, 30) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    unsetenv("corvan_home");
    unsetenv("zecoin_time_unit");
    EXPECT_EQ(zeco_process_running(pid, start, computer, 30), 0);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(m_direct)), 1);

    // The group pages see the collected parameters; the statistics object
    // loads its sample.
    ZEOB_IP_SGA sga;
    sga.Parent(m_direct);
    sga.GetParameters();
    EXPECT_EQ(sga.Params()->Count(), 5);
    ZEOB_InstanceStats stats;
    stats.Id(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 399 AND ZE_PARENT = " + std::to_string(m_direct)));
    stats.SelectById();
    EXPECT_GT(stats.BufferCacheHitRatio(), 0.0);

    // The parameter, system and statistics sections of the reports.
    const std::string path = m_dir + "/session.lis";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 66, 132, 0, 0);
        OpenSectionReport(writer);
        ZEOB_HWEnvironment h;
        h.Parent(m_session);
        h.HW_Report(writer);
        for (long instance : {m_direct, m_linked}) {
            ZEOB_InstanceParams p;
            p.Instance(instance);
            p.InstancePara_Report(writer);
            ZEOB_InstanceStats s;
            s.Instance(instance);
            s.InstanceStat_Report(writer);
        }
        writer.Close();
    }
    const std::string report = ReadFile(path);
    EXPECT_NE(report.find("db_block_buffers"), std::string::npos);
    EXPECT_NE(report.find("Instance:  linked"), std::string::npos);
    EXPECT_NE(report.find("Buffer cache hit ratio"), std::string::npos);
    // The parameter file of the instance.
    const std::string init = m_dir + "/init.ora";
    {
        ZEWR_Report_writer writer(ZEST_String(init.c_str()), 0, 80, 0, 2);
        ZEOB_InstanceParams p;
        p.Instance(m_direct);
        p.Implement(writer, 0);
    }
    EXPECT_NE(ReadFile(init).find("sort_area_size = 16384\n"), std::string::npos);
}

// One run of the road (the new session and its collection, as zetune takes
// them) logs on once to the repository and once to the direct target: the
// database step reuses the target the session's database was read through
// and the instance step left, and the link, attached by the repository's
// log-on, is read through that log-on.
TEST_F(RoadTest, OneRunLogsOnOnceToTheRepositoryAndOncePerTarget)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::vector<std::string> logons;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            if (call == ZEDB_Call::LogOn) {
                const bool target = ZEDB_ConnectionMgr::TargetConnected();
                const ZEDB_Connection& c = target ? ZEDB_ConnectionMgr::Target() : ZEDB_ConnectionMgr::Repository();
                static_cast<std::vector<std::string>*>(user)->push_back((target ? "target " : "repository ") +
                                                                        std::string(c.Who().View()));
            }
            return 0;
        },
        &logons);
    const Thrown t = CollectDemo();
    zedb_set_fault_hook(nullptr);
    ASSERT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(logons, (std::vector<std::string>{"repository scott@repo", "target SYSTEM@demo"}));
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    for (long instance : {m_direct, m_linked}) {
        const std::string of = " WHERE ZE_INSTANCE = " + std::to_string(instance);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS" + of), 25);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS" + of), 1);
    }
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_road.Database())), "DEMO");
}

TEST_F(RoadTest, TargetFailingInTheMiddleOfAStepLeavesTheRepositoryAsItWas)
{
    CopyDemo("work");
    const long database = NewSession("work");
    const std::string before = Snapshot();
    const Thrown t = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        // The parameters are stored; then the target loses a view that the
        // statistics sample needs.
        CollectInstance(m_direct, Target("work"), database, [] { TargetSql("DROP TABLE SYS.V$LICENSE", "work"); });
        txn.Commit();
    });
    EXPECT_TRUE(t.database);
    EXPECT_EQ(Snapshot(), before);
    ClearMessages();
}

}  // namespace

// Runs f with the rule file road.krl (body: the statements of its rule
// road) as the analysis's bootstrap, in the rules directory of the test;
// the settings go again afterwards.
Thrown WithRuleFile(const std::string& dir, const std::string& body, const std::function<void()>& f)
{
    const std::string rules = dir + "/rules";
    std::filesystem::create_directories(rules);
    std::ofstream(rules + "/road.krl") << "RULE road ()\n{\n  ADD_PACKAGE ('common', 'zeglue');\n"
                                       << "  ADD_PACKAGE ('schema', 'zeglue');\n  ADD_PACKAGE ('storage', 'zeglue');\n"
                                       << "  ADD_PACKAGE ('instance', 'zeglue');\n  ENABLE_PACKAGE ('*');\n"
                                       << body << "}\n";
    setenv("kb_activate_style", "source", 1);
    setenv("kb_source_library", rules.c_str(), 1);
    setenv("kb_source_extension", ".krl", 1);
    setenv("kb_rule_bootstrap_file", "road", 1);
    setenv("kb_rule_bootstrap_command", "road ();", 1);
    const Thrown t = Catch(f);
    for (const char* name : {"kb_activate_style", "kb_source_library", "kb_source_extension", "kb_rule_bootstrap_file",
                             "kb_rule_bootstrap_command"})
        unsetenv(name);
    return t;
}

// The rule statements of a finding on the instance's parameter: the
// analysis's audit names it, which plans the instance's parameter file.
std::string Finding(const std::string& instance, const std::string& parameter)
{
    return "  common::init ();\n  common::audit_open (gl_master_id[0]);\n  common::finding_start (" + instance +
        ", 200, '" + parameter + "', 'Change " + parameter +
        "');\n  common::finding_end ();\n"
        "  common::audit_close ();\n";
}

// The analysis and implementation steps of the road: an example rule file
// recommends a value for one of the direct instance's parameters (with the
// finding that names it); the analysed session becomes its parameter file,
// and nothing else is planned.
TEST_F(RoadTest, AnAnalysedSessionBecomesItsImplementationFiles)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const Thrown collected = CollectDemo();
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string direct = std::to_string(m_direct);
    const std::string parameter = Text("SELECT MIN(ZE_NAME) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + direct);
    const std::string out = m_dir + "/implementation";
    std::filesystem::create_directory(out);
    std::vector<std::string> files;
    const Thrown t = WithRuleFile(m_dir,
                                  Finding(direct, parameter) + "  instance::param_recommend (" + direct + ", '" +
                                      parameter + "', '4711');\n",
                                  [&] {
                                      EXPECT_TRUE(m_road.Implement(out).empty());  // not analysed yet: nothing
                                      m_road.Analyse();
                                      files = m_road.Implement(out);
                                  });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    ASSERT_EQ(files, std::vector<std::string>{"init_DEMO.ora"});
    const std::string params = ReadFile(out + "/init_DEMO.ora");
    EXPECT_NE(params.find(parameter + " = 4711"), std::string::npos) << params;
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " +
                     std::to_string(m_session)),
              2);
}

namespace {

// An owner of the target whose name is longer than a schema's may be (31
// characters) is left out by name with warning 12230, and the run goes on:
// every other owner is collected as before.
TEST_F(RoadTest, AnOwnerWhoseNameIsTooLongIsLeftOutByName)
{
    CopyDemo("work");
    const std::string owner = "AN_OWNER_OF_THIRTY_ONE_LETTERS_";
    ASSERT_EQ(owner.size(), 31u);
    TargetSql("CREATE TABLE " + owner + ".T (A NUMBER)", "work");
    std::unique_ptr<ZETU_Road> road;
    const Thrown t = Catch([&] { road = CollectedRoad("LONG", Target("work")); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    ASSERT_EQ(PendingIds(), std::vector<long>{12230});
    EXPECT_NE(PendingText(0).find("The owner " + owner + " of the target has a name of 31 characters"),
              std::string::npos)
        << PendingText(0);
    ClearMessages();
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ' ') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND "
                   "ZE_PARENT = " +
                   std::to_string(road->Database()) + " ORDER BY ZE_NAME)"),
              "HR OE SALES");
}

// What one execution of the statement costs on the target of the service
// after the area is emptied and the demo workload runs once more (seed 1,
// 60 transactions): its buffer gets per execution, as V$SQL counts them.
long BufferGetsPerExecution(const std::string& path, const std::string& service, const std::string& statement)
{
    std::string error;
    EXPECT_EQ(CVN_ClearSqlArea(path, &error), CVN_OK) << error;
    const std::string log = path + ".cvnwork.txt";
    EXPECT_EQ(RunProgram({CVNWORK_PATH, service, "--transactions", "60", "--seed", "1"}, {}, log,
                         std::string(DemoInstance::Password()) + "\n"),
              0)
        << ReadFile(log);
    ZEDB_Connection target;
    target.Open(nullptr, ZEST_String(("system/manager@" + service).c_str()));
    ZEVA_Int gets(-999);
    ZEST_String text(statement.c_str());
    ReadOnlyOn txn(target);
    txn.Select(ZEST_String("SELECT SUM(BUFFER_GETS) / SUM(EXECUTIONS) FROM V$SQL WHERE SQL_TEXT = :1"),
               ZEDB_Values{&text}, ZEDB_Values{&gets});
    txn.Commit();
    return gets.Int();
}

}  // namespace

// Runs f with the example analysis zetune runs (rules/zetune_analysis.krl
// of the source tree) as the analysis's bootstrap; the settings go again
// afterwards.
Thrown WithExampleRules(const std::function<void()>& f)
{
    setenv("kb_activate_style", "source", 1);
    setenv("kb_source_library", ZETUNE_RULES_DIR, 1);
    setenv("kb_source_extension", ".krl", 1);
    setenv("kb_rule_bootstrap_file", "zetune_analysis", 1);
    setenv("kb_rule_bootstrap_command", "zetune_analysis ();", 1);
    const Thrown t = Catch(f);
    for (const char* name : {"kb_activate_style", "kb_source_library", "kb_source_extension", "kb_rule_bootstrap_file",
                             "kb_rule_bootstrap_command"})
        unsetenv(name);
    return t;
}

// Analyses the road's session with the example rules and writes its
// analysis report into file; answers the report's words, whatever its line
// breaks (empty after a failure, which the test is told of).
std::string AnalysedReport(ZETU_Road& road, const std::string& file)
{
    const Thrown t = WithExampleRules([&] {
        road.Analyse();
        ZEAU_Audit audit;
        audit.Id(road.Session());
        audit.Report(ZEST_String(file.c_str()));
    });
    EXPECT_EQ(t.status, 0);
    return t.status == 0 ? std::regex_replace(ReadFile(file), std::regex("\\s+"), " ") : std::string();
}

// Analyses the road's session with the example rules and writes its
// implementation files into dir (made here); answers the files' names, or
// "?" after a failure, which the test is told of.
std::vector<std::string> AnalysedFiles(ZETU_Road& road, const std::string& dir)
{
    std::filesystem::create_directories(dir);
    std::vector<std::string> files{"?"};
    const Thrown t = WithExampleRules([&] {
        road.Analyse();
        files = road.Implement(dir);
    });
    EXPECT_EQ(t.status, 0);
    return files;
}

// The administrator's part: each file of dir run on the instance's database
// file target with cvnadm, the scripts with "run", a parameter file with
// "params"; each run's output is beside the file (".log").
void ApplyFiles(const std::string& target, const std::string& dir, const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        const std::string path = dir + "/" + file;
        EXPECT_EQ(RunProgram({CVNADM_PATH, file.ends_with(".ora") ? "params" : "run", target, path}, {}, path + ".log"),
                  0)
            << ReadFile(path) << ReadFile(path + ".log");
    }
}

// The implementation road end to end on a private copy of the instance,
// with the example analysis zetune runs on the session's workload (the
// shipped one and the copy's shared SQL area): it proposes the indexes the
// workload misses, OE.ORDERS (CUSTOMER_ID, ORDER_DATE) and OE.ORDER_ITEMS
// (PRODUCT_ID) among them, which make the customer's orders cheaper to find
// when the demo workload runs again; a storage change of the tablespace
// USERS, another default tablespace for HR and a parameter value; the files
// written run with cvnadm on the copy, a new session's collection finds
// every change there, and its analysis, which completes, recommends none of
// them again: no implementation file is planned.
// The workload step imports a file into a session that holds a workload
// already (the shipped one and the shared SQL area's application): the
// file's applications replace those of the same names, with all their rows,
// and the others stay. So a second import of the same file leaves the rows
// one import left, and a file of another application adds it beside.
TEST_F(RoadTest, ASecondImportOfTheSameFileLeavesTheRowsOfOne)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const auto rows = [] {
        std::string all;
        for (const char* table : {"ZE_REQUEST", "ZE_WORKLOAD_STATS", "ZE_SQL", "ZE_SQL_SEG", "ZE_SQL_LAYOUT"})
            all +=
                std::string(table) + "=" + std::to_string(Number(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
        all += "references=" + std::to_string(Number("SELECT SUM(ZE_REF_CNT) FROM ZE_SQL")) + " ";
        for (const int type : {701, 702, 703, 704})
            all += std::to_string(type) + "=" +
                Text("SELECT GROUP_CONCAT(ZE_NAME || ':' || ZE_STATUS, ',') FROM (SELECT ZE_NAME, ZE_STATUS FROM "
                     "ZE_OBJECT WHERE ZE_TYPE = " +
                     std::to_string(type) + " ORDER BY ZE_NAME, ZE_STATUS)") +
                "\n";
        return all;
    };
    const auto import = [&](const std::string& file) {
        const Thrown t = Catch([&] {
            ZEDB_ReadWriteRepositoryTxn txn;
            m_road.ImportWorkload(file);
            txn.Commit();
        });
        EXPECT_EQ(t.status, 0) << file << ": " << PendingText(0);
        return rows();
    };
    const Thrown t = CollectDemoWithWorkloadAndArea();
    ASSERT_EQ(t.status, 0) << PendingText(0);
    const std::string once = rows();
    ASSERT_NE(once.find("701=HR:0,ORDER_ENTRY:0,direct:0\n"), std::string::npos) << once;
    EXPECT_EQ(import(ZETUNE_WORKLOAD), once);

    const std::string mail = m_dir + "/mail.kwf";
    std::ofstream(mail)
        << "APPLICATION 'MAIL' IMPORTANCE 5;\nBUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1;\n"
           "TRANSACTION 'LOOKUP' FREQUENCY 20 STATISTICS ARE UGA_MEMORY 7;\n"
           "REQUEST 'BY_EMAIL' FREQUENCY 20 SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1;\n";
    const std::string beside = import(mail);
    EXPECT_NE(beside.find("701=HR:0,MAIL:0,ORDER_ENTRY:0,direct:0\n"), std::string::npos) << beside;
    EXPECT_EQ(import(mail), beside);

    // What the file states wrongly is left out and told apart by cause,
    // each statement with its line: a syntax error, requests that do not
    // fit the collected schemas (a column not there; a table two schemas
    // hold, named without its owner: 7273 names both), a name taken, a
    // value out of range. A request's frequency past its bound is kept at
    // the bound.
    const std::string wrong = m_dir + "/wrong.kwf";
    std::ofstream(wrong) << "APPLICATION 'WRONG' IMPORTANCE 5;\nBUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1;\n"
                            "TRANSACTION 'LOOKUP' FREQUENCY 20;\n"
                            "REQUEST 'BY_EMAIL' SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1;\n"
                            "REQUEST 'BY_EMAIL' SELECT CUSTOMER_ID FROM OE.CUSTOMERS;\n"
                            "REQUEST 'MISSPELT' FREQENCY 2 SELECT CUSTOMER_ID FROM OE.CUSTOMERS;\n"
                            "REQUEST 'NO_SUCH' SELECT NOPE FROM OE.CUSTOMERS;\n"
                            "REQUEST 'UNIMPORTANT' IMPORTANCE 10000 SELECT CUSTOMER_ID FROM OE.CUSTOMERS;\n"
                            "REQUEST 'UNQUALIFIED' SELECT REGION_NAME FROM REGIONS;\n"
                            "REQUEST 'TOO_OFTEN' FREQUENCY 3000000000 SELECT CUSTOMER_ID FROM OE.CUSTOMERS;\n";
    import(wrong);
    EXPECT_EQ(Text("SELECT ZE_NUM_ATTR_02 FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'TOO_OFTEN'"), "2000000000");
    ClearMessages();
    const ZEWK_Workload::Drops& dropped = m_road.CountWorkload().dropped;
    EXPECT_EQ(std::vector<long>(std::begin(dropped.count), std::end(dropped.count)), (std::vector<long>{1, 2, 1, 1}));
    ASSERT_EQ(dropped.messages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dropped.messages[i].rfind("Line " + std::to_string(5 + i) + " of the workload file", 0), 0u)
            << dropped.messages[i];
    EXPECT_NE(dropped.messages[4].find("'REGIONS', named in request 'WRONG.DESK.LOOKUP.UNQUALIFIED'"),
              std::string::npos)
        << dropped.messages[4];
    EXPECT_NE(dropped.messages[4].find("is a table of several schemas (OE, SALES)"), std::string::npos)
        << dropped.messages[4];
}

// The shipped demo workload through the driver's workload step: every
// request's statement fits the collected schemas, the view a request reads
// gets its view request; exported and imported again it is the same.
TEST_F(RoadTest, TheShippedWorkloadIsImportedAndReadsBackFromItsExport)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string exported = m_dir + "/road.kwf";
    const Thrown t = CollectDemo([&] {
        m_road.ImportWorkload(ZETUNE_WORKLOAD);
        m_road.ExportWorkload(exported);
    });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    const auto expect_counts = [this](const char* what) {
        const ZETU_Road::WorkloadCounts c = m_road.CountWorkload();
        EXPECT_EQ(std::vector<long>(
                      {c.applications, c.programs, c.transactions, c.requests, c.view_requests, c.dropped.Total()}),
                  std::vector<long>({2, 4, 7, 16, 1, 0}))
            << what;
    };
    expect_counts("shipped");
    EXPECT_NE(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME LIKE 'ZE$VIEW%'"), "");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_STATUS <> 0"), 0);
    const std::string again = m_dir + "/again.kwf";
    const Thrown u = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        m_road.ImportWorkload(exported);
        m_road.ExportWorkload(again);
        txn.Commit();
    });
    ASSERT_EQ(u.status, 0) << PendingText(0);
    expect_counts("read back");
    const auto body = [](const std::string& kwf) { return kwf.substr(kwf.find("WORKLOAD FOR")); };
    EXPECT_EQ(body(ReadFile(exported)), body(ReadFile(again)));
}

TEST_F(RoadTest, TheImplementationFilesRunOnTheTargetAndTheNextAnalysisFindsNothingLeftToDo)
{
    const std::string work = CopyDemo("work");
    ASSERT_FALSE(work.empty());
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = Catch([&] {
        Connect();
        ZERC_RepControl control;
        control.Validate();
        road = CollectedRoad("IMPLEMENT", Target("work"), true);
    });
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const auto id = [&](ze_type_t type, const std::string& name, const std::string& parent) {
        return std::to_string(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(type) +
                                     " AND ZE_NAME = '" + name + "' AND ZE_PARENT = " + parent));
    };
    const std::string out = m_dir + "/implementation";
    const std::vector<std::string> files = AnalysedFiles(*road, out);
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " +
                     std::to_string(road->Session())),
              2);
    ASSERT_EQ(files, (std::vector<std::string>{"DEMO_ts.sql", "DEMO_usr.sql", "DEMO_idx.sql", "init_DEMO.ora"}));

    // The workload's indexes, each column in order; none on the
    // dictionary's own tables.
    const std::string indexes = ReadFile(out + "/DEMO_idx.sql");
    for (const char* index : {"\nCREATE INDEX OE.ORDERS_CUSTOMER_ID_IX\n     ON OE.ORDERS\n        (CUSTOMER_ID,\n"
                              "         ORDER_DATE)\n    TABLESPACE OE_INDEX\n",
                              "\nCREATE INDEX OE.ORDER_ITEMS_PRODUCT_ID_IX\n     ON OE.ORDER_ITEMS\n        "
                              "(PRODUCT_ID)\n    TABLESPACE OE_INDEX\n"})
        EXPECT_NE(indexes.find(index), std::string::npos) << index << "\n" << indexes;
    EXPECT_EQ(indexes.find(" ON SYS."), std::string::npos) << indexes;
    EXPECT_EQ(indexes.find(" ON SYSTEM."), std::string::npos) << indexes;
    // Every stored statement of the session has its analysis rows.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_REQUEST R WHERE R.ZE_TUNE = " + std::to_string(road->Session()) +
                     " AND R.ZE_SQL_ID > 0 AND NOT EXISTS (SELECT 1 FROM ZE_SQL_EXPRESSION E "
                     "WHERE E.ZE_SQL_ID = R.ZE_SQL_ID)"),
              0);
    const char* orders = "SELECT ORDER_ID, ORDER_DATE, ORDER_STATUS, ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = :1 "
                         "ORDER BY ORDER_DATE DESC";
    const long before = BufferGetsPerExecution(work, "work", orders);
    // The administrator's part: the three scripts, then the parameter file.
    ApplyFiles(work, out, files);

    // The customer's orders found through the index cost less per execution.
    const long after = BufferGetsPerExecution(work, "work", orders);
    EXPECT_GT(before, 0);
    EXPECT_LT(after, before);
    std::cerr << "buffer gets per execution of the customer's orders: " << before << " before, " << after << " after\n";

    std::unique_ptr<ZETU_Road> again;
    const Thrown recollected = Catch([&] { again = CollectedRoad("AGAIN", Target("work")); });
    ASSERT_EQ(recollected.status, 0) << PendingText(0);
    const std::string db2 = std::to_string(again->Database());
    const std::string index = id(ZE_K_OBJ_INDEX, "ORDERS_CUSTOMER_ID_IX", id(ZE_K_OBJ_LSCHEMA, "OE", db2));
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_COLUMN_NAME, ',') FROM (SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE "
                   "ZE_INDEX = " +
                   index + " ORDER BY ZE_POSITION)"),
              "CUSTOMER_ID,ORDER_DATE");
    ZETS_CvnTablespace tablespace;
    tablespace.Id(std::stol(id(ZE_K_OBJ_TABLESPACE, "USERS", db2)));
    tablespace.Select();
    EXPECT_EQ(tablespace.Storage_minextents(), 2);
    EXPECT_EQ(tablespace.Storage_pctincrease(), 10);
    ZEDBU_CvnDbUser user;
    user.Id(std::stol(id(ZE_K_OBJ_DB_USER, "HR", db2)));
    user.Select();
    EXPECT_EQ(user.Default_ts_name().View(), "TOOLS");
    // HR's new default tablespace came with the quota it has on USERS.
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_03 FROM ZE_OBJECT WHERE ZE_TYPE = 507 AND ZE_NAME = 'TOOLS' AND ZE_PARENT = " +
                     std::to_string(user.Id())),
              5120);
    EXPECT_EQ(Text("SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_NAME = 'open_cursors' AND ZE_INSTANCE = " +
                   std::to_string(again->Instances().at(0))),
              "100");

    // The next analysis compares with what it collected: everything is done.
    const std::vector<std::string> more = AnalysedFiles(*again, m_dir + "/later");
    EXPECT_EQ(ZEMM_Message::Count(), 0) << PendingText(0);
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " +
                     std::to_string(again->Session())),
              2);
    EXPECT_EQ(more, std::vector<std::string>{});
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE (ZE_FLAGS & 16) <> 0 AND ZE_DATABASE = " + db2), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = " + std::to_string(again->Session())), 0);
}

// A new analysis replaces the last one's proposals: analysed again with
// nothing changed it proposes the same indexes once more, and once one
// request on CUSTOMERS.CUST_EMAIL is all that runs the index script creates
// that index alone. The proposed index objects live only
// as long as the findings that name them.
TEST_F(RoadTest, AReanalysisReplacesTheProposedIndexesOfTheLast)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "AGAIN", "demo", {ZETUNE_WORKLOAD});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    const std::string database = std::to_string(road->Database());
    // The proposed indexes, and those the findings name, by name.
    const auto proposed = [&] {
        return Text("SELECT GROUP_CONCAT(ZE_NAME, ',') FROM (SELECT O.ZE_NAME FROM ZE_INDEX X, ZE_OBJECT O "
                    "WHERE X.ZE_DATABASE = " +
                    database + " AND (X.ZE_FLAGS & 16) <> 0 AND O.ZE_ID = X.ZE_INDEX ORDER BY O.ZE_NAME)");
    };
    const auto named = [&] {
        return Text("SELECT GROUP_CONCAT(ZE_NAME, ',') FROM (SELECT O.ZE_NAME FROM ZE_VALIDATE V, ZE_OBJECT O "
                    "WHERE V.ZE_ID = " +
                    session + " AND V.ZE_OBJECT_TYPE = 408 AND O.ZE_ID = V.ZE_OBJECT_ID ORDER BY O.ZE_NAME)");
    };
    const auto analyse = [&](const std::string& out) {
        std::filesystem::create_directory(out);
        const Thrown t = WithExampleRules([&] {
            road->Analyse();
            road->Implement(out);
        });
        EXPECT_EQ(t.status, 0) << PendingText(0);
        return ReadFile(out + "/DEMO_idx.sql");
    };
    const std::string first = analyse(m_dir + "/first");
    const std::string proposals = proposed();
    ASSERT_NE(proposals.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << proposals;
    EXPECT_EQ(named(), proposals);

    EXPECT_EQ(analyse(m_dir + "/second"), first);
    EXPECT_EQ(proposed(), proposals);
    EXPECT_EQ(named(), proposals);

    const std::string kwf = m_dir + "/email.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'AGAIN';\nAPPLICATION 'MAIL' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 20 IMPORTANCE 5;\n"
                          "REQUEST 'BY_EMAIL' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1;\n";
    const Thrown replaced = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        road->ImportWorkload(kwf);
        txn.Commit();
    });
    ASSERT_EQ(replaced.status, 0) << PendingText(0);
    // The earlier requests no longer run: only the new one is the workload.
    Sql("UPDATE ZE_REQUEST SET ZE_ABS_FREQ = 0 WHERE ZE_TUNE = " + session +
        " AND ZE_REQUEST NOT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'BY_EMAIL')");
    const std::string third = analyse(m_dir + "/third");
    EXPECT_EQ(proposed(), "CUSTOMERS_CUST_EMAIL_IX");
    EXPECT_EQ(named(), "CUSTOMERS_CUST_EMAIL_IX");
    EXPECT_NE(third.find("CREATE INDEX OE.CUSTOMERS_CUST_EMAIL_IX"), std::string::npos) << third;
    EXPECT_EQ(third.find("ORDERS_CUSTOMER_ID_IX"), std::string::npos) << third;
    // Nothing of the deleted proposals is left behind.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX_COLUMN C WHERE NOT EXISTS (SELECT 1 FROM ZE_INDEX X "
                     "WHERE X.ZE_INDEX = C.ZE_INDEX)"),
              0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT O WHERE O.ZE_TYPE = 408 AND NOT EXISTS (SELECT 1 FROM "
                     "ZE_INDEX X WHERE X.ZE_INDEX = O.ZE_ID)"),
              0);
}

// The example rules propose an index only where it finds few rows often:
// not for a comparison of two columns of one row (MIN_PRICE = LIST_PRICE),
// not on a column of few distinct values (ORDER_MODE has 2 in OE.ORDERS),
// under OR only when every branch has such an index (CITY or CUST_EMAIL,
// not ORDER_MODE or SALES_REP_ID) and the branches together select at most
// 5 percent of the rows (not CITY's 211 values or ACCOUNT_MGR_ID's 20:
// 5.5 percent), and only for statements
// that run at least 10 times a day once each program's frequency is
// brought to a day by its cycle: once an hour is 24 times a day, twice in
// each of two runs a shift 12, while 3000 times a year or 6 times a week
// beside 5 a day are fewer than 10.
TEST_F(RoadTest, IndexesAreProposedForSelectiveComparisonsRunTenTimesADay)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/dba.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'DBA';\nAPPLICATION 'SHOP' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'SAME_ROW' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT PRODUCT_ID FROM OE.PRODUCTS WHERE MIN_PRICE = LIST_PRICE;\n"
                          "REQUEST 'BY_MODE' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_MODE = :1;\n"
                          "REQUEST 'MODE_OR_REP' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_MODE = 'direct' OR SALES_REP_ID = :1;\n"
                          "REQUEST 'BY_EMAIL' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1;\n"
                          "REQUEST 'CITY_OR_EMAIL' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CITY = :1 OR CUST_EMAIL = :2;\n"
                          "REQUEST 'CITY_OR_MANAGER' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CITY = :1 OR ACCOUNT_MGR_ID = :2;\n"
                          "REQUEST 'HIRED_ON' FREQUENCY 5 IMPORTANCE 5\n"
                          "SELECT LAST_NAME FROM HR.EMPLOYEES WHERE HIRE_DATE = :1;\n"
                          "BUSINESS_UNIT 'CLOCK' CYCLE HOUR FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'CHECK' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_CREDIT' FREQUENCY 1 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CREDIT_LIMIT = :1;\n"
                          "BUSINESS_UNIT 'ACCOUNTS' CYCLE SHIFT FREQUENCY 2 IMPORTANCE 5;\n"
                          "TRANSACTION 'OPENED' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_CREATED' FREQUENCY 2 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CREATED = :1;\n"
                          "BUSINESS_UNIT 'WEEKLY' CYCLE WEEK FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'REVIEW' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'HIRED_THAT_DAY' FREQUENCY 6 IMPORTANCE 5\n"
                          "SELECT FIRST_NAME FROM HR.EMPLOYEES WHERE HIRE_DATE = :1;\n"
                          "BUSINESS_UNIT 'YEARLY' CYCLE YEAR FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'CLOSE' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_SALARY' FREQUENCY 3000 IMPORTANCE 5\n"
                          "SELECT EMPLOYEE_ID FROM HR.EMPLOYEES WHERE SALARY = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "DBA", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/dba.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()),
              "CUSTOMERS_CITY_IX:CITY,CUSTOMERS_CREATED_IX:CREATED,CUSTOMERS_CREDIT_LIMIT_IX:CREDIT_LIMIT,"
              "CUSTOMERS_CUST_EMAIL_IX:CUST_EMAIL");
    // The reasons give the frequency a day and the distinct values.
    for (const char* expected :
         {"The workload compares CREDIT_LIMIT of OE.CUSTOMERS with \"=\" in statements that run 24 times a day",
          "CREDIT_LIMIT holds 40 distinct values in 5000 rows",
          "CREATED of OE.CUSTOMERS with \"=\" in statements that run 12 times a day",
          "CITY of OE.CUSTOMERS with \"=\" in statements that run 20 times a day",
          "CUST_EMAIL of OE.CUSTOMERS with \"=\" in statements that run 40 times a day",
          "CITY holds 211 distinct values in 5000 rows"})
        EXPECT_NE(reasons.find(expected), std::string::npos) << expected << "\n" << reasons;
}

// A busy workload's frequencies pass what an integer of the rules holds:
// two requests comparing OE.ORDERS.CUSTOMER_ID run 2,000,000,000 and
// 200,000,000 times a day. The analysis and the session data report
// complete (they stopped with 7034), and both show the sum whole.
TEST_F(RoadTest, FrequenciesPast2To31AreSummedWholeByTheAnalysisAndTheReport)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/busy.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'BUSY';\nAPPLICATION 'SHOP' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'ORDERS_OF' FREQUENCY 2000000000 IMPORTANCE 5\n"
                          "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1;\n"
                          "REQUEST 'TOTALS_OF' FREQUENCY 200000000 IMPORTANCE 5\n"
                          "SELECT ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "BUSY", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/busy_analysis.lis");
    EXPECT_NE(reasons.find("The workload compares CUSTOMER_ID of OE.ORDERS with \"=\" in statements that run "
                           "2200000000 times a day"),
              std::string::npos)
        << reasons;
    const std::string report = m_dir + "/busy.lis";
    ZEOB_Tunesession s;
    s.Id(road->Session());
    s.SelectById();
    const Thrown r = Catch([&] { s.Session_Data_Report(ZEST_String(report.c_str()), ZEOB_K_REPORT_WORKLOAD); });
    ASSERT_EQ(r.status, 0) << PendingText(0);
    // The requests with their own frequencies, the column with their sum.
    const std::string text = ReadFile(report);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(ORDERS_OF +5 +2000000000 SELECT)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n *ORDERS[^\n]* 2200000000\.00 +CUSTOMER_ID)"))) << text;
}

// Every recommendation of the example analysis stands in the report with
// the reason under it, and the reason gives the collected or measured
// figures it rests on: the parameter's value and the peak of cursors open
// per session, USERS' segments and extents, HR's segments and the schemas
// beside them, the frequency of the compared column. Without those figures
// (no statistics sample, no segments) the same rules recommend nothing, and
// the report says "No recommendations" with what was analysed.
TEST_F(RoadTest, EveryReasonGivesItsFiguresUnderItsRecommendation)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "REASONS", "demo", {ZETUNE_WORKLOAD});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    const auto report = [&](const std::string& name) { return AnalysedReport(*road, m_dir + "/" + name + ".lis"); };
    const std::string first = report("first");
    // Each recommendation again in the audit text, its reason right under it.
    const std::string value = Text("SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_NAME = 'open_cursors' AND "
                                   "ZE_INSTANCE = " +
                                   std::to_string(road->Instances().at(0)));
    const std::string peak = std::to_string(Number("SELECT MAX(ZE_MAX_OPEN_CURSORS) FROM ZE_INSTANCE_STATS WHERE "
                                                   "ZE_INSTANCE = " +
                                                   std::to_string(road->Instances().at(0))));
    const std::string database = std::to_string(road->Database());
    const std::string users = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_NAME = 'USERS' AND "
                              "ZE_PARENT = " +
        database + ")";
    const std::string segments =
        std::to_string(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND ZE_PARENT = " + users));
    const std::string extents = std::to_string(
        Number("SELECT SUM(ZE_NUM_ATTR_04) FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND ZE_NUM_ATTR_04 > 0 AND "
               "ZE_PARENT = " +
               users));
    const std::string hr = std::to_string(Number(
        "SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 501 AND ZE_STR_ATTR_02 = 'HR' AND ZE_PARENT = " + users));
    for (const std::string& expected :
         {"* Change open_cursors to 100 on the instance direct The instance direct allows " + value +
              " open cursors per session (open_cursors as collected); the busiest session of its statistics "
              "samples had " +
              peak + " cursors open",
          "* Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10 The tablespace USERS holds " +
              segments + " segments with " + extents + " extents collected;",
          "* Change the default tablespace of HR to TOOLS The user HR creates its objects in the tablespace USERS, "
          "which holds " +
              hr + " segments of HR beside",
          std::string("(CUSTOMER_ID, ORDER_DATE) The workload compares CUSTOMER_ID of OE.ORDERS with \"=\" in "
                      "statements that run"),
          std::string("finds the few rows of one value. The most frequent of those statements orders the rows by "
                      "ORDER_DATE")})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    EXPECT_NE(first.find("other schemas (OE"), std::string::npos) << first;
    EXPECT_EQ(first.find("No recommendations"), std::string::npos);
    // USERS' reason tells what its present default storage does, then what
    // the proposed one does.
    EXPECT_EQ(Text("SELECT ZE_NUM_ATTR_05 || ' ' || ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_ID = " + users), "1 50");
    EXPECT_NE(first.find("the largest to " +
                         std::to_string(Number("SELECT MAX(ZE_NUM_ATTR_04) FROM ZE_OBJECT WHERE "
                                               "ZE_TYPE = 501 AND ZE_PARENT = " +
                                               users)) +
                         " extents. USERS now gives new segments MINEXTENTS 1 and PCTINCREASE 50: one extent at "
                         "creation, and every further extent 50 percent larger than the one before, so that a "
                         "growing segment takes ever larger extents. MINEXTENTS 2 and PCTINCREASE 10 give two "
                         "extents at creation and every further extent 10 percent larger than the one before"),
              std::string::npos)
        << first;

    // Without statistics samples, grown segments, other schemas beside HR or
    // a workload the same rules find nothing to rest a change on.
    Sql("DELETE FROM ZE_INSTANCE_STATS");
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_04 = 1 WHERE ZE_TYPE = 501");
    Sql("UPDATE ZE_OBJECT SET ZE_STR_ATTR_02 = 'HR' WHERE ZE_TYPE = 501");
    Sql("UPDATE ZE_REQUEST SET ZE_ABS_FREQ = 0");
    const std::string second = report("second");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = " + session), 0);
    EXPECT_NE(second.find("No recommendations: the open_cursors parameter of the instances (1), the default storage "
                          "of USERS, the default tablespace of HR and the statements of the workload (" +
                          std::to_string(Number("SELECT COUNT(DISTINCT R.ZE_SQL_ID) FROM ZE_REQUEST R, ZE_OBJECT O "
                                                "WHERE R.ZE_TUNE = " +
                                                session +
                                                " AND R.ZE_SQL_ID > 0 AND O.ZE_ID = R.ZE_REQUEST AND "
                                                "(O.ZE_STATUS & 1) = 0")) +
                          ")"),
              std::string::npos)
        << second;
}

// Proposal names are cut to 27 characters before "_IX": two columns of one
// long-named table whose names agree that far both get their index, the
// second with a number that keeps the names of the run apart. The table
// holds 1,000 rows of distinct values, so that both columns are worth one.
TEST_F(RoadTest, ProposalNamesCutAlikeAreMadeUniqueInTheRun)
{
    const std::string work = CopyDemo("long");
    ASSERT_FALSE(work.empty());
    TargetSql("CREATE TABLE OE.CUSTOMER_ORDER_HISTORY_ARCHIVE (CUSTOMER_ID_PRIMARY NUMBER, "
              "CUSTOMER_ID_SECONDARY NUMBER)",
              "long");
    TargetSql("INSERT INTO OE.CUSTOMER_ORDER_HISTORY_ARCHIVE SELECT N, N FROM SYS.CVN_N WHERE N <= 1000", "long");
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/long.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'LONG';\nAPPLICATION 'HISTORY' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_PRIMARY' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT 1 FROM OE.CUSTOMER_ORDER_HISTORY_ARCHIVE WHERE CUSTOMER_ID_PRIMARY = :1;\n"
                          "REQUEST 'BY_SECONDARY' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT 1 FROM OE.CUSTOMER_ORDER_HISTORY_ARCHIVE WHERE CUSTOMER_ID_SECONDARY = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "LONG", "long", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    ClearMessages();
    const Thrown t = WithExampleRules([&] { road->Analyse(); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(PendingIds(), std::vector<long>{});
    EXPECT_EQ(
        ProposedIndexColumns(road->Database()),
        "CUSTOMER_ORDER_HISTORY_ARCH_IX:CUSTOMER_ID_PRIMARY,CUSTOMER_ORDER_HISTORY_AR_2_IX:CUSTOMER_ID_SECONDARY");
}

// What a workload judged statement by statement asks for: per statement
// the index that finds its rows, not one on every column it compares. Each
// request runs 50 times a day unless it says otherwise:
//  - last and first name beside the index on (CUST_LAST_NAME,
//    CUST_FIRST_NAME): the statement has its index, nothing;
//  - ACCOUNT_MGR_ID (20 values) AND CUST_EMAIL (5,000): CUST_EMAIL alone;
//    ACCOUNT_MGR_ID only for the 20 a day that compare it alone;
//  - an AND beside an OR whose other branch (CITY LIKE) reads the whole
//    table: nothing;
//  - EMPLOYEES (200 rows) and CATEGORIES (25 rows): too small for an index;
//  - CUSTOMER_ID AND the primary key ORDER_ID (a key lookup, 100 a day) is
//    not counted: CUSTOMER_ID's statements run 30 times a day, and the
//    reason says nothing of reading the whole table.
TEST_F(RoadTest, EachStatementGetsTheOneIndexThatFindsItsRows)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/judged.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'JUDGED';\nAPPLICATION 'SHOP' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_NAME' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_LAST_NAME = :1 AND CUST_FIRST_NAME = :2;\n"
                          "REQUEST 'MANAGER_AND_EMAIL' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE ACCOUNT_MGR_ID = :1 AND CUST_EMAIL = :2;\n"
                          "REQUEST 'BY_MANAGER' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE ACCOUNT_MGR_ID = :1;\n"
                          "REQUEST 'CREATED_OR_CITY' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE (CREATED = :1 AND CREDIT_LIMIT > :2) "
                          "OR CITY LIKE :3;\n"
                          "REQUEST 'HIRED_ON' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT LAST_NAME FROM HR.EMPLOYEES WHERE HIRE_DATE = :1;\n"
                          "REQUEST 'CATEGORY' FREQUENCY 50 IMPORTANCE 5\n"
                          "SELECT CATEGORY_ID FROM OE.CATEGORIES WHERE CATEGORY_NAME = :1;\n"
                          "REQUEST 'KEY_LOOKUP' FREQUENCY 100 IMPORTANCE 5\n"
                          "SELECT ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = :1 AND ORDER_ID = :2;\n"
                          "REQUEST 'CUSTOMER_ORDERS' FREQUENCY 30 IMPORTANCE 5\n"
                          "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "JUDGED", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/judged.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()),
              "CUSTOMERS_ACCOUNT_MGR_ID_IX:ACCOUNT_MGR_ID,CUSTOMERS_CUST_EMAIL_IX:CUST_EMAIL,"
              "ORDERS_CUSTOMER_ID_IX:CUSTOMER_ID");
    for (const char* expected : {"ACCOUNT_MGR_ID of OE.CUSTOMERS with \"=\" in statements that run 20 times a day",
                                 "CUST_EMAIL of OE.CUSTOMERS with \"=\" in statements that run 50 times a day",
                                 "CUSTOMER_ID of OE.ORDERS with \"=\" in statements that run 30 times a day"})
        EXPECT_NE(reasons.find(expected), std::string::npos) << expected << "\n" << reasons;
    EXPECT_EQ(reasons.find("whole table"), std::string::npos) << reasons;
}

// open_cursors is raised only where the busiest session of the statistics
// samples comes near the setting (below four times its peak), to four
// times the peak rounded up to 50, at least 100; it is never lowered, and a
// setting that is no number is left alone. HR's default tablespace changes
// only with a quota of HR to carry over to it.
TEST_F(RoadTest, OpenCursorsIsRaisedOnlyNearThePeakAndHRMovesOnlyWithAQuota)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "CURSORS", "demo", {});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    const std::string instance = std::to_string(road->Instances().at(0));
    const auto said = [&](const char* attribute) {
        return Text("SELECT IFNULL(MIN(ZE_RECOMMENDATION), 'none') FROM ZE_VALIDATE WHERE ZE_ID = " + session +
                    " AND ZE_ATTRIBUTE_NAME = '" + attribute + "'");
    };
    const struct {
        const char* setting;
        long peak;
        const char* recommended;
    } cases[] = {{"50", 14, "100"},  {"500", 14, ""},   {"100", 14, ""},
                 {"100", 30, "150"}, {"40", 60, "250"}, {"DEFAULT", 60, ""}};
    for (const auto& c : cases) {
        Sql("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE = '" + std::string(c.setting) +
            "' WHERE ZE_NAME = 'open_cursors' AND ZE_INSTANCE = " + instance);
        Sql("UPDATE ZE_INSTANCE_STATS SET ZE_MAX_OPEN_CURSORS = " + std::to_string(c.peak) +
            " WHERE ZE_INSTANCE = " + instance);
        const Thrown t = WithExampleRules([&] { road->Analyse(); });
        ASSERT_EQ(t.status, 0) << PendingText(0);
        EXPECT_EQ(said("open_cursors"),
                  *c.recommended ? "Change open_cursors to " + std::string(c.recommended) + " on the instance direct"
                                 : std::string("none"))
            << c.setting << " " << c.peak;
    }
    EXPECT_EQ(said("default tablespace"), "Change the default tablespace of HR to TOOLS");
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 507 AND ZE_PARENT = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 506 "
        "AND ZE_NAME = 'HR' AND ZE_PARENT = " +
        std::to_string(road->Database()) + ")");
    const Thrown t = WithExampleRules([&] { road->Analyse(); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(said("default tablespace"), "none");
}

// A generated name that the schema holds already for an unrelated index
// takes the next free number; the needed index is proposed all the same.
TEST_F(RoadTest, AProposalNamedLikeAnIndexOfTheTargetTakesTheNextFreeName)
{
    const std::string work = CopyDemo("taken");
    ASSERT_FALSE(work.empty());
    TargetSql("CREATE INDEX OE.CUSTOMERS_CUST_EMAIL_IX ON OE.CUSTOMERS (COUNTRY_ID)", "taken");
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/taken.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'TAKEN';\nAPPLICATION 'MAIL' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'BY_EMAIL' FREQUENCY 20 IMPORTANCE 5\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "TAKEN", "taken", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    ClearMessages();
    const Thrown t = WithExampleRules([&] { road->Analyse(); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(PendingIds(), std::vector<long>{});
    EXPECT_EQ(ProposedIndexColumns(road->Database()), "CUSTOMERS_CUST_EMAIL_2_IX:CUST_EMAIL");
}

// Every recommendation of the example analysis may be rejected, and the
// implementation files leave a rejected one out: one proposed index, the
// tablespace's storage and the user's tablespace rejected, the index file
// holds the other index alone and no tablespace or user file is planned.
TEST_F(RoadTest, ARejectedRecommendationIsLeftOutOfTheImplementationFiles)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "REJECT", "demo", {ZETUNE_WORKLOAD});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    const Thrown analysed = WithExampleRules([&] { road->Analyse(); });
    ASSERT_EQ(analysed.status, 0) << PendingText(0);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = " + session), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = " + session + " AND (ZE_STATUS & 65536) = 0"), 0);
    Sql("UPDATE ZE_VALIDATE SET ZE_STATUS = ZE_STATUS | 1 WHERE ZE_ID = " + session +
        " AND (ZE_OBJECT_TYPE IN (500, 506) OR ZE_OBJECT_ID = (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 408 "
        "AND ZE_NAME = 'ORDER_ITEMS_PRODUCT_ID_IX'))");
    const std::string out = m_dir + "/rejected";
    std::filesystem::create_directory(out);
    std::vector<std::string> files;
    const Thrown implemented = Catch([&] { files = road->Implement(out); });
    ASSERT_EQ(implemented.status, 0) << PendingText(0);
    ASSERT_EQ(files, (std::vector<std::string>{"DEMO_idx.sql", "init_DEMO.ora"}));
    const std::string indexes = ReadFile(out + "/DEMO_idx.sql");
    EXPECT_NE(indexes.find("CREATE INDEX OE.ORDERS_CUSTOMER_ID_IX"), std::string::npos) << indexes;
    EXPECT_EQ(indexes.find("ORDER_ITEMS_PRODUCT_ID_IX"), std::string::npos) << indexes;
}

// One running instance reached directly and through DEMOLINK is judged once:
// the collection records the same identity for both instance objects, and
// the analysis recommends open_cursors once, on the instance reached
// directly, whose reason names the other way; so one parameter file is
// written. A copy of the instance started at another time is a running
// instance of its own, with its own recommendation and file.
TEST_F(RoadTest, AnInstanceReachedTwoWaysGetsOneParameterRecommendation)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const Thrown collected = CollectDemo();
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const auto identity = [](long instance) {
        return Text("SELECT IFNULL(ZE_STR_ATTR_07, '') FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(instance));
    };
    EXPECT_NE(identity(m_direct), "");
    EXPECT_EQ(identity(m_linked), identity(m_direct));
    const auto findings = [](ZETU_Road& road) {
        return Text("SELECT GROUP_CONCAT(ZE_RECOMMENDATION, '; ') FROM (SELECT ZE_RECOMMENDATION FROM ZE_VALIDATE "
                    "WHERE ZE_ATTRIBUTE_NAME = 'open_cursors' AND ZE_ID = " +
                    std::to_string(road.Session()) + " ORDER BY ZE_RECOMMENDATION)");
    };
    const std::string reasons = AnalysedReport(m_road, m_dir + "/two_ways.lis");
    EXPECT_EQ(findings(m_road), "Change open_cursors to 100 on the instance direct");
    EXPECT_NE(reasons.find("The instance linked reaches the same running instance as direct"), std::string::npos)
        << reasons;
    const std::string out = m_dir + "/two_ways";
    std::filesystem::create_directory(out);
    std::vector<std::string> files;
    const Thrown implemented = Catch([&] { files = m_road.Implement(out); });
    ASSERT_EQ(implemented.status, 0) << PendingText(0);
    EXPECT_EQ(files, (std::vector<std::string>{"DEMO_ts.sql", "DEMO_usr.sql", "init_DEMO.ora"}));

    ASSERT_FALSE(CopyDemo("restarted").empty());
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = VALUE + 1 WHERE KEY = 'STARTUP TIME - SECONDS'", "restarted");
    ZETU_Road two;
    const Thrown apart = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        two.NewSession("APART", {{"direct", Target("demo")}, {"restarted", Target("restarted")}});
        two.Collect();
        txn.Commit();
    });
    ASSERT_EQ(apart.status, 0) << PendingText(0);
    EXPECT_NE(identity(two.Instances().at(1)), identity(two.Instances().at(0)));
    const std::string separate = AnalysedReport(two, m_dir + "/apart.lis");
    EXPECT_EQ(
        findings(two),
        "Change open_cursors to 100 on the instance direct; Change open_cursors to 100 on the instance restarted");
    EXPECT_EQ(separate.find("the same running instance"), std::string::npos) << separate;
    const std::string apart_out = m_dir + "/apart";
    std::filesystem::create_directory(apart_out);
    const Thrown written = Catch([&] { files = two.Implement(apart_out); });
    ASSERT_EQ(written.status, 0) << PendingText(0);
    EXPECT_EQ(files,
              (std::vector<std::string>{"DEMO_ts.sql", "DEMO_usr.sql", "init_DEMO.ora", "init_DEMO_restarted.ora"}));
}

// Three workloads as administrators write them (tests/data: the order desk's
// hourly and per-shift OLTP, the back office's daily to yearly programs
// with HR's, the analysts' IN lists, OR chains and joins), each on a copy
// of the demo instance: the analysis recommends exactly what the example
// rules' criteria give, worked out by hand from the files' frequencies and
// the demo's tables (see each file's case below); the printed files, run on
// the copy, leave a next collection and analysis nothing to recommend.
TEST_F(RoadTest, HandWrittenWorkloadsGetWhatTheCriteriaGiveAndNothingOnceApplied)
{
    const std::string common = "Change open_cursors to 100 on the instance direct|"
                               "Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10|"
                               "Change the default tablespace of HR to TOOLS";
    const struct {
        const char* file;
        const char* indexes;
    } cases[] = {
        // CUST_EMAIL: 480 + 120 a day by the hour (beside ACCOUNT_MGR_ID's
        // 20 values) and 150 under an OR with CUSTOMER_ID; CUSTOMER_ID 288
        // a day ordered by ORDER_DATE (not with ORDER_ID, the key; with the
        // 3 values of ORDER_STATUS it counts); PRODUCT_ID of the lines 18 a
        // day where the other lines are sought (not where the lines of one
        // order join PRODUCTS). Nothing for the names and (COUNTRY_ID, CITY)
        // the indexes cover, CITY under an OR with a LIKE, the small tables.
        {"order_desk.kwf",
         "Create the index CUSTOMERS_CUST_EMAIL_IX on OE.CUSTOMERS (CUST_EMAIL)|"
         "Create the index ORDERS_CUSTOMER_ID_IX on OE.ORDERS (CUSTOMER_ID, ORDER_DATE)|"
         "Create the index ORDER_ITEMS_PRODUCT_ID_IX on OE.ORDER_ITEMS (PRODUCT_ID)"},
        // CREDIT_LIMIT (40 values) 1,000 a quarter, 10.95 a day; SALES_REP_ID
        // 100 a week, 14.29 a day; SALES_HISTORY's PRODUCT_ID 320 a month,
        // 10.51 a day (not beside SALE_DATE, which an index leads with).
        // Below 10 a day: CREATED 800 a quarter, ACCOUNT_MGR_ID 3,000 a
        // year, ORDERS' CUSTOMER_ID 4 a month. HR's tables are small.
        {"back_office.kwf",
         "Create the index CUSTOMERS_CREDIT_LIMIT_IX on OE.CUSTOMERS (CREDIT_LIMIT)|"
         "Create the index ORDERS_SALES_REP_ID_IX on OE.ORDERS (SALES_REP_ID, ORDER_DATE)|"
         "Create the index SALES_HISTORY_PRODUCT_ID_IX on SALES.SALES_HISTORY (PRODUCT_ID, "
         "SALE_DATE)"},
        // CITY's IN lists 42 a day; CUST_EMAIL 21 under an OR with the
        // indexed CUST_LAST_NAME; ACCOUNT_MGR_ID 12 a day joined to ORDERS,
        // whose CUSTOMER_ID the join and the OR chains (30 a day, the most
        // frequent ordered by ORDER_DATE) ask for; the lines' PRODUCT_ID 14
        // a day. Nothing for CREATED beside an OR with a LIKE, SALES_REP_ID
        // under an OR with ORDER_MODE (2 values) and 8.2 a day in the yearly
        // program, CREATED 60 a week.
        {"analysts.kwf",
         "Create the index CUSTOMERS_ACCOUNT_MGR_ID_IX on OE.CUSTOMERS (ACCOUNT_MGR_ID)|"
         "Create the index CUSTOMERS_CITY_IX on OE.CUSTOMERS (CITY)|"
         "Create the index CUSTOMERS_CUST_EMAIL_IX on OE.CUSTOMERS (CUST_EMAIL)|"
         "Create the index ORDERS_CUSTOMER_ID_IX on OE.ORDERS (CUSTOMER_ID, ORDER_DATE)|"
         "Create the index ORDER_ITEMS_PRODUCT_ID_IX on OE.ORDER_ITEMS (PRODUCT_ID)"},
    };
    const auto recommended = [](ZETU_Road& road) {
        return Text("SELECT IFNULL(GROUP_CONCAT(ZE_RECOMMENDATION, '|'), 'none') FROM (SELECT ZE_RECOMMENDATION "
                    "FROM ZE_VALIDATE WHERE ZE_ID = " +
                    std::to_string(road.Session()) + " ORDER BY ZE_RECOMMENDATION)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string kwf = std::string(ZETUNE_TEST_DATA) + "/" + c.file;
        const std::string name = std::filesystem::path(c.file).stem().string();
        const std::string work = CopyDemo(name);
        ASSERT_FALSE(work.empty());
        std::unique_ptr<ZETU_Road> road;
        ZEDB_ConnectionMgr::DisconnectRepository();
        const Thrown collected = CollectWithWorkload(road, name, name.c_str(), {kwf});
        ASSERT_EQ(collected.status, 0) << PendingText(0);
        // Every request of the file fits the collected schemas (the view
        // requests the import adds for the views they read apart).
        const std::string text = ReadFile(kwf);
        long written = 0;
        for (std::size_t at = text.find("\n    REQUEST '"); at != std::string::npos;
             at = text.find("\n    REQUEST '", at + 1))
            ++written;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_REQUEST R, ZE_OBJECT O WHERE R.ZE_TUNE = " +
                         std::to_string(road->Session()) +
                         " AND O.ZE_ID = R.ZE_REQUEST AND (O.ZE_STATUS & 1) = 0 AND O.ZE_NAME NOT LIKE 'ZE$VIEW%'"),
                  written);
        const std::string out = m_dir + "/" + name;
        const std::vector<std::string> files = AnalysedFiles(*road, out);
        EXPECT_EQ(recommended(*road), common + "|" + c.indexes);
        ASSERT_EQ(files, (std::vector<std::string>{"DEMO_ts.sql", "DEMO_usr.sql", "DEMO_idx.sql", "init_DEMO.ora"}));
        ApplyFiles(work, out, files);
        std::unique_ptr<ZETU_Road> again;
        ZEDB_ConnectionMgr::DisconnectRepository();
        const Thrown recollected = CollectWithWorkload(again, name + "_again", name.c_str(), {kwf});
        ASSERT_EQ(recollected.status, 0) << PendingText(0);
        EXPECT_EQ(AnalysedFiles(*again, out + "/later"), std::vector<std::string>{});
        EXPECT_EQ(recommended(*again), "none");
    }
}

// A statement with more predicates than its analysis holds (an ORM's chain
// of 512 OR'ed comparisons) is left out of the analysis by its request's
// name, without rows, and the rest of the workload is analysed. The
// analysis report says so too, with the request and why.
TEST_F(RoadTest, AStatementWithTooManyPredicatesIsLeftOutByName)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::string chain = "SELECT CUST_LAST_NAME FROM OE.CUSTOMERS WHERE CUSTOMER_ID = 0";
    for (int i = 1; i < 512; ++i)
        chain += " OR CUSTOMER_ID = " + std::to_string(i);
    const std::string kwf = m_dir + "/orm.kwf";
    std::ofstream(kwf) << "WORKLOAD FOR TUNING_SESSION 'ORM';\nAPPLICATION 'ORM' IMPORTANCE 5;\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1 IMPORTANCE 5;\n"
                          "TRANSACTION 'FIND' FREQUENCY 1 IMPORTANCE 5;\n"
                          "REQUEST 'OR_CHAIN' FREQUENCY 20 IMPORTANCE 5\n"
                       << chain << ";\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "ORM", "demo", {ZETUNE_WORKLOAD, kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    ClearMessages();
    const std::string report = AnalysedReport(*road, m_dir + "/orm.lis");
    EXPECT_NE(report.find("The analysis leaves out request OR_CHAIN: its statement has more than "
                          "1023 predicates"),
              std::string::npos)
        << report;
    EXPECT_EQ(PendingIds(), std::vector<long>{7165});
    EXPECT_NE(PendingText(0).find("OR_CHAIN"), std::string::npos) << PendingText(0);
    EXPECT_NE(PendingText(0).find("predicates"), std::string::npos) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    EXPECT_EQ(Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " + session), 2);
    // No row of the chain is left; the other statements have theirs.
    const std::string chain_id =
        "(SELECT R.ZE_SQL_ID FROM ZE_REQUEST R, ZE_OBJECT O WHERE O.ZE_ID = R.ZE_REQUEST AND O.ZE_NAME = 'OR_CHAIN')";
    for (const char* table : {"ZE_SQL_EXPRESSION", "ZE_SQL_CONTEXT", "ZE_SQL_WHERE_COLUMN", "ZE_SQL_SELECT_COLUMN"})
        EXPECT_EQ(Number(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ZE_SQL_ID = " + chain_id), 0) << table;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE V, ZE_OBJECT O WHERE V.ZE_ID = " + session +
                     " AND O.ZE_ID = V.ZE_OBJECT_ID AND O.ZE_NAME = 'ORDERS_CUSTOMER_ID_IX'"),
              1);
}

// Names that need quoting reach the target as they are: a tablespace
// recommended for creation with a blank in its name and a quote in its
// datafile's, and a new user with a quota on it and an initial password
// holding both quote kinds; the generated scripts run with cvnadm, the
// target's dictionary shows the names unchanged and the user logs on with
// that password.
TEST_F(RoadTest, QuotedNamesGiveScriptsThatRunOnTheTarget)
{
    const std::string work = CopyDemo("work");
    ASSERT_FALSE(work.empty());
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string datafile = m_dir + "/o'brien.dbf";
    ZETU_Road road;
    const Thrown prepared = Catch([&] {
        Connect();
        ZERC_RepControl control;
        control.Validate();
        ZEDB_ReadWriteRepositoryTxn txn;
        road.NewSession("QUOTED", {{"direct", Target("work")}});
        road.Collect();
        ZETS_CvnTablespace tablespace;
        tablespace.Parent(road.Database());
        tablespace.Name(ZEST_String("my ts"));
        tablespace.Status(0x8);
        tablespace.Flags(0x5);
        auto* file = new ZEDF_CvnDatafile;
        file->Full_datafile_name(ZEST_String(datafile.c_str()));
        file->Size(512);
        tablespace.Datafiles()->Append(file);
        tablespace.Insert();
        ZEDBU_CvnDbUser user;
        user.Parent(road.Database());
        user.Name(ZEST_String("NEWCOMER"));
        user.Status(0x8);
        user.Default_ts_name(ZEST_String("my ts"));
        user.Temporary_ts_name(ZEST_String("TEMP"));
        auto* quota = new ZEDBU_CvnDbUserQuota;
        quota->Tablespace_name(ZEST_String("my ts"));
        quota->Max_Bytes(256);
        user.Quotas()->Append(quota);
        user.Insert();
        txn.Commit();
    });
    ASSERT_EQ(prepared.status, 0) << PendingText(0);
    const std::string out = m_dir + "/implementation";
    std::filesystem::create_directory(out);
    std::vector<std::string> files;
    setenv("dbuser_init_pw", "it's \"new\"", 1);
    const Thrown t = WithRuleFile(m_dir, "", [&] {
        road.Analyse();
        files = road.Implement(out);
    });
    unsetenv("dbuser_init_pw");
    ASSERT_EQ(t.status, 0) << PendingText(0);
    ASSERT_EQ(files, (std::vector<std::string>{"DEMO_ts.sql", "DEMO_usr.sql"}));
    // A datafile the target does not have yet carries a size placeholder the
    // administrator fills in.
    std::string script = ReadFile(out + "/DEMO_ts.sql");
    const std::size_t size = script.find(" SIZE <size>");
    ASSERT_NE(size, std::string::npos) << script;
    std::ofstream(out + "/DEMO_ts.sql") << script.replace(size, 12, " SIZE 1024K");
    for (const std::string& file : files) {
        const std::string log = m_dir + "/" + file + ".log";
        EXPECT_EQ(RunProgram({CVNADM_PATH, "run", work, out + "/" + file}, {}, log), 0)
            << ReadFile(out + "/" + file) << ReadFile(log);
    }
    ZEDB_Connection target;
    target.Open(nullptr, ZEST_String("system/manager@work"));
    const auto first = [&](const char* sql) {
        ZEST_String value;
        ZEDB_Values results{&value};
        ReadOnlyOn txn(target);
        txn.Select(ZEST_String(sql), nullptr, results);
        txn.Commit();
        return std::string(value.View());
    };
    EXPECT_EQ(first("SELECT FILE_NAME FROM SYS.DBA_DATA_FILES WHERE TABLESPACE_NAME = 'my ts'"), datafile);
    EXPECT_EQ(first("SELECT DEFAULT_TABLESPACE FROM SYS.DBA_USERS WHERE USERNAME = 'NEWCOMER'"), "my ts");
    EXPECT_EQ(first("SELECT TO_CHAR(MAX_BYTES) FROM SYS.DBA_TS_QUOTAS WHERE USERNAME = 'NEWCOMER'"), "524288");
    // The new user logs on with the initial password.
    ZEDB_Connection newcomer;
    const Thrown logon = Catch([&] { newcomer.Open(nullptr, ZEST_String("NEWCOMER/it's \"new\"@work")); });
    EXPECT_EQ(logon.status, 0) << PendingText(0);
}

namespace {

// The first column of the first row of sql on the target database of the
// service, through a log-on of its own.
long TargetNumber(const std::string& sql, const std::string& service = "demo")
{
    ZEDB_Connection other;
    other.Open(nullptr, ZEST_String(("system/manager@" + service).c_str()));
    ZEVA_Int n(-999);
    ReadOnlyOn txn(other);
    txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
    txn.Commit();
    return n.Int();
}

// The kinds of a schema the road collects: the repository's type codes and
// the dictionary's object types.
struct Kind {
    long type;
    const char* dictionary;
};
constexpr Kind kSchemaKinds[] = {{401, "'TABLE', 'VIEW'"}, {408, "'INDEX'"},    {413, "'CLUSTER'"},
                                 {414, "'SEQUENCE'"},      {416, "'FUNCTION'"}, {504, "'SYNONYM'"}};

class SchemaRoadTest : public RoadTest {
protected:
    // The schemas the session's database holds, by name, each with its
    // count per kind and its tables' rows, then the public synonyms; what
    // the dictionary of the service lists in the same form when from_target.
    std::string Figures(long database, bool from_target = false, const std::string& service = "demo")
    {
        std::string owners = Text("SELECT GROUP_CONCAT(ZE_NAME, ' ') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE "
                                  "ZE_TYPE = 400 AND ZE_PARENT = " +
                                  std::to_string(database) + " ORDER BY ZE_NAME)");
        std::string s;
        std::istringstream names(owners);
        for (std::string owner; names >> owner;) {
            const std::string schema =
                std::to_string(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = '" + owner +
                                      "' AND ZE_PARENT = " + std::to_string(database)));
            s += owner + ":";
            for (const Kind& k : kSchemaKinds) {
                s += " " + std::to_string(k.type) + "=" +
                    std::to_string(from_target ? TargetNumber("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = '" +
                                                                  owner + "' AND OBJECT_TYPE IN (" + k.dictionary + ")",
                                                              service)
                                               : Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + schema +
                                                        " AND ZE_TYPE = " + std::to_string(k.type)));
            }
            s += "\n";
        }
        s += "public synonyms=" +
            std::to_string(from_target
                               ? TargetNumber("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'PUBLIC'", service)
                               : Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 505 AND ZE_PARENT = " +
                                        std::to_string(database)));
        return s;
    }

    // The rows of a table as the session collected them.
    long CollectedRows(long database, const std::string& owner, const std::string& table)
    {
        return Number("SELECT t.ZE_CARD FROM ZE_TABLE t, ZE_OBJECT o, ZE_OBJECT s WHERE o.ZE_ID = t.ZE_TABLE AND "
                      "o.ZE_NAME = '" +
                      table + "' AND s.ZE_ID = o.ZE_PARENT AND s.ZE_NAME = '" + owner +
                      "' AND s.ZE_PARENT = " + std::to_string(database));
    }

    // Every table of the repository that holds rows, with its count.
    std::string RowCounts()
    {
        std::string s;
        for (const char* t : {"ZE_OBJECT", "ZE_TUNING_SESSION", "ZE_TABLE", "ZE_COLUMN", "ZE_CONSTRAINT",
                              "ZE_CONSTRAINT_COLUMN", "ZE_INDEX", "ZE_INDEX_COLUMN", "ZE_CLUSTER", "ZE_CLUSTER_COLUMN",
                              "ZE_TABLESPACE", "ZE_INSTANCE_PARAMS", "ZE_INSTANCE_STATS", "ZE_INSTANCE_SORT_STATS",
                              "ZE_INSTANCE_STATS_BEGIN", "ZE_USER_RULE", "ZE_VALIDATE", "ZE_JOURNAL"})
            s += std::string(t) + "=" + std::to_string(Number(std::string("SELECT COUNT(*) FROM ") + t)) + " ";
        return s;
    }

    // The repository's objects that match where.
    static long Objects(const std::string& where) { return Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE " + where); }

    // A new session whose first instance (the one the database and schema
    // steps read through) is the direct one or the link, collected and
    // committed. Returns its database.
    long CollectedSession(const char* name, bool linked, const char* service = "demo")
    {
        ZETU_Road road;
        ZEOB_Instance direct = Target(service);
        ZEOB_Instance link = Target("", "DEMOLINK");
        if (linked)
            road.NewSession(name, {{"linked", link}, {"direct", direct}});
        else
            road.NewSession(name, {{"direct", direct}, {"linked", link}});
        ZEDB_ReadWriteRepositoryTxn txn;
        road.Collect();
        txn.Commit();
        m_session = road.Session();
        return road.Database();
    }
};

}  // namespace

// Every schema of the target and the database-wide group, through the
// collection driver, once directly and once through the link: the same
// objects as the dictionary lists, the tool's own row counts, the
// navigator's folders, the schema and public-synonym sections of the session
// data report; deleting a session removes every row it owned.
TEST_F(SchemaRoadTest, EverySchemaDirectlyAndThroughTheLinkThenTheSessionDeleted)
{
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "demolink", "demo", "system", DemoInstance::Password(), &error), CVN_OK) << error;
    const std::string before = RowCounts();
    long direct = -999, linked = -999, direct_session = -999, linked_session = -999;
    const Thrown t = Catch([&] {
        direct = CollectedSession("DIRECT", false);
        direct_session = m_session;
        linked = CollectedSession("LINKED", true);
        linked_session = m_session;
    });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    const std::string expected = Figures(direct, true);
    // The application owners are the schemas: neither PUBLIC nor the
    // dictionary's own owners, as an administrator's collection leaves them.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ' ') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND "
                   "ZE_PARENT = " +
                   std::to_string(direct) + " ORDER BY ZE_NAME)"),
              "HR OE SALES");
    EXPECT_GT(TargetNumber("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'SYS'"), 0);
    EXPECT_EQ(Figures(direct), expected);
    EXPECT_EQ(Figures(linked), expected);
    // The tool's own statistics: the rows of a table as the target counts them.
    const long orders = TargetNumber("SELECT COUNT(*) FROM OE.ORDERS");
    ASSERT_GT(orders, 0);
    EXPECT_EQ(CollectedRows(direct, "OE", "ORDERS"), orders);
    EXPECT_EQ(CollectedRows(linked, "OE", "ORDERS"), orders);
    // Nothing is left marked incomplete, and the schema date is recorded.
    EXPECT_EQ(Objects("ZE_TYPE = 400 AND (ZE_STATUS & 256) <> 0"), 0);
    for (long session : {direct_session, linked_session}) {
        ZEOB_Tunesession s;
        s.Id(session);
        s.SelectById();
        EXPECT_EQ(s.Status() & 0x100, 0);
        EXPECT_NE(std::string(s.SchemaCollDate().View()), std::string(ZEDT_Date::MissingDateText().View()));
    }

    // The navigator: the database's folders, then a schema's, counted.
    ZEDM_Directory root;
    std::unique_ptr<ZEDM_Directory> database(root.CreateDirObject(ZE_K_OBJ_DATABASE, direct));
    database->LoadChildren();
    std::map<long, long> folders;
    for (const ZELI_ListEntry* e = database->Children()->Head(); e != nullptr; e = e->Next())
        folders[static_cast<ZEDM_Directory*>(e->Element())->Id()] = static_cast<ZEDM_Directory*>(e->Element())->Count();
    EXPECT_EQ(folders[ZE_K_OBJ_LSCHEMA], Objects("ZE_TYPE = 400 AND ZE_PARENT = " + std::to_string(direct)));
    EXPECT_EQ(folders[ZE_K_OBJ_PUBLIC_SYNONYM],
              TargetNumber("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'PUBLIC'"));
    std::unique_ptr<ZEDM_Directory> oe(root.CreateDirObject(
        ZE_K_OBJ_LSCHEMA,
        Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE' AND ZE_PARENT = " +
               std::to_string(direct))));
    oe->LoadChildren();
    std::string counted;
    for (const ZELI_ListEntry* e = oe->Children()->Head(); e != nullptr; e = e->Next()) {
        auto* folder = static_cast<ZEDM_Directory*>(e->Element());
        counted += std::to_string(folder->Id()) + "=" + std::to_string(folder->Count()) + " ";
    }
    const auto dictionary = [](const char* type) {
        return std::to_string(TargetNumber(
            "SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'OE' AND OBJECT_TYPE = '" + std::string(type) + "'"));
    };
    EXPECT_EQ(counted,
              "401=" + dictionary("TABLE") + " 407=" + dictionary("VIEW") + " 408=" + dictionary("INDEX") +
                  " 413=" + dictionary("CLUSTER") + " 504=" + dictionary("SYNONYM") + " ");

    // The schema and public-synonym sections of the two sessions' data
    // reports are the same, apart from the session's name.
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = m_dir + "/schemas" + std::to_string(i) + ".lis";
        ZEOB_Tunesession s;
        s.Id(i == 0 ? direct_session : linked_session);
        s.SelectById();
        const Thrown r = Catch([&] {
            s.Session_Data_Report(ZEST_String(path.c_str()), ZEOB_K_REPORT_SCHEMAS | ZEOB_K_REPORT_PUBLIC_SYNONYMS);
        });
        ASSERT_EQ(r.status, 0) << PendingText(0);
        reports[i] =
            std::regex_replace(ReadFile(path), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d|DIRECT|LINKED)"), "*");
    }
    EXPECT_EQ(reports[0], reports[1]);
    for (const char* line : {"Schema report: HR", "Public synonyms", "ORDERS "})
        EXPECT_NE(reports[0].find(line), std::string::npos) << line;
    EXPECT_EQ(reports[0].find("Schema report: SYS"), std::string::npos);

    // Deleting the sessions removes every row they owned.
    const Thrown d = Catch([&] {
        for (long session : {direct_session, linked_session}) {
            ZEOB_Tunesession s;
            s.Id(session);
            s.SelectById();
            ZEDB_ReadWriteRepositoryTxn txn;
            s.Delete(0);
            txn.Commit();
        }
    });
    ASSERT_EQ(d.status, 0) << PendingText(0);
    EXPECT_EQ(RowCounts(), before);
}

// The target goes away in the middle of a schema (on a private copy): the
// run fails, and the repository is as it was before the collection (the
// interval commits of the tables collected so far wait for the caller's
// transaction): no schema, nothing marked incomplete.
TEST_F(SchemaRoadTest, ATargetGoingAwayInTheMiddleOfASchemaLeavesTheRepositoryAsItWas)
{
    CopyDemo("work");
    setenv("commit_interval", "2", 1);
    static bool s_dropped = false;
    s_dropped = false;
    const Thrown made = Catch([&] { m_road.NewSession("WORK", {{"direct", Target("work")}}); });
    ASSERT_EQ(made.status, 0) << PendingText(0);
    const std::string before = RowCounts();
    zeut_set_wip([](const ZEST_String& text) {
        if (!s_dropped && text.View() == "Collecting table OE.ORDERS ...") {
            s_dropped = true;
            TargetSql("DROP VIEW SYS.DBA_TAB_COLUMNS", "work");
        }
    });
    const Thrown t = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        m_road.Collect();
        txn.Commit();
    });
    zeut_set_wip(nullptr);
    unsetenv("commit_interval");
    ClearMessages();
    ASSERT_TRUE(s_dropped);
    EXPECT_TRUE(t.database) << t.status;
    EXPECT_EQ(RowCounts(), before);
    EXPECT_EQ(Objects("ZE_TYPE = 400"), 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_road.Session())) & 0x100, 0);
}

// A definition file's name keeps a plain owner as it is; any other owner
// has every character outside letters, digits, "_", "$" and "#" replaced and
// the schema's id added, so no name leaves the directory and two owners that
// differ only in such characters get files of their own.
TEST(DefinitionFileName, UnsafeOwnersStayInsideTheDirectoryAndApart)
{
    const struct {
        const char* owner;
        long schema;
        const char* file;
    } cases[] = {
        {"OE", 7, "ROAD_1_OE.sql"},
        {"Sys$Owner#1_x", 7, "ROAD_1_Sys$Owner#1_x.sql"},
        {"../../etc/x", 7, "ROAD_1_______etc_x_7.sql"},
        {"A B", 8, "ROAD_1_A_B_8.sql"},
        {"A/B", 9, "ROAD_1_A_B_9.sql"},
        {"", 3, "ROAD_1__3.sql"},
        {"\xc3\x89T\xc3\x89", 4, "ROAD_1___T___4.sql"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zetu_definition_file_name("ROAD_1", c.schema, c.owner), c.file) << c.owner;
        // The volume file beside it.
        std::string volumes(c.file);
        volumes.replace(volumes.size() - 4, 4, ".vol");
        EXPECT_EQ(zetu_volume_file_name("ROAD_1", c.schema, c.owner), volumes) << c.owner;
    }
}

// The shared SQL area of each instance (the log-on and the link reach the
// same demo instance, whose area holds the demo workload and, once the
// collection has logged off, its reads) joins the shipped workload: an
// application per instance; the demo workload's texts with the executions
// the area counts; the tool's own statements skipped; the reads of the
// dictionary, which no collected schema holds, dropped.
TEST_F(RoadTest, TheSharedSqlAreaOfEachInstanceJoinsTheWorkload)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const Thrown t = CollectDemoWithWorkloadAndArea();
    ASSERT_EQ(t.status, 0) << PendingText(0);
    const std::string session = std::to_string(m_road.Session());
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ' ') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 701 AND "
                   "ZE_PARENT = " +
                   session + " ORDER BY ZE_NAME)"),
              "HR ORDER_ENTRY direct");
    // Both instance objects reach the demo instance: its area is read once,
    // through the first; the second says whose reading it shares.
    const auto& counts = m_road.SharedSqlCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].instance.View(), "linked");
    EXPECT_EQ(counts[1].same_as.View(), "direct");
    EXPECT_EQ(counts[1].read, 0);
    for (std::size_t i = 0; i < 1; ++i) {
        const auto& c = counts[i];
        SCOPED_TRACE(c.instance.View());
        EXPECT_EQ(c.instance.View(), "direct");
        EXPECT_EQ(c.same_as.View(), "");
        EXPECT_EQ(c.read, c.total);
        // The log-on sees the collection's reads: the tool's own skipped,
        // its reads of the dictionary left out as such.
        EXPECT_GT(c.own, 0);
        EXPECT_GT(c.dictionary, 0);
        EXPECT_LE(c.dropped, 1);
        EXPECT_EQ(c.failed, 0);
        EXPECT_EQ(c.invalid, 0);
        EXPECT_GE(c.Kept(), 14);
        EXPECT_EQ(c.Kept(), counts[0].Kept());
        const std::string application =
            std::to_string(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 701 AND ZE_PARENT = " + session +
                                  " AND ZE_NAME = '" + std::string(c.instance.View()) + "'"));
        const std::string requests = "SELECT R.ZE_ID FROM ZE_OBJECT R, ZE_OBJECT T, ZE_OBJECT P WHERE R.ZE_TYPE = 704 "
                                     "AND R.ZE_PARENT = T.ZE_ID AND T.ZE_PARENT = P.ZE_ID AND P.ZE_PARENT = " +
            application;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM (" + requests + ") X"), c.Kept());
        EXPECT_EQ(
            Number("SELECT COUNT(*) FROM ZE_SQL S, ZE_OBJECT R WHERE R.ZE_NUM_ATTR_04 = S.ZE_SQL_ID AND R.ZE_ID IN (" +
                   requests + ") AND S.ZE_STATEMENT LIKE 'SELECT /*ZE*/%'"),
            0);
        // The customer's orders, as often as the area counts them.
        const char* orders =
            "SELECT ORDER_ID, ORDER_DATE, ORDER_STATUS, ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = "
            ":1 ORDER BY ORDER_DATE DESC";
        EXPECT_EQ(Number("SELECT R.ZE_NUM_ATTR_02 FROM ZE_OBJECT R, ZE_SQL S WHERE R.ZE_NUM_ATTR_04 = S.ZE_SQL_ID AND "
                         "R.ZE_ID IN (" +
                         requests + ") AND S.ZE_STATEMENT = '" + orders + "'"),
                  TargetNumber(std::string("SELECT EXECUTIONS FROM V$SQLAREA WHERE SQL_TEXT = '") + orders + "'"));
    }
}

// A table created with an unquoted name of letters beyond ASCII is the
// table the target's dictionary shows: the target folds its ASCII letters
// alone (größe names GRößE), and so does the tool. A statement on it in the
// shared SQL area and in a workload file is kept, analysed against that
// table, and the index script indexes it, not the table "GRÖßE" beside it
// (was: the name folded as GRÖßE, the statements read against that table
// or, without it, dropped as not fitting the schemas).
TEST_F(RoadTest, AnUnquotedNameBeyondAsciiIsTheTableTheTargetFolds)
{
    const std::string work = CopyDemo("work");
    ASSERT_FALSE(work.empty());
    for (const char* sql :
         {"CREATE TABLE HR.größe (ID NUMBER, CODE NUMBER, LABEL VARCHAR2(10))",
          "CREATE TABLE HR.\"GRÖßE\" (ID NUMBER, CODE NUMBER, LABEL VARCHAR2(10))",
          "INSERT INTO HR.größe SELECT N, N, 'x' FROM SYS.CVN_N WHERE N <= 1000",
          "INSERT INTO HR.\"GRÖßE\" SELECT N, N, 'x' FROM SYS.CVN_N WHERE N <= 1000",
          "ANALYZE TABLE HR.größe COMPUTE STATISTICS", "ANALYZE TABLE HR.\"GRÖßE\" COMPUTE STATISTICS"})
        TargetSql(sql, "work");
    // The instance started today: the area's 30 lookups are a day's.
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = TO_NUMBER(TO_CHAR(SYSDATE, 'J')) WHERE KEY = 'STARTUP TIME - JULIAN'",
              "work");
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = 0 WHERE KEY = 'STARTUP TIME - SECONDS'", "work");
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(work, &error), CVN_OK) << error;
    {
        ZEDB_Connection target;
        target.Open(nullptr, ZEST_String("system/manager@work"));
        ReadOnlyOn txn(target);
        ZEVA_Int code(7);
        ZEST_String label("");
        for (int i = 0; i < 30; ++i)
            txn.Select(ZEST_String("SELECT LABEL FROM HR.größe WHERE CODE = :1"), ZEDB_Values{&code},
                       ZEDB_Values{&label});
        txn.Commit();
    }
    const std::string kwf = m_dir + "/grosse.kwf";
    std::ofstream(kwf) << "APPLICATION 'LABELS';\nBUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1;\n"
                          "TRANSACTION 'LOOKUP' FREQUENCY 1;\n"
                          "REQUEST 'BY_ID' FREQUENCY 50 SELECT LABEL FROM HR.größe WHERE ID = :1;\n";
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = Catch([&] {
        Connect();
        ZERC_RepControl control;
        control.Validate();
        road = CollectedRoad("FOLDED", Target("work"));
        ZEDB_ReadWriteRepositoryTxn txn;
        road->ImportWorkload(kwf);
        road->ImportSharedSql();
        txn.Commit();
    });
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string session = std::to_string(road->Session());
    // Both statements kept and valid (the file's laid out as the reader
    // keeps it), and below analysed against GRößE.
    const std::string table = std::to_string(
        Number("SELECT T.ZE_ID FROM ZE_OBJECT T, ZE_OBJECT S WHERE T.ZE_TYPE = 401 AND T.ZE_NAME = 'GRößE' "
               "AND S.ZE_ID = T.ZE_PARENT AND S.ZE_NAME = 'HR' AND S.ZE_PARENT = " +
               std::to_string(road->Database())));
    EXPECT_EQ(
        std::regex_replace(Text("SELECT GROUP_CONCAT(V, ' | ') FROM (SELECT S.ZE_STATEMENT || ':' || O.ZE_STATUS V "
                                "FROM ZE_REQUEST R, ZE_OBJECT O, ZE_SQL S WHERE O.ZE_ID = R.ZE_REQUEST AND "
                                "S.ZE_SQL_ID = R.ZE_SQL_ID AND R.ZE_TUNE = " +
                                session + " ORDER BY V)"),
                           std::regex("\\s+"), " "),
        "SELECT LABEL FROM HR.\"GRößE\" WHERE \"ID\" = :1:0 | SELECT LABEL FROM HR.größe WHERE CODE = :1:0");
    const std::string out = m_dir + "/implementation";
    std::filesystem::create_directory(out);
    std::vector<std::string> files;
    const Thrown t = WithExampleRules([&] {
        road->Analyse();
        files = road->Implement(out);
    });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT C.ZE_SQL_ID) FROM ZE_SQL_CONTEXT C, ZE_REQUEST R WHERE R.ZE_TUNE = " +
                     session + " AND C.ZE_SQL_ID = R.ZE_SQL_ID AND C.ZE_TABLE = " + table),
              2);
    ASSERT_NE(std::find(files.begin(), files.end(), "DEMO_idx.sql"), files.end());
    const std::string indexes = ReadFile(out + "/DEMO_idx.sql");
    EXPECT_NE(indexes.find("ON HR.\"GRößE\""), std::string::npos) << indexes;
    EXPECT_EQ(indexes.find("GRÖßE"), std::string::npos) << indexes;
    // The script runs on the target and indexes the table the statements read.
    const std::string log = m_dir + "/idx.log";
    EXPECT_EQ(RunProgram({CVNADM_PATH, "run", work, out + "/DEMO_idx.sql"}, {}, log), 0) << indexes << ReadFile(log);
    EXPECT_EQ(TargetNumber("SELECT COUNT(*) FROM SYS.DBA_IND_COLUMNS WHERE TABLE_OWNER = 'HR' AND TABLE_NAME = "
                           "'GRößE' AND COLUMN_NAME IN ('ID', 'CODE')",
                           "work"),
              2);
    EXPECT_EQ(TargetNumber("SELECT COUNT(*) FROM SYS.DBA_INDEXES WHERE TABLE_NAME = 'GRÖßE'", "work"), 0);
}

// The analysis multiplies frequencies along the workload tree: a request
// runs its frequency times per run of its transaction, the transaction its
// frequency times per run of its program, the program its frequency times
// per cycle. A log-on run 500 times a day whose one request reads a
// customer by first name makes that request run 500 times a day (was:
// once, the transaction's frequency left out, no index proposed); a weekly
// audit run 14 times a week, each run two transactions of three lookups by
// city, 12 times a day.
TEST_F(RoadTest, FrequenciesMultiplyAlongTheWorkloadTree)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = m_dir + "/logon.kwf";
    std::ofstream(kwf) << "APPLICATION 'SHOP';\n"
                          "BUSINESS_UNIT 'DESK' CYCLE DAY FREQUENCY 1;\n"
                          "TRANSACTION 'LOGON' FREQUENCY 500;\n"
                          "REQUEST 'BY_FIRST_NAME' FREQUENCY 1\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_FIRST_NAME = :1;\n"
                          "BUSINESS_UNIT 'AUDIT' CYCLE WEEK FREQUENCY 14;\n"
                          "TRANSACTION 'CITIES' FREQUENCY 2;\n"
                          "REQUEST 'BY_CITY' FREQUENCY 3\n"
                          "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CITY = :1;\n";
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "TREE", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/tree.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()),
              "CUSTOMERS_CITY_IX:CITY,CUSTOMERS_CUST_FIRST_NAME_IX:CUST_FIRST_NAME");
    for (const char* expected : {"CUST_FIRST_NAME of OE.CUSTOMERS with \"=\" in statements that run 500 times a day",
                                 "CITY of OE.CUSTOMERS with \"=\" in statements that run 12 times a day"})
        EXPECT_NE(reasons.find(expected), std::string::npos) << expected << "\n" << reasons;
}

namespace {

// Runs each statement of runs (a text and how often) on the target of the
// service, its one bind value a number.
void RunOnTarget(const std::string& service, const std::vector<std::pair<std::string, int>>& runs)
{
    ZEDB_Connection target;
    target.Open(nullptr, ZEST_String(("system/manager@" + service).c_str()));
    ReadOnlyOn txn(target);
    for (const auto& [sql, times] : runs) {
        for (int i = 0; i < times; ++i) {
            ZEVA_Int value(i + 1);
            ZEST_String out("");
            txn.Select(ZEST_String(sql.c_str()), ZEDB_Values{&value}, ZEDB_Values{&out});
        }
    }
    txn.Commit();
}

// Whether the report holds the text, whatever blanks and line breaks
// either holds (the report's lines break after a dot, too).
bool Holds(const std::string& report, const std::string& text)
{
    const auto squeezed = [](std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; }), s.end());
        return s;
    };
    return squeezed(report).find(squeezed(text)) != std::string::npos;
}

// A workload file of one application whose program runs daily, its one
// transaction once: each request (name, frequency a day, statement).
std::string DailyWorkload(const std::string& path, const std::vector<std::array<std::string, 3>>& requests)
{
    std::ofstream file(path);
    file << "APPLICATION 'DESK';\nBUSINESS_UNIT 'DAILY' CYCLE DAY FREQUENCY 1;\nTRANSACTION 'WORK' FREQUENCY 1;\n";
    for (const auto& [name, frequency, statement] : requests)
        file << "REQUEST '" << name << "' FREQUENCY " << frequency << "\n" << statement << ";\n";
    return path;
}

}  // namespace

// The shared SQL area counts executions since its instance started: they
// are spread over the days from that start-up (30 days before the
// collection here) to the reading. 40 lookups by e-mail in those 30 days
// ask for no index (they did as 40 a day); 360 by city are 12 a day. The
// customer's orders, 12 a day in the file and 7 times in the area, count
// once, at the file's 12 (they were added), beside the 10 a day of another
// statement the area alone ran 300 times: 22 a day; the reasons give the
// area's executions, its days and its figure, and which figure counted.
TEST_F(RoadTest, TheSharedSqlAreaCountsOverTheDaysSinceStartUpAndAStatementGivenTwiceOnce)
{
    const std::string work = CopyDemo("area");
    ASSERT_FALSE(work.empty());
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = TO_NUMBER(TO_CHAR(SYSDATE, 'J')) - 30 "
              "WHERE KEY = 'STARTUP TIME - JULIAN'",
              "area");
    // Two minutes after this moment's clock, 30 days ago: just under 30 days.
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = TO_NUMBER(TO_CHAR(SYSDATE, 'HH24')) * 3600 + "
              "TO_NUMBER(TO_CHAR(SYSDATE, 'MI')) * 60 + TO_NUMBER(TO_CHAR(SYSDATE, 'SS')) + 120 "
              "WHERE KEY = 'STARTUP TIME - SECONDS'",
              "area");
    std::string error;
    ASSERT_EQ(CVN_ClearSqlArea(work, &error), CVN_OK) << error;
    const std::string orders = "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1";
    RunOnTarget("area",
                {{"SELECT CUST_LAST_NAME FROM OE.CUSTOMERS WHERE CUST_EMAIL = TO_CHAR(:1)", 40},
                 {"SELECT CUST_LAST_NAME FROM OE.CUSTOMERS WHERE CITY = TO_CHAR(:1)", 360},
                 {orders, 7},
                 {"SELECT ORDER_DATE FROM OE.ORDERS WHERE CUSTOMER_ID = :1", 300}});
    const std::string kwf = DailyWorkload(m_dir + "/both.kwf", {{"ORDERS_OF", "12", orders}});
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "AREA", "area", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const Thrown area = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        road->ImportSharedSql();
        txn.Commit();
    });
    ASSERT_EQ(area.status, 0) << PendingText(0);
    // The area's program keeps the seconds since start-up it was read at.
    const long seconds =
        Number("SELECT P.ZE_NUM_ATTR_04 FROM ZE_OBJECT P, ZE_OBJECT A WHERE P.ZE_TYPE = 702 AND P.ZE_PARENT = A.ZE_ID "
               "AND A.ZE_TYPE = 701 AND A.ZE_NAME = 'direct' AND A.ZE_PARENT = " +
               std::to_string(road->Session()));
    EXPECT_GT(seconds, 30 * 86400 - 600);
    EXPECT_LT(seconds, 30 * 86400);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT P, ZE_OBJECT A WHERE P.ZE_TYPE = 702 AND P.ZE_PARENT = A.ZE_ID "
                     "AND A.ZE_NAME = 'DESK' AND P.ZE_NUM_ATTR_04 = 0 AND A.ZE_PARENT = " +
                     std::to_string(road->Session())),
              1);
    const std::string reasons = AnalysedReport(*road, m_dir + "/area.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()), "CUSTOMERS_CITY_IX:CITY,ORDERS_CUSTOMER_ID_IX:CUSTOMER_ID");
    for (const char* expected :
         {"CITY of OE.CUSTOMERS with \"=\" in statements that run 12 times a day",
          "The shared SQL area of direct counts 360 executions in the 30 days since start-up: 12 a day.",
          "CUSTOMER_ID of OE.ORDERS with \"=\" in statements that run 22 times a day",
          "The shared SQL area of direct counts 307 executions in the 30 days since start-up: 10.2 a day.",
          "A statement that both a workload file and a shared SQL area give counts once, at the larger of its two "
          "figures a day: the file's 12 (the area's 0.2)."})
        EXPECT_TRUE(Holds(reasons, expected)) << expected << "\n" << reasons;
}

// Comparisons no index serves give no index, each 100 a day: a side that
// is an expression on the column (the usual ways to switch an index off),
// a table occurrence a FULL or NO_INDEX hint names by its alias, an OR
// chain and an IN list over every one of SALES_REP_ID's 30 values (they
// select the whole table). An IN list of two customers selects few rows:
// ORDERS (CUSTOMER_ID).
TEST_F(RoadTest, ComparisonsNoIndexServesGiveNoIndex)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    std::string chain = "SELECT ORDER_ID FROM OE.ORDERS WHERE SALES_REP_ID = 1";
    std::string list = "SELECT ORDER_ID FROM OE.ORDERS WHERE SALES_REP_ID IN (1";
    for (int i = 2; i <= 30; ++i) {
        chain += " OR SALES_REP_ID = " + std::to_string(i);
        list += ", " + std::to_string(i);
    }
    const std::string kwf = DailyWorkload(
        m_dir + "/unserved.kwf",
        {{"PLUS_ZERO", "100", "SELECT ORDER_ID FROM OE.ORDERS WHERE ORDER_TOTAL + 0 = :1"},
         {"EMPTY_TEXT", "100", "SELECT CUSTOMER_ID FROM OE.CUSTOMERS WHERE CUST_EMAIL || '' = :1"},
         {"FULL_HINT", "100", "SELECT /*+ FULL(O) */ ORDER_ID FROM OE.ORDERS O WHERE O.SALES_REP_ID = :1"},
         {"NO_INDEX_HINT", "100",
          "SELECT /*+ NO_INDEX(C) */ CUSTOMER_ID FROM OE.CUSTOMERS C WHERE C.CREDIT_LIMIT = :1"},
         {"EVERY_REP", "100", chain},
         {"EVERY_REP_LISTED", "100", list + ")"},
         {"TWO_CUSTOMERS", "100", "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID IN (:1, :2)"}});
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "UNSERVED", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/unserved.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()), "ORDERS_CUSTOMER_ID_IX:CUSTOMER_ID") << reasons;
    // The stored rows: the expression's column is no "=" of it, the hinted
    // occurrence is marked, the IN list keeps its values.
    const auto where = [&](const std::string& request, const std::string& column) {
        return Text("SELECT GROUP_CONCAT(W.ZE_OPERATOR || ':' || W.ZE_FLAGS || ':' || W.ZE_CARTESIAN, ' ') "
                    "FROM ZE_SQL_WHERE_COLUMN W, ZE_REQUEST R, ZE_OBJECT Q, ZE_OBJECT K WHERE Q.ZE_NAME = '" +
                    request + "' AND R.ZE_REQUEST = Q.ZE_ID AND R.ZE_TUNE = " + std::to_string(road->Session()) +
                    " AND W.ZE_SQL_ID = R.ZE_SQL_ID AND K.ZE_ID = W.ZE_COLUMN AND K.ZE_NAME = '" + column + "'");
    };
    EXPECT_EQ(where("PLUS_ZERO", "ORDER_TOTAL"), "8:4:0");
    EXPECT_EQ(where("EMPTY_TEXT", "CUST_EMAIL"), "8:4:0");
    EXPECT_EQ(where("FULL_HINT", "SALES_REP_ID"), "1:16:0");
    EXPECT_EQ(where("NO_INDEX_HINT", "CREDIT_LIMIT"), "1:16:0");
    EXPECT_EQ(where("EVERY_REP_LISTED", "SALES_REP_ID"), "1:0:30");
    EXPECT_EQ(where("TWO_CUSTOMERS", "CUSTOMER_ID"), "1:0:2");
}

// A table occurrence reached by an equi-join on the first column of one of
// its indexes from an occurrence that is found counts as found, on and on:
// the order by its key, its lines through ORDER_ITEMS_PK, each product
// through PRODUCTS_PK ask for no index on the lines' PRODUCT_ID. The orders
// of a customer found by e-mail are joined on ORDERS' CUSTOMER_ID, which
// no index leads: CUST_EMAIL and ORDERS (CUSTOMER_ID).
TEST_F(RoadTest, ATableReachedThroughAnIndexFromAFoundOneIsFound)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf =
        DailyWorkload(m_dir + "/joined.kwf",
                      {{"ORDER_LINES", "100",
                        "SELECT P.PRODUCT_NAME, I.QUANTITY FROM OE.ORDERS O, OE.ORDER_ITEMS I, OE.PRODUCTS P "
                        "WHERE O.ORDER_ID = :1 AND I.ORDER_ID = O.ORDER_ID AND P.PRODUCT_ID = I.PRODUCT_ID"},
                       {"ORDERS_BY_EMAIL", "100",
                        "SELECT O.ORDER_ID FROM OE.CUSTOMERS C, OE.ORDERS O WHERE C.CUST_EMAIL = :1 "
                        "AND O.CUSTOMER_ID = C.CUSTOMER_ID"}});
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "JOINED", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string reasons = AnalysedReport(*road, m_dir + "/joined.lis");
    EXPECT_EQ(ProposedIndexColumns(road->Database()),
              "CUSTOMERS_CUST_EMAIL_IX:CUST_EMAIL,ORDERS_CUSTOMER_ID_IX:CUSTOMER_ID")
        << reasons;
}

// A statement on a table of another database (table@link, the link with a
// domain or without) is no lookup of the local table of that name: it gets
// no WHERE rows, its request is left out of the analysis by name (9281) in
// the report, and no index is proposed on the local table.
TEST_F(RoadTest, AStatementOnAnotherDatabasesTableIsLeftOutByName)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf =
        DailyWorkload(m_dir + "/remote.kwf",
                      {{"REMOTE_TOTAL", "100", "SELECT ORDER_ID FROM OE.ORDERS@HQ.WORLD WHERE ORDER_TOTAL = :1"},
                       {"REMOTE_REP", "100", "SELECT ORDER_ID FROM OE.ORDERS@HQ O WHERE O.SALES_REP_ID = :1"}});
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "REMOTE", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    ClearMessages();
    const std::string report = AnalysedReport(*road, m_dir + "/remote.lis");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE (ZE_FLAGS & 16) <> 0 AND ZE_DATABASE = " +
                     std::to_string(road->Database())),
              0);
    for (const char* expected :
         {"The analysis leaves out request REMOTE_TOTAL: its statement reads OE.ORDERS through the database link "
          "HQ.WORLD, a table of another database",
          "The analysis leaves out request REMOTE_REP: its statement reads OE.ORDERS through the database link HQ,"})
        EXPECT_TRUE(Holds(report, expected)) << expected << "\n" << report;
    EXPECT_EQ(PendingIds(), (std::vector<long>{9281, 9281}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN W, ZE_REQUEST R WHERE W.ZE_SQL_ID = R.ZE_SQL_ID AND "
                     "R.ZE_TUNE = " +
                     std::to_string(road->Session())),
              0);
}

// A new index goes where its schema keeps its indexes (OE_INDEX, beside
// ORDERS_PK and ORDERS_DATE_IX), with an INITIAL of the table's collected
// rows times its key's bytes (the column's width and length byte, 8 bytes
// of the entry, a tenth of each block free, whole 2 KB blocks), which the
// index script writes; OE_INDEX full, into OE's default tablespace USERS;
// every tablespace full, nowhere: no TABLESPACE, warning 25020, and the
// reason says so.
TEST_F(RoadTest, ANewIndexGoesWhereItsSchemaKeepsItsIndexesWithAnInitialOfItsRows)
{
    ZEDB_ConnectionMgr::DisconnectRepository();
    const std::string kwf = DailyWorkload(
        m_dir + "/placed.kwf", {{"ORDERS_OF", "100", "SELECT ORDER_ID FROM OE.ORDERS WHERE CUSTOMER_ID = :1"}});
    std::unique_ptr<ZETU_Road> road;
    const Thrown collected = CollectWithWorkload(road, "PLACED", "demo", {kwf});
    ASSERT_EQ(collected.status, 0) << PendingText(0);
    const std::string database = std::to_string(road->Database());
    const std::string tablespace =
        "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 500 AND ZE_PARENT = " + database + " AND ZE_NAME = '";
    const long width = Number("SELECT K.ZE_NUM_ATTR_04 FROM ZE_OBJECT K, ZE_OBJECT T WHERE K.ZE_TYPE = 402 AND "
                              "K.ZE_NAME = 'CUSTOMER_ID' AND K.ZE_PARENT = T.ZE_ID AND T.ZE_TYPE = 401 AND "
                              "T.ZE_NAME = 'ORDERS' AND T.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = "
                              "400 AND ZE_NAME = 'OE' AND ZE_PARENT = " +
                              database + ")");
    ASSERT_GT(width, 0);
    const long rows = Number("SELECT CAST(Z.ZE_CARD AS INTEGER) FROM ZE_TABLE Z, ZE_OBJECT T WHERE Z.ZE_TABLE = "
                             "T.ZE_ID AND T.ZE_TYPE = 401 AND T.ZE_NAME = 'ORDERS' AND T.ZE_PARENT IN (SELECT ZE_ID "
                             "FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE' AND ZE_PARENT = " +
                             database + ")");
    ASSERT_GE(rows, 20000);
    const double bytes = static_cast<double>(rows) * static_cast<double>(width + 1 + 8) * 10.0 / 9.0;
    const long initial = std::max(10240L, static_cast<long>(std::ceil(bytes / 2048.0)) * 2048L);
    // The placed index: its tablespace, its segment's INITIAL, the script.
    const auto analysed = [&](const std::string& name) {
        ClearMessages();
        const std::string out = m_dir + "/" + name;
        const std::vector<std::string> files = AnalysedFiles(*road, out);
        const std::string script = std::find(files.begin(), files.end(), "DEMO_idx.sql") != files.end()
            ? ReadFile(out + "/DEMO_idx.sql")
            : std::string();
        const std::string index = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 408 AND ZE_NAME = "
                                  "'ORDERS_CUSTOMER_ID_IX' AND ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE "
                                  "ZE_TYPE = 400 AND ZE_PARENT = " +
            database + "))";
        const std::string placed = Text("SELECT IFNULL(ZE_STR_ATTR_05, '') FROM ZE_OBJECT WHERE ZE_ID = " + index);
        const long stored = Number("SELECT IFNULL(MAX(S.ZE_NUM_ATTR_06), 0) FROM ZE_INDEX X, ZE_OBJECT S WHERE "
                                   "X.ZE_INDEX = " +
                                   index + " AND S.ZE_ID = X.ZE_NUM_06");
        const std::vector<long> pending = PendingIds();
        const std::string report = m_dir + "/" + name + ".lis";
        const Thrown written = Catch([&] {
            ZEAU_Audit audit;
            audit.Id(road->Session());
            audit.Report(ZEST_String(report.c_str()));
        });
        EXPECT_EQ(written.status, 0) << PendingText(0);
        const std::string reasons = std::regex_replace(ReadFile(report), std::regex("\\s+"), " ");
        return std::make_tuple(placed, stored, script, reasons, pending);
    };
    {
        const auto [placed, stored, script, reasons, pending] = analysed("indexes");
        EXPECT_EQ(placed, "OE_INDEX");
        EXPECT_EQ(stored, initial);
        EXPECT_NE(script.find("(CUSTOMER_ID)\n    TABLESPACE OE_INDEX\n    STORAGE (\n        INITIAL " +
                              std::to_string(initial) + ");"),
                  std::string::npos)
            << script;
        EXPECT_TRUE(Holds(reasons, "It goes into the tablespace OE_INDEX, where OE keeps its indexes")) << reasons;
        EXPECT_TRUE(Holds(reasons,
                          "with INITIAL " + std::to_string(initial / 1024) + "K for the " + std::to_string(rows) +
                              " rows of OE.ORDERS with a key of " + std::to_string(width + 1) + " bytes each."))
            << reasons;
    }
    // Three billion rows: the INITIAL for them (about 50 GB) is past what
    // the segment row holds: kept at 2 GB less a block with 25021 naming
    // the index, in the row and the script, never wrapped; the room is
    // judged by the whole figure (OE_INDEX given room and OE no quota).
    {
        const std::string orders = "(SELECT T.ZE_ID FROM ZE_OBJECT T WHERE T.ZE_TYPE = 401 AND T.ZE_NAME = 'ORDERS' "
                                   "AND T.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = "
                                   "'OE' AND ZE_PARENT = " +
            database + "))";
        Sql("UPDATE ZE_TABLE SET ZE_CARD = 3000000000 WHERE ZE_TABLE = " + orders);
        Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 2000000000 WHERE ZE_TYPE = 503 AND ZE_PARENT = " + tablespace +
            "OE_INDEX')");
        Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_03 = -1 WHERE ZE_TYPE = " + std::to_string(ZE_K_OBJ_DB_USER_QUOTA) +
            " AND ZE_NAME = 'OE_INDEX'");
        const auto [placed, stored, script, reasons, pending] = analysed("billions");
        EXPECT_EQ(placed, "OE_INDEX");
        EXPECT_EQ(stored, 2147481600L);
        EXPECT_NE(script.find("TABLESPACE OE_INDEX\n    STORAGE (\n        INITIAL 2147481600);"), std::string::npos)
            << script;
        EXPECT_NE(std::find(pending.begin(), pending.end(), 25021L), pending.end());
        Sql("UPDATE ZE_TABLE SET ZE_CARD = " + std::to_string(rows) + " WHERE ZE_TABLE = " + orders);
    }
    // OE_INDEX as good as full: OE's default tablespace, USERS.
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 1 WHERE ZE_TYPE = 503 AND ZE_PARENT = " + tablespace + "OE_INDEX')");
    {
        const auto [placed, stored, script, reasons, pending] = analysed("default");
        EXPECT_EQ(placed, "USERS");
        EXPECT_TRUE(Holds(reasons, "It goes into the tablespace USERS, the default tablespace of OE")) << reasons;
    }
    // Every tablespace full: no tablespace, 25020 pending, the reason says so.
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 1 WHERE ZE_TYPE = 503");
    {
        const auto [placed, stored, script, reasons, pending] = analysed("none");
        EXPECT_TRUE(placed.empty() || placed == "-999") << placed;  // no text: NULL
        EXPECT_EQ(stored, 0);
        EXPECT_NE(script.find("(CUSTOMER_ID);\n"), std::string::npos) << script;
        EXPECT_NE(std::find(pending.begin(), pending.end(), 25020L), pending.end());
        EXPECT_TRUE(Holds(reasons, "No tablespace where OE may create it has room for it")) << reasons;
    }
}

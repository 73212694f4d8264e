// The trace import end to end: a private copy of the demo instance traced
// into a copy of its trace database while the demo workload runs, then
// imported into a session with OE and HR collected from the instance, in
// repository mode and in KWF mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../tests/shared/zeobj_demo_env.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zels_lschema.h"
#include "zeob_base.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"
#include "zewk_tree_text.h"

namespace {

// An import's failed requests reach its caller only through the outcome it
// is handed: nothing is left to read after the fact.
template <class Workload>
concept LeavesFailuresBehind = requires
{
    Workload::Left_out();
}
|| requires
{
    Workload::Kept_invalid();
};
static_assert(!LeavesFailuresBehind<ZEWK_Workload>);

class TraceDemoTest : public DemoTest {
protected:
    void TearDown() override
    {
        for (const char* s : {"trace_log_filename", "trace_txn_cache_size"})
            unsetenv(s);
        DemoTest::TearDown();
    }

    long Import(long session, unsigned long mod, const std::string& kwf)
    {
        ZEWK_Workload w;
        w.Id(session);
        w.Parent(session);
        w.Mod(mod | ZEOB_K_MOD_REPLACE);
        ZEST_String connect((std::string("SYSTEM/") + DemoInstance::Password() + "@tracecopy").c_str());
        try {
            w.Work_import_trace(ZEST_String(kwf.c_str()), connect);
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return 0;
    }
};

TEST_F(TraceDemoTest, TheTracedDemoWorkloadBecomesItsTree)
{
    // The instance traced while the workload runs.
    const std::string instance = CopyDemo("democopy");
    // An empty trace database of the instance's kind: the workload's
    // collection is its only one.
    const std::string trace = m_dir + "/tracecopy.db";
    {
        const std::filesystem::path root =
            std::filesystem::path(ZE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
        std::string error;
        ASSERT_EQ(CVN_CreateDatabase(trace, Slurp((root / "platform" / "cvn73" / "instance" / "trace.sql").string()),
                                     "SYSTEM", &error),
                  CVN_OK)
            << error;
        AddFastUser(trace, "SYSTEM", DemoInstance::Password());
        ASSERT_EQ(CVN_RegisterService(m_services, "tracecopy", trace, &error), CVN_OK) << error;
    }
    const std::vector<std::string> env = {"CVN_SERVICES=" + m_services};
    ASSERT_EQ(RunProgram({CVNADM_PATH, "trace", instance, "start", trace}, env, m_dir + "/start.log"), 0)
        << Slurp(m_dir + "/start.log");
    const int worked = RunProgram({CVNWORK_PATH, "democopy", "--transactions", "40", "--seed", "7"}, env,
                                  m_dir + "/work.log", std::string(DemoInstance::Password()) + "\n");
    ASSERT_EQ(RunProgram({CVNADM_PATH, "trace", instance, "stop"}, env, m_dir + "/stop.log"), 0)
        << Slurp(m_dir + "/stop.log");
    ASSERT_EQ(worked, 0) << Slurp(m_dir + "/work.log");

    // What the workload printed: executions per statement, commits and
    // rollbacks.
    std::map<std::string, long> printed;
    long commits = -1, rollbacks = -1;
    {
        std::istringstream lines(Slurp(m_dir + "/work.log"));
        for (std::string line; std::getline(lines, line);) {
            long n = 0;
            int used = 0;
            if (std::sscanf(line.c_str(), " %ld  %n", &n, &used) == 1 && used > 0 && n > 0)
                printed[line.substr(static_cast<std::size_t>(used))] += n;
            const std::size_t c = line.find(" commits, ");
            if (c != std::string::npos) {
                commits = std::stol(line.substr(line.rfind(", ", c - 1) + 2));
                rollbacks = std::stol(line.substr(c + 10));
            }
        }
    }
    ASSERT_GT(commits, 0) << Slurp(m_dir + "/work.log");
    ASSERT_FALSE(printed.empty());

    // OE and HR of the instance in a session.
    const long session = WorkloadSchema::Row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long database = WorkloadSchema::Row(session, ZE_K_OBJ_DATABASE, "DB");
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect("democopy").c_str()));
        for (const char* owner : {"OE", "HR"}) {
            ZECO_SchemaRequest request;
            request.Name = ZEST_String(owner);
            request.Database = database;
            request.Flags = ZELS_K_KINDS;
            request.Mod = ZEOB_K_MOD_ADDED;
            zeco_services().SchemaCollect(request);
        }
    }
    zewk_insert_name_templates();
    setenv("trace_log_filename", (m_dir + "/trace").c_str(), 1);
    setenv("trace_txn_cache_size", "100000", 1);

    // Repository mode: one application, a program per session, a
    // transaction per commit and rollback and the reports' orphan, and per
    // statement the executions the workload printed.
    // The sequence's "FROM DUAL" names no table of OE or HR: those requests
    // are stored marked, and the import ends with 7092 after its commit.
    ASSERT_EQ(Import(session, 0x20000000, m_dir + "/repo.kwf"), ZEWK_MSG_INVALID_REQUEST);
    ClearMessages();
    const std::string stored = Tree(session);
    std::map<std::string, long> executions;
    long applications = 0, programs = 0, transactions = 0;
    std::istringstream lines(stored);
    for (std::string line; std::getline(lines, line);) {
        applications += line.rfind("A ", 0) == 0;
        programs += line.rfind(" P ", 0) == 0;
        transactions += line.rfind("  T ", 0) == 0;
        if (line.rfind("   R ", 0) == 0 && line.find(" invalid") != std::string::npos) {
            EXPECT_NE(line.find(" FROM DUAL"), std::string::npos) << line;
        }
        if (line.rfind("   R ", 0) == 0) {
            const std::size_t f = line.find(" freq=") + 6;
            const std::size_t text = line.find(" [") + 2;
            executions[line.substr(text, line.size() - text - 1)] += std::stol(line.substr(f));
        }
    }
    EXPECT_EQ(applications, 1);
    EXPECT_EQ(programs, 5);
    EXPECT_EQ(transactions, commits + rollbacks + 1);
    EXPECT_EQ(executions, printed);
    std::fprintf(stderr, "trace end to end: %ld commits, %ld rollbacks, %ld transactions, %zu statements\n", commits,
                 rollbacks, transactions, printed.size());

    // KWF mode writes a file the KWF reader imports as the same tree (the
    // statements laid out anew), and a second import delivers it again.
    ASSERT_EQ(Import(session, 0, m_dir + "/out.kwf"), 0) << PendingText(0);
    ZEWK_Workload w;
    w.Id(session);
    w.Parent(session);
    w.Mod(ZEOB_K_MOD_REPLACE);
    try {
        w.Work_import_kwf(ZEST_String((m_dir + "/out.kwf").c_str()), 1);
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), ZEWK_MSG_INVALID_REQUEST);
    }
    ClearMessages();
    const auto shape = [](const std::string& tree) {
        std::string out;
        std::istringstream in(tree);
        for (std::string line; std::getline(in, line);)
            out += line.substr(0, line.find(" [")) + "\n";
        return out;
    };
    EXPECT_EQ(shape(Tree(session)), shape(stored));
    // The second import goes through the collector's workload service.
    ZECO_WorkloadRequest request;
    request.Session = session;
    request.Mod = 0x20000000 | ZEOB_K_MOD_REPLACE;
    request.Import_type = ZEWK_IMPORT_TRACE;
    request.OutputFile = ZEST_String((m_dir + "/repo.kwf").c_str());
    request.TraceConnect = ZEST_String((std::string("SYSTEM/") + DemoInstance::Password() + "@tracecopy").c_str());
    ZECO_WorkloadOutcome outcome;
    try {
        zeco_services().WorkloadImport(request, outcome);
        ADD_FAILURE() << "the DUAL requests end the import with 7092";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), ZEWK_MSG_INVALID_REQUEST);
    }
    // The caller gets the requests kept invalid, though the import ended
    // with the warning.
    long kept = 0;
    for (const auto& [reason, failure] : outcome.kept_invalid)
        kept += failure.count;
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(outcome.left_out.empty());
    ClearMessages();
    EXPECT_EQ(Tree(session), stored);
}

}  // namespace

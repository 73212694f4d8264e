// The road of a tuning session so far, end to end, over a repository made
// from the schema script and the demo instance: the inserts of a new
// session in one repository transaction (the database named and versioned
// from the target, an instance with its parameter groups and statistics
// object, the local computer as a system), the collection of the database,
// the parameters and the statistics directly and through a database link,
// the reports, and a target that fails in the middle of a collection step,
// which leaves the repository as it was before the step.
#include <unistd.h>

#include <regex>

#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_ip_groups.h"
#include "zess_target_env.h"
#include "zewr_field.h"
#include "zewr_report_writer.h"

namespace {

class RoadTest : public TargetTest {
protected:
    // The new session's objects, inserted together: the database read from
    // the target, an instance reaching it by log-on and one through the
    // link, each with its five groups and its statistics object, and the
    // local computer. Returns the database id.
    long NewSession(const char* service)
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        m_road = InsertRow(0, ZE_K_OBJ_TUNE_SESSION, "ROAD");
        ZEOB_Database db;
        db.Parent(m_road);
        ZEOB_Instance direct = Target(service);
        db.GetHeaderInfo(direct);
        db.Insert();
        m_direct = NewInstance(db.Id(), Target(service), "direct");
        m_linked = NewInstance(db.Id(), Target("", "DEMOLINK"), "linked");
        char host[256] = "";
        gethostname(host, sizeof host - 1);
        ZEOB_HWEnvironment system;
        system.Parent(m_road);
        system.Name(ZEST_String(host));
        system.Insert();
        txn.Commit();
        return db.Id();
    }

    static long NewInstance(long database, ZEOB_Instance instance, const char* name)
    {
        instance.Parent(database);
        instance.Name(ZEST_String(name));
        instance.ZEOB_Base::Insert();
        ZEOB_IP_SGA sga;
        ZEOB_IP_Sort sort;
        ZEOB_IP_ParallelQuery pq;
        ZEOB_IP_IO io;
        ZEOB_IP_Other other;
        for (ZEOB_IP_Base* g : std::initializer_list<ZEOB_IP_Base*>{&sga, &sort, &pq, &io, &other}) {
            g->Parent(instance.Id());
            g->Insert();
        }
        ZEOB_InstanceStats stats;
        stats.Instance(instance.Id());
        stats.InsertBase();
        return instance.Id();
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

    long m_road = -999;
    long m_direct = -999;
    long m_linked = -999;
};

TEST_F(RoadTest, NewSessionIsCollectedAndReported)
{
    long database = -999;
    const Thrown t = Catch([&] { database = NewSession("demo"); });
    ASSERT_EQ(t.status, 0) << PendingText(0);
    // The inserts of the new session.
    const std::string db = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(database);
    EXPECT_EQ(Text("SELECT ZE_NAME" + db), "DEMO");
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_01" + db), "7.3.2.1.0");
    for (long instance : {m_direct, m_linked}) {
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(instance) +
                         " AND ZE_TYPE IN (300, 301, 302, 303, 320, 399)"),
                  6);
    }
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 601 AND ZE_PARENT = " + std::to_string(m_road)),
              1);

    // Collection: the database, then each instance, directly and through
    // the link inside one repository transaction.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        WithTarget(Target("demo"), [&] {
            ZEOB_Database d;
            d.Id(database);
            d.SelectById();
            d.Flags(0xfc00);
            d.Collect();
        });
        CollectInstance(m_direct, Target("demo"), database);
        CollectInstance(m_linked, Target("", "DEMOLINK"), database);
        txn.Commit();
    }
    for (long instance : {m_direct, m_linked}) {
        const std::string of = " WHERE ZE_INSTANCE = " + std::to_string(instance);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS" + of), 25);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS" + of), 1);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_SORT_STATS" + of), 1);
    }
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_02" + db), 9);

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
        h.Parent(m_road);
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

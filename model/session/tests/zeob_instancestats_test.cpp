// Instance statistics: the ratio functions and the counter difference, the
// storage of samples (64-bit counters, full timestamps, the newest sample
// loaded, an update that keeps the date and reports a missing row, the
// begin row as an upsert) and the collection from the demo instance: a
// single sample, a duration collection, a restart between samples, the
// older release without the optional views, a cancel inside an optional
// query and a target read through a database link.
#include <cmath>

#include "zedb_fault.h"
#include "zedm_nodes.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zess_msgids.h"
#include "zeob_instancestats.h"
#include "zess_target_env.h"
#include "zeut_workbench.h"

namespace {

TEST(InstanceStatsRatios, FunctionsGiveMissingForMissingNegativeAndZeroDivisors)
{
    using S = ZEOB_InstanceStats;
    struct Case {
        double got, want;
    } cases[] = {
        {S::CalcHitRatio01(5, 1000), 99.5},
        {S::CalcHitRatio01(0, 0), -999.0},
        {S::CalcHitRatio01(-999, 10), -999.0},
        {S::CalcHitRatio01(1, -5), -999.0},
        {S::CalcHitRatio02(0, 0, 0), -999.0},
        {S::CalcHitRatio02(10, 60, 40), 90.0},
        {S::CalcHitRatio02(10, -999, 40), -999.0},
        {S::CalcRatio01(0, 0), -999.0},
        {S::CalcRatio01(3, 1), 75.0},
        {S::CalcRatio01(3, -999), -999.0},
        {S::CalcRatio02(100, 4, 1), 20.0},
        {S::CalcRatio02(100, 0, 0), -999.0},
        {S::CalcRatio03(25, 100), 25.0},
        {S::CalcRatio03(25, 0), -999.0},
        {S::CalcAvg01(9, 3), 3.0},
        {S::CalcAvg01(9, 0), -999.0},
        {S::CalcAvg01(-1, 3), -999.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].want, 1e-9) << "case " << i;
}

TEST(InstanceStatsRatios, DifferenceOfCounters)
{
    struct Case {
        long begin, current, want;
    } cases[] = {{100, 250, 150},
                 {250, 100, -999},
                 {-999, 100, -999},
                 {100, -999, -999},
                 {-5, 10, -999},
                 {0, 0, 0},
                 {4000000000L, 9000000000L, 5000000000L}};
    for (const auto& c : cases)
        EXPECT_EQ(ZEOB_InstanceStats::StatDifference(c.begin, c.current), c.want) << c.begin << " " << c.current;
}

TEST(InstanceStatsRecords, DefaultsAndValueKinds)
{
    ZEOB_InstanceStats s;
    EXPECT_EQ(s.Type(), ZE_K_OBJ_INSTANCE_STATS);
    EXPECT_EQ(std::string(s.CollectDate().View()), "-999");
    EXPECT_EQ(s.PhysicalReads(), -999);
    EXPECT_EQ(s.BufferCacheHitRatio(), -999.0);
    // Counters beyond 32 bits are kept whole.
    s.ConsistentGets(6000000000L);
    EXPECT_EQ(s.ConsistentGets(), 6000000000L);
    // A figure read as a whole number: fractions (however small) and
    // numbers in scientific form are none.
    const struct {
        const char* text;
        long want;
    } figures[] = {{"12", 12},
                   {"-7", -7},
                   {"0", 0},
                   {"-999", -999},
                   {"12.5", -999},
                   {"-0.5", -999},
                   {"1E-5", -999},
                   {"100.00000000000000000001", -999},
                   {"999999999999999", 999999999999999L},
                   {"9007199254740993", 9007199254740993L},
                   {"-9007199254740993", -9007199254740993L},
                   {"1E+40", -999},
                   {"42.000", 42},
                   {"-0.000", 0},
                   {"-999999999999999", -999999999999999L},
                   {"1000000000000000", 1000000000000000L},
                   {"-1000000000000000", -1000000000000000L},
                   {"9223372036854775807", 9223372036854775807L},
                   {"-9007199254740992.5", -999}};
    for (const auto& f : figures) {
        s.AddrConsistentGets()->Set(ZEST_String(f.text));
        EXPECT_EQ(s.ConsistentGets(), f.want) << f.text;
    }
    // A missing figure reads as the missing value.
    s.AddrConsistentGets()->SetMissing();
    EXPECT_EQ(s.ConsistentGets(), -999);
    for (long v : {0L, -999L, 2147483647L, -2147483648L, 2147483648L, -6000000000L}) {
        EXPECT_EQ(s.ConsistentGets(v), v);
        EXPECT_EQ(s.ConsistentGets(), v);
        ZEST_String text;
        EXPECT_EQ(std::string(s.AddrConsistentGets()->String(text).View()), std::to_string(v));
    }
    // A long and a double give the same average.
    s.AvgPoolSegmentSize(12L);
    EXPECT_EQ(s.AvgPoolSegmentSize(), 12.0);
    ZEOB_InstanceSort sort;
    EXPECT_EQ(std::string(sort.TablespaceName().View()), "-999");
    EXPECT_EQ(sort.MaxSortBlocks(), -999);
    EXPECT_EQ(std::string(zess_full_date(ZEST_String("12/14/26 10:00:00")).View()), "12/14/2026 10:00:00");
    EXPECT_EQ(std::string(zess_full_date(ZEST_String("12/14/97 10:00:00")).View()), "12/14/1997 10:00:00");
    EXPECT_EQ(std::string(zess_full_date(ZEST_String("12/14/2026 10:00:00")).View()), "12/14/2026 10:00:00");
}

class StatsStorageTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_instance = zeob_insert_row(m_session, ZE_K_OBJ_INSTANCE, "I1");
        ZEOB_InstanceStats base;
        base.Instance(m_instance);
        base.InsertBase();
        m_statsId = base.Id();
    }

    ZEOB_InstanceStats Sample(const char* date, long gets)
    {
        ZEOB_InstanceStats s;
        s.Instance(m_instance);
        s.Database(7);
        s.CollectDate(ZEST_String(date));
        s.ConsistentGets(gets);
        s.TotalSgaSize(5000000000L);
        s.BufferCacheHitRatio(91.25);
        s.MaxConcurrentUsers(14);
        s.MtsEnabled(1);
        return s;
    }

    long m_instance = -999;
    long m_statsId = -999;
};

TEST_F(StatsStorageTest, SamplesKeepTheirValuesAndTheNewestIsLoaded)
{
    ZEOB_InstanceStats older = Sample("12/14/99 10:00:00", 5000000001L);
    older.InsertStats();
    ZEOB_InstanceStats newer = Sample("12/14/2026 10:05:00", 7000000002L);
    newer.InsertStats();
    EXPECT_EQ(Text("SELECT TO_CHAR(MIN(ZE_COLLECT_DATE), 'YYYY') FROM ZE_INSTANCE_STATS"), "1999");
    ZEOB_InstanceStats loaded;
    loaded.Id(m_statsId);
    loaded.SelectById();
    EXPECT_EQ(loaded.Instance(), m_instance);
    EXPECT_EQ(std::string(loaded.CollectDate().View()), "12/14/2026 10:05:00");
    EXPECT_EQ(loaded.ConsistentGets(), 7000000002L);
    EXPECT_EQ(loaded.TotalSgaSize(), 5000000000L);
    EXPECT_NEAR(loaded.BufferCacheHitRatio(), 91.25, 1e-9);
    // The instance records the highest users and the shared servers.
    const std::string row = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_07" + row), 14);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_11" + row), 1);
    // A lower maximum and an unknown MTS flag leave the instance alone.
    ZEOB_InstanceStats low = Sample("12/14/2026 10:10:00", 1);
    low.MaxConcurrentUsers(3);
    low.MtsEnabled(-999);
    low.InsertStats();
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_07" + row), 14);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_11" + row), 1);
}

TEST_F(StatsStorageTest, UpdateKeepsTheDateAndReportsAMissingRow)
{
    ZEOB_InstanceStats s = Sample("12/14/2026 10:00:00", 5);
    s.InsertStats();
    s.TotalSgaSize(123);
    s.Update();
    s.TotalSgaSize(456);
    s.Update();  // the date still names the row
    EXPECT_EQ(Number("SELECT ZE_TOTAL_SGA_SIZE FROM ZE_INSTANCE_STATS"), 456);
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_COLLECT_DATE, 'MM/DD/YYYY HH24:MI:SS') FROM ZE_INSTANCE_STATS"),
              "12/14/2026 10:00:00");
    s.CollectDate(ZEST_String("01/01/2020 00:00:00"));
    const Thrown t = Catch([&] { s.Update(); });
    EXPECT_EQ(t.status, ZESS_MSG_STATS_NOT_FOUND);
    // A sample never loaded has no date to name its row by.
    ZEOB_InstanceStats never;
    never.Instance(s.Instance());
    ClearMessages();
    const Thrown unloaded = Catch([&] { never.Update(); });
    EXPECT_EQ(unloaded.status, ZESS_MSG_STATS_NOT_FOUND);
    EXPECT_EQ(PendingIds(), std::vector<long>{ZESS_MSG_STATS_NOT_FOUND});
    EXPECT_EQ(Number("SELECT ZE_TOTAL_SGA_SIZE FROM ZE_INSTANCE_STATS"), 456);
}

TEST_F(StatsStorageTest, BeginRowIsReplacedInPlace)
{
    ZEOB_InstanceStats owner;
    ZEOB_InstanceStats first = Sample("12/14/2026 10:00:00", 100);
    first.InstanceStartTime(2461020);
    owner.InsertBstat(first);
    ZEOB_InstanceStats second = Sample("12/14/2026 10:05:00", 300);
    second.InstanceStartTime(2461020);
    owner.InsertBstat(second);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN"), 1);
    ZEOB_InstanceStats read;
    read.Instance(m_instance);
    EXPECT_EQ(owner.SelectBstat(read), 7083);
    EXPECT_EQ(read.ConsistentGets(), 300);
    EXPECT_EQ(read.InstanceStartTime(), 2461020);
    EXPECT_EQ(std::string(read.CollectDate().View()), "12/14/2026 10:05:00");
    owner.DeleteBstat(read);
    owner.DeleteBstat(read);  // none left: nothing happens
    EXPECT_EQ(owner.SelectBstat(read), 7022);
}

TEST_F(StatsStorageTest, DifferenceRowIsDatedAtTheBeginAndUsesIntervalCounters)
{
    ZEOB_InstanceStats owner;
    owner.InstanceStatInterval(15);
    ZEOB_InstanceStats begin = Sample("12/14/2026 10:00:00", 1000);
    begin.DbBlockGets(1000);
    begin.PhysicalReads(500);
    begin.TotalSgaSize(111);
    ZEOB_InstanceStats current = Sample("12/14/2026 10:15:00", 3000);
    current.DbBlockGets(3000);
    current.PhysicalReads(400);  // decreased
    owner.InsertStats(begin, current);
    EXPECT_EQ(std::string(current.CollectDate().View()), "12/14/2026 10:00:00");
    EXPECT_EQ(current.CollectInterval(), 15);
    EXPECT_EQ(current.ConsistentGets(), 2000);
    EXPECT_EQ(current.PhysicalReads(), -999);
    EXPECT_EQ(current.TotalSgaSize(), 111);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS"), 1);
    // A restart in between stores nothing.
    ZEOB_InstanceStats again = Sample("12/14/2026 10:30:00", 4000);
    begin.InstanceStartTime(1);
    again.InstanceStartTime(2);
    owner.InsertStats(begin, again);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS"), 1);
}

TEST_F(StatsStorageTest, NavigatorNodeLoadsTheNewestSampleOrANewObject)
{
    ZEOB_InstanceStats sample = Sample("12/14/2026 10:00:00", 77);
    sample.InsertStats();
    ZEDM_DIR_InstanceStats node;
    node.Id(m_statsId);
    auto* loaded = dynamic_cast<ZEOB_InstanceStats*>(node.LoadObject(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ConsistentGets(), 77);
    auto* fresh = dynamic_cast<ZEOB_InstanceStats*>(node.LoadObject(1));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Type(), ZE_K_OBJ_INSTANCE_STATS);
    EXPECT_EQ(fresh->ConsistentGets(), -999);
    node.UnloadObject();
}

class StatsCollectTest : public TargetTest {
protected:
    // One sample of the instance through the target in the given mode.
    void Collect(ZEOB_Instance target, long samples, long interval = 10)
    {
        WithTarget(std::move(target), [&] {
            ZEOB_InstanceStats s;
            s.Instance(m_instance);
            s.Database(m_database);
            s.InstanceStatSamples(samples);
            s.InstanceStatInterval(interval);
            s.CollectInterval(interval);
            s.CollectByInstance();
        });
    }
    long Count(const char* table) { return Number(std::string("SELECT COUNT(*) FROM ") + table); }
};

TEST_F(StatsCollectTest, SingleSampleDropsCountersAndKeepsRatios)
{
    Collect(Target("demo"), 1);
    ASSERT_EQ(Count("ZE_INSTANCE_STATS"), 1);
    EXPECT_EQ(Number("SELECT ZE_CONSISTENT_GETS FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_COLLECT_INTERVAL FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_DATABASE FROM ZE_INSTANCE_STATS"), m_database);
    const double hit = std::stod(Text("SELECT TO_CHAR(ZE_BUFFER_CACHE_HIT_RATIO) FROM ZE_INSTANCE_STATS"));
    EXPECT_GT(hit, 0.0);
    EXPECT_LT(hit, 100.0);
    // Cursor cache 0.655 as per cent; reserved list present; the largest
    // log group whose own status is not stale.
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_CURSOR_CACHE_HIT_RATIO) FROM ZE_INSTANCE_STATS"), "65.5");
    EXPECT_EQ(Number("SELECT ZE_RESERVED_LIST_MAX_FREE FROM ZE_INSTANCE_STATS"), 41288);
    EXPECT_EQ(Number("SELECT ZE_MAX_TXN_LOG_BUFFER_SIZE FROM ZE_INSTANCE_STATS"), 4194304);
    EXPECT_EQ(Number("SELECT ZE_PQ_MESSAGE_MEMORY FROM ZE_INSTANCE_STATS"), 17732 + 9536);
    EXPECT_EQ(Number("SELECT ZE_CONCURRENT_REQUESTS FROM ZE_INSTANCE_STATS"), 2);
    EXPECT_GT(Number("SELECT ZE_MAX_POOL_SEGMENT_SIZE FROM ZE_INSTANCE_STATS"), 0);
    // One sort segment; the instance has the users' maximum and MTS.
    EXPECT_EQ(Count("ZE_INSTANCE_SORT_STATS"), 1);
    EXPECT_EQ(Number("SELECT ZE_EXTENT_HITS FROM ZE_INSTANCE_SORT_STATS"), 1811);
    EXPECT_EQ(Text("SELECT ZE_TABLESPACE_NAME FROM ZE_INSTANCE_SORT_STATS"), "TEMP");
    const std::string row = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_instance);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_07" + row), 14);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_11" + row), 1);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS_BEGIN"), 0);
}

TEST_F(StatsCollectTest, DurationCollectionStoresOneRowPerIntervalAndEndsWithoutBeginRow)
{
    CopyDemo("work");
    Collect(Target("work"), 2);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS"), 0);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS_BEGIN"), 1);
    const std::string first = Text("SELECT TO_CHAR(ZE_COLLECT_DATE, 'MM/DD/YYYY HH24:MI:SS') FROM "
                                   "ZE_INSTANCE_STATS_BEGIN");
    TargetSql("UPDATE SYS.CVN_SYSSTAT SET VALUE = VALUE + 50 WHERE NAME = 'sorts (memory)'", "work");
    Collect(Target("work"), 2);
    Collect(Target("work"), 999);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS"), 2);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS_BEGIN"), 0);
    EXPECT_EQ(Count("ZE_INSTANCE_SORT_STATS"), 3);
    // The first interval's row has the begin row's date (the second one's
    // may fall in the same second).
    EXPECT_EQ(Text("SELECT TO_CHAR(MIN(ZE_COLLECT_DATE), 'MM/DD/YYYY HH24:MI:SS') FROM ZE_INSTANCE_STATS"), first);
    EXPECT_EQ(Number("SELECT MAX(ZE_COLLECT_INTERVAL) FROM ZE_INSTANCE_STATS"), 10);
    // The memory sorts of the first interval are the 50 added (or more,
    // the reading sessions' own sorts included).
    EXPECT_GE(Number("SELECT MAX(ZE_MEMORY_SORTS) FROM ZE_INSTANCE_STATS"), 50);
    EXPECT_GE(Number("SELECT MIN(ZE_MEMORY_SORTS) FROM ZE_INSTANCE_STATS"), 0);
}

TEST_F(StatsCollectTest, RestartBetweenSamplesStoresNoRowButMovesTheBeginRow)
{
    CopyDemo("work");
    Collect(Target("work"), 2);
    TargetSql("UPDATE SYS.V$INSTANCE SET VALUE = 2461021 WHERE KEY = 'STARTUP TIME - JULIAN'", "work");
    Collect(Target("work"), 2);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS"), 0);
    EXPECT_EQ(Number("SELECT ZE_INSTANCE_START_TIME FROM ZE_INSTANCE_STATS_BEGIN"), 2461021);
}

TEST_F(StatsCollectTest, OlderReleaseWithoutOptionalViewsLeavesNoMessage)
{
    ZEMM_Message::Purge();
    Collect(Target("demo_older"), 1);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    ASSERT_EQ(Count("ZE_INSTANCE_STATS"), 1);
    EXPECT_EQ(Number("SELECT ZE_MAX_POOL_SEGMENT_SIZE FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_SD_POOL_SEGMENT_SIZE FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_RESERVED_LIST_MAX_FREE FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_PQO_SERVERS_BUSY FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Count("ZE_INSTANCE_SORT_STATS"), 0);
}

// The user cancels while the second query of the sample (an optional one)
// runs: the sample ends with the cancel, and the message pending before it
// is still there.
TEST_F(StatsCollectTest, CancelInAnOptionalQueryKeepsTheMessagesSignalledBefore)
{
    ZEMM_Message::Purge();
    zemm_signal(ZESS_MSG_PARAM_NAME_SKIPPED, "a_long_name", 64L);
    int executes = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            return call == ZEDB_Call::Execute && ++*static_cast<int*>(user) == 2 ? 1013 : 0;
        },
        &executes);
    const Thrown t = Catch([&] { Collect(Target("demo"), 1); });
    zedb_set_fault_hook(nullptr);
    zeut_clear_ctrl_c();
    EXPECT_EQ(executes, 2);
    EXPECT_EQ(t.status, 7011);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(PendingIds(), (std::vector<long>{ZESS_MSG_PARAM_NAME_SKIPPED, 7011}));
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
    EXPECT_EQ(Count("ZE_INSTANCE_STATS"), 0);
}

// A V$SYSSTAT figure as the target counts it: kept whole where a decimal
// number holds it, from 1E+126 on at the largest one with 7852 naming the
// statistic and the figure the target gave (the sample ended with 7057,
// the collection with it); the sample's other figures are collected.
TEST_F(StatsCollectTest, StatisticsPastWhatANumberHoldsAreBoundedByName)
{
    CopyDemo("work");
    const struct {
        const char* value;  // of 'summed dirty queue length' (no activity moves it)
        const char* kept;  // ZE_DIRTY_QUEUE_LENGTH of the begin row, as text
        const char* named;  // the figure 7852 names
    } cases[] = {
        {"3000000000", "3000000000", nullptr},
        {"9007199254740993", "9007199254740993", nullptr},
        {"9223372036854775807", "9223372036854775807", nullptr},
        {"9e125", "9.0e+125", nullptr},
        // The largest figure, 9.99...9E+125, as the repository's float.
        {"1e126", "1.0e+126", "1.0000000000000001e+126"},  // the double's shortest exact text
        {"1e300", "1.0e+126", "1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ZEMM_Message::Purge();
        Sql("DELETE FROM ZE_INSTANCE_STATS_BEGIN");
        TargetSql(std::string("UPDATE SYS.CVN_SYSSTAT SET VALUE = ") + c.value +
                      " WHERE NAME = 'summed dirty queue length'",
                  "work");
        const Thrown t = Catch([&] { Collect(Target("work"), 2); });
        ASSERT_EQ(t.status, 0) << PendingText(0);
        EXPECT_EQ(Text("SELECT CAST(ZE_DIRTY_QUEUE_LENGTH AS TEXT) FROM ZE_INSTANCE_STATS_BEGIN"), c.kept);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_WRITE_REQUESTS > 9000"), 1);
        if (c.named == nullptr) {
            EXPECT_EQ(ZEMM_Message::Count(), 0) << PendingText(0);
        } else {
            ASSERT_EQ(PendingIds(), std::vector<long>{ZESS_MSG_STATISTIC_BOUND});
            EXPECT_EQ(PendingText(0),
                      "The statistic summed dirty queue length of the target is " + std::string(c.named) +
                          ", more than a number holds: 9.9999999999999999999999999999999999999E+125 is kept.");
        }
    }
    ZEMM_Message::Purge();
}

TEST_F(StatsCollectTest, ReservedListWithoutSpaceKeepsOnlyTheFailureSize)
{
    CopyDemo("work");
    TargetSql("UPDATE SYS.V$SHARED_POOL_RESERVED SET FREE_SPACE = 0, USED_SPACE = 0", "work");
    Collect(Target("work"), 1);
    EXPECT_EQ(Number("SELECT ZE_RESERVED_LIST_MAX_FREE FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_RESERVED_LIST_USED_COUNT FROM ZE_INSTANCE_STATS"), -999);
    EXPECT_EQ(Number("SELECT ZE_SHARED_POOL_ALLOC_FAIL_SIZE FROM ZE_INSTANCE_STATS"), 5120);
}

TEST_F(StatsCollectTest, TargetIsReadThroughALink)
{
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        Collect(Target("", "DEMOLINK"), 1);
        outer.Commit();
    }
    EXPECT_EQ(Count("ZE_INSTANCE_STATS"), 1);
    EXPECT_EQ(Count("ZE_INSTANCE_SORT_STATS"), 1);
    EXPECT_EQ(Number("SELECT ZE_RESERVED_LIST_MAX_FREE FROM ZE_INSTANCE_STATS"), 41288);
}

}  // namespace

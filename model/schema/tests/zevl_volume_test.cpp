// The volume measurement of a table on the demo instance's copy: the exact
// count with distinct values in batches of card_loop_limit columns (long,
// wide and uncountable columns left at 0), directly and through the link;
// the columns capped at the row count without column counts; a failing
// batch (7123, then 7031 after the others); a sample estimated from the
// segment bytes and the average row length, its distinct counts scaled; a
// table the dictionary does not know.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zesc_msgids.h"
#include "zesm_msgids.h"
#include "zeur_user_rule.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zevl_volume.h"

namespace {

struct Column {
    std::string name;
    long datatype;
    long size;
    double cardinality = 0.0;
};

// A table as the schema objects would hand it over.
class FakeTable : public ZEVL_Table {
public:
    FakeTable(const char* owner, const char* name, long id, long parent, std::vector<Column> columns)
        : m_owner(owner), m_name(name), m_id(id), m_parent(parent), m_columns(std::move(columns))
    {
        for (const Column& c : m_columns)
            m_names.emplace_back(c.name.c_str());
    }
    const ZEST_String& Name() const override { return m_name; }
    const ZEST_String& Lschema_name() const override { return m_owner; }
    long Id() const override { return m_id; }
    long Parent() const override { return m_parent; }
    double Cardinality() const override { return m_cardinality; }
    void Cardinality(double v) override { m_cardinality = v; }
    long Column_count() const override { return static_cast<long>(m_columns.size()); }
    const ZEST_String& Column_name(long i) const override { return m_names[i]; }
    long Column_datatype(long i) const override { return m_columns[i].datatype; }
    long Column_size(long i) const override { return m_columns[i].size; }
    double Column_cardinality(long i) const override { return m_columns[i].cardinality; }
    void Column_cardinality(long i, double v) override { m_columns[i].cardinality = v; }
    long Datatype_code(const ZEST_String& name) const override
    {
        const std::string n(name.View());
        if (n == "NUMBER")
            return 3;
        if (n == "VARCHAR2")
            return 2;
        if (n == "CHAR")
            return 10;
        if (n == "DATE")
            return 7;
        if (n == "LONG")
            return 4;
        return 0;
    }
    double Card(const char* column) const
    {
        for (const Column& c : m_columns)
            if (c.name == column)
                return c.cardinality;
        return -1;
    }

private:
    ZEST_String m_owner, m_name;
    long m_id, m_parent;
    std::vector<Column> m_columns;
    std::vector<ZEST_String> m_names;
    double m_cardinality = 0.0;
};

}  // namespace

class VolumeTest : public DemoTest {
protected:
    static constexpr long kRows = 200;

    void SetUp() override
    {
        DemoTest::SetUp();
        const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        const long database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
        m_schema = zeob_insert_row(database, ZE_K_OBJ_LSCHEMA, "OE");
        m_table = zeob_insert_row(m_schema, ZE_K_OBJ_TABLE, "VOLUME_T");
        m_target.Open(ZEST_String(DemoConnect().c_str()));
        // ID: every value once; KIND: 4 values; "lower name": 10; D: 5.
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String("CREATE TABLE OE.VOLUME_T (ID NUMBER(10), KIND VARCHAR2(10), NOTE LONG, "
                                   "WIDE VARCHAR2(2000), \"lower name\" CHAR(3), D DATE)"),
                       nullptr);
        for (long i = 1; i <= kRows; ++i) {
            txn.ExecuteSql(
                ZEST_String(("INSERT INTO OE.VOLUME_T VALUES (" + std::to_string(i) + ", 'K" + std::to_string(i % 4) +
                             "', 'some long text', 'W" + std::to_string(i) + "', 'L" + std::to_string(i % 10) +
                             "', TO_DATE('2026-01-0" + std::to_string(1 + i % 5) + "', 'YYYY-MM-DD'))")
                                .c_str()),
                nullptr);
        }
        txn.Commit();
    }
    void TearDown() override
    {
        m_target.Close();
        DemoTest::TearDown();
    }

    FakeTable Table(const char* name = "VOLUME_T")
    {
        return FakeTable(
            "OE", name, m_table, m_schema,
            {{"ID", 3, 22}, {"KIND", 2, 10}, {"NOTE", 4, 0}, {"WIDE", 2, 2000}, {"lower name", 10, 3}, {"D", 7, 7}});
    }

    void Rule(long owner, const char* name, long value)
    {
        ZEUR_User_rule r;
        r.Owner_id(owner);
        r.Rule_type(ZE_K_OBJ_TABLE);
        r.Rule_name(ZEST_String(name));
        r.Int(value);
        r.Instantiate();
    }

    static void Measure(FakeTable& table, long flags, long limit = 0, ZEVL_CvnVolume* out = nullptr)
    {
        ZEVL_CvnVolume volume;
        volume.Table(&table);
        volume.Flags(flags);
        volume.Limit(limit);
        volume.Collect();
        if (out != nullptr)
            *out = volume;
    }

    static double TargetNumber(const std::string& sql)
    {
        ZEDB_ReadOnlyTargetTxn txn;
        ZEVAFloat n(0.0);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
        txn.Commit();
        return n;
    }

    long m_schema = 0, m_table = 0;
    ZECO_TargetSession m_target;
};

TEST_F(VolumeTest, ExactCountWithDistinctValuesInBatchesDirectlyAndThroughTheLink)
{
    // Two distinct counts per scan: ID + KIND with COUNT(*), then "lower
    // name" + D. NOTE (LONG) and WIDE (wider than max_card_scan_size) are
    // never counted.
    Rule(m_table, "card_loop_limit", 2);
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "through DEMOLINK" : "directly");
        if (link) {
            m_target.Close();
            m_target.OpenLink(ZEST_String("DEMOLINK"));
        }
        FakeTable t = Table();
        t.Column_cardinality(2, 77.0);
        Measure(t, ZEVL_K_COUNT | ZEVL_K_COLUMNS);
        EXPECT_EQ(t.Cardinality(), kRows);
        EXPECT_EQ(t.Card("ID"), kRows);
        EXPECT_EQ(t.Card("KIND"), 4);
        EXPECT_EQ(t.Card("NOTE"), 0);  // reset, not counted
        EXPECT_EQ(t.Card("WIDE"), 0);
        EXPECT_EQ(t.Card("lower name"), 10);
        EXPECT_EQ(t.Card("D"), 5);
    }
}

TEST_F(VolumeTest, WithoutColumnCountsTheColumnsAreOnlyCappedAtTheRowCount)
{
    FakeTable t = Table();
    const double before[] = {-1.0, 500.0, 7.6, 0.0, 200.0, 3.0};
    for (long i = 0; i < 6; ++i)
        t.Column_cardinality(i, before[i]);
    Measure(t, ZEVL_K_COUNT);
    EXPECT_EQ(t.Cardinality(), kRows);
    const double after[] = {kRows, kRows, 7.0, 0.0, 200.0, 3.0};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(t.Column_cardinality(i), after[i]) << i;
}

TEST_F(VolumeTest, AFailingBatchLeavesItsColumnsAtZeroAndEndsWith7031AfterTheOthers)
{
    Rule(m_table, "card_loop_limit", 2);
    // GONE is no column of the table: the second scan (GONE, D) fails.
    FakeTable t("OE", "VOLUME_T", m_table, m_schema, {{"ID", 3, 22}, {"KIND", 2, 10}, {"GONE", 3, 22}, {"D", 7, 7}});
    try {
        Measure(t, ZEVL_K_COUNT | ZEVL_K_COLUMNS);
        FAIL() << "no exception";
    } catch (const ZEEX_Information& e) {
        EXPECT_EQ(e.Status(), ZESM_MSG_ERROR);
    }
    bool signalled = false;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        signalled = signalled || ZEMM_Message::Pending(i)->Id() == ZESC_MSG_COUNT_FAILED;
    EXPECT_TRUE(signalled);
    ZEMM_Message::Purge();
    EXPECT_EQ(t.Cardinality(), kRows);
    EXPECT_EQ(t.Card("ID"), kRows);
    EXPECT_EQ(t.Card("KIND"), 4);
    EXPECT_EQ(t.Card("GONE"), 0);
    EXPECT_EQ(t.Card("D"), 0);
}

TEST_F(VolumeTest, ASampleEstimatesRowsFromSegmentBytesAndScalesDistinctCounts)
{
    FakeTable t = Table();
    ZEVL_CvnVolume volume;
    Measure(t, ZEVL_K_SAMPLE | ZEVL_K_COLUMNS, 0, &volume);
    EXPECT_EQ(volume.Limit(), 100);  // 0 became 100 and stays
    // The average row length of the first 100 rows (the dictionary's names
    // quoted as SQL names) divided into the table's segment bytes.
    const double average =
        TargetNumber("SELECT CEIL(AVG(NVL(VSIZE(ID),0) + 1 + NVL(VSIZE(KIND),0) + 1 + 1 + NVL(VSIZE(WIDE),0) + 1 + "
                     "NVL(VSIZE(\"lower name\"),0) + 1 + NVL(VSIZE(D),0) + 1)) FROM OE.VOLUME_T WHERE ROWNUM <= 100");
    const double bytes =
        TargetNumber("SELECT SUM(BYTES) FROM SYS.DBA_SEGMENTS WHERE OWNER = 'OE' AND SEGMENT_NAME = 'VOLUME_T'");
    ASSERT_GT(average, 1.0);
    ASSERT_GT(bytes, 0.0);
    const double rows = bytes / average;
    EXPECT_DOUBLE_EQ(t.Cardinality(), rows);
    // The sample's distinct counts scaled by rows / 100, never above rows.
    EXPECT_EQ(t.Card("KIND"), std::min(std::trunc(4 / (100 / rows)), rows));
    EXPECT_EQ(t.Card("ID"), std::min(std::trunc(100 / (100 / rows)), rows));
    EXPECT_EQ(t.Card("NOTE"), 0);
}

// A sample of a table no larger than the sample is the whole table: its
// distinct counts stand as counted (capped at the estimated rows), where
// scaling by Limit / rows would shrink them.
TEST_F(VolumeTest, ASampleLargerThanTheTableKeepsItsCountsAsCounted)
{
    FakeTable t = Table();
    ZEVL_CvnVolume volume;
    Measure(t, ZEVL_K_SAMPLE | ZEVL_K_COLUMNS, 100000, &volume);
    const double rows = t.Cardinality();
    ASSERT_GT(rows, 10.0);
    ASSERT_LT(rows, 100000.0);
    EXPECT_EQ(t.Card("KIND"), std::min(4.0, rows));
    EXPECT_EQ(t.Card("lower name"), std::min(10.0, rows));
    EXPECT_EQ(t.Card("ID"), std::min(static_cast<double>(kRows), std::trunc(rows)));
}

// A table the dictionary lists but the sample statement cannot read: no
// silent zero volume; the counts are 0, the statement's messages stay
// pending and 7031 follows the commit.
TEST_F(VolumeTest, AnUnreadableSampleEndsWith7031AndZeroCounts)
{
    FakeTable t = Table();
    t.Column_cardinality(1, 40.0);
    Thrown thrown;
    {
        ZeFailingCall fail(ZEDB_Call::Execute, 1, 942, "CEIL(AVG(");
        thrown = Catch([&] { Measure(t, ZEVL_K_SAMPLE | ZEVL_K_COLUMNS); });
        EXPECT_EQ(fail.Seen(), 1);
    }
    EXPECT_EQ(thrown.status, ZESM_MSG_ERROR);
    EXPECT_GT(ZEMM_Message::Count(), 0);
    EXPECT_EQ(t.Cardinality(), 0);
    EXPECT_EQ(t.Card("KIND"), 0);
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
    ZEMM_Message::Purge();
}

TEST_F(VolumeTest, ATableTheDictionaryDoesNotKnowKeepsZeroRows)
{
    FakeTable t = Table("NO_SUCH_TABLE");
    t.Column_cardinality(0, 40.0);
    Measure(t, ZEVL_K_SAMPLE);
    EXPECT_EQ(t.Cardinality(), 0);
    EXPECT_EQ(t.Card("ID"), 0);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

// A cancel while the sample's average row length is read is no unreadable
// table: it passes on after the message pending before, and no saved
// message list is left behind.
TEST_F(VolumeTest, ACancelWhileTheSampleIsReadPassesOn)
{
    FakeTable t = Table();
    ZEMM_Message::InitSignal(7029);
    Thrown thrown;
    {
        ZeFailingCall cancel(ZEDB_Call::Execute, 1, 1013, "CEIL(AVG(");
        thrown = Catch([&] { Measure(t, ZEVL_K_SAMPLE | ZEVL_K_COLUMNS); });
        EXPECT_EQ(cancel.Seen(), 1);
    }
    EXPECT_EQ(thrown.status, 7011);
    EXPECT_TRUE(thrown.warning);
    std::vector<long> pending;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        pending.push_back(ZEMM_Message::Pending(i)->Id());
    EXPECT_EQ(pending, (std::vector<long>{7029, 7011}));
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
    ZEMM_Message::Purge();
}

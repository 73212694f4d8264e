// Workload statistics on a fresh repository: the row of an id written,
// read, replaced and deleted; times as texts with NULL for empty; the fold
// of one record into another; the invalid mark on the application above a
// request; and the STATISTICS ARE block the KWF writer makes of a record.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "zedb_txn.h"
#include "zewk_msgids.h"
#include "zewk_kwf_writer.h"
#include "zewk_stats.h"

namespace {

class StatsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
    }
    // A record with every figure set apart.
    static stats_struct Sample()
    {
        stats_struct s;
        s.session_index = 1;
        s.session_serial = 2;
        s.start_time = "12/31/1999 23:59:59";
        s.end_time = "01/01/2000 00:00:01";
        s.nano_start_time = 3;
        s.nano_end_time = 4;
        s.uga_memory = 5;
        s.pga_memory = 6;
        s.db_block_change = 7;
        s.db_block_gets = 8;
        s.consistent_gets = 9;
        s.physical_reads = 10;
        s.redo_entries = 11;
        s.redo_size = 12;
        s.t_scan_rows_got = 13;
        s.sort_memory = 14;
        s.sort_disk = 15;
        s.sort_rows = 16;
        s.elapsed = 17;
        return s;
    }
    // The record as one line: every member in order.
    static std::string Line(const stats_struct& s)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer,
                      "%ld %ld [%s] [%s] %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", s.session_index,
                      s.session_serial, s.start_time.Text(), s.end_time.Text(), s.nano_start_time, s.nano_end_time,
                      s.uga_memory, s.pga_memory, s.db_block_change, s.db_block_gets, s.consistent_gets,
                      s.physical_reads, s.redo_entries, s.redo_size, s.t_scan_rows_got, s.sort_memory, s.sort_disk,
                      s.sort_rows, s.elapsed);
        return buffer;
    }
    static std::string Read(long id)
    {
        stats_struct s;
        zewk_select_stats(id, &s);
        return Line(s);
    }
    static long Rows(long id)
    {
        return Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS WHERE ZE_ID = " + std::to_string(id));
    }
};

const std::string kZero = "0 0 [] [] 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

TEST_F(StatsTest, InsertSelectDeleteRoundTrip)
{
    stats_struct s = Sample();
    zewk_insert_stats(42, &s);
    EXPECT_EQ(Read(42), "1 2 [12/31/1999 23:59:59] [01/01/2000 00:00:01] 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17");
    // A figure beyond 32 bits keeps its value.
    s.physical_reads = 5000000000L;
    s.start_time = "";
    zewk_insert_stats(42, &s);
    EXPECT_EQ(Rows(42), 1);
    stats_struct back;
    zewk_select_stats(42, &back);
    EXPECT_EQ(back.physical_reads, 5000000000L);
    // An empty time is stored as NULL and reads back empty.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_WORKLOAD_STATS WHERE ZE_START_TIME IS NULL AND ZE_ID = 42"), 1);
    EXPECT_EQ(back.start_time.IsEmpty(), 1) << back.start_time.Text();
    zewk_delete_stats(42);
    EXPECT_EQ(Rows(42), 0);
    // An id without a row reads all zero; deleting it again is no error.
    EXPECT_EQ(Read(42), kZero);
    zewk_delete_stats(42);
}

// The rows of one parent's children of one type read in child id order,
// each as zewk_select_stats reads it; a row without times after one with
// them reads without them, and an id without a row (or passed over) gives
// nothing.
TEST_F(StatsTest, TheRowsOfAParentsChildren)
{
    // Transaction 4 > requests 5, 6, 7, 10 and transaction 9; request 8 elsewhere.
    for (const char* row : {"4, 3, 703", "5, 4, 704", "6, 4, 704", "7, 4, 704", "8, 1, 704", "9, 4, 703", "10, 4, 704"})
        Sql(std::string("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE) VALUES (") + row + ")");
    stats_struct s = Sample();
    for (const long id : {5L, 8L, 9L, 10L})
        zewk_insert_stats(id, &s);
    stats_struct untimed;
    untimed.uga_memory = 3;
    zewk_insert_stats(6, &untimed);
    {
        ZEWK_ChildStats rows(4, 704);
        stats_struct read;
        ASSERT_TRUE(rows.Of(5, &read));
        EXPECT_EQ(Line(read), Read(5));
        EXPECT_EQ(Line(read), Line(Sample()));
        stats_struct fresh;
        ASSERT_TRUE(rows.Of(6, &fresh));
        EXPECT_EQ(Line(fresh), "0 0 [] [] 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0");
        stats_struct none = untimed;
        EXPECT_FALSE(rows.Of(7, &none));
        EXPECT_FALSE(rows.Of(8, &none));
        EXPECT_EQ(Line(none), Line(untimed));
        ASSERT_TRUE(rows.Of(10, &read));
        EXPECT_EQ(Line(read), Line(Sample()));
        EXPECT_FALSE(rows.Of(11, &none));
    }
    ZEWK_ChildStats empty(7, 704);
    stats_struct none;
    EXPECT_FALSE(empty.Of(5, &none));
}

TEST_F(StatsTest, AnInvalidTimeFailsAndKeepsTheEarlierRow)
{
    stats_struct s = Sample();
    zewk_insert_stats(7, &s);
    stats_struct bad = Sample();
    bad.uga_memory = 99;
    bad.start_time = "31/12/1999 99:00:00";
    EXPECT_THROW(zewk_insert_stats(7, &bad), ZEEX_DatabaseException);
    ClearMessages();
    EXPECT_EQ(Read(7), Line(Sample()));
}

TEST_F(StatsTest, AnOuterTransactionDecides)
{
    stats_struct s = Sample();
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        zewk_insert_stats(8, &s);
        outer.Rollback();
    }
    EXPECT_EQ(Rows(8), 0);
}

TEST(Stats, AddFoldsCountersAndTakesTheSessionOfTheAddedRecord)
{
    stats_struct sum;
    sum.uga_memory = 3;
    sum.redo_size = 5;
    sum.elapsed = 1;
    sum.session_index = 1;
    sum.start_time = "01/01/2000 00:00:00";
    stats_struct s;
    s.uga_memory = 4;
    s.sort_rows = 2;
    s.redo_size = 7;
    s.elapsed = 9;
    s.session_index = 6;
    s.session_serial = 8;
    s.nano_end_time = 11;
    zeutwk_add_stats(&sum, &s);
    EXPECT_EQ(sum.uga_memory, 7);
    EXPECT_EQ(sum.sort_rows, 2);
    EXPECT_EQ(sum.redo_size, 5);
    EXPECT_EQ(sum.elapsed, 1);
    EXPECT_EQ(sum.session_index, 6);
    EXPECT_EQ(sum.session_serial, 8);
    EXPECT_EQ(sum.nano_end_time, 11);
    EXPECT_EQ(sum.start_time.IsEmpty(), 1);
    // Factor and divide change nothing; clear of null does nothing.
    const stats_struct before = sum;
    zeutwk_factor_stats(&sum, 3);
    zeutwk_divide_stats(&sum, 3);
    EXPECT_EQ(sum.uga_memory, before.uga_memory);
    EXPECT_EQ(sum.session_index, before.session_index);
    zewk_clear_stats(nullptr);
    zewk_clear_stats(&sum);
    EXPECT_EQ(sum.uga_memory, 0);
    EXPECT_EQ(sum.redo_size, 0);
    EXPECT_EQ(sum.session_index, 0);
}

TEST_F(StatsTest, InvalidateMarksTheApplicationAboveARequest)
{
    // Session 1 > application 2 > program 3 > transaction 4 > request 5.
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (1, 0, 10, 'S')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_STATUS) VALUES (2, 1, 701, 'PAY', 4)");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (3, 2, 702, 'BATCH')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (4, 3, 703, 'T')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (5, 4, 704, 'R')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (6, 1, 20, 'OTHER')");
    zewk_invalidate_workload(5);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = 2"), 5);
    // The session itself and an object outside a workload change nothing.
    zewk_invalidate_workload(1);
    zewk_invalidate_workload(6);
    EXPECT_EQ(Number("SELECT SUM(ZE_STATUS) FROM ZE_OBJECT WHERE ZE_ID <> 2"), 0);
    // A missing object: the ancestry's not-found warning.
    EXPECT_THROW(zewk_invalidate_workload(99), ZEEX_Exception);
    EXPECT_EQ(PendingIds().empty() ? 0 : PendingIds().front(), 7053);
    ClearMessages();
}

// The text a writer makes of calls, continuous as the export opens it.
template <class F>
std::string Written(const std::string& dir, F write)
{
    const std::string path = dir + "/stats.kwf";
    {
        ZEWR_Report_writer w(ZEST_String(path.c_str()), 0, 132, 0, ZEWR_FLAG_CONTINUOUS);
        w.Open();
        write(w);
        w.Close();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StatsTest, TheStatisticsBlock)
{
    stats_struct s = Sample();
    s.uga_memory = 1234;
    s.pga_memory = 12345678901L;  // wider than ten characters: the field widens
    const std::string block = Written(m_dir, [&](ZEWR_Report_writer& w) { zeutwk_write_stats(w, &s, 0); });
    const std::string pad(16, ' ');
    const std::string expected = "\n" + pad + "UGA_MEMORY             1234.00\n" + pad +
        "PGA_MEMORY          12345678901.00\n" + pad + "DB_BLOCK_CHANGE           7.00\n" + pad +
        "DB_BLOCK_GETS             8.00\n" + pad + "CONSISTENT_GETS           9.00\n" + pad +
        "PHYSICAL_READS           10.00\n" + pad + "REDO_ENTRIES             11.00\n" + pad +
        "T_SCAN_ROWS_GOT          13.00\n" + pad + "SORT_MEMORY              14.00\n" + pad +
        "SORT_DISK                15.00\n" + pad + "SORT_ROWS                16.00\n" + pad +
        "SESSION_INDEX             1.00\n" + pad + "SESSION_SERIAL            2.00\n" + pad +
        "TIMESTAMP_START         '12/31/1999 23:59:59'\n" + pad + "TIMESTAMP_END           '01/01/2000 00:00:01'\n" +
        pad + "TIMESTAMP_NANO_START      3.00\n" + pad + "TIMESTAMP_NANO_END        4.00\n" + pad +
        "ELAPSED                 17";
    // The block's first line end starts the file, where the writer drops it.
    EXPECT_EQ("\n" + block, expected);

    // Zero items left out with the skip bit: nothing but the line ends.
    stats_struct zero;
    EXPECT_EQ(Written(m_dir, [&](ZEWR_Report_writer& w) { zeutwk_write_stats(w, &zero, ZEWK_MOD_SKIP_ZERO_STATS); })
                  .find_first_not_of('\n'),
              std::string::npos);
    // Without it every counter is there, ELAPSED 0 is not.
    const std::string zeros = Written(m_dir, [&](ZEWR_Report_writer& w) { zeutwk_write_stats(w, &zero, 0); });
    EXPECT_NE(zeros.find("SORT_ROWS                 0.00"), std::string::npos);
    EXPECT_EQ(zeros.find("ELAPSED"), std::string::npos);
    EXPECT_EQ(zeros.find("TIMESTAMP_START"), std::string::npos);
}

TEST_F(StatsTest, ANegativeFigureIsWrittenAsZeroWithAWarning)
{
    stats_struct s;
    s.uga_memory = -5;
    const std::string block = Written(
        m_dir, [&](ZEWR_Report_writer& w) { zeutwk_write_stats(w, &s, ZEWK_MOD_SKIP_ZERO_STATS, ZEST_String("R1")); });
    EXPECT_NE(block.find("UGA_MEMORY                0.00"), std::string::npos) << block;
    ASSERT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_NEGATIVE_STATISTIC}));
    EXPECT_NE(PendingText(0).find("R1"), std::string::npos) << PendingText(0);
    EXPECT_NE(PendingText(0).find("UGA_MEMORY"), std::string::npos) << PendingText(0);
    EXPECT_NE(PendingText(0).find("-5"), std::string::npos) << PendingText(0);
    ClearMessages();
}

TEST(Cycle, WordsAndValues)
{
    const char* const words[] = {"NONE", "HOUR", "DAY", "WEEK", "MONTH", "QUARTER", "YEAR", "SHIFT"};
    for (long i = 0; i < 8; ++i) {
        EXPECT_STREQ(zewk_cycle_word(i), words[i]);
        EXPECT_EQ(zewk_cycle_of_word(ZEST_String(words[i])), i);
    }
    EXPECT_STREQ(zewk_cycle_word(9), "NONE");
    EXPECT_STREQ(zewk_cycle_word(-1), "NONE");
    EXPECT_EQ(zewk_cycle_of_word(ZEST_String("day")), -1);
}

}  // namespace

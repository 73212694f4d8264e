// Tests of the database layer on real databases: nesting of transactions,
// statements and their results, values of every kind in both directions,
// streams, the connection manager and the database link, failures with their
// messages and return codes, cancel, and a second process writing while a
// transaction is open.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <new>
#include <ostream>
#include <thread>

#include "zedb_test_env.h"
#include "zedt_date.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_number.h"
#include "zeva_rowid.h"

namespace {

// The exact text of a decimal number value.
std::string NumberText(const ZEVANumber& n)
{
    ZEST_String out;
    n.String(out);
    return out.Text();
}

ZEVANumber Number(const char* text)
{
    ZEVANumber n;
    n.Set(ZEST_String(text));
    return n;
}

using Mgr = ZEDB_ConnectionMgr;

// ---------------------------------------------------------------------------
// Nesting

// The ways a transaction ends in the nesting table.
enum class End { Commit, Rollback, Destroy, Checkpoint };

struct NestingCase {
    const char* name;
    bool outer_read_only;
    End inner;  // how the inner read-write transaction (which inserts) ends
    long visible_inside;  // rows another session sees before the outer one ends
    End outer;
    long visible_after;  // rows another session sees after the outer one ended
};

void Finish(ZEDB_ReadWriteTxn& t, End end)
{
    switch (end) {
    case End::Commit: t.Commit(); break;
    case End::Rollback: t.Rollback(); break;
    case End::Checkpoint:
        t.CheckpointCommit();
        t.Commit();
        break;
    case End::Destroy: break;
    }
}

template <class T>
void FinishOuter(T& t, End end)
{
    if (end == End::Commit)
        t.Commit();
    else if (end == End::Rollback)
        t.Rollback();
}

void PrintTo(const NestingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Nesting : public DbTest, public ::testing::WithParamInterface<NestingCase> { };

TEST_P(Nesting, TheOutermostTransactionDecides)
{
    const NestingCase& c = GetParam();
    ConnectRepository();
    ZEDB_Connection& repo = Mgr::Repository();
    auto run_inner = [&] {
        ZEDB_ReadWriteRepositoryTxn inner;
        InsertId(inner, 1);
        Finish(inner, c.inner);
    };
    if (c.outer_read_only) {
        {
            ZEDB_ReadOnlyRepositoryTxn outer;
            run_inner();
            EXPECT_EQ(repo.ReadOnlyCount(), 1);
            EXPECT_EQ(repo.ReadWriteCount(), 0);
            EXPECT_EQ(CommittedRows(), c.visible_inside);
            FinishOuter(outer, c.outer);
        }
    } else {
        {
            ZEDB_ReadWriteRepositoryTxn outer;
            InsertId(outer, 2);
            run_inner();
            EXPECT_EQ(repo.ReadWriteCount(), 1);
            EXPECT_EQ(CommittedRows(), c.visible_inside);
            FinishOuter(outer, c.outer);
        }
    }
    EXPECT_EQ(repo.ReadOnlyCount(), 0);
    EXPECT_EQ(repo.ReadWriteCount(), 0);
    EXPECT_EQ(CommittedRows(), c.visible_after);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Nesting,
                         ::testing::Values(
                             // An inner commit commits nothing; the outer read-only commit commits the inner write.
                             NestingCase{"InnerCommitOuterReadOnlyCommit", true, End::Commit, 0, End::Commit, 1},
                             // An outer transaction destroyed without Commit undoes what the inner one committed.
                             NestingCase{"InnerCommitOuterDestroyed", true, End::Commit, 0, End::Destroy, 0},
                             NestingCase{"InnerCommitOuterRollback", false, End::Commit, 0, End::Rollback, 0},
                             // An inner rollback undoes nothing by itself.
                             NestingCase{"InnerRollbackOuterCommit", false, End::Rollback, 0, End::Commit, 2},
                             NestingCase{"InnerDestroyedOuterCommit", true, End::Destroy, 0, End::Commit, 1},
                             // A checkpoint commits at once; the outer rollback then has nothing left to undo.
                             NestingCase{"CheckpointThenOuterRollback", false, End::Checkpoint, 2, End::Rollback, 2},
                             NestingCase{"CheckpointThenOuterDestroyed", true, End::Checkpoint, 1, End::Destroy, 1}),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DbTest, CheckpointCommitLeavesTheCountsAndZedbCommitCommitsEverything)
{
    ConnectRepository();
    ZEDB_Connection& repo = Mgr::Repository();
    {
        ZEDB_ReadOnlyRepositoryTxn outer;
        ZEDB_ReadWriteRepositoryTxn inner;
        InsertId(inner, 1);
        inner.CheckpointCommit();
        EXPECT_EQ(repo.ReadOnlyCount(), 1);
        EXPECT_EQ(repo.ReadWriteCount(), 1);
        EXPECT_EQ(CommittedRows(), 1);
        InsertId(inner, 2);
        zedb_commit();
        EXPECT_EQ(repo.ReadWriteCount(), 1);
        EXPECT_EQ(CommittedRows(), 2);
        InsertId(inner, 3);
    }  // both destroyed: only the last insert is undone
    EXPECT_EQ(CommittedRows(), 2);
}

TEST_F(DbTest, ATransactionEndsOnceEvenWhenItsCommitFails)
{
    ConnectRepository();
    ZEDB_Connection& repo = Mgr::Repository();
    zedb_set_fault_hook([](ZEDB_Call call, int, void*) { return call == ZEDB_Call::Commit ? int(CVN_INTERNAL) : 0; });
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        InsertId(txn, 1);
        Thrown t = Catch([&] { txn.Commit(); });
        EXPECT_EQ(t.status, 7012);
        EXPECT_TRUE(t.has_code);
        EXPECT_EQ(t.code, static_cast<unsigned long>(CVN_INTERNAL));
        EXPECT_EQ(txn.Active(), 0);
        EXPECT_EQ(repo.ReadWriteCount(), 0);
        txn.Commit();  // ended: nothing more is counted
        EXPECT_EQ(repo.ReadWriteCount(), 0);
    }
    EXPECT_EQ(repo.ReadWriteCount(), 0);
    EXPECT_EQ(PendingIds(), std::vector<long>{7012});
}

// ---------------------------------------------------------------------------
// Statements and results

TEST_F(DbTest, ResultValuesMustMatchTheColumns)
{
    ConnectRepository();
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int a, b, c;
    const char* three = "SELECT ID, F, N FROM T";
    const char* two = "SELECT ID, F FROM T";
    Thrown t = Catch([&] { txn.Select(ZEST_String(three), nullptr, ZEDB_Values{&a, &b}); });
    EXPECT_EQ(t.status, 7019);
    EXPECT_TRUE(t.database);
    EXPECT_FALSE(t.has_code);
    ASSERT_EQ(PendingIds(), std::vector<long>{7019});
    EXPECT_NE(PendingTexts()[0].find(three), std::string::npos);
    ZEMM_Message::Purge();

    ZEDB_Values threeResults{&a, &b, &c};
    t = Catch([&] { txn.OpenStream(ZEST_String(two), nullptr, threeResults); });
    EXPECT_EQ(t.status, 7018);
    EXPECT_EQ(PendingIds(), std::vector<long>{7018});
    // The failed stream is not kept: another one can be opened.
    ZEMM_Message::Purge();
    ZEDB_Values results{&a, &b};
    txn.OpenStream(ZEST_String(two), nullptr, results);
    EXPECT_EQ(txn.Select(), 7022);
}

TEST_F(DbTest, DeleteOfNothingThrows7013WithTheStatementAndDeleteIfExistsStaysQuiet)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    InsertId(txn, 5);
    ZEVA_Int id(4);
    const char* sql = "DELETE FROM T WHERE ID = :1";
    Thrown t = Catch([&] { txn.Delete(ZEST_String(sql), ZEDB_Values{&id}); });
    EXPECT_EQ(t.status, 7013);
    EXPECT_FALSE(t.has_code);
    ASSERT_EQ(PendingIds(), std::vector<long>{7013});
    EXPECT_NE(PendingTexts()[0].find(sql), std::string::npos);
    ZEMM_Message::Purge();

    EXPECT_EQ(txn.DeleteIfExists(ZEST_String(sql), ZEDB_Values{&id}), 7013);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    id.Set(int32_t(5));
    EXPECT_EQ(txn.DeleteIfExists(ZEST_String(sql), ZEDB_Values{&id}), 7083);
    InsertId(txn, 6);
    id.Set(int32_t(6));
    txn.Delete(ZEST_String(sql), ZEDB_Values{&id});
    long rows = -1;
    txn.ExecuteSql(ZEST_String("DELETE FROM T"), nullptr, &rows);
    EXPECT_EQ(rows, 0);
    txn.Commit();
}

TEST_F(DbTest, ValuesOfEveryKindTravelBothWays)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int id(42);
    ZEST_String name("Grüße");
    ZEVAFloat f(2.5e-3);
    ZEDT_Date d(2031, 7, 4, 13, 14, 15);
    ZEVA_Int h;
    h.DataType(ZEVA_K_SCALE2);
    h.Set(int32_t(299));  // 2.99
    ZEVANumber n = Number("12.5");
    ZEVANumber s = Number("123456789012345678901234567890.123456");
    txn.Insert(ZEST_String("INSERT INTO T (ID, NAME, F, D, H, N, S) VALUES (:1, :2, :3, :4, :5, :6, :7)"),
               ZEDB_Values{&id, &name, &f, &d, &h, &n, &s});

    ZEVA_Int id2;
    ZEST_String name2;
    ZEVAFloat f2;
    ZEDT_Date d2(2000, 1, 1);
    ZEVA_Int h2;
    h2.DataType(ZEVA_K_SCALE2);
    ZEVANumber n2, s2;
    ZEVAFloat h_plain;
    ZEDB_Values results{&id2, &name2, &f2, &d2, &h2, &n2, &s2, &h_plain};
    ASSERT_EQ(
        txn.Select(ZEST_String("SELECT ID, NAME, F, D, H, N, S, H FROM T WHERE ID = :1"), ZEDB_Values{&id}, results),
        7083);
    EXPECT_EQ(id2.Int(), 42);
    EXPECT_STREQ(name2.Text(), "Grüße");
    EXPECT_DOUBLE_EQ(f2.Float(), 2.5e-3);
    EXPECT_EQ(d2.Time(), d.Time());
    EXPECT_EQ(h2.Int(), 299);
    EXPECT_DOUBLE_EQ(h_plain.Float(), 2.99);  // the column holds the number with two decimals
    EXPECT_EQ(NumberText(n2), "12.5");
    EXPECT_EQ(NumberText(s2), "123456789012345678901234567890.123456");  // exact: never through a double

    // Dates compare as dates in SQL and go through TO_DATE / TO_CHAR.
    ZEDT_Date before(2031, 7, 4, 13, 14, 14);
    ZEVA_Int count;
    ASSERT_EQ(
        txn.Select(ZEST_String("SELECT COUNT(*) FROM T WHERE D > :1 AND D = TO_DATE(:2, 'MM/DD/YYYY HH24:MI:SS')"),
                   ZEDB_Values{&before, &d}, ZEDB_Values{&count}),
        7083);
    EXPECT_EQ(count.Int(), 1);
    ZEDT_Date from_text(2000, 1, 1);
    ASSERT_EQ(
        txn.Select(ZEST_String("SELECT TO_CHAR(D, 'MM/DD/YYYY HH24:MI:SS') FROM T"), nullptr, ZEDB_Values{&from_text}),
        7083);
    EXPECT_EQ(from_text.Time(), d.Time());
    ZEDT_Date now(2000, 1, 1);
    ASSERT_EQ(txn.Select(ZEST_String("SELECT SYSDATE FROM T"), nullptr, ZEDB_Values{&now}), 7083);
    EXPECT_LE(std::abs(ZEDT_Date::DiffTime(ZEDT_Date(), now)), 5);
    txn.Commit();
}

TEST_F(DbTest, NullColumnsAndMissingValues)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    // Missing values are stored as they are; an unset date is stored as NULL.
    ZEVA_Int id(1), h;
    h.DataType(ZEVA_K_SCALE2);
    h.SetMissing();
    ZEST_String name;
    name.SetMissing();
    ZEVAFloat f;
    f.SetMissing();
    ZEDT_Date d;
    d.SetMissing();
    txn.Insert(ZEST_String("INSERT INTO T (ID, NAME, F, H, D) VALUES (:1, :2, :3, :4, :5)"),
               ZEDB_Values{&id, &name, &f, &h, &d});
    ZEVA_Int stored_h, null_d;
    ASSERT_EQ(
        txn.Select(ZEST_String("SELECT H, NVL(TO_CHAR(D), 'null') FROM T"), nullptr, ZEDB_Values{&stored_h, &name}),
        7083);
    EXPECT_EQ(stored_h.Int(), -999);
    EXPECT_STREQ(name.Text(), "null");
    (void)null_d;

    // A row of NULLs after a row of values: every value is missing, none keeps
    // the previous row's data.
    txn.ExecuteSql(ZEST_String("DELETE FROM T"), nullptr);
    txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, NAME, F, D, H, N) VALUES (1, 'x', 1.5, SYSDATE, 3, 7)"), nullptr);
    txn.ExecuteSql(ZEST_String("INSERT INTO T (ID) VALUES (2)"), nullptr);
    ZEVA_Int rid, rh;
    rh.DataType(ZEVA_K_SCALE2);
    ZEST_String rname;
    ZEVAFloat rf;
    ZEDT_Date rd;
    ZEVANumber rn;
    ZEDB_Values results{&rid, &rname, &rf, &rd, &rh, &rn};
    txn.OpenStream(ZEST_String("SELECT ID, NAME, F, D, H, N FROM T ORDER BY ID"), nullptr, results);
    ASSERT_EQ(txn.Select(), 7083);
    EXPECT_STREQ(rname.Text(), "x");
    EXPECT_EQ(rh.Int(), 300);
    EXPECT_FALSE(rd.IsMissing());
    ASSERT_EQ(txn.Select(), 7083);
    EXPECT_EQ(rid.Int(), 2);
    EXPECT_TRUE(rname.IsMissing());
    EXPECT_TRUE(rf.IsMissing());
    EXPECT_TRUE(rd.IsMissing());
    EXPECT_TRUE(rh.IsMissing());
    EXPECT_EQ(rh.Int(), ZEVA_MISSING_SCALE2);
    EXPECT_TRUE(rn.IsMissing());
    EXPECT_EQ(txn.Select(), 7022);
    // No more rows: the values stay as they were.
    EXPECT_EQ(rid.Int(), 2);
    txn.CloseStream();
}

TEST_F(DbTest, RowIdsAndLongTextsAndOutOfRangeNumbers)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    std::string big(100000, 'x');
    big += "end";
    ZEST_String text(big.c_str());
    ZEVA_Int id(7);
    txn.Insert(ZEST_String("INSERT INTO T (ID, L) VALUES (:1, :2)"), ZEDB_Values{&id, &text});

    ZEVA_RowId rowid;
    ZEST_String whole;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT ROWID, L FROM T WHERE ID = 7"), nullptr, ZEDB_Values{&rowid, &whole}),
              7083);
    EXPECT_NE(rowid.Is_empty(), 0);
    EXPECT_EQ(whole.DataSize(), big.size());
    EXPECT_EQ(std::string(whole.Text()), big);

    ZEVA_Int newid(8);
    txn.Update(ZEST_String("UPDATE T SET ID = :1 WHERE ROWID = :2"), ZEDB_Values{&newid, &rowid});
    ZEVA_Int got;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT ID FROM T WHERE ROWID = :1"), ZEDB_Values{&rowid}, ZEDB_Values{&got}),
              7083);
    EXPECT_EQ(got.Int(), 8);

    // An integer column beyond 32 bits does not fit an integer value.
    txn.ExecuteSql(ZEST_String("UPDATE T SET N = 4294967296"), nullptr);
    Thrown t = Catch([&] { txn.Select(ZEST_String("SELECT N FROM T"), nullptr, ZEDB_Values{&got}); });
    EXPECT_EQ(t.status, 7034);
    // An unsigned integer value travels as unsigned: stored as 4294967273,
    // read back as its bits; a signed value cannot take that column.
    ZEVA_Int hash(-23);
    hash.DataType(ZEVA_K_UNSIGNED);
    txn.ExecuteSql(ZEST_String("UPDATE T SET N = :1"), ZEDB_Values{&hash});
    ZEVA_Int read_back(0);
    read_back.DataType(ZEVA_K_UNSIGNED);
    ZEST_String stored;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT N, N FROM T"), nullptr, ZEDB_Values{&read_back, &stored}), 7083);
    EXPECT_EQ(read_back.Int(), -23);
    EXPECT_EQ(std::string(stored.View()), "4294967273");
    EXPECT_EQ(Catch([&] { txn.Select(ZEST_String("SELECT N FROM T"), nullptr, ZEDB_Values{&got}); }).status, 7034);
    // A real fetched into an integer is truncated toward zero; a huge float reads as missing.
    ZEVAFloat huge;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT -2.7, 1e300 FROM T"), nullptr, ZEDB_Values{&got, &huge}), 7083);
    EXPECT_EQ(got.Int(), -2);
    EXPECT_TRUE(huge.IsMissing());
}

// A text column holding a zero byte reaches its value cut there; the
// transaction says so for that row alone, whichever way it was fetched.
TEST_F(DbTest, ATextCutAtAZeroByteIsToldForItsRowAlone)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, L) VALUES (1, 'ab' || char(0) || 'cd')"), nullptr);
    txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, L) VALUES (2, 'abcd')"), nullptr);
    ZEVA_Int id;
    ZEST_String text;
    std::vector<std::pair<long, bool>> rows;
    ZEDB_Values results{&id, &text};
    txn.OpenStream(ZEST_String("SELECT ID, L FROM T ORDER BY ID"), nullptr, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.emplace_back(id.Int(), txn.TextCut());
    txn.CloseStream();
    EXPECT_EQ(rows, (std::vector<std::pair<long, bool>>{{1, true}, {2, false}}));
    EXPECT_FALSE(txn.TextCut());

    ZEVA_Int wanted(1);
    ASSERT_EQ(txn.Select(ZEST_String("SELECT L FROM T WHERE ID = :1"), ZEDB_Values{&wanted}, ZEDB_Values{&text}),
              ZEDB_K_ROW);
    EXPECT_EQ(std::string(text.View()), "ab");
    EXPECT_TRUE(txn.TextCut());
    static const ZEDB_Statement kText("SELECT L FROM T WHERE ID = :1");
    for (const auto& [row, cut] : {std::pair<long, bool>{2, false}, {1, true}, {3, false}}) {
        wanted.Set(static_cast<int32_t>(row));
        txn.Select(kText, ZEDB_Values{&wanted}, ZEDB_Values{&text});
        EXPECT_EQ(txn.TextCut(), cut) << row;
    }
}

TEST_F(DbTest, StreamsReExecuteWithNewBindsAndNeedToBeOpen)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    Thrown t = Catch([&] { txn.Select(); });
    EXPECT_EQ(t.status, 7072);
    t = Catch([&] { txn.Insert(nullptr); });
    EXPECT_EQ(t.status, 7072);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7072, 7072}));
    ZEMM_Message::Purge();

    {
        ZEVA_Int id(1);
        ZEST_String name("one");
        ZEDB_Values binds{&id, &name};
        txn.OpenStream(ZEST_String("INSERT INTO T (ID, NAME) VALUES (:1, :2)"), binds, nullptr);
        txn.Insert(binds);
        id.Set(int32_t(2));
        name = "two";
        long rows = 0;
        txn.ExecuteSql(binds, &rows);
        EXPECT_EQ(rows, 1);
    }
    // The values last bound are copies: the list and its values are gone.
    txn.ExecuteSql(nullptr, nullptr);
    // A shorter list leaves the value last bound to the placeholder it misses.
    ZEVA_Int three(3);
    txn.ExecuteSql(ZEDB_Values{&three}, nullptr);
    ZEST_String third;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT NAME FROM T WHERE ID = 3"), nullptr, ZEDB_Values{&third}), 7083);
    EXPECT_STREQ(third.Text(), "two");
    t = Catch([&] { txn.OpenStream(ZEST_String("SELECT ID FROM T"), nullptr, nullptr); });
    EXPECT_EQ(t.status, 7086);
    ZEMM_Message::Purge();
    txn.CloseStream();
    txn.CloseStream();  // nothing open: nothing to do

    // Bound values are read when the statement runs; a query stream
    // re-executed with a new bind starts again.
    ZEVA_Int wanted(1), count;
    ZEST_String name;
    ZEDB_Values binds{&wanted};
    ZEDB_Values results{&count, &name};
    txn.OpenStream(ZEST_String("SELECT COUNT(*), MAX(NAME) FROM T WHERE ID = :1"), binds, results);
    wanted.Set(int32_t(2));
    ASSERT_EQ(txn.Select(), 7083);
    EXPECT_EQ(count.Int(), 2);
    EXPECT_STREQ(name.Text(), "two");
    wanted.Set(int32_t(1));
    txn.ExecuteSql(binds, nullptr);
    ASSERT_EQ(txn.Select(), 7083);
    EXPECT_EQ(count.Int(), 1);
    EXPECT_STREQ(name.Text(), "one");
    txn.CloseStream();
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 4);
}

TEST_F(DbTest, AKeptStatementReadsEachExecutionsValues)
{
    // One kept insert run with values whose bound form changes between the
    // executions or stays (the cursor is then not told again): texts longer
    // (a new buffer), of the same length, empty (NULL) and back; a date
    // missing and set; an integer in hundredths and plain; a text in the
    // place of a number.
    static const ZEDB_Statement insert("INSERT INTO T (ID, NAME, D, H) VALUES (:1, :2, :3, :4)");
    struct Row {
        int32_t id;
        const char* name;
        int day;  // 0: missing date
        int32_t h;
        bool hundredths;
        const char* expected;  // NAME|D|H as read back
    };
    const Row rows[] = {
        {1, "ab", 0, 5, false, "ab|-|5"},
        {2, "cd", 3, 5, false, "cd|2031-07-03|5"},
        {3, "a longer name past the buffer", 3, 7, false, "a longer name past the buffer|2031-07-03|7"},
        {4, "", 0, 250, true, "-|-|2.5"},
        {5, "ef", 9, 250, true, "ef|2031-07-09|2.5"},
        {6, "gh", 9, 8, false, "gh|2031-07-09|8"},
    };
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (const Row& r : rows) {
            ZEVA_Int id(r.id);
            ZEST_String name(r.name);
            ZEDT_Date date(2031, 7, r.day == 0 ? 1 : r.day, 10, 0, 0);
            if (r.day == 0)
                date.SetMissing();
            ZEVA_Int h;
            if (r.hundredths)
                h.DataType(ZEVA_K_SCALE2);
            h.Set(r.h);
            txn.Insert(insert, ZEDB_Values{&id, &name, &date, &h});
        }
        // A text where a number was bound: the placeholder takes the text.
        ZEVA_Int id(7);
        ZEST_String name("ij"), h("12");
        ZEDT_Date date(2031, 7, 1, 10, 0, 0);
        txn.Insert(insert, ZEDB_Values{&id, &name, &date, &h});
        txn.Commit();
    }
    ZEDB_ReadOnlyRepositoryTxn read;
    ZEVA_Int id;
    ZEST_String text;
    ZEDB_Values results{&id, &text};
    read.OpenStream(ZEST_String("SELECT ID, NVL(NAME, '-') || '|' || NVL(TO_CHAR(D, 'YYYY-MM-DD'), '-') || '|' || "
                                "NVL(TO_CHAR(H), '-') FROM T ORDER BY ID"),
                    nullptr, results);
    std::vector<std::string> got;
    while (read.Select() == ZEUT_MSG_SUCCESS_TEXT)
        got.push_back(std::to_string(id.Int()) + ":" + text.Text());
    read.CloseStream();
    read.Commit();
    std::vector<std::string> expected;
    for (const Row& r : rows)
        expected.push_back(std::to_string(r.id) + ":" + r.expected);
    expected.push_back("7:ij|2031-07-01|12");
    EXPECT_EQ(got, expected);
}

TEST_F(DbTest, AReadLoopSurvivesCheckpointsAndWritesToItsTable)
{
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 1; i <= 10; ++i)
            InsertId(txn, i);
        txn.Commit();
    }
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int id;
    ZEDB_Values results{&id};
    txn.OpenStream(ZEST_String("SELECT ID FROM T ORDER BY ID"), nullptr, results);
    int seen = 0;
    while (txn.Select() == 7083) {
        ++seen;
        EXPECT_EQ(id.Int(), seen);
        InsertId(txn, 100 + id.Int());
        if (seen % 3 == 0)
            txn.CheckpointCommit();
    }
    EXPECT_EQ(seen, 10);
    txn.CloseStream();
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 20);
}

TEST_F(DbTest, AFailingStatementReportsTheWholeCodeAndLeavesTheConnectionUsable)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    InsertId(txn, 1);
    ZEVA_Int v;
    const char* sql = "SELECT NO_SUCH_COLUMN FROM T";
    Thrown t = Catch([&] { txn.Select(ZEST_String(sql), nullptr, ZEDB_Values{&v}); });
    EXPECT_EQ(t.status, 7016);
    EXPECT_EQ(t.code, static_cast<unsigned long>(CVN_INVALID_IDENTIFIER));
    ASSERT_EQ(PendingIds(), std::vector<long>{7016});
    std::string text = PendingTexts()[0];
    EXPECT_NE(text.find(sql), std::string::npos);
    EXPECT_NE(text.find("904"), std::string::npos);
    ZEMM_Message::Purge();

    t = Catch([&] { txn.Select(ZEST_String("SELECT ID FROM NO_SUCH_TABLE"), nullptr, ZEDB_Values{&v}); });
    EXPECT_EQ(t.code, static_cast<unsigned long>(CVN_NO_SUCH_TABLE));  // 942, not its low eight bits
    ZEMM_Message::Purge();

    // A column that cannot become its value reports the column (7017) first.
    txn.ExecuteSql(ZEST_String("UPDATE T SET NAME = 'abc'"), nullptr);
    t = Catch([&] { txn.Select(ZEST_String("SELECT ID, NAME FROM T"), nullptr, ZEDB_Values{&v, &v}); });
    EXPECT_EQ(t.status, 7016);
    ASSERT_EQ(PendingIds(), (std::vector<long>{7017, 7016}));
    EXPECT_NE(PendingTexts()[0].find("NAME"), std::string::npos);
    EXPECT_NE(PendingTexts()[0].find("1722"), std::string::npos);
    ZEMM_Message::Purge();

    ASSERT_EQ(txn.Select(ZEST_String("SELECT COUNT(*) FROM T"), nullptr, ZEDB_Values{&v}), 7083);
    EXPECT_EQ(v.Int(), 1);
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 1);
}

// A kept statement is parsed once per connection: later uses bind and
// execute only, each with its own lists, and give what the same text gives
// as a one-shot statement.
TEST_F(DbTest, KeptStatementsParseOncePerConnectionAndActAsOneShots)
{
    static const ZEDB_Statement insert("INSERT INTO T (ID, NAME) VALUES (:1, :2)");
    static const ZEDB_Statement byId("SELECT NAME, ID FROM T WHERE ID = :1");
    ConnectRepository();
    int parses = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            *static_cast<int*>(user) += call == ZEDB_Call::Parse ? 1 : 0;
            return 0;
        },
        &parses);
    ZEDB_ReadWriteRepositoryTxn txn;
    for (int32_t i = 1; i <= 3; ++i) {
        ZEVA_Int id(i);
        ZEST_String name(std::string(static_cast<std::size_t>(i), 'x').c_str());
        long rows = 0;
        txn.ExecuteSql(insert, ZEDB_Values{&id, &name}, &rows);
        EXPECT_EQ(rows, 1);
    }
    EXPECT_EQ(parses, 1);
    // Other result objects at each use: the values go where this use's list
    // says.
    for (int32_t i : {2, 3, 1}) {
        ZEVA_Int wanted(i), id;
        ZEST_String name;
        ASSERT_EQ(txn.Select(byId, ZEDB_Values{&wanted}, ZEDB_Values{&name, &id}), 7083);
        EXPECT_EQ(id.Int(), i);
        EXPECT_EQ(std::string(name.Text()), std::string(static_cast<std::size_t>(i), 'x'));
    }
    EXPECT_EQ(parses, 2);
    ZEVA_Int none(99), id;
    ZEST_String name("kept");
    EXPECT_EQ(txn.Select(byId, ZEDB_Values{&none}, ZEDB_Values{&name, &id}), 7022);
    EXPECT_STREQ(name.Text(), "kept");
    EXPECT_EQ(parses, 2);

    // Lists that do not fit the kept stream get a new one, with the
    // one-shot's failures: a missing input, a value of another kind, a
    // missing result value.
    Thrown t = Catch([&] { txn.Select(byId, nullptr, ZEDB_Values{&name, &id}); });
    EXPECT_EQ(t.code, static_cast<unsigned long>(CVN_NOT_ALL_BOUND));
    ZEMM_Message::Purge();
    ZEVA_Int two(2), digits;
    ASSERT_EQ(txn.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&name, &id}), 7083);
    t = Catch([&] { txn.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&digits, &id}); });
    EXPECT_EQ(t.status, 7016);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7017, 7016}));
    ZEMM_Message::Purge();
    ASSERT_EQ(txn.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&name, &id}), 7083);
    t = Catch([&] { txn.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&name}); });
    EXPECT_EQ(t.status, 7019);
    ZEMM_Message::Purge();
    ASSERT_EQ(txn.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&name, &id}), 7083);
    EXPECT_STREQ(name.Text(), "xx");
    txn.Commit();
    zedb_set_fault_hook(nullptr);
    EXPECT_EQ(CommittedRows(), 3);

    // An integer at a reused address with other flags (hundredths before,
    // whole numbers now) takes the conversion its flags ask for.
    alignas(ZEVA_Int) unsigned char storage[sizeof(ZEVA_Int)];
    auto* hundredths = new (storage) ZEVA_Int;
    hundredths->DataType(ZEVA_K_SCALE2);
    ZEVA_Int three(3);
    {
        ZEDB_ReadOnlyRepositoryTxn read;
        ASSERT_EQ(read.Select(byId, ZEDB_Values{&three}, ZEDB_Values{&name, hundredths}), 7083);
        EXPECT_EQ(hundredths->Int(), 300);
        hundredths->~ZEVA_Int();
        auto* whole = new (storage) ZEVA_Int;
        ASSERT_EQ(read.Select(byId, ZEDB_Values{&three}, ZEDB_Values{&name, whole}), 7083);
        EXPECT_EQ(whole->Int(), 3);
        whole->~ZEVA_Int();
        read.Commit();
    }

    // A new log-on parses again; the old one's statements went with it.
    ZEDB_ConnectionMgr::DisconnectRepository();
    ConnectRepository();
    ZEDB_ReadOnlyRepositoryTxn again;
    ASSERT_EQ(again.Select(byId, ZEDB_Values{&two}, ZEDB_Values{&name, &id}), 7083);
    EXPECT_EQ(id.Int(), 2);
}

// One placeholder of a kept statement bound to new values of other classes
// in turn (texts, a text argument, whole numbers, hundredths, a floating
// value, an exact decimal): each binds as its own class does.
TEST_F(DbTest, KeptStatementsBindNewValuesOfAnyClassInTurn)
{
    static const ZEDB_Statement insert("INSERT INTO T (ID, NAME) VALUES (:1, :2)");
    static const ZEDB_Statement byId("SELECT NAME FROM T WHERE ID = :1");
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    int32_t next = 0;
    const auto bound = [&](std::unique_ptr<ZEVABaseType> value) {
        ZEVA_Int id(++next);
        txn.ExecuteSql(insert, ZEDB_Values{&id, value.get()});
        value.reset();
        ZEST_String name;
        EXPECT_EQ(txn.Select(byId, ZEDB_Values{&id}, ZEDB_Values{&name}), 7083);
        return std::string(name.Text());
    };
    const auto hundredths = [](int32_t value) {
        auto h = std::make_unique<ZEVA_Int>();
        h->DataType(ZEVA_K_SCALE2);
        h->Set(value);
        return h;
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(bound(std::make_unique<ZEST_String>("first")), "first");
        EXPECT_EQ(bound(std::make_unique<ZEVA_Int>(42)), "42");
        EXPECT_EQ(bound(std::make_unique<ZEST_Arg>(7L)), "7");
        EXPECT_EQ(bound(std::make_unique<ZEVA_Int>(43)), "43");
        EXPECT_EQ(bound(hundredths(299)), "2.99");
        EXPECT_EQ(bound(std::make_unique<ZEST_String>("second")), "second");
        EXPECT_EQ(bound(std::make_unique<ZEVAFloat>(0.5)), "0.5");
        EXPECT_EQ(bound(std::make_unique<ZEVANumber>(Number("12.5"))), "12.5");
        EXPECT_EQ(bound(hundredths(-150)), "-1.5");
    }
    txn.Commit();
}

// The kept forms of Update, Delete and DeleteIfExists: parsed once, with
// the one-shot forms' results (nothing deleted: 7013 with the text, or the
// status).
TEST_F(DbTest, KeptWritesParseOnceAndReportNothingDeletedAsTheOneShots)
{
    static const ZEDB_Statement insert("INSERT INTO T (ID, NAME) VALUES (:1, :2)");
    static const ZEDB_Statement rename("UPDATE T SET NAME = :1 WHERE ID = :2");
    static const ZEDB_Statement remove("DELETE FROM T WHERE ID = :1");
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    for (int32_t i = 1; i <= 2; ++i) {
        ZEVA_Int id(i);
        ZEST_String name("x");
        txn.Insert(insert, ZEDB_Values{&id, &name});
    }
    int parses = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            *static_cast<int*>(user) += call == ZEDB_Call::Parse ? 1 : 0;
            return 0;
        },
        &parses);
    ZEVA_Int one(1), two(2), nine(9);
    ZEST_String name("y");
    txn.Update(rename, ZEDB_Values{&name, &one});
    txn.Update(rename, ZEDB_Values{&name, &two});
    EXPECT_EQ(txn.DeleteIfExists(remove, ZEDB_Values{&one}), ZEUT_MSG_SUCCESS_TEXT);
    EXPECT_EQ(txn.DeleteIfExists(remove, ZEDB_Values{&nine}), ZEUT_MSG_NOTHING_DELETED);
    txn.Delete(remove, ZEDB_Values{&two});
    const Thrown t = Catch([&] { txn.Delete(remove, ZEDB_Values{&nine}); });
    zedb_set_fault_hook(nullptr);
    EXPECT_EQ(parses, 2);
    EXPECT_EQ(t.status, ZEUT_MSG_NOTHING_DELETED);
    EXPECT_TRUE(t.database);
    ASSERT_EQ(PendingIds(), std::vector<long>{ZEUT_MSG_NOTHING_DELETED});
    EXPECT_NE(PendingTexts()[0].find("DELETE FROM T WHERE ID = :1"), std::string::npos) << PendingTexts()[0];
    ZEMM_Message::Purge();
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 0);
}

// A listing on a kept statement parses once per connection. A listing of
// it opened while an earlier one is still open, and a one-shot use of it,
// run on streams of their own without disturbing the open one; ending a
// listing early (CloseStream or the transaction's end) drops its unread rows.
TEST_F(DbTest, KeptListingsRunBesideEachOtherAndStartOverAfterClose)
{
    static const ZEDB_Statement listing("SELECT ID, NAME FROM T WHERE ID >= :1 ORDER BY ID");
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, NAME) VALUES (1, 'a')"), nullptr);
        txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, NAME) VALUES (2, 'b')"), nullptr);
        txn.ExecuteSql(ZEST_String("INSERT INTO T (ID, NAME) VALUES (3, 'c')"), nullptr);
        txn.Commit();
    }
    int parses = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            *static_cast<int*>(user) += call == ZEDB_Call::Parse ? 1 : 0;
            return 0;
        },
        &parses);
    // Every row of one listing, as "1a2b3c".
    auto list = [](ZEDB_Txn& txn, int32_t from) {
        ZEVA_Int first(from), id;
        ZEST_String name;
        ZEDB_Values binds{&first};
        ZEDB_Values results{&id, &name};
        txn.OpenStream(listing, binds, results);
        std::string rows;
        while (txn.Select() == ZEDB_K_ROW)
            rows += std::to_string(id.Int()) + name.Text();
        txn.CloseStream();
        return rows;
    };

    ZEDB_ReadOnlyRepositoryTxn outer;
    ZEVA_Int first(1), id;
    ZEST_String name;
    ZEDB_Values binds{&first};
    ZEDB_Values results{&id, &name};
    outer.OpenStream(listing, binds, results);
    ASSERT_EQ(outer.Select(), ZEDB_K_ROW);
    EXPECT_EQ(id.Int(), 1);
    EXPECT_EQ(parses, 1);
    // A second stream on the same transaction is refused as for any text.
    Thrown t = Catch([&] { outer.OpenStream(listing, binds, results); });
    EXPECT_EQ(t.status, 7086);
    ZEMM_Message::Purge();
    {
        // Beside the open listing: its own stream, all rows, the open one untouched.
        ZEDB_ReadOnlyRepositoryTxn inner;
        EXPECT_EQ(list(inner, 2), "2b3c");
        ZEVA_Int three(3), other;
        ZEST_String otherName;
        ASSERT_EQ(inner.Select(listing, ZEDB_Values{&three}, ZEDB_Values{&other, &otherName}), ZEDB_K_ROW);
        EXPECT_STREQ(otherName.Text(), "c");
        inner.Commit();
    }
    EXPECT_EQ(parses, 3);
    ASSERT_EQ(outer.Select(), ZEDB_K_ROW);
    EXPECT_EQ(id.Int(), 2);
    EXPECT_STREQ(name.Text(), "b");
    // Ended early: the next listing starts again at its first row, on the
    // kept stream (no parse).
    outer.CloseStream();
    EXPECT_EQ(list(outer, 1), "1a2b3c");
    EXPECT_EQ(list(outer, 3), "3c");
    EXPECT_EQ(parses, 3);
    outer.Commit();
    // The transaction ended (destroyed) with its listing open: the use ends too.
    {
        ZEDB_ReadOnlyRepositoryTxn open;
        open.OpenStream(listing, binds, results);
        ASSERT_EQ(open.Select(), ZEDB_K_ROW);
    }
    {
        ZEDB_ReadOnlyRepositoryTxn after;
        EXPECT_EQ(list(after, 2), "2b3c");
    }
    EXPECT_EQ(parses, 3);
    zedb_set_fault_hook(nullptr);

    // A new log-on: the listing is parsed on it and lists as before.
    ZEDB_ConnectionMgr::DisconnectRepository();
    ConnectRepository();
    ZEDB_ReadOnlyRepositoryTxn again;
    EXPECT_EQ(list(again, 1), "1a2b3c");
}

// ---------------------------------------------------------------------------
// Connections, log-on and the link

struct LogonCase {
    const char* name;
    const char* connect;
    int injected;  // a code the client fakes, 0 for none
    long status;
    unsigned long code;
};

void PrintTo(const LogonCase& c, std::ostream* os)
{
    *os << c.name;
}

class Logon : public DbTest, public ::testing::WithParamInterface<LogonCase> { };

TEST_P(Logon, FailuresNameTheUserButNeverThePassword)
{
    const LogonCase& c = GetParam();
    static int injected;
    injected = c.injected;
    if (injected)
        zedb_set_fault_hook([](ZEDB_Call call, int, void*) { return call == ZEDB_Call::LogOn ? injected : 0; });
    Thrown t = Catch([&] { ConnectRepository(c.connect); });
    EXPECT_EQ(t.status, c.status);
    EXPECT_TRUE(t.database);
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(Mgr::RepositoryConnected(), 0);
    ASSERT_EQ(PendingIds(), std::vector<long>{c.status});
    std::string text = PendingTexts()[0];
    EXPECT_NE(text.find("SCOTT@"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(c.code)), std::string::npos) << text;  // the client's text
    EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
    EXPECT_EQ(text.find("tiger"), std::string::npos) << text;
    // A later log-on works.
    zedb_set_fault_hook(nullptr);
    ZEMM_Message::Purge();
    ConnectRepository();
    EXPECT_EQ(Mgr::RepositoryConnected(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Logon,
                         ::testing::Values(LogonCase{"WrongPassword", "SCOTT/wrong@repo", 0, 7015, 1017},
                                           LogonCase{"UnknownService", "SCOTT/tiger@nowhere", 0, 7014, 1034},
                                           LogonCase{"OtherFailure", "SCOTT/tiger@repo", CVN_INTERNAL, 7012, 600}),
                         [](const ::testing::TestParamInfo<LogonCase>& info) { return std::string(info.param.name); });

// The user, password and service given apart reach the call interface as
// they are: a password holding "/" and "@" logs on, also for a link's second
// log-on, and a refused one names the user and service, never the password.
TEST_F(DbTest, ALogOnWithItsPartsApartKeepsEachPartWhole)
{
    std::string error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_SetPassword(m_repo, "SCOTT", "ti/g@er", &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
    Thrown t = Catch([] { Mgr::ConnectToRepository("scott", "ti/g@wrong", "repo"); });
    EXPECT_EQ(t.status, 7015);
    ASSERT_EQ(PendingIds(), std::vector<long>{7015});
    const std::string text = PendingTexts()[0];
    EXPECT_NE(text.find("scott@repo"), std::string::npos) << text;
    EXPECT_EQ(text.find("ti/g"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
    ZEMM_Message::Purge();

    Mgr::ConnectToRepository("scott", "ti/g@er", "repo");
    EXPECT_STREQ(Mgr::Repository().Who().Text(), "scott@repo");
    // A link defined after the log-on needs a second log-on with the parts.
    MakeDatabase("tgt", "CREATE TABLE V$DATABASE (NAME VARCHAR2(8));\n", "SYSTEM", "manager");
    ASSERT_EQ(CVN_DefineLink(m_repo, "LATER", "tgt", "SYSTEM", "manager", &error), CVN_OK) << error;
    Mgr::SetLinkName(ZEST_String("LATER"));
    EXPECT_EQ(Mgr::Target().Shared(), 0);
    Mgr::ClrLinkName();
}

TEST_F(DbTest, ManagerStateRules)
{
    Thrown t = Catch([] { Mgr::Repository(); });
    EXPECT_EQ(t.status, 7069);
    t = Catch([] { ZEDB_ReadWriteTargetTxn txn; });
    EXPECT_EQ(t.status, 7085);
    t = Catch([] { Mgr::DisconnectRepository(); });
    EXPECT_EQ(t.status, 7069);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7069, 7085, 7069}));
    ZEMM_Message::Purge();

    ConnectRepository();
    t = Catch([] { ConnectRepository(); });
    EXPECT_EQ(t.status, 7068);
    ZEST_String target("scott/tiger@repo");
    Mgr::ConnectToTarget(target);
    t = Catch([&] { Mgr::ConnectToTarget(target); });
    EXPECT_EQ(t.status, 7084);
    EXPECT_NE(&Mgr::Target(), &Mgr::Repository());
    Mgr::DisconnectTarget();
    EXPECT_EQ(Mgr::TargetConnected(), 0);

    // A log-off that fails still discards the connection.
    zedb_set_fault_hook([](ZEDB_Call call, int, void*) { return call == ZEDB_Call::LogOff ? int(CVN_INTERNAL) : 0; });
    ZEMM_Message::Purge();
    t = Catch([] { Mgr::DisconnectRepository(); });
    EXPECT_EQ(t.status, 7012);
    EXPECT_EQ(Mgr::RepositoryConnected(), 0);
}

TEST_F(DbTest, LinkNameRules)
{
    ZEST_String link("SALES.EAST");
    Thrown t = Catch([&] { Mgr::SetLinkName(link); });
    EXPECT_EQ(t.status, 7069);
    t = Catch([] { Mgr::ClrLinkName(); });
    EXPECT_EQ(t.status, 7085);
    ZEMM_Message::Purge();

    ConnectRepository();
    // Names that could change the SQL they are put into are refused.
    for (const char* bad : {"", "1ST", "X Y", "A;DROP TABLE T", "A..B", "A.", "LINK'", "A--"}) {
        t = Catch([&] { Mgr::SetLinkName(ZEST_String(bad)); });
        EXPECT_EQ(t.status, 7071) << bad;
        EXPECT_EQ(Mgr::LinkUsedFlag(), 0);
        EXPECT_EQ(Mgr::TargetConnected(), 0);
    }
    ZEMM_Message::Purge();

    // A target already connected: 7084 and no link name kept.
    ZEST_String target("scott/tiger@repo");
    Mgr::ConnectToTarget(target);
    t = Catch([&] { Mgr::SetLinkName(link); });
    EXPECT_EQ(t.status, 7084);
    EXPECT_EQ(Mgr::LinkName(), nullptr);
    Mgr::DisconnectTarget();
    ZEMM_Message::Purge();

    Mgr::SetLinkName(link);
    ASSERT_NE(Mgr::LinkName(), nullptr);
    EXPECT_STREQ(Mgr::LinkName()->Text(), "SALES.EAST");
    EXPECT_EQ(Mgr::LinkUsedFlag(), 1);
    EXPECT_EQ(Mgr::TargetConnected(), 1);
    t = Catch([&] { Mgr::SetLinkName(ZEST_String("OTHER")); });
    EXPECT_EQ(t.status, 7068);
    EXPECT_STREQ(Mgr::LinkName()->Text(), "SALES.EAST");
    Mgr::ClrLinkName();
    EXPECT_EQ(Mgr::LinkUsedFlag(), 0);
    EXPECT_EQ(Mgr::TargetConnected(), 0);
    EXPECT_EQ(Mgr::RepositoryConnected(), 1);
}

TEST_F(DbTest, TargetObjectsAreReadThroughTheLink)
{
    std::string target = MakeDatabase("tgt",
                                      "CREATE TABLE V$DATABASE (NAME VARCHAR2(8));\n"
                                      "INSERT INTO V$DATABASE VALUES ('PROD');\n",
                                      "SYSTEM", "manager");
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "PROD", "tgt", "SYSTEM", "manager", &error), CVN_OK) << error;
    ConnectRepository();
    Mgr::SetLinkName(ZEST_String("prod"));
    ZEST_String sql("SELECT NAME FROM V$DATABASE@");
    sql += *Mgr::LinkName();
    ZEST_String name;
    ZEDB_ReadOnlyTargetTxn txn;
    ASSERT_EQ(txn.Select(sql, nullptr, ZEDB_Values{&name}), 7083);
    EXPECT_STREQ(name.Text(), "PROD");
    txn.Commit();
}

// A link the repository's log-on attached is read through that log-on: no
// second log-on, and target transactions inside a repository transaction
// neither commit nor roll back its work. A link defined after the
// repository's log-on is read through a log-on of its own.
TEST_F(DbTest, AnAttachedLinkSharesTheRepositorysLogOn)
{
    MakeDatabase("tgt", "CREATE TABLE V$DATABASE (NAME VARCHAR2(8));\nINSERT INTO V$DATABASE VALUES ('PROD');\n",
                 "SYSTEM", "manager");
    std::string error;
    ASSERT_EQ(CVN_DefineLink(m_repo, "PROD", "tgt", "SYSTEM", "manager", &error), CVN_OK) << error;
    ConnectRepository();
    int logons = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            *static_cast<int*>(user) += call == ZEDB_Call::LogOn ? 1 : 0;
            return 0;
        },
        &logons);
    ZEST_String name;
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        InsertId(outer, 1);
        Mgr::SetLinkName(ZEST_String("prod"));
        EXPECT_EQ(logons, 0);
        EXPECT_EQ(Mgr::Target().Shared(), 1);
        {
            ZEDB_ReadOnlyTargetTxn txn;
            ASSERT_EQ(txn.Select(ZEST_String("SELECT NAME FROM V$DATABASE@PROD"), nullptr, ZEDB_Values{&name}),
                      ZEDB_K_ROW);
            txn.Commit();
        }
        {
            ZEDB_ReadOnlyTargetTxn rolled_back;  // destroyed without commit
        }
        EXPECT_EQ(CommittedRows(), 0);
        Mgr::ClrLinkName();
        outer.Rollback();
    }
    EXPECT_STREQ(name.Text(), "PROD");
    EXPECT_EQ(CommittedRows(), 0);
    EXPECT_EQ(Mgr::RepositoryConnected(), 1);

    ASSERT_EQ(CVN_DefineLink(m_repo, "LATER", "tgt", "SYSTEM", "manager", &error), CVN_OK) << error;
    logons = 0;
    Mgr::SetLinkName(ZEST_String("LATER"));
    EXPECT_EQ(Mgr::Target().Shared(), 0);
    EXPECT_EQ(logons, 1);
    Mgr::ClrLinkName();
    // A shared target goes with the repository.
    Mgr::SetLinkName(ZEST_String("PROD"));
    Mgr::DisconnectRepository();
    EXPECT_EQ(Mgr::TargetConnected(), 0);
    EXPECT_EQ(Mgr::LinkName(), nullptr);
}

// A held target stays logged on while another target is used, and comes
// back as the target.
TEST_F(DbTest, AHeldTargetComesBackWithoutALogOn)
{
    ConnectRepository();
    EXPECT_EQ(Catch([] { Mgr::HoldTarget(); }).status, 7085);
    ZEST_String target("scott/tiger@repo");
    Mgr::ConnectToTarget(target);
    ZEDB_Connection* first = &Mgr::Target();
    ZEDB_HeldTarget held = Mgr::HoldTarget();
    EXPECT_EQ(held.Holds(), 1);
    EXPECT_EQ(Mgr::TargetConnected(), 0);
    Mgr::ConnectToTarget(target);
    EXPECT_EQ(Catch([&] { Mgr::ResumeTarget(held); }).status, 7084);
    EXPECT_EQ(held.Holds(), 1);
    Mgr::DisconnectTarget();
    Mgr::ResumeTarget(held);
    EXPECT_EQ(held.Holds(), 0);
    EXPECT_EQ(&Mgr::Target(), first);
    ZEVA_Int n;
    ZEDB_ReadOnlyTargetTxn txn;
    EXPECT_EQ(txn.Select(ZEST_String("SELECT COUNT(*) FROM T"), nullptr, ZEDB_Values{&n}), ZEDB_K_ROW);
    txn.Commit();
    Mgr::DisconnectTarget();
    // The target of a link is not held.
    ZEMM_Message::Purge();
    Mgr::SetLinkName(ZEST_String("ANY"));
    EXPECT_EQ(Catch([] { Mgr::HoldTarget(); }).status, 7068);
}

// ---------------------------------------------------------------------------
// Cancel

TEST_F(DbTest, ACancelledCallIsAWarningWithTheCancelFlagSet)
{
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 0; i < 200; ++i)
            InsertId(txn, i);
        txn.Commit();
    }
    ZEDB_Connection* repo = &Mgr::Repository();
    ZEVA_Int n;
    // A cancel reaches a statement that runs only: a loaded machine may
    // start the statement after the first one, so it comes again until the
    // call returns.
    std::atomic<bool> returned{false};
    std::thread canceller([repo, &returned] {
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            repo->Cancel();
        }
    });
    ZEDB_ReadOnlyRepositoryTxn txn;
    Thrown t =
        Catch([&] { txn.Select(ZEST_String("SELECT COUNT(*) FROM T a, T b, T c, T d"), nullptr, ZEDB_Values{&n}); });
    returned = true;
    canceller.join();
    EXPECT_EQ(t.status, 7011);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(PendingIds(), std::vector<long>{7011});
    EXPECT_EQ(zeut_ctrl_c_pressed(), 1);

    // The connection stays usable: the handler of the cancel can still record
    // it in the database before it clears the flag.
    ASSERT_EQ(txn.Select(ZEST_String("SELECT COUNT(*) FROM T"), nullptr, ZEDB_Values{&n}), 7083);
    EXPECT_EQ(n.Int(), 200);
}

// An interrupt (Ctrl-C) stops a statement that is running, not only the
// next poll; while cancel is disabled it waits, and the statement runs on.
TEST_F(DbTest, AnInterruptStopsTheRunningStatement)
{
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 0; i < 200; ++i)
            InsertId(txn, i);
        txn.Commit();
    }
    zeut_install_interrupt_handler();
    ZEVA_Int n;
    ZEDB_ReadOnlyRepositoryTxn txn;
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGINT);
    });
    Thrown t =
        Catch([&] { txn.Select(ZEST_String("SELECT COUNT(*) FROM T a, T b, T c, T d"), nullptr, ZEDB_Values{&n}); });
    interrupter.join();
    EXPECT_EQ(t.status, 7011);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(zeut_ctrl_c_pressed(), 1);
    EXPECT_EQ(*zeut_statement_stop_flag(), 0) << "delivered as the cancel flag";
    ZEMM_Message::Purge();
    zeut_clear_ctrl_c();

    // Disabled: the interrupt is kept for later and the statement completes.
    zeut_disable_ctrl_c();
    kill(getpid(), SIGINT);
    EXPECT_EQ(*zeut_statement_stop_flag(), 0);
    ASSERT_EQ(txn.Select(ZEST_String("SELECT COUNT(*) FROM T a, T b"), nullptr, ZEDB_Values{&n}), 7083);
    EXPECT_EQ(n.Int(), 40000);
    zeut_enable_ctrl_c();
    EXPECT_EQ(zeut_poll_ctrl_c(), 1) << "the kept interrupt arrives once cancel is enabled";
    signal(SIGINT, SIG_DFL);
}

// ---------------------------------------------------------------------------
// Failures the engine does not produce

TEST_F(DbTest, InjectedCursorFailures)
{
    ConnectRepository();
    ZEDB_ReadWriteRepositoryTxn txn;
    InsertId(txn, 1);
    struct Plan {
        ZEDB_Call call;
        int position;
        int code;
    };
    static Plan plan;
    zedb_set_fault_hook([](ZEDB_Call call, int position, void*) {
        return call == plan.call && (plan.position == 0 || position == plan.position) ? plan.code : 0;
    });
    ZEVA_Int a, b;
    auto select = [&] { txn.Select(ZEST_String("SELECT ID, ID FROM T"), nullptr, ZEDB_Values{&a, &b}); };

    // A describe failure other than "past the last column" is a statement failure.
    plan = {ZEDB_Call::Describe, 2, CVN_INTERNAL};
    Thrown t = Catch(select);
    EXPECT_EQ(t.status, 7016);
    EXPECT_EQ(t.code, 600u);
    // No cursor: reported as a connection failure.
    plan = {ZEDB_Call::OpenCursor, 0, CVN_NOT_LOGGED_ON};
    t = Catch(select);
    EXPECT_EQ(t.status, 7012);
    EXPECT_EQ(t.code, static_cast<unsigned long>(CVN_NOT_LOGGED_ON));
    plan = {ZEDB_Call::Bind, 1, CVN_BAD_VARIABLE};
    t = Catch([&] { InsertId(txn, 2); });
    EXPECT_EQ(t.status, 7016);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7016, 7012, 7016}));
    ZEMM_Message::Purge();

    // A stream whose cursor cannot be closed is forgotten all the same.
    ZEDB_Values results{&a, &b};
    plan = {};
    txn.OpenStream(ZEST_String("SELECT ID, ID FROM T"), nullptr, results);
    plan = {ZEDB_Call::CloseCursor, 0, CVN_INTERNAL};
    t = Catch([&] { txn.CloseStream(); });
    EXPECT_EQ(t.status, 7016);
    plan = {};
    t = Catch([&] { txn.Select(); });
    EXPECT_EQ(t.status, 7072);
    ZEMM_Message::Purge();

    // A fetch failure after the first row.
    txn.OpenStream(ZEST_String("SELECT ID, ID FROM T"), nullptr, results);
    ASSERT_EQ(txn.Select(), 7083);
    plan = {ZEDB_Call::Fetch, 0, CVN_INTERNAL};
    t = Catch([&] { txn.Select(); });
    EXPECT_EQ(t.status, 7016);
    plan = {};
    EXPECT_EQ(txn.Select(), 7022);
    txn.CloseStream();
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 1);
}

// ---------------------------------------------------------------------------
// Another process, and the administration program

// Runs this test program again as a child that connects and commits rows
// (a forked copy must not touch the engine state it inherited).
pid_t SpawnWriter(const std::string& services, const std::string& config)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("ZEDB_CHILD", "1", 1);
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execl("/proc/self/exe", "zeut_tests", "--gtest_filter=DbChild.CommitRows", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(DbChild, CommitRows)
{
    if (!std::getenv("ZEDB_CHILD"))
        GTEST_SKIP() << "runs only as the child of DbTest.AnotherProcessCommitsWhileATransactionIsOpen";
    ZEST_String connect("scott/tiger@repo");
    ZEDB_ConnectionMgr::ConnectToRepository(connect);
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 100; i < 150; ++i) {
            ZEVA_Int v(i);
            ZEDB_Values binds{&v};
            txn.Insert(ZEST_String("INSERT INTO T (ID) VALUES (:1)"), binds);
        }
        txn.Commit();
    }
    ZEDB_ConnectionMgr::DisconnectRepository();
}

TEST_F(DbTest, AnotherProcessCommitsWhileATransactionIsOpen)
{
    ConnectRepository();
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        InsertId(txn, 1);
        txn.Commit();
    }
    ZEDB_ReadWriteRepositoryTxn txn;  // open, no write yet
    ZEVA_Int id;
    ZEDB_Values results{&id};
    txn.OpenStream(ZEST_String("SELECT ID FROM T"), nullptr, results);
    ASSERT_EQ(txn.Select(), 7083);
    pid_t child = SpawnWriter(m_services, m_dir + "/config");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    InsertId(txn, 2);
    txn.CloseStream();
    txn.Commit();
    EXPECT_EQ(CommittedRows(), 52);
}

TEST_F(DbTest, CvnadmMadeDatabaseIsUsedThroughTheLayer)
{
    std::string cvnadm = std::string(ZE_LIB_DIR) + "/../bin/cvnadm";
    if (access(cvnadm.c_str(), X_OK) != 0)
        GTEST_SKIP() << "cvnadm is not built";
    std::string script = m_dir + "/app.sql";
    std::ofstream(script) << "CREATE TABLE ITEM (ID NUMBER, NAME VARCHAR2(20));\n"
                             "INSERT INTO ITEM VALUES (1, 'first');\n"
                             "INSERT INTO ITEM VALUES (2, 'second');\n";
    std::string db = m_dir + "/app.db";
    std::string q = "'";
    auto run = [&](const std::string& args, const char* input = nullptr) {
        std::string cmd = cvnadm + " " + args + " >/dev/null 2>&1";
        if (input)
            cmd = "printf '%s\\n' " + q + input + q + " | " + cmd;
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run("create " + q + db + q + " " + q + script + q), 0);
    ASSERT_EQ(run("adduser " + q + db + q + " APPUSER", "s3cret"), 0);
    ASSERT_EQ(run("service app " + q + db + q + " --services " + q + m_services + q), 0);

    ConnectRepository("appuser/s3cret@app");
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEVA_Int id(2);
    ZEST_String name;
    ASSERT_EQ(txn.Select(ZEST_String("SELECT NAME FROM ITEM WHERE ID = :1"), ZEDB_Values{&id}, ZEDB_Values{&name}),
              7083);
    EXPECT_STREQ(name.Text(), "second");
    txn.Commit();
}

}  // namespace

// The repository connection and cursor: binds by number, array fetch, no-row
// fetches, database errors as message 91, commit failure, truncation, the
// SQL trace, auto-commit, "profile SQL", savepoints and the column-kind
// conversions.
#include "om_test_env.h"

#include <sys/stat.h>

#include <array>

#include "om_query.h"

namespace {

// Drives CorvanCursor through its cycle of parse, bind or define by number, execute and fetch, and
// checks the session underneath it. A cursor is given no session, so the tests call Connect before
// they make one, and Settings before Connect where the trace or auto-commit matters. Failures of
// the database arrive as message 91, while a fetch without rows is only a count of 0.
class Cursor : public OmTest { };

TEST_F(Cursor, BindsByNumberAndUnsignedValuesKeepTheirBits)
{
    Connect();
    {
        CorvanCursor c;
        c.parse("insert into KTTablespace_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, "
                "Tablespace_freeSpace_, Tablespace_name_) values (:255, :1, :2, :3)");
        std::int32_t seq = 4, type = 30;
        // Above 2147483647: the same 32 bits read as a signed number would be -1294967296, so a
        // signed conversion on the way in or out would show.
        std::uint32_t big = 3000000000u;
        c.bindInt(255, &seq);
        c.bindInt(1, &type);
        c.bindInt(2, &big);
        c.bindText(3, "users");
        c.execute();
        seq = 5;  // bound by address: the next execute sends the new value
        big = 4294967295u;
        c.execute();
    }
    CorvanCursor r;
    r.parse("select Tablespace_freeSpace_, Tablespace_name_ from KTTablespace_s where NamedObject_ID_sequenceID_ = :1");
    // The cursor keeps the address of key, so key must outlive its executes. Setting it to 5 below
    // is enough to read the second row without another bind.
    std::int32_t key = 4;
    std::uint32_t value = 0;
    std::string name;
    r.bindInt(1, &key);
    r.defineInt(1, &value);
    r.defineText(2, &name);
    EXPECT_EQ(r.executeAndFetch(), 1);
    EXPECT_EQ(value, 3000000000u);
    EXPECT_EQ(name, "users");
    key = 5;
    EXPECT_EQ(r.executeAndFetch(), 1);
    EXPECT_EQ(value, 4294967295u);
}

// The targets start with recognisable values because a fetch without a row leaves them alone.
// Callers must test the returned count, since old contents look like a result.
TEST_F(Cursor, NoRowLeavesTargetsAndRaisesNothing)
{
    Connect();
    CorvanCursor c;
    c.parse("select Host_state_, Host_hostName_ from KTHost_s where NamedObject_ID_sequenceID_ = 99");
    std::int32_t state = 42;
    std::string name = "kept";
    c.defineInt(1, &state);
    c.defineText(2, &name);
    EXPECT_EQ(c.executeAndFetch(), 0);
    EXPECT_EQ(state, 42);
    EXPECT_EQ(name, "kept");
}

TEST_F(Cursor, IdQueryFetchesInBlocksOfAThousand)
{
    Connect();
    {
        CorvanCursor ins;
        ins.parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_) values (:1, 11)");
        std::int32_t seq = 0;
        ins.bindInt(1, &seq);
        // The loop counter is itself the bound variable, so each execute inserts the next number.
        for (seq = 1; seq <= 2500; ++seq)
            ins.execute();
    }
    QueryObjectID q("KTHost_s", "NamedObject_ID_sequenceID_ > :1");
    std::int32_t low = 0;
    q.bindInt(1, &low);
    ObjectIDList ids;
    q.objectIDs(ids);
    ASSERT_EQ(ids.entries(), 2500u);
    for (std::size_t i = 0; i < ids.entries(); ++i)
        ASSERT_EQ(ids[i], ObjectID(11, static_cast<long>(i + 1)));
    // 2500 rows take two full blocks of 1000 and one of 500; the count covers all three.
    EXPECT_EQ(q.rowsFetched(), 2500);
    {
        CorvanCursor blocks;
        blocks.parse("select NamedObject_ID_sequenceID_ from KTHost_s");
        std::array<std::int32_t, 1000> seqs{};
        blocks.defineArray(seqs.data(), 1000, 1);
        EXPECT_EQ(blocks.executeAndFetch(1000), 1000);
        EXPECT_EQ(blocks.fetch(1000), 1000);
        EXPECT_EQ(blocks.fetch(1000), 500);
        // Each fetch fills the array from its start, so the last row of the short third block,
        // 2500, is at index 499.
        EXPECT_EQ(seqs[499], 2500);
        EXPECT_EQ(blocks.fetch(1000), 0);
    }

    // Rows 1501 to 2500 are exactly one full block. A full block does not tell that the rows are
    // at an end, so this checks that the list neither stops short nor gains entries.
    QueryObjectID exact("KTHost_s", "NamedObject_ID_sequenceID_ > 1500");
    ObjectIDList thousand;
    exact.objectIDs(thousand);
    EXPECT_EQ(thousand.entries(), 1000u);
    EXPECT_EQ(exact.objectID(), ObjectID(11, 1501));  // the first of several
    QueryObjectID none("KTHost_s", "NamedObject_ID_sequenceID_ < 0");
    ExpectMessage(87, [&] { none.objectID(); });
}

TEST_F(Cursor, DatabaseErrorsBecome91WithTheEngineText)
{
    Connect();
    CorvanCursor c;
    c.parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_) values (1, 11)");
    c.execute();
    // The insert has fixed numbers, so running it again repeats the key 1, 11.
    OMMessage dup = ExpectMessage(91, [&] { c.execute(); });
    EXPECT_NE(dup.text().find("CVN-00001"), std::string::npos) << dup.text();
    // An unknown column is reported by parse already, before any execute.
    OMMessage bad = ExpectMessage(91, [&] { c.parse("select NoSuchColumn from KTHost_s"); });
    EXPECT_NE(bad.text().find("CVN-00904"), std::string::npos) << bad.text();
    c.parse("select count(*) from KTHost_s");  // the connection is still usable
    std::int32_t n = 0;
    c.defineInt(1, &n);
    EXPECT_EQ(c.executeAndFetch(), 1);
    EXPECT_EQ(n, 1);
}

TEST_F(Cursor, LogonFailureAndCommitFailureRaise)
{
    RepositoryLogon wrong = Logon();
    wrong.password = "s/e";  // the "@cret" part must not move into the service
    ExpectMessage(91, [&] { Repository r(wrong); });
    Repository& r = Connect();
    // After the log-off there is no session to commit in, and commit must raise rather than let
    // the caller believe the work was stored.
    r.logOff();
    ExpectMessage(91, [&] { r.commit(); });
}

TEST_F(Cursor, TruncationAndOverlongBindsRaise)
{
    Connect();
    CorvanCursor c;
    c.parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Host_hostName_) "
            "values (1, 11, :1)");
    // The longest text a bind takes is 1999 characters; one more is refused at the bind, before
    // any execute.
    ExpectMessage(91, [&] { c.bindText(1, std::string(2000, 'x')); });
    c.bindText(1, std::string(1999, 'x'));
    c.execute();
    CorvanCursor w;
    // The engine joins the texts itself, so the value grows to 1999 + 2 = 2001 characters without
    // passing the bind check. Reading it back raises with that length instead of returning a
    // shortened name.
    w.parse("update KTHost_s set Host_hostName_ = Host_hostName_ || 'yy'");
    w.execute();
    CorvanCursor r;
    r.parse("select Host_hostName_ from KTHost_s");
    std::string name;
    r.defineText(1, &name);
    OMMessage m = ExpectMessage(91, [&] { r.executeAndFetch(); });
    EXPECT_NE(m.text().find("2001"), std::string::npos) << m.text();
}

TEST_F(Cursor, TraceFileGetsStatementTextsOnly)
{
    Settings("SQL trace file = " + dir + "/trace.sql");
    Connect();
    CorvanCursor c;
    c.parse("select Host_hostName_ from KTHost_s where Host_hostName_ = :1");
    c.bindText(1, "secret-host");
    c.execute();
    // This statement is parsed but not executed and still appears in the trace, so the text is
    // written by parse. The execute above adds no block, which leaves two in all.
    c.parse("select count(*) from KTHost_s");
    std::string t = ReadFile(dir + "/trace.sql");
    EXPECT_EQ(t.find("\n#--------- "), 0u);
    EXPECT_NE(t.find("----------\nselect count(*) from KTHost_s\n"), std::string::npos);
    EXPECT_EQ(t.find("secret-host"), std::string::npos);
    EXPECT_EQ(t.find("s/e@cret"), std::string::npos);
    struct stat st { };
    ASSERT_EQ(stat((dir + "/trace.sql").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::size_t blocks = 0;
    // The step past each match keeps the search from finding the same header again.
    for (std::size_t p = 0; (p = t.find("#---------", p)) != std::string::npos; ++p)
        ++blocks;
    EXPECT_EQ(blocks, 2u);
}

TEST_F(Cursor, ProfileSqlIsTracedAndAutoCommitCommitsEachStatement)
{
    Settings("SQL trace file = " + dir + "/trace.sql\nprofile SQL = 1\nauto commit = 1");
    Connect();
    EXPECT_NE(ReadFile(dir + "/trace.sql").find("alter session set SQL_TRACE = TRUE"), std::string::npos);
    {
        CorvanCursor c;
        c.parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_) values (1, 11)");
        c.execute();
    }
    Repository other(Logon());  // a second session sees the row without a commit of ours
    // CorvanCursor takes no session, so the engine's own cursor is opened on the second log-on.
    CVN_Cursor c;
    c.Open(other.logon());
    c.Parse("select count(*) from KTHost_s");
    c.Execute();
    ASSERT_EQ(c.Fetch(), CVN_OK);
    std::string_view n;
    c.ColumnText(1, &n);
    EXPECT_EQ(n, "1");
}

TEST_F(Cursor, RollbackToASavepointUndoesOnlyTheLaterWork)
{
    Repository& r = Connect();
    auto insert = [](int id) {
        CorvanCursor c;
        c.parse("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_) values (" +
                std::to_string(id) + ", 11)");
        c.execute();
    };
    auto ids = [] {
        CorvanCursor c;
        std::int32_t id = 0;
        c.parse("select NamedObject_ID_sequenceID_ from KTHost_s order by 1");
        c.defineInt(1, &id);
        std::string seen;
        // Each fetch writes into the same id, so it must be appended before the next one.
        for (long n = c.executeAndFetch(); n > 0; n = c.fetch(1))
            seen += std::to_string(id) + " ";
        return seen;
    };
    insert(1);
    r.savepoint("before_2");
    insert(2);
    r.savepoint("before_3");
    insert(3);
    r.rollbackToSavepoint("before_3");
    EXPECT_EQ(ids(), "1 2 ");
    insert(4);
    // before_2 was set ahead of rows 2 and 4, so both go, although 4 came after the first
    // rollback.
    r.rollbackToSavepoint("BEFORE_2");  // names compare without regard to case
    EXPECT_EQ(ids(), "1 ");
    r.rollbackToSavepoint("before_2");  // it stays: a second rollback to it works
    ExpectMessage(91, [&] { r.rollbackToSavepoint("never_set"); });
    // A savepoint name that is not a plain word, or is empty, is refused with 91.
    ExpectMessage(91, [&] { r.savepoint("x; drop table KTHost_s"); });
    ExpectMessage(91, [&] { r.savepoint(""); });
    r.commit();
    EXPECT_EQ(ids(), "1 ");
    ExpectMessage(91, [&] { r.rollbackToSavepoint("before_2"); });  // the commit ended it
}

// Sets the time zone for one test and puts the old one back.
struct ZoneScope {
    explicit ZoneScope(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* z = std::getenv("TZ"))
            old = z, had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        // The flag tells a TZ that was unset from one that was set but empty, so each is put back
        // as it was.
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string old;
    bool had = false;
};

// A local time of the current zone.
OMTime LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0: March 1997 is 97 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime find out whether summer time applies; the 0 from the initialiser would shift
    // summer dates by an hour.
    tm.tm_isdst = -1;
    return OMTime{std::mktime(&tm)};
}

TEST(Conversions, DateBytesAndLists)
{
    ZoneScope zone("UTC");
    unsigned char b[7];
    omDateToBytes({1997, 3, 3}, b);
    // The first two bytes are century and year within it, each plus 100: 1997 gives 119 and 197.
    // Month and day are plain, and hour, minute and second are stored plus 1, so midnight is 1, 1,
    // 1.
    EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{119, 197, 3, 3, 1, 1, 1}));
    OMTime t = LocalTime(1997, 3, 3, 14, 5, 9);
    omTimeToBytes(t, b);
    EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{119, 197, 3, 3, 15, 6, 10}));
    EXPECT_EQ(omBytesToTime(b), t);
    omDateToBytes({50, 1, 2}, b);  // a year below 100 is stored as given, not as 19xx
    EXPECT_EQ(std::vector<int>(b, b + 2), (std::vector<int>{100, 150}));
    EXPECT_EQ(omBytesToDate(b), (OMDate{50, 1, 2}));
    EXPECT_EQ(omListToText({1, 22, 333}), "1:22:333");
    EXPECT_EQ(omListToText({}), "");
    // Characters that belong to no number are skipped, so x5 reads as 5. A lone minus gives no
    // entry, and --4 gives -4.
    EXPECT_EQ(omTextToList("7:-2:x5"), (LongList{7, -2, 5}));
    EXPECT_EQ(omTextToList("12:-3:7"), (LongList{12, -3, 7}));
    EXPECT_EQ(omTextToList("-:--4"), (LongList{-4}));
}

TEST_F(Cursor, TimesDatesAndListsRoundTripThroughColumns)
{
    // In a zone off UTC, a conversion that mixed up local time and UTC would show: this moment is
    // 22:59:59 in UTC, but the column must read 23:59:59.
    ZoneScope zone("Europe/Berlin");
    Connect();
    OMTime when = LocalTime(1997, 12, 31, 23, 59, 59);
    LongList pc{3, -1, 20};
    {
        CorvanCursor c;
        c.parse("insert into KTRun_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Run_startTime_, "
                "Run_programCounter_) values (1, 19, :1, :2)");
        c.bindTime(1, when);
        c.bindList(2, pc);
        c.execute();
    }
    EXPECT_EQ(Rows("select Run_startTime_, Run_programCounter_, Run_endTime_ from KTRun_s"),
              "12/31/1997 23:59:59|3:-1:20|-999");
    CorvanCursor r;
    r.parse("select Run_startTime_, Run_programCounter_, Run_endTime_, Run_state_ from KTRun_s");
    // end starts out valid and list starts with a 9, so the checks show that a NULL time
    // overwrites its target and that a fetched list replaces the old entries.
    OMTime back, end{5};
    LongList list{9};
    std::int32_t state = 77;
    r.defineTime(1, &back);
    r.defineList(2, &list);
    r.defineTime(3, &end);
    r.defineInt(4, &state);
    EXPECT_EQ(r.executeAndFetch(), 1);
    EXPECT_EQ(back, when);
    EXPECT_EQ(list, pc);
    EXPECT_FALSE(end.isValid());  // NULL: a defined invalid time
    EXPECT_EQ(state, 77);  // NULL: an integer keeps its value
}

}  // namespace

// The tuning session: record defaults and limits, its two rows and focus
// rules, collection and analysis dates, the delete cascade (also inside a
// caller's transaction), the reject count, interrupted schema collections
// and the duration collector's record.
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "zeco_process.h"
#include "zedt_date.h"
#include "zeli_list.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession_env.h"

namespace {

using Session = TunesessionTest;

// Takes the tuning session through its life: constructor values, storing and reloading, dates,
// counters, deletion and the record of its duration collector. Tests create a session with
// NewSession, or a whole tree with Build, act on it through the object, and then check a reloaded
// object or the rows themselves, since a value held in memory does not prove that it was stored.
// The tree tests depend on parent links: objects are reached from the session through its database
// down to instances and schemas.
TEST_F(Session, RecordDefaultsFocusAndLimits)
{
    ZEOB_Tunesession s;
    EXPECT_EQ(s.Type(), ZE_K_OBJ_TUNE_SESSION);
    EXPECT_EQ(s.Parent(), 0);
    EXPECT_EQ(s.Status(), 0x800);
    EXPECT_EQ(s.Hidden(), 1);
    EXPECT_EQ(S(s.Database_name()), "Unknown");
    EXPECT_EQ(S(s.SessionDesc()), "-999");
    EXPECT_EQ(s.Analysis_is_empty(), 1);
    // Collections are permitted by default, with the value 1 for each of the five classes.
    EXPECT_EQ(s.DatabaseCollStatus() + s.InstanceCollStatus() + s.SchemaCollStatus() + s.EnvironmentCollStatus() +
                  s.WorkloadCollStatus(),
              5);
    EXPECT_EQ(S(s.WorkloadCollDate()), S(ZEDT_Date::MissingDateText()));

    // Focus derivations: flags sga, pq, io, sort, sql, access, sizing, placement.
    const struct {
        // Instance tuning follows from any of the first four flags, application tuning from the
        // next two, structure tuning from the last two. In the third case only sort is set, which
        // gives 1, 0, 0.
        long flags[8];
        long instance, application, structure;
    } cases[] = {{{1, 1, 1, 1, 1, 1, 1, 1}, 1, 1, 1},
                 {{0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, 1},
                 {{0, 0, 0, 1, 0, 0, 0, 0}, 1, 0, 0},
                 {{0, 0, 0, 0, 0, 1, 0, 0}, 0, 1, 0},
                 {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0}};
    // One object serves all cases, so every flag is set in every round; a flag left over from the
    // case before would change the derived values.
    for (const auto& c : cases) {
        s.Focus_SGA(c.flags[0]);
        s.Focus_ParallelQuery(c.flags[1]);
        s.Focus_IO(c.flags[2]);
        s.Focus_Sort(c.flags[3]);
        s.Focus_SQLTuning(c.flags[4]);
        s.Focus_AccessMethods(c.flags[5]);
        s.Focus_Sizing(c.flags[6]);
        s.Focus_Placement(c.flags[7]);
        EXPECT_EQ(s.InstanceTuning(), c.instance);
        EXPECT_EQ(s.ApplicationTuning(), c.application);
        EXPECT_EQ(s.StructureTuning(), c.structure);
        // The static form, which takes a pointer, must agree with the member function.
        EXPECT_EQ(ZEOB_Tunesession::StructureTuning(&s), c.structure);
    }

    // Text limits: the old value stays when a text is refused.
    const struct {
        // The member type selects the setter among the overloads of the same name. The setter
        // returns the text, which the last check of the loop uses.
        const ZEST_String& (ZEOB_Tunesession::*set)(const ZEST_String&);
        size_t fits;
    } limits[] = {{&ZEOB_Tunesession::SessionDesc, 257},
                  {&ZEOB_Tunesession::Database_name, 30},
                  {&ZEOB_Tunesession::UDR_file, 255},
                  {&ZEOB_Tunesession::InstDurationComputer, 30}};
    for (const auto& l : limits) {
        EXPECT_EQ(Catch([&] { (s.*l.set)(ZEST_String(std::string(l.fits, 'x').c_str())); }).status, 0);
        // One character over the limit is refused with 7087: a description may have 257
        // characters, and 258 fail.
        EXPECT_EQ(Catch([&] { (s.*l.set)(ZEST_String(std::string(l.fits + 1, 'y').c_str())); }).status, 7087);
        // A refusal leaves the setter usable: a text of the full length is accepted again and
        // returned uncut.
        EXPECT_EQ(S((s.*l.set)(ZEST_String(std::string(l.fits, 'x').c_str()))), std::string(l.fits, 'x'));
    }
    // Only -999, as a number or as text, counts as missing; zero is an ordinary value.
    EXPECT_EQ(ZEOB_Tunesession::IsValid(-999L), 0);
    EXPECT_EQ(ZEOB_Tunesession::IsValid(0L), 1);
    EXPECT_EQ(ZEOB_Tunesession::IsValid(ZEST_String("-999")), 0);
    EXPECT_EQ(ZEOB_Tunesession::IsValid(ZEST_String("")), 1);
}

TEST_F(Session, InsertStoresRowsAndFocusRulesAndReadsThemBack)
{
    ZEOB_Tunesession s;
    s.Name(ZEST_String("NEW"));
    s.SessionDesc(ZEST_String("it's a test"));
    // The path has 200 + 9 = 209 characters, long but within the limit of 255.
    s.UDR_file(ZEST_String((std::string(200, 'd') + "/rules.kr").c_str()));
    using Setter = long (ZEOB_Tunesession::*)(long);
    // The Setter type picks the overload that takes a value. Sizing is the one focus flag left
    // out, so it alone stays 1.
    for (Setter set : std::initializer_list<Setter>{
             &ZEOB_Tunesession::Focus_SGA, &ZEOB_Tunesession::Focus_ParallelQuery, &ZEOB_Tunesession::Focus_IO,
             &ZEOB_Tunesession::Focus_Sort, &ZEOB_Tunesession::Focus_SQLTuning, &ZEOB_Tunesession::Focus_AccessMethods,
             &ZEOB_Tunesession::Focus_Placement})
        (s.*set)(0);
    s.SchemaCollStatus(0);
    s.Insert();
    EXPECT_EQ(
        Number("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " + std::to_string(s.Id())),
        0);
    // Missing dates are stored as NULL, not as the text the object shows for them. The count is 1
    // because the fixture's session has no row in this table.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TUNING_SESSION WHERE ZE_DATABASE_COLLDATE IS NULL AND "
                     "ZE_LASTANALYSIS_DATE IS NULL"),
              1);
    EXPECT_EQ(OwnRule(s.Id(), 10, "sizing_tuning"), 1);
    // OwnRule gives -999 for a rule that does not exist, so 0 proves that a cleared flag is stored
    // as a rule of its own.
    EXPECT_EQ(OwnRule(s.Id(), 10, "sga_parameter_tuning"), 0);
    // This rule has no flag behind it; it is derived, and is 0 because the four instance flags are
    // 0.
    EXPECT_EQ(OwnRule(s.Id(), 10, "instance_tuning"), 0);
    // Eight focus flags and the derived instance_tuning make nine rules. Application and structure
    // tuning have none and are worked out on reading, as the check of StructureTuning below shows.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(s.Id())), 9);

    const ZEOB_Tunesession back = LoadSession(s.Id());
    EXPECT_EQ(S(back.SessionDesc()), "it's a test");
    EXPECT_EQ(S(back.UDR_file()), S(s.UDR_file()));
    EXPECT_EQ(back.Focus_Sizing(), 1);
    EXPECT_EQ(back.Focus_SGA(), 0);
    EXPECT_EQ(back.StructureTuning(), 1);
    EXPECT_EQ(back.InstanceTuning(), 0);
    EXPECT_EQ(back.SchemaCollStatus(), 0);
    EXPECT_EQ(back.DatabaseCollStatus(), 1);
    EXPECT_EQ(S(back.LastAnalysisDate()), S(ZEDT_Date::MissingDateText()));

    // A duplicate name without the replace bit.
    ZEOB_Tunesession dup;
    dup.Name(ZEST_String("NEW"));
    // The refused insert must not leave a second object row either.
    EXPECT_EQ(Catch([&] { dup.Insert(); }).status, 7058);
    EXPECT_EQ(Rows("ZE_TYPE = 10 AND ZE_NAME = 'NEW'"), 1);

    // A session without a ZE_TUNING_SESSION row keeps its in-memory values.
    ZEOB_Tunesession bare;
    // The fixture's session exists in ZE_OBJECT alone. The value is set to 0 first because the
    // default is 1: a load that reset the fields would show up.
    bare.Id(m_session);
    bare.SchemaCollStatus(0);
    bare.SelectById();
    EXPECT_EQ(bare.SchemaCollStatus(), 0);
}

TEST_F(Session, DatesAndAnalysisStatus)
{
    const long id = NewSession("D");
    ZEOB_Tunesession s = LoadSession(id);
    s.SetCollectDate(300);
    s.SetCollectDate(ZE_K_OBJ_LSCHEMA);
    // The status is set before SetAnalysisDate, and the reload below reads it as complete although
    // Update_analysis_status was not called in between.
    s.Analysis_status(ZEOBTS_COMPLETE);
    s.SetAnalysisDate();
    s.SelectById();
    // The pattern fixes the form, such as 05-Jan-2024 13:45:10, with English month names, since
    // the current time cannot be compared exactly.
    const std::regex date("[0-3][0-9]-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-20[0-9][0-9] "
                          "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    EXPECT_TRUE(std::regex_match(S(s.SchemaCollDate()), date)) << S(s.SchemaCollDate());
    EXPECT_TRUE(std::regex_match(S(s.LastAnalysisDate()), date)) << S(s.LastAnalysisDate());
    EXPECT_EQ(S(s.DatabaseCollDate()), S(ZEDT_Date::MissingDateText()));
    EXPECT_EQ(s.Analysis_is_complete(), 1);

    s.Analysis_status(ZEOBTS_INVALID);
    s.Update_analysis_status();
    // Clearing the analysis date must neither undo the INVALID status just stored nor touch the
    // schema's collection date, which the last check counts.
    s.ClearAnalysisDate();
    s.SelectById();
    EXPECT_EQ(s.Analysis_is_invalid(), 1);
    EXPECT_EQ(S(s.LastAnalysisDate()), S(ZEDT_Date::MissingDateText()));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TUNING_SESSION WHERE ZE_SCHEMA_COLLDATE IS NOT NULL"), 1);
}

TEST_F(Session, ListsAndFirstChildren)
{
    const long id = NewSession("L");
    ZEOB_Tunesession s = LoadSession(id);
    // A session without a database yields -999, not an error.
    EXPECT_EQ(s.GetDatabaseId(), -999);
    const long db = zeob_insert_row(id, ZE_K_OBJ_DATABASE, "DB");
    EXPECT_EQ(ZEOB_Tunesession::GetDatabaseId(id), db);
    // B is inserted before A, so getting B back shows that the first instance is decided by the
    // order of insertion and not by name.
    const long first = zeob_insert_row(db, ZE_K_OBJ_INSTANCE, "B");
    zeob_insert_row(db, ZE_K_OBJ_INSTANCE, "A");
    EXPECT_EQ(ZEOB_Tunesession::GetFirstInstanceId(db), first);
    // An instance has no instances below it, so its id used as the parent finds nothing.
    EXPECT_EQ(ZEOB_Tunesession::GetFirstInstanceId(first), -999);

    ZELI_List list(ZELI_CLONE);
    // The list is created to clone, but this item is added by reference, so the list holds the
    // very pointer and the test remains its owner.
    list.Append(new ZEOB_TuneSessionItem(-1, ZEST_String("kept")), ZELI_REFERENCE);
    ZEOB_TuneSessionItem* kept = static_cast<ZEOB_TuneSessionItem*>(list.First());
    // The call appends to the list and does not empty it, so the earlier item stays in first
    // place.
    ZEOB_Tunesession::ListofTuningSessions(list);
    ASSERT_EQ(list.Count(), 3);  // kept, S1, L
    EXPECT_EQ(static_cast<ZEOB_TuneSessionItem*>(list.First())->Id(), -1);
    // The list does not own an item added by reference, so it has to be freed here.
    delete kept;
}

TEST_F(Session, RejectCountNeverGoesBelowZero)
{
    ZEOB_Tunesession s = LoadSession(NewSession("R"));
    // At 0 the decrement changes nothing; a count of -1 would make the next increment end at 0.
    s.DecrementRejectCount();
    EXPECT_EQ(s.RejectedRecommendationCount(), 0);
    s.IncrementRejectCount();
    s.IncrementRejectCount();
    s.DecrementRejectCount();
    // The count goes 0, 1, 2, 1 and is read from the row directly, which shows that each change is
    // stored without a separate Update.
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(s.Id())), 1);
    s.ZeroRejectCount();
    EXPECT_EQ(LoadSession(s.Id()).RejectedRecommendationCount(), 0);
}

class SessionTree : public TunesessionTest {
protected:
    // A session with a database, an instance (groups, a parameter, a begin
    // row), a schema, a system, a disk, an application, analysis rows and
    // rules on its objects.
    long Build(const char* name)
    {
        // The instance and the schema are placed below the database, while the system, the disk
        // and the application are direct children of the session. A delete therefore has to go
        // down more than one level.
        const long id = NewSession(name);
        ZEOB_Database db;
        db.Parent(id);
        db.Name(ZEST_String("DB"));
        db.Insert();
        ZEOB_Instance inst;
        inst.Parent(db.Id());
        inst.Name(ZEST_String("INST"));
        inst.Insert();
        const std::string i = std::to_string(inst.Id());
        // The parameter and begin rows are in tables of their own and refer to the instance by id.
        // Deleting rows from ZE_OBJECT alone would leave them behind.
        Sql("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_VALUE) VALUES (" + i + ", 'p', 'v')");
        Sql("INSERT INTO ZE_INSTANCE_STATS_BEGIN (ZE_INSTANCE) VALUES (" + i + ")");
        zeob_insert_row(db.Id(), ZE_K_OBJ_LSCHEMA, "SCOTT");
        zeob_insert_row(id, ZE_K_OBJ_HW_SYSTEM, "HOST");
        zeob_insert_row(id, ZE_K_OBJ_HW_DISK, "DISK");
        zeob_insert_row(id, ZE_K_OBJ_APPLICATION, "APP");
        Sql("INSERT INTO ZE_ANALYSIS (ZE_TUNE) VALUES (" + std::to_string(id) + ")");
        return id;
    }
};

TEST_F(SessionTree, DeleteRemovesEverythingBelowTheSession)
{
    const long id = Build("T");
    // A second tree of the same shape reveals a delete that reaches beyond its own session.
    const long other = Build("U");
    ZEOB_Tunesession s = LoadSession(id);
    s.Delete(1);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_ANALYSIS WHERE ZE_TUNE = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(id)), 0);
    // The other session keeps its tree: its rows are all that is left
    // besides the fixture's session.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN"), 1);
    // Build inserts six objects below the session itself: database, instance, schema, system, disk
    // and application. The object classes' own inserts, such as the instance's groups, account for
    // the other six. Sessions are not counted, as their parent is 0.
    EXPECT_EQ(Rows("ZE_PARENT <> 0"), 12);
    // Running it again on what is gone is harmless.
    EXPECT_EQ(Catch([&] { s.Delete(0); }).status, 0);
    LoadSession(other).Delete(0);
    EXPECT_EQ(Rows("ZE_PARENT <> 0"), 0);
}

// Inside a caller's transaction no stage commits: a replace whose insert
// then fails, or a caller that rolls back, leaves the old session intact
// (also with a commit interval of 1).
TEST_F(SessionTree, ReplaceInsideACallersTransactionCommitsNothingPartWay)
{
    setenv("commit_interval", "1", 1);
    const long id = Build("T");
    const long rows = Number("SELECT COUNT(*) FROM ZE_OBJECT");
    {
        // Leaving the block without Commit rolls this transaction back, with everything the insert
        // did inside it.
        ZEDB_ReadWriteRepositoryTxn outer;
        ZEOB_Tunesession s;
        s.Name(ZEST_String("T"));
        s.Mod(ZEOB_K_MOD_REPLACE);
        s.Insert();
        // The new id shows that the replace really took place inside the block. Without this
        // check, an insert that did nothing would also pass the counts below.
        EXPECT_NE(s.Id(), id);
        // The caller's next step fails: no Commit.
    }
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), rows);
    EXPECT_EQ(LoadSession(id).Name().View(), "T");
    // The parameter row is outside ZE_OBJECT, so the object count alone would not show whether it
    // came back.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 1);

    // Stand-alone, the replace goes through: a new id, the old tree gone.
    ZEOB_Tunesession s;
    s.Name(ZEST_String("T"));
    s.Mod(ZEOB_K_MOD_REPLACE);
    s.Insert();
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(id)), 0);
    // The replacing session has no database of its own, so any row of type 100 would be left over
    // from the old tree.
    EXPECT_EQ(Rows("ZE_TYPE = 100"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 0);
    unsetenv("commit_interval");
}

TEST_F(SessionTree, IncompleteSchemasOfThisSessionOnly)
{
    const long id = Build("T");
    const long other = Build("U");
    // The inner query lists the children of the session, among them its database; the schema is
    // the row of type 400 below one of these. The id is kept as text because it goes into further
    // statements.
    const std::string mine =
        std::to_string(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_PARENT IN (SELECT ZE_ID FROM "
                              "ZE_OBJECT WHERE ZE_PARENT = " +
                              std::to_string(id) + ")"));
    // Status 256 marks the schemas of both sessions as incomplete, but not yet the sessions.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 256 WHERE ZE_TYPE = 400");
    ZEOB_Tunesession s = LoadSession(id);
    ZELI_List list(ZELI_CLONE);
    // The session's own bit decides first: without it the marked schema is not reported and the
    // list stays empty.
    EXPECT_EQ(s.IsIncomplete(&list), 0);  // the session's own bit is not set
    EXPECT_EQ(list.Count(), 0);

    // 2304 is 2048 + 256, the default status 0x800 with the incomplete bit added.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2304 WHERE ZE_ID IN (" + std::to_string(id) + ", " + std::to_string(other) +
        ")");
    EXPECT_EQ(s.IsIncomplete(&list), 1);
    ASSERT_EQ(list.Count(), 1);
    // The schema object of the schema part.
    auto* listed = dynamic_cast<ZEOB_Base*>(list.First());
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Id(), std::stol(mine));
    EXPECT_EQ(listed->Type(), ZE_K_OBJ_LSCHEMA);

    // Another session's schema is not settled here.
    const long theirs = Number("SELECT MAX(ZE_ID) FROM ZE_OBJECT WHERE ZE_TYPE = 400");
    EXPECT_EQ(Catch([&] { s.PurgeIncomplete(theirs, 1); }).status, 7053);
    EXPECT_EQ(Rows("ZE_TYPE = 400"), 2);

    // With 0 as the second argument the schema is kept and only its mark is removed. As no
    // incomplete schema remains, the session's bit goes too: 2304 becomes 0x800.
    s.PurgeIncomplete(std::stol(mine), 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + mine), 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)), 0x800);

    ZEOB_Tunesession u = LoadSession(other);
    // With 1 the schema itself is deleted, and the session is no longer incomplete afterwards.
    u.PurgeIncomplete(theirs, 1);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(theirs)), 0);
    EXPECT_EQ(u.IsIncomplete(&list), 0);
}

TEST_F(Session, DurationCollectorRecord)
{
    ZEOB_Tunesession s = LoadSession(NewSession("C"));
    // The length of 30 matches what InstDurationComputer accepts, so a long host name cannot be
    // refused with 7087.
    const ZEST_String here = zeco_computer_name(30);
    // All four fields are written together and stored at once, so a later LoadSession sees the
    // same record as the object.
    auto record = [&](long pid, const char* computer, long low, long high) {
        s.InstDurationProcessId(pid);
        s.InstDurationComputer(ZEST_String(computer));
        s.InstDurationCrTimeLow(low);
        s.InstDurationCrTimeHigh(high);
        s.ZEOB_Base::Update();
    };
    // No process recorded.
    EXPECT_EQ(s.InstDurationCollRunning(), 0);

    // This process, with its stamp: running; with the stamp of a process
    // started 10 seconds later (a reused pid: 10 more seconds after boot
    // below the tick): not running, and the record is cleared.
    ZECO_StartTime stamp;
    ASSERT_TRUE(zeco_process_start_time(getpid(), &stamp));
    // The start time is a 64-bit number kept in two halves. Each half is stored as a signed 32-bit
    // value, so one with its top bit set becomes negative: 0xFFFFFFFF is kept as -1.
    const long low = static_cast<int32_t>(stamp.Low), high = static_cast<int32_t>(stamp.High);
    record(getpid(), std::string(here.View()).c_str(), low, high);
    EXPECT_EQ(s.InstDurationCollRunning(), 1);
    // The halves are joined before adding, so that an overflow of the low half carries into the
    // high one. 100000000 units for 10 seconds means 100 nanoseconds per unit; the last 10 is the
    // change below the tick.
    const uint64_t reused = ((static_cast<uint64_t>(stamp.High) << 32) | stamp.Low) + 100000000u + 10;
    record(getpid(), std::string(here.View()).c_str(), static_cast<int32_t>(reused),
           static_cast<int32_t>(reused >> 32));
    EXPECT_EQ(s.InstDurationCollRunning(), 0);
    EXPECT_EQ(s.InstDurationProcessId(), 0);
    // The record is cleared in the row as well as in the object: a fresh load shows the missing
    // value again.
    EXPECT_EQ(S(LoadSession(s.Id()).InstDurationComputer()), "-999");

    // Another computer's record is kept.
    record(4242, "elsewhere", 1, 2);
    // A process on another computer cannot be looked up here, so the answer is 0, but its record
    // must survive for that computer.
    EXPECT_EQ(s.InstDurationCollRunning(), 0);
    EXPECT_EQ(LoadSession(s.Id()).InstDurationProcessId(), 4242);

    // A child that has ended.
    const pid_t child = fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // copied from the test process.
    if (child == 0)
        _exit(0);
    // Waiting is required: until the parent collects it, an ended child still occupies its process
    // id and could be found.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(zeco_process_start_time(child, &stamp));
    // The stamp is still that of this process, but it does not matter: no process with the child's
    // id exists, and the stale record is cleared.
    record(child, std::string(here.View()).c_str(), low, high);
    EXPECT_EQ(s.InstDurationCollRunning(), 0);
    EXPECT_EQ(LoadSession(s.Id()).InstDurationProcessId(), 0);
}

}  // namespace

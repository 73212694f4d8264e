// The collection driver: copying the record and its items, the choice
// lists, the order of the steps with their callbacks and progress messages,
// the flag words each step hands on (instance statistics mode, database
// flag word, schema flags, workload modification bits), the schema step's
// item processing and file imports, failures that stop the run and objects
// left out, which complete their step with warnings. The
// kinds of this folder are collected for real; the operations of other
// parts are recorded through the collection services; the target is the
// demo instance.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeco_collect.h"
#include "zeco_services.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zess_msgids.h"
#include "zess_parts.h"
#include "zeob_tunesession_env.h"
#include "zess_test_env.h"
#include "zeur_user_rule.h"

// The driver's three flag words take only their own named bits: a bare
// number, or a bit of another word, does not compile.
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::SetSchemaFlag), ZECO_Collect&, long>);
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::SetWorkloadFlag), ZECO_Collect&, int>);
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::SetFlag), ZECO_Collect&, long>);
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::IsSchemaFlag), const ZECO_Collect&, long>);
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::SetWorkloadFlag), ZECO_Collect&, ZECO_SchemaFlags>);
static_assert(!std::is_invocable_v<decltype(&ZECO_Collect::SetFlag), ZECO_Collect&, ZECO_WorkloadFlags>);
// The positive counterpart of the checks above: without it they would also pass if SetWorkloadFlag
// accepted no argument whatsoever.
static_assert(std::is_invocable_v<decltype(&ZECO_Collect::SetWorkloadFlag), ZECO_Collect&, ZECO_WorkloadFlags>);
// True when a | b compiles for the two types. The expression is only checked, not evaluated, so a
// missing operator makes the concept false instead of stopping the build.
template <class A, class B>
concept Combinable = requires(A a, B b)
{
    a | b;
};
static_assert(!Combinable<ZECO_WorkloadFlags, long>);
static_assert(!Combinable<ZECO_SchemaFlags, ZECO_WorkloadFlags>);
// Flag words and single bits do not turn into a long by themselves; otherwise they could slip into
// a parameter or an expression meant for another word.
static_assert(!std::is_convertible_v<ZECO_CollectFlags, long>);
static_assert(!std::is_convertible_v<ZECO_CollectBit, long>);

namespace {

// What the recorders saw, in order.
std::vector<std::string> g_log;
// The request of the latest schema import. Collections go to g_schemas instead, so a test can tell
// the two routes apart.
ZECO_SchemaRequest g_schema;
std::vector<ZECO_SchemaRequest> g_schemas;
ZECO_WorkloadRequest g_workload;
// Set by a test that wants the driver's current schema and remaining count logged from inside a
// collection. While it is null, the collection recorder stores the request but logs nothing.
ZECO_Collect* g_running = nullptr;
// Makes the schema import and the table listing throw an abort with status 7000 after they have
// logged their call.
bool g_abort = false;

// Logs a step's boundary: "status 200 1" when step 200 starts and "status 200 0" when it ends.
void StatusCb(long code, long started)
{
    g_log.push_back("status " + std::to_string(code) + " " + std::to_string(started));
}

void Wip(const ZEST_String& text)
{
    g_log.push_back("wip " + std::string(text.View()));
}

// Builds services that record their calls in place of doing the work. The lambdas capture nothing,
// so what they record and what steers them lives in the globals above. Services not assigned here
// keep the value that ZECO_Services gives them.
ZECO_Services Recorders()
{
    ZECO_Services s;
    s.SchemaCollect = [](ZECO_SchemaRequest& r) {
        // Asks the driver during the call, since the current schema and the count change as the
        // run goes on and are no longer there to read afterwards.
        if (g_running) {
            ZEST_String current;
            g_running->CollCurrentSchema(current);
            g_log.push_back("collect " + std::string(r.Name.View()) + " current " + std::string(current.View()) +
                            " count " + std::to_string(g_running->CollSchemaCount()));
        }
        g_schemas.push_back(r);
    };
    s.SchemaImport = [](ZECO_SchemaRequest& r, const ZEST_String& file) {
        g_schema = r;
        g_log.push_back("schema import " + std::string(file.View()));
        if (g_abort)
            throw ZEEX_CollectionAborted(7000);
    };
    s.VolumeImport = [](long, const ZEST_String& schema, const ZEST_String& file) {
        g_log.push_back("volume " + std::string(schema.View()) + " " + std::string(file.View()));
    };
    // Offers exactly one owner, which is the count the choice list test expects for the target.
    s.TargetSchemas = [](ZELI_List& items) {
        items.Append(new ZECO_CollectItem(ZEST_String("SCOTT")), ZELI_REFERENCE);
    };
    s.TargetTables = [](ZEDM_Directory* node) {
        g_log.push_back("tables " + std::string(node->Name().View()));
        if (g_abort)
            throw ZEEX_CollectionAborted(7000);
    };
    // Keeps a copy of the request and leaves the outcome as it came in, so the driver goes on with
    // the outcome's initial state.
    s.WorkloadImport = [](const ZECO_WorkloadRequest& r, ZECO_WorkloadOutcome&) { g_workload = r; };
    return s;
}

// The session reads its focus from the base rules of the tuning session.
class DriverTest : public TunesessionTest {
protected:
    // Runs the base set-up first, because the database row is inserted under the session it
    // provides. The globals outlive a test, so the logs and switches are cleared before the
    // recorders can be called.
    void SetUp() override
    {
        TunesessionTest::SetUp();
        g_log.clear();
        g_schemas.clear();
        g_running = nullptr;
        g_abort = false;
        // The services found here are kept for TearDown, and for the test that wants to run
        // without recorders.
        m_saved = zeco_replace_services(Recorders());
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
    }

    // Undoes the process-wide settings before the base class takes its environment down: the
    // services, the progress callback and the target connection.
    void TearDown() override
    {
        zeco_replace_services(m_saved);
        zeut_set_wip(nullptr);
        zeut_save_wip();
        // A test that stops at a failed assertion can leave the target open, and the connection
        // manager is shared by later tests. Catch keeps a failing disconnect from skipping the
        // base class's tear-down.
        if (ZEDB_ConnectionMgr::TargetConnected())
            Catch([] { ZEDB_ConnectionMgr::DisconnectTarget(); });
        TunesessionTest::TearDown();
    }

    // An instance of the database that logs on to the demo instance.
    long DemoInstance(const char* name)
    {
        // Registers the demo service once per test, although a test may ask for several instances
        // that all log on through it.
        if (!m_demo) {
            // The leading :: is needed: inside this class the plain name DemoInstance means the
            // member function, which hides the class of the same name.
            EXPECT_FALSE(::DemoInstance::RegisterCopy(m_dir, m_services, "demo").empty());
            m_demo = true;
        }
        ZEOB_Instance i;
        i.Parent(m_db);
        i.Name(ZEST_String(name));
        i.Username(ZEST_String("SYSTEM"));
        i.Password(ZEST_String("manager"));
        i.ServiceName(ZEST_String("demo"));
        i.Insert();
        return i.Id();
    }

    // Builds a choice list entry. collect says that the object was chosen in an earlier run, user
    // that it is chosen now; the driver compares the two, so (1, 0) stands for a choice withdrawn
    // and (0, 1) for a new one.
    static ZECO_CollectItem* Item(long id, const char* name, long collect, long user)
    {
        auto* item = new ZECO_CollectItem(ZEST_String(name));
        item->Id(id);
        item->CollectFlag(collect);
        item->UserFlag(user);
        return item;
    }

    long Status(long id) { return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)); }

    // Gives the driver its session and database and connects both logs. A test that skips this
    // call sees only what the services log, with no status or progress lines.
    void Prepare(ZECO_Collect& c)
    {
        c.SessionId(m_session);
        c.DatabaseId(m_db);
        c.RegisterCallback(StatusCb);
        zeut_set_wip(Wip);
    }

    ZECO_Services m_saved;
    long m_db = -999;
    bool m_demo = false;
};

// Fills a record with a nested item and an open connection, then copies it by construction and by
// assignment. The child item is what shows that the copy is deep, and the open connection is what
// makes a copy's Connected() of 0 mean something.
TEST_F(DriverTest, CopyHoldsClonesOfTheItemsButNeitherConnectionNorSchema)
{
    const long inst = DemoInstance("I1");
    ZECO_Collect a;
    a.DatabaseId(m_db);
    a.SetFlag(ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    a.CollSchemaCount(3);
    ZECO_CollectItem* schema = Item(7, "SCOTT", 1, 0);
    schema->Children()->Append(Item(8, "EMP", 0, 1), ZELI_REFERENCE);
    schema->ChildCount(1);
    a.RepositorySchemas()->Append(schema, ZELI_REFERENCE);
    a.InstanceId(inst);
    a.ConnectTarget();

    ZECO_Collect b(a);
    EXPECT_EQ(b.Connected(), 0);
    EXPECT_EQ(b.Flags(), ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    EXPECT_EQ(b.CollSchemaCount(), 3);
    ASSERT_EQ(b.RepositorySchemas()->Count(), 1);
    auto* copy = static_cast<ZECO_CollectItem*>((*b.RepositorySchemas())[0]);
    // The copied item and its child must be other objects with equal values; a shared pointer
    // would pass the value checks alone.
    EXPECT_NE(copy, schema);
    EXPECT_EQ(copy->Id(), 7);
    EXPECT_EQ(copy->CollectFlag(), 1);
    EXPECT_EQ(copy->ChildCount(), 1);
    ASSERT_EQ(copy->Children()->Count(), 1);
    EXPECT_NE((*copy->Children())[0], (*schema->Children())[0]);

    // Assignment replaces the items and keeps the target's own connection.
    ZECO_Collect c;
    // An item that the source record does not have, so an assignment that merged the lists instead
    // of replacing them would leave a count of 1.
    c.Instances()->Append(Item(1, "OLD", 0, 0), ZELI_REFERENCE);
    c = a;
    EXPECT_EQ(c.Instances()->Count(), 0);
    EXPECT_EQ(c.RepositorySchemas()->Count(), 1);
    EXPECT_EQ(c.Connected(), 0);
    // Only the record that connected closes the target.
    c.DisconnectTarget();
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 1);
    a.DisconnectTarget();
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

TEST_F(DriverTest, ChoiceListsAppendRepositoryItemsWithTheirEarlierChoice)
{
    const long i1 = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "I1");
    const long i2 = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "I2");
    // 16384 is 0x4000, the status bit that marks an object as collected. It is set for I2 alone,
    // so the two entries of the list must come back with different collect flags.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 16384 WHERE ZE_ID = " + std::to_string(i2));
    ZECO_Collect c;
    c.DatabaseId(m_db);
    // Stands for the result of an earlier listing. The count of 2 below shows that the list is
    // rebuilt and not extended.
    c.Instances()->Append(Item(99, "STALE", 0, 0), ZELI_REFERENCE);
    c.GetCollectInstances();
    ASSERT_EQ(c.Instances()->Count(), 2);
    auto* a = static_cast<ZECO_CollectItem*>((*c.Instances())[0]);
    auto* b = static_cast<ZECO_CollectItem*>((*c.Instances())[1]);
    EXPECT_EQ(a->Id(), i1);
    EXPECT_EQ(a->CollectFlag(), 0);
    EXPECT_EQ(b->Id(), i2);
    EXPECT_NE(b->CollectFlag(), 0);
    // An earlier choice is reported in the collect flag only: it does not preselect the object for
    // this run.
    EXPECT_EQ(b->UserFlag(), 0);

    // Schemas: the repository's and the target's owners; the record ends
    // disconnected.
    zeob_insert_row(m_db, ZE_K_OBJ_LSCHEMA, "HR");
    // The target's owners can only be listed through a logon, so the record needs an instance that
    // can connect; the repository's schemas come from the database row.
    c.InstanceId(DemoInstance("I3"));
    c.GetCollectSchemas();
    ASSERT_EQ(c.RepositorySchemas()->Count(), 1);
    EXPECT_EQ(static_cast<ZECO_CollectItem*>((*c.RepositorySchemas())[0])->Name().View(), "HR");
    EXPECT_EQ(c.TargetSchemas()->Count(), 1);
    EXPECT_EQ(c.Connected(), 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

// Walks one node through the states of a table listing: already loaded, unable to connect, listed,
// listed over the caller's own connection, and failed.
TEST_F(DriverTest, TablesOfALoadedNodeAreNeitherListedNorConnected)
{
    ZECO_Collect c;
    c.InstanceId(123456);  // no such instance: connecting would fail
    ZECO_CollectItem node(ZEST_String("SCOTT"));
    node.Loaded(1);
    c.GetCollectTables(&node);
    EXPECT_TRUE(g_log.empty());
    node.Loaded(0);
    // With the node marked as not loaded the driver does try to connect, and fails with 7053
    // before it reaches the listing service, so the log stays empty.
    EXPECT_EQ(Catch([&] { c.GetCollectTables(&node); }).status, 7053);
    EXPECT_TRUE(g_log.empty());
    c.InstanceId(DemoInstance("I1"));
    c.GetCollectTables(&node);
    EXPECT_EQ(g_log, (std::vector<std::string>{"tables SCOTT"}));
    // The mark is set once the listing has succeeded. After the failed listing at the end it is
    // still 0, so a later call would try again.
    EXPECT_EQ(node.Loaded(), 1);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);

    // A target the caller holds open stays open; one the listing opened is
    // closed also when the listing fails.
    node.Loaded(0);
    c.ConnectTarget();
    c.GetCollectTables(&node);
    EXPECT_EQ(c.Connected(), 1);
    c.DisconnectTarget();
    node.Loaded(0);
    g_abort = true;
    EXPECT_EQ(Catch([&] { c.GetCollectTables(&node); }).status, 7000);
    EXPECT_EQ(node.Loaded(), 0);
    EXPECT_EQ(c.Connected(), 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

// Flags only refine a step; whether the step runs is decided by its own switch, such as
// CollectInstance(1). With no switch set, even a word full of flags starts nothing.
TEST_F(DriverTest, AllSwitchesOffDoesNothing)
{
    ZECO_Collect c;
    Prepare(c);
    // 0x3ffffff sets the 26 lowest bits. A bare number is not accepted as a flag word, hence
    // FromWord, and the duration flag is taken out of the word again.
    c.SetFlag(ZECO_CollectFlags::FromWord(0x3ffffff) & ~ZECO_F_DURATION);
    c.Collect();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

// Runs five steps in one call and compares the log with the expected order: instance 200, database
// 100, schemas 400, environment 600, workload 700. The switches are set in another order on
// purpose of the test's claim, so the sequence seen is the driver's own.
TEST_F(DriverTest, StepsRunInOrderWithTheirCallbacksAndClearTheirSwitches)
{
    const std::string env = WriteFile("env.kwf",
                                      "ENVIRONMENT FOR TUNING SESSION S1\n  SYSTEM NAME IS 'box'\n"
                                      "  LOGICAL_LOCATION D1 PHYSICAL_LOCATION '/dev/sda';\n");
    // Parameters are chosen, statistics are not.
    const std::string inst =
        WriteFile("inst.kwf",
                  "INSTANCE FOR DATABASE 'DB' NAME IS 'FILED';\n"
                  "INSTANCE_PARAMETER IS 'db_block_buffers' LAST COLLECTED ON '01/02/2024 00:00:00'\n"
                  "  TYPE IS 'SGA' VALUE IS '200' CURRENT_VALUE IS NOT DEFAULT;\n"
                  "INSTANCE_STATISTICS COLLECTED ON '01/02/2024 00:00:00' TOTAL_SGA_SIZE 100 BYTES;\n");
    ZECO_Collect c;
    Prepare(c);
    c.CollectInstance(1);
    c.CollectDatabase(1);
    c.CollectSchemas(1);
    c.CollectEnvironment(1);
    c.CollectWorkload(1);
    c.SetFlag(ZECO_F_INST_FILE | ZECO_F_INST_PARAMS | ZECO_F_DB_SQL_FILE | ZECO_F_ENV_SYSTEMS | ZECO_F_ENV_DISKS);
    c.SetSchemaFlag(ZECO_S_VOLUME_FILE);
    c.SetWorkloadFlag(ZECO_W_KWF_FILE);
    c.CollInstKwfFilename(ZEST_String(inst.c_str()));
    c.CollDbSqlFilename(ZEST_String("db.sql"));
    c.CollSchemaImportName(ZEST_String("HR"));
    c.CollSchemaKwfFilename(ZEST_String("hr.vol"));
    c.CollEnvKwfFilename(ZEST_String(env.c_str()));
    // The run takes place inside a transaction of the caller, which commits it. Queries follow
    // only after a status of 0, and on failure the first pending message is printed.
    ASSERT_EQ(Catch([&] {
                  ZEDB_ReadWriteRepositoryTxn txn;
                  c.Collect();
                  txn.Commit();
              }).status,
              0)
        << PendingText(0);
    // The instance import's own progress messages are left out.
    std::vector<std::string> events;
    // True between "status 200 1" and "status 200 0". Progress lines are dropped in that span
    // only, so the step's own "wip Done.", which follows the end call, is kept.
    bool in_instance = false;
    for (const std::string& e : g_log) {
        if (e == "status 200 1" || e == "status 200 0")
            in_instance = e == "status 200 1";
        else if (in_instance && e.rfind("wip ", 0) == 0)
            continue;
        events.push_back(e);
    }
    const std::vector<std::string> expected = {"status 200 1",         "status 200 0", "wip Done.", "status 100 1",
                                               "schema import db.sql", "status 100 0", "wip Done.", "status 400 1",
                                               "volume HR hr.vol",     "status 400 0", "wip Done.", "status 600 1"};
    // Must stop the test when the log is too short: the next line forms an iterator
    // expected.size() entries past the start. Only this first part is compared here, since the
    // environment's own progress lines come next.
    ASSERT_GE(events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
    // The instance came from the file under the database, with its
    // parameter and without its sample.
    const long filed = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_NAME = 'FILED' AND ZE_PARENT = " +
                              std::to_string(m_db));
    EXPECT_EQ(Text("SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + std::to_string(filed)), "200");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(filed)), 0);
    // The environment's own progress messages come between its calls.
    const auto env_end = std::find(g_log.begin(), g_log.end(), "status 600 0");
    ASSERT_NE(env_end, g_log.end());
    EXPECT_EQ(std::vector<std::string>(env_end, g_log.end()),
              (std::vector<std::string>{"status 600 0", "wip Done.", "status 700 1", "status 700 0", "wip Done."}));
    // Import type 1 is the one chosen for a workload definition file, as the table of the workload
    // test shows.
    EXPECT_EQ(g_workload.Import_type, 1);
    // The environment was imported for real: its system and disk.
    EXPECT_EQ(Rows("ZE_TYPE = 601 AND ZE_PARENT = " + std::to_string(m_session)), 1);
    EXPECT_EQ(Rows("ZE_TYPE = 602 AND ZE_PARENT = " + std::to_string(m_session)), 1);
    // Adds the five switches up, so one comparison with 0 covers them all: a step clears its
    // switch as it is run.
    EXPECT_EQ(c.CollectInstance() + c.CollectDatabase() + c.CollectSchemas() + c.CollectEnvironment() +
                  c.CollectWorkload(),
              0);
}

// The database step is given a file that does not exist. Its start is reported but its end is not,
// and the environment step behind it does not start.
TEST_F(DriverTest, AFailingStepEndsTheRunWithoutItsEndCall)
{
    ZECO_Collect c;
    Prepare(c);
    c.CollectDatabase(1);
    c.CollectEnvironment(1);
    c.SetFlag(ZECO_F_DB_KWF_FILE);
    c.CollDbKwfFilename(ZEST_String((m_dir + "/missing.kwf").c_str()));
    EXPECT_NE(Catch([&] { c.Collect(); }).status, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"status 100 1"}));
    // The failed step has already given up its switch, while the step that was not reached still
    // holds its own. The switches therefore tell how far a run got.
    EXPECT_EQ(c.CollectDatabase(), 0);
    EXPECT_EQ(c.CollectEnvironment(), 1);
}

// With empty services the workload step has nothing to call. The driver must refuse with a message
// that names the step, and leave exactly that one message pending.
TEST_F(DriverTest, AMissingServiceIsNamedBeforeTheStepChangesAnything)
{
    zeco_replace_services(ZECO_Services{});
    ZECO_Collect c;
    Prepare(c);
    c.CollectWorkload(1);
    EXPECT_EQ(Catch([&] { c.Collect(); }).status, ZESS_MSG_COLLECT_UNAVAILABLE);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_NE(PendingText(0).find("workload"), std::string::npos);
}

TEST_F(DriverTest, InstanceStepWithoutChosenItemsOnlyClearsEarlierMarks)
{
    // No logon: the instances have no target at all.
    const long kept = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "KEPT");
    const long dropped = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "DROPPED");
    // 16385 is 16384 + 1: the collected mark and one other bit. The expected result of 1 for
    // DROPPED shows that only the mark is taken off.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 16385 WHERE ZE_ID IN (" + std::to_string(kept) + "," +
        std::to_string(dropped) + ")");
    ZECO_Collect c;
    Prepare(c);
    c.CollectInstance(1);
    c.SetFlag(ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    // KEPT carries the mark in its row but an item with both flags 0. Its status must stay 16385,
    // since the driver goes by the change between the item's two flags and not by the row.
    c.Instances()->Append(Item(kept, "KEPT", 0, 0), ZELI_REFERENCE);
    c.Instances()->Append(Item(dropped, "DROPPED", 1, 0), ZELI_REFERENCE);
    c.Collect();
    EXPECT_EQ(Status(kept), 16385);
    EXPECT_EQ(Status(dropped), 1);
    // Clearing marks is repository work, so a run without a chosen instance does not log on to the
    // target.
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

// The statistics mode of the duration, seen in the rows it leaves: a single
// sample (1) stores a sample; the closing sample (999) without a begin row
// stores none and leaves none; the first sample of a run (2) leaves the
// begin row, the next one stores the difference against it.
TEST_F(DriverTest, ChosenInstanceGetsParametersAndTheStatisticsModeOfTheDuration)
{
    const long inst = DemoInstance("I1");
    // The cases build on each other, because the rows of one instance are kept from case to case.
    // Duration 0 stores the first sample; 999 adds none, so the count stays 1; 30 leaves only a
    // begin row; 1 then stores the difference, which makes 2 samples while the begin row remains.
    // Reordering them would change the expected counts.
    const struct {
        int duration;
        long samples;
        long begin;
    } cases[] = {{0, 1, 0}, {999, 1, 0}, {30, 1, 1}, {1, 2, 1}};
    const std::string of = " WHERE ZE_INSTANCE = " + std::to_string(inst);
    for (const auto& k : cases) {
        g_log.clear();
        ZECO_Collect c;
        Prepare(c);
        c.CollectInstance(1);
        c.SetFlag(ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
        c.CollInstStatDuration(k.duration);
        c.CollInstStatInterval(15);
        c.Instances()->Append(Item(inst, "I1", 0, 1), ZELI_REFERENCE);
        {
            // The inner scope ends the transaction before the rows are counted.
            ZEDB_ReadWriteRepositoryTxn txn;
            c.Collect();
            txn.Commit();
        }
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS" + of + " AND ZE_DATABASE = " + std::to_string(m_db)),
                  k.samples)
            << k.duration;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN" + of), k.begin) << k.duration;
        // Entry 0 is the start call of the step, so entry 1 is the first progress message: the
        // parameters are collected before the statistics.
        EXPECT_EQ(g_log[1], "wip Collecting the initialisation parameters of instance I1 ...");
        EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS" + of), 0);
        EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    }
    EXPECT_EQ(Status(inst) & 0x4000, 0x4000);
}

// Without recorders: the instance step stores the target's parameters and
// a single statistics sample through the instance classes themselves.
TEST_F(DriverTest, InstanceStepStoresParametersAndASampleOfTheTarget)
{
    // Puts back the services found in SetUp. TearDown installs the same ones again, which changes
    // nothing.
    zeco_replace_services(m_saved);
    const long inst = DemoInstance("I1");
    ZECO_Collect c;
    Prepare(c);
    c.CollectInstance(1);
    c.SetFlag(ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    // No duration is set, so the step takes its single-sample mode: one sample, and no begin row
    // to go with it.
    c.Instances()->Append(Item(inst, "I1", 0, 1), ZELI_REFERENCE);
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        c.Collect();
        txn.Commit();
    }
    const std::string of = " WHERE ZE_INSTANCE = " + std::to_string(inst);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS" + of), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS" + of + " AND ZE_DATABASE = " + std::to_string(m_db)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS_BEGIN" + of), 0);
}

// The database step's flag word, seen through the schema import of a
// database SQL file, which receives the database's flag word and mask.
TEST_F(DriverTest, DatabaseFlagWordFollowsTheCollectFlagsAndTheFocus)
{
    // Each word is 0x1000 plus the bits of its flags: 0x400 for the information, 0x800 for users,
    // 0x2000 for public synonyms and 0x4000 for tablespaces. Tablespaces add 0x8000 as well when
    // sizing or placement is in focus: 0x1000 + 0x4000 + 0x8000 = 0xd000. Without the tablespace
    // flag the focus has no effect. The mask is 0x40, and 0x41 with replace.
    const struct {
        ZECO_CollectFlags flags;
        long sizing, placement;
        long word;
        unsigned long mod;
    } cases[] = {
        {{}, 1, 1, 0x1000, 0x40},
        {ZECO_F_DB_INFO, 1, 1, 0x1400, 0x40},
        {ZECO_F_DB_TABLESPACES, 0, 0, 0x5000, 0x40},
        {ZECO_F_DB_TABLESPACES, 0, 1, 0xd000, 0x40},
        {ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS | ZECO_F_DB_INFO | ZECO_F_DB_REPLACE, 1, 0,
         0xfc00, 0x41},
        {ZECO_F_DB_USERS, 1, 1, 0x1800, 0x40},
        {ZECO_F_DB_PUBLIC_SYNONYMS, 1, 1, 0x3000, 0x40},
    };
    for (const auto& k : cases) {
        ZEOB_Tunesession session;
        session.Id(m_session);
        session.Focus_Sizing(k.sizing);
        session.Focus_Placement(k.placement);
        // The focus has to be written to the repository before the run, because the driver reads
        // it from there and not from this session object.
        ASSERT_EQ(Catch([&] { session.UpdateTuningFocus(); }).status, 0) << PendingText(0);
        ZECO_Collect c;
        Prepare(c);
        c.CollectDatabase(1);
        // The SQL file flag routes the step through the schema import, whose recorder keeps the
        // flag word and mask in g_schema.
        c.SetFlag(k.flags | ZECO_F_DB_SQL_FILE);
        ASSERT_EQ(Catch([&] { c.Collect(); }).status, 0) << PendingText(0);
        EXPECT_EQ(g_schema.Flags, k.word) << std::hex << k.flags;
        EXPECT_EQ(g_schema.Mod, k.mod) << std::hex << k.flags;
        EXPECT_EQ(g_schema.Database, m_db);
    }
}

TEST_F(DriverTest, DatabaseFromTheTargetKeepsItsLogonOnlyForTheSameSchemaInstance)
{
    const long i1 = DemoInstance("I1");
    const long i2 = DemoInstance("I2");
    // The logon is kept only when both conditions hold: the flag to share it and the same instance
    // for both steps. The second case fails on the instance, the third on the flag.
    const struct {
        ZECO_SchemaFlags schema_flags;
        long schema_instance;
        bool kept;
    } cases[] = {{ZECO_S_SHARE_CONNECTION, i1, true}, {ZECO_S_SHARE_CONNECTION, i2, false}, {{}, i1, false}};
    for (const auto& k : cases) {
        ZECO_Collect c;
        Prepare(c);
        c.CollectDatabase(1);
        c.CollectSchemas(1);
        c.CollDbInstanceId(static_cast<int>(i1));
        c.CollSchemaInstanceId(static_cast<int>(k.schema_instance));
        // A volume file makes the schema step an import, which needs no target. Whether the
        // connection is open afterwards thus depends on the database step alone.
        c.SetSchemaFlag(k.schema_flags | ZECO_S_VOLUME_FILE);
        c.SetFlag(ZECO_F_DB_INFO);
        c.Collect();
        // The schema step imported files, so a kept logon is still open.
        EXPECT_EQ(c.Connected(), k.kept ? 1 : 0);
        // Ends a logon that was kept, so the next case starts without a target.
        c.DisconnectTarget();
        // The row was inserted as DB. The name DEMO comes from the target, which shows that the
        // database was really collected in all three cases.
        EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_db)), "DEMO");
    }
}

TEST_F(DriverTest, WorkloadFlagsChooseTheImportAndTheModificationBits)
{
    // The definition file flag gives import type 1, even beside shared SQL; shared SQL without it
    // gives type 3, and neither gives type 2. The mask holds 0x1, which append turns into 0x8.
    // File-only brings 0x40000000, and the other three cases have 0x20000000 in that place.
    const struct {
        ZECO_WorkloadFlags flags;
        long type;
        unsigned long mod;
    } cases[] = {
        {ZECO_W_KWF_FILE | ZECO_W_SHARED_SQL, 1, 0x1 | 0x20000000},
        {ZECO_W_SHARED_SQL | ZECO_W_APPEND, 3, 0x8 | 0x20000000},
        {ZECO_W_DISCARD_INVALID | ZECO_W_FILE_ONLY, 2, 0x1 | 0x8000 | 0x40000000},
        {ZECO_W_TRACE_STATISTICS | ZECO_W_COLLAPSE, 2, 0x1 | 0x10000000 | 0x4000000 | 0x20000000 | 0x800000},
    };
    for (const auto& k : cases) {
        ZECO_Collect c;
        Prepare(c);
        c.CollectWorkload(1);
        c.SetWorkloadFlag(k.flags);
        c.CollWkldKwfFilename(ZEST_String("w.kwf"));
        c.CollWkldIKwfFilename(ZEST_String("out.kwf"));
        c.CollWkldTraceConnect(ZEST_String("t/t@trace"));
        c.Collect();
        EXPECT_EQ(g_workload.Import_type, k.type) << std::hex << k.flags;
        EXPECT_EQ(g_workload.Mod, k.mod) << std::hex << k.flags;
        EXPECT_EQ(g_workload.Session, m_session);
    }
    // Checked after the loop, so these are the texts of the last request. They reach the import
    // unchanged.
    EXPECT_EQ(g_workload.TraceConnect.View(), "t/t@trace");
    EXPECT_EQ(g_workload.OutputFile.View(), "out.kwf");
}

// In a caller's transaction the workload step is one unit: an import that
// is cancelled or fails leaves none of its rows while the rows stored
// before it stay; one that ends having kept requests marked invalid (7092)
// is complete (its rows, the step's end, the run goes on).
TEST_F(DriverTest, TheWorkloadImportIsOneUnitOfTheCallersTransaction)
{
    // The service lambda may capture nothing, so it reaches the session and the chosen ending
    // through static variables; m_session would need a captured this.
    static long s_session = 0;
    static long s_ends = 0;
    s_session = m_session;
    const struct {
        long ends;  // the status the import ends with (0: none)
        bool kept;  // its row stays
    } cases[] = {{ZEEX_CANCELLED, false}, {7029, false}, {7092, true}, {0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ends);
        s_ends = k.ends;
        ZECO_Services s;
        s.WorkloadImport = [](const ZECO_WorkloadRequest&, ZECO_WorkloadOutcome&) {
            zeob_insert_row(s_session, ZE_K_OBJ_APPLICATION, "IMPORTED");
            // A cancelled import and one that kept invalid requests both arrive as a warning, yet
            // only the second counts as complete. The driver therefore has to decide by the status
            // and not by the exception's type.
            if (s_ends == ZEEX_CANCELLED || s_ends == 7092)
                throw ZEEX_Warning(s_ends);
            if (s_ends != 0)
                throw ZEEX_FileError(s_ends);
        };
        zeco_install_services(s);
        g_log.clear();
        {
            ZEDB_ReadWriteRepositoryTxn txn;
            // Written in the same outer transaction before the step. It must survive a failed
            // import, so undoing the step cannot mean undoing the whole transaction.
            zeob_insert_row(m_session, ZE_K_OBJ_APPLICATION, "BEFORE");
            ZECO_Collect c;
            Prepare(c);
            c.CollectWorkload(1);
            c.SetWorkloadFlag(ZECO_W_KWF_FILE);
            c.CollWkldKwfFilename(ZEST_String("w.kwf"));
            // The exception is caught inside the transaction's scope, so the commit below is
            // reached after a failure too. If the imported row is gone then, it was the driver
            // that undid it.
            const long status = Catch([&] { c.Collect(); }).status;
            EXPECT_EQ(status, k.kept ? 0 : k.ends);
            txn.Commit();
        }
        EXPECT_EQ(Rows("ZE_NAME = 'BEFORE' AND ZE_PARENT = " + std::to_string(m_session)), 1);
        EXPECT_EQ(Rows("ZE_NAME = 'IMPORTED' AND ZE_PARENT = " + std::to_string(m_session)), k.kept ? 1 : 0);
        // The end call is made only for an import that counts as complete.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "status 700 0"), k.kept ? 1 : 0);
        // Removes the rows and messages of this case, since the next one counts rows by the same
        // names from zero.
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 701");
        ClearMessages();
    }
}

// Adds row-limit rules for tables, indexes and clusters to the driver's fixture, because an
// estimate flag writes the limit as a rule of the database.
class SchemaFlagsTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // Rules are cached outside the fixture, so entries left by another test are dropped before
        // new ones are inserted, and again before the base class's tear-down.
        ZEUR_User_rule::Clear_cache();
        for (long type : {ZE_K_OBJ_TABLE, ZE_K_OBJ_INDEX, ZE_K_OBJ_CLUSTER}) {
            ZEUR_User_rule r;
            r.Rule_type(type);
            r.Rule_name(ZEST_String("analysis_row_limit"));
            r.Datatype(ZEUR_K_DT_INT);
            // The seeded limit of 1000 lies outside the limits the test sets (101 to 111), so a
            // value that was merely carried over from the seed cannot be taken for one that was
            // written.
            r.Int(1000);
            r.Insert();
        }
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        DriverTest::TearDown();
    }

    // Asks for the rule whose owner is the database. The rules inserted in SetUp are given no
    // owner, so the limit found here is one written for the database.
    long RowLimit(long type)
    {
        return Number("SELECT ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(m_db) +
                      " AND ZE_RULE_TYPE = " + std::to_string(type));
    }
};

// Maps each flag word by calling the conversion directly, with no run and no target. Where two
// flags exclude each other the table shows the winner: analyse over own statistics, and estimate
// over compute for tables, indexes and clusters. Only an estimate writes a row limit.
TEST_F(SchemaFlagsTest, SchemaFlagsMapToCollectFlagsMaskAndRowLimits)
{
    // rules: the row-limit rules written (1 tables, 2 indexes, 4 clusters).
    const struct {
        ZECO_SchemaFlags s;
        long f;
        unsigned long m;
        int rules;
    } cases[] = {
        {{}, 0, ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_TABLES | ZECO_S_INDEXES | ZECO_S_CLUSTERS | ZECO_S_SYNONYMS | ZECO_S_SEQUENCES | ZECO_S_FUNCTIONS,
         ZELS_K_TABLES | ZELS_K_INDEXES | ZELS_K_CLUSTERS | ZELS_K_SYNONYMS | ZELS_K_SEQUENCES | ZELS_K_FUNCTIONS,
         ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_REPLACE_SCHEMA | ZECO_S_REPLACE_TABLES, 0,
         ZEOB_K_MOD_REPLACE | ZEOB_K_MOD_ADDED | ZELS_K_MOD_REPLACE_TABLES, 0},
        {ZECO_S_OWN_STATS | ZECO_S_ANALYZE, ZELS_K_ANALYZE, ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_OWN_STATS, ZELS_K_OWN_STATS, ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_TABLE_ESTIMATE | ZECO_S_TABLE_COMPUTE, ZELS_K_TABLE_ESTIMATE, ZEOB_K_MOD_ADDED, 1},
        {ZECO_S_TABLE_COMPUTE | ZECO_S_TABLE_OPTION_1 | ZECO_S_TABLE_OPTION_2,
         ZELS_K_TABLE_COMPUTE | ZELS_K_TABLE_OPTION_1 | ZELS_K_TABLE_OPTION_2, ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_INDEX_COMPUTE | ZECO_S_INDEX_ESTIMATE, ZELS_K_INDEX_ESTIMATE, ZEOB_K_MOD_ADDED, 2},
        {ZECO_S_INDEX_COMPUTE, ZELS_K_INDEX_COMPUTE, ZEOB_K_MOD_ADDED, 0},
        {ZECO_S_CLUSTER_COMPUTE | ZECO_S_CLUSTER_ESTIMATE | ZECO_S_CLUSTER_OPTION,
         ZELS_K_CLUSTER_ESTIMATE | ZELS_K_CLUSTER_OPTION, ZEOB_K_MOD_ADDED, 4},
        {ZECO_S_CLUSTER_COMPUTE, ZELS_K_CLUSTER_COMPUTE, ZEOB_K_MOD_ADDED, 0},
    };
    // Goes up by one per case, from 101 to 111, so a rule left by an earlier case cannot satisfy a
    // later one: the table estimate expects 106, the index estimate 108 and the cluster estimate
    // 110.
    int limit = 100;
    for (const auto& k : cases) {
        ++limit;
        ZECO_Collect c;
        c.DatabaseId(m_db);
        c.SetSchemaFlag(k.s);
        c.CollSchemaCardLimit(limit);
        ZECO_SchemaRequest schema;
        schema.Database = m_db;
        c.SetSchemaCollectFlags(&schema);
        EXPECT_EQ(schema.Flags, k.f) << std::hex << k.s;
        EXPECT_EQ(schema.Mod, k.m) << std::hex << k.s;
        const long types[] = {ZE_K_OBJ_TABLE, ZE_K_OBJ_INDEX, ZE_K_OBJ_CLUSTER};
        for (int bit = 0; bit < 3; ++bit) {
            // Bit n of rules selects types[n]: a value of 2 checks the index rule only. A rule
            // that is not expected is not looked for.
            if (k.rules & (1 << bit)) {
                EXPECT_EQ(RowLimit(types[bit]), limit) << std::hex << k.s;
            }
        }
    }
}

TEST_F(DriverTest, SchemaFilesAreImportedSqlFirstAndAnAbortBecomes7010)
{
    const struct {
        ZECO_SchemaFlags flags;
        std::vector<std::string> log;
    } cases[] = {
        {ZECO_S_VOLUME_FILE, {"volume HR hr.vol"}},
        {ZECO_S_VOLUME_FILE | ZECO_S_SQL_FILE, {"schema import hr.sql", "volume HR hr.vol"}},
    };
    for (const auto& k : cases) {
        g_log.clear();
        // Prepare is not called, so the log holds the import calls and nothing else, and can be
        // compared as a whole.
        ZECO_Collect c;
        c.DatabaseId(m_db);
        c.CollectSchemas(1);
        c.SetSchemaFlag(k.flags);
        c.CollSchemaImportName(ZEST_String("HR"));
        c.CollSchemaSqlFilename(ZEST_String("hr.sql"));
        c.CollSchemaKwfFilename(ZEST_String("hr.vol"));
        c.Collect();
        EXPECT_EQ(g_log, k.log);
        EXPECT_EQ(c.CollectSchemas(), 0);
    }
    EXPECT_EQ(g_schema.Name.View(), "HR");
    EXPECT_EQ(g_schema.Database, m_db);

    // The SQL file comes first, so its import is the one that aborts. The abort with 7000 must
    // reach the caller as an error with the driver's own status, and the single pending message
    // must be that one.
    g_abort = true;
    ZECO_Collect c;
    c.CollectSchemas(1);
    c.SetSchemaFlag(ZECO_S_VOLUME_FILE | ZECO_S_SQL_FILE);
    const Thrown t = Catch([&] { c.Collect(); });
    EXPECT_EQ(t.status, ZESS_MSG_SCHEMA_IMPORT_STOPPED);
    EXPECT_FALSE(t.warning);
    EXPECT_EQ(PendingIds(), std::vector<long>{ZESS_MSG_SCHEMA_IMPORT_STOPPED});
}

// Builds a list with the three kinds of choice: HR is new, SCOTT is chosen again and OLD is
// withdrawn. Two collections must follow, each with its own request, and the marks in the
// repository must match the new choice.
TEST_F(DriverTest, SchemasFromTheTargetProcessOnlyChosenItems)
{
    const long hr = zeob_insert_row(m_db, ZE_K_OBJ_LSCHEMA, "HR");
    const long scott = zeob_insert_row(m_db, ZE_K_OBJ_LSCHEMA, "SCOTT");
    const long old = zeob_insert_row(m_db, ZE_K_OBJ_LSCHEMA, "OLD");
    const long emp = zeob_insert_row(scott, ZE_K_OBJ_TABLE, "EMP");
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 16384 WHERE ZE_ID IN (" + std::to_string(old) + "," + std::to_string(emp) +
        "," + std::to_string(scott) + ")");
    ZECO_Collect c;
    c.DatabaseId(m_db);
    c.CollectSchemas(1);
    // The number of schemas still to do. The driver lowers it before each collection, so the
    // recorder sees 1 for HR and 0 for SCOTT.
    c.CollSchemaCount(2);
    c.CollSchemaInstanceId(static_cast<int>(DemoInstance("I1")));
    c.SetSchemaFlag(ZECO_S_TABLES);
    c.RepositorySchemas()->Append(Item(hr, "HR", 0, 1), ZELI_REFERENCE);
    ZECO_CollectItem* s = Item(scott, "SCOTT", 1, 1);
    // The children mix kinds that can be collected on their own with two that cannot, types 402
    // and 403, which must not appear in the request. EMP has a repository id and is not chosen
    // now, so it is left out too and loses its mark.
    const struct {
        long type;
        const char* name;
        long user;
        long id;
    } children[] = {{401, "DEPT", 1, 0},   {402, "DNAME", 1, 0}, {403, "PK", 1, 0},
                    {408, "EMP_IX", 1, 0}, {401, "EMP", 0, emp}, {413, "C1", 1, 0},
                    {414, "SQ", 1, 0},     {416, "F", 1, 0},     {504, "SYN", 1, 0}};
    for (const auto& ch : children) {
        ZECO_CollectItem* item = Item(ch.id, ch.name, ch.id ? 1 : 0, ch.user);
        item->Type(ch.type);
        s->Children()->Append(item, ZELI_REFERENCE);
    }
    c.RepositorySchemas()->Append(s, ZELI_REFERENCE);
    ZECO_CollectItem* o = Item(old, "OLD", 1, 0);
    // This child is marked as chosen, but its schema is not. Nothing may be collected for it,
    // since the children of a schema that is not chosen are not looked at.
    o->Children()->Append(Item(emp, "EMP", 0, 1), ZELI_REFERENCE);
    c.RepositorySchemas()->Append(o, ZELI_REFERENCE);
    // Lets the recorder log the current schema and the count from within each collection.
    g_running = &c;
    c.Collect();
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"collect HR current HR count 1", "collect SCOTT current SCOTT count 0"}));
    ASSERT_EQ(g_schemas.size(), 2u);
    EXPECT_EQ(g_schemas[0].Lschema, hr);
    // HR has no child items, so its request names no objects; the flag word still says which kinds
    // are wanted.
    EXPECT_TRUE(g_schemas[0].Objects.empty());
    EXPECT_EQ(g_schemas[0].Flags, 0x10);
    std::vector<std::string> objects;
    for (const ZECO_SchemaObject& x : g_schemas[1].Objects)
        objects.push_back(std::to_string(x.Type) + " " + std::string(x.Name.View()));
    // The objects come in the order of the items, with the types that cannot be collected alone
    // and the unchosen table removed.
    EXPECT_EQ(objects, (std::vector<std::string>{"401 DEPT", "408 EMP_IX", "413 C1", "414 SQ", "416 F", "504 SYN"}));
    // Chosen now: marked; chosen before and not now: unmarked (its children
    // untouched); a child chosen before and not now: unmarked.
    EXPECT_EQ(Status(hr) & 0x4000, 0x4000);
    EXPECT_EQ(Status(scott) & 0x4000, 0x4000);
    EXPECT_EQ(Status(old) & 0x4000, 0);
    EXPECT_EQ(Status(emp) & 0x4000, 0);
    // The choice is used up by the run, so running the same list again would not collect HR a
    // second time.
    EXPECT_EQ(static_cast<ZECO_CollectItem*>((*c.RepositorySchemas())[0])->UserFlag(), 0);
    EXPECT_EQ(c.CollectSchemas(), 0);
    ZEST_String current;
    c.CollCurrentSchema(current);
    EXPECT_TRUE(current.IsEmpty());
    EXPECT_EQ(c.Connected(), 0);
}

// A chosen schema the repository does not hold yet gets its row from its
// collection; the row is marked collected, so the next choice places it
// among the schemas collected before.
TEST_F(DriverTest, ANewSchemaIsMarkedCollectedOnceItsRowExists)
{
    ZECO_Services services = Recorders();
    // Acts as a collection that creates the schema's row and hands the new id back through the
    // request, which the driver passes by reference for this.
    services.SchemaCollect = [](ZECO_SchemaRequest& r) {
        r.Lschema = zeob_insert_row(r.Database, ZE_K_OBJ_LSCHEMA, std::string(r.Name.View()));
    };
    zeco_replace_services(services);
    ZECO_Collect c;
    c.DatabaseId(m_db);
    c.CollectSchemas(1);
    c.CollSchemaCount(1);
    c.CollSchemaInstanceId(static_cast<int>(DemoInstance("I1")));
    c.SetSchemaFlag(ZECO_S_TABLES);
    // The item has the id -999, for which there is no row to mark when the run starts. The mark
    // can only be set with the id that the collection returned.
    c.RepositorySchemas()->Append(Item(-999, "NEWONE", 0, 1), ZELI_REFERENCE);
    c.Collect();
    const long stored = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'NEWONE'");
    EXPECT_EQ(Status(stored) & 0x4000, 0x4000);
}

// A collection that leaves objects out by name ends with a warning that its
// messages are pending: 7043 for the database-wide group, 7042 for a schema.
// That completes the step and the run goes on: the next schema, the step's
// end call, the schema step after the database step. Each part sees only
// its own messages pending (the collections warn whenever any is), and
// afterwards every message is pending in the order signalled. Another
// warning still ends the run where it happened.
constexpr long kEarlier = 7023, kLeftOut = 7841;
// The warnings the database-wide group and schema A end with (0: none).
long g_group_warning, g_schema_warning;
// What was pending when each part started.
std::vector<long> g_pending_at_start;

// A part notes what is pending when it starts, then leaves an object out
// and ends with its warning.
void LeftOut(const std::string& part, long warning)
{
    g_log.push_back(part);
    g_pending_at_start.push_back(ZEMM_Message::Count());
    if (warning == 0)
        return;
    // The object's own message is signalled before the warning, so it stands first when the
    // pending messages are listed. A part that leaves something out thus adds two messages.
    zemm_signal(kLeftOut);
    zeex_signal_throw<ZEEX_Warning>(warning);
}

TEST_F(DriverTest, ObjectsLeftOutCompleteTheirStepWithWarningsAndTheRunGoesOn)
{
    // Starts from the hooks in force and exchanges one of them, so the others keep working. The
    // table returned by the replacement is put back at the end.
    ZESS_Parts parts = zess_parts();
    parts.CollectDatabaseWide = [](long, long, unsigned long) { LeftOut("group", g_group_warning); };
    const ZESS_Parts saved_parts = zess_replace_parts(parts);
    ZECO_Services services = Recorders();
    services.SchemaCollect = [](ZECO_SchemaRequest& r) {
        const std::string name(r.Name.View());
        // Only schema A ends with a warning; B is there to show that the run goes on after it.
        LeftOut("collect " + name, name == "A" ? g_schema_warning : 0);
    };
    zeco_replace_services(services);
    const long instance = DemoInstance("I1");
    // In the first case both parts warn: the earlier message comes first, then two messages from
    // the group and two from schema A, which makes five. In the last two cases the warning is not
    // one that stands for left-out objects at that point, so the log stops at the part that threw
    // and no end call follows.
    const struct {
        long group, schema;  // the warnings the parts end with
        long status;  // the run's
        std::vector<std::string> log;
        std::vector<long> pending;
    } cases[] = {
        {ZESS_MSG_DATABASE_NOT_VALID,
         ZESS_MSG_SCHEMA_NOT_VALID,
         0,
         {"status 100 1", "group", "status 100 0", "wip Done.", "status 400 1", "collect A", "collect B",
          "status 400 0", "wip Done."},
         {kEarlier, kLeftOut, ZESS_MSG_DATABASE_NOT_VALID, kLeftOut, ZESS_MSG_SCHEMA_NOT_VALID}},
        {0,
         0,
         0,
         {"status 100 1", "group", "status 100 0", "wip Done.", "status 400 1", "collect A", "collect B",
          "status 400 0", "wip Done."},
         {kEarlier}},
        // A schema's warning is not the group's, nor a syntax error a
        // left-out object's.
        {ZESS_MSG_SCHEMA_NOT_VALID,
         0,
         ZESS_MSG_SCHEMA_NOT_VALID,
         {"status 100 1", "group"},
         {kEarlier, kLeftOut, ZESS_MSG_SCHEMA_NOT_VALID}},
        {0,
         7031,
         7031,
         {"status 100 1", "group", "status 100 0", "wip Done.", "status 400 1", "collect A"},
         {kEarlier, kLeftOut, 7031}},
    };
    for (const auto& k : cases) {
        g_log.clear();
        g_pending_at_start.clear();
        g_group_warning = k.group;
        g_schema_warning = k.schema;
        ZECO_Collect c;
        Prepare(c);
        c.CollectDatabase(1);
        c.CollectSchemas(1);
        c.CollDbInstanceId(static_cast<int>(instance));
        c.CollSchemaInstanceId(static_cast<int>(instance));
        c.SetFlag(ZECO_F_DB_USERS);
        // Both steps use the same instance and share its logon, so the schema step goes on over
        // the connection that the database step opened.
        c.SetSchemaFlag(ZECO_S_SHARE_CONNECTION | ZECO_S_TABLES);
        for (const char* name : {"A", "B"})
            c.RepositorySchemas()->Append(Item(-999, name, 0, 1), ZELI_REFERENCE);
        c.CollSchemaCount(2);
        // A message from before the run. The parts must not see it, or they would take it for one
        // of their own and warn, but it has to be pending again, in first place, when the run is
        // over.
        zemm_signal(kEarlier);
        const Thrown t = Catch([&] { c.Collect(); });
        EXPECT_EQ(t.status, k.status) << k.group << " " << k.schema;
        std::vector<std::string> log;
        // Drops progress lines other than the closing one of a step, so the expected logs hold
        // only the steps and the parts.
        for (const std::string& e : g_log)
            if (e.rfind("wip ", 0) != 0 || e == "wip Done.")
                log.push_back(e);
        EXPECT_EQ(log, k.log) << k.group << " " << k.schema;
        EXPECT_EQ(PendingIds(), k.pending) << k.group << " " << k.schema;
        // However many parts started, each must have found no pending message; the expected vector
        // takes its length from the recorded one, because that number differs between the cases.
        EXPECT_EQ(g_pending_at_start, std::vector<long>(g_pending_at_start.size(), 0));
        ZEMM_Message::Purge();
        // A run that ended early can leave the shared logon open, so it is closed before the next
        // case connects.
        c.DisconnectTarget();
    }
    zess_replace_parts(saved_parts);
}

}  // namespace

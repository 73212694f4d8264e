// Task states, the statement's Tcl as a variant, the change observer's
// repetition filter, and the built-in operations made by the start step.
#include "om_test_env.h"

#include "om_builtin.h"
#include "om_start.h"
#include "om_taskstate.h"
#include "zeconsole_console.h"
#include "zeole_variant.h"

namespace {

using zeole::SafeArray;
using zeole::Variant;
using zeole::VarType;

// Exercises statements, the change observer and the start step against a fresh repository copy for
// each test. SetUp registers the parameter and operation classes and then connects; the test
// bodies work through handles and confirm the outcome by counting table rows. Observer tests
// install a Recorder that lives in the test body, so TearDown drops the pointer before the base
// class clears the cache and closes the repository. The last two tests also start the object model
// through a management console, each start and stop inside a transaction scope.
class TaskState : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        registerParameterClasses();
        registerOperationClasses();
        Connect();
    }
    void TearDown() override
    {
        setObjectObserver(nullptr);
        OmTest::TearDown();
    }
    std::string Count(const std::string& table) { return Rows("select count(*) from " + table); }
};

// Keeps sequence number and code in order of arrival. The object type is dropped, so two objects
// of different types with the same number would look alike here.
class Recorder : public ObjectObserver {
public:
    void objectChanged(ObjectID id, long code) override { heard.push_back({id.sequenceID_, code}); }
    std::vector<std::pair<long, long>> heard;
};

// The state is a zero-based array with one string, the statement's sequence number in decimal.
// That text is enough for a second ParallelStatement to reach the same row instead of inserting
// another.
TEST_F(TaskState, AnEmptyStateMakesAStatementWhoseStateFindsItAgain)
{
    ParallelStatement made{Variant()};
    Variant state;
    made.taskState(&state);
    ASSERT_TRUE(state.IsArray());
    EXPECT_EQ(state.Array().ElementType(), VarType::BStr);
    EXPECT_EQ(state.Array().LowerBound(0), 0);
    EXPECT_EQ(state.Array().ElementCount(0), 1u);
    Variant element;
    std::array<std::int32_t, 1> zero = {0};
    ASSERT_EQ(state.Array().GetElement(zero, element), zeole::Status::Ok);
    EXPECT_EQ(element.BStr().Text(), std::to_string(made.objectID().sequenceID_));

    ParallelStatement found(state);
    EXPECT_EQ(found, made);
    EXPECT_EQ(Count("KTParallelStatement_s"), "1");

    made.remove(0);
    ParallelStatement fresh(state);  // the statement is gone: a new one
    EXPECT_NE(fresh.objectID().sequenceID_, made.objectID().sequenceID_);
    EXPECT_EQ(Count("KTParallelStatement_s"), "1");
}

TEST_F(TaskState, AStateOfAnotherFormIsRefused)
{
    // Each array breaks one condition: element count, element type, digits only, and a lower bound
    // of 0. The loop adds two scalars that are no arrays at all.
    Variant twoElements(SafeArray::Vector(VarType::BStr, {Variant("1"), Variant("2")}));
    Variant numbers(SafeArray::Vector(VarType::I4, {Variant(std::int32_t{1})}));
    Variant noNumber(SafeArray::Vector(VarType::BStr, {Variant("12abc")}));
    Variant offset(SafeArray(VarType::BStr, {{1, 1}}));
    for (const Variant& state : {Variant(std::int32_t{1}), Variant("1"), twoElements, numbers, noNumber, offset})
        ExpectMessage(273, [&] { ParallelStatement s(state); });
    // A refusal must come before the insert, or each bad state would leave a row behind.
    EXPECT_EQ(Count("KTParallelStatement_s"), "0");
}

TEST_F(TaskState, AControlReusesItsStatementForEmptyStates)
{
    TaskStatement task;
    ParallelStatement first = task.statement(Variant());
    EXPECT_EQ(task.statement(Variant()), first);
    EXPECT_EQ(Count("KTParallelStatement_s"), "1");
    first.remove(0);
    // The remembered statement no longer exists, so the control has to make another; the count
    // stays 1 because the removed row is gone.
    EXPECT_NE(task.statement(Variant()), first);
    EXPECT_EQ(Count("KTParallelStatement_s"), "1");
}

TEST_F(TaskState, GeneratedTclAndProblemsComeBackAsText)
{
    BuiltInOperation op("op", "d", 50);
    StringFormalParameter mode(0, "mode", "d", 1, 1, 0);
    op.addFormalParameter(mode);
    // ON is the only value added to the parameter, which is what makes OFF below a problem rather
    // than a script.
    mode.addValue("ON");
    registerOperationGenerator(50,
                               [](const ParallelStatement&, const ParallelOperation&, const ActualParameterMap&,
                                  ObjectMessageList&) { return std::string("go\n"); });
    ParallelStatement s{Variant()};
    s.setOperation(op);
    StringParameter value(0);
    value.setFormalParameter(mode);
    value.setValue("OFF");
    s.addActualParameter(value);
    Variant out;
    EXPECT_EQ(s.generateTcl(out), 0);
    // With a return of 0 the variant carries the problem text, here message 100 followed by three
    // blanks; with 1 it carries the script.
    EXPECT_EQ(out.BStr().Text(), OMMessage(100L).text() + "   ");
    // The value was added to the statement earlier; changing it through this handle is enough for
    // the next generateTcl to see it.
    value.setValue("ON");
    EXPECT_EQ(s.generateTcl(out), 1);
    // The 32 characters cover the catch wrapper's opening line and the generator's own "go" line.
    EXPECT_EQ(out.BStr().Text().substr(0, 32), "set statementResult [catch {\ngo\n");
    // The registration outlives the fixture, so an empty generator takes its place for later
    // tests.
    registerOperationGenerator(50, {});
}

TEST_F(TaskState, RepeatedNotificationsReachTheObserverOnceAndAgainAtCommit)
{
    Recorder recorder;
    setObjectObserver(&recorder);
    ObjectID a(17, 1), b(17, 2);
    notifyObjectChange(a, 1);
    notifyObjectChange(a, 1);
    notifyObjectChange(a, 1);
    flushObjectChange();
    // The first call passes at once, the two repeats are held back, and the flush sends the change
    // once more: two entries from three calls.
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<long, long>>{{1, 1}, {1, 1}}));
    recorder.heard.clear();
    notifyObjectChange(a, 1);  // after the commit the same change is news
    notifyObjectChange(b, 1);
    notifyObjectChange(a, 1);
    notifyObjectChange(a, 4);
    flushObjectChange();
    flushObjectChange();  // nothing pending any more
    // Only a change equal to the one just before it is held back, so a, b, a all pass. The first
    // flush repeats the last change, code 4, although it came only once; the second adds nothing.
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<long, long>>{{1, 1}, {2, 1}, {1, 1}, {1, 4}, {1, 4}}));

    recorder.heard.clear();
    setObjectObserver(nullptr);
    notifyObjectChange(a, 1);
    setObjectObserver(&recorder);
    flushObjectChange();  // nothing was recorded without an observer
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(TaskState, TheFirstStartCreatesTheBuiltInOperationsAndTheSecondNone)
{
    zeconsole::ManagementConsole console;
    console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "kt");
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    BuiltInOperation::installStartStep();  // installed when the library loads; again in case a test replaced it
    Recorder recorder;
    auto startAndStop = [&] {
        {
            // The inner block ends this scope before the one for omTerminate opens, so start and
            // stop do not share a transaction.
            OMTransactionScope scope;
            omInitialize(objectObserverHook(&recorder), nullptr, "", 0);
        }
        OMTransactionScope scope;
        omTerminate();
    };
    startAndStop();
    EXPECT_EQ(Rows("select count(*) from KTParallelOperation_s where NamedObject_ID_objectType_ = 33"), "16");
    EXPECT_EQ(Count("KTFormalParameter_s"), "59");
    EXPECT_FALSE(recorder.heard.empty());
    startAndStop();
    // The count now covers the whole table, not just type 33, so a second start that added any
    // operation would show.
    EXPECT_EQ(Count("KTParallelOperation_s"), "16");
    EXPECT_EQ(Count("KTFormalParameter_s"), "59");
}

TEST_F(TaskState, AFailedCreationLeavesNoPartialSet)
{
    // A stored procedure already carries the name of the second built-in
    // operation, so the creation fails half-way and takes the first back.
    ParallelProcedure clash("Get File", 0);
    clash.insertRow();
    // Committed first, so that the row is not part of the work the failing start takes back.
    repository->commit();
    zeconsole::ManagementConsole console;
    console.RepositoryCtrl().SetLogonInfo("kitvane", "s/e@cret", "kt");
    ASSERT_EQ(console.Start(), zeole::Status::Ok);
    ExpectMessage(90, [] {
        OMTransactionScope scope;
        omInitialize({}, nullptr, "", 0);
    });
    EXPECT_EQ(omInitializationCount(), 0);
    // The one row left is the clashing procedure itself, which is stored in the same table as the
    // built-in operations.
    EXPECT_EQ(Count("KTParallelOperation_s"), "1");
    EXPECT_EQ(Count("KTFormalParameter_s"), "0");
}

}  // namespace

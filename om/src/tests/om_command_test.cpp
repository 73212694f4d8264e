// The frame of the console commands: a failing command undoes its own work
// at the outermost level, inside a script's transaction and nested in
// another command; the three rules for a missing object.
#include "om_command.h"
#include "om_model_test_env.h"

namespace {

// `made name ?fail? ?nested?`: creates host `name`; with "fail" then raises
// 91; with a nested script evaluates it before failing or returning.
int madeCommand(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 4, "made name ?fail? ?nested?"))
        return TCL_ERROR;
    return omModelCommand(interp, __FILE__, __LINE__, [&] {
        Host::create(argv[1], "", "", 0, "");
        if (argc > 3)
            Tcl_Eval(interp, argv[3]);
        if (argc > 2 && std::string(argv[2]) == "fail")
            omRaise(91, "test", __LINE__, "refused");
    });
}

// `report rule name`: the report frame about host `name` with the rule
// create, ignore or report; the work sets the host's OS version to "seen".
int reportCommand(ClientData, Tcl_Interp* interp, int, const char* argv[])
{
    std::string rule = argv[1];
    OMMissing missing = rule == "create" ? OMMissing::Create : rule == "ignore" ? OMMissing::Ignore : OMMissing::Report;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, missing, [&] { return Host(std::string(argv[2])); },
        [](Host& host) { host.setOSVersion("seen"); }, [&] { return Host::create(argv[2], "", "", 0, ""); });
}

class Frame : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Tcl_CreateCommand(interp, "made", madeCommand, nullptr, nullptr);
        Tcl_CreateCommand(interp, "report", reportCommand, nullptr, nullptr);
        Begin();
        omCommit();  // the scripts hold no transaction of the test's
    }
    std::string Hosts()
    {
        omLock();
        std::string names = Raw("select Host_hostName_ from KTHost_s order by Host_hostName_");
        omCommit();
        return names;
    }
};

TEST_F(Frame, AFailingCommandUndoesItsWorkAtTheOutermostLevel)
{
    EXPECT_EQ(Eval("made a fail"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 91);
    EXPECT_EQ(omLockSection().depth(), 0);
    EXPECT_EQ(Hosts(), "");
    EXPECT_EQ(Eval("made b"), TCL_OK);
    EXPECT_EQ(Hosts(), "b");
    EXPECT_EQ(prompts.size(), 1u);  // the failure was reported once
}

TEST_F(Frame, InsideAScriptTransactionOnlyTheFailingCommandIsUndone)
{
    EXPECT_EQ(Eval("xa_OMStartTransaction; made a; catch {made b fail}; made c; xa_OMCommitTransaction"), TCL_OK)
        << Result();
    EXPECT_EQ(omLockSection().depth(), 0);
    EXPECT_EQ(Hosts(), "a;c");
}

TEST_F(Frame, ANestedFailingCommandUndoesOnlyItselfAndTheOuterGoesOn)
{
    EXPECT_EQ(Eval("made outer ok {made inner fail; made after}"), TCL_OK) << Result();
    EXPECT_EQ(Hosts(), "outer");  // the nested script stopped at the failure
    EXPECT_EQ(Eval("made o2 ok {catch {made i2 fail}; made after2}"), TCL_OK) << Result();
    EXPECT_EQ(Hosts(), "after2;o2;outer");
    // An outer command failing after a nested success undoes both.
    EXPECT_EQ(Eval("made o3 fail {made i3}"), TCL_ERROR);
    EXPECT_EQ(Hosts(), "after2;o2;outer");
}

TEST_F(Frame, TheThreeRulesForAMissingObject)
{
    EXPECT_EQ(Eval("report ignore nohost"), TCL_OK);
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Hosts(), "");
    EXPECT_EQ(Eval("report report nohost"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    EXPECT_EQ(Eval("report create h"), TCL_OK);
    EXPECT_EQ(Eval("report ignore h"), TCL_OK);
    omLock();
    EXPECT_EQ(Host("h").osVersion(), "seen");
    omCommit();
    EXPECT_EQ(Hosts(), "h");
}

}  // namespace

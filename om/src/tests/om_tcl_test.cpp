// The core's console commands in a real Tcl 8.6 interpreter.
#include <tcl.h>

#include "om_tcl_commands.h"
#include "om_test_env.h"

namespace {

// Runs console commands in a new Tcl interpreter for each test and checks both the result text and
// the OMMessage recovered from a failure. SetUp prepares the settings environment before
// registering the commands, and no test here opens a repository. Eval leaves its outcome in the
// interpreter, so Result has to be read before the next script replaces it.
class TclCommands : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        interp = Tcl_CreateInterp();
        ASSERT_EQ(omRegisterCoreCommands(interp), TCL_OK);
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        OmTest::TearDown();
    }
    int Eval(const char* script) { return Tcl_Eval(interp, script); }
    std::string Result() { return Tcl_GetStringResult(interp); }
    Tcl_Interp* interp = nullptr;
};

TEST_F(TclCommands, ErErrorBecomesATclErrorCarryingMessage13)
{
    ASSERT_EQ(Eval("er_error {a b} c"), TCL_ERROR);
    EXPECT_NE(Result().find(" om_tcl_commands.cpp:"), std::string::npos) << Result();  // where it was raised
    EXPECT_NE(Result().find("OM-13: The console script raised an error: {a b} c"), std::string::npos) << Result();
    OMMessage m = omMessageFromTcl(interp);
    EXPECT_EQ(m.id(), 13);
    ASSERT_EQ(m.arguments().size(), 1u);
    // The words arrive as one argument in Tcl list form; the braces stay, so "a b" can still be
    // told from two words.
    EXPECT_EQ(m.arguments()[0].asString(), "{a b} c");

    ASSERT_EQ(Eval("er_error"), TCL_ERROR);  // no words: an empty argument
    EXPECT_EQ(omMessageFromTcl(interp).arguments().at(0).asString(), "");
    // A script can catch it like any Tcl error.
    ASSERT_EQ(Eval("catch {er_error x} msg; set msg"), TCL_OK);
    EXPECT_NE(Result().find("OM-13"), std::string::npos);
}

TEST_F(TclCommands, SimplifiedModeAnswersOneOrEmpty)
{
    ASSERT_EQ(Eval("mc_isDPKSimplified"), TCL_OK);
    // The off state is an empty string, not 0, so a script has to compare with the empty string.
    EXPECT_EQ(Result(), "");
    Settings("DPK_SIMPLIFIED = TRUE");
    ASSERT_EQ(Eval("mc_isDPKSimplified"), TCL_OK);
    EXPECT_EQ(Result(), "1");
}

TEST_F(TclCommands, ConnectStringIsOneElementAndErrorsStayMessages)
{
    // The blank and the unbalanced brace would break a plain string read as a list; llength 1
    // shows that the command quotes them.
    Repository::setConnectString({"kit vane", "pa ss{", "kt"});
    ASSERT_EQ(Eval("llength [rp_connectString]"), TCL_OK);
    EXPECT_EQ(Result(), "1");
    ASSERT_EQ(Eval("lindex [rp_connectString] 0"), TCL_OK);
    EXPECT_EQ(Result(), "kit vane/pa ss{@kt");
    Repository::setConnectString({"u", "p", ""});
    ASSERT_EQ(Eval("rp_connectString"), TCL_OK);
    // An empty service drops the "@" as well, and this text needs no list quoting.
    EXPECT_EQ(Result(), "u/p");

    // A failure inside a guarded body never unwinds through Tcl.
    int code = omTclGuard(interp, [] { throw std::runtime_error("boom"); });
    EXPECT_EQ(code, TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 62);
    EXPECT_NE(Result().find("boom"), std::string::npos);
}

}  // namespace

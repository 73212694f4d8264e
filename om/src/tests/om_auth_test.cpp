// Console-user credentials: resolution across the three levels, exact
// console users, sealing at rest, and the credential commands in Tcl.
#include "om_model_test_env.h"

namespace {

class Credentials : public ModelTest { };

TEST_F(Credentials, ResolutionTakesTheMostSpecificSetFlag)
{
    Begin("alice", {"h1"});
    Host host("h1");
    ConsoleUserHostAuthentication onHost = host.hostAuthentication();
    ConsoleUserDefaultAuthentication defaults = consoleUserDefaultAuthentication();
    struct Case {
        long hostFlag;
        const char* hostValue;
        long defaultFlag;
        const char* defaultValue;
        const char* registry;  // "Default OS Password"; null: missing
        const char* expected;
    } cases[] = {
        {1, "host pw", 1, "def pw", "reg", "host pw"},
        {1, "", 1, "def pw", "reg", ""},  // set and empty: empty, nothing else asked
        {0, "host pw", 1, "def pw", "reg", "def pw"},
        {0, "host pw", 0, "def pw", "reg", "reg"},  // values without flags fall through
        {0, "", 0, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        onHost.setOSPassword(c.hostValue, c.hostFlag);
        defaults.setOSPassword(c.defaultValue, c.defaultFlag);
        Settings(c.registry ? std::string("Default OS Password = ") + c.registry : "");
        EXPECT_EQ(host.osPassword(), c.expected) << c.hostFlag << c.defaultFlag;
        EXPECT_EQ(consoleDefaultOSPassword(), c.defaultFlag ? c.defaultValue : "");
    }
    // The user name resolves the same way, independently of the password.
    onHost.setOSUsername("hu", 0);
    defaults.setOSUsername("du", 1);
    EXPECT_EQ(host.osUsername(), "du");
    EXPECT_EQ(Count("KTHostAuth_s"), "1");
    EXPECT_EQ(Count("KTDefAuth_s"), "1");
}

TEST_F(Credentials, ConsoleUsersCompareExactlyAndTheEmptyUserHasItsOwnSets)
{
    Begin("alice", {"h1"});
    Host host("h1");
    ConsoleUserHostAuthentication other(0, "Alice");
    other.setOSUsername("not mine", 1);
    host.addHostAuthentication(other);
    EXPECT_EQ(host.osUsername(), "");  // Alice is not alice: a set for alice is made
    EXPECT_EQ(Raw("select HostAuth_consoleUser_ from KTHostAuth_s order by NamedObject_ID_sequenceID_"), "Alice;alice");
    // Two sets of the same user: the later in link order counts.
    ConsoleUserHostAuthentication later(0, "alice");
    later.setOSUsername("later", 1);
    host.addHostAuthentication(later);
    EXPECT_EQ(host.osUsername(), "later");

    // The resolution above made alice's default set, empty; the accessors find it.
    EXPECT_EQ(consoleDefaultOSUsername(), "");
    EXPECT_EQ(isConsoleDefaultDBPasswordSet(), 0);
    EXPECT_EQ(Raw("select DefAuth_consoleUser_, DefAuth_isOSUsernameSet_ from KTDefAuth_s"), "alice|0");
    Commit();
    omTerminate();
    omCommit();

    // The task controls' console user is empty: their sets are found as well.
    omLock();
    omInitialize({}, nullptr, "", 0);
    consoleUserDefaultAuthentication().setDBUsername("scott", 1);
    Commit();
    EXPECT_EQ(consoleDefaultDBUsername(), "scott");
    EXPECT_EQ(Count("KTDefAuth_s"), "2");
    Host again("h1");
    EXPECT_EQ(again.hostAuthentication().consoleUser(), "");
    again.hostAuthentication();
    EXPECT_EQ(Count("KTHostAuth_s"), "4");  // one for the empty user, made once
}

TEST_F(Credentials, PasswordsAreSealedAtRestAndLegacyClearValuesResealed)
{
    Begin("alice", {"h1"});
    ConsoleUserDefaultAuthentication defaults = consoleUserDefaultAuthentication();
    defaults.setOSPassword("os pw{", 1);
    defaults.setDBPassword("db/pw@x", 1);
    defaults.setInternalPassword("in ternal", 1);
    Commit();
    std::string row =
        Raw("select DefAuth_osPassword_, DefAuth_dbPassword_, DefAuth_internalPassword_ from KTDefAuth_s");
    for (const char* clear : {"os pw{", "db/pw@x", "in ternal"})
        EXPECT_EQ(row.find(clear), std::string::npos) << row;
    EXPECT_EQ(row.rfind("sealed:1:", 0), 0u) << row;
    EXPECT_EQ(consoleDefaultOSPassword(), "os pw{");
    EXPECT_EQ(consoleDefaultInternalPassword(), "in ternal");

    // A clear value written by an older console is read as it is and sealed
    // at the next write of the row.
    Raw("update KTDefAuth_s set DefAuth_dbPassword_ = 'old clear'");
    Commit();
    EXPECT_EQ(consoleDefaultDBPassword(), "old clear");
    consoleUserDefaultAuthentication().setOSUsername("u", 1);
    Commit();
    std::string db = Raw("select DefAuth_dbPassword_ from KTDefAuth_s");
    EXPECT_EQ(db.rfind("sealed:1:", 0), 0u) << db;
    EXPECT_EQ(consoleDefaultDBPassword(), "old clear");

    // Another user's key cannot open it: a numbered message without the value.
    setenv("XDG_CONFIG_HOME", (dir + "/other").c_str(), 1);
    OMMessage m = ExpectMessage(291, [] { consoleDefaultDBPassword(); });
    EXPECT_EQ(m.text().find("old clear"), std::string::npos);
}

TEST_F(Credentials, HostCredentialCommandsAnswerListElements)
{
    Begin("alice", {"h 1"});
    Settings("Default OS Username = reg user\nDefault OS Password = {reg pw");
    ASSERT_EQ(Eval("sc_defaultHostAuthentication"), TCL_OK) << Result();
    EXPECT_EQ(Elements(Result()), (std::vector<std::string>{"reg user", "{reg pw"}));
    Host host("h 1");
    host.hostAuthentication().setOSPassword("p {w} x", 1);
    ASSERT_EQ(Eval("sc_hostAuthentication {h 1}"), TCL_OK) << Result();
    EXPECT_EQ(Elements(Result()), (std::vector<std::string>{"reg user", "p {w} x"}));
    ASSERT_EQ(Eval("sc_hostAuthentication {h 1}"), TCL_OK);
    EXPECT_EQ(Count("KTHostAuth_s"), "1");  // made once

    Settings("");
    ASSERT_EQ(Eval("sc_defaultHostAuthentication"), TCL_OK);
    EXPECT_EQ(Result(), "{} {}");

    // An unknown host fails the command even when the handler lets it go on,
    // and the report holds no credential.
    Settings("allow continue on error = 1\nDefault OS Password = secret pw");
    ASSERT_EQ(Eval("sc_hostAuthentication nohost"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    EXPECT_EQ(ReadFile(omErrorFilePath()).find("secret pw"), std::string::npos);
    for (const char* wrong : {"sc_hostAuthentication", "sc_hostAuthentication a b", "sc_defaultHostAuthentication x"})
        EXPECT_EQ(Eval(wrong), TCL_ERROR) << wrong;
    EXPECT_EQ(Result(), "wrong # args: should be \"sc_defaultHostAuthentication\"");
}

}  // namespace

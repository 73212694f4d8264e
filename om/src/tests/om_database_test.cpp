// Databases and tablespaces: names, new-object defaults, credentials, text
// lists, cascades and the database commands in Tcl.
#include "om_model_test_env.h"

#include <map>

namespace {

class Databases : public ModelTest {
protected:
    Database NewDatabase(Host& host, const std::string& name)
    {
        Database d(0, new DatabaseRep(nullptr, name, ""));
        host.addDatabase(d);
        return d;
    }
    // Rows of `table` beyond those the start wrote (the built-in operations'
    // texts and links).
    long Added(const std::string& table) { return std::stol(Count(table)) - base[table]; }
    void Baseline()
    {
        for (const char* table : {"KTOMString_s", "KTOwnerLinks"})
            base[table] = std::stol(Count(table));
    }
    std::map<std::string, long> base;
    std::string Texts(const Tablespace& t)
    {
        std::string out;
        for (const std::string& s : t.texts())
            out += s + ";";
        return out;
    }
};

TEST_F(Databases, SidAndIdentifierSplitAtTheFirstColon)
{
    Begin();
    struct Case {
        const char *name, *sid, *identifier;
    } cases[] = {
        {"db1:1", "db1", "1"}, {"a:b:c", "a", "b:c"}, {":x", "", "x"}, {"y:", "y", ""}, {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        DatabaseRep rep;
        rep.name_ = c.name;
        EXPECT_EQ(rep.sid(), c.sid) << c.name;
        EXPECT_EQ(rep.sidIdentifier(), c.identifier) << c.name;
    }
}

TEST_F(Databases, NewDatabaseIsStoredUnknownAndItsCliqueGoesWithIt)
{
    Begin("", {"h1"});
    Baseline();
    Host host("h1");
    Database db = NewDatabase(host, "PROD:1");
    EXPECT_EQ(Raw("select Database_name_, Database_connectString_, Database_state_, Database_archiveLM_ "
                  "from KTDatabase_s"),
              "PROD:1|-999|4|0");  // -999: NULL, the stored empty text
    Tablespace ts(0, new TablespaceRep(nullptr, "SYSTEM", 1, 2, 3));
    db.addTablespace(ts);
    ts.setOMStrings({"b", "c"});
    ts.setSpace(10, 20, 5);
    db.consoleUserAuthentication();
    Commit();
    EXPECT_EQ(Raw("select Tablespace_freeSpace_, Tablespace_totalSpace_, Tablespace_largestFExt_ from KTTablespace_s"),
              "10|20|5");
    EXPECT_EQ(Added("KTOMString_s"), 2);
    host.removeDatabase(db);
    for (const char* table : {"KTDatabase_s", "KTTablespace_s", "KTDBAuth_s"})
        EXPECT_EQ(Count(table), "0") << table;
    EXPECT_EQ(Added("KTOMString_s"), 0);
    EXPECT_EQ(Added("KTOwnerLinks"), 0);
}

TEST_F(Databases, TextListKeepsListedObjects)
{
    Begin("", {"h1"});
    Baseline();
    Host host("h1");
    Database db = NewDatabase(host, "A:1");
    Tablespace ts(0, new TablespaceRep(nullptr, "T", 0, 0, 0));
    db.addTablespace(ts);
    ts.setOMStrings({"b", "c"});
    std::string b = Raw("select NamedObject_ID_sequenceID_ from KTOMString_s where OMString_value_ = 'b'");
    ts.setOMStrings({"a", "b"});
    EXPECT_EQ(Texts(ts), "b;a;");
    EXPECT_EQ(Raw("select NamedObject_ID_sequenceID_ from KTOMString_s where OMString_value_ = 'b'"), b);
    EXPECT_EQ(Raw("select count(*) from KTOMString_s where OMString_value_ = 'c'"), "0");
    ts.setOMStrings({"b", "b"});  // one b matches one position: a second b is made
    EXPECT_EQ(Texts(ts), "b;b;");
    EXPECT_EQ(Added("KTOMString_s"), 2);
    ts.setOMStrings({});
    EXPECT_EQ(Added("KTOMString_s"), 0);
}

TEST_F(Databases, CredentialCommandsResolveAndCreateTheUsersSet)
{
    Begin("alice", {"h 1"});
    Settings("Default DB Username = system\nDefault DB Password = man ager\nDefault Internal Password = {int");
    Host host("h 1");
    Database db = NewDatabase(host, "PROD:a b");
    Commit();
    std::string seq = std::to_string(db.objectID().sequenceID_);
    ASSERT_EQ(Eval("sc_databaseAuthentication " + seq), TCL_OK) << Result();
    EXPECT_EQ(Elements(Result()), (std::vector<std::string>{"PROD", "a b", "system", "man ager", "{int"}));
    EXPECT_EQ(Raw("select DBAuth_consoleUser_, DBAuth_isDBUsernameSet_ from KTDBAuth_s"), "alice|0");

    Database again(static_cast<long>(db.objectID().sequenceID_));
    again.consoleUserAuthentication().setDBPassword("db {pw}", 1);
    consoleUserDefaultAuthentication().setDBUsername("scott", 1);
    Commit();
    ASSERT_EQ(Eval("sc_databaseAuthentication " + seq), TCL_OK);
    EXPECT_EQ(Elements(Result()), (std::vector<std::string>{"PROD", "a b", "scott", "db {pw}", "{int"}));
    EXPECT_EQ(Count("KTDBAuth_s"), "1");
    ASSERT_EQ(Eval("sc_defaultDatabaseAuthentication ignored"), TCL_OK);
    EXPECT_EQ(Elements(Result()), (std::vector<std::string>{"scott", "man ager", "{int"}));

    ASSERT_EQ(Eval("sc_databaseAuthentication 999"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    for (const char* wrong :
         {"sc_databaseAuthentication", "sc_databaseAuthentication 1 2", "sc_databaseAuthentication x1"})
        EXPECT_EQ(Eval(wrong), TCL_ERROR) << wrong;
}

TEST_F(Databases, ConnectStringGoesToTheFirstExactSid)
{
    Begin("", {"h1"});
    Host host("h1");
    Database first = NewDatabase(host, "PROD:1"), second = NewDatabase(host, "PROD:2");
    NewDatabase(host, "prod:3");
    Commit();
    ASSERT_EQ(Eval("wg_setConnectString h1 PROD {u/p@svc x}"), TCL_OK) << Result();
    ASSERT_EQ(Eval("wg_setConnectString h1 Prod nothing"), TCL_OK);
    ASSERT_EQ(Eval("wg_setConnectString nohost PROD nothing"), TCL_OK);  // an unknown host changes nothing
    EXPECT_EQ(Result(), "");
    Commit();
    EXPECT_EQ(first.connectString(), "u/p@svc x");
    EXPECT_EQ(second.connectString(), "");
    EXPECT_EQ(Raw("select Database_connectString_ from KTDatabase_s where Database_name_ <> 'PROD:1'"), "-999;-999");
    EXPECT_EQ(Eval("wg_setConnectString h1 PROD"), TCL_ERROR);
}

// A connect string with a password is sealed whole at rest; one without is
// stored as it is. A clear value written by an older console is read as it
// is and sealed when the row is next written.
TEST_F(Databases, ConnectStringPasswordsAreSealedAtRest)
{
    Begin("", {"h1"});
    Host host("h1");
    Database db = NewDatabase(host, "PROD:1");
    Commit();
    const struct {
        const char* text;
        const char* password;  // null: none, stored clear
    } cases[] = {
        {"scott/tiger@prod", "tiger"},
        {"u/p@ss/x@svc", "p@ss/x"},  // the service follows the last "@"
        {"u/secret", "secret"},  // no service
        {"u/@x@svc", "@x"},
        {"/@svc", nullptr},  // the operating system's log-on
        {"u/@svc", nullptr},
        {"scott@prod", nullptr},
        {"t:host1:1521:PROD", nullptr},  // a listener form
        {"", nullptr},
    };
    const std::string column = "select Database_connectString_ from KTDatabase_s";
    for (const auto& c : cases) {
        ASSERT_EQ(Eval(std::string("wg_setConnectString h1 PROD {") + c.text + "}"), TCL_OK) << Result();
        Commit();
        const std::string stored = Raw(column);
        if (c.password != nullptr) {
            EXPECT_EQ(stored.rfind("sealed:1:", 0), 0u) << c.text << ": " << stored;
            EXPECT_EQ(stored.find(c.password), std::string::npos) << c.text << ": " << stored;
        } else {
            EXPECT_EQ(stored, *c.text ? c.text : "-999");
        }
        EXPECT_EQ(db.connectString(), c.text);
    }

    Raw("update KTDatabase_s set Database_connectString_ = 'old/clear@svc'");
    Commit();
    EXPECT_EQ(db.connectString(), "old/clear@svc");
    db.setState(kDatabaseOpen);
    Commit();
    const std::string resealed = Raw(column);
    EXPECT_EQ(resealed.rfind("sealed:1:", 0), 0u) << resealed;
    EXPECT_EQ(db.connectString(), "old/clear@svc");

    // Another user's key cannot open it: a numbered message without the value.
    setenv("XDG_CONFIG_HOME", (dir + "/other").c_str(), 1);
    OMMessage m = ExpectMessage(291, [&] { db.connectString(); });
    EXPECT_EQ(m.text().find("old/clear"), std::string::npos) << m.text();
}

// A connect string whose stored form does not fit its column is refused
// when it is set: a numbered message, nothing queued, the stored value
// kept, and the next command works, inside a script's transaction too.
TEST_F(Databases, AConnectStringThatCannotBeStoredIsRefusedWhenSet)
{
    Begin("", {"h1"});
    Host host("h1");
    Database db = NewDatabase(host, "PROD:1");
    db.setConnectString("u/p@svc");
    Commit();
    omCommit();  // the test holds no transaction now

    const std::string clearFits(1999, 'c');  // without a password: stored as it is
    const std::string clearTooLong(2000, 'c');
    const std::string sealedTooLong = "u/" + std::string(1500, 'p') + "@svc";  // sealed, it passes 2000 bytes
    const std::string sealedFits = "u/" + std::string(1400, 'p') + "@svc";
    for (const std::string& refused : {clearTooLong, sealedTooLong}) {
        for (const std::string& script : {"wg_setConnectString h1 PROD {" + refused + "}",
                                          "xa_OMStartTransaction; wg_setConnectString h1 PROD {" + refused + "}"}) {
            ASSERT_EQ(Eval(script), TCL_ERROR) << refused.size();
            OMMessage m = omMessageFromTcl(interp);
            EXPECT_EQ(m.id(), 257) << m.text();
            EXPECT_NE(m.text().find("Database_connectString_"), std::string::npos) << m.text();
            EXPECT_EQ(m.text().find("ppp"), std::string::npos) << m.text();  // never the value
            EXPECT_EQ(ObjectCache::instance().queued(), 0u);
            if (omLockSection().depth() > 0) {
                ASSERT_EQ(Eval("xa_OMCommitTransaction"), TCL_OK) << Result();
            }
            EXPECT_EQ(omLockSection().depth(), 0);
            ASSERT_EQ(Eval("ho_isHostKnown h1"), TCL_OK) << Result();
            omLock();
            EXPECT_EQ(db.connectString(), "u/p@svc");
            omCommit();
        }
    }
    // Refused inside a transaction, the object keeps its value meanwhile.
    omLock();
    ExpectMessage(257, [&] { db.setConnectString(sealedTooLong); });
    EXPECT_EQ(db.connectString(), "u/p@svc");
    EXPECT_EQ(ObjectCache::instance().queued(), 0u);
    omCommit();
    for (const std::string& fits : {clearFits, sealedFits}) {
        ASSERT_EQ(Eval("wg_setConnectString h1 PROD {" + fits + "}"), TCL_OK) << Result();
        omLock();
        EXPECT_EQ(db.connectString(), fits);
        omCommit();
    }
    omLock();
}

}  // namespace

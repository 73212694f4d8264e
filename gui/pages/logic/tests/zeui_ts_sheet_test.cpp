// The tuning-session sheet's decisions (connect strings shown, link
// choices, the order of OK's refusals) and, on a copy of the demo setting,
// New Session against zetune's road: the same rows for the same choices,
// nothing left by a target that cannot be reached, a duplicate name or a
// text too long; Session Properties storing the scope in one transaction.
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <set>

#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zedb_txn.h"
#include "zeob_tunesession.h"
#include "zetu_road.h"
#include "zeui_document.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeui_session_msgids.h"
#include "zeui_ts_sheet.h"
#include "zeur_user_rule.h"
#include "cvn_secret.h"

namespace {

// The three parts stay in separate fields and are never joined here, so a "/" or "@" inside a
// password reaches the code under test as typed. linkMode, link and databaseName keep their
// defaults.
ZEUI_TS_Connection Logon(const char* user, const char* password, const char* service)
{
    ZEUI_TS_Connection c;
    c.user = user;
    c.password = password;
    c.service = service;
    return c;
}

}  // namespace

TEST(SessionSheet, ConnectStringsShowNoPassword)
{
    // The mask has eight asterisks whatever the password's length: "manager" has seven characters
    // and shows the same as the eight of "ma/n@ger". An empty password drops the "/" too, an empty
    // service drops the "@", and an empty user still leaves "@demo".
    const struct {
        ZEUI_TS_Connection connection;
        const char* shown;
    } cases[] = {
        {Logon("SYSTEM", "", ""), "SYSTEM"},
        {Logon("SYSTEM", "ma/n@ger", "demo"), "SYSTEM/********@demo"},
        {Logon("SYSTEM", "", "demo"), "SYSTEM@demo"},
        {Logon("SYSTEM", "manager", ""), "SYSTEM/********"},
        {Logon("", "", "demo"), "@demo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeui_shown_connect_string(c.connection), c.shown);
}

TEST(SessionSheet, LinkNamesStayWholeAndShowShortOnlyWhenUnique)
{
    // A.X and A.Y would both shorten to "A", so both stay whole. SALES.WORLD and SALES2.WORLD
    // shorten to different names, although one is a prefix of the other.
    const std::vector<ZEUI_LinkChoice> choices =
        zeui_link_choices({"A.X", "A.Y", "DEMOLINK", "SALES.WORLD", "SALES2.WORLD"});
    // Fatal, because the loop below indexes the five expected pairs by the size of the result.
    ASSERT_EQ(choices.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"A.X", "A.X"}, {"A.Y", "A.Y"}, {"DEMOLINK", "DEMOLINK"}, {"SALES", "SALES.WORLD"}, {"SALES2", "SALES2.WORLD"}};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].shown, expected[i].first);
        EXPECT_EQ(choices[i].name, expected[i].second);
    }
}

TEST(SessionSheet, OkRefusesInItsOrder)
{
    // Without anyArea every focus entry is zeroed; with it the defaults of ZEUI_TS_Values stand.
    // The accepted cases therefore also rely on those defaults having at least one area on.
    const auto values = [](const char* name, bool anyArea, long design, const char* database, bool link,
                           const char* user, const char* linkName) {
        ZEUI_TS_Values v;
        v.name = name;
        if (!anyArea)
            std::fill(std::begin(v.focus), std::end(v.focus), 0);
        v.initialDesign = design;
        v.connection.databaseName = database;
        v.connection.linkMode = link;
        v.connection.user = user;
        v.connection.link = linkName;
        return v;
    };
    const struct {
        ZEUI_TS_Values v;
        bool newSession;
        long message;  // 0: accepted
        // Compared only when there is a refusal; the 0 in accepted rows is a filler.
        int page;
        // Asked independently of the refusal, so a refused row can still expect true. It holds for
        // a new session that is neither an initial design nor in link mode.
        bool test;  // OK then logs on
    } cases[] = {
        // Everything missing: the name first, then the scope.
        {values("", false, 0, "", false, "", ""), true, ZEUI_MSG_NO_SESSION_NAME, ZEUI_TS_PAGE_SESSION, true},
        {values("S", false, 0, "", false, "", ""), true, ZEUI_MSG_NO_SCOPE, ZEUI_TS_PAGE_SCOPE, true},
        // The Database page never shown: connect mode, no user.
        {values("S", true, 0, "", false, "", ""), true, ZEUI_MSG_NO_CONNECTION, ZEUI_TS_PAGE_DATABASE, true},
        {values("S", true, 0, "", true, "", ""), true, ZEUI_MSG_NO_CONNECTION, ZEUI_TS_PAGE_DATABASE, false},
        {values("S", true, 1, "", false, "", ""), true, ZEUI_MSG_NO_DATABASE_NAME, ZEUI_TS_PAGE_DATABASE, false},
        {values("S", true, 1, "NEWDB", false, "", ""), true, 0, 0, false},
        {values("S", true, 0, "", false, "SYSTEM", ""), true, 0, 0, true},
        {values("S", true, 0, "", true, "", "DEMOLINK"), true, 0, 0, false},
        // An open session: only the scope counts, and nothing logs on.
        {values("", true, 0, "", false, "", ""), false, 0, 0, false},
        {values("", false, 0, "", false, "", ""), false, ZEUI_MSG_NO_SCOPE, ZEUI_TS_PAGE_SCOPE, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::optional<ZEUI_TS_Refusal> r = zeui_ts_check(c.v, c.newSession);
        // No refusal counts as message 0, so accepted and refused rows go through the same
        // comparison.
        EXPECT_EQ(r ? r->message : 0, c.message) << "case " << i;
        if (r) {
            EXPECT_EQ(r->page, c.page) << "case " << i;
        }
        EXPECT_EQ(zeui_ts_tests_connection(c.v, c.newSession), c.test) << "case " << i;
        ++i;
    }
}

namespace {

using Row = std::map<std::string, std::string>;

// Sessions are made through the GUI's functions and through zetune's road in one repository, then
// compared by reading the database file over a separate connection. The checks thus see stored
// rows, not the state of objects in memory.
class NewSession : public ShellRoadTest {
protected:
    void SetUp() override
    {
        ShellRoadTest::SetUp();
        ASSERT_TRUE(LogOnAnalyst());
    }

    static std::string DemoPassword()
    {
        const char* p = std::getenv("CVN_DEMO_PASSWORD");
        // An unset variable and an empty one both fall back to the default.
        return p && *p ? p : "manager";
    }
    // Focus and initialDesign stay at their defaults, so a test that needs another scope must
    // change the returned values itself.
    static ZEUI_TS_Values Direct(const char* name)
    {
        ZEUI_TS_Values v;
        v.name = name;
        v.connection = Logon("SYSTEM", DemoPassword().c_str(), "demo");
        return v;
    }
    // User, password and service stay empty: in link mode the link's name alone is enough for OK
    // to accept the values.
    static ZEUI_TS_Values Linked(const char* name)
    {
        ZEUI_TS_Values v;
        v.name = name;
        v.connection.linkMode = true;
        v.connection.link = "DEMOLINK";
        return v;
    }
    // zetune's new session with the one instance.
    static long Road(const char* name, const char* instanceName, ZEOB_Instance target)
    {
        // The road object ends with this function; only the session's id is handed on, and the
        // tests read its rows from the file later.
        ZETU_Road road;
        road.NewSession(name, {{instanceName, target}});
        return road.Session();
    }

    // Each call opens its own read-only connection, so it sees what is committed at that moment. A
    // statement that matches nothing or fails gives an empty vector; callers that index [0] need a
    // query that surely returns a row.
    std::vector<Row> Rows(const std::string& sql) const
    {
        std::vector<Row> rows;
        sqlite3* db = nullptr;
        sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int n, char** values, char** names) {
                Row row;
                // SQLite hands NULL over as a null pointer, from which no std::string may be
                // built. The marker also keeps NULL apart from an empty text, which the initial
                // design test depends on.
                for (int i = 0; i < n; ++i)
                    row[names[i]] = values[i] ? values[i] : "(null)";
                static_cast<std::vector<Row>*>(out)->push_back(row);
                // Anything but 0 would make sqlite3_exec stop after this row.
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }
    // Gives the object's row without the columns that must differ between two sessions: its id,
    // its parent and its dates. The caller names further columns to leave out, such as ZE_NAME
    // where the two names differ on purpose.
    Row Object(long id, std::initializer_list<const char*> aside) const
    {
        std::vector<Row> rows = Rows("SELECT * FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id));
        // ASSERT_EQ cannot be used in a function that returns a value, so the failure is recorded
        // here and the empty case returns by hand before rows[0] is touched.
        EXPECT_EQ(rows.size(), 1u) << id;
        if (rows.empty())
            return {};
        for (const char* column : {"ZE_ID", "ZE_PARENT", "ZE_CRE_DATE", "ZE_MOD_DATE", "ZE_DATE_ATTR_01"})
            rows[0].erase(column);
        for (const char* column : aside)
            rows[0].erase(column);
        return rows[0];
    }
    long Child(long parent, long type) const
    {
        std::vector<Row> rows = Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(parent) +
                                     " AND ZE_TYPE = " + std::to_string(type));
        // Only a single match counts: with no child or with several the result is ZEVA_MISSING, so
        // a doubled row fails the callers' ASSERT_NE just as an absent one does.
        return rows.size() == 1 ? std::stol(rows[0]["ZE_ID"]) : ZEVA_MISSING;
    }
    // What the instance has below it: (type, name) of its rows.
    std::multiset<std::string> Below(long instance) const
    {
        // A multiset keeps repeats, so a row inserted twice makes the comparison with the road's
        // instance fail.
        std::multiset<std::string> kinds;
        for (Row& r : Rows("SELECT ZE_TYPE, ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(instance)))
            kinds.insert(r["ZE_TYPE"] + " " + r["ZE_NAME"]);
        return kinds;
    }
    // The session's own rules: name -> value.
    std::map<std::string, std::string> Rules(long session) const
    {
        // Only rows owned by the session itself are read; the rules under owner 0 are not among
        // them.
        std::map<std::string, std::string> rules;
        for (Row& r :
             Rows("SELECT ZE_RULE_NAME, ZE_INT FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(session)))
            rules[r["ZE_RULE_NAME"]] = r["ZE_INT"];
        return rules;
    }
    Row SessionRow(long id) const
    {
        std::vector<Row> rows = Rows("SELECT * FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " + std::to_string(id));
        EXPECT_EQ(rows.size(), 1u);
        Row r = rows.empty() ? Row() : rows[0];
        r.erase("ZE_TUNING_SESSION");
        // Drops each column with DATE anywhere in its name, since the two sessions are created at
        // different moments.
        std::erase_if(r, [](const auto& column) { return column.first.find("DATE") != std::string::npos; });
        return r;
    }
    std::map<std::string, long> Counts() const
    {
        std::map<std::string, long> counts;
        // In LIKE a bare underscore matches any character, so it is escaped to keep to names that
        // start with "ZE_". The doubled backslashes are C++ escapes; SQLite sees one.
        for (Row& t : Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'ZE\\_%' ESCAPE '\\'"))
            counts[t["name"]] = std::stol(Rows("SELECT COUNT(*) AS N FROM " + t["name"])[0]["N"]);
        // Equal maps before and after an action show that no table gained or lost rows on balance;
        // a row updated in place would not show.
        return counts;
    }

    // Compares the GUI's session with the road's, column by column (ids,
    // dates and the columns named aside apart).
    void ExpectSameSessions(long gui, long road, const char* systemName)
    {
        // The names differ by necessity, since a second session of the same name is refused as a
        // duplicate.
        EXPECT_EQ(Object(gui, {"ZE_NAME"}), Object(road, {"ZE_NAME"}));
        EXPECT_EQ(SessionRow(gui), SessionRow(road));
        EXPECT_EQ(Rules(gui), Rules(road));
        // The ids are found by walking down from the session: its child of type 100, then that
        // one's child of type 200.
        const long guiDb = Child(gui, 100);
        const long roadDb = Child(road, 100);
        ASSERT_NE(guiDb, ZEVA_MISSING);
        EXPECT_EQ(Object(guiDb, {}), Object(roadDb, {}));
        const long guiInstance = Child(guiDb, 200);
        const long roadInstance = Child(roadDb, 200);
        // Two columns are set aside in the next comparison: ZE_STR_ATTR_05 is the one Password()
        // reads and the tests check separately, and ZE_STR_ATTR_06 is checked against systemName
        // further down.
        ASSERT_NE(guiInstance, ZEVA_MISSING);
        // The system's name is the Part's rule: the link, the service or
        // the computer; zetune always names the computer.
        EXPECT_EQ(Object(guiInstance, {"ZE_STR_ATTR_05", "ZE_STR_ATTR_06"}),
                  Object(roadInstance, {"ZE_STR_ATTR_05", "ZE_STR_ATTR_06"}));
        EXPECT_EQ(Below(guiInstance), Below(roadInstance));
        const long guiSystem = Child(gui, 601);
        ASSERT_NE(guiSystem, ZEVA_MISSING);
        EXPECT_EQ(Object(guiSystem, {"ZE_NAME"}), Object(Child(road, 601), {"ZE_NAME"}));
        // The GUI's system name must stand in two places, as the name of the object of type 601
        // and in the instance's ZE_STR_ATTR_06.
        EXPECT_EQ(Rows("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(guiSystem))[0]["ZE_NAME"],
                  systemName);
        EXPECT_EQ(Rows("SELECT ZE_STR_ATTR_06 FROM ZE_OBJECT WHERE ZE_ID = " +
                       std::to_string(guiInstance))[0]["ZE_STR_ATTR_06"],
                  systemName);
        EXPECT_EQ(Rows("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(Child(road, 601)))[0]["ZE_NAME"],
                  zeui_computer_name());
    }
    // Returns the column as stored, so a password that was given comes back sealed, and a NULL as
    // "(null)".
    std::string Password(long session) const
    {
        const long instance = Child(Child(session, 100), 200);
        return Rows("SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " +
                    std::to_string(instance))[0]["ZE_STR_ATTR_05"];
    }

    // Messages pile up in shown over a whole test, so a test that counts them after an earlier
    // message clears the list first.
    FakeFrontend m_frontend;
};

// For tests that have no sheet rules to store with the session.
const auto kNoRules = [](long) {};

}  // namespace

TEST_F(NewSession, ConnectModeMakesTheRowsZetuneMakes)
{
    ZEOB_Instance direct;
    direct.Username(ZEST_String("SYSTEM"));
    direct.Password(ZEST_String(DemoPassword().c_str()));
    direct.ServiceName(ZEST_String("demo"));
    const long road = Road("ROAD_2", "demo", direct);
    const long gui = zeui_create_session(Direct("GUI_1"), kNoRules);
    ASSERT_NE(gui, ZEVA_MISSING);
    EXPECT_TRUE(m_frontend.shown.empty());
    ExpectSameSessions(gui, road, "demo");
    // The password is sealed in the row, never in clear.
    const std::string sealed = Password(gui);
    EXPECT_TRUE(CVN_IsSealed(sealed)) << sealed;
    EXPECT_EQ(sealed.find(DemoPassword()), std::string::npos);
}

TEST_F(NewSession, LinkModeMakesTheRowsZetuneMakes)
{
    ZEOB_Instance linked;
    linked.LinkName(ZEST_String("DEMOLINK"));
    // The instance's ZE_NAME is not set aside in the comparison, so the GUI, given only
    // "DEMOLINK", must end with the same name as the road makes from this argument.
    const long road = Road("ROAD_2", "DEMOLINK (DBlink)", linked);
    const long gui = zeui_create_session(Linked("GUI_1"), kNoRules);
    ASSERT_NE(gui, ZEVA_MISSING);
    ExpectSameSessions(gui, road, "DEMOLINK");
    // No log-on of its own: no user, no password.
    const long instance = Child(Child(gui, 100), 200);
    const Row row = Rows("SELECT * FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(instance))[0];
    EXPECT_EQ(row.at("ZE_STR_ATTR_01"), "DEMOLINK");
    EXPECT_EQ(Password(gui), Password(road));
}

TEST_F(NewSession, AnInitialDesignReadsNoTargetAndHasNoSystem)
{
    ZEUI_TS_Values v;
    v.name = "DESIGN_1";
    v.initialDesign = 1;
    v.connection.databaseName = "NEWDB";
    // A session with the default scope stores several areas as 1, among them sql_tuning and
    // sizing_tuning. All are cleared first so that the rule checks at the end reflect the single
    // area set next.
    std::fill(std::begin(v.focus), std::end(v.focus), 0);
    v.focus[4] = 1;  // SQL tuning only
    const long id = zeui_create_session(v, kNoRules);
    ASSERT_NE(id, ZEVA_MISSING);
    const long db = Child(id, 100);
    // The one database name typed in serves three times: for the database, for its instance and
    // for the service.
    EXPECT_EQ(Object(db, {}).at("ZE_NAME"), "NEWDB");
    const Row instance = Object(Child(db, 200), {});
    EXPECT_EQ(instance.at("ZE_NAME"), "NEWDB");
    EXPECT_EQ(instance.at("ZE_STR_ATTR_04"), "NEWDB");  // the service
    EXPECT_EQ(instance.at("ZE_STR_ATTR_01"), "(null)");  // no link: never set, so NULL
    EXPECT_EQ(instance.at("ZE_STR_ATTR_06"), "(null)");  // no system: NULL
    EXPECT_EQ(Child(id, 601), ZEVA_MISSING);
    EXPECT_EQ(Rules(id).at("sql_tuning"), "1");
    EXPECT_EQ(Rules(id).at("sga_parameter_tuning"), "0");
}

TEST_F(NewSession, RefusedCreationsLeaveNothing)
{
    // Takes the name GUI_1 so that the first case collides with it. This session is already part
    // of each case's row counts.
    ASSERT_NE(zeui_create_session(Direct("GUI_1"), kNoRules), ZEVA_MISSING);
    ZEUI_TS_Values tooLong = Direct("GUI_2");
    // One character over the limit of 30, the shortest service that must be refused.
    tooLong.connection.service = std::string(31, 's');
    ZEUI_TS_Values unreachable = Direct("GUI_3");
    unreachable.connection.service = "nowhere";
    const struct {
        const char* what;
        ZEUI_TS_Values values;
        long context;
        const char* detail;
    } cases[] = {
        {"duplicate", Direct("GUI_1"), ZEUI_MSG_CTX_INSERT_SESSION, "is a duplicate"},
        {"service of 31 characters", tooLong, ZEUI_MSG_CTX_INSERT_DATABASE, "longer than 30"},
        {"unreachable target", unreachable, ZEUI_MSG_CTX_INSERT_DATABASE, "nowhere"},
    };
    for (const auto& c : cases) {
        const std::map<std::string, long> before = Counts();
        m_frontend.shown.clear();
        bool instantiated = false;
        // The callback must not run, because each of these creations fails before the sheet's
        // rules have their turn.
        EXPECT_EQ(zeui_create_session(c.values, [&](long) { instantiated = true; }), ZEVA_MISSING) << c.what;
        EXPECT_FALSE(instantiated) << c.what;
        EXPECT_EQ(Counts(), before) << c.what;
        ASSERT_EQ(m_frontend.shown.size(), 1u) << c.what;
        EXPECT_EQ(m_frontend.shown[0].text, zeui_message_text(ZEUI_MSG_FAILED, zeui_message_text(c.context)).View())
            << c.what;
        EXPECT_NE(m_frontend.shown[0].details.find(c.detail), std::string::npos)
            << c.what << ": " << m_frontend.shown[0].details;
        // A refused input is never the end of the program.
        EXPECT_TRUE(m_frontend.quits.empty()) << c.what;
    }
}

TEST_F(NewSession, TheSheetsRulesBelongToTheNewSessionOnlyWhenCommitted)
{
    const auto instantiate = [](long session) {
        // The rule is looked up under owner 0 first and only then given its new value and the
        // session's id. Setting the session before Select would look for a rule that the new
        // session does not have yet.
        ZEUR_User_rule rule;
        rule.Owner_id(0);
        rule.Rule_type(911);
        rule.Rule_name(ZEST_String("initial_design"));
        rule.Select();
        rule.Int(1);
        rule.Owner_id(session);
        rule.Instantiate();
    };
    const long id = zeui_create_session(Direct("GUI_1"), instantiate);
    ASSERT_NE(id, ZEVA_MISSING);
    EXPECT_EQ(Rules(id).at("initial_design"), "1");
    // A failing instantiation: reported, and the session goes too.
    const std::map<std::string, long> before = Counts();
    EXPECT_EQ(zeui_create_session(Direct("GUI_2"),
                                  [&](long session) {
                                      // The rule is stored before the throw, so the unchanged
                                      // counts show that both the rule's row and the session's
                                      // rows are taken back.
                                      instantiate(session);
                                      throw ZEEX_Exception(7122);
                                  }),
              ZEVA_MISSING);
    EXPECT_EQ(Counts(), before);
    ASSERT_FALSE(m_frontend.shown.empty());
    EXPECT_EQ(m_frontend.shown.back().text,
              zeui_message_text(ZEUI_MSG_FAILED, zeui_message_text(ZEUI_MSG_CTX_SESSION_RULES)).View());
}

TEST_F(NewSession, TheConnectionTestLogsOnWithTheValuesApart)
{
    // A "/" or "@" in a password is part of it: the test fails on the
    // password, not on a service named by its tail.
    EXPECT_TRUE(zeui_test_connection(Logon("SYSTEM", DemoPassword().c_str(), "demo")));
    EXPECT_TRUE(m_frontend.shown.empty());
    EXPECT_FALSE(zeui_test_connection(Logon("SYSTEM", "x@demo", "demo")));
    // The first message carries the failure, the second the connect string. Its "@demo" is the
    // service; the "@demo" inside the password vanished behind the mask with the rest of it.
    ASSERT_EQ(m_frontend.shown.size(), 2u);
    EXPECT_EQ(m_frontend.shown[0].text,
              zeui_message_text(ZEUI_MSG_FAILED, zeui_message_text(ZEUI_MSG_CTX_TEST_CONNECTION)).View());
    EXPECT_EQ(m_frontend.shown[1].text,
              zeui_message_text(ZEUI_MSG_CONNECTION_FAILED, ZEST_String("SYSTEM/********@demo")).View());
    for (const auto& shown : m_frontend.shown)
        EXPECT_EQ((shown.text + shown.details).find("x@demo"), std::string::npos);
    // A link is not tried.
    ZEUI_TS_Connection link;
    // The name belongs to no link of the repository, yet the test reports success, because link
    // mode skips the log-on.
    link.linkMode = true;
    link.link = "NOSUCHLINK";
    EXPECT_TRUE(zeui_test_connection(link));
}

TEST_F(NewSession, TheLinkNamesAreTheRepositorysAndInitialDesignIsRead)
{
    EXPECT_EQ(zeui_read_link_names(), std::vector<std::string>{"DEMOLINK"});
    EXPECT_EQ(zeui_read_initial_design(), 0);
    RepositorySql({"UPDATE ZE_USER_RULE SET ZE_INT = 1 WHERE ZE_OWNER_ID = 0 AND ZE_RULE_NAME = 'initial_design'"});
    // The update went straight to the table, past the rule class; without this the next read could
    // still answer 0 from its cache.
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(zeui_read_initial_design(), 1);
}

namespace {

// Starts each test with a stored session of the default scope, opened as the document, so both the
// rows and the session in memory can be checked after the sheet.
class SessionProperties : public NewSession {
protected:
    void SetUp() override
    {
        NewSession::SetUp();
        m_id = zeui_create_session(Direct("GUI_1"), kNoRules);
        ASSERT_NE(m_id, ZEVA_MISSING);
        ASSERT_TRUE(m_document.Open(m_id, "GUI_1"));
    }
    ZEUI_Document m_document;
    long m_id = ZEVA_MISSING;
};

}  // namespace

TEST_F(SessionProperties, OkStoresTheScopeAndAnythingElseKeepsIt)
{
    int shows = 0;
    // Plays a user who leaves only the sizing area on and presses OK; returning false instead
    // would be Cancel. The name check shows that the sheet was filled from the open session.
    const auto sizingOnly = [&](ZEUI_TS_Values& v) {
        ++shows;
        EXPECT_EQ(v.name, "GUI_1");
        std::fill(std::begin(v.focus), std::end(v.focus), 0);
        v.focus[6] = 1;
        return true;
    };
    // Cancel: nothing changes.
    EXPECT_FALSE(zeui_session_properties(
        m_document, [](ZEUI_TS_Values&) { return false; }, kNoRules));
    EXPECT_EQ(Rules(m_id).at("sizing_tuning"), "1");
    EXPECT_EQ(Rules(m_id).at("sql_tuning"), "1");
    // A process started meanwhile: 23020, nothing stored, the session's
    // scope in memory kept.
    {
        // The process counts as running until the block ends. The sheet is still shown, so the
        // refusal comes after OK, not before the sheet opens.
        ZEUI_RunningProcess running(ZEUI_PROCESS_ANALYSIS);
        EXPECT_FALSE(zeui_session_properties(m_document, sizingOnly, kNoRules));
    }
    ASSERT_EQ(m_frontend.shown.size(), 1u);
    // The mask keeps the low 16 bits of the style, so higher flags do not disturb the comparison.
    EXPECT_EQ(m_frontend.shown[0].style & 0xFFFF, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(Rules(m_id).at("sql_tuning"), "1");
    EXPECT_EQ(m_document.Session().Focus_SQLTuning(), 1);
    // The rules' instantiation fails once: Retry shows the sheet again in a
    // new transaction, and the second OK stores.
    m_frontend.shown.clear();
    // One answer is enough, as only the first instantiation fails.
    m_frontend.Answer({ZEUI_ID_RETRY});
    int instantiations = 0;
    EXPECT_TRUE(zeui_session_properties(m_document, sizingOnly, [&](long session) {
        EXPECT_EQ(session, m_id);
        if (++instantiations == 1)
            throw ZEEX_Exception(7122);
    }));
    // One showing was refused by the running process, one ended in the failed instantiation, and
    // the one after Retry was stored: 1 + 1 + 1.
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(m_frontend.shown.size(), 1u);
    EXPECT_EQ(Rules(m_id).at("sizing_tuning"), "1");
    EXPECT_EQ(Rules(m_id).at("sql_tuning"), "0");
    EXPECT_EQ(m_document.Session().Focus_SQLTuning(), 0);
    // The pages that show the scope and the rules reload.
    EXPECT_TRUE(m_document.Stale(zeres::dlg::kCollectPage));
    EXPECT_TRUE(m_document.Stale(zeres::dlg::kAnalyzePage));
}

TEST_F(SessionProperties, AFailureGivenUpStoresNothing)
{
    // Ignore gives the change up, where Retry would show the sheet again.
    m_frontend.Answer({ZEUI_ID_IGNORE});
    EXPECT_FALSE(zeui_session_properties(
        m_document,
        [](ZEUI_TS_Values& v) {
            std::fill(std::begin(v.focus), std::end(v.focus), 0);
            // One area stays on, since zeui_ts_check refuses a scope with none. sql_tuning is off
            // in these values, so the 1 read afterwards can only be the old scope.
            v.focus[0] = 1;
            return true;
        },
        [](long) { throw ZEEX_Exception(7122); }));
    EXPECT_EQ(Rules(m_id).at("sql_tuning"), "1");
    // The scope in memory must go back along with the rows, or the document would differ from its
    // repository.
    EXPECT_EQ(m_document.Session().Focus_SQLTuning(), 1);
}

// The user-rule export script and its import: the files written for the
// base rules, a session, an instance and a deeply nested owner against
// golden files (the header, which carries the date, is checked apart);
// export and import give back the same rules also for hostile names; an
// imported script runs restricted and cannot reach beyond its packages, its
// lookup query or its session; the default rules are loaded once at log-on.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "zekb_engine.h"
#include "zerc_repcontrol.h"
#include "zeur_test_env.h"
#include "zeva_float.h"
#include "zewr_report_writer.h"

namespace {

std::string Golden(const std::string& name)
{
    return ReadFile(std::string(ZE_TEST_DATA) + "/" + name);
}

// The file without its header: from the banner line of the prologue on.
std::string Body(const std::string& text)
{
    const std::size_t setup = text.find("**  Set up KBL");
    if (setup == std::string::npos)
        return text;
    return text.substr(text.rfind("\n/", setup) + 1);
}

class ExportTest : public UserRuleTest {
protected:
    void SetUp() override
    {
        UserRuleTest::SetUp();
        m_session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Session A");
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "PROD");
        m_instance = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "prod1");
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Writes the rules of owner with the filter flags into file and returns
    // its text.
    std::string Export(long owner, long flags, const std::string& file)
    {
        {
            ZEUR_User_rule rule;
            rule.Owner_id(owner);
            rule.Flags(flags);
            rule.Open_export(ZEST_String(Path(file).c_str()));
            rule.Export_object();
            rule.Close_export();
        }
        return ReadFile(Path(file));
    }

    void Import(long owner, const std::string& file)
    {
        ZEUR_User_rule rule;
        rule.Owner_id(owner);
        rule.Import(ZEST_String(Path(file).c_str()));
    }

    // Every rule row, as text, for comparing repository states.
    static std::string Rows()
    {
        std::string all;
        ZEST_String row;
        for (long i = 1;; ++i) {
            const std::string text = Text(
                "SELECT ZE_OWNER_ID || '|' || ZE_RULE_TYPE || '|' || ZE_RULE_NAME || '|' || ZE_INT || '|' || "
                "ZE_FLOAT || '|' || IFNULL(ZE_STRING, '') || '|' || ZE_DATATYPE || '|' || ZE_HIDDEN || ZE_ADVANCED "
                "|| ZE_READONLY || '|' || ZE_EDIT_FLAGS || '|' || ZE_VALUE_MIN || '|' || ZE_VALUE_MAX FROM "
                "ZE_USER_RULE ORDER BY ZE_OWNER_ID, ZE_RULE_TYPE, ZE_RULE_NAME LIMIT 1 OFFSET " +
                std::to_string(i - 1));
            if (text.empty() || text == "-999")
                break;
            all += text + "\n";
        }
        for (long i = 1;; ++i) {
            const std::string text = Text("SELECT ZE_RULE_ID || '|' || IFNULL(ZE_DESC, '') || '|' || "
                                          "IFNULL(ZE_HELP, '') FROM ZE_USER_RULE_DESC ORDER BY ZE_RULE_ID LIMIT 1 "
                                          "OFFSET " +
                                          std::to_string(i - 1));
            if (text.empty() || text == "-999")
                break;
            all += text + "\n";
        }
        return all;
    }

    static void Rule(long type, const std::string& name, long datatype, long i, double f, const std::string& s,
                     const std::string& description, const std::string& help, long hidden, double min, double max)
    {
        ZEUR_User_rule r;
        r.Rule_type(type);
        r.Rule_name(ZEST_String(name.c_str()));
        r.Datatype(datatype);
        r.Int(i);
        r.Float(f);
        r.String(ZEST_String(s.c_str()));
        r.Description(ZEST_String(description.c_str()));
        r.Help(ZEST_String(help.c_str()));
        r.Hidden(hidden);
        r.Advanced(0);
        r.Readonly(hidden);
        r.ValueMin(min);
        r.ValueMax(max);
        r.Insert();
    }

    void Some_rules()
    {
        Rule(ZE_K_OBJ_INSTANCE, "db_writers", ZEUR_K_DT_INT, 4, 0, "", "Database writers", "", 0, 1, 10);
        Rule(ZE_K_OBJ_INSTANCE, "cache_hit", ZEUR_K_DT_FLOAT, 0, 92.5, "", std::string(59, 'd'), std::string(60, 'h'),
             0, ZEUR_NO_BOUND, -999.5);
        Rule(ZE_K_OBJ_INSTANCE, "comment", ZEUR_K_DT_STRING, 0, 0, std::string(75, 'v'), "100% of *all*; ok", "", 1,
             ZEUR_NO_BOUND, ZEUR_NO_BOUND);
        Rule(ZE_K_OBJ_DATABASE, "archive", ZEUR_K_DT_ED, 1, 0, "", "Archive log", "Help text", 0, ZEUR_NO_BOUND,
             ZEUR_NO_BOUND);
        Rule(ZE_K_OBJ_DATABASE, "note", ZEUR_K_DT_STRING, 0, 0, "-999", "A note", "", 0, ZEUR_NO_BOUND, ZEUR_NO_BOUND);
    }

    long m_session = 0;
    long m_db = 0;
    long m_instance = 0;
};

TEST_F(ExportTest, BaseRulesFileMatchesGolden)
{
    Some_rules();
    const std::string text = Export(0, ZEUR_F_HIDDEN_RULES, "base.kr");
    EXPECT_EQ(Body(text), Golden("export_base.kr"));
    // The header is a block comment of 80 columns without context lines.
    EXPECT_EQ(text.substr(0, 81), "/" + std::string(79, '*') + "\n");
    EXPECT_EQ(text.find("Tuning session"), std::string::npos);
}

TEST_F(ExportTest, InstanceFileMatchesGolden)
{
    Some_rules();
    Instance(m_instance, ZE_K_OBJ_INSTANCE, "db_writers", 6);
    ZEUR_User_rule s;
    s.Owner_id(m_instance);
    s.Rule_type(ZE_K_OBJ_INSTANCE);
    s.Rule_name(ZEST_String("comment"));
    s.String(ZEST_String(std::string(120, 'x').c_str()));
    s.Instantiate();
    Instance(m_db, ZE_K_OBJ_DATABASE, "archive", 0);
    Instance(m_db, ZE_K_OBJ_DATABASE, "note", 0);  // a missing string value
    const std::string text = Export(m_instance, ZEUR_F_HIDDEN_RULES, "instance.kr");
    EXPECT_EQ(Body(text), Golden("export_instance.kr"));
    for (const char* context : {"Tuning session", "Session A", "Database", "PROD", "prod1"})
        EXPECT_NE(text.find(context), std::string::npos) << context;
}

TEST_F(ExportTest, SessionAndNestedOwnersMatchGolden)
{
    Some_rules();
    // With the base rules listed, every rule comes out as an instance call
    // carrying the value the owner sees.
    Instance(m_session, ZE_K_OBJ_DATABASE, "archive", 0);
    std::string text = Export(m_session, ZEUR_F_BASE_RULES, "session.kr");
    EXPECT_EQ(Body(text), Golden("export_session.kr"));

    const long schema = zeob_insert_row(m_db, ZE_K_OBJ_LSCHEMA, "SCOTT");
    const long table = zeob_insert_row(schema, ZE_K_OBJ_TABLE, "EMP");
    const long index = zeob_insert_row(table, ZE_K_OBJ_INDEX, "EMP_PK");
    Base(ZE_K_OBJ_INDEX, "analysis_row_limit", 100);
    Instance(index, ZE_K_OBJ_INDEX, "analysis_row_limit", 250);
    text = Export(index, 0, "nested.kr");
    EXPECT_EQ(Body(text), Golden("export_nested.kr"));
    // Three context lines in the header, however deep the owner.
    const std::string header = text.substr(0, text.size() - Body(text).size());
    EXPECT_NE(header.find("SCOTT"), std::string::npos);
    EXPECT_EQ(header.find("EMP_PK"), std::string::npos);

    // An owner without rules that pass the filter writes no block at all.
    const long bare = zeob_insert_row(m_db, ZE_K_OBJ_INSTANCE, "bare");
    text = Export(bare, 0, "bare.kr");
    EXPECT_EQ(text.find("User rules for"), std::string::npos);
    EXPECT_NE(text.find("release variable exec;"), std::string::npos);
}

TEST_F(ExportTest, OneFileAtATime)
{
    Some_rules();
    Instance(m_instance, ZE_K_OBJ_INSTANCE, "db_writers", 6);
    ZEUR_User_rule first;
    first.Owner_id(m_instance);
    first.Open_export(ZEST_String(Path("one.kr").c_str()));
    ZEUR_User_rule second;
    second.Owner_id(m_db);
    second.Open_export(ZEST_String(Path("two.kr").c_str()));  // nothing
    ZEUR_User_rule::Export_object(m_instance, ZEUR_F_HIDDEN_RULES);
    second.Close_export();  // not the opener: nothing
    EXPECT_FALSE(std::filesystem::exists(Path("two.kr")));
    first.Close_export();
    const std::string text = ReadFile(Path("one.kr"));
    EXPECT_NE(text.find("'db_writers',"), std::string::npos);
    EXPECT_EQ(text.find("release variable exec;"), text.rfind("release variable exec;"));
    // Without an open file nothing is written anywhere.
    ZEUR_User_rule::Export_object(m_instance, ZEUR_F_HIDDEN_RULES);
    // The opener's destruction ends a file that was not closed.
    {
        ZEUR_User_rule dropped;
        dropped.Owner_id(m_instance);
        dropped.Open_export(ZEST_String(Path("three.kr").c_str()));
    }
    ZEUR_User_rule again;
    again.Owner_id(m_instance);
    again.Open_export(ZEST_String(Path("four.kr").c_str()));
    again.Close_export();
    EXPECT_TRUE(std::filesystem::exists(Path("four.kr")));
}

TEST_F(ExportTest, HostileNamesRoundTrip)
{
    const std::string hostile_db = "it's */ a \"db\"\nwith \\ 100%1";
    const std::string hostile_rule = "rule 'x' */ ;\n\tend\\";
    const std::string hostile_text = "a'b\"c\\d\ne\r*/%1 " + std::string(70, 'z') + "\xC3\xA9";
    const long db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, hostile_db);
    const long inst = zeob_insert_row(db, ZE_K_OBJ_INSTANCE, "*/ 'i'");
    Rule(ZE_K_OBJ_INSTANCE, hostile_rule, ZEUR_K_DT_STRING, 0, 0, hostile_text, hostile_text, hostile_text, 0, 1.5,
         ZEUR_NO_BOUND);
    Rule(ZE_K_OBJ_DATABASE, "plain", ZEUR_K_DT_FLOAT, 0, 1.25, "", "", "", 0, ZEUR_NO_BOUND, ZEUR_NO_BOUND);
    ZEUR_User_rule s;
    s.Owner_id(inst);
    s.Rule_type(ZE_K_OBJ_INSTANCE);
    s.Rule_name(ZEST_String(hostile_rule.c_str()));
    s.String(ZEST_String((hostile_text + "!").c_str()));
    s.Instantiate();
    s.Owner_id(db);
    s.String(ZEST_String());
    s.Rule_type(ZE_K_OBJ_DATABASE);
    s.Rule_name(ZEST_String("plain"));
    s.Float(-3.75);
    s.Instantiate();
    const std::string before = Rows();

    // The base rules and the instances, each to a file of its own.
    Export(0, ZEUR_F_HIDDEN_RULES, "base.kr");
    {
        ZEUR_User_rule rule;
        rule.Owner_id(db);
        rule.Flags(ZEUR_F_HIDDEN_RULES);
        rule.Open_export(ZEST_String(Path("objects.kr").c_str()));
        rule.Export_object();
        ZEUR_User_rule::Export_object(inst, ZEUR_F_HIDDEN_RULES);
        rule.Close_export();
    }
    ZEUR_User_rule::Purge(inst);
    ZEUR_User_rule::Purge(db);
    ZEUR_User_rule::Purge(0);
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE"), 0);

    Import(0, "base.kr");
    Import(m_session, "objects.kr");
    EXPECT_EQ(Rows(), before);
}

TEST_F(ExportTest, ImportFillsTheGivenSessionNotTheNamedOne)
{
    Some_rules();
    Instance(m_db, ZE_K_OBJ_DATABASE, "archive", 0);
    Export(m_db, 0, "db.kr");
    // Another session with the same name and a database of the same name:
    // the import fills the session it is given.
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Session B");
    const long other_db = zeob_insert_row(other, ZE_K_OBJ_DATABASE, "PROD");
    ZEUR_User_rule::Purge(m_db);
    Import(other, "db.kr");
    EXPECT_EQ(Seen(other_db, ZE_K_OBJ_DATABASE, "archive"), std::make_pair(0L, other_db));
    EXPECT_EQ(Seen(m_db, ZE_K_OBJ_DATABASE, "archive"), std::make_pair(1L, 0L));
    // Without a session to fill, an import with object blocks changes nothing.
    ZEUR_User_rule::Purge(other_db);
    Import(0, "db.kr");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID <> 0"), 0);
}

TEST_F(ExportTest, ImportedScriptsRunRestricted)
{
    Some_rules();
    Instance(m_db, ZE_K_OBJ_DATABASE, "archive", 0);
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Session B");
    const std::string prologue =
        "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\nadd_package ('db', 'zeglue');\n"
        "enable_package ('*');\ncommon::init();\nuser_rule::init();\ndb::init();\nze_int_t id;\n";
    struct Case {
        const char* what;
        std::string script;
        long status;
    } cases[] = {
        {"shell", "SHELL touch " + Path("touched") + "\n", 8122},
        {"another package", "add_package ('upgdb', 'zeupg');\n", 8122},
        {"a package of ours from another library", "add_package ('user_rule', 'zeupg');\n", 8122},
        {"another query", prologue + "id = db::integer ('SELECT COUNT(*) FROM ZE_USER_RULE');\n", ZEUR_MSG_LOOKUP_ONLY},
        {"a statement", prologue + "id = db::integer ('DELETE FROM ZE_USER_RULE');\n", ZEUR_MSG_LOOKUP_ONLY},
        {"a text read with the lookup's own text",
         prologue +
             "ze_char_t *t;\nt = db::text ('SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND "
             "ZE_PARENT = :3', 'x', 1, 0);\n",
         ZEUR_MSG_LOOKUP_ONLY},
        {"the lookup with a changed text",
         prologue + "id = db::integer ('SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 OR 1=1', 'x', 1, 0);\n",
         ZEUR_MSG_LOOKUP_ONLY},
        {"an object of another session",
         prologue + "user_rule::instantiate (" + std::to_string(m_db) + ", ZE_K_OBJ_DATABASE, 'archive', 1);\n",
         ZEUR_MSG_OUTSIDE_IMPORT},
        {"the analysis audit", prologue + "common::audit_open (" + std::to_string(other) + ");\n",
         ZEUR_MSG_NOT_IN_IMPORT},
        {"a finding", prologue + "common::finding_end ();\n", ZEUR_MSG_NOT_IN_IMPORT},
        {"a journal entry", prologue + "id = common::journal (1, 2, 3, 'x');\n", ZEUR_MSG_NOT_IN_IMPORT},
        {"an include", "#INCLUDE '" + Path("other.kr") + "'\n", 8122},
        {"the environment",
         prologue + "user_rule::instantiate (" + std::to_string(other) +
             ", ZE_K_OBJ_DATABASE, 'note', GETENV ('ZE_DEMO_PASSWORD'));\n",
         8122},
    };
    const std::string before = Rows();
    for (const Case& c : cases) {
        {
            std::ofstream out(Path("hostile.kr"));
            out << c.script;
        }
        ClearMessages();
        const Thrown t = Catch([&] { Import(other, "hostile.kr"); });
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_EQ(ZEKB_Engine::Restricted(), 0) << c.what;
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_KB_AUDIT") + Number("SELECT COUNT(*) FROM ZE_JOURNAL"), 0) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("touched")));
}

TEST_F(ExportTest, AnImportReachesOnlyItsOwnerAndWhatLiesBelow)
{
    Some_rules();
    const long sibling = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "TEST");
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Session B");
    const std::string prologue =
        "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\nadd_package ('db', 'zeglue');\n"
        "enable_package ('*');\ncommon::init();\nuser_rule::init();\ndb::init();\nze_int_t id;\n"
        "ze_char_t *exec = 'SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND ZE_PARENT = :3';\n";
    // The lookup of a database by name under a parent, then a rule for what
    // it found (0 when it found nothing).
    auto give_database = [&](const std::string& name, const std::string& parent) {
        return prologue + "id = db::integer (exec, '" + name + "', ZE_K_OBJ_DATABASE, " + parent +
            ");\nuser_rule::instantiate (id, ZE_K_OBJ_DATABASE, 'archive', 0);\n";
    };
    const std::string session = std::to_string(m_session);
    const struct Case {
        const char* what;
        long owner;
        std::string script;
        long status;
        long refused;  // the object named by 14815
    } cases[] = {
        {"a base rule, for a session", m_session,
         prologue +
             "user_rule::create (ZE_K_OBJ_DATABASE, 'archive', ZEUR_K_DT_ED, 0, 'x', '', 0, 0, 0, -999, -999, "
             "2);\n",
         ZEUR_MSG_BASE_RULE_IN_IMPORT, 0},
        {"a base rule, for an instance", m_instance,
         prologue +
             "user_rule::create (ZE_K_OBJ_INSTANCE, 'new', ZEUR_K_DT_INT, 1, 'x', '', 0, 0, 0, -999, -999, 2);\n",
         ZEUR_MSG_BASE_RULE_IN_IMPORT, 0},
        // The lookup of the root gives the session filled, whatever its name;
        // the database above the owner is found, but takes no rule.
        {"the object above the owner", m_instance,
         prologue + "id = db::integer (exec, 'x', ZE_K_OBJ_TUNE_SESSION, 0);\n" +
             "id = db::integer (exec, 'PROD', ZE_K_OBJ_DATABASE, id);\n" +
             "user_rule::instantiate (id, ZE_K_OBJ_DATABASE, 'archive', 0);\n",
         ZEUR_MSG_OUTSIDE_IMPORT, m_db},
        // Objects beside the owner or in another session read as not found.
        {"a sibling of the owner", m_db, give_database("TEST", session), ZEUR_MSG_OUTSIDE_IMPORT, 0},
        {"an object of another session", other, give_database("PROD", session), ZEUR_MSG_OUTSIDE_IMPORT, 0},
    };
    const std::string before = Rows();
    for (const Case& c : cases) {
        {
            std::ofstream out(Path("hostile.kr"));
            out << c.script;
        }
        ClearMessages();
        const Thrown t = Catch([&] { Import(c.owner, "hostile.kr"); });
        EXPECT_EQ(t.status, c.status) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        if (c.status == ZEUR_MSG_OUTSIDE_IMPORT) {
            ASSERT_GE(ZEMM_Message::Count(), 1) << c.what;
            EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), std::to_string(c.refused).c_str()) << c.what;
        }
    }
    EXPECT_EQ(ZEUR_User_rule::Import_owner(), -1);

    // What lies at and below the owner is reached through the same lookups.
    {
        std::ofstream out(Path("own.kr"));
        out << prologue << "id = db::integer (exec, 'x', ZE_K_OBJ_TUNE_SESSION, 0);\n"
            << "id = db::integer (exec, 'PROD', ZE_K_OBJ_DATABASE, id);\n"
            << "user_rule::instantiate (id, ZE_K_OBJ_DATABASE, 'archive', 0);\n"
            << "id = db::integer (exec, 'prod1', ZE_K_OBJ_INSTANCE, id);\n"
            << "user_rule::instantiate (id, ZE_K_OBJ_INSTANCE, 'db_writers', 7);\n";
    }
    Import(m_db, "own.kr");
    EXPECT_EQ(Seen(m_db, ZE_K_OBJ_DATABASE, "archive"), std::make_pair(0L, m_db));
    EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(7L, m_instance));
    EXPECT_EQ(Seen(sibling, ZE_K_OBJ_DATABASE, "archive"), std::make_pair(1L, 0L));
}

// A script that fails keeps nothing it stored before the failure, in its
// own transaction and inside a caller's, where what the caller did before
// stays; the rule cache forgets the values taken back.
TEST_F(ExportTest, AFailedImportKeepsNothing)
{
    Some_rules();
    const std::string prologue =
        "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\nadd_package ('db', 'zeglue');\n"
        "enable_package ('*');\ncommon::init();\nuser_rule::init();\ndb::init();\n"
        "user_rule::instantiate (" +
        std::to_string(m_instance) + ", ZE_K_OBJ_INSTANCE, 'db_writers', 7);\n";
    const struct Case {
        const char* what;
        std::string last;
    } cases[] = {
        {"a syntax error on the last line", "user_rule::instantiate (;\n"},
        {"a text for an integer rule",
         "user_rule::instantiate (" + std::to_string(m_instance) + ", ZE_K_OBJ_INSTANCE, 'db_writers', 'many');\n"},
        {"an unknown rule",
         "user_rule::instantiate (" + std::to_string(m_instance) + ", ZE_K_OBJ_INSTANCE, 'nothing', 1);\n"},
        {"a refused SHELL", "SHELL true\n"},
        {"a division by zero", "{ ze_int_t i = 0; i = 1 % i; }\n"},
    };
    const std::string before = Rows();
    for (const Case& c : cases) {
        std::ofstream(Path("failing.kr")) << prologue << c.last;
        ClearMessages();
        EXPECT_NE(Catch([&] { Import(m_db, "failing.kr"); }).status, 0) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(4L, 0L)) << c.what;
    }
    // Inside a caller's transaction: the caller's own change stays.
    std::ofstream(Path("failing.kr")) << prologue << "SHELL true\n";
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        Instance(m_db, ZE_K_OBJ_DATABASE, "archive", 0);
        ClearMessages();
        EXPECT_EQ(Catch([&] { Import(m_db, "failing.kr"); }).status, 8122);
        txn.Commit();
    }
    EXPECT_EQ(Seen(m_db, ZE_K_OBJ_DATABASE, "archive"), std::make_pair(0L, m_db));
    EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(4L, 0L));
    ZEUR_User_rule::Clear_cache();
    EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(4L, 0L));
    // The script without its failing line keeps its change.
    std::ofstream(Path("good.kr")) << prologue;
    Import(m_db, "good.kr");
    EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(7L, m_instance));
}

// Float values and bounds written to a script and imported into another
// repository come back exactly: whole numbers beyond 32 bits signed or
// unsigned, large and negative ones, and fractions past two decimals.
TEST_F(ExportTest, FloatValuesAndBoundsTravelToAnotherRepositoryExactly)
{
    const double values[] = {2147483647.0, 2147483648.0, 3e9,   4294967295.0, 4294967296.0, 1e15,
                             -3e9,         0.5,          0.125, 1.0 / 3,      1e20,         -2.5e-7};
    for (std::size_t i = 0; i < std::size(values); ++i)
        Rule(ZE_K_OBJ_INSTANCE, "f" + std::to_string(i), ZEUR_K_DT_FLOAT, 0, values[i], "", "", "", 0, values[i],
             values[i]);
    Export(0, ZEUR_F_HIDDEN_RULES, "floats.kr");

    ZEDB_ConnectionMgr::DisconnectRepository();
    MakeRepository("second");
    Connect("scott/tiger@second");
    ZEUR_User_rule::Clear_cache();
    Import(0, "floats.kr");

    ZEDB_Connection other;
    other.Open(nullptr, ZEST_String("scott/tiger@second"));
    ReadOnlyOn txn(other);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        ZEVAFloat value, low, high;
        ZEST_String name(("f" + std::to_string(i)).c_str());
        txn.Select(ZEST_String("SELECT ZE_FLOAT, ZE_VALUE_MIN, ZE_VALUE_MAX FROM ZE_USER_RULE WHERE ZE_RULE_NAME = :1"),
                   ZEDB_Values{&name}, ZEDB_Values{&value, &low, &high});
        EXPECT_EQ(value.Float(), values[i]);
        EXPECT_EQ(low.Float(), values[i]);
        EXPECT_EQ(high.Float(), values[i]);
    }
    txn.Commit();
}

// An imported value outside the rule's own bounds is refused as the edit
// refuses it (7001 / 7002), then by the rule's name (14830); the import
// keeps nothing. Values on the bounds and missing bounds pass.
TEST_F(ExportTest, AnImportRefusesValuesOutsideTheRulesBounds)
{
    Some_rules();  // db_writers: an int within 1 to 10
    Rule(ZE_K_OBJ_INSTANCE, "ratio", ZEUR_K_DT_FLOAT, 0, 0.75, "", "", "", 0, 0.5, 1.5);
    const std::string owner = std::to_string(m_instance);
    const std::string prologue =
        "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\nadd_package ('db', 'zeglue');\n"
        "enable_package ('*');\ncommon::init();\nuser_rule::init();\ndb::init();\n";
    auto instance = [&](const char* rule, const char* value) {
        return "user_rule::instantiate (" + owner + ", ZE_K_OBJ_INSTANCE, '" + rule + "', " + value + ");\n";
    };
    auto base = [](const char* rule, const char* value) {
        return std::string("user_rule::create (ZE_K_OBJ_INSTANCE, '") + rule + "', ZEUR_K_DT_INT, " + value +
            ", 'x', '', 0, 0, 0, 1, 10, 2);\n";
    };
    // Each script stores a good value before the refused one.
    const std::string good = instance("db_writers", "7");
    const struct Case {
        const char* what;
        std::string script;
        long importer;
        long edit_message;
        const char* bound;
        const char* rule;
    } cases[] = {
        {"an int above", good + instance("db_writers", "500"), m_db, 7002, "10", "db_writers"},
        {"an int below", good + instance("db_writers", "0"), m_db, 7001, "1", "db_writers"},
        {"a float above", good + instance("ratio", "1.5000001"), m_db, 7002, "1.5", "ratio"},
        {"a float below", good + instance("ratio", "-3000000000"), m_db, 7001, "0.5", "ratio"},
        {"a base rule outside its own bounds", base("fine", "10") + base("new", "11"), 0, 7002, "10", "new"},
    };
    const std::string before = Rows();
    for (const Case& c : cases) {
        std::ofstream(Path("bounded.kr")) << prologue << c.script;
        ClearMessages();
        EXPECT_EQ(Catch([&] { Import(c.importer, "bounded.kr"); }).status, ZEUR_MSG_IMPORT_OUT_OF_BOUNDS) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
        const std::vector<long> ids = PendingIds();
        ASSERT_GE(ids.size(), 2u) << c.what;
        EXPECT_EQ(ids[ids.size() - 2], c.edit_message) << c.what;
        EXPECT_STREQ(ZEMM_Message::Pending(ids.size() - 2)->Arg(0).Text(), c.bound) << c.what;
        EXPECT_EQ(ids.back(), ZEUR_MSG_IMPORT_OUT_OF_BOUNDS) << c.what;
        EXPECT_STREQ(ZEMM_Message::Pending(ids.size() - 1)->Arg(0).Text(), c.rule) << c.what;
    }
    // The bounds themselves are values the import takes.
    std::ofstream(Path("bounded.kr")) << prologue << instance("db_writers", "10") << instance("ratio", "0.5");
    ClearMessages();
    Import(m_db, "bounded.kr");
    EXPECT_EQ(Seen(m_instance, ZE_K_OBJ_INSTANCE, "db_writers"), std::make_pair(10L, m_instance));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'ratio' AND ZE_FLOAT = 0.5 AND "
                     "ZE_OWNER_ID = " +
                     owner),
              1);
}

TEST_F(ExportTest, ImportOfAMissingFileFails)
{
    EXPECT_NE(Catch([&] { Import(m_session, "absent.kr"); }).status, 0);
    EXPECT_EQ(ZEUR_User_rule::Import_root(), -1);
}

TEST_F(ExportTest, LogOnLoadsTheDefaultRulesOnce)
{
    // A fresh repository: no control row yet.
    Sql("DELETE FROM ZE_REP_CONTROL");
    // The library installs the loader when it is loaded; other tests of the
    // version control replace it with their own.
    ZERC_RepControl::RulesLoader(&ZEUR_User_rule::Load_default_rules);
    ZERC_RepControl control;
    control.Validate();
    EXPECT_EQ(Number("SELECT ZE_RULES_LOADED FROM ZE_REP_CONTROL"), 1);
    const long base_rules = Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0");
    EXPECT_GE(base_rules, 40);
    // Every rule the other parts of the system read by name is there.
    for (const auto& [type, name] : std::vector<std::pair<long, const char*>>{{10, "sizing_tuning"},
                                                                              {10, "sql_tuning"},
                                                                              {401, "analysis_row_limit"},
                                                                              {409, "index_template"},
                                                                              {700, "request_template"},
                                                                              {911, "initial_design"},
                                                                              {915, "current"}})
        EXPECT_NO_THROW(Seen(0, type, name)) << name;
    // A second log-on finds them loaded and leaves an edited one alone.
    Sql("UPDATE ZE_USER_RULE SET ZE_INT = 5000 WHERE ZE_RULE_NAME = 'analysis_row_limit'");
    ZERC_RepControl again;
    again.Validate();
    EXPECT_EQ(Number("SELECT MIN(ZE_INT) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'analysis_row_limit'"), 5000);
    // Loading them again replaces the base rules by the file's.
    ZEUR_User_rule::Load_default_rules();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), base_rules);
    EXPECT_EQ(Number("SELECT MAX(ZE_INT) FROM ZE_USER_RULE WHERE ZE_RULE_NAME = 'analysis_row_limit'"), 1000);
    // An analyst's own rules activated from source elsewhere do not move
    // the default rules installed beside the libraries.
    {
        ZEKB_Engine handle;
        const long style = ZEKB_Engine::Activate_style(2);
        setenv("kb_source_library", m_dir.c_str(), 1);
        const Thrown t = Catch([] { ZEUR_User_rule::Load_default_rules(); });
        unsetenv("kb_source_library");
        ZEKB_Engine::Activate_style(style);
        EXPECT_EQ(t.status, 0);
    }
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = 0"), base_rules);
}

TEST_F(ExportTest, ReportSectionListsTheSessionsVisibleInstances)
{
    Some_rules();
    Instance(m_instance, ZE_K_OBJ_INSTANCE, "db_writers", 6);
    Instance(m_session, ZE_K_OBJ_DATABASE, "archive", 0);
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "Session B");
    const long other_db = zeob_insert_row(other, ZE_K_OBJ_DATABASE, "OTHERDB");
    Instance(other_db, ZE_K_OBJ_DATABASE, "archive", 1);
    Instance(m_instance, ZE_K_OBJ_INSTANCE, "comment", 0);  // hidden: not listed
    const Thrown t = Catch([&] {
        ZEWR_Report_writer writer(ZEST_String(Path("report.lis").c_str()), 60, 132, 0, 0);
        // The session data report's header: three labelled lines.
        writer.Standard_header(14804, 0, ZEST_String(), ZEUR_MSG_LABEL_SESSION, ZEST_String("Session A"),
                               ZEUR_MSG_LABEL_DATABASE, ZEST_String("PROD"), ZEUR_MSG_LABEL_DATABASE,
                               ZEST_String("PROD"));
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Open();
        ZEUR_User_rule buffer;
        buffer.Udr_Report(writer, m_session);
        writer.Close();
    });
    ASSERT_EQ(t.status, 0) << (ZEMM_Message::Count() ? PendingText(0) : "");
    const std::string text = ReadFile(Path("report.lis"));
    EXPECT_NE(text.find("prod1"), std::string::npos) << text;
    EXPECT_NE(text.find("Database writers"), std::string::npos) << text;
    EXPECT_NE(text.find("Session A"), std::string::npos) << text;
    EXPECT_NE(text.find("Disabled"), std::string::npos) << text;
    EXPECT_EQ(text.find("OTHERDB"), std::string::npos) << text;
    EXPECT_EQ(text.find("vvvv"), std::string::npos) << text;
}

}  // namespace

// The user-rule files beside the database and environment definition files:
// written with the definition file when its export asks for user rules,
// read back into the objects the import fills (hostile names and values
// included), and a failing user-rule file leaves the repository as it was.
#include <filesystem>
#include <fstream>
#include <string>

#include "zeev_environment.h"
#include "zekb_engine.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"
#include "zess_msgids.h"
#include "zess_test_env.h"
#include "zeur_user_rule.h"

namespace {

const std::string kHostile = "it's */ a \"rule\" -- x; \\ 100%1 UDR FILE IS 'y';";

class RuleFilesTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ZEUR_User_rule::Clear_cache();
    }
    void TearDown() override
    {
        ZEUR_User_rule::Clear_cache();
        SessionTest::TearDown();
    }

    // A base rule of the kind: a string for the hostile name, else an integer.
    static void Base(long kind, const std::string& name)
    {
        ZEUR_User_rule r;
        r.Rule_type(kind);
        r.Rule_name(ZEST_String(name.c_str()));
        r.Datatype(name == kHostile ? ZEUR_K_DT_STRING : ZEUR_K_DT_INT);
        r.Hidden(name == kHostile ? 1 : 0);
        r.Insert();
    }

    static void Instance(long owner, long kind, const std::string& name, long value)
    {
        ZEUR_User_rule r;
        r.Owner_id(owner);
        r.Rule_type(kind);
        r.Rule_name(ZEST_String(name.c_str()));
        if (name == kHostile)
            r.String(ZEST_String((kHostile + std::to_string(value)).c_str()));
        else
            r.Int(value);
        r.Instantiate();
    }

    // The owner's own rows as "type|name|int|string" lines, in order.
    static std::string Own(long owner)
    {
        std::string all;
        for (long i = 0;; ++i) {
            const std::string row = Text(
                "SELECT ZE_RULE_TYPE || '|' || ZE_RULE_NAME || '|' || ZE_INT || '|' || IFNULL(ZE_STRING, '') "
                "FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " +
                std::to_string(owner) + " ORDER BY ZE_RULE_TYPE, ZE_RULE_NAME LIMIT 1 OFFSET " + std::to_string(i));
            if (row.empty() || row == "-999")
                return all;
            all += row + "\n";
        }
    }

    static long RuleRows() { return Number("SELECT COUNT(*) FROM ZE_USER_RULE"); }

    // The id of the child of parent with the kind and name.
    static long Child(long parent, long kind, const std::string& name)
    {
        return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(parent) +
                      " AND ZE_TYPE = " + std::to_string(kind) + " AND ZE_NAME = '" + name + "'");
    }

    // A user-rule script that gives an object of session S9 (kind symbol,
    // name) an instance of rule "archive" and then fails.
    // Returns name, as the definition file beside it names it.
    std::string FailingRules(const std::string& name, const std::string& kind, const std::string& object) const
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path) << "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\n"
                               "add_package ('db', 'zeglue');\nenable_package ('*');\ncommon::init();\n"
                               "user_rule::init();\ndb::init();\nze_int_t id;\n"
                               "ze_char_t *exec = 'SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 "
                               "AND ZE_PARENT = :3';\n"
                               "id = db::integer (exec, 'S9', ZE_K_OBJ_TUNE_SESSION, 0);\n"
                               "id = db::integer (exec, '"
                            << object << "', " << kind << ", id);\nuser_rule::instantiate (id, " << kind
                            << ", 'archive', 7);\n"
                               "id = db::integer ('DELETE FROM ZE_USER_RULE');\n";
        return name;
    }
};

TEST_F(RuleFilesTest, DatabaseRulesTravelWithTheDatabaseFile)
{
    Base(ZE_K_OBJ_DATABASE, "archive");
    Base(ZE_K_OBJ_DATABASE, kHostile);
    ZEOB_Database db;
    db.Parent(m_session);
    db.Name(ZEST_String("PROD"));
    db.Insert();
    Instance(db.Id(), ZE_K_OBJ_DATABASE, "archive", 3);
    Instance(db.Id(), ZE_K_OBJ_DATABASE, kHostile, 4);
    const std::string file = m_dir + "/db.kwf";
    db.Mod(ZEOB_K_MOD_EXPORT_RULES);
    db.Export(ZEST_String(file.c_str()));
    ASSERT_NE(ReadFile(m_dir + "/db.kr").find("user_rule::instantiate"), std::string::npos);

    // Read into another session: the new database gets the same rules.
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    ZEOB_Database back;
    back.Parent(other);
    back.Flags(ZELS_K_DB_INFO);
    Thrown t = Catch([&] { back.Import(ZEST_String(file.c_str())); });
    ASSERT_EQ(t.status, 0) << ReadFile(file) << (PendingIds().empty() ? "" : PendingText(0));
    ASSERT_NE(back.Id(), db.Id());
    EXPECT_EQ(Own(back.Id()), Own(db.Id()));
    EXPECT_NE(Own(back.Id()).find(kHostile + "4"), std::string::npos) << Own(back.Id());
    ZEUR_User_rule seen;
    seen.Owner_id(back.Id());
    seen.Rule_type(ZE_K_OBJ_DATABASE);
    seen.Rule_name(ZEST_String("archive"));
    seen.Select();
    EXPECT_EQ(seen.Int(), 3);
    EXPECT_EQ(seen.Owner_id(), back.Id());
}

TEST_F(RuleFilesTest, EnvironmentRulesTravelWithTheEnvironmentFile)
{
    Base(ZE_K_OBJ_TUNE_SESSION, "window");
    Base(ZE_K_OBJ_HW_DISK, "stripe");
    Base(ZE_K_OBJ_HW_DISK, kHostile);
    Base(ZE_K_OBJ_HW_SYSTEM, "cpus");
    ZEEV_Environment env;
    env.Id(m_session);
    env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
    for (const char* name : {"D'1 */", "D2"}) {
        auto* d = new ZEEV_Disk;
        d->Name(ZEST_String(name));
        env.Disks().Append(d, ZELI_REFERENCE);
    }
    auto* s = new ZEOB_HWEnvironment;
    s->Name(ZEST_String("host"));
    env.Systems().Append(s, ZELI_REFERENCE);
    env.Insert();
    const long d1 = Child(m_session, ZE_K_OBJ_HW_DISK, "D''1 */");
    const long host = Child(m_session, ZE_K_OBJ_HW_SYSTEM, "host");
    Instance(m_session, ZE_K_OBJ_TUNE_SESSION, "window", 1);
    Instance(d1, ZE_K_OBJ_HW_DISK, "stripe", 2);
    Instance(d1, ZE_K_OBJ_HW_DISK, kHostile, 5);
    Instance(host, ZE_K_OBJ_HW_SYSTEM, "cpus", 8);

    const std::string file = m_dir + "/env.kwf";
    ZEEV_Environment exporter;
    exporter.Id(m_session);
    exporter.Mod(ZEOB_K_MOD_EXPORT_RULES);
    exporter.Export(ZEST_String(file.c_str()));

    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    ZEEV_Environment back;
    back.Id(other);
    back.Parent(other);
    back.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
    Thrown t = Catch([&] { back.Import(ZEST_String(file.c_str())); });
    ASSERT_EQ(t.status, 0) << ReadFile(file) << (PendingIds().empty() ? "" : PendingText(0));
    EXPECT_EQ(Own(other), Own(m_session));
    EXPECT_EQ(Own(Child(other, ZE_K_OBJ_HW_DISK, "D''1 */")), Own(d1));
    EXPECT_EQ(Own(Child(other, ZE_K_OBJ_HW_SYSTEM, "host")), Own(host));
    EXPECT_EQ(Own(Child(other, ZE_K_OBJ_HW_DISK, "D2")), "");
    EXPECT_NE(Own(d1).find(kHostile + "5"), std::string::npos);
}

// A user-rule file that fails part-way undoes the whole import: no
// database, disk or rule row, and no rule left in the cache.
TEST_F(RuleFilesTest, FailingRuleFileLeavesTheRepositoryUnchanged)
{
    Base(ZE_K_OBJ_DATABASE, "archive");
    Base(ZE_K_OBJ_HW_DISK, "archive");
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S9");
    const long rules_before = RuleRows();
    const long objects_before = Rows("1 = 1");

    const std::string db_file = WriteFile("bad_db.kwf",
                                          "DATABASE FOR TUNING_SESSION 'S9'\n    NAME IS 'PROD'\n    UDR FILE IS '" +
                                              FailingRules("bad_db.kr", "ZE_K_OBJ_DATABASE", "PROD") + "';\n");
    ZEOB_Database db;
    db.Parent(session);
    db.Flags(ZELS_K_DB_INFO);
    const long db_status = Catch([&] { db.Import(ZEST_String(db_file.c_str())); }).status;
    EXPECT_NE(db_status, 0);
    EXPECT_NE(db_status, ZESS_MSG_RULE_FILE_OUTSIDE) << "the rule file beside the definition file is run";

    const std::string env_file = WriteFile("bad_env.kwf",
                                           "ENVIRONMENT FOR TUNING SESSION 'S9'\n    UDR FILE IS '" +
                                               FailingRules("bad_env.kr", "ZE_K_OBJ_HW_DISK", "D1") +
                                               "'\n    LOGICAL_LOCATION 'D1' SIZE IS 10mb;\n");
    ZEEV_Environment env;
    env.Id(session);
    env.Parent(session);
    env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
    const long env_status = Catch([&] { env.Import(ZEST_String(env_file.c_str())); }).status;
    EXPECT_NE(env_status, 0);
    EXPECT_NE(env_status, ZESS_MSG_RULE_FILE_OUTSIDE) << "the rule file beside the definition file is run";

    EXPECT_EQ(RuleRows(), rules_before);
    EXPECT_EQ(Rows("1 = 1"), objects_before);
    EXPECT_EQ(ZEUR_User_rule::Cache_count(), 0);
}

// A user-rule file that never ends is ended by the run budget of restricted
// mode: the import fails with 8126, nothing of it is kept, and the
// repository takes the next write at once.
TEST_F(RuleFilesTest, AnEndlessRuleFileEndsWithTheBudget)
{
    Base(ZE_K_OBJ_DATABASE, "archive");
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S9");
    const long rules_before = RuleRows();
    const long objects_before = Rows("1 = 1");
    setenv("kb_restricted_statements", "100000", 1);
    for (const char* endless : {"while (1) { }\n", "for (id = 0; 1; id = id + 1) { }\n", "sleep (1000000);\n"}) {
        ClearMessages();
        // SLEEP is refused in restricted mode (8122); the statement budget
        // ends the loops (8126).
        const bool sleeps = std::string(endless).rfind("sleep", 0) == 0;
        std::ofstream(m_dir + "/endless.kr")
            << "add_package ('user_rule', 'zeglue');\nadd_package ('common', 'zeglue');\n"
               "add_package ('db', 'zeglue');\nenable_package ('*');\ncommon::init();\n"
               "user_rule::init();\ndb::init();\nze_int_t id;\n"
               "ze_char_t *exec = 'SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND ZE_PARENT = "
               ":3';\n"
               "id = db::integer (exec, 'S9', ZE_K_OBJ_TUNE_SESSION, 0);\n"
               "id = db::integer (exec, 'PROD', ZE_K_OBJ_DATABASE, id);\n"
               "user_rule::instantiate (id, ZE_K_OBJ_DATABASE, 'archive', 7);\n"
            << endless;
        const std::string db_file = WriteFile("endless.kwf",
                                              "DATABASE FOR TUNING_SESSION 'S9'\n    NAME IS 'PROD'\n"
                                              "    UDR FILE IS 'endless.kr';\n");
        ZEOB_Database db;
        db.Parent(session);
        db.Flags(ZELS_K_DB_INFO);
        EXPECT_EQ(Catch([&] { db.Import(ZEST_String(db_file.c_str())); }).status, sleeps ? 8122 : 8126) << endless;
        EXPECT_EQ(RuleRows(), rules_before) << endless;
        EXPECT_EQ(Rows("1 = 1"), objects_before) << endless;
        EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
    }
    unsetenv("kb_restricted_statements");
    zeob_insert_row(session, ZE_K_OBJ_DATABASE, "NEXT");
    EXPECT_EQ(Rows("1 = 1"), objects_before + 1);
}

// A definition file names its rule file only inside its own directory: an
// absolute path, a way out through "..", a link leading out are refused
// before anything runs, and nothing of the import is kept. Exports name the
// rule file beside them by its file name, so that they read back.
TEST_F(RuleFilesTest, RuleFileNamedOutsideTheDefinitionFilesDirectoryIsRefused)
{
    Base(ZE_K_OBJ_DATABASE, "archive");
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S9");
    std::filesystem::create_directories(m_dir + "/defs/sub");
    std::ofstream(m_dir + "/outside.kr") << "user_rule::init();\n";
    std::filesystem::create_symlink(m_dir + "/outside.kr", m_dir + "/defs/link.kr");
    std::filesystem::create_symlink("/etc", m_dir + "/defs/etc");
    const long rules_before = RuleRows();
    const long objects_before = Rows("1 = 1");
    for (const char* named : {"/etc/passwd", "../outside.kr", "sub/../../outside.kr", "link.kr", "etc/passwd"}) {
        ClearMessages();
        const std::string db_file = m_dir + "/defs/db.kwf";
        std::ofstream(db_file) << "DATABASE FOR TUNING_SESSION 'S9'\n    NAME IS 'PROD'\n    UDR FILE IS '" << named
                               << "';\n";
        ZEOB_Database db;
        db.Parent(session);
        db.Flags(ZELS_K_DB_INFO);
        EXPECT_EQ(Catch([&] { db.Import(ZEST_String(db_file.c_str())); }).status, ZESS_MSG_RULE_FILE_OUTSIDE) << named;
        EXPECT_NE(PendingText(0).find(named), std::string::npos) << PendingText(0);

        const std::string env_file = m_dir + "/defs/env.kwf";
        std::ofstream(env_file) << "ENVIRONMENT FOR TUNING SESSION 'S9'\n    UDR FILE IS '" << named
                                << "'\n    LOGICAL_LOCATION 'D1' SIZE IS 10mb;\n";
        ZEEV_Environment env;
        env.Id(session);
        env.Parent(session);
        env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
        EXPECT_EQ(Catch([&] { env.Import(ZEST_String(env_file.c_str())); }).status, ZESS_MSG_RULE_FILE_OUTSIDE)
            << named;
    }
    EXPECT_EQ(RuleRows(), rules_before);
    EXPECT_EQ(Rows("1 = 1"), objects_before);
}

}  // namespace

// The database user's statements (goldens: CREATE with its quotas in K and
// the password of the user file or the refused placeholder with its warning,
// ALTER with the recommended tablespaces or the placeholder, nothing for an
// ALTER without a change, DROP), the undoing of the recommendations, the
// users' report section and the user file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "zedbu_dbuser.h"
#include "zedb_txn.h"
#include "zefm_family.h"
#include "zeso_test_env.h"
#include "zets_tablespace.h"
#include "zeut_workbench.h"
#include "zeui_attribute.h"
#include "zeva_int.h"
#include "zewr_report_writer.h"

namespace {

ZEDBU_CvnDbUserQuota* NewQuota(const char* tablespace, long max)
{
    auto* quota = new ZEDBU_CvnDbUserQuota;
    quota->Tablespace_name(ZEST_String(tablespace));
    quota->Max_Bytes(max);
    return quota;
}

std::string Formatted(ZEDBU_CvnDbUser& user)
{
    ZEST_String text;
    text.RightMargin(76);
    text.EnableFormatting(0);
    user.Format(text);
    return std::string(text.View());
}

// Outside the user file (a definition file) no password is ever written.
const char* const kWarning =
    "-- WARNING: a definition file holds no password: the password below is empty and the server refuses it. Give "
    "the user a password before running the statement.\n";

}  // namespace

TEST(DbUserDdl, Statements)
{
    const std::string created = "CREATE USER SCOTT\n    IDENTIFIED BY ";
    const std::string rest = "\n    DEFAULT TABLESPACE USERS\n    TEMPORARY TABLESPACE \"temp ts\"\n"
                             "    QUOTA 1024K ON USERS\n    QUOTA UNLIMITED ON \"my ts\";";
    const struct {
        const char* name;
        long status, mod, changed;
        const char* recomDefault;
        const char* recomTemporary;
        const char* password;
        std::string text;
    } cases[] = {
        {"SCOTT", 0x8, 0, 0, "-999", "-999", "tiger", "\n" + created + "\"tiger\"" + rest},
        {"SCOTT", 0x8, 0, 0, "-999", "-999", "a\"b", "\n" + created + "\"a\"\"b\"" + rest},
        {"SCOTT", 0x8, 0, 0, "-999", "-999", "", "\n" + std::string(kWarning) + created + "\"\"" + rest},
        {"SCOTT", 0x800, 0x40000, 0, "-999", "-999", "tiger", "\n" + created + "\"tiger\"" + rest},
        // A new default tablespace comes with the quota the user has on its
        // present one (1024K on USERS); one it holds a quota on already
        // needs none.
        {"SCOTT", 0x10, 0, 0x2, "DATA", "-999", "tiger",
         "\nALTER USER SCOTT\n    DEFAULT TABLESPACE DATA\n    QUOTA 1024K ON DATA;"},
        {"SCOTT", 0x10, 0, 0x2, "my ts", "-999", "tiger", "\nALTER USER SCOTT\n    DEFAULT TABLESPACE \"my ts\";"},
        {"my user", 0x10, 0, 0x3, "big data", "-999", "",
         "\nALTER USER \"my user\"\n    DEFAULT TABLESPACE \"big data\"\n    QUOTA 1024K ON \"big data\"\n"
         "    TEMPORARY TABLESPACE <tablespace>;"},
        {"SCOTT", 0x800, 0x20000, 0x1, "-999", "TEMP", "", "\nALTER USER SCOTT\n    TEMPORARY TABLESPACE TEMP;"},
        {"SCOTT", 0x10, 0, 0, "DATA", "TEMP", "", ""},  // nothing to change
        {"my user", 0x20, 0, 0, "-999", "-999", "", "\nDROP USER \"my user\";"},
        {"SCOTT", 0x28, 0, 0, "-999", "-999", "", ""},
        {"SCOTT", 0x800, 0, 0x3, "DATA", "TEMP", "", ""},
    };
    for (const auto& c : cases) {
        ZEDBU_CvnDbUser user;
        user.Name(ZEST_String(c.name));
        user.Status(c.status);
        user.Mod(c.mod);
        user.Changed_flags(c.changed);
        user.Default_ts_name(ZEST_String("USERS"));
        user.Temporary_ts_name(ZEST_String("temp ts"));
        user.Recom_Default_ts_name(ZEST_String(c.recomDefault));
        user.Recom_Temporary_ts_name(ZEST_String(c.recomTemporary));
        user.Password(ZEST_String(c.password));
        user.Quotas()->Append(NewQuota("USERS", 512));
        user.Quotas()->Append(NewQuota("my ts", -1));
        EXPECT_EQ(Formatted(user), c.text) << c.name << " " << c.status << " " << c.changed;
    }
}

class DbUserFileTest : public StorageTest {
protected:
    long Stored(const char* name, long status, long changed, std::initializer_list<ZEDBU_CvnDbUserQuota*> quotas)
    {
        ZEDBU_CvnDbUser user;
        user.Parent(m_rows.database);
        user.Name(ZEST_String(name));
        user.Status(status);
        user.Default_ts_name(ZEST_String("USERS"));
        user.Temporary_ts_name(ZEST_String("TEMP"));
        user.Changed_flags(changed);
        user.Recom_Default_ts_name(ZEST_String(changed != 0 ? "DATA" : "-999"));
        for (ZEDBU_CvnDbUserQuota* q : quotas)
            user.Quotas()->Append(q);
        user.Insert();
        return user.Id();
    }
};

TEST_F(DbUserFileTest, ResetUndoesTheRecommendations)
{
    const long created = Stored("NEW_USER", 0x19, 0, {});
    const long altered = Stored("CHANGED", 0x810, 0x2, {});
    const long both = Stored("BOTH", 0x28, 0x2, {});
    const long kept = Stored("KEPT", 0x800, 0x2, {});
    setenv("commit_interval", "2", 1);
    ZEDBU_CvnDbUser cursor;
    cursor.Parent(m_rows.database);
    cursor.ResetRepositoryDbUsers();
    unsetenv("commit_interval");
    auto row = [&](long id) {
        return Text("SELECT ZE_STATUS || ' ' || ZE_NEW_OBJECT || ' ' || ZE_NUM_ATTR_15 || ' ' || ZE_STR_ATTR_03 || ' ' "
                    "|| ZE_STR_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " +
                    std::to_string(id));
    };
    EXPECT_EQ(row(created), "8 1 0 -999 -999");
    EXPECT_EQ(row(altered), "2048 0 0 -999 -999");
    // No statement: untouched (the temporary tablespace, never
    // recommended, NULL as stored).
    EXPECT_EQ(row(both), "40 1 2 DATA ");
    EXPECT_EQ(row(kept), "2048 0 2 DATA ");
}

TEST_F(DbUserFileTest, ReportSectionAndUserFile)
{
    Stored("ALICE", 0x800, 0, {});
    Stored("BOB", 0x8, 0, {NewQuota("USERS", 512), NewQuota("TEMP", -1), NewQuota("my ts", 10)});
    Stored("CAROL", 0x810, 0x2, {NewQuota("USERS", 5)});

    const std::string path = m_dir + "/users.txt";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 160, 0, ZEWR_FLAG_CONTINUOUS);
        writer.Standard_header(10159, 0, ZEST_String("--"), 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""));
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Open();
        ZEDBU_CvnDbUser section;
        section.Parent(m_rows.database);
        section.WriteDbUsers(writer);
        writer.Close();
    }
    const std::string report = ReadFile(path);
    auto line = [](const char* user, const char* def, const char* temp, const char* quota) {
        char text[200];
        std::snprintf(text, sizeof text, "\n%-32s%-33s%-33s%s", user, def, temp, quota);
        std::string out(text);
        return out.erase(out.find_last_not_of(' ') + 1) + "\n";  // no trailing blanks
    };
    // Without quotas one line; with three, three lines, the user on the
    // first only; each amount with its unit, kilobytes, as the statements
    // give it (the repository keeps 2 KB units).
    const std::string quotaOnly(98, ' ');
    const std::string expected = line("ALICE", "USERS", "TEMP", "") +
        line("BOB", "USERS", "TEMP", "1024K on USERS").substr(1) + quotaOnly + "unlimited on TEMP\n" + quotaOnly +
        "20K on \"my ts\"\n" + line("CAROL", "USERS", "TEMP", "10K on USERS").substr(1);
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    EXPECT_NE(report.find("Database users"), std::string::npos) << report;

    // The user file: the header, then the statements in name order with the
    // password of the setting; readable by its owner only.
    auto implement = [&](const std::string& file) {
        {
            ZEWR_Report_writer writer(ZEST_String(file.c_str()), 60, 80, 0, 2);
            ZEDBU_CvnDbUser users;
            users.Parent(m_rows.database);
            users.Mod(0x4000);
            users.Implement(writer);
        }
        return ReadFile(file);
    };
    setenv("dbuser_init_pw", "Secret1", 1);
    const std::string file = m_dir + "/users.sql";
    const std::string script = implement(file);
    unsetenv("dbuser_init_pw");
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(script.find("Database user changes\n"), std::string::npos) << script;
    EXPECT_NE(script.find("-- Tuning session"), std::string::npos) << script;
    const std::string statements =
        "CREATE USER BOB\n    IDENTIFIED BY \"Secret1\"\n    DEFAULT TABLESPACE USERS\n"
        "    TEMPORARY TABLESPACE TEMP\n    QUOTA 1024K ON USERS\n    QUOTA UNLIMITED ON TEMP\n"
        "    QUOTA 20K ON \"my ts\";\n\nALTER USER CAROL\n    DEFAULT TABLESPACE DATA\n    QUOTA 10K ON DATA;\n";
    EXPECT_NE(script.find(statements), std::string::npos) << script;
    EXPECT_EQ(script.find("ALICE"), std::string::npos) << script;

    // Without the setting the user file says so before the empty password.
    const std::string unset = implement(m_dir + "/users_empty.sql");
    EXPECT_NE(unset.find("-- WARNING: the setting dbuser_init_pw is empty: the password below is empty and the "
                         "server refuses it. Give the user a password before running the statement.\n"
                         "CREATE USER BOB\n    IDENTIFIED BY \"\"\n"),
              std::string::npos)
        << unset;
}

// More users than one reading takes (each user's rows and quotas are read
// for many users at once): every user in name order with its own quotas in
// their order, across the boundary.
TEST_F(DbUserFileTest, AUserFileOfManyUsersGivesEachItsOwnQuotasInOrder)
{
    const int users = static_cast<int>(ZEOB_IdBatch::kSize) + 10;
    std::string expected;
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        char name[16], tablespace[16];
        for (int i = users - 1; i >= 0; --i) {  // stored in the reverse of name order
            std::snprintf(name, sizeof name, "U%03d", i);
            std::snprintf(tablespace, sizeof tablespace, "TS%03d", i);
            Stored(name, 0x8, 0, {NewQuota(tablespace, i + 1), NewQuota("USERS", -1)});
        }
        txn.Commit();
    }
    for (int i = 0; i < users; ++i) {
        char statement[200];
        std::snprintf(statement, sizeof statement,
                      "%sCREATE USER U%03d\n    IDENTIFIED BY \"pw\"\n    DEFAULT TABLESPACE USERS\n"
                      "    TEMPORARY TABLESPACE TEMP\n    QUOTA %dK ON TS%03d\n    QUOTA UNLIMITED ON USERS;\n",
                      i == 0 ? "" : "\n", i, 2 * (i + 1), i);
        expected += statement;
    }
    const std::string file = m_dir + "/many.sql";
    setenv("dbuser_init_pw", "pw", 1);
    {
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 0, 80, 0, 2);
        ZEDBU_CvnDbUser cursor;
        cursor.Parent(m_rows.database);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        cursor.Implement(writer);
    }
    unsetenv("dbuser_init_pw");
    const std::string script = ReadFile(file);
    EXPECT_NE(script.find(expected), std::string::npos) << script;
}

// The export reads its users' rows and quotas many at a time, and of a
// quota only what a statement shows: each user's statement is still the one
// its own Select gives, whatever the columns it leaves unread hold and in
// whatever order the quotas were stored (position, then id).
TEST_F(DbUserFileTest, AnExportWritesEachUserAsItsOwnSelectReadsIt)
{
    const long bob = Stored("BOB", 0x8, 0, {NewQuota("USERS", 512), NewQuota("my ts", -1), NewQuota("TEMP", 7)});
    const long carol = Stored("CAROL", 0x8, 0, {NewQuota("A", 1), NewQuota("B", 2), NewQuota("C", 3)});
    Stored("DAVE", 0x810, 0x2, {NewQuota("USERS", 5)});
    Stored("ERIN", 0x20, 0, {NewQuota("USERS", 5)});
    Stored("my user", 0x8, 0, {});
    Stored("KEPT", 0x800, 0, {NewQuota("USERS", 5)});
    // Positions against the stored order, two of CAROL's tied; the columns a
    // statement does not show hold values no quota was given.
    Sql("UPDATE ZE_OBJECT SET ZE_POSITION = 3 - (ZE_ID % 3), ZE_NUM_ATTR_02 = 99, ZE_STR_ATTR_01 = 'X' "
        "WHERE ZE_TYPE = 507 AND ZE_PARENT = " +
        std::to_string(bob));
    Sql("UPDATE ZE_OBJECT SET ZE_POSITION = CASE ZE_NAME WHEN 'A' THEN 2 ELSE 1 END WHERE ZE_TYPE = 507 AND "
        "ZE_PARENT = " +
        std::to_string(carol));
    const unsigned long mod = ZEOB_K_MOD_DEPENDENTS;
    auto exported = [&](const std::string& name, auto write) { return WrittenText(m_dir + "/" + name, write); };
    const std::string batched = exported("batched.sql", [&](ZEWR_Report_writer& writer) {
        ZEDBU_CvnDbUser users;
        users.Parent(m_rows.database);
        users.Mod(mod);
        users.ExportRepositoryDbUsers(writer);
    });
    const std::string single = exported("single.sql", [&](ZEWR_Report_writer& writer) {
        for (long id : zefm_child_ids(m_rows.database, ZE_K_OBJ_DB_USER, ZEFM_BY_NAME, 0)) {
            ZEDBU_CvnDbUser user;
            user.Mod(mod);
            user.Id(id);
            user.Select();
            user.Export(writer);
        }
    });
    EXPECT_EQ(batched, single);
    EXPECT_NE(batched.find("QUOTA 2K ON A;"), std::string::npos) << batched;
    EXPECT_EQ(batched.find("KEPT"), std::string::npos) << batched;
}

TEST_F(DbUserFileTest, ValidationTakesTheMarkedUsersOnly)
{
    const long marked = Stored("MARKED", 0x801, 0, {NewQuota("USERS", 5)});
    const long clean = Stored("CLEAN", 0x800, 0, {});
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2049, ZE_MOD_DATE = NULL WHERE ZE_ID = " + std::to_string(marked));
    Sql("UPDATE ZE_OBJECT SET ZE_MOD_DATE = NULL WHERE ZE_ID = " + std::to_string(clean));
    ZEDBU_CvnDbUser cursor;
    cursor.Parent(m_rows.database);
    cursor.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_ADDED);
    cursor.ValidateRepositoryDbUsers(1);
    auto row = [&](long id) {
        return Text("SELECT ZE_STATUS || ' ' || (ZE_MOD_DATE IS NOT NULL) FROM ZE_OBJECT WHERE ZE_ID = " +
                    std::to_string(id));
    };
    EXPECT_EQ(row(marked), "2048 1");  // validated and rewritten, the bit cleared
    EXPECT_EQ(row(clean), "2048 0");  // not marked: untouched
    EXPECT_EQ(Count("ZE_TYPE = 507 AND ZE_PARENT = " + std::to_string(marked)), 1);  // quotas kept
}

namespace {

std::vector<std::string> g_progress;

void Progress(const ZEST_String& text)
{
    g_progress.emplace_back(text.View());
}

}  // namespace

// Both repository validations show every row, a skipped one too; inside a
// caller's transaction that then rolls back, what stays validated is what
// the commit points committed: users every commit_interval rows (3 here:
// rows 1 and 2 before the third), tablespaces before every row (1 to 4).
TEST_F(DbUserFileTest, RepositoryValidationsShowEveryRowAndCommitAtTheirPoints)
{
    for (const char* name : {"A1", "A2", "A3", "A4", "A5"}) {
        Stored(name, 0x801, 0, {});
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String(name));
        t.Status(0x800);
        t.Insert();
    }
    Stored("B_CLEAN", 0x800, 0, {});
    setenv("commit_interval", "3", 1);
    g_progress.clear();
    zeut_set_wip(Progress);
    for (const ze_type_t type : {ZE_K_OBJ_DB_USER, ZE_K_OBJ_TABLESPACE}) {
        const std::string kind = std::to_string(type);
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2049 WHERE ZE_NAME LIKE 'A%' AND ZE_TYPE = " + kind);
        {
            ZEDB_ReadWriteRepositoryTxn outer;
            if (type == ZE_K_OBJ_DB_USER) {
                ZEDBU_CvnDbUser cursor;
                cursor.Parent(m_rows.database);
                cursor.Mod(ZEOB_K_MOD_ADDED);
                cursor.ValidateRepositoryDbUsers(1);
            } else {
                ZETS_CvnTablespace cursor;
                cursor.Parent(m_rows.database);
                cursor.Mod(ZEOB_K_MOD_ADDED);
                cursor.ValidateRepositoryTablespaces(1);
            }
            outer.Rollback();
        }
        EXPECT_EQ(Count("ZE_STATUS = 2048 AND ZE_NAME LIKE 'A%' AND ZE_TYPE = " + kind),
                  type == ZE_K_OBJ_DB_USER ? 2 : 4)
            << kind;
    }
    zeut_set_wip(nullptr);
    zeut_save_wip();
    unsetenv("commit_interval");
    // Six users (the clean one among them) and five tablespaces shown.
    ASSERT_EQ(g_progress.size(), 11u);
    EXPECT_NE(g_progress[5].find("B_CLEAN"), std::string::npos) << g_progress[5];
}

// The edit page: the header, the two tablespaces, then each quota in list
// order labelled with its tablespace, an unlimited one as its text.
TEST_F(DbUserFileTest, EditPageShowsTablespacesAndQuotas)
{
    ZEDBU_CvnDbUser user;
    user.Parent(m_rows.database);
    user.Name(ZEST_String("SCOTT"));
    user.Default_ts_name(ZEST_String("USERS"));
    user.Temporary_ts_name(ZEST_String("TEMP"));
    user.Quotas()->Append(NewQuota("USERS", 512));
    user.Quotas()->Append(NewQuota("my ts", -1));
    user.AttributesOnEdit(0);
    ZEDBU_CvnDbUser probe;
    probe.Parent(m_rows.database);
    probe.ZEOB_Base::AttributesOnEdit(0);
    const long header = probe.Attributes().Count();
    ASSERT_EQ(user.Attributes().Count(), header + 4);
    const auto at = [&](long n) { return static_cast<ZEUI_Attribute*>(user.Attributes().Select(header + n)); };
    EXPECT_EQ(at(1)->Label(), 10072);
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(at(1)->Value())->View()), "USERS");
    EXPECT_EQ(at(2)->Label(), 10073);
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(at(2)->Value())->View()), "TEMP");
    EXPECT_EQ(std::string(at(3)->LabelText().View()), "Quota on USERS");
    EXPECT_EQ(static_cast<ZEVA_Int*>(at(3)->Value())->Int(), 512);
    EXPECT_EQ(std::string(at(4)->LabelText().View()), "Quota on my ts");
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(at(4)->Value())->View()), "UNLIMITED");
    for (long n = 1; n <= 4; ++n)
        EXPECT_EQ(at(n)->Flags(), 1) << n;
}

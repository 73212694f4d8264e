// The family frame: the commit points of the marking loop by
// commit_interval (none under a commit hold), the validation frame, the
// export of an object's statement and user rules, and sizes in 2 KB units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zefn_function.h"
#include "zesg_segment.h"
#include "zesq_sequence.h"
#include "zeso_test_env.h"
#include "zeur_user_rule.h"
#include "zewr_report_writer.h"

class FamilyFrameTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        for (const char* name : {"U1", "U2", "U3", "U4", "U5", "U6", "U7"})
            m_users.push_back(zeob_insert_row(m_rows.database, ZE_K_OBJ_DB_USER, name));
    }

    void TearDown() override
    {
        unsetenv("commit_interval");
        StorageTest::TearDown();
    }

    // Marks the users inside a caller's transaction that then rolls back;
    // returns how many stay marked (committed by the loop's commit points).
    long MarkedAfterRollback(bool hold)
    {
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0 WHERE ZE_TYPE = 506");
        {
            ZEDB_ReadWriteRepositoryTxn outer;
            std::unique_ptr<ZEOB_CommitHold> held;
            if (hold)
                held = std::make_unique<ZEOB_CommitHold>();
            ZEDBU_CvnDbUser cursor;
            cursor.Parent(m_rows.database);
            zefm_mark(cursor, 0);
            outer.Rollback();
        }
        return Count("ZE_TYPE = 506 AND ZE_STATUS = 1");
    }

    std::vector<long> m_users;
};

TEST_F(FamilyFrameTest, MarkingCommitsAfterTheFirstRowThenEveryInterval)
{
    const struct {
        const char* setting;  // null: unset
        bool hold;
        long marked;
    } cases[] = {{nullptr, false, 7}, {"0", false, 7}, {"1", false, 7},
                 {"5", false, 6},     {"5", true, 0},  {"1", true, 0}};
    for (const auto& c : cases) {
        if (c.setting == nullptr)
            unsetenv("commit_interval");
        else
            setenv("commit_interval", c.setting, 1);
        EXPECT_EQ(MarkedAfterRollback(c.hold), c.marked) << (c.setting ? c.setting : "unset") << " " << c.hold;
    }
    unsetenv("commit_interval");
    EXPECT_EQ(zeob_commit_interval(), 1);
}

TEST_F(FamilyFrameTest, ValidationFrameMarksObjectAndParentOrRethrows)
{
    enum Outcome { RETURNS, THROWS };
    const struct {
        long status;
        unsigned long mod;
        int failure;  // 0 none, 1 an error, 2 a collection abort
        Outcome outcome;
        long rowStatus, parentStatus;
        bool checksRun;
    } cases[] = {
        {0, 0, 1, RETURNS, 0, 0, false},  // bit 0x1 clear: nothing is read or run
        {1, 0, 0, RETURNS, 0, 0, true},
        {1, ZEOB_K_MOD_ADDED, 1, RETURNS, 1, 1, true},
        {1, 0, 1, THROWS, 1, 1, true},
        {1, ZEOB_K_MOD_ADDED, 2, THROWS, 0, 0, true},  // an aborted collection passes unmarked
    };
    for (const auto& c : cases) {
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0");
        ZEDBU_CvnDbUser user;
        user.Id(m_users[0]);
        user.Select();
        user.Status(c.status);
        user.Mod(c.mod);
        bool ran = false;
        bool threw = false;
        try {
            zefm_validate(user, [&] {
                ran = true;
                if (c.failure == 1)
                    zeex_signal_throw<ZEEX_Error>(7053, ZEST_String("x"));
                if (c.failure == 2)
                    throw ZEEX_CollectionAborted(7011);
            });
        } catch (const ZEEX_Exception&) {
            threw = true;
        }
        ClearMessages();
        EXPECT_EQ(ran, c.checksRun);
        EXPECT_EQ(threw, c.outcome == THROWS);
        EXPECT_EQ(Status(m_users[0]), c.rowStatus);
        EXPECT_EQ(Status(m_rows.database), c.parentStatus);
        EXPECT_EQ(user.Is_invalid(), c.rowStatus);
    }
}

TEST_F(FamilyFrameTest, SizesInTwoKilobyteUnits)
{
    const ZEST_String name("F");
    EXPECT_EQ(zefm_size_units(4096, name), 2);
    EXPECT_EQ(zefm_size_units(5243904, name), 2560);  // rounded down
    EXPECT_EQ(zefm_size_units(2047, name), 0);
    // A limit rounded up: a part unit stays a unit, none stays none.
    EXPECT_EQ(zefm_size_units(1000, name, true), 1);
    EXPECT_EQ(zefm_size_units(4096, name, true), 2);
    EXPECT_EQ(zefm_size_units(4097, name, true), 3);
    EXPECT_EQ(zefm_size_units(0, name, true), 0);
    EXPECT_EQ(zefm_size_units(-1, name, true), -1);
    EXPECT_EQ(zefm_size_units(-1, name), -1);  // unlimited stays unlimited
    EXPECT_EQ(zefm_size_units(-999, name), -999);
    EXPECT_EQ(zefm_size_units(4398046509056.0, name), 2147483647);  // the largest that fits
    EXPECT_THROW(zefm_size_units(4398046511104.0, name), ZEEX_Error);  // 4 TB: refused, never wrapped
    EXPECT_EQ(PendingIds().back(), 7088);
    EXPECT_NE(PendingText(0).find("4398046511104"), std::string::npos);
}

// Extent sizes are read as numbers of any size and kept whole when the
// repository holds them; a larger one refuses the object by its name, and
// neither value is kept then.
TEST_F(FamilyFrameTest, ExtentSizesAreKeptWholeOrTheObjectIsRefusedByName)
{
    const struct {
        double initial, next;
        long status, kept_initial, kept_next;
    } cases[] = {
        {2147483647.0, 10240.0, 0, 2147483647, 10240},
        {-999.0, -999.0, 0, -999, -999},
        {2147483648.0, 10240.0, 7841, 7, 7},
        {10240.0, 3145728000.0, 7841, 7, 7},
    };
    for (const auto& c : cases) {
        ZEFM_ExtentSizes sizes;
        sizes.initial = ZEVAFloat(c.initial);
        sizes.next = ZEVAFloat(c.next);
        ZEVA_Int initial(7), next(7);
        long status = 0;
        try {
            sizes.Store(&initial, &next, ZEST_String("OE.\"big\nONE\""));
        } catch (const ZEEX_Error& e) {
            status = e.Status();
            EXPECT_TRUE(zefm_left_out(e));
        }
        EXPECT_EQ(status, c.status) << c.initial << " " << c.next;
        EXPECT_EQ(initial.Int(), c.kept_initial) << c.initial;
        EXPECT_EQ(next.Int(), c.kept_next) << c.next;
        if (c.status != 0) {
            ASSERT_EQ(PendingIds(), std::vector<long>({7841}));
            EXPECT_NE(PendingText(0).find("OE.\"big\\nONE\""), std::string::npos) << PendingText(0);
            ClearMessages();
        }
    }
}

// A statement is written unless a quoted name or literal in it holds a
// control character; the line breaks of its layout and of its comments are
// its own.
TEST_F(FamilyFrameTest, AStatementWithAControlCharacterInAQuotedNameIsLeftOut)
{
    const struct {
        const char* text;
        bool writable;
    } cases[] = {
        {"\nCREATE INDEX OE.\"A;--B\"\n    ON OE.T\n        (\"C /* D */\");", true},
        {"\nCREATE VIEW V AS SELECT 'x''y' FROM T;", true},
        {"\n-- it's a comment\nCREATE TABLE T (A NUMBER);", true},
        {"\nCREATE INDEX \"Z\nDELETE FROM OE.ORDER_ITEMS\".I ON T (C);", false},
        {"\nCREATE TABLESPACE T DATAFILE '/u01/a\rb.dbf';", false},
        {"\nCREATE USER \"E\x1B[2J\" IDENTIFIED BY \"x\";", false},
        {"\nDROP SYNONYM \"S\xC2\x85T\";", false},  // a C1 line break
        {"\nCREATE TABLE \"unclosed\n(A NUMBER);", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zefm_statement_writable(ZEST_String(c.text), ZEST_String("OE.\"N\nX\"")), c.writable) << c.text;
        if (c.writable) {
            EXPECT_EQ(ZEMM_Message::Count(), 0) << c.text;
        } else {
            ASSERT_EQ(PendingIds(), std::vector<long>({7047})) << c.text;
            EXPECT_NE(PendingText(0).find("OE.\"N\\nX\""), std::string::npos) << PendingText(0);
            ClearMessages();
        }
    }
}

// A function or a sequence whose owner holds a line break or an escape is
// left out of the definition file by name (7047), as every other
// statement is: the file's reader would refuse the raw name.
TEST_F(FamilyFrameTest, ANamedObjectOfAnOwnerWithAControlCharacterIsLeftOutByName)
{
    ZEFN_CvnFunction function;
    ZESQ_CvnSequence sequence;
    for (ZEFM_NamedObject* o : {static_cast<ZEFM_NamedObject*>(&function), static_cast<ZEFM_NamedObject*>(&sequence)})
        for (const char* owner : {"Z\nDELETE FROM OE.ORDER_ITEMS", "E\x1B[2J", "OE"}) {
            o->Lschema_name(ZEST_String(owner));
            o->Name(ZEST_String("F1"));
            o->Status(0x8);
            const std::string sql = m_dir + "/named.sql";
            {
                ZEWR_Report_writer writer(ZEST_String(sql.c_str()), 0, 80, 0, 0);
                writer.Open();
                o->Export(writer);
                writer.Close();
            }
            const std::string text = ReadFile(sql);
            if (std::string(owner) == "OE") {
                EXPECT_NE(text.find(" OE.F1;"), std::string::npos) << text;
                EXPECT_EQ(ZEMM_Message::Count(), 0);
                continue;
            }
            EXPECT_EQ(text, "") << owner;
            ASSERT_EQ(PendingIds(), std::vector<long>({7047})) << owner;
            EXPECT_EQ(PendingText(0).find(owner), std::string::npos) << PendingText(0);
            EXPECT_NE(PendingText(0).find("F1 is left out"), std::string::npos) << PendingText(0);
            ClearMessages();
        }
}

TEST_F(FamilyFrameTest, ExportWritesUserRulesWithFlag0x80EvenWithoutAStatement)
{
    ZEUR_User_rule::Clear_cache();
    ZEUR_User_rule base;
    base.Rule_type(ZE_K_OBJ_SEGMENT);
    base.Rule_name(ZEST_String("max_extents_used"));
    base.Datatype(ZEUR_K_DT_INT);
    base.Int(80);
    base.Hidden(1);  // hidden rules are exported too
    base.Insert();
    const struct {
        const char* name;
        long kind;
        long status;
        unsigned long mod;
        const char* statement;  // expected in the definition file; null: none
        bool rules;
    } cases[] = {
        {"RBS_NOTHING", ZESG_ROLLBACK, 0x800, ZEOB_K_MOD_EXPORT_RULES, nullptr, true},  // action 64
        {"RBS_NEW", ZESG_ROLLBACK, 0x8, ZEOB_K_MOD_EXPORT_RULES, "CREATE ROLLBACK SEGMENT RBS_NEW;", true},
        {"RBS_QUIET", ZESG_ROLLBACK, 0x8, 0, "CREATE ROLLBACK SEGMENT RBS_QUIET;", false},
        {"TABLE_SEG", ZESG_TABLE, 0x8, ZEOB_K_MOD_EXPORT_RULES, nullptr, true},  // only rollback segments have DDL
    };
    for (const auto& c : cases) {
        const long id = zeob_insert_row(m_rows.database, ZE_K_OBJ_SEGMENT, c.name);
        ZEUR_User_rule rule;
        rule.Owner_id(id);
        rule.Rule_type(ZE_K_OBJ_SEGMENT);
        rule.Rule_name(ZEST_String("max_extents_used"));
        rule.Int(id);  // the owner's own value names it in the rule file
        rule.Instantiate();

        const std::string sql = m_dir + "/segments.sql", kr = m_dir + "/segments.kr";
        {
            ZEUR_User_rule file;
            file.Owner_id(m_rows.database);
            file.Open_export(ZEST_String(kr.c_str()));
            ZEWR_Report_writer writer(ZEST_String(sql.c_str()), 0, 80, 0, 0);
            writer.Open();
            ZESG_CvnSegment segment;
            segment.Id(id);
            segment.Name(ZEST_String(c.name));
            segment.Segment_name(ZEST_String(c.name));
            segment.Segment_type(c.kind);
            segment.Status(c.status);
            segment.Mod(c.mod);
            segment.Export(writer);
            writer.Close();
            file.Close_export();
        }
        EXPECT_EQ(ReadFile(sql), c.statement ? "\n" + std::string(c.statement) + "\n" : "") << c.name;
        const std::string rules = ReadFile(kr);
        const std::string value = std::to_string(id) + ");";
        EXPECT_EQ(rules.find("max_extents_used") != std::string::npos, c.rules) << c.name << rules;
        EXPECT_EQ(rules.find(c.name) != std::string::npos, c.rules) << c.name;
        if (c.rules) {
            EXPECT_NE(rules.find(value), std::string::npos) << rules;
        }
    }
    ZEUR_User_rule::Clear_cache();
}

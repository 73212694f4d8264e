// The family frame: the commit points of the marking loop by
// commit_interval (none under a commit hold), the validation frame, and
// sizes in 2 KB units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefm_family.h"
#include "zeso_test_env.h"

class FamilyFrameTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        for (const char* name : {"U1", "U2", "U3", "U4", "U5", "U6", "U7"})
            m_users.push_back(zeso_insert_row(m_rows.database, ZE_K_OBJ_DB_USER, name));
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
    EXPECT_EQ(zefm_commit_interval(), 1);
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
    EXPECT_EQ(zefm_size_units(-1, name), -1);  // unlimited stays unlimited
    EXPECT_EQ(zefm_size_units(-999, name), -999);
    EXPECT_EQ(zefm_size_units(4398046509056.0, name), 2147483647);  // the largest that fits
    EXPECT_THROW(zefm_size_units(4398046511104.0, name), ZEEX_Error);  // 4 TB: refused, never wrapped
    EXPECT_EQ(PendingIds().back(), 7088);
    EXPECT_NE(PendingText(0).find("4398046511104"), std::string::npos);
}

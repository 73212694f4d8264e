// Database users and quotas: defaults and copies, the rows of a user with
// its quotas, replacing, the analysis's write-back and counts, loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zeso_test_env.h"

namespace {

// The quota is allocated with new and not deleted here, so whoever receives it takes it over. A
// max of -1 stands for an unlimited quota.
ZEDBU_CvnDbUserQuota* NewQuota(const char* tablespace, long used, long max)
{
    auto* quota = new ZEDBU_CvnDbUserQuota;
    quota->Tablespace_name(ZEST_String(tablespace));
    quota->Bytes_Used(used);
    quota->Max_Bytes(max);
    return quota;
}

}  // namespace

TEST(DbUser, NewUserCopiesAndChangedFlags)
{
    // A fresh user names SYSTEM for both tablespaces, while the text "-999" in a recommendation
    // means that none has been made. Later tests lean on both defaults.
    ZEDBU_CvnDbUser user;
    EXPECT_EQ(user.Type(), 506);
    EXPECT_EQ(user.NameLength(), 30);
    EXPECT_EQ(user.Default_ts_name().View(), "SYSTEM");
    EXPECT_EQ(user.Temporary_ts_name().View(), "SYSTEM");
    EXPECT_EQ(user.Recom_Default_ts_name().View(), "-999");
    EXPECT_EQ(user.Recom_Temporary_ts_name().View(), "-999");
    EXPECT_EQ(user.Changed_flags(), 0);
    EXPECT_EQ(user.Quota_count(), 0);
    EXPECT_EQ(user.AddrUnlimited(), nullptr);

    // The set and clear calls return the resulting flags: 0x1 with 0x2 added gives 0x3, and taking
    // 0x1 away leaves 0x2, the value the copy below must carry.
    user.Changed_flags(0x1);
    EXPECT_EQ(user.ChangedFlagsSet(0x2), 0x3);
    EXPECT_EQ(user.ChangedFlagsClear(0x1), 0x2);
    EXPECT_EQ(user.Changed_flag_is_set(0x1), 0);

    // The source gets a quota and its own "UNLIMITED" string before it is copied, so that the copy
    // has one thing to leave behind and one to duplicate.
    user.Is_system(1);
    user.Quotas()->Append(NewQuota("USERS", 1, 2), ZELI_REFERENCE);
    user.Create_Unlimited_String();
    ZEDBU_CvnDbUser copy(user);
    EXPECT_EQ(copy.Quota_count(), 0);  // quotas are never copied
    EXPECT_EQ(copy.Is_system(), 1);
    EXPECT_EQ(copy.Changed_flags(), 0x2);
    // Stops the test on null, because the text is read through this pointer below.
    ASSERT_NE(copy.AddrUnlimited(), nullptr);
    EXPECT_NE(copy.AddrUnlimited(), user.AddrUnlimited());  // not shared
    EXPECT_EQ(copy.AddrUnlimited()->View(), "UNLIMITED");

    ZEDBU_CvnDbUserQuota quota;
    EXPECT_EQ(quota.Type(), 507);
    EXPECT_EQ(quota.Hidden(), 1);
    quota.Tablespace_name(ZEST_String("USERS"));
    quota.Create_Quota_label();
    EXPECT_EQ(quota.Quota_label()->View(), "Quota on USERS");
}

class DbUserTest : public StorageTest {
protected:
    // Stores a user under the fixture's database and returns its new id. The modifier is set
    // before Insert, which is where it decides whether a stored user of the same name is refused
    // or replaced. Exceptions from Insert pass through to the caller.
    long InsertUser(const char* name, const char* default_ts, std::vector<ZEDBU_CvnDbUserQuota*> quotas = {},
                    unsigned long mod = 0)
    {
        ZEDBU_CvnDbUser user;
        user.Parent(m_rows.database);
        user.Name(ZEST_String(name));
        user.Default_ts_name(ZEST_String(default_ts));
        user.Mod(mod);
        for (auto* q : quotas)
            user.Quotas()->Append(q, ZELI_REFERENCE);
        user.Insert();
        return user.Id();
    }
};

TEST_F(DbUserTest, UserWithQuotasIsThreeRowsAndReplaceRemovesTheOldOnes)
{
    const long id = InsertUser("OE", "USERS", {NewQuota("USERS", 48000, -1), NewQuota("OE_INDEX", 1200, 25600)});
    EXPECT_EQ(Count("ZE_TYPE = 506 AND ZE_PARENT = " + std::to_string(m_rows.database)), 1);
    // Each quota is a hidden row of its own whose parent is the user's id and which also repeats
    // the user's name.
    EXPECT_EQ(
        Count("ZE_TYPE = 507 AND ZE_PARENT = " + std::to_string(id) + " AND ZE_HIDDEN = 1 AND ZE_STR_ATTR_01 = 'OE'"),
        2);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_03 FROM ZE_OBJECT WHERE ZE_TYPE = 507 AND ZE_NAME = 'USERS'"), -1);

    // Without the replace bit: 7058, nothing changes.
    try {
        InsertUser("OE", "USERS");
        ADD_FAILURE() << "duplicate stored";
    } catch (const ZEEX_Exception&) {
        EXPECT_EQ(PendingIds().back(), 7058);
    }
    ClearMessages();
    EXPECT_EQ(Count("ZE_TYPE = 507"), 2);

    // A replace whose insert fails keeps the stored user and its quotas.
    EXPECT_THROW(InsertUser("OE", "TOOLS", {NewQuota("TOOLS", 1, 2), NewQuota("TOOLS", 1, 2)}, ZEOB_K_MOD_REPLACE),
                 ZEEX_Exception);
    ClearMessages();
    // Both new quotas are named TOOLS, which makes the insert fail. The unchanged id and the two
    // old quotas show that the failed replace removed nothing for good.
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 506"), id);
    EXPECT_EQ(Count("ZE_TYPE = 507"), 2);

    // A replace that succeeds: the old user and its quotas are gone.
    const long replaced = InsertUser("OE", "TOOLS", {NewQuota("TOOLS", 5, 6)}, ZEOB_K_MOD_REPLACE);
    // A replacement is a new row with a new id, so an id kept from before the replace no longer
    // finds the user.
    EXPECT_NE(replaced, id);
    EXPECT_EQ(Count("ZE_ID = " + std::to_string(id)), 0);
    // Counted without a parent, so quotas of the old user left behind as orphans would show up
    // here.
    EXPECT_EQ(Count("ZE_TYPE = 507"), 1);
    EXPECT_EQ(Count("ZE_TYPE = 507 AND ZE_PARENT = " + std::to_string(replaced)), 1);
}

TEST_F(DbUserTest, SelectLoadsQuotasOnceAndLoadingHonoursTheMask)
{
    const long oe = InsertUser("OE", "USERS", {NewQuota("USERS", 1, -1), NewQuota("OE_INDEX", 2, 3)});
    InsertUser("HR", "USERS");
    // Only OE is marked, so that the mask below has one user to keep and one to drop.
    ZEOB_Base().Set_status(oe, ZEOB_K_STATUS_INVALID);

    ZEDBU_CvnDbUser user;
    user.Id(oe);
    user.Select();
    EXPECT_EQ(user.Quota_count(), 0);  // without 0x4000
    user.Mod(ZEOB_K_MOD_DEPENDENTS);
    user.Select();
    user.Select();
    ASSERT_EQ(user.Quota_count(), 2);  // a second Select does not append again
    auto* first = static_cast<ZEDBU_CvnDbUserQuota*>(user.Quotas()->Head()->Element());
    EXPECT_EQ(first->Tablespace_name().View(), "USERS");  // position order (both 0: insertion)
    EXPECT_EQ(first->Is_unlimited(), 1);

    ZEDBU_CvnDbUser cursor;
    cursor.Parent(m_rows.database);
    // Mask 0 filters nothing and gives name order, HR first although OE was stored first. Mask 1
    // keeps just the user marked invalid.
    for (const auto& [mask, names] : std::vector<std::pair<long, std::string>>{{0, "HR OE "}, {1, "OE "}}) {
        ZELI_List list;
        cursor.LoadRepositoryDbUsers(list, mask);
        std::string got;
        for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
            got += std::string(static_cast<ZEDBU_CvnDbUser*>(e->Element())->Name().View()) + " ";
        EXPECT_EQ(got, names) << mask;
        ZEDBU_CvnDbUser::Purge_list(list);
        EXPECT_EQ(list.Count(), 0);
    }

    ZEDBU_CvnDbUser byName;
    byName.Parent(m_rows.database);
    byName.Name(ZEST_String("NOBODY"));
    EXPECT_THROW(byName.SelectByName(), ZEEX_Warning);
    ClearMessages();
}

TEST_F(DbUserTest, RecommendationsAndCountsForTheAnalysis)
{
    const long oe = InsertUser("OE", "USERS");
    InsertUser("HR", "USERS");
    InsertUser("SALES", "USERS");
    InsertUser("SYSTEM", "SYSTEM");
    InsertUser("TOOLMAN", "TOOLS");

    // The statuses differ in bit 0x8: 0x18 must set the new-object column to 1, and 0x10 must then
    // put it back to 0 on the same row.
    for (const auto& [status, newObject] : std::vector<std::pair<long, long>>{{0x18, 1}, {0x10, 0}}) {
        ZEDBU_CvnDbUser user;
        user.Id(oe);
        user.Select();
        user.Status(status);
        user.Changed_flags(0x2);
        user.Recom_Default_ts_name(ZEST_String("OE_DATA"));
        user.Update_recommendations();
        EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(oe)), newObject);
        EXPECT_EQ(Status(oe), status);
    }
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_03 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(oe)), "OE_DATA");
    // The temporary tablespace's recommendation, never made, read back as
    // "-999" and written with the other: still NULL.
    EXPECT_EQ(Text("SELECT NVL(ZE_STR_ATTR_04, 'null') FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(oe)), "null");
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_15 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(oe)), 2);

    // The default counts follow from the five users above: OE, HR and SALES share USERS, which
    // gives 3, while SYSTEM and TOOLS have one user each. The lookup leaves OE's system mark of 7
    // as it was, but turns 0 into 1 for SYSTEM and 1 into 0 for TOOLMAN.
    const struct {
        const char* name;
        const char* tablespace;
        long before, count, isSystem;
    } cases[] = {{"OE", "USERS", 7, 3, 7}, {"SYSTEM", "SYSTEM", 0, 1, 1}, {"TOOLMAN", "TOOLS", 1, 1, 0}};
    for (const auto& c : cases) {
        ZEDBU_CvnDbUser user;
        user.Parent(m_rows.database);
        user.Name(ZEST_String(c.name));
        user.Default_ts_name(ZEST_String(c.tablespace));
        user.Temporary_ts_name(ZEST_String("SYSTEM"));
        user.Is_system(c.before);
        user.GetDbUserInfo();
        EXPECT_EQ(user.Default_ts_count(), c.count) << c.name;
        EXPECT_EQ(user.Is_system(), c.isSystem) << c.name;
        // InsertUser sets no temporary tablespace, so all five stored users have the default
        // SYSTEM and are counted.
        EXPECT_EQ(user.Temporary_ts_count(), 5) << c.name;
        EXPECT_EQ(user.Name().View(), c.name);  // never renamed by the lookup
    }
}

// Tablespaces and datafiles: flags from the dictionary's texts, the rows of
// a tablespace with its datafiles and segments, replacing, reloading, the
// segment information of the analysis, and the datafile's names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zedf_datafile.h"
#include "zeex_exception.h"
#include "zesg_segment.h"
#include "zeso_test_env.h"
#include "zets_tablespace.h"
#include "zeur_user_rule.h"

namespace {

ZESG_CvnSegment* NewSegment(const char* owner, const char* name, long kind)
{
    auto* segment = new ZESG_CvnSegment;
    segment->Owner_name(ZEST_String(owner));
    segment->Segment_name(ZEST_String(name));
    segment->Segment_type(kind);
    return segment;
}

}  // namespace

TEST(Tablespace, FlagsFromStatusAndContents)
{
    const struct {
        const char *status, *contents;
        long flags;
    } cases[] = {{"ONLINE", "PERMANENT", 0x5}, {"READ ONLY", "PERMANENT", 0x7}, {"OFFLINE", "PERMANENT", 0x4},
                 {"ONLINE", "TEMPORARY", 0x1}, {"OFFLINE", "TEMPORARY", 0x0},   {"READ ONLY", "TEMPORARY", 0x3},
                 {"ONLINE", "", 0x5}};  // no CONTENTS (older server): permanent
    for (const auto& c : cases) {
        ZETS_CvnTablespace t;
        t.AddrCollected_status()->Copy(ZEST_String(c.status));
        t.AddrCollected_contents()->Copy(ZEST_String(c.contents));
        t.Collect(0);  // Mod without 0x4000: no target, no repository
        EXPECT_EQ(t.Flags(), c.flags) << c.status << " " << c.contents;
        EXPECT_EQ(t.Storage(), 1);
    }
    ZETS_CvnTablespace fresh;
    EXPECT_EQ(fresh.Type(), 500);
    EXPECT_EQ(fresh.Flags(), 0x5);
    EXPECT_EQ(fresh.Recom_Storage_initial(), -999);
    EXPECT_TRUE(fresh.AddrStorage_initial()->UseDefaulted());
    EXPECT_EQ(ZETS_CvnTablespace(fresh).Recom_Storage_maxextents(), -999);  // a copy recommends nothing
    for (const auto& [kind, bit] : std::vector<std::pair<long, long>>{
             {1, 0x8}, {2, 0x10}, {3, 0x20}, {4, 0x2}, {5, 0x1}, {6, 0x4}, {7, 0x1}, {0, 0x1}, {99, 0x1}})
        EXPECT_EQ(ZETS_CvnTablespace::Segment_type_bit(kind), bit) << kind;
}

class TablespaceTest : public StorageTest {
protected:
    // A tablespace with two datafiles and the given segments.
    long InsertTablespace(const char* name, std::vector<ZESG_CvnSegment*> segments = {}, unsigned long mod = 0,
                          std::vector<ZEDF_CvnDatafile*> files = {})
    {
        ZETS_CvnTablespace t;
        t.Parent(m_rows.database);
        t.Name(ZEST_String(name));
        t.Mod(mod);
        if (files.empty())
            files = {NewFile(std::string("/u01/") + name + "_b.dbf", 10),
                     NewFile(std::string("/u01/") + name + "_a.dbf", 20)};
        for (auto* f : files)
            t.Datafiles()->Append(f, ZELI_REFERENCE);
        for (auto* s : segments)
            t.Segments()->Append(s, ZELI_REFERENCE);
        t.Insert();
        return t.Id();
    }
};

TEST_F(TablespaceTest, RowsOfATablespaceWithItsChildrenAndTheirReload)
{
    const long id = InsertTablespace("USERS",
                                     {NewSegment("OE", "ORDERS", ZESG_TABLE), NewSegment("SYSTEM", "AUD", ZESG_TABLE),
                                      NewSegment("SYS", "RBS1", ZESG_ROLLBACK)});
    const std::string under = "ZE_PARENT = " + std::to_string(id);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLESPACE WHERE ZE_TABLESPACE = " + std::to_string(id)), 1);
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 503 AND ZE_POSITION = 1 AND " + under),
              "/u01/USERS_b.dbf");
    EXPECT_EQ(Count("ZE_TYPE = 501 AND ZE_STATUS = 0 AND ZE_NAME = 'OE.ORDERS_TBL' AND " + under), 1);

    ZETS_CvnTablespace t;
    t.Id(id);
    t.Mod(ZEOB_K_MOD_DEPENDENTS);
    t.Select();
    t.Select();  // a second Select does not append again
    ASSERT_EQ(t.Datafile_count(), 2);
    EXPECT_EQ(static_cast<ZEDF_CvnDatafile*>(t.Datafiles()->Head()->Element())->Size(), 10);  // by position
    EXPECT_EQ(t.Segment_count(), 3);
    EXPECT_EQ(t.Recom_Storage_initial(), -999);

    ZETS_CvnTablespace info;
    info.Id(id);
    info.GetSegmentInfo();
    EXPECT_EQ(info.Segment_count(), 3);
    EXPECT_EQ(info.Segment_types(), 0x22);
    EXPECT_EQ(info.System_segment_count(), 1);

    const long rbs = InsertTablespace("RBS", {NewSegment("SYS", "R1", ZESG_ROLLBACK)});
    ZETS_CvnTablespace rollback;
    rollback.Id(rbs);
    rollback.GetSegmentInfo();
    EXPECT_EQ(rollback.Segment_types(), 0x2);
    EXPECT_EQ(rollback.System_segment_count(), 0);  // no table, index or cluster: not counted

    // The analysis writes its results.
    t.Dedicated_type(3);
    t.Update_dedicated_type();
    t.Recom_Storage_initial(40960);
    t.Update();
    ZETS_CvnTablespace again;
    again.Parent(m_rows.database);
    again.Name(ZEST_String("USERS"));
    again.SelectByName();
    EXPECT_EQ(again.Dedicated_type(), 3);
    EXPECT_EQ(again.Recom_Storage_initial(), 40960);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_12 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)), 3);
}

TEST_F(TablespaceTest, ReplaceKeepsTheOldRowsWhenTheNewInsertFails)
{
    const long id = InsertTablespace("USERS", {NewSegment("OE", "ORDERS", ZESG_TABLE)});
    EXPECT_THROW(InsertTablespace("USERS", {}, 0), ZEEX_Exception);  // 7058 without replace
    ClearMessages();
    // Two files of one name: the second insert fails after the old rows went.
    EXPECT_THROW(InsertTablespace("USERS", {}, ZEOB_K_MOD_REPLACE, {NewFile("/f", 1), NewFile("/f", 1)}),
                 ZEEX_Exception);
    ClearMessages();
    EXPECT_EQ(Count("ZE_ID = " + std::to_string(id)), 1);
    EXPECT_EQ(Count("ZE_PARENT = " + std::to_string(id)), 3);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLESPACE"), 1);

    const long replaced = InsertTablespace("USERS", {}, ZEOB_K_MOD_REPLACE);
    EXPECT_EQ(Count("ZE_ID = " + std::to_string(id) + " OR ZE_PARENT = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLESPACE WHERE ZE_TABLESPACE = " + std::to_string(replaced)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLESPACE"), 1);
}

TEST_F(TablespaceTest, LongFileNamesTakeTheTemplateName)
{
    const std::string seventy = "/u06/" + std::string(61, 'h') + ".dbf";
    const std::string seventyOne = "/u06/" + std::string(62, 't') + ".dbf";
    ASSERT_EQ(seventy.size(), 70u);
    const long id = InsertTablespace("HISTORY", {}, 0, {NewFile(seventy, 1)});
    EXPECT_EQ(Text("SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_POSITION = 1 AND ZE_PARENT = " + std::to_string(id)),
              seventy);
    // One character more takes the name template, which this repository's
    // rules lack (7122): the tablespace is not stored (the demo repository's
    // template names it, see the end-to-end test).
    ZEUR_User_rule::Clear_cache();  // no template another test's repository had
    EXPECT_THROW(InsertTablespace("BATCH", {}, 0, {NewFile(seventyOne, 2)}), ZEEX_Exception);
    EXPECT_EQ(PendingIds().back(), 7122);
    ClearMessages();
    EXPECT_EQ(Count("ZE_TYPE = 500 AND ZE_NAME = 'BATCH'"), 0);
    // A name over 257 characters is refused, never cut.
    ZEDF_CvnDatafile file;
    EXPECT_THROW(file.Full_datafile_name(ZEST_String(std::string(258, 'x').c_str())), ZEEX_Exception);
    ClearMessages();
}

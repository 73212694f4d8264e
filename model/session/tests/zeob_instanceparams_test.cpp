// Instance parameters: the kind table, the group words, numbers with K/M/G,
// the collection from the demo instance (groups, default flag, collecting
// twice, an over-long name skipped), loading a group, the group pages and
// the parameter file in its three modes.
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "zeob_instanceparams.h"
#include "zeob_ip_groups.h"
#include "zess_msgids.h"
#include "zess_target_env.h"
#include "zeui_attribute.h"
#include "zewr_report_writer.h"

namespace {

// These tests drive ZEOB_InstanceParams and its group pages from pure look-ups up to the finished
// parameter file. The first three need no database, ParamsTest collects from a target and reads
// the stored rows back by SQL, and ParamFileTest inserts its own rows and findings and compares
// the written file with golden files. The fixtures tie their rows to m_instance. The ZEMM_Message
// list is shared through static calls, so it has to be purged before a step whose messages are
// counted. Throughout, -999 stands for a missing value or for no group.
TEST(InstanceParams, KindsAndGroupsAreFoundByTheExactName)
{
    // Kind and group are separate answers: rollback_segments has a kind but no group, and
    // processes has neither. The upper-case DB_BLOCK_BUFFERS finds nothing, so case counts.
    struct Case {
        const char* name;
        ze_type_t kind, group;
    } cases[] = {
        {"db_block_buffers", ZE_K_OBJ_IP_DB_BLOCK_BUFFERS, ZE_K_OBJ_INSTANCE_SGA},
        {"sort_area_size", ZE_K_OBJ_IP_SORTAREA_SIZE, ZE_K_OBJ_INSTANCE_SORT},
        {"parallel_max_servers", ZE_K_OBJ_IP_PARAL_MAX_SERVERS, ZE_K_OBJ_INSTANCE_PARALLEL_QUERY},
        {"db_file_multiblock_read_count", ZE_K_OBJ_IP_DB_FILE_MBR_COUNT, ZE_K_OBJ_INSTANCE_IO},
        {"compatible", ZE_K_OBJ_IP_COMPATIBLE, ZE_K_OBJ_INSTANCE_OTHER},
        {"rollback_segments", ZE_K_OBJ_IP_ROLLBACK_SEGMENTS, ZE_K_OBJ_NONE},
        {"DB_BLOCK_BUFFERS", ZE_K_OBJ_NONE, ZE_K_OBJ_NONE},
        {"processes", ZE_K_OBJ_NONE, ZE_K_OBJ_NONE},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no kind or group can be left over from the name
        // before.
        ZEOB_InstanceParams p;
        p.Name(ZEST_String(c.name));
        EXPECT_EQ(p.ParamTypeIs(), c.kind) << c.name;
        EXPECT_EQ(p.TypeIs(), c.group) << c.name;
    }
}

TEST(InstanceParams, GroupWordsAreExact)
{
    ZEOB_InstanceParams p;
    EXPECT_EQ(p.Type(ZEST_String("PARALLEL QUERY")), ZE_K_OBJ_INSTANCE_PARALLEL_QUERY);
    EXPECT_EQ(p.Type(ZEST_String("UNKNOWN")), ZE_K_OBJ_NONE);
    // Leaves a valid group in place, so that the loop can show that a refused word does not change
    // it.
    p.Type(ZEST_String("IO"));
    // Wrong case, a trailing blank and an empty word are all refused with an error, unlike
    // "UNKNOWN", which is accepted and means no group.
    for (const char* bad : {"sga", "Sort", "IO ", ""}) {
        const Thrown t = Catch([&] { p.Type(ZEST_String(bad)); });
        EXPECT_EQ(t.status, ZESS_MSG_PARAM_BAD_GROUP) << bad;
        EXPECT_EQ(p.Type(), ZE_K_OBJ_INSTANCE_IO);
    }
    ZEMM_Message::Purge();
}

TEST(InstanceParams, NumbersHonourKMG)
{
    struct Case {
        const char* text;
        // The letters are powers of 1024 in either case: 2M is 2 * 1024 * 1024 = 2097152 and 4k is
        // 4 * 1024 = 4096. Trailing blanks are ignored, so "64K  " is 65536.
        long want;
    } good[] = {{"300", 300}, {"2M", 2097152}, {"4k", 4096}, {"1G", 1073741824}, {"-5", -5}, {"64K  ", 65536}};
    for (const auto& c : good)
        EXPECT_EQ(ZEOB_InstanceParams::ValueAsNumber(ZEST_String(c.text)), c.want) << c.text;
    // Refused are an unknown letter, a letter without digits, a blank before the letter, a
    // fraction, and twenty nines, which exceed a 64-bit long. The caller gets an error and no
    // substitute number.
    for (const char* bad : {"2X", "", "M", "2 M", "1.5M", "abc", "99999999999999999999"}) {
        const Thrown t = Catch([&] { ZEOB_InstanceParams::ValueAsNumber(ZEST_String(bad)); });
        EXPECT_EQ(t.status, ZESS_MSG_PARAM_NOT_NUMBER) << bad;
    }
    ZEMM_Message::Purge();
}

class ParamsTest : public TargetTest {
protected:
    // The parameter object lives only for the call, so the tests see a collection's result solely
    // through the stored rows.
    void Collect(const char* service)
    {
        WithTarget(Target(service), [&] {
            ZEOB_InstanceParams p;
            p.Instance(m_instance);
            p.CollectByInstance();
        });
    }
    // Gives the tail of a query for one parameter, starting with a blank so that it can follow
    // "SELECT column" directly. The name is put between the quotes as it is and must not hold a
    // quote itself.
    std::string Where(const char* name)
    {
        return " FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + std::to_string(m_instance) + " AND ZE_NAME = '" +
            name + "'";
    }
};

TEST_F(ParamsTest, CollectionStoresEveryParameterWithItsGroupAndDefaultFlag)
{
    Collect("demo");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 25);
    EXPECT_EQ(Number("SELECT ZE_TYPE" + Where("db_block_buffers")), ZE_K_OBJ_INSTANCE_SGA);
    // A parameter that has a kind but no group is still stored, with -999 as its type.
    EXPECT_EQ(Number("SELECT ZE_TYPE" + Where("rollback_segments")), -999);
    EXPECT_EQ(Number("SELECT ZE_TYPE" + Where("compatible")), ZE_K_OBJ_INSTANCE_OTHER);
    EXPECT_EQ(Number("SELECT ZE_ISDEFAULT" + Where("db_block_buffers")), 0);
    EXPECT_EQ(Number("SELECT ZE_ISDEFAULT" + Where("processes")), 1);
    EXPECT_EQ(Text("SELECT ZE_VALUE" + Where("sort_area_size")), "16384");
    // A second collection keeps one row per name and resets the analysis.
    Sql("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE_RECOM = '500', ZE_STATUS = 1, ZE_TYPE = 301 WHERE ZE_NAME = "
        "'db_block_buffers'");
    // The row was changed in three columns to tell the outcomes apart: the recommendation goes
    // back from 500 to -999 and the status from 1 to 6144, while type 301 stays. A collection that
    // wrote the group again would bring back the SGA group.
    Collect("demo");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 25);
    EXPECT_EQ(Text("SELECT ZE_VALUE_RECOM" + Where("db_block_buffers")), "-999");
    EXPECT_EQ(Number("SELECT ZE_STATUS" + Where("db_block_buffers")), 6144);
    // The group stays as first stored.
    EXPECT_EQ(Number("SELECT ZE_TYPE" + Where("db_block_buffers")), ZE_K_OBJ_INSTANCE_SORT);
    // Loading by group; -999 lists the parameters of no group.
    ZEOB_InstanceParams q;
    q.Instance(m_instance);
    q.Type(ZE_K_OBJ_NONE);
    // A reference list does not own its elements, so the loaded parameters have to be deleted by
    // the Purge callback below.
    ZELI_List list(ZELI_REFERENCE);
    q.GetByInstanceType(&list);
    EXPECT_EQ(list.Count(), Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_TYPE = -999"));
    // Guards the comparison above, which would also hold if both counts were zero.
    EXPECT_GT(list.Count(), 10);
    list.Purge([](ZEEL_Element* e) { delete static_cast<ZEOB_InstanceParams*>(e); });
}

// Every row of a query as "a|b|c;..." on a log-on of its own.
std::string ParamRows(const char* connect, const std::string& sql, int columns)
{
    ZEDB_Connection other;
    other.Open(nullptr, ZEST_String(connect));
    // Sized once before the addresses are taken: the result list refers to these elements, and a
    // vector that grew later would move them. Each Select then fills the same strings anew.
    std::vector<ZEST_String> values(static_cast<std::size_t>(columns));
    ZEDB_Values results{};
    for (ZEST_String& v : values)
        results.List().Append(&v, ZELI_REFERENCE);
    ReadOnlyOn txn(other);
    txn.OpenStream(ZEST_String(sql.c_str()), nullptr, results);
    std::string out;
    while (txn.Select() == ZEDB_K_ROW)
        for (std::size_t i = 0; i < values.size(); ++i)
            out += std::string(values[i].View()) + (i + 1 < values.size() ? "|" : ";");
    txn.CloseStream();
    txn.Commit();
    return out;
}

// The text has the same layout as the TO_CHAR mask in the query below. With the year first and
// fixed widths, comparing such texts as strings is comparing them in time order.
std::string ParamLocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Both sides are turned into one string ordered by name, so a missing, extra or altered row shows
// up as a difference. DECODE turns the target's 'TRUE' into 1 and other texts into 0, the form the
// repository stores.
TEST_F(ParamsTest, StoredRowsHoldTheTargetsTextsAndTheLocalTimeOfTheirCollection)
{
    // Taken just before the collection, as its counterpart is just after. BETWEEN includes both
    // ends, so a collection within a single second still passes.
    const std::string before = ParamLocalNow();
    Collect("demo");
    const std::string after = ParamLocalNow();
    // Name, value and default flag of every parameter as the target has them.
    EXPECT_EQ(ParamRows("scott/tiger@repo",
                        "SELECT ZE_NAME, ZE_VALUE, ZE_ISDEFAULT FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " +
                            std::to_string(m_instance) + " ORDER BY ZE_NAME",
                        3),
              ParamRows("system/manager@demo",
                        "SELECT NAME, VALUE, DECODE(ISDEFAULT, 'TRUE', 1, 0) FROM V$PARAMETER ORDER BY NAME", 3));
    // Each row's date is the local time at its collection, to the second.
    const std::string dated = "SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE TO_CHAR(ZE_COLLECT_DATE, "
                              "'YYYY-MM-DD HH24:MI:SS') BETWEEN '" +
        before + "' AND '" + after + "'";
    EXPECT_EQ(Number(dated), 25);
}

TEST_F(ParamsTest, OverlongNameIsSkippedWithAWarning)
{
    // The extra parameter goes into a copy, so the demo target that other tests count on keeps its
    // 25 parameters.
    CopyDemo("work");
    const std::string longName(70, 'x');
    TargetSql("INSERT INTO SYS.V$PARAMETER VALUES (99, '" + longName + "', 2, 'v', 'TRUE', 'long')", "work");
    // Purged after the preparation, so that the one message counted below can only come from the
    // collection.
    ZEMM_Message::Purge();
    Collect("work");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 25);
    // Has to stop the test on failure, since the next line reads the first pending id.
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(PendingIds()[0], ZESS_MSG_PARAM_NAME_SKIPPED);
    ZEMM_Message::Purge();
}

TEST_F(ParamsTest, GroupPageDescribesItsParametersAndWritesThemBack)
{
    Collect("demo");
    ZEOB_IP_Sort group;
    group.Parent(m_instance);
    group.Insert();
    group.AttributesOnEdit(0);
    ZELI_List& attrs = group.Attributes();
    // The sort group's parameters after the header descriptors.
    const long header = attrs.Count() - group.Params()->Count();
    ASSERT_EQ(group.Params()->Count(), 2);
    for (int32_t i = header; i < attrs.Count(); ++i) {
        auto* a = static_cast<ZEUI_Attribute*>(attrs[i]);
        EXPECT_EQ(a->Flags(), 194);
    }
    for (const ZELI_ListEntry* e = group.Params()->Head(); e; e = e->Next()) {
        auto* p = static_cast<ZEOB_InstanceParams*>(e->Element());
        if (p->Name().View() == "sort_area_size") {
            // Below the minimum of 2048: refused.
            const Thrown t = Catch([&] { p->AddrValueInt()->ValidateRange(ZEST_String("1024"), 2048, -999); });
            EXPECT_NE(t.status, 0);
            // Changes the value in memory only; UpdateFromUI below carries it to the repository.
            p->AddrValueInt()->Set(ZEST_String("65536"));
        }
    }
    ZEMM_Message::Purge();
    group.UpdateFromUI();
    EXPECT_EQ(Text("SELECT ZE_VALUE" + Where("sort_area_size")), "65536");
    // The page writes back its other parameter too, and the one not edited must keep its value.
    EXPECT_EQ(Text("SELECT ZE_VALUE" + Where("sort_area_retained_size")), "16384");
}

TEST_F(ParamsTest, CompatibleShownDefaultedIsStoredEmpty)
{
    Collect("demo");
    Sql("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE = NULL WHERE ZE_NAME = 'compatible'");
    ZEOB_IP_Other group;
    group.Parent(m_instance);
    group.AttributesOnEdit(0);
    // Stops the test if the page is empty, because First() is used as a parameter right after.
    ASSERT_EQ(group.Params()->Count(), 1);
    auto* p = static_cast<ZEOB_InstanceParams*>(group.Params()->First());
    ZEST_String shown;
    ZEOB_IP_Base::Display_empty(p->AddrValue(), shown);
    EXPECT_EQ(std::string(shown.View()), "(default)");
    // Given in capitals although the page shows "(default)", so the word is recognised in this
    // form too and stored as NULL.
    p->Value(ZEST_String("(DEFAULT)"));
    group.UpdateFromUI();
    // NVL turns the NULL into a text that can be compared.
    EXPECT_EQ(Text("SELECT NVL(ZE_VALUE, 'null')" + Where("compatible")), "null");
}

// A value or recommendation the repository holds as NULL reads as "-999";
// every write of a parameter read that way keeps it NULL: the group page
// writing its parameters back, a whole update, the recommendation's update,
// a collection and a copy inserted for another instance.
TEST_F(ParamsTest, ValuesNeverSetStayNullThroughReadAndWrite)
{
    Collect("demo");
    Sql("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE = NULL, ZE_VALUE_RECOM = NULL WHERE ZE_NAME = "
        "'sort_area_retained_size'");
    // Counts a row only if both columns are NULL, and ends open so that the instance number can be
    // appended, first for the original and later for the copy.
    const std::string nulls = "SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_NAME = 'sort_area_retained_size' "
                              "AND ZE_VALUE IS NULL AND ZE_VALUE_RECOM IS NULL AND ZE_INSTANCE = ";
    ZEOB_IP_Sort group;
    group.Parent(m_instance);
    group.AttributesOnEdit(0);
    group.UpdateFromUI();
    EXPECT_EQ(Number(nulls + std::to_string(m_instance)), 1) << "group page";
    // Points into the group's own list, so the group has to outlive every use of it below.
    ZEOB_InstanceParams* read = nullptr;
    for (const ZELI_ListEntry* e = group.Params()->Head(); e; e = e->Next()) {
        auto* p = static_cast<ZEOB_InstanceParams*>(e->Element());
        if (p->Name().View() == "sort_area_retained_size")
            read = p;
    }
    ASSERT_NE(read, nullptr);
    // Makes sure the writes below really start from the text "-999"; without it they could pass
    // without testing the way back to NULL.
    ASSERT_EQ(std::string(read->Value().View()), "-999");
    read->Update();
    EXPECT_EQ(Number(nulls + std::to_string(m_instance)), 1) << "whole update";
    read->Update_Recom();
    EXPECT_EQ(Number(nulls + std::to_string(m_instance)), 1) << "recommendation";
    read->Load_ip_into_repos();
    EXPECT_EQ(Number(nulls + std::to_string(m_instance)), 1) << "collection's write";
    // Only the instance changes, so Insert makes a second row under another key and the first
    // stays as it was.
    read->Instance(m_instance + 1000);
    read->Insert();
    EXPECT_EQ(Number(nulls + std::to_string(m_instance + 1000)), 1) << "copy";
    // A value given is stored as it is.
    read->Instance(m_instance);
    // The counterpart to the checks above: a real value must not be turned into NULL.
    read->ValueRecom(ZEST_String("65536"));
    read->Update_Recom();
    EXPECT_EQ(Text("SELECT ZE_VALUE_RECOM" + Where("sort_area_retained_size")), "65536");
}

// The parameter file of the instance in a mode, with the header's date
// and time lines masked.
class ParamFileTest : public SessionTest {
protected:
    // Statements on the repository connection, committed together.
    static void Sql(const std::string& sql)
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String(sql.c_str()), nullptr);
        txn.Commit();
    }

    void SetUp() override
    {
        // Comes first, because the rows below are inserted through m_session.
        SessionTest::SetUp();
        // The inner call inserts the database, and its id becomes the parent of the instance.
        m_instance = zeob_insert_row(zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DEMO"), ZE_K_OBJ_INSTANCE, "demo");
        // A null value is stored as SQL NULL, while the recommendation is always a quoted text, so
        // "-999" here is stored literally.
        auto add = [&](const char* name, const char* value, const char* recom) {
            Sql(std::string("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_TYPE, ZE_STATUS, ZE_ISDEFAULT, "
                            "ZE_VALUE, ZE_VALUE_RECOM, ZE_COLLECT_DATE) VALUES (") +
                std::to_string(m_instance) + ", '" + name + "', -999, 6144, 0, " +
                (value ? "'" + std::string(value) + "'" : std::string("NULL")) + ", '" + recom + "', SYSDATE)");
        };
        // Ties a finding to a parameter by instance and name; several findings may name the same
        // parameter.
        auto finding = [&](long id, const char* name, long status) {
            Sql("INSERT INTO ZE_VALIDATE (ZE_ID, ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, ZE_STATUS) VALUES (" +
                std::to_string(id) + ", " + std::to_string(m_instance) + ", 200, '" + name + "', " +
                std::to_string(status) + ")");
        };
        // The rows differ in what they have: a value and a recommendation, a value only, a
        // recommendation only, or neither. The long name tests the padding, and the line break in
        // the last recommendation makes that value unfit for the file.
        add("db_block_buffers", "60", "2000");
        add("sort_area_size", "16384", "65536");
        add("shared_pool_size", "3500000", "-999");
        add("log_buffer", nullptr, "32768");
        add("processes", nullptr, "-999");
        add("a_very_long_parameter_name_for_padding", "1", "2");
        add("broken", "1", "x\ny");
        // The findings cover status 0 alone, status 1 alone and twice, and both for
        // db_block_buffers; processes has none.
        finding(1, "db_block_buffers", 0);
        finding(2, "sort_area_size", 1);
        finding(3, "sort_area_size", 1);
        finding(4, "log_buffer", 0);
        finding(5, "a_very_long_parameter_name_for_padding", 0);
        finding(6, "shared_pool_size", 1);
        finding(7, "broken", 0);
        finding(8, "db_block_buffers", 1);
    }

    std::string File(long mode)
    {
        const std::string path = m_dir + "/init" + std::to_string(mode) + ".ora";
        {
            // The inner block ends the writer's life before the file is read back.
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
            ZEOB_InstanceParams p;
            p.Instance(m_instance);
            ZEMM_Message::Purge();
            p.Implement(writer, mode);
        }
        // The broken value is left out with a message.
        EXPECT_EQ(ZEMM_Message::Count(), 1);
        ZEMM_Message::Purge();
        // Matches numeric dates, times, and dates with a month name, so 12/14/2026 and 10:05:00
        // each become <t> and the comparison does not depend on the day of the run.
        const std::regex stamp(R"(\d\d[-/.]\d\d[-/.]\d\d(\d\d)?|\d\d:\d\d(:\d\d)?|\d{1,2}-[A-Za-z]{3}-\d{2,4})");
        return std::regex_replace(ReadFile(path), stamp, "<t>");
    }

    std::string Golden(const char* name) { return ReadFile(std::string(ZE_TEST_DATA) + "/" + name); }

    long m_instance = -999;
};

TEST_F(ParamFileTest, RecommendedChangesOnly)
{
    // The three tests use the same rows and findings and differ only in the mode, so a change in
    // SetUp can affect all three golden files.
    EXPECT_EQ(File(1), Golden("param_file_mode1.golden"));
}

TEST_F(ParamFileTest, WholeParameterSetForAnInitialDesign)
{
    EXPECT_EQ(File(0), Golden("param_file_mode0.golden"));
}

TEST_F(ParamFileTest, WholeParameterSetAfterTuning)
{
    EXPECT_EQ(File(2), Golden("param_file_mode2.golden"));
}

}  // namespace

// The parameter, system and statistics sections of the reports, as one
// golden report: an empty value and a missing recommendation, a system
// without utilisations beside one with 45.50 and 100.00 per cent, a sample
// with missing pool values and a ratio of 99.456; the caller's styles 1
// and 2 are free after each section. Also the statistics and sort
// statements of the instance definition file and the system statement.
#include <memory>
#include <regex>

#include "zeob_hwenvironment.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zess_target_env.h"
#include "zewr_report_writer.h"
#include "zeui_attribute.h"
#include "zewr_style.h"

namespace {

// Renders stored parameters, systems, samples and sort rows through a report writer and compares
// the text with golden files. SetUp fills the tables with chosen gaps, making the instance first
// because the detail rows need its id. The two golden tests write a file, close the writer, mask
// dates and times and compare the whole text, so a change in layout or in the SetUp data needs new
// golden files. The last test uses no writer and works on the fields of a system object.
class InstanceReportTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_instance = zeob_insert_row(zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DEMO"), ZE_K_OBJ_INSTANCE, "demo");
        ZEOB_InstanceParams p;
        p.Instance(m_instance);
        p.Status(6144);
        p.Isdefault(1);
        p.Name(ZEST_String("db_block_buffers"));
        p.Value(ZEST_String("60"));
        p.ValueRecom(ZEST_String("2000"));
        p.Insert();
        // The same object is inserted a second time. What is not set again, here the instance and
        // the status, carries over from the first row, so each field that differs has to be set.
        p.Isdefault(0);
        p.Name(ZEST_String("control_files"));
        p.Value(ZEST_String(""));
        p.ValueRecom(ZEST_String("-999"));
        p.Insert();
        ZEOB_HWEnvironment a;
        a.Parent(m_session);
        a.Name(ZEST_String("alpha"));
        a.TotalMemory(512L);
        a.NumberOfCpus(2L);
        a.OsBlockSize(4096L);
        a.Insert();
        // beta gets only utilisations and alpha only sizes, so each system has figures missing
        // where the other has them.
        ZEOB_HWEnvironment b;
        b.Parent(m_session);
        b.Name(ZEST_String("beta"));
        b.AvgCpuUtil(45.5);
        b.MaxCpuUtil(100L);
        b.Insert();
        ZEOB_InstanceStats s;
        s.Instance(m_instance);
        s.Database(1);
        s.CollectDate(ZEST_String("12/14/2026 10:00:00"));
        // Above 4294967295, so even an unsigned 32-bit step would change the printed size.
        s.TotalSgaSize(5000000000L);
        s.BufferCacheHitRatio(99.456);
        s.AvgPoolSegmentSize(1234.5);
        s.ConcurrentUsers(6L);
        s.InsertStats();
        ZEOB_InstanceSort sort;
        sort.Instance(m_instance);
        sort.Database(1);
        sort.CollectDate(ZEST_String("12/14/26 10:00:00"));
        sort.TablespaceName(ZEST_String("TEMP"));
        sort.ExtentHits(1811L);
        sort.MaxSortBlocks(288L);
        sort.LoadSort();
    }

    static std::string Masked(const std::string& text)
    {
        // Matches a slash date with a two or four digit year, a date such as 14-Dec-2026, and a
        // time with or without seconds. 12/14/2026 10:00:00 becomes <t> <t>. The expression is
        // built once, at the first call.
        static const std::regex stamp(R"(\d\d/\d\d/\d\d(\d\d)?|\d{1,2}-[A-Za-z]{3}-\d{2,4}|\d\d:\d\d(:\d\d)?)");
        return std::regex_replace(text, stamp, "<t>");
    }

    std::string Golden(const char* name) { return ReadFile(std::string(ZE_TEST_DATA) + "/" + name); }

    long m_instance = -999;
};

TEST_F(InstanceReportTest, SectionsMatchTheGoldenReport)
{
    const std::string path = m_dir + "/report.lis";
    const Thrown t = Catch([&] {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 66, 132, 0, 0);
        OpenSectionReport(writer);
        ZEOB_InstanceParams p;
        p.Instance(m_instance);
        p.InstancePara_Report(writer);
        // Null means that the style number is free again. The sections share one writer, so a
        // style left over from one would still be there for the next.
        EXPECT_EQ(writer.Find_style(1, 0), nullptr);
        EXPECT_EQ(writer.Find_style(2, 0), nullptr);
        ZEOB_HWEnvironment h;
        h.Parent(m_session);
        h.HW_Report(writer);
        EXPECT_EQ(writer.Find_style(2, 0), nullptr);
        ZEOB_InstanceStats s;
        s.Instance(m_instance);
        s.InstanceStat_Report(writer);
        EXPECT_EQ(writer.Find_style(1, 0), nullptr);
        // Closed before the file is read below, so that the comparison sees the complete text.
        writer.Close();
    });
    EXPECT_EQ(t.status, 0) << PendingText(0);
    EXPECT_EQ(Masked(ReadFile(path)), Golden("instance_sections.golden"));
}

TEST_F(InstanceReportTest, DefinitionFileStatements)
{
    const std::string path = m_dir + "/statements.kwf";
    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 2);
        writer.Open();
        ZEOB_InstanceParams p;
        p.Instance(m_instance);
        p.Export(writer);
        ZEOB_InstanceStats s;
        s.Instance(m_instance);
        s.Export(writer);
        ZEOB_HWEnvironment h;
        h.Id(-999);
        h.Parent(m_session);
        h.Name(ZEST_String("beta"));
        h.Exists(0);
        // With the id at -999 the row can only be found by parent and name, despite the name of
        // the call.
        h.SelectById();
        h.Export(writer);
        writer.Close();
    }
    EXPECT_EQ(Masked(ReadFile(path)), Golden("instance_statements.golden"));
}

TEST_F(InstanceReportTest, SystemPageTakesPerCentWithTwoDecimals)
{
    ZEOB_HWEnvironment h;
    h.Parent(m_session);
    h.Name(ZEST_String("beta"));
    h.Exists(0);
    h.SelectById();
    h.AttributesOnEdit(0);
    // The field is found by the address of the value it edits, so a changed order of the page does
    // not matter.
    ZEUI_Attribute* avg = nullptr;
    for (int32_t i = 0; i < h.Attributes().Count(); ++i) {
        auto* a = static_cast<ZEUI_Attribute*>(h.Attributes()[i]);
        if (a->Value() == h.AddrAvgCpuUtil())
            avg = a;
    }
    ASSERT_NE(avg, nullptr);
    EXPECT_EQ(avg->Flags(), 0x202);
    // The value is kept in hundredths while the bounds are whole per cent: 45.5 becomes 4550.
    h.AddrAvgCpuUtil()->ValidateRange(ZEST_String("45.5"), 0, 100);
    EXPECT_EQ(h.AddrAvgCpuUtil()->Int(), 4550);
    // 100.5 is over the upper bound. The refusal must leave the earlier 4550 untouched.
    const Thrown t = Catch([&] { h.AddrAvgCpuUtil()->ValidateRange(ZEST_String("100.5"), 0, 100); });
    EXPECT_NE(t.status, 0);
    EXPECT_EQ(h.AddrAvgCpuUtil()->Int(), 4550);
    ClearMessages();
    // A copy is a new system with the same status and figures.
    h.Status(0x801);
    // The caller has to free the clone. Id, parent and name fall back to -999, while the figures
    // stay: 100 per cent is 10000 in hundredths, and the memory was not given for beta in the
    // first place.
    std::unique_ptr<ZEOB_HWEnvironment> copy(static_cast<ZEOB_HWEnvironment*>(h.Clone()));
    EXPECT_EQ(copy->Id(), -999);
    EXPECT_EQ(copy->Parent(), -999);
    EXPECT_EQ(std::string(copy->Name().View()), "-999");
    EXPECT_EQ(copy->Status(), 0x801);
    EXPECT_EQ(copy->AddrAvgCpuUtil()->Int(), 4550);
    EXPECT_EQ(copy->AddrMaxCpuUtil()->Int(), 10000);
    EXPECT_EQ(copy->TotalMemory(), -999);
}

}  // namespace

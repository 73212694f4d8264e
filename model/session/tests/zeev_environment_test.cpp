// The environment of a session: disk setters and their checks, storing,
// replacing, loading and deleting disks and systems, and the environment
// definition file (round trips with hostile texts, statement forms, EXIT,
// malformed files that store nothing).
#include <string>

#include "zeev_environment.h"
#include "zeob_hwenvironment.h"
#include "zess_test_env.h"
#include "zewr_report_writer.h"

namespace {

// Every test works through rows: an environment is filled in memory or from a file, stored under a
// session, and then checked with queries on ZE_PARENT. In those queries type 602 is a disk and
// type 601 a system.
class EnvironmentTest : public SessionTest {
protected:
    // Imports the text as a file into session (disks and systems stored).
    Thrown Import(const std::string& text, long session, long mod = 0)
    {
        // The definition goes through a real file because Import takes a path. Id and Parent are
        // both the target session, so the rows land there whatever session name the text carries.
        // Both flags are set so that disks and systems are stored alike.
        const std::string path = WriteFile("env.kwf", text);
        ZEEV_Environment env;
        env.Id(session);
        env.Parent(session);
        env.Mod(mod | ZEOB_K_MOD_ADDED);
        env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
        // Catch turns a thrown error into a value the tests can compare; a status of 0 means the
        // import threw nothing.
        return Catch([&] { env.Import(ZEST_String(path.c_str())); });
    }

    // Returns the disk after it is in the list, so a caller can go on setting values on the same
    // object and the next Insert stores them.
    static ZEEV_Disk* AddDisk(ZEEV_Environment& env, const char* name)
    {
        auto* d = new ZEEV_Disk;
        d->Name(ZEST_String(name));
        env.Disks().Append(d, ZELI_REFERENCE);
        return d;
    }

    static ZEOB_HWEnvironment* AddSystem(ZEEV_Environment& env, const char* name)
    {
        auto* s = new ZEOB_HWEnvironment;
        s->Name(ZEST_String(name));
        env.Systems().Append(s, ZELI_REFERENCE);
        return s;
    }
};

// Both limits are tested from each side: 100 passes and 101 fails for a percentage, 999 passes and
// 1000 fails for a rating. A percentage of -5 is accepted, so callers cannot count on the setter
// to refuse negative values.
TEST_F(EnvironmentTest, DiskSettersCheckTheirValues)
{
    const struct {
        const char* what;
        long value;
        long status;
    } cases[] = {{"percent", 100, 0}, {"percent", 101, 7059}, {"percent", -5, 0},
                 {"rating", 999, 0},  {"rating", 1000, 7059}, {"rating", 0, 0}};
    for (const auto& c : cases) {
        ClearMessages();
        // A new disk for each case, so that a refused value can be seen to leave the figure at its
        // initial 0 and not at a value from the case before.
        ZEEV_Disk d;
        const bool percent = std::string(c.what) == "percent";
        Thrown t = Catch([&] { percent ? d.Percent(c.value) : d.Rating(c.value); });
        EXPECT_EQ(t.status, c.status) << c.what << " " << c.value;
        EXPECT_EQ(percent ? d.Percent() : d.Rating(), c.status ? 0 : c.value);
        if (c.status) {
            // The first pending message must quote the refused number, for instance 101, so the
            // user can find it in the input.
            EXPECT_NE(PendingText(0).find(std::to_string(c.value)), std::string::npos) << PendingText(0);
        }
    }
    ZEEV_Disk d;
    // Blanks alone are refused, while blanks around a location are cut off and the setter returns
    // the trimmed text. The longest location is 127 characters; the refused one of 128 leaves the
    // earlier 127 in place, which the last check confirms.
    EXPECT_EQ(Catch([&] { d.Physical_location(ZEST_String("   ")); }).status, 7036);
    EXPECT_EQ(std::string(d.Physical_location(ZEST_String("  /dev/sda1 ")).View()), "/dev/sda1");
    EXPECT_EQ(Catch([&] { d.Physical_location(ZEST_String(std::string(127, 'p').c_str())); }).status, 0);
    EXPECT_EQ(Catch([&] { d.Physical_location(ZEST_String(std::string(128, 'q').c_str())); }).status, 7087);
    EXPECT_EQ(d.Physical_location().View().size(), 127u);
}

TEST_F(EnvironmentTest, InsertStoresWhatFlagsAskAndReplacesOnRequest)
{
    // With no flag Insert stores nothing even though both lists are filled, and each flag stores
    // its own list only. Each round gets its own session, so the counts cannot mix.
    const long kinds[] = {0, ZEEV_K_DISKS, ZEEV_K_SYSTEMS};
    for (long flags : kinds) {
        const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, ("I" + std::to_string(flags)).c_str());
        ZEEV_Environment env;
        env.Id(session);
        env.Flags(flags);
        AddDisk(env, "D1");
        AddSystem(env, "H1");
        env.Insert();
        const std::string under = "ZE_PARENT = " + std::to_string(session);
        EXPECT_EQ(Rows(under + " AND ZE_TYPE = 602"), flags == ZEEV_K_DISKS ? 1 : 0);
        EXPECT_EQ(Rows(under + " AND ZE_TYPE = 601"), flags == ZEEV_K_SYSTEMS ? 1 : 0);
    }

    ZEEV_Environment env;
    env.Id(m_session);
    env.Flags(ZEEV_K_DISKS);
    AddDisk(env, "D1")->Size(10);
    env.Insert();
    // Kept from before the replacement, to tell a new row from an updated one.
    const long old_id =
        Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 602 AND ZE_PARENT = " + std::to_string(m_session));
    ZEEV_Environment again;
    again.Id(m_session);
    again.Flags(ZEEV_K_DISKS);
    AddDisk(again, "D1")->Size(20);
    // A second disk D1 in the same session is refused with 7058 as long as the replace mode is
    // off.
    EXPECT_EQ(Catch([&] { again.Insert(); }).status, 7058);
    // With the replace mode the same Insert succeeds: there is still one row, but it has a new id
    // and size 20 instead of 10. Ids read before a replacement are therefore stale after it.
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Insert();
    const std::string disk = " FROM ZE_OBJECT WHERE ZE_TYPE = 602 AND ZE_PARENT = " + std::to_string(m_session);
    EXPECT_EQ(Number("SELECT COUNT(*)" + disk), 1);
    EXPECT_NE(Number("SELECT ZE_ID" + disk), old_id);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_02" + disk), 20);
}

TEST_F(EnvironmentTest, SelectDeleteAndAssignment)
{
    ZEEV_Environment env;
    env.Id(m_session);
    env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
    AddDisk(env, "D1");
    AddDisk(env, "D2");
    AddSystem(env, "H1");
    env.Insert();

    ZEEV_Environment loaded;
    loaded.Id(m_session);
    // Select needs only the session's id. No flags are set here, yet both disks and systems are
    // loaded.
    loaded.Select();
    EXPECT_EQ(loaded.Disk_count(), 2);
    EXPECT_EQ(loaded.Systems().Count(), 1);

    ZEEV_Environment copy;
    // Assignment takes over the id but leaves the disk list behind, so a copy must be selected
    // again before its disks can be used.
    copy = loaded;
    EXPECT_EQ(copy.Disk_count(), 0);
    EXPECT_EQ(copy.Id(), m_session);
    EXPECT_EQ(copy.Type(), ZE_K_OBJ_ENVIRONMENT);

    copy.DeleteByParent(1);  // no row of its own: nothing happens
    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(m_session)), 3);
    // The three rows are the two disks and the system. Delete finds them by the session's id,
    // since the copy was given no disks, and it leaves the session's own row standing.
    copy.Delete(1);
    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(m_session)), 0);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(m_session)), 1);
    copy.Delete(0);  // nothing left: no error
}

// A round trip through a second session: store, export, import elsewhere, then compare the two
// field by field. The names and the location hold quotes, semicolons and comment signs, which
// would end a text or a statement early if the export did not quote them properly.
TEST_F(EnvironmentTest, ExportedFilesReadBackToTheSameEnvironment)
{
    ZEEV_Environment env;
    env.Id(m_session);
    env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
    ZEEV_Disk* d1 = AddDisk(env, "D'1; --x");
    d1->Physical_location(ZEST_String("/dev/'sd' -- a;\\n"));
    d1->Rating(999);
    d1->Size(2048);
    d1->Percent(45);
    d1->Disk_type(ZEEV_WRITE_ONCE);
    AddDisk(env, "EXIT");  // a keyword as a name, no physical location
    ZEOB_HWEnvironment* s = AddSystem(env, "host \"main\" 'x';");
    s->TotalMemory(512);
    s->AvgCpuUtil(45.678);
    s->MaxMemoryUtil(100L);
    s->NumberOfCpus(4);
    s->OsBlockSize(4096);
    AddSystem(env, "bare");
    env.Insert();

    const std::string file = m_dir + "/env_out.kwf";
    ZEEV_Environment exporter;
    // The exporter gets nothing but the id, so what it writes comes from the stored rows and not
    // from the lists filled above.
    exporter.Id(m_session);
    exporter.Export(ZEST_String(file.c_str()));

    // A disk without a physical location has no PHYSICAL_LOCATION line (its
    // missing value is never written as a location).
    EXPECT_EQ(ReadFile(file).find("-999"), std::string::npos) << ReadFile(file);
    // The file is read into a session of its own, so the imported rows do not meet the originals
    // of the same names.
    const long other = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    Thrown t = Import(ReadFile(file), other);
    ASSERT_EQ(t.status, 0) << ReadFile(file) << (PendingIds().empty() ? "" : PendingText(0));

    ZEEV_Environment a, b;
    a.Id(m_session);
    a.Select();
    b.Id(other);
    b.Select();
    // These must stop the test on failure, because the loop below indexes both lists up to 1.
    ASSERT_EQ(b.Disk_count(), 2);
    ASSERT_EQ(b.Systems().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* x = static_cast<ZEEV_Disk*>(a.Disks()[i]);
        auto* y = static_cast<ZEEV_Disk*>(b.Disks()[i]);
        EXPECT_EQ(std::string(x->Name().View()), std::string(y->Name().View()));
        EXPECT_EQ(std::string(x->Physical_location().View()), std::string(y->Physical_location().View()));
        EXPECT_EQ(x->Rating(), y->Rating());
        EXPECT_EQ(x->Size(), y->Size());
        EXPECT_EQ(x->Percent(), y->Percent());
        EXPECT_EQ(x->Disk_type(), y->Disk_type());
        auto* p = static_cast<ZEOB_HWEnvironment*>(a.Systems()[i]);
        auto* q = static_cast<ZEOB_HWEnvironment*>(b.Systems()[i]);
        EXPECT_EQ(std::string(p->Name().View()), std::string(q->Name().View()));
        EXPECT_EQ(p->TotalMemory(), q->TotalMemory());
        EXPECT_DOUBLE_EQ(p->AvgCpuUtil(), q->AvgCpuUtil());
        EXPECT_DOUBLE_EQ(p->MaxMemoryUtil(), q->MaxMemoryUtil());
        EXPECT_EQ(p->NumberOfCpus(), q->NumberOfCpus());
        EXPECT_EQ(p->OsBlockSize(), q->OsBlockSize());
    }
    // Utilizations are held in hundredths of a percent and cut, not rounded: 45.678 becomes 4567.
    // The system is picked by name so the check does not depend on list order; "bare" never had a
    // utilization set.
    for (int i = 0; i < 2; ++i) {
        auto* q = static_cast<ZEOB_HWEnvironment*>(b.Systems()[i]);
        if (q->Name().View() != "bare") {
            EXPECT_EQ(static_cast<long>(*q->AddrAvgCpuUtil()), 4567);
        }
    }
}

TEST_F(EnvironmentTest, ExportLayout)
{
    const std::string file = m_dir + "/empty.kwf";
    ZEEV_Environment env;
    env.Id(m_session);
    env.Export(ZEST_String(file.c_str()));
    std::string text = ReadFile(file);
    // Without disks or systems the semicolon directly follows the session name, and without the
    // rules mode no UDR line appears.
    EXPECT_NE(text.find("\n\nENVIRONMENT FOR TUNING SESSION 'S1';\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("UDR"), std::string::npos);

    env.Flags(ZEEV_K_DISKS);
    AddDisk(env, "DISK1")->Physical_location(ZEST_String("/d1"));
    env.Insert();
    // The rules mode adds the UDR line, whose file name is the export's own with another ending:
    // empty.kwf gives empty.kr.
    env.Mod(ZEOB_K_MOD_EXPORT_RULES);
    env.Export(ZEST_String(file.c_str()));
    text = ReadFile(file);
    // Only the location was set, so the other clauses show a new disk's defaults. The semicolon
    // now comes after the last clause, since the whole environment is one statement.
    EXPECT_NE(text.find("ENVIRONMENT FOR TUNING SESSION 'S1'\n\n    UDR FILE IS 'empty.kr'\n\n    LOGICAL_LOCATION "
                        "'DISK1'\n        PHYSICAL_LOCATION '/d1'\n"
                        "        PERFORMANCE_RATING IS 0\n        SIZE IS 0mb\n        PERCENT_AVAILABLE IS 0\n"
                        "        TYPE IS READ_WRITE;\n"),
              std::string::npos)
        << text;
}

TEST_F(EnvironmentTest, StatementForms)
{
    // Each case gives a text, the expected status, the rows it must leave and a condition on them.
    // IS and the units may be left out, and a percentage of 45.9 is stored on a disk as 45. A
    // failing case expects no rows, even when an earlier statement in its file was good.
    // Utilizations count in hundredths, so 30000000% would need 3000000000, more than the
    // 2147483647 that TOTAL_MEMORY still accepts.
    const struct {
        const char* text;
        long status;
        long disks, systems;
        const char* check;  // a condition on the stored rows, or null
    } cases[] = {
        {"ENVIRONMENT FOR TUNING SESSION x;", 0, 0, 0, nullptr},
        {"environment for tune session x;", 0, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION DISK1 LOGICAL_LOCATION 'DISK2' "
         "LOGICAL_LOCATION \"DISK3\";",
         0, 3, 0, "ZE_TYPE = 602 AND ZE_NAME IN ('DISK1','DISK2','DISK3')"},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME IS host;", 7064, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D SIZE 100 MB PERCENT_AVAILABLE IS 45.9;", 0, 1, 0,
         "ZE_NUM_ATTR_02 = 100 AND ZE_NUM_ATTR_03 = 45 AND ZE_NUM_ATTR_01 = 1"},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D;", 0, 1, 0,
         "ZE_NUM_ATTR_02 = 0 AND ZE_NUM_ATTR_03 = 0 AND ZE_NUM_ATTR_04 = 0 AND ZE_STR_ATTR_06 IS NULL"},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h' AVERAGE_CPU_UTILIZATION IS 45.678% CPU_COUNT 2 "
         "OPERATING_SYSTEM_BLOCK_SIZE 512 BYTES;",
         0, 0, 1, "ZE_NUM_ATTR_04 = 45.67 AND ZE_NUM_ATTR_06 = 2 AND ZE_NUM_ATTR_08 = 512"},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D", 7066, 0, 0, nullptr},
        // A line that begins with EXIT ends the input: what came before is
        // stored, nothing after it is read.
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D;\nENVIRONMENT FOR TUNE SESSION y SYSTEM NAME 'h';\nEXIT\n"
         "ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION E; bad",
         0, 1, 1, nullptr},
        // Two statements on one line: a statement ends its line.
        {"ENVIRONMENT FOR TUNING SESSION x; ENVIRONMENT FOR TUNING SESSION x;", 7064, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D;\nENVIRONMENT FOR TUNING SESSION x\n"
         "  LOGICAL_LOCATION E PERFORMANCE_RATING IS 1000;",
         7059, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D PHYSICAL_LOCATION '  ';", 7036, 0, 0, nullptr},
        // Numbers a figure cannot hold are refused, not stored wrapped or as 0.
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D SIZE 3000000000 MB;", 11030, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h' TOTAL_MEMORY 5000000000 MB;", 11030, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h' CPU_COUNT 4294967295;", 11030, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h' MAXIMUM_CPU_UTILIZATION 30000000%;", 11030, 0, 0, nullptr},
        {"ENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h' TOTAL_MEMORY 2147483647 MB;", 0, 0, 1,
         "ZE_NUM_ATTR_01 = 2147483647"},
        {"ENVIRONMENT FOR TUNING SESSION x LOGICAL_LOCATION D;\nENVIRONMENT FOR TUNING SESSION x SYSTEM NAME 'h';", 0,
         1, 1, nullptr},
    };
    long n = 0;
    for (const auto& c : cases) {
        // Leftover messages would make the check for pending ids pass without this case having
        // reported anything.
        ClearMessages();
        // Sessions E1, E2 and so on keep the cases apart; the names x and y in the texts do not
        // choose where rows go.
        const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, ("E" + std::to_string(++n)).c_str());
        Thrown t = Import(c.text, session);
        EXPECT_EQ(t.status, c.status) << c.text;
        const std::string under = "ZE_PARENT = " + std::to_string(session);
        EXPECT_EQ(Rows(under + " AND ZE_TYPE = 602"), c.disks) << c.text;
        EXPECT_EQ(Rows(under + " AND ZE_TYPE = 601"), c.systems) << c.text;
        if (c.status != 0) {
            EXPECT_TRUE(t.warning) << c.text;
            EXPECT_FALSE(PendingIds().empty()) << c.text;
        }
        if (c.check) {
            // The condition must hold for all rows the case stored, disks and systems together:
            // the three names in the first list must match 3 + 0 rows.
            EXPECT_EQ(Rows(under + " AND " + c.check), c.disks + c.systems) << c.text;
        }
    }
}

// A bad value names its line; nothing of the file is stored.
TEST_F(EnvironmentTest, MalformedValueNamesItsLine)
{
    Thrown t = Import("ENVIRONMENT FOR TUNING SESSION x\n  LOGICAL_LOCATION D\n  PERCENT_AVAILABLE IS 101;", m_session);
    EXPECT_EQ(t.status, 7059);
    const std::vector<long> ids = PendingIds();
    // Two messages are expected in this order: the setter's own 7059, then 11006, which adds the
    // place in the file. The size is asserted first because both entries are indexed next.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 7059);
    EXPECT_EQ(ids[1], 11006);
    EXPECT_NE(PendingText(1).find("Line 3"), std::string::npos) << PendingText(1);
    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(m_session)), 0);
}

TEST_F(EnvironmentTest, DiskSummaryListsTheDisks)
{
    ZEEV_Environment env;
    env.Id(m_session);
    env.Flags(ZEEV_K_DISKS);
    AddDisk(env, "DISK1")->Physical_location(ZEST_String("/dev/sda"));
    ZEEV_Disk* d2 = AddDisk(env, "DISK2");
    d2->Disk_type(ZEEV_WRITE_ONCE);
    d2->Size(300);
    env.Insert();

    const std::string file = m_dir + "/report.lis";
    {
        // The inner block ends the writer's life before the report file is read back.
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 0, 132, 0, 0);
        writer.Standard_header(13012, 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""));
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Open();
        ZEEV_Environment report;
        report.Id(m_session);
        // Disk_Summary loads the disks itself from the id, as the count of 2 afterwards shows; no
        // Select is needed first.
        report.Disk_Summary(writer);
        EXPECT_EQ(report.Disk_count(), 2);
    }
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("Logical location"), std::string::npos) << text;
    EXPECT_NE(text.find("/dev/sda"), std::string::npos) << text;
    // The report shows the disk type as readable text, not as the stored value.
    EXPECT_NE(text.find("Write-once"), std::string::npos) << text;
    EXPECT_NE(text.find("300"), std::string::npos) << text;
}

}  // namespace

// The Setup Collection sheet's logic and its Database, Instance,
// Environment and Workload pages, without windows, on a copy of the setting
// zetune ran on (ROAD_1: its database DEMO with the instances "direct" and
// "linked", both collected before): the sheet's OK following the pages, the
// refusals, and what each page writes into the collection driver, applied
// twice with a change between (nothing of the first choice may stay).
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "zeco_collect.h"
#include "zeob_tunesession.h"
#include "zeob_types.h"
#include "zepages_logic_env.h"
#include "zeui_collect.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_schema.h"
#include "zeui_message.h"

namespace {

// The session's focus from eight digits (SGA, parallel query, I/O, sort,
// SQL tuning, access methods, sizing, placement).
void SetFocus(ZEOB_Tunesession& s, const char* digits)
{
    auto on = [&](int i) { return digits[i] == '1' ? 1L : 0L; };
    s.Focus_SGA(on(0));
    s.Focus_ParallelQuery(on(1));
    s.Focus_IO(on(2));
    s.Focus_Sort(on(3));
    s.Focus_SQLTuning(on(4));
    s.Focus_AccessMethods(on(5));
    s.Focus_Sizing(on(6));
    s.Focus_Placement(on(7));
}

std::vector<std::string> Names(const ZEUI_CollectControl& list)
{
    std::vector<std::string> names;
    for (const auto& item : list.items)
        names.push_back(item.first);
    return names;
}

// The ids of the driver's instances chosen now (UserFlag).
std::vector<std::string> Chosen(ZECO_Collect& driver)
{
    std::vector<std::string> chosen;
    for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next()) {
        auto* item = static_cast<ZECO_CollectItem*>(e->Element());
        if (item->UserFlag())
            chosen.emplace_back(item->Name().View());
    }
    return chosen;
}

}  // namespace

class CollectOptionsTest : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        ASSERT_TRUE(m_document.Open(m_road, "ROAD_1"));
    }

    // The sheet's dialogs: the chooser answers m_chosen.
    ZEUI_CollectDialogs Dialogs(std::function<void()> userInput = nullptr)
    {
        return {[this](bool) { return m_chosen; }, std::move(userInput)};
    }

    // A file of the test (its path).
    std::string File(const char* name)
    {
        const std::string path = m_scratch.Path(name);
        std::ofstream(path) << "-- " << name << "\n";
        return path;
    }
    std::string LastMessage() const { return m_frontend.shown.empty() ? "" : m_frontend.shown.back().text; }
    static std::string Text(long id) { return std::string(zeui_message_text(id).View()); }

    ZEOB_Tunesession& Session() { return m_document.Session(); }
    ZECO_Collect m_driver;
    std::optional<std::string> m_chosen;
};

// The sheet makes each slot's page from its own table: a sheet cannot be
// built without the Schema page (one that accepted OK and collected no
// schema), and the five stand in the tabs' order with their templates.
TEST_F(CollectOptionsTest, TheSheetHasItsFivePages)
{
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    sheet.AddDatabasePage();
    sheet.AddInstancePage();
    sheet.AddSchemaPage();
    sheet.AddEnvironmentPage();
    sheet.AddWorkloadPage();
    ASSERT_EQ(sheet.PageCount(), 5);
    const int templates[] = {zeres::dlg::kCollectDatabasePage, zeres::dlg::kCollectInstancePage,
                             zeres::dlg::kCollectSchemaPage, zeres::dlg::kCollectEnvironmentPage,
                             zeres::dlg::kCollectWorkloadPage};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sheet.Page(i).TemplateId(), templates[i]) << i;
        EXPECT_EQ(sheet.Slot(static_cast<ZEUI_CollectSlot>(i)), &sheet.Page(i)) << i;
    }
    EXPECT_NE(dynamic_cast<ZEUI_CollectDatabase*>(sheet.Slot(ZEUI_CollectSlot::Database)), nullptr);
    EXPECT_NE(dynamic_cast<ZEUI_CollectInstance*>(sheet.Slot(ZEUI_CollectSlot::Instance)), nullptr);
    EXPECT_NE(dynamic_cast<ZEUI_CollectSchema*>(sheet.Slot(ZEUI_CollectSlot::Schema)), nullptr);
    EXPECT_NE(dynamic_cast<ZEUI_CollectEnvironment*>(sheet.Slot(ZEUI_CollectSlot::Environment)), nullptr);
    EXPECT_NE(dynamic_cast<ZEUI_CollectWorkload*>(sheet.Slot(ZEUI_CollectSlot::Workload)), nullptr);
}

TEST_F(CollectOptionsTest, OkFollowsEveryPagesStatusAndTheFirstRefusalStops)
{
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    ZEUI_CollectOptionsPage& database = sheet.AddDatabasePage();
    ZEUI_CollectOptionsPage& workload = sheet.AddWorkloadPage();
    // Both pages are ready from their defaults: OK is on before either
    // was shown, and nothing is said against it.
    EXPECT_TRUE(database.Ready());
    EXPECT_TRUE(workload.Ready());
    EXPECT_TRUE(sheet.OkEnabled());
    EXPECT_EQ(sheet.FirstNotReady(), nullptr);
    EXPECT_EQ(sheet.NotReadyText("Workload"), "");
    database.Shown();
    workload.Shown();
    EXPECT_EQ(database.Indicators(), ZEUI_Indicators::Ready);

    // A page turning not ready disables OK at once, and the sheet names it
    // with its status line; ready again enables it.
    workload.Clicked(zeres::ctl::kSourceFiles);
    EXPECT_FALSE(sheet.OkEnabled());
    EXPECT_EQ(workload.StatusMessage(), ZEUI_MSG_WKLD_NO_FILE);
    EXPECT_EQ(workload.Indicators(), ZEUI_Indicators::NotReady);
    EXPECT_EQ(sheet.FirstNotReady(), &workload);
    EXPECT_EQ(sheet.NotReadyText("Workload"),
              "Collect is not possible yet: the Workload page is not ready. " + Text(ZEUI_MSG_WKLD_NO_FILE));
    workload.Clicked(zeres::ctl::kSqlCache);
    EXPECT_TRUE(sheet.OkEnabled());
    EXPECT_EQ(sheet.FirstNotReady(), nullptr);

    // The Database page refuses (a SQL file that does not exist): it is the
    // one to activate, the Workload page is not asked.
    database.Clicked(zeres::ctl::kSourceFiles);
    database.Edited(zeres::ctl::kKwfFile, File("db.kwf"), ZEUI_EditNotice::None);
    database.Edited(zeres::ctl::kSqlFile, m_scratch.Path("missing.sql"), ZEUI_EditNotice::None);
    EXPECT_TRUE(sheet.OkEnabled());
    EXPECT_EQ(sheet.Ok(), 0);
    EXPECT_EQ(LastMessage(), "The SQL file " + m_scratch.Path("missing.sql") + " does not exist.");
    EXPECT_EQ(m_frontend.shown.back().style, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION);
    EXPECT_EQ(database.FocusControl(), zeres::ctl::kSqlFile);
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_WorkloadFlags());
    EXPECT_EQ(m_driver.CollectWorkload(), 0);
    EXPECT_EQ(m_driver.CollectDatabase(), 0) << "a refused page switches nothing on";

    database.Clicked(zeres::ctl::kSourceInstance);
    EXPECT_EQ(sheet.Ok(), -1);
    EXPECT_EQ(m_driver.CollectWorkload(), 1);
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_W_SHARED_SQL | ZECO_W_DISCARD_INVALID | ZECO_W_APPEND);
}

TEST_F(CollectOptionsTest, DatabasePageFlagsFollowTheFocusAndTheSource)
{
    const std::string kwf = File("db.kwf");
    const std::string sql = File("db.sql");
    const ZECO_CollectFlags viaInstance = ZECO_F_DB_VIA_INSTANCE;
    const ZECO_CollectFlags parts =
        ZECO_F_DB_INFO | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS;
    const ZECO_CollectFlags sizing = ZECO_F_DB_INFO | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS;
    const ZECO_CollectFlags bothFiles = ZECO_F_DB_SQL_FILE | ZECO_F_DB_KWF_FILE;
    // The focus, the first source, its flags, and the flags after the
    // other source was chosen and Overwrite unticked.
    struct Case {
        const char* focus;
        bool files;
        ZECO_CollectFlags flags;
        ZECO_CollectFlags swapped;
    } cases[] = {
        {"11111111", false, viaInstance | parts | ZECO_F_DB_REPLACE, bothFiles | parts},
        {"10000000", false, viaInstance | ZECO_F_DB_INFO | ZECO_F_DB_REPLACE, ZECO_F_DB_KWF_FILE | ZECO_F_DB_INFO},
        {"00000010", false, viaInstance | sizing | ZECO_F_DB_REPLACE, bothFiles | sizing},
        {"00001000", true, bothFiles | parts | ZECO_F_DB_REPLACE, viaInstance | parts},
        {"10000000", true, ZECO_F_DB_KWF_FILE | ZECO_F_DB_INFO | ZECO_F_DB_REPLACE, viaInstance | ZECO_F_DB_INFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.files ? " files" : " instance"));
        SetFocus(Session(), c.focus);
        ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
        auto& page = static_cast<ZEUI_CollectDatabase&>(sheet.AddDatabasePage());
        // The combo box lists the instances by name; the first is chosen.
        EXPECT_EQ(Names(page.Control(zeres::ctl::kInstanceCombo)), (std::vector<std::string>{"direct", "linked"}));
        EXPECT_EQ(page.SelectedInstance(), 4);
        if (c.files) {
            page.Clicked(zeres::ctl::kSourceFiles);
            page.Edited(zeres::ctl::kKwfFile, kwf, ZEUI_EditNotice::None);
            page.Edited(zeres::ctl::kSqlFile, sql, ZEUI_EditNotice::None);
        }
        ASSERT_TRUE(page.Ready()) << page.StatusMessage();
        ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
        EXPECT_EQ(m_driver.Flags(), c.flags);
        EXPECT_EQ(m_driver.CollectDatabase(), 1);
        EXPECT_EQ(m_driver.CollDbInstanceId(), c.files ? ZEVA_MISSING : 4);
        const bool sqlParts = c.flags.Any(ZECO_F_DB_SQL_FILE);
        EXPECT_EQ(m_driver.CollDbSqlFilename().View(), sqlParts ? sql : "");
        EXPECT_EQ(m_driver.CollDbKwfFilename().View(), c.files ? kwf : "");
        // A disabled part is unticked; the SQL file's group is off without
        // one.
        EXPECT_EQ(page.Control(zeres::ctl::kSqlFile).enabled, c.files && sqlParts);
        // The second apply after a change of source keeps nothing of the
        // first.
        page.Clicked(c.files ? zeres::ctl::kSourceInstance : zeres::ctl::kSourceFiles);
        if (!c.files) {
            page.Edited(zeres::ctl::kKwfFile, kwf, ZEUI_EditNotice::None);
            page.Edited(zeres::ctl::kSqlFile, sql, ZEUI_EditNotice::None);
        }
        page.SetCheck(zeres::ctl::kOverwrite, false);
        page.Clicked(zeres::ctl::kOverwrite);
        ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
        EXPECT_EQ(m_driver.Flags(), c.swapped);
        EXPECT_EQ(m_driver.CollDbInstanceId(), c.files ? 4 : ZEVA_MISSING);
    }
}

TEST_F(CollectOptionsTest, DatabasePageStatusAndMissingFiles)
{
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    auto& page = static_cast<ZEUI_CollectDatabase&>(sheet.AddDatabasePage());
    page.Shown();
    page.Clicked(zeres::ctl::kSourceFiles);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_DB_NO_KWF);
    EXPECT_EQ(page.Control(zeres::ctl::kStatusMessage).text, Text(ZEUI_MSG_DB_NO_KWF));
    page.Edited(zeres::ctl::kKwfFile, m_scratch.Path("nothing.kwf"), ZEUI_EditNotice::None);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_DB_NO_SQL);
    // Only name and version: a KWF file that does not exist refuses OK.
    for (const int id : {zeres::ctl::kDatabaseUsers, zeres::ctl::kTablespaces, zeres::ctl::kPublicSynonyms}) {
        page.SetCheck(id, false);
        page.Clicked(id);
    }
    EXPECT_TRUE(page.Ready());
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(LastMessage(), "The KWF file " + m_scratch.Path("nothing.kwf") + " does not exist.");
    EXPECT_EQ(page.FocusControl(), zeres::ctl::kKwfFile);
    EXPECT_EQ(m_driver.Flags(), ZECO_CollectFlags());
    // No part at all.
    page.SetCheck(zeres::ctl::kNameVersion, false);
    page.Clicked(zeres::ctl::kNameVersion);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_DB_NO_PART);
    EXPECT_FALSE(sheet.OkEnabled());
}

TEST_F(CollectOptionsTest, InstancePageChoosesWhatStandsInCollect)
{
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    auto& page = static_cast<ZEUI_CollectInstance&>(sheet.AddInstancePage());
    EXPECT_EQ(m_driver.DatabaseId(), 2);
    EXPECT_EQ(page.InstanceCount(), 2);
    // Both were collected before: they stand in Collect.
    EXPECT_TRUE(page.Control(zeres::ctl::kInstancesNotCollected).items.empty());
    EXPECT_EQ(Names(page.Control(zeres::ctl::kInstancesCollected)), (std::vector<std::string>{"direct", "linked"}));
    EXPECT_EQ(page.Control(zeres::ctl::kInstanceStatus).text, "");
    EXPECT_TRUE(page.Ready());
    EXPECT_EQ(page.Duration(), 0);
    EXPECT_FALSE(page.Control(zeres::ctl::kSampleFrequency).enabled);
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.Flags(), ZECO_F_INST_VIA_INSTANCE | ZECO_F_INST_PARAMS | ZECO_F_INST_STATS);
    EXPECT_EQ(m_driver.CollInstStatInterval(), ZEVA_MISSING);
    EXPECT_EQ(m_driver.CollectInstance(), 1);
    EXPECT_EQ(Chosen(m_driver), (std::vector<std::string>{"direct", "linked"}));

    // "direct" moved back to Do Not Collect is not chosen, though it comes
    // first in the driver's list.
    page.Selected(zeres::ctl::kInstancesCollected, {0});
    page.Clicked(zeres::ctl::kMoveToDoNotCollect);
    EXPECT_EQ(Names(page.Control(zeres::ctl::kInstancesNotCollected)), (std::vector<std::string>{"direct"}));
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(Chosen(m_driver), (std::vector<std::string>{"linked"}));
    page.Selected(zeres::ctl::kInstancesCollected, {0});
    page.Clicked(zeres::ctl::kMoveToDoNotCollect);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_INST_NONE_CHOSEN);

    // Durations and frequencies: (parameters, statistics, duration item,
    // frequency item) -> flags, interval, switch; each applied after the
    // last.
    page.Selected(zeres::ctl::kInstancesNotCollected, {0, 1});
    page.Clicked(zeres::ctl::kMoveToCollect);
    struct Case {
        bool parameters, statistics;
        int duration, frequency;
        ZECO_CollectFlags flags;
        long interval, collect, minutes, perHour;
    } cases[] = {
        {false, true, 0, -1, ZECO_F_INST_STATS, ZEVA_MISSING, 1, 0, 0},
        {true, true, 4, 1, ZECO_F_INST_PARAMS | ZECO_F_DURATION, 15, 1, 480, 4},
        {false, true, 4, 1, ZECO_F_DURATION, 15, 0, 480, 4},
        {false, true, 1, -1, ZECO_F_DURATION, 5, 0, 60, 12},
        {true, false, 0, -1, ZECO_F_INST_PARAMS, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        page.SetCheck(zeres::ctl::kInstanceParameters, c.parameters);
        page.Clicked(zeres::ctl::kInstanceParameters);
        page.SetCheck(zeres::ctl::kInstanceStatistics, c.statistics);
        page.Clicked(zeres::ctl::kInstanceStatistics);
        if (c.statistics) {
            EXPECT_TRUE(page.Control(zeres::ctl::kDuration).enabled);
            page.Selected(zeres::ctl::kDuration, {c.duration});
            EXPECT_EQ(page.Control(zeres::ctl::kSampleFrequency).enabled, c.duration != 0);
            if (c.frequency >= 0)
                page.Selected(zeres::ctl::kSampleFrequency, {c.frequency});
        }
        ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
        EXPECT_EQ(m_driver.Flags(), c.flags | ZECO_F_INST_VIA_INSTANCE);
        EXPECT_EQ(m_driver.CollInstStatInterval(), c.interval);
        EXPECT_EQ(m_driver.CollectInstance(), c.collect);
        EXPECT_EQ(m_driver.CollInstStatDuration(), c.minutes);
        EXPECT_EQ(m_driver.CollInstStatFrequency(), c.perHour);
    }

    // The file source: none of the instances is chosen.
    page.Clicked(zeres::ctl::kSourceFiles);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_INST_NO_FILE);
    const std::string kwf = File("inst.kwf");
    page.Edited(zeres::ctl::kKwfFile, kwf, ZEUI_EditNotice::None);
    EXPECT_TRUE(page.Ready());
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.Flags(), ZECO_F_INST_FILE | ZECO_F_INST_PARAMS);
    EXPECT_EQ(m_driver.CollInstKwfFilename().View(), kwf);
    EXPECT_TRUE(Chosen(m_driver).empty());
    // Back to the instances with statistics: the durations are offered.
    page.SetCheck(zeres::ctl::kInstanceStatistics, true);
    page.Clicked(zeres::ctl::kInstanceStatistics);
    page.Clicked(zeres::ctl::kSourceInstance);
    EXPECT_TRUE(page.Control(zeres::ctl::kDuration).enabled);
}

// The instance lists are sorted by name but for case in any script, as the
// repository upper-cases names: äa comes before Äb.
TEST_F(CollectOptionsTest, InstancesAreSortedByNameButForCaseInAnyScript)
{
    const std::string type = std::to_string(ZE_K_OBJ_INSTANCE);
    const std::string direct = "UPDATE ZE_OBJECT SET ZE_NAME = 'Äb' WHERE ZE_NAME = 'direct' AND ZE_TYPE = " + type;
    const std::string linked = "UPDATE ZE_OBJECT SET ZE_NAME = 'äa' WHERE ZE_NAME = 'linked' AND ZE_TYPE = " + type;
    RepositorySql({direct.c_str(), linked.c_str()});
    const std::vector<std::string> sorted = {"äa", "Äb"};
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    EXPECT_EQ(Names(sheet.AddDatabasePage().Control(zeres::ctl::kInstanceCombo)), sorted);
    EXPECT_EQ(Names(sheet.AddInstancePage().Control(zeres::ctl::kInstancesCollected)), sorted);
}

TEST_F(CollectOptionsTest, PagesOfADatabaseWithoutInstances)
{
    // A session without a database: no instances anywhere.
    ZEOB_Tunesession lonely;
    lonely.Id(999999);
    ZEUI_CollectSheet sheet(lonely, m_driver, Dialogs());
    auto& instance = static_cast<ZEUI_CollectInstance&>(sheet.AddInstancePage());
    EXPECT_FALSE(instance.Control(zeres::ctl::kSourceInstance).enabled);
    EXPECT_EQ(instance.Control(zeres::ctl::kSourceFiles).check, 1);
    EXPECT_EQ(instance.StatusMessage(), ZEUI_MSG_INST_NO_FILE);
    auto& workload = static_cast<ZEUI_CollectWorkload&>(sheet.AddWorkloadPage());
    EXPECT_FALSE(workload.Control(zeres::ctl::kSqlCache).enabled);
    EXPECT_EQ(workload.CurrentSource(), ZEUI_CollectWorkload::Source::File);
    EXPECT_EQ(workload.StatusMessage(), ZEUI_MSG_WKLD_NO_FILE);
    auto& database = static_cast<ZEUI_CollectDatabase&>(sheet.AddDatabasePage());
    EXPECT_FALSE(database.Control(zeres::ctl::kSourceInstance).enabled);
    EXPECT_EQ(database.StatusMessage(), ZEUI_MSG_DB_NO_KWF);
}

TEST_F(CollectOptionsTest, EnvironmentPageFollowsTheFocusAndOverwriteIsTakenBack)
{
    SetFocus(Session(), "00000001");
    bool shown = false;
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs([&] { shown = true; }));
    auto& page = static_cast<ZEUI_CollectEnvironment&>(sheet.AddEnvironmentPage());
    EXPECT_EQ(page.Control(zeres::ctl::kDeviceData).check, 1);
    EXPECT_TRUE(page.Control(zeres::ctl::kDeviceData).enabled);
    EXPECT_EQ(page.Control(zeres::ctl::kSystemData).check, 0);
    EXPECT_FALSE(page.Control(zeres::ctl::kSystemData).enabled);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_ENV_NO_FILE);
    page.Shown();
    // The chooser's file.
    m_chosen = File("env.kwf");
    page.Clicked(zeres::ctl::kSelectKwfFile);
    EXPECT_TRUE(page.Ready());
    EXPECT_TRUE(sheet.OkEnabled());
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.CollectEnvironment(), 1);
    EXPECT_EQ(m_driver.Flags(), ZECO_F_ENV_FROM_FILE | ZECO_F_ENV_REPLACE | ZECO_F_ENV_DISKS);
    EXPECT_EQ(m_driver.CollEnvKwfFilename().View(), *m_chosen);
    page.SetCheck(zeres::ctl::kOverwrite, false);
    page.Clicked(zeres::ctl::kOverwrite);
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.Flags(), ZECO_F_ENV_FROM_FILE | ZECO_F_ENV_DISKS) << "existing data must not be replaced";

    // Unticking the only data kind: not ready, OK off.
    page.SetCheck(zeres::ctl::kDeviceData, false);
    page.Clicked(zeres::ctl::kDeviceData);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_ENV_NO_DATA);
    EXPECT_FALSE(sheet.OkEnabled());
    // User Input comes back to the file source.
    page.Clicked(zeres::ctl::kUserInput);
    EXPECT_TRUE(shown);
    EXPECT_EQ(page.Control(zeres::ctl::kSourceFiles).check, 1);
    // A file that is gone refuses OK and writes nothing.
    page.Edited(zeres::ctl::kKwfFile, m_scratch.Path("gone.kwf"), ZEUI_EditNotice::None);
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.CollectEnvironment(), 0);
    EXPECT_EQ(m_driver.Flags(), ZECO_CollectFlags());
}

TEST_F(CollectOptionsTest, WorkloadPageSourcesAndTheTraceLogon)
{
    ZEUI_CollectSheet sheet(Session(), m_driver, Dialogs());
    auto& page = static_cast<ZEUI_CollectWorkload&>(sheet.AddWorkloadPage());
    page.Shown();
    EXPECT_EQ(page.CurrentSource(), ZEUI_CollectWorkload::Source::SharedSql);
    EXPECT_EQ(page.Control(zeres::ctl::kCollapse).check, 0);
    EXPECT_FALSE(page.Control(zeres::ctl::kTraceStatistics).enabled);
    // Ready, saying that an instance's area read again replaces its
    // earlier import.
    EXPECT_TRUE(page.Ready());
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_WKLD_AREA_REPLACES);
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_W_SHARED_SQL | ZECO_W_DISCARD_INVALID | ZECO_W_APPEND);

    // The trace: collapse and statistics come back; the logon is checked
    // on every change of its three fields.
    page.Clicked(zeres::ctl::kTrace);
    EXPECT_EQ(page.Control(zeres::ctl::kCollapse).check, 1);
    EXPECT_EQ(page.Control(zeres::ctl::kTraceStatistics).check, 1);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_WKLD_BAD_LOGON);
    page.Edited(zeres::ctl::kTraceUser, "tracer", ZEUI_EditNotice::None);
    EXPECT_TRUE(page.Ready());
    page.Edited(zeres::ctl::kTraceService, "trace", ZEUI_EditNotice::None);
    EXPECT_FALSE(page.Ready()) << "a service without a password";
    EXPECT_FALSE(sheet.OkEnabled());
    EXPECT_FALSE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(LastMessage(), Text(ZEUI_MSG_WKLD_BAD_LOGON));
    EXPECT_EQ(page.FocusControl(), zeres::ctl::kTraceUser);
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_WorkloadFlags());
    page.Edited(zeres::ctl::kTracePassword, "pw", ZEUI_EditNotice::None);
    page.SetCheck(zeres::ctl::kSaveInvalidRequests, true);
    page.Clicked(zeres::ctl::kSaveInvalidRequests);
    page.Clicked(zeres::ctl::kOverwrite);
    EXPECT_EQ(page.Control(zeres::ctl::kAppend).check, 0);
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_W_TRACE | ZECO_W_COLLAPSE | ZECO_W_TRACE_STATISTICS);
    EXPECT_EQ(m_driver.CollWkldTraceConnect().View(), "tracer/pw@trace");

    // The KWF file after the trace: nothing of the trace stays.
    const std::string kwf = File("work.kwf");
    page.Clicked(zeres::ctl::kSourceFiles);
    EXPECT_EQ(page.StatusMessage(), ZEUI_MSG_WKLD_NO_FILE);
    page.Edited(zeres::ctl::kKwfFile, kwf, ZEUI_EditNotice::None);
    EXPECT_TRUE(page.Ready());
    EXPECT_FALSE(page.Control(zeres::ctl::kTraceStatistics).enabled);
    ASSERT_TRUE(page.ApplyCollectOptions(m_driver));
    EXPECT_EQ(m_driver.WorkloadFlags(), ZECO_W_KWF_FILE | ZECO_W_COLLAPSE);
    EXPECT_EQ(m_driver.CollWkldKwfFilename().View(), kwf);
    EXPECT_EQ(m_driver.CollWkldTraceConnect().View(), "");
}

TEST(CollectTables, TraceLogonFromItsParts)
{
    struct Case {
        const char *user, *password, *service, *logon;
    } cases[] = {
        {"tracer", "", "", "tracer"},
        {"tracer", "pw", "", "tracer/pw"},
        {"tracer", "pw", "trace", "tracer/pw@trace"},
        {"tracer", "", "trace", nullptr},
        {"", "pw", "trace", nullptr},
        {"tra/cer", "pw", "", nullptr},
        {"tracer", "p@w", "trace", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> logon = zeui_trace_logon(c.user, c.password, c.service);
        EXPECT_EQ(logon.has_value(), c.logon != nullptr) << c.user << " " << c.password << " " << c.service;
        if (logon && c.logon) {
            EXPECT_EQ(*logon, c.logon);
        }
    }
}

TEST(CollectTables, FocusCallsForClasses)
{
    // Each area alone -> database, instance, schema, environment, workload.
    const char* expected[] = {"11010", "11010", "11010", "11010", "10101", "10101", "11100", "10010"};
    for (int area = 0; area < 8; ++area) {
        ZEUI_Focus f;
        bool* flags[] = {&f.sga, &f.pquery, &f.io, &f.sort, &f.sql, &f.access, &f.sizing, &f.placement};
        *flags[area] = true;
        const auto classes = zeui_collect_classes(f);
        std::string got;
        for (const bool on : classes)
            got += on ? '1' : '0';
        EXPECT_EQ(got, expected[area]) << "area " << area;
    }
    const auto none = zeui_collect_classes(ZEUI_Focus{});
    EXPECT_EQ(none, (std::array<bool, 5>{}));
}

TEST(CollectTables, FailureQuestions)
{
    const uint32_t goOn = ZEUI_MB_YES | ZEUI_MB_NO | ZEUI_MB_EXCLAMATION;
    const uint32_t last = ZEUI_MB_CONTINUE | ZEUI_MB_EXCLAMATION;
    struct Case {
        bool inSchema, schemasLeft, more;
        long cancelled, other;
        uint32_t style;
        bool unit = false;  // the workload: nothing of it kept
    } cases[] = {
        {false, false, true, 23065, 23071, goOn},       {false, true, false, 23066, 23072, last},
        {true, true, true, 23061, 23067, goOn},         {true, true, false, 23062, 23068, goOn},
        {true, false, true, 23063, 23069, goOn},        {true, false, false, 23064, 23070, last},
        {false, false, true, 23340, 23342, goOn, true}, {false, false, false, 23341, 23343, last, true},
    };
    for (const Case& c : cases) {
        for (const bool cancelled : {true, false}) {
            const ZEUI_CollectQuestion q = zeui_collect_question(cancelled, c.inSchema, c.schemasLeft, c.more, c.unit);
            EXPECT_EQ(q.message, cancelled ? c.cancelled : c.other);
            EXPECT_EQ(q.style, c.style) << q.message;
        }
    }
}

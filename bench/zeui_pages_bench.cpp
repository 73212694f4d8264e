// The workflow pages' hot paths on a copy of the setting zetune ran on:
// - the analysis of ROAD_1 through the Analyze page (its guarded steps, the
//   running process, progress texts, the events pumped by the program's
//   progress and refresh callbacks), against the
//   same run called as zetune calls it (zess_perform_analysis inside one
//   transaction); aim: within 1.1 times the CPU; counters: the events
//   pumped and the progress texts shown per run, the longest interval
//   between two pumps (max_pump_ms, aim <= 100 ms);
// - accepting or rejecting one of 1,000 recommendations through the Review
//   Recommendations page (one transaction each: the count, the object's
//   change, the status); aim: under 5 ms CPU per action;
// - a collection of ROAD_1's database and its instance "direct" through the
//   Collect tab (the sheet's pages, the status reports, the labels, the
//   events pumped at every progress text and on refresh once the refresh
//   interval has passed) against the collection driver run
//   with the same flags as zetune runs it (one transaction); aim: within
//   1.1 times the CPU, and no interval between two pumps over 100 ms
//   (counter max_pump_ms).
//
//   build/bin/zeui_pages_bench     (offscreen; taskset -c N for one core)
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "cvn_secret.h"
#include "qt_bench_main.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeob_base.h"
#include "zess_analysis.h"
#include "zeco_collect.h"
#include "zeui_analysis.h"
#include "zeui_collect.h"
#include "zeui_document.h"
#include "zeui_frontend.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_process.h"
#include "zeui_recommendations.h"
#include "zeui_sessions.h"
#include "zeut_workbench.h"

namespace {

namespace fs = std::filesystem;

std::string g_dir;

// The program's front end as far as a run needs it: questions answered
// Yes, the events pumped, the status text kept.
class BenchFrontend : public ZEUI_Frontend {
public:
    long ShowMessage(const ZEST_String&, const ZEUI_MessageStyle&, const ZEST_String&) override { return ZEUI_ID_YES; }
    bool PumpMessages() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (last.time_since_epoch().count() != 0)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++pumps;
        QCoreApplication::processEvents();
        return false;
    }
    std::chrono::steady_clock::time_point last{};
    double longest = 0;
    long pumps = 0;
    long texts = 0;
    bool StatusText(const ZEST_String& text) override
    {
        status = std::string(text.View());
        ++texts;
        return true;
    }
    void ProcessText(const ZEST_String&) override { }
    void ProcessRunning(bool) override { }
    void WaitCursor(bool) override { }
    void Quit(int) override { }
    std::string status;
};

long LogOn()
{
    static long road = ZEVA_MISSING;
    if (road != ZEVA_MISSING)
        return road;
    ZEUI_Logon logon;
    logon.User() = "ANALYST";
    logon.Password() = "analyst";
    logon.Service() = "repo";
    if (!logon.Ok())
        std::exit(1);
    for (const ZEUI_SessionEntry& s : zeui_list_sessions()) {
        if (s.name == "ROAD_1")
            road = s.id;
    }
    // The example rules zetune runs, beside the benchmark's programs.
    setenv("kb_activate_style", "source", 1);
    setenv("kb_source_library", ZEPAGES_RULES_DIR, 1);
    setenv("kb_source_extension", ".krl", 1);
    setenv("kb_rule_bootstrap_file", "zetune_analysis", 1);
    setenv("kb_rule_bootstrap_command", "zetune_analysis ();", 1);
    return road;
}

void BM_AnalysisThroughThePage(benchmark::State& state)
{
    const long road = LogOn();
    BenchFrontend frontend;
    zeui_install_frontend(&frontend);
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_RefreshCallback);
    {
        ZEUI_Document document;
        document.Open(road, "ROAD_1");
        ZEUI_AnalysisLogic page(document);
        page.Init();
        frontend.pumps = frontend.texts = 0;
        for (auto _ : state) {
            frontend.last = {};
            page.PerformAnalysis();
        }
        state.counters["max_pump_ms"] = frontend.longest;
        state.counters["pumps"] =
            benchmark::Counter(static_cast<double>(frontend.pumps), benchmark::Counter::kAvgIterations);
        state.counters["texts"] =
            benchmark::Counter(static_cast<double>(frontend.texts), benchmark::Counter::kAvgIterations);
    }
    zeut_set_wip(nullptr);
    zeut_set_refresh(nullptr);
    zeui_install_frontend(nullptr);
}
BENCHMARK(BM_AnalysisThroughThePage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_AnalysisAsZetuneRunsIt(benchmark::State& state)
{
    const long road = LogOn();
    for (auto _ : state) {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_CommitHold hold;
        zess_perform_analysis(road);
        txn.Commit();
    }
}
BENCHMARK(BM_AnalysisAsZetuneRunsIt)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same run with each step committing on its own, as the page runs it
// (no transaction spans a GUI analysis: its status 1 is stored before the
// rules run): where the page's time goes.
void BM_AnalysisCommittingEachStep(benchmark::State& state)
{
    const long road = LogOn();
    for (auto _ : state)
        zess_perform_analysis(road);
}
BENCHMARK(BM_AnalysisCommittingEachStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// 1,000 rejectable recommendations on ROAD_1's tablespace; each action
// rejects or accepts the next one.
void BM_AcceptOrRejectOneOf1000(benchmark::State& state)
{
    const long road = LogOn();
    {
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/demo/repo.db").c_str(), &db);
        const std::string id = std::to_string(road);
        sqlite3_exec(db, ("DELETE FROM ZE_VALIDATE WHERE ZE_ID = " + id).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                      "INSERT INTO ZE_VALIDATE (ZE_ID, ZE_PARENT_CONTAINER, ZE_LEVEL, ZE_RECOMMENDATION, "
                      "ZE_DETAILS_START, ZE_DETAILS_END, ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, ZE_STATUS) "
                      "SELECT " +
                      id +
                      ", 0, -1, 'Recommendation ' || i, i * 3, i * 3 + 3, (SELECT MIN(ZE_ID) FROM ZE_OBJECT "
                      "WHERE ZE_TYPE = 500), 500, 'default storage', 67584 FROM n")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    BenchFrontend frontend;
    zeui_install_frontend(&frontend);
    {
        ZEUI_Document document;
        document.Open(road, "ROAD_1");
        ZEUI_RecommendationLogic page(document);
        page.Fill();
        std::vector<ZEVD_Validate*> entries = page.TopLevel();
        std::size_t next = 0;
        for (auto _ : state) {
            page.Toggle(*entries[next]);
            next = (next + 1) % entries.size();
        }
        state.counters["entries"] = static_cast<double>(entries.size());
    }
    zeui_install_frontend(nullptr);
}
BENCHMARK(BM_AcceptOrRejectOneOf1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The flags zetune's road and the tab's pages below both give the driver:
// the instance's parameters and one statistics sample, the database's
// name, tablespaces, users and public synonyms, replacing what is there.
constexpr ZECO_CollectFlags kInstanceFlags = ZECO_F_INST_PARAMS | ZECO_F_INST_STATS;
constexpr ZECO_CollectFlags kDatabaseFlags =
    ZECO_F_DB_INFO | ZECO_F_DB_TABLESPACES | ZECO_F_DB_USERS | ZECO_F_DB_PUBLIC_SYNONYMS | ZECO_F_DB_REPLACE;

void BM_CollectionThroughTheTab(benchmark::State& state)
{
    const long road = LogOn();
    BenchFrontend frontend;
    zeui_install_frontend(&frontend);
    zeut_set_wip(ZEUI_StatusTextCallback);
    zeut_set_refresh(ZEUI_RefreshCallback);
    {
        ZEUI_Document document;
        document.Open(road, "ROAD_1");
        ZEUI_CollectLogic tab(document);
        tab.Init();
        for (const int i : {2, 3, 4})
            tab.SetClassChecked(i, false);
        // The sheet as a user leaves it: "linked" moved to Do Not Collect.
        const auto sheet = [](ZEUI_CollectSheet& s) {
            for (int i = 0; i < s.PageCount(); ++i)
                s.Page(i).Shown();
            ZEUI_CollectOptionsPage& instance = *s.Slot(ZEUI_CollectSlot::Instance);
            instance.Selected(zeres::ctl::kInstancesCollected, {1});
            instance.Clicked(zeres::ctl::kMoveToDoNotCollect);
            return s.Ok() == -1;
        };
        for (auto _ : state) {
            frontend.last = {};
            tab.SetupCollection(sheet);
        }
        state.counters["max_pump_ms"] = frontend.longest;
        if ((tab.Collector()->Flags() & (kInstanceFlags | kDatabaseFlags)) != (kInstanceFlags | kDatabaseFlags))
            state.SkipWithError("the pages chose other flags");
    }
    zeut_set_wip(nullptr);
    zeut_set_refresh(nullptr);
    zeui_install_frontend(nullptr);
}
BENCHMARK(BM_CollectionThroughTheTab)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// zetune's road records each finished class's date as the tab does.
long g_recording = ZEVA_MISSING;
void RecordCollectDate(long classCode, long started)
{
    if (started != 0)
        return;
    ZEOB_Tunesession session;
    session.Id(g_recording);
    session.SetCollectDate(classCode);
}

void BM_CollectionAsZetuneRunsIt(benchmark::State& state)
{
    const long road = LogOn();
    g_recording = road;
    const long database = ZEOB_Tunesession::GetDatabaseId(road);
    const long direct = ZEOB_Tunesession::GetFirstInstanceId(database);
    for (auto _ : state) {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_CommitHold hold;
        ZECO_Collect driver;
        driver.RegisterCallback(RecordCollectDate);
        driver.SessionId(road);
        driver.DatabaseId(database);
        driver.CollectInstance(1);
        driver.SetFlag(kInstanceFlags);
        driver.GetCollectInstances();
        for (const ZELI_ListEntry* e = driver.Instances()->Head(); e != nullptr; e = e->Next()) {
            auto* item = static_cast<ZECO_CollectItem*>(e->Element());
            item->UserFlag(item->Id() == direct ? 1 : 0);
        }
        driver.CollectDatabase(1);
        driver.CollDbInstanceId(static_cast<int>(direct));
        driver.SetFlag(kDatabaseFlags);
        driver.Collect();
        txn.Commit();
    }
}
BENCHMARK(BM_CollectionAsZetuneRunsIt)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Seals the demo's SYSTEM password (build-demo's) under the copy's own key,
// made now in its configuration, in place of the sealed passwords the
// copy's repository holds (the demo link's, the instances': all SYSTEM's).
// False, with the reason on the standard error stream, when it cannot.
bool SealWithOwnKey(const std::string& repository)
{
    const char* given = std::getenv("CVN_DEMO_PASSWORD");
    std::string sealed;
    std::string error;
    if (CVN_Seal(given != nullptr && *given != '\0' ? given : "manager", &sealed, &error) != 0) {
        std::fprintf(stderr, "zeui_pages_bench: %s\n", error.c_str());
        return false;
    }
    sqlite3* db = nullptr;
    bool done = sqlite3_open(repository.c_str(), &db) == SQLITE_OK;
    for (const char* sql :
         {"UPDATE CVN_LINK SET PASSWORD = ?1 WHERE PASSWORD LIKE 'sealed:%'",
          "UPDATE ZE_OBJECT SET ZE_STR_ATTR_05 = ?1 WHERE ZE_TYPE = 200 AND ZE_STR_ATTR_05 LIKE 'sealed:%'"}) {
        sqlite3_stmt* st = nullptr;
        done = done && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, sealed.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    if (!done)
        std::fprintf(stderr, "zeui_pages_bench: %s: %s\n", repository.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return done;
}

}  // namespace

int main(int argc, char** argv)
{
    g_dir = BenchTempDir("zeui_pages_bench_");
    fs::copy(ZESHELL_ROAD, g_dir + "/demo", fs::copy_options::recursive);
    ::chmod((g_dir + "/demo").c_str(), 0700);
    setenv("CVN_SERVICES", (g_dir + "/demo/services").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    if (!SealWithOwnKey(g_dir + "/demo/repo.db")) {
        fs::remove_all(g_dir);
        return 1;
    }
    setenv("startlog", (g_dir + "/zestart.log").c_str(), 1);
    zeut_apply_settings();
    const int status = runQtBenchmarks(argc, argv);
    if (ZEDB_ConnectionMgr::RepositoryConnected())
        ZEDB_ConnectionMgr::DisconnectRepository();
    fs::remove_all(g_dir);
    return status;
}

// Opening a session in the GUI: File Open's document open of ROAD_1 (the
// session read, its interrupted schemas checked, the main tab sheet rebuilt
// with its five pages and shown), against reading the same session's rows
// with a raw sqlite3 loop plus building the same sheet; aim: within three
// times. And the Open Tuning Session dialog filled from a repository of 200
// sessions: aim under 50 ms CPU.
//
//   build/bin/zeui_session_bench     (offscreen; taskset -c N for one core)
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "qt_bench_main.h"
#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeqtui_modal.h"
#include "zeres_ids.h"
#include "zeui_dialogs.h"
#include "zeui_document.h"
#include "zeui_logon.h"
#include "zeui_main_frame.h"
#include "zeui_sessions.h"
#include "zeui_view.h"
#include "zeut_workbench.h"

namespace {

namespace fs = std::filesystem;

std::string g_dir;

// The analyst logged on to the copy, the session ROAD_1's id.
long LogOn()
{
    static long road = ZEVA_MISSING;
    if (road != ZEVA_MISSING)
        return road;
    zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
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
    return road;
}

void BM_OpenRoad1(benchmark::State& state)
{
    const long road = LogOn();
    const ZEUI_Parts parts = zeui_shell_parts();
    ZEUI_Document document;
    ZEUI_MainFrame frame;
    auto* view = new ZEUI_View(document, frame, parts);
    frame.SetView(view);
    frame.show();
    for (auto _ : state) {
        document.Open(road, "ROAD_1");
        QCoreApplication::processEvents();
        state.PauseTiming();
        document.Close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRoad1)->Unit(benchmark::kMillisecond);

// The reference: the rows the open reads (the object, the session row, the
// rules of the session and the base rules of its type, the schemas of its
// databases) in a raw loop, and the same sheet built and shown.
void BM_RawRowsAndSheet(benchmark::State& state)
{
    const long road = LogOn();
    const ZEUI_Parts parts = zeui_shell_parts();
    // The sheet's pages get a document without a session: the rows are
    // read by the loop, not by the pages.
    ZEUI_Document document;
    QWidget host;
    host.resize(670, 450);
    host.show();
    sqlite3* db = nullptr;
    sqlite3_open_v2((g_dir + "/demo/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* queries[] = {
        "SELECT * FROM ZE_OBJECT WHERE ZE_ID = ?1",
        "SELECT * FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = ?1",
        "SELECT * FROM ZE_USER_RULE WHERE ZE_OWNER_ID IN (?1, 0) AND ZE_RULE_TYPE = 10",
        "SELECT s.ZE_ID, s.ZE_NAME, s.ZE_STATUS FROM ZE_OBJECT s JOIN ZE_OBJECT d ON s.ZE_PARENT = d.ZE_ID "
        "WHERE d.ZE_PARENT = ?1 AND s.ZE_TYPE = 400",
    };
    for (auto _ : state) {
        long values = 0;
        for (const char* sql : queries) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_bind_int64(stmt, 1, road);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    values += sqlite3_column_bytes(stmt, i);
            }
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(values);
        auto* sheet = new ZEUI_MainPropertySheet(document, true, parts, &host);
        sheet->resize(host.size());
        sheet->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete sheet;
        state.ResumeTiming();
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawRowsAndSheet)->Unit(benchmark::kMillisecond);

// The Open dialog on 200 sessions: the list read and the dialog filled and
// shown.
void BM_OpenDialog200Sessions(benchmark::State& state)
{
    LogOn();
    if (zeui_list_sessions().size() < 200) {
        ZEDB_ReadWriteRepositoryTxn txn;
        for (int i = 2; i <= 200; ++i) {
            ZEOB_Tunesession session;
            session.Name(ZEST_String(("BENCH_" + std::to_string(i)).c_str()));
            session.Insert();
        }
        txn.Commit();
    }
    zeqtui::ModalRunner runner([](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        d.done(2);
        return 2;
    });
    for (auto _ : state) {
        ZEUI_OpenSessionDialog dialog(zeui_list_sessions());
        benchmark::DoNotOptimize(zeqtui::runModal(dialog));
    }
}
BENCHMARK(BM_OpenDialog200Sessions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    g_dir = BenchTempDir("zeui_session_bench_");
    fs::copy(ZESHELL_ROAD, g_dir + "/demo", fs::copy_options::recursive);
    ::chmod((g_dir + "/demo").c_str(), 0700);
    setenv("CVN_SERVICES", (g_dir + "/demo/services").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    setenv("startlog", (g_dir + "/zestart.log").c_str(), 1);
    zeut_apply_settings();
    const int status = runQtBenchmarks(argc, argv);
    if (ZEDB_ConnectionMgr::RepositoryConnected())
        ZEDB_ConnectionMgr::DisconnectRepository();
    fs::remove_all(g_dir);
    return status;
}

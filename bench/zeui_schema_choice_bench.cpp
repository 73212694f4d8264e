// The Schema page's choice trees with an owner of 5,000 tables (a synthetic
// target whose dictionary lists APP's tables and three small owners): Get
// Schemas, expanding APP in "Do Not Collect", moving it whole to "Collect"
// and back, through the trees' state machine and its two tree widgets;
// against a raw engine read of the same dictionary rows (the owners, their
// counts, APP's tables) filling two QStandardItemModels the same way
// (owners, APP's tables, APP moved whole and back), each sorted. Aim: the
// trees within twice the raw figure.
//
// The trees log on to the target once for the page's life, at the first
// Get Schemas: BM_TreesGetExpandMoveAndBack keeps one page across its
// iterations (as an analyst pressing Get Schemas again and again), its first
// Get Schemas with the log-on timed apart (first_get_ms) and the log-ons
// counted (logons: 1); BM_TreesOfANewPage opens a page per iteration, the
// log-on included (get_with_logon_ms); BM_TreesOfACollectedOwner is Get
// Schemas and the first expansion where APP was collected before (its
// tables read and looked up at once). The progress and refresh callbacks
// pump as in the program: longest_ms is the longest stretch of a user
// action without a pump (from the action's start, between pumps, to its
// end) after the log-on, which must stay under 100 ms. The log-on itself is
// one call of the client library and does not pump.
//
//   build/bin/zeui_schema_choice_bench     (offscreen; taskset -c N for one core)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTreeWidget>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "qt_bench_main.h"
#include "zeco_collect.h"
#include "zedb_fault.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_types.h"
#include "zeui_frontend.h"
#include "zeui_message.h"
#include "zeui_process.h"
#include "zeui_schema_choice.h"
#include "zeui_schema_trees.h"
#include "zeut_workbench.h"

namespace {

const char* const kTargetScript =
    "CREATE TABLE SYS.DBA_OBJECTS (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OBJECT_TYPE VARCHAR2(15));\n"
    "CREATE INDEX SYS.DBA_OBJECTS_NAME ON SYS.DBA_OBJECTS (OWNER, OBJECT_NAME);\n";

int Tables()
{
    return BenchScale(5000, 50);
}

// Every question answered OK; the pumps timed: the longest stretch of an
// action without one.
class PumpingFrontend : public ZEUI_Frontend {
public:
    long ShowMessage(const ZEST_String&, const ZEUI_MessageStyle&, const ZEST_String&) override { return ZEUI_ID_OK; }
    bool PumpMessages() override
    {
        Mark();
        QCoreApplication::processEvents();
        return false;
    }
    bool StatusText(const ZEST_String&) override { return true; }
    void ProcessText(const ZEST_String&) override { }
    void ProcessRunning(bool) override { }
    void WaitCursor(bool) override { }
    void Quit(int) override { }

    // An action starts; its end is a mark too.
    void Start() { m_last = std::chrono::steady_clock::now(); }
    void Mark()
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    double longest = 0;

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// The program's progress and refresh callbacks, the front end above and a
// count of the log-ons to the target, while it lives.
class PumpingScope {
public:
    PumpingScope()
    {
        zeui_install_frontend(&frontend);
        zeut_set_wip(ZEUI_StatusTextCallback);
        zeut_set_refresh(ZEUI_RefreshCallback);
        zedb_set_fault_hook(
            [](ZEDB_Call call, int, void* user) {
                *static_cast<long*>(user) += call == ZEDB_Call::LogOn ? 1 : 0;
                return 0;
            },
            &logons);
    }
    ~PumpingScope()
    {
        zedb_set_fault_hook(nullptr);
        zeut_set_wip(nullptr);
        zeut_set_refresh(nullptr);
        zeui_install_frontend(nullptr);
    }
    PumpingScope(const PumpingScope&) = delete;
    PumpingScope& operator=(const PumpingScope&) = delete;

    PumpingFrontend frontend;
    long logons = 0;
};

// The repository with a session, its database and an instance logging on
// to the synthetic target.
struct Data {
    Data() : repository("zeui_schema_choice_bench_"), target(BenchCreateTarget(repository, kTargetScript))
    {
        // The trees' images come from the resource library.
        zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        {
            BenchStmt object(db, "INSERT INTO DBA_OBJECTS VALUES (?1, ?2, 'TABLE')");
            for (int t = 0; t < Tables(); ++t) {
                char name[16];
                std::snprintf(name, sizeof name, "T%05d", (t * 7919) % Tables());
                object.Text(1, "APP").Text(2, name).Run();
            }
            for (const char* owner : {"HR", "OE", "SALES"})
                for (int t = 0; t < 5; ++t)
                    object.Text(1, owner).Text(2, "TABLE_" + std::to_string(t)).Run();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        session = BenchRow(0, ZE_K_OBJ_TUNE_SESSION, "bench");
        database = BenchRow(session, ZE_K_OBJ_DATABASE, "DB");
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Instance i;
        i.Parent(database);
        i.Name(ZEST_String("TARGET"));
        i.Username(ZEST_String("bench"));
        i.Password(ZEST_String("pw"));
        i.ServiceName(ZEST_String("target"));
        i.Insert();
        instance = i.Id();
        // A second session's database where APP was collected before, every
        // other table of it with it.
        collected = BenchRow(BenchRow(0, ZE_K_OBJ_TUNE_SESSION, "collected"), ZE_K_OBJ_DATABASE, "DB");
        const long app = Collected(collected, ZE_K_OBJ_LSCHEMA, "APP");
        for (int t = 0; t < Tables(); t += 2) {
            char name[16];
            std::snprintf(name, sizeof name, "T%05d", t);
            Collected(app, ZE_K_OBJ_TABLE, name);
        }
        txn.Commit();
    }

    static long Collected(long parent, ze_type_t type, const char* name)
    {
        ZEOB_Base o;
        o.Parent(parent);
        o.Type(type);
        o.Name(ZEST_String(name));
        o.Status(0x4000);
        o.Insert();
        return o.Id();
    }

    BenchRepository repository;
    std::string target;
    long session = 0, database = 0, instance = 0, collected = 0;
};

Data& Shared()
{
    static Data data;
    return data;
}

ZECO_CollectItem* Owner(ZECO_Collect& driver, const char* name)
{
    for (const ZELI_ListEntry* e = driver.TargetSchemas()->Head(); e; e = e->Next())
        if (static_cast<ZECO_CollectItem*>(e->Element())->Name().View() == name)
            return static_cast<ZECO_CollectItem*>(e->Element());
    std::abort();
}

// Times one user action (wall clock, the longest kept in each) and the
// stretches without a pump within it.
template <class F>
void Step(PumpingFrontend& frontend, double& each, F step)
{
    frontend.Start();
    const auto start = std::chrono::steady_clock::now();
    step();
    frontend.Mark();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    each = std::max(each, ms);
}

// The page's driver, trees and widgets, for one instance.
struct Page {
    explicit Page(const Data& data) : choice(driver), trees(choice, &collect, &left, [] {})
    {
        driver.SessionId(data.session);
        driver.DatabaseId(data.database);
        choice.ChooseInstance(data.instance);
    }
    ZECO_Collect driver;
    QTreeWidget collect, left;
    ZEUI_SchemaChoice choice;
    ZEUI_SchemaTrees trees;
};

// Expanding APP, moving it whole and back; answers the tables shown in
// "Collect" while APP stood there.
long ExpandMoveAndBack(Page& page, PumpingFrontend& frontend, double* steps)
{
    ZECO_CollectItem* app = Owner(page.driver, "APP");
    Step(frontend, steps[0], [&] { page.choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, *app); });
    Step(frontend, steps[1], [&] {
        page.choice.Selected(ZEUI_ChoiceTree::DoNotCollect, app);
        page.choice.MoveToCollect();
    });
    const long shown = page.collect.topLevelItem(0)->childCount();
    Step(frontend, steps[2], [&] {
        page.choice.Selected(ZEUI_ChoiceTree::Collect, app);
        page.choice.MoveToDoNotCollect();
    });
    return shown;
}

void BM_TreesGetExpandMoveAndBack(benchmark::State& state)
{
    Data& data = Shared();
    PumpingScope scope;
    double first = 0;
    double steps[4] = {0, 0, 0, 0};
    long shown = 0;
    {
        Page page(data);
        // The page's first Get Schemas logs on.
        Step(scope.frontend, first, [&] { page.choice.GetSchemas(); });
        scope.frontend.longest = 0;
        for (auto _ : state) {
            Step(scope.frontend, steps[0], [&] { page.choice.GetSchemas(); });
            shown = ExpandMoveAndBack(page, scope.frontend, steps + 1);
        }
        if (page.driver.Connected() == 0)
            state.SkipWithError("the page let its target go");
    }
    state.counters["tables"] = static_cast<double>(shown);
    state.counters["logons"] = static_cast<double>(scope.logons);
    state.counters["first_get_ms"] = first;
    state.counters["longest_ms"] = scope.frontend.longest;
    state.counters["get_ms"] = steps[0];
    state.counters["expand_ms"] = steps[1];
    state.counters["to_collect_ms"] = steps[2];
    state.counters["back_ms"] = steps[3];
}
BENCHMARK(BM_TreesGetExpandMoveAndBack)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_TreesOfANewPage(benchmark::State& state)
{
    Data& data = Shared();
    PumpingScope scope;
    double get = 0;
    double steps[3] = {0, 0, 0};
    for (auto _ : state) {
        Page page(data);
        Step(scope.frontend, get, [&] { page.choice.GetSchemas(); });
        ExpandMoveAndBack(page, scope.frontend, steps);
    }
    state.counters["logons"] = static_cast<double>(scope.logons) / static_cast<double>(state.iterations());
    state.counters["get_with_logon_ms"] = get;
    state.counters["expand_ms"] = steps[0];
}
BENCHMARK(BM_TreesOfANewPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Get Schemas where APP was collected before (half its tables): its tables
// are read and looked up in the repository at once, and distributed on the
// first expansion in "Collect".
void BM_TreesOfACollectedOwner(benchmark::State& state)
{
    Data& data = Shared();
    PumpingScope scope;
    double get = 0, expand = 0;
    long collect = 0;
    {
        Page page(data);
        page.driver.DatabaseId(data.collected);
        page.choice.GetSchemas();
        scope.frontend.longest = 0;
        for (auto _ : state) {
            Step(scope.frontend, get, [&] { page.choice.GetSchemas(); });
            ZECO_CollectItem* app = Owner(page.driver, "APP");
            Step(scope.frontend, expand, [&] { page.choice.Expanding(ZEUI_ChoiceTree::Collect, *app); });
            collect = page.collect.topLevelItem(0)->childCount();
        }
    }
    state.counters["tables_in_collect"] = static_cast<double>(collect);
    state.counters["logons"] = static_cast<double>(scope.logons);
    state.counters["longest_ms"] = scope.frontend.longest;
    state.counters["get_ms"] = get;
    state.counters["expand_ms"] = expand;
}
BENCHMARK(BM_TreesOfACollectedOwner)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same rows read with the engine and shown in two plain item models.
void BM_RawReadIntoTwoModels(benchmark::State& state)
{
    Data& data = Shared();
    long shown = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(data.target.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        QStandardItemModel left, collect;
        const auto fill = [&](QStandardItem* parent, const std::string& owner) {
            BenchStmt tables(db,
                             "SELECT OBJECT_NAME, OBJECT_TYPE FROM DBA_OBJECTS WHERE OWNER = ?1 AND "
                             "(OBJECT_TYPE = 'TABLE' OR OBJECT_TYPE = 'VIEW') ORDER BY OBJECT_NAME");
            tables.Text(1, owner);
            QList<QStandardItem*> rows;
            while (tables.Step())
                rows.append(new QStandardItem(QString::fromStdString(tables.ColumnText(0))));
            parent->appendRows(rows);
            parent->sortChildren(0);
        };
        {
            BenchStmt owners(db, "SELECT DISTINCT(OWNER) FROM DBA_OBJECTS ORDER BY OWNER");
            BenchStmt count(db,
                            "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = ?1 AND (OBJECT_TYPE = "
                            "'TABLE' OR OBJECT_TYPE = 'VIEW')");
            while (owners.Step()) {
                const std::string owner = owners.ColumnText(0);
                count.Text(1, owner).Run();
                left.appendRow(new QStandardItem(QString::fromStdString(owner)));
            }
            left.sort(0);
        }
        QStandardItem* app = left.findItems("APP").front();
        fill(app, "APP");
        // Moved whole: the owner and its tables on the other side, and back.
        auto* moved = new QStandardItem("APP");
        collect.appendRow(moved);
        fill(moved, "APP");
        collect.sort(0);
        left.removeRow(app->row());
        shown = moved->rowCount();
        auto* back = new QStandardItem("APP");
        left.appendRow(back);
        fill(back, "APP");
        left.sort(0);
        collect.removeRow(moved->row());
        sqlite3_close(db);
    }
    state.counters["tables"] = static_cast<double>(shown);
}
BENCHMARK(BM_RawReadIntoTwoModels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}

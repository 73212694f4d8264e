// The Schema page's choice trees with an owner of 5,000 tables (a synthetic
// target whose dictionary lists APP's tables and three small owners): Get
// Schemas, expanding APP in "Do Not Collect", moving it whole to "Collect"
// and back, through the trees' state machine and its two tree widgets;
// against a raw engine read of the same dictionary rows (the owners, their
// counts, APP's tables) filling two QStandardItemModels the same way
// (owners, APP's tables, APP moved whole and back), each sorted. Aim: the
// trees within twice the raw figure. The longest single step (one user
// action, during which no events are pumped) is reported as longest_ms: it
// must stay under 100 ms.
//
//   build/bin/zeui_schema_choice_bench     (offscreen; taskset -c N for one core)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTreeWidget>

#include "bench_repository.h"
#include "bench_sqlite.h"
#include "qt_bench_main.h"
#include "zeco_collect.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zeob_instance.h"
#include "zeui_frontend.h"
#include "zeui_message.h"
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

// Every question answered OK; nothing pumped.
class QuietFrontend : public ZEUI_Frontend {
public:
    long ShowMessage(const ZEST_String&, const ZEUI_MessageStyle&, const ZEST_String&) override { return ZEUI_ID_OK; }
    bool PumpMessages() override { return false; }
    bool StatusText(const ZEST_String&) override { return true; }
    void ProcessText(const ZEST_String&) override { }
    void ProcessRunning(bool) override { }
    void WaitCursor(bool) override { }
    void Quit(int) override { }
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
        txn.Commit();
    }

    BenchRepository repository;
    std::string target;
    long session = 0, database = 0, instance = 0;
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

// Runs step, keeping the longest, and its own longest in each.
template <class F>
void Step(double& longest, double& each, F step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, ms);
    each = std::max(each, ms);
}

void BM_TreesGetExpandMoveAndBack(benchmark::State& state)
{
    Data& data = Shared();
    QuietFrontend frontend;
    zeui_install_frontend(&frontend);
    double longest = 0;
    double steps[4] = {0, 0, 0, 0};
    long shown = 0;
    for (auto _ : state) {
        ZECO_Collect driver;
        driver.SessionId(data.session);
        driver.DatabaseId(data.database);
        QTreeWidget collect, left;
        ZEUI_SchemaChoice choice(driver);
        ZEUI_SchemaTrees trees(choice, &collect, &left, [] {});
        choice.ChooseInstance(data.instance);
        Step(longest, steps[0], [&] { choice.GetSchemas(); });
        ZECO_CollectItem* app = Owner(driver, "APP");
        Step(longest, steps[1], [&] { choice.Expanding(ZEUI_ChoiceTree::DoNotCollect, *app); });
        Step(longest, steps[2], [&] {
            choice.Selected(ZEUI_ChoiceTree::DoNotCollect, app);
            choice.MoveToCollect();
        });
        shown = collect.topLevelItem(0)->childCount();
        Step(longest, steps[3], [&] {
            choice.Selected(ZEUI_ChoiceTree::Collect, app);
            choice.MoveToDoNotCollect();
        });
    }
    zeui_install_frontend(nullptr);
    state.counters["tables"] = static_cast<double>(shown);
    state.counters["longest_ms"] = longest;
    state.counters["get_ms"] = steps[0];
    state.counters["expand_ms"] = steps[1];
    state.counters["to_collect_ms"] = steps[2];
    state.counters["back_ms"] = steps[3];
}
BENCHMARK(BM_TreesGetExpandMoveAndBack)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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

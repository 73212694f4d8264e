// The navigator opening a folder of 10,000 tables: the model's folder read
// (the tables by name; a table's own folders come when it is opened) into
// the navigator's items and its item model, until the tree has painted
// its first screen; against a raw sqlite3 read of the same table rows into
// a QStandardItemModel shown in the same tree (aim: within 1.5 times). The
// counter "longest_ms" is the longest stretch without an event pumped while
// the folder fills (aim: under 100 ms).
//
//   build/bin/zeui_navigator_bench     (offscreen; taskset -c N for one core)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include "bench_repository.h"
#include "qt_bench_main.h"
#include "zeqtui_catalogue.h"
#include "zeres_ids.h"
#include "zeui_edit_page.h"
#include "zeui_qt.h"
#include "zeut_workbench.h"

namespace {

const int kTables = BenchScale(10000, 20);

struct Setting {
    BenchRepository repository{"zeui_nav_bench_"};
    long session = 0, schema = 0;
    Setting()
    {
        zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
        ZEDB_ReadWriteRepositoryTxn txn;
        session = BenchRow(0, ZE_K_OBJ_TUNE_SESSION, "bench");
        const long database = BenchRow(session, ZE_K_OBJ_DATABASE, "DB");
        schema = BenchRow(database, ZE_K_OBJ_LSCHEMA, "OE");
        for (int t = 0; t < kTables; ++t) {
            char name[32];
            std::snprintf(name, sizeof name, "T%05d", kTables - t);
            BenchRow(schema, ZE_K_OBJ_TABLE, name);
        }
        // Tables, not views.
        ZEVA_Int parent(static_cast<int32_t>(schema));
        txn.ExecuteSql(ZEST_String("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 1 WHERE ZE_PARENT = :1"),
                       ZEDB_Values{&parent});
        txn.Commit();
    }
};

Setting& Data()
{
    static Setting setting;
    return setting;
}

// Pumps events and keeps the longest stretch between two pumps.
struct PumpWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longest = 0;
    void Pump()
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        QCoreApplication::processEvents();
        last = Clock::now();
    }
};

QModelIndex Child(const QAbstractItemModel& model, const QModelIndex& parent, int row)
{
    return model.index(row, 0, parent);
}

void BM_NavigatorFolder(benchmark::State& state)
{
    Setting& data = Data();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZEUI_Navigator navigator;
        ZEUI_NavigatorModel model(navigator);
        QTreeView tree;
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);  // as the page's tree
        tree.resize(400, 500);
        tree.setModel(&model);
        QObject::connect(&tree, &QTreeView::expanded,
                         [&](const QModelIndex& index) { navigator.Expanding(*model.Item(index), true); });
        tree.show();
        navigator.Load(data.session, false);
        // Databases > DB > schemas > OE: its tables folder, not read yet.
        QModelIndex index = Child(model, {}, 0);
        tree.expand(index);
        index = Child(model, index, 0);
        tree.expand(index);
        index = Child(model, index, 1);
        tree.expand(index);
        index = Child(model, index, 0);
        tree.expand(index);
        const QModelIndex tables = Child(model, index, 0);
        QCoreApplication::processEvents();
        PumpWatch watch;
        state.ResumeTiming();
        tree.expand(tables);
        tree.viewport()->repaint();
        watch.Pump();
        state.PauseTiming();
        longest = std::max(longest, watch.longest);
        if (model.rowCount(tables) != kTables)
            state.SkipWithError("the folder does not hold every table");
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_NavigatorFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The reference: the same rows read raw into a standard item model under a
// folder item, shown in the same tree.
void BM_RawFolder(benchmark::State& state)
{
    Setting& data = Data();
    sqlite3* db = nullptr;
    sqlite3_open_v2(data.repository.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QList<QPixmap> images = zeui_catalogue().imageList({zeres::kNavigatorImages[0].bitmap, 218});
    const QIcon folderIcon(images[0]), tableIcon(images[1]);
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model;
        auto* folder = new QStandardItem(folderIcon, QStringLiteral("Tables"));
        model.appendRow(folder);
        QTreeView tree;
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);  // as the page's tree
        tree.resize(400, 500);
        tree.setModel(&model);
        tree.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT ZE_ID, ZE_NAME, ZE_STATUS FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = 401 "
                           "AND ZE_HIDDEN = 0 AND ZE_NEW_OBJECT = 0 AND ZE_NUM_ATTR_01 = 1 ORDER BY ZE_NAME",
                           -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, data.schema);
        QList<QStandardItem*> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto* item = new QStandardItem(
                tableIcon, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
            item->setData(static_cast<qlonglong>(sqlite3_column_int64(stmt, 0)), Qt::UserRole);
            rows.append(item);
        }
        sqlite3_finalize(stmt);
        folder->appendRows(rows);
        tree.expand(folder->index());
        tree.viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount(folder->index()));
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}

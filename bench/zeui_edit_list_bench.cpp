// The editable list control filled with 5,000 rows of three columns and
// scrolled from the first row to the last, page by page, painting each
// screen; against a QTableWidget with the same rows scrolled the same way
// (aim: within 1.5 times).
//
//   build/bin/zeui_edit_list_bench     (offscreen; taskset -c N for one core)
#include <string>

#include <benchmark/benchmark.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include "qt_bench_main.h"
#include "zeui_edit_list_ctrl.h"

namespace {

const int kRows = BenchScale(5000, 50);

std::string Cell(int row, int column)
{
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// Scrolls a view from top to bottom a page at a time, painting each page.
void ScrollThrough(QAbstractItemView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        view.viewport()->repaint();
    }
}

void EditList(benchmark::State& state)
{
    for (auto _ : state) {
        ZEUI_EditListCtrl view(nullptr);
        view.resize(500, 400);
        ZEUI_EditList& list = view.List();
        for (int column = 0; column < 3; ++column)
            list.InsertColumn("Column " + std::to_string(column), 100, ZEUI_EDIT_SINGLE, true, false);
        for (int row = 0; row < kRows; ++row) {
            list.InsertRow(Cell(row, 0), nullptr);
            list.SetCellText(row, 1, Cell(row, 1));
            list.SetCellText(row, 2, Cell(row, 2));
        }
        view.SyncRows();
        view.show();
        ScrollThrough(view);
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}
BENCHMARK(EditList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void TableWidget(benchmark::State& state)
{
    for (auto _ : state) {
        QTableWidget view(kRows, 3);
        view.resize(500, 400);
        view.verticalHeader()->hide();
        for (int column = 0; column < 3; ++column)
            view.setHorizontalHeaderItem(
                column, new QTableWidgetItem(QString::fromStdString("Column " + std::to_string(column))));
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < 3; ++column)
                view.setItem(row, column, new QTableWidgetItem(QString::fromStdString(Cell(row, column))));
        }
        view.resizeColumnsToContents();
        view.show();
        ScrollThrough(view);
        benchmark::DoNotOptimize(view.rowCount());
    }
}
BENCHMARK(TableWidget)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}

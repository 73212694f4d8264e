// The main function of the benchmarks that build windows: Qt offscreen at
// scale 1, with the style and font the dialog layer's tests use, so the
// figures are those of the windows the tests see.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "bench_main.h"

// Runs the registered benchmarks inside a QApplication; answers main's
// status.
inline int runQtBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return BenchRunSpecified();
}

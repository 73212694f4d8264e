// The resource library's costs: loading libzeresus.so and parsing its whole
// catalogue (target under 20 ms), against QJsonDocument reading the same
// JSON bytes and splitting the same TSV bytes into fields (aim: no more than
// twice that); and 100 times build, show and grab of the Schema collect page
// (template 282, the largest), target under 1 s (Release, one core).
//
//   build/bin/zeres_bench      (runs offscreen; taskset -c 0 for one core)
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>

#include "qt_bench_main.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_window.h"
#include "zeres_ids.h"

namespace {

const int kWindows = BenchScale(100, 1);
const char* const kLibrary = ZERES_LIBRARY;
const QString kPrefix = QStringLiteral(":/zeres");

void* openLibrary()
{
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "zeres_bench: %s\n", dlerror());
        std::exit(1);
    }
    return handle;
}

// Each round loads the library (rcc's registration runs), parses the
// whole set without the cache and unloads the library again.
void BM_LoadAndParseCatalogue(benchmark::State& state)
{
    for (auto _ : state) {
        void* handle = openLibrary();
        benchmark::DoNotOptimize(zeqtui::ResourceSet::parse(kPrefix));
        dlclose(handle);
    }
}
BENCHMARK(BM_LoadAndParseCatalogue)->Unit(benchmark::kMillisecond);

// Parsing alone, the library staying loaded.
void BM_ParseCatalogue(benchmark::State& state)
{
    void* handle = openLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize(zeqtui::ResourceSet::parse(kPrefix));
    dlclose(handle);
}
BENCHMARK(BM_ParseCatalogue)->Unit(benchmark::kMillisecond);

// The reference: the same files' bytes read from the loaded library, the
// JSON ones through QJsonDocument, the TSV ones split into lines and fields.
void BM_QJsonDocumentSameBytes(benchmark::State& state)
{
    void* handle = openLibrary();
    for (auto _ : state) {
        for (const char* name : {"dialogs.json", "menus.json", "accelerators.json"}) {
            QFile file(kPrefix + QLatin1Char('/') + QLatin1String(name));
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
        }
        for (const char* name : {"strings.tsv", "bitmaps.tsv", "icons.tsv"}) {
            QFile file(kPrefix + QLatin1Char('/') + QLatin1String(name));
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString& line : text.split(QLatin1Char('\n')))
                benchmark::DoNotOptimize(line.split(QLatin1Char('\t')));
        }
    }
    dlclose(handle);
    state.SetLabel("reference");
}
BENCHMARK(BM_QJsonDocumentSameBytes)->Unit(benchmark::kMillisecond);

void BM_SchemaPage(benchmark::State& state)
{
    void* handle = openLibrary();
    {
        const zeqtui::Catalogue cat(kPrefix);
        for (auto _ : state) {
            for (int i = 0; i < kWindows; ++i) {
                zeqtui::Page page(cat, zeres::dlg::kCollectSchemaPage);
                page.show();
                benchmark::DoNotOptimize(page.grab());
            }
        }
    }
    state.SetLabel(std::to_string(kWindows) + " windows");
    // The parsed set stays cached for the process: the library stays loaded.
    (void)handle;
}
BENCHMARK(BM_SchemaPage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

}  // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}

// The report writer on a long listing: a 10,000-page schema report (one data
// style of six fields per table row, the standard page header on every page)
// written through ZEWR_Report_writer, against the reference of writing the
// same bytes line by line with fwrite. The ratio of the two times is the cost
// of the layout.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_main.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

namespace {

const long kPages = BenchScale(10000L, 10L);
constexpr zewr_style_name_t kRow = 1;

std::string Scratch_file(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Writes the schema report to path; returns the number of rows.
long Write_report(const std::string& path)
{
    ZEWR_Report_writer w(ZEST_String(path.c_str()), 60, 80, 0, 0);
    w.Standard_header(7802, 0, ZEST_String(), 7799, ZEST_String("DEMO"), 0, ZEST_String(), 0, ZEST_String());
    w.Define_style(kRow, ZEWR_DATA);
    w.Define_field(kRow, 1, ZEWR_FT_STRING, -1, 1, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kRow, 2, ZEWR_FT_STRING, -1, 12, 26, 2, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kRow, 3, ZEWR_FT_STRING, -1, 39, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kRow, 4, ZEWR_FT_INT, -1, 50, 10, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kRow, 5, ZEWR_FT_UNS, -1, 61, 8, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kRow, 6, ZEWR_FT_FLOAT, -1, 70, 11, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    const ZEST_String owners[] = {ZEST_String("SCOTT"), ZEST_String("SALES"), ZEST_String("HR")};
    const ZEST_String spaces[] = {ZEST_String("USERS"), ZEST_String("DATA01"), ZEST_String("INDX")};
    w.Open();
    long rows = 0;
    char name[64];
    // Until the last page is full (its next row would start another page).
    while (w.Page_number() < kPages || w.Current_line() < w.Page_length() - 1) {
        // Every seventh table name is too long for its field and wraps.
        std::snprintf(name, sizeof name, rows % 7 == 0 ? "ORDER_LINE_HISTORY_ARCHIVE_%ld" : "TABLE_%ld", rows);
        w.Set(kRow, 1, owners[rows % 3]);
        w.Set(kRow, 2, ZEST_String(name));
        w.Set(kRow, 3, spaces[rows % 3]);
        w.Set(kRow, 4, rows * 37);
        w.Set(kRow, 5, static_cast<unsigned long>(rows % 5000));
        w.Set(kRow, 6, static_cast<double>(rows % 977) / 7.0);
        w.Write(kRow);
        ++rows;
    }
    w.Close();
    return rows;
}

void Setup_environment()
{
    static bool done = false;
    if (!done) {
        done = true;
        setenv("timestamp_format", "%m/%d/%Y %H:%M:%S", 1);
        zeut_register_product(ZEST_String("Corvan Tunivar"), ZEST_String("1.2.0"), ZEST_String("TUNIVAR"));
    }
}

void BM_WriterSchemaReport(benchmark::State& state)
{
    Setup_environment();
    const std::string path = Scratch_file("zewr_bench_writer.lis");
    long rows = 0;
    for (auto _ : state) {
        rows = Write_report(path);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    state.counters["pages"] = kPages;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriterSchemaReport)->Unit(benchmark::kMillisecond);

// The reference: the same report's bytes written line by line with fwrite.
void BM_RawFwriteSameBytes(benchmark::State& state)
{
    Setup_environment();
    const std::string source = Scratch_file("zewr_bench_source.lis");
    const long rows = Write_report(source);
    std::string bytes;
    {
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(source);
    const std::string path = Scratch_file("zewr_bench_raw.lis");
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "w");
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            end = end == std::string::npos ? bytes.size() : end + 1;
            std::fwrite(bytes.data() + start, 1, end - start, out);
            start = end;
        }
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_RawFwriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()

// The KWF writer: a workload of requests with statistics and 200-character
// statements written through zeutwk_write_req and the report writer,
// against the same bytes written with snprintf and fwrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_main.h"
#include "zewk_objects.h"

namespace {

// Each timed pass emits kRequests requests to /dev/null, so the two benchmarks compare the cost of
// formatting and buffering without a disk behind it. Statement() and Request() build their values
// once, on the first call, and both benchmarks fetch them ahead of the timed loop. The writer gets
// the request object, while the snprintf loop spells the same values out as literals. A value
// changed in Request() must therefore be changed in the literals too, or the two sides no longer
// do the same work.
const int kRequests = BenchScale(100000, 100);

const std::string& Statement()
{
    static const std::string text = [] {
        std::string s = "SELECT ENAME, SAL, COMM FROM EMP WHERE DEPTNO = :D AND SAL > 1000";
        // The seed has 65 characters and each clause adds 13, so eleven rounds give 208 and substr
        // trims them to 200.
        while (s.size() < 200)
            s += " AND COMM > 0";
        return s.substr(0, 200);
    }();
    return text;
}

ZEWK_Request& Request()
{
    static ZEWK_Request r = [] {
        ZEWK_Request q;
        q.Name(ZEST_String("REQUEST_000001"));
        q.SQL_stmt(ZEST_String(Statement().c_str()));
        q.Stats_defined(1);
        stats_struct& s = q.Req_stats();
        s.uga_memory = 1234;
        s.consistent_gets = 77;
        s.sort_rows = 5;
        s.session_index = 3;
        s.elapsed = 250;
        s.start_time = "12/31/1999 23:59:59";
        return q;
    }();
    return r;
}

void BM_WriterRequests(benchmark::State& state)
{
    ZEWK_Request& r = Request();
    for (auto _ : state) {
        // Constructing, opening and closing the writer fall inside the timing, as fopen and fclose
        // do in the reference.
        ZEWR_Report_writer w(ZEST_String("/dev/null"), 0, 132, 0, ZEWR_FLAG_CONTINUOUS);
        w.Open();
        for (int i = 0; i < kRequests; ++i)
            zeutwk_write_req(w, r, 0);
        w.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_WriterRequests)->Unit(benchmark::kMillisecond);

// The reference: the same text of each request composed with snprintf and
// written with fwrite.
void BM_SnprintfRequests(benchmark::State& state)
{
    const std::string& text = Statement();
    for (auto _ : state) {
        std::FILE* f = std::fopen("/dev/null", "w");
        char buffer[4096];
        for (int i = 0; i < kRequests; ++i) {
            // snprintf returns the length of the whole text, and fwrite takes that length as it
            // is, so a request must stay below 4096 bytes. A width of 10 with two decimals prints
            // 77.0 as five spaces and 77.00.
            const int n = std::snprintf(
                buffer, sizeof buffer,
                "\n    REQUEST '%s'\n        FREQUENCY %d\n        IMPORTANCE %d\n        SQL_HASH_ID %u\n"
                "        LIB_CACHE_ADDR '%s'\n        STATISTICS ARE\n                UGA_MEMORY          %10.2f\n"
                "                PGA_MEMORY          %10.2f\n                DB_BLOCK_CHANGE     %10.2f\n"
                "                DB_BLOCK_GETS       %10.2f\n                CONSISTENT_GETS     %10.2f\n"
                "                PHYSICAL_READS      %10.2f\n                REDO_ENTRIES        %10.2f\n"
                "                T_SCAN_ROWS_GOT     %10.2f\n                SORT_MEMORY         %10.2f\n"
                "                SORT_DISK           %10.2f\n                SORT_ROWS           %10.2f\n"
                "                SESSION_INDEX       %10.2f\n                SESSION_SERIAL      %10.2f\n"
                "                TIMESTAMP_START         '%s'\n                TIMESTAMP_NANO_START%10.2f\n"
                "                TIMESTAMP_NANO_END  %10.2f\n                ELAPSED                 %ld\n\n%s;\n\n",
                "REQUEST_000001", 1, 5, 0u, "EEEEEEEEEEEEEEEE", 1234.0, 0.0, 0.0, 0.0, 77.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                5.0, 3.0, 0.0, "12/31/1999 23:59:59", 0.0, 0.0, 250L, text.c_str());
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), f);
        }
        std::fclose(f);
    }
    // Counting requests, not passes, makes the reported rate comparable between the two
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_SnprintfRequests)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN()

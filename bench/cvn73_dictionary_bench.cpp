// By-name lookups in the demo instance's dictionary views, as the schema and
// storage collection makes them (an index and its columns, a table and its
// columns, a segment), on a synthetic instance: the demo instance plus 100
// or 10,000 tables with two indexes each (a key and an index of two
// columns). The reference runs the same queries in the same run on plain
// tables holding the views' rows, each indexed on the columns the lookup
// names. Aims: a view lookup at least 0.25x the reference's speed, and a
// lookup among 10,000 tables within 2x of one among 100.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"

namespace {

// The lookups: view, the columns read, the two name columns bound.
struct Lookup {
    const char* view;
    const char* columns;
    const char* owner_column;
    const char* name_column;
    const char* order;
    char name_kind;  // 'T' a table's name, 'I' an index's
};

const Lookup kLookups[] = {
    {"DBA_INDEXES", "INDEX_NAME, TABLE_OWNER, TABLE_NAME, UNIQUENESS, INI_TRANS, MAX_TRANS, PCT_FREE, TABLESPACE_NAME",
     "OWNER", "INDEX_NAME", "", 'I'},
    {"DBA_IND_COLUMNS", "COLUMN_NAME, COLUMN_POSITION", "INDEX_OWNER", "INDEX_NAME", " ORDER BY COLUMN_POSITION", 'I'},
    {"DBA_TAB_COLUMNS", "COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE", "OWNER", "TABLE_NAME",
     " ORDER BY COLUMN_ID", 'T'},
    {"DBA_TABLES", "TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NUM_ROWS", "OWNER",
     "TABLE_NAME", "", 'T'},
    {"DBA_SEGMENTS", "SEGMENT_TYPE, BYTES/2048, EXTENTS, INITIAL_EXTENT, NEXT_EXTENT", "OWNER", "SEGMENT_NAME", "",
     'T'},
};

std::string Query(const Lookup& l, const char* owner)
{
    return std::string("SELECT ") + l.columns + " FROM " + owner + "." + l.view + " WHERE " + l.owner_column +
        " = :1 AND " + l.name_column + " = :2" + l.order;
}

void Must(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "cvn73_dictionary_bench: %s failed\n", what);
        std::exit(1);
    }
}

// A copy of the demo instance with `tables` synthetic tables of owner BENCH
// and the reference tables of owner REF, made once per size.
struct Instance {
    explicit Instance(int tables) : tables(tables)
    {
        dir = BenchTempDir("cvn73_dictionary_", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        path = dir + "/demo.db";
        std::filesystem::copy_file(std::string(ZE_DEMO_DIR) + "/demo.db", path);
        std::string script, error;
        for (int i = 1; i <= tables; ++i) {
            char t[16];
            std::snprintf(t, sizeof t, "T%05d", i);
            script += std::string("CREATE TABLE BENCH.") + t + " (ID NUMBER(10) CONSTRAINT " + t +
                "_PK PRIMARY KEY, NAME VARCHAR2(30), AMOUNT NUMBER(8,2));\n";
            script += std::string("CREATE INDEX BENCH.") + t + "_IX ON BENCH." + t + " (NAME, AMOUNT);\n";
        }
        // The reference: the views' rows in plain tables, indexed for the lookup.
        for (const Lookup& l : kLookups) {
            script += std::string("CREATE TABLE REF.") + l.view + " AS SELECT * FROM SYS." + l.view + ";\n";
            script += std::string("CREATE INDEX REF.") + l.view + "_BY_NAME ON REF." + l.view + " (" + l.owner_column +
                ", " + l.name_column + ");\n";
        }
        Must(CVN_RunScript(path, script, "BENCH", &error) == CVN_OK, error.c_str());
        CVN_SetCheapPasswordHashing(true);
        Must(CVN_SetPassword(path, "SYSTEM", "manager", &error) == CVN_OK, "password");
        std::string services = dir + "/services";
        std::ofstream(services) << "dict = " << path << "\n";
        setenv("CVN_SERVICES", services.c_str(), 1);
        Must(logon.LogOn("system/manager@dict") == CVN_OK, "log-on");
    }
    ~Instance()
    {
        logon.LogOff();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int tables;
    std::string dir, path;
    CVN_Logon logon;
};

Instance& Of(int tables)
{
    static std::unique_ptr<Instance> instance;  // one at a time: the previous one's files go
    if (!instance || instance->tables != tables) {
        instance.reset();
        instance = std::make_unique<Instance>(tables);
    }
    return *instance;
}

// Looks up one name after the other (all tables in turn), fetching every row.
void RunLookups(benchmark::State& state, const Lookup& l, const char* owner)
{
    Instance& in = Of(static_cast<int>(state.range(0)));
    CVN_Cursor c;
    Must(c.Open(in.logon) == CVN_OK && c.Parse(Query(l, owner)) == CVN_OK, Query(l, owner).c_str());
    char name[32], out[128];
    c.Bind(1, "BENCH", 6, CVN_EXT_STRING);
    c.Bind(2, name, sizeof name, CVN_EXT_STRING);
    c.Define(1, out, sizeof out, CVN_EXT_STRING);
    int i = 0;
    long rows = 0;
    for (auto _ : state) {
        i = i % in.tables + 1;
        std::snprintf(name, sizeof name, l.name_kind == 'I' ? "T%05d_IX" : "T%05d", i);
        Must(c.Execute() == CVN_OK, "execute");
        while (c.Fetch() == CVN_OK)
            ++rows;
    }
    Must(rows >= state.iterations(), "every lookup finds its rows");
    state.counters["rows/lookup"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void RegisterAll()
{
    // By size first, so that each synthetic instance is made once.
    for (int tables : {100, BenchScale(10000, 0)}) {
        if (tables == 0)
            continue;
        for (const Lookup& l : kLookups) {
            for (const char* owner : {"SYS", "REF"}) {
                std::string name = std::string("BM_Lookup/") + l.view + (owner[0] == 'S' ? "/view" : "/reference");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [&l, owner](benchmark::State& s) { RunLookups(s, l, owner); })
                    ->Arg(tables)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    return BenchRunSpecified();
}

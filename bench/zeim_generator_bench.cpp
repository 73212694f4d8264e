// Throughput of the implementation file generator: the files of one
// analysed session with 10,000 proposed indexes (1 to 4 key columns), 500
// tablespaces (half to be created with two datafiles, half to be changed)
// and 1,000 users (half to be created with two quotas, half to be changed),
// planned and written by ZEIM_Implement (LoadFileHeaders, GenerateFiles),
// in lines per second (ZEIM_INDEXES sets another size); against plain formatted output of the same lines,
// the same rows read by a raw engine loop and each line written with
// snprintf and fwrite, in the same run. The ratio raw time / object time is
// what the object layer keeps of plain output's speed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_indexes.h"
#include "bench_repository.h"
#include "bench_sqlite.h"
#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zeid_index.h"
#include "zeim_implement.h"
#include "zeob_tunesession.h"
#include "zets_tablespace.h"
#include "zeur_user_rule.h"

namespace {

// The size comes from ZEIM_INDEXES when set (the tablespaces and users
// grow with it: one tablespace per 20 indexes, one user per 10).
int Indexes()
{
    // A value that atoi reads as zero or less, such as "abc" or "-5", is treated like an unset
    // variable and falls back to the scaled default.
    const char* s = std::getenv("ZEIM_INDEXES");
    return s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : BenchScale(10000, 10);
}
// Order matters: the two counts below are computed from kIndexes during initialisation, so it has
// to be defined first.
const int kIndexes = Indexes();
// In a smoke run this count and the user count are fixed whatever kIndexes is. Otherwise integer
// division applies with a floor of one: 10,000 indexes give 500 tablespaces and 1,000 users, while
// 15 indexes give 15 / 20 = 0, raised to 1.
const int kTablespaces = BenchSmoke() ? 5 : std::max(1, kIndexes / 20);
const int kUsers = BenchSmoke() ? 10 : std::max(1, kIndexes / 10);

BenchRepository& Data()
{
    // Built on the first call and shared by both benchmarks, so they read the same stored rows.
    static BenchRepository repository("zeim_bench_");
    return repository;
}

// Inserts one rule row. Both the integer and the text are set whatever the datatype; callers pass
// 0 or an empty text for the one their datatype does not use.
void BaseRule(long type, const char* name, long datatype, long value, const char* text)
{
    ZEUR_User_rule r;
    r.Rule_type(type);
    r.Rule_name(ZEST_String(name));
    r.Datatype(datatype);
    r.Int(value);
    r.String(ZEST_String(text));
    r.Hidden(0);
    r.Advanced(0);
    r.Description(ZEST_String(name));
    r.Insert();
}

// The base rules a session reads (focus, control parameters) and the name
// templates of the files.
void Rules()
{
    for (const char* name :
         {"sga_parameter_tuning", "pquery_parameter_tuning", "io_parameter_tuning", "sort_parameter_tuning",
          "instance_tuning", "sql_tuning", "access_method_tuning", "sizing_tuning", "placement_tuning"})
        BaseRule(ZE_K_OBJ_TUNE_SESSION, name, ZEUR_K_DT_TF, 1, "");
    BaseRule(ZE_K_OBJ_CTRL_DESIGN, "initial_design", ZEUR_K_DT_TF, 0, "");
    BaseRule(ZE_K_OBJ_CTRL_VELDSAPP, "present", ZEUR_K_DT_TF, 1, "");
    // Each of these types gets a pair of rules: "current" holds the text "medium", which is the
    // name of the second rule, and that one holds the number.
    for (long type : {ZE_K_OBJ_CTRL_WORKLOAD, ZE_K_OBJ_CTRL_UNSDOWNTIME, ZE_K_OBJ_CTRL_PEAKWRITE}) {
        BaseRule(type, "current", ZEUR_K_DT_STRING, 0, "medium");
        BaseRule(type, "medium", ZEUR_K_DT_INT, 0, "");
    }
    // The raw loop hard-codes its file names as DB_idx.sql, DB_ts.sql and DB_usr.sql, the database
    // name DB with the same three endings. A changed ending here needs the same change there if
    // the two outputs are to stay comparable.
    BaseRule(ZE_K_OBJ_INDEX_EP, "indexfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]idx");
    BaseRule(ZE_K_OBJ_TABLESPACE, "tsfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]ts");
    BaseRule(ZE_K_OBJ_DB_USER, "dbuserfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]usr");
}

// Row ids both benchmarks start from: the generator is given the session, while the raw queries
// select children of the schema (indexes) and of the database (tablespaces and users).
struct Design {
    long session = 0, database = 0, schema = 0;
};

// The analysed session with its database, schema, indexes, tablespaces and
// users.
const Design& Stored()
{
    // The initialiser of a static runs once, on the first call. Both benchmarks call Stored()
    // ahead of their timed loop, so building the rows is not measured, whichever benchmark runs
    // first or alone.
    static const Design design = [] {
        // Called for its side effect: the repository has to exist before the first rule or object
        // is inserted.
        Data();
        Rules();
        Design d;
        ZEOB_Tunesession session;
        session.Name(ZEST_String("bench"));
        session.Insert();
        // The status is set after the insert and written by its own update call.
        session.Analysis_status(ZEOBTS_COMPLETE);
        session.Update_analysis_status();
        d.session = session.Id();
        d.database = BenchRow(d.session, ZE_K_OBJ_DATABASE, "DB");
        d.schema = BenchRow(d.database, ZE_K_OBJ_LSCHEMA, "OE");
        BenchInsertIndexes(d.database, d.schema, kIndexes, 8);
        // One transaction spans all tablespaces and users, opened after the indexes are inserted
        // and committed once at the end, which spares a commit per object.
        ZEDB_ReadWriteRepositoryTxn txn;
        char name[32];
        for (int i = 0; i < kTablespaces; ++i) {
            // Zero padding makes name order equal creation order as long as the number has at most
            // four digits; the raw queries sort by name.
            std::snprintf(name, sizeof name, "TS%04d", i);
            ZETS_CvnTablespace ts;
            ts.Parent(d.database);
            ts.Name(ZEST_String(name));
            ts.Flags(0x5);
            // Odd entries carry bit 0x10 and even ones do not. The raw loop tests that bit to
            // choose ALTER or CREATE, so 0x810 is altered and 0x808 created. With five
            // tablespaces, numbers 0, 2 and 4 are created and 1 and 3 altered.
            ts.Status(i % 2 ? 0x810 : 0x808);
            ts.Changed_flags(i % 2 ? 0x2 : 0);
            ts.Recom_Storage_minextents(2);
            ts.Recom_Storage_pctincrease(0);
            for (int f = 1; f <= 2; ++f) {
                // Allocated on the heap because the list receives a pointer and the tablespace is
                // inserted after this inner loop ends, when a local object would already be gone.
                auto* file = new ZEDF_CvnDatafile;
                file->Full_datafile_name(
                    ZEST_String(("/u01/" + std::string(name) + "_" + std::to_string(f) + ".dbf").c_str()));
                file->Size(5120);
                ts.Datafiles()->Append(file, ZELI_REFERENCE);
            }
            // Comes after the datafiles are appended, since no later call here would store them.
            ts.Insert();
        }
        for (int i = 0; i < kUsers; ++i) {
            std::snprintf(name, sizeof name, "U%04d", i);
            ZEDBU_CvnDbUser user;
            user.Parent(d.database);
            user.Name(ZEST_String(name));
            // The same split by bit 0x10 as for tablespaces: odd users are altered, even users
            // created.
            user.Status(i % 2 ? 0x810 : 0x8);
            user.Changed_flags(i % 2 ? 0x2 : 0);
            user.Default_ts_name(ZEST_String("USERS"));
            user.Temporary_ts_name(ZEST_String("TEMP"));
            user.Recom_Default_ts_name(ZEST_String("DATA"));
            for (const char* t : {"USERS", "DATA"}) {
                auto* quota = new ZEDBU_CvnDbUserQuota;
                quota->Tablespace_name(ZEST_String(t));
                // The first letter tells the two names apart: USERS gets 512, DATA gets -1, which
                // the raw loop prints as UNLIMITED.
                quota->Max_Bytes(t[0] == 'U' ? 512 : -1);
                user.Quotas()->Append(quota, ZELI_REFERENCE);
            }
            user.Insert();
        }
        // Has to precede the return, so that the rows are committed before the raw benchmark reads
        // them through its own connection.
        txn.Commit();
        return d;
    }();
    return design;
}

// Adds up the lines of all entries directly in the directory, without descending into
// subdirectories. A last line lacking a newline still counts, and an entry that cannot be opened
// adds nothing.
long CountLines(const std::string& dir)
{
    long lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            ++lines;
    }
    return lines;
}

// Returns an emptied directory under the repository's own. Files left from an earlier pass would
// otherwise be included by CountLines. Removal errors are ignored through the error code, whereas
// a failing create_directory throws.
std::string FreshDir(const char* name)
{
    const std::string dir = Data().dir + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directory(dir);
    return dir;
}

void BM_ObjectGenerateFiles(benchmark::State& state)
{
    const Design& d = Stored();
    std::string dir;
    for (auto _ : state) {
        // Clearing the directory is file system work that belongs to neither side's speed, so the
        // clock is stopped for it here and in the raw loop.
        state.PauseTiming();
        dir = FreshDir("object");
        state.ResumeTiming();
        ZEIM_Implement generator;
        // Session and output directory are set before the headers are loaded and the files
        // generated.
        generator.SessionId(d.session);
        generator.OutputDirectory(dir);
        generator.LoadFileHeaders();
        generator.GenerateFiles();
    }
    // Counting happens after the loop, outside the measured time, and reads the directory of the
    // last pass. Multiplying by the iterations gives the total from which the library derives
    // lines per second.
    const long lines = CountLines(dir);
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ObjectGenerateFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows read with plain engine calls and the same statement lines
// written with snprintf and fwrite, one file per kind.
void BM_RawGenerateFiles(benchmark::State& state)
{
    const Design& d = Stored();
    std::string dir;
    long lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dir = FreshDir("raw");
        state.ResumeTiming();
        // Opening the connection, preparing the statements and closing it all count towards the
        // raw time.
        sqlite3* db = nullptr;
        sqlite3_open_v2(Data().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        char line[512];
        FILE* out = nullptr;
        lines = 0;
        // Writes the line just formatted to whichever file is open: out is captured by reference,
        // so one lambda serves all three files. The argument is the length snprintf returns, which
        // must stay below the buffer size. Each call adds one to the count, so each format string
        // must hold exactly one newline.
        auto put = [&](int n) {
            std::fwrite(line, 1, static_cast<size_t>(n), out);
            ++lines;
        };
        {
            // Each file has its own block, so its statements go out of scope before sqlite3_close,
            // which refuses to close a connection that still has unfinalized statements.
            out = std::fopen((dir + "/DB_idx.sql").c_str(), "w");
            put(std::snprintf(line, sizeof line, "-- Index implementation file\n"));
            BenchStmt list(db,
                           "SELECT ZE_ID, ZE_NAME, ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND "
                           "ZE_TYPE = 408 ORDER BY ZE_STR_ATTR_06");
            BenchStmt row(db,
                          "SELECT ZE_TABLE_LSCHEMA_NAME, ZE_TABLE_NAME, ZE_DUPLICATES FROM ZE_INDEX WHERE "
                          "ZE_INDEX = ?1");
            BenchStmt keys(db, "SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = ?1 ORDER BY ZE_POSITION");
            list.Int(1, d.schema);
            while (list.Step()) {
                const std::string name = list.ColumnText(1), owner = list.ColumnText(2);
                put(std::snprintf(line, sizeof line, "\n"));
                row.Int(1, static_cast<sqlite3_int64>(list.ColumnReal(0)));
                if (row.Step()) {
                    // The flag is inverted: a nonzero ZE_DUPLICATES gives CREATE INDEX, zero gives
                    // CREATE UNIQUE INDEX.
                    put(std::snprintf(line, sizeof line, "CREATE %sINDEX %s.%s\n",
                                      row.ColumnReal(2) != 0 ? "" : "UNIQUE ", owner.c_str(), name.c_str()));
                    put(std::snprintf(line, sizeof line, "     ON %s.%s\n", row.ColumnText(0).c_str(),
                                      row.ColumnText(1).c_str()));
                    // Steps to the end of the result, so that the statement is not left midway
                    // when the next index binds its id.
                    while (row.Step()) { }
                }
                keys.Int(1, static_cast<sqlite3_int64>(list.ColumnReal(0)));
                // Columns are collected first because the ending of a line depends on whether
                // another follows. Columns A, B and C print as "(A,", " B," and " C);", and a
                // single one as "(A);".
                std::vector<std::string> columns;
                while (keys.Step())
                    columns.push_back(keys.ColumnText(0));
                for (std::size_t c = 0; c < columns.size(); ++c)
                    put(std::snprintf(line, sizeof line, "        %s%s%s\n", c == 0 ? "(" : " ", columns[c].c_str(),
                                      c + 1 < columns.size() ? "," : ");"));
            }
            std::fclose(out);
        }
        {
            out = std::fopen((dir + "/DB_ts.sql").c_str(), "w");
            put(std::snprintf(line, sizeof line, "-- Tablespace changes\n"));
            // The left join keeps a tablespace that has no row in ZE_TABLESPACE. Values are read
            // by position, so the two storage columns must stay at 5 and 6.
            BenchStmt list(db,
                           "SELECT O.ZE_ID, O.ZE_NAME, O.ZE_STATUS, O.ZE_NUM_ATTR_01, O.ZE_NUM_ATTR_15, "
                           "T.ZE_RECOM_STORAGE_MINEXTENTS, T.ZE_RECOM_STORAGE_PCTINCREASE FROM ZE_OBJECT O LEFT "
                           "JOIN ZE_TABLESPACE T ON T.ZE_TABLESPACE = O.ZE_ID WHERE O.ZE_PARENT = ?1 AND O.ZE_TYPE = "
                           "500 ORDER BY O.ZE_NAME");
            BenchStmt files(db,
                            "SELECT ZE_STR_ATTR_07, ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND "
                            "ZE_TYPE = 501 ORDER BY ZE_POSITION");
            list.Int(1, d.database);
            while (list.Step()) {
                const std::string name = list.ColumnText(1);
                const long status = static_cast<long>(list.ColumnReal(2));
                put(std::snprintf(line, sizeof line, "\n"));
                // An altered tablespace takes five lines with its blank one, a created one with
                // two datafiles seven. At the default size that makes 1 + 250 * 5 + 250 * 7 =
                // 3,001 lines in this file.
                if ((status & 0x10) != 0) {
                    put(std::snprintf(line, sizeof line, "ALTER TABLESPACE %s\n", name.c_str()));
                    put(std::snprintf(line, sizeof line, "    DEFAULT STORAGE (\n"));
                    put(std::snprintf(line, sizeof line, "        MINEXTENTS %ld\n",
                                      static_cast<long>(list.ColumnReal(5))));
                    put(std::snprintf(line, sizeof line, "        PCTINCREASE %ld);\n",
                                      static_cast<long>(list.ColumnReal(6))));
                    // Skips the datafile query, which only the CREATE form needs.
                    continue;
                }
                put(std::snprintf(line, sizeof line, "CREATE TABLESPACE %s\n", name.c_str()));
                put(std::snprintf(line, sizeof line, "    DATAFILE\n"));
                files.Int(1, static_cast<sqlite3_int64>(list.ColumnReal(0)));
                std::vector<std::pair<std::string, long>> datafiles;
                while (files.Step())
                    datafiles.emplace_back(files.ColumnText(0), static_cast<long>(files.ColumnReal(1)));
                // The stored size is doubled for the K figure, so 5120 prints as SIZE 10240K. A
                // comma follows every datafile but the last.
                for (std::size_t f = 0; f < datafiles.size(); ++f)
                    put(std::snprintf(line, sizeof line, "        '%s' SIZE %ldK%s\n", datafiles[f].first.c_str(),
                                      2 * datafiles[f].second, f + 1 < datafiles.size() ? "," : ""));
                put(std::snprintf(line, sizeof line, "    ONLINE\n"));
                put(std::snprintf(line, sizeof line, "    PERMANENT;\n"));
            }
            std::fclose(out);
        }
        {
            out = std::fopen((dir + "/DB_usr.sql").c_str(), "w");
            put(std::snprintf(line, sizeof line, "-- Database user changes\n"));
            BenchStmt list(db,
                           "SELECT ZE_ID, ZE_NAME, ZE_STATUS, ZE_STR_ATTR_01, ZE_STR_ATTR_02, ZE_STR_ATTR_03 FROM "
                           "ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = 506 ORDER BY ZE_NAME");
            BenchStmt quotas(db,
                             "SELECT ZE_NAME, ZE_NUM_ATTR_03 FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = 507 "
                             "ORDER BY ZE_POSITION");
            list.Int(1, d.database);
            while (list.Step()) {
                const std::string name = list.ColumnText(1);
                put(std::snprintf(line, sizeof line, "\n"));
                // The ALTER form prints the name from column 5, the CREATE form those from columns
                // 3 and 4. That is three lines against seven with two quotas, both counting the
                // blank one.
                if ((static_cast<long>(list.ColumnReal(2)) & 0x10) != 0) {
                    put(std::snprintf(line, sizeof line, "ALTER USER %s\n", name.c_str()));
                    put(std::snprintf(line, sizeof line, "    DEFAULT TABLESPACE %s;\n", list.ColumnText(5).c_str()));
                    continue;
                }
                put(std::snprintf(line, sizeof line, "CREATE USER %s\n", name.c_str()));
                put(std::snprintf(line, sizeof line, "    IDENTIFIED BY \"\"\n"));
                put(std::snprintf(line, sizeof line, "    DEFAULT TABLESPACE %s\n", list.ColumnText(3).c_str()));
                put(std::snprintf(line, sizeof line, "    TEMPORARY TABLESPACE %s\n", list.ColumnText(4).c_str()));
                quotas.Int(1, static_cast<sqlite3_int64>(list.ColumnReal(0)));
                std::vector<std::pair<std::string, long>> rows;
                while (quotas.Step())
                    rows.emplace_back(quotas.ColumnText(0), static_cast<long>(quotas.ColumnReal(1)));
                // The closing semicolon of CREATE USER comes from the last quota line, so a
                // created user needs at least one quota row.
                for (std::size_t q = 0; q < rows.size(); ++q) {
                    // A negative amount means no limit; others are doubled like the datafile
                    // sizes, so 512 prints as 1024K.
                    const std::string amount =
                        rows[q].second < 0 ? "UNLIMITED" : std::to_string(2 * rows[q].second) + "K";
                    put(std::snprintf(line, sizeof line, "    QUOTA %s ON %s%s\n", amount.c_str(),
                                      rows[q].first.c_str(), q + 1 < rows.size() ? "" : ";"));
                }
            }
            std::fclose(out);
        }
        sqlite3_close(db);
    }
    // The count restarts at zero in each pass, so it holds one pass's lines and can be multiplied
    // by the iterations.
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RawGenerateFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // The sizes are namespace-scope constants already computed by now, so ZEIM_INDEXES has to be
    // in the environment before the program starts.
    return BenchPaddedHeapMain(argc, argv);
}

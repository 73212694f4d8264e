// The KWF import and export: a workload definition of 10,000 requests (100
// transactions of 100, a 200-character statement over the schema's tables
// each) imported by ZEWK_Workload::Work_import_kwf, against a raw loop that
// prepares the same statements as the call interface translates them
// (sqlite3_prepare_v2 on a database holding the same tables) and writes the
// same ZE_OBJECT, ZE_SQL and ZE_REQUEST rows in one transaction; and the
// workload exported by ZEWK_Workload::Export, against a raw select of the
// same rows written with snprintf and fwrite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "cvn_dialect.h"
#include "zecn_column.h"
#include "zedb_txn.h"
#include "zetb_table.h"
#include "zewk_objects.h"

namespace {

long Requests()
{
    return BenchSmoke() ? 100 : 10000;
}

long Row(long parent, ze_type_t type, const char* name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name));
    o.Insert();
    return o.Id();
}

const struct {
    const char* name;
    const char* columns[4];
} kTables[] = {{"ORDERS", {"ORDER_ID", "CUSTOMER_ID", "STATUS", "TOTAL"}},
               {"ITEMS", {"ORDER_ID", "PRODUCT_ID", "QUANTITY", "PRICE"}},
               {"PRODUCTS", {"PRODUCT_ID", "NAME", "CATEGORY", "PRICE"}},
               {"CUSTOMERS", {"CUSTOMER_ID", "NAME", "COUNTRY", "CREDIT"}}};

std::string Text(long i)
{
    return "SELECT O.ORDER_ID, O.TOTAL, I.PRODUCT_ID, I.QUANTITY, I.PRICE FROM APP.ORDERS O, APP.ITEMS I "
           "WHERE I.ORDER_ID = O.ORDER_ID AND O.CUSTOMER_ID = " +
        std::to_string(i) + " AND O.STATUS IN (1, 2, 3) AND I.QUANTITY > " + std::to_string(i % 97) +
        " ORDER BY O.ORDER_ID DESC";
}

struct Fixture {
    BenchRepository repository{"zewk_import_bench_"};
    long session = 0;
    std::vector<std::string> texts;
    std::string kwf;

    Fixture()
    {
        session = Row(0, ZE_K_OBJ_TUNE_SESSION, "BENCH");
        const long database = Row(session, ZE_K_OBJ_DATABASE, "DB");
        const long schema = Row(database, ZE_K_OBJ_LSCHEMA, "APP");
        for (const auto& t : kTables) {
            ZETB_CvnTable table;
            table.Name(ZEST_String(t.name));
            table.Lschema(schema);
            table.Database(database);
            table.Lschema_name(ZEST_String("APP"));
            table.Default_lschema_name(ZEST_String("APP"));
            table.Cardinality(1000);
            for (const char* name : t.columns) {
                auto* c = new ZECN_CvnColumn;
                c->Name(ZEST_String(name));
                c->Cardinality(10);
                table.Columns().Append(c, ZELI_REFERENCE);
            }
            table.Insert();
            ZECN_Column::Purge_list(table.Columns());
        }
        const long n = Requests();
        std::string text = "APPLICATION APPL;\nBUSINESS_UNIT PROG;\n";
        for (long i = 0; i < n; ++i) {
            texts.push_back(Text(i));
            if (i % 100 == 0)
                text += "TRANSACTION T" + std::to_string(i / 100) + " FREQUENCY 2;\n";
            text += "REQUEST R" + std::to_string(i) + " FREQUENCY 3\n" + texts.back() + ";\n";
        }
        kwf = repository.dir + "/bench.kwf";
        std::ofstream(kwf) << text;
    }

    ~Fixture() { std::remove(kwf.c_str()); }

    void Clear() const
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_OBJECT WHERE ZE_TYPE BETWEEN 701 AND 704"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_REQUEST"), nullptr);
        txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL"), nullptr);
        txn.Commit();
    }

    void Import() const
    {
        ZEWK_Workload w;
        w.Id(session);
        w.Parent(session);
        w.Mod(ZEOB_K_MOD_REPLACE);
        w.Work_import_kwf(ZEST_String(kwf.c_str()), 1);
    }
};

Fixture& The_fixture()
{
    static Fixture fixture;
    return fixture;
}

void No_op(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

void BM_KwfImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        f.Import();
    }
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_KwfImport)->Unit(benchmark::kMillisecond);

// The reference: each text translated and prepared on an engine database
// with the same tables, then the rows the import writes (an object row per
// application, program, transaction and request, a statement row, a
// request row), one transaction.
void BM_RawImport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    sqlite3* engine = nullptr;
    sqlite3_open(":memory:", &engine);
    for (const char* helper : {"cvn_numchk", "cvn_num", "cvn_add", "cvn_sub", "cvn_concat", "cvn_raise"})
        sqlite3_create_function_v2(engine, helper, -1, SQLITE_UTF8, nullptr, No_op, nullptr, nullptr, nullptr);
    for (const auto& t : kTables) {
        std::string ddl = std::string("CREATE TABLE ") + t.name + " (";
        for (int c = 0; c < 4; ++c)
            ddl += std::string(c > 0 ? ", " : "") + t.columns[c] + " NUMBER";
        sqlite3_exec(engine, (ddl + ")").c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* sql = nullptr;
    sqlite3_stmt* object = nullptr;
    sqlite3_stmt* request = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
                       "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (?,?,1,0,'',?,?,?,0)",
                       -1, &sql, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_01, ZE_NUM_ATTR_02, "
                       "ZE_NUM_ATTR_04) VALUES (?,?,?,?,5,3,?)",
                       -1, &object, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ZE_REQUEST (ZE_TUNE, ZE_REQUEST, ZE_IMP, ZE_FREQ, ZE_ABS_IMP, ZE_ABS_FREQ, "
                       "ZE_SQL_ID) VALUES (?,?,5,3,5.0,3.0,?)",
                       -1, &request, nullptr);
    if (sql == nullptr || object == nullptr || request == nullptr)
        std::abort();
    const auto done = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            std::abort();
    };
    long next_id = 1000000;
    const auto insert_object = [&](long parent, long type, const std::string& name, long statement) {
        const long id = ++next_id;
        sqlite3_bind_int64(object, 1, id);
        sqlite3_bind_int64(object, 2, parent);
        sqlite3_bind_int64(object, 3, type);
        sqlite3_bind_text(object, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(object, 5, statement);
        done(object);
        return id;
    };
    for (auto _ : state) {
        state.PauseTiming();
        f.Clear();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const long application = insert_object(f.session, 701, "APPL", 0);
        const long program = insert_object(application, 702, "PROG", 0);
        long transaction = 0;
        for (long i = 0; i < Requests(); ++i) {
            if (i % 100 == 0)
                transaction = insert_object(program, 703, "T" + std::to_string(i / 100), 0);
            const std::string& text = f.texts[static_cast<std::size_t>(i)];
            CVN_Translation tr;
            std::string error;
            if (CVN_TranslateSql(text, &tr, &error) == 0 && !tr.statements.empty()) {
                std::vector<std::string> names;
                for (const CVN_NameRef& name : tr.names)
                    names.push_back(name.name);
                const std::string translated = CVN_StatementText(tr, tr.statements.size() - 1, {}, names);
                sqlite3_stmt* stmt = nullptr;
                sqlite3_prepare_v2(engine, translated.c_str(), -1, &stmt, nullptr);
                sqlite3_finalize(stmt);
            }
            const ZEST_String hashed(text.c_str());
            const long statement = ++next_id;
            sqlite3_bind_int64(sql, 1, statement);
            sqlite3_bind_int64(sql, 2, static_cast<int64_t>(text.size()));
            sqlite3_bind_int64(sql, 3, static_cast<uint32_t>(hashed.ComputeHash()));
            sqlite3_bind_text(sql, 4, text.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(sql, 5, f.session);
            done(sql);
            const long id = insert_object(transaction, 704, "R" + std::to_string(i), statement);
            sqlite3_bind_int64(request, 1, f.session);
            sqlite3_bind_int64(request, 2, id);
            sqlite3_bind_int64(request, 3, statement);
            done(request);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* s : {sql, object, request})
        sqlite3_finalize(s);
    sqlite3_close(db);
    sqlite3_close(engine);
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_RawImport)->Unit(benchmark::kMillisecond);

void BM_KwfExport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    f.Clear();
    f.Import();
    const std::string out = f.repository.dir + "/export.kwf";
    for (auto _ : state) {
        ZEWK_Workload w;
        w.Id(f.session);
        w.Export(ZEST_String(out.c_str()));
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_KwfExport)->Unit(benchmark::kMillisecond);

// The reference: the requests' rows with their statements read in one
// select, each written as a request statement with snprintf and fwrite.
void BM_RawExport(benchmark::State& state)
{
    Fixture& f = The_fixture();
    f.Clear();
    f.Import();
    sqlite3* db = nullptr;
    if (sqlite3_open(f.repository.path.c_str(), &db) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT O.ZE_NAME, O.ZE_NUM_ATTR_01, O.ZE_NUM_ATTR_02, S.ZE_STATEMENT FROM ZE_OBJECT O, "
        "ZE_SQL S WHERE O.ZE_TYPE = 704 AND S.ZE_SQL_ID = O.ZE_NUM_ATTR_04 ORDER BY O.ZE_PARENT, O.ZE_ID",
        -1, &read, nullptr);
    if (read == nullptr)
        std::abort();
    const std::string out = f.repository.dir + "/raw.kwf";
    for (auto _ : state) {
        FILE* file = std::fopen(out.c_str(), "w");
        char buffer[4096];
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int n = std::snprintf(
                buffer, sizeof buffer, "\n    REQUEST '%s'\n        FREQUENCY %d\n        IMPORTANCE %d\n\n%s;\n\n",
                reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_int(read, 2),
                sqlite3_column_int(read, 1), reinterpret_cast<const char*>(sqlite3_column_text(read, 3)));
            std::fwrite(buffer, 1, static_cast<std::size_t>(n), file);
        }
        sqlite3_reset(read);
        std::fclose(file);
    }
    std::remove(out.c_str());
    sqlite3_finalize(read);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * Requests());
}
BENCHMARK(BM_RawExport)->Unit(benchmark::kMillisecond);

}  // namespace

ZE_BENCH_MAIN();

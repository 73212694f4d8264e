// What the workload benchmarks share: the schema their statements read
// (schema APP of database DB of session BENCH: tables of four columns), and
// the pieces of their raw loops: an engine database holding the same
// tables, on which each text is prepared as the call interface translates
// it, and the object rows of a workload written with one prepared insert.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_repository.h"
#include "cvn_dialect.h"
#include "zecn_column.h"
#include "zedb_txn.h"
#include "zetb_table.h"

struct BenchWorkloadTable {
    const char* name;
    const char* columns[4];
};

// The tables; a benchmark takes the first n of them.
inline constexpr BenchWorkloadTable kBenchWorkloadTables[] = {
    {"ORDERS", {"ORDER_ID", "CUSTOMER_ID", "STATUS", "TOTAL"}},
    {"ITEMS", {"ORDER_ID", "PRODUCT_ID", "QUANTITY", "PRICE"}},
    {"PRODUCTS", {"PRODUCT_ID", "NAME", "CATEGORY", "PRICE"}},
    {"CUSTOMERS", {"CUSTOMER_ID", "NAME", "COUNTRY", "CREDIT"}},
};

// Session BENCH with database DB and schema APP holding the first `tables`
// tables (1,000 rows, 10 distinct values in each column).
struct BenchWorkloadSchema {
    long session = 0, database = 0, schema = 0;

    explicit BenchWorkloadSchema(std::size_t tables)
    {
        session = BenchRow(0, ZE_K_OBJ_TUNE_SESSION, "BENCH");
        database = BenchRow(session, ZE_K_OBJ_DATABASE, "DB");
        schema = BenchRow(database, ZE_K_OBJ_LSCHEMA, "APP");
        for (std::size_t i = 0; i < tables; ++i) {
            const BenchWorkloadTable& t = kBenchWorkloadTables[i];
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
    }
};

// Removes every application, program, transaction and request with their
// request and statement rows and the statements' kept layouts (between two
// measured runs).
inline void BenchClearWorkload()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(ZEST_String("DELETE FROM ZE_OBJECT WHERE ZE_TYPE BETWEEN 701 AND 704"), nullptr);
    txn.ExecuteSql(ZEST_String("DELETE FROM ZE_REQUEST"), nullptr);
    txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL"), nullptr);
    txn.ExecuteSql(ZEST_String("DELETE FROM ZE_SQL_LAYOUT"), nullptr);
    txn.Commit();
}

// The engine database of a raw loop: in memory, with the helper functions
// the translations call (as no-ops) and the first `tables` tables, their
// columns NUMBER.
class BenchWorkloadEngine {
public:
    explicit BenchWorkloadEngine(std::size_t tables)
    {
        sqlite3_open(":memory:", &m_db);
        for (const char* helper : {"cvn_numchk", "cvn_num", "cvn_add", "cvn_sub", "cvn_concat", "cvn_raise"})
            sqlite3_create_function_v2(m_db, helper, -1, SQLITE_UTF8, nullptr, No_op, nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < tables; ++i) {
            const BenchWorkloadTable& t = kBenchWorkloadTables[i];
            std::string ddl = std::string("CREATE TABLE ") + t.name + " (";
            for (int c = 0; c < 4; ++c)
                ddl += std::string(c > 0 ? ", " : "") + t.columns[c] + " NUMBER";
            sqlite3_exec(m_db, (ddl + ")").c_str(), nullptr, nullptr, nullptr);
        }
    }
    ~BenchWorkloadEngine() { sqlite3_close(m_db); }
    BenchWorkloadEngine(const BenchWorkloadEngine&) = delete;
    BenchWorkloadEngine& operator=(const BenchWorkloadEngine&) = delete;

    // Translates text as the call interface does and prepares its last
    // statement; true when it prepared.
    bool Prepare(const std::string& text)
    {
        CVN_Translation tr;
        std::string error;
        if (CVN_TranslateSql(text, &tr, &error) != 0 || tr.statements.empty())
            return false;
        std::vector<std::string> names;
        for (const CVN_NameRef& name : tr.names)
            names.push_back(name.name);
        const std::string translated = CVN_StatementText(tr, tr.statements.size() - 1, {}, names);
        sqlite3_stmt* stmt = nullptr;
        const bool prepared = sqlite3_prepare_v2(m_db, translated.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
        sqlite3_finalize(stmt);
        return prepared;
    }

private:
    static void No_op(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); }

    sqlite3* m_db = nullptr;
};

// Runs a prepared insert or update once and resets it; any result but
// SQLITE_DONE ends the program.
inline void BenchDone(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        std::abort();
}

// The object rows of a workload (applications, programs, transactions,
// requests) with importance 5, a frequency and a statement id; the ids
// (objects' and statements') counted up from 1,000,001.
class BenchWorkloadObjects {
public:
    explicit BenchWorkloadObjects(sqlite3* repository)
    {
        sqlite3_prepare_v2(repository,
                           "INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME, ZE_NUM_ATTR_01, "
                           "ZE_NUM_ATTR_02, ZE_NUM_ATTR_04) VALUES (?,?,?,?,5,?,?)",
                           -1, &m_insert, nullptr);
        if (m_insert == nullptr)
            std::abort();
    }
    ~BenchWorkloadObjects() { sqlite3_finalize(m_insert); }
    BenchWorkloadObjects(const BenchWorkloadObjects&) = delete;
    BenchWorkloadObjects& operator=(const BenchWorkloadObjects&) = delete;

    long Next_id() { return ++m_next; }

    // Inserts the row; its id.
    long Insert(long parent, long type, const std::string& name, long frequency, long statement)
    {
        const long id = Next_id();
        sqlite3_bind_int64(m_insert, 1, id);
        sqlite3_bind_int64(m_insert, 2, parent);
        sqlite3_bind_int64(m_insert, 3, type);
        sqlite3_bind_text(m_insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_insert, 5, frequency);
        sqlite3_bind_int64(m_insert, 6, statement);
        BenchDone(m_insert);
        return id;
    }

private:
    sqlite3_stmt* m_insert = nullptr;
    long m_next = 1000000;
};

// Test environment of the schema objects: the object model's repository
// test environment with a control row and the rows a schema object hangs
// under (tuning session, database, schema OE, table ORDERS), the same on the
// demo repository with the demo instance as the target, and that demo
// repository emptied of the schema for tests that collect it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "../../core/tests/zeob_test_env.h"
#include "../../tests/shared/zeobj_demo_env.h"
#include "zeco_target.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zeut_workbench.h"

// A small schema NEW_OE as definition-file statements: an index cluster,
// a table with a primary key, a clustered table, a view, an index with a
// descending column, a sequence, a function and a synonym.
inline const char* zesc_small_schema()
{
    return R"(CREATE CLUSTER NEW_OE.CL (K NUMBER(6)) SIZE 2 K INDEX;
CREATE TABLE NEW_OE.ORDERS (ORDER_ID NUMBER(12) CONSTRAINT ORDERS_PK PRIMARY KEY,
  CUSTOMER_ID NUMBER(6) NOT NULL, NOTE VARCHAR2(200)) TABLESPACE USERS;
CREATE TABLE NEW_OE.ITEMS (K NUMBER(6), QTY NUMBER) CLUSTER NEW_OE.CL (K);
CREATE VIEW NEW_OE.BIG_ORDERS (ID) AS SELECT ORDER_ID FROM NEW_OE.ORDERS WHERE CUSTOMER_ID > 10;
CREATE INDEX NEW_OE.ORDERS_CUST ON NEW_OE.ORDERS (CUSTOMER_ID DESC);
CREATE SEQUENCE NEW_OE.ORDER_SEQ INCREMENT BY 1;
CREATE FUNCTION NEW_OE.TOTAL;
CREATE SYNONYM NEW_OE.O FOR NEW_OE.ORDERS;
)";
}

// The rows of a session "S1", its database "DB", the schema "OE" and its
// table "ORDERS".
struct SchemaRows {
    long session = -999, database = -999, schema = -999, table = -999;

    void Make()
    {
        session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
        schema = zeob_insert_row(database, ZE_K_OBJ_LSCHEMA, "OE");
        table = zeob_insert_row(schema, ZE_K_OBJ_TABLE, "ORDERS");
    }
};

class SchemaTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_rows.Make();
    }

    static long Count(const std::string& table, const std::string& where)
    {
        return Number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    SchemaRows m_rows;
};

// SchemaTest with a private directory for the definition files a test
// writes, removed with everything in it after the test; pending messages are
// purged.
class SchemaFileTest : public SchemaTest {
protected:
    explicit SchemaFileTest(const std::string& prefix) : m_file_scratch(prefix), m_dir(m_file_scratch.Path()) { }

    void TearDown() override
    {
        ZEMM_Message::Purge();
        SchemaTest::TearDown();
    }

    // Writes text as the file name in the test's directory; its path.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path) << text;
        return path.string();
    }

    ZeScratchDir m_file_scratch;
    std::filesystem::path m_dir;
};

class SchemaDemoTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        m_rows.Make();
    }

    SchemaRows m_rows;
};

// SchemaDemoTest whose database holds only what a test collects (no schema
// row, no table), with the demo instance open as the target; the progress
// hook, the cancel flag and pending messages are cleared after each test.
class SchemaTargetTest : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID IN (" + Id(m_rows.table) + ", " + Id(m_rows.schema) + ")");
        m_target.Open(ZEST_String(DemoConnect().c_str()));
    }
    void TearDown() override
    {
        zeut_set_wip(nullptr);
        zeut_clear_ctrl_c();
        ZEMM_Message::Purge();
        m_target.Close();
        SchemaDemoTest::TearDown();
    }

    static std::string Id(long id) { return std::to_string(id); }

    ZECO_TargetSession m_target;
};

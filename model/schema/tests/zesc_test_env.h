// Test environment of the schema objects: the object model's repository
// test environment with a control row and the rows a schema object hangs
// under (tuning session, database, schema OE, table ORDERS), and the same
// on the demo repository with the demo instance as the target.
#pragma once

#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "../../tests/shared/zeobj_demo_env.h"
#include "zeob_base.h"
#include "zeob_types.h"

// A plain row of the type under parent; returns its id.
inline long zesc_insert_row(long parent, ze_type_t type, const char* name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name));
    o.Insert();
    return o.Id();
}

// The rows of a session "S1", its database "DB", the schema "OE" and its
// table "ORDERS".
struct SchemaRows {
    long session = -999, database = -999, schema = -999, table = -999;

    void Make()
    {
        session = zesc_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        database = zesc_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
        schema = zesc_insert_row(database, ZE_K_OBJ_LSCHEMA, "OE");
        table = zesc_insert_row(schema, ZE_K_OBJ_TABLE, "ORDERS");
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

class SchemaDemoTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        m_rows.Make();
    }

    SchemaRows m_rows;
};

// Tables and views as statements: CREATE TABLE with its items one per line
// and its physical attributes or CLUSTER clause, ALTER with MODIFY and ADD,
// DROP, nothing when nothing is due; CREATE VIEW with its columns and the
// query as stored; hostile names quoted; the volume statement; the walks
// that write a schema's tables to a definition and a volume file.
#include <gtest/gtest.h>

#include <string>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zewr_report_writer.h"

namespace {

constexpr long kCreate = 0x8, kAlter = 0x10, kDrop = 0x20;

ZECN_CvnColumn* Column(const char* name, long size, long cluster_position = 0)
{
    auto* c = new ZECN_CvnColumn;
    c->Name(ZEST_String(name));
    c->Datatype(ZECN_VARCHAR2);
    c->Size(size);
    c->Cluster_position(cluster_position);
    return c;
}

ZECT_CvnConstraint* PrimaryKey(const char* name, const char* column)
{
    auto* k = new ZECT_CvnConstraint;
    k->Name(ZEST_String(name));
    k->Constraint_type(ZECT_PRIMARY);
    auto* key = new ZECT_Constraint_column;
    key->Column_name(ZEST_String(column));
    k->Columns().Append(key, ZELI_REFERENCE);
    return k;
}

// Makes t the table OE.ORDERS with the status; columns and constraints as
// asked (a copy of a table has no children: the tests fill their own).
void Table(ZETB_CvnTable& t, long status, bool children)
{
    t.Name(ZEST_String("ORDERS"));
    t.Lschema_name(ZEST_String("OE"));
    t.Status(status);
    if (children) {
        t.Columns().Append(Column("ORDER_ID", 10), ZELI_REFERENCE);
        t.Columns().Append(Column("STATUS", 8), ZELI_REFERENCE);
        t.Constraints().Append(PrimaryKey("ORDERS_PK", "ORDER_ID"), ZELI_REFERENCE);
    }
}

std::string Ddl(ZETB_CvnTable& t)
{
    ZEST_String text(ZEST_BufferSize(2048));
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
    if (t.Table_type() == ZETB_TABLE)
        t.FormatTable(text);
    else
        t.FormatView(text);
    return std::string(text.View());
}

std::string Pad(const char* name, size_t width)
{
    std::string s(name);
    s.resize(std::max(width, s.size()), ' ');
    return s;
}

}  // namespace

class TableDdlTest : public SchemaTest {
protected:
    void TearDown() override
    {
        ZEMM_Message::Purge();
        SchemaTest::TearDown();
    }
};

TEST_F(TableDdlTest, CreateWritesTheItemsOnePerLineThenThePhysicalAttributes)
{
    ZETB_CvnTable t;
    Table(t, kCreate, true);
    t.Pctfree(10);
    t.Initrans(2);
    t.Tablespace_name(ZEST_String("USERS"));
    EXPECT_EQ(Ddl(t),
              "\nCREATE TABLE OE.ORDERS\n   (" + Pad("ORDER_ID", 40) + "VARCHAR2(10),\n    " + Pad("STATUS", 40) +
                  "VARCHAR2(8),\n    CONSTRAINT ORDERS_PK\n        PRIMARY KEY (ORDER_ID))\n"
                  "    PCTFREE 10\n    INITRANS 2\n    TABLESPACE USERS;");

    // Without items: the CREATE line, then the attributes.
    ZETB_CvnTable bare;
    Table(bare, kCreate, false);
    bare.Maxtrans(255);
    EXPECT_EQ(Ddl(bare), "\nCREATE TABLE OE.ORDERS\n    MAXTRANS 255;");
}

TEST_F(TableDdlTest, AClusteredTableNamesItsKeyInClusterOrderAndNoPhysicalAttributes)
{
    ZETB_CvnTable t;
    Table(t, kCreate, false);
    t.Columns().Append(Column("B", 4, 2), ZELI_REFERENCE);
    t.Columns().Append(Column("A", 4, 1), ZELI_REFERENCE);
    t.Columns().Append(Column("C", 4, 0), ZELI_REFERENCE);
    t.Cluster_name(ZEST_String("ORDER_CLUSTER"));
    t.Cluster_schema_name(ZEST_String("OE"));
    t.Cluster_column_count(2);
    t.Pctfree(10);
    t.Tablespace_name(ZEST_String("USERS"));
    const std::string text = Ddl(t);
    EXPECT_NE(text.find("VARCHAR2(4))\n    CLUSTER OE.ORDER_CLUSTER(A, B);"), std::string::npos) << text;
    EXPECT_EQ(text.find("PCTFREE"), std::string::npos) << text;
    EXPECT_EQ(text.find("TABLESPACE"), std::string::npos) << text;

    // A key position without its column: no statement, a message naming the
    // table.
    t.Cluster_column_count(3);
    EXPECT_EQ(Ddl(t), "");
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7807);
}

TEST_F(TableDdlTest, AlterDropAndNothing)
{
    struct Case {
        long status;
        bool children;
        long pctfree;
        std::string expected;
    } cases[] = {
        // ALTER: the changed columns under MODIFY, the constraints under ADD.
        {kAlter, true, 20,
         "\nALTER TABLE OE.ORDERS\n   MODIFY (" + Pad("ORDER_ID", 40) + ",\n           " + Pad("STATUS", 40) +
             ")\n   ADD (CONSTRAINT ORDERS_PK\n            PRIMARY KEY (ORDER_ID))\n    PCTFREE 20;"},
        // ALTER with nothing to change: no statement.
        {kAlter, false, -999, ""},
        // DROP writes no columns even when the table holds them.
        {kDrop, true, 20, "\nDROP TABLE OE.ORDERS;"},
        // No action.
        {0, true, 20, ""},
        {kCreate | kDrop, true, 20, ""},
    };
    for (const Case& c : cases) {
        ZETB_CvnTable t;
        Table(t, c.status, c.children);
        t.Pctfree(c.pctfree);
        EXPECT_EQ(Ddl(t), c.expected) << c.status;
    }
}

TEST_F(TableDdlTest, ViewsAndHostileNames)
{
    ZETB_CvnTable v;
    v.Table_type(ZETB_VIEW);
    v.Name(ZEST_String("ORDER_SUMMARY"));
    v.Lschema_name(ZEST_String("OE"));
    v.Status(kCreate);
    v.Columns().Append(Column("ORDER_ID", 10), ZELI_REFERENCE);
    v.Columns().Append(Column("order total", 10), ZELI_REFERENCE);
    const std::string query =
        "SELECT ORDER_ID, SUM(UNIT_PRICE * QUANTITY) FROM OE.ORDER_ITEMS GROUP BY ORDER_ID HAVING COUNT(*) > 1";
    v.View(ZEST_String(query.c_str()));
    EXPECT_EQ(Ddl(v), "\nCREATE VIEW OE.ORDER_SUMMARY\n    (ORDER_ID,\"order total\")\n    AS " + query + ";");
    v.Status(kAlter);
    EXPECT_EQ(Ddl(v), "");
    v.Status(kDrop);
    EXPECT_EQ(Ddl(v), "\nDROP VIEW OE.ORDER_SUMMARY;");

    ZETB_CvnTable hostile;
    Table(hostile, kDrop, false);
    hostile.Name(ZEST_String("x\"; DROP TABLE y"));
    EXPECT_EQ(Ddl(hostile), "\nDROP TABLE OE.\"x\"\"; DROP TABLE y\";");
}

TEST_F(TableDdlTest, TheWalksWriteTheSchemasStatementsAndVolumes)
{
    ZETB_CvnTable t;
    Table(t, kCreate, true);
    t.Lschema(m_rows.schema);
    t.Database(m_rows.database);
    t.Name(ZEST_String("LINES"));
    t.Cardinality(1000);
    t.Insert();
    t.Update_cardinality();
    ZETB_CvnTable v;
    v.Table_type(ZETB_VIEW);
    v.Name(ZEST_String("V1"));
    v.Lschema(m_rows.schema);
    v.Lschema_name(ZEST_String("OE"));
    v.Status(kCreate);
    v.View(ZEST_String("SELECT 1 FROM DUAL"));
    v.Insert();
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 8 WHERE ZE_PARENT = " + std::to_string(m_rows.schema) + " AND ZE_TYPE = 401");
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_rows.table));

    auto write = [&](bool volumes) {
        const std::string path = m_dir + "/walk.sql";
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 1, ZEWR_FLAG_CONTINUOUS);
        writer.Open();
        ZETB_CvnTable loader;
        loader.Lschema(m_rows.schema);
        loader.Mod(ZEOB_K_MOD_DEPENDENTS);
        if (volumes)
            loader.ExportRepositoryTableStats(writer);
        else
            loader.ExportRepositoryTables(writer);
        writer.Close();
        return ReadFile(path);
    };
    const std::string ddl = write(false);
    EXPECT_NE(ddl.find("CREATE TABLE OE.LINES\n   (" + Pad("ORDER_ID", 40) + "VARCHAR2(10),"), std::string::npos)
        << ddl;
    // The query rebuilt from its parse tree, one clause a line.
    EXPECT_NE(ddl.find("CREATE VIEW OE.V1\n    AS SELECT 1\n    FROM DUAL;"), std::string::npos) << ddl;
    EXPECT_LT(ddl.find("LINES"), ddl.find("V1"));

    const std::string volumes = write(true);
    EXPECT_NE(volumes.find("    TABLE " + Pad("LINES", 40) + " CARDINALITY (1000)\n       (" + Pad("ORDER_ID", 43) +
                           "CARDINALITY (0),\n        " + Pad("STATUS", 43) + "CARDINALITY (0));"),
              std::string::npos)
        << volumes;
    EXPECT_EQ(volumes.find("V1"), std::string::npos) << volumes;
}

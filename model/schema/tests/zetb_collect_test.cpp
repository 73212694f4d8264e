// Table collection from the demo instance (ANALYZE runs on the test's own
// copy): a new table with its definition,
// children, ANALYZE statistics and indexes; a stored table re-collected as
// an update; a view's long query re-formatted from its parse tree; a table
// gone from the dictionary; every table and view of an owner with the
// repository's interval commits; the owner's listing for the collection
// driver, directly and through the link; the schema's tables loaded back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "zeco_services.h"
#include "zeco_target.h"
#include "zedm_nodes.h"
#include "zemm_message.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zeut_workbench.h"

class TableCollectTest : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        // The schema holds only what the tests collect.
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_rows.table));
        m_target.Open(ZEST_String(DemoConnect().c_str()));
    }
    void TearDown() override
    {
        m_target.Close();
        SchemaDemoTest::TearDown();
    }

    ZETB_CvnTable Template(const char* name, ZELS_CollectWord flags)
    {
        ZETB_CvnTable t;
        t.Name(ZEST_String(name));
        t.Lschema(m_rows.schema);
        t.Database(m_rows.database);
        t.Lschema_name(ZEST_String("OE"));
        t.Default_lschema_name(ZEST_String("OE"));
        t.Status(0x801);
        t.Flags(flags);
        t.Mod(ZEOB_K_MOD_DEPENDENTS);
        return t;
    }

    long TableId(const char* name)
    {
        return Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_PARENT = " +
                      std::to_string(m_rows.schema) + " AND ZE_NAME = '" + name + "'");
    }

    // The repository rows that belong to table id: its object and table rows,
    // its children's objects and their family rows (columns, constraints with
    // their columns, indexes with their key columns).
    static long OwnedRows(const std::string& id)
    {
        const std::string children = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + id;
        // A key's own index is stored before its table has an id (ZE_TABLE
        // 0): it is the table's by name.
        const std::string indexes = "SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_TABLE = " + id +
            " OR ZE_TABLE_NAME = (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = " + id +
            ") AND ZE_LSCHEMA = (SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = " + id + ")";
        const std::string constraints = "SELECT ZE_CONSTRAINT FROM ZE_CONSTRAINT WHERE ZE_TABLE = " + id;
        return Number("SELECT (SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + id + " OR ZE_PARENT = " + id +
                      " OR ZE_ID IN (" + indexes + ")) + (SELECT COUNT(*) FROM ZE_TABLE WHERE ZE_TABLE = " + id +
                      ") + (SELECT COUNT(*) FROM ZE_COLUMN WHERE ZE_COLUMN IN (" + children +
                      ")) + (SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_INDEX IN (" + indexes + ")" +
                      ") + (SELECT COUNT(*) FROM ZE_INDEX_COLUMN WHERE ZE_INDEX IN (" + indexes +
                      ")) + (SELECT COUNT(*) FROM ZE_CONSTRAINT WHERE ZE_TABLE = " + id +
                      ") + (SELECT COUNT(*) FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT IN (" + constraints + "))");
    }

    ZECO_TargetSession m_target;
};

TEST_F(TableCollectTest, ANewTableComesWithDefinitionChildrenStatisticsAndIndexes)
{
    ZETB_CvnTable t = Template("ORDER_ITEMS", ZELS_W_ANALYZE | ZELS_W_COMPUTE);
    t.Collect();
    const long id = TableId("ORDER_ITEMS");
    ASSERT_GT(id, 0);
    const std::string table = std::to_string(id);
    // Definition (statistics were asked for, the table was new).
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + table) & 0x4000, 0x4000);
    EXPECT_EQ(Number("SELECT ZE_NUM_01 FROM ZE_TABLE WHERE ZE_TABLE = " + table), 1);  // INITRANS
    EXPECT_EQ(Number("SELECT ZE_NUM_03 FROM ZE_TABLE WHERE ZE_TABLE = " + table), 10);  // PCTFREE
    EXPECT_NE(Text("SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + table), "");  // tablespace
    // In no cluster: the dictionary's NULL cluster name is stored empty, not
    // as the missing text (an empty text reads back as missing, so the row
    // is counted).
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + table +
                     " AND (ZE_STR_ATTR_03 IS NULL OR ZE_STR_ATTR_03 = '')"),
              1);
    // Columns in column order, the keys (no check constraint), the indexes
    // of the table that back no key.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME, ',') FROM (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND "
                   "ZE_PARENT = " +
                   table + " ORDER BY ZE_POSITION)"),
              "ORDER_ID,LINE_ITEM_ID,PRODUCT_ID,UNIT_PRICE,QUANTITY");
    EXPECT_GE(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_PARENT = " + table), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 403 AND ZE_NAME = 'ORDER_ITEMS_QUANTITY_CK'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_TABLE_NAME = 'ORDER_ITEMS'"),
              Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408"));
    // ANALYZE ran on the copy: the row count is the table's.
    EXPECT_GT(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + table), 0);
    EXPECT_GT(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + table), 0);  // AVG_ROW_LEN
}

TEST_F(TableCollectTest, AStoredTableIsRecollectedAsAnUpdate)
{
    ZETB_CvnTable first = Template("ORDERS", ZELS_W_TABLES);
    first.Collect();
    const long id = TableId("ORDERS");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(id)), 1);
    ASSERT_GT(id, 0);
    const long column = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_NAME = 'ORDER_ID' AND "
                               "ZE_PARENT = " +
                               std::to_string(id));
    Sql("UPDATE ZE_TABLE SET ZE_NUM_03 = 55 WHERE ZE_TABLE = " + std::to_string(id));
    // Definition and statistics again, without replace: no duplicate, the
    // ids stay, the definition is the dictionary's again.
    ZETB_CvnTable again = Template("ORDERS", ZELS_W_TABLES | ZELS_W_ANALYZE | ZELS_W_COMPUTE);
    again.Collect();
    EXPECT_EQ(TableId("ORDERS"), id);
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_NAME = 'ORDER_ID' AND ZE_PARENT = " +
                     std::to_string(id)),
              column);
    EXPECT_EQ(Number("SELECT ZE_NUM_03 FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(id)), 10);
    EXPECT_GT(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408"),
              Number("SELECT COUNT(DISTINCT ZE_NAME) FROM ZE_OBJECT WHERE ZE_TYPE = 408"));
    // With replace: a new table.
    ZETB_CvnTable replaced = Template("ORDERS", ZELS_W_TABLES);
    replaced.Mod(ZEOB_K_MOD_DEPENDENTS | ZEOB_K_MOD_REPLACE);
    replaced.Collect();
    EXPECT_NE(TableId("ORDERS"), id);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(column)), 0);
}

TEST_F(TableCollectTest, AViewsQueryIsStoredAsRebuiltFromItsParseTree)
{
    ZETB_CvnTable t = Template("ORDER_TOTALS", ZELS_W_ANALYZE);
    t.Collect();
    const long id = TableId("ORDER_TOTALS");
    ASSERT_GT(id, 0);
    ZETB_CvnTable view;
    view.Table(id);
    view.Select(0, 0);
    EXPECT_EQ(view.Table_type(), ZETB_VIEW);
    ASSERT_GT(view.View_id(), 0);
    const std::string text(view.View().View());
    EXPECT_EQ(text.find("SELECT"), 0u) << text;
    EXPECT_NE(text.find("SUM"), std::string::npos) << text;
    EXPECT_EQ(text.find(";"), std::string::npos) << text;
    // No statistics and no ANALYZE for a view.
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(id)), 0);

    // The long query (4,131 characters in the dictionary, its lines indented)
    // is stored as rebuilt from its parse tree: no right margin, a clause a
    // line.
    ZETB_CvnTable bands = Template("CUSTOMER_CREDIT_BANDS", {});
    bands.Collect();
    ZETB_CvnTable stored;
    stored.Table(TableId("CUSTOMER_CREDIT_BANDS"));
    stored.Select(0, 0);
    const std::string long_text(stored.View().View());
    EXPECT_EQ(long_text.rfind("SELECT CUSTOMER_ID, DECODE(SIGN(CREDIT_LIMIT - 1000), 1, 'credit above 1000',", 0), 0u)
        << long_text;
    EXPECT_EQ(long_text.find("\n  DECODE"), std::string::npos);
    EXPECT_NE(long_text.find("CREDIT_BAND_40\n    FROM OE.CUSTOMERS"), std::string::npos);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(TableCollectTest, ATableGoneFromTheDictionaryIsRefused)
{
    ZETB_CvnTable t = Template("NO_SUCH_TABLE", ZELS_W_TABLES);
    t.Table_type(ZETB_TABLE);
    try {
        t.Collect();
        ADD_FAILURE() << "collected";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7053);
    }
    ClearMessages();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401"), 0);
}

TEST_F(TableCollectTest, AnOwnersTablesAndViewsWithIntervalCommits)
{
    setenv("commit_interval", "3", 1);
    // ANALYZE ... ESTIMATE STATISTICS SAMPLE <analysis_row_limit> ROWS on
    // every table, quoted names too.
    ZETB_CvnTable t = Template("-", ZELS_W_TABLES | ZELS_W_ANALYZE);
    t.CollectTargetTables();
    unsetenv("commit_interval");
    m_target.Close();
    const long objects = [] {
        ZECO_TargetSession again;
        again.Open(ZEST_String(DemoConnect().c_str()));
        ZEDB_ReadOnlyTargetTxn txn;
        ZEVA_Int n(0);
        txn.Select(ZEST_String("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'OE' AND OBJECT_TYPE IN "
                               "('TABLE', 'VIEW')"),
                   nullptr, ZEDB_Values{&n});
        txn.Commit();
        return static_cast<long>(n.Int());
    }();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401"), objects);
    EXPECT_EQ(Number("SELECT MAX(ZE_POSITION) FROM ZE_OBJECT WHERE ZE_TYPE = 401"), objects - 1);
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(TableId("order notes"))), 40);

    // Loaded back from the repository, in name order, with their children.
    ZETB_CvnTable loader;
    loader.Lschema(m_rows.schema);
    loader.Mod(ZEOB_K_MOD_DEPENDENTS);
    ZELI_List list;
    loader.LoadRepositoryTables(list, 0);
    EXPECT_EQ(list.Count(), objects);
    long columns = 0;
    for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
        columns += static_cast<ZETB_CvnTable*>(e->Element())->Column_count();
    EXPECT_EQ(columns, Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 402"));
    ZETB_Table::Purge_list(list);
}

// A cancel while a table's indexes are collected (at ORDERS_STATUS_DATE_IX,
// the second non-key index of ORDERS, after ORDERS_DATE_IX) keeps every
// table committed before it and none of the rows of the table it stopped
// in: a table is committed whole, with its columns, keys and indexes.
TEST_F(TableCollectTest, ACancelInATablesIndexesKeepsTheTablesBeforeAndNothingOfThatTable)
{
    static bool s_cancelled = false;
    s_cancelled = false;
    zeut_set_wip([](const ZEST_String& text) {
        if (!s_cancelled && text.View() == "Collecting index OE.ORDERS_STATUS_DATE_IX ...") {
            s_cancelled = true;
            zeut_set_ctrl_c();
        }
    });
    ZETB_CvnTable t = Template("-", ZELS_W_TABLES);
    long status = 0;
    try {
        t.CollectTargetTables();
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    zeut_set_wip(nullptr);
    zeut_clear_ctrl_c();
    ClearMessages();
    ASSERT_TRUE(s_cancelled);
    EXPECT_EQ(status, 7011);
    const long before = [] {
        ZEDB_ReadOnlyTargetTxn txn;
        ZEVA_Int n(0);
        txn.Select(ZEST_String("SELECT COUNT(*) FROM SYS.DBA_OBJECTS WHERE OWNER = 'OE' AND OBJECT_TYPE IN ('TABLE', "
                               "'VIEW') AND OBJECT_NAME < 'ORDERS'"),
                   nullptr, ZEDB_Values{&n});
        txn.Commit();
        return static_cast<long>(n.Int());
    }();
    EXPECT_GT(before, 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401"), before);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME >= 'ORDERS'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_TABLE_NAME = 'ORDERS'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_CONSTRAINT WHERE ZE_TABLE_NAME = 'ORDERS'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME LIKE 'ORDERS%'"), 0);
}

TEST_F(TableCollectTest, TheDriverListsAnOwnersTablesAndViewsDirectlyAndThroughTheLink)
{
    std::string direct, linked;
    for (std::string* out : {&direct, &linked}) {
        ZEDM_DIR_Lschema node;
        node.Name(ZEST_String("OE"));
        if (out == &linked) {
            m_target.Close();
            m_target.OpenLink(ZEST_String("DEMOLINK"));
        }
        // The collection driver's service, installed by the schema objects.
        ASSERT_NE(zeco_services().TargetTables, nullptr);
        zeco_services().TargetTables(&node);
        for (const ZELI_ListEntry* e = node.Children()->Head(); e != nullptr; e = e->Next()) {
            auto* child = static_cast<ZEDM_Directory*>(e->Element());
            EXPECT_EQ(child->Status(), 1);
            EXPECT_EQ(child->Parent(), &node);
            *out += std::string(child->Name().View()) + "/" + std::to_string(child->Type()) + " ";
        }
    }
    EXPECT_EQ(direct, linked);
    EXPECT_NE(direct.find("ORDERS/1 "), std::string::npos) << direct;
    EXPECT_NE(direct.find("CUSTOMER_CREDIT_BANDS/2 "), std::string::npos) << direct;
    EXPECT_NE(direct.find("order notes/1 "), std::string::npos) << direct;
}

TEST_F(TableCollectTest, AnOwnerThroughTheLinkWithTheToolsOwnStatisticsThenATableDeleted)
{
    m_target.Close();
    m_target.OpenLink(ZEST_String("DEMOLINK"));
    auto target = [](const std::string& sql) {
        ZEDB_ReadOnlyTargetTxn txn;
        ZEVA_Int n(0);
        txn.Select(ZEST_String(sql.c_str()), nullptr, ZEDB_Values{&n});
        txn.Commit();
        return static_cast<long>(n.Int());
    };
    // Every row counted, every column's distinct values counted.
    ZETB_CvnTable t = Template("-", ZELS_W_TABLES | ZELS_W_OWN_STATS | ZELS_W_TABLE_OPTION_1);
    t.CollectTargetTables();
    // Every table and view is stored, whatever a count scan met.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401"),
              target("SELECT COUNT(*) FROM SYS.DBA_OBJECTS@DEMOLINK WHERE OWNER = 'OE' AND OBJECT_TYPE IN ('TABLE', "
                     "'VIEW')"));
    ClearMessages();
    const std::string orders = std::to_string(TableId("ORDERS"));
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + orders),
              target("SELECT COUNT(*) FROM OE.ORDERS@DEMOLINK"));
    EXPECT_GT(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + orders), 0);
    for (const char* column : {"ORDER_ID", "CUSTOMER_ID", "ORDER_STATUS"})
        EXPECT_EQ(Number("SELECT C.ZE_CARD FROM ZE_COLUMN C JOIN ZE_OBJECT O ON O.ZE_ID = C.ZE_COLUMN WHERE "
                         "O.ZE_PARENT = " +
                         orders + " AND O.ZE_NAME = '" + column + "'"),
                  target(std::string("SELECT COUNT(DISTINCT ") + column + ") FROM OE.ORDERS@DEMOLINK"))
            << column;
    // The quoted table's rows; a view gets no statistics; the row length is
    // the columns' sizes.
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(TableId("order notes"))),
              target("SELECT COUNT(*) FROM OE.\"order notes\"@DEMOLINK"));
    EXPECT_EQ(Number("SELECT ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE = " + std::to_string(TableId("ORDER_TOTALS"))), 0);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + orders),
              Number("SELECT SUM(ZE_NUM_ATTR_04) FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT = " + orders));

    // Deleting ORDERS removes every row that was its own, nothing else.
    const long owned = OwnedRows(orders);
    const long objects = Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + orders + " OR ZE_PARENT = " + orders +
                                " OR ZE_ID IN (SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_TABLE_NAME = 'ORDERS')");
    const long all = Number("SELECT COUNT(*) FROM ZE_OBJECT");
    EXPECT_GT(owned, 10);
    ZETB_CvnTable doomed;
    doomed.Table(TableId("ORDERS"));
    doomed.Select(0, 0);
    doomed.Delete(0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_TABLE_NAME = 'ORDERS'"), 0);
    EXPECT_EQ(OwnedRows(orders), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), all - objects);
}

TEST_F(TableCollectTest, AViewTextTheGrammarCannotReadIsKeptWhole)
{
    // A remainder with %: the target reads it, the statement grammar does not.
    const std::string query = "SELECT ORDER_ID, ORDER_TOTAL % 1000 AS REST FROM OE.ORDERS";
    {
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String(("CREATE VIEW OE.ORDER_BANDS AS " + query).c_str()), nullptr);
        txn.Commit();
    }
    ZEST_String dictionary;
    {
        ZEDB_ReadOnlyTargetTxn txn;
        txn.Select(ZEST_String("SELECT TEXT FROM SYS.DBA_VIEWS WHERE OWNER = 'OE' AND VIEW_NAME = 'ORDER_BANDS'"),
                   nullptr, ZEDB_Values{&dictionary});
        txn.Commit();
    }
    ASSERT_NE(std::string(dictionary.View()).find("% 1000"), std::string::npos);
    ZETB_CvnTable t = Template("ORDER_BANDS", ZELS_W_TABLES);
    t.Collect();
    const long id = TableId("ORDER_BANDS");
    ASSERT_GT(id, 0);
    ZETB_CvnTable stored;
    stored.Table(id);
    stored.Select(0, 0);
    EXPECT_EQ(stored.Table_type(), ZETB_VIEW);
    EXPECT_EQ(std::string(stored.View().View()), std::string(dictionary.View()));
    EXPECT_EQ(ZEMM_Message::Count(), 0);  // the parser's 7064 is not left pending
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 402 AND ZE_PARENT = " + std::to_string(id)), 2);
}

// A view whose query holds a zero byte (which ends a text of this tool:
// what came before it is another query) and two tables whose names hold one
// are left out by name (10256, 10255 with each whole name); the owner's
// other tables and views are collected.
TEST_F(TableCollectTest, AViewQueryOrATableNameHoldingAZeroByteIsLeftOutByName)
{
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_dir + "/demo.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE CVN_OBJECT SET VIEW_TEXT = VIEW_TEXT || char(0) || ' UNION SELECT 1' WHERE "
                               "OWNER = 'OE' AND TYPE = 'VIEW' AND NAME = 'ORDER_TOTALS';"
                               "INSERT INTO CVN_OBJECT (OWNER, NAME, TYPE, CREATED, ENGINE_NAME) SELECT OWNER, "
                               "'ORDERS' || char(0) || x, TYPE, CREATED, ENGINE_NAME FROM CVN_OBJECT, (SELECT 'X' AS x "
                               "UNION ALL SELECT 'Y') WHERE OWNER = 'OE' AND NAME = 'ORDERS' AND TYPE = 'TABLE'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    ZETB_CvnTable t = Template("-", ZELS_W_TABLES);
    t.CollectTargetTables();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'ORDER_TOTALS'"), 0);
    EXPECT_GT(TableId("ORDERS"), 0);
    EXPECT_GT(TableId("ORDER_ITEMS"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 401 AND ZE_NAME = 'ORDERS'"), 1);
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += PendingText(i) + "\n";
    ZEMM_Message::Purge();
    // Two names cut to one are told apart: a warning each.
    EXPECT_EQ(messages,
              "The name ORDERS\\0X of a table of OE on the target holds a zero byte, where a text of this tool ends, "
              "so ORDERS is not its whole name: it is left out of the collection.\n"
              "The name ORDERS\\0Y of a table of OE on the target holds a zero byte, where a text of this tool ends, "
              "so ORDERS is not its whole name: it is left out of the collection.\n"
              "The query of view OE.ORDER_TOTALS on the target holds a zero byte, where a text of this tool ends, so "
              "what came before it is not the whole query: the view is left out of the collection.\n");
}

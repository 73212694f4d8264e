// Optional statements of the schema objects (a definition query that an
// older dictionary refuses, a segment that may be gone, a view text the
// statement grammar may not read, a view rebuilt for a definition file):
// a cancel, or a failure they do not allow, passes on after the message
// pending before it, and no saved message list is left behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zetb_table.h"
#include "zewr_report_writer.h"

namespace {

class OptionalStatementTest : public SchemaDemoTest {
protected:
    void SetUp() override
    {
        SchemaDemoTest::SetUp();
        m_target.Open(ZEST_String(DemoConnect().c_str()));
    }
    void TearDown() override
    {
        m_target.Close();
        SchemaDemoTest::TearDown();
    }

    // The table or view name of OE collected with flags; its id.
    long CollectTable(const char* name, ZELS_CollectWord flags)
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
        t.Collect();
        return t.Table();
    }

    // An index of OE.ORDERS stored with its segment under the tablespace
    // USERS; its id.
    long StoreIndex()
    {
        zeob_insert_row(m_rows.database, ZE_K_OBJ_TABLESPACE, "USERS");
        ZEID_CvnIndex index;
        index.Lschema(m_rows.schema);
        index.Database(m_rows.database);
        index.Name(ZEST_String("DATE_IX"));
        index.Lschema_name(ZEST_String("OE"));
        index.Table_name(ZEST_String("ORDERS"));
        index.Table_lschema_name(ZEST_String("OE"));
        index.Table(m_rows.table);
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String("ORDER_DATE"));
        index.Columns().Append(column, ZELI_REFERENCE);
        index.Tablespace_name(ZEST_String("USERS"));
        index.Status(0x1);
        index.Insert();
        return index.Index();
    }

    // How many calls of kind of the statements containing text run does.
    static int Calls(ZEDB_Call kind, const char* text, const std::function<void()>& run)
    {
        ZeFailingCall count(kind, -1, 0, text);
        run();
        return count.Seen();
    }

    ZECO_TargetSession m_target;
};

TEST_F(OptionalStatementTest, ACancelOrAnotherFailurePassesOnAfterTheEarlierMessage)
{
    const long view = CollectTable("ORDER_TOTALS", {});
    const long index = StoreIndex();
    ASSERT_GT(view, 0);
    ASSERT_GT(index, 0);
    ClearMessages();
    const auto select_index = [&] {
        ZEID_CvnIndex stored;
        stored.Index(index);
        stored.Select();
        ASSERT_GT(stored.Segment_id(), 0);
    };
    const auto export_views = [&] {
        ZEWR_Report_writer writer(ZEST_String((m_dir + "/views.sql").c_str()), 0, 80, 0, 0);
        writer.Open();
        ZETB_CvnTable cursor;
        cursor.Lschema(m_rows.schema);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        cursor.ExportRepositoryTables(writer);
        writer.Close();
    };
    // The segment is the last object row an index's Select reads.
    const int segment_read = Calls(ZEDB_Call::Execute, "ZE_OBJECT", select_index);
    const struct {
        const char* what;
        ZEDB_Call call;
        int n;
        int code;  // 0: the user cancels while the call runs
        const char* text;
        std::function<void()> run;
        long status;
    } cases[] = {
        {"definition query", ZEDB_Call::Execute, 1, 1013, "FREELISTS",
         [&] { CollectTable("ORDER_ITEMS", ZELS_W_TABLES); }, 7011},
        {"view text read by the grammar", ZEDB_Call::Execute, 1, 0, "DBA_VIEWS",
         [&] { CollectTable("ORDER_TOTALS", ZELS_W_TABLES); }, 7011},
        {"view rebuilt for the definition file", ZEDB_Call::Execute, 1, 1013, "ZE_SQL", export_views, 7011},
        {"segment of a stored index", ZEDB_Call::Execute, segment_read, 1013, "ZE_OBJECT", select_index, 7011},
        {"segment of a stored index, failing", ZEDB_Call::Execute, segment_read, 3113, "ZE_OBJECT", select_index, 7016},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZEMM_Message::InitSignal(7029);
        Thrown t;
        {
            ZeFailingCall fault(c.call, c.n, c.code, c.text);
            t = Catch(c.run);
            EXPECT_GE(fault.Seen(), c.n);
        }
        EXPECT_EQ(t.status, c.status);
        // The earlier message first, the failure's own last.
        std::vector<long> ends = PendingIds();
        if (ends.size() > 2)
            ends.erase(ends.begin() + 1, ends.end() - 1);
        EXPECT_EQ(ends, (std::vector<long>{7029, c.status}));
        EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
        ClearMessages();
    }
}

}  // namespace

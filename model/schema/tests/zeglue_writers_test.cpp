// The analysis's writers of recommendations in zeglue: a proposed index on
// columns in the order given, a parameter's recommended value, the undoing
// of the tablespaces' and users' recommendations; an imported (restricted)
// script cannot load any of their packages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "zedbu_dbuser.h"
#include "zekb_engine.h"
#include "zesc_msgids.h"
#include "zesc_test_env.h"
#include "zeur_user_rule.h"

namespace {

// Runs short rule scripts against the repository and checks the rows they leave. Run puts a fixed
// preamble before the statements, executes the text in the rule engine and turns an exception into
// a status, leaving messages queued for the test to read. SetUp plants a parameter without a
// recommendation and a user that has one, so there is something to set and something to undo. The
// import test goes another way: it writes the script to a file, loads it as a user rule and
// compares Snapshot before and after.
class GlueWritersTest : public SchemaTest {
protected:
    static long Run(const std::string& statements)
    {
        // The preamble loads the three packages, enables them and declares n, so the statements
        // passed in can call the procedures and assign their result to n.
        const std::string script = "add_package ('schema', 'zeglue');\nadd_package ('storage', 'zeglue');\n"
                                   "add_package ('instance', 'zeglue');\nenable_package ('*');\nze_int_t n;\n" +
            statements;
        // Messages are cleared before the run and not after it, so whatever is pending on return
        // belongs to this script.
        ClearMessages();
        try {
            ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str()));
        } catch (const ZEEX_Exception& e) {
            // An exception whose status is 0 becomes -1, since 0 is reserved for a script that ran
            // to its end.
            return e.Status() != 0 ? e.Status() : -1;
        }
        return 0;
    }

    void SetUp() override
    {
        // The base set-up must come first: the rows below are attached to the ids it puts in
        // m_rows.
        SchemaTest::SetUp();
        m_instance = zeob_insert_row(m_rows.database, ZE_K_OBJ_INSTANCE, "I1");
        Sql("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_VALUE) VALUES (" + std::to_string(m_instance) +
            ", 'db_block_buffers', '200')");
        ZEDBU_CvnDbUser user;
        user.Parent(m_rows.database);
        user.Name(ZEST_String("SCOTT"));
        // 0x810 is 2064. After the reset the test expects 2048 0 -999 in the user's row: bit 0x10
        // is gone, and the changed flags and the recommended name are back to their unset values.
        user.Status(0x810);
        user.Changed_flags(0x2);
        user.Recom_Default_ts_name(ZEST_String("DATA"));
        user.Insert();
        m_user = user.Id();
    }

    static std::string Snapshot()
    {
        // In SQL, joining text to NULL gives NULL, and GROUP_CONCAT skips NULLs. Without IFNULL a
        // parameter that has no recommendation would drop out of the snapshot.
        return Text("SELECT GROUP_CONCAT(ZE_ID || ZE_STATUS || ZE_NUM_ATTR_15 || ZE_STR_ATTR_03) FROM ZE_OBJECT") +
            Text("SELECT GROUP_CONCAT(ZE_NAME || IFNULL(ZE_VALUE_RECOM, '')) FROM ZE_INSTANCE_PARAMS");
    }

    long m_instance = -999, m_user = -999;
};

}  // namespace

TEST_F(GlueWritersTest, ARuleProposesAnIndexARecommendedValueAndResets)
{
    const std::string table = std::to_string(m_rows.table);
    ASSERT_EQ(Run("n = schema::index_propose (" + table + ", 'ORDERS_CUST_IX', 'CUSTOMER_ID', 'ORDER_DATE');\n" +
                  "instance::param_recommend (" + std::to_string(m_instance) + ", 'db_block_buffers', '400');\n" +
                  "storage::user_reset (" + std::to_string(m_rows.database) + ");\n" + "storage::tablespace_reset (" +
                  std::to_string(m_rows.database) + ");\n"),
              0)
        << (ZEMM_Message::Count() ? PendingText(0) : "");
    const std::string index = std::to_string(Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'ORDERS_CUST_IX'"));
    // The row must have status 8, the schema as its parent, and the table's id and name. The flags
    // are masked with 16, so other bits may vary.
    EXPECT_EQ(
        Text("SELECT ZE_STATUS || ' ' || ZE_PARENT || ' ' || ZE_NUM_ATTR_01 || ' ' || (ZE_NUM_ATTR_02 & 16) || ' '"
             " || ZE_STR_ATTR_02 FROM ZE_OBJECT WHERE ZE_ID = " +
             index),
        "8 " + std::to_string(m_rows.schema) + " " + table + " 16 ORDERS");
    // The inner query sorts by position before the names are joined, so this checks that the key
    // follows the order of the arguments.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_COLUMN_NAME, ',') FROM (SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE "
                   "ZE_INDEX = " +
                   index + " ORDER BY ZE_POSITION)"),
              "CUSTOMER_ID,ORDER_DATE");
    EXPECT_EQ(Text("SELECT ZE_VALUE_RECOM FROM ZE_INSTANCE_PARAMS WHERE ZE_NAME = 'db_block_buffers'"), "400");
    EXPECT_EQ(Text("SELECT ZE_STATUS || ' ' || ZE_NUM_ATTR_15 || ' ' || ZE_STR_ATTR_03 FROM ZE_OBJECT WHERE ZE_ID = " +
                   std::to_string(m_user)),
              "2048 0 -999");
}

// A proposal whose name an index of the schema has already (one that was
// collected, on this table or another, or one proposed earlier in the run)
// is reported by name and skipped: the rule goes on, the procedure returns
// 0 and no row is added.
TEST_F(GlueWritersTest, AProposalMeetingAnExistingIndexIsReportedAndSkipped)
{
    const long other = zeob_insert_row(m_rows.schema, ZE_K_OBJ_TABLE, "CUSTOMERS");
    // The index belongs to the schema, not to a table, so its name is taken for proposals on
    // ORDERS and on CUSTOMERS alike.
    zeob_insert_row(m_rows.schema, ZE_K_OBJ_INDEX, "CUSTOMERS_PK");
    const std::string table = std::to_string(m_rows.table);
    // This proposal succeeds and serves as the one made earlier in the run for the first case
    // below.
    ASSERT_EQ(Run("n = schema::index_propose (" + table + ", 'ORDERS_CUST_IX', 'CUSTOMER_ID');\n"), 0)
        << (ZEMM_Message::Count() ? PendingText(0) : "");
    const struct {
        long table;
        const char* name;
    } cases[] = {
        {m_rows.table, "ORDERS_CUST_IX"},
        {m_rows.table, "CUSTOMERS_PK"},
        {other, "CUSTOMERS_PK"},
    };
    for (const auto& c : cases) {
        const long before = Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408");
        // Clears the value left by the previous case, so that finding "skipped" later can only be
        // the work of this case's script.
        Sql("UPDATE ZE_INSTANCE_PARAMS SET ZE_VALUE_RECOM = NULL");
        // The second call runs only if n is 0. A recommendation of "skipped" therefore shows two
        // things at once: the proposal returned 0, and the rule went on after it.
        const long status = Run("n = schema::index_propose (" + std::to_string(c.table) + ", '" + c.name +
                                "', 'ORDER_DATE');\nIF (n == 0) instance::param_recommend (" +
                                std::to_string(m_instance) + ", 'db_block_buffers', 'skipped');\n");
        EXPECT_EQ(status, 0) << c.name << ": " << (ZEMM_Message::Count() ? PendingText(0) : "");
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 408"), before) << c.name;
        EXPECT_EQ(Text("SELECT ZE_VALUE_RECOM FROM ZE_INSTANCE_PARAMS"), "skipped") << c.name;
        // Fatal on failure, because the next checks read the message at position 0.
        ASSERT_EQ(ZEMM_Message::Count(), 1) << c.name;
        EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), ZESC_MSG_PROPOSAL_EXISTS);
        EXPECT_EQ(PendingText(0),
                  "The analysis proposes the index OE." + std::string(c.name) +
                      ", but the schema has an index of that name already; the proposal is skipped.");
    }
    // Run clears messages only at its start, so the last case's message is still pending here.
    ClearMessages();
}

TEST_F(GlueWritersTest, AnImportedScriptCannotLoadTheWritersPackages)
{
    // Taken once for all the cases, so a change slipped in by one of them would also show in those
    // that follow.
    const std::string before = Snapshot();
    const std::string db = std::to_string(m_rows.database);
    const struct {
        const char* package;
        std::string call;
    } cases[] = {
        {"schema", "schema::index_propose (" + std::to_string(m_rows.table) + ", 'X_IX', 'CUSTOMER_ID')"},
        {"instance", "instance::param_recommend (" + std::to_string(m_instance) + ", 'db_block_buffers', '1')"},
        {"storage", "storage::user_reset (" + db + ")"},
        {"storage", "storage::tablespace_reset (" + db + ")"},
    };
    for (const auto& c : cases) {
        const std::string file = m_dir + "/hostile.kr";
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before Import opens the file. Each case overwrites the one before.
        std::ofstream(file) << "add_package ('" << c.package << "', 'zeglue');\nenable_package ('*');\n"
                            << c.call << ";\n";
        ClearMessages();
        long status = 0;
        try {
            ZEUR_User_rule rule;
            rule.Owner_id(m_rows.session);
            rule.Import(ZEST_String(file.c_str()));
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        // The status starts at 0, so an import that went through without an exception fails here
        // too.
        EXPECT_EQ(status, 8122) << c.call;
        EXPECT_EQ(Snapshot(), before) << c.call;
        // The restriction has to be lifted even though the import ended in an exception; left on,
        // it would also apply to scripts run later in the same process.
        EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
    }
}

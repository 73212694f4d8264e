// The KWF writer: the sample file byte for byte, each statement kind and
// its update form, the clauses written only when set, quotes doubled, and
// every file it writes read back by the statement grammar from kwf_goal.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zesm_msgids.h"
#include "zesm_tree_dump.h"
#include "zewk_objects.h"

namespace {

class KwfWriterTest : public RepositoryTest {
protected:
    // The file the calls write, through a continuous report writer (which
    // drops a blank line that starts the file: the header writes its first
    // line end as text).
    std::string Written(const std::function<void(ZEWR_Report_writer&)>& write)
    {
        m_path = m_dir + "/written.kwf";
        {
            ZEWR_Report_writer w(ZEST_String(m_path.c_str()), 0, 132, 0, ZEWR_FLAG_CONTINUOUS);
            w.Open();
            write(w);
            w.Close();
        }
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The roots of the trees the last written file parses into from
    // kwf_goal, each dumped.
    std::vector<std::string> Read_back()
    {
        ZESM_Sql sql;
        s_trees.clear();
        sql.Callback([](void*, zepr_tree* tree) { s_trees.push_back(Dump(tree)); });
        sql.Parse(ZEST_String("kwf_goal"), ZEST_String(m_path.c_str()));
        return s_trees;
    }
    static std::vector<std::string> s_trees;
    std::string m_path;
};
std::vector<std::string> KwfWriterTest::s_trees;

TEST_F(KwfWriterTest, TheSampleFileByteForByte)
{
    ZEWK_Workload workload;
    ZEWK_Application pay;
    pay.Name(ZEST_String("PAY"));
    ZEWK_Program batch;
    batch.Name(ZEST_String("BATCH"));
    batch.Cycle_type(ZEWK_CYCLE_DAY);
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        zeutwk_write_header(w, &workload, ZEST_String("S1"), 0);
        zeutwk_write_appl(w, pay, 0);
        zeutwk_write_prog(w, batch, 0);
    });
    EXPECT_EQ(text,
              "\n\nWORKLOAD FOR TUNING_SESSION 'S1';\n\n    APPLICATION 'PAY'\n        IMPORTANCE 5;\n\n"
              "    BUSINESS_UNIT 'BATCH'\n        CYCLE DAY\n        FREQUENCY 1\n        IMPORTANCE 5;\n");
    EXPECT_EQ(Read_back(),
              std::vector<std::string>(
                  {"452(\"S1\")", "456(457(\"PAY\") 458(5))", "461(462(\"BATCH\") 467() 464(1) 463(5))"}));
}

TEST_F(KwfWriterTest, HeaderForAnInvalidWorkloadAndWithRules)
{
    ZEWK_Workload workload;
    workload.Status(0x1);
    std::string text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_header(w, &workload, ZEST_String("S1"), 0); });
    ZEST_String comment;
    comment.LoadMessage(ZESM_MSG_INVALID_WORKLOAD);
    EXPECT_EQ(text, "\n\n--\n-- " + std::string(comment.View()) + "\n--\n\n\nWORKLOAD FOR TUNING_SESSION 'S1';\n");
    workload.Status(0);
    workload.Mod(ZEWK_MOD_EXPORT_RULES);
    workload.UDR_file(ZEST_String("rules.kr"));
    text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_header(w, &workload, ZEST_String("O'BRIEN"), 0); });
    EXPECT_EQ(text, "\n\nWORKLOAD FOR TUNING_SESSION 'O''BRIEN'\n\n    UDR FILE IS 'rules.kr';\n");
    EXPECT_EQ(Read_back(), std::vector<std::string>({"452(\"O'BRIEN\" 453(\"rules.kr\"))"}));
}

TEST_F(KwfWriterTest, EveryStatementKindAndItsUpdateForm)
{
    ZEWK_Application a;
    a.Name(ZEST_String("pay"));
    a.Importance(0);
    ZEWK_Program p;
    p.Name(ZEST_String("P"));
    p.Cycle_type(9);  // no cycle word: NONE
    ZEWK_Transaction t;
    t.Name(ZEST_String("T"));
    t.Frequency(0);
    t.Importance(0);
    ZEWK_Transaction full;
    full.Name(ZEST_String("FULL"));
    full.Stat_txn_type(3);
    full.Stat_txn_commit_abort(1);
    full.Stat_txn_trans_id(ZEST_String("X'1"));
    full.Stats_defined(1);
    full.Txn_stats().uga_memory = 1234;
    full.Txn_stats().start_time = "12/31/1999 23:59:59";
    full.Mod(ZEWK_MOD_SKIP_ZERO_STATS);
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        zeutwk_write_appl(w, a, 0);
        zeutwk_write_appl(w, a, 1);
        zeutwk_write_prog(w, p, 1);
        zeutwk_write_trans(w, t, 0);
        zeutwk_write_trans(w, full, 1);
    });
    EXPECT_EQ(text,
              "    APPLICATION 'pay';\n\n    UPDATE APPLICATION 'pay';\n\n    UPDATE BUSINESS_UNIT 'P'\n"
              "        CYCLE NONE\n        FREQUENCY 1\n        IMPORTANCE 5;\n\n    TRANSACTION 'T'\n"
              "        FREQUENCY 0;\n\n\n    UPDATE TRANSACTION 'FULL'\n        FREQUENCY 1\n        IMPORTANCE 5\n"
              "        TYPE 3\n        COMMIT_ABORT 1\n        ID 'X''1'\n        STATISTICS ARE\n"
              "                UGA_MEMORY             1234.00\n"
              "                TIMESTAMP_START         '12/31/1999 23:59:59';\n\n");
    const std::vector<std::string> trees = Read_back();
    ASSERT_EQ(trees.size(), 5u);
    EXPECT_EQ(trees[0], "456(457(\"pay\"))");
    EXPECT_EQ(trees[1], "455(457(\"pay\"))");
    EXPECT_EQ(trees[2].substr(0, 3), "460");
    EXPECT_NE(trees[4].find("\"X'1\""), std::string::npos) << trees[4];
    EXPECT_NE(trees[4].find("1234"), std::string::npos) << trees[4];
    EXPECT_NE(trees[4].find("\"12/31/1999 23:59:59\""), std::string::npos) << trees[4];
}

TEST_F(KwfWriterTest, RequestsWithTheirClausesAndStatements)
{
    ZEWK_Request plain;
    plain.Name(ZEST_String("R0"));
    plain.View_req_flag(2);  // only 1 marks a view request
    ZEWK_Request r;
    r.Name(ZEST_String("R1"));
    r.View_req_flag(1);
    r.View_req_name(ZEST_String("R0"));
    r.Stat_req_sql_hash_id(4294967295u);
    r.Stat_req_opt_mode(ZEST_String("CHOOSE"));
    r.Stat_req_cmd_type(3);
    r.Stat_req_row_cnt(10);
    r.Stats_defined(1);
    r.Req_stats().elapsed = 250;
    r.Req_stats().nano_start_time = 7;
    r.Mod(ZEWK_MOD_SKIP_ZERO_STATS);
    r.SQL_stmt(ZEST_String("SELECT A\n    FROM T -- the table"));
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        zeutwk_write_req(w, plain, 0);
        zeutwk_write_req(w, r, 0);
    });
    EXPECT_EQ(text,
              "    REQUEST 'R0'\n        FREQUENCY 1\n        IMPORTANCE 5\n        SQL_HASH_ID 0\n"
              "        LIB_CACHE_ADDR 'EEEEEEEEEEEEEEEE';\n\n"
              "\n    REQUEST 'R1'\n        VIEW DML FOR REQUEST 'R0'\n        FREQUENCY 1\n        IMPORTANCE 5\n"
              "        SQL_HASH_ID 4294967295\n        LIB_CACHE_ADDR 'EEEEEEEEEEEEEEEE'\n"
              "        OPTIMIZER_MODE 'CHOOSE'\n        CORVAN_CMD_TYPE 3\n        ROW_COUNT 10\n"
              "        STATISTICS ARE\n                TIMESTAMP_NANO_START      7.00\n"
              "                ELAPSED                 250\n\nSELECT A\n    FROM T -- the table\n;\n\n");
    const std::vector<std::string> trees = Read_back();
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].substr(0, 3), "484");
    EXPECT_NE(trees[1].find("4294967295"), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find("167(229(238("), std::string::npos) << trees[1];
}

TEST_F(KwfWriterTest, ANegativeClauseIsWrittenAsZeroWithAWarning)
{
    ZEWK_Program p;
    p.Name(ZEST_String("P"));
    p.Frequency(-2);
    const std::string text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_prog(w, p, 0); });
    EXPECT_NE(text.find("FREQUENCY 0"), std::string::npos) << text;
    EXPECT_EQ(PendingIds(), std::vector<long>({ZESM_MSG_NEGATIVE_STATISTIC}));
    ClearMessages();
    EXPECT_EQ(Read_back().size(), 1u);
}

}  // namespace

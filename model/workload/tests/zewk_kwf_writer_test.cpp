// The KWF writer: the sample file byte for byte, each statement kind and
// its update form, the clauses written only when set, quotes doubled, and
// every file it writes read back by the statement grammar from kwf_goal.
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/tests/zeur_test_env.h"
#include "zewk_msgids.h"
#include "../../statement/tests/zesm_tree_dump.h"
#include "zewk_kwf_writer.h"
#include "zewk_objects.h"

namespace {

// ---- Read-back by opcode: every clause of a statement tree compared with
// the field of the object it was written from.

// The first leaf under t as a number (integer or float leaf).
double Number(const zepr_tree* t)
{
    while (t != nullptr && !t->IsLeaf())
        t = t->count > 0 ? t->Child(0) : nullptr;
    if (t == nullptr || t->count == ZEPR_LEAF_STRING)
        return -1;
    return t->count == ZEPR_LEAF_FLOAT ? t->float_value : static_cast<double>(static_cast<uint32_t>(t->int_value));
}

// The first leaf under t as a text ("" when it is none).
std::string Text(const zepr_tree* t)
{
    while (t != nullptr && !t->IsLeaf())
        t = t->count > 0 ? t->Child(0) : nullptr;
    return t != nullptr && t->count == ZEPR_LEAF_STRING ? std::string(t->string_value->View()) : std::string();
}

// What the writer puts down for a value: KWF has no minus sign, a negative
// value goes out as 0.
double Written_value(long value)
{
    return value < 0 ? 0.0 : static_cast<double>(value);
}

// The items of a STATISTICS ARE node against the record.
void Expect_stats(const zepr_tree* block, const stats_struct& s)
{
    for (unsigned i = 0; i < block->count; ++i) {
        const zepr_tree* item = block->Child(i);
        SCOPED_TRACE("statistics item " + std::to_string(item->opcode));
        switch (item->opcode) {
        case 515: EXPECT_EQ(Text(item), std::string(s.start_time.View())); continue;
        case 516: EXPECT_EQ(Text(item), std::string(s.end_time.View())); continue;
        default: break;
        }
        const std::map<int32_t, long> figures = {
            {502, s.uga_memory},      {503, s.pga_memory},      {504, s.db_block_change}, {505, s.db_block_gets},
            {506, s.consistent_gets}, {507, s.physical_reads},  {508, s.redo_entries},    {509, s.redo_size},
            {510, s.t_scan_rows_got}, {511, s.sort_memory},     {512, s.sort_disk},       {513, s.sort_rows},
            {514, s.elapsed},         {517, s.nano_start_time}, {518, s.nano_end_time},   {519, s.session_index},
            {520, s.session_serial}};
        const auto f = figures.find(item->opcode);
        ASSERT_NE(f, figures.end()) << "no statistics item";
        EXPECT_EQ(Number(item), Written_value(f->second));
    }
}

// Every clause of statement (a KWF statement's tree) against the object's
// fields; session is the workload statement's session name.
void Expect_fields(const zepr_tree* statement, ZEOB_Base& object, const std::string& session = "")
{
    ASSERT_NE(statement, nullptr);
    auto* program = dynamic_cast<ZEWK_Program*>(&object);
    auto* transaction = dynamic_cast<ZEWK_Transaction*>(&object);
    auto* request = dynamic_cast<ZEWK_Request*>(&object);
    auto* workload = dynamic_cast<ZEWK_Workload*>(&object);
    const auto importance = [&]() -> long {
        if (auto* a = dynamic_cast<ZEWK_Application*>(&object))
            return a->Importance();
        return program ? program->Importance() : transaction ? transaction->Importance() : request->Importance();
    };
    const auto frequency = [&]() -> long {
        return program ? program->Frequency() : transaction ? transaction->Frequency() : request->Frequency();
    };
    if (workload != nullptr) {
        ASSERT_TRUE(statement->count >= 1 && statement->Child(0)->IsLeaf());
        EXPECT_EQ(Text(statement->Child(0)), session);
    }
    for (unsigned i = workload != nullptr ? 1 : 0; i < statement->count; ++i) {
        const zepr_tree* c = statement->Child(i);
        SCOPED_TRACE("clause " + std::to_string(c->opcode));
        switch (c->opcode) {
        case 453: EXPECT_EQ(Text(c), std::string(workload->UDR_file().View())); break;
        case 457:
        case 462:
        case 476:
        case 485: EXPECT_EQ(Text(c), std::string(object.Name().View())); break;
        case 458:
        case 463:
        case 480:
        case 488: EXPECT_EQ(Number(c), Written_value(importance())); break;
        case 464:
        case 481:
        case 489: EXPECT_EQ(Number(c), Written_value(frequency())); break;
        case 465:
        case 466:
        case 467:
        case 468:
        case 469:
        case 470:
        case 471:
        case 472: {
            static const char* const words[] = {"HOUR", "SHIFT", "DAY", "WEEK", "MONTH", "QUARTER", "YEAR", "NONE"};
            EXPECT_STREQ(words[c->opcode - 465], zewk_cycle_word(program->Cycle_type()));
            break;
        }
        case 477: EXPECT_EQ(Number(c), Written_value(transaction->Stat_txn_type())); break;
        case 478: EXPECT_EQ(Text(c), std::string(transaction->Stat_txn_trans_id().View())); break;
        case 479: EXPECT_EQ(Number(c), Written_value(transaction->Stat_txn_commit_abort())); break;
        case 487:
            EXPECT_EQ(request->View_req_flag(), 1);
            EXPECT_EQ(Text(c), std::string(request->View_req_name().View()));
            break;
        case 490: EXPECT_EQ(Number(c), Written_value(request->Stat_req_cursor_num())); break;
        case 491: EXPECT_EQ(Number(c), Written_value(request->Stat_req_depth())); break;
        case 492: EXPECT_EQ(Number(c), Written_value(request->Stat_req_missed())); break;
        case 493: EXPECT_EQ(Number(c), Written_value(request->Stat_req_row_cnt())); break;
        case 494: EXPECT_EQ(Number(c), static_cast<double>(request->Stat_req_sql_hash_id())); break;
        case 495: EXPECT_EQ(Text(c), std::string(request->Stat_req_lib_cache_addr().View())); break;
        case 496: EXPECT_EQ(Number(c), Written_value(request->Stat_req_cmd_type())); break;
        case 497: EXPECT_EQ(Text(c), std::string(request->Stat_req_opt_mode().View())); break;
        case 498: EXPECT_EQ(Number(c), Written_value(request->Stat_req_cur_UID())); break;
        case 499: EXPECT_EQ(Number(c), Written_value(request->Stat_req_schema_UID())); break;
        case 500:
            // The statement: the tree of the request's own text, ended as
            // the writer ends it (a last-line comment cannot take the ";").
            EXPECT_EQ(Dump(c->Child(0)), Parsed(std::string(request->SQL_stmt().View()) + "\n;", "kwf_req_goal"));
            break;
        case 501: Expect_stats(c, transaction ? transaction->Txn_stats() : request->Req_stats()); break;
        default: ADD_FAILURE() << "a clause the writer does not write"; break;
        }
    }
}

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
    void TearDown() override
    {
        Release();
        RepositoryTest::TearDown();
    }
    // The roots of the trees the last written file parses into from
    // kwf_goal, each dumped; Tree(i) is a copy of the i-th.
    std::vector<std::string> Read_back()
    {
        Release();
        ZESM_Sql sql;
        sql.Callback([](void*, zepr_tree* tree) {
            s_dumps.push_back(Dump(tree));
            zepr_tree* copy = nullptr;
            ZEPR_TreeOps::Copy_tree(&copy, tree);
            s_copies.push_back(copy);
        });
        sql.Parse(ZEST_String("kwf_goal"), ZEST_String(m_path.c_str()));
        return s_dumps;
    }
    static const zepr_tree* Tree(std::size_t i) { return i < s_copies.size() ? s_copies[i] : nullptr; }
    static void Release()
    {
        for (zepr_tree* t : s_copies)
            ZEPR_TreeOps::Release_tree(t);
        s_copies.clear();
        s_dumps.clear();
    }
    static std::vector<std::string> s_dumps;
    static std::vector<zepr_tree*> s_copies;
    std::string m_path;
};
std::vector<std::string> KwfWriterTest::s_dumps;
std::vector<zepr_tree*> KwfWriterTest::s_copies;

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
    Expect_fields(Tree(0), workload, "S1");
    Expect_fields(Tree(1), pay);
    Expect_fields(Tree(2), batch);
}

TEST_F(KwfWriterTest, HeaderForAnInvalidWorkloadAndWithRules)
{
    ZEWK_Workload workload;
    workload.Status(0x1);
    std::string text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_header(w, &workload, ZEST_String("S1"), 0); });
    ZEST_String comment;
    comment.LoadMessage(ZEWK_MSG_INVALID_WORKLOAD);
    EXPECT_EQ(text, "\n\n--\n-- " + std::string(comment.View()) + "\n--\n\n\nWORKLOAD FOR TUNING_SESSION 'S1';\n");
    workload.Status(0);
    workload.Mod(ZEWK_MOD_EXPORT_RULES);
    workload.UDR_file(ZEST_String("rules.kr"));
    text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_header(w, &workload, ZEST_String("O'BRIEN"), 0); });
    EXPECT_EQ(text, "\n\nWORKLOAD FOR TUNING_SESSION 'O''BRIEN'\n\n    UDR FILE IS 'rules.kr';\n");
    EXPECT_EQ(Read_back(), std::vector<std::string>({"452(\"O'BRIEN\" 453(\"rules.kr\"))"}));
    Expect_fields(Tree(0), workload, "O'BRIEN");
    // A name holding control characters stays on its line, shown.
    text = Written(
        [&](ZEWR_Report_writer& w) { zeutwk_write_header(w, &workload, ZEST_String("S\nDELETE FROM T;\x1B"), 0); });
    EXPECT_NE(text.find("WORKLOAD FOR TUNING_SESSION 'S\\nDELETE FROM T;\\x1B'"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nDELETE"), std::string::npos) << text;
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
    ZEOB_Base* objects[] = {&a, &a, &p, &t, &full};
    for (std::size_t i = 0; i < 5; ++i)
        Expect_fields(Tree(i), *objects[i]);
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
    Expect_fields(Tree(0), plain);
    Expect_fields(Tree(1), r);
}

// Texts the repository gives back missing (a NULL column fetches as "-999")
// are attributes the object does not have: no ID, OPTIMIZER_MODE or
// timestamp clause, and the address, always written, empty.
TEST_F(KwfWriterTest, MissingTextsAreNotWritten)
{
    const ZEST_String missing("-999");
    ZEWK_Transaction t;
    t.Name(ZEST_String("T"));
    t.Stat_txn_trans_id(missing);
    t.Stats_defined(1);
    t.Txn_stats().start_time = missing;
    t.Txn_stats().end_time = missing;
    t.Mod(ZEWK_MOD_SKIP_ZERO_STATS);
    ZEWK_Request r;
    r.Name(ZEST_String("R"));
    r.Stat_req_lib_cache_addr(missing);
    r.Stat_req_opt_mode(missing);
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        zeutwk_write_trans(w, t, 0);
        zeutwk_write_req(w, r, 0);
    });
    EXPECT_EQ(text,
              "    TRANSACTION 'T'\n        FREQUENCY 1\n        IMPORTANCE 5\n        STATISTICS ARE;\n\n"
              "\n    REQUEST 'R'\n        FREQUENCY 1\n        IMPORTANCE 5\n        SQL_HASH_ID 0\n"
              "        LIB_CACHE_ADDR '';\n\n");
    EXPECT_EQ(Read_back().size(), 2u);
}

TEST_F(KwfWriterTest, ANegativeClauseIsWrittenAsZeroWithAWarning)
{
    ZEWK_Program p;
    p.Name(ZEST_String("P"));
    p.Frequency(-2);
    const std::string text = Written([&](ZEWR_Report_writer& w) { zeutwk_write_prog(w, p, 0); });
    EXPECT_NE(text.find("FREQUENCY 0"), std::string::npos) << text;
    EXPECT_EQ(PendingIds(), std::vector<long>({ZEWK_MSG_NEGATIVE_STATISTIC}));
    ClearMessages();
    EXPECT_EQ(Read_back().size(), 1u);
    Expect_fields(Tree(0), p);  // the frequency read back as 0
}

// A request text that ends inside a comment, a quoted text or a name
// would swallow the ";" and every statement after it: the writer closes
// what is open after the text, says so (9045, naming the request), and the
// file reads back with every request in it.
TEST_F(KwfWriterTest, ATextEndingInsideACommentOrAQuoteIsClosedAndTheFileReadsBack)
{
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"R1", "SELECT A FROM T /* the table"},
        {"R2", "SELECT A FROM T WHERE B = 'it''s"},
        {"R3", "SELECT A FROM \"T"},
        {"R4", "SELECT A FROM T"},
    };
    std::vector<ZEWK_Request> requests(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        requests[i].Name(ZEST_String(texts[i].first.c_str()));
        requests[i].SQL_stmt(ZEST_String(texts[i].second.c_str()));
    }
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        for (ZEWK_Request& r : requests)
            zeutwk_write_req(w, r, 0);
    });
    EXPECT_NE(text.find("SELECT A FROM T /* the table*/;"), std::string::npos) << text;
    const std::vector<long> pending = PendingIds();
    const std::string named = pending.empty() ? "" : std::string(ZEMM_Message::Pending(0)->Arg(0).View());
    ClearMessages();
    const std::vector<std::string> trees = Read_back();
    ASSERT_EQ(trees.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(trees[i].find("\"" + texts[i].first + "\""), std::string::npos) << trees[i];
    EXPECT_NE(trees[1].find("\"it's\""), std::string::npos) << trees[1];
    EXPECT_EQ(pending, std::vector<long>({ZEWK_MSG_TEXT_CLOSED, ZEWK_MSG_TEXT_CLOSED, ZEWK_MSG_TEXT_CLOSED}));
    EXPECT_EQ(named, "R1");
}

// Every figure of a statistics block reads back at every width from one
// digit to eighteen: TIMESTAMP_NANO_START fills its 20 columns, and a
// value of seven digits or more would run into it without a blank.
TEST_F(KwfWriterTest, StatisticsOfEveryWidthReadBack)
{
    std::vector<ZEWK_Request> requests(18);
    long value = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        value = value * 10 + static_cast<long>(i % 9) + 1;  // 1, 12, 123, ... eighteen digits
        ZEWK_Request& r = requests[i];
        r.Name(ZEST_String(("R" + std::to_string(i + 1)).c_str()));
        r.Stats_defined(1);
        stats_struct& s = r.Req_stats();
        for (long* figure :
             {&s.uga_memory, &s.pga_memory, &s.db_block_change, &s.db_block_gets, &s.consistent_gets, &s.physical_reads,
              &s.redo_entries, &s.t_scan_rows_got, &s.sort_memory, &s.sort_disk, &s.sort_rows, &s.session_index,
              &s.session_serial, &s.nano_start_time, &s.nano_end_time, &s.elapsed})
            *figure = value;
    }
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        for (ZEWK_Request& r : requests)
            zeutwk_write_req(w, r, 0);
    });
    EXPECT_NE(text.find("TIMESTAMP_NANO_START 1234567.00\n"), std::string::npos) << text;
    const std::vector<std::string> trees = Read_back();
    ASSERT_EQ(trees.size(), requests.size()) << text;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE("width " + std::to_string(i + 1));
        const zepr_tree* block = ZEPR_TreeOps::Find_opcode(const_cast<zepr_tree*>(Tree(i)), 501);
        ASSERT_NE(block, nullptr) << trees[i];
        EXPECT_EQ(block->count, 16u) << trees[i];
        Expect_stats(block, requests[i].Req_stats());
    }
}

// A request's text goes into the file only when the reader takes it back
// as that request's statement and nothing more. A text that does not
// parse or holds two statements is left out with 9246 naming the request;
// one with a line the reader takes apart (EXIT ends the input, REMARK is
// skipped, "@" includes a file) with 9260 naming the request and that line
// (was: 9246, which said the text did not parse): read back, the file
// holds every other request and no statement from inside a text. A text
// that ends in its own ";" gets no second one.
TEST_F(KwfWriterTest, ATextIsWrittenOnlyWhenItReadsBackAsItsOneRequest)
{
    struct Case {
        const char* name;
        const char* text;
        long left_out;  // the warning, or 0: written
        const char* line = "";  // the line 9260 names
    };
    const Case cases[] = {
        {"OPEN", "SELECT 1 FROM DUAL WHERE (;\nDELETE APPLICATION 'HR'", ZEWK_MSG_TEXT_LEFT_OUT},
        {"TWO", "SELECT A FROM T;\nAPPLICATION 'INJECTED' IMPORTANCE 9", ZEWK_MSG_TEXT_LEFT_OUT},
        {"TWO_SQL", "SELECT A FROM T;\nDELETE FROM T", ZEWK_MSG_TEXT_LEFT_OUT},
        {"CLOSED", "SELECT A FROM T WHERE B =\n)\nDELETE APPLICATION 'HR'", ZEWK_MSG_TEXT_LEFT_OUT},
        {"EXIT", "SELECT A\nFROM T WHERE B =\nEXIT", ZEWK_MSG_TEXT_LINE_READ_APART, "3"},
        // "REMARK;" is no REMARK line for the reader: the text reads back.
        {"REMARK", "SELECT A\nFROM T WHERE B =\nREMARK", 0},
        {"REMARK_LITERAL", "SELECT A FROM T WHERE B = '\nREMARK x\n'", ZEWK_MSG_TEXT_LINE_READ_APART, "2"},
        // Behind any blank the reader trims: a vertical tab, a form feed.
        {"EXIT_VT", "SELECT A FROM T WHERE B = '\n\vEXIT\n'", ZEWK_MSG_TEXT_LINE_READ_APART, "2"},
        {"REMARK_FF", "SELECT A FROM T WHERE B = '\n\f REMARK x\n'", ZEWK_MSG_TEXT_LINE_READ_APART, "2"},
        {"INCLUDE", "SELECT A FROM T WHERE B = '\n@evil.kwf\n'", ZEWK_MSG_TEXT_LINE_READ_APART, "2"},
        {"LITERAL", "SELECT A FROM T WHERE B = 'x;\nDELETE APPLICATION ''HR'';'", 0},
        {"OWN_END", "SELECT A FROM T;", 0},
        {"COMMENT", "SELECT A FROM T -- ;\nAPPLICATION 'INJECTED'", ZEWK_MSG_TEXT_LEFT_OUT},
        {"LAST", "SELECT A FROM T", 0},
    };
    std::vector<ZEWK_Request> requests(std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        requests[i].Name(ZEST_String(cases[i].name));
        requests[i].SQL_stmt(ZEST_String(cases[i].text));
    }
    const std::string text = Written([&](ZEWR_Report_writer& w) {
        for (ZEWK_Request& r : requests)
            zeutwk_write_req(w, r, 0);
    });
    std::vector<std::string> left_out;
    for (long i = 0; i < ZEMM_Message::Count(); ++i) {
        const ZEMM_Message* m = ZEMM_Message::Pending(i);
        left_out.push_back(std::to_string(m->Id()) + " " + std::string(m->Arg(0).View()) +
                           (m->Id() == ZEWK_MSG_TEXT_LINE_READ_APART ? " " + std::string(m->Arg(1).View()) : ""));
    }
    ClearMessages();
    std::vector<std::string> expected_out, expected_in;
    for (const Case& c : cases) {
        if (c.left_out == 0)
            expected_in.emplace_back(c.name);
        else
            expected_out.push_back(std::to_string(c.left_out) + " " + c.name +
                                   (c.left_out == ZEWK_MSG_TEXT_LINE_READ_APART ? " " + std::string(c.line) : ""));
    }
    EXPECT_EQ(left_out, expected_out);
    EXPECT_NE(text.find("SELECT A FROM T;\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SELECT A FROM T;;"), std::string::npos) << text;
    const std::vector<std::string> trees = Read_back();
    std::vector<std::string> read;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        EXPECT_EQ(Tree(i)->opcode, 484) << trees[i];
        read.push_back(::Text(Tree(i)->Child(0)));
    }
    EXPECT_EQ(read, expected_in) << text;
}

// With the export bit, each statement is followed by its object's user
// rules in the open rule file: the blocks come in the order of the KWF
// file, each with the object's own values; an object without rules of its
// own writes no block.
class KwfRulesTest : public UserRuleTest { };

TEST_F(KwfRulesTest, TheRuleFileHoldsEachObjectsRulesInTheOrderOfTheKwfFile)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long app = zeob_insert_row(session, ZE_K_OBJ_APPLICATION, "PAY");
    const long prog = zeob_insert_row(app, ZE_K_OBJ_PROGRAM, "BATCH");
    const long txn = zeob_insert_row(prog, ZE_K_OBJ_TRANSACTION, "T'1");
    const long bare = zeob_insert_row(txn, ZE_K_OBJ_REQUEST, "R0");
    const long req = zeob_insert_row(txn, ZE_K_OBJ_REQUEST, "R1");
    Base(ZE_K_OBJ_REQUEST, "wk_level", 1);
    Base(ZE_K_OBJ_TRANSACTION, "txn_limit", 2);
    const struct {
        long owner;
        long type;
        const char* rule;
        long value;
    } rules[] = {{session, ZE_K_OBJ_REQUEST, "wk_level", 10},
                 {req, ZE_K_OBJ_REQUEST, "wk_level", 60},
                 {app, ZE_K_OBJ_REQUEST, "wk_level", 20},
                 {txn, ZE_K_OBJ_TRANSACTION, "txn_limit", 40},
                 {prog, ZE_K_OBJ_REQUEST, "wk_level", 30}};
    for (const auto& r : rules)
        Instance(r.owner, r.type, r.rule, r.value);

    ZEWK_Workload workload;
    workload.Id(session);
    workload.UDR_file(ZEST_String("wk.kr"));
    ZEWK_Application a;
    a.Id(app);
    a.Name(ZEST_String("PAY"));
    ZEWK_Program p;
    p.Id(prog);
    p.Name(ZEST_String("BATCH"));
    ZEWK_Transaction t;
    t.Id(txn);
    t.Name(ZEST_String("T'1"));
    ZEWK_Request r0;
    r0.Id(bare);
    r0.Name(ZEST_String("R0"));
    ZEWK_Request r1;
    r1.Id(req);
    r1.Name(ZEST_String("R1"));
    r1.SQL_stmt(ZEST_String("SELECT A FROM T"));
    for (ZEOB_Base* o : std::initializer_list<ZEOB_Base*>{&workload, &a, &p, &t, &r0, &r1})
        o->Mod(ZEWK_MOD_EXPORT_RULES);

    const std::string kwf = m_dir + "/wk.kwf";
    const std::string kr = m_dir + "/wk.kr";
    {
        ZEUR_User_rule exporter;
        exporter.Open_export(ZEST_String(kr.c_str()));
        ZEWR_Report_writer w(ZEST_String(kwf.c_str()), 0, 132, 0, ZEWR_FLAG_CONTINUOUS);
        w.Open();
        zeutwk_write_header(w, &workload, ZEST_String("S1"), 0);
        zeutwk_write_appl(w, a, 0);
        zeutwk_write_prog(w, p, 0);
        zeutwk_write_trans(w, t, 0);
        zeutwk_write_req(w, r0, 0);
        zeutwk_write_req(w, r1, 0);
        w.Close();
        exporter.Close_export();
    }
    EXPECT_EQ(ZEMM_Message::Count(), 0);

    // The blocks: owner line, then the owner's path and its value.
    const std::string text = ReadFile(kr);
    std::vector<std::string> owners;
    std::vector<std::string> values;
    for (std::size_t at = text.find("**  User rules for "); at != std::string::npos;
         at = text.find("**  User rules for ", at + 1)) {
        const std::size_t end = text.find('\n', at);
        owners.push_back(text.substr(at + 19, end - at - 19));
        const std::size_t call = text.find("user_rule::instantiate", end);
        ASSERT_NE(call, std::string::npos);
        const std::size_t close = text.find(");", call);
        const std::size_t comma = text.rfind(',', close);
        values.push_back(text.substr(comma + 1, close - comma - 1));
    }
    EXPECT_EQ(owners,
              std::vector<std::string>(
                  {"Tuning session S1", "Application PAY", "Program BATCH", "Transaction T'1", "Request R1"}));
    std::vector<std::string> trimmed;
    for (std::string v : values)
        trimmed.push_back(v.substr(v.find_first_not_of(" \n")));
    EXPECT_EQ(trimmed, std::vector<std::string>({"10", "20", "30", "40", "60"}));
    // The request's block finds its owner through the whole path.
    EXPECT_NE(text.find("id = db::integer (exec, 'R1', ZE_K_OBJ_REQUEST, id);"), std::string::npos);

    // The KWF file names the rule file and reads back as written.
    const std::string workload_text = ReadFile(kwf);
    EXPECT_NE(workload_text.find("UDR FILE IS 'wk.kr';"), std::string::npos);
    ZESM_Sql sql;
    static std::vector<std::string> trees;
    trees.clear();
    sql.Callback([](void*, zepr_tree* tree) { trees.push_back(Dump(tree)); });
    sql.Parse(ZEST_String("kwf_goal"), ZEST_String(kwf.c_str()));
    ASSERT_EQ(trees.size(), 6u);
    EXPECT_EQ(trees[0], "452(\"S1\" 453(\"wk.kr\"))");
    EXPECT_EQ(trees[3].rfind("475(476(\"T'1\")", 0), 0u) << trees[3];
}

}  // namespace

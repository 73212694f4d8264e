// The statement grammar and its parser: the generated tables' figures and
// fixed numbers, the reserved words, the trees of characteristic texts,
// parsing a text and a file, the hostile inputs that must end in a numbered
// error, and the analysis tree.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zesm_grammar_tables.h"
#include "zesm_names.h"
#include "zesm_parser.h"
#include "zesm_tree_dump.h"

namespace {

const zepr_grammar& G = zesm_grammar_tables;

TEST(StatementGrammar, FiguresAndFixedNumbers)
{
    EXPECT_EQ(G.NT, 403);
    EXPECT_EQ(G.NT1, 404);
    EXPECT_EQ(G.NSY, 1212);
    EXPECT_EQ(G.Reserved_limit, 20);
    EXPECT_EQ(G.Nprod, 1612);
    EXPECT_EQ(G.Nrhs, 1902);  // with joins (natural and in parentheses), CASE and CAST
    EXPECT_EQ(G.Nruns, 5518);
    EXPECT_EQ(G.Nprod_num, 7982);
    EXPECT_EQ(G.Nheads, 3790);
    EXPECT_EQ(G.Nprodn, 1378);
    EXPECT_EQ(G.Max_opcode, 537);
    EXPECT_EQ(G.Eofile, 42);
    EXPECT_EQ(G.Ident, 77);
    EXPECT_EQ(G.Strings, 386);
    EXPECT_EQ(G.Intconst, 394);
    EXPECT_EQ(G.Integer, 395);
    EXPECT_STREQ(G.V[0], "<ERROR: TOKEN = 0>");
    EXPECT_STREQ(G.V[42], "_|_");

    const struct {
        long number;
        const char* name;
    } goals[] = {{ZESM_GOAL, "goal"},
                 {ZESM_KWF_GOAL, "kwf_goal"},
                 {ZESM_VIEW_GOAL, "view_goal"},
                 {ZESM_CHECK_GOAL, "check_goal"},
                 {ZESM_KWF_REQ_GOAL, "kwf_req_goal"},
                 {ZESM_VIEW_STORED_TEXT_GOAL, "view_stored_text_goal"}};
    for (const auto& g : goals)
        EXPECT_STREQ(G.V[g.number], g.name);

    // Terminals by name length: the first of each length 1 to 20, then the
    // first nonterminal.
    const uint16_t first[] = {1,   29,  42,  76,  129, 172, 222, 274, 304, 333, 358,
                              371, 377, 386, 394, 401, 402, 402, 403, 403, 404};
    for (int k = 1; k <= 21; ++k)
        EXPECT_EQ(G.V_index[k - 1], first[k - 1]) << "length " << k;

    int empty = 0;
    for (int x = G.NT1; x <= G.NSY; ++x)
        empty += G.Produces_empty[x - G.NT1];
    EXPECT_EQ(empty, 239);
    int preceding = 0;
    for (int p = 1; p <= G.Nprod; ++p)
        preceding += G.Preceding_operands[p];
    EXPECT_EQ(preceding, 59);
    // Productions 4 to 7: empty, opcodes 1 to 4.
    for (int p = 4; p <= 7; ++p) {
        EXPECT_EQ(G.Nonempty[p], 0);
        EXPECT_EQ(G.Operator_token[p], p - 3);
    }
    std::vector<int> semantic;
    for (int t = 1; t <= G.NT; ++t)
        if (G.Is_semantic_token[t])
            semantic.push_back(t);
    EXPECT_EQ(semantic, std::vector<int>({76, 77, 386, 394, 395, 401}));
}

TEST(StatementGrammar, TheReservedWordSetIsTheGrammarsOwn)
{
    int reserved = 0;
    for (int t = 1; t <= G.NT; ++t) {
        reserved += G.Reserved_words[t];
        EXPECT_EQ(zesm_is_reserved_word(G.V[t]), G.Reserved_words[t] == 1) << G.V[t];
    }
    EXPECT_EQ(reserved, 366);
    ZESM_SqlParser parser(ZEPR_SRC_BUFFER);
    for (const char* word : {"SELECT", "K", "M", "TIMESTAMP_NANO_START", "DATE", "JOIN", "LEFT", "CAST"}) {
        EXPECT_TRUE(parser.Is_reserved_word(ZEST_String(word))) << word;
        EXPECT_TRUE(zesm_is_reserved_word(word)) << word;
    }
    for (const char* word : {"EMP", "name", "_|_", "/*+", "SELECTS"})
        EXPECT_FALSE(zesm_is_reserved_word(word)) << word;
}

class ParseTest : public RepositoryTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(ZEPR_TreeOps::Pool_free(), ZEPR_TreeOps::kPoolSlots) << "a tree leaked";
        RepositoryTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::vector<std::string> g_trees;
    static void Collect(void*, zepr_tree* tree) { g_trees.push_back(Dump(tree)); }
};
std::vector<std::string> ParseTest::g_trees;

TEST_F(ParseTest, TreesOfCharacteristicTexts)
{
    const std::string select_t = "167(229(238(239(242(21(240()))) 224(199(199(14(\"T\")))))))";
    const struct {
        const char* text;
        const char* goal;
        std::string tree;
    } cases[] = {
        // Words fold to upper case; a quoted name keeps its case.
        {"select * from t", "kwf_req_goal", select_t},
        {"SELECT * FROM T;", "kwf_req_goal", select_t},
        {"SELECT \"t\" FROM T", "kwf_req_goal", "167(229(238(239(242(204(\"t\"))) 224(199(199(14(\"T\")))))))"},
        // Keywords where only a name fits are names.
        {"select date, k, m from t", "kwf_req_goal",
         "167(229(238(239(242(204(\"DATE\")) 242(204(\"K\")) 242(204(\"M\"))) 224(199(199(14(\"T\")))))))"},
        // Hints: recognised hints become nodes, their punctuation nothing.
        {"select /*+ index(t i1) full(t) + . % */ a from t", "kwf_req_goal",
         "167(229(238(68(76(92(91(\"T\") 91(\"I1\"))) 72(91(\"T\"))) 239(242(204(\"A\"))) "
         "224(199(199(14(\"T\")))))))"},
        // Numbers: whole up to 4294967295 integers (of their unsigned 32
        // bits), else floating point.
        {"select 2147483647, 2147483648, 4294967295, 4294967296, 1.5 from t", "kwf_req_goal",
         "167(229(238(239(242(2147483647) 242(2147483648) 242(4294967295) 242(4294967296f) 242(1.5f)) "
         "224(199(199(14(\"T\")))))))"},
        {"insert into t (a,b) values (1,'it''s')", "kwf_req_goal",
         "151(14(\"T\") 22(21(\"A\") 21(\"B\")) 152(242(1) 242(\"it's\")))"},
        // The outer-join marker is an empty argument list.
        {"delete from t where a(+) = b", "kwf_req_goal",
         "138(199(14(\"T\")) 234(210(242(204(\"A\" 25(242(251())))) 242(204(\"B\")))))"},
        {"CHECK (a > 0)", "check_goal", "296(213(242(204(\"A\")) 242(0)))"},
        // An empty KWF text is the end of input alone: no tree.
        {"", "kwf_goal", "null"},
        {"select a from t;;", "kwf_req_goal", "error 7064"},
        // A request's text is one statement: two are an error, never the
        // last of them.
        {"select a from t;\nselect b from t", "kwf_req_goal", "error 7064"},
        {"select a from t;\ndelete from t;", "kwf_req_goal", "error 7064"},
        {"select a frm t", "kwf_req_goal", "error 7064"},
        {"select a from t", "no_such_goal", "error 7195"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parsed(c.text, c.goal), c.tree) << c.text;
        ClearMessages();
    }
}

TEST_F(ParseTest, TreeOwnershipAndLength)
{
    ZESM_Sql sql;
    sql.Statement(ZEST_String("SELECT A FROM T"));
    sql.Parse(ZEST_String("kwf_req_goal"));
    zepr_tree* first = sql.Tree();
    ASSERT_NE(first, nullptr);
    sql.Parse(ZEST_String("kwf_req_goal"));  // the first tree is freed (the pool check)
    EXPECT_NE(sql.Tree(), nullptr);
    EXPECT_EQ(std::string(sql.Statement().View()), "SELECT A FROM T");

    // Length 0: nothing is parsed although there is text.
    sql.Length(0);
    sql.Parse(ZEST_String("kwf_req_goal"));
    EXPECT_EQ(sql.Tree(), nullptr);

    // A statement over a caller's tree never frees that tree.
    zepr_tree* mine = nullptr;
    ZEPR_TreeOps::Build_leaf(&mine, ZEPR_LEAF_INT);
    {
        ZESM_Sql over(mine);
        over.Statement(ZEST_String("SELECT B FROM U"));
        EXPECT_EQ(over.Tree(), nullptr);
        over.Parse(ZEST_String("kwf_req_goal"));
        EXPECT_EQ(Dump(over.Tree()), "167(229(238(239(242(204(\"B\"))) 224(199(199(14(\"U\")))))))");
    }
    EXPECT_EQ(mine->count, ZEPR_LEAF_INT);
    ZEPR_TreeOps::Release_tree(mine);

    // A failed parse leaves no tree.
    sql.Statement(ZEST_String("SELECT FROM"));
    EXPECT_THROW(sql.Parse(ZEST_String("kwf_req_goal")), ZEEX_Warning);
    EXPECT_EQ(sql.Tree(), nullptr);
    EXPECT_EQ(PendingIds(), std::vector<long>({7064}));
}

TEST_F(ParseTest, FilesHandEachStatementToTheCallback)
{
    const std::string path = Write("three.sql",
                                   "SELECT A FROM T;\nREMARK a remark line\nDELETE FROM U;\n"
                                   "UPDATE V SET B = 2;\n");
    ZESM_Sql sql;
    g_trees.clear();
    sql.Callback(Collect);
    // The name without its extension finds the file.
    sql.Parse(ZEST_String("goal"), ZEST_String((m_dir + "/three").c_str()));
    EXPECT_EQ(g_trees,
              std::vector<std::string>({"167(229(238(239(242(204(\"A\"))) 224(199(199(14(\"T\")))))))",
                                        "138(199(14(\"U\")))", "177(199(14(\"V\")) 178(179(21(\"B\") 242(2))))"}));
    EXPECT_EQ(sql.Tree(), nullptr);

    // The default callback stores into Data; the tree is gone afterwards.
    ZESM_Sql plain;
    plain.Data(plain.TreePtr());
    plain.Parse(ZEST_String("goal"), ZEST_String(path.c_str()));
    EXPECT_EQ(plain.Tree(), nullptr);

    // A syntax error names its line and file; the statements before it
    // were handed over.
    const std::string bad = Write("bad.sql", "SELECT A FROM T;\nSELECT FROM;\n");
    g_trees.clear();
    try {
        sql.Parse(ZEST_String("goal"), ZEST_String(bad.c_str()));
        FAIL() << "no error";
    } catch (const ZEEX_Warning& w) {
        EXPECT_EQ(w.Status(), 7064);
    }
    EXPECT_EQ(g_trees.size(), 1u);
    ASSERT_EQ(PendingIds(), std::vector<long>({7064}));
    EXPECT_NE(PendingText(0).find("on line 2 of file " + bad), std::string::npos) << PendingText(0);
    ClearMessages();

    try {
        sql.Parse(ZEST_String("goal"), ZEST_String((m_dir + "/missing").c_str()));
        FAIL() << "no error";
    } catch (const ZEEX_FileError& e) {
        EXPECT_EQ(e.Status(), 7029);
    }
}

TEST_F(ParseTest, HostileTextsEndInANumberedError)
{
    std::string in_list = "SELECT A FROM T WHERE A IN (1";
    for (int i = 0; i < 70000; ++i)
        in_list += ",1";
    in_list += ")";
    std::string nested = "SELECT A FROM T WHERE " + std::string(100000, '(') + "A = 1" + std::string(100000, ')');
    std::string deep_or = "SELECT A FROM T WHERE A = 0";
    for (int i = 0; i < 100000; ++i)
        deep_or += " OR A = 1";
    const struct {
        const char* name;
        std::string text;
        long status;
        const char* token;  // first argument of the message
    } cases[] = {
        {"bad UTF-8", "SELECT A FROM \"T\xE9\"", 7064, "\\xE9"},
        {"overlong UTF-8", "SELECT \xC0\xAF FROM T", 7064, "\\xC0"},
        {"70,000 IN values", in_list, 7196, nullptr},
        {"100,000 parentheses", nested, 7063, nullptr},
        {"100,000 ORs", deep_or, 7063, nullptr},
    };
    for (const auto& c : cases) {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(std::string_view(c.text)));
        try {
            sql.Parse(ZEST_String("kwf_req_goal"));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ZEEX_Warning& w) {
            EXPECT_EQ(w.Status(), c.status) << c.name;
        }
        EXPECT_EQ(sql.Tree(), nullptr) << c.name;
        ASSERT_EQ(PendingIds(), std::vector<long>({c.status})) << c.name;
        if (c.token != nullptr) {
            EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(0).View()), c.token) << c.name;
        }
        ClearMessages();
    }
    // Valid UTF-8 in a quoted name is kept byte for byte.
    EXPECT_EQ(Parsed("SELECT \"Grö\xC3\x9F"
                     "e\" FROM T"),
              "167(229(238(239(242(204(\"Grö\xC3\x9F"
              "e\"))) 224(199(199(14(\"T\")))))))");
    // A file with a NUL byte (text strings end at one) hands nothing over.
    const std::string path = Write("nul.sql", std::string("SELECT A FROM T;\nSELECT B\0 FROM U;\n", 35));
    ZESM_Sql sql;
    g_trees.clear();
    sql.Callback(Collect);
    EXPECT_THROW(sql.Parse(ZEST_String("goal"), ZEST_String(path.c_str())), ZEEX_FileError);
    EXPECT_TRUE(g_trees.empty());
    ASSERT_EQ(PendingIds(), std::vector<long>({7197}));
    EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(0).View()), "2 of file " + path);
    EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(1).View()), "9");
}

TEST_F(ParseTest, AFileIsCheckedInPiecesBeforeAnyStatementIsHandedOver)
{
    // The check reads the file 8 KiB at a time: a character cut at a
    // piece's end is whole with the next piece, one cut by the file's end
    // is refused, and a line over the setting line_size_limit is refused
    // (7198 with its line) before any statement is handed over.
    const std::string head = "SELECT A FROM T;\n-- " + std::string(8192 - 21, 'c');
    struct Case {
        const char* what;
        std::string text;
        long status;
        const char* line;
    };
    const Case cases[] = {
        {"a character across 8 KiB", head + "\xC3\xA9\nSELECT B FROM U;\n", 0, ""},
        {"a character cut by the end", "SELECT A FROM T;\nSELECT B FROM U; -- \xE2\x82", 7064, "2"},
        {"a line over the limit", "SELECT A FROM T;\nSELECT B FROM U; -- " + std::string(12000, 'l') + "\n", 7198, "2"},
    };
    setenv("line_size_limit", "10000", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessages();
        const std::string path = Write("pieces.sql", c.text);
        ZESM_Sql sql;
        g_trees.clear();
        sql.Callback(Collect);
        long status = 0;
        try {
            sql.Parse(ZEST_String("goal"), ZEST_String(path.c_str()));
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        EXPECT_EQ(status, c.status);
        if (status == 0) {
            EXPECT_EQ(g_trees.size(), 2u);
            continue;
        }
        EXPECT_TRUE(g_trees.empty());
        ASSERT_EQ(PendingIds(), std::vector<long>({c.status}));
        const std::string where = c.status == 7198 ? std::string(ZEMM_Message::Pending(0)->Arg(0).View())
                                                   : std::string(ZEMM_Message::Pending(0)->Arg(1).View());
        EXPECT_EQ(where, std::string(c.line) + " of file " + path);
    }
    unsetenv("line_size_limit");
    ClearMessages();
}

TEST_F(ParseTest, AnExitStatementOnItsOwnLineIsAStatementNotTheEndOfInput)
{
    // From text and from a file: the block's EXIT lines are read, and the
    // statement after the block is handed over too.
    const char* block = "BEGIN\n  LOOP\n    EXIT WHEN N = 5;\n    EXIT;\n  END LOOP;\nEND;\n";
    ZESM_Sql text;
    text.Statement(ZEST_String(block));
    text.Parse(ZEST_String("goal"));
    ASSERT_NE(text.Tree(), nullptr);
    const std::string path = Write("exit.sql", std::string(block) + "DELETE FROM U;\n");
    ZESM_Sql file;
    g_trees.clear();
    file.Callback(Collect);
    file.Parse(ZEST_String("goal"), ZEST_String(path.c_str()));
    ASSERT_EQ(g_trees.size(), 2u);
    EXPECT_EQ(g_trees[1], "138(199(14(\"U\")))");
    EXPECT_NE(g_trees[0].find("193("), std::string::npos) << g_trees[0];
}

TEST_F(ParseTest, AWorkloadFileParsesStatementByStatement)
{
    ZESM_Sql sql;
    g_trees.clear();
    sql.Callback(Collect);
    sql.Parse(ZEST_String("kwf_goal"), ZEST_String(ZE_TEST_DATA "/workload.kwf"));
    // Workload, application, program, transaction, two requests, update
    // and delete, by their opcodes; the request carries its statement. EXIT
    // ends the input (the line reader's end of file).
    std::vector<std::string> roots;
    for (const std::string& tree : g_trees)
        roots.push_back(tree.substr(0, tree.find('(')));
    EXPECT_EQ(roots, std::vector<std::string>({"452", "456", "461", "475", "484", "484", "455", "482"}));
    ASSERT_GE(g_trees.size(), 5u);
    EXPECT_NE(g_trees[4].find("494(4294967295)"), std::string::npos) << g_trees[4];
    EXPECT_NE(g_trees[4].find("500(167(229(238("), std::string::npos) << g_trees[4];
    EXPECT_NE(g_trees[3].find("514(12.5f)"), std::string::npos) << g_trees[3];
}

TEST_F(ParseTest, TheDemoWorkloadParsesButForItsRemainders)
{
    // The demo instance's workload: eleven statements, two of which use
    // "%" as the remainder operator, which the statement language lacks.
    std::ifstream in(std::string(ZE_TEST_DATA) + "/../../../../platform/cvn73/instance/workload.sql");
    std::string line, text;
    int parsed = 0;
    std::vector<long> failures;
    while (std::getline(in, line)) {
        if (line.rfind("REM", 0) == 0 || line.empty())
            continue;
        text += line + "\n";
        if (line.back() != ';')
            continue;
        ZESM_Sql sql;
        sql.Statement(ZEST_String(text.c_str()));
        try {
            sql.Parse(ZEST_String("goal"));
            ++parsed;
        } catch (const ZEEX_Warning& w) {
            failures.push_back(w.Status());
        }
        text.clear();
    }
    EXPECT_EQ(parsed, 9);
    EXPECT_EQ(failures, std::vector<long>({7064, 7064}));
}

TEST_F(ParseTest, TheAnalysisTreeReadsTheObjectsItsLeavesName)
{
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (501, 1, 401, 'T')");
    Sql("INSERT INTO ZE_OBJECT (ZE_ID, ZE_PARENT, ZE_TYPE, ZE_NAME) VALUES (502, 501, 402, 'A')");
    ZESM_Sql sql;
    sql.Statement(ZEST_String("SELECT A FROM T WHERE A = 1"));
    sql.Parse(ZEST_String("kwf_req_goal"));
    // What the analysis writes: the table name node and its leaf, the
    // column leaf and its reference.
    zepr_tree* table = ZEPR_TreeOps::Find_opcode(sql.Tree(), 14);
    ASSERT_NE(table, nullptr);
    table->tag = 9;
    table->expression = 1;
    table->Child(0)->reference = 501;
    zepr_tree* column = ZEPR_TreeOps::Find_opcode(sql.Tree(), 204);
    ASSERT_NE(column, nullptr);
    column->Child(0)->reference = 502;

    zesm_node_s* root = nullptr;
    zesm_build_node_tree(&root, sql.Tree());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tree, sql.Tree());
    std::vector<zesm_node_s*> stack{root};
    zesm_node_s* table_node = nullptr;
    zesm_node_s* table_leaf = nullptr;
    zesm_node_s* column_leaf = nullptr;
    while (!stack.empty()) {
        zesm_node_s* n = stack.back();
        stack.pop_back();
        EXPECT_EQ(n->child[n->count], nullptr);
        if (n->tree == table)
            table_node = n;
        if (n->tree == table->Child(0))
            table_leaf = n;
        if (n->tree == column->Child(0))
            column_leaf = n;
        for (int i = 0; i < n->count; ++i)
            stack.push_back(n->child[i]);
    }
    ASSERT_TRUE(table_node && table_leaf && column_leaf);
    EXPECT_EQ(table_node->context, 9);
    EXPECT_EQ(table_node->number, 9);
    EXPECT_EQ(table_node->expression, 1);
    EXPECT_EQ(table_leaf->type, 401);
    EXPECT_EQ(table_leaf->table, 501);
    EXPECT_EQ(column_leaf->type, 402);
    EXPECT_EQ(column_leaf->object_id, 502);
    EXPECT_EQ(column_leaf->table, 501);
    EXPECT_EQ(column_leaf->column, 502);
    zesm_free_node_tree(root);

    // A reference to no object: the select's 7053, nothing left allocated.
    column->Child(0)->reference = 999;
    zesm_node_s* none = nullptr;
    EXPECT_THROW(zesm_build_node_tree(&none, sql.Tree()), ZEEX_Exception);
    EXPECT_EQ(none, nullptr);
    zesm_build_node_tree(&none, nullptr);
    EXPECT_EQ(none, nullptr);
}

}  // namespace

namespace {

// The analysis tree of a joined FROM list holds a table name node for every
// table on either side of every join, a subquery's and a table function's
// among them (the function's name sits under its call node), whatever the
// kind of join and however the joins are parenthesised; a natural join's
// sides are seen as an inner join's are.
TEST(StatementGrammar, TheAnalysisTreeSeesEveryTableOfAJoinedFrom)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* text;
        Names tables;
        Names joins;  // the join nodes, by opcode, in preorder
    } cases[] = {
        {"SELECT A FROM T LEFT JOIN S.U ON U.A = T.A CROSS JOIN F(T.B) X "
         "JOIN (SELECT B FROM V) W USING (B), Z WHERE T.A = 1",
         {"T", "S.U", "call F", "V", "Z"},
         {"521", "525", "522"}},
        {"SELECT A FROM T JOIN S.U ON U.A = T.A WHERE T.A = 1", {"T", "S.U"}, {"521"}},
        {"SELECT A FROM T NATURAL JOIN S.U WHERE T.A = 1", {"T", "S.U"}, {"534"}},
        {"SELECT A FROM T NATURAL LEFT OUTER JOIN U NATURAL RIGHT JOIN V NATURAL FULL JOIN W",
         {"T", "U", "V", "W"},
         {"537", "536", "535"}},
        {"SELECT A FROM (T NATURAL JOIN (SELECT B FROM V) W) JOIN ((U) CROSS JOIN X) USING (B)",
         {"T", "V", "U", "X"},
         {"521", "534", "525"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZESM_Sql sql;
        sql.Statement(ZEST_String(c.text));
        sql.Parse(ZEST_String("kwf_req_goal"));
        zesm_node_s* root = nullptr;
        zesm_build_node_tree(&root, sql.Tree());
        ASSERT_NE(root, nullptr);
        Names tables, joins;
        std::vector<std::pair<const zesm_node_s*, int32_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto [n, parent] = stack.back();
            stack.pop_back();
            if (n->opcode == ZESM_OP_TABLE_NAME) {
                std::string name = parent == ZESM_OP_TABLE_FUNCTION ? "call " : "";
                for (int i = 0; i < n->count; ++i)
                    name += (i ? "." : "") + std::string(n->child[i]->tree->string_value->View());
                tables.push_back(name);
            }
            if ((n->opcode >= ZESM_OP_JOIN_INNER && n->opcode <= ZESM_OP_JOIN_CROSS) ||
                (n->opcode >= ZESM_OP_JOIN_NATURAL && n->opcode <= ZESM_OP_JOIN_NATURAL_FULL))
                joins.push_back(std::to_string(n->opcode));
            for (int i = n->count - 1; i >= 0; --i)
                stack.push_back({n->child[i], n->opcode});
        }
        zesm_free_node_tree(root);
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(joins, c.joins);
    }
}

}  // namespace

// Tables written by the zepgen program at build time (zepgen_tables in
// CMakeLists.txt) for tests/data/calc.grammar: the compiled descriptor holds
// exactly what the generator computes, and parsing with it builds the trees
// the grammar's opcodes describe.
#include <gtest/gtest.h>

#include "zepgen_calc_grammar.h"
#include "zepgen_test_support.h"

namespace {

// A descriptor array is a bare pointer, so its length comes separately and is checked before any
// element is read; the loop then stays within both sides. A failed ASSERT leaves only this
// function, so the caller goes on to compare the remaining tables. T and U may differ.
template <typename T, typename U>
void Expect_same(const T* generated, size_t count, const std::vector<U>& computed, const char* table)
{
    ASSERT_EQ(count, computed.size()) << table;
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(generated[i], computed[i]) << table << "[" << i << "]";
}

TEST(ZepgenGenerated, DescriptorHoldsTheComputedTables)
{
    // The grammar is read and built again at run time, while the descriptor was compiled in from
    // the program's output. A difference means that writing the tables out changed them.
    auto b = zepgen_test::Build(zepgen_test::Read_file(ZE_TEST_DATA "/calc.grammar"));
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    const zepr_grammar& g = zepgen_calc_grammar;

    EXPECT_EQ(g.NT, t.NT);
    EXPECT_EQ(g.NT1, t.NT + 1);
    EXPECT_EQ(g.NSY, t.NSY);
    EXPECT_EQ(g.Nprod, t.Nprod);
    EXPECT_EQ(g.Reserved_limit, t.Reserved_limit);
    // Starts at 0 so that the placeholder name is compared as well.
    for (int s = 0; s <= t.NSY; ++s)
        EXPECT_EQ(g.V[s], t.V[s]);
    EXPECT_STREQ(g.V[0], "<ERROR: TOKEN = 0>");
    // Checking the name behind each number shows that it points at the intended terminal, which
    // comparing two numbers would not. Integer is 0, which is no terminal, since V[0] is only the
    // error text.
    EXPECT_STREQ(g.V[g.Eofile], "_|_");
    EXPECT_STREQ(g.V[g.Ident], "name");
    EXPECT_STREQ(g.V[g.Strings], "string");
    EXPECT_STREQ(g.V[g.Intconst], "number");
    EXPECT_EQ(g.Integer, 0);
    EXPECT_STREQ(g.V[g.Goal], "goal");

    // The extents differ in whether element 0 is used. Nonterminal rows are zero-based, so nnt is
    // their plain count. Productions and terminals are numbered from 1 with an unused element 0,
    // so nprod and nt are one larger.
    size_t nnt = static_cast<size_t>(g.NSY - g.NT);
    size_t nprod = static_cast<size_t>(g.Nprod) + 1;
    size_t nt = static_cast<size_t>(g.NT) + 1;
    Expect_same(g.V_index, static_cast<size_t>(g.Reserved_limit) + 1, t.V_index, "V_index");
    // Index arrays have one element beyond the last row, as its closing bound; hence nnt + 1 here
    // and for Terminal_heads_index and Prodn_index.
    Expect_same(g.Entries, nnt + 1, t.Entries, "Entries");
    // The lengths of the packed arrays come from the descriptor's own counts, so those counts are
    // checked along with the contents.
    Expect_same(g.Init, static_cast<size_t>(g.Nruns), t.Init, "Init");
    Expect_same(g.Fin, static_cast<size_t>(g.Nruns), t.Fin, "Fin");
    Expect_same(g.Ptr, static_cast<size_t>(g.Nruns), t.Ptr, "Ptr");
    Expect_same(g.Prod_num, static_cast<size_t>(g.Nprod_num), t.Prod_num, "Prod_num");
    Expect_same(g.Lhs, nprod, t.Lhs, "Lhs");
    Expect_same(g.Pr_length, nprod, t.Pr_length, "Pr_length");
    Expect_same(g.Pr_ptr, nprod, t.Pr_ptr, "Pr_ptr");
    Expect_same(g.Rhs, static_cast<size_t>(g.Nrhs), t.Rhs, "Rhs");
    Expect_same(g.Terminal, nprod, t.Terminal, "Terminal");
    Expect_same(g.Nonempty, nprod, t.Nonempty, "Nonempty");
    Expect_same(g.Operator_token, nprod, t.Operator_token, "Operator_token");
    Expect_same(g.Preceding_operands, nprod, t.Preceding_operands, "Preceding_operands");
    Expect_same(g.Is_semantic_token, nt, t.Is_semantic_token, "Is_semantic_token");
    Expect_same(g.Reserved_words, nt, t.Reserved_words, "Reserved_words");
    Expect_same(g.Terminal_heads, static_cast<size_t>(g.Nheads), t.Terminal_heads, "Terminal_heads");
    Expect_same(g.Terminal_heads_index, nnt + 1, t.Terminal_heads_index, "Terminal_heads_index");
    Expect_same(g.Produces_empty, nnt, t.Produces_empty, "Produces_empty");
    Expect_same(g.Blob_vector, static_cast<size_t>(g.NSY) + 1, t.Blob_vector, "Blob_vector");
    Expect_same(g.Prodn_index, nnt + 1, t.Prodn_index, "Prodn_index");
    Expect_same(g.Prodn_to_apply, static_cast<size_t>(g.Nprodn), t.Prodn_to_apply, "Prodn_to_apply");
    // A bit matrix takes rows times words per row. Within_symb has a row for each entry of
    // Prodn_to_apply, and Contig one for each terminal from 1, so no extra row is added for 0.
    Expect_same(g.Within_symb, static_cast<size_t>(g.Nprodn * g.Bit_row_words), t.Within_symb, "Within_symb");
    Expect_same(g.Contig, static_cast<size_t>(g.NT * g.Bit_row_words), t.Contig, "Contig");

    // The one conflict of the grammar is declared, so the build passed.
    ASSERT_EQ(t.conflicts.size(), 1u);
    EXPECT_TRUE(t.conflicts[0].expected);
    EXPECT_EQ(t.V[t.conflicts[0].nonterminal], "else-part");
}

TEST(ZepgenGenerated, TerminalsAscendByLengthAndKeywordsAreFoundByLength)
{
    const zepr_grammar& g = zepgen_calc_grammar;
    // Starts at 2 so that the first comparison is between terminals 1 and 2. V[0] is an
    // 18-character placeholder and would break the ascending order.
    for (int s = 2; s <= g.NT; ++s)
        EXPECT_LE(std::string(g.V[s - 1]).size(), std::string(g.V[s]).size()) << g.V[s];
    // A failed lookup returns 0, so the comparison would then show the placeholder text of V[0]
    // instead of the word.
    for (const char* word : {"IF", "THEN", "ELSE", "PRINT", "SHELL", "STOP", "{", "="})
        EXPECT_STREQ(g.V[zepr_keyword(g, word, static_cast<int32_t>(std::string(word).size()))], word);
    EXPECT_EQ(zepr_keyword(g, "NAME", 4), 0);  // token classes never match a scanned word
}

TEST(ZepgenGenerated, ParsingBuildsTheTreesOfTheOpcodes)
{
    struct Case {
        const char* line;
        const char* tree;
    };
    // A tree is written as an opcode with its children in parentheses, leaves as their text. In
    // the nested IF the inner node 10 has three children and the outer one two, so the ELSE went
    // to the inner IF. Where parsing fails, the text names the terminal it stopped at, and "_|_"
    // means the input ended too early.
    const Case cases[] = {
        {"PRINT a - b - c", "11(21(21(a,b),c))"},  // + and - nest to the left
        {"PRINT a + b - c", "11(21(20(a,b),c))"},
        {"PRINT a - ( b - c )", "11(21(a,21(b,c)))"},
        {"PRINT a = b = c", "11(22(a,22(b,c)))"},  // = and * nest to the right
        {"PRINT a * b * c", "11(23(a,23(b,c)))"},
        {"PRINT a = b - c", "11(22(a,21(b,c)))"},
        {"PRINT - a - b", "11(21(24(a),b))"},
        {"x = 1", "12(x,1)"},
        {"IF a THEN IF b THEN PRINT 1 ELSE PRINT 2", "10(a,10(b,11(1),11(2)))"},  // ELSE: nearest IF
        {"{ PRINT a x = b }", "14(11(a),12(x,b))"},
        {"STOP", "15(16())"},  // an empty production with an opcode
        {"STOP 3", "15(3)"},
        {"SHELL ls -l", "13( ls -l)"},  // the blob keeps its leading blank
        {"print a", "11(a)"},  // keywords in any case
        {"x = print", "12(x,print)"},  // a keyword where only a name fits
        {"PRINT a PRINT b", "error at PRINT"},
        {"IF a THEN", "error at _|_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zepgen_test::Parse(zepgen_calc_grammar, c.line), c.tree) << c.line;
}

}  // namespace

// zepgen analysis on small grammars checked by hand: FIRST, nullable, the
// plain and the augmented FOLLOW, the selection with its tie-break, conflict
// reports, symbol numbering by name length, the layout of the arrays, and the
// messages for grammars that are wrong.
#include <gtest/gtest.h>

#include "zepgen_test_support.h"

using zepgen::Diagnostic;
using zepgen_test::Build;

namespace {

// The members of a set as the grammar spells them, in number order.
std::string Set(const zepgen::Tables& t, const zepgen::Bits& set)
{
    // Members() ascends, so the text lists symbols by number and not by alphabet. An expected
    // string therefore also depends on how the grammar's terminals were numbered. An empty set
    // gives "".
    std::string out;
    for (int s : set.Members())
        out += (out.empty() ? "" : " ") + t.Spelling(s);
    return out;
}

// The parse-table row of a nonterminal: "terminal:production ...".
std::string Row(const zepgen::Tables& t, const std::string& x)
{
    // Terminals on which x selects nothing are left out, because Select returns 0 there and real
    // production numbers start at 1. For F of the expression grammar only "(" and id remain,
    // giving "(":7 id:8 in terminal order.
    std::string out;
    int n = t.Number(x);
    for (int s = 1; s <= t.NT; ++s)
        if (int p = t.Select(n, s))
            out += (out.empty() ? "" : " ") + t.Spelling(s) + ":" + std::to_string(p);
    return out;
}

// Productions are numbered in the order written, counting each alternative: E is 1, E2 has 2 and
// 3, T is 4, T2 has 5 and 6, F has 7 and 8. Nonterminals go by first mention, E T E2 F T2, and
// follow the six terminals as symbols 7 to 11. Two tests have these numbers written into their
// expectations, so a reordered rule or alternative changes both.
const char* const expression_grammar = R"G(
%token id
%eofile "$"
%goal E
E -> T E2
E2 -> "+" T E2 | %empty
T -> F T2
T2 -> "*" F T2 | %empty
F -> "(" E ")" | id
)G";

TEST(ZepgenAnalysis, FirstFollowAndSelectionOfTheExpressionGrammar)
{
    // The tables are used by reference below, so b has to stay alive for the whole test.
    auto b = Build(expression_grammar);
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    // This covers notes as well as warnings: the grammar is LL(1) even under the augmented FOLLOW,
    // so there is nothing to report.
    EXPECT_TRUE(b->diags.All().empty());

    struct Case {
        const char* x;
        bool nullable;
        const char* first;
        const char* follow;
        const char* row;
    };
    // Terminals are numbered "$" "+" "*" "(" ")" id (length, then mention).
    const Case cases[] = {
        {"E", false, "\"(\" id", "\"$\" \")\"", "\"(\":1 id:1"},
        {"E2", true, "\"+\"", "\"$\" \")\"", "\"$\":3 \"+\":2 \")\":3"},
        {"T", false, "\"(\" id", "\"$\" \"+\" \")\"", "\"(\":4 id:4"},
        {"T2", true, "\"*\"", "\"$\" \"+\" \")\"", "\"$\":6 \"+\":6 \"*\":5 \")\":6"},
        {"F", false, "\"(\" id", "\"$\" \"+\" \"*\" \")\"", "\"(\":7 id:8"},
    };
    // One follow string serves both FOLLOW sets. The symbols that can vanish here, E2 and T2,
    // stand only at the end of a rule, so what follows them already reaches the symbol in front of
    // them through the left side. The augmentation has nothing to add.
    for (const Case& c : cases) {
        int x = t.Number(c.x);
        EXPECT_EQ(t.nullable[x], c.nullable) << c.x;
        EXPECT_EQ(Set(t, t.first[x]), c.first) << c.x;
        EXPECT_EQ(Set(t, t.follow[x]), c.follow) << c.x;
        EXPECT_EQ(Set(t, t.plain_follow[x]), c.follow) << c.x;
        EXPECT_EQ(Row(t, c.x), c.row) << c.x;
    }
    EXPECT_TRUE(t.conflicts.empty());

    // Runs: E2 selects on "$" "+" (1..2) and on ")" (5).
    int row = t.Number("E2") - t.NT1;
    // Rows are zero-based: E2 is symbol 9 and NT1 is 7, so its row is 2. Its runs are those from
    // Entries[row] up to, but not including, Entries[row + 1]. There are two because terminals 3
    // and 4, "*" and "(", select nothing and split the range.
    ASSERT_EQ(t.Entries[row + 1] - t.Entries[row], 2);
    int run = t.Entries[row];
    EXPECT_EQ(t.Init[run], 1);
    EXPECT_EQ(t.Fin[run], 2);
    // Ptr gives the position in Prod_num of the run's first terminal, and the others follow by
    // offset. The run starts at terminal 1, so "$" is at offset 0 with production 3, and "+" at
    // offset 1 with production 2.
    EXPECT_EQ(t.Prod_num[t.Ptr[run]], 3);
    EXPECT_EQ(t.Prod_num[t.Ptr[run] + 1], 2);
    EXPECT_EQ(t.Init[run + 1], 5);
    EXPECT_EQ(t.Fin[run + 1], 5);
    EXPECT_EQ(t.Prod_num[t.Ptr[run + 1]], 3);
    // The last element of Entries closes the last row, so it equals the total number of runs.
    EXPECT_EQ(t.Entries.back(), t.Init.size());

    // The same answers through the descriptor's own lookup.
    zepgen_test::Table_view view(t);
    // Cells without a production are compared too, so a lookup that strays outside a run shows up
    // as a mismatch with 0.
    for (int x = t.NT1; x <= t.NSY; ++x)
        for (int s = 1; s <= t.NT; ++s)
            EXPECT_EQ(zepr_select(view.Get(), x, s), t.Select(x, s)) << t.V[x] << " " << t.V[s];

    // FIRST sets in the descriptor, and the nullable flags.
    int f = t.Number("F") - t.NT1;
    // The index array has one element more than there are nonterminals, so f + 1 is valid even for
    // the last one. F is symbol 10 and thus row 3.
    std::vector<int> heads(t.Terminal_heads.begin() + t.Terminal_heads_index[f],
                           t.Terminal_heads.begin() + t.Terminal_heads_index[f + 1]);
    EXPECT_EQ(heads, (std::vector<int>{t.Number("("), t.Number("id")}));
    EXPECT_EQ(t.Produces_empty, (std::vector<uint8_t>{0, 0, 1, 0, 1}));  // E T E2 F T2
}

TEST(ZepgenAnalysis, AugmentedFollowAddsTheFollowOfWhatCanVanishBehind)
{
    // a is followed by b, which can vanish, inside x; b is also followed by
    // "Z" elsewhere. The augmented FOLLOW of a takes FOLLOW(b) with it.
    auto b = Build(R"G(
%eofile "$"
%goal s
s -> x "X" | "Q" b "Z"
x -> a b
a -> "A" | %empty
b -> "B" | %empty
)G");
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    int a = t.Number("a");
    // "B" comes from FIRST(b). "X" comes from FOLLOW(x), which reaches a because b can vanish at
    // the end of x. "Z" follows b only in the other alternative of s, so the plain set leaves it
    // out.
    EXPECT_EQ(Set(t, t.plain_follow[a]), "\"X\" \"B\"");
    EXPECT_EQ(Set(t, t.follow[a]), "\"X\" \"Z\" \"B\"");
    // Production 5 is there only through the augmented set. No alternative of a begins with "Z",
    // so the cell has one candidate and no conflict arises.
    EXPECT_EQ(t.Select(a, t.Number("Z")), 5);  // a -> %empty
    EXPECT_TRUE(t.conflicts.empty());
}

TEST(ZepgenAnalysis, ConflictOnlyTheAugmentedFollowCreatesIsANote)
{
    // This is the previous grammar with "Z" added as an alternative of a. The "Z" cell now has two
    // candidates: production 5 by FIRST, and production 6, the empty one, by the augmented FOLLOW.
    const std::string grammar = R"G(
%eofile "$"
%goal s
s -> x "X" | "Q" b "Z"
x -> a b
a -> "A" | "Z" | %empty
b -> "B" | %empty
)G";
    auto b = Build(grammar);
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    ASSERT_EQ(t.conflicts.size(), 1u);
    const zepgen::Conflict& c = t.conflicts[0];
    // The plain FOLLOW of a is still "X" and "B", so without the augmentation production 6 would
    // not apply on "Z". That makes the conflict not real, and it is reported as a note instead of
    // a warning.
    EXPECT_FALSE(c.real);
    EXPECT_EQ(c.nonterminal, t.Number("a"));
    EXPECT_EQ(c.terminals, std::vector<int>{t.Number("Z")});
    EXPECT_EQ(c.chosen, 5);  // a -> "Z" wins over a -> %empty
    EXPECT_TRUE(b->Messages(Diagnostic::Warning).empty());
    ASSERT_EQ(b->Messages(Diagnostic::Note).size(), 1u);
    EXPECT_NE(b->Messages(Diagnostic::Note)[0].find("only the augmented FOLLOW"), std::string::npos);

    // Declaring it as expected is a mistake: it is no real conflict.
    auto declared = Build(grammar + "%expect a \"Z\"\n");
    ASSERT_EQ(declared->Messages(Diagnostic::Warning).size(), 1u);
    EXPECT_EQ(declared->Messages(Diagnostic::Warning)[0],
              "test.grammar:8: warning: %expect a \"Z\": there is no such conflict");
}

TEST(ZepgenAnalysis, NonEmptyAlternativeWinsWhereverItIsListed)
{
    // The dangling ELSE, with the two alternatives of E in either order. E ends S and S is
    // followed by E, so "ELSE" is in both FIRST(E) and FOLLOW(E) and both alternatives apply on
    // it. If listing order decided, the second form would choose the empty production and ELSE
    // could never be matched.
    for (const char* e : {R"G(E -> "ELSE" S | %empty)G", R"G(E -> %empty | "ELSE" S)G"}) {
        std::string grammar = std::string("%token id\n%eofile \"$\"\n%goal S\nS -> \"IF\" id S E | id\n") + e + "\n";
        auto b = Build(grammar);
        ASSERT_TRUE(b->ok) << e;
        const zepgen::Tables& t = b->tables;
        int x = t.Number("E");
        // S takes productions 1 and 2, so the ELSE alternative is 3 in the first form and 4 in the
        // second. The checks therefore compare production text, and the warning text is assembled
        // from the chosen number and the other of the two.
        int chosen = t.Select(x, t.Number("ELSE"));
        EXPECT_EQ(t.Production_text(chosen), "E -> \"ELSE\" S") << e;
        EXPECT_EQ(t.Production_text(t.Select(x, t.Number("$"))), "E -> %empty") << e;
        ASSERT_EQ(t.conflicts.size(), 1u) << e;
        // Real, because "ELSE" is already in the plain FOLLOW of E, through FIRST(E) after the
        // inner S.
        EXPECT_TRUE(t.conflicts[0].real);
        auto warnings = b->Messages(Diagnostic::Warning);
        ASSERT_EQ(warnings.size(), 1u) << e;
        EXPECT_EQ(warnings[0],
                  "test.grammar:5: warning: conflict in E on \"ELSE\": chose production " + std::to_string(chosen) +
                      " (E -> \"ELSE\" S) over " + std::to_string(chosen == 3 ? 4 : 3) + " (E -> %empty)");

        // %expect silences the warning but does not remove the conflict: it stays in the list,
        // marked as expected.
        auto expected = Build(grammar + "%expect E \"ELSE\"\n");
        EXPECT_TRUE(expected->Messages(Diagnostic::Warning).empty()) << e;
        ASSERT_EQ(expected->tables.conflicts.size(), 1u);
        EXPECT_TRUE(expected->tables.conflicts[0].expected);
    }
}

TEST(ZepgenAnalysis, AmongEqualCandidatesTheFirstListedWins)
{
    // Two kinds of tie. Both alternatives of X begin with "A", so productions 2 and 3 meet by
    // FIRST. P and Q can both vanish, so productions 4 and 5 of Y meet on "END" by FOLLOW. In
    // neither case does one candidate have the better claim, which leaves listing order to decide.
    auto b = Build(R"G(
%eofile "$"
%goal S
S -> X Y "END"
X -> "A" "B" | "A" "C" [7]
Y -> P [1] | Q [2]
P -> "PX" | %empty
Q -> "QX" | %empty
)G");
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    EXPECT_EQ(t.Select(t.Number("X"), t.Number("A")), 2);  // first of two FIRST choices
    EXPECT_EQ(t.Select(t.Number("Y"), t.Number("END")), 4);  // first of two FOLLOW choices
    // Coming second costs Q only the shared "END" cell. "QX" is in FIRST(Q) alone, so production 5
    // keeps it.
    EXPECT_EQ(t.Select(t.Number("Y"), t.Number("QX")), 5);
    ASSERT_EQ(t.conflicts.size(), 2u);
    // The conflicts arrive in nonterminal order, X before Y, and the fixed indexes here rely on
    // that.
    EXPECT_EQ(t.conflicts[0].others, std::vector<int>{3});
    EXPECT_EQ(t.conflicts[1].others, std::vector<int>{5});
    EXPECT_EQ(b->Messages(Diagnostic::Warning).size(), 2u);
}

TEST(ZepgenAnalysis, TerminalsAreNumberedByLengthThenByFirstMention)
{
    // First mention counts directives as well as rules. "LONGEST" is mentioned second, yet its
    // length of 7 puts it last. "BB", "CC" and "#X" share length 2 and keep the order in which the
    // rule of g names them.
    auto b = Build(R"G(
%token name "LONGEST"
%eofile "_|_"
%goal g
g -> "BB" "A" name "CC" "#X" tail
tail -> "LONGEST" | %empty
)G");
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    // Element 0 of V belongs to no symbol, so the copy starts at 1.
    std::vector<std::string> names(t.V.begin() + 1, t.V.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "BB", "CC", "#X", "_|_", "name", "LONGEST", "g", "tail"}));
    EXPECT_EQ(t.Reserved_limit, 7);
    // The terminals of length n run from V_index[n - 1] up to, but not including, V_index[n]. For
    // length 2 that is 2 to 4: BB, CC and #X. For lengths 5 and 6 both bounds are 7, an empty
    // range. The final 8 closes length 7, which is why the array has Reserved_limit + 1 elements.
    EXPECT_EQ(t.V_index, (std::vector<uint16_t>{1, 2, 5, 6, 7, 7, 7, 8}));
    // Indexed by terminal number, with 0 for the unused first element. The token class name is not
    // marked, and neither are the quoted "#X" and "_|_", which are not words made of letters.
    EXPECT_EQ(t.Reserved_words, (std::vector<uint8_t>{0, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(t.Eofile, 5);

    zepgen_test::Table_view view(t);
    struct Case {
        const char* word;
        int terminal;
    };
    // Being found does not depend on the Reserved_words mark: "#X" and "_|_" are unmarked but
    // still give their numbers. The misses cover a word that differs from a token class only in
    // case, an unknown word of a length in use, a word of 8 characters, beyond Reserved_limit, and
    // a word of length 0.
    const Case cases[] = {{"A", 1},  {"CC", 3},       {"#X", 4}, {"LONGEST", 7}, {"NAME", 0},
                          {"XX", 0}, {"LONGESTX", 0}, {"", 0},   {"_|_", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(zepr_keyword(view.Get(), c.word, static_cast<int32_t>(std::string(c.word).size())), c.terminal)
            << c.word;
}

TEST(ZepgenAnalysis, NonterminalsCanBeNumberedByLength)
{
    // By first mention the order would be goal, longer-name, ab. Sorting by length gives 2, 4 and
    // 11 characters, so ab comes first.
    auto b = Build(R"G(
%eofile "$"
%goal goal
%sort-nonterminals
goal -> longer-name ab
longer-name -> "X"
ab -> "Y"
)G");
    ASSERT_TRUE(b->ok);
    std::vector<std::string> names(b->tables.V.begin() + b->tables.NT1, b->tables.V.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ab", "goal", "longer-name"}));
    // The goal is no longer the first nonterminal, so goals has to hold the number it has after
    // sorting.
    EXPECT_EQ(b->tables.goals, std::vector<int>{b->tables.Number("goal")});
}

TEST(ZepgenAnalysis, ProductionsAreLaidOutWithoutTheirSelectingTerminal)
{
    auto b = Build(R"G(
%token name
%semantic name
%eofile "$"
%ident name
%goal s
s -> "CALL" name args [4] | name rest
args -> "(" ")" [8, takes 1]
rest -> %empty [9]
)G");
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    // Productions: 1 s -> CALL name args, 2 s -> name rest, 3 args, 4 rest.
    EXPECT_EQ(t.Terminal, (std::vector<uint8_t>{0, 1, 1, 1, 0}));
    // Only rest, production 4, has no symbols at all.
    EXPECT_EQ(t.Nonempty, (std::vector<uint8_t>{0, 1, 1, 1, 0}));
    // A leading terminal is left out of the count, because selecting the production has already
    // matched it. "CALL" name args has three symbols and is stored with length 2; "(" ")" is
    // stored with length 1.
    EXPECT_EQ(t.Pr_length, (std::vector<uint8_t>{0, 2, 1, 1, 0}));
    // The opcode in brackets, by production; 0 means the production has no action, as in the
    // second alternative of s.
    EXPECT_EQ(t.Operator_token, (std::vector<uint16_t>{0, 4, 0, 8, 9}));
    // The 1 for args comes from "takes 1", an operand from before the production.
    EXPECT_EQ(t.Preceding_operands, (std::vector<uint16_t>{0, 0, 0, 1, 0}));
    int name = t.Number("name"), args = t.Number("args"), rest = t.Number("rest"), s = t.Number("s");
    // The stored symbols of all productions end to end: name args, then rest, then ")". Production
    // 4 adds nothing.
    EXPECT_EQ(t.Rhs,
              (std::vector<uint16_t>{static_cast<uint16_t>(name), static_cast<uint16_t>(args),
                                     static_cast<uint16_t>(rest), static_cast<uint16_t>(t.Number(")"))}));
    // Zero-based starting positions in Rhs. Production 2 starts at 2, after the two symbols of
    // production 1. Production 4 points at 4, one past the last element, which its length of 0
    // keeps from being read.
    EXPECT_EQ(t.Pr_ptr, (std::vector<uint16_t>{0, 0, 2, 3, 4}));
    EXPECT_EQ(t.Lhs,
              (std::vector<uint16_t>{0, static_cast<uint16_t>(s), static_cast<uint16_t>(s), static_cast<uint16_t>(args),
                                     static_cast<uint16_t>(rest)}));
    EXPECT_EQ(t.Is_semantic_token[name], 1);
    EXPECT_EQ(t.Is_semantic_token[t.Number("CALL")], 0);
}

TEST(ZepgenAnalysis, RecoveryTablesListProductionsInsideAndAdjacentTerminals)
{
    auto b = Build(expression_grammar);
    ASSERT_TRUE(b->ok);
    const zepgen::Tables& t = b->tables;
    // Non-empty productions per nonterminal, in number order (E T E2 F T2).
    EXPECT_EQ(t.Prodn_index, (std::vector<uint16_t>{0, 1, 2, 3, 5, 6}));
    // Productions 3 and 6 are missing because they are empty, so a position in this list is not a
    // production number. The rows of Within_symb follow these positions.
    EXPECT_EQ(t.Prodn_to_apply, (std::vector<uint16_t>{1, 4, 2, 7, 8, 5}));
    // The seven bits for terminals 0 to 6 fit in one 16-bit word. The helper below uses a row
    // number directly as a word index, which holds only while a row is a single word.
    ASSERT_EQ(t.Bit_row_words, 1);
    auto bits = [&](const std::vector<uint16_t>& rows, int row) {
        std::string out;
        for (int s = 0; s <= t.NT; ++s)
            if (rows[row] >> s & 1)
                out += (out.empty() ? "" : " ") + t.Spelling(s);
        return out;
    };
    // Row 5 is position 5 of Prodn_to_apply, which is production 5. "+" and ")" belong to it
    // because F can be a parenthesized E; "$" cannot occur inside.
    EXPECT_EQ(bits(t.Within_symb, 5), "\"+\" \"*\" \"(\" \")\" id");  // T2 -> "*" F T2
    EXPECT_EQ(bits(t.Within_symb, 4), "id");  // F -> id
    // Rows of Contig are terminal numbers less 1. The members are the terminals that can come
    // directly after the one of the row: after id an operator, ")" or the end, but never another
    // operand.
    EXPECT_EQ(bits(t.Contig, t.Number("id") - 1), "\"$\" \"+\" \"*\" \")\"");
    EXPECT_EQ(bits(t.Contig, t.Number("(") - 1), "\"(\" id");
    EXPECT_EQ(bits(t.Contig, t.Number("+") - 1), "\"(\" id");
}

TEST(ZepgenAnalysis, BlobNonterminalsAreMarked)
{
    const std::string grammar = R"G(
%token string name
%strings string
%eofile "$"
%goal s
%blob rest
s -> "SHELL" rest | "RUN" other
rest -> string
other -> name
)G";
    auto b = Build(grammar);
    ASSERT_TRUE(b->ok);
    std::vector<int> blobs;
    // Blob_vector is indexed by symbol number and has an element 0, so the scan covers the
    // terminals too and would catch a mark on a wrong symbol.
    for (int s = 0; s <= b->tables.NSY; ++s)
        if (b->tables.Blob_vector[s])
            blobs.push_back(s);
    EXPECT_EQ(blobs, std::vector<int>{b->tables.Number("rest")});
    EXPECT_TRUE(b->Messages(Diagnostic::Warning).empty());

    // other begins only with name, while a blob has to be able to start with the %strings
    // terminal. The result is a warning and not an error.
    auto bad = Build(grammar + "%blob other\n");
    ASSERT_EQ(bad->Messages(Diagnostic::Warning).size(), 1u);
    EXPECT_NE(bad->Messages(Diagnostic::Warning)[0].find("blob other cannot begin with the %strings terminal"),
              std::string::npos);
}

TEST(ZepgenAnalysis, GrammarMistakesAreReportedWithTheirLine)
{
    const std::string head = "%eofile \"$\"\n%goal s\n";  // lines 1-2
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {head + "s -> t\n",
         "test.grammar:3: error: nonterminal t has no productions (declare it with %token if "
         "it is a token class)"},
        {"%goal s\ns -> \"X\"\n", "test.grammar: error: no end-of-input terminal: declare one with %eofile"},
        {"%eofile \"$\"\ns -> \"X\"\n", "test.grammar: error: no goal: declare the start symbol with %goal"},
        {head + "s -> \"X\" [1] \"Y\"\n",
         "test.grammar:3: error: the action must end its alternative (found Y after it)"},
        {head + "s -> \"X\" [1, take 1]\n",
         "test.grammar:3: error: bad action [1, take 1]: write [opcode] or "
         "[opcode, takes n]"},
        {head + "s -> \"X\" [0]\n", "test.grammar:3: error: opcode 0 is out of range 1..65535"},
        {head + "s -> \"X\" [3\n", "test.grammar:3: error: unterminated action: write [opcode] or [opcode, takes n]"},
        {head + "s -> \"X\n", "test.grammar:3: error: unterminated quoted terminal \"X"},
        {head + "s -> \"\"\n", "test.grammar:3: error: a terminal name cannot be empty"},
        {head + "%frobnicate s\ns -> \"X\"\n", "test.grammar:3: error: unknown directive %frobnicate"},
        {head + "%token t\ns -> t\nt -> \"X\"\n", "test.grammar:5: error: terminal t cannot have productions"},
        {head + "s -> \"u\" u\nu -> \"X\"\n",
         "test.grammar:3: error: u is written bare (a nonterminal) and in "
         "quotes (a terminal) on line 3"},
        {head + "s -> \"X\" |\n", "test.grammar:3: error: empty alternative of s: write %empty"},
        {head + "s -> \"X\" %empty\n", "test.grammar:3: error: %empty in an alternative that has symbols"},
        {head + "%eofile \"!\"\ns -> \"X\"\n", "test.grammar:3: error: %eofile is given twice (first on line 1)"},
        {head + "s -> s \"+\" \"X\" | \"X\"\n",
         "test.grammar:3: error: left recursion: s -> s (a top-down parser "
         "cannot use it; rewrite it as a tail)"},
        {head + "s -> o s \"X\" | \"Y\"\no -> %empty | \"Z\"\n",
         "test.grammar:3: error: left recursion: s -> s (a top-down parser cannot use it; rewrite it as a tail)"},
        {head + "%expect s \"Q\"\ns -> \"X\"\n", "test.grammar:3: error: %expect: unknown symbol Q"},
        {head + "%expect s X\ns -> \"X\"\n", "test.grammar:3: error: %expect: write the terminal \"X\" in quotes"},
        {head + "%goal \"X\"\ns -> \"X\"\n", "test.grammar:3: error: %goal: unexpected X"},
        {head + "\"X\" -> s\n",
         "test.grammar:3: error: expected a rule (name -> alternatives) or a directive, "
         "found X"},
        {head + "s -> \"X\" ! \"Y\"\n", "test.grammar:3: error: unexpected character '!'"},
        {head + "s -> \"X\" %goal \"Y\"\n", "test.grammar:3: error: %goal inside a rule (a directive starts a line)"},
        {head + "s -> \"X\"\n  -> \"Y\"\n",
         "test.grammar:4: error: unexpected -> (a rule starts at the beginning of "
         "a line)"},
    };
    for (const Case& c : cases) {
        auto b = Build(c.text);
        EXPECT_FALSE(b->ok) << c.text;
        auto errors = b->Messages(Diagnostic::Error);
        // The message only has to be among the errors, since one mistake may cause further ones.
        // The first error is printed to help when the search fails.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.message), errors.end())
            << c.text << "\nfirst error: " << (errors.empty() ? "none" : errors[0]);
    }
}

TEST(ZepgenAnalysis, QuestionableGrammarsGetWarnings)
{
    const std::string head = "%eofile \"$\"\n%goal s\n";  // lines 1-2
    struct Case {
        std::string text;
        std::string message;  // "" for no warning at all
    };
    // These grammars still build without error. The loop without %unused recurses in its only
    // production and so derives nothing; with %unused, both that warning and the one about
    // reachability are expected to stay away.
    const Case cases[] = {
        {head + "s -> \"X\"\nlost -> \"Y\"\n",
         "test.grammar:4: warning: no goal reaches lost (declare it with %unused if that is intended)"},
        {head + "%unused lost\ns -> \"X\"\nlost -> \"Y\"\n", ""},
        {head + "%unused s\ns -> \"X\"\n", "test.grammar:4: warning: s is declared %unused but a goal reaches it"},
        {head + "%unused loop\ns -> \"X\"\nloop -> \",\" loop\n", ""},
        {head + "s -> \"X\" | loop\nloop -> \",\" loop\n",
         "test.grammar:3: warning: loop derives no string of terminals (every production of it recurses)"},
        {head + "s -> \"Else\"\n",
         "test.grammar:3: warning: keyword \"Else\" has lower-case letters: scanned words "
         "are upper-cased before the lookup, so it never matches"},
    };
    for (const Case& c : cases) {
        auto b = Build(c.text);
        EXPECT_TRUE(b->ok) << c.text;
        auto warnings = b->Messages(Diagnostic::Warning);
        // An empty message demands that there are no warnings, while a given one may be
        // accompanied by others.
        if (c.message.empty())
            EXPECT_TRUE(warnings.empty()) << c.text << "\n" << (warnings.empty() ? "" : warnings[0]);
        else
            EXPECT_NE(std::find(warnings.begin(), warnings.end(), c.message), warnings.end())
                << c.text << "\nfirst warning: " << (warnings.empty() ? "none" : warnings[0]);
    }
}

}  // namespace

// Node shapes follow the operands the parser gathers: leaves of the name and
// string terminals, nodes of the actions, operands taken from before a
// production, and repetitions without bound.
TEST(ZepgenShapes, ChildrenCountsAndNameLeavesOfEachOpcode)
{
    // Only the %semantic terminals, name and number, become leaves; keywords and punctuation add
    // no child. arglist, tail and list gather operands, and where they have no action of their own
    // these go to the enclosing node.
    const char* grammar = R"G(
%token name number
%semantic name number
%eofile "$"
%ident name
%intconst number
%goal s
%opcodes demo_opcode DEMO_
s -> "CALL" name args [1 call] | "PAIR" name name [2 pair] | name tail | "ENUM" list name [5 enum]
args -> "(" arglist ")" [3 args]
arglist -> number arglist | %empty
tail -> "=" number [4 assign, takes 1] | %empty
list -> number list | %empty
)G";
    auto b = Build(grammar);
    ASSERT_TRUE(b->ok) << (b->diags.All().empty() ? "" : b->diags.All()[0].text);
    const auto& shapes = b->tables.shapes;
    // Indexed by opcode, so the highest opcode, 5, gives six elements and element 0 stays unknown.
    ASSERT_EQ(shapes.size(), 6u);
    using S = zepgen::Node_shape;
    EXPECT_FALSE(shapes[0].known);
    EXPECT_EQ(shapes[1], (S{true, 2, 2, zepgen::kNamesFirst}));  // name, args node
    EXPECT_EQ(shapes[2], (S{true, 2, 2, zepgen::kNamesAll}));  // two names
    // arglist has no action, so its numbers become direct children of the args node. It can be
    // empty and repeats through itself, hence 0 up to no bound.
    EXPECT_EQ(shapes[3], (S{true, 0, zepgen::kManyChildren, zepgen::kNamesNone}));  // numbers
    // The name was gathered by s before tail began. Taking 1 operand from there and adding the
    // number gives exactly 2 children, the name first.
    EXPECT_EQ(shapes[4], (S{true, 2, 2, zepgen::kNamesFirst}));  // taken name, number
    // list may contribute no numbers but the name is required, so the least count is 1 and the
    // name is the last child.
    EXPECT_EQ(shapes[5], (S{true, 1, zepgen::kManyChildren, zepgen::kNamesLast}));  // numbers, name

    EXPECT_EQ(b->tables.opcode_names.at(4), "assign");
    // The constant is the prefix followed by the name in capitals, with "-" turned into "_" so
    // that it is a valid C++ identifier.
    EXPECT_EQ(zepgen::Opcode_constant("DEMO_", "assign-expression"), "DEMO_ASSIGN_EXPRESSION");
}

TEST(ZepgenShapes, OpcodeNamesMustBeOneToOne)
{
    const std::string head = "%eofile \"$\"\n%goal s\n%opcodes op OP_\n";  // lines 1-3
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {head + "s -> \"X\" [1 x] | \"Y\" [1 y]\n", "test.grammar:4: error: opcode 1 is named y here and x before"},
        {head + "s -> \"X\" [1 x] | \"Y\" [2 x]\n", "test.grammar:4: error: the name x is given to opcodes 1 and 2"},
        {"%eofile \"$\"\n%goal s\ns -> \"X\" [1 x]\n",
         "test.grammar:3: error: opcode x is named but the grammar has no %opcodes"},
    };
    for (const Case& c : cases) {
        auto b = Build(c.text);
        auto errors = b->Messages(Diagnostic::Error);
        // Exactly one error is required here, so a clash must not be reported a second time from
        // the other production.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0], c.message);
    }
    // A named opcode may be written by its number alone elsewhere.
    EXPECT_TRUE(Build(head + "s -> \"X\" [1 x] | \"Y\" [1]\n")->ok);
}

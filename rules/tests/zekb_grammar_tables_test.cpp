// The rule language's grammar (grammar/zekb.grammar) through the table
// generator: its counts, the conflicts its tables settle, and the trees its
// tables build, among them the grouping of + and - to the left.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "zepgen_rule_grammar.h"
#include "zepgen_test_support.h"

namespace {

using Conflict_list = std::vector<std::pair<std::string, std::string>>;

// The conflicts as (nonterminal, terminals separated by blanks).
Conflict_list Conflicts(const zepgen::Tables& t)
{
    Conflict_list out;
    for (const zepgen::Conflict& c : t.conflicts) {
        std::string terminals;
        for (int s : c.terminals)
            terminals += (terminals.empty() ? "" : " ") + t.Spelling(s);
        out.push_back({t.V[c.nonterminal], terminals});
    }
    return out;
}

// The choices the language fixes by letting the non-empty alternative win.
const Conflict_list rule_conflicts = {
    {"opt-semi", "\";\""},  // a semicolon after a statement belongs to it
    {"opt-define-lit", "\"*\" name \"SLEEP\" \"STRCPY\" \"STRCAT\" \"FORMAT\""},  // #DEFINE takes a value
    {"else-block", "\"ELSE\""},  // ELSE belongs to the nearest IF
    {"term_tail", "\"*\""},  // an asterisk after a term multiplies
    {"c-string", "string-literal"},  // adjacent literals concatenate
    {"c-string-tail", "string-literal"},
    {"ref-sub-or-field", "\"[\""},  // a by-reference argument goes on
    {"ref-sub-or-field", "\".\""},
    {"opt-source-buffer", "\"*\" name"},  // LOAD_BUFFER takes a second buffer
};

std::string Rule_grammar_text()
{
    return zepgen_test::Read_file(ZEPGEN_RULE_GRAMMAR);
}

TEST(ZepgenRuleGrammar, CountsAndTokenNumbers)
{
    const zepr_grammar& g = zepgen_rule_grammar;
    EXPECT_EQ(g.NT, 202);
    EXPECT_EQ(g.NT1, 203);
    // 184 nonterminals and 460 productions as the language was first written,
    // plus "additive", whose two productions replace the + and - alternatives
    // of arith_term_tail so that those operators group to the left.
    EXPECT_EQ(g.NSY - g.NT, 185);
    EXPECT_EQ(g.Nprod, 461);
    EXPECT_EQ(g.Reserved_limit, 16);
    EXPECT_STREQ(g.V[g.Eofile], "_|_");
    EXPECT_STREQ(g.V[g.Ident], "name");
    EXPECT_STREQ(g.V[g.Strings], "string-literal");
    EXPECT_STREQ(g.V[g.Intconst], "numeric-literal");
    EXPECT_EQ(g.Integer, 0);
    EXPECT_STREQ(g.V[g.Goal], "goal");

    std::set<std::string> semantic, blobs;
    for (int s = 1; s <= g.NT; ++s) {
        if (g.Is_semantic_token[s])
            semantic.insert(g.V[s]);
        if (s > 1) {
            EXPECT_LE(std::string(g.V[s - 1]).size(), std::string(g.V[s]).size()) << g.V[s];
        }
    }
    for (int s = 1; s <= g.NSY; ++s)
        if (g.Blob_vector[s])
            blobs.insert(g.V[s]);
    EXPECT_EQ(semantic, (std::set<std::string>{"name", "string-literal", "numeric-literal"}));
    EXPECT_EQ(blobs, std::set<std::string>{"string_blob"});
    EXPECT_STREQ(g.V[zepr_keyword(g, "PROCEDURE_EXISTS", 16)], "PROCEDURE_EXISTS");

    std::set<int> opcodes;
    for (int p = 1; p <= g.Nprod; ++p)
        if (g.Operator_token[p])
            opcodes.insert(g.Operator_token[p]);
    EXPECT_EQ(*opcodes.begin(), 1);
    EXPECT_EQ(*opcodes.rbegin(), 223);
}

TEST(ZepgenRuleGrammar, ReportsExactlyTheConflictsTheLanguageResolves)
{
    auto b = zepgen_test::Build(Rule_grammar_text());
    ASSERT_TRUE(b->ok);
    EXPECT_EQ(Conflicts(b->tables), rule_conflicts);
    for (const zepgen::Conflict& c : b->tables.conflicts) {
        EXPECT_TRUE(c.real);
        EXPECT_TRUE(c.expected);
    }
    EXPECT_TRUE(b->Messages(zepgen::Diagnostic::Warning).empty());

    // Without the declarations every one of them is reported as a warning.
    std::string text = Rule_grammar_text();
    std::string undeclared;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at + 1);
        if (line.rfind("%expect", 0) != 0)
            undeclared += line;
        at = end + 1;
    }
    auto plain = zepgen_test::Build(undeclared);
    EXPECT_EQ(plain->Messages(zepgen::Diagnostic::Warning).size(), rule_conflicts.size());
}

TEST(ZepgenRuleGrammar, AsFirstWrittenPlusAndMinusGroupToTheRight)
{
    // The additive level as the language first had it: one tail on its own
    // level, which nests to the right.
    std::string text = Rule_grammar_text();
    const std::string ours =
        "arith_term_tail -> additive arith_term_tail | \"=\" term arith_term_tail [113 assign-expression, takes 1] "
        "| %empty\n"
        "additive -> \"+\" term [111 add, takes 1] | \"-\" term [112 subtract, takes 1]\n";
    const std::string first = "arith_term_tail ->\n"
                              "    \"+\" term arith_term_tail [111, takes 1]\n"
                              "  | \"-\" term arith_term_tail [112, takes 1]\n"
                              "  | \"=\" term arith_term_tail [113, takes 1]\n"
                              "  | %empty\n";
    size_t at = text.find(ours);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, ours.size(), first);

    auto b = zepgen_test::Build(text);
    ASSERT_TRUE(b->ok);
    EXPECT_EQ(b->tables.NT, 202);
    EXPECT_EQ(b->tables.NSY - b->tables.NT, 184);
    EXPECT_EQ(b->tables.Nprod, 460);
    EXPECT_EQ(Conflicts(b->tables), rule_conflicts);

    zepgen_test::Table_view first_view(b->tables);
    EXPECT_EQ(zepgen_test::Parse(first_view.Get(), "PRINT 10 - 4 - 3 ;"), "2(27(112(10,112(4,3))))");
    EXPECT_EQ(zepgen_test::Parse(zepgen_rule_grammar, "PRINT 10 - 4 - 3 ;"), "2(27(112(112(10,4),3)))");
}

TEST(ZepgenRuleGrammar, StatementsBuildTheirNodeShapes)
{
    struct Case {
        const char* line;
        const char* tree;
    };
    const Case cases[] = {
        // + and - group to the left, = to the right; parentheses still win.
        {"PRINT 10 - 4 + 3 ;", "2(27(111(112(10,4),3)))"},
        {"PRINT a - ( b + c ) ;", "2(27(112(89(a),111(89(b),89(c)))))"},
        {"x = a = b ;", "2(100(89(x),113(89(a),89(b))))"},
        {"PRINT a * b / c ;", "2(27(123(122(89(a),89(b)),89(c))))"},
        // Comparisons sit with multiplication; + binds more loosely.
        {"PRINT a + b > c ;", "2(27(111(89(a),118(89(b),89(c)))))"},
        {"IF ( a ) IF ( b ) PRINT 1 ; ELSE PRINT 2 ;", "2(85(89(a),2(85(89(b),2(27(1)),2(27(2))))))"},
        {"PRINT 'a' 'b' ;", "2(27(139(a,b)))"},
        {"SHELL ls -l", "2(59( ls -l))"},
        {"x = rules ;", "2(100(89(x),89(rules)))"},
        {"{ PRINT 1 ; PRINT 2 ; }", "2(93(2(27(1)),2(27(2))))"},
        {"RULE r ( ) { PRINT 1 ; }", "4(6(5(r),8(),1(2(27(1))),2(9())))"},
        {"PROCEDURE p ( a , b ) { }", "4(7(5(p),8(a,b),1(),2(9())))"},
        {"f ( 1 , & v [ 2 ] . g ) ;", "2(98(f,220(222(1),221(89(v,219(2),g)))))"},
        {"a [ 1 ] . f = - 2 ;", "2(100(89(a,219(1),f),129(2)))"},
        {"STEP / INTO", "183()"},
        {"EXIT", "215()"},
        {"PRINT 1 ; PRINT 2 ;", "error at PRINT"},  // one top-level statement per line
    };
    for (const Case& c : cases)
        EXPECT_EQ(zepgen_test::Parse(zepgen_rule_grammar, c.line), c.tree) << c.line;
}

}  // namespace

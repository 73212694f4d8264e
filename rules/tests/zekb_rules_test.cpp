// Rule loading: names and patterns, loading from source (definitions only,
// duplicates), the rule record a definition gives, the load-time dependency
// analysis, and dropping records, also while a call of them runs.
#include <cstring>

#include "zekb_depend.h"
#include "zekb_exec_support.h"
#include "zekb_loading_support.h"
#include "zekb_state.h"
#include "zekb_test_support.h"
#include "zesb_symbol.h"
#include "zeut_workbench.h"

using zekb_test::EngineTest;
using zekb_test::Rule_names;
using zekb_test::Rules_access;
using zekb_test::Scratch;
using zekb_test::Setting;
using Names = std::vector<std::string>;

namespace {

// Holds two names without a qualifier, two under db:: and one under web::, so each pattern tried
// in the tests picks out a different group. The order here is not alphabetical, while the lists
// expected from Rule_names are.
const char kKnowledgeBase[] = "RULE ze_load_default_rules() { x = 1; }\n"
                              "PROCEDURE db::connect(user, password) { RETURN(user); }\n"
                              "RULE db::check() { PRINT 'checking'; }\n"
                              "PROCEDURE web::get(url) { RETURN(url); }\n"
                              "RULE other() { }\n";

// Joins a live engine with a scratch directory and two cleared settings. GoogleTest constructs the
// members before SetUp and destroys them after TearDown, so the settings stay cleared while the
// engine is created and deleted.
class RulesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        zekb::g_state.m_activate_style = 2;
    }
    // Gives back the path to load. A test that needs two files must name the second one, as the
    // include test does with other.krl, because the default puts both texts in kb.krl.
    std::string Write(const std::string& text, const char* name = "kb.krl") { return m_scratch.Write(name, text); }
    // Lets an exception from the load pass through, which is what allows Status_of to read the
    // status of a failed load.
    void Load(const std::string& file, const char* pattern)
    {
        ZEKB_Engine::Load_rules(ZEST_String(file.c_str()), ZEST_String(pattern));
    }

    Scratch m_scratch;
    // A null value unsets the variable for the test, so a setting in the developer's own
    // environment cannot change the result. The destructor puts the old value back.
    Setting m_library{"kb_source_library", nullptr};
    Setting m_extension{"kb_source_extension", nullptr};
};

// Needs no engine, hence TEST and not TEST_F: a pattern is split into two halves, and the match
// compares a name with those halves.
TEST(RuleNames, SplitAndMatchPatterns)
{
    struct Case {
        const char* name;
        const char* pattern;
        long matches;
    };
    // A lone * matches names without a qualifier, while *::* matches qualified and plain names
    // alike. Matching is case-sensitive and takes the whole name: "a::b" splits into a and b, but
    // the part of "a::b::c" after its first :: is "b::c", so the two differ.
    const Case cases[] = {
        {"ze_load_default_rules", "ze_load_default_rules", 1},
        {"ze_load_default_rules", "*::*", 1},
        {"ze_load_default_rules", "*", 1},
        {"ze_load_default_rules", "other", 0},
        {"db::connect", "*::*", 1},
        {"db::connect", "db::*", 1},
        {"db::connect", "db::connect", 1},
        {"db::connect", "*::connect", 1},
        {"db::connect", "web::*", 0},
        {"db::connect", "db", 0},
        {"db::connect", "*", 0},
        {"db::connect", "DB::*", 0},
        {"a::b::c", "a::*", 1},
        {"a::b::c", "a::b", 0},
        {"a::b::c", "a::b::c", 1},
        {"", "*", 1},
    };
    for (const Case& c : cases) {
        ZEST_String first, second;
        Rules_access::Parse_rule_name(ZEST_String(c.pattern), first, second);
        EXPECT_EQ(Rules_access::Match_rule_name(ZEST_String(c.name), first, second), c.matches)
            << c.name << " against " << c.pattern;
    }
    // The split is made at the first ::, so what follows may itself contain ::.
    ZEST_String first, second;
    Rules_access::Parse_rule_name(ZEST_String("a::b::c"), first, second);
    EXPECT_STREQ(first.Text(), "a");
    EXPECT_STREQ(second.Text(), "b::c");
    // Reuses the strings of the previous split on purpose: second still holds "b::c" and has to
    // come back empty when the pattern has no qualifier.
    Rules_access::Parse_rule_name(ZEST_String("plain"), first, second);
    EXPECT_STREQ(first.Text(), "plain");
    EXPECT_STREQ(second.Text(), "");
}

TEST_F(RulesTest, PatternsChooseWhatLoads)
{
    const std::string file = Write(kKnowledgeBase);
    struct Case {
        const char* pattern;
        Names loaded;
    };
    // Expected names are in alphabetical order, not file order. A pattern that matches nothing
    // loads nothing and raises no error.
    const Case cases[] = {
        {"ze_load_default_rules", {"ze_load_default_rules"}},
        {"*::*", {"db::check", "db::connect", "other", "web::get", "ze_load_default_rules"}},
        {"db::*", {"db::check", "db::connect"}},
        {"*", {"other", "ze_load_default_rules"}},
        {"*::get", {"web::get"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        Load(file, c.pattern);
        EXPECT_EQ(Rule_names(), c.loaded) << c.pattern;
        // The store has to be emptied between cases, since loading a name that is already there
        // raises 8000. Without this the second case would fail on ze_load_default_rules, which the
        // first one loaded.
        ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
        EXPECT_TRUE(Rule_names().empty());
    }
}

TEST_F(RulesTest, SourceLoadingTakesDefinitionsOnly)
{
    // Has to exist before the load, so that text printed by a PRINT that did run would show up in
    // the last check.
    zekb_exec_test::Output output;
    const std::string file = Write("x = 5;\n"
                                   "PRINT 'not run';\n"
                                   "RULE one() { y = 1; }\n"
                                   "ze_int_t declared;\n"
                                   "RULE two() { }\n");
    Load(file, "*::*");
    EXPECT_EQ(Rule_names(), (Names{"one", "two"}));
    // Neither the assignment nor the declaration may leave a variable behind, though both stand in
    // the file beside definitions that do load.
    EXPECT_EQ(ZEKB_Engine::Locate_variable(ZEST_String("x"), nullptr), nullptr);
    EXPECT_EQ(ZEKB_Engine::Locate_variable(ZEST_String("declared"), nullptr), nullptr);
    EXPECT_EQ(output.Text(), "");
}

// What the progress callback received, a line for each message.
std::string g_progress;

// The callback is a plain function with no context argument, so it collects into a global string.
// That string outlives a test step and has to be cleared before each one.
void Progress_line(const ZEST_String& text)
{
    g_progress += std::string(text.View()) + "\n";
}

// A statement that would read another file (#INCLUDE, @file) is not run
// when rules are loaded or compiled: each says so in one line naming the
// file, its line and what it names. With the debug letter I the reader
// includes the #INCLUDE's file, whose definitions load, and that line goes.
TEST_F(RulesTest, AnIncludeInALoadedFileSaysItIsNotRead)
{
    const std::string other = Write("RULE other() { }\n", "other.krl");
    const std::string file = Write("#INCLUDE \"" + other + "\"\nRULE one() { }\n@" + other + "\n");
    const std::string why = " is not read: loading rules takes only the definitions of a file and runs none of its "
                            "statements. Load that file as well, or set the debug letter I (zekb -D I), with which "
                            "#INCLUDE reads the definitions of the file it names.\n";
    const std::string first = file + ", line 1: " + other + why;
    const std::string third = file + ", line 3: " + other + why;
    // The callback is global to the process and stays set until the null call further down. The
    // checks in between are EXPECT ones, which do not leave the test early and so cannot skip that
    // call.
    zeut_set_wip(Progress_line);
    g_progress.clear();
    Load(file, "*::*");
    EXPECT_EQ(Rule_names(), (Names{"one"}));
    // Searching for the two texts joined together also proves their order and that no other
    // message comes between them.
    EXPECT_NE(g_progress.find(first + third), std::string::npos) << g_progress;

    g_progress.clear();
    // Compiling reads the same file while rule one is still loaded, and no duplicate error is
    // expected from that.
    Rules_access::Compile(ZEST_String(file.c_str()), ZEST_String(m_scratch.Path("kb.zkb").c_str()));
    EXPECT_NE(g_progress.find(first + third), std::string::npos) << g_progress;

    // Rule one has to go before the file is loaded a second time, or the load would stop with
    // 8000.
    ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    zeut_set_debug_flags(ZEST_String("I"));
    g_progress.clear();
    Load(file, "*::*");
    zeut_set_debug_flags(ZEST_String(""));
    zeut_set_wip(nullptr);
    EXPECT_EQ(Rule_names(), (Names{"one", "other"}));
    EXPECT_EQ(g_progress.find(first), std::string::npos) << g_progress;
    EXPECT_NE(g_progress.find(third), std::string::npos) << g_progress;
}

TEST_F(RulesTest, ADuplicateStopsTheLoadAndKeepsTheEarlierRules)
{
    const std::string file = Write("RULE a() { }\n"
                                   "RULE b() { x = 1; }\n"
                                   "RULE b() { x = 2; }\n"
                                   "RULE c() { }\n");
    // Definitions are stored one by one as the file is read. The second b raises 8000, so a and
    // the first b are already in, and c is never reached.
    EXPECT_EQ(zekb_test::Status_of([&] { Load(file, "*::*"); }), 8000);
    // An ASSERT, because Pending(0) below needs a message to exist.
    ASSERT_GT(ZEMM_Message::Count(), 0);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 8000);
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "b");
    // Purged so that Pending(0) after the next load is that load's own message. TearDown also
    // fails a test that leaves messages pending.
    ZEMM_Message::Purge();
    EXPECT_EQ(Rule_names(), (Names{"a", "b"}));
    // The first b stays.
    EXPECT_EQ(zekb_test::Shape(zekb_test::Record("b")->definition->Child(2)), "1(2(100(89('x'),1)))");

    // Loading the file again without dropping fails at its first rule.
    EXPECT_EQ(zekb_test::Status_of([&] { Load(file, "*::*"); }), 8000);
    // The argument is now "a": this time the first definition of the file already collides, before
    // b is read.
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "a");
    ZEMM_Message::Purge();
    EXPECT_EQ(Rule_names(), (Names{"a", "b"}));
}

TEST_F(RulesTest, ADefinitionTypedAtTheFrontEndLoadsUnderEveryPattern)
{
    // Run executes the text directly, so no load pattern takes part in deciding whether the
    // definition is kept.
    zekb_test::Run("PROCEDURE p::q(a, b, c) { }");
    rule* r = zekb_test::Record("p::q");
    ASSERT_NE(r, nullptr);
    // The kind equals the opcode of the definition's tree, checked as 7 further down.
    EXPECT_EQ(r->kind, 7);
    EXPECT_EQ(r->argument_count, 3);
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(r->external, 0);
    EXPECT_STREQ(r->name->Text(), "p::q");
    EXPECT_EQ(r->definition->opcode, 7);
    // The front end reports the failed statement as a warning.
    EXPECT_EQ(zekb_test::Status_of([] { zekb_test::Run("RULE p::q() { }"); }), 8000);
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "p::q");
    ZEMM_Message::Purge();
}

TEST_F(RulesTest, CheckAndExtractRuleNames)
{
    zekb_test::Run("RULE known() { }");
    // The second argument decides what an existing name means: with 1 the call returns 1, with 0
    // it raises 8000. An unknown name returns 0.
    EXPECT_EQ(Rules_access::Check_rule_name(ZEST_String("unknown"), 0), 0);
    EXPECT_EQ(Rules_access::Check_rule_name(ZEST_String("known"), 1), 1);
    zekb_test::Expect_error([] { Rules_access::Check_rule_name(ZEST_String("known"), 0); }, 8000, {"known"});

    // Supplies the name for the *which() case, where the rule to call is taken from the value of a
    // string variable and not from the text of the statement.
    zekb_test::Global("which", ZEKB_DT_STRING)->Set(ZEST_String("pk::named"));
    struct Case {
        const char* statement;
        int opcode;
        const char* name;
    };
    // The opcode selects the node handed to Extract_rule_name. The last row hands over an
    // assignment, which names no rule, so the output string must be left as it was.
    const Case cases[] = {
        {"x = PROCEDURE_EXISTS(plain);", 5, "plain"},
        {"x = PROCEDURE_EXISTS(pk::proc);", 5, "pk::proc"},
        {"*which();", 223, "pk::named"},
        {"x = 1;", 100, "unchanged"},
    };
    for (const Case& c : cases) {
        zekb_test::Tree tree = zekb_test::Parse_one(c.statement);
        // Starts with a marker text, so a name left alone can be told from one that was cleared.
        ZEST_String name("unchanged");
        Rules_access::Extract_rule_name(name, ZEPR_TreeOps::Find_opcode(tree.get(), c.opcode));
        EXPECT_STREQ(name.Text(), c.name) << c.statement;
    }
}

// The dependency entries and ON statements that loading records.
TEST_F(RulesTest, LoadingRecordsDependenciesAndOnStatements)
{
    // Five statements here name a rule or procedure to depend on: first, second, nested, unreached
    // and in_data. DEPENDS ON DATA is not counted itself, but its block is searched. The ON MATCH
    // inside the block of second belongs to that entry, the ones outside it to rule r.
    zekb_test::Run("RULE r() {\n"
                   "  ON ENTRY a = 1;\n"
                   "  ON MATCH b = 1;\n"
                   "  DEPENDS ON RULE first (SUCCESS, ERROR);\n"
                   "  INFER PROCEDURE second (NO_ACTION) {\n"
                   "    ON MATCH DEPENDS ON RULE nested (END_OF_DATA);\n"
                   "    ON NOMATCH c = 1;\n"
                   "    BEFORE INFERENCE DEPENDS ON RULE unreached (SUCCESS);\n"
                   "  }\n"
                   "  DEPENDS ON DATA 1 { ON MATCH DEPENDS ON RULE in_data (ERROR); }\n"
                   "  ON MATCH d = 1;\n"
                   "  ON RETURN e = 1;\n"
                   "  ON NOMATCH f = 1;\n"
                   "}");
    rule* r = zekb_test::Record("r");
    ASSERT_NE(r, nullptr);
    zepr_tree* body = r->definition->Child(2);
    EXPECT_EQ(Rules_access::Count_depends(body, 0), 5);
    // The second argument is a running count that the result builds on: 10 + 5 = 15.
    EXPECT_EQ(Rules_access::Count_depends(body, 10), 15);
    // An ASSERT, because the checks below index the entries up to 4.
    ASSERT_EQ(r->depends_count, 5);
    using zekb_test::Shape;
    struct Expected {
        int mask;
        const char* statement;  // the rule name of the entry's statement
        bool on_match;
        bool on_nomatch;
    };
    // Walking order: first, second, nested (inside second's ON MATCH),
    // in_data (inside DEPENDS ON DATA); "unreached" is counted but left
    // zero at the end.
    const Expected expected[] = {
        {9, "first", false, false},
        {2, "second", true, true},
        {4, "nested", false, false},
        {8, "in_data", false, false},
    };
    for (int i = 0; i < 4; ++i) {
        const zekb_depends_s& e = r->depends[i];
        EXPECT_EQ(e.used, 1) << i;
        EXPECT_EQ(e.status_mask, expected[i].mask) << i;
        ASSERT_NE(e.statement, nullptr);
        // DEPENDS ON RULE and INFER PROCEDURE share one opcode, so both kinds of entry are read in
        // the same way.
        EXPECT_EQ(e.statement->opcode, 60);
        ZEST_String name;
        Rules_access::Extract_rule_name(name, e.statement->Child(0));
        EXPECT_STREQ(name.Text(), expected[i].statement);
        EXPECT_EQ(e.on_match != nullptr, expected[i].on_match) << i;
        EXPECT_EQ(e.on_nomatch != nullptr, expected[i].on_nomatch) << i;
    }
    // The array is sized by the count, which includes unreached, but the walk fills one entry
    // fewer. Code that goes through the entries has to look at used and not rely on depends_count
    // alone.
    EXPECT_EQ(r->depends[4].used, 0);
    EXPECT_EQ(r->depends[4].statement, nullptr);
    EXPECT_EQ(Shape(r->depends[1].on_nomatch), "2(100(89('c'),1))");
    // The last ON statement of each kind wins.
    EXPECT_EQ(Shape(r->on_entry), "2(100(89('a'),1))");
    EXPECT_EQ(Shape(r->on_match), "2(100(89('d'),1))");
    EXPECT_EQ(Shape(r->on_nomatch), "2(100(89('f'),1))");
    EXPECT_EQ(Shape(r->on_return), "2(100(89('e'),1))");

    // Each status opcode from 62 to 65 maps to a bit of its own, which is what lets several be
    // combined in one mask. Opcode 66 is no status and adds nothing.
    EXPECT_EQ(Rules_access::Status(62), 1);
    EXPECT_EQ(Rules_access::Status(63), 8);
    EXPECT_EQ(Rules_access::Status(64), 4);
    EXPECT_EQ(Rules_access::Status(65), 2);
    EXPECT_EQ(Rules_access::Status(66), 0);
}

TEST_F(RulesTest, DropRulesByPattern)
{
    const std::string file = Write(kKnowledgeBase);
    Load(file, "*::*");
    ZEKB_Engine::Drop_rules(0, ZEST_String("db::*"));
    EXPECT_EQ(Rule_names(), (Names{"other", "web::get", "ze_load_default_rules"}));
    // Takes the two names without a qualifier and leaves web::get, just as * does when loading.
    ZEKB_Engine::Drop_rules(0, ZEST_String("*"));
    EXPECT_EQ(Rule_names(), (Names{"web::get"}));
    // A first argument of 1 drops everything and ignores the pattern: "nothing" matches no rule,
    // yet web::get goes.
    ZEKB_Engine::Drop_rules(1, ZEST_String("nothing"));
    EXPECT_TRUE(Rule_names().empty());
    // A dropped rule loads again.
    Load(file, "web::*");
    EXPECT_EQ(Rule_names(), (Names{"web::get"}));
}

TEST_F(RulesTest, ARuleDroppedWhileItRunsLivesUntilNoRuleRuns)
{
    zekb_test::Run("RULE running() { x = 1; }");
    rule* r = zekb_test::Record("running");
    ASSERT_NE(r, nullptr);
    // A call of it in progress.
    ZEKB_Engine::Push_frame(r);
    // Together with the pushed frame and the current-rule pointer, this count imitates a call in
    // progress without running any rule text.
    ++r->active_calls;
    zekb::g_state.m_rule_in_progress = r;
    // Taken before the drop, as the pointer a running call would still be holding.
    zepr_tree* body = r->definition->Child(2);

    // Dropping removes the name from lookup at once, but the record and its tree must stay in
    // memory while a call is active.
    ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
    EXPECT_EQ(zekb_test::Record("running"), nullptr);
    // The running call still walks its tree and reads its record.
    EXPECT_EQ(body->opcode, 1);
    EXPECT_STREQ(r->name->Text(), "running");
    EXPECT_EQ(zekb::g_state.m_rule_in_progress, r);
    // It may be loaded again meanwhile.
    zekb_test::Run("RULE running() { x = 2; }");
    ASSERT_NE(zekb_test::Record("running"), nullptr);

    // Ends the imitated call. From the next drop on, r and body point to freed memory and must not
    // be used.
    --r->active_calls;
    ZEKB_Engine::Pop_frame();
    // The next drop, with no rule running, frees the old record.
    ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
    // The test never resets this pointer itself, so the check shows that the engine does not keep
    // pointing at the old record.
    EXPECT_EQ(zekb::g_state.m_rule_in_progress, nullptr);
    EXPECT_TRUE(Rule_names().empty());
}

}  // namespace

// Binary rule files: the exact layout COMPILE writes, loading from them
// (same definitions as the optimized source), a failed COMPILE keeping the
// old file, and corrupt or hostile files failing with 8031 while loading
// nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zekb_depend.h"
#include "zekb_exec_support.h"
#include "zekb_loading_support.h"
#include "zekb_rules_internal.h"
#include "zekb_state.h"
#include "zekb_test_support.h"
#include "zepr_parser.h"
#include "zesb_symbol.h"
#include "zeut_workbench.h"

using zekb_test::EngineTest;
using zekb_test::Rule_names;
using zekb_test::Rules_access;
using zekb_test::Scratch;
using zekb_test::Setting;
using zekb_test::Shape;
using Names = std::vector<std::string>;

namespace {

const char kSource[] = "// a knowledge base\n"
                       "x = 1;\n"
                       "RULE main() { total = 1 + 2; PRINT 'gone'; name = ''; ratio = -2.5; n = -7; }\n"
                       "PROCEDURE db::fetch(a, b) { RETURN(a); }\n"
                       "RULE db::check() { DEPENDS ON RULE main (SUCCESS) { ON MATCH ok = 1; } }\n"
                       "RULE text() { IF (s == \"\") t = 'caf\xc3\xa9'; }\n";

uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
        static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
        static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
        static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint64_t U64(const std::string& b, std::size_t at)
{
    return U32(b, at) | static_cast<uint64_t>(U32(b, at + 4)) << 32;
}

void Put32(std::string& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

void Put64(std::string& b, std::size_t at, uint64_t v)
{
    Put32(b, at, static_cast<uint32_t>(v));
    Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Appends little-endian values, for building files by hand.
struct Bytes {
    std::string b;
    uint32_t line = 1;
    uint32_t leaf_line = 0;
    Bytes& u16(uint32_t v)
    {
        b += static_cast<char>(v);
        b += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>(v >> (8 * i));
        return *this;
    }
    Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    Bytes& node(uint32_t opcode, uint32_t children) { return u32(line).u32(opcode).u16(children); }
    Bytes& integer(int32_t v) { return u32(leaf_line).u32(0).u16(1).u32(static_cast<uint32_t>(v)); }
    Bytes& name(const std::string& s)
    {
        u32(leaf_line).u32(0).u16(3).u32(static_cast<uint32_t>(s.size()));
        b += s;
        return *this;
    }
};

// A file with one directory entry for the tree given.
std::string File_with(const std::string& name, const std::string& tree)
{
    Bytes f;
    f.b = "ZEKB";
    f.u32(410).u32(1).u64(20 + tree.size());
    f.b += tree;
    f.u32(static_cast<uint32_t>(name.size()));
    f.b += name;
    f.u64(20);
    return f.b;
}

// RULE r() { body } with the body given as encoded statements.
std::string Rule_tree(const std::string& name, uint32_t statements, const std::string& body)
{
    Bytes t;
    t.node(6, 4).node(5, 1).name(name).node(8, 0).node(1, statements);
    t.b += body;
    t.node(9, 0);
    return t.b;
}

// A file of the earlier layout (version 410) with the trees given, in
// order, and a directory entry for each.
std::string Old_file(const std::vector<std::pair<std::string, std::string>>& trees)
{
    Bytes f;
    f.b = "ZEKB";
    std::string body;
    std::vector<uint64_t> positions;
    for (const auto& t : trees) {
        positions.push_back(20 + body.size());
        body += t.second;
    }
    f.u32(410).u32(static_cast<uint32_t>(trees.size())).u64(20 + body.size());
    f.b += body;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        f.u32(static_cast<uint32_t>(trees[i].first.size()));
        f.b += trees[i].first;
        f.u64(positions[i]);
    }
    return f.b;
}

// Appends the nodes of a tree in the current layout and counts them, for
// building files by hand.
struct Compact {
    std::string b;
    uint64_t nodes = 0;
    uint64_t slots = 0;
    uint64_t strings = 0;
    Compact& varint(uint64_t v)
    {
        while (v >= 0x80) {
            b += static_cast<char>(v | 0x80);
            v >>= 7;
        }
        b += static_cast<char>(v);
        return *this;
    }
    Compact& zigzag(int64_t v) { return varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // A node of opcode with its child count, its line given as the
    // difference from the node before.
    Compact& node(uint64_t opcode, uint32_t children, int64_t line = 0)
    {
        ++nodes;
        slots += children > 0 ? children : 1;
        return varint(opcode + 3).varint(children).zigzag(line);
    }
    Compact& leaf()
    {
        ++nodes;
        ++slots;
        return *this;
    }
    Compact& integer(int64_t v) { return leaf().varint(0).zigzag(v); }
    Compact& real(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        leaf().varint(1);
        for (int i = 0; i < 8; ++i)
            b += static_cast<char>(bits >> (8 * i));
        return *this;
    }
    // A string leaf: text index of the string table.
    Compact& name(uint64_t index)
    {
        ++strings;
        return leaf().varint(2).varint(index);
    }
    Compact& add(const Compact& more)
    {
        b += more.b;
        nodes += more.nodes;
        slots += more.slots;
        strings += more.strings;
        return *this;
    }
    // The tree with its counts in front.
    std::string Counted() const
    {
        Compact t;
        t.varint(nodes).varint(slots).varint(strings);
        return t.b + b;
    }
};

// RULE with the name of text 0 and the statements given, in the current
// layout, counts in front.
std::string Compact_rule(uint32_t statements, const Compact& body)
{
    Compact t;
    t.node(6, 4, 1).node(5, 1).name(0).node(8, 0).node(1, statements);
    t.add(body).node(9, 0);
    return t.Counted();
}

// A file of the current layout with one tree (counts in front), the string
// table given and one directory entry: text name, the tree at 20.
std::string Compact_file(const std::string& tree, const std::vector<std::string>& texts, uint64_t name = 0)
{
    Bytes f;
    f.b = "ZEKB";
    f.u32(411).u32(1).u64(20 + tree.size());
    f.b += tree;
    Compact d;
    d.varint(texts.size());
    for (const std::string& t : texts)
        d.varint(t.size()).b += t;
    d.varint(name).varint(20);
    return f.b + d.b;
}

// A varint of b at at; at moves past it.
uint64_t Varint_at(const std::string& b, std::size_t& at)
{
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(b.at(at++));
        v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return v;
    }
}

// What COMPILE reports, a line for each message.
std::string g_compile_progress;

void Compile_progress(const ZEST_String& text)
{
    g_compile_progress += std::string(text.Text()) + "\n";
}

class BinaryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        zekb::g_state.m_activate_style = 2;
    }
    std::string Compile(const std::string& source, const char* target = "kb.zkb")
    {
        const std::string src = m_scratch.Write("kb.krl", source);
        Rules_access::Compile(ZEST_String(src.c_str()), ZEST_String(m_scratch.Path(target).c_str()));
        return m_scratch.Read(target);
    }
    void Load_binary(const std::string& file, const char* pattern = "*::*")
    {
        zekb::g_state.m_activate_style = 1;
        ZEKB_Engine::Load_rules(ZEST_String(m_scratch.Path(file).c_str()), ZEST_String(pattern));
        zekb::g_state.m_activate_style = 2;
    }
    // Writes bytes as a binary file and loads it: the status it fails with
    // (0 when it loads).
    long Load_bytes(const std::string& bytes)
    {
        m_scratch.Write("bad.zkb", bytes);
        const long status = zekb_test::Status_of([&] { Load_binary("bad.zkb"); });
        zekb::g_state.m_activate_style = 2;
        return status;
    }

    Scratch m_scratch;
    Setting m_library{"cvnqel_zelib", nullptr};
    Setting m_extension{"kb_binary_extension", nullptr};
};

TEST_F(BinaryTest, CompileWritesTheHeaderTreesAndDirectory)
{
    zekb_exec_test::Output output;
    const std::string b = Compile(kSource);
    ASSERT_GE(b.size(), 20u);
    EXPECT_EQ(b.substr(0, 8), std::string("ZEKB\x9b\x01\x00\x00", 8));
    ASSERT_EQ(U32(b, 8), 4u);
    const uint64_t directory = U64(b, 12);
    ASSERT_LT(directory, b.size());
    // The string table: every text once.
    std::size_t at = directory;
    const uint64_t count = Varint_at(b, at);
    std::vector<std::string> texts;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t length = Varint_at(b, at);
        texts.push_back(b.substr(at, length));
        at += length;
    }
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "caf\xc3\xa9"), texts.end());
    // The directory: names in source order, each tree's position.
    const char* names[] = {"main", "db::fetch", "db::check", "text"};
    uint64_t previous = 19;
    for (const char* name : names) {
        const uint64_t index = Varint_at(b, at);
        ASSERT_LT(index, texts.size());
        EXPECT_EQ(texts[index], name);
        const uint64_t position = Varint_at(b, at);
        EXPECT_GT(position, previous);
        EXPECT_LT(position, directory);
        // Each tree starts with its counts, then the RULE / PROCEDURE head.
        std::size_t node = position;
        for (int i = 0; i < 3; ++i)
            Varint_at(b, node);
        EXPECT_EQ(Varint_at(b, node), std::strcmp(name, "db::fetch") == 0 ? 10u : 9u) << name;
        previous = position;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(output.Text(), "");
}

TEST_F(BinaryTest, TheLayoutIsExact)
{
    const std::string b = Compile("RULE e() { IF (s == '') x = 1.5; y = 2; }\n");
    Compact body;
    body.node(85, 2).node(116, 2).node(89, 1).name(1).name(2);
    body.node(100, 2).node(89, 1).name(3).real(1.5);
    body.node(100, 2).node(89, 1).name(4).integer(2);
    EXPECT_EQ(b, Compact_file(Compact_rule(2, body), {"e", "s", "", "x", "y"}));
}

// What the optimizer leaves out of the binary file is told, so that nobody
// expects their output from it; nothing is told when nothing is left out.
TEST_F(BinaryTest, CompileTellsWhatTheBinaryFileLeavesOut)
{
    g_compile_progress.clear();
    zeut_set_wip(Compile_progress);
    struct Unset {
        ~Unset() { zeut_set_wip(nullptr); }
    } unset;
    Compile("RULE a() { PRINT 1; x = 1; DEBUG; }\nRULE b() { IF (x) { PRINT 2; } }\n");
    EXPECT_EQ(g_compile_progress,
              "Compiled 2 definitions.\nThe binary rule file leaves out 3 PRINT, DEBUG, LOAD_BUFFER and "
              "UNLOAD_BUFFER statements (the optimizer removes them): run the source to see what they print.\n");
    g_compile_progress.clear();
    Compile("RULE a() { x = 1; }\n");
    EXPECT_EQ(g_compile_progress, "Compiled 1 definitions.\n");
}

TEST_F(BinaryTest, AnEmptySourceGivesAnEmptyDirectoryAtTwenty)
{
    const std::string b = Compile("// nothing here\n");
    EXPECT_EQ(b, std::string("ZEKB\x9b\x01\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00", 21));
    Load_binary("kb.zkb");
    EXPECT_TRUE(Rule_names().empty());
}

TEST_F(BinaryTest, BinaryLoadingGivesTheOptimizedSourceDefinitions)
{
    Compile(kSource);
    Load_binary("kb.zkb");
    EXPECT_EQ(Rule_names(), (Names{"db::check", "db::fetch", "main", "text"}));
    // The same shapes as the source parsed with the optimizer on.
    std::vector<zekb_test::Tree> trees = zekb_test::Parse_all(kSource, true);
    int definitions = 0;
    for (const zekb_test::Tree& t : trees) {
        if (t->opcode != 4)
            continue;
        ++definitions;
        ZEST_String name;
        Rules_access::Extract_rule_name(name, t->Child(0)->Child(0));
        rule* r = zekb_test::Record(name.Text());
        ASSERT_NE(r, nullptr) << name.Text();
        EXPECT_EQ(Shape(r->definition), Shape(t->Child(0))) << name.Text();
    }
    EXPECT_EQ(definitions, 4);
    rule* main = zekb_test::Record("main");
    EXPECT_EQ(Shape(main->definition->Child(2)),
              "1(100(89('total'),3f),3('gone'),46(89('name')),100(89('ratio'),-2.5f),100(89('n'),-7))");
    // An empty string leaf and a multibyte text survive.
    EXPECT_EQ(Shape(zekb_test::Record("text")->definition->Child(2)),
              "1(85(116(89('s'),''),100(89('t'),'caf\xc3\xa9')))");
    EXPECT_EQ(zekb_test::Record("db::fetch")->argument_count, 2);
    EXPECT_EQ(zekb_test::Record("db::check")->depends_count, 1);
    EXPECT_EQ(zekb_test::Record("db::check")->depends[0].status_mask, 1);
    // Lines of nodes travel; leaves read back with line 0.
    EXPECT_EQ(main->definition->line, 3u);
    // A pattern chooses by the directory's names.
    ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
    Load_binary("kb.zkb", "db::*");
    EXPECT_EQ(Rule_names(), (Names{"db::check", "db::fetch"}));
    // Loading again without dropping: 8000 at the first definition.
    zekb_test::Expect_error([&] { Load_binary("kb.zkb", "db::*"); }, 8000, {"db::fetch"});
}

// Every rule the parser takes can be compiled and loaded back: its depth
// bound lies within the loader's.
// What loading recorded for a rule: its ON statements and dependency
// entries, as shapes.
std::string Dependencies_of(const char* name)
{
    const rule* r = zekb_test::Record(name);
    if (!r)
        return "none";
    std::string out = "entry " + Shape(r->on_entry) + " return " + Shape(r->on_return) + " match " +
        Shape(r->on_match) + " nomatch " + Shape(r->on_nomatch) + " count " + std::to_string(r->depends_count);
    for (int i = 0; i < r->depends_count; ++i) {
        const zekb_depends_s& e = r->depends[i];
        out += " [" + std::to_string(e.used) + " " + std::to_string(e.status_mask) + " " + Shape(e.statement) + " " +
            Shape(e.on_match) + " " + Shape(e.on_nomatch) + " " + Shape(e.before) + " " + Shape(e.after) + "]";
    }
    return out;
}

// A binary load records the same ON statements and dependency entries as a
// source load, wherever the statements stand: first, last, after or inside a
// DEPENDS ON RULE (its status words after its clauses), out of reach in
// BEFORE INFERENCE, in nested blocks, or none at all.
TEST_F(BinaryTest, BinaryLoadingRecordsTheDependenciesOfTheSource)
{
    const char* const rules[] = {
        "RULE none() { a = 1; IF (a > 1) { b = 2; } }",
        "RULE first() { ON ENTRY a = 1; b = 2; c = 3; }",
        "RULE last() { a = 1; b = 2; ON RETURN c = 3; }",
        "RULE twice() { ON MATCH a = 1; x = 1; ON MATCH b = 2; y = 2; }",
        "RULE depends() { ON ENTRY a = 1; DEPENDS ON RULE none (SUCCESS, NO_ACTION) { ON NOMATCH RETURN(error); } "
        "z = 1; }",
        "RULE lastdep() { a = 1; DEPENDS ON RULE b (SUCCESS, ERROR) { ON MATCH x = 1; } }",
        "RULE nested() { IF (a) { WHILE (b) { DEPENDS ON RULE first (ERROR) { ON MATCH DEPENDS ON RULE last "
        "(SUCCESS); } } } c = 1; }",
        "RULE reach() { INFER PROCEDURE p (NO_ACTION) { BEFORE INFERENCE DEPENDS ON RULE away (SUCCESS); "
        "AFTER INFERENCE e = 1; ON NOMATCH c = 1; } d = 1; }",
        "RULE closing() { DEPENDS ON RULE a (SUCCESS); ON NOMATCH f = 1; }",
        "PROCEDURE proc(x) { RETURN(x); }",
    };
    std::string source;
    for (const char* r : rules)
        source += std::string(r) + "\n";
    const char* const names[] = {"none",    "first",  "last",  "twice",   "depends",
                                 "lastdep", "nested", "reach", "closing", "proc"};
    // The source loaded with the optimizer on, as COMPILE writes it.
    {
        struct Restore {
            long saved = zekb::g_state.m_optimize_source;
            ~Restore() { zekb::g_state.m_optimize_source = saved; }
        } restore;
        zekb::g_state.m_optimize_source = 1;
        zekb_test::Run(source.c_str());
    }
    std::vector<std::string> loaded;
    for (const char* name : names)
        loaded.push_back(Dependencies_of(name));
    ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
    Compile(source);
    Load_binary("kb.zkb");
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(Dependencies_of(names[i]), loaded[i]) << names[i];
    EXPECT_NE(loaded[5].find("count 1 [1 9 "), std::string::npos) << loaded[5];
    EXPECT_NE(loaded[6].find("count 2"), std::string::npos) << loaded[6];
    EXPECT_NE(loaded[7].find("count 2"), std::string::npos) << loaded[7];
}

TEST_F(BinaryTest, TheDeepestRuleTheParserTakesCompilesLoadsAndRuns)
{
    auto rule = [](std::size_t operators) {
        std::string text = "RULE deep() { y = a";
        for (std::size_t i = 0; i < operators; ++i)
            text += " ||\n a";
        return text + "; }\n";
    };
    // The most operators that fit: one more is too deep.
    std::size_t n = ZEPR_Parser::kMaxDepth;
    while (n > 0 && zekb_test::Status_of([&] { Compile(rule(n)); }) == 7063) {
        ZEMM_Message::Purge();
        --n;
    }
    ASSERT_GT(n, ZEPR_Parser::kMaxDepth - 10);
    Load_binary("kb.zkb");
    EXPECT_EQ(Rule_names(), (Names{"deep"}));
    zekb_exec_test::Exec("ze_int_t a = 1;\nze_int_t y = 0;\ndeep();\n");
    EXPECT_EQ(zekb_exec_test::Int("y"), 1);
}

// A text that is no number in arithmetic fails only when it runs: the
// binary file, the source run as it stands and the source defined under
// SET OPTIMIZE all take it and fail alike where it runs; a wide literal
// keeps its value in the file.
TEST_F(BinaryTest, ArithmeticOnTextsThatAreNoNumbersFailsOnlyWhereItRuns)
{
    const std::string source = "RULE never() {\n x = 1;\n IF (0) x = 'n/a' * 2;\n IF (0) x = 'abc' + 'def';\n"
                               " IF (0) x = '1,000' * 2;\n IF (0) x = '5%' + 0;\n x = x + 3000000000;\n}\n"
                               "RULE taken() {\n x = 'n/a' * 2;\n}\n";
    ASSERT_EQ(zekb_test::Status_of([&] { Compile(source); }), 0);
    ZEMM_Message::Purge();
    const std::function<void()> ways[] = {
        [&] { Load_binary("kb.zkb"); },
        [&] { zekb_test::Run(source.c_str()); },
        [&] {
            zekb::g_state.m_optimize_source = 1;
            zekb_test::Run(source.c_str());
            zekb::g_state.m_optimize_source = 0;
        },
    };
    zekb_exec_test::Exec("ze_float_t x;\n");
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        ZEKB_Engine::Drop_rules(0, ZEST_String("*::*"));
        EXPECT_EQ(zekb_test::Status_of(ways[i]), 0);
        EXPECT_EQ(zekb_exec_test::Status("never();\n"), 0);
        EXPECT_EQ(zekb_exec_test::Float("x"), 3000000001.0);
        EXPECT_EQ(zekb_exec_test::Status("taken();\n"), 7037);
        ZEMM_Message::Purge();
    }
}

TEST_F(BinaryTest, DuplicatesInABinaryFileKeepTheEarlierRules)
{
    Compile("RULE a() { }\nRULE b() { x = 1; }\nRULE b() { x = 2; }\nRULE c() { }\n");
    zekb_test::Expect_error([&] { Load_binary("kb.zkb"); }, 8000, {"b"});
    EXPECT_EQ(Rule_names(), (Names{"a", "b"}));
}

// The records and dependency entries of a binary load share one region,
// which goes with the last of them however they go: dropped by pattern,
// dropped while running, by DROP RULES, or never taken because every name
// was loaded already (the engine's end frees the rest: the sanitizer build
// checks).
TEST_F(BinaryTest, ALoadsRecordsGoWithItsLastRule)
{
    Compile("RULE a() { DEPENDS ON RULE b (SUCCESS) { ON MATCH m = 1; } n = 1; }\n"
            "RULE b() { ON ENTRY e = 1; RETURN(success); }\n"
            "PROCEDURE db::gone() { DEACTIVATE('db::*'); got = 1; }\n"
            "RULE db::check() { DEPENDS ON RULE a (SUCCESS, NO_ACTION); }\n");
    const long before = zekb::Record_regions();
    Load_binary("kb.zkb");
    EXPECT_EQ(zekb::Record_regions(), before + 1);
    ASSERT_NE(zekb_test::Record("a"), nullptr);
    EXPECT_EQ(zekb_test::Record("a")->depends_count, 1);
    EXPECT_NE(zekb_test::Record("b")->on_entry, nullptr);
    // The procedure drops itself while it runs: its record outlives the call.
    zekb_exec_test::Exec("ze_int_t got = 0;\ndb::gone();\n");
    EXPECT_EQ(zekb_exec_test::Int("got"), 1);
    EXPECT_EQ(Rule_names(), (Names{"a", "b"}));
    EXPECT_EQ(zekb::Record_regions(), before + 1);
    // A second load of the same names loads nothing: its region goes at once.
    zekb_test::Expect_error([&] { Load_binary("kb.zkb", "a"); }, 8000, {"a"});
    EXPECT_EQ(zekb::Record_regions(), before + 1);
    // The rules loaded by the second load share its region with nothing.
    Load_binary("kb.zkb", "db::*");
    EXPECT_EQ(zekb::Record_regions(), before + 2);
    ZEKB_Engine::Drop_rules(0, ZEST_String("a"));
    EXPECT_EQ(zekb::Record_regions(), before + 2);
    ZEKB_Engine::Drop_rules(0, ZEST_String("b"));
    EXPECT_EQ(zekb::Record_regions(), before + 1);
    zekb_exec_test::Exec("DROP RULES\n");
    EXPECT_EQ(zekb::Record_regions(), before);
    EXPECT_EQ(ZEKB_Engine::Rule_count(), 0);
    // What is loaded afterwards runs as before.
    Load_binary("kb.zkb");
    zekb_exec_test::Exec("ze_int_t n = 0;\nze_int_t e = 0;\nze_int_t m = 0;\na();\n");
    EXPECT_EQ(zekb_exec_test::Int("e"), 1);
    EXPECT_EQ(zekb_exec_test::Int("m"), 1);
    EXPECT_EQ(zekb_exec_test::Int("n"), 1);
    ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    EXPECT_EQ(zekb::Record_regions(), before);
}

TEST_F(BinaryTest, FileNamesAreCompletedFromTheSettings)
{
    // The library directory comes from the settings store.
    const std::string store =
        m_scratch.Write("registry.ini", "[SOFTWARE\\CORVAN]\nLANGUAGE = us\nCVNQEL_ZELIB = " + m_scratch.Dir() + "\n");
    Setting registry("CORVAN_REGISTRY", store.c_str());
    Setting extension("kb_binary_extension", ".zkb");
    const std::string src = m_scratch.Write("kb.krl", "RULE only() { }\n");
    Rules_access::Compile(ZEST_String(src.c_str()), ZEST_String("lib"));
    EXPECT_EQ(m_scratch.Names(), (Names{"kb.krl", "lib.zkb", "registry.ini"}));
    zekb::g_state.m_activate_style = 1;
    ZEKB_Engine::Load_rules(ZEST_String("lib"), ZEST_String("*::*"));
    EXPECT_EQ(Rule_names(), (Names{"only"}));
}

// The count of definitions comes only with a file written; a failure says
// only why it failed.
TEST_F(BinaryTest, AFailedCompileKeepsTheOldFile)
{
    g_compile_progress.clear();
    zeut_set_wip(Compile_progress);
    struct Unset {
        ~Unset() { zeut_set_wip(nullptr); }
    } unset;
    const std::string good = Compile("RULE a() { }\n");
    EXPECT_EQ(g_compile_progress, "Compiled 1 definitions.\n");
    g_compile_progress.clear();
    EXPECT_EQ(zekb_test::Status_of([&] { Compile("RULE b() { }\nRULE c( { }\n"); }), 7064);
    ZEMM_Message::Purge();
    EXPECT_EQ(m_scratch.Read("kb.zkb"), good);
    // No temporary file is left behind.
    EXPECT_EQ(m_scratch.Names(), (Names{"kb.krl", "kb.zkb"}));
    // A missing source fails the same way.
    EXPECT_EQ(zekb_test::Status_of([&] {
                  Rules_access::Compile(ZEST_String(m_scratch.Path("none.krl").c_str()),
                                        ZEST_String(m_scratch.Path("kb.zkb").c_str()));
              }),
              7029);
    ZEMM_Message::Purge();
    EXPECT_EQ(m_scratch.Read("kb.zkb"), good);
    EXPECT_EQ(g_compile_progress, "");
    // A target in a directory that does not exist: 8024.
    const std::string src = m_scratch.Path("kb.krl");
    zekb_test::Expect_error(
        [&] { Rules_access::Compile(ZEST_String(src.c_str()), ZEST_String(m_scratch.Path("missing/kb.zkb").c_str())); },
        8024, {"No such file or directory", m_scratch.Path("missing/kb.zkb").c_str()});
}

// A tree that assigns to something other than a variable passes every
// other check of the reader; it is refused as a whole, never run.
TEST_F(BinaryTest, AnAssignmentToANonVariableIsACorruptFile)
{
    struct Case {
        const char* what;
        std::string body;
        long status;
    } cases[] = {
        {"literal target", Bytes().node(100, 2).integer(1094795585).integer(3).b, 8031},
        {"literal inside PRINT", Bytes().node(27, 1).node(113, 2).integer(1).integer(3).b, 8031},
        {"call target", Bytes().node(100, 2).node(99, 1).name("u").integer(3).b, 8031},
        {"increment of a literal", Bytes().node(101, 1).integer(7).b, 8031},
        {"variable target", Bytes().node(100, 2).node(89, 1).name("u").integer(3).b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load_bytes(File_with("r", Rule_tree("r", 1, c.body))), c.status);
        ZEMM_Message::Purge();
        EXPECT_EQ(Rule_names(), c.status == 0 ? Names{"r"} : Names{});
        ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    }
}

TEST_F(BinaryTest, RestrictedModeRefusesCompile)
{
    const long before = ZEKB_Engine::Restricted(1);
    EXPECT_EQ(before, 0);
    zekb_test::Expect_error([&] { Compile("RULE a() { }\n"); }, 8122, {"COMPILE"});
    ZEKB_Engine::Restricted(0);
    EXPECT_EQ(m_scratch.Names(), (Names{"kb.krl"}));
}

TEST_F(BinaryTest, AMissingFileIsAFileError)
{
    zekb::g_state.m_activate_style = 1;
    const std::string path = m_scratch.Path("none.zkb");
    zekb_test::Expect_error([&] { ZEKB_Engine::Load_rules(ZEST_String(path.c_str()), ZEST_String("*::*")); }, 8024,
                            {"No such file or directory", path.c_str()});
}

// Every damaged file fails with 8031 naming it, and loads nothing.
TEST_F(BinaryTest, CorruptFilesFailCleanlyAndLoadNothing)
{
    // A file of the earlier layout, which still loads.
    const std::string good = Old_file({{"main", Rule_tree("main", 1, Bytes().node(27, 1).name("deep").b)},
                                       {"db::fetch", Rule_tree("db::fetch", 1, Bytes().node(27, 1).integer(3).b)}});
    ASSERT_EQ(Load_bytes(good), 0);
    EXPECT_EQ(Rule_names(), (Names{"db::fetch", "main"}));
    ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    const std::size_t directory = U64(good, 12);
    const std::size_t first_tree = 20;
    const std::size_t second_entry = directory + 4 + 4 + 8;  // after "main"
    const std::size_t second_tree = U64(good, second_entry + 4 + U32(good, second_entry));
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"empty file", [] { return std::string(); }},
        {"magic only", [&] { return good.substr(0, 4); }},
        {"header cut at 12", [&] { return good.substr(0, 12); }},
        {"header cut at 19", [&] { return good.substr(0, 19); }},
        {"cut after the header", [&] { return good.substr(0, 20); }},
        {"cut inside the first tree", [&] { return good.substr(0, first_tree + 25); }},
        {"cut inside the second tree", [&] { return good.substr(0, second_tree + 3); }},
        {"cut at the directory", [&] { return good.substr(0, directory); }},
        {"cut inside the directory", [&] { return good.substr(0, directory + 6); }},
        {"cut before the last byte", [&] { return good.substr(0, good.size() - 1); }},
        {"bytes after the directory", [&] { return good + "x"; }},
        {"wrong magic",
         [&] {
             std::string b = good;
             b[0] = 'X';
             return b;
         }},
        {"huge entry count",
         [&] {
             std::string b = good;
             Put32(b, 8, 0x7fffffff);
             return b;
         }},
        {"negative entry count",
         [&] {
             std::string b = good;
             Put32(b, 8, 0xffffffff);
             return b;
         }},
        {"directory beyond the end",
         [&] {
             std::string b = good;
             Put64(b, 12, b.size() + 10);
             return b;
         }},
        {"directory inside the header",
         [&] {
             std::string b = good;
             Put64(b, 12, 8);
             return b;
         }},
        {"huge directory position",
         [&] {
             std::string b = good;
             Put64(b, 12, ~0ull);
             return b;
         }},
        {"huge name length",
         [&] {
             std::string b = good;
             Put32(b, directory, 0xfffffff0u);
             return b;
         }},
        {"tree position beyond the trees",
         [&] {
             std::string b = good;
             Put64(b, directory + 4 + 4, directory);
             return b;
         }},
        {"negative tree position",
         [&] {
             std::string b = good;
             Put64(b, directory + 4 + 4, ~0ull);
             return b;
         }},
        {"tree position inside the header",
         [&] {
             std::string b = good;
             Put64(b, directory + 4 + 4, 4);
             return b;
         }},
        {"name that is not the tree's",
         [&] {
             std::string b = good;
             b[directory + 4] = 'X';
             return b;
         }},
        {"huge child count",
         [&] {
             std::string b = good;
             b[first_tree + 8] = '\xff';
             b[first_tree + 9] = '\xff';
             return b;
         }},
        {"leaf type 7",
         [] { return File_with("r", Rule_tree("r", 1, Bytes().node(27, 1).u32(0).u32(0).u16(7).u32(1).b)); }},
        {"opcode beyond the language", [] { return File_with("r", Rule_tree("r", 1, Bytes().node(9999, 0).b)); }},
        {"negative opcode", [] { return File_with("r", Rule_tree("r", 1, Bytes().node(0xffffffff, 0).b)); }},
        {"assignment without a value",
         [] { return File_with("r", Rule_tree("r", 1, Bytes().node(100, 1).node(89, 1).name("x").b)); }},
        {"variable reference without a name",
         [] {
             return File_with("r", Rule_tree("r", 1, Bytes().node(101, 1).node(89, 1).u32(0).u32(0).u16(1).u32(5).b));
         }},
        {"huge string length",
         [] { return File_with("r", Rule_tree("r", 1, Bytes().node(27, 1).u32(0).u32(0).u16(3).u32(0xffffff00u).b)); }},
        {"a tree that is no definition", [] { return File_with("r", Bytes().node(27, 1).name("r").b); }},
        {"nesting deeper than any statement",
         [] {
             Bytes body;
             for (int i = 0; i < 5000; ++i)
                 body.node(93, 1);
             body.node(3, 0);
             return File_with("r", Rule_tree("r", 1, body.b));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.make();
        ASSERT_NE(bytes, good);
        m_scratch.Write("bad.zkb", bytes);
        zekb_test::Expect_error([&] { Load_binary("bad.zkb"); }, 8031, {m_scratch.Path("bad.zkb").c_str()});
        zekb::g_state.m_activate_style = 2;
        EXPECT_TRUE(Rule_names().empty());
    }
    // A hand-made file of the right form loads.
    EXPECT_EQ(Load_bytes(File_with("r", Rule_tree("r", 1, Bytes().node(27, 1).name("deep").b))), 0);
    EXPECT_EQ(Rule_names(), (Names{"r"}));
}

// A file of another version and a rule source are not called damaged: the
// message names the versions, or says it is source and what to set.
TEST_F(BinaryTest, AnotherVersionOrRuleSourceIsToldApart)
{
    const std::string path = m_scratch.Path("bad.zkb");
    const std::string good = Compile("RULE a() { }\n");
    for (const char* version : {"409", "412"}) {
        std::string other = good;
        Put32(other, 4, static_cast<uint32_t>(std::stoi(version)));
        m_scratch.Write("bad.zkb", other);
        zekb_test::Expect_error([&] { Load_binary("bad.zkb"); }, 8128, {path.c_str(), version, "411", "410"});
    }
    const std::string sources[] = {"RULE a()\n{\n\tx = 1;\r\n}\n", "// rules\n", "ZE"};
    for (const std::string& text : sources) {
        m_scratch.Write("bad.zkb", text);
        zekb_test::Expect_error([&] { Load_binary("bad.zkb"); }, text == "ZE" ? 8031 : 8129, {path.c_str()});
    }
    zekb::g_state.m_activate_style = 2;
    EXPECT_TRUE(Rule_names().empty());
}

// Every damaged file of the current layout fails with 8031 naming it, and
// loads nothing: every prefix of a compiled file, and the counts, indexes,
// heads and positions a file can lie about.
TEST_F(BinaryTest, DamagedCompactFilesFailCleanlyAndLoadNothing)
{
    const std::string good = Compile(kSource);
    auto fails = [&](const std::string& bytes) {
        m_scratch.Write("bad.zkb", bytes);
        zekb_test::Expect_error([&] { Load_binary("bad.zkb"); }, 8031, {m_scratch.Path("bad.zkb").c_str()});
        zekb::g_state.m_activate_style = 2;
        EXPECT_TRUE(Rule_names().empty());
        ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    };
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        fails(good.substr(0, n));
    }
    auto print = [](const Compact& value) {
        Compact c;
        c.node(27, 1).add(value);
        return c;
    };
    // RULE r() { PRINT deep; } with the counts given in front.
    const Compact deep = print(Compact().name(1));
    const std::string tree = Compact_rule(1, deep);
    auto with_counts = [&](uint64_t nodes, uint64_t slots, uint64_t strings) {
        std::size_t at = 0;
        for (int i = 0; i < 3; ++i)
            Varint_at(tree, at);
        Compact t;
        t.varint(nodes).varint(slots).varint(strings);
        return Compact_file(t.b + tree.substr(at), {"r", "deep"});
    };
    const uint64_t nodes = deep.nodes + 6;  // the rule's own nodes, its name leaf included
    const uint64_t slots = deep.slots + 9;
    Compact nested;
    for (int i = 0; i < 5000; ++i)
        nested.node(93, 1);
    nested.node(3, 0);
    // A rule whose statement nests levels nodes deep: its leaf lies
    // levels + 2 below the root.
    auto nesting = [](int levels) {
        Compact c;
        for (int i = 0; i < levels; ++i)
            c.node(93, 1);
        c.node(3, 0);
        return Compact_file(Compact_rule(1, c), {"r"});
    };
    Compact overlong;
    overlong.node(27, 1).leaf().varint(0);
    overlong.b += std::string(10, '\x80') + '\x01';
    auto edited = [&](std::size_t at, char byte) {
        std::string b = Compact_file(tree, {"r", "deep"});
        b[at] = byte;
        return b;
    };
    // Directory entries that all name one tree whose counts claim as many
    // nodes as its bytes could hold: a region sized from every entry's
    // counts would be far beyond any memory.
    auto shared_tree = [](std::size_t tree_bytes, uint32_t entries) {
        Compact t;
        t.varint(tree_bytes / 2 - 8).varint(tree_bytes - 16).varint(0);
        t.b.resize(tree_bytes, '\0');
        Bytes f;
        f.b = "ZEKB";
        f.u32(411).u32(entries).u64(20 + tree_bytes);
        Compact d;
        d.varint(1).varint(1).b += "r";
        for (uint32_t i = 0; i < entries; ++i)
            d.varint(0).varint(20);
        return f.b + t.b + d.b;
    };
    const std::size_t table = 20 + tree.size();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"bytes after the directory", good + "x"},
        {"node count too high", with_counts(nodes + 1, slots + 1, 2)},
        {"node count too low", with_counts(nodes - 1, slots, 2)},
        {"no nodes", with_counts(0, 0, 0)},
        {"huge node count", with_counts(uint64_t{1} << 40, uint64_t{1} << 41, 2)},
        {"string count too low", with_counts(nodes, slots, 1)},
        {"string count too high", with_counts(nodes, slots, 3)},
        {"slot count too low", with_counts(nodes, slots - 1, 2)},
        {"huge string table", edited(table, '\x7f')},
        {"string beyond the end", edited(table + 1, '\x70')},
        {"name index beyond the table", Compact_file(tree, {"r", "deep"}, 2)},
        {"name that is not the tree's", Compact_file(tree, {"r", "deep"}, 1)},
        {"tree position inside the header", edited(table + 9, '\x04')},
        {"tree position beyond the trees", edited(table + 9, static_cast<char>(table))},
        {"string index beyond the table", Compact_file(Compact_rule(1, print(Compact().name(2))), {"r", "deep"})},
        {"integer beyond 32 bits", Compact_file(Compact_rule(1, print(Compact().integer(int64_t{1} << 33))), {"r"})},
        {"float cut short", Compact_file(Compact_rule(1, print(Compact().leaf().varint(1))), {"r"})},
        {"leaf of another type", Compact_file(Compact_rule(1, print(Compact().leaf().varint(3))), {"r"})},
        {"opcode beyond the language", Compact_file(Compact_rule(1, Compact().node(9999, 0)), {"r"})},
        {"huge opcode", Compact_file(Compact_rule(1, Compact().node(uint64_t{1} << 40, 0)), {"r"})},
        {"line beyond 32 bits", Compact_file(Compact_rule(1, Compact().node(3, 0, int64_t{1} << 33)), {"r"})},
        {"varint beyond 64 bits", Compact_file(Compact_rule(1, overlong), {"r"})},
        {"assignment without a value",
         Compact_file(Compact_rule(1, Compact().node(100, 1).node(89, 1).name(1)), {"r", "x"})},
        {"variable reference without a name",
         Compact_file(Compact_rule(1, Compact().node(101, 1).node(89, 1).integer(5)), {"r"})},
        {"assignment to a literal", Compact_file(Compact_rule(1, Compact().node(100, 2).integer(1).integer(3)), {"r"})},
        {"nesting deeper than any statement", Compact_file(Compact_rule(1, nested), {"r"})},
        {"a leaf 2,001 levels below the root", nesting(1999)},
        {"a tree that is no definition", Compact_file(print(Compact().name(0)).Counted(), {"r"})},
        {"a million entries sharing one tree of 8 MB", shared_tree(std::size_t{8} << 20, 1000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fails(c.bytes);
    }
    // A hand-made file of the right form loads, the deepest nesting taken
    // (a leaf 2,000 levels below the root) loads, and so does the good one.
    EXPECT_EQ(Load_bytes(Compact_file(tree, {"r", "deep"})), 0);
    EXPECT_EQ(Rule_names(), (Names{"r"}));
    ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    EXPECT_EQ(Load_bytes(nesting(1998)), 0);
    EXPECT_EQ(Rule_names(), (Names{"r"}));
    ZEKB_Engine::Drop_rules(1, ZEST_String("*::*"));
    EXPECT_EQ(Load_bytes(good), 0);
    EXPECT_EQ(Rule_names(), (Names{"db::check", "db::fetch", "main", "text"}));
}

}  // namespace

// Binary rule files: the exact layout COMPILE writes, loading from them
// (same definitions as the optimized source), a failed COMPILE keeping the
// old file, and corrupt or hostile files failing with 8031 while loading
// nothing.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "zekb_depend.h"
#include "zekb_exec_support.h"
#include "zekb_loading_support.h"
#include "zekb_state.h"
#include "zekb_test_support.h"
#include "zepr_parser.h"
#include "zesb_symbol.h"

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
    EXPECT_EQ(b.substr(0, 8), std::string("ZEKB\x9a\x01\x00\x00", 8));
    ASSERT_EQ(U32(b, 8), 4u);
    const uint64_t directory = U64(b, 12);
    ASSERT_LT(directory, b.size());
    // The directory: names in source order, each tree's position.
    const char* names[] = {"main", "db::fetch", "db::check", "text"};
    std::size_t at = directory;
    uint64_t previous = 19;
    for (const char* name : names) {
        const uint32_t length = U32(b, at);
        EXPECT_EQ(b.substr(at + 4, length), name);
        const uint64_t position = U64(b, at + 4 + length);
        EXPECT_GT(position, previous);
        EXPECT_LT(position, directory);
        // Each tree starts with its line, then the RULE / PROCEDURE opcode.
        EXPECT_EQ(U32(b, position + 4), std::strcmp(name, "db::fetch") == 0 ? 7u : 6u) << name;
        previous = position;
        at += 4 + length + 8;
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(U64(b, directory + 4 + 4), 20u);
    EXPECT_EQ(output.Text(), "");
}

TEST_F(BinaryTest, TheLayoutIsExact)
{
    const std::string b = Compile("RULE e() { IF (s == '') x = 1.5; y = 2; }\n");
    Bytes tree;
    tree.leaf_line = 1;
    tree.node(6, 4).node(5, 1).name("e").node(8, 0).node(1, 2);
    tree.node(85, 2).node(116, 2).node(89, 1).name("s").name("");
    tree.node(100, 2).node(89, 1).name("x").u32(1).u32(0).u16(2).u64(0x3ff8000000000000ull);
    tree.node(100, 2).node(89, 1).name("y").integer(2);
    tree.node(9, 0);
    EXPECT_EQ(b, File_with("e", tree.b));
}

TEST_F(BinaryTest, AnEmptySourceGivesAnEmptyDirectoryAtTwenty)
{
    const std::string b = Compile("// nothing here\n");
    EXPECT_EQ(b, std::string("ZEKB\x9a\x01\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00", 20));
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

TEST_F(BinaryTest, DuplicatesInABinaryFileKeepTheEarlierRules)
{
    Compile("RULE a() { }\nRULE b() { x = 1; }\nRULE b() { x = 2; }\nRULE c() { }\n");
    zekb_test::Expect_error([&] { Load_binary("kb.zkb"); }, 8000, {"b"});
    EXPECT_EQ(Rule_names(), (Names{"a", "b"}));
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

TEST_F(BinaryTest, AFailedCompileKeepsTheOldFile)
{
    const std::string good = Compile("RULE a() { }\n");
    EXPECT_EQ(zekb_test::Status_of([&] { Compile("RULE b() { }\nRULE c( { }\n"); }), 7064);
    ZEMM_Message::Purge();
    EXPECT_EQ(m_scratch.Read("kb.zkb"), good);
    // No temporary file is left behind.
    EXPECT_EQ(m_scratch.Names(), (Names{"kb.krl", "kb.zkb"}));
    // A missing source fails the same way.
    EXPECT_NE(zekb_test::Status_of([&] {
                  Rules_access::Compile(ZEST_String(m_scratch.Path("none.krl").c_str()),
                                        ZEST_String(m_scratch.Path("kb.zkb").c_str()));
              }),
              0);
    ZEMM_Message::Purge();
    EXPECT_EQ(m_scratch.Read("kb.zkb"), good);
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
    const std::string good = Compile(kSource);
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
        {"version 409",
         [&] {
             std::string b = good;
             Put32(b, 4, 409);
             return b;
         }},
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

}  // namespace

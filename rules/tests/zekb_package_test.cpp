// Packages and external procedures, with the test package library built
// beside the tests: adding, enabling and disabling packages, the call
// protocol of ZEKB_Link (argument modes, counts, results, failures), the
// refusal of names that are not plain identifiers and of libraries outside
// the package directory, and the package listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ze_scratch_dir.h"
#include "zekb_exec_support.h"
#include "zekb_link.h"
#include "zekb_state.h"
#include "zesb_symbol.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Expect_failure;
using zekb_exec_test::Int;
using zekb_exec_test::Text;

namespace {

// The test package library is built into the library directory, which the
// build's settings store names as the package directory.
class PackageTest : public zekb_test::EngineTest {
protected:
    static bool Registered(const char* name) { return zekb::g_state.m_rules->Find(0, 0, ZEST_String(name)) != nullptr; }

    static void Add_and_enable() { Exec("ADD_PACKAGE('testpkg', 'zekbtestpkg');\nENABLE_PACKAGE('testpkg');\n"); }
};

TEST_F(PackageTest, AddedPackagesRegisterTheirProceduresWhenEnabled)
{
    Exec("ADD_PACKAGE('testpkg', 'zekbtestpkg');\n");
    EXPECT_FALSE(Registered("testpkg::count"));  // added, not yet enabled
    Exec("ENABLE_PACKAGE('testpkg');\n");
    EXPECT_TRUE(Registered("testpkg::count"));
    EXPECT_EQ(Int("testpkg_enabled"), 1);
    // Adding again does nothing; enabling again registers nothing new.
    Exec("ADD_PACKAGE('testpkg', 'zekbtestpkg');\nENABLE_PACKAGE('testpkg');\n");
    EXPECT_EQ(zekb::g_state.m_pk_names.Count(), 1);
    EXPECT_EQ(Int("testpkg_enabled"), 2);
    Exec("ze_int_t n = testpkg::count(1, 'two', 3.0);\n");
    EXPECT_EQ(Int("n"), 3);
}

TEST_F(PackageTest, ArgumentModesReachTheProcedure)
{
    Add_and_enable();
    Exec("ze_int_t i = 1;\nze_char_t s = 'text';\nze_float_t total;\nze_int_t t;\n"
         "testpkg::poke(i);\n");
    EXPECT_EQ(Int("i"), 1);  // by value: a copy
    Exec("testpkg::poke(&i);\ntestpkg::poke(s);\n");
    EXPECT_EQ(Int("i"), 42);
    EXPECT_EQ(Text("s"), "poked");  // a text always by reference
    Exec("total = testpkg::range(1, 2.5, i);\nt = testpkg::truth();\n");
    EXPECT_EQ(zekb_exec_test::Float("total"), 45.5);
    EXPECT_EQ(Int("t"), 1);
    // A procedure that sets no result returns no_action and its status is 2.
    Exec("t = testpkg::poke(&i);\n");
    EXPECT_EQ(Int("t"), 2);
    EXPECT_EQ(static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, ZEST_String("testpkg::poke")))->status, 2);
    // An argument handed back as the result outlives the call.
    Exec("t = testpkg::sixth(1, 2, 3, 4, 5, 66);\n");
    EXPECT_EQ(Int("t"), 66);
}

TEST_F(PackageTest, TheProceduresCheckTheirArguments)
{
    Add_and_enable();
    Exec("ze_int_t r;\n");
    Expect_failure("testpkg::poke();\n", 8025, {"testpkg::poke", "1"});
    Expect_failure("r = testpkg::range(1, 2, 3, 4);\n", 8047, {"testpkg::range", "1", "3"});
    Expect_failure("r = testpkg::sixth(1);\n", 8023, {"testpkg::sixth", "0", "0"});
    std::string sixty_one = "r = testpkg::count(1";
    for (int i = 1; i < 61; ++i)
        sixty_one += ", 1";
    Expect_failure(sixty_one + ");\n", 8046, {"60"});
    std::string sixty = "r = testpkg::count(1";
    for (int i = 1; i < 60; ++i)
        sixty += ", 1";
    Exec(sixty + ");\n");
    EXPECT_EQ(Int("r"), 60);
    Expect_failure("testpkg::fail('from the package');\n", 7031, {"from the package"});
    EXPECT_EQ(zekb::g_state.m_fp, -1);
    EXPECT_EQ(zekb_exec_test::Stack_depth(), 0);
    EXPECT_EQ(Text("procedure_name"), "interactive");
    // A package procedure may run rule text that calls rules.
    Exec("PROCEDURE bump(x) { x = x + 1; }\nr = 1;\ntestpkg::run('bump(&r);');\n");
    EXPECT_EQ(Int("r"), 2);
}

TEST_F(PackageTest, LinkRecordsRefuseBadIndexesAndCounts)
{
    ZEKB_Link link;
    ZEST_String name("pkg::proc");
    link.Set_name(&name);
    EXPECT_EQ(link.Return(), ZEKB_Engine::No_action());
    link.Set_return(nullptr);
    EXPECT_EQ(link.Return(), ZEKB_Engine::No_action());
    link.Check_args(0, 0);
    zekb_test::Expect_error([&] { link.Argument(0); }, 8023, {"pkg::proc", "0", "-1"});
    zekb_test::Expect_error([&] { link.Check_args(1, 3); }, 8047, {"pkg::proc", "1", "3"});
    zekb_test::Expect_error([&] { link.Check_args(2, 2); }, 8025, {"pkg::proc", "2"});
}

TEST_F(PackageTest, DisablingDropsOnlyThePackagesOwnRules)
{
    Add_and_enable();
    Exec("PROCEDURE kb_rule() { }\nPROCEDURE testpkg::helper() { }\nPROCEDURE other::rule() { }\n");
    Exec("DISABLE_PACKAGE('testpkg');\n");
    EXPECT_FALSE(Registered("testpkg::count"));
    EXPECT_FALSE(Registered("testpkg::helper"));
    EXPECT_TRUE(Registered("kb_rule"));
    Expect_failure("testpkg::count();\n", 8022, {"testpkg::count"});
    Exec("ENABLE_PACKAGE('testpkg');\n");
    EXPECT_TRUE(Registered("testpkg::count"));
    // "*" disables every added package, and nothing else.
    Exec("DISABLE_PACKAGE('*');\n");
    EXPECT_FALSE(Registered("testpkg::count"));
    EXPECT_TRUE(Registered("kb_rule"));
    EXPECT_TRUE(Registered("other::rule"));
    Exec("ENABLE_PACKAGE('*');\n");
    EXPECT_TRUE(Registered("testpkg::count"));
}

TEST_F(PackageTest, NamesMustBePlainAndLibrariesComeFromTheDirectory)
{
    Expect_failure("ADD_PACKAGE('testpkg', '../zekbtestpkg');\n", 8027, {"../zekbtestpkg"});
    Expect_failure("ADD_PACKAGE('testpkg', 'sub/zekbtestpkg');\n", 8027, {"sub/zekbtestpkg"});
    Expect_failure(std::string("ADD_PACKAGE('testpkg', '") + ZE_LIB_DIR + "/libzekbtestpkg.so');\n", 8027,
                   {(std::string(ZE_LIB_DIR) + "/libzekbtestpkg.so").c_str()});
    Expect_failure("ADD_PACKAGE('test.pkg', 'zekbtestpkg');\n", 8027, {"test.pkg"});
    Expect_failure("ADD_PACKAGE('', 'zekbtestpkg');\n", 8027, {""});
    Expect_failure("ADD_PACKAGE('testpkg', 'nosuchlibrary');\n", 8003, {"nosuchlibrary"});
    Expect_failure("ADD_PACKAGE('nosuchentry', 'zekbtestpkg');\n", 8008, {"nosuchentry"});
    // Upper-case library names load the lower-case file.
    Exec("ADD_PACKAGE('testpkg', 'ZEKBTESTPKG');\n");
    EXPECT_EQ(zekb::g_state.m_pk_names.Count(), 1);
    Expect_failure("ENABLE_PACKAGE('nopkg');\n", 8039, {"nopkg"});
    Expect_failure("DISABLE_PACKAGE('nopkg');\n", 8039, {"nopkg"});
    zekb_test::Expect_error(
        [] { zekb_exec_test::Access::Setup_package(ZEST_String("x"), ZEST_String("testpkg"), nullptr); }, 8038,
        {"testpkg"});
}

TEST_F(PackageTest, OnlyThePackageDirectoryIsSearched)
{
    // The library exists, but not in the directory the settings name.
    const ZeScratchDir scratch;
    const std::string directory = scratch.Path() + "/";
    const std::string store = scratch.Path("registry.ini");
    {
        std::FILE* f = std::fopen(store.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[SOFTWARE\\CORVAN]\nCVNQEL_ZELIB = %s\n", directory.c_str());
        std::fclose(f);
    }
    zekb_test::Setting elsewhere("CORVAN_REGISTRY", store.c_str());
    EXPECT_EQ(ZEKB_Engine::Package_directory().View(), directory);
    Expect_failure("ADD_PACKAGE('testpkg', 'zekbtestpkg');\n", 8003, {"zekbtestpkg"});
    // Enabling or disabling every package when none was added does nothing.
    Exec("ENABLE_PACKAGE('*');\nDISABLE_PACKAGE('*');\n");
}

TEST_F(PackageTest, ShowPackagesListsEveryPackage)
{
    Add_and_enable();
    zekb_exec_test::Output out;
    Exec("SHOW PACKAGES\n");
    const std::string text = out.Text();
    EXPECT_NE(text.find("Package"), std::string::npos) << text;
    EXPECT_NE(text.find("testpkg                        zekbtestpkg\n"), std::string::npos) << text;
}

}  // namespace

namespace {

// Restricted scripts add and enable only the packages the caller allowed,
// and only from the library it named.
TEST_F(PackageTest, RestrictedModeKeepsToTheAllowedPackages)
{
    // Added before the restricted script runs, by trusted rules.
    Exec("ADD_PACKAGE('testpkg', 'zekbtestpkg');\n");
    ZEKB_Engine::Restricted(1);
    Expect_failure("ENABLE_PACKAGE('testpkg');", 8122, {"ENABLE_PACKAGE"});
    Exec("ENABLE_PACKAGE('*');\n");
    EXPECT_FALSE(Registered("testpkg::count"));  // '*' skips what is not allowed
    // Procedures that trusted rules enabled before stay out of reach.
    ZEKB_Engine::Restricted(0);
    Exec("ENABLE_PACKAGE('testpkg');\n");
    ZEKB_Engine::Restricted(1);
    Expect_failure("ze_int_t m = testpkg::count(1);", 8122, {"testpkg::count"});
    Expect_failure("ADD_PACKAGE('testpkg', 'zekbtestpkg');", 8122, {"ADD_PACKAGE"});

    const auto previous = ZEKB_Engine::Restricted_packages({{ZEST_String("testpkg"), ZEST_String("zekbtestpkg")}});
    EXPECT_TRUE(previous.empty());
    Expect_failure("ADD_PACKAGE('testpkg', 'zeupg');", 8122, {"ADD_PACKAGE"});
    Expect_failure("ADD_PACKAGE('other', 'zekbtestpkg');", 8122, {"ADD_PACKAGE"});
    Exec("ADD_PACKAGE('testpkg', 'ZEKBTESTPKG');\nENABLE_PACKAGE('*');\nze_int_t n = testpkg::count(1, 2);\n");
    EXPECT_EQ(Int("n"), 2);
    EXPECT_EQ(zekb::g_state.m_pk_names.Count(), 1);

    ZEKB_Engine::Restricted_packages(previous);
    ZEKB_Engine::Restricted(0);
    EXPECT_TRUE(ZEKB_Engine::Restricted_packages().empty());
}

}  // namespace

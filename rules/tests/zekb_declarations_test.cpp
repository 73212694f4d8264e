// Declarations and type definitions: scopes, sizes, initial values,
// structures and their subtypes, defined types, and the declaration errors.
#include <gtest/gtest.h>

#include <string>

#include "zekb_exec_support.h"

using zekb_exec_test::Exec;
using zekb_exec_test::Exists;
using zekb_exec_test::Expect_failure;
using zekb_exec_test::Int;
using zekb_exec_test::Var;

namespace {

class DeclarationTest : public zekb_test::EngineTest { };

TEST_F(DeclarationTest, NamesUpToSeventyCharactersAreAccepted)
{
    const std::string seventy(70, 'n');
    Exec("ze_int_t " + seventy + ";\n");
    EXPECT_TRUE(Exists(seventy.c_str()));
    Expect_failure("ze_int_t " + seventy + "x;\n", 8017, {(seventy + "x").c_str()});
    // Characters are counted, not bytes.
    std::string wide;
    for (int i = 0; i < 70; ++i)
        wide += "\xC3\xA9";
    Exec("ze_int_t " + wide + ";\n");
    EXPECT_TRUE(Exists(wide.c_str()));
    Expect_failure("TYPEDEF ze_int_t " + seventy + "t;\n", 8017, {(seventy + "t").c_str()});
}

// A word of the language that can begin an expression or a statement
// could name a variable that no statement can read or assign (`x = value;`
// takes VALUE): such a declaration is refused by name, in any letter case,
// at top level and in a rule, and leaves nothing. A field may have such a
// name (only a name fits after the dot), and a word that begins neither
// stays a name like any other.
TEST_F(DeclarationTest, WordsThatWouldNotReadAsNamesCannotNameVariables)
{
    const struct {
        const char* declaration;
        const char* name;
    } refused[] = {
        {"ze_char_t value = '';\n", "value"},  {"ze_int_t VALUE;\n", "VALUE"}, {"ze_float_t Log = 1;\n", "Log"},
        {"GLOBAL ze_int_t today;\n", "today"}, {"ze_int_t clear;\n", "clear"}, {"ze_int_t kept, print;\n", "print"},
    };
    for (const auto& c : refused) {
        Expect_failure(c.declaration, 8151, {c.name, "interactive"});
        EXPECT_FALSE(Exists(c.name)) << c.declaration;
    }
    EXPECT_TRUE(Exists("kept"));
    Exec("PROCEDURE declares() { ze_int_t substr = 1; }\n");
    Expect_failure("declares();\n", 8151, {"substr", "declares"});

    Exec("STRUCT rec_t { ze_int_t value; } rec;\nrec.value = 3;\nze_int_t got = rec.value;\n"
         "ze_int_t rules = 4;\nrules = rules + got;\n");
    EXPECT_EQ(Int("got"), 3);
    EXPECT_EQ(Int("rules"), 7);
}

TEST_F(DeclarationTest, SizesAndInitialValues)
{
    Exec("ze_int_t zero[0];\nze_int_t most[65000];\n"
         "ze_int_t from_float = 2.7;\nze_float_t from_int = 2;\nze_char_t text = 12;\n"
         "ze_int_t arr[3];\n");
    EXPECT_EQ(Var("zero")->Array_elements(), 1);
    EXPECT_EQ(Var("most")->Array_elements(), 65000);
    EXPECT_EQ(Int("from_float"), 2);
    EXPECT_EQ(zekb_exec_test::Float("from_int"), 2.0);
    EXPECT_EQ(zekb_exec_test::Text("text"), "12");
    Expect_failure("ze_int_t too_many[65001];\n", 8042, {"65000"});
    EXPECT_FALSE(Exists("too_many"));
    // A negative size makes one element, as 0 does, also folded by the
    // optimizer and computed; a literal or unsigned value beyond 31 bits is
    // a size beyond the limit, not a negative one.
    Exec("ze_int_t negative[-3];\nze_int_t three = 3;\nze_int_t computed[0 - three];\n"
         "SET OPTIMIZE;\nze_int_t folded[-3];\nSET NOOPTIMIZE;\n");
    for (const char* name : {"negative", "computed", "folded"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Exists(name));
        EXPECT_EQ(Var(name)->Array_elements(), 1);
    }
    Expect_failure("ze_int_t wrapped[4294967293];\n", 8042, {"65000"});
    Expect_failure("ze_uint_t big = 4294967293;\nze_int_t unsigned_size[big];\n", 8042, {"65000"});
    EXPECT_FALSE(Exists("wrapped"));
    EXPECT_FALSE(Exists("unsigned_size"));
    // Declared left to right: a duplicate third name leaves the first two.
    Expect_failure("ze_int_t first, second, arr, fourth;\n", 8014, {"arr", "interactive"});
    EXPECT_TRUE(Exists("first"));
    EXPECT_TRUE(Exists("second"));
    EXPECT_FALSE(Exists("fourth"));
    // A failing initial value leaves nothing half made.
    Expect_failure("ze_date_t when = 5;\n", 8015, {"<expression>"});
    EXPECT_FALSE(Exists("when"));
}

TEST_F(DeclarationTest, StructuresAndTheirSubtypes)
{
    Exec("STRUCT { ze_int_t a; ze_char_t b[2]; } s1, s2;\n"
         "TYPEDEF STRUCT { ze_int_t x; ze_int_t y; } point;\n"
         "point p1, p2;\n"
         "TYPEDEF STRUCT { point corner; ze_int_t w; } box;\n"
         "box bx;\n"
         "p1.x = 3;\np1.y = 4;\np2 = p1;\n"
         "bx.corner.x = 5;\n");
    EXPECT_TRUE(Var("s1")->Is_struct());
    EXPECT_NE(Var("s1")->Subtype(), Var("s2")->Subtype());
    EXPECT_EQ(Var("p1")->Subtype(), Var("p2")->Subtype());
    ZEKB_Var_c* p2 = Var("p2");
    EXPECT_EQ(p2->Find_field(ZEST_String("y"))->Int(), 4);
    ZEKB_Var_c* corner = Var("bx")->Find_field(ZEST_String("corner"));
    ASSERT_TRUE(corner->Is_struct());
    EXPECT_EQ(corner->Find_field(ZEST_String("x"))->Int(), 5);
    // Two structures declared in place are of different types.
    Expect_failure("s1 = s2;\n", 8020, {"s2", "s1"});
    // A name used by fields of other variables is free at top level.
    Exec("ze_int_t x = 1;\n");
    EXPECT_EQ(Int("x"), 1);
    Expect_failure("STRUCT { ze_int_t a; } with_value = 1;\n", 8045, {"structure", "with_value"});
}

// A structure type cannot hold a field of its own type (directly or in a
// nested structure): the type is not defined until its closing brace. The
// definition leaves nothing behind and a complete one of that name follows.
TEST_F(DeclarationTest, AStructureTypeCannotContainItself)
{
    Expect_failure("TYPEDEF STRUCT { ze_int_t x; node next; } node;\n", 8019, {"node", "interactive"});
    Expect_failure("TYPEDEF STRUCT { ze_int_t x; STRUCT { node inner; } nested; } node;\n", 8019,
                   {"node", "interactive"});
    EXPECT_FALSE(Exists("node"));
    Exec("TYPEDEF STRUCT { ze_int_t x; } node;\nnode n;\nn.x = 2;\n");
    EXPECT_EQ(Var("n")->Find_field(ZEST_String("x"))->Int(), 2);
}

TEST_F(DeclarationTest, ArrayTypesGiveTheirSizeAndRefuseAnother)
{
    Exec("TYPEDEF ze_char_t names_t[20];\nnames_t names;\n");
    EXPECT_EQ(Var("names")->Array_elements(), 20);
    Expect_failure("names_t more[3];\n", 8034, {"more"});
    Exec("TYPEDEF ze_int_t counter_t;\ncounter_t counters[4];\n");
    EXPECT_EQ(Var("counters")->Array_elements(), 4);
    Expect_failure("TYPEDEF ze_int_t counter_t;\n", 8013, {"counter_t", "interactive"});
    // A name that is only a variable is no type.
    Expect_failure("counters other;\n", 8019, {"counters", "interactive"});
}

TEST_F(DeclarationTest, ScopesDecideVisibilityAndLifetime)
{
    // A LOCAL type of one procedure is not found from the procedure it calls;
    // a GLOBAL one is.
    Exec("PROCEDURE uses_type() { local_t v; }\n"
         "PROCEDURE local_types() { LOCAL TYPEDEF ze_int_t local_t; uses_type(); }\n"
         "PROCEDURE global_types() { GLOBAL TYPEDEF ze_int_t local_t; uses_type(); }\n");
    Expect_failure("local_types();\n", 8019, {"local_t", "uses_type"});
    Exec("global_types();\n");
    // A GLOBAL declared inside a rule is gone when the rule returns; a
    // PERMANENT one stays.
    Exec("PROCEDURE makes() { GLOBAL ze_int_t made_global; PERMANENT ze_int_t made_permanent; }\n"
         "makes();\n");
    EXPECT_FALSE(Exists("made_global"));
    EXPECT_TRUE(Exists("made_permanent"));
    Exec("DROP VARIABLES\n");
    EXPECT_TRUE(Exists("made_permanent"));
    // A LOCAL hides a GLOBAL of the same name inside the rule only.
    Exec("ze_int_t shadow = 1;\nze_int_t copy_of_shadow;\n"
         "PROCEDURE hides() { LOCAL ze_int_t shadow = 2; copy_of_shadow = shadow; }\n"
         "hides();\n");
    EXPECT_EQ(Int("copy_of_shadow"), 2);
    EXPECT_EQ(Int("shadow"), 1);
    // SET SCOPE GLOBAL: a declaration without a scope word inside a rule is
    // visible to the rules it calls.
    Exec("ze_int_t got = 0;\n"
         "PROCEDURE reads() { got = scoped; }\n"
         "PROCEDURE declares() { ze_int_t scoped = 7; reads(); }\n");
    Expect_failure("declares();\n", 8007, {"scoped", "reads"});
    Exec("SET SCOPE GLOBAL\ndeclares();\nSET SCOPE LOCAL\n");
    EXPECT_EQ(Int("got"), 7);
    // At top level a LOCAL and a GLOBAL of one name collide.
    Exec("LOCAL ze_int_t twice;\n");
    Expect_failure("GLOBAL ze_int_t twice;\n", 8014, {"twice", "interactive"});
}

}  // namespace

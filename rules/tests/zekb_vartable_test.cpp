// The variable table and the stacks: scopes and lookup, the status forms,
// the declaration interface, duplication from a template, dropping
// variables, call frames and their domains, and the argument stack.
#include "zekb_state.h"
#include "zekb_test_support.h"

#include <cstring>

#include "zekb_cache.h"
#include "zesb_symbol.h"
#include "zeva_rowid.h"

using zekb_test::EngineTest;
using zekb_test::Expect_error;
using zekb_test::Global;
using zekb_test::Setting;

namespace {

// Finds a variable by name and gives null when there is none. Without a parent the search covers
// the variables visible from the running frame; with one it looks among that structure's members.
ZEKB_Var_c* Var(const char* name, ZEKB_Var_c* parent = nullptr)
{
    return ZEKB_Engine::Locate_variable(ZEST_String(name), parent);
}

// Creates a variable with no parent structure, by default a single integer. The tests do not
// delete the result: the variable table owns it, and a frame pop or a drop leaves the returned
// pointer dangling.
ZEKB_Var_c* Make(const char* name, zekb_scope_t scope, zekb_dt_e type = ZEKB_DT_INT, long n = 1)
{
    return ZEKB_Engine::Alloc_var(nullptr, ZEST_String(name), scope, type, n);
}

// A rule record for call frames.
struct Rule {
    // The record points at the name held in this same object, so a copied Rule would still refer
    // to the original's string. Keep the object in place while a frame uses its record.
    explicit Rule(const char* full_name) : name(full_name) { record.name = &name; }
    ZEST_String name;
    rule record;
};

// Tests that need particular cache or stack sizes do not use this fixture. They are plain TESTs
// that make their settings first and then build their own engine.
class VarTableTest : public EngineTest { };

TEST_F(VarTableTest, TopLevelLocalsAndGlobalsShareOneLevel)
{
    Make("x", ZEKB_SCOPE_LOCAL);
    // With no frame running, both scopes land on level -1, so the second "x" is a duplicate and is
    // refused with 8014. The first one stays in the table.
    Expect_error([] { Make("x", ZEKB_SCOPE_GLOBAL); }, 8014, {"x", "interactive"});
    EXPECT_EQ(Var("x")->Fp(), -1);
}

TEST_F(VarTableTest, InsideARuleLocalsHideGlobalsAndDieWithTheCall)
{
    ZEKB_Var_c* global = Make("x", ZEKB_SCOPE_GLOBAL);
    global->Set(1L);
    Rule outer("p::outer");
    ZEKB_Engine::Push_frame(&outer.record);
    ZEKB_Var_c* local = Make("x", ZEKB_SCOPE_LOCAL);
    local->Set(2L);
    EXPECT_EQ(local->Fp(), 0);
    EXPECT_EQ(Var("x"), local);
    // The level is -1, as for a global made outside a call, yet the lifetime is tied to the frame
    // that was running. Level and lifetime are separate things here.
    ZEKB_Var_c* in_rule = Make("made_in_rule", ZEKB_SCOPE_GLOBAL);
    EXPECT_EQ(in_rule->Fp(), -1);
    Make("outer_only", ZEKB_SCOPE_LOCAL);

    Rule inner("inner");
    ZEKB_Engine::Push_frame(&inner.record);
    EXPECT_EQ(Var("x"), global);  // the caller's local is not visible
    EXPECT_EQ(Var("outer_only"), nullptr);
    EXPECT_EQ(Var("made_in_rule"), in_rule);  // a global is
    ZEST_String name;
    // Two frames are on the stack, so m_fp is 1 and the name is that of the inner rule.
    ZEKB_Engine::Get_procedure(zekb::g_state.m_fp, name);
    EXPECT_STREQ(name.Text(), "inner");
    ZEKB_Engine::Get_procedure(0, name);
    EXPECT_STREQ(name.Text(), "p::outer");
    // Level -1 belongs to no rule. The string still holds "p::outer" from the call before, so this
    // also shows that the output is emptied rather than left alone.
    ZEKB_Engine::Get_procedure(-1, name);
    EXPECT_STREQ(name.Text(), "");
    ZEKB_Engine::Pop_frame();

    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(zekb::g_state.m_fp, -1);
    EXPECT_EQ(Var("x"), global);
    EXPECT_EQ(global->Int(), 1);
    EXPECT_EQ(Var("made_in_rule"), nullptr);  // a GLOBAL made in a rule dies with it
    EXPECT_EQ(Var("outer_only"), nullptr);
}

TEST_F(VarTableTest, MembersAreFoundUnderTheirStructureOnly)
{
    ZEKB_Var_c* s = Make("s", ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT);
    ZEKB_Var_c* member = ZEKB_Engine::Alloc_var(s, ZEST_String("y"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    EXPECT_EQ(Var("y"), nullptr);
    // The member "y" does not block a top-level "y": names have to be unique within one parent and
    // level, not across the table.
    ZEKB_Var_c* top = Make("y", ZEKB_SCOPE_GLOBAL);
    EXPECT_EQ(Var("y"), top);
    EXPECT_EQ(Var("y", s), member);
    // A local structure's members live on its level.
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    ZEKB_Var_c* ls = Make("ls", ZEKB_SCOPE_LOCAL, ZEKB_DT_STRUCT);
    ZEKB_Var_c* lm = ZEKB_Engine::Alloc_var(ls, ZEST_String("m"), ZEKB_SCOPE_LOCAL, ZEKB_DT_INT, 1);
    EXPECT_EQ(lm->Fp(), 0);
    EXPECT_EQ(Var("m", ls), lm);
    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(Var("ls"), nullptr);
}

TEST_F(VarTableTest, LookupWithAKnownHash)
{
    ZEKB_Var_c* g = Make("global_name", ZEKB_SCOPE_GLOBAL);
    const ZEST_String name("global_name");
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    // The name is not on level 0, so the search must go on to level -1. The hash passed in has to
    // serve for both levels and give the same result as the form that computes it.
    EXPECT_EQ(ZEKB_Engine::Locate_variable(name, nullptr, name.ComputeHash()), g);
    EXPECT_EQ(ZEKB_Engine::Locate_variable(name, nullptr), g);
    ZEKB_Engine::Pop_frame();
}

TEST_F(VarTableTest, TypeDefinitionsAreVisibleByLevel)
{
    // The result of new is dropped on purpose: the constructor enters the type in the table, where
    // Locate_typedef finds it. It is removed later by Dealloc_typedef, while the local type below
    // goes with its frame.
    new ZEKB_Int_c(nullptr, ZEST_String("gt"), ZEKB_SCOPE_GLOBAL, 1, 1);
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    ZEKB_Var_c* lt = new ZEKB_Int_c(nullptr, ZEST_String("lt"), ZEKB_SCOPE_LOCAL, 1, 1);
    EXPECT_EQ(ZEKB_Engine::Locate_typedef(ZEST_String("lt")), lt);
    EXPECT_NE(ZEKB_Engine::Locate_typedef(ZEST_String("gt")), nullptr);
    EXPECT_EQ(Var("lt"), nullptr);  // a type is no variable
    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(ZEKB_Engine::Locate_typedef(ZEST_String("lt")), nullptr);
    ZEKB_Engine::Dealloc_typedef(ZEST_String("gt"));
    EXPECT_EQ(ZEKB_Engine::Locate_typedef(ZEST_String("gt")), nullptr);
}

TEST_F(VarTableTest, StatusFormsReportInsteadOfThrowing)
{
    Make("x", ZEKB_SCOPE_GLOBAL);
    // A marker address that is compared but never dereferenced. It shows that a refused allocation
    // leaves the caller's pointer untouched instead of setting it to null.
    ZEKB_Var_c* out = reinterpret_cast<ZEKB_Var_c*>(0x1);
    EXPECT_EQ(ZEKB_Engine::Alloc_variable(nullptr, ZEST_String("x"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1, &out), 8014);
    EXPECT_EQ(out, reinterpret_cast<ZEKB_Var_c*>(0x1));
    // The refusal above was expected, so its message is cleared before the calls that should
    // succeed.
    ZEMM_Message::Purge();
    EXPECT_EQ(ZEKB_Engine::Alloc_variable(nullptr, ZEST_String("y"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_FLOAT, 2, &out), 7083);
    EXPECT_EQ(out, Var("y"));
    EXPECT_EQ(ZEKB_Engine::Alloc_var(nullptr, ZEST_String("z"), ZEKB_SCOPE_GLOBAL, static_cast<zekb_dt_e>(9), 1),
              nullptr);
    // 7083 is the status of a call that succeeded, here and for the allocation of "y" above.
    EXPECT_EQ(ZEKB_Engine::Dealloc_variable(ZEST_String("y")), 7083);
    EXPECT_EQ(Var("y"), nullptr);
    EXPECT_EQ(ZEKB_Engine::Dealloc_variable(Var("x")), 7083);
    EXPECT_EQ(Var("x"), nullptr);
    // An unknown name gives the same 7083 as a real deletion, so the status does not tell whether
    // anything was removed.
    EXPECT_EQ(ZEKB_Engine::Dealloc_variable(ZEST_String("none")), 7083);
}

TEST_F(VarTableTest, ReferencesPrintWithTheirSubscript)
{
    ZEST_String text;
    ZEKB_Engine::Reconstruct_variable(Make("scalar", ZEKB_SCOPE_GLOBAL), text);
    EXPECT_STREQ(text.Text(), "scalar");
    ZEKB_Var_c* a = Make("a", ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 5);
    // Element moves the variable's current position, and the printed form takes its subscript from
    // there. Positions count from 0, so 3 is the fourth of five.
    a->Element(3);
    ZEKB_Engine::Reconstruct_variable(a, text);
    EXPECT_STREQ(text.Text(), "a[3]");
}

TEST_F(VarTableTest, DeclareReturnsAnExistingGlobalUnchanged)
{
    ZEKB_Var_c* s = ZEKB_Engine::Declare(ZEST_String("g"), ZEST_String("text"), ZEKB_SCOPE_GLOBAL);
    // The name exists already, so the call hands back the string variable and ignores the integer
    // 5: neither type nor value changes.
    EXPECT_EQ(ZEKB_Engine::Declare(ZEST_String("g"), 5L, ZEKB_SCOPE_GLOBAL), s);
    EXPECT_TRUE(s->Is_string());
    EXPECT_STREQ(s->String().Text(), "text");

    int object = 0;
    ZEKB_Var_c* h = ZEKB_Engine::Declare(ZEST_String("h"), static_cast<void*>(&object), ZEKB_SCOPE_GLOBAL);
    EXPECT_EQ(h->Handle(), &object);
    ZEKB_Var_c* r = ZEKB_Engine::Declare(ZEST_String("r"), ZEKB_SCOPE_GLOBAL);
    const ze_rowid_t zero{};
    // A row id declared without a value starts with every byte zero, hence the comparison of the
    // raw bytes.
    EXPECT_EQ(std::memcmp(r->RowId(), &zero, sizeof(zero)), 0);
    char text[] = "c text";
    EXPECT_STREQ(ZEKB_Engine::Declare(ZEST_String("c"), text, ZEKB_SCOPE_GLOBAL)->String().Text(), "c text");
    EXPECT_STREQ(ZEKB_Engine::Declare("d", "d text", ZEKB_SCOPE_PERMANENT)->String().Text(), "d text");

    // Declared while a procedure runs, a global outlives the call.
    Rule p("p");
    ZEKB_Engine::Push_frame(&p.record);
    // Although LOCAL is asked for, the variable lands on the global level and survives the pop
    // below. This differs from Alloc_var, whose globals made inside a rule end with the frame.
    ZEKB_Var_c* made = ZEKB_Engine::Declare(ZEST_String("from_package"), 3L, ZEKB_SCOPE_LOCAL);
    // The running frame must still be current after Declare, or the rule would go on at the wrong
    // level.
    EXPECT_EQ(zekb::g_state.m_fp, 0);
    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(Var("from_package"), made);
    EXPECT_EQ(made->Int(), 3);
}

TEST_F(VarTableTest, DuplicateVariableCopiesTypeAndShape)
{
    ZEKB_Var_c* tmpl = Make("tmpl", ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT, 2);
    ZEKB_Engine::Alloc_var(tmpl, ZEST_String("a"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 3);
    ZEKB_Var_c* inner = ZEKB_Engine::Alloc_var(tmpl, ZEST_String("in"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT, 1);
    ZEKB_Engine::Alloc_var(inner, ZEST_String("t"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRING, 2);

    // The last two arguments are the new element count and the starting position. The copy has 4
    // elements where the template has 2, so the storage of its members must be sized afresh.
    ZEKB_Var_c* copy = ZEKB_Engine::Duplicate_variable(tmpl, nullptr, ZEST_String("copy"), ZEKB_SCOPE_LOCAL, 4, 0);
    EXPECT_TRUE(copy->Is_struct());
    EXPECT_EQ(copy->Array_elements(), 4);
    ASSERT_EQ(copy->Field_count(), 2);
    ZEKB_Var_c* a = copy->Find_field(ZEST_String("a"));
    EXPECT_TRUE(a->Is_int());
    EXPECT_EQ(a->Array_elements(), 3);
    // Each of the 4 structure elements holds 3 integers, which makes 4 * 3 = 12. The template's
    // own figure would be 2 * 3 = 6.
    EXPECT_EQ(a->Data_elements(), 12);
    ZEKB_Var_c* t = copy->Find_field(ZEST_String("in"))->Find_field(ZEST_String("t"));
    EXPECT_TRUE(t->Is_string());
    // The sizes multiply down the nesting: 4 copies, 1 inner structure, 2 strings, so 4 * 1 * 2 =
    // 8.
    EXPECT_EQ(t->Data_elements(), 8);

    // Values of a scalar array, and the source's position.
    ZEKB_Var_c* nums = Make("nums", ZEKB_SCOPE_GLOBAL, ZEKB_DT_FLOAT, 3);
    for (long i = 0; i < 3; ++i) {
        nums->Element(i);
        // The elements become 0, 1.5 and 3.0, values a double holds exactly, so the equality check
        // further down is reliable.
        nums->Set(i * 1.5);
    }
    nums->Element(1);
    ZEKB_Var_c* more = ZEKB_Engine::Duplicate_variable(nums, nullptr, ZEST_String("more"), ZEKB_SCOPE_GLOBAL, 5, 1);
    EXPECT_EQ(more->Element(), 1);
    // Copying the values has to visit the source's elements, so its position must be back at 1
    // afterwards.
    EXPECT_EQ(nums->Element(), 1);
    more->Element(2);
    EXPECT_EQ(more->Float(), 3.0);
    // The new variable must hold the source's current element.
    nums->Element(2);
    // The source stands at element 2 while two elements allow positions 0 to 1, the bounds named
    // in the message.
    Expect_error([&] { ZEKB_Engine::Duplicate_variable(nums, nullptr, ZEST_String("few"), ZEKB_SCOPE_GLOBAL, 2, 0); },
                 8006, {"0", "1", "few", "interactive"});
    // The refusal must not leave a half-made variable in the table.
    EXPECT_EQ(Var("few"), nullptr);
}

TEST_F(VarTableTest, DropVariablesKeepsPermanentOnesUnlessAll)
{
    Make("plain", ZEKB_SCOPE_GLOBAL);
    Make("perm", ZEKB_SCOPE_PERMANENT);
    ZEKB_Var_c* s = Make("s", ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT);
    ZEKB_Engine::Alloc_var(s, ZEST_String("f"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    new ZEKB_Int_c(nullptr, ZEST_String("type"), ZEKB_SCOPE_GLOBAL, 1, 1);
    ZEKB_Var_c* keep_alive = Var("true");
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    Make("local", ZEKB_SCOPE_LOCAL);
    ZEKB_Engine::Push_frame(&r.record);

    // Called with two frames still on the stack. The drop unwinds them too, which is why m_fp is
    // -1 afterwards.
    ZEKB_Engine::Drop_variables(0);
    EXPECT_EQ(zekb::g_state.m_fp, -1);
    EXPECT_EQ(Var("plain"), nullptr);
    EXPECT_EQ(Var("s"), nullptr);
    EXPECT_EQ(ZEKB_Engine::Locate_typedef(ZEST_String("type")), nullptr);
    EXPECT_NE(Var("perm"), nullptr);
    // The engine's own "true" must stay the same object, since pointers to it are held elsewhere.
    EXPECT_EQ(Var("true"), keep_alive);
    EXPECT_NE(Var("gl_master_id"), nullptr);

    const long count = zekb::g_state.m_variables->Count();
    // The table must remain usable after a drop: one new variable raises the count by exactly one.
    Make("again", ZEKB_SCOPE_GLOBAL);
    EXPECT_EQ(zekb::g_state.m_variables->Count(), count + 1);
}

TEST_F(VarTableTest, DropAllLeavesTheTableEmpty)
{
    Make("perm", ZEKB_SCOPE_PERMANENT, ZEKB_DT_STRING);
    Make("plain", ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT);
    // With 1 the permanent variables go as well, including those the engine made for itself.
    ZEKB_Engine::Drop_variables(1);
    EXPECT_EQ(zekb::g_state.m_variables->Count(), 0);
    // The variables for true and false went with the table, so the stored pointers to them are
    // cleared before the engine is torn down.
    ZEKB_Var_c::True(nullptr);
    ZEKB_Var_c::False(nullptr);
}

TEST(VarTableFrames, FrameDomainsReleaseArgumentsLocalsAndTheReturnValue)
{
    // The settings must precede the engine, which fills its caches from them when it is built.
    Setting strings("kb_string_cache", "4");
    Setting ints("kb_int_cache", "4");
    ZEKB_Engine engine;
    ZEKB_Var_c* caller = Make("caller_var", ZEKB_SCOPE_GLOBAL);
    ZEKB_Var_c* copy = ZEKB_Engine::Alloc_tmp_int(5L);
    // One of the 4 cached integers is now in use as the argument copy.
    EXPECT_EQ(zekb::g_state.m_int_cache->Count(), 3);
    Rule r("p::q");
    ZEKB_Engine::Push_frame(&r.record);
    // A fresh frame holds the shared no-action value until a rule sets a result.
    EXPECT_EQ(zekb::g_state.m_call_frames[0].return_value, ZEKB_Engine::No_action());
    zekb_frame_s& f = zekb::g_state.m_call_frames[0];
    // The test does not delete this array; it is handed over to the frame.
    f.arguments = new zekb_frame_arg_s[2];
    f.arg_count = 2;
    // By reference: the caller's variable bound under the dummy name.
    f.arguments[0].variable = caller;
    // The old name pointer must be saved before the next line replaces it. Pop_frame puts it back,
    // so the caller's variable is "caller_var" again.
    f.arguments[0].saved_name = caller->Name_ptr();
    caller->Name_ptr(zekb::g_state.m_variables->Insert(0, 0, ZEST_String("dummy"), caller));
    f.arguments[0].bound = 1;
    // By value: a hidden temporary owned by the call.
    copy->Hide_tmp();
    f.arguments[1].variable = copy;
    f.arguments[1].saved_name = copy->Name_ptr();
    copy->Name_ptr(zekb::g_state.m_variables->Insert(0, 0, ZEST_String("value"), copy));
    f.arguments[1].bound = 1;
    // This mark separates the two arguments at the pop: the copy goes back to the integer cache,
    // while the caller's variable is merely unbound and lives on.
    f.arguments[1].copy = 1;
    EXPECT_EQ(Var("dummy"), caller);
    EXPECT_EQ(Var("value")->Int(), 5);
    f.return_value = ZEKB_Engine::Alloc_tmp_string(ZEST_String("result"));
    Make("local", ZEKB_SCOPE_LOCAL);
    EXPECT_EQ(zekb::g_state.m_string_cache->Count(), 3);

    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(Var("dummy"), nullptr);
    EXPECT_EQ(Var("value"), nullptr);
    EXPECT_EQ(Var("caller_var"), caller);
    EXPECT_STREQ(caller->Name().Text(), "caller_var");
    EXPECT_EQ(Var("local"), nullptr);
    EXPECT_EQ(zekb::g_state.m_string_cache->Count(), 4);  // the return value is back
    EXPECT_EQ(zekb::g_state.m_int_cache->Count(), 4);  // and the argument copy
}

TEST_F(VarTableTest, AVariableDeletedBeforeItsFrameEndsIsNotDeletedTwice)
{
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    ZEKB_Var_c* a = Make("a", ZEKB_SCOPE_LOCAL);
    Make("b", ZEKB_SCOPE_LOCAL);
    EXPECT_EQ(ZEKB_Engine::Dealloc_variable(a), 7083);
    // Deleting "a" also takes it off the frame's list, leaving "b" as the one local for Pop_frame
    // to delete.
    EXPECT_EQ(zekb::g_state.m_call_frames[0].local_count, 1);
    ZEKB_Engine::Pop_frame();
    EXPECT_EQ(Var("b"), nullptr);
}

TEST(VarTableFrames, TheFrameStackHasItsSize)
{
    Setting frames("kb_frame_stack_size", "2");
    ZEKB_Engine engine;
    Rule r("deep");
    ZEKB_Engine::Push_frame(&r.record);
    ZEKB_Engine::Push_frame(&r.record);
    Expect_error([&] { ZEKB_Engine::Push_frame(&r.record); }, 8021, {});
    // The refused third push leaves the index at 1, the last of the two slots 0 and 1.
    EXPECT_EQ(zekb::g_state.m_fp, 1);
    ZEKB_Engine::Reset_stack();
    EXPECT_EQ(zekb::g_state.m_fp, -1);
}

TEST(VarTableStack, TheArgumentStackChecksItsBoundAndResetReleasesTemporaries)
{
    Setting entries("kb_variable_stack_size", "3");
    Setting cache("kb_int_cache", "8");
    ZEKB_Engine engine;
    ZEKB_Cache* ints = zekb::g_state.m_int_cache;
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 0);
    ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_int(1L));
    ZEKB_Engine::Push_arg(ZEKB_Engine::True());
    ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_int(3L));
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 3);
    EXPECT_EQ(ZEKB_Engine::Get_arg()->Int(), 3);
    // Two of the 8 cached integers are on the stack, so 6 remain. True is a shared value and does
    // not come from the cache.
    EXPECT_EQ(ints->Count(), 6);
    // The fourth value does not fit: it is released, nothing is written.
    Expect_error([] { ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_int(4L)); }, 8026, {"3"});
    // The fourth integer took the count to 5 for a moment, and its release brought it back to 6.
    EXPECT_EQ(ints->Count(), 6);
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 3);
    // An abandoned expression's values go back when the stack is reset.
    Rule r("r");
    ZEKB_Engine::Push_frame(&r.record);
    ZEKB_Engine::Reset_stack();
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 0);
    EXPECT_EQ(zekb::g_state.m_fp, -1);
    // The two stacked integers came back, 6 + 2 = 8. True lay on the stack as well but must not be
    // released, as the next check shows.
    EXPECT_EQ(ints->Count(), 8);
    EXPECT_EQ(ZEKB_Engine::True()->Int(), 1);
    ZEKB_Engine::Push_arg(ZEKB_Engine::False());
    // Put_arg replaces the top entry instead of adding one, so the pop returns True and not the
    // False pushed before it.
    ZEKB_Engine::Put_arg(ZEKB_Engine::True());
    EXPECT_EQ(ZEKB_Engine::Pop_arg(), ZEKB_Engine::True());
}

}  // namespace

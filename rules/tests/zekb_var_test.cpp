// Variables: conversions, setters, arithmetic and comparisons of every type,
// element addressing of arrays and structures, aliases, the limits of
// elements and fields, and the run-time errors with their messages.
#include "zekb_test_support.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "zedt_date.h"
#include "zeva_rowid.h"

using zekb_test::EngineTest;
using zekb_test::Expect_error;
using zekb_test::Global;

namespace {

// Most variables in these tests are globals made through Global, which the tests never delete;
// temporaries are wrapped in Tmp. Since each test has its own engine, short names such as i or s
// can be used again from test to test.
class VarTest : public EngineTest {
protected:
    // String may return the passed buffer or the variable's own text, so the result is copied into
    // a std::string before the buffer goes out of scope.
    static std::string Text(ZEKB_Var_c* v)
    {
        ZEST_String buffer;
        return v->String(buffer).Text();
    }
    // A temporary that the test releases at the end of the scope.
    struct Tmp {
        explicit Tmp(ZEKB_Var_c* v) : v(v) { }
        // Releases the temporary on every way out of the scope. Do not wrap a temporary that the
        // tested call releases itself, or it would be released twice.
        ~Tmp() { v->Deallocate_tmp(); }
        ZEKB_Var_c* operator->() const { return v; }
        ZEKB_Var_c* v;
    };
};

// ---------------------------------------------------------------------------
// Conversions

TEST_F(VarTest, GettersConvertByType)
{
    Tmp i(ZEKB_Engine::Alloc_tmp_int(-5L));
    EXPECT_EQ(i->Int(), -5);
    // The same 32 bits read as unsigned: 4294967296 - 5 = 4294967291.
    EXPECT_EQ(i->Uint(), 4294967291UL);
    EXPECT_EQ(i->Float(), -5.0);
    EXPECT_EQ(Text(i.v), "-5");
    // The value is sign-extended to pointer width, not zero-extended from 32 bits.
    EXPECT_EQ(i->Handle(), reinterpret_cast<void*>(static_cast<intptr_t>(-5)));
    EXPECT_EQ(i->Is_zero(), 0);
    EXPECT_EQ(i->Is_true(), 1);

    Tmp u(ZEKB_Engine::Alloc_tmp_uint(4294967295UL));
    EXPECT_EQ(u->Int(), -1);
    EXPECT_EQ(u->Uint(), 4294967295UL);
    EXPECT_EQ(u->Float(), 4294967295.0);
    EXPECT_EQ(Text(u.v), "4294967295");

    Tmp f(ZEKB_Engine::Alloc_tmp_float(2.5));
    // Conversion to an integer cuts towards zero, so 2.5 gives 2 and, below, -3.99 gives -3.
    EXPECT_EQ(f->Int(), 2);
    EXPECT_EQ(f->Uint(), 2UL);
    EXPECT_EQ(Text(f.v), "2.50");
    f->Set(-3.99);
    EXPECT_EQ(f->Int(), -3);
    // A negative value is cut first and then wrapped: -3.99 becomes -3, and 4294967296 - 3 =
    // 4294967293.
    EXPECT_EQ(f->Uint(), 4294967293UL);

    Tmp s(ZEKB_Engine::Alloc_tmp_string(ZEST_String("10")));
    EXPECT_EQ(s->Int(), 10);
    EXPECT_EQ(s->Uint(), 10UL);
    EXPECT_EQ(s->Float(), 10.0);
    ZEST_String untouched("keep");
    // A string variable returns its own text and leaves the buffer alone, so callers have to use
    // the returned reference and not the buffer they passed.
    EXPECT_STREQ(s->String(untouched).Text(), "10");
    EXPECT_STREQ(untouched.Text(), "keep");

    int object = 0;
    Tmp h(ZEKB_Engine::Alloc_tmp_handle(&object));
    EXPECT_EQ(h->Handle(), &object);
    // A handle prints as its address in decimal, not in hexadecimal.
    EXPECT_EQ(Text(h.v), std::to_string(reinterpret_cast<uintptr_t>(&object)));

    ze_rowid_t id{};
    const uint32_t words[4] = {0x1, 0xab, 0x0, 0xffffffff};
    std::memcpy(&id, words, sizeof(words));
    Tmp r(ZEKB_Engine::Alloc_tmp_rowid(&id));
    // Each word prints in hexadecimal without padding: 1, ab, 0 and ffffffff are simply joined.
    // The text therefore does not show where one word ends.
    EXPECT_EQ(Text(r.v), "1ab0ffffffff");
    EXPECT_EQ(std::memcmp(r->RowId(), &id, sizeof(id)), 0);
}

TEST_F(VarTest, TruthOfValues)
{
    Tmp empty(ZEKB_Engine::Alloc_tmp_string());
    EXPECT_EQ(empty->Is_true(), 0);
    EXPECT_EQ(empty->Is_zero(), 1);
    Tmp blank(ZEKB_Engine::Alloc_tmp_string(ZEST_String(" ")));
    // A single space counts as true: what matters for a string is whether it is empty, not whether
    // it is blank.
    EXPECT_EQ(blank->Is_true(), 1);
    Tmp zero(ZEKB_Engine::Alloc_tmp_float(0.0));
    EXPECT_EQ(zero->Is_zero(), 1);
    Tmp null_handle(ZEKB_Engine::Alloc_tmp_handle());
    EXPECT_EQ(null_handle->Is_true(), 0);
}

TEST_F(VarTest, UnsupportedOperationsRaiseInvalid)
{
    ZEKB_Var_c* f = Global("f", ZEKB_DT_FLOAT);
    ZEKB_Var_c* d = Global("d", ZEKB_DT_DATE);
    ZEKB_Var_c* r = Global("r", ZEKB_DT_ROWID);
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRUCT);
    ZEKB_Var_c* i = Global("i", ZEKB_DT_INT);
    ZEST_String buffer;
    // The message's argument is the name of the variable whose type lacks the operation.
    Expect_error([&] { f->Handle(); }, 8015, {"f"});
    Expect_error([&] { f->Mod(2L); }, 8015, {"f"});
    Expect_error([&] { d->Int(); }, 8015, {"d"});
    Expect_error([&] { r->Is_zero(); }, 8015, {"r"});
    // Row ids can be compared for equality, as a later test does, but they have no order.
    Expect_error([&] { r->Gtr(r); }, 8015, {"r"});
    Expect_error([&] { s->String(buffer); }, 8015, {"s"});
    Expect_error([&] { i->Power(2L); }, 8015, {"i"});
    Expect_error([&] { i->Set(ZEDT_Date()); }, 8015, {"i"});
    // The other operand's missing getter is its own error.
    Expect_error([&] { i->Equ(d); }, 8015, {"d"});
    // String() is for string variables only.
    Expect_error([&] { i->String(); }, 8012, {"i", "interactive"});
    // A temporary names itself "<expression>" and is released first.
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_tmp_float(1.0);
    // Held as a plain pointer and not in a Tmp, because the failing call has already released it.
    Expect_error([&] { t->Handle(); }, 8015, {"<expression>"});
}

// ---------------------------------------------------------------------------
// Setters

TEST_F(VarTest, IntegerSettersTruncateAndWrap)
{
    ZEKB_Var_c* i = Global("i", ZEKB_DT_INT);
    // Cuts towards zero for both signs, as reading a float through Int does.
    i->Set(3.99);
    EXPECT_EQ(i->Int(), 3);
    i->Set(-3.99);
    EXPECT_EQ(i->Int(), -3);
    i->Set(4294967295UL);
    EXPECT_EQ(i->Int(), -1);
    i->Set(ZEST_String("42"));
    EXPECT_EQ(i->Int(), 42);
    i->Set(0x100000005L);  // only the low 32 bits count
    EXPECT_EQ(i->Int(), 5);
    // Doubles outside the 32-bit range are an overflow, never undefined.
    Expect_error([&] { i->Set(3e9); }, 7034, {});
    Expect_error([&] { i->Set(std::nan("")); }, 7034, {});
    // The range is checked before anything is stored, so the 5 from the earlier assignment
    // survives both failures.
    EXPECT_EQ(i->Int(), 5);
    // Text that is no number: the conversion's message; nothing stored.
    EXPECT_EQ(zekb_test::Status_of([&] { i->Set(ZEST_String("4x")); }), 7038);
    // Status_of does not purge as Expect_error does, so the message has to be removed by hand.
    ZEMM_Message::Purge();
    EXPECT_EQ(i->Int(), 5);

    ZEKB_Var_c* u = Global("u", ZEKB_DT_UINT);
    u->Set(-1L);
    EXPECT_EQ(u->Uint(), 4294967295UL);
    // Negative doubles are accepted for an unsigned variable: -1.5 is cut to -1, which wraps to
    // 4294967295.
    u->Set(-1.5);
    EXPECT_EQ(u->Uint(), 4294967295UL);
    // The largest value that fits is stored exactly, while 5e9 below is beyond 32 bits and raises
    // the overflow.
    u->Set(4294967295.0);
    EXPECT_EQ(u->Uint(), 4294967295UL);
    Expect_error([&] { u->Set(5e9); }, 7034, {});

    ZEKB_Var_c* f = Global("f", ZEKB_DT_FLOAT);
    Tmp big(ZEKB_Engine::Alloc_tmp_float(1e12));
    // Reading can overflow as well as storing. This error leaves the temporary alive, unlike an
    // unsupported operation, so the Tmp still has to release it.
    Expect_error([&] { big->Int(); }, 7034, {});
    f->Set(4294967295UL);
    EXPECT_EQ(f->Float(), 4294967295.0);
    f->Set(ZEST_String("1.5"));
    EXPECT_EQ(f->Float(), 1.5);
    // Text that is no number has a status of its own for floats, 7037, where the integer setter
    // gives 7038.
    EXPECT_EQ(zekb_test::Status_of([&] { f->Set(ZEST_String("x")); }), 7037);
    ZEMM_Message::Purge();
}

TEST_F(VarTest, StringSettersFormatValues)
{
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRING);
    s->Set(-5L);
    EXPECT_STREQ(s->String().Text(), "-5");
    s->Set(4294967295UL);
    EXPECT_STREQ(s->String().Text(), "4294967295");
    s->Set(2.5);
    // Floats are formatted with two decimals, the same as when a float variable is read as text.
    EXPECT_STREQ(s->String().Text(), "2.50");
    Tmp i(ZEKB_Engine::Alloc_tmp_int(7L));
    s->Set(i.v);
    EXPECT_STREQ(s->String().Text(), "7");
    s->Chr(65);
    EXPECT_STREQ(s->String().Text(), "A");
    // The argument is a character code and not a byte: 0x263A is stored as the three bytes of its
    // UTF-8 form.
    s->Chr(0x263A);
    EXPECT_STREQ(s->String().Text(), "\u263A");
    s->Set("h\xC3\xA9llo");
    // Length is counted in characters: the text has six bytes, but the accented letter takes two
    // of them, so the result is 5.
    EXPECT_EQ(s->Strlen(), 5);
    // Source and target are the same variable here, so appending must not lose the source text
    // while the target grows.
    s->Strcat(s);
    EXPECT_STREQ(s->String().Text(), "h\xC3\xA9lloh\xC3\xA9llo");
    s->Strcpy(i.v);
    EXPECT_STREQ(s->String().Text(), "7");
    s->Clear();
    EXPECT_STREQ(s->String().Text(), "");
}

TEST_F(VarTest, DatesAreUnsetUntilAssigned)
{
    ZEKB_Var_c* d = Global("d", ZEKB_DT_DATE, 2);
    EXPECT_EQ(d->Is_zero(), 1);
    d->Set(ZEDT_Date(2020, 1, 2, 10, 30, 0));
    EXPECT_EQ(d->Is_true(), 1);
    ZEKB_Var_c* e = Global("e", ZEKB_DT_DATE);
    e->Set(ZEST_String("01/02/2020 10:31:00"));
    // Comparisons return the engine's shared True and False variables, so the checks compare
    // pointers and no result has to be released.
    EXPECT_EQ(d->Lss(e), ZEKB_Engine::True());
    EXPECT_EQ(d->Equ(e), ZEKB_Engine::False());
    d->Element(1);
    EXPECT_EQ(d->Is_zero(), 1);  // each element is unset on its own
    // Goes back to the element that holds a date. On element 1, which was never set, the check
    // after Clear would pass without proving anything.
    d->Element(0);
    d->Clear();
    EXPECT_EQ(d->Is_zero(), 1);

    // The temporary takes its type and value from e, so it compares equal to it.
    Tmp t(ZEKB_Engine::Alloc_tmp_var(e));
    EXPECT_EQ(t->Equ(e), ZEKB_Engine::True());
    // A string converts its text into a date buffer.
    Tmp text(ZEKB_Engine::Alloc_tmp_string(ZEST_String("01/02/2020 10:31:00")));
    ZEDT_Date parsed;
    EXPECT_EQ(text->Date(parsed).Time(), e->Date().Time());
}

// ---------------------------------------------------------------------------
// Arithmetic

TEST_F(VarTest, IntegerArithmeticHas32BitSemantics)
{
    struct Case {
        long start;
        char op;
        long operand;
        long result;
    };
    // Results wrap to 32 bits: 65536 * 65536 is 2^32 and leaves 0. Division cuts towards zero and
    // a remainder takes the sign of the left operand. Shift counts use their low five bits, so 33
    // shifts by 1 and -1 shifts by 31, which sets just the sign bit. Shifting right keeps the
    // sign, so -8 gives -4.
    const Case cases[] = {
        {INT_MAX, '+', 1, INT_MIN},
        {INT_MIN, '-', 1, INT_MAX},
        {65536, '*', 65536, 0},
        {-7, '/', 2, -3},
        {-7, '%', 3, -1},
        {7, '%', -3, 1},
        {1, '<', 33, 2},
        {1, '<', -1, INT_MIN},
        {-8, '>', 1, -4},
        {0x0F, '&', 0x3C, 0x0C},
        {0x0F, '|', 0x30, 0x3F},
    };
    ZEKB_Var_c* i = Global("i", ZEKB_DT_INT);
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one check at the end of the loop.
        SCOPED_TRACE(std::to_string(c.start) + " " + c.op + " " + std::to_string(c.operand));
        i->Set(c.start);
        switch (c.op) {
        case '+': i->Add(c.operand); break;
        case '-': i->Subtract(c.operand); break;
        case '*': i->Multiply(c.operand); break;
        case '/': i->Divide(c.operand); break;
        case '%': i->Mod(c.operand); break;
        case '<': i->Shift_left(c.operand); break;
        case '>': i->Shift_right(c.operand); break;
        case '&': i->Bit_and(c.operand); break;
        case '|': i->Bit_or(c.operand); break;
        }
        EXPECT_EQ(i->Int(), c.result);
    }
    // Operands of every form.
    i->Set(10L);
    i->Add(2.9);
    EXPECT_EQ(i->Int(), 12);
    i->Add(ZEST_String("3"));
    EXPECT_EQ(i->Int(), 15);
    i->Divide(4294967294UL);  // the bits of -2: a signed division
    EXPECT_EQ(i->Int(), -7);
    // Inverting all the bits of -7 gives 6, since ~n equals -n - 1.
    i->Bit_negation();
    EXPECT_EQ(i->Int(), 6);
    i->Inc();
    EXPECT_EQ(i->Int(), 7);
}

TEST_F(VarTest, IntegerDivisionFaultsStoreNothing)
{
    ZEKB_Var_c* i = Global("i", ZEKB_DT_INT);
    i->Set(7L);
    Expect_error([&] { i->Divide(0L); }, 8011, {});
    Expect_error([&] { i->Mod(0L); }, 8011, {});
    EXPECT_EQ(i->Int(), 7);
    // The smallest integer divided by -1 would be 2147483648, which does not fit in 32 bits. It
    // raises the same error as a division by zero, and so does the remainder, although that would
    // be 0 in plain arithmetic.
    i->Set(static_cast<long>(INT_MIN));
    Expect_error([&] { i->Divide(-1L); }, 8011, {});
    Expect_error([&] { i->Mod(-1L); }, 8011, {});
    EXPECT_EQ(i->Int(), INT_MIN);
    ZEKB_Var_c* u = Global("u", ZEKB_DT_UINT);
    u->Set(7L);
    Expect_error([&] { u->Mod(0UL); }, 8011, {});
    EXPECT_EQ(u->Uint(), 7UL);
}

TEST_F(VarTest, UnsignedArithmetic)
{
    ZEKB_Var_c* u = Global("u", ZEKB_DT_UINT);
    u->Set(4294967295UL);
    // Shows that the division is unsigned: the same bits taken as -1 and divided by 2 would give
    // 0.
    u->Divide(2L);
    EXPECT_EQ(u->Uint(), 2147483647UL);
    u->Set(0x80000000UL);
    // Zeros come in from the left, so the top bit ends up as 1. A shift that kept the sign would
    // give 4294967295.
    u->Shift_right(31L);  // logical
    EXPECT_EQ(u->Uint(), 1UL);
    u->Set(0UL);
    // Going below zero wraps round to the largest value and raises no error.
    u->Dec();
    EXPECT_EQ(u->Uint(), 4294967295UL);
    Tmp minus(ZEKB_Engine::Alloc_tmp_int(-1L));
    u->Set(5UL);
    u->Add(minus.v);  // read through Uint(): wraps to 4
    EXPECT_EQ(u->Uint(), 4UL);
}

TEST_F(VarTest, FloatArithmetic)
{
    ZEKB_Var_c* f = Global("f", ZEKB_DT_FLOAT);
    f->Set(10.0);
    f->Divide(ZEST_String("0"));  // a zero text leaves the value
    EXPECT_EQ(f->Float(), 10.0);
    f->Divide(4L);
    EXPECT_EQ(f->Float(), 2.5);
    // The operand counts as a large positive number and not as the -1 its bits would mean in a
    // signed integer.
    f->Multiply(4294967295UL);
    EXPECT_EQ(f->Float(), 2.5 * 4294967295.0);
    f->Set(1.0);
    // A numeric zero follows floating-point rules and gives infinity, unlike the text "0" above,
    // which leaves the variable as it was. Neither raises the error that integer division does.
    f->Divide(0.0);
    EXPECT_TRUE(std::isinf(f->Float()));
    f->Set(1.5);
    f->Inc();
    f->Subtract(ZEST_String("0.5"));
    EXPECT_EQ(f->Float(), 2.0);
}

// ---------------------------------------------------------------------------
// Comparisons

TEST_F(VarTest, ComparisonsAnswerTrueOrFalseByTheLeftOperandsType)
{
    ZEKB_Var_c* ten = Global("ten", ZEKB_DT_INT);
    ten->Set(10L);
    ZEKB_Var_c* text10 = Global("text10", ZEKB_DT_STRING);
    text10->Set("10");
    ZEKB_Var_c* text9 = Global("text9", ZEKB_DT_STRING);
    text9->Set("9");
    ZEKB_Var_c* T = ZEKB_Engine::True();
    ZEKB_Var_c* F = ZEKB_Engine::False();
    EXPECT_EQ(ten->Equ(text10), T);
    // The left operand decides how both sides are read: "9" is converted to 9, and 10 > 9 holds.
    EXPECT_EQ(ten->Gtr(text9), T);  // as integers
    EXPECT_EQ(text9->Gtr(ten), T);  // as texts: "9" > "10"
    EXPECT_EQ(text10->Lss(text9), T);
    EXPECT_EQ(ten->Neq(ten), F);
    EXPECT_EQ(ten->Geq(ten), T);
    // As integers 10 <= 9 is false; compared as texts, "10" would come before "9" and the answer
    // would be true.
    EXPECT_EQ(ten->Leq(text9), F);

    ZEKB_Var_c* big = Global("big", ZEKB_DT_UINT);
    big->Set(4294967295UL);
    EXPECT_EQ(big->Gtr(ten), T);  // unsigned
    EXPECT_EQ(ten->Gtr(big), T);  // signed: -1
    Tmp half(ZEKB_Engine::Alloc_tmp_float(10.5));
    EXPECT_EQ(half->Gtr(ten), T);
    EXPECT_EQ(ten->Equ(half.v), T);  // 10.5 as an int is 10

    ze_rowid_t a{};
    ze_rowid_t b{};
    // The two ids differ in their last part only, so a comparison that stopped earlier would call
    // them equal.
    b.part[3] = 1;
    Tmp ra(ZEKB_Engine::Alloc_tmp_rowid(&a));
    Tmp rb(ZEKB_Engine::Alloc_tmp_rowid(&b));
    EXPECT_EQ(ra->Equ(rb.v), F);
    EXPECT_EQ(ra->Neq(rb.v), T);

    // Both handles point into one array, which gives their addresses a defined order.
    int x[2];
    Tmp h0(ZEKB_Engine::Alloc_tmp_handle(&x[0]));
    Tmp h1(ZEKB_Engine::Alloc_tmp_handle(&x[1]));
    EXPECT_EQ(h0->Lss(h1.v), T);
}

// ---------------------------------------------------------------------------
// Arrays, structures and aliases

TEST_F(VarTest, ElementsOfArraysOfStructures)
{
    // s[3] with a field f[2]: s[i].f[j] is element j + 2i of f's block.
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRUCT, 3);
    ZEKB_Var_c* f = ZEKB_Engine::Alloc_var(s, ZEST_String("f"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 2);
    // A field's block holds its elements for all elements of the parent at once: 3 structures
    // times 2 makes 6.
    EXPECT_EQ(f->Data_elements(), 6);
    s->Element(2);
    f->Element(1);
    // With s at 2 and f at 1 the offset is 1 + 2 * 2 = 5, the last element of the block.
    EXPECT_EQ(f->Data(), f->Permanent() + 5 * f->Len());
    f->Set(55L);
    s->Element(0);
    // Looking the field up again moves it to the parent's current element; f keeps its own index 1
    // meanwhile. A field pointer kept across s->Element needs this lookup, or an Element call of
    // its own, before it is read.
    EXPECT_EQ(s->Find_field(ZEST_String("f")), f);
    EXPECT_EQ(f->Int(), 0);  // s[0].f[1]
    s->Element(2);
    s->Find_field(ZEST_String("f"));
    EXPECT_EQ(f->Int(), 55);

    // A deeper level: t[2] inside s[3], g[4] inside t.
    ZEKB_Var_c* t = ZEKB_Engine::Alloc_var(s, ZEST_String("t"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT, 2);
    ZEKB_Var_c* g = ZEKB_Engine::Alloc_var(t, ZEST_String("g"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_FLOAT, 4);
    EXPECT_EQ(g->Data_elements(), 24);
    s->Element(1);
    t->Element(1);
    g->Element(3);
    // One t holds 4 values of g and one s holds 2 * 4 = 8, so the offset is 3 + 4 + 8 = 15 out of
    // 24.
    EXPECT_EQ(g->Data(), g->Permanent() + (3 + 4 * 1 + 8 * 1) * g->Len());

    // The arguments are the lowest and highest valid index, the full name with the parent's
    // current index, and where it happened; "interactive" appears here because no rule is running.
    Expect_error([&] { f->Element(2); }, 8006, {"0", "1", "s[1].f", "interactive"});
    Expect_error([&] { s->Element(-1); }, 8006, {"0", "2", "s", "interactive"});
    // The name still says s[1], so the refused Element(-1) just above did not move s.
    Expect_error([&] { s->Find_field(ZEST_String("nope")); }, 8007, {"s[1].nope", "interactive"});
}

TEST_F(VarTest, DimensionsAreLimited)
{
    // A count of zero or less is raised to one element and not refused.
    EXPECT_EQ(Global("zero", ZEKB_DT_INT, 0)->Array_elements(), 1);
    EXPECT_EQ(Global("negative", ZEKB_DT_INT, -4)->Array_elements(), 1);
    ZEKB_Var_c* most = Global("most", ZEKB_DT_INT, 65000);
    EXPECT_EQ(most->Array_elements(), 65000);
    // The last index is one below the count and has to be reachable without an error.
    most->Element(64999);
    Expect_error([] { Global("more", ZEKB_DT_INT, 65001); }, 8042, {"65000"});
    // The refused variable must not stay behind under its name.
    EXPECT_EQ(ZEKB_Engine::Locate_variable(ZEST_String("more"), nullptr), nullptr);
}

TEST_F(VarTest, StructuresHoldAtMost128Fields)
{
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRUCT);
    // Fills the structure to its limit, so that the next field is the first one refused.
    for (int i = 0; i < 128; ++i)
        ZEKB_Engine::Alloc_var(s, ZEST_String(("f" + std::to_string(i)).c_str()), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    EXPECT_EQ(s->Field_count(), 128);
    Expect_error([&] { ZEKB_Engine::Alloc_var(s, ZEST_String("f128"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1); }, 8018,
                 {"128"});
    EXPECT_EQ(s->Field_count(), 128);
    // The last field can be reached both by name and by index, and its index is the count less
    // one.
    EXPECT_EQ(s->Find_field(ZEST_String("f127")), s->Fields(127));
}

TEST_F(VarTest, DuplicateNamesInOneDomainAreRefused)
{
    Global("x", ZEKB_DT_INT);
    // The name alone decides: a different type does not make a second x acceptable.
    Expect_error([] { Global("x", ZEKB_DT_STRING); }, 8014, {"x", "interactive"});
    // Built directly and not through Global, because the final argument makes it a type
    // definition. The result is not kept: the constructor registers the name itself, which is why
    // the same call fails the second time.
    new ZEKB_Int_c(nullptr, ZEST_String("t"), ZEKB_SCOPE_GLOBAL, 1, 1);
    Expect_error([] { new ZEKB_Int_c(nullptr, ZEST_String("t"), ZEKB_SCOPE_GLOBAL, 1, 1); }, 8013,
                 {"t", "interactive"});
    // A type definition, a field and a variable of the same name differ.
    Global("t", ZEKB_DT_INT);
    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRUCT);
    ZEKB_Engine::Alloc_var(s, ZEST_String("x"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    ZEKB_Var_c* other = Global("other", ZEKB_DT_STRUCT);
    ZEKB_Engine::Alloc_var(other, ZEST_String("x"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
}

TEST_F(VarTest, StructureAssignmentAndClear)
{
    // Builds structures with identical fields, so that x, y and z differ in their subtype alone.
    // The array a starts as 1, 2, 3.
    auto make = [](const char* name, long subtype) {
        ZEKB_Var_c* s = Global(name, ZEKB_DT_STRUCT);
        s->Subtype(subtype);
        ZEKB_Var_c* a = ZEKB_Engine::Alloc_var(s, ZEST_String("a"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 3);
        ZEKB_Var_c* inner = ZEKB_Engine::Alloc_var(s, ZEST_String("in"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT, 2);
        ZEKB_Engine::Alloc_var(inner, ZEST_String("t"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRING, 1);
        for (long i = 0; i < 3; ++i) {
            a->Element(i);
            a->Set(i + 1);
        }
        return s;
    };
    ZEKB_Var_c* x = make("x", 7);
    ZEKB_Var_c* y = make("y", 7);
    ZEKB_Var_c* z = make("z", 8);
    ZEKB_Var_c* ya = y->Find_field(ZEST_String("a"));
    ya->Element(2);
    // Makes y differ from x, whose third element is 3, so the copy can be seen.
    ya->Set(30L);
    x->Set(y);
    ZEKB_Var_c* xa = x->Find_field(ZEST_String("a"));
    xa->Element(2);
    EXPECT_EQ(xa->Int(), 30);
    // z has the same fields as x, but subtype 8 and not 7, and that is enough to refuse it. The
    // arguments give the source first and then the target.
    Expect_error([&] { x->Set(z); }, 8020, {"z", "x"});
    Expect_error([&] { x->Set(ya); }, 8020, {"a", "x"});

    ZEKB_Var_c* in = x->Find_field(ZEST_String("in"));
    // Puts the text in the second element of the nested array, so clearing has to reach past the
    // first one.
    in->Element(1);
    ZEKB_Var_c* t = in->Find_field(ZEST_String("t"));
    t->Set("text");
    x->Clear();
    for (long i = 0; i < 3; ++i) {
        xa->Element(i);
        EXPECT_EQ(xa->Int(), 0);
    }
    // Selects the element that held "text" and looks t up again; the first element was empty all
    // along and would prove nothing.
    in->Element(1);
    in->Find_field(ZEST_String("t"));
    EXPECT_STREQ(t->String().Text(), "");
}

TEST_F(VarTest, AliasesShareDataAndOwnNothing)
{
    ZEKB_Var_c* a = Global("a", ZEKB_DT_STRING, 3);
    a->Element(2);
    a->Set("two");
    ZEKB_Var_c* alias = a->Alias();
    EXPECT_TRUE(alias->Is_alias());
    EXPECT_TRUE(alias->Is_temp());
    // Compares addresses: the alias refers to the name of the original and has no copy of it.
    EXPECT_EQ(&alias->Name(), &a->Name());
    a->Element(0);  // the alias keeps its own position
    EXPECT_STREQ(alias->String().Text(), "two");
    alias->Set("changed");
    alias->Deallocate_tmp();  // destroyed even though the cache has room
    a->Element(2);
    EXPECT_STREQ(a->String().Text(), "changed");
    // Destroying the alias must not remove the original from lookup, although both go by the same
    // name.
    EXPECT_EQ(ZEKB_Engine::Locate_variable(ZEST_String("a"), nullptr), a);

    ZEKB_Var_c* s = Global("s", ZEKB_DT_STRUCT, 2);
    ZEKB_Var_c* f = ZEKB_Engine::Alloc_var(s, ZEST_String("f"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    s->Element(1);
    s->Find_field(ZEST_String("f"))->Set(9L);
    ZEKB_Var_c* sa = s->Alias();
    // Moves the original away, so the 9 read below can only come from the position the alias kept,
    // s[1].
    s->Element(0);
    // An alias of a structure gives out field variables of its own, with the alias as parent. That
    // lets them follow its position and leaves f untouched.
    ZEKB_Var_c* fa = sa->Find_field(ZEST_String("f"));
    EXPECT_NE(fa, f);
    EXPECT_EQ(fa->Parent(), sa);
    EXPECT_EQ(fa->Int(), 9);
    // The only release made here: fa is not released separately and must not be used after this.
    sa->Deallocate_tmp();
    s->Element(1);
    EXPECT_EQ(s->Find_field(ZEST_String("f"))->Int(), 9);
}

TEST_F(VarTest, FullNamesHaveNoDepthLimit)
{
    ZEKB_Var_c* parent = Global("s0", ZEKB_DT_STRUCT);
    std::string expected = "s0";
    for (int level = 1; level <= 30; ++level) {
        const std::string name = "s" + std::to_string(level);
        // Level 5 alone has more than one element, so it is the one level whose index appears in
        // the full name.
        parent = ZEKB_Engine::Alloc_var(parent, ZEST_String(name.c_str()), ZEKB_SCOPE_GLOBAL, ZEKB_DT_STRUCT,
                                        level == 5 ? 4 : 1);
        expected += "." + name;
    }
    ZEKB_Var_c* s5 = parent;
    // Climbs from the innermost structure by its parent links, which also checks that the chain is
    // complete up to level 5.
    while (s5->Name().View() != "s5")
        s5 = s5->Parent();
    s5->Element(3);
    ZEST_String full;
    // Takes the parent and a name, so it can name a field that does not exist; leaf is never
    // created.
    ZEKB_Var_c::Full_name(parent, ZEST_String("leaf"), full);
    // Skips the three characters of ".s5" and inserts the index before the next dot, turning
    // .s5.s6 into .s5[3].s6.
    expected.replace(expected.find(".s5.") + 3, 0, "[3]");
    EXPECT_EQ(std::string(full.Text()), expected + ".leaf");
}

TEST_F(VarTest, PermanentStructuresHavePermanentFields)
{
    ZEKB_Var_c* s = new ZEKB_Struct_c(nullptr, ZEST_String("p"), ZEKB_SCOPE_PERMANENT, 1, 0);
    ZEKB_Var_c* f = ZEKB_Engine::Alloc_var(s, ZEST_String("f"), ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
    // Permanence is kept apart from the scope: a variable created with the permanent scope reports
    // the global one, so Is_permanent has to be asked.
    EXPECT_EQ(s->Scope(), ZEKB_SCOPE_GLOBAL);
    EXPECT_TRUE(s->Is_permanent());
    // The field was requested as plain global and takes its permanence from the parent.
    EXPECT_TRUE(f->Is_permanent());
    EXPECT_FALSE(f->Is_local());
}

}  // namespace

// Typed values: the integer, floating and row-id kinds. Conversion tables
// (safe, unsafe and refused), text parsing and its errors, display of the
// presentation bits, validation of words and hundredths, range checks with
// restore, and row-id text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_number.h"
#include "zeva_rowid.h"

namespace {

class TypedValues : public PendingMessagesTest {
protected:
    // Takes a non-const reference because Display is not a const method.
    static std::string Display(ZEVABaseType& v)
    {
        ZEST_String out;
        v.Display(out);
        return std::string(out.View());
    }
    // Formats a message without arguments, so the expected words come from the message texts and
    // need not be spelled out in the tests.
    static std::string Text(long id)
    {
        ZEST_String out;
        out.Format(id);
        return std::string(out.View());
    }
    // Runs f and returns the status of the ZEEX_Exception it throws (-1 when
    // it throws none).
    template <typename F>
    static long StatusOf(F f)
    {
        // Catches only the library's own exception base. Anything else leaves the helper and fails
        // the test, so -1 means that f ran to its end.
        try {
            f();
        } catch (const ZEEX_Exception& e) {
            return e.Status();
        }
        return -1;
    }
};

TEST_F(TypedValues, IntegerConversionsNeedTheUnsafeFlagToNarrow)
{
    ZEVA_Int v(-2);
    EXPECT_EQ(v.Int(), -2);
    EXPECT_EQ(StatusOf([&] { v.UInt(); }), 7020);
    EXPECT_EQ(StatusOf([&] { v.Short(); }), 7020);
    EXPECT_EQ(StatusOf([&] { v.Float(); }), 7020);
    EXPECT_EQ(StatusOf([&] { v.Set(uint32_t{5}); }), 7020);
    EXPECT_EQ(StatusOf([&] { v.Set(2.5); }), 7020);
    EXPECT_EQ(v.Int(), -2) << "a refused Set leaves the value";
    // One 7020 for each of the five refusals above, with no other message among them.
    EXPECT_EQ(PendingIds(), std::vector<long>(5, 7020));

    v.SetUnsafe();
    // The narrowing calls keep the low bits of -2: 0xFFFFFFFE in 32 bits, 0xFFFE in 16 and 0xFE in
    // 8.
    EXPECT_EQ(v.UInt(), 0xFFFFFFFEu);
    EXPECT_EQ(v.UShort(), 0xFFFE);
    EXPECT_EQ(v.UChar(), 0xFE);
    EXPECT_EQ(v.Float(), -2.0);
    v.Set(-7.9);
    EXPECT_EQ(v.Int(), -7) << "truncated toward zero";
    // The bit pattern is kept, so 2147483648 becomes the smallest signed value instead of an
    // error.
    v.Set(uint32_t{0x80000000u});
    EXPECT_EQ(v.Int(), INT32_MIN);
    // The unsafe flag permits losing a fraction, not leaving the range: 3e10 is far above
    // 2147483647, and NaN has no integer value at all.
    EXPECT_EQ(StatusOf([&] { v.Set(3e10); }), 7034) << "a double beyond 32 bits";
    EXPECT_EQ(StatusOf([&] { v.Set(std::nan("")); }), 7034);

    // Widening setters never need the flag; a copy is safe again.
    ZEVA_Int c(v);
    EXPECT_EQ(c.IsSafe(), 1);
    c.Set(static_cast<char>(-3));
    EXPECT_EQ(c.Int(), -3);
    // An unsigned char is widened without its sign, so 0xFF gives 255 and not -1.
    c.Set(static_cast<unsigned char>(0xFF));
    EXPECT_EQ(c.Int(), 255);
    c.Set(static_cast<short>(-300));
    EXPECT_EQ(c.Int(), -300);
    c.Set(static_cast<unsigned short>(0xFFFF));
    EXPECT_EQ(c.Int(), 65535);
}

TEST_F(TypedValues, IntegerTextTable)
{
    // Two kinds of failure are kept apart: 7038 for a well-formed number outside 32 bits, such as
    // one below INT32_MIN, and 7020 for text that is not wholly an integer. Blanks around the
    // number are allowed, but blanks alone are not.
    struct Case {
        const char* text;
        long status;  // -1: parsed
        int32_t value;  // the value afterwards (was 77)
    } cases[] = {
        {"42", -1, 42},
        {"  -17  ", -1, -17},
        {"+8", -1, 8},
        {"2147483647", -1, INT32_MAX},
        {"-2147483648", -1, INT32_MIN},
        {"99999999999", 7038, 77},
        {"-2147483649", 7038, 77},
        {"12abc", 7020, 77},
        {"", 7020, 77},
        {"   ", 7020, 77},
        {"1.5", 7020, 77},
    };
    for (const Case& c : cases) {
        // A new value for every row, so that 77 afterwards proves the failed Set stored nothing.
        ZEVA_Int v(77);
        EXPECT_EQ(StatusOf([&] { v.Set(ZEST_String(c.text)); }), c.status) << '"' << c.text << '"';
        EXPECT_EQ(v.Int(), c.value) << '"' << c.text << '"';
        if (c.status == 7038) {
            ASSERT_EQ(ZEMM_Message::Count(), 1);
            EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7038);
            EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(0).View()), c.text);
        }
        // Without this the count of 1 checked above would fail on a later row, since messages stay
        // pending until they are cleared.
        Clear();
    }
}

TEST_F(TypedValues, IntegerDisplayFollowsTheFirstPresentationBitThatApplies)
{
    // The rows show the order of the checks. The true/false bit wins over missing, so -999 shows
    // as true there, while missing wins over the unsigned form. With the scale bit the missing
    // number is -99900, which leaves -999 free to mean -9.99.
    struct Case {
        int32_t bits;
        int32_t value;
        std::string shown;
    } cases[] = {
        {0, 42, "42"},
        {0, -999, Text(7131)},
        {ZEVA_K_USE_DEFAULTED, -999, Text(7130)},
        {ZEVA_K_TRUE_FALSE, 0, Text(7135)},
        {ZEVA_K_TRUE_FALSE, -999, Text(7134)},  // only 0 is false
        {ZEVA_K_ENABLE_DISABLE, 1, Text(7132)},
        {ZEVA_K_ENABLE_DISABLE, 0, Text(7133)},
        {ZEVA_K_SCALE2, 1250, "12.50"},
        {ZEVA_K_SCALE2, -5, "-0.05"},
        {ZEVA_K_SCALE2, -99900, Text(7131)},
        {ZEVA_K_SCALE2, -999, "-9.99"},
        {ZEVA_K_OBJTYPE, 401, Text(7778)},
        {ZEVA_K_OBJTYPE, 12345, Text(7726)},
        {ZEVA_K_UNSIGNED, -1, "4294967295"},
        {ZEVA_K_UNSIGNED, -999, Text(7131)},
    };
    for (const Case& c : cases) {
        ZEVA_Int v(c.value);
        v.DataType(c.bits);
        EXPECT_EQ(Display(v), c.shown) << "bits " << c.bits << " value " << c.value;
    }
    // The other rows compare message texts with message texts. This one literal pins a text down,
    // so that wrong lookups on both sides cannot pass unseen.
    EXPECT_EQ(Text(7778), "Table");
}

TEST_F(TypedValues, HundredthsValidateScaleAndKeepMissingWithoutTheUnsafeFlag)
{
    ZEVA_Int v;
    v.DataType(ZEVA_K_SCALE2);
    // Text is scaled by 100 before it is stored, so 12.5 becomes 1250. The value is still safe
    // here, as validation does not need the unsafe flag.
    v.Validate(ZEST_String("12.5"));
    EXPECT_EQ(v.Int(), 1250);
    EXPECT_EQ(Display(v), "12.50");
    v.Validate(ZEST_String("1.239"));
    EXPECT_EQ(v.Int(), 123) << "extra digits are cut off";
    // In binary floating point 1.15 * 100 is slightly below 115, so plain truncation would store
    // 114.
    v.Validate(ZEST_String("1.15"));
    EXPECT_EQ(v.Int(), 115) << "binary rounding of 1.15 * 100 must not lose a hundredth";
    // The same holds below zero: -0.29 * 100 is just above -29, and cutting it off would give -28.
    v.Validate(ZEST_String("-0.29"));
    EXPECT_EQ(v.Int(), -29);

    // Which number stands for missing depends on the scale bit, so SetMissing and IsMissing both
    // have to look at the flag word.
    v.SetMissing();
    EXPECT_EQ(v.Int(), ZEVA_MISSING_SCALE2);
    ZEVA_Int copy(v);  // the copy is safe
    EXPECT_EQ(copy.IsSafe(), 1);
    EXPECT_EQ(copy.IsMissing(), 1) << "checking for missing never throws";
    ZEVA_Int plain(-999);
    EXPECT_EQ(plain.IsMissing(), 1);
    // Without the scale bit -99900 is ordinary data, and only -999 counts as missing.
    plain.Set(-99900);
    EXPECT_EQ(plain.IsMissing(), 0);
    EXPECT_EQ(plain.SetMissing(), 1);
    EXPECT_EQ(plain.Int(), -999);
}

TEST_F(TypedValues, WordValidationGivesZeroForAnyPrefixOfTheFalseWords)
{
    // Case and outer blanks do not matter, and empty text counts as false. Longer text such as
    // FALSEHOOD is false as well, while a word that is not recognised, such as x, gives 1.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},   {"  f ", 0}, {"false", 0}, {"FALSEHOOD", 0}, {"0", 0},   {"d", 0},       {"disabled", 0},
        {"no", 0}, {"N", 0},    {"true", 1},  {"1", 1},         {"yes", 1}, {"enabled", 1}, {"x", 1},
    };
    // Both bits accept the same words, so "disabled" is 0 under the true/false bit too.
    for (int32_t bit : {ZEVA_K_TRUE_FALSE, ZEVA_K_ENABLE_DISABLE}) {
        for (const Case& c : cases) {
            // Starts at 5, which is neither result, so each row proves that Validate wrote the
            // value.
            ZEVA_Int v(5);
            v.DataType(bit);
            v.Validate(ZEST_String(c.text));
            EXPECT_EQ(v.Int(), c.value) << '"' << c.text << '"';
        }
    }
}

TEST_F(TypedValues, RangeChecksRestoreTheOldValue)
{
    // A limit of -999 means no limit on that side, and the limits themselves are allowed values.
    // The status tells which limits were set: 7061 for a minimum only, 7062 for a maximum only,
    // 7060 for both. With the scale bit the limits are still whole units, so 12.5, stored as 1250,
    // is compared with 1000, while the message shows 10.
    struct Case {
        int32_t bits;
        const char* text;
        int32_t min, max;
        long status;  // -1: accepted
        int32_t value;  // afterwards (was 300)
        std::vector<std::string> args;
    } cases[] = {
        {0, "5", -999, -999, -1, 5, {}},
        {0, "5", 10, -999, 7061, 300, {"10"}},
        {0, "50", -999, 10, 7062, 300, {"10"}},
        {0, "11", 0, 10, 7060, 300, {"0", "10"}},
        {0, "10", 0, 10, -1, 10, {}},
        {ZEVA_K_SCALE2, "12.5", 0, 10, 7060, 300, {"0", "10"}},
        {ZEVA_K_SCALE2, "9.99", 0, 10, -1, 999, {}},
        {0, "x", 0, 10, 7020, 300, {}},
    };
    for (const Case& c : cases) {
        ZEVA_Int v(300);
        v.DataType(c.bits);
        EXPECT_EQ(StatusOf([&] { v.ValidateRange(ZEST_String(c.text), c.min, c.max); }), c.status) << c.text;
        EXPECT_EQ(v.Int(), c.value) << c.text;
        // Status 7020 comes from text that could not be parsed, before any range check, so that
        // row has no limits to look for.
        if (c.status > 0 && c.status != 7020) {
            // The newest pending message is the last one in the list.
            ZEMM_Message* m = ZEMM_Message::Pending(ZEMM_Message::Count() - 1);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Id(), c.status);
            ASSERT_EQ(m->ArgCount(), static_cast<int>(c.args.size()));
            for (std::size_t i = 0; i < c.args.size(); ++i)
                EXPECT_EQ(std::string(m->Arg(static_cast<int>(i)).View()), c.args[i]);
        }
        Clear();
    }

    ZEVAFloat f(1.0);
    // 10.5 must be compared as a floating number, since cut to an integer it would be 10 and pass.
    EXPECT_EQ(StatusOf([&] { f.ValidateRange(ZEST_String("10.5"), 0, 10); }), 7060);
    EXPECT_EQ(f.Float(), 1.0);
    f.ValidateRange(ZEST_String("9.5"), 0, 10);
    EXPECT_EQ(f.Float(), 9.5);
}

TEST_F(TypedValues, FloatingConversionsAndDisplay)
{
    ZEVAFloat f(3.14159);
    EXPECT_EQ(Display(f), "3.141590");
    // The precision is kept in the upper part of the flag word, above the presentation bits. While
    // it is 0, six decimals are shown.
    f.DataType(2 << ZEVA_K_PRECISION_SHIFT);
    EXPECT_EQ(f.Precision(), 2);
    EXPECT_EQ(Display(f), "3.14");
    ZEST_String s;
    // An explicit precision of 0 gives the default six decimals and does not fall back on the 2 in
    // the flag word.
    EXPECT_EQ(std::string(f.String(s, 0).View()), "3.141590");
    f.SetMissing();
    EXPECT_EQ(f.IsMissing(), 1);
    EXPECT_EQ(Display(f), Text(7131));

    ZEVAFloat g(-7.9);
    EXPECT_EQ(StatusOf([&] { g.Int(); }), 7020);
    g.SetUnsafe();
    EXPECT_EQ(g.Int(), -7);
    EXPECT_EQ(g.UInt(), static_cast<uint32_t>(-7));
    EXPECT_EQ(g.Short(), -7);
    g.Set(int32_t{INT32_MIN});
    EXPECT_EQ(g.Float(), INT32_MIN) << "integers convert without the flag";
    g.Set(1e12);
    // 1e12 is a valid double but does not fit in 32 bits, so it is refused even though g is
    // unsafe.
    EXPECT_EQ(StatusOf([&] { g.Int(); }), 7034);

    struct Case {
        const char* text;
        long status;
    } cases[] = {{"2.5e3", -1}, {" -0.5 ", -1}, {"1e999", 7037}, {"abc", 7020}, {"1.5x", 7020}};
    // Text too large for a double, such as 1e999, has its own status 7037, apart from the 7020 for
    // text that is no number. Either way the old 8.0 stays.
    for (const Case& c : cases) {
        ZEVAFloat v(8.0);
        EXPECT_EQ(StatusOf([&] { v.Set(ZEST_String(c.text)); }), c.status) << c.text;
        if (c.status != -1) {
            EXPECT_EQ(v.Float(), 8.0) << c.text;
        }
    }
}

TEST_F(TypedValues, CompareAndAssignAcceptOnlyTheSameKind)
{
    ZEVA_Int a(1), b(2);
    ZEVAFloat f(1.0);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b >= a);
    EXPECT_EQ(a.Compare(ZEVA_Int(1)), 0);
    // Both sides are 1, so only the kinds differ. The next line swaps the operands to show that
    // the order does not matter.
    EXPECT_EQ(StatusOf([&] { (void)(a == f); }), 7020);
    EXPECT_EQ(StatusOf([&] { (void)(f != a); }), 7020);
    EXPECT_TRUE(ZEVAFloat(2.5) > f);

    ZEVA_Int scaled(5);
    scaled.DataType(ZEVA_K_SCALE2);
    ZEVA_Int plain;
    // The raw 5 is copied without rescaling: what meant 0.05 in scaled now means 5 in plain.
    plain = scaled;
    EXPECT_EQ(plain.Int(), 5);
    EXPECT_EQ(plain.IsScale2(), 0) << "assignment copies the value, not the flag word";

    ZEEL_Element* clone = scaled.Clone();
    auto* ci = dynamic_cast<ZEVA_Int*>(clone);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->Int(), 5);
    EXPECT_NE(ci->IsScale2(), 0);
    // Clone hands over a new object that the caller has to delete, here through the base pointer.
    delete clone;
}

TEST_F(TypedValues, RowIdTextAndRefusals)
{
    ZEVA_RowId r;
    // The results run against the name: 0 while no row id has been set, -1 once one has.
    EXPECT_EQ(r.Is_empty(), 0);
    ze_rowid_t id{};
    id.part[0] = 0x0001;
    id.part[1] = 0x0002;
    r = &id;
    EXPECT_EQ(r.Is_empty(), -1);
    ZEST_String s;
    r.String(s);
    // The parts are written from last to first as four hex digits each: parts 7 to 2 without
    // separators, then part 1, then part 0. That makes 24 + 5 + 5 = 34 characters.
    EXPECT_EQ(std::string(s.View()), std::string(24, '0') + ".0002.0001");
    EXPECT_EQ(s.CharCount(), 34u);
    // Part 7 opens the text and part 2 closes the long first group, so values in both show the
    // order at each end.
    id.part[7] = 0xBEEF;
    id.part[2] = 0x8000;
    r.Set(&id);
    EXPECT_EQ(Display(r),
              "BEEF0000000000000000"
              "8000.0002.0001");
    ZEST_String viaString;
    viaString.Set(&id);
    EXPECT_EQ(std::string(viaString.View()), Display(r)) << "the string's row-id text agrees";

    ZEVA_RowId other(r);
    EXPECT_EQ(other.Is_empty(), -1);
    // Row ids have no order, so Compare is refused even between two equal values of the same kind.
    EXPECT_EQ(StatusOf([&] { (void)r.Compare(other); }), 7020);
    EXPECT_EQ(StatusOf([&] { r.Int(); }), 7020);
    EXPECT_EQ(StatusOf([&] { r.Set(ZEST_String("x")); }), 7020);
    EXPECT_EQ(StatusOf([&] { r.Validate(ZEST_String("x")); }), 7020);
    // Missing does not exist for this kind: IsMissing gives 0, and SetMissing returns 1 without
    // touching the id.
    EXPECT_EQ(r.IsMissing(), 0);
    EXPECT_EQ(r.SetMissing(), 1);
    EXPECT_EQ(r.Is_empty(), -1) << "SetMissing changes nothing";
    EXPECT_EQ(r.RowId()->part[7], 0xBEEF);
    EXPECT_EQ(r.DataSize(), 16u);
}

TEST_F(TypedValues, DecimalNumbersKeepEveryDigit)
{
    ZEVANumber n;
    EXPECT_EQ(Display(n), "0");
    // 38 digits are more than a double or a 64-bit integer can hold, so a detour through either
    // would change the text.
    n.Set(ZEST_String(" 12345678901234567890123456789012345678 "));
    EXPECT_EQ(Display(n), "12345678901234567890123456789012345678");
    n.Set(ZEST_String("-12.345"));
    ZEST_String text;
    EXPECT_EQ(std::string(n.String(text).View()), "-12.345");
    // A decimal comma is refused with 7056, not with the 7020 that the integer and floating kinds
    // use for bad text.
    EXPECT_EQ(StatusOf([&] { n.Set(ZEST_String("12,5")); }), 7056);
    EXPECT_EQ(std::string(n.String(text).View()), "-12.345") << "unchanged after bad text";

    EXPECT_EQ(StatusOf([&] { n.Int(); }), 7020);
    EXPECT_EQ(StatusOf([&] { n.Float(); }), 7020);
    n.SetUnsafe();
    EXPECT_EQ(n.Int(), -12);
    EXPECT_DOUBLE_EQ(n.Float(), -12.345);
    // Unlike ZEVA_Int, which wraps -2 to 0xFFFFFFFE when unsafe, this kind reports a range error.
    EXPECT_EQ(StatusOf([&] { n.UInt(); }), 7034) << "negative numbers have no unsigned value";
    n.Set(uint32_t{0xFFFFFFFFu});
    EXPECT_EQ(n.UInt(), 0xFFFFFFFFu);
    // 4294967295 fits in an unsigned 32-bit value but is above INT32_MAX.
    EXPECT_EQ(StatusOf([&] { n.Int(); }), 7034);
    n.Set(static_cast<char>(-5));
    EXPECT_EQ(n.Int(), -5);

    n.SetMissing();
    EXPECT_EQ(n.IsMissing(), 1);
    EXPECT_EQ(Display(n), Text(7131));
    n.DataType(ZEVA_K_USE_DEFAULTED);
    EXPECT_EQ(Display(n), Text(7130));

    ZEVANumber a(ze_number_t(2.5)), b(ze_number_t(10L));
    EXPECT_TRUE(a < b);
    EXPECT_EQ(a.Compare(ZEVANumber(ze_number_t(2.5))), 0);
    EXPECT_EQ(StatusOf([&] { (void)(a == ZEVA_Int(2)); }), 7020);
    ZEEL_Element* clone = b.Clone();
    EXPECT_EQ(static_cast<ZEVANumber*>(clone)->Compare(b), 0);
    delete clone;

    // Range checks compare the number itself, also on a safe value.
    ZEVANumber r(ze_number_t(3L));
    // The value was never made unsafe, so a check that went through Int or Float would end in 7020
    // and not in 7060.
    EXPECT_EQ(StatusOf([&] { r.ValidateRange(ZEST_String("10.5"), 0, 10); }), 7060);
    EXPECT_EQ(std::string(r.String(text).View()), "3");
    // Cut to an integer, -0.5 would be 0 and pass the minimum, so the full number has to be
    // compared.
    EXPECT_EQ(StatusOf([&] { r.ValidateRange(ZEST_String("-0.5"), 0, -999); }), 7061);
    r.ValidateRange(ZEST_String("9.75"), -999, 10);
    EXPECT_EQ(std::string(r.String(text).View()), "9.75");
}

}  // namespace

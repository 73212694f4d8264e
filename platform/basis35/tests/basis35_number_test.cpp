// Tests of the decimal numbers: the byte format (exact encodings, ordering,
// validation), conversions with their limits, correctly rounded arithmetic
// and the statuses of operations that cannot be performed.
#include "basis35_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace basis35;

namespace {

Number N(const char* text)
{
    Number n;
    Status s = FromText(text, n);
    EXPECT_EQ(s, Status::Ok) << text;
    return n;
}

std::vector<int> Bytes(const Number& n)
{
    return std::vector<int>(n.bytes, n.bytes + n.length);
}

// Appends `count` texts of 1 to 20 significant digits, either sign, with an
// exponent from `lowest_exponent` over `exponents` values, drawn from `seed`.
void AddRandomTexts(std::vector<std::string>& texts, std::uint64_t seed, int count, int exponents, int lowest_exponent)
{
    std::mt19937_64 rng(seed);
    for (int k = 0; k < count; ++k) {
        std::string t = (rng() % 2) ? "-" : "";
        t += static_cast<char>('1' + rng() % 9);
        const int digits = static_cast<int>(rng() % 20);
        for (int i = 0; i < digits; ++i)
            t += static_cast<char>('0' + rng() % 10);
        t += "E" + std::to_string(static_cast<int>(rng() % exponents) + lowest_exponent);
        texts.push_back(t);
    }
}

std::string Hex(const Number& n)
{
    std::string s;
    char buf[4];
    for (std::uint32_t i = 0; i < n.length; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", n.bytes[i]);
        s += buf;
    }
    return s;
}

TEST(Format, EncodesNumbersExactly)
{
    const std::string nines20 = " 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64 64";
    const std::string twos20 = " 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02";
    struct Case {
        const char* text;
        std::string hex;
    } cases[] = {
        {"0", "80"},
        {"1", "C1 02"},
        {"-1", "3E 64 66"},
        {"100", "C2 02"},
        {"123", "C2 02 18"},
        {"12.5", "C1 0D 33"},
        {"0.5", "C0 33"},
        {"-0.5", "3F 33 66"},
        {"-123", "3D 64 4E 66"},
        {"1E125", "FF 0B"},
        {"1E-130", "80 02"},
        {"-1E-130", "7F 64 66"},
        {"1E37", "D3 0B"},
        {"10000000000000000000000000000000000001", "D3 0B 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 02"},
        {"9999999999999999999999999999999999999999E86", "FF" + nines20},
        {"-9999999999999999999999999999999999999999E86", "00" + twos20 + " 66"},
    };
    for (const Case& c : cases) {
        Number n = N(c.text);
        EXPECT_EQ(Hex(n), c.hex) << c.text;
        Number back;
        ASSERT_EQ(FromBytes(n.bytes, n.length, back), Status::Ok) << c.text;
    }
    Number zero;
    EXPECT_EQ(Bytes(zero), std::vector<int>{0x80});
    EXPECT_TRUE(IsZero(zero));
    EXPECT_EQ(N("-9999999999999999999999999999999999999999E86").length, kMaxLength);
}

TEST(Format, RefusesBytesThatAreNoNumber)
{
    std::vector<std::vector<std::uint8_t>> bad = {
        {},  // empty
        {0xC1},  // exponent without digits
        {0x3E, 0x66},  // negative without digits
        {0x80, 0x01},  // leading digit zero
        {0xC1, 0x02, 0x01},  // trailing zero digit
        {0xC1, 0x65},  // digit byte 101 in a positive number
        {0xC1, 0x00},  // digit byte 0
        {0x3E, 0x64},  // negative without its terminator
        {0x3E, 0x01, 0x66},  // digit byte 1 in a negative number
        {0x3E, 0x65, 0x64, 0x66},  // negative with a leading zero digit
        {0x81},  // one byte other than zero
        std::vector<std::uint8_t>(23, 0x02),
    };
    std::vector<std::uint8_t> long_positive(22, 0x02);  // 21 digits
    long_positive[0] = 0xC1;
    bad.push_back(long_positive);
    for (const auto& b : bad) {
        Number out = N("7");
        EXPECT_EQ(FromBytes(b.data(), b.size(), out), Status::Conversion) << b.size();
        EXPECT_EQ(ToText(out), "7");  // untouched
    }
    Number broken;
    broken.length = 0;
    Number r;
    EXPECT_EQ(Add(broken, N("1"), r), Status::Conversion);
    std::int32_t i32 = 5;
    EXPECT_EQ(ToInt32(broken, i32), Status::Conversion);
    std::string text;
    EXPECT_EQ(ToText(broken, kTextFormat, kTextArea, text), Status::Conversion);
}

TEST(Format, EncodingsOrderAsTheNumbers)
{
    // A sorted ladder of values, including the ends of the range and numbers
    // that share leading digits.
    const char* ladder[] = {"-9.999999999999999999999999999999999999999E125",
                            "-1E125",
                            "-1000",
                            "-101",
                            "-100.5",
                            "-100",
                            "-99.99",
                            "-1.5",
                            "-1.05",
                            "-1",
                            "-0.5",
                            "-1E-130",
                            "0",
                            "1E-130",
                            "0.5",
                            "1",
                            "1.05",
                            "1.5",
                            "99.99",
                            "100",
                            "100.5",
                            "101",
                            "1000",
                            "1E125",
                            "9.999999999999999999999999999999999999999E125"};
    std::vector<Number> nums;
    for (const char* t : ladder)
        nums.push_back(N(t));
    for (std::size_t i = 0; i < nums.size(); ++i)
        for (std::size_t j = 0; j < nums.size(); ++j) {
            int want = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(Compare(nums[i], nums[j]), want) << ladder[i] << " vs " << ladder[j];
        }

    // Random numbers of every magnitude: the byte order agrees with the order
    // of their values (as doubles, which hold these exactly enough).
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-120, 120);
    for (int k = 0; k < 3000; ++k) {
        double a = mant(rng) * std::pow(10.0, expo(rng)), b = mant(rng) * std::pow(10.0, expo(rng) % 3);
        if (k % 3 == 0)
            b = a * (1 + 1e-12);
        Number na, nb;
        ASSERT_EQ(FromDouble(a, na), Status::Ok);
        ASSERT_EQ(FromDouble(b, nb), Status::Ok);
        int want = a < b ? -1 : (a > b ? 1 : 0);
        ASSERT_EQ(Compare(na, nb), want) << a << " " << b;
        // Their difference has the same sign, unless it lies below 1E-130.
        Number diff;
        ASSERT_EQ(Sub(na, nb, diff), Status::Ok);
        if (std::abs(a - b) > 1e-129) {
            ASSERT_EQ(Compare(diff, Number()), want) << a << " " << b;
        }
    }
}

TEST(Text, ReadsAndWritesTheCanonicalForm)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"000.000", "0"},
        {"  +42  ", "42"},
        {"0.1", "0.1"},
        {"-0.001", "-0.001"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1.50", "1.5"},
        {"1e3", "1000"},
        {"2.5E-3", "0.0025"},
        {"1E-100", "1E-100"},
        {"-1.25e40", "-1.25E+40"},
        {"10000000000000000000000000000000000001", "10000000000000000000000000000000000001"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
        {"123456789012345678901234567890123456789", "1.23456789012345678901234567890123456789E+38"},
        // Rounding to the digits the format holds (39 or 40 with the alignment).
        {"1.23456789012345678901234567890123456789012345", "1.23456789012345678901234567890123456789"},
        {"12.345678901234567890123456789012345678905", "12.34567890123456789012345678901234567891"},
        {"-12.345678901234567890123456789012345678905", "-12.34567890123456789012345678901234567891"},
        {"12.345678901234567890123456789012345678904999", "12.3456789012345678901234567890123456789"},
        {"0.99999999999999999999999999999999999999995", "1"},
        {"12345678901234567890123456789012345678901234567890123456789", "1.23456789012345678901234567890123456789E+58"},
        {"1E-131", "0"},
        {"0.000000000000000000000000000000000000000000000001", "0.000000000000000000000000000000000000000000000001"},
        {"1E-70", "1E-70"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(N(c.in)), c.out) << c.in;
}

TEST(Text, RefusesWhatIsNoNumberAndReportsOverflow)
{
    const char* bad[] = {"",    " ", "abc", "1.2.3", "1e", "1e+",  "--1", "+-1",
                         "1 2", ".", "+",   "1x",    "e5", "0x10", "1,5"};
    for (const char* t : bad) {
        Number n = N("7");
        EXPECT_EQ(FromText(t, n), Status::Conversion) << t;
        EXPECT_EQ(ToText(n), "7") << t;
    }
    Number n;
    EXPECT_EQ(FromText("1e126", n), Status::Overflow);
    EXPECT_EQ(FromText("-1e999999999999", n), Status::Overflow);
    EXPECT_EQ(FromText("9.99999999999999999999999999999999999999995e125", n), Status::Overflow);
    EXPECT_EQ(FromText("1e-999999999999", n), Status::Ok);
    EXPECT_TRUE(IsZero(n));
}

TEST(Text, FormatsAndAreasDecideTheNotation)
{
    struct Case {
        const char* number;
        const char* format;
        std::size_t area;
        Status status;
        const char* text;
    } cases[] = {
        {"0.5", "9990", 64, Status::Ok, "0.5"},
        {"0.5", "9999", 64, Status::Ok, ".5"},
        {"0", "9999", 64, Status::Ok, "0"},
        {"12", "0000", 64, Status::Ok, "0012"},
        {"-12", "0000", 64, Status::Ok, "-0012"},
        {"123", "99", 64, Status::Ok, "1.23E+02"},
        {"0.000001234", "90", 10, Status::Ok, "1.234E-06"},
        {"0.000001234", "90", 12, Status::Ok, "0.000001234"},
        {"123456", "999999", 5, Status::Conversion, ""},
        {"1", "99x", 64, Status::Conversion, ""},
        {"1", "", 64, Status::Conversion, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ToText(N(c.number), c.format, c.area, out), c.status) << c.number << " " << c.format;
        if (c.status == Status::Ok) {
            EXPECT_EQ(out, c.text) << c.number << " " << c.format;
        }
    }
    // The widest plain and scientific texts fit the standard area.
    std::string t = ToText(N("-1.234567890123456789012345678901234567891E-99"));
    EXPECT_EQ(t, "-1.234567890123456789012345678901234567891E-99");
    EXPECT_LT(t.size(), kTextArea);
}

TEST(Integers, ConvertBothWaysWithinTheirRanges)
{
    const std::int64_t values[] = {0,
                                   1,
                                   -1,
                                   99,
                                   100,
                                   -100,
                                   123456789,
                                   std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t v : values) {
        Number n;
        ASSERT_EQ(FromInt64(v, n), Status::Ok);
        EXPECT_EQ(ToText(n), std::to_string(v));
        std::int64_t back = 7;
        EXPECT_EQ(ToInt64(n, back), Status::Ok);
        EXPECT_EQ(back, v);
    }
    Number big;
    FromUInt64(std::numeric_limits<std::uint64_t>::max(), big);
    EXPECT_EQ(ToText(big), "18446744073709551615");
    std::uint64_t u64 = 0;
    EXPECT_EQ(ToUInt64(big, u64), Status::Ok);
    EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());

    struct Case {
        const char* text;
        Status s32;
        std::int32_t v32;
        Status su32;
        std::uint32_t vu32;
    } cases[] = {
        {"2.9", Status::Ok, 2, Status::Ok, 2},
        {"-2.9", Status::Ok, -2, Status::Overflow, 0},
        {"-0.5", Status::Ok, 0, Status::Ok, 0},  // truncates to zero: in range
        {"2147483647.9", Status::Ok, 2147483647, Status::Ok, 2147483647u},
        {"2147483648", Status::Overflow, 0, Status::Ok, 2147483648u},
        {"-2147483648.7", Status::Ok, std::numeric_limits<std::int32_t>::min(), Status::Overflow, 0},
        {"-2147483649", Status::Overflow, 0, Status::Overflow, 0},
        {"4294967296", Status::Overflow, 0, Status::Overflow, 0},
        {"1E20", Status::Overflow, 0, Status::Overflow, 0},
        {"1E-100", Status::Ok, 0, Status::Ok, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = 77;
        std::uint32_t u = 77;
        EXPECT_EQ(ToInt32(N(c.text), v), c.s32) << c.text;
        EXPECT_EQ(v, c.s32 == Status::Ok ? c.v32 : 77) << c.text;
        EXPECT_EQ(ToUInt32(N(c.text), u), c.su32) << c.text;
        EXPECT_EQ(u, c.su32 == Status::Ok ? c.vu32 : 77u) << c.text;
    }
    std::int64_t i64 = 0;
    EXPECT_EQ(ToInt64(N("9223372036854775808"), i64), Status::Overflow);
    EXPECT_EQ(ToInt64(N("-9223372036854775808"), i64), Status::Ok);
    EXPECT_EQ(ToUInt64(N("18446744073709551616"), u64), Status::Overflow);
}

TEST(Integers, TheSizeAndSignFlagFormFollowsItsCallers)
{
    std::int32_t minus5 = -5;
    Number n;
    ASSERT_EQ(FromInteger(&minus5, 4, 2, n), Status::Ok);
    EXPECT_EQ(ToText(n), "-5");
    ASSERT_EQ(FromInteger(&minus5, 4, 0, n), Status::Ok);
    EXPECT_EQ(ToText(n), "4294967291");
    std::int8_t i8 = -128;
    ASSERT_EQ(FromInteger(&i8, 1, 2, n), Status::Ok);
    EXPECT_EQ(ToText(n), "-128");
    EXPECT_EQ(FromInteger(&minus5, 3, 2, n), Status::Conversion);
    EXPECT_EQ(FromInteger(&minus5, 4, 1, n), Status::Conversion);

    std::int16_t i16 = 9;
    EXPECT_EQ(ToInteger(N("-32768"), &i16, 2, 2), Status::Ok);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(ToInteger(N("32768"), &i16, 2, 2), Status::Overflow);
    EXPECT_EQ(i16, -32768);
    std::uint16_t u16 = 0;
    EXPECT_EQ(ToInteger(N("65535"), &u16, 2, 0), Status::Ok);
    EXPECT_EQ(u16, 65535);
    std::uint8_t u8 = 0;
    EXPECT_EQ(ToInteger(N("256"), &u8, 1, 0), Status::Overflow);
    std::int32_t i32 = 0;
    EXPECT_EQ(ToInteger(N("-7.5"), &i32, 4, 2), Status::Ok);
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(ToInteger(N("1"), &i32, 4, 3), Status::Conversion);
    EXPECT_EQ(ToInteger(N("1"), &i32, 16, 2), Status::Conversion);
}

TEST(Doubles, TakeTheShortestDecimalAndGiveTheNearestDouble)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},
                 {-2.5, "-2.5"},
                 {0.0, "0"},
                 {-0.0, "0"},
                 {1e100, "1E+100"},
                 {123456789.125, "123456789.125"},
                 {1.0 / 3.0, "0.3333333333333333"},
                 {5e-324, "0"},
                 {1.7976931348623157e308, ""}};
    for (const Case& c : cases) {
        Number n;
        Status s = FromDouble(c.value, n);
        if (*c.text == '\0') {
            EXPECT_EQ(s, Status::Overflow) << c.value;
            continue;
        }
        ASSERT_EQ(s, Status::Ok) << c.value;
        EXPECT_EQ(ToText(n), c.text) << c.value;
    }
    Number n;
    EXPECT_EQ(FromDouble(std::nan(""), n), Status::Conversion);
    EXPECT_EQ(FromDouble(std::numeric_limits<double>::infinity(), n), Status::Conversion);

    const char* texts[] = {"0.1", "1E-130", "-9.999999999999999999999999999999999999999E125", "2.5", "0"};
    const double want[] = {0.1, 1e-130, -1e126, 2.5, 0.0};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        double d = 42;
        ASSERT_EQ(ToDouble(N(texts[i]), d), Status::Ok);
        EXPECT_EQ(d, want[i]) << texts[i];
    }
    Number third;
    Div(N("1"), N("3"), third);
    double d = 0;
    ToDouble(third, d);
    EXPECT_EQ(d, 1.0 / 3.0);
}

enum class Op { Add, Sub, Mul, Div, Mod, Log };

TEST(Arithmetic, IsExactThenRoundedOnce)
{
    struct Case {
        Op op;
        const char* a;
        const char* b;
        Status status;
        const char* want;
    } cases[] = {
        {Op::Add, "1", "2", Status::Ok, "3"},
        {Op::Add, "0.1", "0.2", Status::Ok, "0.3"},
        {Op::Add, "-5", "5", Status::Ok, "0"},
        {Op::Add, "1E125", "1E-130", Status::Ok, "1E+125"},
        {Op::Add, "9.999999999999999999999999999999999999999E125", "1E125", Status::Overflow, ""},
        {Op::Add, "1E37", "1", Status::Ok, "10000000000000000000000000000000000001"},
        {Op::Sub, "1", "1E-39", Status::Ok, "0.999999999999999999999999999999999999999"},
        {Op::Sub, "1", "1E-41", Status::Ok, "1"},
        {Op::Sub, "-1E-130", "-1E-130", Status::Ok, "0"},
        {Op::Sub, "1E-129", "9E-130", Status::Ok, "1E-130"},
        {Op::Sub, "1E-129", "9.5E-130", Status::Ok, "0"},  // 5E-131 underflows
        {Op::Mul, "1.5", "-2", Status::Ok, "-3"},
        {Op::Mul, "-1.5", "-1.5", Status::Ok, "2.25"},
        {Op::Mul, "0", "-7", Status::Ok, "0"},
        {Op::Mul, "1E63", "1E63", Status::Overflow, ""},
        {Op::Mul, "1E-70", "1E-70", Status::Ok, "0"},
        {Op::Mul, "11111111111111111111", "11111111111111111111", Status::Ok,
         "1.23456790123456790120987654320987654321E+38"},
        {Op::Div, "1", "3", Status::Ok, "0.3333333333333333333333333333333333333333"},
        {Op::Div, "2", "3", Status::Ok, "0.6666666666666666666666666666666666666667"},
        {Op::Div, "-2", "3", Status::Ok, "-0.6666666666666666666666666666666666666667"},
        {Op::Div, "10", "4", Status::Ok, "2.5"},
        {Op::Div, "-7", "2", Status::Ok, "-3.5"},
        {Op::Div, "0", "5", Status::Ok, "0"},
        {Op::Div, "1", "0", Status::DivideByZero, ""},
        {Op::Div, "0", "0", Status::DivideByZero, ""},
        {Op::Div, "1E100", "1E-100", Status::Overflow, ""},
        {Op::Mod, "7", "3", Status::Ok, "1"},
        {Op::Mod, "-7", "3", Status::Ok, "-1"},
        {Op::Mod, "7", "-3", Status::Ok, "1"},
        {Op::Mod, "5.5", "2", Status::Ok, "1.5"},
        {Op::Mod, "6", "3", Status::Ok, "0"},
        {Op::Mod, "2", "7", Status::Ok, "2"},
        {Op::Mod, "1E125", "7", Status::Ok, "5"},  // 10^125 mod 7, exactly
        {Op::Mod, "1E-100", "3E-130", Status::Ok, "1E-130"},
        {Op::Mod, "7", "0", Status::DivideByZero, ""},
        {Op::Log, "10", "1000", Status::Ok, "3"},
        {Op::Log, "2", "1024", Status::Ok, "10"},
        {Op::Log, "10", "0.001", Status::Ok, "-3"},
        {Op::Log, "1", "5", Status::Domain, ""},
        {Op::Log, "0", "5", Status::Domain, ""},
        {Op::Log, "-2", "5", Status::Domain, ""},
        {Op::Log, "10", "0", Status::Domain, ""},
        {Op::Log, "10", "-1", Status::Domain, ""},
    };
    for (const Case& c : cases) {
        Number a = N(c.a), b = N(c.b), r = N("42");
        Status s = Status::Ok;
        switch (c.op) {
        case Op::Add: s = Add(a, b, r); break;
        case Op::Sub: s = Sub(a, b, r); break;
        case Op::Mul: s = Mul(a, b, r); break;
        case Op::Div: s = Div(a, b, r); break;
        case Op::Mod: s = Mod(a, b, r); break;
        case Op::Log: s = Log(a, b, r); break;
        }
        std::string what = std::string(c.a) + " op" + std::to_string(static_cast<int>(c.op)) + " " + c.b;
        EXPECT_EQ(s, c.status) << what;
        if (c.status == Status::Ok)
            EXPECT_EQ(ToText(r), c.want) << what;
        else
            EXPECT_EQ(ToText(r), "42") << what;  // a failed operation leaves the result alone
    }
}

TEST(Arithmetic, ResultsMayAliasOperandsAndZeroKeepsItsOneByte)
{
    Number a = N("21.5");
    ASSERT_EQ(Add(a, a, a), Status::Ok);
    EXPECT_EQ(ToText(a), "43");
    ASSERT_EQ(Mul(a, a, a), Status::Ok);
    EXPECT_EQ(ToText(a), "1849");
    ASSERT_EQ(Div(a, a, a), Status::Ok);
    EXPECT_EQ(ToText(a), "1");
    ASSERT_EQ(Sub(a, a, a), Status::Ok);
    EXPECT_EQ(Bytes(a), std::vector<int>{0x80});
    Number z;
    ASSERT_EQ(Negate(z, z), Status::Ok);
    EXPECT_EQ(Bytes(z), std::vector<int>{0x80});
    Number m = N("-1");
    ASSERT_EQ(Increment(m), Status::Ok);
    EXPECT_EQ(Bytes(m), std::vector<int>{0x80});
    Number n = N("99.5");
    ASSERT_EQ(Increment(n), Status::Ok);
    EXPECT_EQ(ToText(n), "100.5");
    ASSERT_EQ(Negate(n, n), Status::Ok);
    EXPECT_EQ(ToText(n), "-100.5");
}

TEST(Arithmetic, ThirtyEightDigitsAreExact)
{
    // 1/3 * 3 keeps the 40 threes of 1/3 and so stays just below 1.
    Number third, back;
    Div(N("1"), N("3"), third);
    Mul(third, N("3"), back);
    EXPECT_EQ(ToText(back), "0.9999999999999999999999999999999999999999");
    EXPECT_LT(Compare(back, N("1")), 0);
    // Random 38-digit integers survive text, sums and differences exactly.
    std::mt19937_64 rng(7);
    for (int k = 0; k < 500; ++k) {
        std::string a = std::to_string(1 + rng() % 9), b = std::to_string(1 + rng() % 9);
        while (a.size() < 38)
            a += static_cast<char>('0' + rng() % 10);
        while (b.size() < 37)
            b += static_cast<char>('0' + rng() % 10);
        Number na = N(a.c_str()), nb = N(b.c_str()), sum, diff;
        ASSERT_EQ(ToText(na), a);
        ASSERT_EQ(Add(na, nb, sum), Status::Ok);
        ASSERT_EQ(Sub(sum, nb, diff), Status::Ok);
        ASSERT_EQ(ToText(diff), a);
    }
}

TEST(Arithmetic, TheFastPathsGiveTheBigIntegerPathsBytes)
{
    // Operands of 1 to 40 digits at exponents across the whole range, so that
    // both paths, the switch between them, overflow and underflow are met.
    std::mt19937_64 rng(2024);
    auto random_number = [&rng] {
        int digits = 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 40 : 12));
        std::string t = (rng() % 2) ? "-" : "";
        t += static_cast<char>('1' + rng() % 9);
        for (int i = 1; i < digits; ++i)
            t += static_cast<char>('0' + rng() % 10);
        int exp = static_cast<int>(rng() % 3 == 0 ? rng() % 250 : rng() % 30) - (rng() % 3 == 0 ? 140 : 15);
        t += "E" + std::to_string(exp);
        Number n;
        Status s = FromText(t, n);
        return s == Status::Ok ? n : Number();
    };
    for (int k = 0; k < 20000; ++k) {
        Number a = random_number(), b = random_number();
        if (k % 10 == 0)
            b = a;
        Status (*ops[])(const Number&, const Number&, Number&) = {Add, Sub, Mul};
        for (auto op : ops) {
            Number fast, slow;
            detail::SetFastPaths(true);
            Status sf = op(a, b, fast);
            detail::SetFastPaths(false);
            Status ss = op(a, b, slow);
            detail::SetFastPaths(true);
            ASSERT_EQ(sf, ss) << ToText(a) << " " << ToText(b);
            ASSERT_EQ(Bytes(fast), Bytes(slow)) << ToText(a) << " " << ToText(b);
        }
    }
}

TEST(Conversions, TextTakesTheSameBytesWithAndWithoutTheFastPath)
{
    // Fixed cases at the path's edges (36 and 37 digits, the exponents where
    // it stops, zeros, signs, points), then random texts of 1 to 45 digits.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "000",
                                      "0.000",
                                      "7",
                                      "-7",
                                      "+7",
                                      "007",
                                      " 12 ",
                                      "1200",
                                      "-999",
                                      "12.50",
                                      ".5",
                                      "5.",
                                      "-0.0001",
                                      "1E-5",
                                      "1e100",
                                      "1E-100",
                                      "123E80",
                                      "1E-101",
                                      "1E81",
                                      "9.99E-131",
                                      "1E-131",
                                      "99999999999999999999999999999999999E90",
                                      "123456789012345678901234567890123456",
                                      "1234567890123456789012345678901234567",
                                      "-123456789012345678901234567890123456.5",
                                      "4294967295",
                                      "-9223372036854775808"};
    std::mt19937_64 rng(35);
    for (int k = 0; k < 20000; ++k) {
        std::string t = (rng() % 3 == 0) ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 45);
        const int point = static_cast<int>(rng() % (digits + 2));
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 2)
            t += "E" + std::to_string(static_cast<int>(rng() % 300) - 150);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        Number fast, slow;
        detail::SetFastPaths(true);
        const Status sf = FromText(t, fast);
        detail::SetFastPaths(false);
        const Status ss = FromText(t, slow);
        detail::SetFastPaths(true);
        ASSERT_EQ(sf, ss) << t;
        ASSERT_EQ(Bytes(fast), Bytes(slow)) << t;
    }
}

TEST(Conversions, DoublesAreTheSameWithAndWithoutTheFastPath)
{
    // Coefficients of 1 to 20 digits at exponents around the path's limits
    // (2^53, 10^-22 .. 10^22), both signs; the bits must agree.
    std::vector<std::string> texts = {"1",
                                      "-1",
                                      "0.1",
                                      "0.3",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "900719925474099.3",
                                      "1E22",
                                      "1E23",
                                      "1E-22",
                                      "1E-23",
                                      "123.456",
                                      "-0.000001",
                                      "4294967295",
                                      "99999999999999.99",
                                      "1.7976931348623157"};
    AddRandomTexts(texts, 53, 20000, 60, -40);
    for (const std::string& t : texts) {
        const Number n = N(t.c_str());
        double fast = 0, slow = 0;
        detail::SetFastPaths(true);
        const Status sf = ToDouble(n, fast);
        detail::SetFastPaths(false);
        const Status ss = ToDouble(n, slow);
        detail::SetFastPaths(true);
        ASSERT_EQ(sf, ss) << t;
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << t << " " << fast << " " << slow;
    }
}

TEST(Conversions, TextsAreTheSameWithAndWithoutTheFastPath)
{
    // Whole numbers up to 10^18 and beyond, with trailing zeros, fractions,
    // under formats that show them in full, pad them or are too narrow, and
    // areas too small for the plain text.
    std::vector<std::string> numbers = {"1",
                                        "-1",
                                        "10",
                                        "100",
                                        "1200",
                                        "-99",
                                        "999999999999999999",
                                        "1000000000000000000",
                                        "123456789012345678",
                                        "-100000000000000000",
                                        "0.5",
                                        "12.5",
                                        "4294967295",
                                        "1E17",
                                        "1E18",
                                        "7E36"};
    AddRandomTexts(numbers, 17, 5000, 24, -4);
    const std::pair<std::string, std::size_t> formats[] = {
        {kTextFormat, kTextArea}, {"9999", 64},  {"0000000", 64}, {"99999999999999999999", 64},
        {"9999999990", 5},        {"99990", 64}, {kTextFormat, 3}};
    for (const std::string& t : numbers) {
        const Number n = N(t.c_str());
        for (const auto& [format, area] : formats) {
            std::string fast, slow;
            detail::SetFastPaths(true);
            const Status sf = ToText(n, format, area, fast);
            detail::SetFastPaths(false);
            const Status ss = ToText(n, format, area, slow);
            detail::SetFastPaths(true);
            ASSERT_EQ(sf, ss) << t << " " << format << " " << area;
            ASSERT_EQ(fast, slow) << t << " " << format << " " << area;
        }
    }
}

TEST(Functions, ExponentialAndLogarithms)
{
    struct Case {
        const char* x;
        Status exp_status;
        const char* exp;
        Status ln_status;
        const char* ln;
    } cases[] = {
        {"0", Status::Ok, "1", Status::Domain, ""},
        {"1", Status::Ok, "2.71828182845904523536028747135266249776", Status::Ok, "0"},
        {"-1", Status::Ok, "0.3678794411714423215955237701614608674458", Status::Domain, ""},
        {"2", Status::Ok, "7.38905609893065022723042746057500781318", Status::Ok,
         "0.6931471805599453094172321214581765680755"},
        {"10", Status::Ok, "22026.4657948067165169579006452842443664", Status::Ok,
         "2.3025850929940456840179914546843642076"},
        {"290", Status::Ok, "8.818602191274965898609482242773346935903E+125", Status::Ok,
         "5.6698809229805197112012634870462758131"},
        {"291", Status::Overflow, "", Status::Ok, "5.67332326717149251351196685862648741846"},
        {"-1000", Status::Ok, "0", Status::Domain, ""},
        {"5000", Status::Overflow, "", Status::Ok, "8.51719319141623742665473369727928026233"},
        {"-5000", Status::Ok, "0", Status::Domain, ""},
        {"1E100", Status::Overflow, "", Status::Ok, "230.25850929940456840179914546843642076"},
    };
    for (const Case& c : cases) {
        Number r = N("42");
        EXPECT_EQ(Exp(N(c.x), r), c.exp_status) << c.x;
        if (c.exp_status == Status::Ok) {
            EXPECT_EQ(ToText(r), c.exp) << "exp " << c.x;
        }
        r = N("42");
        EXPECT_EQ(Ln(N(c.x), r), c.ln_status) << c.x;
        if (c.ln_status == Status::Ok) {
            EXPECT_EQ(ToText(r), c.ln) << "ln " << c.x;
        }
    }
}

TEST(Status, NamesEveryOutcome)
{
    EXPECT_STREQ(StatusName(Status::DivideByZero), "division by zero");
    EXPECT_EQ(static_cast<int>(Status::Overflow), 1);
    EXPECT_EQ(static_cast<int>(Status::Conversion), 3);
}

}  // namespace

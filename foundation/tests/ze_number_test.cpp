// ze_number_t: the zero form, conversions with their numbered failures,
// arithmetic with long and double operands, 38-digit exactness, the
// functions, comparisons and the counted form of the number area.
#include "ze_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace {

// Goes through ZEST_String, so the text conversion runs and throws on text that is no number; that
// is why the failure tests call N inside the lambda they hand to ExpectThrows.
ze_number_t N(const char* text)
{
    return ze_number_t(ZEST_String(text));
}

// Comparisons made on this text are exact to the last digit, and trailing zeros do not survive:
// "12.50" comes back as "12.5".
std::string T(const ze_number_t& n)
{
    return std::string(n.Text().View());
}

// Copies just the Length() bytes in use, not the whole BufferLen() area, so bytes left behind by a
// longer earlier value cannot disturb a comparison.
std::vector<int> Bytes(const ze_number_t& n)
{
    return std::vector<int>(n.Buffer(), n.Buffer() + n.Length());
}

// Runs f, expects it to throw an exception with `status` that signalled its
// message, and clears the pending list.
template <typename F>
void ExpectThrows(F f, long status, const char* what)
{
    // Without this purge, a message left by an earlier step could satisfy the check of the newest
    // pending id below.
    ZEMM_Message::Purge();
    try {
        f();
        // Records the failure without throwing, so control still reaches the purge at the end.
        ADD_FAILURE() << what << ": no exception";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), status) << what;
        // Guards the next line from index -1 when nothing is pending. ASSERT_GE returns from this
        // helper alone, so the calling test goes on.
        ASSERT_GE(ZEMM_Message::Count(), 1) << what;
        // Pending messages are indexed oldest first, so Count() - 1 is the one signalled last; its
        // id has to match the status of the exception.
        EXPECT_EQ(ZEMM_Message::Pending(ZEMM_Message::Count() - 1)->Id(), status) << what;
    }
    ZEMM_Message::Purge();
}

TEST(Number, ZeroIsTheSingleByte0x80)
{
    // Four ways to reach zero: the default, a long, text with a sign and decimals, and a double.
    // All must end in the same byte, so the minus sign of "-0.000" is dropped.
    ze_number_t a, b(0L), c(N("-0.000")), d(0.0);
    for (const ze_number_t* n : {&a, &b, &c, &d}) {
        EXPECT_EQ(Bytes(*n), std::vector<int>{0x80});
        EXPECT_EQ(n->BufferLen(), 22u);
    }
    // This value fills all 22 bytes, so the assignment of 0L below has to bring the length back
    // from 22 to 1.
    ze_number_t e = N("-9.999999999999999999999999999999999999999E125");
    EXPECT_EQ(e.Length(), 22u);
    EXPECT_EQ(e.BufferLen(), 22u);
    e = 0L;
    EXPECT_EQ(Bytes(e), std::vector<int>{0x80});
}

TEST(Number, ConversionsAndTheirFailures)
{
    EXPECT_EQ(T(ze_number_t(123L)), "123");
    EXPECT_EQ(T(ze_number_t(-0.25)), "-0.25");
    EXPECT_EQ(T(N("  12.50 ")), "12.5");
    ze_number_t u;
    u = 4294967295ul;
    EXPECT_EQ(T(u), "4294967295");
    EXPECT_EQ(static_cast<unsigned long>(u), 4294967295ul);
    // The fraction is cut towards zero: -7.9 gives -7, not -8.
    EXPECT_EQ(static_cast<long>(N("-7.9")), -7);
    EXPECT_EQ(static_cast<double>(N("0.1")), 0.1);
    ZEST_String text = N("1E-5");
    EXPECT_STREQ(text.Text(), "0.00001");
    // 10^37 + 1 keeps all its 38 digits through text.
    EXPECT_EQ(T(N("10000000000000000000000000000000000001")), "10000000000000000000000000000000000001");

    // 2147483648 is 2^31, one past the signed 32-bit maximum, and must be refused even where long
    // has 64 bits.
    ExpectThrows([] { (void)static_cast<long>(N("2147483648")); }, 7034, "long overflow");
    ExpectThrows([] { (void)static_cast<long>(N("1E30")); }, 7034, "long overflow");
    ExpectThrows([] { (void)static_cast<unsigned long>(N("-1")); }, 7034, "unsigned of a negative");
    // A magnitude too large for the number itself raises 7057, unlike the 7034 of a value that
    // does not fit the target integer. Exponent 125 is still accepted above.
    ExpectThrows([] { N("1E126"); }, 7057, "text beyond the range");
    ExpectThrows([] { ze_number_t(1e300); }, 7057, "double beyond the range");
    ExpectThrows([] { N("12,5"); }, 7056, "unreadable text");
    ExpectThrows([] { N(""); }, 7056, "empty text");
    ExpectThrows([] { ze_number_t(0.0 / 0.0); }, 7056, "NaN");

    ze_number_t keep = N("5");
    // A failed conversion must leave the target untouched, so keep still reads 5 afterwards.
    ExpectThrows([&] { keep = ZEST_String("five"); }, 7056, "assignment of bad text");
    EXPECT_EQ(T(keep), "5");
}

TEST(Number, TextOfWholeNumbersIsTheirInteger)
{
    // Whole numbers within 64 bits and the others, which the plain form
    // and scientific notation write.
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"42.000", "42"},
        {"-7", "-7"},
        {"-999", "-999"},
        {"100000000000000000", "100000000000000000"},
        {"999999999999999999", "999999999999999999"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"-18446744073709551616", "-18446744073709551616"},
        {"1E+20", "100000000000000000000"},
        {"1E+40", "1E+40"},
        {"12.5", "12.5"},
        {"-0.5", "-0.5"},
        {"1E-5", "0.00001"},
        {"9223372036854775806.5", "9223372036854775806.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T(N(c.text)), c.want) << c.text;
    // Integers of every length and sign, from text and from long.
    std::mt19937_64 random(20261217);
    // The seed is fixed, so a failing value turns up again on the next run.
    for (int i = 0; i < 4000; ++i) {
        // The random shift spreads the values over all bit lengths; unshifted 64-bit values would
        // nearly all have 18 to 20 digits and leave short numbers untested.
        const auto v = static_cast<std::int64_t>(random() >> (random() % 64));
        const std::int64_t signed_v = i % 2 ? -v : v;
        EXPECT_EQ(T(N(std::to_string(signed_v).c_str())), std::to_string(signed_v));
    }
    // The lowest value is written as a subtraction because 2147483648 itself does not fit a 32-bit
    // long.
    for (long v : {2147483647L, -2147483647L - 1, 1L, -1L})
        EXPECT_EQ(T(ze_number_t(v)), std::to_string(v));
}

TEST(Number, WholeOnlyForIntegersWithin64Bits)
{
    // Several rows catch a detour through double: 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, and -9007199254740992.5 would lose its half and look whole. The rows around
    // 9223372036854775807 sit on both sides of the 64-bit limits.
    const struct {
        const char* text;
        bool whole;
        long long value;
    } cases[] = {
        {"0", true, 0},
        {"-0.000", true, 0},
        {"42.000", true, 42},
        {"-7", true, -7},
        {"-999", true, -999},
        {"-1200", true, -1200},
        {"1E+18", true, 1000000000000000000LL},
        {"-120000000000000000", true, -120000000000000000LL},
        {"999999999999999", true, 999999999999999LL},
        {"9007199254740993", true, 9007199254740993LL},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, -9223372036854775807LL - 1},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"1E+40", false, 0},
        {"12.5", false, 0},
        {"-0.5", false, 0},
        {"1E-130", false, 0},
        {"100.00000000000000000001", false, 0},
        {"-9007199254740992.5", false, 0},
    };
    for (const auto& c : cases) {
        // A marker that shows whether Whole wrote its result: for "12.5" it returns false and got
        // must still be 12345, so the 0 in such rows is never compared.
        long long got = 12345;
        EXPECT_EQ(N(c.text).Whole(&got), c.whole) << c.text;
        EXPECT_EQ(got, c.whole ? c.value : 12345) << c.text;
    }
    long long got = 0;
    EXPECT_TRUE(ze_number_t(-2147483648L).Whole(&got));
    EXPECT_EQ(got, -2147483648LL);
    // The counted form reads as its number; bytes that are no number throw.
    ze_number_t counted;
    // Builds the counted form by hand: the length goes into byte 0, the number's bytes follow from
    // byte 1, and length 0 marks the form. It takes one byte more than the plain form, so a number
    // that already fills 22 bytes would not fit.
    const ze_number_t plain = N("-31");
    counted.Buffer()[0] = static_cast<unsigned char>(plain.Length());
    std::memcpy(counted.Buffer() + 1, plain.Buffer(), plain.Length());
    counted.SetLength(0);
    EXPECT_TRUE(counted.Whole(&got));
    EXPECT_EQ(got, -31);
    ze_number_t junk;
    junk.Buffer()[0] = 0xC1;
    junk.Buffer()[1] = 0x00;
    // A length other than 0 makes the two bytes read as the plain form.
    junk.SetLength(2);
    ExpectThrows([&] { (void)junk.Whole(&got); }, 7056, "bytes that are no number");
}

TEST(Number, ArithmeticWithNumbersLongsAndDoubles)
{
    ze_number_t a = N("12.5");
    EXPECT_EQ(T(a + N("0.5")), "13");
    EXPECT_EQ(T(a + 2L), "14.5");
    EXPECT_EQ(T(a + 0.25), "12.75");
    EXPECT_EQ(T(a - 20L), "-7.5");
    EXPECT_EQ(T(a * 4L), "50");
    EXPECT_EQ(T(a / 2.5), "5");
    // The remainder keeps its fraction: 12.5 holds 5 twice, which leaves 2.5.
    EXPECT_EQ(T(a % 5L), "2.5");
    EXPECT_EQ(T(-a), "-12.5");
    EXPECT_EQ(T(+a), "12.5");
    EXPECT_EQ(T(a), "12.5");  // the binary operators leave this alone

    // Here and in a *= a the right operand is also the target, so the operator must not overwrite
    // it before reading it: 12.5 becomes 25, then 625.
    a += a;
    EXPECT_EQ(T(a), "25");
    a *= a;
    EXPECT_EQ(T(a), "625");
    // 625 - 25 is 600, divided by 6 is 100, and 100 % 7 leaves 2.
    a -= 25L;
    a /= 6L;
    EXPECT_EQ(T(a), "100");
    a %= 7.0;
    EXPECT_EQ(T(a), "2");
    EXPECT_EQ(T(++a), "3");
    EXPECT_EQ(T(--a), "2");

    // 0.1 + 0.2 is 0.3 exactly; 1/3 * 3 keeps the 40 threes and stays below 1.
    EXPECT_TRUE(N("0.1") + N("0.2") == N("0.3"));
    ze_number_t third = ze_number_t(1L) / 3L;
    EXPECT_EQ(T(third), "0.3333333333333333333333333333333333333333");
    EXPECT_TRUE(third * 3L < 1L);
    EXPECT_EQ(T(third * 3L), "0.9999999999999999999999999999999999999999");

    ExpectThrows([] { N("1") / 0L; }, 7056, "division by zero");
    ExpectThrows([] { N("1") % N("0"); }, 7056, "remainder by zero");
    ExpectThrows([] { N("1E100") * N("1E100"); }, 7057, "product beyond the range");
    ze_number_t b = N("8");
    // The division fails before b is changed, so it still reads 8.
    ExpectThrows([&] { b /= 0.0; }, 7056, "compound division by zero");
    EXPECT_EQ(T(b), "8");
}

TEST(Number, ExponentialAndLogarithms)
{
    EXPECT_EQ(T(N("0").Exp()), "1");
    EXPECT_EQ(T(N("1").Exp()), "2.71828182845904523536028747135266249776");
    EXPECT_EQ(T(N("10").Ln()), "2.3025850929940456840179914546843642076");
    // The argument is the base. The text comparison demands exactly "3"; a result such as 2.999...
    // would fail.
    EXPECT_EQ(T(N("1000").Log(10L)), "3");
    EXPECT_EQ(T(N("1024").Log(2.0)), "10");
    EXPECT_EQ(T(N("0.001").Log(N("10"))), "-3");
    ExpectThrows([] { N("0").Ln(); }, 7056, "ln 0");
    ExpectThrows([] { N("-1").Ln(); }, 7056, "ln -1");
    // Base 1 has logarithm 0, so no quotient of logarithms exists.
    ExpectThrows([] { N("5").Log(1L); }, 7056, "log to base 1");
    ExpectThrows([] { N("-5").Log(10L); }, 7056, "log of a negative");
    // e^1000 is about 10^434, far past the largest exponent.
    ExpectThrows([] { N("1000").Exp(); }, 7057, "exp beyond the range");
}

TEST(Number, ComparisonsAgainstNumbersLongsAndDoubles)
{
    // The operators yield 1 or 0, which the checks compare as numbers. Negative operands matter
    // because their order runs against their magnitude: -1.5 is below -1.4 and below -1.
    ze_number_t a = N("-1.5");
    EXPECT_EQ(a < 0L, 1);
    EXPECT_EQ(a > -2L, 1);
    EXPECT_EQ(a == -1.5, 1);
    EXPECT_EQ(a != -1.5, 0);
    EXPECT_EQ(a <= N("-1.5"), 1);
    EXPECT_EQ(a >= N("-1.4"), 0);
    EXPECT_EQ(N("-1") > N("-1.5"), 1);
    // The larger number has fewer significant digits here, so a comparison by length would get it
    // wrong.
    EXPECT_EQ(N("100") > N("99.99"), 1);
    EXPECT_EQ(ze_number_t() == 0L, 1);
}

TEST(Number, CopiesAreIndependentAndTheCountedFormCompares)
{
    ze_number_t a = N("42");
    ze_number_t b(a);
    // Changes the copy alone; a must stay 42, which shows that the two share no buffer.
    b += 1L;
    EXPECT_EQ(T(a), "42");
    a = a;
    EXPECT_EQ(T(a), "42");

    // The counted form: length 0, the first byte holds the length.
    ze_number_t counted;
    const ze_number_t plain = N("42");
    counted.Buffer()[0] = static_cast<unsigned char>(plain.Length());
    std::memcpy(counted.Buffer() + 1, plain.Buffer(), plain.Length());
    // From here the area reads as counted, and comparison and arithmetic must unpack it first: it
    // equals the plain 42, and adding 1 gives 43.
    counted.SetLength(0);
    EXPECT_EQ(counted == plain, 1);
    EXPECT_EQ(counted < N("42.5"), 1);
    EXPECT_EQ(T(counted + 1L), "43");

    // Bytes read into the area that are no number are refused.
    ze_number_t junk;
    junk.Buffer()[0] = 0xC1;
    junk.Buffer()[1] = 0x00;
    junk.SetLength(2);
    // SetLength accepted the bytes without complaint; the refusal comes when the value is first
    // used.
    ExpectThrows([&] { (void)junk.Text(); }, 7056, "bytes that are no number");
}

}  // namespace

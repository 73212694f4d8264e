// Decimal numbers in the database's variable-length byte format: conversions
// from and to integers, doubles and text, the four operations and remainder,
// increment, negation, exponential, logarithms and comparison.
//
// A number carries up to 20 base-100 digits (at least 38 and up to 40
// significant decimal digits) and magnitudes from 1E-130 to below 1E+126.
// Every operation works on the bytes alone (no state, thread-safe), rounds its
// exact result half away from zero to the digits the format holds, turns a
// magnitude below 1E-130 into zero and reports a result beyond 1E+126, and
// any operation it cannot perform, as a status instead of a value. The byte
// format is described in platform/basis35/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace basis35 {

// Longest encoding: exponent byte, 20 digit bytes and the terminator that
// ends every negative number.
inline constexpr std::size_t kMaxLength = 22;
// Most base-100 digits a number holds.
inline constexpr int kMaxDigits = 20;
// Format of the plain text form: up to 38 integer digits, at least one.
inline constexpr char kTextFormat[] = "99999999999999999999999999999999999990";
// Size of the text area of the plain text form, its terminator included.
inline constexpr std::size_t kTextArea = 64;

// The outcome of an operation. Overflow and Conversion keep the numbers 1 and
// 3 that callers of the number library test.
enum class Status : int {
    Ok = 0,
    Overflow = 1,  // the result lies beyond the range of the target
    Conversion = 3,  // unreadable text, a byte string that is no number,
    // NaN or infinity, an unknown size, sign flag or format
    DivideByZero = 4,  // division or remainder by zero
    Domain = 5,  // logarithm of a number <= 0, or to a base <= 0 or 1
};

// Short English name of a status ("division by zero").
const char* StatusName(Status status);

// One number: its bytes and how many of them are used. A default-constructed
// Number is zero (the single byte 0x80).
struct Number {
    std::uint8_t bytes[kMaxLength] = {0x80};
    std::uint32_t length = 1;
};

// Takes a number from bytes of the format (a database column, say). Checks
// the bytes: anything that no operation here could have written gives
// Conversion and leaves out unchanged.
Status FromBytes(const std::uint8_t* bytes, std::size_t length, Number& out);

// Integers. The From forms cannot fail. The To forms truncate toward zero;
// a value outside the target's range gives Overflow and leaves the target
// unchanged (a negative number is out of range of an unsigned target).
Status FromInt64(std::int64_t value, Number& out);
Status FromUInt64(std::uint64_t value, Number& out);
Status ToInt32(const Number& n, std::int32_t& out);
Status ToUInt32(const Number& n, std::uint32_t& out);
Status ToInt64(const Number& n, std::int64_t& out);
Status ToUInt64(const Number& n, std::uint64_t& out);

// Integers described by address, size in bytes (1, 2, 4 or 8) and sign flag
// (2 signed, 0 unsigned), as the number library's callers pass them. Another
// size or flag gives Conversion.
Status FromInteger(const void* source, std::size_t size, int sign_flag, Number& out);
Status ToInteger(const Number& n, void* target, std::size_t size, int sign_flag);

// Doubles. A double becomes the shortest decimal that reads back as the same
// double (0.1 is 0.1), rounded to the format; NaN and infinities give
// Conversion. A number becomes the nearest double.
Status FromDouble(double value, Number& out);
Status ToDouble(const Number& n, double& out);

// Reads text: blanks, an optional sign, digits with at most one '.' (at least
// one digit), an optional exponent ("E", optional sign, digits), blanks. The
// decimal point is '.' in every language. Anything else gives Conversion.
Status FromText(std::string_view text, Number& out);

// Writes n as text under a format of '9' and '0' characters: the format's
// length is the most integer digits written in plain notation, the
// characters from its first '0' on give the fewest (leading zeros fill up).
// Fraction digits follow a '.' as far as the number has them. A number with
// more integer digits, or whose plain text does not fit in area - 1 bytes,
// is written in scientific notation ("-1.25E+40", "1E-100"). A format of
// other characters, or an area too small even for that, gives Conversion.
Status ToText(const Number& n, std::string_view format, std::size_t area, std::string& out);

// The text of n under kTextFormat and kTextArea (never fails for a valid n).
std::string ToText(const Number& n);

// Arithmetic. Results are rounded to the format; any result may alias an
// operand. Mod is a - b * trunc(a / b), exact, with the sign of a.
Status Add(const Number& a, const Number& b, Number& result);
Status Sub(const Number& a, const Number& b, Number& result);
Status Mul(const Number& a, const Number& b, Number& result);
Status Div(const Number& a, const Number& b, Number& result);
Status Mod(const Number& a, const Number& b, Number& result);
Status Increment(Number& n);
Status Negate(const Number& a, Number& result);

// Transcendental functions, computed with 60 digits and rounded to the
// format. Log(base, x) is the logarithm of x to base.
Status Exp(const Number& x, Number& result);
Status Ln(const Number& x, Number& result);
Status Log(const Number& base, const Number& x, Number& result);

// Compares a with b: negative, 0 or positive as a is less than, equal to or
// greater than b. The encodings order as the numbers do, so this compares the
// bytes (a shorter encoding that is a prefix of a longer one is less).
int Compare(const Number& a, const Number& b);

// True when n is zero.
bool IsZero(const Number& n);

namespace detail {
// Turns the fast paths of Add, Sub, Mul, FromText, ToText and ToDouble off
// (false) or on (the default), so that tests can compare them with the
// general paths.
// Not thread-safe; for tests only.
void SetFastPaths(bool on);
}  // namespace detail

}  // namespace basis35

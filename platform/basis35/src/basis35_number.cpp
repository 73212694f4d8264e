// Decimal numbers in the database's byte format. Encoding and decoding work
// on base-100 digits; the four operations and remainder are computed exactly
// on big integers (value = coefficient * 10^exponent) and then rounded once
// to the format, so their results are correctly rounded. Exponential and
// logarithms go through a 60-digit decimal float.
#include "basis35_number.h"

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace basis35 {

namespace {

namespace mp = boost::multiprecision;
using BigInt = mp::cpp_int;
using Float60 = mp::number<mp::cpp_dec_float<60>>;

// Exponent bytes: a positive number whose leading base-100 digit stands for
// 100^E has the byte 0xC1 + E, a negative one 0x3E - E (the complement).
constexpr int kPositiveBias = 0xC1;
constexpr int kNegativeBias = 0x3E;
// With these limits the exponent byte uses its whole range. Positive numbers take 0x80 (0xC1 - 65)
// to 0xFF (0xC1 + 62), and negative ones take 0x7F (0x3E + 65) down to 0x00. The smallest positive
// exponent therefore shares its byte with zero, and only the length tells them apart.
constexpr int kMinExponent = -65;  // 1E-130
constexpr int kMaxExponent = 62;  // below 1E+126
constexpr std::uint8_t kZeroByte = 0x80;
// Closes each negative number. It is larger than any negative digit byte (2..101), so a byte
// comparison puts -1 (3E 64 66) above -1.5 (3E 64 33 66), as the values require.
constexpr std::uint8_t kTerminator = 102;

// A number taken apart: sign, base-100 exponent of the leading digit and the
// digits (0..99, the first and last nonzero). n == 0 means zero.
struct Digits {
    bool neg = false;
    int exp = 0;
    int n = 0;
    std::uint8_t d[kMaxDigits] = {};
};

// A number as value = (neg ? -1 : 1) * coef * 10^exp10, unrounded.
struct Dec {
    bool neg = false;
    // Unbounded by the format's limits: products and parsed text may lie far outside them until
    // Round checks.
    std::int64_t exp10 = 0;
    BigInt coef;
};

// Checks and unpacks in one pass. The bytes C1 04 0F give exponent 0 and digits 3 and 14, which is
// 3.14; -3.14 is 3E 62 57 66. On false, out is left as it was.
bool Decode(const Number& num, Digits& out)
{
    const std::uint32_t len = num.length;
    const std::uint8_t* b = num.bytes;
    if (len == 0 || len > kMaxLength)
        return false;
    // A single byte can only be zero. A lone 0x80 must be caught here, because with digits after
    // it the same byte starts a positive number of exponent -65.
    if (len == 1) {
        if (b[0] != kZeroByte)
            return false;
        out.n = 0;
        out.neg = false;
        out.exp = 0;
        return true;
    }
    Digits d;
    if (b[0] >= kZeroByte) {
        if (len > 1 + kMaxDigits)
            return false;
        d.neg = false;
        d.exp = b[0] - kPositiveBias;
        for (std::uint32_t i = 1; i < len; ++i) {
            if (b[i] < 1 || b[i] > 100)
                return false;
            d.d[d.n++] = static_cast<std::uint8_t>(b[i] - 1);
        }
    } else {
        // The shortest negative number is an exponent byte, one digit and the terminator.
        if (len < 3 || b[len - 1] != kTerminator)
            return false;
        d.neg = true;
        d.exp = kNegativeBias - b[0];
        for (std::uint32_t i = 1; i + 1 < len; ++i) {
            if (b[i] < 2 || b[i] > 101)
                return false;
            d.d[d.n++] = static_cast<std::uint8_t>(101 - b[i]);
        }
    }
    // Refusing zero digits at either end leaves one encoding for each value. Compare depends on
    // that, since it looks at bytes and never decodes.
    if (d.d[0] == 0 || d.d[d.n - 1] == 0)
        return false;  // not normalised
    if (d.exp < kMinExponent || d.exp > kMaxExponent)
        return false;
    out = d;
    return true;
}

// Expects digits already trimmed at both ends and an exponent in range; this is only asserted, so
// callers must ensure it. Bytes of out beyond the new length keep their old contents.
void Encode(const Digits& d, Number& out)
{
    if (d.n == 0) {
        out = Number();
        return;
    }
    assert(d.n <= kMaxDigits && d.d[0] != 0 && d.d[d.n - 1] != 0);
    assert(d.exp >= kMinExponent && d.exp <= kMaxExponent);
    std::uint32_t len = 0;
    if (!d.neg) {
        out.bytes[len++] = static_cast<std::uint8_t>(kPositiveBias + d.exp);
        for (int i = 0; i < d.n; ++i)
            out.bytes[len++] = static_cast<std::uint8_t>(d.d[i] + 1);
    } else {
        out.bytes[len++] = static_cast<std::uint8_t>(kNegativeBias - d.exp);
        for (int i = 0; i < d.n; ++i)
            out.bytes[len++] = static_cast<std::uint8_t>(101 - d.d[i]);
        out.bytes[len++] = kTerminator;
    }
    out.length = len;
}

// Digits of an unsigned integer (exactly, it has at most 10 base-100 digits).
void FromMagnitude(std::uint64_t v, bool neg, Digits& out)
{
    out = Digits();
    if (v == 0)
        return;
    // Pairs come out lowest first. For 1500 rev holds 0 and 15, so the exponent is 1, and skipping
    // the low zero leaves the single digit 15, meaning 15 * 100^1.
    std::uint8_t rev[10];
    int k = 0;
    while (v) {
        rev[k++] = static_cast<std::uint8_t>(v % 100);
        v /= 100;
    }
    int low = 0;
    while (rev[low] == 0)
        ++low;
    out.neg = neg;
    out.exp = k - 1;
    for (int i = k - 1; i >= low; --i)
        out.d[out.n++] = rev[i];
}

// The table is built on first use and then only read, so the returned reference stays valid. The
// index must be 0..1023. Aligning two decoded numbers needs at most 292, because their powers of
// ten lie between -168 and 124.
const BigInt& Pow10(std::int64_t k)
{
    static const std::vector<BigInt> table = [] {
        std::vector<BigInt> t(1024);
        t[0] = 1;
        for (std::size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    assert(k >= 0 && k < static_cast<std::int64_t>(table.size()));
    return table[static_cast<std::size_t>(k)];
}

// Number of decimal digits of c > 0.
std::int64_t DecimalDigits(const BigInt& c)
{
    // The bit length gives a lower bound for the digit count, and the loop corrects it. For 1000
    // the top bit is 9, the estimate is 3, and 1000 >= 10^3 raises it to 4. The limit of 1023
    // keeps the lookup inside the table.
    std::int64_t bits = static_cast<std::int64_t>(mp::msb(c)) + 1;
    std::int64_t est = static_cast<std::int64_t>(static_cast<double>(bits - 1) * 0.30102999566398120) + 1;
    while (est < 1023 && c >= Pow10(est))
        ++est;
    return est;
}

// Reads the digits as one integer and moves the exponent from the leading digit to the last one.
// For 3.14, digits 3 and 14 with exponent 0 become coefficient 314 and exp10 = 2 * (0 - 2 + 1) =
// -2.
Dec ToDec(const Digits& d)
{
    Dec x;
    x.neg = d.neg;
    if (d.n == 0)
        return x;
    // Gather up to nine base-100 digits at a time in a machine word.
    for (int i = 0; i < d.n;) {
        // Nine pairs is the limit: 100^9 = 10^18 fits in 64 bits, while a tenth pair would
        // overflow scale.
        int take = std::min(9, d.n - i);
        std::uint64_t chunk = 0, scale = 1;
        for (int j = 0; j < take; ++j, ++i) {
            chunk = chunk * 100 + d.d[i];
            scale *= 100;
        }
        x.coef = x.coef * scale + chunk;
    }
    x.exp10 = 2 * (static_cast<std::int64_t>(d.exp) - d.n + 1);
    return x;
}

// Rounds x half away from zero to the digits of the format and encodes it.
Status Round(Dec x, Number& out)
{
    // Zero has to leave before the loop, because DecimalDigits needs a nonzero coefficient.
    if (x.coef == 0) {
        out = Number();
        return Status::Ok;
    }
    for (;;) {
        std::int64_t digits = DecimalDigits(x.coef);
        std::int64_t msd = x.exp10 + digits - 1;
        // Plain division would truncate toward zero and put 0.5 (msd -1) at exponent 0. The
        // rounded-up form gives -1 for msd -1 and -2, and -2 for msd -3.
        std::int64_t lead = msd >= 0 ? msd / 2 : -((-msd + 1) / 2);  // floor(msd / 2)
        // Too large a value is reported and out stays untouched, while too small a value, tested
        // next, quietly becomes zero with Status::Ok.
        if (lead > kMaxExponent)
            return Status::Overflow;
        if (lead < kMinExponent) {
            out = Number();
            return Status::Ok;
        }
        // The power of ten of the last pair that can be kept. Pairs are aligned to the decimal
        // point, so precision depends on the leading digit: 1/3 (lead -1, lowest -40) keeps 40
        // decimal digits, but 10/3 (lead 0, lowest -38) keeps 39.
        std::int64_t lowest = 2 * (lead - (kMaxDigits - 1));
        if (x.exp10 >= lowest)
            break;
        std::int64_t k = lowest - x.exp10;
        BigInt q, r;
        mp::divide_qr(x.coef, Pow10(k), q, r);
        // The coefficient carries no sign, so rounding a half up here moves negative values away
        // from zero as well.
        if (2 * r >= Pow10(k))
            ++q;
        x.coef = std::move(q);
        x.exp10 = lowest;
        if (x.coef == 0) {
            out = Number();
            return Status::Ok;
        }
        // A carry (99..9 -> 100..0) may lift the leading digit: check again.
    }
    // Base-100 digits need an even power of ten. 5 * 10^3 becomes 50 * 10^2, which is digit 50 at
    // exponent 1. The test is against zero because the remainder of a negative odd exponent is -1.
    if (x.exp10 % 2 != 0) {
        x.coef *= 10;
        x.exp10 -= 1;
    }
    // The coefficient now has at most 40 decimal digits: split it into words.
    std::uint8_t rev[2 * kMaxDigits + 2];
    int k = 0;
    BigInt c = x.coef;
    // Each pass writes all eight pairs, even zero ones, so that the pairs of the next word land in
    // their proper places. The top word may leave leading zeros, which are trimmed below.
    while (c != 0) {
        BigInt q, r;
        mp::divide_qr(c, BigInt(10000000000000000ULL), q, r);  // 10^16: eight pairs
        std::uint64_t w = static_cast<std::uint64_t>(r);
        for (int j = 0; j < 8; ++j) {
            rev[k++] = static_cast<std::uint8_t>(w % 100);
            w /= 100;
        }
        c = std::move(q);
    }
    while (k > 0 && rev[k - 1] == 0)
        --k;
    int low = 0;
    while (rev[low] == 0)
        ++low;
    assert(k - low <= kMaxDigits);
    Digits d;
    d.neg = x.neg;
    // exp10 / 2 is the exponent of the lowest pair and the leading one lies k - 1 places above it.
    // For 31400 * 10^-4 the pairs are 0, 14, 3, giving -2 + 2 = 0. Dropping the low zero pairs
    // doesn't change this, as the exponent is counted from the top.
    d.exp = static_cast<int>(x.exp10 / 2 + k - 1);
    if (d.exp > kMaxExponent)
        return Status::Overflow;
    if (d.exp < kMinExponent) {
        out = Number();
        return Status::Ok;
    }
    for (int i = k - 1; i >= low; --i)
        d.d[d.n++] = rev[i];
    Encode(d, out);
    return Status::Ok;
}

// Sum of two exact values.
Dec AddDec(const Dec& a, const Dec& b)
{
    if (a.coef == 0)
        return b;
    if (b.coef == 0)
        return a;
    // Both are brought to the smaller exponent, which only multiplies and so stays exact. 200 +
    // 1.5 is 2 * 10^2 and 150 * 10^-2: aligned at -2 they add as 20000 + 150 = 20150, or 201.5.
    std::int64_t e = std::min(a.exp10, b.exp10);
    BigInt ca = a.coef * Pow10(a.exp10 - e);
    BigInt cb = b.coef * Pow10(b.exp10 - e);
    Dec r;
    r.exp10 = e;
    if (a.neg == b.neg) {
        r.neg = a.neg;
        r.coef = ca + cb;
    } else if (ca >= cb) {
        // The smaller magnitude is always taken from the larger, so the coefficient never goes
        // negative and the sign is that of the larger operand.
        r.neg = a.neg;
        r.coef = ca - cb;
    } else {
        r.neg = b.neg;
        r.coef = cb - ca;
    }
    if (r.coef == 0)
        r.neg = false;
    return r;
}

// ---- Exact fast path. Operands of up to 18 base-100 digits whose exact sum
// or product has at most 37 decimal digits are computed in 128 bits. Such a
// result always fits the format (20 base-100 digits hold any 38 digits), so
// it is encoded without rounding: the same bytes the big-integer path gives.

using U128 = unsigned __int128;

// Shared by the additions, multiplications and conversions that have a short route. It is a plain
// bool without synchronisation, so it must not be changed while another thread is using these
// functions.
bool g_fast_paths = true;

constexpr int kFastPairs = 18;  // operand digits: coefficient < 10^36
// Two aligned operands below 10^36 add up to less than 2 * 10^36, which stays under the 10^37 that
// EncodeExact accepts.
constexpr int kFastDigits = 36;  // most digits of an aligned operand

// k may be at most 38, because 10^39 no longer fits in 128 bits.
U128 Pow10U128(int k)
{
    U128 p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
}

const U128* Pow10Table()
{
    static const auto table = [] {
        struct T {
            U128 v[39];
        } t{};
        for (int i = 0; i <= 38; ++i)
            t.v[i] = Pow10U128(i);
        return t;
    }();
    return table.v;
}

// The coefficient of d (at most kFastPairs digits) and its power of ten.
U128 Coefficient(const Digits& d, std::int64_t& exp10)
{
    // Builds the value from two 64-bit halves, the last nine pairs in lo and up to nine earlier
    // ones in hi. With 11 pairs, hi takes two and is scaled by 10^18. More than 18 pairs would
    // overflow hi, so callers check the count first.
    std::uint64_t hi = 0, lo = 0;
    int split = d.n > 9 ? d.n - 9 : 0;
    for (int i = 0; i < split; ++i)
        hi = hi * 100 + d.d[i];
    for (int i = split; i < d.n; ++i)
        lo = lo * 100 + d.d[i];
    exp10 = 2 * (static_cast<std::int64_t>(d.exp) - d.n + 1);
    return static_cast<U128>(hi) * Pow10Table()[2 * (d.n - split)] + lo;
}

int DecimalDigits128(U128 c)
{
    int k = 1;
    if (c >> 64 == 0) {
        for (std::uint64_t v = static_cast<std::uint64_t>(c); v >= 10; v /= 10)
            ++k;
        return k;
    }
    // Any c here is at least 2^64, which has 20 digits, so the search can begin at 19 instead of
    // 1.
    const U128* p = Pow10Table();
    k = 19;
    while (k <= 38 && c >= p[k])
        ++k;
    return k;
}

// Encodes neg * c * 10^exp10 exactly; c < 10^37.
Status EncodeExact(bool neg, U128 c, std::int64_t exp10, Number& out)
{
    if (c == 0) {
        out = Number();
        return Status::Ok;
    }
    // The bound on c matters here: below 10^37 it can take one more factor of ten and still fit in
    // 128 bits. The result has at most 38 digits at an even exponent, that is 19 pairs, so nothing
    // has to be rounded off.
    if (exp10 % 2 != 0) {
        c *= 10;
        exp10 -= 1;
    }
    std::uint8_t rev[24];
    int k = 0;
    const U128 chunk = 10000000000000000ULL;  // 10^16: eight pairs
    // Splits off 10^16 at a time until the rest fits a 64-bit word, where division is cheaper.
    // Starting below 10^38 this takes at most two passes, and the total never exceeds 19 pairs,
    // within rev.
    while (c >> 64 != 0) {
        std::uint64_t w = static_cast<std::uint64_t>(c % chunk);
        c /= chunk;
        for (int j = 0; j < 8; ++j) {
            rev[k++] = static_cast<std::uint8_t>(w % 100);
            w /= 100;
        }
    }
    for (std::uint64_t w = static_cast<std::uint64_t>(c); w != 0; w /= 100)
        rev[k++] = static_cast<std::uint8_t>(w % 100);
    while (rev[k - 1] == 0)
        --k;
    int low = 0;
    while (rev[low] == 0)
        ++low;
    Digits d;
    d.neg = neg;
    std::int64_t e = exp10 / 2 + k - 1;
    // The same range rule as in Round. 1E100 * 1E100 would need exponent 100 and overflows; 1E-100
    // * 1E-100 becomes zero with Status::Ok.
    if (e > kMaxExponent)
        return Status::Overflow;
    if (e < kMinExponent) {
        out = Number();
        return Status::Ok;
    }
    d.exp = static_cast<int>(e);
    for (int i = k - 1; i >= low; --i)
        d.d[d.n++] = rev[i];
    Encode(d, out);
    return Status::Ok;
}

// a + b (b negated when negate_b) in 128 bits; false when the operands are
// too wide for it.
bool FastAdd(const Digits& a, const Digits& b, bool negate_b, Number& out, Status& status)
{
    // A false return means nothing has been written and the caller must take the big-integer
    // route. A true return is final, even when status holds Overflow.
    if (!g_fast_paths || a.n > kFastPairs || b.n > kFastPairs)
        return false;
    std::int64_t ea, eb;
    U128 ca = Coefficient(a, ea), cb = Coefficient(b, eb);
    bool na = a.neg, nb = b.neg != negate_b;
    // The exponent computed for a zero has no meaning, so zeros stay out of the alignment. 0 - 5
    // returns b with its sign turned; 0 - 0 still gives plain zero, because EncodeExact tests the
    // coefficient before it uses the sign.
    if (a.n == 0) {
        status = EncodeExact(nb, cb, eb, out);
        return true;
    }
    if (b.n == 0) {
        status = EncodeExact(na, ca, ea, out);
        return true;
    }
    std::int64_t e = std::min(ea, eb);
    std::int64_t sa = ea - e, sb = eb - e;
    // Checked before scaling, so neither product can overflow and both table indexes stay in
    // range. 1E40 + 1 would need 1 + 40 digits for the first operand, so it is left to the
    // big-integer route.
    if (DecimalDigits128(ca) + sa > kFastDigits || DecimalDigits128(cb) + sb > kFastDigits)
        return false;
    ca *= Pow10Table()[sa];
    cb *= Pow10Table()[sb];
    if (na == nb)
        status = EncodeExact(na, ca + cb, e, out);
    else if (ca >= cb)
        status = EncodeExact(na, ca - cb, e, out);
    else
        status = EncodeExact(nb, cb - ca, e, out);
    return true;
}

// With at most 18 pairs in both operands together, the product is below 100^18 = 10^36, so it fits
// 128 bits and meets the limit of EncodeExact.
bool FastMul(const Digits& a, const Digits& b, Number& out, Status& status)
{
    if (!g_fast_paths || a.n + b.n > kFastPairs)
        return false;
    std::int64_t ea, eb;
    U128 ca = Coefficient(a, ea), cb = Coefficient(b, eb);
    status = EncodeExact(a.neg != b.neg, ca * cb, ea + eb, out);
    return true;
}

// Text of a valid number as its significant decimal digits and the position
// of the decimal point: value = 0.<digits> * 10^point.
void ToDecimalDigits(const Digits& d, std::string& digits, int& point)
{
    // Writes two characters per pair and trims one zero at each end if present; more can't occur,
    // since the outer pairs are nonzero. 3.14 gives "0314" with point 2, then "314" with point 1.
    // The number must not be zero, or front() would be called on an empty string.
    digits.clear();
    for (int i = 0; i < d.n; ++i) {
        digits += static_cast<char>('0' + d.d[i] / 10);
        digits += static_cast<char>('0' + d.d[i] % 10);
    }
    point = 2 * (d.exp + 1);
    if (digits.front() == '0') {
        digits.erase(0, 1);
        point -= 1;
    }
    if (digits.back() == '0')
        digits.pop_back();
}

Dec FromFloat(const Float60& f)
{
    // The decimal float's scientific text, read back exactly.
    std::string text = f.str(62, std::ios_base::scientific);
    Dec x;
    std::size_t e = text.find('e');
    std::string mant = text.substr(0, e);
    // The exponent in the text belongs to the first digit, so the digits after the point are
    // subtracted from it. "-1.25e+01" gives coefficient 125 and 1 - 2 = -1, which is -12.5.
    std::int64_t exp10 = e == std::string::npos ? 0 : std::stoll(text.substr(e + 1));
    x.neg = !mant.empty() && mant[0] == '-';
    std::string digits;
    std::int64_t frac = 0;
    bool after = false;
    for (char c : mant) {
        if (c == '.')
            after = true;
        else if (c >= '0' && c <= '9') {
            digits += c;
            if (after)
                ++frac;
        }
    }
    x.coef = BigInt(digits.empty() ? "0" : digits);
    x.exp10 = exp10 - frac;
    if (x.coef == 0)
        x.neg = false;
    return x;
}

// Goes through decimal text so that no binary rounding creeps in; the digits of a Number fit well
// within the 60 that Float60 carries.
Float60 ToFloat(const Digits& d)
{
    if (d.n == 0)
        return Float60(0);
    std::string digits;
    int point;
    ToDecimalDigits(d, digits, point);
    std::string text = (d.neg ? "-0." : "0.") + digits + "e" + std::to_string(point);
    return Float60(text);
}

}  // namespace

const char* StatusName(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::Overflow: return "overflow";
    case Status::Conversion: return "conversion error";
    case Status::DivideByZero: return "division by zero";
    case Status::Domain: return "argument outside the function's domain";
    }
    return "unknown status";
}

Status FromBytes(const std::uint8_t* bytes, std::size_t length, Number& out)
{
    // The length must be checked before the copy, because n.bytes is a fixed array. The bytes are
    // then decoded only to validate them, and out receives them unchanged.
    if (bytes == nullptr || length == 0 || length > kMaxLength)
        return Status::Conversion;
    Number n;
    std::memcpy(n.bytes, bytes, length);
    n.length = static_cast<std::uint32_t>(length);
    Digits d;
    if (!Decode(n, d))
        return Status::Conversion;
    out = n;
    return Status::Ok;
}

namespace detail {
void SetFastPaths(bool on)
{
    g_fast_paths = on;
}
}  // namespace detail

bool IsZero(const Number& n)
{
    return n.length == 1 && n.bytes[0] == kZeroByte;
}

Status FromInt64(std::int64_t value, Number& out)
{
    // The negation is done in unsigned arithmetic, since the lowest int64 has no positive
    // counterpart: it yields 2^63 here without signed overflow.
    std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    Digits d;
    FromMagnitude(mag, value < 0, d);
    Encode(d, out);
    return Status::Ok;
}

Status FromUInt64(std::uint64_t value, Number& out)
{
    Digits d;
    FromMagnitude(value, false, d);
    Encode(d, out);
    return Status::Ok;
}

namespace {

// The integer part of n (truncated toward zero) as sign and magnitude; false
// when the magnitude does not fit in 64 bits or n is not a number.
Status IntegerPart(const Number& n, bool& neg, std::uint64_t& mag)
{
    Digits d;
    if (!Decode(n, d))
        return Status::Conversion;
    neg = d.neg;
    mag = 0;
    if (d.n == 0 || d.exp < 0) {
        neg = false;  // |n| < 1 truncates to zero
        return Status::Ok;
    }
    if (d.exp >= 10)
        return Status::Overflow;  // >= 1E20
    // Ten pairs can reach 10^20 - 1, beyond 64 bits, so the sum is built wider and compared
    // afterwards.
    unsigned __int128 v = 0;
    // Stops at the units pair, which drops the fraction, and supplies the zero pairs that the
    // format leaves out. 12345.67 (digits 1, 23, 45, 67, exponent 2) gives 12345, and 50000 (digit
    // 5, exponent 2) gives 5, 0, 0.
    for (int p = 0; p <= d.exp; ++p)
        v = v * 100 + (p < d.n ? d.d[p] : 0);
    if (v > std::numeric_limits<std::uint64_t>::max())
        return Status::Overflow;
    mag = static_cast<std::uint64_t>(v);
    if (mag == 0)
        neg = false;
    return Status::Ok;
}

template <typename T>
Status ToSigned(const Number& n, T& out)
{
    bool neg;
    std::uint64_t mag;
    if (Status s = IntegerPart(n, neg, mag); s != Status::Ok)
        return s;
    using U = std::make_unsigned_t<T>;
    // Negative values may go one further than positive ones: for 32 bits the limit is 2147483648
    // instead of 2147483647. As the fraction is already gone, -2147483648.9 is still accepted.
    U limit = neg ? static_cast<U>(static_cast<U>(std::numeric_limits<T>::max()) + 1)
                  : static_cast<U>(std::numeric_limits<T>::max());
    if (mag > limit)
        return Status::Overflow;
    out = neg ? static_cast<T>(0 - static_cast<U>(mag)) : static_cast<T>(mag);
    return Status::Ok;
}

template <typename T>
Status ToUnsigned(const Number& n, T& out)
{
    bool neg;
    std::uint64_t mag;
    if (Status s = IntegerPart(n, neg, mag); s != Status::Ok)
        return s;
    // -0.5 passes as 0, because IntegerPart clears the sign of anything that truncates to zero,
    // whereas -1 is an overflow.
    if (neg || mag > std::numeric_limits<T>::max())
        return Status::Overflow;
    out = static_cast<T>(mag);
    return Status::Ok;
}

}  // namespace

Status ToInt32(const Number& n, std::int32_t& out)
{
    return ToSigned(n, out);
}
Status ToUInt32(const Number& n, std::uint32_t& out)
{
    return ToUnsigned(n, out);
}
Status ToInt64(const Number& n, std::int64_t& out)
{
    return ToSigned(n, out);
}
Status ToUInt64(const Number& n, std::uint64_t& out)
{
    return ToUnsigned(n, out);
}

// Reads a native integer of 1, 2, 4 or 8 bytes. A sign_flag of 2 means signed and 0 unsigned;
// other flags or sizes give Status::Conversion. The value is copied with memcpy, so source need
// not be aligned. The byte 0xFF becomes -1 when signed and 255 when unsigned.
Status FromInteger(const void* source, std::size_t size, int sign_flag, Number& out)
{
    if (source == nullptr || (sign_flag != 0 && sign_flag != 2))
        return Status::Conversion;
    const bool is_signed = sign_flag == 2;
    switch (size) {
    case 1: {
        std::uint8_t v;
        std::memcpy(&v, source, 1);
        return is_signed ? FromInt64(static_cast<std::int8_t>(v), out) : FromUInt64(v, out);
    }
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, source, 2);
        return is_signed ? FromInt64(static_cast<std::int16_t>(v), out) : FromUInt64(v, out);
    }
    case 4: {
        std::uint32_t v;
        std::memcpy(&v, source, 4);
        return is_signed ? FromInt64(static_cast<std::int32_t>(v), out) : FromUInt64(v, out);
    }
    case 8: {
        std::uint64_t v;
        std::memcpy(&v, source, 8);
        return is_signed ? FromInt64(static_cast<std::int64_t>(v), out) : FromUInt64(v, out);
    }
    default: return Status::Conversion;
    }
}

Status ToInteger(const Number& n, void* target, std::size_t size, int sign_flag)
{
    if (target == nullptr || (sign_flag != 0 && sign_flag != 2))
        return Status::Conversion;
    const bool is_signed = sign_flag == 2;
    // Writes to target only when the status is Ok, so a failed conversion leaves the caller's
    // memory alone.
    auto store = [&](auto value, Status s) {
        if (s == Status::Ok)
            std::memcpy(target, &value, sizeof value);
        return s;
    };
    switch (size) {
    case 1: {
        std::int64_t v = 0;
        std::uint64_t u = 0;
        Status s = is_signed ? ToInt64(n, v) : ToUInt64(n, u);
        // There is no 8-bit converter, so the value is fetched in 64 bits and narrowed only after
        // this check: 300 for an unsigned byte is an overflow instead of 44.
        if (s == Status::Ok && (is_signed ? (v < INT8_MIN || v > INT8_MAX) : u > UINT8_MAX))
            s = Status::Overflow;
        return is_signed ? store(static_cast<std::int8_t>(v), s) : store(static_cast<std::uint8_t>(u), s);
    }
    case 2: {
        std::int64_t v = 0;
        std::uint64_t u = 0;
        Status s = is_signed ? ToInt64(n, v) : ToUInt64(n, u);
        if (s == Status::Ok && (is_signed ? (v < INT16_MIN || v > INT16_MAX) : u > UINT16_MAX))
            s = Status::Overflow;
        return is_signed ? store(static_cast<std::int16_t>(v), s) : store(static_cast<std::uint16_t>(u), s);
    }
    case 4: {
        std::int32_t v = 0;
        std::uint32_t u = 0;
        return is_signed ? store(v, ToInt32(n, v)) : store(u, ToUInt32(n, u));
    }
    case 8: {
        std::int64_t v = 0;
        std::uint64_t u = 0;
        return is_signed ? store(v, ToInt64(n, v)) : store(u, ToUInt64(n, u));
    }
    default: return Status::Conversion;
    }
}

Status FromText(std::string_view text, Number& out)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        neg = text[i++] == '-';

    // Significant digits: at most 45 are kept, the rest only decide rounding.
    constexpr std::size_t kKeep = 45;
    std::string digits;
    bool sticky = false, any = false, point = false;
    std::int64_t exp10 = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (point)
                return Status::Conversion;
            point = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros are not stored; after the point they only lower the exponent, so 0.05
            // becomes digit 5 with exp10 = -2. This also keeps digits from starting with 0, which
            // the BigInt constructor would read as octal.
            if (digits.empty() && c == '0') {
                if (point)
                    --exp10;
            } else if (digits.size() < kKeep) {
                digits += c;
                if (point)
                    --exp10;
            } else {
                // A dropped digit before the point still counts as a place, so the exponent rises
                // by one; after the point it changes nothing but sticky.
                sticky = sticky || c != '0';
                if (!point)
                    ++exp10;
            }
        } else {
            break;
        }
    }
    // Empty or blank text, a lone sign and a lone point all end here. "5." and ".5" are accepted.
    if (!any)
        return Status::Conversion;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return Status::Conversion;
        ++i;
        bool eneg = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            eneg = text[i++] == '-';
        if (i == text.size())
            return Status::Conversion;
        std::int64_t e = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return Status::Conversion;
            // Once e has seven digits it stops growing, which prevents overflow on long exponents.
            // The characters that follow are still checked to be digits.
            if (e < 1000000)
                e = e * 10 + (text[i] - '0');  // far beyond the range either way
        }
        exp10 += eneg ? -e : e;
    }
    if (digits.empty()) {
        out = Number();
        return Status::Ok;
    }
    // Up to 36 digits at a moderate exponent (every figure a column holds)
    // need no rounding and fit 128 bits: encoded directly, the bytes the
    // rounding path gives, without its big integer.
    if (g_fast_paths && digits.size() <= static_cast<std::size_t>(kFastDigits) && exp10 >= -100 && exp10 <= 80) {
        // c stays below 10^36, within the limit of EncodeExact. With the exponent between -100 and
        // 80, a nonzero value lies between 1E-100 and 1E+116, so neither end of the format's range
        // can be reached.
        U128 c = 0;
        for (char d : digits)
            c = c * 10 + static_cast<unsigned>(d - '0');
        return EncodeExact(neg, c, exp10, out);
    }
    if (sticky) {
        // A nonzero digit beyond the kept ones: one more digit 1 rounds the same.
        digits += '1';
        exp10 -= 1;
    }
    Dec x;
    x.neg = neg;
    x.exp10 = exp10;
    x.coef = BigInt(digits);
    return Round(std::move(x), out);
}

// Each format character, 9 or 0, is one place for the integer part. A number whose integer part
// fits is written plainly, otherwise in scientific form. area counts one character more than the
// text needs. On failure out is not changed.
Status ToText(const Number& n, std::string_view format, std::size_t area, std::string& out)
{
    // One pass over the format (every number shown goes through here).
    if (format.empty() || std::any_of(format.begin(), format.end(), [](char c) { return c != '9' && c != '0'; }))
        return Status::Conversion;
    Digits d;
    if (!Decode(n, d))
        return Status::Conversion;
    const int positions = static_cast<int>(format.size());
    const std::size_t first_zero = format.find('0');
    // Everything from the first 0 onward must be shown, padded with zeros if needed: "99900" has 5
    // positions and at least 5 - 3 = 2 integer digits.
    const int min_int = first_zero == std::string_view::npos ? 0 : positions - static_cast<int>(first_zero);

    // A whole number below 10^18 that the format shows in full: its digits
    // as one integer.
    if (g_fast_paths && d.n > 0 && d.exp <= 8 && d.exp >= d.n - 1) {
        std::uint64_t v = 0;
        for (int i = 0; i <= d.exp; ++i)
            v = v * 100 + (i < d.n ? d.d[i] : 0);
        char buf[24];
        char* first = buf;
        if (d.neg)
            *first++ = '-';
        char* end = std::to_chars(first, buf + sizeof buf, v).ptr;
        // The sign doesn't use up a position, but it does count toward area below. If the number
        // needs padding, has too many digits or is too long, the general code after this block
        // handles it.
        const int k = static_cast<int>(end - first);
        if (k <= positions && k >= min_int && static_cast<std::size_t>(end - buf) + 1 <= area) {
            out.assign(buf, static_cast<std::size_t>(end - buf));
            return Status::Ok;
        }
    }
    std::string text;
    if (d.n == 0) {
        text.assign(static_cast<std::size_t>(std::max(min_int, 1)), '0');
        if (text.size() + 1 > area)
            return Status::Conversion;
        out = std::move(text);
        return Status::Ok;
    }
    std::string digits;
    int point;
    ToDecimalDigits(d, digits, point);
    const int len = static_cast<int>(digits.size());

    // point is the count of integer digits, zero or negative for values below 1. 1234.5 with "999"
    // has point 4 > 3 and is written as 1.2345E+03.
    if (point <= positions) {
        if (d.neg)
            text += '-';
        int int_digits = std::max(point, 0);
        if (int_digits < min_int)
            text.append(static_cast<std::size_t>(min_int - int_digits), '0');
        if (point > 0) {
            text.append(digits, 0, static_cast<std::size_t>(std::min(point, len)));
            if (point > len)
                text.append(static_cast<std::size_t>(point - len), '0');
        }
        // For 0.05 the digits are "5" and point is -1, so one zero goes between the point and the
        // 5. The result is "0.05" if the format asks for an integer digit and ".05" if not.
        if (point < len) {
            text += '.';
            if (point < 0)
                text.append(static_cast<std::size_t>(-point), '0');
            text.append(digits, static_cast<std::size_t>(std::max(point, 0)), std::string::npos);
        }
        if (text.size() + 1 <= area) {
            out = std::move(text);
            return Status::Ok;
        }
        // The plain form was too long for area, so its partial text is discarded and the
        // scientific form is tried. That form keeps all digits; if it doesn't fit either, the call
        // fails instead of shortening the number.
        text.clear();
    }
    if (d.neg)
        text += '-';
    text += digits[0];
    if (len > 1) {
        text += '.';
        text.append(digits, 1, std::string::npos);
    }
    int e = point - 1;
    text += e < 0 ? "E-" : "E+";
    if (std::abs(e) < 10)
        text += '0';
    text += std::to_string(std::abs(e));
    if (text.size() + 1 > area)
        return Status::Conversion;
    out = std::move(text);
    return Status::Ok;
}

// A number that can't be decoded or shown gives an empty string, so callers who need the reason
// must use the other overload.
std::string ToText(const Number& n)
{
    std::string text;
    if (ToText(n, kTextFormat, kTextArea, text) != Status::Ok)
        text.clear();
    return text;
}

Status FromDouble(double value, Number& out)
{
    if (!std::isfinite(value))
        return Status::Conversion;
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back as the same double, so
    // 0.1 becomes exactly 0.1 and not its long binary expansion. Magnitudes outside the format
    // follow FromText: 1e300 overflows and 1e-300 becomes zero.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    assert(res.ec == std::errc());
    return FromText(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), out);
}

Status ToDouble(const Number& n, double& out)
{
    Digits d;
    if (!Decode(n, d))
        return Status::Conversion;
    if (d.n == 0) {
        out = 0.0;
        return Status::Ok;
    }
    // A coefficient of at most 2^53 and a power of ten up to 10^22 are exact
    // doubles: one multiplication or division rounds them correctly, as
    // reading the digits' text does.
    if (g_fast_paths && d.n <= 8) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        std::uint64_t c = 0;
        for (int i = 0; i < d.n; ++i)
            c = c * 100 + d.d[i];
        const int exp10 = 2 * (d.exp - d.n + 1);
        if (c <= (std::uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
            // 3.14 has c = 314 and exp10 = -2 and is computed as 314 / 100. Multiplying by 0.01
            // would round twice, as 0.01 is not an exact double. Eight pairs can exceed 2^53,
            // hence the check on c as well.
            const double v =
                exp10 >= 0 ? static_cast<double>(c) * kPow10[exp10] : static_cast<double>(c) / kPow10[-exp10];
            out = d.neg ? -v : v;
            return Status::Ok;
        }
    }
    std::string digits;
    int point;
    ToDecimalDigits(d, digits, point);
    std::string text = (d.neg ? "-" : "") + digits + "e" + std::to_string(point - static_cast<int>(digits.size()));
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc())
        return Status::Conversion;  // cannot happen within the range
    out = v;
    return Status::Ok;
}

Status Add(const Number& a, const Number& b, Number& result)
{
    // Both operands are decoded into local copies before result is written, so result may be the
    // same object as a or b. Increment relies on this.
    Digits da, db;
    if (!Decode(a, da) || !Decode(b, db))
        return Status::Conversion;
    Status status;
    if (FastAdd(da, db, false, result, status))
        return status;
    return Round(AddDec(ToDec(da), ToDec(db)), result);
}

Status Sub(const Number& a, const Number& b, Number& result)
{
    Digits da, db;
    if (!Decode(a, da) || !Decode(b, db))
        return Status::Conversion;
    Status status;
    if (FastAdd(da, db, true, result, status))
        return status;
    Dec nb = ToDec(db);
    // Turning the sign of a zero is harmless here, because AddDec and Round test the coefficient
    // first.
    nb.neg = !nb.neg;
    return Round(AddDec(ToDec(da), nb), result);
}

Status Mul(const Number& a, const Number& b, Number& result)
{
    Digits da, db;
    if (!Decode(a, da) || !Decode(b, db))
        return Status::Conversion;
    if (da.n == 0 || db.n == 0) {
        result = Number();
        return Status::Ok;
    }
    Status status;
    if (FastMul(da, db, result, status))
        return status;
    // The product is kept in full and rounded only once, in Round; rounding the operands or a
    // partial product would lose correct results.
    Dec x = ToDec(da), y = ToDec(db);
    Dec r;
    r.neg = x.neg != y.neg;
    r.exp10 = x.exp10 + y.exp10;
    r.coef = x.coef * y.coef;
    return Round(std::move(r), result);
}

namespace {

// Decodes the operands of a division into x and y. Returns true, with the
// answer in status (and a zero result for a zero dividend), when no division
// is needed: an operand that does not decode, a zero divisor or a zero
// dividend.
bool DivisionAnswered(const Number& a, const Number& b, Number& result, Status& status, Dec& x, Dec& y)
{
    Digits da, db;
    if (!Decode(a, da) || !Decode(b, db)) {
        status = Status::Conversion;
        return true;
    }
    // The divisor is tested before the dividend, so 0 / 0 reports DivideByZero instead of
    // returning zero.
    if (db.n == 0) {
        status = Status::DivideByZero;
        return true;
    }
    if (da.n == 0) {
        result = Number();
        status = Status::Ok;
        return true;
    }
    x = ToDec(da);
    y = ToDec(db);
    return false;
}

}  // namespace

Status Div(const Number& a, const Number& b, Number& result)
{
    Dec x, y;
    Status status;
    if (DivisionAnswered(a, b, result, status, x, y))
        return status;
    // Scale the dividend so that the quotient has at least 42 digits: two more
    // than the format keeps, so that the remainder only has to break ties.
    std::int64_t k = std::max<std::int64_t>(0, 42 + DecimalDigits(y.coef) - DecimalDigits(x.coef));
    BigInt q, rem;
    // For 1 / 3, k is 42 and the division is 10^42 / 3, giving 42 threes and remainder 1. Taking k
    // off the exponent below restores the scale.
    mp::divide_qr(x.coef * Pow10(k), y.coef, q, rem);
    Dec r;
    r.neg = x.neg != y.neg;
    r.exp10 = x.exp10 - k - y.exp10;
    r.coef = std::move(q);
    if (rem != 0) {
        r.coef = r.coef * 10 + 1;  // the true quotient lies above: round as such
        r.exp10 -= 1;
    }
    return Round(std::move(r), result);
}

Status Mod(const Number& a, const Number& b, Number& result)
{
    Dec x, y;
    Status status;
    if (DivisionAnswered(a, b, result, status, x, y))
        return status;
    std::int64_t e = std::min(x.exp10, y.exp10);
    Dec r;
    r.neg = x.neg;
    r.exp10 = e;
    // At a common exponent the integer remainder is exact: 5.5 mod 2 is 550 % 200 = 150 at 10^-2,
    // or 1.5. The sign comes from the dividend alone, so -7 mod 3 is -1 and 7 mod -3 is 1.
    r.coef = (x.coef * Pow10(x.exp10 - e)) % (y.coef * Pow10(y.exp10 - e));
    if (r.coef == 0)
        r.neg = false;
    return Round(std::move(r), result);
}

Status Increment(Number& n)
{
    Number one;
    FromInt64(1, one);
    // Passes n as both operand and result. Beyond the format's precision the one is rounded away,
    // so 1E+100 stays as it is.
    return Add(n, one, n);
}

Status Negate(const Number& a, Number& result)
{
    Digits d;
    if (!Decode(a, d))
        return Status::Conversion;
    // Zero has a single, unsigned form, so its sign is never turned.
    if (d.n != 0)
        d.neg = !d.neg;
    Encode(d, result);
    return Status::Ok;
}

Status Exp(const Number& x, Number& result)
{
    Digits d;
    if (!Decode(x, d))
        return Status::Conversion;
    if (d.n == 0)
        return FromInt64(1, result);
    // e^x leaves the range near x = 290.1 and underflows near x = -299.4: from
    // |x| >= 10000 on the answer is known without computing it.
    if (d.exp >= 2) {
        // Exponent 2 means a leading digit times 100^2. Smaller arguments are computed even when
        // the result can't be stored, and Round then returns the overflow or the zero.
        if (d.neg) {
            result = Number();
            return Status::Ok;
        }
        return Status::Overflow;
    }
    return Round(FromFloat(mp::exp(ToFloat(d))), result);
}

Status Ln(const Number& x, Number& result)
{
    Digits d;
    if (!Decode(x, d))
        return Status::Conversion;
    if (d.n == 0 || d.neg)
        return Status::Domain;
    return Round(FromFloat(mp::log(ToFloat(d))), result);
}

Status Log(const Number& base, const Number& x, Number& result)
{
    Digits db, dx;
    if (!Decode(base, db) || !Decode(x, dx))
        return Status::Conversion;
    if (db.n == 0 || db.neg || dx.n == 0 || dx.neg)
        return Status::Domain;
    // ln 1 is zero and would be the divisor below. Bases between 0 and 1 are allowed: the
    // logarithm of 8 to base 0.5 is -3.
    if (db.n == 1 && db.exp == 0 && db.d[0] == 1)
        return Status::Domain;  // base 1
    return Round(FromFloat(mp::log(ToFloat(dx)) / mp::log(ToFloat(db))), result);
}

int Compare(const Number& a, const Number& b)
{
    // The lengths are capped so that a Number with a damaged length can't make memcmp read past
    // the array.
    std::uint32_t la = std::min<std::uint32_t>(a.length, kMaxLength);
    std::uint32_t lb = std::min<std::uint32_t>(b.length, kMaxLength);
    // The format sorts bytewise in numeric order, so nothing is decoded and invalid numbers are
    // not detected. Negative first bytes lie below 0x80 and larger exponents have larger bytes,
    // reversed for negatives.
    int c = std::memcmp(a.bytes, b.bytes, std::min(la, lb));
    if (c != 0)
        return c < 0 ? -1 : 1;
    // Reached when one number is a prefix of the other; the longer one has further digits and is
    // larger, as with 1 (C1 02) and 1.5 (C1 02 33). Negative numbers are decided earlier by their
    // terminator.
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

}  // namespace basis35

// ze_number_t over the platform's decimal number library: each failure of
// the library becomes the foundation's numbered exception.
#include "ze_number.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "basis35_number.h"
#include "zeex_exception.h"
#include "zest_string.h"

// Holds one decimal number in a heap record and routes the arithmetic through the basis35 calls.
// Operands are first decoded by Value(), which accepts two storage forms: a length kept apart from
// the bytes, or length 0 with the count in the first byte. Binary() computes into a fresh result,
// Assign() copies such a result back over this object, and most operators just choose an operation
// and convert the right operand. Check() turns a failing status into an exception. Cmp(),
// Buffer(), Length() and SetLength() work on the raw record without decoding it.
struct ze_number_t::Record {
    basis35::Number number;  // 22 bytes and the length in use

    // The number as the library reads it: the counted form (length 0, the
    // first byte the length) is unpacked; bytes that are no number throw
    // ZEEX_NumberConversion.
    basis35::Number Value() const;
};

namespace {

// These travel as plain int through Binary() and Assign(). A new one needs a case in Binary(): its
// switch has no default, so an unmatched value would return the result as it was constructed.
enum Op { kAdd, kSub, kMul, kDiv, kMod, kLog };

// n (checked bytes of the format, platform/basis35/README.md) as a 64-bit
// integer when it is one exactly, read from its bytes: the base-100 digits
// d1..dk of exponent E stand for d1 * 100^E + ... + dk * 100^(E-k+1), so
// the number is whole when k <= E + 1, and within 64 bits only when E < 10.
bool Whole64(const basis35::Number& n, std::int64_t* out)
{
    const std::uint8_t* b = n.bytes;
    // Zero is the single byte 0x80. It must be caught here, because the exponent formula below
    // would give 0x80 - 0xC1 = -65 and refuse it.
    if (n.length == 1 && b[0] == 0x80) {
        *out = 0;
        return true;
    }
    const bool negative = b[0] < 0x80;
    // Negative exponents run downwards from 0x3E and positive ones upwards from 0xC1: 0xC2 and
    // 0x3D both give exponent 1.
    const int exponent = negative ? 0x3E - b[0] : b[0] - 0xC1;
    // A negative number ends with its terminator byte.
    const int digits = static_cast<int>(n.length) - (negative ? 2 : 1);
    // 1.5 is C1 02 33: two digits with exponent 0, so digits 2 > 1 and it is refused as not whole.
    if (exponent < 0 || exponent > 9 || digits < 1 || digits > exponent + 1)
        return false;
    // Ten base-100 digits reach 100^10 - 1, which is more than 64 bits hold, so the sum is built
    // in 128 bits and compared with the limit afterwards.
    unsigned __int128 magnitude = 0;
    for (int i = 1; i <= exponent + 1; ++i) {
        // Trailing zero digits are not stored and are supplied here: 100 is C2 02, giving 1 and
        // then 1 * 100 + 0. A positive digit is stored plus 1, a negative one as 101 minus the
        // digit.
        const unsigned d = i > digits ? 0u : negative ? 101u - b[i] : b[i] - 1u;
        magnitude = magnitude * 100 + d;
    }
    // The negative side reaches one further, to 2^63. For that value magnitude - 1 still fits, and
    // negating it and then subtracting 1 gives INT64_MIN without signed overflow.
    const auto limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    *out = negative ? static_cast<std::int64_t>(-static_cast<std::int64_t>(magnitude - 1) - 1)
                    : static_cast<std::int64_t>(magnitude);
    return true;
}

// Throws the exception that stands for a failed library call.
void Check(basis35::Status status, bool to_integer = false)
{
    // Only Overflow depends on to_integer. Division by zero and domain errors share one exception
    // with malformed input, so a catcher cannot tell them apart by type.
    switch (status) {
    case basis35::Status::Ok: return;
    case basis35::Status::Overflow:
        if (to_integer)
            throw ZEEX_IntegerOverflow();
        throw ZEEX_NumberOverflow();
    case basis35::Status::Conversion:
    case basis35::Status::DivideByZero:
    case basis35::Status::Domain: throw ZEEX_NumberConversion();
    }
    // Reached only by a status outside the cases above, which therefore cannot pass for success.
    throw ZEEX_NumberConversion();
}

}  // namespace

ze_number_t::ze_number_t() : m_rec(std::make_unique<Record>()) { }

ze_number_t::ze_number_t(const long& value) : m_rec(std::make_unique<Record>())
{
    // 0 makes no library call and keeps the default record, the same state the default constructor
    // leaves.
    if (value != 0)
        Check(basis35::FromInt64(value, m_rec->number));
}

ze_number_t::ze_number_t(const double& value) : m_rec(std::make_unique<Record>())
{
    Check(basis35::FromDouble(value, m_rec->number));
}

ze_number_t::ze_number_t(const ZEST_String& text) : m_rec(std::make_unique<Record>())
{
    Check(basis35::FromText(text.View(), m_rec->number));
}

// Copies the record itself, so the two numbers never share bytes. Nothing is decoded: a counted
// form stays counted in the copy.
ze_number_t::ze_number_t(const ze_number_t& other) : m_rec(std::make_unique<Record>(*other.m_rec)) { }

ze_number_t::~ze_number_t() = default;

ze_number_t& ze_number_t::operator=(const ze_number_t& other)
{
    if (this != &other)
        *m_rec = *other.m_rec;
    return *this;
}

ze_number_t& ze_number_t::operator=(const long& value)
{
    // The new value is built aside and stored only after Check() passes, so a throw leaves the old
    // value. The other converting assignments do the same.
    basis35::Number n;
    if (value != 0)
        Check(basis35::FromInt64(value, n));
    m_rec->number = n;
    return *this;
}

ze_number_t& ze_number_t::operator=(const unsigned long& value)
{
    basis35::Number n;
    if (value != 0)
        Check(basis35::FromUInt64(value, n));
    m_rec->number = n;
    return *this;
}

ze_number_t& ze_number_t::operator=(const double& value)
{
    basis35::Number n;
    Check(basis35::FromDouble(value, n));
    m_rec->number = n;
    return *this;
}

ze_number_t& ze_number_t::operator=(const ZEST_String& text)
{
    basis35::Number n;
    Check(basis35::FromText(text.View(), n));
    m_rec->number = n;
    return *this;
}

basis35::Number ze_number_t::Record::Value() const
{
    const basis35::Number& n = number;
    // The bytes may have been written through Buffer() and the length set by SetLength(), so they
    // are checked at each read rather than once on entry.
    if (n.length != 0) {
        basis35::Number checked;
        Check(basis35::FromBytes(n.bytes, n.length, checked));
        return checked;
    }
    basis35::Number unpacked;
    // Counted form: 02 C1 06 has count 2 and the number bytes C1 06, which is 5.
    std::size_t len = n.bytes[0];
    // The count byte takes one of the kBufferLen bytes, so at most kBufferLen - 1 remain; a larger
    // count would read past the buffer.
    if (len == 0 || len > ze_number_t::kBufferLen - 1)
        throw ZEEX_NumberConversion();
    Check(basis35::FromBytes(n.bytes + 1, len, unpacked));
    return unpacked;
}

ze_number_t::operator long() const
{
    // The conversion goes through 32 bits even where long is wider, so 3000000000 does not fit.
    // Whole() covers the 64-bit range.
    std::int32_t v = 0;
    Check(basis35::ToInt32(m_rec->Value(), v), true);
    return v;
}

ze_number_t::operator unsigned long() const
{
    std::uint32_t v = 0;
    Check(basis35::ToUInt32(m_rec->Value(), v), true);
    return v;
}

// Returns false, leaving *out untouched, for a fraction or a value beyond 64 bits. Malformed bytes
// still throw, from Value().
bool ze_number_t::Whole(long long* out) const
{
    std::int64_t v = 0;
    if (!Whole64(m_rec->Value(), &v))
        return false;
    *out = v;
    return true;
}

ze_number_t::operator double() const
{
    double v = 0;
    Check(basis35::ToDouble(m_rec->Value(), v));
    return v;
}

ze_number_t::operator ZEST_String() const
{
    return Text();
}

ZEST_String ze_number_t::Text() const
{
    const basis35::Number n = m_rec->Value();
    // A whole number within 64 bits is its decimal integer, as the plain
    // text form writes it.
    if (std::int64_t v = 0; Whole64(n, &v)) {
        // The longest result, INT64_MIN, takes 20 characters. to_chars writes no terminator, so
        // the text is bounded by end.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        return ZEST_String(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    std::string text;
    Check(basis35::ToText(n, basis35::kTextFormat, basis35::kTextArea, text));
    return ZEST_String(std::string_view(text));
}

ze_number_t ze_number_t::Binary(const ze_number_t& n, int op) const
{
    // Both operands are decoded into local copies before the operation, so malformed bytes in
    // either one throw before anything is computed.
    basis35::Number a = m_rec->Value(), b = n.m_rec->Value();
    ze_number_t result;
    basis35::Number& r = result.m_rec->number;
    switch (op) {
    case kAdd: Check(basis35::Add(a, b, r)); break;
    case kSub: Check(basis35::Sub(a, b, r)); break;
    case kMul: Check(basis35::Mul(a, b, r)); break;
    case kDiv: Check(basis35::Div(a, b, r)); break;
    case kMod: Check(basis35::Mod(a, b, r)); break;
    // The library takes the base first, so the operands are swapped: x.Log(base) passes base, then
    // x.
    case kLog: Check(basis35::Log(b, a, r)); break;
    }
    return result;
}

ze_number_t& ze_number_t::Assign(const ze_number_t& n, int op)
{
    // Computed from copies, so that a += a sees its operand unchanged; this
    // changes only when the operation succeeds.
    ze_number_t result = Binary(n, op);
    *m_rec = *result.m_rec;
    return *this;
}

ze_number_t ze_number_t::operator+(const ze_number_t& n) const
{
    return Binary(n, kAdd);
}
ze_number_t ze_number_t::operator+(const long& n) const
{
    return Binary(ze_number_t(n), kAdd);
}
// The double is converted first, so a failed conversion throws before the addition is tried. The
// other double overloads work the same way.
ze_number_t ze_number_t::operator+(const double& n) const
{
    return Binary(ze_number_t(n), kAdd);
}
ze_number_t ze_number_t::operator-(const ze_number_t& n) const
{
    return Binary(n, kSub);
}
ze_number_t ze_number_t::operator-(const long& n) const
{
    return Binary(ze_number_t(n), kSub);
}
ze_number_t ze_number_t::operator-(const double& n) const
{
    return Binary(ze_number_t(n), kSub);
}
ze_number_t ze_number_t::operator*(const ze_number_t& n) const
{
    return Binary(n, kMul);
}
ze_number_t ze_number_t::operator*(const long& n) const
{
    return Binary(ze_number_t(n), kMul);
}
ze_number_t ze_number_t::operator*(const double& n) const
{
    return Binary(ze_number_t(n), kMul);
}
ze_number_t ze_number_t::operator/(const ze_number_t& n) const
{
    return Binary(n, kDiv);
}
ze_number_t ze_number_t::operator/(const long& n) const
{
    return Binary(ze_number_t(n), kDiv);
}
ze_number_t ze_number_t::operator/(const double& n) const
{
    return Binary(ze_number_t(n), kDiv);
}
ze_number_t ze_number_t::operator%(const ze_number_t& n) const
{
    return Binary(n, kMod);
}
ze_number_t ze_number_t::operator%(const long& n) const
{
    return Binary(ze_number_t(n), kMod);
}
ze_number_t ze_number_t::operator%(const double& n) const
{
    return Binary(ze_number_t(n), kMod);
}

ze_number_t& ze_number_t::operator+=(const ze_number_t& n)
{
    return Assign(n, kAdd);
}
ze_number_t& ze_number_t::operator+=(const long& n)
{
    return Assign(ze_number_t(n), kAdd);
}
ze_number_t& ze_number_t::operator+=(const double& n)
{
    return Assign(ze_number_t(n), kAdd);
}
ze_number_t& ze_number_t::operator-=(const ze_number_t& n)
{
    return Assign(n, kSub);
}
ze_number_t& ze_number_t::operator-=(const long& n)
{
    return Assign(ze_number_t(n), kSub);
}
ze_number_t& ze_number_t::operator-=(const double& n)
{
    return Assign(ze_number_t(n), kSub);
}
ze_number_t& ze_number_t::operator*=(const ze_number_t& n)
{
    return Assign(n, kMul);
}
ze_number_t& ze_number_t::operator*=(const long& n)
{
    return Assign(ze_number_t(n), kMul);
}
ze_number_t& ze_number_t::operator*=(const double& n)
{
    return Assign(ze_number_t(n), kMul);
}
ze_number_t& ze_number_t::operator/=(const ze_number_t& n)
{
    return Assign(n, kDiv);
}
// Dividing by 0 yields the DivideByZero status, thrown as ZEEX_NumberConversion before Assign()
// copies anything, so this object keeps its value.
ze_number_t& ze_number_t::operator/=(const long& n)
{
    return Assign(ze_number_t(n), kDiv);
}
ze_number_t& ze_number_t::operator/=(const double& n)
{
    return Assign(ze_number_t(n), kDiv);
}
ze_number_t& ze_number_t::operator%=(const ze_number_t& n)
{
    return Assign(n, kMod);
}
ze_number_t& ze_number_t::operator%=(const long& n)
{
    return Assign(ze_number_t(n), kMod);
}
ze_number_t& ze_number_t::operator%=(const double& n)
{
    return Assign(ze_number_t(n), kMod);
}

ze_number_t& ze_number_t::operator++()
{
    // Incremented in a decoded copy, so a failure leaves the record as it was; success also turns
    // a counted form into the plain one.
    basis35::Number n = m_rec->Value();
    Check(basis35::Increment(n));
    m_rec->number = n;
    return *this;
}

ze_number_t& ze_number_t::operator--()
{
    // The L suffix matters: a plain int 1 would be ambiguous between the long and double
    // constructors.
    return Assign(ze_number_t(1L), kSub);
}

ze_number_t ze_number_t::operator+() const
{
    return *this;
}

ze_number_t ze_number_t::operator-() const
{
    ze_number_t result;
    Check(basis35::Negate(m_rec->Value(), result.m_rec->number));
    return result;
}

ze_number_t ze_number_t::Exp() const
{
    ze_number_t result;
    Check(basis35::Exp(m_rec->Value(), result.m_rec->number));
    return result;
}

ze_number_t ze_number_t::Ln() const
{
    ze_number_t result;
    Check(basis35::Ln(m_rec->Value(), result.m_rec->number));
    return result;
}

ze_number_t ze_number_t::Log(const ze_number_t& base) const
{
    return Binary(base, kLog);
}
ze_number_t ze_number_t::Log(const long& base) const
{
    return Binary(ze_number_t(base), kLog);
}
ze_number_t ze_number_t::Log(const double& base) const
{
    return Binary(ze_number_t(base), kLog);
}

// Byte order matches numeric order in this format: 5 (C1 06) sorts below 100 (C2 02) by its first
// byte, and since negative digits are stored inverted, -50 (3E 33) sorts below -5 (3E 60). Nothing
// is validated, so malformed bytes are compared as they stand and do not throw.
int ze_number_t::Cmp(const ze_number_t& n) const
{
    // A byte comparison of the two encodings; the counted form is unpacked.
    auto bytes = [](const basis35::Number& rec, const unsigned char*& p, std::size_t& len) {
        if (rec.length != 0) {
            p = rec.bytes;
            // Lengths are clamped so that a wrong one cannot lead memcmp past the buffer.
            len = rec.length > kBufferLen ? kBufferLen : rec.length;
        } else {
            p = rec.bytes + 1;
            len = rec.bytes[0] > kBufferLen - 1 ? kBufferLen - 1 : rec.bytes[0];
        }
    };
    const unsigned char *pa, *pb;
    std::size_t la, lb;
    bytes(m_rec->number, pa, la);
    bytes(n.m_rec->number, pb, lb);
    int c = std::memcmp(pa, pb, la < lb ? la : lb);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // With equal leading bytes the longer number is greater: 1 is C1 02 and 1.5 is C1 02 33.
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Gives direct write access to the record. The caller must also set a matching length with
// SetLength(); the bytes are not checked until the next Value().
unsigned char* ze_number_t::Buffer()
{
    return m_rec->number.bytes;
}

const unsigned char* ze_number_t::Buffer() const
{
    return m_rec->number.bytes;
}

unsigned long ze_number_t::Length() const
{
    return m_rec->number.length;
}

// Length 0 does not mean empty: it declares the counted form, with the count in the first byte.
// Longer lengths are cut to kBufferLen.
void ze_number_t::SetLength(unsigned long length)
{
    m_rec->number.length = static_cast<std::uint32_t>(length > kBufferLen ? kBufferLen : length);
}

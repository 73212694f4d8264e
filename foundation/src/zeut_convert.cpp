// Text-to-number conversion and message signalling shared by the typed
// values, the utilities and the file functions.
#include "zeut_convert.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace zeut_detail {
namespace {

// Bytes of text without trailing white space.
std::size_t TrimmedLength(const char* text)
{
    std::size_t n = std::strlen(text);
    // The cast keeps bytes above 127 from reaching isspace as negative values, for which its
    // behaviour is undefined.
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1])))
        --n;
    return n;
}

// Runs convert over a copy of text without its trailing white space.
template <typename T, typename Convert>
ParseResult Parse(const char* text, T& value, Convert convert)
{
    if (text == nullptr)
        return ParseResult::Empty;
    std::size_t n = TrimmedLength(text);
    std::size_t start = 0;
    while (start < n && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // value stays untouched here, so callers set their own default before the call.
    if (start == n)
        return ParseResult::Empty;
    char small[64];
    // Up to 63 bytes fit on the stack together with the terminator; from 64 on the copy comes from
    // malloc and must be freed below.
    char* copy = n < sizeof small ? small : static_cast<char*>(std::malloc(n + 1));
    if (copy == nullptr)
        throw ZEEX_VirtualMemoryError();
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    int saved = errno;
    // strtoll and strtod set errno on failure but do not reset it on success, so an old ERANGE
    // would look like a new one.
    errno = 0;
    char* end = nullptr;
    ParseResult r = convert(copy, &end, value);
    // Only Ok is lowered to Invalid. An out-of-range number with characters after it, such as
    // "99999999999x", stays Range.
    if (r == ParseResult::Ok && (end == copy || *end != '\0'))
        r = ParseResult::Invalid;
    errno = saved;
    if (copy != small)
        std::free(copy);
    return r;
}

}  // namespace

ParseResult ParseInt32(const char* text, int32_t& value)
{
    return Parse(text, value, [](const char* p, char** end, int32_t& out) {
        long long v = std::strtoll(p, end, 10);
        bool range = errno == ERANGE;
        // strtoll reports ERANGE only beyond 64 bits, so the 32-bit limits need their own test:
        // 3000000000 becomes 2147483647 with Range.
        if (v > INT32_MAX) {
            v = INT32_MAX;
            range = true;
        } else if (v < INT32_MIN) {
            v = INT32_MIN;
            range = true;
        }
        out = static_cast<int32_t>(v);
        if (*end == p)
            return ParseResult::Invalid;
        return range ? ParseResult::Range : ParseResult::Ok;
    });
}

ParseResult ParseDouble(const char* text, double& value)
{
    return Parse(text, value, [](const char* p, char** end, double& out) {
        out = std::strtod(p, end);
        if (*end == p)
            return ParseResult::Invalid;
        return errno == ERANGE ? ParseResult::Range : ParseResult::Ok;
    });
}

int64_t TruncateChecked(double v, double lo, double hi)
{
    double t = std::trunc(v);
    // Written as a negated test because each comparison with NaN is false, which makes NaN throw
    // too.
    if (!(t >= lo && t <= hi))
        throw ZEEX_IntegerOverflow();
    return static_cast<int64_t>(t);
}

double Hundredths(double x)
{
    double v = x * 100.0;
    double r = std::nearbyint(v);
    // The tolerance is relative above 1 and absolute below. For 2.567 the product is about 256.7,
    // which is 0.3 away from 257, so it is truncated to 256.
    if (std::fabs(v - r) <= 1e-9 * std::fmax(1.0, std::fabs(v)))
        return r;
    return std::trunc(v);
}

}  // namespace zeut_detail

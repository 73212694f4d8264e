// Private helpers of the foundation library: text-to-number conversion with
// the outcomes the typed values and the utilities tell apart, and signalling
// a numbered message with arguments.
#pragma once

#include <cstdint>

class ZEST_String;
class ZEST_Arg;

namespace zeut_detail {

enum class ParseResult {
    Ok,  // the whole text was a number in range
    Empty,  // nothing but white space
    Range,  // a number outside the range (value clamped)
    Invalid,  // no number, or characters after it (value: what was read)
};

// Converts text (trailing white space ignored, leading white space and a sign
// accepted) in base 10. value receives the result in every case but Empty.
// errno is left as it was.
ParseResult ParseInt32(const char* text, int32_t& value);
ParseResult ParseDouble(const char* text, double& value);

// Truncates v toward zero; a value outside [lo, hi] or not a number throws
// ZEEX_IntegerOverflow.
int64_t TruncateChecked(double v, double lo, double hi);

// x * 100 as a whole number of hundredths, truncated toward zero, where a
// product that misses a whole number only by the rounding of binary floating
// point (1.15 * 100 = 114.99999999999999) counts as that number. The integer
// kind with two decimals and the database stream both scale this way.
double Hundredths(double x);

}  // namespace zeut_detail

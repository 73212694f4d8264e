// The registers of the definition files' tree walk (zess_tree_walk.h).
#include "zess_tree_walk.h"

#include <cstdio>
#include <limits>

#include "zeex_signal.h"
#include "zess_msgids.h"

namespace {

// The number as written, for the message that refuses it.
[[noreturn]] void OutOfRange(double value, double max)
{
    char number[64];
    char limit[64];
    std::snprintf(number, sizeof number, "%.15g", value);
    std::snprintf(limit, sizeof limit, "%.15g", max);
    zeex_signal_throw(ZESS_MSG_NUMBER_RANGE, number, limit);
}

}  // namespace

void ZESS_Registers::Take(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT:
        integer = static_cast<uint32_t>(leaf->int_value);
        real = static_cast<double>(integer);
        break;
    case ZEPR_LEAF_FLOAT:
        real = leaf->float_value;
        // Beyond the long range the readers refuse the number anyway.
        integer = real < 9.2e18 ? static_cast<long>(real) : std::numeric_limits<long>::max();
        break;
    case ZEPR_LEAF_STRING: text.Copy(*leaf->string_value); break;
    default: break;
    }
}

void ZESS_Registers::Truth(bool value)
{
    text.Copy(value ? "TRUE" : "FALSE");
    integer = value ? 1 : 0;
}

long ZESS_Registers::Int32(long max) const
{
    if (real > static_cast<double>(max))
        OutOfRange(real, static_cast<double>(max));
    return integer;
}

int32_t ZESS_Registers::Hundredths() const
{
    const double max = std::numeric_limits<int32_t>::max() / 100.0;
    if (real * 100 > std::numeric_limits<int32_t>::max())
        OutOfRange(real, max);
    return static_cast<int32_t>(real * 100);
}

long ZESS_Registers::Int64() const
{
    // 2^63 itself is the first double beyond the range.
    if (real >= 9223372036854775808.0)
        OutOfRange(real, 9223372036854775807.0);
    return static_cast<long>(real);
}

// The flag-set word: its operators on named bits, the explicit way in and
// out of its numeric form, and the forms it refuses to compile.
#include "zefs_flagset.h"

#include <sstream>
#include <type_traits>

#include <gtest/gtest.h>

// kC is the top bit of a uint32_t, so a word that lost or sign-extended it on the way would fail
// the comparisons below.
enum class FlagSetTestBit : uint32_t { kA = 0x1, kB = 0x40, kC = 0x80000000u };
template <>
inline constexpr bool ZEFS_FLAG_BITS<FlagSetTestBit> = true;
// Its kA has the same value, 0x1, as the other enum's kA, so only the type can keep the two sets
// apart.
enum class FlagSetOtherBit : uint32_t { kA = 0x1 };
template <>
inline constexpr bool ZEFS_FLAG_BITS<FlagSetOtherBit> = true;

namespace {

using Word = ZEFS_FlagSet<FlagSetTestBit>;
using Other = ZEFS_FlagSet<FlagSetOtherBit>;
using enum FlagSetTestBit;

// The requires-expression turns an ill-formed a | b into false instead of a compile error, which
// lets the assertions below state what must not compile.
template <class A, class B>
concept Combinable = requires(A a, B b)
{
    a | b;
};

static_assert(!std::is_convertible_v<long, Word>);
static_assert(!std::is_convertible_v<Word, long>);
static_assert(!std::is_convertible_v<FlagSetTestBit, long>);
static_assert(!std::is_convertible_v<Other, Word>);
static_assert(!std::is_convertible_v<FlagSetOtherBit, Word>);
static_assert(!Combinable<Word, int>);
static_assert(!Combinable<FlagSetTestBit, int>);
static_assert(!Combinable<Word, Other>);
static_assert(!Combinable<FlagSetTestBit, FlagSetOtherBit>);
static_assert(Combinable<Word, FlagSetTestBit>);
static_assert(std::is_same_v<decltype(kA | kB), Word>);

TEST(FlagSetTest, OperatorsWorkOnTheWholeWordAndKeepTheTopBit)
{
    Word w = kA | kC;
    EXPECT_EQ(w.Word(), 0x80000001u);
    EXPECT_TRUE(w.Any(kA | kB));
    // w holds kA but not kB: enough for Any, not for All.
    EXPECT_FALSE(w.All(kA | kB));
    EXPECT_TRUE(w.All(kA | kC));
    EXPECT_FALSE(static_cast<bool>(w & kB));
    EXPECT_TRUE(static_cast<bool>(w & kC));
    w |= kB;
    // 0x80000041 without 0x1 leaves 0x80000040, which is kB | kC.
    w &= ~kA;
    EXPECT_EQ(w, kB | kC);
    EXPECT_EQ(Word::FromWord(w.Word()), w);
    EXPECT_EQ(Word(), Word::FromWord(0));
    EXPECT_EQ((kA ^ (kA | kB)), Word(kB));
    std::ostringstream out;
    // The second 12 shows that printing the word in hexadecimal leaves the stream in decimal;
    // otherwise it would come out as "c".
    out << 12 << ' ' << w << ' ' << 12;
    EXPECT_EQ(out.str(), "12 0x80000040 12");
}

}  // namespace

// ZEFS_FlagSet: a word of flag bits as a type of its own. Each flag word of
// the suite names its bits once, as the enumerators of a scoped enum of its
// own (brought into scope with `using enum`, so they read as plain names),
// marks that enum with ZEFS_FLAG_BITS and uses ZEFS_FlagSet<enum> as the
// word. A bit of one word cannot be handed to the setter of another and a
// bare number is refused; bits are combined with | & ^ ~. The word's numeric
// value (as a repository column or a file stores it) is reached only
// explicitly: FromWord makes a word of it, Word gives it back.
//
// Not for counts or codes: only for words whose bits are tested one by one.
#pragma once

#include <cstdint>
#include <ios>
#include <ostream>
#include <type_traits>

// True for the enums whose enumerators are the bits of a flag word.
template <class E>
inline constexpr bool ZEFS_FLAG_BITS = false;

template <class E>
concept ZEFS_FlagBits = std::is_enum_v<E> && ZEFS_FLAG_BITS<E>;

template <ZEFS_FlagBits E>
class ZEFS_FlagSet {
public:
    // The empty word.
    constexpr ZEFS_FlagSet() = default;
    // The word of one named bit (or named group of bits).
    constexpr ZEFS_FlagSet(E bits) : m_bits(static_cast<uint32_t>(bits)) { }

    // The word of these bits, for a word read from where it is stored.
    static constexpr ZEFS_FlagSet FromWord(uint32_t bits)
    {
        ZEFS_FlagSet w;
        w.m_bits = bits;
        return w;
    }
    // The word's bits, for where it is stored.
    constexpr uint32_t Word() const { return m_bits; }

    // True when any bit is set (for conditions: if (word & NAME)).
    constexpr explicit operator bool() const { return m_bits != 0; }
    // Any bit of mask set.
    constexpr bool Any(ZEFS_FlagSet mask) const { return (m_bits & mask.m_bits) != 0; }
    // Every bit of mask set.
    constexpr bool All(ZEFS_FlagSet mask) const { return (m_bits & mask.m_bits) == mask.m_bits; }

    friend constexpr ZEFS_FlagSet operator|(ZEFS_FlagSet a, ZEFS_FlagSet b) { return FromWord(a.m_bits | b.m_bits); }
    friend constexpr ZEFS_FlagSet operator&(ZEFS_FlagSet a, ZEFS_FlagSet b) { return FromWord(a.m_bits & b.m_bits); }
    friend constexpr ZEFS_FlagSet operator^(ZEFS_FlagSet a, ZEFS_FlagSet b) { return FromWord(a.m_bits ^ b.m_bits); }
    constexpr ZEFS_FlagSet operator~() const { return FromWord(~m_bits); }
    constexpr ZEFS_FlagSet& operator|=(ZEFS_FlagSet b)
    {
        m_bits |= b.m_bits;
        return *this;
    }
    constexpr ZEFS_FlagSet& operator&=(ZEFS_FlagSet b)
    {
        m_bits &= b.m_bits;
        return *this;
    }
    friend constexpr bool operator==(ZEFS_FlagSet a, ZEFS_FlagSet b) { return a.m_bits == b.m_bits; }
    // The word in hexadecimal ("0x1800"), for messages of tests and logs.
    friend std::ostream& operator<<(std::ostream& out, ZEFS_FlagSet w)
    {
        const std::ios_base::fmtflags was = out.flags();
        out << "0x" << std::hex << w.m_bits;
        out.flags(was);
        return out;
    }

private:
    uint32_t m_bits = 0;
};

// Named bits of one word combine into that word.
template <ZEFS_FlagBits E>
constexpr ZEFS_FlagSet<E> operator|(E a, E b)
{
    return ZEFS_FlagSet<E>(a) | ZEFS_FlagSet<E>(b);
}
template <ZEFS_FlagBits E>
constexpr ZEFS_FlagSet<E> operator&(E a, E b)
{
    return ZEFS_FlagSet<E>(a) & ZEFS_FlagSet<E>(b);
}
template <ZEFS_FlagBits E>
constexpr ZEFS_FlagSet<E> operator~(E a)
{
    return ~ZEFS_FlagSet<E>(a);
}

// ZEVA_Int, the 32-bit integer kind of the typed values. Besides plain
// numbers it carries most of the presentation logic of the repository's
// attributes, chosen by presentation bits of the flag word: true/false and
// enabled/disabled words, object kinds shown by their names, hundredths
// (the long holds the value times 100, shown with two decimals) and unsigned
// display.
#pragma once

#include "zeva_basetype.h"

// The missing value of a hundredths integer (-999.00).
constexpr int32_t ZEVA_MISSING_SCALE2 = -99900;

class ZEVA_Int : public ZEVABaseType {
public:
    explicit ZEVA_Int(int32_t value = 0);
    // Copies the value and the flag word; the copy is safe.
    ZEVA_Int(const ZEVA_Int& other);
    ~ZEVA_Int() override = default;

    // Copies the value (not the flag word); other must be an integer
    // (ZEEX_TypeMismatch). Self-assignment does nothing.
    ZEVA_Int& operator=(const ZEVA_Int& other);
    operator int32_t() const { return m_value; }

    ZEEL_Element* Clone() const override;
    // Plain: the value is -999. Hundredths: the value is -99900 (the raw
    // value is compared, so the check never needs the unsafe flag).
    int32_t IsMissing() const override;
    // Stores -999, or -99900 for hundredths (and sets the unsafe flag, as
    // the hundredths path always has); returns 1.
    int32_t SetMissing() override;
    std::size_t BufferSize() const override { return sizeof(int32_t); }
    std::size_t DataSize() const override { return sizeof(int32_t); }
    // The user's text, first rule that applies: true/false bit: the true
    // word (message 7134) for any nonzero value, else the false word (7135);
    // hundredths: missing text, or the value / 100 with two decimals; object
    // kind: the kind's display name; enabled/disabled bit: 7132 / 7133;
    // -999: the missing text (7130 with UseDefaulted, else 7131); unsigned
    // bit: the bits as unsigned; otherwise the decimal text. Returns out.
    ZEST_String& Display(ZEST_String& out) override;
    // True/false or enabled/disabled bit: 0 when the trimmed, upper-cased
    // text and one of the words "0", false (7135), disabled (7133) and no
    // (7137) agree over the shorter of their lengths (so an empty text gives
    // 0), else 1. Hundredths: the text as a floating number times 100,
    // truncated toward zero (12.5 gives 1250, 1.239 gives 123). Otherwise
    // Set of the text. A failure leaves the value unchanged.
    void Validate(const ZEST_String& text) override;
    // Validate, then checks the new value against min and max (-999: no
    // bound; for hundredths the bounds are scaled by 100 before comparing).
    // Outside: restores the old value, signals 7060 (min, max), 7061 (min)
    // or 7062 (max) with the unscaled bounds and throws ZEEX_Exception with
    // that status.
    void ValidateRange(const ZEST_String& text, int32_t min, int32_t max) override;
    void* Data() override { return &m_value; }

    // The value; the others need the unsafe flag (ZEEX_TypeMismatch): the
    // bits as unsigned, the low 16 or 8 bits, the value as double.
    int32_t Int() const override { return m_value; }
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override;
    // The decimal text of the value.
    ZEST_String& String(ZEST_String& out) const override;
    // The decimal text of n as unsigned (the value itself is not used).
    virtual ZEST_String& String(ZEST_String& out, uint32_t n) const;
    // ZEEX_TypeMismatch.
    ZEDT_Date& Date(ZEDT_Date& out) const override;

    using ZEVABaseType::Set;
    // ZEEX_TypeMismatch.
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    // Integer text: trailing blanks are ignored, leading white space and a
    // sign accepted. Outside the 32-bit range: signals 7038 with the text
    // and throws ZEEX_Exception 7038. Not a number, or characters after
    // it: ZEEX_TypeMismatch. The value is unchanged on failure.
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;
    // Needs the unsafe flag; truncated toward zero. A value outside the
    // 32-bit range (or not a number) throws ZEEX_IntegerOverflow (7034).
    void Set(double value, const char* fmt = nullptr) override;
    // Zero-extended.
    void Set(unsigned char value, const char* fmt = nullptr) override;
    // Sign-extended.
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    // Needs the unsafe flag; stores the bits.
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    // Other must be an integer (ZEEX_TypeMismatch); signed comparison.
    int32_t Compare(const ZEVABaseType& other) const override;

private:
    int32_t m_value;
};

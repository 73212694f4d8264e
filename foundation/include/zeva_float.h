// ZEVAFloat, the floating kind of the typed values: a double shown with a
// number of decimals held in bits 7 to 10 of the flag word.
#pragma once

#include "zeva_basetype.h"

class ZEVAFloat : public ZEVABaseType {
public:
    explicit ZEVAFloat(double value = 0.0);
    // Copies the value and the flag word; the copy is safe.
    ZEVAFloat(const ZEVAFloat& other);
    ~ZEVAFloat() override = default;

    // Copies the value; other must be floating (ZEEX_TypeMismatch).
    ZEVAFloat& operator=(const ZEVAFloat& other);
    operator double() const { return m_value; }
    // Decimals to display: bits 7 to 10 of the flag word (0 to 15).
    int32_t Precision() const;

    ZEEL_Element* Clone() const override;
    // The value is -999.0.
    int32_t IsMissing() const override;
    // Stores -999.0; returns 1.
    int32_t SetMissing() override;
    std::size_t BufferSize() const override { return sizeof(double); }
    std::size_t DataSize() const override { return sizeof(double); }
    // -999.0: the missing text (7130 with UseDefaulted, else 7131); else
    // String(out, Precision()), so no precision bits give six decimals.
    ZEST_String& Display(ZEST_String& out) override;
    // As Validate, comparing as doubles; restores the old value on failure
    // and throws 7060, 7061 or 7062 as ZEVA_Int::ValidateRange does.
    void ValidateRange(const ZEST_String& text, int32_t min, int32_t max) override;
    void* Data() override { return &m_value; }

    // All need the unsafe flag (ZEEX_TypeMismatch) and truncate toward zero;
    // a value that does not fit 32 bits (or is not a number) throws
    // ZEEX_IntegerOverflow (7034). UInt gives the bits of a negative value;
    // Short, UShort, Char and UChar give the low bits.
    int32_t Int() const override;
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override { return m_value; }
    // The value with six decimals ("%f").
    ZEST_String& String(ZEST_String& out) const override;
    // With n decimals; n = 0 is String(out).
    ZEST_String& String(ZEST_String& out, uint32_t n) const;
    // ZEEX_TypeMismatch.
    ZEDT_Date& Date(ZEDT_Date& out) const override;

    using ZEVABaseType::Set;
    // ZEEX_TypeMismatch.
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    // Floating text: trailing blanks are ignored. Out of range: signals
    // 7037 with the text and throws ZEEX_Exception 7037; not a number or
    // characters after it: ZEEX_TypeMismatch. Unchanged on failure.
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;
    // Every number is converted; none needs the unsafe flag.
    void Set(double value, const char* fmt = nullptr) override;
    void Set(unsigned char value, const char* fmt = nullptr) override;
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    // Other must be floating (ZEEX_TypeMismatch).
    int32_t Compare(const ZEVABaseType& other) const override;

private:
    double m_value;
};

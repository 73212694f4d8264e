// ZEVANumber, the decimal-number kind of the typed values: a ze_number_t in
// the database's number format, so that amounts keep every digit between the
// repository and the program.
#pragma once

#include "ze_number.h"
#include "zeva_basetype.h"

class ZEVANumber : public ZEVABaseType {
public:
    // The number 0 by default.
    ZEVANumber();
    explicit ZEVANumber(const ze_number_t& value);
    // Copies the number and the flag word; the copy is safe.
    ZEVANumber(const ZEVANumber& other);
    ~ZEVANumber() override;

    // Copies the number; other must be a decimal number (ZEEX_TypeMismatch).
    ZEVANumber& operator=(const ZEVANumber& other);
    // A copy of the number.
    operator ze_number_t() const { return m_value; }
    const ze_number_t& Number() const { return m_value; }

    ZEEL_Element* Clone() const override;
    // The number equals -999.
    int32_t IsMissing() const override;
    // Stores -999; returns 1.
    int32_t SetMissing() override;
    // 4, and Data() is the address of the ze_number_t object: a decimal has
    // no byte image of its own for the database layer, which converts it
    // through its text.
    std::size_t BufferSize() const override { return 4; }
    std::size_t DataSize() const override { return 4; }
    // -999: the missing text (7130 with UseDefaulted, else 7131); else the
    // number's text.
    ZEST_String& Display(ZEST_String& out) override;
    // Validate, then compares the number itself with min and max (-999: no
    // bound); outside: restores the old number, signals 7060 (min, max),
    // 7061 (min) or 7062 (max) and throws ZEEX_Exception with that status.
    void ValidateRange(const ZEST_String& text, int32_t min, int32_t max) override;
    void* Data() override { return &m_value; }

    // All need the unsafe flag (ZEEX_TypeMismatch). The number truncated
    // toward zero to a 32-bit integer (ZEEX_IntegerOverflow 7034 outside the
    // range of int32_t, of uint32_t for UInt and UShort and UChar), then the
    // low bits; Float gives the nearest double.
    int32_t Int() const override;
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override;
    // The number's text ("-12.5", "1.5E+40").
    ZEST_String& String(ZEST_String& out) const override;
    // ZEEX_TypeMismatch.
    ZEDT_Date& Date(ZEDT_Date& out) const override;

    using ZEVABaseType::Set;
    // ZEEX_TypeMismatch.
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    // The number from text; text that is no number raises
    // ZEEX_NumberConversion (7056) and leaves the value.
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;
    // Every number converts; none needs the unsafe flag. A double beyond
    // the format's range raises ZEEX_NumberOverflow (7057).
    void Set(double value, const char* fmt = nullptr) override;
    void Set(unsigned char value, const char* fmt = nullptr) override;
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    // Other must be a decimal number (ZEEX_TypeMismatch); numeric order.
    int32_t Compare(const ZEVABaseType& other) const override;

private:
    ze_number_t m_value;
};

// ze_number_t: a decimal number kept in the database's own variable-length
// number format (up to 22 bytes, zero the single byte 0x80), so that values
// travel between the repository and the program without rounding through
// binary floating point. A plain value type: every object owns its record.
// The arithmetic is the platform's decimal number library (platform/basis35):
// results are exact, then rounded to 38-40 significant digits.
//
// Failures throw the foundation's numbered exceptions, each signalling its
// message: a result or source beyond the format's range ZEEX_NumberOverflow
// (7057); a number beyond the 32-bit integer range on conversion to long
// ZEEX_IntegerOverflow (7034); unreadable text, NaN, division by zero and a
// logarithm of a number <= 0 (or to a base <= 0 or 1) ZEEX_NumberConversion
// (7056). The number is unchanged after a failure.
#pragma once

#include <memory>

class ZEST_String;

class ze_number_t {
public:
    // Size of the number area and the length that BufferLen reports.
    static constexpr unsigned long kBufferLen = 22;

    // Zero (the byte 0x80, length 1), written without any arithmetic.
    ze_number_t();
    ze_number_t(const long& value);
    ze_number_t(const double& value);
    // Text such as "-12.50" or "1E-5" (the decimal point is '.').
    ze_number_t(const ZEST_String& text);
    ze_number_t(const ze_number_t& other);
    ~ze_number_t();

    ze_number_t& operator=(const ze_number_t& other);
    ze_number_t& operator=(const long& value);
    ze_number_t& operator=(const unsigned long& value);
    ze_number_t& operator=(const double& value);
    ze_number_t& operator=(const ZEST_String& text);

    // To a 32-bit integer, truncated toward zero; ZEEX_IntegerOverflow when
    // outside the range of int32_t (uint32_t for unsigned long).
    operator long() const;
    operator unsigned long() const;
    // The nearest double.
    operator double() const;
    // The text: plain up to 38 integer digits, "0.5", "-12.5", else in
    // scientific notation ("1.5E+40"); no trailing zeros.
    operator ZEST_String() const;
    ZEST_String Text() const;

    ze_number_t operator+(const ze_number_t& n) const;
    ze_number_t operator+(const long& n) const;
    ze_number_t operator+(const double& n) const;
    ze_number_t operator-(const ze_number_t& n) const;
    ze_number_t operator-(const long& n) const;
    ze_number_t operator-(const double& n) const;
    ze_number_t operator*(const ze_number_t& n) const;
    ze_number_t operator*(const long& n) const;
    ze_number_t operator*(const double& n) const;
    ze_number_t operator/(const ze_number_t& n) const;
    ze_number_t operator/(const long& n) const;
    ze_number_t operator/(const double& n) const;
    // Remainder with the sign of this: this - n * trunc(this / n).
    ze_number_t operator%(const ze_number_t& n) const;
    ze_number_t operator%(const long& n) const;
    ze_number_t operator%(const double& n) const;

    ze_number_t& operator+=(const ze_number_t& n);
    ze_number_t& operator+=(const long& n);
    ze_number_t& operator+=(const double& n);
    ze_number_t& operator-=(const ze_number_t& n);
    ze_number_t& operator-=(const long& n);
    ze_number_t& operator-=(const double& n);
    ze_number_t& operator*=(const ze_number_t& n);
    ze_number_t& operator*=(const long& n);
    ze_number_t& operator*=(const double& n);
    ze_number_t& operator/=(const ze_number_t& n);
    ze_number_t& operator/=(const long& n);
    ze_number_t& operator/=(const double& n);
    ze_number_t& operator%=(const ze_number_t& n);
    ze_number_t& operator%=(const long& n);
    ze_number_t& operator%=(const double& n);

    ze_number_t& operator++();
    ze_number_t& operator--();
    ze_number_t operator+() const;
    ze_number_t operator-() const;

    // The number as a 64-bit integer when it is one exactly (no fraction,
    // within the 64-bit range): true with the integer in *out; false (out
    // unchanged) otherwise. Works on the number's bytes: nothing is
    // allocated.
    bool Whole(long long* out) const;

    // e to the power of this; the natural logarithm; the logarithm to base.
    ze_number_t Exp() const;
    ze_number_t Ln() const;
    ze_number_t Log(const ze_number_t& base) const;
    ze_number_t Log(const long& base) const;
    ze_number_t Log(const double& base) const;

    // Comparisons, 1 or 0.
    int operator<(const ze_number_t& n) const { return Cmp(n) < 0; }
    int operator<=(const ze_number_t& n) const { return Cmp(n) <= 0; }
    int operator>(const ze_number_t& n) const { return Cmp(n) > 0; }
    int operator>=(const ze_number_t& n) const { return Cmp(n) >= 0; }
    int operator==(const ze_number_t& n) const { return Cmp(n) == 0; }
    int operator!=(const ze_number_t& n) const { return Cmp(n) != 0; }
    int operator<(const long& n) const { return Cmp(ze_number_t(n)) < 0; }
    int operator<=(const long& n) const { return Cmp(ze_number_t(n)) <= 0; }
    int operator>(const long& n) const { return Cmp(ze_number_t(n)) > 0; }
    int operator>=(const long& n) const { return Cmp(ze_number_t(n)) >= 0; }
    int operator==(const long& n) const { return Cmp(ze_number_t(n)) == 0; }
    int operator!=(const long& n) const { return Cmp(ze_number_t(n)) != 0; }
    int operator<(const double& n) const { return Cmp(ze_number_t(n)) < 0; }
    int operator<=(const double& n) const { return Cmp(ze_number_t(n)) <= 0; }
    int operator>(const double& n) const { return Cmp(ze_number_t(n)) > 0; }
    int operator>=(const double& n) const { return Cmp(ze_number_t(n)) >= 0; }
    int operator==(const double& n) const { return Cmp(ze_number_t(n)) == 0; }
    int operator!=(const double& n) const { return Cmp(ze_number_t(n)) != 0; }

    // The number area (kBufferLen bytes), for reading a number from the
    // database into it; set the length with SetLength afterwards.
    unsigned char* Buffer();
    const unsigned char* Buffer() const;
    // Always kBufferLen.
    unsigned long BufferLen() const { return kBufferLen; }
    // Number of bytes used. 0 marks the counted form: the first byte of the
    // area holds the length and the number's bytes follow it.
    unsigned long Length() const;
    void SetLength(unsigned long length);

private:
    struct Record;

    // Negative, 0 or positive as this is less than, equal to or greater than n.
    int Cmp(const ze_number_t& n) const;
    ze_number_t Binary(const ze_number_t& n, int op) const;
    ze_number_t& Assign(const ze_number_t& n, int op);

    std::unique_ptr<Record> m_rec;
};

// ZEVABaseType: the abstract typed value of the suite. Every attribute of a
// repository object, every column bound to or fetched from a statement and
// every value a rule variable holds is one of its kinds: ZEST_String (text),
// ZEDT_Date (date), ZEVA_Int, ZEVAFloat, ZEVANumber and ZEVA_RowId.
//
// A value carries a type flag word (which kind it is, and how it is shown) and
// an unsafe flag that, when set, allows narrowing conversions. The flag word
// is only ever ORed into: DataType(bits) never clears a bit.
//
// Conventions every kind follows:
// - Getters and setters that would narrow the value throw ZEEX_TypeMismatch
//   (status 7020) unless the unsafe flag is set; conversions that make no
//   sense for the kind always throw it (dates throw ZEEX_Error 7020).
// - Compare and assignment accept only a value of the same kind (tested on
//   the kind bits of both sides); otherwise ZEEX_TypeMismatch. The comparison
//   operators below go through Compare, so they throw the same.
// - The fmt argument of the Set family is a printf pattern that only text
//   values use; the other kinds ignore it (a date checks it).
// - A number is missing when it holds -999, a text when it holds "-999".
//   Display shows a missing value as message 7130 when UseDefaulted is set,
//   else as message 7131.
//
// Integer slots are 32 bits wide whatever the platform's long is.
// Kinds that override one Set overload should bring in the others with
// `using ZEVABaseType::Set;`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeel_element.h"

class ZEST_String;
class ZEDT_Date;
struct ze_rowid_t;

// Bits of the type flag word. The kind bits are exclusive.
enum : int32_t {
    ZEVA_K_INT = 0x1,
    ZEVA_K_FLOAT = 0x2,
    ZEVA_K_STRING = 0x4,
    ZEVA_K_DATE = 0x8,
    ZEVA_K_ROWID = 0x10,
    ZEVA_K_NUMBER = 0x20,
    ZEVA_K_KIND_MASK = 0x3F,
    ZEVA_K_USE_DEFAULTED = 0x40,  // missing shows as message 7130, not 7131
    ZEVA_K_TRUE_FALSE = 0x80,  // integer shown and typed as a true/false word
    ZEVA_K_ENABLE_DISABLE = 0x100,  // integer shown as enabled/disabled
    ZEVA_K_OBJTYPE = 0x200,  // integer holding an object kind
    ZEVA_K_SCALE2 = 0x400,  // integer holding hundredths
    ZEVA_K_UNSIGNED = 0x800,  // integer displayed as unsigned
    ZEVA_K_PRECISION_MASK = 0x780,  // on a floating value: decimals shown
    ZEVA_K_PRECISION_SHIFT = 7,
};

// The missing value of the numeric kinds (hundredths integers: -99900).
constexpr int32_t ZEVA_MISSING = -999;

class ZEVABaseType : public ZEEL_Element {
public:
    ~ZEVABaseType() override = default;

    // The type flag word.
    int32_t DataType() const { return m_type; }
    // ORs bits into the flag word and returns the new word.
    int32_t DataType(int32_t bits) { return m_type |= bits; }

    // The flag word ANDed with one bit: nonzero when the bit is set.
    int32_t IsInt() const { return m_type & ZEVA_K_INT; }
    int32_t IsFloat() const { return m_type & ZEVA_K_FLOAT; }
    int32_t IsString() const { return m_type & ZEVA_K_STRING; }
    int32_t IsDate() const { return m_type & ZEVA_K_DATE; }
    int32_t IsRowid() const { return m_type & ZEVA_K_ROWID; }
    int32_t IsNumber() const { return m_type & ZEVA_K_NUMBER; }
    int32_t UseDefaulted() const { return m_type & ZEVA_K_USE_DEFAULTED; }
    int32_t IsTrueFalse() const { return m_type & ZEVA_K_TRUE_FALSE; }
    int32_t IsEnableDisable() const { return m_type & ZEVA_K_ENABLE_DISABLE; }
    int32_t IsObjtype() const { return m_type & ZEVA_K_OBJTYPE; }
    int32_t IsScale2() const { return m_type & ZEVA_K_SCALE2; }

    // 1 when narrowing conversions are refused (the state after construction,
    // copy and Clone), 0 after SetUnsafe().
    int32_t IsSafe() const { return m_unsafe == 0 ? 1 : 0; }
    void SetSafe() { m_unsafe = 0; }
    void SetUnsafe() { m_unsafe = 1; }

    // Each calls Compare(other) once; they throw what Compare throws.
    bool operator==(const ZEVABaseType& other) const { return Compare(other) == 0; }
    bool operator!=(const ZEVABaseType& other) const { return Compare(other) != 0; }
    bool operator<(const ZEVABaseType& other) const { return Compare(other) == -1; }
    bool operator>(const ZEVABaseType& other) const { return Compare(other) == 1; }
    bool operator<=(const ZEVABaseType& other) const { return Compare(other) != 1; }
    bool operator>=(const ZEVABaseType& other) const { return Compare(other) != -1; }

    // New value of the same kind, flag word and value, unsafe flag cleared.
    ZEEL_Element* Clone() const override = 0;

    // Missing state: IsMissing nonzero when the value is the missing value;
    // SetMissing makes it so and returns 1.
    virtual int32_t IsMissing() const = 0;
    virtual int32_t SetMissing() = 0;

    // Bytes of the fetch buffer the database layer needs, and of the data.
    virtual std::size_t BufferSize() const = 0;
    virtual std::size_t DataSize() const = 0;

    // The user's text of the value (missing: message 7130 or 7131); returns out.
    virtual ZEST_String& Display(ZEST_String& out) = 0;
    // Parses typed-in text into the value. Base: Set(text, nullptr).
    virtual void Validate(const ZEST_String& text);
    // Parses text and checks it against the bounds (-999: no bound); on a
    // value outside them restores the old value and fails with 7060-7062.
    // Base: does nothing.
    virtual void ValidateRange(const ZEST_String& text, int32_t min, int32_t max);
    // Grows the data buffer to at least n bytes (n + DataSize() when add is
    // nonzero) and returns BufferSize(). Base: throws ZEEX_TypeMismatch.
    virtual std::size_t ExtendBuffer(std::size_t n, int32_t add);
    // Address of the value's data.
    virtual void* Data() = 0;
    // Buffer locking for in-place writes. Base: nothing; IsLocked 0.
    virtual void Lock();
    virtual void Unlock();
    virtual int32_t IsLocked() const;

    // Conversions to C scalars; narrowing ones need the unsafe flag.
    virtual int32_t Int() const = 0;
    virtual uint32_t UInt() const = 0;
    virtual short Short() const = 0;
    virtual unsigned short UShort() const = 0;
    virtual char Char() const = 0;
    virtual unsigned char UChar() const = 0;
    virtual double Float() const = 0;
    // Canonical text of the value into out; returns out.
    virtual ZEST_String& String(ZEST_String& out) const = 0;
    // The value as a date into out; returns out.
    virtual ZEDT_Date& Date(ZEDT_Date& out) const = 0;
    // The row id of a row-id value. Base: null.
    virtual ze_rowid_t* RowId();

    // Setters; fmt is a printf pattern that only text values use.
    // Base Set(row id): does nothing.
    virtual void Set(const ze_rowid_t* value, const char* fmt = nullptr);
    virtual void Set(const ZEDT_Date& value, const char* fmt = nullptr) = 0;
    virtual void Set(const ZEST_String& value, const char* fmt = nullptr) = 0;
    virtual void Set(double value, const char* fmt = nullptr) = 0;
    virtual void Set(unsigned char value, const char* fmt = nullptr) = 0;
    virtual void Set(char value, const char* fmt = nullptr) = 0;
    virtual void Set(unsigned short value, const char* fmt = nullptr) = 0;
    virtual void Set(short value, const char* fmt = nullptr) = 0;
    virtual void Set(uint32_t value, const char* fmt = nullptr) = 0;
    virtual void Set(int32_t value, const char* fmt = nullptr) = 0;

    // -1, 0 or 1; throws ZEEX_TypeMismatch for a value of another kind.
    virtual int32_t Compare(const ZEVABaseType& other) const = 0;

protected:
    // Sets the flag word; unsafe flag 0.
    explicit ZEVABaseType(int32_t type) : m_type(type) { }
    // Copies the flag word; the copy is safe.
    ZEVABaseType(const ZEVABaseType& other) : ZEEL_Element(other), m_type(other.m_type) { }
    // Copies nothing: the target keeps its flag word and unsafe flag; each
    // kind's own assignment copies the value.
    ZEVABaseType& operator=(const ZEVABaseType&) { return *this; }

    // Throws ZEEX_TypeMismatch unless both values carry the same kind bit.
    // For the kinds' Compare and assignment.
    void CheckSameKind(const ZEVABaseType& other) const;
    // Throws ZEEX_TypeMismatch unless the unsafe flag is set. For the kinds'
    // narrowing conversions.
    void CheckUnsafe() const;
    // Throws ZEEX_TypeMismatch (status 7020, signalled on the message stack).
    [[noreturn]] static void TypeMismatch();

private:
    int32_t m_type;
    int32_t m_unsafe = 0;
};

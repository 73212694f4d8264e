// ze_rowid_t, the database's row id, and ZEVA_RowId, the typed value that
// holds one. A row id is never missing, converts to nothing but its text and
// cannot be compared; the database layer fetches it and binds it back.
#pragma once

#include <cstdint>

#include "zeva_basetype.h"

// A row id as the database client fills it: sixteen bytes, read as eight
// unsigned 16-bit parts p0 .. p7 in memory order.
struct ze_rowid_t {
    uint16_t part[8];
};
static_assert(sizeof(ze_rowid_t) == 16, "a row id is sixteen bytes");

// Characters of a row id's text, without the terminator.
constexpr int ZEVA_ROWID_TEXT_LENGTH = 34;

// Writes the text of a row id into out (ZEVA_ROWID_TEXT_LENGTH characters and
// a terminator): p7 p6 p5 p4 p3 p2 "." p1 "." p0, each part four upper-case
// hexadecimal digits. Returns out.
char* ze_rowid_text(const ze_rowid_t& rowid, char (&out)[ZEVA_ROWID_TEXT_LENGTH + 1]);

class ZEVA_RowId : public ZEVABaseType {
public:
    // All sixteen bytes zero.
    ZEVA_RowId();
    // Copies the row id and the flag word; the copy is safe.
    ZEVA_RowId(const ZEVA_RowId& other);
    ~ZEVA_RowId() override = default;

    // Copies the row id; other must be a row id (ZEEX_TypeMismatch).
    ZEVA_RowId& operator=(const ZEVA_RowId& other);
    // Copies the sixteen bytes (null: nothing).
    ZEVA_RowId& operator=(const ze_rowid_t* rowid);
    // 0 when all sixteen bytes are zero, -1 otherwise.
    int32_t Is_empty() const;

    ZEEL_Element* Clone() const override;
    // Never missing: 0. SetMissing changes nothing and returns 1.
    int32_t IsMissing() const override { return 0; }
    int32_t SetMissing() override { return 1; }
    std::size_t BufferSize() const override { return sizeof(ze_rowid_t); }
    std::size_t DataSize() const override { return sizeof(ze_rowid_t); }
    // The row id's text.
    ZEST_String& Display(ZEST_String& out) override;
    void* Data() override { return &m_rowid; }

    // Every numeric and date conversion, every Set but the row id's, and
    // Compare (even with another row id) throw ZEEX_TypeMismatch.
    int32_t Int() const override;
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override;
    // The row id's text (ze_rowid_text) into out.
    ZEST_String& String(ZEST_String& out) const override;
    ZEDT_Date& Date(ZEDT_Date& out) const override;
    ze_rowid_t* RowId() override { return &m_rowid; }
    using ZEVABaseType::Set;
    // Copies the sixteen bytes (null: nothing); fmt is ignored.
    void Set(const ze_rowid_t* value, const char* fmt = nullptr) override;
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;
    void Set(double value, const char* fmt = nullptr) override;
    void Set(unsigned char value, const char* fmt = nullptr) override;
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    int32_t Compare(const ZEVABaseType& other) const override;

private:
    ze_rowid_t m_rowid;
};

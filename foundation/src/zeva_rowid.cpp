// ZEVA_RowId: the row-id kind of the typed values, and the row id's text.
#include "zeva_rowid.h"

#include <cstdio>
#include <cstring>

#include "zest_string.h"

// Turns a row id of eight 16-bit parts into fixed-width text and wraps such an id as a typed
// value. An id enters through a pointer, by Set or assignment, and String and Display give it out
// through ze_rowid_text. Numeric and date access, setting from text and Compare all end in
// TypeMismatch, which throws, so those bodies need no return.
char* ze_rowid_text(const ze_rowid_t& rowid, char (&out)[ZEVA_ROWID_TEXT_LENGTH + 1])
{
    const uint16_t* p = rowid.part;
    // Parts go out from 7 down to 0 as four hex digits each, with two points: 34 characters in
    // all. Because out is a reference to an array, sizeof gives the buffer size and not that of a
    // pointer.
    std::snprintf(out, sizeof out, "%04X%04X%04X%04X%04X%04X.%04X.%04X", unsigned(p[7]), unsigned(p[6]), unsigned(p[5]),
                  unsigned(p[4]), unsigned(p[3]), unsigned(p[2]), unsigned(p[1]), unsigned(p[0]));
    return out;
}

ZEVA_RowId::ZEVA_RowId() : ZEVABaseType(ZEVA_K_ROWID), m_rowid{} { }

ZEVA_RowId::ZEVA_RowId(const ZEVA_RowId& other) : ZEVABaseType(other), m_rowid(other.m_rowid) { }

ZEVA_RowId& ZEVA_RowId::operator=(const ZEVA_RowId& other)
{
    if (this == &other)
        return *this;
    CheckSameKind(other);
    m_rowid = other.m_rowid;
    return *this;
}

ZEVA_RowId& ZEVA_RowId::operator=(const ze_rowid_t* rowid)
{
    // A null pointer leaves the current id in place; it does not clear it.
    Set(rowid);
    return *this;
}

int32_t ZEVA_RowId::Is_empty() const
{
    static const ze_rowid_t zero{};
    // The result is 0 for an all-zero id and -1 for any other, so a plain truth test succeeds when
    // an id is present.
    return std::memcmp(&zero, &m_rowid, sizeof m_rowid) == 0 ? 0 : -1;
}

ZEEL_Element* ZEVA_RowId::Clone() const
{
    return new ZEVA_RowId(*this);
}

ZEST_String& ZEVA_RowId::Display(ZEST_String& out)
{
    return String(out);
}

int32_t ZEVA_RowId::Int() const
{
    TypeMismatch();
}

uint32_t ZEVA_RowId::UInt() const
{
    TypeMismatch();
}

short ZEVA_RowId::Short() const
{
    TypeMismatch();
}

unsigned short ZEVA_RowId::UShort() const
{
    TypeMismatch();
}

char ZEVA_RowId::Char() const
{
    TypeMismatch();
}

unsigned char ZEVA_RowId::UChar() const
{
    TypeMismatch();
}

double ZEVA_RowId::Float() const
{
    TypeMismatch();
}

ZEST_String& ZEVA_RowId::String(ZEST_String& out) const
{
    char text[ZEVA_ROWID_TEXT_LENGTH + 1];
    out = ze_rowid_text(m_rowid, text);
    return out;
}

ZEDT_Date& ZEVA_RowId::Date(ZEDT_Date&) const
{
    TypeMismatch();
}

void ZEVA_RowId::Set(const ze_rowid_t* value, const char*)
{
    if (value != nullptr)
        std::memcpy(&m_rowid, value, sizeof m_rowid);
}

void ZEVA_RowId::Set(const ZEDT_Date&, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(const ZEST_String&, const char*)
{
    // The text form goes one way: what String writes cannot be set back.
    TypeMismatch();
}

void ZEVA_RowId::Set(double, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(unsigned char, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(char, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(unsigned short, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(short, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(uint32_t, const char*)
{
    TypeMismatch();
}

void ZEVA_RowId::Set(int32_t, const char*)
{
    TypeMismatch();
}

int32_t ZEVA_RowId::Compare(const ZEVABaseType&) const
{
    // Row ids have no order here, so even a test for equality through Compare throws.
    TypeMismatch();
}

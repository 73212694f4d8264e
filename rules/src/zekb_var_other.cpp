// The non-numeric variables: texts (ZEKB_Str_c), dates (ZEKB_Date_c), row
// ids (ZEKB_RowId_c), handles (ZEKB_Handle_c) and structures
// (ZEKB_Struct_c).
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "zedt_date.h"
#include "zekb_cache.h"
#include "zekb_internal.h"
#include "zest_string.h"
#include "zeut_utility.h"
#include "zeva_rowid.h"

namespace {

// Hands out one of two shared objects from g_state, so a comparison allocates nothing. A caller
// that changed or freed the result would alter the outcome of later comparisons as well.
ZEKB_Var_c* Truth(bool holds)
{
    return holds ? zekb::g_state.m_true : zekb::g_state.m_false;
}

}  // namespace

// ===========================================================================
// ZEKB_Str_c

ZEKB_Str_c::ZEKB_Str_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef)
    : ZEKB_Var_c(parent, name, scope, sizeof(ZEST_String*), elements, is_typedef)
{
    m_datatype = ZEKB_DT_STRING;
    // A typedef describes a type and holds no values, so it gets no text objects.
    if (!is_typedef)
        Make_elements();
}

ZEKB_Str_c::ZEKB_Str_c() : ZEKB_Var_c(ZEKB_DT_STRING, sizeof(ZEST_String*))
{
    Make_elements();
}

ZEKB_Str_c::ZEKB_Str_c(const ZEST_String& value) : ZEKB_Var_c(ZEKB_DT_STRING, sizeof(ZEST_String*))
{
    Make_elements();
    Text().Copy(value.Text());
}

// The data block holds pointers, not texts: each element is a ZEST_String of its own on the heap.
// For three elements the loop creates three objects and stores their addresses in slots[0] to
// slots[2]. Without a block there is nothing to fill.
void ZEKB_Str_c::Make_elements()
{
    if (!m_permanent)
        return;
    auto** slots = reinterpret_cast<ZEST_String**>(m_permanent);
    try {
        for (long i = 0; i < m_data_elements; ++i)
            slots[i] = new ZEST_String;
    } catch (...) {
        // This runs when an allocation fails inside a constructor, where ~ZEKB_Str_c will not be
        // called, so the texts made so far must go here. The loop covers all slots, also the ones
        // not reached, and therefore needs a block that was zeroed beforehand; deleting null does
        // nothing.
        for (long i = 0; i < m_data_elements; ++i) {
            delete slots[i];
            slots[i] = nullptr;
        }
        throw;
    }
}

ZEKB_Str_c::~ZEKB_Str_c()
{
    // An alias works on the texts of its source, so only the owner may delete them. Without this
    // test the same text would be deleted twice.
    if ((m_flags & ZEKB_F_ALIAS) || !m_permanent)
        return;
    auto** slots = reinterpret_cast<ZEST_String**>(m_permanent);
    for (long i = 0; i < m_data_elements; ++i)
        delete slots[i];
}

ZEKB_Var_c* ZEKB_Str_c::Alias()
{
    return new ZEKB_Str_c(this, ZEKB_ALIAS);
}

void ZEKB_Str_c::Set(ZEKB_Var_c* value)
{
    // A text variable gives direct access to its own text; any other type has to be written out
    // into a buffer that lives until the copy is done.
    if (value->Is_string()) {
        Text().Copy(value->String().Text());
    } else {
        ZEST_String buffer;
        Text().Copy(value->String(buffer).Text());
    }
}

void ZEKB_Str_c::Set(double value)
{
    ZEST_String text;
    // Numbers are kept with two decimals: 3.14159 is stored as "3.14", and a later Float() can
    // only get that rounded value back.
    text.Set(value, "%.2f");
    Text().Copy(text.Text());
}

void ZEKB_Str_c::Set(unsigned long value)
{
    ZEST_String text;
    text.Set(value, "%lu");
    Text().Copy(text.Text());
}

void ZEKB_Str_c::Set(long value)
{
    ZEST_String text;
    text.Set(value, "%ld");
    Text().Copy(text.Text());
}

void ZEKB_Str_c::Set(const ZEST_String& value)
{
    Text().Copy(value.Text());
}
void ZEKB_Str_c::Set(char* text)
{
    Text().Copy(text ? text : "");
}

long ZEKB_Str_c::Int()
{
    // The preset zero is the result whenever the conversion stores nothing.
    int32_t value = 0;
    zeut_atol(Text(), &value);
    return value;
}

unsigned long ZEKB_Str_c::Uint()
{
    int32_t value = 0;
    zeut_atol(Text(), &value);
    // Going through uint32_t keeps a negative number within 32 bits: -1 gives 4294967295, also
    // where unsigned long has 64 bits and a direct cast would extend the sign.
    return static_cast<uint32_t>(value);
}

double ZEKB_Str_c::Float()
{
    double value = 0.0;
    zeut_atof(Text(), &value);
    return value;
}

// Truth depends on emptiness, not on the numeric value: the text "0" is not zero here, and
// Is_true() holds for it.
long ZEKB_Str_c::Is_zero()
{
    return Text().IsEmpty();
}
long ZEKB_Str_c::Is_true()
{
    return Text().IsNotEmpty();
}

ZEDT_Date& ZEKB_Str_c::Date(ZEDT_Date& buffer)
{
    buffer.Set(Text(), nullptr);
    return buffer;
}

// Ignores the buffer and returns the live text itself. Callers must not assume that they got a
// copy: Strcpy and Strcat compare addresses for this reason, and a change through the reference
// changes the variable.
ZEST_String& ZEKB_Str_c::String(ZEST_String&)
{
    return Text();
}
ZEST_String& ZEKB_Str_c::String()
{
    return Text();
}

ZEKB_Var_c* ZEKB_Str_c::Strcpy(ZEKB_Var_c* other)
{
    ZEST_String buffer;
    const ZEST_String& text = other->String(buffer);
    // If other is this variable or an alias on the same text, source and target are one object and
    // there is nothing to copy.
    if (&text != &Text())
        Text().Copy(text.Text());
    return this;
}

ZEKB_Var_c* ZEKB_Str_c::Strcat(ZEKB_Var_c* other)
{
    ZEST_String buffer;
    const ZEST_String& text = other->String(buffer);
    if (&text == &Text()) {
        // When a text is appended to itself, the source would change or move while it is being
        // read. The copy keeps it stable: "ab" becomes "abab".
        const ZEST_String copy(text);
        Text().Concatenate(copy.Text());
    } else {
        Text().Concatenate(text.Text());
    }
    return this;
}

long ZEKB_Str_c::Strlen()
{
    return static_cast<long>(Text().CharCount());
}

void ZEKB_Str_c::Chr(long code)
{
    // Zero, negative codes and codes above the highest Unicode code point give the empty text; 65
    // gives "A". The test is made on the long, before the cast to 32 bits could turn an excessive
    // code into a valid one.
    if (code > 0 && code <= 0x10FFFF)
        Text().Copy(static_cast<const char*>(ZEST_Char::FromCode(static_cast<uint32_t>(code))));
    else
        Text().Copy("");
}

// The order is that of strcmp, by bytes and case-sensitive, even when the other side is a number:
// "10" comes before "9" because '1' is less than '9'. Only the sign of the result has a meaning,
// and the six operators below test nothing else.
int ZEKB_Str_c::Compare(ZEKB_Var_c* other)
{
    if (other->Is_string())
        return std::strcmp(Text().Text(), other->String().Text());
    // The buffer has to outlive the strcmp, which reads the characters stored in it.
    ZEST_String buffer;
    return std::strcmp(Text().Text(), other->String(buffer).Text());
}

ZEKB_Var_c* ZEKB_Str_c::Equ(ZEKB_Var_c* other)
{
    return Truth(Compare(other) == 0);
}
ZEKB_Var_c* ZEKB_Str_c::Neq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) != 0);
}
ZEKB_Var_c* ZEKB_Str_c::Geq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) >= 0);
}
ZEKB_Var_c* ZEKB_Str_c::Gtr(ZEKB_Var_c* other)
{
    return Truth(Compare(other) > 0);
}
ZEKB_Var_c* ZEKB_Str_c::Lss(ZEKB_Var_c* other)
{
    return Truth(Compare(other) < 0);
}
ZEKB_Var_c* ZEKB_Str_c::Leq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) <= 0);
}
void ZEKB_Str_c::Clear()
{
    ZEST_String& text = Text();
    if (text.IsFormatting())
        text.Copy("");
    else if (text.IsNotEmpty())
        text.Copy('\0');  // the empty text, without measuring ""
}

void ZEKB_Str_c::Deallocate_tmp()
{
    // Only temporaries are given up here; for named variables the call does nothing. After the
    // call a caller must no longer use a temporary.
    if (!(m_flags & ZEKB_F_TEMP))
        return;
    // A text that owns its elements goes to the string cache, if there is one. An alias must not,
    // as its elements belong to another variable. The delete ends in ZEKB_Var_c::operator delete,
    // which returns a pooled object to the register pool.
    if (zekb::g_state.m_string_cache && !(m_flags & ZEKB_F_ALIAS))
        zekb::g_state.m_string_cache->Put(this);
    else
        delete this;
}

// ===========================================================================
// ZEKB_Date_c

ZEKB_Date_c::ZEKB_Date_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                         long is_typedef)
    : ZEKB_Var_c(parent, name, scope, sizeof(ZEDT_Date*), elements, is_typedef)
{
    m_datatype = ZEKB_DT_DATE;
    if (!is_typedef)
        Make_elements(nullptr);
}

ZEKB_Date_c::ZEKB_Date_c() : ZEKB_Var_c(ZEKB_DT_DATE, sizeof(ZEDT_Date*))
{
    Make_elements(nullptr);
}

ZEKB_Date_c::ZEKB_Date_c(const ZEDT_Date& value) : ZEKB_Var_c(ZEKB_DT_DATE, sizeof(ZEDT_Date*))
{
    Make_elements(&value);
}

// Fills each slot with a heap date of its own: a copy of value, or a date marked as missing when
// value is null. A new date variable therefore counts as zero until it is set.
void ZEKB_Date_c::Make_elements(const ZEDT_Date* value)
{
    if (!m_permanent)
        return;
    auto** slots = reinterpret_cast<ZEDT_Date**>(m_permanent);
    try {
        for (long i = 0; i < m_data_elements; ++i) {
            if (value) {
                slots[i] = new ZEDT_Date(*value);
            } else {
                slots[i] = new ZEDT_Date;
                slots[i]->SetMissing();
            }
        }
    } catch (...) {
        // As with texts, the destructor does not run after a failed constructor, and slots not yet
        // reached must be null for this loop.
        for (long i = 0; i < m_data_elements; ++i) {
            delete slots[i];
            slots[i] = nullptr;
        }
        throw;
    }
}

ZEKB_Date_c::~ZEKB_Date_c()
{
    // The dates behind an alias are owned by its source and stay alive.
    if ((m_flags & ZEKB_F_ALIAS) || !m_permanent)
        return;
    auto** slots = reinterpret_cast<ZEDT_Date**>(m_permanent);
    for (long i = 0; i < m_data_elements; ++i)
        delete slots[i];
}

ZEKB_Var_c* ZEKB_Date_c::Alias()
{
    return new ZEKB_Date_c(this, ZEKB_ALIAS);
}
void ZEKB_Date_c::Set(ZEKB_Var_c* value)
{
    Value() = value->Date();
}
void ZEKB_Date_c::Set(const ZEDT_Date& value)
{
    Value() = value;
}
void ZEKB_Date_c::Set(const ZEST_String& value)
{
    Value().Set(value, nullptr);
}
long ZEKB_Date_c::Is_zero()
{
    return Value().IsMissing() ? 1 : 0;
}
long ZEKB_Date_c::Is_true()
{
    return Value().IsMissing() ? 0 : 1;
}
ZEDT_Date& ZEKB_Date_c::Date()
{
    return Value();
}
ZEST_String& ZEKB_Date_c::String(ZEST_String& buffer)
{
    return Value().String(buffer);
}

int ZEKB_Date_c::Compare(ZEKB_Var_c* other)
{
    const auto a = Value().Time();
    const auto b = other->Date().Time();
    // A three-way test instead of a subtraction, so that a large distance between two times cannot
    // overflow or be cut off in the int.
    return a < b ? -1 : (a > b ? 1 : 0);
}

ZEKB_Var_c* ZEKB_Date_c::Equ(ZEKB_Var_c* other)
{
    return Truth(Compare(other) == 0);
}
ZEKB_Var_c* ZEKB_Date_c::Neq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) != 0);
}
ZEKB_Var_c* ZEKB_Date_c::Geq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) >= 0);
}
ZEKB_Var_c* ZEKB_Date_c::Gtr(ZEKB_Var_c* other)
{
    return Truth(Compare(other) > 0);
}
ZEKB_Var_c* ZEKB_Date_c::Lss(ZEKB_Var_c* other)
{
    return Truth(Compare(other) < 0);
}
ZEKB_Var_c* ZEKB_Date_c::Leq(ZEKB_Var_c* other)
{
    return Truth(Compare(other) <= 0);
}
void ZEKB_Date_c::Clear()
{
    Value().SetMissing();
}

// ===========================================================================
// ZEKB_RowId_c

ZEKB_RowId_c::ZEKB_RowId_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                           long is_typedef)
    : ZEKB_Var_c(parent, name, scope, sizeof(ze_rowid_t), elements, is_typedef)
{
    m_datatype = ZEKB_DT_ROWID;
}

ZEKB_RowId_c::ZEKB_RowId_c(ze_rowid_t* value) : ZEKB_Var_c(ZEKB_DT_ROWID, sizeof(ze_rowid_t))
{
    if (value)
        std::memcpy(m_data, value, sizeof(ze_rowid_t));
}

ZEKB_Var_c* ZEKB_RowId_c::Alias()
{
    return new ZEKB_RowId_c(this, ZEKB_ALIAS);
}

void ZEKB_RowId_c::Set(ze_rowid_t* value)
{
    // The source may be this variable's own data, for instance when it is set from itself through
    // RowId(). memmove allows such an overlap, memcpy does not. Null clears the id.
    if (value)
        std::memmove(m_data, value, sizeof(ze_rowid_t));
    else
        std::memset(m_data, 0, sizeof(ze_rowid_t));
}

void ZEKB_RowId_c::Set(ZEKB_Var_c* value)
{
    Set(value->RowId());
}
ze_rowid_t* ZEKB_RowId_c::RowId()
{
    return reinterpret_cast<ze_rowid_t*>(m_data);
}

ZEST_String& ZEKB_RowId_c::String(ZEST_String& buffer)
{
    // Copying into words avoids reading the raw bytes through a pointer of another type, and needs
    // a row id of at least 16 bytes.
    uint32_t words[4];
    std::memcpy(words, m_data, sizeof(words));
    // Four words of at most eight hex digits each, plus the terminator, make 33 characters.
    // Leading zeros are not printed, so the length varies: the words 1, 0x2a, 0 and 0xff give
    // "12a0ff".
    char text[4 * 8 + 1];
    std::snprintf(text, sizeof(text), "%" PRIx32 "%" PRIx32 "%" PRIx32 "%" PRIx32, words[0], words[1], words[2],
                  words[3]);
    buffer.Copy(text);
    return buffer;
}

ZEKB_Var_c* ZEKB_RowId_c::Equ(ZEKB_Var_c* other)
{
    // Row ids are compared as raw bytes over their full size. This class defines equality only, no
    // order.
    return Truth(std::memcmp(m_data, other->RowId(), sizeof(ze_rowid_t)) == 0);
}

ZEKB_Var_c* ZEKB_RowId_c::Neq(ZEKB_Var_c* other)
{
    return Truth(std::memcmp(m_data, other->RowId(), sizeof(ze_rowid_t)) != 0);
}

void ZEKB_RowId_c::Clear()
{
    std::memset(m_data, 0, sizeof(ze_rowid_t));
}

// ===========================================================================
// ZEKB_Handle_c

ZEKB_Handle_c::ZEKB_Handle_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                             long is_typedef)
    : ZEKB_Var_c(parent, name, scope, sizeof(void*), elements, is_typedef)
{
    m_datatype = ZEKB_DT_HANDLE;
}

// The pointer is stored in the data block itself, without a heap object per element as for texts
// and dates. The class does not free what the handle points to; Clear() merely drops the address.
ZEKB_Handle_c::ZEKB_Handle_c(void* value) : ZEKB_Var_c(ZEKB_DT_HANDLE, sizeof(void*))
{
    Value() = value;
}

ZEKB_Var_c* ZEKB_Handle_c::Alias()
{
    return new ZEKB_Handle_c(this, ZEKB_ALIAS);
}
void ZEKB_Handle_c::Set(ZEKB_Var_c* value)
{
    Value() = value->Handle();
}
void ZEKB_Handle_c::Set(void* value)
{
    Value() = value;
}
void* ZEKB_Handle_c::Handle()
{
    return Value();
}
long ZEKB_Handle_c::Is_zero()
{
    return Value() == nullptr ? 1 : 0;
}
long ZEKB_Handle_c::Is_true()
{
    return Value() != nullptr ? 1 : 0;
}

ZEST_String& ZEKB_Handle_c::String(ZEST_String& buffer)
{
    // Written as a decimal number: address 0x10 gives "16", null gives "0".
    buffer.Set(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Value())), "%lu");
    return buffer;
}

namespace {

// C++ leaves the order of pointers to unrelated objects unspecified. Comparing them as integers
// gives the operators below a consistent order, with null usually lowest.
uintptr_t Address(void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

}  // namespace

ZEKB_Var_c* ZEKB_Handle_c::Equ(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) == Address(other->Handle()));
}
ZEKB_Var_c* ZEKB_Handle_c::Neq(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) != Address(other->Handle()));
}
ZEKB_Var_c* ZEKB_Handle_c::Geq(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) >= Address(other->Handle()));
}
ZEKB_Var_c* ZEKB_Handle_c::Gtr(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) > Address(other->Handle()));
}
ZEKB_Var_c* ZEKB_Handle_c::Lss(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) < Address(other->Handle()));
}
ZEKB_Var_c* ZEKB_Handle_c::Leq(ZEKB_Var_c* other)
{
    return Truth(Address(Value()) <= Address(other->Handle()));
}
void ZEKB_Handle_c::Clear()
{
    Value() = nullptr;
}

// ===========================================================================
// ZEKB_Struct_c

ZEKB_Struct_c::ZEKB_Struct_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements,
                             long is_typedef)
    : ZEKB_Var_c(parent, name, scope, 0, elements, is_typedef)
{
    m_datatype = ZEKB_DT_STRUCT;
}

// Builds a structure over an existing one by making an alias of each field, so writing a field
// here writes the source's value. A nested structure repeats this through its own Alias(). The
// field objects are new and belong to this structure, the data behind them does not.
ZEKB_Struct_c::ZEKB_Struct_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind)
{
    const unsigned char count = source->m_field_count;
    if (count == 0)
        return;
    // The parentheses set all entries to null, so an entry that was never filled can be deleted
    // without effect.
    m_fields = new ZEKB_Var_c*[count]();
    m_field_capacity = count;
    try {
        for (unsigned char i = 0; i < count; ++i) {
            m_fields[i] = source->m_fields[i]->Alias();
            m_fields[i]->m_parent = this;
            // Raised only after the alias is in place, so that the cleanup below reaches each
            // field made before a failure.
            m_field_count = static_cast<unsigned char>(i + 1);
        }
    } catch (...) {
        for (unsigned char i = 0; i < m_field_count; ++i)
            delete m_fields[i];
        delete[] m_fields;
        m_fields = nullptr;
        throw;
    }
}

ZEKB_Struct_c::~ZEKB_Struct_c()
{
    // Also right for an alias, whose field objects are its own; their destructors leave the shared
    // data alone. The members are reset because the base destructor still runs after this one.
    for (unsigned char i = 0; i < m_field_count; ++i)
        delete m_fields[i];
    delete[] m_fields;
    m_fields = nullptr;
    m_field_count = 0;
}

ZEKB_Var_c* ZEKB_Struct_c::Alias()
{
    return new ZEKB_Struct_c(this, ZEKB_ALIAS);
}

void ZEKB_Struct_c::Duplicate_elements(ZEKB_Var_c* target, long copy_values)
{
    for (unsigned char i = 0; i < m_field_count; ++i) {
        ZEKB_Var_c* f = m_fields[i];
        // Each field is recreated under target with its own name and array length, but in the
        // scope of target.
        ZEKB_Engine::Duplicate_variable(f, target, f->Name(), target->Scope(), f->Array_elements(), copy_values);
    }
}

void ZEKB_Struct_c::Set(ZEKB_Var_c* value)
{
    // Fields are paired by position, not by name, which makes sense only for two structures of the
    // same subtype.
    if (!value->Is_struct() || value->Subtype() != m_subtype)
        zekb::Fail(ZEKB_MSG_STRUCT_MISMATCH, value->Name(), Name());
    const unsigned char count = value->m_field_count < m_field_count ? value->m_field_count : m_field_count;
    for (unsigned char i = 0; i < count; ++i) {
        ZEKB_Var_c* mine = m_fields[i];
        ZEKB_Var_c* theirs = value->m_fields[i];
        for (long j = 0; j < theirs->Array_elements(); ++j) {
            // Both sides must be moved to element j before Set, which works on the current
            // element. For a field that is itself a structure, Set descends into its fields.
            theirs->Element(j);
            mine->Element(j);
            mine->Set(theirs);
        }
    }
}

void ZEKB_Struct_c::Clear()
{
    for (unsigned char i = 0; i < m_field_count; ++i) {
        ZEKB_Var_c* f = m_fields[i];
        for (long j = 0; j < f->Array_elements(); ++j) {
            // Clear() empties just the current element, so an array field has to be stepped
            // through.
            f->Element(j);
            f->Clear();
        }
    }
}

ZEKB_Var_c* ZEKB_Struct_c::Find_field(const ZEST_String& name)
{
    ZEKB_Var_c* field = nullptr;
    // An alias searches its own field list, where the first exact match wins, so the caller gets
    // the alias field and not the source's. Other structures leave the search to the engine.
    if (m_flags & ZEKB_F_ALIAS) {
        for (unsigned char i = 0; i < m_field_count && !field; ++i)
            if (m_fields[i]->Name().View() == name.View())
                field = m_fields[i];
    } else {
        field = ZEKB_Engine::Locate_variable(name, this);
    }
    if (!field) {
        ZEST_String full;
        Full_name(this, name, full);
        // Fail must not return: the code below uses field without another test for null.
        zekb::Fail(ZEKB_MSG_NO_VARIABLE, full, zekb::Rule_name());
    }
    field->Set_data_pointer();
    return field;
}

// ZEDB_Stream: opening, binding, defining, executing and fetching one
// statement on a cursor of the CVN73 call interface, and the conversion of
// fetched columns into typed values.
#include "zedb_stream.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>
#include <typeinfo>

#include "cvn_call.h"
#include "zedb_connection.h"
#include "zedt_date.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zemm_message.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"
#include "zeva_basetype.h"
#include "zeva_rowid.h"

namespace zedb_detail {

ZEDB_FaultHook g_faultHook = nullptr;
void* g_faultUser = nullptr;
const ZEST_String* g_faultSql = nullptr;

}  // namespace zedb_detail

using zedb_detail::Fault;

ZEDB_FaultHook zedb_set_fault_hook(ZEDB_FaultHook hook, void* user)
{
    ZEDB_FaultHook previous = zedb_detail::g_faultHook;
    zedb_detail::g_faultHook = hook;
    zedb_detail::g_faultUser = user;
    return previous;
}

const char* zedb_fault_statement()
{
    return zedb_detail::g_faultSql ? zedb_detail::g_faultSql->Text() : "";
}

namespace {

// Text buffers start at least this big and are grown to the longest value
// seen; a declared size above the cap is left to the growth path.
constexpr int32_t kMinTextBuffer = 64;
constexpr int32_t kMaxInitialTextBuffer = 64 * 1024;

// A floating column above this is out of the range of the values the
// repository keeps and reads as missing.
constexpr double kFloatLimit = 3.4028235e38;

// Reads "YYYY-MM-DD[ HH:MM:SS]", the form in which the engine gives date
// expressions that are not date columns (SYSDATE, MAX(d)). False when the
// text has another form.
bool ParseStoredDate(const char* p, int (&f)[6])
{
    auto digits = [](const char* s, int n, int* out) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            v = v * 10 + (s[i] - '0');
        }
        *out = v;
        return true;
    };
    if (!digits(p, 4, &f[0]) || p[4] != '-' || !digits(p + 5, 2, &f[1]) || p[7] != '-' || !digits(p + 8, 2, &f[2]))
        return false;
    f[3] = f[4] = f[5] = 0;
    if (p[10] == '\0')
        return true;
    return p[10] == ' ' && digits(p + 11, 2, &f[3]) && p[13] == ':' && digits(p + 14, 2, &f[4]) && p[16] == ':' &&
        digits(p + 17, 2, &f[5]) && p[19] == '\0';
}

// The 7-byte external date of a local time: century + 100, year of the
// century + 100, month, day, hour + 1, minute + 1, second + 1.
void DateBytes(std::time_t t, unsigned char (&out)[7])
{
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    out[0] = static_cast<unsigned char>(year / 100 + 100);
    out[1] = static_cast<unsigned char>(year % 100 + 100);
    out[2] = static_cast<unsigned char>(tm.tm_mon + 1);
    out[3] = static_cast<unsigned char>(tm.tm_mday);
    out[4] = static_cast<unsigned char>(tm.tm_hour + 1);
    out[5] = static_cast<unsigned char>(tm.tm_min + 1);
    out[6] = static_cast<unsigned char>(tm.tm_sec + 1);
}

// The conversion by which a column reaches value, and the value as a
// ZEST_String when that conversion is Text; false for a kind no column
// fills.
bool ConversionFor(ZEVABaseType* value, ZEDB_Conversion* conversion, ZEST_String** text)
{
    *text = nullptr;
    if (value->IsInt()) {
        *conversion = value->IsScale2() ? ZEDB_Conversion::Hundredths : ZEDB_Conversion::Integer;
    } else if (value->IsFloat()) {
        *conversion = ZEDB_Conversion::Float;
    } else if (value->IsString()) {
        *text = dynamic_cast<ZEST_String*>(value);
        *conversion = *text ? ZEDB_Conversion::Text : ZEDB_Conversion::TextOther;
    } else if (value->IsDate()) {
        *conversion = ZEDB_Conversion::Date;
    } else if (value->IsRowid()) {
        *conversion = ZEDB_Conversion::RowId;
    } else if (value->IsNumber()) {
        *conversion = ZEDB_Conversion::Decimal;
    } else {
        return false;
    }
    return true;
}

}  // namespace

ZEDB_Stream::ZEDB_Stream(ZEDB_Connection& connection, const ZEST_String& sql, bool copy_text)
    : m_connection(&connection), m_sql(&sql)
{
    if (copy_text) {
        m_ownSql = sql;
        m_sql = &m_ownSql;
        m_ownsText = 1;
    }
}

ZEDB_Stream::~ZEDB_Stream()
{
    if (m_cursorOpen)
        m_connection->GiveBackCursor(m_cursor);
}

void ZEDB_Stream::OpenParseBind(ZELI_List* binds, ZELI_List* results)
{
    m_cursor = m_connection->TakeCursor();
    if (!m_cursor) {
        m_code = m_connection->ReturnCode();
        Error(ZEUT_MSG_STATEMENT_FAILED);
    }
    m_cursorOpen = 1;
    m_firstFetch = 1;
    int code = Fault(ZEDB_Call::Parse, 0, m_sql);
    if (code == 0)
        code = m_cursor->Parse(m_sql->View());
    if ((m_code = code) != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
    for (ZEDB_BindSlot& slot : m_slots)
        slot.cursor_bound = false;  // a new parse has no values bound
    m_binds = binds;
    if (m_binds)
        Bind();
    m_results = results;
    if (m_results)
        Define();
}

void ZEDB_Stream::Rebind(ZELI_List* binds)
{
    m_binds = binds;  // bound by the execution that follows
}

// The value of list element `element` bound in `slot`: the slot's typed
// pointers are found when the element is new to the slot, else kept.
// A value whose flags gain a kind later binds through its generic
// conversion, as one of another class does.
static ZEVABaseType* SlotValue(ZEDB_BindSlot& slot, ZEEL_Element* element)
{
    const std::type_info& type = typeid(*element);
    if (element == slot.element && slot.value && type == *slot.class_type)
        return slot.value;
    if (!slot.value || type != *slot.class_type) {
        auto* value = dynamic_cast<ZEVABaseType*>(element);
        if (!value)
            throw ZEEX_TypeMismatch();
        slot.class_type = &type;
        slot.text_class = dynamic_cast<ZEST_String*>(value) != nullptr;
        slot.date_class = dynamic_cast<ZEDT_Date*>(value) != nullptr;
    }
    // The element is of the class found above, and every value class derives
    // from ZEVABaseType alone (no virtual or multiple bases): the static
    // casts land where the dynamic ones would.
    auto* value = static_cast<ZEVABaseType*>(element);
    slot.element = element;
    slot.value = value;
    slot.text_value =
        slot.text_class && (value->IsString() || value->IsNumber()) ? static_cast<ZEST_String*>(value) : nullptr;
    slot.date_value = slot.date_class && value->IsDate() ? static_cast<ZEDT_Date*>(value) : nullptr;
    return value;
}

// Copies each bound value into its slot and binds the slot by placeholder
// number. The slots are sized before any is bound and never shrink, so every
// address the client keeps (also of a placeholder a shorter list leaves out)
// stays valid. Done when the statement opens (so that a value that cannot be
// bound fails there) and again before each execution, so that the values are
// read when the statement runs. The cursor is told of a slot again only
// when the value's address, length or type changed since it last was.
void ZEDB_Stream::Bind()
{
    std::size_t count = static_cast<std::size_t>(m_binds->Count());
    if (m_slots.size() < count) {
        m_slots.resize(count);
        for (ZEDB_BindSlot& slot : m_slots)
            slot.cursor_bound = false;  // the slots moved
    }
    int number = 0;
    for (const ZELI_ListEntry* e = m_binds->Head(); e; e = e->Next()) {
        ZEDB_BindSlot& slot = m_slots[static_cast<std::size_t>(number)];
        ++number;
        ZEVABaseType* value = SlotValue(slot, e->Element());
        const void* data = &slot.u;
        slot.indicator = 0;
        if (value->IsInt()) {
            if (value->IsScale2()) {
                slot.type = CVN_EXT_FLOAT;
                slot.length = sizeof(double);
                slot.u.d = value->IsMissing() ? ZEVA_MISSING : value->Int() / 100.0;
            } else {
                // An unsigned value binds its bits as unsigned (a hash of
                // 4294967273 is stored as that, not as -23).
                slot.type = (value->DataType() & ZEVA_K_UNSIGNED) ? CVN_EXT_UNSIGNED : CVN_EXT_INTEGER;
                slot.length = sizeof(int32_t);
                slot.u.i = value->Int();
            }
        } else if (value->IsFloat()) {
            slot.type = CVN_EXT_FLOAT;
            slot.length = sizeof(double);
            slot.u.d = value->Float();
        } else if (value->IsString() || value->IsNumber()) {
            if (ZEST_String* text = slot.text_value) {
                slot.text.assign(text->Text(), text->DataSize());
            } else {
                ZEST_String scratch;
                value->String(scratch);
                slot.text.assign(scratch.Text(), scratch.DataSize());
            }
            slot.type = CVN_EXT_STRING;
            slot.length = static_cast<int>(slot.text.size() + 1);
            data = slot.text.c_str();
        } else if (value->IsDate()) {
            slot.type = 12;  // the client's 7-byte date
            slot.length = sizeof slot.u.date;
            if (value->IsMissing()) {
                slot.indicator = -1;
            } else if (ZEDT_Date* date = slot.date_value) {
                DateBytes(date->Time(), slot.u.date);
            } else {
                ZEDT_Date copy;
                value->Date(copy);
                DateBytes(copy.Time(), slot.u.date);
            }
        } else if (value->IsRowid()) {
            slot.type = CVN_EXT_ROWID;
            slot.length = sizeof slot.u.rowid;
            const ze_rowid_t* rowid = value->RowId();
            std::memcpy(slot.u.rowid, rowid ? static_cast<const void*>(rowid) : value->Data(), sizeof slot.u.rowid);
        } else {
            throw ZEEX_TypeMismatch();
        }
        int code = Fault(ZEDB_Call::Bind, number, m_sql);
        if (code == 0 &&
            !(slot.cursor_bound && slot.cursor_data == data && slot.cursor_length == slot.length &&
              slot.cursor_type == slot.type)) {
            slot.cursor_bound = false;
            code = m_cursor->Bind(number, data, slot.length, slot.type, &slot.indicator);
            if (code == 0) {
                slot.cursor_data = data;
                slot.cursor_length = slot.length;
                slot.cursor_type = slot.type;
                slot.cursor_bound = true;
            }
        }
        if ((m_code = code) != 0)
            Error(ZEUT_MSG_STATEMENT_FAILED);
    }
}

// Describes the columns one after the other until the client says there
// are no more, pairing each with the next result value.
void ZEDB_Stream::Define()
{
    int count = m_results->Count();
    m_items.reset(new ZEDB_SelectItem[static_cast<std::size_t>(count) + 1]);
    m_itemCount = 0;
    const ZELI_ListEntry* entry = m_results->Head();
    for (int position = 1;; ++position) {
        ZEDB_SelectItem& item = m_items[static_cast<std::size_t>(position - 1)];
        CVN_ColumnDesc desc;
        int code = Fault(ZEDB_Call::Describe, position, m_sql);
        if (code == 0)
            code = m_cursor->Describe(position, &desc);
        if (code == CVN_NOT_IN_SELECT_LIST)
            break;
        if ((m_code = code) != 0)
            Error(ZEUT_MSG_STATEMENT_FAILED);
        std::size_t n = desc.name.size() < static_cast<std::size_t>(ZEDB_SelectItem::kNameLength)
            ? desc.name.size()
            : static_cast<std::size_t>(ZEDB_SelectItem::kNameLength);
        std::memcpy(item.m_name, desc.name.data(), n);
        item.m_name[n] = '\0';
        item.m_nameLength = static_cast<int32_t>(n);
        item.m_dbSize = desc.db_size;
        item.m_displaySize = desc.display_size;
        item.m_dbType = static_cast<int16_t>(desc.db_type);
        if (!entry)
            Mismatch(ZEUT_MSG_MORE_COLUMNS);
        auto* value = dynamic_cast<ZEVABaseType*>(entry->Element());
        if (!value)
            throw ZEEX_TypeMismatch();
        item.m_element = entry->Element();
        item.m_type = &typeid(*entry->Element());
        SetUpItem(item, value);
        code = Fault(ZEDB_Call::Define, position, m_sql);
        if (code == 0)
            code = item.m_conversion == ZEDB_Conversion::Text
                ? m_cursor->DefineText(position, &item.m_view, &item.m_indicator, &item.m_columnCode)
                : m_cursor->Define(position, item.m_data, item.m_bufferLength, item.m_extType, &item.m_indicator,
                                   &item.m_returnedLength, &item.m_columnCode);
        if ((m_code = code) != 0)
            Error(ZEUT_MSG_STATEMENT_FAILED);
        ++m_itemCount;
        entry = entry->Next();
    }
    if (entry)
        Mismatch(ZEUT_MSG_FEWER_COLUMNS);
}

void ZEDB_Stream::SetUpItem(ZEDB_SelectItem& item, ZEVABaseType* value)
{
    item.m_value = value;
    if (!ConversionFor(value, &item.m_conversion, &item.m_text))
        throw ZEEX_TypeMismatch();
    int32_t text_length = 0;
    switch (item.m_conversion) {
    case ZEDB_Conversion::Integer:
    case ZEDB_Conversion::Hundredths:
    case ZEDB_Conversion::Float:
        item.m_extType = item.m_conversion == ZEDB_Conversion::Integer ? CVN_EXT_INTEGER : CVN_EXT_FLOAT;
        item.m_data = item.m_number;
        item.m_bufferLength = sizeof item.m_number;
        return;
    case ZEDB_Conversion::RowId:
        item.m_extType = CVN_EXT_ROWID;
        item.m_data = value->Data();
        item.m_bufferLength = static_cast<int32_t>(value->BufferSize());
        return;
    case ZEDB_Conversion::Text: return;  // a view of the column's text (DefineText)
    case ZEDB_Conversion::TextOther: {
        std::size_t size = item.m_displaySize > 0 ? static_cast<std::size_t>(item.m_displaySize) : value->BufferSize();
        text_length = static_cast<int32_t>(
                          size < static_cast<std::size_t>(kMaxInitialTextBuffer) ? size : kMaxInitialTextBuffer) +
            1;
        break;
    }
    case ZEDB_Conversion::Date: text_length = item.m_displaySize + 1; break;
    case ZEDB_Conversion::Decimal: text_length = kMinTextBuffer; break;
    }
    item.m_extType = CVN_EXT_STRING;
    item.m_bufferLength = text_length < kMinTextBuffer ? kMinTextBuffer : text_length;
    item.m_buffer.reset(new char[static_cast<std::size_t>(item.m_bufferLength)]);
    item.m_data = item.m_buffer.get();
}

bool ZEDB_Stream::Repoint(ZEDB_SelectItem& item, ZEEL_Element* element)
{
    // The same object of the same class may still have other flags than when
    // the column was defined (an integer at a reused address that holds
    // hundredths now, or no longer): its conversion is checked every time.
    const std::type_info& type = typeid(*element);
    const bool same = element == item.m_element && type == *item.m_type;
    // Another object of the column's class is cast as SlotValue does.
    auto* value = same         ? item.m_value
        : type == *item.m_type ? static_cast<ZEVABaseType*>(element)
                               : dynamic_cast<ZEVABaseType*>(element);
    ZEDB_Conversion conversion;
    ZEST_String* text = nullptr;
    if (!value || !ConversionFor(value, &conversion, &text) || conversion != item.m_conversion)
        return false;
    if (same)
        return true;
    // A row id is written by the client into the value's own data, which
    // the cursor was given when the column was defined.
    if (conversion == ZEDB_Conversion::RowId)
        return false;
    item.m_element = element;
    item.m_type = &type;
    item.m_value = value;
    item.m_text = text;
    return true;
}

bool ZEDB_Stream::Reuse(ZELI_List* binds, ZELI_List* results)
{
    m_binds = binds;
    m_results = nullptr;
    m_firstFetch = 1;
    // Another number of inputs would leave placeholders bound to the values
    // of an earlier use, which a new stream reports unbound.
    if (static_cast<std::size_t>(binds ? binds->Count() : 0) != m_slots.size())
        return false;
    if ((results ? results->Count() : 0) != m_itemCount)
        return false;
    if (results) {
        const ZELI_ListEntry* entry = results->Head();
        for (int i = 0; i < m_itemCount; ++i, entry = entry->Next())
            if (!Repoint(m_items[static_cast<std::size_t>(i)], entry->Element()))
                return false;
        m_results = results;
    }
    m_inUse = true;
    return true;
}

void ZEDB_Stream::Release()
{
    m_inUse = false;
    m_binds = nullptr;
    m_results = nullptr;
    int code = m_cursor->Cancel();
    if ((m_code = code) != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
}

void ZEDB_Stream::Execute(long* rows)
{
    if (m_binds)
        Bind();
    int code = Fault(ZEDB_Call::Execute, 0, m_sql);
    if (code == 0)
        code = m_cursor->Execute();
    if ((m_code = code) != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
    m_firstFetch = 0;
    if (rows)
        *rows = RowsProcessed();
}

long ZEDB_Stream::Fetch()
{
    int code;
    if (m_firstFetch) {
        if (m_binds)
            Bind();
        m_firstFetch = 0;
        code = Fault(ZEDB_Call::Execute, 0, m_sql);
        if (code == 0)
            code = m_cursor->ExecuteAndFetch();
    } else {
        code = Fault(ZEDB_Call::Fetch, 0, m_sql);
        if (code == 0)
            code = m_cursor->Fetch();
    }
    m_code = code;
    if (code == CVN_NO_DATA)
        return ZEUT_MSG_NO_MORE_ROWS;
    if (code != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
    Deliver();
    return ZEUT_MSG_SUCCESS_TEXT;
}

// Converts the fetched row into the result values, in list order.
void ZEDB_Stream::Deliver()
{
    m_textCut = false;
    m_cutText.clear();
    for (int i = 0; i < m_itemCount; ++i) {
        ZEDB_SelectItem& item = m_items[static_cast<std::size_t>(i)];
        ZEVABaseType* value = item.m_value;
        if (item.m_indicator == -1) {
            value->SetMissing();
            continue;
        }
        switch (item.m_conversion) {
        case ZEDB_Conversion::Integer: {
            int64_t x;
            std::memcpy(&x, item.m_data, sizeof x);
            // An unsigned value takes 0 .. 4294967295 as its bit pattern.
            if ((value->DataType() & ZEVA_K_UNSIGNED) && x > INT32_MAX && x <= UINT32_MAX)
                x = static_cast<int32_t>(static_cast<uint32_t>(x));
            if (x < INT32_MIN || x > INT32_MAX)
                throw ZEEX_IntegerOverflow();
            value->Set(static_cast<int32_t>(x));
            break;
        }
        case ZEDB_Conversion::Hundredths: {
            double d;
            std::memcpy(&d, item.m_data, sizeof d);
            if (d == ZEVA_MISSING) {
                value->SetMissing();
                break;
            }
            double h = zeut_detail::Hundredths(d);
            if (!(h >= INT32_MIN && h <= INT32_MAX))
                throw ZEEX_IntegerOverflow();
            value->Set(static_cast<int32_t>(h));
            break;
        }
        case ZEDB_Conversion::Float: {
            double d;
            std::memcpy(&d, item.m_data, sizeof d);
            if (d > kFloatLimit)
                value->SetMissing();
            else
                value->Set(d);
            break;
        }
        case ZEDB_Conversion::RowId: break;  // the client wrote the value's own data
        case ZEDB_Conversion::Text:
            item.m_text->CopyBytes(item.m_view);
            if (!m_textCut && item.m_text->View().size() != item.m_view.size()) {
                m_textCut = true;
                m_cutText.assign(item.m_view);
            }
            break;
        default: {
            if (item.m_indicator != 0)
                DeliverText(item, i + 1);
            const char* text = item.m_buffer.get();
            int f[6];
            if (item.m_conversion == ZEDB_Conversion::Date && ParseStoredDate(text, f)) {
                value->Set(ZEDT_Date(f[0], f[1], f[2], f[3], f[4], f[5]));
                break;
            }
            item.m_scratch.Copy(text);
            value->Set(item.m_scratch, nullptr);
            break;
        }
        }
    }
}

// A text longer than the item's buffer: the whole value goes into a grown
// buffer, which serves the following rows too.
void ZEDB_Stream::DeliverText(ZEDB_SelectItem& item, int position)
{
    std::string_view whole;
    int code = m_cursor->ColumnText(position, &whole);
    if ((m_code = code) != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
    std::size_t need = whole.size() + 1;
    if (need > static_cast<std::size_t>(item.m_bufferLength)) {
        std::size_t size = static_cast<std::size_t>(item.m_bufferLength);
        while (size < need)
            size *= 2;
        item.m_buffer.reset(new char[size]);
        item.m_data = item.m_buffer.get();
        item.m_bufferLength = static_cast<int32_t>(size);
        code = Fault(ZEDB_Call::Define, position, m_sql);
        if (code == 0)
            code = m_cursor->Define(position, item.m_data, item.m_bufferLength, item.m_extType, &item.m_indicator,
                                    &item.m_returnedLength, &item.m_columnCode);
        if ((m_code = code) != 0)
            Error(ZEUT_MSG_STATEMENT_FAILED);
    }
    std::memcpy(item.m_buffer.get(), whole.data(), whole.size());
    item.m_buffer[whole.size()] = '\0';
}

void ZEDB_Stream::Close()
{
    if (!m_cursorOpen)
        return;
    int code = Fault(ZEDB_Call::CloseCursor, 0, m_sql);
    if (code != 0) {
        m_code = code;
        try {
            Error(ZEUT_MSG_STATEMENT_FAILED);
        } catch (...) {
            m_connection->GiveBackCursor(m_cursor);
            m_cursor = nullptr;
            m_cursorOpen = 0;
            throw;
        }
    }
    code = m_connection->GiveBackCursor(m_cursor);
    m_cursor = nullptr;
    m_cursorOpen = 0;
    if ((m_code = code) != 0)
        Error(ZEUT_MSG_STATEMENT_FAILED);
}

long ZEDB_Stream::RowsProcessed() const
{
    return m_cursor ? static_cast<long>(m_cursor->RowsProcessed()) : 0;
}

void ZEDB_Stream::Error(long id)
{
    if (!m_cursorOpen)
        m_connection->Error(ZEUT_MSG_DB_CALL_FAILED);
    if (m_code == CVN_CANCELLED) {
        // An interrupt stopped the call: deliver it as the cancel (its
        // callbacks run once); a cancel from another thread sets the flag.
        if (zeut_poll_ctrl_c() == 0)
            zeut_set_ctrl_c();
        ZEMM_Message::InitSignal(ZEUT_MSG_CANCELLED);
        throw ZEEX_Warning(ZEUT_MSG_CANCELLED);
    }
    CVN_Logon& lda = *m_connection->Lda();
    for (int i = 0; i < m_itemCount; ++i) {
        const ZEDB_SelectItem& item = m_items[static_cast<std::size_t>(i)];
        // A NULL's code (1405) is no failure of the column.
        if (item.ReturnCode() == 0 || item.ReturnCode() == CVN_NULL_FETCHED)
            continue;
        ZEMM_Message* m = ZEMM_Message::NewMessage(ZEUT_MSG_COLUMN_ERROR);
        m->AddArg(item.ReturnName());
        m->AddArg(static_cast<long>(item.ReturnCode()));
        m->AddArg(lda.ErrorText(item.ReturnCode()).c_str());
        m->Signal();
    }
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    m->AddArg(*m_sql);
    m->AddArg(lda.ErrorText(m_code).c_str());
    m->Signal();
    throw ZEEX_DatabaseException(id, static_cast<unsigned long>(m_code));
}

void ZEDB_Stream::Mismatch(long id)
{
    zedb_detail::Fail(id, m_sql);
}

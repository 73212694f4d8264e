// ZEDB_Stream, one statement on one cursor of a connection, with its bound
// inputs and the ZEDB_SelectItem output descriptions of its columns. Private
// to the transactions (zedb_txn.h), which own their streams; not installed.
//
// The hot path is a read loop: each Fetch converts the row's columns into the
// result values through conversions chosen once when the statement was
// opened, into buffers allocated then (a text buffer only grows when a longer
// value comes), so no row costs an allocation; a text for a ZEST_String is
// copied once, from the client's view of the column. Likewise each execution copies
// the bound values, as they are at that moment, into storage of the stream
// that the client library reads, so a bound value never has to outlive the
// call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "zedb_fault.h"
#include "zest_string.h"

class CVN_Cursor;
class ZEDB_Connection;
class ZEDT_Date;
class ZEEL_Element;
class ZELI_List;
class ZEVABaseType;

namespace zedb_detail {

// The installed fault hook (zedb_fault.h) and the statement of the call it
// is asked about.
extern ZEDB_FaultHook g_faultHook;
extern void* g_faultUser;
extern const ZEST_String* g_faultSql;

// The code the hook fakes for call (of the statement sql, when one), or 0.
inline int Fault(ZEDB_Call call, int position = 0, const ZEST_String* sql = nullptr)
{
    if (!g_faultHook)
        return 0;
    g_faultSql = sql;
    const int code = g_faultHook(call, position, g_faultUser);
    g_faultSql = nullptr;
    return code;
}

// Signals message id (with one argument when given) and throws
// ZEEX_DatabaseException with that status.
[[noreturn]] void Fail(long id, const ZEST_String* arg = nullptr);

}  // namespace zedb_detail

// How a column reaches its result value.
enum class ZEDB_Conversion : uint8_t {
    Integer,  // 8-byte integer, Set(int32_t)
    Hundredths,  // double x 100 rounded, Set(int32_t)
    Float,  // double, Set(double)
    Text,  // text into a ZEST_String
    TextOther,  // text through Set(const ZEST_String&) of another text kind
    Date,  // text read as a date
    RowId,  // written by the client into the value
    Decimal,  // exact text through Set(const ZEST_String&)
};

// The output description of one column.
class ZEDB_SelectItem {
public:
    // The column's return code at the last fetch and the column's name.
    int ReturnCode() const { return m_columnCode; }
    const char* ReturnName() const { return m_name; }

    static constexpr int kNameLength = 39;

    uint16_t m_columnCode = 0;
    char m_name[kNameLength + 1] = {};
    int32_t m_nameLength = 0;
    uint32_t m_returnedLength = 0;
    int32_t m_dbSize = 0;
    int32_t m_displaySize = 0;
    int16_t m_dbType = 0;
    int16_t m_extType = 0;
    int16_t m_indicator = 0;
    alignas(8) char m_number[8] = {};  // buffer of the numeric conversions
    std::unique_ptr<char[]> m_buffer;  // owned text buffer
    std::string_view m_view;  // the column's text, for a ZEST_String value (Text)
    void* m_data = nullptr;  // where the client writes
    int32_t m_bufferLength = 0;

    ZEDB_Conversion m_conversion = ZEDB_Conversion::Integer;
    const ZEEL_Element* m_element = nullptr;  // the list element m_value was found from
    const std::type_info* m_type = nullptr;  // its class then
    ZEVABaseType* m_value = nullptr;
    ZEST_String* m_text = nullptr;  // the value when it is a ZEST_String
    ZEST_String m_scratch;  // text handed to Set for dates and decimals
};

// Storage of one bound input, read by the client library at execution.
// The value's typed pointers are found once, when the slot first binds the
// list element, and kept while the list holds the same element there (the
// same object: the same address and class). What a class is (a value, a
// text, a date) is found once per class: another object of the class last
// bound here (an insert through a new object each time) is cast without a
// search of the class hierarchy.
struct ZEDB_BindSlot {
    const ZEEL_Element* element = nullptr;  // the list element last bound here
    const std::type_info* class_type = nullptr;  // its class then
    bool text_class = false;  // class_type derives from ZEST_String
    bool date_class = false;  // class_type derives from ZEDT_Date
    ZEVABaseType* value = nullptr;  // element as a value
    ZEST_String* text_value = nullptr;  // value as a string, when it is one
    ZEDT_Date* date_value = nullptr;  // value as a date, when it is one
    int16_t indicator = 0;  // -1: NULL (an unset date)
    int type = 0;
    int length = 0;
    union {
        int32_t i;
        double d;
        unsigned char date[7];
        unsigned char rowid[16];
    } u{};
    std::string text;
    // What the cursor was last given for this placeholder: while the data's
    // address, length and type stay, the cursor reads the new value there at
    // the execution and is not told again.
    const void* cursor_data = nullptr;
    int cursor_length = 0;
    int cursor_type = 0;
    bool cursor_bound = false;
};

class ZEDB_Stream {
public:
    // A stream on connection for sql: a copy of the text when copy_text is
    // true (OpenStream), else the caller's string, which must outlive the
    // stream. No cursor yet.
    ZEDB_Stream(ZEDB_Connection& connection, const ZEST_String& sql, bool copy_text);
    // Gives the cursor back to the connection when still open, quietly.
    ~ZEDB_Stream();
    ZEDB_Stream(const ZEDB_Stream&) = delete;
    ZEDB_Stream& operator=(const ZEDB_Stream&) = delete;

    // Opens a cursor, parses the text, binds the inputs (binds may be null)
    // and defines the outputs (results may be null). Failures through
    // Error (7016; 7018, 7019 for a mismatch of columns and values).
    void OpenParseBind(ZELI_List* binds, ZELI_List* results);
    // Replaces the bind list (null: the values last bound stay); the next
    // execution binds it.
    void Rebind(ZELI_List* binds);
    // Executes the statement (the bound values are read now); rows
    // processed into *rows when not null. A query is then positioned before
    // its first row.
    void Execute(long* rows);
    // The next row into the result values: 7083, or 7022 when there are no
    // more rows. The first fetch executes the statement.
    long Fetch();
    // Closes the cursor (failure: Error(7016)).
    void Close();

    // A stream a connection keeps for a statement (zedb_txn.h) is used
    // again and again with the lists of each call. Reuse readies it for a
    // use with binds (bound by the execution) and results, each result
    // value taking the place of the one defined for its column; the next
    // Fetch executes. False when results do not fit the columns as they
    // were defined (another number of values, a value of another kind): the
    // caller then opens a new stream, which reports a mismatch as usual.
    // Also false for another number of inputs than the stream has bound.
    bool Reuse(ZELI_List* binds, ZELI_List* results);
    // Ends a use: the query's unread rows are dropped (the parsed
    // statement, binds and defines stay) and the lists are forgotten.
    // Failure: Error(7016).
    void Release();
    // True between Reuse (or the first opening) and Release.
    bool m_inUse = false;
    // Rows processed by the last execution or fetched so far.
    long RowsProcessed() const;
    // Whether a text of the row fetched last held a zero byte: a text of
    // this system ends at one, so the result value holds what came before
    // it, and the caller decides whether that part may stand for the whole.
    bool TextCut() const { return m_textCut; }
    // The whole bytes of the first text of that row that held a zero byte
    // (empty when none did), for a message that names what was cut.
    const std::string& CutText() const { return m_cutText; }

    // Reports the failure of the last cursor call and throws: the
    // connection's Error(7012) when the cursor is not open; 1013 as a
    // cancel; else message 7017 for each column with its own return code,
    // then message id with the SQL text and the error text, and
    // ZEEX_DatabaseException(id, return code).
    [[noreturn]] void Error(long id);

    const ZEST_String& Sql() const { return *m_sql; }

private:
    void Bind();
    void Define();
    void SetUpItem(ZEDB_SelectItem& item, ZEVABaseType* value);
    // Points item at the result value of element, of the kind it was set
    // up for; false when element is no value of that kind.
    static bool Repoint(ZEDB_SelectItem& item, ZEEL_Element* element);
    void Deliver();
    void DeliverText(ZEDB_SelectItem& item, int position);
    // Throws the statement's message id with no return code (a mismatch of
    // values and columns, a value that cannot be bound).
    [[noreturn]] void Mismatch(long id);

    ZEDB_Connection* m_connection;
    CVN_Cursor* m_cursor = nullptr;
    int m_code = 0;
    ZEST_String m_ownSql;
    const ZEST_String* m_sql;
    ZELI_List* m_results = nullptr;
    std::unique_ptr<ZEDB_SelectItem[]> m_items;
    int m_itemCount = 0;
    ZELI_List* m_binds = nullptr;
    int32_t m_firstFetch = 1;
    int32_t m_cursorOpen = 0;
    int32_t m_ownsText = 0;
    bool m_textCut = false;
    std::string m_cutText;
    std::vector<ZEDB_BindSlot> m_slots;
};

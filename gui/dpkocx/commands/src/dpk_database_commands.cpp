// The database command set of the console interpreter on the CVN73 call
// interface: logon and cursor slots, the select-list buffers fetched in
// blocks, row formatting, blocks with bound variables and LONG transfer.
#include "dpk_database_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cvn_call.h"

namespace {

constexpr int kSlots = 25;
constexpr int kRowsPerFetch = 10;
constexpr std::size_t kAnswerRoom = 65536;
constexpr char kPrefix[] = "cvntcl";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;

// Names of the call-interface calls in messages.
constexpr char kLogonCall[] = "CVN_Logon::LogOn";
constexpr char kOpenCall[] = "CVN_Cursor::Open";
constexpr char kParseCall[] = "CVN_Cursor::Parse";
constexpr char kDescribeCall[] = "CVN_Cursor::Describe";
constexpr char kExecuteCall[] = "CVN_Cursor::Execute";
constexpr char kFetchCall[] = "CVN_Cursor::Fetch";

// One select-list column or bound variable: the rows of a block as
// null-terminated texts of `elementSize` bytes each.
struct ColumnBuffer {
    int type = 0;
    std::string name;
    int displaySize = 0;
    int elementSize = 0;
    std::vector<char> data;
    std::array<std::uint32_t, kRowsPerFetch> lengths{};
    std::array<std::uint16_t, kRowsPerFetch> codes{};
};

struct LogonSlot {
    std::unique_ptr<CVN_Logon> logon;  // in use when set
};

struct CursorSlot {
    std::unique_ptr<CVN_Cursor> cursor;  // in use when set
    int owner = 0;
    std::vector<ColumnBuffer> columns;
    int rowsPerFetch = kRowsPerFetch;
    int nextRow = 0;
    bool endOfData = true;
    long long returned = 0;

    // Forgets the statement's columns and fetch state (rows per fetch 10,
    // the given next row, end of data, nothing returned).
    void reset(int next = 0)
    {
        columns.clear();
        rowsPerFetch = kRowsPerFetch;
        nextRow = next;
        endOfData = true;
        returned = 0;
    }
};

// The slots of one interpreter; freed with its last command.
struct Tables {
    std::array<LogonSlot, kSlots> logons;
    std::array<CursorSlot, kSlots> cursors;
    int commands = 0;
    bool produced = false;  // the last formatting produced a row
    std::vector<std::string> values;  // the last formatted row

    // Names of the cvnmsg elements set per row, and the value "0".
    struct Names {
        Tcl_Obj* array = held("cvnmsg");
        Tcl_Obj* rows = held("rows");
        Tcl_Obj* rc = held("rc");
        Tcl_Obj* nullValue = held("nullvalue");
        Tcl_Obj* zero = held("0");
        static Tcl_Obj* held(const char* text)
        {
            Tcl_Obj* o = Tcl_NewStringObj(text, -1);
            Tcl_IncrRefCount(o);
            return o;
        }
        ~Names()
        {
            for (Tcl_Obj* o : {array, rows, rc, nullValue, zero})
                Tcl_DecrRefCount(o);
        }
    } names;

    void closeCursor(int slot)
    {
        CursorSlot& c = cursors[slot];
        if (c.cursor)
            c.cursor->Close();
        c.cursor.reset();
        c.reset();
    }
    // Closes the logon's cursors and logs it off; answers LogOff's code.
    int closeLogon(int slot)
    {
        for (int i = 0; i < kSlots; ++i)
            if (cursors[i].cursor && cursors[i].owner == slot)
                closeCursor(i);
        int code = logons[slot].logon->LogOff();
        return code;
    }
};

// --- cvnmsg ---------------------------------------------------------------

void setMsg(Tcl_Interp* interp, const char* element, const std::string& value)
{
    Tcl_SetVar2(interp, "cvnmsg", element, value.c_str(), TCL_GLOBAL_ONLY);
}

std::string getMsg(Tcl_Interp* interp, const char* element)
{
    const char* v = Tcl_GetVar2(interp, "cvnmsg", element, TCL_GLOBAL_ONLY);
    return v ? v : "";
}

void clearStatus(Tcl_Interp* interp)
{
    for (const char* e :
         {"rc", "sqlfunc", "qvifunc", "errortxt", "rows", "collengths", "coltypes", "colprecs", "colscales"})
        setMsg(interp, e, "");
}

std::string errorText(const CVN_Logon& logon, int code)
{
    std::string text = logon.ErrorText(code);
    if (text.size() > 1000)
        text.resize(1000);
    return text;
}

void logonStatus(Tcl_Interp* interp, const CVN_Logon& logon)
{
    int rc = logon.ReturnCode();
    setMsg(interp, "rc", std::to_string(rc));
    setMsg(interp, "errortxt", rc != 0 ? errorText(logon, rc) : "");
}

void cursorStatus(Tcl_Interp* interp, const CVN_Cursor& cursor, const CVN_Logon& logon)
{
    int rc = cursor.ReturnCode();
    setMsg(interp, "rc", std::to_string(rc));
    setMsg(interp, "sqlfunc", std::to_string(cursor.SqlFunction()));
    setMsg(interp, "qvifunc", std::to_string(cursor.LastCall()));
    setMsg(interp, "errortxt", errorText(logon, rc));
}

// --- results --------------------------------------------------------------

int fail(Tcl_Interp* interp, const std::string& text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), -1));
    return TCL_ERROR;
}

int usage(Tcl_Interp* interp, const char* command, const char* text)
{
    return fail(interp, std::string("wrong # args: ") + command + text);
}

// --- handles --------------------------------------------------------------

// The number at `p` (decimal digits up to the first non-digit), or -1 when it
// is outside 0..24.
int slotNumber(const char* p)
{
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        n = n * 10 + (*p - '0');
        if (n >= kSlots)
            return -1;
    }
    return static_cast<int>(n);
}

// The logon slot a handle names, or -1.
int logonSlot(const Tables& t, const char* handle)
{
    if (std::strncmp(handle, kPrefix, kPrefixLength) != 0 ||
        !std::isdigit(static_cast<unsigned char>(handle[kPrefixLength])))
        return -1;
    int n = slotNumber(handle + kPrefixLength);
    return n >= 0 && t.logons[n].logon ? n : -1;
}

// The cursor slot a handle names, or -1: its logon part must name the
// cursor's own logon.
int cursorSlot(const Tables& t, const char* handle)
{
    int logon = logonSlot(t, handle);
    if (logon < 0)
        return -1;
    const char* dot = std::strchr(handle, '.');
    if (!dot || !std::isdigit(static_cast<unsigned char>(dot[1])))
        return -1;
    int n = slotNumber(dot + 1);
    return n >= 0 && t.cursors[n].cursor && t.cursors[n].owner == logon ? n : -1;
}

int badLogon(Tcl_Interp* interp, const char* command, const char* handle)
{
    return fail(interp, std::string(command) + ": lda_handle " + handle + " not valid ");
}

int badCursor(Tcl_Interp* interp, const char* command, const char* handle)
{
    return fail(interp, std::string(command) + ": handle " + handle + " not open ");
}

// The state a cursor command works on.
struct Cursor {
    CursorSlot& slot;
    CVN_Cursor& cursor;
    CVN_Logon& logon;
};

Cursor cursorOf(Tables& t, int slot)
{
    CursorSlot& s = t.cursors[slot];
    return {s, *s.cursor, *t.logons[s.owner].logon};
}

// --- select list and rows -------------------------------------------------

long long maxLong(Tcl_Interp* interp)
{
    long long v = std::strtoll(getMsg(interp, "maxlong").c_str(), nullptr, 10);
    return v < 0 ? 0 : v;
}

bool isLong(int type)
{
    return type == CVN_DB_LONG || type == CVN_DB_LONG_RAW;
}

// Describes the select list and defines every column as text arrays of the
// block size. Answers 0 or the failing call's code.
int setUpSelectList(Tcl_Interp* interp, Cursor c)
{
    long long maxlong = maxLong(interp);
    std::vector<ColumnBuffer> columns;
    for (int position = 1;; ++position) {
        CVN_ColumnDesc desc;
        int code = c.cursor.Describe(position, &desc);
        if (code == CVN_NOT_IN_SELECT_LIST)
            break;
        if (code != 0)
            return code;
        ColumnBuffer b;
        b.type = desc.db_type;
        b.name.assign(desc.name);
        while (!b.name.empty() && b.name.back() == ' ')
            b.name.pop_back();
        b.displaySize = desc.display_size;
        if (isLong(b.type)) {
            // A LONG value is fetched up to maxlong bytes (16-bit, so 65536
            // and more leave no room), one row at a time.
            b.displaySize = static_cast<std::uint16_t>(maxlong < 65537 ? maxlong : 0);
            c.slot.rowsPerFetch = 1;
        }
        columns.push_back(std::move(b));
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ColumnBuffer& b = columns[i];
        b.elementSize = b.displaySize + 1;
        b.data.assign(static_cast<std::size_t>(b.elementSize) * c.slot.rowsPerFetch, '\0');
        int code = c.cursor.DefineArray(static_cast<int>(i) + 1, b.data.data(), b.elementSize, CVN_EXT_STRING,
                                        c.slot.rowsPerFetch, nullptr, b.lengths.data(), b.codes.data());
        if (code != 0)
            return code;
    }
    c.slot.columns = std::move(columns);
    return 0;
}

// Takes the cursor's current buffered row into t.values (and, with
// `asResult`, into the result as a list) and moves on; nothing when no
// buffered row is current.
void formatRow(Tcl_Interp* interp, Tables& t, CursorSlot& s, bool asResult = true)
{
    if (s.nextRow < 0 || s.nextRow >= s.rowsPerFetch)
        return;
    int length = 0;
    Tcl_Obj* nullObj = Tcl_ObjGetVar2(interp, t.names.array, t.names.nullValue, TCL_GLOBAL_ONLY);
    const char* nullText = nullObj ? Tcl_GetStringFromObj(nullObj, &length) : "";
    std::string_view nullValue(nullText, std::min(length, 999));
    bool isDefault = nullValue == "default";
    t.values.resize(s.columns.size());
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const ColumnBuffer& b = s.columns[i];
        bool null = isLong(b.type) ? b.lengths[s.nextRow] == 0 : b.codes[s.nextRow] == CVN_NULL_FETCHED;
        std::string& value = t.values[i];
        if (null)
            value = isDefault ? (b.type == CVN_DB_NUMBER ? "0" : "") : nullValue;
        else if (b.elementSize > 0) {
            const char* element = b.data.data() + static_cast<std::size_t>(b.elementSize) * s.nextRow;
            value.assign(element, strnlen(element, b.elementSize));
        } else {
            value.clear();
        }
    }
    if (asResult) {
        Tcl_Obj* row = Tcl_NewListObj(0, nullptr);
        for (const std::string& value : t.values)
            Tcl_ListObjAppendElement(nullptr, row, Tcl_NewStringObj(value.data(), static_cast<int>(value.size())));
        Tcl_SetObjResult(interp, row);
    }
    ++s.nextRow;
    ++s.returned;
    Tcl_ObjSetVar2(interp, t.names.array, t.names.rows, Tcl_NewWideIntObj(s.returned), TCL_GLOBAL_ONLY);
    Tcl_ObjSetVar2(interp, t.names.array, t.names.rc, t.names.zero, TCL_GLOBAL_ONLY);
    t.produced = true;
}

// One row of `cvnfetch` into the result (empty at the end). Answers 0, or a
// failing fetch's code (the cursor status then set).
int fetchRow(Tcl_Interp* interp, Tables& t, Cursor c, bool asResult = true)
{
    CursorSlot& s = c.slot;
    t.produced = false;
    long long processed = c.cursor.RowsProcessed();
    auto ended = [&] {
        setMsg(interp, "rc", std::to_string(CVN_NO_DATA));
        setMsg(interp, "rows", std::to_string(c.cursor.RowsProcessed()));
        Tcl_ResetResult(interp);
        return 0;
    };
    if (s.endOfData && processed <= s.returned && s.returned > 0)
        return ended();
    if (!s.columns.empty() && s.nextRow < s.rowsPerFetch && s.returned < processed) {
        formatRow(interp, t, s, asResult);
        return 0;
    }
    for (ColumnBuffer& b : s.columns) {
        b.lengths.fill(0);
        b.codes.fill(0);
    }
    int delivered = 0;
    int code = c.cursor.FetchArray(s.rowsPerFetch, &delivered);
    if (code == CVN_FETCH_OUT_OF_SEQUENCE) {
        s.returned = 0;
        s.endOfData = true;
        s.nextRow = s.rowsPerFetch;
        setMsg(interp, "rc", std::to_string(code));
        setMsg(interp, "rows", "0");
        Tcl_ResetResult(interp);
        return 0;
    }
    if (code == CVN_NO_DATA) {
        s.endOfData = true;
        if (c.cursor.RowsProcessed() == processed)
            return ended();
    } else if (code != 0 && code != CVN_TRUNCATED && delivered == 0) {
        // A failing fetch with no row: reported, never shown as a stale row.
        cursorStatus(interp, c.cursor, c.logon);
        return code;
    }
    s.nextRow = 0;
    formatRow(interp, t, s, asResult);
    return 0;
}

// --- templates of cvnfetch ------------------------------------------------

struct Piece {
    std::string text;
    int reference = -1;  // column number (0: the whole row), -1: none
};

std::vector<Piece> splitTemplate(const std::string& commands)
{
    std::vector<Piece> pieces;
    std::string text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i] == '@' && i + 1 < commands.size() &&
            std::isdigit(static_cast<unsigned char>(commands[i + 1]))) {
            std::size_t j = i + 1;
            long n = 0;
            for (; j < commands.size() && std::isdigit(static_cast<unsigned char>(commands[j])); ++j)
                n = n < 100000 ? n * 10 + (commands[j] - '0') : n;
            pieces.push_back({text, static_cast<int>(n)});
            text.clear();
            i = j - 1;
        } else {
            text += commands[i];
        }
    }
    if (!text.empty() || pieces.empty())
        pieces.push_back({text, -1});
    return pieces;
}

// Appends `value` to `out` as one Tcl list element.
void appendElement(std::string& out, const std::string& value)
{
    int flags = 0;
    int length = static_cast<int>(value.size());
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(Tcl_ScanCountedElement(value.data(), length, &flags)));
    out.resize(at + static_cast<std::size_t>(Tcl_ConvertCountedElement(value.data(), length, &out[at], flags)));
}

// The row's text for @0: its values as one list, each quoted as
// appendElement quotes it.
std::string rowText(const std::vector<std::string>& values)
{
    std::string row;
    for (const std::string& value : values) {
        if (!row.empty())
            row += ' ';
        appendElement(row, value);
    }
    return row;
}

// A template compiled once for every row: its commands as words, each a
// literal object or a column reference. Only a template whose every word is
// a literal without substitutions or exactly one reference standing as a
// word of its own compiles: there the row's values, put into the text and
// parsed back, are exactly the words themselves, so calling each command
// with them (Tcl_EvalObjv) does what evaluating the substituted text does,
// without building and parsing the text again for every row. Any other
// template (a reference inside braces, quotes, a comment or another word;
// `$`, `[` or a backslash anywhere) is evaluated as substituted text.
class CompiledTemplate {
public:
    struct Word {
        Tcl_Obj* literal = nullptr;
        int reference = -1;
    };

    CompiledTemplate(const std::string& commands, const std::vector<Piece>& pieces)
    {
        int references = 0;
        for (const Piece& p : pieces)
            references += p.reference >= 0 ? 1 : 0;
        const char* at = commands.c_str();
        const char* end = at + commands.size();
        int found = 0;
        while (at < end) {
            Tcl_Parse parse;
            if (Tcl_ParseCommand(nullptr, at, static_cast<int>(end - at), 0, &parse) != TCL_OK)
                return;
            bool simple = addCommand(parse, found);
            at = parse.commandStart + parse.commandSize;
            Tcl_FreeParse(&parse);
            if (!simple)
                return;
        }
        compiled_ = found == references;
    }
    ~CompiledTemplate()
    {
        for (const std::vector<Word>& words : commands_)
            for (const Word& w : words)
                if (w.literal)
                    Tcl_DecrRefCount(w.literal);
    }
    CompiledTemplate(const CompiledTemplate&) = delete;
    CompiledTemplate& operator=(const CompiledTemplate&) = delete;

    bool compiled() const { return compiled_; }

    // Runs the commands with the row's values; the code of the first one
    // that does not answer TCL_OK, else TCL_OK.
    int run(Tcl_Interp* interp, const std::vector<std::string>& values)
    {
        Tcl_Obj* row = nullptr;
        for (const std::vector<Word>& words : commands_) {
            objv_.clear();
            for (const Word& w : words) {
                Tcl_Obj* obj = w.literal;
                if (w.reference == 0) {
                    if (!row) {
                        const std::string text = rowText(values);
                        row = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
                        Tcl_IncrRefCount(row);
                    }
                    obj = row;
                } else if (w.reference > 0) {
                    const std::string& value = values[static_cast<std::size_t>(w.reference - 1)];
                    obj = Tcl_NewStringObj(value.data(), static_cast<int>(value.size()));
                }
                Tcl_IncrRefCount(obj);
                objv_.push_back(obj);
            }
            int code = Tcl_EvalObjv(interp, static_cast<int>(objv_.size()), objv_.data(), 0);
            for (Tcl_Obj* obj : objv_)
                Tcl_DecrRefCount(obj);
            if (code != TCL_OK) {
                if (row)
                    Tcl_DecrRefCount(row);
                return code;
            }
        }
        if (row)
            Tcl_DecrRefCount(row);
        return TCL_OK;
    }

private:
    static bool holdsReference(const char* text, int size)
    {
        for (int i = 0; i + 1 < size; ++i)
            if (text[i] == '@' && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                return true;
        return false;
    }

    // Adds the parsed command's words; false when one is not simple.
    bool addCommand(const Tcl_Parse& parse, int& found)
    {
        if (parse.commentSize > 0 && holdsReference(parse.commentStart, parse.commentSize))
            return false;
        if (parse.numWords == 0)
            return true;
        std::vector<Word> words;
        const Tcl_Token* token = parse.tokenPtr;
        for (int i = 0; i < parse.numWords; ++i, token += token->numComponents + 1) {
            if (token->type != TCL_TOKEN_SIMPLE_WORD || token[1].type != TCL_TOKEN_TEXT)
                return discard(words);
            const Tcl_Token& text = token[1];
            const bool bare = token->start[0] != '{' && token->start[0] != '"';
            const int reference = bare ? referenceOf(text.start, text.size) : -1;
            if (reference >= 0) {
                ++found;
                words.push_back({nullptr, reference});
            } else if (holdsReference(token->start, token->size)) {
                return discard(words);
            } else {
                Tcl_Obj* literal = Tcl_NewStringObj(text.start, text.size);
                Tcl_IncrRefCount(literal);
                words.push_back({literal, -1});
            }
        }
        commands_.push_back(std::move(words));
        return true;
    }

    static bool discard(std::vector<Word>& words)
    {
        for (const Word& w : words)
            if (w.literal)
                Tcl_DecrRefCount(w.literal);
        return false;
    }

    // The column number of a word that is exactly "@N", else -1.
    static int referenceOf(const char* text, int size)
    {
        if (size < 2 || text[0] != '@')
            return -1;
        std::vector<Piece> pieces = splitTemplate(std::string(text, static_cast<std::size_t>(size)));
        if (pieces.size() != 1 || !pieces[0].text.empty())
            return -1;
        return pieces[0].reference;
    }

    std::vector<std::vector<Word>> commands_;
    std::vector<Tcl_Obj*> objv_;
    bool compiled_ = false;
};

int fetchWithCommands(Tcl_Interp* interp, Tables& t, Cursor c, const char* command, const char* commands)
{
    CursorSlot& s = c.slot;
    if (s.endOfData && c.cursor.RowsProcessed() <= s.returned && s.returned > 0) {
        setMsg(interp, "rc", std::to_string(CVN_NO_DATA));
        setMsg(interp, "rows", std::to_string(c.cursor.RowsProcessed()));
        return TCL_OK;
    }
    if (s.columns.empty())
        return TCL_OK;
    std::vector<Piece> pieces = splitTemplate(commands);
    for (const Piece& p : pieces)
        if (p.reference > static_cast<int>(s.columns.size()))
            return fail(interp, std::string(command) + ": @column number execeeds results");
    CompiledTemplate compiled(commands, pieces);
    // What the row script's code means for the command: the next row, or
    // the command's end (an error, or a break ending it well).
    constexpr int kNextRow = -1;
    const auto rowEnd = [&](int code) {
        if (code == TCL_ERROR) {
            Tcl_AppendResult(interp, ": eval failed while in ", command, nullptr);
            return static_cast<int>(TCL_ERROR);
        }
        Tcl_ResetResult(interp);
        return code == TCL_BREAK ? static_cast<int>(TCL_OK) : kNextRow;
    };
    std::string script;
    for (;;) {
        if (fetchRow(interp, t, c, false) != 0)
            return fail(interp, std::string(": ") + command + ": cvnfetch failed");
        if (!t.produced)
            return TCL_OK;
        // A value holding a NUL goes through the text, as it always did.
        if (compiled.compiled() && std::none_of(t.values.begin(), t.values.end(), [](const std::string& v) {
                return v.find('\0') != std::string::npos;
            })) {
            const int end = rowEnd(compiled.run(interp, t.values));
            if (end != kNextRow)
                return end;
            continue;
        }
        script.clear();
        for (const Piece& p : pieces) {
            script += p.text;
            if (p.reference < 0)
                continue;
            script += ' ';
            if (p.reference == 0) {
                appendElement(script, rowText(t.values));
            } else if (p.reference <= static_cast<int>(t.values.size())) {
                appendElement(script, t.values[p.reference - 1]);
            } else {
                return fail(interp, std::string(command) + ": column sanity failed!");
            }
            script += ' ';
        }
        // Tcl_EvalEx leaves the result an object: Tcl_Eval would copy it to
        // a string after each row (a growing list each time).
        const int end = rowEnd(Tcl_EvalEx(interp, script.c_str(), static_cast<int>(script.size()), 0));
        if (end != kNextRow)
            return end;
    }
}

// --- LONG transfer --------------------------------------------------------

// True for a plain identifier: letters, digits, _ $ #, with at most one dot
// for an owner prefix (no empty part).
bool plainIdentifier(const std::string& name)
{
    int dots = 0;
    if (name.empty() || name.front() == '.' || name.back() == '.')
        return false;
    for (char ch : name) {
        if (ch == '.') {
            if (++dots > 1)
                return false;
        } else if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '$' && ch != '#') {
            return false;
        }
    }
    return true;
}

// Parses the select of `column` for a bound rowid, and describes it.
int parseLongSelect(CVN_Cursor& cursor, const std::string& table, const std::string& column, const std::string& rowid,
                    CVN_ColumnDesc* desc, bool* parsed)
{
    *parsed = false;
    int code = cursor.Parse("SELECT " + column + " FROM " + table + " WHERE ROWID = :1");
    if (code != 0)
        return code;
    code = cursor.Bind(1, rowid.c_str(), static_cast<int>(rowid.size()) + 1, CVN_EXT_STRING);
    if (code != 0)
        return code;
    *parsed = true;
    return cursor.Describe(1, desc);
}

// The start of both LONG commands: the cursor's query ended and its
// columns forgotten, the select of the column for the bound `rowid` parsed
// and described. False with the cursor status and the error result set
// (`what` names the select in the parse failure's text).
bool startLongTransfer(Tcl_Interp* interp, Cursor c, const char* argv[], const std::string& rowid, CVN_ColumnDesc* desc,
                       const char* what)
{
    c.cursor.Cancel();
    c.slot.reset(kRowsPerFetch);
    bool parsed = false;
    if (parseLongSelect(c.cursor, argv[3], argv[4], rowid, desc, &parsed) == 0)
        return true;
    cursorStatus(interp, c.cursor, c.logon);
    fail(interp,
         std::string(argv[0]) + " " +
             (parsed ? kDescribeCall + std::string(" error ") : kParseCall + std::string(" failed for ") + what));
    return false;
}

// The external type a LONG transfer binds or defines a column of `type` as.
int transferType(int type)
{
    return type == CVN_DB_LONG_RAW || type == CVN_DB_RAW ? CVN_EXT_LONG_RAW : CVN_EXT_LONG;
}

// --- the commands ---------------------------------------------------------

using Handler = int (*)(Tables&, Tcl_Interp*, int, const char*[]);

int cvnlogon(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 2)
        return usage(interp, argv[0], " connect_str ");
    int slot = 0;
    while (slot < kSlots && t.logons[slot].logon)
        ++slot;
    if (slot == kSlots)
        return fail(interp, std::string(argv[0]) + ": no lda handles available");
    auto logon = std::make_unique<CVN_Logon>();
    if (logon->LogOn(argv[1]) != 0) {
        setMsg(interp, "rc", std::to_string(logon->ReturnCode()));
        setMsg(interp, "errortxt", "logon failed: invalid id/password or unable to connect to server");
        return fail(interp, std::string(argv[0]) + ": cvnlogon failed in " + kLogonCall);
    }
    t.logons[slot].logon = std::move(logon);
    std::string handle = kPrefix + std::to_string(slot);
    setMsg(interp, "handle", handle);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(handle.c_str(), -1));
    return TCL_OK;
}

int cvnlogoff(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 2)
        return usage(interp, argv[0], " lda_handle ");
    int slot = logonSlot(t, argv[1]);
    if (slot < 0)
        return badLogon(interp, argv[0], argv[1]);
    int code = t.closeLogon(slot);
    if (code != 0)
        logonStatus(interp, *t.logons[slot].logon);
    t.logons[slot].logon.reset();
    return code != 0 ? TCL_ERROR : TCL_OK;
}

int cvnopen(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 2)
        return usage(interp, argv[0], " lda_handle ");
    int logon = logonSlot(t, argv[1]);
    if (logon < 0)
        return badLogon(interp, argv[0], argv[1]);
    int slot = 0;
    while (slot < kSlots && t.cursors[slot].cursor)
        ++slot;
    if (slot == kSlots)
        return fail(interp, std::string(argv[0]) + ": no cursor handles available");
    auto cursor = std::make_unique<CVN_Cursor>();
    if (cursor->Open(*t.logons[logon].logon) != 0) {
        cursorStatus(interp, *cursor, *t.logons[logon].logon);
        return fail(interp, std::string(argv[0]) + ": cvnopen failed in " + kOpenCall);
    }
    CursorSlot& s = t.cursors[slot];
    s.cursor = std::move(cursor);
    s.owner = logon;
    s.reset();
    std::string handle = kPrefix + std::to_string(logon) + "." + std::to_string(slot);
    setMsg(interp, "handle", handle);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(handle.c_str(), -1));
    return TCL_OK;
}

// Validates the cursor handle of argv[1] (setting cvnmsg(handle)); -1 with
// the error result when it names no open cursor of its logon.
int validCursor(Tables& t, Tcl_Interp* interp, const char* argv[])
{
    int slot = cursorSlot(t, argv[1]);
    if (slot < 0)
        badCursor(interp, argv[0], argv[1]);
    else
        setMsg(interp, "handle", argv[1]);
    return slot;
}

// The cursor slot of argv[1] after the argument count is checked against
// `least`; -1 with the usage or handle error as the result.
int cursorArgument(Tables& t, Tcl_Interp* interp, int argc, const char* argv[], int least, const char* usageText)
{
    if (argc < least) {
        usage(interp, argv[0], usageText);
        return -1;
    }
    return validCursor(t, interp, argv);
}

int cvnclose(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 2, " cur_handle");
    if (slot < 0)
        return TCL_ERROR;
    t.closeCursor(slot);
    return TCL_OK;
}

int cvnsql(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 3, " cur_handle sql_str");
    if (slot < 0)
        return TCL_ERROR;
    Cursor c = cursorOf(t, slot);
    c.cursor.Cancel();
    if (c.cursor.Parse(argv[2]) != 0) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, std::string(argv[0]) + ": " + kParseCall + " failed (bad sql ?) ");
    }
    c.slot.reset();
    int function = c.cursor.SqlFunction();
    if (function == CVN_SQL_INSERT || function == CVN_SQL_SELECT || function == CVN_SQL_UPDATE ||
        function == CVN_SQL_DELETE) {
        if (setUpSelectList(interp, c) != 0) {
            cursorStatus(interp, c.cursor, c.logon);
            return fail(interp, std::string(argv[0]) + ": parse_columns failed ");
        }
        int code = c.cursor.Execute();
        setMsg(interp, "rows", std::to_string(c.cursor.RowsProcessed()));
        c.slot.nextRow = c.slot.rowsPerFetch;
        c.slot.endOfData = false;
        c.slot.returned = 0;
        cursorStatus(interp, c.cursor, c.logon);
        if (code != 0)
            return fail(interp, errorText(c.logon, code));
    } else {
        if (c.cursor.Execute() != 0) {
            cursorStatus(interp, c.cursor, c.logon);
            return fail(interp, std::string(argv[0]) + ": " + kExecuteCall + " of DDL failed ");
        }
        setMsg(interp, "rows", std::to_string(c.cursor.RowsProcessed()));
        cursorStatus(interp, c.cursor, c.logon);
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(c.cursor.ReturnCode()));
    return TCL_OK;
}

int cvnfetch(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 2, " cur_handle  ?commands?");
    if (slot < 0)
        return TCL_ERROR;
    Cursor c = cursorOf(t, slot);
    if (argc >= 3)
        return fetchWithCommands(interp, t, c, argv[0], argv[2]);
    if (fetchRow(interp, t, c) != 0)
        return fail(interp, std::string(argv[0]) + ": " + kFetchCall + " failed");
    return TCL_OK;
}

const char* typeName(int type)
{
    switch (type) {
    case 1:
    case 96: return "char";
    case 2: return "number";
    case 8: return "long";
    case 11: return "rowid";
    case 12: return "date";
    case 23: return "raw";
    case 24: return "long_raw";
    case 105: return "mlslabel";
    case 106: return "raw_mlslabel";
    default: return "unknown";
    }
}

int cvncols(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 2, " cur_handle");
    if (slot < 0)
        return TCL_ERROR;
    const std::vector<ColumnBuffer>& columns = t.cursors[slot].columns;
    Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
    std::string lengths, types, precs, scales;
    for (const ColumnBuffer& b : columns) {
        Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(b.name.c_str(), -1));
        const char* sep = lengths.empty() ? "" : " ";
        lengths += sep + std::to_string(static_cast<unsigned>(b.displaySize));
        types += sep + std::string(typeName(b.type));
        precs += sep + std::string(b.type == CVN_DB_NUMBER ? "0" : "{}");
        scales += sep + std::string(b.type == CVN_DB_NUMBER ? "0" : "{}");
    }
    if (!columns.empty()) {
        setMsg(interp, "collengths", lengths);
        setMsg(interp, "coltypes", types);
        setMsg(interp, "colprecs", precs);
        setMsg(interp, "colscales", scales);
    }
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

int cvncancel(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 2, " cur_handle");
    if (slot < 0)
        return TCL_ERROR;
    Cursor c = cursorOf(t, slot);
    c.cursor.Cancel();
    cursorStatus(interp, c.cursor, c.logon);
    c.slot.reset();
    return TCL_OK;
}

int cvngxexec(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = cursorArgument(t, interp, argc, argv, 3, " cur_handle gx_block [ :varname value ] ...");
    if (slot < 0)
        return TCL_ERROR;
    Cursor c = cursorOf(t, slot);
    c.cursor.Cancel();
    c.slot.reset(kRowsPerFetch);
    if (c.cursor.Parse(argv[2]) != 0) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, std::string(argv[0]) + " " + kParseCall + " failed ");
    }
    std::vector<ColumnBuffer> variables;
    for (int i = 3; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        if (name[0] != ':')
            return fail(interp, std::string(argv[0]) + " bind variable " + name + " does not begin with ':' ");
        ColumnBuffer b;
        b.type = CVN_DB_VARCHAR;
        b.name = std::string(name).substr(0, 255);
        // Room for the value whole, and for an answer up to 64 KB longer
        // (at least 4096 bytes).
        std::size_t length = std::strlen(argv[i + 1]);
        b.elementSize = static_cast<int>(std::max<std::size_t>(length + 1, 4096) + kAnswerRoom);
        b.displaySize = b.elementSize - 1;
        b.data.assign(b.elementSize, '\0');
        std::memcpy(b.data.data(), argv[i + 1], length);
        variables.push_back(std::move(b));
    }
    for (ColumnBuffer& b : variables) {
        if (c.cursor.BindByName(b.name, b.data.data(), b.elementSize, CVN_EXT_STRING, nullptr, b.lengths.data(),
                                b.codes.data()) != 0) {
            cursorStatus(interp, c.cursor, c.logon);
            return fail(interp, std::string(argv[0]) + " bind failed for " + b.name);
        }
    }
    c.slot.columns = std::move(variables);
    c.slot.endOfData = false;
    c.slot.returned = 0;
    c.slot.nextRow = 0;
    int code = c.cursor.Execute();
    cursorStatus(interp, c.cursor, c.logon);
    formatRow(interp, t, c.slot);
    // The block's failure stays in cvnmsg(rc) (the variables then hold their
    // input values), and so does an answer cut to its buffer.
    for (const ColumnBuffer& b : c.slot.columns)
        if (code == 0 && b.codes[0] == CVN_TRUNCATED)
            code = CVN_TRUNCATED;
    if (code != 0)
        setMsg(interp, "rc", std::to_string(code));
    c.slot.endOfData = true;
    c.slot.returned = 0;
    c.slot.rowsPerFetch = kRowsPerFetch;
    c.slot.nextRow = 0;
    return TCL_OK;
}

// cvncommit, cvnroll and cvnautocom: a database failure answers TCL_ERROR
// with the server's text (cvnmsg(rc) set all the same).
int logonCall(Tables& t, Tcl_Interp* interp, int argc, const char* argv[], int least, const char* usageText,
              int (*call)(CVN_Logon&, const char* argv[]))
{
    if (argc < least)
        return usage(interp, argv[0], usageText);
    int slot = logonSlot(t, argv[1]);
    if (slot < 0)
        return badLogon(interp, argv[0], argv[1]);
    setMsg(interp, "handle", argv[1]);
    CVN_Logon& logon = *t.logons[slot].logon;
    int code = call(logon, argv);
    logonStatus(interp, logon);
    if (code != 0)
        return fail(interp, errorText(logon, code));
    return TCL_OK;
}

int cvncommit(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    return logonCall(t, interp, argc, argv, 2, " lda_handle ", [](CVN_Logon& l, const char*[]) { return l.Commit(); });
}

int cvnroll(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    return logonCall(t, interp, argc, argv, 2, " lda_handle ",
                     [](CVN_Logon& l, const char*[]) { return l.Rollback(); });
}

int cvnautocom(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    return logonCall(t, interp, argc, argv, 3, " lda_handle on|off ", [](CVN_Logon& l, const char* a[]) {
        bool on = std::strlen(a[2]) >= 2 && std::tolower(static_cast<unsigned char>(a[2][0])) == 'o' &&
            std::tolower(static_cast<unsigned char>(a[2][1])) == 'n';
        return l.SetAutoCommit(on);
    });
}

// The checks the two LONG commands share: argument count, cursor handle and
// plain table and column names. -1 with the error result on failure.
int longArguments(Tables& t, Tcl_Interp* interp, int argc, const char* argv[], const char* usageText)
{
    int slot = cursorArgument(t, interp, argc, argv, 6, usageText);
    if (slot < 0)
        return -1;
    for (const char* name : {argv[3], argv[4]})
        if (!plainIdentifier(name)) {
            fail(interp, std::string(argv[0]) + ": " + name + " is not a plain table or column name");
            return -1;
        }
    return slot;
}

int cvnwritelong(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = longArguments(t, interp, argc, argv, " cur_handle rowid table column filename ");
    if (slot < 0)
        return TCL_ERROR;
    std::string command = argv[0];
    std::ifstream in(argv[5], std::ios::binary);
    if (!in)
        return fail(interp, command + ": file " + argv[5] + " cannot be opened for reading ");
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail(interp, command + " cannot read file into memory ");
    if (bytes.empty()) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("0", -1));
        return TCL_OK;
    }
    Cursor c = cursorOf(t, slot);
    std::string rowid = argv[2];
    CVN_ColumnDesc desc;
    if (!startLongTransfer(interp, c, argv, rowid, &desc, "long select"))
        return TCL_ERROR;
    if (c.cursor.Parse(std::string("UPDATE ") + argv[3] + " SET " + argv[4] + " = :1 WHERE ROWID = :2") != 0) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, command + " " + kParseCall + " failed for long update");
    }
    if (c.cursor.Bind(1, bytes.data(), static_cast<int>(bytes.size()), transferType(desc.db_type)) != 0 ||
        c.cursor.Bind(2, rowid.c_str(), static_cast<int>(rowid.size()) + 1, CVN_EXT_STRING) != 0 ||
        c.cursor.Execute() != 0) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, command + " " + kExecuteCall + " error ");
    }
    if (c.cursor.RowsProcessed() != 1)
        return fail(interp, command + " row not found ");
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(bytes.size())));
    return TCL_OK;
}

int cvnreadlong(Tables& t, Tcl_Interp* interp, int argc, const char* argv[])
{
    int slot = longArguments(t, interp, argc, argv, " cur_handle rowid table column filename");
    if (slot < 0)
        return TCL_ERROR;
    std::string command = argv[0];
    int fd = open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(interp, command + ": file " + argv[5] + " could not be opened for writing ");
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    Cursor c = cursorOf(t, slot);
    // The rowid is bound by address: it lives until the fetches are done.
    std::string rowid = argv[2];
    CVN_ColumnDesc desc;
    if (!startLongTransfer(interp, c, argv, rowid, &desc, "select long"))
        return TCL_ERROR;
    // A one-byte fetch learns the value's full length; the second fetch takes
    // it whole.
    int type = transferType(desc.db_type);
    char probe = 0;
    std::uint32_t length = 0;
    int code = c.cursor.Define(1, &probe, 1, type);
    if (code == 0)
        code = c.cursor.Execute();
    if (code == 0)
        code = c.cursor.Fetch();
    if (code == CVN_NO_DATA)
        return fail(interp, command + " row not found for long");
    if (code != 0 && code != CVN_TRUNCATED) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, command + " " + kExecuteCall + "/" + kFetchCall + " failed");
    }
    c.cursor.ColumnLength(1, &length);
    std::vector<char> value(length + 1);
    code = c.cursor.Define(1, value.data(), static_cast<int>(value.size()), type, nullptr, &length);
    if (code == 0)
        code = c.cursor.Execute();
    if (code == 0)
        code = c.cursor.Fetch();
    if (code != 0) {
        cursorStatus(interp, c.cursor, c.logon);
        return fail(interp, command + " " + kExecuteCall + "/" + kFetchCall + " failed");
    }
    std::size_t written = 0;
    while (written < length) {
        ssize_t n = write(fd, value.data() + written, length - written);
        if (n <= 0)
            return fail(interp, command + " could not write data ");
        written += static_cast<std::size_t>(n);
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(length)));
    return TCL_OK;
}

struct Entry {
    const char* name;
    Handler handler;
};

constexpr Entry kCommands[] = {
    {"cvnlogon", cvnlogon},         {"cvnlogoff", cvnlogoff},     {"cvnopen", cvnopen},
    {"cvnclose", cvnclose},         {"cvnsql", cvnsql},           {"cvnfetch", cvnfetch},
    {"cvncols", cvncols},           {"cvncancel", cvncancel},     {"cvngxexec", cvngxexec},
    {"cvncommit", cvncommit},       {"cvnroll", cvnroll},         {"cvnautocom", cvnautocom},
    {"cvnwritelong", cvnwritelong}, {"cvnreadlong", cvnreadlong},
};

// What every command's client data points at.
struct Binding {
    Tables* tables;
    Handler handler;
};

int dispatch(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
{
    Binding* b = static_cast<Binding*>(data);
    clearStatus(interp);
    Tcl_ResetResult(interp);
    try {
        return b->handler(*b->tables, interp, argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(interp, std::string(argv[0]) + ": cannot malloc");
    }
}

// Run for each command when the interpreter goes: the last one closes every
// cursor, logs every logon off and frees the tables.
void deleteCommand(ClientData data)
{
    Binding* b = static_cast<Binding*>(data);
    Tables* t = b->tables;
    delete b;
    if (--t->commands > 0)
        return;
    for (int i = 0; i < kSlots; ++i)
        t->closeCursor(i);
    for (int i = 0; i < kSlots; ++i)
        if (t->logons[i].logon)
            t->closeLogon(i);
    delete t;
}

}  // namespace

int initDatabaseCommands(Tcl_Interp* interp)
{
    auto* tables = new Tables;
    for (const Entry& e : kCommands) {
        ++tables->commands;
        Tcl_CreateCommand(interp, e.name, dispatch, new Binding{tables, e.handler}, deleteCommand);
    }
    setMsg(interp, "handle", "");
    setMsg(interp, "nullvalue", "default");
    setMsg(interp, "maxlong", "32768");
    clearStatus(interp);
    return 0;
}

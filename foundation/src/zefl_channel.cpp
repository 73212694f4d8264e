// The channel kinds, the process-wide channel list, output routing and the
// file-name registry. The logical-line reader (Read, with the preprocessor)
// is in zefl_io_read.cpp.
#include "zefl_channel.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "zear_array.h"
#include "zefl_file.h"
#include "zefl_io_internal.h"
#include "zefl_io_services.h"
#include "zefl_line_limit.h"
#include "zeli_list.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zest_utf8.h"
#include "zeut_msgids.h"

namespace {

// Every live channel in order of creation (not owned), the records of the
// files opened by file channels (owned), the redirection file and the
// progress interval. Built on first use, so that a channel created while
// another library is being loaded finds them.
ZELI_List& channel_list()
{
    static ZELI_List list(ZELI_REFERENCE);
    return list;
}

ZEAR_Array& hash_files()
{
    static ZEAR_Array files;
    return files;
}

FILE* g_redirect = nullptr;
long g_wip_interval = 1000;

// Longest piece of a line that the raw readers hand out, in bytes.
constexpr std::size_t kMaxPiece = 1023;

// Lines longer than one piece come back in pieces; a cut never falls inside
// a character.
std::size_t piece_length(const std::string& text, std::size_t from)
{
    std::size_t n = text.size() - from;
    std::size_t content = n;
    if (content > 0 && text[text.size() - 1] == '\n')
        --content;
    if (content <= kMaxPiece)
        return n;
    // The last character boundary at or before kMaxPiece bytes.
    const char* start = text.data() + from;
    const char* end = start + content;
    std::size_t cut = 0;
    while (cut < kMaxPiece) {
        const std::size_t next = cut + zest_utf8::Decode(start + cut, end);
        if (next > kMaxPiece)
            break;
        cut = next;
    }
    return cut;
}

// The default of the setting line_size_limit, in bytes.
constexpr long kDefaultLineLimit = 16L * 1024 * 1024;

// "line" or "line of file FILE", as the line readers' messages name it.
ZEST_String Line_position(unsigned long line, const ZEST_String* file)
{
    ZEST_String where;
    where.Set(line, "%lu");
    if (file != nullptr) {
        ZEST_String of_file;
        of_file.Format(ZEUT_MSG_OF_FILE);
        where += of_file;
        where += *file;
    }
    return where;
}

// Refuses the line being read into `rest` at its byte `c`: a zero byte
// (7197, at its character) or the byte past the line limit (7198). A text
// cannot hold a zero byte, and cutting the line there would lose the rest of
// it without a word. The terminal's line is dropped to its end, so that its
// next line reads as one; a file is refused as a whole and not read on.
[[noreturn]] void Refuse_line(FILE* stream, std::string& rest, int c, long line_number, const ZEST_String* file)
{
    const unsigned long character = static_cast<unsigned long>(zest_utf8::Count(rest.data(), rest.size())) + 1;
    const bool zero = c == '\0';
    rest.clear();
    if (file == nullptr) {
        while (c != '\n' && c != EOF)
            c = getc_unlocked(stream);
    }
    const ZEST_String where = Line_position(static_cast<unsigned long>(line_number), file);
    if (zero)
        zeex_signal_throw<ZEEX_FileError>(ZEUT_MSG_ZERO_BYTE, where, character);
    zeex_signal_throw<ZEEX_FileError>(ZEFL_MSG_LINE_TOO_LONG, where, zefl_line_size_limit());
}

}  // namespace

// ---- Shared helpers of the I/O code (zefl_io_internal.h).

[[noreturn]] void zefl_io_fail(long id, const ZEST_String* arg)
{
    ZEMM_Message* message = ZEMM_Message::NewMessage(id);
    if (arg != nullptr)
        message->AddArg(*arg);
    message->Signal();
    throw ZEEX_FileError(id);
}

[[noreturn]] void zefl_io_fail_errno(int error_number, const ZEST_String* arg)
{
    throw ZEEX_FileError(zemm_signal_errno(error_number, arg != nullptr ? *arg : ZEST_String("")));
}

bool zefl_io_read_piece(FILE* stream, std::string& rest, std::size_t& position, ZEST_String& line, int& error_number,
                        long line_number, const ZEST_String* file)
{
    error_number = 0;
    if (position >= rest.size()) {
        rest.clear();
        position = 0;
        // Checked as the bytes arrive: a zero byte or a line over the limit
        // is refused before more of its line is held.
        std::size_t limit = 0;
        int c;
        while ((c = getc_unlocked(stream)) != EOF) {
            if (c == '\0')
                Refuse_line(stream, rest, c, line_number, file);
            if (c != '\n' && rest.size() >= kMaxPiece) {
                if (limit == 0)
                    limit = static_cast<std::size_t>(zefl_line_size_limit());
                if (rest.size() >= limit)
                    Refuse_line(stream, rest, c, line_number, file);
            }
            rest.push_back(static_cast<char>(c));
            if (c == '\n')
                break;
        }
        if (rest.empty()) {
            if (ferror(stream)) {
                error_number = errno != 0 ? errno : EIO;
                clearerr(stream);
            }
            return false;
        }
    }
    std::size_t n = piece_length(rest, position);
    const char* piece = rest.data() + position;
    position += n;
    line = ZEST_String(std::string_view(piece, n));
    return true;
}

long zefl_line_size_limit()
{
    const long limit = zefl_io_setting_long("line_size_limit");
    if (limit < 1)
        return kDefaultLineLimit;
    return limit < static_cast<long>(kMaxPiece) ? static_cast<long>(kMaxPiece) : limit;
}

void zefl_refuse_long_line(unsigned long line, const ZEST_String* file, long limit)
{
    zeex_signal_throw<ZEEX_FileError>(ZEFL_MSG_LINE_TOO_LONG, Line_position(line, file), limit);
}

// ---- ZEFL_Hash

ZEEL_Element* ZEFL_Hash::Clone() const
{
    return new ZEFL_Hash(*this);
}

const ZEST_String& ZEFL_Hash::Filename(const ZEST_String& name)
{
    m_name = name;
    return m_name;
}

// ---- ZEFL_IO_Channel: life cycle

ZEFL_IO_Channel::ZEFL_IO_Channel(ZEFL_IO_Channel* parent)
{
    if (parent != nullptr) {
        // An included file is always chained under the innermost channel.
        if (parent->m_child != nullptr)
            delete parent->m_child;
        parent->m_child = this;
        m_parent = parent;
        m_ifdef = parent->m_ifdef;
        m_define = parent->m_define;
    }
    Register();
}

ZEFL_IO_Channel::ZEFL_IO_Channel(const ZEFL_IO_Channel& other)
    : ZEEL_Element(other), m_flags(other.m_flags), m_ifdef(other.m_ifdef), m_define(other.m_define)
{
    Register();
}

ZEFL_IO_Channel& ZEFL_IO_Channel::operator=(const ZEFL_IO_Channel& other)
{
    if (this != &other) {
        m_flags = other.m_flags;
        m_ifdef = other.m_ifdef;
        m_define = other.m_define;
    }
    return *this;
}

void ZEFL_IO_Channel::Register()
{
    ZELI_List& list = channel_list();
    list.Append(this, ZELI_REFERENCE);
    try {
        if (list.Count() == 1) {
            long interval = zefl_io_setting_long("work_in_progress_interval");
            if (interval <= 1)
                interval = 1;
            // Line numbers are 32-bit: a larger interval means "never".
            if (interval > INT_MAX / 1000)
                interval = INT_MAX / 1000;
            g_wip_interval = interval * 1000;
            // While channels exist, output that names no channel is routed
            // through them (zefl_printf and the message dumps included).
            zefl_set_output(ZEFL_IO_Channel::Write, ZEFL_IO_Channel::Error);
        }
        if (zefl_io_debug_flag('V'))
            m_flags |= kVerify;
    } catch (...) {
        if (m_parent != nullptr)
            m_parent->m_child = nullptr;
        m_parent = nullptr;
        list.Delete(static_cast<ZEEL_Element*>(this));
        throw;
    }
}

ZEFL_IO_Channel::~ZEFL_IO_Channel()
{
    if (m_parent != nullptr)
        m_parent->m_child = nullptr;
    m_parent = nullptr;
    Delete_children();
    ZELI_List& list = channel_list();
    list.Delete(static_cast<ZEEL_Element*>(this));
    if (list.Count() == 0) {
        Cancel_redirection();
        zefl_set_output(nullptr, nullptr);
    }
}

void ZEFL_IO_Channel::Delete_children()
{
    ZEFL_IO_Channel* child = m_child;
    m_child = nullptr;
    if (child != nullptr) {
        child->m_parent = nullptr;
        delete child;
    }
}

// ---- ZEFL_IO_Channel: chain and flags

ZEFL_IO_Channel* ZEFL_IO_Channel::Current()
{
    ZEFL_IO_Channel* c = this;
    while (c->m_child != nullptr)
        c = c->m_child;
    return c;
}

long ZEFL_IO_Channel::Line()
{
    return Current()->m_line;
}

unsigned long ZEFL_IO_Channel::Hash()
{
    return Current()->m_hash;
}

void ZEFL_IO_Channel::Set_flag(long bits)
{
    for (ZEFL_IO_Channel* c = this; c != nullptr; c = c->m_child)
        c->m_flags |= static_cast<int32_t>(bits);
}

void ZEFL_IO_Channel::Clear_flag(long bits)
{
    for (ZEFL_IO_Channel* c = this; c != nullptr; c = c->m_child)
        c->m_flags &= ~static_cast<int32_t>(bits);
}

// ---- ZEFL_IO_Channel: kind operations of the base

const ZEST_String& ZEFL_IO_Channel::Open_file()
{
    static const ZEST_String empty;
    return empty;
}

void ZEFL_IO_Channel::Buffer(const ZEST_String&) { }
void ZEFL_IO_Channel::Set_read(zefl_read_cb) { }
void ZEFL_IO_Channel::Set_write(zefl_write_cb) { }
void ZEFL_IO_Channel::Set_error(zefl_write_cb) { }
void ZEFL_IO_Channel::Input_file(const ZEST_String&) { }
void ZEFL_IO_Channel::Default_file(const ZEST_String&) { }
void ZEFL_IO_Channel::Read_next(const ZEST_String&, ZEST_String&) { }
void ZEFL_IO_Channel::Write_text(const ZEST_String&) { }
void ZEFL_IO_Channel::Write_error(const ZEST_String&) { }

// ---- Output routing

namespace {

ZEFL_IO_Channel* first_output_channel()
{
    for (const ZELI_ListEntry* e = channel_list().Head(); e != nullptr; e = e->Next()) {
        auto* channel = static_cast<ZEFL_IO_Channel*>(e->Element());
        if (channel->Allow_output())
            return channel;
    }
    return nullptr;
}

bool is_output_mode(const char* mode)
{
    static const char* const kModes[] = {"w", "a", "wb", "ab", "w+", "a+", "wb+", "ab+", "w+b", "a+b"};
    if (mode == nullptr)
        return false;
    for (const char* m : kModes)
        if (std::strcmp(mode, m) == 0)
            return true;
    return false;
}

}  // namespace

void ZEFL_IO_Channel::Write(const ZEST_String& text)
{
    if (g_redirect != nullptr) {
        std::fputs(text.Text(), g_redirect);
        return;
    }
    if (ZEFL_IO_Channel* channel = first_output_channel())
        channel->Write_text(text);
}

void ZEFL_IO_Channel::Error(const ZEST_String& text)
{
    if (g_redirect != nullptr)
        std::fputs(text.Text(), g_redirect);
    if (ZEFL_IO_Channel* channel = first_output_channel()) {
        channel->Write_error(text);
    } else {
        std::fputs(text.Text(), stderr);
        std::fflush(stderr);
    }
}

void ZEFL_IO_Channel::Redirect(const ZEST_String& file, const char* mode)
{
    Cancel_redirection();
    if (!is_output_mode(mode)) {
        ZEMM_Message* message = ZEMM_Message::NewMessage(ZEUT_MSG_BAD_OUTPUT_MODE);
        message->AddArg(file);
        message->AddArg(mode != nullptr ? mode : "");
        message->Signal();
        throw ZEEX_FileError(ZEUT_MSG_BAD_OUTPUT_MODE);
    }
    FILE* stream = std::fopen(file.Text(), mode);
    if (stream == nullptr)
        zefl_io_fail_errno(errno, &file);
    g_redirect = stream;
}

void ZEFL_IO_Channel::Cancel_redirection()
{
    if (g_redirect != nullptr) {
        std::fclose(g_redirect);
        g_redirect = nullptr;
    }
}

long ZEFL_IO_Channel::Is_redirected()
{
    return g_redirect != nullptr ? 1 : 0;
}

// ---- Registry queries

ZEFL_Hash* ZEFL_IO_Channel::Filename_by_hash(unsigned long hash)
{
    ZEAR_Array& files = hash_files();
    for (int32_t i = 0; i < files.Count(); ++i) {
        auto* record = static_cast<ZEFL_Hash*>(files.Element(i));
        if (record->Hash() == hash)
            return record;
    }
    return nullptr;
}

long ZEFL_IO_Channel::Wip_interval()
{
    return g_wip_interval;
}

long ZEFL_IO_Channel::Channel_count()
{
    return channel_list().Count();
}

ZEFL_IO_Channel* ZEFL_IO_Channel::Channel(long i)
{
    if (i < 0 || i >= channel_list().Count())
        return nullptr;
    return static_cast<ZEFL_IO_Channel*>(channel_list()[static_cast<int32_t>(i)]);
}

long zefl_get_line(const ZEST_String& prompt, ZEST_String& line)
{
    for (const ZELI_ListEntry* e = channel_list().Head(); e != nullptr; e = e->Next()) {
        auto* channel = static_cast<ZEFL_IO_Channel*>(e->Element());
        if (channel->Is_tty())
            return channel->Read(prompt, line);
    }
    return 0;
}

// ---- Console

ZEFL_TTY_Channel::ZEFL_TTY_Channel() : ZEFL_TTY_Channel(nullptr, nullptr, nullptr) { }

ZEFL_TTY_Channel::ZEFL_TTY_Channel(FILE* in, FILE* out, FILE* err)
    : ZEFL_IO_Channel(nullptr), m_in(in != nullptr ? in : stdin), m_out(out != nullptr ? out : stdout),
      m_err(err != nullptr ? err : stderr)
{ }

ZEFL_TTY_Channel::ZEFL_TTY_Channel(const ZEFL_TTY_Channel& other)
    : ZEFL_IO_Channel(other), m_in(other.m_in), m_out(other.m_out), m_err(other.m_err)
{ }

ZEFL_TTY_Channel& ZEFL_TTY_Channel::operator=(const ZEFL_TTY_Channel& other)
{
    ZEFL_IO_Channel::operator=(other);
    m_in = other.m_in;
    m_out = other.m_out;
    m_err = other.m_err;
    return *this;
}

ZEFL_TTY_Channel::~ZEFL_TTY_Channel()
{
    // The streams are the process's (or the caller's): flushed, never closed.
    std::fflush(m_out);
    std::fflush(m_err);
}

ZEEL_Element* ZEFL_TTY_Channel::Clone() const
{
    return new ZEFL_TTY_Channel(*this);
}

void ZEFL_TTY_Channel::Read_next(const ZEST_String& prompt, ZEST_String& line)
{
    Line_number(0);
    if (m_position >= m_rest.size()) {
        std::fputs(prompt.Text(), m_out);
        std::fflush(m_out);
    }
    int error_number = 0;
    if (!zefl_io_read_piece(m_in, m_rest, m_position, line, error_number, Line() + 1, nullptr)) {
        if (error_number != 0)
            zefl_io_fail_errno(error_number, nullptr);
        clearerr(m_in);  // a terminal may be read again after an end of file
        throw ZEFL_End_of_file();
    }
}

void ZEFL_TTY_Channel::Write_text(const ZEST_String& text)
{
    std::fputs(text.Text(), m_out);
    std::fflush(m_out);
}

void ZEFL_TTY_Channel::Write_error(const ZEST_String& text)
{
    std::fputs(text.Text(), m_err);
    std::fflush(m_err);
}

// ---- Buffer

ZEFL_Buffer_Channel::ZEFL_Buffer_Channel() : ZEFL_IO_Channel(nullptr) { }

ZEFL_Buffer_Channel::ZEFL_Buffer_Channel(const ZEST_String& text) : ZEFL_IO_Channel(nullptr)
{
    m_text = text;
}

ZEFL_Buffer_Channel::ZEFL_Buffer_Channel(const ZEFL_Buffer_Channel& other)
    : ZEFL_IO_Channel(other), m_position(other.m_position)
{
    m_text = other.m_text;
}

ZEFL_Buffer_Channel& ZEFL_Buffer_Channel::operator=(const ZEFL_Buffer_Channel& other)
{
    ZEFL_IO_Channel::operator=(other);
    if (this != &other) {
        m_text = other.m_text;
        m_position = other.m_position;
    }
    return *this;
}

ZEEL_Element* ZEFL_Buffer_Channel::Clone() const
{
    return new ZEFL_Buffer_Channel(*this);
}

void ZEFL_Buffer_Channel::Buffer(const ZEST_String& text)
{
    m_text = text;
    m_position = 0;
    Line_number(0);
}

void ZEFL_Buffer_Channel::Read_next(const ZEST_String&, ZEST_String& line)
{
    const char* text = m_text.Text();
    const std::size_t length = m_text.DataSize();
    if (m_position >= length)
        throw ZEFL_End_of_file();
    const std::size_t start = m_position;
    std::size_t end = start;
    // Line ends are single bytes that never occur inside a UTF-8 sequence.
    while (end < length && text[end] != '\n' && text[end] != '\r' && text[end] != '\f')
        ++end;
    line = ZEST_String(text + start, static_cast<int>(end - start));
    m_position = end < length ? end + 1 : end;
}

// ---- GUI

ZEFL_Gui_Channel::ZEFL_Gui_Channel() : ZEFL_IO_Channel(nullptr) { }

ZEFL_Gui_Channel::ZEFL_Gui_Channel(zefl_read_cb read, zefl_write_cb write, zefl_write_cb error)
    : ZEFL_IO_Channel(nullptr), m_read(read), m_write(write), m_error(error)
{ }

ZEFL_Gui_Channel::ZEFL_Gui_Channel(const ZEFL_Gui_Channel& other)
    : ZEFL_IO_Channel(other), m_read(other.m_read), m_write(other.m_write), m_error(other.m_error)
{ }

ZEFL_Gui_Channel& ZEFL_Gui_Channel::operator=(const ZEFL_Gui_Channel& other)
{
    ZEFL_IO_Channel::operator=(other);
    m_read = other.m_read;
    m_write = other.m_write;
    m_error = other.m_error;
    return *this;
}

ZEEL_Element* ZEFL_Gui_Channel::Clone() const
{
    return new ZEFL_Gui_Channel(*this);
}

void ZEFL_Gui_Channel::Read_next(const ZEST_String& prompt, ZEST_String& line)
{
    Line_number(0);
    if (m_read != nullptr)
        m_read(prompt, line);
}

namespace {

// The text as the GUI's edit controls want it: no form feeds or carriage
// returns of its own, every line feed as carriage return + line feed.
ZEST_String gui_text(const ZEST_String& text)
{
    std::string out;
    out.reserve(text.DataSize() + 16);
    for (const char* p = text.Text(); *p != '\0'; ++p) {
        if (*p == '\f' || *p == '\r')
            continue;
        if (*p == '\n')
            out.push_back('\r');
        out.push_back(*p);
    }
    return ZEST_String(std::string_view(out));
}

}  // namespace

void ZEFL_Gui_Channel::Write_text(const ZEST_String& text)
{
    if (m_write != nullptr)
        m_write(gui_text(text));
}

void ZEFL_Gui_Channel::Write_error(const ZEST_String& text)
{
    if (m_error != nullptr)
        m_error(gui_text(text));
}

// ---- File

ZEFL_File_Channel::ZEFL_File_Channel() : ZEFL_IO_Channel(nullptr) { }

ZEFL_File_Channel::ZEFL_File_Channel(ZEFL_IO_Channel* parent) : ZEFL_IO_Channel(parent) { }

ZEFL_File_Channel::ZEFL_File_Channel(const ZEFL_File_Channel& other) : ZEFL_IO_Channel(other)
{
    m_full_name = other.m_full_name;
    m_input_name = other.m_input_name;
    m_default_spec = other.m_default_spec;
}

ZEFL_File_Channel& ZEFL_File_Channel::operator=(const ZEFL_File_Channel& other)
{
    ZEFL_IO_Channel::operator=(other);
    if (this != &other) {
        m_input_name = other.m_input_name;
        m_default_spec = other.m_default_spec;
        if (m_stream == nullptr)
            m_full_name = other.m_full_name;
    }
    return *this;
}

ZEFL_File_Channel::~ZEFL_File_Channel()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
}

ZEEL_Element* ZEFL_File_Channel::Clone() const
{
    return new ZEFL_File_Channel(*this);
}

void ZEFL_File_Channel::Open()
{
    zefl_io_construct_filename(m_full_name, m_input_name, m_default_spec);
    const unsigned long hash = m_full_name.ComputeHash();
    Name_hash(hash);
    if (Filename_by_hash(hash) == nullptr) {
        ZEFL_Hash record(hash, m_full_name);
        hash_files().Insert(record, ZEAR_CLONE);
    }
    FILE* stream = zefl_open_input(m_full_name);
    struct stat st { };
    if (fstat(fileno(stream), &st) == 0) {
        m_device = static_cast<uint64_t>(st.st_dev);
        m_inode = static_cast<uint64_t>(st.st_ino);
        // An included file that is already being read above would include
        // itself again without end.
        for (ZEFL_IO_Channel* p = Parent(); p != nullptr; p = p->Parent()) {
            if (!p->Is_file())
                continue;
            auto* file = static_cast<ZEFL_File_Channel*>(p);
            if (file->m_stream != nullptr && file->m_device == m_device && file->m_inode == m_inode) {
                std::fclose(stream);
                zefl_io_fail(ZEUT_MSG_ALREADY_INCLUDED, &m_full_name);
            }
        }
    }
    m_stream = stream;
}

void ZEFL_File_Channel::Read_next(const ZEST_String&, ZEST_String& line)
{
    if (m_stream == nullptr)
        Open();
    int error_number = 0;
    if (!zefl_io_read_piece(m_stream, m_rest, m_position, line, error_number, Line() + 1, &m_full_name)) {
        if (error_number != 0)
            zefl_io_fail_errno(error_number, &m_input_name);
        throw ZEFL_End_of_file();
    }
}

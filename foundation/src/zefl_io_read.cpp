// The logical-line reader ZEFL_IO_Channel::Read and its input preprocessor:
// the pieces of a long line joined, trailing white space removed, lines
// counted, progress for long files, the verify echo, the cancel check,
// conditionals (#IFDEF, #IFNDEF, #IF DEFINED, #IF !DEFINED, #ENDIF), #DEFINE, file inclusion (#INCLUDE "file" and the
// short include @file) through chained file channels, and EXIT.
//
// The conditional state belongs to the chain that Read is called on and is
// reset at the end of its input (with a warning when a conditional is left
// open), so that one bad file never silences later input.
#include <atomic>
#include <cstring>
#include <string_view>

#include "zefl_channel.h"
#include "zefl_io_internal.h"
#include "zefl_io_services.h"
#include "zemm_message.h"
#include "zeut_msgids.h"

namespace {

bool is_ascii_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes of the white-space character at p, 0 when p is no white space.
unsigned white_length(const char* p)
{
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80)
        return is_ascii_white(*p) ? 1 : 0;
    ZEST_Char c(p);
    return c.IsSpace() ? c.ByteLength() : 0;
}

// Bytes of the character at p (at least 1 before the end).
unsigned char_length(const char* p)
{
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80)
        return 1;
    ZEST_Char c(p);
    return c.ByteLength() > 0 ? c.ByteLength() : 1;
}

const char* skip_white(const char* p)
{
    unsigned n;
    while (*p != '\0' && (n = white_length(p)) > 0)
        p += n;
    return p;
}

// The run of characters from p up to the end, a white-space character or
// one of the bytes in stops; p moves to the character that ended it.
ZEST_String take_word(const char*& p, const char* stops = "")
{
    const char* start = p;
    while (*p != '\0' && white_length(p) == 0 && std::strchr(stops, *p) == nullptr)
        p += char_length(p);
    return ZEST_String(start, static_cast<int>(p - start));
}

std::string upper_ascii(const ZEST_String& s)
{
    std::string out(s.Text(), s.DataSize());
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Removes trailing white space (the line feed included).
void trim_trailing(ZEST_String& line)
{
    const std::size_t n = line.DataSize();
    if (n == 0)
        return;
    const auto last = static_cast<unsigned char>(line.Text()[n - 1]);
    if (last < 0x80 && !is_ascii_white(static_cast<char>(last)))
        return;
    line.TrimTrailing();
}

}  // namespace

zefl_line_kind zefl_classify_line(const ZEST_String& line, ZEST_String& name, ZEST_String& value)
{
    const char* p = skip_white(line.Text());
    switch (*p) {
    case 'E':
    case 'e':
        // EXIT only as a word of its own: "exit_code = 1;" is a statement.
        if (strncasecmp(p, "EXIT", 4) == 0 && (p[4] == '\0' || p[4] == ';' || white_length(p + 4) > 0))
            return ZEFL_LINE_EXIT;
        return ZEFL_LINE_ORDINARY;
    case '@': name = ZEST_String(p + 1); return ZEFL_LINE_SHORT_INCLUDE;
    case '#': break;
    default: return ZEFL_LINE_ORDINARY;
    }

    ++p;
    const std::string word = upper_ascii(take_word(p));
    if (*p != '\0')
        p += char_length(p);  // the white space that ended the word
    if (word == "ENDIF")
        return ZEFL_LINE_ENDIF;
    if (word == "IFDEF" || word == "IFNDEF") {
        p = skip_white(p);
        name = take_word(p);
        return word == "IFDEF" ? ZEFL_LINE_IFDEF : ZEFL_LINE_IFNDEF;
    }
    if (word == "DEFINE") {
        p = skip_white(p);
        name = take_word(p);
        p = skip_white(p);
        value = ZEST_String(p);
        return ZEFL_LINE_DEFINE;
    }
    if (word == "INCLUDE") {
        p = skip_white(p);
        if (*p == '"') {
            const char* start = ++p;
            while (*p != '\0' && *p != '"')
                ++p;
            name = ZEST_String(start, static_cast<int>(p - start));
        } else {
            name = "";
        }
        return ZEFL_LINE_INCLUDE;
    }
    if (word == "IF") {
        p = skip_white(p);
        const std::string second = upper_ascii(take_word(p, "("));
        if (*p != '\0')
            p += char_length(p);  // the '(' or white space that ended it
        zefl_line_kind kind;
        if (second == "!DEFINED")
            kind = ZEFL_LINE_IF_NOT_DEFINED;
        else if (second == "DEFINED")
            kind = ZEFL_LINE_IF_DEFINED;
        else
            return ZEFL_LINE_ORDINARY;
        p = skip_white(p);
        name = take_word(p, ")");
        return kind;
    }
    return ZEFL_LINE_ORDINARY;
}

long ZEFL_IO_Channel::End_of_input()
{
    const long open = m_cond_depth + m_cond_open;
    if (open > 0) {
        ZEST_String where = Open_file();
        if (where.IsEmpty())
            where = Is_buffer() ? "buffer" : (Is_tty() ? "terminal" : "input");
        ZEST_String text;
        text.Format(ZEUT_MSG_OPEN_CONDITIONALS, ZEST_Arg(open), ZEST_Arg(where));
        text += '\n';
        Error(text);
    }
    m_cond_depth = 0;
    m_cond_open = 0;
    return 0;
}

namespace {

std::atomic<zefl_include_check> g_include_check{nullptr};

}  // namespace

zefl_include_check ZEFL_IO_Channel::Include_check(zefl_include_check check)
{
    return g_include_check.exchange(check);
}

ZEFL_IO_Channel* ZEFL_IO_Channel::Include(ZEFL_IO_Channel* c, const ZEST_String& name, const ZEST_String& spec)
{
    if (const zefl_include_check check = g_include_check.load()) {
        try {
            check(name);
        } catch (...) {
            Delete_children();
            throw;
        }
    }
    int depth = 0;
    for (ZEFL_IO_Channel* p = c; p != this && p != nullptr; p = p->m_parent)
        ++depth;
    if (depth >= kMaxIncludeDepth) {
        Delete_children();
        ZEMM_Message* message = ZEMM_Message::NewMessage(ZEUT_MSG_INCLUDE_DEPTH);
        message->AddArg(name);
        message->AddArg(static_cast<long>(kMaxIncludeDepth));
        message->Signal();
        throw ZEEX_FileError(ZEUT_MSG_INCLUDE_DEPTH);
    }
    auto* file = new ZEFL_File_Channel(c);
    file->Input_file(name);
    file->Default_file(spec);
    return file;
}

long ZEFL_IO_Channel::Read(const ZEST_String& prompt, ZEST_String& line)
{
    if (zefl_io_cancelled()) {
        line = "";
        zefl_io_clear_cancel();
        Delete_children();
        ZEMM_Message::InitSignal(ZEEX_CANCELLED);
        throw ZEEX_Warning(ZEEX_CANCELLED);
    }

    ZEFL_IO_Channel* c = Current();
    ZEST_String name;
    ZEST_String value;
    ZEST_String piece;
    for (;;) {
        // A text read to its end ends here without the exception: a parse of
        // one statement text comes here at its end every time.
        if (c == this && c->Is_buffer() != 0) {
            const auto* buffer = static_cast<const ZEFL_Buffer_Channel*>(c);
            if (static_cast<std::size_t>(buffer->Position()) >= buffer->Text().DataSize())
                return End_of_input();
        }
        try {
            c->Read_next(prompt, line);
            // A long line comes from the raw reader in pieces: they are one
            // line, trimmed, counted and classified as a whole. Appending
            // keeps a line of several megabytes linear.
            while (c->Line_continues() != 0) {
                c->Read_next(prompt, piece);
                line.Concatenate(std::string_view(piece.Text(), piece.DataSize()));
            }
        } catch (const ZEFL_End_of_file&) {
            if (c == this)
                return End_of_input();
            delete c;  // an included file has ended: back to its includer
            c = Current();
            continue;
        } catch (const ZEEX_FileError&) {
            if (c != this)
                Delete_children();
            throw;
        }

        {
            std::size_t kept = line.DataSize();
            while (kept > 0 && is_ascii_white(line.Text()[kept - 1]))
                --kept;
            m_line_end.assign(line.View().substr(kept));
        }
        trim_trailing(line);
        // A byte order mark that starts a file is no part of its text.
        if (c->m_line == 0 && c->Is_file() && line.View().substr(0, 3) == "\xEF\xBB\xBF")
            line = ZEST_String(line.View().substr(3));
        ++c->m_line;
        if (!c->Is_tty() && c->m_line % Wip_interval() == 0)
            zefl_io_progress(c->Open_file(), c->m_line);
        if (Verify()) {
            ZEST_String echo(prompt);
            echo += line;
            echo += '\n';
            Write(echo);
        }
        zefl_io_clear_cancel();

        const zefl_line_kind kind = zefl_classify_line(line, name, value);
        if (m_cond_depth > 0) {
            // Inside a failed conditional only the nesting is followed.
            switch (kind) {
            case ZEFL_LINE_IFDEF:
            case ZEFL_LINE_IFNDEF:
            case ZEFL_LINE_IF_DEFINED:
            case ZEFL_LINE_IF_NOT_DEFINED: ++m_cond_depth; break;
            case ZEFL_LINE_ENDIF: --m_cond_depth; break;
            default: break;
            }
            continue;
        }

        switch (kind) {
        case ZEFL_LINE_ORDINARY: return 1;
        case ZEFL_LINE_IFDEF:
        case ZEFL_LINE_IF_DEFINED:
            if (m_ifdef != nullptr && m_ifdef(name) == 0)
                m_cond_depth = 1;
            else
                ++m_cond_open;
            continue;
        case ZEFL_LINE_IFNDEF:
        case ZEFL_LINE_IF_NOT_DEFINED:
            if (m_ifdef != nullptr && m_ifdef(name) != 0)
                m_cond_depth = 1;
            else
                ++m_cond_open;
            continue;
        case ZEFL_LINE_ENDIF:
            if (m_cond_open > 0)
                --m_cond_open;
            continue;
        case ZEFL_LINE_DEFINE:
            if (m_define != nullptr)
                m_define(name, value);
            return 1;
        case ZEFL_LINE_INCLUDE:
            if (!zefl_io_debug_flag('I'))
                return 1;
            c = Include(c, name, ZEST_String());
            continue;
        case ZEFL_LINE_SHORT_INCLUDE:
            if (!Allow_nesting())
                return 1;
            c = Include(c, name, Open_file());
            continue;
        case ZEFL_LINE_EXIT:
            if (!Allow_exit())
                return 1;
            if (c == this)
                return End_of_input();
            delete c;
            c = Current();
            continue;
        }
    }
}

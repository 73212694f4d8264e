// The parser engine: set-up, the line reader and scanner, the LL(1) loop with
// tree building, the repairs and the expected-token list, and the statement
// loop. The scanner works on the bytes of the current line: every character
// it treats specially (blanks, quotes, digits, terminators, operators,
// comment and hint markers) is ASCII, and a multibyte character is always
// part of a word or a string.
#include "zepr_parser.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zefl_io_internal.h"
#include "zefl_io_services.h"
#include "zemm_message.h"
#include "zeex_signal.h"
#include "zepr_grammar.h"
#include "zest_utf8.h"
#include "zest_visible.h"
#include "zeut_msgids.h"

const char ZEPR_Parser::m_quotes[] = "'\"";
const char ZEPR_Parser::m_numbers[] = "0123456789";

namespace {

constexpr const char kEofText[] = "_|_";
constexpr const char kDefaultTerminators[] = "(),#[]{}`;";
constexpr const char kDefaultOperators[] = "!%&*+-/:<=>@~^|";
// Longest expected-list line, in characters.
constexpr std::size_t kListWidth = 75;
// Repairs tried on one token before it is a syntax error (a repair that
// turns a keyword into a name and back must not loop).
constexpr int kMaxRepairs = 4;

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n';
}

char upper_ascii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void set_table(bool (&table)[128], const char* chars)
{
    for (bool& b : table)
        b = false;
    for (const char* p = chars; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 128)
            table[static_cast<unsigned char>(*p)] = true;
}

// 7063 naming where (a line as Position gives it) and the limit that the
// statement passed.
[[noreturn]] void Nested_too_deep(const ZEST_String& where, std::size_t limit)
{
    ZEST_String place;
    place.Format(ZEUT_MSG_NESTED_PLACE, ZEST_Arg(where), ZEST_Arg(static_cast<unsigned long>(limit), "%lu"));
    zeex_signal_throw<ZEEX_Warning>(ZEUT_MSG_NESTED_TOO_DEEP, place);
}

// Characters of a UTF-8 text (zest_utf8.h).
std::size_t char_count(const char* p, std::size_t n)
{
    return zest_utf8::Count(p, n);
}

// FNV-1a of a name; the keyword table and the lookup hash the same bytes.
uint32_t name_hash(const char* p, std::size_t n)
{
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 16777619u;
    }
    return h;
}

int32_t truncate_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

// ---- Construction

ZEPR_Parser::ZEPR_Parser(zepr_src_enum source) : m_source(source)
{
    set_table(m_is_terminator, kDefaultTerminators);
    set_table(m_is_operator, kDefaultOperators);
    if (!m_cont_prompt.LoadMessage(ZEUT_MSG_CONTINUATION_PROMPT))
        m_cont_prompt = "> ";
    m_stack.reserve(512);
    m_pending.reserve(512);
    m_operators.reserve(kMaxOperators);
    m_operands.reserve(300);
    m_operand_depth.reserve(300);
    m_expected.reserve(kMaxExpected);
    switch (source) {
    case ZEPR_SRC_BUFFER: m_channel = new ZEFL_Buffer_Channel(); break;
    case ZEPR_SRC_FILE: m_channel = new ZEFL_File_Channel(); break;
    case ZEPR_SRC_GUI: m_channel = new ZEFL_Gui_Channel(); break;
    case ZEPR_SRC_TTY: m_channel = new ZEFL_TTY_Channel(); break;
    }
}

ZEPR_Parser::~ZEPR_Parser()
{
    Release_operands();
    delete m_channel;
}

void ZEPR_Parser::Grammar(const zepr_grammar& g)
{
    m_g = &g;
    m_nt = g.NT;
    m_nt1 = g.NT1;
    m_nsy = g.NSY;
    m_eofile = g.Eofile;
    m_ident = g.Ident;
    m_strings = g.Strings;
    m_intconst = g.Intconst;
    m_integer = g.Integer;
    if (g.Blob_vector != nullptr)
        m_blob.assign(g.Blob_vector, g.Blob_vector + g.NSY + 1);
    else
        m_blob.assign(static_cast<std::size_t>(g.NSY) + 1, 0);
    m_expected_seen.assign(static_cast<std::size_t>(g.NT) + 1, 0);
    Build_keyword_table();
    Init_symbols();
}

void ZEPR_Parser::Build_keyword_table()
{
    // The terminals the length buckets of V_index hold, as zepr_keyword
    // compares them: the first of equal names wins.
    const zepr_grammar& g = *m_g;
    const int32_t last = g.Reserved_limit > 0 ? g.V_index[g.Reserved_limit] : 1;
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(last))
        size *= 2;
    m_keywords.assign(size, 0);
    for (int32_t s = g.V_index[0]; s < last; ++s) {
        const char* name = g.V[s];
        std::size_t i = name_hash(name, std::strlen(name)) & (size - 1);
        bool duplicate = false;
        while (m_keywords[i] != 0) {
            if (std::strcmp(g.V[m_keywords[i]], name) == 0)
                duplicate = true;
            i = (i + 1) & (size - 1);
        }
        if (!duplicate)
            m_keywords[i] = static_cast<uint16_t>(s);
    }
}

void ZEPR_Parser::Init_symbols()
{
    if (m_g == nullptr)
        return;
    m_goal = static_cast<uint16_t>(Symbol(m_goal_name.c_str()));
    if (m_goal == 0 || m_goal < m_nt1)
        m_goal = m_g->Goal;
    const long blob = Symbol("string_blob");
    if (blob >= m_nt1)
        m_blob[static_cast<std::size_t>(blob)] = 1;
}

long ZEPR_Parser::Goal(const ZEST_String& name)
{
    m_goal_name = name.Text();
    const long s = Symbol(name.Text());
    m_goal = s >= m_nt1 ? static_cast<uint16_t>(s) : 0;
    return m_goal;
}

void ZEPR_Parser::Blob(long symbol, bool on)
{
    if (symbol > 0 && static_cast<std::size_t>(symbol) < m_blob.size())
        m_blob[static_cast<std::size_t>(symbol)] = on ? 1 : 0;
}

long ZEPR_Parser::Symbol(const char* text) const
{
    if (m_g == nullptr || text == nullptr)
        return 0;
    for (long s = 1; s <= m_nsy; ++s)
        if (std::strcmp(m_g->V[s], text) == 0)
            return s;
    return 0;
}

const char* const* ZEPR_Parser::Get_v() const
{
    return m_g != nullptr ? m_g->V : nullptr;
}

long ZEPR_Parser::Is_reserved_word(const ZEST_String& text) const
{
    const char* t = text.Text();
    if (m_g == nullptr || *t < 'A' || *t > 'Z')
        return 0;
    for (long s = 1; s <= m_nt; ++s)
        if (std::strcmp(m_g->V[s], t) == 0)
            return 1;
    return 0;
}

// ---- Settings and pass-throughs

void ZEPR_Parser::Prompt(const ZEST_String& prompt)
{
    m_primary_prompt = prompt;
    m_prompt = prompt;
}

void ZEPR_Parser::Terminators(const ZEST_String& s)
{
    set_table(m_is_terminator, s.Text());
}

void ZEPR_Parser::Operators(const ZEST_String& s)
{
    set_table(m_is_operator, s.Text());
}

void ZEPR_Parser::Set_verify()
{
    if (m_channel != nullptr)
        m_channel->Set_verify();
}

void ZEPR_Parser::Set_noverify()
{
    if (m_channel != nullptr)
        m_channel->Set_noverify();
}

long ZEPR_Parser::Verify() const
{
    return m_channel != nullptr ? m_channel->Verify() : 0;
}

void ZEPR_Parser::Set_nesting()
{
    if (m_channel != nullptr)
        m_channel->Set_nesting();
}

void ZEPR_Parser::Set_nonesting()
{
    if (m_channel != nullptr)
        m_channel->Set_nonesting();
}

long ZEPR_Parser::Allow_nesting() const
{
    return m_channel != nullptr ? m_channel->Allow_nesting() : 0;
}

void ZEPR_Parser::Input_buffer(const ZEST_String& text)
{
    if (m_channel == nullptr)
        return;
    m_channel->Buffer(text);
    // A new text: nothing of the previous one (an unclosed comment, the rest
    // of its last line) carries over.
    m_in_comment = false;
    m_lp = "";
    m_len = 0;
    m_cursor = 0;
}

void ZEPR_Parser::Input_file(const ZEST_String& name)
{
    if (m_channel != nullptr)
        m_channel->Input_file(name);
}

void ZEPR_Parser::Default_file(const ZEST_String& spec)
{
    if (m_channel != nullptr)
        m_channel->Default_file(spec);
}

const ZEST_String& ZEPR_Parser::Open_file()
{
    static const ZEST_String empty;
    return m_channel != nullptr ? m_channel->Open_file() : empty;
}

long ZEPR_Parser::Is_buffer() const
{
    return m_channel != nullptr ? m_channel->Is_buffer() : 0;
}

long ZEPR_Parser::Is_file() const
{
    return m_channel != nullptr ? m_channel->Is_file() : 0;
}

void ZEPR_Parser::Read_text_cb(zefl_read_cb callback)
{
    if (m_channel != nullptr)
        m_channel->Set_read(callback);
}

void ZEPR_Parser::Write_text_cb(zefl_write_cb callback)
{
    if (m_channel != nullptr)
        m_channel->Set_write(callback);
}

void ZEPR_Parser::Write_error_cb(zefl_write_cb callback)
{
    if (m_channel != nullptr)
        m_channel->Set_error(callback);
}

void ZEPR_Parser::Define_cb(zefl_define_cb callback)
{
    if (m_channel != nullptr)
        m_channel->Set_define(callback);
}

void ZEPR_Parser::Ifdef_cb(zefl_ifdef_cb callback)
{
    if (m_channel != nullptr)
        m_channel->Set_ifdef(callback);
}

void ZEPR_Parser::Release_tree()
{
    Release_tree(m_tree);
    m_tree = nullptr;
}

// ---- Reading lines

void ZEPR_Parser::Input_ended()
{
    m_input_available = false;
    m_continue = false;
    m_text = kEofText;
    m_token = m_eofile;
    m_prompt = m_primary_prompt;
}

void ZEPR_Parser::Cancelled()
{
    Input_ended();
    ZEMM_Message::InitSignal(ZEEX_CANCELLED);
    throw ZEEX_Warning(ZEEX_CANCELLED);
}

bool ZEPR_Parser::Read_line()
{
    // The reader fills a buffer of its own: the current line (m_line_text,
    // which the scan pointer points into) changes only when Get_line takes a
    // line, so that a blank line, the end of input or a failing read never
    // leaves the scan pointer in a freed buffer. A read that fails after it
    // has filled the buffer (a directive whose callback throws, a cancel)
    // makes that line the current one: the error report names it.
    try {
        const bool read = m_channel->Read(m_prompt, m_read_text) != 0;
        m_read_end = m_channel->Line_end();
        return read;
    } catch (...) {
        Take_line(0, m_read_text.DataSize());
        throw;
    }
}

void ZEPR_Parser::Take_line(std::size_t offset, std::size_t n)
{
    std::swap(m_line_text, m_read_text);
    std::swap(m_line_end, m_read_end);
    m_lp = m_line_text.Text() + offset;
    m_len = n;
}

void ZEPR_Parser::Append_line_end()
{
    // The blanks the scan left off the line, then those the reader
    // removed, without the line feed that ended the line.
    const char* end = m_lp + m_len;
    m_text.append(end, static_cast<std::size_t>(m_line_text.Text() + m_line_text.DataSize() - end));
    std::string_view removed(m_line_end);
    if (!removed.empty() && removed.back() == '\n')
        removed.remove_suffix(1);
    m_text.append(removed);
}

bool ZEPR_Parser::Get_line()
{
    for (;;) {
        if (zefl_io_cancelled())
            Cancelled();
        m_cursor = 0;
        if (m_channel == nullptr || !Read_line()) {
            Input_ended();
            return false;
        }
        m_line_no = static_cast<uint32_t>(m_channel->Line());
        m_line_hash = static_cast<uint32_t>(m_channel->Hash());
        m_prompt = m_primary_prompt;
        if ((m_options & kUtf8ByStatement) != 0)
            Check_utf8_line();

        const char* p = m_read_text.Text();
        std::size_t n = m_read_text.DataSize();
        if (!m_in_comment) {
            while (n > 0 && is_blank(static_cast<unsigned char>(*p))) {
                ++p;
                --n;
            }
            while (n > 0 && is_blank(static_cast<unsigned char>(p[n - 1])))
                --n;
            if (Allow_remarks() && Is_remark(std::string_view(p, n)))
                continue;
        }
        if (n == 0 && !m_in_exact_string)
            continue;
        Take_line(static_cast<std::size_t>(p - m_read_text.Text()), n);
        return true;
    }
}

void ZEPR_Parser::Check_utf8_line()
{
    const std::string_view line = m_read_text.View();
    const char* const end = line.data() + line.size();
    Bad_byte first;
    std::string mended;
    for (const char* p = line.data(); p < end;) {
        uint32_t code = 0;
        const unsigned n = zest_utf8::Decode(p, end, &code);
        if (n == 1 && static_cast<unsigned char>(*p) >= 0x80) {
            if (first.line == 0) {
                first = {m_line_no, static_cast<unsigned char>(*p)};
                mended.assign(line.data(), p);
            }
            mended += "\xEF\xBF\xBD";
        } else if (first.line != 0) {
            mended.append(p, n);
        }
        p += n;
    }
    if (first.line == 0)
        return;
    m_read_text = ZEST_String(std::string_view(mended));
    if (m_skipping)
        return;  // the statement is refused already
    if (m_statement_open) {
        if (m_bad_in_statement.line == 0)
            m_bad_in_statement = first;
    } else {
        m_bad_between.push_back(first);
    }
}

long ZEPR_Parser::Refuse_byte(uint32_t line, unsigned char byte)
{
    char token[8];
    std::snprintf(token, sizeof token, "\\x%02X", byte);
    zemm_signal(ZEUT_MSG_SYNTAX_ERROR, ZEST_String(token), Position(line), ZEST_String("UTF-8 text"));
    m_error_line = line;
    m_error_token = ZEST_String(token);
    if (m_error == nullptr)
        return ZEUT_MSG_SYNTAX_ERROR;
    // The callback asks for the line it is told of.
    const uint32_t current = m_line_no;
    m_line_no = line;
    long status;
    try {
        status = m_error(ZEUT_MSG_SYNTAX_ERROR, Current_line());
    } catch (...) {
        m_line_no = current;
        throw;
    }
    m_line_no = current;
    return status;
}

void ZEPR_Parser::Refuse_bytes_between(uint32_t before)
{
    std::vector<Bad_byte> refused;
    for (auto it = m_bad_between.begin(); it != m_bad_between.end();) {
        if (it->line < before) {
            refused.push_back(*it);
            it = m_bad_between.erase(it);
        } else {
            ++it;
        }
    }
    for (const Bad_byte& bad : refused) {
        const long status = Refuse_byte(bad.line, bad.byte);
        if (status != ZEEX_SUCCESS)
            throw Stop{status};
    }
}

bool ZEPR_Parser::Is_remark(std::string_view line)
{
    // The first seven characters, trailing blanks dropped.
    std::size_t k = line.size() < 7 ? line.size() : 7;
    while (k > 0 && line[k - 1] == ' ')
        --k;
    return k == 6 && strncasecmp(line.data(), "REMARK", 6) == 0;
}

bool zepr_line_read_apart(std::string_view line)
{
    // Classified as the line reader classifies it (EXIT, the directives),
    // then trimmed as the parser trims it before it looks for REMARK.
    ZEST_String name, value;
    if (zefl_classify_line(ZEST_String(line), name, value) != ZEFL_LINE_ORDINARY)
        return true;
    while (!line.empty() && is_blank(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && is_blank(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    return ZEPR_Parser::Is_remark(line);
}

// ---- Scanning

bool ZEPR_Parser::Begins_with(const std::string& marker) const
{
    return !marker.empty() && m_len - m_cursor >= marker.size() &&
        std::memcmp(m_lp + m_cursor, marker.data(), marker.size()) == 0;
}

bool ZEPR_Parser::Statement_complete() const
{
    for (std::size_t i = 1; i < m_stack.size(); ++i) {
        const uint16_t s = m_stack[i];
        if (s <= m_nt || !m_g->Produces_empty[s - m_nt1])
            return false;
    }
    return true;
}

void ZEPR_Parser::Look_up_word()
{
    // An unquoted word folds as the target server folds an unquoted name
    // (zest_utf8::FoldName): its ASCII letters alone, so that größe reads
    // as the GRößE the server's dictionary shows.
    if (Allow_upcase_data())
        for (char& c : m_text)
            c = upper_ascii(c);
    m_token = m_ident;
    const std::size_t n = m_text.size();
    if (n == 0 || n > 4 * static_cast<std::size_t>(m_g->Reserved_limit))
        return;
    const std::size_t chars = char_count(m_text.data(), n);
    if (chars > static_cast<std::size_t>(m_g->Reserved_limit))
        return;
    char upper[4 * 64 + 1];
    if (n >= sizeof upper)
        return;
    for (std::size_t i = 0; i < n; ++i)
        upper[i] = upper_ascii(m_text[i]);
    upper[n] = '\0';
    const std::size_t mask = m_keywords.size() - 1;
    for (std::size_t i = name_hash(upper, n) & mask; m_keywords[i] != 0; i = (i + 1) & mask) {
        const char* name = m_g->V[m_keywords[i]];
        if (std::strcmp(name, upper) == 0) {
            m_token = m_keywords[i];
            return;
        }
    }
}

void ZEPR_Parser::Scan()
{
    if (!m_input_available) {
        m_text = kEofText;
        m_continue = false;
        m_token = m_eofile;
        return;
    }
    m_leaf_type = ZEPR_LEAF_STRING;
    if (m_blob[m_stack.back()]) {
        m_text.assign(m_lp + m_cursor, m_len - m_cursor);
        m_token = m_strings;
        m_cursor = m_len;
        return;
    }

    bool started = false;
    std::size_t start = 0;
    for (;;) {
        if (m_cursor >= m_len) {
            if (started)
                break;
            if (Statement_complete()) {
                m_token = m_eofile;
                m_text = kEofText;
                m_continue = false;
                return;
            }
            m_prompt = m_cont_prompt;
            if (!Get_line())
                return;
            continue;
        }
        const auto c = static_cast<unsigned char>(m_lp[m_cursor]);
        if (is_blank(c)) {
            if (started)
                break;
            ++m_cursor;
            continue;
        }
        if (c == '\'' || c == '"') {
            if (started)
                break;
            Scan_quoted_string();
            return;
        }
        if (!started && c >= '0' && c <= '9' && Scan_numeric_string())
            return;
        if (c < 128 && m_is_terminator[c]) {
            if (started)
                break;
            if (Allow_hints() && Scan_hint()) {
                Look_up_word();
                return;
            }
            if (!m_start_comment.empty() && Scan_comment_block()) {
                if (!m_input_available)
                    return;  // the input ended inside the comment
                continue;
            }
            m_text.assign(1, static_cast<char>(c));
            ++m_cursor;
            Look_up_word();
            return;
        }
        if (c < 128 && m_is_operator[c]) {
            if (started)
                break;
            if (Allow_hints() && Scan_hint()) {
                Look_up_word();
                return;
            }
            if ((!m_start_comment.empty() || !m_start_comment2.empty()) && Scan_comment_block()) {
                if (!m_input_available)
                    return;  // the input ended inside the comment
                continue;
            }
            m_text.assign(1, static_cast<char>(c));
            ++m_cursor;
            if (Allow_compound_opers() && m_cursor < m_len) {
                const auto next = static_cast<unsigned char>(m_lp[m_cursor]);
                if (next < 128 && m_is_operator[next]) {
                    m_text.push_back(static_cast<char>(next));
                    ++m_cursor;
                }
            }
            Look_up_word();
            return;
        }
        if (!started) {
            started = true;
            start = m_cursor;
        }
        ++m_cursor;
    }
    m_text.assign(m_lp + start, m_cursor - start);
    Look_up_word();
}

void ZEPR_Parser::Scan_quoted_string()
{
    const char quote = m_lp[m_cursor++];
    // Where string line breaks are kept (statement literals), a
    // single-quoted string keeps its value as written.
    const bool exact = (m_options & kStringLineBreaks) != 0 && quote == '\'';
    m_text.clear();
    for (;;) {
        if (m_cursor >= m_len) {
            if (Allow_one_line_names() && !exact)
                Refuse_name_line_break(quote);
            // The string goes on on the next line. An exact one keeps the
            // white space that ends each of its lines, which the readers
            // trim elsewhere, and every line break, each of its lines (a
            // line of blanks, an empty one) read as it stands; otherwise
            // the line break adds nothing.
            if (exact)
                Append_line_end();
            m_prompt = m_cont_prompt;
            m_in_comment = true;
            m_in_exact_string = exact;
            bool more;
            try {
                more = Get_line();
            } catch (...) {
                m_in_comment = false;
                m_in_exact_string = false;
                throw;
            }
            m_in_comment = false;
            m_in_exact_string = false;
            if (!more) {
                // An unclosed string has begun a statement even when it is
                // its first token: the input ends inside it, not between
                // statements.
                m_text = kEofText;
                throw ZEPR_Syntax_error(ZEUT_MSG_ENDS_INSIDE_STATEMENT);
            }
            if (exact)
                m_text.push_back('\n');
            continue;
        }
        const char c = m_lp[m_cursor];
        if (c == quote) {
            if (m_cursor + 1 < m_len && m_lp[m_cursor + 1] == quote) {
                m_text.push_back(quote);
                m_cursor += 2;
                continue;
            }
            ++m_cursor;
            break;
        }
        if (c == '\\') {
            Scan_control();
            continue;
        }
        // A blank becomes one space, but in an exact string a tab stays a
        // tab.
        m_text.push_back(!exact && (c == '\t' || c == '\f' || c == '\v') ? ' ' : c);
        ++m_cursor;
    }
    m_token = (Allow_quoted_idents() && quote == '"') ? m_ident : m_strings;
}

void ZEPR_Parser::Refuse_name_line_break(char quote) const
{
    // The name as far as its line gives it: enough to find it, never the
    // whole of a long line.
    const std::string name = quote + zest_visible_start(m_text, 40);
    zeex_signal_throw<ZEEX_FileError>(ZEUT_MSG_NAME_LINE_BREAK, Position(m_line_no),
                                      ZEST_String(std::string_view(name)));
}

void ZEPR_Parser::Scan_control()
{
    if (!Allow_xlate_controls() || m_cursor + 1 >= m_len) {
        m_text.push_back('\\');
        ++m_cursor;
        return;
    }
    const char c = m_lp[m_cursor + 1];
    m_cursor += 2;
    switch (c) {
    case 'r': m_text.push_back('\r'); break;
    case 'n': m_text.push_back('\n'); break;
    case 'f': m_text.push_back('\f'); break;
    case 't': m_text.push_back('\t'); break;
    case 'a': m_text.push_back('\a'); break;
    case 'b': m_text.push_back('\b'); break;
    case 'v': m_text.push_back('\v'); break;
    case '\'': m_text.push_back('\''); break;
    case '"': m_text.push_back('"'); break;
    case '\\': m_text.push_back('\\'); break;
    case '?': m_text.push_back('?'); break;
    case '0': break;
    default:
        m_text.push_back('\\');
        m_text.push_back(c);
        // The rest of a multibyte character goes with its first byte.
        for (unsigned rest = zest_utf8::Decode(m_lp + m_cursor - 1, m_lp + m_len) - 1; rest > 0; --rest)
            m_text.push_back(m_lp[m_cursor++]);
        break;
    }
}

bool ZEPR_Parser::Scan_numeric_string()
{
    // The line ends in a zero byte (it is the tail of the line's text), so
    // the conversions stop at its end.
    const char* s = m_lp + m_cursor;
    char* end = nullptr;
    double value;
    errno = 0;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // Hexadecimal literals are 32-bit quantities, as whole numbers up to
        // 4294967295 are: a larger one is out of range, and the digit starts
        // a word.
        const long long v = std::strtoll(s, &end, 0);
        if (end == s || errno == ERANGE || v > static_cast<long long>(UINT32_MAX) || v < INT32_MIN)
            return false;
        value = static_cast<double>(v);
    } else {
        // Plain digits of up to 15 places are exact as a double: no need for
        // the general conversion.
        std::size_t digits = 0;
        uint64_t v = 0;
        while (digits < 16 && s[digits] >= '0' && s[digits] <= '9')
            v = v * 10 + static_cast<uint64_t>(s[digits++] - '0');
        const char next = s[digits];
        if (digits <= 15 && next != '.' && next != 'e' && next != 'E' && (next < '0' || next > '9')) {
            value = static_cast<double>(v);
            end = const_cast<char*>(s + digits);
        } else {
            value = std::strtod(s, &end);
            if (end == s || errno == ERANGE)
                return false;
        }
    }
    const std::size_t n = static_cast<std::size_t>(end - s);
    if (n > m_len - m_cursor)
        return false;
    m_text.assign(s, n);
    m_cursor += n;
    const bool past_int = value > 2147483647.0 || value < -2147483648.0;
    if (m_integer != 0 && m_stack.back() == m_integer && past_int && (m_options & kNumberTexts) != 0) {
        // Where the texts of numbers are kept, an integer past 32 bits keeps
        // its value in a floating-point leaf (its text beside it) instead of
        // becoming the largest integer.
        m_leaf_type = ZEPR_LEAF_FLOAT;
        m_double_value = value;
        m_token = m_integer;
    } else if (m_integer != 0 && m_stack.back() == m_integer) {
        m_leaf_type = ZEPR_LEAF_INT;
        m_int_value = truncate_to_int(value);
        m_token = m_integer;
    } else if (value > 4294967295.0 || value != std::floor(value)) {
        m_leaf_type = ZEPR_LEAF_FLOAT;
        m_double_value = value;
        m_token = m_intconst;
    } else {
        // A whole number up to 4294967295 is an integer leaf of its 32 bits:
        // readers of counts take it as the unsigned quantity it is
        // (ZEPR_TreeOps::Get_count_leaf).
        m_leaf_type = ZEPR_LEAF_INT;
        m_int_value = static_cast<int32_t>(static_cast<uint32_t>(value));
        m_token = m_intconst;
    }
    return true;
}

bool ZEPR_Parser::Scan_comment_block()
{
    const std::string* end_marker;
    std::size_t start_length;
    if (Begins_with(m_start_comment)) {
        end_marker = &m_end_comment;
        start_length = m_start_comment.size();
    } else if (Begins_with(m_start_comment2)) {
        end_marker = &m_end_comment2;
        start_length = m_start_comment2.size();
    } else {
        return false;
    }
    if (end_marker->empty()) {
        m_cursor = m_len;
        return true;
    }
    m_cursor += start_length;
    for (;;) {
        if (m_cursor >= m_len) {
            m_prompt = m_cont_prompt;
            m_in_comment = true;
            bool more;
            try {
                more = Get_line();
            } catch (...) {
                m_in_comment = false;
                throw;
            }
            m_in_comment = false;
            if (!more)
                return true;  // the caller finds the input ended
            continue;
        }
        if (Begins_with(*end_marker)) {
            m_cursor += end_marker->size();
            return true;
        }
        ++m_cursor;
    }
}

bool ZEPR_Parser::Scan_hint()
{
    const std::size_t rest = m_len - m_cursor;
    const bool at_terminator =
        !m_hint_terminator.empty() && rest >= 2 && std::memcmp(m_lp + m_cursor, m_hint_terminator.data(), 2) == 0;
    if (!at_terminator) {
        if (rest >= 3 && std::memcmp(m_lp + m_cursor, "/*+", 3) == 0) {
            m_hint_terminator = "*/";
        } else if (rest >= 3 && std::memcmp(m_lp + m_cursor, "--+", 3) == 0) {
            m_hint_terminator = "--";
        } else {
            return false;
        }
        m_text.assign(m_lp + m_cursor, 3);
        m_cursor += 3;
        return true;
    }
    m_text = m_hint_terminator;
    m_cursor += m_hint_terminator.size();
    m_hint_terminator.clear();
    return true;
}

// ---- Tree building

void ZEPR_Parser::Push_operator(int32_t production)
{
    if (m_operators.size() >= kMaxOperators)
        Nested_too_deep(Position(m_line_no), kMaxOperators);
    int32_t base = static_cast<int32_t>(m_operands.size()) - static_cast<int32_t>(m_g->Preceding_operands[production]);
    if (base < 0)
        base = 0;
    m_operators.push_back({static_cast<int32_t>(m_g->Operator_token[production]), m_line_no, m_line_hash, base});
    ++m_pending.back();
}

void ZEPR_Parser::Build_leaf_from_token()
{
    zepr_tree* leaf = nullptr;
    // Room first: a failed push leaks nothing (a failure between the two
    // pushes ends the statement, which releases and clears both).
    m_operands.push_back(nullptr);
    m_operand_depth.push_back(1);
    Build_leaf(&leaf, static_cast<uint16_t>(m_leaf_type));
    m_operands.back() = leaf;
    leaf->line = m_line_no;
    leaf->source_hash = m_line_hash;
    switch (m_leaf_type) {
    case ZEPR_LEAF_INT: leaf->int_value = m_int_value; break;
    case ZEPR_LEAF_FLOAT:
        leaf->float_value = m_double_value;
        if ((m_options & kNumberTexts) != 0)
            m_number_texts.push_back({leaf, m_text});
        break;
    default: *leaf->string_value = ZEST_String(std::string_view(m_text)); break;
    }
}

void ZEPR_Parser::Build_operator_node()
{
    const Operator_entry entry = m_operators.back();
    m_operators.pop_back();
    std::size_t base = static_cast<std::size_t>(entry.base);
    if (base > m_operands.size())
        base = m_operands.size();
    const std::size_t n = m_operands.size() - base;
    if (n > kMaxChildren)
        zeex_signal_throw<ZEEX_Warning>(ZEUT_MSG_LIST_TOO_LONG, static_cast<unsigned long>(n), Position(entry.line));
    // Operator entries bound the nesting to the right; the depth bound also
    // holds the tails that nest to the left, so that whoever walks the tree
    // (copies, the interpreter, the binary rule writer) stays within its
    // stack.
    uint32_t depth = 0;
    for (std::size_t i = base; i < m_operand_depth.size(); ++i)
        depth = std::max(depth, m_operand_depth[i]);
    if (++depth > kMaxDepth)
        Nested_too_deep(Position(entry.line), kMaxDepth);
    zepr_tree* node = nullptr;
    Build_node(&node, static_cast<unsigned>(n));
    node->opcode = entry.opcode;
    node->line = entry.line;
    node->source_hash = entry.hash;
    for (std::size_t i = 0; i < n; ++i)
        node->Child(static_cast<unsigned>(i)) = m_operands[base + i];
    m_operands.resize(base);
    m_operand_depth.resize(base);
    m_operands.push_back(node);  // cannot fail: the children's room is free
    m_operand_depth.push_back(depth);
}

void ZEPR_Parser::Build_pending(std::size_t level)
{
    while (m_pending[level] > 0) {
        Build_operator_node();
        --m_pending[level];
    }
}

void ZEPR_Parser::Release_operands()
{
    for (zepr_tree* t : m_operands)
        Release_tree(t);
    m_operands.clear();
    m_operand_depth.clear();
    m_operators.clear();
}

void ZEPR_Parser::Discard_tree()
{
    if (m_tree != nullptr && Allow_release_tree())
        Release_tree(m_tree);
    m_tree = nullptr;
}

// ---- Repairs and the expected list

void ZEPR_Parser::Expected_tokens()
{
    for (const uint16_t t : m_expected)
        m_expected_seen[t] = 0;
    m_expected.clear();
    auto add = [this](uint16_t t) {
        if (!m_expected_seen[t] && m_expected.size() < kMaxExpected) {
            m_expected_seen[t] = 1;
            m_expected.push_back(t);
        }
    };
    for (std::size_t i = m_stack.size(); i-- > 0;) {
        const uint16_t s = m_stack[i];
        if (s <= m_nt) {
            add(s);
            break;
        }
        const long x = s - m_nt1;
        for (long j = m_g->Terminal_heads_index[x]; j < m_g->Terminal_heads_index[x + 1]; ++j)
            add(m_g->Terminal_heads[j]);
        if (!m_g->Produces_empty[x])
            break;
    }
}

long ZEPR_Parser::Recoverable()
{
    if (++m_repairs > kMaxRepairs)
        return ZEUT_MSG_SYNTAX_ERROR;
    Expected_tokens();
    auto expected = [this](uint16_t t) { return t != 0 && m_expected_seen[t] != 0; };

    if (m_token == m_intconst && expected(m_integer)) {
        if ((m_options & kNumberTexts) != 0) {
            // As in the scanner: past 32 bits the exact value stays.
            const double value = m_leaf_type == ZEPR_LEAF_FLOAT
                ? m_double_value
                : static_cast<double>(static_cast<uint32_t>(m_int_value));
            if (value > 2147483647.0) {
                m_leaf_type = ZEPR_LEAF_FLOAT;
                m_double_value = value;
                m_token = m_integer;
                return ZEEX_SUCCESS;
            }
        }
        if (m_leaf_type == ZEPR_LEAF_FLOAT)
            m_int_value = truncate_to_int(m_double_value);
        m_leaf_type = ZEPR_LEAF_INT;
        m_token = m_integer;
        return ZEEX_SUCCESS;
    }
    const bool keyword = Is_keyword(m_token);
    if (keyword || m_token == m_ident || m_token == m_strings) {
        if ((keyword || m_token == m_strings) && expected(m_ident)) {
            // A keyword (or a string) where only a name fits is a name.
            m_token = m_ident;
            m_leaf_type = ZEPR_LEAF_STRING;
            return ZEEX_SUCCESS;
        }
        if (m_token != m_strings && Allow_abbreviations()) {
            std::string upper(m_text);
            for (char& c : upper)
                c = upper_ascii(c);
            uint16_t match = 0;
            int matches = 0;
            for (const uint16_t t : m_expected) {
                if (std::strncmp(m_g->V[t], upper.c_str(), upper.size()) == 0) {
                    match = t;
                    ++matches;
                }
            }
            if (matches == 1) {
                m_token = match;
                m_text = m_g->V[match];
                return ZEEX_SUCCESS;
            }
            if (matches > 1)
                return ZEUT_MSG_AMBIGUOUS_ABBREVIATION;
        }
    }
    return ZEUT_MSG_SYNTAX_ERROR;
}

void ZEPR_Parser::Build_expected_list(long status)
{
    Expected_tokens();
    std::string upper(m_text);
    for (char& c : upper)
        c = upper_ascii(c);
    std::vector<const char*> names;
    for (const uint16_t t : m_expected)
        if (status != ZEUT_MSG_AMBIGUOUS_ABBREVIATION || std::strncmp(m_g->V[t], upper.c_str(), upper.size()) == 0)
            names.push_back(m_g->V[t]);

    std::string list;
    std::string line = "  ";
    std::size_t line_chars = 2;
    bool line_has_name = false;
    auto flush = [&]() {
        if (!list.empty())
            list.push_back('\n');
        list += line;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string item = names[i];
        if (i + 1 < names.size())
            item.push_back(',');
        const std::size_t item_chars = char_count(item.data(), item.size());
        if (line_has_name && line_chars + 1 + item_chars > kListWidth) {
            flush();
            line = "    ";
            line_chars = 4;
            line_has_name = false;
        }
        if (line_has_name) {
            line.push_back(' ');
            ++line_chars;
        }
        line += item;
        line_chars += item_chars;
        line_has_name = true;
    }
    if (line_has_name)
        flush();
    m_expected_list = ZEST_String(std::string_view(list));
}

ZEST_String ZEPR_Parser::Current_line() const
{
    return ZEST_String(std::string_view(m_lp, m_len));
}

void ZEPR_Parser::Report_syntax_error(long status)
{
    m_error_line = m_line_no;
    m_error_token = ZEST_String(std::string_view(m_text));
    Build_expected_list(status);
    if (status == ZEUT_MSG_ENDS_INSIDE_STATEMENT)
        zemm_signal(status, Position(m_line_no), m_expected_list);
    else
        // The token as a person can read it: a control character (a
        // next-line character alone looks like an empty token, a line feed
        // of a string would break the line) made visible.
        zemm_signal(status, zest_visible(m_error_token), Position(m_line_no), m_expected_list);
}

ZEST_String ZEPR_Parser::Position(uint32_t line) const
{
    ZEST_String position;
    ZEFL_IO_Channel* current = m_channel != nullptr ? m_channel->Current() : nullptr;
    if (current != nullptr && current->Is_file()) {
        ZEST_String in_file;
        in_file.Format(ZEUT_MSG_OF_FILE);
        position.Format("%1%2%3", ZEST_Arg(static_cast<unsigned long>(line), "%lu"), ZEST_Arg(in_file),
                        ZEST_Arg(current->Open_file()));
    } else {
        position.Set(static_cast<unsigned long>(line), "%lu");
    }
    return position;
}

// ---- The parse

void ZEPR_Parser::Scan_in_statement(bool after_keyword)
{
    const bool available = m_input_available;
    Scan();
    // The input ended inside a statement: the token is the end of input,
    // so what the statement still expects decides. Unless all of it may be
    // empty, that is an error; the statement is never dropped quietly.
    if (available && !m_input_available && !after_keyword)
        m_ended_inside = true;
}

bool ZEPR_Parser::Is_keyword(uint16_t t) const
{
    return t >= 1 && t <= m_nt && m_g->V[t][0] >= 'A' && m_g->V[t][0] <= 'Z';
}

long ZEPR_Parser::Syntax_status(long status) const
{
    // A statement in a file never ends right after a keyword where more
    // must follow unless the file was cut there (a copy or transfer that
    // stopped short): told as the cut it is, like an end anywhere else.
    const bool ended_inside = m_ended_inside || m_source == ZEPR_SRC_FILE;
    return status == ZEUT_MSG_SYNTAX_ERROR && m_token == m_eofile && ended_inside ? ZEUT_MSG_ENDS_INSIDE_STATEMENT
                                                                                  : status;
}

bool ZEPR_Parser::Parse_input()
{
    m_continue = true;
    m_input_available = true;
    Release_operands();
    m_tree = nullptr;
    m_number_texts.clear();
    m_hint_terminator.clear();
    m_stack.assign({m_eofile, m_goal});
    m_pending.assign({0, 0});
    m_repairs = 0;
    m_ended_inside = false;
    m_prompt = m_primary_prompt;

    // The input that ends before a statement's first token (after the last
    // statement, or in a comment) ends the parse quietly. After a skipped
    // statement the next one may begin on its terminator's line.
    const bool in_line = m_resume_in_line;
    m_resume_in_line = false;
    m_bad_in_statement = {};
    if (!in_line && !Get_line())
        return false;
    Scan();
    if (!m_input_available)
        return false;
    m_statement_open = true;
    if (!m_bad_between.empty()) {
        // A byte on the statement's first line is the statement's; one on
        // a line before it (a comment, a REMARK) is refused on its own.
        Refuse_bytes_between(m_line_no);
        if (!m_bad_between.empty()) {
            m_bad_in_statement = m_bad_between.front();
            m_bad_between.clear();
        }
    }

    const zepr_grammar& g = *m_g;
    while (m_continue || m_stack.size() > 1) {
        const std::size_t level = m_stack.size() - 1;
        const uint16_t x = m_stack[level];
        if (x <= m_nt) {
            if (x == m_token) {
                if (level == 0)
                    break;  // the end of input itself
                if (g.Is_semantic_token[x])
                    Build_leaf_from_token();
                Build_pending(level);
                m_stack.pop_back();
                m_pending.pop_back();
                m_repairs = 0;
                Scan_in_statement(false);
                continue;
            }
            const long status = Recoverable();
            if (status != ZEEX_SUCCESS)
                throw ZEPR_Syntax_error(Syntax_status(status));
            continue;
        }

        const uint16_t l = zepr_select(g, x, m_token);
        if (l == 0) {
            const long status = Recoverable();
            if (status != ZEEX_SUCCESS)
                throw ZEPR_Syntax_error(Syntax_status(status));
            continue;
        }
        if (g.Operator_token[l] != 0)
            Push_operator(l);
        if (!g.Nonempty[l]) {
            Build_pending(level);
            m_stack.pop_back();
            m_pending.pop_back();
            continue;
        }
        if (g.Terminal[l] && g.Is_semantic_token[m_token])
            Build_leaf_from_token();
        // The right-hand side takes X's place, its last symbol on X's level
        // (which keeps X's pending nodes), the first on top.
        const unsigned length = g.Pr_length[l];
        if (length == 0) {
            Build_pending(level);
            m_stack.pop_back();
            m_pending.pop_back();
        } else {
            m_stack.pop_back();
            const uint16_t* rhs = g.Rhs + g.Pr_ptr[l];
            for (unsigned k = length; k-- > 0;)
                m_stack.push_back(rhs[k]);
            for (unsigned k = 1; k < length; ++k)
                m_pending.push_back(0);
        }
        if (g.Terminal[l]) {
            m_repairs = 0;
            Scan_in_statement(Is_keyword(m_token));
        }
    }

    while (!m_operators.empty())
        Build_operator_node();
    if (!m_operands.empty()) {
        m_tree = m_operands.front();
        for (std::size_t i = 1; i < m_operands.size(); ++i)
            Release_tree(m_operands[i]);
        m_operands.clear();
        m_operand_depth.clear();
    }
    m_lines_parsed = m_line_no;
    m_statement_open = false;
    return true;
}

void ZEPR_Parser::Skip_statement()
{
    m_statement_open = false;
    struct Skipping {
        bool& flag;
        ~Skipping() { flag = false; }
    } skipping{m_skipping};
    m_skipping = true;
    for (;;) {
        if (m_cursor >= m_len) {
            m_prompt = m_cont_prompt;
            if (!Get_line())
                return;
            continue;
        }
        const auto c = static_cast<unsigned char>(m_lp[m_cursor]);
        if (c == '\'' || c == '"') {
            Scan_quoted_string();
            continue;
        }
        if (c < 128 && (m_is_terminator[c] || m_is_operator[c])) {
            // A hint's words are tokens of the statement, as Scan reads them.
            if (Allow_hints() && Scan_hint())
                continue;
            if (Scan_comment_block()) {
                if (!m_input_available)
                    return;
                continue;
            }
        }
        ++m_cursor;
        if (c == static_cast<unsigned char>(m_resume_at)) {
            m_resume_in_line = true;
            return;
        }
    }
}

void ZEPR_Parser::Parse()
{
    try {
        Parse_statements();
    } catch (const Stop& stop) {
        throw ZEEX_Warning(stop.status);
    }
}

void ZEPR_Parser::Parse_statements()
{
    if (m_g == nullptr || m_goal == 0) {
        ZEMM_Message* message = ZEMM_Message::NewMessage(ZEUT_MSG_NO_GOAL_SYMBOL);
        message->AddArg(m_goal_name.c_str());
        message->Signal();
        throw ZEEX_Error(ZEUT_MSG_NO_GOAL_SYMBOL);
    }
    m_text.clear();
    m_statement_open = false;
    m_skip_pending = false;
    m_resume_in_line = false;
    m_bad_in_statement = {};
    m_bad_between.clear();
    for (;;) {
        long status;
        try {
            if (m_skip_pending) {
                m_skip_pending = false;
                Skip_statement();
            }
            if (!Parse_input()) {
                Release_operands();
                Discard_tree();
                // Bytes after the last statement (a comment at the end).
                Refuse_bytes_between(UINT32_MAX);
                return;
            }
            if (m_bad_in_statement.line != 0) {
                // The statement read whole holds a byte that is no UTF-8.
                Release_operands();
                Discard_tree();
                const Bad_byte bad = m_bad_in_statement;
                m_bad_in_statement = {};
                const long answer = Refuse_byte(bad.line, bad.byte);
                if (answer != ZEEX_SUCCESS)
                    throw Stop{answer};
                if (Allow_single_line())
                    return;
                continue;
            }
            if (m_tree != nullptr) {
                if (m_optimize != nullptr)
                    m_tree = m_optimize(m_tree);
                if (m_interp != nullptr)
                    m_interp(m_data, m_tree);
                if (Allow_release_tree())
                    Release_tree(m_tree);
                m_tree = nullptr;
            }
            if (Allow_single_line())
                return;
            continue;
        } catch (const ZEPR_End_of_file&) {
            Release_operands();
            Discard_tree();
            return;
        } catch (const ZEPR_Syntax_error& e) {
            status = e.Status();
            if (m_bad_in_statement.line != 0 && status != ZEUT_MSG_ENDS_INSIDE_STATEMENT) {
                // What failed is the byte that is no UTF-8: told as such.
                const Bad_byte bad = m_bad_in_statement;
                m_bad_in_statement = {};
                Release_operands();
                Discard_tree();
                const bool open = m_statement_open;
                const long answer = Refuse_byte(bad.line, bad.byte);
                if (answer != ZEEX_SUCCESS)
                    throw Stop{answer};
                m_skip_pending = m_resume_at != 0 && open && m_input_available && m_token != m_eofile &&
                    !(m_text.size() == 1 && m_text[0] == m_resume_at && m_token != m_strings && m_token != m_ident);
                m_statement_open = false;
                if (Allow_single_line())
                    return;
                continue;
            }
            if (status == ZEUT_MSG_SYNTAX_ERROR || status == ZEUT_MSG_AMBIGUOUS_ABBREVIATION ||
                status == ZEUT_MSG_ENDS_INSIDE_STATEMENT)
                Report_syntax_error(status);
            Discard_tree();
        } catch (const ZEEX_FileError&) {
            Release_operands();
            Discard_tree();
            throw;
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
            Discard_tree();
        } catch (...) {
            Release_operands();
            Discard_tree();
            throw;
        }
        Release_operands();
        // A statement that failed before its end: its rest is skipped
        // unless it failed at its terminator (or the input ended).
        const bool at_end = m_token == m_eofile ||
            (m_text.size() == 1 && m_text[0] == m_resume_at && m_token != m_strings && m_token != m_ident);
        m_skip_pending = m_resume_at != 0 && m_statement_open && m_input_available && !at_end;
        m_statement_open = false;
        if (m_error != nullptr)
            status = m_error(status, Current_line());
        if (status != ZEEX_SUCCESS)
            throw ZEEX_Warning(status);
        if (Allow_single_line())
            return;
    }
}

// Margins and line reflow of ZEST_String. While formatting is on, text that
// is assigned or appended is cut into tokens after SQL-like lexical rules
// (words, operators, quoted strings, comments, numbers) and laid out in lines
// that begin with the left margin and the prefix and end with the postfix,
// breaking before a token that would reach the right margin.
#include <algorithm>
#include <cstring>
#include <string>

#include "zeex_exception.h"
#include "zest_string.h"
#include "zest_utf8.h"

using namespace zest_utf8;

namespace {

// Margins, widths and increments above this are refused: they could only
// come from a mistake and would make the margin arithmetic overflow.
constexpr unsigned long kMaxMargin = 1000000;

bool IsDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

// ------------------------------------------------------- text with reflow

void ZEST_String::AssignText(const char* p, std::size_t n)
{
    if (!m_formatting) {
        AssignBytes(p, n);
        return;
    }
    // The result is built apart from this string, so p may point into the present text. Start
    // column 0 makes Reflow write the margin and prefix of the first line.
    ZEST_String out;
    Reflow(p, n, 0, m_single_quote, m_double_quote, out);
    AssignBytes(out.m_data, out.m_length);
    m_line_length = static_cast<uint32_t>(CurrentLineLength());
}

void ZEST_String::AppendText(const char* p, std::size_t n, QuoteAction single, QuoteAction doubled)
{
    if (!m_formatting) {
        AppendBytes(p, n);
        return;
    }
    // 0 means that the string is empty or ends with a line feed, so the appended text has to begin
    // the line itself. Any other value is the column at which the present line goes on.
    const unsigned long start = CurrentLineLength();
    if (AppendUnbroken(p, n, start)) {
        // The string now ends with the text's last line, plain ASCII, begun
        // where the text began or, after a line feed, at the indent.
        const void* lf = memrchr(p, '\n', n);
        // The characters after the last line feed. Appending "ab\ncde" at column 10 with an indent
        // of 4 gives a tail of 3 and a line length of 7; without the line feed the length would be
        // 10 plus the size of the text.
        const std::size_t tail = lf ? n - static_cast<std::size_t>(static_cast<const char*>(lf) - p) - 1 : n;
        const unsigned long indent = m_left + (m_prefix ? Count(m_prefix->m_data, m_prefix->m_length) : 0);
        m_line_length = static_cast<uint32_t>((lf || start == 0 ? indent : start) + tail);
        return;
    }
    // AppendUnbroken returns false before it has appended anything, so the full layout can start
    // from the same column.
    ZEST_String out;
    Reflow(p, n, start, single, doubled, out);
    AppendBytes(out.m_data, out.m_length);
    m_line_length = static_cast<uint32_t>(CurrentLineLength());
}

// A shortcut past Reflow. It first checks the whole text and then writes it, so false means an
// unchanged string and true means that everything was appended.
bool ZEST_String::AppendUnbroken(const char* p, std::size_t n, unsigned long start)
{
    // Plain ASCII without quotes, carriage returns and form feeds, each of
    // its lines ending before the right margin: the reflow would place every
    // token where it stands and only begin the lines.
    if (n == 0 || (p >= m_data && p <= m_data + m_capacity))
        return false;  // nothing, or a text the appends below could move
    // Bytes and columns have to be equal for the sums below, which rules out multi-byte
    // characters. Quotes need the matching done in Reflow, and carriage returns and form feeds are
    // line ends that the search for '\n' would miss.
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if ((c & 0x80) != 0 || c == '\'' || c == '"' || c == '\r' || c == '\f')
            return false;
    }
    const std::size_t prefixBytes = m_prefix ? m_prefix->m_length : 0;
    const long long postfixChars =
        m_postfix ? static_cast<long long>(Count(m_postfix->m_data, m_postfix->m_length)) : 0;
    const long long indent =
        static_cast<long long>(m_left) + static_cast<long long>(m_prefix ? Count(m_prefix->m_data, prefixBytes) : 0);
    // Signed, because the postfix may be wider than the right margin.
    const long long limit = static_cast<long long>(m_right) - postfixChars;
    long long column = start == 0 ? indent : static_cast<long long>(start);
    for (std::size_t from = 0;;) {
        const void* lf = std::memchr(p + from, '\n', n - from);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n;
        // The comparison matches the one in Reflow: with a right margin of 76 and no postfix, 5
        // characters at column 70 fit, while 6 would reach 76 and are left to Reflow. A right
        // margin of 0 means no limit.
        if (m_right != 0 && column + static_cast<long long>(end - from) >= limit)
            return false;
        if (!lf)
            break;
        from = end + 1;
        column = indent;
    }
    // Writes the left margin in blocks of blanks, so that a wide margin does not cost one append
    // per column, and then the prefix.
    auto beginLine = [&] {
        static const char blanks[] = "                                                                ";
        for (std::size_t left = m_left; left > 0;) {
            const std::size_t k = std::min(left, sizeof blanks - 1);
            AppendBytes(blanks, k);
            left -= k;
        }
        if (m_prefix)
            AppendBytes(m_prefix->m_data, m_prefix->m_length);
    };
    if (start == 0)
        beginLine();
    // The second pass goes over the same lines as the check above, this time writing them.
    for (std::size_t from = 0;;) {
        const void* lf = std::memchr(p + from, '\n', n - from);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n;
        AppendBytes(p + from, end - from);
        if (!lf)
            break;
        if (m_postfix)
            AppendBytes(m_postfix->m_data, m_postfix->m_length);
        AppendBytes(m_add_cr ? "\r\n" : "\n", m_add_cr ? 2 : 1);
        // Also done when the text ends with a line feed: the string then ends with the margin and
        // prefix of the new line, as it does after Reflow.
        beginLine();
        from = end + 1;
    }
    return true;
}

unsigned long ZEST_String::CurrentLineLength() const
{
    // Counts characters and not bytes, and includes the margin and prefix that stand on the line.
    const void* lf = memrchr(m_data, '\n', m_length);
    if (!lf)
        return Count(m_data, m_length);
    const char* after = static_cast<const char*>(lf) + 1;
    return Count(after, static_cast<std::size_t>(m_data + m_length - after));
}

// Everything between the content of two lines: postfix, line end, left margin, prefix. Reflow adds
// it as one piece, so its column after a break is the margin plus the prefix.
ZEST_String ZEST_String::EOLString() const
{
    ZEST_String e;
    if (m_postfix)
        e.AppendBytes(m_postfix->m_data, m_postfix->m_length);
    e.AppendBytes(m_add_cr ? "\r\n" : "\n", m_add_cr ? 2 : 1);
    for (uint32_t i = 0; i < m_left; ++i)
        e.AppendBytes(" ", 1);
    if (m_prefix)
        e.AppendBytes(m_prefix->m_data, m_prefix->m_length);
    return e;
}

// Lays out this string's text into out without changing the string, and returns the number of line
// breaks written.
unsigned long ZEST_String::FormatWithinMargins(unsigned long start, ZEST_String& out) const
{
    return Reflow(m_data, m_length, start, m_single_quote, m_double_quote, out);
}

void ZEST_String::InitForLineFormatting()
{
    ZEST_String out;
    // The present text is read as if it had no layout: its line breaks are kept as hard breaks,
    // and a margin or prefix begins each line anew.
    FormatWithinMargins(0, out);
    AssignBytes(out.m_data, out.m_length);
    m_line_length = static_cast<uint32_t>(CurrentLineLength());
}

// Collects characters into a token until a separator closes it, then place puts the token on the
// present line or on a new one. The result holds just the text laid out here, not the line it
// continues. The return value counts hard breaks as well as those made for the right margin.
unsigned long ZEST_String::Reflow(const char* text, std::size_t n, unsigned long start, QuoteAction single,
                                  QuoteAction doubled, ZEST_String& result) const
{
    // Empty text gives an empty result, without even a margin or prefix.
    if (n == 0) {
        result.AssignBytes("", 0);
        return 0;
    }
    const char* prefix = m_prefix ? m_prefix->m_data : "";
    const std::size_t prefixBytes = m_prefix ? m_prefix->m_length : 0;
    const long long postfixChars =
        m_postfix ? static_cast<long long>(Count(m_postfix->m_data, m_postfix->m_length)) : 0;
    const long long indent = static_cast<long long>(m_left) + static_cast<long long>(Count(prefix, prefixBytes));
    const bool limited = m_right != 0;
    const long long limit = static_cast<long long>(m_right) - postfixChars;
    const ZEST_String eolText = EOLString();
    const std::string_view eol = eolText.View();

    std::string out;
    out.reserve(n + n / 4 + 16);
    long long column = static_cast<long long>(start);
    if (start == 0) {
        out.append(m_left, ' ');
        out.append(prefix, prefixBytes);
        column = indent;
    }
    unsigned long breaks = 0;
    std::string token;  // the current token
    long long tokenChars = 0;

    auto endLine = [&] {
        out += eol;
        ++breaks;
        column = indent;
    };
    // Places a closed token (step 3 b and c of the layout).
    auto place = [&](const char* t, std::size_t bytes, long long chars, bool white) {
        // With limit 20 and indent 4, a token of 3 characters at column 17 would reach 20, so it
        // goes to a new line and ends at column 7. The test against indent lets a token wider than
        // the whole line stand on a fresh one instead of producing empty lines. White space that
        // causes the break is dropped.
        if (limited && column + chars >= limit && column > indent) {
            endLine();
            if (white)
                return;
        }
        out.append(t, bytes);
        column += chars;
    };
    auto close = [&] {
        place(token.data(), token.size(), tokenChars, false);
        token.clear();
        tokenChars = 0;
    };
    auto append = [&](const char* t, std::size_t bytes) {
        token.append(t, bytes);
        // One call adds one column, however many bytes the character has.
        ++tokenChars;
    };

    std::size_t i = 0;
    while (i < n) {
        const char ch = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        switch (ch) {
        case ' ':
        case '\t': {
            // The word before the blanks is placed first, because the place of the blanks depends
            // on where it ended. The run of blanks then counts as one unit, a tab as one column.
            close();
            std::size_t j = i;
            while (j < n && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            place(text + i, j - i, static_cast<long long>(j - i), true);
            i = j;
            break;
        }
        case '\n':
        case '\f':
        case '\r':
            // A hard break: the token stays on this line whatever its length.
            out += token;
            column += tokenChars;
            token.clear();
            tokenChars = 0;
            endLine();
            // "\r\n" is one break; a '\r' or '\n' alone is one too.
            i += (ch == '\r' && next == '\n') ? 2 : 1;
            break;
        case '-':
            close();
            if (next == '-') {
                // A comment runs to the end of the line.
                std::size_t j = i;
                while (j < n && text[j] != '\n' && text[j] != '\r' && text[j] != '\f')
                    ++j;
                // Placed as one unit: the comment may move to the next line but is not split,
                // since its second half would then be read as code.
                place(text + i, j - i, static_cast<long long>(Count(text + i, j - i)), false);
                i = j;
            } else {
                place(text + i, 1, 1, false);
                ++i;
            }
            break;
        case '!':
        case '>':
        case '^':
        case '<':
        case '*':
        case '/':
        case '|': {
            close();
            const bool pair = ((ch == '!' || ch == '>' || ch == '^') && next == '=') ||
                (ch == '<' && (next == '>' || next == '=')) || (ch == '*' && next == '/') ||
                (ch == '/' && next == '*') || (ch == '|' && next == '|');
            const std::size_t k = pair ? 2 : 1;
            place(text + i, k, static_cast<long long>(k), false);
            i += k;
            break;
        }
        case '%':
        case '&':
        case '+':
        case '[':
        case ']':
        case '{':
        case '}':
        case '~':
            // Joins the token when it still fits (or the token is empty, so
            // that a line without room cannot stall the reading); otherwise
            // the token is placed first and the character read again.
            if (token.empty() || !limited || column + tokenChars < limit) {
                append(&ch, 1);
                ++i;
            }
            close();
            break;
        case ')':
        case ',':
        case ':':
        case ';':
        case '?':
        case '@':
            // These characters end the token they follow, so a comma stays with its word: "f(a,b)"
            // is read as "f(a," and "b)".
            append(&ch, 1);
            close();
            ++i;
            break;
        case '.': {
            const char before = i > 0 ? text[i - 1] : '\0';
            append(&ch, 1);
            ++i;
            // Inside a number the token stays open, so "3.14" is one token. Between names it
            // closes, so "t.col" becomes "t." and "col" and may break after the point. A name that
            // begins with e or E counts as a number here and stays joined.
            const bool inNumber = IsDigitByte(before) || before == '+' || before == '-' || IsDigitByte(next) ||
                next == 'e' || next == 'E';
            if (!inNumber)
                close();
            break;
        }
        case '\'':
        case '"': {
            const QuoteAction action = ch == '\'' ? single : doubled;
            if (action == QuoteOrdinary) {
                append(&ch, 1);
                ++i;
                break;
            }
            // A result equal to n means that no closing quote was found.
            const std::size_t j = QuoteEnd(text, n, i);
            if (j == n) {
                // Raised before result is assigned, so AssignText and AppendText leave their
                // string unchanged.
                if (action == QuoteBalanced)
                    throw ZEEX_STUnbalancedQuotes();
                append(&ch, 1);  // an ordinary character then
                ++i;
                break;
            }
            // The section begins a new token that the text after it continues.
            close();
            // Blanks and separators between the quotes become part of the token and cannot end it.
            token.assign(text + i, j + 1 - i);
            tokenChars = static_cast<long long>(Count(text + i, j + 1 - i));
            i = j + 1;
            break;
        }
        default: {
            std::size_t k = 1;
            if (static_cast<unsigned char>(ch) >= 0x80) {
                // The bytes are copied into a zero-filled buffer, so that a sequence cut short by
                // the end of the text is not read past n. Decode gives the number of bytes, which
                // together count as one column.
                char bytes[5] = {0, 0, 0, 0, 0};
                for (std::size_t b = 0; b < 4 && i + b < n; ++b)
                    bytes[b] = text[i + b];
                k = Decode(bytes);
            }
            append(text + i, k);
            i += k;
            break;
        }
        }
    }
    // The last token has no separator after it to close it.
    close();
    result.AssignBytes(out.data(), out.size());
    return breaks;
}

// ------------------------------------------------------- formatting state

void ZEST_String::EnableFormatting(long reflow)
{
    // A right margin of 0 means that no limit is set, so the default layout is put in place, which
    // also resets the left margin. With a right margin present, the margins, minimum width and
    // increment stay as they are.
    if (m_right == 0) {
        m_left = 0;
        m_right = m_specified_right = 76;
        m_minimum_width = 10;
        m_increment = 20;
    }
    m_formatting = true;
    if (reflow)
        InitForLineFormatting();
    else
        m_line_length = static_cast<uint32_t>(CurrentLineLength());
}

unsigned long ZEST_String::LeftMargin(long n)
{
    const unsigned long old = m_left;
    // A negative n just asks for the present margin.
    if (n < 0 || static_cast<unsigned long>(n) == old)
        return old;
    if (static_cast<unsigned long>(n) > kMaxMargin)
        throw ZEEX_STMarginBoundsError();
    const unsigned long left = static_cast<unsigned long>(n);
    m_left = static_cast<uint32_t>(left);
    // Without a right margin there is no width to preserve.
    if (m_right == 0)
        return old;
    unsigned long right = m_right;
    const unsigned long need = left + m_minimum_width;
    if (left > old) {
        if (right < need) {
            // Rounds up to whole increments. With right margin 76, minimum width 10 and increment
            // 20, a left margin of 70 needs 80, which is one step, and the right margin becomes
            // 96.
            const unsigned long steps = (need - right + m_increment - 1) / m_increment;
            right += steps * m_increment;
        }
    } else {
        // Takes back whole increments while the minimum width still fits; the first test keeps the
        // unsigned subtraction from wrapping. Going from left 70 back to 0 brings 96 down to 16,
        // and the check below lifts it to the 76 that was specified.
        while (m_increment < right && right - m_increment >= need)
            right -= m_increment;
        if (right < m_specified_right)
            right = m_specified_right;
    }
    m_right = static_cast<uint32_t>(right);
    return old;
}

unsigned long ZEST_String::IncrLeftMargin(unsigned long n)
{
    // Checked before the addition, so the sum stays small; a sum above the limit is refused by
    // LeftMargin.
    if (n > kMaxMargin)
        throw ZEEX_STMarginBoundsError();
    return LeftMargin(static_cast<long>(m_left + n));
}

unsigned long ZEST_String::DecrLeftMargin(unsigned long n)
{
    // Without this check the subtraction would wrap round instead of reporting the error.
    if (n > m_left)
        throw ZEEX_STMarginBoundsError();
    return LeftMargin(static_cast<long>(m_left - n));
}

unsigned long ZEST_String::RightMargin(long n)
{
    // 0 is accepted and removes the limit. Other values must leave the minimum width beside the
    // left margin. Unlike in LeftMargin, a negative n is an error and not a query.
    if (n < 0 || static_cast<unsigned long>(n) > kMaxMargin ||
        (n > 0 && static_cast<unsigned long>(n) < m_left + m_minimum_width))
        throw ZEEX_STMarginBoundsError();
    const unsigned long old = m_right;
    // The specified value is kept apart because LeftMargin moves m_right for its own needs and
    // must not go below it when shrinking.
    m_right = m_specified_right = static_cast<uint32_t>(n);
    return old;
}

unsigned long ZEST_String::IncrRightMargin(unsigned long n)
{
    if (n > kMaxMargin)
        throw ZEEX_STMarginBoundsError();
    return RightMargin(static_cast<long>(m_right + n));
}

unsigned long ZEST_String::DecrRightMargin(unsigned long n)
{
    // Keeps the subtraction from wrapping and the margin from passing the left one; RightMargin
    // then checks the minimum width.
    if (m_right < n + m_left)
        throw ZEEX_STMarginBoundsError();
    return RightMargin(static_cast<long>(m_right - n));
}

unsigned long ZEST_String::MinimumWidth(unsigned long n)
{
    // n is bounded first, so the sum with the left margin cannot wrap. With a right margin set,
    // the new width has to fit between the two margins.
    if (n > kMaxMargin || (m_right != 0 && m_right < n + m_left))
        throw ZEEX_STMarginBoundsError();
    const unsigned long old = m_minimum_width;
    m_minimum_width = static_cast<uint32_t>(n);
    return old;
}

unsigned long ZEST_String::RightMarginIncrement(unsigned long n)
{
    // LeftMargin divides by the increment and steps down by it, so 0 would mean a division by zero
    // or an endless loop.
    if (n == 0 || n > kMaxMargin)
        throw ZEEX_STMarginBoundsError();
    const unsigned long old = m_increment;
    m_increment = static_cast<uint32_t>(n);
    return old;
}

// Returns a shared empty string when no prefix is set. Otherwise the reference is to the object
// that the setter deletes, so it must not be kept across a change of prefix.
const ZEST_String& ZEST_String::Prefix() const
{
    static const ZEST_String none;
    return m_prefix ? *m_prefix : none;
}

const ZEST_String& ZEST_String::Postfix() const
{
    static const ZEST_String none;
    return m_postfix ? *m_postfix : none;
}

void ZEST_String::Prefix(const ZEST_String& s)
{
    // Copied before the old one is deleted: s may be the present prefix itself, and if the
    // allocation throws, the old prefix remains. Just the text is taken over, not the margins of
    // s.
    ZEST_String* copy = new ZEST_String(s.Text());
    delete m_prefix;
    m_prefix = copy;
}

void ZEST_String::Postfix(const ZEST_String& s)
{
    ZEST_String* copy = new ZEST_String(s.Text());
    delete m_postfix;
    m_postfix = copy;
}

void ZEST_String::CopyMarginInfo(const ZEST_String& s)
{
    if (&s == this)
        return;
    // The choice of line end is not part of the margins, so this string keeps its own.
    const bool addCR = m_add_cr;
    CopyFormattingFrom(s);
    m_add_cr = addCR;
}

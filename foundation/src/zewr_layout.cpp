// The layout of a style on the page: every field's text is formatted into
// lines (cleaned, wrapped at the field's width), the lines are placed on rows
// by the field's line, column and justifications, and the rows are written,
// breaking pages before the last line of a page.
//
// This is the hot path of long listings (a row of a schema report per table
// or column), so rows are plain byte strings reused from one write to the
// next, ASCII text is placed by byte offsets, and nothing is built by
// repeated concatenation.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zewr_report_writer.h"
#include "zest_visible.h"
#include "zewr_text.h"

namespace {

// The next piece of a formatted text, split at line feeds, empty pieces
// skipped. False when none is left.
bool Next_piece(std::string_view text, std::size_t& pos, std::string_view& piece)
{
    while (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    piece = text.substr(pos, end - pos);
    pos = end;
    return true;
}

// Characters of s (ASCII text: its bytes).
long Chars(std::string_view s, bool ascii)
{
    return static_cast<long>(ascii ? s.size() : zewr_text::Char_count(s));
}

// Wraps text at width characters: words end at a blank (unless sticky), after
// a comma or point, and at a line feed; a word longer than the width is cut;
// the blanks after a word stay at the end of its line; every continuation
// line starts with indent blanks.
void Wrap(std::string_view text, long width, long indent, bool sticky, std::string& out)
{
    // A width below 1 would take no character at all: one per line then.
    if (width < 1) {
        width = 1;
    }
    const std::size_t n = text.size();
    const char* base = text.data();
    long line_length = 0;
    std::size_t pos = 0;
    out.clear();
    out.reserve(n + n / 4 + 8);
    while (pos < n) {
        std::size_t start = pos;
        bool line_end = false;
        long taken = 0;
        while (pos < n && taken < width) {
            const char c = text[pos];
            if (c == ' ' && !sticky) {
                break;
            }
            if (c == '\n') {
                if (taken == 0) {
                    line_end = true;
                    ++pos;
                    start = pos;
                }
                break;
            }
            pos += zewr_text::Char_bytes(base + pos, base + n);
            ++taken;
            if (c == ',' || c == '.') {
                break;
            }
        }
        if (taken < width) {
            while (pos < n && text[pos] == ' ') {
                ++pos;
                ++taken;
            }
        }
        if (line_end || line_length + taken > width) {
            out += '\n';
            if (indent > 0) {
                out.append(static_cast<std::size_t>(indent), ' ');
            }
            line_length = 0;
        }
        out.append(base + start, pos - start);
        line_length += taken;
    }
}

}  // namespace

void ZEWR_Report_writer::Format(ZEWR_Field* field)
{
    field->Formatted_lines(1);
    ZEST_String heading;
    const ZEST_String* source;
    switch (field->Type()) {
    case ZEWR_FT_PAGENUMBER: source = &field->String(m_page_number, m_in_contents); break;
    case ZEWR_FT_SECTION:
        Section(heading, field);
        m_section_formatted = 1;
        source = &heading;
        break;
    default: source = &field->String(); break;
    }
    std::string_view text = source->View();

    // One pass over the text tells what the rest needs to do.
    bool needs_cleaning = false;
    bool has_line_feed = false;
    bool other_controls = false;
    bool ascii = true;
    for (unsigned char c : text) {
        if (c < 0x20) {
            needs_cleaning = needs_cleaning || c == '\t' || c == '\f' || c == '\r';
            has_line_feed = has_line_feed || c == '\n';
            other_controls = other_controls || (c != '\t' && c != '\f' && c != '\r' && c != '\n');
        } else if (c & 0x80) {
            ascii = false;
        } else if (c == 0x7F) {
            other_controls = true;
        }
    }
    other_controls = other_controls || (!ascii && zest_has_control(text, true));
    // Tabs become blanks; form feeds and carriage returns go; every other
    // control character (a name's escape sequence or zero byte) is shown
    // as an escape, never written as it is.
    std::string cleaned;
    if (needs_cleaning || other_controls) {
        cleaned.reserve(text.size());
        for (char c : text) {
            if (c == '\t') {
                cleaned += ' ';
            } else if (c != '\f' && c != '\r') {
                cleaned += c;
            }
        }
        if (other_controls)
            cleaned = zest_visible(cleaned, true);
        needs_cleaning = true;
        text = cleaned;
    }

    const long width = field->Width();
    const bool fits = Chars(text, ascii) <= width;
    if (fits && !has_line_feed) {
        field->Formatted().Copy(needs_cleaning ? cleaned.c_str() : source->Text());
        return;
    }
    std::string wrapped;
    if (!fits) {
        Wrap(text, width, field->Indent(), field->Sticky_space() != 0, wrapped);
        text = wrapped;
    }
    // The line count is the number of lines that will be printed: every
    // piece between line feeds (a text that fits its width may hold some
    // too), empty pieces not counted.
    long pieces = 0;
    std::size_t pos = 0;
    std::string_view piece;
    while (Next_piece(text, pos, piece)) {
        ++pieces;
    }
    field->Formatted_lines(pieces > 1 ? pieces : 1);
    if (!fits) {
        field->Formatted().Copy(wrapped.c_str());
    } else {
        field->Formatted().Copy(needs_cleaning ? cleaned.c_str() : source->Text());
    }
}

void ZEWR_Report_writer::Write(ZEWR_Style* style)
{
    m_section_formatted = 0;
    ZEWR_Field* const* fields = style->Fields();
    const long count = style->Field_count();

    // Contents entries made by this write: field index, entry index and the
    // row the heading lands on (-1: none); their page is the page that row
    // goes out on.
    struct Pending {
        long field;
        std::size_t entry;
        long row;
    };
    std::vector<Pending> pending;

    // Format every field, silent ones too (a silent heading still counts).
    long tallest = 0;
    for (long i = 0; i < count; ++i) {
        const std::size_t before = m_contents.size();
        Format(fields[i]);
        if (m_contents.size() > before) {
            pending.push_back({i, before, -1});
        }
        tallest = std::max(tallest, fields[i]->Formatted_lines());
    }

    // Rows of this nesting level (a page break while the rows go out writes
    // the page header through this function again).
    if (m_row_sets.size() <= m_layout_depth) {
        m_row_sets.push_back(std::make_unique<Row_set>());
    }
    Row_set& set = *m_row_sets[m_layout_depth];
    struct Depth {
        std::size_t& depth;
        ~Depth() { --depth; }
    } depth{++m_layout_depth};

    // Place the lines on rows; row 0 is the current line. A row starts as
    // page-width blanks.
    const std::size_t page_width = m_page_width > 0 ? static_cast<std::size_t>(m_page_width) : 0;
    std::size_t rows_used = 0;
    const auto row = [&](std::size_t r) -> std::string& {
        if (set.rows.size() <= r) {
            set.rows.resize(r + 1);
            set.ascii.resize(r + 1);
        }
        for (; rows_used <= r; ++rows_used) {
            set.rows[rows_used].assign(page_width, ' ');
            set.ascii[rows_used] = 1;
        }
        return set.rows[r];
    };
    const bool col_header = style->Type() == ZEWR_DEFAULT_COL_HEADER || style->Type() == ZEWR_COL_HEADER;
    std::string line;
    for (long i = 0; i < count; ++i) {
        ZEWR_Field* field = fields[i];
        if (field->Silent()) {
            continue;
        }
        long target;
        if (field->Line() >= 0) {
            if (m_current_line > field->Line()) {
                continue;
            }
            target = field->Line();
        } else {
            long base = m_current_line;
            // Column headers, and the page numbers of the contents, stand on
            // the last line of the tallest field.
            if (col_header || (field->Name() == 3 && m_in_contents)) {
                base = m_current_line - field->Formatted_lines() + tallest;
            }
            target = base - field->Line() - 1;
        }
        if (target <= 0) {
            continue;
        }
        if (field->Underscore()) {
            field->Inc_formatted_lines();
        }
        const long lines = field->Formatted_lines();
        const long field_width = field->Width();
        const std::string_view text = field->Formatted().View();
        std::size_t pos = 0;
        for (long k = 1; k <= lines; ++k) {
            const long r = target - m_current_line + k - 1;
            if (k == lines && field->Underscore()) {
                line.assign(field_width > 0 ? static_cast<std::size_t>(field_width) : 0, '-');
            } else {
                std::string_view piece;
                if (!Next_piece(text, pos, piece)) {
                    break;
                }
                line.assign(piece);
            }
            bool ascii = zewr_text::Is_ascii(line);
            long length = Chars(line, ascii);
            if (k == lines && field->Fillchar() != 0 && length < field_width) {
                if (!line.empty() && line.back() != ' ') {
                    line += ' ';
                    ++length;
                }
                const ZEST_Char fill = ZEST_Char::FromCode(static_cast<uint32_t>(field->Fillchar()));
                ascii = ascii && fill.IsASCII();
                for (; length < field_width; ++length) {
                    line += static_cast<const char*>(fill);
                }
            }
            if (r < 0) {
                continue;
            }
            long offset = 0;
            switch (field->Data_just()) {
            case ZEWR_JUST_CENTRE: offset = field_width / 2 - length / 2; break;
            case ZEWR_JUST_RIGHT: offset = field_width - length; break;
            default: break;
            }
            long position;
            switch (field->Column_just()) {
            case ZEWR_JUST_LEFT: position = offset; break;
            case ZEWR_JUST_CENTRE: position = offset - field_width / 2 + m_page_width / 2; break;
            case ZEWR_JUST_RIGHT: position = offset - field_width + m_page_width; break;
            default: position = offset + field->Column() - 1; break;
            }
            const std::size_t ri = static_cast<std::size_t>(r);
            std::string& target_row = row(ri);
            if (k == 1) {
                for (Pending& p : pending) {
                    if (p.field == i) {
                        p.row = r;
                    }
                }
            }
            // The row keeps its first `position` characters, then the line,
            // then what followed position + length.
            const long row_chars = Chars(target_row, set.ascii[ri] != 0);
            const long from = std::clamp(position, 0L, row_chars);
            const long to = std::clamp(position + length, 0L, row_chars);
            if (set.ascii[ri]) {
                target_row.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), line);
            } else {
                const std::size_t a = zewr_text::Byte_offset(target_row, static_cast<std::size_t>(from));
                const std::size_t b = zewr_text::Byte_offset(target_row, static_cast<std::size_t>(to));
                target_row.replace(a, b - a, line);
            }
            set.ascii[ri] = set.ascii[ri] && ascii;
        }
    }

    // Write the rows, without their trailing blanks.
    for (std::size_t r = 0; r < rows_used; ++r) {
        if (m_section_formatted && m_page_length - m_current_line < 2) {
            m_current_line = m_page_length;
        }
        if (!m_in_page_break && (m_current_line == m_page_length || (File_mode() && m_current_line > m_page_length))) {
            New_page();
        }
        for (const Pending& p : pending) {
            if (p.row == static_cast<long>(r) || (r == 0 && p.row < 0)) {
                m_contents[p.entry].page = m_page_number > 0 ? m_page_number : 1;
            }
        }
        std::string& out = set.rows[r];
        const std::size_t end = out.find_last_not_of(' ');
        out.resize(end == std::string::npos ? 0 : end + 1);
        out += '\n';
        Put(out);
        m_section_formatted = 0;
        ++m_current_line;
        if (style->Type() == ZEWR_DATA && m_spacing > 0) {
            if (File_mode() && !m_in_page_break && m_current_line + m_spacing - 1 > m_page_length) {
                New_page();
            } else {
                for (long s = 0; s < m_spacing; ++s) {
                    Put("\n", 1);
                    ++m_current_line;
                }
            }
        }
    }
}

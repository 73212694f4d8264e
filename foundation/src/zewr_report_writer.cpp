// ZEWR_Report_writer: construction, opening and closing, page breaks, the
// plain output operations and the definition of styles and fields. The
// layout of a style is in zewr_layout.cpp; headings, the table of contents
// and the standard header in zewr_contents.cpp.
#include "zewr_report_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zefl_io_internal.h"
#include "zemm_message.h"
#include "zeut_utility.h"

namespace {

// The constructor cuts a larger width to 132 and a larger length to 66. A length of zero or below
// takes the default of 60, so the page length is always from 1 to 66; the width has no lower limit
// there.
constexpr long kMaxWidth = 132;
constexpr long kMaxLength = 66;
constexpr long kDefaultLength = 60;
constexpr long kStyleText = 7799;
constexpr long kFieldText = 7798;
// Output buffer of the report file: reports are written in many small rows.
constexpr std::size_t kStreamBuffer = 1 << 16;

// Whether the file of the name may be replaced by one written beside it:
// there is none, or it is a regular file (a device, a FIFO or a link is
// opened as it is, and refused or written as such).
bool Replaceable(const ZEST_String& name)
{
    struct stat st { };
    // lstat looks at a link itself, so a symbolic link to a regular file gives false here, where
    // stat would follow it and answer true.
    return ::lstat(name.Text(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

ZEWR_Report_writer::ZEWR_Report_writer(const ZEST_String& name, long length, long width, long spacing, long flags)
    : m_file_name(name.Text()), m_page_width(width > kMaxWidth ? kMaxWidth : width),
      m_page_length(length > kMaxLength ? kMaxLength : (length <= 0 ? kDefaultLength : length)), m_spacing(spacing),
      m_flags(flags)
{ }

ZEWR_Report_writer::~ZEWR_Report_writer()
{
    // Must be set before Close, which then does not publish a file written beside the report. To
    // have such a report appear under its own name, the caller has to call Close before the writer
    // is destroyed.
    m_dropping = true;
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the failure's messages stay pending
        // for whoever reports next.
    }
    // The writer owns its styles through plain pointers. They are freed only after Close, which
    // may still write the style waiting for the next page.
    for (auto it = m_styles.rbegin(); it != m_styles.rend(); ++it) {
        delete *it;
    }
}

// ---- Output primitives

void ZEWR_Report_writer::Log_file_error(const ZEST_String& file_name)
{
    // Takes the cause from errno, so a caller must have it set and must not run anything in
    // between that could change it. Does not return.
    throw ZEEX_FileError(zemm_signal_errno(errno, file_name));
}

void ZEWR_Report_writer::Put(const char* bytes, std::size_t n)
{
    // Without file mode the output gathers in memory, where ReportBuffer picks it up.
    if (!File_mode()) {
        m_buffer.append(bytes, n);
        return;
    }
    if (m_stream == nullptr) {
        // Output to a report that is not open.
        errno = EBADF;
        Log_file_error();
    }
    if (n != 0 && std::fwrite(bytes, 1, n, m_stream) != n) {
        Log_file_error();
    }
    // The stream is buffered, so a write can be accepted and fail only when the buffer is flushed.
    // The stream's error flag stays set, which lets a later call notice such a failure.
    if (std::ferror(m_stream)) {
        Log_file_error();
    }
}

void ZEWR_Report_writer::Close_stream()
{
    if (m_stream == nullptr) {
        return;
    }
    // The member is cleared before fclose, which ends the stream even when it fails. Otherwise the
    // cleanup in Close would close the same stream a second time after the exception.
    std::FILE* stream = m_stream;
    m_stream = nullptr;
    // The flag and errno are read before fclose, as the stream cannot be used afterwards and the
    // call may change errno. fclose also flushes the last rows, so a full disk may show up only
    // here.
    const bool failed = std::ferror(stream) != 0;
    const int saved = errno;
    if (std::fclose(stream) != 0) {
        Log_file_error();
    }
    if (failed) {
        // Restores the error seen before closing; EIO stands in when errno held nothing, so that
        // the message has a cause.
        errno = saved != 0 ? saved : EIO;
        Log_file_error();
    }
}

void ZEWR_Report_writer::Discard_temporaries()
{
    // The names are emptied once dealt with, so calling this again does nothing. Open relies on it
    // after a failure and Close at its end.
    if (m_contents_file.IsNotEmpty()) {
        std::remove(m_contents_file.Text());
        m_contents_file.Copy("");
    }
    // The body file is removed only when it is a true temporary. If it has the report's own name
    // it is the report itself, and a file written beside is left to its own object.
    if (m_body_file.IsNotEmpty() && std::strcmp(m_body_file.Text(), m_file_name.Text()) != 0 && !m_beside) {
        std::remove(m_body_file.Text());
    }
    m_body_file.Copy("");
    // Removes the file written beside unless it was published.
    m_beside.reset();
}

// ---- Opening and closing

void ZEWR_Report_writer::Open()
{
    // Opening again first finishes the current report in full, including its waiting style and its
    // contents.
    if (m_open) {
        Close();
    }
    m_page_number = 0;
    // One past the last line, so the first output starts page 1 with its headers: with a length of
    // 60 the line is 61, and 61 > 60 calls New_page. Nothing is written for a report that gets no
    // output.
    m_current_line = m_page_length + 1;
    m_title_page_pending = 1;
    if (!File_mode()) {
        m_open = 1;
        m_current_line = 1;
        return;
    }
    ZEST_String completed;
    zefl_construct_filename(completed, m_file_name, ZEST_String("report.lis"), 1);
    // The completed name replaces the given one, because Discard_temporaries compares the body
    // file with it to tell the report from a temporary.
    m_file_name.Copy(completed.Text());
    const char* mode = "w";
    if (m_flags & ZEWR_FLAG_CONTENTS) {
        // With a table of contents the body goes to a temporary file, as the pages of the headings
        // are known only once their rows are written. Appending is ruled out for this kind of
        // report, so the flag is dropped.
        m_flags &= ~ZEWR_FLAG_APPEND;
        try {
            zefl_mktemp(m_contents_file, ZEST_String(".tmp"));
            zefl_mktemp(m_body_file, ZEST_String(".tmp"));
        } catch (...) {
            Discard_temporaries();
            throw;
        }
    } else if ((m_flags & (ZEWR_FLAG_BESIDE | ZEWR_FLAG_APPEND)) == ZEWR_FLAG_BESIDE && Replaceable(m_file_name)) {
        // Reached only without contents and without appending. The rows go to the path this object
        // supplies, and Close publishes the result under the report's name.
        m_beside = std::make_unique<ZEFL_BesideFile>(std::string(m_file_name.View()));
        m_body_file.Copy(m_beside->Path().c_str());
    } else {
        m_body_file.Copy(m_file_name.Text());
        if (m_flags & ZEWR_FLAG_APPEND) {
            mode = "a";
        }
    }
    // Never waits on a FIFO, never writes into a device or the like.
    try {
        m_stream = zefl_open_output(ZEST_String(m_body_file.Text()), mode[0] == 'a' ? 1 : 0);
    } catch (...) {
        Discard_temporaries();
        throw;
    }
    // The buffer has to be set before any other operation on the stream, so this stands directly
    // after the open.
    std::setvbuf(m_stream, nullptr, _IOFBF, kStreamBuffer);
    m_open = 1;
}

void ZEWR_Report_writer::Close()
{
    m_title_page_pending = 0;
    if (!m_open) {
        return;
    }
    // Whatever happens below, the writer ends closed: no stream, no
    // temporary files, no contents entries.
    struct Finish {
        ZEWR_Report_writer* w;
        // Runs on every way out, exceptions included. It closes the stream without checking the
        // result, since a destructor must not throw while another exception may be under way; on
        // the normal path Close_stream has already reported errors and cleared the pointer.
        ~Finish()
        {
            if (w->m_stream != nullptr) {
                std::fclose(w->m_stream);
                w->m_stream = nullptr;
            }
            w->Discard_temporaries();
            w->m_contents.clear();
            w->m_in_contents = 0;
            w->m_open = 0;
        }
    } finish{this};
    // Needs the stream still open, and may itself start a new page.
    Write_next_page_style();
    if (File_mode()) {
        // Closing flushes the body to its file, so it is complete on disk before the contents are
        // made from it.
        Close_stream();
    }
    if (m_flags & ZEWR_FLAG_CONTENTS) {
        Write_contents();
    }
    // Comes last, so an exception in any step above skips it and the unfinished file is discarded
    // by the cleanup.
    if (m_beside && !m_dropping) {
        m_beside->Publish(true);
    }
}

void ZEWR_Report_writer::ReportBuffer(ZEST_String& out) const
{
    out.Copy(m_buffer.c_str());
}

// ---- Page breaks and plain output

void ZEWR_Report_writer::Write_on_next_page(zewr_style_name_t name)
{
    // Called only for its check: an unknown name is reported now, at the caller's request, and not
    // later at the page break. There is one slot, so a second request before the break replaces
    // the first.
    Find_style(name, 1);
    m_next_page_style = name;
    m_next_page_pending = true;
}

void ZEWR_Report_writer::Write_next_page_style()
{
    if (!m_next_page_pending) {
        return;
    }
    // Cleared before the style is written, because writing it can break the page and come back
    // here; the style would then be written again.
    m_next_page_pending = false;
    // Looked up without raising, as the style may have been deleted since the request; it is then
    // skipped.
    if (ZEWR_Style* style = Find_style(m_next_page_style, 0)) {
        Write(style);
    }
}

void ZEWR_Report_writer::New_page()
{
    // The break comes first, so the page's headers stand above the waiting style.
    Break_page();
    Write_next_page_style();
}

void ZEWR_Report_writer::Break_page()
{
    ++m_page_number;
    // A continuous report has headers only on page 1. Later breaks just count the page and restart
    // the line number, with no form feed.
    if (m_page_number > 1 && (m_flags & ZEWR_FLAG_CONTINUOUS)) {
        m_current_line = 1;
        return;
    }
    const zewr_style_type_t header_type = (m_flags & ZEWR_FLAG_FIRST_HEADER_ALWAYS) || m_page_number == 1
        ? ZEWR_FIRST_PAGE_HEADER
        : ZEWR_FOLLOWING_PAGE_HEADER;
    ZEWR_Style* header = nullptr;
    // Define_style allows one style of each header type, so the first match is the only one.
    // Without a match the page gets no header.
    for (ZEWR_Style* style : m_styles) {
        if (style->Type() == header_type) {
            header = style;
            break;
        }
    }
    // The header's rows (and the title page's) never start another page,
    // however tall they are.
    struct Guard {
        // Restores the value found on entry instead of setting 0, so a nested break does not end
        // the protection of the outer one. It also works when a write throws.
        long& flag;
        long saved;
        ~Guard() { flag = saved; }
    } guard{m_in_page_break, m_in_page_break};
    m_in_page_break = 1;
    if (File_mode()) {
        if (m_page_number > 1) {
            Put("\f\n", 2);
        }
        m_current_line = 1;
        if (m_title_page_pending && (m_flags & ZEWR_FLAG_TITLE_PAGE)) {
            // With a table of contents the title page is not written at this point and stays
            // pending.
            if (!(m_flags & ZEWR_FLAG_CONTENTS)) {
                m_title_page_pending = 0;
                Blank_line();
                Write(ZEWR_STYLE_TITLE_PAGE);
                Put("\f\f\n", 3);
            }
        }
        // The title page moved the line number, so counting starts again for the header on its own
        // page.
        m_current_line = 1;
        if (header != nullptr) {
            Write(header);
        }
    }
    // A default column header takes the place of the blank lines that otherwise follow the page
    // header, hence the return below.
    if (m_flags & ZEWR_FLAG_COL_HEADER) {
        for (ZEWR_Style* style : m_styles) {
            if (style->Type() == ZEWR_DEFAULT_COL_HEADER) {
                Write(style);
                break;
            }
        }
        return;
    }
    // One blank line follows a first-page header and two follow a later page's header. Each is
    // counted, so the rows available on the page shrink with them.
    if (File_mode() && header != nullptr && !(m_flags & ZEWR_FLAG_CONTINUOUS)) {
        Put("\n", 1);
        ++m_current_line;
        if (header->Type() == ZEWR_FOLLOWING_PAGE_HEADER) {
            Put("\n", 1);
            ++m_current_line;
        }
    }
}

void ZEWR_Report_writer::Blank_line()
{
    if (File_mode() && m_current_line > m_page_length) {
        New_page();
        // When a page was just begun the blank line is dropped, so text starts right under the
        // headers. After page 1 of a continuous report the break printed no header, so the blank
        // line is still written.
        if (!((m_flags & ZEWR_FLAG_CONTINUOUS) && m_page_number != 1)) {
            return;
        }
    }
    Put("\n", 1);
    ++m_current_line;
}

void ZEWR_Report_writer::Write_bytes(std::string_view bytes)
{
    if (File_mode() && m_current_line > m_page_length) {
        New_page();
    }
    // The line number does not move, even if the bytes hold line feeds; page breaks take no
    // account of them.
    Put(bytes.data(), bytes.size());
}

void ZEWR_Report_writer::Write(long n, const ZEST_String& text, long newline)
{
    if (File_mode() && m_current_line > m_page_length) {
        New_page();
    }
    if (n > 0) {
        const std::string blanks(static_cast<std::size_t>(n), ' ');
        Put(blanks);
    }
    // Only the closing line feed below is counted. Line feeds inside the text are not, unlike in
    // Printf.
    Put(text.Text(), text.DataSize());
    if (newline != 0) {
        Put("\n", 1);
        ++m_current_line;
    }
}

void ZEWR_Report_writer::Printf(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                                const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    ZEST_String text;
    text.Format(pattern, a1, a2, a3, a4, a5);
    const std::string_view view = text.View();
    long line_feeds = 0;
    for (char c : view) {
        // The comparison adds 1 or 0. The total is applied only at the end, because a page break
        // before the output sets the line number anew: "a\nb\n" moves it on by 2 from there.
        line_feeds += c == '\n';
    }
    if (!File_mode()) {
        Put(view.data(), view.size());
    } else {
        // Checked once for the whole text, so a text of several lines is not split and may run
        // past the end of the page.
        if (m_current_line > m_page_length) {
            New_page();
        }
        // Carriage returns are removed from file output only; the memory buffer receives them
        // unchanged. The copy is made only when there is one to remove.
        if (view.find('\r') == std::string_view::npos) {
            Put(view.data(), view.size());
        } else {
            std::string clean;
            clean.reserve(view.size());
            for (char c : view) {
                if (c != '\r') {
                    clean += c;
                }
            }
            Put(clean);
        }
    }
    m_current_line += line_feeds;
}

void ZEWR_Report_writer::Repeat(const ZEST_String& text, long n, long newline)
{
    // The text is passed as an argument and not as the pattern itself. Each repetition goes
    // through Printf, so line feeds in it are counted and a page may break between two
    // repetitions; an n of zero or below writes none.
    const ZEST_String pattern("%1");
    const ZEST_Arg arg(text);
    for (long i = 0; i < n; ++i) {
        Printf(pattern, arg);
    }
    if (newline != 0) {
        Blank_line();
    }
}

void ZEWR_Report_writer::Write(zewr_style_name_t name)
{
    ZEWR_Style* style = Find_style(name, 1);
    // Breaking before the layout starts means that the fields are formatted afterwards, so a page
    // number already shows the new page. Break_page writes the title page through this function,
    // and the last condition keeps that from starting another page.
    if (File_mode() && m_current_line > m_page_length && !m_in_page_break) {
        New_page();
    }
    Write(style);
}

// ---- Styles and fields

ZEWR_Style& ZEWR_Report_writer::Define_style(zewr_style_name_t name, zewr_style_type_t type)
{
    if (Find_style(name, 0) != nullptr) {
        zewr_definition_error(kStyleText, name);
    }
    // These types may occur once per report, because Break_page picks a header by its type and not
    // by its name.
    if (type == ZEWR_FIRST_PAGE_HEADER || type == ZEWR_DEFAULT_COL_HEADER || type == ZEWR_FOLLOWING_PAGE_HEADER) {
        for (ZEWR_Style* style : m_styles) {
            if (style->Type() == type) {
                zewr_definition_error(kStyleText, name);
            }
        }
    }
    // Room is made ten places at a time before the style exists. The smart pointer then holds the
    // style until the list has it. Styles stay where they are when the list grows, so the returned
    // reference holds until the style is deleted.
    if (m_styles.size() == m_styles.capacity()) {
        m_styles.reserve(m_styles.size() + 10);
    }
    auto style = std::make_unique<ZEWR_Style>(name, type);
    m_styles.push_back(style.get());
    return *style.release();
}

// With raise set, an unknown name is reported; with 0 the result is null. Callers that pass 1 use
// the result without a check, so they depend on zewr_definition_error not returning.
ZEWR_Style* ZEWR_Report_writer::Find_style(zewr_style_name_t name, long raise) const
{
    for (ZEWR_Style* style : m_styles) {
        if (style->Name() == name) {
            return style;
        }
    }
    if (raise != 0) {
        zewr_definition_error(kStyleText, name);
    }
    return nullptr;
}

void ZEWR_Report_writer::Delete_style(zewr_style_name_t name)
{
    for (auto it = m_styles.begin(); it != m_styles.end(); ++it) {
        if ((*it)->Name() == name) {
            // The pointer is taken out first because erase invalidates the iterator; for the same
            // reason the function returns at once and does not continue the loop.
            ZEWR_Style* style = *it;
            m_styles.erase(it);
            delete style;
            return;
        }
    }
    zewr_definition_error(kStyleText, name);
}

long ZEWR_Report_writer::Clamp_column(long column, zewr_field_just_t column_just) const
{
    // A field justified on the page is placed without its column, so 1 is stored, which leaves it
    // the full page width in Clamp_width. Otherwise the column stays below the page width: on a
    // page of 80, column 80 becomes 79 and column 0 becomes 1.
    if (column_just != ZEWR_JUST_NONE || column < 1) {
        column = 1;
    }
    if (column >= m_page_width) {
        column = m_page_width - 1;
    }
    return column;
}

long ZEWR_Report_writer::Clamp_width(long column, long width) const
{
    // Only shortens: on a page of 80, column 70 with width 20 would end at 89, so the width
    // becomes 80 - 70 + 1 = 11.
    if (column + width - 1 > m_page_width) {
        width = m_page_width - column + 1;
    }
    return width;
}

long ZEWR_Report_writer::Clamp_line(long line) const
{
    // Negative lines are relative to the current line and positive ones fixed on the page. The
    // layout reads -1 as the current line and -2 as the one after it, so 0 is stored as -1.
    if (line == 0) {
        return -1;
    }
    if (line < 0 && -line > m_page_length) {
        return m_page_length;
    }
    if (line > m_page_length) {
        return m_page_length;
    }
    return line;
}

ZEWR_Field& ZEWR_Report_writer::Define_field(zewr_style_name_t style_name, zewr_field_name_t name,
                                             zewr_field_type_t type, long line, long column, long width, long indent,
                                             long fillchar, zewr_field_just_t data_just, zewr_field_just_t column_just,
                                             zewr_field_attr_t attr)
{
    ZEWR_Style* style = Find_style(style_name, 1);
    // The range test relies on the field types being numbered without a gap from ZEWR_FT_INT to
    // ZEWR_FT_SECTION. A name needs to be unique only within its style.
    if (style->Find_field(name, 0) != nullptr || type < ZEWR_FT_INT || type > ZEWR_FT_SECTION) {
        zewr_definition_error(kFieldText, name);
    }
    // The column is settled before the width, whose limit depends on it. The macro below reads
    // these same variables, so the fields are built with the adjusted values.
    column = Clamp_column(column, column_just);
    width = Clamp_width(column, width);
    line = Clamp_line(line);
    // Without a given justification, numbers, page numbers and sections stand at the right of the
    // field, while texts, dates, patterns and the version stand at the left.
    if (data_just == ZEWR_JUST_NONE) {
        const bool right = type == ZEWR_FT_INT || type == ZEWR_FT_UNS || type == ZEWR_FT_FLOAT ||
            type == ZEWR_FT_PAGENUMBER || type == ZEWR_FT_SECTION;
        data_just = right ? ZEWR_JUST_RIGHT : ZEWR_JUST_LEFT;
    }
    std::unique_ptr<ZEWR_Field> field;
#define ZEWR_NEW(kind) std::make_unique<kind>(name, line, column, width, indent, fillchar, data_just, column_just, attr)
    switch (type) {
    case ZEWR_FT_INT: field = ZEWR_NEW(ZEWR_Int); break;
    case ZEWR_FT_UNS: field = ZEWR_NEW(ZEWR_Uns); break;
    case ZEWR_FT_FLOAT: field = ZEWR_NEW(ZEWR_Float); break;
    case ZEWR_FT_STRING: field = ZEWR_NEW(ZEWR_String); break;
    case ZEWR_FT_EXTERNAL_STRING: field = ZEWR_NEW(ZEWR_External_string); break;
    case ZEWR_FT_DATE: field = ZEWR_NEW(ZEWR_Date); break;
    case ZEWR_FT_CURDATE: field = ZEWR_NEW(ZEWR_Curdate); break;
    case ZEWR_FT_PAGENUMBER: field = ZEWR_NEW(ZEWR_Pagenumber); break;
    case ZEWR_FT_REPEATING: field = ZEWR_NEW(ZEWR_Repeating); break;
    case ZEWR_FT_VERSION: field = ZEWR_NEW(ZEWR_Version); break;
    case ZEWR_FT_SECTION: field = ZEWR_NEW(ZEWR_Section); break;
    }
#undef ZEWR_NEW
    // A version field has its text from the start: the product's name. A later Set replaces it.
    if (type == ZEWR_FT_VERSION) {
        ZEST_String product;
        zeut_get_product_name(product);
        field->Set(product);
    }
    // The smart pointer gives up the field only after the style has taken it, so a failure in
    // between frees it.
    style->Add_field(field.get());
    return *field.release();
}

void ZEWR_Report_writer::Delete_field(zewr_style_name_t style_name, zewr_field_name_t name)
{
    ZEWR_Style* style = Find_style(style_name, 1);
    ZEWR_Field* field = style->Find_field(name, 1);
    // The style must let go of the field before it is freed here, or it would keep a pointer to
    // freed memory.
    style->Delete_field(field);
    delete field;
}

void ZEWR_Report_writer::Set_column(zewr_style_name_t style, zewr_field_name_t name, long column)
{
    ZEWR_Field* field = Find_style(style, 1)->Find_field(name, 1);
    // The width is checked against the new column, so moving a field right can shorten it, and
    // moving it back does not restore it. On a page of 80, a field of width 80 moved from column 1
    // to 41 gets width 40 and keeps it at column 1.
    field->Column(Clamp_column(column, field->Column_just()));
    field->Width(Clamp_width(field->Column(), field->Width()));
}

void ZEWR_Report_writer::Set_width(zewr_style_name_t style, zewr_field_name_t name, long width)
{
    ZEWR_Field* field = Find_style(style, 1)->Find_field(name, 1);
    field->Width(Clamp_width(field->Column(), width));
}

void ZEWR_Report_writer::Set_line(zewr_style_name_t style, zewr_field_name_t name, long line)
{
    Find_style(style, 1)->Find_field(name, 1)->Line(Clamp_line(line));
}

void ZEWR_Report_writer::Set_level(zewr_style_name_t style, zewr_field_name_t name, long level)
{
    // This setter of a section stores a title along with the level, here an empty one, so the
    // title is to be set after the level.
    Find_style(style, 1)->Find_field(name, 1)->Set(level, ZEST_String());
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, long value)
{
    Find_style(style, 1)->Find_field(name, 1)->Set(value);
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, int value)
{
    // Without this overload a plain int would be ambiguous, as it converts equally well to long,
    // unsigned long and double.
    Set(style, name, static_cast<long>(value));
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, unsigned long value)
{
    Find_style(style, 1)->Find_field(name, 1)->Set(value);
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, double value)
{
    Find_style(style, 1)->Find_field(name, 1)->Set(value);
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, const ZEST_String& value)
{
    Find_style(style, 1)->Find_field(name, 1)->Set(value);
}

void ZEWR_Report_writer::Set(zewr_style_name_t style, zewr_field_name_t name, const ZEDT_Date& value)
{
    Find_style(style, 1)->Find_field(name, 1)->Set(value);
}

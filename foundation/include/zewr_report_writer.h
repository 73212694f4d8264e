// ZEWR_Report_writer: the paged plain-text writer behind every report,
// implementation script and exported file of the suite.
//
// A report is a file of pages of fixed length (at most 66 lines) and width (at
// most 132 characters) separated by form feeds, each page starting with a page
// header. Text goes out through the plain operations (Write, Writeln,
// Blank_line, Printf, Repeat) or through styles: named groups of fields
// (zewr_style.h, zewr_field.h) that are laid out on rows and written
// together. On top of that the writer numbers section headings (20 levels),
// collects them into a table of contents put in front of the body at Close,
// writes a title page and builds the standard page header.
//
// In buffer mode (WriteBuffer(1) before Open) everything goes to a text in
// memory instead of a file, without page headers or form feeds.
//
// Calling order: construct; Standard_header and the styles; WriteBuffer(1)
// for buffer mode; Open; writes, field changes, Set_subtitle; Close (also
// done by the destructor, which never lets an error escape). Styles and
// fields may be defined and changed at any time. Every write to the report
// file is checked: a write error raises ZEEX_FileError with the message of
// the error (zemm_errno_to_message) and the file name signalled.
//
// A writer is used by one thread and never copied.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefl_beside.h"
#include "zest_string.h"
#include "zewr_field.h"
#include "zewr_style.h"

// Flag bits of the writer.
enum : long {
    // After the page header, the default column header (first style of type
    // 2) is written on every page instead of the blank lines after the header.
    ZEWR_FLAG_COL_HEADER = 0x1,
    // Continuous: only page 1 gets a header; later page breaks write no form
    // feed and no header; the standard header has no page number.
    ZEWR_FLAG_CONTINUOUS = 0x2,
    // Table of contents put in front of the body at Close.
    ZEWR_FLAG_CONTENTS = 0x4,
    // Append to an existing file (ignored with ZEWR_FLAG_CONTENTS).
    ZEWR_FLAG_APPEND = 0x8,
    // The first-page header on every page.
    ZEWR_FLAG_FIRST_HEADER_ALWAYS = 0x10,
    // A title page (style 15) and an empty page before page 1.
    ZEWR_FLAG_TITLE_PAGE = 0x20,
    // Written beside the file (zefl_beside.h) and renamed over it by an
    // explicit Close that succeeds: a write that fails, or a writer that is
    // destroyed without that Close, leaves the file of the name as it was
    // and no partial file. Only where the file is made anew (not with
    // ZEWR_FLAG_APPEND or ZEWR_FLAG_CONTENTS) and the name is free or a
    // regular file; anything else of the name is opened as without it.
    ZEWR_FLAG_BESIDE = 0x40,
};

// Levels of numbered section headings.
inline constexpr long ZEWR_MAX_LEVELS = 20;

class ZEWR_Report_writer {
public:
    // A closed writer of the file `name` (completed by Open). A width above
    // 132 becomes 132; a length above 66 becomes 66, and a length of 0 or
    // below becomes 60. `spacing` blank lines follow every row of a data
    // style. No styles, no contents, all counters 0.
    ZEWR_Report_writer(const ZEST_String& name, long length, long width, long spacing, long flags);
    ZEWR_Report_writer(const ZEWR_Report_writer&) = delete;
    ZEWR_Report_writer& operator=(const ZEWR_Report_writer&) = delete;
    // Close() (an error of it is swallowed, its messages stay pending), then
    // deletes the styles, the last defined first. A file written beside
    // (ZEWR_FLAG_BESIDE) and not closed yet is dropped, never published.
    ~ZEWR_Report_writer();

    // ---- Opening and closing.
    // Starts the report: page 0, the next output starts page 1. In file mode
    // the name is completed (an empty name is report.lis, a name without
    // extension gets ".lis", setting references are expanded) and the file
    // opened ("w", or "a" with ZEWR_FLAG_APPEND); with ZEWR_FLAG_CONTENTS the
    // body goes to a private temporary file. Failure: the message of the
    // error with the file name is signalled, ZEEX_FileError is thrown and the
    // writer stays closed.
    void Open();
    // Ends the report: closes the file and, with ZEWR_FLAG_CONTENTS, writes
    // the table of contents and joins it with the body into the report file;
    // temporary files are removed. Nothing when the writer is not open. On a
    // failure (ZEEX_FileError; 7058 when a table of contents is asked for
    // without the standard header) the writer is closed all the same and the
    // exception passed on. Styles and heading counters stay. With
    // ZEWR_FLAG_BESIDE the complete file then replaces the file of the name
    // (owner-only; a failure leaves that file as it was).
    void Close();
    int Is_open() const { return m_open ? 1 : 0; }

    // ---- Buffer mode.
    long WriteBuffer() const { return m_buffer_mode; }
    // Sets buffer mode (nonzero: output goes to the report buffer); returns it.
    long WriteBuffer(long on) { return m_buffer_mode = on; }
    // Copies the report buffer into out.
    void ReportBuffer(ZEST_String& out) const;
    // The report buffer itself, valid until the next output.
    std::string_view Buffer() const { return m_buffer; }

    // ---- Plain output. In file mode each of these first starts a new page
    // when the current line is past the page end.
    // One empty line. A blank line that starts a page is dropped (except on
    // the continuous pages after page 1).
    void Blank_line();
    // n blanks (none when n <= 0), the text unchanged and, when newline is
    // nonzero, a line end. Line ends inside the text are not counted.
    void Write(long n, const ZEST_String& text, long newline);
    void Write(const ZEST_String& text) { Write(0, text, 0); }
    // The bytes unchanged, as Write(0, text, 0) writes a text holding them.
    void Write_bytes(std::string_view bytes);
    void Writeln(const ZEST_String& text) { Write(0, text, 1); }
    void Writeln() { Blank_line(); }
    void Spaces(long n) { Write(n, m_empty, 0); }
    // The pattern formatted with the arguments (%1 .. %5), written verbatim
    // without carriage returns; the current line grows by the line feeds in
    // the text.
    void Printf(const ZEST_String& pattern, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg(), const ZEST_Arg& a5 = ZEST_Arg());
    // The text n times, then Blank_line() when newline is nonzero.
    void Repeat(const ZEST_String& text, long n, long newline);
    // Writes the style of that name (7058 when there is none).
    void Write(zewr_style_name_t name);
    // Lays out the style's fields with their current values and writes the
    // rows. Style rows use lines 1 to page length - 1 (a page break comes
    // before a row on the last line); a numbered heading does not start on
    // the last two lines of a page.
    void Write(ZEWR_Style* style);
    // A page break: form feed, page header and, with ZEWR_FLAG_COL_HEADER,
    // the column header. In buffer mode only the page count and the column
    // header. Then the style Write_on_next_page named, if any.
    void New_page();
    // Writes the style of that name (its fields as they are then) as the
    // first thing after the next page break, once, whatever causes the
    // break: a heading that belongs to the section the next page starts, so
    // that the contents give that page. A writer closed before another page
    // writes it at its close. 7058 when there is no such style.
    void Write_on_next_page(zewr_style_name_t name);

    // ---- Styles and fields. Every operation that names a style or field
    // raises 7058 (zewr_definition_error) when it does not exist.
    // A new empty style. 7058 when the name exists, or when the type is 1,
    // 2 or 5 and a style of that type exists.
    ZEWR_Style& Define_style(zewr_style_name_t name, zewr_style_type_t type);
    // The style of that name; none: null when raise is 0, else 7058.
    ZEWR_Style* Find_style(zewr_style_name_t name, long raise) const;
    // Deletes the style and its fields.
    void Delete_style(zewr_style_name_t name);
    // A new field of the kind appended to the style, with the place clamped
    // to the page: a column justification other than 0 puts the column at 1,
    // a column below 1 becomes 1 and one at or past the page width becomes
    // page width - 1; the width is cut so that the field ends within the
    // page; line 0 becomes -1 (the current line) and a line (or relative
    // line) beyond the page length becomes the page length. A data
    // justification of 0 becomes right for numbers, page numbers and
    // headings and left for the others. A product-version field receives the
    // product name. 7058 when the field name exists in the style or the kind
    // is not 1 to 11.
    ZEWR_Field& Define_field(zewr_style_name_t style, zewr_field_name_t field, zewr_field_type_t type, long line,
                             long column, long width, long indent, long fillchar, zewr_field_just_t data_just,
                             zewr_field_just_t column_just, zewr_field_attr_t attr);
    // Takes the field out of its style and deletes it.
    void Delete_field(zewr_style_name_t style, zewr_field_name_t field);
    // The column clamped as by Define_field, then the width cut to the page.
    void Set_column(zewr_style_name_t style, zewr_field_name_t field, long column);
    // The width, cut so that the field ends within the page.
    void Set_width(zewr_style_name_t style, zewr_field_name_t field, long width);
    // The line, clamped as by Define_field.
    void Set_line(zewr_style_name_t style, zewr_field_name_t field, long line);
    // A heading's level, its title cleared.
    void Set_level(zewr_style_name_t style, zewr_field_name_t field, long level);
    // The field's value (see ZEWR_Field: a value its kind does not take is
    // ignored).
    void Set(zewr_style_name_t style, zewr_field_name_t field, long value);
    void Set(zewr_style_name_t style, zewr_field_name_t field, int value);
    void Set(zewr_style_name_t style, zewr_field_name_t field, unsigned long value);
    void Set(zewr_style_name_t style, zewr_field_name_t field, double value);
    void Set(zewr_style_name_t style, zewr_field_name_t field, const ZEST_String& value);
    void Set(zewr_style_name_t style, zewr_field_name_t field, const ZEDT_Date& value);

    // ---- Headings, contents and the standard header.
    // Defines the standard first-page header (style 17), the following-page
    // header (style 18) and the title page (style 15) from the messages
    // title_id and subtitle_id (0: no subtitle), a banner shown down the left
    // edge (empty: none) and up to three labelled values (a label id of 0:
    // no such line). Call before Open; a second call raises 7058.
    void Standard_header(long title_id, long subtitle_id, const ZEST_String& banner, long label1_id,
                         const ZEST_String& value1, long label2_id, const ZEST_String& value2, long label3_id,
                         const ZEST_String& value3);
    // Field 4 (the subtitle) of styles 17 and 18: the text of message id, the
    // text, or empty. 7058 without the standard header.
    void Set_subtitle(long id);
    void Set_subtitle(const ZEST_String& text);
    void Clear_subtitle();
    // A Standard_header called afterwards frames the first-page header as a
    // block comment ("/***...", "...***/").
    void Set_c_header();
    // Heading counter n becomes 0 (0 <= n <= 19; any other n changes nothing).
    void Reset_level(long n);

    // ---- State.
    long Page_number() const { return m_page_number; }
    long Current_line() const { return m_current_line; }
    long Page_width() const { return m_page_width; }
    long Page_length() const { return m_page_length; }
    long Flags() const { return m_flags; }
    // The file name (completed once Open has run).
    const ZEST_String& File_name() const { return m_file_name; }

private:
    // One heading recorded for the table of contents.
    struct Contents_entry {
        ZEST_String number;  // as printed
        ZEST_String title;
        long level;
        long page;  // at least 1
    };

    // The layout of one field's text into lines.
    void Format(ZEWR_Field* field);
    // The numbered heading text of a section field into text; records a
    // contents entry.
    void Section(ZEST_String& text, ZEWR_Field* field);
    void Contents_entry_add(long level, const ZEST_String& number, const ZEST_String& title);
    void Write_contents();
    void Discard_temporaries();
    // Raw output in the current mode; file writes are checked.
    void Put(const char* bytes, std::size_t n);
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    // Signals the message of the current error number with the file name
    // and throws ZEEX_FileError.
    [[noreturn]] void Log_file_error(const ZEST_String& file_name);
    [[noreturn]] void Log_file_error() { Log_file_error(m_file_name); }
    void Close_stream();
    // New_page without the style Write_on_next_page names.
    void Break_page();
    // Writes the style Write_on_next_page named, if it is pending and still
    // defined.
    void Write_next_page_style();
    int File_mode() const { return m_buffer_mode == 0; }
    long Clamp_column(long column, zewr_field_just_t column_just) const;
    long Clamp_width(long column, long width) const;
    long Clamp_line(long line) const;

    std::string m_buffer;
    long m_title_page_pending = 0;
    long m_buffer_mode = 0;
    ZEST_String m_file_name;
    std::FILE* m_stream = nullptr;
    // The name m_stream was opened under, for error messages.
    ZEST_String m_stream_name;
    long m_page_width;
    long m_page_length;
    long m_spacing;
    long m_flags;
    long m_current_line = 0;
    long m_page_number = 0;
    ZEST_String m_contents_file;
    ZEST_String m_body_file;
    // The file written beside the named one (ZEWR_FLAG_BESIDE) while open;
    // the destructor sets m_dropping so that its Close publishes nothing.
    std::unique_ptr<ZEFL_BesideFile> m_beside;
    bool m_dropping = false;
    // Owned; in order of definition.
    std::vector<ZEWR_Style*> m_styles;
    std::vector<Contents_entry> m_contents;
    long m_in_contents = 0;
    long m_deepest_level = 0;
    long m_counters[ZEWR_MAX_LEVELS] = {};
    long m_open = 0;
    long m_section_formatted = 0;
    long m_c_header = 0;
    // Nonzero while New_page writes a page header (its rows never break).
    long m_in_page_break = 0;
    // The style to write after the next page break (Write_on_next_page),
    // by name: one deleted meanwhile is not written.
    zewr_style_name_t m_next_page_style = 0;
    bool m_next_page_pending = false;
    ZEST_String m_empty;
    // Scratch rows of the style layout, kept between writes; one set per
    // nesting level (a page header is written while a style's rows go out).
    struct Row_set {
        std::vector<std::string> rows;
        std::vector<char> ascii;
    };
    std::vector<std::unique_ptr<Row_set>> m_row_sets;
    std::size_t m_layout_depth = 0;
};

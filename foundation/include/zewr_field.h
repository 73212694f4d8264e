// Fields of the report writer (zewr_report_writer.h): ZEWR_Field, the
// enumerations that describe a field's place and layout, and the eleven field
// kinds. A field is one value of a style (zewr_style.h): it has a kind, a place
// on the page (line, column or justification across the page, width) and
// layout attributes (justification inside the width, indent of continuation
// lines, fill character, underscore, sticky blanks, silence). Callers set a
// field's value and the writer lays out its text when the style is written.
//
// Fields are made and clamped by ZEWR_Report_writer::Define_field; the kinds'
// constructors store what they are given without checking it.
#pragma once

#include <cstdint>
#include <memory>

#include "zest_string.h"

class ZEDT_Date;

// Identifier of a style within one writer. Callers use 1 to 10; 15 to 18 are
// the built-in styles.
using zewr_style_name_t = int32_t;
// Identifier of a field within its style; the built-in styles use 1 to 15.
using zewr_field_name_t = int32_t;

// The built-in styles.
inline constexpr zewr_style_name_t ZEWR_STYLE_TITLE_PAGE = 15;
inline constexpr zewr_style_name_t ZEWR_STYLE_CONTENTS = 16;
inline constexpr zewr_style_name_t ZEWR_STYLE_FIRST_HEADER = 17;
inline constexpr zewr_style_name_t ZEWR_STYLE_NEXT_HEADER = 18;

// What a style is for. Only one style of each of the types 1, 2 and 5 may
// exist in a writer.
enum zewr_style_type_t : int32_t {
    ZEWR_FIRST_PAGE_HEADER = 1,
    ZEWR_DEFAULT_COL_HEADER = 2,
    ZEWR_COL_HEADER = 3,
    ZEWR_DATA = 4,
    ZEWR_FOLLOWING_PAGE_HEADER = 5,
};

// The kind of a field.
enum zewr_field_type_t : int32_t {
    ZEWR_FT_INT = 1,
    ZEWR_FT_UNS = 2,
    ZEWR_FT_FLOAT = 3,
    ZEWR_FT_STRING = 4,
    ZEWR_FT_EXTERNAL_STRING = 5,  // message text
    ZEWR_FT_DATE = 6,
    ZEWR_FT_CURDATE = 7,  // date of definition
    ZEWR_FT_PAGENUMBER = 8,
    ZEWR_FT_REPEATING = 9,  // repeating pattern
    ZEWR_FT_VERSION = 10,  // product version
    ZEWR_FT_SECTION = 11,  // numbered section heading
};

// Justification of the text within the field's width (data justification)
// or of the field on the page line (column justification; none means at the
// field's column).
enum zewr_field_just_t : int32_t {
    ZEWR_JUST_NONE = 0,
    ZEWR_JUST_LEFT = 1,
    ZEWR_JUST_CENTRE = 2,
    ZEWR_JUST_RIGHT = 3,
};

// Attribute bits of a field; no other bit is tested.
enum zewr_field_attr_t : int32_t {
    ZEWR_ATTR_NONE = 0,
    ZEWR_ATTR_UNDERSCORE = 1,  // a line of hyphens under the field
    ZEWR_ATTR_STICKY_SPACE = 8,  // a blank does not end a word when wrapping
    ZEWR_ATTR_SILENT = 0x10,  // formatted but never printed
};

inline zewr_field_attr_t operator|(zewr_field_attr_t a, zewr_field_attr_t b)
{
    return static_cast<zewr_field_attr_t>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// One field of a style. The value operations are virtual: each kind takes
// the values that make sense for it, and a value of another sort is ignored
// without an error (a date set into a text field, a number into a date
// field). The base class never sets its text, so a kind that does not
// override String() shows an empty text.
class ZEWR_Field {
public:
    ZEWR_Field(const ZEWR_Field&) = delete;
    ZEWR_Field& operator=(const ZEWR_Field&) = delete;
    virtual ~ZEWR_Field();

    // The text of a page-number field for page `page`, in roman numerals
    // when `roman` is nonzero; the base returns the text.
    virtual ZEST_String& String(long page, long roman);
    // The value as text (reference to the field's own text, valid until the
    // field changes); the base returns the text.
    virtual ZEST_String& String();
    // Level and title of a section heading; the base ignores them.
    virtual void Set(long level, const ZEST_String& title);
    virtual void Set(const ZEDT_Date& date);
    virtual void Set(const ZEST_String& text);
    virtual void Set(double value);
    virtual void Set(unsigned long value);
    virtual void Set(long value);
    // Same as Set(long); spares callers a cast of integer literals.
    void Set(int value) { Set(static_cast<long>(value)); }
    // The title of a section heading; the base returns the text.
    virtual ZEST_String& Title();
    // The level of a section heading; 0 for the other kinds.
    virtual long Level();

    zewr_field_name_t Name() const { return m_name; }
    zewr_field_type_t Type() const { return m_type; }
    zewr_field_attr_t Flags() const { return m_attr; }
    long Column() const { return m_column; }
    long Line() const { return m_line; }
    long Width() const { return m_width; }
    long Formatted_lines() const { return m_formatted_lines; }
    long Indent() const { return m_indent; }
    long Fillchar() const { return m_fillchar; }
    zewr_field_just_t Column_just() const { return m_column_just; }
    zewr_field_just_t Data_just() const { return m_data_just; }

    // Each stores the value as given (no clamping: the writer's Set_column,
    // Set_width and Set_line clamp) and returns it.
    zewr_field_type_t Type(zewr_field_type_t type) { return m_type = type; }
    zewr_field_attr_t Flags(zewr_field_attr_t attr) { return m_attr = attr; }
    long Column(long column) { return m_column = column; }
    long Line(long line) { return m_line = line; }
    long Width(long width) { return m_width = width; }
    long Formatted_lines(long lines) { return m_formatted_lines = lines; }
    long Indent(long indent) { return m_indent = indent; }
    long Fillchar(long fillchar) { return m_fillchar = fillchar; }
    void Inc_formatted_lines() { ++m_formatted_lines; }

    // The text as last laid out: lines separated by "\n".
    ZEST_String& Formatted() { return m_formatted; }
    // Copies s into the formatted text; returns s.
    ZEST_String& Formatted(ZEST_String& s);
    // Kept for callers of the old interface; does nothing.
    void Free_formatted() { }

    // Nonzero when the attribute bit is set.
    int Underscore() const { return m_attr & ZEWR_ATTR_UNDERSCORE; }
    int Sticky_space() const { return m_attr & ZEWR_ATTR_STICKY_SPACE; }
    int Silent() const { return m_attr & ZEWR_ATTR_SILENT; }

protected:
    // The formatted line count starts at 0, both texts empty.
    ZEWR_Field(zewr_field_name_t name, long line, long column, long width, long indent, long fillchar,
               zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr,
               zewr_field_type_t type);

    ZEST_String m_text;

private:
    zewr_field_name_t m_name;
    zewr_field_attr_t m_attr;
    zewr_field_type_t m_type;
    long m_formatted_lines = 0;
    long m_column;
    long m_width;
    long m_line;
    long m_indent;
    long m_fillchar;
    zewr_field_just_t m_data_just;
    zewr_field_just_t m_column_just;
    ZEST_String m_formatted;
};

// The constructors of the kinds take the base's arguments without the type.
#define ZEWR_FIELD_ARGS                                                                                                \
    zewr_field_name_t name, long line, long column, long width, long indent, long fillchar,                            \
        zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr
#define ZEWR_FIELD_PASS(type)                                                                                          \
    ZEWR_Field(name, line, column, width, indent, fillchar, data_just, column_just, attr, type)

// Signed 32-bit integer (0 at construction), shown with "%d"; a text wider
// than the field shows the width in "*".
class ZEWR_Int : public ZEWR_Field {
public:
    ZEWR_Int(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_INT) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    // The long's low 32 bits.
    void Set(long value) override;
    // The same 32 bits, read as signed.
    void Set(unsigned long value) override;
    // The fraction dropped (towards zero); values outside 32 bits saturate.
    void Set(double value) override;
    int32_t Value() const { return m_value; }

private:
    int32_t m_value = 0;
};

// Unsigned 32-bit integer, shown with "%u"; the asterisk rule of ZEWR_Int.
class ZEWR_Uns : public ZEWR_Field {
public:
    ZEWR_Uns(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_UNS) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(long value) override;
    void Set(unsigned long value) override;
    void Set(double value) override;
    uint32_t Value() const { return m_value; }

private:
    uint32_t m_value = 0;
};

// Floating value, shown with "%.2f"; the asterisk rule of ZEWR_Int.
class ZEWR_Float : public ZEWR_Field {
public:
    ZEWR_Float(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_FLOAT) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(long value) override;
    void Set(unsigned long value) override;
    void Set(double value) override;
    double Value() const { return m_value; }

private:
    double m_value = 0.0;
};

// Text. Numbers set into it become their text: "%ld", "%lu", "%f".
class ZEWR_String : public ZEWR_Field {
public:
    ZEWR_String(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_STRING) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(const ZEST_String& text) override;
    void Set(long value) override;
    void Set(unsigned long value) override;
    void Set(double value) override;
};

// Message text: a text, or the text of a message id set as a long (without
// substitution; an id without text gives an empty text).
class ZEWR_External_string : public ZEWR_Field {
public:
    ZEWR_External_string(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_EXTERNAL_STRING) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(const ZEST_String& text) override;
    void Set(long id) override;
};

// A date (the current time at construction), shown in the timestamp format.
class ZEWR_Date : public ZEWR_Field {
public:
    ZEWR_Date(ZEWR_FIELD_ARGS);
    ~ZEWR_Date() override;
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(const ZEDT_Date& date) override;

private:
    std::unique_ptr<ZEDT_Date> m_date;
};

// The date and time at which the field was defined; never changes.
class ZEWR_Curdate : public ZEWR_Field {
public:
    ZEWR_Curdate(ZEWR_FIELD_ARGS);
    ~ZEWR_Curdate() override;
    using ZEWR_Field::String;
    ZEST_String& String() override;

private:
    std::unique_ptr<ZEDT_Date> m_date;
};

// Page number: message 7803 with the page's numeral; roman numerals (i to
// xx) for pages 1 to 20 when asked for, an empty numeral for page 0 or
// below, else the number.
class ZEWR_Pagenumber : public ZEWR_Field {
public:
    ZEWR_Pagenumber(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_PAGENUMBER) { }
    using ZEWR_Field::String;
    ZEST_String& String(long page, long roman) override;
};

// A pattern repeated to exactly the field's width (an empty pattern changes
// nothing; a pattern longer than the width is cut).
class ZEWR_Repeating : public ZEWR_Field {
public:
    ZEWR_Repeating(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_REPEATING) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(const ZEST_String& pattern) override;
};

// The product name and version (set by Define_field).
class ZEWR_Version : public ZEWR_Field {
public:
    ZEWR_Version(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_VERSION) { }
    using ZEWR_Field::Set;
    using ZEWR_Field::String;
    ZEST_String& String() override;
    void Set(const ZEST_String& text) override;
};

// Numbered section heading: a level (0 to 19) and a title. The writer builds
// the heading's number when the style is written.
class ZEWR_Section : public ZEWR_Field {
public:
    ZEWR_Section(ZEWR_FIELD_ARGS) : ZEWR_FIELD_PASS(ZEWR_FT_SECTION) { }
    using ZEWR_Field::Set;
    void Set(long level, const ZEST_String& title) override;
    // The title.
    void Set(const ZEST_String& title) override;
    // The level (a double with its fraction dropped).
    void Set(double level) override;
    void Set(unsigned long level) override;
    void Set(long level) override;
    ZEST_String& Title() override { return m_title; }
    long Level() override { return m_level; }

private:
    long m_level = 0;
    ZEST_String m_title;
};

#undef ZEWR_FIELD_ARGS
#undef ZEWR_FIELD_PASS

// ZEWR_Style: a named group of report fields that the writer lays out and
// writes together (zewr_report_writer.h). The style owns its fields and keeps
// them in order of definition; the writer finds, adds and deletes them.
#pragma once

#include <vector>

#include "zewr_field.h"

class ZEWR_Style {
public:
    // An empty style.
    ZEWR_Style(zewr_style_name_t name, zewr_style_type_t type);
    ZEWR_Style(const ZEWR_Style&) = delete;
    ZEWR_Style& operator=(const ZEWR_Style&) = delete;
    // Deletes the fields, the last defined first.
    ~ZEWR_Style();

    zewr_style_name_t Name() const { return m_name; }
    zewr_style_type_t Type() const { return m_type; }
    long Field_count() const { return static_cast<long>(m_fields.size()); }
    // Room in the field array: 0 at first, grown by 10 whenever it is full.
    long Field_length() const { return m_capacity; }
    // The fields in order of definition (Field_count() of them).
    ZEWR_Field* const* Fields() const { return m_fields.data(); }

    int Is_col_header() const { return m_type == ZEWR_COL_HEADER; }
    int Is_default_col_header() const { return m_type == ZEWR_DEFAULT_COL_HEADER; }
    int Is_data() const { return m_type == ZEWR_DATA; }

    // The first field of that name in definition order. None: null when
    // raise is 0, else message 7058 with the field's text (message 7798) is
    // signalled and ZEEX_Exception 7058 thrown.
    ZEWR_Field* Find_field(zewr_field_name_t name, long raise) const;
    // Appends the field; the style owns it from now on.
    void Add_field(ZEWR_Field* field);
    // Takes the field out of the style (not deleting it) and closes the gap;
    // a field the style does not hold changes nothing.
    void Delete_field(ZEWR_Field* field);

private:
    zewr_style_type_t m_type;
    zewr_style_name_t m_name;
    long m_capacity = 0;
    std::vector<ZEWR_Field*> m_fields;
};

// Signals message 7058 with the text of message text_id (7798 for a field,
// 7799 for a style) formatted with the number as "%02d", and throws
// ZEEX_Exception 7058.
[[noreturn]] void zewr_definition_error(long text_id, long number);

// The date kinds of the report writer's fields: a date that callers set, and
// the date and time at which the field was defined.
#include "zedt_date.h"
#include "zewr_field.h"

ZEWR_Date::ZEWR_Date(zewr_field_name_t name, long line, long column, long width, long indent, long fillchar,
                     zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr)
    : ZEWR_Field(name, line, column, width, indent, fillchar, data_just, column_just, attr, ZEWR_FT_DATE),
      m_date(std::make_unique<ZEDT_Date>())
{ }

ZEWR_Date::~ZEWR_Date() = default;

ZEST_String& ZEWR_Date::String()
{
    m_date->String(m_text);
    return m_text;
}

void ZEWR_Date::Set(const ZEDT_Date& date)
{
    *m_date = date;
}

ZEWR_Curdate::ZEWR_Curdate(zewr_field_name_t name, long line, long column, long width, long indent, long fillchar,
                           zewr_field_just_t data_just, zewr_field_just_t column_just, zewr_field_attr_t attr)
    : ZEWR_Field(name, line, column, width, indent, fillchar, data_just, column_just, attr, ZEWR_FT_CURDATE),
      m_date(std::make_unique<ZEDT_Date>())
{ }

ZEWR_Curdate::~ZEWR_Curdate() = default;

ZEST_String& ZEWR_Curdate::String()
{
    m_date->String(m_text);
    return m_text;
}

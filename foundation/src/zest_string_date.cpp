// The typed-value slots of ZEST_String that exchange values with dates: a
// text becomes a date through the date's scan mask, and a date becomes text
// through a pattern (the timestamp format when none is given).
#include "zedt_date.h"
#include "zest_string.h"

ZEDT_Date& ZEST_String::Date(ZEDT_Date& out) const
{
    out.Set(*this, ZEDT_Date::GetCDateScanMask().Text());
    return out;
}

void ZEST_String::Set(const ZEDT_Date& value, const char* fmt)
{
    ZEST_String text;
    value.String(text, fmt != nullptr ? ZEST_String(fmt) : ZEDT_Date::GetTimestampFormat());
    Copy(text.Text());
}

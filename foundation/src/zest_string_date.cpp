// The typed-value slots of ZEST_String that exchange values with dates. The
// date type (ZEDT_Date) is not part of the library yet: until it is, these
// conversions refuse with ZEEX_TypeMismatch.
#include "zeex_exception.h"
#include "zest_string.h"

ZEDT_Date& ZEST_String::Date(ZEDT_Date&) const
{
    throw ZEEX_TypeMismatch();
}

void ZEST_String::Set(const ZEDT_Date&, const char*)
{
    throw ZEEX_TypeMismatch();
}

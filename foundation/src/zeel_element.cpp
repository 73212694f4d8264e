// The root element and ZEEL_Int.
#include "zeel_element.h"

ZEEL_Element* ZEEL_Int::Clone() const
{
    return new ZEEL_Int(*this);
}

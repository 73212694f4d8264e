// Root of every object the suite keeps in a collection (ZELI_List, ZEAR_Array,
// symbol tables), and ZEEL_Int, the simplest such object: one 32-bit integer.
// An element carries no data of its own; it only promises a virtual
// destructor and a Clone() that makes an independent heap copy.
#pragma once

#include <cstdint>

#include "zeut_msgids.h"

// The success status of the foundation and rule libraries: Traverse callbacks
// return it to go on, database reads return it for a row.
constexpr int32_t ZEEL_SUCCESS = ZEUT_MSG_SUCCESS_TEXT;

class ZEEL_Element {
public:
    virtual ~ZEEL_Element() = default;

    // Returns a new heap copy of this element; the caller owns it.
    virtual ZEEL_Element* Clone() const = 0;

protected:
    ZEEL_Element() = default;
    ZEEL_Element(const ZEEL_Element&) = default;
    ZEEL_Element& operator=(const ZEEL_Element&) = default;
};

// A signed 32-bit integer that can live in a list or array.
class ZEEL_Int : public ZEEL_Element {
public:
    ZEEL_Int() = default;
    ZEEL_Int(int32_t value) : m_value(value) { }
    ZEEL_Int(const ZEEL_Int&) = default;
    ZEEL_Int& operator=(const ZEEL_Int&) = default;
    ZEEL_Int& operator=(int32_t value)
    {
        m_value = value;
        return *this;
    }

    operator int32_t() const { return m_value; }

    // A new ZEEL_Int with the same value, owned by the caller.
    ZEEL_Element* Clone() const override;

private:
    int32_t m_value = 0;
};

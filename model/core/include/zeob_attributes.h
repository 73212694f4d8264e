// The accessors of a generic attribute of ZEOB_Base, generated from one row
// per attribute: its name and its slot (ZE_STR_ATTR_nn / ZE_NUM_ATTR_nn).
// A row gives Name() (the value), Name(v) (sets it, returns the new value)
// and AddrName() (the value object the statements and the pages bind), so a
// class lists each plain attribute once. An attribute whose setter does more
// (a limit, a type change) writes its accessors out instead.
//
//   class ZEXX_Thing : public ZEOB_Base ... {
//       ZEOB_STR_ATTRIBUTE(Owner_name, 1);
//       ZEOB_NUM_ATTRIBUTE(Database, 2);
#pragma once

#include "zeob_base.h"

// clang-format off
#define ZEOB_STR_ATTRIBUTE(Name, n)                                                            \
    const ZEST_String& Name() const { return StrAttr(n); }                                     \
    const ZEST_String& Name(const ZEST_String& t) { return StrAttr(n, t); }                    \
    ZEST_String* Addr##Name() { return AddrStrAttr(n); }                                       \
    static_assert((n) >= 1 && (n) <= ZEOB_STR_ATTRS, #Name ": no such string attribute slot")

#define ZEOB_NUM_ATTRIBUTE(Name, n)                                                            \
    long Name() const { return NumAttr(n); }                                                   \
    long Name(long v) { return NumAttr(n, v); }                                                \
    ZEVA_Int* Addr##Name() { return AddrNumAttr(n); }                                          \
    static_assert((n) >= 1 && (n) <= ZEOB_NUM_ATTRS, #Name ": no such number attribute slot")
// clang-format on

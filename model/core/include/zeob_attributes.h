// The generic attributes of ZEOB_Base as rows: one row per attribute gives
// its name, its slot (ZE_STR_ATTR_nn / ZE_NUM_ATTR_nn), its limit, the
// label of its property-page row and that row's flags (ZEUI_K_*):
//
//   class ZEXX_Thing : public ZEOB_Base ... {
//       ZEOB_STR_ATTRIBUTE(Owner_name, 1, 30, 0, 0);
//       ZEOB_NUM_ATTRIBUTE(Percent, 3, zeob_range(0, 100), ZEXX_MSG_LABEL_PERCENT, ZEUI_K_TYPED);
//
// A row generates Name() (the value), Name(v) (sets it, returns the new
// value), AddrName() (the value object the statements and the pages bind)
// and RowName, the row itself, which the class's property page hands to
// AddAttribute(RowName) for a plain row of the page. A text's limit is its
// characters (the setter refuses more with 7087, at most the slot's limit);
// a number's is the range its page row accepts (-999: open). A label of 0:
// the attribute is on no page. The pages keep their computed texts and the
// rows they show only under a condition as code; they take the label and
// flags of an attribute from its row. An attribute whose accessors do more
// (a check, a type change) writes them out instead.
#pragma once

#include "zeob_base.h"
#include "zeui_attribute.h"

struct ZEOB_Range {
    long min;
    long max;
};

constexpr ZEOB_Range zeob_range(long min, long max)
{
    return {min, max};
}

// A number without a range on its page (or on no page).
constexpr ZEOB_Range ZEOB_ANY = {-999, -999};

struct ZEOB_AttributeRow {
    bool text;
    int slot;
    ZEOB_Range range;  // a number's page range ({-999, characters} for a text)
    long label;  // its page row's label message (0: on no page)
    long flags;  // its page row's flags
};

// clang-format off
#define ZEOB_STR_ATTRIBUTE(Name, n, limit, label, flags) ZEOB_STR_ATTRIBUTE_AT(Name, Addr##Name, n, limit, label, flags)
#define ZEOB_NUM_ATTRIBUTE(Name, n, limit, label, flags) ZEOB_NUM_ATTRIBUTE_AT(Name, Addr##Name, n, limit, label, flags)

// The same rows with a value accessor named otherwise than AddrName.
#define ZEOB_STR_ATTRIBUTE_AT(Name, AddrName, n, limit, label, flags)                          \
    static constexpr ZEOB_AttributeRow Row##Name{true, n, {-999, limit}, label, flags};        \
    const ZEST_String& Name() const { return StrAttr(n); }                                     \
    const ZEST_String& Name(const ZEST_String& t) { return StrAttr(n, t, limit); }             \
    ZEST_String* AddrName() { return AddrStrAttr(n); }                                         \
    static_assert((n) >= 1 && (n) <= ZEOB_STR_ATTRS, #Name ": no such string attribute slot"); \
    static_assert((limit) > 0 && (limit) <= zeob_str_limit(n), #Name ": over the slot's limit")

#define ZEOB_NUM_ATTRIBUTE_AT(Name, AddrName, n, limit, label, flags)                          \
    static constexpr ZEOB_AttributeRow Row##Name{false, n, limit, label, flags};               \
    long Name() const { return NumAttr(n); }                                                   \
    long Name(long v) { return NumAttr(n, v); }                                                \
    ZEVA_Int* AddrName() { return AddrNumAttr(n); }                                            \
    static_assert((n) >= 1 && (n) <= ZEOB_NUM_ATTRS, #Name ": no such number attribute slot")
// clang-format on

// Small helpers shared across the suite: names of object kinds (the
// repository's object type codes), phrases that name an object in messages,
// the product name, conversions of setting and user texts to numbers and
// flags with the library's messages, comparison of dotted database version
// numbers, digit grouping, waiting and deleting a file.
#pragma once

#include <cstdint>

class ZEST_String;

// A repository object type code.
typedef int32_t ze_type_t;

// The kind that stands for "no kind".
constexpr ze_type_t ZE_K_OBJ_NONE = -999;

// The message id of the kind's display name; 7726 for a kind the table does
// not know (-999 has one: 7716).
int32_t zeut_map_symbol(int32_t kind);
// text = the display name of the kind (its message, no arguments); returns
// text.
ZEST_String& zeut_symbol(int32_t kind, ZEST_String& text);
// text = the kind's symbolic name ("ZE_K_OBJ_TABLE"), or "???" for an unknown
// kind and for -999; returns text.
ZEST_String& zeut_symbol_name(int32_t kind, ZEST_String& text);

// A phrase naming an object of that kind: the kind's display name (kind 0
// counts as -999), then ", '<name>'," unless the name is empty, equals the
// display name (ignoring case) or the kind is 600 or 700; "entry" when both
// are empty. Trailing blanks of both are dropped (leading ones of the
// display name too for kind 9999). Returns text.
ZEST_String& zeut_get_name(ze_type_t kind, const ZEST_String& name, ZEST_String& text);
// The kind's display name in lower case, a blank and the non-empty parts
// among a, b, c and d joined with "." in single quotes: table 'SALES.ORDERS'.
ZEST_String& zeut_format_path(ZEST_String& text, ze_type_t kind, const ZEST_String& a, const ZEST_String& b,
                              const ZEST_String& c, const ZEST_String& d);
// "<display name> <version>" of the last registered product (Corvan Tunivar
// 1.2.0); text unchanged when no product is registered. Returns text.
ZEST_String& zeut_get_product_name(ZEST_String& text);

// Text to a 32-bit integer. An empty text (after dropping trailing blanks)
// gives 0. Otherwise the conversion's result is stored whatever follows it
// (clamped to the 32-bit range); unless the whole text was a number in
// range, message 7038 (the text) is signalled and ZEEX_Exception 7038
// thrown. errno is left as it was.
void zeut_atol(const ZEST_String& text, int32_t* value);
void zeut_atol(const ZEST_String& text, long* value);
// The same for a double with message 7037.
void zeut_atof(const ZEST_String& text, double* value);
// An enabled/disabled word to 1/0: the text is trimmed and upper-cased; "1"
// gives 1, "0" gives 0; a prefix of the disabled word (message 7133) gives 0,
// else a prefix of the enabled word (7132) gives 1, anything else 0. An
// empty text gives 0. Never fails.
void zeut_atoed(const ZEST_String& text, int32_t* value);
// The same with the false (7135) and true (7134) words.
void zeut_atotf(const ZEST_String& text, int32_t* value);
// text = the decimal digits of value with the C runtime's current thousands
// separator between groups of three (none in the default locale); the flag
// has no effect. Returns text.
ZEST_String& zeut_format_integer(ZEST_String& text, int32_t value, int32_t flag = 0);
// Compares two dotted version numbers ("7.3.2"): each is split at "." into
// at most 10 numbers (an empty part ends the list, numbers not given count
// as 0) and the lists are compared from the first: -1, 0 or 1. A part that
// is no number signals 7038 and throws ZEEX_Exception 7038.
int32_t zeut_cmp_cvn_version(const ZEST_String& a, const ZEST_String& b);
// Suspends the calling thread for that many seconds (none when <= 0).
void zeut_sleep(int32_t seconds);
// Deletes the file (repeating until the deletion fails); reports nothing.
void zeut_delete(const ZEST_String& path);

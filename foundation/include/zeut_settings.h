// Settings: every configurable value of the suite is a named setting, read
// when needed from the settings store (the product's key, then the maker's
// key SOFTWARE\CORVAN) and else from the process environment. The store is
// the platform registry layer (platform/registry). Nothing is cached here.
#pragma once

#include "zeut_msgids.h"

class ZEST_String;

// The maker's key in the settings store.
inline constexpr char ZEUT_MAKER_KEY[] = "SOFTWARE\\CORVAN";
// The text that stands for the maker key's value CORVAN_HOME inside a value.
inline constexpr char ZEUT_HOME_MARKER[] = "%CORVAN_HOME%";
// Status of a setting that should be an integer and is not.
inline constexpr long ZEUT_SETTING_NOT_INTEGER = ZEUT_MSG_NOT_AN_INTEGER;

// The text of setting `name` into value; empty when it is not set.
// Lookup: the value named by the upper-cased name under the product key,
// then under the maker key; a value found there (an empty one too) is the
// result, with its first "%CORVAN_HOME%" replaced by the maker key's
// CORVAN_HOME when that exists. A value whose text with its terminator does
// not fit in 255 bytes counts as not set. Otherwise the result is the
// environment variable named exactly `name` (case kept), or empty.
// Returns value.
ZEST_String& zeut_getenv(const ZEST_String& name, ZEST_String& value);

// Setting `name` as an integer into *value: unset or empty gives 0. Leading
// blanks are skipped and trailing ones removed; text that is not a decimal
// integer of the 32-bit range signals message 7038 (with the text) and
// throws ZEEX_Exception 7038, *value keeping what the conversion stored.
void zeut_getenv(const ZEST_String& name, long* value);

// Setting `name` as a directory into value: a value that is not empty and
// does not end in "/" or a backslash gets "/" appended; empty stays empty.
// Returns value.
ZEST_String& zeut_getpath(const ZEST_String& name, ZEST_String& value);

// Setting `name` as a floating-point number into *value (unset or empty gives
// 0.0); text that is not a number signals message 7037 and throws
// ZEEX_Exception 7037. For the foundation's own use.
void zeut_getenv_double(const ZEST_String& name, double* value);

// The product sub-key (workbench name followed by "1.2.0", e.g.
// "TUNIVAR1.2.0"), which selects the product key SOFTWARE\CORVAN\<sub-key>.
// Empty until the workbench is started; while empty the product key is the
// maker key itself. The workbench start-up sets it.
void zeut_set_product_subkey(const ZEST_String& subkey);
const ZEST_String& zeut_product_subkey();

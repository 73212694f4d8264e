// The name helpers of the statement model: how an identifier is written
// into SQL text (the suite's one quoting rule: the core's character rule
// plus the reserved words of the statement grammar), the clean-up of names
// read from text, the test for the database's own dynamic objects, and the
// DDL action a schema object's flag and status words ask for.
#pragma once

#include <string>
#include <string_view>

#include "zest_string.h"

// The DDL action codes zesm_status returns.
enum : long {
    ZESM_CREATE = 8,
    ZESM_ALTER = 16,
    ZESM_DROP = 32,
    ZESM_NO_ACTION = 64,
};

// Bits of the modification mask that steer zesm_status: every object
// altered, and only what the committed design holds created.
constexpr unsigned long ZESM_K_MOD_ALTER = 0x20000;
constexpr unsigned long ZESM_K_MOD_COMMITTED = 0x40000;

// The DDL action of a schema object from its flag word and its status bits,
// tested in this order: flags 0x40000: 8 when status has 0x800, else 64;
// status 0x20: 32, but 64 when status also has 0x8; status 0x8: 8; status
// 0x10 or flags 0x20000: 16; else 64.
long zesm_status(unsigned long flags, unsigned long status);

// 1 when name must be written in double quotes: it is empty, or it is not a
// plain identifier (an upper-case letter A-Z, then upper-case letters,
// digits, "_", "$", "#"; a blank or any other character, lower-case and
// non-ASCII letters included, needs quotes), or, when no_keyword_check is 0,
// it is a reserved word of the statement grammar. Else 0.
long zesm_is_quoted(const ZEST_String& name, long no_keyword_check);

// out = name when zesm_is_quoted(name, no_keyword_check) is 0, else name in
// double quotes with each double quote doubled. Returns out. With the flag
// 1 this is exactly the core's zeob_sql_name.
ZEST_String& zesm_build_sql_name(ZEST_String& out, const ZEST_String& name, long no_keyword_check);

// out = owner built as above, "." and name built as above; an empty owner
// gives the name alone. Returns out.
ZEST_String& zesm_build_sql_name(ZEST_String& out, const ZEST_String& owner, const ZEST_String& name,
                                 long no_keyword_check);

// Removes trailing blanks; when the name then needs no quotes (character
// rule), also removes leading blanks and upper-cases it. Returns name.
ZEST_String& zesm_edit(ZEST_String& name);

// 1 when name begins with one of the prefixes "V$" and "X$" (the database's
// own dynamic views and tables), else 0.
long zesm_is_system_entity(const ZEST_String& name);

// 1 when word (as written, upper case) is a reserved word of the statement
// grammar: one of its terminals spelled with letters. The set is built once.
bool zesm_is_reserved_word(std::string_view word);

// What a statement text leaves open at its end, read with the statement
// grammar's lexical rules (quoted texts and names with doubled quotes,
// "/*" "*/" comments, "--" comments to the end of the line, "/*+" ... "*/"
// and "--+" ... "--" hints, which may hold quoted texts and comments):
// the characters that close it, innermost first ("'", "\"", "*/", "--"),
// "\n" when the text ends in a "--" comment, "" when nothing is open. A
// terminator written after text plus its closing is read as one.
std::string zesm_text_closing(std::string_view text);

// Whether a statement text keeps every character where it stands when it
// is parsed and laid out anew: false when it holds a carriage return or a
// form feed, which the line reader of a text takes for a line end (a
// string literal holding one would read a line feed there). A writer keeps
// such a text as it is instead of laying it out.
bool zesm_layout_keeps_text(std::string_view text);

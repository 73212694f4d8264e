// Name templates: the names the system invents (datafiles, imported workload
// objects, implementation files, recommended indexes) are built from a
// template, the text of a string user rule named <kind>_template that an
// analyst may change per owner. A template is a sequence of words, bare
// underscores, bracketed keywords and bracketed widths before a keyword:
//     IDX[_][3][COUNT]      count 7 -> IDX_007
// zete_parse turns a template into tokens (its grammar runs on the
// foundation's parser engine); zete_format looks the template up, fills the
// tokens with the caller's values, drops separators that would stand at an
// end or next to another, shortens the variable parts to fit 30 characters
// and joins them.
#pragma once

#include "zeob_msgids.h"
#include "zeob_types.h"
#include "zest_string.h"

// Kinds of a template token (0 ends the list).
enum : long {
    ZETE_UDN = 1,
    ZETE_PARENT_1 = 2,
    ZETE_PARENT_2 = 3,
    ZETE_COUNT = 4,
    ZETE_SUBCOUNT = 5,
    ZETE_SUBTYPE = 6,
    ZETE_DB_NAME = 7,
    ZETE_LITERAL = 8,
    ZETE_SEPARATOR = 9,
};
// Tokens of one template, and the longest name (also a word's limit).
constexpr int ZETE_K_TOKENS = 10;
constexpr long ZETE_K_NAME = 30;
// The user rules' "no such rule" (its text is theirs).
constexpr long ZETE_MSG_NO_RULE = 7122;

struct zete_token_t {
    long kind = 0;
    long length = 0;  // characters of text
    long width = 0;  // the most characters the token may take
    ZEST_String text;
};

// Parses template into tokens (an array of ZETE_K_TOKENS, kinds cleared by
// the caller). A broken limit (more than 10 parts, a word over 30
// characters, a width outside 1..31) discards the pending messages and
// raises ZEEX_Error 7044 with the template; a syntax error is the parser
// engine's.
void zete_parse(ZEST_String& text, zete_token_t* tokens);

// The lookup of a template rule: the string value of the user rule of type
// rule_type and name rule_name at owner or its nearest ancestor, else in the
// base rules, into value; not found: raises.
using zete_lookup_t = void (*)(long owner, long rule_type, const ZEST_String& rule_name, ZEST_String& value);
// Installs the lookup and returns the previous one. The user rules install
// theirs (ZEUR_User_rule::Template_value) when the library loads; with none
// installed (null) every lookup raises 7122 with the rule name.
zete_lookup_t zete_set_rule_lookup(zete_lookup_t lookup);

// The rule type and name of the template of a kind (owner's type code, or
// 803/804/805 for the index, tablespace and user files); false for a kind
// without template (name "unknown").
bool zete_template_rule(ze_type_t kind, long* rule_type, ZEST_String& rule_name);

// Expands the template of kind for owner into result (at most 30
// characters). A counter is zero-padded to its width (empty when below 1);
// one that does not fit its width raises 7087 rather than losing digits. A
// name still longer than 30 characters after shortening raises 7087 and
// leaves result unchanged.
void zete_format(ZEST_String& result, long owner, ze_type_t kind, long subcount, long count, const ZEST_String& parent1,
                 const ZEST_String& parent2, const ZEST_String& subtype, const ZEST_String& db_name,
                 const ZEST_String& udn);
// The same with the template text given instead of looked up.
void zete_expand(ZEST_String& result, const ZEST_String& text, long subcount, long count, const ZEST_String& parent1,
                 const ZEST_String& parent2, const ZEST_String& subtype, const ZEST_String& db_name,
                 const ZEST_String& udn);

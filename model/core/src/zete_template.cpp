// Name templates: parsing a template on the parser engine, the template
// rules of each kind and their lookup, and the expansion into a name.
#include "zete_template.h"

#include <cstdio>
#include <string>

#include "zemm_message.h"
#include "zeex_signal.h"
#include "zeob_msgids.h"
#include "zepr_parser.h"
#include "zete_grammar_tables.h"

namespace {

// Opcodes of the template grammar.
enum : int32_t {
    kWord = 1,
    kUnderscore = 2,
    kBracket = 3,
    kKeywordBase = 10,  // 10 "_", 11 UDN .. 17 DB_NAME
    kTemplate = 100,
};
constexpr long kMaxWidth = 31;
constexpr long kCounterWidth = 10;

// Does not return, so a failed check in Walk needs no else branch after it.
[[noreturn]] void BadTemplate(const ZEST_String& text)
{
    ZEMM_Message::Purge();
    zeex_signal_throw(ZETE_MSG_BAD_TEMPLATE, text);
}

// Parse callback: data is the address of zete_parse's tree pointer. If it runs more than once, the
// tree kept before is released and the last one stays.
void KeepTree(void* data, zepr_tree* tree)
{
    auto* out = static_cast<zepr_tree**>(data);
    ZEPR_TreeOps::Release_tree(*out);
    *out = tree;
}

// The tokens of one template tree.
void Walk(const zepr_tree* root, const ZEST_String& text, zete_token_t* tokens)
{
    if (!root || root->IsLeaf())
        return;
    // The caller's array must have room for ZETE_K_TOKENS tokens, so a longer template is refused
    // before any token is written. Tokens past root->count are not touched and keep the kind they
    // came with.
    if (root->count > ZETE_K_TOKENS)
        BadTemplate(text);
    for (unsigned i = 0; i < root->count; ++i) {
        const zepr_tree* part = root->Child(i);
        zete_token_t& t = tokens[i];
        t.width = ZETE_K_NAME;
        t.length = 0;
        // Set by a number in the same bracket and read when a counter keyword follows it, so the
        // order of the children matters.
        long width = -1;  // the last width seen
        if (part->opcode == kWord) {
            t.kind = ZETE_LITERAL;
            ZEPR_TreeOps::Get_leaf(part->Child(0), t.text);
            if (static_cast<long>(t.text.CharCount()) > ZETE_K_NAME)
                BadTemplate(text);
        } else if (part->opcode == kUnderscore) {
            t.kind = ZETE_LITERAL;
            t.text = "_";
        } else if (part->opcode == kBracket) {
            for (unsigned j = 0; j < part->count; ++j) {
                const zepr_tree* c = part->Child(j);
                if (c->IsLeaf()) {
                    int32_t n = 0;
                    ZEPR_TreeOps::Get_leaf(c, &n);
                    if (n < 1 || n > kMaxWidth)
                        BadTemplate(text);
                    t.width = width = n;
                    continue;
                }
                // Keyword opcodes are the token kind plus 10: opcode 11 gives kind 1, opcode 17
                // gives kind 7, and opcode 10 is the separator.
                const long keyword = c->opcode - kKeywordBase;
                if (keyword == 0) {
                    t.kind = ZETE_SEPARATOR;
                    t.text = "_";
                } else {
                    t.kind = keyword;
                    // A counter is at most 10 wide. A width of 3 stays 3, while 12 or no width at
                    // all gives 10.
                    if (keyword == ZETE_COUNT || keyword == ZETE_SUBCOUNT)
                        t.width = width >= 1 && width <= kCounterWidth ? width : kCounterWidth;
                }
            }
        }
        t.length = static_cast<long>(t.text.CharCount());
    }
}

// ---- The template rules --------------------------------------------------

// Installed by the user rules when the library loads (their lookup from the
// owner up to the base rules); none: every template is missing.
zete_lookup_t g_lookup = nullptr;

// Trailing blanks do not count.
ZEST_String Trimmed(const ZEST_String& s)
{
    // Works on a copy and turns a missing value into an empty one, so that the expansion meets
    // only texts with a length.
    ZEST_String t(s);
    if (t.IsMissing())
        t = "";
    t.TrimTrailing();
    return t;
}

// The kinds that Shorten may cut. Literals, separators and counters are left out: a counter that
// lost digits could no longer tell two names apart.
bool Variable(long kind)
{
    return kind == ZETE_UDN || kind == ZETE_PARENT_1 || kind == ZETE_PARENT_2 || kind == ZETE_SUBTYPE ||
        kind == ZETE_DB_NAME;
}

// Blanks the token in place instead of removing it, so positions and the token count stay valid
// for the loops that are running.
void Empty(zete_token_t& t)
{
    t.kind = ZETE_LITERAL;
    t.text = "";
    t.length = 0;
}

// Separators at either end, and a separator after another with only empty
// tokens between, become empty literals.
void DropSeparators(zete_token_t* tokens, int n)
{
    // Runs inward from the end and stops at the first token with text that is no separator: "A",
    // "_", "" becomes "A". If all the others are empty, every separator goes.
    for (int i = n - 1; i >= 0 && (tokens[i].length == 0 || tokens[i].kind == ZETE_SEPARATOR); --i)
        if (tokens[i].kind == ZETE_SEPARATOR)
            Empty(tokens[i]);
    for (int i = 0; i < n && (tokens[i].length == 0 || tokens[i].kind == ZETE_SEPARATOR); ++i)
        if (tokens[i].kind == ZETE_SEPARATOR)
            Empty(tokens[i]);
    bool after_separator = false;
    // An empty token leaves the flag alone, so in "A", "_", "", "_", "B" the second separator is
    // blanked and the name becomes "A_B". An underscore that is a plain literal counts as text and
    // is kept.
    for (int i = 0; i < n; ++i) {
        if (tokens[i].kind == ZETE_SEPARATOR) {
            if (after_separator)
                Empty(tokens[i]);
            after_separator = true;
        } else if (tokens[i].length != 0) {
            after_separator = false;
        }
    }
}

// Cuts the variable tokens until the name fits (or nothing can be cut).
void Shorten(zete_token_t* tokens, int n)
{
    long excess = -ZETE_K_NAME;
    for (int i = 0; i < n; ++i)
        excess += tokens[i].length;
    // Each pass takes one character from every variable token longer than its width, which spreads
    // the loss. With lengths and widths 10 and 4 and an excess of 3, the widths drop to 9 and 3,
    // each token loses one, then the widths drop again and the first loses another: 8 and 3
    // remain.
    while (excess > 0) {
        bool changed = false;
        for (int i = 0; i < n && excess > 0; ++i) {
            zete_token_t& t = tokens[i];
            if (Variable(t.kind) && t.length > t.width) {
                t.text = t.text.Left(static_cast<int>(t.length - 1));
                --t.length;
                --excess;
                changed = true;
            }
        }
        if (changed)
            continue;
        // Nothing was over its width, so all widths come down by one and the next pass tries
        // again. A token shorter than its width is spared until the width falls below its length.
        // Once all widths are 0 the loop gives up, and zete_expand checks the length that is left.
        bool lowered = false;
        for (int i = 0; i < n; ++i)
            if (Variable(tokens[i].kind) && tokens[i].width > 0) {
                --tokens[i].width;
                lowered = true;
            }
        if (!lowered)
            break;
    }
}

}  // namespace

void zete_parse(ZEST_String& text, zete_token_t* tokens)
{
    zepr_tree* tree = nullptr;
    ZEPR_Parser parser(ZEPR_SRC_BUFFER);
    parser.Grammar(zete_grammar_tables);
    parser.Set_noupcase_data();
    // The tree must outlive the parse because Walk reads it afterwards, so releasing it falls to
    // this function, on the normal way out and in the catch block.
    parser.Set_norelease_tree();
    parser.Data(&tree);
    parser.Interp_cb(KeepTree);
    parser.Input_buffer(text);
    try {
        parser.Parse();
        Walk(tree, text, tokens);
    } catch (...) {
        ZEPR_TreeOps::Release_tree(tree);
        throw;
    }
    ZEPR_TreeOps::Release_tree(tree);
}

// Returns the previous lookup so that a caller can put it back. g_lookup gets its null before any
// dynamic initialization, so a static initializer in another source file can install a lookup
// without having it overwritten later.
zete_lookup_t zete_set_rule_lookup(zete_lookup_t lookup)
{
    zete_lookup_t previous = g_lookup;
    g_lookup = lookup;
    return previous;
}

// For a kind not in the table, rule_type is left as it was and rule_name becomes "unknown". Kinds
// may share a rule type, as the three with 500 do; the name then tells them apart.
bool zete_template_rule(ze_type_t kind, long* rule_type, ZEST_String& rule_name)
{
    struct Rule {
        ze_type_t kind;
        long type;
        const char* name;
    };
    static const Rule rules[] = {
        {ZE_K_OBJ_INSTANCE, 200, "paramfile_template"},
        {ZE_K_OBJ_INDEX, ZE_K_OBJ_INDEX_EP, "index_template"},
        {ZE_K_OBJ_TABLESPACE, 500, "tablespace_template"},
        {ZE_K_OBJ_DATAFILE, 500, "datafile_template"},
        {ZE_K_OBJ_DATAFILE_UI, 500, "datafile_ui_template"},
        {ZE_K_OBJ_APPLICATION, ZE_K_OBJ_WORKLOAD, "application_template"},
        {ZE_K_OBJ_PROGRAM, ZE_K_OBJ_WORKLOAD, "program_template"},
        {ZE_K_OBJ_TRANSACTION, ZE_K_OBJ_WORKLOAD, "transaction_template"},
        {ZE_K_OBJ_REQUEST, ZE_K_OBJ_WORKLOAD, "request_template"},
        {803, ZE_K_OBJ_INDEX_EP, "indexfile_template"},
        {804, 500, "tsfile_template"},
        {805, ZE_K_OBJ_DB_USER, "dbuserfile_template"},
    };
    for (const Rule& r : rules)
        if (r.kind == kind) {
            *rule_type = r.type;
            rule_name = r.name;
            return true;
        }
    rule_name = "unknown";
    return false;
}

void zete_format(ZEST_String& result, long owner, ze_type_t kind, long subcount, long count, const ZEST_String& parent1,
                 const ZEST_String& parent2, const ZEST_String& subtype, const ZEST_String& db_name,
                 const ZEST_String& udn)
{
    // Stays in place for an unknown kind, since the result of zete_template_rule is not checked:
    // the lookup is then asked for type -999 and the rule "unknown".
    long rule_type = -999;
    ZEST_String rule_name, text;
    zete_template_rule(kind, &rule_type, rule_name);
    if (!g_lookup)
        zeex_signal_throw(ZETE_MSG_NO_RULE, rule_name);
    g_lookup(owner, rule_type, rule_name, text);
    zete_expand(result, text, subcount, count, parent1, parent2, subtype, db_name, udn);
}

void zete_expand(ZEST_String& result, const ZEST_String& text, long subcount, long count, const ZEST_String& parent1,
                 const ZEST_String& parent2, const ZEST_String& subtype, const ZEST_String& db_name,
                 const ZEST_String& udn)
{
    // The order must match the indexes used in the switch below.
    const ZEST_String values[] = {Trimmed(udn), Trimmed(parent1), Trimmed(parent2), Trimmed(subtype), Trimmed(db_name)};
    zete_token_t tokens[ZETE_K_TOKENS];
    // zete_parse takes its text by non-const reference, so it gets a copy.
    ZEST_String source(text);
    zete_parse(source, tokens);
    int n = 0;
    while (n < ZETE_K_TOKENS && tokens[n].kind != 0)
        ++n;
    for (int i = 0; i < n; ++i) {
        zete_token_t& t = tokens[i];
        switch (t.kind) {
        case ZETE_UDN: t.text = values[0]; break;
        case ZETE_PARENT_1: t.text = values[1]; break;
        case ZETE_PARENT_2: t.text = values[2]; break;
        case ZETE_SUBTYPE: t.text = values[3]; break;
        case ZETE_DB_NAME: t.text = values[4]; break;
        case ZETE_SEPARATOR: t.text = "_"; break;
        case ZETE_COUNT:
        case ZETE_SUBCOUNT: {
            const long number = t.kind == ZETE_COUNT ? count : subcount;
            // A number below 1 means no counter. The empty text also lets DropSeparators remove
            // the separator beside it: "IX", "_", count 0 gives "IX".
            if (number < 1) {
                t.text = "";
                t.width = 0;
                break;
            }
            char digits[32];
            // Pads with zeros to the width but never cuts: with width 4, 37 becomes "0037" and
            // 12345 stays five digits, which the check below refuses.
            std::snprintf(digits, sizeof digits, "%0*ld", static_cast<int>(t.width), number);
            t.text = digits;
            // Keeping only the leading digits would give two objects one name.
            if (static_cast<long>(t.text.CharCount()) > t.width)
                zeex_signal_throw(ZEOB_MSG_TOO_LONG, t.text, t.width);
            break;
        }
        default: break;
        }
        if (static_cast<long>(t.text.CharCount()) > t.width)
            t.text = t.text.Left(static_cast<int>(t.width));
        t.length = static_cast<long>(t.text.CharCount());
    }
    // Separators go first, because each one dropped frees a character that Shorten would otherwise
    // take from a variable token.
    DropSeparators(tokens, n);
    Shorten(tokens, n);
    ZEST_String name;
    for (int i = 0; i < n; ++i)
        name += tokens[i].text;
    // Values had only their trailing blanks trimmed, and a cut can leave a blank at the end, so
    // the joined name is trimmed again.
    name.TrimLeading();
    name.TrimTrailing();
    // Still needed after Shorten, which cannot help when literals, separators and counters alone
    // are too long.
    if (static_cast<long>(name.CharCount()) > ZETE_K_NAME)
        zeex_signal_throw(ZEOB_MSG_TOO_LONG, name, ZETE_K_NAME);
    // Assigned last, so a throw leaves result as it was, and result may be the same string as one
    // of the arguments.
    result.Copy(name);
}

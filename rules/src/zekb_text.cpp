// The text intrinsics of the rule language: GET_TEXT, SUBSTR, GET_STRING,
// LOCATE, TOKENIZE, PRINTF / SPRINTF / MESSAGE and FORMAT_DATE. Each
// evaluates its arguments (the node's children) in order, pops and reads
// them, releases them, and pushes one new temporary as its result; the
// statements TOKENIZE, PRINTF, SPRINTF and MESSAGE push nothing. Positions
// and lengths count characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "zedt_date.h"
#include "zefl_channel.h"
#include "zefl_file.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace {

// Most children of a PRINTF, SPRINTF or MESSAGE node.
constexpr unsigned kMaxPrintfChildren = 20;
// Message arguments that PRINTF fills.
constexpr unsigned kPrintfArgs = 5;

// Bytes of the character that starts at text[i] (at least 1).
std::size_t Char_bytes(std::string_view text, std::size_t i)
{
    const unsigned n = ZEST_Char(text.data() + i).ByteLength();
    return n == 0 ? 1 : n;
}

// The argument text of one PRINTF value, by its type; a structure leaves
// arg as it is.
void Printf_argument(ZEKB_Var_c* v, ZEST_Arg& arg)
{
    ZEST_String buffer;
    switch (v->Datatype()) {
    case ZEKB_DT_INT: arg = ZEST_Arg(v->Int()); break;
    case ZEKB_DT_UINT: arg = ZEST_Arg(v->Uint()); break;
    case ZEKB_DT_FLOAT: arg = ZEST_Arg(v->Float(), "%.2f"); break;
    case ZEKB_DT_HANDLE: arg = ZEST_Arg(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v->Handle()))); break;
    case ZEKB_DT_STRING: arg = ZEST_Arg(v->String()); break;
    case ZEKB_DT_DATE:
    case ZEKB_DT_ROWID: arg = ZEST_Arg(v->String(buffer)); break;
    case ZEKB_DT_STRUCT: break;
    }
}

}  // namespace

void ZEKB_Engine::Get_text(zepr_tree* node)
{
    long id = 0;
    {
        zekb::Held value(zekb::Eval(node->Child(0)));
        id = value->Int();
    }
    zekb::Held result(Temp_string());
    result->String().LoadMessage(id);
    Push_arg(result.Give());
}

void ZEKB_Engine::Substring(zepr_tree* node)
{
    ZEKB_Var_c* result = Temp_string();
    Push_arg(result);
    ZEST_String text;
    {
        zekb::Held s(zekb::Eval(node->Child(0)));
        text = s->String();
    }
    long start = 0;
    long length = 0;
    {
        zekb::Held p(zekb::Eval(node->Child(1)));
        start = p->Int();
    }
    {
        zekb::Held n(zekb::Eval(node->Child(2)));
        length = n->Int();
    }
    const long characters = static_cast<long>(text.CharCount());
    if (characters <= start)
        return;
    if (start + length > characters)
        result->String() = text.Mid(static_cast<int>(start));
    else
        result->String() = text.Mid(static_cast<int>(start), static_cast<int>(length));
}

// A restricted script reads nothing from the process's input.
void ZEKB_Engine::Get_string(zepr_tree* node)
{
    Check_restricted("GET_STRING");
    zekb::Held prompt(zekb::Eval(node->Child(0)));
    ZEST_String text;
    text = prompt->String();
    ZEST_String line;
    if (!zefl_get_line(text, line))
        line = "";
    ZEKB_Var_c* result = Temp_string(line);
    prompt.Drop();
    Push_arg(result);
}

void ZEKB_Engine::Locate(zepr_tree* node)
{
    zekb::Held s(zekb::Eval(node->Child(0)));
    zekb::Held t(zekb::Eval(node->Child(1)));
    ZEST_String text;
    text = s->String();
    long position = -1;
    position = text.Find(t->String().Text());
    zekb::Held result(Temp_int(position));
    s.Drop();
    t.Drop();
    Push_arg(result.Give());
}

void ZEKB_Engine::Tokenize(zepr_tree* node)
{
    zekb::Held array(zekb::Eval(node->Child(0)));
    ZEST_String text;
    {
        zekb::Held s(zekb::Eval(node->Child(1)));
        text = s->String();
    }
    ZEST_String delimiter;
    {
        zekb::Held d(zekb::Eval(node->Child(2)));
        ZEST_String buffer;
        delimiter = d->String(buffer);
    }
    const std::string_view s = text.View();
    const std::string_view delimiter_bytes = delimiter.View();
    const unsigned long delimiter_chars = delimiter.CharCount();
    const long elements = array->Array_elements() > 0 ? array->Array_elements() : 1;
    std::size_t i = 0;
    std::string token;
    for (long k = 0; k < elements; ++k) {
        token.clear();
        while (i < s.size()) {
            // The next chunk of as many characters as the delimiter has.
            std::size_t end = i;
            for (unsigned long c = 0; c < delimiter_chars && end < s.size(); ++c)
                end += Char_bytes(s, end);
            const std::string_view chunk = s.substr(i, end - i);
            i = end;
            if (chunk == delimiter_bytes)
                break;
            token.append(chunk);
        }
        array->Element(k);
        array->Set(ZEST_String(std::string_view(token)));
    }
}

void ZEKB_Engine::Printf_emul(zepr_tree* node)
{
    if (node->count > kMaxPrintfChildren)
        zekb::Fail(ZEKB_MSG_ARGUMENT_RANGE, "printf", 1L, static_cast<long>(kMaxPrintfChildren));
    const bool into = node->opcode == ZEKB_OP_SPRINTF;
    ZEST_Arg args[kPrintfArgs];
    zekb::Held target;
    ZEST_String* target_text = nullptr;
    unsigned first_value = 1;
    if (into) {
        target.Take(zekb::Eval(node->Child(0)));
        target_text = &target->String();
        first_value = 2;
    }
    zekb::Held format(zekb::Eval(node->Child(first_value - 1)));
    for (unsigned k = first_value; k < node->count; ++k) {
        zekb::Held value(zekb::Eval(node->Child(k)));
        // A message has the places %1 to %5: each value after the fifth
        // takes the fifth one's place.
        const unsigned slot = k - first_value < kPrintfArgs ? k - first_value : kPrintfArgs - 1;
        Printf_argument(value.Get(), args[slot]);
    }
    long id = 0;
    ZEST_String pattern;
    const bool by_id = format->Is_numeric() != 0;
    {
        if (by_id)
            id = format->Int();
        else
            pattern = format->String();
    }
    if (node->opcode == ZEKB_OP_MESSAGE) {
        if (by_id)
            zeut_wip_message(id, args[0], args[1], args[2], args[3], args[4]);
        else
            zeut_wip_message(pattern, args[0], args[1], args[2], args[3], args[4]);
        return;
    }
    // SPRINTF formats into the target's own text.
    ZEST_String printed;
    ZEST_String& text = node->opcode == ZEKB_OP_SPRINTF ? *target_text : printed;
    if (by_id)
        text.Format(id, args[0], args[1], args[2], args[3], args[4]);
    else
        text.Format(pattern, args[0], args[1], args[2], args[3], args[4]);
    if (node->opcode == ZEKB_OP_SPRINTF)
        return;
    // The text is printed as the argument of a plain pattern, so that its
    // percent signs are not read again.
    zefl_printf(ZEST_String("%1"), ZEST_Arg(text));
}

void ZEKB_Engine::Format_date(zepr_tree* node)
{
    zekb::Held format(zekb::Eval(node->Child(0)));
    ZEDT_Date date;
    {
        zekb::Held d(zekb::Eval(node->Child(1)));
        date = d->Date();
    }
    ZEST_String pattern;
    pattern = format->String();
    ZEST_String text;
    date.String(text, pattern);
    ZEKB_Var_c* result = Temp_string(text);
    format.Drop();
    Push_arg(result);
}

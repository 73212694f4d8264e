// The diagnostic listings of the rule engine: the call stack with the
// temporaries caches (SHOW STACK), the variables sorted by name with their
// fields (SHOW VARIABLES), the rules and procedures (SHOW RULES), the value of
// an expression (PRINT), and Dump, which writes them to a file for a caller.
// Every line goes out through zefl_printf.
#include <cmath>
#include <cstdio>
#include <string>

#include "zear_array.h"
#include "zefl_file.h"
#include "zekb_cache.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_msgids.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

// The array the traversal callbacks fill (set by the listing first).
ZEAR_Array* g_collect = nullptr;

// A name and what it names, for the collecting array (neither owned by
// it): a table entry, or a call's argument bound under its dummy name.
class Entry : public ZEEL_Element {
public:
    // The entry borrows the element's name and data as bare pointers, so the table element must
    // outlive the collecting array. The listings meet this by keeping their arrays local to one
    // call.
    explicit Entry(ZESB_Element_c& e) : m_name(e.Name()), m_data(e.Data()) { }
    Entry(const zekb_frame_arg_s& a, long frame) : m_name(a.dummy), m_data(a.variable), m_frame(frame) { }
    ZEEL_Element* Clone() const override { return new Entry(*this); }
    const ZEST_String* Name() const { return m_name; }
    void* Data() const { return m_data; }
    // The call frame whose argument it is; -1 for a table entry.
    long Frame() const { return m_frame; }

private:
    const ZEST_String* m_name;
    void* m_data;
    long m_frame = -1;
};

// Both elements are downcast without a check, so an array sorted with this may hold Entry objects
// and nothing else.
int Compare_names(const ZEEL_Element* a, const ZEEL_Element* b)
{
    const ZEST_String* x = static_cast<const Entry*>(a)->Name();
    const ZEST_String* y = static_cast<const Entry*>(b)->Name();
    return x->Compare(y->Text(), y->CharCount() + 1);
}

const char* Type_name(zekb_dt_e t)
{
    switch (t) {
    case ZEKB_DT_INT: return "ze_int_t";
    case ZEKB_DT_UINT: return "ze_uns_t";
    case ZEKB_DT_FLOAT: return "ze_float_t";
    case ZEKB_DT_DATE: return "ze_date_t";
    case ZEKB_DT_HANDLE: return "ze_handle_t";
    case ZEKB_DT_STRING: return "ze_char_t";
    case ZEKB_DT_ROWID: return "ze_rowid_t";
    case ZEKB_DT_STRUCT: return "structure";
    }
    // Reached for a value that is none of the enumerators above. The switch has no default, which
    // lets a compiler point out a newly added type.
    return "";
}

// Blanks up to width characters (nothing when the text is that long).
void Pad(ZEST_String& text, unsigned long width)
{
    // The lengths are unsigned, so the comparison must come before the subtraction: a text of 35
    // characters and a width of 32 would otherwise ask for a huge run of blanks.
    const unsigned long length = text.CharCount();
    if (length < width)
        text += std::string(width - length, ' ').c_str();
}

// Returns the formatted message instead of printing it, so that Dump_line can append it to a line
// it is still building and padding.
ZEST_String Message(long id, const ZEST_Arg& a1 = ZEST_Arg())
{
    ZEST_String text;
    text.Format(id, a1);
    return text;
}

// A float as PRINT shows it: "%.1f" for a whole number, else "%f" without
// its trailing zeros.
std::string Float_text(double v)
{
    // The longest finite double takes 309 digits before the point, which with a sign and the
    // decimals still fits here.
    char buffer[512];
    if (std::isfinite(v) && v == std::trunc(v)) {
        std::snprintf(buffer, sizeof buffer, "%.1f", v);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%f", v);
    std::string text = buffer;
    // Whole numbers have left above, so zeros before the point are not at risk from them: 2.5 is
    // formatted as 2.500000 and cut back to 2.5. An infinity or a NaN has no zeros to lose.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    return text;
}

// Shows the free places first and then the capacity: a cache of 20 holding 5 prints 15 and 20. A
// null cache prints as 0 of 0.
void Print_cache(long id, const ZEKB_Cache* cache)
{
    const long capacity = cache ? cache->Capacity() : 0;
    const long held = cache ? cache->Count() : 0;
    zefl_printf(id, ZEST_Arg(capacity - held, "%d"), ZEST_Arg(capacity, "%d"));
}

// One variable's line (and its fields' below it) under the name it is
// listed by (null: its own); an argument of a call (argument_of: its frame,
// else -1) is listed as that call's.
void Dump_line(ZEKB_Var_c* var, long level, long argument_of, const ZEST_String* listed = nullptr);

}  // namespace

void ZEKB_Engine::Dump_variable_cb(ZESB_Element_c& entry)
{
    // A variable with a parent is a field of a structure. It is left out here because Dump_line
    // lists it below its structure, and it would otherwise appear twice.
    auto* var = static_cast<ZEKB_Var_c*>(entry.Data());
    if (var && !var->Parent()) {
        Entry e(entry);
        // The entry lives on this function's stack, so the array has to be given a clone and not
        // its address.
        g_collect->Insert(e, ZEAR_CLONE);
    }
}

// Unlike the variables' callback this one takes every element, without looking at its data.
void ZEKB_Engine::Dump_proc_cb(ZESB_Element_c& entry)
{
    Entry e(entry);
    g_collect->Insert(e, ZEAR_CLONE);
}

void ZEKB_Engine::Dump_stack()
{
    zefl_printf(ZEKB_MSG_SHOW_STACK_HEADER);
    // The stack pointer addresses the top value itself, hence the one added: on an empty stack it
    // lies one slot below the base and the depth comes out as 0.
    zefl_printf(ZEKB_MSG_SHOW_STACK_DEPTH,
                ZEST_Arg(static_cast<long>(zekb::g_state.m_arg_stack + 1 - zekb::g_state.m_base_stack), "%d"),
                ZEST_Arg(static_cast<long>(zekb::g_state.m_fp), "%d"));
    zefl_printf(ZEKB_MSG_SHOW_NEXT_ID, ZEST_Arg(zekb::g_state.m_next_id, "%d"));
    Print_cache(ZEKB_MSG_SHOW_INT_CACHE, zekb::g_state.m_int_cache);
    // The messages of the four caches have consecutive ids counted from the integer one, so the
    // order int, uint, float, string is tied to the message numbering.
    Print_cache(ZEKB_MSG_SHOW_INT_CACHE + 1, zekb::g_state.m_uint_cache);
    Print_cache(ZEKB_MSG_SHOW_INT_CACHE + 2, zekb::g_state.m_float_cache);
    Print_cache(ZEKB_MSG_SHOW_INT_CACHE + 3, zekb::g_state.m_string_cache);
    zefl_printf(ZEST_String("\n"));
    // Lists the innermost call first. With no call active the frame index is -1 and the loop
    // prints nothing.
    for (long f = zekb::g_state.m_fp; f >= 0; --f) {
        const rule* r = zekb::g_state.m_call_frames[f].rule_record;
        ZEST_String name;
        Get_procedure(f, name);
        zefl_printf(ZEKB_MSG_SHOW_FRAME_NAME, ZEST_Arg(name, "%-40s"));
        const bool is_rule = r && r->definition && r->definition->opcode == ZEKB_OP_RULE;
        zefl_printf(is_rule ? ZEKB_MSG_SHOW_FRAME_RULE : ZEKB_MSG_SHOW_FRAME_PROCEDURE);
        zefl_printf(ZEKB_MSG_SHOW_FRAME_LINE, ZEST_Arg(static_cast<unsigned long>(r ? r->line : 0), "%lu"));
    }
    zefl_printf(ZEKB_MSG_LINE_END);
}

void ZEKB_Engine::Dump_variables()
{
    ZEAR_Array entries;
    // The traversal callbacks find the array through this pointer, so it must be set before
    // Traverse is called.
    g_collect = &entries;
    zefl_printf(ZEKB_MSG_SHOW_VARIABLES_HEADER);
    zekb::Settle_procedure_name();
    zekb::g_state.m_variables->Traverse(Dump_variable_cb, nullptr);
    for (long fp = 0; fp <= zekb::g_state.m_fp; ++fp) {
        zekb::Box_arguments(fp);  // arguments held as numbers are listed as always
        const zekb_frame_s& f = zekb::g_state.m_call_frames[fp];
        for (short i = 0; i < f.arg_count; ++i) {
            // Only arguments whose bound field is 2 are listed, under the dummy name and with the
            // frame's index. That index later makes Dump_line name the call instead of the
            // variable's scope.
            if (f.arguments[i].bound == 2) {
                Entry e(f.arguments[i], fp);
                entries.Insert(e, ZEAR_CLONE);
            }
        }
    }
    // Sorting waits until both sources are collected, so that call arguments and table variables
    // appear in one run ordered by name.
    entries.Sort(Compare_names);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        auto* e = static_cast<Entry*>(entries.Element(i));
        Dump_line(static_cast<ZEKB_Var_c*>(e->Data()), 1, e->Frame(), e->Name());
    }
    zefl_printf(ZEKB_MSG_LINE_END);
}

// Lists one variable under its own name and by its own scope, as it is not tied to a call's
// argument.
void ZEKB_Engine::Dump_variable(ZEKB_Var_c* var, long level)
{
    Dump_line(var, level, -1);
}

namespace {

void Dump_line(ZEKB_Var_c* var, long level, long argument_of, const ZEST_String* listed)
{
    ZEST_String line(std::string(static_cast<std::size_t>(2 * level), ' ').c_str());
    line += listed ? *listed : var->Name();
    if (var->Array_elements() > 1)
        line += Message(ZEKB_MSG_SHOW_DIMENSION, ZEST_Arg(static_cast<unsigned long>(var->Array_elements()), "%u"));
    // Two blanks go in before the padding, so that a name reaching past the column still stands
    // apart from the type. At level 1 the name count gives 2 + 5 + 2 = 9 characters, filled up to
    // 32.
    line += "  ";
    Pad(line, 32);
    line += var->Is_typedef() ? "* " : "  ";
    line += Type_name(var->Datatype());
    // A field shows no scope of its own, since the line of the structure above it already gives
    // one.
    if (!var->Parent()) {
        Pad(line, 60);
        // An argument is the call's whatever the value's own scope (a string
        // or structure passed by reference is the caller's variable).
        ZEST_String rule_name;
        if (argument_of >= 0) {
            ZEKB_Engine::Get_procedure(argument_of, rule_name);
            line += Message(ZEKB_MSG_SHOW_ARGUMENT_OF, ZEST_Arg(rule_name));
        } else {
            switch (var->Scope()) {
            case ZEKB_SCOPE_GLOBAL:
                line += Message(var->Is_permanent() ? ZEKB_MSG_SHOW_PERMANENT : ZEKB_MSG_SHOW_GLOBAL);
                break;
            case ZEKB_SCOPE_LOCAL:
            case ZEKB_SCOPE_TEMP:
                // A negative frame index marks a variable that belongs to no call, so there is no
                // procedure whose name could be fetched.
                if (var->Fp() < 0) {
                    line += Message(ZEKB_MSG_SHOW_TOP_LEVEL);
                } else {
                    ZEKB_Engine::Get_procedure(var->Fp(), rule_name);
                    line += Message(ZEKB_MSG_SHOW_LOCAL_TO, ZEST_Arg(rule_name));
                }
                break;
            default: break;
            }
        }
    }
    zefl_printf(line);
    zefl_printf(ZEKB_MSG_LINE_END);
    // Fields are indented two blanks more per level, and a field that is itself a structure
    // repeats the step for its own fields.
    if (var->Datatype() == ZEKB_DT_STRUCT)
        for (long i = 0; i < var->Field_count(); ++i)
            Dump_line(var->Fields(i), level + 1, -1);
}

}  // namespace

void ZEKB_Engine::Dump_procs()
{
    ZEAR_Array entries;
    g_collect = &entries;
    zefl_printf(ZEKB_MSG_SHOW_RULES_HEADER);
    zekb::g_state.m_rules->Traverse(Dump_proc_cb, nullptr);
    entries.Sort(Compare_names);
    for (int32_t i = 0; i < entries.Count(); ++i) {
        auto* e = static_cast<Entry*>(entries.Element(i));
        const rule* r = static_cast<const rule*>(e->Data());
        // The record's own name is preferred. The name in the table serves when the record has
        // none.
        ZEST_String name = r->name ? *r->name : *e->Name();
        Pad(name, 40);
        zefl_printf(ZEKB_MSG_SHOW_RULE_NAME, ZEST_Arg(name));
        // Kind 7 gets one of the two procedure messages, and any other kind the rule message. A
        // record marked external whose function is still null is listed with address 0.
        if (r->kind == 7) {
            if (r->external || r->function) {
                char address[32];
                std::snprintf(address, sizeof address, "%lx",
                              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(r->function)));
                zefl_printf(ZEKB_MSG_SHOW_EXTERNAL, ZEST_Arg(address));
            } else {
                zefl_printf(ZEKB_MSG_SHOW_PROCEDURE);
            }
        } else {
            zefl_printf(ZEKB_MSG_SHOW_RULE);
        }
        zefl_printf(ZEKB_MSG_SHOW_STATUS, ZEST_Arg(Get_error_name(r->status)));
    }
    zefl_printf(ZEKB_MSG_LINE_END);
}

// Prints the element the variable currently stands on, and for a structure calls itself for each
// element of each field. Without the header only the bare values come out.
void ZEKB_Engine::Print_data(ZEKB_Var_c* var, long with_header, long level)
{
    const bool is_struct = var->Datatype() == ZEKB_DT_STRUCT;
    if (with_header) {
        const ZEST_String indent(std::string(static_cast<std::size_t>(2 * level), ' ').c_str());
        zefl_printf(ZEKB_MSG_SHOW_VALUE_NAME, ZEST_Arg(indent), ZEST_Arg(var->Name()));
        if (var->Array_elements() > 1)
            zefl_printf(ZEKB_MSG_SHOW_DIMENSION, ZEST_Arg(static_cast<unsigned long>(var->Element()), "%u"));
        // A structure's header ends its line because the fields follow on lines of their own,
        // while a simple value continues on the same line.
        zefl_printf(is_struct ? ZEKB_MSG_LINE_END : ZEKB_MSG_SHOW_VALUE_IS);
    }
    ZEST_String text;
    char buffer[64];
    switch (var->Datatype()) {
    case ZEKB_DT_INT: zefl_printf(ZEST_String("%1"), ZEST_Arg(var->Int(), "%ld")); break;
    case ZEKB_DT_UINT: zefl_printf(ZEST_String("%1"), ZEST_Arg(var->Uint(), "%lu")); break;
    // The temporary string lives until the whole call has ended, so the pointer into it stays
    // valid while the line is printed.
    case ZEKB_DT_FLOAT: zefl_printf(ZEST_String("%1"), ZEST_Arg(Float_text(var->Float()).c_str())); break;
    case ZEKB_DT_HANDLE:
        std::snprintf(buffer, sizeof buffer, "%lu",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(var->Handle())));
        zefl_printf(ZEST_String("%1"), ZEST_Arg(buffer));
        break;
    case ZEKB_DT_DATE:
    case ZEKB_DT_STRING:
    case ZEKB_DT_ROWID: zefl_printf(ZEST_String("%1"), ZEST_Arg(var->String(text))); break;
    case ZEKB_DT_STRUCT:
        for (long i = 0; i < var->Field_count(); ++i) {
            ZEKB_Var_c* field = var->Fields(i);
            for (long e = 0; e < field->Array_elements(); ++e) {
                // Selecting the element comes first and the data pointer is then set for it,
                // before the recursive call reads the value. Afterwards the field stays on its
                // last element: one of 3 elements is left at index 2.
                field->Element(e);
                field->Set_data_pointer();
                Print_data(field, with_header, level + 1);
            }
        }
        break;
    }
    if (with_header && !is_struct)
        zefl_printf(ZEKB_MSG_SHOW_VALUE_END);
}

void ZEKB_Engine::Examine(zepr_tree* expression)
{
    // Execute leaves the expression's value on the argument stack and Pop_arg takes it off. From
    // there on this function must release the temporary, on the normal path as well as when
    // printing throws.
    Execute(expression);
    ZEKB_Var_c* value = Pop_arg();
    try {
        Print_data(value, 1, 0);
    } catch (...) {
        value->Deallocate_tmp();
        throw;
    }
    value->Deallocate_tmp();
    ZEMM_Message::DumpMessages();
}

void ZEKB_Engine::Dump(FILE* file, long stack_only)
{
    // Without a live handle the tables and caches the listings read do not exist.
    if (zekb::g_state.m_engine_running <= 0)
        return;
    // The previous destination is put back on both ways out. Otherwise later output would go on
    // into the caller's file, which may be closed by then.
    FILE* previous = zefl_set_dump(file);
    try {
        zefl_printf(ZEKB_MSG_SHOW_DUMP_HEADER);
        Dump_stack();
        if (stack_only == 0) {
            Dump_packages();
            Dump_procs();
            Dump_variables();
        }
        zefl_printf(ZEKB_MSG_LINE_END);
    } catch (...) {
        zefl_set_dump(previous);
        throw;
    }
    zefl_set_dump(previous);
}

// Declarations and type definitions: a declaration statement becomes
// variables (scalars, arrays, structures, variables of a defined type) and a
// TYPEDEF a type entry in the variable table; #DEFINE and ENUM make GLOBAL
// constants. The variable constructors enter the objects into the table and
// reject duplicate names (8014, 8013) and sizes above 65000 (8042); a size
// of 0 or below makes one element.
//
// Declarators before a failing one stay declared; the failing one leaves
// nothing behind.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"

using zekb::Eval;
using zekb::Held;

namespace {

// The type a declaration names: a built-in type code, or a type entry.
struct Declared_type {
    zekb_dt_e code = ZEKB_DT_INT;
    ZEKB_Var_c* entry = nullptr;  // a defined type, else null
};

Declared_type Resolve_type(zepr_tree* type)
{
    Declared_type t;
    if (type->IsLeaf()) {
        const ZEST_String& name = *type->string_value;
        t.entry = ZEKB_Engine::Locate_typedef(name);
        if (!t.entry) {
            ZEST_String procedure;
            if (zekb::g_state.m_proc_name)
                procedure = zekb::Procedure_name()->String();
            zekb::Fail(ZEKB_MSG_NO_TYPEDEF, name, procedure);
        }
        t.code = t.entry->Datatype();
        return t;
    }
    switch (type->opcode) {
    case ZEKB_OP_STRUCT: t.code = ZEKB_DT_STRUCT; break;
    case ZEKB_OP_INT_TYPE: t.code = ZEKB_DT_INT; break;
    case ZEKB_OP_UINT_TYPE: t.code = ZEKB_DT_UINT; break;
    case ZEKB_OP_HANDLE_TYPE: t.code = ZEKB_DT_HANDLE; break;
    case ZEKB_OP_FLOAT_TYPE: t.code = ZEKB_DT_FLOAT; break;
    case ZEKB_OP_STRING_TYPE: t.code = ZEKB_DT_STRING; break;
    case ZEKB_OP_DATE_TYPE: t.code = ZEKB_DT_DATE; break;
    default: t.code = ZEKB_DT_ROWID; break;
    }
    return t;
}

// The number of elements a declarator's size asks for; 0 or below makes one
// element (the variable constructors take care of that). A numeric literal
// holds the unsigned 32-bit value that was written, so a literal above
// 2147483647 (which an int reads as negative) and an unsigned value of that
// size are sizes beyond the limit, not negative ones; a negative size written
// as one (-3, an expression) is negative.
long Declared_size(zepr_tree* size)
{
    if (size->IsLeaf() && size->count == ZEPR_LEAF_INT)
        return static_cast<long>(static_cast<uint32_t>(size->int_value));
    Held value(Eval(size));
    if (value->Datatype() == ZEKB_DT_UINT)
        return static_cast<long>(static_cast<uint32_t>(value->Uint()));
    return static_cast<long>(value->Int());
}

const ZEST_String& Declarator_name(zepr_tree* declarator)
{
    const ZEST_String& name = *declarator->Child(0)->string_value;
    if (name.CharCount() > zekb::kMaxNameLength)
        zekb::Fail(ZEKB_MSG_NAME_LENGTH, name);
    return name;
}

// Whether name is a word of the language that can begin an expression or a
// statement: the parser takes such a word as itself wherever it can begin
// what follows, so a variable of that name could be declared but never read
// or assigned.
bool Is_reserved_word(const ZEST_String& name)
{
    const zepr_grammar& g = ZEKB_RuleParser::Tables();
    std::string upper(name.View());
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const int32_t word = zepr_keyword(g, upper.c_str(), static_cast<int32_t>(upper.size()));
    if (word == 0)
        return false;
    // The words that begin an expression or a statement, once.
    static const std::vector<bool> beginning = [&g] {
        std::vector<bool> words(static_cast<std::size_t>(g.NT) + 1, false);
        for (int32_t x = g.NT1; x <= g.NSY; ++x) {
            if (std::strcmp(g.V[x], "expr") != 0 && std::strcmp(g.V[x], "exec-statements") != 0)
                continue;
            for (int32_t j = g.Terminal_heads_index[x - g.NT1]; j < g.Terminal_heads_index[x - g.NT1 + 1]; ++j)
                words[g.Terminal_heads[j]] = true;
        }
        return words;
    }();
    return beginning[static_cast<std::size_t>(word)];
}

// A type entry (TYPEDEF) of the class of code.
ZEKB_Var_c* New_type_entry(zekb_dt_e code, ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope,
                           long elements)
{
    switch (code) {
    case ZEKB_DT_INT: return new ZEKB_Int_c(parent, name, scope, elements, 1);
    case ZEKB_DT_UINT: return new ZEKB_Uint_c(parent, name, scope, elements, 1);
    case ZEKB_DT_FLOAT: return new ZEKB_Float_c(parent, name, scope, elements, 1);
    case ZEKB_DT_DATE: return new ZEKB_Date_c(parent, name, scope, elements, 1);
    case ZEKB_DT_HANDLE: return new ZEKB_Handle_c(parent, name, scope, elements, 1);
    case ZEKB_DT_STRING: return new ZEKB_Str_c(parent, name, scope, elements, 1);
    case ZEKB_DT_ROWID: return new ZEKB_RowId_c(parent, name, scope, elements, 1);
    default: return new ZEKB_Struct_c(parent, name, scope, elements, 1);
    }
}

// Destroys a variable made by a declaration that then failed; a member goes
// with its outermost structure instead.
struct Made_variable {
    ZEKB_Var_c* variable = nullptr;
    ZEKB_Var_c* parent = nullptr;
    ~Made_variable()
    {
        if (variable && !parent)
            delete variable;
    }
    ZEKB_Var_c* Keep()
    {
        ZEKB_Var_c* v = variable;
        variable = nullptr;
        return v;
    }
};

}  // namespace

class ZEKB_Declarations : public ZEKB_Engine {
public:
    static void Members(zepr_tree* structure, ZEKB_Var_c* owner)
    {
        for (unsigned i = 1; i < structure->count; ++i)
            Declare_variable(structure->Child(i), owner, ZEKB_SCOPE_LOCAL);
    }
};

void ZEKB_Engine::Declare_variable(zepr_tree* node, ZEKB_Var_c* parent, zekb_scope_t scope)
{
    zepr_tree* type = node->Child(0);
    const Declared_type t = Resolve_type(type);
    for (unsigned d = 1; d < node->count; ++d) {
        zepr_tree* declarator = node->Child(d);
        const ZEST_String& name = Declarator_name(declarator);
        if (!parent && Is_reserved_word(name)) {
            ZEST_String procedure;
            if (zekb::g_state.m_proc_name)
                procedure = zekb::Procedure_name()->String();
            zekb::Fail(ZEKB_MSG_RESERVED_NAME, name, procedure);
        }
        long size = 1;
        bool size_written = false;
        Held initial;
        if (declarator->count > 1) {
            zepr_tree* extra = declarator->Child(1);
            if (extra->opcode == ZEKB_OP_INITIAL_VALUE) {
                if (t.code == ZEKB_DT_STRUCT)
                    zekb::Fail(ZEKB_MSG_INITIAL_VALUE, "structure", name);
                initial.Take(Eval(extra->Child(0)));
            } else {
                size = Declared_size(extra);
                size_written = true;
            }
        }
        Made_variable made;
        made.parent = parent;
        if (t.entry) {
            // A field of the structure type being defined (or of one that
            // encloses it): the type is not complete yet, and copying it
            // into itself would never end.
            for (const ZEKB_Var_c* p = parent; p; p = p->Parent()) {
                if (p == t.entry) {
                    ZEST_String procedure;
                    if (zekb::g_state.m_proc_name)
                        procedure = zekb::Procedure_name()->String();
                    zekb::Fail(ZEKB_MSG_NO_TYPEDEF, *type->string_value, procedure);
                }
            }
            if (size_written && t.entry->Array_elements() > 1)
                zekb::Fail(ZEKB_MSG_ARRAY_TYPE, name);
            if (!size_written)
                size = t.entry->Array_elements();
            made.variable = Duplicate_variable(t.entry, parent, name, scope, size, 0);
            made.variable->Subtype(t.entry->Subtype());
        } else {
            made.variable = Alloc_var(parent, name, scope, t.code, size);
            if (t.code == ZEKB_DT_STRUCT) {
                made.variable->Subtype(made.variable->Id());
                ZEKB_Declarations::Members(type, made.variable);
            }
        }
        if (initial.Get())
            made.variable->Set(initial.Get());
        made.Keep();
    }
}

void ZEKB_Engine::Declare_typedef(zepr_tree* node, ZEKB_Var_c* parent, zekb_scope_t scope)
{
    zepr_tree* type = node->Child(0);
    const Declared_type t = Resolve_type(type);
    zepr_tree* declarator = node->Child(1);
    const ZEST_String& name = Declarator_name(declarator);
    int32_t size = 1;
    if (declarator->count > 1)
        ZEPR_TreeOps::Get_leaf(declarator->Child(1), &size);
    if (size < 0)
        zekb::Fail(ZEKB_MSG_RANGE, ZEKB_MAX_ELEMENTS);
    Made_variable made;
    made.parent = parent;
    made.variable = New_type_entry(t.code, parent, name, scope, size);
    if (t.code == ZEKB_DT_STRUCT) {
        if (t.entry) {
            made.variable->Subtype(t.entry->Subtype());
            t.entry->Duplicate_elements(made.variable, 0);
        } else {
            made.variable->Subtype(made.variable->Id());
            ZEKB_Declarations::Members(type, made.variable);
        }
    }
    made.Keep();
}

// ---------------------------------------------------------------------------
// #DEFINE and ENUM

void zekb::Define_constant(zepr_tree* node)
{
    const ZEST_String& name = *node->Child(0)->string_value;
    Held value;
    if (node->count > 1)
        value.Take(Eval(node->Child(1)));
    const zekb_dt_e type = value.Get() ? value->Datatype() : ZEKB_DT_INT;
    Made_variable made;
    made.variable = ZEKB_Engine::Alloc_var(nullptr, name, ZEKB_SCOPE_GLOBAL, type, 1);
    if (value.Get())
        made.variable->Set(value.Get());
    made.Keep();
}

void zekb::Define_enumeration(zepr_tree* node)
{
    long counter = 0;
    for (unsigned i = 0; i < node->count; ++i) {
        zepr_tree* enumerator = node->Child(i);
        if (enumerator->opcode != ZEKB_OP_DEFINE_CONSTANT)
            continue;  // the name after the braces declares nothing
        if (enumerator->count > 1)
            counter = ZEKB_Engine::Integer(enumerator->Child(1));
        ZEKB_Var_c* v =
            ZEKB_Engine::Alloc_var(nullptr, *enumerator->Child(0)->string_value, ZEKB_SCOPE_GLOBAL, ZEKB_DT_INT, 1);
        v->Set(counter);
        counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    }
}

// The statement interpreter as far as the engine's state, the optimizer and
// the declaration interface need it: statement lists and wrappers, blocks,
// literals, variable references with subscripts and fields, assignment, the
// four arithmetic operators, negation, comparisons, #DEFINE, ON EXIT and rule
// definitions. The remaining opcodes raise 7031 naming the opcode.
//
// Also the text entry points Execute_buffer, Execute_file and Execute_rules,
// which run rule text through a rule parser and this interpreter.
#include <cstdint>
#include <string>

#include "zekb_engine.h"
#include "zekb_internal.h"
#include "zekb_parser.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"

namespace {

// Owns a popped operand until the end of the scope, then releases it.
class Operand {
public:
    explicit Operand(ZEKB_Var_c* v) : m_v(v) {}
    ~Operand()
    {
        if (m_v)
            m_v->Deallocate_tmp();
    }
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
    ZEKB_Var_c* operator->() const { return m_v; }
    ZEKB_Var_c* Get() const { return m_v; }
    // Gives the operand up without releasing it.
    ZEKB_Var_c* Release()
    {
        ZEKB_Var_c* v = m_v;
        m_v = nullptr;
        return v;
    }

private:
    ZEKB_Var_c* m_v;
};

ZEKB_Var_c* Evaluate(zepr_tree* node)
{
    ZEKB_Engine::Execute(node);
    return ZEKB_Engine::Pop_arg();
}

// The variable a reference node (opcode 89) names, positioned on the
// selected elements.
ZEKB_Var_c* Reference(zepr_tree* node)
{
    ZEKB_Var_c* var = nullptr;
    unsigned i = 0;
    while (i < node->count) {
        zepr_tree* name = node->Child(i++);
        if (!name->IsLeaf() || name->count != ZEPR_LEAF_STRING)
            continue;
        ZEKB_Var_c* found = ZEKB_Engine::Locate_variable(*name->string_value, var);
        if (!found) {
            ZEST_String full;
            ZEKB_Var_c::Full_name(var, *name->string_value, full);
            zekb::Fail(ZEKB_MSG_NO_VARIABLE, full, zekb::Rule_name());
        }
        found->Element(0);
        if (i < node->count && node->Child(i)->opcode == 219) {
            Operand index(Evaluate(node->Child(i++)->Child(0)));
            found->Element(index->Int());
        }
        var = found;
    }
    return var;
}

void Assign(zepr_tree* node)
{
    Operand value(Evaluate(node->Child(1)));
    ZEKB_Var_c* target = Reference(node->Child(0));
    if (target != value.Get()) {
        target->Set(value.Get());
        return;
    }
    // The value is another element of the target itself: an alias keeps
    // the target's position while the value is evaluated again.
    Operand alias(target->Alias());
    value.Release();
    Operand again(Evaluate(node->Child(1)));
    alias->Set(again.Get());
}

void Arithmetic(zepr_tree* node)
{
    ZEKB_Var_c* left = Evaluate(node->Child(0));
    if (!(left->Is_float() && left->Is_temp())) {
        Operand operand(left);
        left = ZEKB_Engine::Alloc_tmp_float();
        try {
            left->Set(operand.Get());
        } catch (...) {
            left->Deallocate_tmp();
            throw;
        }
    }
    Operand result(left);
    ZEKB_Engine::Execute(node->Child(1));
    ZEKB_Var_c* right = ZEKB_Engine::Get_arg();
    switch (node->opcode) {
    case 111: left->Add(right); break;
    case 112: left->Subtract(right); break;
    case 122: left->Multiply(right); break;
    default:
        try {
            left->Divide(right);
        } catch (const ZEEX_Exception&) {
            zekb::Fail(ZEKB_MSG_DIVISION);
        }
        break;
    }
    ZEKB_Engine::Put_arg(result.Release());
    right->Deallocate_tmp();
}

void Negate(zepr_tree* node)
{
    ZEKB_Engine::Execute(node->Child(0));
    ZEKB_Var_c* value = ZEKB_Engine::Get_arg();
    if (!value->Is_temp()) {
        value = ZEKB_Engine::Alloc_tmp_var(value);
        if (!value)
            ZEKB_Engine::Get_arg()->Invalid();
        ZEKB_Engine::Put_arg(value);
    }
    value->Multiply(-1L);
}

void Compare(zepr_tree* node)
{
    Operand left(Evaluate(node->Child(0)));
    ZEKB_Engine::Execute(node->Child(1));
    ZEKB_Var_c* right = ZEKB_Engine::Get_arg();
    ZEKB_Var_c* answer = nullptr;
    switch (node->opcode) {
    case 116: answer = left->Equ(right); break;
    case 117: answer = left->Neq(right); break;
    case 118: answer = left->Gtr(right); break;
    case 119: answer = left->Lss(right); break;
    case 120: answer = left->Geq(right); break;
    default: answer = left->Leq(right); break;
    }
    ZEKB_Engine::Put_arg(answer);
    right->Deallocate_tmp();
}

void Define(zepr_tree* node)
{
    const ZEST_String& name = *node->Child(0)->string_value;
    Operand value(node->count > 1 ? Evaluate(node->Child(1)) : nullptr);
    const zekb_dt_e type = value.Get() ? value->Datatype() : ZEKB_DT_INT;
    ZEKB_Var_c* v = ZEKB_Engine::Alloc_var(nullptr, name, ZEKB_SCOPE_GLOBAL, type, 1);
    if (value.Get())
        v->Set(value.Get());
}

void Push_leaf(zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT: ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_int(static_cast<long>(leaf->int_value))); break;
    case ZEPR_LEAF_FLOAT: ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_float(leaf->float_value)); break;
    case ZEPR_LEAF_STRING: ZEKB_Engine::Push_arg(ZEKB_Engine::Alloc_tmp_string(*leaf->string_value)); break;
    default: break;
    }
}

void Run_statement(void*, zepr_tree* tree)
{
    ZEKB_Engine::Execute(tree);
}

class Parse_list_entry {
public:
    explicit Parse_list_entry(ZEPR_Parser& parser) : m_parser(parser)
    {
        ZEKB_Engine::m_parse_list.Append(&parser, ZELI_REFERENCE);
    }
    ~Parse_list_entry() { ZEKB_Engine::m_parse_list.Delete(&m_parser); }
    Parse_list_entry(const Parse_list_entry&) = delete;
    Parse_list_entry& operator=(const Parse_list_entry&) = delete;

private:
    ZEPR_Parser& m_parser;
};

}  // namespace

// The parser runs in a class derived from the engine so that it may apply
// the protected lexical conventions.
class ZEKB_Text_runner : public ZEKB_Engine {
public:
    static void Run(zepr_src_enum source, const ZEST_String& input, zepr_interp_cb interp, void* data)
    {
        ZEKB_Engine handle;
        ZEKB_RuleParser parser(source);
        Setup_grammar(parser);
        if (source == ZEPR_SRC_BUFFER)
            parser.Input_buffer(input);
        else
            parser.Input_file(input);
        parser.Interp_cb(interp);
        parser.Data(data);
        Parse_list_entry listed(parser);
        parser.Parse();
    }
};

void ZEKB_Engine::Execute_buffer(const ZEST_String& text)
{
    ZEKB_Text_runner::Run(ZEPR_SRC_BUFFER, text, Run_statement, nullptr);
}

void ZEKB_Engine::Execute_file(const ZEST_String& file)
{
    ZEKB_Text_runner::Run(ZEPR_SRC_FILE, file, Run_statement, nullptr);
}

void ZEKB_Engine::Execute_rules()
{
    ZEKB_Engine handle;
    ZEST_String file;
    ZEST_String command;
    zeut_getenv(ZEST_String("kb_rule_bootstrap_file"), file);
    zeut_getenv(ZEST_String("kb_rule_bootstrap_command"), command);
    Load_rules(file, ZEST_String("*::*"));
    Execute_buffer(command);
}

// ---------------------------------------------------------------------------
// The interpreter

void ZEKB_Engine::Execute(zepr_tree* tree)
{
    while (tree) {
        if (tree->IsLeaf()) {
            Push_leaf(tree);
            return;
        }
        const int32_t op = tree->opcode;
        switch (op) {
        case 1:
            if (m_ctrl_c_pressed) {
                ZEMM_Message::InitSignal(ZEEX_CANCELLED);
                throw ZEEX_Warning(ZEEX_CANCELLED);
            }
            for (unsigned i = 0; i < tree->count; ++i)
                Execute(tree->Child(i));
            return;
        case 2:
            tree = tree->Child(0);
            continue;
        case 93:
            for (unsigned i = 0; i < tree->count; ++i)
                Execute(tree->Child(i));
            return;
        case 3:
        case 9:
            return;
        case 4: {
            // The rule table takes the definition.
            zepr_tree* definition = tree->Child(0);
            tree->count = 0;
            tree->Child(0) = nullptr;
            Load_rule(definition, ZEST_String("*::*"));
            return;
        }
        case 32: {
            zepr_tree* copy = nullptr;
            ZEPR_TreeOps::Copy_tree(&copy, tree->Child(0));
            ZEPR_TreeOps::Release_tree(m_exit);
            m_exit = copy;
            return;
        }
        case 55:
            Define(tree);
            return;
        case 62: Push_arg(m_success); return;
        case 63: Push_arg(m_error); return;
        case 64: Push_arg(m_end_of_data); return;
        case 65: Push_arg(m_no_action); return;
        case 89:
            Push_arg(Reference(tree));
            return;
        case 100:
            Assign(tree);
            return;
        case 111:
        case 112:
        case 122:
        case 123:
            Arithmetic(tree);
            return;
        case 116:
        case 117:
        case 118:
        case 119:
        case 120:
        case 121:
            Compare(tree);
            return;
        case 129:
            Negate(tree);
            return;
        case 187:
            m_optimize_source = 1;
            return;
        case 188:
            m_optimize_source = 0;
            return;
        default:
            if (op > 223)
                return;
            zekb::Fail(ZEKB_MSG_ABORT, ZEST_String(("statement kind " + std::to_string(op) +
                                                    " is not available").c_str()));
        }
    }
}

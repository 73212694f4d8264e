// The intrinsics of the rule language that are not text functions: RELEASE
// and #UNDEFINE, SLEEP, the bitwise operators and their assignments,
// GETENV, SHELL, MIN and MAX, EXISTS, PROCEDURE_EXISTS and SET VERIFY, and
// the interpreter's dispatch of every intrinsic it hands on (Intrinsic).
// Arguments are evaluated and released as in the text intrinsics
// (zekb_text.cpp).
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "zedt_date.h"
#include "zefl_file.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zemm_message.h"
#include "zepr_parser.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zeut_utility.h"

namespace {

// The engine's own variables, which the engine keeps pointers to or which
// its callers rely on: never released by a rule.
constexpr std::string_view kEngineVariables[] = {
    "procedure_name", "true",      "TRUE",      "false",   "FALSE",        "success",      "error",
    "end_of_data",    "no_action", "not_found", "missing", "wip_interval", "gl_master_id",
};

bool Is_engine_variable(const ZEKB_Var_c* v)
{
    if (!v->Is_permanent() || v->Parent())
        return false;
    for (std::string_view name : kEngineVariables)
        if (v->Name().View() == name)
            return true;
    return false;
}

// Nonzero when v is bound to an argument of a running call.
bool Is_call_argument(const ZEKB_Var_c* v)
{
    for (long fp = zekb::g_state.m_fp; fp >= 0; --fp) {
        const zekb_frame_s& frame = zekb::g_state.m_call_frames[fp];
        for (short i = 0; i < frame.arg_count; ++i)
            if (frame.arguments && frame.arguments[i].variable == v)
                return true;
    }
    return false;
}

}  // namespace

void ZEKB_Engine::Release(zepr_tree* node)
{
    ZEST_String name;
    ZEPR_TreeOps::Get_leaf(node->Child(0), name);
    if (node->opcode == ZEKB_OP_RELEASE_TYPEDEF) {
        ZEKB_Var_c* type = Locate_typedef(name);
        if (!type)
            zekb::Fail(ZEKB_MSG_NO_TYPEDEF, name, zekb::Rule_name());
        delete type;
        return;
    }
    ZEKB_Var_c* variable = Locate_variable(name, nullptr);
    if (!variable)
        zekb::Fail(ZEKB_MSG_NO_VARIABLE, name, zekb::Rule_name());
    if (Is_engine_variable(variable) || Is_call_argument(variable))
        zekb::Fail(ZEKB_MSG_NOT_RELEASABLE, name, zekb::Rule_name());
    // The destructor takes it out of the table and out of the call frame's
    // locals, so that the end of the call does not release it again.
    delete variable;
}

void ZEKB_Engine::Sleep(zepr_tree* node)
{
    // Held: a conversion that fails on the value leaves it to the holder.
    zekb::Held value(zekb::Eval(node->Child(0)));
    zekb::Sleep(value->Int());
    // The argument itself is the result.
    value.Push();
}

// | & ^ and their assignment forms. The operands are held (zekb::Held), so
// that a conversion that fails on one of them (a float beyond 32 bits)
// leaves nothing behind.
void ZEKB_Engine::Bit_operation(zepr_tree* node)
{
    zekb::Held result(Temp_var(ZEKB_DT_UINT));
    // The right operand first.
    {
        zekb::Held right(zekb::Eval(node->Child(1)));
        result->Set(right.Get());
    }
    const uint32_t b = static_cast<uint32_t>(result->Uint());
    zekb::Held left(zekb::Eval(node->Child(0)));
    result->Set(left.Get());
    const uint32_t a = static_cast<uint32_t>(result->Uint());
    uint32_t value = 0;
    switch (node->opcode) {
    case ZEKB_OP_BIT_OR:
    case ZEKB_OP_OR_ASSIGN: value = a | b; break;
    case ZEKB_OP_BIT_AND:
    case ZEKB_OP_AND_ASSIGN: value = a & b; break;
    default:  // 135, 110
        value = a ^ b;
        break;
    }
    result->Set(static_cast<unsigned long>(value));
    if (node->opcode == ZEKB_OP_BIT_AND || node->opcode == ZEKB_OP_BIT_OR || node->opcode == ZEKB_OP_BIT_XOR) {
        left.Drop();
        result.Push();
        return;
    }
    // The assignment forms store into the variable, converted to its type.
    left->Set(result.Get());
}

// The settings and the environment are the process's own: a restricted
// script (text from outside) reads none of them.
void ZEKB_Engine::Getenv(zepr_tree* node)
{
    Check_restricted("GETENV");
    zekb::Held name(zekb::Eval(node->Child(0)));
    ZEST_String setting;
    setting = name->String();
    ZEST_String value;
    zeut_getenv(setting, value);
    ZEKB_Var_c* result = Temp_string(value);
    name.Drop();
    Push_arg(result);
}

void ZEKB_Engine::Shell(zepr_tree* node)
{
    Check_restricted("SHELL");
    if (node->count == 0)
        return;
    ZEST_String command;
    {
        zekb::Held value(zekb::Eval(node->Child(0)));
        ZEST_String buffer;
        command = value->String(buffer);
    }
    // The command runs without a shell; a non-zero exit status fails the
    // statement.
    const int32_t status = zefl_spawn(command);
    if (status != 0)
        zekb::Fail(ZEKB_MSG_COMMAND_STATUS, command, static_cast<long>(status));
}

namespace {

bool Is_number_type(zekb_dt_e type)
{
    return type == ZEKB_DT_INT || type == ZEKB_DT_UINT || type == ZEKB_DT_FLOAT;
}

// The wider of two number types: int, then uint, then float.
zekb_dt_e Wider(zekb_dt_e a, zekb_dt_e b)
{
    if (a == ZEKB_DT_FLOAT || b == ZEKB_DT_FLOAT)
        return ZEKB_DT_FLOAT;
    return a == ZEKB_DT_UINT || b == ZEKB_DT_UINT ? ZEKB_DT_UINT : ZEKB_DT_INT;
}

}  // namespace

// MIN and MAX of numbers compare the values themselves (a double holds
// every int, uint and float exactly) and answer in the widest type of the
// numeric arguments, so that the answer is always one of the arguments:
// MAX(1, 1.5) is 1.50, not 1. A negative int that wins beside a uint stays
// an int (a uint cannot hold it). Another argument (a text) is read with
// the first argument's accessor. Texts, dates, handles and row ids take the
// first argument's type.
void ZEKB_Engine::Min_max(zepr_tree* node)
{
    const bool max = node->opcode == ZEKB_OP_MAX;
    zekb::Held result;
    zekb_dt_e type = ZEKB_DT_INT;
    zekb_dt_e first_type = ZEKB_DT_INT;
    double number_best = 0.0;
    for (unsigned i = 0; i < node->count; ++i) {
        zekb::Held value(zekb::Eval(node->Child(i)));
        const bool first = i == 0;
        if (first) {
            type = first_type = value->Datatype();
            if (type == ZEKB_DT_STRUCT) {
                value->Invalid();
            }
            if (!Is_number_type(type))
                result.Take(Temp_var(type));
        }
        if (Is_number_type(first_type)) {
            const zekb_dt_e own = value->Datatype();
            const zekb_dt_e reader = Is_number_type(own) ? own : first_type;
            double x = 0.0;
            switch (reader) {
            case ZEKB_DT_INT: x = static_cast<double>(value->Int()); break;
            case ZEKB_DT_UINT: x = static_cast<double>(value->Uint()); break;
            default: x = value->Float(); break;
            }
            if (Is_number_type(own))
                type = Wider(type, own);
            if (first || (max ? x > number_best : x < number_best))
                number_best = x;
            continue;
        }
        switch (type) {
        case ZEKB_DT_STRING: {
            const ZEST_String& x = value->String();
            const std::string_view best = result->String().View();
            if (first || (max ? x.View() > best : x.View() < best))
                result->Set(x);
            break;
        }
        case ZEKB_DT_DATE: {
            const ZEDT_Date& x = value->Date();
            const std::time_t best = result->Date().Time();
            if (first || (max ? x.Time() > best : x.Time() < best))
                result->Set(x);
            break;
        }
        default:
            // Handles and row ids have no order: the first value is the
            // result.
            if (first)
                result->Set(value.Get());
            break;
        }
    }
    if (Is_number_type(first_type)) {
        if (type == ZEKB_DT_UINT && number_best < 0)
            type = ZEKB_DT_INT;
        result.Take(Temp_var(type));
        switch (type) {
        case ZEKB_DT_INT: result->Set(static_cast<long>(number_best)); break;
        case ZEKB_DT_UINT: result->Set(static_cast<unsigned long>(number_best)); break;
        default: result->Set(number_best); break;
        }
    }
    Push_arg(result.Give());
}

void ZEKB_Engine::Variable_exists(zepr_tree* node)
{
    ZEKB_Var_c* answer = zekb::g_state.m_false;
    // The messages of a failed reference are dropped; those pending before
    // stay.
    const long depth = Arg_count();
    {
        ZEMM_DiscardScope scope;
        try {
            zekb::Held value(zekb::Eval(node->Child(0)));
            answer = zekb::g_state.m_true;
        } catch (const ZEEX_Exception&) {
            // Whatever the failed reference left on the operand stack is
            // dropped (not released: a failed accessor has released it).
            while (Arg_count() > depth)
                Pop_arg();
        }
    }
    Push_arg(answer);
}

void ZEKB_Engine::Procedure_exists(zepr_tree* node)
{
    ZEST_String name;
    Extract_rule_name(name, node->Child(0));
    Push_arg(zekb::g_state.m_rules->Find(0, 0, name) ? zekb::g_state.m_true : zekb::g_state.m_false);
}

void ZEKB_Engine::Cli_verify(long on)
{
    for (int32_t i = 0; i < zekb::g_state.m_parse_list.Count(); ++i) {
        auto* parser = static_cast<ZEPR_Parser*>(zekb::g_state.m_parse_list[i]);
        if (!parser)
            continue;
        if (on)
            parser->Set_verify();
        else
            parser->Set_noverify();
    }
}

// The intrinsics that the interpreter hands on, by opcode.
void ZEKB_Engine::Intrinsic(zepr_tree* node)
{
    switch (node->opcode) {
    case ZEKB_OP_COMPILE: Compile(zekb::Text_of_child(node, 0), zekb::Text_of_child(node, 1)); return;
    case ZEKB_OP_TOKENIZE: Tokenize(node); return;
    case ZEKB_OP_SLEEP: Sleep(node); return;
    case ZEKB_OP_MESSAGE:
    case ZEKB_OP_PRINTF:
    case ZEKB_OP_SPRINTF: Printf_emul(node); return;
    case ZEKB_OP_RELEASE_VARIABLE:
    case ZEKB_OP_RELEASE_TYPEDEF: Release(node); return;
    case ZEKB_OP_SHELL: Shell(node); return;
    case ZEKB_OP_OR_ASSIGN:
    case ZEKB_OP_AND_ASSIGN:
    case ZEKB_OP_XOR_ASSIGN:
    case ZEKB_OP_BIT_AND:
    case ZEKB_OP_BIT_OR:
    case ZEKB_OP_BIT_XOR: Bit_operation(node); return;
    case ZEKB_OP_GET_STRING: Get_string(node); return;
    case ZEKB_OP_MIN:
    case ZEKB_OP_MAX: Min_max(node); return;
    case ZEKB_OP_FORMAT_DATE: Format_date(node); return;
    case ZEKB_OP_EXISTS: Variable_exists(node); return;
    case ZEKB_OP_PROCEDURE_EXISTS: Procedure_exists(node); return;
    case ZEKB_OP_SUBSTR: Substring(node); return;
    case ZEKB_OP_LOCATE: Locate(node); return;
    case ZEKB_OP_GET_TEXT: Get_text(node); return;
    case ZEKB_OP_GETENV: Getenv(node); return;
    case ZEKB_OP_SET_VERIFY: Cli_verify(1); return;
    case ZEKB_OP_SET_NOVERIFY: Cli_verify(0); return;
    default: {
        const std::string text = "statement kind " + std::to_string(node->opcode) + " is not available";
        zekb::Fail(ZEKB_MSG_ABORT, text.c_str());
    }
    }
}

// The records of the rule engine's tables and stacks: `rule`, one rule,
// procedure or external procedure of the rule table; zekb_frame_s, the call
// frame of one running rule call; zekb_frame_arg_s, one actual argument bound
// to a frame. The engine (zekb_engine.h) owns the arrays that hold them.
#pragma once

#include <cstdint>

class ZEST_String;
class ZEKB_Var_c;
class ZEKB_Link;
struct zepr_tree;
struct zekb_depends_s;
namespace zekb {
class Program;
}

// The entry point of an external procedure of a package library.
using zekb_extern_fn = void (*)(ZEKB_Link& link);

// One record of the rule table "RULES", keyed by (0, 0, full name).
struct rule {
    int32_t status = 2;  // status of the last call; no_action (2) after loading
    int32_t line = 0;  // line of the last call
    int32_t active_calls = 0;  // calls of this rule in progress
    zepr_tree* definition = nullptr;  // the RULE (6) or PROCEDURE (7) node; owned
    zekb_extern_fn function = nullptr;  // external procedure's entry, else null
    zekb_depends_s* depends = nullptr;  // dependency entries; owned
    zepr_tree* on_entry = nullptr;  // ON ENTRY statement (inside the definition)
    zepr_tree* on_return = nullptr;  // ON RETURN statement
    ZEST_String* name = nullptr;  // the full name as the rule table stores it
    zepr_tree* on_nomatch = nullptr;
    zepr_tree* on_match = nullptr;
    int16_t depends_count = 0;
    int16_t argument_count = 0;  // formal arguments of a PROCEDURE
    uint8_t kind = 6;  // 6 RULE, 7 PROCEDURE (external procedures: 7)
    uint8_t external = 0;  // 1 for an external procedure
    uint8_t restricted = 0;  // 1 when defined in restricted mode: its calls run restricted
    uint8_t walked = 0;  // 1: the body is too deep for its compact form and runs through the tree walk
    zekb::Program* program = nullptr;  // the body's compact form, built at the first call; owned
};

// One actual argument of a call.
struct zekb_frame_arg_s {
    long bound = 0;  // 1 entered in "VARIABLES" under the dummy name; 2 bound
        // under it by the call itself (the frame's arguments are
        // looked at before the table, no entry)
    long copy = 0;  // 1 when the call owns the variable (a copy)
    ZEST_String* saved_name = nullptr;  // the variable's name before binding
    ZEST_String* dummy = nullptr;  // the dummy name it is bound under (bound 2)
    ZEKB_Var_c* variable = nullptr;
    // A by-value int or float argument of a call from a compiled call site
    // to a rule that takes the light way is held here as its number
    // (variable null, unboxed kUnboxedInt or kUnboxedFloat) until something
    // needs it as a variable: it is then made the copy the call would have
    // bound (zekb::Box_arguments), and nobody sees a difference.
    double number = 0;
    long unboxed = 0;
};

constexpr long kUnboxedInt = 1;
constexpr long kUnboxedFloat = 2;

// One call frame.
struct zekb_frame_s {
    rule* rule_record = nullptr;  // the called rule or external procedure
    ZEKB_Var_c** locals = nullptr;  // variables owned by the call
    zekb_frame_arg_s* arguments = nullptr;  // the actual arguments (an owned array
        // unless arguments_lent)
    ZEKB_Var_c* return_value = nullptr;  // no_action at entry; SET_RETURN's value
    short arg_count = 0;
    short local_count = 0;
    short local_capacity = 0;  // grows by 20 entries
    short stop_on_return = 0;  // debugger's STEP RETURN
    short arguments_lent = 0;  // 1: the caller owns the arguments array
    short unboxed = 0;  // arguments still held as numbers (not bound)
    short number_result = 0;  // 1: the caller takes the result as a number;
        // 2: RETURN left it in zekb::g_result_number (nothing on the stack)
};

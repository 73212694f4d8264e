// The compact statement form of a definition (not exported): what the tree
// walk of ZEKB_Engine::Execute finds out anew at every run of a statement
// (which handler an opcode needs, which operand is a literal, which name is
// one of the call's arguments, which rule a call names) is found out once,
// when the definition is first called, and kept in a Program of Code
// records that the interpreter runs instead of the tree.
//
// Every Code record carries out one node of the definition's tree and keeps
// that node: whatever the form does not carry out itself it hands to the
// tree walk with the node (a declaration, SWITCH, a text function, ...),
// the debugger gets the statement nodes and their lines as before, and
// every error names what the tree walk names. The values computed are the
// tree walk's own (the scalar helpers of zekb_scalar.h are shared).
//
// Resolved once:
//   - a plain name that is one of the definition's dummy names is the call's
//     argument of that index (while the body runs the arguments are bound,
//     and a local of that name is refused);
//   - every other plain name has one Slot per definition: the variable the
//     table gave, kept while the name epochs of its level and of the global
//     level stay (zekb::Level_epoch), as a resolved reference is kept;
//   - a literal is a read-only value of the program (never on the stack);
//   - a call keeps the rule it found while the rule table's epoch stays.
// The program is built at the first call of its definition (the loading of
// a rule file builds nothing) and lives as long as the rule record.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zeex_exception.h"
#include "zekb_engine.h"
#include "zekb_exec.h"
#include "zekb_frame.h"
#include "zekb_internal.h"
#include "zekb_scalar.h"
#include "zekb_state.h"
#include "zemm_message.h"
#include "zepr_tree.h"

class ZEKB_Var_c;
struct zekb_depends_s;

namespace zekb {

// A plain name of the definition (not an argument) in the running call: the
// variable found, valid while level is the running frame's and the epochs
// of that level and of the global level stay.
struct Slot {
    const zepr_tree* name = nullptr;  // a leaf holding the name
    uint32_t hash = 0;  // the name's hash for the table
    int32_t level = -2;  // -2: nothing found yet (no frame has that level)
    ZEKB_Var_c* found = nullptr;
    const unsigned long* level_slot = nullptr;  // &Level_epoch(level)
    unsigned long level_epoch = 0;
    unsigned long global_epoch = 0;
    unsigned long stamp = 0;  // g_names_stamp when last found valid
};

// What a value code is, read by its consumers without a call.
enum class Form : uint8_t {
    Int_literal,  // i
    Float_literal,  // d
    Text_literal,  // constant
    Argument,  // the running call's argument of index argument
    Name,  // the variable of slot
    Computed,  // anything else: the handlers compute it
};

struct Code {
    // Statement: carries it out.
    void (*run)(Code&) = nullptr;
    // Value: the number an arithmetic operator takes of it, the operand a
    // read-only consumer holds (zekb::Operand), its truth as a condition,
    // and (a variable reference) the variable positioned on its element.
    Number (*number)(Code&) = nullptr;
    ZEKB_Var_c* (*operand)(Code&) = nullptr;
    bool (*truth)(Code&) = nullptr;
    ZEKB_Var_c* (*reference)(Code&) = nullptr;
    Code* a = nullptr;  // child[0] and child[1], read without the array
    Code* b = nullptr;
    Form form = Form::Computed;
    bool by_reference = false;  // an actual argument written with &
    // A call: callee took the light way (Program_access::Light_callee, the
    // call trace apart) when it was found; what makes it so stays with the
    // rule record once its compact form is built.
    bool light = false;
    uint16_t count = 0;  // of child
    int32_t level = -2;  // Name: the level of found (-2: none)
    union {
        int32_t i;
        double d;
        long argument;
        rule* callee;  // a call: the rule found last
        zekb_depends_s* dependency;  // DEPENDS ON RULE: the running rule's entry for it as last found
        ZEKB_Var_c* found;  // Name: the slot's answer as this reference last took it
    };
    unsigned long stamp = 0;  // Name: g_names_stamp when found was last valid
    unsigned long level_epoch = 0;  // Name: the epochs of level and of the global level
    unsigned long global_epoch = 0;  // when found was taken
    Slot* slot = nullptr;  // Name: the slot of the name
    Code** child = nullptr;  // the codes of the operands or statements
    zepr_tree* node = nullptr;  // the node carried out
    zepr_tree* wrapper = nullptr;  // a statement's wrapper (the debugger's statement) or null
    ZEKB_Var_c* constant = nullptr;  // a literal's value
    unsigned long epoch = 0;  // a call: the rule table's epoch when callee was found

    Code() : d(0) { }
};

class Program {
public:
    // The form of definition (a RULE or PROCEDURE node with its dummy names
    // and body); std::bad_alloc when memory runs out.
    explicit Program(zepr_tree* definition);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the body in the current call frame (the definition's, its
    // arguments bound): its statement list, inline (Run_statements).
    inline void Run();

    // Used while building.
    Code* New_code(zepr_tree* node);
    Code** New_children(std::size_t n);
    Slot* Slot_of(const zepr_tree* name);
    ZEKB_Var_c* Constant_of(const zepr_tree* leaf);
    // The index of the first dummy name equal to name, or -1.
    long Dummy_index(const zepr_tree* name) const;

private:
    Code* m_body = nullptr;
    std::vector<const zepr_tree*> m_dummies;
    std::deque<Code> m_codes;
    std::deque<Slot> m_slots;
    std::unordered_map<std::string_view, Slot*> m_slot_index;
    std::vector<std::unique_ptr<Code*[]>> m_children;
    std::vector<ZEKB_Var_c*> m_constants;
};

// Chooses the handlers of a code whose node, form and operand codes are set
// (zekb_program_run.cpp): a statement, a value, a call site (statement: its
// result is dropped) and a reference path (compiled: its parts have codes;
// else the tree walk resolves it).
void Bind_statement(Code& c);
void Bind_value(Code& c);
void Bind_call(Code& c, bool statement);
void Bind_path(Code& c, bool compiled);

// The program of r, built at its first call; null for a rule without a
// body of its own (an external procedure) or when it cannot be built (the
// tree walk then runs the body).
Program* Build_program(rule* r);
inline Program* Program_of(rule* r)
{
    return r->program ? r->program : Build_program(r);
}
// Frees the program of r (with the rule record).
void Release_program(rule* r);

}  // namespace zekb

// The engine's protected operations the compact form calls.
struct zekb::Program_access {
    static void Check_debug(zepr_tree* statement) { ZEKB_Engine::Check_debug(statement); }
    static void Check_line_break(zepr_tree* statement) { ZEKB_Engine::Check_line_break(statement); }
    static void Extract_rule_name(ZEST_String& name, zepr_tree* callee)
    {
        ZEKB_Engine::Extract_rule_name(name, callee);
    }
    static void Enter_call(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step)
    {
        ZEKB_Engine::Enter_call(node, r, args, count, step);
    }
    // DEPENDS ON RULE from a compiled body (zekb_inference.cpp): kept is
    // the running rule's dependency entry for the statement as the code
    // last found it (null: none), found again when it is not that rule's.
    static void Depends_on_kept(zepr_tree* statement, zekb_depends_s*& kept);
    // Subroutine once the workbench is refreshed and the debugger's step
    // taken (zekb::calls::Take_step): the callee, the arguments, the call.
    static void Subroutine_refreshed(zepr_tree* node, long step);

    // Whether a call of r may take the light protocol of Light_call: its
    // compact form is built (so it is no external procedure), it has no ON
    // ENTRY and no ON RETURN statement, it was not defined restricted, and
    // no call trace is on.
    static bool Light_callee(const rule* r)
    {
        return r->program && !r->on_entry && !r->on_return && !r->restricted && !g_state.m_rule_trace;
    }
    // Enter_call for such a rule: the same frame, bindings, result, status,
    // debugger stops and unwinding, without the steps that only those
    // features need (and without a second workbench refresh: the call site
    // refreshed before the arguments).
    static void Light_call(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step);

    // The body of both (zekb_call_frame.h).
    template <bool kLight>
    // held: how many of the records the caller made numbers (kLight; when
    // all are, no dummy name is bound). number (kLight): the caller takes
    // the result as a number: RETURN of a number hands it over in
    // g_result_number instead of a temporary on the stack (then the call
    // pushes nothing).
    [[gnu::always_inline]] static void Call_in_frame(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count,
                                                     long step, long held = 0, bool number = false);

    // The parts of DEPENDS ON RULE: the statement with the running rule's
    // dependency entry for it (null: none, the statement's own children
    // tell); the whole way (a rule not kept straight, a BEFORE INFERENCE
    // subclause or no entry); the call of the rule found; the rule found
    // again after a call that changed the rule table; and the outcome.
    static void Depends_on_rule(zepr_tree* statement, zekb_depends_s* entry);
    static void Depends_on_rule_named(zepr_tree* statement, zekb_depends_s* entry);
    static void Run_dependency(rule* r, zekb_depends_s* entry, zepr_tree* callee);
    static rule* Found_again(zepr_tree* callee);
    static void Conclude(bool match, zepr_tree* on_match, zepr_tree* on_nomatch);
};

namespace zekb {

// A statement while the debugger may watch: the check of its wrapper, then
// the statement (zekb_program_run.cpp).
void Run_watched(Code& s);

// One statement: the debugger's check of its wrapper while somebody
// watches, then the statement. (Either way the statement's handler is the
// last call, so a handler ending with a statement needs no frame of its own.)
[[gnu::always_inline]] inline void Run_one(Code& s)
{
    if (g_debug_watch) [[unlikely]]
        return Run_watched(s);
    s.run(s);
}

// A statement list (a definition's body): a cancel stops it, it spends one
// statement of the run budget, and its statements run until one transfers.
[[gnu::always_inline]] inline void Run_statements(Code& c)
{
    if (g_state.m_ctrl_c_pressed) {
        ZEMM_Message::InitSignal(ZEEX_CANCELLED);
        throw ZEEX_Warning(ZEEX_CANCELLED);
    }
    Tick();
    // (The list does not change while it runs.)
    Code** s = c.child;
    Code** const end = s + c.count;
    for (; s != end && !Transferring(); ++s)
        Run_one(**s);
}

// The body is always a statement list (Build_program).
inline void Program::Run()
{
    Run_statements(*m_body);
}

}  // namespace zekb

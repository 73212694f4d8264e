// The variable table "VARIABLES" and the two stacks: lookup of variables and
// type definitions by scope, making and deleting variables by name, the
// argument stack, call frames, the stack reset and printable references.
#include "zekb_engine.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

#include "zekb_internal.h"
#include "zesb_symbol.h"
#include "zest_string.h"

#include <string_view>

namespace {

// Narrows through int32_t so that frame index -1 becomes 0xFFFFFFFF, the same value as
// kGlobalLevel, while frame 3 stays 3.
uint32_t Key(long level)
{
    return static_cast<uint32_t>(static_cast<int32_t>(level));
}

constexpr uint32_t kGlobalLevel = 0xFFFFFFFFu;  // level key -1
// Goes in the parent slot of the key, where plain variables have 0, so a type definition and a
// variable may share a name at one level.
constexpr uint32_t kTypedef = 0xFFFFFFFFu;  // parent key -1

}  // namespace

// ---------------------------------------------------------------------------
// Argument stack

void ZEKB_Engine::Push_arg(ZEKB_Var_c* value)
{
    // m_arg_stack points at the top value, one below m_base_stack when empty. With a size of 4,
    // the fourth push fills the last slot and the fifth is refused.
    if (zekb::g_state.m_arg_stack + 1 >= zekb::g_state.m_base_stack + zekb::g_state.m_arg_stack_size) {
        // A refused value never reaches the stack, so Reset_stack could not find it later; a
        // temporary has to be released here.
        if (value)
            value->Deallocate_tmp();
        zekb::Fail(ZEKB_MSG_STACK_FULL, zekb::g_state.m_arg_stack_size);
    }
    *++zekb::g_state.m_arg_stack = value;
}

// ---------------------------------------------------------------------------
// Lookup

ZEKB_Var_c* ZEKB_Engine::Locate_variable(const ZEST_String& name, ZEKB_Var_c* parent)
{
    return Locate_variable(name, parent, name.ComputeHash());
}

// The hash must be the one name.ComputeHash() gives; it serves both table searches. Arguments
// bound in the current frame come first and hide table variables of the same name.
ZEKB_Var_c* ZEKB_Engine::Locate_variable(const ZEST_String& name, ZEKB_Var_c* parent, uint32_t hash)
{
    if (!parent) {
        const int argument = Argument_bound_as(name);
        if (argument >= 0)
            return zekb::g_state.m_call_frames[zekb::g_state.m_fp].arguments[argument].variable;
    }
    uint32_t level;
    uint32_t key2;
    if (parent) {
        // Members are searched at their parent's level, not the running frame's, so a member of a
        // global variable is found from inside a call.
        level = Key(parent->Fp());
        key2 = static_cast<uint32_t>(parent->Id());
    } else {
        level = Key(zekb::g_state.m_fp);
        key2 = 0;
    }
    void* found = zekb::g_state.m_variables->Find(level, key2, name, hash);
    // From frame 2 the search goes to level 2, then global; frames 0 and 1 are not consulted. At
    // global level a second search would only repeat the first.
    if (!found && level != kGlobalLevel)
        found = zekb::g_state.m_variables->Find(kGlobalLevel, key2, name, hash);
    if (found && found == zekb::g_state.m_proc_name)
        return zekb::Procedure_name();
    return static_cast<ZEKB_Var_c*>(found);
}

// Gives the index of the first bound argument of the current frame with this name, or -1 when
// there is none or no frame is active.
int ZEKB_Engine::Argument_bound_as(const ZEST_String& name)
{
    if (zekb::g_state.m_fp < 0)
        return -1;
    const zekb_frame_s& f = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
    // Must come before the loop, which reads names through the argument's variable pointer;
    // Locate_variable then returns that same pointer.
    if (f.unboxed) [[unlikely]]
        zekb::Box_arguments(zekb::g_state.m_fp);  // found by name as before
    const std::string_view text = name.View();
    for (short i = 0; i < f.arg_count; ++i) {
        const zekb_frame_arg_s& a = f.arguments[i];
        // A bound value of 2 takes the name from the dummy, any other nonzero value from the
        // variable itself; unbound arguments are skipped.
        if (a.bound && (a.bound == 2 ? a.dummy : a.variable->Name_ptr())->View() == text)
            return i;
    }
    return -1;
}

ZEKB_Var_c* ZEKB_Engine::Locate_typedef(const ZEST_String& name)
{
    void* found = zekb::g_state.m_variables->Find(Key(zekb::g_state.m_fp), kTypedef, name);
    // With no frame active, the first search already used the global key.
    if (!found && zekb::g_state.m_fp >= 0)
        found = zekb::g_state.m_variables->Find(kGlobalLevel, kTypedef, name);
    return static_cast<ZEKB_Var_c*>(found);
}

// ---------------------------------------------------------------------------
// Making and deleting variables

ZEKB_Var_c* ZEKB_Engine::Alloc_var(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, zekb_dt_e datatype,
                                   long count)
{
    switch (datatype) {
    case ZEKB_DT_INT: return new ZEKB_Int_c(parent, name, scope, count, 0);
    case ZEKB_DT_UINT: return new ZEKB_Uint_c(parent, name, scope, count, 0);
    case ZEKB_DT_FLOAT: return new ZEKB_Float_c(parent, name, scope, count, 0);
    case ZEKB_DT_DATE: return new ZEKB_Date_c(parent, name, scope, count, 0);
    case ZEKB_DT_HANDLE: return new ZEKB_Handle_c(parent, name, scope, count, 0);
    case ZEKB_DT_STRING: return new ZEKB_Str_c(parent, name, scope, count, 0);
    case ZEKB_DT_ROWID: return new ZEKB_RowId_c(parent, name, scope, count, 0);
    case ZEKB_DT_STRUCT: return new ZEKB_Struct_c(parent, name, scope, count, 0);
    }
    // Reached only by a datatype outside the cases above.
    return nullptr;
}

// Turns a ZEEX_Exception into its status, leaving out untouched; other exception types pass
// through. With a null out the variable is still made.
long ZEKB_Engine::Alloc_variable(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, zekb_dt_e datatype,
                                 long count, ZEKB_Var_c** out)
{
    try {
        ZEKB_Var_c* v = Alloc_var(parent, name, scope, datatype, count);
        if (out)
            *out = v;
        return ZEEX_SUCCESS;
    } catch (const ZEEX_Exception& e) {
        return e.Status();
    }
}

long ZEKB_Engine::Dealloc_variable(ZEKB_Var_c* variable)
{
    try {
        delete variable;
        return ZEEX_SUCCESS;
    } catch (const ZEEX_Exception& e) {
        return e.Status();
    }
}

long ZEKB_Engine::Dealloc_variable(const ZEST_String& name)
{
    try {
        Dealloc_var(name);
        return ZEEX_SUCCESS;
    } catch (const ZEEX_Exception& e) {
        return e.Status();
    }
}

// Follows the lookup order of Locate_variable, so a local goes before a global of the same name.
// An unknown name yields null, which delete ignores.
void ZEKB_Engine::Dealloc_var(const ZEST_String& name)
{
    delete Locate_variable(name, nullptr);
}

void ZEKB_Engine::Dealloc_typedef(const ZEST_String& name)
{
    delete Locate_typedef(name);
}

// ---------------------------------------------------------------------------
// Frames

namespace {

// What a call or a text run may still need below the point where it checks
// the stack: the deepest statement it runs before the next check. Sanitizer
// builds take far more stack per function.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uintptr_t kStackReserve = 2u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has its own nested #if because a preprocessor without __has_feature could not
// parse the call in a combined condition.
constexpr std::uintptr_t kStackReserve = 2u << 20;
#else
constexpr std::uintptr_t kStackReserve = 256u << 10;
#endif
#else
constexpr std::uintptr_t kStackReserve = 256u << 10;
#endif

// Computes the lowest address the stack may reach before it counts as low; the stack grows down
// towards base.
std::uintptr_t Stack_floor()
{
    // If the query fails, 1 remains, which stays distinct from the initial 0 of t_stack_floor.
    std::uintptr_t floor = 1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        std::size_t size = 0;
        // Half the stack caps the reserve: with a 256 KiB reserve, an 8 MiB stack keeps 256 KiB,
        // but a 256 KiB stack keeps 128 KiB and so still has room to run.
        if (pthread_attr_getstack(&attr, &base, &size) == 0 && base)
            floor = reinterpret_cast<std::uintptr_t>(base) + std::min<std::uintptr_t>(kStackReserve, size / 2);
        pthread_attr_destroy(&attr);
    }
    return floor;
}

}  // namespace

// Each thread has its own stack, hence its own floor, 0 until Learn_stack_floor runs on it. The
// initial-exec model avoids a lookup call on access, but needs static TLS space when the library
// is loaded.
constinit thread_local std::uintptr_t zekb::t_stack_floor __attribute__((tls_model("initial-exec"))) = 0;

std::uintptr_t zekb::Learn_stack_floor()
{
    t_stack_floor = Stack_floor();
    return t_stack_floor;
}

// Both limits are tested before the frame is entered, so a refusal leaves m_fp alone. With a frame
// stack of 3, m_fp 2 is the last valid index.
long ZEKB_Engine::Push_frame(rule* r)
{
    if (zekb::g_state.m_fp + 1 >= zekb::g_state.m_frame_stack_size || zekb::Stack_low())
        zekb::Fail(ZEKB_MSG_FRAMES_FULL);
    return zekb::Enter_frame(r);
}

void ZEKB_Engine::Pop_frame()
{
    if (zekb::g_state.m_fp < 0)
        return;
    // Dealloc_domain receives no frame, so it runs while m_fp still names the one being left.
    Dealloc_domain();
    --zekb::g_state.m_fp;
}

void ZEKB_Engine::Reset_stack()
{
    // Temporaries that an abandoned expression left on the stack.
    while (zekb::g_state.m_arg_stack >= zekb::g_state.m_base_stack) {
        // The slot is taken off the stack before its value is released, so no released pointer
        // stays within the live range.
        ZEKB_Var_c* v = *zekb::g_state.m_arg_stack--;
        if (v)
            v->Deallocate_tmp();
    }
    while (zekb::g_state.m_fp >= 0) {
        Dealloc_domain();
        --zekb::g_state.m_fp;
    }
    // States the empty condition outright; with m_fp at -1, lookups go straight to the global
    // level.
    zekb::g_state.m_fp = -1;
    zekb::g_state.m_arg_stack = zekb::g_state.m_base_stack - 1;
}

// ---------------------------------------------------------------------------
// Names

void ZEKB_Engine::Reconstruct_variable(ZEKB_Var_c* variable, ZEST_String& out)
{
    // A variable of at most one element is shown by name alone; an array also carries its current
    // element number, such as 3.
    if (variable->Array_elements() <= 1) {
        out = variable->Name();
        return;
    }
    out.Format(ZEKB_MSG_REFERENCE, ZEST_Arg(variable->Name()),
               ZEST_Arg(static_cast<unsigned int>(variable->Element()), "%u"));
}

void ZEKB_Engine::Get_procedure(long fp, ZEST_String& out)
{
    out = "";
    // The index is checked against the frame stack's capacity, not the current depth. Any refusal
    // leaves the empty text set above.
    if (fp < 0 || fp >= zekb::g_state.m_frame_stack_size || !zekb::g_state.m_call_frames)
        return;
    const rule* r = zekb::g_state.m_call_frames[fp].rule_record;
    if (r && r->name)
        out = *r->name;
}

void ZEKB_Engine::Running_rule_name(ZEST_String& out)
{
    // A rule in progress without a name falls through to the procedure name, which is used only
    // when it holds a string.
    if (zekb::g_state.m_rule_in_progress && zekb::g_state.m_rule_in_progress->name)
        out = *zekb::g_state.m_rule_in_progress->name;
    else if (zekb::g_state.m_proc_name && zekb::Procedure_name()->Is_string())
        out = zekb::g_state.m_proc_name->String();
    else
        out = "";
}

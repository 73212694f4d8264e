// The exported declaration interface (Declare), the duplication of a
// variable from a template, dropping variables and ending a call frame's
// domain.
#include "zekb_engine.h"

#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

// The level key of variables outside any call: frame -1 as an unsigned number.
constexpr uint32_t kGlobal = 0xFFFFFFFFu;

// Makes a top-level variable of class T outside any call frame.
template <typename T>
ZEKB_Var_c* Make_global(const ZEST_String& name, zekb_scope_t scope)
{
    // The base constructor puts a non-permanent top-level variable on the running call's list, to
    // be deleted when that call ends. With m_fp at -1 it stays off the list and outlives the call.
    // Even a local scope then lands at the global level. The old frame is restored on success and
    // on failure.
    const short saved = zekb::g_state.m_fp;
    zekb::g_state.m_fp = -1;
    try {
        ZEKB_Var_c* v = new T(nullptr, name, scope, 1, 0);
        zekb::g_state.m_fp = saved;
        return v;
    } catch (...) {
        zekb::g_state.m_fp = saved;
        throw;
    }
}

// Parent key 0 limits the search to top-level variables, so neither a field nor a typedef of that
// name is found.
ZEKB_Var_c* Existing_global(const ZEST_String& name)
{
    auto* found = static_cast<ZEKB_Var_c*>(zekb::g_state.m_variables->Find(kGlobal, 0, name));
    if (found && found == zekb::g_state.m_proc_name)
        return zekb::Procedure_name();
    return found;
}

// Removes the table entry itself (for entries that their variable does not
// own: aliases and names bound to another variable).
void Remove_entry(ZESB_Element_c& entry)
{
    // The name is copied because Delete removes the very entry that it is read from.
    const ZEST_String name(*entry.Name());
    zekb::g_state.m_variables->Delete(entry.Key1(), entry.Key2(), name);
    zekb::Names_changed(static_cast<int32_t>(entry.Key1()));
    zekb::Names_changed(-1);
}

// Destroys the top-level variable of entry (fields go with their structure).
void Drop_entry(ZESB_Element_c& entry, bool keep_permanent)
{
    auto* v = static_cast<ZEKB_Var_c*>(entry.Data());
    // Fields have entries in the same table, and a traversal meets them too. Deleting one here
    // would leave its structure with a dangling pointer.
    if (v->Parent())
        return;
    if (keep_permanent && v->Is_permanent())
        return;
    // The destructor of an alias returns before it reaches the table, so the entry has to be
    // removed here first.
    if (v->Is_alias()) {
        Remove_entry(entry);
        delete v;
    } else if (entry.Name() != v->Name_ptr()) {
        // The entry's name is not the variable's own, so it is just another name for a variable
        // that is filed elsewhere. The entry goes and the variable stays.
        Remove_entry(entry);
    } else {
        // The destructor removes the variable's own entry.
        delete v;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Declare

ZEKB_Var_c* ZEKB_Engine::Declare(const ZEST_String& name, long value, zekb_scope_t scope)
{
    // An existing variable is returned as it is: value is ignored and the type is not compared.
    // Declaring N with 5 and then with 7 leaves it at 5.
    if (ZEKB_Var_c* v = Existing_global(name))
        return v;
    ZEKB_Var_c* v = Make_global<ZEKB_Int_c>(name, scope);
    v->Set(value);
    return v;
}

ZEKB_Var_c* ZEKB_Engine::Declare(const ZEST_String& name, void* value, zekb_scope_t scope)
{
    if (ZEKB_Var_c* v = Existing_global(name))
        return v;
    ZEKB_Var_c* v = Make_global<ZEKB_Handle_c>(name, scope);
    v->Set(value);
    return v;
}

ZEKB_Var_c* ZEKB_Engine::Declare(const ZEST_String& name, zekb_scope_t scope)
{
    // No value is set, so a new row id consists of the zero bytes that the constructor wrote.
    if (ZEKB_Var_c* v = Existing_global(name))
        return v;
    return Make_global<ZEKB_RowId_c>(name, scope);
}

ZEKB_Var_c* ZEKB_Engine::Declare(const ZEST_String& name, const ZEST_String& value, zekb_scope_t scope)
{
    if (ZEKB_Var_c* v = Existing_global(name))
        return v;
    ZEKB_Var_c* v = Make_global<ZEKB_Str_c>(name, scope);
    v->Set(value);
    return v;
}

ZEKB_Var_c* ZEKB_Engine::Declare(const ZEST_String& name, char* value, zekb_scope_t scope)
{
    // A null value is stored as an empty string.
    return Declare(name, ZEST_String(value ? value : ""), scope);
}

ZEKB_Var_c* ZEKB_Engine::Declare(const char* name, const char* value, zekb_scope_t scope)
{
    return Declare(ZEST_String(name), ZEST_String(value ? value : ""), scope);
}

// ---------------------------------------------------------------------------
// Duplicate_variable

ZEKB_Var_c* ZEKB_Engine::Duplicate_variable(ZEKB_Var_c* source, ZEKB_Var_c* parent, const ZEST_String& name,
                                            zekb_scope_t scope, long elements, long copy_values)
{
    ZEKB_Var_c* v = Alloc_var(parent, name, scope, source->Datatype(), elements);
    if (!v)
        return nullptr;
    try {
        if (copy_values && !source->Is_struct()) {
            // Both variables are stepped through their elements together, which moves the source,
            // so its position is noted and put back afterwards. The copy needs at least as many
            // elements as the source: with 5 against 3, Element(3) fails with a subscript error.
            const long current = source->Element();
            for (long i = 0; i < source->Array_elements(); ++i) {
                v->Element(i);
                source->Element(i);
                v->Set(source);
            }
            source->Element(current);
        }
        // The copy ends on the same element as the source, even when no values are copied.
        v->Element(source->Element());
        if (source->Is_struct())
            source->Duplicate_elements(v, copy_values);
    } catch (...) {
        // With a parent, the new variable is already in that parent's field list and is left for
        // the parent to destroy.
        if (!parent)
            delete v;
        throw;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Dropping variables and domains

void ZEKB_Engine::Drop_var_all(ZESB_Element_c& entry)
{
    Drop_entry(entry, false);
}
void ZEKB_Engine::Drop_var_nonperm(ZESB_Element_c& entry)
{
    Drop_entry(entry, true);
}

void ZEKB_Engine::Drop_var_alias(ZESB_Element_c& entry)
{
    auto* v = static_cast<ZEKB_Var_c*>(entry.Data());
    if (!v->Is_alias() || v->Parent())
        return;
    Remove_entry(entry);
    delete v;
}

void ZEKB_Engine::Drop_variables(long all)
{
    // Calls are ended from the innermost outwards. Dealloc_domain works on frame m_fp, so the
    // index goes down only afterwards.
    while (zekb::g_state.m_fp >= 0) {
        Dealloc_domain();
        --zekb::g_state.m_fp;
    }
    zekb::g_state.m_fp = -1;
    zekb::Names_changed(-1);
    // Aliases go first, so that none is left pointing into the data block of a variable that the
    // next traversal deletes.
    zekb::g_state.m_variables->Traverse(Drop_var_alias, nullptr);
    if (all) {
        zekb::g_state.m_variables->Traverse(Drop_var_all, nullptr);
        zekb::g_state.m_variables->Purge();
    } else {
        zekb::g_state.m_variables->Traverse(Drop_var_nonperm, nullptr);
    }
}

void ZEKB_Engine::Dealloc_domain()
{
    if (zekb::g_state.m_fp < 0 || !zekb::g_state.m_call_frames)
        return;
    End_domain(zekb::g_state.m_call_frames[zekb::g_state.m_fp]);
}

void ZEKB_Engine::Unenter_argument(const zekb_frame_arg_s& a)
{
    // Takes away only the name that the argument had in the running call; the variable itself
    // lives on. The key comes from m_fp, so this has to run while that call is still the current
    // one.
    zekb::g_state.m_variables->Delete(static_cast<uint32_t>(static_cast<int32_t>(zekb::g_state.m_fp)), 0,
                                      *a.variable->Name_ptr());
}

void ZEKB_Engine::Drop_locals(zekb_frame_s& f)
{
    // The list is emptied before the locals go (none of them is found on it
    // any more) and stays allocated for the frame slot's next call.
    ZEKB_Var_c** const locals = f.locals;
    const short count = f.local_count;
    f.local_count = 0;
    for (short i = 0; i < count; ++i) {
        if (ZEKB_Var_c* v = locals[i]) {
            // With the flag cleared, the destructor skips its search through the call lists.
            v->m_flags &= static_cast<unsigned char>(~ZEKB_F_FRAME_LOCAL);
            delete v;
        }
    }
}

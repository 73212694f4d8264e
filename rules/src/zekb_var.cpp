// The variable base class: construction of named variables, temporaries and
// aliases, element addressing, the run-time errors of variables, full names,
// and the default (invalid-operation) behaviour of every typed slot.
#include "zekb_var.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "zekb_internal.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

// The parent key of a variable's table entry.
uint32_t Parent_key(bool is_typedef, const ZEKB_Var_c* parent)
{
    // Typedefs are filed under a parent key of their own, so a typedef and a top-level variable of
    // one name don't collide at the same level.
    if (is_typedef)
        return 0xFFFFFFFFu;
    // A field is filed under the id of its structure, which lets two structures each have a field
    // of the same name. Key 0 marks a variable without a parent.
    return parent ? static_cast<uint32_t>(parent->Id()) : 0u;
}

// The table key for a call depth. Frame 2 gives 2, and frame -1 (no call) gives 0xFFFFFFFF, the
// value that zekb_var_lifetime.cpp uses as kGlobal.
uint32_t Level_key(short frame)
{
    return static_cast<uint32_t>(static_cast<int32_t>(frame));
}

}  // namespace

namespace zekb {

// One shared string stands in as the name of a variable without a table entry. Callers compare its
// address, not its text, to learn whether a name came from the table, so it has to remain a single
// object.
ZEST_String* Expression_name()
{
    static ZEST_String name("<expression>");
    return &name;
}

ZEST_String Rule_name()
{
    ZEST_String name;
    ZEKB_Engine::Running_rule_name(name);
    return name;
}

// Drops the fraction towards zero before the range check: -3.9 gives -3 and 2147483647.9 still
// gives 2147483647, while 2147483648.0 fails. The condition is written as a negated "in range" so
// that NaN, for which both comparisons are false, fails too.
int32_t To_int32(double value)
{
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        Fail(ZEUT_MSG_INTEGER_OVERFLOW);
    return static_cast<int32_t>(t);
}

// Takes the negative range of an int as well as the full unsigned range, so -1.0 is accepted and
// becomes 4294967295. NaN fails as in To_int32.
uint32_t To_uint32(double value)
{
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 4294967295.0))
        Fail(ZEUT_MSG_INTEGER_OVERFLOW);
    // Converting a negative double straight to an unsigned type is undefined in C++, so the value
    // goes through int32_t first and then wraps.
    if (t < 0)
        return static_cast<uint32_t>(static_cast<int32_t>(t));
    return static_cast<uint32_t>(t);
}

}  // namespace zekb

// ---------------------------------------------------------------------------
// Construction

ZEKB_Var_c::ZEKB_Var_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long length, long elements,
                       long is_typedef)
{
    // The table may be absent. Then the duplicate search and the insertion are skipped and the
    // variable keeps the shared placeholder name.
    ZESB_Symbol* table = zekb::g_state.m_variables;
    // Scope and level key.
    bool permanent = scope == ZEKB_SCOPE_PERMANENT;
    // Permanence lives on as a flag. The scope itself is reduced to local or global, so m_scope of
    // a named variable does not tell whether it is permanent.
    if (scope != ZEKB_SCOPE_LOCAL)
        scope = ZEKB_SCOPE_GLOBAL;
    // A local field takes the frame of its structure and not the running one, so both are filed at
    // the same level even if a deeper call is running. A global variable has frame -1.
    short frame = -1;
    if (scope == ZEKB_SCOPE_LOCAL)
        frame = parent ? parent->m_fp : zekb::g_state.m_fp;
    const uint32_t key2 = Parent_key(is_typedef != 0, parent);
    // A call's arguments are bound under their dummy names without a table
    // entry: no variable of the frame may take one of those names either.
    if ((table && table->Find(Level_key(frame), key2, name)) ||
        (!parent && !is_typedef && frame >= 0 && frame == zekb::g_state.m_fp &&
         ZEKB_Engine::Argument_bound_as(name) >= 0))
        zekb::Fail(is_typedef ? ZEKB_MSG_DUP_TYPEDEF : ZEKB_MSG_DUP_VARIABLE, name, zekb::Rule_name());
    // A count of 0 or less means a plain variable, which is handled as an array of one element.
    if (elements < 1)
        elements = 1;
    // The limit holds for the whole block: a field's elements times those
    // of the structures it belongs to.
    if (elements > ZEKB_MAX_ELEMENTS || (parent && elements * parent->m_data_elements > ZEKB_MAX_ELEMENTS))
        zekb::Fail(ZEKB_MSG_RANGE, ZEKB_MAX_ELEMENTS);
    // The checks up to this point come before anything is allocated or linked, so a failure here
    // leaves nothing to undo.
    if (parent && parent->m_field_count >= ZEKB_MAX_FIELDS)
        zekb::Fail(ZEKB_MSG_TOO_MANY_FIELDS, static_cast<long>(ZEKB_MAX_FIELDS));

    // A field holds its values for all elements of the enclosing structures in one block. With a
    // structure of 3 elements and a field of 4 elements of 4 bytes, m_data_elements is 12 and
    // m_data_size is 48.
    m_data_elements = elements * (parent ? parent->m_data_elements : 1);
    m_data_size = length * m_data_elements;
    // A field of a permanent structure becomes permanent too, whatever scope was passed for it.
    if (permanent || (parent && (parent->m_flags & ZEKB_F_PERMANENT)))
        m_flags |= ZEKB_F_PERMANENT;
    // A typedef gets no data block, and neither does a variable whose length is 0.
    if (is_typedef) {
        m_flags |= ZEKB_F_TYPEDEF;
    } else if (m_data_size > 0) {
        m_permanent = Get_data_cache(m_data_size);
        // The whole block is cleared, so the elements of a new number read as 0 before the first
        // Set.
        std::memset(m_permanent, 0, static_cast<std::size_t>(m_data_size));
    }
    // m_permanent stays at the start of the block and is what gets freed; m_data moves to the
    // current element.
    m_data = m_permanent;
    m_fp = frame;
    // The id has to be unique among living variables, because Parent_key uses it to tell the
    // fields of one structure from those of another.
    m_id = zekb::g_state.m_next_id++;
    m_scope = scope;
    m_parent = parent;
    m_array_elements = static_cast<unsigned short>(elements);
    m_len = static_cast<unsigned long>(length);
    m_element = 0;
    m_subtype = 0;
    // The placeholder stays until the table has accepted the name. The handler below and the
    // destructor rely on this to know whether there is an entry to delete.
    m_name = zekb::Expression_name();

    // C++ does not run the destructor of an object whose constructor throws, so whatever is linked
    // or allocated from here on has to be undone by the handler.
    try {
        if (parent) {
            if (parent->m_field_count == parent->m_field_capacity) {
                // The list grows by ten places. The new array is allocated and filled before the
                // old one is deleted, so a failed allocation leaves the parent's list intact.
                const int capacity = parent->m_field_capacity + 10;
                auto** fields = new ZEKB_Var_c*[capacity];
                for (int i = 0; i < parent->m_field_count; ++i)
                    fields[i] = parent->m_fields[i];
                delete[] parent->m_fields;
                parent->m_fields = fields;
                parent->m_field_capacity = static_cast<unsigned char>(capacity);
            }
            parent->m_fields[parent->m_field_count++] = this;
            // The parent may already stand on an element other than 0, so the pointer is computed
            // here instead of being left at the start of the block. This needs m_parent and
            // m_data_elements to be set.
            Set_data_pointer();
        }
        if (table) {
            // The pointer that Insert returns is kept as the name. Drop_entry later compares it
            // with the name pointer of an entry to tell the variable's own entry from an
            // additional name for it.
            m_name = table->Insert(Level_key(frame), key2, name, this);
            zekb::Names_changed(frame);
        }
        // A top-level variable made while a rule runs dies with that call.
        if (!parent && !(m_flags & ZEKB_F_PERMANENT) && zekb::g_state.m_fp >= 0) {
            // The list of the running call is used, not that of the variable's level, so a global
            // variable made inside a rule is listed here as well unless it is permanent.
            // Make_global sets m_fp to -1 to avoid this.
            zekb_frame_s& f = zekb::g_state.m_call_frames[zekb::g_state.m_fp];
            if (f.local_count == f.local_capacity) {
                // The list grows by twenty places and, as with the fields, is replaced only after
                // the copy is complete.
                const int capacity = f.local_capacity + 20;
                auto** locals = new ZEKB_Var_c*[capacity];
                for (int i = 0; i < f.local_count; ++i)
                    locals[i] = f.locals[i];
                delete[] f.locals;
                f.locals = locals;
                f.local_capacity = static_cast<short>(capacity);
            }
            f.locals[f.local_count++] = this;
            // The flag is set last, once the variable is on the list, because it tells the
            // destructor to look for it there. Nothing after the listing can throw, so the handler
            // need not take it off the list.
            m_flags |= ZEKB_F_FRAME_LOCAL;
        }
    } catch (...) {
        // The steps are undone only as far as they came: the entry if the name was accepted, the
        // place in the parent if this variable is the last field, and then the data block.
        if (m_name != zekb::Expression_name())
            table->Delete(Level_key(frame), key2, *m_name);
        if (parent && parent->m_field_count > 0 && parent->m_fields[parent->m_field_count - 1] == this)
            --parent->m_field_count;
        Free_data();
        throw;
    }
}

// A temporary has a single element, the placeholder name and no table entry. ZEKB_F_TEMP lets
// Deallocate_tmp destroy it.
ZEKB_Var_c::ZEKB_Var_c(zekb_dt_e type, unsigned long length)
    : m_name(zekb::Expression_name()), m_datatype(type), m_data_size(static_cast<long>(length)), m_data_elements(1),
      m_array_elements(1), m_len(length), m_scope(ZEKB_SCOPE_TEMP), m_flags(ZEKB_F_TEMP)
{
    if (length > 0) {
        m_permanent = Get_data_cache(static_cast<long>(length));
        std::memset(m_permanent, 0, length);
    }
    m_data = m_permanent;
}

// An alias shares the data block of its source but has its own current element, so moving the
// alias does not move the source. The frame-local flag is masked out because the source is on the
// call's list and the alias is not.
ZEKB_Var_c::ZEKB_Var_c(ZEKB_Var_c* source, zekb_alias_e)
    : m_id(source->m_id), m_subtype(source->m_subtype), m_name(source->m_name), m_permanent(source->m_permanent),
      m_data(source->m_data), m_datatype(source->m_datatype), m_data_size(source->m_data_size),
      m_data_elements(source->m_data_elements), m_array_elements(source->m_array_elements),
      m_element(source->m_element), m_fp(source->m_fp), m_len(source->m_len), m_scope(source->m_scope),
      m_flags(static_cast<unsigned char>((source->m_flags & ~ZEKB_F_FRAME_LOCAL) | ZEKB_F_ALIAS | ZEKB_F_TEMP))
{ }

ZEKB_Var_c::~ZEKB_Var_c()
{
    // The block, the table entry and the place on a call's list belong to the source, so an alias
    // must release none of them.
    if (m_flags & ZEKB_F_ALIAS)
        return;
    // The variable leaves its call's list before it dies; otherwise Drop_locals would delete it a
    // second time at the end of the call.
    if (m_flags & ZEKB_F_FRAME_LOCAL)
        Unlist_local();
    if (!(m_flags & (ZEKB_F_TEMP | ZEKB_F_HIDDEN_TMP)) && zekb::g_state.m_variables &&
        m_name != zekb::Expression_name()) {
        // The keys are rebuilt exactly as the constructor made them. For a field this reads the id
        // of the parent, so a structure must still exist while its fields are destroyed.
        zekb::g_state.m_variables->Delete(Level_key(m_fp), Parent_key((m_flags & ZEKB_F_TYPEDEF) != 0, m_parent),
                                          *m_name);
        zekb::Names_changed(m_fp);
    }
    Free_data();
}

void ZEKB_Var_c::Unlist_local()
{
    m_flags &= static_cast<unsigned char>(~ZEKB_F_FRAME_LOCAL);
    // The variable may belong to an outer call, so the search goes from the running frame
    // outwards. Each list is read from its end, where the newest locals are.
    for (long fp = zekb::g_state.m_fp; fp >= 0; --fp) {
        zekb_frame_s& f = zekb::g_state.m_call_frames[fp];
        for (int i = f.local_count - 1; i >= 0; --i) {
            if (f.locals[i] == this) {
                // Closing the gap keeps the remaining locals in the order in which they were made.
                for (int j = i + 1; j < f.local_count; ++j)
                    f.locals[j - 1] = f.locals[j];
                --f.local_count;
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Element addressing

void ZEKB_Var_c::Set_data_pointer()
{
    if (!m_permanent) {
        m_data = nullptr;
        return;
    }
    // Each ancestor's element counts for as many values as this field has per element of that
    // ancestor. In a structure of 3 elements, a field of 4 has 12 / 3 = 4 values per structure
    // element. With the structure on element 2 and the field on 1, the index is 1 + 4 * 2 = 9, and
    // at 4 bytes a value the pointer is 36 bytes into the block.
    unsigned long index = m_element;
    for (const ZEKB_Var_c* a = m_parent; a; a = a->m_parent)
        index += static_cast<unsigned long>(m_data_elements / a->m_data_elements) * a->m_element;
    m_data = m_permanent + m_len * index;
}

unsigned short ZEKB_Var_c::Element(long index)
{
    // Bad_subscript does not return, so m_element keeps its old, valid value when the index is
    // refused. An array of 10 takes 0 to 9.
    if (index < 0 || index >= m_array_elements)
        Bad_subscript();
    m_element = static_cast<unsigned short>(index);
    Set_data_pointer();
    return m_element;
}

// Swaps the temporary flag for a hidden one, which makes Deallocate_tmp leave the object alone
// while the destructor still knows that it has no table entry. Restore_tmp swaps it back; other
// variables are untouched by both.
void ZEKB_Var_c::Hide_tmp()
{
    if (m_flags & ZEKB_F_TEMP)
        m_flags = static_cast<unsigned char>((m_flags & ~ZEKB_F_TEMP) | ZEKB_F_HIDDEN_TMP);
}

void ZEKB_Var_c::Restore_tmp()
{
    if (m_flags & ZEKB_F_HIDDEN_TMP)
        m_flags = static_cast<unsigned char>((m_flags & ~ZEKB_F_HIDDEN_TMP) | ZEKB_F_TEMP);
}

// ---------------------------------------------------------------------------
// Errors and names

void ZEKB_Var_c::Full_name(ZEKB_Var_c* parent, const ZEST_String& name, ZEST_String& result)
{
    // The parents are reached from the inside out but have to be written from the outside in, so
    // they are collected first and read backwards. A field c of b within a comes out as a.b.c. The
    // text is appended to result, which is why the other overload empties it first.
    std::vector<ZEKB_Var_c*> ancestors;
    for (ZEKB_Var_c* a = parent; a; a = a->m_parent)
        ancestors.push_back(a);
    ZEST_String reference;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (result.IsNotEmpty())
            result += ".";
        ZEKB_Engine::Reconstruct_variable(*it, reference);
        result += reference;
    }
    if (result.IsNotEmpty())
        result += ".";
    result += name;
}

ZEST_String& ZEKB_Var_c::Full_name(ZEST_String& result) const
{
    result = "";
    Full_name(m_parent, *m_name, result);
    return result;
}

void ZEKB_Var_c::Invalid()
{
    // The name is built before Deallocate_tmp because that call may destroy this object.
    // Afterwards only the local string may be used. Not_array, Bad_subscript and String keep the
    // same order.
    ZEST_String name;
    Full_name(name);
    Deallocate_tmp();
    zekb::Fail(ZEKB_MSG_INVALID, name);
}

void ZEKB_Var_c::Not_array()
{
    ZEST_String name;
    Full_name(name);
    Deallocate_tmp();
    zekb::Fail(ZEKB_MSG_NOT_ARRAY, name);
}

void ZEKB_Var_c::Bad_subscript()
{
    ZEST_String name;
    Full_name(name);
    // Read while the object still exists. The message gets the range 0 to last, so 0 to 9 for ten
    // elements.
    const long last = static_cast<long>(m_array_elements) - 1;
    ZEST_String procedure;
    // The procedure is left empty if there is no procedure name variable or it does not hold a
    // string.
    if (zekb::g_state.m_proc_name && zekb::Procedure_name()->Is_string())
        procedure = zekb::g_state.m_proc_name->String();
    Deallocate_tmp();
    zekb::Fail(ZEKB_MSG_BAD_SUBSCRIPT, 0L, last, name, procedure);
}

// ---------------------------------------------------------------------------
// Default behaviour of the typed slots

ZEKB_Var_c* ZEKB_Var_c::Alias()
{
    return new ZEKB_Var_c(this, ZEKB_ALIAS);
}
// Does nothing here, as Duplicate_variable calls it for structures only.
void ZEKB_Var_c::Duplicate_elements(ZEKB_Var_c*, long) { }
// From here on, an operation that a type does not override ends in Invalid. That call does not
// return, which is why the functions with a result have no return statement.
void ZEKB_Var_c::Set(ze_rowid_t*)
{
    Invalid();
}
void ZEKB_Var_c::Set(const ZEDT_Date&)
{
    Invalid();
}
void ZEKB_Var_c::Set(ZEKB_Var_c*)
{
    Invalid();
}
void ZEKB_Var_c::Set(void*)
{
    Invalid();
}
void ZEKB_Var_c::Set(double)
{
    Invalid();
}
void ZEKB_Var_c::Set(unsigned long)
{
    Invalid();
}
void ZEKB_Var_c::Set(long)
{
    Invalid();
}
void ZEKB_Var_c::Set(const ZEST_String&)
{
    Invalid();
}
void ZEKB_Var_c::Set(const char* text)
{
    // Forwards to the ZEST_String overload, so a class that implements that one accepts C strings
    // as well.
    Set(ZEST_String(text));
}
long ZEKB_Var_c::Int()
{
    Invalid();
}
unsigned long ZEKB_Var_c::Uint()
{
    Invalid();
}
ze_rowid_t* ZEKB_Var_c::RowId()
{
    Invalid();
}
double ZEKB_Var_c::Float()
{
    Invalid();
}
void* ZEKB_Var_c::Handle()
{
    Invalid();
}
long ZEKB_Var_c::Is_zero()
{
    Invalid();
}
long ZEKB_Var_c::Is_true()
{
    Invalid();
}
ZEDT_Date& ZEKB_Var_c::Date(ZEDT_Date&)
{
    Invalid();
}
ZEDT_Date& ZEKB_Var_c::Date()
{
    Invalid();
}
ZEST_String& ZEKB_Var_c::String(ZEST_String&)
{
    Invalid();
}

ZEST_String& ZEKB_Var_c::String()
{
    // The numeric classes implement the form that writes into a caller's buffer. This form has no
    // buffer to write to, so for a number it fails, with a message of its own that also names the
    // running rule.
    ZEST_String name;
    Full_name(name);
    Deallocate_tmp();
    zekb::Fail(ZEKB_MSG_NOT_STRING, name, zekb::Rule_name());
}

ZEKB_Var_c* ZEKB_Var_c::Strcpy(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Strcat(ZEKB_Var_c*)
{
    Invalid();
}
long ZEKB_Var_c::Strlen()
{
    Invalid();
}
void ZEKB_Var_c::Chr(long)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Equ(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Neq(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Geq(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Gtr(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Lss(ZEKB_Var_c*)
{
    Invalid();
}
ZEKB_Var_c* ZEKB_Var_c::Leq(ZEKB_Var_c*)
{
    Invalid();
}
void ZEKB_Var_c::Inc()
{
    Invalid();
}
void ZEKB_Var_c::Dec()
{
    Invalid();
}
void ZEKB_Var_c::Clear()
{
    Invalid();
}

// Defines the seven operand types of one arithmetic operator at once. A class that adds an
// operator has to override each overload it wants to accept; the others keep failing.
#define ZEKB_VAR_INVALID(op)                                                                                           \
    void ZEKB_Var_c::op(const ZEST_String&)                                                                            \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(ze_rowid_t*)                                                                                   \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(const ZEDT_Date&)                                                                              \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(double)                                                                                        \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(unsigned long)                                                                                 \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(long)                                                                                          \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }                                                                                                                  \
    void ZEKB_Var_c::op(ZEKB_Var_c*)                                                                                   \
    {                                                                                                                  \
        Invalid();                                                                                                     \
    }
// A float has Multiply, Divide, Add and Subtract in zekb_var_numeric.cpp, so Mod or a shift on a
// float arrives here.
ZEKB_VAR_INVALID(Power)
ZEKB_VAR_INVALID(Mod)
ZEKB_VAR_INVALID(Shift_left)
ZEKB_VAR_INVALID(Shift_right)
ZEKB_VAR_INVALID(Multiply)
ZEKB_VAR_INVALID(Divide)
ZEKB_VAR_INVALID(Add)
ZEKB_VAR_INVALID(Subtract)
#undef ZEKB_VAR_INVALID

void ZEKB_Var_c::Bit_negation()
{
    Invalid();
}
void ZEKB_Var_c::Bit_and(ZEKB_Var_c*)
{
    Invalid();
}
void ZEKB_Var_c::Bit_and(const ZEST_String&)
{
    Invalid();
}
void ZEKB_Var_c::Bit_and(double)
{
    Invalid();
}
void ZEKB_Var_c::Bit_and(unsigned long)
{
    Invalid();
}
void ZEKB_Var_c::Bit_and(long)
{
    Invalid();
}
void ZEKB_Var_c::Bit_or(ZEKB_Var_c*)
{
    Invalid();
}
void ZEKB_Var_c::Bit_or(const ZEST_String&)
{
    Invalid();
}
void ZEKB_Var_c::Bit_or(double)
{
    Invalid();
}
void ZEKB_Var_c::Bit_or(unsigned long)
{
    Invalid();
}
void ZEKB_Var_c::Bit_or(long)
{
    Invalid();
}

void ZEKB_Var_c::Deallocate_tmp()
{
    // Named variables, and temporaries hidden by Hide_tmp, pass through unharmed, so this can be
    // called on an operand of either kind. After it the pointer must be treated as dead.
    if (m_flags & ZEKB_F_TEMP)
        delete this;
}

ZEKB_Var_c* ZEKB_Var_c::Find_field(const ZEST_String&)
{
    Invalid();
}

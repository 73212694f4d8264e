// ZEKB_Var_c and its eight typed subclasses: the variable object that holds
// every value of the rule language. Named variables (declared, predefined or
// made by a package library), fields of structures, type definitions,
// aliases (second descriptors over another variable's data) and temporaries
// (intermediate results of expressions) are all objects of this family.
//
// A variable owns one contiguous data block of Data_elements() elements of
// Len() bytes each; Data() addresses the element selected by the last
// subscript of the variable and of every enclosing structure. String and
// date elements hold pointers to owned ZEST_String / ZEDT_Date objects.
// Objects come from the register pool and data blocks of at most 64 bytes
// from the data pool (ZEKB_Var_c::Init_cache), both falling back to the heap.
//
// Run-time errors signal a numbered message (8005-8042, 7034) and throw
// ZEKBRuntimeError through ZEKB_Engine::Fatal_error. Integers have 32-bit
// semantics whatever the platform's long: int wraps, uint is unsigned.
//
// Package libraries read and write rule variables through this interface
// (Datatype, the Is_* tests, the getters and the Set overloads).
#pragma once

#include <cstddef>
#include <cstdint>

class ZEST_String;
class ZEDT_Date;
struct ze_rowid_t;
struct zekb_vcache_s;
struct zekb_dcache_s;

// Datatype codes (Datatype()).
enum zekb_dt_e {
    ZEKB_DT_INT = 0,  // ZEKB_Int_c, "ze_int_t": signed 32-bit
    ZEKB_DT_UINT = 1,  // ZEKB_Uint_c, "ze_uns_t": unsigned 32-bit
    ZEKB_DT_FLOAT = 2,  // ZEKB_Float_c, "ze_float_t": double
    ZEKB_DT_DATE = 3,  // ZEKB_Date_c, "ze_date_t": owned ZEDT_Date
    ZEKB_DT_HANDLE = 4,  // ZEKB_Handle_c, "ze_handle_t": opaque pointer
    ZEKB_DT_STRING = 5,  // ZEKB_Str_c, "ze_char_t": owned ZEST_String
    ZEKB_DT_ROWID = 6,  // ZEKB_RowId_c, "ze_rowid_t": 16 bytes
    ZEKB_DT_STRUCT = 7,  // ZEKB_Struct_c, "structure": data in its fields
};

// The only alias kind.
enum zekb_alias_e { ZEKB_ALIAS = 0 };

// Scope codes (Scope()).
using zekb_scope_t = signed char;
constexpr zekb_scope_t ZEKB_SCOPE_TEMP = -1;  // temporary
constexpr zekb_scope_t ZEKB_SCOPE_LOCAL = -2;  // LOCAL: the current call frame's
constexpr zekb_scope_t ZEKB_SCOPE_GLOBAL = -3;  // GLOBAL
constexpr zekb_scope_t ZEKB_SCOPE_PERMANENT = -4;  // PERMANENT: stored as -3 + flag

// Flag bits (Flags()).
constexpr unsigned char ZEKB_F_TEMP = 0x01;  // temporary (Deallocate_tmp frees it)
constexpr unsigned char ZEKB_F_DCACHED = 0x02;  // data block from the data pool
constexpr unsigned char ZEKB_F_TYPEDEF = 0x04;  // type definition: no data
constexpr unsigned char ZEKB_F_PERMANENT = 0x08;  // survives Drop_variables(0)
constexpr unsigned char ZEKB_F_HIDDEN_TMP = 0x10;  // temporary bit parked by Hide_tmp
constexpr unsigned char ZEKB_F_ALIAS = 0x20;  // alias: owns no data, no table entry
constexpr unsigned char ZEKB_F_FRAME_LOCAL = 0x40;  // listed in a call frame's locals
constexpr unsigned char ZEKB_F_SPARE = 0x80;  // interpreter temporary: kept as a spare on release

// Most fields of one structure, and most elements of one variable.
constexpr int ZEKB_MAX_FIELDS = 128;
constexpr long ZEKB_MAX_ELEMENTS = 65000;
// Largest data block served by the data pool.
constexpr long ZEKB_DCACHE_BYTES = 64;

class ZEKB_Var_c {
public:
    // ---- Named variables. Creates a variable of `elements` elements of
    // `length` bytes (below 1: one element; above 65000: message 8042) named
    // `name` in the variable table under the level key of `scope` (-2 the
    // current call frame or the parent's, -3 and -4 global; any other code
    // counts as -3) and the parent key (-1 for a type definition, else the
    // parent's id or 0). A name already there raises 8014 (8013 for a type
    // definition); a parent with 128 fields raises 8018. A top-level
    // variable that is not permanent, made while a rule runs, is listed in
    // the current call frame's locals and dies with that call. The data block
    // is zero-filled; a type definition has none. The engine must be running.
    ZEKB_Var_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long length, long elements,
               long is_typedef);
    // An alias of source: the same data, name, id, position and type, no
    // parent, flags of the source plus alias and temporary. An alias of a
    // structure has aliases of its fields (parented by the new alias).
    ZEKB_Var_c(ZEKB_Var_c* source, zekb_alias_e kind);
    // Variables are never copied: a copy would share and free the data twice.
    ZEKB_Var_c(const ZEKB_Var_c&) = delete;
    ZEKB_Var_c& operator=(const ZEKB_Var_c&) = delete;

    // ---- Type tests (non-zero when true).
    virtual long Is_int() const { return 0; }
    virtual long Is_uint() const { return 0; }
    virtual long Is_float() const { return 0; }
    virtual long Is_date() const { return 0; }
    virtual long Is_handle() const { return 0; }
    virtual long Is_rowid() const { return 0; }
    virtual long Is_string() const { return 0; }
    virtual long Is_struct() const { return 0; }
    virtual long Is_numeric() const { return 0; }

    // A new alias of this variable (heap or register pool), flagged
    // temporary: release it with Deallocate_tmp.
    virtual ZEKB_Var_c* Alias();
    virtual unsigned char Field_count() const { return 0; }
    // Recreates each field of this structure under target (nothing for
    // other types).
    virtual void Duplicate_elements(ZEKB_Var_c* target, long copy_values);

    // Releases the element objects, the fields, the table entry and the data
    // block (an alias releases only its field aliases).
    virtual ~ZEKB_Var_c();

    // ---- Setters: store into the current element. Unsupported forms raise
    // 8015 (invalid operation).
    virtual void Set(ze_rowid_t* value);
    virtual void Set(const ZEDT_Date& value);
    virtual void Set(ZEKB_Var_c* value);
    virtual void Set(void* value);
    virtual void Set(double value);
    virtual void Set(unsigned long value);
    virtual void Set(long value);
    virtual void Set(const ZEST_String& value);
    void Set(int value) { Set(static_cast<long>(value)); }
    void Set(unsigned int value) { Set(static_cast<unsigned long>(value)); }
    void Set(const char* text);

    // ---- Getters of the current element (see the conversion table in
    // rules/README.md); unsupported ones raise 8015. Integers are 32-bit
    // values: Int() lies in the int32_t range, Uint() in the uint32_t range.
    virtual long Int();
    virtual unsigned long Uint();
    virtual ze_rowid_t* RowId();
    virtual double Float();
    virtual void* Handle();
    virtual long Is_zero();
    virtual long Is_true();
    // Date of a string's text (parsed into buffer) / the date variable's own.
    virtual ZEDT_Date& Date(ZEDT_Date& buffer);
    virtual ZEDT_Date& Date();
    // The value as text in buffer (a string variable returns its own text,
    // buffer untouched) / the string variable's own text (8012 for others).
    virtual ZEST_String& String(ZEST_String& buffer);
    virtual ZEST_String& String();
    virtual ZEKB_Var_c* Strcpy(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Strcat(ZEKB_Var_c* other);
    virtual long Strlen();
    virtual void Chr(long code);

    // ---- Comparisons: the engine's predefined true or false.
    virtual ZEKB_Var_c* Equ(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Neq(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Geq(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Gtr(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Lss(ZEKB_Var_c* other);
    virtual ZEKB_Var_c* Leq(ZEKB_Var_c* other);

    virtual void Inc();
    virtual void Dec();
    virtual void Clear();

    // ---- Arithmetic in place on the current element. Integer Divide and Mod
    // by zero (and INT_MIN / -1) store nothing, signal 8011 and raise it.
#define ZEKB_VAR_OPERATION(op)                                                                                         \
    virtual void op(const ZEST_String& value);                                                                         \
    virtual void op(ze_rowid_t* value);                                                                                \
    virtual void op(const ZEDT_Date& value);                                                                           \
    virtual void op(double value);                                                                                     \
    virtual void op(unsigned long value);                                                                              \
    virtual void op(long value);                                                                                       \
    virtual void op(ZEKB_Var_c* value);                                                                                \
    void op(int value)                                                                                                 \
    {                                                                                                                  \
        op(static_cast<long>(value));                                                                                  \
    }
    ZEKB_VAR_OPERATION(Power)
    ZEKB_VAR_OPERATION(Mod)
    ZEKB_VAR_OPERATION(Shift_left)
    ZEKB_VAR_OPERATION(Shift_right)
    ZEKB_VAR_OPERATION(Multiply)
    ZEKB_VAR_OPERATION(Divide)
    ZEKB_VAR_OPERATION(Add)
    ZEKB_VAR_OPERATION(Subtract)
#undef ZEKB_VAR_OPERATION
    virtual void Bit_negation();
    // Bitwise and / or of integers (int and uint only).
    virtual void Bit_and(ZEKB_Var_c* value);
    virtual void Bit_and(const ZEST_String& value);
    virtual void Bit_and(double value);
    virtual void Bit_and(unsigned long value);
    virtual void Bit_and(long value);
    virtual void Bit_or(ZEKB_Var_c* value);
    virtual void Bit_or(const ZEST_String& value);
    virtual void Bit_or(double value);
    virtual void Bit_or(unsigned long value);
    virtual void Bit_or(long value);

    // The one release operation of an operand: nothing unless the temporary
    // flag is set; a temporary goes back to its type's cache or is deleted.
    virtual void Deallocate_tmp();
    // The field of this structure named name, positioned on the current
    // elements; 8007 when there is none (or this is no structure).
    virtual ZEKB_Var_c* Find_field(const ZEST_String& name);

    // ---- Accessors.
    zekb_dt_e Datatype() const
    {
        return m_datatype;
    }
    ZEKB_Var_c* Fields(long i) const
    {
        return m_fields[i];
    }
    short Fp() const
    {
        return m_fp;
    }
    long Id() const
    {
        return m_id;
    }
    unsigned long Len() const
    {
        return m_len;
    }
    long Subtype() const
    {
        return m_subtype;
    }
    void Subtype(long subtype)
    {
        m_subtype = subtype;
    }
    zekb_scope_t Scope() const
    {
        return m_scope;
    }
    unsigned char Flags() const
    {
        return m_flags;
    }
    const ZEST_String& Name() const
    {
        return *m_name;
    }
    ZEST_String* Name_ptr() const
    {
        return m_name;
    }
    void Name_ptr(ZEST_String* name)
    {
        m_name = name;
    }
    ZEKB_Var_c* Parent() const
    {
        return m_parent;
    }
    char* Data() const
    {
        return m_data;
    }
    char* Permanent() const
    {
        return m_permanent;
    }
    unsigned short Array_elements() const
    {
        return m_array_elements;
    }
    long Data_elements() const
    {
        return m_data_elements;
    }
    unsigned short Element() const
    {
        return m_element;
    }
    long Is_temp() const
    {
        return m_flags & ZEKB_F_TEMP;
    }
    long Is_dcached() const
    {
        return m_flags & ZEKB_F_DCACHED;
    }
    long Is_typedef() const
    {
        return m_flags & ZEKB_F_TYPEDEF;
    }
    long Is_permanent() const
    {
        return m_flags & ZEKB_F_PERMANENT;
    }
    long Is_alias() const
    {
        return m_flags & ZEKB_F_ALIAS;
    }
    long Is_local() const
    {
        return (m_flags & (ZEKB_F_TEMP | ZEKB_F_PERMANENT)) == 0;
    }
    long Is_array() const
    {
        return m_array_elements > 1;
    }

    // Selects element index (8006 when outside 0 .. dimension-1) and
    // recomputes the data address; returns the index.
    unsigned short Element(long index);
    // Element(index), without the call for a variable that is no field.
    unsigned short Select(long index)
    {
        if (m_parent || !m_permanent || index < 0 || index >= m_array_elements) [[unlikely]]
            return Element(index);
        m_element = static_cast<unsigned short>(index);
        m_data = m_permanent + m_len * static_cast<unsigned long>(index);
        return m_element;
    }
    // Recomputes the data address from the current elements of this
    // variable and its ancestors, without checks.
    void Set_data_pointer();
    // Parks the temporary bit in the hidden bit and back.
    void Hide_tmp();
    void Restore_tmp();

    // Raise 8015 (invalid operation), 8005 (not an array) and 8006 (bad
    // subscript) for this variable; a temporary is released first.
    [[noreturn]] void Invalid();
    [[noreturn]] void Not_array();
    [[noreturn]] void Bad_subscript();

    // Appends to result the dotted name of name under parent: each ancestor
    // from the outermost down as the engine prints a reference to it (with
    // its subscript when it is an array), then name. No depth limit.
    static void Full_name(ZEKB_Var_c* parent, const ZEST_String& name, ZEST_String& result);
    // Full_name(Parent(), Name(), result) into an empty result.
    ZEST_String& Full_name(ZEST_String& result) const;

    // ---- The pools (register pool: objects; data pool: blocks of at most
    // 64 bytes). Sizes come from kb_maximum_registers and
    // kb_maximum_data_cache (0, negative or unset: 16).
    static void Init_cache();
    static void Release_cache();
    static void Hide_cache();
    static void Restore_cache();
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
    // A data block of size bytes for this variable: from the data pool when
    // size <= 64 and a block is free (the dcached flag is then set), else
    // from the heap. Not cleared.
    char* Get_data_cache(long size);

    // The predefined true and false variables answered by comparisons.
    static ZEKB_Var_c* True();
    static ZEKB_Var_c* False();
    static void True(ZEKB_Var_c* v);
    static void False(ZEKB_Var_c* v);

protected:
    // A temporary of one element of the given type and element length.
    ZEKB_Var_c(zekb_dt_e type, unsigned long length);

    // The element of this variable's block at index i (no checks).
    char* Element_data(long i) const
    {
        return m_permanent + m_len * static_cast<unsigned long>(i);
    }
    // Gives the data block back (pool or heap) and forgets it.
    void Free_data();
    // Removes this variable from the call frame's locals it is listed in.
    void Unlist_local();
    // 8015 raised for another variable (the operand of an operation).
    [[noreturn]] static void Invalid_operand(ZEKB_Var_c* other)
    {
        other->Invalid();
    }

    long m_id = 0;
    long m_subtype = 0;
    ZEST_String* m_name = nullptr;
    char* m_permanent = nullptr;
    char* m_data = nullptr;
    ZEKB_Var_c* m_parent = nullptr;
    ZEKB_Var_c** m_fields = nullptr;
    zekb_dt_e m_datatype = ZEKB_DT_INT;
    long m_data_size = 0;
    long m_data_elements = 0;
    unsigned short m_array_elements = 0;
    unsigned short m_element = 0;
    short m_fp = -1;
    unsigned long m_len = 0;
    zekb_scope_t m_scope = ZEKB_SCOPE_TEMP;
    unsigned char m_flags = 0;
    unsigned char m_field_capacity = 0;
    unsigned char m_field_count = 0;

    friend class ZEKB_Struct_c;
    friend class ZEKB_Engine;
    friend class ZEKB_Cache;
};

// Signed 32-bit integers. Arithmetic wraps; Divide and Mod are signed;
// shifts take their count modulo 32 (Shift_right is arithmetic).
class ZEKB_Int_c : public ZEKB_Var_c {
public:
    ZEKB_Int_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Int_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    // A temporary holding value (0 by default).
    explicit ZEKB_Int_c(long value = 0);
    ~ZEKB_Int_c() override = default;

    using ZEKB_Var_c::Add;
    using ZEKB_Var_c::Divide;
    using ZEKB_Var_c::Mod;
    using ZEKB_Var_c::Multiply;
    using ZEKB_Var_c::Set;
    using ZEKB_Var_c::Shift_left;
    using ZEKB_Var_c::Shift_right;
    using ZEKB_Var_c::Subtract;
    long Is_int() const override { return 1; }
    long Is_numeric() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(double value) override;
    void Set(unsigned long value) override;
    void Set(long value) override;
    void Set(const ZEST_String& value) override;
    long Int() override;
    unsigned long Uint() override;
    double Float() override;
    void* Handle() override;
    long Is_zero() override;
    long Is_true() override;
    ZEST_String& String(ZEST_String& buffer) override;
    void Chr(long code) override { Set(code); }
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Inc() override;
    void Dec() override;
    void Clear() override;
#define ZEKB_INT_OPERATION(op)                                                                                         \
    void op(const ZEST_String& value) override;                                                                        \
    void op(double value) override;                                                                                    \
    void op(unsigned long value) override;                                                                             \
    void op(long value) override;                                                                                      \
    void op(ZEKB_Var_c* value) override;
    ZEKB_INT_OPERATION(Mod)
    ZEKB_INT_OPERATION(Shift_left)
    ZEKB_INT_OPERATION(Shift_right)
    ZEKB_INT_OPERATION(Multiply)
    ZEKB_INT_OPERATION(Divide)
    ZEKB_INT_OPERATION(Add)
    ZEKB_INT_OPERATION(Subtract)
    ZEKB_INT_OPERATION(Bit_and)
    ZEKB_INT_OPERATION(Bit_or)
    void Bit_negation() override;
    void Deallocate_tmp() override;

private:
    int32_t& Value() const
    {
        return *reinterpret_cast<int32_t*>(m_data);
    }
    enum Op { kMod, kShl, kShr, kMul, kDiv, kAdd, kSub, kAnd, kOr };
    void Apply(Op op, int32_t operand);
};

// Unsigned 32-bit integers: as ZEKB_Int_c, with unsigned Divide, Mod and
// (logical) Shift_right; a variable operand is read through its Uint().
class ZEKB_Uint_c : public ZEKB_Var_c {
public:
    ZEKB_Uint_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Uint_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    explicit ZEKB_Uint_c(unsigned long value = 0);
    ~ZEKB_Uint_c() override = default;

    using ZEKB_Var_c::Add;
    using ZEKB_Var_c::Divide;
    using ZEKB_Var_c::Mod;
    using ZEKB_Var_c::Multiply;
    using ZEKB_Var_c::Set;
    using ZEKB_Var_c::Shift_left;
    using ZEKB_Var_c::Shift_right;
    using ZEKB_Var_c::Subtract;
    long Is_uint() const override { return 1; }
    long Is_numeric() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(double value) override;
    void Set(unsigned long value) override;
    void Set(long value) override;
    void Set(const ZEST_String& value) override;
    long Int() override;
    unsigned long Uint() override;
    double Float() override;
    void* Handle() override;
    long Is_zero() override;
    long Is_true() override;
    ZEST_String& String(ZEST_String& buffer) override;
    void Chr(long code) override { Set(code); }
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Inc() override;
    void Dec() override;
    void Clear() override;
    ZEKB_INT_OPERATION(Mod)
    ZEKB_INT_OPERATION(Shift_left)
    ZEKB_INT_OPERATION(Shift_right)
    ZEKB_INT_OPERATION(Multiply)
    ZEKB_INT_OPERATION(Divide)
    ZEKB_INT_OPERATION(Add)
    ZEKB_INT_OPERATION(Subtract)
    ZEKB_INT_OPERATION(Bit_and)
    ZEKB_INT_OPERATION(Bit_or)
#undef ZEKB_INT_OPERATION
    void Bit_negation() override;
    void Deallocate_tmp() override;

private:
    uint32_t& Value() const
    {
        return *reinterpret_cast<uint32_t*>(m_data);
    }
    enum Op { kMod, kShl, kShr, kMul, kDiv, kAdd, kSub, kAnd, kOr };
    void Apply(Op op, uint32_t operand);
};

// Double-precision floating numbers.
class ZEKB_Float_c : public ZEKB_Var_c {
public:
    ZEKB_Float_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Float_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    explicit ZEKB_Float_c(double value = 0.0);
    ~ZEKB_Float_c() override = default;

    using ZEKB_Var_c::Add;
    using ZEKB_Var_c::Divide;
    using ZEKB_Var_c::Multiply;
    using ZEKB_Var_c::Set;
    using ZEKB_Var_c::Subtract;
    long Is_float() const override { return 1; }
    long Is_numeric() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(double value) override;
    void Set(unsigned long value) override;
    void Set(long value) override;
    void Set(const ZEST_String& value) override;
    long Int() override;
    unsigned long Uint() override;
    double Float() override;
    long Is_zero() override;
    long Is_true() override;
    ZEST_String& String(ZEST_String& buffer) override;
    void Chr(long code) override { Set(code); }
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Inc() override;
    void Dec() override;
    void Clear() override;
#define ZEKB_FLOAT_OPERATION(op)                                                                                       \
    void op(const ZEST_String& value) override;                                                                        \
    void op(double value) override;                                                                                    \
    void op(unsigned long value) override;                                                                             \
    void op(long value) override;                                                                                      \
    void op(ZEKB_Var_c* value) override;
    ZEKB_FLOAT_OPERATION(Multiply)
    ZEKB_FLOAT_OPERATION(Divide)
    ZEKB_FLOAT_OPERATION(Add)
    ZEKB_FLOAT_OPERATION(Subtract)
#undef ZEKB_FLOAT_OPERATION
    void Deallocate_tmp() override;

private:
    double& Value() const
    {
        return *reinterpret_cast<double*>(m_data);
    }
};

// Texts: every element owns a ZEST_String.
class ZEKB_Str_c : public ZEKB_Var_c {
public:
    ZEKB_Str_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Str_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    // A temporary holding an empty text.
    ZEKB_Str_c();
    // A temporary holding its own copy of value.
    explicit ZEKB_Str_c(const ZEST_String& value);
    ~ZEKB_Str_c() override;

    using ZEKB_Var_c::Set;
    long Is_string() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(double value) override;
    void Set(unsigned long value) override;
    void Set(long value) override;
    void Set(const ZEST_String& value) override;
    void Set(char* text);
    long Int() override;
    unsigned long Uint() override;
    double Float() override;
    long Is_zero() override;
    long Is_true() override;
    ZEDT_Date& Date(ZEDT_Date& buffer) override;
    using ZEKB_Var_c::Date;
    ZEST_String& String(ZEST_String& buffer) override;
    ZEST_String& String() override;
    ZEKB_Var_c* Strcpy(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Strcat(ZEKB_Var_c* other) override;
    // Number of characters (code points).
    long Strlen() override;
    // The text becomes the one character of that code point (code 0 or a
    // code outside the Unicode range: empty text).
    void Chr(long code) override;
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Clear() override;
    void Deallocate_tmp() override;

private:
    ZEST_String& Text() const { return **reinterpret_cast<ZEST_String**>(m_data); }
    void Make_elements();
    int Compare(ZEKB_Var_c* other);
};

// Dates: every element owns a ZEDT_Date, unset (missing) until assigned.
class ZEKB_Date_c : public ZEKB_Var_c {
public:
    ZEKB_Date_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Date_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    // A temporary: the current time, marked missing.
    ZEKB_Date_c();
    // A temporary holding a copy of value.
    explicit ZEKB_Date_c(const ZEDT_Date& value);
    ~ZEKB_Date_c() override;

    using ZEKB_Var_c::Date;
    using ZEKB_Var_c::Set;
    long Is_date() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(const ZEDT_Date& value) override;
    void Set(const ZEST_String& value) override;
    long Is_zero() override;
    long Is_true() override;
    ZEDT_Date& Date() override;
    ZEST_String& String(ZEST_String& buffer) override;
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Clear() override;

private:
    ZEDT_Date& Value() const { return **reinterpret_cast<ZEDT_Date**>(m_data); }
    void Make_elements(const ZEDT_Date* value);
    int Compare(ZEKB_Var_c* other);
};

// Row ids: sixteen bytes; only equality comparisons.
class ZEKB_RowId_c : public ZEKB_Var_c {
public:
    ZEKB_RowId_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_RowId_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    // A temporary holding a copy of *value (null: sixteen zero bytes).
    explicit ZEKB_RowId_c(ze_rowid_t* value = nullptr);
    ~ZEKB_RowId_c() override = default;

    using ZEKB_Var_c::Set;
    long Is_rowid() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ze_rowid_t* value) override;
    void Set(ZEKB_Var_c* value) override;
    ze_rowid_t* RowId() override;
    // The four 32-bit words in hexadecimal ("%x"), without separators.
    ZEST_String& String(ZEST_String& buffer) override;
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    void Clear() override;
};

// Opaque handles of package libraries.
class ZEKB_Handle_c : public ZEKB_Var_c {
public:
    ZEKB_Handle_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Handle_c(ZEKB_Var_c* source, zekb_alias_e kind) : ZEKB_Var_c(source, kind) { }
    explicit ZEKB_Handle_c(void* value = nullptr);
    ~ZEKB_Handle_c() override = default;

    using ZEKB_Var_c::Set;
    long Is_handle() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    void Set(ZEKB_Var_c* value) override;
    void Set(void* value) override;
    void* Handle() override;
    long Is_zero() override;
    long Is_true() override;
    ZEST_String& String(ZEST_String& buffer) override;
    ZEKB_Var_c* Equ(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Neq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Geq(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Gtr(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Lss(ZEKB_Var_c* other) override;
    ZEKB_Var_c* Leq(ZEKB_Var_c* other) override;
    void Clear() override;

private:
    void*& Value() const { return *reinterpret_cast<void**>(m_data); }
};

// Structures: no data of their own; at most 128 fields, owned.
class ZEKB_Struct_c : public ZEKB_Var_c {
public:
    ZEKB_Struct_c(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, long elements, long is_typedef);
    ZEKB_Struct_c(ZEKB_Var_c* source, zekb_alias_e kind);
    ~ZEKB_Struct_c() override;

    using ZEKB_Var_c::Set;
    long Is_struct() const override { return 1; }
    ZEKB_Var_c* Alias() override;
    unsigned char Field_count() const override { return m_field_count; }
    void Duplicate_elements(ZEKB_Var_c* target, long copy_values) override;
    // Field by field, element by element; 8020 when other is no structure
    // of the same subtype.
    void Set(ZEKB_Var_c* value) override;
    // Clears every element of every field, recursively.
    void Clear() override;
    ZEKB_Var_c* Find_field(const ZEST_String& name) override;
    // Does nothing.
    void Copy_permanent(ZEKB_Var_c*) { }
};

// Automation values of the in-process OLE layer: result statuses and the
// layer's exception, counted strings, variants (by value and by reference),
// safe arrays and the conversion between variant types.
//
// This is not a binary-compatible automation runtime: values never leave the
// process, so they are plain C++ value types. Copying a variant copies its
// string or its whole array, as a variant copy does; a variant by reference
// points at a variant of its caller and is valid only while that lives.
// Text is held as bytes (UTF-8 by convention): the conversion of a counted
// string to the program's code page is the identity, so nothing is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeole {

class Dispatch;
class SafeArray;

// Result of an automation call of this layer.
enum class Status {
    Ok = 0,
    TypeMismatch,  // a value cannot be converted to the type asked for
    Overflow,  // a number does not fit the type asked for
    BadIndex,  // an array index outside its bounds or of the wrong rank
    BadArgCount,  // a method called with the wrong number of arguments
    UnknownName,  // no member of that name
    NotAttached,  // a dispatch driver without an object
    NotRunning,  // no running object registered under that ProgID
    NotRegistered,  // no class factory registered under that ProgID
    AlreadyRegistered,  // the ProgID is already registered
    InvalidArgument,  // a malformed argument (empty ProgID, null object, bad bounds)
    Exception,  // the called object failed
};

// Names of this layer (ProgIDs, member names) compare without regard to
// ASCII case: the upper-cased form of a name, and the comparison.
std::string UpperCaseName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Short English text of a status ("type mismatch"), for explanations.
const char* StatusText(Status status);

// The layer's own exception: thrown by the dispatch driver when a call fails
// as an automation call (unknown member, wrong arguments, the object
// raising), never for an answer the called method gives as its result.
class Error : public std::runtime_error {
public:
    Error(Status status, const std::string& detail);
    Status status() const { return status_; }

private:
    Status status_;
};

// A counted string: a length and that many bytes, which may include NUL.
// Freed when it goes out of scope.
class BString {
public:
    BString() = default;
    explicit BString(std::string_view text) : bytes_(text) { }
    const std::string& Text() const { return bytes_; }
    std::size_t Length() const { return bytes_.size(); }
    bool operator==(const BString&) const = default;

private:
    std::string bytes_;
};

// Base type of a variant, of a safe array's elements, or of the target of a
// variant by reference. Variant is only an element or target type: "any
// variant".
enum class VarType : std::uint8_t { Empty, I2, I4, Bool, BStr, Dispatch, Variant };

// Short name of a type ("BSTR"), for explanations and tests.
const char* VarTypeName(VarType type);

// One automation value: empty, a 16- or 32-bit integer, a boolean, a counted
// string, a dispatch object, a safe array, or a reference to a variant of
// the caller (an out argument).
class Variant {
public:
    Variant();  // empty
    Variant(std::int16_t value);
    Variant(std::int32_t value);
    Variant(bool value);
    Variant(BString value);
    Variant(const char* text);  // a BStr of the text
    Variant(const std::string& text);  // a BStr of the text
    Variant(std::shared_ptr<Dispatch> object);
    Variant(SafeArray array);
    ~Variant();
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;

    // A variant that refers to target, declared as the given type: a callee
    // writes its answer into target through Arguments::SetOut, converted to
    // that type (Variant: stored as given). target must outlive the call.
    static Variant Ref(Variant& target, VarType declared);

    // Base type: of the value, of the array's elements, or the declared type
    // of a reference.
    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty && !byRef_; }
    bool IsArray() const { return array_ != nullptr; }
    bool IsByRef() const { return byRef_; }

    // The value a callee reads: the target of a reference, else this variant.
    const Variant& Deref() const;
    Variant& Target() const;  // the target of a reference; asserts IsByRef()

    // Accessors of the stored value; each asserts the matching type.
    std::int16_t I2() const;
    std::int32_t I4() const;
    bool Bool() const;
    const BString& BStr() const;
    const std::shared_ptr<Dispatch>& Object() const;
    const SafeArray& Array() const;
    SafeArray& Array();

    // Back to empty (the array, string or object reference is released).
    void Clear();

    // Same type and equal value (arrays compared element by element,
    // references by target).
    bool operator==(const Variant& other) const;

private:
    VarType type_ = VarType::Empty;
    bool byRef_ = false;
    std::int32_t number_ = 0;  // I2, I4, Bool
    BString text_;
    std::shared_ptr<Dispatch> object_;
    std::unique_ptr<SafeArray> array_;
    Variant* target_ = nullptr;
};

// One dimension of a safe array: its lower bound and its element count.
struct Bound {
    std::int32_t lower = 0;
    std::uint32_t count = 0;
    bool operator==(const Bound&) const = default;
};

// A rectangular array of elements of one type (I2, I4, Bool, BStr, Dispatch
// or Variant) with one or more dimensions, each with its own lower bound.
// New elements hold the empty value of their type (0, false, "", no object,
// an empty variant). Index vectors list one index per dimension, the first
// dimension first.
class SafeArray {
public:
    // Throws Error(InvalidArgument) for no dimension, an element type Empty,
    // or more than 2^24 elements.
    SafeArray(VarType element, std::vector<Bound> bounds);

    // A one-dimensional array with lower bound 0 holding the given values,
    // which must all be of the element type (Variant: any).
    static SafeArray Vector(VarType element, const std::vector<Variant>& values);

    VarType ElementType() const { return element_; }
    std::size_t Dimensions() const { return bounds_.size(); }
    // Bounds of dimension dim (0-based); asserts dim < Dimensions().
    std::int32_t LowerBound(std::size_t dim) const;
    std::int32_t UpperBound(std::size_t dim) const;  // lower + count - 1
    std::uint32_t ElementCount(std::size_t dim) const;

    // Copies the element at the index vector into out. BadIndex when the
    // vector's length is not the rank or an index lies outside its bounds.
    Status GetElement(std::span<const std::int32_t> indices, Variant& out) const;
    // Stores a copy of value at the index vector. BadIndex as above;
    // TypeMismatch when value is not of the element type (a Variant array
    // takes any value but a reference).
    Status PutElement(std::span<const std::int32_t> indices, const Variant& value);

    bool operator==(const SafeArray&) const = default;

private:
    bool Offset(std::span<const std::int32_t> indices, std::size_t& offset) const;

    VarType element_;
    std::vector<Bound> bounds_;
    std::vector<Variant> elements_;
};

// Converts in (its target when it is a reference) to the type to, into out:
//   to I2/I4: from I2, I4, Bool (1 or 0), Empty (0), or a BStr of decimal
//             digits with an optional sign and blanks around them;
//             Overflow when the number does not fit;
//   to Bool:  from a number (not 0 is true), Empty (false), or a BStr
//             "1"/"0"/"true"/"false" (any case);
//   to BStr:  from a number (decimal), Bool ("1"/"0"), Empty ("");
//   to the value's own type or to Variant: a copy.
// Everything else (arrays, objects, text that is no number) is TypeMismatch;
// out is left unchanged on failure.
Status ChangeType(const Variant& in, VarType to, Variant& out);

}  // namespace zeole

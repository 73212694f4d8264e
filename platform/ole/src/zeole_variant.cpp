// Variants, safe arrays and type conversion of the in-process OLE layer.
#include "zeole_variant.h"

#include <cassert>
#include <charconv>
#include <limits>

#include "zeole_dispatch.h"

namespace zeole {

// Holds the values that automation calls pass around and the rules for changing their type. A
// Variant is a type tag with separate storage fields; for an array the tag is the element type,
// for a reference the declared type, so code has to test those two cases before it trusts the tag.
// SafeArray keeps its elements as Variants in one flat vector and checks their type on every
// store. ChangeType follows a reference, copies where the type already fits, and otherwise hands
// over to ToNumber, ToBool or ToText, which assign their result only on success.
std::string UpperCaseName(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Has to fold exactly as UpperCaseName does, so that ProgIDs and member names follow one rule. The
// length test also keeps b[i] in range.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

const char* StatusText(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::TypeMismatch: return "type mismatch";
    case Status::Overflow: return "overflow";
    case Status::BadIndex: return "index out of bounds";
    case Status::BadArgCount: return "wrong number of arguments";
    case Status::UnknownName: return "unknown member name";
    case Status::NotAttached: return "no object attached";
    case Status::NotRunning: return "object not running";
    case Status::NotRegistered: return "class not registered";
    case Status::AlreadyRegistered: return "already registered";
    case Status::InvalidArgument: return "invalid argument";
    case Status::Exception: return "exception in the called object";
    }
    return "unknown status";
}

// With a detail the text reads like "type mismatch: argument 2 is not I4"; without one it is the
// status text alone, with no colon.
Error::Error(Status status, const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(StatusText(status))
                                        : std::string(StatusText(status)) + ": " + detail),
      status_(status)
{ }

const char* VarTypeName(VarType type)
{
    switch (type) {
    case VarType::Empty: return "EMPTY";
    case VarType::I2: return "I2";
    case VarType::I4: return "I4";
    case VarType::Bool: return "BOOL";
    case VarType::BStr: return "BSTR";
    case VarType::Dispatch: return "DISPATCH";
    case VarType::Variant: return "VARIANT";
    }
    return "?";
}

// ---------------------------------------------------------------- Variant

Variant::Variant() = default;
Variant::Variant(std::int16_t value) : type_(VarType::I2), number_(value) { }
Variant::Variant(std::int32_t value) : type_(VarType::I4), number_(value) { }
// Stored as exactly 1 or 0, so operator== can compare booleans by number_.
Variant::Variant(bool value) : type_(VarType::Bool), number_(value ? 1 : 0) { }
Variant::Variant(BString value) : type_(VarType::BStr), text_(std::move(value)) { }
// Without this overload a string literal would become a Bool, since the built-in pointer to bool
// conversion is preferred over one through std::string. The text ends at the first NUL, while the
// std::string overload keeps embedded ones.
Variant::Variant(const char* text) : type_(VarType::BStr), text_(text) { }
Variant::Variant(const std::string& text) : type_(VarType::BStr), text_(text) { }
Variant::Variant(std::shared_ptr<Dispatch> object) : type_(VarType::Dispatch), object_(std::move(object)) { }
// The variant takes the element type as its own: an array of I4 has Type() I4 and differs from a
// plain number only by IsArray().
Variant::Variant(SafeArray array)
    : type_(array.ElementType()), array_(std::make_unique<SafeArray>(std::move(array))) { }
Variant::~Variant() = default;

// The array is duplicated, but an object is shared and a copied reference points at the same
// target as the original.
Variant::Variant(const Variant& other)
    : type_(other.type_), byRef_(other.byRef_), number_(other.number_), text_(other.text_), object_(other.object_),
      array_(other.array_ ? std::make_unique<SafeArray>(*other.array_) : nullptr), target_(other.target_)
{ }

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // The full copy is made before anything here is released. So a failed allocation leaves
        // this variant unchanged, and other may even be an element of this variant's own array.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_), byRef_(other.byRef_), number_(other.number_), text_(std::move(other.text_)),
      object_(std::move(other.object_)), array_(std::move(other.array_)), target_(other.target_)
{
    // Resets the source to empty. Otherwise a moved-from I4 array would keep its tag without its
    // array and pass for a plain I4.
    other.Clear();
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        type_ = other.type_;
        byRef_ = other.byRef_;
        number_ = other.number_;
        text_ = std::move(other.text_);
        object_ = std::move(other.object_);
        array_ = std::move(other.array_);
        target_ = other.target_;
        other.Clear();
    }
    return *this;
}

Variant Variant::Ref(Variant& target, VarType declared)
{
    // The declared type is independent of what target holds now: an empty variable declared I4 is
    // the usual out argument, and SetOut gives it its type.
    Variant v;
    v.type_ = declared;
    v.byRef_ = true;
    v.target_ = &target;
    return v;
}

const Variant& Variant::Deref() const
{
    // Follows one level only; ChangeType refuses a target that is itself a reference.
    return byRef_ ? *target_ : *this;
}

Variant& Variant::Target() const
{
    assert(byRef_ && target_ != nullptr);
    return *target_;
}

std::int16_t Variant::I2() const
{
    // The array test is needed because an array of I2 carries the same tag. The cast loses
    // nothing, as an I2 is built only from a 16-bit value.
    assert(type_ == VarType::I2 && !byRef_ && !array_);
    return static_cast<std::int16_t>(number_);
}

std::int32_t Variant::I4() const
{
    assert(type_ == VarType::I4 && !byRef_ && !array_);
    return number_;
}

bool Variant::Bool() const
{
    assert(type_ == VarType::Bool && !byRef_ && !array_);
    return number_ != 0;
}

const BString& Variant::BStr() const
{
    assert(type_ == VarType::BStr && !byRef_ && !array_);
    return text_;
}

const std::shared_ptr<Dispatch>& Variant::Object() const
{
    assert(type_ == VarType::Dispatch && !byRef_ && !array_);
    return object_;
}

const SafeArray& Variant::Array() const
{
    assert(array_ != nullptr);
    return *array_;
}

SafeArray& Variant::Array()
{
    assert(array_ != nullptr);
    return *array_;
}

void Variant::Clear()
{
    type_ = VarType::Empty;
    byRef_ = false;
    number_ = 0;
    text_ = BString();
    object_.reset();
    array_.reset();
    target_ = nullptr;
}

bool Variant::operator==(const Variant& other) const
{
    // No conversion takes place: I2 5 and I4 5 differ. Equal IsArray() results also make it valid
    // to dereference both arrays below.
    if (type_ != other.type_ || byRef_ != other.byRef_ || IsArray() != other.IsArray())
        return false;
    if (byRef_)
        return target_ == other.target_;
    if (array_)
        return *array_ == *other.array_;
    switch (type_) {
    case VarType::Empty: return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool: return number_ == other.number_;
    case VarType::BStr: return text_ == other.text_;
    // Identity of the object, not its content; two variants without an object are equal.
    case VarType::Dispatch: return object_ == other.object_;
    case VarType::Variant: return false;  // never the type of a value
    }
    return false;
}

// -------------------------------------------------------------- SafeArray

namespace {

constexpr std::size_t kMaxElements = std::size_t{1} << 24;

// New elements carry the array's element type, so the typed accessors work on an element that was
// never stored to. For a Variant array the result is an empty variant.
Variant EmptyValueOf(VarType element)
{
    switch (element) {
    case VarType::I2: return Variant(std::int16_t{0});
    case VarType::I4: return Variant(std::int32_t{0});
    case VarType::Bool: return Variant(false);
    case VarType::BStr: return Variant(BString());
    case VarType::Dispatch: return Variant(std::shared_ptr<Dispatch>());
    case VarType::Empty:
    case VarType::Variant: break;
    }
    return Variant();
}

// A value fits an array of the element type when its type is that type, or
// when the array holds variants and the value is a value (not a reference).
bool FitsElement(VarType element, const Variant& value)
{
    // An array can outlive the call, and a stored reference would then point at a variable that is
    // gone.
    if (value.IsByRef())
        return false;
    if (element == VarType::Variant)
        return true;
    // An array of I4 also reports I4, so without the IsArray() test it would slip in as a single
    // element. Only Variant arrays can nest arrays.
    return !value.IsArray() && value.Type() == element;
}

}  // namespace

SafeArray::SafeArray(VarType element, std::vector<Bound> bounds) : element_(element), bounds_(std::move(bounds))
{
    if (element_ == VarType::Empty)
        throw Error(Status::InvalidArgument, "array of EMPTY");
    if (bounds_.empty())
        throw Error(Status::InvalidArgument, "array without a dimension");
    std::size_t total = 1;
    for (const Bound& b : bounds_) {
        // Checking the count first keeps both factors at 2^24 or less, so the product stays within
        // 2^48. Bounds of 4096 by 4096 are just accepted, 4096 by 4097 are refused. A count of 0
        // is allowed and leaves the array without elements.
        if (b.count > kMaxElements || total * b.count > kMaxElements)
            throw Error(Status::InvalidArgument, "array too large");
        // Computed in 64 bits because the last index may not fit: lower bound 2147483647 works
        // with count 1 and is refused with count 2.
        if (static_cast<std::int64_t>(b.lower) + b.count - 1 > std::numeric_limits<std::int32_t>::max())
            throw Error(Status::InvalidArgument, "array bound beyond 32 bits");
        total *= b.count;
    }
    elements_.assign(total, EmptyValueOf(element_));
}

SafeArray SafeArray::Vector(VarType element, const std::vector<Variant>& values)
{
    // An empty list gives count 0 and thus an upper bound of -1.
    SafeArray array(element, {Bound{0, static_cast<std::uint32_t>(values.size())}});
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int32_t index = static_cast<std::int32_t>(i);
        // The index lies within the bounds just set, so a failure here means that the value's type
        // does not fit.
        if (array.PutElement(std::span(&index, 1), values[i]) != Status::Ok)
            throw Error(Status::TypeMismatch,
                        std::string("element of type ") + VarTypeName(values[i].Type()) + " in an array of " +
                            VarTypeName(element));
    }
    return array;
}

std::int32_t SafeArray::LowerBound(std::size_t dim) const
{
    assert(dim < bounds_.size());
    return bounds_[dim].lower;
}

std::int32_t SafeArray::UpperBound(std::size_t dim) const
{
    assert(dim < bounds_.size());
    return static_cast<std::int32_t>(static_cast<std::int64_t>(bounds_[dim].lower) + bounds_[dim].count - 1);
}

std::uint32_t SafeArray::ElementCount(std::size_t dim) const
{
    assert(dim < bounds_.size());
    return bounds_[dim].count;
}

bool SafeArray::Offset(std::span<const std::int32_t> indices, std::size_t& offset) const
{
    if (indices.size() != bounds_.size())
        return false;
    offset = 0;
    // The first dimension varies slowest: offset = ((i0 * n1) + i1) * n2 + ...
    for (std::size_t d = 0; d < bounds_.size(); ++d) {
        // Taken in 64 bits, since the difference can exceed 32 bits, as for index 2147483647 with
        // lower bound -1.
        const std::int64_t rel = static_cast<std::int64_t>(indices[d]) - bounds_[d].lower;
        if (rel < 0 || rel >= static_cast<std::int64_t>(bounds_[d].count))
            return false;
        // With bounds (lower 1, count 3) and (lower 0, count 4), index (2, 3) gives rel 1 and 3:
        // the offset becomes 0 * 3 + 1 = 1, then 1 * 4 + 3 = 7 of 12 elements.
        offset = offset * bounds_[d].count + static_cast<std::size_t>(rel);
    }
    return true;
}

Status SafeArray::GetElement(std::span<const std::int32_t> indices, Variant& out) const
{
    std::size_t offset = 0;
    if (!Offset(indices, offset))
        return Status::BadIndex;
    out = elements_[offset];
    return Status::Ok;
}

Status SafeArray::PutElement(std::span<const std::int32_t> indices, const Variant& value)
{
    std::size_t offset = 0;
    if (!Offset(indices, offset))
        return Status::BadIndex;
    if (!FitsElement(element_, value))
        return Status::TypeMismatch;
    elements_[offset] = value;
    return Status::Ok;
}

// ------------------------------------------------------------ ChangeType

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips blanks, takes one optional sign, then accepts digits only, so "- 5" and "1.5" are
// mismatches. With the limits of I2, " -32769 " is read as magnitude 32769, negated, and refused
// as Overflow because it lies below lo.
Status TextToNumber(const std::string& text, std::int64_t lo, std::int64_t hi, std::int32_t& out)
{
    std::string_view s(text);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Reached for empty text, blanks only or a lone sign. None of these counts as 0, unlike an
    // Empty variant.
    if (s.empty())
        return Status::TypeMismatch;
    std::uint64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return Status::TypeMismatch;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so magnitude cannot wrap however long the text is. It also
        // ends the scan early: a long run of digits followed by a letter is Overflow, not
        // TypeMismatch.
        if (magnitude > (std::uint64_t{1} << 40))
            return Status::Overflow;  // far beyond 32 bits
    }
    // The 64-bit value lets -2147483648 through, whose magnitude does not fit a positive 32-bit
    // integer.
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < lo || value > hi)
        return Status::Overflow;
    out = static_cast<std::int32_t>(value);
    return Status::Ok;
}

Status ToNumber(const Variant& v, VarType to, Variant& out)
{
    const std::int64_t lo =
        to == VarType::I2 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const std::int64_t hi =
        to == VarType::I2 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    std::int32_t n = 0;
    switch (v.Type()) {
    case VarType::Empty: n = 0; break;
    case VarType::I2: n = v.I2(); break;
    case VarType::I4: n = v.I4(); break;
    case VarType::Bool: n = v.Bool() ? 1 : 0; break;
    case VarType::BStr: {
        const Status s = TextToNumber(v.BStr().Text(), lo, hi, n);
        if (s != Status::Ok)
            return s;
        break;
    }
    default: return Status::TypeMismatch;
    }
    // Matters for an I4 going to I2, such as 40000; text was already held to the same limits.
    if (n < lo || n > hi)
        return Status::Overflow;
    // The constructor chosen sets the tag, so the cast to 16 bits is what makes the result an I2.
    out = to == VarType::I2 ? Variant(static_cast<std::int16_t>(n)) : Variant(n);
    return Status::Ok;
}

// Text is matched whole, without the trimming that TextToNumber does: " 1" is a mismatch, and so
// is "2", although the number 2 converts to true.
Status ToBool(const Variant& v, Variant& out)
{
    switch (v.Type()) {
    case VarType::Empty: out = Variant(false); return Status::Ok;
    case VarType::I2: out = Variant(v.I2() != 0); return Status::Ok;
    case VarType::I4: out = Variant(v.I4() != 0); return Status::Ok;
    case VarType::BStr: {
        const std::string& t = v.BStr().Text();
        if (t == "1" || SameName(t, "true"))
            out = Variant(true);
        else if (t == "0" || SameName(t, "false"))
            out = Variant(false);
        else
            return Status::TypeMismatch;
        return Status::Ok;
    }
    default: return Status::TypeMismatch;
    }
}

Status ToText(const Variant& v, Variant& out)
{
    switch (v.Type()) {
    case VarType::Empty: out = Variant(BString()); return Status::Ok;
    case VarType::I2: out = Variant(std::to_string(v.I2())); return Status::Ok;
    case VarType::I4: out = Variant(std::to_string(v.I4())); return Status::Ok;
    // Written as digits, which ToBool and ToNumber both read back.
    case VarType::Bool: out = Variant(BString(v.Bool() ? "1" : "0")); return Status::Ok;
    default: return Status::TypeMismatch;
    }
}

}  // namespace

// Each path finishes reading the source before it assigns out, so in and out may be the same
// variant.
Status ChangeType(const Variant& in, VarType to, Variant& out)
{
    const Variant& v = in.Deref();
    if (v.IsByRef())
        return Status::TypeMismatch;  // a reference to a reference
    // The array test keeps an array of I4 from passing as an I4; an array gets through only when
    // the target type is Variant.
    if (to == VarType::Variant || (!v.IsArray() && v.Type() == to)) {
        out = v;
        return Status::Ok;
    }
    if (v.IsArray())
        return Status::TypeMismatch;
    switch (to) {
    case VarType::I2:
    case VarType::I4: return ToNumber(v, to, out);
    case VarType::Bool: return ToBool(v, out);
    case VarType::BStr: return ToText(v, out);
    // A value already of type Empty or Dispatch was copied above, and nothing else converts to
    // these types.
    case VarType::Empty:
    case VarType::Dispatch:
    case VarType::Variant: break;
    }
    return Status::TypeMismatch;
}

}  // namespace zeole

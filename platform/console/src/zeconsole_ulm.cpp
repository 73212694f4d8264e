// Packing and unpacking of the console objects' error descriptions.
#include "zeconsole_ulm.h"

#include <array>

namespace zeconsole {

using zeole::SafeArray;
using zeole::Status;
using zeole::Variant;
using zeole::VarType;

// Packs an error as an array of code, source and text, in that order, and unpacks such an array
// field by field.
Variant PackErrorInfo(const ErrorInfo& info)
{
    return Variant(SafeArray::Vector(VarType::Variant, {Variant(info.code), Variant(info.source), Variant(info.text)}));
}

UlmErrorUnpacker::UlmErrorUnpacker(const Variant& packed)
{
    const Variant& v = packed.Deref();
    if (!v.IsArray()) {
        // A plain string is taken as the text alone, without code or source.
        if (v.Type() == VarType::BStr)
            info_.text = v.BStr().Text();
        return;
    }
    const SafeArray& a = v.Array();
    // Elements after the third are accepted and ignored.
    if (a.Dimensions() != 1 || a.ElementCount(0) < 3)
        return;
    // Each field is read on its own: a field of the wrong type stays empty.
    Variant field;
    // Positions count from the array's own lower bound: with a bound of 1 the fields are at 1, 2
    // and 3.
    const std::int32_t lower = a.LowerBound(0);
    const std::array<std::int32_t, 1> code{lower}, source{lower + 1}, text{lower + 2};
    Variant converted;
    // The code may be of any type that ChangeType can turn into I4, whereas source and text must
    // already be strings.
    if (a.GetElement(code, field) == Status::Ok && !field.IsArray() &&
        zeole::ChangeType(field, VarType::I4, converted) == Status::Ok)
        info_.code = converted.I4();
    if (a.GetElement(source, field) == Status::Ok && !field.IsArray() && field.Type() == VarType::BStr)
        info_.source = field.BStr().Text();
    if (a.GetElement(text, field) == Status::Ok && !field.IsArray() && field.Type() == VarType::BStr)
        info_.text = field.BStr().Text();
}

}  // namespace zeconsole

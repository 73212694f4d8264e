// The error description of a failed call into the management console's
// automation objects: how the console packs it into the variant that its
// objects' GetErrorInfo answers, and the unpacker the caller reads the
// error text with (the console automation library's UlmErrorUnpacker).
//
// Packed form: a one-dimensional array of variants, lower bound 0, holding
// the error code (I4), the ProgID of the failing object (BSTR) and the
// error text (BSTR), in that order. An empty variant means that the object
// has recorded no failure.
#pragma once

#include <cstdint>
#include <string>

#include "zeole_variant.h"

namespace zeconsole {

// One failure of a console object.
struct ErrorInfo {
    std::int32_t code = 0;
    std::string source;  // ProgID of the object that failed
    std::string text;  // the console's own description
};

// The variant a console object answers GetErrorInfo with.
zeole::Variant PackErrorInfo(const ErrorInfo& info);

// Reads the error description out of a GetErrorInfo answer.
class UlmErrorUnpacker {
public:
    // Accepts any variant: the packed form, a plain string (taken as the
    // text), or anything else (no description).
    explicit UlmErrorUnpacker(const zeole::Variant& packed);

    // The error text; empty when the variant holds no description.
    std::string GetErrorText() const { return info_.text; }
    // The error code and the failing object's ProgID of the packed form (0
    // and empty otherwise).
    std::int32_t GetErrorCode() const { return info_.code; }
    std::string GetErrorSource() const { return info_.source; }

private:
    ErrorInfo info_;
};

}  // namespace zeconsole

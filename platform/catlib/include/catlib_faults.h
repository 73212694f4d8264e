// Fault injection of the catalogue stand-in, for the tests of its callers:
// makes a named operation answer a code instead of doing its work, so that
// each failure a caller must survive can be produced on purpose.
#pragma once

#include <string>

namespace catlib {

// The call number `skip` + 1 (counting from now) of `operation` answers `code`
// and changes nothing. Operations are the member names ("SetLabel",
// "AddFileObject", "ValidVersion", "AddProduct", ...), with
// "Package::Save", "Product::Save", "Release::Save", "Package::Restore" and
// "Release::Restore" for the savers and readers, and
// "write", which interrupts a catalogue file write halfway through its
// temporary file. Faults stay armed until they fire or clearFaults().
void injectFault(const std::string& operation, int code, int skip = 0);
void clearFaults();
// The code armed for this call of `operation`, or 0 (used by the catalogue).
int takeFault(const std::string& operation);

}  // namespace catlib

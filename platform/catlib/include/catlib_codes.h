// The result codes of the package catalogue (CATLIB) and of the install-script
// generator (SCRIBA), whose texts CCorvanRelease::GetErrorString gives. 0 is
// success everywhere.
#pragma once

namespace catlib {

enum Code : int {
    kOk = 0,
    kBadPackageName = 60001,  // not 1-30 letters, digits, "_", "-", "." (no leading ".")
    kBadProductName = 60002,  // not 1-8 letters, digits, "_", "-"
    kBadVersion = 60003,  // not 1-16 letters, digits, ".", "_", "-"
    kBadVolume = 60004,  // empty, longer than 32 characters or with a control character
    kBadLabel = 60005,  // longer than 64 characters or with a control character
    kPackageExists = 60006,  // AddPackage: the release has the package already
    kProductExists = 60007,  // AddProduct: the package has the product already
    kUnreadable = 60008,  // a catalogue file cannot be read
    kUnwritable = 60009,  // a catalogue file cannot be written
    kMalformed = 60010,  // a catalogue file is not in the catalogue's format
    kBadOs = 60011,  // not one of the operating-system names
    kNoReleaseFile = 60012,  // Restore: the release has no release file yet (an empty release)
    kFileObjectExists = 60013,  // AddFileObject: the same name and destination are there
    kBadText = 60014,  // a text that is not UTF-8 or holds a NUL
    kBadValue = 60015,  // a number out of range
    kNoProduct = 60016,  // SCRIBA: the product-definition file lacks the product
    kScriptUnwritable = 60017,  // SCRIBA: a script file cannot be written
    kNotThirdParty = 60018,  // SCRIBA: third-party scripts asked for a product that is not one
    kNoPackage = 60019,  // DeletePackage: the release has no such package
    kReleaseBusy = 60020,  // ReleaseLock: another run holds the release
};

}  // namespace catlib

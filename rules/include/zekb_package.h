// ZEKB_Package: the record of one package added by ADD_PACKAGE: the
// package's name, the base name of its library and the library's entry
// function (exported under the package's name), which ENABLE_PACKAGE calls
// to register the package's procedures. The engine keeps the records, in the
// order added, in the engine's state; the libraries stay loaded for the
// life of the process.
#pragma once

#include "zeel_element.h"
#include "zest_string.h"

// The entry function of a package library.
using zekb_package_entry = void (*)();

class ZEKB_Package : public ZEEL_Element {
public:
    ZEKB_Package(const ZEST_String& package, const ZEST_String& library, zekb_package_entry entry)
        : m_package(package), m_library(library), m_entry(entry)
    { }
    ZEKB_Package(const ZEKB_Package&) = default;
    ZEKB_Package& operator=(const ZEKB_Package&) = default;
    ~ZEKB_Package() override = default;

    // A heap copy of all three fields, owned by the caller.
    ZEEL_Element* Clone() const override { return new ZEKB_Package(*this); }

    const ZEST_String& Package() const { return m_package; }
    const ZEST_String& Library() const { return m_library; }
    zekb_package_entry Entry() const { return m_entry; }

private:
    ZEST_String m_package;
    ZEST_String m_library;
    zekb_package_entry m_entry;
};

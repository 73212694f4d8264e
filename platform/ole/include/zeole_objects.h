// Class factories and running objects of the in-process OLE layer, both
// keyed by ProgID.
//
// A host registers a class factory under a ProgID so that a component can
// be created by name (CreateInstance), and registers objects it has running
// so that a component can find them by name (GetActiveObject). Both tables
// are process-wide, guarded by one lock, and hold nothing system-wide: only
// code in this process can register or find an object. A ProgID can be
// registered once at a time in each table; a second registration is refused,
// so a running object cannot be taken over by registering its name again.
// ProgIDs compare without regard to ASCII case.
//
// Registrations are scope objects: destroying a Registration revokes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "zeole_dispatch.h"

namespace zeole {

// Makes a new object of a class; returns null when it cannot.
using ClassFactory = std::function<std::shared_ptr<Dispatch>()>;

// One registration in one of the two tables. Move-only; revoked when
// destroyed, moved over, or by Revoke().
class Registration {
public:
    Registration() = default;
    ~Registration() { Revoke(); }
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    bool IsActive() const { return cookie_ != 0; }
    // Removes the entry from its table; nothing when not active.
    void Revoke();

private:
    friend Status RegisterClassFactory(std::string_view, ClassFactory, Registration&);
    friend Status RegisterActiveObject(std::string_view, std::shared_ptr<Dispatch>, Registration&);
    std::uint64_t cookie_ = 0;
};

// Registers factory under progId; out (revoked first) then holds the
// registration. InvalidArgument for an empty ProgID or factory,
// AlreadyRegistered when the ProgID has a factory.
Status RegisterClassFactory(std::string_view progId, ClassFactory factory, Registration& out);

// Creates an object through the factory registered under progId into out.
// NotRegistered when there is none; Exception when the factory returns null
// or throws. out is null on failure.
Status CreateInstance(std::string_view progId, std::shared_ptr<Dispatch>& out);

// Registers object as the running object of progId; out (revoked first)
// then holds the registration, which keeps a reference to the object.
// InvalidArgument for an empty ProgID or a null object, AlreadyRegistered
// when an object is running under the ProgID.
Status RegisterActiveObject(std::string_view progId, std::shared_ptr<Dispatch> object, Registration& out);

// The running object registered under progId into out; NotRunning (and a
// null out) when there is none.
Status GetActiveObject(std::string_view progId, std::shared_ptr<Dispatch>& out);

}  // namespace zeole

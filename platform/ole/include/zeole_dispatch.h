// Dispatch interfaces of the in-process OLE layer: an object whose methods
// are called by name with variant arguments (Dispatch), a base for objects
// that serve a table of named methods (DispatchObject, with Arguments to
// read and answer their arguments), and the caller's side, a driver that
// holds one object, looks up member ids by name and invokes them
// (DispatchDriver).
//
// Arguments travel in their natural order (the first argument first). Out
// arguments are variants by reference (Variant::Ref) to the caller's
// variables. Member names compare without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zeole_variant.h"

namespace zeole {

using DispId = std::int32_t;

// An automation object: members found by name, invoked as methods.
// Implementations must allow calls from several threads at once.
class Dispatch {
public:
    virtual ~Dispatch();
    // The id of the member of that name, or nothing when there is none.
    virtual std::optional<DispId> IdOfName(std::string_view name) const = 0;
    // Invokes member id as a method with args and returns its result. Throws
    // Error: UnknownName for an id it does not know, BadArgCount, TypeMismatch
    // for an argument of the wrong type; any other exception is the method's
    // own failure.
    virtual Variant Invoke(DispId id, std::span<Variant> args) = 0;
};

// The arguments of one call as a method sees them. Readers convert the
// argument (its target when it is passed by reference) to the type they ask
// for and throw Error(TypeMismatch) naming the argument when they cannot.
class Arguments {
public:
    explicit Arguments(std::span<Variant> args) : args_(args) { }
    std::size_t Count() const { return args_.size(); }
    const Variant& At(std::size_t i) const;  // the argument as passed
    std::int16_t Short(std::size_t i) const;
    std::int32_t Long(std::size_t i) const;
    bool Bool(std::size_t i) const;
    std::string Text(std::size_t i) const;
    // Answers out argument i: it must be passed by reference; value is
    // converted to the reference's declared type and stored in the caller's
    // variable. Throws Error(TypeMismatch) otherwise; the caller's variable
    // is then unchanged.
    void SetOut(std::size_t i, const Variant& value) const;
    // Checks before any answer is written that out argument i is passed by
    // reference and declared as type (or as Variant); throws
    // Error(TypeMismatch) otherwise. A method with several out arguments
    // checks them all first, so that a bad one leaves every caller variable
    // unchanged.
    void CheckOut(std::size_t i, VarType type) const;

private:
    Variant Converted(std::size_t i, VarType to) const;
    std::span<Variant> args_;
};

// Base of an object that serves a fixed table of named methods. A derived
// class adds its methods in its constructor; the table does not change
// afterwards, so calls from several threads only read it.
class DispatchObject : public Dispatch {
public:
    using Method = std::function<Variant(const Arguments&)>;

    std::optional<DispId> IdOfName(std::string_view name) const override;
    Variant Invoke(DispId id, std::span<Variant> args) override;

protected:
    // Adds a method taking exactly argCount arguments; ids count from 1 in
    // the order of addition. Asserts that the name is new.
    void AddMethod(std::string name, std::size_t argCount, Method method);

private:
    struct Member {
        std::string name;
        std::size_t argCount;
        Method method;
    };
    std::vector<Member> members_;
};

// The caller's handle on one dispatch object. Releases its reference to the
// object when it is destroyed or another object is attached.
class DispatchDriver {
public:
    DispatchDriver() = default;
    explicit DispatchDriver(std::shared_ptr<Dispatch> object) : object_(std::move(object)) { }

    void AttachDispatch(std::shared_ptr<Dispatch> object) { object_ = std::move(object); }
    void ReleaseDispatch() { object_.reset(); }
    bool IsAttached() const { return object_ != nullptr; }
    const std::shared_ptr<Dispatch>& Object() const { return object_; }

    // The id of the named member. Throws Error: NotAttached, UnknownName.
    DispId IdOfName(std::string_view name) const;
    // Invokes member id as a method. Throws Error: NotAttached, the object's
    // own Error, or Exception carrying the text of any other exception the
    // method raised.
    Variant InvokeMethod(DispId id, std::span<Variant> args) const;
    // IdOfName then InvokeMethod.
    Variant CallMethod(std::string_view name, std::span<Variant> args) const;

private:
    std::shared_ptr<Dispatch> object_;
};

}  // namespace zeole

// Dispatch objects with a table of named methods, their arguments, and the
// driver through which callers invoke them.
#include "zeole_dispatch.h"

#include <cassert>

namespace zeole {

namespace {

// Carries a call by name from the caller to a method and its answers back. DispatchDriver turns
// the name into an id with IdOfName and passes id and arguments to the object's Invoke, which for
// a DispatchObject checks both against its table and runs the method on an Arguments view. The
// method reads its arguments through conversions by ChangeType and answers through SetOut into the
// caller's variables. Failures travel as Error; the driver wraps other exceptions so that its
// callers need to handle only that type.
std::string ArgumentName(std::size_t i)
{
    return "argument " + std::to_string(i + 1);
}

}  // namespace

Dispatch::~Dispatch() = default;

// -------------------------------------------------------------- Arguments

const Variant& Arguments::At(std::size_t i) const
{
    if (i >= args_.size())
        throw Error(Status::BadArgCount, ArgumentName(i) + " missing");
    return args_[i];
}

Variant Arguments::Converted(std::size_t i, VarType to) const
{
    // On Ok the result has exactly the type asked for, which the accessors called by the readers
    // assert. A failing status is passed on as it is: a Long of 70000 read with Short gives
    // Overflow.
    Variant out;
    const Status s = ChangeType(At(i), to, out);
    if (s != Status::Ok)
        throw Error(s, ArgumentName(i) + " is not " + VarTypeName(to));
    return out;
}

std::int16_t Arguments::Short(std::size_t i) const
{
    return Converted(i, VarType::I2).I2();
}
std::int32_t Arguments::Long(std::size_t i) const
{
    return Converted(i, VarType::I4).I4();
}
bool Arguments::Bool(std::size_t i) const
{
    return Converted(i, VarType::Bool).Bool();
}
std::string Arguments::Text(std::size_t i) const
{
    return Converted(i, VarType::BStr).BStr().Text();
}

void Arguments::SetOut(std::size_t i, const Variant& value) const
{
    const Variant& arg = At(i);
    if (!arg.IsByRef())
        throw Error(Status::TypeMismatch, ArgumentName(i) + " is not passed by reference");
    // Converting into a local first keeps the caller's variable as it was when the conversion
    // fails.
    Variant converted;
    const Status s = ChangeType(value, arg.Type(), converted);
    if (s != Status::Ok)
        throw Error(s, ArgumentName(i) + " takes " + VarTypeName(arg.Type()));
    arg.Target() = std::move(converted);
}

void Arguments::CheckOut(std::size_t i, VarType type) const
{
    const Variant& arg = At(i);
    if (!arg.IsByRef())
        throw Error(Status::TypeMismatch, ArgumentName(i) + " is not passed by reference");
    // Stricter than SetOut, which would turn a number into text for a BStr reference: here the
    // declared type itself has to match.
    if (arg.Type() != type && arg.Type() != VarType::Variant)
        throw Error(Status::TypeMismatch, ArgumentName(i) + " is not declared " + VarTypeName(type));
}

// --------------------------------------------------------- DispatchObject

std::optional<DispId> DispatchObject::IdOfName(std::string_view name) const
{
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (SameName(members_[i].name, name))
            return static_cast<DispId>(i + 1);
    return std::nullopt;
}

Variant DispatchObject::Invoke(DispId id, std::span<Variant> args)
{
    // Ids are table positions plus one, so with three members 1 to 3 are valid and id 3 is
    // members_[2]. Testing for less than 1 first keeps negative ids away from the unsigned cast.
    if (id < 1 || static_cast<std::size_t>(id) > members_.size())
        throw Error(Status::UnknownName, "member id " + std::to_string(id));
    const Member& m = members_[static_cast<std::size_t>(id) - 1];
    if (args.size() != m.argCount)
        throw Error(Status::BadArgCount,
                    m.name + " takes " + std::to_string(m.argCount) + ", got " + std::to_string(args.size()));
    return m.method(Arguments(args));
}

void DispatchObject::AddMethod(std::string name, std::size_t argCount, Method method)
{
    assert(!IdOfName(name));
    members_.push_back(Member{std::move(name), argCount, std::move(method)});
}

// --------------------------------------------------------- DispatchDriver

DispId DispatchDriver::IdOfName(std::string_view name) const
{
    if (!object_)
        throw Error(Status::NotAttached, std::string(name));
    const std::optional<DispId> id = object_->IdOfName(name);
    if (!id)
        throw Error(Status::UnknownName, std::string(name));
    return *id;
}

Variant DispatchDriver::InvokeMethod(DispId id, std::span<Variant> args) const
{
    if (!object_)
        throw Error(Status::NotAttached, "member id " + std::to_string(id));
    try {
        return object_->Invoke(id, args);
    } catch (const Error&) {
        // This handler has to come before the one for std::exception, from which Error derives;
        // otherwise the object's own status would be replaced by Exception.
        throw;
    } catch (const std::exception& e) {
        throw Error(Status::Exception, e.what());
    } catch (...) {
        throw Error(Status::Exception, "unknown failure");
    }
}

Variant DispatchDriver::CallMethod(std::string_view name, std::span<Variant> args) const
{
    return InvokeMethod(IdOfName(name), args);
}

}  // namespace zeole

// The process-wide tables of class factories and running objects.
#include "zeole_objects.h"

#include <map>
#include <mutex>
#include <string>

namespace zeole {

namespace {

// Keeps factories and running objects in one locked map and ties each entry to a Registration
// through a cookie. Add stores an entry under its kind and upper-cased ProgID and hands the cookie
// back; Revoke finds the entry again by that cookie alone. CreateInstance and GetActiveObject look
// up by name and copy what they need while holding the lock, so the copy outlives a later
// revocation.
struct Entry {
    bool factory;  // else a running object
    std::uint64_t cookie;
    ClassFactory make;
    std::shared_ptr<Dispatch> object;
};

// Both tables, keyed by (kind, upper-cased ProgID), under one lock.
struct Tables {
    std::mutex lock;
    std::map<std::pair<bool, std::string>, Entry> entries;
    // Starts at 1 because cookie 0 marks an inactive Registration.
    std::uint64_t nextCookie = 1;
};

Tables& TheTables()
{
    static Tables* tables = new Tables;  // never destroyed: registrations may end after exit starts
    return *tables;
}

Status Add(bool factory, std::string_view progId, ClassFactory make, std::shared_ptr<Dispatch> object,
           std::uint64_t& cookie)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    // Lookup and insertion are one step, so an existing entry is left untouched. A new one is
    // blank until it is filled below, which other threads cannot see because the lock is held.
    auto [it, inserted] = t.entries.try_emplace({factory, UpperCaseName(progId)});
    if (!inserted)
        return Status::AlreadyRegistered;
    cookie = t.nextCookie++;
    it->second = Entry{factory, cookie, std::move(make), std::move(object)};
    return Status::Ok;
}

}  // namespace

Registration::Registration(Registration&& other) noexcept : cookie_(other.cookie_)
{
    other.cookie_ = 0;
}

Registration& Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        Revoke();
        cookie_ = other.cookie_;
        other.cookie_ = 0;
    }
    return *this;
}

void Registration::Revoke()
{
    if (cookie_ == 0)
        return;
    std::shared_ptr<Dispatch> released;  // dropped after the lock is left
    {
        Tables& t = TheTables();
        std::lock_guard<std::mutex> guard(t.lock);
        // The map is ordered by name and the Registration knows only its cookie, hence the linear
        // search.
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
            if (it->second.cookie == cookie_) {
                // Moved out so that erase does not run the object's destructor under the lock; a
                // destructor that revokes a registration of its own would block on this
                // non-recursive mutex.
                released = std::move(it->second.object);
                t.entries.erase(it);
                break;
            }
        }
    }
    cookie_ = 0;
}

Status RegisterClassFactory(std::string_view progId, ClassFactory factory, Registration& out)
{
    // Revoking first lets the same Registration register its ProgID again without
    // AlreadyRegistered. It also means that the old registration is gone even when the new one is
    // refused.
    out.Revoke();
    if (progId.empty() || !factory)
        return Status::InvalidArgument;
    return Add(true, progId, std::move(factory), nullptr, out.cookie_);
}

Status CreateInstance(std::string_view progId, std::shared_ptr<Dispatch>& out)
{
    out.reset();
    ClassFactory make;
    {
        Tables& t = TheTables();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.entries.find({true, UpperCaseName(progId)});
        if (it == t.entries.end())
            return Status::NotRegistered;
        // A copy, so the factory stays usable if its registration is revoked while it runs.
        make = it->second.make;
    }
    // The factory runs outside the lock: it may register or look up objects.
    try {
        out = make();
    } catch (...) {
        out.reset();
        return Status::Exception;
    }
    return out ? Status::Ok : Status::Exception;
}

Status RegisterActiveObject(std::string_view progId, std::shared_ptr<Dispatch> object, Registration& out)
{
    out.Revoke();
    if (progId.empty() || !object)
        return Status::InvalidArgument;
    return Add(false, progId, nullptr, std::move(object), out.cookie_);
}

Status GetActiveObject(std::string_view progId, std::shared_ptr<Dispatch>& out)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find({false, UpperCaseName(progId)});
    if (it == t.entries.end()) {
        out.reset();
        return Status::NotRunning;
    }
    out = it->second.object;
    return Status::Ok;
}

}  // namespace zeole

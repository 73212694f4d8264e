// The object model's change notification: every change of a persistent
// object is announced with its identity and a code (1 modified, 4 dropped
// or deleted). The distribution controls install their observer here.
#pragma once

#include <functional>

struct ObjectID;

inline constexpr long kObjectModified = 1;
inline constexpr long kObjectDropped = 4;

using ObjectChangeHook = std::function<void(const ObjectID&, long)>;

// Installs the hook that hears every change (empty: nobody listens).
void setObjectChangeHook(ObjectChangeHook hook);
// Tells the installed hook, if any.
void notifyObjectChange(const ObjectID& id, long code);

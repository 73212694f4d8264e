// The change-notification hook.
#include "om_observer.h"

#include <utility>

namespace {

ObjectChangeHook& slot()
{
    static ObjectChangeHook hook;
    return hook;
}

}  // namespace

void setObjectChangeHook(ObjectChangeHook hook)
{
    slot() = std::move(hook);
}

void notifyObjectChange(const ObjectID& id, long code)
{
    // An empty hook is skipped. Setting a hook replaces the former one, so one callback at most
    // hears a change.
    if (const ObjectChangeHook& hook = slot())
        hook(id, code);
}

// The module's entry points.
#include "dpk_module.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "dpk_app.h"
#include "dpk_control.h"
#include "dpk_property_dialogs.h"
#include "om_cache.h"
#include "om_message.h"
#include "om_package.h"
#include "om_start.h"

namespace {

// Guards registrations(). Both the register and the unregister call take it after startApp() has
// succeeded and hold it until they return.
std::mutex registrationMutex;
// The class registrations held for the module. Clearing the vector gives the classes up again, and
// the function-local static is built on the first call.
std::vector<zeole::Registration>& registrations()
{
    static std::vector<zeole::Registration> held;
    return held;
}

bool startApp()
{
    if (!DPKApp::instance().start())
        return false;
    setObjectOpener(&openObjectProperties);
    return true;
}

// The factory keeps a reference to the spec, not a copy, so the spec must outlive every copy of
// the factory. Callers pass entries of the module's own spec table. Each call of the factory makes
// a new control.
zeole::ClassFactory factoryOf(const ControlSpec& spec)
{
    return [&spec]() -> std::shared_ptr<zeole::Dispatch> { return std::make_shared<TaskControl>(spec); };
}

// The host's C callback as the object model's VolumeCallback.
class CVolumeCallback : public VolumeCallback {
public:
    CVolumeCallback(DPKVolumeFunction function, void* context) : function_(function), context_(context) { }
    long createPackageVolume(const std::string& description, const std::string& partNumber,
                             const std::string& userRemark, long mediaType, std::string& location,
                             const std::string& request) override
    {
        // The location goes in and out through one buffer of at least 4096 bytes: a location of 10
        // characters gets 4096, one of 5000 gets 5001, room for its end included.
        std::vector<char> buffer(std::max<std::size_t>(location.size() + 1, 4096), '\0');
        std::memcpy(buffer.data(), location.c_str(), location.size());
        const long ok = function_(context_, description.c_str(), partNumber.c_str(), userRemark.c_str(), mediaType,
                                  buffer.data(), buffer.size(), request.c_str());
        // Ends the text inside the buffer even if the host filled it to the last byte. The
        // location is then replaced whatever the host returned.
        buffer.back() = '\0';
        location = buffer.data();
        return ok;
    }

private:
    DPKVolumeFunction function_;
    void* context_;
};

std::unique_ptr<CVolumeCallback> consoleVolumes;
bool consoleStarted = false;

void stopConsole()
{
    if (!consoleStarted)
        return;
    // Cleared first, so that a second call of the stop function returns at once and does not
    // terminate the object model twice.
    consoleStarted = false;
    omLock();
    omTerminate();
    // Console mode keeps the cached objects over a stop for the controls
    // that still hold them. With the object model stopped and no control
    // left nothing does: they go, so that nothing of this log-on outlives it
    // (a later start, perhaps on another repository, reads afresh).
    if (omInitializationCount() == 0 && TaskControl::liveCount() == 0)
        ObjectCache::instance().discard();
    omCommit();
    // Freed only after omTerminate(), because the object model was given the bare pointer at the
    // start.
    consoleVolumes.reset();
}

}  // namespace

extern "C" long DllRegisterServer()
{
    if (!startApp())
        return kSelfRegTypeLib;
    std::lock_guard lock(registrationMutex);
    registrations().clear();
    long result = kDpkOk;
    for (const ControlSpec& spec : controlSpecs()) {
        zeole::Registration registration;
        if (zeole::RegisterClassFactory(spec.progId, factoryOf(spec), registration) != zeole::Status::Ok) {
            result = kSelfRegClass;
            // One class that cannot be registered does not stop the others; the result still tells
            // the caller that something failed.
            continue;
        }
        registrations().push_back(std::move(registration));
    }
    return result;
}

extern "C" long DllUnregisterServer()
{
    if (!startApp())
        return kSelfRegTypeLib;
    std::lock_guard lock(registrationMutex);
    registrations().clear();
    return kDpkOk;
}

extern "C" long DllGetClassObject(const char* progId, zeole::ClassFactory* out)
{
    if (!startApp())
        return kSelfRegTypeLib;
    const ControlSpec* spec = progId ? controlSpec(progId) : nullptr;
    if (!spec || !out)
        return kDpkClassNotAvailable;
    *out = factoryOf(*spec);
    return kDpkOk;
}

extern "C" long DllCanUnloadNow()
{
    return TaskControl::liveCount() == 0 ? kDpkOk : kDpkFalse;
}

extern "C" long DPK_StartConsole(const char* consoleUser, DPKVolumeFunction volumes, void* context,
                                 DPKStopFunction* stop)
{
    if (!startApp())
        return kDpkFalse;
    // A second start only hands out the stop function again; its user, callback and context are
    // ignored.
    if (consoleStarted) {
        if (stop)
            *stop = &stopConsole;
        return kDpkOk;
    }
    consoleVolumes = volumes ? std::make_unique<CVolumeCallback>(volumes, context) : nullptr;
    try {
        omLock();
        try {
            omInitialize(objectObserverHook(&DPKApp::instance().observer()), consoleVolumes.get(),
                         consoleUser ? consoleUser : "", 1);
        } catch (...) {
            // Ends what omLock() began before the message travels on, so that the report below
            // does not wait for the user with the object model locked.
            omCommit();
            throw;
        }
        omCommit();
    } catch (const OMMessage& message) {
        message.report(0);
        consoleVolumes.reset();
        return kDpkFalse;
    }
    consoleStarted = true;
    if (stop)
        *stop = &stopConsole;
    return kDpkOk;
}

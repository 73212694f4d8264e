// The entry points of libdpkocx.so, looked up by name (dlsym) by the
// program that hosts the task controls.
//
// Every entry point first starts the module's application (DPKApp): the
// first call that finds no resource library shows "Cannot load the
// resource-only dll." and fails. A QApplication must exist on the calling
// thread (the GUI thread); every call comes from that thread.
#pragma once

#include <cstddef>
#include <memory>

#include "zeole_objects.h"

// Self-registration failures.
inline constexpr long kSelfRegTypeLib = static_cast<long>(0x80040200);
inline constexpr long kSelfRegClass = static_cast<long>(0x80040201);
inline constexpr long kDpkOk = 0;
inline constexpr long kDpkFalse = 1;
inline constexpr long kDpkClassNotAvailable = static_cast<long>(0x80040111);

// The host's package-volume callback as C: produces a volume of a release;
// `location` (a buffer of `locationSize` bytes holding the release's
// location) may be rewritten as a terminated text. Non-zero on success.
typedef long (*DPKVolumeFunction)(void* context, const char* description, const char* partNumber,
                                  const char* userRemark, long mediaType, char* location, std::size_t locationSize,
                                  const char* request);
// Ends what DPK_StartConsole started.
typedef void (*DPKStopFunction)();

extern "C" {
// Registers the six controls' class factories under their ProgIDs in this
// process (zeole::RegisterClassFactory). kSelfRegTypeLib when the module
// cannot start (no resource library: no interface to register);
// kSelfRegClass when a ProgID is held by another factory (the ones
// registered before stay). kDpkOk otherwise; a second call registers anew.
long DllRegisterServer();
// Revokes the module's registrations; kSelfRegTypeLib when the module
// cannot start.
long DllUnregisterServer();
// The class factory of a control's ProgID (case ignored) into `out`;
// kDpkClassNotAvailable for another ProgID.
long DllGetClassObject(const char* progId, zeole::ClassFactory* out);
// kDpkOk when no control of the module is alive, else kDpkFalse.
long DllCanUnloadNow();
// Starts the object model in console mode (its usage thread when "zask on"
// is set) for `consoleUser`, with the module's observer and `volumes`
// (null: none) called with `context`; `*stop` receives the function that
// stops it again (once the object model has stopped and no control is
// alive, the stop also frees the cached objects). kDpkOk, or 1 after the
// start failed (reported to the object model's error handler; the object
// model is not running).
long DPK_StartConsole(const char* consoleUser, DPKVolumeFunction volumes, void* context, DPKStopFunction* stop);
}

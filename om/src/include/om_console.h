// Services of the management console's automation objects.
//
// The object model asks the console's own objects for the repository log-on
// and for the objects its discovery found. It finds them among the running
// objects of this process by ProgID (platform/ole) and calls their methods by
// name: an object registered by anything outside the process is never
// reached. When an object is not running the user is asked to start the
// console and retry (prompt hook, Retry/Cancel); Cancel and a method that
// answers FALSE raise OMMessage 226 with the console's text. A failure of
// the automation call itself is platform/ole's zeole::Error.
#pragma once

#include <string>
#include <string_view>

#include "zeole_dispatch.h"

inline constexpr char kRepositoryCtrlProgId[] = "CorvanQelRepositoryCtrl";
inline constexpr char kDiscoveryCacheProgId[] = "CorvanQelDiscoveryCache";
inline constexpr char kEventCtrlProgId[] = "QELEventCtrl";

// Attaches `driver` to the running object of `progId`; while there is none
// asks Retry/Cancel (text 245); Cancel raises OMMessage 226 with text 246.
void attachActiveObject(zeole::DispatchDriver& driver, std::string_view progId);
// The member id of `method` (zeole::Error when the object has none).
zeole::DispId dispatchID(zeole::DispatchDriver& driver, std::string_view method);
// True when a console method's answer is a BOOL TRUE (or converts to one).
bool consoleAnswerIsTrue(const zeole::Variant& answer);
// Raises OMMessage 226 with the attached object's own error text.
[[noreturn]] void throwConsoleError(zeole::DispatchDriver& driver);

// The repository log-on of the console's repository control.
void GetRepLogonInfo(std::string& user, std::string& password, std::string& service);
// The discovery cache's objects of `type` matching `filter`, into `result`
// (emptied first).
void GetObjectList(short type, const std::string& filter, long flag1, long flag2, zeole::Variant* result);

// Replaces every occurrence of `pattern` in `text`, left to right, never
// rescanning a replacement; returns the number replaced (0 for an empty
// pattern).
long replaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
// A copy of `text` with every "\" turned into "/".
std::string backslashesToSlashes(const std::string& text);
// A copy of `text` with every "/" turned into "\" (paths written for the
// agents' own systems).
std::string slashesToBackslashes(const std::string& text);

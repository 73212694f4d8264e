// The object model's one way to report a failure: signal a numbered message
// with its arguments on the pending list, then throw an exception of the
// ZEEX_Exception tree with the message id as status. Also the ids of the
// messages the object model core signals (texts in model/core/text/us).
#pragma once

#include "zeex_exception.h"
#include "zemm_message.h"

// Message ids of the object model core.
constexpr long ZEOB_MSG_CANCELLED = 7011;          // user cancel (raised by the foundation)
constexpr long ZEOB_MSG_FILE_MISSING = 7029;       // a file that must exist does not (foundation text)
constexpr long ZEOB_MSG_VERSION_TOO_OLD = 7032;    // repository older than 408
constexpr long ZEOB_MSG_REPOSITORY_INVALID = 7041; // control table unreadable or empty
constexpr long ZEOB_MSG_NOT_VALID = 7042;          // validation left messages
constexpr long ZEOB_MSG_NOT_FOUND = 7053;          // no row for the object
constexpr long ZEOB_MSG_DUPLICATE = 7058;          // parent, type and name exist
constexpr long ZEOB_MSG_TOO_LONG = 7087;           // text longer than its field
constexpr long ZEOB_MSG_VERSION_TOO_NEW = 7124;    // repository newer than this product
constexpr long ZEOB_MSG_HIERARCHY_TOO_DEEP = 26502; // ancestor chain longer than 10 or a cycle
constexpr long ZEOB_MSG_UPGRADING = 26500;         // progress: upgrading the repository
constexpr long ZEOB_MSG_UPGRADE_DUPLICATES = 26501; // duplicate objects stop the upgrade

// Signals message id with args (each a type ZEMM_Message::AddArg takes) and
// returns id.
template <class... Args>
long zeob_signal(long id, const Args&... args)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    (m->AddArg(args), ...);
    return m->Signal();
}

// Signals message id with args and throws E(id).
template <class E = ZEEX_Error, class... Args>
[[noreturn]] void zeob_signal_throw(long id, const Args&... args)
{
    throw E(zeob_signal(id, args...));
}

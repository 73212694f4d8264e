// The failure idiom of every library: signal a numbered message with its
// arguments on the pending list (zemm_message.h), then throw an exception
// carrying the message id (zeex_exception.h). Whoever reports the failure
// shows the pending messages.
#pragma once

#include <type_traits>

#include "zeex_exception.h"
#include "zemm_message.h"

// Signals message id with the arguments (at most five: numbers, dates,
// strings; see ZEMM_Message::AddArg) on the pending list. Returns id.
template <class... Args>
long zemm_signal(long id, const Args&... args)
{
    static_assert(sizeof...(Args) <= ZEMM_Message::kMaxArgs, "a message has at most five arguments");
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    (m->AddArg(args), ...);
    return m->Signal();
}

// Signals message id with the arguments as a bound (ZEMM_Message::IsBound):
// a figure kept at the bound of its field, the object it belongs to read
// whole. Returns id.
template <class... Args>
long zemm_signal_bound(long id, const Args&... args)
{
    static_assert(sizeof...(Args) <= ZEMM_Message::kMaxArgs, "a message has at most five arguments");
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    (m->AddArg(args), ...);
    m->MarkBound();
    return m->Signal();
}

// Signals message id with the arguments, then throws E(id). E is a ZEEX
// exception that takes its status (the ones with a fixed status signal their
// own message when they are made and are thrown directly).
template <class E = ZEEX_Error, class... Args>
[[noreturn]] void zeex_signal_throw(long id, const Args&... args)
{
    static_assert(std::is_constructible_v<E, long>, "E must be made from the message id");
    zemm_signal(id, args...);
    throw E(id);
}

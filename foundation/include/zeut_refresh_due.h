// The inline test in front of zeut_refresh for the hottest callers (the rule
// interpreter refreshes on every rule call): zeut_refresh_due is non-zero
// only while a refresh has something to do, so such a caller skips the call
// into the library when it has none.
//
// Its bits: the refresh callback would run (progress count above 0 and a
// callback installed), the cancel flag is set while cancel is enabled, an
// interrupt waits for delivery while cancel is enabled (the SIGINT handler
// sets this bit, hence a lock-free atomic). The workbench's functions keep
// it right; a caller that writes the fields of zeut_get_environment()'s
// block directly must go through zeut_set_environment instead.
//
// Kept apart from zeut_workbench.h, which most of the suite includes.
#pragma once

#include <atomic>

#include "zeut_workbench.h"

extern std::atomic<int> zeut_refresh_due;
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt handler sets zeut_refresh_due");

// zeut_refresh when it has anything to do; same effects, same exception.
[[gnu::always_inline]] inline void zeut_refresh_if_due()
{
    if (zeut_refresh_due.load(std::memory_order_relaxed) != 0) [[unlikely]]
        zeut_refresh();
}

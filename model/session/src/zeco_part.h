// Helpers of the collection steps.
//
// One part of a collection step (the database-wide group, one schema) run
// with a pending-message list of its own. The collections end with a
// warning whenever any message is pending, so what an earlier part left
// pending must not count as this part's: it is put aside first and pending
// again afterwards, ahead of what this part signalled, however the part
// ends. The warning `completes` (objects left out by name, their messages
// pending) completes the part; any other exception propagates.
#pragma once

#include "zeex_exception.h"
#include "zemm_message.h"

template <class Part>
void zeco_run_part(long completes, Part&& part)
{
    ZEMM_OptionalScope aside;
    try {
        part();
    } catch (const ZEEX_Warning& warning) {
        if (warning.Status() != completes)
            throw;
    }
}

// The sample mode of the instance statistics for the chosen duration: 0 a
// single sample, 999 the closing sample of a run, anything else the first
// sample of a run (it becomes the begin row).
inline long zeco_sample_mode(long duration)
{
    if (duration == 0)
        return 1;
    if (duration == 999)
        return 999;
    return 2;
}

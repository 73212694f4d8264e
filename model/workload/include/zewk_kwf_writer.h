// The KWF writer's shared parts: the STATISTICS ARE block of a transaction
// or request, written through the plain-text report writer.
#pragma once

#include "zewk_stats.h"
#include "zewr_report_writer.h"
#include "zest_string.h"

// Modification-word bit: counters and fine-clock times of value 0 are left
// out of a statistics block.
constexpr unsigned long ZEWK_MOD_SKIP_ZERO_STATS = 0x02000000;

// The items of a STATISTICS ARE block, each on a line of its own sixteen
// blanks in: the thirteen counters and session numbers ("UGA_MEMORY" ...
// "SESSION_SERIAL", padded to 20 characters, the value in "%10.2f", wider
// values widening the field), TIMESTAMP_START and TIMESTAMP_END when their
// text is not empty, TIMESTAMP_NANO_START and TIMESTAMP_NANO_END like the
// counters, ELAPSED as a whole number when not 0. REDO_SIZE is not
// written. KWF has no minus sign: a negative value is written as 0 and
// warning 9044 (object, item, value) is signalled, not thrown; object names
// the owner in that warning.
void zeutwk_write_stats(ZEWR_Report_writer& w, stats_struct* s, unsigned long modification_word,
                        const ZEST_String& object = ZEST_String());

// The full name of a KWF file: name completed from the setting default_kwf,
// or with ".kwf" when the setting names no default (output nonzero: the
// file may not exist yet).
ZEST_String& zewk_kwf_file_name(ZEST_String& full, const ZEST_String& name, int32_t output);

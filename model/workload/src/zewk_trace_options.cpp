// The trace import's options: what the trace_ settings change in a run's
// options record. Read once per run, after the run's defaults.
#include <string>

#include "zefl_file.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zewk_trace.h"

namespace {

long Number(const char* name)
{
    long value = 0;
    zeut_getenv(ZEST_String(name), &value);
    return value;
}

// One switch setting: value 1 sets the bits of `set1` and clears those of
// `clear1`, value 2 the bits of `set2` and `clear2`.
struct Switch {
    const char* setting;
    long set1, clear1, set2, clear2;
};

constexpr Switch kSwitches[] = {
    {"trace_preparation", ZEWK_TRC_PREPARATION, 0, 0, ZEWK_TRC_PREPARATION},
    {"trace_system_objects", 0, ZEWK_TRC_SYSTEM_OBJECTS, ZEWK_TRC_SYSTEM_OBJECTS, 0},
    {"trace_empty_transactions", 0, ZEWK_TRC_EMPTY_TRANSACTIONS, ZEWK_TRC_EMPTY_TRANSACTIONS, 0},
    {"trace_empty_requests", 0, ZEWK_TRC_EMPTY_REQUESTS, ZEWK_TRC_EMPTY_REQUESTS, 0},
    {"trace_log_empty_requests", ZEWK_TRC_LOG_EMPTY_REQUESTS, 0, 0, ZEWK_TRC_LOG_EMPTY_REQUESTS},
    {"trace_log_empty_transactions", ZEWK_TRC_LOG_EMPTY_TRANSACTIONS, 0, 0, ZEWK_TRC_LOG_EMPTY_TRANSACTIONS},
    {"trace_log_bad_translations", ZEWK_TRC_LOG_BAD_TRANSLATIONS, 0, 0, ZEWK_TRC_LOG_BAD_TRANSLATIONS},
    {"trace_log_system_objects", ZEWK_TRC_LOG_SYSTEM_OBJECTS, 0, 0, ZEWK_TRC_LOG_SYSTEM_OBJECTS},
    // trace_write_sql 1 is handled below (its second step depends on 0x100000).
    {"trace_write_sql", ZEWK_TRC_OPTION_8, ZEWK_TRC_OPTION_4 | ZEWK_TRC_OPTION_1, 0, ZEWK_TRC_OPTION_8},
    {"trace_cross_facility_analysis", 0, ZEWK_TRC_CROSS_FACILITY_ANALYSIS, ZEWK_TRC_CROSS_FACILITY_ANALYSIS, 0},
    {"trace_server_analysis", 0, ZEWK_TRC_SERVER_ANALYSIS, ZEWK_TRC_SERVER_ANALYSIS, 0},
};

}  // namespace

void zeutwk_read_options(epc_struct* context)
{
    ZEST_String log;
    zeut_getenv(ZEST_String("trace_log_filename"), log);
    if (!log.View().empty())
        context->log_file = log;
    const ZEST_String name(context->log_file);
    zefl_construct_filename(context->log_file, name, ZEST_String(".log"), 1);

    context->facility = Number("trace_facility");
    context->txn_cache_size = Number("trace_txn_cache_size");
    if (context->txn_cache_size == 0)
        context->txn_cache_size = 50;
    context->image_cache_size = Number("trace_image_cache_size");
    if (context->image_cache_size == 0)
        context->image_cache_size = 50;
    context->list_cache_size = Number("trace_list_cache_size");
    if (context->list_cache_size == 0)
        context->list_cache_size = 10;

    for (const Switch& s : kSwitches) {
        const long value = Number(s.setting);
        if (value == 1) {
            context->options = (context->options | s.set1) & ~s.clear1;
            if (std::string(s.setting) == "trace_write_sql" && !(context->options & ZEWK_TRC_CHECK_ONLY))
                context->options |= 0x80 | 0x100 | 0x20;
        } else if (value == 2) {
            context->options = (context->options | s.set2) & ~s.clear2;
        }
    }
}

// The message ids of the trace import. Texts in
// model/workload/text/us/trace.txt; zewk_trace_test.cpp checks that each id
// listed here has a text.
#pragma once

enum : long {
    ZEWK_TRC_MSG_NO_CONNECT_STRING = 9008,  // No trace database is named ...
    ZEWK_TRC_MSG_NO_FACILITY_ROW = 7024,  // The trace facility has no catalogue row.
    ZEWK_TRC_MSG_STATS_COLUMNS = 7049,  // The statistics columns of %1 cannot be read.
    ZEWK_TRC_MSG_NO_COLLECTION = 7051,  // The facility version has no trace collection.
    ZEWK_TRC_MSG_MISSING_TABLE = 7055,  // The trace database %1 lacks %2 ...
    ZEWK_TRC_MSG_CONNECTING = 9134,  // Connecting to the trace database ...
    ZEWK_TRC_MSG_CHECKING = 9135,  // Checking the trace facility ...
    ZEWK_TRC_MSG_EXTRACTED = 9136,  // Trace extraction finished.
    ZEWK_TRC_MSG_INDEXES = 9137,  // Creating the indexes of the trace tables ...
    ZEWK_TRC_MSG_SESSIONS = 9138,  // Reading the traced sessions ...
    ZEWK_TRC_MSG_SESSION_COUNT = 9139,  // %1 sessions of the collection taken ...
    ZEWK_TRC_MSG_PREPARED = 9142,  // Trace database: %1
    ZEWK_TRC_MSG_KWF_TITLE = 9149,  // Workload extracted from a trace collection
    ZEWK_TRC_MSG_LOG_TITLE = 9150,  // Trace extraction log
    ZEWK_TRC_MSG_NO_STATISTICS = 9151,  // The trace has no statistics columns.
    ZEWK_TRC_MSG_NO_STATISTICS_2 = 9152,
    ZEWK_TRC_MSG_NO_STATISTICS_3 = 9153,
};

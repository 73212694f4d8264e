// The message ids that the workload names. The texts are in
// model/workload/text/us/workload.txt; the test zewk_msgids_test.cpp reads
// this header and checks that every id listed here has a text.
#pragma once

enum : long {
    ZEWK_MSG_VIEW_REQUEST_ALONE = 7067,  // View request %1 is changed and deleted only with its request.
    ZEWK_MSG_INVALID_REQUEST = 7092,  // The statement of request %1 does not parse or does not fit the schema.
    ZEWK_MSG_DELETING_PROGRAM = 9054,  // Deleting program %1 ...
    ZEWK_MSG_DELETING_TRANSACTION = 9066,  // Deleting transaction %1 ...
    ZEWK_MSG_DELETING_REQUEST = 9095,  // Deleting request %1 ...
    ZEWK_MSG_INVALID_WORKLOAD = 9019,  // This workload has applications with invalid requests.
    ZEWK_MSG_NEGATIVE_STATISTIC = 9044,  // The value of %2 of %1 is negative (%3) ...
    ZEWK_MSG_TEXT_CLOSED = 9045,  // The text of request %1 ends inside %2 ...
    ZEWK_MSG_FIGURE_OUT_OF_RANGE = 9191,  // %2 of %1 is %3, more than a figure holds: %4 is kept.
    ZEWK_MSG_TEXT_LEFT_OUT = 9190,  // The text of request %1 is not one statement ... left out of the file.
    ZEWK_MSG_NO_PARENT = 7050,  // There is no %1 for the %2 ...
    ZEWK_MSG_VALUE_RANGE = 7065,  // %1 (line %2).
    ZEWK_MSG_IMPORTING = 9001,  // Importing the workload of %1 ...
    ZEWK_MSG_PREPARING = 9002,  // Preparing the session for the imported workload ...
    ZEWK_MSG_DELETING_WORKLOAD = 9003,  // Deleting the workload ...
    ZEWK_MSG_EXPORTING = 9004,  // Exporting the workload to %1 ...
    ZEWK_MSG_REPORT_SUMMARY = 9006,  // Writing the WHERE column summary ...
    ZEWK_MSG_REPORT_DETAIL = 9007,  // Writing the requests ...
    ZEWK_MSG_APPLICATION_IMPORTANCE = 9010,  // The importance of an application lies between 1 and 9999
    ZEWK_MSG_PROGRAM_IMPORTANCE = 9011,  // ... of a program ...
    ZEWK_MSG_PROGRAM_FREQUENCY = 9012,  // The frequency of a program ...
    ZEWK_MSG_TRANSACTION_IMPORTANCE = 9013,
    ZEWK_MSG_TRANSACTION_FREQUENCY = 9014,
    ZEWK_MSG_REQUEST_IMPORTANCE = 9015,
    ZEWK_MSG_REQUEST_FREQUENCY = 9016,
    ZEWK_MSG_EXPORT_TITLE = 9018,  // Workload definition
    ZEWK_MSG_REPORT_WORKLOAD = 9020,  // Workload
    ZEWK_MSG_REPORT_REQUESTS = 9021,  // Requests and the tables they use
    ZEWK_MSG_REPORT_WHERE = 9022,  // Columns of WHERE clauses
    ZEWK_MSG_COL_APPLICATION = 9023,  // 9023-9032: the column headings
    ZEWK_LABEL_WORKLOAD_CYCLE = 9033,
    ZEWK_LABEL_WORKLOAD_CYCLE_HOUR = 9034,  // 9034-9041: hour, shift, day, week, month, quarter, year, none
    ZEWK_MSG_DELETING_APPLICATION = 9042,  // Deleting application %1 ...
    ZEWK_MSG_VALIDATING_APPLICATION = 9043,  // Validating application %1 ...
    ZEWK_LABEL_APPLICATION_CYCLE_HOUR = 9046,  // 9046-9053, as 9034-9041
    ZEWK_MSG_VALIDATING_REQUEST = 9091,  // Validating request %1 ...
    ZEWK_MSG_IMPORTING_REQUEST = 9092,  // Importing request %1 ...
    ZEWK_MSG_EXPORTED = 9093,  // %1 requests exported ...
    ZEWK_MSG_REPORT_REQUEST = 9094,  // Reporting request %1 ...
    ZEWK_MSG_CACHE_INSTANCE = 9000,  // Importing the shared SQL area of instance %1 ...
    ZEWK_MSG_CACHE_FILE = 9005,  // Writing the shared SQL area into %1 ...
    ZEWK_MSG_CACHE_PROGRESS = 9090,  // %1: %2 of %3 statements read, %4 taken ...
};

// The texts of the names the shared SQL area import gives: the program's
// (twice) and the request's by command type.
enum : long {
    ZEWK_LABEL_CACHE_PROGRAM = 9017,
    ZEWK_LABEL_CACHE_SELECT = 9096,
    ZEWK_LABEL_CACHE_DELETE = 9097,
    ZEWK_LABEL_CACHE_INSERT = 9098,
    ZEWK_LABEL_CACHE_UPDATE = 9099,
};

// The labels of the property pages (texts in the same catalogue): a
// program's importance, frequency and cycle with the cycle words, a
// transaction's figures, trace fields and statistics, a request's figures,
// view fields, statement, statistics and trace fields. The pages number
// the labels of a group from its first.
enum : long {
    ZEWK_LABEL_PROGRAM_CYCLE = 9055,
    ZEWK_LABEL_PROGRAM_IMPORTANCE = 9056,
    ZEWK_LABEL_PROGRAM_FREQUENCY = 9057,
    ZEWK_LABEL_CYCLE_HOUR = 9058,  // 9058-9065: hour, shift, day, week, month, quarter, year, none
    ZEWK_LABEL_TRANSACTION_IMPORTANCE = 9067,  // 9067 importance, 9068 frequency, 9069/9070 start/end time
    ZEWK_LABEL_TRANSACTION_TRACE = 9071,  // 9071-9073
    ZEWK_LABEL_TRANSACTION_STATISTICS = 9074,  // 9074-9089
    ZEWK_LABEL_REQUEST_IMPORTANCE = 9100,  // 9100-9104
    ZEWK_LABEL_REQUEST_STATISTICS = 9105,  // 9105-9122
    ZEWK_LABEL_REQUEST_TRACE = 9123,  // 9123-9132
};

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

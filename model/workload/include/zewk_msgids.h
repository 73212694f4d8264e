// The message ids that the workload names. The texts are in
// model/workload/text/us/workload.txt; the test zewk_msgids_test.cpp reads
// this header and checks that every id listed here has a text.
#pragma once

enum : long {
    ZEWK_MSG_INVALID_WORKLOAD = 9019,  // This workload has applications with invalid requests.
    ZEWK_MSG_NEGATIVE_STATISTIC = 9044,  // The value of %2 of %1 is negative (%3) ...
    ZEWK_MSG_TEXT_CLOSED = 9045,  // The text of request %1 ends inside %2 ...
};

// The message ids that the statement model names. The texts are in
// model/statement/text/us/statement.txt (the foundation's for 7029, 7031,
// 7063, 7064 and 7087, the core's for 7041 and 7053); the test zesm_msgids_test.cpp
// reads this header and checks that every id listed here has a text.
// Failures are reported with zeex_signal_throw (zeex_signal.h).
#pragma once

enum : long {
    ZESM_MSG_FILE_MISSING = 7029,  // File %1 does not exist.
    ZESM_MSG_ERROR = 7031,  // the status of a ZESM_Error made without one
    ZESM_MSG_REPOSITORY_INVALID = 7041,  // The repository control table cannot be read ...
    ZESM_MSG_NOT_FOUND = 7053,  // The %1 does not exist.
    ZESM_MSG_TOO_DEEP = 7063,  // The statement is nested too deeply.
    ZESM_MSG_SYNTAX = 7064,  // Syntax error at "%1" on line %2. Expected: %3
    ZESM_MSG_NAME_NOT_FOUND = 7073,  // %1, named in %2, is not in the repository.
    ZESM_MSG_NAME_AMBIGUOUS = 7273,  // %1, named in %2, is a table of several schemas (%3) ...
    ZESM_MSG_TOO_MANY_PREDICATES = 7164,  // The statement has more than %1 predicates ...
    ZESM_MSG_REQUEST_LEFT_OUT = 7165,  // The analysis leaves out request %1: ...
    ZESM_MSG_STATEMENT = 7776,  // SQL statement
    ZESM_MSG_SESSION_STATEMENT = 7792,  // session statement
};

// The message ids of the foundation library: every id its code names. The
// texts are in foundation/text/us/*.txt; the catalogue test reads this header
// and checks that every id listed here has a text. Two tables are named by
// their ends only: the hardware-fault texts (ZEUT_MSG_FAULT_FIRST to
// ZEUT_MSG_FAULT_UNKNOWN, chosen by fault code in zeex_exception.cpp) and the
// display names of the object kinds (7700-7791, the kind table of
// zeut_utility.cpp).
#pragma once

enum : long {
    ZEUT_MSG_AMBIGUOUS_ABBREVIATION = 7000,  // Ambiguous abbreviation "%1" on line %2. It may stand for:\n%3
    ZEUT_MSG_IO_ERROR = 7003,  // Input or output error on %1: %2.
    ZEUT_MSG_NO_WORK_DIRECTORY =
        7004,  // No work directory: none of scratch_path, HOME, TMPDIR and /tmp names a dir ...
    ZEUT_MSG_CANCELLED = 7011,  // Operation cancelled by the user.
    ZEUT_MSG_DB_CALL_FAILED = 7012,  // The database call on %2 failed: %1
    ZEUT_MSG_NOTHING_DELETED = 7013,  // The statement deleted no row: %1
    ZEUT_MSG_DB_NOT_AVAILABLE = 7014,  // The database of %2 is not available: %1
    ZEUT_MSG_LOGON_DENIED = 7015,  // The log-on as %2 was refused: %1
    ZEUT_MSG_STATEMENT_FAILED = 7016,  // The database statement failed: %2\nStatement: %1
    ZEUT_MSG_COLUMN_ERROR = 7017,  // Column %1 reported error %2: %3
    ZEUT_MSG_FEWER_COLUMNS = 7018,  // The statement returns fewer columns than it has result values: %1
    ZEUT_MSG_MORE_COLUMNS = 7019,  // The statement returns more columns than it has result values: %1
    ZEUT_MSG_TYPE_MISMATCH = 7020,  // The value does not have the data type or the format that the operation needs.
    ZEUT_MSG_DEVICE_FULL = 7021,  // No space left on the device for %1.
    ZEUT_MSG_NO_MORE_ROWS = 7022,  // No more rows.
    ZEUT_MSG_END_OF_INPUT = 7023,  // End of input.
    ZEUT_MSG_STARTUP_FAILED = 7026,  // The workbench could not be started: see the start log.
    ZEUT_MSG_NO_FILE = 7029,  // File %1 does not exist.
    ZEUT_MSG_PERMISSION = 7030,  // Permission denied for %1.
    ZEUT_MSG_INTEGER_OVERFLOW = 7034,  // Integer overflow.
    ZEUT_MSG_NOT_A_FLOAT = 7037,  // %1 is not a valid floating-point number.
    ZEUT_MSG_NOT_AN_INTEGER = 7038,  // "%1" is not an integer.
    ZEUT_MSG_TIMER_DEPTH = 7039,  // Timers are nested too deep, or no timer is running.
    ZEUT_MSG_NO_DEVICE = 7054,  // No such device for %1.
    ZEUT_MSG_NUMBER_CONVERSION = 7056,  // Cannot convert the value to a number.
    ZEUT_MSG_NUMBER_OVERFLOW = 7057,  // Number overflow.
    ZEUT_MSG_DEFINITION_ERROR = 7058,  // %1 is a duplicate or is not defined.
    ZEUT_MSG_OUT_OF_RANGE = 7060,  // The value must lie between %1 and %2.
    ZEUT_MSG_BELOW_MINIMUM = 7061,  // The value must be at least %1.
    ZEUT_MSG_ABOVE_MAXIMUM = 7062,  // The value must be at most %1.
    ZEUT_MSG_NESTED_TOO_DEEP = 7063,  // The statement is nested too deeply%1. (%1: 7200 or nothing)
    ZEUT_MSG_SYNTAX_ERROR = 7064,  // Syntax error at "%1" on line %2. Expected:\n%3
    ZEUT_MSG_ENDS_INSIDE_STATEMENT = 7066,  // The input ends inside a statement on line %1. Expected:\n%2
    ZEUT_MSG_REPOSITORY_CONNECTED = 7068,  // The repository is already connected, or a database link is already set.
    ZEUT_MSG_REPOSITORY_NOT_CONNECTED = 7069,  // The repository is not connected.
    ZEUT_MSG_BAD_LINK_NAME = 7071,  // "%1" is not a valid database link name.
    ZEUT_MSG_NO_STREAM = 7072,  // No statement is open on this transaction.
    ZEUT_MSG_DANGEROUS_TEXT = 7074,  // Dangerous operation on the text %1.
    ZEUT_MSG_TEXT_LOCKED = 7075,  // The text %1 cannot be changed while its buffer is locked.
    ZEUT_MSG_TEXT_BOUNDS = 7076,  // Character position outside the text.
    ZEUT_MSG_MARGIN_BOUNDS = 7077,  // The margins leave less than the minimum width between them.
    ZEUT_MSG_UNBALANCED_QUOTES = 7078,  // The text has a quote that is not closed.
    ZEUT_MSG_BUFFER_NO_MEMORY = 7079,  // No memory left for the buffer.
    ZEUT_MSG_BUFFER_LOCKED = 7080,  // The buffer cannot be changed while it is locked.
    ZEUT_MSG_BUFFER_UNLOCKED = 7081,  // The buffer cannot be used while it is unlocked.
    ZEUT_MSG_BUFFER_TRUNCATED = 7082,  // The buffer is too small for the data: the data was truncated.
    ZEUT_MSG_SUCCESS_TEXT = 7083,  // Operation completed successfully.
    ZEUT_MSG_TARGET_CONNECTED = 7084,  // The target database is already connected.
    ZEUT_MSG_TARGET_NOT_CONNECTED = 7085,  // The target database is not connected, or no database link is set.
    ZEUT_MSG_STREAM_OPEN = 7086,  // A statement is already open on this transaction: %1
    ZEUT_MSG_TEXT_TOO_LONG = 7087,  // The text %1 is longer than %2 characters.
    ZEUT_MSG_NO_MEMORY = 7091,  // No memory left.
    ZEUT_MSG_NOT_THE_DATE_PATTERN = 7094,  // %1 is not the pattern for reading dates.
    ZEUT_MSG_NOT_A_DATE = 7095,  // %1 is not a valid date (month/day/year hour:minute[:second]).
    ZEUT_MSG_CANNOT_LOAD_RESOURCE = 7096,  // Cannot load the resource library %1.
    ZEUT_MSG_FAULT_FIRST = 7097,  // Access violation reading address %1.
    ZEUT_MSG_FAULT_UNKNOWN = 7118,  // Unknown hardware fault %1.
    ZEUT_MSG_OF_FILE = 7129,  //  of file
    ZEUT_MSG_DEFAULT_TEXT = 7130,  // (default)
    ZEUT_MSG_MISSING_TEXT = 7131,  // (missing)
    ZEUT_MSG_ENABLED_WORD = 7132,  // Enabled
    ZEUT_MSG_DISABLED_WORD = 7133,  // Disabled
    ZEUT_MSG_TRUE_WORD = 7134,  // True
    ZEUT_MSG_FALSE_WORD = 7135,  // False
    ZEUT_MSG_NO_WORD = 7137,  // No
    ZEUT_MSG_LOG_CANNOT_OPEN = 7144,  // Cannot create the start log %1
    ZEUT_MSG_LOG_NOT_OWN_FILE = 7820,  // it is a symbolic link, a file with another name as well, ...
    ZEUT_MSG_LOG_RULE = 7145,  // ========================================
    ZEUT_MSG_LOG_TITLE = 7146,  // Workbench start-up log
    ZEUT_MSG_LOG_COMPUTER = 7147,  // Computer: %1
    ZEUT_MSG_LOG_STARTING = 7148,  // Starting the workbench.
    ZEUT_MSG_LOG_DEBUG_FLAGS = 7149,  // Debug flags read.
    ZEUT_MSG_LOG_NO_LIBRARY = 7150,  // The library directory is not set (setting cvnqel_zelib).
    ZEUT_MSG_LOG_LIBRARY = 7151,  // Library directory: %1
    ZEUT_MSG_LOG_HANDLERS = 7152,  // Handlers for memory exhaustion, process exit and interrupts installed.
    ZEUT_MSG_LOG_FAILED = 7153,  // Start-up failed:
    ZEUT_MSG_LOG_FAILED_END = 7154,  // End of the start-up messages.
    ZEUT_MSG_LOG_DONE = 7155,  // Start-up complete.
    ZEUT_MSG_USE_DEFAULT_LANGUAGE = 7156,  // Use the default language (%1) resource library instead?
    ZEUT_MSG_UNKNOWN_COMPUTER = 7157,  // (unknown computer)
    ZEUT_MSG_NOT_A_MESSAGE_ID = 7160,  // %1 is not a message id.
    ZEUT_MSG_ZEMSG_USAGE = 7161,  // Usage: zemsg <message id> [argument ...] (at most five arguments).
    ZEUT_MSG_NO_TEXT = 7162,  // Message %1 has no text in the catalogue %2.
    ZEUT_MSG_EXPANSION_LOOP = 7170,  // The setting references in %1 do not end: a setting refers to itself.
    ZEUT_MSG_CANNOT_RUN = 7171,  // Cannot run the command %1: %2.
    ZEUT_MSG_COPY_ONTO_ITSELF = 7172,  // Cannot copy the file %1 onto itself.
    ZEUT_MSG_BAD_OUTPUT_MODE = 7190,  // Cannot redirect output to %1: "%2" is not an output mode (use w or a).
    ZEUT_MSG_OPEN_CONDITIONALS =
        7191,  // Warning: %1 conditional directive(s) still open at the end of %2; the cond ...
    ZEUT_MSG_ALREADY_INCLUDED = 7192,  // Cannot include %1: the file is already being read.
    ZEUT_MSG_INCLUDE_DEPTH = 7193,  // Cannot include %1: files may be included at most %2 deep.
    ZEUT_MSG_NOT_REGULAR_FILE = 7194,  // Cannot read %1: it is not a regular file (a FIFO, device, directory ...
    ZEUT_MSG_NO_GOAL_SYMBOL = 7195,  // The grammar has no goal symbol %1.
    ZEUT_MSG_LIST_TOO_LONG = 7196,  // A list of %1 items on line %2 is longer than a statement can hold ...
    ZEUT_MSG_ZERO_BYTE = 7197,  // Line %1 holds a zero byte at character %2: the input must be text.
    ZEUT_MSG_NAME_LINE_BREAK = 7199,  // Line %1: the quoted name %2 does not end on its line ...
    ZEUT_MSG_NESTED_PLACE = 7200,  //  on line %1: a statement may nest at most %2 levels
    ZEUT_MSG_WAITING_FOR_WRITER = 7260,  // Waiting for the database: another window or program is writing ...
    ZEUT_MSG_CONTINUATION_PROMPT = 7801,  // more>
    ZEUT_MSG_CONTENTS_SUBTITLE = 7802,  // Table of Contents
    ZEUT_MSG_PAGE_NUMBER_LABEL = 7803,  // Page %1
    ZEUT_MSG_COLLECTING = 7804,  // Collecting messages...
    ZEUT_MSG_RANGE_LINE = 23024,  // %1-%2: %3
    ZEUT_MSG_READING_LINE = 23074,  // Reading %1: line %2
};

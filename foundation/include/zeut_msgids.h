// The message ids of the foundation library that other code names: the
// failures of the strings, messages, exceptions and files, and the ids the
// rule engine and the workbench test for. The texts are in
// foundation/text/us/*.txt; the catalogue test reads this header and checks
// that every id listed here has a text. (Ids used in one place only are
// still written there as numbers with their text beside them.)
#ifndef ZEUT_MSGIDS_H
#define ZEUT_MSGIDS_H

enum : long {
    ZEUT_MSG_IO_ERROR = 7003,  // Input or output error on %1.
    ZEUT_MSG_CANCELLED = 7011,  // Operation cancelled by the user.
    ZEUT_MSG_TYPE_MISMATCH = 7020,  // The value does not have the data type ...
    ZEUT_MSG_DEVICE_FULL = 7021,  // No space left on the device for %1.
    ZEUT_MSG_END_OF_INPUT = 7023,  // End of input.
    ZEUT_MSG_NO_FILE = 7029,  // File %1 does not exist.
    ZEUT_MSG_PERMISSION = 7030,  // Permission denied for %1.
    ZEUT_MSG_INTEGER_OVERFLOW = 7034,  // Integer overflow.
    ZEUT_MSG_NO_DEVICE = 7054,  // No such device for %1.
    ZEUT_MSG_NUMBER_CONVERSION = 7056,  // Cannot convert the value to a number.
    ZEUT_MSG_NUMBER_OVERFLOW = 7057,  // Number overflow.
    ZEUT_MSG_DANGEROUS_TEXT = 7074,  // Dangerous operation on the text %1.
    ZEUT_MSG_TEXT_LOCKED = 7075,  // The text %1 cannot be changed while ...
    ZEUT_MSG_TEXT_BOUNDS = 7076,  // Character position outside the text.
    ZEUT_MSG_MARGIN_BOUNDS = 7077,  // The margins leave less than the minimum ...
    ZEUT_MSG_UNBALANCED_QUOTES = 7078,  // The text has a quote that is not closed.
    ZEUT_MSG_BUFFER_NO_MEMORY = 7079,  // No memory left for the buffer.
    ZEUT_MSG_BUFFER_LOCKED = 7080,  // The buffer cannot be changed while ...
    ZEUT_MSG_BUFFER_UNLOCKED = 7081,  // The buffer cannot be used while ...
    ZEUT_MSG_BUFFER_TRUNCATED = 7082,  // The buffer is too small for the data ...
    ZEUT_MSG_SUCCESS_TEXT = 7083,  // Operation completed successfully.
    ZEUT_MSG_TEXT_TOO_LONG = 7087,  // The text %1 is longer than %2 characters.
    ZEUT_MSG_NO_MEMORY = 7091,  // No memory left.
    // Hardware faults (ZEEX_CException), first and last.
    ZEUT_MSG_FAULT_FIRST = 7097,  // Access violation reading address %1.
    ZEUT_MSG_FAULT_UNKNOWN = 7118,  // Unknown hardware fault %1.
    ZEUT_MSG_DEFAULT_TEXT = 7130,  // (default)
    ZEUT_MSG_MISSING_TEXT = 7131,  // (missing)
    ZEUT_MSG_NOT_A_MESSAGE_ID = 7160,  // %1 is not a message id.
    ZEUT_MSG_ZEMSG_USAGE = 7161,  // Usage: zemsg <message id> [argument ...]
    ZEUT_MSG_NO_TEXT = 7162,  // Message %1 has no text in the catalogue %2.
    ZEUT_MSG_COLLECTING = 7804,  // Collecting messages...
    ZEUT_MSG_RANGE_LINE = 23024,  // %1-%2: %3
};

#endif

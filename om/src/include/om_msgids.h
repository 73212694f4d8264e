// The message ids of the distribution object model: every id its code
// raises or shows. The texts are in om/src/text/us/dpkdata.txt (beside the
// texts 1..223 of the built-in operations, which om_builtin.cpp names as
// data); the catalogue test reads this header and checks that every id
// listed here has a text and only one name (0, the message that the
// catalogue cannot be read, has its text built in).
#pragma once

enum : long {
    OM_MSG_NO_LANGUAGE = 0,  // built in: Could not get NLS information. (the catalogue cannot be read)
    OM_MSG_CONSOLE_SCRIPT_ERROR = 13,  // The console script raised an error: %1
    OM_MSG_TEXT = 62,  // %1 (a text of its own, "garbage passed to TclDescriptor" and the like)
    OM_MSG_SETTINGS_UNREADABLE = 86,  // The object manager's settings cannot be read ...
    OM_MSG_NO_OBJECT = 87,  // The object does not exist.
    OM_MSG_WRONG_CLASS = 88,  // The object is not of the requested class.
    OM_MSG_OUTSIDE_DEPENDENT = 89,  // The object cannot be deleted: an object outside what it owns depends on it.
    OM_MSG_OPERATION_NAME_TAKEN = 90,  // A parallel operation of that name exists already.
    OM_MSG_DATABASE_ERROR = 91,  // The repository database reported an error: %1
    OM_MSG_NO_CLASS_FOR_TYPE = 94,  // No object can be made for the object type %1.
    OM_MSG_MANDATORY_PARAMETER = 95,  // The mandatory parameter %1 has no value.
    OM_MSG_VALUE_DOES_NOT_FIT = 99,  // The value does not fit its parameter.
    OM_MSG_VALUE_NOT_ALLOWED = 100,  // The value is not one of the values the parameter allows.
    OM_MSG_SCHEDULE_EMPTY = 101,  // The schedule has no entries.
    OM_MSG_JOB_PARAMETER_MISSING = 102,  // A parameter that the job needs has no value.
    OM_MSG_PACKAGE_NOT_SAVED = 104,  // The package is not saved, so it cannot be installed.
    OM_MSG_OFFLINE_CONTROL_OPTION = 105,  // An offline backup does not take the control option.
    OM_MSG_OFFLINE_TABLESPACES = 106,  // An offline backup names tablespaces ...
    OM_MSG_BACKUP_DESTINATION = 107,  // Give exactly one destination for the backup: tape or file system.
    OM_MSG_FORMAT_NEEDS_TAPE = 108,  // The format option needs a tape destination; it is not written.
    OM_MSG_ONE_VALUE_ONLY = 145,  // The parameter %1 takes one value only.
    OM_MSG_NO_TEXT = 146,  // There is no text with the number %1.
    OM_MSG_NO_CONSOLE_CONFIGURATION = 214,  // The console configuration %1 does not exist.
    OM_MSG_NO_PACKAGE = 215,  // The package %1 does not exist.
    OM_MSG_NO_JOB_HOST = 216,  // The host named by the job does not exist.
    OM_MSG_NO_DESCRIPTOR_ENTRY = 224,  // The descriptor has no entry %1.
    OM_MSG_CONSOLE_UNREACHABLE = 226,  // The management console could not be reached: %1
    OM_MSG_FILE_UNREADABLE = 242,  // The file %1 cannot be opened for reading.
    OM_MSG_CONSOLE_NOT_RUNNING_RETRY = 245,  // The management console is not running. Start it and choose Retry ...
    OM_MSG_CONSOLE_NOT_RUNNING = 246,  // The management console is not running.
    OM_MSG_SETTINGS_STORE_OPEN = 250,  // The settings store %1 can be read by other users ...
    OM_MSG_BIND_TOO_LONG = 251,  // The text bound to placeholder %1 has %2 bytes; at most %3 fit.
    OM_MSG_FETCH_TOO_LONG = 252,  // The text of column %1 has %2 bytes; at most %3 fit the buffer.
    OM_MSG_OWNERSHIP_CYCLE = 253,  // The objects owned by object %1 of type %2 form an ownership cycle ...
    OM_MSG_NO_TRANSACTION = 254,  // This thread holds no object-model transaction to end.
    OM_MSG_NO_SNAPSHOT = 255,  // No processed snapshot has the handle %1.
    OM_MSG_SNAPSHOT_TOO_DEEP = 256,  // The snapshot is nested deeper than %1 levels.
    OM_MSG_VALUE_TOO_LONG = 257,  // The value for %1 takes %2 bytes; at most %3 can be stored ...
    OM_MSG_PRODUCT_SIZE = 258,  // The product size %1 is not a number of bytes from 0 to 4294967295.
    OM_MSG_SNAPSHOT_TOO_COSTLY = 260,  // Reading the snapshot of %1 bytes would split more than %2 bytes ...
    OM_MSG_NO_VOLUME_CALLBACK = 259,  // No package volume can be made for release %1: the host program ...
    OM_MSG_NO_GENERATOR = 270,  // No Tcl generator is available for the built-in operation %1.
    OM_MSG_AGENT_TIME = 271,  // The agent's time stamp %1 is not a valid time ...
    OM_MSG_AGENT_NUMBER = 272,  // The agent reported %1 where a whole number belongs.
    OM_MSG_TASK_STATE = 273,  // The task state is not one of this task: neither empty nor ... of its operation.
    OM_MSG_SCHEDULE_TIMES_DIFFER = 274,  // The schedule's entries have different times of day ...
    OM_MSG_SCHEDULE_DAY = 275,  // The schedule entry holds the day number %1, which is out of range.
    OM_MSG_PACKAGE_WITHOUT_HOST = 276,  // The package %1 is linked to no host, so it cannot be created there.
    OM_MSG_PRODUCT_WITHOUT_RELEASE = 277,  // The product %1 is in none of the releases of host %2.
    OM_MSG_TASK_GONE = 278,  // The saved task (statement %1) no longer exists: a new task is started.
    OM_MSG_SEAL_FAILED = 290,  // A password cannot be sealed for the repository: %1
    OM_MSG_UNSEAL_FAILED = 291,  // A password kept in the repository cannot be opened: %1
    OM_MSG_RESPONSE_FILE_TOO_LARGE = 292,  // The response file %1 holds %2 bytes, more than the setting ... (%3 bytes).
};

// The message ids of the rule engine: every numbered message it signals or
// prints, by name (the foundation's own, such as end of input or cancel, are
// in zeut_msgids.h). The texts are in rules/text/us/*.txt; the catalogue
// test reads this header and checks that every id listed here has a text.
#pragma once

#include "zeut_msgids.h"

enum : long {
    ZEKB_MSG_ABORT = 7031,  // Rule processing aborted: %1
    ZEKB_MSG_DUPLICATE_RULE = 8000,  // A rule or procedure named %1 is already loaded.
    ZEKB_MSG_DEPENDENCY_NOT_LOADED = 8001,  // Rule %1 is not loaded (DEPENDS ON RULE in %2).
    ZEKB_MSG_LIBRARY = 8003,  // Cannot load the package library %1.
    ZEKB_MSG_BAD_OPTION = 8004,  // Unknown option or misplaced word on the command line: %1
    ZEKB_MSG_NOT_ARRAY = 8005,  // %1 is not an array.
    ZEKB_MSG_BAD_SUBSCRIPT = 8006,
    ZEKB_MSG_NO_VARIABLE = 8007,  // Variable %1 is not declared (in %2).
    ZEKB_MSG_NO_ENTRY = 8008,  // The package library has no entry function named %1.
    ZEKB_MSG_DEBUG_NO_BUFFER = 8009,  // No debugger buffer named %1 is loaded.
    ZEKB_MSG_DIVISION = 8011,  // Division by zero or arithmetic overflow in a division.
    ZEKB_MSG_NOT_STRING = 8012,  // %1 is not a string variable (in %2).
    ZEKB_MSG_DUP_TYPEDEF = 8013,  // A type named %1 is already defined (in %2).
    ZEKB_MSG_DUP_VARIABLE = 8014,  // A variable named %1 is already declared (in %2).
    ZEKB_MSG_INVALID = 8015,  // Invalid operation on %1 for its data type.
    ZEKB_MSG_NAME_LENGTH = 8017,  // The name %1 is longer than 70 characters.
    ZEKB_MSG_TOO_MANY_FIELDS = 8018,  // A structure cannot have more than %1 fields.
    ZEKB_MSG_NO_TYPEDEF = 8019,  // No type named %1 is defined (in %2).
    ZEKB_MSG_STRUCT_MISMATCH = 8020,
    ZEKB_MSG_FRAMES_FULL = 8021,  // Too many nested rule calls: the call frames are exhausted.
    ZEKB_MSG_NO_RULE = 8022,  // No rule or procedure named %1 is loaded.
    ZEKB_MSG_ARGUMENT_INDEX = 8023,
    ZEKB_MSG_FILE_ERROR = 8024,  // File error (%1) on %2.
    ZEKB_MSG_ARGUMENT_COUNT = 8025,  // Wrong number of arguments in a call of %1: it takes %2.
    ZEKB_MSG_STACK_FULL = 8026,  // Operand stack overflow: more than %1 values pending.
    ZEKB_MSG_BAD_PACKAGE_NAME = 8027,
    ZEKB_MSG_DEBUG_BREAKS_FULL = 8028,  // A buffer cannot hold more than %1 breakpoints.
    ZEKB_MSG_RULE_RUNNING = 8029,  // %1 cannot run while rule %2 is running.
    ZEKB_MSG_BAD_BINARY = 8031,  // %1 is not a complete binary rule file of this version.
    ZEKB_MSG_ARRAY_TYPE = 8034,  // %1 is of an array type: no array size may be given for it.
    ZEKB_MSG_DUP_PACKAGE = 8038,  // A package named %1 is already added.
    ZEKB_MSG_NO_PACKAGE = 8039,  // No package named %1 has been added.
    ZEKB_MSG_RANGE = 8042,  // Index or number of elements out of range: the limit is %1.
    ZEKB_MSG_INFER_RUNNING = 8044,  // Rule %1 is running and cannot be inferred.
    ZEKB_MSG_INITIAL_VALUE = 8045,  // A %1 cannot be given an initial value: %2.
    ZEKB_MSG_TOO_MANY_ARGUMENTS = 8046,  // A call cannot pass more than %1 arguments.
    ZEKB_MSG_ARGUMENT_RANGE = 8047,
    ZEKB_MSG_SHOW_DUMP_HEADER = 8048,
    ZEKB_MSG_PACKAGE_HEADER = 8050,
    ZEKB_MSG_DEBUG_NO_SOURCE = 8053,
    ZEKB_MSG_DEBUG_BUFFERS_HEADER = 8057,
    ZEKB_MSG_DEBUG_BREAK_LINE = 8058,
    ZEKB_MSG_REFERENCE = 8059,  // %1[%2]
    ZEKB_MSG_CALL_EXTERNAL = 8060,  // %1();
    ZEKB_MSG_LINE_END = 8061,
    ZEKB_MSG_PACKAGE_LINE = 8062,
    ZEKB_MSG_DEBUG_RETURN_HEADER = 8065,
    ZEKB_MSG_DEBUG_RETURN_RULE = 8066,
    ZEKB_MSG_DEBUG_BREAKS_OF = 8067,
    ZEKB_MSG_COMPILED = 8068,  // Compiled %1 definitions.
    ZEKB_MSG_DEBUG_BUFFER_LINE = 8070,
    ZEKB_MSG_DEBUG_NO_BUFFERS = 8071,
    ZEKB_MSG_DEBUG_STACK_TOP = 8072,
    ZEKB_MSG_SHOW_STACK_HEADER = 8075,
    ZEKB_MSG_SHOW_STACK_DEPTH = 8076,
    ZEKB_MSG_SHOW_NEXT_ID = 8077,
    ZEKB_MSG_SHOW_FRAME_NAME = 8079,  //   %1
    ZEKB_MSG_SHOW_FRAME_RULE = 8080,  //   rule
    ZEKB_MSG_SHOW_FRAME_PROCEDURE = 8081,  //   procedure
    ZEKB_MSG_SHOW_FRAME_LINE = 8082,
    ZEKB_MSG_SHOW_VARIABLES_HEADER = 8083,
    ZEKB_MSG_SHOW_VALUE_NAME = 8084,  // %1%2
    ZEKB_MSG_SHOW_DIMENSION = 8085,  // [%1]
    ZEKB_MSG_SHOW_VALUE_IS = 8086,  //  =
    ZEKB_MSG_SHOW_VALUE_END = 8087,
    ZEKB_MSG_SHOW_RULES_HEADER = 8088,
    ZEKB_MSG_SHOW_EXTERNAL = 8089,  // external procedure at 0x%1
    ZEKB_MSG_SHOW_PROCEDURE = 8090,  // procedure
    ZEKB_MSG_SHOW_RULE = 8091,  // rule
    ZEKB_MSG_SHOW_STATUS = 8092,
    ZEKB_MSG_SHOW_RULE_NAME = 8093,  //   %1
    ZEKB_MSG_SHOW_GLOBAL = 8094,  // global
    ZEKB_MSG_SHOW_LOCAL_TO = 8095,  // local to %1
    ZEKB_MSG_SHOW_TOP_LEVEL = 8096,  // top level
    ZEKB_MSG_SHOW_PERMANENT = 8097,  // permanent
    ZEKB_MSG_SHOW_ARGUMENT_OF = 8154,  // argument of %1
    ZEKB_MSG_TRACE_RULE = 8100,
    ZEKB_MSG_TRACE_PROCEDURE = 8101,
    ZEKB_MSG_TRACE_EXIT = 8102,
    ZEKB_MSG_SHOW_INT_CACHE = 8103,
    ZEKB_MSG_LOADING = 8107,  // Loading rules %1 from %2.
    ZEKB_MSG_DEBUG_CURRENT_BUFFER = 8108,
    ZEKB_MSG_NOT_RELEASABLE = 8120,
    ZEKB_MSG_COMMAND_STATUS = 8121,  // Command %1 ended with exit status %2.
    ZEKB_MSG_RESTRICTED = 8122,  // %1 is not allowed in restricted mode.
    ZEKB_MSG_OUTPUT_MODE = 8123,  // Output file mode %1 is not allowed: use "w" or "a".
    ZEKB_MSG_NOT_ASSIGNABLE = 8124,  // Only a variable can be assigned to or changed in place (line %1).
    ZEKB_MSG_NESTING = 8125,  // EXECUTE, EXECUTE_FILE and *name may nest at most %1 levels deep.
    ZEKB_MSG_BUDGET = 8126,  // The run has used up its budget of %1 statements or %2 milliseconds.
    ZEKB_MSG_LEFT_OUT = 8127,  // The binary rule file leaves out %1 PRINT, DEBUG, LOAD_BUFFER and UNLOAD_BUFFER ...
    ZEKB_MSG_BINARY_VERSION = 8128,  // %1 is a binary rule file of version %2: this engine reads versions %3 ...
    ZEKB_MSG_SOURCE_AS_BINARY = 8129,  // %1 is rule source, not a binary rule file: set kb_activate_style ...
    ZEKB_MSG_DEBUG_LINE_RANGE = 8130,  // Buffer %1 has %2 lines: no breakpoint can be set at line %3.
    ZEKB_MSG_DEBUG_BINARY_RULE = 8131,  // Rule %1 was loaded from a binary rule file ...
    ZEKB_MSG_DEBUG_BREAK_MOVED = 8152,  // No statement begins at line %2 of buffer %1: the breakpoint is set ...
    ZEKB_MSG_DEBUG_NO_STATEMENT = 8153,  // No statement begins at line %2 of buffer %1 or after it ...
    ZEKB_MSG_RESERVED_NAME = 8151,  // %1 is a word of the rule language: it cannot name a variable (in %2) ...
    ZEKB_MSG_FAILURE_IN_RULE = 8155,  // The failure above arose in rule or procedure %1.
    ZEKB_MSG_INCLUDE_NOT_READ = 8150,  // %1, line %2: %3 is not read: loading rules takes only definitions ...
};

// The message ids the implementation file generator names; the texts are in
// model/schema/text/us/schema.txt.
#pragma once

enum : long {
    ZEIM_MSG_INDEX_FILE = 23075,  // Index changes of database %1
    ZEIM_MSG_PARAM_FILE_INITIAL = 23076,  // Initial parameters of instance %1
    ZEIM_MSG_PARAM_FILE = 23077,  // Parameter changes of instance %1
    ZEIM_MSG_TABLESPACE_FILE = 23078,  // Tablespace changes of database %1
    ZEIM_MSG_USER_FILE = 23079,  // Database user changes of database %1
    ZEIM_MSG_PLANNING = 23230,  // Planning the implementation files ...
    ZEIM_MSG_BAD_FILE_NAME = 10251,  // The file name %1 could leave the output directory: it is not written.
    ZEIM_MSG_FILE_KEPT = 10252,  // The file %1 exists and is kept: it is not written.
    ZEIM_MSG_NOT_A_FILE = 10254,  // %1 is not a regular file (a link, a directory or a device): ... not written.
};

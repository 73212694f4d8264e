// Return codes and external data types of the CVN73 database call interface.
//
// Every call of the interface returns 0 on success or one of the codes below
// (the same numbers the Corvan client library uses, so callers written for it
// interpret them unchanged). CVN_ErrorText gives the standard text of a code.
// This header has no dependencies so that any layer can use the numbers.
#pragma once

#include <cstddef>

enum CVN_ReturnCode : int {
    CVN_OK = 0,
    CVN_UNIQUE_VIOLATED = 1,  // unique constraint violated
    CVN_BUSY = 54,  // resource busy: another window or program is writing (holds the write lock)
    CVN_INTERNAL = 600,  // internal error of the engine (I/O, corruption, memory)
    CVN_INVALID_SQL = 900,  // statement text not understood
    CVN_INVALID_IDENTIFIER = 904,  // unknown column
    CVN_NO_SUCH_TABLE = 942,  // table or view does not exist
    CVN_NO_SUCH_CLUSTER = 943,  // cluster does not exist (or another number of key columns)
    CVN_CLUSTER_NOT_EMPTY = 951,  // DROP CLUSTER of a cluster that holds tables
    CVN_NO_SUCH_TABLESPACE = 959,  // tablespace does not exist
    CVN_NAME_IN_USE = 955,  // name already used by an existing object
    CVN_INCONSISTENT_TYPES = 932,  // e.g. a number minus a date
    CVN_DATE_PLUS_DATE = 975,  // date + date
    CVN_FETCH_OUT_OF_SEQUENCE = 1002,
    CVN_NOT_IN_SELECT_LIST = 1007,  // describe or define past the last column
    CVN_NOT_ALL_BOUND = 1008,  // a placeholder of the statement has no bound value
    CVN_NOT_LOGGED_ON = 1012,
    CVN_CANCELLED = 1013,  // the user cancelled the running call
    CVN_LOGON_DENIED = 1017,  // wrong user name or password
    CVN_PRIVILEGES = 1031,  // write refused (read-only database or protected table)
    CVN_NOT_AVAILABLE = 1034,  // the service or its database cannot be reached
    CVN_BAD_VARIABLE = 1036,  // placeholder number not in the statement, or bad bind
    CVN_PARAMETER_FILE = 1078,  // a parameter file's line is no "name = value" of a known parameter
    CVN_NO_SUCH_SAVEPOINT = 1086,  // ROLLBACK TO a savepoint the transaction does not have
    CVN_NULL_NOT_ALLOWED = 1400,
    CVN_INVALID_PRIVILEGE = 990,  // GRANT/REVOKE of a privilege that does not exist (or not on objects)
    CVN_NO_SUCH_GRANTEE = 1917,  // GRANT to a user or role that does not exist
    CVN_NO_SUCH_USER = 1918,  // user does not exist
    CVN_NO_SUCH_ROLE = 1919,  // role does not exist
    CVN_ROLE_EXISTS = 1921,  // role name conflicts with another user or role name
    CVN_NOT_GRANTED = 1927,  // REVOKE of a privilege on an object that was not granted
    CVN_ROLE_NOT_GRANTED = 1951,  // REVOKE of a role that was not granted
    CVN_PRIVILEGE_NOT_GRANTED = 1952,  // REVOKE of a system privilege that was not granted
    CVN_CIRCULAR_ROLE_GRANT = 1934,  // GRANT of a role to itself or to a role it is granted to
    CVN_REVOKE_BY_COLUMN = 1750,  // REVOKE with a column list (column privileges go with the whole table's)
    CVN_USER_EXISTS = 1920,  // user name conflicts with another user
    CVN_CASCADE_NEEDED = 1922,  // DROP USER of a user who owns objects, without CASCADE
    CVN_NO_SUCH_PUBLIC_SYNONYM = 1432,  // public synonym to be dropped does not exist
    CVN_NO_SUCH_SYNONYM = 1434,  // private synonym to be dropped does not exist
    CVN_NO_SUCH_ROLLBACK_SEGMENT = 1534,
    CVN_ROLLBACK_SEGMENT_EXISTS = 1535,
    CVN_FILE_IN_USE = 1537,  // the data file is part of the database already
    CVN_TABLESPACE_EXISTS = 1543,
    CVN_ROLLBACK_SEGMENT_ONLINE = 1545,  // DROP of an online rollback segment
    CVN_TABLESPACE_NOT_EMPTY = 1549,  // DROP TABLESPACE without INCLUDING CONTENTS of one that holds segments
    CVN_NO_DATA = 1403,  // no (more) rows
    CVN_NULL_FETCHED = 1405,  // column code of a fetched NULL (not a failure: the fetch returns 0)
    CVN_MODIFY_NOT_EMPTY = 1439,  // ALTER TABLE MODIFY of a column's type: the column holds values
    CVN_MODIFY_PRECISION = 1440,  // ALTER TABLE MODIFY to a smaller precision or scale: values there
    CVN_MODIFY_LENGTH = 1441,  // ALTER TABLE MODIFY to a shorter length: a value is too long
    CVN_TRUNCATED = 1406,  // column value truncated into the define buffer
    CVN_INVALID_ROWID = 1410,
    CVN_TOO_MANY_ROWS = 1422,  // SELECT ... INTO of a block found more than one row
    CVN_CONNECT_BY_LOOP = 1436,
    CVN_OVERFLOW = 1455,  // value does not fit the define's integer type
    CVN_INVALID_NUMBER = 1722,
    CVN_BAD_DATE = 1861,  // text does not match the date mask
    CVN_DATE_CONFLICT = 1835,  // fields of a date's text name different days (J, DDD, a weekday, Y/M/D)
    CVN_DAY_OF_YEAR_RANGE = 1848,  // a day of the year (DDD) past the days of its year
    CVN_JULIAN_RANGE = 1854,  // a Julian day number (J) outside the dates 0001-01-01 to 9999-12-31
    CVN_NO_SUCH_LINK = 2019,  // database link not defined or cannot be opened
    CVN_NO_SUCH_SEQUENCE = 2289,
    CVN_CHECK_VIOLATED = 2290,
    CVN_PARENT_KEY_NOT_FOUND = 2291,
    CVN_CHILD_RECORD_FOUND = 2292,
    CVN_INDEX_ENFORCES_KEY = 2429,  // DROP INDEX of an index a primary or unique key uses
    CVN_CANNOT_VALIDATE = 2293,  // a constraint added to a table that existing rows violate
    CVN_CURRVAL_NOT_DEFINED = 8002,
};

// External data types of binds and defines.
enum CVN_ExternalType : int {
    CVN_EXT_CHAR = 1,  // text of exactly the given length, no terminator
    CVN_EXT_INTEGER = 3,  // signed integer of 1, 2, 4 or 8 bytes
    CVN_EXT_FLOAT = 4,  // float (4 bytes) or double (8 bytes)
    CVN_EXT_STRING = 5,  // zero-terminated text; the length counts the terminator
    CVN_EXT_LONG = 8,  // bytes of a LONG value, exactly the given length (no terminator, no conversion)
    CVN_EXT_ROWID = 11,  // 16-byte row id record
    CVN_EXT_DATE = 12,  // 7-byte date
    CVN_EXT_RAW = 23,  // bytes of the given length, as CVN_EXT_LONG_RAW
    CVN_EXT_LONG_RAW = 24,  // bytes of a LONG RAW value, exactly the given length
    CVN_EXT_UNSIGNED = 68,  // unsigned integer of 1, 2, 4 or 8 bytes
    CVN_EXT_FIXED_CHAR = 96,  // text of exactly the given length, as CVN_EXT_CHAR
};

// Database types reported by CVN_Cursor::Describe.
enum CVN_DatabaseType : int {
    CVN_DB_VARCHAR = 1,
    CVN_DB_NUMBER = 2,
    CVN_DB_LONG = 8,
    CVN_DB_ROWID = 11,
    CVN_DB_DATE = 12,
    CVN_DB_RAW = 23,
    CVN_DB_LONG_RAW = 24,
    CVN_DB_CHAR = 96,
    CVN_DB_MLSLABEL = 105,
    CVN_DB_RAW_MLSLABEL = 106,
};

// Size of the row id record of external type 11.
inline constexpr std::size_t CVN_ROWID_SIZE = 16;
// Length of the text form of a row id ("%04X" x6 "." "%04X" "." "%04X").
inline constexpr std::size_t CVN_ROWID_TEXT_SIZE = 34;

// Missing values: a NULL column fetches as these (the indicator says -1).
inline constexpr long long CVN_MISSING_NUMBER = -999;
inline constexpr const char* CVN_MISSING_TEXT = "-999";

// Writes the standard text of `code` ("CVN-01403: no data found") into
// `buffer` of `size` bytes, always terminated (cut when too long). Returns the
// length of the full text. An unknown code gets a generic text with the
// number. Never fails.
std::size_t CVN_ErrorText(int code, char* buffer, std::size_t size);

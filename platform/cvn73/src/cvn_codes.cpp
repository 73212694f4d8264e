// Standard texts of the layer's return codes and the mapping of engine
// results onto them.
#include "cvn_codes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cvn_internal.h"

namespace {

// The text is a string literal, so callers keep the pointer without copying or freeing it. A code
// without a text of its own gives nullptr, which CVN_ErrorText replaces by "error" and the number.
const char* CodeText(int code)
{
    switch (code) {
    case CVN_OK: return "normal, successful completion";
    case CVN_UNIQUE_VIOLATED: return "unique constraint violated";
    case CVN_BUSY:
        return "resource busy: another window or program is writing to the database (it holds the write lock)";
    case CVN_INTERNAL: return "internal error of the database engine";
    case CVN_INVALID_SQL: return "invalid SQL statement";
    case CVN_INVALID_IDENTIFIER: return "invalid column name";
    case CVN_NO_SUCH_TABLE: return "table or view does not exist";
    case CVN_NAME_IN_USE: return "name is already used by an existing object";
    case CVN_NO_SUCH_CLUSTER: return "cluster does not exist";
    case CVN_CLUSTER_NOT_EMPTY: return "cluster not empty";
    case CVN_NO_SUCH_TABLESPACE: return "tablespace does not exist";
    case CVN_NO_SUCH_PUBLIC_SYNONYM: return "public synonym to be dropped does not exist";
    case CVN_NO_SUCH_SYNONYM: return "private synonym to be dropped does not exist";
    case CVN_NO_SUCH_ROLLBACK_SEGMENT: return "rollback segment does not exist";
    case CVN_ROLLBACK_SEGMENT_EXISTS: return "rollback segment already exists";
    case CVN_FILE_IN_USE: return "cannot add data file - file already part of database";
    case CVN_TABLESPACE_EXISTS: return "tablespace already exists";
    case CVN_ROLLBACK_SEGMENT_ONLINE: return "rollback segment is online: take it offline first";
    case CVN_TABLESPACE_NOT_EMPTY: return "tablespace not empty, use INCLUDING CONTENTS option";
    case CVN_INCONSISTENT_TYPES: return "inconsistent datatypes";
    case CVN_DATE_PLUS_DATE: return "date + date not allowed";
    case CVN_FETCH_OUT_OF_SEQUENCE: return "fetch out of sequence";
    case CVN_NOT_IN_SELECT_LIST: return "variable not in select list";
    case CVN_NOT_ALL_BOUND: return "not all variables bound";
    case CVN_NOT_LOGGED_ON: return "not logged on";
    case CVN_CANCELLED: return "user requested cancel of current operation";
    case CVN_LOGON_DENIED: return "invalid username/password; logon denied";
    case CVN_PRIVILEGES: return "insufficient privileges";
    case CVN_NOT_AVAILABLE: return "database not available";
    case CVN_BAD_VARIABLE: return "illegal variable name/number";
    case CVN_INVALID_PRIVILEGE: return "missing or invalid privilege";
    case CVN_NO_SUCH_GRANTEE: return "user or role does not exist";
    case CVN_NO_SUCH_USER: return "user does not exist";
    case CVN_NO_SUCH_ROLE: return "role does not exist";
    case CVN_ROLE_EXISTS: return "role name conflicts with another user or role name";
    case CVN_NOT_GRANTED: return "cannot REVOKE privileges you did not grant";
    case CVN_ROLE_NOT_GRANTED: return "role not granted to the user or role";
    case CVN_PRIVILEGE_NOT_GRANTED: return "system privileges not granted to the user or role";
    case CVN_CIRCULAR_ROLE_GRANT: return "circular role grant detected";
    case CVN_REVOKE_BY_COLUMN: return "UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column";
    case CVN_USER_EXISTS: return "user name conflicts with another user or role name";
    case CVN_CASCADE_NEEDED: return "CASCADE must be specified to drop the user";
    case CVN_PARAMETER_FILE: return "failure in processing system parameters";
    case CVN_NO_SUCH_SAVEPOINT: return "savepoint never established";
    case CVN_NULL_NOT_ALLOWED: return "cannot insert NULL";
    case CVN_NO_DATA: return "no data found";
    case CVN_TOO_MANY_ROWS: return "exact fetch returns more than requested number of rows";
    case CVN_NULL_FETCHED: return "fetched column value is NULL";
    case CVN_MODIFY_NOT_EMPTY: return "column to be modified must be empty to change datatype";
    case CVN_MODIFY_PRECISION: return "column to be modified must be empty to decrease precision or scale";
    case CVN_MODIFY_LENGTH: return "cannot decrease column length because some value is too big";
    case CVN_TRUNCATED: return "fetched column value was truncated";
    case CVN_INVALID_ROWID: return "invalid ROWID";
    case CVN_CONNECT_BY_LOOP: return "CONNECT BY loop in user data";
    case CVN_OVERFLOW: return "converting column overflows integer datatype";
    case CVN_INVALID_NUMBER: return "invalid number";
    case CVN_BAD_DATE: return "literal does not match format string";
    case CVN_DATE_CONFLICT: return "the fields of the date name different days";
    case CVN_DAY_OF_YEAR_RANGE: return "day of year must be between 1 and 365 (366 for leap year)";
    case CVN_JULIAN_RANGE: return "julian date must be between 1721426 and 5373484";
    case CVN_NO_SUCH_LINK: return "connection description for remote database not found";
    case CVN_NO_SUCH_SEQUENCE: return "sequence does not exist";
    case CVN_CHECK_VIOLATED: return "check constraint violated";
    case CVN_PARENT_KEY_NOT_FOUND: return "integrity constraint violated - parent key not found";
    case CVN_CHILD_RECORD_FOUND: return "integrity constraint violated - child record found";
    case CVN_INDEX_ENFORCES_KEY: return "cannot drop index used for enforcement of unique/primary key";
    case CVN_CANNOT_VALIDATE: return "cannot validate - constraint violated by existing rows";
    case CVN_CURRVAL_NOT_DEFINED: return "sequence CURRVAL is not yet defined in this session";
    default: return nullptr;
    }
}

// Plain substring search, case-sensitive, found anywhere in the text. A null text counts as not
// containing the part, so cvn_map_sqlite can pass its message on unchecked.
bool Contains(const char* text, const char* part)
{
    return text && std::strstr(text, part) != nullptr;
}

}  // namespace

// Writes "CVN-", the code padded with zeros to five places, and the text: a code 7 without a text
// would give "CVN-00007: error 7". The result is the length of the whole line without its
// terminator, even when the buffer took less of it; a result of `size` or more therefore means the
// line was cut.
std::size_t CVN_ErrorText(int code, char* buffer, std::size_t size)
{
    // `text` may come to point into `local`, which is why the array is declared beside it and not
    // inside the if below: it has to last until the second snprintf has read it.
    const char* text = CodeText(code);
    char local[128];
    if (!text) {
        std::snprintf(local, sizeof local, "error %d", code);
        text = local;
    }
    int n = std::snprintf(buffer, size, "CVN-%05d: %s", code, text);
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// Goes from the most specific evidence to the least: a code carried in the message, the named
// check of numeric columns, the full result code, and last the primary code with the wording of
// the message. `detail` must not be null; it is written on every path.
int cvn_map_sqlite(int rc, const char* message, std::string* detail)
{
    // The engine's message is the detail unless a branch below replaces it; a null message gives
    // an empty detail.
    detail->assign(message ? message : "");
    // Errors raised by the layer's own SQL functions carry their code.
    if (message && std::strncmp(message, "CVN-", 4) == 0) {
        // For "CVN-01722: invalid number" atoi starts after the dash, reads 1722 and stops at the
        // colon; the detail becomes what follows the colon and its blank, "invalid number".
        // Without a colon the detail is empty. A number that is not positive is no code, and the
        // mapping by `rc` below decides.
        int code = std::atoi(message + 4);
        const char* rest = std::strchr(message, ':');
        detail->assign(rest ? rest + (rest[1] == ' ' ? 2 : 1) : "");
        if (code > 0)
            return code;
    }
    // The check of a numeric column (CVN_NumberCheck): the server's invalid number.
    if (rc == SQLITE_CONSTRAINT_CHECK && Contains(message, "cvn$number")) {
        // This must come before the tests on `rc`: the primary code further down would turn the
        // same failure into CVN_CHECK_VIOLATED.
        detail->assign("invalid number");
        return CVN_INVALID_NUMBER;
    }
    // The whole value is compared here, so the kinds of constraint can be told apart only when the
    // caller passes SQLite's extended result codes. A bare SQLITE_CONSTRAINT matches none of these
    // cases and goes on to the test below.
    switch (rc) {
    case SQLITE_INTERRUPT: return CVN_CANCELLED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_BUSY_RECOVERY: return CVN_BUSY;
    case SQLITE_READONLY:
    case SQLITE_AUTH: return CVN_PRIVILEGES;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: return CVN_UNIQUE_VIOLATED;
    case SQLITE_CONSTRAINT_NOTNULL: return CVN_NULL_NOT_ALLOWED;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return CVN_PARENT_KEY_NOT_FOUND;
    case SQLITE_RANGE: return CVN_BAD_VARIABLE;
    case SQLITE_MISMATCH: return CVN_INVALID_NUMBER;
    default: break;
    }
    // SQLite keeps the primary code in the low eight bits of an extended one:
    // SQLITE_CONSTRAINT_CHECK is 275, and 275 & 0xff is 19, SQLITE_CONSTRAINT. Constraint kinds
    // not named in the switch end here.
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        return CVN_CHECK_VIOLATED;
    // SQLITE_ERROR covers many different failures, so only the wording of the message separates
    // them. The first match wins, and a message that matches nothing, such as that of a syntax
    // error, counts as an invalid statement.
    if ((rc & 0xff) == SQLITE_ERROR) {
        if (Contains(message, "no such column") || Contains(message, "ambiguous column"))
            return CVN_INVALID_IDENTIFIER;
        if (Contains(message, "no such table") || Contains(message, "no such view"))
            return CVN_NO_SUCH_TABLE;
        if (Contains(message, "already exists"))
            return CVN_NAME_IN_USE;
        if (Contains(message, "no such savepoint"))
            return CVN_NO_SUCH_SAVEPOINT;
        if (Contains(message, "not authorized") || Contains(message, "prohibited"))
            return CVN_PRIVILEGES;
        return CVN_INVALID_SQL;
    }
    if ((rc & 0xff) == SQLITE_INTERRUPT)
        return CVN_CANCELLED;
    // Catches the extended forms the switch does not list, for example SQLITE_BUSY_TIMEOUT: 773 &
    // 0xff is 5, SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return CVN_BUSY;
    if ((rc & 0xff) == SQLITE_READONLY)
        return CVN_PRIVILEGES;
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_NOTADB)
        return CVN_NOT_AVAILABLE;
    // Whatever is left, such as an I/O error, a full disk or a damaged database, is reported as
    // internal; the detail still holds the engine's own message.
    return CVN_INTERNAL;
}

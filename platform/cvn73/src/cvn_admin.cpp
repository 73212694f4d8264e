// Administration of database files: creation from a script, users and
// database links. Works on the files directly; the user and link tables are
// written only here.
#include "cvn_admin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cvn_internal.h"
#include "cvn_secret.h"

// Run in one transaction by BuildDatabase on a new file. The statements have no IF NOT EXISTS, so
// running them where one of these tables stands already fails. CVN_USER doubles as the mark of a
// database: cvn_admin_open_raw refuses a file that lacks it, so the table must keep its name.
const char* const kCvnSystemSchema =
    "CREATE TABLE CVN_USER (NAME TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL, CREATED TEXT NOT NULL);"
    "CREATE TABLE CVN_LINK (NAME TEXT PRIMARY KEY, SERVICE TEXT NOT NULL, USERNAME TEXT NOT NULL,"
    " PASSWORD TEXT NOT NULL, CREATED TEXT NOT NULL);"
    "CREATE TABLE CVN_SEQUENCE (NAME TEXT PRIMARY KEY, MIN_VALUE INTEGER, MAX_VALUE INTEGER,"
    " INCREMENT_BY INTEGER NOT NULL, CYCLE_FLAG INTEGER NOT NULL, LAST_VALUE INTEGER NOT NULL,"
    " CALLED INTEGER NOT NULL);"
    // One row per named object, one name space per owner: the object's name
    // in the engine, what an index or synonym is based on (a synonym's
    // database link), a view's text.
    "CREATE TABLE CVN_OBJECT (OWNER TEXT NOT NULL, NAME TEXT NOT NULL, TYPE TEXT NOT NULL, CREATED TEXT NOT NULL,"
    " ENGINE_NAME TEXT, BASE_OWNER TEXT, BASE_NAME TEXT, BASE_LINK TEXT, VIEW_TEXT TEXT, LAST_DDL TEXT,"
    " PRIMARY KEY (OWNER, NAME, TYPE));"
    "CREATE INDEX CVN_OBJECT_NAME ON CVN_OBJECT (NAME);"
    "CREATE INDEX CVN_OBJECT_ENGINE ON CVN_OBJECT (ENGINE_NAME);"
    "CREATE INDEX CVN_OBJECT_BASE ON CVN_OBJECT (BASE_OWNER, BASE_NAME);"
    "CREATE TABLE CVN_CONSTRAINT (OWNER TEXT NOT NULL, NAME TEXT NOT NULL, TYPE TEXT NOT NULL,"
    " TABLE_NAME TEXT NOT NULL, COLUMNS TEXT NOT NULL, CONDITION TEXT, R_OWNER TEXT, R_TABLE TEXT, R_COLUMNS TEXT,"
    " STATUS TEXT NOT NULL, CREATED TEXT NOT NULL, INDEX_NAME TEXT, PRIMARY KEY (OWNER, NAME));"
    "CREATE INDEX CVN_CONSTRAINT_TABLE ON CVN_CONSTRAINT (OWNER, TABLE_NAME);"
    "CREATE TABLE CVN_TAB_STATS (TABLE_NAME TEXT PRIMARY KEY, NUM_ROWS INTEGER, AVG_ROW_LEN INTEGER,"
    " LAST_ANALYZED TEXT);"
    "CREATE TABLE CVN_COL_STATS (TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, NUM_DISTINCT INTEGER,"
    " PRIMARY KEY (TABLE_NAME, COLUMN_NAME));"
    "CREATE TABLE CVN_IND_STATS (INDEX_NAME TEXT PRIMARY KEY, TABLE_NAME TEXT NOT NULL, DISTINCT_KEYS INTEGER);"
    "CREATE VIEW \"LINK$\" AS SELECT NAME, SERVICE AS HOST, USERNAME AS USERID, CREATED AS CTIME FROM CVN_LINK;";

// Every statement carries IF NOT EXISTS, so the text may also be run on a database that has the
// tables. The last statement has no semicolon: text appended behind it must bring its own.
const char* const kCvnEngineIndexTables =
    "CREATE TABLE IF NOT EXISTS main.CVN_ENGINE_INDEX (ENGINE_NAME TEXT PRIMARY KEY, TABLE_ENGINE_NAME TEXT NOT NULL,"
    " IS_UNIQUE INTEGER NOT NULL, ORIGIN TEXT NOT NULL, COLUMNS TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS main.CVN_ENGINE_INDEX_TABLE ON CVN_ENGINE_INDEX (TABLE_ENGINE_NAME);"
    "CREATE TABLE IF NOT EXISTS main.CVN_ENGINE_INDEX_KEY (INDEX_ENGINE_NAME TEXT NOT NULL, POSITION INTEGER NOT NULL,"
    " COLUMN_NAME TEXT, COLUMN_TYPE TEXT, DESCEND INTEGER NOT NULL, PRIMARY KEY (INDEX_ENGINE_NAME, POSITION));"
    "CREATE TABLE IF NOT EXISTS main.CVN_ENGINE_BYTES (ENGINE_NAME TEXT PRIMARY KEY, BYTES INTEGER NOT NULL)";

// Must stay equal to the CVN_CONSTRAINT definition in kCvnSystemSchema. IF NOT EXISTS leaves a
// table that is there as it is, so a column added to this text does not reach existing tables.
const char* const kCvnConstraintTable =
    "CREATE TABLE IF NOT EXISTS main.CVN_CONSTRAINT (OWNER TEXT NOT NULL, NAME TEXT NOT NULL, TYPE TEXT NOT NULL,"
    " TABLE_NAME TEXT NOT NULL, COLUMNS TEXT NOT NULL, CONDITION TEXT, R_OWNER TEXT, R_TABLE TEXT, R_COLUMNS TEXT,"
    " STATUS TEXT NOT NULL, CREATED TEXT NOT NULL, INDEX_NAME TEXT, PRIMARY KEY (OWNER, NAME))";

// The same three tables as in kCvnSystemSchema, in a form that can be repeated; a change of
// columns has to be made in both texts.
const char* const kCvnStatisticsTables =
    "CREATE TABLE IF NOT EXISTS main.CVN_TAB_STATS (TABLE_NAME TEXT PRIMARY KEY, NUM_ROWS INTEGER,"
    " AVG_ROW_LEN INTEGER, LAST_ANALYZED TEXT);"
    "CREATE TABLE IF NOT EXISTS main.CVN_COL_STATS (TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL,"
    " NUM_DISTINCT INTEGER, PRIMARY KEY (TABLE_NAME, COLUMN_NAME));"
    "CREATE TABLE IF NOT EXISTS main.CVN_IND_STATS (INDEX_NAME TEXT PRIMARY KEY, TABLE_NAME TEXT NOT NULL,"
    " DISTINCT_KEYS INTEGER)";

// The roles every database has.
#define CVN_BUILT_IN_ROLES "'CONNECT', 'RESOURCE', 'DBA', 'EXP_FULL_DATABASE', 'IMP_FULL_DATABASE'"

// Order matters inside the text: each table precedes its indexes, and CVN_ROLE precedes the INSERT
// that fills it. INSERT OR IGNORE lets the text run again without duplicate roles and without
// touching a role row that exists. CVN_PRIV uses '' rather than NULL for owner and table of system
// privileges, because SQLite treats NULLs in a key as distinct and would then accept the same
// grant twice.
const char* const kCvnStorageTables =
    "CREATE TABLE IF NOT EXISTS main.CVN_TABLESPACE (NAME TEXT PRIMARY KEY, INITIAL_EXTENT INTEGER,"
    " NEXT_EXTENT INTEGER, MIN_EXTENTS INTEGER, MAX_EXTENTS INTEGER, PCT_INCREASE INTEGER, STATUS TEXT NOT NULL,"
    " CONTENTS TEXT NOT NULL, CREATED TEXT);"
    "CREATE TABLE IF NOT EXISTS main.CVN_DATA_FILE (FILE_NAME TEXT PRIMARY KEY, FILE_ID INTEGER NOT NULL,"
    " TABLESPACE_NAME TEXT NOT NULL, BYTES INTEGER NOT NULL, STATUS TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS main.CVN_DATA_FILE_TS ON CVN_DATA_FILE (TABLESPACE_NAME);"
    "CREATE TABLE IF NOT EXISTS main.CVN_ROLLBACK_SEG (NAME TEXT PRIMARY KEY, OWNER TEXT NOT NULL,"
    " TABLESPACE_NAME TEXT, SEGMENT_ID INTEGER, INITIAL_EXTENT INTEGER, NEXT_EXTENT INTEGER, MIN_EXTENTS INTEGER,"
    " MAX_EXTENTS INTEGER, PCT_INCREASE INTEGER, OPTIMAL INTEGER, STATUS TEXT NOT NULL);"
    // Physical attributes of tables, indexes and clusters (NULL: the
    // default), a table's cluster and its cluster columns (a JSON array in
    // the order of the cluster's key).
    "CREATE TABLE IF NOT EXISTS main.CVN_STORAGE (OWNER TEXT NOT NULL, SEGMENT_NAME TEXT NOT NULL,"
    " TABLESPACE_NAME TEXT, PCT_FREE INTEGER, PCT_USED INTEGER, INI_TRANS INTEGER, MAX_TRANS INTEGER,"
    " INITIAL_EXTENT INTEGER, NEXT_EXTENT INTEGER, MIN_EXTENTS INTEGER, MAX_EXTENTS INTEGER, PCT_INCREASE INTEGER,"
    " FREELISTS INTEGER, FREELIST_GROUPS INTEGER, DEGREE INTEGER, INSTANCES INTEGER, CLUSTER_NAME TEXT,"
    " CLUSTER_COLUMNS TEXT, PRIMARY KEY (OWNER, SEGMENT_NAME));"
    "CREATE INDEX IF NOT EXISTS main.CVN_STORAGE_TS ON CVN_STORAGE (TABLESPACE_NAME);"
    // Clusters: the key's columns are those of the cluster's engine table.
    "CREATE TABLE IF NOT EXISTS main.CVN_CLUSTER (OWNER TEXT NOT NULL, NAME TEXT NOT NULL, KEY_SIZE INTEGER,"
    " CLUSTER_TYPE TEXT NOT NULL, FUNCTION TEXT, HASHKEYS INTEGER, HASH_EXPRESSION TEXT,"
    " PRIMARY KEY (OWNER, NAME));"
    // Users' attributes (the log-on users are CVN_USER) and quotas.
    "CREATE TABLE IF NOT EXISTS main.CVN_USER_ATTR (NAME TEXT PRIMARY KEY, USER_ID INTEGER NOT NULL,"
    " DEFAULT_TABLESPACE TEXT NOT NULL, TEMPORARY_TABLESPACE TEXT NOT NULL, CREATED TEXT);"
    "CREATE TABLE IF NOT EXISTS main.CVN_TS_QUOTA (USERNAME TEXT NOT NULL, TABLESPACE_NAME TEXT NOT NULL,"
    " BYTES INTEGER NOT NULL, MAX_BYTES INTEGER NOT NULL, PRIMARY KEY (USERNAME, TABLESPACE_NAME));"
    // Roles and the privileges granted (KIND 'S' system, 'R' role, 'T' on the
    // object OWNER.TABLE_NAME; both '' for the others).
    "CREATE TABLE IF NOT EXISTS main.CVN_ROLE (NAME TEXT PRIMARY KEY, PASSWORD_REQUIRED TEXT NOT NULL);"
    "INSERT OR IGNORE INTO main.CVN_ROLE (NAME, PASSWORD_REQUIRED) SELECT value, 'NO' FROM "
    "json_each(json_array(" CVN_BUILT_IN_ROLES "));"
    "CREATE TABLE IF NOT EXISTS main.CVN_PRIV (GRANTEE TEXT NOT NULL, KIND TEXT NOT NULL, PRIVILEGE TEXT NOT NULL,"
    " OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, GRANTOR TEXT NOT NULL, WITH_OPTION TEXT NOT NULL,"
    " PRIMARY KEY (GRANTEE, KIND, PRIVILEGE, OWNER, TABLE_NAME));"
    "CREATE INDEX IF NOT EXISTS main.CVN_PRIV_OBJECT ON CVN_PRIV (OWNER, TABLE_NAME);"
    // Privileges granted on some columns of a table (INSERT, UPDATE, REFERENCES).
    "CREATE TABLE IF NOT EXISTS main.CVN_COL_PRIV (GRANTEE TEXT NOT NULL, PRIVILEGE TEXT NOT NULL, OWNER TEXT NOT NULL,"
    " TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, GRANTOR TEXT NOT NULL, GRANTABLE TEXT NOT NULL,"
    " PRIMARY KEY (GRANTEE, PRIVILEGE, OWNER, TABLE_NAME, COLUMN_NAME));"
    "CREATE INDEX IF NOT EXISTS main.CVN_COL_PRIV_OBJECT ON CVN_COL_PRIV (OWNER, TABLE_NAME)";

// Quoted names separated by commas, without parentheses, so SQL text can place them inside IN
// (...) or an argument list.
const char* const kCvnBuiltInRoles = CVN_BUILT_IN_ROLES;

// Opens a log-on object on a database file without a password check, for
// the administrator, who can read and write the file anyway.
int cvn_admin_open(CVN_Logon& logon, const std::string& path, std::string_view schema)
{
    CVN_Logon::Impl& L = *logon.m_impl;
    // The identity below is set only once the file is open; on failure the code goes back and the
    // log-on has no user or schema from this call.
    if (int code = L.OpenFile(path, true))
        return code;
    // User and schema are the same name in upper case, so names without an owner in a script
    // belong to that schema.
    L.user = cvn_upper(schema);
    L.schema = L.user;
    L.service = "ADMIN";
    L.count_space_on_log_off = true;
    return CVN_OK;
}

// `rc` is the outcome of looking for CVN_USER in the schema. SQLITE_DONE means a readable SQLite
// file without that table, SQLITE_NOTADB a file of another kind; both get the same message. Any
// other code, such as a lock or an I/O error, says nothing about the file's kind, so the engine's
// reason is shown instead.
std::string cvn_not_opened(const std::string& named, int rc, const char* reason)
{
    // Extended result codes keep the primary code in their low byte, hence the mask before the
    // comparison.
    if (rc == SQLITE_DONE || (rc & 0xff) == SQLITE_NOTADB)
        return named + " is not a Corvan database";
    return "cannot open " + named + ": " + reason;
}

std::string cvn_database_file_missing(const std::string& path, int err)
{
    // ENOTDIR means that a part of the path before the last is not a directory, so the file cannot
    // exist there either. Errors such as EACCES leave open whether it exists, and the text then
    // only says it cannot be reached.
    return err == ENOENT || err == ENOTDIR ? "database file " + path + " does not exist"
                                           : "cannot reach database file " + path + ": " + std::strerror(err);
}

// Opens the file in four steps: stat, file type, engine open, and a query for CVN_USER. On success
// the caller owns *db and closes it with sqlite3_close_v2. When the first two steps fail *db is
// not touched, so callers start with a null pointer; the later failures close the handle and set
// it to null.
int cvn_admin_open_raw(const std::string& path, bool read_only, sqlite3** db, std::string* error)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0) {
        *error = cvn_database_file_missing(path, errno);
        return CVN_NOT_AVAILABLE;
    }
    // A FIFO would keep the engine waiting for a writer when it reads the
    // file's header; a device or a directory is no database either.
    if (!S_ISREG(st.st_mode)) {
        *error = "database file " + path + " is not a regular file";
        return CVN_NOT_AVAILABLE;
    }
    // SQLITE_OPEN_CREATE is left out on purpose: a file that vanishes after the stat gives an
    // error, not a new empty database. SQLITE_OPEN_NOMUTEX means that one connection must not be
    // used by two threads at the same time.
    int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), db, flags, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path;
        // SQLite usually hands out a handle even when the open fails, and it has to be closed all
        // the same; closing a null handle does nothing.
        sqlite3_close_v2(*db);
        *db = nullptr;
        return CVN_NOT_AVAILABLE;
    }
    // Results now carry their detail in the higher bits. A duplicate primary key, for example,
    // gives 1555 (6 * 256 + 19) instead of the plain SQLITE_CONSTRAINT, 19.
    sqlite3_extended_result_codes(*db, 1);
    // A statement that meets another connection's lock retries for up to 30 seconds before it
    // fails as busy.
    sqlite3_busy_timeout(*db, 30000);
    if (!read_only)
        cvn_apply_no_sync(*db);
    sqlite3_stmt* st2 = nullptr;
    // Opening does not read the file's content; this query is the first to do so. A file that is
    // no SQLite database therefore shows up here and not at sqlite3_open_v2.
    int rc = sqlite3_prepare_v2(*db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'CVN_USER'", -1, &st2,
                                nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st2);
    sqlite3_finalize(st2);
    if (rc != SQLITE_ROW) {
        *error = cvn_not_opened(path, rc, sqlite3_errmsg(*db));
        sqlite3_close_v2(*db);
        *db = nullptr;
        return CVN_NOT_AVAILABLE;
    }
    return CVN_OK;
}

// Takes the rights of group and others from the database and from its log and journal files, which
// hold copies of its pages. Stops at the first file it cannot change, so a caller about to store a
// password hash can give up before writing it.
int cvn_keep_owner_only(const std::string& path, std::string* error)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat st { };
        // A side file that does not exist is normal and is skipped, as is a file that is
        // owner-only already; no chmod is tried on those.
        if (stat(file.c_str(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            continue;
        // Masking with S_IRWXU keeps the owner's own rights and adds none: 0644 becomes 0600, and
        // 0444 becomes 0400. chmod fails for a caller who neither owns the file nor is privileged.
        if (chmod(file.c_str(), st.st_mode & S_IRWXU) != 0) {
            *error = "database file " + file +
                " can be read by other users and cannot be made owner-only: " + std::strerror(errno);
            return CVN_NOT_AVAILABLE;
        }
    }
    return CVN_OK;
}

namespace {

int OpenRaw(const std::string& path, bool read_only, sqlite3** db, std::string* error)
{
    return cvn_admin_open_raw(path, read_only, db, error);
}

// Runs one statement with up to four text parameters; returns the number of
// changed rows in *changes.
int Run(sqlite3* db, const char* sql, std::initializer_list<std::string_view> params, std::string* error,
        long long* changes = nullptr)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int k = 1;
    // Parameters are bound in list order, the first to ?1. After a failed prepare or bind the
    // remaining ones are passed over and the first error code is kept.
    for (std::string_view p : params)
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(st, k++, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        // Just one step is made, so the statement must return no rows: SQLITE_ROW is not turned
        // into SQLITE_OK and would be reported as an error.
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    // SQLite's count belongs to the last INSERT, UPDATE or DELETE completed on the connection, so
    // it describes this statement only when the result is CVN_OK.
    if (changes)
        *changes = sqlite3_changes64(db);
    if (rc != SQLITE_OK)
        return cvn_map_sqlite(rc, sqlite3_errmsg(db), error);
    return CVN_OK;
}

// Opens the database at path for writing and runs one statement that must
// change a row; when it changes none, sets *error to missing and returns
// missing_code. A statement that writes a password hash makes the database
// owner-only first (cvn_keep_owner_only).
int RunOnOne(const std::string& path, const char* sql, std::initializer_list<std::string_view> params,
             const std::string& missing, int missing_code, std::string* error, bool writes_hash = false)
{
    sqlite3* db = nullptr;
    if (int code = OpenRaw(path, false, &db, error))
        return code;
    long long changes = 0;
    // The rights are narrowed before the statement runs. If that fails the statement is not run,
    // and no new hash enters a file that other users can read.
    int code = writes_hash ? cvn_keep_owner_only(path, error) : CVN_OK;
    if (code == CVN_OK)
        code = Run(db, sql, params, error, &changes);
    sqlite3_close_v2(db);
    // SQLite counts a matched row as changed even when it gets the value it had, so zero here
    // means that the WHERE clause found no row.
    if (code == CVN_OK && changes == 0) {
        *error = missing;
        return missing_code;
    }
    return code;
}

// An empty result means the name is fine. Callers assign the result to *error and test it in the
// same expression, so a valid name also clears an earlier message.
std::string CheckName(std::string_view name, const char* what)
{
    if (CVN_IsIdentifier(name))
        return "";
    return std::string("a ") + what + " name is a letter followed by letters, digits, _ $ # (at most 30)";
}

// A database link's name: identifiers joined by dots (a name and its
// domain), at most 128 characters.
std::string CheckLinkName(std::string_view name)
{
    bool ok = !name.empty() && name.size() <= 128;
    // Each round checks the part between `b` and the next dot, or the end of the name. For
    // "hq.world" these are [0, 2) and [3, 8). Doubled or trailing dots hand CVN_IsIdentifier an
    // empty part.
    for (std::size_t b = 0; ok;) {
        const std::size_t dot = std::min(name.find('.', b), name.size());
        ok = CVN_IsIdentifier(name.substr(b, dot - b));
        if (dot == name.size())
            break;
        // The dot found lies before the end, so `b` is at most the name's size, which substr still
        // accepts as a start.
        b = dot + 1;
    }
    return ok ? "" : "a link name is a name with an optional domain (name.domain...), at most 128 characters";
}

// Checks a user name and a new password and puts the password's hash into
// *hash; returns CVN_OK, or the code with the reason in *error.
int CheckAndHash(std::string_view user, std::string_view password, std::string* hash, std::string* error)
{
    // The cheap checks come first, so the deliberately slow password hash is computed only for
    // input that is otherwise acceptable.
    if (!(*error = CheckName(user, "user")).empty())
        return CVN_INVALID_SQL;
    if (password.empty()) {
        *error = "the password must not be empty";
        return CVN_INVALID_SQL;
    }
    if (CVN_HashPassword(password, hash) != CVN_OK) {
        *error = "cannot hash the password";
        return CVN_INTERNAL;
    }
    return CVN_OK;
}

// Runs each statement with a cursor of its own and commits it before the next. If the third
// statement fails, the first two stay in the database. BuildDatabase's caller discards the whole
// file in that case, while CVN_RunScript leaves the earlier statements in force.
int ExecuteScript(CVN_Logon& logon, std::string_view script, std::string* error)
{
    for (const CVN_ScriptStatement& s : CVN_SplitScript(script)) {
        CVN_Cursor cursor;
        int code = cursor.Open(logon);
        if (code == CVN_OK)
            code = cursor.Parse(s.text);
        if (code == CVN_OK)
            code = cursor.Execute();
        // A query's rows are read to the end and dropped, so that an error raised while computing
        // a later row is noticed too. The loop is left by a nonzero code, and statements without
        // columns never enter it.
        while (code == CVN_OK && cursor.ColumnCount() > 0)
            code = cursor.Fetch();
        // CVN_NO_DATA is the regular end of the rows and must not stop the script.
        if (code == CVN_NO_DATA)
            code = CVN_OK;
        if (code == CVN_OK)
            code = logon.Commit();
        // The line number is that of the statement's start in the script. The text is fetched
        // before the rollback, which is a further call on the same log-on.
        if (code != CVN_OK) {
            *error = "line " + std::to_string(s.line) + ": " + logon.ErrorText(code);
            logon.Rollback();
            return code;
        }
    }
    return CVN_OK;
}

// Makes the system tables in the empty file `file` and runs `script` on it;
// every connection to it is closed again on return. The file is private
// until it is complete, so its commits do not wait for the disk: the caller
// flushes it once at the end.
int BuildDatabase(const std::string& file, std::string_view script, std::string_view schema, std::string* error)
{
    // As the first local it is destroyed last, so it still covers the destruction of `logon`
    // below.
    CvnNoSyncScope no_sync;
    sqlite3* db = nullptr;
    // The file must exist already, since no create flag is given; SQLite takes a file of zero
    // length for an empty database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = "cannot create " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return CVN_NOT_AVAILABLE;
    }
    cvn_apply_no_sync(db);
    char* msg = nullptr;
    // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
    // transaction. The mode is stored in the file, so later connections use it too.
    int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN;", nullptr, nullptr, &msg);
    // This text already makes the constraint and statistics tables, so only the storage and engine
    // index texts follow. A failure skips the remaining steps and the COMMIT, and closing the
    // connection then rolls everything back.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kCvnSystemSchema, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kCvnStorageTables, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kCvnEngineIndexTables, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &msg);
    int code = CVN_OK;
    if (rc != SQLITE_OK)
        code = cvn_map_sqlite(rc, msg, error);
    // `msg` is released only after cvn_map_sqlite has used it; sqlite3_free accepts null when no
    // error occurred.
    sqlite3_free(msg);
    sqlite3_close_v2(db);
    if (code != CVN_OK)
        return code;
    // The log-on comes after the commit and close above, so it finds a file that already has its
    // system tables.
    CVN_Logon logon;
    code = cvn_admin_open(logon, file, schema);
    if (code != CVN_OK) {
        *error = logon.ErrorText(code);
        return code;
    }
    return ExecuteScript(logon, script, error);
}

// Writes the finished file to disk before it takes its name, so that the
// name never leads to a database the disk holds only in part.
int FlushFile(const std::string& file, const std::string& path, std::string* error)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // fsync works on the file, not on what this descriptor wrote, so a descriptor opened for
    // reading is enough to flush the pages written earlier by the engine.
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    // errno is saved because close may overwrite it; the value is used only when the open or the
    // fsync failed.
    const int reason = errno;
    if (fd >= 0)
        ::close(fd);
    if (ok)
        return CVN_OK;
    *error = "cannot create " + path + ": " + std::strerror(reason);
    return CVN_NOT_AVAILABLE;
}

}  // namespace

// Checks the name, builds the database under a temporary name, flushes it, links it to `path`, and
// removes the temporary name. On any failure `path` is not created by this call.
int CVN_CreateDatabase(const std::string& path, std::string_view script, std::string_view schema, std::string* error)
{
    if (!CVN_IsIdentifier(schema)) {
        *error = CheckName(schema, "schema");
        return CVN_INVALID_SQL;
    }
    struct stat st { };
    // An early answer for the common case, before the work of building. Another process may still
    // create the file afterwards; the link below settles that.
    if (stat(path.c_str(), &st) == 0) {
        *error = "file " + path + " exists already";
        return CVN_NAME_IN_USE;
    }
    // The database is built in a private file beside the target and takes
    // the target's name only when complete: a creation that is killed half-way
    // leaves no database that would be taken for a whole one.
    std::string temp = path + ".XXXXXX";
    // mkostemp writes the chosen name over the XXXXXX, so `temp` names the real file from here on.
    // It lies in the target's directory because a hard link cannot cross file systems.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return CVN_NOT_AVAILABLE;
    }
    // mkostemp makes the file owner-only whatever the umask, and the engine
    // gives its journal and log files the database's mode: a database holds
    // its users' password hashes (and, as a repository, all it collected).
    close(fd);
    // All connections must be closed when this returns: SQLite copies the -wal file into the
    // database when the last one closes, and the flush and the link below handle the main file
    // alone.
    int code = BuildDatabase(temp, script, schema, error);
    if (code == CVN_OK)
        code = FlushFile(temp, path, error);
    // Unlike rename, link does not replace an existing file. Of two processes creating the same
    // path one gets EEXIST, reported as CVN_NAME_IN_USE, and the other's database is untouched.
    if (code == CVN_OK && link(temp.c_str(), path.c_str()) != 0) {
        code = errno == EEXIST ? CVN_NAME_IN_USE : CVN_NOT_AVAILABLE;
        *error = errno == EEXIST ? "file " + path + " exists already"
                                 : "cannot create " + path + ": " + std::strerror(errno);
    }
    // After a successful link this takes away one of the file's two names and the data stays under
    // `path`; after a failure it deletes the unfinished build. Side files that do not exist make
    // remove fail without consequence.
    std::remove(temp.c_str());
    std::remove((temp + "-wal").c_str());
    std::remove((temp + "-shm").c_str());
    return code;
}

// Works on the existing file itself, not on a copy, so statements committed before a failing one
// remain.
int CVN_RunScript(const std::string& path, std::string_view script, std::string_view schema, std::string* error)
{
    if (!CVN_IsIdentifier(schema)) {
        *error = CheckName(schema, "schema");
        return CVN_INVALID_SQL;
    }
    CVN_Logon logon;
    int code = cvn_admin_open(logon, path, schema);
    if (code != CVN_OK) {
        *error = logon.ErrorText(code);
        return code;
    }
    return ExecuteScript(logon, script, error);
}

namespace {

std::string_view Trimmed(std::string_view s)
{
    // The cast is needed because isspace is undefined for negative values, which bytes of UTF-8
    // text have where char is signed. A carriage return counts as space, so lines ending in CR LF
    // work.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The line without its comment: "#" outside a quoted value starts one.
std::string_view WithoutComment(std::string_view line)
{
    // `quote` holds the open quote character, or 0 outside quotes. The line a = '#1' # note is cut
    // at the second #, since the first lies inside quotes. The quotes remain in the result, and a
    // quote left open keeps the rest of the line.
    char quote = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (quote) {
            quote = line[k] == quote ? 0 : quote;
        } else if (line[k] == '\'' || line[k] == '"') {
            quote = line[k];
        } else if (line[k] == '#') {
            return line.substr(0, k);
        }
    }
    return line;
}

}  // namespace

// Applies all lines in one transaction: the first bad line rolls back the values set before it.
// *applied is 0 on any failure and otherwise the number of assignment lines, so a parameter set on
// two lines counts twice.
int CVN_ApplyParameterFile(const std::string& path, std::string_view text, std::string* error, int* applied)
{
    if (applied)
        *applied = 0;
    CVN_Logon logon;
    int code = cvn_admin_open(logon, path, "SYS");
    if (code != CVN_OK) {
        *error = logon.ErrorText(code);
        return code;
    }
    // Parsed once and executed again for each line with new binds. It is declared after `logon`,
    // so it is destroyed before the log-on it uses.
    CVN_Cursor update;
    code = update.Open(logon);
    if (code == CVN_OK)
        code = update.Parse("UPDATE SYS.V$PARAMETER SET VALUE = :1, ISDEFAULT = 'FALSE' WHERE lower(NAME) = lower(:2)");
    if (code != CVN_OK) {
        *error = logon.ErrorText(code);
        return code;
    }
    int line_no = 0, set = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trimmed(WithoutComment(text.substr(at, end - at)));
        at = end + 1;
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor shows it.
        ++line_no;
        if (line.empty())
            continue;
        // Only the first "=" separates: "x = a=b" gives the name x and the value a=b. With nothing
        // behind it, as in "x =", the value is an empty text and the line is still accepted.
        const std::size_t eq = line.find('=');
        const std::string name(Trimmed(line.substr(0, std::min(eq, line.size()))));
        const std::string value(eq == std::string_view::npos ? "" : Trimmed(line.substr(eq + 1)));
        // Preset for a line without "=" or without a name; otherwise the binds and Execute below
        // overwrite it. The bound lengths are size + 1 because CVN_EXT_STRING counts the
        // terminator.
        code = CVN_PARAMETER_FILE;
        if (eq == std::string_view::npos || name.empty()) {
            *error = "line " + std::to_string(line_no) + ": \"name = value\" expected";
        } else if ((code = update.Bind(1, value.c_str(), static_cast<int>(value.size() + 1), CVN_EXT_STRING)) ==
                       CVN_OK &&
                   (code = update.Bind(2, name.c_str(), static_cast<int>(name.size() + 1), CVN_EXT_STRING)) == CVN_OK &&
                   (code = update.Execute()) == CVN_OK && update.RowsProcessed() == 0) {
            // Reached when everything succeeded but no row had that name, so `code` is CVN_OK at
            // this point and has to be set to a failure.
            code = CVN_PARAMETER_FILE;
            *error = "line " + std::to_string(line_no) + ": unknown parameter " + name;
        } else if (code != CVN_OK) {
            *error = "line " + std::to_string(line_no) + ": " + logon.ErrorText(code);
        }
        if (code != CVN_OK) {
            logon.Rollback();
            return code;
        }
        ++set;
    }
    code = logon.Commit();
    if (code != CVN_OK) {
        *error = logon.ErrorText(code);
        return code;
    }
    if (applied)
        *applied = set;
    return CVN_OK;
}

namespace {

int InsertUser(const std::string& path, std::string_view user, const std::string& hash, std::string* error)
{
    sqlite3* db = nullptr;
    if (int code = OpenRaw(path, false, &db, error))
        return code;
    // Done before the INSERT, so that a database whose rights cannot be narrowed receives no hash.
    if (int code = cvn_keep_owner_only(path, error)) {
        sqlite3_close_v2(db);
        return code;
    }
    int code =
        Run(db, "INSERT INTO CVN_USER (NAME, PASSWORD_HASH, CREATED) VALUES (?1, ?2, datetime('now', 'localtime'))",
            {cvn_upper(user), hash}, error);
    sqlite3_close_v2(db);
    // NAME is the primary key, so a violated key here means that the user exists; the general code
    // is replaced by one that names the cause.
    if (code == CVN_UNIQUE_VIOLATED) {
        *error = "user " + cvn_upper(user) + " exists already";
        return CVN_NAME_IN_USE;
    }
    return code;
}

}  // namespace

int CVN_AddUser(const std::string& path, std::string_view user, std::string_view password, std::string* error)
{
    std::string hash;
    if (int code = CheckAndHash(user, password, &hash, error))
        return code;
    return InsertUser(path, user, hash, error);
}

// The password is hashed once and the same hash is stored in each database. The databases are
// handled in order and separately: when one fails, those before it keep the new user and those
// after it are not opened.
int CVN_AddUserToEach(const std::vector<std::string>& paths, std::string_view user, std::string_view password,
                      std::string* error)
{
    std::string hash;
    if (int code = CheckAndHash(user, password, &hash, error))
        return code;
    for (const std::string& path : paths) {
        if (int code = InsertUser(path, user, hash, error)) {
            // With a single database the caller knows which one failed, so the path is added only
            // when there are several.
            if (paths.size() > 1)
                *error = path + ": " + *error;
            return code;
        }
    }
    return CVN_OK;
}

int CVN_SetPassword(const std::string& path, std::string_view user, std::string_view password, std::string* error)
{
    std::string hash;
    if (int code = CheckAndHash(user, password, &hash, error))
        return code;
    // The final `true` makes RunOnOne narrow the file's rights before the new hash is written. An
    // unknown user is reported as CVN_LOGON_DENIED.
    return RunOnOne(path, "UPDATE CVN_USER SET PASSWORD_HASH = ?2 WHERE NAME = ?1", {cvn_upper(user), hash},
                    "user " + cvn_upper(user) + " does not exist", CVN_LOGON_DENIED, error, true);
}

// Deletes the row in CVN_USER alone; the statement does not address the user's objects, attributes
// or grants in the other tables.
int CVN_DropUser(const std::string& path, std::string_view user, std::string* error)
{
    if (!(*error = CheckName(user, "user")).empty())
        return CVN_INVALID_SQL;
    return RunOnOne(path, "DELETE FROM CVN_USER WHERE NAME = ?1", {cvn_upper(user)},
                    "user " + cvn_upper(user) + " does not exist", CVN_LOGON_DENIED, error);
}

int CVN_ListUsers(const std::string& path, std::vector<std::string>* users, std::string* error)
{
    sqlite3* db = nullptr;
    if (int code = OpenRaw(path, true, &db, error))
        return code;
    sqlite3_stmt* st = nullptr;
    // Cleared only after the open succeeded, so a database that cannot be opened leaves the
    // caller's list as it was.
    users->clear();
    if (sqlite3_prepare_v2(db, "SELECT NAME FROM CVN_USER ORDER BY NAME", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            users->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return CVN_OK;
}

namespace {

// Checks that `service` is a Corvan database whose user table holds `user`
// and, when `check` asks for it, that `password` is that user's (one
// password hash).
int CheckLinkUser(std::string_view service, std::string_view user, std::string_view password, CVN_LinkCheck check,
                  std::string* error)
{
    std::string target;
    if (int code = CVN_ResolveService(service, &target, error))
        return code;
    sqlite3* other = nullptr;
    // Opened for reading only: checking a link does not write to the database it leads to.
    if (int code = OpenRaw(target, true, &other, error))
        return code;
    sqlite3_stmt* st = nullptr;
    std::string hash;
    if (sqlite3_prepare_v2(other, "SELECT PASSWORD_HASH FROM CVN_USER WHERE NAME = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        std::string u = cvn_upper(user);
        sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(other);
    // The slow verification stands last and runs only when a user and a password are there and
    // `check` is Checked. An unknown user and a wrong password get the same message, so the answer
    // does not tell which it was.
    if (hash.empty() || password.empty() || (check == CVN_LinkCheck::Checked && !CVN_VerifyPassword(password, hash))) {
        *error = "service " + std::string(service) + " refuses this user name or password";
        return CVN_LOGON_DENIED;
    }
    return CVN_OK;
}

}  // namespace

int CVN_DefineLink(const std::string& path, std::string_view name, std::string_view service, std::string_view user,
                   std::string_view password, std::string* error, CVN_LinkCheck check)
{
    if (!(*error = CheckLinkName(name)).empty() || !(*error = CheckName(service, "service")).empty() ||
        !(*error = CheckName(user, "user")).empty())
        return CVN_INVALID_SQL;
    // The credentials are checked now, so that a mistyped password fails here
    // rather than at the first use of the link.
    if (int code = CheckLinkUser(service, user, password, check, error))
        return code;
    // Sealed and not hashed, because the link needs the clear password again to log on. Sealing
    // comes before the database is opened for writing, so an unusable key file leaves the link
    // table unchanged.
    std::string sealed;
    if (int code = CVN_Seal(password, &sealed, error))
        return code;
    sqlite3* db = nullptr;
    if (int code = OpenRaw(path, false, &db, error))
        return code;
    // A link with the same name is replaced as a whole, with a new creation time. Name, service
    // and user are stored in upper case, the form in which CVN_DropLink looks for the name.
    int code = Run(db,
                   "INSERT OR REPLACE INTO CVN_LINK (NAME, SERVICE, USERNAME, PASSWORD, CREATED) "
                   "VALUES (?1, ?2, ?3, ?4, datetime('now', 'localtime'))",
                   {cvn_upper(name), cvn_upper(service), cvn_upper(user), sealed}, error);
    sqlite3_close_v2(db);
    return code;
}

// The sealed password is part of the deleted row and goes with it; the key file is not involved.
int CVN_DropLink(const std::string& path, std::string_view name, std::string* error)
{
    if (!(*error = CheckLinkName(name)).empty())
        return CVN_INVALID_SQL;
    return RunOnOne(path, "DELETE FROM CVN_LINK WHERE NAME = ?1", {cvn_upper(name)},
                    "database link " + cvn_upper(name) + " is not defined", CVN_NO_SUCH_LINK, error);
}

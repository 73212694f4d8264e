// Log-ons: opening a database named by a service, checking the user, the
// session's engine settings, implicit transactions, database links, the
// statement cache and sequences.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "cvn_admin.h"
#include "cvn_internal.h"
#include "cvn_monitor.h"
#include "cvn_secret.h"

namespace {

std::atomic<const volatile std::sig_atomic_t*> g_cancel_flag{nullptr};
std::atomic<int> g_busy_timeout{-1};
std::atomic<CVN_WaitHook> g_wait_hook{nullptr};
// How long one attempt at the write lock waits when a wait hook is set.
constexpr int kWaitSlice = 200;

// The engine's page caches take their pages one at a time instead of
// starting with a block of twenty. A statement that builds a temporary table
// (an IN list, a join's index) would otherwise allocate and free an 87 KB
// block at every execution, and each such free at the top of the heap makes
// the C library give the memory back to the system and fault it in again at
// the next statement (a collection sample runs thirty statements). Set when
// the library is loaded, before any database is opened; once the engine has
// started it refuses the setting and keeps its default, which changes speed
// only.
[[maybe_unused]] const int g_page_cache = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);

int BusyTimeout()
{
    int t = g_busy_timeout.load();
    if (t >= 0)
        return t;
    const char* env = std::getenv("CVN_BUSY_TIMEOUT");
    if (env && *env) {
        char* end = nullptr;
        long v = std::strtol(env, &end, 10);
        if (end && *end == '\0' && v >= 0 && v < 24L * 3600 * 1000)
            return static_cast<int>(v);
    }
    return 30000;
}

bool NoSyncSetting()
{
    const char* env = std::getenv("CVN_NO_SYNC");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

int Progress(void*)
{
    return cvn_cancel_requested() ? 1 : 0;
}

// The user and link tables, and the trace's settings (which file the
// sessions write their trace to, and their slots): only the layer and the
// administrator write them.
bool IsProtectedTable(const char* table)
{
    return table &&
        (sqlite3_stricmp(table, "CVN_USER") == 0 || sqlite3_stricmp(table, "CVN_LINK") == 0 ||
         sqlite3_stricmp(table, "CVN_TRACE") == 0 || sqlite3_stricmp(table, "CVN_TRACE_SESSION") == 0);
}

bool IsSecretColumn(const char* column)
{
    return column && (sqlite3_stricmp(column, "PASSWORD_HASH") == 0 || sqlite3_stricmp(column, "PASSWORD") == 0);
}

// Functions client SQL may not call: the full-text tokenizer registry hands
// out and takes raw pointers.
bool IsRefusedFunction(const char* name)
{
    return name && (sqlite3_stricmp(name, "fts3_tokenizer") == 0 || sqlite3_stricmp(name, "load_extension") == 0);
}

// Keeps client statements away from the user and link tables and from
// attaching files; the layer's own statements pass. A client may read the
// protected tables' plain columns (their secret columns read as NULL) at top
// level or through the layer's own view LINK$; anything else that names a
// protected table or one of its indexes, whatever the action (an index,
// trigger or view of its own, REINDEX, ANALYZE, a write), is refused: an
// index expression or a statistics run would evaluate the secrets.
int Authorize(void* data, int action, const char* a, const char* b, const char*, const char* inner)
{
    auto* logon = static_cast<CVN_Logon::Impl*>(data);
    if (logon->trusted)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION: return IsRefusedFunction(b) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
        if (!IsProtectedTable(a))
            return SQLITE_OK;
        if (inner && sqlite3_stricmp(inner, "LINK$") != 0)
            return SQLITE_DENY;
        return IsSecretColumn(b) ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_REINDEX: return logon->IsProtectedIndex(a) ? SQLITE_DENY : SQLITE_OK;
    default: return IsProtectedTable(a) || IsProtectedTable(b) || logon->IsProtectedIndex(a) ? SQLITE_DENY : SQLITE_OK;
    }
}

std::string UriPath(const std::string& path)
{
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%' || c == ' ') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro";
}

// Checks `user` / `password` against the user table of the open `db`.
int CheckUser(sqlite3* db, std::string_view user, std::string_view password, std::string* detail)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT PASSWORD_HASH FROM main.CVN_USER WHERE NAME = ?1", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        *detail = "the database has no user table";
        return CVN_NOT_AVAILABLE;
    }
    std::string name = cvn_upper(user);
    sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
    std::string hash;
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
        hash.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        *detail = sqlite3_errmsg(db);
        return cvn_map_sqlite(rc, sqlite3_errmsg(db), detail) == CVN_BUSY ? CVN_BUSY : CVN_NOT_AVAILABLE;
    }
    if (hash.empty() || password.empty() || !CVN_VerifyPassword(password, hash)) {
        detail->clear();
        return CVN_LOGON_DENIED;
    }
    return CVN_OK;
}

// Whether `user` (upper case) is a user of the open `db`.
bool UserExists(sqlite3* db, const std::string& user)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.CVN_USER WHERE NAME = ?1", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

}  // namespace

bool cvn_cancel_requested()
{
    const volatile std::sig_atomic_t* flag = g_cancel_flag.load(std::memory_order_relaxed);
    return flag && *flag;
}

void CVN_SetCancelFlag(const volatile std::sig_atomic_t* flag)
{
    g_cancel_flag.store(flag);
}

thread_local int t_no_sync_scopes = 0;

CvnNoSyncScope::CvnNoSyncScope()
{
    ++t_no_sync_scopes;
}

CvnNoSyncScope::~CvnNoSyncScope()
{
    --t_no_sync_scopes;
}

bool cvn_no_sync()
{
    return t_no_sync_scopes > 0 || NoSyncSetting();
}

void cvn_apply_no_sync(sqlite3* db)
{
    if (cvn_no_sync())
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
}

void CVN_SetWaitHook(CVN_WaitHook hook)
{
    g_wait_hook.store(hook);
}

void CVN_SetBusyTimeout(int milliseconds)
{
    g_busy_timeout.store(milliseconds < 0 ? 0 : milliseconds);
}

namespace {

// The engine's own automatic checkpoint size, which the commit hook keeps,
// and the frames of the log written between two write-outs.
constexpr int kCheckpointFrames = 1000;
constexpr int kWriteOutFrames = 256;

// The frame count each database file's log had at its last write-out, by
// the log's path (the log starts again from its first frame after a
// checkpoint). Shared by every connection to the file, kept for the
// process's life (one small entry per file opened).
using LogWriteOut = std::map<std::string, std::atomic<int>>::value_type;

LogWriteOut& LogOf(const char* database)
{
    static std::mutex guard;
    static std::map<std::string, std::atomic<int>> logs;
    std::lock_guard<std::mutex> lock(guard);
    return *logs.try_emplace(std::string(database) + "-wal", 0).first;
}

// Starts writing the log's new frames to the disk without waiting for them.
// Nothing syncs here and nothing depends on it: the checkpoint's sync then
// finds the log written while the session went on working, instead of
// waiting for every frame since the last checkpoint at once.
void WriteOut(LogWriteOut& log, int frames)
{
    auto& [path, written] = log;
    int done = written.load();
    if (frames < done)
        done = 0;
    if (frames - done < kWriteOutFrames) {
        written.store(done);
        return;
    }
    written.store(frames);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    close(fd);
}

// Called by the engine after each commit in write-ahead logging with the
// log's frame count: the engine's automatic checkpoint, then the write-out.
int AfterCommit(void*, sqlite3* db, const char* name, int frames)
{
    if (frames >= kCheckpointFrames)
        sqlite3_wal_checkpoint(db, name);
    const char* file = sqlite3_db_filename(db, name);
    if (frames >= kWriteOutFrames && file != nullptr && *file != '\0')
        WriteOut(LogOf(file), frames);
    return SQLITE_OK;
}

}  // namespace

void cvn_relax_wal_sync(sqlite3* db)
{
    if (cvn_no_sync())
        return;
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    if (!wal)
        return;
    sqlite3_exec(db, "PRAGMA main.synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(db, AfterCommit, nullptr);
}

void CVN_CommitAsLogon(sqlite3* db)
{
    cvn_relax_wal_sync(db);
}

// ---------------------------------------------------------------------------
// CVN_Logon::Impl

int CVN_Logon::Impl::Fail(int code, std::string detail)
{
    last_code = code;
    last_detail = std::move(detail);
    return code;
}

int CVN_Logon::Impl::FailSqlite(int rc)
{
    std::string detail;
    int code = cvn_map_sqlite(rc, db ? sqlite3_errmsg(db) : "", &detail);
    return Fail(code, std::move(detail));
}

bool CVN_Logon::Impl::IsProtectedIndex(const char* name) const
{
    if (!name)
        return false;
    for (const std::string& index : protected_indexes)
        if (sqlite3_stricmp(index.c_str(), name) == 0)
            return true;
    return false;
}

int CVN_Logon::Impl::ReadProtectedIndexes()
{
    protected_indexes.clear();
    sqlite3_stmt* st = nullptr;
    CVN_Trusted t(this);
    int rc = sqlite3_prepare_v2(db,
                                "SELECT name FROM sqlite_schema WHERE type = 'index' "
                                "AND upper(tbl_name) IN ('CVN_USER', 'CVN_LINK')",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        protected_indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return rc;
}

int CVN_Logon::Impl::ExecInternal(const char* sql)
{
    DropSnapshot();
    CVN_Trusted t(this);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string detail;
        int code = cvn_map_sqlite(rc, msg, &detail);
        sqlite3_free(msg);
        return Fail(code, std::move(detail));
    }
    return CVN_OK;
}

int CVN_Logon::Impl::PrepareInternal(const char* sql, sqlite3_stmt** stmt)
{
    CVN_Trusted t(this);
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    return rc == SQLITE_OK ? CVN_OK : FailSqlite(rc);
}

namespace {

// The engine's update hook: notes the table of a changed row of the main
// database (once per table; called for every row, so it stays cheap).
void NoteChangedTable(void* arg, int, const char* database, const char* table, sqlite3_int64)
{
    auto* L = static_cast<CVN_Logon::Impl*>(arg);
    std::vector<std::string>& changed = L->changed_tables;
    if (L->changed_many || std::strcmp(database, "main") != 0 || (!changed.empty() && changed.back() == table))
        return;
    if (std::find(changed.begin(), changed.end(), table) != changed.end())
        return;
    if (changed.size() >= CVN_Logon::Impl::kMaxChangedTables)
        L->changed_many = true;
    else
        changed.emplace_back(table);
}

}  // namespace

int CVN_Logon::Impl::OpenFile(const std::string& file, bool must_be_corvan)
{
    struct stat info { };
    if (stat(file.c_str(), &info) != 0)
        return Fail(CVN_NOT_AVAILABLE, cvn_database_file_missing(file, errno));
    if (!S_ISREG(info.st_mode))
        return Fail(CVN_NOT_AVAILABLE, "database file " + file + " is not a regular file");
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        std::string detail = "cannot open database file " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        db = nullptr;
        return Fail(CVN_NOT_AVAILABLE, detail);
    }
    path = file;
    sqlite3_extended_result_codes(db, 1);
    busy_timeout = BusyTimeout();
    sqlite3_busy_timeout(db, busy_timeout);
    cvn_apply_no_sync(db);
    sqlite3_set_authorizer(db, Authorize, this);
    sqlite3_progress_handler(db, 1000, Progress, nullptr);
    if (cvn_register_functions(db, this) != SQLITE_OK || cvn_register_catalogue_functions(db, this) != SQLITE_OK) {
        int code = FailSqlite(SQLITE_NOMEM);
        CloseAll();
        return code;
    }
    sqlite3_stmt* st = nullptr;
    {
        CVN_Trusted t(this);
        rc = sqlite3_prepare_v2(
            db,
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN ('CVN_USER', 'CVN_OBJECT', "
            "'CVN_SYSSTAT', 'CVN_SQLAREA', 'CVN_SQL_CHILD', 'CVN_TRACE')",
            -1, &st, nullptr);
    }
    bool has_users = false;
    int area = 0;
    if (rc == SQLITE_OK) {
        CVN_Trusted t(this);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (std::strcmp(name, "CVN_USER") == 0)
                has_users = true;
            if (std::strcmp(name, "CVN_OBJECT") == 0)
                catalogue = true;
            if (std::strcmp(name, "CVN_SYSSTAT") == 0)
                activity = true;
            if (std::strcmp(name, "CVN_SQLAREA") == 0 || std::strcmp(name, "CVN_SQL_CHILD") == 0)
                ++area;
            if (std::strcmp(name, "CVN_TRACE") == 0)
                trace_table = true;
        }
    }
    area_tables = area == 2;
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE && catalogue) {
        CVN_Trusted t(this);
        owners =
            sqlite3_prepare_v2(db, "SELECT ENGINE_NAME FROM main.CVN_OBJECT LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
    }
    if (rc == SQLITE_DONE && catalogue)
        sqlite3_update_hook(db, NoteChangedTable, this);
    if (rc == SQLITE_DONE)
        rc = ReadProtectedIndexes();
    if (rc != SQLITE_DONE || (must_be_corvan && !has_users)) {
        std::string detail = cvn_not_opened("file " + file, rc, sqlite3_errmsg(db));
        CloseAll();
        return Fail(CVN_NOT_AVAILABLE, detail);
    }
    int code = ExecInternal("PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON;"
                            "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY;");
    if (code == CVN_OK)
        code = ExecInternal(owners ? kCvnReachOwners : kCvnReachShared);
    if (code == CVN_OK)
        code = ExecInternal(kCvnUserViews);
    if (code != CVN_OK) {
        std::string detail = last_detail;
        CloseAll();
        return Fail(code, detail);
    }
    // Write-ahead logging lets readers and one writer work at once; a file
    // made by the admin program has it already.
    ExecInternal("PRAGMA journal_mode = WAL");
    cvn_relax_wal_sync(db);
    last_code = CVN_OK;
    last_detail.clear();
    return CVN_OK;
}

void CVN_Logon::Impl::CloseAll()
{
    for (CVN_Cursor::Impl* c : cursors)
        cvn_cursor_orphan(c);
    cursors.clear();
    monitor.reset();
    for (auto& e : cache)
        sqlite3_finalize(e.stmt);
    cache.clear();
    sqlite3_finalize(seq_select);
    sqlite3_finalize(seq_update);
    sqlite3_finalize(seq_step);
    sqlite3_finalize(seq_value);
    sqlite3_finalize(seq_step_row);
    sqlite3_finalize(seq_value_row);
    seq_select = seq_update = seq_step = seq_value = seq_step_row = seq_value_row = nullptr;
    seq_rowid.clear();
    sqlite3_finalize(schema_list);
    schema_list = nullptr;
    sqlite3_finalize(bytes_forget);
    bytes_forget = nullptr;
    bytes_forget_missing = false;
    sqlite3_finalize(data_version);
    data_version = nullptr;
    bytes_gone.clear();
    bytes_going.clear();
    bytes_gone_version = -1;
    sqlite3_finalize(snapshot);
    snapshot = nullptr;
    snapshot_held = false;
    changed_tables.clear();
    changed_many = false;
    for (auto& probe : schema_probes)
        sqlite3_finalize(probe.second);
    schema_probes.clear();
    schema_of.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    user.clear();
    service.clear();
    path.clear();
    schema.clear();
    links.clear();
    currval.clear();
    count_space_on_log_off = false;
    catalogue = false;
    owners = false;
    activity = false;
    area_tables = false;
    trace_table = false;
    pending_stats.clear();
    changes_counted = 0;
    for (int k = 0; k < kCacheCounters; ++k)
        cache_raw[k] = 0, cache_total[k] = 0, cache_flushed[k] = 0;
    statement_memory = 0;
}

void CVN_Logon::Impl::DetachReaders(CVN_Cursor::Impl* except)
{
    for (CVN_Cursor::Impl* c : cursors)
        if (c != except)
            cvn_cursor_detach(c);
}

int CVN_Logon::Impl::BeginWrite(CVN_Cursor::Impl* except)
{
    DetachReaders(except);
    DropSnapshot();
    if (!sqlite3_get_autocommit(db))
        return CVN_OK;
    // The write lock is taken now, at the first write, waiting for another
    // process's writer up to the busy timeout.
    const CVN_WaitHook hook = g_wait_hook.load();
    if (hook == nullptr || busy_timeout <= kWaitSlice)
        return ExecInternal("BEGIN IMMEDIATE");
    // With a hook the wait is cut into slices and the hook runs between
    // them, outside the engine.
    sqlite3_busy_timeout(db, kWaitSlice);
    const auto start = std::chrono::steady_clock::now();
    int code = CVN_OK;
    for (;;) {
        code = ExecInternal("BEGIN IMMEDIATE");
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (code != CVN_BUSY || waited.count() >= busy_timeout || hook(static_cast<int>(waited.count())) != 0)
            break;
    }
    sqlite3_busy_timeout(db, busy_timeout);
    return code;
}

int CVN_Logon::Impl::EndTransaction(bool commit, bool by_client)
{
    DetachReaders(nullptr);
    DropSnapshot();
    int code = CVN_OK;
    const bool wrote = !sqlite3_get_autocommit(db);
    if (wrote) {
        CountActivity(commit ? "user commits" : "user rollbacks", 1);
        if (commit) {
            ForgetChangedBytes();
            FlushActivity();
            cvn_watch_before_commit(*this);
        }
        changed_tables.clear();
        changed_many = false;
        code = ExecInternal(commit ? "COMMIT" : "ROLLBACK");
        if (commit)
            SettleForgottenBytes(code == CVN_OK);
    }
    if (by_client && monitor && code == CVN_OK) {
        cvn_watch_transaction_end(*this, commit, wrote);
        last_code = CVN_OK;
        last_detail.clear();
    }
    return code;
}

void CVN_Logon::Impl::ForgetChangedBytes()
{
    bytes_going.clear();
    if (changed_tables.empty() && !changed_many)
        return;
    // The statements here change rows too: the list is taken first.
    std::vector<std::string> changed;
    changed.swap(changed_tables);
    const bool all = changed_many;
    if (all) {
        bytes_gone.clear();
        ExecInternal("DELETE FROM main.CVN_ENGINE_BYTES");
    } else {
        CheckBytesGone();
        // A change of the space catalogue itself may have brought rows back.
        for (const std::string& name : changed)
            if (name == "CVN_ENGINE_BYTES" || name == "CVN_ENGINE_INDEX")
                bytes_gone.clear();
        std::erase_if(changed, [this](const std::string& name) { return bytes_gone.count(name) != 0; });
    }
    if (!all && !changed.empty() && !bytes_forget && !bytes_forget_missing) {
        CVN_Trusted t(this);
        // One statement for every table of the commit (their names as a
        // JSON array): a commit usually changes several tables, and one
        // step costs a fraction of one per table.
        if (sqlite3_prepare_v3(db,
                               "DELETE FROM main.CVN_ENGINE_BYTES WHERE ENGINE_NAME IN (SELECT value FROM json_each(?1)"
                               " UNION ALL SELECT i.ENGINE_NAME FROM json_each(?1) j, main.CVN_ENGINE_INDEX i"
                               " WHERE i.TABLE_ENGINE_NAME = j.value)",
                               -1, SQLITE_PREPARE_PERSISTENT, &bytes_forget, nullptr) != SQLITE_OK) {
            sqlite3_finalize(bytes_forget);
            bytes_forget = nullptr;
            bytes_forget_missing = true;
        }
    }
    if (bytes_forget && !all && !changed.empty()) {
        const std::string names = cvn_json_names(changed);
        sqlite3_bind_text(bytes_forget, 1, names.c_str(), static_cast<int>(names.size()), SQLITE_STATIC);
        if (sqlite3_step(bytes_forget) == SQLITE_DONE)
            bytes_going = std::move(changed);
        sqlite3_reset(bytes_forget);
        sqlite3_clear_bindings(bytes_forget);
    }
    changed_tables.clear();
    changed_many = false;
    last_code = CVN_OK;
    last_detail.clear();
}

void CVN_Logon::Impl::SettleForgottenBytes(bool committed)
{
    if (!committed)
        bytes_gone.clear();
    else if (bytes_gone.size() + bytes_going.size() > kMaxBytesGone)
        bytes_gone.clear();  // a bound on the memory; the next commits take their rows out again
    else
        bytes_gone.insert(std::make_move_iterator(bytes_going.begin()), std::make_move_iterator(bytes_going.end()));
    bytes_going.clear();
}

void CVN_Logon::Impl::CheckBytesGone()
{
    if (!data_version) {
        CVN_Trusted t(this);
        if (sqlite3_prepare_v3(db, "PRAGMA main.data_version", -1, SQLITE_PREPARE_PERSISTENT, &data_version, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(data_version);
            data_version = nullptr;
        }
    }
    long long version = -1;
    if (data_version && sqlite3_step(data_version) == SQLITE_ROW)
        version = sqlite3_column_int64(data_version, 0);
    if (data_version)
        sqlite3_reset(data_version);
    if (version < 0 || version != bytes_gone_version)
        bytes_gone.clear();
    bytes_gone_version = version;
}

// Reads the service, user and sealed password of `link`; false when it is
// not defined.
bool CVN_Logon::Impl::LinkDefinition(const std::string& link, std::string* service, std::string* user,
                                     std::string* sealed)
{
    sqlite3_stmt* st = nullptr;
    if (PrepareInternal("SELECT SERVICE, USERNAME, PASSWORD FROM main.CVN_LINK WHERE NAME = ?1", &st) != CVN_OK)
        return false;
    sqlite3_bind_text(st, 1, link.c_str(), -1, SQLITE_TRANSIENT);
    bool found = false;
    {
        CVN_Trusted t(this);
        if (sqlite3_step(st) == SQLITE_ROW) {
            service->assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            user->assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            sealed->assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            found = !service->empty();
        }
    }
    sqlite3_finalize(st);
    return found;
}

int CVN_Logon::Impl::AttachFile(const std::string& link, const std::string& file)
{
    DropSnapshot();
    sqlite3_stmt* st = nullptr;
    if (int code = PrepareInternal("ATTACH DATABASE ?1 AS ?2", &st))
        return code;
    std::string uri = UriPath(file);
    sqlite3_bind_text(st, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, link.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    {
        CVN_Trusted t(this);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    // cvn_schema answers again from the databases now attached.
    schema_of.clear();
    if (rc != SQLITE_DONE) {
        FailSqlite(rc);
        return Fail(CVN_NO_SUCH_LINK, "database link " + link + ": " + last_detail);
    }
    return CVN_OK;
}

void CVN_Logon::Impl::AttachDefinedLinks()
{
    std::vector<std::string> defined;
    sqlite3_stmt* st = nullptr;
    if (PrepareInternal("SELECT NAME FROM main.CVN_LINK ORDER BY NAME", &st) == CVN_OK) {
        CVN_Trusted t(this);
        while (sqlite3_step(st) == SQLITE_ROW)
            defined.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    constexpr std::size_t kMaxAttached = 8;  // the engine attaches at most 10 files
    for (const std::string& link : defined) {
        if (links.size() >= kMaxAttached)
            break;
        std::string file;
        if (CheckLink(link, &file) == CVN_OK && AttachFile(link, file) == CVN_OK)
            links.push_back(link);
    }
    last_code = CVN_OK;  // a link that fails now fails with its reason when it is used
    last_detail.clear();
}

int CVN_Logon::Impl::CheckLink(const std::string& link, std::string* file)
{
    std::string service, user, sealed;
    if (!LinkDefinition(link, &service, &user, &sealed))
        return Fail(CVN_NO_SUCH_LINK, "database link " + link + " is not defined");
    std::string error;
    if (CVN_ResolveService(service, file, &error) != CVN_OK)
        return Fail(CVN_NO_SUCH_LINK, "database link " + link + ": " + error);
    char password[512];
    std::size_t length = 0;
    if (CVN_Unseal(sealed, password, sizeof password, &length, &error) != CVN_OK)
        return Fail(CVN_NO_SUCH_LINK, "database link " + link + ": " + error);
    sqlite3* other = nullptr;
    int code = CVN_NOT_AVAILABLE;
    std::string detail;
    if (sqlite3_open_v2(file->c_str(), &other, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(other, BusyTimeout());
        code = CheckUser(other, user, std::string_view(password, length), &detail);
    }
    CVN_Wipe(password, sizeof password);
    sqlite3_close_v2(other);
    if (code != CVN_OK)
        return Fail(code == CVN_LOGON_DENIED ? CVN_LOGON_DENIED : CVN_NO_SUCH_LINK,
                    "database link " + link + ": service " + service + " refuses the link's user or cannot be opened");
    return CVN_OK;
}

int CVN_Logon::Impl::AttachLinks(const std::vector<std::string>& wanted)
{
    for (const std::string& link : wanted) {
        bool attached = false;
        for (const auto& l : links)
            attached = attached || l == link;
        if (attached)
            continue;
        std::string file;
        if (int code = CheckLink(link, &file))
            return code;
        if (!sqlite3_get_autocommit(db))
            return Fail(CVN_NO_SUCH_LINK,
                        "database link " + link +
                            " could not be opened at log-on and cannot be opened "
                            "inside a transaction; commit first");
        if (int code = AttachFile(link, file))
            return code;
        links.push_back(link);
    }
    return CVN_OK;
}

CvnCachedStmt CVN_Logon::Impl::TakeCached(std::string_view sql)
{
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].sql == sql) {
            CvnCachedStmt e = std::move(cache[i]);
            cache[i] = std::move(cache.back());
            cache.pop_back();
            return e;
        }
    }
    return {};
}

void CVN_Logon::Impl::GiveBackCached(CvnCachedStmt entry)
{
    if (!entry.stmt)
        return;
    if (!db) {
        sqlite3_finalize(entry.stmt);
        return;
    }
    StatementDone(entry.stmt);
    sqlite3_reset(entry.stmt);
    sqlite3_clear_bindings(entry.stmt);
    entry.last_use = ++use_counter;
    constexpr std::size_t kCapacity = 128;
    if (cache.size() >= kCapacity) {
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < cache.size(); ++i)
            if (cache[i].last_use < cache[oldest].last_use)
                oldest = i;
        sqlite3_finalize(cache[oldest].stmt);
        statement_memory -= cache[oldest].memory;
        cache[oldest] = std::move(entry);
        return;
    }
    cache.push_back(std::move(entry));
}

namespace {

// Binds `values` to st as text parameters (an empty one stays NULL) and
// runs it once as the layer's own statement: the step's result code.
int StepWithTexts(CVN_Logon::Impl& L, sqlite3_stmt* st, const std::vector<std::string>& values)
{
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!values[k].empty())
            sqlite3_bind_text(st, static_cast<int>(k + 1), values[k].c_str(), -1, SQLITE_TRANSIENT);
    CVN_Trusted t(&L);
    return sqlite3_step(st);
}

// Runs a statement of the layer's own with text parameters (an empty one
// binds NULL); false when it fails.
bool RunCatalogue(CVN_Logon::Impl& L, const char* sql, const std::vector<std::string>& values)
{
    sqlite3_stmt* st = nullptr;
    if (L.PrepareInternal(sql, &st) != CVN_OK)
        return false;
    const int rc = StepWithTexts(L, st, values);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The layer's statements of a pass that runs the same texts for each of
// several names (with text parameters, as RunCatalogue): each text is
// prepared at its first use and run again from then on. The names of one
// data definition statement all come before the next change of the schema,
// which would have the engine prepare them anew.
class CatalogueStatements {
public:
    explicit CatalogueStatements(CVN_Logon::Impl& logon) : m_logon(logon) { }
    ~CatalogueStatements()
    {
        for (const auto& kept : m_kept)
            sqlite3_finalize(kept.second);
    }
    CatalogueStatements(const CatalogueStatements&) = delete;
    CatalogueStatements& operator=(const CatalogueStatements&) = delete;

    // Runs `sql` (a text that outlives this object) with `values`; false
    // when it fails.
    bool Run(const char* sql, const std::vector<std::string>& values)
    {
        sqlite3_stmt* st = Statement(sql);
        if (!st)
            return false;
        const int rc = StepWithTexts(m_logon, st, values);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* Statement(const char* sql)
    {
        for (const auto& kept : m_kept)
            if (kept.first == sql)
                return kept.second;
        sqlite3_stmt* st = nullptr;
        if (m_logon.PrepareInternal(sql, &st) != CVN_OK)
            return nullptr;
        m_kept.emplace_back(sql, st);
        return st;
    }

    CVN_Logon::Impl& m_logon;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_kept;
};

// The first name of the statement used as `use` other than the statement's
// own (an index's table); null when there is none.
const CVN_NameRef* OtherName(const CVN_Translation& tr, CVN_NameUse use, std::size_t* at)
{
    for (std::size_t k = 0; k < tr.names.size(); ++k)
        if (static_cast<int>(k) != tr.object_ref && tr.names[k].use == use) {
            *at = k;
            return &tr.names[k];
        }
    return nullptr;
}

}  // namespace

int CVN_Logon::Impl::CatalogueWrite(const CVN_CatalogueWrite& write, const std::string& owner)
{
    sqlite3_stmt* st = nullptr;
    if (int code = PrepareInternal(write.sql.c_str(), &st))
        return code;
    sqlite3_bind_text(st, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
    for (std::size_t k = 0; k < write.values.size(); ++k)
        if (!write.values[k].empty())
            sqlite3_bind_text(st, static_cast<int>(k + 2), write.values[k].c_str(), -1, SQLITE_TRANSIENT);
    const bool query = sqlite3_stmt_readonly(st) != 0;
    const long long before = sqlite3_total_changes64(db);
    int rc;
    bool found = false;
    {
        CVN_Trusted t(this);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            found = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return FailSqlite(rc);
    if (!query)
        found = sqlite3_total_changes64(db) > before;
    if (write.fail_code != 0 && !found)
        return Fail(write.fail_code, write.reason);
    return CVN_OK;
}

void CVN_Logon::Impl::ForgetObject(const std::string& owner, const std::string& name, const std::string& kind)
{
    // The physical attributes of the segment (a table's: of its indexes too).
    if (kind == "TABLE" || kind == "INDEX")
        RunCatalogue(*this,
                     "DELETE FROM main.CVN_STORAGE WHERE OWNER = ?1 AND (SEGMENT_NAME = ?2 OR (?3 = 'TABLE' AND"
                     " (SEGMENT_NAME IN (SELECT NAME FROM main.CVN_OBJECT WHERE TYPE = 'INDEX' AND BASE_OWNER = ?1"
                     " AND BASE_NAME = ?2) OR SEGMENT_NAME IN (SELECT NAME FROM main.CVN_CONSTRAINT WHERE OWNER ="
                     " ?1 AND TABLE_NAME = ?2))))",
                     {owner, name, kind});
    RunCatalogue(*this, "DELETE FROM main.CVN_OBJECT WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3",
                 {owner, name, kind});
    if (kind == "TABLE" || kind == "VIEW" || kind == "SEQUENCE") {  // the privileges granted on it
        RunCatalogue(*this, "DELETE FROM main.CVN_PRIV WHERE KIND = 'T' AND OWNER = ?1 AND TABLE_NAME = ?2",
                     {owner, name});
        RunCatalogue(*this, "DELETE FROM main.CVN_COL_PRIV WHERE OWNER = ?1 AND TABLE_NAME = ?2", {owner, name});
    }
    if (kind == "TABLE" || kind == "CLUSTER")  // its indexes went with it
        RunCatalogue(*this, "DELETE FROM main.CVN_OBJECT WHERE TYPE = 'INDEX' AND BASE_OWNER = ?1 AND BASE_NAME = ?2",
                     {owner, name});
}

void CVN_Logon::Impl::RecordObject(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved)
{
    if (!catalogue || tr.object_change == CVN_ObjectChange::kNone || tr.object_kind == "ANALYZE")
        return;
    const std::string owner = SubjectOwner(tr, resolved);
    const std::string& name = tr.object_name;
    const std::string& kind = tr.object_kind;
    if (!owners) {  // one name space: the catalogue keeps owners only
        if (tr.object_change == CVN_ObjectChange::kCreate)
            RunCatalogue(*this,
                         "INSERT OR REPLACE INTO main.CVN_OBJECT (TYPE, NAME, OWNER, CREATED) "
                         "VALUES (?1, ?2, ?3, datetime('now', 'localtime'))",
                         {kind, name, owner});
        else if (tr.object_change == CVN_ObjectChange::kDrop)
            RunCatalogue(*this, "DELETE FROM main.CVN_OBJECT WHERE TYPE = ?1 AND NAME = ?2", {kind, name});
        else
            RunCatalogue(*this, "UPDATE main.CVN_OBJECT SET NAME = ?3 WHERE TYPE = ?1 AND NAME = ?2",
                         {kind, name, tr.new_name});
        return;
    }
    const std::string engine = SubjectEngine(tr, resolved);
    if (tr.object_change == CVN_ObjectChange::kCreate) {
        std::string base_owner, base_name;
        std::size_t at = 0;
        if (const CVN_NameRef* base = kind == "INDEX" ? OtherName(tr, CVN_NAME_TABLE, &at) : nullptr) {
            base_owner = resolved.at(at).owner.empty() ? schema : resolved.at(at).owner;
            base_name = base->name;
        } else if (!tr.base_name.empty()) {  // an index on a cluster
            base_owner = tr.base_owner.empty() ? schema : tr.base_owner;
            base_name = tr.base_name;
        }
        RunCatalogue(*this,
                     "INSERT OR REPLACE INTO main.CVN_OBJECT (OWNER, NAME, TYPE, CREATED, ENGINE_NAME, BASE_OWNER,"
                     " BASE_NAME, VIEW_TEXT, LAST_DDL) VALUES (?1, ?2, ?3, datetime('now', 'localtime'), ?4, ?5, ?6,"
                     " ?7, datetime('now', 'localtime'))",
                     {owner, name, kind, engine, base_owner, base_name, tr.view_text});
    } else if (tr.object_change == CVN_ObjectChange::kDrop) {
        ForgetObject(owner, name, kind);
    } else {
        std::size_t at = 0;
        const CVN_NameRef* to = OtherName(tr, CVN_NAME_NEW_TABLE, &at);
        const std::string new_engine = to ? resolved.at(at).engine : tr.new_name;
        RunCatalogue(*this,
                     "UPDATE main.CVN_OBJECT SET NAME = ?3, ENGINE_NAME = ?4, LAST_DDL = datetime('now', 'localtime')"
                     " WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'TABLE'",
                     {owner, name, tr.new_name, new_engine});
        RunCatalogue(*this, "UPDATE main.CVN_OBJECT SET BASE_NAME = ?3 WHERE BASE_OWNER = ?1 AND BASE_NAME = ?2",
                     {owner, name, tr.new_name});
        RunCatalogue(*this,
                     "UPDATE main.CVN_PRIV SET TABLE_NAME = ?3 WHERE KIND = 'T' AND OWNER = ?1 AND TABLE_NAME = ?2",
                     {owner, name, tr.new_name});
        RunCatalogue(*this, "UPDATE main.CVN_COL_PRIV SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2",
                     {owner, name, tr.new_name});
    }
}

void CVN_Logon::Impl::RecordConstraints(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved)
{
    const bool dropped_table = tr.object_change == CVN_ObjectChange::kDrop && tr.object_kind == "TABLE";
    const bool renamed = tr.object_change == CVN_ObjectChange::kRename;
    if (!catalogue || (tr.constraints.empty() && tr.dropped_constraint.empty() && !dropped_table && !renamed))
        return;
    if (ExecInternal(kCvnConstraintTable) != CVN_OK)
        return;
    const std::string owner = SubjectOwner(tr, resolved);
    if (dropped_table)
        RunCatalogue(*this, "DELETE FROM main.CVN_CONSTRAINT WHERE OWNER = ?1 AND TABLE_NAME = ?2",
                     {owner, tr.object_name});
    if (renamed) {
        RunCatalogue(*this, "UPDATE main.CVN_CONSTRAINT SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2",
                     {owner, tr.object_name, tr.new_name});
        RunCatalogue(*this, "UPDATE main.CVN_CONSTRAINT SET R_TABLE = ?3 WHERE R_OWNER = ?1 AND R_TABLE = ?2",
                     {owner, tr.object_name, tr.new_name});
    }
    if (!tr.dropped_constraint.empty())
        RunCatalogue(*this, "DELETE FROM main.CVN_CONSTRAINT WHERE OWNER = ?1 AND NAME = ?2",
                     {owner, tr.dropped_constraint});
    // A catalogue made before it kept the referenced table's owner.
    sqlite3_stmt* st = nullptr;
    bool with_r_owner = false;
    {
        CVN_Trusted t(this);
        with_r_owner =
            sqlite3_prepare_v2(db, "SELECT R_OWNER FROM main.CVN_CONSTRAINT LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
    }
    for (const CVN_ConstraintDef& c : tr.constraints) {
        std::string r_owner;
        if (c.type == 'R') {
            CvnResolved parent;
            CVN_NameRef ref;
            ref.owner = c.ref_owner;
            ref.name = c.ref_table;
            r_owner = ResolveName(ref, &parent) == CVN_OK && !parent.owner.empty() ? parent.owner : owner;
        }
        std::vector<std::string> values = {owner,
                                           c.name,
                                           std::string(1, c.type),
                                           c.table,
                                           cvn_json_names(c.columns),
                                           c.condition,
                                           c.ref_table,
                                           cvn_json_names(c.ref_columns),
                                           c.enabled ? "ENABLED" : "DISABLED",
                                           r_owner};
        RunCatalogue(*this,
                     with_r_owner
                         ? "INSERT OR REPLACE INTO main.CVN_CONSTRAINT (OWNER, NAME, TYPE, TABLE_NAME, COLUMNS,"
                           " CONDITION, R_TABLE, R_COLUMNS, STATUS, R_OWNER, CREATED) VALUES (?1, ?2, ?3, ?4,"
                           " ?5, ?6, ?7, ?8, ?9, ?10, datetime('now', 'localtime'))"
                         : "INSERT OR REPLACE INTO main.CVN_CONSTRAINT (OWNER, NAME, TYPE, TABLE_NAME, COLUMNS,"
                           " CONDITION, R_TABLE, R_COLUMNS, STATUS, CREATED) VALUES (?1, ?2, ?3, ?4, ?5, ?6,"
                           " ?7, ?8, ?9, datetime('now', 'localtime'))",
                     with_r_owner ? values : std::vector<std::string>(values.begin(), values.end() - 1));
        // A key added on the columns of an existing index of the table uses
        // that index (the engine's own unique index for the key only
        // enforces it).
        if (c.type == 'P' || c.type == 'U')
            RunCatalogue(*this,
                         "UPDATE main.CVN_CONSTRAINT SET INDEX_NAME = (SELECT o.NAME FROM main.CVN_OBJECT o WHERE"
                         " o.TYPE = 'INDEX' AND o.BASE_OWNER = ?1 AND o.BASE_NAME = ?3 AND (SELECT"
                         " json_group_array(x.name) FROM pragma_index_info(o.ENGINE_NAME, 'main') x) = COLUMNS"
                         " ORDER BY o.rowid LIMIT 1) WHERE OWNER = ?1 AND NAME = ?2",
                         {owner, c.name, c.table});
    }
    last_code = CVN_OK;
    last_detail.clear();
}

namespace {

// One step of a sequence, for the statements that draw it: the new value
// (the start value on the first draw, the limit's other end when a cycling
// sequence passes it), and the condition that leaves a sequence at its limit
// without cycling alone.
const char* const kSequenceStepSet =
    "UPDATE main.CVN_SEQUENCE SET LAST_VALUE = CASE"
    " WHEN NOT CALLED THEN LAST_VALUE"
    " WHEN (INCREMENT_BY > 0 AND MAX_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY > MAX_VALUE)"
    " OR (INCREMENT_BY < 0 AND MIN_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY < MIN_VALUE)"
    " THEN CASE WHEN INCREMENT_BY > 0 THEN MIN_VALUE ELSE MAX_VALUE END"
    " ELSE LAST_VALUE + INCREMENT_BY END, CALLED = 1 WHERE ";
const char* const kSequenceStepLimit =
    " AND (NOT CALLED"
    " OR NOT ((INCREMENT_BY > 0 AND MAX_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY > MAX_VALUE)"
    " OR (INCREMENT_BY < 0 AND MIN_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY < MIN_VALUE))"
    " OR (CYCLE_FLAG AND ((INCREMENT_BY > 0 AND MIN_VALUE IS NOT NULL)"
    " OR (INCREMENT_BY < 0 AND MAX_VALUE IS NOT NULL))))";

// A statement of the sequence steps; null when the database has no
// sequence table (the caller reports it).
sqlite3_stmt* PrepareSequenceStatement(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

}  // namespace

int CVN_Logon::Impl::NextVal(const std::string& name, long long* value, std::string* error)
{
    CVN_Trusted t(this);
    // The usual step is one update: the next value written at once, then
    // read back (an update that returns its row costs the engine a scratch
    // table per call). A sequence drawn before is updated by the row id its
    // last draw found (a lookup by name walks the name index first), the
    // name checked too: a row id that no longer holds the sequence changes
    // nothing, and the lookup by name follows. A sequence at its limit
    // without cycling, or one that is not there, leaves the row alone and is
    // reported by the checks below.
    if (!seq_step)
        seq_step = PrepareSequenceStatement(db, std::string(kSequenceStepSet) + "NAME = ?1" + kSequenceStepLimit);
    if (seq_step && !seq_value)
        seq_value = PrepareSequenceStatement(db, "SELECT LAST_VALUE, rowid FROM main.CVN_SEQUENCE WHERE NAME = ?1");
    if (seq_step && !seq_step_row)
        seq_step_row = PrepareSequenceStatement(
            db, std::string(kSequenceStepSet) + "rowid = ?2 AND NAME = ?1" + kSequenceStepLimit);
    if (seq_step && !seq_value_row)
        seq_value_row = PrepareSequenceStatement(db, "SELECT LAST_VALUE FROM main.CVN_SEQUENCE WHERE rowid = ?1");
    // The value an update wrote (the write lock is held from the update on:
    // the value read is the one it wrote), and its row id when asked.
    const auto drawn = [&](sqlite3_stmt* read, long long* rowid) {
        const int rc = sqlite3_step(read);
        const long long next = rc == SQLITE_ROW ? sqlite3_column_int64(read, 0) : 0;
        if (rc == SQLITE_ROW && rowid)
            *rowid = sqlite3_column_int64(read, 1);
        sqlite3_reset(read);
        if (rc != SQLITE_ROW)
            return cvn_map_sqlite(rc == SQLITE_DONE ? SQLITE_INTERNAL : rc, sqlite3_errmsg(db), error);
        currval[name] = next;
        *value = next;
        return static_cast<int>(CVN_OK);
    };
    const auto kept = seq_rowid.find(name);
    if (kept != seq_rowid.end() && seq_step_row && seq_value_row) {
        sqlite3_bind_text(seq_step_row, 1, name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(seq_step_row, 2, kept->second);
        const int rc = sqlite3_step(seq_step_row);
        sqlite3_reset(seq_step_row);
        if (rc != SQLITE_DONE)
            return cvn_map_sqlite(rc, sqlite3_errmsg(db), error);
        if (sqlite3_changes64(db) > 0) {
            sqlite3_bind_int64(seq_value_row, 1, kept->second);
            return drawn(seq_value_row, nullptr);
        }
        seq_rowid.erase(kept);
    }
    if (seq_step && seq_value) {
        sqlite3_bind_text(seq_step, 1, name.c_str(), -1, SQLITE_STATIC);
        const int rc = sqlite3_step(seq_step);
        sqlite3_reset(seq_step);
        if (rc != SQLITE_DONE)
            return cvn_map_sqlite(rc, sqlite3_errmsg(db), error);
        if (sqlite3_changes64(db) > 0) {
            sqlite3_bind_text(seq_value, 1, name.c_str(), -1, SQLITE_STATIC);
            long long rowid = 0;
            const int code = drawn(seq_value, &rowid);
            if (code == CVN_OK)
                seq_rowid[name] = rowid;
            return code;
        }
    }
    if (!seq_select &&
        sqlite3_prepare_v3(db,
                           "SELECT LAST_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG, CALLED "
                           "FROM main.CVN_SEQUENCE WHERE NAME = ?1",
                           -1, SQLITE_PREPARE_PERSISTENT, &seq_select, nullptr) != SQLITE_OK) {
        *error = "the database has no sequence table";
        return CVN_NO_SUCH_SEQUENCE;
    }
    if (!seq_update &&
        sqlite3_prepare_v3(db, "UPDATE main.CVN_SEQUENCE SET LAST_VALUE = ?2, CALLED = 1 WHERE NAME = ?1", -1,
                           SQLITE_PREPARE_PERSISTENT, &seq_update, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return CVN_INTERNAL;
    }
    sqlite3_bind_text(seq_select, 1, name.c_str(), -1, SQLITE_STATIC);
    int rc = sqlite3_step(seq_select);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(seq_select);
        *error = rc == SQLITE_DONE ? "sequence " + name + " does not exist" : std::string(sqlite3_errmsg(db));
        return rc == SQLITE_DONE ? CVN_NO_SUCH_SEQUENCE : cvn_map_sqlite(rc, sqlite3_errmsg(db), error);
    }
    long long last = sqlite3_column_int64(seq_select, 0);
    long long inc = sqlite3_column_int64(seq_select, 1);
    bool has_min = sqlite3_column_type(seq_select, 2) != SQLITE_NULL;
    bool has_max = sqlite3_column_type(seq_select, 3) != SQLITE_NULL;
    long long minv = sqlite3_column_int64(seq_select, 2);
    long long maxv = sqlite3_column_int64(seq_select, 3);
    bool cycle = sqlite3_column_int(seq_select, 4) != 0;
    bool called = sqlite3_column_int(seq_select, 5) != 0;
    sqlite3_reset(seq_select);
    long long next = called ? last + inc : last;
    if (called && ((inc > 0 && has_max && next > maxv) || (inc < 0 && has_min && next < minv))) {
        if (!cycle || (inc > 0 && !has_min) || (inc < 0 && !has_max)) {
            *error = "sequence " + name + " has reached its limit";
            return CVN_NO_SUCH_SEQUENCE;
        }
        next = inc > 0 ? minv : maxv;
    }
    sqlite3_bind_text(seq_update, 1, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(seq_update, 2, next);
    rc = sqlite3_step(seq_update);
    sqlite3_reset(seq_update);
    if (rc != SQLITE_DONE)
        return cvn_map_sqlite(rc, sqlite3_errmsg(db), error);
    currval[name] = next;
    *value = next;
    return CVN_OK;
}

// ---------------------------------------------------------------------------
// CVN_Logon

CVN_Logon::CVN_Logon() : m_impl(std::make_unique<Impl>()) { }

CVN_Logon::~CVN_Logon()
{
    if (m_impl->db)
        LogOff();
}

int CVN_Logon::LogOn(std::string_view connect)
{
    std::string_view user = connect, password, service;
    std::size_t at = connect.rfind('@');
    if (at != std::string_view::npos) {
        service = connect.substr(at + 1);
        user = connect.substr(0, at);
    }
    std::size_t slash = user.find('/');
    if (slash != std::string_view::npos) {
        password = user.substr(slash + 1);
        user = user.substr(0, slash);
    }
    return LogOn(user, password, service);
}

int CVN_Logon::LogOn(std::string_view user, std::string_view password, std::string_view service)
{
    Impl& L = *m_impl;
    if (L.db)
        return L.Fail(CVN_INVALID_SQL, "already logged on");
    std::string svc = service.empty() ? std::string("default") : std::string(service);
    std::string file, error;
    if (int code = CVN_ResolveService(svc, &file, &error))
        return L.Fail(code, error);
    if (!CVN_IsIdentifier(user))
        return L.Fail(CVN_LOGON_DENIED, "");
    if (int code = L.OpenFile(file, true))
        return code;
    std::string detail;
    int code;
    {
        L.trusted = true;
        code = CheckUser(L.db, user, password, &detail);
        L.trusted = false;
    }
    if (code != CVN_OK) {
        L.CloseAll();
        return L.Fail(code, detail);
    }
    L.user = cvn_upper(user);
    L.schema = L.user;
    L.service = cvn_upper(svc);
    L.AttachDefinedLinks();
    if (L.area_tables || L.trace_table)
        cvn_watch_logon(L, L.area_tables, L.trace_table);
    return L.Fail(CVN_OK, "");
}

int CVN_Logon::LogOnAs(const CVN_Logon& verified)
{
    Impl& L = *m_impl;
    const Impl& V = *verified.m_impl;
    if (L.db)
        return L.Fail(CVN_INVALID_SQL, "already logged on");
    if (!V.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "the session to log on as is not logged on");
    if (int code = L.OpenFile(V.path, true))
        return code;
    bool exists;
    {
        CVN_Trusted t(&L);
        exists = UserExists(L.db, V.user);
    }
    if (!exists) {
        L.CloseAll();
        return L.Fail(CVN_LOGON_DENIED, "");
    }
    L.user = V.user;
    L.schema = L.user;
    L.service = V.service;
    L.AttachDefinedLinks();
    if (L.area_tables || L.trace_table)
        cvn_watch_logon(L, L.area_tables, L.trace_table);
    return L.Fail(CVN_OK, "");
}

int CVN_Logon::LogOff()
{
    Impl& L = *m_impl;
    if (!L.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "");
    L.EndTransaction(false, false);
    if (L.count_space_on_log_off)
        L.RecordAllSegmentBytes();
    // The session's activity and its shared SQL area go into the database
    // on leaving; a log-off waits for another writer only briefly, then
    // leaves them out. Its trace gets its last events.
    bool in_transaction = false;
    if (L.activity || cvn_watch_pending(L)) {
        sqlite3_busy_timeout(L.db, BusyTimeout() < 2000 ? BusyTimeout() : 2000);
        in_transaction = L.ExecInternal("BEGIN IMMEDIATE") == CVN_OK;
        if (in_transaction)
            L.FlushActivity();
    }
    cvn_watch_logoff(L, in_transaction);
    if (in_transaction)
        L.ExecInternal("COMMIT");
    L.CloseAll();
    return L.Fail(CVN_OK, "");
}

int CVN_Logon::Commit()
{
    Impl& L = *m_impl;
    if (!L.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "");
    if (cvn_cancel_requested())
        return L.Fail(CVN_CANCELLED, "the commit was cancelled; the transaction stays open");
    if (int code = L.EndTransaction(true))
        return code;
    return L.Fail(CVN_OK, "");
}

int CVN_Logon::HoldSnapshot()
{
    Impl& L = *m_impl;
    if (!L.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "");
    if (L.snapshot_held || !sqlite3_get_autocommit(L.db))
        return L.Fail(CVN_OK, "");
    if (!L.snapshot && L.PrepareInternal("SELECT 1 FROM main.sqlite_schema", &L.snapshot) != CVN_OK) {
        L.snapshot = nullptr;
        return L.Fail(CVN_OK, "");  // the queries read as they would without
    }
    CVN_Trusted t(&L);
    // An empty catalogue (or an engine that cannot read now) holds nothing:
    // each query then reads the database on its own, as without a snapshot.
    if (sqlite3_step(L.snapshot) == SQLITE_ROW)
        L.snapshot_held = true;
    else
        sqlite3_reset(L.snapshot);
    return L.Fail(CVN_OK, "");
}

void CVN_Logon::ReleaseSnapshot()
{
    m_impl->DropSnapshot();
}

int CVN_Logon::Rollback()
{
    Impl& L = *m_impl;
    if (!L.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "");
    if (int code = L.EndTransaction(false))
        return code;
    return L.Fail(CVN_OK, "");
}

int CVN_Logon::SetAutoCommit(bool on)
{
    Impl& L = *m_impl;
    if (!L.db)
        return L.Fail(CVN_NOT_LOGGED_ON, "");
    L.autocommit = on;
    return L.Fail(CVN_OK, "");
}

bool CVN_Logon::AutoCommit() const
{
    return m_impl->autocommit;
}

void CVN_Logon::Cancel()
{
    if (sqlite3* db = m_impl->db)
        sqlite3_interrupt(db);
}

bool CVN_Logon::LoggedOn() const
{
    return m_impl->db != nullptr;
}
bool CVN_Logon::LinkAttached(std::string_view name) const
{
    const std::string upper = cvn_upper(name);
    for (const std::string& link : m_impl->links)
        if (link == upper)
            return m_impl->db != nullptr;
    return false;
}
int CVN_Logon::ReturnCode() const
{
    return m_impl->last_code;
}
const std::string& CVN_Logon::User() const
{
    return m_impl->user;
}
const std::string& CVN_Logon::Service() const
{
    return m_impl->service;
}

std::size_t CVN_Logon::ErrorText(int code, char* buffer, std::size_t size) const
{
    std::size_t n = CVN_ErrorText(code, buffer, size);
    const Impl& L = *m_impl;
    if (code == L.last_code && code != CVN_OK && !L.last_detail.empty()) {
        std::string full = std::string(buffer, n < size ? n : (size ? size - 1 : 0)) + ": " + L.last_detail;
        if (size) {
            std::size_t copy = full.size() < size - 1 ? full.size() : size - 1;
            std::memcpy(buffer, full.data(), copy);
            buffer[copy] = '\0';
        }
        return n + 2 + L.last_detail.size();
    }
    return n;
}

std::string CVN_Logon::ErrorText(int code) const
{
    char buf[1024];
    std::size_t n = ErrorText(code, buf, sizeof buf);
    if (n < sizeof buf)
        return std::string(buf, n);
    std::string big(n + 1, '\0');
    ErrorText(code, big.data(), big.size());
    big.resize(n);
    return big;
}

void CVN_Logon::Impl::RecordAllSegmentBytes()
{
    bytes_gone.clear();
    if (!catalogue || ExecInternal(kCvnEngineIndexTables) != CVN_OK)
        return;
    bytes_forget_missing = false;
    const bool own_transaction = sqlite3_get_autocommit(db) != 0;
    if (own_transaction && ExecInternal("BEGIN IMMEDIATE") != CVN_OK)
        return;
    RunCatalogue(*this, "DELETE FROM main.CVN_ENGINE_BYTES", {});
    RunCatalogue(
        *this, "INSERT INTO main.CVN_ENGINE_BYTES (ENGINE_NAME, BYTES) SELECT name, pgsize FROM dbstat('main', 1)", {});
    if (own_transaction)
        ExecInternal("COMMIT");
    last_code = CVN_OK;
    last_detail.clear();
}

void CVN_Logon::Impl::RecordEngineIndexes(const std::vector<CvnResolved>& resolved)
{
    bytes_gone.clear();
    if (!catalogue || resolved.empty() || ExecInternal(kCvnEngineIndexTables) != CVN_OK)
        return;
    bytes_forget_missing = false;
    const bool own_transaction = sqlite3_get_autocommit(db) != 0;
    if (own_transaction && ExecInternal("BEGIN IMMEDIATE") != CVN_OK)
        return;
    std::vector<std::string> done;
    CatalogueStatements catalogue_statements(*this);
    for (const CvnResolved& r : resolved) {
        if (r.engine.empty() || std::find(done.begin(), done.end(), r.engine) != done.end())
            continue;
        done.push_back(r.engine);
        catalogue_statements.Run(
            "DELETE FROM main.CVN_ENGINE_BYTES WHERE ENGINE_NAME = ?1 OR ENGINE_NAME IN (SELECT ENGINE_NAME"
            " FROM main.CVN_ENGINE_INDEX WHERE TABLE_ENGINE_NAME = ?1)",
            {r.engine});
        catalogue_statements.Run(
            "DELETE FROM main.CVN_ENGINE_INDEX_KEY WHERE INDEX_ENGINE_NAME = ?1 OR INDEX_ENGINE_NAME IN"
            " (SELECT ENGINE_NAME FROM main.CVN_ENGINE_INDEX WHERE TABLE_ENGINE_NAME = ?1)",
            {r.engine});
        catalogue_statements.Run("DELETE FROM main.CVN_ENGINE_INDEX WHERE ENGINE_NAME = ?1 OR TABLE_ENGINE_NAME = ?1",
                                 {r.engine});
        catalogue_statements.Run(
            "INSERT OR REPLACE INTO main.CVN_ENGINE_INDEX (ENGINE_NAME, TABLE_ENGINE_NAME, IS_UNIQUE, ORIGIN,"
            " COLUMNS) SELECT l.name, ?1, l.\"unique\", l.origin, (SELECT json_group_array(c.name) FROM"
            " pragma_index_info(l.name, 'main') c) FROM pragma_index_list(?1, 'main') l",
            {r.engine});
        catalogue_statements.Run(
            "INSERT OR REPLACE INTO main.CVN_ENGINE_INDEX_KEY (INDEX_ENGINE_NAME, POSITION, COLUMN_NAME,"
            " COLUMN_TYPE, DESCEND) SELECT l.name, k.seqno + 1, k.name, c.type, k.\"desc\" FROM"
            " pragma_index_list(?1, 'main') l CROSS JOIN pragma_index_xinfo(l.name, 'main') k LEFT JOIN"
            " pragma_table_info(?1, 'main') c ON c.name = k.name WHERE k.key = 1",
            {r.engine});
        // The space of the object and of its indexes (the engine's page
        // statistics walk each b-tree once).
        catalogue_statements.Run(
            "INSERT OR REPLACE INTO main.CVN_ENGINE_BYTES (ENGINE_NAME, BYTES) SELECT name, pgsize FROM"
            " dbstat('main', 1) WHERE name = ?1 UNION ALL SELECT l.name, (SELECT d.pgsize FROM"
            " dbstat('main', 1) d WHERE d.name = l.name) FROM pragma_index_list(?1, 'main') l",
            {r.engine});
    }
    if (own_transaction)
        ExecInternal("COMMIT");
    last_code = CVN_OK;
    last_detail.clear();
}

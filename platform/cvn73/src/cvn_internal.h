// Internal state of log-ons and cursors shared by the modules of the layer.
// Not installed; nothing outside platform/cvn73/src includes it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cvn_call.h"
#include "cvn_dialect.h"

// An idle prepared statement kept for reuse, by its Corvan text.
struct CvnCachedStmt {
    std::string sql;
    std::shared_ptr<const CVN_Translation> translation;
    std::vector<std::string> engine_names;  // of the translation's names (empty: as written)
    // The numeric binds this variant compares as numbers (empty: the plain
    // statement; see CVN_Cursor's ChooseVariant).
    std::vector<std::size_t> variant;
    bool numbers_only = false;  // some of its comparisons go without the check (NumbersOnly)
    sqlite3_stmt* stmt = nullptr;
    long long memory = 0;  // its prepared memory, measured for a watched session (Measure)
    std::uint64_t last_use = 0;
};

// The monitor of a log-on's shared SQL area and trace (cvn_monitor.h).
struct CvnMonitor;
struct CvnMonitorDeleter {
    void operator()(CvnMonitor* monitor) const;
};

// A row of the object catalogue for a name (cvn_names.cpp).
struct CvnCatalogueRow {
    std::string owner, engine, type;
};

// What a name of a statement means for the session: the object's owner and
// its name in the engine.
struct CvnResolved {
    std::string owner, engine;
};

struct CVN_Logon::Impl {
    sqlite3* db = nullptr;
    std::string user;
    std::string service;
    std::string path;
    std::string schema;  // current schema for objects created without owner
    int last_code = 0;
    std::string last_detail;
    bool autocommit = false;  // every statement that changes data commits at its end
    int busy_timeout = 30000;  // of the connection (ms)
    bool catalogue = false;  // CVN_OBJECT exists
    bool owners = false;  // ... with one name space per owner (ENGINE_NAME column)
    bool trusted = false;  // internal statements being prepared: authorizer lets them through
    // An administrator's session (a script's): the space of every engine
    // object is counted when it ends, as its inserts grew tables.
    bool count_space_on_log_off = false;
    std::vector<CVN_Cursor::Impl*> cursors;
    std::vector<CvnCachedStmt> cache;
    std::uint64_t use_counter = 0;
    std::unordered_map<std::string, long long> currval;
    std::vector<std::string> links;  // attached links (upper case)
    bool activity = false;  // CVN_SYSSTAT exists: activity is counted there
    bool area_tables = false;  // CVN_SQLAREA and CVN_SQL_CHILD exist: the shared SQL area is recorded there
    bool trace_table = false;  // CVN_TRACE exists: new log-ons are traced while a collection is active
    std::map<std::string, long long> pending_stats;  // activity not yet added to CVN_SYSSTAT
    long long changes_counted = 0;  // rows changed up to the last flush
    // The connection's page-cache hits, misses and writes since log-on
    // (SampleCache), and how much of them CVN_SYSSTAT has. The engine's
    // counters are never reset: the shared SQL area and the trace take
    // their own differences of them.
    enum CacheCounter { kCacheHit, kCacheMiss, kCacheWrite, kCacheCounters };
    unsigned cache_raw[kCacheCounters] = {};
    long long cache_total[kCacheCounters] = {};
    long long cache_flushed[kCacheCounters] = {};
    // The shared SQL area and the trace of this log-on (null: neither), and
    // the memory of the statements it holds prepared (measured only then).
    std::unique_ptr<CvnMonitor, CvnMonitorDeleter> monitor;
    long long statement_memory = 0;
    // A statement just prepared: a watched session measures its memory.
    void Measure(CvnCachedStmt& entry)
    {
        if (monitor && entry.stmt) {
            entry.memory = sqlite3_stmt_status(entry.stmt, SQLITE_STMTSTATUS_MEMUSED, 0);
            statement_memory += entry.memory;
        }
    }
    std::vector<std::string> protected_indexes;  // indexes of the user and link tables
    sqlite3_stmt* seq_select = nullptr;
    sqlite3_stmt* seq_update = nullptr;
    sqlite3_stmt* seq_step = nullptr;  // the update of a sequence step
    sqlite3_stmt* seq_value = nullptr;  // the value it wrote, and the row's id
    sqlite3_stmt* seq_step_row = nullptr;  // the same update by row id and name
    sqlite3_stmt* seq_value_row = nullptr;  // the value it wrote, by row id
    std::unordered_map<std::string, long long> seq_rowid;  // per sequence drawn, its row's id then
    // cvn_schema's statements, prepared once: the attached databases, and a
    // probe of CVN_INSTANCE per database name (null: it has no such table).
    sqlite3_stmt* schema_list = nullptr;
    std::map<std::string, sqlite3_stmt*> schema_probes;
    // Its answers per instance id: they change only when a database is
    // attached (the layer attaches; a client cannot) and are forgotten then.
    // An instance's id is written once, when the instance is built.
    std::map<std::string, std::string, std::less<>> schema_of;
    // Engine tables whose rows the open transaction changed (the engine's
    // update hook; past kMaxChangedTables only changed_many is set). At
    // commit their CVN_ENGINE_BYTES rows go, so DBA_SEGMENTS counts them
    // live until DDL, ANALYZE or a script's end records them again.
    static constexpr std::size_t kMaxChangedTables = 64;
    std::vector<std::string> changed_tables;
    bool changed_many = false;
    sqlite3_stmt* bytes_forget = nullptr;
    bool bytes_forget_missing = false;  // no CVN_ENGINE_BYTES / CVN_ENGINE_INDEX to prepare it on
    // Tables (engine names) whose recorded space, and their indexes', a
    // commit of this connection took out and that nobody can have recorded
    // again since: a later commit that changes only such tables has nothing
    // to take out. True while the database's data_version is
    // bytes_gone_version (a commit by any other connection changes it);
    // emptied when this connection records space and when a commit that took
    // rows out fails. bytes_going holds the names of the commit under way,
    // kept once its COMMIT succeeds (SettleForgottenBytes).
    static constexpr std::size_t kMaxBytesGone = 100000;
    std::unordered_set<std::string> bytes_gone;
    std::vector<std::string> bytes_going;
    long long bytes_gone_version = -1;
    sqlite3_stmt* data_version = nullptr;
    // The held snapshot (HoldSnapshot): a read of the main database's
    // catalogue stepped to its first row and left unfinished, which keeps the
    // engine's read transaction open; prepared once.
    sqlite3_stmt* snapshot = nullptr;
    bool snapshot_held = false;

    // Records a failure and returns `code`.
    int Fail(int code, std::string detail);
    // Maps an engine result (not OK) to a code, recording the engine's message.
    int FailSqlite(int rc);
    // Opens the database file and sets the session up (no password check).
    int OpenFile(const std::string& file, bool must_be_corvan);
    void CloseAll();
    // True when `name` is an index of the user or link table.
    bool IsProtectedIndex(const char* name) const;
    // Reads the names of the user and link tables' indexes (engine code:
    // SQLITE_DONE when read).
    int ReadProtectedIndexes();
    // Ends the held snapshot's read (before anything that writes, begins or
    // ends a transaction, attaches or closes).
    void DropSnapshot()
    {
        if (snapshot_held) {
            sqlite3_reset(snapshot);
            snapshot_held = false;
        }
    }
    // Runs a statement of the layer's own (trusted, no result rows).
    int ExecInternal(const char* sql);
    // Prepares a statement of the layer's own (trusted).
    int PrepareInternal(const char* sql, sqlite3_stmt** stmt);
    // Reads the rest of every running query except `except` into memory, so
    // that writes and transaction ends of this session cannot disturb them.
    void DetachReaders(CVN_Cursor::Impl* except);
    // Opens a write transaction when none is open (after DetachReaders).
    int BeginWrite(CVN_Cursor::Impl* except);
    // Ends the open transaction; `by_client` when the client asked for it
    // (not a log-off), so that the shared SQL area and the trace see it.
    int EndTransaction(bool commit, bool by_client = true);
    // Attaches the database links `links` names (read-only), checking their
    // stored credentials. A link defined after the log-on cannot be attached
    // inside a transaction.
    int AttachLinks(const std::vector<std::string>& links);
    // Attaches, at log-on, every defined link whose credentials pass, so that
    // a link can first be used inside a transaction (the engine attaches files
    // only outside one). Failures are left for the link's first use.
    void AttachDefinedLinks();
    // Checks the definition and stored credentials of `link`; gives its file.
    int CheckLink(const std::string& link, std::string* file);
    bool LinkDefinition(const std::string& link, std::string* service, std::string* user, std::string* sealed);
    // Attaches `file` read-only under the schema name `link`.
    int AttachFile(const std::string& link, const std::string& file);
    // Runs one write of the storage catalogue inside the open write
    // transaction, ?1 bound to `owner`; its fail code when its check finds
    // nothing (see CVN_CatalogueWrite).
    int CatalogueWrite(const CVN_CatalogueWrite& write, const std::string& owner);
    // CREATE/ALTER/DROP USER inside the open write transaction: the log-on
    // user's password hash (IDENTIFIED BY), the objects DROP ... CASCADE
    // takes (cvn_users.cpp).
    int UserChange(const CVN_Translation& tr);
    // DROP CLUSTER ... INCLUDING TABLES inside the open write transaction:
    // the tables of `owner`'s cluster `cluster` with their indexes, keys,
    // grants and physical attributes (cvn_users.cpp).
    int DropClusterTables(const std::string& owner, const std::string& cluster);
    // Takes a dropped object's rows out of the object catalogue: its physical
    // attributes (a table's: its indexes' and keys' too), the privileges
    // granted on it, the indexes that went with a table or cluster.
    void ForgetObject(const std::string& owner, const std::string& name, const std::string& kind);
    // Records the constraints a data definition statement declared or dropped.
    void RecordConstraints(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved);
    // Carries out ALTER TABLE ... MODIFY of column types and defaults of the
    // engine's table `table` inside the open write transaction (see
    // cvn_modify.cpp).
    int ModifyColumns(const CVN_Translation& tr, const std::string& table);
    // The comparisons of `which` (numeric binds of tr) whose column holds
    // numbers only, so that they need no check per row: the column is
    // declared numeric and carries CVN_NumberCheck in every table of the
    // statement that has a column of its name, and the statement reads no
    // view, link or nested query whose column could bear the name
    // (`engine`: the engine names of tr's names, empty: as written).
    std::vector<std::size_t> NumbersOnly(const CVN_Translation& tr, const std::vector<std::string>& engine,
                                         const std::vector<std::size_t>& which);
    // Takes a prepared statement for `sql` from the cache (null when none).
    CvnCachedStmt TakeCached(std::string_view sql);
    void GiveBackCached(CvnCachedStmt entry);
    // Records a CREATE, DROP or RENAME in the object catalogue; `resolved`
    // holds what the statement's names meant (ResolveNames).
    void RecordObject(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved);
    // Brings the engine index catalogue (kCvnEngineIndexTables) up to date
    // for every engine object `resolved` names: their rows go, those the
    // engine has now come (a dropped table or index leaves none).
    // It also counts the space they take (CVN_ENGINE_BYTES, which the
    // segment views read): a lookup reads a row instead of walking b-trees.
    void RecordEngineIndexes(const std::vector<CvnResolved>& resolved);
    // Counts the space of every engine object anew (at the end of an
    // administrator's session: a script's inserts grow tables between its
    // data definition statements).
    void RecordAllSegmentBytes();
    // Takes the recorded space of the tables the transaction changed (and of
    // their indexes) out of CVN_ENGINE_BYTES; called before its COMMIT, and
    // SettleForgottenBytes with the COMMIT's outcome after it.
    void ForgetChangedBytes();
    void SettleForgottenBytes(bool committed);
    // Empties bytes_gone when another connection committed since it was
    // filled (or the database's data version cannot be read).
    void CheckBytesGone();
    // The engine's names of the statement's names (cvn_names.cpp): 0 and one
    // entry per name in *resolved (*engine: the engine names, empty when
    // every name is the engine's), or a code (942 not found or ambiguous, 955
    // name in use).
    int ResolveNames(const CVN_Translation& tr, std::vector<CvnResolved>* resolved, std::vector<std::string>* engine);
    int ResolveName(const CVN_NameRef& ref, CvnResolved* out);
    int ResolveNew(const CVN_NameRef& ref, CvnResolved* out);
    // The catalogue rows of `name` among `types` in main or the link's
    // database; false when that database has no catalogue of owners.
    bool CatalogueRows(const std::string& link, const char* types, const std::string& name,
                       std::vector<CvnCatalogueRow>* rows);
    // True when an engine object (or a sequence, for CVN_NAME_NEW_SEQUENCE)
    // has the engine name `engine`.
    bool EngineNameTaken(CVN_NameUse use, const std::string& engine);
    // The owner and the engine name of the statement's own object.
    std::string SubjectOwner(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved) const;
    std::string SubjectEngine(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved) const;
    // Fills the optimizer statistics of a table (or of the table of an index)
    // after ANALYZE: rows, average row length, distinct values per column and
    // distinct keys per index.
    void RecordStatistics(const std::string& object);
    // Brings cache_total up to the engine's counters (32-bit, read as they
    // wrap) and returns them.
    const long long* SampleCache();
    // Activity counters (only for a database with a CVN_SYSSTAT table).
    void CountActivity(const char* name, long long amount);
    // Takes the scan, sort and step counts of a statement that finished.
    void StatementDone(sqlite3_stmt* stmt);
    // The session's activity of statistic `name` not yet flushed.
    long long SessionStat(const std::string& name);
    // Adds the session's activity to CVN_SYSSTAT inside the open transaction.
    void FlushActivity();
    // Sequence access for the NEXTVAL / CURRVAL functions.
    int NextVal(const std::string& name, long long* value, std::string* error);
};

// Lets the layer's own statements past the authorizer while it lives.
struct CVN_Trusted {
    explicit CVN_Trusted(CVN_Logon::Impl* l) : logon(l), saved(l->trusted) { l->trusted = true; }
    ~CVN_Trusted() { logon->trusted = saved; }
    CVN_Trusted(const CVN_Trusted&) = delete;
    CVN_Trusted& operator=(const CVN_Trusted&) = delete;
    CVN_Logon::Impl* logon;
    bool saved;
};

// The select-list items of the query `sql` as written (trimmed, comments
// kept), up to its top-level FROM or INTO; empty when `sql` is no query.
std::vector<std::string> cvn_select_items(std::string_view sql);
// The tables of the top-level FROM clause of `sql` (upper case, owner left
// out), in order.
std::vector<std::string> cvn_from_tables(std::string_view sql);
// The kind of a select-list item as written: 'N' number, 'D' date, 'R' the
// ROWID pseudo-column, 'C' a column reference (its name, upper case, in
// *column: its table's declared type decides), '?' unknown.
char cvn_item_kind(std::string_view item, std::string* column);
// The SQL function code of a statement text (CVN_SQL_*).
int cvn_sql_function(std::string_view sql);

// Reads the rest of a running query into memory (nothing when not running).
void cvn_cursor_detach(CVN_Cursor::Impl* cursor);
// The log-on of `cursor` goes away: its statement is dropped.
void cvn_cursor_orphan(CVN_Cursor::Impl* cursor);

// True while the process-wide cancel flag (CVN_SetCancelFlag) is set.
bool cvn_cancel_requested();

// Maps an engine result code and message to a layer code and detail.
int cvn_map_sqlite(int rc, const char* message, std::string* detail);

// Why the database file path cannot be opened when stat failed with err:
// it does not exist, or the reason (a directory on the way that cannot be
// searched, ...).
std::string cvn_database_file_missing(const std::string& path, int err);

// Why the database file `named` (its name as the message says it) was not
// taken when the first read of its catalogue ended with rc (SQLITE_DONE: it
// lacks the layer's tables) and the engine's reason: "NAMED is not a Corvan
// database" when it is no database or lacks the tables, else "cannot open
// NAMED: REASON" (locked, damaged, a write-ahead log it cannot use, ...).
std::string cvn_not_opened(const std::string& named, int rc, const char* reason);

// Opens a database file of the layer directly, without a log-on (the user
// table must be there): for the administrator, who can read and write the
// file anyway. Returns 0 or CVN_NOT_AVAILABLE with the reason.
int cvn_admin_open_raw(const std::string& path, bool read_only, sqlite3** db, std::string* error);

// A database that gets a password hash is its owner's alone: the file at
// path and the engine's files beside it (-wal, -shm, -journal) lose every
// permission of the group and of others (a database made before its files
// were owner-only, or by another program, may have them). Whatever stores a
// hash (the administrator's calls, CREATE/ALTER USER ... IDENTIFIED BY)
// calls this first. Returns 0, or CVN_NOT_AVAILABLE with the file's name and
// the reason in *error when one cannot be made so (another user's).
int cvn_keep_owner_only(const std::string& path, std::string* error);

// CVN_NO_SYNC=1 in the environment: commits do not wait for the disk (the
// engine's synchronous OFF). For databases built in a private place that the
// builder flushes to disk whole before anyone uses them (build-demo): a crash
// of the system during the build can then lose only that half-built place,
// which nobody uses. Every connection of the layer that writes applies it.
// A database being created in a private file (CVN_CreateDatabase) is built
// the same way while a CvnNoSyncScope lives on the thread; the creator
// flushes the file once before it takes its name.
bool cvn_no_sync();
void cvn_apply_no_sync(sqlite3* db);
// A connection in write-ahead logging commits without waiting for the disk
// (the engine's synchronous NORMAL): each commit is written to the log, and
// the log is synced at each checkpoint. A process that is killed loses
// nothing it committed; a power loss or a crash of the system may take back
// the commits since the last checkpoint, never the file's consistency. The
// log's new frames are handed to the disk every 256 frames without waiting,
// so that the checkpoint's sync (every 1,000 frames, the engine's default)
// does not wait for all of them at once. Not
// applied without write-ahead logging (a rollback journal needs its syncs)
// nor where cvn_no_sync() already turned the syncs off.
void cvn_relax_wal_sync(sqlite3* db);
class CvnNoSyncScope {
public:
    CvnNoSyncScope();
    ~CvnNoSyncScope();
    CvnNoSyncScope(const CvnNoSyncScope&) = delete;
    CvnNoSyncScope& operator=(const CvnNoSyncScope&) = delete;
};

// Registers the Corvan SQL functions on a connection of `logon`.
int cvn_register_functions(sqlite3* db, CVN_Logon::Impl* logon);
// Registers the functions the dictionary views use (cvn_schema, cvn_type_*,
// cvn_session_stat).
int cvn_register_catalogue_functions(sqlite3* db, CVN_Logon::Impl* logon);
// USER_TABLES, USER_TAB_COLUMNS, USER_IND_COLUMNS: temporary views over the
// session's database, made at log-on.
extern const char* const kCvnUserViews;
// What they list (made first): for a database with one name space per owner,
// and for one of a single name space.
extern const char* const kCvnReachOwners;
extern const char* const kCvnReachShared;

// Row id record <-> engine row number.
void cvn_rowid_pack(long long rowid, unsigned char out[16]);
long long cvn_rowid_unpack(const unsigned char in[16]);
// Row id text (34 characters, no terminator written beyond 34) <-> row number.
void cvn_rowid_text(long long rowid, char out[34]);
bool cvn_rowid_parse(std::string_view text, long long* rowid);

// Shortest text of a double that reads back the same ("2" for 2.0).
std::size_t cvn_format_double(double value, char* out, std::size_t size);

// Upper-cases ASCII letters (words of SQL, and names: cvn_fold_name).
inline std::string cvn_upper(std::string_view text)
{
    return cvn_fold_name(text);
}

// `name` as a quoted identifier of the engine ("" for a quote).
std::string cvn_quote_name(std::string_view name);
// `names` as a JSON array of texts (the form the catalogues keep column
// lists in).
std::string cvn_json_names(const std::vector<std::string>& names);

// The layer's system tables, created with every database.
extern const char* const kCvnSystemSchema;
// The constraint catalogue (part of the system tables; made on first use in
// databases created before it existed).
extern const char* const kCvnConstraintTable;
// The engine's indexes and their key columns as the engine's catalogue
// has them, kept by every data definition statement for the engine tables
// it names (made with every database, and on first use likewise): the
// dictionary views read them instead of asking the engine per lookup; and
// the space each engine object takes (CVN_ENGINE_BYTES), counted likewise
// and at the end of a script.
extern const char* const kCvnEngineIndexTables;
// The statistics tables ANALYZE fills (made on first use likewise).
extern const char* const kCvnStatisticsTables;
// The storage catalogue: tablespaces, data files, rollback segments,
// physical attributes of segments, clusters, users, roles and privileges
// (made with every database, and on first use in databases created before
// it existed; the built-in roles are put back each time).
extern const char* const kCvnStorageTables;
// The roles every database has, as a list of SQL literals.
extern const char* const kCvnBuiltInRoles;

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
#include <vector>

#include "cvn_call.h"
#include "cvn_dialect.h"

// An idle prepared statement kept for reuse, by its Corvan text.
struct CvnCachedStmt {
    std::string sql;
    std::shared_ptr<const CVN_Translation> translation;
    sqlite3_stmt* stmt = nullptr;
    std::uint64_t last_use = 0;
};

struct CVN_Logon::Impl {
    sqlite3* db = nullptr;
    std::string user;
    std::string service;
    std::string path;
    std::string schema;  // current schema for objects created without owner
    int last_code = 0;
    std::string last_detail;
    bool catalogue = false;  // CVN_OBJECT exists
    bool trusted = false;  // internal statements being prepared: authorizer lets them through
    std::vector<CVN_Cursor::Impl*> cursors;
    std::vector<CvnCachedStmt> cache;
    std::uint64_t use_counter = 0;
    std::unordered_map<std::string, long long> currval;
    std::vector<std::string> links;  // attached links (upper case)
    bool activity = false;  // CVN_SYSSTAT exists: activity is counted there
    std::map<std::string, long long> pending_stats;  // activity not yet added to CVN_SYSSTAT
    long long changes_counted = 0;  // rows changed up to the last flush
    std::vector<std::string> protected_indexes;  // indexes of the user and link tables
    sqlite3_stmt* seq_select = nullptr;
    sqlite3_stmt* seq_update = nullptr;
    sqlite3_stmt* seq_step = nullptr;  // the one statement of a sequence step
    // cvn_schema's statements, prepared once: the attached databases, and a
    // probe of CVN_INSTANCE per database name (null: it has no such table).
    sqlite3_stmt* schema_list = nullptr;
    std::map<std::string, sqlite3_stmt*> schema_probes;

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
    // Runs a statement of the layer's own (trusted, no result rows).
    int ExecInternal(const char* sql);
    // Prepares a statement of the layer's own (trusted).
    int PrepareInternal(const char* sql, sqlite3_stmt** stmt);
    // Reads the rest of every running query except `except` into memory, so
    // that writes and transaction ends of this session cannot disturb them.
    void DetachReaders(CVN_Cursor::Impl* except);
    // Opens a write transaction when none is open (after DetachReaders).
    int BeginWrite(CVN_Cursor::Impl* except);
    int EndTransaction(bool commit);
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
    // Records the constraints a data definition statement declared or dropped.
    void RecordConstraints(const CVN_Translation& tr);
    // Carries out ALTER TABLE ... MODIFY of column types and defaults inside
    // the open write transaction (see cvn_modify.cpp).
    int ModifyColumns(const CVN_Translation& tr);
    // Takes a prepared statement for `sql` from the cache (null when none).
    CvnCachedStmt TakeCached(std::string_view sql);
    void GiveBackCached(CvnCachedStmt entry);
    // Records a CREATE or DROP in the object catalogue.
    void RecordObject(const CVN_Translation& tr);
    // Fills the optimizer statistics of a table (or of the table of an index)
    // after ANALYZE: rows, average row length, distinct values per column and
    // distinct keys per index.
    void RecordStatistics(const std::string& object);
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

// Reads the rest of a running query into memory (nothing when not running).
void cvn_cursor_detach(CVN_Cursor::Impl* cursor);
// The log-on of `cursor` goes away: its statement is dropped.
void cvn_cursor_orphan(CVN_Cursor::Impl* cursor);

// True while the process-wide cancel flag (CVN_SetCancelFlag) is set.
bool cvn_cancel_requested();

// Maps an engine result code and message to a layer code and detail.
int cvn_map_sqlite(int rc, const char* message, std::string* detail);

// Registers the Corvan SQL functions on a connection of `logon`.
int cvn_register_functions(sqlite3* db, CVN_Logon::Impl* logon);
// Registers the functions the dictionary views use (cvn_schema, cvn_type_*,
// cvn_session_stat).
int cvn_register_catalogue_functions(sqlite3* db, CVN_Logon::Impl* logon);
// USER_TABLES, USER_TAB_COLUMNS, USER_IND_COLUMNS: temporary views over the
// session's database, made at log-on.
extern const char* const kCvnUserViews;

// Row id record <-> engine row number.
void cvn_rowid_pack(long long rowid, unsigned char out[16]);
long long cvn_rowid_unpack(const unsigned char in[16]);
// Row id text (34 characters, no terminator written beyond 34) <-> row number.
void cvn_rowid_text(long long rowid, char out[34]);
bool cvn_rowid_parse(std::string_view text, long long* rowid);

// Shortest text of a double that reads back the same ("2" for 2.0).
std::size_t cvn_format_double(double value, char* out, std::size_t size);

// Upper-cases ASCII letters.
std::string cvn_upper(std::string_view text);

// The layer's system tables, created with every database.
extern const char* const kCvnSystemSchema;
// The constraint catalogue (part of the system tables; made on first use in
// databases created before it existed).
extern const char* const kCvnConstraintTable;
// The statistics tables ANALYZE fills (made on first use likewise).
extern const char* const kCvnStatisticsTables;

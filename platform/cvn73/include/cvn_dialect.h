// Translation of Corvan SQL into the embedded engine's SQL.
//
// The call interface translates every statement text once (the result is
// cached per distinct text) before preparing it. The translator works on
// tokens, not on a full grammar: it rewrites the constructs the engine lacks
// and passes everything else through. What it accepts and produces is listed
// in this folder's README.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Properties of a translated statement the call interface acts on.
enum CVN_TranslationFlag : std::uint32_t {
    CVN_TR_QUERY = 0x1,  // returns rows
    CVN_TR_WRITES = 0x2,  // changes data even when the engine thinks it only reads (NEXTVAL)
    CVN_TR_DDL = 0x4,  // data definition: commits before it runs, runs on its own
    CVN_TR_COMMIT = 0x8,  // the statement COMMIT [WORK]
    CVN_TR_ROLLBACK = 0x10,  // the statement ROLLBACK [WORK]
    CVN_TR_NOOP = 0x20,  // accepted and ignored (physical storage, session tracing)
    CVN_TR_SET_SCHEMA = 0x40,  // ALTER SESSION SET CURRENT_SCHEMA: `object_name` is the schema
    CVN_TR_SAVEPOINT = 0x80,  // SAVEPOINT / ROLLBACK TO SAVEPOINT: runs inside the write transaction
    CVN_TR_SECRET = 0x100,  // holds a password (CREATE/ALTER USER ... IDENTIFIED BY): never cached
    CVN_TR_SET_OPTIMIZER = 0x200,  // ALTER SESSION SET OPTIMIZER_GOAL: `object_name` is the mode
};

// A constraint as declared (CREATE TABLE, ALTER TABLE ... ADD), recorded in
// the constraint catalogue CVN_CONSTRAINT. A disabled one is recorded only.
struct CVN_ConstraintDef {
    std::string name;  // as written, or a generated SYS_Cnnnnnn
    char type = 'C';  // 'P' primary key, 'U' unique, 'R' foreign key, 'C' check / NOT NULL
    std::string owner;  // owner of the table as written (empty: the session's schema)
    std::string table;  // the table's name (unquoted names upper case)
    std::vector<std::string> columns;  // likewise
    std::string condition;  // check condition as written (type 'C')
    std::string ref_owner;  // owner of the referenced table as written (type 'R'; empty: resolved)
    std::string ref_table;  // referenced table (type 'R')
    std::vector<std::string> ref_columns;  // referenced columns (type 'R'; empty: its primary key)
    bool enabled = true;
};

// How a name in an engine statement is used, resolved per session by the
// call interface (one name space per owner, see the README): an existing
// table or view, index or sequence, or one being created.
enum CVN_NameUse : char {
    CVN_NAME_TABLE = 'r',  // an existing table or view
    CVN_NAME_INDEX = 'x',  // an existing index
    CVN_NAME_SEQUENCE = 'q',  // an existing sequence (the text is a string literal)
    CVN_NAME_CLUSTER = 'c',  // an existing cluster (its engine table)
    CVN_NAME_NEW_TABLE = 'T',  // a table to create
    CVN_NAME_NEW_VIEW = 'V',  // a view to create (or replace)
    CVN_NAME_OLD_VIEW = 'v',  // the view CREATE OR REPLACE VIEW replaces, if there is one
    CVN_NAME_NEW_INDEX = 'X',  // an index to create
    CVN_NAME_NEW_SEQUENCE = 'Q',  // a sequence to create (the text is a string literal)
};

// A name of statements[statement] at [begin, end): the text as written (a
// name, or a string literal for sequences), which the call interface
// replaces by the engine's name of the object (CVN_StatementText).
struct CVN_NameRef {
    std::size_t statement = 0;
    std::size_t begin = 0, end = 0;
    CVN_NameUse use = CVN_NAME_TABLE;
    std::string link;  // database link (upper case) the name is read through, or empty
    std::string owner;  // owner as written, or empty
    std::string name;  // unquoted names upper case, quoted ones exact
};

// A column's new declared type and default (ALTER TABLE ... MODIFY), carried
// out by the call interface on the table's definition after checking that
// the stored values fit.
struct CVN_ColumnChange {
    std::string column;  // upper case
    std::string type;  // declared type as the engine keeps it; empty: unchanged
    std::string default_clause;  // "DEFAULT expr" in engine SQL; empty: unchanged
};

// A column compared with a placeholder in the (single) engine statement:
// the text [begin, end) compares as the engine does (a text column against
// a number compares texts); `numeric` is the same comparison made to
// compare numbers, as the server does, for when a number is bound to the
// placeholder `param` (1722 for a text of the column that is no number).
struct CVN_NumericBind {
    int param = 0;
    std::size_t begin = 0, end = 0;
    std::string numeric;
    // The same comparison without the check that the column holds a number
    // (for a column that refuses text, see CVN_NumberCheck), and the
    // column's name as the comparison writes it (qualifier dropped).
    std::string unchecked;
    std::string column;
};

// The constraint the translator gives every numeric column of the tables it
// creates (NUMBER, INTEGER, FLOAT, ...): a value that is no number after the
// column's affinity is refused (1722, as the server refuses it at INSERT and
// UPDATE); NULL passes. Its text in a table's stored definition marks the
// column as holding numbers only, so comparisons with numbers need no check
// per row. Tables created without it (older database files) keep the check.
std::string CVN_NumberCheck(const std::string& column);

// True for a declared type of the numeric family ("NUMBER(7,2)", "INTEGER",
// "FLOAT", ...).
bool CVN_IsNumberType(std::string_view declared);

// What a CREATE, DROP or ALTER TABLE ... RENAME did to a named object (kept
// in the object catalogue).
enum class CVN_ObjectChange { kNone, kCreate, kDrop, kRename };

// A write of the layer's storage catalogue (tablespaces, data files,
// rollback segments, clusters, physical attributes of segments, synonyms)
// made by a data definition statement, run in the statement's transaction
// after its engine statements: `sql` binds ?1 to the owner of the
// statement's object as resolved (the session's schema when it names none)
// and `values` to ?2, ?3, ... (an empty value binds NULL). A check: when
// `fail_code` is set and the write changes no row (a query: returns none),
// the statement fails with that code and `reason`, and nothing it did stays.
struct CVN_CatalogueWrite {
    std::string sql;
    std::vector<std::string> values;
    int fail_code = 0;
    std::string reason;
};

struct CVN_Translation {
    // Engine statements, run in order; all but the last are set-up steps
    // (CREATE OR REPLACE VIEW drops first). Empty for COMMIT, ROLLBACK,
    // ALTER SESSION SET CURRENT_SCHEMA and statements without effect
    // (CVN_TR_NOOP).
    std::vector<std::string> statements;
    std::uint32_t flags = 0;
    // Database links the statement reads through (upper case, "name@link").
    std::vector<std::string> links;
    // Object catalogue change: kind ("TABLE", "VIEW", "INDEX", "SEQUENCE"),
    // owner as written (empty: the session's current schema) and name.
    CVN_ObjectChange object_change = CVN_ObjectChange::kNone;
    std::string object_kind;
    std::string object_owner;
    std::string object_name;
    std::string new_name;  // kRename: the new name
    // Constraints to record (CREATE TABLE, ALTER TABLE ... ADD) and the
    // constraint to forget (ALTER TABLE ... DROP CONSTRAINT).
    std::vector<CVN_ConstraintDef> constraints;
    std::string dropped_constraint;
    // Columns whose type or default ALTER TABLE ... MODIFY changes, of the
    // table `changed_table` (upper case).
    std::vector<CVN_ColumnChange> column_changes;
    std::string changed_table;
    // The comparisons of columns with placeholders in statements[0].
    std::vector<CVN_NumericBind> numeric_binds;
    // The names of objects in the statements, in text order per statement;
    // `object_ref` is the index of the name of the object that `object_*`
    // describes (CREATE, DROP, ANALYZE), or -1.
    std::vector<CVN_NameRef> names;
    int object_ref = -1;
    // CREATE VIEW: the query as written (comments and all).
    std::string view_text;
    // Writes of the storage catalogue, in order.
    std::vector<CVN_CatalogueWrite> catalogue;
    // An index on a cluster: the cluster (owner as written, name).
    std::string base_owner, base_name, base_link;
    // CREATE/ALTER USER ... IDENTIFIED BY: the user (`object_name`) gets
    // this password (CVN_TR_SECRET); DROP USER ... CASCADE: the user's
    // objects go with it.
    std::string password;
    bool cascade = false;
};

// statements[0] with the comparisons of `numeric_binds` whose indexes are
// listed (ascending) made numeric.
std::string CVN_NumericVariant(const CVN_Translation& tr, const std::vector<std::size_t>& which);

// statements[statement] with the comparisons `which` made numeric (only for
// statement 0) and its names replaced by their engine names: engine[k] for
// names[k] (quoted as the name's use wants); with `engine` empty the names
// stay as written.
//
// `unchecked` (a subset of `which`) names the comparisons whose column holds
// numbers only: they get the comparison without the per-row check.
std::string CVN_StatementText(const CVN_Translation& tr, std::size_t statement, const std::vector<std::size_t>& which,
                              const std::vector<std::string>& engine, const std::vector<std::size_t>& unchecked = {});

// How the server folds an unquoted identifier: the ASCII letters a-z become
// upper case and every other character stays as written (größe names
// GRößE); a quoted identifier is taken exactly. The dictionary shows names
// so folded, and the tool folds the unquoted names it reads by this rule
// (zest_utf8::FoldName), so that both mean one object by one name.
std::string cvn_fold_name(std::string_view name);

// Translates one Corvan statement. Returns 0, or CVN_INVALID_SQL with a
// reason in *error (never containing literal values of the text). Pure
// function of the text: safe to call from several threads.
int CVN_TranslateSql(std::string_view sql, CVN_Translation* out, std::string* error);

// The same through the process-wide cache of translations (thread-safe).
// The returned translation is shared and immutable; null on error.
std::shared_ptr<const CVN_Translation> CVN_TranslateCached(std::string_view sql, int* code, std::string* error);

// Splits a script into statements: ";" ends a statement outside quotes and
// comments, as does a line holding only "/"; "--" comments, "/* */" comments
// and lines starting with REM or REMARK are dropped. Each statement comes
// with the number of the line it starts on.
struct CVN_ScriptStatement {
    std::string text;
    int line = 0;
};
std::vector<CVN_ScriptStatement> CVN_SplitScript(std::string_view script);

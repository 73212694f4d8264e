// The collection services: how the collection driver (ZECO_Collect) reaches
// the collection and import operations of object kinds that live in other
// parts of the object model (schema collection and import, volume files,
// target schema and table listings, workload import). The kinds of the
// driver's own folder (instances, parameters, statistics, the database, the
// environment, the session's focus) are called directly. Each part installs its operations here when it is
// loaded into the library; until one is installed, the step that needs it
// fails with message 12180 naming what is missing, before it changes
// anything, and the steps that do not need it run normally.
//
// The driver hands each operation a plain request of the values it chose
// (the schema's collect flag word and modification mask, the statistics
// sample mode, the workload's import kind), so that the mapping from the
// record's flag words to those values is the driver's and can be seen here.
//
// Process-wide, GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zest_string.h"
#include "zeva_basetype.h"

class ZELI_List;
class ZEDM_Directory;
class ZEMM_Message;

// One object chosen under a schema: its type code (401 table or view, 408,
// 413, 414, 416, 504) and name.
struct ZECO_SchemaObject {
    long Type = 0;
    ZEST_String Name{""};
};

// A schema to collect or import: the schema object's identity (Lschema, the
// id of its repository row, ZEVA_MISSING for a new one; Name; Database, its
// parent), its collect flag word and modification mask, and the objects the
// user chose under it (in the order chosen: tables and views, indexes,
// clusters, sequences, stored functions, synonyms).
struct ZECO_SchemaRequest {
    long Lschema = ZEVA_MISSING;
    ZEST_String Name{""};
    long Database = ZEVA_MISSING;
    long Flags = 0;
    unsigned long Mod = 0;
    std::vector<ZECO_SchemaObject> Objects;
};

// Bits of a workload request's modification mask that the workload step
// sets from the workload flags (the workload's imports read the same bits).
constexpr unsigned long ZECO_WM_REPLACE = 0x1;  // a taken application name is replaced
constexpr unsigned long ZECO_WM_APPEND = 0x8;  // ... or numbered
constexpr unsigned long ZECO_WM_STRICT = 0x8000;  // requests that do not fit are not stored
constexpr unsigned long ZECO_WM_COLLAPSE_TRANSACTIONS = 0x800000;
constexpr unsigned long ZECO_WM_REQUEST_STATISTICS = 0x4000000;  // the trace's requests get statistics
constexpr unsigned long ZECO_WM_EXTRACT_STATISTICS = 0x10000000;  // the trace's statistics are read
constexpr unsigned long ZECO_WM_REPOSITORY = 0x20000000;  // the trace import stores what it reads
// The trace import writes its file only; no import reads this bit: a mask
// without ZECO_WM_REPOSITORY is what keeps the trace out of the repository.
constexpr unsigned long ZECO_WM_FILE_ONLY = 0x40000000;

// A workload import: the session (the workload's id and parent), its
// modification mask, the import kind (1 KWF file, 2 trace collection, 3
// shared SQL area) and the names it reads or writes.
struct ZECO_WorkloadRequest {
    long Session = ZEVA_MISSING;
    unsigned long Mod = 0;
    long Import_type = 0;
    ZEST_String KwfFile{""};
    ZEST_String OutputFile{""};
    ZEST_String TraceConnect{""};
};

// What a workload import tells its caller of the requests whose statements
// failed, by the message id of each one's first failure: how many, and a
// copy of the first one's failure message. Left out: not stored (the
// strict mask); kept invalid: stored, marked invalid. Filled also when the
// import ends with the warning that it kept requests marked invalid.
struct ZECO_RequestFailure {
    long count = 0;
    std::shared_ptr<ZEMM_Message> first;
};
using ZECO_RequestFailures = std::map<long, ZECO_RequestFailure>;
struct ZECO_WorkloadOutcome {
    ZECO_RequestFailures left_out;
    ZECO_RequestFailures kept_invalid;
    // The applications an append added beside a taken name: the file's
    // name and the numbered one it was given, in the order of the file.
    std::vector<std::pair<std::string, std::string>> numbered;
};

struct ZECO_Services {
    // Collects the schema from the connected target / imports it from a SQL
    // DDL file. Throws ZEEX_CollectionAborted when the import is stopped.
    void (*SchemaCollect)(ZECO_SchemaRequest& schema) = nullptr;
    void (*SchemaImport)(ZECO_SchemaRequest& schema, const ZEST_String& file) = nullptr;
    // Reads a volume file: table and column cardinalities of one schema.
    void (*VolumeImport)(long database, const ZEST_String& schema, const ZEST_String& file) = nullptr;
    // Appends one ZECO_CollectItem per owner of the connected target.
    void (*TargetSchemas)(ZELI_List& items) = nullptr;
    // Lists the tables and views of the target schema named by the node as
    // its children (type 1 table, 2 view).
    void (*TargetTables)(ZEDM_Directory* node) = nullptr;
    // Imports a workload; outcome receives what became of the requests
    // whose statements failed.
    void (*WorkloadImport)(const ZECO_WorkloadRequest& request, ZECO_WorkloadOutcome& outcome) = nullptr;
    // Rebuilds the analysis rows of the statements of the session's valid
    // requests that a collection left out of date (without rows, or naming
    // a table or view that is no longer there) against its schemas as they
    // stand now (a statement that no longer fits keeps what it had); a
    // cancel is thrown on.
    void (*StatementsAnalyse)(long session) = nullptr;
};

// Installs the operations that are not null in services; the others stay
// as they are. Returns the services in force before.
ZECO_Services zeco_install_services(const ZECO_Services& services);
// Replaces all services at once (null entries uninstall); returns the
// services in force before. For a part unloading and for tests.
ZECO_Services zeco_replace_services(const ZECO_Services& services);
// The services in force.
const ZECO_Services& zeco_services();
// Signals 12180 (what, the part that provides it) and throws ZEEX_Error
// 12180 when installed is false.
void zeco_require_service(bool installed, const char* what, const char* part);

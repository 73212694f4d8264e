// The Schema page's options on their way to the collection, every bit named
// once: the schema flags the page sets (ZECO_S_*, ZECO_Collect's
// SchemaFlags), the collect flags of each schema the driver maps them to
// (ZELS_K_*, ZELS_Lschema's Flags, ZECO_Collect::SetSchemaCollectFlags), and
// the collect word of its tables and clusters the schema maps those to
// (ZELS_W_*, ZELS_Lschema::Table_stats and Cluster_stats).
#pragma once

#include "zefs_flagset.h"

// ---- Schema flags: one bit per option of the page.
enum class ZECO_SchemaBit : uint32_t {
    // The source: an instance (its log-on shared), else the files.
    ZECO_S_SHARE_CONNECTION = 0x1,
    ZECO_S_VOLUME_FILE = 0x2,
    ZECO_S_SQL_FILE = 0x4,
    // The overwrite mode.
    ZECO_S_REPLACE_SCHEMA = 0x8,
    ZECO_S_REPLACE_TABLES = 0x10,
    // The statistics' method: the target's own, or SQL ANALYZE.
    ZECO_S_OWN_STATS = 0x20,
    ZECO_S_ANALYZE = 0x40,
    // The statistics' extent of tables (estimate or compute with a full scan),
    // their two options (the first: scan the columns), of indexes and of
    // clusters.
    ZECO_S_TABLE_ESTIMATE = 0x80,
    ZECO_S_TABLE_COMPUTE = 0x100,
    ZECO_S_TABLE_OPTION_1 = 0x200,
    ZECO_S_TABLE_OPTION_2 = 0x400,
    ZECO_S_INDEX_COMPUTE = 0x800,
    ZECO_S_INDEX_ESTIMATE = 0x1000,
    ZECO_S_CLUSTER_COMPUTE = 0x2000,
    ZECO_S_CLUSTER_ESTIMATE = 0x4000,
    ZECO_S_CLUSTER_OPTION = 0x8000,
    // The object kinds to collect.
    ZECO_S_TABLES = 0x10000,
    ZECO_S_INDEXES = 0x20000,
    ZECO_S_CLUSTERS = 0x40000,
    ZECO_S_SYNONYMS = 0x80000,
    ZECO_S_SEQUENCES = 0x100000,
    ZECO_S_FUNCTIONS = 0x200000,
};
using enum ZECO_SchemaBit;
template <>
inline constexpr bool ZEFS_FLAG_BITS<ZECO_SchemaBit> = true;
using ZECO_SchemaFlags = ZEFS_FlagSet<ZECO_SchemaBit>;
inline constexpr ZECO_SchemaFlags ZECO_S_KINDS =
    ZECO_S_TABLES | ZECO_S_INDEXES | ZECO_S_CLUSTERS | ZECO_S_SYNONYMS | ZECO_S_SEQUENCES | ZECO_S_FUNCTIONS;

// ---- Collect flags of a schema.
enum : long {
    ZELS_K_CLUSTERS = 0x2,
    ZELS_K_INDEXES = 0x8,
    ZELS_K_TABLES = 0x10,
    ZELS_K_SEQUENCES = 0x40,
    ZELS_K_FUNCTIONS = 0x80,
    ZELS_K_SYNONYMS = 0x100,
    ZELS_K_KINDS = 0x3ff,  // every kind of a schema
    // The database-wide group (a database's Flags and the group's schema):
    // the database's own figures (name, version, options), its users, a bit
    // the group carries that nothing reads, public synonyms, tablespaces and
    // rollback segments.
    ZELS_K_DB_INFO = 0x400,
    ZELS_K_DB_USERS = 0x800,
    ZELS_K_DB_SPARE = 0x1000,
    ZELS_K_PUBLIC_SYNONYMS = 0x2000,
    ZELS_K_TABLESPACES = 0x4000,
    ZELS_K_RBS = 0x8000,
    // Any of these: the database-wide group.
    ZELS_K_DATABASE_WIDE =
        ZELS_K_DB_INFO | ZELS_K_DB_USERS | ZELS_K_DB_SPARE | ZELS_K_PUBLIC_SYNONYMS | ZELS_K_TABLESPACES | ZELS_K_RBS,
    ZELS_K_OWN_STATS = 0x20000,
    ZELS_K_ANALYZE = 0x40000,
    ZELS_K_TABLE_COMPUTE = 0x80000,
    ZELS_K_TABLE_ESTIMATE = 0x100000,
    ZELS_K_TABLE_OPTION_1 = 0x200000,
    ZELS_K_TABLE_OPTION_2 = 0x400000,
    ZELS_K_INDEX_COMPUTE = 0x800000,
    ZELS_K_INDEX_ESTIMATE = 0x1000000,
    ZELS_K_CLUSTER_COMPUTE = 0x2000000,
    ZELS_K_CLUSTER_ESTIMATE = 0x4000000,
    ZELS_K_CLUSTER_OPTION = 0x8000000,
};

// Mod bit of a schema collected again: its existing tables are replaced.
constexpr unsigned long ZELS_K_MOD_REPLACE_TABLES = 0x200000;

// ---- Collect word of a schema's tables and clusters (their Flags, in
// memory only): one word for both, whose low bits mean the same to each.
enum class ZELS_CollectBit : uint32_t {
    // The statistics' method: the tool's own measurement, or ANALYZE on the
    // target and its dictionary statistics (wins).
    ZELS_W_OWN_STATS = 0x1,
    ZELS_W_ANALYZE = 0x2,
    // Their extent: every row (ANALYZE computes), or analysis_row_limit
    // rows sampled (wins).
    ZELS_W_COMPUTE = 0x4,
    ZELS_W_ESTIMATE = 0x8,
    // A table's second option (passed through; it chooses the progress
    // message), its first (the columns' distinct counts too), its kind
    // chosen (the definition and children read, stored as new), and nothing
    // stored.
    ZELS_W_TABLE_OPTION_2 = 0x10,
    ZELS_W_TABLE_OPTION_1 = 0x20,
    ZELS_W_TABLES = 0x40,
    ZELS_W_TABLE_NO_STORE = 0x80,
    // A cluster's option (passed through), its kind chosen (the definition
    // read; a new cluster always), and collected into memory only.
    ZELS_W_CLUSTER_OPTION = 0x10,
    ZELS_W_CLUSTERS = 0x20,
    ZELS_W_CLUSTER_NO_STORE = 0x40,
};
template <>
inline constexpr bool ZEFS_FLAG_BITS<ZELS_CollectBit> = true;
using ZELS_CollectWord = ZEFS_FlagSet<ZELS_CollectBit>;
using enum ZELS_CollectBit;

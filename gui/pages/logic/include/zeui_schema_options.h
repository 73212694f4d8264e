// What the Schema page hands the collection driver: the schema flags of the
// page's choices, and the merge of the chosen schemas into the list the
// schema step goes through.
#pragma once

#include <string>

#include "zeco_schema_flags.h"

class ZECO_Collect;

// The page's choices, as its controls hold them.
struct ZEUI_SchemaChoices {
    bool instanceSource = false;  // else the files
    bool schema = false;  // collect the schema definitions
    bool statistics = false;
    bool overwriteSchema = true;
    bool overwriteTable = false;
    bool sqlAnalyze = false;  // else the Tunivar scan
    bool estimate = false;
    bool fullScan = false;
    bool scanColumns = false;
    int rowLimit = 100;
};

// The schema flag bits the page owns: it clears them before each apply.
inline constexpr ZECO_SchemaFlags ZEUI_SCHEMA_PAGE_FLAGS = ZECO_S_KINDS | ZECO_S_SHARE_CONNECTION | ZECO_S_VOLUME_FILE |
    ZECO_S_SQL_FILE | ZECO_S_REPLACE_SCHEMA | ZECO_S_REPLACE_TABLES | ZECO_S_OWN_STATS | ZECO_S_ANALYZE |
    ZECO_S_TABLE_ESTIMATE | ZECO_S_TABLE_COMPUTE | ZECO_S_TABLE_OPTION_1;
// The rows an estimate may be limited to.
inline constexpr int ZEUI_ROW_LIMIT_MIN = 1;
inline constexpr int ZEUI_ROW_LIMIT_MAX = 1000000;

// The schema flags of the choices: every object kind (ZECO_S_KINDS) with the
// schema definitions; the source (ZECO_S_SHARE_CONNECTION an instance; for
// the files ZECO_S_VOLUME_FILE the statistics' KWF file, ZECO_S_SQL_FILE the
// definitions' SQL file); the overwrite mode (ZECO_S_REPLACE_SCHEMA,
// ZECO_S_REPLACE_TABLES); with statistics, the method (ZECO_S_ANALYZE, else
// ZECO_S_OWN_STATS), the extent (ZECO_S_TABLE_ESTIMATE, else
// ZECO_S_TABLE_COMPUTE with a full scan) and ZECO_S_TABLE_OPTION_1 to scan
// the columns.
ZECO_SchemaFlags zeui_schema_flags(const ZEUI_SchemaChoices& choices);

// The driver's RepositorySchemas become the schemas the collection goes
// through: a target schema the repository holds continues as the target's
// node (the repository's is destroyed), chosen or not; a new target schema
// joins them only when chosen, else it stays in TargetSchemas. Every table
// and view node below them gets the table type 401.
void zeui_merge_chosen_schemas(ZECO_Collect& driver);

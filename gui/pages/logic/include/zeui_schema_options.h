// What the Schema page hands the collection driver: the schema flags of the
// page's choices, and the merge of the chosen schemas into the list the
// schema step goes through.
#pragma once

#include <string>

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
inline constexpr long ZEUI_SCHEMA_PAGE_FLAGS = 0x3F0000 | 0x3FF;
// The rows an estimate may be limited to.
inline constexpr int ZEUI_ROW_LIMIT_MIN = 1;
inline constexpr int ZEUI_ROW_LIMIT_MAX = 1000000;

// The schema flags of the choices: every object kind (0x3F0000) with the
// schema definitions; the source (0x1 an instance; for the files 0x2 the
// statistics' KWF file, 0x4 the definitions' SQL file); the overwrite mode
// (0x8 schema, 0x10 table); with statistics, the method (0x40 SQL ANALYZE,
// else 0x20), the extent (0x80 estimate, else 0x100 with a full scan) and
// 0x200 to scan the columns.
long zeui_schema_flags(const ZEUI_SchemaChoices& choices);

// The driver's RepositorySchemas become the schemas the collection goes
// through: a target schema the repository holds continues as the target's
// node (the repository's is destroyed), chosen or not; a new target schema
// joins them only when chosen, else it stays in TargetSchemas. Every table
// and view node below them gets the table type 401.
void zeui_merge_chosen_schemas(ZECO_Collect& driver);

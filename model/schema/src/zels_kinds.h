// The kinds of object a schema, or the database-wide group, holds: one row
// per kind with its collect flag, its type code and what the schema's
// operations (the collection's choice, collection, load, validation,
// definition file, report, storing, freeing) do with it. Each operation
// walks the kinds in its own order (the order lists below: the order its
// messages and sections come in); a row says how, the order list when. Adding a kind: a row here and its
// flag in the order lists of the operations it takes part in (a definition
// file's statements are read by any kind with `defines`, in no order).
#pragma once

#include "zels_lschema.h"

class ZEWR_Report_writer;
struct zepr_tree;

struct ZELS_Kind {
    long bit = 0;  // ZELS_K_*
    long type = 0;  // the type code of its objects
    // Held under the database: the group's kind (a schema walks it only
    // when its flags ask for it; the group walks nothing else).
    bool databaseWide = false;
    // Appends a new object of the kind named `name` to the schema's list of
    // the kind (a chosen object of the collection); nullptr: never chosen.
    void (*choose)(ZELS_Lschema& schema, const ZEST_String& name) = nullptr;
    // Validates the objects of the kind the repository holds for the schema
    // (or for the group's database), with Mod w.
    void (*validate)(const ZELS_Lschema& schema, unsigned long w) = nullptr;
    // Writes the kind's section of the definition file, with Mod w.
    void (*exportTo)(const ZELS_Lschema& schema, ZEWR_Report_writer& writer, unsigned long w) = nullptr;
    // Writes the kind's part of the schema's section of the data report.
    void (*report)(const ZELS_Lschema& schema, ZEWR_Report_writer& writer) = nullptr;
    // Reads what the repository holds of the kind into the schema's list,
    // with the schema's Mod.
    void (*load)(ZELS_Lschema& schema) = nullptr;
    // The flags that ask for the kind's collection (its own bit, and for
    // clusters and tables the statistics words handed down to them).
    long collectBits = 0;
    // Collects the kind from the target with Mod w: the chosen objects of
    // the schema's list, or else every object of the owner (of the
    // database for the group's kinds).
    void (*collect)(ZELS_Lschema& schema, unsigned long w) = nullptr;
    // Deletes every object of the kind under the schema `schema` (the
    // deletion of a schema, inside its transaction); verbose: its progress
    // messages.
    void (*deleteAll)(long schema, long verbose) = nullptr;
    // The flags under which Insert stores the kind's list (the synonyms'
    // list holds the public ones too).
    long storeBits = 0;
    // Insert's step of the kind: every object of its list marked invalid,
    // given Mod w and its position, stored under the schema or the
    // database; the list freed afterwards.
    void (*store)(ZELS_Lschema& schema, unsigned long w) = nullptr;
    // Frees the objects of the kind's list (the public synonyms have none
    // of their own).
    void (*purge)(ZELS_Lschema& schema) = nullptr;
    // Appends a clone of every object of the kind's list in `from` to its
    // list in `to` (the copy of a schema; the public synonyms have no list
    // of their own).
    void (*copy)(ZELS_Lschema& to, const ZELS_Lschema& from) = nullptr;
    // The opcodes (statement grammar) of the nodes of a CREATE statement
    // that define an object of the kind (tables: TABLE and VIEW); 0: none.
    int defines[2] = {0, 0};
    // Reads such a node of a definition file into the schema's list, when
    // the schema's flags import the kind; is_public: CREATE PUBLIC.
    void (*define)(ZELS_Lschema& schema, const zepr_tree* node, bool is_public) = nullptr;
    // The schema's list of the kind's objects (the public synonyms have
    // none of their own).
    ZELI_List& (ZELS_Lschema::*list)() = nullptr;
    // ---- A definition file stored as it is read (ZELS_Lschema::Import).
    // The kinds whose objects the store step looks up by name, so that
    // they must be stored before any object of this kind: the store order
    // gives them, storing as read only when none comes after.
    long storedAfter = 0;
    // Kept in the list as read and stored with the end of the file.
    bool heldToEnd = false;
    // Once objects of the kinds clashesWith have been stored as read:
    // whether storing the object just read (alone in the kind's list)
    // would meet one of them where the store order had it first.
    long clashesWith = 0;
    bool (*clashes)(ZELS_Lschema& schema) = nullptr;
};

// The row of a kind's flag; nullptr for a flag that names no kind.
const ZELS_Kind* zels_kind(long bit);
// The row of the kind whose objects have type code `type`; nullptr: none.
const ZELS_Kind* zels_kind_of_type(long type);
// The row of the kind whose define reads the node of a CREATE statement;
// nullptr: none.
const ZELS_Kind* zels_kind_defining(const zepr_tree* node);

// The lists of every kind of `from` cloned into `to`'s.
void zels_copy_lists(ZELS_Lschema& to, const ZELS_Lschema& from);

// The tables and their indexes of a schema, deleted set-wise with
// everything they take (src/zels_delete.cpp).
void zels_delete_tables(long schema, long verbose);

// The orders of the operations.
inline constexpr long ZELS_VALIDATE_ORDER[] = {
    ZELS_K_TABLESPACES, ZELS_K_DB_USERS,  ZELS_K_PUBLIC_SYNONYMS, ZELS_K_CLUSTERS, ZELS_K_TABLES,
    ZELS_K_INDEXES,     ZELS_K_SEQUENCES, ZELS_K_FUNCTIONS,       ZELS_K_SYNONYMS,
};
inline constexpr long ZELS_EXPORT_ORDER[] = {
    ZELS_K_TABLESPACES, ZELS_K_RBS,     ZELS_K_DB_USERS, ZELS_K_PUBLIC_SYNONYMS, ZELS_K_CLUSTERS,
    ZELS_K_TABLES,      ZELS_K_INDEXES, ZELS_K_SYNONYMS, ZELS_K_SEQUENCES,       ZELS_K_FUNCTIONS,
};
inline constexpr long ZELS_REPORT_ORDER[] = {ZELS_K_TABLES, ZELS_K_INDEXES, ZELS_K_CLUSTERS, ZELS_K_SYNONYMS};
// The synonyms' load reads the public ones too.
inline constexpr long ZELS_LOAD_ORDER[] = {ZELS_K_TABLESPACES, ZELS_K_DB_USERS, ZELS_K_CLUSTERS,  ZELS_K_TABLES,
                                           ZELS_K_INDEXES,     ZELS_K_SYNONYMS, ZELS_K_SEQUENCES, ZELS_K_FUNCTIONS};
// The tablespaces' collection brings the rollback segments along; the
// tables' their indexes.
inline constexpr long ZELS_COLLECT_ORDER[] = {ZELS_K_TABLESPACES, ZELS_K_DB_USERS, ZELS_K_PUBLIC_SYNONYMS,
                                              ZELS_K_CLUSTERS,    ZELS_K_TABLES,   ZELS_K_SEQUENCES,
                                              ZELS_K_FUNCTIONS,   ZELS_K_SYNONYMS};
// The clusters go before their tables; the tables take their indexes.
inline constexpr long ZELS_DELETE_ORDER[] = {ZELS_K_CLUSTERS, ZELS_K_TABLES, ZELS_K_SYNONYMS, ZELS_K_SEQUENCES,
                                             ZELS_K_FUNCTIONS};
// The tablespaces first: the SYSTEM tablespace the segments of the kinds
// of ZELS_K_SEGMENT_KINDS fall back to goes in right after them.
inline constexpr long ZELS_STORE_ORDER[] = {ZELS_K_TABLESPACES, ZELS_K_DB_USERS,  ZELS_K_RBS,
                                            ZELS_K_CLUSTERS,    ZELS_K_TABLES,    ZELS_K_INDEXES,
                                            ZELS_K_SEQUENCES,   ZELS_K_FUNCTIONS, ZELS_K_SYNONYMS};
inline constexpr long ZELS_K_SEGMENT_KINDS = ZELS_K_CLUSTERS | ZELS_K_TABLES | ZELS_K_INDEXES | ZELS_K_RBS;
inline constexpr long ZELS_PURGE_ORDER[] = {ZELS_K_CLUSTERS, ZELS_K_DB_USERS,  ZELS_K_INDEXES,
                                            ZELS_K_RBS,      ZELS_K_SEQUENCES, ZELS_K_FUNCTIONS,
                                            ZELS_K_SYNONYMS, ZELS_K_TABLES,    ZELS_K_TABLESPACES};

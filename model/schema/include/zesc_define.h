// The schema definition file's objects of tables, columns, constraints,
// views, indexes and clusters: the handlers that turn the parse tree of one
// CREATE TABLE, CREATE VIEW, CREATE INDEX or CREATE CLUSTER statement (the
// statement grammar's "goal" trees, read by opcode) into new objects of a
// schema object's lists, and the tree helpers every handler of the
// definition import shares (names, storage clauses, datatypes).
//
// Every object a handler builds gets the status 0x800 and is appended to its
// list as a reference: the list's owner frees it (Purge_list). Names pass the
// object's name limit or 30 characters (7087, ZEEX_Error); sizes are read in
// 64 bits, their K or M applied, and refused (7088, ZEEX_Error) when they do
// not fit the repository's numbers. Nothing is stored here: the caller
// inserts the schema once the whole file is read.
#pragma once

#include "zecn_column.h"
#include "zepr_tree.h"
#include "zest_string.h"

class ZECL_CvnCluster;
class ZEFN_CvnFunction;
class ZEID_CvnIndex;
class ZELI_List;
class ZELS_Lschema;
class ZESG_CvnSegment;
class ZESQ_CvnSequence;
class ZESY_CvnSynonym;
class ZETB_CvnTable;

// One datatype as a definition file writes it; every number 0 until read.
struct zels_datatype_t {
    zecn_datatype_t datatype = ZECN_UNDEFINED;
    long size = 0;
    long scale = 0;
    long precision = 0;
};

// The text of node's first child ("" for a node without children or whose
// first child is not a leaf).
void zels_get_first_leaf(const zepr_tree* node, ZEST_String& text);
// A name written as name or owner.name: with two leaves among node's
// children, owner is the first and name the second; with one, name is it and
// owner is left as it was. Interior children (a link) are passed over.
void zels_get_two_level_name(const zepr_tree* node, ZEST_String& name, ZEST_String& owner);
// The size of a clause node (SIZE, INITIAL, NEXT, OPTIMAL): its number with
// a K or M after it applied, in 64 bits; NULL is 0. More than the repository
// holds: 7808 naming clause, ZEEX_Error.
long zesc_size_in_bytes(const zepr_tree* node, const char* clause);
// The eight values of a STORAGE clause node, in the order initial, next,
// minextents, maxextents, pctincrease, freelists, freelist groups, optimal;
// each -999 unless the clause gives it. MAXEXTENTS UNLIMITED is -1, OPTIMAL
// NULL 0; INITIAL, NEXT and OPTIMAL are bytes with their K or M applied.
void zels_get_storage_options(const zepr_tree* node, long values[8]);
// Sets the segment's Storage to 1 and its seven storage values from the
// STORAGE clause node (OPTIMAL is not kept).
void zels_set_segment_storage(const zepr_tree* node, ZESG_CvnSegment& segment);
// The datatype of a datatype node (ROWID, the numeric types, DATE, RAW,
// MLSLABEL, the character and LONG types): its code and default size, then
// the first number to the size (types with a length) or the precision, the
// second to the scale; a "*" precision ends the reading. The procedural
// types (BOOLEAN and the others) are ZECN_UNDEFINED.
void zels_get_datatype(const zepr_tree* node, zels_datatype_t& type);
// Sets column's datatype, size, scale and precision from a column datatype
// node; any other node: 7089, ZEEX_Error.
void zels_get_column_datatype(ZECN_CvnColumn& column, const zepr_tree* node);

// CREATE TABLE (the table node): a new table (kind 1) in tables with its
// columns, its PRIMARY KEY, UNIQUE and FOREIGN KEY constraints (NULL, NOT
// NULL and CHECK make none), its cluster clause, storage and tablespace.
ZETB_CvnTable* zels_get_table_definition(const zepr_tree* node, ZELI_List& tables);
// CREATE VIEW (the view node): a new table of kind 2 in tables with the
// query's formatted text and one column per listed name.
ZETB_CvnTable* zels_get_view_definition(const zepr_tree* node, ZELI_List& tables);
// One constraint node of a table or a column (column empty for a table
// constraint) into list; a constraint of no kept kind is dropped.
void zels_get_constraint_definition(const zepr_tree* node, ZELI_List& list, const ZEST_String& table,
                                    const ZEST_String& column);
// CREATE INDEX (the index node): a new index in indexes, on a table with its
// columns in order (DESC kept) or on a cluster.
ZEID_CvnIndex* zels_get_index_definition(const zepr_tree* node, ZELI_List& indexes);
// CREATE CLUSTER (the cluster node): a new cluster in clusters with its key
// columns, SIZE (units applied), index or hash kind and attributes.
ZECL_CvnCluster* zels_get_cluster_definition(const zepr_tree* node, ZELI_List& clusters);

// CREATE [PUBLIC] SYNONYM (the synonym node): a new synonym in synonyms,
// public or of its owner, naming its object (owner.object) and link.
ZESY_CvnSynonym* zels_get_synonym_definition(const zepr_tree* node, bool is_public, ZELI_List& synonyms);
// CREATE SEQUENCE and CREATE FUNCTION: a new object of its owner in list.
ZESQ_CvnSequence* zels_get_sequence_definition(const zepr_tree* node, ZELI_List& sequences);
ZEFN_CvnFunction* zels_get_function_definition(const zepr_tree* node, ZELI_List& functions);

// One child of a CREATE statement's node: an object of the kind the node
// defines goes into the schema's list of the kind (users, tablespaces,
// rollback segments and synonyms only when the schema's Flags import that
// kind: 0x800, 0x4000, 0x8000; 0x100, for a public synonym also 0x2000) and
// 1 is returned; any other child is left to the caller (returns 0).
// is_public: the statement said CREATE PUBLIC (synonyms, rollback segments).
long zels_define_schema_object(ZELS_Lschema& schema, const zepr_tree* node, bool is_public = false);

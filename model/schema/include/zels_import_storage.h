// The database-wide statements of a definition file: CREATE USER (default
// and temporary tablespace, quotas), CREATE TABLESPACE (datafiles, DEFAULT
// STORAGE, ONLINE / OFFLINE / PERMANENT / TEMPORARY / READ ONLY) and CREATE
// [PUBLIC] ROLLBACK SEGMENT (TABLESPACE, STORAGE with OPTIMAL), read from
// the statement grammar's trees into a schema object's lists.
//
// Every object built gets the status 0x800 and is appended to its list as a
// reference (the schema object frees it). The password and PROFILE of a user
// are passed over: nothing of them is kept. Datafile sizes and quotas are
// read in 64 bits with their K or M and stored in the repository's 2 KB
// units (rounded down; 7088 when the units do not fit, ZEEX_Error); storage
// values stay bytes as the storage classes keep them. Names over their limit
// (30, a datafile's 257) stop the import with 7087 (ZEEX_Error).
#pragma once

#include "zepr_tree.h"

class ZEDBU_CvnDbUser;
class ZELI_List;
class ZELS_Lschema;
class ZESG_CvnSegment;
class ZETS_CvnTablespace;

// The handlers, each given the statement's node and the list it appends to;
// each returns the new object.
ZEDBU_CvnDbUser* zels_get_dbuser_definition(const zepr_tree* node, ZELI_List& users);
ZETS_CvnTablespace* zels_get_tablespace_definition(const zepr_tree* node, ZELI_List& tablespaces);
// Segment_type rollback, RBS_Public from is_public, the owner the
// dictionary gives such a segment ("PUBLIC" for a public one, else "SYS"),
// tablespace "SYSTEM" unless the statement names one.
ZESG_CvnSegment* zels_get_rbs_definition(const zepr_tree* node, bool is_public, ZELI_List& segments);

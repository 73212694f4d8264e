// The message ids that the schema objects (columns, indexes, constraints,
// tables) name. The texts are in model/schema/text/us/schema.txt (7042,
// 7053, 7058, 7060 and 7087 are the foundation's and the core's); the test
// zesc_msgids_test.cpp reads this header and checks that every id listed
// here has a text.
#pragma once

enum : long {
    ZESC_MSG_NOT_VALID = 7042,  // The %1 is not valid.
    ZESC_MSG_NOT_FOUND = 7053,  // The %1 does not exist.
    ZESC_MSG_DUPLICATE = 7058,  // Duplicate or undefined %1.
    ZESC_MSG_RANGE = 7060,  // The value must lie between %1 and %2.
    ZESC_MSG_OWNER_MISMATCH = 7070,  // The owner %1 differs from the owner %2 of the table.
    ZESC_MSG_TOO_LONG = 7087,  // The text %1 is longer than %2 characters.
    ZESC_MSG_NO_DATATYPE = 7089,  // A column of the definition file has no datatype that can be read.
    ZESC_MSG_LABEL_SCHEMA = 7127,  // Schema  // The text %1 is longer than %2 characters.
    // Columns.
    ZESC_MSG_TABLE_CARDINALITY = 10129,  // TABLE (the cardinality of the table)
    ZESC_MSG_LABEL_DATATYPE = 10130,  // Datatype
    ZESC_MSG_LABEL_CARDINALITY = 10131,  // Cardinality
    // Tables and views.
    ZESC_MSG_TABLE_LOAD = 10086,  // Loading table %1 ...
    ZESC_MSG_TABLE_COLLECT = 10087,  // Collecting table %1 ...
    ZESC_MSG_TABLE_DELETE = 10088,  // Deleting table %1 ...
    ZESC_MSG_TABLE_VALIDATE = 10090,  // Validating table %1 ...
    ZESC_MSG_TABLE_REPORT = 10091,  // Reporting table %1 ...
    ZESC_MSG_TABLE_STATS = 10092,  // Collecting the statistics of table %1 ...
    ZESC_MSG_TABLE_KEYS_REPORT = 10094,  // Reporting the constraints of table %1 ...
    ZESC_MSG_VIEW_LOAD = 10095,  // Loading view %1 ...
    ZESC_MSG_VIEW_COLLECT = 10096,  // Collecting view %1 ...
    ZESC_MSG_VIEW_DELETE = 10097,  // Deleting view %1 ...
    ZESC_MSG_VIEW_VALIDATE = 10099,  // Validating view %1 ...
    ZESC_MSG_VIEW_REPORT = 10100,  // Reporting view %1 ...
    ZESC_MSG_VIEW_KEYS_REPORT = 10101,  // Reporting the constraints of view %1 ...
    // The table and constraint report sections.
    ZESC_MSG_TABLES_TITLE = 10102,  // Tables
    ZESC_MSG_REPORT_TABLE = 10103,  // Table
    ZESC_MSG_REPORT_CARDINALITY = 10104,  // Rows
    ZESC_MSG_REPORT_ROW_LENGTH = 10105,  // Row length
    ZESC_MSG_REPORT_COLUMN = 10106,  // Column
    ZESC_MSG_REPORT_DISTINCT = 10107,  // Distinct
    ZESC_MSG_REPORT_PRIMARY_KEY = 10108,  // Primary key
    ZESC_MSG_REPORT_DATATYPE = 10109,  // Datatype
    ZESC_MSG_REPORT_UNKNOWN = 10110,  // unknown
    ZESC_MSG_REPORT_KEY_MARK = 10111,  // PK
    // The table's property page: labels 10112 (cluster) to 10125
    // (cardinality), the text of an unlimited number of extents.
    ZESC_MSG_TABLE_LABEL_CLUSTER = 10112,  // Cluster
    ZESC_MSG_TABLE_LABEL_CARDINALITY = 10125,  // Rows
    ZESC_MSG_TABLE_UNLIMITED = 10126,  // Unlimited
    ZESC_MSG_CONSTRAINTS_TITLE = 10132,  // Constraints
    ZESC_MSG_REPORT_CONSTRAINT = 10133,  // Constraint
    ZESC_MSG_REPORT_CONSTRAINT_TABLE = 10134,  // Table
    ZESC_MSG_REPORT_KIND = 10135,  // Kind
    ZESC_MSG_REPORT_CONSTRAINT_COLUMN = 10136,  // Column
    ZESC_MSG_REPORT_KIND_UNIQUE = 10137,  // Unique
    ZESC_MSG_REPORT_KIND_PRIMARY = 10138,  // Primary
    ZESC_MSG_REPORT_KIND_CHECK = 10139,  // Check
    ZESC_MSG_REPORT_KIND_VIEW_CHECK = 10140,  // View check
    ZESC_MSG_REPORT_KIND_FOREIGN = 10141,  // Foreign
    ZESC_MSG_REPORT_KIND_OTHER = 10142,  // Other
    ZESC_MSG_ANALYZE_WARNING = 10260,  // ANALYZE replaces the optimizer statistics of %1's tables ...
    // Constraints.
    ZESC_MSG_SQL_NOT_FOUND = 7073,  // %1, named in %2, is not in the repository.
    ZESC_MSG_LABEL_KIND = 10143,  // Kind
    ZESC_MSG_LABEL_COLUMN = 10144,  // Column
    ZESC_MSG_LABEL_INDEX = 10145,  // Index
    ZESC_MSG_NO_INDEX = 10146,  // (none)
    // Constraint kinds as displayed.
    ZESC_MSG_KIND_UNIQUE = 10147,  // Unique key
    ZESC_MSG_KIND_PRIMARY = 10148,  // Primary key
    ZESC_MSG_KIND_CHECK = 10149,  // Check
    ZESC_MSG_KIND_VIEW_CHECK = 10150,  // View check option
    ZESC_MSG_KIND_FOREIGN = 10151,  // Foreign key
    ZESC_MSG_KIND_NONE = 10152,  // Other
    // Indexes.
    ZESC_MSG_INDEX_LOAD = 10187,  // Loading index %1 ...
    ZESC_MSG_INDEX_COLLECT = 10188,  // Collecting index %1 ...
    ZESC_MSG_INDEX_DELETE = 10189,  // Deleting index %1 ...
    ZESC_MSG_INDEX_FORMAT = 10190,  // Writing the statement of index %1 ...
    ZESC_MSG_INDEX_VALIDATE = 10191,  // Validating index %1 ...
    ZESC_MSG_INDEX_STATS = 10193,  // Collecting the statistics of index %1 ...
    ZESC_MSG_INDEX_FILE_TITLE = 10198,  // Index implementation file
    ZESC_MSG_INDEX_REPORT = 10192,  // Reporting index %1 ...
    ZESC_MSG_INDEXES_TITLE = 10199,  // Indexes
    ZESC_MSG_REPORT_INDEX = 10200,  // Index
    ZESC_MSG_REPORT_INDEX_TABLE = 10201,  // Table or cluster
    ZESC_MSG_REPORT_INDEX_KIND = 10202,  // Kind
    ZESC_MSG_REPORT_KEY_COLUMN = 10203,  // Key column
    ZESC_MSG_REPORT_INDEX_KIND_TABLE = 10204,  // Table (10205 kind 2, 10206 kind 3)
    ZESC_MSG_REPORT_INDEX_KIND_2 = 10205,  // Kind 2
    ZESC_MSG_REPORT_INDEX_KIND_3 = 10206,  // Kind 3
    ZESC_MSG_REPORT_INDEX_KIND_CLUSTER = 10207,  // Cluster
    // Clusters.
    ZESC_MSG_HASH_REFUSED = 7805,  // The hash expression of cluster %1 ... is refused: %2
    ZESC_MSG_CLUSTER_NO_KEY = 7806,  // The cluster %1 has no key columns.
    ZESC_MSG_VIEW_QUERY = 10127,  // Query
    ZESC_MSG_VIEW_COLUMN = 10128,  // Columns
    ZESC_MSG_CLUSTER_LOAD = 10153,  // Loading cluster %1 ...
    ZESC_MSG_CLUSTER_COLLECT = 10154,  // Collecting cluster %1 ...
    ZESC_MSG_CLUSTER_DELETE = 10155,  // Deleting cluster %1 ...
    ZESC_MSG_CLUSTER_FORMAT = 10156,  // Writing the statement of cluster %1 ...
    ZESC_MSG_CLUSTER_VALIDATE = 10157,  // Validating cluster %1 ...
    ZESC_MSG_CLUSTER_REPORT = 10158,  // Reporting cluster %1 ...
    ZESC_MSG_CLUSTER_TITLE = 10159,  // Clusters
    ZESC_MSG_CLUSTER_HEAD_NAME = 10160,  // Cluster (10161 key column, 10162 datatype, 10163 type)
    ZESC_MSG_CLUSTER_INDEX = 10164,  // Index
    ZESC_MSG_CLUSTER_HASH = 10165,  // Hash
    ZESC_MSG_CLUSTER_LABEL_TYPE = 10166,  // Cluster type (labels to 10182 in the order of the page)
    ZESC_MSG_CLUSTER_UNLIMITED = 10183,  // Unlimited
    ZESC_MSG_CLUSTER_TYPE_OTHER = 10184,  // Other (10185 index cluster, 10186 hash cluster)
    // The index's property page: labels 10208 (kind) to 10223 (free list
    // groups), the text of an unlimited number of extents, the kinds.
    ZESC_MSG_INDEX_LABEL_KIND = 10208,  // Kind
    ZESC_MSG_INDEX_LABEL_CLUSTER = 10209,  // Cluster
    ZESC_MSG_INDEX_LABEL_TABLE = 10210,  // Table
    ZESC_MSG_INDEX_LABEL_COLUMN = 10211,  // Key column
    ZESC_MSG_INDEX_LABEL_NOSORT = 10212,  // No sort
    ZESC_MSG_INDEX_UNLIMITED = 10224,  // Unlimited
    ZESC_MSG_INDEX_KIND_OTHER = 10225,  // Cluster index
    ZESC_MSG_INDEX_KIND_TABLE = 10226,  // Table index
    // Schemas.
    ZESC_MSG_SCHEMA_INCOMPLETE = 7033,  // The %1 is incomplete: ... collect it again or purge it.
    ZESC_MSG_DATABASE_NOT_VALID = 7043,  // The database-wide objects are not valid.
    ZESC_MSG_DATABASE_COLLECT = 10000,  // Collecting the database-wide objects ...
    ZESC_MSG_DATABASE_IMPORT = 10001,  // Reading the database-wide objects from %1 ...
    ZESC_MSG_SCHEMA_IMPORT = 10078,  // Reading schema %1 from %2 ...
    ZESC_MSG_DATABASE_VALIDATE = 10003,  // Validating the database-wide objects ...
    ZESC_MSG_SCHEMA_INSERT = 10077,  // Storing schema %1 ...
    ZESC_MSG_SCHEMA_DELETE = 10079,  // Deleting schema %1 ...
    ZESC_MSG_SCHEMA_VALIDATE = 10081,  // Validating schema %1 ...
    ZESC_MSG_SCHEMA_REPORT = 10082,  // Reporting schema %1 ...
    ZESC_MSG_SCHEMA_TITLE = 10084,  // Schema report
    ZESC_MSG_SCHEMA_TITLE_NAME = 10085,  // : %1
    // Table and view statements.
    ZESC_MSG_TABLE_FORMAT = 10089,  // Writing the statement of table %1 ...
    ZESC_MSG_TABLE_VOLUME = 10093,  // Writing the volume statement of table %1 ...
    ZESC_MSG_VIEW_FORMAT = 10098,  // Writing the statement of view %1 ...
    ZESC_MSG_SIZE_TOO_BIG = 7808,  // The size %2 of %1 in the definition file does not fit the repository ...
    ZESC_MSG_DEFINITION_NOT_READ = 7809,  // The definition file's %1 statements are not read by this import ...
    ZESC_MSG_CLUSTER_CLAUSE = 7807,  // The table %1 has no key column at cluster position %2: ... not written.
    // The index design's commit.
    ZESC_MSG_COMMIT_INDEXES = 10194,  // Committing the index design ...
    ZESC_MSG_COMMIT_INDEXES_AT = 10195,  // Committing the index design: %1 of %2 indexes ...
    ZESC_MSG_COMMIT_WIP = 10196,  // Settling the indexes' pending changes ...
    ZESC_MSG_COMMIT_WIP_AT = 10197,  // Settling the indexes' pending changes: %1 of %2 indexes ...
};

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
    ZESC_MSG_LABEL_SCHEMA = 7127,  // Schema  // The text %1 is longer than %2 characters.
    // Columns.
    ZESC_MSG_TABLE_CARDINALITY = 10129,  // TABLE (the cardinality of the table)
    ZESC_MSG_LABEL_DATATYPE = 10130,  // Datatype
    ZESC_MSG_LABEL_CARDINALITY = 10131,  // Cardinality
    // Tables and views.
    ZESC_MSG_TABLE_DELETE = 10088,  // Deleting table %1 ...
    ZESC_MSG_VIEW_DELETE = 10097,  // Deleting view %1 ...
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
    // Clusters.
    ZESC_MSG_HASH_REFUSED = 7805,  // The hash expression of cluster %1 ... is refused: %2
    ZESC_MSG_CLUSTER_NO_KEY = 7806,  // The cluster %1 has no key columns.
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
};

// The message ids that the storage objects (segments, tablespaces,
// datafiles, database users and quotas) name. The texts are in
// model/storage/text/us/storage.txt (7053, 7058, 7073 and 7087 are the
// core's and the workload's, 7070 the schema folder's, 10074 the core's); the test
// zeso_msgids_test.cpp checks that every id listed here has a text.
#pragma once

enum : long {
    ZESO_MSG_STATEMENT_LEFT_OUT = 7047,  // The statement of %1 is left out: a name in it holds a control char ...
    ZESO_MSG_NOT_FOUND = 7053,  // The %1 does not exist.
    ZESO_MSG_DUPLICATE = 7058,  // %1 is a duplicate or is not defined.
    ZESO_MSG_SQL_NOT_FOUND = 7073,  // %1, named in %2, is not in the repository.
    ZESO_MSG_TOO_LONG = 7087,  // The text %1 is longer than %2 characters.
    ZESO_MSG_SIZE_TOO_BIG = 7088,  // The size of %1, %2 bytes, does not fit the repository.
    ZESO_MSG_EXTENT_TOO_BIG = 7841,  // The %1 extent of %2, %3 bytes, does not fit the repository ...
    ZESO_MSG_NAME_ZERO_BYTE = 10255,  // The name %4 of a %1 of %2 on the target holds a zero byte, ...
    ZESO_MSG_DEFINITION_NAME_TOO_LONG = 10270,  // The %1 %2 on the target is left out ...: the name %3 in its ...
    ZESO_MSG_NAME_TOO_LONG = 10271,  // The %1 %2 on the target has a name of %3 characters, more than ...
    ZESO_MSG_OWNER_ZERO_BYTE = 10272,  // The name %1 of an owner on the target holds a zero byte, ...
    ZESO_MSG_TEXT_ZERO_BYTE = 10256,  // The query of view %1 on the target holds a zero byte, ...
    // Tablespaces.
    ZESO_MSG_TABLESPACE_LOAD = 10005,  // Loading tablespace %1 ...
    ZESO_MSG_TABLESPACE_COLLECT = 10006,  // Collecting tablespace %1 ...
    ZESO_MSG_TABLESPACE_DELETE = 10007,  // Deleting tablespace %1 ...
    ZESO_MSG_TABLESPACE_FORMAT = 10008,  // Writing the statement of tablespace %1 ...
    ZESO_MSG_TABLESPACE_VALIDATE = 10009,  // Validating tablespace %1 ...
    ZESO_MSG_TABLESPACE_REPORT = 10010,  // Reporting tablespace %1 ...
    ZESO_MSG_TITLE_TABLESPACES = 10011,  // Tablespaces
    ZESO_MSG_HEAD_TABLESPACE = 10012,  // Tablespace
    ZESO_MSG_HEAD_DATAFILES = 10013,  // Datafiles
    ZESO_MSG_HEAD_INITIAL = 10014,  // Initial
    ZESO_MSG_HEAD_NEXT = 10015,  // Next
    ZESO_MSG_HEAD_MINEXTENTS = 10016,  // Min ext.
    ZESO_MSG_HEAD_MAXEXTENTS = 10017,  // Max ext.
    ZESO_MSG_HEAD_PCTINCREASE = 10018,  // Pct incr.
    ZESO_MSG_HEAD_FREELISTS = 10019,  // Freelists
    ZESO_MSG_HEAD_FREELIST_GROUPS = 10020,  // Groups
    ZESO_MSG_REPORT_UNLIMITED = 10021,  // UNLIMITED
    ZESO_MSG_TABLESPACE_FILE_TITLE = 10022,  // Tablespace changes
    ZESO_MSG_SIZE_PLACEHOLDER = 10023,  // <size>
    ZESO_MSG_LABEL_TS_INITIAL = 10024,  // Default initial extent
    ZESO_MSG_LABEL_TS_NEXT = 10025,  // Default next extent
    ZESO_MSG_LABEL_TS_MINEXTENTS = 10026,  // Default minimum extents
    ZESO_MSG_LABEL_TS_MAXEXTENTS = 10027,  // Default maximum extents
    ZESO_MSG_LABEL_TS_PCTINCREASE = 10028,  // Default percent increase
    ZESO_MSG_LABEL_TS_FREELISTS = 10029,  // Default free lists
    ZESO_MSG_LABEL_TS_FREELIST_GROUPS = 10030,  // Default free list groups
    ZESO_MSG_LABEL_TS_ONLINE = 10031,  // Online
    ZESO_MSG_LABEL_TS_READ_ONLY = 10032,  // Read only
    ZESO_MSG_LABEL_TS_PERMANENT = 10033,  // Permanent
    ZESO_MSG_TS_UNLIMITED_EXTENTS = 10034,  // UNLIMITED
    // Datafiles.
    ZESO_MSG_LABEL_FILE_NAME = 10035,  // File name
    ZESO_MSG_LABEL_FILE_SIZE = 10036,  // Size (2 KB units)
    // Segments.
    ZESO_MSG_RBS_FORMAT = 10037,  // Writing the statement of rollback segment %1 ...
    ZESO_MSG_LABEL_SEGMENT_KIND = 10038,  // Kind
    ZESO_MSG_KIND_OTHER = 10039,  // Other
    ZESO_MSG_KIND_CACHE = 10040,  // Cache
    ZESO_MSG_KIND_CLUSTER = 10041,  // Cluster
    ZESO_MSG_KIND_INDEX = 10042,  // Index
    ZESO_MSG_KIND_TABLE = 10043,  // Table
    ZESO_MSG_KIND_ROLLBACK = 10044,  // Rollback
    ZESO_MSG_KIND_DEFERRED_ROLLBACK = 10045,  // Deferred rollback
    ZESO_MSG_KIND_TEMPORARY = 10046,  // Temporary
    ZESO_MSG_LABEL_INITIAL = 10047,  // Initial extent
    ZESO_MSG_LABEL_NEXT = 10048,  // Next extent
    ZESO_MSG_LABEL_MINEXTENTS = 10049,  // Minimum extents
    ZESO_MSG_LABEL_MAXEXTENTS = 10050,  // Maximum extents
    ZESO_MSG_LABEL_PCTINCREASE = 10051,  // Percent increase
    ZESO_MSG_LABEL_FREELISTS = 10052,  // Free lists
    ZESO_MSG_LABEL_FREELIST_GROUPS = 10053,  // Free list groups
    ZESO_MSG_UNLIMITED_EXTENTS = 10054,  // UNLIMITED
    ZESO_MSG_LABEL_PUBLIC = 10055,  // Public
    ZESO_MSG_LABEL_OPTIMAL = 10056,  // Optimal size
    // Database users and quotas.
    ZESO_MSG_USER_LOAD = 10057,  // Loading database user %1 ...
    ZESO_MSG_USER_COLLECT = 10058,  // Collecting database user %1 ...
    ZESO_MSG_USER_DELETE = 10059,  // Deleting database user %1 ...
    ZESO_MSG_USER_FORMAT = 10060,  // Writing the statement of database user %1 ...
    ZESO_MSG_USER_VALIDATE = 10061,  // Validating database user %1 ...
    ZESO_MSG_USER_REPORT = 10062,  // Reporting database user %1 ...
    ZESO_MSG_USER_FILE_TITLE = 10063,  // Database user changes
    ZESO_MSG_TABLESPACE_PLACEHOLDER = 10064,  // <tablespace>
    ZESO_MSG_TITLE_USERS = 10065,  // Database users
    ZESO_MSG_HEAD_USER = 10066,  // User
    ZESO_MSG_HEAD_DEFAULT_TS = 10067,  // Default tablespace
    ZESO_MSG_HEAD_TEMPORARY_TS = 10068,  // Temporary tablespace
    ZESO_MSG_HEAD_QUOTA = 10069,  // Quotas
    ZESO_MSG_QUOTA_LINE = 10070,  // %1 on %2
    ZESO_MSG_QUOTA_UNLIMITED = 10071,  // unlimited
    ZESO_MSG_LABEL_DEFAULT_TS = 10072,  // Default tablespace
    ZESO_MSG_LABEL_TEMPORARY_TS = 10073,  // Temporary tablespace
    ZESO_MSG_UNLIMITED_QUOTA = 10074,  // UNLIMITED
    ZESO_MSG_QUOTA_LABEL = 10075,  // Quota on %1
    // Synonyms (7070 is the schema folder's text).
    ZESO_MSG_OWNER_MISMATCH = 7070,  // The owner %1 differs from the owner %2 of the table.
    ZESO_MSG_BAD_LINK = 7090,  // The database link %1 of synonym %2 is not a link name: the synonym is left out.
    ZESO_MSG_SYNONYM_LOAD = 10229,  // Loading synonym %1 ...
    ZESO_MSG_SYNONYM_COLLECT = 10230,  // Collecting synonym %1 ...
    ZESO_MSG_SYNONYM_DELETE = 10231,  // Deleting synonym %1 ...
    ZESO_MSG_SYNONYM_FORMAT = 10232,  // Writing the statement of synonym %1 ...
    ZESO_MSG_SYNONYM_VALIDATE = 10233,  // Validating synonym %1 ...
    ZESO_MSG_SYNONYM_REPORT = 10234,  // Reporting synonym %1 ...
    ZESO_MSG_PUBLIC_LOAD = 10235,  // Loading public synonym %1 ...
    ZESO_MSG_PUBLIC_COLLECT = 10236,  // Collecting public synonym %1 ...
    ZESO_MSG_PUBLIC_DELETE = 10237,  // Deleting public synonym %1 ...
    ZESO_MSG_PUBLIC_FORMAT = 10238,  // Writing the statement of public synonym %1 ...
    ZESO_MSG_PUBLIC_VALIDATE = 10239,  // Validating public synonym %1 ...
    ZESO_MSG_PUBLIC_REPORT = 10240,  // Reporting public synonym %1 ...
    ZESO_MSG_TITLE_SYNONYMS = 10241,  // Synonyms of %1
    ZESO_MSG_TITLE_PUBLIC_SYNONYMS = 10242,  // Public synonyms
    ZESO_MSG_HEAD_SYNONYM = 10243,  // Synonym
    ZESO_MSG_HEAD_PUBLIC_SYNONYM = 10244,  // Public synonym
    ZESO_MSG_HEAD_REF_OBJECT = 10245,  // Object
    ZESO_MSG_HEAD_REF_KIND = 10246,  // Kind
    ZESO_MSG_LABEL_REF_OBJECT = 10247,  // Object
    ZESO_MSG_LABEL_REF_KIND = 10248,  // Kind of object
    ZESO_MSG_LABEL_DB_LINK = 10249,  // Database link
    // The user file's warning of a missing initial password.
    ZESO_MSG_NO_PASSWORD = 10250,  // WARNING: no initial password ...
    ZESO_MSG_PASSWORD_NOT_EXPORTED = 10253,  // WARNING: a definition file holds no password ...
};

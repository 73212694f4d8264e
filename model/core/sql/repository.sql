REM The repository schema of the tuning tool: every ZE_ table, index and
REM sequence of the object model, in the Corvan dialect. Run by cvnadm to make
REM a repository:  cvnadm create repo.db repository.sql
REM The first log-on then creates the control row (ZERC_RepControl). Every
REM log-on also creates each table, index and sequence of this script that
REM the repository lacks (one made by an older script), touching nothing that
REM exists: add objects here, never change one that an installed repository
REM may already have.
REM Numbers are NUMBER (decimal): two-decimal values (hundredths) keep their
REM decimals. Text widths count characters. -999 and '-999' are the stored
REM missing values. The schema is that of repository version 409.

REM ---- Object model core --------------------------------------------------

REM One row per repository object of every kind.
CREATE TABLE ZE_OBJECT (
  ZE_ID                           NUMBER(10) NOT NULL,
  ZE_PARENT                       NUMBER(10) NOT NULL,
  ZE_TYPE                         NUMBER(10) NOT NULL,
  ZE_NAME                         VARCHAR2(70),
  ZE_CRE_DATE                     DATE,
  ZE_MOD_DATE                     DATE,
  ZE_POSITION                     NUMBER DEFAULT 0,
  ZE_STATUS                       NUMBER DEFAULT 0,
  ZE_HIDDEN                       NUMBER DEFAULT 0,
  ZE_NEW_OBJECT                   NUMBER DEFAULT 0,
  ZE_NUM_ATTR_01                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_02                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_03                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_04                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_05                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_06                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_07                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_08                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_09                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_10                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_11                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_12                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_13                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_14                  NUMBER DEFAULT 0,
  ZE_NUM_ATTR_15                  NUMBER DEFAULT 0,
  ZE_DATE_ATTR_01                 DATE,
  ZE_STR_ATTR_01                  VARCHAR2(30),
  ZE_STR_ATTR_02                  VARCHAR2(30),
  ZE_STR_ATTR_03                  VARCHAR2(255),
  ZE_STR_ATTR_04                  VARCHAR2(30),
  ZE_STR_ATTR_05                  VARCHAR2(255),
  ZE_STR_ATTR_06                  VARCHAR2(127),
  ZE_STR_ATTR_07                  VARCHAR2(257),
  CONSTRAINT ZE_OBJECT_PK PRIMARY KEY (ZE_ID)
);
REM ZE_STR_ATTR_03 holds a file path for the kinds that name a user-rule file
REM (session, instance); ZE_STR_ATTR_05 the sealed password of an instance,
REM longer than the 30 characters of its clear text.
REM An object is known by its parent, type and name: two writers (the GUI and
REM the duration collector, or two analysts) cannot both create one.
CREATE UNIQUE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME);
REM The children of a parent by name (whatever their kind), the children of
REM one kind in id order, and the generic-attribute lookup of the storage
REM objects (a rollback segment's tablespace and type: ZE_NUM_ATTR_01,
REM ZE_TYPE, ZE_NUM_ATTR_02).
CREATE INDEX ZE_OBJECT_PARENT_NAME ON ZE_OBJECT (ZE_PARENT, ZE_NAME);
CREATE INDEX ZE_OBJECT_PARENT_ID ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_ID);
CREATE INDEX ZE_OBJECT_ATTR ON ZE_OBJECT (ZE_NUM_ATTR_01, ZE_TYPE, ZE_NUM_ATTR_02);

REM The repository control row: versions and whether the default rules are
REM loaded. Exactly one row once a log-on has prepared the repository.
CREATE TABLE ZE_REP_CONTROL (
  ZE_PROD_VERSION                 VARCHAR2(30),
  ZE_REPOS_VERSION                NUMBER,
  ZE_RULES_LOADED                 NUMBER DEFAULT 0,
  ZE_OLD_PROD_VERSION             VARCHAR2(30),
  ZE_OLD_REPOS_VERSION            NUMBER
);
REM Object ids (32-bit).
CREATE SEQUENCE ZE_REP_CONTROL_SEQUENCE START WITH 1 INCREMENT BY 1 MAXVALUE 2147483647 NOCYCLE;

REM User rules: base rules (owner 0) and the instances of objects.
CREATE TABLE ZE_USER_RULE (
  ZE_OWNER_ID                     NUMBER(10) NOT NULL,
  ZE_RULE_TYPE                    NUMBER(10),
  ZE_RULE_NAME                    VARCHAR2(64),
  ZE_INT                          NUMBER,
  ZE_FLOAT                        NUMBER,
  ZE_STRING                       VARCHAR2(255),
  ZE_DATATYPE                     NUMBER,
  ZE_RULE_ID                      NUMBER(10) NOT NULL,
  ZE_HIDDEN                       NUMBER,
  ZE_ADVANCED                     NUMBER,
  ZE_READONLY                     NUMBER,
  ZE_EDIT_FLAGS                   NUMBER,
  ZE_VALUE_MIN                    NUMBER,
  ZE_VALUE_MAX                    NUMBER
);
CREATE INDEX ZE_USER_RULE_OWNER ON ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID);
CREATE INDEX ZE_USER_RULE_TYPE ON ZE_USER_RULE (ZE_RULE_TYPE);

REM One description per rule id, shared by the base rule and its instances.
CREATE TABLE ZE_USER_RULE_DESC (
  ZE_RULE_ID                      NUMBER(10) NOT NULL,
  ZE_DESC                         VARCHAR2(2000),
  ZE_HELP                         VARCHAR2(2000)
);
CREATE INDEX ZE_USER_RULE_DESC_ID ON ZE_USER_RULE_DESC (ZE_RULE_ID);

REM Findings and recommendations of an analysis, by session (ZE_ID).
CREATE TABLE ZE_VALIDATE (
  ZE_ID                           NUMBER(10) NOT NULL,
  ZE_PARENT_CONTAINER             NUMBER,
  ZE_LEVEL                        NUMBER,
  ZE_RECOMMENDATION               VARCHAR2(2000),
  ZE_DETAILS_START                NUMBER,
  ZE_DETAILS_END                  NUMBER,
  ZE_OBJECT_ID                    NUMBER(10),
  ZE_OBJECT_TYPE                  NUMBER(10),
  ZE_ATTRIBUTE_NAME               VARCHAR2(64),
  ZE_STATUS                       NUMBER
);
CREATE INDEX ZE_VALIDATE_TREE ON ZE_VALIDATE (ZE_ID, ZE_PARENT_CONTAINER, ZE_DETAILS_START);

REM The analysis audit text of a session, in numbered segments.
CREATE TABLE ZE_KB_AUDIT (
  ZE_ID                           NUMBER(10) NOT NULL,
  ZE_STYLE                        NUMBER,
  ZE_SEGMENT_ID                   NUMBER,
  ZE_ENTRY_TIME                   DATE,
  ZE_TEXT                         VARCHAR2(4000),
  ZE_MARGIN                       NUMBER
);
CREATE INDEX ZE_KB_AUDIT_SEGMENT ON ZE_KB_AUDIT (ZE_ID, ZE_SEGMENT_ID);

REM Analysis results kept per session (deleted with the session).
CREATE TABLE ZE_ANALYSIS (
  ZE_TUNE                         NUMBER(10) NOT NULL
);
CREATE INDEX ZE_ANALYSIS_TUNE ON ZE_ANALYSIS (ZE_TUNE);

REM The journal: free texts of objects in segments of 1024 characters.
CREATE TABLE ZE_JOURNAL (
  ZE_JOURNAL                      NUMBER(10) NOT NULL,
  ZE_ID                           NUMBER(10),
  ZE_REASON                       NUMBER,
  ZE_SEGMENTS                     NUMBER,
  ZE_SEGMENT_NUM                  NUMBER,
  ZE_DATA                         VARCHAR2(1024),
  ZE_ENTRY_TIME                   DATE,
  ZE_TUNE                         NUMBER(10)
);
CREATE INDEX ZE_JOURNAL_ENTRY ON ZE_JOURNAL (ZE_JOURNAL);
CREATE INDEX ZE_JOURNAL_OBJECT ON ZE_JOURNAL (ZE_ID);
CREATE INDEX ZE_JOURNAL_TUNE ON ZE_JOURNAL (ZE_TUNE);
CREATE SEQUENCE ZE_JOURNAL_SEQ START WITH 1 INCREMENT BY 1 MAXVALUE 2147483647 NOCYCLE;

REM ---- Tuning session, database and instance -------------------------------

REM Collection dates and statuses of a session (key: the session's id).
CREATE TABLE ZE_TUNING_SESSION (
  ZE_TUNING_SESSION               NUMBER(10) NOT NULL,
  ZE_DATABASE_COLLDATE            DATE,
  ZE_INSTANCE_COLLDATE            DATE,
  ZE_SCHEMA_COLLDATE              DATE,
  ZE_ENVIRONMENT_COLLDATE         DATE,
  ZE_WORKLOAD_COLLDATE            DATE,
  ZE_DATABASE_COLLSTATUS          NUMBER,
  ZE_INSTANCE_COLLSTATUS          NUMBER,
  ZE_SCHEMA_COLLSTATUS            NUMBER,
  ZE_ENVIRONMENT_COLLSTATUS       NUMBER,
  ZE_WORKLOAD_COLLSTATUS          NUMBER,
  ZE_LASTANALYSIS_DATE            DATE,
  ZE_ANALYSIS_STATUS              NUMBER,
  CONSTRAINT ZE_TUNING_SESSION_PK PRIMARY KEY (ZE_TUNING_SESSION)
);

REM Initialisation parameters of an instance.
CREATE TABLE ZE_INSTANCE_PARAMS (
  ZE_COLLECT_DATE                 DATE,
  ZE_INSTANCE                     NUMBER(10) NOT NULL,
  ZE_VALUE                        VARCHAR2(255),
  ZE_VALUE_RECOM                  VARCHAR2(255),
  ZE_STATUS                       NUMBER,
  ZE_ISDEFAULT                    NUMBER,
  ZE_NAME                         VARCHAR2(64) NOT NULL,
  ZE_TYPE                         NUMBER
);
CREATE UNIQUE INDEX ZE_INSTANCE_PARAMS_NAME ON ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME);

REM Instance statistics samples (also written by the duration collector).
CREATE TABLE ZE_INSTANCE_STATS (
  ZE_COLLECT_DATE                 DATE,
  ZE_COLLECT_INTERVAL             NUMBER,
  ZE_INSTANCE                     NUMBER(10) NOT NULL,
  ZE_DATABASE                     NUMBER(10),
  ZE_AVG_SQL_REQUEST_SIZE         NUMBER,
  ZE_MAX_TXN_LOG_BUFFER_SIZE      NUMBER,
  ZE_MAX_POOL_SEGMENT_SIZE        NUMBER,
  ZE_AVG_POOL_SEGMENT_SIZE        NUMBER,
  ZE_SD_POOL_SEGMENT_SIZE         NUMBER,
  ZE_PQ_MESSAGE_MEMORY            NUMBER,
  ZE_CONCURRENT_REQUESTS          NUMBER,
  ZE_CONCURRENT_USERS             NUMBER,
  ZE_MAX_CONCURRENT_USERS         NUMBER,
  ZE_MAX_OPEN_CURSORS             NUMBER,
  ZE_PHYSICAL_READS               NUMBER,
  ZE_DB_BLOCK_GETS                NUMBER,
  ZE_CONSISTENT_GETS              NUMBER,
  ZE_MEMORY_SORTS                 NUMBER,
  ZE_DISK_SORTS                   NUMBER,
  ZE_PQO_SERVERS_BUSY             NUMBER,
  ZE_WRITE_REQUESTS               NUMBER,
  ZE_DIRTY_QUEUE_LENGTH           NUMBER,
  ZE_FREE_BUFFER_WAITS            NUMBER,
  ZE_TABLE_SCAN_ROWS              NUMBER,
  ZE_TABLE_SCAN_BLOCKS            NUMBER,
  ZE_TABLE_FETCH_ROWID            NUMBER,
  ZE_LONG_TABLE_SCANS             NUMBER,
  ZE_SHORT_TABLE_SCANS            NUMBER,
  ZE_RESERVED_LIST_USED_COUNT     NUMBER,
  ZE_RESERVED_LIST_LAST_MISS      NUMBER,
  ZE_RESERVED_LIST_MAX_FREE       NUMBER,
  ZE_SHARED_POOL_REQUESTS         NUMBER,
  ZE_SHARED_POOL_ALLOC_FAIL_SIZE  NUMBER,
  ZE_SHARED_POOL_RELOADS          NUMBER,
  ZE_BUFFER_CACHE_HIT_RATIO       NUMBER,
  ZE_CURSOR_CACHE_HIT_RATIO       NUMBER,
  ZE_REDO_LOG_ALLOC_HIT_RATIO     NUMBER,
  ZE_IN_MEMORY_SORT_RATIO         NUMBER,
  ZE_SHARED_POOL_ALLOC_HIT_RATIO  NUMBER,
  ZE_RESERVED_LIST_HIT_RATIO      NUMBER,
  ZE_TABLE_SCAN_ROWS_RATIO        NUMBER,
  ZE_BLOCKS_PER_SCAN_RATIO        NUMBER,
  ZE_AVG_DIRTY_BUFFER_QUEUE_LEN   NUMBER,
  ZE_FREE_BUFFER_WAITS_RATIO      NUMBER,
  ZE_TOTAL_SGA_SIZE               NUMBER
);
CREATE INDEX ZE_INSTANCE_STATS_INSTANCE ON ZE_INSTANCE_STATS (ZE_INSTANCE, ZE_COLLECT_DATE);

REM The begin-of-interval sample of a duration run: one row per instance.
CREATE TABLE ZE_INSTANCE_STATS_BEGIN (
  ZE_COLLECT_DATE                 DATE,
  ZE_INSTANCE                     NUMBER(10) NOT NULL,
  ZE_INSTANCE_START_TIME          NUMBER,
  ZE_AVG_SQL_REQUEST_SIZE         NUMBER,
  ZE_MAX_TXN_LOG_BUFFER_SIZE      NUMBER,
  ZE_MAX_POOL_SEGMENT_SIZE        NUMBER,
  ZE_AVG_POOL_SEGMENT_SIZE        NUMBER,
  ZE_SD_POOL_SEGMENT_SIZE         NUMBER,
  ZE_PQ_MESSAGE_MEMORY            NUMBER,
  ZE_CONCURRENT_REQUESTS          NUMBER,
  ZE_CONCURRENT_USERS             NUMBER,
  ZE_MAX_CONCURRENT_USERS         NUMBER,
  ZE_MAX_OPEN_CURSORS             NUMBER,
  ZE_PHYSICAL_READS               NUMBER,
  ZE_DB_BLOCK_GETS                NUMBER,
  ZE_CONSISTENT_GETS              NUMBER,
  ZE_MEMORY_SORTS                 NUMBER,
  ZE_DISK_SORTS                   NUMBER,
  ZE_PQO_SERVERS_BUSY             NUMBER,
  ZE_WRITE_REQUESTS               NUMBER,
  ZE_DIRTY_QUEUE_LENGTH           NUMBER,
  ZE_FREE_BUFFER_WAITS            NUMBER,
  ZE_TABLE_SCAN_ROWS              NUMBER,
  ZE_TABLE_SCAN_BLOCKS            NUMBER,
  ZE_TABLE_FETCH_ROWID            NUMBER,
  ZE_LONG_TABLE_SCANS             NUMBER,
  ZE_SHORT_TABLE_SCANS            NUMBER,
  ZE_RESERVED_LIST_USED_COUNT     NUMBER,
  ZE_RESERVED_LIST_LAST_MISS      NUMBER,
  ZE_RESERVED_LIST_MAX_FREE       NUMBER,
  ZE_SHARED_POOL_REQUESTS         NUMBER,
  ZE_SHARED_POOL_ALLOC_FAIL_SIZE  NUMBER,
  ZE_SHARED_POOL_RELOADS          NUMBER,
  ZE_TOTAL_SGA_SIZE               NUMBER,
  CONSTRAINT ZE_INSTANCE_STATS_BEGIN_PK PRIMARY KEY (ZE_INSTANCE)
);

REM Sort segment statistics of an instance.
CREATE TABLE ZE_INSTANCE_SORT_STATS (
  ZE_COLLECT_DATE                 DATE,
  ZE_INSTANCE                     NUMBER(10) NOT NULL,
  ZE_DATABASE                     NUMBER(10),
  ZE_TABLESPACE_NAME              VARCHAR2(30),
  ZE_EXTENT_SIZE                  NUMBER,
  ZE_CURRENT_USERS                NUMBER,
  ZE_TOTAL_EXTENTS                NUMBER,
  ZE_TOTAL_BLOCKS                 NUMBER,
  ZE_USED_EXTENTS                 NUMBER,
  ZE_USED_BLOCKS                  NUMBER,
  ZE_FREE_EXTENTS                 NUMBER,
  ZE_FREE_BLOCKS                  NUMBER,
  ZE_ADDED_EXTENTS                NUMBER,
  ZE_FREED_EXTENTS                NUMBER,
  ZE_EXTENT_HITS                  NUMBER,
  ZE_FREE_REQUESTS                NUMBER,
  ZE_MAX_SIZE                     NUMBER,
  ZE_MAX_BLOCKS                   NUMBER,
  ZE_MAX_USED_SIZE                NUMBER,
  ZE_MAX_USED_BLOCKS              NUMBER,
  ZE_MAX_SORT_SIZE                NUMBER,
  ZE_MAX_SORT_BLOCKS              NUMBER
);
CREATE INDEX ZE_INSTANCE_SORT_STATS_INSTANCE ON ZE_INSTANCE_SORT_STATS (ZE_INSTANCE, ZE_COLLECT_DATE);

REM ---- Tables, indexes, clusters and logical schema -----------------------
REM Each of these objects is a ZE_OBJECT row (schema 400, table or view 401,
REM column 402, constraint 403, index 408, cluster 413) plus the row of its
REM own table below, keyed by the object's id. Names are at most 30
REM characters; the spare numbers and texts (ZE_NUM_nn, ZE_STR_nn) are kept
REM for the analysis and read back unchanged.

REM A table or view: analysis status, storage values (ZE_NUM_01 INITRANS,
REM 02 MAXTRANS, 03 PCTFREE, 04 PCTUSED, 05 cluster, 06 cluster key columns,
REM 07 cluster lookup statement, 08 segment, 09 average free space) and the
REM number of rows.
CREATE TABLE ZE_TABLE (
  ZE_DATABASE                     NUMBER(10),
  ZE_LSCHEMA                      NUMBER(10),
  ZE_TABLE                        NUMBER(10) NOT NULL,
  ZE_ANALYSIS_STATUS              NUMBER DEFAULT 0,
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  ZE_NUM_03                       NUMBER DEFAULT 0,
  ZE_NUM_04                       NUMBER DEFAULT 0,
  ZE_NUM_05                       NUMBER DEFAULT 0,
  ZE_NUM_06                       NUMBER DEFAULT 0,
  ZE_NUM_07                       NUMBER DEFAULT 0,
  ZE_NUM_08                       NUMBER DEFAULT 0,
  ZE_NUM_09                       NUMBER DEFAULT 0,
  ZE_NUM_10                       NUMBER DEFAULT 0,
  ZE_CARD                         NUMBER DEFAULT 0,
  CONSTRAINT ZE_TABLE_PK PRIMARY KEY (ZE_TABLE)
);

REM A column's statistics: distinct values (-1: as many as its table has
REM rows) and the update statistics of the analysis.
CREATE TABLE ZE_COLUMN (
  ZE_COLUMN                       NUMBER(10) NOT NULL,
  ZE_UPD_MAX                      NUMBER DEFAULT 0,
  ZE_UPD_AVG                      NUMBER DEFAULT 0,
  ZE_UPD_SUM                      NUMBER DEFAULT 0,
  ZE_CARD                         NUMBER DEFAULT 0,
  CONSTRAINT ZE_COLUMN_PK PRIMARY KEY (ZE_COLUMN)
);

REM An index of a table (ZE_TYPE 1) or of a cluster (4, ZE_TABLE 0 and
REM ZE_TABLE_NAME the cluster's name): flag word, the size figures and
REM counts of the analysis, ZE_NUM_01..06 INITRANS, MAXTRANS, PCTFREE, NOSORT,
REM cluster and segment, ZE_STR_01/02 the cluster's name and owner.
CREATE TABLE ZE_INDEX (
  ZE_DATABASE                     NUMBER(10),
  ZE_LSCHEMA                      NUMBER(10),
  ZE_INDEX                        NUMBER(10) NOT NULL,
  ZE_NAME                         VARCHAR2(30),
  ZE_TABLE                        NUMBER(10),
  ZE_TABLE_LSCHEMA_NAME           VARCHAR2(30),
  ZE_TABLE_NAME                   VARCHAR2(30),
  ZE_ANALYSIS_STATUS              NUMBER DEFAULT 0,
  ZE_FLAGS                        NUMBER DEFAULT 0,
  ZE_PLACED                       NUMBER DEFAULT 0,
  ZE_TYPE                         NUMBER DEFAULT 1,
  ZE_RECORD_SIZE                  NUMBER DEFAULT 0,
  ZE_NODE_SIZE                    NUMBER DEFAULT 0,
  ZE_KEYS_PER_NODE                NUMBER DEFAULT 0,
  ZE_DUP_NODES                    NUMBER DEFAULT 0,
  ZE_DUP_NODES_PAGE               NUMBER DEFAULT 0,
  ZE_NODES_PAGE                   NUMBER DEFAULT 0,
  ZE_OVERHEAD                     NUMBER DEFAULT 0,
  ZE_TOTAL_SIZE                   NUMBER DEFAULT 0,
  ZE_CARDINALITY                  NUMBER DEFAULT 0,
  ZE_IMP                          NUMBER DEFAULT 0,
  ZE_MAX_IMP                      NUMBER DEFAULT 0,
  ZE_ABS_IMP                      NUMBER DEFAULT 0,
  ZE_REQUEST_CNT                  NUMBER DEFAULT 0,
  ZE_DIRECT_CNT                   NUMBER DEFAULT 0,
  ZE_RANGE_CNT                    NUMBER DEFAULT 0,
  ZE_DUPLICATES                   NUMBER DEFAULT 0,
  ZE_CLUSTER_GROUP                NUMBER DEFAULT 0,
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  ZE_NUM_03                       NUMBER DEFAULT 0,
  ZE_NUM_04                       NUMBER DEFAULT 0,
  ZE_NUM_05                       NUMBER DEFAULT 0,
  ZE_NUM_06                       NUMBER DEFAULT 0,
  ZE_NUM_07                       NUMBER DEFAULT 0,
  ZE_NUM_08                       NUMBER DEFAULT 0,
  ZE_NUM_09                       NUMBER DEFAULT 0,
  ZE_NUM_10                       NUMBER DEFAULT 0,
  ZE_NUM_11                       NUMBER DEFAULT 0,
  ZE_NUM_12                       NUMBER DEFAULT 0,
  ZE_NUM_13                       NUMBER DEFAULT 0,
  ZE_NUM_14                       NUMBER DEFAULT 0,
  ZE_NUM_15                       NUMBER DEFAULT 0,
  ZE_STR_01                       VARCHAR2(255),
  ZE_STR_02                       VARCHAR2(255),
  ZE_STR_03                       VARCHAR2(255),
  CONSTRAINT ZE_INDEX_PK PRIMARY KEY (ZE_INDEX)
);
REM The indexes of a table by database, owner and name, by the table's id,
REM and those of a schema.
CREATE INDEX ZE_INDEX_TABLE_NAME ON ZE_INDEX (ZE_DATABASE, ZE_TABLE_LSCHEMA_NAME, ZE_TABLE_NAME);
CREATE INDEX ZE_INDEX_TABLE ON ZE_INDEX (ZE_TABLE);
CREATE INDEX ZE_INDEX_LSCHEMA ON ZE_INDEX (ZE_LSCHEMA);

REM The key columns of an index, positions 1..n.
CREATE TABLE ZE_INDEX_COLUMN (
  ZE_LSCHEMA                      NUMBER(10),
  ZE_INDEX                        NUMBER(10) NOT NULL,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_POSITION                     NUMBER NOT NULL,
  ZE_DIRECT_CNT                   NUMBER DEFAULT 0,
  ZE_RANGE_CNT                    NUMBER DEFAULT 0,
  ZE_COLUMN_NAME                  VARCHAR2(30),
  ZE_SIZE                         NUMBER,
  ZE_DESCENDING                   NUMBER DEFAULT 0,
  ZE_DATATYPE                     NUMBER DEFAULT 0,
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  ZE_NUM_03                       NUMBER DEFAULT 0,
  ZE_NUM_04                       NUMBER DEFAULT 0,
  ZE_NUM_05                       NUMBER DEFAULT 0,
  ZE_FLAGS                        NUMBER DEFAULT 0,
  CONSTRAINT ZE_INDEX_COLUMN_PK PRIMARY KEY (ZE_INDEX, ZE_POSITION)
);

REM What the analysis records of an index for the statements that use it
REM (the statement, its part and table occurrence, the importance of the
REM use); deleted with the index.
CREATE TABLE ZE_SQL_INDEX (
  ZE_INDEX                        NUMBER(10) NOT NULL,
  ZE_SQL_ID                       NUMBER(10),
  ZE_EXPRESSION                   NUMBER,
  ZE_CONTEXT                      NUMBER,
  ZE_IMP                          NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_INDEX_INDEX ON ZE_SQL_INDEX (ZE_INDEX);
CREATE INDEX ZE_SQL_INDEX_SQL ON ZE_SQL_INDEX (ZE_SQL_ID);

REM A primary-key (ZE_TYPE 2), unique (3) or foreign-key (4) constraint;
REM a foreign key names the table it references.
CREATE TABLE ZE_CONSTRAINT (
  ZE_DATABASE                     NUMBER(10),
  ZE_LSCHEMA                      NUMBER(10),
  ZE_CONSTRAINT                   NUMBER(10) NOT NULL,
  ZE_NAME                         VARCHAR2(30),
  ZE_TYPE                         NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10),
  ZE_TABLE_NAME                   VARCHAR2(30),
  ZE_REF_TABLE                    NUMBER(10) DEFAULT 0,
  ZE_REF_TABLE_NAME               VARCHAR2(30),
  ZE_REF_LSCHEMA_NAME             VARCHAR2(30),
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  ZE_NUM_03                       NUMBER DEFAULT 0,
  ZE_NUM_04                       NUMBER DEFAULT 0,
  ZE_NUM_05                       NUMBER DEFAULT 0,
  ZE_NUM_06                       NUMBER DEFAULT 0,
  ZE_NUM_07                       NUMBER DEFAULT 0,
  ZE_NUM_08                       NUMBER DEFAULT 0,
  ZE_NUM_09                       NUMBER DEFAULT 0,
  ZE_NUM_10                       NUMBER DEFAULT 0,
  ZE_NUM_11                       NUMBER DEFAULT 0,
  ZE_STR_01                       VARCHAR2(255),
  CONSTRAINT ZE_CONSTRAINT_PK PRIMARY KEY (ZE_CONSTRAINT)
);
CREATE INDEX ZE_CONSTRAINT_TABLE ON ZE_CONSTRAINT (ZE_TABLE);

REM The key columns of a constraint, positions 1..n, with the referenced
REM column of a foreign key.
CREATE TABLE ZE_CONSTRAINT_COLUMN (
  ZE_CONSTRAINT                   NUMBER(10) NOT NULL,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_COLUMN_NAME                  VARCHAR2(30),
  ZE_REF_COLUMN                   NUMBER(10) DEFAULT 0,
  ZE_REF_COLUMN_NAME              VARCHAR2(30),
  ZE_POSITION                     NUMBER NOT NULL,
  CONSTRAINT ZE_CONSTRAINT_COLUMN_PK PRIMARY KEY (ZE_CONSTRAINT, ZE_POSITION)
);

REM A cluster: ZE_NUM_01..05 INITRANS, MAXTRANS, PCTFREE, PCTUSED, segment.
CREATE TABLE ZE_CLUSTER (
  ZE_DATABASE                     NUMBER(10),
  ZE_LSCHEMA                      NUMBER(10),
  ZE_CLUSTER                      NUMBER(10) NOT NULL,
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  ZE_NUM_03                       NUMBER DEFAULT 0,
  ZE_NUM_04                       NUMBER DEFAULT 0,
  ZE_NUM_05                       NUMBER DEFAULT 0,
  CONSTRAINT ZE_CLUSTER_PK PRIMARY KEY (ZE_CLUSTER)
);

REM The key columns of a cluster (ZE_PARENT the cluster), positions 1..n.
CREATE TABLE ZE_CLUSTER_COLUMN (
  ZE_LSCHEMA                      NUMBER(10),
  ZE_PARENT                       NUMBER(10) NOT NULL,
  ZE_POSITION                     NUMBER NOT NULL,
  ZE_COLUMN_NAME                  VARCHAR2(30),
  ZE_DATATYPE                     NUMBER DEFAULT 0,
  ZE_SIZE                         NUMBER DEFAULT 0,
  ZE_PRECISION                    NUMBER,
  ZE_SCALE                        NUMBER,
  ZE_NUM_01                       NUMBER DEFAULT 0,
  ZE_NUM_02                       NUMBER DEFAULT 0,
  CONSTRAINT ZE_CLUSTER_COLUMN_PK PRIMARY KEY (ZE_PARENT, ZE_POSITION)
);

REM ---- Storage, users and other schema objects -----------------------------

REM A tablespace (object type 500): the use the analysis gives it and the
REM default storage it recommends.
CREATE TABLE ZE_TABLESPACE (
  ZE_TABLESPACE                   NUMBER(10) NOT NULL,
  ZE_DATABASE                     NUMBER(10),
  ZE_NAME                         VARCHAR2(30),
  ZE_DEDICATED_TYPE               NUMBER DEFAULT 0,
  ZE_RECOM_STORAGE_INITIAL        NUMBER,
  ZE_RECOM_STORAGE_NEXT           NUMBER,
  ZE_RECOM_STORAGE_PCTINCREASE    NUMBER,
  ZE_RECOM_STORAGE_MINEXTENTS     NUMBER,
  ZE_RECOM_STORAGE_MAXEXTENTS     NUMBER,
  CONSTRAINT ZE_TABLESPACE_PK PRIMARY KEY (ZE_TABLESPACE)
);
CREATE INDEX ZE_TABLESPACE_DATABASE ON ZE_TABLESPACE (ZE_DATABASE);

REM ---- SQL model and workload -----------------------------------------------

REM A stored statement, once per tuning session (ZE_ID) and text: its hash
REM (unsigned 32-bit), the hash it came with, the number of users
REM (ZE_REF_CNT), its length in characters and its first 2000 characters.
CREATE TABLE ZE_SQL (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_LENGTH                       NUMBER DEFAULT 0,
  ZE_REF_CNT                      NUMBER DEFAULT 0,
  ZE_PARSED                       NUMBER DEFAULT 0,
  ZE_CACHE_ADDR                   VARCHAR2(64),
  ZE_SQL_HASH_ID                  NUMBER,
  ZE_STATEMENT                    VARCHAR2(2000),
  ZE_ID                           NUMBER(10),
  ZE_ORIGINAL_HASH_ID             NUMBER,
  CONSTRAINT ZE_SQL_PK PRIMARY KEY (ZE_SQL_ID)
);
CREATE INDEX ZE_SQL_HASH ON ZE_SQL (ZE_SQL_HASH_ID, ZE_ID);
CREATE INDEX ZE_SQL_TUNE ON ZE_SQL (ZE_ID);
REM Statement ids (32-bit).
CREATE SEQUENCE ZE_SQL_ID_SEQUENCE START WITH 1 INCREMENT BY 1 MAXVALUE 2147483647 NOCYCLE;

REM The rest of a text longer than 2000 characters, in pieces of 2000
REM (ZE_SEGMENT_ID 1, 2, ...).
CREATE TABLE ZE_SQL_SEG (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_SEGMENT_ID                   NUMBER NOT NULL,
  ZE_LENGTH                       NUMBER DEFAULT 0,
  ZE_SEGMENT                      VARCHAR2(2000),
  CONSTRAINT ZE_SQL_SEG_PK PRIMARY KEY (ZE_SQL_ID, ZE_SEGMENT_ID)
);

REM A statement's text laid out as the workload export writes it, kept when
REM a request stores the statement: the first 2000 characters in segment 0
REM (ZE_LENGTH the whole length), the rest in segments 1, 2, ... A statement
REM without rows here (one stored before this table, or by another caller)
REM is laid out when it is read.
CREATE TABLE ZE_SQL_LAYOUT (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_SEGMENT_ID                   NUMBER NOT NULL,
  ZE_LENGTH                       NUMBER DEFAULT 0,
  ZE_LAYOUT                       VARCHAR2(2000),
  CONSTRAINT ZE_SQL_LAYOUT_PK PRIMARY KEY (ZE_SQL_ID, ZE_SEGMENT_ID)
);

REM Statements attached to a tuning session (ZE_TUNE), each holding one
REM reference to its stored statement.
CREATE TABLE ZE_SS (
  ZE_ID                           NUMBER(10) NOT NULL,
  ZE_TUNE                         NUMBER(10),
  ZE_SQL_ID                       NUMBER(10),
  ZE_IMP                          NUMBER DEFAULT 0,
  ZE_PARENT                       NUMBER(10),
  ZE_TYPE                         NUMBER,
  CONSTRAINT ZE_SS_PK PRIMARY KEY (ZE_ID)
);
CREATE INDEX ZE_SS_TUNE ON ZE_SS (ZE_TUNE);
REM Session statement ids (32-bit).
CREATE SEQUENCE ZE_SS_SEQUENCE START WITH 1 INCREMENT BY 1 MAXVALUE 2147483647 NOCYCLE;

REM A request of the workload (object type 704): importance, frequency,
REM their absolute values and the stored statement (0: none).
CREATE TABLE ZE_REQUEST (
  ZE_REQUEST                      NUMBER(10) NOT NULL,
  ZE_TUNE                         NUMBER(10),
  ZE_IMP                          NUMBER DEFAULT 0,
  ZE_FREQ                         NUMBER DEFAULT 0,
  ZE_ABS_IMP                      NUMBER DEFAULT 0,
  ZE_ABS_FREQ                     NUMBER DEFAULT 0,
  ZE_SQL_ID                       NUMBER(10) DEFAULT 0,
  CONSTRAINT ZE_REQUEST_PK PRIMARY KEY (ZE_REQUEST)
);
CREATE INDEX ZE_REQUEST_TUNE ON ZE_REQUEST (ZE_TUNE);
CREATE INDEX ZE_REQUEST_SQL ON ZE_REQUEST (ZE_SQL_ID);
REM The session's statements in order, one step at a time (the analysis's walk).
CREATE INDEX ZE_REQUEST_TUNE_SQL ON ZE_REQUEST (ZE_TUNE, ZE_SQL_ID);

REM The session statistics a trace measured for a transaction or request
REM (ZE_ID), at most one row each.
CREATE TABLE ZE_WORKLOAD_STATS (
  ZE_ID                           NUMBER(10) NOT NULL,
  ZE_SESSION_INDEX                NUMBER DEFAULT 0,
  ZE_SESSION_SERIAL               NUMBER DEFAULT 0,
  ZE_START_TIME                   DATE,
  ZE_END_TIME                     DATE,
  ZE_NANO_START_TIME              NUMBER DEFAULT 0,
  ZE_NANO_END_TIME                NUMBER DEFAULT 0,
  ZE_UGA_MEMORY                   NUMBER DEFAULT 0,
  ZE_PGA_MEMORY                   NUMBER DEFAULT 0,
  ZE_DB_BLOCK_CHANGE              NUMBER DEFAULT 0,
  ZE_DB_BLOCK_GETS                NUMBER DEFAULT 0,
  ZE_CONSISTENT_GETS              NUMBER DEFAULT 0,
  ZE_PHYSICAL_READS               NUMBER DEFAULT 0,
  ZE_REDO_ENTRIES                 NUMBER DEFAULT 0,
  ZE_REDO_SIZE                    NUMBER DEFAULT 0,
  ZE_T_SCAN_ROWS_GOT              NUMBER DEFAULT 0,
  ZE_SORT_MEMORY                  NUMBER DEFAULT 0,
  ZE_SORT_DISK                    NUMBER DEFAULT 0,
  ZE_SORT_ROWS                    NUMBER DEFAULT 0,
  ZE_ELAPSED                      NUMBER DEFAULT 0,
  CONSTRAINT ZE_WORKLOAD_STATS_PK PRIMARY KEY (ZE_ID)
);

REM The analysis of a stored statement (ZE_SQL_ID), replaced as a whole by
REM each analysis and deleted with the statement: its parts (ZE_EXPRESSION),
REM the table occurrences of each part (ZE_CONTEXT) and the columns they
REM select, update, compare, group and order, and its optimizer hints. The
REM readers find a row by its ROWID.
REM A statement part: 1 SELECT, 2 INSERT, 3 DELETE, 4 UPDATE; its table occurrences.
CREATE TABLE ZE_SQL_EXPRESSION (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_VERB                         NUMBER DEFAULT 0,
  ZE_CONTEXT_COUNT                NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_EXPRESSION_SQL ON ZE_SQL_EXPRESSION (ZE_SQL_ID);

REM A table occurrence, with the number of column rows of each kind.
CREATE TABLE ZE_SQL_CONTEXT (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_WHERE_COUNT                  NUMBER DEFAULT 0,
  ZE_SELECT_COUNT                 NUMBER DEFAULT 0,
  ZE_UPDATE_COUNT                 NUMBER DEFAULT 0,
  ZE_GROUP_BY_COUNT               NUMBER DEFAULT 0,
  ZE_ORDER_BY_COUNT               NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_CONTEXT_SQL ON ZE_SQL_CONTEXT (ZE_SQL_ID, ZE_EXPRESSION, ZE_CONTEXT);

REM A selected column (-1: ROWID).
CREATE TABLE ZE_SQL_SELECT_COLUMN (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_AGG_FLAG                     NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_SELECT_COLUMN_SQL ON ZE_SQL_SELECT_COLUMN (ZE_SQL_ID);

REM A column of an UPDATE's SET list.
CREATE TABLE ZE_SQL_UPDATE_COLUMN (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_POSITION                     NUMBER DEFAULT 0,
  ZE_FLAGS                        NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_UPDATE_COLUMN_SQL ON ZE_SQL_UPDATE_COLUMN (ZE_SQL_ID);

REM A column of a WHERE or HAVING clause: its comparison, and the other column of a join.
CREATE TABLE ZE_SQL_WHERE_COLUMN (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_CARDINALITY                  NUMBER DEFAULT 0,
  ZE_POSITION                     NUMBER DEFAULT 0,
  ZE_OPERATOR                     NUMBER DEFAULT 0,
  ZE_RETR_MODE                    NUMBER DEFAULT 0,
  ZE_CARTESIAN                    NUMBER DEFAULT 0,
  ZE_DUPLICATE_COUNT              NUMBER DEFAULT 0,
  ZE_RHS_CONTEXT                  NUMBER DEFAULT 0,
  ZE_RHS_TABLE                    NUMBER DEFAULT 0,
  ZE_RHS_COLUMN                   NUMBER DEFAULT 0,
  ZE_FLAGS                        NUMBER DEFAULT 0,
  ZE_RHS_FLAGS                    NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_WHERE_COLUMN_SQL ON ZE_SQL_WHERE_COLUMN (ZE_SQL_ID);
REM The statements that compare a column, and the compared columns in order.
CREATE INDEX ZE_SQL_WHERE_COLUMN_COLUMN ON ZE_SQL_WHERE_COLUMN (ZE_OPERATOR, ZE_COLUMN, ZE_SQL_ID);

REM A GROUP BY column.
CREATE TABLE ZE_SQL_GROUP_BY_COLUMN (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_POSITION                     NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_GROUP_BY_COLUMN_SQL ON ZE_SQL_GROUP_BY_COLUMN (ZE_SQL_ID);

REM An ORDER BY column (positions from 0, DESC stored as 2).
CREATE TABLE ZE_SQL_ORDER_BY_COLUMN (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_CONTEXT                      NUMBER DEFAULT 0,
  ZE_TABLE                        NUMBER(10) DEFAULT 0,
  ZE_COLUMN                       NUMBER(10) DEFAULT 0,
  ZE_POSITION                     NUMBER DEFAULT 0,
  ZE_DESCENDING                   NUMBER DEFAULT 0,
  ZE_AGGREGATE                    NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_ORDER_BY_COLUMN_SQL ON ZE_SQL_ORDER_BY_COLUMN (ZE_SQL_ID);

REM An element of an optimizer hint, with up to ten names it refers to.
CREATE TABLE ZE_SQL_HINT (
  ZE_SQL_ID                       NUMBER(10) NOT NULL,
  ZE_EXPRESSION                   NUMBER DEFAULT 0,
  ZE_TYPE                         NUMBER DEFAULT 0,
  ZE_PARAM1                       NUMBER DEFAULT 0,
  ZE_PARAM2                       NUMBER DEFAULT 0,
  ZE_SCHEMA1                      VARCHAR2(128),
  ZE_NAME1                        VARCHAR2(128),
  ZE_SCHEMA2                      VARCHAR2(128),
  ZE_NAME2                        VARCHAR2(128),
  ZE_SCHEMA3                      VARCHAR2(128),
  ZE_NAME3                        VARCHAR2(128),
  ZE_SCHEMA4                      VARCHAR2(128),
  ZE_NAME4                        VARCHAR2(128),
  ZE_SCHEMA5                      VARCHAR2(128),
  ZE_NAME5                        VARCHAR2(128),
  ZE_SCHEMA6                      VARCHAR2(128),
  ZE_NAME6                        VARCHAR2(128),
  ZE_SCHEMA7                      VARCHAR2(128),
  ZE_NAME7                        VARCHAR2(128),
  ZE_SCHEMA8                      VARCHAR2(128),
  ZE_NAME8                        VARCHAR2(128),
  ZE_SCHEMA9                      VARCHAR2(128),
  ZE_NAME9                        VARCHAR2(128),
  ZE_SCHEMA10                     VARCHAR2(128),
  ZE_NAME10                       VARCHAR2(128),
  ZE_NAME_COUNT                   NUMBER DEFAULT 0,
  ZE_POSITION                     NUMBER DEFAULT 0
);
CREATE INDEX ZE_SQL_HINT_SQL ON ZE_SQL_HINT (ZE_SQL_ID);

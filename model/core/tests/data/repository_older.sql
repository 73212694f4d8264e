REM Test data: the repository schema script as the first builds of version
REM 409 installed it (object model core and tuning session only). The log-on
REM check completes a repository made from it with what the script of this
REM build adds.
REM The repository schema of the tuning tool: every ZE_ table, index and
REM sequence of the object model, in the Corvan dialect. Run by cvnadm to make
REM a repository:  cvnadm create repo.db repository.sql
REM The first log-on then creates the control row (ZERC_RepControl).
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

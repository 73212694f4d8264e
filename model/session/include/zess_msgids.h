// The message ids that the tuning session's objects name. The texts are in
// model/session/text/us/session.txt (the foundation's for 7023 and 7071,
// the core's for 7125);
// the test zess_msgids_test.cpp reads this header and checks that every id
// listed here has a text. Failures are reported with zeex_signal_throw
// (zeex_signal.h).
#pragma once

enum : long {
    ZESS_MSG_END_OF_INPUT = 7023,  // End of input.
    ZESS_MSG_EMPTY_VALUE = 7036,  // The value "%1" is not valid here.
    ZESS_MSG_RANGE = 7059,  // The value %1 of %4 is outside the range %2 to %3.
    ZESS_MSG_LABEL_SESSION = 7125,  // Tuning session
    ZESS_MSG_LABEL_DATABASE = 7126,  // Database
    ZESS_MSG_BAD_LINK_NAME = 7071,  // "%1" is not a valid database link name.
    // The warnings a collection ends with when it left objects out, their
    // messages pending.
    ZESS_MSG_SCHEMA_NOT_VALID = 7042,  // The %1 is not valid.
    ZESS_MSG_DATABASE_NOT_VALID = 7043,  // The database-wide objects are not valid.
    // Database.
    ZESS_MSG_DB_INSERT = 11000,  // Adding database %1 ...
    ZESS_MSG_DB_UPDATE = 11001,  // Updating database %1 ...
    ZESS_MSG_DB_DELETE = 11002,  // Deleting database %1 ...
    ZESS_MSG_DB_EXPORT = 11003,  // Exporting database %1 to %2 ...
    ZESS_MSG_DB_IMPORT = 11004,  // Importing the database definition file %1 ...
    ZESS_MSG_DB_COLLECT = 11005,  // Collecting database information ...
    ZESS_MSG_STATEMENT_LINE = 11006,  // Line %1 of the definition file: the statement was not read.
    ZESS_MSG_DB_FILE_TITLE = 11007,  // Database definition file
    ZESS_MSG_DB_DATAFILES = 11020,  // Online datafiles
    ZESS_MSG_DB_DEGREE = 11021,  // Degree of parallelism
    ZESS_MSG_DB_PERCENTAGE = 11022,  // Parallel tables (%)
    ZESS_MSG_DB_VERSION = 11023,  // Model version
    ZESS_MSG_DB_PQO = 11024,  // Parallel query installed
    ZESS_MSG_DB_RGS = 11025,  // Parallel server installed
    ZESS_MSG_DB_DISTRIBUTED = 11026,  // Distributed option installed
    ZESS_MSG_DB_PROCEDURAL = 11027,  // Procedural option installed
    ZESS_MSG_RULE_FILE_OUTSIDE = 11029,  // The user-rule file %1 named in %2 is not inside that file's directory ...
    ZESS_MSG_NUMBER_RANGE = 11030,  // The number %1 is out of range here (at most %2).
    ZESS_MSG_DB_NAME_TOO_LONG = 11031,  // The target's database name %1 has %2 characters, more than ...
    // Environment, disks and systems.
    ZESS_MSG_DISK_DELETE = 13000,  // Deleting disk %1 ...
    ZESS_MSG_SYSTEM_DELETE = 13001,  // Deleting system %1 ...
    ZESS_MSG_ENV_IMPORT = 13002,  // Importing the environment definition file %1 ...
    ZESS_MSG_DISK_STORE = 13003,  // Storing disk %1 ...
    ZESS_MSG_SYSTEM_STORE = 13004,  // Storing system %1 ...
    ZESS_MSG_ENV_EXPORT = 13005,  // Exporting the environment to %1 ...
    ZESS_MSG_DISK_EXPORT = 13006,  // Exporting disk %1 ...
    ZESS_MSG_DISK_REPORT = 13008,  // Reporting disk %1 ...
    ZESS_MSG_ENV_FILE_TITLE = 13010,  // Environment definition file
    ZESS_MSG_DISKS_TITLE = 13012,  // Disks
    ZESS_MSG_COL_LOGICAL = 13013,  // Logical location
    ZESS_MSG_COL_PHYSICAL = 13014,  // Physical location
    ZESS_MSG_COL_RATING = 13015,  // Rating
    ZESS_MSG_COL_SIZE = 13016,  // Size (MB)
    ZESS_MSG_COL_TYPE = 13017,  // Type
    ZESS_MSG_COL_PERCENT = 13018,  // Available (%)
    ZESS_MSG_REPORT_READ_WRITE = 13019,  // Read-write
    ZESS_MSG_REPORT_WRITE_ONCE = 13020,  // Write-once
    ZESS_MSG_LABEL_PHYSICAL = 13032,  // Physical location
    ZESS_MSG_LABEL_RATING = 13033,  // Performance rating
    ZESS_MSG_LABEL_SIZE = 13034,  // Size (MB)
    ZESS_MSG_LABEL_DISK_TYPE = 13035,  // Disk type
    ZESS_MSG_LABEL_PERCENT = 13036,  // Percent available
    ZESS_MSG_LIST_READ_WRITE = 13037,  // Read-write
    ZESS_MSG_LIST_WRITE_ONCE = 13038,  // Write-once
    ZESS_MSG_NAME_PERCENT = 13047,  // percent available
    ZESS_MSG_NAME_RATING = 13048,  // performance rating
    // Collection driver and duration collector (text/us/collect.txt; 7011,
    // 7029, 7053, 7087, 7157 and 23040 are the foundation's and the core's).
    ZESS_MSG_CANCELLED = 7011,  // Operation cancelled by the user.
    ZESS_MSG_SCHEMA_IMPORT_STOPPED = 7010,  // The schema import was stopped; ...
    ZESS_MSG_FILE_MISSING = 7029,  // File %1 does not exist.
    ZESS_MSG_SPAWN_FAILED = 7093,  // The instance duration collector could not be started (system error %1).
    ZESS_MSG_COLLECT_PARAMS = 12004,  // Collecting the initialisation parameters of instance %1 ...
    ZESS_MSG_COLLECT_STATS = 12005,  // Collecting the statistics of instance %1 ...
    ZESS_MSG_DURATION_START = 12006,  // Starting the instance duration collector ...
    ZESS_MSG_DURATION_STARTED = 12007,  // The instance duration collector has started.
    ZESS_MSG_COLLECT_UNAVAILABLE = 12180,  // The %1 cannot be collected: the %2 part ... is not installed.
    ZESS_MSG_COLLECTOR_UNSAFE = 12181,  // The duration collector %1 is not a regular executable file, ...
    ZESS_MSG_ZECOIN_USAGE = 12182,  // Usage: zecoin DURATION FREQUENCY SESSION; ...
    ZESS_MSG_ZECOIN_NO_LOGON = 12183,  // The duration collector found no repository log-on ...
    ZESS_MSG_ZECOIN_STOPPED = 12184,  // The duration collector of session %1 stopped after %2 samples.
    ZESS_MSG_ZECOIN_DONE = 12185,  // The duration collector of session %1 finished after %2 samples.
    ZESS_MSG_ZECOIN_NO_INSTANCE = 12186,  // Session %1 has no instance chosen for duration collection.
    // The sample session of the sample script (zeglue's package sample).
    ZESS_MSG_NOT_A_SAMPLE = 12256,  // The tuning session %1 exists and is no sample session ...
    ZESS_MSG_SAMPLE_ARGUMENTS = 12257,  // sample::session takes ... %1 arguments were given.
    ZESS_MSG_ZECOIN_BAD_LOGON = 12187,  // The repository log-on on the standard input is malformed ...
    ZESS_MSG_ZECOIN_NO_SESSION = 12188,  // The repository holds no tuning session %1.
    ZESS_MSG_COLLECTOR_NO_LOGON = 12189,  // The duration collector was not started: no repository log-on ...
    ZESS_MSG_STEP_DONE = 23040,  // Done.
    // Tuning session and instance (tunesession.txt).
    ZESS_MSG_INST_LINK_AND_LOGON = 7120,  // A database link and a direct log-on cannot both be given.
    ZESS_MSG_UNKNOWN_COMPUTER = 7157,  // (unknown computer) (the foundation's)
    ZESS_MSG_PASSWORD_SEAL = 7158,  // The password could not be protected: %1
    ZESS_MSG_PASSWORD_UNSEAL = 7159,  // The stored password of instance %1 cannot be opened: %2 ...
    ZESS_MSG_DB_NV_REPORT = 11028,  // Reporting database name and version ...
    ZESS_MSG_DB_NV_TITLE = 11008,  // Database name and version
    ZESS_MSG_DB_COL_NAME = 11009,  // Database
    ZESS_MSG_DB_COL_VERSION = 11010,  // Version
    ZESS_MSG_DB_COL_FILES = 11011,  // Datafiles
    ZESS_MSG_DB_COL_PARALLEL = 11012,  // Parallelism
    ZESS_MSG_DB_COL_DEGREE = 11013,  // Degree
    ZESS_MSG_DB_COL_PERCENT = 11014,  // Tables (%)
    ZESS_MSG_DB_COL_OPTIONS = 11015,  // Installed options
    ZESS_MSG_DB_COL_PQO = 11016,  // Parallel query
    ZESS_MSG_DB_COL_RGS = 11017,  // Parallel server
    ZESS_MSG_DB_COL_DIST = 11018,  // Distributed
    ZESS_MSG_DB_COL_PROC = 11019,  // Procedural
    ZESS_MSG_INST_INSERT = 12000,  // Adding instance %1 ...
    ZESS_MSG_INST_DELETE = 12001,  // Deleting instance %1 ...
    ZESS_MSG_INST_EXPORT = 12002,  // Exporting instance %1 to %2 ...
    ZESS_MSG_INST_IMPORT = 12003,  // Importing the instance definition file %1 ...
    ZESS_MSG_INST_FILE_TITLE = 12008,  // Instance definition file
    ZESS_MSG_INST_REPORT_TITLE = 12009,  // Instances
    ZESS_MSG_INST_HEADING = 12010,  // Instance %1
    ZESS_MSG_INST_COL_NAME = 12011,  // Instance
    ZESS_MSG_INST_COL_SERVICE = 12012,  // Service
    ZESS_MSG_INST_COL_LINK = 12013,  // Database link
    ZESS_MSG_INST_COL_SYSTEM = 12014,  // System
    ZESS_MSG_INST_LABEL_MTS = 12015,  // Multi-threaded server
    ZESS_MSG_INST_LABEL_SERVICE = 12016,  // Service name
    ZESS_MSG_INST_LABEL_LINK = 12017,  // Database link
    ZESS_MSG_INST_LABEL_USER = 12018,  // User name
    ZESS_MSG_INST_LABEL_PASSWORD = 12019,  // Password
    ZESS_MSG_INST_LABEL_SYSTEM = 12020,  // System
    ZESS_MSG_TS_INSERT = 13200,  // Adding tuning session %1 ...
    ZESS_MSG_TS_DELETE = 13201,  // Deleting tuning session %1 ...
    ZESS_MSG_TS_EXPORT = 13202,  // Exporting tuning session %2 to %1 ...
    ZESS_MSG_TS_IMPORT = 13203,  // Importing the tuning-session definition file %1 ...
    ZESS_MSG_TS_REPORT = 13204,  // Reporting tuning session %1 ...
    ZESS_MSG_TS_REPORT_INSTANCE = 13205,  // Reporting an instance ...
    ZESS_MSG_TS_REPORT_ENV = 13206,  // Reporting the environment ...
    ZESS_MSG_TS_REPORT_WORKLOAD = 13207,  // Reporting the workload ...
    ZESS_MSG_TS_REPORT_RULES = 13208,  // Reporting the user rules ...
    ZESS_MSG_ST_FOCUS_INTRO = 13209,  // The analysis looks at the areas in focus below.
    ZESS_MSG_ST_INITIAL_DESIGN = 13210,  // The database is an initial design.
    ZESS_MSG_ST_COLL_INTRO = 13211,  // The analysis uses the data collected last.
    ZESS_MSG_ST_COLL_HINT = 13212,  // Collect again before analysing when the target has changed.
    ZESS_MSG_ST_CTRL_INTRO = 13213,  // The control parameters of the database steer the analysis.
    ZESS_MSG_TS_FILE_TITLE = 13214,  // Tuning-session definition file
    ZESS_MSG_TS_REPORT_TITLE = 13215,  // Tuning session data report
    ZESS_MSG_TS_REPORT_SUBTITLE = 13216,  // Session summary
    ZESS_MSG_TS_NEVER_ANALYSED = 13217,  // The session has not been analysed.
    ZESS_MSG_TS_LAST_ANALYSIS = 13218,  // Last analysis: %1
    ZESS_MSG_TS_WORKLOAD_SUBTITLE = 13219,  // Workload
    ZESS_MSG_ST_FOCUS = 13220,  // Tuning focus
    ZESS_MSG_TS_FOCUS_STATE = 13221,  // In focus
    ZESS_MSG_ST_APPLICATION = 13222,  // Application tuning
    ZESS_MSG_ST_SQL = 13223,  // SQL statements
    ZESS_MSG_ST_ACCESS = 13224,  // Access methods
    ZESS_MSG_ST_INSTANCE = 13225,  // Instance tuning
    ZESS_MSG_ST_SGA = 13226,  // Shared memory parameters
    ZESS_MSG_ST_IO = 13227,  // I/O parameters
    ZESS_MSG_ST_PQ = 13228,  // Parallel query parameters
    ZESS_MSG_ST_SORT = 13229,  // Sort parameters
    ZESS_MSG_ST_STRUCTURE = 13230,  // Structure tuning
    ZESS_MSG_ST_SIZING = 13231,  // Sizing
    ZESS_MSG_ST_PLACEMENT = 13232,  // Placement
    ZESS_MSG_ST_YES = 13233,  // Yes
    ZESS_MSG_ST_NO = 13234,  // No
    ZESS_MSG_TS_SUMMARY = 13235,  // Collections of the session
    ZESS_MSG_ST_COLLECTIONS = 13236,  // Data collections
    ZESS_MSG_ST_COL_CLASS = 13237,  // Class
    ZESS_MSG_ST_COL_DATE = 13238,  // Last collected
    ZESS_MSG_ST_DATABASE = 13239,  // Database
    ZESS_MSG_ST_INSTANCE_CLASS = 13240,  // Instance
    ZESS_MSG_ST_SCHEMA = 13241,  // Schema
    ZESS_MSG_ST_ENVIRONMENT = 13242,  // Environment
    ZESS_MSG_ST_WORKLOAD = 13243,  // Workload
    ZESS_MSG_ST_NEVER = 13244,  // Never
    ZESS_MSG_TS_CTRL_TITLE = 13245,  // Control parameters
    ZESS_MSG_ST_CONTROL = 13246,  // Control parameters
    ZESS_MSG_ST_COL_PARAM = 13247,  // Parameter
    ZESS_MSG_ST_COL_VALUE = 13248,  // Value
    ZESS_MSG_ST_TRUE = 13249,  // Yes
    ZESS_MSG_ST_FALSE = 13250,  // No
    ZESS_MSG_TS_COL_PARAM = 13251,  // Parameter
    ZESS_MSG_TS_COL_VALUE = 13252,  // Value
    // Instance statistics (text/us/instance_stats.txt).
    ZESS_MSG_STATS_COLLECT = 12037,  // Collecting instance statistics ...
    ZESS_MSG_STATISTIC_BOUND = 7852,  // The statistic %1 of the target is %2, more than ... %3 is kept.
    ZESS_MSG_STATS_EXPORT = 12038,  // Exporting instance statistics ...
    ZESS_MSG_SORT_EXPORT = 12039,  // Exporting sort statistics ...
    ZESS_MSG_STATS_REPORT = 12040,  // Reporting instance statistics ...
    ZESS_MSG_STATS_TITLE = 12041,  // Instance statistics
    ZESS_MSG_STATS_INSTANCE = 12042,  // Instance:
    ZESS_MSG_STATS_HEADING = 12043,  // %1, collected %2
    ZESS_MSG_STATS_COL_NAME = 12044,  // Statistic
    ZESS_MSG_STATS_COL_VALUE = 12045,  // Value
    ZESS_MSG_STATS_LABEL_DATE = 12098,  // Collected
    ZESS_MSG_STATS_NOT_FOUND = 12125,  // The statistics sample collected %1 does not exist; nothing was updated.
    // Instance parameters, parameter groups and the parameter file
    // (text/us/instance_params.txt).
    ZESS_MSG_PARAM_BAD_GROUP =
        7045,  // "%1" is not a parameter group (SGA, SORT, PARALLEL QUERY, IO, OTHER or UNKNOWN).
    ZESS_MSG_LABEL_INSTANCE = 7128,  // Instance
    ZESS_MSG_PARAM_COLLECT = 12021,  // Collecting parameter %1 ...
    ZESS_MSG_PARAM_WRITE = 12022,  // Writing the instance parameters ...
    ZESS_MSG_PARAM_REPORT = 12023,  // Reporting the instance parameters ...
    ZESS_MSG_PARAM_TITLE = 12024,  // Instance parameters
    ZESS_MSG_PARAM_INSTANCE = 12025,  // Instance:
    ZESS_MSG_PARAM_COL_NAME = 12026,  // Parameter
    ZESS_MSG_PARAM_COL_DATE = 12027,  // Collected
    ZESS_MSG_PARAM_COL_VALUE = 12028,  // Current value
    ZESS_MSG_PARAM_COL_RECOM = 12029,  // Recommended value
    ZESS_MSG_PARAM_DEFAULT = 12030,  // Default
    ZESS_MSG_PARAM_YES = 12031,  // Yes
    ZESS_MSG_PARAM_NO = 12032,  // No
    ZESS_MSG_PARAM_FILE_TITLE = 12033,  // Initialisation parameter file
    ZESS_MSG_PARAM_FILE_TUNED = 12034,  // Initialisation parameter file with the recommended values
    ZESS_MSG_PARAM_FILE_CURRENT = 12035,  // current value
    ZESS_MSG_PARAM_FILE_REJECTED = 12036,  // rejected
    ZESS_MSG_PARAM_LINE_BREAK = 12126,  // The parameter %1 is not written: its name is no parameter name or its ...
    ZESS_MSG_PARAM_NAME_SKIPPED =
        12127,  // The parameter name %1 is longer than %2 characters; the parameter is skipped.
    ZESS_MSG_PARAM_NOT_NUMBER = 12128,  // "%1" is not a whole number with an optional K, M or G.
    // Systems of the environment: report and attributes.
    ZESS_MSG_SYSTEM_REPORT = 13009,  // Reporting system %1 ...
    ZESS_MSG_ENV_TITLE = 13011,  // Environment
    ZESS_MSG_SYSTEMS_TITLE = 13021,  // Systems
    ZESS_MSG_SYS_COL_NAME = 13022,  // System
    ZESS_MSG_SYS_COL_MEMORY = 13023,  // Memory
    ZESS_MSG_SYS_MEGABYTES = 13024,  // %1 MB
    ZESS_MSG_SYS_COL_MEM_UTIL = 13025,  // Memory utilisation
    ZESS_MSG_SYS_COL_CPU_UTIL = 13026,  // CPU utilisation
    ZESS_MSG_SYS_COL_CPUS = 13027,  // CPUs
    ZESS_MSG_SYS_COL_BLOCK = 13028,  // OS block size
    ZESS_MSG_SYS_BYTES = 13029,  // %1 bytes
    ZESS_MSG_SYS_COL_AVERAGE = 13030,  // Average
    ZESS_MSG_SYS_COL_MAXIMUM = 13031,  // Maximum
    ZESS_MSG_SYS_LABEL_MEMORY = 13039,  // Total memory (MB)
    ZESS_MSG_SYS_LABEL_AVG_MEM = 13040,  // Average memory utilisation (%)
    ZESS_MSG_SYS_LABEL_MAX_MEM = 13041,  // Maximum memory utilisation (%)
    ZESS_MSG_SYS_LABEL_AVG_CPU = 13042,  // Average CPU utilisation (%)
    ZESS_MSG_SYS_LABEL_MAX_CPU = 13043,  // Maximum CPU utilisation (%)
    ZESS_MSG_SYS_LABEL_CPUS = 13044,  // Number of CPUs
    ZESS_MSG_SYS_LABEL_BLOCK = 13045,  // Operating system block size (bytes)
};

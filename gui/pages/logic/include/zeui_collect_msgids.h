// The ids of the Collect tab's and the Setup Collection sheet's numbered
// messages (texts in text/us/collect.txt). The option pages' shared texts
// (the missing file 23086, the file choosers 23103-23106, the instances'
// context 23155, the ready line 23228) serve every option page.
#pragma once

// The sheet's caption and its OK button.
inline constexpr long ZEUI_MSG_SETUP_COLLECTION = 23049;
inline constexpr long ZEUI_MSG_COLLECT_BUTTON = 23107;
// The failure questions of a run (cancelled / other), by the place of the
// failure: a schema named and schemas left or not, other classes left or
// not.
inline constexpr long ZEUI_MSG_SCHEMA_CANCELLED_LEFT_MORE = 23061;
inline constexpr long ZEUI_MSG_SCHEMA_CANCELLED_LEFT_LAST = 23062;
inline constexpr long ZEUI_MSG_SCHEMA_CANCELLED_MORE = 23063;
inline constexpr long ZEUI_MSG_SCHEMA_CANCELLED_LAST = 23064;
inline constexpr long ZEUI_MSG_CLASS_CANCELLED_MORE = 23065;
inline constexpr long ZEUI_MSG_CLASS_CANCELLED_LAST = 23066;
inline constexpr long ZEUI_MSG_SCHEMA_FAILED_LEFT_MORE = 23067;
inline constexpr long ZEUI_MSG_SCHEMA_FAILED_LEFT_LAST = 23068;
inline constexpr long ZEUI_MSG_SCHEMA_FAILED_MORE = 23069;
inline constexpr long ZEUI_MSG_SCHEMA_FAILED_LAST = 23070;
inline constexpr long ZEUI_MSG_CLASS_FAILED_MORE = 23071;
inline constexpr long ZEUI_MSG_CLASS_FAILED_LAST = 23072;
// The same for a class that is one unit (the workload): a cancel or a
// failure keeps nothing of it.
inline constexpr long ZEUI_MSG_UNIT_CANCELLED_MORE = 23340;
inline constexpr long ZEUI_MSG_UNIT_CANCELLED_LAST = 23341;
inline constexpr long ZEUI_MSG_UNIT_FAILED_MORE = 23342;
inline constexpr long ZEUI_MSG_UNIT_FAILED_LAST = 23343;
// The workload import's outcome: %1 requests kept marked invalid / left
// out; the session has no schema; the count of one reason in the details.
inline constexpr long ZEUI_MSG_WKLD_KEPT_INVALID = 23344;
inline constexpr long ZEUI_MSG_WKLD_LEFT_OUT = 23345;
inline constexpr long ZEUI_MSG_WKLD_NO_SCHEMA = 23346;
inline constexpr long ZEUI_MSG_WKLD_REASON_COUNT = 23347;
// An append gave %1 applications numbered names (%2: each file name with
// the name it was given): a file read again counts its requests twice.
inline constexpr long ZEUI_MSG_WKLD_NUMBERED = 23370;
// Ready, with the shared SQL area chosen: reading an instance's area again
// replaces its earlier import.
inline constexpr long ZEUI_MSG_WKLD_AREA_REPLACES = 23348;
// A class never collected (the same text as a session never analysed).
inline constexpr long ZEUI_MSG_NEVER_COLLECTED = 23083;
// A class's label while it runs (shared with the Analyze page's label).
inline constexpr long ZEUI_MSG_RUNNING = 23085;
// A definition file that does not exist: %1 its kind, %2 its name.
inline constexpr long ZEUI_MSG_NO_SUCH_FILE = 23086;
// The Instance page's durations (minutes) and sample frequencies (per hour).
inline constexpr long ZEUI_MSG_DURATION_NOW = 23087;
inline constexpr long ZEUI_MSG_FREQUENCY_FIRST = 23093;
// The classes' names in the failure questions.
inline constexpr long ZEUI_MSG_CLASS_DATABASE = 23098;
inline constexpr long ZEUI_MSG_CLASS_INSTANCE = 23099;
inline constexpr long ZEUI_MSG_CLASS_SCHEMA = 23100;
inline constexpr long ZEUI_MSG_CLASS_ENVIRONMENT = 23101;
inline constexpr long ZEUI_MSG_CLASS_WORKLOAD = 23102;
// The file choosers' titles and filters.
inline constexpr long ZEUI_MSG_KWF_TITLE = 23103;
inline constexpr long ZEUI_MSG_SQL_TITLE = 23104;
// The KWF chooser takes the shell's filter of the same number (Export's).
inline constexpr long ZEUI_MSG_KWF_FILTER = 23105;
inline constexpr long ZEUI_MSG_SQL_FILTER = 23106;
// Context messages of the guarded steps.
inline constexpr long ZEUI_MSG_CTX_INSTANCES = 23155;
inline constexpr long ZEUI_MSG_CTX_DATABASE_ID = 23157;
inline constexpr long ZEUI_MSG_CTX_INSTANCE_ID = 23158;
inline constexpr long ZEUI_MSG_CTX_COLLECT_DATE = 23159;
inline constexpr long ZEUI_MSG_CTX_COLLECTION = 23197;
// The duration collector still runs: the collection goes on without the
// instance class.
inline constexpr long ZEUI_MSG_NO_INSTANCE_CLASS = 23201;
// The option pages' status lines.
inline constexpr long ZEUI_MSG_DB_NO_INSTANCE = 23212;
inline constexpr long ZEUI_MSG_DB_NO_PART = 23213;
inline constexpr long ZEUI_MSG_DB_NO_KWF = 23214;
inline constexpr long ZEUI_MSG_DB_NO_SQL = 23215;
inline constexpr long ZEUI_MSG_ENV_NO_FILE = 23216;
inline constexpr long ZEUI_MSG_ENV_NO_DATA = 23217;
inline constexpr long ZEUI_MSG_INST_NO_OPTION = 23218;
inline constexpr long ZEUI_MSG_INST_NONE_CHOSEN = 23219;
inline constexpr long ZEUI_MSG_INST_NO_FILE = 23220;
inline constexpr long ZEUI_MSG_WKLD_BAD_LOGON = 23221;
inline constexpr long ZEUI_MSG_WKLD_NO_FILE = 23222;
inline constexpr long ZEUI_MSG_PAGE_READY = 23228;
// The sheet's line while Collect is disabled: the page's title, its status.
inline constexpr long ZEUI_MSG_SHEET_NOT_READY = 23291;

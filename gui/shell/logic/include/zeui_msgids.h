// The ids of the GUI shell's numbered messages (texts in text/us/zeui.txt):
// button captions, the error pattern's messages, the process names, the
// context messages of the shell's own commands and the shell's additions.
#pragma once

// The workbench could not go on (its callback's message).
inline constexpr long ZEUI_MSG_WORKBENCH_STOPPED = 7119;

// Captions of the message dialog's buttons.
inline constexpr long ZEUI_MSG_CAPTION_YES = 23000;
inline constexpr long ZEUI_MSG_CAPTION_NO = 23001;
inline constexpr long ZEUI_MSG_CAPTION_ABORT = 23002;
inline constexpr long ZEUI_MSG_CAPTION_RETRY = 23003;
inline constexpr long ZEUI_MSG_CAPTION_IGNORE = 23004;
inline constexpr long ZEUI_MSG_CAPTION_CONTINUE = 23005;
inline constexpr long ZEUI_MSG_CAPTION_OK = 23006;
inline constexpr long ZEUI_MSG_CAPTION_CANCEL = 23007;

inline constexpr long ZEUI_MSG_DELETE_SESSION = 23008;
inline constexpr long ZEUI_MSG_CANCEL_PROCESS = 23009;
inline constexpr long ZEUI_MSG_DETAILS_FULL = 23010;
// The error pattern: a fault, an error, a cancel, a framework failure, the
// rest.
inline constexpr long ZEUI_MSG_FAULT = 23011;
inline constexpr long ZEUI_MSG_FAILED = 23012;
inline constexpr long ZEUI_MSG_CANCELLED = 23013;
inline constexpr long ZEUI_MSG_UNEXPECTED = 23014;
inline constexpr long ZEUI_MSG_NO_SESSIONS = 23015;
inline constexpr long ZEUI_MSG_FRAMEWORK = 23019;
inline constexpr long ZEUI_MSG_PROCESS_RUNNING = 23020;
inline constexpr long ZEUI_MSG_NO_TEXT = 23023;
inline constexpr long ZEUI_MSG_ABOUT = 23036;
inline constexpr long ZEUI_MSG_DONE = 23040;
inline constexpr long ZEUI_MSG_LOADING_SAMPLE = 23046;
inline constexpr long ZEUI_MSG_ANALYSIS_REPORT_PROGRESS = 23053;
inline constexpr long ZEUI_MSG_SESSION_REPORT_PROGRESS = 23054;
inline constexpr long ZEUI_MSG_PURGE_SCHEMA = 23058;
inline constexpr long ZEUI_MSG_SOME_PROCESS = 23081;
inline constexpr long ZEUI_MSG_UNTITLED = 23108;
inline constexpr long ZEUI_MSG_CLOSE_SAMPLE = 23113;
// The analysis report's questions, the file dialogs' titles and filter.
inline constexpr long ZEUI_MSG_ANALYSIS_INCOMPLETE = 23138;
inline constexpr long ZEUI_MSG_ANALYSIS_REJECTIONS = 23139;
inline constexpr long ZEUI_MSG_ANALYSIS_REPORT_TITLE = 23140;
inline constexpr long ZEUI_MSG_REPORT_FILTER = 23141;
inline constexpr long ZEUI_MSG_SESSION_REPORT_TITLE = 23142;
// Context messages: what the action is called in the error pattern.
inline constexpr long ZEUI_MSG_CTX_WORKBENCH = 23146;
inline constexpr long ZEUI_MSG_CTX_OPEN = 23160;
inline constexpr long ZEUI_MSG_CTX_PURGE = 23161;
inline constexpr long ZEUI_MSG_CTX_SAMPLE = 23175;
inline constexpr long ZEUI_MSG_CTX_LOGON = 23182;
inline constexpr long ZEUI_MSG_CTX_SESSIONS = 23186;
inline constexpr long ZEUI_MSG_CTX_ANALYSIS_REPORT = 23193;
inline constexpr long ZEUI_MSG_CTX_SESSION_REPORT = 23194;
inline constexpr long ZEUI_MSG_CTX_DELETE = 23196;
inline constexpr long ZEUI_MSG_CTX_CHECK = 23200;
inline constexpr long ZEUI_MSG_EMPTY_USER = 23211;
// The face of the fixed-pitch font of the message details.
inline constexpr long ZEUI_MSG_DETAILS_FONT = 23239;

// Additions of this platform: the command line's refusal, a directory
// without a demo setting, help not installed, no display, the About box's
// notice line, a sample script that is not run.
inline constexpr long ZEUI_MSG_USAGE = 23250;
inline constexpr long ZEUI_MSG_NO_DEMO = 23251;
inline constexpr long ZEUI_MSG_NO_HELP = 23252;
inline constexpr long ZEUI_MSG_NO_DISPLAY = 23253;
inline constexpr long ZEUI_MSG_ABOUT_NOTICE = 23254;
inline constexpr long ZEUI_MSG_SAMPLE_REFUSED = 23255;
// A delete that failed; the page of a window not in this version yet; a
// file that a report would replace; the job notification's line; the
// no-session page's version text.
inline constexpr long ZEUI_MSG_DELETE_FAILED = 23256;
inline constexpr long ZEUI_MSG_PAGE_NOT_BUILT = 23257;
inline constexpr long ZEUI_MSG_REPLACE_FILE = 23258;
// A file name typed with a double quote, which the file dialog splits.
inline constexpr long ZEUI_MSG_QUOTE_IN_NAME = 23364;
inline constexpr long ZEUI_MSG_JOB_NOTIFICATION = 23259;
// The refusals of the picture tool zeui_picture: a wrong call, a picture
// file it cannot write.
inline constexpr long ZEUI_MSG_PICTURE_USAGE = 23365;
inline constexpr long ZEUI_MSG_PICTURE_NOT_WRITTEN = 23366;
inline constexpr long ZEUI_MSG_VERSION_TEXT = 23260;

// The user-rule sheets and the attribute page: the Scope page's refusal, a
// revert of an inherited rule, a rule without help, captions, column
// titles, the marks of advanced and basic rules, the base rules' owner
// texts, the button captions and the contexts of their actions.
inline constexpr long ZEUI_MSG_NO_SCOPE = 23030;
// The running-process notice of Modify and Session Properties.
inline constexpr long ZEUI_MSG_NOTICE_COLLECTING = 23143;
inline constexpr long ZEUI_MSG_NOTICE_ANALYZING = 23144;
inline constexpr long ZEUI_MSG_NOTICE_RUNNING = 23145;
inline constexpr long ZEUI_MSG_RULE_NOT_OWNED = 23034;
inline constexpr long ZEUI_MSG_NO_RULE_HELP = 23035;
inline constexpr long ZEUI_MSG_DEFAULT_RULES_CAPTION = 23047;
inline constexpr long ZEUI_MSG_DEFAULT_RULES_TAB = 23048;
inline constexpr long ZEUI_MSG_COLUMN_ATTRIBUTE = 23111;
inline constexpr long ZEUI_MSG_COLUMN_ATTRIBUTE_VALUE = 23112;
inline constexpr long ZEUI_MSG_CONFIRM_EDIT = 23119;
inline constexpr long ZEUI_MSG_MARK_ADVANCED = 23122;
inline constexpr long ZEUI_MSG_MARK_BASIC = 23123;
inline constexpr long ZEUI_MSG_BASE_OWNER = 23124;
inline constexpr long ZEUI_MSG_BASE_OWNER_TYPE = 23125;
inline constexpr long ZEUI_MSG_COLUMN_MARKER = 23126;
inline constexpr long ZEUI_MSG_COLUMN_DESCRIPTION = 23127;
inline constexpr long ZEUI_MSG_COLUMN_VALUE = 23128;
inline constexpr long ZEUI_MSG_COLUMN_OWNER = 23129;
inline constexpr long ZEUI_MSG_COLUMN_OWNER_TYPE = 23130;
inline constexpr long ZEUI_MSG_RULE_TYPE_CAPTION = 23134;
inline constexpr long ZEUI_MSG_RULE_HELP_TITLE = 23137;
inline constexpr long ZEUI_MSG_CTX_NAVIGATOR_LOAD = 23162;
inline constexpr long ZEUI_MSG_CTX_ATTRIBUTES = 23163;
inline constexpr long ZEUI_MSG_CTX_NAVIGATOR_REFRESH = 23171;
inline constexpr long ZEUI_MSG_CTX_DELETE_OBJECT = 23173;
inline constexpr long ZEUI_MSG_ANALYSIS_OUT_OF_DATE = 23097;
inline constexpr long ZEUI_MSG_DELETE_OBJECT = 23110;
inline constexpr long ZEUI_MSG_DELETE_USED_TABLE = 23360;
inline constexpr long ZEUI_MSG_OBJECT_GONE = 23361;
inline constexpr long ZEUI_MSG_CHANGED_ELSEWHERE = 23362;
// The open session was deleted or replaced by another window or program.
inline constexpr long ZEUI_MSG_SESSION_GONE = 23392;
// Export Environment of a session whose environment was never collected.
inline constexpr long ZEUI_MSG_NO_ENVIRONMENT = 23393;
inline constexpr long ZEUI_MSG_CTX_MODIFY = 23198;
// Modify: the sheet's caption (the object's name).
inline constexpr long ZEUI_MSG_MODIFY_CAPTION = 23038;
inline constexpr long ZEUI_MSG_EDIT_AGAIN = 23202;
inline constexpr long ZEUI_MSG_CTX_VALIDATE = 23199;
inline constexpr long ZEUI_MSG_VALIDATE_FULLY = 23203;
inline constexpr long ZEUI_MSG_VALIDATION_CANCELLED = 23204;
inline constexpr long ZEUI_MSG_VALIDATION_FOUND = 23205;
inline constexpr long ZEUI_MSG_VALIDATION_CLEAN = 23207;
// A full validation that removed requests: how many and which.
inline constexpr long ZEUI_MSG_VALIDATION_REMOVED = 23363;
// Add: the sheet's caption, a store that failed (edit again or give up),
// the name checks, and the context of storing the new object.
inline constexpr long ZEUI_MSG_ADD_CAPTION = 23039;
inline constexpr long ZEUI_MSG_ADD_FAILED = 23021;
inline constexpr long ZEUI_MSG_CTX_ADD = 23172;
inline constexpr long ZEUI_MSG_NAME_EXISTS = 23208;
inline constexpr long ZEUI_MSG_NAME_EMPTY = 23209;
inline constexpr long ZEUI_MSG_NAME_TOO_LONG = 23261;
// Delete of an instance whose duration collector runs; the check's context.
inline constexpr long ZEUI_MSG_COLLECTOR_DELETE = 23210;
inline constexpr long ZEUI_MSG_CTX_COLLECTOR = 23151;
// The exports: the dialogs' titles, the file names made from the chosen
// one, the filter, the context.
inline constexpr long ZEUI_MSG_EXPORT_TITLE = 23041;
inline constexpr long ZEUI_MSG_EXPORT_ENVIRONMENT_TITLE = 23042;
inline constexpr long ZEUI_MSG_EXPORT_WORKLOAD_TITLE = 23043;
inline constexpr long ZEUI_MSG_EXPORT_SQL_FILE = 23056;
inline constexpr long ZEUI_MSG_EXPORT_KWF_FILE = 23057;
inline constexpr long ZEUI_MSG_EXPORT_FILTER = 23105;
inline constexpr long ZEUI_MSG_CTX_EXPORT = 23170;
inline constexpr long ZEUI_MSG_CTX_ATTRIBUTE_VALUE = 23174;
inline constexpr long ZEUI_MSG_CTX_DEFAULT_RULES = 23176;
inline constexpr long ZEUI_MSG_CTX_LOAD_RULES = 23187;
inline constexpr long ZEUI_MSG_CTX_SET_RULE = 23188;
inline constexpr long ZEUI_MSG_CTX_COUNT_RULES = 23189;
inline constexpr long ZEUI_MSG_CTX_STORE_RULE = 23190;
inline constexpr long ZEUI_MSG_CTX_REVERT_RULE = 23191;
inline constexpr long ZEUI_MSG_CTX_RULE_HELP = 23192;

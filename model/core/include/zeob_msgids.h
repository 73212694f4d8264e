// The message ids of the object model core that its code names. The texts
// are in model/core/text/us/core.txt (the foundation's for 7011, 7029, 7058
// and 7087); the test zeob_msgids_test.cpp reads this header and checks that
// every id listed here has a text. Failures are reported with
// zeex_signal_throw (zeex_signal.h).
#pragma once

enum : long {
    ZEOB_MSG_CANCELLED = 7011,  // Operation cancelled by the user.
    ZEOB_MSG_FILE_MISSING = 7029,  // File %1 does not exist.
    ZEOB_MSG_VERSION_TOO_OLD = 7032,  // The repository was prepared by %1 %2, which is older ...
    ZEOB_MSG_REPOSITORY_INVALID = 7041,  // The repository control table cannot be read ...
    ZEOB_MSG_NOT_VALID = 7042,  // The %1 is not valid.
    ZEOB_MSG_NOT_FOUND = 7053,  // The %1 does not exist.
    ZEOB_MSG_DUPLICATE = 7058,  // %1 is a duplicate or is not defined.
    ZEOB_MSG_TOO_LONG = 7087,  // The text %1 is longer than %2 characters.
    ZEOB_MSG_VERSION_TOO_NEW = 7124,  // The repository was prepared by %1 %2, which is newer ...
    // Labels of the header descriptors.
    ZEOB_MSG_LABEL_NAME = 7138,  // Name
    ZEOB_MSG_LABEL_TYPE = 7139,  // Type
    ZEOB_MSG_LABEL_PARENT_NAME = 7140,  // Parent name
    ZEOB_MSG_LABEL_PARENT_TYPE = 7141,  // Parent type
    ZEOB_MSG_LABEL_CREATED = 7142,  // Created
    ZEOB_MSG_LABEL_MODIFIED = 7143,  // Modified
    // Texts of the status bits.
    ZEOB_MSG_STATUS_INVALID = 7794,  // invalid
    ZEOB_MSG_STATUS_INCOMPLETE = 7795,  // incomplete
    ZEOB_MSG_STATUS_NEW = 7796,  // new
    ZEOB_MSG_STATUS_MARKED = 7797,  // marked
    // Findings, the analysis report and the audit; node classes; templates.
    ZETE_MSG_BAD_TEMPLATE = 7044,  // The name template "%1" is not valid ...
    ZEAU_MSG_SESSION_LABEL = 7125,  // Tuning session
    ZEAU_MSG_REPORTING = 8200,  // Writing the analysis report to %1 ...
    ZEAU_MSG_DELETING = 8201,  // Deleting the analysis results ...
    ZEAU_MSG_DELETING_FINDINGS = 8202,  // Deleting the recommendations ...
    ZEAU_MSG_TITLE = 8203,  // Analysis Report
    ZEAU_MSG_RECOMMENDATIONS = 8204,  // Recommendations
    ZEAU_MSG_BULLET = 8205,  // *
    ZEAU_MSG_BAD_LEVEL = 8206,  // The container level %1 is outside the levels 0 to %2.
    ZEDM_MSG_UNLIMITED = 10074,  // UNLIMITED
    ZEVD_MSG_LOADED = 23040,  // The recommendations are loaded.
    ZEVD_MSG_LOADING = 23051,  // Loading the recommendations ...
    ZEVD_MSG_LIST_HEADING = 24000,  // Summary of recommendations
    ZEVD_MSG_BULLET = 24001,  // -
    ZEOB_MSG_UPGRADING = 26500,  // Upgrading the repository from layout %3 ...
    ZEOB_MSG_UPGRADE_DUPLICATES = 26501,  // The repository holds %1 objects with the same ...
    ZEOB_MSG_HIERARCHY_TOO_DEEP = 26502,  // The ancestry of object %1 is longer than 10 levels ...
    ZEOB_MSG_COMPLETING = 26503,  // Completing the repository: creating %1 ...
};

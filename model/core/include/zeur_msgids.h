// The message ids of the user rules and of the refusals of the package
// library zeglue. The texts are in model/core/text/us/user_rule.txt (the
// foundation's for 7131-7135); the test UserRuleMessageIds reads this header
// and checks that every id listed here has a text. Failures are reported
// with zeex_signal_throw (zeex_signal.h).
#pragma once

enum : long {
    ZEUR_MSG_BELOW_MIN = 7001,  // The value is below the minimum of %1.
    ZEUR_MSG_ABOVE_MAX = 7002,  // The value is above the maximum of %1.
    ZEUR_MSG_INSTANTIATE_BASE = 7006,  // Only a rule with an owner can be instantiated.
    ZEUR_MSG_INSERT_INSTANCE = 7007,  // Only a base rule can be inserted; this rule has an owner.
    ZEUR_MSG_UNINSTANTIATE_BASE = 7008,  // Only a rule with an owner can be uninstantiated.
    ZEUR_MSG_DELETE_INSTANCE = 7009,  // Only a base rule can be deleted; this rule has an owner.
    ZEUR_MSG_NO_OWNER = 7121,  // The owner of the user rule does not exist.
    ZEUR_MSG_NOT_FOUND = 7122,  // The user rule %1 does not exist.
    ZEUR_MSG_LABEL_SESSION = 7125,  // Tuning session
    ZEUR_MSG_LABEL_DATABASE = 7126,  // Database
    ZEUR_MSG_MISSING = 7131,  // (missing)
    ZEUR_MSG_ENABLED = 7132,  // Enabled
    ZEUR_MSG_DISABLED = 7133,  // Disabled
    ZEUR_MSG_TRUE = 7134,  // True
    ZEUR_MSG_FALSE = 7135,  // False
    ZEUR_MSG_LOADING_DEFAULTS = 14800,  // Loading the default user rules ...
    ZEUR_MSG_EXPORTING = 14801,  // Writing the user rules to %1 ...
    ZEUR_MSG_IMPORTING = 14802,  // Importing the user rules of %1 ...
    ZEUR_MSG_REPORTING = 14803,  // Writing the user rules of the session ...
    ZEUR_MSG_EXPORT_TITLE = 14804,  // User rules
    ZEUR_MSG_REPORT_HEADING = 14805,  // User Rules
    ZEUR_MSG_REPORT_TITLE_1 = 14806,  // Instance rules
    ZEUR_MSG_REPORT_TITLE_2 = 14807,  // Rule type
    ZEUR_MSG_REPORT_TITLE_3 = 14808,  // Value
    ZEUR_MSG_REPORT_TITLE_4 = 14809,  // Owner
    ZEUR_MSG_REPORT_TITLE_5 = 14810,  // Owner type
    ZEUR_MSG_ID_TAKEN = 14811,  // The user rule %1 has the rule id %3 of the rule %2 of the...
    ZEUR_MSG_ALL_TYPES = 14812,  // All rule types
    ZEUR_MSG_ORPHANS = 14813,  // %1 user rules belong to objects that no longer exist; the...
    ZEUR_MSG_LOOKUP_ONLY = 14814,  // An imported user-rule script may look objects up only wit...
    ZEUR_MSG_OUTSIDE_IMPORT = 14815,  // An imported user-rule script may only give rules to the o...
    ZEUR_MSG_NOT_IN_IMPORT = 14816,  // An imported user-rule script may not write analysis results (%1).
    ZEUR_MSG_AUDIT_CLOSED = 14817,  // No analysis audit is open; common::audit_open comes first (%1).
    ZEUR_MSG_AUDIT_OPEN = 14818,  // The analysis audit of session %1 is already open.
    ZEUR_MSG_BASE_RULE_IN_IMPORT = 14819,  // An imported user-rule script for an object may not create or ...
    ZEUR_MSG_IMPORT_OUT_OF_BOUNDS = 14830,  // The imported value %2 of the user rule %1 lies outside its bounds...
    ZEUR_MSG_DEFAULTS_LOADED = 23040,  // The default user rules are loaded.
};

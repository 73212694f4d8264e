// The ids of the Schema page's numbered messages (texts in
// text/us/schema.txt).
#pragma once

// Refusals and notices.
inline constexpr long ZEUI_MSG_NO_SCHEMAS = 23016;
inline constexpr long ZEUI_MSG_SCHEMA_NAME_QUOTES = 23017;
inline constexpr long ZEUI_MSG_ANALYZE_THROUGH_LINK = 23018;
inline constexpr long ZEUI_MSG_NAMES_NOT_COLLECTABLE = 23282;
inline constexpr long ZEUI_MSG_ROW_LIMIT = 23283;
// Context messages of the page's guarded steps.
inline constexpr long ZEUI_MSG_CTX_GET_SCHEMAS = 23164;
inline constexpr long ZEUI_MSG_CTX_SCHEMA_LOOKUP = 23165;
inline constexpr long ZEUI_MSG_CTX_READ_TABLES = 23166;
inline constexpr long ZEUI_MSG_CTX_INSTANCE_LOOKUP = 23167;
inline constexpr long ZEUI_MSG_CTX_TABLE_LOOKUP = 23168;
// The status line.
inline constexpr long ZEUI_MSG_CHOOSE_WHAT = 23223;
inline constexpr long ZEUI_MSG_MOVE_A_SCHEMA = 23224;
inline constexpr long ZEUI_MSG_ENTER_SCHEMA_NAME = 23225;
inline constexpr long ZEUI_MSG_ENTER_SQL_FILE = 23226;
inline constexpr long ZEUI_MSG_ENTER_KWF_FILE = 23227;

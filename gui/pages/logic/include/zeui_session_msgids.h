// The numbered messages of the tuning-session sheet and of New Session
// (texts in text/us/zeui_session.txt).
#pragma once

inline constexpr long ZEUI_MSG_NO_SESSION_NAME = 23029;
inline constexpr long ZEUI_MSG_NO_DATABASE_NAME = 23031;
inline constexpr long ZEUI_MSG_NO_CONNECTION = 23032;
inline constexpr long ZEUI_MSG_CONNECTION_FAILED = 23033;
inline constexpr long ZEUI_MSG_PROPERTIES_CAPTION = 23055;
inline constexpr long ZEUI_MSG_NEW_SESSION_CAPTION = 23080;
inline constexpr long ZEUI_MSG_PROGRESS_DONE = 23040;
// Contexts of the command error pattern.
inline constexpr long ZEUI_MSG_CTX_SESSION_RULES = 23147;
inline constexpr long ZEUI_MSG_CTX_INSERT_SESSION = 23148;
inline constexpr long ZEUI_MSG_CTX_INSERT_DESIGN = 23149;
inline constexpr long ZEUI_MSG_CTX_INSERT_DATABASE = 23150;
inline constexpr long ZEUI_MSG_CTX_INITIAL_DESIGN = 23183;
inline constexpr long ZEUI_MSG_CTX_TEST_CONNECTION = 23184;
inline constexpr long ZEUI_MSG_CTX_LINK_NAMES = 23185;
inline constexpr long ZEUI_MSG_CTX_PROPERTIES = 23195;
// The manual environment input dialog.
inline constexpr long ZEUI_MSG_ENVIRONMENT_INPUT = 23280;
inline constexpr long ZEUI_MSG_ENVIRONMENT_INPUT_TITLE = 23281;
// The session name box and the database name box are full: what is typed
// beyond is not kept.
inline constexpr long ZEUI_MSG_NAME_BOX_FULL = 23351;
inline constexpr long ZEUI_MSG_DATABASE_BOX_FULL = 23352;
// The Session page's advice in Session Properties.
inline constexpr long ZEUI_MSG_PROPERTIES_ADVICE = 23353;

// The ids of the workflow pages' numbered messages (texts in
// text/us/pages.txt; the error pattern's, the process names and the
// progress texts they share are the shell's and the model's).
#pragma once

// Progress.
inline constexpr long ZEUI_MSG_WRITING_FILES = 23050;
inline constexpr long ZEUI_MSG_LOADING_RECOMMENDATIONS = 23051;
inline constexpr long ZEUI_MSG_PLANNING_FILES = 23230;
// The Analyze page: the date label's forms, the refusals and the question.
inline constexpr long ZEUI_MSG_DATE_INCOMPLETE = 23059;
inline constexpr long ZEUI_MSG_DATE_INVALID = 23060;
inline constexpr long ZEUI_MSG_COLLECTOR_RUNNING = 23082;
inline constexpr long ZEUI_MSG_NEVER_ANALYSED = 23083;
inline constexpr long ZEUI_MSG_ANALYSE_AGAIN = 23084;
inline constexpr long ZEUI_MSG_ANALYSING = 23085;
inline constexpr long ZEUI_MSG_REQUESTS_LEFT_OUT = 23350;
// The Implement page: its refusals, the rejections' question, its columns.
inline constexpr long ZEUI_MSG_ANALYSIS_NOT_COMPLETE = 23115;
inline constexpr long ZEUI_MSG_FILES_WITH_REJECTIONS = 23116;
inline constexpr long ZEUI_MSG_FILE_COLUMN = 23117;
inline constexpr long ZEUI_MSG_LOCATION_COLUMN = 23118;
// The Review Recommendations page's legend of its images, how to toggle,
// and what it says without recommendations.
inline constexpr long ZEUI_MSG_LEGEND_ACCEPTED = 23384;
inline constexpr long ZEUI_MSG_LEGEND_REJECTED = 23385;
inline constexpr long ZEUI_MSG_LEGEND_FIXED = 23386;
inline constexpr long ZEUI_MSG_LEGEND_TOGGLE = 23387;
inline constexpr long ZEUI_MSG_NO_RECOMMENDATIONS = 23388;
inline constexpr long ZEUI_MSG_NOT_ANALYSED = 23389;
// The Review and Implement pages after the session changed since its last
// analysis (or without a complete one).
inline constexpr long ZEUI_MSG_REVIEW_EARLIER_ANALYSIS = 23375;
inline constexpr long ZEUI_MSG_IMPLEMENT_ANALYSE_AGAIN = 23376;
inline constexpr long ZEUI_MSG_IMPLEMENT_NOT_ANALYSED = 23377;
inline constexpr long ZEUI_MSG_FROM_EARLIER_ANALYSIS = 23378;
// The Analyze page's status: what the last complete analysis found.
inline constexpr long ZEUI_MSG_ANALYSIS_FOUND = 23390;
inline constexpr long ZEUI_MSG_ANALYSIS_FOUND_NONE = 23391;
// View Detail's questions.
inline constexpr long ZEUI_MSG_DETAIL_INCOMPLETE = 23120;
inline constexpr long ZEUI_MSG_DETAIL_REJECTIONS = 23121;
// Context messages of the pages' guarded steps (the duration collector's
// check is the shell's: Delete checks it too).
inline constexpr long ZEUI_MSG_CTX_ANALYSIS = 23153;
inline constexpr long ZEUI_MSG_CTX_STATUS = 23154;
inline constexpr long ZEUI_MSG_CTX_GENERATE = 23177;
inline constexpr long ZEUI_MSG_CTX_DETAIL = 23178;
inline constexpr long ZEUI_MSG_CTX_RECOMMENDATIONS = 23179;
inline constexpr long ZEUI_MSG_CTX_REJECT = 23180;
inline constexpr long ZEUI_MSG_CTX_RECOMMENDED_OBJECT = 23181;
inline constexpr long ZEUI_MSG_CTX_PLANNING = 23230;
// Additions of this platform: a location the files cannot take, a file
// that Generate would replace.
inline constexpr long ZEUI_MSG_BAD_LOCATION = 23270;
inline constexpr long ZEUI_MSG_REPLACE_IMPLEMENTATION_FILE = 23271;
// A location another row holds; the Location column's heading and the
// status after Generate Files, each naming the directory.
inline constexpr long ZEUI_MSG_LOCATION_TAKEN = 23275;
inline constexpr long ZEUI_MSG_LOCATION_IN = 23276;
inline constexpr long ZEUI_MSG_FILES_WRITTEN_TO = 23277;
// Generate Files that wrote only some files, or none because each was kept.
inline constexpr long ZEUI_MSG_FILES_PARTLY_WRITTEN = 23278;
inline constexpr long ZEUI_MSG_FILES_ALL_KEPT = 23279;

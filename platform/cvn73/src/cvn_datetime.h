// Dates of the Corvan dialect: the stored form ("YYYY-MM-DD HH:MM:SS", which
// sorts and compares correctly as text), the 7-byte external form, and the
// TO_CHAR / TO_DATE format masks (MM, DD, YYYY, YY, RR, HH24, HH, MI, SS,
// MON, MONTH, DY, DAY, AM/PM, D, DDD, J, quoted text, punctuation, FM).
// Month and day names are English whatever the process locale says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CvnDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Parses the stored form; the time part is optional. False when `text` is
// not exactly that form or not a valid date.
bool cvn_parse_stored_date(std::string_view text, CvnDateTime* dt);
// Writes the stored form (19 characters) into `out`.
void cvn_format_stored_date(const CvnDateTime& dt, char out[19]);

bool cvn_valid_date(const CvnDateTime& dt);

// Seconds since 0001-01-01 00:00:00 and back (date arithmetic: a day is
// 86400 seconds).
long long cvn_date_seconds(const CvnDateTime& dt);
CvnDateTime cvn_date_from_seconds(long long seconds);

// 7-byte external date: century+100, year+100, month, day, hour+1, minute+1,
// second+1.
void cvn_date_to_bytes(const CvnDateTime& dt, unsigned char out[7]);
bool cvn_date_from_bytes(const unsigned char in[7], CvnDateTime* dt);

// The local time now.
CvnDateTime cvn_now();

// A compiled format mask.
struct CvnMask {
    struct Item {
        int kind;  // see cvn_datetime.cpp
        std::string text;  // literal text of kind 0
    };
    std::vector<Item> items;
    bool fill_mode = false;
};

// Compiles `mask`; false with a reason in *error for an unknown element.
bool cvn_compile_mask(std::string_view mask, CvnMask* out, std::string* error);
// Formats a date with a compiled mask (appends to *out).
void cvn_format_date(const CvnMask& mask, const CvnDateTime& dt, std::string* out);
// Reads `text` with a compiled mask; text may end early (the remaining
// fields keep their defaults: this month's first day, midnight). A Julian
// day number (J) names the date, a day of the year (DDD) the day of its
// year; a weekday (D, DY, DAY), a year, month or day given beside them must
// agree. Returns CVN_OK with the date in *dt, or the code: CVN_BAD_DATE
// when the text does not match or gives an invalid date, CVN_JULIAN_RANGE,
// CVN_DAY_OF_YEAR_RANGE, CVN_DATE_CONFLICT (*dt unchanged).
int cvn_scan_date(const CvnMask& mask, std::string_view text, CvnDateTime* dt);

// The session's default date mask: "MM/DD/YYYY HH24:MI:SS".
const CvnMask& cvn_default_mask();

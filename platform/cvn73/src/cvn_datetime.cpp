// Date forms and format masks of the Corvan dialect (see cvn_datetime.h).
#include "cvn_datetime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cvn_codes.h"

namespace {

// Tags for the parts of a format mask. cvn_compile_mask stores them in a CvnMask together with the
// text each came from; cvn_format_date and cvn_scan_date walk that list and switch on the tag, so
// a new element needs a branch in all three.
enum Kind {
    kLiteral,
    kYYYY,
    kYY,
    kRR,
    kMM,
    kMON,
    kMonth,
    kDD,
    kDDD,
    kD,
    kDY,
    kDAY,
    kHH24,
    kHH12,
    kMI,
    kSS,
    kAMPM,
    kJ,
};

// Upper case is required: StartsWithCI raises the scanned text but not the word, and AppendName
// lowers letters where the mask asks for it. The abbreviations are the first three letters of
// these names.
const char* const kMonths[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Sunday comes first so that the result of Weekday indexes the table directly.
const char* const kDays[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// m must be 1 to 12, since it indexes the table unchecked.
int DaysIn(int y, int m)
{
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Days since 0000-03-01 style civil count (Howard Hinnant's algorithm).
long long DaysFromCivil(int y, int m, int d)
{
    // January and February belong to the year that began the previous March.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months are renumbered from March = 0 to February = 11; (153 * n + 2) / 5 is then the number
    // of days before month n, for example 31 for April (n = 1).
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

int Weekday(const CvnDateTime& dt)
{  // 0 = Sunday
    long long z = DaysFromCivil(dt.year, dt.month, dt.day);
    // Day 0 was a Thursday, hence the 4. The second branch keeps the remainder from going
    // negative: z = -5 gives 0 + 6, a Saturday.
    return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

// The Julian day numbers of the first and the last date the server keeps
// (0001-01-01 and 9999-12-31), as TO_CHAR's J gives them.
constexpr long long kFirstJulianDay = 1721426;
constexpr long long kLastJulianDay = 5373484;

// Counts from 1: 2024-03-01 gives 1 + 31 + 29 = 61.
int DayOfYear(const CvnDateTime& dt)
{
    int n = dt.day;
    for (int m = 1; m < dt.month; ++m)
        n += DaysIn(dt.year, m);
    return n;
}

// Tests for word at pos, ignoring the case of text. word itself must be upper case.
bool StartsWithCI(std::string_view text, std::size_t pos, const char* word)
{
    std::size_t n = std::strlen(word);
    // Checked first so that the loop cannot read past the end of text.
    if (pos + n > text.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i])
            return false;
    return true;
}

// Appends at most len letters of an upper-case name, shaped like as_written, which must not be
// empty. With pad set, blanks fill it up to width, so "MAY" under MONTH takes nine characters, the
// length of "SEPTEMBER".
void AppendName(std::string* out, const char* upper, std::string_view as_written, std::size_t len, bool pad,
                std::size_t width)
{
    // Case follows the mask: "MON" upper, "Mon" capitalised, "mon" lower.
    bool all_upper = as_written.size() > 1 && std::isupper(static_cast<unsigned char>(as_written[1]));
    bool first_upper = std::isupper(static_cast<unsigned char>(as_written[0]));
    std::size_t start = out->size();
    for (std::size_t i = 0; i < len && upper[i]; ++i) {
        char c = upper[i];
        if (!(all_upper || (i == 0 && first_upper)))
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out->push_back(c);
    }
    if (pad)
        while (out->size() - start < width)
            out->push_back(' ');
}

// The decimal text of v, zero-padded to width (the sign counting toward it)
// unless fill. Written digit by digit: every date of every row a query
// formats comes through here several times.
void AppendNum(std::string* out, long long v, int width, bool fill)
{
    // Digits are written backwards from the end. Twenty digits and a sign, or padding capped at
    // 40, both fit.
    char buf[48];
    char* const end = buf + sizeof buf;
    char* p = end;
    const bool negative = v < 0;
    // Negating as unsigned also works for the lowest long long, whose positive value a long long
    // cannot hold.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // The do loop makes zero come out as "0" rather than as nothing.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (!fill) {
        // One place is kept for the sign: -5 at width 4 becomes "-005", while 7 at width 2 becomes
        // "07".
        const long digits = std::min(width, 40) - (negative ? 1 : 0);
        while (end - p < digits)
            *--p = '0';
    }
    if (negative)
        *--p = '-';
    out->append(p, static_cast<std::size_t>(end - p));
}

}  // namespace

// The order of the tests matters: month is known to be 1 to 12 before DaysIn uses it as an index.
bool cvn_valid_date(const CvnDateTime& dt)
{
    return dt.year >= 1 && dt.year <= 9999 && dt.month >= 1 && dt.month <= 12 && dt.day >= 1 &&
        dt.day <= DaysIn(dt.year, dt.month) && dt.hour >= 0 && dt.hour <= 23 && dt.minute >= 0 && dt.minute <= 59 &&
        dt.second >= 0 && dt.second <= 59;
}

// Reads YYYY-MM-DD, optionally followed by HH:MM or HH:MM:SS. Time parts absent from the text keep
// the values of a fresh CvnDateTime. *dt is written only on success.
bool cvn_parse_stored_date(std::string_view t, CvnDateTime* dt)
{
    // Requires exactly n decimal digits at pos, so signs and blanks are refused.
    auto digits = [&](std::size_t pos, std::size_t n, int* v) {
        if (pos + n > t.size())
            return false;
        int x = 0;
        for (std::size_t i = 0; i < n; ++i) {
            char c = t[pos + i];
            if (c < '0' || c > '9')
                return false;
            x = x * 10 + (c - '0');
        }
        *v = x;
        return true;
    };
    // The three permitted lengths settle which parts are present and make the direct separator
    // lookups below stay in bounds.
    if (t.size() != 10 && t.size() != 16 && t.size() != 19)
        return false;
    CvnDateTime d;
    if (!digits(0, 4, &d.year) || t[4] != '-' || !digits(5, 2, &d.month) || t[7] != '-' || !digits(8, 2, &d.day))
        return false;
    if (t.size() > 10) {
        if (t[10] != ' ' || !digits(11, 2, &d.hour) || t[13] != ':' || !digits(14, 2, &d.minute))
            return false;
        if (t.size() == 19 && (t[16] != ':' || !digits(17, 2, &d.second)))
            return false;
    }
    if (!cvn_valid_date(d))
        return false;
    *dt = d;
    return true;
}

// Seconds since 0001-01-01 00:00:00, which is itself 0. cvn_date_from_seconds reverses it, so both
// must keep the same starting day.
long long cvn_date_seconds(const CvnDateTime& dt)
{
    const long long days = DaysFromCivil(dt.year, dt.month, dt.day) - DaysFromCivil(1, 1, 1);
    return days * 86400 + dt.hour * 3600LL + dt.minute * 60LL + dt.second;
}

CvnDateTime cvn_date_from_seconds(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so a negative count borrows a day: -1 becomes day -1 with
    // 86399 seconds, that is 23:59:59 of the day before 0001-01-01.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // The civil date of a day count (the inverse of DaysFromCivil).
    long long z = days + DaysFromCivil(1, 1, 1) + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days inside the era before dividing by 365; otherwise the last days of
    // long stretches would spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CvnDateTime dt;
    dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year after the March-based one.
    dt.year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (dt.month <= 2));
    dt.hour = static_cast<int>(rest / 3600);
    dt.minute = static_cast<int>(rest / 60 % 60);
    dt.second = static_cast<int>(rest % 60);
    return dt;
}

// Writes exactly 19 characters and no terminating zero; the caller must carry the length. The
// remainders hold nonnegative fields to their column widths.
void cvn_format_stored_date(const CvnDateTime& dt, char out[19])
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.year % 10000, dt.month % 100, dt.day % 100,
                  dt.hour % 100, dt.minute % 100, dt.second % 100);
    std::memcpy(out, buf, 19);
}

// Packs a date into seven bytes: century and year of century plus 100, month and day as they are,
// and the time fields plus 1. 2024-03-05 13:07:09 becomes 120, 124, 3, 5, 14, 8, 10.
void cvn_date_to_bytes(const CvnDateTime& dt, unsigned char out[7])
{
    out[0] = static_cast<unsigned char>(dt.year / 100 + 100);
    out[1] = static_cast<unsigned char>(dt.year % 100 + 100);
    out[2] = static_cast<unsigned char>(dt.month);
    out[3] = static_cast<unsigned char>(dt.day);
    out[4] = static_cast<unsigned char>(dt.hour + 1);
    out[5] = static_cast<unsigned char>(dt.minute + 1);
    out[6] = static_cast<unsigned char>(dt.second + 1);
}

// Reverses cvn_date_to_bytes. A zero time byte turns into -1 and is refused by cvn_valid_date; *dt
// is left alone on failure.
bool cvn_date_from_bytes(const unsigned char in[7], CvnDateTime* dt)
{
    CvnDateTime d;
    d.year = (in[0] - 100) * 100 + (in[1] - 100);
    d.month = in[2];
    d.day = in[3];
    d.hour = in[4] - 1;
    d.minute = in[5] - 1;
    d.second = in[6] - 1;
    if (!cvn_valid_date(d))
        return false;
    *dt = d;
    return true;
}

// The current time in the process's local time zone. cvn_scan_date takes its default year and
// month, and the century for two-digit years, from here.
CvnDateTime cvn_now()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The re-entrant form fills the local tm instead of a buffer shared between threads.
    localtime_r(&t, &tm);
    CvnDateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

// Splits a mask into items from left to right, taking the first element that matches. On failure
// *error is set and *out keeps its old value, because the work is done in a local mask.
bool cvn_compile_mask(std::string_view m, CvnMask* out, std::string* error)
{
    CvnMask mask;
    std::size_t i = 0;
    // Keeps the element as spelled in the mask, since AppendName reads the letter case from it,
    // and moves i past it.
    auto add = [&](int kind, std::size_t len) {
        mask.items.push_back({kind, std::string(m.substr(i, len))});
        i += len;
    };
    while (i < m.size()) {
        char c = m[i];
        if (c == '"') {
            std::size_t end = m.find('"', i + 1);
            if (end == std::string_view::npos) {
                *error = "unterminated quoted text in date format";
                return false;
            }
            // The quotes are dropped, and the text between them is not searched for elements.
            mask.items.push_back({kLiteral, std::string(m.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (!std::isalpha(static_cast<unsigned char>(c))) {
            add(kLiteral, 1);
        } else if (StartsWithCI(m, i, "FM")) {
            // Produces no item: one flag covers the whole mask, including elements that stand
            // before the FM. It turns off zero and blank padding in cvn_format_date.
            mask.fill_mode = true;
            // From here on longer elements must be tested before their own prefixes: YYYY before
            // YY, MONTH before MON, DDD before DD, HH24 before HH, and D after the others that
            // begin with it. With DD first, "DDD" would split into DD and D.
            i += 2;
        } else if (StartsWithCI(m, i, "YYYY"))
            add(kYYYY, 4);
        else if (StartsWithCI(m, i, "YY"))
            add(kYY, 2);
        else if (StartsWithCI(m, i, "RR"))
            add(kRR, 2);
        else if (StartsWithCI(m, i, "MONTH"))
            add(kMonth, 5);
        else if (StartsWithCI(m, i, "MON"))
            add(kMON, 3);
        else if (StartsWithCI(m, i, "MM"))
            add(kMM, 2);
        else if (StartsWithCI(m, i, "MI"))
            add(kMI, 2);
        else if (StartsWithCI(m, i, "DDD"))
            add(kDDD, 3);
        else if (StartsWithCI(m, i, "DD"))
            add(kDD, 2);
        else if (StartsWithCI(m, i, "DAY"))
            add(kDAY, 3);
        else if (StartsWithCI(m, i, "DY"))
            add(kDY, 2);
        else if (StartsWithCI(m, i, "D"))
            add(kD, 1);
        else if (StartsWithCI(m, i, "HH24"))
            add(kHH24, 4);
        else if (StartsWithCI(m, i, "HH12"))
            add(kHH12, 4);
        else if (StartsWithCI(m, i, "HH"))
            add(kHH12, 2);
        else if (StartsWithCI(m, i, "SS"))
            add(kSS, 2);
        else if (StartsWithCI(m, i, "AM") || StartsWithCI(m, i, "PM"))
            add(kAMPM, 2);
        else if (StartsWithCI(m, i, "J"))
            add(kJ, 1);
        else {
            *error = "unknown element in date format";
            return false;
        }
    }
    *out = std::move(mask);
    return true;
}

// Appends to *out without clearing it. dt must be a valid date, because the month indexes kMonths
// directly.
void cvn_format_date(const CvnMask& mask, const CvnDateTime& dt, std::string* out)
{
    bool fm = mask.fill_mode;
    for (const auto& it : mask.items) {
        switch (it.kind) {
        case kLiteral: out->append(it.text); break;
        case kYYYY: AppendNum(out, dt.year, 4, fm); break;
        case kYY:
        // YY and RR print alike; they differ only when cvn_scan_date picks the century.
        case kRR: AppendNum(out, dt.year % 100, 2, fm); break;
        case kMM: AppendNum(out, dt.month, 2, fm); break;
        case kMON: AppendName(out, kMonths[dt.month - 1], it.text, 3, false, 0); break;
        case kMonth: AppendName(out, kMonths[dt.month - 1], it.text, 9, !fm, 9); break;
        case kDD: AppendNum(out, dt.day, 2, fm); break;
        case kDDD: AppendNum(out, DayOfYear(dt), 3, fm); break;
        // Sunday is 1 in the text but 0 in Weekday.
        case kD: AppendNum(out, Weekday(dt) + 1, 1, fm); break;
        case kDY: AppendName(out, kDays[Weekday(dt)], it.text, 3, false, 0); break;
        case kDAY: AppendName(out, kDays[Weekday(dt)], it.text, 9, !fm, 9); break;
        case kHH24: AppendNum(out, dt.hour, 2, fm); break;
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
        case kHH12: AppendNum(out, dt.hour % 12 == 0 ? 12 : dt.hour % 12, 2, fm); break;
        case kMI: AppendNum(out, dt.minute, 2, fm); break;
        case kSS: AppendNum(out, dt.second, 2, fm); break;
        case kAMPM: AppendName(out, dt.hour < 12 ? "AM" : "PM", it.text, 2, false, 0); break;
        // 2440588 is the Julian day number of 1970-01-01, the day DaysFromCivil counts as 0.
        case kJ: AppendNum(out, DaysFromCivil(dt.year, dt.month, dt.day) + 2440588, 7, fm); break;
        }
    }
}

// Reads t against the mask, moving pos along both. Fields are collected first and reconciled after
// the loop, because elements may come in any order. Returns CVN_OK, or a code telling a malformed
// date, an out-of-range day number and contradicting fields apart; *result is written only on
// success.
int cvn_scan_date(const CvnMask& mask, std::string_view t, CvnDateTime* result)
{
    CvnDateTime now = cvn_now();
    CvnDateTime dt;
    // Defaults for fields the text does not supply: the first day of the current month. An empty
    // text yields just that.
    dt.year = now.year;
    dt.month = now.month;
    dt.day = 1;
    std::size_t pos = 0;
    int pm = -1;
    bool hour12 = false;
    // The fields that name the day themselves (a Julian day number, a day
    // of the year, a weekday) and which of year, month and day were given:
    // they must agree with one another.
    long long julian = -1;
    int day_of_year = -1, weekday = -1;
    bool year_given = false, month_given = false, day_given = false;
    auto skip_blank = [&] {
        while (pos < t.size() && t[pos] == ' ')
            ++pos;
    };
    // Takes one to max_digits digits after optional blanks. The upper limit lets run-together text
    // be split: "240315" under YYMMDD reads as 24, 03, 15.
    auto number = [&](int max_digits, long long* v) {
        skip_blank();
        std::size_t start = pos;
        long long x = 0;
        while (pos < t.size() && pos - start < static_cast<std::size_t>(max_digits) && t[pos] >= '0' && t[pos] <= '9')
            x = x * 10 + (t[pos++] - '0');
        if (pos == start)
            return false;
        *v = x;
        return true;
    };
    // Tries the form the mask asks for first. Under MONTH this consumes "MARCH" whole, while "Mar"
    // is picked up by the second loop.
    auto name = [&](const char* const* names, int count, bool abbrev, int* index) {
        skip_blank();
        for (int k = 0; k < count; ++k) {
            std::string word = abbrev ? std::string(names[k], 3) : names[k];
            if (StartsWithCI(t, pos, word.c_str())) {
                pos += word.size();
                *index = k;
                return true;
            }
        }
        // A full name where the abbreviation was asked for (and back) is accepted.
        for (int k = 0; k < count; ++k) {
            std::string word = !abbrev ? std::string(names[k], 3) : names[k];
            if (StartsWithCI(t, pos, word.c_str())) {
                pos += word.size();
                *index = k;
                return true;
            }
        }
        return false;
    };
    for (const auto& it : mask.items) {
        if (pos >= t.size())
            break;  // text ends early: the rest keeps its defaults
        long long v = 0;
        int k = 0;
        switch (it.kind) {
        case kLiteral:
            // Punctuation matches any punctuation or blank; letters must match.
            for (char mc : it.text) {
                // A text that ends inside a literal is accepted, as one ending between elements
                // is.
                if (pos >= t.size())
                    break;
                if (std::isalnum(static_cast<unsigned char>(mc))) {
                    if (std::toupper(static_cast<unsigned char>(t[pos])) !=
                        std::toupper(static_cast<unsigned char>(mc)))
                        return CVN_BAD_DATE;
                    ++pos;
                } else if (!std::isalnum(static_cast<unsigned char>(t[pos]))) {
                    // "2024/03" therefore matches YYYY-MM, but "202403" does not: the '-' meets
                    // the digit 0 and the scan fails.
                    ++pos;
                } else {
                    return CVN_BAD_DATE;
                }
            }
            break;
        case kYYYY:
            if (!number(4, &v))
                return CVN_BAD_DATE;
            // No century is added to a short number: "24" here means the year 24.
            dt.year = static_cast<int>(v);
            year_given = true;
            break;
        case kYY:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            // The current century is used as it is: in 2024, "99" means 2099.
            dt.year = now.year / 100 * 100 + static_cast<int>(v);
            year_given = true;
            break;
        case kRR:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            dt.year = now.year / 100 * 100 + static_cast<int>(v);
            // RR chooses the nearer century by halves. In 2024, "99" gives 1999 and "49" gives
            // 2049; in 2060, "10" gives 2110.
            if (now.year % 100 < 50 && v >= 50)
                dt.year -= 100;
            if (now.year % 100 >= 50 && v < 50)
                dt.year += 100;
            year_given = true;
            break;
        case kMM:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            // The range is left to cvn_valid_date at the end, as for the day, the 24-hour hour,
            // the minutes and the seconds.
            dt.month = static_cast<int>(v);
            month_given = true;
            break;
        case kMON:
        case kMonth:
            if (!name(kMonths, 12, it.kind == kMON, &k))
                return CVN_BAD_DATE;
            dt.month = k + 1;
            month_given = true;
            break;
        case kDD:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            dt.day = static_cast<int>(v);
            day_given = true;
            break;
        case kDDD:
            if (!number(3, &v))
                return CVN_BAD_DATE;
            day_of_year = static_cast<int>(v);
            break;
        case kD:
            // Checked on the spot because a weekday is not among the fields cvn_valid_date sees.
            if (!number(1, &v) || v < 1 || v > 7)
                return CVN_BAD_DATE;
            weekday = static_cast<int>(v) - 1;
            break;
        case kJ:
            if (!number(7, &v))
                return CVN_BAD_DATE;
            julian = v;
            break;
        case kDY:
        case kDAY:
            if (!name(kDays, 7, it.kind == kDY, &k))
                return CVN_BAD_DATE;
            weekday = k;
            break;
        case kHH24:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            dt.hour = static_cast<int>(v);
            break;
        case kHH12:
            // The range must be tested before the remainder is taken, which would turn 13 into a
            // valid 1. 12 becomes 0, so that adding 12 for PM gives noon.
            if (!number(2, &v) || v < 1 || v > 12)
                return CVN_BAD_DATE;
            dt.hour = static_cast<int>(v % 12);
            hour12 = true;
            break;
        case kMI:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            dt.minute = static_cast<int>(v);
            break;
        case kSS:
            if (!number(2, &v))
                return CVN_BAD_DATE;
            dt.second = static_cast<int>(v);
            break;
        case kAMPM:
            skip_blank();
            if (StartsWithCI(t, pos, "AM"))
                pm = 0;
            else if (StartsWithCI(t, pos, "PM"))
                pm = 1;
            else
                return CVN_BAD_DATE;
            pos += 2;
            break;
        }
    }
    skip_blank();
    // Trailing blanks are allowed, but other leftover text is an error.
    if (pos != t.size())
        return CVN_BAD_DATE;
    // Done after the loop because the AM or PM may stand before the hour. 12 PM gives 0 + 12 and 3
    // PM gives 15. With HH24 the marker must still match but does not change the hour.
    if (hour12 && pm == 1)
        dt.hour += 12;
    if (julian >= 0 || day_of_year >= 0) {
        // Holds the date the day numbers name, apart from dt, so that the two can be compared
        // below.
        CvnDateTime named = dt;
        if (julian >= 0) {
            if (julian < kFirstJulianDay || julian > kLastJulianDay)
                return CVN_JULIAN_RANGE;
            // cvn_date_from_seconds starts at 0001-01-01, the day of kFirstJulianDay, so the
            // difference in days converts directly.
            const CvnDateTime day = cvn_date_from_seconds((julian - kFirstJulianDay) * 86400);
            named.year = day.year;
            named.month = day.month;
            named.day = day.day;
        }
        if (day_of_year >= 0) {
            // The year comes from the Julian day if there was one, otherwise from the text or the
            // current year.
            const int year = named.year;
            if (year < 1 || year > 9999)
                return CVN_BAD_DATE;
            if (day_of_year < 1 || day_of_year > (IsLeap(year) ? 366 : 365))
                return CVN_DAY_OF_YEAR_RANGE;
            // Must come before named is overwritten with the month and day worked out below.
            if (julian >= 0 && DayOfYear(named) != day_of_year)
                return CVN_DATE_CONFLICT;
            int month = 1, day = day_of_year;
            // Takes off whole months until the day fits. Day 60 is February 29 in 2024, but March
            // 1 in 2023. The range check above keeps month from passing 12.
            while (day > DaysIn(year, month))
                day -= DaysIn(year, month++);
            named.month = month;
            named.day = day;
        }
        // A year, month or day given beside them must be the one they name.
        if ((year_given && named.year != dt.year) || (month_given && named.month != dt.month) ||
            (day_given && named.day != dt.day))
            return CVN_DATE_CONFLICT;
        dt.year = named.year;
        dt.month = named.month;
        dt.day = named.day;
    }
    // Catches what the single fields let through, such as April 31 or minute 75, before the
    // weekday is worked out from the date.
    if (!cvn_valid_date(dt))
        return CVN_BAD_DATE;
    if (weekday >= 0 && Weekday(dt) != weekday)
        return CVN_DATE_CONFLICT;
    *result = dt;
    return CVN_OK;
}

// The mask is compiled on the first call and shared afterwards; the reference stays valid until
// the program's statics are destroyed.
const CvnMask& cvn_default_mask()
{
    static const CvnMask mask = [] {
        CvnMask m;
        std::string error;
        cvn_compile_mask("MM/DD/YYYY HH24:MI:SS", &m, &error);
        return m;
    }();
    return mask;
}

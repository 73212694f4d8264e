// ZEDT_Date: dates and times on a 64-bit time scale, their masks, display,
// and parsing of typed-in and fetched dates.
#include "zedt_date.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"
#include "zeut_settings.h"

// A 32-bit time ends in 2038, while MakeLocal accepts years up to 9999.
static_assert(sizeof(std::time_t) >= 8, "dates need a 64-bit time type");

namespace {

// This mask for strftime, the scan mask and the database mask describe one layout, month first, as
// in 03/09/2024 14:05:07. Change them together, or text written with one is no longer read by
// another.
constexpr const char kCDateMask[] = "%m/%d/%Y %H:%M:%S";
constexpr const char kCDateScanMask[] = "%d/%d/%d %d:%d:%d";
constexpr const char kODateMask[] = "MM/DD/YYYY HH24:MI:SS";

// Indexed by tm_wday and tm_mon, so Sunday and January must come first. The short names are the
// first three letters of these.
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The local time of year, month (1-12), day, hour, minute, second, with
// daylight saving time left to the C runtime. False when a field is out of
// range or the day does not exist in that month.
bool MakeLocal(long year, long month, long day, long hour, long minute, long second, std::time_t& out)
{
    // A coarse check that also keeps the casts to int below within range. Day 31 passes for each
    // month here and is settled after mktime.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // The C structure counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = static_cast<int>(month - 1);
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = static_cast<int>(hour);
    tm.tm_min = static_cast<int>(minute);
    tm.tm_sec = static_cast<int>(second);
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime normalises 2/30 into March: such a day does not exist.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day)
        return false;
    // Written on success only, so the caller's value survives a refused date.
    out = t;
    return true;
}

// Reads an integer as the C runtime's %d conversion does: leading white
// space, an optional sign, at least one digit. False (p unchanged) when
// there is no number or it does not fit.
bool ScanInt(const char*& p, long& value)
{
    // Works on a copy, so p moves only when a whole number has been read.
    const char* q = p;
    while (std::isspace(static_cast<unsigned char>(*q)))
        ++q;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        // Tested before the multiplication: the largest value that passes gives at most
        // 1000000009, which fits even a 32-bit long.
        if (v > 100000000)
            return false;
        v = v * 10 + (*q++ - '0');
    }
    value = negative ? -v : v;
    p = q;
    return true;
}

// Reads text with the scan mask "%d/%d/%d %d:%d:%d" into fields (month, day,
// year, hour, minute, second); returns the number of fields read.
int ScanDate(const char* text, long (&fields)[6])
{
    // For "3/9/2024 14:05" this returns 5 and leaves the seconds as the caller set them. Reading
    // stops at the first mismatch, and what follows the last field read is not looked at, as with
    // sscanf.
    const char* p = text;
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        if (i == 1 || i == 2) {
            if (*p != '/')
                break;
            ++p;
        } else if (i == 3) {
            // A blank in a scan mask matches any amount of white space, including none.
            while (std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        } else if (i > 3) {
            if (*p != ':')
                break;
            ++p;
        }
        if (!ScanInt(p, fields[i]))
            break;
        ++count;
    }
    return count;
}

// The pattern with everything that depends on the locale replaced by its
// English (C locale) form, so that month and day names do not change with
// the process's locale.
std::string EnglishPattern(const char* pattern, const std::tm& tm)
{
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        // A single percent sign at the very end has no conversion letter and is copied as it is.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        // Steps over the letter as well, so that "%%" reaches the default case as a pair and its
        // second sign does not start a new conversion.
        char c = *++p;
        switch (c) {
        case 'a': out.append(kWeekdays[tm.tm_wday], 3); break;
        case 'A': out += kWeekdays[tm.tm_wday]; break;
        case 'b':
        case 'h': out.append(kMonths[tm.tm_mon], 3); break;
        case 'B': out += kMonths[tm.tm_mon]; break;
        case 'p': out += tm.tm_hour < 12 ? "AM" : "PM"; break;
        // Expanded by a nested call because it holds names itself. On a Sunday in March the result
        // starts with "Sun Mar %e", and strftime fills in the rest.
        case 'c': out += EnglishPattern("%a %b %e %H:%M:%S %Y", tm); break;
        case 'x': out += "%m/%d/%y"; break;
        case 'X': out += "%H:%M:%S"; break;
        case 'r': out += EnglishPattern("%I:%M:%S %p", tm); break;
        default:
            out += '%';
            out += c;
            break;
        }
    }
    return out;
}

// The time formatted with a strftime pattern.
std::string FormatTime(std::time_t t, const char* pattern)
{
    if (pattern == nullptr || *pattern == '\0')
        return std::string();
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        return std::string();
    std::string english = EnglishPattern(pattern, tm);
    std::string buffer(256, '\0');
    for (;;) {
        std::size_t n = std::strftime(buffer.data(), buffer.size(), english.c_str(), &tm);
        // strftime returns 0 both for a buffer that is too small and for an empty result. The
        // buffer therefore grows from 256 by fours up to 65536, where a 0 is taken as an empty
        // text and the loop ends.
        if (n > 0 || buffer.size() >= 65536) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

// A date made without arguments holds the present moment, which CurrentTime relies on.
ZEDT_Date::ZEDT_Date() : ZEVABaseType(ZEVA_K_DATE), m_time(std::time(nullptr)) { }

ZEDT_Date::ZEDT_Date(std::time_t time) : ZEVABaseType(ZEVA_K_DATE), m_time(time) { }

ZEDT_Date::ZEDT_Date(int year, int month, int day, int hour, int minute, int second)
    : ZEVABaseType(ZEVA_K_DATE), m_time(0)
{
    if (!MakeLocal(year, month, day, hour, minute, second, m_time)) {
        // Six int values of up to 11 characters, five separators and the end mark need at most 72
        // bytes.
        char text[96];
        std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", month, day, year, hour, minute, second);
        zemm_signal(ZEUT_MSG_NOT_A_DATE, ZEST_String(text));
        throw ZEEX_Error(ZEUT_MSG_NOT_A_DATE);
    }
}

ZEDT_Date::ZEDT_Date(const ZEDT_Date& other) : ZEVABaseType(other), m_time(other.m_time), m_unset(other.m_unset) { }

ZEDT_Date& ZEDT_Date::operator=(const ZEDT_Date& other)
{
    m_time = other.m_time;
    m_unset = other.m_unset;
    return *this;
}

void ZEDT_Date::SetTime(std::time_t time)
{
    m_time = time;
    // Giving a time to a missing date makes it present again.
    m_unset = false;
}

// The caller owns the copy.
ZEEL_Element* ZEDT_Date::Clone() const
{
    return new ZEDT_Date(*this);
}

int32_t ZEDT_Date::SetMissing()
{
    // m_time keeps its old value, so code that reads it must look at m_unset first, as String
    // does.
    m_unset = true;
    return 1;
}

ZEST_String& ZEDT_Date::Display(ZEST_String& out)
{
    return String(out);
}

ZEST_String& ZEDT_Date::String(ZEST_String& out) const
{
    return String(out, GetCurrDateMask());
}

ZEST_String& ZEDT_Date::String(ZEST_String& out, const ZEST_String& pattern) const
{
    // A missing date shows the same text whatever the pattern is.
    if (m_unset)
        return out = MissingDateText();
    out = FormatTime(m_time, pattern.Text()).c_str();
    return out;
}

ZEDT_Date& ZEDT_Date::Date(ZEDT_Date& out) const
{
    out = *this;
    return out;
}

// Checks by setting: a valid text also becomes this date's value, and an invalid one throws.
void ZEDT_Date::Validate(const ZEST_String& text)
{
    Set(text, nullptr);
}

void ZEDT_Date::Set(const ZEDT_Date& value, const char*)
{
    *this = value;
}

void ZEDT_Date::Set(const ZEST_String& value, const char* fmt)
{
    // The only pattern accepted is the scan mask, letter for letter; null stands for it.
    if (fmt != nullptr && std::strcmp(fmt, kCDateScanMask) != 0) {
        zemm_signal(ZEUT_MSG_NOT_THE_DATE_PATTERN, ZEST_String(fmt));
        throw ZEEX_Error(ZEUT_MSG_NOT_THE_DATE_PATTERN);
    }
    // The zeros supply the seconds when the text has only five fields. "2/30/2024 10:00" passes
    // the scan but is refused by MakeLocal, since mktime turns it into March 1.
    long fields[6] = {0, 0, 0, 0, 0, 0};
    std::time_t t = 0;
    if (ScanDate(value.Text(), fields) < 5 ||
        !MakeLocal(fields[2], fields[0], fields[1], fields[3], fields[4], fields[5], t)) {
        zemm_signal(ZEUT_MSG_NOT_A_DATE, value);
        throw ZEEX_Error(ZEUT_MSG_NOT_A_DATE);
    }
    // Reached only with a valid time, so a refused text leaves the date unchanged.
    SetTime(t);
}

// Always throws, which is why the methods below need no return value. They are the number, buffer
// and comparison parts of the base interface, which a date does not support.
void ZEDT_Date::NotADate()
{
    zemm_signal(ZEUT_MSG_TYPE_MISMATCH);
    throw ZEEX_Error(ZEUT_MSG_TYPE_MISMATCH);
}

std::size_t ZEDT_Date::BufferSize() const
{
    NotADate();
}
std::size_t ZEDT_Date::DataSize() const
{
    NotADate();
}
void* ZEDT_Date::Data()
{
    NotADate();
}
void ZEDT_Date::Lock()
{
    NotADate();
}
void ZEDT_Date::Unlock()
{
    NotADate();
}
int32_t ZEDT_Date::IsLocked() const
{
    NotADate();
}
int32_t ZEDT_Date::Int() const
{
    NotADate();
}
uint32_t ZEDT_Date::UInt() const
{
    NotADate();
}
short ZEDT_Date::Short() const
{
    NotADate();
}
unsigned short ZEDT_Date::UShort() const
{
    NotADate();
}
char ZEDT_Date::Char() const
{
    NotADate();
}
unsigned char ZEDT_Date::UChar() const
{
    NotADate();
}
double ZEDT_Date::Float() const
{
    NotADate();
}
void ZEDT_Date::Set(double, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(unsigned char, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(char, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(unsigned short, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(short, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(uint32_t, const char*)
{
    NotADate();
}
void ZEDT_Date::Set(int32_t, const char*)
{
    NotADate();
}
// Dates cannot be ordered through the base interface; use the sign of DiffTime.
int32_t ZEDT_Date::Compare(const ZEVABaseType&) const
{
    NotADate();
}
std::size_t ZEDT_Date::ExtendBuffer()
{
    NotADate();
}
std::size_t ZEDT_Date::ExtendString()
{
    NotADate();
}

ZEST_String ZEDT_Date::CurrentTime()
{
    ZEST_String text;
    ZEDT_Date().String(text);
    return text;
}

// Seconds from a to b, positive when b is later: from 10:00:00 to 10:01:30 gives 90.
int64_t ZEDT_Date::DiffTime(const ZEDT_Date& a, const ZEDT_Date& b)
{
    return static_cast<int64_t>(b.m_time) - static_cast<int64_t>(a.m_time);
}

ZEST_String ZEDT_Date::GetTimestampFormat()
{
    ZEST_String value;
    zeut_getenv(ZEST_String("timestamp_format"), value);
    return value;
}

ZEST_String ZEDT_Date::GetCurrDateMask()
{
    return GetTimestampFormat();
}

ZEST_String ZEDT_Date::GetCDateMask()
{
    return ZEST_String(kCDateMask);
}

ZEST_String ZEDT_Date::GetCDateScanMask()
{
    return ZEST_String(kCDateScanMask);
}

ZEST_String ZEDT_Date::GetODateMask()
{
    return ZEST_String(kODateMask);
}

const ZEST_String& ZEDT_Date::MissingDateText()
{
    // Made on first use and never deleted, so the reference stays valid while static objects are
    // destroyed at exit.
    static const ZEST_String* text = new ZEST_String();
    return *text;
}

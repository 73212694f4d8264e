// ZEDT_Date, the date-and-time kind of the typed values: whole seconds on a
// 64-bit time scale (no limit in 2038), or unset.
//
// Three masks are used everywhere: the C output mask "%m/%d/%Y %H:%M:%S", the
// scan mask "%d/%d/%d %d:%d:%d" (the only pattern typed-in and fetched dates
// are read with) and the database's mask "MM/DD/YYYY HH24:MI:SS" for dates in
// SQL text; a date crosses into SQL as its text in the output mask, converted
// there with the database mask. Dates are displayed with the setting
// `timestamp_format` (no setting: an empty text). Names of months and
// weekdays in patterns are English whatever the process's locale.
//
// A date is not a number: the numeric slots of the typed-value interface
// signal message 7020 and throw ZEEX_Error 7020. Unlike the other kinds a
// date has no missing value of its own but an unset state: SetMissing sets
// it, IsMissing tests it, and an unset date shows as MissingDateText().
#pragma once

#include <cstdint>
#include <ctime>

#include "zeva_basetype.h"
#include "zest_string.h"

class ZEDT_Date : public ZEVABaseType {
public:
    // The current time.
    ZEDT_Date();
    // Seconds since 1970-01-01 00:00:00 UTC.
    explicit ZEDT_Date(std::time_t time);
    // The local time given by its fields (month 1-12, day 1-31), daylight
    // saving time as the C runtime decides. Fields outside their ranges
    // (or a day the month lacks) signal 7095 and throw ZEEX_Error 7095.
    ZEDT_Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Copies the time (or the unset state) and the flag word; safe.
    ZEDT_Date(const ZEDT_Date& other);
    ~ZEDT_Date() override = default;
    // Copies the time or the unset state; the flag word stays.
    ZEDT_Date& operator=(const ZEDT_Date& other);

    // The seconds since the epoch (of an unset date: those it last held).
    std::time_t Time() const { return m_time; }
    void SetTime(std::time_t time);

    ZEEL_Element* Clone() const override;
    // Nonzero when the date is unset.
    int32_t IsMissing() const override { return m_unset ? 1 : 0; }
    // Unsets the date; returns 1.
    int32_t SetMissing() override;

    // The time formatted with the display pattern (GetCurrDateMask()); an
    // unset date gives MissingDateText().
    ZEST_String& Display(ZEST_String& out) override;
    ZEST_String& String(ZEST_String& out) const override;
    // The time formatted with pattern (strftime conventions; %a %A %b %B %h
    // %p in English); an unset date gives MissingDateText().
    ZEST_String& String(ZEST_String& out, const ZEST_String& pattern) const;
    // Copies this date into out; returns out.
    ZEDT_Date& Date(ZEDT_Date& out) const override;

    // Set(text, null pattern).
    void Validate(const ZEST_String& text) override;
    using ZEVABaseType::Set;
    // Copies the date; fmt is ignored.
    void Set(const ZEDT_Date& value, const char* fmt = nullptr) override;
    // Reads month/day/year hour:minute[:second] with the scan mask; fmt must
    // be null or equal the scan mask, else message 7094 is signalled and
    // ZEEX_Error 7094 thrown. Text that does not give at least month, day,
    // year, hour and minute, fields out of their ranges or a day the month
    // lacks: message 7095 (the text) and ZEEX_Error 7095. The result is a
    // local time (daylight saving as the C runtime decides) and the date is
    // set; on failure it keeps what it held.
    void Set(const ZEST_String& value, const char* fmt = nullptr) override;

    // Not a date's business: message 7020, ZEEX_Error 7020, nothing changes.
    std::size_t BufferSize() const override;
    std::size_t DataSize() const override;
    void* Data() override;
    void Lock() override;
    void Unlock() override;
    int32_t IsLocked() const override;
    int32_t Int() const override;
    uint32_t UInt() const override;
    short Short() const override;
    unsigned short UShort() const override;
    char Char() const override;
    unsigned char UChar() const override;
    double Float() const override;
    void Set(double value, const char* fmt = nullptr) override;
    void Set(unsigned char value, const char* fmt = nullptr) override;
    void Set(char value, const char* fmt = nullptr) override;
    void Set(unsigned short value, const char* fmt = nullptr) override;
    void Set(short value, const char* fmt = nullptr) override;
    void Set(uint32_t value, const char* fmt = nullptr) override;
    void Set(int32_t value, const char* fmt = nullptr) override;
    int32_t Compare(const ZEVABaseType& other) const override;
    virtual std::size_t ExtendBuffer();
    virtual std::size_t ExtendString();
    using ZEVABaseType::ExtendBuffer;

    // The current time formatted with GetCurrDateMask().
    static ZEST_String CurrentTime();
    // Seconds from a to b (b minus a); negative when b lies before a.
    static int64_t DiffTime(const ZEDT_Date& a, const ZEDT_Date& b);
    // The setting timestamp_format, read anew on every call; empty when not
    // set.
    static ZEST_String GetTimestampFormat();
    // The display pattern: GetTimestampFormat().
    static ZEST_String GetCurrDateMask();
    // "%m/%d/%Y %H:%M:%S", "%d/%d/%d %d:%d:%d", "MM/DD/YYYY HH24:MI:SS".
    static ZEST_String GetCDateMask();
    static ZEST_String GetCDateScanMask();
    static ZEST_String GetODateMask();
    // The text that stands for a missing date: empty.
    static const ZEST_String& MissingDateText();

private:
    [[noreturn]] static void NotADate();

    std::time_t m_time;
    bool m_unset = false;
};

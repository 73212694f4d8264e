// Schedules of parallel jobs and the scheduling options they write into a
// job script.
//
// A schedule runs the job script once or at a fixed interval
// (RepeatedSchedule), or on chosen days at one time of day (weekly, monthly
// by date, monthly by weekday of a week), the calendar schedules owning
// their entries through association 26. Schedules and entries are made by
// the management console; this system loads and reads them (the create
// constructors below exist for the console's stand-in and for tests).
//
// Times of day carry a zone: 0 written as stored, 1 local time (converted to
// GMT when written), 2 GMT. A local time of day alone (an entry's time) is
// converted with the offset in force on the day the text is written, not on
// the day the job will run: across a change of daylight saving time the
// agent runs such an entry an hour off until the script is written again.
// A local date and time (expiry, start time) is converted with the offset
// of its own date.
#pragma once

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_parameter.h"

inline constexpr long kScheduleType = 20;
inline constexpr long kRepeatedScheduleType = 21;
inline constexpr long kWeeklyScheduleType = 23;
inline constexpr long kMonthlyScheduleType = 24;
inline constexpr long kMonthWeekScheduleType = 25;
inline constexpr long kWeeklyEntryType = 26;
inline constexpr long kMonthlyEntryType = 27;
inline constexpr long kMonthWeekEntryType = 28;

// Seconds past midnight and a zone (0 none, 1 local, 2 GMT).
class TimeOfDay {
public:
    // The current local time of day, zone 1.
    TimeOfDay();
    TimeOfDay(std::uint32_t sPM, std::int32_t zone) : sPM_(sPM), zone_(zone) { }
    long hours() const { return sPM_ / 3600; }
    long minutes() const { return (sPM_ % 3600) / 60; }
    long seconds() const { return sPM_ % 60; }
    long zone() const { return zone_; }
    long sPM() const { return sPM_; }
    // prefix + "sPM_" (unsigned), prefix + "zone_" (int).
    void describeColumns(ColumnVisitor& visitor, const std::string& prefix);
    bool operator==(const TimeOfDay&) const = default;

    std::uint32_t sPM_ = 0;
    std::int32_t zone_ = 1;
};

// "hh:mm:ss" (zone 0), the GMT time of a local time followed by " GMT"
// (zone 1, converted with the offset in force on `day`), "hh:mm:ss GMT"
// (zone 2); nothing for another zone. The stream's fill is restored.
void writeTimeOfDay(std::ostream& out, const TimeOfDay& time, std::time_t day);
// writeTimeOfDay on the current day.
std::ostream& operator<<(std::ostream& out, const TimeOfDay& time);

// A calendar date and a time of day.
class DateTimeOfDay {
public:
    // Today and the current local time of day (zone 1).
    DateTimeOfDay();
    DateTimeOfDay(const OMDate& date, const TimeOfDay& time) : date_(date), tOD_(time) { }
    // prefix + "date_" (date), then the time of day under prefix + "tOD_".
    void describeColumns(ColumnVisitor& visitor, const std::string& prefix);

    OMDate date_;
    TimeOfDay tOD_;
};

// "{Y/M/D hh:mm:ss}" (zone 0), the GMT date and time of the local point in
// time followed by " GMT" (zone 1), "{Y/M/D hh:mm:ss} GMT" (zone 2);
// nothing for another zone. Months and days are not padded.
std::ostream& operator<<(std::ostream& out, const DateTimeOfDay& time);

// Week of the month (from 0) and weekday (0 Sunday to 6 Saturday).
struct MonthWeekDay {
    std::int32_t wkOfMon_ = 0;
    std::int32_t dOfWk_ = 0;
    void describeColumns(ColumnVisitor& visitor, const std::string& prefix);
};

// "sun" ... "sat"; false and nothing written outside 0..6.
bool writeDayName(std::ostream& out, int day);
// The number plus one.
void writeOrdinal(std::ostream& out, int number);
// The weekday's name, " ", the week plus one; false and nothing written
// when either number is out of range (week 0..4, day 0..6).
bool writeMonthWeekDay(std::ostream& out, int week, int day);

// ----------------------------------------------------------- schedules

// Type 20 (abstract), table KTSchedule_s.
class ScheduleRep : public NamedObjectRep {
public:
    ScheduleRep() = default;
    ScheduleRep(const ObjectID*, long type) : NamedObjectRep(nullptr, type) { }
    void describeColumns(ColumnVisitor& visitor) override;
    // Writes the schedule's options of the agent's scheduling command for
    // the job script held in the Tcl variable `scriptVariable`; problems go
    // to `messages`.
    virtual void writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages) = 0;

    std::int32_t hasExpiration_ = 0;
    DateTimeOfDay exp_;
};

// Type 21: once (period 0) or every secondsInPeriod_ seconds.
class RepeatedScheduleRep : public ScheduleRep {
public:
    RepeatedScheduleRep() = default;
    explicit RepeatedScheduleRep(const ObjectID*) : ScheduleRep(nullptr, kRepeatedScheduleType) { }
    void describeColumns(ColumnVisitor& visitor) override;
    // "scheduleOnce" or "scheduleFixed -int N secs" [" -exp " expiry when it
    // expires], " -id $agentJobID -passwords $passwordInfo", [" -at " start
    // unless immediate], " -script $" variable, line feed.
    void writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages) override;

    std::int32_t isImmediate_ = 0;
    DateTimeOfDay startTime_;
    std::uint32_t secondsInPeriod_ = 0;
};

// An entry of a calendar schedule: a day and a time of day.
class ScheduleEntryRep : public NamedObjectRep {
public:
    ScheduleEntryRep() = default;
    ScheduleEntryRep(const ObjectID*, long type) : NamedObjectRep(nullptr, type) { }
    // The day's text; false (nothing appended) when the stored day number
    // is out of range.
    virtual bool text(std::string& out) const = 0;
    // The stored day as text, for the message about a day out of range.
    virtual std::string storedDay() const = 0;

    TimeOfDay tOfDay_;
};

// Types 26 ("sun".."sat"), 27 (1..31), 28 ("fri 1").
class WeeklyEntryRep : public ScheduleEntryRep {
public:
    WeeklyEntryRep() = default;
    WeeklyEntryRep(const ObjectID*, long day, const TimeOfDay& time);
    void describeColumns(ColumnVisitor& visitor) override;
    bool text(std::string& out) const override;
    std::string storedDay() const override { return std::to_string(day_); }
    std::int32_t day_ = 0;
};

class MonthlyEntryRep : public ScheduleEntryRep {
public:
    MonthlyEntryRep() = default;
    MonthlyEntryRep(const ObjectID*, long day, const TimeOfDay& time);
    void describeColumns(ColumnVisitor& visitor) override;
    bool text(std::string& out) const override;
    std::string storedDay() const override { return std::to_string(day_); }
    std::int32_t day_ = 1;
};

class MonthWeekEntryRep : public ScheduleEntryRep {
public:
    MonthWeekEntryRep() = default;
    MonthWeekEntryRep(const ObjectID*, long week, long day, const TimeOfDay& time);
    void describeColumns(ColumnVisitor& visitor) override;
    bool text(std::string& out) const override;
    std::string storedDay() const override { return std::to_string(day_.wkOfMon_) + " " + std::to_string(day_.dOfWk_); }
    MonthWeekDay day_;
};

// Types 23, 24, 25: entries through association 26.
class CalendarScheduleRep : public ScheduleRep {
public:
    CalendarScheduleRep() = default;
    CalendarScheduleRep(const ObjectID*, long type);
    void setupLinks() override;
    // "-weekly", "-m_date" or "-m_dow".
    std::string entryOption() const;
    // No entry: message 101 about the schedule, nothing written. A day out
    // of range: message 275 about the entry, nothing written. Otherwise
    // "scheduleVariable -script $" variable, " -id $agentJobID -passwords
    // $passwordInfo", [" -exp " expiry when it expires], " -at " the first
    // entry's time, " " option, and " " each entry's text; no line end.
    // Entries whose times differ from the first add message 274 (the agent
    // takes one time for all).
    void writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages) override;
    // Adds an entry (its row and link are written at once).
    void addEntry(const NamedObject& entry);

    LinkObjectIDCollection entries_;
};

class Schedule : public NamedObject {
public:
    Schedule() = default;
    explicit Schedule(const NamedObject& other);  // type 20 or a subclass
    void writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages) const;
    long hasExpiration() const;
};

class RepeatedSchedule : public Schedule {
public:
    explicit RepeatedSchedule(const NamedObject& other);  // type 21
    long secondsInPeriod() const;
    long isImmediate() const;
};

// The text of an entry of type 26, 27 or 28 (88 for another class).
std::string scheduleEntryText(const NamedObject& entry);

void registerScheduleClasses();

// Schedules, their entries and their Tcl options.
#include "om_schedule.h"

#include <array>
#include <iomanip>
#include <sstream>

#include "om_column.h"

namespace {

constexpr long kEntriesAssociation = 26;
// Indexed by day number with Sunday as 0, so 3 gives "wed". The names go into the Tcl options as
// they stand.
constexpr std::array<const char*, 7> kDayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// Initializing this constant registers the classes during static initialization, without a call
// from elsewhere.
[[maybe_unused]] const bool schedule_classes_registered = [] {
    registerScheduleClasses();
    return true;
}();

// Restores a stream's fill character when it goes.
class FillGuard {
public:
    // Setting the fill to '0' returns the old character, which the destructor puts back. A
    // caller's stream therefore keeps its own padding.
    explicit FillGuard(std::ostream& out) : out_(out), fill_(out.fill('0')) { }
    ~FillGuard() { out_.fill(fill_); }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

private:
    std::ostream& out_;
    char fill_;
};

void writeClock(std::ostream& out, long hours, long minutes, long seconds)
{
    FillGuard fill(out);
    // The width applies to one output only, so it is set again for each number, while the fill
    // stays. 9, 5 and 0 give "09:05:00".
    out << std::setw(2) << hours << ':' << std::setw(2) << minutes << ':' << std::setw(2) << seconds;
}

// The local point in time of a date and seconds past midnight.
std::time_t localTime(int year, int month, int day, long sPM)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = static_cast<int>(sPM / 3600);
    t.tm_min = static_cast<int>((sPM % 3600) / 60);
    t.tm_sec = static_cast<int>(sPM % 60);
    // A negative value lets mktime decide whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::tm gmtOf(std::time_t when)
{
    std::tm g{};
    gmtime_r(&when, &g);
    return g;
}

}  // namespace

void registerScheduleClasses()
{
    NamedObjectRep::registerBlank(kRepeatedScheduleType, []() -> NamedObjectRep* { return new RepeatedScheduleRep; });
    // The three calendar schedules share one class and are told apart later by the object type in
    // their id.
    for (long type : {kWeeklyScheduleType, kMonthlyScheduleType, kMonthWeekScheduleType})
        NamedObjectRep::registerBlank(type, []() -> NamedObjectRep* { return new CalendarScheduleRep; });
    NamedObjectRep::registerBlank(kWeeklyEntryType, []() -> NamedObjectRep* { return new WeeklyEntryRep; });
    NamedObjectRep::registerBlank(kMonthlyEntryType, []() -> NamedObjectRep* { return new MonthlyEntryRep; });
    NamedObjectRep::registerBlank(kMonthWeekEntryType, []() -> NamedObjectRep* { return new MonthWeekEntryRep; });
}

// ------------------------------------------------------------ time values

TimeOfDay::TimeOfDay()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // Seconds past midnight in local time: 14:30:05 becomes 50400 + 1800 + 5 = 52205.
    sPM_ = static_cast<std::uint32_t>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
}

// The prefix lets several classes store the same value under their own column names, such as
// "WeeklyEntry_tOfDay_" giving "WeeklyEntry_tOfDay_sPM_".
void TimeOfDay::describeColumns(ColumnVisitor& visitor, const std::string& prefix)
{
    visitor.unsignedColumn(sPM_, prefix + "sPM_");
    visitor.intColumn(zone_, prefix + "zone_");
}

// Zone 0 is written as stored, zone 1 is taken as local time and converted to GMT, and zone 2 is
// written as stored with the GMT mark. Other zones write nothing.
void writeTimeOfDay(std::ostream& out, const TimeOfDay& time, std::time_t day)
{
    switch (time.zone()) {
    case 0: writeClock(out, time.hours(), time.minutes(), time.seconds()); break;
    case 1: {
        // A clock time alone has no fixed distance from GMT, so the local date of the given day
        // supplies it. At two hours ahead of GMT, 10:00:00 becomes "08:00:00 GMT". The date is
        // dropped, even if the conversion crosses midnight.
        std::tm local{};
        localtime_r(&day, &local);
        std::tm g = gmtOf(localTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, time.sPM()));
        writeClock(out, g.tm_hour, g.tm_min, g.tm_sec);
        out << " GMT";
        break;
    }
    case 2:
        writeClock(out, time.hours(), time.minutes(), time.seconds());
        out << " GMT";
        break;
    default: break;
    }
}

std::ostream& operator<<(std::ostream& out, const TimeOfDay& time)
{
    // Uses today's date for the conversion, so a zone 1 time can print differently in summer and
    // winter.
    writeTimeOfDay(out, time, std::time(nullptr));
    return out;
}

DateTimeOfDay::DateTimeOfDay()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    date_ = OMDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

void DateTimeOfDay::describeColumns(ColumnVisitor& visitor, const std::string& prefix)
{
    visitor.dateColumn(date_, prefix + "date_");
    tOD_.describeColumns(visitor, prefix + "tOD_");
}

// The braces keep date and clock together as one Tcl word despite the space between them. The GMT
// mark stands outside as a word of its own.
std::ostream& operator<<(std::ostream& out, const DateTimeOfDay& time)
{
    const TimeOfDay& t = time.tOD_;
    switch (t.zone()) {
    case 0:
    case 2:
        out << '{' << time.date_.year << '/' << time.date_.month << '/' << time.date_.day << ' ';
        writeClock(out, t.hours(), t.minutes(), t.seconds());
        out << (t.zone() == 0 ? "}" : "} GMT");
        break;
    case 1: {
        // The date is converted along with the clock and may move. At one hour ahead of GMT,
        // 2024/1/1 00:30:00 is written as {2023/12/31 23:30:00} GMT.
        std::tm g = gmtOf(localTime(time.date_.year, time.date_.month, time.date_.day, t.sPM()));
        out << '{' << g.tm_year + 1900 << '/' << g.tm_mon + 1 << '/' << g.tm_mday << ' ';
        writeClock(out, g.tm_hour, g.tm_min, g.tm_sec);
        out << "} GMT";
        break;
    }
    default: break;
    }
    return out;
}

void MonthWeekDay::describeColumns(ColumnVisitor& visitor, const std::string& prefix)
{
    visitor.intColumn(wkOfMon_, prefix + "wkOfMon_");
    visitor.intColumn(dOfWk_, prefix + "dOfWk_");
}

// Returns false and writes nothing when the day is outside 0 to 6, so the caller can report it.
bool writeDayName(std::ostream& out, int day)
{
    if (day < 0 || day >= static_cast<int>(kDayNames.size()))
        return false;
    out << kDayNames[static_cast<std::size_t>(day)];
    return true;
}

void writeOrdinal(std::ostream& out, int number)
{
    // Weeks are stored from 0 but written from 1.
    out << number + 1;
}

// Both ranges are checked before anything is written, so a refused value leaves no partial text.
// Week 0 and day 1 give "mon 1"; week 4 is the last one accepted.
bool writeMonthWeekDay(std::ostream& out, int week, int day)
{
    if (week < 0 || week > 4 || day < 0 || day > 6)
        return false;
    writeDayName(out, day);
    out << ' ';
    writeOrdinal(out, week);
    return true;
}

// ------------------------------------------------------------ schedules

void ScheduleRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(hasExpiration_, "Schedule_hasExpiration_");
    exp_.describeColumns(visitor, "Schedule_exp_");
}

void RepeatedScheduleRep::describeColumns(ColumnVisitor& visitor)
{
    ScheduleRep::describeColumns(visitor);
    visitor.intColumn(isImmediate_, "Repeated_isImmediate_");
    startTime_.describeColumns(visitor, "Repeated_startTime_");
    visitor.unsignedLongColumn(secondsInPeriod_, "Repeated_secondsInPeriod_");
}

// Writes one complete command line. The $agentJobID, $passwordInfo and script variables are left
// for Tcl to substitute, so they must exist where the script runs.
void RepeatedScheduleRep::writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList&)
{
    // A period of 0 means a single run, for which the expiration is not written. A period of 3600
    // gives "scheduleFixed -int 3600 secs".
    if (secondsInPeriod_ == 0) {
        out << "scheduleOnce";
    } else {
        out << "scheduleFixed -int " << secondsInPeriod_ << " secs";
        if (hasExpiration_)
            out << " -exp " << exp_;
    }
    out << " -id $agentJobID -passwords $passwordInfo";
    // Without -at the command carries no start time, which is how an immediate schedule is
    // written.
    if (!isImmediate_)
        out << " -at " << startTime_;
    out << " -script $" << scriptVariable << '\n';
}

WeeklyEntryRep::WeeklyEntryRep(const ObjectID*, long day, const TimeOfDay& time)
    : ScheduleEntryRep(nullptr, kWeeklyEntryType), day_(static_cast<std::int32_t>(day))
{
    // The time belongs to the base class, so it is assigned here and cannot stand in the
    // initializer list.
    tOfDay_ = time;
}

void WeeklyEntryRep::describeColumns(ColumnVisitor& visitor)
{
    // Goes straight to the named object's columns, because the time column's name depends on the
    // entry class and is described here with its own prefix.
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(day_, "WeeklyEntry_day_");
    tOfDay_.describeColumns(visitor, "WeeklyEntry_tOfDay_");
}

// Builds the name in a local stream first, so out is unchanged when the day is refused.
bool WeeklyEntryRep::text(std::string& out) const
{
    std::ostringstream s;
    if (!writeDayName(s, day_))
        return false;
    out += s.str();
    return true;
}

MonthlyEntryRep::MonthlyEntryRep(const ObjectID*, long day, const TimeOfDay& time)
    : ScheduleEntryRep(nullptr, kMonthlyEntryType), day_(static_cast<std::int32_t>(day))
{
    tOfDay_ = time;
}

void MonthlyEntryRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(day_, "MonthlyEntry_day_");
    tOfDay_.describeColumns(visitor, "MonthlyEntry_tOfDay_");
}

// Appends the day of the month as a plain number and refuses anything outside 1 to 31. Unlike the
// weekly day, this one counts from 1.
bool MonthlyEntryRep::text(std::string& out) const
{
    if (day_ < 1 || day_ > 31)
        return false;
    out += std::to_string(day_);
    return true;
}

MonthWeekEntryRep::MonthWeekEntryRep(const ObjectID*, long week, long day, const TimeOfDay& time)
    : ScheduleEntryRep(nullptr, kMonthWeekEntryType)
{
    day_.wkOfMon_ = static_cast<std::int32_t>(week);
    day_.dOfWk_ = static_cast<std::int32_t>(day);
    tOfDay_ = time;
}

void MonthWeekEntryRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    day_.describeColumns(visitor, "MonthWeekEntry_day_");
    tOfDay_.describeColumns(visitor, "MonthWeekEntry_tOfDay_");
}

// Appends day name and week number, such as "fri 2" for week 1 and day 5, or leaves out alone and
// returns false.
bool MonthWeekEntryRep::text(std::string& out) const
{
    std::ostringstream s;
    if (!writeMonthWeekDay(s, day_.wkOfMon_, day_.dOfWk_))
        return false;
    out += s.str();
    return true;
}

CalendarScheduleRep::CalendarScheduleRep(const ObjectID*, long type) : ScheduleRep(nullptr, type)
{
    setupLinks();
}

// Makes this schedule's id the owner side of the association through which entries are added and
// loaded.
void CalendarScheduleRep::setupLinks()
{
    entries_.init(kOwnerLink, kEntriesAssociation, id_, 0);
}

// The default branch serves the month-week schedule.
std::string CalendarScheduleRep::entryOption() const
{
    switch (id_.objectType_) {
    case kWeeklyScheduleType: return "-weekly";
    case kMonthlyScheduleType: return "-m_date";
    default: return "-m_dow";
    }
}

void CalendarScheduleRep::addEntry(const NamedObject& entry)
{
    entries_.add(entry.objectID());
}

// Loads the entries, checks their days, then writes one command for all of them. Problems go to
// the message list; an empty schedule or an invalid day leaves the output untouched.
void CalendarScheduleRep::writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages)
{
    static const long kEntryTypes[] = {kWeeklyEntryType, kMonthlyEntryType, kMonthWeekEntryType};
    // The index relies on the three schedule types being consecutive numbers in the order weekly,
    // monthly, month-week. A new or renumbered type must keep this table in step.
    long entryType = kEntryTypes[id_.objectType_ - kWeeklyScheduleType];
    ObjectIDList ids;
    entries_.load(ids);
    if (ids.isEmpty()) {
        messages.emplace_back(handle(), OMMessage(OM_MSG_SCHEDULE_EMPTY));
        return;
    }
    std::vector<NamedObject> entries;
    std::string days;
    bool daysValid = true;
    for (const ObjectID& id : ids) {
        NamedObject entry;
        entry.attach(entryType, NamedObject(id));
        auto* rep = static_cast<ScheduleEntryRep*>(entry.rep());
        days += ' ';
        // The day text is appended directly to the option list, so two weekly entries give " mon
        // wed". The loop goes on after an invalid day so that each one gets its own message.
        if (!rep->text(days)) {
            messages.emplace_back(entry, omMessage(OM_MSG_SCHEDULE_DAY, rep->storedDay()));
            daysValid = false;
        }
        entries.push_back(entry);
    }
    if (!daysValid)
        return;
    // The command has room for one time only, and the first entry supplies it. The list is known
    // to be non-empty here.
    TimeOfDay first = static_cast<ScheduleEntryRep*>(entries.front().rep())->tOfDay_;
    std::ostringstream at;
    at << first;
    for (const NamedObject& entry : entries)
        if (!(static_cast<ScheduleEntryRep*>(entry.rep())->tOfDay_ == first)) {
            // One message is enough however many entries differ. It does not stop the command,
            // which is written with the first entry's time.
            messages.emplace_back(handle(), omMessage(OM_MSG_SCHEDULE_TIMES_DIFFER, at.str()));
            break;
        }
    out << "scheduleVariable -script $" << scriptVariable << " -id $agentJobID -passwords $passwordInfo";
    if (hasExpiration_)
        out << " -exp " << exp_;
    out << " -at " << at.str() << ' ' << entryOption() << days;
}

Schedule::Schedule(const NamedObject& other)
{
    attach(kScheduleType, other);
}

void Schedule::writeTcl(std::ostream& out, const std::string& scriptVariable, ObjectMessageList& messages) const
{
    // The cast is unchecked and relies on the handle having been attached as a schedule.
    static_cast<ScheduleRep*>(rep())->writeTcl(out, scriptVariable, messages);
}

long Schedule::hasExpiration() const
{
    return static_cast<ScheduleRep*>(rep())->hasExpiration_;
}

RepeatedSchedule::RepeatedSchedule(const NamedObject& other)
{
    attach(kRepeatedScheduleType, other);
}

long RepeatedSchedule::secondsInPeriod() const
{
    return static_cast<RepeatedScheduleRep*>(rep())->secondsInPeriod_;
}

long RepeatedSchedule::isImmediate() const
{
    return static_cast<RepeatedScheduleRep*>(rep())->isImmediate_;
}

std::string scheduleEntryText(const NamedObject& entry)
{
    // The type is checked before the cast below, since casting another class's object to an entry
    // would be undefined behavior.
    long type = entry.objectID().objectType_;
    if (type != kWeeklyEntryType && type != kMonthlyEntryType && type != kMonthWeekEntryType)
        omRaise(OM_MSG_WRONG_CLASS, "scheduleentry", __LINE__);
    std::string text;
    // The result is ignored on purpose of the return value: an entry with an invalid day yields an
    // empty string.
    static_cast<ScheduleEntryRep*>(entry.rep())->text(text);
    return text;
}

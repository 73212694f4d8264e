// Time texts and the scheduling options of repeated and calendar schedules,
// with the local zone pinned to Central European time (a zone east of GMT
// with daylight saving time from the last Sunday of March).
#include "om_test_env.h"

#include <ctime>
#include <functional>
#include <iomanip>
#include <optional>

#include "om_schedule.h"

namespace {

// Schedules are built as objects, written out as Tcl command text, and compared as a whole
// together with the messages they raise. Calendar schedules first go through their rows and are
// loaded again. SetUp pins the zone before a test body runs, since local times become GMT through
// the process-wide TZ setting, and TearDown puts the former value back for later tests in the same
// process.
class Schedules : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        registerScheduleClasses();
        Connect();
        // The old value is copied into a string because setenv may invalidate the pointer from
        // getenv. An absent TZ stays distinct from an empty one, so TearDown can unset it.
        const char* tz = std::getenv("TZ");
        oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        // POSIX counts offsets westward, so -1 puts CET one hour east of GMT. The C library takes
        // up the new rule at the tzset that follows.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (oldTz)
            setenv("TZ", oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        OmTest::TearDown();
    }
    static std::time_t Noon(int year, int month, int day)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        // With -1, mktime works out from the zone rule whether daylight saving time applies; 0
        // would make the July noon an hour late.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    // A stored calendar schedule of `type` with entries made by `entry`,
    // read back from its rows.
    template <typename MakeEntry>
    Schedule Calendar(long type, int count, MakeEntry entry, int expires = 0)
    {
        NamedObject s;
        auto* rep = new CalendarScheduleRep(nullptr, type);
        rep->hasExpiration_ = expires;
        rep->exp_ = DateTimeOfDay(OMDate{1996, 12, 31}, TimeOfDay(23 * 3600, 2));
        s.attach(rep);
        s.insertRow();
        for (int i = 0; i < count; ++i) {
            NamedObject e;
            e.attach(entry(i));
            // No insertRow is called on the entry itself, so the reload below finds only what
            // addEntry has stored under the schedule's existing row.
            rep->addEntry(e);
        }
        // Emptying the cache makes the returned Schedule load from its rows by id instead of
        // sharing the representation built here.
        ObjectCache::instance().clear();
        return Schedule(NamedObject(s.objectID()));
    }
    std::string Text(const Schedule& s, ObjectMessageList& messages)
    {
        std::ostringstream out;
        s.writeTcl(out, "s1", messages);
        return out.str();
    }
    std::optional<std::string> oldTz;
};

TEST_F(Schedules, TimesOfDayAreWrittenInTheirZone)
{
    struct Case {
        TimeOfDay time;
        std::time_t day;
        std::string text;
    };
    // 08:00 local is 07:00 GMT on the January day and 06:00 on the July one. Zone 0 gets no
    // suffix, 1 is local and converted, 2 is already GMT, and 3 writes nothing. Half past midnight
    // in winter wraps round to 23:30, with no date to show the change of day.
    std::time_t winter = Noon(2026, 1, 15), summer = Noon(2026, 7, 15);
    for (const Case& c : std::vector<Case>{{TimeOfDay(0, 2), winter, "00:00:00 GMT"},
                                           {TimeOfDay(86399, 0), winter, "23:59:59"},
                                           {TimeOfDay(8 * 3600 + 5 * 60, 0), winter, "08:05:00"},
                                           {TimeOfDay(8 * 3600, 1), winter, "07:00:00 GMT"},
                                           {TimeOfDay(8 * 3600, 1), summer, "06:00:00 GMT"},
                                           {TimeOfDay(30 * 60, 1), winter, "23:30:00 GMT"},
                                           {TimeOfDay(8 * 3600, 3), winter, ""}}) {
        std::ostringstream out;
        // The odd fill shows that the zero padding does not depend on the stream's own fill, and
        // that this fill is put back afterwards.
        out << std::setfill('*');
        writeTimeOfDay(out, c.time, c.day);
        EXPECT_EQ(out.str(), c.text);
        EXPECT_EQ(out.fill(), '*');
    }
    struct DateCase {
        DateTimeOfDay time;
        std::string text;
    };
    // Here the date moves along with the time. On 2026/3/29 the clocks jump from 02:00 to 03:00,
    // so 03:00 local is already two hours ahead and gives 01:00 GMT; the offset in force at
    // midnight would give 02:00.
    for (const DateCase& c : std::vector<DateCase>{
             {DateTimeOfDay(OMDate{1996, 7, 1}, TimeOfDay(8 * 3600 + 5 * 60, 0)), "{1996/7/1 08:05:00}"},
             {DateTimeOfDay(OMDate{1996, 7, 1}, TimeOfDay(8 * 3600 + 5 * 60, 2)), "{1996/7/1 08:05:00} GMT"},
             // Local, east of GMT, in summer time: the previous day in GMT.
             {DateTimeOfDay(OMDate{1996, 7, 1}, TimeOfDay(30 * 60, 1)), "{1996/6/30 22:30:00} GMT"},
             {DateTimeOfDay(OMDate{1996, 1, 1}, TimeOfDay(30 * 60, 1)), "{1995/12/31 23:30:00} GMT"},
             {DateTimeOfDay(OMDate{2026, 3, 29}, TimeOfDay(3 * 3600, 1)), "{2026/3/29 01:00:00} GMT"},
             {DateTimeOfDay(OMDate{1996, 7, 1}, TimeOfDay(0, 9)), ""}}) {
        std::ostringstream out;
        out << c.time;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST_F(Schedules, RepeatedSchedulesWriteOnceOrFixed)
{
    auto text = [](long period, int expires, int immediate) {
        RepeatedScheduleRep rep;
        rep.secondsInPeriod_ = static_cast<std::uint32_t>(period);
        rep.hasExpiration_ = expires;
        rep.isImmediate_ = immediate;
        rep.exp_ = DateTimeOfDay(OMDate{1996, 12, 31}, TimeOfDay(23 * 3600, 2));
        rep.startTime_ = DateTimeOfDay(OMDate{1996, 7, 1}, TimeOfDay(8 * 3600 + 5 * 60, 2));
        std::ostringstream out;
        ObjectMessageList messages;
        rep.writeTcl(out, "s", messages);
        return out.str();
    };
    EXPECT_EQ(text(3600, 1, 0),
              "scheduleFixed -int 3600 secs -exp {1996/12/31 23:00:00} GMT -id $agentJobID "
              "-passwords $passwordInfo -at {1996/7/1 08:05:00} GMT -script $s\n");
    EXPECT_EQ(text(3600, 0, 1), "scheduleFixed -int 3600 secs -id $agentJobID -passwords $passwordInfo -script $s\n");
    // A period of zero selects scheduleOnce, which has no -exp even though the expiration flag is
    // set.
    EXPECT_EQ(text(0, 1, 1), "scheduleOnce -id $agentJobID -passwords $passwordInfo -script $s\n");
}

TEST_F(Schedules, CalendarSchedulesWriteTheirEntries)
{
    ObjectMessageList messages;
    // Days count from Sunday as 0, so 1, 5, 0 become mon fri sun: entries keep the order they were
    // added in and share one -at.
    Schedule weekly = Calendar(kWeeklyScheduleType, 3, [](int i) {
        return new WeeklyEntryRep(nullptr, std::vector<long>{1, 5, 0}[static_cast<std::size_t>(i)],
                                  TimeOfDay(8 * 3600, 2));
    });
    EXPECT_EQ(Text(weekly, messages),
              "scheduleVariable -script $s1 -id $agentJobID -passwords $passwordInfo -at 08:00:00 GMT -weekly mon "
              "fri sun");
    Schedule expiring = Calendar(
        kWeeklyScheduleType, 1, [](int) { return new WeeklyEntryRep(nullptr, 6, TimeOfDay(0, 0)); }, 1);
    EXPECT_EQ(Text(expiring, messages),
              "scheduleVariable -script $s1 -id $agentJobID -passwords $passwordInfo -exp {1996/12/31 23:00:00} GMT "
              "-at 00:00:00 -weekly sat");
    Schedule monthly = Calendar(kMonthlyScheduleType, 2,
                                [](int i) { return new MonthlyEntryRep(nullptr, i == 0 ? 31 : 1, TimeOfDay(60, 0)); });
    EXPECT_EQ(Text(monthly, messages),
              "scheduleVariable -script $s1 -id $agentJobID -passwords $passwordInfo -at 00:01:00 -m_date 31 1");
    // Weeks are stored from 0 but written from 1, after the day: week 0 with day 5 becomes "fri
    // 1", week 4 with day 1 becomes "mon 5".
    Schedule monthWeek = Calendar(kMonthWeekScheduleType, 2, [](int i) {
        return new MonthWeekEntryRep(nullptr, i == 0 ? 0 : 4, i == 0 ? 5 : 1, TimeOfDay(60, 0));
    });
    EXPECT_EQ(Text(monthWeek, messages),
              "scheduleVariable -script $s1 -id $agentJobID -passwords $passwordInfo -at 00:01:00 -m_dow fri 1 mon 5");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Schedules, ProblemsOfCalendarSchedulesAreReported)
{
    ObjectMessageList messages;
    Schedule empty = Calendar(kWeeklyScheduleType, 0, [](int) { return nullptr; });
    EXPECT_EQ(Text(empty, messages), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message().id(), 101);
    EXPECT_EQ(messages[0].object(), empty);

    struct Case {
        long type;
        std::function<NamedObjectRep*(int)> entry;
        std::string day;
    };
    // Each value lies just outside its range: weekdays run from 0 to 6, days of the month from 1
    // to 31, weeks from 0 to 4. Such an entry leaves the text empty.
    for (const Case& c : std::vector<Case>{
             {kWeeklyScheduleType, [](int) { return new WeeklyEntryRep(nullptr, 7, TimeOfDay(0, 0)); }, "7"},
             {kWeeklyScheduleType, [](int) { return new WeeklyEntryRep(nullptr, -1, TimeOfDay(0, 0)); }, "-1"},
             {kMonthlyScheduleType, [](int) { return new MonthlyEntryRep(nullptr, 0, TimeOfDay(0, 0)); }, "0"},
             {kMonthlyScheduleType, [](int) { return new MonthlyEntryRep(nullptr, 32, TimeOfDay(0, 0)); }, "32"},
             {kMonthWeekScheduleType, [](int) { return new MonthWeekEntryRep(nullptr, 5, 0, TimeOfDay(0, 0)); },
              "5 0"}}) {
        messages.clear();
        EXPECT_EQ(Text(Calendar(c.type, 1, c.entry), messages), "");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message().id(), 275);
        EXPECT_EQ(messages[0].message().arguments()[0].text(), c.day);
    }

    messages.clear();
    // Monday is set for 08:00 and Tuesday for 09:00, but the command has room for one -at. The
    // first entry's time is used for both days, and message 274 reports the conflict without
    // suppressing the text.
    Schedule mixed = Calendar(kWeeklyScheduleType, 2, [](int i) {
        return new WeeklyEntryRep(nullptr, i + 1, TimeOfDay(i == 0 ? 8 * 3600 : 9 * 3600, 0));
    });
    EXPECT_EQ(Text(mixed, messages),
              "scheduleVariable -script $s1 -id $agentJobID -passwords $passwordInfo -at 08:00:00 -weekly mon tue");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message().id(), 274);
    EXPECT_EQ(messages[0].object(), mixed);
}

}  // namespace

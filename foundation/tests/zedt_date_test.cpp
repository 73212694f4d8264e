// Dates: parsing with the scan mask (and its errors), the unset state,
// display by the timestamp format with English names, the numeric slots
// refused, differences, and times beyond 2038.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "scratch_settings.h"
#include "zedt_date.h"
#include "zeex_exception.h"
#include "zest_string.h"

namespace {

// Adds two helpers: Text turns a date into comparable text, and ErrorOf turns an expected throw
// into a number, so one table row can hold good and bad input alike.
class Dates : public ScratchSettingsTest {
protected:
    // Formats with an explicit pattern through String, so the result does not depend on the
    // TIMESTAMP_FORMAT setting that Display follows.
    static std::string Text(const ZEDT_Date& d, const char* pattern = "%m/%d/%Y %H:%M:%S")
    {
        ZEST_String out;
        d.String(out, ZEST_String(pattern));
        return std::string(out.View());
    }
    // Status of the ZEEX_Error that f throws; -1 when none.
    template <typename F>
    static long ErrorOf(F f)
    {
        // Only ZEEX_Error and types derived from it become a status; any other exception leaves
        // the helper and fails the test.
        try {
            f();
        } catch (const ZEEX_Error& e) {
            return e.Status();
        }
        return -1;
    }
};

TEST_F(Dates, ScanMaskTable)
{
    // With pattern nullptr, "5/31/1996 13:45" parses with seconds 0, while "5/31/1996" has no time
    // and gives 7095. The same good text under an output mask gives 7094, so that status is about
    // the pattern, not the text. "2/30/1996 10:00" fits the mask but names no real day.
    struct Case {
        const char* text;
        const char* pattern;
        long status;  // -1: parsed
        const char* result;  // in the output mask; the old value on failure
    } cases[] = {
        {"5/31/1996 13:45", nullptr, -1, "05/31/1996 13:45:00"},
        {"5/31/1996 13:45:07", "%d/%d/%d %d:%d:%d", -1, "05/31/1996 13:45:07"},
        {" 12/1/2001   0:0:59", nullptr, -1, "12/01/2001 00:00:59"},
        {"5/31/1996", nullptr, 7095, "01/02/2003 04:05:06"},
        {"", nullptr, 7095, "01/02/2003 04:05:06"},
        {"5/31/1996 13:45", "%m/%d/%Y %H:%M:%S", 7094, "01/02/2003 04:05:06"},
        {"2/30/1996 10:00", nullptr, 7095, "01/02/2003 04:05:06"},
        {"13/1/1996 10:00", nullptr, 7095, "01/02/2003 04:05:06"},
        {"5/31/1996 24:00", nullptr, 7095, "01/02/2003 04:05:06"},
        {"5-31-1996 13:45", nullptr, 7095, "01/02/2003 04:05:06"},
        {"5/31/99999999999 1:00", nullptr, 7095, "01/02/2003 04:05:06"},
    };
    for (const Case& c : cases) {
        // A new date for each row, with a different number in each field, so that even a partly
        // stored parse would show in Text.
        ZEDT_Date d(2003, 1, 2, 4, 5, 6);
        EXPECT_EQ(ErrorOf([&] { d.Set(ZEST_String(c.text), c.pattern); }), c.status) << c.text;
        EXPECT_EQ(Text(d), c.result) << c.text;
        if (c.status != -1) {
            EXPECT_EQ(PendingIds(), std::vector<long>{c.status}) << c.text;
        }
        // Drops the message a failed row left pending; otherwise the next failing row would find
        // two ids instead of one.
        Clear();
    }
}

TEST_F(Dates, UnsetStateIsSetTestedCopiedAndClearedByAValue)
{
    ZEDT_Date d(1996, 5, 31, 13, 45);
    EXPECT_EQ(d.IsMissing(), 0);
    EXPECT_EQ(d.SetMissing(), 1);
    EXPECT_NE(d.IsMissing(), 0);
    // An unset date formats as MissingDateText whatever the pattern asks for; the next line pins
    // that text as empty.
    EXPECT_EQ(Text(d), std::string(ZEDT_Date::MissingDateText().View()));
    EXPECT_EQ(Text(d), "");

    ZEDT_Date copy(d);
    EXPECT_NE(copy.IsMissing(), 0);
    // Clone returns the base type and the caller owns the result, hence the cast here and the
    // delete below.
    ZEEL_Element* clone = d.Clone();
    EXPECT_NE(static_cast<ZEDT_Date*>(clone)->IsMissing(), 0);
    delete clone;

    EXPECT_EQ(ErrorOf([&] { d.Validate(ZEST_String("bad")); }), 7095);
    EXPECT_NE(d.IsMissing(), 0) << "a failed parse leaves the date unset";
    // A successful parse is enough to end the unset state; no separate call is needed.
    d.Validate(ZEST_String("1/2/2003 4:05"));
    EXPECT_EQ(d.IsMissing(), 0);
    EXPECT_EQ(Text(d), "01/02/2003 04:05:00");
}

TEST_F(Dates, NumericSlotsRaiseError7020AndLeaveTheDate)
{
    ZEDT_Date d(2003, 1, 2, 4, 5, 6);
    ZEDT_Date other;
    EXPECT_EQ(ErrorOf([&] { d.Int(); }), 7020);
    EXPECT_EQ(ErrorOf([&] { d.Float(); }), 7020);
    EXPECT_EQ(ErrorOf([&] { d.Set(int32_t{5}); }), 7020);
    EXPECT_EQ(ErrorOf([&] { d.Set(2.5); }), 7020);
    EXPECT_EQ(ErrorOf([&] { d.DataSize(); }), 7020);
    EXPECT_EQ(ErrorOf([&] { (void)d.Compare(other); }), 7020);
    // Parentheses, not braces: the vector holds six copies of 7020, one for each refused call
    // above.
    EXPECT_EQ(PendingIds(), std::vector<long>(6, 7020));
    EXPECT_EQ(Text(d), "01/02/2003 04:05:06");
}

TEST_F(Dates, DisplayFollowsTheTimestampFormatWithEnglishNames)
{
    ZEDT_Date d(1996, 5, 31, 13, 45, 0);
    // The old content proves that Display overwrites its target even when it has nothing to show.
    ZEST_String out("stale");
    d.Display(out);
    EXPECT_EQ(std::string(out.View()), "") << "no timestamp_format: dates show empty";

    Store("TIMESTAMP_FORMAT = %d-%b-%Y %a %B %p\n");
    d.Display(out);
    EXPECT_EQ(std::string(out.View()), "31-May-1996 Fri May PM");
    EXPECT_EQ(std::string(ZEDT_Date::GetCurrDateMask().View()), "%d-%b-%Y %a %B %p");
    EXPECT_EQ(Text(d, "%c"), "Fri May 31 13:45:00 1996");
    // "%%" gives a single percent sign, and %x gives month/day/two-digit year.
    EXPECT_EQ(Text(d, "100%% %x"), "100% 05/31/96");

    // Strings convert through the same format and the scan mask.
    ZEST_String s;
    s.Set(d);
    EXPECT_EQ(std::string(s.View()), "31-May-1996 Fri May PM");
    ZEDT_Date back;
    ZEST_String("7/4/2020 8:30").Date(back);
    EXPECT_EQ(Text(back), "07/04/2020 08:30:00");
}

TEST_F(Dates, MasksDifferencesAndTimesBeyond2038)
{
    // The three masks spell the same field order in three notations: for output, for scanning and
    // with MM/DD names.
    EXPECT_EQ(std::string(ZEDT_Date::GetCDateMask().View()), "%m/%d/%Y %H:%M:%S");
    EXPECT_EQ(std::string(ZEDT_Date::GetCDateScanMask().View()), "%d/%d/%d %d:%d:%d");
    EXPECT_EQ(std::string(ZEDT_Date::GetODateMask().View()), "MM/DD/YYYY HH24:MI:SS");

    ZEDT_Date a(2003, 1, 2, 4, 5, 6);
    ZEDT_Date b(2003, 1, 2, 4, 4, 0);
    // The result is second minus first in seconds: 04:04:00 minus 04:05:06 is -66.
    EXPECT_EQ(ZEDT_Date::DiffTime(a, b), -66);
    EXPECT_EQ(ZEDT_Date::DiffTime(b, a), 66);

    ZEDT_Date far(2100, 3, 1, 12, 0, 0);
    // The value needs a time_t wider than 32 bits, since a signed 32-bit count of seconds ends in
    // January 2038.
    EXPECT_GT(far.Time(), static_cast<std::time_t>(INT32_MAX));
    EXPECT_EQ(Text(far), "03/01/2100 12:00:00");
    ZEDT_Date parsed;
    parsed.Set(ZEST_String("3/1/2100 12:00"));
    EXPECT_EQ(ZEDT_Date::DiffTime(far, parsed), 0);
    // The division drops the part day from 04:05:06 to 12:00:00. The 35487 whole days count no 29
    // February in 2100, which is not a leap year; counting one would give 35488.
    EXPECT_EQ(ZEDT_Date::DiffTime(a, far) / 86400, 35487);
}

}  // namespace

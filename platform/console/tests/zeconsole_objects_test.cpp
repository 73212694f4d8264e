// Tests of the console's objects called the way the distribution component
// calls them: found by ProgID among the running objects, methods invoked by
// name through a dispatch driver, refusals read through GetErrorInfo and
// the error unpacker.
#include "zeconsole_console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using zeconsole::ConsoleObjectKind;
using zeconsole::ManagementConsole;
using zeconsole::UlmErrorUnpacker;
using zeole::BString;
using zeole::SafeArray;
using zeole::Status;
using zeole::Variant;
using zeole::VarType;

namespace {

// Attaches a driver to the running object of progId; fails the test when
// none runs.
zeole::DispatchDriver Attach(const char* progId)
{
    // EXPECT is used because ASSERT can't return from a function that has a result; on failure the
    // driver is still built, from whatever obj then holds.
    std::shared_ptr<zeole::Dispatch> obj;
    EXPECT_EQ(zeole::GetActiveObject(progId, obj), Status::Ok) << progId;
    return zeole::DispatchDriver(obj);
}

bool Answer(const Variant& v)
{
    Variant b;
    EXPECT_EQ(zeole::ChangeType(v, VarType::Bool, b), Status::Ok);
    return b.Bool();
}

// Reads the error from the object behind d, so d must be attached to the object that refused. The
// call is itself recorded in the console's call log, which matters to tests that compare the whole
// log.
std::string ErrorText(const zeole::DispatchDriver& d)
{
    return UlmErrorUnpacker(d.CallMethod("GetErrorInfo", {})).GetErrorText();
}

struct Logon {
    bool answer;
    std::string user, password, service;
};

Logon GetRepLogonInfo()
{
    zeole::DispatchDriver d = Attach(zeconsole::kRepositoryCtrlProgId);
    // Each out argument must already hold a string, because the references below declare the type
    // BStr. The answers are read from these variables after the call, not from args.
    Variant user{BString()}, password{BString()}, service{BString()};
    std::vector<Variant> args{Variant::Ref(user, VarType::BStr), Variant::Ref(password, VarType::BStr),
                              Variant::Ref(service, VarType::BStr)};
    // Looks up the method's id first and invokes by that id, while the other helpers pass the name
    // to CallMethod, so both ways into the object get exercised.
    const bool ok = Answer(d.InvokeMethod(d.IdOfName("GetRepLogonInfo"), args));
    return {ok, user.BStr().Text(), password.BStr().Text(), service.BStr().Text()};
}

// GetObjectList(type, filter, TRUE, FALSE, &result) as host synchronisation
// calls it; the names read from every index of the array.
bool GetObjectList(std::int16_t type, const std::string& filter, std::vector<std::string>& names, Variant& result)
{
    zeole::DispatchDriver d = Attach(zeconsole::kDiscoveryCacheProgId);
    // Filled beforehand so that a caller can tell whether the method really replaced or cleared
    // the out argument.
    result = Variant("stale");
    std::vector<Variant> args{Variant(type), Variant(filter), Variant(true), Variant(false),
                              Variant::Ref(result, VarType::Variant)};
    const bool ok = Answer(d.CallMethod("GetObjectList", args));
    // Cleared even when the call is refused or gives no array, so names from an earlier call can't
    // pass for this answer.
    names.clear();
    if (ok && result.IsArray()) {
        const SafeArray& a = result.Array();
        // The upper bound is inclusive: five names from lower bound 0 run from index 0 to 4.
        // Asking the array for its bounds avoids assuming that it starts at 0.
        for (std::int32_t i = a.LowerBound(0); i <= a.UpperBound(0); ++i) {
            Variant element, text;
            const std::array<std::int32_t, 1> at{i};
            EXPECT_EQ(a.GetElement(at, element), Status::Ok);
            EXPECT_EQ(zeole::ChangeType(element, VarType::BStr, text), Status::Ok);
            names.push_back(text.BStr().Text());
        }
    }
    return ok;
}

bool RegisterEventInterest(const std::string& handler, const std::string& path)
{
    zeole::DispatchDriver d = Attach(zeconsole::kEventCtrlProgId);
    std::vector<Variant> args{Variant(handler), Variant(path), Variant("*")};
    return Answer(d.CallMethod("RegisterEventInterest", args));
}

bool FlushNotificationQueue(const std::string& handler, std::int32_t& count)
{
    zeole::DispatchDriver d = Attach(zeconsole::kEventCtrlProgId);
    // A flush can't drop a negative number of notifications, so -1 left here means that the method
    // wrote no count.
    Variant n(std::int32_t{-1});
    std::vector<Variant> args{Variant(handler), Variant::Ref(n, VarType::I4)};
    const bool ok = Answer(d.CallMethod("FlushNotificationQueue", args));
    // Copied out on refusal too, so the caller's earlier count is overwritten with -1.
    count = n.I4();
    return ok;
}

TEST(ZeconsoleRepositoryCtrl, AnswersTheScriptedLogonAndNeverLogsIt)
{
    ManagementConsole console;
    // The slash, the at sign and the empty service have to come back unchanged, each in its own
    // out argument.
    console.RepositoryCtrl().SetLogonInfo("kt_admin", "pa/ss@word", "");
    ASSERT_EQ(console.Start(), Status::Ok);
    const Logon logon = GetRepLogonInfo();
    EXPECT_TRUE(logon.answer);
    EXPECT_EQ(logon.user, "kt_admin");
    EXPECT_EQ(logon.password, "pa/ss@word");
    EXPECT_EQ(logon.service, "");
    const auto calls = console.Calls().Calls("GetRepLogonInfo");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].answer);
    // The log keeps the call and its answer but no arguments, so neither the user nor the password
    // can be read from it.
    EXPECT_TRUE(calls[0].arguments.empty());
}

TEST(ZeconsoleRepositoryCtrl, RefusalLeavesTheOutArgumentsAndGivesTheConsolesText)
{
    ManagementConsole console;
    ASSERT_EQ(console.Start(ConsoleObjectKind::RepositoryCtrl), Status::Ok);
    zeole::DispatchDriver d = Attach(zeconsole::kRepositoryCtrlProgId);
    // With no refusal yet, the error text is empty, so the text read further down must come from
    // the refused call.
    EXPECT_TRUE(UlmErrorUnpacker(d.CallMethod("GetErrorInfo", {})).GetErrorText().empty());

    // Nothing scripted yet: the control has no logon to give.
    Variant user("before"), password("before"), service("before");
    std::vector<Variant> args{Variant::Ref(user, VarType::BStr), Variant::Ref(password, VarType::BStr),
                              Variant::Ref(service, VarType::BStr)};
    EXPECT_FALSE(Answer(d.CallMethod("GetRepLogonInfo", args)));
    EXPECT_EQ(user, Variant("before"));
    EXPECT_EQ(ErrorText(d), "No repository logon is set");

    console.RepositoryCtrl().RefuseLogonInfo("Repository is being upgraded");
    // This call goes through a driver of its own, yet the error is read through d. That works
    // because both attach to the same running object, and the error is kept there rather than in
    // the driver.
    EXPECT_FALSE(GetRepLogonInfo().answer);
    const UlmErrorUnpacker info(d.CallMethod("GetErrorInfo", {}));
    EXPECT_EQ(info.GetErrorText(), "Repository is being upgraded");
    EXPECT_EQ(info.GetErrorSource(), "CorvanQelRepositoryCtrl");
    EXPECT_EQ(info.GetErrorCode(), zeconsole::kRefusedCode);
}

TEST(ZeconsoleRepositoryCtrl, BadOutArgumentsFailTheCallAndChangeNothing)
{
    ManagementConsole console;
    console.RepositoryCtrl().SetLogonInfo("u", "p", "s");
    ASSERT_EQ(console.Start(), Status::Ok);
    zeole::DispatchDriver d = Attach(zeconsole::kRepositoryCtrlProgId);
    Variant user("before"), number(std::int32_t{0});
    // The second argument is passed by value, then as a reference to a number, and last the list
    // is too short. The first argument is valid each time, so a method that wrote results while
    // still checking would change user and be caught.
    const std::vector<std::vector<Variant>> bad = {
        {Variant::Ref(user, VarType::BStr), Variant("by value"), Variant::Ref(user, VarType::BStr)},
        {Variant::Ref(user, VarType::BStr), Variant::Ref(number, VarType::I4), Variant::Ref(user, VarType::BStr)},
        {Variant::Ref(user, VarType::BStr)},
    };
    for (std::vector<Variant> args : bad) {
        // A malformed call throws, unlike a refusal, which returns FALSE and leaves a text for
        // GetErrorInfo.
        EXPECT_THROW(d.CallMethod("GetRepLogonInfo", args), zeole::Error);
        EXPECT_EQ(user, Variant("before"));
    }
}

TEST(ZeconsoleRunning, ObjectsAreFoundOnlyWhileStarted)
{
    std::shared_ptr<zeole::Dispatch> obj;
    {
        ManagementConsole console;
        // Constructing a console registers nothing; its objects can be found only after Start.
        EXPECT_EQ(zeole::GetActiveObject(zeconsole::kRepositoryCtrlProgId, obj), Status::NotRunning);
        // Started late, as when the user starts the control and answers Retry.
        ASSERT_EQ(console.Start(ConsoleObjectKind::RepositoryCtrl), Status::Ok);
        EXPECT_EQ(zeole::GetActiveObject(zeconsole::kRepositoryCtrlProgId, obj), Status::Ok);
        // Start with a kind brings up that object alone.
        EXPECT_EQ(zeole::GetActiveObject(zeconsole::kEventCtrlProgId, obj), Status::NotRunning);

        // A second console in the same process cannot take over the running name.
        ManagementConsole other;
        EXPECT_EQ(other.Start(ConsoleObjectKind::RepositoryCtrl), Status::AlreadyRegistered);
        EXPECT_FALSE(other.IsRunning(ConsoleObjectKind::RepositoryCtrl));

        // Stopping frees the name at once, so the Start without a kind below can register it again
        // along with the other objects.
        console.Stop(ConsoleObjectKind::RepositoryCtrl);
        EXPECT_EQ(zeole::GetActiveObject(zeconsole::kRepositoryCtrlProgId, obj), Status::NotRunning);
        ASSERT_EQ(console.Start(), Status::Ok);
    }
    // The console went out of scope while its objects were running, so its destructor must have
    // taken all three names down.
    for (const char* id :
         {zeconsole::kRepositoryCtrlProgId, zeconsole::kDiscoveryCacheProgId, zeconsole::kEventCtrlProgId})
        EXPECT_EQ(zeole::GetActiveObject(id, obj), Status::NotRunning) << id;
}

TEST(ZeconsoleDiscoveryCache, AnswersTheScriptedNamesAsAnArrayOfVariants)
{
    ManagementConsole console;
    std::vector<std::string> hosts;
    for (int i = 1; i <= 5; ++i)
        hosts.push_back("host" + std::to_string(i));
    console.DiscoveryCache().SetObjectList(16385, hosts);
    // A second type with its own list shows that the type selects the answer: "other" must not
    // turn up among the hosts.
    console.DiscoveryCache().SetObjectList(7, {"other"});
    ASSERT_EQ(console.Start(), Status::Ok);

    std::vector<std::string> names;
    Variant result;
    ASSERT_TRUE(GetObjectList(16385, "", names, result));
    EXPECT_EQ(names, hosts);
    ASSERT_TRUE(result.IsArray());
    // For an array, Type gives the element type, so this checks for an array of variants and not
    // of strings.
    EXPECT_EQ(result.Type(), VarType::Variant);
    EXPECT_EQ(result.Array().Dimensions(), 1u);
    EXPECT_EQ(result.Array().LowerBound(0), 0);

    const auto calls = console.Calls().Calls("GetObjectList");
    ASSERT_EQ(calls.size(), 1u);
    // The log holds the four in arguments as text, with TRUE as 1 and FALSE as 0; the out argument
    // is left out.
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"16385", "", "1", "0"}));

    // The filter narrows the scripted list to the matching name, while the empty filter above
    // returned all five.
    ASSERT_TRUE(GetObjectList(16385, "host3", names, result));
    EXPECT_EQ(names, std::vector<std::string>{"host3"});
    // Nothing known: TRUE with an empty variant (the stale value is cleared).
    ASSERT_TRUE(GetObjectList(99, "", names, result));
    EXPECT_TRUE(result.IsEmpty());

    console.DiscoveryCache().RefuseObjectList("Discovery is still running");
    EXPECT_FALSE(GetObjectList(16385, "", names, result));
    EXPECT_EQ(ErrorText(Attach(zeconsole::kDiscoveryCacheProgId)), "Discovery is still running");
    // Passing nullopt lifts the refusal, and the list scripted earlier is still there to be
    // answered.
    console.DiscoveryCache().RefuseObjectList(std::nullopt);
    EXPECT_TRUE(GetObjectList(16385, "", names, result));
}

TEST(ZeconsoleEventCtrl, RegistersInterestsRefusesWithTextAndFlushes)
{
    ManagementConsole console;
    // The refusal covers this one path, so the other path can still be registered by the same
    // handler.
    console.EventCtrl().RefuseEventInterest("/corvan/kitvn/internal/alert", "Unknown event path");
    ASSERT_EQ(console.Start(), Status::Ok);
    const std::string handler = zeconsole::kEventNotificationHandler;

    EXPECT_TRUE(RegisterEventInterest(handler, "/corvan/host/fault/updown"));
    EXPECT_FALSE(RegisterEventInterest(handler, "/corvan/kitvn/internal/alert"));
    EXPECT_EQ(ErrorText(Attach(zeconsole::kEventCtrlProgId)), "Unknown event path");
    EXPECT_TRUE(console.EventCtrl().Queues().HasInterest(handler, "/corvan/host/fault/updown"));
    // A refused registration must leave no interest behind, or the handler would still be sent
    // those events.
    EXPECT_FALSE(console.EventCtrl().Queues().HasInterest(handler, "/corvan/kitvn/internal/alert"));

    // Two events arrive before the flush; the flush drops and counts them.
    console.EventCtrl().Queues().Post("/corvan/host/fault/updown", "alpha down");
    console.EventCtrl().Queues().Post("/corvan/host/fault/updown", "alpha up");
    std::int32_t count = 0;
    ASSERT_TRUE(FlushNotificationQueue(handler, count));
    // Both posts match the handler's "*" filter and nothing has taken them yet, so the flush
    // reports two.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(console.EventCtrl().Queues().Pending(handler), 0u);

    console.EventCtrl().RefuseFlush("Event service stopped");
    EXPECT_FALSE(FlushNotificationQueue(handler, count));
    EXPECT_EQ(count, -1);  // not answered
    EXPECT_EQ(ErrorText(Attach(zeconsole::kEventCtrlProgId)), "Event service stopped");

    // Every path refused at once.
    console.EventCtrl().RefuseEventInterest("", "Event control is read-only");
    // Handler and path both differ from those used above, which shows that the refusal set with an
    // empty path isn't tied to either.
    EXPECT_FALSE(RegisterEventInterest(zeconsole::kUsageEventHandler, "/corvan/zask/usageinfo"));

    std::vector<std::string> order;
    // Each logged call becomes its name plus the answer, so a refused flush reads
    // "FlushNotificationQueue-". GetErrorInfo appears as well, because ErrorText calls it through
    // the object. Direct calls such as Post, Pending and HasInterest leave no entry.
    for (const auto& c : console.Calls().Calls())
        order.push_back(c.method + (c.answer ? "+" : "-"));
    EXPECT_EQ(order,
              (std::vector<std::string>{"RegisterEventInterest+", "RegisterEventInterest-", "GetErrorInfo+",
                                        "FlushNotificationQueue+", "FlushNotificationQueue-", "GetErrorInfo+",
                                        "RegisterEventInterest-"}));
}

TEST(ZeconsoleUlm, UnpacksEveryFormOfErrorDescription)
{
    const zeconsole::ErrorInfo info{42, "QELEventCtrl", "Queue full"};
    struct Case {
        Variant packed;
        std::string text;
        std::int32_t code;
    };
    // In an array the code is at index 0 and the text at index 2. So "7", 3, "text only" gives
    // code 7 and its text although the code is a string and the middle element a number. An array
    // of two elements is too short and yields nothing, not even its code 1. A lone string is taken
    // as the text with code 0, but a lone number such as 5 is not taken as a code.
    const Case cases[] = {
        {zeconsole::PackErrorInfo(info), "Queue full", 42},
        {Variant("plain text"), "plain text", 0},
        {Variant(), "", 0},
        {Variant(std::int32_t{5}), "", 0},
        {Variant(SafeArray::Vector(VarType::Variant, {Variant(std::int32_t{1}), Variant("x")})), "", 0},
        {Variant(SafeArray::Vector(VarType::Variant, {Variant("7"), Variant(std::int32_t{3}), Variant("text only")})),
         "text only", 7},
        {Variant(SafeArray::Vector(VarType::BStr, {Variant("1"), Variant("src"), Variant("t")})), "t", 1},
    };
    for (const Case& c : cases) {
        const UlmErrorUnpacker u(c.packed);
        EXPECT_EQ(u.GetErrorText(), c.text);
        EXPECT_EQ(u.GetErrorCode(), c.code);
    }
}

}  // namespace

// Tests of dispatch objects called by name, out arguments, the driver's
// errors, and the class-factory and running-object tables.
#include "zeole_dispatch.h"
#include "zeole_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using zeole::Arguments;
using zeole::DispatchDriver;
using zeole::Registration;
using zeole::Status;
using zeole::Variant;
using zeole::VarType;

namespace {

// A small object: Add(long, long) -> long; Describe(short, string, BOOL,
// out string, out variant) -> BOOL; Fail() raises.
class Calculator : public zeole::DispatchObject {
public:
    // The count given to AddMethod includes the out arguments, so Describe is registered with 5:
    // three values read and two answers written at positions 3 and 4.
    Calculator()
    {
        // Long() converts what it is given, so a numeric string is accepted: 40 and "2" give 42,
        // while "one" ends the call with TypeMismatch.
        AddMethod("Add", 2, [](const Arguments& a) { return Variant(a.Long(0) + a.Long(1)); });
        AddMethod("Describe", 5, [](const Arguments& a) {
            // For 7, "host" and true this builds "host:7!"; a false third argument leaves out the
            // exclamation mark.
            a.SetOut(3, Variant(a.Text(1) + ":" + std::to_string(a.Short(0)) + (a.Bool(2) ? "!" : "")));
            a.SetOut(4, Variant(a.Short(0)));
            return Variant(true);
        });
        // The return type is spelled out because the body only throws; left to deduction it would
        // be void, not Variant.
        AddMethod("Fail", 0, [](const Arguments&) -> Variant { throw std::runtime_error("out of paper"); });
    }
};

// Turns the error thrown by the driver into a status, so one line can check one failing call.
// Exceptions of other types pass through and fail the test.
Status CallStatus(const DispatchDriver& d, std::string_view name, std::vector<Variant> args)
{
    try {
        d.CallMethod(name, args);
        return Status::Ok;
    } catch (const zeole::Error& e) {
        return e.status();
    }
}

TEST(ZeoleDispatch, CallsByNameWithOutArguments)
{
    DispatchDriver d(std::make_shared<Calculator>());
    std::vector<Variant> sum{Variant(std::int32_t{40}), Variant("2")};
    EXPECT_EQ(d.CallMethod("add", sum), Variant(std::int32_t{42}));  // names ignore case

    // Both targets are declared before the argument list, since the references in it point at them
    // and the answers are read from them after the call.
    Variant text, any;
    std::vector<Variant> args{Variant(std::int16_t{7}), Variant("host"), Variant(true),
                              Variant::Ref(text, VarType::BStr), Variant::Ref(any, VarType::Variant)};
    EXPECT_EQ(d.CallMethod("Describe", args), Variant(true));
    EXPECT_EQ(text, Variant("host:7!"));
    // A target declared as Variant takes the answer with its own type, so the short 7 arrives as a
    // short and is not widened to a long.
    EXPECT_EQ(any, Variant(std::int16_t{7}));
}

TEST(ZeoleDispatch, FailedCallsRaiseTheLayersOwnError)
{
    DispatchDriver d(std::make_shared<Calculator>());
    EXPECT_EQ(CallStatus(d, "Multiply", {}), Status::UnknownName);
    // Add is registered with two arguments, and a single one is refused by the count.
    EXPECT_EQ(CallStatus(d, "Add", {Variant(std::int32_t{1})}), Status::BadArgCount);
    EXPECT_EQ(CallStatus(d, "Add", {Variant("one"), Variant(std::int32_t{1})}), Status::TypeMismatch);
    // An out argument passed by value, and an answer its declared type cannot take.
    Variant number(std::int32_t{0});
    EXPECT_EQ(CallStatus(d, "Describe",
                         {Variant(std::int16_t{1}), Variant("x"), Variant(false), Variant("by value"), Variant()}),
              Status::TypeMismatch);
    // The answer here is the text "x:1", which cannot become a long, so writing it to the I4
    // target fails the whole call.
    EXPECT_EQ(CallStatus(d, "Describe",
                         {Variant(std::int16_t{1}), Variant("x"), Variant(false), Variant::Ref(number, VarType::I4),
                          Variant()}),
              Status::TypeMismatch);
    // The refused answer must leave the caller's variable as it was.
    EXPECT_EQ(number, Variant(std::int32_t{0}));
    // Written out instead of using CallStatus because the message is checked too: the text of the
    // method's own exception has to reach the caller.
    try {
        d.CallMethod("Fail", {});
        FAIL() << "Fail returned";
    } catch (const zeole::Error& e) {
        EXPECT_EQ(e.status(), Status::Exception);
        EXPECT_NE(std::string(e.what()).find("out of paper"), std::string::npos);
    }
    // A driver built without an object reports NotAttached before any name or argument count
    // matters.
    DispatchDriver empty;
    EXPECT_EQ(CallStatus(empty, "Add", {}), Status::NotAttached);
}

TEST(ZeoleObjects, RunningObjectsAreFoundByProgIdUntilRevoked)
{
    auto calc = std::make_shared<Calculator>();
    std::shared_ptr<zeole::Dispatch> found;
    {
        // The name stays registered for as long as a Registration holds it, so the inner block
        // decides when it is given up.
        Registration reg;
        ASSERT_EQ(zeole::RegisterActiveObject("Test.Calculator", calc, reg), Status::Ok);
        ASSERT_EQ(zeole::GetActiveObject("test.calculator", found), Status::Ok);
        EXPECT_EQ(found, calc);

        // Nobody takes over a running name; the first object stays.
        Registration intruder;
        // The name differs from the first only in case and still counts as taken. The refused call
        // leaves the second Registration inactive, so its end cannot revoke the first one.
        EXPECT_EQ(zeole::RegisterActiveObject("TEST.CALCULATOR", std::make_shared<Calculator>(), intruder),
                  Status::AlreadyRegistered);
        EXPECT_FALSE(intruder.IsActive());
        ASSERT_EQ(zeole::GetActiveObject("Test.Calculator", found), Status::Ok);
        EXPECT_EQ(found, calc);

        // Moving hands the registration over without revoking it: the source turns inactive and
        // the lookup that follows still succeeds.
        Registration moved = std::move(reg);
        EXPECT_FALSE(reg.IsActive());
        ASSERT_EQ(zeole::GetActiveObject("Test.Calculator", found), Status::Ok);
    }
    // The block's end destroyed the Registration that held the name. The failed lookup also clears
    // its output, which until now still pointed at the object.
    EXPECT_EQ(zeole::GetActiveObject("Test.Calculator", found), Status::NotRunning);
    EXPECT_EQ(found, nullptr);
    Registration none;
    EXPECT_EQ(zeole::RegisterActiveObject("", calc, none), Status::InvalidArgument);
    EXPECT_EQ(zeole::RegisterActiveObject("Test.Null", nullptr, none), Status::InvalidArgument);
}

TEST(ZeoleObjects, ClassFactoriesMakeANewObjectPerCall)
{
    Registration reg, broken;
    ASSERT_EQ(zeole::RegisterClassFactory(
                  "Test.Calculator", [] { return std::make_shared<Calculator>(); }, reg),
              Status::Ok);
    // A factory that returns null can be registered; the failure shows only when CreateInstance
    // asks it for an object, and comes back as Exception.
    ASSERT_EQ(zeole::RegisterClassFactory(
                  "Test.Broken", [] { return nullptr; }, broken),
              Status::Ok);
    std::shared_ptr<zeole::Dispatch> a, b;
    ASSERT_EQ(zeole::CreateInstance("Test.Calculator", a), Status::Ok);
    ASSERT_EQ(zeole::CreateInstance("Test.Calculator", b), Status::Ok);
    EXPECT_NE(a, b);
    // A factory is not a running object.
    EXPECT_EQ(zeole::GetActiveObject("Test.Calculator", a), Status::NotRunning);
    EXPECT_EQ(zeole::CreateInstance("Test.Broken", a), Status::Exception);
    // Revoke ends the registration before its scope does, and the name is unknown to
    // CreateInstance from then on.
    reg.Revoke();
    EXPECT_EQ(zeole::CreateInstance("Test.Calculator", a), Status::NotRegistered);
}

TEST(ZeoleObjects, LookupsAndRegistrationsFromManyThreads)
{
    auto calc = std::make_shared<Calculator>();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            // The flag is atomic because the main thread sets it while the readers poll it.
            while (!stop) {
                std::shared_ptr<zeole::Dispatch> obj;
                // NotRunning is a normal answer here, as a lookup may fall between two
                // registrations; the reader simply tries again.
                if (zeole::GetActiveObject("Test.Shared", obj) == Status::Ok) {
                    std::vector<Variant> args{Variant(std::int32_t{1}), Variant(std::int32_t{2})};
                    if (DispatchDriver(obj).CallMethod("Add", args) == Variant(std::int32_t{3}))
                        ++calls;
                }
            }
        });
    for (int i = 0; i < 200; ++i) {
        // Declared inside the loop so that each pass revokes the name at its end; otherwise the
        // next registration would get AlreadyRegistered.
        Registration reg;
        ASSERT_EQ(zeole::RegisterActiveObject("Test.Shared", calc, reg), Status::Ok);
        std::this_thread::yield();
    }
    stop = true;
    // The readers use this function's locals by reference, so they must be joined before those go
    // away.
    for (auto& r : readers)
        r.join();
    std::shared_ptr<zeole::Dispatch> obj;
    EXPECT_EQ(zeole::GetActiveObject("Test.Shared", obj), Status::NotRunning);
}

}  // namespace

// The message stack: arguments, signalling, the two message scopes (what
// each keeps, nesting, the 51st save, a save with nothing pending, an
// exception passing through, a cancel, beyond 50 saves), deletion, the three dumps (margin
// check before purging, cancel, reflow of the collected text) and the
// error-number translation.
#include "zemm_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "message_helpers.h"
#include "zeex_exception.h"
#include "zefl_test_support.h"

namespace {

using Messages = PendingMessagesTest;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t lf = text.find('\n', from);
        lines.push_back(text.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
        if (lf == std::string::npos)
            return lines;
        from = lf + 1;
    }
}

ZEMM_Message* Signal(long id, const char* arg = nullptr)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    if (arg)
        m->AddArg(arg);
    m->Signal();
    return m;
}

TEST_F(Messages, ArgumentsAreNumberedUpToFive)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(7087);
    EXPECT_EQ(m->AddArg(7L), 1);
    EXPECT_EQ(m->AddArg(2.5), 2);
    EXPECT_EQ(m->AddArg(static_cast<unsigned long>(4000000000u)), 3);
    EXPECT_EQ(m->AddArg(static_cast<short>(-2)), 4);
    EXPECT_EQ(m->AddArg(ZEST_String("five")), 5);
    EXPECT_EQ(m->AddArg("six"), -1);
    EXPECT_EQ(m->ArgCount(), 5);
    EXPECT_EQ(S(m->Arg(0)), "7");
    EXPECT_EQ(S(m->Arg(1)), "2.50");
    EXPECT_EQ(S(m->Arg(2)), "4000000000");
    EXPECT_EQ(S(m->Arg(3)), "-2");
    EXPECT_EQ(S(m->Arg(4)), "five");
    EXPECT_EQ(S(m->Message()), "The text 7 is longer than 2.50 characters.");
    m->ClearArgs();
    EXPECT_EQ(m->ArgCount(), 0);
    m->AddArg("abc");
    m->AddArg(static_cast<unsigned short>(2));
    EXPECT_EQ(S(m->Message()), "The text abc is longer than 2 characters.");
    delete m;  // never signalled: the caller owns it
}

TEST_F(Messages, SignallingTwiceKeepsOneEntry)
{
    ZEMM_Message* m = Signal(7029, "a");
    EXPECT_EQ(m->Signal(), 7029);
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(m->IsOnList(), 1);
    EXPECT_EQ(ZEMM_Message::InitSignal(7030), 7030);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7030}));
    EXPECT_EQ(ZEMM_Message::Pending(2), nullptr);
    EXPECT_EQ(ZEMM_Message::Pending(-1), nullptr);
}

TEST_F(Messages, RemoveFromListHandsTheMessageBack)
{
    ZEMM_Message* m = Signal(7029);
    m->RemoveFromList();
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    EXPECT_EQ(m->IsOnList(), 0);
    m->RemoveFromList();  // not on the list: nothing
    delete m;
}

TEST_F(Messages, CloneIsAnIndependentOffListCopy)
{
    ZEMM_Message* m = Signal(7029, "file");
    std::unique_ptr<ZEMM_Message> clone(static_cast<ZEMM_Message*>(m->Clone()));
    EXPECT_EQ(clone->Id(), 7029);
    EXPECT_EQ(clone->IsOnList(), 0);
    EXPECT_EQ(S(clone->Arg(0)), "file");
    EXPECT_EQ(S(clone->Message()), "File file does not exist.");
}

// Runs body inside fifty nested scopes: every list the stack holds is saved.
void InFullStack(const std::function<void()>& body, int depth = 0)
{
    if (depth == ZEMM_Message::kMaxSaved) {
        body();
        return;
    }
    ZEMM_OptionalScope scope;
    InFullStack(body, depth + 1);
}

TEST_F(Messages, DiscardScopeDeletesNewMessagesAndBringsBackTheSavedOnes)
{
    Signal(7029);
    Signal(7030);
    {
        ZEMM_DiscardScope scope;
        EXPECT_EQ(ZEMM_Message::Count(), 0);
        EXPECT_EQ(ZEMM_Message::SavedCount(), 1);
        Signal(7021);
    }
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7030}));
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
}

TEST_F(Messages, OptionalScopeAppendsNewMessagesToTheSavedOnes)
{
    Signal(7029);
    Signal(7030);
    {
        ZEMM_OptionalScope scope;
        Signal(7021);
    }
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7030, 7021}));
}

// Scopes nest fifty deep: the 51st saves nothing (what is pending stays
// pending in it); the innermost save comes back first.
TEST_F(Messages, ScopesNestFiftyDeep)
{
    std::function<void(int)> nest = [&](int depth) {
        Signal(7000 + depth);
        if (depth == ZEMM_Message::kMaxSaved) {
            ZEMM_DiscardScope scope;  // the 51st
            EXPECT_EQ(ZEMM_Message::SavedCount(), ZEMM_Message::kMaxSaved);
            EXPECT_EQ(PendingIds(), std::vector<long>{7050});  // still pending
            return;
        }
        if (depth == ZEMM_Message::kMaxSaved - 1) {
            {
                ZEMM_DiscardScope scope;
                nest(depth + 1);
            }
            EXPECT_EQ(PendingIds(), std::vector<long>{7049});  // the most recent save first
            return;
        }
        ZEMM_OptionalScope scope;
        ASSERT_EQ(ZEMM_Message::Count(), 0) << depth;
        nest(depth + 1);
        if (depth == ZEMM_Message::kMaxSaved - 2) {
            EXPECT_EQ(PendingIds(), std::vector<long>{7049});
        }
    };
    nest(0);
    EXPECT_EQ(ZEMM_Message::Count(), ZEMM_Message::kMaxSaved);
    EXPECT_EQ(ZEMM_Message::Pending(48)->Id(), 7048);
    EXPECT_EQ(ZEMM_Message::Pending(49)->Id(), 7049);
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
}

// A cancel leaving an optional statement keeps what was signalled before it
// and its own message; no saved list is left behind.
TEST_F(Messages, OptionalScopeKeepsEarlierMessagesWhenAnExceptionLeavesIt)
{
    Signal(7029);
    EXPECT_THROW(
        {
            ZEMM_OptionalScope scope;
            Signal(7011);
            throw ZEEX_Warning(7011);
        },
        ZEEX_Warning);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7011}));
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
}

// A handler that allows a whole class of failures drops an allowed one but
// never a cancel: that one leaves the scope with its message. The same for
// an attempt whose messages never matter.
TEST_F(Messages, NeitherScopeDropsACancel)
{
    for (int discard = 0; discard < 2; ++discard) {
        for (long status : {7016L, 7011L}) {
            Signal(7029);
            // The failure signalled and thrown inside the scope, handed to
            // the scope's handler.
            const auto fail = [&](auto& scope, auto handle) {
                try {
                    Signal(status);
                    throw ZEEX_Warning(status);
                } catch (const ZEEX_Exception& e) {
                    handle(scope, e);
                }
            };
            const auto run = [&] {
                if (discard) {
                    ZEMM_DiscardScope scope;
                    fail(scope, [](ZEMM_DiscardScope& s, const ZEEX_Exception& e) { s.RethrowCancel(e); });
                } else {
                    ZEMM_OptionalScope scope;
                    fail(scope, [](ZEMM_OptionalScope& s, const ZEEX_Exception& e) { s.DropFailure(e); });
                }
            };
            if (status == 7011) {
                EXPECT_THROW(run(), ZEEX_Warning);
                EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7011})) << discard;
            } else {
                EXPECT_NO_THROW(run());
                EXPECT_EQ(PendingIds(), std::vector<long>{7029}) << discard;
            }
            EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
            ZEMM_Message::Purge();
        }
    }
}

// The allowed failure's messages go; those before and after it stay, also
// when the scope could not save (50 lists saved already). An attempt's
// messages go whole, those before it stay.
TEST_F(Messages, ScopesDropOnlyWhatTheyMayAlsoBeyondFiftySaves)
{
    for (int full = 0; full < 2; ++full) {
        const auto body = [&] {
            Signal(7029);
            {
                ZEMM_OptionalScope scope;
                Signal(7016);
                Signal(7012);
                scope.DropFailure();
                Signal(7021);
            }
            EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7021})) << full;
            {
                ZEMM_DiscardScope scope;
                Signal(7016);
            }
            EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7021})) << full;
            ZEMM_Message::Purge();
        };
        if (full)
            InFullStack(body);
        else
            body();
    }
    EXPECT_EQ(ZEMM_Message::SavedCount(), 0);
}

TEST_F(Messages, AScopeWithNothingPendingIsALevelOfItsOwn)
{
    Signal(7029);
    {
        ZEMM_DiscardScope outer;  // 7029 saved
        {
            ZEMM_DiscardScope inner;  // nothing pending, still a level of its own
            Signal(7030);  // a failure whose messages do not matter
        }
        EXPECT_EQ(ZEMM_Message::Count(), 0);  // 7029 is still saved by the outer level
        Signal(7021);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>{7029});
}

TEST_F(Messages, DeleteLastAndPurge)
{
    Signal(7029);
    Signal(7030);
    ZEMM_Message::DeleteLast();
    EXPECT_EQ(PendingIds(), std::vector<long>{7029});
    ZEMM_Message::DeleteLast();
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    ZEMM_Message::DeleteLast();  // nothing pending: nothing happens
    Signal(7029);
    Signal(7030);
    ZEMM_Message::Purge();
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(Messages, DumpToAFileWritesMessageLinesAndPurges)
{
    int cleared = 0;
    static int* clearedCount = &cleared;
    ZEMM_Services services;
    services.clear_cancel = [] { ++*clearedCount; };
    ZEMM_Message::SetServices(services);
    Signal(7029, "/tmp/a");
    Signal(7030, "/tmp/b");
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ZEMM_Message::DumpMessages(f);
    EXPECT_EQ(ReadAll(f), "ZE-07029: File /tmp/a does not exist.\nZE-07030: Permission denied for /tmp/b.\n");
    std::fclose(f);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    EXPECT_EQ(cleared, 1);
}

std::vector<std::string> g_printed;

TEST_F(Messages, DumpOnTheChannelStopsWhenCancelledButPurges)
{
    g_printed.clear();
    ZEMM_Services services;
    services.print_error = [](const char* line) { g_printed.push_back(line); };
    services.cancelled = [] { return g_printed.size() >= 1 ? 1 : 0; };
    ZEMM_Message::SetServices(services);
    Signal(7029, "x");
    Signal(7030, "y");
    ZEMM_Message::DumpMessages();
    EXPECT_EQ(g_printed, std::vector<std::string>{"ZE-07029: File x does not exist."});
    EXPECT_EQ(ZEMM_Message::Count(), 0);
}

TEST_F(Messages, ACancelDuringRefreshEndsTheDumpWithoutPurging)
{
    ZEMM_Services services;
    services.refresh = [] { throw ZEEX_Warning(ZEEX_CANCELLED); };
    ZEMM_Message::SetServices(services);
    Signal(7029, "x");
    ZEST_String out;
    EXPECT_THROW(ZEMM_Message::DumpMessages(out, 4, 60), ZEEX_Warning);
    EXPECT_EQ(ZEMM_Message::Count(), 1);
}

TEST_F(Messages, DumpIntoAStringReflowsBetweenTheMargins)
{
    static long progress = 0;
    ZEMM_Services services;
    services.progress = [](long id) { progress = id; };
    ZEMM_Message::SetServices(services);
    Signal(7029, "/var/lib/corvan/repository/some/rather/long/directory/name/file.dat");
    Signal(7030, "/etc/corvan/registry.ini");
    ZEST_String out("old");
    ZEMM_Message::DumpMessages(out, 4, 60);
    EXPECT_EQ(progress, 7804);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    EXPECT_EQ(out.IsFormatting(), 0);
    EXPECT_EQ(out.LeftMargin(), 4u);
    EXPECT_EQ(out.RightMargin(), 60u);
    const std::vector<std::string> lines = Lines(S(out));
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("    ", 0), 0u) << line;
        EXPECT_LT(line.size(), 60u) << line;
    }
    EXPECT_EQ(lines[0].rfind("    ZE-07029: File", 0), 0u);
    EXPECT_EQ(lines.back(), "    ");
    // One line of four blanks separates the two messages.
    std::size_t second = 0;
    while (second < lines.size() && lines[second].find("ZE-07030") == std::string::npos)
        ++second;
    ASSERT_LT(second, lines.size());
    EXPECT_EQ(lines[second - 1], "    ");
    EXPECT_NE(lines[second - 2], "    ");
    // Nothing of the texts is lost.
    std::string joined;
    for (const std::string& line : lines)
        joined += line.substr(4);
    EXPECT_NE(joined.find("/var/lib/corvan/repository/some/rather/long/directory/name/file.dat"), std::string::npos);
}

TEST_F(Messages, DumpIntoAStringChecksTheMarginsBeforePurging)
{
    Signal(7029, "x");
    Signal(7030, "y");
    ZEST_String out;
    EXPECT_THROW(ZEMM_Message::DumpMessages(out, 10, 15), ZEEX_STMarginBoundsError);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7029, 7030, 7077}));
}

TEST_F(Messages, DumpIntoAStringSurvivesAnUnpairedQuoteInAnArgument)
{
    Signal(7029, "say \"hello");
    ZEST_String out;
    ZEMM_Message::DumpMessages(out, 0, 0);
    EXPECT_NE(out.Find("say \"hello"), -1);
    EXPECT_EQ(ZEMM_Message::Count(), 0);
    EXPECT_EQ(out.DoubleQuoteAction(), ZEST_String::QuoteBalanced);
}

TEST_F(Messages, DumpIntoAStringWithNothingPendingEmptiesIt)
{
    ZEST_String out("old");
    ZEMM_Message::DumpMessages(out, 4, 60);
    EXPECT_EQ(S(out), "");
}

TEST(ErrorNumbers, TranslateToMessageIds)
{
    EXPECT_EQ(zemm_errno_to_message(2), 7029);
    EXPECT_EQ(zemm_errno_to_message(6), 7054);
    EXPECT_EQ(zemm_errno_to_message(19), 7054);
    EXPECT_EQ(zemm_errno_to_message(12), 7091);
    EXPECT_EQ(zemm_errno_to_message(13), 7030);
    EXPECT_EQ(zemm_errno_to_message(28), 7021);
    EXPECT_EQ(zemm_errno_to_message(5), 7003);
    errno = 2;
    EXPECT_EQ(zemm_errno_to_message(0), 7029);
    errno = 13;
    EXPECT_EQ(zemm_errno_to_message(0), 7030);
}

}  // namespace

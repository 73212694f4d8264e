// The exception tree: saved status, which constructors signal their message,
// database return codes, fault descriptions (and the report-and-abort of a
// real fault), and the assertion report.
#include "zeex_exception.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "message_helpers.h"
#include "ze_scratch_dir.h"
#include "zest_string.h"

namespace {

using Exceptions = PendingMessagesTest;

TEST_F(Exceptions, SavedStatusStartsAsSuccess)
{
    // The saved status is static and shared by the whole process, so this holds only while earlier
    // tests leave it at success.
    EXPECT_EQ(ZEEX_Exception::SavedStatus(), ZEEX_SUCCESS);
    EXPECT_NE(ZEEX_Exception::Success(), 0);
    // With an argument the call stores the new status and returns the previous one: success here,
    // and 23014 at the next change.
    EXPECT_EQ(ZEEX_Exception::SavedStatus(23014), ZEEX_SUCCESS);
    EXPECT_EQ(ZEEX_Exception::Success(), 0);
    EXPECT_EQ(ZEEX_Exception::CtrlCAbort(), 0);
    EXPECT_EQ(ZEEX_Exception::SavedStatus(ZEEX_CANCELLED), 23014);
    // Only the cancelled status counts as an abort by Ctrl-C; with 23014 saved, both Success and
    // CtrlCAbort gave 0.
    EXPECT_NE(ZEEX_Exception::CtrlCAbort(), 0);
    // Restores the shared status, so that later tests in this process start from success again.
    ZEEX_Exception::SavedStatus(ZEEX_SUCCESS);
    EXPECT_NE(ZEEX_Exception::Success(), 0);
}

TEST_F(Exceptions, ConstructorsSignalTheirOwnMessageOrNothing)
{
    struct Case {
        const char* name;
        // Returning the base type by value slices the derived object. The status survives, and
        // whatever the derived constructor signalled is already pending by then.
        std::function<ZEEX_Exception()> make;
        long status;
        long signalled;  // 0: nothing
    };
    // Exceptions given their status by the caller signal nothing, and the three with status 0 have
    // nothing to signal. Most with a built-in status signal that same id. 7074 and 7075 are the
    // exceptions: built without a string they carry the status but leave no message.
    const std::vector<Case> cases = {
        {"Error", [] { return ZEEX_Error(7029); }, 7029, 0},
        {"Warning", [] { return ZEEX_Warning(7011); }, 7011, 0},
        {"Information", [] { return ZEEX_Information(7083); }, 7083, 0},
        {"FileError", [] { return ZEEX_FileError(7030); }, 7030, 0},
        {"CollectionAborted", [] { return ZEEX_CollectionAborted(7011); }, 7011, 0},
        {"TruncationError", [] { return ZEEX_TruncationError(7082); }, 7082, 0},
        {"BoundsError", [] { return ZEEX_BoundsError(); }, 0, 0},
        {"NoTransaction", [] { return ZEEX_NoTransaction(); }, 0, 0},
        {"DatabaseException", [] { return ZEEX_DatabaseException(); }, 0, 0},
        {"VirtualMemoryError", [] { return ZEEX_VirtualMemoryError(); }, 7091, 7091},
        {"TypeMismatch", [] { return ZEEX_TypeMismatch(); }, 7020, 7020},
        {"IntegerOverflow", [] { return ZEEX_IntegerOverflow(); }, 7034, 7034},
        {"NumberConversion", [] { return ZEEX_NumberConversion(); }, 7056, 7056},
        {"NumberOverflow", [] { return ZEEX_NumberOverflow(); }, 7057, 7057},
        {"STDangerousOperation", [] { return ZEEX_STDangerousOperation(); }, 7074, 0},
        {"STInvalidWhileLocked", [] { return ZEEX_STInvalidWhileLocked(); }, 7075, 0},
        {"STBoundsError", [] { return ZEEX_STBoundsError(); }, 7076, 7076},
        {"STMarginBoundsError", [] { return ZEEX_STMarginBoundsError(); }, 7077, 7077},
        {"STUnbalancedQuotes", [] { return ZEEX_STUnbalancedQuotes(); }, 7078, 7078},
        {"BFVirtualMemoryError", [] { return ZEEX_BFVirtualMemoryError(); }, 7079, 7079},
        {"BFInvalidWhileLocked", [] { return ZEEX_BFInvalidWhileLocked(); }, 7080, 7080},
        {"BFInvalidWhileUnlocked", [] { return ZEEX_BFInvalidWhileUnlocked(); }, 7081, 7081},
        {"BFTruncationError", [] { return ZEEX_BFTruncationError(); }, 7082, 7082},
    };
    for (const Case& c : cases) {
        // Empties the list before each construction, so that the ids found afterwards come from
        // this one constructor.
        Clear();
        const ZEEX_Exception e = c.make();
        EXPECT_EQ(e.Status(), c.status) << c.name;
        // The whole list is compared, so a message signalled twice, for instance by the copy into
        // the base type, would fail too.
        EXPECT_EQ(PendingIds(), c.signalled ? std::vector<long>{c.signalled} : std::vector<long>{}) << c.name;
    }
}

TEST_F(Exceptions, StringExceptionsSignalTheStringAsArgument)
{
    // With a string, this type does signal 7074; the default constructor in the table above does
    // not.
    const ZEEX_STDangerousOperation e(ZEST_String("name"));
    EXPECT_EQ(e.Status(), 7074);
    const ZEEX_STInvalidWhileLocked f(ZEST_String("buffer"));
    EXPECT_EQ(f.Status(), 7075);
    // Messages are listed in the order they were signalled, so index 0 belongs to e and index 1 to
    // f. The ASSERT stops the test before it could use a message that is not there.
    ASSERT_EQ(PendingIds(), (std::vector<long>{7074, 7075}));
    EXPECT_EQ(ZEMM_Message::Pending(0)->ArgCount(), 1);
    EXPECT_EQ(S(ZEMM_Message::Pending(0)->Arg(0)), "name");
    EXPECT_EQ(S(ZEMM_Message::Pending(1)->Arg(0)), "buffer");
}

TEST_F(Exceptions, DatabaseExceptionKeepsTheWholeReturnCode)
{
    // The arguments are status, then return code. 1017 does not fit in one byte (it would be cut
    // to 249), so a narrowed field would show up here.
    const ZEEX_DatabaseException e(7012, 1017);
    EXPECT_EQ(e.Status(), 7012);
    EXPECT_EQ(e.ReturnCode(), 1017u);
    EXPECT_NE(e.HasReturnCode(), 0);
    // Without a return code the value reads 0, and HasReturnCode is what tells that no code was
    // given.
    const ZEEX_DatabaseException f(7012);
    EXPECT_EQ(f.ReturnCode(), 0u);
    EXPECT_EQ(f.HasReturnCode(), 0);
    // Assignment must carry the return code as well as the status.
    ZEEX_DatabaseException g;
    g = e;
    EXPECT_EQ(g.ReturnCode(), 1017u);
    try {
        throw e;
    } catch (const ZEEX_Exception& caught) {
        // Catching by reference to the base keeps the thrown object whole, and its status is
        // readable without knowing the derived type.
        EXPECT_EQ(caught.Status(), 7012);
    }
}

// Builds the expected text from the message id with the same Format call the program's strings
// offer, so these tests check which message is chosen and with what argument, without repeating
// its wording.
std::string TextOf(long id, const char* argument = nullptr)
{
    ZEST_String s;
    if (argument)
        s.Format(id, ZEST_Arg(argument));
    else
        s.Format(id);
    return S(s);
}

TEST_F(Exceptions, FaultMessagesFollowTheCode)
{
    // An access violation is tested apart from the table below because its message depends on two
    // more values: the flag (1 for a write, 0 for a read) and the address.
    ZEEX_CException write(ZEEX_CException::kAccessViolation);
    write.AccvioFlag(1);
    write.AccvioAddress(0x10);
    EXPECT_EQ(write.AccvioWrite(), 1);
    EXPECT_EQ(write.AccvioRead(), 0);
    EXPECT_EQ(write.MessageId(), 7098);
    // The address appears as eight hexadecimal digits, so 0x10 becomes "0x00000010".
    EXPECT_EQ(S(write.Message()), TextOf(7098, "0x00000010"));

    // The copy takes the address along; changing only the flag moves the message from 7098 to
    // 7097.
    ZEEX_CException read = write;
    read.AccvioFlag(0);
    EXPECT_EQ(read.AccvioRead(), 1);
    EXPECT_EQ(S(read.Message()), TextOf(7097, "0x00000010"));
    EXPECT_NE(&read.Message(), &write.Message());  // each owns its text

    // Pairs of fault code and message id. The last two codes, 0x12345678 and 0, are not known
    // faults and fall back to 7118.
    const std::vector<std::pair<unsigned, long>> table = {
        {0x80000002u, 7101}, {0x80000003u, 7100}, {0x80000004u, 7116}, {0xC0000006u, 7110}, {0xC000001Du, 7109},
        {0xC0000025u, 7114}, {0xC0000026u, 7113}, {0xC000008Cu, 7099}, {0xC000008Du, 7102}, {0xC000008Eu, 7103},
        {0xC000008Fu, 7104}, {0xC0000090u, 7105}, {0xC0000091u, 7106}, {0xC0000092u, 7107}, {0xC0000093u, 7108},
        {0xC0000094u, 7111}, {0xC0000095u, 7112}, {0xC0000096u, 7115}, {0xC00000FDu, 7117}, {0x12345678u, 7118},
        {0u, 7118},
    };
    for (const auto& [code, id] : table) {
        const ZEEX_CException e(code);
        EXPECT_EQ(e.ExceptionCode(), code);
        EXPECT_EQ(e.MessageId(), id) << std::hex << code;
        // 7118 takes the code itself as an argument, so its text cannot be compared with the plain
        // TextOf(id); it is checked once after the loop.
        if (id != 7118) {
            EXPECT_EQ(S(e.Message()), TextOf(id)) << std::hex << code;
        }
    }
    EXPECT_EQ(S(ZEEX_CException(0x12345678u).Message()), TextOf(7118, "0x12345678"));
}

TEST_F(Exceptions, SignalsMapToFaultCodes)
{
    struct Case {
        int signal;
        int code;
        unsigned expected;
    };
    // One signal covers several faults, so si_code has to decide: SIGFPE alone leads to eight
    // different codes here, from integer division by zero to an array bounds fault.
    const std::vector<Case> cases = {
        {SIGFPE, FPE_INTDIV, ZEEX_CException::kIntDivideByZero},
        {SIGFPE, FPE_INTOVF, ZEEX_CException::kIntOverflow},
        {SIGFPE, FPE_FLTDIV, ZEEX_CException::kFloatDivideByZero},
        {SIGFPE, FPE_FLTOVF, ZEEX_CException::kFloatOverflow},
        {SIGFPE, FPE_FLTUND, ZEEX_CException::kFloatUnderflow},
        {SIGFPE, FPE_FLTRES, ZEEX_CException::kFloatInexact},
        {SIGFPE, FPE_FLTINV, ZEEX_CException::kFloatInvalid},
        {SIGFPE, FPE_FLTSUB, ZEEX_CException::kArrayBounds},
        {SIGILL, ILL_ILLOPC, ZEEX_CException::kIllegalInstruction},
        {SIGILL, ILL_PRVOPC, ZEEX_CException::kPrivileged},
        {SIGBUS, BUS_ADRALN, ZEEX_CException::kMisalignment},
        {SIGBUS, BUS_OBJERR, ZEEX_CException::kInPageError},
        {SIGTRAP, TRAP_BRKPT, ZEEX_CException::kBreakpoint},
        {SIGSEGV, SEGV_MAPERR, ZEEX_CException::kAccessViolation},
    };
    for (const Case& c : cases) {
        siginfo_t info{};
        info.si_code = c.code;
        // The address is only carried as a number and is never read or written.
        info.si_addr = reinterpret_cast<void*>(0x20);
        const ZEEX_CException e = ZEEX_CException::FromSignal(c.signal, &info, nullptr);
        EXPECT_EQ(e.ExceptionCode(), c.expected) << c.signal << "/" << c.code;
    }
    siginfo_t info{};
    info.si_addr = reinterpret_cast<void*>(0x20);
    const ZEEX_CException e = ZEEX_CException::FromSignal(SIGSEGV, &info, nullptr);
    // The fault address is taken from si_addr. With no machine context passed (nullptr), the fault
    // counts as a read.
    EXPECT_EQ(e.AccvioAddress(), 0x20u);
    EXPECT_EQ(e.AccvioRead(), 1);
}

// Kept in a volatile so that the compiler cannot see the bad address.
volatile std::uintptr_t g_bad_address = 0x10;

// Runs only in the child of a death test, because the write never returns. The translator has to
// be installed first, in that same child; its name argument starts the report line.
void WriteToBadAddress()
{
    ZEEX_CException::InstallTranslator("faulty");
    *reinterpret_cast<volatile int*>(g_bad_address) = 1;
}

int ReadFromBadAddress()
{
    ZEEX_CException::InstallTranslator("faulty");
    // The access goes through a volatile pointer, so the compiler must perform the read and cannot
    // drop it.
    return *reinterpret_cast<volatile int*>(g_bad_address);
}

TEST(ExceptionsDeathTest, AFaultIsReportedAndTheProcessAborts)
{
    // In this style the child is a fresh run of the test program rather than a bare fork of the
    // current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string write = "faulty: " + TextOf(7098, "0x00000010");
    const std::string read = "faulty: " + TextOf(7097, "0x00000010");
    // The fault itself is SIGSEGV, but the process must end by SIGABRT, which shows that the
    // handler ran, reported and aborted. The text is matched as a pattern against the child's
    // standard error.
    EXPECT_EXIT(WriteToBadAddress(), ::testing::KilledBySignal(SIGABRT), write);
    EXPECT_EXIT(ReadFromBadAddress(), ::testing::KilledBySignal(SIGABRT), read);
}

// With a running action and a report file: the report names the action and
// is appended to the file too (the program's start log).
void FaultInAnAction(const std::string& log)
{
    ZEEX_CException::InstallTranslator("faulty");
    // The context goes between the program name and the fault text: "faulty: Loading the sample:
    // ...". It and the report file must be set before the faulting write below.
    ZEEX_CException::Context("Loading the sample");
    ZEEX_CException::ReportFile(log.c_str());
    *reinterpret_cast<volatile int*>(g_bad_address) = 1;
}

TEST(ExceptionsDeathTest, AFaultInAnActionIsReportedWithItsContextInTheReportFile)
{
    // Forked, not run again: the child writes into the parent's scratch
    // directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    ZeScratchDir dir;
    // The file starts with a line of its own, so that the comparison at the end can tell appending
    // from overwriting.
    const std::string log = dir.Write("zestart.log", "start-up line\n");
    const std::string report = "faulty: Loading the sample: " + TextOf(7098, "0x00000010");
    // Returns only after the child has ended, so the file read next holds the complete report.
    EXPECT_EXIT(FaultInAnAction(log), ::testing::KilledBySignal(SIGABRT), report);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "start-up line\n" + report + "\n");
    // These two calls run in the parent, whose own report file was not touched by the child. A
    // path that cannot be opened gives false, while nullptr is accepted.
    EXPECT_FALSE(ZEEX_CException::ReportFile("/nonexistent/dir/log"));
    EXPECT_TRUE(ZEEX_CException::ReportFile(nullptr));
}

// The text and caption of the latest prompt, replaced at each call of AnswerYes, so they must be
// checked before the next zeas_assert.
std::string g_prompt_text;
std::string g_prompt_caption;

// Answering 1 means continue: zeas_assert returns and the test can go on to inspect the text.
int AnswerYes(const char* text, const char* caption)
{
    g_prompt_text = text;
    g_prompt_caption = caption;
    return 1;
}

// Answering 0 makes zeas_assert end the process, so this one may only be used inside a death test.
int AnswerNo(const char*, const char*)
{
    return 0;
}

TEST(Assertions, ReportNamesProgramAssertionFileLineAndError)
{
    zeas_set_prompt(AnswerYes);
    // The report quotes errno, so it is set directly before the call, with nothing in between that
    // could change it.
    errno = ENOENT;
    zeas_assert("n > 0", "zetest", 42, "zelib/zeas.cpp");
    EXPECT_EQ(g_prompt_caption, "Assertion Failure");
    const std::string expected = "zetest: Assertion n > 0 from zelib/zeas.cpp failed on line 42:\n"
                                 " Last system error number: " +
        std::to_string(ENOENT) + " (" + std::strerror(ENOENT) + ")\n\nContinue execution?";
    EXPECT_EQ(g_prompt_text, expected);
    // Without a file name the whole " from ..." part disappears, not just the name.
    zeas_assert("x", "zetest", 7, nullptr);
    EXPECT_EQ(g_prompt_text.find(" from "), std::string::npos);
    // rfind with start position 0 can only match at the beginning, which makes this a test for a
    // prefix.
    EXPECT_EQ(g_prompt_text.rfind("zetest: Assertion x failed on line 7:", 0), 0u);
    // A long report is kept whole.
    const std::string longAssertion(3000, 'a');
    // Both ends are checked: the 3000 letters followed directly by the line number, and the
    // closing question, which a cut report would lose.
    zeas_assert(longAssertion.c_str(), "zetest", 1, nullptr);
    EXPECT_NE(g_prompt_text.find(longAssertion + " failed on line 1:"), std::string::npos);
    EXPECT_NE(g_prompt_text.find("Continue execution?"), std::string::npos);
    // Removes AnswerYes again, because the prompt function is shared by the whole process.
    zeas_set_prompt(nullptr);
}

TEST(AssertionsDeathTest, AnswerNoEndsTheProcessWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The prompt is set inside the statement, so that AnswerNo is in place only in the child that
    // exits, not in the parent.
    EXPECT_EXIT(
        {
            zeas_set_prompt(AnswerNo);
            zeas_assert("false", "zetest", 1, nullptr);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace

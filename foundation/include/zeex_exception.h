// The exception tree of the suite. Every error of our own code travels as a
// ZEEX_Exception (or a class derived directly from it) thrown by value; its
// status is the id of a numbered message. Some constructors also signal their
// message on the pending-message list (zemm_message.h). ZEEX_CException
// describes a hardware fault (bad memory access, arithmetic fault) for the
// report that is written before the process aborts: faults are never resumed.
// zeas_assert is the interactive assertion report.
#pragma once

#include "zeut_msgids.h"

#include <cstdint>
#include <memory>

class ZEST_String;

// Status of a command that ended well, and of one cancelled by the user.
inline constexpr long ZEEX_SUCCESS = ZEUT_MSG_SUCCESS_TEXT;
inline constexpr long ZEEX_CANCELLED = ZEUT_MSG_CANCELLED;

class ZEEX_Exception {
public:
    // An exception whose status is the message id `status`. Signals nothing.
    ZEEX_Exception(long status = 0) : m_status(status) { }
    ZEEX_Exception(const ZEEX_Exception&) = default;
    ZEEX_Exception& operator=(const ZEEX_Exception&) = default;
    virtual ~ZEEX_Exception() = default;

    long Status() const { return m_status; }

    // The process-wide saved status: how the last command ended. It is
    // ZEEX_SUCCESS when the library is loaded. Command handlers set it to
    // ZEEX_SUCCESS before work starts and to the status they report.
    static long SavedStatus();
    // Stores `status` and returns the previous saved status.
    static long SavedStatus(long status);
    // Nonzero when the saved status is ZEEX_SUCCESS.
    static int Success();
    // Nonzero when the saved status is ZEEX_CANCELLED.
    static int CtrlCAbort();

private:
    long m_status;
};

// Exceptions that carry the status they are given and signal nothing.
class ZEEX_Error : public ZEEX_Exception {
public:
    ZEEX_Error(long status) : ZEEX_Exception(status) { }
};
class ZEEX_Warning : public ZEEX_Exception {
public:
    ZEEX_Warning(long status) : ZEEX_Exception(status) { }
};
class ZEEX_Information : public ZEEX_Exception {
public:
    ZEEX_Information(long status) : ZEEX_Exception(status) { }
};
class ZEEX_FileError : public ZEEX_Exception {
public:
    ZEEX_FileError(long status) : ZEEX_Exception(status) { }
};
class ZEEX_CollectionAborted : public ZEEX_Exception {
public:
    ZEEX_CollectionAborted(long status) : ZEEX_Exception(status) { }
};
class ZEEX_TruncationError : public ZEEX_Exception {
public:
    ZEEX_TruncationError(long status) : ZEEX_Exception(status) { }
};

// Status 0, nothing signalled.
class ZEEX_BoundsError : public ZEEX_Exception {
public:
    ZEEX_BoundsError() : ZEEX_Exception(0) { }
};
class ZEEX_NoTransaction : public ZEEX_Exception {
public:
    ZEEX_NoTransaction() : ZEEX_Exception(0) { }
};

// A failed database call: the status and, when known, the database's own
// return code (kept whole, e.g. 1017).
class ZEEX_DatabaseException : public ZEEX_Exception {
public:
    ZEEX_DatabaseException() : ZEEX_Exception(0) { }
    ZEEX_DatabaseException(long status) : ZEEX_Exception(status) { }
    ZEEX_DatabaseException(long status, unsigned long returnCode)
        : ZEEX_Exception(status), m_returnCode(returnCode), m_hasReturnCode(1)
    { }

    // The database return code; 0 when none was given.
    unsigned long ReturnCode() const { return m_returnCode; }
    // Nonzero when a return code was given.
    int HasReturnCode() const { return m_hasReturnCode; }

private:
    unsigned long m_returnCode = 0;
    int m_hasReturnCode = 0;
};

// Exceptions whose constructor signals their own message (status = id).
class ZEEX_VirtualMemoryError : public ZEEX_Exception {
public:
    ZEEX_VirtualMemoryError();  // 7091
};
class ZEEX_TypeMismatch : public ZEEX_Exception {
public:
    ZEEX_TypeMismatch();  // 7020
};
class ZEEX_IntegerOverflow : public ZEEX_Exception {
public:
    ZEEX_IntegerOverflow();  // 7034
};
class ZEEX_NumberConversion : public ZEEX_Exception {
public:
    ZEEX_NumberConversion();  // 7056
};
class ZEEX_NumberOverflow : public ZEEX_Exception {
public:
    ZEEX_NumberOverflow();  // 7057
};
// Status 7074. Built from a string it signals 7074 with the string as its
// argument; built without one it signals nothing.
class ZEEX_STDangerousOperation : public ZEEX_Exception {
public:
    ZEEX_STDangerousOperation() : ZEEX_Exception(ZEUT_MSG_DANGEROUS_TEXT) { }
    explicit ZEEX_STDangerousOperation(const ZEST_String& s);
};
// Status 7075; signals like ZEEX_STDangerousOperation.
class ZEEX_STInvalidWhileLocked : public ZEEX_Exception {
public:
    ZEEX_STInvalidWhileLocked() : ZEEX_Exception(ZEUT_MSG_TEXT_LOCKED) { }
    explicit ZEEX_STInvalidWhileLocked(const ZEST_String& s);
};
class ZEEX_STBoundsError : public ZEEX_Exception {
public:
    ZEEX_STBoundsError();  // 7076
};
class ZEEX_STMarginBoundsError : public ZEEX_Exception {
public:
    ZEEX_STMarginBoundsError();  // 7077
};
class ZEEX_STUnbalancedQuotes : public ZEEX_Exception {
public:
    ZEEX_STUnbalancedQuotes();  // 7078
};
class ZEEX_BFVirtualMemoryError : public ZEEX_Exception {
public:
    ZEEX_BFVirtualMemoryError();  // 7079
};
class ZEEX_BFInvalidWhileLocked : public ZEEX_Exception {
public:
    ZEEX_BFInvalidWhileLocked();  // 7080
};
class ZEEX_BFInvalidWhileUnlocked : public ZEEX_Exception {
public:
    ZEEX_BFInvalidWhileUnlocked();  // 7081
};
class ZEEX_BFTruncationError : public ZEEX_Exception {
public:
    ZEEX_BFTruncationError();  // 7082
};

// A hardware fault, described with the fault codes the message texts are
// keyed by (0xC0000005 access violation, 0xC0000094 integer divide by zero,
// ...). Not derived from ZEEX_Exception. On Linux a fault cannot be resumed:
// the translator (installed by InstallTranslator) builds the description,
// writes it to the standard error stream and aborts the process.
class ZEEX_CException {
public:
    // Fault codes.
    static constexpr unsigned int kMisalignment = 0x80000002u;
    static constexpr unsigned int kBreakpoint = 0x80000003u;
    static constexpr unsigned int kSingleStep = 0x80000004u;
    static constexpr unsigned int kAccessViolation = 0xC0000005u;
    static constexpr unsigned int kInPageError = 0xC0000006u;
    static constexpr unsigned int kIllegalInstruction = 0xC000001Du;
    static constexpr unsigned int kArrayBounds = 0xC000008Cu;
    static constexpr unsigned int kFloatDivideByZero = 0xC000008Eu;
    static constexpr unsigned int kFloatInexact = 0xC000008Fu;
    static constexpr unsigned int kFloatInvalid = 0xC0000090u;
    static constexpr unsigned int kFloatOverflow = 0xC0000091u;
    static constexpr unsigned int kFloatUnderflow = 0xC0000093u;
    static constexpr unsigned int kIntDivideByZero = 0xC0000094u;
    static constexpr unsigned int kIntOverflow = 0xC0000095u;
    static constexpr unsigned int kPrivileged = 0xC0000096u;
    static constexpr unsigned int kStackOverflow = 0xC00000FDu;

    // Code 0 (or `code`), no text, access flag and address 0.
    ZEEX_CException();
    explicit ZEEX_CException(unsigned int code);
    // Copies code, flag and address; the copy builds its own text.
    ZEEX_CException(const ZEEX_CException& other);
    ZEEX_CException& operator=(const ZEEX_CException& other);
    ~ZEEX_CException();

    unsigned int ExceptionCode() const { return m_code; }
    // Nonzero when the faulting access was a write.
    int AccvioWrite() const { return m_accvioFlag; }
    // 1 when the faulting access was a read (the flag is 0).
    int AccvioRead() const { return m_accvioFlag == 0 ? 1 : 0; }
    std::uintptr_t AccvioAddress() const { return m_accvioAddress; }
    void AccvioFlag(int flag);
    void AccvioAddress(std::uintptr_t address);

    // The description: the numbered message chosen by the code (the access
    // violation with its address as "0x%08x"). Built on first use; valid as
    // long as the exception.
    const ZEST_String& Message() const;
    // Id of the message Message() formats for this code and flag.
    long MessageId() const;

    // Builds the description of a signal from the signal number, its
    // siginfo_t and ucontext_t (both may be null): SIGSEGV gives an access
    // violation with the faulting address and, where the processor says so,
    // the write flag; SIGBUS, SIGFPE and SIGILL map to their codes.
    static ZEEX_CException FromSignal(int signal, const void* info, const void* context);

    // The signal handler: builds the description with FromSignal, writes
    // "<program>: <text>" to the standard error stream with async-safe calls
    // only and aborts. It never returns.
    [[noreturn]] static void Translator(int signal, void* info, void* context);

    // Installs Translator for SIGSEGV, SIGBUS, SIGFPE and SIGILL on an
    // alternate stack of the calling thread (so that a stack overflow is
    // reported too). `program` names the process in the report (null: the
    // process name). Loads the message texts the report needs beforehand.
    // Safe to call again (from another thread, for its alternate stack).
    static void InstallTranslator(const char* program = nullptr);
    // The action running, named in the report as "<program>: <context>:
    // <text>" (copied, cut to 255 bytes; null or empty: none).
    static void Context(const char* text);
    // A file the report is also appended to (the program's start log):
    // opened for appending now (never through a symbolic link), kept open
    // until replaced; null or empty: the standard error stream only.
    // Answers false when it cannot be opened.
    static bool ReportFile(const char* path);

private:
    unsigned int m_code;
    int m_accvioFlag;
    std::uintptr_t m_accvioAddress;
    mutable std::unique_ptr<ZEST_String> m_message;
};

// Answers the assertion report's question: receives the report text and the
// caption and returns nonzero for "continue". The GUI installs a dialog.
using zeas_prompt_fn = int (*)(const char* text, const char* caption);

// Installs the assertion prompt; null restores the default (the report on
// the standard error stream and a yes/no question on the terminal; without a
// terminal the answer is no). Returns the previous prompt.
zeas_prompt_fn zeas_set_prompt(zeas_prompt_fn prompt);

// The assertion report: reads the last system error number first, builds
// "<program>: Assertion <assertion>[ from <file>] failed on line <line>:" with
// the error number and its description, asks the prompt "Continue
// execution?" (caption "Assertion Failure"); the answer no ends the process
// with exit status 1, yes returns. `file` may be null. The text has no length
// limit.
void zeas_assert(const char* assertion, const char* program, unsigned long line, const char* file);

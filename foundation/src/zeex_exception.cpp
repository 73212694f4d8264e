// The exception tree: the saved status, the constructors that signal their
// message, the description and reporting of hardware faults, and the
// assertion report.
#include "zeex_exception.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zeex_signal.h"
#include "zemm_message.h"
#include "zest_string.h"
#include "zetx_catalogue.h"
#include "zeut_msgids.h"

// ------------------------------------------------------------ saved status

namespace {
// One value for the whole process, shared by its threads without a lock.
long g_saved_status = ZEEX_SUCCESS;

}  // namespace

long ZEEX_Exception::SavedStatus()
{
    return g_saved_status;
}

// Returns the status it replaces, so a caller can put it back afterwards.
long ZEEX_Exception::SavedStatus(long status)
{
    const long previous = g_saved_status;
    g_saved_status = status;
    return previous;
}

int ZEEX_Exception::Success()
{
    return g_saved_status == ZEEX_SUCCESS ? 1 : 0;
}

// A status that is neither success nor cancelled gives 0 both here and from Success.
int ZEEX_Exception::CtrlCAbort()
{
    return g_saved_status == ZEEX_CANCELLED ? 1 : 0;
}

// ---------------------------------------------- constructors that signal

ZEEX_VirtualMemoryError::ZEEX_VirtualMemoryError() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_NO_MEMORY)) { }
// In these constructors InitSignal runs while the base class is being initialised, so the message
// is signalled before the exception object is complete, and its result is what the base receives.
ZEEX_TypeMismatch::ZEEX_TypeMismatch() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_TYPE_MISMATCH)) { }
ZEEX_IntegerOverflow::ZEEX_IntegerOverflow() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_INTEGER_OVERFLOW)) { }
ZEEX_NumberConversion::ZEEX_NumberConversion()
    : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_NUMBER_CONVERSION)) { }
ZEEX_NumberOverflow::ZEEX_NumberOverflow() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_NUMBER_OVERFLOW)) { }
ZEEX_STBoundsError::ZEEX_STBoundsError() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_TEXT_BOUNDS)) { }
ZEEX_STMarginBoundsError::ZEEX_STMarginBoundsError() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_MARGIN_BOUNDS))
{ }
ZEEX_STUnbalancedQuotes::ZEEX_STUnbalancedQuotes()
    : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_UNBALANCED_QUOTES))
{ }
ZEEX_BFVirtualMemoryError::ZEEX_BFVirtualMemoryError()
    : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_BUFFER_NO_MEMORY))
{ }
ZEEX_BFInvalidWhileLocked::ZEEX_BFInvalidWhileLocked()
    : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_BUFFER_LOCKED))
{ }
ZEEX_BFInvalidWhileUnlocked::ZEEX_BFInvalidWhileUnlocked()
    : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_BUFFER_UNLOCKED))
{ }
ZEEX_BFTruncationError::ZEEX_BFTruncationError() : ZEEX_Exception(ZEMM_Message::InitSignal(ZEUT_MSG_BUFFER_TRUNCATED))
{ }

// The message takes a text as its argument, so the base gets the number directly and the signal
// follows in the body.
ZEEX_STDangerousOperation::ZEEX_STDangerousOperation(const ZEST_String& s) : ZEEX_Exception(ZEUT_MSG_DANGEROUS_TEXT)
{
    zemm_signal(ZEUT_MSG_DANGEROUS_TEXT, s);
}

ZEEX_STInvalidWhileLocked::ZEEX_STInvalidWhileLocked(const ZEST_String& s) : ZEEX_Exception(ZEUT_MSG_TEXT_LOCKED)
{
    zemm_signal(ZEUT_MSG_TEXT_LOCKED, s);
}

// ---------------------------------------------------------- hardware faults

ZEEX_CException::ZEEX_CException() : ZEEX_CException(0u) { }

// A code of 0 is not a known fault: MessageId then gives 7118, and Message shows the code itself.
ZEEX_CException::ZEEX_CException(unsigned int code) : m_code(code), m_accvioFlag(0), m_accvioAddress(0) { }

// The cached text is not copied; the copy builds its own when Message is first called.
ZEEX_CException::ZEEX_CException(const ZEEX_CException& other)
    : m_code(other.m_code), m_accvioFlag(other.m_accvioFlag), m_accvioAddress(other.m_accvioAddress)
{ }

ZEEX_CException& ZEEX_CException::operator=(const ZEEX_CException& other)
{
    if (&other != this) {
        m_code = other.m_code;
        m_accvioFlag = other.m_accvioFlag;
        m_accvioAddress = other.m_accvioAddress;
        // The cached text belongs to the old values, so it is dropped and the next Message call
        // formats it again. The setters below do the same, which ends the life of a reference
        // returned earlier.
        m_message.reset();
    }
    return *this;
}

ZEEX_CException::~ZEEX_CException() = default;

void ZEEX_CException::AccvioFlag(int flag)
{
    m_accvioFlag = flag;
    m_message.reset();
}

void ZEEX_CException::AccvioAddress(std::uintptr_t address)
{
    m_accvioAddress = address;
    m_message.reset();
}

// Translator uses the result as an index into g_fault_texts, so each number returned must lie
// between ZEUT_MSG_FAULT_FIRST and ZEUT_MSG_FAULT_UNKNOWN.
long ZEEX_CException::MessageId() const
{
    switch (m_code) {
    case kMisalignment: return 7101;
    case kBreakpoint: return 7100;
    case kSingleStep: return 7116;
    // The flag tells a write (7098) from other accesses (7097).
    case kAccessViolation: return m_accvioFlag ? 7098 : 7097;
    case kInPageError: return 7110;
    case kIllegalInstruction: return 7109;
    case 0xC0000025u: return 7114;  // non-continuable exception
    case 0xC0000026u: return 7113;  // invalid disposition
    case kArrayBounds: return 7099;
    case 0xC000008Du: return 7102;  // denormal floating-point operand
    case kFloatDivideByZero: return 7103;
    case kFloatInexact: return 7104;
    case kFloatInvalid: return 7105;
    case kFloatOverflow: return 7106;
    case 0xC0000092u: return 7107;  // floating-point stack check
    case kFloatUnderflow: return 7108;
    case kIntDivideByZero: return 7111;
    case kIntOverflow: return 7112;
    case kPrivileged: return 7115;
    case kStackOverflow: return 7117;
    default: return 7118;
    }
}

// Formats the text on the first call and keeps it. This needs the heap and the catalogue, so
// Translator does not use it.
const ZEST_String& ZEEX_CException::Message() const
{
    if (!m_message) {
        auto text = std::make_unique<ZEST_String>();
        const long id = MessageId();
        if (m_code == kAccessViolation)
            text->Format(id, ZEST_Arg(static_cast<unsigned long>(m_accvioAddress), "0x%08lx"));
        else if (id == 7118)
            text->Format(id, ZEST_Arg(static_cast<unsigned long>(m_code), "0x%08lx"));
        else
            text->Format(id);
        m_message = std::move(text);
    }
    return *m_message;
}

namespace {

// Bounds of the stack of the thread that installed the translator, so that
// a fault just below it reads as a stack overflow.
thread_local std::uintptr_t t_stack_low = 0;
// Both bounds stay 0 in a thread that has not run InstallTranslator; a stack overflow there reads
// as an access violation.
thread_local std::uintptr_t t_stack_high = 0;
thread_local void* t_alt_stack = nullptr;

// How far below the lowest stack address a fault still counts as an overflow, since a large frame
// can step past the first page.
constexpr std::size_t kGuardReach = 64 * 1024;

}  // namespace

// Turns a POSIX signal into a fault code. The info and context may be null; address and flag then
// stay 0. A signal without a case keeps code 0 and is reported as unknown.
ZEEX_CException ZEEX_CException::FromSignal(int signal, const void* info, const void* context)
{
    const auto* si = static_cast<const siginfo_t*>(info);
    const int code = si ? si->si_code : 0;
    const auto address = si ? reinterpret_cast<std::uintptr_t>(si->si_addr) : 0;
    ZEEX_CException e;
    switch (signal) {
    case SIGSEGV:
        // With the stack starting at 0x7f0000100000, addresses from 0x7f00000f0000 up to but not
        // including 0x7f0000101000 count as an overflow. The reach is added to the address rather
        // than taken from the bound, so a small bound cannot wrap around.
        if (t_stack_low != 0 && address < t_stack_high && address + kGuardReach >= t_stack_low &&
            address < t_stack_low + 4096) {
            e.m_code = kStackOverflow;
            break;
        }
        e.m_code = kAccessViolation;
        e.m_accvioAddress = address;
#if defined(__x86_64__)
        if (context) {
            const auto* uc = static_cast<const ucontext_t*>(context);
            // Bit value 2 in the x86-64 page-fault error code is set for a write. On other
            // processors the flag stays 0.
            e.m_accvioFlag = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
        }
#else
        (void)context;
#endif
        break;
    case SIGBUS: e.m_code = code == BUS_ADRALN ? kMisalignment : kInPageError; break;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: e.m_code = kIntDivideByZero; break;
        case FPE_INTOVF: e.m_code = kIntOverflow; break;
        case FPE_FLTDIV: e.m_code = kFloatDivideByZero; break;
        case FPE_FLTOVF: e.m_code = kFloatOverflow; break;
        case FPE_FLTUND: e.m_code = kFloatUnderflow; break;
        case FPE_FLTRES: e.m_code = kFloatInexact; break;
        case FPE_FLTINV: e.m_code = kFloatInvalid; break;
        // Despite its prefix this code means a subscript out of range, hence the array fault.
        case FPE_FLTSUB: e.m_code = kArrayBounds; break;
        default: e.m_code = kFloatInvalid; break;
        }
        break;
    case SIGILL: e.m_code = (code == ILL_PRVOPC || code == ILL_PRVREG) ? kPrivileged : kIllegalInstruction; break;
    case SIGTRAP: e.m_code = code == TRAP_TRACE ? kSingleStep : kBreakpoint; break;
    default: break;
    }
    return e;
}

namespace {

// The report texts, copied at installation so that the signal handler needs
// neither the heap nor the catalogue.
char g_fault_texts[ZEUT_MSG_FAULT_UNKNOWN - ZEUT_MSG_FAULT_FIRST + 1][160];
char g_program[64];
// The running action's name and the extra report file (see Context and
// ReportFile); read by the signal handler.
char g_context[256];
// Either -1 or a descriptor owned by ReportFile.
volatile int g_report_fd = -1;

// Cuts the text to fit and always ends it: a 64-byte target takes 63 characters. A null source
// gives an empty text; the size must be at least 1.
void CopyText(char* to, std::size_t size, const char* from)
{
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

// Uses write directly, because the stdio functions may not be called from a signal handler.
void PutTextTo(int fd, const char* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    while (n > 0) {
        // write may take only part of the text, so the rest is tried again. On an error the text
        // is given up, as the handler has no way to report it.
        const ssize_t w = write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

// To the standard error stream and the report file.
void PutText(const char* text)
{
    PutTextTo(STDERR_FILENO, text);
    // Read once, so the test and the use see the same descriptor.
    const int fd = g_report_fd;
    if (fd >= 0)
        PutTextTo(fd, text);
}

void PutHex(std::uintptr_t value)
{
    // Room for the prefix, two digits for each byte and the end mark. The digits are filled in
    // from the end.
    char digits[2 + 2 * sizeof value + 1];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    int count = 0;
    do {
        *--p = "0123456789abcdef"[value & 0xF];
        value >>= 4;
        // Pads to at least eight digits, as the format in Message does: 0x1f is written as
        // 0x0000001f.
        ++count;
    } while (value != 0 || count < 8);
    *--p = 'x';
    *--p = '0';
    PutText(p);
}

}  // namespace

// Runs inside the signal handler and does not return. It must keep to write and the tables filled
// by InstallTranslator; a call that allocates or takes a lock could hang on a lock held by the
// interrupted code.
void ZEEX_CException::Translator(int signal, void* info, void* context)
{
    const ZEEX_CException e = FromSignal(signal, info, context);
    const long id = e.MessageId();
    PutText(g_program[0] ? g_program : "program");
    PutText(": ");
    if (g_context[0]) {
        PutText(g_context);
        PutText(": ");
    }
    const char* text = g_fault_texts[id - ZEUT_MSG_FAULT_FIRST];
    // Empty when the texts have not been installed or the catalogue had none for this number.
    if (!text[0])
        text = "Hardware fault %1.";
    // Message shows the code for unknown faults only; here it goes with each fault other than an
    // access violation, and is printed only where the text holds %1.
    const std::uintptr_t argument =
        e.m_code == kAccessViolation ? e.m_accvioAddress : static_cast<std::uintptr_t>(e.m_code);
    char one[2] = {0, 0};
    // Expands the text without a buffer: %1 becomes the argument, any other numbered place is
    // dropped, and a doubled percent sign prints once. "Hardware fault %1." with code 0 gives
    // "Hardware fault 0x00000000."
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == '1') {
            PutHex(argument);
            ++p;
        } else if (p[0] == '%' && p[1] >= '0' && p[1] <= '9') {
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            PutText("%");
            ++p;
        } else {
            one[0] = *p;
            PutText(one);
        }
    }
    PutText("\n");
    // Never resume after a fault: the process state is not to be trusted.
    ::signal(SIGABRT, SIG_DFL);
    // With the default action restored above, this ends the process without running a handler set
    // elsewhere for SIGABRT.
    abort();
}

namespace {

// Gives Translator, which takes untyped pointers, the signature that sigaction requires.
void Handler(int signal, siginfo_t* info, void* context)
{
    ZEEX_CException::Translator(signal, info, context);
}

}  // namespace

// The text is copied, up to 255 characters, so the caller's buffer may go away. Null or an empty
// text removes the action's name from the report.
void ZEEX_CException::Context(const char* text)
{
    CopyText(g_context, sizeof g_context, text);
}

bool ZEEX_CException::ReportFile(const char* path)
{
    const int old = g_report_fd;
    // Withdrawn before the close, so that a fault in between does not write to a closed
    // descriptor.
    g_report_fd = -1;
    if (old >= 0)
        close(old);
    // Without a path the call only ends reporting to the previous file, and that counts as
    // success.
    if (path == nullptr || *path == '\0')
        return true;
    // Never through a symbolic link: the start log is written into the
    // file of its name only.
    const int fd = open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The file must already exist, because O_CREAT is not given. After a failure there is no
    // report file at all, as the former one is closed by then.
    if (fd < 0)
        return false;
    g_report_fd = fd;
    return true;
}

// The texts and signal handlers serve the whole process, but the stack bounds and the alternate
// stack belong to the calling thread. A repeated call refreshes the texts and keeps that thread's
// alternate stack.
void ZEEX_CException::InstallTranslator(const char* program)
{
    const char* name = program ? program : program_invocation_short_name;
    CopyText(g_program, sizeof g_program, name);
    for (long id = ZEUT_MSG_FAULT_FIRST; id <= ZEUT_MSG_FAULT_UNKNOWN; ++id)
        CopyText(g_fault_texts[id - ZEUT_MSG_FAULT_FIRST], sizeof g_fault_texts[0], ZETX_Catalogue::Text(id));

    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0) {
            // pthread_attr_getstack gives the lowest address, so the top is found by adding the
            // size.
            t_stack_low = reinterpret_cast<std::uintptr_t>(base);
            t_stack_high = t_stack_low + size;
        }
        pthread_attr_destroy(&attr);
    }
    // After a stack overflow the ordinary stack has no room for the handler, so it runs on this
    // one. The memory must stay allocated while the thread can fault. If malloc fails, the
    // handlers are still installed but use the ordinary stack.
    if (!t_alt_stack) {
        const std::size_t size = 64 * 1024;
        t_alt_stack = std::malloc(size);
        if (t_alt_stack) {
            stack_t ss{};
            ss.ss_sp = t_alt_stack;
            ss.ss_size = size;
            sigaltstack(&ss, nullptr);
        }
    }
    struct sigaction sa { };
    sa.sa_sigaction = Handler;
    // SA_SIGINFO delivers the fault address, SA_ONSTACK selects the alternate stack, and
    // SA_RESETHAND restores the default action, so the same fault inside the handler ends the
    // process instead of starting the report again.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(sig, &sa, nullptr);
}

// --------------------------------------------------------------- assertions

namespace {

int DefaultPrompt(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s%s\n%s ", isatty(STDERR_FILENO) ? "\a" : "", caption, text);
    // With no terminal to answer, the reply is no, and zeas_assert then ends the program instead
    // of waiting for input.
    if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "no\n");
        return 0;
    }
    std::fprintf(stderr, "[y/n] ");
    char answer[16] = {0};
    // End of input also counts as no.
    if (!std::fgets(answer, sizeof answer, stdin))
        return 0;
    return answer[0] == 'y' || answer[0] == 'Y';
}

zeas_prompt_fn g_prompt = DefaultPrompt;

}  // namespace

// Null brings back the default prompt. The former function is returned so that a caller can
// restore it.
zeas_prompt_fn zeas_set_prompt(zeas_prompt_fn prompt)
{
    const zeas_prompt_fn previous = g_prompt;
    g_prompt = prompt ? prompt : DefaultPrompt;
    return previous;
}

void zeas_assert(const char* assertion, const char* program, unsigned long line, const char* file)
{
    // Saved first, because building the text below may change errno.
    const int error = errno;
    std::string text = program ? program : "";
    text += ": Assertion ";
    text += assertion ? assertion : "";
    if (file) {
        text += " from ";
        text += file;
    }
    text += " failed on line " + std::to_string(line) + ":\n Last system error number: " + std::to_string(error) + " (";
    text += std::strerror(error);
    text += ")\n\nContinue execution?";
    // A nonzero answer returns to the code after the failed assertion. Otherwise exit runs the
    // registered exit handlers and the destructors of static objects.
    if (!g_prompt(text.c_str(), "Assertion Failure"))
        std::exit(1);
}

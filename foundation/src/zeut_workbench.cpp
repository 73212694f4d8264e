// The workbench: start-up, the cancel protocol with its interrupt handler,
// progress and refresh, exit callbacks, registered products and language
// resource libraries.
#include "zeut_workbench.h"
#include "zeut_refresh_due.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "zeex_exception.h"
#include "zefl_file.h"
#include "zemm_message.h"
#include "zeli_list.h"
#include "zenl_context.h"
#include "zetx_catalogue.h"
#include "zeut_msgids.h"
#include "zeut_settings.h"

namespace {

// Start-log messages.
// Start-up failed.
// Resource libraries.

const char kDefaultLanguage[] = "US";

// The environment, made at the first use. (Env() inline: the rule
// interpreter refreshes twice on every rule call.)
wb_env_struct* g_env = nullptr;

[[gnu::noinline, gnu::cold]] wb_env_struct& Make_env()
{
    static wb_env_struct* env = new wb_env_struct;
    g_env = env;
    return *env;
}

inline wb_env_struct& Env()
{
    return g_env ? *g_env : Make_env();
}

int g_product_count = 0;
zeut_callback_fn g_ctrlc_callbacks[ZEUT_MAX_CTRLC_CALLBACKS];
int g_ctrlc_count = 0;
zeut_callback_fn g_exit_callbacks[ZEUT_MAX_EXIT_CALLBACKS];
int g_exit_count = 0;
volatile sig_atomic_t g_disable_count = 0;
volatile sig_atomic_t g_interrupt = 0;
// Set with g_interrupt while cancel is enabled: an interrupt that nobody has
// turned into the cancel flag yet. The database call interface watches it,
// so a long statement stops at once instead of at the next poll.
volatile sig_atomic_t g_stop_statement = 0;
bool g_exit_registered = false;

// The bits of zeut_refresh_due.
constexpr int kDueRefresh = 1;  // the refresh callback would run
constexpr int kDueCancel = 2;  // cancel flag set, cancel enabled
constexpr int kDueInterrupt = 4;  // g_stop_statement's twin

[[gnu::always_inline]] inline void Due(int bit, bool on)
{
    if (on)
        zeut_refresh_due.fetch_or(bit);
    else
        zeut_refresh_due.fetch_and(~bit);
}

// The refresh and cancel bits anew from their inputs (the interrupt bit is
// the handler's and the delivery's).
void Update_due()
{
    const wb_env_struct& env = Env();
    Due(kDueRefresh, env.progress_count > 0 && env.refresh != nullptr);
    Due(kDueCancel, env.cancel_flag != 0 && g_disable_count == 0);
}

ZEST_String& LibraryDirectory()
{
    static ZEST_String* dir = new ZEST_String();
    return *dir;
}

// Runs a pending interrupt's effect while cancel is not disabled.
[[gnu::always_inline]] inline void DeliverInterrupt()
{
    if (g_interrupt != 0 && g_disable_count == 0) {
        // The bit goes first: an interrupt that comes in between sets it again.
        Due(kDueInterrupt, false);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_interrupt = 0;
        g_stop_statement = 0;
        zeut_set_ctrl_c();
    }
}

// Throws ZEEX_Warning 7011 when the user has cancelled and cancel is not
// disabled. The flag stays set for the caller that reports it.
[[gnu::always_inline]] inline void CancelCheck()
{
    DeliverInterrupt();
    if (g_disable_count == 0 && Env().cancel_flag != 0)
        throw ZEEX_Warning(ZEEX_CANCELLED);
}

extern "C" void OnInterrupt(int)
{
    g_interrupt = 1;
    if (g_disable_count == 0) {
        g_stop_statement = 1;
        Due(kDueInterrupt, true);
    }
}

// Thrown when memory runs out: a numbered exception of the suite that
// standard code also recognises as an allocation failure.
class OutOfMemory : public ZEEX_VirtualMemoryError, public std::bad_alloc { };

void OnOutOfMemory()
{
    static thread_local bool inside = false;
    if (inside)
        throw std::bad_alloc();
    inside = true;
    struct Leave {
        ~Leave() { inside = false; }
    } leave;
    throw OutOfMemory();
}

void DeleteProducts()
{
    wb_env_struct& env = Env();
    for (zeut_product*& p : env.products) {
        delete p;
        p = nullptr;
    }
    g_product_count = 0;
}

extern "C" void AtExit()
{
    for (int i = 0; i < g_exit_count; ++i)
        g_exit_callbacks[i]();
    DeleteProducts();
}

// The services the message stack's dumps use.
void InstallMessageServices()
{
    ZEMM_Services s;
    s.refresh = [] { zeut_refresh(); };
    s.cancelled = [] { return static_cast<int>(zeut_ctrl_c_pressed()); };
    s.clear_cancel = [] { zeut_clear_ctrl_c(); };
    s.progress = [](long id) { zeut_wip_message(id); };
    s.print_error = [](const char* line) { zefl_print_error("%1\n", ZEST_Arg(line)); };
    ZEMM_Message::SetServices(s);
}

// Writes the text of message id (with one argument) and a line end to the
// log, literally.
void LogLine(FILE* log, long id, const ZEST_Arg& arg = ZEST_Arg())
{
    ZEST_String text;
    text.Format(id, arg);
    std::fwrite(text.Text(), 1, text.DataSize(), log);
    std::fputc('\n', log);
}

int DefaultMessageBox(const ZEST_String& text, int ask)
{
    std::fprintf(stderr, "%s\n", text.Text());
    if (ask == 0)
        return 1;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO))
        return 1;
    std::fprintf(stderr, "[OK/cancel] ");
    std::fflush(stderr);
    char answer[32];
    if (std::fgets(answer, sizeof answer, stdin) == nullptr)
        return 0;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    return c == 'C' || c == 'N' ? 0 : 1;
}

zeut_message_box_fn g_message_box = DefaultMessageBox;

// The directory that holds this library, ending in "/".
std::string OwnDirectory()
{
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(&zeut_load_resource_dll), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    // The real directory: a library found through a relative or linked path
    // still names an absolute directory.
    char* real = ::realpath(info.dli_fname, nullptr);
    if (real == nullptr)
        return std::string();
    std::string path(real);
    std::free(real);
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A resource library's language: two ASCII letters, either case.
bool ResourceLanguage(std::string_view symbol)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return symbol.size() == 2 && letter(symbol[0]) && letter(symbol[1]);
}

bool PlainLibraryName(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

}  // namespace

std::atomic<int> zeut_refresh_due{0};

// ---- Start-up and products.

namespace {

// A cache-size setting as an integer: 0 when it is missing or not a number
// (its message stays pending, so the next message dump shows it).
long Cache_setting(const char* name)
{
    long value = 0;
    try {
        zeut_getenv(ZEST_String(name), &value);
    } catch (const ZEEX_Exception&) {
        return 0;
    }
    return value;
}

// Opens the start log for writing from its start: never through a link (a
// symbolic link at its name, or a file with another name as well, would
// have another file written) and never another user's file; the file is
// its owner's alone. Null with the reason in *refused.
FILE* OpenStartLog(const char* path, std::string* refused)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        // A symbolic link at the name, or a FIFO nobody reads.
        if (e == ELOOP || e == ENXIO) {
            ZEST_String reason;
            reason.Format(ZEUT_MSG_LOG_NOT_OWN_FILE);
            *refused = reason.Text();
        } else {
            *refused = std::strerror(e);
        }
        return nullptr;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        ZEST_String reason;
        reason.Format(ZEUT_MSG_LOG_NOT_OWN_FILE);
        *refused = reason.Text();
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0 ||
        ::fchmod(fd, 0600) != 0) {
        *refused = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        *refused = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace

void zeut_apply_settings()
{
    ZEST_String::SetCacheSize(Cache_setting("string_cache_size"));
    ZELI_List::SetCacheSize(static_cast<int32_t>(Cache_setting("list_cache_size")));
    std::string language = "us";
    try {
        language = ZENLSContext::LanguageSymbol();
    } catch (const ZENLX_NLSError&) {
        // A language setting that is no symbol: the shipped language.
    } catch (const ZEEX_Exception&) {
        // The setting cannot be read: the shipped language.
    }
    ZETX_Catalogue::LoadForLanguage(language.c_str());
}

void zeut_init_workbench(const ZEST_String& name, zeut_error_fn error)
{
    zeut_apply_settings();
    wb_env_struct& env = Env();
    env.product_key.Format("%1%2", ZEST_Arg(name), ZEST_Arg("1.2.0"));
    zeut_set_product_subkey(env.product_key);

    ZEST_String logName;
    zeut_getenv(ZEST_String("startlog"), logName);
    if (logName.IsEmpty())
        logName = "zestart.log";
    std::string refused;
    std::unique_ptr<FILE, int (*)(FILE*)> log(OpenStartLog(logName.Text(), &refused), std::fclose);
    if (!log) {
        ZEST_String text;
        text.Format(ZEUT_MSG_LOG_CANNOT_OPEN, ZEST_Arg(logName));
        text += ": ";
        text += refused.c_str();
        text += "\n";
        if (error != nullptr)
            error(text);
        else
            std::fwrite(text.Text(), 1, text.DataSize(), stderr);
        std::exit(1);
    }

    LogLine(log.get(), ZEUT_MSG_LOG_RULE);
    LogLine(log.get(), ZEUT_MSG_LOG_TITLE);
    LogLine(log.get(), ZEUT_MSG_LOG_RULE);
    std::fputc('\n', log.get());
    char host[256] = {};
    ZEST_String computer;
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
        computer = host;
    else
        computer.Format(ZEUT_MSG_UNKNOWN_COMPUTER);
    LogLine(log.get(), ZEUT_MSG_LOG_COMPUTER, ZEST_Arg(computer));
    LogLine(log.get(), ZEUT_MSG_LOG_STARTING);

    try {
        env.reserved1 = 0;
        env.reserved2 = 0;
        env.cancel_flag = 0;
        env.progress_count = 0;
        env.progress = nullptr;
        env.refresh = nullptr;
        DeleteProducts();
        Due(kDueInterrupt, false);
        g_interrupt = 0;
        g_stop_statement = 0;
        Update_due();

        zeut_getenv(ZEST_String("debug_flags"), env.debug_flags);
        LogLine(log.get(), ZEUT_MSG_LOG_DEBUG_FLAGS);

        ZEST_String& dir = LibraryDirectory();
        zeut_getpath(ZEST_String("cvnqel_zelib"), dir);
        if (dir.IsEmpty()) {
            LogLine(log.get(), ZEUT_MSG_LOG_NO_LIBRARY);
            throw ZEEX_Error(ZEUT_MSG_STARTUP_FAILED);
        }
        LogLine(log.get(), ZEUT_MSG_LOG_LIBRARY, ZEST_Arg(dir));

        std::set_new_handler(OnOutOfMemory);
        if (!g_exit_registered) {
            std::atexit(AtExit);
            g_exit_registered = true;
        }
        zeut_install_interrupt_handler();
        InstallMessageServices();
        LogLine(log.get(), ZEUT_MSG_LOG_HANDLERS);

        zeut_register_product(ZEST_String("Corvan Tunivar"), ZEST_String("1.2.0"), ZEST_String("ZE"));
        LogLine(log.get(), ZEUT_MSG_LOG_DONE);
    } catch (const ZEEX_Exception&) {
        LogLine(log.get(), ZEUT_MSG_LOG_FAILED);
        for (long i = 0; i < ZEMM_Message::Count(); ++i) {
            const ZEST_String& text = ZEMM_Message::Pending(i)->Message();
            std::fwrite(text.Text(), 1, text.DataSize(), log.get());
            std::fputc('\n', log.get());
        }
        LogLine(log.get(), ZEUT_MSG_LOG_FAILED_END);
        throw ZEEX_Error(ZEUT_MSG_STARTUP_FAILED);
    }
}

void zeut_register_product(const ZEST_String& display, const ZEST_String& version, const ZEST_String& code)
{
    if (g_product_count >= ZEUT_MAX_PRODUCTS)
        return;
    auto* p = new zeut_product;
    p->bit = 1u << g_product_count;
    p->display = display;
    p->version = version;
    p->code = code;
    Env().products[g_product_count++] = p;
}

int32_t zeut_installed(const ZEST_String& code)
{
    for (const zeut_product* p : Env().products) {
        if (p != nullptr && p->code.View() == code.View())
            return 1;
    }
    return 0;
}

const zeut_product* zeut_last_product()
{
    return g_product_count > 0 ? Env().products[g_product_count - 1] : nullptr;
}

wb_env_struct* zeut_get_environment()
{
    return &Env();
}

void zeut_set_environment(const wb_env_struct* env)
{
    if (env == nullptr || env == &Env())
        return;
    wb_env_struct& own = Env();
    own.reserved1 = env->reserved1;
    own.progress_count = env->progress_count;
    own.cancel_flag = env->cancel_flag;
    own.reserved2 = env->reserved2;
    own.progress = env->progress;
    own.refresh = env->refresh;
    Update_due();
    // Records the new block does not hold are no longer reachable.
    for (zeut_product* p : own.products) {
        if (p != nullptr && std::find(std::begin(env->products), std::end(env->products), p) == std::end(env->products))
            delete p;
    }
    g_product_count = 0;
    for (int i = 0; i < ZEUT_MAX_PRODUCTS; ++i) {
        own.products[i] = env->products[i];
        if (own.products[i] != nullptr)
            g_product_count = i + 1;
    }
    own.debug_flags = env->debug_flags;
    own.product_key = env->product_key;
}

void zeut_register_exit(zeut_callback_fn callback)
{
    if (callback != nullptr && g_exit_count < ZEUT_MAX_EXIT_CALLBACKS)
        g_exit_callbacks[g_exit_count++] = callback;
}

void zeut_set_debug_flags(const ZEST_String& flags)
{
    Env().debug_flags = flags;
}

int32_t zeut_debug_flag_is_set(char letter)
{
    return letter != '\0' && Env().debug_flags.View().find(letter) != std::string_view::npos ? 1 : 0;
}

const ZEST_String& zeut_library_directory()
{
    return LibraryDirectory();
}

// ---- Cancel.

int32_t zeut_ctrl_c_pressed()
{
    DeliverInterrupt();
    return Env().cancel_flag;
}

void zeut_clear_ctrl_c()
{
    Env().cancel_flag = 0;
    Update_due();
}

void zeut_set_ctrl_c()
{
    if (g_ctrlc_count > 0)
        g_ctrlc_callbacks[g_ctrlc_count - 1]();
    Env().cancel_flag = 1;
    Update_due();
}

void zeut_set_ctrlc_callback(zeut_callback_fn callback)
{
    if (g_ctrlc_count < ZEUT_MAX_CTRLC_CALLBACKS)
        g_ctrlc_callbacks[g_ctrlc_count++] = callback;
}

void zeut_restore_ctrlc_callback()
{
    if (g_ctrlc_count > 0)
        --g_ctrlc_count;
}

void zeut_disable_ctrl_c()
{
    g_disable_count = g_disable_count + 1;
    g_stop_statement = 0;  // a pending interrupt waits for the enable
    Due(kDueInterrupt, false);
    Update_due();
}

void zeut_enable_ctrl_c()
{
    if (g_disable_count > 0)
        g_disable_count = g_disable_count - 1;
    if (g_disable_count == 0 && g_interrupt != 0) {
        g_stop_statement = 1;
        Due(kDueInterrupt, true);
    }
    Update_due();
}

const volatile sig_atomic_t* zeut_statement_stop_flag()
{
    return &g_stop_statement;
}

int32_t zeut_poll_ctrl_c()
{
    DeliverInterrupt();
    return Env().cancel_flag;
}

void zeut_install_interrupt_handler()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
}

// ---- Progress.

void zeut_set_wip(zeut_progress_fn callback)
{
    wb_env_struct& env = Env();
    env.progress = callback;
    env.progress_count = 1;
    Update_due();
    InstallMessageServices();
}

void zeut_set_refresh(zeut_refresh_fn callback)
{
    Env().refresh = callback;
    Update_due();
    InstallMessageServices();
}

void zeut_wip_message(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3, const ZEST_Arg& a4,
                      const ZEST_Arg& a5)
{
    DeliverInterrupt();
    wb_env_struct& env = Env();
    if (env.progress_count == 0 || env.progress == nullptr)
        return;
    ZEST_String text;
    text.Format(id, a1, a2, a3, a4, a5);
    env.progress(text);
    CancelCheck();
}

void zeut_wip_message(const ZEST_String& pattern, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3,
                      const ZEST_Arg& a4, const ZEST_Arg& a5)
{
    DeliverInterrupt();
    wb_env_struct& env = Env();
    if (env.progress_count == 0 || env.progress == nullptr)
        return;
    ZEST_String text;
    text.Format(pattern, a1, a2, a3, a4, a5);
    env.progress(text);
    CancelCheck();
}

void zeut_save_wip()
{
    --Env().progress_count;
    Update_due();
}

void zeut_restore_wip()
{
    wb_env_struct& env = Env();
    if (env.progress != nullptr)
        ++env.progress_count;
    else
        env.progress_count = 0;
    Update_due();
}

int32_t zeut_wip_is_enabled()
{
    const wb_env_struct& env = Env();
    return env.progress_count > 0 && env.progress != nullptr ? 1 : 0;
}

void zeut_refresh()
{
    wb_env_struct& env = Env();
    if (env.progress_count > 0 && env.refresh != nullptr)
        env.refresh(nullptr);
    CancelCheck();
}

// ---- Resource libraries.

zeut_message_box_fn zeut_set_message_box(zeut_message_box_fn box)
{
    zeut_message_box_fn previous = g_message_box;
    g_message_box = box != nullptr ? box : DefaultMessageBox;
    return previous;
}

void* zeut_load_resource_dll(const ZEST_String& base, ZEST_String language)
{
    if (language.IsEmpty())
        language = ZENLSContext::LanguageSymbol();
    ZEST_String name(base);
    name += language;

    std::string reason;
    if (!ResourceLanguage(language.View())) {
        reason = "the language symbol \"" + std::string(language.View()) + "\" is not two letters";
    } else if (!PlainLibraryName(name.View())) {
        reason = "not a library name";
    } else {
        ZEST_String setting;
        zeut_getpath(ZEST_String("cvnqel_zelib"), setting);
        std::string dir(setting.View());
        if (dir.empty())
            dir = OwnDirectory();
        if (dir.empty() || dir.front() != '/') {
            // A relative directory would load whatever the working directory holds.
            reason = "the library directory \"" + dir + "\" is not an absolute path";
        } else {
            std::string file = "lib" + std::string(name.View()) + ".so";
            for (char& c : file)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string path = dir + file;
            if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                return handle;
            const char* e = ::dlerror();
            reason = e != nullptr ? e : path;
        }
    }

    ZEST_String text;
    if (ZEST_String().LoadMessage(ZEUT_MSG_CANNOT_LOAD_RESOURCE) != 0)
        text.Format(ZEUT_MSG_CANNOT_LOAD_RESOURCE, ZEST_Arg(name));
    else
        text.Format("ZE-%1: Unable to load resource dll : %2", ZEST_Arg(ZEUT_MSG_CANNOT_LOAD_RESOURCE), ZEST_Arg(name));
    text += "\n";
    text += reason.c_str();
    g_message_box(text, 0);

    ZEST_String upper(language);
    upper.UpCase();
    if (upper.View() == kDefaultLanguage)
        std::exit(1);
    ZEST_String question;
    if (ZEST_String().LoadMessage(ZEUT_MSG_USE_DEFAULT_LANGUAGE) != 0)
        question.Format(ZEUT_MSG_USE_DEFAULT_LANGUAGE, ZEST_Arg(kDefaultLanguage));
    else
        question.Format("Use the default language (%1) resource DLL?", ZEST_Arg(kDefaultLanguage));
    if (g_message_box(question, 1) == 0)
        std::exit(1);
    return zeut_load_resource_dll(base, ZEST_String(kDefaultLanguage));
}

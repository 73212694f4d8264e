// kvconsole: one distribution task hosted as the management console hosts
// it, from the log-on to the agent's reports.
#include "kvconsole.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>

#include "zecl_command_line.h"
#include "zeconsole_console.h"
#include "zeole_dispatch.h"
#include "zeole_objects.h"
#include "zeqtui_answers.h"
#include "zeqtui_modal.h"
#include "zeqtui_site.h"
#include "zeqtui_window.h"
#include "zereg_store.h"

namespace kvconsole {
namespace {

namespace fs = std::filesystem;

// The module's entry points (see gui/dpkocx/README.md): looked up by name,
// never included.
using VolumeFunction = long (*)(void*, const char*, const char*, const char*, long, char*, std::size_t, const char*);
using StopFunction = void (*)();
using RegisterFunction = long (*)();
using StartFunction = long (*)(const char*, VolumeFunction, void*, StopFunction*);

constexpr char kObjectManagerKey[] = "SOFTWARE\\Corvan\\Kitvane\\Object Manager";
constexpr char kEndFile[] = "kvconsole.end";
constexpr char kLockFile[] = "kvconsole.lock";
// The page: the area the control is sited in.
constexpr int kPageWidth = 600;
constexpr int kPageHeight = 400;

std::string setting(const char* variable, const char* value)
{
    if (const char* text = std::getenv(variable))
        return text;
    return zereg::QueryValue(kConsoleKey, value).value_or(std::string());
}

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The entry points of one module, loaded once per path for the process (a
// module with live Qt objects and statics is never unloaded).
struct Module {
    RegisterFunction registerServer = nullptr;
    RegisterFunction unregisterServer = nullptr;
    StartFunction start = nullptr;
};

Module loadModule(const fs::path& path)
{
    if (!path.is_absolute())
        throw Error(2, "the module must be named by an absolute path, not \"" + path.string() + "\"");
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw Error(2, "cannot load the module " + path.string() + ": " + ::dlerror());
    Module m;
    m.registerServer = reinterpret_cast<RegisterFunction>(::dlsym(handle, "DllRegisterServer"));
    m.unregisterServer = reinterpret_cast<RegisterFunction>(::dlsym(handle, "DllUnregisterServer"));
    m.start = reinterpret_cast<StartFunction>(::dlsym(handle, "DPK_StartConsole"));
    if (!m.registerServer || !m.unregisterServer || !m.start)
        throw Error(2, "the module " + path.string() + " lacks an entry point of the task controls");
    return m;
}

// The console's volume callback: without a GUI nobody can insert a medium,
// so a volume is there when its location names an existing directory.
long volumeCallback(void*, const char* description, const char* partNumber, const char*, long, char* location,
                    std::size_t, const char*)
{
    std::error_code ec;
    if (fs::is_directory(location, ec))
        return 1;
    std::cerr << "kvconsole: no volume of release " << description << " (" << partNumber << ") at " << location << '\n';
    return 0;
}

// An owned file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The first line of every job script the console writes: an existing file
// of that name is replaced only when it begins so (the console's own).
constexpr char kJobMark[] = "# kvconsole job script: remade at every run\n";

// Whether `path` is a pipe the console made: a named pipe of this user with
// mode 0600, left by a console that ended before it could remove it.
bool consolePipe(const struct stat& st)
{
    return S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0600;
}

// Makes the report pipe. A name already there is taken over only when it is
// a pipe the console left; anything else there (a user's file named so, a
// link, a directory) is refused and never removed.
void makePipe(const fs::path& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0) {
        if (!consolePipe(st))
            throw Error(5,
                        path.string() +
                            " is there and is not the console's report pipe: refused (the work "
                            "directory's names reports, output, job.tcl and agent.calls are the "
                            "console's)");
        if (::unlink(path.c_str()) != 0)
            throw Error(5, systemError("cannot replace " + path.string()));
    }
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw Error(5, systemError("cannot make the pipe " + path.string()));
}

void writeAll(int fd, const std::string& text, const std::string& what = "the agent's reports")
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(5, systemError("cannot write " + what));
        done += static_cast<std::size_t>(n);
    }
}

// Whether the regular file `path` begins with the console's mark.
bool markedByConsole(const fs::path& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const std::size_t size = sizeof kJobMark - 1;
    std::string head(size, '\0');
    return ::read(fd.get(), head.data(), size) == static_cast<ssize_t>(size) && head == kJobMark;
}

// Writes `text` as the work directory's job script `path`, behind the
// console's mark, made afresh and never through a name planted there: an
// existing regular file is removed first only when it is the console's own
// (it begins with the mark; a hard link to another file loses only its
// name), anything else (a user's file, a link, a FIFO, a directory) is
// refused, and the new file is made with O_EXCL and O_NOFOLLOW, which refuse
// whatever takes the name meanwhile.
void writeWorkFile(const fs::path& path, const std::string& text)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw Error(5, path.string() + " is not a regular file: refused");
        if (!markedByConsole(path))
            throw Error(5, path.string() + " is there and is not a job script of the console: refused");
        if (::unlink(path.c_str()) != 0)
            throw Error(5, systemError("cannot replace " + path.string()));
    }
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throw Error(5, systemError("cannot write " + path.string()));
    writeAll(fd.get(), kJobMark + text, path.string());
}

// The agent's record "agent.calls" is made afresh by the agent, which
// removes an old one: one is taken as the agent's only beside the console's
// job script, so that no user's file of that name is lost.
void checkAgentRecord(const fs::path& work)
{
    const fs::path record = work / "agent.calls";
    struct stat st { };
    if (::lstat(record.c_str(), &st) == 0 && !markedByConsole(work / "job.tcl"))
        throw Error(5, record.string() + " is there and is not the record of an agent the console ran: refused");
}

// Refuses a host description that cannot be read (Error 9), before the
// page: the agent would fail only after the user answered it.
void checkHostDescription(const fs::path& path)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        throw Error(9, systemError("the host description " + path.string() + " cannot be read"));
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(9, "the host description " + path.string() + " is not a regular file");
}

// A duration as the console's texts give it: whole seconds, else
// milliseconds.
std::string durationText(std::chrono::milliseconds duration)
{
    return duration.count() % 1000 == 0 ? std::to_string(duration.count() / 1000) + " s"
                                        : std::to_string(duration.count()) + " ms";
}

// The work directory's lock, held for the whole run, so that two runs never
// share the report pipe, the job script or the agent's record: a write lock
// (fcntl) on "kvconsole.lock", whose holder a second run names. The file is
// the console's (an empty regular file) and is kept: were it removed, a
// later run could lock a new file of that name while an earlier one still
// holds the old.
class WorkLock {
public:
    explicit WorkLock(const fs::path& work)
    {
        const fs::path path = work / kLockFile;
        fd_ = std::make_unique<Descriptor>(
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (fd_->get() < 0)
            throw Error(5, systemError("cannot open the work directory's lock " + path.string()));
        struct stat st { };
        if (::fstat(fd_->get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
            throw Error(5, path.string() + " is there and is not the console's lock: refused");
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd_->get(), F_SETLK, &lock) == 0)
            return;
        struct flock holder { };
        holder.l_type = F_WRLCK;
        holder.l_whence = SEEK_SET;
        const std::string who = ::fcntl(fd_->get(), F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK
            ? "process " + std::to_string(holder.l_pid)
            : "another process";
        throw Error(
            5, "the work directory " + work.string() + " is in use by another kvconsole run (" + who + "): refused");
    }

private:
    std::unique_ptr<Descriptor> fd_;
};

// The channel of the agent's reports to the console interpreter. The
// console holds the pipe open for reading and writing from before the object
// model starts, so the usage thread's open never waits and its reading
// ends only when the console closes it. finish() sends the end command,
// which writes the interpreter's tally of the reports into the output
// directory's "kvconsole.end" and closes it, and waits until that file is
// closed (every report before the command has been evaluated then), then
// closes the pipe: the usage thread reads its end and returns. Every wait
// on the pipe (a write the interpreter does not take up, the end) ends
// with the timeout, counted from the first report sent.
class ReportPipe {
public:
    ReportPipe(const fs::path& workDirectory, std::chrono::milliseconds timeout)
        : reports_(workDirectory / "reports"), output_(workDirectory / "output"), timeout_(timeout)
    {
        std::error_code ec;
        fs::create_directories(output_, ec);
        if (ec)
            throw Error(5, "cannot make the output directory " + output_.string() + ": " + ec.message());
        // The end file: an empty regular file is one a console left and is
        // appended to again; anything else of that name is not the console's.
        struct stat st { };
        const fs::path end = output_ / kEndFile;
        if (::lstat(end.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) || st.st_size != 0)
                throw Error(5, end.string() + " is there and is not the console's: refused");
        } else {
            madeEnd_ = true;
        }
        makePipe(reports_);
        // Written without blocking: a write waits (bounded) in poll.
        fd_ = std::make_unique<Descriptor>(::open(reports_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (fd_->get() < 0)
            throw Error(5, systemError("cannot open the pipe " + reports_.string()));
        ::setenv("KITVANE_AGENT_REPORTS", reports_.c_str(), 1);
        ::setenv("KITVANE_OUTPUT_DIRECTORY", output_.c_str(), 1);
    }
    ~ReportPipe()
    {
        // Without a started object model no report can come: the pipe is
        // closed at once (a usage thread that opened it reads its end).
        if (fd_->get() >= 0 && started_) {
            try {
                finish();
            } catch (const std::exception& e) {
                std::cerr << "kvconsole: " << e.what() << '\n';
            }
        }
        // Only what this console made goes: the pipe, and the end file when
        // it was not there before.
        struct stat st { };
        if (::lstat(reports_.c_str(), &st) == 0 && consolePipe(st))
            ::unlink(reports_.c_str());
        const fs::path end = output_ / kEndFile;
        if (madeEnd_ && ::lstat(end.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(end.c_str());
    }

    // Throws Error 6 when the interpreter does not take the reports up
    // within the timeout.
    void send(const std::string& reports) { write(reports); }
    // The object model started: from now on the end waits for the reports.
    void started() { started_ = true; }

    // The interpreter's tally once finish() returned: the reports taken
    // (evaluated or refused) before the end command, and those refused.
    long taken() const { return taken_; }
    long refused() const { return refused_; }

    // Throws Error 6 when the end is not evaluated within the timeout.
    void finish()
    {
        // Closed on every way out: the usage thread must see the end of the
        // pipe, or the object model's stop would wait for it.
        struct Closer {
            Descriptor& fd;
            ~Closer() { fd.reset(); }
        } closer{*fd_};
        // Watched before the end command is sent, so its close is not missed.
        Descriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (watch.get() < 0 || ::inotify_add_watch(watch.get(), output_.c_str(), IN_CLOSE_WRITE) < 0)
            throw Error(5, systemError("cannot watch the output directory " + output_.string()));
        // A newline first ends a last report the agent left without one; the
        // end command is one report (one line).
        write(std::string("\nset kvconsole_end [open ") + kEndFile +
              " a]; puts $kvconsole_end [zask_reportTally]; close $kvconsole_end\n");
        while (!ended(watch.get())) {
            pollfd p{watch.get(), POLLIN, 0};
            const int n = ::poll(&p, 1, left());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                timedOut();
        }
        readTally();
    }

private:
    // Writes all of `text`, waiting for room in the pipe until the deadline.
    void write(const std::string& text)
    {
        if (!deadline_)
            deadline_ = std::chrono::steady_clock::now() + timeout_;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd_->get(), text.data() + done, text.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                written_ += n;
                continue;
            }
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                throw Error(5, systemError("cannot write the agent's reports"));
            if (n < 0 && errno == EINTR)
                continue;
            pollfd p{fd_->get(), POLLOUT, 0};
            if (::poll(&p, 1, left()) == 0)
                timedOut();
        }
    }

    // Milliseconds left until the deadline (0 when it has passed).
    int left() const
    {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<long long>(rest.count(), 0, INT32_MAX));
    }

    // Error 6: the time ran out. When less waits in the pipe than was
    // written, the interpreter was taking the reports up and only the time
    // was too short; when nothing was taken, the reports have no reader.
    [[noreturn]] void timedOut() const
    {
        int waiting = 0;
        const bool taken = ::ioctl(fd_->get(), FIONREAD, &waiting) == 0 && waiting < written_;
        if (taken)
            throw Error(6,
                        "the time ran out: the console interpreter was taking up the agent's reports but had not "
                        "evaluated them all after " +
                            durationText(timeout_) + " (--timeout)");
        throw Error(6,
                    "the console interpreter took up no reports within " + durationText(timeout_) +
                        " (is \"zask on\" set, and the console's start file in the console directory?)");
    }

    // True once the watch reports the end file closed after writing.
    static bool ended(int watch)
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, kEndFile) == 0)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Reads the tally ("taken refused") the end command wrote and empties
    // the end file again, as the console keeps it.
    void readTally()
    {
        const fs::path end = output_ / kEndFile;
        Descriptor fd(::open(end.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st { };
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        char text[256] = {};
        const ssize_t n = ::read(fd.get(), text, sizeof text - 1);
        if (n > 0)
            std::sscanf(text, "%ld %ld", &taken_, &refused_);
        [[maybe_unused]] const int emptied = ::ftruncate(fd.get(), 0);
    }

    fs::path reports_;
    fs::path output_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<Descriptor> fd_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    long long written_ = 0;
    long taken_ = 0;
    long refused_ = 0;
    bool started_ = false;
    bool madeEnd_ = false;
};

// The page's dialog: the siting area and OK / Cancel (ids 1 and 2).
class PageDialog : public zeqtui::Dialog {
public:
    PageDialog(QWidget* parent, const std::string& progId) : zeqtui::Dialog(parent)
    {
        setWindowTitle(QString::fromStdString("kvconsole - " + progId));
        area_ = new QWidget(this);
        area_->setFixedSize(kPageWidth, kPageHeight);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        ok->setDefault(true);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(area_);
        layout->addLayout(buttons);
        addControl(1, ok);
        addControl(2, cancel);
    }
    QWidget* area() const { return area_; }

private:
    QWidget* area_;
};

// The messages of an errors variant: an array of texts, or one text.
std::vector<std::string> messagesOf(const zeole::Variant& errors)
{
    std::vector<std::string> out;
    const zeole::Variant& value = errors.Deref();
    if (value.IsArray()) {
        const zeole::SafeArray& array = value.Array();
        for (std::int32_t i = array.LowerBound(0); i <= array.UpperBound(0); ++i) {
            zeole::Variant element;
            const std::int32_t index[] = {i};
            zeole::Variant text;
            if (array.GetElement(index, element) == zeole::Status::Ok &&
                zeole::ChangeType(element, zeole::VarType::BStr, text) == zeole::Status::Ok)
                out.push_back(text.BStr().Text());
        }
    } else if (!value.IsEmpty()) {
        zeole::Variant text;
        if (zeole::ChangeType(value, zeole::VarType::BStr, text) == zeole::Status::Ok)
            out.push_back(text.BStr().Text());
    }
    return out;
}

// Ends what the task started, in reverse, whatever happened.
struct Session {
    Module module;
    bool registered = false;
    StopFunction stop = nullptr;
    ~Session()
    {
        if (stop)
            stop();
        if (registered)
            module.unregisterServer();
    }
};

bool callBool(zeole::DispatchDriver& control, const char* method, std::vector<zeole::Variant>& args)
{
    return control.CallMethod(method, args).Bool();
}

// A password kept in the settings store is in the clear: it is taken only
// from a store that its owner alone can read (as for any file of secrets);
// otherwise the log-on is refused, naming the store, never the password.
void CheckPasswordStore()
{
    const std::string path = zereg::RegistryPath();
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw Error(1,
                    std::string("the settings store ") + path + " holds the repository password \"" + kPasswordValue +
                        "\" and others may read it: make it readable by its owner only (chmod 600) or set " +
                        kPasswordVariable);
}

// The first line of `text` from the call interface's numbered error on
// ("CVN-01017: ..."), or empty when it names none.
std::string callInterfaceError(const std::string& text)
{
    const std::size_t at = text.find("CVN-");
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find('\n', at) - at);
}

// Where a log-on value comes from: its environment variable when that is
// set, else its value of the settings key.
std::string settingOf(const char* variable, const char* value)
{
    if (std::getenv(variable) != nullptr)
        return variable;
    return std::string("\"") + value + "\" of " + kConsoleKey;
}

}  // namespace

std::string StartFailure(const RepositoryLogon& logon, const std::vector<std::string>& shown)
{
    std::string cause;
    for (const std::string& text : shown)
        if (const std::string error = callInterfaceError(text); !error.empty())
            cause = error;
    if (cause.empty()) {
        std::string last = shown.empty() ? std::string() : shown.back();
        last = last.substr(0, last.find('\n'));
        return "the module could not start the object model" + (last.empty() ? std::string() : ": " + last);
    }
    const std::string logonText = "the repository log-on of user \"" + logon.user + "\" to service \"" + logon.service +
        "\" failed (" + cause + ")";
    // A refused user or password, or a service that cannot be reached.
    if (cause.starts_with("CVN-01017"))
        return logonText + ": correct the password " + settingOf(kPasswordVariable, kPasswordValue) + " or the user " +
            settingOf(kUserVariable, kUserValue);
    return logonText + ": correct the service " + settingOf(kServiceVariable, kServiceValue) +
        " or its line in the services file (CVN_SERVICES)";
}

Error::Error(int number, const std::string& text)
    : std::runtime_error("KVC-" + std::to_string(number) + ": " + text), number_(number)
{ }

RepositoryLogon ReadLogon()
{
    RepositoryLogon logon{setting(kUserVariable, kUserValue), setting(kPasswordVariable, kPasswordValue),
                          setting(kServiceVariable, kServiceValue)};
    if (std::getenv(kPasswordVariable) == nullptr && !logon.password.empty())
        CheckPasswordStore();
    if (logon.user.empty())
        throw Error(1,
                    std::string("no repository user: set ") + kUserVariable + " or \"" + kUserValue + "\" of " +
                        kConsoleKey);
    if (logon.service.empty())
        throw Error(1,
                    std::string("no repository service: set ") + kServiceVariable + " or \"" + kServiceValue +
                        "\" of " + kConsoleKey);
    return logon;
}

bool ZaskOn()
{
    const std::string value = zereg::QueryValue(kObjectManagerKey, "zask on").value_or("0");
    return std::strtol(value.c_str(), nullptr, 10) != 0;
}

fs::path DefaultModule()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&DefaultModule), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code ec;
    const fs::path self = fs::canonical(info.dli_fname, ec);
    return ec ? fs::path() : self.parent_path() / "libdpkocx.so";
}

std::string StateText(const zeole::Variant& state)
{
    const std::vector<std::string> texts = messagesOf(state);
    return texts.empty() ? std::string() : texts.front();
}

zeole::Variant StateFromText(const std::string& text)
{
    if (text.empty())
        return zeole::Variant();
    return zeole::Variant(zeole::SafeArray::Vector(zeole::VarType::BStr, {zeole::Variant(text)}));
}

TaskResult RunTask(const TaskRun& run)
{
    TaskResult result;
    const RepositoryLogon logon = ReadLogon();
    if (!fs::is_directory(run.workDirectory))
        throw Error(5, "the work directory " + run.workDirectory.string() + " does not exist");
    const fs::path work = fs::absolute(run.workDirectory);
    const WorkLock lock(work);
    if (!run.hostDescription.empty())
        checkHostDescription(run.hostDescription);
    // Ended in reverse order: the reports' end, the object model's stop and
    // the registration, the console's objects.
    zeconsole::ManagementConsole console;
    Session session;
    std::unique_ptr<ReportPipe> reports;
    session.module = loadModule(run.module);
    console.RepositoryCtrl().SetLogonInfo(logon.user, logon.password, logon.service);
    if (console.Start() != zeole::Status::Ok)
        throw Error(3, "another console runs in this process");
    const long registered = session.module.registerServer();
    session.registered = registered == 0;
    if (registered != 0)
        throw Error(3, "the module refused its registration (code " + std::to_string(registered) + ")");
    // The reports' pipe is named before the object model starts its usage
    // thread, which opens it at the start; it is waited for only once the
    // start succeeded, so a failed start gives its own error at once.
    if (ZaskOn())
        reports = std::make_unique<ReportPipe>(work, run.timeout);
    // What the object model tells its user while it starts (a refused
    // log-on comes as a box): the cause of a failed start.
    std::vector<std::string> shown;
    {
        zeqtui::ModalWatch watch([&shown](QDialog& dialog) {
            const QString text = zeqtui::messageText(dialog);
            if (!text.isEmpty())
                shown.push_back(text.toStdString());
        });
        if (session.module.start(run.consoleUser.c_str(), &volumeCallback, nullptr, &session.stop) != 0)
            throw Error(3, StartFailure(logon, shown));
    }
    if (reports)
        reports->started();

    {
        std::shared_ptr<zeole::Dispatch> object;
        const zeole::Status made = zeole::CreateInstance(run.progId, object);
        if (made != zeole::Status::Ok)
            throw Error(4, "no control \"" + run.progId + "\": " + zeole::StatusText(made));
        zeole::DispatchDriver control(object);
        object.reset();

        PageDialog page(run.parent, run.progId);
        auto site = zeqtui::ControlSite::make(page.area(), QRect(0, 0, kPageWidth, kPageHeight));
        std::vector<zeole::Variant> siteArgs{site->variant()};
        if (!callBool(control, "SetClientSite", siteArgs))
            throw Error(4, "the control \"" + run.progId + "\" refused its site");
        std::vector<zeole::Variant> initArgs{run.taskState, zeole::Variant()};
        if (!callBool(control, "InitializeTask", initArgs)) {
            result.outcome = Outcome::Refused;
            return result;
        }
        if (zeqtui::runModal(page) != 1)
            return result;

        zeole::Variant state;
        std::vector<zeole::Variant> stateArgs{zeole::Variant::Ref(state, zeole::VarType::Variant)};
        result.outcome = Outcome::Refused;
        if (!callBool(control, "GetTaskState", stateArgs))
            return result;
        result.taskState = state;

        zeole::Variant errors;
        std::vector<zeole::Variant> validateArgs{state, zeole::Variant(),
                                                 zeole::Variant::Ref(errors, zeole::VarType::Variant)};
        if (!callBool(control, "Validate", validateArgs)) {
            result.errors = messagesOf(errors);
            return result;
        }
        zeole::Variant remote{false};
        zeole::Variant script{zeole::BString()};
        zeole::Variant destinations{std::int16_t{0}};
        zeole::Variant parameters, inputs;
        errors = zeole::Variant();
        std::vector<zeole::Variant> generateArgs{state,
                                                 zeole::Variant(),
                                                 zeole::Variant(std::int16_t{0}),
                                                 zeole::Variant(std::int16_t{0}),
                                                 zeole::Variant::Ref(remote, zeole::VarType::Bool),
                                                 zeole::Variant::Ref(script, zeole::VarType::BStr),
                                                 zeole::Variant::Ref(destinations, zeole::VarType::I2),
                                                 zeole::Variant::Ref(parameters, zeole::VarType::Variant),
                                                 zeole::Variant::Ref(inputs, zeole::VarType::Variant),
                                                 zeole::Variant::Ref(errors, zeole::VarType::Variant)};
        if (!callBool(control, "GenerateTcl", generateArgs)) {
            result.errors = messagesOf(errors);
            return result;
        }
        result.script = script.BStr().Text();
        result.outcome = Outcome::Generated;
    }

    if (!run.hostDescription.empty()) {
        const fs::path job = work / "job.tcl";
        checkAgentRecord(work);
        writeWorkFile(job, result.script);
        result.agent = zeconsole::RunStandInAgent(work, fs::absolute(run.hostDescription), job, run.timeout);
        result.outcome = result.agent.exitCode == 0 ? Outcome::Ran : Outcome::AgentFailed;
        if (reports)
            reports->send(result.agent.output);
    }
    if (reports) {
        reports->finish();
        result.reports = reports->taken();
        result.refusedReports = reports->refused();
    }
    return result;
}

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The file a task state is written to: `path` with its links followed, so
// that a link to the state keeps naming the new one.
fs::path stateTarget(const fs::path& path)
{
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? fs::absolute(path) : target;
}

// Refuses (Error 5, naming the file) a task state file that could not be
// written after the page: its directory missing, a directory or other
// non-regular file of its name, a file that cannot be written (read-only to
// its user, immutable, append-only), a directory where no file beside it
// can be made.
void checkStateFile(const fs::path& path)
{
    const fs::path target = stateTarget(path);
    const std::string cannot = "the task state cannot be written to " + path.string();
    std::error_code ec;
    if (!fs::is_directory(target.parent_path(), ec))
        throw Error(5, cannot + ": its directory " + target.parent_path().string() + " does not exist");
    struct stat st { };
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw Error(5, cannot + ": it is not a regular file");
        // Opened for writing without changing it.
        if (Descriptor(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)).get() < 0)
            throw Error(5, systemError(cannot));
    }
    std::string beside = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const Descriptor made(::mkstemp(beside.data()));
    if (made.get() < 0)
        throw Error(5, systemError(cannot + " (no file can be made beside it)"));
    ::unlink(beside.c_str());
}

// Writes the task state `text` as the file `path`: a new file beside it,
// renamed over it once complete, so a failure or a kill leaves the old
// state whole. Throws Error 5 naming the file.
void writeStateFile(const fs::path& path, const std::string& text)
{
    const fs::path target = stateTarget(path);
    const std::string cannot = "the task state cannot be written to " + path.string();
    std::string beside = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const Descriptor fd(::mkstemp(beside.data()));
    if (fd.get() < 0)
        throw Error(5, systemError(cannot));
    struct stat old { };
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    try {
        writeAll(fd.get(), text + "\n", path.string());
        if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0 || ::rename(beside.c_str(), target.c_str()) != 0)
            throw Error(5, systemError(cannot));
    } catch (...) {
        ::unlink(beside.c_str());
        throw;
    }
}

// The problems of a control's error text: each is followed by three blanks.
std::vector<std::string> problemsOf(const std::string& text)
{
    std::vector<std::string> problems;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("   ", from);
        if (end == std::string::npos)
            end = text.size();
        if (end > from)
            problems.push_back(text.substr(from, end - from));
        from = end + 3;
    }
    return problems;
}

const char* outcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Cancelled: return "cancelled";
    case Outcome::Refused: return "refused";
    case Outcome::Generated: return "generated";
    case Outcome::Ran: return "ran";
    case Outcome::AgentFailed: return "agent failed";
    }
    return "?";
}

// The run's last line: the outcome, and the agent's reports the console
// refused when there are any.
std::string outcomeText(const TaskResult& result)
{
    std::string text = outcomeWord(result.outcome);
    if (result.refusedReports > 0)
        text += "; " + std::to_string(result.refusedReports) + " of " + std::to_string(result.reports) +
            " agent reports refused";
    return text;
}

}  // namespace

std::optional<int> ParseArguments(int argc, const char* const* argv, Arguments& arguments)
{
    TaskRun& run = arguments.run;
    run.module = DefaultModule();
    std::string work, host, state, module = run.module.string(), progId;
    long seconds = 0;
    zecl::CommandLine line("kvconsole",
                           "Hosts one distribution task control as the management console hosts it, shows its "
                           "generated job script and, with --host, runs it in the stand-in agent.",
                           {"KVC-7", kExitUsage});
    // The script's words, checked as they come and kept in order.
    std::deque<zeqtui::ScriptStep> steps;
    auto word = [&](const char* option) {
        return [&, option](const std::string& value) {
            std::string error;
            if (zeqtui::parseScriptWord(option, value, steps, error))
                arguments.script.emplace_back(option, value);
            return error;
        };
    };
    line.Option("--work", &work, "the work directory (default: a new one, removed at the end)", "DIR")
        .Option("--host", &host, "run the generated script in the stand-in agent of this host description", "FILE")
        .Option("--state", &state, "read a saved task state from FILE and write the new one there", "FILE")
        .Option("--module", &module, "the task controls' module (absolute path)", "PATH")
        .Number("--timeout", &seconds, 1, 86400,
                "how long to wait for the agent and its reports, and for a person to answer each window", "SECONDS")
        .Flag("--headless", &arguments.headless, "run without a display, answering every window from the script")
        .Each("--step", word("--step"), "the next window the script answers (0: the task page or a message box)", "T")
        .Each("--set", word("--set"), "set a control's text (an edit or combo box) in the current step", "ID=TEXT")
        .Each("--row", word("--row"), "choose row N of a list or combo box in the current step", "ID=N")
        .Each("--click", word("--click"), "click a button in the current step (1 OK, 2 Cancel)", "ID")
        .Positional("PROGID", &progId, "the control's ProgID (DPK.DistPackCtrl.1, ...)")
        .Footer("The repository log-on comes from KITVANE_REPOSITORY_USER, KITVANE_REPOSITORY_PASSWORD and\n"
                "KITVANE_REPOSITORY_SERVICE, or from the settings key SOFTWARE\\CORVAN\\Kitvane\\Console.\n"
                "On a display and without --step, you answer the task page and every box; --timeout bounds\n"
                "each of them. With --step (always with --headless) the script answers them in order, e.g.\n"
                "  kvconsole --headless --step 0 --row 1108=0 --set 1155=h2 --click 1 DPK.DistPackCtrl.1\n"
                "The work directory's names reports, output, job.tcl, agent.calls and kvconsole.lock are the\n"
                "console's: a file of such a name that the console did not make is refused (KVC-5), never\n"
                "replaced. One run at a time uses a work directory; a second is refused (KVC-5).\n"
                "--state is checked before the page and replaced whole, only when the task was generated.\n"
                "Exit status: 0 when the task was generated, or ran with every agent report taken; 1 when it\n"
                "was refused, cancelled or failed, or the console refused agent reports (the last line says\n"
                "how many; KVC-1 to KVC-6, KVC-9), 2 for a wrong call (KVC-7), 3 without a display (KVC-8: set\n"
                "DISPLAY to one that runs or use --headless).");
    if (const auto status = line.Parse(argc, argv))
        return status;
    arguments.work = work;
    arguments.stateFile = state;
    run.hostDescription = host;
    run.module = module;
    run.progId = progId;
    if (seconds > 0)
        run.timeout = std::chrono::seconds(seconds);
    arguments.timeoutGiven = seconds > 0;
    return std::nullopt;
}

std::optional<int> PrepareDisplay(const Arguments& arguments)
{
    if (arguments.headless) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return std::nullopt;
    }
    if (zeqtui::DisplayAvailable())
        return std::nullopt;
    std::cerr << "kvconsole: "
              << Error(8,
                       "kvconsole needs a display: set DISPLAY (or WAYLAND_DISPLAY) to one that runs, or run it "
                       "with --headless and --step lines that answer its windows")
                     .what()
              << '\n';
    return kExitNoDisplay;
}

int Main(const Arguments& arguments)
{
    TaskRun run = arguments.run;
    const fs::path& stateFile = arguments.stateFile;
    fs::path work = arguments.work;
    // A work directory made here goes again on every way out.
    struct Temporary {
        fs::path path;
        ~Temporary()
        {
            std::error_code ec;
            if (!path.empty())
                fs::remove_all(path, ec);
        }
    } temporary;
    // A person answers on a display when no script is given; a script, or a
    // run without a display, answers from its steps alone.
    std::deque<zeqtui::ScriptStep> steps;
    for (const auto& [option, value] : arguments.script) {
        std::string error;
        zeqtui::parseScriptWord(option, value, steps, error);
    }
    const QString platform = QGuiApplication::platformName();
    const bool person = steps.empty() && !arguments.headless && platform != "offscreen" && platform != "minimal";
    const auto limit = arguments.timeoutGiven ? run.timeout : std::chrono::milliseconds(0);
    zeqtui::Answers answers(std::move(steps), std::cout, person, limit);
    auto unanswered = [&answers] {
        for (const std::string& problem : answers.problems())
            std::cerr << "kvconsole: " << problem << '\n';
        return !answers.ok();
    };
    try {
        if (work.empty()) {
            char pattern[] = "/tmp/kvconsole_XXXXXX";
            if (::mkdtemp(pattern) == nullptr)
                throw Error(5, systemError("cannot make a work directory"));
            work = pattern;
            temporary.path = work;
        }
        run.workDirectory = work;
        if (!stateFile.empty()) {
            checkStateFile(stateFile);
            run.taskState = StateFromText(readText(stateFile));
        }
        const TaskResult result = RunTask(run);
        if (!result.agent.errors.empty())
            std::cerr << result.agent.errors << std::flush;
        // The saved task changes only with a task that was generated: a
        // refused or cancelled one leaves it as it was.
        const bool generated = result.outcome == Outcome::Generated || result.outcome == Outcome::Ran ||
            result.outcome == Outcome::AgentFailed;
        if (!stateFile.empty() && generated && !result.taskState.IsEmpty())
            writeStateFile(stateFile, StateText(result.taskState));
        std::cout << "kvconsole: " << outcomeText(result) << std::endl;
        // The control's problems, one a line on the error stream (each of
        // its texts holds them followed by three blanks).
        for (const std::string& error : result.errors)
            for (const std::string& problem : problemsOf(error))
                std::cerr << problem << '\n';
        if (result.outcome == Outcome::Generated)
            std::cout << result.script << std::flush;
        if (unanswered())
            return kExitFailed;
        // Done only when the task was generated, or ran with every report
        // of the agent taken: a cancelled or refused task, a failed agent
        // or a refused report is a failure.
        return result.outcome == Outcome::Generated || (result.outcome == Outcome::Ran && result.refusedReports == 0)
            ? kExitDone
            : kExitFailed;
    } catch (const std::exception& e) {
        unanswered();
        // The last line: what failed and why.
        std::cerr << "kvconsole: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace kvconsole

// OMMessage, its argument values, the error-report handler and the error
// file "om.errors".
#include "om_message.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <locale>
#include <mutex>
#include <sstream>

#include "om_nls.h"
#include "om_prompt.h"
#include "om_settings.h"
#include "om_start.h"

// ---------------------------------------------------------------- arguments

OMMessageArgument::OMMessageArgument(const std::string& text) : kind_(kText), text_(text) { }
// A null pointer becomes an empty text, because building a std::string from null is undefined.
OMMessageArgument::OMMessageArgument(const char* text) : kind_(kText), text_(text ? text : "") { }
// The value is kept in 32 bits, so a number outside -2147483648 to 2147483647 does not come back
// unchanged from asString().
OMMessageArgument::OMMessageArgument(long number) : kind_(kNumber), number_(static_cast<std::int32_t>(number)) { }
OMMessageArgument::~OMMessageArgument() = default;

OMMessageArgument OMMessageArgument::real(double value)
{
    OMMessageArgument a;
    a.kind_ = kReal;
    a.real_ = value;
    return a;
}

OMMessageArgument OMMessageArgument::nested(const OMMessage& message)
{
    OMMessageArgument a;
    a.kind_ = kNested;
    // The argument holds a message object of its own, so the caller's may go away. The nested text
    // is built when asString() runs, not here.
    a.nested_ = std::make_shared<const OMMessage>(message);
    return a;
}

std::string OMMessageArgument::asString() const
{
    switch (kind_) {
    case kText: return text_;
    case kNumber:
    case kReal: {
        std::ostringstream out;
        // Numbers follow the global locale, which nlsInitialize() takes from the user's
        // environment, so 1234567 may come out as 1,234,567. Reals keep six significant digits:
        // 3.14159265 gives 3.14159.
        out.imbue(std::locale());
        if (kind_ == kNumber)
            out << static_cast<long>(number_);
        else
            out << std::setprecision(6) << real_;
        return out.str();
    }
    case kNested: return nested_ ? nested_->text() : std::string();
    }
    return text_;
}

OMMessageBody::~OMMessageBody() = default;

// ------------------------------------------------------------------ message

OMMessage::OMMessage(long id) : body_(std::make_shared<OMMessageBody>(id)) { }
// Free text travels as the first argument of OM_MSG_TEXT, so text() puts it through that id's
// catalogue template like other messages.
OMMessage::OMMessage(const std::string& text) : OMMessage(OM_MSG_TEXT)
{
    addArgument(text);
}
OMMessage::~OMMessage() = default;

void OMMessage::addArgument(const std::string& text)
{
    body_->arguments_.emplace_back(text);
}
void OMMessage::addArgument(const char* text)
{
    body_->arguments_.emplace_back(text);
}
void OMMessage::addArgument(long number)
{
    body_->arguments_.emplace_back(number);
}
void OMMessage::addArgument(const OMMessageArgument& argument)
{
    body_->arguments_.push_back(argument);
}

namespace {

// Replaces %n by the n-th argument's text in one pass. The digits after a
// '%' are read as long as they name an argument, so "%12" is argument 12
// when there are twelve, else argument 1 followed by "2".
std::string substitute(const std::string& tmpl, const std::vector<OMMessageArgument>& args)
{
    std::string out;
    out.reserve(tmpl.size() + 32);
    for (std::size_t i = 0; i < tmpl.size();) {
        if (tmpl[i] != '%' || args.empty()) {
            out += tmpl[i++];
            continue;
        }
        std::size_t j = i + 1;
        std::size_t n = 0, used = 0;
        while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9') {
            std::size_t next = n * 10 + static_cast<std::size_t>(tmpl[j] - '0');
            // With three arguments, "%5" and "%0" stop here at the first digit. `used` then stays
            // 0 and the percent sign is copied as plain text, followed by its digit.
            if (next == 0 || next > args.size())
                break;
            n = next;
            // Counts the percent sign and the digits accepted so far: 2 for "%7", 3 for "%12".
            used = ++j - i;
        }
        if (used == 0) {
            out += tmpl[i++];
            continue;
        }
        // The inserted text is not scanned again, so a "%1" inside an argument stays as it is.
        out += args[n - 1].asString();
        i += used;
    }
    return out;
}

}  // namespace

// A failed catalogue lookup does not stop the message: the arguments then follow the prefix,
// parted by spaces. Id 7 with the arguments "x" and 3 gives "OM-7: x 3", after the location if
// there is one.
std::string OMMessage::text() const
{
    std::string prefix = location_ + "OM-" + std::to_string(body_->id_) + ": ";
    std::string tmpl;
    bool have = false;
    try {
        tmpl = nlsString(body_->id_);
        have = true;
    } catch (...) {
        have = false;
    }
    if (have)
        return prefix + substitute(tmpl, body_->arguments_);
    std::string out = prefix;
    for (std::size_t i = 0; i < body_->arguments_.size(); ++i) {
        if (i)
            out += ' ';
        out += body_->arguments_[i].asString();
    }
    return out;
}

// Keeps the part of the path after the last slash, so "/src/a.cpp" and 12 end in "a.cpp:12 ". The
// closing space matters, as text() puts "OM-" directly behind the location.
std::string OMMessage::where(const char* file, int line)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::ostringstream out;
    out.imbue(std::locale());
    std::string name = file ? file : "";
    if (std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    out << std::put_time(&tm, "%c") << ' ' << name << ':' << line << ' ';
    return out.str();
}

void OMMessage::raise(const std::string& location)
{
    // The location is appended, so a message raised again on its way up lists the places in the
    // order they were passed.
    location_ += location;
    throw *this;
}

long OMMessage::report(long ask) const
{
    return omReportError(text(), ask);
}

void throwOMMessage(const OMMessage& message, const std::string& location)
{
    // raise() changes the location, so it works on a copy and the caller's message stays as it
    // was.
    OMMessage copy(message);
    copy.raise(location);
}

// ------------------------------------------------------------ error handler

namespace {

// The lock guards the other fields. The path and the setting count only while `initialised` is
// true.
struct HandlerState {
    std::mutex lock;
    bool initialised = false;
    std::string errorFile;
    long allowContinue = 0;
};

HandlerState& handlerState()
{
    static HandlerState state;
    return state;
}

// Creates `dir` and its parents with mode 0700 where missing.
void makeDirectories(const std::string& dir)
{
    // Starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b". For a directory
    // that exists mkdir fails, and the loop simply goes on.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/')
            mkdir(dir.substr(0, pos).c_str(), 0700);
    }
}

// XDG_STATE_HOME counts only as an absolute path; a relative or empty one falls through to HOME. A
// HOME of /home/u gives /home/u/.local/state/corvan/kitvane.
std::string stateDirectory()
{
    std::string base;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/state";
    else
        base = "/tmp";
    return base + "/corvan/kitvane";
}

std::string computeErrorFile()
{
    std::string dir;
    try {
        // The console directory comes first; an exception from it is treated like an empty answer.
        // Directories are made only for the fallback path.
        dir = consoleDirectory();
    } catch (...) {
        dir.clear();
    }
    if (dir.empty()) {
        dir = stateDirectory();
        makeDirectories(dir);
    }
    if (dir.back() != '/')
        dir += '/';
    return dir + "om.errors";
}

// The caller must hold s.lock. The flag is set last, so if the path cannot be worked out and an
// exception leaves here, the next report tries again.
void initialise(HandlerState& s)
{
    if (s.initialised)
        return;
    s.errorFile = computeErrorFile();
    try {
        s.allowContinue = numberSetting("allow continue on error", 0);
    } catch (...) {
        s.allowContinue = 0;
    }
    s.initialised = true;
}

// Returns 1 to go on and 0 to stop. With the setting at 0 the answer is 0 whatever `ask` says.
// Otherwise the user is asked if `ask` is set, and without it the answer is 1 with no prompt.
long omDefaultErrorHandler(const std::string& text, long ask)
{
    HandlerState& s = handlerState();
    // Held across the prompt, so reports from several threads appear one after the other. The
    // mutex is not recursive: nothing called from here may report an error through this handler.
    std::lock_guard<std::mutex> guard(s.lock);
    initialise(s);
    long answer = 1;
    if (s.allowContinue == 0) {
        omPrompt({omStopText(text, omConsoleMode()), OMPromptButtons::Ok, OMPromptIcon::Stop, OMPromptAnswer::Ok});
        answer = 0;
    } else if (ask) {
        OMPromptAnswer a =
            omPrompt({text + "\nContinue?", OMPromptButtons::YesNo, OMPromptIcon::Stop, OMPromptAnswer::No});
        answer = a == OMPromptAnswer::Yes ? 1 : 0;
    }
    // Truncation leaves just the latest error in the file. If it cannot be opened, the write does
    // nothing and the answer is still returned.
    std::ofstream out(s.errorFile, std::ios::out | std::ios::trunc);
    out << text << '\n';
    return answer;
}

}  // namespace

std::string omStopText(const std::string& text, long consoleMode)
{
    // The console process hosts the tasks and outlives a failed one.
    if (consoleMode)
        return text + "\nThe operation was stopped; the console goes on.";
    return text + "\nCorvan Kitvane will Exit";
}

long omReportError(const std::string& text, long ask)
{
    return omDefaultErrorHandler(text, ask);
}

std::string omErrorFilePath()
{
    HandlerState& s = handlerState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Before the first report the path is worked out afresh and not stored, which may also create
    // the fallback directories.
    return s.initialised ? s.errorFile : computeErrorFile();
}

// After this the next report reads the path and the setting again.
void omResetErrorHandler()
{
    HandlerState& s = handlerState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.initialised = false;
    s.errorFile.clear();
    s.allowContinue = 0;
}

// OMMessage: the one exception and message type of the distribution object
// model, its argument values, the error-report handler and "om.errors".
//
// A message is an id plus ordered arguments; its text is built on demand
// from the id's template in the language catalogue (om_nls.h), with %1, %2,
// ... replaced by the arguments. Copies share one body (id and arguments),
// so an argument added through a copy is seen by every copy; the location
// text is per copy. Messages are thrown by value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "om_msgids.h"

class OMMessage;

// One argument value of a message: a text, a whole number, a real number or
// a nested message, rendered as text when the message is formatted.
class OMMessageArgument {
public:
    enum Kind : std::uint32_t { kText = 0, kNumber = 1, kReal = 2, kNested = 3 };

    explicit OMMessageArgument(const std::string& text);
    explicit OMMessageArgument(const char* text);
    explicit OMMessageArgument(long number);
    // A real number (written with six significant digits) or a nested message
    // (written as its full text).
    static OMMessageArgument real(double value);
    static OMMessageArgument nested(const OMMessage& message);

    OMMessageArgument(const OMMessageArgument&) = default;
    OMMessageArgument& operator=(const OMMessageArgument&) = default;
    virtual ~OMMessageArgument();

    Kind kind() const { return kind_; }
    std::string text() const { return text_; }
    std::int32_t number() const { return number_; }
    // The argument's text: the text as it is; numbers as the process's global
    // locale writes them; a nested message's text(). Never throws.
    virtual std::string asString() const;

private:
    OMMessageArgument() = default;
    Kind kind_ = kText;
    std::string text_;
    std::int32_t number_ = 0;
    double real_ = 0;
    std::shared_ptr<const OMMessage> nested_;
};

// The older name of the argument value type.
using MessageArgument = OMMessageArgument;

// The shared part of a message: id and arguments.
class OMMessageBody {
public:
    explicit OMMessageBody(long id) : id_(id) { }
    virtual ~OMMessageBody();
    long id_;
    std::vector<OMMessageArgument> arguments_;
};

class OMMessage {
public:
    explicit OMMessage(long id);
    // Message 62 with `text` as its only argument.
    explicit OMMessage(const std::string& text);
    OMMessage(const OMMessage&) = default;
    OMMessage& operator=(const OMMessage&) = default;
    virtual ~OMMessage();

    long id() const { return body_->id_; }
    void addArgument(const std::string& text);
    void addArgument(const char* text);
    void addArgument(long number);
    // Appends any argument value (real numbers, nested messages).
    void addArgument(const OMMessageArgument& argument);
    const std::vector<OMMessageArgument>& arguments() const { return body_->arguments_; }
    const std::string& location() const { return location_; }

    // The location, then "OM-<id>: " and the id's template with %n replaced
    // by the n-th argument in one left-to-right pass (every occurrence; text
    // that an argument brings in is not scanned again; a %n without an
    // argument stays as it is). A template the catalogue lacks gives
    // "OM-<id>: " followed by the arguments separated by blanks. Never throws.
    std::string text() const;

    // "<date and time> <file>:<line> ": the location of a message raised at
    // that place, and the text reported for an unexpected exception. Only the
    // last component of a path is written (__FILE__ may be passed).
    static std::string where(const char* file, int line);

    // Appends `location` to the location and throws a copy of the message.
    [[noreturn]] virtual void raise(const std::string& location);

    // Hands text() and `ask` to the error-report handler and returns its
    // answer: 1 go on, 0 stop.
    long report(long ask) const;

private:
    std::shared_ptr<OMMessageBody> body_;
    std::string location_;
};

// Calls message.raise(location); never returns.
[[noreturn]] void throwOMMessage(const OMMessage& message, const std::string& location);

// The failure idiom of the object model: a message made with its arguments
// in one call, and raised at a place in one call. Arguments are texts
// (std::string, const char*), whole numbers (any integer, kept as a 32-bit
// number) and OMMessageArgument values (real numbers, nested messages). Ids
// are named in om_msgids.h.
template <class... Args>
OMMessage omMessage(long id, const Args&... args)
{
    OMMessage m(id);
    (m.addArgument(args), ...);
    return m;
}

// Raises message `id` with `args` (as omMessage) at `file`:`line`
// ("<file>:<line>" in the location; __FILE__ may be passed).
template <class... Args>
[[noreturn]] void omRaise(long id, const char* file, int line, const Args&... args)
{
    throwOMMessage(omMessage(id, args...), OMMessage::where(file, line));
}

// Passes `text` and `ask` to the error-report handler; returns 1 (go on) or
// 0 (stop). The handler: with the setting "allow continue on error" 0 it
// shows omStopText(text, omConsoleMode()) (stop icon, OK) and answers 0;
// otherwise with `ask` set it asks `text` + "\nContinue?" (Yes/No, default
// No) and answers 1 for Yes; otherwise it answers 1 without a box. In every
// case it then replaces the file "om.errors" with `text` and a line end. The
// file's directory is the console directory, or, when that is not known, the
// per-user state directory ($XDG_STATE_HOME or ~/.local/state, then
// corvan/kitvane). The directory and the setting are taken at the first
// report of the process. Reports from several threads are serialised.
long omReportError(const std::string& text, long ask);

// The stop box's text: `text` and what happens now. In console mode the
// operation stops and the console goes on ("...; the console goes on");
// outside it, "Corvan Kitvane will Exit".
std::string omStopText(const std::string& text, long consoleMode);

// Path of "om.errors" that the handler writes (fixed at the first report;
// computed now when nothing was reported yet).
std::string omErrorFilePath();

// Forgets the directory and the setting taken at the first report, so that
// the next report takes them again (a fresh start of the object model).
void omResetErrorHandler();

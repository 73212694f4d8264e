// ZEMM_Message: a numbered message with up to five arguments, and the
// process-wide list of pending messages. A failing operation signals one or
// more messages on the list, then throws an exception with the id of the main
// one (zeex_exception.h); whoever reports the failure shows the pending
// messages and purges the list. Operations whose failures must not matter run
// inside one of the two message scopes, which save the list before and bring
// it back after (saves nest 50 deep): a statement whose failure is allowed
// inside a ZEMM_OptionalScope, an attempt whose messages never matter inside
// a ZEMM_DiscardScope. The list is saved and brought back only through them.
// Also the translation of C run-time error numbers into message ids.
//
// The list is process-wide and used from one thread.
#pragma once

#include <cstdio>
#include <string>

#include "zeel_element.h"
#include "zest_string.h"

class ZEEX_Exception;

// Services of the workbench that the message dumps use. The workbench
// installs its own at start-up; until then refresh and progress do nothing,
// nothing is cancelled and error lines go to the standard error stream.
struct ZEMM_Services {
    // Lets the GUI breathe during a long dump; may throw ZEEX_Warning 7011
    // when the user has cancelled.
    void (*refresh)() = nullptr;
    // Nonzero when the user has asked to cancel.
    int (*cancelled)() = nullptr;
    // Clears the cancel request.
    void (*clear_cancel)() = nullptr;
    // Reports progress message id (with no arguments).
    void (*progress)(long id) = nullptr;
    // Writes one error line (without its line end) on the current channel.
    void (*print_error)(const char* line) = nullptr;
};

class ZEMM_Message : public ZEEL_Element {
public:
    // Most saved lists kept at once.
    static constexpr int kMaxSaved = 50;
    // Most arguments of one message.
    static constexpr int kMaxArgs = 5;

    // A new heap message with that id, no text and no arguments, not on the
    // list. The caller owns it until it is signalled.
    static ZEMM_Message* NewMessage(long id);
    // NewMessage(id) and Signal(); returns id.
    static long InitSignal(long id);

    // A new heap message with the same id, text and arguments, not on the
    // list.
    ZEEL_Element* Clone() const override;
    // Frees text and arguments; does not take the message off the list.
    ~ZEMM_Message() override;

    long Id() const { return m_id; }
    int ArgCount() const { return m_arg_count; }
    // Argument i (0-4); an empty string when not added.
    const ZEST_String& Arg(int i) const { return m_args[i]; }

    // Adds the next argument: "%ld", "%lu", "%d", "%u", "%.2f" or the text.
    // Returns the new argument count, or -1 (nothing changed) when five are
    // present already.
    int AddArg(long value);
    int AddArg(unsigned long value);
    int AddArg(int value);
    int AddArg(unsigned int value);
    int AddArg(short value);
    int AddArg(unsigned short value);
    int AddArg(double value);
    // The date in the timestamp format.
    int AddArg(const ZEDT_Date& value);
    int AddArg(const ZEST_String& value);
    int AddArg(const char* value);
    // Text and all five arguments empty, count 0.
    void ClearArgs();

    // The formatted text: on first use (and after ClearArgs) the message of
    // Id() with the five arguments.
    const ZEST_String& Message();

    // Puts the message on the pending list unless it is on it already (the
    // list owns it from then on); returns the id.
    long Signal();
    // Takes the message off the list (not deleting it): the caller owns it
    // again. Nothing when it is not on the list.
    void RemoveFromList();
    // Nonzero while the message is on the pending list.
    int IsOnList() const { return m_on_list; }
    // A bound: the message tells of a figure kept at the bound of its field
    // (zemm_signal_bound), a warning about an object that was read whole,
    // which makes nothing incomplete or not valid.
    void MarkBound() { m_bound = 1; }
    int IsBound() const { return m_bound; }

    // Number of pending messages.
    static long Count();
    // Number of pending messages that are not bounds (IsBound): those that
    // say something was left out or failed.
    static long FaultCount();
    // Pending message i (0 = the oldest); null when i is out of range.
    static ZEMM_Message* Pending(long i);
    // Number of lists the open message scopes have saved (0 outside every
    // scope).
    static long SavedCount();
    // Deletes the most recently signalled pending message.
    static void DeleteLast();
    // Deletes every pending message.
    static void Purge();
    // Deletes every pending message and every saved list: a fresh start for
    // a test or a program that begins again, never inside a message scope.
    static void PurgeAll();
    // Writes the text of message id, unformatted, and a line end to the
    // standard error stream; returns id.
    static long LogError(long id);

    // The dumps write each pending message as its message line (message
    // 23024 with "ZE", the id as five digits and the text) and then purge.
    // To a file, one line each; clears the cancel request at the end.
    static void DumpMessages(FILE* out);
    // As error lines on the current channel; stops early when the user
    // cancels (the messages are purged all the same).
    static void DumpMessages();
    // Into out, each line followed by an empty line, reflowed between the
    // margins left and right (out's prefix, postfix and add-CR flag apply).
    // The margins are checked first: a right margin that is neither 0 nor
    // at least left + out's minimum width raises ZEEX_STMarginBoundsError
    // and the messages stay pending.
    static void DumpMessages(ZEST_String& out, long left, long right);
    // Into out, each line followed by an empty line, as it is: no line is
    // folded, so that a path or a name stays whole on its line.
    static void DumpMessages(std::string& out);

    // Installs the workbench services (see ZEMM_Services); members left null
    // keep their defaults.
    static void SetServices(const ZEMM_Services& services);

private:
    // The two message scopes are the only way to save and bring back the
    // list, so a save never goes without its restore.
    friend class ZEMM_OptionalScope;
    friend class ZEMM_DiscardScope;
    // Pushes the pending messages (possibly none) onto the saved stack and
    // leaves none pending. Returns 1, or 0 when 50 lists are saved already
    // (the messages then stay pending).
    static int Save();
    // Deletes the pending messages and makes the most recently saved list
    // pending again. Returns 1, or 0 (nothing changed) when no list is saved.
    static int Restore();
    // Makes the most recently saved list pending again, followed by the
    // messages that were pending. Returns 1, or 0 when no list is saved.
    static int Merge();

    explicit ZEMM_Message(long id);
    ZEMM_Message(const ZEMM_Message& other);
    ZEMM_Message& operator=(const ZEMM_Message&) = delete;
    int AddArgText(const ZEST_String& text);
    // The message line of this message (message 23024).
    ZEST_String Line();

    long m_id;
    ZEST_String m_text;
    ZEST_String m_args[kMaxArgs];
    int m_arg_count = 0;
    int m_on_list = 0;
    int m_bound = 0;
};

// The scope of a statement whose failure is allowed. It saves the pending
// messages when it opens; when it closes, also when an exception leaves it
// (a cancel, a failure that is not allowed), they are pending again followed
// by what was signalled inside, so nothing signalled before the statement is
// lost. The caller that catches the failure it allows calls DropFailure to
// forget that failure's messages. With 50 lists saved already nothing is
// saved and the scope keeps the count of the pending messages instead, with
// the same result. This is the one form of an optional statement: never
// save and merge the list by hand.
//
//     ZEMM_OptionalScope scope;
//     try { ... } catch (const ZEEX_DatabaseException&) { scope.DropFailure(); }
//
// A handler that allows a whole class that a cancel belongs to (every
// ZEEX_Warning, every ZEEX_Exception) passes the failure:
//
//     try { ... } catch (const ZEEX_Exception& e) { scope.DropFailure(e); ... }
class ZEMM_OptionalScope {
public:
    ZEMM_OptionalScope();
    ~ZEMM_OptionalScope();
    ZEMM_OptionalScope(const ZEMM_OptionalScope&) = delete;
    ZEMM_OptionalScope& operator=(const ZEMM_OptionalScope&) = delete;

    // Deletes the messages signalled inside the scope so far; those pending
    // before it are kept.
    void DropFailure();
    // The same for the failure being handled; a cancel (ZEEX_CANCELLED) is
    // never an allowed failure: it is rethrown with its messages. Call it
    // only from the handler of failure.
    void DropFailure(const ZEEX_Exception& failure);

private:
    int m_saved;
    long m_base;
};

// The scope of an attempt whose messages never matter (a probe, a parse
// whose failure has a fallback, a clean-up that must go on): nothing of the
// attempt stays pending, and what was pending before it is pending again
// when the scope closes. An exception that leaves the scope (a cancel, a
// failure the attempt does not handle) keeps its messages after those from
// before, as with ZEMM_OptionalScope. A handler that catches every failure
// passes it to RethrowCancel, so a cancel is never taken for the attempt's
// failure. With 50 lists saved already the scope keeps the count of the
// pending messages instead, with the same result. The one form of "try it
// quietly": never save and restore the list by hand.
//
//     ZEMM_DiscardScope scope;
//     try { ... } catch (const ZEEX_Exception& e) { scope.RethrowCancel(e); fallback(); }
class ZEMM_DiscardScope {
public:
    ZEMM_DiscardScope();
    ~ZEMM_DiscardScope();
    ZEMM_DiscardScope(const ZEMM_DiscardScope&) = delete;
    ZEMM_DiscardScope& operator=(const ZEMM_DiscardScope&) = delete;

    // A cancel (ZEEX_CANCELLED) is rethrown with its messages; any other
    // failure returns, its messages going when the scope closes. Call it
    // only from the handler of failure.
    void RethrowCancel(const ZEEX_Exception& failure);

private:
    int m_saved;
    long m_base;
    int m_exceptions;
};

// The message id for a C run-time error number (0: the current errno):
// 2 -> 7029, 6 or 19 -> 7054, 12 -> 7091, 13 -> 7030, 28 -> 7021, any other
// -> 7003.
long zemm_errno_to_message(int error_number);

// Signals the message of a C run-time error number (0: the current errno)
// naming `name`; 7003, which says no reason of its own, gets the system's
// text of the error as its second argument ("Read-only file system").
// Returns the message id.
long zemm_signal_errno(int error_number, const ZEST_String& name);

// Numbered messages, the pending list with its stack of saved lists, the
// message dumps and the error-number translation.
#include "zemm_message.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "zeex_exception.h"
#include "zetx_catalogue.h"
#include "zeut_msgids.h"

namespace {

using MessageList = std::vector<ZEMM_Message*>;

// The messages now pending, oldest first. A message on this list or a saved one is owned by it:
// purging deletes it, whereas RemoveFromList hands it back.
MessageList g_pending;
// A stack of lists put aside by Save; Restore and Merge take the newest one off its end.
std::vector<MessageList> g_saved;

void DefaultPrintError(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
}

// Callbacks of the host. An empty one is skipped by the helpers below, except that print_error
// falls back to standard error.
ZEMM_Services g_services;

void Refresh()
{
    if (g_services.refresh)
        g_services.refresh();
}

bool Cancelled()
{
    return g_services.cancelled && g_services.cancelled();
}

void ClearCancel()
{
    if (g_services.clear_cancel)
        g_services.clear_cancel();
}

void DeleteAll(MessageList& list)
{
    // The list is emptied before the first delete, so code reached from a destructor does not meet
    // a half-deleted list.
    MessageList doomed;
    doomed.swap(list);
    for (ZEMM_Message* m : doomed)
        delete m;
}

// At unload every pending and saved message is deleted.
struct Cleanup {
    // g_cleanup is defined after the lists and is therefore destroyed before them, so they still
    // exist when this runs.
    ~Cleanup() { ZEMM_Message::PurgeAll(); }
} g_cleanup;

}  // namespace

ZEMM_Message::ZEMM_Message(long id) : m_id(id) { }

// Copies identity, text and arguments but not m_on_list: the copy is not pending because the
// source is, and needs its own Signal.
ZEMM_Message::ZEMM_Message(const ZEMM_Message& other)
    : ZEEL_Element(other), m_id(other.m_id), m_text(other.m_text), m_arg_count(other.m_arg_count),
      m_bound(other.m_bound)
{
    for (int i = 0; i < kMaxArgs; ++i)
        m_args[i].Copy(other.m_args[i]);
}

ZEMM_Message::~ZEMM_Message() = default;

ZEMM_Message* ZEMM_Message::NewMessage(long id)
{
    // The caller owns the message until Signal puts it on the pending list.
    return new ZEMM_Message(id);
}

long ZEMM_Message::InitSignal(long id)
{
    return NewMessage(id)->Signal();
}

ZEEL_Element* ZEMM_Message::Clone() const
{
    return new ZEMM_Message(*this);
}

// ---------------------------------------------------------------- arguments

int ZEMM_Message::AddArgText(const ZEST_String& text)
{
    // Returns the new argument count, or -1 when the message is full; the surplus argument is then
    // dropped and the message stays usable.
    if (m_arg_count >= kMaxArgs)
        return -1;
    m_args[m_arg_count].Copy(text);
    return ++m_arg_count;
}

int ZEMM_Message::AddArg(long value)
{
    return AddArgText(ZEST_Arg(value, "%ld"));
}
int ZEMM_Message::AddArg(unsigned long value)
{
    return AddArgText(ZEST_Arg(value, "%lu"));
}
int ZEMM_Message::AddArg(int value)
{
    return AddArgText(ZEST_Arg(value, "%d"));
}
int ZEMM_Message::AddArg(unsigned int value)
{
    return AddArgText(ZEST_Arg(value, "%u"));
}
int ZEMM_Message::AddArg(short value)
{
    return AddArgText(ZEST_Arg(value, "%d"));
}
int ZEMM_Message::AddArg(unsigned short value)
{
    return AddArgText(ZEST_Arg(value, "%u"));
}
int ZEMM_Message::AddArg(double value)
{
    // Rounded to two decimals: 3.14159 is shown as 3.14.
    return AddArgText(ZEST_Arg(value, "%.2f"));
}
int ZEMM_Message::AddArg(const ZEDT_Date& value)
{
    return AddArgText(ZEST_Arg(value, nullptr));
}
int ZEMM_Message::AddArg(const ZEST_String& value)
{
    return AddArgText(value);
}
int ZEMM_Message::AddArg(const char* value)
{
    return AddArgText(ZEST_String(value));
}

void ZEMM_Message::ClearArgs()
{
    // The text goes as well, so that the next Message call formats it from the new arguments.
    m_text.Copy("");
    for (ZEST_String& a : m_args)
        a.Copy("");
    m_arg_count = 0;
}

const ZEST_String& ZEMM_Message::Message()
{
    // The text is built on first use and then kept, so arguments added later do not show until
    // ClearArgs empties it. Arguments not given are passed as they stand in m_args.
    if (m_text.IsEmpty()) {
        m_text.Format(m_id, ZEST_Arg(m_args[0]), ZEST_Arg(m_args[1]), ZEST_Arg(m_args[2]), ZEST_Arg(m_args[3]),
                      ZEST_Arg(m_args[4]));
    }
    return m_text;
}

ZEST_String ZEMM_Message::Line()
{
    ZEST_String line;
    // The number is padded to five digits: 7029 is passed as 07029.
    line.Format(ZEUT_MSG_RANGE_LINE, ZEST_Arg("ZE"), ZEST_Arg(m_id, "%05ld"), ZEST_Arg(Message()));
    return line;
}

// ------------------------------------------------------------- pending list

long ZEMM_Message::Signal()
{
    // A second Signal changes nothing, which keeps a message from being listed, and later deleted,
    // twice.
    if (!m_on_list) {
        g_pending.push_back(this);
        m_on_list = 1;
    }
    return m_id;
}

// Takes the message off without deleting it; the caller owns it from then on.
void ZEMM_Message::RemoveFromList()
{
    if (!m_on_list)
        return;
    auto take = [this](MessageList& list) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == this) {
                list.erase(it);
                // The erase invalidates the iterator, so the search must stop at once.
                return true;
            }
        }
        return false;
    };
    if (!take(g_pending)) {
        // The message may have been put aside by Save since it was signalled; the newest saved
        // list is searched first.
        for (auto saved = g_saved.rbegin(); saved != g_saved.rend(); ++saved) {
            if (take(*saved))
                break;
        }
    }
    m_on_list = 0;
}

long ZEMM_Message::Count()
{
    return static_cast<long>(g_pending.size());
}

long ZEMM_Message::FaultCount()
{
    // Counts the pending messages whose m_bound is 0; saved lists are not looked at.
    return static_cast<long>(
        std::count_if(g_pending.begin(), g_pending.end(), [](const ZEMM_Message* m) { return m->m_bound == 0; }));
}

ZEMM_Message* ZEMM_Message::Pending(long i)
{
    if (i < 0 || i >= Count())
        return nullptr;
    return g_pending[static_cast<std::size_t>(i)];
}

int ZEMM_Message::Save()
{
    // At the limit nothing is moved and 0 is returned. The caller must then not call Restore or
    // Merge, which would take the list of an outer Save.
    if (g_saved.size() >= static_cast<std::size_t>(kMaxSaved))
        return 0;
    // An empty list is pushed too, so that every Save pairs with its own
    // Restore or Merge.
    g_saved.push_back(MessageList());
    g_saved.back().swap(g_pending);
    return 1;
}

int ZEMM_Message::Restore()
{
    if (g_saved.empty())
        return 0;
    // The current messages are deleted and the saved ones take their place. With nothing saved,
    // the early return leaves the current ones alone.
    Purge();
    g_pending.swap(g_saved.back());
    g_saved.pop_back();
    return 1;
}

int ZEMM_Message::Merge()
{
    if (g_saved.empty())
        return 0;
    MessageList current;
    current.swap(g_pending);
    g_pending.swap(g_saved.back());
    g_saved.pop_back();
    // The saved messages are older and go first: saved A, B and current C give A, B, C.
    g_pending.insert(g_pending.end(), current.begin(), current.end());
    return 1;
}

// If Save fails, the earlier messages stay in the pending list, and m_base marks where this
// scope's own begin. m_saved must be initialised before m_base, which reads it.
ZEMM_OptionalScope::ZEMM_OptionalScope()
    : m_saved(ZEMM_Message::Save()), m_base(m_saved ? 0 : ZEMM_Message::Count()) { }

ZEMM_OptionalScope::~ZEMM_OptionalScope()
{
    if (m_saved)
        ZEMM_Message::Merge();
}

void ZEMM_OptionalScope::DropFailure()
{
    // Deletes from the end down to the base: with 3 messages before the scope and 5 now, the last
    // 2 go.
    while (ZEMM_Message::Count() > m_base)
        ZEMM_Message::DeleteLast();
}

void ZEMM_OptionalScope::DropFailure(const ZEEX_Exception& failure)
{
    if (failure.Status() == ZEEX_CANCELLED)
        throw;
    DropFailure();
}

ZEMM_DiscardScope::ZEMM_DiscardScope()
    : m_saved(ZEMM_Message::Save()), m_base(m_saved ? 0 : ZEMM_Message::Count()),
      m_exceptions(std::uncaught_exceptions())
{ }

ZEMM_DiscardScope::~ZEMM_DiscardScope()
{
    // Compared with the count at construction, not with zero, so that a scope opened during
    // another unwinding works: opened at 1, it is left by an exception only if the count is now 2.
    if (std::uncaught_exceptions() > m_exceptions) {
        // An exception leaves: its messages stay, after those from before.
        if (m_saved)
            ZEMM_Message::Merge();
        return;
    }
    if (m_saved) {
        ZEMM_Message::Restore();
        return;
    }
    // Save had failed, so the earlier messages are in the same list and must be spared.
    while (ZEMM_Message::Count() > m_base)
        ZEMM_Message::DeleteLast();
}

void ZEMM_DiscardScope::RethrowCancel(const ZEEX_Exception& failure)
{
    if (failure.Status() == ZEEX_CANCELLED)
        throw;
}

long ZEMM_Message::SavedCount()
{
    return static_cast<long>(g_saved.size());
}

void ZEMM_Message::PurgeAll()
{
    // Restore brings the next saved list into the pending one, and the following pass deletes it,
    // until the stack is empty.
    do
        Purge();
    while (Restore());
}

void ZEMM_Message::DeleteLast()
{
    if (g_pending.empty())
        return;
    ZEMM_Message* last = g_pending.back();
    g_pending.pop_back();
    delete last;
}

void ZEMM_Message::Purge()
{
    DeleteAll(g_pending);
}

// Writes straight to standard error without creating a message, so the pending list is untouched.
// The id is returned for use as a status.
long ZEMM_Message::LogError(long id)
{
    const char* text = ZETX_Catalogue::Text(id);
    if (text)
        std::fprintf(stderr, "%s\n", text);
    else
        std::fprintf(stderr, "Message %ld (no text)\n", id);
    return id;
}

// ----------------------------------------------------------------- dumps

void ZEMM_Message::DumpMessages(FILE* out)
{
    if (!g_pending.empty()) {
        // Indexed, with the size read anew each time, because Refresh runs host code that might
        // signal a message and so move the vector's storage.
        for (std::size_t i = 0; i < g_pending.size(); ++i) {
            Refresh();
            const ZEST_String line = g_pending[i]->Line();
            std::fprintf(out, "%s\n", line.Text());
        }
        Purge();
    }
    ClearCancel();
}

void ZEMM_Message::DumpMessages()
{
    // A cancel left from earlier work would otherwise stop the output before its first line.
    ClearCancel();
    for (std::size_t i = 0; i < g_pending.size(); ++i) {
        Refresh();
        if (Cancelled())
            break;
        const ZEST_String line = g_pending[i]->Line();
        if (g_services.print_error)
            g_services.print_error(line.Text());
        else
            DefaultPrintError(line.Text());
    }
    // Runs after a cancel too, so the messages not yet printed are dropped with the rest.
    Purge();
}

void ZEMM_Message::DumpMessages(ZEST_String& out, long left, long right)
{
    // The margins are checked before anything is purged.
    const long effectiveLeft = left < 0 ? static_cast<long>(out.LeftMargin()) : left;
    if (right < 0 || (right != 0 && right < effectiveLeft + static_cast<long>(out.MinimumWidth())))
        throw ZEEX_STMarginBoundsError();
    // The text is collected with formatting off and laid out once at the end.
    out.DisableFormatting();
    out.Copy("");
    if (g_pending.empty())
        return;
    if (g_services.progress)
        g_services.progress(ZEUT_MSG_COLLECTING);
    out.ExtendString(250 * g_pending.size(), 0);
    for (std::size_t i = 0; i < g_pending.size(); ++i) {
        Refresh();
        out.Concatenate(g_pending[i]->Line());
        out.Concatenate("\r\n\r\n");
    }
    // The lines are already in out. From here on a failure in formatting no longer brings the
    // messages back.
    Purge();
    out.LeftMargin(left);
    out.RightMargin(right);
    // Message texts are prose: an unpaired double quote in an argument must
    // not make the already purged messages unreportable.
    const ZEST_String::QuoteAction doubled = out.DoubleQuoteAction();
    out.DoubleQuoteAction(ZEST_String::QuoteKeep);
    try {
        out.EnableFormatting(1);
    } catch (...) {
        // The caller's quote setting is put back on both the failing and the normal path.
        out.DoubleQuoteAction(doubled);
        throw;
    }
    out.DisableFormatting();
    out.DoubleQuoteAction(doubled);
}

void ZEMM_Message::DumpMessages(std::string& out)
{
    out.clear();
    if (g_pending.empty())
        return;
    if (g_services.progress)
        g_services.progress(ZEUT_MSG_COLLECTING);
    for (std::size_t i = 0; i < g_pending.size(); ++i) {
        Refresh();
        out += g_pending[i]->Line().View();
        out += "\n\n";
    }
    Purge();
}

void ZEMM_Message::SetServices(const ZEMM_Services& services)
{
    // The struct is copied, so the caller's own need not outlive the call.
    g_services = services;
}

// ------------------------------------------------------- error numbers

long zemm_errno_to_message(int error_number)
{
    // Zero means the current errno, which the caller must not have disturbed since the failure.
    const int n = error_number == 0 ? errno : error_number;
    switch (n) {
    case ENOENT: return ZEUT_MSG_NO_FILE;
    case ENXIO:
    case ENODEV: return ZEUT_MSG_NO_DEVICE;
    case ENOMEM: return ZEUT_MSG_NO_MEMORY;
    case EACCES: return ZEUT_MSG_PERMISSION;
    case ENOSPC: return ZEUT_MSG_DEVICE_FULL;
    default: return ZEUT_MSG_IO_ERROR;
    }
}

long zemm_signal_errno(int error_number, const ZEST_String& name)
{
    // Taken first, since creating the message below could change errno.
    const int n = error_number == 0 ? errno : error_number;
    const long id = zemm_errno_to_message(n);
    ZEMM_Message* message = ZEMM_Message::NewMessage(id);
    message->AddArg(name);
    // Only the general message gets the system's reason as a second argument: ENOENT gives the
    // no-file message with the name alone, EPIPE the general one with the name and "Broken pipe".
    if (id == ZEUT_MSG_IO_ERROR) {
        const char* reason = ::strerrordesc_np(n);
        message->AddArg(reason != nullptr ? reason : "unknown error");
    }
    // The pending list owns the message from here; the caller gets just its number.
    return message->Signal();
}

// The console's repository control, discovery cache and event control.
#include "zeconsole_objects.h"

namespace zeconsole {

using zeole::Arguments;
using zeole::BString;
using zeole::SafeArray;
using zeole::Variant;
using zeole::VarType;

// ---------------------------------------------------------------- CallLog

void CallLog::Add(ConsoleCall call)
{
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(call));
}

std::vector<ConsoleCall> CallLog::Calls() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // A copy, so the caller can go through it while other threads add calls.
    return calls_;
}

// Compares the method name exactly and keeps the order of the calls. The log may be shared by
// several objects, so calls of the same method on different objects come back together.
std::vector<ConsoleCall> CallLog::Calls(std::string_view method) const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<ConsoleCall> out;
    for (const ConsoleCall& c : calls_)
        if (c.method == method)
            out.push_back(c);
    return out;
}

void CallLog::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

// ---------------------------------------------------------- ConsoleObject

ConsoleObject::ConsoleObject(std::string progId, std::shared_ptr<CallLog> log)
    : progId_(std::move(progId)), log_(std::move(log))
{
    AddMethod("GetErrorInfo", 0, [this](const Arguments&) {
        // Reading the error does not clear it, and neither does a later accepted call: it stays
        // until the next Refuse replaces it.
        std::optional<ErrorInfo> last = LastError();
        log_->Add(ConsoleCall{progId_, "GetErrorInfo", {}, true});
        // An empty Variant tells the caller that nothing has been refused so far.
        return last ? PackErrorInfo(*last) : Variant();
    });
}

std::optional<ErrorInfo> ConsoleObject::LastError() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lastError_;
}

// Ends a call that the object turns down: the text is kept for GetErrorInfo, the call is logged
// with a false answer, and false is returned. The caller learns the reason only by asking for
// GetErrorInfo afterwards.
Variant ConsoleObject::Refuse(ConsoleCall call, const std::string& text)
{
    {
        // Held only for the error; the log has a lock of its own.
        std::lock_guard<std::mutex> guard(lock_);
        lastError_ = ErrorInfo{kRefusedCode, progId_, text};
    }
    call.answer = false;
    log_->Add(std::move(call));
    return Variant(false);
}

Variant ConsoleObject::Accept(ConsoleCall call)
{
    call.answer = true;
    log_->Add(std::move(call));
    return Variant(true);
}

// ------------------------------------------------ CorvanQelRepositoryCtrl

CorvanQelRepositoryCtrl::CorvanQelRepositoryCtrl(std::shared_ptr<CallLog> log)
    : ConsoleObject(kRepositoryCtrlProgId, std::move(log)), refusal_("No repository logon is set")
{
    AddMethod("GetRepLogonInfo", 3, [this](const Arguments& a) { return GetRepLogonInfo(a); });
}

void CorvanQelRepositoryCtrl::SetLogonInfo(std::string user, std::string password, std::string service)
{
    // The three values change under one lock, so GetRepLogonInfo cannot hand out a new user with
    // an old password.
    std::lock_guard<std::mutex> guard(lock_);
    hasLogon_ = true;
    user_ = std::move(user);
    password_ = std::move(password);
    service_ = std::move(service);
}

void CorvanQelRepositoryCtrl::RefuseLogonInfo(std::string text)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Only the flag turns the log-on off. The old values stay stored but are not handed out until
    // SetLogonInfo sets the flag again.
    hasLogon_ = false;
    refusal_ = std::move(text);
}

Variant CorvanQelRepositoryCtrl::GetRepLogonInfo(const Arguments& a)
{
    // All three arguments are checked before the state is read or any of them is set.
    for (std::size_t i = 0; i < 3; ++i)
        a.CheckOut(i, VarType::BStr);
    // The argument list is left empty, so the user, password and service handed out do not appear
    // in the call log.
    ConsoleCall call{progId(), "GetRepLogonInfo", {}, false};
    std::string user, password, service, refusal;
    bool answer = false;
    {
        // The state is copied and the lock released first, because Refuse takes lock_ itself and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> guard(lock_);
        answer = hasLogon_;
        user = user_;
        password = password_;
        service = service_;
        refusal = refusal_;
    }
    if (!answer)
        return Refuse(std::move(call), refusal);
    a.SetOut(0, Variant(BString(user)));
    a.SetOut(1, Variant(BString(password)));
    a.SetOut(2, Variant(BString(service)));
    return Accept(std::move(call));
}

// ------------------------------------------------ CorvanQelDiscoveryCache

CorvanQelDiscoveryCache::CorvanQelDiscoveryCache(std::shared_ptr<CallLog> log)
    : ConsoleObject(kDiscoveryCacheProgId, std::move(log))
{
    AddMethod("GetObjectList", 5, [this](const Arguments& a) { return GetObjectList(a); });
}

void CorvanQelDiscoveryCache::SetObjectList(std::int16_t type, std::vector<std::string> names)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces the whole list of this type; the lists of other types stay.
    lists_[type] = std::move(names);
}

void CorvanQelDiscoveryCache::RefuseObjectList(std::optional<std::string> text)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Without a text the refusal is lifted. The lists are untouched either way, so they are served
    // again afterwards.
    refusal_ = std::move(text);
}

// Answers with the names stored for the type in argument 0 that pass the filter in argument 1. The
// two flags are recorded in the call log and do not change the selection.
Variant CorvanQelDiscoveryCache::GetObjectList(const Arguments& a)
{
    const std::int16_t type = a.Short(0);
    const std::string filter = a.Text(1);
    const bool first = a.Bool(2), second = a.Bool(3);
    a.CheckOut(4, VarType::Variant);
    ConsoleCall call{
        progId(), "GetObjectList", {std::to_string(type), filter, first ? "1" : "0", second ? "1" : "0"}, false};
    std::optional<std::string> refusal;
    std::vector<Variant> names;
    {
        std::lock_guard<std::mutex> guard(lock_);
        refusal = refusal_;
        auto it = lists_.find(type);
        // An unknown type simply gives no names. For a list of "a" and "b", the filter "*" or an
        // empty one gives both, "b" gives one, and "a*" gives none, since there is no pattern
        // matching.
        if (it != lists_.end())
            for (const std::string& n : it->second)
                if (filter.empty() || filter == "*" || filter == n)
                    names.emplace_back(BString(n));
    }
    // A refusal wins over any names found, and argument 4 is then left unset.
    if (refusal)
        return Refuse(std::move(call), *refusal);
    // With no names the argument becomes an empty Variant, not an array of no elements, and the
    // call is still accepted. A caller has to test for an array before reading elements.
    a.SetOut(4, names.empty() ? Variant() : Variant(SafeArray::Vector(VarType::Variant, names)));
    return Accept(std::move(call));
}

// ----------------------------------------------------------- QELEventCtrl

QELEventCtrl::QELEventCtrl(std::shared_ptr<CallLog> log) : ConsoleObject(kEventCtrlProgId, std::move(log))
{
    AddMethod("RegisterEventInterest", 3, [this](const Arguments& a) { return RegisterEventInterest(a); });
    AddMethod("FlushNotificationQueue", 2, [this](const Arguments& a) { return FlushNotificationQueue(a); });
}

void QELEventCtrl::RefuseEventInterest(std::string path, std::optional<std::string> text)
{
    std::lock_guard<std::mutex> guard(lock_);
    // A text sets or replaces the refusal for this path; no text removes it, which does nothing if
    // there was none.
    if (text)
        refusedPaths_[std::move(path)] = std::move(*text);
    else
        refusedPaths_.erase(path);
}

void QELEventCtrl::RefuseFlush(std::optional<std::string> text)
{
    std::lock_guard<std::mutex> guard(lock_);
    flushRefusal_ = std::move(text);
}

Variant QELEventCtrl::RegisterEventInterest(const Arguments& a)
{
    const std::string handler = a.Text(0), path = a.Text(1), filter = a.Text(2);
    // Logged as the caller wrote it, before the queues turn the handler name into their key.
    ConsoleCall call{progId(), "RegisterEventInterest", {handler, path, filter}, false};
    std::optional<std::string> refusal;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = refusedPaths_.find(path);
        // A path's own entry comes first; the fallback entry is used only for a path that has
        // none.
        if (it == refusedPaths_.end())
            it = refusedPaths_.find("");
        if (it != refusedPaths_.end())
            refusal = it->second;
    }
    // A refused interest does not reach the queues, so it brings the handler no notifications.
    // Interests registered earlier remain.
    if (refusal)
        return Refuse(std::move(call), *refusal);
    queues_.AddInterest(handler, path, filter);
    return Accept(std::move(call));
}

Variant QELEventCtrl::FlushNotificationQueue(const Arguments& a)
{
    const std::string handler = a.Text(0);
    // Checked ahead of the flush, because dropped notifications cannot be brought back.
    a.CheckOut(1, VarType::I4);
    ConsoleCall call{progId(), "FlushNotificationQueue", {handler}, false};
    std::optional<std::string> refusal;
    {
        std::lock_guard<std::mutex> guard(lock_);
        refusal = flushRefusal_;
    }
    if (refusal)
        return Refuse(std::move(call), *refusal);
    // Only the queue is emptied; the handler's interests stay and later events are queued again.
    // An unknown handler counts as 0 dropped and the call is accepted.
    const std::size_t dropped = queues_.Flush(handler);
    // The cast makes the count the 32-bit integer that was checked for above.
    a.SetOut(1, Variant(static_cast<std::int32_t>(dropped)));
    return Accept(std::move(call));
}

}  // namespace zeconsole

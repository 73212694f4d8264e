// The management console's automation objects as the distribution component
// calls them through platform/ole: the repository control (repository
// logon), the discovery cache (object lists) and the event control (event
// interest, notification queues), each with GetErrorInfo.
//
// Each object answers from what its host or a test set: a logon, object
// lists by type, refusals with the console's error text. Every call, with
// its in-arguments as text and its answer, goes to a call log (out
// arguments are never logged, so a logon's password never is). The objects
// may be called from several threads at once; their state is guarded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zeconsole_events.h"
#include "zeconsole_ulm.h"
#include "zeole_dispatch.h"

namespace zeconsole {

// ProgIDs of the console's objects and names of the two event handlers.
inline constexpr char kRepositoryCtrlProgId[] = "CorvanQelRepositoryCtrl";
inline constexpr char kDiscoveryCacheProgId[] = "CorvanQelDiscoveryCache";
inline constexpr char kEventCtrlProgId[] = "QELEventCtrl";
inline constexpr char kEventNotificationHandler[] = "PXN.EVENTNOTIFICATIONHANDLER";
inline constexpr char kUsageEventHandler[] = "PXN.ZASKEVENTHANDLER";

// Error code the console's objects record with a refusal.
inline constexpr std::int32_t kRefusedCode = 1;

// One call into a console object.
struct ConsoleCall {
    std::string object;  // ProgID
    std::string method;  // "GetObjectList"
    std::vector<std::string> arguments;  // in-arguments as text; out arguments are left out
    bool answer = false;  // the BOOL answered (GetErrorInfo: true)
};

// The calls into a set of console objects, in the order they happened.
class CallLog {
public:
    void Add(ConsoleCall call);
    std::vector<ConsoleCall> Calls() const;
    // The calls of one method, in order.
    std::vector<ConsoleCall> Calls(std::string_view method) const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<ConsoleCall> calls_;
};

// Common part of the console's objects: the last failure, GetErrorInfo and
// the call log.
class ConsoleObject : public zeole::DispatchObject {
public:
    // The description of this object's last failure; nothing before the first.
    std::optional<ErrorInfo> LastError() const;

protected:
    // progId names the object in its errors and log entries; calls go to log.
    ConsoleObject(std::string progId, std::shared_ptr<CallLog> log);
    // Records a refusal with text and answers FALSE.
    zeole::Variant Refuse(ConsoleCall call, const std::string& text);
    // Logs the call and answers TRUE.
    zeole::Variant Accept(ConsoleCall call);
    const std::string& progId() const { return progId_; }
    mutable std::mutex lock_;  // guards the scripted state of the derived class

private:
    std::string progId_;
    std::shared_ptr<CallLog> log_;
    std::optional<ErrorInfo> lastError_;  // under lock_
};

// The repository control: GetRepLogonInfo(BSTR* user, BSTR* password,
// BSTR* service) -> BOOL. Until a logon is set it refuses with the text
// "No repository logon is set".
class CorvanQelRepositoryCtrl : public ConsoleObject {
public:
    explicit CorvanQelRepositoryCtrl(std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

    // Answers TRUE with these three texts from now on.
    void SetLogonInfo(std::string user, std::string password, std::string service);
    // Answers FALSE, recording text as its error, from now on.
    void RefuseLogonInfo(std::string text);

private:
    zeole::Variant GetRepLogonInfo(const zeole::Arguments& args);

    bool hasLogon_ = false;
    std::string user_, password_, service_, refusal_;
};

// The discovery cache: GetObjectList(short type, BSTR filter, BOOL, BOOL,
// VARIANT* result) -> BOOL. The result is an empty variant when no name
// matches, else a one-dimensional array (lower bound 0) of variants, each a
// BSTR name, in the order set. The filter "" or "*" matches every name,
// any other text that name exactly; the two flags are logged, not used.
class CorvanQelDiscoveryCache : public ConsoleObject {
public:
    explicit CorvanQelDiscoveryCache(std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

    // The names known for an object type (replacing earlier ones).
    void SetObjectList(std::int16_t type, std::vector<std::string> names);
    // Refuses every GetObjectList with text; nothing: answers again.
    void RefuseObjectList(std::optional<std::string> text);

private:
    zeole::Variant GetObjectList(const zeole::Arguments& args);

    std::map<std::int16_t, std::vector<std::string>> lists_;
    std::optional<std::string> refusal_;
};

// The event control: RegisterEventInterest(BSTR handler, BSTR path, BSTR
// filter) -> BOOL records the interest in its notification queues;
// FlushNotificationQueue(BSTR handler, long* count) -> BOOL drops the
// handler's queued notifications and answers their number. Event sources of
// the console post through Queues().
class QELEventCtrl : public ConsoleObject {
public:
    explicit QELEventCtrl(std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

    // Refuses registrations of path ("" every path) with text; nothing:
    // accepts that path again.
    void RefuseEventInterest(std::string path, std::optional<std::string> text);
    // Refuses every flush with text; nothing: answers again.
    void RefuseFlush(std::optional<std::string> text);

    NotificationQueues& Queues() { return queues_; }

private:
    zeole::Variant RegisterEventInterest(const zeole::Arguments& args);
    zeole::Variant FlushNotificationQueue(const zeole::Arguments& args);

    std::map<std::string, std::string> refusedPaths_;  // "" = every path
    std::optional<std::string> flushRefusal_;
    NotificationQueues queues_;
};

}  // namespace zeconsole

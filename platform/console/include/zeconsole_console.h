// The management console as the distribution component meets it inside a
// process: the console's three automation objects, made running under their
// ProgIDs so that the component finds them through zeole::GetActiveObject,
// with one call log for all three.
//
// A test (or the program that hosts the task controls) makes one console,
// scripts its objects' answers, starts the objects it wants running, and
// lets the console go out of scope to revoke them. Objects can be started
// and stopped one by one at any time, for instance while the component is
// asking the user to retry because an object is not running.
#pragma once

#include <memory>

#include "zeconsole_objects.h"
#include "zeole_objects.h"

namespace zeconsole {

enum class ConsoleObjectKind { RepositoryCtrl, DiscoveryCache, EventCtrl };

class ManagementConsole {
public:
    ManagementConsole();
    ~ManagementConsole();  // stops every object and closes the event queues
    ManagementConsole(const ManagementConsole&) = delete;
    ManagementConsole& operator=(const ManagementConsole&) = delete;

    // Makes every object running; the first failing status (AlreadyRegistered
    // when another object of that ProgID runs in the process), else Ok.
    zeole::Status Start();
    // Makes one object running under its ProgID; Ok when it already is.
    zeole::Status Start(ConsoleObjectKind kind);
    // Revokes one object (calls under way finish on the object they hold).
    void Stop(ConsoleObjectKind kind);
    void Stop();
    bool IsRunning(ConsoleObjectKind kind) const;

    CorvanQelRepositoryCtrl& RepositoryCtrl() { return *repository_; }
    CorvanQelDiscoveryCache& DiscoveryCache() { return *discovery_; }
    QELEventCtrl& EventCtrl() { return *events_; }
    CallLog& Calls() { return *log_; }

private:
    struct Slot {
        std::shared_ptr<zeole::Dispatch> object;
        const char* progId;
        zeole::Registration registration;
    };
    Slot& SlotOf(ConsoleObjectKind kind);
    const Slot& SlotOf(ConsoleObjectKind kind) const;

    std::shared_ptr<CallLog> log_;
    std::shared_ptr<CorvanQelRepositoryCtrl> repository_;
    std::shared_ptr<CorvanQelDiscoveryCache> discovery_;
    std::shared_ptr<QELEventCtrl> events_;
    Slot slots_[3];
};

}  // namespace zeconsole

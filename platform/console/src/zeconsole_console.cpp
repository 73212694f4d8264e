// The console's objects made running in the process.
#include "zeconsole_console.h"

namespace zeconsole {

// Publishes three console objects as active objects, each under its program id, with one call log
// between them. A slot pairs an object with its registration: Start fills the registration, Stop
// revokes it and IsRunning reads it. The objects outlive their registrations, so a stopped one can
// be started again with its state kept.
ManagementConsole::ManagementConsole()
    : log_(std::make_shared<CallLog>()), repository_(std::make_shared<CorvanQelRepositoryCtrl>(log_)),
      discovery_(std::make_shared<CorvanQelDiscoveryCache>(log_)),
      events_(std::make_shared<QELEventCtrl>(log_)), slots_{{repository_, kRepositoryCtrlProgId, {}},
                                                            {discovery_, kDiscoveryCacheProgId, {}},
                                                            {events_, kEventCtrlProgId, {}}}
{ }

ManagementConsole::~ManagementConsole()
{
    Stop();
    // Wakes threads still blocked in WaitNext, which then return nullopt.
    events_->Queues().Close();
}

ManagementConsole::Slot& ManagementConsole::SlotOf(ConsoleObjectKind kind)
{
    // The enum value is the index, so the order of slots_ in the constructor must match
    // ConsoleObjectKind.
    return slots_[static_cast<int>(kind)];
}

const ManagementConsole::Slot& ManagementConsole::SlotOf(ConsoleObjectKind kind) const
{
    return slots_[static_cast<int>(kind)];
}

zeole::Status ManagementConsole::Start()
{
    zeole::Status first = zeole::Status::Ok;
    for (ConsoleObjectKind kind :
         {ConsoleObjectKind::RepositoryCtrl, ConsoleObjectKind::DiscoveryCache, ConsoleObjectKind::EventCtrl}) {
        // A failure does not end the loop: the remaining objects are still tried, and the first
        // status that is not Ok is returned.
        const zeole::Status s = Start(kind);
        if (first == zeole::Status::Ok)
            first = s;
    }
    return first;
}

zeole::Status ManagementConsole::Start(ConsoleObjectKind kind)
{
    Slot& slot = SlotOf(kind);
    if (slot.registration.IsActive())
        return zeole::Status::Ok;
    return zeole::RegisterActiveObject(slot.progId, slot.object, slot.registration);
}

void ManagementConsole::Stop(ConsoleObjectKind kind)
{
    SlotOf(kind).registration.Revoke();
}

void ManagementConsole::Stop()
{
    for (Slot& slot : slots_)
        slot.registration.Revoke();
}

bool ManagementConsole::IsRunning(ConsoleObjectKind kind) const
{
    return SlotOf(kind).registration.IsActive();
}

}  // namespace zeconsole

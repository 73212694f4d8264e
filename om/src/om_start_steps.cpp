// Installs the hosts' synchronisation as a start step when the library loads,
// so that every start of the object model creates the discovered hosts.
#include "om_host.h"
#include "om_start.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    omSetSynchronizeHosts([] { Host::synchronizeWithConsole(); });
    return true;
}();

}  // namespace

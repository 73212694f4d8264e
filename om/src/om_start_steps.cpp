// The default start steps of the object model's higher layers.
#include "om_host.h"
#include "om_start.h"

OMStartSteps omDefaultStartSteps()
{
    OMStartSteps steps;
    steps.synchronizeHosts = [] { Host::synchronizeWithConsole(); };
    return steps;
}

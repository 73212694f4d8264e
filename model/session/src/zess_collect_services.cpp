// Hands the collection driver the parameter and statistics collections of
// an instance: installed into the driver's collection services when the
// library is loaded (the driver and the duration collector zecoin take
// their samples through them). Built only where the driver declares its
// services.
#if __has_include("zeco_services.h")

#include "zeco_services.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"

namespace {

void CollectParams(long instance)
{
    ZEOB_InstanceParams p;
    p.Instance(instance);
    p.CollectByInstance();
}

void CollectStats(const ZECO_StatsRequest& request)
{
    ZEOB_InstanceStats s;
    s.Instance(request.Instance);
    s.Database(request.Database);
    s.InstanceStatSamples(request.InstanceStatSamples);
    s.CollectInterval(request.CollectInterval);
    s.InstanceStatInterval(request.InstanceStatInterval);
    s.CollectByInstance();
}

const bool kInstalled = [] {
    ZECO_Services services;
    services.ParamsCollect = CollectParams;
    services.StatsCollect = CollectStats;
    zeco_install_services(services);
    return true;
}();

}  // namespace

#endif

// The collection services: the process-wide table through which the
// collection driver reaches the operations of other parts of the model.
#include "zeco_services.h"

#include "zeex_signal.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_tunesession.h"
#include "zess_msgids.h"

namespace {

// The operations of this folder's own kinds.
void CollectParams(long instance)
{
    ZEOB_InstanceParams params;
    params.Instance(instance);
    params.Status(params.Status() | ZEOB_K_STATUS_COLLECT);
    params.CollectByInstance();
}

void CollectStats(const ZECO_StatsRequest& r)
{
    ZEOB_InstanceStats stats;
    stats.Instance(r.Instance);
    stats.Database(r.Database);
    stats.InstanceStatSamples(r.InstanceStatSamples);
    stats.CollectInterval(r.CollectInterval);
    stats.InstanceStatInterval(r.InstanceStatInterval);
    stats.CollectByInstance();
}

// Reads an instance definition file into the database: the template
// instance carries the parent, the modification bits and the flags that
// choose parameters, samples and sort rows.
void ImportInstance(long database, unsigned long mod, long flags, const ZEST_String& file)
{
    ZEOB_Instance templ;
    templ.Parent(database);
    templ.Mod(mod);
    templ.Flags(flags);
    templ.Import(file);
}

void TuningFocus(long session, long* sizing, long* placement)
{
    ZEOB_Tunesession s;
    s.Id(session);
    s.SelectTuningFocus();
    *sizing = s.Focus_Sizing();
    *placement = s.Focus_Placement();
}

ZECO_Services Defaults()
{
    ZECO_Services s;
    s.TuningFocus = TuningFocus;
    s.InstanceImport = ImportInstance;
    s.ParamsCollect = CollectParams;
    s.StatsCollect = CollectStats;
    return s;
}

ZECO_Services& Services()
{
    static ZECO_Services services = Defaults();
    return services;
}

template <class F>
void Take(F& to, F from)
{
    if (from != nullptr)
        to = from;
}

}  // namespace

ZECO_Services zeco_install_services(const ZECO_Services& s)
{
    ZECO_Services& in = Services();
    const ZECO_Services before = in;
    Take(in.InstanceImport, s.InstanceImport);
    Take(in.ParamsCollect, s.ParamsCollect);
    Take(in.StatsCollect, s.StatsCollect);
    Take(in.TuningFocus, s.TuningFocus);
    Take(in.SchemaCollect, s.SchemaCollect);
    Take(in.SchemaImport, s.SchemaImport);
    Take(in.VolumeImport, s.VolumeImport);
    Take(in.TargetSchemas, s.TargetSchemas);
    Take(in.TargetTables, s.TargetTables);
    Take(in.WorkloadImport, s.WorkloadImport);
    return before;
}

ZECO_Services zeco_replace_services(const ZECO_Services& services)
{
    const ZECO_Services before = Services();
    Services() = services;
    return before;
}

const ZECO_Services& zeco_services()
{
    return Services();
}

void zeco_require_service(bool installed, const char* what, const char* part)
{
    if (!installed)
        zeex_signal_throw<ZEEX_Error>(ZESS_MSG_COLLECT_UNAVAILABLE, what, part);
}

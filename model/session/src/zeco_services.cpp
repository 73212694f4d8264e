// The collection services: the process-wide table through which the
// collection driver reaches the operations of other parts of the model.
#include "zeco_services.h"

#include "zeex_signal.h"
#include "zess_msgids.h"

namespace {

// The table is a function-local static, built on the first call, so it is ready even for an
// installer that runs during static initialisation.
ZECO_Services& Services()
{
    static ZECO_Services services;
    return services;
}

// A null entry keeps what is already installed, so separate callers can each fill in their own
// operations without clearing the others.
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
    Take(in.SchemaCollect, s.SchemaCollect);
    Take(in.SchemaImport, s.SchemaImport);
    Take(in.VolumeImport, s.VolumeImport);
    Take(in.TargetSchemas, s.TargetSchemas);
    Take(in.TargetTables, s.TargetTables);
    Take(in.WorkloadImport, s.WorkloadImport);
    Take(in.StatementsAnalyse, s.StatementsAnalyse);
    return before;
}

ZECO_Services zeco_replace_services(const ZECO_Services& services)
{
    const ZECO_Services before = Services();
    // Unlike the merge above, this copies null entries too, so a table returned by either function
    // can be restored exactly.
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

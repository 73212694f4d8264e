// The parts hook table of the session's objects.
#include "zess_parts.h"

namespace {

// Keeps a single hook table for the process, built on first use, so an install that runs during
// static initialisation finds it; installing merges hooks, replacing overwrites the whole table,
// and both return the previous table for restoring.
ZESS_Parts& Parts()
{
    static ZESS_Parts parts;
    return parts;
}

template <class F>
void Take(F& to, F from)
{
    // A null hook means "not supplied": the installed one stays, so separate installs can fill
    // different hooks.
    if (from != nullptr)
        to = from;
}

}  // namespace

ZESS_Parts zess_install_parts(const ZESS_Parts& p)
{
    ZESS_Parts& in = Parts();
    const ZESS_Parts before = in;
    Take(in.DeleteStorage, p.DeleteStorage);
    Take(in.DeletePublicSynonyms, p.DeletePublicSynonyms);
    Take(in.DeleteSchemas, p.DeleteSchemas);
    Take(in.ReportStorage, p.ReportStorage);
    Take(in.CollectDatabaseWide, p.CollectDatabaseWide);
    Take(in.ValidateDatabaseWide, p.ValidateDatabaseWide);
    Take(in.DeleteSchema, p.DeleteSchema);
    Take(in.MakeSchema, p.MakeSchema);
    Take(in.ReportSchema, p.ReportSchema);
    Take(in.DeleteWorkload, p.DeleteWorkload);
    Take(in.ReportWorkload, p.ReportWorkload);
    return before;
}

ZESS_Parts zess_replace_parts(const ZESS_Parts& parts)
{
    const ZESS_Parts before = Parts();
    Parts() = parts;
    return before;
}

const ZESS_Parts& zess_parts()
{
    return Parts();
}

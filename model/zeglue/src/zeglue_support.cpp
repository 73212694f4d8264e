// The helpers shared by the packages of zeglue (zeglue.h).
#include <string>

#include "zeglue.h"
#include "zeob_hierarchy.h"
#include "zeur_user_rule.h"
#include "zemm_message.h"
#include "zeur_msgids.h"
#include "zekb_var.h"

namespace zeglue {

// The result is built as its own string before the local buffer goes out of scope.
ZEST_String Text(ZEKB_Link& link, long i)
{
    ZEST_String buffer;
    return ZEST_String(link.Argument(i)->String(buffer));
}

long Integer(ZEKB_Link& link, long i)
{
    return link.Argument(i)->Int();
}

double Real(ZEKB_Link& link, long i)
{
    return link.Argument(i)->Float();
}

void Define(const char* package, const char* name, zekb_extern_fn procedure)
{
    // Joins the two with "::", so "user_rule" and "create" register as "user_rule::create".
    ZEKB_Engine::Define_linkage(ZEST_String(std::string(package) + "::" + name), procedure);
}

void Refuse(long id, long argument)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    m->AddArg(argument);
    ZEKB_Engine::Fatal_error(m->Signal());
}

void Refuse(long id, const ZEST_String& argument)
{
    ZEMM_Message* m = ZEMM_Message::NewMessage(id);
    m->AddArg(argument);
    ZEKB_Engine::Fatal_error(m->Signal());
}

void Trusted_only(ZEKB_Link& link)
{
    // Outside restricted mode this does nothing; call it before a procedure's first side effect.
    if (ZEKB_Engine::Restricted())
        Refuse(ZEUR_MSG_NOT_IN_IMPORT, link.Name());
}

namespace {

// Whether the ancestry of id (the object itself included) holds ancestor.
bool Holds(long id, long ancestor)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(id, &hierarchy);
    for (long i = 0; i < hierarchy.count; ++i)
        if (hierarchy.ids[i] == ancestor)
            return true;
    return false;
}

}  // namespace

bool Reachable(long id, bool above)
{
    const long owner = ZEUR_User_rule::Import_owner();
    // An import owner of 0 (base rules) or -1 (no import running) reaches no object, whatever id
    // is.
    if (id <= 0 || owner <= 0)
        return false;
    // The first test accepts the import's object and those below it; with above, the swapped call
    // also accepts that object's own ancestors.
    return Holds(id, owner) || (above && Holds(owner, id));
}

// Procedures call this last, once their work is done.
void Succeed(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::Success());
}

void Nothing(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    Succeed(link);
}

}  // namespace zeglue

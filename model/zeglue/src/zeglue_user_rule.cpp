// The package "user_rule" of zeglue: rule scripts store user rules.
//
//   user_rule::create(type, name, datatype, value, description, help,
//                     hidden, readonly, advanced, minimum, maximum,
//                     edit_flags)     the base rule with that descriptor,
//                                     replacing the base rule of that name
//   user_rule::instantiate(owner, type, name, value)
//                                     the owner's own instance of the base
//                                     rule, holding the value
//   user_rule::init()                 defines the datatype names ZEUR_K_DT_*
//   user_rule::release()              nothing to release
//
// An imported script (the engine in restricted mode) gives instances only
// to the object the import fills and the objects below it, and creates or
// replaces base rules only when it fills the base rules (owner 0); a value
// outside the rule's bounds fails it (7001 / 7002, then 14830).
#include "zeglue.h"
#include "zeob_hierarchy.h"
#include "zeur_user_rule.h"

namespace {

// The value argument into the field of the rule's datatype.
void Take_value(ZEUR_User_rule& rule, ZEKB_Link& link, long i)
{
    switch (rule.Datatype()) {
    case ZEUR_K_DT_FLOAT: rule.Float(zeglue::Real(link, i)); break;
    case ZEUR_K_DT_STRING: rule.String(zeglue::Text(link, i)); break;
    case ZEUR_K_DT_INT:
    case ZEUR_K_DT_ED:
    case ZEUR_K_DT_TF: rule.Int(zeglue::Integer(link, i)); break;
    default: break;
    }
}

// Whether an imported script runs: its values are outside input, checked
// against the rule's bounds as an edited value is (the default rules and
// the analysis rules are the installation's own).
bool Importing()
{
    return ZEUR_User_rule::Import_owner() != -1;
}

void Create(ZEKB_Link& link)
{
    link.Check_args(12, 12);
    if (ZEKB_Engine::Restricted() && ZEUR_User_rule::Import_owner() != 0)
        zeglue::Refuse(ZEUR_MSG_BASE_RULE_IN_IMPORT, zeglue::Text(link, 1));
    ZEUR_User_rule rule;
    rule.Rule_type(zeglue::Integer(link, 0));
    rule.Rule_name(zeglue::Text(link, 1));
    rule.Datatype(zeglue::Integer(link, 2));
    Take_value(rule, link, 3);
    rule.Description(zeglue::Text(link, 4));
    rule.Help(zeglue::Text(link, 5));
    rule.Hidden(zeglue::Integer(link, 6) ? 1 : 0);
    rule.Readonly(zeglue::Integer(link, 7) ? 1 : 0);
    rule.Advanced(zeglue::Integer(link, 8) ? 1 : 0);
    rule.ValueMin(zeglue::Real(link, 9));
    rule.ValueMax(zeglue::Real(link, 10));
    rule.Edit_flags(zeglue::Integer(link, 11));
    if (Importing())
        rule.Check_imported_value();
    rule.Insert();
    zeglue::Succeed(link);
}

void Instantiate(ZEKB_Link& link)
{
    link.Check_args(4, 4);
    const long owner = zeglue::Integer(link, 0);
    if (ZEKB_Engine::Restricted() && !zeglue::Reachable(owner, false))
        zeglue::Refuse(ZEUR_MSG_OUTSIDE_IMPORT, owner);
    ZEUR_User_rule base;
    base.Rule_type(zeglue::Integer(link, 1));
    base.Rule_name(zeglue::Text(link, 2));
    base.Select();
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    rule.Rule_type(base.Rule_type());
    rule.Rule_name(base.Rule_name());
    rule.Datatype(base.Datatype());
    Take_value(rule, link, 3);
    if (Importing()) {
        rule.ValueMin(base.ValueMin());
        rule.ValueMax(base.ValueMax());
        rule.Check_imported_value();
    }
    rule.Instantiate();
    zeglue::Succeed(link);
}

void Init(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    const struct {
        const char* name;
        long code;
    } datatypes[] = {{"ZEUR_K_DT_INT", ZEUR_K_DT_INT},
                     {"ZEUR_K_DT_FLOAT", ZEUR_K_DT_FLOAT},
                     {"ZEUR_K_DT_STRING", ZEUR_K_DT_STRING},
                     {"ZEUR_K_DT_ED", ZEUR_K_DT_ED},
                     {"ZEUR_K_DT_TF", ZEUR_K_DT_TF}};
    for (const auto& d : datatypes)
        ZEKB_Engine::Declare(ZEST_String(d.name), d.code, ZEKB_SCOPE_GLOBAL);
    zeglue::Succeed(link);
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void user_rule()
{
    zeglue::Define("user_rule", "create", Create);
    zeglue::Define("user_rule", "instantiate", Instantiate);
    zeglue::Define("user_rule", "init", Init);
    zeglue::Define("user_rule", "release", zeglue::Nothing);
}

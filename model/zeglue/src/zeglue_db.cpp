// The package "db" of zeglue: repository queries for rule scripts.
//
//   db::integer(sql [, v1, v2, v3])  the first column of the first row as an
//                                    integer, 0 when no row matches; the
//                                    values are bound to :1, :2 and :3
//   db::text(sql [, v1, v2, v3])     the same as text, '' when no row
//                                    matches (or the value is missing)
//   db::init(), db::release()        nothing to set up or release
//
// An imported user-rule script (the engine in restricted mode) may run only
// the object lookup the export writes, by name, kind and parent, and the
// lookup of a root object (parent 0) gives the root of the object the import
// fills rather than one found by its name. Below the root it finds only the
// objects the import may reach (zeglue::Reachable): the one it fills, those
// above it and those below it; any other object reads as not found. It may
// not read texts at all.
#include <memory>
#include <vector>

#include "zedb_txn.h"
#include "zeglue.h"
#include "zeli_list.h"
#include "zeob_hierarchy.h"
#include "zeur_user_rule.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zekb_var.h"

namespace {

const char kLookup[] = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND ZE_PARENT = :3";

// The object an import fills when its kind is the one asked for, else 0.
long Import_root(long kind)
{
    const long root = ZEUR_User_rule::Import_root();
    if (root <= 0)
        return 0;
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(root, &hierarchy);
    return hierarchy.count > 0 && hierarchy.types[hierarchy.count - 1] == kind ? root : 0;
}

// Runs sql (argument 0) with the values of arguments 1.. bound to :1.. by
// their rule-language type, reading the first column of the first row into
// result (left as it is when no row matches).
void Select(ZEKB_Link& link, const ZEST_String& sql, ZEEL_Element& result)
{
    std::vector<std::unique_ptr<ZEEL_Element>> values;
    ZELI_List binds(ZELI_REFERENCE);
    for (long i = 1; i < link.Arg_count(); ++i) {
        ZEKB_Var_c* argument = link.Argument(i);
        if (argument->Is_int())
            values.push_back(std::make_unique<ZEVA_Int>(static_cast<int32_t>(argument->Int())));
        else if (argument->Is_float())
            values.push_back(std::make_unique<ZEVAFloat>(argument->Float()));
        else
            values.push_back(std::make_unique<ZEST_String>(zeglue::Text(link, i)));
        binds.Append(values.back().get(), ZELI_REFERENCE);
    }
    ZELI_List results(ZELI_REFERENCE);
    results.Append(&result, ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, &binds, &results);
    txn.Commit();
}

void Integer(ZEKB_Link& link)
{
    link.Check_args(1, 4);
    const ZEST_String sql = zeglue::Text(link, 0);
    if (ZEKB_Engine::Restricted()) {
        if (sql.View() != kLookup || link.Arg_count() != 4)
            zeglue::Refuse(ZEUR_MSG_LOOKUP_ONLY);
        if (zeglue::Integer(link, 3) == 0) {
            link.Set_return(ZEKB_Engine::Alloc_tmp_int(Import_root(zeglue::Integer(link, 2))));
            return;
        }
    }
    ZEVA_Int value(0);
    Select(link, sql, value);
    long id = value.IsMissing() ? 0 : value.Int();
    if (ZEKB_Engine::Restricted() && !zeglue::Reachable(id, true))
        id = 0;
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(id));
}

void Text(ZEKB_Link& link)
{
    link.Check_args(1, 4);
    if (ZEKB_Engine::Restricted())
        zeglue::Refuse(ZEUR_MSG_LOOKUP_ONLY);
    ZEST_String value;
    Select(link, zeglue::Text(link, 0), value);
    if (value.IsMissing())
        value = "";
    link.Set_return(ZEKB_Engine::Alloc_tmp_string(value));
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void db()
{
    zeglue::Define("db", "integer", Integer);
    zeglue::Define("db", "text", Text);
    zeglue::Define("db", "init", zeglue::Nothing);
    zeglue::Define("db", "release", zeglue::Nothing);
}

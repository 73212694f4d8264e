// The user-rule files beside the definition files: the user rules' export
// script (one file, a block per owner) and its import, installed as the
// definition files' seam when the object model library is loaded.
#include "zeob_session_file.h"
#include "zeur_user_rule.h"

namespace {

[[maybe_unused]] const bool kRuleFilesInstalled = [] {
    zess_install_rule_files(&zess_write_rule_file, &zess_read_rule_file);
    return true;
}();

}  // namespace

void zess_write_rule_file(const ZEST_String& file, const std::vector<long>& owners)
{
    if (owners.empty())
        return;
    // The file is opened on the exported object, so that its prologue
    // declares the lookups that instance blocks need; hidden rules go too.
    ZEUR_User_rule rule;
    rule.Owner_id(owners.front());
    rule.Flags(ZEUR_F_HIDDEN_RULES);
    rule.Open_export(file);
    for (long owner : owners) {
        rule.Owner_id(owner);
        rule.Export_object();
    }
    rule.Owner_id(owners.front());
    rule.Close_export();
}

void zess_read_rule_file(const ZEST_String& file, long owner)
{
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    try {
        rule.Import(file);
    } catch (...) {
        // The caller's transaction undoes the rows the script made; the cache
        // must not keep them either.
        ZEUR_User_rule::Clear_cache();
        throw;
    }
}

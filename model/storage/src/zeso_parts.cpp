// What the storage families install when the library loads: the database's
// delete entries of its users and tablespaces and of its public synonyms,
// its report entry (zess_parts.h), and the loading hooks of the navigator's node classes of
// tablespaces, segments, datafiles, users, quotas and synonyms.
#include "zedbu_dbuser.h"
#include "zedf_datafile.h"
#include "zedm_nodes.h"
#include "zeob_database.h"
#include "zesg_segment.h"
#include "zess_parts.h"
#include "zesy_synonym.h"
#include "zets_tablespace.h"

namespace {

// The users with their quotas, then the tablespaces with their datafiles
// and segments, each through its class.
void DeleteStorage(long database, long progress)
{
    ZEDBU_CvnDbUser users;
    users.Parent(database);
    users.DeleteByParent(progress);
    ZETS_CvnTablespace tablespaces;
    tablespaces.Parent(database);
    tablespaces.DeleteByParent(progress);
}

// The PUBLIC synonyms of the database, each through its class.
void DeletePublicSynonyms(long database, long progress)
{
    ZESY_CvnSynonym synonyms;
    synonyms.Parent(database);
    synonyms.Public(1);
    synonyms.DeleteByParent(progress);
}

// The database's storage sections of the session data report, in this
// order: the tablespaces, the PUBLIC synonyms, the users.
void ReportStorage(long database, long flags, ZEWR_Report_writer& writer)
{
    if ((flags & ZELS_K_TABLESPACES) != 0) {
        ZETS_CvnTablespace tablespaces;
        tablespaces.Parent(database);
        tablespaces.WriteTablespaces(writer);
    }
    if ((flags & ZELS_K_PUBLIC_SYNONYMS) != 0) {
        ZESY_CvnSynonym synonyms;
        synonyms.Parent(database);
        synonyms.Database(database);
        synonyms.Public(1);
        synonyms.WriteSynonyms(writer);
    }
    if ((flags & ZELS_K_DB_USERS) != 0) {
        ZEDBU_CvnDbUser users;
        users.Parent(database);
        users.WriteDbUsers(writer);
    }
}

[[maybe_unused]] const bool g_partsInstalled = [] {
    ZESS_Parts parts;
    parts.DeleteStorage = &DeleteStorage;
    parts.DeletePublicSynonyms = &DeletePublicSynonyms;
    parts.ReportStorage = &ReportStorage;
    zess_install_parts(parts);
    return true;
}();

template <class T>
zedm_object_hooks_t Own_select_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<T>();
    hooks.select = [](ZEOB_Base* object) { static_cast<T*>(object)->Select(); };
    return hooks;
}

// The user with its quotas, and the text the editor shows for an unlimited
// quota.
zedm_object_hooks_t User_hooks()
{
    zedm_object_hooks_t hooks = Own_select_hooks<ZEDBU_CvnDbUser>();
    hooks.after = [](ZEOB_Base* object, ZEDM_Directory&, long) {
        static_cast<ZEDBU_CvnDbUser*>(object)->Create_Unlimited_String();
    };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_CvnTablespace, Own_select_hooks<ZETS_CvnTablespace>());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnSegment, Own_select_hooks<ZESG_CvnSegment>());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnDatafile, Own_select_hooks<ZEDF_CvnDatafile>());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnDbUser, User_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnDbUserQuota, Own_select_hooks<ZEDBU_CvnDbUserQuota>());
ZEDM_NODE_HOOKS(ZEDM_DIR_CvnSynonym, Own_select_hooks<ZESY_CvnSynonym>());

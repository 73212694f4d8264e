// The objects the navigator's node classes load for the families of the
// tuning session's target: the database, its systems and disks, and the
// environment that groups them. Installed when the library loads; a class
// without a hook loads a plain ZEOB_Base of its type.
//
// The parameter groups and the instance statistics install theirs in
// zeob_ip_groups.cpp, the tuning session and the instance in
// zeob_tunesession.cpp and zeob_instance.cpp. The families still to come
// install theirs with one ZEDM_NODE_HOOKS line in their own folder, with
// their extra steps as the `after` hook:
//   - the schema, storage and workload classes, with the column lists of
//     indexes, views and constraints (`columns`) and the database user's
//     unlimited text (`after`).
#include "zedm_nodes.h"
#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_hwenvironment.h"

namespace {

// The environment has no row of its own: reading it is collecting the
// session's disks and systems (its id is the session's).
zedm_object_hooks_t Environment_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEEV_Environment>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEEV_Environment*>(object)->Select(); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Database, zedm_hooks_of<ZEOB_Database>());
ZEDM_NODE_HOOKS(ZEDM_DIR_HWEnvironment, zedm_hooks_of<ZEOB_HWEnvironment>());
ZEDM_NODE_HOOKS(ZEDM_DIR_Disk, zedm_hooks_of<ZEEV_Disk>());
ZEDM_NODE_HOOKS(ZEDM_DIR_Environment, Environment_hooks());

// The objects the navigator's node classes load for the workload tree: a
// program, a transaction with its statistics, a request with its
// statistics and its statement text (modification bit 0x4000).
#include "zedm_nodes.h"
#include "zewk_objects.h"

namespace {

zedm_object_hooks_t Program_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEWK_Program>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEWK_Program*>(object)->Select(); };
    return hooks;
}

zedm_object_hooks_t Transaction_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEWK_Transaction>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEWK_Transaction*>(object)->Select(); };
    return hooks;
}

zedm_object_hooks_t Request_hooks()
{
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEWK_Request>();
    hooks.select = [](ZEOB_Base* object) {
        auto* request = static_cast<ZEWK_Request*>(object);
        request->ModOr(ZEOB_K_MOD_DEPENDENTS);
        request->Select(0);
    };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_Program, Program_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Transaction, Transaction_hooks());
ZEDM_NODE_HOOKS(ZEDM_DIR_Request, Request_hooks());

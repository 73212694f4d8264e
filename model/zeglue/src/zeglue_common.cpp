// The package "common" of zeglue: the names every rule script of the
// system may use. common::init defines the symbolic kind names
// (ZE_K_OBJ_DATABASE ...) as global integers holding their type codes;
// common::release leaves them, as other scripts of the process use them.
#include "zeglue.h"
#include "zeut_utility.h"

namespace {

// The type codes run from 0 to 9999.
constexpr int32_t kLastKind = 9999;

void Init(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    ZEST_String name;
    for (int32_t kind = 0; kind <= kLastKind; ++kind) {
        zeut_symbol_name(kind, name);
        if (name.View() != "???")
            ZEKB_Engine::Declare(name, static_cast<long>(kind), ZEKB_SCOPE_GLOBAL);
    }
    zeglue::Succeed(link);
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void common()
{
    zeglue::Define("common", "init", Init);
    zeglue::Define("common", "release", zeglue::Nothing);
}

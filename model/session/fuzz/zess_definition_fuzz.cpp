// Fuzz target of the definition files: every input is written to a file and
// imported as each of the four kinds (tuning session, database, instance,
// environment) as the import commands do it, in the import's own
// transaction. An import must end or fail with a numbered error: never
// crash, hang, leak or read another file; a failing one changes nothing
// (zess_fuzz_repository.h). A rule file "rules.kr" lies beside the input,
// for the definition files that name one. Built with clang's libFuzzer when
// clang is installed (model/CMakeLists.txt): the definition-file readers and
// the parser are compiled into it with clang's instrumentation, the rest
// comes from the libraries.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "zeev_environment.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zess_fuzz_repository.h"

namespace {

// One import of the file as the kind.
void Import(int kind, const ZEST_String& file)
{
    using zess_fuzz::g_database;
    using zess_fuzz::g_session;
    switch (kind) {
    case 0: {
        ZEOB_Tunesession s;
        s.Import(file);
        break;
    }
    case 1: {
        ZEOB_Database db;
        db.Parent(g_session);
        db.Flags(ZELS_K_DB_INFO);
        db.Import(file);
        break;
    }
    case 2: {
        ZEOB_Instance i;
        i.Parent(g_database);
        i.Flags(ZEOB_K_INST_PARAMS | ZEOB_K_INST_STATS | ZEOB_K_INST_SORT);
        i.Import(file);
        break;
    }
    default: {
        ZEEV_Environment env;
        env.Id(g_session);
        env.Parent(g_session);
        env.Mod(ZEOB_K_MOD_ADDED);
        env.Flags(ZEEV_K_DISKS | ZEEV_K_SYSTEMS);
        env.Import(file);
        break;
    }
    }
}

const char* const kKinds[] = {"tuning session", "database", "instance", "environment"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zess_fuzz::Start("zess_definition_fuzz");
    std::ofstream(zess_fuzz::g_dir + "/rules.kr") << zess_fuzz::ReadFile(ZESS_FUZZ_RULES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = zess_fuzz::g_dir + "/input.kwf";
    zess_fuzz::WriteFile(input, data, size);
    const std::string before = zess_fuzz::Fingerprint();
    for (int kind = 0; kind < 4; ++kind) {
        long status = 0;
        try {
            Import(kind, ZEST_String(input.c_str()));
        } catch (const ZEEX_Exception& e) {
            status = e.Status() != 0 ? e.Status() : -1;
        }
        zess_fuzz::Check(before, status, kKinds[kind]);
    }
    return 0;
}

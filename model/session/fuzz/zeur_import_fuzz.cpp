// Fuzz target of the user-rule import: every input is written to a file and
// imported as a user-rule script for the database "DB" of session "S1" and
// for the base rules (owner 0), each in a transaction of its own as the
// definition-file imports run it. The script runs in the rule engine's
// restricted mode under a budget; it must end or fail with a numbered error,
// never crash, hang, leak, read another file or the environment, and a
// failing one changes nothing (zess_fuzz_repository.h). Built with clang's
// libFuzzer when clang is installed (model/CMakeLists.txt), with the package
// library zeglue compiled with clang's instrumentation beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zess_fuzz_repository.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zess_fuzz::Start("zeur_import_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = zess_fuzz::g_dir + "/input.kr";
    zess_fuzz::WriteFile(input, data, size);
    const std::string before = zess_fuzz::Fingerprint();
    for (long owner : {zess_fuzz::g_database, 0L}) {
        long status = 0;
        try {
            ZEDB_ReadWriteRepositoryTxn txn;
            ZEUR_User_rule rule;
            rule.Owner_id(owner);
            rule.Import(ZEST_String(input.c_str()));
            txn.Commit();
        } catch (const ZEEX_Exception& e) {
            status = e.Status() != 0 ? e.Status() : -1;
        }
        zess_fuzz::Check(before, status, owner ? "for the database" : "of the base rules");
    }
    return 0;
}

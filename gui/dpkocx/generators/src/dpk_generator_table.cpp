// The table of the operation generators and its registration when the
// control module loads.
#include "dpk_generators.h"

// Pairs each built-in operation number with the function that writes its Tcl and registers all
// pairs while the module's static objects are initialized. Lookups go by the number, so the order
// of entries is free, but the array size must equal their count.
const std::array<OperationGeneratorEntry, 16> kOperationGenerators{{
    {0, generatePutFileTcl},
    {1, generateGetFileTcl},
    {2, generateInitialRefreshTcl},
    {3, generateExecuteSqlTcl},
    {4, generateExecuteProgramTcl},
    {5, generateInstallPackageTcl},
    {6, generateDeinstallProductsTcl},
    {7, generateStartupTcl},
    {8, generateShutdownTcl},
    {9, generateExpandTablespaceTcl},
    {10, generateBackupTcl},
    {11, generateJQMPropagationTcl},
    {12, generateDistributePackageTcl},
    {13, generateDeletePackageTcl},
    {100, generateRegisterReleaseTcl},
    {101, generateCreatePackageTcl},
}};

void registerOperationGenerators()
{
    for (const OperationGeneratorEntry& e : kOperationGenerators)
        registerOperationGenerator(e.builtInID, e.generate);
}

namespace {

// Defined after the table in the same source file, so the table is initialized before the lambda
// walks it.
[[maybe_unused]] const bool registered = [] {
    registerOperationGenerators();
    return true;
}();

}  // namespace

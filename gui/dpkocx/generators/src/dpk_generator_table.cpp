// The table of the operation generators and its registration when the
// control module loads.
#include "dpk_generators.h"

const std::array<OperationGeneratorEntry, 4> kOperationGenerators{{
    {0, generatePutFileTcl},
    {1, generateGetFileTcl},
    {2, generateInitialRefreshTcl},
    {4, generateExecuteProgramTcl},
}};

void registerOperationGenerators()
{
    for (const OperationGeneratorEntry& e : kOperationGenerators)
        registerOperationGenerator(e.builtInID, e.generate);
}

namespace {

[[maybe_unused]] const bool registered = [] {
    registerOperationGenerators();
    return true;
}();

}  // namespace

// The generators of the initial refresh and execute-program operations.
#include "dpk_generators.h"

#include <array>

#include "om_console.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"

namespace {

// The substitution parameters of execute program: the parameter's name
// text and the placeholder text its value replaces in the command line.
constexpr std::array<std::pair<long, long>, 9> kSubstitutions{{
    {14, 16},
    {15, 17},
    {158, 165},
    {159, 166},
    {160, 167},
    {161, 168},
    {162, 169},
    {163, 170},
    {164, 171},
}};

}  // namespace

std::string generateInitialRefreshTcl(const ParallelStatement&, const ParallelOperation&, const ActualParameterMap&,
                                      ObjectMessageList&)
{
    return "initialRefresh\n";
}

std::string generateExecuteProgramTcl(const ParallelStatement&, const ParallelOperation&,
                                      const ActualParameterMap& parameters, ObjectMessageList&)
{
    std::string command = StringParameter(parameters.value(nlsString(11))).value();
    for (const auto& [nameID, placeholderID] : kSubstitutions) {
        const ActualParameterList& values = parameters.find(nlsString(nameID));
        if (!values.empty())
            replaceAll(command, nlsString(placeholderID), StringParameter(values.front()).value());
    }
    // The program is the first word delimited by white space (blanks and
    // tabs); the arguments the rest after the white space that follows it.
    constexpr const char* kWhite = " \t";
    std::size_t start = command.find_first_not_of(kWhite);
    std::size_t end = start == std::string::npos ? std::string::npos : command.find_first_of(kWhite, start);
    std::string program = start == std::string::npos ? "" : command.substr(start, end - start);
    std::size_t rest = end == std::string::npos ? std::string::npos : command.find_first_not_of(kWhite, end);
    std::string arguments = rest == std::string::npos ? "" : command.substr(rest);
    std::string directory = ".";
    const ActualParameterList& directories = parameters.find(nlsString(12));
    if (!directories.empty())
        directory = StringParameter(directories.front()).value();
    std::string text = tclSetLine("program", program) + tclSetLine("arguments", arguments);
    if (directory == ".")
        return text + "executeProgram $program -args $arguments\n";
    return text + tclSetLine("workingDirectory", directory) +
        "executeProgram $program -args $arguments -workingdir $workingDirectory\n";
}

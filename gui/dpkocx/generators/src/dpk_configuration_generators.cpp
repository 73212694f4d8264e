// The generators of register release (100) and of the propagation of
// shared client configurations (11).
#include "dpk_generators.h"

#include <sstream>

#include "om_config.h"
#include "om_host.h"
#include "om_message.h"
#include "om_msgids.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"

// Writes the Tcl text of two operations from their parameter values. Register release runs
// registerRelease for a location and reports its result to the console under the given number.
// Propagation looks up a console configuration, collects its shared settings and streams them as
// arguments of one doJQMPropagation command. When that configuration does not exist, a message is
// added and the text is empty.
std::string generateRegisterReleaseTcl(const ParallelStatement&, const ParallelOperation&,
                                       const ActualParameterMap& parameters, ObjectMessageList&)
{
    std::string location = StringParameter(parameters.value(nlsString(206))).value();
    long number = NumberParameter(parameters.value(nlsString(208))).value();
    return tclSetLine("location", location) +
        "set releaseInfo [registerRelease $location]\n"
        "sendJobStatusToConsole [list updateRelease " +
        std::to_string(number) + " $releaseInfo]\n";
}

// The time is widened to a signed 64-bit value before the offset is added, so times before 1970
// count correctly: -1 gives kSeconds1901To1970 - 1.
std::uint64_t secondsSince1901(std::time_t time)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(time) + kSeconds1901To1970);
}

std::string generateJQMPropagationTcl(const ParallelStatement& statement, const ParallelOperation&,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::string name = "default";
    const ActualParameterList& names = parameters.find(nlsString(212));
    if (!names.empty())
        name = StringParameter(names.front()).value();
    ConsoleConfiguration configuration;
    try {
        configuration = ConsoleConfiguration::lookup(name, 1);
    } catch (const OMMessage& m) {
        // Only the missing object becomes a message about the statement; any other message passes
        // on to the caller.
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
        messages.push_back(ObjectMessage(statement, omMessage(OM_MSG_NO_CONSOLE_CONFIGURATION, name)));
        return "";
    }
    HostList hosts;
    LongList words;
    configuration.sharedCorvanSettings(hosts, words);
    SharedCorvanConfigurationList shared;
    configuration.sharedCorvanConfigurations(shared);

    std::ostringstream out;
    out << "doJQMPropagation " << secondsSince1901(configuration.time().value) << " "
        << " {";
    // hosts and words are parallel lists: words[i] belongs to hosts[i], so words must be at least
    // as long as hosts.
    for (std::size_t i = 0; i < hosts.size(); ++i)
        out << " {" << hosts[i] << " " << ConflictResolution(static_cast<std::uint32_t>(words[i])) << "} ";
    out << "} "
        << " "
        << "{";
    for (const SharedCorvanConfiguration& c : shared)
        out << c << " ";
    out << "}";
    return out.str();
}

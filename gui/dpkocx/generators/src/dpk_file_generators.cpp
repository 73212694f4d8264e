// The generators of the file transfer operations (put file, get file).
#include "dpk_generators.h"

#include "om_console.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"

namespace {

// The value of the parameter named text `nameID`, each "/" written "\".
std::string pathValue(const ActualParameterMap& parameters, long nameID)
{
    // The conversion is made here, before the path is quoted for Tcl, so both generators below
    // write their paths the same way.
    return slashesToBackslashes(StringParameter(parameters.value(nlsString(nameID))).value());
}

}  // namespace

std::string generatePutFileTcl(const ParallelStatement&, const ParallelOperation&, const ActualParameterMap& parameters,
                               ObjectMessageList&)
{
    std::string local = pathValue(parameters, 3);
    std::string remote = pathValue(parameters, 2);
    // The variables are set first because the later lines read them. The braces keep Tcl from
    // reading $h as a variable; nls_regsub then puts the agent's name in its place, so on an agent
    // named alpha "logs/$h.txt" becomes "logs\alpha.txt".
    return tclSetLine("localFile", local) + tclSetLine("remoteFile", remote) +
        "nls_regsub -all -nocase {\\$h} $localFile [infoComm name] localFile\n"
        "putFile [getParentPeer] -src $remoteFile -dst $localFile\n";
}

std::string generateGetFileTcl(const ParallelStatement&, const ParallelOperation&, const ActualParameterMap& parameters,
                               ObjectMessageList&)
{
    std::string local = pathValue(parameters, 7);
    std::string remote = pathValue(parameters, 8);
    // Here localFile is the source and remoteFile the destination, the reverse of the put
    // operation.
    return tclSetLine("localFile", local) + tclSetLine("remoteFile", remote) +
        "getFile [getParentPeer] -src $localFile -dst $remoteFile\n";
}

// The generator of execute SQL (3): the script, with its placeholders
// replaced, runs once per named instance; each instance's framed result can
// be appended to an output file on the console.
#include "dpk_generators.h"

#include <array>

#include "om_console.h"
#include "om_message.h"
#include "om_msgids.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"

namespace {

// The substitution parameters: the parameter's name text and the
// placeholder text its value replaces in the script.
constexpr std::array<std::pair<long, long>, 9> kSubstitutions{{
    {21, 25},
    {22, 26},
    {172, 179},
    {173, 180},
    {174, 181},
    {175, 182},
    {176, 183},
    {177, 184},
    {178, 185},
}};

}  // namespace

std::string generateExecuteSqlTcl(const ParallelStatement& statement, const ParallelOperation&,
                                  const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::string script = StringParameter(parameters.value(nlsString(20))).value();
    // The replacements run in table order over the same text, and a parameter without a value
    // leaves its placeholder in the script.
    for (const auto& [nameID, placeholderID] : kSubstitutions) {
        const ActualParameterList& values = parameters.find(nlsString(nameID));
        if (!values.empty())
            replaceAll(script, nlsString(placeholderID), StringParameter(values.front()).value());
    }
    // Done after the replacements so that line ends inside the inserted values are converted too.
    replaceAll(script, "\r\n", "\n");
    std::string outputFile;
    const ActualParameterList& outputs = parameters.find(nlsString(23));
    if (!outputs.empty())
        outputFile = StringParameter(outputs.front()).value();
    bool commit = StringParameter(parameters.value(nlsString(24))).value() == nlsString(71);

    std::string body = tclSetLine("sqlScript", script);
    // The name is set before its placeholders are replaced on the agent. ${sid} needs its braces,
    // as $sid_ would name another variable: sid ORCL with identifier 1 turns $d into ORCL_1.
    if (!outputFile.empty())
        body += tclSetLine("outputFile", outputFile) +
            "nls_regsub -all -nocase {\\$h} $outputFile [infoComm name] outputFile\n"
            "nls_regsub -all -nocase {\\$d} $outputFile ${sid}_$sid_identifier outputFile\n";
    body += "set executeSQLResult [executeSql -script $sqlScript  -sid $sid -identifier $sid_identifier ";
    if (commit)
        body += " -commit ";
    body += "]\n"
            "set executeSQLResult \"\n\n$userJobName : ExecuteSQL @ [getCurrentTime]\n\n$executeSQLResult\n\n\"\n";
    // The quoted block is evaluated twice. The agent fills in the file name and result, each made
    // one word by list, while the escaped \[, \] and \$fileID reach the console intact and run
    // there. Mode "a" appends, so results of several instances can share a file.
    if (!outputFile.empty())
        body += "remote [getParentPeer] \"\n"
                "set fileID \\[[list open $outputFile a]\\]\n"
                "puts \\$fileID [list $executeSQLResult]\n"
                "close \\$fileID\n"
                "\"\n";
    body += " ";

    std::vector<std::string> sids;
    for (const ActualParameter& p : parameters.find(nlsString(19)))
        sids.push_back(StringParameter(p).value());
    // Unlike the other database operations, this one returns an empty text without calling the
    // wrapper when no instance is named.
    if (sids.empty()) {
        messages.push_back(ObjectMessage(statement, omMessage(OM_MSG_JOB_PARAMETER_MISSING)));
        return "";
    }
    return perSidDatabaseOperation(body, sids);
}

// The generators of the database operations: startup (7), shutdown (8),
// expand tablespace (9) and backup (10). Each writes one body over $sid and
// $sid_identifier and hands it to the per-instance wrapper; the reports to
// the console are built as lists on the agent, so a reported value stays
// one word whatever it holds.
#include "dpk_generators.h"

#include <sstream>

#include "om_console.h"
#include "om_message.h"
#include "om_msgids.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_script.h"

namespace {

// The values given for the formal parameter named text `nameID`.
const ActualParameterList& values(const ParallelOperation& operation, const ActualParameterMap& parameters, long nameID)
{
    // contains() answers with a null pointer when the map has no entry for the formal. The static
    // empty list lets the function return a reference in that case too, so callers can test
    // empty() and loop without a null check.
    const ActualParameterList* list = parameters.contains(operation.formalParameter(nlsString(nameID)));
    static const ActualParameterList none;
    return list ? *list : none;
}

std::string firstString(const ActualParameterList& list)
{
    // The list must not be empty, as front() has no defined result then. Optional parameters are
    // tested with empty() before this call; the others (35, 40, 44, 50) are read directly and must
    // have a value.
    return StringParameter(list.front()).value();
}

// The instances (compound SIDs) named by the parameter `nameID`; message 102
// about the statement when there is none.
std::vector<std::string> instances(const ParallelStatement& statement, const ParallelOperation& operation,
                                   const ActualParameterMap& parameters, long nameID, ObjectMessageList& messages)
{
    std::vector<std::string> sids;
    for (const ActualParameter& p : values(operation, parameters, nameID))
        sids.push_back(StringParameter(p).value());
    // The message does not stop the caller: the empty list is returned and still handed to
    // perSidDatabaseOperation.
    if (sids.empty())
        messages.push_back(ObjectMessage(statement, omMessage(OM_MSG_JOB_PARAMETER_MISSING)));
    return sids;
}

// The first word of `words` whose text (by id) equals `value`, else `otherwise`.
std::string choose(const std::string& value, std::initializer_list<std::pair<long, const char*>> words,
                   const char* otherwise)
{
    // The comparison is with the text nlsString returns at this moment, so a parameter value must
    // match that text exactly. The first matching pair wins.
    for (const auto& [textID, word] : words)
        if (value == nlsString(textID))
            return word;
    return otherwise;
}

// The leading blank lets this follow a command word directly. The $ names are left for Tcl to
// replace when the body runs, so one body serves every instance.
const char kInstanceOptions[] = " -sid $sid -identifier $sid_identifier";

}  // namespace

// Builds the startup command option by option, then adds lines that report the databases to the
// parent peer. The report follows the command in the script, so it is taken after the startup has
// run.
std::string generateStartupTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                               const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::ostringstream body;
    body << "startup" << kInstanceOptions;
    const ActualParameterList& pfile = values(operation, parameters, 37);
    if (!pfile.empty())
        body << " -pfile " << tclListElement(firstString(pfile));
    // Each value adds its own switch, so both can appear together; a value that matches neither
    // text adds nothing.
    for (const ActualParameter& option : values(operation, parameters, 34))
        body << choose(StringParameter(option).value(), {{125, " -force"}, {126, " -restrict"}}, "");
    // Without a value the option is left out entirely. With one, any text other than 134 and 135
    // selects "automatic", so a new choice needs its own pair here.
    const ActualParameterList& archiveLog = values(operation, parameters, 36);
    if (!archiveLog.empty())
        body << " -archivelog " << choose(firstString(archiveLog), {{134, "off"}, {135, "manual"}}, "automatic");
    // The state is required. Text 128 gives "-state nomount", for example, and a text outside the
    // four pairs gives "-state open_parallel".
    body << " -state "
         << choose(firstString(values(operation, parameters, 35)),
                   {{128, "nomount"}, {129, "mount_exclusive"}, {130, "mount_parallel"}, {131, "open_exclusive"}},
                   "open_parallel")
         << "\n"
         << "set databaseInfo [reportDatabases]\n"
            "set agentName [infoComm name]\n"
            "datagram [getParentPeer] [list updateDatabases $agentName [lindex $databaseInfo 0] "
            "[lindex $databaseInfo 1]]\n";
    return perSidDatabaseOperation(body.str(), instances(statement, operation, parameters, 33, messages));
}

std::string generateShutdownTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::ostringstream body;
    // The mode is required, and any text other than 118 and 119 ends as "abort". getState comes
    // after the shutdown command, so the state sent to the console is the one the shutdown left
    // behind.
    body << "shutdown" << kInstanceOptions << " -mode "
         << choose(firstString(values(operation, parameters, 40)), {{118, "normal"}, {119, "immediate"}}, "abort")
         << "\n"
         << "set state [getState" << kInstanceOptions << "]\n"
         << "datagram [getParentPeer] [list setDatabaseState [infoComm name] $sid $sid_identifier $state]\n";
    return perSidDatabaseOperation(body.str(), instances(statement, operation, parameters, 39, messages));
}

std::string generateExpandTablespaceTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                        const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::ostringstream body;
    // Tablespace and space must both have a value. The name is written as a list element to stay
    // one word, while the number needs no quoting.
    body << "expandTablespace" << kInstanceOptions << " -tablespace "
         << tclListElement(firstString(values(operation, parameters, 50))) << " -space "
         << NumberParameter(values(operation, parameters, 51).front()).value();
    const ActualParameterList& dataFile = values(operation, parameters, 52);
    if (!dataFile.empty())
        body << " -filename " << tclListElement(slashesToBackslashes(firstString(dataFile)));
    // The tablespaces are read again after the expansion, so the console receives the new figures
    // for this instance.
    body << "\n"
         << "set tablespaces [getAllTablespaces" << kInstanceOptions << " errorString]\n"
         << "set agentName [infoComm name]\n"
         << "datagram [getParentPeer] [list updateTablespaces $agentName $sid $sid_identifier $tablespaces]\n";
    return perSidDatabaseOperation(body.str(), instances(statement, operation, parameters, 49, messages));
}

// Checks the combination of options while writing the command. A conflict adds a message but does
// not end the function, so one call can report several conflicts and still return text.
std::string generateBackupTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                              const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    auto addMessage = [&](long id) { messages.push_back(ObjectMessage(statement, omMessage(id))); };
    std::ostringstream body;
    body << "backup" << kInstanceOptions;
    // Any value other than text 57 counts as online.
    bool offline = firstString(values(operation, parameters, 44)) == nlsString(57);
    body << (offline ? " -offline" : " -online");
    const ActualParameterList& control = values(operation, parameters, 45);
    // Offline, the mere presence of the control parameter is reported, even when its number is 0.
    // Online, it adds -control only when the number is not 0.
    if (offline && !control.empty())
        addMessage(OM_MSG_OFFLINE_CONTROL_OPTION);
    if (!offline && !control.empty() && NumberParameter(control.front()).value() != 0)
        body << " -control";
    const ActualParameterList& tablespaces = values(operation, parameters, 43);
    // Every tablespace is written as its own list element after a single -tablespace. Offline, the
    // message is added and the names are still written.
    if (!tablespaces.empty()) {
        if (offline)
            addMessage(OM_MSG_OFFLINE_TABLESPACES);
        body << " -tablespace ";
        for (const ActualParameter& t : tablespaces)
            body << tclListElement(StringParameter(t).value()) << " ";
    }
    const ActualParameterList& tape = values(operation, parameters, 46);
    if (!tape.empty())
        body << " -tape " << tclListElement(firstString(tape));
    const ActualParameterList& format = values(operation, parameters, 144);
    // A format value of 0 counts as not given. Any other number needs a tape; without one the
    // message replaces the switch.
    if (!format.empty() && NumberParameter(format.front()).value() != 0) {
        if (tape.empty())
            addMessage(OM_MSG_FORMAT_NEEDS_TAPE);
        else
            body << " -format";
    }
    const ActualParameterList& fileSystem = values(operation, parameters, 47);
    if (!fileSystem.empty())
        body << " -filesystem " << tclListElement(slashesToBackslashes(firstString(fileSystem)));
    // Exactly one destination value is allowed across both lists: none gives 0 and a tape with a
    // file system gives 2, and both are reported.
    if (tape.size() + fileSystem.size() != 1)
        addMessage(OM_MSG_BACKUP_DESTINATION);
    body << "\n";
    return perSidDatabaseOperation(body.str(), instances(statement, operation, parameters, 42, messages));
}

// tclListElement, tclSetLine, perSidDatabaseOperation, nextNumberedName.
#include "om_script.h"

#include <tcl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "om_tcl_commands.h"

std::string tclListElement(const std::string& text)
{
    const char* one[] = {text.c_str()};
    TclMemory merged(Tcl_Merge(1, one));
    return merged.get();
}

std::string tclSetLine(const std::string& name, const std::string& value)
{
    return "set " + name + " " + tclListElement(value) + "\n";
}

std::string perSidDatabaseOperation(const std::string& body, const std::vector<std::string>& compoundSids)
{
    std::ostringstream out;
    out << "set expectedSids {";
    for (const std::string& sid : compoundSids)
        out << tclListElement(sid) << ' ';
    out << "}\n"
        << "set failuresHere 0\n"
        << "set sids [getAllInstances]\n"
        << "foreach compoundSid $expectedSids {\n"
        << "set idx [nls_string first : $compoundSid]\n"
        << "set sid [nls_string range $compoundSid 0 [expr $idx-1]]\n"
        << "set sid_identifier [nls_string range $compoundSid [expr $idx+1] end]\n"
        << "if {[lsearch $sids [list $sid $sid_identifier]] == -1} {\n"
        << "log 1 \"message [list $startTime] $lineNumber "
        << "[list [list SID $compoundSid not found.]]\"\n"
        << "} else {\n"
        << "set databaseOperationCode [catch {\n"
        << body << "\n"
        << "} databaseOperationString]\n"
        << "if {$databaseOperationCode} {\n"
        << "log 3 \"message [list $startTime] $lineNumber "
        << "[list $databaseOperationString]\"\n"
        << "incr failuresHere\n"
        << "}\n}\n}\n"
        << "if {$failuresHere} {error database_operation_failure}\n";
    return out.str();
}

std::string nextNumberedName(const std::string& name)
{
    std::size_t digits = name.find_last_not_of("0123456789");
    bool numbered = digits != std::string::npos && digits + 1 < name.size() && name[digits] == ':';
    if (!numbered)
        return name + ":2";
    errno = 0;
    long n = std::strtol(name.c_str() + digits + 1, nullptr, 10);
    if (errno == ERANGE || n == LONG_MAX)
        return name.substr(0, digits + 1) + std::to_string(LONG_MAX);
    return name.substr(0, digits + 1) + std::to_string(n + 1);
}

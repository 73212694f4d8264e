// Helpers shared by the agent-report commands.
#include "dpk_report_common.h"

#include "om_script.h"

// Goes both ways between Tcl list text and words, so that nested report lists can be split and
// nested commands rebuilt with each word quoted.
bool splitEach(Tcl_Interp* interp, const Words& lists, std::size_t least, const char* what, std::vector<Words>& out)
{
    out.clear();
    for (const std::string& list : lists) {
        out.emplace_back();
        // On failure `out` keeps the entries made so far, the failing one included.
        if (!omSplitList(interp, list.c_str(), least, what, out.back()))
            return false;
    }
    return true;
}

std::string tclCommand(const Words& words)
{
    std::string command;
    for (const std::string& w : words) {
        if (!command.empty())
            command += ' ';
        command += tclListElement(w);
    }
    return command;
}

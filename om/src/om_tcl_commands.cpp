// er_error, mc_isDPKSimplified, rp_connectString and the guard that keeps
// C++ exceptions out of the Tcl library.
#include "om_tcl_commands.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "om_cursor.h"
#include "om_settings.h"

namespace {

// Carries errors between C++ and Tcl in both directions. Command bodies run inside omTclGuard,
// which turns an exception into TCL_ERROR, with the message text as result and a list of OM, id
// and arguments in errorCode. omMessageFromTcl rebuilds a message from that list.
void setError(Tcl_Interp* interp, const OMMessage& m)
{
    std::string text = m.text();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
    Tcl_Obj* code = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(interp, code, Tcl_NewStringObj("OM", -1));
    Tcl_ListObjAppendElement(interp, code, Tcl_NewLongObj(m.id()));
    for (const OMMessageArgument& a : m.arguments()) {
        std::string s = a.asString();
        Tcl_ListObjAppendElement(interp, code, Tcl_NewStringObj(s.c_str(), static_cast<int>(s.size())));
    }
    Tcl_SetObjErrorCode(interp, code);
}

int erError(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return omTclGuard(interp, [&] {
        // Skips the command name in argv[0] and keeps word boundaries: er_error a {b c} yields "a
        // {b c}".
        TclMemory merged(Tcl_Merge(argc - 1, argv + 1));
        omRaise(OM_MSG_CONSOLE_SCRIPT_ERROR, __FILE__, __LINE__, std::string(merged.get()));
    });
}

int mcIsDPKSimplified(ClientData, Tcl_Interp* interp, int, const char*[])
{
    // False is the empty string, which is no Tcl boolean, so scripts must test for emptiness.
    // TCL_STATIC suits literals, which Tcl need not copy or free.
    return omTclGuard(interp,
                      [&] { Tcl_SetResult(interp, const_cast<char*>(isDPKSimplified() ? "1" : ""), TCL_STATIC); });
}

int rpConnectString(ClientData, Tcl_Interp* interp, int, const char*[])
{
    return omTclGuard(interp, [&] {
        std::string s = Repository::connectString();
        // Appended as a list element, so a value with spaces arrives braced.
        Tcl_AppendElement(interp, s.c_str());
    });
}

}  // namespace

int omTclGuard(Tcl_Interp* interp, const std::function<void()>& body)
{
    try {
        body();
        return TCL_OK;
    } catch (const OMMessage& m) {
        // Caught first so that the id and arguments survive; the handlers below have only text or
        // a location.
        setError(interp, m);
    } catch (const std::exception& e) {
        setError(interp, OMMessage(OMMessage::where(__FILE__, __LINE__) + e.what()));
    } catch (...) {
        setError(interp, OMMessage(OMMessage::where(__FILE__, __LINE__)));
    }
    return TCL_ERROR;
}

OMMessage omMessageFromTcl(Tcl_Interp* interp)
{
    Tcl_Obj* code = Tcl_GetVar2Ex(interp, "errorCode", nullptr, TCL_GLOBAL_ONLY);
    int n = 0;
    Tcl_Obj** items = nullptr;
    long id = 0;
    // With errorCode "OM 87 h1" the id is 87 and h1 the one argument. The null interpreter keeps a
    // failed number parse from replacing the result used by the fallback below.
    if (code && Tcl_ListObjGetElements(interp, code, &n, &items) == TCL_OK && n >= 2 &&
        std::string(Tcl_GetString(items[0])) == "OM" && Tcl_GetLongFromObj(nullptr, items[1], &id) == TCL_OK) {
        OMMessage m(id);
        for (int i = 2; i < n; ++i)
            m.addArgument(std::string(Tcl_GetString(items[i])));
        return m;
    }
    return OMMessage(std::string(Tcl_GetStringResult(interp)));
}

int omRegisterCoreCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "er_error", erError, nullptr, nullptr);
    Tcl_CreateCommand(interp, "mc_isDPKSimplified", mcIsDPKSimplified, nullptr, nullptr);
    Tcl_CreateCommand(interp, "rp_connectString", rpConnectString, nullptr, nullptr);
    return TCL_OK;
}

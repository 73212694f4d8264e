// The credential commands: sc_defaultHostAuthentication,
// sc_hostAuthentication, sc_databaseAuthentication and
// sc_defaultDatabaseAuthentication.
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "om_auth.h"
#include "om_command.h"
#include "om_database.h"
#include "om_host.h"

namespace {

// Answers four Tcl commands with credentials, returned as a Tcl list in the interpreter result.
// Two handlers resolve defaults against a default-constructed ConsoleUserAuthentication; the other
// two read from a Host or Database built from the command's argument. The work runs in a lambda
// handed to omModelCommand, whose return value becomes the command status. List elements carry no
// labels, so scripts tell them apart by position and the order of the append calls is part of the
// interface.
void appendElement(Tcl_Interp* interp, const std::string& value)
{
    // Tcl quotes the value as a list element, so text with spaces stays one element and an empty
    // value still holds its place as {}.
    Tcl_AppendElement(interp, value.c_str());
}

int scDefaultHostAuthentication(ClientData, Tcl_Interp* interp, int argc, const char*[])
{
    if (!omCheckArgs(interp, argc, 1, 1, "sc_defaultHostAuthentication"))
        return TCL_ERROR;
    return omModelCommand(interp, "host", 431, [&] {
        ConsoleUserAuthentication none;
        appendElement(interp, resolveCredential(none, Credential::OSUsername));
        appendElement(interp, resolveCredential(none, Credential::OSPassword));
    });
}

int scHostAuthentication(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "sc_hostAuthentication hostName"))
        return TCL_ERROR;
    return omModelCommand(interp, "host", 452, [&] {
        Host host{std::string(argv[1])};
        appendElement(interp, host.osUsername());
        appendElement(interp, host.osPassword());
    });
}

// A whole decimal number of 32 bits, else false.
bool sequenceArgument(const char* text, long& out)
{
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // No digits leaves end at text, and "12x" leaves it at the x. Where long has 64 bits,
    // 3000000000 passes strtol without ERANGE and is stopped by the INT32 bounds.
    if (end == text || *end != 0 || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = value;
    return true;
}

int scDatabaseAuthentication(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    const char* usage = "sc_databaseAuthentication databaseSequenceNumber";
    long sequence = 0;
    if (!omCheckArgs(interp, argc, 2, 2, usage))
        return TCL_ERROR;
    // Parsed before omModelCommand, so a malformed number gets its own message and no Database is
    // built.
    if (!sequenceArgument(argv[1], sequence)) {
        Tcl_AppendResult(interp, "expected a database sequence number but got \"", argv[1], "\"", nullptr);
        return TCL_ERROR;
    }
    return omModelCommand(interp, "database", 252, [&] {
        Database database(sequence);
        appendElement(interp, database.sid());
        appendElement(interp, database.sidIdentifier());
        appendElement(interp, database.dbUsername());
        appendElement(interp, database.dbPassword());
        appendElement(interp, database.internalPassword());
    });
}

int scDefaultDatabaseAuthentication(ClientData, Tcl_Interp* interp, int, const char*[])
{
    return omModelCommand(interp, "database", 288, [&] {
        ConsoleUserAuthentication none;
        appendElement(interp, resolveCredential(none, Credential::DBUsername));
        appendElement(interp, resolveCredential(none, Credential::DBPassword));
        appendElement(interp, resolveCredential(none, Credential::InternalPassword));
    });
}

}  // namespace

int omRegisterCredentialCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "sc_defaultHostAuthentication", scDefaultHostAuthentication, nullptr, nullptr);
    Tcl_CreateCommand(interp, "sc_hostAuthentication", scHostAuthentication, nullptr, nullptr);
    Tcl_CreateCommand(interp, "sc_databaseAuthentication", scDatabaseAuthentication, nullptr, nullptr);
    Tcl_CreateCommand(interp, "sc_defaultDatabaseAuthentication", scDefaultDatabaseAuthentication, nullptr, nullptr);
    return TCL_OK;
}

// The reports about a host, its database instances and their tablespaces:
// addHost, updateHost, setHostState, setDatabaseState, updateTablespaces,
// updateDatabases.
#include <cstdint>
#include <cstdlib>

#include "dpk_report_common.h"
#include "dpk_reports.h"
#include "om_database.h"
#include "om_descriptor.h"

namespace {

// A 32-bit space figure as the agent writes it (C's atol on a 32-bit long).
std::uint32_t spaceFromText(const std::string& text)
{
    // Text without a leading number gives 0, and a negative figure wraps: "-1" becomes 4294967295.
    // No error is raised for either.
    return static_cast<std::uint32_t>(std::atol(text.c_str()));
}

// The first of the host's databases named exactly `name`, or a null handle.
Database databaseNamed(const Host& host, const std::string& name)
{
    // The comparison is with the joined form "sid:identifier" that the callers build, so a bare
    // sid does not match a database that has an identifier.
    DatabaseList databases;
    host.databases(databases);
    for (const Database& d : databases)
        if (d.name() == name)
            return d;
    return Database();
}

// The database state of a state word; -1 for a word outside the table.
long databaseState(const std::string& word)
{
    // The position in this table is the state code that gets stored: "Down" is 0 and "Open" is 3.
    // Reordering the words would change the meaning of stored states. The comparison is
    // case-sensitive.
    static const char* const words[] = {"Down", "Nomount", "Mount", "Open", "Unknown"};
    for (long i = 0; i < 5; ++i)
        if (word == words[i])
            return i;
    return -1;
}

// Gives 1 for ARCHIVELOG and 2 for NOARCHIVELOG. Another word, including an empty one or one in
// lower case, gives 0 and is not treated as an error.
long archiveMode(const std::string& word)
{
    if (word == "ARCHIVELOG")
        return 1;
    if (word == "NOARCHIVELOG")
        return 2;
    return 0;
}

// Runs a nested report in the same interpreter; its completion code is not
// looked at (its own frame reported a failure and undid its work).
void evalNested(Tcl_Interp* interp, const Words& words)
{
    // The words are joined by tclCommand and not by plain concatenation, since a word may itself
    // be a list with blanks and braces and must arrive as one argument. The reset afterwards keeps
    // the nested command's result or error text out of the outer command's result.
    Tcl_Eval(interp, tclCommand(words).c_str());
    Tcl_ResetResult(interp);
}

}  // namespace

// A host that exists is left exactly as it is, as the work on a found host is empty. A missing one
// is created with its name alone, its addresses and OS version empty and its OS code 0.
int addHost(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 2, 2, "addHost hostName"))
        return TCL_ERROR;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Create, [&] { return hostNamed(argv[1]); }, [](Host&) {},
        [&] { return Host::create(argv[1], "", "", 0, ""); });
}

// Works for known and unknown hosts alike: a found host has its four values overwritten, a missing
// one is created with the same four. Both paths must be kept in step when a value is added.
int updateHost(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words info;
    if (!omCheckArgs(interp, argc, 3, 3, "updateHost hostName {RPCAddress FTPAddress OSName OSVersion}") ||
        !omSplitList(interp, argv[2], 4, "{RPCAddress FTPAddress OSName OSVersion}", info))
        return TCL_ERROR;
    long os = osTypeFromString(info[2]);
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Create, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            host.setRPCAddress(info[0]);
            host.setFTPAddress(info[1]);
            host.setOS(os);
            host.setOSVersion(info[3]);
        },
        [&] { return Host::create(argv[1], info[0], info[1], os, info[3]); });
}

// The stored value is the reverse of the reported word: "1" stores 0, and anything else, such as
// "0" or "01", stores 1.
int setHostState(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "setHostState hostName state"))
        return TCL_ERROR;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) { host.setState(std::string(argv[2]) == "1" ? 0 : 1); });
}

// Sid and identifier are joined to the database's name, so "S1" and "2" look for "S1:2". A missing
// host is a failure, but an unknown database or an unknown state word changes nothing and does not
// fail the command.
int setDatabaseState(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 5, 5, "setDatabaseState hostName sid identifier state"))
        return TCL_ERROR;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Report, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            Database d = databaseNamed(host, std::string(argv[2]) + ":" + argv[3]);
            long state = databaseState(argv[4]);
            if (!d.isNull() && state >= 0)
                d.setState(state);
        });
}

// Merges the reported list into the database's tablespaces: matching names are updated, new names
// added, and those the report leaves out removed. An empty list therefore removes them all.
int updateTablespaces(Tcl_Interp* interp, int argc, const char* argv[])
{
    const char* use = "{name freeSpace totalSpace largestFreeExtent {text ...}}";
    Words list, none;
    std::vector<Words> elements, texts;
    if (!omCheckArgs(interp, argc, 5, 5, "updateTablespaces hostName sid identifier tablespaceList") ||
        !omSplitList(interp, argv[4], 0, "a list of tablespaces", list) || !splitEach(interp, list, 5, use, elements))
        return TCL_ERROR;
    // `texts` grows in step with `elements`, so texts[i] belongs to elements[i] in the loop below.
    for (const Words& e : elements) {
        texts.emplace_back();
        if (!omSplitList(interp, e[4].c_str(), 0, "a list of texts", texts.back()))
            return TCL_ERROR;
    }
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Report, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            Database d = databaseNamed(host, std::string(argv[2]) + ":" + argv[3]);
            if (d.isNull())
                return;
            TablespaceList current;
            d.tablespaces(current);
            // Marks, by position in `current`, the tablespaces that the report names. What stays
            // false is removed at the end.
            std::vector<bool> named(current.size(), false);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const Words& e = elements[i];
                std::uint32_t freeSpace = spaceFromText(e[1]), total = spaceFromText(e[2]),
                              largest = spaceFromText(e[3]);
                Tablespace ts;
                // The search ends at the first match, because `ts` is then no longer null.
                for (std::size_t k = 0; k < current.size() && ts.isNull(); ++k)
                    if (current[k].name() == e[0]) {
                        named[k] = true;
                        ts = current[k];
                    }
                if (ts.isNull()) {
                    ts = Tablespace(0, new TablespaceRep(nullptr, e[0], freeSpace, total, largest));
                    d.addTablespace(ts);
                } else if (ts.freeSpace() != freeSpace || ts.totalSpace() != total || ts.largestFExt() != largest) {
                    // Reached when at least one of the three figures differs, so a report with
                    // unchanged figures makes no setSpace call.
                    ts.setSpace(freeSpace, total, largest);
                }
                ts.setOMStrings(texts[i]);
            }
            // `current` was read before the additions, so a tablespace added above is not a
            // candidate for removal.
            for (std::size_t k = 0; k < current.size(); ++k)
                if (!named[k])
                    d.removeTablespace(current[k]);
        });
}

// Brings the host's databases in line with the report, then derives their connect strings from the
// listeners. State and tablespaces are handed to setDatabaseState and updateTablespaces as nested
// commands, whose failures do not fail this one.
int updateDatabases(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words list, listeners;
    std::vector<Words> elements, names, listenerWords;
    if (!omCheckArgs(interp, argc, 4, 4, "updateDatabases hostName databaseList listenerList") ||
        !omSplitList(interp, argv[2], 0, "a list of databases", list) ||
        !splitEach(interp, list, 4, "{{sid identifier} state archiveMode tablespaceList}", elements))
        return TCL_ERROR;
    for (const Words& e : elements) {
        names.emplace_back();
        if (!omSplitList(interp, e[0].c_str(), 2, "{sid identifier}", names.back()))
            return TCL_ERROR;
    }
    // The listeners are read only when databases are reported.
    if (!elements.empty() &&
        (!omSplitList(interp, argv[3], 0, "a list of listeners", listeners) ||
         !splitEach(interp, listeners, 1, "{protocol ...}", listenerWords)))
        return TCL_ERROR;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            DatabaseList current;
            host.databases(current);
            // An empty report means that the host has no databases: all are removed, and the
            // listener argument is not looked at.
            if (elements.empty()) {
                for (const Database& d : current)
                    host.removeDatabase(d);
                return;
            }
            std::vector<bool> reported(current.size(), false);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const std::string& sid = names[i][0];
                const std::string& identifier = names[i][1];
                Database d;
                // Matched on sid and identifier separately, the first match winning; its mark in
                // `reported` spares it from the removal below.
                for (std::size_t k = 0; k < current.size() && d.isNull(); ++k)
                    if (current[k].sid() == sid && current[k].sidIdentifier() == identifier) {
                        reported[k] = true;
                        d = current[k];
                    }
                if (d.isNull()) {
                    // The name must have the form "sid:identifier", because the nested commands
                    // look the database up by it. It must also be added to the host before they
                    // run, or they would not find it.
                    d = Database(0, new DatabaseRep(nullptr, sid + ":" + identifier, ""));
                    host.addDatabase(d);
                }
                evalNested(interp, {"setDatabaseState", argv[1], sid, identifier, elements[i][1]});
                d.setArchiveLM(archiveMode(elements[i][2]));
                // The tablespace list travels as one unsplit word, and updateTablespaces checks
                // its shape. A malformed one leaves that database's tablespaces as they were while
                // the rest of this report goes on.
                evalNested(interp, {"updateTablespaces", argv[1], sid, identifier, elements[i][3]});
            }
            for (std::size_t k = 0; k < current.size(); ++k)
                if (!reported[k])
                    host.removeDatabase(current[k]);
            // Read again, so that the databases just added are included and the removed ones are
            // not.
            DatabaseList databases;
            host.databases(databases);
            for (Database& d : databases)
                d.setConnectString("");
            // The first word of a listener is its protocol. With the RPC address "h1" and the sid
            // "S1", a tcp listener gives "t:h1:S1". The strings were cleared above, so the first
            // tcp listener fills them and later ones find them set. Protocols other than tcp and
            // lnk are passed over.
            for (const Words& listener : listenerWords) {
                if (listener[0] == "tcp") {
                    for (Database& d : databases)
                        if (d.connectString().empty())
                            d.setConnectString("t:" + host.RPCAddress() + ":" + d.sid());
                } else if (listener[0] == "lnk") {
                    // Runs once per database for each lnk listener; whether the alias could be
                    // added has no effect on this report.
                    for (const Database& d : databases)
                        evalNested(interp, {"wg_tryToAddV2NexlinkAlias", host.hostName(), d.sid()});
                }
            }
        });
}

// tclListElement, tclSetLine, perSidDatabaseOperation, nextNumberedName,
// the agent time stamp, textHash, corvanIniValue and the console commands
// dg_trace, tm_getCurrentTime and sg_corvanIniValue.
#include "om_script.h"

#include <tcl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>

#include "om_command.h"
#include "om_tcl_commands.h"
#include "zereg_store.h"

// Quotes the text so that Tcl reads it back as exactly one word: "a b" becomes "{a b}" and an
// empty text becomes "{}".
std::string tclListElement(const std::string& text)
{
    const char* one[] = {text.c_str()};
    // Tcl_Merge allocates its result, and TclMemory holds it until the returned string has been
    // copied from it.
    TclMemory merged(Tcl_Merge(1, one));
    return merged.get();
}

std::string tclSetLine(const std::string& name, const std::string& value)
{
    return "set " + name + " " + tclListElement(value) + "\n";
}

// Builds a Tcl script that runs the body once for each expected sid found among the agent's
// instances. The surrounding script must provide startTime, lineNumber and getAllInstances. The
// body is inserted unquoted inside a catch, so its braces must balance.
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

// Counts up a trailing ":number" or appends ":2" if there is none. "job" gives "job:2", "job:9"
// gives "job:10", and "job9" gives "job9:2" because no colon precedes the digits.
std::string nextNumberedName(const std::string& name)
{
    std::size_t digits = name.find_last_not_of("0123456789");
    bool numbered = digits != std::string::npos && digits + 1 < name.size() && name[digits] == ':';
    if (!numbered)
        return name + ":2";
    // strtol sets errno only on failure, so it is cleared first. A number that cannot be raised
    // further stays at LONG_MAX, which avoids signed overflow.
    errno = 0;
    long n = std::strtol(name.c_str() + digits + 1, nullptr, 10);
    if (errno == ERANGE || n == LONG_MAX)
        return name.substr(0, digits + 1) + std::to_string(LONG_MAX);
    return name.substr(0, digits + 1) + std::to_string(n + 1);
}

std::string agentTimeText(std::time_t time)
{
    std::tm fields{};
    localtime_r(&time, &fields);
    char text[200];
    std::size_t n = std::strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &fields);
    return std::string(text, n);
}

// Reads the format that agentTimeText writes. Text with fewer than six numbers or a field out of
// range returns the default-constructed time.
OMTime timeFromTclString(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    OMTime result;
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return result;
    // Two-digit years turn at 69: 68 becomes 2068 and 69 becomes 1969. Years from 100 up are taken
    // as written.
    if (year >= 0 && year < 69)
        year += 2000;
    else if (year >= 69 && year < 100)
        year += 1900;
    // Second 60 is accepted for leap seconds; mktime carries it into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return result;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    result.value = std::mktime(&fields);
    return result;
}

// This is the 32-bit FNV-1a hash: each byte is mixed in by exclusive or before the multiplication,
// which wraps modulo 2^32.
std::uint32_t textHash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended, which would
    // change the hash between platforms.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Finds the configuration file's path in the settings store, loads that file and looks up the key.
// A failure at any step gives the default, while a key that is present but empty gives an empty
// string.
std::string corvanIniValue(const std::string& key, const std::string& defaultValue)
{
    constexpr std::size_t kArea = 1000;
    std::optional<std::string> file = zereg::QueryValue("Corvan", "CVN_CONFIG", kArea);
    if (!file || file->empty())
        return defaultValue;
    zereg::Store config;
    if (zereg::Store::Load(*file, config) != zereg::Status::Ok)
        return defaultValue;
    std::optional<std::string> value = config.Get("Corvan", key);
    // A value of 1000 characters or more counts as absent; it is not cut short.
    if (!value || value->size() >= kArea)
        return defaultValue;
    return *value;
}

namespace {

// The trace buffer: 500 characters and a terminator, watched in a debugger.
char traceBuffer[501];
// Guards the buffer for both the writer and dgTraceBuffer.
std::mutex traceLock;

void traceSink(const char* text)
{
    std::lock_guard<std::mutex> guard(traceLock);
    std::size_t length = std::strlen(text);
    std::size_t at = 0;
    do {
        // Each piece overwrites the one before: 1200 characters pass through as 500, 500 and 200,
        // and the last 200 remain. strncpy fills the rest with zeros, so nothing of an earlier
        // piece shows.
        std::strncpy(traceBuffer, text + at, 500);
        traceBuffer[500] = 0;
        at += 500;
    } while (at <= length);
}

int dgTrace(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return omLockedCommand(interp, [&] {
        // Skips the command name and joins the other arguments into one Tcl list.
        TclMemory merged(Tcl_Merge(argc - 1, argv + 1));
        traceSink(merged.get());
    });
}

int tmGetCurrentTime(ClientData, Tcl_Interp* interp, int, const char*[])
{
    return omLockedCommand(interp, [&] {
        std::string now = agentTimeText(std::time(nullptr));
        Tcl_SetObjResult(interp, Tcl_NewStringObj(now.c_str(), static_cast<int>(now.size())));
    });
}

int sgCorvanIniValue(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // The count includes the command name, so key and default are both required before argv is
    // read.
    if (!omCheckArgs(interp, argc, 3, 3, "sg_corvanIniValue key default"))
        return TCL_ERROR;
    return omLockedCommand(interp, [&] {
        std::string value = corvanIniValue(argv[1], argv[2]);
        Tcl_AppendResult(interp, value.c_str(), nullptr);
    });
}

}  // namespace

std::string dgTraceBuffer()
{
    // The copy is made while the lock is held, so a caller never sees a half-written piece.
    std::lock_guard<std::mutex> guard(traceLock);
    return traceBuffer;
}

int omRegisterScriptCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "dg_trace", dgTrace, nullptr, nullptr);
    Tcl_CreateCommand(interp, "tm_getCurrentTime", tmGetCurrentTime, nullptr, nullptr);
    Tcl_CreateCommand(interp, "sg_corvanIniValue", sgCorvanIniValue, nullptr, nullptr);
    return TCL_OK;
}

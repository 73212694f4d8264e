// The Tcl generators of the built-in operations: each writes the job-script
// text of one statement of its operation for the agents. They are
// registered with the object model (registerOperationGenerator) from one
// table when the control module loads; an id without a generator keeps the
// object model's message 270.
//
// Every value that comes from a user or from the model enters a script as
// one Tcl list element, and what the agent sends back to the console is
// built as a list on the agent, so a value holding blanks, braces,
// brackets or "$" stays data on both sides. Messages are appended about
// the statement (or the parameter the family names); a generator that
// cannot write its text returns an empty one after its message.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>

#include "om_operation.h"

// One entry of the table: a built-in id and its generator.
struct OperationGeneratorEntry {
    long builtInID;
    std::string (*generate)(const ParallelStatement&, const ParallelOperation&, const ActualParameterMap&,
                            ObjectMessageList&);
};

// The generators in built-in id order.
extern const std::array<OperationGeneratorEntry, 16> kOperationGenerators;

// Registers every generator of the table with the object model.
void registerOperationGenerators();

// Put file (0): the agent sends its remote file (parameter named text 2) to
// the console's local file (text 3), each "/" written "\"; on the agent
// every "$h" (any case) of the local name becomes the agent's name:
//   set localFile L / set remoteFile R
//   nls_regsub -all -nocase {\$h} $localFile [infoComm name] localFile
//   putFile [getParentPeer] -src $remoteFile -dst $localFile
// A value that is no string parameter raises 88; no message is added.
std::string generatePutFileTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                               const ActualParameterMap& parameters, ObjectMessageList& messages);
// Get file (1): the agent fetches the console's local file (text 7) to its
// remote file (text 8), with no "$h" substitution:
//   set localFile L / set remoteFile R
//   getFile [getParentPeer] -src $localFile -dst $remoteFile
std::string generateGetFileTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                               const ActualParameterMap& parameters, ObjectMessageList& messages);

// Initial refresh (2): "initialRefresh\n"; reads no parameter.
std::string generateInitialRefreshTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages);
// Execute program (4): the command line (text 11) with each substitution
// parameter's value (texts 14, 15, 158-164) put in place of its placeholder
// (texts 16, 17, 165-171) wherever it occurs, then split at its first word:
//   set program P / set arguments A
//   executeProgram $program -args $arguments
// With a working directory other than "." (text 12; an empty one counts):
//   set workingDirectory W
//   executeProgram $program -args $arguments -workingdir $workingDirectory
std::string generateExecuteProgramTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages);

// Execute SQL (3): the script (text 20) with each substitution value
// (texts 21, 22, 172-178) in place of its placeholder (texts 25, 26,
// 179-185) and every CR LF turned into LF, run per instance (text 19):
//   set sqlScript S
//   [set outputFile O / two nls_regsub lines for $h and $d]
//   set executeSQLResult [executeSql -script $sqlScript  -sid $sid -identifier $sid_identifier [ -commit ]]
//   set executeSQLResult "<framed result>"
//   [remote [getParentPeer] "<open O for append on the console, write, close>"]
// commit when the value of text 24 is exactly text 71. Without instances:
// message 102 and an empty text.
std::string generateExecuteSqlTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                  const ActualParameterMap& parameters, ObjectMessageList& messages);

// The largest response file (bytes) the install generator embeds, unless
// the object-manager setting "response file limit" says otherwise.
inline constexpr long kResponseFileLimit = 1L << 20;

// Create package (101): the package numbered by text 219, one "set key" and
// one "lappend releaseProducts($key)" line per product (the first release
// of the package's host holding it), then
//   createPackageOperation $packageName $os $context releaseProducts <n>
// No such package: 215 (the number). No linked host: 276; a product in none
// of the host's releases: 277; each with an empty text.
std::string generateCreatePackageTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                     const ActualParameterMap& parameters, ObjectMessageList& messages);
// Distribute package (12):
//   distributePackage <name> <n> <host's RPC address> <host's FTP address>
// 215 (the name) or 216 and an empty text when the package or host is unknown.
std::string generateDistributePackageTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                         const ActualParameterMap& parameters, ObjectMessageList& messages);
// Delete package (13): "set package P" and "deletePackageOperation $package <n>";
// 215 and an empty text for an unknown package.
std::string generateDeletePackageTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                     const ActualParameterMap& parameters, ObjectMessageList& messages);
// Install package (5): the response file's whole text (text 222; read on
// the console, a regular file within kResponseFileLimit, else 242 and an
// empty text), then
//   set responses R / set packageName P
//   installPackageOperation $packageName {} <0|1> $responses
// the flag 1 when the choice (text 200) is exactly text 203. A package not
// in state 2 adds 104 about the package-name parameter; the text is still
// written. 215 and an empty text for an unknown package.
std::string generateInstallPackageTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages);
// Deinstall products (6): "set prodList {}", one "lappend prodList
// {<product>}" per product (text 31) in order, then
// "deinstallProductsOperation {} $prodList". A value that is no product
// raises 88.
std::string generateDeinstallProductsTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                         const ActualParameterMap& parameters, ObjectMessageList& messages);

// The database operations write one body over $sid and $sid_identifier and
// wrap it with perSidDatabaseOperation for the instances they name; no
// instance adds 102 (the wrapper is still written).
// Startup (7): startup with -pfile, -force/-restrict per option, -archivelog
// and -state, then the host's databases reported with updateDatabases.
std::string generateStartupTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                               const ActualParameterMap& parameters, ObjectMessageList& messages);
// Shutdown (8): shutdown with -mode, then the state reported with
// setDatabaseState.
std::string generateShutdownTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                const ActualParameterMap& parameters, ObjectMessageList& messages);
// Expand tablespace (9): expandTablespace with -tablespace, -space and
// -filename, then the tablespaces reported with updateTablespaces.
std::string generateExpandTablespaceTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                        const ActualParameterMap& parameters, ObjectMessageList& messages);
// Backup (10): backup -offline|-online [-control] [-tablespace T... ]
// [-tape D] [-format] [-filesystem F]; messages in the order 105, 106, 108,
// 107, 102.
std::string generateBackupTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                              const ActualParameterMap& parameters, ObjectMessageList& messages);

// Register release (100): the release at the location (text 206) examined
// by the agent and sent back for the release numbered by text 208:
//   set location L
//   set releaseInfo [registerRelease $location]
//   sendJobStatusToConsole [list updateRelease <n> $releaseInfo]
std::string generateRegisterReleaseTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                       const ActualParameterMap& parameters, ObjectMessageList& messages);

// Seconds from 1901-01-01 00:00 UTC to 1970-01-01 00:00 UTC.
inline constexpr std::int64_t kSeconds1901To1970 = 2177452800;
// `time` (seconds since 1970) as seconds since 1901.
std::uint64_t secondsSince1901(std::time_t time);

// Propagation of shared client configurations (11): the console
// configuration named by text 212 ("default" without a value; created when
// missing), in one line without a line end:
//   doJQMPropagation <time since 1901>  { {<host> {<resolution>}}  ... }  {<configuration> ... }
// A lookup that still answers 87: 214 (the name) and an empty text.
std::string generateJQMPropagationTcl(const ParallelStatement& statement, const ParallelOperation& operation,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages);

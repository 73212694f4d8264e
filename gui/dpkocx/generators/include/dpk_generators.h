// The Tcl generators of the built-in operations: each writes the job-script
// text of one statement of its operation for the agents. They are
// registered with the object model (registerOperationGenerator) from one
// table when the control module loads; an id without a generator keeps the
// object model's message 270.
//
// So far: put file (0), get file (1), initial refresh (2) and execute
// program (4).
#pragma once

#include <array>

#include "om_operation.h"

// One entry of the table: a built-in id and its generator.
struct OperationGeneratorEntry {
    long builtInID;
    std::string (*generate)(const ParallelStatement&, const ParallelOperation&, const ActualParameterMap&,
                            ObjectMessageList&);
};

// The generators in built-in id order.
extern const std::array<OperationGeneratorEntry, 4> kOperationGenerators;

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

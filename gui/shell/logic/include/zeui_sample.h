// Load Sample: the sample script zeps.krl run by the rule engine. The
// script is code the program runs, so it is taken only from the
// installation: the directory the setting `sample` names (the library
// directory when unset) must lie inside the library directory, links
// followed, and neither the script nor its directory may be writable by
// anybody but their owner, who must be this user or root. The suite
// installs its sample script there (gui/shell/sample).
#pragma once

#include <string>

// The script to run: <sample directory>zeps.krl. A script that is not there
// throws ZEEX_FileError 7029 (signalled with its name); one outside the
// library directory or writable by others signals 23255 and throws
// ZEEX_FileError 23255. Nothing is run.
std::string zeui_sample_script(const std::string& libraryDirectory);

// The command's action under the error pattern (context 23175, Abort,
// Retry, Ignore): the running process 23238, progress 23046, the script in
// a rule engine, progress 23040. True when the script ran to its end.
bool zeui_load_sample(const std::string& libraryDirectory);

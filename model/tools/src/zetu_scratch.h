// The private scratch directories of zetune (its staging directory inside
// the demo directory) and of build-demo (the directory it builds in beside
// the demo directory), and the removal of those that a run which did not
// end (killed, or stopped by a power cut) left behind.
//
// A live run holds an exclusive lock (flock) on its scratch directory for as
// long as it runs; the lock goes with the process, however it ends. So a
// scratch directory whose lock can be taken belongs to no running program
// and may be removed. A name a later run cannot tell from another program's
// (another user's, a link, a file) is left alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The name prefix of zetune's staging directories.
inline constexpr const char* ZETU_OUTPUT_SCRATCH = ".zetune-";
// The file in a staging directory that names the session whose files it
// stages ("<id> <name>"), written before that session is committed.
inline constexpr const char* ZETU_OUTPUT_SESSION = ".session";

// Makes dir/<prefix>XXXXXX (mode 0700, an unpredictable name) and locks it;
// returns its path and sets *fd to the descriptor that holds the lock (the
// caller closes it when the directory is gone). Should a later run's
// removal take the new directory before its lock (it cannot after), another
// one is made. Failure: 12204 (the path and the system's reason) and
// ZEEX_Error.
std::string zetu_make_scratch(const std::string& dir, const std::string& prefix, int* fd);

// Removes every directory dir/<name> whose name matches, that belongs to
// this user and is locked by no running program, with what it holds;
// returns the paths removed. What cannot be read or removed is left as it
// is.
std::vector<std::string> zetu_remove_leftovers(const std::string& dir,
                                               const std::function<bool(std::string_view)>& matches);

// Calls take(path) for every directory dir/<name> whose name matches, that
// belongs to this user and that no running program holds, with its lock
// held for the length of the call.
void zetu_take_leftovers(const std::string& dir, const std::function<bool(std::string_view)>& matches,
                         const std::function<void(const std::string&)>& take);

// Whether name is that of build-demo's private directory of a setting:
// ".<setting>.building-" and six characters of mktemp's.
bool zetu_is_build_scratch(std::string_view name);

// The demo setting zetune runs on, as a directory: building it with
// build-demo when the directory does not exist yet, and the checks that an
// existing directory must pass before zetune logs on to it. The directory
// is outside input: a copy, a half-built or a shared directory must not
// lead zetune to write anywhere but inside it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The file build-demo writes last, so that a directory holding it was
// built completely.
inline constexpr const char* ZETU_DEMO_DONE = "build-demo.done";
// The file build-demo writes first into the setting: a directory without it
// is no setting of build-demo's, whatever else it holds.
inline constexpr const char* ZETU_DEMO_MARKER = "build-demo.building";

// The demo setting in dir, as an absolute path:
// - a dir that does not exist is built by build-demo (the script at
//   script, started without a shell, its output on the standard error
//   stream): 12191 when it fails, unless another run built the directory
//   in the meantime, which a progress message says (12231) in place of
//   build-demo's refusal to build over it (BUILD-DEMO-2, shown only when
//   the run fails);
// - an existing dir must be a directory holding the services file and
//   repo.db and the file ZETU_DEMO_DONE; without ZETU_DEMO_DONE, 12198 (a
//   build that did not complete, to be removed) when it carries
//   ZETU_DEMO_MARKER, else 12192 as for any other directory; dir, services and repo.db must
//   belong to this user (else 12218, whatever their mode) and be writable
//   by nobody else (12199), and dir and repo.db writable by their owner
//   (12200). A database (and the engine's files beside it) that others can
//   read holds password hashes they could read: it is made its owner's
//   alone, named in a progress message (12260), or refused (12261).
// Each failure is signalled with the path and thrown as ZEEX_Error; the
// directory is left as it is. What builds and runs that did not end left
// is removed, each named in a progress message (12212): build-demo's
// private directories of dir beside it first, zetune's staging directories
// inside it once dir has passed the checks (but for those that name a
// session: zetune publishes their files when it was committed). An interrupt while build-demo
// runs stops it and ends in the cancel (7011).
std::string zetu_prepare_demo(const std::string& dir, const std::string& script);
// The checks of an existing dir alone (as above; 12217 for a dir that does
// not exist): nothing is built. Returns the absolute directory.
std::string zetu_check_demo(const std::string& dir);

// With CVN_SERVICES naming dir's services file: each service resolves to a
// database inside dir (12201 otherwise, naming the services file and the
// path) that passes the checks of repo.db above (12218, 12199, 12200,
// 12260, 12261).
void zetu_check_services(const std::string& dir, std::initializer_list<const char*> services);

// word as one word of a POSIX shell command line: as it is when it holds
// only characters no shell treats specially, else in single quotes (a quote
// inside as '\\'').
std::string zetu_shell_word(const std::string& word);
// path as one word of a command the user pastes: quoted as above, and a
// relative path beginning with "-" as ./path, so that no command takes it
// for an option.
std::string zetu_shell_path(const std::string& path);

// The directory of the running program (where the example rules lie).
std::string zetu_program_directory();

// The analysis settings for the length of an analysis run (the tuning
// road's and the GUI's Analyze page's): the caller's bootstrap rules when
// the setting kb_rule_bootstrap_file is set, else the example rule file
// "zetune_analysis.krl" of directory as source rules. The settings it
// changed come back as they were.
class ZETU_AnalysisRules {
public:
    explicit ZETU_AnalysisRules(const std::string& directory);
    ~ZETU_AnalysisRules();
    ZETU_AnalysisRules(const ZETU_AnalysisRules&) = delete;
    ZETU_AnalysisRules& operator=(const ZETU_AnalysisRules&) = delete;

private:
    void Set(const std::string& name, const std::string& value);
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

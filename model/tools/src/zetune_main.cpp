// zetune [DIRECTORY]: the tuning road on the demo setting, the suite's main
// job. Builds the demo setting into DIRECTORY (default: demo) with
// build-demo unless the directory holds one already (an existing directory
// is never overwritten), logs on to the demo repository as ANALYST, makes a
// new tuning session ROAD_<n> (the demo database, the demo instance reached
// directly as SYSTEM and through the link DEMOLINK, the local computer),
// collects the instances' parameters and statistics and the database's
// figures with the collection driver, writes the session data report and
// the instances' parameter files into the directory and prints a summary.
//
// Passwords come from CVN_DEMO_PASSWORD (SYSTEM, default "manager") and
// ZE_DEMO_PASSWORD (ANALYST, default "analyst"), as build-demo takes them;
// they are never printed. Progress goes to the standard error stream, the
// summary to the standard output.
//
// Exit status: 0 on success; 1 when a step failed (the numbered messages go
// to the standard error stream; the session and its collection are one
// repository transaction, so the repository keeps what it held before);
// 2 for wrong arguments.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zeob_database.h"
#include "zeob_instanceparams.h"
#include "zeob_tunesession.h"
#include "zerc_repcontrol.h"
#include "zest_string.h"
#include "zetu_msgids.h"
#include "zetu_road.h"
#include "zeut_workbench.h"
#include "zeva_int.h"
#include "zewr_report_writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Sections of the session data report: database name and version, the
// instances with their parameters and statistics, the systems, the user
// rules.
constexpr long kReportSections =
    ZEOB_K_REPORT_DATABASE | ZEOB_K_REPORT_INSTANCES | ZEOB_K_REPORT_ENVIRONMENT | ZEOB_K_REPORT_RULES;

std::string Text(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                 const ZEST_Arg& a3 = ZEST_Arg(), const ZEST_Arg& a4 = ZEST_Arg())
{
    ZEST_String text;
    text.Format(id, a1, a2, a3, a4);
    return std::string(text.View());
}

void Progress(const ZEST_String& text)
{
    std::fprintf(stderr, "zetune: %s\n", std::string(text.View()).c_str());
}

std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Runs build-demo DIR (no shell), its output on the standard error stream.
// Failure: 12191 and ZEEX_Error.
void BuildDemo(const std::string& dir)
{
    zeut_wip_message(ZETU_MSG_BUILDING, dir.c_str());
    setenv("CVNADM", Setting("CVNADM", ZETUNE_CVNADM).c_str(), 1);
    setenv("ZEOBJ_SCHEMA", Setting("ZEOBJ_SCHEMA", ZETUNE_SCHEMA).c_str(), 1);
    std::string script = ZETUNE_BUILD_DEMO;
    std::string target = dir;
    char* argv[] = {script.data(), target.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = -1;
    int status = posix_spawn(&pid, script.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (status != 0)
        zeex_signal_throw(ZETU_MSG_BUILD_FAILED, dir.c_str(), static_cast<long>(status));
}

// The demo setting in dir: built when dir does not exist, reused when it
// holds the services file and the repository; anything else is refused
// (12192) and left untouched. Returns the absolute directory.
std::string PrepareDemo(const std::string& dir)
{
    std::error_code ec;
    if (!fs::exists(dir, ec))
        BuildDemo(dir);
    else if (!fs::is_regular_file(fs::path(dir) / "services", ec) ||
             !fs::is_regular_file(fs::path(dir) / "repo.db", ec))
        zeex_signal_throw(ZETU_MSG_NOT_DEMO, dir.c_str());
    return fs::absolute(dir).lexically_normal().string();
}

// Logs on to the demo repository as ANALYST and passes the version
// control's log-on check (the first log-on makes the control row and loads
// the default user rules).
void Logon(const std::string& dir)
{
    setenv("CVN_SERVICES", (dir + "/services").c_str(), 1);
    // The check may upgrade the repository with the compiled upgrade module
    // beside the libraries. These are the defaults of an installation; the
    // store's and the caller's own settings win.
    setenv("kb_binary_extension", ".kbb", 0);
    setenv("kb_activate_style", "binary", 0);
    ZEST_String logon(("analyst/" + Setting("ZE_DEMO_PASSWORD", "analyst") + "@repo").c_str());
    ZEDB_ConnectionMgr::ConnectToRepository(logon);
    logon.Copy(std::string(logon.View().size(), ' ').c_str());
    ZERC_RepControl control;
    control.Validate();
}

// ROAD_<n> with the smallest n that no session has.
std::string FreeSessionName()
{
    for (long n = 1;; ++n) {
        ZEOB_Tunesession s;
        s.Parent(0);
        s.Name(ZEST_String(("ROAD_" + std::to_string(n)).c_str()));
        if (!s.Exists(0))
            return std::string(s.Name().View());
    }
}

long Count(const char* sql, long instance)
{
    ZEVA_Int id(static_cast<int32_t>(instance));
    ZEVA_Int n(-999);
    ZELI_List binds(ZELI_REFERENCE);
    ZELI_List results(ZELI_REFERENCE);
    binds.Append(&id, ZELI_REFERENCE);
    results.Append(&n, ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(ZEST_String(sql), &binds, &results);
    txn.Commit();
    return n.Int();
}

// Writes the session data report and each instance's parameter file into
// dir; returns the file names.
std::vector<std::string> WriteReports(const ZETU_Road& road, const std::string& dir, const std::string& name,
                                      const std::vector<std::string>& instances)
{
    std::vector<std::string> files{dir + "/" + name + ".lis"};
    ZEOB_Tunesession session;
    session.Id(road.Session());
    session.SelectById();
    session.Session_Data_Report(ZEST_String(files[0].c_str()), kReportSections);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        files.push_back(dir + "/" + name + "_" + instances[i] + ".ora");
        ZEWR_Report_writer writer(ZEST_String(files.back().c_str()), 0, 80, 0, 2);
        ZEOB_InstanceParams params;
        params.Instance(road.Instances()[i]);
        params.Implement(writer, 0);
    }
    return files;
}

void Summary(const ZETU_Road& road, const std::string& dir, const std::string& name,
             const std::vector<std::string>& instances, const std::vector<std::string>& files)
{
    ZEOB_Database database;
    database.Id(road.Database());
    database.SelectById();
    std::printf("%s\n", Text(ZETU_MSG_SESSION, name.c_str(), road.Session(), database.Name(), dir.c_str()).c_str());
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const long id = road.Instances()[i];
        std::printf("%s\n",
                    Text(ZETU_MSG_INSTANCE, instances[i].c_str(),
                         Count("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1", id),
                         Count("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = :1", id))
                        .c_str());
    }
    for (const std::string& f : files)
        std::printf("%s\n", Text(ZETU_MSG_REPORT, f.c_str()).c_str());
}

// Logs off when a failure leaves the repository connected; what that
// log-off signals is dropped, the failure's own messages stay pending.
class LogoffOnFailure {
public:
    LogoffOnFailure() = default;
    LogoffOnFailure(const LogoffOnFailure&) = delete;
    LogoffOnFailure& operator=(const LogoffOnFailure&) = delete;
    ~LogoffOnFailure()
    {
        if (!ZEDB_ConnectionMgr::RepositoryConnected())
            return;
        const int saved = ZEMM_Message::Save();
        try {
            ZEDB_ConnectionMgr::DisconnectRepository();
        } catch (const ZEEX_Exception&) {
            // The connection is discarded all the same.
        }
        if (saved)
            ZEMM_Message::Restore();
    }
};

void Run(const std::string& argument)
{
    const std::string dir = PrepareDemo(argument);
    LogoffOnFailure logoff;
    Logon(dir);
    const std::string name = FreeSessionName();
    ZETU_Road road;
    {
        // The session and its collection are kept together or not at all.
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Instance direct;
        direct.Username(ZEST_String("SYSTEM"));
        direct.Password(ZEST_String(Setting("CVN_DEMO_PASSWORD", "manager").c_str()));
        direct.ServiceName(ZEST_String("demo"));
        ZEOB_Instance linked;
        linked.LinkName(ZEST_String("DEMOLINK"));
        road.NewSession(name, {{"direct", direct}, {"linked", linked}});
        road.Collect();
        txn.Commit();
    }
    const std::vector<std::string> instances{"direct", "linked"};
    const std::vector<std::string> files = WriteReports(road, dir, name, instances);
    Summary(road, dir, name, instances, files);
    ZEDB_ConnectionMgr::DisconnectRepository();
    // Warnings of the run (a parameter skipped, a value not read).
    if (ZEMM_Message::Count() > 0)
        ZEMM_Message::DumpMessages(stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    ZEEX_CException::InstallTranslator("zetune");
    zeut_apply_settings();
    // A directory whose name begins with "-" is given as "./-name".
    if (argc > 2 || (argc == 2 && (*argv[1] == '\0' || *argv[1] == '-'))) {
        std::fprintf(stderr, "%s\n", Text(ZETU_MSG_USAGE).c_str());
        return 2;
    }
    zeut_set_wip(Progress);
    int status = 0;
    try {
        Run(argc == 2 ? argv[1] : "demo");
    } catch (const ZEEX_Exception&) {
        ZEMM_Message::InitSignal(ZETU_MSG_STOPPED);
        ZEMM_Message::DumpMessages(stderr);
        status = 1;
    }
    return status;
}

// zecoin DURATION FREQUENCY SESSION: the instance-duration collector. The
// collection driver starts it detached after a collection; it reads the
// repository log-on from its standard input (one line; it never takes one
// from its command line, where every local user could read it), logs on,
// and takes the later samples of the session's duration collection
// (ZECO_DurationRun). SIGTERM stops it cleanly: the sample in progress is
// rolled back, those committed stay.
//
// Exit status: 0 when the run ended or was stopped, 1 when the repository
// or the target failed (the messages go to the standard error stream), 2
// for wrong arguments or a missing, malformed or overlong log-on (never
// shown: it holds the password).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zecl_command_line.h"
#include "zeco_process.h"
#include "zecoin_run.h"
#include "zedb_connection.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zess_msgids.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace {

extern "C" void OnTerminate(int)
{
    ZECO_DurationRun::RequestStop();
    // The interrupt also stops a statement that is running.
    raise(SIGINT);
}

// Writes the pending messages and then message `id` to the standard error
// stream as numbered message lines, and empties the pending list.
void Report(long id = 0, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg())
{
    if (id != 0)
        zemm_signal(id, a1, a2);
    ZEMM_Message::DumpMessages(stderr);
}

// The most bytes the log-on line may hold: user/password@service never
// comes near it. A longer line is refused with the usage message, neither
// read on nor shown.
constexpr std::size_t kLogonLimit = 4096;

// Reads the log-on line from the standard input into line (its line feed
// dropped); false when it is longer than kLogonLimit.
bool Read_logon(std::string& line)
{
    for (int c; (c = std::getchar()) != EOF && c != '\n';) {
        if (line.size() == kLogonLimit)
            return false;
        line.push_back(static_cast<char>(c));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    ZEEX_CException::InstallTranslator("zecoin");
    zeut_apply_settings();
    long duration = -1;
    long frequency = -1;
    long session = -1;
    zecl::CommandLine command("zecoin",
                              "The duration collector of a tuning session: takes the session's later "
                              "instance samples, FREQUENCY an hour for DURATION minutes.",
                              {"", 2, [](const std::string& detail) {
                                   std::fprintf(stderr, "zecoin: %s\n", detail.c_str());
                                   Report(ZESS_MSG_ZECOIN_USAGE);
                               }});
    command.PositionalNumber("DURATION", &duration, 0, 999999999, "the run's length in minutes")
        .PositionalNumber("FREQUENCY", &frequency, 0, 999999999, "the samples an hour (0: one at the end)")
        .PositionalNumber("SESSION", &session, 1, 999999999, "the tuning session's id")
        .Footer("The repository log-on (user/password@service) is read as one line from the standard input.\n"
                "Exit status: 0 when the run ended or was stopped, 1 when the repository, the session or the\n"
                "target failed, 2 for a wrong call or a missing or malformed log-on.");
    if (const auto status = command.Parse(argc, argv))
        return *status;
    std::string line;
    if (!Read_logon(line)) {
        line.assign(line.size(), ' ');
        Report(ZESS_MSG_ZECOIN_USAGE);
        return 2;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty()) {
        Report(ZESS_MSG_ZECOIN_NO_LOGON);
        return 2;
    }
    if (!zeco_logon_well_formed(line)) {
        line.assign(line.size(), ' ');
        Report(ZESS_MSG_ZECOIN_BAD_LOGON);
        return 2;
    }

    zeut_install_interrupt_handler();
    struct sigaction sa { };
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);

    ZECO_DurationRun run(duration, frequency, session);
    int status = 0;
    try {
        ZEST_String logon(line.c_str());
        line.assign(line.size(), ' ');
        ZEDB_ConnectionMgr::ConnectToRepository(logon);
        logon.Copy(std::string(logon.View().size(), ' ').c_str());
        // The run counts its samples itself; a failure loses only the one
        // in progress.
        run.Run();
    } catch (const ZEEX_Exception&) {
        // A stop request ends the sample in progress with the cancel
        // message, which is no failure.
        if (ZECO_DurationRun::StopRequested()) {
            ZEMM_Message::Purge();
        } else {
            Report();
            status = 1;
        }
    }
    if (ZEDB_ConnectionMgr::RepositoryConnected()) {
        try {
            ZEDB_ConnectionMgr::DisconnectRepository();
        } catch (const ZEEX_Exception&) {
            ZEMM_Message::Purge();
        }
    }
    if (status == 0)
        Report(ZECO_DurationRun::StopRequested() ? ZESS_MSG_ZECOIN_STOPPED : ZESS_MSG_ZECOIN_DONE, session,
               run.Taken());
    return status;
}

// zeui [DIRECTORY]: the tuning tool's GUI. Without a directory it asks for
// any repository; with one it opens the demo setting that `zetune DIRECTORY`
// built there (its services, the analyst's user and service pre-filled in
// the Connect Repository dialog, the password from ZE_DEMO_PASSWORD as
// zetune reads it, never from the command line; the implementation files
// go into DIRECTORY unless the setting implement_directory names another). A directory without a
// complete demo setting is refused before any window opens.
//
// --help and a wrong call need no display. The exit status says why the
// program ended (gui/shell/logic/include/zeui_exit.h).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>

#include "zecl_command_line.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zerc_repcontrol.h"
#include "zetu_demo.h"
#include "zeui_application.h"
#include "zeui_exit.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_pages.h"
#include "zeui_ts_sheet_view.h"
#include "zeui_view.h"
#include "zeqtui_answers.h"
#include "zeut_workbench.h"

namespace {

std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The command line: nothing when the program goes on (dir set to the
// directory, if any); else the exit status (0 after --help, 2 for a wrong
// call, which is said as ZE-23250).
std::optional<int> ParseCommandLine(int argc, char** argv, std::string& dir)
{
    zecl::CommandLine line("zeui", "The graphical tuning tool.",
                           {"", ZEUI_EXIT_USAGE, [](const std::string& detail) {
                                zemm_signal(ZEUI_MSG_USAGE, detail.c_str());
                                ZEMM_Message::DumpMessages(stderr);
                                std::fprintf(stderr, "Run zeui --help for more information.\n");
                            }});
    line.Positional("DIRECTORY", &dir, "the demo setting that \"zetune DIRECTORY\" built there", false)
        .Footer("Environment: ZE_DEMO_PASSWORD, the demo analyst's password (default: analyst).\n"
                "Exit status: 0 ended normally, 1 texts or resources missing, 2 a wrong call, 3 no display, "
                "4 no demo setting in DIRECTORY, 5 the workbench did not start, 6 logon cancelled, "
                "7 repository refused, 8 an error ended the run, 9 a window could not be built.");
    return line.Parse(argc, argv);
}

// The demo setting in dir, checked as zetune checks it; its services become
// the services of the run, and the implementation files go where zetune
// writes its own (unless the settings name another directory).
std::optional<int> OpenDemo(const std::string& dir, ZEUI_Options& options, ZEUI_PagesSettings& pages)
{
    // Only where nothing is yet does zetune build the setting: anything
    // already there it refuses as zeui does, with the same message.
    std::error_code ec;
    const bool nothingThere = !std::filesystem::exists(std::filesystem::symlink_status(dir, ec));
    try {
        const std::string absolute = zetu_check_demo(dir);
        setenv("CVN_SERVICES", (absolute + "/services").c_str(), 1);
        zetu_check_services(absolute, {"repo"});
        pages.implementDirectory = absolute;
    } catch (const ZEEX_Exception&) {
        if (nothingThere)
            zemm_signal(ZEUI_MSG_NO_DEMO, dir.c_str(), zetu_shell_path(dir).c_str());
        ZEMM_Message::DumpMessages(stderr);
        return ZEUI_EXIT_NO_DEMO;
    }
    options.user = "ANALYST";
    options.service = "repo";
    options.password = Setting("ZE_DEMO_PASSWORD", "analyst");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every file the program writes (reports, exports, implementation
    // files) is its user's alone from its creation on.
    ::umask(S_IRWXG | S_IRWXO);
    zeut_apply_settings();
    ZEEX_CException::InstallTranslator("zeui");
    std::string dir;
    if (const std::optional<int> status = ParseCommandLine(argc, argv, dir))
        return *status;
    ZEUI_Options options;
    // The workflow pages: the Analyze page runs the rules zetune runs (the
    // example rules beside the program unless kb_rule_bootstrap_file names
    // others); the duration collector logs on with the program's repository
    // log-on, kept sealed from the Connect Repository dialog's success on;
    // View Control Parameters shows the tuning-session sheet.
    ZEUI_PagesSettings pages;
    pages.rules = [] { return std::make_shared<ZETU_AnalysisRules>(zetu_program_directory()); };
    pages.collectorLogon = true;
    pages.controlParameters = zeui_show_control_parameters;
    if (!dir.empty()) {
        if (const std::optional<int> status = OpenDemo(dir, options, pages))
            return *status;
    }
    // Without a display it can connect to, the windows cannot be shown:
    // said before Qt would abort.
    if (!zeqtui::DisplayAvailable()) {
        zemm_signal(ZEUI_MSG_NO_DISPLAY);
        ZEMM_Message::DumpMessages(stderr);
        return ZEUI_EXIT_NO_DISPLAY;
    }
    QApplication qt(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(ZERC_PRODUCT_NAME));
    // The GUI's parts in one value: the shell's no-session and View/Edit
    // pages, the workflow pages and the tuning-session sheet's commands.
    ZEUI_Parts parts = zeui_shell_parts();
    zeui_add_pages(parts, std::move(pages));
    zeui_add_session_commands(parts);
    ZEUI_Application app(std::move(options), std::move(parts));
    return app.Run();
}

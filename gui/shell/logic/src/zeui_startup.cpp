// The start of the program (see zeui_startup.h).
#include "zeui_startup.h"

#include <cstdlib>
#include <filesystem>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zerc_repcontrol.h"
#include "zeui_command.h"
#include "zeui_exit.h"
#include "zeui_frontend.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace {

// The start log the workbench wrote, as an absolute path.
std::string StartLogPath()
{
    ZEST_String name;
    zeut_getenv(ZEST_String("startlog"), name);
    if (name.IsEmpty())
        name = "zestart.log";
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(std::string(name.View()), ec);
    return ec ? std::string() : path.lexically_normal().string();
}

// A failed step's status: the pattern's quit status when it ended the
// program, else the step's own.
int Failed(int status)
{
    return zeui_quit_requested() && zeui_quit_status() != 0 ? zeui_quit_status() : status;
}

}  // namespace

ZEUI_Startup::~ZEUI_Startup() = default;

std::optional<int> ZEUI_Startup::Start()
{
    if (!LoadResources())
        return ZEUI_EXIT_WINDOWS;
    if (!zeui_init_workbench(&m_startLog))
        return Failed(ZEUI_EXIT_WORKBENCH);
    zeut_set_wip(ZEUI_WipDialogCallback);
    zeut_set_refresh(ZEUI_RefreshCallback);
    if (!RunLogon())
        return Failed(ZEUI_EXIT_LOGON);
    if (!zeui_check_repository())
        return Failed(ZEUI_EXIT_REPOSITORY);
    if (zeui_quit_requested())
        return zeui_quit_status();
    CreateMainFrame();
    zeut_set_wip(ZEUI_StatusTextCallback);
    ShowMainFrame();
    return std::nullopt;
}

void ZEUI_WorkbenchErrorCallback(const ZEST_String& text)
{
    ZEMM_Message* message = ZEMM_Message::NewMessage(ZEUI_MSG_WORKBENCH_STOPPED);
    message->AddArg(text);
    throw ZEEX_Exception(message->Signal());
}

bool zeui_init_workbench(std::string* startLog)
{
    bool started = false;
    std::string log;
    ZEUI_Command(ZEUI_MSG_CTX_WORKBENCH).WorkbenchStart(log).EndStatus(ZEUI_EXIT_WORKBENCH).Run([&] {
        ZEUI_WaitCursor wait;
        zeut_init_workbench(ZEST_String("TUNIVAR"), ZEUI_WorkbenchErrorCallback);
        // The details append this log, and a fault's report goes into it.
        log = StartLogPath();
        ZEEX_CException::ReportFile(log.c_str());
        started = true;
    });
    if (startLog != nullptr)
        *startLog = log;
    return started;
}

bool zeui_check_repository()
{
    return ZEUI_Command(ZEUI_MSG_CTX_CHECK, ZEUI_MB_ABORT | ZEUI_MB_CONTINUE).EndStatus(ZEUI_EXIT_REPOSITORY).Run([] {
        ZEUI_WaitCursor wait;
        // The check may upgrade the repository with the compiled
        // upgrade module beside the libraries: an installation's
        // defaults, which the settings store and the caller's own
        // settings override.
        setenv("kb_binary_extension", ".kbb", 0);
        setenv("kb_activate_style", "binary", 0);
        ZERC_RepControl control;
        control.Validate();
    });
}

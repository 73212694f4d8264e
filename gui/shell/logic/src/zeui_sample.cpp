// Load Sample (see zeui_sample.h).
#include "zeui_sample.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zekb_engine.h"
#include "zeui_command.h"
#include "zeui_msgids.h"
#include "zeui_process.h"
#include "zeut_msgids.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace fs = std::filesystem;

namespace {

// Finds the sample script and executes it as a reported command with a running-process marker. The
// script is looked for in the directory from the "sample" setting, or in the library directory if
// that is empty. It must pass the location and permission checks before the engine gets its path.
constexpr const char* kSampleScript = "zeps.krl";

// Owned by this user or root, writable by nobody else.
bool Private(const fs::path& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

[[noreturn]] void Refuse(const std::string& script, const std::string& library)
{
    zeex_signal_throw<ZEEX_FileError>(ZEUI_MSG_SAMPLE_REFUSED, script.c_str(), library.c_str());
}

}  // namespace

std::string zeui_sample_script(const std::string& libraryDirectory)
{
    ZEST_String setting;
    zeut_getpath(ZEST_String("sample"), setting);
    const std::string dir = setting.IsEmpty() ? libraryDirectory : std::string(setting.View());
    const std::string script = (fs::path(dir) / kSampleScript).string();
    std::error_code ec;
    if (!fs::is_regular_file(script, ec))
        zeex_signal_throw<ZEEX_FileError>(ZEUT_MSG_NO_FILE, script.c_str());
    std::error_code ec2;
    // Links are resolved first, so a link inside the library is judged by the file it points to.
    const fs::path real = fs::canonical(script, ec);
    const fs::path library = fs::canonical(libraryDirectory, ec2);
    if (ec || ec2)
        Refuse(script, libraryDirectory);
    // With library /a/lib, the file /a/lib/x/zeps.krl gives x/zeps.krl and passes, while
    // /a/other/zeps.krl gives ../other/zeps.krl and is refused.
    const fs::path inside = real.lexically_relative(library);
    if (inside.empty() || *inside.begin() == ".." || inside.is_absolute())
        Refuse(script, libraryDirectory);
    if (!Private(real) || !Private(real.parent_path()))
        Refuse(script, libraryDirectory);
    // The resolved path is returned, so the engine opens the path that was checked, not the link.
    return real.string();
}

bool zeui_load_sample(const std::string& libraryDirectory)
{
    return ZEUI_Command(ZEUI_MSG_CTX_SAMPLE).Run([&] {
        ZEUI_RunningProcess sample(ZEUI_PROCESS_SAMPLE);
        const std::string script = zeui_sample_script(libraryDirectory);
        zeut_wip_message(ZEUI_MSG_LOADING_SAMPLE);
        {
            ZEKB_Engine engine;
            ZEKB_Engine::Execute_file(ZEST_String(script.c_str()));
        }
        zeut_wip_message(ZEUI_MSG_DONE);
    });
}

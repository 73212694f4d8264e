// The workbench services of the I/O code (see zefl_io_services.h).
#include "zefl_io_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace {
int g_cancelled = 0;
}

long zefl_io_setting_long(const char* name)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    if (errno != 0 || end == text || *end != '\0') {
        ZEMM_Message* message = ZEMM_Message::NewMessage(7038);
        message->AddArg(text);
        message->Signal();
        throw ZEEX_Exception(7038);
    }
    return value;
}

int zefl_io_debug_flag(char letter)
{
    const char* flags = std::getenv("debug_flags");
    return flags != nullptr && std::strchr(flags, letter) != nullptr ? 1 : 0;
}

int zefl_io_cancelled()
{
    return g_cancelled;
}

void zefl_io_clear_cancel()
{
    g_cancelled = 0;
}

void zefl_io_progress(const ZEST_String&, long) {}

void zefl_io_construct_filename(ZEST_String& result, const ZEST_String& name,
                                const ZEST_String& default_spec)
{
    std::string file(name.Text());
    const std::string spec(default_spec.Text());
    const auto spec_slash = spec.rfind('/');
    if (file.find('/') == std::string::npos && spec_slash != std::string::npos)
        file = spec.substr(0, spec_slash + 1) + file;
    const auto slash = file.rfind('/');
    const auto dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        const auto spec_dot = spec.rfind('.');
        if (spec_dot != std::string::npos && (spec_slash == std::string::npos || spec_dot > spec_slash) &&
            spec.compare(spec_dot, std::string::npos, ".*") != 0)
            file += spec.substr(spec_dot);
    }
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        ZEST_String full(std::string_view{file});
        ZEMM_Message* message = ZEMM_Message::NewMessage(7029);
        message->AddArg(full);
        message->Signal();
        throw ZEEX_FileError(7029);
    }
    result = ZEST_String(std::string_view{file});
}

// zekb [-I init-file] [-C "statements"] [-K rule-file] [-D letters]:
// the rule language at the console. Runs the initialisation file (setting
// kb_init_file or -I), then the statement text, the rule file or, with
// neither, reads statements at the prompt until EXIT or the end of input.
// When the debugger stops, the buffer's name and the source line are shown
// before the "kdebug> " prompt. Exit status 0 when the run succeeded, 1
// otherwise (the messages are written out). A crash is reported on the
// standard error stream (the foundation's fault reporter) before the
// process ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "zekb_debug.h"
#include "zeex_exception.h"
#include "zekb_frontend.h"
#include "zest_string.h"
#include "zeut_workbench.h"

namespace {

void Show_buffer(ZEKB_Debug& buffer)
{
    std::printf("[%s]\n", buffer.Name().Text());
    std::fflush(stdout);
}

// The source line under the marker of the buffer on display.
void Show_line(long line)
{
    const ZEKB_Debug* b = ZEKB_Engine::Current_buffer();
    if (!b || line <= 0)
        return;
    const char* p = b->Buffer();
    for (long k = 1; k < line && p; ++k) {
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    if (!p || !*p)
        return;
    const char* end = std::strchr(p, '\r');
    std::printf("%.*s\n", static_cast<int>(end ? end - p : std::strlen(p)), p);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    ZEEX_CException::InstallTranslator("zekb");
    // The cache sizes and the message language, before anything else.
    zeut_apply_settings();
    ZEKB_TTY_Engine engine;
    ZEKB_Engine::Set_buf_cb(Show_buffer);
    ZEKB_Engine::Set_line_cb(Show_line);
    return static_cast<int>(engine.Main(argc, argv));
}

// The installed front end, the console front end and the quit request (see
// zeui_frontend.h).
#include "zeui_frontend.h"

#include <cstdio>
#include <string>

#include "zeui_message.h"

// Holds the front end through which messages and the wish to quit reach the user, along with the
// record of a quit request. A console front end steps in while none is installed, so zeui_frontend
// has an object to return.
ZEUI_Frontend::~ZEUI_Frontend() = default;

namespace {

// Without windows: messages on the standard error stream, answered with
// the first button.
class ConsoleFrontend : public ZEUI_Frontend {
public:
    long ShowMessage(const ZEST_String& text, const ZEUI_MessageStyle& style, const ZEST_String& details) override
    {
        std::fprintf(stderr, "zeui: %s\n", std::string(text.View()).c_str());
        if (!details.IsEmpty())
            std::fprintf(stderr, "%s\n", std::string(details.View()).c_str());
        // front() is valid because Buttons puts in an OK button when the style names none.
        return style.Buttons().front().id;
    }
    bool PumpMessages() override { return false; }
    bool StatusText(const ZEST_String&) override { return false; }
    void ProcessText(const ZEST_String&) override { }
    void ProcessRunning(bool) override { }
    void WaitCursor(bool) override { }
    void Quit(int) override { }
};

ConsoleFrontend g_console;
ZEUI_Frontend* g_frontend = &g_console;
bool g_quit = false;
int g_quitStatus = 0;

}  // namespace

ZEUI_Frontend* zeui_install_frontend(ZEUI_Frontend* frontend)
{
    // The console is reported as null; passing that result back later installs the console again.
    ZEUI_Frontend* previous = g_frontend == &g_console ? nullptr : g_frontend;
    g_frontend = frontend != nullptr ? frontend : &g_console;
    return previous;
}

ZEUI_Frontend& zeui_frontend()
{
    return *g_frontend;
}

void zeui_request_quit(int status)
{
    if (!g_quit) {
        g_quit = true;
        g_quitStatus = status;
    }
    // The first status stays: after requests with 2 and then 0, Quit receives 2 both times.
    g_frontend->Quit(g_quitStatus);
}

bool zeui_quit_requested()
{
    return g_quit;
}

int zeui_quit_status()
{
    return g_quit ? g_quitStatus : 0;
}

void zeui_clear_quit()
{
    g_quit = false;
    g_quitStatus = 0;
}

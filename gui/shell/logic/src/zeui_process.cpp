// Busy markers and the progress callbacks (see zeui_process.h).
#include "zeui_process.h"

#include <cassert>
#include <vector>

#include "zeui_frontend.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeut_workbench.h"

namespace {

// Keeps a stack of running process ids, a count of wait cursors, the last status text and the time
// of the last event pump, and passes changes to the front end. Markers push or count when
// constructed and undo it when destroyed, so nested markers must end in reverse order. The text
// callbacks show their text and then pump events, which lets the window react during long work.
std::vector<long>& Processes()
{
    // Allocated once and never deleted, so a marker that ends during static destruction still
    // finds its stack.
    static std::vector<long>* stack = new std::vector<long>();
    return *stack;
}

std::size_t g_waitCursors = 0;
// The last text ZEUI_StatusTextCallback wrote, and how many it wrote.
std::string g_statusText;
unsigned long g_statusWrites = 0;
zeui_wip_sink_fn g_wipSink = nullptr;
// When the events were pumped last (none yet: the clock's start).
std::chrono::steady_clock::time_point g_lastPump{};
std::chrono::milliseconds g_refreshInterval{20};

void ShowProcess()
{
    zeui_frontend().ProcessText(Processes().empty() ? ZEST_String() : zeui_process_text(Processes().back()));
}

}  // namespace

ZEUI_RunningProcess::ZEUI_RunningProcess(long status)
{
    Processes().push_back(status);
    // Nested markers switch the running state once: with two of them, true is sent at depth 1 and
    // false when the depth is 0 again.
    if (Processes().size() == 1)
        zeui_frontend().ProcessRunning(true);
    ShowProcess();
}

ZEUI_RunningProcess::~ZEUI_RunningProcess()
{
    assert(!Processes().empty());  // every marker pushed its process when it began
    Processes().pop_back();
    // After the pop this shows the enclosing process again, or an empty text when none is left.
    ShowProcess();
    if (Processes().empty())
        zeui_frontend().ProcessRunning(false);
}

long ZEUI_RunningProcess::Current()
{
    return Processes().empty() ? 0 : Processes().back();
}

std::size_t ZEUI_RunningProcess::Depth()
{
    return Processes().size();
}

bool ZEUI_RunningProcess::Runs(long status)
{
    for (long running : Processes()) {
        if (running == status)
            return true;
    }
    return false;
}

ZEST_String zeui_process_text(long status)
{
    ZEST_String text;
    if (text.LoadMessage(status) == 0 || text.IsEmpty())
        text.Format(ZEUI_MSG_SOME_PROCESS);
    return text;
}

bool zeui_is_process_running(bool warn)
{
    if (Processes().empty())
        return false;
    if (warn)
        zeui_message(ZEUI_MSG_PROCESS_RUNNING, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION | ZEUI_MB_NO_DETAILS,
                     zeui_process_text(Processes().back()));
    return true;
}

ZEUI_WaitCursor::ZEUI_WaitCursor()
{
    ++g_waitCursors;
    zeui_frontend().WaitCursor(true);
}

ZEUI_WaitCursor::~ZEUI_WaitCursor()
{
    assert(g_waitCursors > 0);  // counted when it began: the count never wraps
    --g_waitCursors;
    zeui_frontend().WaitCursor(false);
}

std::size_t ZEUI_WaitCursor::Depth()
{
    return g_waitCursors;
}

void ZEUI_StatusTextCallback(const ZEST_String& text)
{
    g_statusText.assign(text.View());
    ++g_statusWrites;
    zeui_frontend().StatusText(text);
    ZEUI_PumpMessages(nullptr);
}

ZEUI_StatusTextKeeper::ZEUI_StatusTextKeeper() : m_text(g_statusText), m_writes(g_statusWrites) { }

ZEUI_StatusTextKeeper::~ZEUI_StatusTextKeeper()
{
    // The count is compared, not the text, so an unchanged count proves that there is nothing to
    // restore.
    if (g_statusWrites == m_writes)
        return;
    g_statusText = m_text;
    // Restoring counts as a write too, so an enclosing keeper also notices it and puts back its
    // own text.
    ++g_statusWrites;
    zeui_frontend().StatusText(ZEST_String(std::string_view(m_text)));
}

ZEUI_CancelHeld::ZEUI_CancelHeld()
{
    zeut_disable_ctrl_c();
}

ZEUI_CancelHeld::~ZEUI_CancelHeld()
{
    zeut_enable_ctrl_c();
}

void ZEUI_WipDialogCallback(const ZEST_String& text)
{
    if (g_wipSink != nullptr)
        g_wipSink(text);
    ZEUI_PumpMessages(nullptr);
}

void ZEUI_PumpMessages(void*)
{
    g_lastPump = std::chrono::steady_clock::now();
    // A quit already requested keeps its status; 0 is used only for the first request.
    if (zeui_frontend().PumpMessages() && !zeui_quit_requested())
        zeui_request_quit(0);
}

void ZEUI_RefreshCallback(void*)
{
    // With the default of 20 ms, a call 5 ms after the last pump returns at once and one after 25
    // ms pumps.
    if (std::chrono::steady_clock::now() - g_lastPump >= g_refreshInterval)
        ZEUI_PumpMessages(nullptr);
}

void zeui_set_refresh_interval(std::chrono::milliseconds interval)
{
    g_refreshInterval = interval;
}

void zeui_set_wip_sink(zeui_wip_sink_fn sink)
{
    g_wipSink = sink;
}

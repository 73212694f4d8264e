// The message dialog's decisions: style word, details, texts (see
// zeui_message.h).
#include "zeui_message.h"

#include <fstream>
#include <iterator>

#include "zemm_message.h"
#include "zeui_frontend.h"
#include "zeui_msgids.h"
#include "zeui_process.h"

namespace {

// Turns a message id and a style word into a dialog and returns the front end's answer.
// zeui_message builds the text; ZEUI_MessageBox then decodes the style, gathers the details it
// asks for (pending messages, the end of the start log) and calls ShowMessage. The table of these
// rows ties a style bit to its button and fixes the order in which buttons appear.
struct ButtonBit {
    uint32_t bit;
    long id;
    long caption;
};

// The order in which set bits take the places.
constexpr ButtonBit kButtonOrder[] = {
    {ZEUI_MB_OK, ZEUI_ID_OK, ZEUI_MSG_CAPTION_OK},
    {ZEUI_MB_YES, ZEUI_ID_YES, ZEUI_MSG_CAPTION_YES},
    {ZEUI_MB_NO, ZEUI_ID_NO, ZEUI_MSG_CAPTION_NO},
    {ZEUI_MB_ABORT, ZEUI_ID_ABORT, ZEUI_MSG_CAPTION_ABORT},
    {ZEUI_MB_RETRY, ZEUI_ID_RETRY, ZEUI_MSG_CAPTION_RETRY},
    {ZEUI_MB_IGNORE, ZEUI_ID_IGNORE, ZEUI_MSG_CAPTION_IGNORE},
    {ZEUI_MB_CONTINUE, ZEUI_ID_CONTINUE, ZEUI_MSG_CAPTION_CONTINUE},
    {ZEUI_MB_CANCEL, ZEUI_ID_CANCEL, ZEUI_MSG_CAPTION_CANCEL},
};

constexpr uint32_t kIconBits = ZEUI_MB_INFORMATION | ZEUI_MB_QUESTION | ZEUI_MB_EXCLAMATION | ZEUI_MB_STOP;

// Line ends as this platform writes them.
std::string PlainLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return right before a line feed is dropped; a lone one stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

}  // namespace

ZEUI_MessageStyle::Icon ZEUI_MessageStyle::IconKind() const
{
    // The first match wins, so STOP beats EXCLAMATION when both are set. A word without an icon
    // bit shows Information.
    if (m_word & ZEUI_MB_QUESTION)
        return Icon::Question;
    if (m_word & ZEUI_MB_INFORMATION)
        return Icon::Information;
    if (m_word & ZEUI_MB_STOP)
        return Icon::Stop;
    if (m_word & ZEUI_MB_EXCLAMATION)
        return Icon::Exclamation;
    return Icon::Information;
}

std::vector<ZEUI_MessageButton> ZEUI_MessageStyle::Buttons() const
{
    std::vector<ZEUI_MessageButton> buttons;
    for (const ButtonBit& b : kButtonOrder) {
        // Buttons fill the places in table order without gaps, and set bits beyond the last place
        // are ignored.
        if ((m_word & b.bit) != 0 && buttons.size() < std::size(ZEUI_MESSAGE_PLACES))
            buttons.push_back({b.id, b.caption, ZEUI_MESSAGE_PLACES[buttons.size()]});
    }
    // Callers may rely on at least one button; the console front end takes the first without
    // asking.
    if (buttons.empty())
        buttons.push_back({ZEUI_ID_OK, ZEUI_MSG_CAPTION_OK, ZEUI_MESSAGE_PLACES[0]});
    return buttons;
}

uint32_t ZEUI_MessageStyle::Recoverable(uint32_t buttons)
{
    if (buttons == ZEUI_MB_ABORT)
        return buttons | ZEUI_MB_STOP;
    // ABORT beside other buttons gets EXCLAMATION unless a question, information or exclamation
    // icon was given. A STOP bit does not prevent the addition, but IconKind tests it first and
    // still shows Stop.
    if ((buttons & ZEUI_MB_ABORT) != 0 && (buttons & kIconBits & ~ZEUI_MB_STOP) == 0)
        return buttons | ZEUI_MB_EXCLAMATION;
    return buttons;
}

std::string zeui_start_log_tail(const std::string& path)
{
    if (path.empty())
        return std::string();
    // Opening at the end lets tellg give the size, and binary mode makes it a count of bytes to
    // seek by.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::string();
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return std::string();
    const std::streamoff from = size > static_cast<std::streamoff>(ZEUI_START_LOG_TAIL)
        ? size - static_cast<std::streamoff>(ZEUI_START_LOG_TAIL)
        : 0;
    in.seekg(from);
    std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (from > 0) {
        // A cut log starts at its next whole line.
        const std::size_t line = tail.find('\n');
        // A tail of "rt\nnext\n" becomes "next\n". If the tail has no line end, nothing of it is
        // kept.
        tail.erase(0, line == std::string::npos ? tail.size() : line + 1);
    }
    return tail;
}

ZEST_String zeui_message_details(const ZEUI_MessageStyle& style, const std::string& startLog)
{
    std::string details;
    if (style.TakesPendingMessages()) {
        // The dump's own progress text goes once the messages are read.
        const ZEUI_StatusTextKeeper keep;
        // The dump's progress text and refresh check for a cancel: the
        // message that reports one (its flag still set, or set again
        // while this pumps) must show, not raise it again; the flag stays
        // for whoever reports or clears it.
        const ZEUI_CancelHeld held;
        ZEMM_Message::DumpMessages(details);
        details = PlainLines(details);
    }
    if (style.AppendsStartLog()) {
        // Keeps the log's first line from running on after the last pending message.
        if (!details.empty() && details.back() != '\n')
            details += '\n';
        details += PlainLines(zeui_start_log_tail(startLog));
    }
    return ZEST_String(std::string_view(details));
}

ZEST_String zeui_message_text(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3)
{
    ZEST_String text;
    ZEST_String pattern;
    // A result of 0 means there is no such text; the user then sees a message that names the id.
    if (pattern.LoadMessage(id) == 0) {
        text.Format(ZEUI_MSG_NO_TEXT, ZEST_Arg(id));
        return text;
    }
    const ZEST_Arg none;
    // The two places without an argument point to an empty ZEST_Arg instead of being null.
    const ZEST_Arg* args[] = {&a1, &a2, &a3, &none, &none};
    // The forms are chosen on the raw pattern, before Format puts the arguments in.
    text.Format(ZEST_String(zest_choose_forms(pattern.View(), args).c_str()), a1, a2, a3);
    return text;
}

long ZEUI_MessageBox(const ZEST_String& text, uint32_t style, const std::string& startLog)
{
    const ZEUI_MessageStyle decoded(style);
    const ZEST_String details = zeui_message_details(decoded, startLog);
    return zeui_frontend().ShowMessage(text, decoded, details);
}

long zeui_message(long id, uint32_t style, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3)
{
    return ZEUI_MessageBox(zeui_message_text(id, a1, a2, a3), style);
}

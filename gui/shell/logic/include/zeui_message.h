// The one message dialog of the GUI, as decisions: the style word
// (ZEUI_MessageStyle: which icon, which buttons in which places, whether the
// pending messages and the start log go into the details), the details
// text, and ZEUI_MessageBox / zeui_message, which build the text and the
// details and hand them to the front end (zeui_frontend.h) to be shown.
// Nothing here draws: the view's message dialog (template 288) shows what
// these decide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeres_ids.h"
#include "zest_string.h"

// Bits of the style word.
inline constexpr uint32_t ZEUI_MB_OK = 0x1;
inline constexpr uint32_t ZEUI_MB_CANCEL = 0x2;
inline constexpr uint32_t ZEUI_MB_YES = 0x4;
inline constexpr uint32_t ZEUI_MB_NO = 0x8;
inline constexpr uint32_t ZEUI_MB_ABORT = 0x10;
inline constexpr uint32_t ZEUI_MB_RETRY = 0x20;
inline constexpr uint32_t ZEUI_MB_IGNORE = 0x40;
inline constexpr uint32_t ZEUI_MB_CONTINUE = 0x80;  // button 5024
inline constexpr uint32_t ZEUI_MB_INFORMATION = 0x100;
inline constexpr uint32_t ZEUI_MB_QUESTION = 0x200;
inline constexpr uint32_t ZEUI_MB_EXCLAMATION = 0x400;
inline constexpr uint32_t ZEUI_MB_STOP = 0x800;
inline constexpr uint32_t ZEUI_MB_NO_DETAILS = 0x10000000;
inline constexpr uint32_t ZEUI_MB_START_LOG = 0x20000000;

// Button ids (the dialog's results).
inline constexpr long ZEUI_ID_OK = 1;
inline constexpr long ZEUI_ID_CANCEL = 2;  // also Escape and the close box
inline constexpr long ZEUI_ID_ABORT = 3;
inline constexpr long ZEUI_ID_RETRY = 4;
inline constexpr long ZEUI_ID_IGNORE = 5;
inline constexpr long ZEUI_ID_YES = 6;
inline constexpr long ZEUI_ID_NO = 7;
inline constexpr long ZEUI_ID_CONTINUE = 5024;

// The three button places of template 288, in order.
inline constexpr int ZEUI_MESSAGE_PLACES[3] = {zeres::ctl::kMessageButton1, zeres::ctl::kMessageButton2,
                                               zeres::ctl::kMessageButton3};

// Most bytes of the start log shown in the details: its end.
inline constexpr std::size_t ZEUI_START_LOG_TAIL = 64 * 1024;

struct ZEUI_MessageButton {
    long id;  // the result it gives
    long caption;  // message id of its caption
    int place;  // the template's control it takes (one of ZEUI_MESSAGE_PLACES)
};

class ZEUI_MessageStyle {
public:
    enum class Icon { Information, Question, Exclamation, Stop };

    explicit ZEUI_MessageStyle(uint32_t word) : m_word(word) { }
    uint32_t Word() const { return m_word; }

    // First match wins: question, information, stop, exclamation; none of
    // them: information.
    Icon IconKind() const;
    // One button per set bit in the order OK, Yes, No, Abort, Retry,
    // Ignore, 5024, Cancel, at most three (the fourth and later set bits get
    // none); OK when no button bit is set. The first is the default button.
    std::vector<ZEUI_MessageButton> Buttons() const;
    // The pending messages go into the details (and are purged) unless the
    // no-details bit is set.
    bool TakesPendingMessages() const { return (m_word & ZEUI_MB_NO_DETAILS) == 0; }
    bool AppendsStartLog() const { return (m_word & ZEUI_MB_START_LOG) != 0; }

    // The style of a recoverable error of the command error pattern for the
    // button set S: exactly Abort gets the stop icon (0x810); a set with
    // Abort and no icon of exclamation, information or question gets the
    // exclamation icon (0x70 -> 0x470, 0x90 -> 0x490); others are kept.
    static uint32_t Recoverable(uint32_t buttons);

private:
    uint32_t m_word;
};

// The start log the details append is the workbench's own log, whose
// absolute path the workbench start records and hands to the message it
// shows (empty: no log is appended; the setting is not read again, so a
// later change of the environment cannot pull another file into a dialog).
// The end of the start log at path, at most ZEUI_START_LOG_TAIL bytes,
// starting at a line when cut; empty when there is none or it cannot be
// read.
std::string zeui_start_log_tail(const std::string& path);

// The details of a message in that style: the pending messages (each as
// message 23024, separated by empty lines, each line whole: a path is
// never folded; the list is purged) unless the style keeps them, then the
// tail of the start log startLog when the style asks for it.
ZEST_String zeui_message_details(const ZEUI_MessageStyle& style, const std::string& startLog = std::string());

// The text of message id with the arguments; message 23023 with the number
// when the message has no text.
ZEST_String zeui_message_text(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                              const ZEST_Arg& a3 = ZEST_Arg());

// Shows the message dialog with a ready text and answers the id of the
// button that ended it (2 for Escape and the close box); startLog is the
// start log a style asking for it appends.
long ZEUI_MessageBox(const ZEST_String& text, uint32_t style, const std::string& startLog = std::string());
// The same with numbered message id and its arguments.
long zeui_message(long id, uint32_t style, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                  const ZEST_Arg& a3 = ZEST_Arg());

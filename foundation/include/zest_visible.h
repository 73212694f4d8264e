// The one rule for putting outside text (names read from a target, a file or
// a user) into a line that a person reads or a program runs: a comment, a
// page header, a report cell, a summary line. Control characters become
// visible escapes, so the text can never end the line it stands in, start a
// new one, or send a terminal command.
//
// Made visible: C0 controls (line feed "\n", carriage return "\r", tab "\t",
// NUL "\0", the others "\xHH"), DEL and the C1 controls ("\xHH"), bytes that
// are not part of a well-formed UTF-8 sequence ("\xHH" of the byte), the
// Unicode line and paragraph separators and the bidirectional embedding,
// override and isolate controls ("\uHHHH"). Everything else, the backslash
// included, stays as it is. Names inside SQL statements are not this rule's
// business: they are written as SQL names (see the statement model).
#pragma once

#include <string>
#include <string_view>

#include "zest_string.h"

// text with its control characters made visible (see above). With
// keep_line_feeds, line feeds stay as they are (a report field's own line
// breaks); every other control character is still made visible.
std::string zest_visible(std::string_view text, bool keep_line_feeds = false);
ZEST_String zest_visible(const ZEST_String& text);

// The start of text for a message: at most max_bytes of it, cut between
// characters, made visible, with "..." after it when it was cut. An
// outside value of any length names itself in a line of its own size.
std::string zest_visible_start(std::string_view text, std::size_t max_bytes);

// true when text holds a character zest_visible changes (line feeds not
// counted with keep_line_feeds).
bool zest_has_control(std::string_view text, bool keep_line_feeds = false);

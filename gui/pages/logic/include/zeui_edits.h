// The notifying edits' decisions, without windows: which notice a field
// gives its page after a typed character (it became empty, or it got its
// first character), for a plain field and for a field that takes a name in
// double quotes, and the name such a field holds.
//
// The view's edits (zeui_edits_view.h) call these after each character the
// user types (backspace included); text the program sets gives no notice.
#pragma once

#include <string>
#include <string_view>

// The notices, as the window messages of the GUI's protocol number them.
enum class ZEUI_EditNotice {
    None = 0,
    Empty = 1,  // WM_USER+1: the field is now empty
    First = 2,  // WM_USER+2: the field has just got its first character
};

// A plain field (UTF-8): empty -> Empty, one character -> First, else None.
ZEUI_EditNotice zeui_notify_check(std::string_view text);
// A field for a possibly quoted name: a lone double quote is no content yet
// (Empty); its first character after the quote is (First).
ZEUI_EditNotice zeui_quote_check(std::string_view text);

// A quoted name without its closing quote, when the check is asked for.
struct ZEUI_QuoteMismatch { };

// The name a text typed into a quote-aware field stands for: an unquoted
// text folded as the target folds a name (zest_utf8::FoldName: ASCII
// letters to upper case, größe is GRößE); a text that starts with a double
// quote is a quoted name, kept as typed without its quotes. With check, a
// quoted name that is not closed (its last character, after the first, is
// no double quote; a lone quote included) throws ZEUI_QuoteMismatch;
// without it the text after the opening quote is the name.
std::string zeui_parse_name(std::string_view text, bool check);

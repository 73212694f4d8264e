// The notifying edits' decisions (see zeui_edits.h).
#include "zeui_edits.h"

ZEUI_EditNotice zeui_notify_check(std::string_view text)
{
    if (text.empty())
        return ZEUI_EditNotice::Empty;
    if (text.size() == 1)
        return ZEUI_EditNotice::First;
    return ZEUI_EditNotice::None;
}

ZEUI_EditNotice zeui_quote_check(std::string_view text)
{
    if (text.empty())
        return ZEUI_EditNotice::Empty;
    if (text.size() == 1)
        return text[0] == '"' ? ZEUI_EditNotice::Empty : ZEUI_EditNotice::First;
    if (text.size() == 2 && text[0] == '"')
        return ZEUI_EditNotice::First;
    return ZEUI_EditNotice::None;
}

std::string zeui_parse_name(std::string_view text, bool check)
{
    if (text.empty() || text[0] != '"') {
        std::string upper(text);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    const bool closed = text.size() >= 2 && text.back() == '"';
    if (!closed) {
        if (check)
            throw ZEUI_QuoteMismatch();
        return std::string(text.substr(1));
    }
    return std::string(text.substr(1, text.size() - 2));
}

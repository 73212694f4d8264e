// The notifying edits' decisions (see zeui_edits.h).
#include "zeui_edits.h"

#include "zest_utf8.h"

namespace {

// Characters, not bytes: the fields hold UTF-8, and one typed letter such
// as an accented capital is two bytes.
std::size_t Characters(std::string_view text)
{
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

ZEUI_EditNotice zeui_notify_check(std::string_view text)
{
    if (text.empty())
        return ZEUI_EditNotice::Empty;
    if (Characters(text) == 1)
        return ZEUI_EditNotice::First;
    return ZEUI_EditNotice::None;
}

ZEUI_EditNotice zeui_quote_check(std::string_view text)
{
    if (text.empty())
        return ZEUI_EditNotice::Empty;
    const std::size_t characters = Characters(text);
    if (characters == 1)
        return text[0] == '"' ? ZEUI_EditNotice::Empty : ZEUI_EditNotice::First;
    if (characters == 2 && text[0] == '"')
        return ZEUI_EditNotice::First;
    return ZEUI_EditNotice::None;
}

std::string zeui_parse_name(std::string_view text, bool check)
{
    // An unquoted name folds as the target folds it.
    if (text.empty() || text[0] != '"')
        return zest_utf8::FoldName(text);
    const bool closed = text.size() >= 2 && text.back() == '"';
    if (!closed) {
        if (check)
            throw ZEUI_QuoteMismatch();
        return std::string(text.substr(1));
    }
    return std::string(text.substr(1, text.size() - 2));
}

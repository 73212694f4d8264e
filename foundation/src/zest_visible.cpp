// zest_visible: control characters of outside text made visible (see
// zest_visible.h).
#include "zest_visible.h"

#include <cstdint>
#include <cstdio>

#include "zest_utf8.h"

namespace {

// The escape of code, or an empty view when code is shown as it is.
std::string_view Escape(uint32_t code, char (&buffer)[12])
{
    // The result views either a literal or the caller's buffer, so it must be used before the next
    // call with the same buffer.
    switch (code) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 0: return "\\0";
    default: break;
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(code));
        return buffer;
    }
    // Codes in this range stand for single bytes, and subtracting the base recovers the byte:
    // kStrayBase + 0xE9 is shown as \xE9.
    if (code >= zest_utf8::kStrayBase && code <= zest_utf8::kStrayBase + 0xFF) {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(code - zest_utf8::kStrayBase));
        return buffer;
    }
    // Line and paragraph separators; bidirectional embeddings, overrides
    // and isolates, which reorder what a reader sees.
    if (code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) {
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(code));
        return buffer;
    }
    return {};
}

}  // namespace

std::string zest_visible(std::string_view text, bool keep_line_feeds)
{
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    char buffer[12];
    while (p < end) {
        uint32_t code = 0;
        const unsigned n = zest_utf8::Decode(p, end, &code);
        const std::string_view escape = keep_line_feeds && code == '\n' ? std::string_view() : Escape(code, buffer);
        // Text without an escape is copied as its original bytes, so it comes through unchanged.
        if (escape.empty())
            out.append(p, n);
        else
            out += escape;
        p += n;
    }
    return out;
}

ZEST_String zest_visible(const ZEST_String& text)
{
    if (!zest_has_control(text.View()))
        return text;
    // The temporary std::string lives until the end of this statement, long enough for the
    // constructor to copy it. Zero bytes have become \0 by then, so none cuts the result short.
    return ZEST_String(std::string_view(zest_visible(text.View())));
}

std::string zest_visible_start(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return zest_visible(text);
    // Steps back while the first byte left out is a continuation byte, so no character is split.
    // "aé" with a limit of 2 moves from 2 to 1 and gives "a...". The limit applies to the source;
    // escapes and dots can make the result longer.
    std::size_t shown = max_bytes;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    return zest_visible(text.substr(0, shown)) + "...";
}

bool zest_has_control(std::string_view text, bool keep_line_feeds)
{
    const char* p = text.data();
    const char* end = p + text.size();
    char buffer[12];
    while (p < end) {
        uint32_t code = 0;
        const unsigned n = zest_utf8::Decode(p, end, &code);
        // Uses the same test as zest_visible, so true means that zest_visible, given the same
        // flag, would change the text.
        if (!(keep_line_feeds && code == '\n') && !Escape(code, buffer).empty())
            return true;
        p += n;
    }
    return false;
}

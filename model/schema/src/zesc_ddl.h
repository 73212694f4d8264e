// The pieces the schema objects' DDL is written with: names as SQL names
// (quoted and doubled where needed, reserved words quoted), a line of its
// own holding a clause, a number clause left out when the value is missing,
// and a text padded to a column.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "zesm_names.h"
#include "zest_string.h"
#include "zest_visible.h"

// The text of message id (for titles, labels and report cells).
inline ZEST_String zesc_text(long id)
{
    ZEST_String text;
    text.Format(id);
    return text;
}

// owner.name as an SQL name.
inline ZEST_String zesc_sql_name(const ZEST_String& owner, const ZEST_String& name)
{
    ZEST_String out;
    zesm_build_sql_name(out, owner, name, 0);
    return out;
}

// name alone as an SQL name.
inline ZEST_String zesc_sql_name(const ZEST_String& name)
{
    ZEST_String out;
    zesm_build_sql_name(out, name, 0);
    return out;
}

// The SQL names above as a person reads them in a report cell or a
// comment: control characters made visible (zest_visible), so a name never
// breaks its line. Never for statement text.
inline ZEST_String zesc_shown_name(const ZEST_String& owner, const ZEST_String& name)
{
    return zest_visible(zesc_sql_name(owner, name));
}

inline ZEST_String zesc_shown_name(const ZEST_String& name)
{
    return zest_visible(zesc_sql_name(name));
}

// Appends a line break, then the pattern with %1 = arg.
inline void zesc_line(ZEST_String& text, const char* pattern, const ZEST_String& arg)
{
    ZEST_String line;
    line.Format(ZEST_String(pattern), ZEST_Arg(arg));
    text += ZEST_String("\n");
    text += line;
}

// zesc_line with the value as a decimal number; nothing when it is missing
// (-999).
inline void zesc_number_line(ZEST_String& text, const char* pattern, long value)
{
    if (value != -999)
        zesc_line(text, pattern, ZEST_String(std::to_string(value).c_str()));
}

// Appends text and blanks up to width characters (a longer text is kept).
// The blanks are laid out as if appended one by one: in one piece when they
// all fit the current line of a formatting out (none can break it), else
// one at a time, where the layout breaks the line.
inline void zesc_append_padded(ZEST_String& out, const ZEST_String& text, unsigned long width)
{
    out += text;
    const unsigned long length = text.CharCount();
    if (length >= width)
        return;
    const unsigned long blanks = width - length;
    // The characters of out's current line (after its last line end).
    const std::string_view all = out.View();
    const std::string_view line = all.substr(all.rfind('\n') == std::string_view::npos ? 0 : all.rfind('\n') + 1);
    const unsigned long column =
        static_cast<unsigned long>(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (!out.IsFormatting() || out.RightMargin() == 0 ||
        (column > 0 && column + blanks + out.Postfix().CharCount() < out.RightMargin())) {
        out += std::string(blanks, ' ').c_str();
        return;
    }
    for (unsigned long n = 0; n < blanks; ++n)
        out += ' ';
}

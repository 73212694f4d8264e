// The frame of a section of the session data report (zess_report_section.h).
#include "zess_report_section.h"

#include "zest_string.h"
#include "zest_visible.h"
#include "zetx_catalogue.h"
#include "zewr_report_writer.h"

ZEST_String zess_text(long id)
{
    const char* text = ZETX_Catalogue::Text(id);
    return ZEST_String(text ? text : "");
}

void zess_clear_header_lines(ZEWR_Report_writer& writer)
{
    ZEWR_Style* first_header = writer.Find_style(ZEWR_STYLE_FIRST_HEADER, 1);
    for (zewr_field_name_t f = 8; f <= 11; ++f) {
        if (first_header->Find_field(f, 0) != nullptr)
            writer.Set(ZEWR_STYLE_FIRST_HEADER, f, ZEST_String(""));
    }
}

void zess_begin_section(ZEWR_Report_writer& writer, const ZEST_String& subtitle, const ZEST_String& heading, long level)
{
    // Subtitles and headings name schemas and instances: shown, never
    // able to break their line.
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 4, zest_visible(subtitle));
    writer.Set(ZEWR_STYLE_NEXT_HEADER, 4, zest_visible(subtitle));
    writer.New_page();
    writer.Set(ZESS_STYLE_SECTION, 1, level);
    writer.Set(ZESS_STYLE_SECTION, 1, zest_visible(heading));
    writer.Write(ZESS_STYLE_SECTION);
    // The writer never resets deeper counters by itself: without this a
    // section's subsections would go on from the previous section's (a
    // second instance's parameters numbered 4.3 instead of 4.1).
    writer.Reset_level(level + 1);
}

void zess_delete_style(ZEWR_Report_writer& writer, long style, long count)
{
    for (long f = 1; f <= count; ++f)
        writer.Delete_field(style, f);
    writer.Delete_style(style);
}

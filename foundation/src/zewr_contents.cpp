// Numbered section headings, the table of contents put in front of the body
// when the report is closed, and the standard page header with its title
// page. All of them are ordinary styles under four reserved names: 15 title
// page, 16 table of contents, 17 first-page header, 18 following-page header.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "zefl_file.h"
#include "zeut_msgids.h"
#include "zewr_report_writer.h"
#include "zewr_text.h"
#include "zest_visible.h"

namespace {

// Message 7802: the subtitle of the contents pages.
// Field 4 of styles 17 and 18 holds the subtitle.
constexpr zewr_field_name_t kSubtitleField = 4;

long Char_length(const ZEST_String& s)
{
    return static_cast<long>(zewr_text::Char_count(s.View()));
}

}  // namespace

void ZEWR_Report_writer::Reset_level(long n)
{
    if (n >= 0 && n < ZEWR_MAX_LEVELS) {
        m_counters[n] = 0;
    }
}

void ZEWR_Report_writer::Section(ZEST_String& text, ZEWR_Field* field)
{
    // The counters hold 20 levels; a level outside them counts as the
    // nearest one.
    long level = field->Level();
    if (level < 0) {
        level = 0;
    } else if (level >= ZEWR_MAX_LEVELS) {
        level = ZEWR_MAX_LEVELS - 1;
    }
    if (m_deepest_level < level) {
        m_counters[level] = 1;
        ++m_deepest_level;
    } else {
        ++m_counters[level];
    }
    std::string number;
    for (long i = 0; i <= level; ++i) {
        if (i > 0) {
            number += '.';
        }
        number += std::to_string(m_counters[i]);
    }
    const long width = field->Width();
    if (static_cast<long>(number.size()) > width) {
        number.resize(width > 0 ? static_cast<std::size_t>(width) : 0);
    }
    const ZEST_String& title = field->Title();
    std::string heading = number;
    heading += "  ";
    heading.append(title.View());
    text.Copy(heading.c_str());
    if (!m_in_contents) {
        Contents_entry_add(level, ZEST_String(number.c_str()), title);
    }
}

void ZEWR_Report_writer::Contents_entry_add(long level, const ZEST_String& number, const ZEST_String& title)
{
    if (m_contents.size() == m_contents.capacity()) {
        m_contents.reserve(m_contents.size() + 10);
    }
    Contents_entry entry{ZEST_String(number.Text()), ZEST_String(title.Text()), level,
                         m_page_number > 0 ? m_page_number : 1};
    m_contents.push_back(std::move(entry));
}

void ZEWR_Report_writer::Write_contents()
{
    m_in_contents = 1;
    const long width = m_page_width;
    if (Find_style(ZEWR_STYLE_CONTENTS, 0) == nullptr) {
        Define_style(ZEWR_STYLE_CONTENTS, ZEWR_DATA);
        // The heading number, the title with a leader of points, and the page
        // number aligned with the last line of a wrapped title.
        Define_field(ZEWR_STYLE_CONTENTS, 1, ZEWR_FT_STRING, -1, 0, 9, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                     ZEWR_ATTR_NONE);
        Define_field(ZEWR_STYLE_CONTENTS, 2, ZEWR_FT_STRING, -1, 0, 0, 0, '.', ZEWR_JUST_LEFT, ZEWR_JUST_NONE,
                     ZEWR_ATTR_NONE);
        Define_field(ZEWR_STYLE_CONTENTS, 3, ZEWR_FT_INT, -1, width - 10, 10, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_NONE,
                     ZEWR_ATTR_NONE);
    }

    // The contents pages carry their own subtitle; the body's comes back
    // afterwards so that the writer can be opened again.
    ZEWR_Field* first = Find_style(ZEWR_STYLE_FIRST_HEADER, 1)->Find_field(kSubtitleField, 1);
    ZEWR_Field* next = Find_style(ZEWR_STYLE_NEXT_HEADER, 1)->Find_field(kSubtitleField, 1);
    struct Restore {
        ZEWR_Field* field;
        ZEST_String text;
        ~Restore() { field->Set(text); }
    } restore_first{first, ZEST_String(first->String().Text())}, restore_next{next, ZEST_String(next->String().Text())};

    if (File_mode()) {
        m_stream = std::fopen(m_contents_file.Text(), "w");
        if (m_stream == nullptr) {
            Log_file_error(m_contents_file);
        }
        if (m_flags & ZEWR_FLAG_TITLE_PAGE) {
            m_current_line = 1;
            Blank_line();
            Write(ZEWR_STYLE_TITLE_PAGE);
            Put("\f\f\n", 3);
        }
    }
    m_page_number = 0;
    m_current_line = m_page_length + 1;
    Set_subtitle(ZEUT_MSG_CONTENTS_SUBTITLE);
    Blank_line();
    for (const Contents_entry& entry : m_contents) {
        const long level = entry.level;
        Set_column(ZEWR_STYLE_CONTENTS, 1, 2 * level + 6);
        Set_column(ZEWR_STYLE_CONTENTS, 2, 2 * level + 16);
        Set_width(ZEWR_STYLE_CONTENTS, 2, width - 2 * level - 26);
        Set(ZEWR_STYLE_CONTENTS, 1, entry.number);
        Set(ZEWR_STYLE_CONTENTS, 2, entry.title);
        Set(ZEWR_STYLE_CONTENTS, 3, entry.page);
        if (level == 0) {
            Blank_line();
        }
        Write(ZEWR_STYLE_CONTENTS);
    }
    if (!File_mode()) {
        return;
    }
    // The contents fill an even number of pages.
    Put(m_page_number % 2 != 0 ? "\f\f\n" : "\f\n", m_page_number % 2 != 0 ? 3 : 2);
    Close_stream();
    zefl_copy_file(m_file_name, m_contents_file, 0);
    zefl_copy_file(m_file_name, m_body_file, 1);
}

void ZEWR_Report_writer::Set_subtitle(long id)
{
    Set(ZEWR_STYLE_FIRST_HEADER, kSubtitleField, id);
    Set(ZEWR_STYLE_NEXT_HEADER, kSubtitleField, id);
}

void ZEWR_Report_writer::Set_subtitle(const ZEST_String& text)
{
    const ZEST_String shown = zest_visible(text);
    Set(ZEWR_STYLE_FIRST_HEADER, kSubtitleField, shown);
    Set(ZEWR_STYLE_NEXT_HEADER, kSubtitleField, shown);
}

void ZEWR_Report_writer::Clear_subtitle()
{
    Set_subtitle(ZEST_String());
}

void ZEWR_Report_writer::Set_c_header()
{
    m_c_header = 1;
}

void ZEWR_Report_writer::Standard_header(long title_id, long subtitle_id, const ZEST_String& banner, long label1_id,
                                         const ZEST_String& value1, long label2_id, const ZEST_String& value2,
                                         long label3_id, const ZEST_String& value3)
{
    const long width = m_page_width;
    const long banner_length = Char_length(banner);
    const long text_column = banner.IsNotEmpty() ? banner_length + 2 : 1;
    long first = 1;  // first header line

    ZEST_String labels[3];
    const long label_ids[3] = {label1_id, label2_id, label3_id};
    // The values are names (session, database, schema): shown, never able
    // to end the header line they stand in.
    const ZEST_String shown[3] = {zest_visible(value1), zest_visible(value2), zest_visible(value3)};
    const ZEST_String* values[3] = {&shown[0], &shown[1], &shown[2]};
    for (int i = 0; i < 3; ++i) {
        if (label_ids[i] != 0 && !labels[i].LoadMessage(label_ids[i])) {
            labels[i].Copy("");
        }
    }

    // A failure below takes back the styles this call defined.
    struct Undo {
        ZEWR_Report_writer* w;
        std::vector<zewr_style_name_t> defined;
        ~Undo()
        {
            for (zewr_style_name_t name : defined) {
                w->Delete_style(name);
            }
        }
    } undo{this, {}};
    Define_style(ZEWR_STYLE_FIRST_HEADER, ZEWR_FIRST_PAGE_HEADER);
    undo.defined.push_back(ZEWR_STYLE_FIRST_HEADER);
    Define_style(ZEWR_STYLE_NEXT_HEADER, ZEWR_FOLLOWING_PAGE_HEADER);
    undo.defined.push_back(ZEWR_STYLE_NEXT_HEADER);

    const zewr_style_name_t S17 = ZEWR_STYLE_FIRST_HEADER;
    const zewr_style_name_t S18 = ZEWR_STYLE_NEXT_HEADER;
    if (m_c_header) {
        Define_field(S17, 14, ZEWR_FT_STRING, 1, 1, width, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE)
            .Set(ZEST_String(("/" + std::string(width > 1 ? width - 1 : 0, '*')).c_str()));
        first = 2;
    }
    Define_field(S17, 1, ZEWR_FT_EXTERNAL_STRING, first + 1, text_column, 32, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE,
                 ZEWR_ATTR_NONE)
        .Set(title_id);
    Define_field(S18, 1, ZEWR_FT_EXTERNAL_STRING, 1, text_column, 32, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE,
                 ZEWR_ATTR_NONE)
        .Set(title_id);
    Define_field(S17, 2, ZEWR_FT_VERSION, first, text_column, 32, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    Define_field(S17, 3, ZEWR_FT_CURDATE, first, 0, 23, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE);
    ZEWR_Field& subtitle17 = Define_field(S17, 4, ZEWR_FT_EXTERNAL_STRING, first + 2, text_column, 32, 0, 0,
                                          ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE);
    ZEWR_Field& subtitle18 = Define_field(S18, 4, ZEWR_FT_EXTERNAL_STRING, 2, text_column, 32, 0, 0, ZEWR_JUST_CENTRE,
                                          ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE);
    if (subtitle_id != 0) {
        subtitle17.Set(subtitle_id);
        subtitle18.Set(subtitle_id);
    }

    // The labels end in a colon; the values stand one column after the
    // longest label.
    long label_width = 0;
    for (ZEST_String& label : labels) {
        if (label.IsNotEmpty()) {
            if (label.View().back() != ':') {
                label.Concatenate(":");
            }
            label_width = std::max(label_width, Char_length(label));
        }
    }
    const long value_column = text_column + label_width + 1;
    long row = first + 4;
    for (int i = 0; i < 3; ++i) {
        if (labels[i].IsEmpty()) {
            continue;
        }
        Define_field(S17, 6 + 2 * i, ZEWR_FT_STRING, row, text_column, label_width, 0, 0, ZEWR_JUST_LEFT,
                     ZEWR_JUST_NONE, ZEWR_ATTR_NONE)
            .Set(labels[i]);
        Define_field(S17, 7 + 2 * i, ZEWR_FT_STRING, row, value_column, Char_length(*values[i]), 0, 0, ZEWR_JUST_LEFT,
                     ZEWR_JUST_NONE, ZEWR_ATTR_NONE)
            .Set(*values[i]);
        ++row;
    }

    // The separator across the page.
    if (m_c_header) {
        Define_field(S17, 12, ZEWR_FT_STRING, row, 1, width, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE)
            .Set(ZEST_String((std::string(width > 1 ? width - 1 : 0, '*') + "/").c_str()));
    } else {
        Define_field(S17, 12, ZEWR_FT_REPEATING, row, 1, width, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE)
            .Set(ZEST_String("-"));
    }
    if (!(m_flags & ZEWR_FLAG_CONTINUOUS)) {
        Define_field(S17, 5, ZEWR_FT_PAGENUMBER, row - 1, 0, 20, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT,
                     ZEWR_ATTR_NONE);
        Define_field(S18, 5, ZEWR_FT_PAGENUMBER, 2, 0, 20, 0, 0, ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE);
    }
    // The banner down the left edge: repeated once per header line, it wraps
    // into one copy per line.
    std::string banners;
    for (long i = first; i <= row; ++i) {
        banners.append(banner.View());
    }
    Define_field(S17, 13, ZEWR_FT_STRING, first, text_column, banner_length, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_LEFT,
                 ZEWR_ATTR_NONE)
        .Set(ZEST_String(banners.c_str()));
    // A free line under the separator for the caller's text.
    Define_field(S17, 15, ZEWR_FT_STRING, row + 1, 1, 1, 0, 0, ZEWR_JUST_NONE, ZEWR_JUST_LEFT, ZEWR_ATTR_NONE);

    // The title page: title, first value, version and date, centred.
    const zewr_style_name_t S15 = ZEWR_STYLE_TITLE_PAGE;
    Define_style(S15, ZEWR_DATA);
    undo.defined.push_back(S15);
    m_current_line = 1;
    Define_field(S15, 2, ZEWR_FT_EXTERNAL_STRING, 9, 50, 80, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE)
        .Set(title_id);
    Define_field(S15, 3, ZEWR_FT_STRING, 12, 50, 80, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE)
        .Set(shown[0]);
    Define_field(S15, 4, ZEWR_FT_VERSION, 41, 50, 30, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE);
    Define_field(S15, 7, ZEWR_FT_CURDATE, 44, 50, 30, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_CENTRE, ZEWR_ATTR_NONE);
    undo.defined.clear();
}

// The frame of a section of the session data report that a kind writes on
// pages of its own (database, instance, parameters, statistics, systems,
// disks): the catalogue texts of its labels, the section's subtitle in the
// page headers and its heading, and the removal of the styles the section
// defines for its column headings and rows.
#pragma once

class ZEST_String;
class ZEWR_Report_writer;

// Styles of the report's sections: the column headings and the rows of a
// table (each section defines and deletes its own), and the numbered
// section heading the session data report defines for the whole report
// (field 1 the title).
constexpr long ZESS_STYLE_HEADING = 1;
constexpr long ZESS_STYLE_ROW = 2;
constexpr long ZESS_STYLE_SECTION = 7;

// The catalogue text of message id as it stands (no arguments filled in);
// empty when the catalogue has none.
ZEST_String zess_text(long id);

// Empties the second and third labelled lines of the first-page header
// (fields 8 to 11), where the header has them.
void zess_clear_header_lines(ZEWR_Report_writer& writer);

// Puts subtitle into field 4 of the first-page and next-page headers, starts
// a new page and writes heading as a heading of level (ZESS_STYLE_SECTION); the
// numbering of the level below starts again.
void zess_begin_section(ZEWR_Report_writer& writer, const ZEST_String& subtitle, const ZEST_String& heading,
                        long level);

// Deletes fields 1..count of style, then the style.
void zess_delete_style(ZEWR_Report_writer& writer, long style, long count);

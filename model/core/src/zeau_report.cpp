// ZEAU_Audit's reports: the analysis report of a session written to a file
// (header, recommendation list, audit text) and the detail report of a
// segment range rendered into ReportText.
#include "zeau_audit.h"

#include "zedb_txn.h"
#include "zeob_base.h"
#include "zedb_values.h"
#include "zeut_workbench.h"
#include "zevd_validate.h"
#include "zewr_report_writer.h"

namespace {

// The column order has to match the results list in Render, which serves both queries.
const ZEDB_Statement
    kFullReport("SELECT ZE_STYLE,ZE_SEGMENT_ID,TO_CHAR(ZE_ENTRY_TIME,'MM/DD/YY HH24:MI:SS'),ZE_TEXT,ZE_MARGIN FROM "
                "ZE_KB_AUDIT WHERE ZE_ID=:1 ORDER BY ZE_ID,ZE_SEGMENT_ID");
// Both segment bounds are inclusive, so equal bounds select a single segment.
const ZEDB_Statement kDetailReport(
    "SELECT ZE_STYLE,ZE_SEGMENT_ID,TO_CHAR(ZE_ENTRY_TIME,'MM/DD/YY HH24:MI:SS'),ZE_TEXT, ZE_MARGIN FROM "
    "ZE_KB_AUDIT WHERE ZE_ID=:1 AND ZE_SEGMENT_ID >= :2 AND ZE_SEGMENT_ID <= :3 ORDER BY ZE_ID,ZE_SEGMENT_ID");

// Writer styles of the report.
enum : zewr_style_name_t {
    kText = 1,  // paragraph, line and line-with-space text
    kHeading0 = 2,  // headings of levels 0..4: styles 2..6
    kBullet = 7,
    kEmpty = 8,
};

void DefineStyles(ZEWR_Report_writer& w)
{
    for (zewr_style_name_t s = kText; s <= kEmpty; ++s)
        w.Define_style(s, ZEWR_DATA);
    w.Define_field(kText, 1, ZEWR_FT_STRING, 0, 4, 72, 0, ' ', ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    for (long level = 0; level <= 4; ++level) {
        const zewr_style_name_t s = static_cast<zewr_style_name_t>(kHeading0 + level);
        w.Define_field(s, 1, ZEWR_FT_SECTION, 0, level == 0 ? 1 : 5, level == 0 ? 50 : 80, 0, ' ', ZEWR_JUST_LEFT,
                       ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        // Field 1 carries the heading text at the given level; field 2 is the place where Render
        // puts the entry time.
        w.Set_level(s, 1, level);
        w.Define_field(s, 2, ZEWR_FT_STRING, 0, 0, 30, 0, ' ', ZEWR_JUST_RIGHT, ZEWR_JUST_RIGHT, ZEWR_ATTR_NONE);
    }
    w.Define_field(kBullet, 1, ZEWR_FT_STRING, 0, 9, 74, 0, ' ', ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    w.Define_field(kBullet, 2, ZEWR_FT_STRING, 0, 6, 1, 0, ' ', ZEWR_JUST_NONE, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
    ZEST_String bullet;
    bullet.LoadMessage(ZEAU_MSG_BULLET);
    // The bullet mark is set once here; Render afterwards changes only its column and the text in
    // field 1.
    w.Set(kBullet, 2, bullet);
}

void DeleteStyles(ZEWR_Report_writer& w)
{
    for (zewr_style_name_t s = kText; s <= kEmpty; ++s)
        w.Delete_style(s);
}

// Writes text in the text style at column margin, width 80.
void WriteText(ZEWR_Report_writer& w, long margin, const ZEST_String& text)
{
    w.Set_column(kText, 1, margin);
    w.Set_width(kText, 1, 80);
    w.Set(kText, 1, text);
    w.Write(kText);
}

}  // namespace

void ZEAU_Audit::Report(const ZEST_String& file)
{
    zeut_wip_message(ZEAU_MSG_REPORTING, file, ZEST_Arg(), ZEST_Arg(), ZEST_Arg(), ZEST_Arg());
    ZEWR_Report_writer writer(file, 0, 80, 0, ZEWR_FLAG_CONTENTS | ZEWR_FLAG_TITLE_PAGE);
    Render(writer, 1);
}

// Renders into a buffer instead of a named file; the result is left in m_reportText. The bounds
// are stored in members because Render binds them to the query by address.
void ZEAU_Audit::Report(long start, long end)
{
    m_detailMode = 1;
    Store(m_startSegment, start);
    Store(m_endSegment, end);
    ZEWR_Report_writer writer(ZEST_String(""), 0, 80, 0, 0);
    Render(writer, 0);
}

void ZEAU_Audit::Render(ZEWR_Report_writer& w, long full)
{
    // The default is stored in the member, so once a report has run, a change of m_traceReport no
    // longer affects the flags unless they are set back to 0.
    if (m_flags == 0)
        m_flags = m_traceReport ? 7 : 5;
    const bool show_trace = (m_flags & ZEAU_K_SHOW_TRACE) != 0;
    if (full) {
        ZEOB_Base session;
        session.Id(Id());
        session.SelectById();
        w.Standard_header(ZEAU_MSG_TITLE, 0, ZEST_String(""), ZEAU_MSG_SESSION_LABEL, session.Name(), 0,
                          ZEST_String(""), 0, ZEST_String(""));
    }
    DefineStyles(w);
    if (!full)
        w.WriteBuffer(1);
    w.Open();
    if (full) {
        ZEST_String heading;
        heading.LoadMessage(ZEAU_MSG_RECOMMENDATIONS);
        w.Set(kHeading0, 1, heading);
        w.Set_subtitle(ZEAU_MSG_RECOMMENDATIONS);
        w.Write(kHeading0);
        ZEVD_Validate list;
        list.TuneSession(Id());
        list.WriteRecommendationList(w);
        w.Clear_subtitle();
    }

    ZEST_String text, paragraph;
    bool pending = false;  // a paragraph waits to be written
    bool subtitled = false;  // the first subtitle has been written
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&m_id};
    // Only the detail query has the placeholders :2 and :3.
    if (!full) {
        binds.Add(&m_startSegment);
        binds.Add(&m_endSegment);
    }
    // Rows are fetched into this object's own members, so a report overwrites its style, segment
    // id, entry time and margin with those of the rows read.
    ZEDB_Values results{&m_style, &m_segmentId, &m_entryTime, &text, &m_margin};
    txn.OpenStream(full ? kFullReport : kDetailReport, binds, results);
    for (;;) {
        zeut_refresh();
        if (txn.Select() != ZEDB_K_ROW)
            break;
        long margin = Margin() == 0 ? 4 : Margin();
        long style = Style();
        // Trace rows are stored with ZEAU_K_TRACE added to their style; taking it off lets the
        // switch treat them like normal rows. A hidden trace row is skipped before the paragraph
        // check, so it does not break a paragraph in two.
        if (style > ZEAU_K_TRACE) {
            if (!show_trace)
                continue;
            style -= ZEAU_K_TRACE;
        }
        // The first row of another style ends the paragraph, which is written with one blank line
        // after it. A blank row in that position is consumed, since its line is already there; a
        // second blank row adds another line.
        if (pending && style != ZEAU_K_PARAGRAPH) {
            w.Write(kText);
            w.Blank_line();
            pending = false;
            paragraph = "";
            if (style == ZEAU_K_BLANK)
                continue;
        }
        const bool heading = style >= ZEAU_K_HEADING0 && style <= ZEAU_K_HEADING4;
        switch (style) {
        case ZEAU_K_BLANK: w.Blank_line(); break;
        case ZEAU_K_PARAGRAPH:
            w.Set_column(kText, 1, margin);
            w.Set_width(kText, 1, 80);
            // Pieces are appended without a separator and the write is held back, as the next row
            // may continue the paragraph. Two paragraphs inserted directly after each other are
            // joined as well.
            paragraph += text;
            w.Set(kText, 1, paragraph);
            pending = true;
            break;
        case ZEAU_K_LINE: WriteText(w, margin, text); break;
        case ZEAU_K_BULLET:
            // The mark stands at the margin and the text three columns further: the default margin
            // 4 puts them at 4 and 7.
            w.Set_column(kBullet, 2, margin);
            w.Set_column(kBullet, 1, margin + 3);
            w.Set_width(kBullet, 1, 80);
            w.Set(kBullet, 1, text);
            w.Write(kBullet);
            break;
        case ZEAU_K_SUBTITLE:
            if (full) {
                w.Set_subtitle(text);
                // The two blank lines appear only at the first subtitle of a full report; later
                // ones just replace the subtitle.
                if (!subtitled) {
                    w.Blank_line();
                    w.Blank_line();
                }
            }
            subtitled = true;
            break;
        case ZEAU_K_PAGE_BREAK: w.New_page(); break;
        case ZEAU_K_LINE_SPACE:
            WriteText(w, margin, text);
            w.Blank_line();
            break;
        default:
            // Headings are left out of the detail report, and rows with an unknown style are
            // ignored in both reports.
            if (heading && full) {
                const long level = style - ZEAU_K_HEADING0;
                const zewr_style_name_t s = static_cast<zewr_style_name_t>(kHeading0 + level);
                if (level == 0) {
                    w.Set_subtitle(text);
                    w.New_page();
                }
                // Resets the levels below this heading: a level 1 heading resets 2, 3 and 4, a
                // level 4 heading none.
                for (long l = level + 1; l <= 4; ++l)
                    w.Reset_level(l);
                w.Set(s, 1, text);
                w.Set(s, 2, show_trace ? m_entryTime : ZEST_String(""));
                w.Write(s);
                w.Blank_line();
            }
            break;
        }
    }
    txn.CloseStream();
    txn.Commit();
    // A paragraph at the very end has no following row to trigger its write.
    if (pending) {
        w.Write(kText);
        w.Blank_line();
    }
    DeleteStyles(w);
    // The text is collected before the writer is closed.
    if (!full)
        w.ReportBuffer(m_reportText);
    w.Close();
}

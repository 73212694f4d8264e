// ZEAU_Audit: the audit text of an analysis, numbered and styled rows of one
// tuning session in ZE_KB_AUDIT. The rule package library writes it while the
// rules run (InsertOpen, rows, StartValidate / EndValidate around the rows
// that explain one finding, InsertClose); the GUI turns it into the analysis
// report (Report with a file name), shows the details of one finding (Report
// with a segment range) and removes it with the session (Delete).
//
// Process-wide: one pending finding and one container numbering (the current
// level, a counter and the container number of each of the levels 0..19),
// so one analysis writes findings at a time. The pending finding belongs to
// the writer that created it: only that writer's destruction releases it.
//
// One thread: the GUI's or the analysis's.
#pragma once

#include <memory>

#include "zeob_msgids.h"
#include "zeob_types.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEDB_ReadWriteRepositoryTxn;
class ZEVD_Validate;
class ZEWR_Report_writer;

// Row styles of ZE_KB_AUDIT.
enum : long {
    ZEAU_K_BLANK = 1,
    ZEAU_K_PARAGRAPH = 2,
    ZEAU_K_LINE = 3,
    ZEAU_K_BULLET = 4,
    ZEAU_K_SUBTITLE = 5,
    ZEAU_K_PAGE_BREAK = 6,
    ZEAU_K_HEADING0 = 7,
    ZEAU_K_HEADING4 = 11,
    ZEAU_K_LINE_SPACE = 12,
    ZEAU_K_TRACE = 100,  // added to the style of a row written in trace mode
};
// Flags: show trace rows and entry times.
constexpr long ZEAU_K_SHOW_TRACE = 0x2;
// Characters of one paragraph row.
constexpr long ZEAU_K_PARAGRAPH_PIECE = 132;
// Container levels the numbering holds.
constexpr long ZEAU_K_LEVELS = 20;

class ZEAU_Audit {
public:
    // Flags, Trace, Margin, Id, Style, Segment_id 0, texts empty; TraceReport
    // from the setting trace_report (empty: 0).
    ZEAU_Audit();
    // Copy every field except the insert stream: a copy has none.
    ZEAU_Audit(const ZEAU_Audit& other);
    ZEAU_Audit& operator=(const ZEAU_Audit& other);
    // Rolls back an open insert stream; releases the pending finding when
    // this writer created it.
    ~ZEAU_Audit();

    // ---- Fields.
    long Flags() const { return m_flags; }
    long Flags(long f) { return m_flags = f; }
    long FlagsOr(long bits) { return m_flags |= bits; }
    long FlagsClear(long bits) { return m_flags &= ~bits; }
    long Flag_is_set(long bits) const { return m_flags & bits; }
    long Trace() const { return m_trace; }
    long Trace(long t) { return m_trace = t; }
    long TraceReport() const { return m_traceReport; }
    long TraceReport(long t) { return m_traceReport = t; }
    long Margin() const { return m_margin.Int(); }
    long Margin(long v) { return Store(m_margin, v); }
    ZEVA_Int* AddrMargin() { return &m_margin; }
    long Id() const { return m_id.Int(); }
    long Id(long v) { return Store(m_id, v); }
    ZEVA_Int* AddrId() { return &m_id; }
    long Style() const { return m_style.Int(); }
    long Style(long v) { return Store(m_style, v); }
    ZEVA_Int* AddrStyle() { return &m_style; }
    long Segment_id() const { return m_segmentId.Int(); }
    long Segment_id(long v) { return Store(m_segmentId, v); }
    ZEVA_Int* AddrSegment_id() { return &m_segmentId; }
    long Segment_inc() { return Segment_id(Segment_id() + 1); }
    const ZEST_String& Entry_time() const { return m_entryTime; }
    ZEST_String* AddrEntry_time() { return &m_entryTime; }
    const ZEST_String& Text() const { return m_text; }
    const ZEST_String& Text(const ZEST_String& text) { return m_text.Copy(text); }
    ZEST_String* AddrText() { return &m_text; }
    long DetailMode() const { return m_detailMode; }
    long StartSegment() const { return m_startSegment.Int(); }
    long EndSegment() const { return m_endSegment.Int(); }
    ZEVA_Int* AddrEndSegment() { return &m_endSegment; }
    const ZEST_String& ReportText() const { return m_reportText; }

    // ---- Writing (InsertOpen first; Id, Segment_id and Margin set by the
    // caller before the first row).
    // Opens the insert stream in a read-write transaction of its own.
    void InsertOpen();
    // Writes Text as one row, or a paragraph text of more than 132
    // characters as rows of 132 characters (never cut inside a character).
    // Segment_id ends as the id of the last row. In trace mode the style is
    // raised by 100, and nothing is written when TraceReport is 0. No insert
    // stream open: 7072.
    void Insert();
    // Commits and closes the insert stream.
    void InsertClose();
    // n blank rows / one page break / one subtitle row; Style is kept.
    void New_line(long n);
    void New_page();
    void Subtitle(const ZEST_String& text);

    // Starts a finding whose explanation begins after the last row written.
    // A container (type 9001) gives its level in `id_or_level` (0..19; any
    // other level is refused with 8206 and changes nothing); any other type
    // gives the object id, and the finding joins the container started last.
    void StartValidate(long id_or_level, ze_type_t type, const ZEST_String& attribute,
                       const ZEST_String& recommendation, long rejectable);
    // Ends the started finding at the last row written and stores it. No
    // finding started since the last EndValidate: nothing is written.
    void EndValidate();

    // ---- Reading.
    // The analysis report of session Id into the file: header, the
    // recommendation list, then the audit text. Cancel: 7011.
    void Report(const ZEST_String& file);
    // The rows start..end rendered into ReportText (detail mode from now on).
    void Report(long start, long end);

    // Deletes the session's audit rows in committed batches (not while a
    // ZEOB_CommitHold exists; setting analysis_delete, 1000 when below 1),
    // its analysis rows and its findings. progress nonzero: progress message first. Cancel: 7011, the
    // batches already deleted stay deleted.
    void Delete(long progress);

    // The pending finding (null before the first StartValidate); for tests
    // and diagnostics.
    static const ZEVD_Validate* PendingFinding();

private:
    static long Store(ZEVA_Int& field, long v)
    {
        field.Set(static_cast<int32_t>(v));
        return field.Int();
    }
    void InsertRow(long style, const ZEST_String& text);
    void Render(ZEWR_Report_writer& writer, long full);

    long m_flags = 0;
    long m_trace = 0;
    long m_traceReport = 0;
    ZEVA_Int m_margin{0};
    ZEVA_Int m_id{0};
    ZEVA_Int m_style{0};
    ZEVA_Int m_segmentId{0};
    ZEST_String m_entryTime;
    ZEST_String m_text;
    long m_detailMode = 0;
    ZEVA_Int m_startSegment{0};
    ZEVA_Int m_endSegment{0};
    std::unique_ptr<ZEDB_ReadWriteRepositoryTxn> m_insertTxn;
    ZEST_String m_reportText;
};

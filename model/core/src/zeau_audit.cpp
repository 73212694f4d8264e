// ZEAU_Audit: writing the audit rows and findings of an analysis, the
// analysis and detail reports, and the deletion of a session's results.
#include "zeau_audit.h"

#include <array>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zeob_base.h"
#include "zeob_msgids.h"
#include "zedb_values.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zevd_validate.h"

namespace {

constexpr long kNoStream = 7072;

const ZEDB_Statement
    kInsert("INSERT INTO ZE_KB_AUDIT (ZE_ID,ZE_STYLE,ZE_SEGMENT_ID,ZE_ENTRY_TIME,ZE_TEXT,ZE_MARGIN) VALUES "
            "(:1,:2,:3,SYSDATE,:4,:5)");
// Removes at most :2 rows per execution, so Delete repeats it until an execution reports no rows.
const ZEDB_Statement kDeleteBatch("DELETE FROM ZE_KB_AUDIT WHERE ZE_ID = :1 AND ROWNUM <= :2");
const ZEDB_Statement kDeleteAnalysis("DELETE FROM ZE_ANALYSIS WHERE ZE_TUNE = :1");

// The process-wide finding state shared by every writer.
struct FindingState {
    ZEVD_Validate* pending = nullptr;
    const ZEAU_Audit* owner = nullptr;  // the writer that created `pending`
    bool started = false;  // a StartValidate waits for its EndValidate
    // Level of the container started last, or -1 before the first one; numbers holds, for each
    // level, the number given to the latest container there.
    long level = -1;
    long counter = 0;
    std::array<long, ZEAU_K_LEVELS> numbers{};
};

FindingState& State()
{
    static FindingState state;
    return state;
}

}  // namespace

ZEAU_Audit::ZEAU_Audit()
{
    zeut_getenv(ZEST_String("trace_report"), &m_traceReport);
}

// m_insertTxn is not copied: the copy starts without an insert stream, and its Insert signals
// kNoStream until InsertOpen is called on it.
ZEAU_Audit::ZEAU_Audit(const ZEAU_Audit& other)
    : m_flags(other.m_flags), m_trace(other.m_trace), m_traceReport(other.m_traceReport), m_margin(other.m_margin),
      m_id(other.m_id), m_style(other.m_style), m_segmentId(other.m_segmentId), m_entryTime(other.m_entryTime),
      m_text(other.m_text), m_detailMode(other.m_detailMode), m_startSegment(other.m_startSegment),
      m_endSegment(other.m_endSegment), m_reportText(other.m_reportText)
{ }

ZEAU_Audit& ZEAU_Audit::operator=(const ZEAU_Audit& other)
{
    if (this == &other)
        return *this;
    m_flags = other.m_flags;
    m_trace = other.m_trace;
    m_traceReport = other.m_traceReport;
    m_margin = other.m_margin;
    m_id = other.m_id;
    m_style = other.m_style;
    m_segmentId = other.m_segmentId;
    m_entryTime.Copy(other.m_entryTime);
    m_text.Copy(other.m_text);
    m_detailMode = other.m_detailMode;
    m_startSegment = other.m_startSegment;
    m_endSegment = other.m_endSegment;
    m_reportText.Copy(other.m_reportText);
    return *this;
}

ZEAU_Audit::~ZEAU_Audit()
{
    // A transaction still held here means InsertClose did not finish, so its uncommitted rows are
    // rolled back.
    if (m_insertTxn) {
        m_insertTxn->CloseStream();
        m_insertTxn->Rollback();
        m_insertTxn.reset();
    }
    FindingState& s = State();
    // The state outlives each writer, so only the writer that created the pending finding frees
    // it; destroying a copy or another writer leaves it alone.
    if (s.owner == this) {
        delete s.pending;
        s.pending = nullptr;
        s.owner = nullptr;
        s.started = false;
    }
}

const ZEVD_Validate* ZEAU_Audit::PendingFinding()
{
    return State().pending;
}

// ---- Writing -------------------------------------------------------------

void ZEAU_Audit::InsertOpen()
{
    // The transaction moves into the member only once its stream is open; if OpenStream throws,
    // m_insertTxn stays as it was.
    auto txn = std::make_unique<ZEDB_ReadWriteRepositoryTxn>();
    txn->OpenStream(kInsert, nullptr, nullptr);
    m_insertTxn = std::move(txn);
}

void ZEAU_Audit::InsertClose()
{
    if (!m_insertTxn)
        return;
    m_insertTxn->Commit();
    m_insertTxn->CloseStream();
    m_insertTxn.reset();
}

void ZEAU_Audit::InsertRow(long style, const ZEST_String& text)
{
    // The segment id advances before the row is bound. Both report queries sort by it, so the
    // order of the inserts becomes the order of the report.
    Segment_inc();
    ZEVA_Int effective(static_cast<int32_t>(style));
    ZEST_String piece(text);
    m_insertTxn->ExecuteSql(ZEDB_Values{&m_id, &effective, &m_segmentId, &piece, &m_margin});
}

void ZEAU_Audit::Insert()
{
    long style = Style();
    if (m_trace) {
        // With trace reporting off, a trace row is dropped silently, even when no insert stream is
        // open.
        if (m_traceReport == 0)
            return;
        style += ZEAU_K_TRACE;
    }
    if (!m_insertTxn)  // rows outside an insert stream would never be committed
        zeex_signal_throw<ZEEX_DatabaseException>(kNoStream);
    const long n = static_cast<long>(m_text.CharCount());
    // A long paragraph is split into rows of ZEAU_K_PARAGRAPH_PIECE characters: a text one
    // character longer than two pieces gives three rows. Render joins consecutive paragraph rows
    // again, so the pieces must stay adjacent.
    if (style == ZEAU_K_PARAGRAPH && n > ZEAU_K_PARAGRAPH_PIECE) {
        for (long at = 0; at < n; at += ZEAU_K_PARAGRAPH_PIECE)
            InsertRow(style, m_text.Mid(static_cast<int>(at), static_cast<int>(ZEAU_K_PARAGRAPH_PIECE)));
    } else {
        InsertRow(style, m_text);
    }
}

void ZEAU_Audit::New_line(long n)
{
    // The caller's style is put back at the end, but the text is not: it remains a single space.
    const long style = Style();
    Style(ZEAU_K_BLANK);
    Text(ZEST_String(" "));
    for (long i = 0; i < n; ++i)
        Insert();
    Style(style);
}

void ZEAU_Audit::New_page()
{
    const long style = Style();
    Style(ZEAU_K_PAGE_BREAK);
    Text(ZEST_String(" "));
    Insert();
    Style(style);
}

void ZEAU_Audit::Subtitle(const ZEST_String& text)
{
    const long style = Style();
    Style(ZEAU_K_SUBTITLE);
    Text(text);
    Insert();
    Style(style);
}

// For a container, id_or_level is its level and its id comes from a running counter; for other
// types it is the object's own id. Example: containers at levels 0, 1, 1 get numbers 1, 2, 3 with
// parents 0, 1, 1, and an object started next gets parent 3 and level 1.
void ZEAU_Audit::StartValidate(long id_or_level, ze_type_t type, const ZEST_String& attribute,
                               const ZEST_String& recommendation, long rejectable)
{
    FindingState& s = State();
    const bool container = type == ZE_K_OBJ_CONTAINER;
    // The level indexes numbers, so it is checked before the shared state is created or changed.
    if (container && (id_or_level < 0 || id_or_level >= ZEAU_K_LEVELS))
        zeex_signal_throw(ZEAU_MSG_BAD_LEVEL, static_cast<long>(id_or_level), ZEAU_K_LEVELS - 1);
    if (!s.pending) {
        s.pending = new ZEVD_Validate;
        s.owner = this;
        s.level = -1;
        s.counter = 0;
        s.numbers.fill(0);
    }
    ZEVD_Validate& f = *s.pending;
    f.TuneSession(Id());
    // EndValidate stores the segment id reached by then, so rows inserted between the two calls
    // fall inside the recorded range.
    f.DetailsStart(Segment_id());
    if (container) {
        const long level = id_or_level;
        f.Parent_container(level == 0 ? 0 : s.numbers[level - 1]);
        s.level = level;
        s.numbers[level] = ++s.counter;
        f.ObjectId(s.counter);
        f.Level(level);
    } else {
        f.Parent_container(s.level < 0 ? 0 : s.numbers[s.level]);
        f.ObjectId(id_or_level);
        f.Level(s.level);
    }
    f.ObjectType(type);
    f.AttributeName(attribute);
    f.Recommendation(recommendation);
    if (rejectable == 1)
        f.StatusOr(ZEVD_K_REJECTABLE);
    s.started = true;
}

void ZEAU_Audit::EndValidate()
{
    FindingState& s = State();
    // Without an open start nothing is inserted, so a repeated EndValidate does not store the
    // finding twice.
    if (!s.pending || !s.started)
        return;
    ZEVD_Validate& f = *s.pending;
    s.started = false;
    f.DetailsEnd(Segment_id());
    f.Insert();
    // The object is reused by the next StartValidate. Resetting the status matters most, because
    // StartValidate only adds the rejectable bit and would otherwise inherit it from the previous
    // finding.
    f.TuneSession(-999);
    f.DetailsStart(-999);
    f.ObjectId(-999);
    f.ObjectType(-999);
    f.AttributeName(ZEST_String("-999"));
    f.Recommendation(ZEST_String("-999"));
    f.Status(ZEVD_K_INITIAL_STATUS);
}

// ---- Deleting ------------------------------------------------------------

void ZEAU_Audit::Delete(long progress)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    if (progress)
        zeut_wip_message(ZEAU_MSG_DELETING);
    long batch = 0;
    zeut_getenv(ZEST_String("analysis_delete"), &batch);
    if (batch < 1)
        batch = 1000;
    ZEVA_Int size(static_cast<int32_t>(batch));
    // Cancelling commits before it throws, so batches already deleted stay deleted and a later
    // Delete goes on with the rest.
    auto cancelled = [&] {
        if (zeut_ctrl_c_pressed()) {
            txn.Commit();
            zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_CANCELLED);
        }
    };
    long rows = 0;
    // Ends only on a batch that deletes nothing: 2500 rows with a batch of 1000 take four
    // executions, of 1000, 1000, 500 and 0 rows.
    do {
        txn.ExecuteSql(kDeleteBatch, ZEDB_Values{&m_id, &size}, &rows);
        if (rows > 0) {
            cancelled();
            zeut_wip_message(ZEAU_MSG_DELETING);
            zeob_checkpoint_commit();
        }
    } while (rows > 0);
    zeob_checkpoint_commit();
    // Last point where the user can cancel. The analysis row goes after the audit rows, so a
    // cancelled deletion still leaves it in place.
    cancelled();
    txn.DeleteIfExists(kDeleteAnalysis, ZEDB_Values{&m_id});
    zeob_checkpoint_commit();
    zeut_wip_message(ZEAU_MSG_DELETING_FINDINGS);
    ZEVD_Validate findings;
    findings.TuneSession(Id());
    findings.Delete();
    zeob_checkpoint_commit();
    txn.Commit();
}

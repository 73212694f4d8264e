// ZEJM_Journal: the journal entry's statements on ZE_JOURNAL.
#include "zejm_journal.h"

#include "zedb_txn.h"
#include "zedb_values.h"

namespace {

// Stores a journal entry as one or more ZE_JOURNAL rows and reads it back. Insert draws a new
// number from the sequence and cuts the text into numbered segments; Select finds the rows by that
// number and joins the pieces in segment order. The deletes go by tuning session or by object id
// instead, so one call can remove several entries.
const ZEDB_Statement kNextId("SELECT ZE_JOURNAL_SEQ.NEXTVAL FROM ZE_REP_CONTROL");
const ZEDB_Statement
    kInsert("INSERT INTO ZE_JOURNAL (ZE_JOURNAL,ZE_ID,ZE_REASON,ZE_SEGMENTS,ZE_SEGMENT_NUM,ZE_DATA,ZE_ENTRY_TIME,"
            "ZE_TUNE)VALUES (:1,:2,:3,:4,:5,:6,SYSDATE,:7)");
const ZEDB_Statement
    kSelect("SELECT ZE_TUNE,ZE_ID,ZE_REASON,ZE_SEGMENT_NUM,ZE_DATA FROM ZE_JOURNAL WHERE ZE_JOURNAL = :1 ORDER BY "
            "ZE_SEGMENT_NUM");
const ZEDB_Statement kDeleteBySession("DELETE FROM ZE_JOURNAL WHERE ZE_TUNE = :1");
const ZEDB_Statement kDeleteByObject("DELETE FROM ZE_JOURNAL WHERE ZE_ID = :1");

void DeleteWhere(const ZEDB_Statement& sql, ZEVA_Int* key)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(sql, ZEDB_Values{key});
    txn.Commit();
}

}  // namespace

ZEJM_Journal::ZEJM_Journal() : m_entryTime(std::time(nullptr)) { }

// A copy gets the current time as its entry time, whereas assignment leaves the target's own time
// as it was.
ZEJM_Journal::ZEJM_Journal(const ZEJM_Journal& other)
    : m_journal(other.m_journal), m_tune(other.m_tune), m_id(other.m_id), m_reason(other.m_reason),
      m_data(other.m_data), m_entryTime(std::time(nullptr))
{ }

ZEJM_Journal& ZEJM_Journal::operator=(const ZEJM_Journal& other)
{
    if (this != &other) {
        m_journal = other.m_journal;
        m_tune = other.m_tune;
        m_id = other.m_id;
        m_reason = other.m_reason;
        m_data.Copy(other.m_data);
    }
    return *this;
}

ZEDT_Date& ZEJM_Journal::Entry_time(ZEDT_Date& out) const
{
    out = m_entryTime;
    return out;
}

ZEDT_Date& ZEJM_Journal::Entry_time(const ZEDT_Date& in, ZEDT_Date& out)
{
    m_entryTime = in;
    return Entry_time(out);
}

ZEDT_Date& ZEJM_Journal::Entry_time(const ZEST_String& in, ZEDT_Date& out)
{
    m_entryTime.Set(in);
    return Entry_time(out);
}

void ZEJM_Journal::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Select(kNextId, nullptr, ZEDB_Values{&m_journal});
    const long n = static_cast<long>(m_data.CharCount());
    // Rounds up: exactly two full segments give 2, and one more character gives 3.
    ZEVA_Int segments(static_cast<int32_t>(n / ZEJM_K_SEGMENT + (n % ZEJM_K_SEGMENT ? 1 : 0)));
    ZEVA_Int number(1);
    ZEST_String piece;
    // The list holds addresses in placeholder order, so changing piece and number between
    // executions is enough to bind the next segment.
    ZEDB_Values binds{&m_journal, &m_id, &m_reason, &segments, &number, &piece, &m_tune};
    // An empty text still gets one row, with segment count 0 and number 1; without it Select would
    // find nothing of the entry.
    if (n == 0) {
        txn.ExecuteSql(kInsert, binds);
    } else {
        for (long at = 0; at < n; at += ZEJM_K_SEGMENT) {
            piece = m_data.Mid(static_cast<int>(at), static_cast<int>(ZEJM_K_SEGMENT));
            txn.ExecuteSql(kInsert, binds);
            number.Set(number.Int() + 1);
        }
    }
    txn.Commit();
}

void ZEJM_Journal::Select()
{
    ZEVA_Int tune(m_tune), id(m_id), reason(m_reason), number(0);
    ZEST_String piece;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&m_journal};
    ZEDB_Values results{&tune, &id, &reason, &number, &piece};
    txn.OpenStream(kSelect, binds, results);
    // Cleared because the pieces are appended. If no row matches, the text ends up empty while
    // session, id and reason keep their values.
    m_data = "";
    while (txn.Select() == ZEDB_K_ROW) {
        m_tune = tune;
        m_id = id;
        m_reason = reason;
        if (!piece.IsMissing())  // the empty text of an empty entry reads as NULL
            m_data += piece;
        piece = "";
    }
    txn.CloseStream();
    txn.Commit();
}

void ZEJM_Journal::Delete()
{
    DeleteWhere(kDeleteBySession, &m_tune);
}

void ZEJM_Journal::DeleteByObject()
{
    DeleteWhere(kDeleteByObject, &m_id);
}

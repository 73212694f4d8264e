// ZEJM_Journal: one journal entry, a free text of any length attached to one
// repository object of a tuning session with a reason code, stored in
// ZE_JOURNAL as numbered segments of at most 1024 characters (never cut
// inside a character). Written and read by the rule package library during
// an analysis; the index objects remove the journal of an index with
// DeleteByObject.
//
// Each operation runs in a transaction object of its own on the repository
// connection; the writes commit (which counts only inside a caller's
// transaction).
#pragma once

#include "zedt_date.h"
#include "zest_string.h"
#include "zeva_int.h"

// Characters of one journal segment.
constexpr long ZEJM_K_SEGMENT = 1024;

class ZEJM_Journal {
public:
    // Journal, Tune, Id, Reason 0; Data empty; Entry_time now.
    ZEJM_Journal();
    // Copy Journal, Tune, Id, Reason and Data; the copy's Entry_time is the
    // time of its construction, assignment keeps the target's.
    ZEJM_Journal(const ZEJM_Journal& other);
    ZEJM_Journal& operator=(const ZEJM_Journal& other);

    long Journal() const { return m_journal.Int(); }
    long Journal(long v) { return Store(m_journal, v); }
    ZEVA_Int* AddrJournal() { return &m_journal; }
    long Tune() const { return m_tune.Int(); }
    long Tune(long v) { return Store(m_tune, v); }
    ZEVA_Int* AddrTune() { return &m_tune; }
    long Id() const { return m_id.Int(); }
    long Id(long v) { return Store(m_id, v); }
    ZEVA_Int* AddrId() { return &m_id; }
    long Reason() const { return m_reason.Int(); }
    long Reason(long v) { return Store(m_reason, v); }
    ZEVA_Int* AddrReason() { return &m_reason; }
    const ZEST_String& Data() const { return m_data; }
    const ZEST_String& Data(const ZEST_String& text) { return m_data.Copy(text); }
    const ZEST_String& Append_data(const ZEST_String& text) { return m_data.Concatenate(text); }
    // The stored time into out; the forms with an input store it first
    // (a text through the date's text setter). Each returns out.
    ZEDT_Date& Entry_time(ZEDT_Date& out) const;
    ZEDT_Date& Entry_time(const ZEDT_Date& in, ZEDT_Date& out);
    ZEDT_Date& Entry_time(const ZEST_String& in, ZEDT_Date& out);
    ZEDT_Date* AddrEntry_time() { return &m_entryTime; }

    // Stores the entry under a new id from ZE_JOURNAL_SEQ (into Journal):
    // the text in segments of 1024 characters, one empty segment (count 0)
    // for an empty text; all or nothing.
    void Insert();
    // Reads entry Journal: Tune, Id, Reason and the joined text. No rows:
    // Data empty, the rest unchanged.
    void Select();
    // Every entry of session Tune / of object Id (none: no error).
    void Delete();
    void DeleteByObject();
    void Purge() { Delete(); }

private:
    static long Store(ZEVA_Int& field, long v)
    {
        field.Set(static_cast<int32_t>(v));
        return field.Int();
    }

    ZEVA_Int m_journal{0};
    ZEVA_Int m_tune{0};
    ZEVA_Int m_id{0};
    ZEVA_Int m_reason{0};
    ZEST_String m_data;
    ZEDT_Date m_entryTime;
};

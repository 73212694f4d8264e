// The commit of an index design that the analysis recorded (ZEID_Index::
// Commit_indexes) and the lighter settling of the work in progress
// (ZEID_Index::Commit_wip), over every index of one database.
#include <string>
#include <vector>

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zejm_journal.h"
#include "zesc_msgids.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

namespace {

// The work-in-progress flag of an index the wip step made (the bit the
// index flags otherwise call ZEID_K_RENAME).
constexpr long kFlagWipCreate = 0x80;

ZEST_String Decimal(long n)
{
    return ZEST_String(std::to_string(n).c_str());
}

// The frame both walks share: the start message, the database's indexes
// listed first, a commit of the repository every commit_interval indexes
// (before the index that reaches it), progress every work_in_progress_
// interval indexes and once more at the end, each index read and treated.
template <class Treat>
void Walk(long database, long start, long progress, Treat&& treat)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    const ZEST_String none("");
    zeut_wip_message(start, none, none, none, none, none);
    ZEOB_IntervalCommit commits;
    const long show_every = zeob_progress_interval();
    ZEVA_Int id(static_cast<int32_t>(database));
    ZEVA_Int count(0);
    txn.Select(ZEST_String("SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_DATABASE = :1"), ZEDB_Values{&id},
               ZEDB_Values{&count});
    std::vector<long> ids;
    {
        ZEVA_Int index;
        ZEDB_Values binds{&id};
        ZEDB_Values results{&index};
        txn.OpenStream(ZEST_String("SELECT ZE_INDEX FROM ZE_INDEX WHERE ZE_DATABASE = :1"), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            ids.push_back(index.Int());
        txn.CloseStream();
    }
    long n = 0;
    for (long index : ids) {
        ++n;
        commits.Before();
        if (n % show_every == 0)
            zeut_wip_message(progress, Decimal(n), Decimal(count.Int()), none, none, none);
        ZEID_Index working;
        working.Id(index);
        working.Select();
        treat(working);
    }
    txn.Commit();
    if (n % show_every != 0)
        zeut_wip_message(progress, Decimal(n), Decimal(count.Int()), none, none, none);
}

// Deletes the index as a target index, its segment row with it.
void Delete_with_segment(const ZEID_Index& index, long flag)
{
    ZEID_CvnIndex target;
    target.Id(index.Id());
    target.Delete(flag);
}

}  // namespace

void ZEID_Index::Commit_indexes(long accept, long keep)
{
    Walk(Database(), ZESC_MSG_COMMIT_INDEXES, ZESC_MSG_COMMIT_INDEXES_AT, [&](ZEID_Index& index) {
        long status = ZEOB_K_STATUS_COMMITTED | (index.Status() & ZEOB_K_STATUS_INVALID);
        bool rewrite = false;
        if (index.Flag_is_set(ZEID_K_DROPPED)) {
            Delete_with_segment(index, 1);
            return;
        }
        // An index marked to be dropped: kept as dropped only when committed
        // before and the caller keeps such indexes.
        if (index.Status_is_set(ZEOB_K_STATUS_MARKED)) {
            if (index.Status_is_set(ZEOB_K_STATUS_COMMITTED) && keep != 0) {
                status |= ZEOB_K_STATUS_MARKED;
                rewrite = true;
            } else {
                Delete_with_segment(index, 0);
                return;
            }
        }
        if (index.Flag_is_set(ZEID_K_PROPOSED)) {
            if (accept == 0) {
                Delete_with_segment(index, 0);
                return;
            }
            index.Flags(index.Flags() & ~ZEID_K_PROPOSED);
            index.Hidden(0);
            rewrite = true;
        }
        index.Status(status);
        if (rewrite) {
            index.Mod(ZEID_K_MOD_KEEP_COLUMNS);
            index.Update();
            // The rewrite validates the index; the mark that asks for a
            // validation stays as the index had it.
            index.Status(status);
        }
        index.UpdateStatus();
        ZEJM_Journal journal;
        journal.Id(index.Id());
        journal.DeleteByObject();
    });
}

void ZEID_Index::Commit_wip()
{
    Walk(Database(), ZESC_MSG_COMMIT_WIP, ZESC_MSG_COMMIT_WIP_AT, [&](ZEID_Index& index) {
        long status = index.Status();
        if (status & ZEOB_K_STATUS_NEW)
            status &= index.Flag_is_set(kFlagWipCreate) ? ~ZEOB_K_STATUS_NEW : ~0x10L;
        if (index.Flag_is_set(ZEID_K_DROPPED)) {
            Delete_with_segment(index, 0);
            return;
        }
        index.Status(status);
        index.UpdateStatus();
    });
}

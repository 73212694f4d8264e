// Collection of instance statistics from the target: the single sample, the
// sample of a duration collection (begin row, difference row), the 29
// queries on the target's dynamic views and the sort-segment rows.
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cvn_call.h"
#include "zedb_values.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zemm_message.h"
#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zess_stats_columns.h"
#include "zeut_workbench.h"

namespace {

// The largest figure a decimal number holds: a statistic the target counts
// beyond it is kept at it.
const ZEST_String kLargestFigure("9.9999999999999999999999999999999999999E+125");

// What a query reads, for a warning: the statistic a V$SYSSTAT query names,
// else its select list.
ZEST_String Statistic_of(const std::string& sql)
{
    const std::size_t name = sql.find(" WHERE NAME = '");
    if (sql.find("V$SYSSTAT") != std::string::npos && name != std::string::npos) {
        const std::size_t from = name + 15;
        return ZEST_String(sql.substr(from, sql.find('\'', from) - from).c_str());
    }
    const std::size_t end = sql.find(" FROM ");
    return ZEST_String(sql.substr(7, end == std::string::npos ? std::string::npos : end - 7).c_str());
}

// The select of a query whose figure passes what a decimal number holds
// (1E+126 or more), run again with its values read as texts: each value
// takes its text, and one that no number holds is kept at the largest
// figure with warning 7852 naming the statistic and the figure the target
// gave. Whether a row was found.
bool Select_bounded(ZEDB_ReadOnlyTxn& txn, const std::string& sql, ZEDB_Values& values)
{
    const int32_t count = values.List().Count();
    std::vector<ZEST_String> texts(static_cast<std::size_t>(count));
    ZEDB_Values read({});
    for (ZEST_String& text : texts)
        read.Add(&text);
    if (txn.Select(ZECO_TargetSession::Statement(sql), nullptr, read) != ZEDB_K_ROW)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* value = static_cast<ZEVABaseType*>(values.List()[i]);
        const ZEST_String& text = texts[static_cast<std::size_t>(i)];
        if (text.IsMissing() != 0) {
            value->SetMissing();
            continue;
        }
        ZEMM_OptionalScope scope;
        try {
            value->Set(text, nullptr);
        } catch (const ZEEX_NumberOverflow& e) {
            scope.DropFailure(e);
            value->Set(kLargestFigure, nullptr);
            zemm_signal(ZESS_MSG_STATISTIC_BOUND, Statistic_of(sql), text, kLargestFigure);
        }
    }
    return true;
}

// One query of a sample: a select into the values; no row sets
// them missing. An optional query that fails costs only its values: the
// messages of the failure are dropped and those pending before are kept.
// A figure beyond what a decimal number holds is kept at the largest one
// with a warning naming the statistic (Select_bounded).
void Query(ZEDB_ReadOnlyTxn& txn, const std::string& sql, std::initializer_list<ZEEL_Element*> list, bool optional)
{
    ZEDB_Values values(list);
    zeut_refresh();
    auto missing = [&] {
        for (int32_t i = 0; i < values.List().Count(); ++i)
            static_cast<ZEVABaseType*>(values.List()[i])->SetMissing();
    };
    auto select = [&] {
        bool found = false;
        {
            ZEMM_OptionalScope scope;
            try {
                found = txn.Select(ZECO_TargetSession::Statement(sql), nullptr, values) == ZEDB_K_ROW;
            } catch (const ZEEX_NumberOverflow& e) {
                scope.DropFailure(e);
                found = Select_bounded(txn, sql, values);
            }
        }
        if (!found)
            missing();
    };
    if (!optional) {
        select();
        return;
    }
    ZEMM_OptionalScope scope;
    try {
        select();
    } catch (const ZEEX_DatabaseException&) {
        scope.DropFailure();
        missing();
    }
}

std::string SysStat(const char* name)
{
    return "SELECT VALUE FROM " + ZECO_TargetSession::TargetView("V$SYSSTAT") + " WHERE NAME = '" + name + "'";
}

}  // namespace

void ZEOB_InstanceStats::CollectByInstance()
{
    zeut_wip_message(ZESS_MSG_STATS_COLLECT);
    if (InstanceStatSamples() < 2)
        CollectSingle();
    else
        CollectDuration();
}

void ZEOB_InstanceStats::CollectSample(long instance, long database, long mode, long interval)
{
    ZEOB_InstanceStats stats;
    stats.Instance(instance);
    stats.Database(database);
    stats.InstanceStatSamples(mode);
    stats.CollectInterval(interval);
    stats.InstanceStatInterval(interval);
    stats.CollectByInstance();
}

void ZEOB_InstanceStats::CollectSingle()
{
    ZEOB_InstanceStats s;
    ZEOB_InstanceSort sort;
    s.Instance(Instance());
    s.Database(Database());
    FillStats(s);
    CalcRatios(s);
    // Cumulative values mean nothing in a single sample; the ratios made of
    // them stay.
    for (BigField f : kCounters)
        zess_big(s.m_big[f], -999);
    InsertStats(s);
    sort.Instance(Instance());
    sort.Database(Database());
    sort.CollectSort();
}

void ZEOB_InstanceStats::CollectDuration()
{
    ZEOB_InstanceSort sort;
    ZEOB_InstanceStats begin;
    ZEOB_InstanceStats current;
    current.Instance(Instance());
    current.Database(Database());
    begin.Instance(Instance());
    const long found = SelectBstat(begin);
    FillStats(current);
    // The raw sample becomes the next begin row before it is differenced.
    InsertBstat(current);
    if (found == ZEDB_K_ROW)
        InsertStats(begin, current);
    sort.Instance(Instance());
    sort.Database(Database());
    sort.CollectSort();
    if (InstanceStatSamples() == 999)
        DeleteBstat(current);
}

void ZEOB_InstanceStats::FillStats(ZEOB_InstanceStats& s)
{
    ZEDB_ReadOnlyTargetTxn txn;
    // The sample's queries read one state of the target: its figures belong
    // together, and the target is read once instead of once per query.
    CVN_SnapshotScope snapshot(txn.Connection().Lda());
    const std::string date = std::string("TO_CHAR(SYSDATE,'") + ZESS_DATE_MASK + "')";
    // 1: the sample's date and the average size of the cached objects.
    zeut_refresh();
    {
        ZEVAFloat avg(-999.0);
        txn.Select(ZECO_TargetSession::Statement("SELECT " + date + ",AVG(SHARABLE_MEM) FROM " +
                                                 ZECO_TargetSession::TargetView("V$DB_OBJECT_CACHE")),
                   nullptr, ZEDB_Values{s.AddrCollectDate(), &avg});
        s.AvgSqlRequestSize(avg.Float());
    }
    Query(txn,
          "SELECT MAX(SEGMENT_SIZE), AVG(SEGMENT_SIZE), STDDEV(SEGMENT_SIZE) FROM " +
              ZECO_TargetSession::TargetView("SYS.V$ZEPOOLSEGS"),
          {s.AddrMaxPoolSegmentSize(), s.AddrAvgPoolSegmentSize(), s.AddrSdPoolSegmentSize()}, true);
    Query(txn,
          "SELECT VALUE FROM " + ZECO_TargetSession::TargetView("V$INSTANCE") + " WHERE KEY = 'STARTUP TIME - JULIAN'",
          {s.AddrInstanceStartTime()}, true);
    Query(txn,
          "SELECT MAX(VALUE) FROM " + ZECO_TargetSession::TargetView("V$SESSTAT") + " S, " +
              ZECO_TargetSession::TargetView("V$STATNAME") +
              " N  WHERE S.STATISTIC# = N.STATISTIC#  AND N.NAME = 'opened cursors current'",
          {s.AddrMaxOpenCursors()}, false);
    Query(txn, SysStat("table scan blocks gotten"), {s.AddrTableScanBlocks()}, false);
    Query(txn, SysStat("table scan rows gotten"), {s.AddrTableScanRows()}, false);
    Query(txn, SysStat("table fetch by rowid"), {s.AddrTableFetchRowid()}, false);
    Query(txn, SysStat("table scans (long tables)"), {s.AddrLongTableScans()}, false);
    Query(txn, SysStat("table scans (short tables)"), {s.AddrShortTableScans()}, false);
    Query(txn, "SELECT SUM(PINS), SUM(RELOADS) FROM " + ZECO_TargetSession::TargetView("V$LIBRARYCACHE"),
          {s.AddrSharedPoolRequests(), s.AddrSharedPoolReloads()}, false);
    {
        // 11: the reserved list; a failure costs its first seven values.
        ZEDB_Values first{s.AddrSharedPoolAllocFail(),  s.AddrSharedPoolAllocFailSize(), s.AddrReservedListRequests(),
                          s.AddrReservedListMiss(),     s.AddrReservedListLastMiss(),    s.AddrReservedListMaxFree(),
                          s.AddrReservedListUsedCount()};
        ZEDB_Values all{s.AddrSharedPoolAllocFail(),   s.AddrSharedPoolAllocFailSize(), s.AddrReservedListRequests(),
                        s.AddrReservedListMiss(),      s.AddrReservedListLastMiss(),    s.AddrReservedListMaxFree(),
                        s.AddrReservedListUsedCount(), s.AddrReservedListFreeSpace(),   s.AddrReservedListUsedSpace()};
        const std::string sql = "SELECT REQUEST_FAILURES, LAST_FAILURE_SIZE, REQUESTS, REQUEST_MISSES, LAST_MISS_SIZE, "
                                "MAX_FREE_SIZE, USED_COUNT, FREE_SPACE, USED_SPACE FROM " +
            ZECO_TargetSession::TargetView("V$SHARED_POOL_RESERVED");
        zeut_refresh();
        {
            ZEMM_OptionalScope scope;
            try {
                if (txn.Select(ZECO_TargetSession::Statement(sql), nullptr, all) != ZEDB_K_ROW)
                    for (int32_t i = 0; i < first.List().Count(); ++i)
                        static_cast<ZEVABaseType*>(first.List()[i])->SetMissing();
            } catch (const ZEEX_DatabaseException&) {
                scope.DropFailure();
                for (int32_t i = 0; i < first.List().Count(); ++i)
                    static_cast<ZEVABaseType*>(first.List()[i])->SetMissing();
            }
        }
        // No reserved list at all: its figures mean nothing.
        if (s.ReservedListFreeSpace() == 0 && s.ReservedListUsedSpace() == 0) {
            s.ReservedListRequests(-999);
            s.ReservedListMiss(-999);
            s.ReservedListLastMiss(-999);
            s.ReservedListMaxFree(-999);
            s.ReservedListUsedCount(-999);
        }
    }
    Query(txn, "SELECT SESSIONS_CURRENT, SESSIONS_HIGHWATER FROM " + ZECO_TargetSession::TargetView("V$LICENSE"),
          {s.AddrConcurrentUsers(), s.AddrMaxConcurrentUsers()}, false);
    Query(txn, SysStat("physical reads"), {s.AddrPhysicalReads()}, false);
    Query(txn, SysStat("db block gets"), {s.AddrDbBlockGets()}, false);
    Query(txn, SysStat("consistent gets"), {s.AddrConsistentGets()}, false);
    Query(txn, "SELECT COUNT(*) FROM " + ZECO_TargetSession::TargetView("V$SHARED_SERVER"), {s.AddrMtsEnabled()},
          false);
    if (s.MtsEnabled() > 0)
        s.MtsEnabled(1);
    Query(txn, SysStat("redo buffer allocation retries"), {s.AddrRedoLogAllocFail()}, false);
    Query(txn, SysStat("sorts (memory)"), {s.AddrMemorySorts()}, false);
    Query(txn, SysStat("sorts (disk)"), {s.AddrDiskSorts()}, false);
    Query(txn, SysStat("redo entries"), {s.AddrRedoLogRequests()}, false);
    Query(txn, SysStat("summed dirty queue length"), {s.AddrDirtyQueueLength()}, false);
    Query(txn, SysStat("write requests"), {s.AddrWriteRequests()}, false);
    Query(txn,
          "SELECT COUNT(*) FROM " + ZECO_TargetSession::TargetView("V$SESSION") +
              " WHERE STATUS = 'ACTIVE' AND COMMAND > 0",
          {s.AddrConcurrentRequests()}, false);
    Query(txn, "SELECT SUM(BYTES) FROM " + ZECO_TargetSession::TargetView("V$SGASTAT"), {s.AddrTotalSgaSize()}, false);
    Query(txn,
          "SELECT SUM(BYTES) FROM " + ZECO_TargetSession::TargetView("V$SGASTAT") +
              " WHERE NAME LIKE 'kxfp%'  AND NAME NOT LIKE '%stats'",
          {s.AddrPqMessageMemory()}, false);
    Query(txn, "SELECT HIT_RATIO FROM " + ZECO_TargetSession::TargetView("V$SYSTEM_CURSOR_CACHE") + " WHERE OPENS > 0",
          {s.AddrCursorCacheHitRatio()}, false);
    if (s.CursorCacheHitRatio() != -999.0)
        s.CursorCacheHitRatio(s.CursorCacheHitRatio() * 100.0);
    Query(txn,
          "SELECT TOTAL_WAITS FROM " + ZECO_TargetSession::TargetView("V$SYSTEM_EVENT") +
              " WHERE EVENT = 'free buffer waits'",
          {s.AddrFreeBufferWaits()}, false);
    Query(txn,
          "SELECT VALUE FROM " + ZECO_TargetSession::TargetView("V$PQ_SYSSTAT") + " WHERE STATISTIC = 'Servers Busy'",
          {s.AddrPqoServersBusy()}, true);
    Query(txn,
          "SELECT MAX(L.BYTES) FROM " + ZECO_TargetSession::TargetView("V$LOG") + " L, " +
              ZECO_TargetSession::TargetView("V$LOGFILE") +
              " L1 WHERE L.GROUP# = L1.GROUP# AND L.STATUS NOT IN ('DELETED', 'INVALID', 'STALE')",
          {s.AddrMaxTxnLogBufferSize()}, false);
    txn.Commit();
}

void ZEOB_InstanceSort::CollectSort()
{
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEDB_ReadOnlyTargetTxn target;
    const std::string sql = std::string("SELECT TO_CHAR(SYSDATE,'") + ZESS_DATE_MASK +
        "'), TABLESPACE_NAME, EXTENT_SIZE, CURRENT_USERS, TOTAL_EXTENTS, TOTAL_BLOCKS, USED_EXTENTS, USED_BLOCKS, "
        "FREE_EXTENTS, FREE_BLOCKS, EXTENT_HITS, FREE_REQUESTS, ADDED_EXTENTS, FREED_EXTENTS, MAX_SIZE, MAX_BLOCKS, "
        "MAX_USED_SIZE, MAX_USED_BLOCKS, MAX_SORT_SIZE, MAX_SORT_BLOCKS FROM " +
        ZECO_TargetSession::TargetView("V$SORT_SEGMENT");
    ZEDB_Values results{AddrCollectDate(),  AddrTablespaceName(), AddrExtentSize(),  AddrCurrentUsers(),
                        AddrTotalExtents(), AddrTotalBlocks(),    AddrUsedExtents(), AddrUsedBlocks(),
                        AddrFreeExtents(),  AddrFreeBlocks(),     AddrExtentHits(),  AddrFreeRequests(),
                        AddrAddedExtents(), AddrFreedExtents(),   AddrMaxSize(),     AddrMaxBlocks(),
                        AddrMaxUsedSize(),  AddrMaxUsedBlocks(),  AddrMaxSortSize(), AddrMaxSortBlocks()};
    bool open = true;
    {
        ZEMM_OptionalScope scope;
        try {
            target.OpenStream(ZECO_TargetSession::Statement(sql), nullptr, results);
        } catch (const ZEEX_DatabaseException&) {
            // A target without the view: no sort rows.
            scope.DropFailure();
            open = false;
        }
    }
    if (open) {
        while (true) {
            zeut_refresh();
            if (target.Select() != ZEDB_K_ROW)
                break;
            LoadSort();
        }
        target.CloseStream();
    }
    target.Commit();
    repository.Commit();
}

// The column lists of the statistics tables with the record value each
// column holds, in statement order: one place for the insert, select and
// update statements, the editing attributes, the report and the definition
// file of the statistics records. Private to the statistics sources.
#pragma once

#include <vector>

#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zeui_attribute.h"

namespace zess {

// Pairs column names with functions that reach the matching element of a record, so that a caller
// can walk a list instead of naming values one by one. Position carries meaning: the n-th entry
// belongs to the n-th column of its statement, after the date. The longer lists are joined from
// the value and ratio lists, so a column added to one of those shifts the positions after it in
// the lists built from it. Lists are built on their first call and then shared read-only.
template <class Row>
struct Column {
    const char* name;
    // A plain function pointer, which a lambda converts to only while it captures nothing. The
    // record is passed as non-const because the function returns a pointer to an element inside
    // it, through which a caller can read or store the value; the pointer is good only as long as
    // the record lives.
    ZEEL_Element* (*value)(Row&);
    long label = 0;  // attribute label message (0: none)
    long flags = 0;  // attribute flags
};

using StatsColumn = Column<ZEOB_InstanceStats>;

// Pastes n onto Addr, so ZESS_S(TotalSgaSize) becomes a lambda that returns s.AddrTotalSgaSize().
// A misspelt value fails to compile, but a name paired with another valid accessor does not.
#define ZESS_S(n) [](ZEOB_InstanceStats& s) -> ZEEL_Element* { return s.Addr##n(); }

// Columns 5 to 35 of ZE_INSTANCE_STATS (the values a begin row has too).
inline const std::vector<StatsColumn>& StatsValueColumns()
{
    // The 31 entries are columns 5 to 35, and their order is not alphabetical throughout: it
    // starts again at ZE_CONSISTENT_GETS, which is column 21. Sorting the list would move values
    // to other columns in the three lists built from it.
    static const std::vector<StatsColumn> c = {
        {"ZE_AVG_POOL_SEGMENT_SIZE", ZESS_S(AvgPoolSegmentSize)},
        {"ZE_AVG_SQL_REQUEST_SIZE", ZESS_S(AvgSqlRequestSize)},
        {"ZE_CONCURRENT_REQUESTS", ZESS_S(ConcurrentRequests)},
        {"ZE_CONCURRENT_USERS", ZESS_S(ConcurrentUsers)},
        {"ZE_MAX_CONCURRENT_USERS", ZESS_S(MaxConcurrentUsers)},
        {"ZE_MAX_OPEN_CURSORS", ZESS_S(MaxOpenCursors)},
        {"ZE_MAX_POOL_SEGMENT_SIZE", ZESS_S(MaxPoolSegmentSize)},
        {"ZE_MAX_TXN_LOG_BUFFER_SIZE", ZESS_S(MaxTxnLogBufferSize)},
        {"ZE_PQ_MESSAGE_MEMORY", ZESS_S(PqMessageMemory)},
        {"ZE_PQO_SERVERS_BUSY", ZESS_S(PqoServersBusy)},
        {"ZE_RESERVED_LIST_LAST_MISS", ZESS_S(ReservedListLastMiss)},
        {"ZE_RESERVED_LIST_MAX_FREE", ZESS_S(ReservedListMaxFree)},
        {"ZE_RESERVED_LIST_USED_COUNT", ZESS_S(ReservedListUsedCount)},
        {"ZE_SD_POOL_SEGMENT_SIZE", ZESS_S(SdPoolSegmentSize)},
        {"ZE_SHARED_POOL_ALLOC_FAIL_SIZE", ZESS_S(SharedPoolAllocFailSize)},
        {"ZE_TOTAL_SGA_SIZE", ZESS_S(TotalSgaSize)},
        {"ZE_CONSISTENT_GETS", ZESS_S(ConsistentGets)},
        {"ZE_DB_BLOCK_GETS", ZESS_S(DbBlockGets)},
        {"ZE_DIRTY_QUEUE_LENGTH", ZESS_S(DirtyQueueLength)},
        {"ZE_DISK_SORTS", ZESS_S(DiskSorts)},
        {"ZE_FREE_BUFFER_WAITS", ZESS_S(FreeBufferWaits)},
        {"ZE_LONG_TABLE_SCANS", ZESS_S(LongTableScans)},
        {"ZE_MEMORY_SORTS", ZESS_S(MemorySorts)},
        {"ZE_PHYSICAL_READS", ZESS_S(PhysicalReads)},
        {"ZE_SHARED_POOL_RELOADS", ZESS_S(SharedPoolReloads)},
        {"ZE_SHARED_POOL_REQUESTS", ZESS_S(SharedPoolRequests)},
        {"ZE_SHORT_TABLE_SCANS", ZESS_S(ShortTableScans)},
        {"ZE_TABLE_FETCH_ROWID", ZESS_S(TableFetchRowid)},
        {"ZE_TABLE_SCAN_BLOCKS", ZESS_S(TableScanBlocks)},
        {"ZE_TABLE_SCAN_ROWS", ZESS_S(TableScanRows)},
        {"ZE_WRITE_REQUESTS", ZESS_S(WriteRequests)},
    };
    return c;
}

// Columns 36 to 45: the ratios.
inline const std::vector<StatsColumn>& StatsRatioColumns()
{
    // Ten entries for columns 36 to 45. The first column's name and its accessor differ
    // (ZE_AVG_DIRTY_BUFFER_QUEUE_LEN, AvgBufferQueueLength), so an accessor cannot be derived from
    // a column name.
    static const std::vector<StatsColumn> c = {
        {"ZE_AVG_DIRTY_BUFFER_QUEUE_LEN", ZESS_S(AvgBufferQueueLength)},
        {"ZE_BLOCKS_PER_SCAN_RATIO", ZESS_S(BlocksPerScanRatio)},
        {"ZE_BUFFER_CACHE_HIT_RATIO", ZESS_S(BufferCacheHitRatio)},
        {"ZE_CURSOR_CACHE_HIT_RATIO", ZESS_S(CursorCacheHitRatio)},
        {"ZE_FREE_BUFFER_WAITS_RATIO", ZESS_S(FreeBufferWaitsRatio)},
        {"ZE_IN_MEMORY_SORT_RATIO", ZESS_S(InMemorySortRatio)},
        {"ZE_REDO_LOG_ALLOC_HIT_RATIO", ZESS_S(RedoLogAllocHitRatio)},
        {"ZE_RESERVED_LIST_HIT_RATIO", ZESS_S(ReservedListHitRatio)},
        {"ZE_SHARED_POOL_ALLOC_HIT_RATIO", ZESS_S(SharedPoolAllocHitRatio)},
        {"ZE_TABLE_SCAN_ROWS_RATIO", ZESS_S(TableScanRowsRatio)},
    };
    return c;
}

// Takes head by value, so the cached list passed as tail, or a copy of one passed as head, is
// never changed. The result keeps head's entries first, which the column positions rely on.
inline std::vector<StatsColumn> Concat(std::vector<StatsColumn> head, const std::vector<StatsColumn>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Columns 2 to 45 of ZE_INSTANCE_STATS (the date is column 1).
inline const std::vector<StatsColumn>& StatsRowColumns()
{
    // 3 + 31 + 10 = 44 entries, columns 2 to 45. Calling the other list functions here builds
    // their lists first, so no initialisation order between the lists has to be arranged.
    static const std::vector<StatsColumn> c = Concat(Concat({{"ZE_COLLECT_INTERVAL", ZESS_S(CollectInterval)},
                                                             {"ZE_INSTANCE", ZESS_S(Instance)},
                                                             {"ZE_DATABASE", ZESS_S(Database)}},
                                                            StatsValueColumns()),
                                                     StatsRatioColumns());
    return c;
}

// Column 2 and columns 5 to 45: what loading a sample reads.
inline const std::vector<StatsColumn>& StatsSelectColumns()
{
    // 1 + 31 + 10 = 42 entries. Instance and database are left out, so positions differ from
    // StatsRowColumns: the first value is the second entry here and the fourth there.
    static const std::vector<StatsColumn> c =
        Concat(Concat({{"ZE_COLLECT_INTERVAL", ZESS_S(CollectInterval)}}, StatsValueColumns()), StatsRatioColumns());
    return c;
}

// Columns 2 and 3 of ZE_INSTANCE_STATS_BEGIN, then columns 5 to 35 of
// ZE_INSTANCE_STATS (the date is column 1).
inline const std::vector<StatsColumn>& BeginColumns()
{
    // 2 + 31 = 33 entries. The ratios are not among them, and the instance's start time stands
    // where a sample row has its database.
    static const std::vector<StatsColumn> c =
        Concat({{"ZE_INSTANCE", ZESS_S(Instance)}, {"ZE_INSTANCE_START_TIME", ZESS_S(InstanceStartTime)}},
               StatsValueColumns());
    return c;
}

// The values an edited sample writes back, in statement order, with the
// label and flags of their editing attributes.
inline const std::vector<StatsColumn>& StatsEditColumns()
{
    // The two flag sets the entries choose between. All ten ratios take the second one, as do the
    // pool segment and reserved list values; user counts and the total size take the first.
    constexpr long kEdit = ZEUI_K_TYPED;
    constexpr long kEditMissing = ZEUI_K_TYPED | ZEUI_K_MISSING_7131;
    // These 26 entries are columns 5 to 20 and 36 to 45 in another order; the counters of columns
    // 21 to 35 are not edited. Labels run from 12099 to 12124 without a gap, but 12103 belongs to
    // the buffer cache ratio far down the list, so a label cannot be computed from a position.
    static const std::vector<StatsColumn> c = {
        {"ZE_PQ_MESSAGE_MEMORY", ZESS_S(PqMessageMemory), 12099, kEdit},
        {"ZE_CONCURRENT_REQUESTS", ZESS_S(ConcurrentRequests), 12100, kEdit},
        {"ZE_CONCURRENT_USERS", ZESS_S(ConcurrentUsers), 12101, kEdit},
        {"ZE_MAX_CONCURRENT_USERS", ZESS_S(MaxConcurrentUsers), 12102, kEdit},
        {"ZE_TOTAL_SGA_SIZE", ZESS_S(TotalSgaSize), 12104, kEdit},
        {"ZE_REDO_LOG_ALLOC_HIT_RATIO", ZESS_S(RedoLogAllocHitRatio), 12105, kEditMissing},
        {"ZE_IN_MEMORY_SORT_RATIO", ZESS_S(InMemorySortRatio), 12106, kEditMissing},
        {"ZE_SHARED_POOL_ALLOC_HIT_RATIO", ZESS_S(SharedPoolAllocHitRatio), 12107, kEditMissing},
        {"ZE_RESERVED_LIST_HIT_RATIO", ZESS_S(ReservedListHitRatio), 12108, kEditMissing},
        {"ZE_SHARED_POOL_ALLOC_FAIL_SIZE", ZESS_S(SharedPoolAllocFailSize), 12109, kEditMissing},
        {"ZE_MAX_POOL_SEGMENT_SIZE", ZESS_S(MaxPoolSegmentSize), 12110, kEditMissing},
        {"ZE_AVG_POOL_SEGMENT_SIZE", ZESS_S(AvgPoolSegmentSize), 12111, kEditMissing},
        {"ZE_SD_POOL_SEGMENT_SIZE", ZESS_S(SdPoolSegmentSize), 12112, kEditMissing},
        {"ZE_MAX_OPEN_CURSORS", ZESS_S(MaxOpenCursors), 12113, kEdit},
        {"ZE_CURSOR_CACHE_HIT_RATIO", ZESS_S(CursorCacheHitRatio), 12114, kEditMissing},
        {"ZE_AVG_SQL_REQUEST_SIZE", ZESS_S(AvgSqlRequestSize), 12115, kEditMissing},
        {"ZE_RESERVED_LIST_LAST_MISS", ZESS_S(ReservedListLastMiss), 12116, kEditMissing},
        {"ZE_RESERVED_LIST_MAX_FREE", ZESS_S(ReservedListMaxFree), 12117, kEditMissing},
        {"ZE_RESERVED_LIST_USED_COUNT", ZESS_S(ReservedListUsedCount), 12118, kEditMissing},
        {"ZE_MAX_TXN_LOG_BUFFER_SIZE", ZESS_S(MaxTxnLogBufferSize), 12119, kEdit},
        {"ZE_BUFFER_CACHE_HIT_RATIO", ZESS_S(BufferCacheHitRatio), 12103, kEditMissing},
        {"ZE_TABLE_SCAN_ROWS_RATIO", ZESS_S(TableScanRowsRatio), 12120, kEditMissing},
        {"ZE_BLOCKS_PER_SCAN_RATIO", ZESS_S(BlocksPerScanRatio), 12121, kEditMissing},
        {"ZE_FREE_BUFFER_WAITS_RATIO", ZESS_S(FreeBufferWaitsRatio), 12122, kEditMissing},
        {"ZE_AVG_DIRTY_BUFFER_QUEUE_LEN", ZESS_S(AvgBufferQueueLength), 12123, kEditMissing},
        {"ZE_PQO_SERVERS_BUSY", ZESS_S(PqoServersBusy), 12124, kEditMissing},
    };
    return c;
}

#undef ZESS_S

// The same construction for sort records. It needs its own macro because the record type is part
// of the function pointer's signature.
#define ZESS_T(n) [](ZEOB_InstanceSort& s) -> ZEEL_Element* { return s.Addr##n(); }

// Columns 2 to 22 of ZE_INSTANCE_SORT_STATS (the date is column 1).
inline const std::vector<Column<ZEOB_InstanceSort>>& SortColumns()
{
    // 21 entries for columns 2 to 22. Label and flags are omitted and so stay 0.
    static const std::vector<Column<ZEOB_InstanceSort>> c = {
        {"ZE_INSTANCE", ZESS_T(Instance)},
        {"ZE_DATABASE", ZESS_T(Database)},
        {"ZE_TABLESPACE_NAME", ZESS_T(TablespaceName)},
        {"ZE_EXTENT_SIZE", ZESS_T(ExtentSize)},
        {"ZE_CURRENT_USERS", ZESS_T(CurrentUsers)},
        {"ZE_TOTAL_EXTENTS", ZESS_T(TotalExtents)},
        {"ZE_TOTAL_BLOCKS", ZESS_T(TotalBlocks)},
        {"ZE_USED_EXTENTS", ZESS_T(UsedExtents)},
        {"ZE_USED_BLOCKS", ZESS_T(UsedBlocks)},
        {"ZE_FREE_EXTENTS", ZESS_T(FreeExtents)},
        {"ZE_FREE_BLOCKS", ZESS_T(FreeBlocks)},
        {"ZE_ADDED_EXTENTS", ZESS_T(AddedExtents)},
        {"ZE_FREED_EXTENTS", ZESS_T(FreedExtents)},
        {"ZE_EXTENT_HITS", ZESS_T(ExtentHits)},
        {"ZE_FREE_REQUESTS", ZESS_T(FreeRequests)},
        {"ZE_MAX_SIZE", ZESS_T(MaxSize)},
        {"ZE_MAX_BLOCKS", ZESS_T(MaxBlocks)},
        {"ZE_MAX_USED_SIZE", ZESS_T(MaxUsedSize)},
        {"ZE_MAX_USED_BLOCKS", ZESS_T(MaxUsedBlocks)},
        {"ZE_MAX_SORT_SIZE", ZESS_T(MaxSortSize)},
        {"ZE_MAX_SORT_BLOCKS", ZESS_T(MaxSortBlocks)},
    };
    return c;
}

#undef ZESS_T

}  // namespace zess

// ZEOB_InstanceStats (type 399): one sample of the target instance's dynamic
// performance views, with the ratios derived from it, and the object of
// that type under every instance; ZEOB_InstanceSort: one row of the target's
// sort-segment view of a sample.
//
// Storage: samples are rows of ZE_INSTANCE_STATS, the begin snapshot of a
// duration collection the one row of its instance in ZE_INSTANCE_STATS_BEGIN
// (written as an upsert: the tool and the duration collector zecoin may
// take a sample of the same instance at once), sort rows are rows of
// ZE_INSTANCE_SORT_STATS. Dates travel as full timestamps: texts
// "MM/DD/YYYY HH24:MI:SS" (a two-digit year is accepted on input and
// widened, see zess_full_date).
//
// Value kinds: identifiers and small counts are 32-bit integers; the
// cumulative counters and byte sizes are 64-bit (ZEVANumber, exact between
// program and repository) with -999 as their missing value; averages and
// ratios are doubles (-999.0 missing).
#pragma once

#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_number.h"

class ZEWR_Report_writer;

// clang-format off
// 32-bit integer fields of a statistics sample.
#define ZEOB_STATS_INTS(X) \
    X(Instance) \
    X(Database) \
    X(CollectInterval) \
    X(InstanceStartTime) \
    X(MtsEnabled) \
    X(ConcurrentRequests) \
    X(ConcurrentUsers) \
    X(MaxConcurrentUsers) \
    X(MaxOpenCursors) \
    X(PqoServersBusy) \
    X(ReservedListUsedCount) \
    X(InstanceStatSamples) \
    X(InstanceStatInterval)
// 64-bit fields: cumulative counters and byte sizes.
#define ZEOB_STATS_BIGS(X) \
    X(MaxTxnLogBufferSize) \
    X(MaxPoolSegmentSize) \
    X(PqMessageMemory) \
    X(PhysicalReads) \
    X(DbBlockGets) \
    X(ConsistentGets) \
    X(RedoLogAllocFail) \
    X(RedoLogRequests) \
    X(MemorySorts) \
    X(DiskSorts) \
    X(WriteRequests) \
    X(DirtyQueueLength) \
    X(FreeBufferWaits) \
    X(TableScanRows) \
    X(TableScanBlocks) \
    X(TableFetchRowid) \
    X(LongTableScans) \
    X(ShortTableScans) \
    X(ReservedListUsedSpace) \
    X(ReservedListFreeSpace) \
    X(ReservedListLastMiss) \
    X(ReservedListMaxFree) \
    X(ReservedListMiss) \
    X(ReservedListRequests) \
    X(SharedPoolRequests) \
    X(SharedPoolAllocFail) \
    X(SharedPoolAllocFailSize) \
    X(SharedPoolReloads) \
    X(TotalSgaSize)
// Floating fields: averages and the ratios.
#define ZEOB_STATS_FLOATS(X) \
    X(AvgSqlRequestSize) \
    X(AvgPoolSegmentSize) \
    X(AvgDegreeOfParallelism) \
    X(SdPoolSegmentSize) \
    X(BufferCacheHitRatio) \
    X(CursorCacheHitRatio) \
    X(RedoLogAllocHitRatio) \
    X(InMemorySortRatio) \
    X(SharedPoolAllocHitRatio) \
    X(ReservedListHitRatio) \
    X(TableScanRowsRatio) \
    X(BlocksPerScanRatio) \
    X(AvgBufferQueueLength) \
    X(FreeBufferWaitsRatio)
// clang-format on

// The date mask of every statistics and parameter date of the repository.
inline constexpr const char* ZESS_DATE_MASK = "MM/DD/YYYY HH24:MI:SS";

// A sample or parameter date as a full timestamp: "MM/DD/YY ..." gets a
// four-digit year (00-49 as 20xx, 50-99 as 19xx); any other text is
// returned unchanged.
ZEST_String zess_full_date(const ZEST_String& date);

// 64-bit value of a decimal number value (its text; -999 when missing or
// not a whole number).
long zess_big(const ZEVANumber& value);
// Stores v into the decimal number value; returns v.
long zess_big(ZEVANumber& value, long v);

// Reader, writer and Addr accessor of the text member m (ZEST_String).
#define ZEOB_TEXT_ACCESSORS(n, m)                                                                                      \
    const ZEST_String& n() const                                                                                       \
    {                                                                                                                  \
        return m;                                                                                                      \
    }                                                                                                                  \
    const ZEST_String& n(const ZEST_String& t)                                                                         \
    {                                                                                                                  \
        return m.Copy(t);                                                                                              \
    }                                                                                                                  \
    ZEST_String* Addr##n()                                                                                             \
    {                                                                                                                  \
        return &m;                                                                                                     \
    }
// Reader, writer and Addr accessor of the 64-bit field n, kept in m_big[k##n]
// (zess_big: -999 when missing).
#define ZEOB_BIG_ACCESSORS(n)                                                                                          \
    long n() const                                                                                                     \
    {                                                                                                                  \
        return zess_big(m_big[k##n]);                                                                                  \
    }                                                                                                                  \
    long n(long v)                                                                                                     \
    {                                                                                                                  \
        return zess_big(m_big[k##n], v);                                                                               \
    }                                                                                                                  \
    ZEVANumber* Addr##n()                                                                                              \
    {                                                                                                                  \
        return &m_big[k##n];                                                                                           \
    }

class ZEOB_InstanceStats : public ZEOB_Base {
public:
#define ZEOB_X(n) k##n,
    enum IntField { ZEOB_STATS_INTS(ZEOB_X) kIntCount };
    enum BigField { ZEOB_STATS_BIGS(ZEOB_X) kBigCount };
    enum FloatField { ZEOB_STATS_FLOATS(ZEOB_X) kFloatCount };
#undef ZEOB_X

    // Type 399, the kind's display name (cut to the name length), status
    // 0x1800, every value missing, CollectDate "-999"; the averages and the
    // ratios are shown with two decimals.
    ZEOB_InstanceStats();
    ZEOB_InstanceStats(const ZEOB_InstanceStats& other);
    ~ZEOB_InstanceStats() override;

    ZEOB_TEXT_ACCESSORS(CollectDate, m_collectDate)

    // Reader, writer and Addr accessor per field.
#define ZEOB_X(n)                                                                                                      \
    long n() const                                                                                                     \
    {                                                                                                                  \
        return m_int[k##n].Int();                                                                                      \
    }                                                                                                                  \
    long n(long v)                                                                                                     \
    {                                                                                                                  \
        return SetInt(m_int[k##n], v);                                                                                 \
    }                                                                                                                  \
    ZEVA_Int* Addr##n()                                                                                                \
    {                                                                                                                  \
        return &m_int[k##n];                                                                                           \
    }
    ZEOB_STATS_INTS(ZEOB_X)
#undef ZEOB_X
    ZEOB_STATS_BIGS(ZEOB_BIG_ACCESSORS)
#define ZEOB_X(n)                                                                                                      \
    double n() const                                                                                                   \
    {                                                                                                                  \
        return m_float[k##n].Float();                                                                                  \
    }                                                                                                                  \
    double n(double v)                                                                                                 \
    {                                                                                                                  \
        return SetFloat(m_float[k##n], v);                                                                             \
    }                                                                                                                  \
    double n(long v)                                                                                                   \
    {                                                                                                                  \
        return SetFloat(m_float[k##n], static_cast<double>(v));                                                        \
    }                                                                                                                  \
    ZEVAFloat* Addr##n()                                                                                               \
    {                                                                                                                  \
        return &m_float[k##n];                                                                                         \
    }
    ZEOB_STATS_FLOATS(ZEOB_X)
#undef ZEOB_X

    static long HasContainers()
    {
        return 0;
    }
    long Containers() override
    {
        return 0;
    }
    static long RulesCategories()
    {
        return 0;
    }

    // Parent := Instance, then the generic row (ZEOB_Base::Insert).
    void InsertBase();
    // The generic row of Id (Instance := its parent), then the newest
    // sample of the instance, if any.
    void SelectById();
    // Rewrites the editable values of the sample of Instance dated
    // CollectDate; the date stays. No such row (a sample never loaded has
    // none): message 12125 and ZEEX_Error 12125.
    void Update();
    void UpdateFromUI() override
    {
        Update();
    }
    // Header attributes, then the read-only date and the editable values.
    void AttributesOnEdit(long adding) override;

    // ---- Collection (the target connected, inside the caller's
    // repository transaction). One sample of Instance in the mode of
    // InstanceStatSamples: below 2 a single sample, 2 a sample of a duration
    // collection, 999 its last sample. The samples are taken into local
    // objects; this one keeps its values.
    void CollectByInstance();
    // CollectByInstance on a statistics object of its own: one sample of
    // instance (under database) in mode, both intervals `interval`.
    static void CollectSample(long instance, long database, long mode, long interval);

    // ---- Storage.
    // The object itself / s as a row of ZE_INSTANCE_STATS, then raises the
    // instance's recorded maximum of concurrent users and sets its shared
    // server flag from the sample.
    void InsertStats()
    {
        InsertStats(*this);
    }
    void InsertStats(ZEOB_InstanceStats& s);
    // The difference step: nothing when the instance restarted between the
    // two samples; else current becomes the difference row (CalcEstats,
    // ratios) and is stored.
    void InsertStats(ZEOB_InstanceStats& begin, ZEOB_InstanceStats& current);
    // current := the difference of current against begin, dated at begin
    // with this object's InstanceStatInterval.
    void CalcEstats(ZEOB_InstanceStats& begin, ZEOB_InstanceStats& current);
    // current - begin; -999 when either is -999 or negative or current is
    // below begin.
    static long StatDifference(long begin, long current);
    // The begin row of s's instance into s: ZEDB_K_ROW, or ZEDB_K_NO_ROW when none.
    long SelectBstat(ZEOB_InstanceStats& s);
    // s becomes the begin row of its instance (update or insert).
    void InsertBstat(ZEOB_InstanceStats& s);
    // Removes the begin row of s's instance, if any.
    void DeleteBstat(ZEOB_InstanceStats& s);

    // ---- Ratios (-999.0 for missing or negative inputs and zero divisors).
    static double CalcHitRatio01(long a, long b);
    static double CalcHitRatio02(long a, long b, long c);
    static double CalcRatio01(long a, long b);
    static double CalcRatio02(long a, long b, long c);
    static double CalcRatio03(long a, long b);
    static double CalcAvg01(long a, long b);
    // The nine derived ratios of s from its values.
    static void CalcRatios(ZEOB_InstanceStats& s);

    // ---- Files and reports.
    // The INSTANCE_STATISTICS statements of Instance, then its sort
    // statements (ZEOB_InstanceSort::Export).
    void Export(ZEWR_Report_writer& writer);
    using ZEOB_Base::Export;
    // The statistics section of the instance report.
    void InstanceStat_Report(ZEWR_Report_writer& writer);

    // The 15 counters that a difference row differences and a single
    // sample drops.
    static const BigField kCounters[15];

private:
    void CollectSingle();
    void CollectDuration();
    // Fills s from the target's views (29 queries in one read-only target
    // transaction).
    static void FillStats(ZEOB_InstanceStats& s);
    static long SetInt(ZEVA_Int& value, long v);
    static double SetFloat(ZEVAFloat& value, double v);

    ZEST_String m_collectDate;
    ZEVA_Int m_int[kIntCount];
    ZEVANumber m_big[kBigCount];
    ZEVAFloat m_float[kFloatCount];
};

// The value fields of a sort-segment row.
// clang-format off
#define ZEOB_SORT_BIGS(X) \
    X(ExtentSize) \
    X(CurrentUsers) \
    X(TotalExtents) \
    X(TotalBlocks) \
    X(UsedExtents) \
    X(UsedBlocks) \
    X(FreeExtents) \
    X(FreeBlocks) \
    X(AddedExtents) \
    X(FreedExtents) \
    X(ExtentHits) \
    X(FreeRequests) \
    X(MaxSize) \
    X(MaxBlocks) \
    X(MaxUsedSize) \
    X(MaxUsedBlocks) \
    X(MaxSortSize) \
    X(MaxSortBlocks)
// clang-format on

class ZEOB_InstanceSort : public ZEOB_Base {
public:
#define ZEOB_X(n) k##n,
    enum BigField { ZEOB_SORT_BIGS(ZEOB_X) kBigCount };
#undef ZEOB_X

    // Every number -999, both texts "-999".
    ZEOB_InstanceSort();
    ZEOB_InstanceSort(const ZEOB_InstanceSort& other);
    ~ZEOB_InstanceSort() override;

    ZEOB_TEXT_ACCESSORS(CollectDate, m_collectDate)
    ZEOB_TEXT_ACCESSORS(TablespaceName, m_tablespace)
    long Instance() const
    {
        return m_instance.Int();
    }
    long Instance(long v);
    ZEVA_Int* AddrInstance()
    {
        return &m_instance;
    }
    long Database() const
    {
        return m_database.Int();
    }
    long Database(long v);
    ZEVA_Int* AddrDatabase()
    {
        return &m_database;
    }
    ZEOB_SORT_BIGS(ZEOB_BIG_ACCESSORS)

    // One ZE_INSTANCE_SORT_STATS row per row of the target's sort-segment
    // view, with this object's Instance and Database. A target without the
    // view stores nothing and leaves no message of the failure pending.
    void CollectSort();
    // Stores the object's values as one row.
    void LoadSort();
    // The INSTANCE_SORT_STATISTICS statements of Instance.
    void Export(ZEWR_Report_writer& writer);
    using ZEOB_Base::Export;

private:
    void InsertSort();

    ZEST_String m_collectDate;
    ZEST_String m_tablespace;
    ZEVA_Int m_instance{-999};
    ZEVA_Int m_database{-999};
    ZEVANumber m_big[kBigCount];
};

#undef ZEOB_TEXT_ACCESSORS
#undef ZEOB_BIG_ACCESSORS

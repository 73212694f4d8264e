// ZEOB_InstanceStats and ZEOB_InstanceSort: the records, the statements on
// ZE_INSTANCE_STATS, ZE_INSTANCE_STATS_BEGIN and ZE_INSTANCE_SORT_STATS, the
// difference protocol of a duration collection and the ratio functions.
#include "zeob_instancestats.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zeui_attribute.h"
#include "zeut_utility.h"
#include "zess_stats_columns.h"

// ---------------------------------------------------------------------------
// Dates and 64-bit values

ZEST_String zess_full_date(const ZEST_String& date)
{
    // Widens a two-digit year, with 50 as the turning point: "03/04/07 10:00:00" becomes
    // "03/04/2007 10:00:00" and "03/04/97" becomes "03/04/1997". Other text, such as the marker
    // "-999", comes back unchanged.
    const std::string_view t = date.View();
    // "MM/DD/YY" followed by the end or a blank.
    auto digit = [&](std::size_t i) { return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); };
    // The size test comes first because the later tests index the text directly. Position 8 tells
    // the forms apart: in "03/04/2007" it holds a digit, so the year is not mistaken for 20 and
    // widened again.
    if (t.size() >= 8 && digit(0) && digit(1) && t[2] == '/' && digit(3) && digit(4) && t[5] == '/' && digit(6) &&
        digit(7) && (t.size() == 8 || t[8] == ' ')) {
        const int yy = (t[6] - '0') * 10 + (t[7] - '0');
        std::string out(t.substr(0, 6));
        out += yy < 50 ? "20" : "19";
        out += t.substr(6);
        return ZEST_String(out.c_str());
    }
    return date;
}

long zess_big(const ZEVANumber& value)
{
    // A whole number of up to 15 digits (every counter a sample reads) is
    // read from the number's bytes; the others (fractions, larger numbers)
    // are read from their text.
    constexpr long long kLimit = 1000000000000000LL;
    long long whole = 0;
    if (value.Number().Whole(&whole) && whole > -kLimit && whole < kLimit)
        return static_cast<long>(whole);
    ZEST_String text;
    value.String(text);
    const std::string s(text.View());
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // Text that is not a whole number to its very end counts as missing: "12.5" stops the
    // conversion at the point and gives -999.
    if (end == s.c_str() || *end != '\0')
        return -999;
    return static_cast<long>(v);
}

long zess_big(ZEVANumber& value, long v)
{
    // The number kept in place: no temporary numbers for the defaults and
    // figures within 32 bits.
    if (v >= INT32_MIN && v <= INT32_MAX)
        value.Set(static_cast<int32_t>(v));
    else
        value = ZEVANumber(ze_number_t(v));
    return v;
}

// ---------------------------------------------------------------------------
// Records

const ZEOB_InstanceStats::BigField ZEOB_InstanceStats::kCounters[15] = {
    kConsistentGets,  kDbBlockGets,     kDirtyQueueLength, kDiskSorts,         kFreeBufferWaits,
    kLongTableScans,  kMemorySorts,     kPhysicalReads,    kSharedPoolReloads, kSharedPoolRequests,
    kShortTableScans, kTableFetchRowid, kTableScanBlocks,  kTableScanRows,     kWriteRequests};

// Each figure starts as -999, the marker for a missing value. The difference and ratio functions
// reject negative input, so a figure that was not collected gives a missing result and not a wrong
// one.
ZEOB_InstanceStats::ZEOB_InstanceStats() : m_collectDate("-999")
{
    Type(ZE_K_OBJ_INSTANCE_STATS);
    Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_DATABASE);
    ZEST_String name;
    zeut_symbol(ZE_K_OBJ_INSTANCE_STATS, name);
    const std::string_view v = name.View();
    // The symbol is cut to the longest name the object accepts.
    Name(ZEST_String(std::string(v.substr(0, static_cast<std::size_t>(NameLength()))).c_str()));
    for (auto& i : m_int)
        i = ZEVA_Int(-999);
    for (auto& b : m_big)
        zess_big(b, -999);
    for (auto& f : m_float) {
        f = ZEVAFloat(-999.0);
        // Two decimals when shown.
        f.DataType(2 << ZEVA_K_PRECISION_SHIFT);
    }
}

ZEOB_InstanceStats::ZEOB_InstanceStats(const ZEOB_InstanceStats& other)
    : ZEOB_Base(other), m_collectDate(other.m_collectDate)
{
    for (int i = 0; i < kIntCount; ++i)
        m_int[i] = other.m_int[i];
    for (int i = 0; i < kBigCount; ++i)
        m_big[i] = other.m_big[i];
    for (int i = 0; i < kFloatCount; ++i) {
        m_float[i] = other.m_float[i];
        // The display type is copied separately after the value, so the copy shows the same
        // decimals whatever the assignment carries over.
        m_float[i].DataType(other.m_float[i].DataType());
    }
}

ZEOB_InstanceStats::~ZEOB_InstanceStats() = default;

long ZEOB_InstanceStats::SetInt(ZEVA_Int& value, long v)
{
    // The value is narrowed to 32 bits, and the result is what was stored, not the argument.
    value = ZEVA_Int(static_cast<int32_t>(v));
    return value.Int();
}

double ZEOB_InstanceStats::SetFloat(ZEVAFloat& value, double v)
{
    value.Set(v);
    return value.Float();
}

// The date and the tablespace use the marker as text, the figures as a number. Instance and
// database are not set here; they have setters of their own.
ZEOB_InstanceSort::ZEOB_InstanceSort() : m_collectDate("-999"), m_tablespace("-999")
{
    for (auto& b : m_big)
        zess_big(b, -999);
}

ZEOB_InstanceSort::ZEOB_InstanceSort(const ZEOB_InstanceSort& other)
    : ZEOB_Base(other), m_collectDate(other.m_collectDate), m_tablespace(other.m_tablespace),
      m_instance(other.m_instance), m_database(other.m_database)
{
    for (int i = 0; i < kBigCount; ++i)
        m_big[i] = other.m_big[i];
}

ZEOB_InstanceSort::~ZEOB_InstanceSort() = default;

long ZEOB_InstanceSort::Instance(long v)
{
    m_instance = ZEVA_Int(static_cast<int32_t>(v));
    return v;
}

long ZEOB_InstanceSort::Database(long v)
{
    m_database = ZEVA_Int(static_cast<int32_t>(v));
    return v;
}

// ---------------------------------------------------------------------------
// Statements

namespace {

using zess::StatsColumn;

// The separator goes only between parts: "a", "b" and "c" with ", " give "a, b, c", and an empty
// list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* sep)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

// DateIn(2) gives TO_DATE(:2, ...) with the common mask. Naming the mask keeps the conversion
// independent of the date format set for the database session.
std::string DateIn(int n)
{
    return "TO_DATE(:" + std::to_string(n) + ", '" + ZESS_DATE_MASK + "')";
}

// Uses the same mask as DateIn, so a date read as text can be bound again to find its row.
std::string DateOut(const char* column)
{
    return std::string("TO_CHAR(") + column + ", '" + ZESS_DATE_MASK + "')";
}

// "INSERT INTO table (date, columns...) VALUES (TO_DATE(:1), :2, ...)".
template <class Row>
std::string InsertSql(const char* table, const std::vector<zess::Column<Row>>& columns)
{
    // Names and marks grow in step, with the date first as :1. Column i therefore takes mark i +
    // 2, the first column :2 and the second :3. The caller has to bind the date and then the
    // values of the same column list.
    std::vector<std::string> names{"ZE_COLLECT_DATE"};
    std::vector<std::string> marks{DateIn(1)};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names.emplace_back(columns[i].name);
        marks.push_back(":" + std::to_string(i + 2));
    }
    return std::string("INSERT INTO ") + table + " (" + Join(names, ", ") + ") VALUES (" + Join(marks, ", ") + ")";
}

// "SELECT TO_CHAR(date), columns... FROM table WHERE ZE_INSTANCE = :1" with
// the tail appended.
template <class Row>
std::string SelectSql(const char* table, const std::vector<zess::Column<Row>>& columns, const char* tail)
{
    // The date leads the select list, so the caller's results must start with the date too. The
    // tail is joined directly after ":1" and has to begin with a blank.
    std::vector<std::string> names{DateOut("ZE_COLLECT_DATE")};
    for (const auto& c : columns)
        names.emplace_back(c.name);
    return "SELECT " + Join(names, ", ") + " FROM " + table + " WHERE ZE_INSTANCE = :1" + tail;
}

// Adds the row's own elements in the order of the column list, the order the statement builders
// use. They are passed by address: a fetch fills the row in place, and the row has to outlive the
// statement's use of the values.
template <class Row>
void AddValues(ZEDB_Values& values, Row& row, const std::vector<zess::Column<Row>>& columns)
{
    for (const auto& c : columns)
        values.Add(c.value(row));
}

}  // namespace

void ZEOB_InstanceStats::InsertBase()
{
    // The instance is stored as the object's parent, which is where SelectById reads it back from.
    Parent(Instance());
    ZEOB_Base::Insert();
}

// Stores one sample and brings the instance's own record up to date under a single commit.
void ZEOB_InstanceStats::InsertStats(ZEOB_InstanceStats& s)
{
    // The statements of a sample stay prepared on the repository connection
    // from one sample to the next.
    static const ZEDB_Statement insert(InsertSql("ZE_INSTANCE_STATS", zess::StatsRowColumns()).c_str());
    // Only raises the stored maximum: with 12 stored, a sample of 9 changes no row, while one of
    // 15 replaces it. Matching no row is a normal outcome, so the row count is not asked for.
    static const ZEDB_Statement users(
        "UPDATE ZE_OBJECT SET ZE_NUM_ATTR_07 = :1, ZE_MOD_DATE = SYSDATE WHERE ZE_ID = :2 "
        "AND ZE_TYPE = 200 AND (ZE_NUM_ATTR_07 IS NULL OR ZE_NUM_ATTR_07 < :1)");
    // The row is touched only when the flag differs, so an unchanged flag does not move the
    // modification date.
    static const ZEDB_Statement shared(
        "UPDATE ZE_OBJECT SET ZE_NUM_ATTR_11 = :1, ZE_MOD_DATE = SYSDATE WHERE ZE_ID = :2 "
        "AND ZE_TYPE = 200 AND (ZE_NUM_ATTR_11 IS NULL OR ZE_NUM_ATTR_11 <> :1)");
    // The widened date is a local copy, so the sample keeps its own text. The binds hold its
    // address, so it must live until the insert is done.
    ZEST_String date = zess_full_date(s.CollectDate());
    ZEDB_Values binds{&date};
    AddValues(binds, s, zess::StatsRowColumns());
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Insert(insert, binds);
    // The instance keeps the highest number of concurrent users seen and
    // whether shared servers run; the conditions are part of the statements,
    // so two processes storing samples at once cannot lower the maximum.
    ZEVA_Int instance(static_cast<int32_t>(s.Instance()));
    // A missing figure must not reach the statement: where the stored maximum is NULL, the
    // condition would let -999 in.
    if (s.MaxConcurrentUsers() != -999) {
        ZEVA_Int max(static_cast<int32_t>(s.MaxConcurrentUsers()));
        txn.ExecuteSql(users, ZEDB_Values{&max, &instance});
    }
    // The same guard matters more here, because the condition accepts any differing value and -999
    // would replace a known flag.
    if (s.MtsEnabled() != -999) {
        ZEVA_Int mts(static_cast<int32_t>(s.MtsEnabled()));
        txn.ExecuteSql(shared, ZEDB_Values{&mts, &instance});
    }
    txn.Commit();
}

void ZEOB_InstanceStats::SelectById()
{
    // The base record has to be loaded first: it supplies the parent, which becomes the instance
    // that the statistics are selected by.
    ZEOB_Base::SelectById();
    Instance(Parent());
    static const std::string sql =
        SelectSql("ZE_INSTANCE_STATS", zess::StatsSelectColumns(), " ORDER BY ZE_COLLECT_DATE DESC");
    ZEDB_Values binds{AddrInstance()};
    ZEDB_Values results{AddrCollectDate()};
    AddValues(results, *this, zess::StatsSelectColumns());
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    // The rows come newest first, so a single fetch takes the latest sample.
    txn.Select();
    txn.CloseStream();
    txn.Commit();
}

void ZEOB_InstanceStats::Update()
{
    // Marks :1 and :2 belong to the key, instance and date, so the edited columns are numbered
    // from :3. The binds below follow the same order.
    static const std::string sql = [] {
        std::vector<std::string> sets;
        int n = 3;
        for (const auto& c : zess::StatsEditColumns())
            sets.push_back(std::string(c.name) + " = :" + std::to_string(n++));
        return "UPDATE ZE_INSTANCE_STATS SET " + Join(sets, ", ") +
            " WHERE ZE_INSTANCE = :1 AND ZE_COLLECT_DATE = " + DateIn(2);
    }();
    // A sample never loaded has no date that could name its row.
    if (CollectDate().IsMissing() || CollectDate().IsEmpty())
        zeex_signal_throw(ZESS_MSG_STATS_NOT_FOUND, CollectDate());
    // The date is half of the row's key, so it gets the same widening as when InsertStats stored
    // it.
    ZEST_String date = zess_full_date(CollectDate());
    ZEDB_Values binds{AddrInstance(), &date};
    AddValues(binds, *this, zess::StatsEditColumns());
    ZEDB_ReadWriteRepositoryTxn txn;
    long rows = 0;
    txn.ExecuteSql(ZEST_String(sql.c_str()), binds, &rows);
    // An update that matches no row is no error to the database; only the count shows that the
    // sample is gone. The exception leaves before the commit.
    if (rows == 0)
        zeex_signal_throw(ZESS_MSG_STATS_NOT_FOUND, CollectDate());
    txn.Commit();
}

// Reads the begin sample of the instance set in s into s itself, overwriting its date and figures.
// The status of the select goes back to the caller.
long ZEOB_InstanceStats::SelectBstat(ZEOB_InstanceStats& s)
{
    static const ZEDB_Statement select(SelectSql("ZE_INSTANCE_STATS_BEGIN", zess::BeginColumns(), "").c_str());
    ZEDB_Values binds{s.AddrInstance()};
    ZEDB_Values results{s.AddrCollectDate()};
    // The select list names the instance too (it is the key, read back as
    // it is).
    AddValues(results, s, zess::BeginColumns());
    ZEDB_ReadOnlyRepositoryTxn txn;
    const long status = txn.Select(select, binds, results);
    txn.Commit();
    return status;
}

// Keeps one begin row for an instance: it tries to replace the row, inserts when there is none,
// and replaces again when the insert is refused.
void ZEOB_InstanceStats::InsertBstat(ZEOB_InstanceStats& s)
{
    static const ZEDB_Statement update([] {
        std::vector<std::string> sets{"ZE_COLLECT_DATE = " + DateIn(1)};
        // The columns are numbered from :2, and the condition uses :2 again as the instance. The
        // instance therefore has to stay the first entry of BeginColumns, or the update would look
        // for its row by another figure.
        int n = 2;
        for (const auto& c : zess::BeginColumns())
            sets.push_back(std::string(c.name) + " = :" + std::to_string(n++));
        return "UPDATE ZE_INSTANCE_STATS_BEGIN SET " + Join(sets, ", ") + " WHERE ZE_INSTANCE = :2";
    }()
                                           .c_str());
    static const ZEDB_Statement insert(InsertSql("ZE_INSTANCE_STATS_BEGIN", zess::BeginColumns()).c_str());
    ZEST_String date = zess_full_date(s.CollectDate());
    // One bind list serves both statements, because each takes the date as :1 and the columns from
    // :2 on.
    ZEDB_Values binds{&date};
    AddValues(binds, s, zess::BeginColumns());
    ZEDB_ReadWriteRepositoryTxn txn;
    long rows = 0;
    txn.ExecuteSql(update, binds, &rows);
    if (rows == 0) {
        // Another process may insert the row in between: the key then
        // refuses this insert, and its values are replaced instead.
        bool inserted = true;
        {
            ZEMM_OptionalScope scope;
            try {
                txn.Insert(insert, binds);
            } catch (const ZEEX_DatabaseException&) {
                // Any database failure of the insert ends up here, not just a duplicate key. The
                // second update decides what it meant.
                scope.DropFailure();
                inserted = false;
            }
        }
        if (!inserted) {
            // If a row was inserted in the meantime, this replaces its values. If there is still
            // no row, the insert failed for another reason and the exception below reports it.
            txn.ExecuteSql(update, binds, &rows);
            if (rows == 0)
                zeex_signal_throw<ZEEX_DatabaseException>(ZESS_MSG_STATS_NOT_FOUND, date);
        }
    }
    txn.Commit();
}

void ZEOB_InstanceStats::DeleteBstat(ZEOB_InstanceStats& s)
{
    // The date is not part of the condition, so whichever begin sample the instance has is
    // removed.
    static const ZEDB_Statement remove("DELETE FROM ZE_INSTANCE_STATS_BEGIN WHERE ZE_INSTANCE = :1");
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(remove, ZEDB_Values{s.AddrInstance()});
    txn.Commit();
}

// Turns two samples into one stored row. The order is fixed: the ratios are computed from the
// differences, and both must be in place before the insert. The current sample is changed on the
// way, so it holds differences afterwards and must not be passed through again.
void ZEOB_InstanceStats::InsertStats(ZEOB_InstanceStats& begin, ZEOB_InstanceStats& current)
{
    // A restart between the samples makes the counters incomparable.
    if (begin.InstanceStartTime() != current.InstanceStartTime())
        return;
    CalcEstats(begin, current);
    CalcRatios(current);
    InsertStats(current);
}

void ZEOB_InstanceStats::CalcEstats(ZEOB_InstanceStats& begin, ZEOB_InstanceStats& current)
{
    // The stored row is dated at the start of the duration, not at its end.
    current.CollectDate(begin.CollectDate());
    // The interval is the configured one; it is not worked out from the two dates.
    current.CollectInterval(InstanceStatInterval());
    // Values of an instant are the begin sample's.
    for (BigField f : {kMaxPoolSegmentSize, kMaxTxnLogBufferSize, kPqMessageMemory, kReservedListLastMiss,
                       kReservedListMaxFree, kSharedPoolAllocFailSize, kTotalSgaSize})
        current.m_big[f] = begin.m_big[f];
    for (IntField f : {kConcurrentRequests, kConcurrentUsers, kMaxConcurrentUsers, kMaxOpenCursors, kPqoServersBusy,
                       kReservedListUsedCount})
        current.m_int[f] = begin.m_int[f];
    for (FloatField f : {kAvgPoolSegmentSize, kAvgSqlRequestSize, kSdPoolSegmentSize})
        current.m_float[f] = begin.m_float[f];
    // Both samples are read before the difference overwrites the current counter. Fields in none
    // of these lists keep the current sample's value.
    for (BigField f : kCounters)
        zess_big(current.m_big[f], StatDifference(zess_big(begin.m_big[f]), zess_big(current.m_big[f])));
}

// From 100 to 130 gives 30, and equal counters give 0. A counter that went backwards, say from 130
// to 100, gives -999, as does a missing side, whose marker is negative.
long ZEOB_InstanceStats::StatDifference(long begin, long current)
{
    if (begin < 0 || current < 0 || current < begin)
        return -999;
    return current - begin;
}

// ---------------------------------------------------------------------------
// Ratios

double ZEOB_InstanceStats::CalcHitRatio01(long a, long b)
{
    // Takes a as the failures among b attempts: 5 of 200 give 97.5. With no attempts there is no
    // ratio, and the result is missing.
    if (a < 0 || b <= 0)
        return -999.0;
    return (1.0 - static_cast<double>(a) / static_cast<double>(b)) * 100.0;
}

double ZEOB_InstanceStats::CalcHitRatio02(long a, long b, long c)
{
    // The base is the sum of two counters: 50 against 300 + 700 gives 95. Each part is tested
    // alone, because a marker could hide in the sum: -999 + 1999 would pass as 1000. One part may
    // be zero, but not both.
    if (a < 0 || b < 0 || c < 0 || b + c == 0)
        return -999.0;
    return (1.0 - static_cast<double>(a) / static_cast<double>(b + c)) * 100.0;
}

double ZEOB_InstanceStats::CalcRatio01(long a, long b)
{
    // The share of a in the sum of both, in percent: 90 and 10 give 90. Two zeros give a missing
    // result instead of a division by zero.
    if (a < 0 || b < 0 || a + b == 0)
        return -999.0;
    return static_cast<double>(a) / static_cast<double>(a + b) * 100.0;
}

double ZEOB_InstanceStats::CalcRatio02(long a, long b, long c)
{
    // A plain average, not a percentage: 600 over 20 + 40 gives 10.
    if (a < 0 || b < 0 || c < 0 || b + c == 0)
        return -999.0;
    return static_cast<double>(a) / static_cast<double>(b + c);
}

double ZEOB_InstanceStats::CalcRatio03(long a, long b)
{
    // Here b already is the whole, so 30 of 120 give 25 percent.
    if (a < 0 || b <= 0)
        return -999.0;
    return static_cast<double>(a) / static_cast<double>(b) * 100.0;
}

double ZEOB_InstanceStats::CalcAvg01(long a, long b)
{
    // The same tests as CalcRatio03 without the factor of 100: 50 over 20 gives 2.5.
    if (a < 0 || b <= 0)
        return -999.0;
    return static_cast<double>(a) / static_cast<double>(b);
}

// Works only on the figures already in s, so for a duration the differences have to be formed
// first. A missing counter spoils just the ratios that use it, and the others are still computed.
void ZEOB_InstanceStats::CalcRatios(ZEOB_InstanceStats& s)
{
    s.AvgBufferQueueLength(CalcAvg01(s.DirtyQueueLength(), s.WriteRequests()));
    s.BlocksPerScanRatio(CalcRatio02(s.TableScanBlocks(), s.LongTableScans(), s.ShortTableScans()));
    s.BufferCacheHitRatio(CalcHitRatio02(s.PhysicalReads(), s.DbBlockGets(), s.ConsistentGets()));
    // Uses the hit formula, so a high figure means few waits: 10 waits in 1000 gets give 99.
    s.FreeBufferWaitsRatio(CalcHitRatio02(s.FreeBufferWaits(), s.DbBlockGets(), s.ConsistentGets()));
    s.InMemorySortRatio(CalcRatio01(s.MemorySorts(), s.DiskSorts()));
    s.RedoLogAllocHitRatio(CalcHitRatio01(s.RedoLogAllocFail(), s.RedoLogRequests()));
    s.ReservedListHitRatio(CalcHitRatio01(s.ReservedListMiss(), s.ReservedListRequests()));
    s.SharedPoolAllocHitRatio(CalcHitRatio01(s.SharedPoolAllocFail(), s.SharedPoolRequests()));
    // The sum is formed first, so a missing part makes it fail the tests.
    const long fetched =
        s.TableFetchRowid() < 0 || s.TableScanRows() < 0 ? -999 : s.TableFetchRowid() + s.TableScanRows();
    // With 300 rows scanned and 100 fetched by row identifier the whole is 400 and the ratio 75. A
    // sum of zero is refused by CalcRatio03 as well.
    s.TableScanRowsRatio(CalcRatio03(s.TableScanRows(), fetched));
}

// ---------------------------------------------------------------------------
// Attributes

void ZEOB_InstanceStats::AttributesOnEdit(long adding)
{
    // Starts from an empty list, so that building the attributes again does not add them twice.
    ClearAttrs();
    AddHeaderAttributes(adding);
    // The date is read-only because Update finds the row by it; an edited date would point to
    // another row or to none.
    AddAttribute(AddrCollectDate(), ZESS_MSG_STATS_LABEL_DATE, ZEUI_K_READONLY, nullptr, nullptr, nullptr);
    for (const auto& c : zess::StatsEditColumns()) {
        // A column without a label is not offered for editing, yet Update still writes it back
        // with the value the object holds.
        if (c.label != 0)
            AddAttribute(static_cast<ZEVABaseType*>(c.value(*this)), c.label, c.flags, 0, -999);
    }
}

// ---------------------------------------------------------------------------
// Sort rows

void ZEOB_InstanceSort::LoadSort()
{
    InsertSort();
}

void ZEOB_InstanceSort::InsertSort()
{
    static const ZEDB_Statement insert(InsertSql("ZE_INSTANCE_SORT_STATS", zess::SortColumns()).c_str());
    // This copy and the tablespace text below are bound by address, so both have to live until the
    // insert has run.
    ZEST_String date = zess_full_date(CollectDate());
    ZEDB_Values binds{&date};
    // The tablespace name is the one text of the row: missing, it is NULL.
    ZEST_String tablespace = zeob_stored_text(TablespaceName());
    for (const auto& c : zess::SortColumns()) {
        // The tablespace column is recognised by the address of its element and exchanged in place
        // for the prepared text. The number and order of the binds stay as InsertSql numbered
        // them.
        ZEEL_Element* value = c.value(*this);
        binds.Add(value == AddrTablespaceName() ? &tablespace : value);
    }
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Insert(insert, binds);
    txn.Commit();
}

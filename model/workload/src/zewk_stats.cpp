// Workload statistics in ZE_WORKLOAD_STATS (zewk_stats.h).
#include "zewk_stats.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeob_base.h"
#include "zeob_hierarchy.h"
#include "zeob_types.h"
#include "zeva_float.h"
#include "zeva_int.h"

namespace {

// The column order here is the order in which Bound::List lays out its receivers: the two session
// numbers, the two times, then the remaining fifteen numbers. A column moved here without List
// would land in the wrong member. The times travel as text in a fixed mask, the same one kInsert
// parses, so the session's date format plays no part.
const ZEST_String
    kSelect("SELECT ZE_SESSION_INDEX, ZE_SESSION_SERIAL, TO_CHAR(ZE_START_TIME,'MM/DD/YYYY HH24:MI:SS'), "
            "TO_CHAR(ZE_END_TIME,'MM/DD/YYYY HH24:MI:SS'), ZE_NANO_START_TIME, ZE_NANO_END_TIME, ZE_UGA_MEMORY, "
            "ZE_PGA_MEMORY, ZE_DB_BLOCK_CHANGE, ZE_DB_BLOCK_GETS, ZE_CONSISTENT_GETS, ZE_PHYSICAL_READS, "
            "ZE_REDO_ENTRIES, ZE_REDO_SIZE, ZE_T_SCAN_ROWS_GOT, ZE_SORT_MEMORY, ZE_SORT_DISK, ZE_SORT_ROWS, ZE_ELAPSED "
            "FROM ZE_WORKLOAD_STATS WHERE ZE_ID = :1");
// The id comes first because Reader passes its own id as the key of Bound::List. The join yields
// no row for a child without statistics, and the ascending order is what lets ZEWK_ChildStats::Of
// walk the rows once.
const ZEDB_Statement kSelectChildren(
    "SELECT O.ZE_ID, S.ZE_SESSION_INDEX, S.ZE_SESSION_SERIAL, TO_CHAR(S.ZE_START_TIME,'MM/DD/YYYY HH24:MI:SS'), "
    "TO_CHAR(S.ZE_END_TIME,'MM/DD/YYYY HH24:MI:SS'), S.ZE_NANO_START_TIME, S.ZE_NANO_END_TIME, S.ZE_UGA_MEMORY, "
    "S.ZE_PGA_MEMORY, S.ZE_DB_BLOCK_CHANGE, S.ZE_DB_BLOCK_GETS, S.ZE_CONSISTENT_GETS, S.ZE_PHYSICAL_READS, "
    "S.ZE_REDO_ENTRIES, S.ZE_REDO_SIZE, S.ZE_T_SCAN_ROWS_GOT, S.ZE_SORT_MEMORY, S.ZE_SORT_DISK, S.ZE_SORT_ROWS, "
    "S.ZE_ELAPSED FROM ZE_OBJECT O, ZE_WORKLOAD_STATS S WHERE O.ZE_PARENT = :1 AND O.ZE_TYPE = :2 AND "
    "S.ZE_ID = O.ZE_ID ORDER BY O.ZE_ID");
// Bind :1 is the id, :2 and :3 the session numbers, :4 and :5 the times, and :6 to :20 the other
// fifteen numbers, just as List(&key) adds them.
const ZEST_String
    kInsert("INSERT INTO ZE_WORKLOAD_STATS(ZE_ID, ZE_SESSION_INDEX, ZE_SESSION_SERIAL,ZE_START_TIME, ZE_END_TIME,"
            "ZE_NANO_START_TIME, ZE_NANO_END_TIME, ZE_UGA_MEMORY, ZE_PGA_MEMORY,ZE_DB_BLOCK_CHANGE, ZE_DB_BLOCK_GETS, "
            "ZE_CONSISTENT_GETS,ZE_PHYSICAL_READS, ZE_REDO_ENTRIES, ZE_REDO_SIZE, ZE_T_SCAN_ROWS_GOT,ZE_SORT_MEMORY, "
            "ZE_SORT_DISK, ZE_SORT_ROWS, ZE_ELAPSED) VALUES (:1,:2,:3,TO_DATE(:4,'MM/DD/YYYY HH24:MI:SS'), "
            "TO_DATE(:5,'MM/DD/YYYY HH24:MI:SS'), :6,:7,:8,:9,:10,:11,:12,:13,:14,:15,:16,:17,:18,:19,:20)");
const ZEDB_Statement kDelete("DELETE FROM ZE_WORKLOAD_STATS WHERE ZE_ID=:1");

// The seventeen numbers of a record in table order (times left out).
constexpr int kNumbers = 17;

// The members behind the numbers, in table order.
std::array<long*, kNumbers> Numbers(stats_struct& s)
{
    // The pointers lead into s itself, so the same table serves reading a record and filling one.
    // The session pair has to stay at positions 0 and 1, since List puts the two times right
    // behind them.
    return {&s.session_index, &s.session_serial,  &s.nano_start_time, &s.nano_end_time,   &s.uga_memory,
            &s.pga_memory,    &s.db_block_change, &s.db_block_gets,   &s.consistent_gets, &s.physical_reads,
            &s.redo_entries,  &s.redo_size,       &s.t_scan_rows_got, &s.sort_memory,     &s.sort_disk,
            &s.sort_rows,     &s.elapsed};
}

// The figures travel as doubles: a NUMBER column keeps every 64-bit count
// a trace can give up to 2^53 exactly, where a 32-bit value would wrap.
struct Bound {
    // Indexed like the array Numbers returns: numbers[i] carries the value of member i.
    ZEVAFloat numbers[kNumbers];
    ZEST_String start_time;
    ZEST_String end_time;
    // The values in the statements' order (after the id key when there is
    // one): session numbers, times, the rest.
    ZEDB_Values List(ZEVA_Int* key = nullptr)
    {
        // The list holds the addresses of this object's members, so the Bound must stay in place
        // for as long as the list is in use.
        ZEDB_Values values{};
        if (key != nullptr)
            values.Add(key);
        for (ZEEL_Element* v : {static_cast<ZEEL_Element*>(&numbers[0]), static_cast<ZEEL_Element*>(&numbers[1]),
                                static_cast<ZEEL_Element*>(&start_time), static_cast<ZEEL_Element*>(&end_time)})
            values.Add(v);
        // Starts at 2 because the session pair went in before the times. With a key, numbers[2] is
        // the sixth value and so meets :6 of kInsert; without one it is the fifth, matching the
        // fifth column of kSelect.
        for (int i = 2; i < kNumbers; ++i)
            values.Add(&numbers[i]);
        return values;
    }

    // s = the values read. A NULL column leaves its value missing: a number
    // reads as 0, a time is not copied.
    void Copy_to(stats_struct* s) const
    {
        const auto members = Numbers(*s);
        for (int i = 0; i < kNumbers; ++i)
            *members[i] = numbers[i].IsMissing() ? 0 : static_cast<long>(static_cast<double>(numbers[i]));
        if (start_time.IsNotEmpty() && !start_time.IsMissing())
            s->start_time = start_time;
        if (end_time.IsNotEmpty() && !end_time.IsMissing())
            s->end_time = end_time;
    }
};

}  // namespace

// Accepts null and then does nothing; otherwise the whole record goes back to its
// value-initialised state.
void zewk_clear_stats(stats_struct* s)
{
    if (s != nullptr)
        *s = stats_struct();
}

// The result tells whether the id has a row at all, which the figures alone cannot show.
// ZEWK_Request::Select relies on it to switch off Stats_defined for a request whose row is not
// there.
bool zewk_select_stats(long id, stats_struct* s)
{
    Bound bound;
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEDB_Values binds{&key};
    ZEDB_Values results = bound.List();
    ZEDB_ReadOnlyRepositoryTxn txn;
    const bool row = txn.Select(kSelect, binds, results) == ZEDB_K_ROW;
    txn.Commit();
    bound.Copy_to(s);
    return row;
}

// One open stream over the statistics of a parent's children, kept one row ahead of the caller.
// Members are initialised in the order declared, so key, kind, id and bound have to stand before
// the value lists that take their addresses.
struct ZEWK_ChildStats::Reader {
    ZEVA_Int key;
    ZEVA_Int kind;
    ZEVA_Int id{0};
    ZEDB_Values binds{&key, &kind};
    Bound bound;
    ZEDB_Values results = bound.List(&id);
    ZEDB_ReadOnlyRepositoryTxn txn;
    // A row fetched and not yet asked for; false once the rows have ended.
    bool row = false;

    Reader(long parent, long type) : key(static_cast<int32_t>(parent)), kind(static_cast<int32_t>(type))
    {
        // The first row is fetched at once, so that Of can compare r.id from its first call.
        txn.OpenStream(kSelectChildren, binds, results);
        Next();
    }
    void Next()
    {
        // A NULL time of the next row must not keep this row's text.
        bound.start_time = ZEST_String();
        bound.end_time = ZEST_String();
        // When the rows end, the stream and its transaction are closed here and row turns false.
        // Of tests row before it calls Next, which keeps a closed stream from being read again.
        row = txn.Select() == ZEDB_K_ROW;
        if (!row) {
            txn.CloseStream();
            txn.Commit();
        }
    }
};

// Nothing is read yet: the first call of Of opens the stream, so an object that is not asked costs
// no query.
ZEWK_ChildStats::ZEWK_ChildStats(long parent, long type) : m_parent(parent), m_type(type) { }

// Defined here, where Reader is a complete type, because destroying the owning pointer needs its
// full definition.
ZEWK_ChildStats::~ZEWK_ChildStats() = default;

// Ids must be asked in ascending order, since passed rows do not come back. With rows 10, 14 and
// 20, asking 12 drops 10 and returns false but keeps 14; asking 14 then succeeds and moves on to
// 20. On false, s is left untouched.
bool ZEWK_ChildStats::Of(long id, stats_struct* s)
{
    if (!m_reader)
        m_reader = std::make_unique<Reader>(m_parent, m_type);
    Reader& r = *m_reader;
    while (r.row && r.id.Int() < id)
        r.Next();
    if (!r.row || r.id.Int() != id)
        return false;
    r.bound.Copy_to(s);
    r.Next();
    return true;
}

// Stores the record whether or not the id already has one: the old row is deleted first, then the
// new one inserted, so callers also use it to update.
void zewk_insert_stats(long id, stats_struct* s)
{
    Bound bound;
    const auto members = Numbers(*s);
    for (int i = 0; i < kNumbers; ++i)
        bound.numbers[i].Set(static_cast<double>(*members[i]));
    bound.start_time = s->start_time;
    bound.end_time = s->end_time;
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEDB_Values binds = bound.List(&key);
    ZEDB_ReadWriteRepositoryTxn txn;
    zewk_delete_stats(id);
    txn.ExecuteSql(kInsert, binds);
    txn.Commit();
}

void zewk_delete_stats(long id)
{
    ZEVA_Int key(static_cast<int32_t>(id));
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(kDelete, ZEDB_Values{&key});
    txn.Commit();
}

void zeutwk_add_stats(stats_struct* sum, stats_struct* s)
{
    // Either pointer being null leaves the sum as it was.
    if (sum == nullptr || s == nullptr)
        return;
    sum->uga_memory += s->uga_memory;
    sum->pga_memory += s->pga_memory;
    sum->db_block_change += s->db_block_change;
    sum->db_block_gets += s->db_block_gets;
    sum->consistent_gets += s->consistent_gets;
    sum->physical_reads += s->physical_reads;
    sum->redo_entries += s->redo_entries;
    sum->t_scan_rows_got += s->t_scan_rows_got;
    sum->sort_memory += s->sort_memory;
    sum->sort_disk += s->sort_disk;
    sum->sort_rows += s->sort_rows;
    // The last record folded in gives the session and the times.
    sum->start_time = s->start_time;
    sum->end_time = s->end_time;
    sum->session_index = s->session_index;
    sum->session_serial = s->session_serial;
    sum->nano_start_time = s->nano_start_time;
    sum->nano_end_time = s->nano_end_time;
}

void zeutwk_factor_stats(stats_struct*, unsigned long) { }

void zeutwk_divide_stats(stats_struct*, unsigned long) { }

// Marks the application above the given object. It works from the ancestry, where ids[0] is the
// root and ids[1] the level below it; an object with a shorter ancestry, or without an application
// at level 1, changes nothing.
void zewk_invalidate_workload(long id)
{
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(id, &hierarchy);
    // The root is the tuning session; its applications hang directly under
    // it (a workload has no row of its own).
    if (hierarchy.count < 2 || hierarchy.types[1] != ZE_K_OBJ_APPLICATION)
        return;
    // The object carries no row of its own; it serves to reach Set_status, which is given the
    // application's id.
    ZEOB_Base scratch;
    scratch.Set_status(hierarchy.ids[1], 1);
}

void zewk_fill_stats_display(zewk_stats_display_t& d, const stats_struct& s)
{
    // The display values hold 32 bits, so a larger count is shown at the limit instead of
    // wrapping: 5,000,000,000 appears as 2,147,483,647.
    const auto put = [](ZEVA_Int& to, long value) {
        to.Set(static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX)));
    };
    put(d.session_index, s.session_index);
    put(d.session_serial, s.session_serial);
    d.start_time.Copy(s.start_time);
    d.end_time.Copy(s.end_time);
    put(d.nano_start_time, s.nano_start_time);
    put(d.nano_end_time, s.nano_end_time);
    put(d.uga_memory, s.uga_memory);
    put(d.pga_memory, s.pga_memory);
    put(d.db_block_change, s.db_block_change);
    put(d.db_block_gets, s.db_block_gets);
    put(d.consistent_gets, s.consistent_gets);
    put(d.physical_reads, s.physical_reads);
    put(d.redo_entries, s.redo_entries);
    put(d.redo_size, s.redo_size);
    put(d.t_scan_rows_got, s.t_scan_rows_got);
    put(d.sort_memory, s.sort_memory);
    put(d.sort_disk, s.sort_disk);
    put(d.sort_rows, s.sort_rows);
}

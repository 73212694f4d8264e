// Workload statistics: the session figures a trace measured for a
// transaction or a request (memory, block and read counters, redo, sorts,
// scans, the session and the start and end times), kept in one row of
// ZE_WORKLOAD_STATS per object id, and the mark that makes the application
// of a changed request invalid.
#pragma once

#include <memory>

#include "zeex_exception.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_int.h"

// The statistics of one transaction or request, owned by value by it.
// Times are texts "MM/DD/YYYY HH24:MI:SS", empty when not measured.
struct stats_struct {
    long session_index = 0;
    long session_serial = 0;
    ZEST_String start_time;
    ZEST_String end_time;
    long nano_start_time = 0;
    long nano_end_time = 0;
    long uga_memory = 0;
    long pga_memory = 0;
    long db_block_change = 0;
    long db_block_gets = 0;
    long consistent_gets = 0;
    long physical_reads = 0;
    long redo_entries = 0;
    long redo_size = 0;
    long t_scan_rows_got = 0;
    long sort_memory = 0;
    long sort_disk = 0;
    long sort_rows = 0;
    long elapsed = 0;
};

// Typed copies of a transaction's or request's statistics for its property
// pages, in the order the pages show them; the elapsed time is not copied.
struct zewk_stats_display_t {
    ZEVA_Int session_index;
    ZEVA_Int session_serial;
    ZEST_String start_time;
    ZEST_String end_time;
    ZEVA_Int nano_start_time;
    ZEVA_Int nano_end_time;
    ZEVA_Int uga_memory;
    ZEVA_Int pga_memory;
    ZEVA_Int db_block_change;
    ZEVA_Int db_block_gets;
    ZEVA_Int consistent_gets;
    ZEVA_Int physical_reads;
    ZEVA_Int redo_entries;
    ZEVA_Int redo_size;
    ZEVA_Int t_scan_rows_got;
    ZEVA_Int sort_memory;
    ZEVA_Int sort_disk;
    ZEVA_Int sort_rows;
};

// d = the typed copies of s. A figure outside the 32-bit range shows the
// nearer bound (2147483647 or -2147483648), never a wrapped value.
void zewk_fill_stats_display(zewk_stats_display_t& d, const stats_struct& s);

// When s is not null: session numbers 0, both times empty, every other
// figure 0.
void zewk_clear_stats(stats_struct* s);
// s = the row of id (read-only repository transaction); whether id has
// one. Without a row s is all zero with empty times; a NULL time reads as
// an empty text.
bool zewk_select_stats(long id, stats_struct* s);
// The rows of the children of parent of one type, as zewk_select_stats
// reads each, from one read-only query in rising child id that is read as
// the children are asked for: a walk of the children in id order takes
// each child's row as it comes and holds only that one. The query opens at
// the first Of, in a read-only repository transaction of its own that
// lives as long as the reader.
class ZEWK_ChildStats {
public:
    ZEWK_ChildStats(long parent, long type);
    ~ZEWK_ChildStats();
    ZEWK_ChildStats(const ZEWK_ChildStats&) = delete;
    ZEWK_ChildStats& operator=(const ZEWK_ChildStats&) = delete;
    // True with *s = the row of child id when it has one; false, *s
    // untouched, when not. Ids are asked in rising order: rows of ids below
    // the one asked are passed over.
    bool Of(long id, stats_struct* s);

private:
    struct Reader;
    long m_parent;
    long m_type;
    std::unique_ptr<Reader> m_reader;
};
// Replaces the row of id with s (read-write repository transaction: the old
// row deleted, the new one inserted, committed; an outer transaction
// decides). An empty time is stored as NULL. A database error (a time text
// the mask does not read, say) throws the database exception and, the
// transaction left uncommitted, the old row stays.
void zewk_insert_stats(long id, stats_struct* s);
// Stores the statistics of a transaction or request whose object row was
// just written, when it has statistics (Stats_defined): a row the database
// refuses (a time the mask does not read) leaves the object without
// statistics, its Stats_defined cleared in its row, so that an enclosing
// transaction that goes on (an import's) keeps no object claiming figures
// it does not have; the failure is rethrown.
template <class Object>
void zewk_store_stats(Object& object, stats_struct* s)
{
    if (object.Stats_defined() == 0)
        return;
    try {
        zewk_insert_stats(object.Id(), s);
    } catch (const ZEEX_Exception&) {
        object.Stats_defined(0);
        object.ZEOB_Base::Update();
        throw;
    }
}
// Deletes the row of id, if there is one.
void zewk_delete_stats(long id);
// Folds s into sum: the eleven counters (memory, block, read, redo entry,
// scan and sort figures) added; the session numbers, the times and the
// fine-clock times become those of s; redo_size and elapsed stay.
void zeutwk_add_stats(stats_struct* sum, stats_struct* s);
// Leave the record as it is (the merges call them after adding).
void zeutwk_factor_stats(stats_struct* s, unsigned long n);
void zeutwk_divide_stats(stats_struct* s, unsigned long n);
// Sets status bit 0x1 (invalid) on the application the object id belongs
// to: the second level of its ancestry, when that level is an application.
// A tuning session id, or an object outside a workload, changes nothing. A
// missing ancestor: the not-found warning 7053 of the ancestry.
void zewk_invalidate_workload(long id);

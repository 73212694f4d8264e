// The statistics section of the instance report and the statistics and
// sort-statistics statements of the instance definition file.
#include <cstdio>
#include <string>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zeob_instance.h"
#include "zeob_instancestats.h"
#include "zeob_session_file.h"
#include "zess_msgids.h"
#include "zess_report_section.h"
#include "zess_stats_columns.h"
#include "zetx_catalogue.h"
#include "zeut_workbench.h"
#include "zewr_field.h"
#include "zewr_report_writer.h"

namespace {

// Hands one double to snprintf, so the format must hold exactly one floating-point conversion.
// "%3.2f" turns 93.456 into "93.46"; the width 3 adds nothing, since two decimals already take
// four characters. Text longer than 63 characters is cut to fit the buffer.
std::string Printf(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// A value as the report and the file show it; empty when missing (a float
// whose whole part is -999 counts as missing).
std::string Shown(ZEEL_Element* value, const char* format)
{
    // The cast is unchecked: the element passed in must really be a ZEVABaseType, as the fields
    // behind the Addr getters are expected to be.
    auto* v = static_cast<ZEVABaseType*>(value);
    if (v->IsFloat()) {
        // The cast to long drops the fraction, so -999.0 and -999.4 both come out empty while
        // -1000.0 is printed.
        const double d = v->Float();
        if (static_cast<long>(d) == -999)
            return "";
        return Printf(format, d);
    }
    // The format plays no part for whole numbers, which go through to_string. A "%d" in the tables
    // below is therefore never handed to Printf as long as its field is not a float; a field
    // changed to a float needs a floating-point format as well.
    const long n = v->IsNumber() ? zess_big(*static_cast<ZEVANumber*>(v)) : v->Int();
    if (n == -999)
        return "";
    return std::to_string(n);
}

using Getter = ZEEL_Element* (*)(ZEOB_InstanceStats&);
// Pastes the name onto Addr, so ZESS_S(TotalSgaSize) becomes a lambda returning
// s.AddrTotalSgaSize(). Having no capture, the lambda converts to a plain Getter pointer and can
// stand in a constant table, applied later to whichever object holds the fetched row.
#define ZESS_S(n) [](ZEOB_InstanceStats& s) -> ZEEL_Element* { return s.Addr##n(); }

// One half of a report line. Both label and value are message numbers: label gives the fixed name,
// value a message text into which the formatted figure is placed.
struct Cell {
    long label, value;
    Getter field;
    // Used by Shown for float fields only.
    const char* format;
};

// The thirteen lines of a report block: left and right statistic.
const Cell kLines[13][2] = {
    {{12046, 12047, ZESS_S(PqMessageMemory), "%d"}, {12048, 12049, ZESS_S(TotalSgaSize), "%d"}},
    {{12050, 12051, ZESS_S(SharedPoolAllocFailSize), "%d"}, {12052, 12053, ZESS_S(ReservedListLastMiss), "%d"}},
    {{12054, 12055, ZESS_S(ReservedListMaxFree), "%d"}, {12056, 12057, ZESS_S(ReservedListUsedCount), "%d"}},
    {{12058, 12059, ZESS_S(MaxPoolSegmentSize), "%d"}, {12060, 12061, ZESS_S(AvgPoolSegmentSize), "%.2f"}},
    {{12062, 12063, ZESS_S(SdPoolSegmentSize), "%.2f"}, {12064, 12063, ZESS_S(AvgSqlRequestSize), "%.2f"}},
    {{12066, 12067, ZESS_S(ConcurrentRequests), "%d"}, {12068, 12069, ZESS_S(ConcurrentUsers), "%d"}},
    {{12070, 12071, ZESS_S(MaxConcurrentUsers), "%d"}, {12072, 12073, ZESS_S(MaxOpenCursors), "%d"}},
    {{12074, 12075, ZESS_S(PqoServersBusy), "%d"}, {12076, 12077, ZESS_S(MaxTxnLogBufferSize), "%d"}},
    {{12078, 12079, ZESS_S(BufferCacheHitRatio), "%3.2f"}, {12080, 12081, ZESS_S(RedoLogAllocHitRatio), "%3.2f"}},
    {{12082, 12083, ZESS_S(InMemorySortRatio), "%3.2f"}, {12084, 12085, ZESS_S(SharedPoolAllocHitRatio), "%3.2f"}},
    {{12086, 12087, ZESS_S(ReservedListHitRatio), "%3.2f"}, {12088, 12089, ZESS_S(CursorCacheHitRatio), "%3.2f"}},
    {{12090, 12091, ZESS_S(TableScanRowsRatio), "%3.2f"}, {12092, 12093, ZESS_S(BlocksPerScanRatio), "%3.2f"}},
    {{12094, 12095, ZESS_S(FreeBufferWaitsRatio), "%3.2f"}, {12096, 12097, ZESS_S(AvgBufferQueueLength), "%3.2f"}},
};

// The options of a statistics statement, in file order.
struct Option {
    // Statement text in which %1 marks the place of the figure; Fill replaces the first one found.
    const char* pattern;
    Getter field;
    const char* format;
};

// Holds the same 26 statistics as kLines, in the order its cells read left to right, with the same
// formats. A statistic added to or dropped from one table has to be changed in the other too if
// report and file are to agree.
const Option kOptions[] = {
    {"PARALLEL_QUERY_MESSAGE_MEMORY IS %1 BYTES", ZESS_S(PqMessageMemory), "%d"},
    {"TOTAL_SGA_SIZE IS %1 BYTES", ZESS_S(TotalSgaSize), "%d"},
    {"SHARED_POOL_ALLOCATION_FAILURE_SIZE IS %1 BYTES", ZESS_S(SharedPoolAllocFailSize), "%d"},
    {"RESERVED_LIST_LAST_MISS IS %1 BYTES", ZESS_S(ReservedListLastMiss), "%d"},
    {"RESERVED_LIST_MAX_FREE IS %1 BYTES", ZESS_S(ReservedListMaxFree), "%d"},
    {"RESERVED_LIST_USED_COUNT IS %1 SEGMENTS", ZESS_S(ReservedListUsedCount), "%d"},
    {"MAXIMUM_SHARED_POOL_SEGMENT_SIZE IS %1 BYTES", ZESS_S(MaxPoolSegmentSize), "%d"},
    {"AVERAGE_SHARED_POOL_SEGMENT_SIZE IS %1 BYTES", ZESS_S(AvgPoolSegmentSize), "%.2f"},
    {"STDDEV_SHARED_POOL_SEGMENT_SIZE IS %1 BYTES", ZESS_S(SdPoolSegmentSize), "%.2f"},
    {"AVERAGE_SQL_REQUEST_SIZE IS %1 BYTES", ZESS_S(AvgSqlRequestSize), "%.2f"},
    {"CONCURRENT_REQUESTS IS %1 REQUESTS", ZESS_S(ConcurrentRequests), "%d"},
    {"CONCURRENT_SESSIONS IS %1 SESSIONS", ZESS_S(ConcurrentUsers), "%d"},
    {"MAXIMUM_CONCURRENT_SESSIONS IS %1 SESSIONS", ZESS_S(MaxConcurrentUsers), "%d"},
    {"MAXIMUM_OPEN_CURSORS IS %1 CURSORS", ZESS_S(MaxOpenCursors), "%d"},
    {"PARALLEL_QUERY_SERVERS_BUSY IS %1 SERVERS", ZESS_S(PqoServersBusy), "%d"},
    {"MAXIMUM_TRANSACTION_LOG_BUFFER_SIZE IS %1 BYTES", ZESS_S(MaxTxnLogBufferSize), "%d"},
    {"BUFFER_CACHE_HIT_RATIO IS %1%", ZESS_S(BufferCacheHitRatio), "%3.2f"},
    {"REDO_LOG_ALLOCATION_HIT_RATIO IS %1%", ZESS_S(RedoLogAllocHitRatio), "%3.2f"},
    {"IN_MEMORY_SORT_RATIO IS %1%", ZESS_S(InMemorySortRatio), "%3.2f"},
    {"SHARED_POOL_ALLOCATION_HIT_RATIO IS %1%", ZESS_S(SharedPoolAllocHitRatio), "%3.2f"},
    {"RESERVED_LIST_HIT_RATIO IS %1%", ZESS_S(ReservedListHitRatio), "%3.2f"},
    {"GXSQL_CURSOR_CACHE_HIT_RATIO IS %1%", ZESS_S(CursorCacheHitRatio), "%3.2f"},
    {"TABLE_SCAN_ROWS_RATIO IS %1%", ZESS_S(TableScanRowsRatio), "%3.2f"},
    {"BLOCKS_PER_SCAN_RATIO IS %1 BLOCKS", ZESS_S(BlocksPerScanRatio), "%3.2f"},
    {"FREE_BUFFER_WAITS_RATIO IS %1%", ZESS_S(FreeBufferWaitsRatio), "%3.2f"},
    {"AVG_DIRTY_BUFFER_QUEUE_LENGTH IS %1", ZESS_S(AvgBufferQueueLength), "%3.2f"},
};

#undef ZESS_S

// The pattern with %1 replaced by the value.
std::string Fill(const char* pattern, const std::string& value)
{
    std::string out(pattern);
    // Only the two characters %1 are replaced, so a percent sign after them stays:
    // "IN_MEMORY_SORT_RATIO IS %1%" with "98.50" gives "IN_MEMORY_SORT_RATIO IS 98.50%".
    const auto at = out.find("%1");
    if (at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

// A line end, then the option at 8 blanks (the statement line stays open
// until ";").
void OptionLine(ZEWR_Report_writer& writer, const std::string& text)
{
    writer.Write(0, ZEST_String(""), 1);
    writer.Write(8, ZEST_String(text.c_str()), 0);
}

// Builds the select expression that reads a date column as text in ZESS_DATE_MASK, the mask the
// collection also uses for its sample dates.
std::string DateOut(const char* column)
{
    return std::string("TO_CHAR(") + column + ", '" + ZESS_DATE_MASK + "')";
}

}  // namespace

// Prints one block per stored sample of the instance. Instance() must be set beforehand, as it is
// the key of the query. Each fetch loads the row into this object's own fields, so whatever
// statistics it held before are overwritten.
void ZEOB_InstanceStats::InstanceStat_Report(ZEWR_Report_writer& writer)
{
    ZEOB_Instance instance;
    instance.Id(Instance());
    instance.SelectName();
    zeut_wip_message(ZESS_MSG_STATS_REPORT);
    const ZEST_String title = zess_text(ZESS_MSG_STATS_TITLE);
    zess_begin_section(writer, title, title, 1);

    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    // The entries become fields 1 to 6 of style 1 in this order. A text of 0 marks a field without
    // fixed text: field 2 gets its heading anew for each sample.
    const struct {
        long line, column, width, just, attr, text;
    } heads[] = {{-1, 1, 16, 2, 0, ZESS_MSG_STATS_INSTANCE},  {-1, 16, 100, 1, 0, 0},
                 {-2, 1, 41, 2, 1, ZESS_MSG_STATS_COL_NAME},  {-2, 43, 20, 2, 1, ZESS_MSG_STATS_COL_VALUE},
                 {-2, 66, 41, 2, 1, ZESS_MSG_STATS_COL_NAME}, {-2, 108, 20, 2, 1, ZESS_MSG_STATS_COL_VALUE}};
    for (int f = 1; f <= 6; ++f) {
        const auto& h = heads[f - 1];
        writer.Define_field(1, f, ZEWR_FT_STRING, h.line, h.column, h.width, 0, 0,
                            static_cast<zewr_field_just_t>(h.just), ZEWR_JUST_NONE,
                            static_cast<zewr_field_attr_t>(h.attr));
        if (h.text != 0)
            writer.Set(1, f, zess_text(h.text));
    }
    // Fields 1 and 2 are the left name and value, 4 and 5 the right ones. Field 3 is the
    // one-character column between the halves and is never set here.
    const struct {
        long column, width;
    } cells[] = {{1, 41}, {43, 20}, {64, 1}, {66, 41}, {108, 20}};
    for (int f = 1; f <= 5; ++f)
        writer.Define_field(2, f, ZEWR_FT_STRING, -1, cells[f - 1].column, cells[f - 1].width, 0, 0, ZEWR_JUST_LEFT,
                            ZEWR_JUST_NONE, ZEWR_ATTR_NONE);

    // Built on the first call and kept. That works because the instance is a bind variable and not
    // part of the text.
    static const std::string sql = [] {
        std::string s = "SELECT " + DateOut("ZE_COLLECT_DATE");
        for (const auto& c : zess::StatsEditColumns())
            s += std::string(", ") + c.name;
        return s + " FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = :1";
    }();
    // The result list must follow the select list position by position: the date first, then
    // StatsEditColumns() in the same order as in the loop that built the SQL. A column added there
    // reaches both at once.
    ZEDB_Values binds{AddrInstance()};
    ZEDB_Values results{AddrCollectDate()};
    for (const auto& c : zess::StatsEditColumns())
        results.Add(c.value(*this));
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    const ZEST_String empty("");
    while (txn.Select() == ZEDB_K_ROW) {
        ZEST_String heading;
        heading.Format(ZESS_MSG_STATS_HEADING, instance.Name(), CollectDate());
        writer.Set(1, 2, heading);
        // Style 1 is written for each sample, so the column headers are repeated above every
        // block.
        writer.Write(1);
        for (const auto& line : kLines) {
            // A missing statistic sets no value field further down, so without this clearing the
            // field could still hold the figure of the line before.
            writer.Set(2, 2, empty);
            writer.Set(2, 5, empty);
            writer.Set(2, 1, zess_text(line[0].label));
            writer.Set(2, 4, zess_text(line[1].label));
            for (int side = 0; side < 2; ++side) {
                const Cell& cell = line[side];
                // An empty text means missing: the label is still printed, with nothing beside it.
                const std::string value = Shown(cell.field(*this), cell.format);
                if (!value.empty()) {
                    ZEST_String text;
                    text.Format(cell.value, ZEST_String(value.c_str()));
                    writer.Set(2, side == 0 ? 2 : 5, text);
                }
            }
            writer.Write(2);
        }
        // Clears what the thirteenth line left in the value fields before the blank lines that
        // separate the samples.
        writer.Set(2, 2, empty);
        writer.Set(2, 5, empty);
        for (int i = 0; i < 4; ++i)
            writer.Blank_line();
    }
    txn.CloseStream();
    txn.Commit();
    // The counts 6 and 5 must match the numbers of fields defined for the two styles above.
    zess_delete_style(writer, 1, 6);
    zess_delete_style(writer, 2, 5);
}

// Writes one statement per stored sample, then the sort statistics of the same instance. As in the
// report, Instance() must be set and the fetched rows overwrite this object's fields.
void ZEOB_InstanceStats::Export(ZEWR_Report_writer& writer)
{
    zeut_wip_message(ZESS_MSG_STATS_EXPORT);
    {
        static const std::string sql = [] {
            std::string s = "SELECT " + DateOut("ZE_COLLECT_DATE");
            for (const auto& c : zess::StatsEditColumns())
                s += std::string(", ") + c.name;
            // Sorting names the date column and not its TO_CHAR text, so the statements come in
            // time order whatever the mask looks like.
            return s + " FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = :1 ORDER BY ZE_COLLECT_DATE";
        }();
        ZEDB_Values binds{AddrInstance()};
        ZEDB_Values results{AddrCollectDate()};
        // The getters in kOptions read the fields filled here. An option whose field is not among
        // these columns would show whatever the object held before the fetch.
        for (const auto& c : zess::StatsEditColumns())
            results.Add(c.value(*this));
        ZEDB_ReadOnlyRepositoryTxn txn;
        txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
        while (txn.Select() == ZEDB_K_ROW) {
            // The line is left open, because OptionLine ends the previous line before it writes
            // its own.
            writer.Write(4, ZEST_String(("INSTANCE_STATISTICS COLLECTED ON " + zess_quote(CollectDate())).c_str()), 0);
            for (const auto& o : kOptions) {
                const std::string value = Shown(o.field(*this), o.format);
                // A missing statistic drops its whole option, unlike the report, which keeps the
                // label.
                if (!value.empty())
                    OptionLine(writer, Fill(o.pattern, value));
            }
            // Closes the statement on the line still open: right behind the last option, or behind
            // the heading if every value was missing.
            writer.Write(0, ZEST_String(";"), 1);
            writer.Blank_line();
        }
        txn.CloseStream();
        txn.Commit();
    }
    // A separate object carries the sort rows; it needs only the instance number, since its own
    // query fetches the rest.
    ZEOB_InstanceSort sort;
    sort.Instance(Instance());
    sort.Export(writer);
}

// Writes one statement per stored row, that is per collection date and tablespace, in the same
// open-line layout as the statistics statements. Instance() selects the rows, and each fetch
// overwrites this object's fields.
void ZEOB_InstanceSort::Export(ZEWR_Report_writer& writer)
{
    zeut_wip_message(ZESS_MSG_SORT_EXPORT);
    static const std::string sql = [] {
        std::string s = "SELECT " + DateOut("ZE_COLLECT_DATE");
        for (const auto& c : zess::SortColumns())
            s += std::string(", ") + c.name;
        // The WHERE clause fixes ZE_INSTANCE, so the effective order is date, then tablespace
        // name.
        return s +
            " FROM ZE_INSTANCE_SORT_STATS WHERE ZE_INSTANCE = :1 ORDER BY ZE_COLLECT_DATE, ZE_INSTANCE, "
            "ZE_TABLESPACE_NAME";
    }();
    // Pairs each pattern with an index into m_big instead of a getter: these values are all whole
    // numbers and need no format. The order here is the order in the file and is independent of
    // the column order in SortColumns().
    static const struct {
        const char* pattern;
        BigField field;
    } options[] = {
        {"EXTENT_SIZE IS %1 BLOCKS", kExtentSize},     {"CURRENT_USERS IS %1", kCurrentUsers},
        {"TOTAL_EXTENTS IS %1", kTotalExtents},        {"TOTAL_BLOCKS IS %1 BLOCKS", kTotalBlocks},
        {"USED_EXTENTS IS %1", kUsedExtents},          {"USED_BLOCKS IS %1 BLOCKS", kUsedBlocks},
        {"FREE_EXTENTS IS %1", kFreeExtents},          {"FREE_BLOCKS IS %1 BLOCKS", kFreeBlocks},
        {"ADDED_EXTENTS IS %1", kAddedExtents},        {"EXTENT_HITS IS %1", kExtentHits},
        {"FREE_REQUESTS IS %1", kFreeRequests},        {"FREED_EXTENTS IS %1", kFreedExtents},
        {"MAX_SIZE IS %1 EXTENTS", kMaxSize},          {"MAX_BLOCKS IS %1 BLOCKS", kMaxBlocks},
        {"MAX_USED_SIZE IS %1 EXTENTS", kMaxUsedSize}, {"MAX_USED_BLOCKS IS %1 BLOCKS", kMaxUsedBlocks},
        {"MAX_SORT_SIZE IS %1 EXTENTS", kMaxSortSize}, {"MAX_SORT_BLOCKS IS %1 BLOCKS", kMaxSortBlocks},
    };
    ZEDB_Values binds{AddrInstance()};
    ZEDB_Values results{AddrCollectDate()};
    for (const auto& c : zess::SortColumns())
        results.Add(c.value(*this));
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        writer.Write(4, ZEST_String(("INSTANCE_SORT_STATISTICS COLLECTED ON " + zess_quote(CollectDate())).c_str()), 0);
        // The name is a text, so its missing mark is compared as the string "-999"; such a row is
        // still written, without its TABLESPACE option.
        if (TablespaceName().View() != "-999")
            OptionLine(writer, "TABLESPACE IS " + zess_quote(TablespaceName()) + " ");
        for (const auto& o : options) {
            // A zero is a real figure and is written, as in "CURRENT_USERS IS 0"; only -999 leaves
            // the option out.
            const long v = zess_big(m_big[o.field]);
            if (v != -999)
                OptionLine(writer, Fill(o.pattern, std::to_string(v)));
        }
        writer.Write(0, ZEST_String(";"), 1);
        writer.Blank_line();
    }
    txn.CloseStream();
    txn.Commit();
}

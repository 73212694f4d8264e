// The property-page descriptors of programs, transactions and requests:
// their editable figures with labels and ranges, the trace fields and the
// statistics (read-only, from a display record the object owns) when
// they are defined, and the drop-down list of a program's cycle.
#include "zeui_attribute.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

constexpr long kReadOnly = 1;
constexpr long kEditable = 2;
constexpr long kTextField = 4;
constexpr long kDropDown = 8;
constexpr long kNoLimit = -999;
constexpr long kMaxImportance = 9999;
constexpr long kMaxFrequency = 2000000000;

ZEST_String Message_text(long id)
{
    ZEST_String text;
    text.LoadMessage(id);
    return text;
}

// The statistics of d, read-only: session index and serial (two labels
// from index_label), the fourteen figures (from figures_label), then start
// and end time (from times_label).
void Add_statistics(ZEOB_Base& object, zewk_stats_display_t& d, long index_label, long figures_label, long times_label)
{
    object.AddAttribute(&d.session_index, index_label, kReadOnly, kNoLimit, kNoLimit);
    object.AddAttribute(&d.session_serial, index_label + 1, kReadOnly, kNoLimit, kNoLimit);
    ZEVA_Int* figures[] = {&d.nano_start_time, &d.nano_end_time, &d.uga_memory,      &d.pga_memory,
                           &d.db_block_change, &d.db_block_gets, &d.consistent_gets, &d.physical_reads,
                           &d.redo_entries,    &d.redo_size,     &d.t_scan_rows_got, &d.sort_memory,
                           &d.sort_disk,       &d.sort_rows};
    long label = figures_label;
    for (ZEVA_Int* figure : figures)
        object.AddAttribute(figure, label++, kReadOnly, kNoLimit, kNoLimit);
    object.AddAttribute(&d.start_time, times_label, kReadOnly, kNoLimit, kNoLimit);
    object.AddAttribute(&d.end_time, times_label + 1, kReadOnly, kNoLimit, kNoLimit);
}

}  // namespace

void ZEWK_Program::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(Addr_imp(), ZEWK_LABEL_PROGRAM_IMPORTANCE, kEditable, 0, kMaxImportance);
    AddAttribute(Addr_freq(), ZEWK_LABEL_PROGRAM_FREQUENCY, kEditable, 0, kMaxFrequency);
    AddAttribute(Addr_cycle_type(), ZEWK_LABEL_PROGRAM_CYCLE, kDropDown, LoadCycleTypes, nullptr, nullptr);
}

void ZEWK_Program::LoadCycleTypes(ZEUI_Attribute* attribute)
{
    // The order of the cycle words of KWF: hour, shift, day, ..., none.
    const struct {
        long label;
        int value;
    } cycles[] = {{ZEWK_LABEL_CYCLE_HOUR, 1},     {ZEWK_LABEL_CYCLE_HOUR + 1, 7}, {ZEWK_LABEL_CYCLE_HOUR + 2, 2},
                  {ZEWK_LABEL_CYCLE_HOUR + 3, 3}, {ZEWK_LABEL_CYCLE_HOUR + 4, 4}, {ZEWK_LABEL_CYCLE_HOUR + 5, 5},
                  {ZEWK_LABEL_CYCLE_HOUR + 6, 6}, {ZEWK_LABEL_CYCLE_HOUR + 7, 0}};
    for (const auto& c : cycles)
        attribute->AddListValue(Message_text(c.label), c.value);
}

void ZEWK_Transaction::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(Addr_imp(), ZEWK_LABEL_TRANSACTION_IMPORTANCE, kEditable, 0, kMaxImportance);
    AddAttribute(Addr_freq(), ZEWK_LABEL_TRANSACTION_IMPORTANCE + 1, kEditable, 0, kMaxFrequency);
    if (Txn_stats_defined() != 0) {
        AddAttribute(Addr_stat_type(), ZEWK_LABEL_TRANSACTION_TRACE, kReadOnly, kNoLimit, kNoLimit);
        AddAttribute(Addr_stat_commit_abort(), ZEWK_LABEL_TRANSACTION_TRACE + 1, kReadOnly, kNoLimit, kNoLimit);
        AddAttribute(Addr_stat_trans_id(), ZEWK_LABEL_TRANSACTION_TRACE + 2, kReadOnly, kNoLimit, kNoLimit);
    }
    if (Stats_defined() == 1)
        Add_statistics(*this, *Make_stats_display(), ZEWK_LABEL_TRANSACTION_STATISTICS,
                       ZEWK_LABEL_TRANSACTION_STATISTICS + 2, ZEWK_LABEL_TRANSACTION_IMPORTANCE + 2);
}

void ZEWK_Request::AttributesOnEdit(long adding)
{
    const long editable = View_req_flag() != 0 ? kReadOnly : kEditable;
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(Addr_imp(), ZEWK_LABEL_REQUEST_IMPORTANCE, editable, 0, kMaxImportance);
    AddAttribute(Addr_freq(), ZEWK_LABEL_REQUEST_IMPORTANCE + 1, editable, 0, kMaxFrequency);
    AddAttribute(Addr_view_req_flag(), ZEWK_LABEL_REQUEST_IMPORTANCE + 2, kReadOnly, kNoLimit, kNoLimit);
    if (View_req_flag() != 0)
        AddAttribute(Addr_view_req_name(), ZEWK_LABEL_REQUEST_IMPORTANCE + 3, kReadOnly, kNoLimit, kNoLimit);
    m_stmt_edit.Copy(m_stmt);
    AddAttribute(&m_stmt_edit, ZEWK_LABEL_REQUEST_IMPORTANCE + 4, editable | kTextField, kNoLimit, kNoLimit);
    if (Req_stats_defined() != 0) {
        ZEVABaseType* trace[] = {Addr_stat_cursor_num(), Addr_stat_depth(),       Addr_stat_missed(),
                                 Addr_stat_row_cnt(),    Addr_stat_sql_hash_id(), Addr_stat_cmd_type(),
                                 Addr_stat_cur_UID(),    Addr_stat_schema_UID(),  Addr_stat_lib_cache(),
                                 Addr_stat_opt_mode()};
        long label = ZEWK_LABEL_REQUEST_TRACE;
        for (ZEVABaseType* value : trace)
            AddAttribute(value, label++, kReadOnly, kNoLimit, kNoLimit);
    }
    if (Stats_defined() == 1)
        Add_statistics(*this, *Make_stats_display(), ZEWK_LABEL_REQUEST_STATISTICS, ZEWK_LABEL_REQUEST_STATISTICS + 4,
                       ZEWK_LABEL_REQUEST_STATISTICS + 2);
}

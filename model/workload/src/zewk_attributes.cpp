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
constexpr long kNoLimit = -999;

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
    AddAttribute(RowImportance);
    AddAttribute(RowFrequency);
    AddAttribute(RowCycle_type)->Loader(LoadCycleTypes);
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
    AddAttribute(RowImportance);
    AddAttribute(RowFrequency);
    if (Txn_stats_defined() != 0) {
        for (const ZEOB_AttributeRow& row : {RowStat_txn_type, RowStat_txn_commit_abort, RowStat_txn_trans_id})
            AddAttribute(row);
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
    AddAttribute(RowImportance)->Flags(editable);
    AddAttribute(RowFrequency)->Flags(editable);
    AddAttribute(RowView_req_flag);
    if (View_req_flag() != 0)
        AddAttribute(RowView_req_name);
    m_stmt_edit.Copy(m_stmt);
    AddAttribute(&m_stmt_edit, ZEWK_LABEL_REQUEST_IMPORTANCE + 4, editable | kTextField, kNoLimit, kNoLimit);
    if (Req_stats_defined() != 0) {
        for (const ZEOB_AttributeRow& row :
             {RowStat_req_cursor_num, RowStat_req_depth, RowStat_req_missed, RowStat_req_row_cnt})
            AddAttribute(row);
        // The hash is unsigned: its accessors are written out.
        AddAttribute(Addr_stat_sql_hash_id(), ZEWK_LABEL_REQUEST_TRACE + 4, kReadOnly, kNoLimit, kNoLimit);
        for (const ZEOB_AttributeRow& row : {RowStat_req_cmd_type, RowStat_req_cur_UID, RowStat_req_schema_UID,
                                             RowStat_req_lib_cache_addr, RowStat_req_opt_mode})
            AddAttribute(row);
    }
    if (Stats_defined() == 1)
        Add_statistics(*this, *Make_stats_display(), ZEWK_LABEL_REQUEST_STATISTICS, ZEWK_LABEL_REQUEST_STATISTICS + 4,
                       ZEWK_LABEL_REQUEST_STATISTICS + 2);
}

// ZEOB_HWEnvironment: defaults, insert and delete of the system row, and its
// statement in the environment definition file.
#include "zeob_hwenvironment.h"

#include <cstdio>
#include <string>

#include "zedb_txn.h"
#include "zess_rows.h"
#include "zeob_session_file.h"
#include "zest_visible.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"
#include "zewr_style.h"
#include "zetx_catalogue.h"
#include "zess_msgids.h"
#include "zess_report_section.h"
#include "zedb_values.h"

ZEOB_HWEnvironment::ZEOB_HWEnvironment()
{
    Type(ZE_K_OBJ_HW_SYSTEM);
    Status(ZEOB_K_STATUS_COMMITTED);
    // Columns 2 to 5 are the utilisations, held in hundredths, so their missing marker is -99900
    // where the other columns use -999.
    for (int n = 1; n <= 8; ++n) {
        if (n >= 2 && n <= 5) {
            NumAttrIs(n, ZEVA_K_SCALE2);
            NumAttr(n, -99900);
        } else {
            NumAttr(n, -999);
        }
    }
}

// A copy is a new system (no id, parent or name) with the source's status
// and figures; the utilisations are copied as held, in hundredths.
ZEOB_HWEnvironment::ZEOB_HWEnvironment(const ZEOB_HWEnvironment& other) : ZEOB_HWEnvironment()
{
    Status(other.Status());
    for (int n = 1; n <= 8; ++n)
        NumAttr(n, other.NumAttr(n));
}

void ZEOB_HWEnvironment::Insert()
{
    zess_insert_replacing(*this);
}

void ZEOB_HWEnvironment::Delete(long flag)
{
    zess_delete_row(*this, flag, ZESS_MSG_SYSTEM_DELETE);
}

// Writes one system's clause to a writer that belongs to the caller. The last line is left open
// and the writer is not closed, so the caller can go on with the next clause or end the statement.
void ZEOB_HWEnvironment::Export(ZEWR_Report_writer& writer)
{
    zeut_wip_message(ZESS_MSG_SYSTEM_REPORT, Name());
    writer.Blank_line();
    writer.Blank_line();
    writer.Write(4, ZEST_String(("SYSTEM NAME IS " + zess_quote(Name())).c_str()), 0);
    // Ends the line before it and then writes the option without a break of its own, so no empty
    // line trails the last one.
    auto option = [&](const std::string& text) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(8, ZEST_String(text.c_str()), 0);
    };
    // The width of 3 never pads, as two decimals already take at least four characters: 0 gives
    // 0.00% and 85.5 gives 85.50%.
    auto percent = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%3.2f%%", v);
        return std::string(buffer);
    };
    if (IsValid(TotalMemory()))
        option("TOTAL_MEMORY IS " + std::to_string(TotalMemory()) + "Mb");
    // Pairs each keyword with the number of the column that holds its figure; only columns in
    // hundredths may be listed, because the loop scales every entry.
    const struct {
        const char* keyword;
        int n;
    } utils[] = {{"AVERAGE_MEMORY_UTILIZATION", 2},
                 {"MAXIMUM_MEMORY_UTILIZATION", 3},
                 {"AVERAGE_CPU_UTILIZATION", 4},
                 {"MAXIMUM_CPU_UTILIZATION", 5}};
    for (const auto& u : utils) {
        // The missing test works on the field as held. NumAttr returns the unscaled hundredths, so
        // 7525 is multiplied by 0.01 and written as 75.25%.
        if (!AddrNumAttr(u.n)->IsMissing())
            option(std::string(u.keyword) + " IS " + percent(NumAttr(u.n) * 0.01));
    }
    if (IsValid(NumberOfCpus()))
        option("CPU_COUNT IS " + std::to_string(NumberOfCpus()));
    if (IsValid(OsBlockSize()))
        option("OPERATING_SYSTEM_BLOCK_SIZE IS " + std::to_string(OsBlockSize()) + " BYTES");
}

void ZEOB_HWEnvironment::Purge_list(ZELI_List& list)
{
    // The list must hold only ZEOB_HWEnvironment objects made with new, because the cast is
    // unchecked and each element is deleted. Pointers to them kept elsewhere are invalid
    // afterwards.
    list.Purge([](ZEEL_Element* e) { delete static_cast<ZEOB_HWEnvironment*>(e); });
}

void ZEOB_HWEnvironment::AttributesOnEdit(long adding)
{
    // Cleared first so that opening the editor again does not list the attributes twice.
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowTotalMemory);
    // The utilisations (hundredths shown as decimals) are written out.
    constexpr long kFlags = 0x202;
    AddAttribute(AddrAvgMemoryUtil(), ZESS_MSG_SYS_LABEL_AVG_MEM, kFlags, 0, 100);
    AddAttribute(AddrMaxMemoryUtil(), ZESS_MSG_SYS_LABEL_MAX_MEM, kFlags, 0, 100);
    AddAttribute(AddrAvgCpuUtil(), ZESS_MSG_SYS_LABEL_AVG_CPU, kFlags, 0, 100);
    AddAttribute(AddrMaxCpuUtil(), ZESS_MSG_SYS_LABEL_MAX_CPU, kFlags, 0, 100);
    AddAttribute(RowNumberOfCpus);
    AddAttribute(RowOsBlockSize);
}

// Reports the systems below this object's parent, which must be set before the call. The object
// itself serves as the row buffer, so its name and figures are overwritten and should not be
// relied on afterwards.
void ZEOB_HWEnvironment::HW_Report(ZEWR_Report_writer& writer)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    zess_clear_header_lines(writer);
    const ZEST_String title = zess_text(ZESS_MSG_SYSTEMS_TITLE);
    zess_begin_section(writer, title, zess_text(ZESS_MSG_ENV_TITLE), 0);
    writer.Set(ZESS_STYLE_SECTION, 1, 1L);
    writer.Set(ZESS_STYLE_SECTION, 1, title);
    writer.Write(ZESS_STYLE_SECTION);
    writer.Define_style(1, ZEWR_DEFAULT_COL_HEADER);
    writer.Define_style(2, ZEWR_DATA);
    // Line -2 carries the column headings. The two entries on line -1 are the spanning headings
    // above the average and maximum pairs for memory and CPU.
    const struct {
        long line, column, width;
        zewr_field_attr_t attr;
        long text;
    } heads[] = {
        {-2, 1, 31, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_NAME},
        {-2, 33, 15, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_MEMORY},
        {-1, 49, 20, ZEWR_ATTR_NONE, ZESS_MSG_SYS_COL_MEM_UTIL},
        {-2, 49, 10, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_AVERAGE},
        {-2, 60, 10, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_MAXIMUM},
        {-1, 71, 20, ZEWR_ATTR_NONE, ZESS_MSG_SYS_COL_CPU_UTIL},
        {-2, 71, 10, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_AVERAGE},
        {-2, 82, 10, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_MAXIMUM},
        {-2, 95, 11, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_CPUS},
        {-2, 107, 20, ZEWR_ATTR_UNDERSCORE, ZESS_MSG_SYS_COL_BLOCK},
    };
    // Heading fields are numbered from 3 while the table starts at 0: field 3 takes heads[0] and
    // field 12 takes heads[9]. A new heading moves the upper bound here and in the deletion loop
    // at the end.
    for (int f = 3; f <= 12; ++f) {
        const auto& h = heads[f - 3];
        writer.Define_field(1, f, ZEWR_FT_STRING, h.line, h.column, h.width, 0, 0, ZEWR_JUST_CENTRE, ZEWR_JUST_NONE,
                            h.attr);
        writer.Set(1, f, zess_text(h.text));
    }
    writer.Write(1);
    // The positions and widths repeat those of the headings above and must change with them, or
    // the figures will no longer stand under their titles.
    const struct {
        long column, width;
        zewr_field_just_t just;
    } cells[] = {{1, 31, ZEWR_JUST_LEFT},   {33, 15, ZEWR_JUST_RIGHT}, {49, 10, ZEWR_JUST_RIGHT},
                 {60, 10, ZEWR_JUST_RIGHT}, {71, 10, ZEWR_JUST_RIGHT}, {82, 10, ZEWR_JUST_RIGHT},
                 {95, 11, ZEWR_JUST_RIGHT}, {107, 20, ZEWR_JUST_RIGHT}};
    const ZEST_String empty("");
    for (int f = 1; f <= 8; ++f) {
        writer.Define_field(2, f, ZEWR_FT_STRING, -1, cells[f - 1].column, cells[f - 1].width, 0, 0, cells[f - 1].just,
                            ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Set(2, f, empty);
    }
    ZEDB_Values binds{AddrParent(), AddrType()};
    // The results are the fields of this object, in the order of the select list: the name, then
    // columns 1 to 8. Both lists must stay in step.
    ZEDB_Values results{AddrName()};
    for (int n = 1; n <= 8; ++n)
        results.Add(AddrNumAttr(n));
    txn.OpenStream(ZEST_String("SELECT ZE_NAME, ZE_NUM_ATTR_01, ZE_NUM_ATTR_02, ZE_NUM_ATTR_03, ZE_NUM_ATTR_04, "
                               "ZE_NUM_ATTR_05, ZE_NUM_ATTR_06, ZE_NUM_ATTR_07, ZE_NUM_ATTR_08 FROM ZE_OBJECT "
                               "WHERE ZE_PARENT = :1 AND ZE_TYPE = :2"),
                   binds, results);
    // Each fetch overwrites the bound fields with the next system. Any status other than a row
    // ends the loop.
    while (txn.Select() == ZEDB_K_ROW) {
        zeut_wip_message(ZESS_MSG_SYSTEM_REPORT, Name());
        writer.Set(2, 1, zest_visible(Name()));
        if (IsValid(TotalMemory())) {
            ZEST_String t;
            writer.Set(2, 2, t.Format(ZESS_MSG_SYS_MEGABYTES, ZEST_String(std::to_string(TotalMemory()).c_str())));
        }
        for (int n = 2; n <= 5; ++n) {
            // Scaled back, the marker -99900 is -999 and the cell stays blank. Column n goes to
            // field n + 1, because the name takes field 1 and the memory field 2: the average
            // memory figure in column 2 lands in field 3.
            if (static_cast<long>(NumAttr(n) * 0.01) != -999) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%3.2f%%", NumAttr(n) * 0.01);
                writer.Set(2, n + 1, ZEST_String(buffer));
            }
        }
        if (IsValid(NumberOfCpus()))
            writer.Set(2, 7, ZEST_String(std::to_string(NumberOfCpus()).c_str()));
        if (IsValid(OsBlockSize())) {
            ZEST_String t;
            writer.Set(2, 8, t.Format(ZESS_MSG_SYS_BYTES, ZEST_String(std::to_string(OsBlockSize()).c_str())));
        }
        writer.Write(2);
        // The cells keep their text between writes, so they are blanked; otherwise a system with a
        // missing figure would show that of the system before it.
        for (int f = 1; f <= 8; ++f)
            writer.Set(2, f, empty);
    }
    // The stream is closed before the transaction it was opened in is committed.
    txn.CloseStream();
    txn.Commit();
    // These fields start at 3, not at 1, so they are deleted one by one before their style, while
    // the data style's fields 1 to 8 go through zess_delete_style.
    for (int f = 3; f <= 12; ++f)
        writer.Delete_field(1, f);
    writer.Delete_style(1);
    zess_delete_style(writer, 2, 8);
}

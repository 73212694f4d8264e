// ZEOB_HWEnvironment: defaults, insert and delete of the system row, and its
// statement in the environment definition file.
#include "zeob_hwenvironment.h"

#include <cstdio>
#include <string>

#include "zedb_txn.h"
#include "zess_rows.h"
#include "zeob_session_file.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

ZEOB_HWEnvironment::ZEOB_HWEnvironment()
{
    Type(ZE_K_OBJ_HW_SYSTEM);
    Status(0x800);
    for (int n = 1; n <= 8; ++n) {
        if (n >= 2 && n <= 5) {
            NumAttrIs(n, ZEVA_K_SCALE2);
            NumAttr(n, -99900);
        } else {
            NumAttr(n, -999);
        }
    }
}

ZEOB_HWEnvironment::ZEOB_HWEnvironment(const ZEOB_HWEnvironment& other) : ZEOB_Base(other), ZEEL_Element(other) { }

void ZEOB_HWEnvironment::Insert()
{
    zess_insert_replacing(*this);
}

void ZEOB_HWEnvironment::Delete(long flag)
{
    zess_delete_row(*this, flag, ZESS_MSG_SYSTEM_DELETE);
}

void ZEOB_HWEnvironment::Export(ZEWR_Report_writer& writer)
{
    writer.Blank_line();
    writer.Blank_line();
    writer.Write(4, ZEST_String(("SYSTEM NAME IS " + zess_quote(Name())).c_str()), 0);
    auto option = [&](const std::string& text) {
        writer.Write(0, ZEST_String(""), 1);
        writer.Write(8, ZEST_String(text.c_str()), 0);
    };
    auto percent = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%3.2f%%", v);
        return std::string(buffer);
    };
    if (IsValid(TotalMemory()))
        option("TOTAL_MEMORY IS " + std::to_string(TotalMemory()) + "Mb");
    const struct {
        const char* keyword;
        int n;
    } utils[] = {{"AVERAGE_MEMORY_UTILIZATION", 2},
                 {"MAXIMUM_MEMORY_UTILIZATION", 3},
                 {"AVERAGE_CPU_UTILIZATION", 4},
                 {"MAXIMUM_CPU_UTILIZATION", 5}};
    for (const auto& u : utils) {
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
    list.Purge([](ZEEL_Element* e) { delete static_cast<ZEOB_HWEnvironment*>(e); });
}

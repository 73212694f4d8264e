// ZEOB_HWEnvironment: one system (computer) of a tuning session's
// environment, a ZE_OBJECT row of type 601 whose parent is the session, with
// the figures the analysis needs about it. Also a list element: the
// environment keeps its systems in a list.
//
// Columns: ZE_NUM_ATTR_01 TotalMemory (MB), 02..05 the memory and processor
// utilisations (hundredths of a percent), 06 NumberOfCpus, 07 OsType,
// 08 OsBlockSize (bytes).
#pragma once

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeob_attributes.h"

class ZEWR_Report_writer;

class ZEOB_HWEnvironment : public ZEOB_Base, public ZEEL_Element {
public:
    // ZEOB_Base defaults, type 601, status 0x800, every figure missing
    // (-999; the utilisations in hundredths).
    ZEOB_HWEnvironment();
    ZEOB_HWEnvironment(const ZEOB_HWEnvironment& other);
    ~ZEOB_HWEnvironment() override = default;
    ZEEL_Element* Clone() const override { return new ZEOB_HWEnvironment(*this); }

    long HWEnv() const { return Id(); }
    long HWEnv(long id) { return Id(id); }
    ZEOB_NUM_ATTRIBUTE(TotalMemory, 1, zeob_range(0, -999), ZESS_MSG_SYS_LABEL_MEMORY,
                       ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    double AvgMemoryUtil() const { return NumAttr(2) * 0.01; }
    double AvgMemoryUtil(long v) { return Hundredths(2, v * 100); }
    double AvgMemoryUtil(double v) { return Hundredths(2, static_cast<long>(v * 100)); }
    double MaxMemoryUtil() const { return NumAttr(3) * 0.01; }
    double MaxMemoryUtil(long v) { return Hundredths(3, v * 100); }
    double MaxMemoryUtil(double v) { return Hundredths(3, static_cast<long>(v * 100)); }
    double AvgCpuUtil() const { return NumAttr(4) * 0.01; }
    double AvgCpuUtil(long v) { return Hundredths(4, v * 100); }
    double AvgCpuUtil(double v) { return Hundredths(4, static_cast<long>(v * 100)); }
    double MaxCpuUtil() const { return NumAttr(5) * 0.01; }
    double MaxCpuUtil(long v) { return Hundredths(5, v * 100); }
    double MaxCpuUtil(double v) { return Hundredths(5, static_cast<long>(v * 100)); }
    ZEOB_NUM_ATTRIBUTE(NumberOfCpus, 6, zeob_range(0, -999), ZESS_MSG_SYS_LABEL_CPUS,
                       ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    ZEOB_NUM_ATTRIBUTE(OsType, 7, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(OsBlockSize, 8, zeob_range(0, -999), ZESS_MSG_SYS_LABEL_BLOCK,
                       ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    ZEVA_Int* AddrHWEnv() { return AddrId(); }
    ZEVA_Int* AddrAvgMemoryUtil() { return AddrNumAttr(2); }
    ZEVA_Int* AddrMaxMemoryUtil() { return AddrNumAttr(3); }
    ZEVA_Int* AddrAvgCpuUtil() { return AddrNumAttr(4); }
    ZEVA_Int* AddrMaxCpuUtil() { return AddrNumAttr(5); }

    // In a read-write transaction: with Mod bit 0x1 an existing system of
    // the same parent and name is deleted first; else a duplicate is 7058.
    void Insert();
    // Progress 13001 when flag is not 0, then the row and its user rules.
    void Delete(long flag) override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    // Header attributes, then total memory, the four utilisations (per
    // cent, 0 to 100), the number of processors and the block size.
    void AttributesOnEdit(long adding) override;
    // The systems section of the session data report: every system of the
    // parent session (this object's Parent and Type), one row each; this
    // object holds the last row afterwards.
    void HW_Report(ZEWR_Report_writer& writer);
    void AddFromUI() override { Insert(); }
    // Writes the system as a SYSTEM NAME option of the environment file: at
    // 4 blanks "SYSTEM NAME IS '<name>'" without a line end, then for each
    // figure that is present a line end and the option at 8 blanks.
    void Export(ZEWR_Report_writer& writer);
    using ZEOB_Base::Export;

    // Deletes every system of the list and empties it.
    static void Purge_list(ZELI_List& list);

private:
    double Hundredths(int n, long v)
    {
        NumAttr(n, v);
        return NumAttr(n) * 0.01;
    }
};

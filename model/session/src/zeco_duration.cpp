// ZECO_Collect::StartInstDurationCollection: marks the instances chosen for
// the duration collection, starts the collector zecoin detached with its
// repository log-on on its standard input (never on its command line) and
// records in the session which process runs, since when and where. A
// log-on the collector could not use (none, or not of its form) is refused
// before anything is marked or started.
#include <signal.h>

#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_process.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeut_workbench.h"

namespace {

// Limit of the session's computer column (ZE_STR_ATTR_04).
constexpr unsigned long kComputerLength = 30;

// Writes the collector's identity into the session's row.
void RecordCollector(long session, long pid, const ZECO_StartTime& start, const ZEST_String& computer)
{
    ZEVA_Int p(static_cast<int32_t>(pid));
    ZEVA_Int low(static_cast<int32_t>(start.Low));
    ZEVA_Int high(static_cast<int32_t>(start.High));
    ZEST_String c(computer);
    ZEVA_Int id(static_cast<int32_t>(session));
    ZELI_List binds;
    for (ZEVABaseType* v : std::initializer_list<ZEVABaseType*>{&p, &low, &high, &c, &id})
        binds.Append(v);
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_03 = :1, ZE_NUM_ATTR_04 = :2, ZE_NUM_ATTR_05 = :3, "
                           "ZE_STR_ATTR_04 = :4 WHERE ZE_ID = :5 AND ZE_TYPE = 10"),
               &binds);
    txn.Commit();
}

}  // namespace

void ZECO_Collect::MarkChosenInstances()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEOB_Base marker;
    for (const ZELI_ListEntry* e = m_instances.Head(); e; e = e->Next()) {
        auto* item = static_cast<ZEDM_Directory*>(e->Element());
        if (!item->CollectFlag() && item->UserFlag())
            marker.Set_status(item->Id(), ZEOB_K_STATUS_COLLECT);
        else if (item->CollectFlag() && !item->UserFlag())
            marker.Clear_status(item->Id(), ZEOB_K_STATUS_COLLECT);
    }
    txn.Commit();
}

void ZECO_Collect::StartInstDurationCollection()
{
    CollectStatus(ZECO_K_STEP_INSTANCE, 1);
    zeut_wip_message(ZESS_MSG_DURATION_START);
    // Without a log-on the collector could only fail on its own, unseen:
    // refused here, before anything is marked or started.
    ZEST_String logon("");
    GetLogonInfo(logon);
    if (!zeco_logon_well_formed(logon.View())) {
        logon.Copy(std::string(logon.View().size(), ' ').c_str());
        zeex_signal_throw<ZEEX_Exception>(ZESS_MSG_COLLECTOR_NO_LOGON);
    }
    if (CollectInstance() == 0)
        MarkChosenInstances();

    ZEST_String program;
    zefl_construct_filename(program, ZEST_String("${corvan_home}bin/zecoin"), ZEST_String("*"), 0);
    if (!zeco_safe_executable(std::string(program.View())))
        zeex_signal_throw<ZEEX_FileError>(ZESS_MSG_COLLECTOR_UNSAFE, program);

    const std::vector<std::string> arguments = {std::to_string(m_collInstStatDuration.Int()),
                                                std::to_string(m_collInstStatFrequency.Int()),
                                                std::to_string(SessionId())};
    std::string input(logon.View());
    input += '\n';
    logon.Copy(std::string(logon.View().size(), ' ').c_str());
    int error = 0;
    const long pid = zeco_spawn_detached(std::string(program.View()), arguments, input, &error);
    input.assign(input.size(), ' ');
    if (pid < 0) {
        zemm_signal(ZESS_MSG_SPAWN_FAILED, static_cast<unsigned long>(error));
        throw ZEEX_Exception(ZESS_MSG_SPAWN_FAILED);
    }

    // Nothing between the start and the record can fail: a collector that
    // has already ended leaves a zero start time, which no process has.
    ZECO_StartTime start;
    zeco_process_start_time(pid, &start);
    const ZEST_String computer = zeco_computer_name(kComputerLength);
    try {
        RecordCollector(SessionId(), pid, start, computer);
    } catch (...) {
        // A collector nobody can see or stop is not left running.
        kill(static_cast<pid_t>(pid), SIGTERM);
        throw;
    }
    zeut_wip_message(ZESS_MSG_DURATION_STARTED);
    CollectStatus(ZECO_K_STEP_INSTANCE, 0);
}

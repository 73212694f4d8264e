// ZECO_Collect::StartInstDurationCollection: marks the instances chosen for
// the duration collection, takes their first sample, starts the collector
// zecoin detached with its repository log-on on its standard input (never
// on its command line) and records in the session which process runs,
// since when and where. A log-on the collector could not use (none, or not
// of its form) is refused before anything is marked, sampled or started.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_part.h"
#include "zeco_process.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zeut_settings.h"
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

// Commits the repository connection now, whatever transactions are open
// (the caller's run included; they stay open for what follows): the
// collector is another process and reads only what is committed, so the
// instances' marks and the begin rows must be there before it starts, not
// when the caller's transaction ends. The start is the run's last act, so
// what the run collected is complete by then.
void ShareWithCollector()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.CheckpointCommit();
    txn.Commit();
}

// Removes the begin rows of the instances (a start that failed after their
// first samples), committed at once as they were; a failure here leaves
// the start's own to be reported.
void DropBeginRows(const std::vector<long>& instances)
{
    try {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_InstanceStats remover;
        for (const long id : instances) {
            ZEOB_InstanceStats row;
            row.Instance(id);
            remover.DeleteBstat(row);
        }
        txn.CheckpointCommit();
        txn.Commit();
    } catch (const ZEEX_Exception&) { }
}

// The collector's program file: bin/zecoin under the installation's home
// when the setting corvan_home names one, else zecoin beside the running
// program (where the build and the installation put it), never a name
// taken relative to the working directory. A missing file: 7029.
ZEST_String CollectorProgram()
{
    ZEST_String home;
    zeut_getenv(ZEST_String("corvan_home"), home);
    std::string name;
    if (!home.IsMissing() && !home.View().empty()) {
        name = "${corvan_home}bin/zecoin";
    } else {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        name = ec ? std::string("zecoin") : (self.parent_path() / "zecoin").string();
    }
    ZEST_String program;
    zefl_construct_filename(program, ZEST_String(name.c_str()), ZEST_String("*"), 0);
    return program;
}

// Puts the instances' marks back as they were (a start that failed),
// committed at once when the start had already committed them; a failure
// here leaves the start's own to be reported.
void RestoreMarks(const std::vector<ZECO_Collect::ChosenMark>& marks, bool committed)
{
    try {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Base marker;
        for (const ZECO_Collect::ChosenMark& mark : marks) {
            if (mark.marked)
                marker.Set_status(mark.instance, ZEOB_K_STATUS_COLLECT);
            else
                marker.Clear_status(mark.instance, ZEOB_K_STATUS_COLLECT);
        }
        if (committed)
            txn.CheckpointCommit();
        txn.Commit();
    } catch (const ZEEX_Exception&) { }
}

}  // namespace

std::vector<ZECO_Collect::DurationInstance> ZECO_Collect::DurationInstances(long session)
{
    ZEVA_Int s(static_cast<int32_t>(session));
    ZEVA_Int id;
    ZEVA_Int parent;
    ZEVA_Int status;
    ZELI_List binds;
    binds.Append(&s);
    ZELI_List results;
    results.Append(&id);
    results.Append(&parent);
    results.Append(&status);
    std::vector<DurationInstance> chosen;
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT ZE_ID, ZE_PARENT, ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_PARENT IN "
                               "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = 100) ORDER BY ZE_ID"),
                   &binds, &results);
    while (txn.Select() == ZEDB_K_ROW)
        if (status.Int() & ZEOB_K_STATUS_COLLECT)
            chosen.push_back({id.Int(), parent.Int()});
    txn.CloseStream();
    txn.Commit();
    return chosen;
}

std::vector<long> ZECO_Collect::TakeFirstDurationSamples()
{
    std::vector<long> taken;
    const long mode = zeco_sample_mode(m_collInstStatDuration.Int());
    if (mode != 2)
        return taken;
    try {
        for (const DurationInstance& chosen : DurationInstances(SessionId())) {
            if (std::find(m_firstSampled.begin(), m_firstSampled.end(), chosen.instance) != m_firstSampled.end())
                continue;
            TakeFirstDurationSample(chosen, mode);
            taken.push_back(chosen.instance);
        }
    } catch (...) {
        DropBeginRows(taken);
        throw;
    }
    return taken;
}

void ZECO_Collect::TakeFirstDurationSample(const DurationInstance& chosen, long mode)
{
    ZEOB_Instance instance;
    instance.Id(chosen.instance);
    instance.SelectById();
    zeut_wip_message(ZESS_MSG_COLLECT_STATS, instance.Name());
    auto sample = [&] {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_InstanceStats::CollectSample(chosen.instance, chosen.database, mode, m_collInstStatInterval.Int());
        txn.Commit();
    };
    if (Connected() && TargetInstance() == chosen.instance) {
        sample();
        return;
    }
    // Another instance's target the record holds stays logged on meanwhile
    // and is its open target again afterwards.
    const long asideInstance = m_targetInstance;
    const bool asideRelease = m_releaseAtEnd;
    ZEDB_HeldTarget aside = m_target.Hold();
    auto restore = [&] {
        m_target.Resume(aside);
        m_targetInstance = m_target.IsOpen() ? asideInstance : ZEVA_MISSING;
        m_releaseAtEnd = asideRelease;
    };
    try {
        ConnectTarget(instance);
        sample();
        DisconnectTarget();
    } catch (...) {
        try {
            DisconnectTarget();
        } catch (const ZEEX_Exception&) {
            // The sample's own failure is the one reported.
        }
        restore();
        throw;
    }
    restore();
}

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
    // The marks as they stood before this setup chose: a start that fails
    // takes back what the run marked for it.
    std::vector<ChosenMark> before;
    for (const ZELI_ListEntry* e = m_instances.Head(); e; e = e->Next()) {
        auto* item = static_cast<ZEDM_Directory*>(e->Element());
        before.push_back({item->Id(), item->CollectFlag() != 0});
    }
    bool shared = false;
    try {
        if (CollectInstance() == 0)
            MarkChosenInstances();
        StartCollector(logon, shared);
    } catch (...) {
        RestoreMarks(before, shared);
        throw;
    }
    zeut_wip_message(ZESS_MSG_DURATION_STARTED);
    CollectStatus(ZECO_K_STEP_INSTANCE, 0);
}

void ZECO_Collect::StartCollector(ZEST_String& logon, bool& shared)
{
    const ZEST_String program = CollectorProgram();
    if (!zeco_safe_executable(std::string(program.View())))
        zeex_signal_throw<ZEEX_FileError>(ZESS_MSG_COLLECTOR_UNSAFE, program);

    const std::vector<std::string> arguments = {std::to_string(m_collInstStatDuration.Int()),
                                                std::to_string(m_collInstStatFrequency.Int()),
                                                std::to_string(SessionId())};
    std::string input(logon.View());
    input += '\n';
    logon.Copy(std::string(logon.View().size(), ' ').c_str());
    // The log-on leaves memory however the start ends.
    struct Wipe {
        ~Wipe() { text.assign(text.size(), ' '); }
        std::string& text;
    } wipe{input};

    // The begin rows come first, so that zecoin's first sample closes an
    // interval; they go again when the start fails.
    const std::vector<long> begun = TakeFirstDurationSamples();
    try {
        ShareWithCollector();
        shared = true;
        int error = 0;
        const long pid = zeco_spawn_detached(std::string(program.View()), arguments, input, &error);
        input.assign(input.size(), ' ');
        if (pid < 0) {
            zemm_signal(ZESS_MSG_SPAWN_FAILED, static_cast<unsigned long>(error));
            throw ZEEX_Exception(ZESS_MSG_SPAWN_FAILED);
        }

        // Nothing between the start and the record can fail: a collector
        // that has already ended leaves a zero start time, which no process
        // has.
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
    } catch (...) {
        DropBeginRows(begun);
        throw;
    }
}

// ZECO_DurationRun: the sampling loop of zecoin and one sample.
#include "zecoin_run.h"

#include <time.h>

#include <algorithm>
#include <vector>

#include "zeco_collect.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_base.h"
#include "zeob_instance.h"
#include "zeob_instancestats.h"
#include "zess_msgids.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

volatile sig_atomic_t ZECO_DurationRun::s_stop = 0;

namespace {

// Is `session` a tuning session of the repository?
bool SessionExists(long session)
{
    ZEVA_Int s(static_cast<int32_t>(session));
    ZEVA_Int type(static_cast<int32_t>(ZE_K_OBJ_TUNE_SESSION));
    ZEVA_Int found;
    ZELI_List binds;
    binds.Append(&s);
    binds.Append(&type);
    ZELI_List results;
    results.Append(&found);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_ID = :1 AND ZE_TYPE = :2"), &binds, &results);
    const bool exists = txn.Select() == ZEDB_K_ROW;
    txn.CloseStream();
    txn.Commit();
    return exists;
}

// Throws the cancel warning when a stop was requested.
void CheckStop()
{
    if (ZECO_DurationRun::StopRequested() || zeut_poll_ctrl_c())
        throw ZEEX_Warning(ZESS_MSG_CANCELLED);
}

}  // namespace

ZECO_DurationRun::ZECO_DurationRun(long duration, long frequency, long session) : m_session(session)
{
    long unit = 60;
    zeut_getenv(ZEST_String("zecoin_time_unit"), &unit);
    if (unit < 1)
        unit = 1;
    // The interval the Instance page gives the driver's own sample: 60 /
    // frequency (integer division), at least one unit; without a frequency
    // one sample closes the whole duration.
    m_interval = frequency > 0 ? std::max(60 / frequency, 1L) : std::max(duration, 0L);
    m_samples = frequency > 0 && m_interval > 0 ? std::max(duration / m_interval, 1L) : 1;
    m_period = m_interval * unit;
}

void ZECO_DurationRun::RequestStop()
{
    s_stop = 1;
}

bool ZECO_DurationRun::Wait() const
{
    // Short sleeps, so that a stop request ends the wait at once.
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += m_period;
    for (;;) {
        if (s_stop)
            return false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec >= end.tv_nsec))
            return true;
        timespec step{0, 50 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

long ZECO_DurationRun::Run()
{
    // A session that is not there is a wrong call, found before the first
    // wait rather than after it.
    if (!SessionExists(m_session)) {
        zemm_signal(ZESS_MSG_ZECOIN_NO_SESSION, m_session);
        throw ZEEX_Error(ZESS_MSG_ZECOIN_NO_SESSION);
    }
    for (long k = 1; k <= m_samples; ++k) {
        if (!Wait())
            break;
        if (TakeSample(k == m_samples ? 999 : 2) == 0) {
            // Nothing to sample (the marks were taken away): the run ends.
            zemm_signal(ZESS_MSG_ZECOIN_NO_INSTANCE, m_session);
            break;
        }
        ++m_taken;
    }
    return m_taken;
}

long ZECO_DurationRun::TakeSample(long mode)
{
    const std::vector<ZECO_Collect::DurationInstance> chosen = ZECO_Collect::DurationInstances(m_session);
    for (const ZECO_Collect::DurationInstance& c : chosen) {
        ZEDB_ReadWriteRepositoryTxn txn;
        SampleInstance(c.instance, c.database, mode);
        CheckStop();
        txn.Commit();
    }
    return static_cast<long>(chosen.size());
}

void ZECO_DurationRun::SampleInstance(long instance, long database, long mode)
{
    ZEOB_Instance row;
    row.Id(instance);
    row.SelectById();
    ZECO_TargetSession target;
    row.OpenTarget(target);
    ZEOB_InstanceStats::CollectSample(instance, database, mode, m_interval);
    target.Close();
}

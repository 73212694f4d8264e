// ZECO_DurationRun: the work of the instance-duration collector zecoin. It
// takes the later samples of a duration collection of one tuning session:
// `frequency` times an hour (every 60 / frequency minutes, the interval the
// Instance page records), for the duration it was given, one sample of each
// instance of the session's database chosen for duration collection
// (status bit 0x4000), the last one closing the run. Each sample of an
// instance is one repository transaction: it is committed whole or, when
// the collector is stopped (SIGTERM) or the repository or target fails
// during it, rolled back whole. Samples committed earlier stay.
//
// Time units: the duration and the interval are counted in minutes of the
// setting zecoin_time_unit seconds (default 60), so that a test can run an
// hour's collection in a minute.
//
// The collector process runs this on its one thread; the stop request is
// the only thing a signal handler touches.
#pragma once

#include <csignal>

class ZECO_DurationRun {
public:
    ZECO_DurationRun(long duration, long frequency, long session);

    // Takes the samples: the number of samples is duration / interval (at
    // least 1), the first after one interval. Returns the number of samples
    // taken. A stop request ends the wait or the sample in progress (which
    // is rolled back); failures of the repository or the target are thrown
    // after the sample in progress was rolled back. When no instance is
    // chosen any more the run ends with message 12186 pending. A session
    // that does not exist is thrown at once (message 12188).
    long Run();
    // One sample of every chosen instance: mode 2 inside the run, 999 for
    // the last sample. Returns the number of instances sampled.
    long TakeSample(long mode);

    long Samples() const { return m_samples; }
    // Samples taken so far (committed for every chosen instance).
    long Taken() const { return m_taken; }
    long PeriodSeconds() const { return m_period; }

    // Asks the run to stop (from a signal handler).
    static void RequestStop();
    static bool StopRequested() { return s_stop != 0; }

private:
    // Sleeps one period; false when a stop was requested meanwhile.
    bool Wait() const;
    // Takes one sample (mode 2 or 999) of the instance into the repository
    // through the instance statistics' collection, with the target open for
    // the instance (its transaction is the caller's).
    void SampleInstance(long instance, long database, long mode);

    long m_session;
    long m_interval;  // minutes between two samples
    long m_samples;
    long m_period;
    long m_taken = 0;
    static volatile sig_atomic_t s_stop;
};

// The analysis run of a tuning session through the rule engine.
#include "zess_analysis.h"

#include "zeau_audit.h"
#include "zedb_txn.h"
#include "zeob_base.h"
#include "zekb_engine.h"
#include "zeob_tunesession.h"
#include "zeut_workbench.h"
#include "zevd_rejections.h"

void zess_perform_analysis(long session)
{
    ZEOB_Tunesession tunesession;
    tunesession.Id(session);
    tunesession.SelectById();
    {
        // Until the rules have run to their end the findings may be half
        // rewritten: the session says so while they run and after a failure.
        ZEDB_ReadWriteRepositoryTxn start;
        tunesession.Analysis_status(ZEOBTS_INCOMPLETE);
        tunesession.Update_analysis_status();
        start.Commit();
    }
    // The run itself is one transaction: a failure or a cancel leaves the
    // last analysis's findings as they were (marked incomplete), never half
    // of a new one.
    ZEDB_ReadWriteRepositoryTxn run;
    ZEOB_CommitHold hold;
    // A new analysis replaces the findings and the audit text of the last;
    // their rejections are kept for the proposals the new one makes again.
    // The count goes back to 0 in the run, so a failure or a cancel keeps
    // it with the findings it counts.
    ZEVD_Rejections::KeepRejected(session);
    tunesession.ZeroRejectCount();
    ZEAU_Audit previous;
    previous.Id(session);
    previous.Delete(0);
    zeut_wip_message(ZESS_MSG_ANALYSIS_RUNNING);
    {
        ZEKB_Engine engine;
        ZEKB_Engine::Id(0, session);
        ZEKB_Engine::Execute_rules();
    }
    // A proposal made again whose rejection was kept comes back rejected.
    tunesession.SetRejectCount(ZEVD_Rejections::Apply(session));
    // Only a run that went through to its end marks the session analysed.
    tunesession.SetAnalysisDate();
    tunesession.Analysis_status(ZEOBTS_COMPLETE);
    tunesession.Update_analysis_status();
    run.Commit();
}

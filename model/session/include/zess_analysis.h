// The analysis run of a tuning session: the rules of the knowledge base
// (the settings kb_rule_bootstrap_file and kb_rule_bootstrap_command) run
// over the session's repository objects and store their recommendations;
// the session is then marked analysed. The analysis page calls it; the
// tuning road runs it without a page.
#pragma once

// Progress of the run: "Analysing the session ...".
enum : long { ZESS_MSG_ANALYSIS_RUNNING = 23037 };

// Runs the analysis of session: its rejected-recommendation count set to
// 0 and its analysis status 1 (incomplete) stored, committed together;
// then, in one transaction, the findings and audit text of its last
// analysis deleted, progress 23037, the rule engine with master id 0 =
// session, the bootstrap rules run, the last analysis date set to now and
// the analysis status 2 stored. A failure (the rules', the engine's, a
// cancel) passes out with the run rolled back: the last analysis's findings
// and date as they were and the status 1, so nothing that needs a complete
// analysis (the implementation files) takes them for one. Inside a caller's
// transaction that rolls back, nothing of it stays.
void zess_perform_analysis(long session);

// Shared helpers of the package library zeglue: reading the arguments of
// an external procedure and reporting a refusal. Each package of the
// library has a source file of its own (zeglue_<package>.cpp) whose entry
// function, exported under the package's name, registers its procedures.
#pragma once

#include "zekb_engine.h"
#include "zekb_link.h"
#include "zest_string.h"

namespace zeglue {

// Argument i of the call as text, integer or double.
ZEST_String Text(ZEKB_Link& link, long i);
long Integer(ZEKB_Link& link, long i);
double Real(ZEKB_Link& link, long i);

// Registers procedure under "package::name".
void Define(const char* package, const char* name, zekb_extern_fn procedure);

// Signals message id with its argument and ends the running rule with it.
[[noreturn]] void Refuse(long id, long argument = 0);
[[noreturn]] void Refuse(long id, const ZEST_String& argument);

// Refuses (14816, naming the procedure) when the engine runs an imported
// script: the procedures that write analysis results call it first.
void Trusted_only(ZEKB_Link& link);

// Whether a restricted script (an import) may reach object id: the object
// the import fills or one below it, or with above also one of the objects
// above the one it fills. Never when no import runs or it fills base rules.
bool Reachable(long id, bool above);

// Writes text as a paragraph row, then a blank row, into the audit that
// the running analysis has open (common::audit_open), so that its report
// says it too; nothing when no audit is open.
void Audit_note(const ZEST_String& text);

// Returns success to the rule language.
void Succeed(ZEKB_Link& link);

// A procedure without arguments that has nothing to do (the init and
// release procedures of packages that hold nothing): returns success.
void Nothing(ZEKB_Link& link);

}  // namespace zeglue

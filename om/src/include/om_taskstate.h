// The task state of a task control and the object-change observer.
//
// A task control keeps its state between calls as an automation variant
// (platform/ole) that carries nothing but the identity of the statement it
// edits: empty before the control has a statement, else a one-dimensional
// array of texts (lower bound 0, one element) holding the statement's
// sequence number in decimal. The statement's operation and parameters live
// in the repository. The conversions are ParallelStatement's
// (ParallelStatement(const zeole::Variant&), taskState, generateTcl).
//
// The observer hears every change of a persistent object (1 modified, 4
// dropped or deleted). A run of identical notifications reaches it once; the
// last one is delivered once more when the transaction commits. Everything
// here runs under the object-model lock.
#pragma once

#include "om_observer.h"
#include "om_operation.h"

namespace zeole {
class Variant;
}

class ObjectObserver {
public:
    ObjectObserver() = default;
    virtual ~ObjectObserver() = default;
    virtual void objectChanged(ObjectID id, long code) = 0;
};

// The hook that hands the object model's notifications to `observer`
// (null: a hook that records nothing) with the repetition filter described
// above; pass it to omInitialize. Also installs flushObjectChange as the
// commit's delivery of the pending notification.
ObjectChangeHook objectObserverHook(ObjectObserver* observer);
// Installs `observer` directly as the object model's change hook.
void setObjectObserver(ObjectObserver* observer);
// Delivers the pending notification once more, if there is one and an
// observer is installed, then clears it.
void flushObjectChange();

// The statement a task control edits. The control keeps one TaskStatement:
// a call with an empty task state reuses the statement already made for the
// control (as long as it exists) instead of storing a new one each time.
class TaskStatement {
public:
    // The statement of `taskState`; see ParallelStatement(const
    // zeole::Variant&). Message 273 for a task state of another form.
    ParallelStatement statement(const zeole::Variant& taskState);
    // The statement of `taskState` for a task that runs `operation`. A state
    // naming a statement of another operation is refused with message 273,
    // as a state of another form is, and nothing is held or changed. `gone`
    // (when given) becomes the number of the statement the state named when
    // that no longer exists and a new one was made in its place, else 0.
    ParallelStatement statement(const zeole::Variant& taskState, const ParallelOperation& operation, long* gone);

private:
    ParallelStatement held_;
};

// Task states of the task controls, the statement's Tcl as a variant, and
// the object-change observer with its repetition filter.
#include "om_taskstate.h"

#include <array>
#include <string>

#include "om_message.h"
#include "om_start.h"
#include "zeole_variant.h"

namespace {

struct Pending {
    ObjectObserver* observer = nullptr;
    ObjectID id;
    long code = 0;
    bool pending = false;
};

Pending& pending()
{
    static Pending p;
    return p;
}

void deliver(const ObjectID& id, long code)
{
    Pending& p = pending();
    if (!p.observer)
        return;
    bool repeated = p.pending && p.id == id && p.code == code;
    p.id = id;
    p.code = code;
    p.pending = true;
    if (!repeated)
        p.observer->objectChanged(id, code);
}

[[noreturn]] void refuseTaskState(int line)
{
    omRaise(OM_MSG_TASK_STATE, "taskstate", line);
}

// The sequence number a non-empty task state holds.
long taskStateNumber(const zeole::Variant& state)
{
    const zeole::Variant& v = state.Deref();
    if (!v.IsArray() || v.Array().ElementType() != zeole::VarType::BStr || v.Array().Dimensions() != 1 ||
        v.Array().LowerBound(0) != 0 || v.Array().ElementCount(0) != 1)
        refuseTaskState(__LINE__);
    zeole::Variant element;
    std::array<std::int32_t, 1> index = {0};
    zeole::Variant number;
    if (v.Array().GetElement(index, element) != zeole::Status::Ok ||
        zeole::ChangeType(element, zeole::VarType::I4, number) != zeole::Status::Ok)
        refuseTaskState(__LINE__);
    return number.I4();
}

}  // namespace

ObjectChangeHook objectObserverHook(ObjectObserver* observer)
{
    pending() = Pending{observer, ObjectID(), 0, false};
    omSetFlushObjectChange(&flushObjectChange);
    if (!observer)
        return {};
    return &deliver;
}

void setObjectObserver(ObjectObserver* observer)
{
    setObjectChangeHook(objectObserverHook(observer));
}

void flushObjectChange()
{
    Pending& p = pending();
    if (!p.pending)
        return;
    p.pending = false;
    if (p.observer)
        p.observer->objectChanged(p.id, p.code);
}

// ------------------------------------------------------------ task state

ParallelStatement::ParallelStatement(const zeole::Variant& taskState)
{
    if (!taskState.Deref().IsEmpty()) {
        long number = taskStateNumber(taskState);
        try {
            attach(kParallelStatementType, NamedObject(ObjectID(kParallelStatementType, number)));
            return;
        } catch (const OMMessage& m) {
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
            // The statement is gone: the control starts afresh below.
        }
    }
    attach(new ParallelStatementRep(nullptr, 0));
}

void ParallelStatement::taskState(zeole::Variant* out) const
{
    zeole::Variant text;
    zeole::ChangeType(zeole::Variant(static_cast<std::int32_t>(objectID().sequenceID_)), zeole::VarType::BStr, text);
    *out = zeole::Variant(zeole::SafeArray::Vector(zeole::VarType::BStr, {text}));
}

int ParallelStatement::generateTcl(zeole::Variant& out) const
{
    std::string text;
    int generated = statementRep()->generateTcl(text);
    out = zeole::Variant(text);
    return generated;
}

ParallelStatement TaskStatement::statement(const zeole::Variant& taskState)
{
    if (taskState.Deref().IsEmpty() && !held_.isNull()) {
        try {
            held_.rep();
            return held_;
        } catch (const OMMessage& m) {
            if (m.id() != OM_MSG_NO_OBJECT)
                throw;
        }
    }
    held_ = ParallelStatement(taskState);
    return held_;
}

ParallelStatement TaskStatement::statement(const zeole::Variant& taskState, const ParallelOperation& operation,
                                           long* gone)
{
    if (gone)
        *gone = 0;
    if (taskState.Deref().IsEmpty())
        return statement(taskState);
    const long number = taskStateNumber(taskState);
    ParallelStatement named(taskState);
    if (named.objectID().sequenceID_ != number) {
        // The saved statement is gone: the new one stands in its place.
        if (gone)
            *gone = number;
        held_ = named;
        return held_;
    }
    // A statement of another task keeps its operation and parameters: loading
    // it here would rewrite it into this task's at the next save.
    try {
        if (named.operation().objectID() != operation.objectID())
            refuseTaskState(__LINE__);
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
        // No operation yet: a statement that was never saved by any task.
    }
    held_ = named;
    return held_;
}

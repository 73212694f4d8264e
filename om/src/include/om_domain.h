// Small helpers shared by the persistent classes of the distribution object
// model: text conditions of the id queries, finding one object, turning
// identity lists into typed handle lists, and the mark-after-change rule of
// the handle setters.
#pragma once

#include <string>
#include <vector>

#include "om_bulk.h"
#include "om_column.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_query.h"

// "<column> = :<n>", or "<column> is null" for an empty value: the call
// interface binds an empty text as NULL, and "= NULL" matches no row, so a
// stored empty text (also NULL) is found only this way. bindTextCondition
// binds the value for the first form and nothing for the second.
std::string textCondition(const std::string& column, int placeholder, const std::string& value);
void bindTextCondition(QueryObjectID& query, int placeholder, const std::string& value);

// The first object of `type`'s table matching `column` = `value` (text);
// OMMessage 87 when none.
ObjectID findByText(long type, const std::string& column, const std::string& value);
// The object of `type`'s table with that sequence number; 87 when none.
ObjectID findBySequence(long type, long sequence);
// Every object of `type`'s table with a positive sequence number, in fetch
// order.
void allOfType(long type, ObjectIDList& out);

// Appends one handle of class H (checked conversion: OMMessage 88 for another
// class) per identity, in order. A missing row raises 87; what was appended
// before stays. The rows not cached are read in bulk first.
template <class H>
void appendHandles(const ObjectIDList& ids, std::vector<H>& out)
{
    omLoadObjects(ids);
    for (const ObjectID& id : ids)
        out.push_back(H(NamedObject(id)));
}

// The identities of a handle list, in order.
template <class H>
ObjectIDList idsOf(const std::vector<H>& handles)
{
    ObjectIDList ids;
    for (const H& h : handles)
        ids.append(h.objectID());
    return ids;
}

// Runs `change`, then marks `object` modified, also when the change throws
// (the change's exception then continues); a message 87 of the marking is
// passed over. A change after which a column holds more than its row can
// store is undone and refused with OMMessage 257 (checkStorable): nothing is
// queued, so no later write fails on it.
template <class F>
void changeAndMark(NamedObject& object, F change)
{
    NamedObjectRep* rep = object.rep();
    RowImage before(*rep);
    try {
        change();
    } catch (...) {
        try {
            object.markModified();
        } catch (...) { }
        throw;
    }
    try {
        checkStorable(*rep);
    } catch (...) {
        before.restore(*rep);
        throw;
    }
    object.markModified();
}

// The representation behind `handle` as the class R.
template <class R>
R* repOf(const NamedObject& handle)
{
    return static_cast<R*>(handle.rep());
}

// The bulk reads of the object cache: rows by class, links by association.
#include "om_bulk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "om_cache.h"
#include "om_column.h"
#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_message.h"

namespace {

using Key = std::pair<std::int32_t, std::int32_t>;  // type, sequence

Key keyOf(const ObjectID& id)
{
    return {id.objectType_, id.sequenceID_};
}

// A blank of `type` to read rows into, or null when the type has no class.
std::unique_ptr<NamedObjectRep> scratchOf(long type)
{
    try {
        return std::unique_ptr<NamedObjectRep>(NamedObjectRep::createBlank(ObjectID(type, 0)));
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_CLASS_FOR_TYPE)
            throw;
        return nullptr;
    }
}

// Enters a copy of the row just read into `scratch` when it is an object of
// `type` that was asked for and is still not cached: the same steps as the
// per-object read (fields, links, cache, state stored).
void enterRow(const NamedObjectRep& scratch, long type, const std::set<std::int32_t>& wanted)
{
    const ObjectID id = scratch.objectID();
    ObjectCache& cache = ObjectCache::instance();
    if (id.objectType_ != type || !wanted.count(id.sequenceID_) || cache.find(id))
        return;
    std::unique_ptr<NamedObjectRep> rep(NamedObjectRep::createBlank(id));
    RowImage(const_cast<NamedObjectRep&>(scratch)).restore(*rep);
    rep->setupLinks();
    cache.insert(rep.get());
    rep.release()->setState(NamedObjectRep::kStored);
}

void loadType(long type, const std::set<std::int32_t>& wanted)
{
    std::unique_ptr<NamedObjectRep> scratch = scratchOf(type);
    if (!scratch)
        return;
    const RowImage blank(*scratch);
    ReadObjectsCursor cursor(classTableName(type));
    for (const auto& [low, high] : omSequenceRanges({wanted.begin(), wanted.end()}))
        for (bool row = cursor.first(*scratch, low, high); row; row = cursor.next()) {
            enterRow(*scratch, type, wanted);
            blank.restore(*scratch);  // a NULL column of the next row reads as in a blank
        }
}

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> omSequenceRanges(const std::vector<std::int32_t>& sorted)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (std::int32_t sequence : sorted) {
        if (!ranges.empty() && static_cast<std::int64_t>(sequence) - ranges.back().second <= kBulkGap)
            ranges.back().second = sequence;
        else
            ranges.emplace_back(sequence, sequence);
    }
    return ranges;
}

void omLoadObjects(const ObjectIDList& ids)
{
    ObjectCache& cache = ObjectCache::instance();
    std::map<long, std::set<std::int32_t>> byType;
    for (const ObjectID& id : ids)
        if (!id.isNull() && ClassRegistry::isValidType(id.objectType_) && !cache.find(id))
            byType[id.objectType_].insert(id.sequenceID_);
    for (const auto& [type, wanted] : byType)
        if (wanted.size() > 1)
            loadType(type, wanted);
}

void omLoadLinks(const ObjectIDList& holders, long association, ObjectIDList* linked)
{
    omLoadLinks(holders, std::vector<long>{association}, linked);
}

void omLoadLinks(const ObjectIDList& holders, const std::vector<long>& associations, ObjectIDList* linked)
{
    omLoadObjects(holders);
    ObjectCache& cache = ObjectCache::instance();
    // The collections still to read, by holder and association; all of one
    // kind and side.
    using PendingKey = std::pair<Key, std::int32_t>;
    std::map<PendingKey, LinkObjectIDCollection*> pending;
    std::vector<LinkObjectIDCollection*> inOrder;
    long kind = -1, side = -1;
    for (const ObjectID& id : holders) {
        NamedObjectRep* rep = id.isNull() ? nullptr : cache.find(id);
        if (!rep)
            continue;
        for (long association : associations) {
            LinkObjectIDCollection* links = rep->linkCollection(association);
            if (!links || links->associationID() != association)
                continue;
            if (kind < 0) {
                kind = links->kind();
                side = links->side();
            }
            if (links->kind() != kind || links->side() != side)
                continue;
            inOrder.push_back(links);
            if (!links->isCached())
                pending.emplace(PendingKey(keyOf(id), links->associationID()), links);
        }
    }
    if (!pending.empty()) {
        std::set<std::int32_t> sequences;
        for (const auto& [key, links] : pending)
            sequences.insert(key.first.second);
        std::map<PendingKey, ObjectIDList> found;
        std::set<PendingKey> refused;
        readLinksOfHolders(kind, associations.size() == 1 ? associations.front() : 0, side,
                           omSequenceRanges({sequences.begin(), sequences.end()}),
                           [&](const ObjectID& holder, const ObjectID& other, std::int32_t association) {
                               PendingKey key(keyOf(holder), association);
                               if (!pending.count(key))
                                   return;
                               if (!ClassRegistry::isValidType(other.objectType_))
                                   refused.insert(key);
                               found[key].append(other);
                           });
        // A link to a type outside the registry is left to the holder's own
        // read, which refuses it.
        for (const auto& [key, links] : pending)
            if (!refused.count(key))
                links->prime(found[key]);
    }
    if (!linked)
        return;
    std::set<Key> seen;
    for (const ObjectID& id : *linked)
        seen.insert(keyOf(id));
    for (LinkObjectIDCollection* links : inOrder)
        if (const ObjectIDList* ids = links->cachedIDs())
            for (const ObjectID& id : *ids)
                if (seen.insert(keyOf(id)).second)
                    linked->append(id);
}

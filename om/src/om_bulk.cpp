// The bulk reads of the object cache: rows by class, links by association.
#include "om_bulk.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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

// A hash key of an identity: exact.
std::uint64_t idKey(const ObjectID& id)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.objectType_)) << 32 |
        static_cast<std::uint32_t>(id.sequenceID_);
}

// A hash key of a holder's association: exact for types and associations
// below 65536; the entry found is checked against the holder and association.
std::uint64_t linkKey(const ObjectID& holder, std::int32_t association)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(holder.sequenceID_)) << 32 |
        (static_cast<std::uint32_t>(holder.objectType_) & 0xffffu) << 16 |
        (static_cast<std::uint32_t>(association) & 0xffffu);
}

// A blank of `type` to read a row into, or null when the type has no class.
std::unique_ptr<NamedObjectRep> blankOf(long type)
{
    try {
        return std::unique_ptr<NamedObjectRep>(NamedObjectRep::createBlank(ObjectID(type, 0)));
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_CLASS_FOR_TYPE)
            throw;
        return nullptr;
    }
}

// Enters `rep`, a blank of `type` the row was just read into, when it is an
// object of `type` that was asked for and is still not cached: the same
// steps as the per-object read (fields, links, cache, state stored).
void enterRow(std::unique_ptr<NamedObjectRep>& rep, long type, const std::vector<std::int32_t>& wanted)
{
    const ObjectID id = rep->objectID();
    ObjectCache& cache = ObjectCache::instance();
    if (id.objectType_ != type || !std::binary_search(wanted.begin(), wanted.end(), id.sequenceID_) || cache.find(id))
        return;
    rep->setupLinks();
    cache.insert(rep.get());
    rep.release()->setState(NamedObjectRep::kStored);
}

// Reads the rows of `wanted` (ascending, distinct) of `type`, each into a
// fresh blank, so a NULL column reads as in the per-object read.
void loadType(long type, const std::vector<std::int32_t>& wanted)
{
    std::unique_ptr<NamedObjectRep> target = blankOf(type);
    if (!target)
        return;
    ReadObjectsCursor cursor(classTableName(type));
    for (const auto& [low, high] : omSequenceRanges(wanted))
        for (bool row = cursor.first(*target, low, high); row; row = cursor.next(*target)) {
            enterRow(target, type, wanted);
            target = blankOf(type);  // taken, or holding a row not wanted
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
    std::map<long, std::vector<std::int32_t>> byType;
    for (const ObjectID& id : ids)
        if (!id.isNull() && ClassRegistry::isValidType(id.objectType_) && !cache.find(id))
            byType[id.objectType_].push_back(id.sequenceID_);
    for (auto& [type, wanted] : byType) {
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (wanted.size() > 1)
            loadType(type, wanted);
    }
}

void omLoadLinks(const ObjectIDList& holders, long association, ObjectIDList* linked)
{
    omLoadLinks(holders, std::vector<long>{association}, linked);
}

namespace {

using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
using EachLink = std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>;
// Reads the links of (kind, association or 0, side) of the holders in
// `ranges`: readLinksOfHolders or rows read before.
using LinkReader = std::function<void(long, long, long, const Ranges&, const EachLink&)>;

// omLoadLinks once the holders' rows are read, with the link rows from `read`.
void loadLinksWith(const ObjectIDList& holders, const std::vector<long>& associations, ObjectIDList* linked,
                   const LinkReader& read)
{
    ObjectCache& cache = ObjectCache::instance();
    // The collections still to read, with what was found for them; all of
    // one kind and side; found by holder and association through `index`.
    struct Pending {
        LinkObjectIDCollection* links;
        ObjectIDList found;
        bool refused = false;
    };
    std::vector<Pending> pending;
    std::unordered_map<std::uint64_t, std::size_t> index;
    std::vector<LinkObjectIDCollection*> inOrder;
    std::vector<std::int32_t> sequences;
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
            if (!links->isCached() && index.emplace(linkKey(id, association), pending.size()).second) {
                pending.push_back({links, {}, false});
                sequences.push_back(id.sequenceID_);
            }
        }
    }
    if (!pending.empty()) {
        std::sort(sequences.begin(), sequences.end());
        sequences.erase(std::unique(sequences.begin(), sequences.end()), sequences.end());
        read(kind, associations.size() == 1 ? associations.front() : 0, side, omSequenceRanges(sequences),
             [&](const ObjectID& holder, const ObjectID& other, std::int32_t association) {
                 auto it = index.find(linkKey(holder, association));
                 if (it == index.end())
                     return;
                 Pending& p = pending[it->second];
                 if (!(p.links->holder() == holder) || p.links->associationID() != association)
                     return;
                 if (!ClassRegistry::isValidType(other.objectType_))
                     p.refused = true;
                 p.found.append(other);
             });
        // A link to a type outside the registry is left to the holder's own
        // read, which refuses it.
        for (const Pending& p : pending)
            if (!p.refused)
                p.links->prime(p.found);
    }
    if (!linked)
        return;
    std::unordered_set<std::uint64_t> seen;
    for (const ObjectID& id : *linked)
        seen.insert(idKey(id));
    for (LinkObjectIDCollection* links : inOrder)
        if (const ObjectIDList* ids = links->cachedIDs())
            for (const ObjectID& id : *ids)
                if (seen.insert(idKey(id)).second)
                    linked->append(id);
}

}  // namespace

void omLoadLinks(const ObjectIDList& holders, const std::vector<long>& associations, ObjectIDList* linked)
{
    omLoadObjects(holders);
    loadLinksWith(holders, associations, linked, readLinksOfHolders);
}

void omLoadChildLinks(LinkObjectIDCollection& children, long kind, long side, const std::vector<long>& associations,
                      ObjectIDList& childIDs, ObjectIDList* linked)
{
    struct Row {
        ObjectID child, other;
        std::int32_t association;
    };
    std::vector<Row> rows;
    ObjectIDList ids;
    // The join is taken only when it is unambiguous: every child's rows
    // together, no child twice, no link row repeating the child's first (a
    // child linked twice to the holder, or a link row stored twice, would
    // read alike), every child of a type with a class (else the
    // collection's own read refuses it).
    bool usable = !children.isCached();
    if (usable) {
        std::unordered_set<std::uint64_t> seen;
        std::size_t first = 0;
        readLinksOfChildren(
            children, kind, side, [&](const ObjectID& child, const ObjectID& other, std::int32_t association) {
                if (!usable)
                    return;
                if (ids.isEmpty() || !(ids[ids.entries() - 1] == child)) {
                    usable = ClassRegistry::isValidType(child.objectType_) && seen.insert(idKey(child)).second;
                    ids.append(child);
                    first = rows.size();
                } else if (first < rows.size() && rows[first].other == other &&
                           rows[first].association == association) {
                    usable = false;
                }
                rows.push_back({child, other, association});
            });
    }
    if (!usable) {
        children.load(childIDs);
        omLoadLinks(childIDs, associations, linked);
        return;
    }
    children.prime(ids);
    children.load(childIDs);
    omLoadObjects(childIDs);
    loadLinksWith(childIDs, associations, linked,
                  [&](long k, long association, long s, const Ranges& ranges, const EachLink& each) {
                      if (k != kind || s != side) {
                          readLinksOfHolders(k, association, s, ranges, each);
                          return;
                      }
                      for (const Row& row : rows)
                          if (row.association != 0 && (association == 0 || row.association == association))
                              each(row.child, row.other, row.association);
                  });
}

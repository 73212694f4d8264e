// The object cache: each persistent object exists at most once in memory.
//
// Every created or loaded representation is entered under its ObjectID in
// 64 buckets chosen by the sequence number, each a hash table (a lookup
// costs the same however many objects a list or a bulk read brought in); the cache also holds the queue
// of modified representations, written in first-modified order before reads
// (cursors opened with the write-first flag), at commit and before the cache
// is cleared. Used only under the object-model lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "om_objectid.h"

class NamedObjectRep;

class ObjectCache {
public:
    static constexpr std::size_t kBuckets = 64;

    // The process's cache, made on first use.
    static ObjectCache& instance();

    // Enters `rep` under its identity (replacing the pointer of an existing entry).
    void insert(NamedObjectRep* rep);
    // Removes the entry of `rep`'s identity and destroys `rep`.
    void remove(NamedObjectRep* rep);
    // The representation of `id`, or null.
    NamedObjectRep* find(const ObjectID& id) const;
    // A stored representation becomes modified and joins the queue; any other
    // state is left alone.
    void queueModified(NamedObjectRep* rep);
    // Takes each representation off the queue in queue order and updates its
    // row, then marks it stored. A failed update (OMMessage 91) ends the walk
    // and leaves the representations behind it queued; the failing one is
    // off the queue (no later writer retries it), stored again (a later
    // change queues it anew), and set aside until its transaction ends.
    void writeModified();
    // Destroys the representations whose update failed, so the next use reads
    // them again from their rows; called where the transaction ends.
    void dropFailed();
    // Writes the queue, then destroys every cached representation.
    void clear();
    // Drops the queue unwritten and destroys every cached representation (a
    // rolled-back transaction: the next reads see the rows as they are).
    void discard();

    std::size_t entries() const { return count_; }
    std::size_t queued() const { return queue_.size(); }
    std::size_t failed() const { return failed_.size(); }
    static std::size_t bucketOf(const ObjectID& id) { return static_cast<std::uint32_t>(id.sequenceID_) % kBuckets; }

private:
    // The type in the high half, the sequence's bits in the low half.
    static std::uint64_t keyOf(const ObjectID& id)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.objectType_)) << 32) |
            static_cast<std::uint32_t>(id.sequenceID_);
    }
    std::array<std::unordered_map<std::uint64_t, NamedObjectRep*>, kBuckets> buckets_;
    std::size_t count_ = 0;
    std::deque<NamedObjectRep*> queue_;
    // Representations whose row update failed in the open transaction: their
    // fields may hold what the row could not take.
    std::vector<NamedObjectRep*> failed_;
};

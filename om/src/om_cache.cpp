// The object cache and its modified queue.
#include "om_cache.h"

#include <algorithm>
#include <cassert>

#include "om_handle.h"

// Keeps one object per identity in hashed buckets and owns it: remove and discard delete what they
// drop. A stored object that changes is queued once, and writeModified writes the queue from the
// front. An object whose write throws moves to a failed list, which dropFailed empties by deleting
// its objects.
ObjectCache& ObjectCache::instance()
{
    static ObjectCache* cache = new ObjectCache;  // lives as long as the process
    return *cache;
}

void ObjectCache::insert(NamedObjectRep* rep)
{
    ObjectID id = rep->objectID();
    assert(!id.isNull());  // entered under its identity: a null one would mix objects
    if (buckets_[bucketOf(id)].insert_or_assign(keyOf(id), rep).second)
        ++count_;
}

void ObjectCache::remove(NamedObjectRep* rep)
{
    ObjectID id = rep->objectID();
    auto& bucket = buckets_[bucketOf(id)];
    auto it = bucket.find(keyOf(id));
    // A different object entered under the same identity keeps its place and the count.
    if (it != bucket.end() && it->second == rep) {
        bucket.erase(it);
        --count_;
    }
    for (auto it = queue_.begin(); it != queue_.end();)
        it = *it == rep ? queue_.erase(it) : it + 1;
    std::erase(failed_, rep);
    delete rep;
}

NamedObjectRep* ObjectCache::find(const ObjectID& id) const
{
    const auto& bucket = buckets_[bucketOf(id)];
    auto it = bucket.find(keyOf(id));
    return it == bucket.end() ? nullptr : it->second;
}

void ObjectCache::queueModified(NamedObjectRep* rep)
{
    // An object already marked modified is turned away here, which keeps it from being queued
    // twice.
    if (rep->state() != NamedObjectRep::kStored)
        return;
    rep->setState(NamedObjectRep::kModified);
    queue_.push_back(rep);
}

void ObjectCache::writeModified()
{
    while (!queue_.empty()) {
        NamedObjectRep* rep = queue_.front();
        queue_.pop_front();
        // Reset before the write, so a change made during updateRow can queue the object again.
        rep->setState(NamedObjectRep::kStored);
        try {
            rep->updateRow();
        } catch (...) {
            if (std::find(failed_.begin(), failed_.end(), rep) == failed_.end())
                failed_.push_back(rep);
            throw;
        }
    }
}

void ObjectCache::dropFailed()
{
    // remove() takes each one out of failed_ as well.
    while (!failed_.empty())
        remove(failed_.back());
}

void ObjectCache::clear()
{
    // If a write throws, discard is not reached and the cached objects survive.
    writeModified();
    discard();
}

void ObjectCache::discard()
{
    queue_.clear();
    failed_.clear();
    for (auto& bucket : buckets_) {
        for (auto& [key, rep] : bucket)
            delete rep;
        bucket.clear();
    }
    count_ = 0;
}

// The object cache and its modified queue.
#include "om_cache.h"

#include <algorithm>

#include "om_handle.h"

ObjectCache& ObjectCache::instance()
{
    static ObjectCache* cache = new ObjectCache;  // lives as long as the process
    return *cache;
}

void ObjectCache::insert(NamedObjectRep* rep)
{
    ObjectID id = rep->objectID();
    for (Entry& e : buckets_[bucketOf(id)]) {
        if (e.key == id) {
            e.rep = rep;
            return;
        }
    }
    buckets_[bucketOf(id)].push_back({id, rep});
    ++count_;
}

void ObjectCache::remove(NamedObjectRep* rep)
{
    ObjectID id = rep->objectID();
    auto& bucket = buckets_[bucketOf(id)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->key == id && it->rep == rep) {
            bucket.erase(it);
            --count_;
            break;
        }
    }
    for (auto it = queue_.begin(); it != queue_.end();)
        it = *it == rep ? queue_.erase(it) : it + 1;
    std::erase(failed_, rep);
    delete rep;
}

NamedObjectRep* ObjectCache::find(const ObjectID& id) const
{
    for (const Entry& e : buckets_[bucketOf(id)])
        if (e.key.objectType_ == id.objectType_ && e.key.sequenceID_ == id.sequenceID_)
            return e.rep;
    return nullptr;
}

void ObjectCache::queueModified(NamedObjectRep* rep)
{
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
    writeModified();
    discard();
}

void ObjectCache::discard()
{
    queue_.clear();
    failed_.clear();
    for (auto& bucket : buckets_) {
        for (Entry& e : bucket)
            delete e.rep;
        bucket.clear();
    }
    count_ = 0;
}

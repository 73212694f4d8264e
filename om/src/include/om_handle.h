// Handles and representations: the two halves of every persistent class.
//
// NamedObjectRep holds an object's state; it lives in the object cache and
// is read from and written to its row by the row cursors (om_column.h).
// NamedObject is the small handle callers copy freely. A handle keeps the
// object's identity and finds its representation through the cache each
// time (never through a pointer that may have been freed): a dropped
// representation is loaded again on rep(). References are counted only
// while an object is new: a new object that no owner made persistent leaves
// the cache with its last handle. Everything here runs under the
// object-model lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "om_objectid.h"

class ColumnVisitor;
class LinkObjectIDCollection;
class NamedObject;

class NamedObjectRep {
public:
    // Persistence states.
    enum State : std::int32_t { kNew = 0, kStored = 1, kModified = 2, kLoading = 3 };

    // Create constructor: the first argument is not read; allocates a new
    // identity of `type` (OMMessage 91 when that fails), state new, and enters
    // the representation in the cache. No row is written.
    NamedObjectRep(const ObjectID*, long type);
    // Blank constructor for a load: null identity, state loading, not cached.
    NamedObjectRep();
    virtual ~NamedObjectRep();
    NamedObjectRep(const NamedObjectRep&) = delete;
    NamedObjectRep& operator=(const NamedObjectRep&) = delete;

    // Visits the columns: the base the identity with the prefix
    // "NamedObject_ID_"; subclasses call their base first.
    virtual void describeColumns(ColumnVisitor& visitor);
    // Initialises the association members; the base has none.
    virtual void setupLinks();
    // The association member of `association`, or null (the base, and
    // classes that give none: their links are read one holder at a time).
    virtual LinkObjectIDCollection* linkCollection(long association);

    // Pooled storage: a free list per block size; blocks are kept for reuse.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
    // Blocks of `size` now waiting in the pool.
    static std::size_t pooledBlocks(std::size_t size);

    ObjectID objectID() const { return id_; }
    long state() const { return state_; }
    void setState(long state) { state_ = static_cast<std::int32_t>(state); }
    long referenceCount() const { return references_; }
    void addReference() { ++references_; }
    // Count - 1; at 0 for a new object: observer event 4, then the cache
    // removes and destroys the representation.
    void releaseReference();
    // Observer event 1, then the cache queues a stored representation.
    void markModified();
    NamedObject handle();
    std::string tableName() const { return classTableName(id_.objectType_); }

    // A blank representation of the class of `id`'s type with the identity
    // set, state loading; OMMessage 94 when no class is registered for the
    // type (abstract types 0, 1, 2, 7, 15, 20, 38 and unknown values).
    static NamedObjectRep* createBlank(const ObjectID& id);
    // The cached representation of `id`, else loadAndCache.
    static NamedObjectRep* findOrLoad(const ObjectID& id);
    // loadNew, enter in the cache, state stored.
    static NamedObjectRep* loadAndCache(const ObjectID& id);
    // createBlank then load; a failed load destroys the blank and passes the
    // message on (87 when the row is missing).
    static NamedObjectRep* loadNew(const ObjectID& id);
    // Reads the row (select reader), then setupLinks.
    void load(const ObjectID& id);
    // INSERT through the insert builder, then state stored.
    void insertRow();
    // UPDATE through the update builder; the state is left to the caller.
    void updateRow();
    // DELETE now (pending updates are written first); with `notify` set the
    // observer hears event 4; then the cache destroys the representation.
    void deleteRow(int notify);

    // Registers the blank constructor of the representation class of `type`
    // (a concrete type of the registry). The domain classes register theirs.
    using BlankMaker = NamedObjectRep* (*)();
    static void registerBlank(long type, BlankMaker maker);

protected:
    ObjectID id_;

private:
    std::int32_t references_ = 0;
    std::int32_t state_ = kLoading;
};

class NamedObject {
public:
    // The null handle.
    NamedObject() = default;
    NamedObject(const NamedObject& other);
    NamedObject& operator=(const NamedObject& other);
    // Releases a new object's reference; never throws.
    ~NamedObject();
    // The handle of the object `id`: from the cache or read from its row
    // (OMMessage 87 when there is none).
    explicit NamedObject(const ObjectID& id);
    // Unchecked conversion: the first argument is not read.
    NamedObject(int, const NamedObject& other);

    // Takes `rep`'s identity and adds a reference.
    void attach(NamedObjectRep* rep);
    // Checked conversion: OMMessage 88 (namedobject, line 76) when `other` is
    // not of `type` or a subclass; the handle then stays as it was.
    void attach(long type, const NamedObject& other);

    // The representation: the cached one of the identity, else loaded again
    // (OMMessage 87 when the row is gone or the handle is null).
    NamedObjectRep* rep() const;
    ObjectID objectID() const { return id_; }
    bool isNull() const { return id_.isNull(); }
    bool operator==(const NamedObject& other) const { return id_ == other.id_; }
    // False only while the object is new (its row may not exist yet).
    bool isPersistent() const;
    bool isStored() const { return isPersistent(); }
    // Writes the row of a new object, then marks it modified (also when the
    // insert failed).
    void insert();
    // Writes the row of a new object; state stored.
    void insertRow();
    // Deletes the row now; with `notify` set the observer is told.
    void remove(int notify);
    // Marks the object modified; an OMMessage 87 (the object is gone) is
    // passed over, any other message passed on.
    void markModified();

private:
    // The cached representation when it is current, else null.
    NamedObjectRep* cached() const;
    void release();
    ObjectID id_;
};

// Handles, representations, their pooled storage, the representation
// factory and the row operations.
#include "om_handle.h"

#include <array>
#include <new>
#include <unordered_map>
#include <vector>

#include "om_cache.h"
#include "om_column.h"
#include "om_cursor.h"
#include "om_message.h"
#include "om_observer.h"

namespace {

// Free blocks of deleted representations, listed by block size. They are reused by operator new
// and not given back to the heap.
std::unordered_map<std::size_t, std::vector<void*>>& pool()
{
    static auto* p = new std::unordered_map<std::size_t, std::vector<void*>>;  // kept for the process
    return *p;
}

// A function-local table, so that it exists as soon as the static initialisers of the class files
// register their makers. An empty entry makes createBlank raise OM_MSG_NO_CLASS_FOR_TYPE.
std::array<NamedObjectRep::BlankMaker, kClassCount>& makers()
{
    static std::array<NamedObjectRep::BlankMaker, kClassCount> m{};
    return m;
}

bool isAbstract(long type)
{
    return type == 0 || type == 1 || type == 2 || type == 7 || type == 15 || type == 20 || type == 38;
}

}  // namespace

// ----------------------------------------------------------- representation

void* NamedObjectRep::operator new(std::size_t size)
{
    std::vector<void*>& list = pool()[size];
    if (!list.empty()) {
        void* block = list.back();
        list.pop_back();
        return block;
    }
    return ::operator new(size);
}

void NamedObjectRep::operator delete(void* block, std::size_t size)
{
    if (block)
        pool()[size].push_back(block);
}

std::size_t NamedObjectRep::pooledBlocks(std::size_t size)
{
    auto it = pool().find(size);
    return it == pool().end() ? 0 : it->second.size();
}

// A new object gets its identifier and its cache entry at once, since handles keep only the
// identifier and find the representation through the cache.
NamedObjectRep::NamedObjectRep(const ObjectID*, long type) : id_(ObjectID::allocate(type)), state_(kNew)
{
    ObjectCache::instance().insert(this);
}

NamedObjectRep::NamedObjectRep() = default;
NamedObjectRep::~NamedObjectRep() = default;

void NamedObjectRep::describeColumns(ColumnVisitor& visitor)
{
    id_.describeColumns(visitor, "NamedObject_ID_");
}
void NamedObjectRep::setupLinks() { }
LinkObjectIDCollection* NamedObjectRep::linkCollection(long)
{
    return nullptr;
}

// Only an object still in state kNew goes away with its last reference; a stored one stays in the
// cache. Observers are told first, while the object can still be found.
void NamedObjectRep::releaseReference()
{
    if (--references_ <= 0 && state_ == kNew) {
        notifyObjectChange(id_, kObjectDropped);
        ObjectCache::instance().remove(this);
    }
}

void NamedObjectRep::markModified()
{
    notifyObjectChange(id_, kObjectModified);
    ObjectCache::instance().queueModified(this);
}

NamedObject NamedObjectRep::handle()
{
    NamedObject h;
    h.attach(this);
    return h;
}

void NamedObjectRep::registerBlank(long type, BlankMaker maker)
{
    if (!ClassRegistry::isValidType(type) || isAbstract(type))
        omRaise(OM_MSG_NO_CLASS_FOR_TYPE, "namedobjectrep", __LINE__, std::to_string(type));
    makers()[static_cast<std::size_t>(type)] = maker;
}

// The blank carries the requested identifier but no row data and is not in the cache; loadNew
// fills it and loadAndCache enters it.
NamedObjectRep* NamedObjectRep::createBlank(const ObjectID& id)
{
    long type = id.objectType_;
    BlankMaker maker =
        ClassRegistry::isValidType(type) && !isAbstract(type) ? makers()[static_cast<std::size_t>(type)] : nullptr;
    if (!maker) {
        omRaise(OM_MSG_NO_CLASS_FOR_TYPE, "namedobjectrep", 191, type);
    }
    NamedObjectRep* rep = maker();
    rep->id_ = id;
    rep->state_ = kLoading;
    return rep;
}

NamedObjectRep* NamedObjectRep::findOrLoad(const ObjectID& id)
{
    if (NamedObjectRep* rep = ObjectCache::instance().find(id))
        return rep;
    return loadAndCache(id);
}

// The object enters the cache only after its row was read, so a failed load leaves no half-filled
// entry behind.
NamedObjectRep* NamedObjectRep::loadAndCache(const ObjectID& id)
{
    NamedObjectRep* rep = loadNew(id);
    ObjectCache::instance().insert(rep);
    rep->state_ = kStored;
    return rep;
}

NamedObjectRep* NamedObjectRep::loadNew(const ObjectID& id)
{
    NamedObjectRep* rep = createBlank(id);
    try {
        rep->load(id);
    } catch (...) {
        delete rep;
        throw;
    }
    return rep;
}

void NamedObjectRep::load(const ObjectID& id)
{
    ReadObjectCursor reader(classTableName(id.objectType_), id.sequenceID_);
    reader.read(*this);
    // Reading the row can replace id_, which is among the described columns, so the type found is
    // compared with the type asked for.
    if (id_.objectType_ != id.objectType_) {
        // The row belongs to another class of the family: not the object asked for.
        omRaise(OM_MSG_NO_OBJECT, "readobjectcursor", 20);
    }
    // Runs after the read because the link collections are initialised with id_.
    setupLinks();
}

void NamedObjectRep::insertRow()
{
    InsertObjectCursor writer(tableName());
    writer.write(*this);
    // Reached only when the write succeeded. From here on the object no longer vanishes with its
    // last handle.
    state_ = kStored;
}

void NamedObjectRep::updateRow()
{
    UpdateObjectCursor writer(tableName(), id_.sequenceID_);
    writer.write(*this);
}

// Deletes the row first; if that fails, observers hear nothing and the cache keeps the object. The
// cache entry goes last, because the notification still reads id_.
void NamedObjectRep::deleteRow(int notify)
{
    {
        CorvanCursor cursor(1);
        cursor.parse("delete from " + tableName() +
                     " where NamedObject_ID_sequenceID_ = :1 and NamedObject_ID_objectType_ = :2");
        cursor.bindInt(1, &id_.sequenceID_);
        cursor.bindInt(2, &id_.objectType_);
        cursor.execute();
    }
    if (notify)
        notifyObjectChange(id_, kObjectDropped);
    ObjectCache::instance().remove(this);
}

// ------------------------------------------------------------------- handle

NamedObjectRep* NamedObject::cached() const
{
    // Looked up on each use rather than kept as a pointer, so a handle stays usable when its
    // object has left the cache: rep() loads it again.
    return id_.isNull() ? nullptr : ObjectCache::instance().find(id_);
}

NamedObject::NamedObject(const NamedObject& other) : id_(other.id_)
{
    if (NamedObjectRep* rep = cached())
        rep->addReference();
}

NamedObject& NamedObject::operator=(const NamedObject& other)
{
    if (this == &other)
        return *this;
    // Releasing first is harmless when both handles name the same new object, since `other` still
    // holds its own reference.
    release();
    id_ = other.id_;
    if (NamedObjectRep* rep = cached())
        rep->addReference();
    return *this;
}

NamedObject::~NamedObject()
{
    release();
}

// Gives a reference back only for new objects; the count of stored ones has no effect on their
// life. The handle is null afterwards.
void NamedObject::release()
{
    NamedObjectRep* rep = cached();
    if (rep && rep->state() == NamedObjectRep::kNew) {
        try {
            rep->releaseReference();
        } catch (...) {
            // An observer that fails must not end the process from a destructor.
        }
    }
    id_ = ObjectID();
}

NamedObject::NamedObject(const ObjectID& id)
{
    attach(NamedObjectRep::findOrLoad(id));
}

NamedObject::NamedObject(int, const NamedObject& other)
{
    attach(other.rep());
}

void NamedObject::attach(NamedObjectRep* rep)
{
    release();
    id_ = rep->objectID();
    rep->addReference();
}

void NamedObject::attach(long type, const NamedObject& other)
{
    // The class is checked, and the representation fetched, before the handle lets go of its
    // present object, so a failure leaves the handle as it was.
    if (!isA(other.id_.objectType_, type))
        omRaise(OM_MSG_WRONG_CLASS, "namedobject", 76);
    attach(other.rep());
}

NamedObjectRep* NamedObject::rep() const
{
    if (id_.isNull())
        omRaise(OM_MSG_NO_OBJECT, "namedobject", __LINE__);
    if (NamedObjectRep* rep = cached())
        return rep;
    return NamedObjectRep::findOrLoad(id_);
}

// New objects are in the cache from their constructor on, so one that is not cached counts as
// persistent.
bool NamedObject::isPersistent() const
{
    NamedObjectRep* rep = cached();
    return !(rep && rep->state() == NamedObjectRep::kNew);
}

// Marks the object modified whether or not the row could be written; the write's failure is then
// passed on. insertRow() writes without marking.
void NamedObject::insert()
{
    try {
        rep()->insertRow();
    } catch (...) {
        markModified();
        throw;
    }
    markModified();
}

void NamedObject::insertRow()
{
    rep()->insertRow();
}

void NamedObject::remove(int notify)
{
    rep()->deleteRow(notify);
}

// OM_MSG_NO_OBJECT is ignored: there is nothing to mark when the object cannot be found.
void NamedObject::markModified()
{
    try {
        rep()->markModified();
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
}

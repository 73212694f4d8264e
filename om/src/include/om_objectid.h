// Object identity and the class registry of the distribution object model.
//
// An ObjectID is the number drawn from the class family's sequence plus the
// class's type id. The class registry is the constant table of the 46
// persistent classes: for every type id its class name, parent, family root,
// and the table and sequence the family uses. Type ids come from repository
// rows, so every lookup checks the range 0..45 and raises OMMessage 94 for
// anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ColumnVisitor;
class Repository;

inline constexpr long kClassCount = 46;

struct ObjectID {
    std::int32_t sequenceID_ = 0;
    std::int32_t objectType_ = 0;

    // The null identity (0, 0): no object.
    ObjectID() = default;
    // A plain value: object type first, then sequence number.
    ObjectID(long objectType, long sequenceID)
        : sequenceID_(static_cast<std::int32_t>(sequenceID)), objectType_(static_cast<std::int32_t>(objectType))
    { }

    // A new identity of `objectType`: the next value of the type's root
    // sequence ("select <sequence>.nextval from dual", on a cursor that does
    // not write pending changes first). OMMessage 91 when the select fails,
    // 94 for a type without a sequence.
    static ObjectID allocate(long objectType, Repository* repository = nullptr);

    // Visits prefix + "sequenceID_" as a long column, then prefix +
    // "objectType_" as an int column.
    void describeColumns(ColumnVisitor& visitor, const std::string& prefix);

    bool isNull() const { return objectType_ == 0; }
    bool operator==(const ObjectID& o) const { return objectType_ == o.objectType_ && sequenceID_ == o.sequenceID_; }
    bool operator!=(const ObjectID& o) const { return !(*this == o); }
};

// One row of the class registry.
struct ClassRegistryRow {
    long type;
    const char* className;
    long parent;
    long root;
    const char* table;
    const char* sequence;
};

class ClassRegistry {
public:
    // The row of `type`; OMMessage 94 outside 0..45.
    static const ClassRegistryRow& row(long type);
    static bool isValidType(long type) { return type >= 0 && type < kClassCount; }
};

// True when `type` is `ancestor` or has it on its parent chain; false for
// type 0 and for any type outside the registry.
bool isA(long type, long ancestor);
// Root type, sequence name and table name of a type's row (OMMessage 94
// outside 0..45). New numbers come from classSequenceName(classRootType(t)).
long classRootType(long type);
std::string classSequenceName(long type);
std::string classTableName(long type);

// An ordered list of identities, in insertion order.
class ObjectIDList {
public:
    void append(const ObjectID& id) { ids_.push_back(id); }
    std::size_t entries() const { return ids_.size(); }
    bool isEmpty() const { return ids_.empty(); }
    // The first identity; the list must not be empty.
    const ObjectID& first() const { return ids_.front(); }
    bool contains(const ObjectID& id) const;
    void clear() { ids_.clear(); }
    std::vector<ObjectID>::const_iterator begin() const { return ids_.begin(); }
    std::vector<ObjectID>::const_iterator end() const { return ids_.end(); }
    const ObjectID& operator[](std::size_t i) const { return ids_[i]; }
    bool operator==(const ObjectIDList& o) const { return ids_ == o.ids_; }

private:
    std::vector<ObjectID> ids_;
};

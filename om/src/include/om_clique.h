// Cliques: an object and everything it owns through owner links, collected
// in the work table KTClique and deleted together.
//
// A clique is collected inside the database by one hierarchical query over
// KTOwnerLinks, numbered from KTTemporarySequence so that several cliques
// (also of other processes) can be in the table at once. It is deleted only
// when no object outside it depends on a member. Runs under the object-model
// lock.
#pragma once

#include <cstdint>
#include <vector>

#include "om_objectid.h"

class NamedObject;
using NamedObjectList = std::vector<NamedObject>;

class Clique {
public:
    // Collects the clique of the root. An ownership cycle through the root's
    // owned objects raises OMMessage 253 naming the root (nothing is
    // collected); database errors raise 91.
    Clique(long rootSequenceNumber, long rootType);
    // Deletes the clique's rows from KTClique; never throws.
    virtual ~Clique();
    Clique(const Clique&) = delete;
    Clique& operator=(const Clique&) = delete;

    ObjectID rootID() const { return root_; }
    long cliqueID() const { return cliqueID_; }
    // Root first... as read back from KTClique; an object reached by two
    // owner paths stands there twice.
    const ObjectIDList& members() const { return members_; }

    // Appends every dependent of a member that is not itself a member; true
    // when it found any.
    bool outsideDependents(ObjectIDList& out) const;
    // False (nothing deleted, `out` filled) when there are outside
    // dependents; else deleteAll with notification and true.
    bool deleteIfIndependent(ObjectIDList& out);
    bool deleteIfUnreferenced(ObjectIDList& out) { return deleteIfIndependent(out); }
    // deleteMembers then deleteMemberLinks.
    void deleteAll(int notify);
    // Deletes every member that still has a row (observer event 4 with notify).
    void deleteMembers(int notify);
    // Deletes every link row that names a member as ownee, dependent, or on
    // either side of a many-owner or breakable link.
    void deleteMemberLinks();

    // Removes the work rows of the cliques this process made and left behind
    // (a clique's rows normally leave with it). Rows of other processes'
    // cliques are kept: their transactions still use them.
    static void clearAll();

private:
    ObjectID root_;
    std::int32_t cliqueID_ = 0;
    ObjectIDList members_;
};

// Appends, for each identity in order, a handle on that object (found in
// the cache or loaded; OMMessage 87 when it has no row).
void namedObjectsFromIDs(const ObjectIDList& ids, NamedObjectList& out);

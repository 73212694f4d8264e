// Associations between persistent objects: the four link tables and the
// collection through which a representation reads and changes one
// association.
//
// Every relation is one row of KTOwnerLinks (kind 0, owner), KTMOwnerLinks
// (1, many-owner), KTDependentLinks (2, dependent) or KTBreakableLinks (3,
// breakable): five 32-bit columns, the first pair's ID and type, the second
// pair's ID and type, and the association id. Link rows are written at once;
// removing the last owning link of an object deletes the object's clique
// (om_clique.h). Everything here runs under the object-model lock.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "om_objectid.h"

class CorvanCursor;

// Link kinds; each has its own table.
enum LinkKind : long { kOwnerLink = 0, kManyOwnerLink = 1, kDependentLink = 2, kBreakableLink = 3 };

// One association of the model: its id, kind, the class on the first pair
// (the holder) and the class on the second pair, as the representations set
// them up. `other` 0 means any object.
struct AssociationRow {
    long id;
    LinkKind kind;
    long holder;
    long other;
    bool single;  // read through a single-object accessor
};
// The 44 associations in id order (ids 6, 16, 17 and 23 are not used).
const std::vector<AssociationRow>& associationTable();
// The row of association `id`, or null when the id is not used.
const AssociationRow* association(long id);

// The table of a kind ("KTOwnerLinks" ...).
std::string linkTableName(long kind);
// Parses the kind's link-row insert / delete on `cursor` and binds :1..:5 to
// the five variables by address, so the statement can be executed again
// after the variables change.
void bindLinkInsert(CorvanCursor& cursor, const std::int32_t* firstID, const std::int32_t* firstType,
                    const std::int32_t* secondID, const std::int32_t* secondType, const std::int32_t* association,
                    long kind);
void bindLinkDelete(CorvanCursor& cursor, const std::int32_t* firstID, const std::int32_t* firstType,
                    const std::int32_t* secondID, const std::int32_t* secondType, const std::int32_t* association,
                    long kind);
// "select <other pair> from <table> where <holder pair> [and Association_ID_ = :3]".
std::string linkQueryText(long kind, long association, long side);
// Appends the identities linked to `holder` by (kind, association, side);
// association 0 means every association.
void loadLinkedIDs(const ObjectID& holder, long kind, long association, ObjectIDList& out, long side);
// Appends every link of `object` in `kind` regardless of association: the
// other object to `objects` and the association to `associations`.
void allLinks(const ObjectID& object, long kind, ObjectIDList& objects, std::vector<std::int32_t>& associations,
              long side);

// Reads the links of `association` (0: of every association) of `kind`,
// holders on `side`, of every holder whose sequence number lies in one of
// `ranges` (inclusive), one statement executed per range, and calls
// `each(holder, other, association)` per row in fetch order: for one holder
// and association the order of its own query (linkQueryText). The caller
// picks the holders it wants by identity.
void readLinksOfHolders(long kind, long association, long side,
                        const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges,
                        const std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>& each);

class LinkObjectIDCollection;

// Reads, in one statement, the identities `children` (a collection of its
// holder) holds joined with their links of `kind` (every association), the
// children on `side`, and calls `each(child, other, association)` per row:
// the children in the order of the collection's own query, each child's
// links in the order of theirs (linkQueryText). A child without such links
// gives one call with a null `other` and association 0.
void readLinksOfChildren(const LinkObjectIDCollection& children, long kind, long side,
                         const std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>& each);

class LinkObjectIDCollection {
public:
    LinkObjectIDCollection() = default;
    virtual ~LinkObjectIDCollection();
    LinkObjectIDCollection(const LinkObjectIDCollection&) = delete;
    LinkObjectIDCollection& operator=(const LinkObjectIDCollection&) = delete;

    // Sets kind, association, holder and side and forgets the cached list;
    // called from each representation's setupLinks.
    void init(long kind, long association, const ObjectID& holder, long side);
    void setup(long kind, long association, const ObjectID& holder, long side)
    {
        init(kind, association, holder, side);
    }

    // Fills `out` with the associated identities (cached after the first read;
    // a breakable association is read from the table every time).
    void load(ObjectIDList& out);
    void objectIDs(ObjectIDList& out) { load(out); }
    // Links `other`: a new object of an owner or many-owner association gets
    // its row first; nothing happens when it is linked already.
    void add(const ObjectID& other);
    // Unlinks `other`; an owner link (or the last many-owner link of `other`)
    // takes the object's clique with it. OMMessage 89 when an object outside
    // the clique depends on a member: then nothing is deleted.
    void remove(const ObjectID& other);
    // Makes the association hold exactly `wanted`: every removal first, then
    // the additions. OMMessage 89 as for remove, checked before any row is
    // deleted, so a refused set changes nothing.
    void set(const ObjectIDList& wanted);

    // Takes `ids` as the association's list, as if read from the table now,
    // unless the list is read already (then nothing changes). A breakable
    // association still forgets it after the next load.
    void prime(const ObjectIDList& ids);
    // The list read, or null when it has not been read (or was forgotten).
    const ObjectIDList* cachedIDs() const { return cached_.get(); }

    // The first associated identity; OMMessage 87 (link, line 78) when none.
    ObjectID first();

    static void queryLinks(const ObjectID& holder, long kind, long association, ObjectIDList& out, long side)
    {
        loadLinkedIDs(holder, kind, association, out, side);
    }

    long kind() const { return kind_; }
    long associationID() const { return association_; }
    const ObjectID& holder() const { return holder_; }
    long side() const { return side_; }
    bool isCached() const { return cached_ != nullptr; }

private:
    void ensureLoaded();
    // The five row variables in the holder's row order for `other`.
    void rowFor(const ObjectID& other);
    // True when removing the link to `other` takes its clique with it.
    bool cascades(const ObjectID& other) const;
    // Raises 89 when the clique of `other` would be refused.
    void checkCascade(const ObjectID& other) const;
    void afterChange();

    std::unique_ptr<ObjectIDList> cached_;
    long kind_ = 0;
    std::int32_t association_ = 0;
    ObjectID holder_;
    long side_ = 0;
    std::int32_t row_[4] = {0, 0, 0, 0};
};

// The member of `members` that holds `association`, or null: the body of a
// representation's linkCollection.
LinkObjectIDCollection* linkOf(long association, std::initializer_list<LinkObjectIDCollection*> members);

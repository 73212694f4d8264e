// Cliques and cascading deletes.
#include "om_clique.h"

#include <iostream>
#include <mutex>
#include <set>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_message.h"
#include "om_query.h"

namespace {

// Clique numbers this process drew whose rows may still be in KTClique
// (their removal failed); clearAll removes exactly these.
std::set<std::int32_t>& leftBehind()
{
    static std::set<std::int32_t> numbers;
    return numbers;
}

// Each statement takes the clique number as its single bind, which lets deleteMemberLinks run them
// in one loop. They find members through KTClique, so they must run while the clique's work rows
// still exist.
constexpr const char* kMemberLinkDeletes[] = {
    "delete KTOwnerLinks where (OwneeID, OwneeType) in (select id, type from KTClique where CliqueID = :1)",
    "delete KTDependentLinks where (DependentID, DependentType) in (select id, type from KTClique where CliqueID = :1)",
    "delete KTMOwnerLinks where (MOwneeID, MOwneeType) in (select id, type from KTClique where CliqueID = :1)",
    "delete KTMOwnerLinks where (MOwnerID, MOwnerType) in (select id, type from KTClique where CliqueID = :1)",
    "delete KTBreakableLinks where (LhsID, LhsType) in (select id, type from KTClique where CliqueID = :1)",
    "delete KTBreakableLinks where (RhsID, RhsType) in (select id, type from KTClique where CliqueID = :1)",
};

void removeRows(std::int32_t number)
{
    CorvanCursor cursor(0);
    cursor.parse("delete KTClique where CliqueID = :1");
    cursor.bindInt(1, &number);
    cursor.execute();
}

}  // namespace

Clique::Clique(long rootSequenceNumber, long rootType) : root_(rootType, rootSequenceNumber)
{
    CorvanCursor cursor(0);
    cursor.parse("select KTTemporarySequence.nextval from dual");
    cursor.defineInt(1, &cliqueID_);
    if (cursor.executeAndFetch(1) != 1)
        omRaise(OM_MSG_DATABASE_ERROR, "clique", __LINE__, "KTTemporarySequence gave no number");
    // Recorded before the first insert: if the constructor throws later, the destructor does not
    // run, and clearAll can still find the number.
    leftBehind().insert(cliqueID_);

    // Starts at links owned by the root and follows each ownee as the next owner. If 1 owns 2 and
    // 2 owns 3, it stores 2 and 3 but not 1.
    cursor.parse("insert into KTClique select " + std::to_string(cliqueID_) +
                 ", OwneeID, OwneeType from KTOwnerLinks start with OwnerID = :1 and OwnerType = :2 connect by "
                 "OwnerID = prior OwneeID and OwnerType = prior OwneeType ");
    cursor.bindInt(1, &root_.sequenceID_);
    cursor.bindInt(2, &root_.objectType_);
    try {
        cursor.execute();
    } catch (const OMMessage&) {
        if (cursor.lastErrorCode() != CVN_CONNECT_BY_LOOP)
            throw;
        // An owner-link cycle: reported, never followed round.
        omRaise(OM_MSG_OWNERSHIP_CYCLE, "clique", __LINE__, std::to_string(rootSequenceNumber),
                std::to_string(rootType));
    }

    // The walk yields ownees only, so the root is added by itself; a root that owns nothing still
    // forms a clique of one.
    cursor.parse("insert into KTClique values (:1, :2, :3)");
    cursor.bindInt(1, &cliqueID_);
    cursor.bindInt(2, &root_.sequenceID_);
    cursor.bindInt(3, &root_.objectType_);
    cursor.execute();

    QueryObjectID members("select id, type from KTClique where CliqueID = " + std::to_string(cliqueID_));
    members.objectIDs(members_);
}

Clique::~Clique()
{
    try {
        // The number is forgotten only once its rows are gone, so a failed removal stays on record
        // for clearAll. Both handlers swallow the exception because one leaving a destructor would
        // end the process.
        removeRows(cliqueID_);
        leftBehind().erase(cliqueID_);
    } catch (const OMMessage& m) {
        std::cerr << "Kitvane: the work rows of clique " << cliqueID_ << " stay: " << m.text() << '\n';
    } catch (...) {
        std::cerr << "Kitvane: the work rows of clique " << cliqueID_ << " stay\n";
    }
}

bool Clique::outsideDependents(ObjectIDList& out) const
{
    std::int32_t number = cliqueID_;
    // Takes the dependents of members and subtracts the members. With members 1 and 2, where 2 and
    // 5 depend on 1, only 5 remains.
    QueryObjectID query(
        "(select d.dependentID, d.dependentType from KTDependentLinks d, KTClique c where c.CliqueID = :1 and "
        "d.dependeeID = c.id and d.dependeeType = c.type) minus (select id, type from KTClique where CliqueID = :2)");
    query.bindInt(1, &number);
    query.bindInt(2, &number);
    std::size_t before = out.entries();
    query.objectIDs(out);
    // The caller's list may already hold entries, so growth is tested rather than emptiness.
    return out.entries() > before;
}

bool Clique::deleteIfIndependent(ObjectIDList& out)
{
    // On refusal nothing is deleted, and the dependents that stand in the way are left in the
    // caller's list.
    if (outsideDependents(out))
        return false;
    deleteAll(1);
    return true;
}

void Clique::deleteAll(int notify)
{
    // The links can go second because their deletes match on the work rows in KTClique, not on the
    // members' own rows.
    deleteMembers(notify);
    deleteMemberLinks();
}

void Clique::deleteMembers(int notify)
{
    for (const ObjectID& member : members_) {
        ObjectIDList rows;
        {
            // Looks the row up again, so a member whose row is already gone yields no handle and
            // is passed over. The block ends the query before any removal starts.
            QueryObjectID query(classTableName(member.objectType_),
                                "NamedObject_ID_sequenceID_ = :1 and NamedObject_ID_objectType_ = :2");
            query.bindInt(1, &member.sequenceID_);
            query.bindInt(2, &member.objectType_);
            query.objectIDs(rows);
        }
        NamedObjectList handles;
        namedObjectsFromIDs(rows, handles);
        for (NamedObject& h : handles)
            h.remove(notify);
    }
}

void Clique::deleteMemberLinks()
{
    CorvanCursor cursor(0);
    for (const char* text : kMemberLinkDeletes) {
        cursor.parse(text);
        cursor.bindInt(1, &cliqueID_);
        cursor.execute();
    }
}

void Clique::clearAll()
{
    // Iterates over a copy, since erasing from the set being walked would invalidate the iterator.
    // If a removal throws, that number and those after it stay recorded for a later call.
    std::set<std::int32_t> numbers = leftBehind();
    for (std::int32_t number : numbers) {
        removeRows(number);
        leftBehind().erase(number);
    }
}

void namedObjectsFromIDs(const ObjectIDList& ids, NamedObjectList& out)
{
    for (const ObjectID& id : ids)
        out.emplace_back(id);
}

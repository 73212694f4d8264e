// The link tables, their row statements and queries, and the association
// member of a representation.
#include "om_link.h"

#include <array>

#include "om_clique.h"
#include "om_cursor.h"
#include "om_handle.h"
#include "om_message.h"
#include "om_query.h"
#include "om_start.h"

namespace {

// Column names of one link table. "First" is the end that holds the link when side is 0, "second"
// the end it points to. The association column has the same name in the four tables, so the
// statements spell it out themselves.
struct LinkTable {
    const char* table;
    const char* firstID;
    const char* firstType;
    const char* secondID;
    const char* secondType;
};

// The position of a row is the link kind that linkTable indexes by. Reordering the rows would send
// a kind's statements to another table, and a new kind also needs the range check there widened.
constexpr std::array<LinkTable, 4> kLinkTables{{
    {"KTOwnerLinks", "OwnerID", "OwnerType", "OwneeID", "OwneeType"},
    {"KTMOwnerLinks", "MOwnerID", "MOwnerType", "MOwneeID", "MOwneeType"},
    {"KTDependentLinks", "DependentID", "DependentType", "DependeeID", "DependeeType"},
    {"KTBreakableLinks", "LhsID", "LhsType", "RhsID", "RhsType"},
}};

const LinkTable& linkTable(long kind)
{
    // Checked before the cast below, since a negative kind would turn into a huge unsigned index.
    if (kind < 0 || kind > 3)
        omRaise(OM_MSG_TEXT, "linkobjectidcollection", __LINE__, "link kind " + std::to_string(kind));
    return kLinkTables[static_cast<std::size_t>(kind)];
}

// Binds the five values shared by the insert and the delete, whose placeholders therefore have to
// keep the same order. Addresses are bound, not values: the integers must stay alive until the
// last execute, and set() relies on changing them between executes.
void bindRow(CorvanCursor& cursor, const std::int32_t* firstID, const std::int32_t* firstType,
             const std::int32_t* secondID, const std::int32_t* secondType, const std::int32_t* association)
{
    cursor.bindInt(1, firstID);
    cursor.bindInt(2, firstType);
    cursor.bindInt(3, secondID);
    cursor.bindInt(4, secondType);
    cursor.bindInt(5, association);
}

// Type ids of the classes the associations name.
enum : long {
    kActualParameter = 2,
    kObjectParameter = 4,
    kVariableParameter = 6,
    kFormalParameter = 7,
    kStringFormalParameter = 10,
    kHost = 11,
    kInstallation = 12,
    kParallelJob = 13,
    kPackage = 14,
    kParallelOperation = 15,
    kParallelProcedure = 16,
    kParallelStatement = 17,
    kProduct = 18,
    kRun = 19,
    kSchedule = 20,
    kLogMessage = 22,
    kScheduleEntry = 26,
    kDatabase = 29,
    kTablespace = 30,
    kRelease = 31,
    kOMString = 32,
    kAgentJob = 34,
    kSharedClient = 35,
    kFolder = 36,
    kSharedConfiguration = 37,
    kGlobalConfiguration = 38,
    kConsoleConfiguration = 39,
    kHostConfiguration = 40,
    kConsoleSetting = 41,
    kDatabaseAuthentication = 43,
    kHostAuthentication = 44,
    // Zero marks an end that is not tied to one class, such as the second end of association 8 or
    // the holder of association 48.
    kAny = 0
};

}  // namespace

// ------------------------------------------------------------ associations

const std::vector<AssociationRow>& associationTable()
{
    // Built on the first call and kept until the program ends, so the pointers that association()
    // hands out stay valid. A row starts with the association id, the link kind and the class
    // types of the first and second end: row 29 is an owner link from an agent job to a run.
    static const std::vector<AssociationRow> rows{
        {1, kDependentLink, kActualParameter, kFormalParameter, true},
        {2, kDependentLink, kObjectParameter, kAny, true},
        {3, kDependentLink, kParallelStatement, kParallelOperation, true},
        {4, kDependentLink, kVariableParameter, kFormalParameter, true},
        {5, kOwnerLink, kParallelJob, kActualParameter, false},
        {7, kDependentLink, kParallelJob, kHost, false},
        {8, kOwnerLink, kParallelJob, kAny, false},
        {9, kOwnerLink, kParallelJob, kRun, false},
        {10, kOwnerLink, kParallelJob, kSchedule, true},
        {11, kOwnerLink, kParallelOperation, kFormalParameter, false},
        {12, kOwnerLink, kParallelProcedure, kParallelStatement, false},
        {13, kOwnerLink, kParallelStatement, kActualParameter, false},
        {14, kOwnerLink, kStringFormalParameter, kOMString, false},
        {15, kManyOwnerLink, kPackage, kProduct, false},
        {18, kManyOwnerLink, kInstallation, kProduct, false},
        {19, kOwnerLink, kHost, kInstallation, false},
        {20, kOwnerLink, kHost, kDatabase, false},
        {21, kDependentLink, kRun, kHost, false},
        {22, kDependentLink, kRun, kDatabase, false},
        {24, kOwnerLink, kDatabase, kTablespace, false},
        {25, kOwnerLink, kTablespace, kOMString, false},
        {26, kOwnerLink, kSchedule, kScheduleEntry, false},
        {27, kOwnerLink, kParallelJob, kAgentJob, false},
        {28, kDependentLink, kAgentJob, kHost, false},
        {29, kOwnerLink, kAgentJob, kRun, false},
        {30, kOwnerLink, kSharedClient, kInstallation, false},
        {31, kOwnerLink, kHost, kSharedClient, false},
        {32, kBreakableLink, kFolder, kAny, false},
        {33, kOwnerLink, kHost, kRelease, false},
        {34, kManyOwnerLink, kHost, kPackage, false},
        {35, kBreakableLink, kRelease, kParallelJob, false},
        {36, kManyOwnerLink, kRelease, kProduct, false},
        {37, kBreakableLink, kPackage, kParallelJob, false},
        {38, kBreakableLink, kPackage, kHost, false},
        {39, kOwnerLink, kHost, kHostConfiguration, false},
        {40, kBreakableLink, kSharedConfiguration, kSharedClient, false},
        {41, kBreakableLink, kSharedConfiguration, kSharedClient, false},
        {42, kOwnerLink, kGlobalConfiguration, kSharedConfiguration, false},
        {43, kManyOwnerLink, kSharedConfiguration, kProduct, false},
        {44, kOwnerLink, kConsoleConfiguration, kConsoleSetting, false},
        {45, kDependentLink, kConsoleSetting, kHost, true},
        {46, kOwnerLink, kDatabase, kDatabaseAuthentication, false},
        {47, kOwnerLink, kHost, kHostAuthentication, false},
        {48, kOwnerLink, kAny, kLogMessage, false},  // held by runs and agent jobs
    };
    return rows;
}

// Searches the table in order and returns null for an id without a row. The ids have gaps, such as
// 6, 16, 17 and 23, so callers must test the result and must not use an id as an index.
const AssociationRow* association(long id)
{
    for (const AssociationRow& row : associationTable())
        if (row.id == id)
            return &row;
    return nullptr;
}

// ---------------------------------------------------------- row statements

std::string linkTableName(long kind)
{
    return linkTable(kind).table;
}

// Prepares the insert without executing it, so that a caller can run it once or for many rows. The
// statement names no columns and so depends on the table's own order: first id, first type, second
// id, second type, association.
void bindLinkInsert(CorvanCursor& cursor, const std::int32_t* firstID, const std::int32_t* firstType,
                    const std::int32_t* secondID, const std::int32_t* secondType, const std::int32_t* association,
                    long kind)
{
    cursor.parse(std::string("insert into ") + linkTable(kind).table + " values (:1,:2,:3,:4,:5)");
    bindRow(cursor, firstID, firstType, secondID, secondType, association);
}

// Prepares the delete without executing it. The condition covers all five columns, so a link
// between the same two objects under another association stays.
void bindLinkDelete(CorvanCursor& cursor, const std::int32_t* firstID, const std::int32_t* firstType,
                    const std::int32_t* secondID, const std::int32_t* secondType, const std::int32_t* association,
                    long kind)
{
    const LinkTable& t = linkTable(kind);
    cursor.parse(std::string("delete from ") + t.table + " where " + t.firstID + " = :1 and " + t.firstType +
                 " = :2 and " + t.secondID + " = :3 and " + t.secondType + " = :4 and Association_ID_ = :5");
    bindRow(cursor, firstID, firstType, secondID, secondType, association);
}

// Builds the query for the objects at the far end of a holder's links. For kind 0, association 29
// and side 0 it selects OwneeID and OwneeType from KTOwnerLinks where OwnerID is :1 and OwnerType
// is :2; with another side the two ends swap.
std::string linkQueryText(long kind, long association, long side)
{
    const LinkTable& t = linkTable(kind);
    bool left = side == 0;
    std::string text = std::string("select ") + (left ? t.secondID : t.firstID) + "," +
        (left ? t.secondType : t.firstType) + " from " + t.table + " where " + (left ? t.firstID : t.secondID) +
        " = :1 and " + (left ? t.firstType : t.secondType) + " = :2";
    // Association 0 means links of every association. The text then has no :3, and the caller must
    // not bind one.
    if (association != 0)
        text += " and Association_ID_ = :3";
    return text;
}

namespace {

// The five integer columns of a link query (holder id and type, other id
// and type, association), fetched in batches.
class LinkRowBatch {
public:
    // The cursor must already be parsed, as it is in both callers. It is given the addresses of
    // this object's buffers, so the object has to outlive every fetch.
    explicit LinkRowBatch(CorvanCursor& cursor) : cursor_(cursor)
    {
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            // Sized before data() is taken; a later resize could move the buffer away from the
            // address the cursor writes to.
            columns_[k].resize(kBatch);
            cursor.defineArray(columns_[k].data(), kBatch, static_cast<int>(k) + 1);
        }
    }
    // Executes the cursor with its current binds and calls `each(holder,
    // other, association)` per row in fetch order; association 0 (an outer
    // join's missing row) gives a null other.
    void run(const std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>& each)
    {
        // A batch shorter than kBatch ends the loop. 2500 rows arrive as 1000, 1000 and 500, while
        // exactly 2000 rows need a third fetch that returns 0.
        for (long got = cursor_.executeAndFetch(kBatch);; got = cursor_.fetch(kBatch)) {
            for (long i = 0; i < got; ++i) {
                auto k = static_cast<std::size_t>(i);
                const std::int32_t association = columns_[4][k];
                // The columns arrive as id then type, but ObjectID is constructed with the type
                // first, hence the swapped indexes.
                each(ObjectID(columns_[1][k], columns_[0][k]),
                     association ? ObjectID(columns_[3][k], columns_[2][k]) : ObjectID(), association);
            }
            if (got < kBatch)
                break;
        }
    }

private:
    static constexpr int kBatch = 1000;
    CorvanCursor& cursor_;
    std::array<std::vector<std::int32_t>, 5> columns_;
};

}  // namespace

// Reads the links of many holders with one parsed statement, executed once per id range, both
// bounds included. Ranges cover ids only: holders of every type within a range are reported, so
// the callback must look at the holder's type if it matters. Overlapping ranges report their
// common rows twice.
void readLinksOfHolders(long kind, long association, long side,
                        const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges,
                        const std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>& each)
{
    const LinkTable& t = linkTable(kind);
    bool left = side == 0;
    std::string text = std::string("select ") + (left ? t.firstID : t.secondID) + "," +
        (left ? t.firstType : t.secondType) + "," + (left ? t.secondID : t.firstID) + "," +
        (left ? t.secondType : t.firstType) + ",Association_ID_ from " + t.table + " where " +
        (left ? t.firstID : t.secondID) + " >= :1 and " + (left ? t.firstID : t.secondID) + " <= :2";
    if (association != 0)
        text += " and Association_ID_ = :3";
    std::int32_t assoc = static_cast<std::int32_t>(association);
    // Bound by address below and refilled for each range, so these must outlive the cursor's last
    // execute.
    std::int32_t low = 0, high = 0;
    CorvanCursor cursor(1);
    cursor.parse(text);
    cursor.bindInt(1, &low);
    cursor.bindInt(2, &high);
    if (association != 0)
        cursor.bindInt(3, &assoc);
    LinkRowBatch rows(cursor);
    for (const auto& [from, to] : ranges) {
        low = from;
        high = to;
        rows.run(each);
    }
}

// Fetches the links of all children of one holder in a single join, where a query per child would
// otherwise be needed. The children come from the link table itself and not from the list cached
// in the collection. A child with two links gives two callbacks; a child with none gives one, with
// a null other and association 0.
void readLinksOfChildren(const LinkObjectIDCollection& children, long kind, long side,
                         const std::function<void(const ObjectID&, const ObjectID&, std::int32_t)>& each)
{
    // c: the holder's links to its children; l: the children's links (outer
    // joined, so a child without links still gives its row). Rows of one
    // holder or child come in row-id order, as their own queries give them.
    const LinkTable& ct = linkTable(children.kind());
    const LinkTable& lt = linkTable(kind);
    // The two sides are independent: the first tells at which end of its table the children's
    // holder stands, the second at which end of the other table the children stand.
    const bool parentLeft = children.side() == 0, left = side == 0;
    const std::string childID = std::string("c.") + (parentLeft ? ct.secondID : ct.firstID);
    const std::string childType = std::string("c.") + (parentLeft ? ct.secondType : ct.firstType);
    // NVL turns the nulls of an unmatched child into 0, which LinkRowBatch recognises by the
    // association. Both conditions on l need the (+); without it on either one, children without
    // links would drop out of the result.
    const std::string text = "select " + childID + "," + childType + ",NVL(l." + (left ? lt.secondID : lt.firstID) +
        ",0),NVL(l." + (left ? lt.secondType : lt.firstType) + ",0),NVL(l.Association_ID_,0) from " + ct.table +
        " c, " + lt.table + " l where c." + (parentLeft ? ct.firstID : ct.secondID) + " = :1 and c." +
        (parentLeft ? ct.firstType : ct.secondType) + " = :2 and c.Association_ID_ = :3 and l." +
        (left ? lt.firstID : lt.secondID) + "(+) = " + childID + " and l." + (left ? lt.firstType : lt.secondType) +
        "(+) = " + childType + " order by c.ROWID, l.ROWID";
    std::int32_t sequence = children.holder().sequenceID_;
    std::int32_t type = children.holder().objectType_;
    std::int32_t assoc = static_cast<std::int32_t>(children.associationID());
    CorvanCursor cursor(1);
    cursor.parse(text);
    cursor.bindInt(1, &sequence);
    cursor.bindInt(2, &type);
    cursor.bindInt(3, &assoc);
    // The temporary lives to the end of this statement, so its buffers are valid for the whole
    // run.
    LinkRowBatch(cursor).run(each);
}

// Reads the far ends of one holder's links from the database, past any cache. The bound locals
// have to stay in scope until objectIDs has run the query.
void loadLinkedIDs(const ObjectID& holder, long kind, long association, ObjectIDList& out, long side)
{
    std::int32_t sequence = holder.sequenceID_;
    std::int32_t type = holder.objectType_;
    std::int32_t assoc = static_cast<std::int32_t>(association);
    QueryObjectID query(linkQueryText(kind, association, side));
    query.bindInt(1, &sequence);
    query.bindInt(2, &type);
    if (association != 0)
        query.bindInt(3, &assoc);
    query.objectIDs(out);
}

// Collects an object's links of one kind across all associations. The two outputs run in parallel,
// entry i of one belonging to entry i of the other, as cascades() reads them. Both are appended to
// and not cleared, so pass them in empty.
void allLinks(const ObjectID& object, long kind, ObjectIDList& objects, std::vector<std::int32_t>& associations,
              long side)
{
    const LinkTable& t = linkTable(kind);
    bool left = side == 0;
    std::string text = std::string("select ") + (left ? t.secondType : t.firstType) + "," +
        (left ? t.secondID : t.firstID) + ",Association_ID_ from " + t.table + " where " +
        (left ? t.firstType : t.secondType) + " = :1 and " + (left ? t.firstID : t.secondID) + " = :2";
    std::int32_t type = object.objectType_;
    std::int32_t sequence = object.sequenceID_;
    constexpr int kBatch = 1000;
    std::vector<std::int32_t> types(kBatch), ids(kBatch), assocs(kBatch);
    CorvanCursor cursor(1);
    cursor.parse(text);
    // Here the type is :1 and the id :2, the reverse of linkQueryText; the binds must follow this
    // function's own text.
    cursor.bindInt(1, &type);
    cursor.bindInt(2, &sequence);
    cursor.defineArray(types.data(), kBatch, 1);
    cursor.defineArray(ids.data(), kBatch, 2);
    cursor.defineArray(assocs.data(), kBatch, 3);
    long got = cursor.executeAndFetch(kBatch);
    for (;;) {
        for (long i = 0; i < got; ++i) {
            auto k = static_cast<std::size_t>(i);
            objects.append(ObjectID(types[k], ids[k]));
            associations.push_back(assocs[k]);
        }
        if (got < kBatch)
            break;
        got = cursor.fetch(kBatch);
    }
}

// -------------------------------------------------------------- collection

LinkObjectIDCollection::~LinkObjectIDCollection() = default;

// Ties the collection to a holder without reading anything; the links are queried on first use.
void LinkObjectIDCollection::init(long kind, long association, const ObjectID& holder, long side)
{
    // Called only for its range check, ahead of the assignments; the returned row is not needed.
    linkTable(kind);
    kind_ = kind;
    association_ = static_cast<std::int32_t>(association);
    holder_ = holder;
    side_ = side;
    // A list loaded earlier belongs to the previous holder or association and must not answer for
    // the new one.
    cached_.reset();
}

void LinkObjectIDCollection::ensureLoaded()
{
    if (cached_)
        return;
    // Filled through a local, so a query that raises leaves the cache unset and the next call
    // tries again, instead of finding a half-filled list.
    auto list = std::make_unique<ObjectIDList>();
    loadLinkedIDs(holder_, kind_, association_, *list, side_);
    cached_ = std::move(list);
}

void LinkObjectIDCollection::load(ObjectIDList& out)
{
    ensureLoaded();
    // When the caller passes the cached list itself, clearing it would wipe the very entries about
    // to be copied.
    if (&out != cached_.get()) {
        out.clear();
        for (const ObjectID& id : *cached_)
            out.append(id);
    }
    // Breakable links are not kept between calls, so the next use queries the table again.
    if (kind_ == kBreakableLink)
        cached_.reset();
}

// Supplies the list from outside so that ensureLoaded has no query to run. A list already loaded
// wins, since it may hold changes made by add, remove or set.
void LinkObjectIDCollection::prime(const ObjectIDList& ids)
{
    if (!cached_)
        cached_ = std::make_unique<ObjectIDList>(ids);
}

// Works on a local copy and returns the id by value, because load may drop the cache. A collection
// without links raises OM_MSG_NO_OBJECT.
ObjectID LinkObjectIDCollection::first()
{
    ObjectIDList ids;
    load(ids);
    if (ids.isEmpty())
        omRaise(OM_MSG_NO_OBJECT, "link", 78);
    return ids.first();
}

// Lays out the row in column order from the holder's side. With side 1, a holder of id 5 and type
// 12 and another object of id 3 and type 11 give 3, 11, 5, 12. The statements are bound to these
// array elements, so rewriting them in place selects the row of the next execute.
void LinkObjectIDCollection::rowFor(const ObjectID& other)
{
    const ObjectID& first = side_ == 0 ? holder_ : other;
    const ObjectID& second = side_ == 0 ? other : holder_;
    row_[0] = first.sequenceID_;
    row_[1] = first.objectType_;
    row_[2] = second.sequenceID_;
    row_[3] = second.objectType_;
}

// Tells whether removing the link to `other` must delete `other` too: yes for an owner link, only
// for the last link of a many-owner, and no for the remaining kinds.
bool LinkObjectIDCollection::cascades(const ObjectID& other) const
{
    if (kind_ == kOwnerLink)
        return true;
    if (kind_ != kManyOwnerLink)
        return false;
    // The last many-owner link of `other` in any association: every link left
    // apart from the one this collection is about to remove.
    ObjectIDList owners;
    std::vector<std::int32_t> associations;
    allLinks(other, kManyOwnerLink, owners, associations, 1);
    // Holder and association must both match. An object that this same holder also owns under a
    // second association still has an owner and is kept.
    for (std::size_t i = 0; i < owners.entries(); ++i)
        if (!(owners[i] == holder_ && associations[i] == association_))
            return false;
    return true;
}

// Decides whether the cached list survives a change: only in console mode, and not for breakable
// links. Elsewhere the next use reads the table again.
void LinkObjectIDCollection::afterChange()
{
    if (kind_ == kBreakableLink || !omConsoleMode())
        cached_.reset();
}

// Linking an object that is already linked writes nothing, so a repeated add is harmless to the
// table.
void LinkObjectIDCollection::add(const ObjectID& other)
{
    ensureLoaded();
    if (!cached_->contains(other)) {
        // An owned object is stored together with its first link: it is inserted here, ahead of
        // the link row, if it is not persistent yet. Dependent and breakable links leave the other
        // object alone.
        if (kind_ == kOwnerLink || kind_ == kManyOwnerLink) {
            NamedObject handle(other);
            if (!handle.isPersistent())
                handle.insert();
        }
        CorvanCursor cursor(1);
        rowFor(other);
        bindLinkInsert(cursor, &row_[0], &row_[1], &row_[2], &row_[3], &association_, kind_);
        cursor.execute();
        // Appended only after the insert has run, so a failing statement does not leave a link in
        // the cache that the table lacks.
        cached_->append(other);
    }
    afterChange();
}

// Removes one link and, where cascades() says so, the object behind it along with its clique. An
// object that is not linked is skipped without a statement.
void LinkObjectIDCollection::remove(const ObjectID& other)
{
    ensureLoaded();
    if (cached_->contains(other)) {
        // The clique is collected and checked before the link row goes, so a
        // refused cascade leaves the link and everything else as it was.
        std::unique_ptr<Clique> clique;
        if (cascades(other)) {
            clique = std::make_unique<Clique>(other.sequenceID_, other.objectType_);
            ObjectIDList outside;
            if (clique->outsideDependents(outside))
                omRaise(OM_MSG_OUTSIDE_DEPENDENT, "linkobjectidcollection", 249);
        }
        {
            CorvanCursor cursor(1);
            rowFor(other);
            bindLinkDelete(cursor, &row_[0], &row_[1], &row_[2], &row_[3], &association_, kind_);
            cursor.execute();
        }
        // The list is rebuilt without `other` before the cascade starts, so the cache already
        // matches the deleted link row when deleteAll runs.
        ObjectIDList rest;
        for (const ObjectID& id : *cached_)
            if (id != other)
                rest.append(id);
        *cached_ = rest;
        if (clique)
            clique->deleteAll(1);
    }
    afterChange();
}

// Brings the table to the wanted list by touching only the differences. With links to 1, 2 and 3
// and a wanted list of 2 and 4, it deletes the rows of 1 and 3, inserts that of 4 and leaves 2
// alone.
void LinkObjectIDCollection::set(const ObjectIDList& wanted)
{
    ensureLoaded();
    // A copy, because the additions further down are still compared with the links as they stood
    // before the removals.
    const ObjectIDList current = *cached_;
    // Every cascade of the removals is collected and checked first: a refusal
    // raises 89 before any link row is deleted.
    std::vector<std::unique_ptr<Clique>> cliques;
    ObjectIDList removed;
    for (const ObjectID& id : current) {
        if (wanted.contains(id))
            continue;
        removed.append(id);
        if (!cascades(id)) {
            // An empty entry keeps cliques[i] in step with removed[i]. If A and B are removed and
            // only B cascades, the vector holds null and B's clique.
            cliques.emplace_back();
            continue;
        }
        auto clique = std::make_unique<Clique>(id.sequenceID_, id.objectType_);
        ObjectIDList outside;
        if (clique->outsideDependents(outside))
            omRaise(OM_MSG_OUTSIDE_DEPENDENT, "linkobjectidcollection", 115);
        cliques.push_back(std::move(clique));
    }
    {
        CorvanCursor cursor(1);
        // Parsed and bound once for all removals. What row_ holds at this moment does not matter,
        // since rowFor fills it before each execute.
        bindLinkDelete(cursor, &row_[0], &row_[1], &row_[2], &row_[3], &association_, kind_);
        for (std::size_t i = 0; i < removed.entries(); ++i) {
            rowFor(removed[i]);
            cursor.execute();
            // Runs after the object's own link row is gone, the same order as in remove().
            if (cliques[i])
                cliques[i]->deleteAll(1);
        }
    }
    {
        CorvanCursor cursor(1);
        bindLinkInsert(cursor, &row_[0], &row_[1], &row_[2], &row_[3], &association_, kind_);
        for (const ObjectID& id : wanted) {
            if (current.contains(id))
                continue;
            if (kind_ == kOwnerLink || kind_ == kManyOwnerLink) {
                NamedObject handle(id);
                if (!handle.isPersistent())
                    handle.insert();
            }
            rowFor(id);
            cursor.execute();
        }
    }
    // The rule of afterChange(), written out because a cache that is kept must also take over the
    // wanted list. The address test skips the assignment when the caller passed the cached list
    // itself.
    if (kind_ == kBreakableLink || !omConsoleMode()) {
        cached_.reset();
    } else if (&wanted != cached_.get()) {
        *cached_ = wanted;
    }
}

// Picks the first member that carries the association, or null if none does. The pointers are
// dereferenced unchecked, so the list must hold no null, and the result still belongs to whoever
// owns the member.
LinkObjectIDCollection* linkOf(long association, std::initializer_list<LinkObjectIDCollection*> members)
{
    for (LinkObjectIDCollection* member : members)
        if (member->associationID() == association)
            return member;
    return nullptr;
}

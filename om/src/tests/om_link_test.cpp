// The generic mapping's remaining paths, link collections and their tables,
// cliques and cascading deletes, strings and folders.
#include "om_test_env.h"

#include "om_clique.h"
#include "om_link.h"
#include "om_query.h"
#include "om_string.h"

namespace {

// Runs link collections against a connected repository and checks with plain SQL what each change
// leaves behind. Tests store their objects first, build short-lived collections over a holder,
// then add, set or remove ids and look at the link tables and the object rows. A collection is
// only a view of rows chosen by kind, association and holder, so two made with the same values see
// the same links. Removing an owning link may delete the owned object and what it owns in turn,
// while dependent and breakable links leave the other object in place.
class Links : public OmTest {
protected:
    // The base set-up runs first, and the test classes are registered before connecting, so their
    // representations are known before a test reads a row back.
    void SetUp() override
    {
        OmTest::SetUp();
        RegisterTestClasses();
        Connect();
    }
    // A stored host and tablespace, and a link collection held by `holder`.
    NamedObject StoredHost(const std::string& name)
    {
        NamedObject h = NewHost(name);
        // Writes the row now. A host left new would vanish with its last handle and have no row
        // for a query to find.
        h.insertRow();
        return h;
    }
    NamedObject StoredTablespace()
    {
        NamedObject t;
        t.attach(new TestTablespaceRep(0));
        t.insertRow();
        return t;
    }
    static std::unique_ptr<LinkObjectIDCollection> Collection(long kind, long assoc, const NamedObject& holder)
    {
        auto c = std::make_unique<LinkObjectIDCollection>();
        // The last argument picks the holder's end of the link. With 0 the collection lists what
        // the holder points to; with 1, as in the breakable test below, it lists who points to the
        // holder.
        c->init(kind, assoc, holder.objectID(), 0);
        return c;
    }
    static ObjectIDList List(std::initializer_list<NamedObject> objects)
    {
        ObjectIDList l;
        for (const NamedObject& o : objects)
            l.append(o.objectID());
        return l;
    }
    bool Exists(const NamedObject& o)
    {
        // Asks the table and not the object cache, so a representation still in memory does not
        // count. The table comes from the type id and the sequence number picks the row: host 4,
        // of type 11, is looked up in KTHost_s with sequence 4. No row gives an empty text, hence
        // false.
        return !Rows("select 1 from " + classTableName(o.objectID().objectType_) +
                     " where NamedObject_ID_sequenceID_ = " + std::to_string(o.objectID().sequenceID_))
                    .empty();
    }
    // The count comes back as text, so callers compare it with "0" and not with a number.
    std::string Count(const std::string& table) { return Rows("select count(*) from " + table); }
};

TEST(LinkTables, AssociationDataAndStatementTexts)
{
    const auto& table = associationTable();
    EXPECT_EQ(table.size(), 44u);
    // Association numbers have gaps. A lookup in a gap gives null, so the pointer needs a test
    // before its kind is read.
    for (long unused : {6, 16, 17, 23})
        EXPECT_EQ(association(unused), nullptr);
    EXPECT_EQ(association(19)->kind, kOwnerLink);
    EXPECT_EQ(association(34)->kind, kManyOwnerLink);
    EXPECT_EQ(association(45)->kind, kDependentLink);
    EXPECT_TRUE(association(45)->single);
    EXPECT_EQ(association(40)->kind, kBreakableLink);
    // The arguments are kind, association and end. Kinds 0, 1 and 3 choose KTOwnerLinks,
    // KTMOwnerLinks and KTBreakableLinks; end 0 selects the right-hand object by the left-hand
    // one, end 1 the reverse. Association 0 leaves out the third condition, so that statement has
    // two binds instead of three.
    EXPECT_EQ(
        linkQueryText(0, 19, 0),
        "select OwneeID,OwneeType from KTOwnerLinks where OwnerID = :1 and OwnerType = :2 and Association_ID_ = :3");
    EXPECT_EQ(linkQueryText(3, 0, 1), "select LhsID,LhsType from KTBreakableLinks where RhsID = :1 and RhsType = :2");
    EXPECT_EQ(linkQueryText(1, 7, 1),
              "select MOwnerID,MOwnerType from KTMOwnerLinks where MOwneeID = :1 and MOwneeType = :2 and "
              "Association_ID_ = :3");
}

TEST_F(Links, MappingUpdatesOnceAndDatesKeepSmallYears)
{
    // The trace file is named and the trace reset before the first statement, because the number
    // of updates is later counted in that file.
    Settings("SQL trace file = " + dir + "/trace.sql");
    CorvanCursor::resetTrace();
    NamedObject schedule;
    schedule.attach(new TestWeeklyScheduleRep(0));
    auto* rep = static_cast<TestWeeklyScheduleRep*>(schedule.rep());
    // A two-digit year goes in with the insert and another with the update. Year 99 has to come
    // back as 99 and not as 1999.
    rep->expDate_ = {50, 6, 7};
    schedule.insertRow();
    ObjectID id = schedule.objectID();
    rep->hasExpiration_ = 1;
    // Marking only queues the object; the row is written at the commit below, with the values the
    // fields hold by then.
    schedule.markModified();
    rep->sPM_ = 3600;
    schedule.markModified();
    rep->expDate_ = {99, 12, 31};
    schedule.markModified();
    repository->commitIfNeeded();
    std::string trace = ReadFile(dir + "/trace.sql");
    std::size_t first = trace.find("update KTSchedule_s");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(trace.find("update KTSchedule_s", first + 1), std::string::npos);  // three setters, one update
    // Both the handle and the cached representation must go, or the checks below would compare the
    // fields just set in memory instead of the stored row. The id was copied earlier for this
    // reason.
    schedule = NamedObject();
    ObjectCache::instance().clear();
    // The temporary handle ends with this statement. The pointer stays usable because a stored
    // object remains in the cache without handles.
    auto* back = static_cast<TestWeeklyScheduleRep*>(NamedObject(id).rep());
    EXPECT_EQ(back->expDate_, (OMDate{99, 12, 31}));
    EXPECT_EQ(back->sPM_, 3600u);
    EXPECT_EQ(back->hasExpiration_, 1);
}

TEST_F(Links, AddInsertsANewObjectBeforeItsLinkAndOnlyOnce)
{
    Settings("SQL trace file = " + dir + "/trace.sql");
    CorvanCursor::resetTrace();
    NamedObject host = StoredHost("h");
    OMString text("value one");
    EXPECT_FALSE(text.isPersistent());
    auto strings = Collection(kOwnerLink, 25, host);
    // The string is still new here, so add has to write its row before the link row that names it.
    // The positions of the two inserts in the trace prove that order.
    strings->add(text.objectID());
    strings->add(text.objectID());  // linked already: nothing happens
    std::string trace = ReadFile(dir + "/trace.sql");
    std::size_t row = trace.find("insert into KTOMString_s");
    std::size_t link = trace.find("insert into KTOwnerLinks");
    ASSERT_NE(row, std::string::npos);
    EXPECT_LT(row, link);
    EXPECT_EQ(trace.find("insert into KTOwnerLinks", link + 1), std::string::npos);
    // The columns are owner id, owner type, ownee id, ownee type and association. Host 3 with
    // string 5 would read 3|11|5|32|25.
    EXPECT_EQ(Rows("select * from KTOwnerLinks"),
              std::to_string(host.objectID().sequenceID_) + "|11|" + std::to_string(text.objectID().sequenceID_) +
                  "|32|25");
    ObjectIDList ids;
    // A fresh collection reads the table, so the result does not lean on what `strings` may
    // remember.
    Collection(kOwnerLink, 25, host)->load(ids);
    EXPECT_EQ(ids, List({text}));
    EXPECT_EQ(OMString(NamedObject(ids.first())).value(), "value one");
    // A string nobody links leaves no row.
    {
        OMString dropped("never stored");
    }
    EXPECT_EQ(Rows("select OMString_value_ from KTOMString_s"), "value one");
}

// A owns B owns C (owner links); removing A's link to B takes B and C and
// every link row naming them, and leaves A.
TEST_F(Links, RemovingAnOwnerLinkDeletesTheChainBelow)
{
    NamedObject a = StoredHost("a"), d = StoredHost("d");
    NamedObject b = StoredTablespace();
    OMString c("c");
    auto aOwns = Collection(kOwnerLink, 24, a);
    aOwns->add(b.objectID());
    Collection(kOwnerLink, 25, b)->add(c.objectID());
    Collection(kBreakableLink, 38, d)->add(c.objectID());  // a breakable link to a member goes too
    std::vector<ObjectID> dropped;
    // Set after the links are built, so the list holds only the drops that the removal causes: one
    // for B, one for C and none for link rows.
    setObjectChangeHook([&](const ObjectID& id, long code) {
        if (code == kObjectDropped)
            dropped.push_back(id);
    });
    aOwns->remove(b.objectID());
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(c));
    EXPECT_EQ(Count("KTOwnerLinks"), "0");
    EXPECT_EQ(Count("KTBreakableLinks"), "0");
    EXPECT_EQ(Count("KTClique"), "0");
    EXPECT_EQ(dropped.size(), 2u);
    aOwns->remove(b.objectID());  // not linked: nothing
}

TEST_F(Links, OutsideDependentRefuses89AndChangesNothing)
{
    NamedObject a = StoredHost("a"), outside = StoredHost("outside");
    NamedObject b = StoredTablespace();
    auto aOwns = Collection(kOwnerLink, 24, a);
    aOwns->add(b.objectID());
    // The host `outside` is not in the chain below `a`, so its dependence on B blocks the
    // deletion.
    Collection(kDependentLink, 21, outside)->add(b.objectID());
    std::string links = Rows("select * from KTOwnerLinks");
    ExpectMessage(89, [&] { aOwns->remove(b.objectID()); });
    // Setting an empty list removes each link, so it meets the same refusal as a single remove.
    ExpectMessage(89, [&] { aOwns->set(ObjectIDList()); });
    EXPECT_EQ(Rows("select * from KTOwnerLinks"), links);  // the link row is still there
    EXPECT_TRUE(Exists(b));
    EXPECT_EQ(Count("KTClique"), "0");
    ObjectIDList ids;
    // The collection itself must also still list B after the two refusals, not just the table.
    aOwns->load(ids);
    EXPECT_EQ(ids, List({b}));
    // A member depended on by another member does not block.
    Collection(kDependentLink, 21, outside)->remove(b.objectID());
    OMString s("s");
    Collection(kOwnerLink, 25, b)->add(s.objectID());
    // B owns the string and the string depends on B. Both would be deleted together, so nothing
    // outside is left depending on B.
    Collection(kDependentLink, 22, s)->add(b.objectID());
    aOwns->remove(b.objectID());
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(Count("KTDependentLinks"), "0");
}

TEST_F(Links, ManyOwnersDeleteOnlyWithTheLastLink)
{
    NamedObject h1 = StoredHost("h1"), h2 = StoredHost("h2");
    NamedObject shared = StoredTablespace();
    auto own1 = Collection(kManyOwnerLink, 34, h1);
    auto own2 = Collection(kManyOwnerLink, 34, h2);
    own1->add(shared.objectID());
    own2->add(shared.objectID());
    // Takes away the first of two owner rows. One remains, so the tablespace survives until the
    // second owner lets go.
    own1->set(ObjectIDList());
    EXPECT_TRUE(Exists(shared));
    EXPECT_EQ(Count("KTMOwnerLinks"), "1");
    own2->remove(shared.objectID());
    EXPECT_FALSE(Exists(shared));
    EXPECT_EQ(Count("KTMOwnerLinks"), "0");
}

TEST_F(Links, TwoOwnerPathsAndCycles)
{
    NamedObject a = StoredHost("a");
    NamedObject b = StoredTablespace(), c = StoredTablespace();
    OMString shared("reached twice");
    auto aOwns = Collection(kOwnerLink, 24, a);
    aOwns->set(List({b}));
    Collection(kOwnerLink, 25, b)->add(c.objectID());
    Collection(kOwnerLink, 25, b)->add(shared.objectID());
    Collection(kOwnerLink, 25, c)->add(shared.objectID());
    {
        // Built directly on B to look at the closure alone. Its block ends before the set below,
        // which has to work out the deletion for itself.
        Clique clique(b.objectID().sequenceID_, b.objectID().objectType_);
        EXPECT_EQ(clique.members().entries(), 4u);  // b, c and the string twice
    }
    // The string is reached through B and through C, so it is listed twice, yet its deletion must
    // succeed and leave no row.
    aOwns->set(ObjectIDList());
    EXPECT_FALSE(Exists(b));
    EXPECT_FALSE(Exists(c));
    EXPECT_EQ(Rows("select count(*) from KTOMString_s"), "0");
    EXPECT_EQ(Count("KTOwnerLinks"), "0");

    // x owns y owns x: the closure reports the cycle and deletes nothing.
    NamedObject x = StoredTablespace(), y = StoredTablespace();
    Collection(kOwnerLink, 24, a)->add(x.objectID());
    Collection(kOwnerLink, 25, x)->add(y.objectID());
    Collection(kOwnerLink, 25, y)->add(x.objectID());
    // The message has to name the object where the cycle was met. The count of 3 below is a to x,
    // x to y and y to x, all kept.
    OMMessage m = ExpectMessage(253, [&] { Collection(kOwnerLink, 24, a)->remove(x.objectID()); });
    EXPECT_NE(m.text().find(std::to_string(x.objectID().sequenceID_)), std::string::npos);
    EXPECT_TRUE(Exists(x));
    EXPECT_TRUE(Exists(y));
    EXPECT_EQ(Count("KTOwnerLinks"), "3");
}

TEST_F(Links, SetDeletesBeforeInsertingAndBreakableIsAlwaysRead)
{
    NamedObject holder = StoredHost("holder"), other = StoredHost("other");
    NamedObject t1 = StoredTablespace(), t2 = StoredTablespace(), t3 = StoredTablespace();
    auto refs = Collection(kDependentLink, 7, holder);
    refs->set(List({t1, t2}));
    refs->set(List({t1, t2}));  // the same list: no row changes
    EXPECT_EQ(Count("KTDependentLinks"), "2");
    // Only the difference is written: t2's link goes, t3's comes and t1's stays. The query sorts
    // by id, so t1, created first, leads although the list named it last.
    refs->set(List({t3, t1}));
    EXPECT_EQ(Rows("select DependeeID from KTDependentLinks order by DependeeID"),
              std::to_string(t1.objectID().sequenceID_) + ";" + std::to_string(t3.objectID().sequenceID_));
    EXPECT_TRUE(Exists(t2));  // dependent links never cascade

    auto mine = Collection(kBreakableLink, 38, holder);
    ObjectIDList ids;
    // This first load sees no links. The later load must find the row added through another
    // collection, which shows that breakable links are not served from a kept list.
    mine->load(ids);
    EXPECT_TRUE(ids.isEmpty());
    Collection(kBreakableLink, 38, holder)->add(other.objectID());  // another holder's change
    mine->load(ids);
    EXPECT_EQ(ids, List({other}));
    EXPECT_FALSE(mine->isCached());
    auto reverse = std::make_unique<LinkObjectIDCollection>();
    reverse->init(kBreakableLink, 38, other.objectID(), 1);
    reverse->load(ids);
    EXPECT_EQ(ids, List({holder}));
    // This owner collection has no links, so asking for its first id raises 87 instead of giving
    // an empty id.
    ExpectMessage(87, [&] { Collection(kOwnerLink, 24, holder)->first(); });
}

TEST_F(Links, FolderKeepsItsStoredTimeAndItsBreakableLinks)
{
    NamedObject folder;
    // No handle holds this representation, so the test deletes it itself. Its constructor sets the
    // current time; five seconds allow for a slow run.
    auto* rep = new FolderRep;
    EXPECT_NEAR(static_cast<double>(rep->lastUpdate_.value), static_cast<double>(std::time(nullptr)), 5.0);
    delete rep;
    // A folder row of a year ago read back keeps its time.
    {
        CorvanCursor c;
        // Inserted with plain SQL so that no constructor can put the current time into the row.
        c.parse("insert into KTFolder_s values (7, 36, 'f', 'desc', TO_DATE('2001-02-03 04:05:06', 'YYYY-MM-DD "
                "HH24:MI:SS'), 1, -2)");
        c.execute();
    }
    // The constructor takes type before sequence, while the row holds sequence before type: 7, 36
    // in the table is ObjectID(36, 7).
    NamedObject f(ObjectID(36, 7));
    auto* back = static_cast<FolderRep*>(f.rep());
    EXPECT_EQ(back->folderName_, "f");
    EXPECT_EQ(back->userData2_, -2);
    std::tm tm{};
    std::time_t t = back->lastUpdate_.value;
    // The stored date has no time zone and is expected back as local time, so it is split with
    // localtime_r. tm_year counts from 1900, giving 101 for 2001.
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2001);
    EXPECT_EQ(tm.tm_sec, 6);
    NamedObject host = StoredHost("filed");
    // The collection inside a loaded folder already knows its holder, so add works without an
    // init. In the row checked below, 11 is the host's type and the final 32 is the association,
    // not a type.
    back->contents_.add(host.objectID());
    EXPECT_EQ(Rows("select * from KTBreakableLinks"), "7|36|" + std::to_string(host.objectID().sequenceID_) + "|11|32");
}

}  // namespace

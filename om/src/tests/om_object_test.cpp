// Identity and class registry, handles and representations, the object
// cache with its modified queue, and the row statements.
#include "om_test_env.h"

#include <sys/wait.h>

#include <set>

#include "om_query.h"

namespace {

// Checks the object model from its class table up to stored rows. Type ids lead to tables and
// sequences, handles share counted representations, a cache finds a representation by id, and a
// queue holds changed objects until a query or a commit writes them. The first test needs no
// repository; the others use the fixture's connection and its record of change events. Their usual
// path is to attach a representation to a handle, insert its row, change a field and mark it, then
// clear the cache so that the next access has to read the row.
TEST(Registry, IsATable)
{
    struct Case {
        long type, ancestor;
        bool result;
    };
    const Case cases[] = {{0, 0, false},   {23, 20, true}, {20, 23, false}, {33, 15, true}, {39, 38, true},
                          {40, 39, false}, {3, 2, true},   {46, 1, false},  {-1, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isA(c.type, c.ancestor), c.result) << c.type << " " << c.ancestor;
    for (long t = 0; t < kClassCount; ++t) {
        EXPECT_FALSE(isA(t, 0)) << t;
        if (t >= 1) {
            EXPECT_TRUE(isA(t, 1)) << t;
        }
        EXPECT_EQ(ClassRegistry::row(t).type, t);
        EXPECT_EQ(classTableName(t), ClassRegistry::row(classRootType(t)).table) << t;
    }
    EXPECT_EQ(classTableName(5), "KTActualParameter_s");
    EXPECT_EQ(classSequenceName(classRootType(5)), "KTActualParameterSequence");
    EXPECT_EQ(classSequenceName(5), "");
    EXPECT_EQ(classSequenceName(40), "KTGlobalConfigurationSequence");
    ExpectMessage(94, [] { classTableName(46); });  // type ids come from rows: checked
    EXPECT_EQ(ObjectID(11, 7), ObjectID(11, 7));
    EXPECT_NE(ObjectID(11, 7), ObjectID(12, 7));
}

class Objects : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        RegisterTestClasses();
        Connect();
        // The hook keeps a pointer to this fixture and appends to its list, so events appear in
        // the order they happen.
        setObjectChangeHook([this](const ObjectID& id, long code) { events.push_back({id, code}); });
    }
    std::vector<std::pair<ObjectID, long>> events;
};

TEST_F(Objects, SequencesAreSharedByAFamilyAndUniqueAcrossProcesses)
{
    // Three types of one family draw from the same sequence. They share a table keyed by sequence
    // number, so equal numbers would collide there.
    ObjectID a = ObjectID::allocate(23), b = ObjectID::allocate(21), c = ObjectID::allocate(20);
    EXPECT_EQ(a.objectType_, 23);
    EXPECT_NE(a.sequenceID_, b.sequenceID_);
    EXPECT_NE(b.sequenceID_, c.sequenceID_);
    // Ends the parent's transaction before the fork. Both sides also commit after each draw, so
    // neither keeps one open while the other draws.
    repository->commit();

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        try {
            // The child opens its own connection. Using the one inherited through fork would mix
            // two processes' traffic on a single session.
            Repository mine(Logon());
            for (int i = 0; i < 100; ++i) {
                std::int32_t s = ObjectID::allocate(11, &mine).sequenceID_;
                mine.commit();
                if (write(fds[1], &s, sizeof s) != sizeof s)
                    _exit(2);
            }
        } catch (...) {
            _exit(1);
        }
        // _exit ends the child without running the test program's exit handlers or flushing
        // buffers it copied from the parent. Code 1 stands for an exception and 2 for a short
        // write.
        _exit(0);
    }
    // The parent must give up its write end, or the read loop below would wait forever instead of
    // seeing the end of the pipe. The child's 100 numbers are 400 bytes, which fit in the pipe
    // while the parent is still drawing.
    close(fds[1]);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(ObjectID::allocate(11).sequenceID_);
        repository->commit();
    }
    std::int32_t s;
    int fromChild = 0;
    while (read(fds[0], &s, sizeof s) == sizeof s) {
        // insert reports false for a number already present, so a value drawn by both processes
        // fails here.
        EXPECT_TRUE(seen.insert(s).second) << s;
        ++fromChild;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fromChild, 100);
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(Objects, NewObjectLivesWithItsHandlesOnly)
{
    std::size_t size = sizeof(TestHostRep);
    ObjectID id;
    {
        NamedObject first = NewHost("alpha");
        id = first.objectID();
        EXPECT_FALSE(first.isPersistent());
        {
            NamedObject second = first;  // copy: a second reference
            NamedObject third;
            // Counts the references of three handles: first, second and third. Assigning third to
            // itself must neither add one nor release the object on the way.
            third = second;
            third = third;  // self-assignment changes nothing
            EXPECT_EQ(first.rep()->referenceCount(), 3);
        }
        // Looking an object up in the cache adds no reference, so the count is 1 again once the
        // inner handles are gone.
        EXPECT_EQ(ObjectCache::instance().find(id)->referenceCount(), 1);
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(ObjectCache::instance().find(id), nullptr);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(id, kObjectDropped));
    EXPECT_GE(NamedObjectRep::pooledBlocks(size), 1u);
    // A dropped representation leaves its memory in a pool kept by block size. The next host has
    // the same size, takes one block and lowers the count by one.
    std::size_t before = NamedObjectRep::pooledBlocks(size);
    NamedObject again = NewHost("beta");  // served from the pool
    EXPECT_EQ(NamedObjectRep::pooledBlocks(size), before - 1);
    EXPECT_EQ(Rows("select count(*) from KTHost_s"), "0");  // never written
}

TEST_F(Objects, StoredObjectsStayAndReloadAfterTheCacheIsCleared)
{
    NamedObject h = NewHost("alpha");
    h.insert();
    EXPECT_TRUE(h.isPersistent());
    // Taken after the insert, because the rule changes once the object is stored: the inner copy
    // adds a reference and its end does not take it back.
    long refs = h.rep()->referenceCount();
    {
        NamedObject copy = h;
    }
    EXPECT_EQ(h.rep()->referenceCount(), refs + 1);  // references of stored objects are never released
    EXPECT_EQ(h.rep()->state(), NamedObjectRep::kModified);  // insert marks modified
    ObjectCache::instance().clear();
    EXPECT_EQ(ObjectCache::instance().find(h.objectID()), nullptr);
    NamedObject copy = h;  // a copy of a dropped representation adds nothing
    // Both handles still refer to the dropped representation. The first access reads the row
    // again, and the other handle must then reach the same new representation, not a second one.
    EXPECT_EQ(HostOf(copy)->hostName_, "alpha");  // reloaded from its row
    EXPECT_EQ(h.rep(), copy.rep());
    EXPECT_EQ(h.rep()->state(), NamedObjectRep::kStored);
}

TEST_F(Objects, CheckedConversionAndTheFactory)
{
    TestWeeklyScheduleRep* rep = new TestWeeklyScheduleRep(0);
    NamedObject weekly;
    weekly.attach(rep);
    NamedObject schedule;
    // Attaching with a type id checks the object's class first. A type that fits shares the
    // object; the host below fails with 88 and leaves the target handle null.
    schedule.attach(20, weekly);  // a weekly schedule is a schedule
    EXPECT_EQ(schedule.objectID(), weekly.objectID());
    NamedObject host = NewHost("h");
    NamedObject package;
    ExpectMessage(88, [&] { package.attach(14, host); });
    EXPECT_TRUE(package.isNull());

    // insert leaves the object marked modified, so the commit writes it before the cache is
    // cleared.
    weekly.insert();
    repository->commit();
    ObjectCache::instance().clear();
    NamedObject loaded{weekly.objectID()};
    // The type in the id decides which class is created, even though the row lies in the table of
    // the whole schedule family.
    EXPECT_NE(dynamic_cast<TestWeeklyScheduleRep*>(loaded.rep()), nullptr);  // read from KTSchedule_s
    // These ids have no class to create, either because they are abstract or because they lie
    // outside the table.
    for (long abstract : {0L, 1L, 2L, 7L, 15L, 20L, 38L, 99L})
        ExpectMessage(94, [&] { NamedObjectRep::createBlank(ObjectID(abstract, 1)); });
    // The row is read while the handle is being built, so a missing one raises 87 here and not at
    // first use.
    ExpectMessage(87, [] { NamedObject missing{ObjectID(11, 12345)}; });
}

TEST_F(Objects, ModifiedQueueWritesEachObjectOnceInFirstModifiedOrder)
{
    Settings("SQL trace file = " + dir + "/trace.sql");
    CorvanCursor::resetTrace();
    NamedObject a = NewHost("a"), b = NewHost("b");
    // insertRow writes the row without queueing the object, so the two entries counted later come
    // from markModified alone.
    a.insertRow();
    b.insertRow();
    HostOf(a)->state_ = 1;
    a.markModified();
    HostOf(b)->state_ = 2;
    b.markModified();
    HostOf(a)->state_ = 3;
    // The second mark of A keeps its first place in the queue. The order stays A, B and A's single
    // update carries state 3.
    a.markModified();
    EXPECT_EQ(ObjectCache::instance().queued(), 2u);
    std::string before = ReadFile(dir + "/trace.sql");
    repository->commitIfNeeded();
    // Cuts off what was traced before the commit, so only the statements the commit itself
    // produced are counted.
    std::string trace = ReadFile(dir + "/trace.sql").substr(before.size());
    std::size_t first = trace.find("update KTHost_s set");
    std::size_t second = trace.find("update KTHost_s set", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(trace.find("update KTHost_s set", second + 1), std::string::npos);  // two updates for A, B, A
    EXPECT_EQ(Rows("select Host_hostName_, Host_state_ from KTHost_s order by NamedObject_ID_sequenceID_"), "a|3;b|2");
    int events1 = 0;
    // Each comparison adds 1 or 0. Events follow the marks and not the updates: A, B, A gives
    // three events for two statements.
    for (auto& e : events)
        events1 += e.second == kObjectModified;
    EXPECT_EQ(events1, 3);
}

TEST_F(Objects, QueriesWriteTheQueueFirstAndWritersDoNot)
{
    NamedObject h = NewHost("old");
    h.insertRow();
    // The row still says "old" while the object says "new". Only a query that writes the queue
    // first can find it by the new name.
    HostOf(h)->hostName_ = "new";
    h.markModified();
    {
        InsertObjectCursor other("KTHost_s");  // a writer leaves the queue alone
        EXPECT_EQ(ObjectCache::instance().queued(), 1u);
    }
    QueryObjectID q("KTHost_s", "Host_hostName_ = :1");
    q.bindText(1, "new");
    EXPECT_EQ(q.objectID(), h.objectID());
    EXPECT_EQ(ObjectCache::instance().queued(), 0u);
}

TEST_F(Objects, RowStatementsAndTheirColumns)
{
    Settings("SQL trace file = " + dir + "/trace.sql");
    CorvanCursor::resetTrace();
    TestWeeklyScheduleRep* rep = new TestWeeklyScheduleRep(0);
    NamedObject s;
    s.attach(rep);
    rep->hasExpiration_ = 1;
    rep->expDate_ = {1997, 3, 3};
    // Larger than 2147483647, the limit of a signed 32-bit number, so a signed column or bind
    // would spoil it on the way.
    rep->sPM_ = 4000000000u;
    s.insertRow();
    // Writes an update at once, without the queue, to get its statement into the trace.
    rep->updateRow();
    ObjectCache::instance().clear();
    // `rep` belongs to the cleared cache and must not be used from here on; the fields are read
    // through a fresh pointer loaded from the row.
    auto* back = static_cast<TestWeeklyScheduleRep*>(s.rep());
    EXPECT_EQ(back->expDate_, (OMDate{1997, 3, 3}));
    EXPECT_EQ(back->sPM_, 4000000000u);
    std::string seq = std::to_string(s.objectID().sequenceID_);
    std::string trace = ReadFile(dir + "/trace.sql");
    // The statements list the columns in one fixed order with the two identity columns first. The
    // row is picked with bind 255, which keeps it apart from the column binds 1 to 5.
    EXPECT_NE(trace.find("insert into KTSchedule_s (NamedObject_ID_sequenceID_,NamedObject_ID_objectType_,"
                         "Schedule_hasExpiration_,Schedule_exp_date_,Schedule_exp_tOD_sPM_) values (:1,:2,:3,:4,:5)"),
              std::string::npos);
    EXPECT_NE(trace.find("update KTSchedule_s set NamedObject_ID_sequenceID_=:1,NamedObject_ID_objectType_=:2,"
                         "Schedule_hasExpiration_=:3,Schedule_exp_date_=:4,Schedule_exp_tOD_sPM_=:5 where "
                         "NamedObject_ID_sequenceID_ = :255"),
              std::string::npos);
    EXPECT_NE(trace.find("select NamedObject_ID_sequenceID_,NamedObject_ID_objectType_,Schedule_hasExpiration_,"
                         "Schedule_exp_date_,Schedule_exp_tOD_sPM_ from KTSchedule_s where NamedObject_ID_sequenceID_ "
                         "= :255"),
              std::string::npos);
    EXPECT_EQ(Rows("select Schedule_exp_date_ from KTSchedule_s"), "03/03/1997 00:00:00");

    // Deleting writes the pending update first, then removes row and object.
    back->hasExpiration_ = 0;
    s.markModified();
    // Copied before the removal, because the event and the cache are checked by id after the
    // object is gone.
    ObjectID id = s.objectID();
    s.remove(1);
    EXPECT_EQ(Rows("select count(*) from KTSchedule_s"), "0");
    EXPECT_EQ(events.back(), std::make_pair(id, kObjectDropped));
    EXPECT_EQ(ObjectCache::instance().find(id), nullptr);
    ExpectMessage(87, [&] { s.rep(); });  // the row is gone
    s.markModified();  // passes over 87
}

TEST_F(Objects, SameSequenceInTwoFamiliesSharesABucket)
{
    TestRunRep* run = new TestRunRep(0);  // both families start at 1 in a fresh repository
    TestTablespaceRep* ts = new TestTablespaceRep(0);
    NamedObject r, t;
    r.attach(run);
    t.attach(ts);
    // The rest means nothing unless the numbers agree, so a difference ends the test here.
    ASSERT_EQ(run->objectID().sequenceID_, ts->objectID().sequenceID_);
    // Equal sequence numbers land in one bucket whatever the type, so find has to compare the type
    // as well. The last check asks for type 11 with the same number and must get null.
    EXPECT_EQ(ObjectCache::bucketOf(run->objectID()), ObjectCache::bucketOf(ts->objectID()));
    EXPECT_EQ(ObjectCache::instance().find(run->objectID()), run);
    EXPECT_EQ(ObjectCache::instance().find(ts->objectID()), ts);
    EXPECT_EQ(ObjectCache::instance().find(ObjectID(11, run->objectID().sequenceID_)), nullptr);
}

}  // namespace

namespace {

// The shipped schema: every class table of the registry begins with the two
// identity columns, every family sequence draws, and the link tables take
// positional rows in the order the link statements bind them.
TEST_F(Objects, SchemaMatchesTheRegistry)
{
    // Starts at 2, passing over types 0 and 1.
    for (long t = 2; t < kClassCount; ++t) {
        CorvanCursor c;
        c.parse("select * from " + classTableName(t) +
                " where NamedObject_ID_sequenceID_ = :1 and "
                "NamedObject_ID_objectType_ = :2");
        // No row has these values, and none is needed: the statement fails if the table or one of
        // the two columns does not exist.
        std::int32_t seq = 0, type = 0;
        c.bindInt(1, &seq);
        c.bindInt(2, &type);
        EXPECT_EQ(c.executeAndFetch(), 0) << t;
        // Only families with a sequence of their own can draw a number; the others are passed
        // over.
        if (!classSequenceName(classRootType(t)).empty()) {
            EXPECT_GT(ObjectID::allocate(t).sequenceID_, 0) << t;
        }
    }
    const char* links[][2] = {
        {"KTOwnerLinks", "OwnerID = :1 and OwnerType = :2 and OwneeID = :3 and OwneeType = :4"},
        {"KTMOwnerLinks", "MOwnerID = :1 and MOwnerType = :2 and MOwneeID = :3 and MOwneeType = :4"},
        {"KTDependentLinks", "DependentID = :1 and DependentType = :2 and DependeeID = :3 and DependeeType = :4"},
        {"KTBreakableLinks", "LhsID = :1 and LhsType = :2 and RhsID = :3 and RhsType = :4"}};
    // The first four values differ, so a column in the wrong place shows up. The insert goes by
    // position and the delete by name: if owner and ownee were swapped in the table, the delete
    // would miss the row and the count would stay at 1.
    std::int32_t v[5] = {1, 11, 2, 12, 7};
    for (auto& link : links) {
        CorvanCursor ins;
        ins.parse(std::string("insert into ") + link[0] + " values (:1,:2,:3,:4,:5)");
        for (int i = 0; i < 5; ++i)
            ins.bindInt(i + 1, &v[i]);
        ins.execute();
        CorvanCursor del;
        del.parse(std::string("delete from ") + link[0] + " where " + link[1] + " and Association_ID_ = :5");
        for (int i = 0; i < 5; ++i)
            del.bindInt(i + 1, &v[i]);
        del.execute();
        EXPECT_EQ(Rows(std::string("select count(*) from ") + link[0]), "0") << link[0];
    }
    EXPECT_GT(ObjectID::allocate(11).sequenceID_, 0);
    // The first draw from this sequence gives 1, so nothing earlier in the test may have used it.
    EXPECT_EQ(Rows("select KTTemporarySequence.nextval from dual"), "1");
    EXPECT_EQ(Rows("select count(*) from KTClique"), "0");
}

}  // namespace

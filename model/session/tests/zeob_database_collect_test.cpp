// The database object collected from the Corvan demo instance, by a log-on
// of its own and through a database link of the repository opened inside a
// repository transaction; hostile link names are refused before any
// session; the connection record's no-op and not-found paths; the target
// session logs off when it goes.
#include "cvn_admin.h"
#include "cvn_codes.h"
#include "zeco_collect.h"
#include "zeco_target.h"
#include "zedb_connection.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zess_test_env.h"

namespace {

class CollectTest : public DemoSessionTest {
protected:
    static ZEOB_Instance Direct()
    {
        ZEOB_Instance i;
        i.Username(ZEST_String("SYSTEM"));
        i.Password(ZEST_String(DemoInstance::Password()));
        i.ServiceName(ZEST_String("demo"));
        return i;
    }

    static ZEOB_Instance Linked(const char* link)
    {
        ZEOB_Instance i;
        i.LinkName(ZEST_String(link));
        return i;
    }

    // Collects the database through the instance into a new database row of
    // the session; returns its id.
    long CollectThrough(ZEOB_Instance& instance)
    {
        ZEOB_Database db;
        db.Parent(m_session);
        db.Name(ZEST_String("NEW"));
        db.Insert();
        ZECO_Collect collect;
        collect.ConnectTarget(instance);
        EXPECT_EQ(collect.Connected(), 1);
        // The database's own values (the database-wide group of tablespaces,
        // users and public synonyms is the schema folder's to test).
        db.Flags(ZELS_K_DB_INFO);
        db.Collect();
        collect.DisconnectTarget();
        EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
        return db.Id();
    }

    void ExpectDemoValues(long id)
    {
        const std::string row = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id);
        EXPECT_EQ(Text("SELECT ZE_NAME" + row), "DEMO");
        EXPECT_EQ(Text("SELECT ZE_STR_ATTR_01" + row), "7.3.2.1.0");
        EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_02" + row), 12);
        // 3 parallel tables of 16 outside SYS, kept to hundredths.
        EXPECT_EQ(Text("SELECT TO_CHAR(ZE_NUM_ATTR_04)" + row), "18.75");
        ZEOB_Database db;
        db.Id(id);
        db.SelectById();
        EXPECT_GT(db.DegreeOfParallelism(), 1.0);
        EXPECT_EQ(std::string(db.PqoInstalled().View()), "TRUE");
        EXPECT_EQ(std::string(db.RgsInstalled().View()), "FALSE");
        EXPECT_NE(std::string(db.DistributedInstalled().View()), "");
    }
};

TEST_F(CollectTest, DatabaseIsCollectedDirectly)
{
    ZEOB_Instance instance = Direct();
    ExpectDemoValues(CollectThrough(instance));
}

// The older server variant answers the same queries (its missing views are
// not among them) under its own release.
TEST_F(CollectTest, DatabaseIsCollectedFromTheOlderServer)
{
    ZEOB_Instance instance = Direct();
    instance.ServiceName(ZEST_String("demo_older"));
    const long id = CollectThrough(instance);
    const std::string row = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id);
    EXPECT_EQ(Text("SELECT ZE_NAME" + row), "DEMO");
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_01" + row), "7.1.6.2.0");
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_NUM_ATTR_04)" + row), "18.75");
}

// Link mode holds a long repository transaction: the link is used for the
// first time inside it, and the collected row is committed with it.
TEST_F(CollectTest, DatabaseIsCollectedThroughALinkInsideARepositoryTransaction)
{
    long id = -999;
    {
        ZEDB_ReadWriteRepositoryTxn outer;
        ZEOB_Instance instance = Linked("DEMOLINK");
        ZECO_Collect collect;
        collect.ConnectTarget(instance);
        ZEST_String view("SYS.DBA_TABLES");
        ZECO_Collect::GetTargetTablename(view);
        EXPECT_EQ(std::string(view.View()), "SYS.DBA_TABLES@DEMOLINK");
        collect.DisconnectTarget();
        ZEST_String plain("V$DATABASE");
        ZECO_Collect::GetTargetTablename(plain);
        EXPECT_EQ(std::string(plain.View()), "V$DATABASE");
        id = CollectThrough(instance);
        outer.Commit();
    }
    ExpectDemoValues(id);
}

TEST_F(CollectTest, TargetSessionLogsOffWhenItGoesAlsoOnAFailure)
{
    {
        ZEOB_Instance linked = Linked("DEMOLINK");
        ZECO_TargetSession target;
        linked.OpenTarget(target);
        EXPECT_EQ(ZECO_TargetSession::TargetView("V$SYSSTAT"), "V$SYSSTAT@DEMOLINK");
        // A second session cannot take the target while the first holds it.
        ZEOB_Instance direct = Direct();
        ZECO_TargetSession second;
        EXPECT_EQ(Catch([&] { direct.OpenTarget(second); }).status, 7084);
        EXPECT_EQ(second.IsOpen(), 0);
        EXPECT_EQ(target.IsOpen(), 1);
    }
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::LinkName(), nullptr);
    EXPECT_EQ(ZECO_TargetSession::TargetView("V$SYSSTAT"), "V$SYSSTAT");
    const Thrown t = Catch([&] {
        ZEOB_Instance direct = Direct();
        ZECO_TargetSession target;
        direct.OpenTarget(target);
        ZEOB_Database db;
        db.Id(123456);
        db.SelectById();  // not there: thrown with the target open
    });
    EXPECT_EQ(t.status, 7053);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

TEST_F(CollectTest, HostileLinkNamesAreRefusedBeforeAnySession)
{
    const char* names[] = {
        "DEMOLINK WHERE 1=1 --", "X@Y", "A B", "'Q'", "\"DEMOLINK\"", "1ABC", "DEMO;LINK", "A..B", "A.",
        "\xc3\xa9T\xc3\xa9"};
    for (const char* name : names) {
        ClearMessages();
        ZEOB_Instance instance;
        instance.LinkName(ZEST_String(name));
        ZECO_Collect collect;
        Thrown t = Catch([&] { collect.ConnectTarget(instance); });
        EXPECT_EQ(t.status, 7071) << name;
        EXPECT_TRUE(t.database) << name;
        EXPECT_EQ(collect.Connected(), 0) << name;
        EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0) << name;
        EXPECT_EQ(ZEDB_ConnectionMgr::LinkName(), nullptr) << name;
        EXPECT_EQ(PendingIds(), std::vector<long>{7071}) << name;
    }
    // A name of dotted parts is an identifier.
    EXPECT_EQ(ZECO_Collect::IsLinkName(ZEST_String("DEMO.LINK_1$#")), 1);
}

TEST_F(CollectTest, ConnectionRecordNoOpsAndMissingInstance)
{
    ZECO_Collect idle;
    idle.DisconnectTarget();  // never connected: nothing
    ZECO_Collect missing;
    missing.InstanceId(123456);
    Thrown t = Catch([&] { missing.ConnectTarget(); });
    EXPECT_EQ(t.status, 7053);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);

    // A stored instance row is read and connected through; a second
    // ConnectTarget does nothing; another record's Disconnect leaves it.
    ZEOB_Instance stored = Direct();
    stored.Parent(zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB"));
    stored.Name(ZEST_String("INST"));
    stored.Insert();
    ZECO_Collect collect;
    collect.InstanceId(stored.Id());
    collect.ConnectTarget();
    collect.ConnectTarget();
    idle.DisconnectTarget();
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 1);
    ZEOB_Database db;
    db.GetHeaderInfo();
    EXPECT_EQ(std::string(db.Name().View()), "DEMO");
    EXPECT_EQ(std::string(db.ModelVersion().View()), "7.3.2.1.0");
}

// The header read through an instance opens and closes the target itself,
// also when the log-on fails.
TEST_F(CollectTest, HeaderInfoThroughAnInstance)
{
    ZEOB_Instance instance = Direct();
    ZEOB_Database db;
    db.GetHeaderInfo(instance);
    EXPECT_EQ(std::string(db.Name().View()), "DEMO");
    EXPECT_EQ(std::string(db.ModelVersion().View()), "7.3.2.1.0");
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);

    ZEOB_Instance wrong = Direct();
    wrong.Password(ZEST_String("wrong"));
    ZEOB_Database other;
    EXPECT_NE(Catch([&] { other.GetHeaderInfo(wrong); }).status, 0);
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
    EXPECT_EQ(std::string(other.Name().View()), "-999");
}

// A database name longer than the repository keeps (the target's
// V$DATABASE.NAME holds 9 characters) does not stop the collection: a new
// database takes its first 8 characters, a stored one keeps its name, and
// a warning names both.
TEST_F(CollectTest, ADatabaseNameLongerThanTheRepositoryKeepsIsNamedAndCut)
{
    ZEOB_Instance instance = Direct();
    {
        ZECO_TargetSession target;
        instance.OpenTarget(target);
        ZEDB_ReadWriteTargetTxn txn;
        txn.ExecuteSql(ZEST_String("UPDATE V$DATABASE SET NAME = 'DEMOGRAPH'"), nullptr);
        txn.Commit();
        target.Close();
    }
    const struct {
        const char* stored;
        const char* kept;
    } cases[] = {{"-999", "DEMOGRAP"}, {"DB", "DB"}};
    for (const auto& c : cases) {
        ZEOB_Database db;
        db.Name(ZEST_String(c.stored));
        EXPECT_EQ(Catch([&] { db.GetHeaderInfo(instance); }).status, 0) << c.stored;
        EXPECT_EQ(std::string(db.Name().View()), c.kept);
        EXPECT_EQ(std::string(db.ModelVersion().View()), "7.3.2.1.0");
        ASSERT_EQ(ZEMM_Message::Count(), 1) << c.stored;
        EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Message().View()),
                  "The target's database name DEMOGRAPH has 9 characters, more than the repository keeps (8): the "
                  "database is kept as " +
                      std::string(c.kept) + ".");
        ClearMessages();
    }
}

TEST(DatabaseBanner, FirstWordThatBeginsWithADigit)
{
    const struct {
        const char* banner;
        const char* word;
    } cases[] = {
        {"Corvan7 Server 7.3.2 Production", "7.3.2"}, {"Corvan7 Server Production", ""}, {"  7.1.6  ", "7.1.6"}};
    for (const auto& c : cases) {
        ZEOB_Database db;
        db.AddrModelVersion()->Copy(c.banner);
        db.BannerToModelVersion();
        EXPECT_EQ(std::string(db.ModelVersion().View()), c.word) << c.banner;
    }
}

}  // namespace

// An instance's own log-on reaches the target with its user, password and
// service apart: a password holding "/" and "@" is part of it, also when no
// service is named (joined, its tail would have been taken for one).
TEST_F(CollectTest, AnInstancesLogOnKeepsAPasswordWithSlashAndAtWhole)
{
    const std::string copy = CopyDemo("default");
    ASSERT_FALSE(copy.empty());
    std::string error;
    CVN_SetCheapPasswordHashing(true);
    ASSERT_EQ(CVN_SetPassword(copy, "SYSTEM", "ma/n@ger", &error), CVN_OK) << error;
    CVN_SetCheapPasswordHashing(false);
    ZEOB_Instance own;
    own.Username(ZEST_String("SYSTEM"));
    own.Password(ZEST_String("ma/n@ger"));
    ZEOB_Database db;
    db.GetHeaderInfo(own);
    EXPECT_EQ(std::string(db.Name().View()), "DEMO");
    EXPECT_EQ(ZEDB_ConnectionMgr::TargetConnected(), 0);
}

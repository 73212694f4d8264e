// Hosts: synchronisation with the console's discovery, lookups, owned
// objects and their cascades, configurations, and the host commands in Tcl.
#include "om_model_test_env.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class Hosts : public ModelTest {
protected:
    std::string HostNames() { return Raw("select Host_hostName_ from KTHost_s order by NamedObject_ID_sequenceID_"); }
};

TEST_F(Hosts, StartCreatesEveryDiscoveredHostOnce)
{
    Begin("", {"h1", "h 2", "h1", "h{3"});
    EXPECT_EQ(HostNames(), "h1;h 2;h{3");  // every element read; a name listed twice makes one host
    EXPECT_EQ(Raw("select Host_RPCAddress_, Host_FTPAddress_, Host_OS_, Host_OSVersion_, Host_state_, "
                  "Host_isSKServer_, Host_isDistributionHost_ from KTHost_s where Host_hostName_ = 'h1'"),
              "-999|-999|0|-999|1|0|0");  // -999: NULL, the stored empty text
    Raw("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Host_hostName_) "
        "values (0, 11, 'zero')");
    Commit();
    omTerminate();
    omCommit();

    // A later start creates only what is missing and deletes nothing; a
    // stored host numbered 0 is not listed but still known by its name.
    console.DiscoveryCache().SetObjectList(16385, {"h4", "h1", "zero"});
    omLock();
    omInitialize({}, nullptr, "", 0);
    EXPECT_EQ(HostNames(), "zero;h1;h 2;h{3;h4");
    Commit();
    omTerminate();
    omCommit();
    console.DiscoveryCache().SetObjectList(16385, {});
    omLock();
    omInitialize({}, nullptr, "", 0);
    EXPECT_EQ(Count("KTHost_s"), "5");
}

TEST_F(Hosts, LookupsAndListing)
{
    Begin("", {"h1"});
    Host first = Host::create("twin", "rpc", "ftp", 1, "4.0");
    Host second = Host::create("twin", "", "", 0, "");
    EXPECT_EQ(Host("twin").objectID(), first.objectID());
    EXPECT_EQ(Host(static_cast<long>(second.objectID().sequenceID_)).objectID(), second.objectID());
    Raw("insert into KTHost_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Host_hostName_) "
        "values (0, 11, 'zero')");
    EXPECT_EQ(Host("zero").objectID().sequenceID_, 0);  // found by name
    std::vector<Host> all;
    Host::all(all);
    ASSERT_EQ(all.size(), 3u);  // h1 and both twins; not the host numbered 0
    EXPECT_EQ(all[1].RPCAddress(), "rpc");
    ExpectMessage(87, [] { Host("nobody"); });
    ExpectMessage(88, [&] { Database d{NamedObject(first.objectID())}; });
    std::ostringstream text;
    text << second << " " << Host("h1");
    Host spaced = Host::create("a b", "", "", 0, "");
    text << " " << spaced;
    EXPECT_EQ(text.str(), "twin h1 {a b}");
}

TEST_F(Hosts, OwnedObjectsAndCascades)
{
    Begin("", {"h1"});
    Host host("h1");
    Installation inst(0, new InstallationRep(nullptr, "/opt/c", "us", 1, "4.0"));
    inst.setMachineType(1);
    host.addInstallation(inst);
    EXPECT_EQ(Raw("select Installation_machineType_ from KTInstallation_s"), "0");  // 0 before the row is written
    Database db(0, new DatabaseRep(nullptr, "PROD:1", ""));
    host.addDatabase(db);
    HostConfiguration first(0L), second(0L);
    host.setConfiguration(first);
    EXPECT_EQ(host.configuration().objectID(), first.objectID());
    host.setConfiguration(second);  // keeps exactly one: the first is deleted
    EXPECT_EQ(Count("KTGlobalConfiguration_s"), "1");
    host.removeConfigurations();
    EXPECT_EQ(Count("KTGlobalConfiguration_s"), "0");
    OMMessage m = ExpectMessage(87, [&] { host.configuration(); });
    EXPECT_NE(m.location().find("link:78"), std::string::npos) << m.location();

    InstallationList installations;
    host.installations(installations);
    ASSERT_EQ(installations.size(), 1u);
    EXPECT_EQ(installations[0].os(), 1);
    host.removeInstallation(inst);
    EXPECT_EQ(Count("KTInstallation_s"), "0");
    host.setOS(4);
    host.setOSVersion("10");
    Commit();
    EXPECT_EQ(Raw("select Host_OS_, Host_OSVersion_ from KTHost_s"), "4|10");
}

TEST_F(Hosts, ReportCommandsInTcl)
{
    Begin("", {"h 1", "h2"});
    Host host("h 1");
    Database a(0, new DatabaseRep(nullptr, "A:1", "")), b(0, new DatabaseRep(nullptr, "B:1", ""));
    host.addDatabase(a);
    host.addDatabase(b);
    Commit();
    ASSERT_EQ(Eval("ho_databasesForHost {h 1}"), TCL_OK);
    EXPECT_EQ(Result(),
              std::to_string(a.objectID().sequenceID_) + " " + std::to_string(b.objectID().sequenceID_) + " ");
    ASSERT_EQ(Eval("ho_databasesForHost h2"), TCL_OK);
    EXPECT_EQ(Result(), "");
    ASSERT_EQ(Eval("list [ho_isHostKnown {h 1}] [ho_isHostKnown h3]"), TCL_OK);
    EXPECT_EQ(Result(), "1 0");
    EXPECT_EQ(Count("KTHost_s"), "2");  // only looked up

    ASSERT_EQ(
        Eval("set s [rf_processSnapshot host {{operatingSystem {windows nt}} {operatingSystemVersion {4.0 SP{6}}}}]"),
        TCL_OK)
        << Result();
    ASSERT_EQ(Eval("rf_host {h 1} unused $s"), TCL_OK) << Result();
    EXPECT_EQ(Result(), "");
    Commit();
    EXPECT_EQ(Raw("select Host_OS_, Host_OSVersion_ from KTHost_s where Host_hostName_ = 'h 1'"), "1|4.0 SP{6}");
    Host("h2").setOS(4);
    ASSERT_EQ(Eval("rf_host h2 x [rf_processSnapshot host {{operatingSystem Solaris}}]"), TCL_ERROR);  // no version key
    EXPECT_EQ(omMessageFromTcl(interp).id(), 224);
    EXPECT_EQ(Host("h2").os(), 0);  // an unknown system is 0, set before the version failed
    ASSERT_EQ(Eval("rf_host h3 x $s"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 87);
    ASSERT_EQ(Eval("rf_deleteProcessedSnapshot $s"), TCL_OK);
    ASSERT_EQ(Eval("rf_host h2 x $s"), TCL_ERROR);  // a deleted snapshot is refused
    EXPECT_EQ(omMessageFromTcl(interp).id(), 255);
    for (const char* wrong : {"rf_host a b", "ho_isHostKnown", "ho_databasesForHost a b"})
        EXPECT_EQ(Eval(wrong), TCL_ERROR) << wrong;
    EXPECT_EQ(Result(), "wrong # args: should be \"ho_databasesForHost hostName\"");
}

}  // namespace

namespace {

TEST_F(Hosts, CommandsTakeTheLockAndCommitOnEveryWayOut)
{
    Begin("", {"h1"});
    omCommit();  // the test holds no transaction now
    ASSERT_EQ(Eval("sc_hostAuthentication h1"), TCL_OK) << Result();
    EXPECT_EQ(omLockSection().depth(), 0);
    omLock();
    omAbort();  // nothing is left to roll back: the command committed
    EXPECT_EQ(Count("KTHostAuth_s"), "1");
    ASSERT_EQ(Eval("sc_hostAuthentication nohost"), TCL_ERROR);
    EXPECT_EQ(omLockSection().depth(), 0);

    // A command waits while another thread holds the object-model lock.
    std::atomic<bool> held{false}, released{false};
    std::thread other([&] {
        omLock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        released = true;
        omLockSection().leave();
    });
    while (!held)
        std::this_thread::yield();
    ASSERT_EQ(Eval("ho_isHostKnown h1"), TCL_OK);
    EXPECT_TRUE(released);
    other.join();
    omLock();  // the fixture's transaction again
}

}  // namespace

namespace {

// A row update the database refuses (a check constraint stands in for any
// failure of the statement) fails the command that ends the transaction;
// the refused change leaves the queue and the cache with that transaction,
// so the next command, unrelated or not, works, and the host reads as its
// row holds it. A change queued behind the failing one stays queued and is
// written by the next writer.
class FailedUpdate : public Hosts, public ::testing::WithParamInterface<long> { };

TEST_P(FailedUpdate, LeavesTheQueueWithItsTransaction)
{
    Begin("", {"h1", "h2"}, GetParam());
    Raw("alter table KTHost_s add constraint HOST_OSV check (Host_OSVersion_ <> 'refused')");
    Host("h1").setOSVersion("4.0");
    omCommit();  // the test holds no transaction now

    ASSERT_EQ(Eval("set bad [rf_processSnapshot host {{operatingSystem Solaris} {operatingSystemVersion refused}}]"),
              TCL_OK);
    ASSERT_EQ(Eval("xa_OMStartTransaction; rf_host h1 x $bad; xa_OMCommitTransaction"), TCL_ERROR);
    EXPECT_EQ(omMessageFromTcl(interp).id(), 91);
    EXPECT_EQ(omLockSection().depth(), 0);
    EXPECT_EQ(ObjectCache::instance().queued(), 0u);
    ASSERT_EQ(Eval("list [ho_isHostKnown h1] [ho_isHostKnown h3]"), TCL_OK) << Result();
    EXPECT_EQ(Result(), "1 0");
    omLock();
    EXPECT_EQ(Host("h1").osVersion(), "4.0");
    EXPECT_EQ(Host("h1").os(), 0);  // the whole refused change is gone, not only its text

    // Queue order h1 (refused), h2: the commit fails on h1 and leaves h2 queued.
    Host h1("h1"), h2("h2");
    h1.setOSVersion("refused");
    h2.setOSVersion("5.8");
    ExpectMessage(91, [] { omCommit(); });
    EXPECT_EQ(omLockSection().depth(), 0);
    EXPECT_EQ(ObjectCache::instance().queued(), 1u);
    ASSERT_EQ(Eval("ho_isHostKnown h2"), TCL_OK) << Result();
    EXPECT_EQ(ObjectCache::instance().queued(), 0u);
    omLock();
    EXPECT_EQ(Raw("select Host_hostName_, Host_OSVersion_ from KTHost_s order by 1"), "h1|4.0;h2|5.8");

    // A later change of the same object is written as usual.
    omCommit();
    ASSERT_EQ(Eval("set good [rf_processSnapshot host {{operatingSystem Solaris} {operatingSystemVersion 5.9}}]"),
              TCL_OK);
    ASSERT_EQ(Eval("xa_OMStartTransaction; rf_host h1 x $good; xa_OMCommitTransaction"), TCL_OK) << Result();
    omLock();
    EXPECT_EQ(Raw("select Host_OSVersion_ from KTHost_s where Host_hostName_ = 'h1'"), "5.9");
}

INSTANTIATE_TEST_SUITE_P(ConsoleModes, FailedUpdate, ::testing::Values(0L, 1L));

}  // namespace

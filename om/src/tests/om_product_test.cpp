// Products, installations, releases and packages: shared product rows,
// findOrCreate, linking and cascades, the package's current state.
#include "om_model_test_env.h"

#include <map>

#include "om_clique.h"

namespace {

// Drives hosts and what they hold through a transaction and compares the objects' view with the
// rows and links underneath. Tests open with Begin and the host names, fetch hosts by name and
// attach installations, releases or packages to them. Release and package rows are inserted
// directly with SQL and then picked up as handles. The recurring question is who keeps a shared
// row alive: letting go of the last holder deletes it, while deleting the holder itself removes
// just the links.
class Software : public ModelTest {
protected:
    Installation NewInstallation(Host& host)
    {
        Installation i(0, new InstallationRep(nullptr, "/c", "us", 1, "4"));
        host.addInstallation(i);
        return i;
    }
    // A stored package row and its handle.
    Package NewPackage(const std::string& name, long state, long sequence = -1)
    {
        // A negative number means the database sequence picks one. The caller does not know that
        // number, so the handle is fetched by name and the name must be unique. A given number, 0
        // included, is used for the lookup instead.
        std::string seq = sequence >= 0 ? std::to_string(sequence) : "KTPackageSequence.NEXTVAL";
        Raw("insert into KTPackage_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, Package_name_, "
            "Package_state_) values (" +
            seq + ", 14, '" + name + "', " + std::to_string(state) + ")");
        return sequence >= 0 ? Package(sequence) : Package(name);
    }
};

TEST_F(Software, FindOrCreateMakesOneProductPerNameAndVersion)
{
    Begin("", {"h1"});
    Host host("h1");
    Product p = Product::findOrCreate("Server", "Corvan Server", "7.3", 1, 100);
    // Name and version alone form the key, so the different label, OS and size are ignored and the
    // pending product is returned.
    Product same = Product::findOrCreate("Server", "other label", "7.3", 4, 5);  // not linked yet
    EXPECT_EQ(same.objectID(), p.objectID());
    Product other = Product::findOrCreate("Server", "", "7.4", 0, 0);
    EXPECT_NE(other.objectID(), p.objectID());
    // An empty name with an empty version is a key like any other, found again both before and
    // after it is stored.
    Product empty = Product::findOrCreate("", "", "", 0, 0);
    EXPECT_EQ(Product::findOrCreate("", "x", "", 0, 0).objectID(), empty.objectID());
    Installation inst = NewInstallation(host);
    // Four handles but three products, since p and same are one. Adding it twice leaves one row
    // and one link.
    for (const Product& q : {p, same, other, empty})
        inst.addProduct(q);
    EXPECT_EQ(Count("KTProduct_s"), "3");
    EXPECT_EQ(Raw("select count(*) from KTMOwnerLinks where Association_ID_ = 18"), "3");  // never twice
    Commit();
    // Stored products are found with their first label, OS and size.
    Product found = Product::findOrCreate("Server", "new", "7.3", 5, 1);
    EXPECT_EQ(found.objectID(), p.objectID());
    EXPECT_EQ(found.interfaceLabel(), "Corvan Server");
    EXPECT_EQ(found.productSize(), 100u);
    EXPECT_EQ(Product::findOrCreate("", "", "", 0, 0).objectID(), empty.objectID());

    // The output is a Tcl list of name, label, version, size and OS. The label "{" is escaped with
    // a backslash because braces cannot quote an unbalanced brace, and OS 1 prints as NT.
    std::ostringstream text;
    text << Product(empty) << " " << Product::findOrCreate("a b", "{", "1", 1, 7);
    EXPECT_EQ(text.str(), "{{} {} {} 0 UndefinedOS} {{a b} \\{ 1 7 NT}");
    ProductList all;
    Product::all(all);
    EXPECT_EQ(all.size(), 3u);  // the unlinked new product has no row
}

TEST_F(Software, HoldersShareProductsAndTheLastLinkDeletesThem)
{
    Begin("", {"h1"});
    Host host("h1");
    Installation a = NewInstallation(host), b = NewInstallation(host);
    Product p = Product::findOrCreate("P", "", "1", 0, 0);
    a.addProduct(p);
    b.addProduct(p);
    InstallationList holders;
    p.installations(holders);
    EXPECT_EQ(holders.size(), 2u);
    a.removeProduct(p);
    EXPECT_EQ(Count("KTProduct_s"), "1");  // b still holds it
    host.removeInstallation(b);  // a holder deleted with its clique takes only its links
    EXPECT_EQ(Count("KTProduct_s"), "1");
    Product q = Product::findOrCreate("Q", "", "1", 0, 0);
    a.addProduct(q);
    a.removeProduct(q);
    // The remaining row is P, which lost its holders above. Q is gone because removeProduct,
    // unlike deleting the installation, drops a product nobody else holds.
    EXPECT_EQ(Count("KTProduct_s"), "1");  // the only holder let it go
}

TEST_F(Software, ReleasesAccumulateProductsAndGoWithTheirHost)
{
    Begin("", {"h1"});
    Host host("h1");
    Raw("insert into KTRelease_s values (KTReleaseSequence.NEXTVAL, 31, 1, 0, 0, '/mnt/cd', 'd', 'pn', 'remark')");
    // Relies on the sequence handing out 1, so nothing may have drawn from it before.
    Release r(1L);
    host.addRelease(r);
    Product p = Product::findOrCreate("P", "", "1", 0, 0);
    r.addProduct(p);
    r.addProduct(p);
    r.setState(2);
    r.setDescription("desc");
    Commit();
    // Location and remark keep their inserted values, so storing the new state and description
    // does not disturb the other columns.
    EXPECT_EQ(Raw("select Release_state_, Release_location_, Release_description_, Release_userRemark_ "
                  "from KTRelease_s"),
              "2|/mnt/cd|desc|remark");
    EXPECT_EQ(Raw("select count(*) from KTMOwnerLinks where Association_ID_ = 36"), "1");
    ReleaseList releases;
    p.releases(releases);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].partNumber(), "pn");
    ObjectIDList ids;
    r.productIDs(ids);
    ASSERT_EQ(ids.entries(), 1u);
    EXPECT_EQ(ids.first(), p.objectID());
    ExpectMessage(87, [] { Release(99L); });
    // The host's clique takes the release and its links; the product stays.
    Clique clique(host.objectID().sequenceID_, kHostType);
    ObjectIDList outside;
    ASSERT_TRUE(clique.deleteIfIndependent(outside));
    EXPECT_EQ(Count("KTRelease_s"), "0");
    EXPECT_EQ(Count("KTMOwnerLinks"), "0");
    EXPECT_EQ(Count("KTProduct_s"), "1");
}

TEST_F(Software, PackageCurrentStateTable)
{
    Begin("", {"h1"});
    std::map<std::int32_t, long> jobStates;
    // Stands in for the real job lookup and returns the previous reader, which has to be put back.
    // A job number missing from the map makes at() throw.
    auto jobs = omSetParallelJobStateReader([&](const ObjectID& job) { return jobStates.at(job.sequenceID_); });
    // Stored states 0, 2 and 3 are shown unchanged whatever the job says. For 1 and 7 the job
    // decides: job state 5 gives 3, while 2 or 0 gives 1. Without a job, 1 and -1 are shown as 3.
    struct Case {
        long stored;
        long jobState;  // -1: no job link
        long shown;
    } cases[] = {
        {0, 5, 0}, {2, 1, 2}, {3, 1, 3}, {1, 5, 3}, {1, 2, 1}, {1, -1, 3}, {7, 0, 1}, {7, 5, 3}, {-1, -1, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        Package p = NewPackage("pkg" + std::to_string(++n), c.stored);
        if (c.jobState >= 0) {
            std::int32_t job = 1000 + n;
            jobStates[job] = c.jobState;
            // Links the package (type 14) to the job (type 13). No job row is needed, because the
            // state comes from the reader.
            Raw("insert into KTBreakableLinks values (" + std::to_string(p.objectID().sequenceID_) + ", 14, " +
                std::to_string(job) + ", 13, 37)");
        }
        EXPECT_EQ(p.currentState(), c.shown) << c.stored << " " << c.jobState;
    }
    // The lambda refers to the local map, so it must not stay installed after the test.
    omSetParallelJobStateReader(jobs);
}

TEST_F(Software, PackagesFoundListedAndDistributed)
{
    Begin("", {"h1", "h2"});
    Package zero = NewPackage("zero", 0, 0);
    Package a = NewPackage("a", 2);
    ExpectMessage(87, [] { Package("zero"); });  // number 0 is not found by name
    EXPECT_EQ(zero.name(), "zero");
    PackageList all;
    Package::all(all);
    // Package number 0 is left out of the listing as well, so a is the only entry.
    ASSERT_EQ(all.size(), 1u);
    Host h1("h1"), h2("h2");
    // h2 is linked before h1, and the owners are expected in that order, not by name.
    h2.setPackages({a});
    h1.setPackages({a});
    HostList owners;
    a.owningHosts(owners);
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0].hostName(), "h2");

    std::vector<std::pair<ObjectID, long>> heard;
    setObjectChangeHook([&](const ObjectID& id, long code) { heard.emplace_back(id, code); });
    Commit();
    // Drops whatever the commit announced, so what is heard next comes from the progress calls.
    heard.clear();
    a = Package("a");
    a.setProgress(40);
    a.setProgressPhase("copy");
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().second, 1);
    // The hook refers to the local vector and is removed before later changes can reach it.
    setObjectChangeHook({});

    h2.setPackages({});
    EXPECT_EQ(Count("KTPackage_s"), "2");  // h1 still has it
    h1.setPackages({});
    // The row left is zero, which no host ever held, so asking it for its host raises 87.
    EXPECT_EQ(Count("KTPackage_s"), "1");  // the last many-owner let it go
    ExpectMessage(87, [&] { zero.linkedHost(); });
}

}  // namespace

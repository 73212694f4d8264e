// The package catalogue stand-in: release and package files, their round
// trip, validations, file objects, interrupted saves and fault injection.
#include "catlib.h"
#include "catlib_faults.h"
#include "catlib_io.h"
#include "catlib_lock.h"
#include "ze_scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs the catalogue against real files in a scratch directory, one fixture object per test. The
// tests follow a common path: change a release, package or product through its setters, let it
// reach the disk, then read it back through a second object or compare the files themselves.
// Failures are provoked with armed faults, malformed files, a directory in a file's place and a
// second lock. Several tests depend on scopes, because undoing an add and releasing a lock happen
// in destructors.
class CatlibTest : public ::testing::Test {
protected:
    // The fault table is static and outlives the fixture, so a fault left armed here would fire in
    // a later test of the same process.
    void TearDown() override { catlib::clearFaults(); }
    std::string releaseFile() const { return (dir_ / "gant.rel").string(); }
    // Finds temporary files by the ".tmp" that writeWhole() puts in their names, at any depth
    // below the scratch directory.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            if (e.path().string().find(".tmp") != std::string::npos) {
                names.push_back(e.path().string());
            }
        }
        return names;
    }

    // Must stay declared before dir_, which is initialised from it; members are constructed in
    // declaration order.
    ZeScratchDir scratch_{"catlib "};
    fs::path dir_ = scratch_.Path();
};

TEST_F(CatlibTest, AReleaseWithoutItsFileIsEmptyAndAddingAPackageWritesIt)
{
    CCorvanRelease release(releaseFile());
    // A release that has no file yet gives its own code, but the object stays usable and the add
    // below succeeds.
    EXPECT_EQ(release.Restore(), catlib::kNoReleaseFile);
    EXPECT_EQ(release.FindPackage("pkg"), -1);
    EXPECT_EQ(release.AddPackage("pkg", "LINUX"), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "pkg"));
    EXPECT_EQ(release.AddPackage("pkg", "LINUX"), catlib::kPackageExists);
    // The system name is matched with its case: "LINUX" passes above, "Linux" does not.
    EXPECT_EQ(release.AddPackage("other", "Linux"), catlib::kBadOs);
    EXPECT_EQ(release.AddPackage(".hidden", "WIN"), catlib::kBadPackageName);
    EXPECT_EQ(release.AddPackage("a/b", "WIN"), catlib::kBadPackageName);

    // A second object knows only what is on disk, so finding the package here shows that
    // AddPackage wrote the file without a separate save.
    CCorvanRelease again(releaseFile());
    ASSERT_EQ(again.Restore(), 0);
    ASSERT_EQ(again.FindPackage("pkg"), 0);
    CCorvanPackage* package = again.GetPackage("pkg");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->GetProperOS(), "LINUX");
    EXPECT_EQ(package->FormPRDName(), (dir_ / "pkg" / "prd" / "pkg.prd").string());
    EXPECT_EQ(package->Restore(), 0);  // no product-definition file yet: empty
    EXPECT_EQ(package->GetProductCount(), 0);
    EXPECT_EQ(again.GetPackage("none"), nullptr);
}

TEST_F(CatlibTest, APackageRoundTripsEveryFieldAndTextExactly)
{
    // Holds what careless quoting or escaping would damage: both quotes, a dollar sign, backticks,
    // a backslash, a newline, and a two-byte and a three-byte UTF-8 character.
    const std::string hostile = "it's \"quoted\" $HOME `date` \\ back\nnew line \xc3\xa9\xe2\x82\xac";
    // 5 * 2^30 + 7 = 5368709127, above the 32-bit limit of 4294967295; the trailing 7 would expose
    // rounding.
    const std::uint64_t big = (std::uint64_t{5} << 30) + 7;
    {
        // The writing object ends with this block, so the values checked afterwards can come only
        // from the file.
        CCorvanPackage package(dir_.string(), "pkg", "WIN_NT");
        ASSERT_EQ(package.AddProduct("prod"), 0);
        CCorvanProduct* p = package.GetProduct("prod");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->SetProductNumber(999), 0);
        EXPECT_EQ(p->SetParent("WIN_NT"), 0);
        EXPECT_EQ(p->SetVersion("1.2"), 0);
        EXPECT_EQ(p->SetLabel("label"), 0);
        EXPECT_EQ(p->SetLocation("../prod"), 0);
        EXPECT_EQ(p->SetSize(big), 0);
        EXPECT_EQ(p->SetVisible(1), 0);
        EXPECT_EQ(p->SetOpen(1), 0);
        EXPECT_EQ(p->SetDescription("description"), 0);
        EXPECT_EQ(p->SetVolume("vol"), 0);
        EXPECT_EQ(p->SetThirdPartyProductPath("/opt/my prod"), 0);
        EXPECT_EQ(p->SetThirdPartyInstaller("/opt/my prod/setup.sh"), 0);
        EXPECT_EQ(p->SetThirdPartyResponseName("setup.iss"), 0);
        EXPECT_EQ(p->SetThirdPartyInsParameters(hostile), 0);
        EXPECT_EQ(p->SetThirdPartyDeinstaller("/opt/un'inst"), 0);
        EXPECT_EQ(p->SetThirdPartyDeinsParameters("-x"), 0);
        EXPECT_EQ(p->SetThirdParty(1), 0);
        // An empty file name is accepted, and must come back as an entry of its own at index 0.
        EXPECT_EQ(p->AddFileObject("", "%CORVAN_HOME%/prod", 0), 0);
        EXPECT_EQ(p->AddFileObject("prod.zip", "%CORVAN_HOME%/prod/", 0), 0);
        p->GetFileObject(1)->SetFileSize(big);
        ASSERT_EQ(package.AddProduct("second"), 0);
        ASSERT_EQ(package.Save(), 0);
    }
    CCorvanPackage package(dir_.string(), "pkg", "WIN_NT");
    ASSERT_EQ(package.Restore(), 0);
    ASSERT_EQ(package.GetProductCount(), 2);
    EXPECT_EQ(package.FindProduct("second"), 1);
    CCorvanProduct* p = package.GetProduct("prod");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetProductNumber(), 999);
    EXPECT_EQ(p->GetParent(), "WIN_NT");
    EXPECT_EQ(p->GetVersion(), "1.2");
    EXPECT_EQ(p->GetLocation(), "../prod");
    EXPECT_EQ(p->GetSize(), big);
    EXPECT_EQ(p->GetVisible(), 1);
    // Never set above, so this checks that a flag left alone comes back as 0 beside neighbours
    // that are 1.
    EXPECT_EQ(p->GetSelected(), 0);
    EXPECT_EQ(p->GetOpen(), 1);
    EXPECT_EQ(p->GetThirdPartyInsParameters(), hostile);
    EXPECT_EQ(p->GetThirdPartyDeinstaller(), "/opt/un'inst");
    EXPECT_EQ(p->GetThirdPartyResponseName(), "setup.iss");
    EXPECT_EQ(p->GetThirdParty(), 1);
    ASSERT_EQ(p->GetFilesCount(), 2);
    EXPECT_EQ(p->GetFileObject(0)->GetFileName(), "");
    EXPECT_EQ(p->GetFileObject(1)->GetDestination(), "%CORVAN_HOME%/prod/");
    EXPECT_EQ(p->GetFileObject(1)->GetFileSize(), big);
    // Two entries occupy the indexes 0 and 1; the first index past the end gives a null pointer.
    EXPECT_EQ(p->GetFileObject(2), nullptr);
    EXPECT_EQ(p->FormMapFileName(), (dir_ / "pkg" / "prod" / "prod.map").string());
}

TEST_F(CatlibTest, ValidationsAndTexts)
{
    // One text with the code expected from each of the four checks; 0 means the text is accepted.
    struct Case {
        std::string value;
        int name, version, volume, label;
    };
    using namespace catlib;
    // The checks differ in strictness. An empty text passes only as a label, nine digits fail only
    // as a product name, and 33 letters pass only as a label. A blank is fine in a volume or
    // label, while a tab or a byte that is not UTF-8 fails everywhere.
    const std::vector<Case> cases = {
        {"prod", 0, 0, 0, 0},
        {"a_b-9", 0, 0, 0, 0},
        {"../x", kBadProductName, kBadVersion, 0, 0},
        {"a/b", kBadProductName, kBadVersion, 0, 0},
        {".x", kBadProductName, 0, 0, 0},
        {"", kBadProductName, kBadVersion, kBadVolume, 0},
        {"123456789", kBadProductName, 0, 0, 0},
        {"with blank", kBadProductName, kBadVersion, 0, 0},
        {"tab\there", kBadProductName, kBadVersion, kBadVolume, kBadLabel},
        {std::string(33, 'v'), kBadProductName, kBadVersion, kBadVolume, 0},
        {"\xff", kBadProductName, kBadVersion, kBadVolume, kBadLabel},
    };
    CCorvanPackage package(dir_.string(), "pkg", "WIN");
    ASSERT_EQ(package.AddProduct("p"), 0);
    CCorvanProduct* p = package.GetProduct("p");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CCorvanProduct::ValidProductName(c.value), c.name);
        EXPECT_EQ(p->ValidVersion(c.value), c.version);
        EXPECT_EQ(p->ValidVolume(c.value), c.volume);
        EXPECT_EQ(p->ValidLabel(c.value), c.label);
    }
    EXPECT_EQ(package.AddProduct("p"), kProductExists);
    EXPECT_EQ(package.AddProduct("../x"), kBadProductName);
    // C0 80 is an overlong encoding of NUL. The refused setter must leave the field as it was,
    // here still empty.
    EXPECT_EQ(p->SetThirdPartyInstaller("bad \xc0\x80 text"), kBadText);
    EXPECT_EQ(p->GetThirdPartyInstaller(), "");
    EXPECT_EQ(p->SetParent("DOS"), kBadOs);
    EXPECT_EQ(CCorvanRelease::GetErrorString(kNoReleaseFile), "The release has no release file yet");
    // A code without a text of its own falls back to a message that carries the number.
    EXPECT_EQ(CCorvanRelease::GetErrorString(4711), "Catalogue error 4711");
}

TEST_F(CatlibTest, FileObjectsKeepTheirOrderAndProductsLeaveThePackage)
{
    CCorvanPackage package(dir_.string(), "pkg", "WIN");
    ASSERT_EQ(package.AddProduct("p"), 0);
    CCorvanProduct* p = package.GetProduct("p");
    // Added out of alphabetical order, so that sorting instead of keeping the order would show.
    for (const char* name : {"c", "a", "b"}) {
        ASSERT_EQ(p->AddFileObject(name, "%D%/", 0), 0);
    }
    // Name and destination together identify a file object: the same pair is refused, while "a"
    // with another destination is a new entry.
    EXPECT_EQ(p->AddFileObject("a", "%D%/", 0), catlib::kFileObjectExists);
    EXPECT_EQ(p->AddFileObject("a", "%E%/", 0), 0);
    EXPECT_EQ(p->DeleteFileObject("a", "%D%/", 1), 0);
    // Deleting an entry that is not there counts as success.
    EXPECT_EQ(p->DeleteFileObject("none", "%D%/", 1), 0);
    std::vector<std::string> names;
    for (int i = 0; i < p->GetFilesCount(); ++i) {
        names.push_back(p->GetFileObject(i)->GetFileName() + "@" + p->GetFileObject(i)->GetDestination());
    }
    // From c, a, b under %D% and then a under %E%, only the second entry was deleted; the others
    // close up in their order.
    EXPECT_EQ(names, (std::vector<std::string>{"c@%D%/", "b@%D%/", "a@%E%/"}));
    package.DeleteProduct(p, 1, 0);
    EXPECT_EQ(package.FindProduct("p"), -1);
}

TEST_F(CatlibTest, AnInterruptedSaveKeepsTheOldFileAndABadFileChangesNothing)
{
    CCorvanPackage package(dir_.string(), "pkg", "WIN");
    ASSERT_EQ(package.AddProduct("old"), 0);
    ASSERT_EQ(package.Save(), 0);
    std::ifstream in(package.FormPRDName());
    // Taken before the second product is added, as the exact bytes the failed save must leave
    // behind.
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    ASSERT_EQ(package.AddProduct("new"), 0);
    // With no skip given, the next write fails. writeWhole() tests only that the code is not 0, so
    // Save() returns kUnwritable rather than the 1 armed here.
    catlib::injectFault("write", 1);
    EXPECT_EQ(package.Save(), catlib::kUnwritable);
    std::ifstream again(package.FormPRDName());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    // The half-written temporary file must be gone as well.
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A file that is not the catalogue's leaves the products in memory alone.
    std::ofstream(package.FormPRDName()) << "{\"format\": \"gant-package 1\", \"package\": \"pkg\"}";
    // The text is valid JSON and names the right package, yet it is refused, so parsing alone is
    // not enough.
    EXPECT_EQ(package.Restore(), catlib::kMalformed);
    // Both "old" and the never saved "new" are still in memory: a failed Restore() does not empty
    // the package first.
    EXPECT_EQ(package.GetProductCount(), 2);
    std::ofstream(releaseFile()) << "not json";
    CCorvanRelease release(releaseFile());
    EXPECT_EQ(release.Restore(), catlib::kMalformed);
}

TEST_F(CatlibTest, AnInjectedFaultFiresOnTheChosenCallOnlyAndChangesNothing)
{
    CCorvanPackage package(dir_.string(), "pkg", "WIN");
    ASSERT_EQ(package.AddProduct("p"), 0);
    CCorvanProduct* p = package.GetProduct("p");
    // Skip 2 lets the calls for "1" and "2" through and hits "3"; the fault is then used up, so
    // "4" succeeds.
    catlib::injectFault("AddFileObject", 60999, 2);
    EXPECT_EQ(p->AddFileObject("1", "d", 0), 0);
    EXPECT_EQ(p->AddFileObject("2", "d", 0), 0);
    EXPECT_EQ(p->AddFileObject("3", "d", 0), 60999);
    EXPECT_EQ(p->AddFileObject("4", "d", 0), 0);
    // Entries 1, 2 and 4; the call that failed added nothing.
    EXPECT_EQ(p->GetFilesCount(), 3);
    catlib::injectFault("SetLabel", 60998);
    EXPECT_EQ(p->SetLabel("x"), 60998);
    EXPECT_EQ(p->GetLabel(), "");
}

}  // namespace

// A package a run adds and does not keep goes again with what the run made
// for it (a new release's directory and file included); what was there
// before stays; a kept one stays.
TEST_F(CatlibTest, APackageNotKeptIsUndoneWithWhatItsAddMade)
{
    // Lists the paths below a root relative to it, sorted because directory iteration has no fixed
    // order; a root that does not exist gives an empty list.
    auto names = [](const fs::path& root) {
        std::vector<std::string> all;
        if (fs::exists(root)) {
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                all.push_back(fs::relative(e.path(), root).string());
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    // A new release directory: nothing is left of it.
    const fs::path fresh = dir_ / "new release";
    {
        CCorvanRelease release((fresh / "gant.rel").string());
        // Declared after the release and therefore destroyed before it, so the undo still has a
        // live release to work on.
        catlib::NewPackage made(release);
        ASSERT_EQ(made.Add("pkg", "LINUX"), 0);
        CCorvanPackage* package = release.GetPackage("pkg");
        // Puts a file into the package after the add, so the undo has to remove more than the add
        // itself created.
        ASSERT_EQ(package->Save(), 0);
        EXPECT_EQ(names(fresh), (std::vector<std::string>{"gant.rel", "pkg", "pkg/prd", "pkg/prd/pkg.prd"}));
    }
    EXPECT_FALSE(fs::exists(fresh));

    // A release with a package and a user's file: the new package goes, the
    // rest is as it was.
    CCorvanRelease release(releaseFile());
    ASSERT_EQ(release.AddPackage("old", "WIN"), 0);
    std::ofstream(dir_ / "old" / "mine.txt") << "mine";
    // Names alone would miss a rewritten release file, so its bytes are read as well and compared
    // after the undo.
    const auto before = names(dir_);
    std::string text;
    bool missing = false;
    ASSERT_TRUE(catlib::readWhole(releaseFile(), text, missing));
    {
        catlib::NewPackage made(release);
        ASSERT_EQ(made.Add("pkg", "LINUX"), 0);
        EXPECT_EQ(made.Add("old", "WIN"), catlib::kPackageExists);  // nothing noted for a refused add
    }
    EXPECT_EQ(names(dir_), before);
    std::string after;
    ASSERT_TRUE(catlib::readWhole(releaseFile(), after, missing));
    EXPECT_EQ(after, text);
    // The undo also has to reach the release object in memory, not just the files.
    EXPECT_EQ(release.FindPackage("pkg"), -1);
    EXPECT_EQ(release.DeletePackage("pkg"), catlib::kNoPackage);

    {
        catlib::NewPackage made(release);
        ASSERT_EQ(made.Add("kept", "LINUX"), 0);
        made.Keep();
    }
    CCorvanRelease again(releaseFile());
    ASSERT_EQ(again.Restore(), 0);
    // Index 1, behind "old" at 0, so keeping the new package did not displace the existing one.
    EXPECT_EQ(again.FindPackage("kept"), 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "kept"));
}

// A release is held by one run at a time: a second lock (its own open of
// the directory, as another process makes) is refused and names the
// holder; the directories a lock made go again with it when empty.
TEST_F(CatlibTest, AReleaseLockIsHeldByOneRunAndLeavesNoDirectoryItMade)
{
    // Two missing levels. Take() records them deepest first, the order in which the destructor can
    // remove them: "release", then "new".
    const fs::path release = dir_ / "new" / "release";
    {
        catlib::ReleaseLock first;
        ASSERT_EQ(first.Take(release.string(), true), 0);
        EXPECT_TRUE(fs::is_directory(release));
        // flock belongs to the open file, not the process, so a second open conflicts even here,
        // and the holder found is this very process.
        catlib::ReleaseLock second;
        EXPECT_EQ(second.Take(release.string(), false), catlib::kReleaseBusy);
        EXPECT_EQ(second.Holder(), static_cast<long>(getpid()));
    }
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    {
        catlib::ReleaseLock first;
        ASSERT_EQ(first.Take(release.string(), true), 0);
        CCorvanRelease kept((release / "gant.rel").string());
        // The release file makes rmdir fail on "release", and that in turn keeps "new" in place.
        ASSERT_EQ(kept.AddPackage("pkg", "LINUX"), 0);
    }
    EXPECT_TRUE(fs::exists(release / "gant.rel"));  // not empty: it stays
    catlib::ReleaseLock again;
    // Succeeds because the first lock's descriptor was closed at the end of the block above.
    EXPECT_EQ(again.Take(release.string(), false), 0);
    catlib::ReleaseLock missing;
    EXPECT_EQ(missing.Take((dir_ / "none").string(), false), catlib::kUnreadable);
    // The path comes from the last failure noted on this thread, so the text has to be fetched
    // before another file operation fails.
    EXPECT_EQ(CCorvanRelease::GetErrorText(catlib::kUnreadable),
              "A catalogue file cannot be read: " + (dir_ / "none").string());
}

// The text of a code about a file names the file that failed.
TEST_F(CatlibTest, TheTextOfAFileFailureNamesTheFile)
{
    // A file cannot be renamed onto a directory, so the save fails at its last step; the path
    // reported must be the target, not the temporary file.
    fs::create_directories(dir_ / "pkg" / "prd" / "pkg.prd");  // a directory where the file goes
    CCorvanPackage package(dir_.string(), "pkg", "LINUX");
    ASSERT_EQ(package.Save(), catlib::kUnwritable);
    EXPECT_EQ(CCorvanRelease::GetErrorText(catlib::kUnwritable),
              "A catalogue file cannot be written: " + package.FormPRDName());
    // The failed path is still noted at this point, but a code that is not about a file must not
    // have it appended.
    EXPECT_EQ(CCorvanRelease::GetErrorText(catlib::kProductExists), "The package already has this product");
}

// The import steps on the catalogue stand-in: Initialize, a whole import in
// both modes, the archiver runs, the file objects, the response file, and the
// undo of every failure.
#include "catlib.h"
#include "catlib_codes.h"
#include "catlib_faults.h"
#include "gant_importer.h"
#include "gant_run.h"
#include "gant_test_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <zip.h>

namespace gant {
namespace {

using test::entryName;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// Records the messages and archiver runs; runs the archiver synchronously,
// or answers a chosen result for one run.
struct RecordingUi : ImportUi {
    std::vector<Message> messages;
    // The words of each run in call order, recorded before the run starts, so a run answered with
    // a chosen result is listed too.
    std::vector<std::vector<std::string>> runs;
    // Counted from zero. The default is an index no run reaches, so without a setting the real
    // archiver does the work.
    std::size_t failRun = SIZE_MAX;
    ArchiverResult failWith;
    // Called before each message is recorded and after each archiver run.
    std::function<void(const Message&)> seen;
    std::function<void()> archived;

    void message(const Message& m) override
    {
        // The hook runs before the message is stored, so a test can look at the disk at the moment
        // a box would open.
        if (seen) {
            seen(m);
        }
        messages.push_back(m);
    }
    ArchiverResult archive(const std::vector<std::string>& words) override
    {
        runs.push_back(words);
        // The run is already in the list, so size() - 1 is its own index: failRun = 1 lets the
        // first run write a real archive and answers the second one with failWith, without calling
        // the archiver.
        ArchiverResult result = runs.size() - 1 == failRun ? failWith : archiverEntry(words, {}, nullptr);
        // Called after a run with a chosen result as well, not just after a successful one.
        if (archived) {
            archived();
        }
        return result;
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const Message& m : messages) {
            out.push_back(m.id);
        }
        return out;
    }
};

std::string cwd()
{
    // The result is copied into the string before the buffer goes out of scope; a failing getcwd
    // gives an empty string.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// The members are public because the failure table's lambdas reach them through an ImporterTest
// reference. From a test's derived class, protected members would not be accessible that way.
class ImporterTest : public ::testing::Test {
public:
    // The failure test calls this again in the middle of its loop to bring back files a row has
    // removed. It writes files but removes none, so anything extra a row adds must be deleted
    // separately.
    void SetUp() override
    {
        for (const char* file : {"unzip.exe", "chkvars.pkx", "nls.pkx", "insvars.pkx", "recdirdl.vrf"}) {
            writeFile(kit_ / file, std::string("kit ") + file);
        }
        writeFile(product_ / "setup.sh", "installer");
        writeFile(product_ / "lib" / "nested" / "data.bin", std::string(5000, 'd'));
        writeFile(tools_ / "inst.sh", "outside installer");
        writeFile(tools_ / "uninst.sh", "outside deinstaller");
        writeFile(media_ / "setup.iss", "responses");
        fs::create_directories(release_);
    }
    // Faults are set through free functions and not on an object of the test, so one left over
    // could strike in the next test.
    void TearDown() override { catlib::clearFaults(); }

    std::unique_ptr<CCorvanGANTImporter> standAlone(const std::string& os = "LINUX")
    {
        // The fields are filled but Initialize is left to the caller, because some tests check its
        // result or its messages.
        auto importer =
            std::make_unique<CCorvanGANTImporter>(ui_, (release_ / "pkg" / "pkg.prd").string(), os, kit_.string());
        fill(*importer);
        return importer;
    }
    void fill(CCorvanGANTImporter& importer)
    {
        // Deinstaller, parameters and response file are not touched here. A test that reuses an
        // importer has to clear those itself.
        importer.productName = "prod";
        importer.version = "1.0";
        importer.volume = "prod";
        importer.label = "prod";
        importer.productPath = product_.string();
        importer.installProgram = (product_ / "setup.sh").string();
    }
    // The package as saved on disk.
    std::unique_ptr<CCorvanPackage> savedPackage()
    {
        // A new object on each call, independent of the importer's package in memory. Comparing
        // the two shows whether a change has reached the disk.
        auto package = std::make_unique<CCorvanPackage>(release_.string(), "pkg", "LINUX");
        EXPECT_EQ(package->Restore(), 0);
        return package;
    }
    fs::path productDir() const { return release_ / "pkg" / "prod"; }

    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in the order of their declaration.
    TempDir dir_;
    fs::path release_ = dir_.path() / "release";
    fs::path kit_ = dir_.path() / "kit";
    fs::path product_ = dir_.path() / "my product";
    fs::path tools_ = dir_.path() / "tools";
    fs::path media_ = dir_.path() / "media" / "kit";
    // Importers keep referring to this object, so a test may assign a new RecordingUi to it
    // between attempts and the importer goes on with the emptied one.
    RecordingUi ui_;
};

TEST_F(ImporterTest, InitializeChecksTheOsThePathAndOpensOrAddsThePackage)
{
    struct Case {
        std::string prd;
        std::string os;
        int result;
        std::vector<int> ids;
    };
    const std::string r = release_.string();
    // "Linux" is refused, so the operating system's name is compared with its case. A path with
    // too few directories and a relative path give the same message, while the name ".pkg" passes
    // the importer's own checks and is refused with the catalogue's text.
    const std::vector<Case> cases = {
        {r + "/pkg/pkg.prd", "Linux", 0, {kStrImproperOs}},
        {r + "/pkg/pkg.prd", "DOS", 0, {kStrImproperOs}},
        {"/pkg.prd", "WIN_NT", 0, {kStrPrdPathDepth}},
        {"relative/pkg/pkg.prd", "WIN_NT", 0, {kStrPrdPathDepth}},
        {r + "/missing/pkg/pkg.prd", "WIN_NT", 0, {kStrPrdPathMissing}},
        {r + "/.pkg/pkg.prd", "WIN_NT", 0, {kStrCatalogueText}},
        // No release file yet (60012): the package is added, and goes again
        // with the release file when the importer ends without a product.
        {r + "/pkg/pkg.prd", "WIN_NT", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prd + " " + c.os);
        ui_.messages.clear();
        // The importer ends with each round. That is what takes the package added by the last row
        // away again before the checks after the loop.
        CCorvanGANTImporter importer(ui_, c.prd, c.os, kit_.string());
        EXPECT_EQ(importer.Initialize(), c.result);
        EXPECT_EQ(ui_.ids(), c.ids);
        // Mode stays 0 when the importer's own checks refuse the arguments, and is 1 after success
        // or a refusal by the catalogue. The first id is read just for rows with result 0, where
        // the list is not empty.
        EXPECT_EQ(importer.Mode(), c.result == 0 && c.ids[0] != kStrCatalogueText ? 0 : 1);
    }
    EXPECT_FALSE(fs::exists(release_ / "gant.rel"));
    EXPECT_FALSE(fs::exists(release_ / "pkg"));
    CCorvanRelease release((release_ / "gant.rel").string());
    ASSERT_EQ(release.AddPackage("pkg", "WIN_NT"), 0);
    {
        // A package that is there is found, keeps its own OS, and stays.
        CCorvanGANTImporter importer(ui_, r + "/pkg/pkg.prd", "LINUX", kit_.string());
        EXPECT_EQ(importer.Initialize(), 1);
    }
    // The release is read from disk again, otherwise the check would look at this object's old
    // state instead of what the importer left.
    ASSERT_EQ(release.Restore(), 0);
    EXPECT_EQ(release.GetPackage("pkg")->GetProperOS(), "WIN_NT");

    writeFile(release_ / "gant.rel", "garbage");
    ui_.messages.clear();
    // The importer lives for this one expression; its message outlives it in ui_.
    EXPECT_EQ(standAlone()->Initialize(), 0);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], catalogueMessage(catlib::kMalformed));
}

TEST_F(ImporterTest, AStandAloneImportRegistersArchivesAndWritesTheKit)
{
    auto importer = standAlone();
    ASSERT_EQ(importer->Initialize(), 1);
    // Both programs lie outside the product's tree but in one directory, so that directory has to
    // be archived once and not twice.
    importer->installProgram = (tools_ / "inst.sh").string();
    importer->deinstallProgram = (tools_ / "uninst.sh").string();
    importer->deinstallParameters = "-q";
    importer->installParameters = "-s -f1" + (media_ / "setup.iss").string();
    importer->responseFile = (media_ / "setup.iss").string();
    // The working directory belongs to the whole process, so an import must leave it as it found
    // it.
    const std::string before = cwd();

    ASSERT_EQ(importer->Import(), 1);
    EXPECT_EQ(ui_.messages, std::vector<Message>{});
    EXPECT_EQ(cwd(), before);
    EXPECT_EQ(importer->ProductDirectory(), productDir().string());

    // Two archiver runs: the tree, then the installer's directory (the
    // deinstaller shares it).
    const std::string archive = (productDir() / "prod.zip").string();
    // The product's tree is added with "-r", the programs' directory without it. Both runs name
    // the same archive, so the second one adds to what the first one wrote.
    EXPECT_EQ(ui_.runs,
              (std::vector<std::vector<std::string>>{{"-r", archive, product_.string()}, {archive, tools_.string()}}));
    const auto names = test::zipNames(archive);
    EXPECT_NE(std::find(names.begin(), names.end(), entryName(product_ / "lib" / "nested" / "data.bin")), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), entryName(tools_ / "inst.sh")), names.end());

    auto package = savedPackage();
    CCorvanProduct* p = package->GetProduct("prod");
    ASSERT_NE(p, nullptr);
    // The path after "-f1" is cut to the file's name, because the response file is copied into the
    // product's directory.
    EXPECT_EQ(p->GetThirdPartyInsParameters(), "-s -f1setup.iss");
    EXPECT_EQ(p->GetThirdPartyResponseName(), "setup.iss");
    EXPECT_EQ(p->GetProductNumber(), 999);
    EXPECT_EQ(p->GetLocation(), "../prod");
    EXPECT_EQ(p->GetDescription(), "PRD entry for third party product");
    EXPECT_EQ(p->GetParent(), "LINUX");
    EXPECT_EQ(p->GetThirdParty(), 1);
    EXPECT_EQ(test::readFile(productDir() / "setup.iss"), "responses");

    // The file objects in order; each produced file sized, the directory
    // entry never.
    const std::string ch = "%CORVAN_HOME%/", ih = "%INSTALLER_HOME%/";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"", ch + "prod"},    {"unzip.exe", ih},          {"prod.vrf", ih},
        {"recdirdl.vrf", ih}, {"prod.map", ih},           {"prod.ins", ih},
        {"prod.dei", ih},     {"prod.zip", ch + "prod/"}, {"setup.iss", ch + "prod/"},
        {"nls.pkx", ih},      {"chkvars.pkx", ih},        {"insvars.pkx", ih},
    };
    // A fatal check, since the loop uses the same index for the expected list and would run past
    // its end if there were more files.
    ASSERT_EQ(p->GetFilesCount(), static_cast<int>(expected.size()));
    std::uint64_t total = 0;
    for (int i = 0; i < p->GetFilesCount(); ++i) {
        const CCorvanFile* file = p->GetFileObject(i);
        EXPECT_EQ(std::make_pair(file->GetFileName(), file->GetDestination()), expected[static_cast<std::size_t>(i)]);
        // The first entry has no file name, so its path would be the product's directory itself.
        // It must have size 0 and is left out of the sum.
        if (i == 0) {
            EXPECT_EQ(file->GetFileSize(), 0u);
            continue;
        }
        // The recorded size must match the file on disk: "responses" makes setup.iss count 9
        // bytes, "kit nls.pkx" makes nls.pkx count 11. The product's size is the sum of these.
        const auto size = fs::file_size(productDir() / file->GetFileName());
        EXPECT_EQ(file->GetFileSize(), size) << file->GetFileName();
        total += size;
    }
    EXPECT_EQ(p->GetSize(), total);
    EXPECT_TRUE(fs::exists(productDir() / "prod.ins"));
    EXPECT_EQ(test::readFile(productDir() / "nls.pkx"), "kit nls.pkx");

    // What the properties page shows of it: the stored commands, the
    // response file named by its copy in the product's directory.
    const std::optional<ProductCommands> shown = readProductCommands(*package, "prod");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->productPath, product_.string());
    EXPECT_EQ(shown->installer, (tools_ / "inst.sh").string());
    // Stored as "-f1setup.iss", the parameter is shown with the full path of the copy, not with
    // the path the file was imported from.
    EXPECT_EQ(shown->installParameters, "-s -f1" + (productDir() / "setup.iss").string());
    EXPECT_EQ(shown->deinstaller, (tools_ / "uninst.sh").string());
    EXPECT_EQ(shown->deinstallParameters, "-q");
    EXPECT_EQ(shown->productDirectory, productDir().string());
    // An unknown product gives an empty result.
    EXPECT_FALSE(readProductCommands(*package, "other"));
}

TEST_F(ImporterTest, ArchiverRunsFollowWhereTheProgramsLie)
{
    struct Case {
        const char* what;
        fs::path installer, deinstaller;
        std::size_t runs;
    };
    // One run for the tree, plus one for each different directory outside it that holds a program.
    // With the installer in tools_ and the deinstaller in media_ that makes 1 + 2 = 3; with both
    // in tools_ it is 1 + 1 = 2.
    const std::vector<Case> cases = {
        {"both inside", product_ / "setup.sh", product_ / "lib" / "nested" / "data.bin", 1},
        {"installer outside", tools_ / "inst.sh", {}, 2},
        {"deinstaller beside the outside installer", tools_ / "inst.sh", tools_ / "uninst.sh", 2},
        {"deinstaller elsewhere", tools_ / "inst.sh", media_ / "setup.iss", 3},
        {"installer inside, deinstaller outside", product_ / "setup.sh", tools_ / "uninst.sh", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.runs.clear();
        // Without a fresh release the name "prod" would already be taken from the second round on.
        fs::remove_all(release_);
        fs::create_directories(release_);
        auto importer = standAlone();
        ASSERT_EQ(importer->Initialize(), 1);
        importer->installProgram = c.installer.string();
        importer->deinstallProgram = c.deinstaller.empty() ? "" : c.deinstaller.string();
        ASSERT_EQ(importer->Import(), 1);
        EXPECT_EQ(ui_.runs.size(), c.runs);
    }
}

TEST_F(ImporterTest, UnsafeOrTakenNamesAreRefusedBeforeAnythingExists)
{
    auto importer = standAlone();
    ASSERT_EQ(importer->Initialize(), 1);
    // Taken after Initialize, so the files that Initialize itself creates are part of the state a
    // refusal must leave unchanged.
    const auto before = test::listing(release_ / "pkg");
    for (const char* name : {"../x", "a/b", ".x", "", "toolongname", "..", "with blank"}) {
        SCOPED_TRACE(name);
        ui_.messages.clear();
        // The same importer goes through the whole list and then imports "prod", which shows that
        // a refusal leaves it usable.
        importer->productName = name;
        EXPECT_EQ(importer->Import(), 0);
        EXPECT_EQ(ui_.ids(), std::vector<int>{kStrInvalidProductName});
        EXPECT_EQ(test::listing(release_ / "pkg"), before);
        EXPECT_EQ(test::listing(dir_.path()),
                  (std::vector<std::string>{"kit", "media", "my product", "release", "tools"}));
    }
    importer->productName = "prod";
    ASSERT_EQ(importer->Import(), 1);
    // The product is now listed and its files are in place, so this second importer must refuse
    // the name and not treat the directory as remains to be cleared.
    auto again = standAlone();
    ASSERT_EQ(again->Initialize(), 1);
    ui_.messages.clear();
    EXPECT_EQ(again->Import(), 0);
    EXPECT_EQ(ui_.messages, (std::vector<Message>{{kStrProductExists, {"prod"}, Icon::None}}));
    EXPECT_EQ(again->Outcome(), ImportOutcome::Failed);
}

// Every failure of an import: its messages, then nothing of the product left
// in the saved package or on disk, and a second attempt succeeds.
TEST_F(ImporterTest, EveryFailureIsUndoneAndTheNextAttemptSucceeds)
{
    struct Case {
        const char* what;
        // Runs after Initialize and before Import, so an injected fault meets a step of the import
        // and not the opening of the package.
        std::function<void(ImporterTest&, CCorvanGANTImporter&)> arrange;
        std::vector<int> ids;
        std::string detail = {};  // the first message's argument, when given
    };
    const int text = kStrCatalogueText;
    const std::vector<Case> cases = {
        {"invalid version", [](ImporterTest&, CCorvanGANTImporter& i) { i.version = "1 0"; }, {kStrInvalidVersion}},
        {"invalid volume", [](ImporterTest&, CCorvanGANTImporter& i) { i.volume = ""; }, {kStrInvalidVolume}},
        {"invalid label", [](ImporterTest&, CCorvanGANTImporter& i) { i.label = "a\nb"; }, {kStrInvalidLabel}},
        // The catalogue refuses to add the product (another import added it
        // meanwhile): a failure is never silent, its text is shown.
        {"the product's addition",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("AddProduct", catlib::kProductExists); },
         {text},
         CCorvanRelease::GetErrorString(catlib::kProductExists)},
        {"a setter", [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("SetLocation", 60901); }, {text}},
        {"a third-party setter",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("SetThirdParty", 60901); },
         {text}},
        {"a file object",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("AddFileObject", 60902, 5); },
         {text}},
        {"the response file copy",
         [](ImporterTest& t, CCorvanGANTImporter& i) {
             // The parameters and responseFile must name the same file. This one was never
             // written, so the copy fails.
             i.installParameters = "-f1" + (t.media_ / "gone.iss").string();
             i.responseFile = (t.media_ / "gone.iss").string();
         },
         {kStrCannotCopyResponseFile}},
        {"the unzip program",
         [](ImporterTest& t, CCorvanGANTImporter&) { fs::remove(t.kit_ / "unzip.exe"); },
         {kStrNoUnzip}},
        {"the archiver",
         [](ImporterTest& t, CCorvanGANTImporter& i) {
             i.installProgram = (t.tools_ / "inst.sh").string();
             // The first run writes a real archive and the second, for the installer's directory,
             // fails. The undo therefore has a partly built archive to remove.
             t.ui_.failRun = 1;
             t.ui_.failWith = ArchiverResult{ZIP_ER_WRITE, "/somewhere", 28};
         },
         {kStrArchiverText}},
        {"a cancel",
         [](ImporterTest& t, CCorvanGANTImporter&) {
             // The cancel comes on the first run. Two messages follow, one for the cancel and one
             // saying that the import was undone.
             t.ui_.failRun = 0;
             t.ui_.failWith = ArchiverResult{kArchiverCancelled, "", 0};
         },
         {kArchiverCancelled, kStrImportUndone}},
        {"a hostile tree",
         [](ImporterTest& t, CCorvanGANTImporter&) { fs::create_symlink(t.tools_ / "inst.sh", t.product_ / "leak"); },
         {kArchiverLinkOutside}},
        {"the script generation",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("GenerateScript", 60904); },
         {text}},
        {"a kit file",
         [](ImporterTest& t, CCorvanGANTImporter&) { fs::remove(t.kit_ / "insvars.pkx"); },
         {kStrCannotCopyInsvars}},
        {"the product save of the sizes",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("Product::Save", 60905); },
         {text}},
        {"the final package save",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("Package::Save", 60906); },
         {text}},
        // A full disk at the last step: the package file stays as it was,
        // and its text names the file.
        {"the final package file's write",
         [](ImporterTest&, CCorvanGANTImporter&) { catlib::injectFault("write", catlib::kUnwritable, 4); },
         {text},
         CCorvanRelease::GetErrorString(catlib::kUnwritable) + ": " + "{prd}"},
        // The same disk still full when the import is undone: nothing needs
        // saving then, the package file never listed the product.
        {"the sizes' save, and a save of the undo",
         [](ImporterTest&, CCorvanGANTImporter&) {
             catlib::injectFault("Product::Save", catlib::kUnwritable);
             catlib::injectFault("Package::Save", catlib::kUnwritable, 1);
         },
         {text}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files come back first, then the release is emptied and the link of the hostile row
        // removed, since SetUp would leave both as they are.
        SetUp();
        fs::remove_all(release_);
        fs::remove(product_ / "leak");
        fs::create_directories(release_);
        // Drops the messages as well as the failRun and failWith of the row before, which would
        // otherwise fail this row's archiver too.
        ui_ = RecordingUi{};
        auto importer = standAlone();
        ASSERT_EQ(importer->Initialize(), 1);
        c.arrange(*this, *importer);
        EXPECT_EQ(importer->Import(), 0);
        EXPECT_EQ(ui_.ids(), c.ids);
        // front() on an empty list is undefined, so the argument is compared only if a message
        // came; the check of the ids above already reports a missing one.
        if (!c.detail.empty() && !ui_.messages.empty()) {
            std::string detail = c.detail;
            // The table cannot spell out the temporary path, so the five characters "{prd}" are
            // replaced here with the path of the package's file.
            if (const auto at = detail.find("{prd}"); at != std::string::npos) {
                detail.replace(at, 5, (release_ / "pkg" / "prd" / "pkg.prd").string());
            }
            EXPECT_EQ(ui_.messages.front().args, std::vector<std::string>{detail});
        }
        EXPECT_EQ(importer->Outcome(),
                  c.what == std::string("a cancel") ? ImportOutcome::Cancelled : ImportOutcome::Failed);
        // The product has to be gone from the importer's package in memory and from the saved
        // file; either one alone would let a half-done undo pass.
        EXPECT_EQ(importer->Package()->FindProduct("prod"), -1);
        EXPECT_EQ(savedPackage()->FindProduct("prod"), -1);
        EXPECT_FALSE(fs::exists(productDir()));
        // Once the import is undone, the directory reported falls back from the product's to the
        // package's.
        EXPECT_EQ(importer->ProductDirectory(), (release_ / "pkg").string());

        // The second attempt uses the same importer without another Initialize. So the faults, the
        // removed files and the changed fields must be put right first, including the two fields
        // that fill does not set.
        catlib::clearFaults();
        SetUp();
        fs::remove(product_ / "leak");
        ui_ = RecordingUi{};
        fill(*importer);
        importer->responseFile.clear();
        importer->installParameters.clear();
        EXPECT_EQ(importer->Import(), 1);
        EXPECT_EQ(savedPackage()->FindProduct("prod"), 0);
    }
}

TEST_F(ImporterTest, CatalogueModeCallsTheCallerInsteadOfWritingTheKit)
{
    CCorvanRelease release((release_ / "gant.rel").string());
    // A new directory has no release file, and this code is the expected start, after which a
    // package can be added.
    ASSERT_EQ(release.Restore(), catlib::kNoReleaseFile);
    ASSERT_EQ(release.AddPackage("pkg", "LINUX"), 0);
    CCorvanPackage* package = release.GetPackage("pkg");
    int called = 0;
    // The importer works on the caller's release and package and needs no Initialize. Both objects
    // must therefore outlive it.
    CCorvanGANTImporter importer(ui_, release, *package, kit_.string(), [&] { ++called; });
    EXPECT_EQ(importer.ProductDirectory(), (release_ / "pkg").string());
    fill(importer);
    ASSERT_EQ(importer.Import(), 1);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(fs::exists(productDir() / "prod.ins"));
    EXPECT_TRUE(fs::exists(productDir() / "prod.zip"));
    // The product is in the package in memory; its file lists it once the
    // kit is written (the catalogue manager's part).
    EXPECT_EQ(package->FindProduct("prod"), 0);
    EXPECT_EQ(savedPackage()->FindProduct("prod"), -1);
    // A second importer on the same two objects, with no callback, writes the kit for the product
    // the first one registered. Import is not called on it, yet its outcome reads as imported.
    CCorvanGANTImporter kit(ui_, release, *package, kit_.string(), {});
    ASSERT_EQ(kit.WriteKitOf("prod"), 1);
    EXPECT_EQ(kit.Outcome(), ImportOutcome::Imported);
    auto saved = savedPackage();
    ASSERT_EQ(saved->FindProduct("prod"), 0);
    EXPECT_NE(test::readFile(productDir() / "prod.map").find("\"product\": \"prod\""), std::string::npos);
    EXPECT_TRUE(fs::exists(productDir() / "prod.ins"));
    EXPECT_EQ(saved->GetProduct("prod")->GetSize(), measureFiles(*saved->GetProduct("prod")));
    // Without this check the comparison above would also pass if both sizes were 0.
    EXPECT_NE(saved->GetProduct("prod")->GetSize(), 0u);
}

// The package file lists the product only once everything it names is in
// place: not while the archive is written, nor while a box waits; and the
// box that says a cancelled import was undone comes after the undo.
TEST_F(ImporterTest, ThePackageFileListsTheProductOnlyOnceItsFilesAreThere)
{
    // A link to a directory inside the tree does not fail the import; it is left out, with a
    // message. That message gives this test its box to look behind.
    fs::create_directory_symlink(product_ / "lib", product_ / "linked");
    auto importer = standAlone();
    ASSERT_EQ(importer->Initialize(), 1);
    std::vector<int> listedAt;
    ui_.archived = [&] { listedAt.push_back(savedPackage()->FindProduct("prod")); };
    ui_.seen = [&](const Message&) { listedAt.push_back(savedPackage()->FindProduct("prod")); };
    ASSERT_EQ(importer->Import(), 1);
    EXPECT_EQ(ui_.ids(), std::vector<int>{kStrLinkedDirectoriesLeftOut});
    // One entry from the archiver run and one from the message. Both are -1, so at neither moment
    // did the saved file list the product.
    EXPECT_EQ(listedAt, (std::vector<int>{-1, -1}));
    auto package = savedPackage();
    CCorvanProduct* product = package->GetProduct("prod");
    ASSERT_NE(product, nullptr);
    for (int i = 0; i < product->GetFilesCount(); ++i) {
        const std::string& name = product->GetFileObject(i)->GetFileName();
        // The entry without a name stands for the directory and has no file to look for.
        EXPECT_TRUE(name.empty() || fs::is_regular_file(productDir() / name)) << name;
    }

    fs::remove(product_ / "linked");
    // This also removes the two hooks set above and empties the run list, so failRun = 0 means the
    // first run of the second import.
    ui_ = RecordingUi{};
    auto second = standAlone();
    ASSERT_EQ(second->Initialize(), 1);
    second->productName = "second";
    ui_.failRun = 0;
    ui_.failWith = ArchiverResult{kArchiverCancelled, "", 0};
    std::vector<bool> directoryAt;
    // The hook runs ahead of both messages, so two false values show that the directory was gone
    // even before the box about the cancel.
    ui_.seen = [&](const Message&) { directoryAt.push_back(fs::exists(release_ / "pkg" / "second")); };
    EXPECT_EQ(second->Import(), 0);
    EXPECT_EQ(ui_.ids(), (std::vector<int>{kArchiverCancelled, kStrImportUndone}));
    EXPECT_EQ(directoryAt, (std::vector<bool>{false, false}));
}

// A signal's interruptImport between the steps undoes the import as a
// failure does, and no box is left to wait.
TEST_F(ImporterTest, AnInterruptedImportIsUndone)
{
    auto importer = standAlone();
    ASSERT_EQ(importer->Initialize(), 1);
    // The interrupt arrives when the archiver run has finished normally, so it is the importer's
    // own check between its steps that has to notice it.
    ui_.archived = [] { interruptImport(); };
    EXPECT_EQ(importer->Import(), 0);
    // The interrupt is set and cleared by free functions, outside the importer. It must last until
    // Import returns, and must be gone before another import starts.
    clearImportInterrupt();
    EXPECT_EQ(importer->Outcome(), ImportOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(productDir()));
    EXPECT_EQ(importer->Package()->FindProduct("prod"), -1);
    EXPECT_EQ(savedPackage()->FindProduct("prod"), -1);
    // One message here, against two when the archiver itself reports a cancel.
    EXPECT_EQ(ui_.ids(), std::vector<int>{kStrImportUndone});
}

// What an import a kill ended left behind is cleared by the next import of
// the name: a directory of plain files the package does not list (with
// libzip's temporary archive), or a listed product whose files are missing.
// A directory that is not an import's remains stays.
TEST_F(ImporterTest, TheRemainsOfAKilledImportGiveWayToTheNextImport)
{
    // The directory is there before the package is, and holds plain files alone, which is what
    // marks it as something that may be cleared.
    writeFile(productDir() / "prod.zip.Ab3xQ9", std::string(4000, 'z'));
    writeFile(productDir() / "unzip.exe", "kit unzip.exe");
    auto importer = standAlone();
    ASSERT_EQ(importer->Initialize(), 1);
    ASSERT_EQ(importer->Import(), 1) << ::testing::PrintToString(ui_.ids());
    EXPECT_EQ(ui_.ids(), std::vector<int>{});
    EXPECT_FALSE(fs::exists(productDir() / "prod.zip.Ab3xQ9"));
    EXPECT_TRUE(fs::exists(productDir() / "prod.zip"));

    // Listed, its archive gone: named, and replaced.
    fs::remove(productDir() / "prod.zip");
    auto again = standAlone();
    ASSERT_EQ(again->Initialize(), 1);
    // A different version tells the replaced product from the old one. With the count of 1 checked
    // below, it shows the old entry gave way and was not joined by a second.
    again->version = "2.0";
    ASSERT_EQ(again->Import(), 1);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0],
              (Message{kStrProductFilesMissing, {"prod", (productDir() / "prod.zip").string()}, Icon::Information}));
    auto package = savedPackage();
    EXPECT_EQ(package->GetProductCount(), 1);
    EXPECT_EQ(package->GetProduct("prod")->GetVersion(), "2.0");
    EXPECT_TRUE(fs::exists(productDir() / "prod.zip"));

    // Not an import's remains: a directory below it, or the package's own
    // "prd" directory.
    writeFile(release_ / "pkg" / "keep" / "sub" / "mine.txt", "mine");
    for (const char* name : {"keep", "prd"}) {
        SCOPED_TRACE(name);
        ui_.messages.clear();
        auto other = standAlone();
        ASSERT_EQ(other->Initialize(), 1);
        other->productName = name;
        EXPECT_EQ(other->Import(), 0);
        EXPECT_EQ(ui_.ids(), std::vector<int>{kStrCannotCreateProductDirectory});
    }
    EXPECT_EQ(test::readFile(release_ / "pkg" / "keep" / "sub" / "mine.txt"), "mine");
    EXPECT_EQ(savedPackage()->GetProductCount(), 1);
}

TEST(ImporterMessages, ArchiverResultsBecomeTheirTexts)
{
    EXPECT_EQ(archiverMessage(ArchiverResult{kArchiverLinkOutside, "/p/leak", 0}),
              (Message{kArchiverLinkOutside, {"/p/leak"}, Icon::Stop}));
    // The error number travels as text, and the message gets an id of its own in place of the
    // result's code.
    EXPECT_EQ(archiverMessage(ArchiverResult{kArchiverThreadFailed, "", 11}),
              (Message{kStrArchiverThread, {"11"}, Icon::Stop}));
    const Message zip = archiverMessage(ArchiverResult{ZIP_ER_WRITE, "/x.zip", ENOSPC});
    EXPECT_EQ(zip.id, kStrArchiverText);
    // The first argument joins libzip's text with the system's text for the error number. The
    // expected half comes from strerror, so the check does not depend on the platform's wording.
    EXPECT_EQ(zip.args[0], std::string("Write error: ") + std::strerror(ENOSPC));
    EXPECT_EQ(zip.args[1], "/x.zip");
}

}  // namespace
}  // namespace gant

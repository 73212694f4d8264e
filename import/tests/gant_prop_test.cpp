// The properties page of an imported product: what it shows, the response
// file on OK, the archive following a moved installer, and a failing setter
// leaving product and archive as they were.
#include "catlib.h"
#include "catlib_faults.h"
#include "gant.h"
#include "gant_ids.h"
#include "gant_importer.h"
#include "gant_test_tree.h"
#include "scriba.h"
#include "zeqtui_modal.h"
#include "zeqtui_test.h"

#include <algorithm>
#include <map>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace gant {
namespace {

using test::TempDir;
using test::writeFile;
using zeqtui::test::ModalScript;
namespace fs = std::filesystem;

// Drives the properties page of an imported product with scripted dialogs, then compares the
// product object, its directory and its ZIP archive with what is expected. The fixture lays out
// kit, product, media and tool trees in a temporary directory and runs a real import whose
// callbacks turn any message into a test failure. Each test builds a page on the shared package,
// fills fields by control id, queues the dialog answers and calls onOk. Answers must be queued
// before onOk, because the dialogs open inside that call.
struct QuietUi : ImportUi {
    void message(const Message& m) override { ADD_FAILURE() << "message " << m.id; }
    ArchiverResult archive(const std::vector<std::string>& words) override { return archiverEntry(words, {}, nullptr); }
};

class PropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"unzip.exe", "chkvars.pkx", "nls.pkx", "insvars.pkx", "recdirdl.vrf"}) {
            writeFile(kit_ / file, file);
        }
        writeFile(product_ / "setup.sh", "installer");
        writeFile(product_ / "data" / "file.txt", "data");
        writeFile(media_ / "setup.iss", "responses");
        writeFile(media_ / "other.iss", "more responses");
        // Same file name as the product's installer but in another directory, so the two are told
        // apart only by their whole path.
        writeFile(tools_ / "setup.sh", "installer moved");
        writeFile(tools_ / "helper", "helper");
        fs::create_directories(release_);
        importAs("prod");
    }
    // Imports product `name` (installer inside, response file in the media
    // kit) and reads the package back.
    void importAs(const std::string& name)
    {
        QuietUi ui;
        CCorvanGANTImporter importer(ui, (release_ / "pkg" / "pkg.prd").string(), "LINUX", kit_.string());
        // ASSERT macros return from the function they stand in, so this helper has to stay void.
        ASSERT_EQ(importer.Initialize(), 1);
        importer.productName = name;
        importer.version = "1.0";
        importer.volume = importer.label = name;
        importer.productPath = product_.string();
        importer.installProgram = (product_ / "setup.sh").string();
        // The full path follows -f1 without a separator. The import stores only the bare name of
        // its copy: "-s -f1setup.iss".
        importer.installParameters = "-s -f1" + iss();
        importer.responseFile = iss();
        ASSERT_EQ(importer.Import(), 1);
        // The import wrote the package file on disk; package_ has to read it again before
        // GetProduct can find the new name.
        ASSERT_EQ(package_.Restore(), 0);
        name_ = name;
        pdir_ = release_ / "pkg" / name;
    }
    std::string iss() const { return (media_ / "setup.iss").string(); }
    // Looks the product up at each call, so it follows importAs to a new name. name_ must be in
    // package_, since GetProduct answers null for a name it does not hold.
    CCorvanProduct& product() { return *package_.GetProduct(name_); }
    // Keeps list order and duplicates, so a test can notice a file that is listed twice.
    std::vector<std::string> fileObjects()
    {
        std::vector<std::string> out;
        for (int i = 0; i < product().GetFilesCount(); ++i) {
            out.push_back(product().GetFileObject(i)->GetFileName());
        }
        return out;
    }
    // Entries are absolute paths without the leading slash, so /a/tools/setup.sh is looked for as
    // a/tools/setup.sh and never matches a setup.sh of another directory.
    bool archived(const fs::path& file)
    {
        const auto names = test::zipNames((pdir_ / (name_ + ".zip")).string());
        return std::find(names.begin(), names.end(), test::entryName(file)) != names.end();
    }
    static void set(CCorvanProp& page, int id, const std::string& text)
    {
        page.itemAs<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    static void chooseRow(ModalScript& script, int row)
    {
        // The row is captured by value because the lambda runs during onOk, after chooseRow has
        // returned. Row 0 selects the first candidate and clicks 1; row -1 clears the selection
        // and clicks 2, the refusal.
        script.step(dlg::kResponseFile, "response file")
            .call([row](QDialog& d) {
                static_cast<CResponseFileDialog&>(d).itemAs<QListWidget>(ctl::kCandidates)->setCurrentRow(row);
            })
            .click(row < 0 ? 2 : 1);
    }
    static void expectBox(ModalScript& script, const QString& text)
    {
        script.step(0, text).expectText(zeqtui::kMessageTextId, text).click(zeqtui::AnswerOk);
    }

    // Declared first because the paths below are built from it; it is also destroyed last, after
    // package_.
    TempDir dir_;
    fs::path release_ = dir_.path() / "release";
    fs::path kit_ = dir_.path() / "kit";
    fs::path product_ = dir_.path() / "my product";
    fs::path media_ = dir_.path() / "media kit";
    // Beside the product, not under it, and reachable from there as ../x/tools.
    fs::path tools_ = dir_.path() / "x" / "tools";
    fs::path pdir_;
    std::string name_;
    // Built before the release exists on disk; its contents come from the Restore in importAs.
    CCorvanPackage package_{release_.string(), "pkg", "LINUX"};
};

TEST_F(PropTest, ShowsTheStoredCommandsWithTheResponseFilesCopyAndOkUntouchedDoesNothing)
{
    CCorvanProp page(package_, "prod", "");
    EXPECT_EQ(page.itemAs<QLineEdit>(ctl::kInstallProgram)->text().toStdString(), (product_ / "setup.sh").string());
    // The page shows the full path of the copy in the product's directory, while the product
    // stores only the name.
    EXPECT_EQ(page.itemAs<QLineEdit>(ctl::kInstallParameters)->text().toStdString(),
              "-s -f1" + (pdir_ / "setup.iss").string());
    EXPECT_EQ(page.itemAs<QLabel>(ctl::kProductPathShown)->text().toStdString(), product_.string());
    EXPECT_EQ(page.modified(), 0);
    const auto before = fileObjects();
    page.onOk();  // no box, no chooser, no archiver run
    EXPECT_EQ(fileObjects(), before);
    // The expanded text shown on the page must not find its way into the stored parameters.
    EXPECT_EQ(product().GetThirdPartyInsParameters(), "-s -f1setup.iss");

    CCorvanProp unknown(package_, "nothing", "");
    EXPECT_EQ(unknown.itemAs<QLineEdit>(ctl::kInstallProgram)->text(), "");
    // A page without package or product: the test passes here if OK simply returns.
    CCorvanProp empty;
    empty.onOk();
}

TEST_F(PropTest, TheResponseFileOnOk)
{
    const std::string other = (media_ / "other.iss").string();
    struct Case {
        const char* what;
        std::string parameters;  // typed as the install parameters; empty: the deinstall parameters only
        int row;  // the chooser's choice; -1 cancels; -2 no chooser
        std::string stored;
        std::string responseName;
        bool otherCopied;
    };
    // The second row keeps the full path in the parameters, yet the response name stays setup.iss.
    // In the last row the single blank is really typed and clears the parameters, whereas an empty
    // string tells the loop to leave that field alone.
    const std::vector<Case> cases = {
        {"the copy accepted", "", 0, "-s -f1setup.iss", "setup.iss", false},
        {"the copy refused", "", -1, "-s -f1{copy}", "setup.iss", false},
        {"another file", "-s -f1" + other, 0, "-s -f1other.iss", "other.iss", true},
        {"no parameters", " ", -2, "", "", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        importAs("r" + std::to_string(i));  // a fresh product for each case
        CCorvanProp page(package_, name_, "");
        ModalScript script;
        // Some field has to change, since OK on an untouched page does nothing and the chooser
        // would not open.
        if (c.parameters.empty()) {
            set(page, ctl::kDeinstallParameters, "--quiet");
        } else {
            set(page, ctl::kInstallParameters, c.parameters);
        }
        if (c.row != -2) {
            chooseRow(script, c.row);
        }
        page.onOk();
        std::string stored = c.stored;
        // The directory differs for each case, so the marker is filled in here; 6 is the length of
        // "{copy}". For the second case the result ends in pkg/r1/setup.iss.
        if (const auto at = stored.find("{copy}"); at != std::string::npos) {
            stored.replace(at, 6, (pdir_ / "setup.iss").string());
        }
        EXPECT_EQ(product().GetThirdPartyInsParameters(), stored);
        EXPECT_EQ(product().GetThirdPartyResponseName(), c.responseName);
        const auto files = fileObjects();
        // Counting instead of searching also catches a response file listed twice.
        EXPECT_EQ(std::count(files.begin(), files.end(), "setup.iss"), c.responseName == "setup.iss" ? 1 : 0);
        EXPECT_EQ(std::count(files.begin(), files.end(), "other.iss"), c.responseName == "other.iss" ? 1 : 0);
        EXPECT_EQ(fs::exists(pdir_ / "other.iss"), c.otherCopied);
        EXPECT_TRUE(fs::exists(pdir_ / "setup.iss"));  // the old copy stays
    }
}

TEST_F(PropTest, MovingTheInstallerOutsideAddsItsDirectoryAndMovingItBackRemovesIt)
{
    CCorvanProp page(package_, "prod", "");
    // One script serves both pages; each onOk uses up the chooser answer queued just before it.
    ModalScript script;
    set(page, ctl::kInstallProgram, (tools_ / "setup.sh").string());
    set(page, ctl::kDeinstallProgram, "../x/tools/helper");  // completed against the product path
    chooseRow(script, 0);
    page.onOk();
    EXPECT_EQ(page.itemAs<QLineEdit>(ctl::kDeinstallProgram)->text().toStdString(), (tools_ / "helper").string());
    EXPECT_EQ(product().GetThirdPartyInstaller(), (tools_ / "setup.sh").string());
    EXPECT_EQ(product().GetThirdPartyDeinstaller(), (tools_ / "helper").string());
    EXPECT_TRUE(archived(tools_ / "setup.sh"));
    EXPECT_TRUE(archived(tools_ / "helper"));
    EXPECT_TRUE(archived(product_ / "data" / "file.txt"));

    // A page built afresh on the stored product, moved back inside.
    CCorvanProp back(package_, "prod", "");
    // Worked out from the stored paths when the page is built: the installer now lies outside the
    // product path.
    EXPECT_EQ(back.oldInstallerOutside, 1);
    EXPECT_EQ(back.oldDeinstallerOutside, 0);  // the installer's directory
    set(back, ctl::kInstallProgram, "setup.sh");
    set(back, ctl::kDeinstallProgram, "");
    chooseRow(script, 0);
    back.onOk();
    EXPECT_EQ(product().GetThirdPartyInstaller(), (product_ / "setup.sh").string());
    // With the installer back inside and no deinstaller, neither program needs the tools
    // directory, so both of its files leave the archive.
    EXPECT_FALSE(archived(tools_ / "setup.sh"));
    EXPECT_FALSE(archived(tools_ / "helper"));
    EXPECT_TRUE(archived(product_ / "setup.sh"));
}

TEST_F(PropTest, RefusedChecksAndAFailingSetterLeaveProductAndArchiveAsTheyWere)
{
    const auto files = fileObjects();
    const auto archive = test::zipNames((pdir_ / "prod.zip").string());
    {
        CCorvanProp page(package_, "prod", "");
        ModalScript script;
        set(page, ctl::kInstallProgram, "nothere.sh");
        // The boxes are expected in this order, the particular reason first. No chooser is queued,
        // because the check refuses the edit before one opens.
        expectBox(script, "Install program does not exist");
        expectBox(script, "Invalid info. Could not change third party product properties");
        page.onOk();
    }
    {
        CCorvanProp page(package_, "prod", "");
        ModalScript script;
        set(page, ctl::kInstallProgram, (tools_ / "setup.sh").string());
        set(page, ctl::kInstallParameters, "-s -f1" + (media_ / "other.iss").string());
        chooseRow(script, 0);
        // The deinstaller field is untouched, yet its setter still runs on OK. The installer,
        // parameters and response name checked below must therefore keep their old values although
        // new ones were typed.
        catlib::injectFault("SetThirdPartyDeinstaller", 60901);
        expectBox(script, "Unable to change Third party parameters");
        page.onOk();
    }
    EXPECT_EQ(product().GetThirdPartyInstaller(), (product_ / "setup.sh").string());
    EXPECT_EQ(product().GetThirdPartyInsParameters(), "-s -f1setup.iss");
    EXPECT_EQ(product().GetThirdPartyResponseName(), "setup.iss");
    EXPECT_EQ(fileObjects(), files);
    // Compares entry names only; contents are compared in the next test.
    EXPECT_EQ(test::zipNames((pdir_ / "prod.zip").string()), archive);
}

// After OK the kit follows the edit (the scripts and the map through the
// same generator as an import), the sizes are those of the files now, and
// the package file holds it all; an OK whose kit cannot be written puts the
// product, its archive and its kit back byte for byte.
TEST_F(PropTest, TheKitFollowsTheEditOrTheEditIsUndone)
{
    // Maps each name in the product's directory to its content, archive included, so comparing two
    // maps shows added, missing and changed files alike.
    const auto bytes = [this] {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::directory_iterator(pdir_)) {
            all[entry.path().filename().string()] = test::readFile(entry.path());
        }
        return all;
    };
    const auto before = bytes();
    const std::string installer = (tools_ / "setup.sh").string();
    {
        CCorvanProp page(package_, "prod", "");
        ModalScript script;
        set(page, ctl::kInstallProgram, installer);
        chooseRow(script, 0);
        // This fault strikes while the kit is being generated, so the chooser is answered first
        // and the two boxes follow.
        catlib::injectFault("GenerateScript", 60904);
        expectBox(script, "Catalogue error 60904");
        expectBox(script,
                  "The change of the properties could not be completed and was undone: the product, its "
                  "archive and its kit in " +
                      QString::fromStdString(pdir_.string()) + " are as they were.");
        page.onOk();
        EXPECT_TRUE(page.failed());
    }
    EXPECT_EQ(product().GetThirdPartyInstaller(), (product_ / "setup.sh").string());
    // An archive rebuilt with the same entries but other bytes would fail here.
    EXPECT_EQ(bytes(), before);

    // The same move again without a fault, this time with a deinstaller and its parameters as
    // well.
    CCorvanProp page(package_, "prod", "");
    ModalScript script;
    set(page, ctl::kInstallProgram, installer);
    set(page, ctl::kDeinstallProgram, "setup.sh");
    set(page, ctl::kDeinstallParameters, "--all 'of it'");
    chooseRow(script, 0);
    page.onOk();
    EXPECT_FALSE(page.failed());
    EXPECT_TRUE(archived(tools_ / "setup.sh"));
    const std::string ins = test::readFile(pdir_ / "prod.ins");
    // The temporary directory's name holds a blank, so the script must carry the path in its
    // quoted form.
    EXPECT_NE(ins.find(CCorvanScript::Quote(installer)), std::string::npos) << ins;
    // The parameters are split at blanks and the single quotes stay ordinary characters: --all,
    // 'of and it' are three words, and the map holds the second in double quotes.
    EXPECT_NE(test::readFile(pdir_ / "prod.map").find("\"'of\""), std::string::npos);
    // The package file as saved: every size that of its file now.
    CCorvanPackage saved(release_.string(), "pkg", "LINUX");
    // Reading through a second package object proves that the edit reached the disk and not just
    // package_.
    ASSERT_EQ(saved.Restore(), 0);
    CCorvanProduct* stored = saved.GetProduct("prod");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetThirdPartyInstaller(), installer);
    std::uint64_t total = 0;
    for (int i = 0; i < stored->GetFilesCount(); ++i) {
        const CCorvanFile* file = stored->GetFileObject(i);
        // An entry without a file name has no file in the directory to measure, so it adds nothing
        // to the total.
        if (!file->GetFileName().empty()) {
            EXPECT_EQ(file->GetFileSize(), fs::file_size(pdir_ / file->GetFileName())) << file->GetFileName();
            total += file->GetFileSize();
        }
    }
    EXPECT_EQ(stored->GetSize(), total);
    // After a completed OK no name containing .kept may remain beside the kit.
    for (const auto& [name, content] : bytes()) {
        EXPECT_EQ(name.find(".kept"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace gant

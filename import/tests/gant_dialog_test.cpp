// The GUI of the import: runArchiver's progress dialog and worker, the
// import dialog's checks, fields and response-file chooser, and a whole
// import through the dialog.
#include "catlib.h"
#include "gant.h"
#include "gant_ids.h"
#include "gant_importer.h"
#include "gant_run.h"
#include "gant_test_tree.h"
#include "gant_ui.h"
#include "zeqtui_test.h"

// Tests windows that block their caller: a test first queues what is to happen inside the modal
// run, as a zero-delay timer or as steps of a ModalScript, then makes the blocking call and checks
// what it left in the fields, on disk and in the saved package. RunArchiverTest gives the archiver
// a small tree in a temporary directory; DialogTest gives the import dialog a kit, a product, a
// response-file directory and an empty release directory. The C entry declared here makes its own
// dialog, so the last test reaches that dialog through the parent of the message box it opens.
extern "C" int gantImportStandAlone(const char*, const char*, const char*, char*, std::size_t);

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <sys/stat.h>

namespace gant {
namespace {

using test::TempDir;
using test::writeFile;
using zeqtui::test::ModalScript;
namespace fs = std::filesystem;

// The progress dialog while a run lasts, or null.
zeqtui::Window* progressDialog()
{
    // The list also holds hidden windows and widgets that are no zeqtui window. So the null test
    // comes before templateId(), and a dialog that is closed but not yet destroyed does not count
    // as a run in progress.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        zeqtui::Window* window = zeqtui::Window::of(w);
        if (window != nullptr && window->templateId() == dlg::kProgress && w->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

class RunArchiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ten files of 20000 bytes each, f0 filled with 'a' up to f9 filled with 'j'. The number
        // of files decides the bar's steps and the entry count that the tests expect.
        for (int i = 0; i < 10; ++i) {
            writeFile(root_ / ("f" + std::to_string(i)), std::string(20000, char('a' + i)));
        }
    }
    TempDir dir_;
    fs::path root_ = dir_.path() / "tree";
    std::string archive_ = dir_.str("out.zip");
};

TEST_F(RunArchiverTest, TheBarMovesTenPerStepWhileTheGuiKeepsRunning)
{
    std::vector<int> values;
    bool timerFiredDuringRun = false;
    ArchiverResult second;
    // The timer cannot fire before an event loop runs, so its body executes inside the first
    // runArchiver call. If that call blocked without running events, the flag would still be false
    // after it.
    QTimer::singleShot(0, [&] {
        timerFiredDuringRun = archiverRunning();
        zeqtui::Window* dialog = progressDialog();
        // A fatal assertion in a lambda leaves the lambda alone; the test body goes on and fails
        // at the checks after the run.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->widget()->windowTitle(), "Archiving in progress. Please wait...");
        // valueChanged is emitted when the value differs from the one before, so a repeated value
        // would not be recorded. The connection must be made before the first step, or the leading
        // 10 would be missing from the list.
        QObject::connect(dialog->itemAs<QProgressBar>(ctl::kProgressBar), &QProgressBar::valueChanged,
                         [&](int value) { values.push_back(value); });
        // A nested call while the first run is still active. It has to come back at once with
        // kArchiverBusy and must not create its own archive, which the check for the name ending
        // in "2" confirms.
        second = runArchiver({"-r", archive_ + "2", root_.string()});
    });
    const ArchiverResult result = runArchiver({"-r", archive_, root_.string()});
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(timerFiredDuringRun);
    EXPECT_EQ(second.code, kArchiverBusy);
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(progressDialog(), nullptr);
    // The ten files make ten entries; the archive holds one more besides them.
    EXPECT_EQ(test::zipNames(archive_).size(), 11u);
    EXPECT_FALSE(fs::exists(archive_ + "2"));
}

TEST_F(RunArchiverTest, CancelOnTheProgressDialogLeavesNoArchive)
{
    QTimer::singleShot(0, [&] {
        zeqtui::Window* dialog = progressDialog();
        ASSERT_NE(dialog, nullptr);
        auto* cancel = dialog->itemAs<QAbstractButton>(2);
        // The click hangs on the bar's first movement, so the cancel arrives when the archiver has
        // already begun its work and not before it starts.
        QObject::connect(dialog->itemAs<QProgressBar>(ctl::kProgressBar), &QProgressBar::valueChanged,
                         [cancel](int) { zeqtui::test::clickButton(cancel); });
    });
    EXPECT_EQ(runArchiver({"-r", archive_, root_.string()}).code, kArchiverCancelled);
    EXPECT_FALSE(fs::exists(archive_));
    // Looking at the whole directory, and not just for out.zip, also catches a temporary archive
    // left under another name.
    EXPECT_EQ(test::listing(dir_.path()), std::vector<std::string>{"tree"});
    EXPECT_FALSE(archiverRunning());
}

// Every label of every window of the import shows its whole text (the
// import dialog's "Deinstall Parameters:" lost its first line).
TEST(GantTemplates, EveryLabelFitsItsText)
{
    EXPECT_TRUE(zeqtui::test::everyTemplateLabelFits(gant::catalogue(), QStringLiteral("gant")));
}

TEST(GantTexts, MessagesAreTheStringTableWithTheirArguments)
{
    EXPECT_EQ(messageText(Message{kStrPrdPathMissing, {}, Icon::None}), "PRD Path non-existant");
    // The argument itself contains "%2". Arguments must go in as they are: a second pass over text
    // already filled in would take that part of the path for a placeholder.
    EXPECT_EQ(messageText(Message{kArchiverLinkOutside, {"/p/%2 leak"}, Icon::Stop}),
              "The link /p/%2 leak leads outside the archived directory");
    EXPECT_EQ(messageText(archiverMessage(ArchiverResult{kArchiverThreadFailed, "", 11})),
              "Error code 11 : Unable to archive");
}

// The import dialog on a fresh catalogue and product tree.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each kit file contains its own name. The product and response-file directories have a
        // blank in their names, so the tests below also cover paths with blanks.
        for (const char* file : {"unzip.exe", "chkvars.pkx", "nls.pkx", "insvars.pkx", "recdirdl.vrf"}) {
            writeFile(kit_ / file, file);
        }
        writeFile(product_ / "setup.sh", "installer");
        // A second setup.sh below the first, so that a relative program name with a directory in
        // it has a target different from the plain name.
        writeFile(product_ / "sub" / "setup.sh", "installer below");
        writeFile(product_ / "data" / "file.txt", "data");
        writeFile(media_ / "setup.iss", "responses");
        writeFile(media_ / "other.iss", "more responses");
        fs::create_directories(release_);
    }
    std::unique_ptr<CCorvanGANTDialog> standAlone()
    {
        auto dialog =
            std::make_unique<CCorvanGANTDialog>((release_ / "pkg" / "pkg.prd").string(), "LINUX", kit_.string());
        // A failed expectation in this helper is recorded but does not stop the caller, which
        // still gets the dialog.
        EXPECT_EQ(dialog->Initialize(), 1);
        return dialog;
    }
    static void set(CCorvanGANTDialog& d, int id, const std::string& text)
    {
        // setText raises textChanged but not textEdited, so this sets a field without counting as
        // typing for anything bound to textEdited.
        d.itemAs<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    static std::string get(CCorvanGANTDialog& d, int id) { return d.itemAs<QLineEdit>(id)->text().toStdString(); }
    static void expectBox(ModalScript& script, const QString& text)
    {
        // Template id 0 stands for a message box in these scripts. The text serves twice, as the
        // step's label and as the content the box must show.
        script.step(0, text).expectText(zeqtui::kMessageTextId, text).click(zeqtui::AnswerOk);
    }

    TempDir dir_;
    fs::path release_ = dir_.path() / "release";
    fs::path kit_ = dir_.path() / "kit";
    fs::path product_ = dir_.path() / "my product";
    fs::path media_ = dir_.path() / "media kit";
};

TEST_F(DialogTest, OkOnAnUntouchedDialogClosesWithoutImporting)
{
    auto dialog = standAlone();
    ModalScript script;
    script.step(dlg::kImport, "untouched").click(ctl::kImportOk);
    EXPECT_EQ(dialog->DoModal(), 1);
    EXPECT_EQ(dialog->GetProductName(), "");
    // The dialog object still exists here, so the package's directory has to be absent when
    // DoModal returns, not just after the destructor.
    EXPECT_FALSE(fs::exists(release_ / "pkg" / "prd"));
}

TEST_F(DialogTest, TheNameFillsVolumeAndLabelAndTheInstallerFillsAnEmptyDeinstaller)
{
    auto dialog = standAlone();
    ModalScript script;
    script.step(dlg::kImport, "typing")
        .type(ctl::kProductName, "Prod")
        .expectText(ctl::kVolume, "Prod")
        .expectText(ctl::kLabel, "Prod")
        .type(ctl::kInstallProgram, "/opt/setup.sh")
        .call([](QDialog& d) {
            // The event is sent by hand, so the test does not depend on the window system moving
            // the focus. sendEvent delivers it before returning and does not take ownership, which
            // is why it can live on the stack.
            QFocusEvent leave(QEvent::FocusOut);
            QApplication::sendEvent(static_cast<CCorvanGANTDialog&>(d).itemAs<QLineEdit>(ctl::kInstallProgram), &leave);
        })
        .expectText(ctl::kDeinstallProgram, "/opt/setup.sh")
        .call([](QDialog& d) {
            auto& g = static_cast<CCorvanGANTDialog&>(d);
            g.ClearAllEditFields();
            EXPECT_EQ(g.itemAs<QLineEdit>(ctl::kVolume)->text(), "");
        })
        .click(ctl::kImportOk);  // cleared: nothing modified, so OK just closes
    EXPECT_EQ(dialog->DoModal(), 1);
}

TEST_F(DialogTest, ValidatePathsChecksInOrderAndCompletesProgramNames)
{
    const std::string p = product_.string();
    // A pipe exists but is neither a directory nor a regular file. It gets a different message
    // from the directory "sub", which is reported like a missing program.
    mkfifo((product_ / "pipe").c_str(), 0600);
    struct Case {
        std::string name, path, install, deinstall;
        QString message;  // empty: valid
        // Empty means not compared. Elsewhere the field must hold this text even if the check
        // failed: "nothere.sh" is refused, yet the field then shows the full path below the
        // product directory.
        std::string installAfter, deinstallAfter;
    };
    // Name, path, installer and deinstaller are checked in that order; "toolongnm" has 9
    // characters, one over the limit. In the row with "gone.sh" the installer is already completed
    // when the deinstaller is refused. In the last row "../my product/setup.sh" is joined to the
    // product path and reduced to its setup.sh, and the absolute deinstaller loses its "sub/.."
    // the same way. A deinstaller of blanks counts as none and stays as typed.
    const std::vector<Case> cases = {
        {"", p, "setup.sh", "", "Product Name required", "", ""},
        {"toolongnm", p, "setup.sh", "", "Please enter no more than 8 characters for Product Name", "", ""},
        {"prod", "  ", "setup.sh", "", "Product path required", "", ""},
        {"prod", "/", "setup.sh", "", "Invalid Product Path", "", ""},
        {"prod", p + "/", "setup.sh", "", "Invalid Product Path", "", ""},
        {"prod", "relative/dir", "setup.sh", "", "Invalid Product Path", "", ""},
        {"prod", p + "/missing", "setup.sh", "", "Invalid Product Path", "", ""},
        {"prod", p, " ", "", "Install Program Name required", "", ""},
        {"prod", p, "nothere.sh", "", "Install program does not exist", p + "/nothere.sh", ""},
        {"prod", p, "sub", "", "Install program does not exist", p + "/sub", ""},
        {"prod", p, "pipe", "", "Specified Install file does not exist", p + "/pipe", ""},
        {"prod", p, "setup.sh", "gone.sh", "Deinstall program does not exist", p + "/setup.sh", p + "/gone.sh"},
        {"prod", p, "setup.sh", "", "", p + "/setup.sh", ""},
        {"prod", "  " + p, "sub/setup.sh", "  ", "", p + "/sub/setup.sh", "  "},
        {"prod", p, "../my product/setup.sh", "/" + p.substr(1) + "/sub/../setup.sh", "", p + "/setup.sh",
         p + "/setup.sh"},
    };
    // One dialog serves the whole table. ValidatePaths rewrites the program fields, so each round
    // must set the four fields again.
    auto dialog = standAlone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "|" + c.path + "|" + c.install + "|" + c.deinstall);
        ModalScript script;
        if (!c.message.isEmpty()) {
            expectBox(script, c.message);
        }
        set(*dialog, ctl::kProductName, c.name);
        set(*dialog, ctl::kProductPath, c.path);
        set(*dialog, ctl::kInstallProgram, c.install);
        set(*dialog, ctl::kDeinstallProgram, c.deinstall);
        EXPECT_EQ(dialog->ValidatePaths(), c.message.isEmpty() ? 1 : 0);
        if (!c.installAfter.empty()) {
            EXPECT_EQ(get(*dialog, ctl::kInstallProgram), c.installAfter);
        }
        if (!c.deinstallAfter.empty()) {
            EXPECT_EQ(get(*dialog, ctl::kDeinstallProgram), c.deinstallAfter);
        }
    }
}

TEST_F(DialogTest, TheResponseFileChooserOffersEveryExistingFileNamed)
{
    const std::string a = (media_ / "setup.iss").string();
    const std::string b = (media_ / "other.iss").string();
    EXPECT_EQ(FindResponseFile("-s -x"), "");  // no path: no chooser
    // A path that does not exist is no candidate, and without candidates the result is empty and
    // no chooser opens.
    EXPECT_EQ(FindResponseFile("-f1/no/such.iss"), "");
    {
        ModalScript script;
        script.step(dlg::kResponseFile, "one candidate, accepted")
            .call([&](QDialog& d) {
                auto* list = static_cast<CResponseFileDialog&>(d).itemAs<QListWidget>(ctl::kCandidates);
                ASSERT_EQ(list->count(), 1);
                EXPECT_EQ(list->item(0)->text().toStdString(), a);
                list->setCurrentRow(0);
            })
            .click(ctl::kOk);
        // A single candidate still opens the chooser. The directory's name contains a blank and
        // the path is not quoted here, so cutting the parameters at blanks would not find it; the
        // "-f1" in front is not part of the path.
        EXPECT_EQ(FindResponseFile("-s -f1" + a), a);
    }
    {
        ModalScript script;
        script.step(dlg::kResponseFile, "two candidates, the second")
            .call([&](QDialog& d) {
                auto* list = static_cast<CResponseFileDialog&>(d).itemAs<QListWidget>(ctl::kCandidates);
                ASSERT_EQ(list->count(), 2);
                EXPECT_EQ(list->item(0)->text().toStdString(), a);
                list->setCurrentRow(1);
            })
            .click(ctl::kOk);
        // The steps are used up in order, one for each of the three calls below. Cancel and an OK
        // without a selection both give the empty result.
        script.step(dlg::kResponseFile, "cancelled").click(ctl::kCancel);
        script.step(dlg::kResponseFile, "nothing selected").click(ctl::kOk);
        // The first path is quoted and attached to its switch, the second stands unquoted between
        // "-log" and "-x". The list keeps the order in which they appear.
        const std::string parameters = "-f1\"" + a + "\" -log " + b + " -x";
        EXPECT_EQ(FindResponseFile(parameters), b);
        EXPECT_EQ(FindResponseFile(parameters), "");
        EXPECT_EQ(FindResponseFile(parameters), "");
    }
}

TEST_F(DialogTest, AnImportThroughTheDialogAndAFailedOneThatStaysOpen)
{
    auto dialog = standAlone();
    const std::string iss = (media_ / "setup.iss").string();
    ModalScript script;
    // The reference is kept because the dialog's step continues after the first refusal, so it
    // must stay valid while further steps are added to the script.
    auto& step = script.step(dlg::kImport, "fill in and OK")
                     .type(ctl::kProductName, " Prod ")
                     .type(ctl::kVersion, "2.1")
                     .type(ctl::kProductPath, QString::fromStdString(product_.string()))
                     .type(ctl::kInstallProgram, "setup.sh")
                     .type(ctl::kInstallParameters, "-s -f1" + QString::fromStdString(iss));
    // A version the catalogue refuses first: the dialog stays open.
    step.type(ctl::kVersion, "2 1").click(ctl::kImportOk);
    script.step(dlg::kResponseFile, "response file for the first attempt")
        .call([](QDialog& d) {
            static_cast<CResponseFileDialog&>(d).itemAs<QListWidget>(ctl::kCandidates)->setCurrentRow(0);
        })
        .click(ctl::kOk);
    expectBox(script, "Invalid Version Number");
    // The second OK belongs to the same modal run: the script types again.
    step.type(ctl::kVersion, "2.1").click(ctl::kImportOk);
    script.step(dlg::kResponseFile, "response file again")
        .call([](QDialog& d) {
            static_cast<CResponseFileDialog&>(d).itemAs<QListWidget>(ctl::kCandidates)->setCurrentRow(0);
        })
        .click(ctl::kOk);
    EXPECT_EQ(dialog->DoModal(), 1);
    // The name was typed as " Prod " and comes out without its blanks and in lower case.
    EXPECT_EQ(dialog->GetProductName(), "prod");

    // A new package object read from disk, so the checks see what was saved and not what the
    // dialog holds in memory. The installer typed as "setup.sh" is stored with its full path,
    // while the response file's path in the parameters is cut down to its name.
    CCorvanPackage package(release_.string(), "pkg", "LINUX");
    ASSERT_EQ(package.Restore(), 0);
    CCorvanProduct* product = package.GetProduct("prod");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->GetVersion(), "2.1");
    EXPECT_EQ(product->GetThirdPartyInstaller(), (product_ / "setup.sh").string());
    EXPECT_EQ(product->GetThirdPartyInsParameters(), "-s -f1setup.iss");
    EXPECT_TRUE(fs::exists(release_ / "pkg" / "prod" / "prod.zip"));
    EXPECT_TRUE(fs::exists(release_ / "pkg" / "prod" / "prod.ins"));
}

// The stand-alone entry's refusal (here an operating system it does not
// know) opens over its dialog, which is on the screen by then: a box over a
// hidden owner lands in a corner of the screen.
TEST_F(DialogTest, TheStandAloneRefusalBoxOpensOverItsDialog)
{
    QRect dialogFrame, boxFrame;
    bool ownerShown = false;
    QPixmap screen;
    ModalScript script;
    script.step(0, "the refusal")
        .expectText(zeqtui::kMessageTextId, "Improper OS specified")
        .call([&](QDialog& box) {
            // These values are copied while the box is open, since the dialog belongs to the entry
            // under test. If the assertion below fails, ownerShown stays false and the test fails
            // after the call.
            QWidget* owner = box.parentWidget() != nullptr ? box.parentWidget()->window() : nullptr;
            ASSERT_NE(owner, nullptr);
            ownerShown = owner->isVisible();
            dialogFrame = owner->frameGeometry();
            boxFrame = box.frameGeometry();
            // What the screen shows: the dialog, the box over it.
            screen = QPixmap(box.screen()->geometry().size());
            // A new pixmap has undefined contents, so it is filled before the two windows are
            // drawn. The dialog goes first, or it would cover the box.
            screen.fill(Qt::darkCyan);
            QPainter painter(&screen);
            painter.drawPixmap(owner->geometry().topLeft(), owner->grab());
            painter.drawPixmap(box.geometry().topLeft(), box.grab());
        })
        .click(zeqtui::AnswerOk);
    char name[16] = {};
    EXPECT_EQ(gantImportStandAlone((release_ / "pkg" / "pkg.prd").c_str(), "DOS", kit_.c_str(), name, sizeof name), 0);
    EXPECT_TRUE(ownerShown);
    EXPECT_TRUE(dialogFrame.contains(boxFrame.center())) << "box at " << boxFrame.x() << "," << boxFrame.y();
    // The distance is the sum of both offsets in pixels: 3 across and 4 down make 7 and pass, 4
    // and 4 make 8 and fail.
    EXPECT_LT((boxFrame.center() - dialogFrame.center()).manhattanLength(), 8);
    QLabel shot;
    shot.setPixmap(screen);
    shot.setFixedSize(screen.size());
    zeqtui::test::grabArtefact(shot, QStringLiteral("gant_standalone_refusal_over_dialog"));
    // The refusal must leave no package directory behind.
    EXPECT_FALSE(fs::exists(release_ / "pkg"));
}

}  // namespace
}  // namespace gant

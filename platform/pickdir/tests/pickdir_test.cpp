// The directory chooser: a scripted choice, a cancel, the start directory.
#include "pickdir.h"
#include "zeqtui_test.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

namespace {

TEST(PickDir, AnswersTheChosenDirectoryOrNothingOnCancel)
{
    QTemporaryDir dir;
    // The directory must exist, since QFileDialog in Directory mode does not accept a missing one.
    ASSERT_TRUE(QDir(dir.path()).mkpath("my product"));
    const QString chosen = dir.path() + "/my product";
    zeqtui::test::ModalScript script;
    // Steps are scripted beforehand because DoModal returns only once its dialog has ended; the
    // first answers picker, the second other.
    script.step(0, "choose").call([&](QDialog& d) {
        // The cast holds because DoModal runs the QFileDialog itself.
        auto& chooser = static_cast<QFileDialog&>(d);
        EXPECT_EQ(chooser.windowTitle(), "Product Directory");
        EXPECT_EQ(chooser.directory().absolutePath(), dir.path());
        EXPECT_TRUE(chooser.testOption(QFileDialog::ShowDirsOnly));
        chooser.selectFile(chosen);
        d.accept();  // QFileDialog::accept, through the public base
    });
    script.step(0, "cancel").call([](QDialog& d) { d.reject(); });

    CDirPickDialog picker("Product Directory", dir.path(), 1, nullptr);
    EXPECT_EQ(picker.DoModal(), 1);
    EXPECT_EQ(picker.GetPathname(), chosen);
    // A missing start directory is skipped, not reported; the chooser still opens and is then
    // cancelled.
    CDirPickDialog other("Product Directory", dir.path() + "/missing", 1, nullptr);
    EXPECT_EQ(other.DoModal(), 2);
    EXPECT_EQ(other.GetPathname(), "");
}

}  // namespace

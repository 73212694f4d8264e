// The directory chooser over a non-native QFileDialog.
#include "pickdir.h"

#include "zeqtui_modal.h"

#include <QDir>
#include <QFileDialog>

CDirPickDialog::CDirPickDialog(const QString& title, const QString& startDirectory, int flags, QWidget* parent)
    : dialog_(std::make_unique<QFileDialog>(parent, title))
{
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog_->setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode; flags other than 1 leave files visible.
    dialog_->setOption(QFileDialog::ShowDirsOnly, flags == 1);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    if (!startDirectory.isEmpty() && QDir(startDirectory).exists()) {
        dialog_->setDirectory(startDirectory);
    }
}

// Defined here, where QFileDialog is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
CDirPickDialog::~CDirPickDialog() = default;

int CDirPickDialog::DoModal()
{
    if (zeqtui::runModal(*dialog_) != QDialog::Accepted) {
        return 2;
    }
    const QStringList chosen = dialog_->selectedFiles();
    // Accepting without a selection counts as a cancel.
    if (chosen.isEmpty()) {
        return 2;
    }
    pathname_ = QDir(chosen.front()).absolutePath();
    return 1;
}

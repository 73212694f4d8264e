// PICKDIR, the directory chooser: CDirPickDialog asks the user for a
// directory in a modal chooser run through the dialog layer's runModal, so a
// test scripts it like any other modal dialog.
#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

class CDirPickDialog {
public:
    // A chooser captioned `title`, opening at `startDirectory` (the current
    // directory when empty or missing). `flags` 1: only directories are shown.
    CDirPickDialog(const QString& title, const QString& startDirectory, int flags, QWidget* parent);
    ~CDirPickDialog();
    CDirPickDialog(const CDirPickDialog&) = delete;
    CDirPickDialog& operator=(const CDirPickDialog&) = delete;

    // Shows the chooser; 1 (IDOK) when the user chose a directory, else 2.
    int DoModal();
    // The chosen directory's absolute path (empty before a choice).
    QString GetPathname() const { return pathname_; }
    // The chooser itself (a non-native QFileDialog), for tests.
    QFileDialog& chooser() { return *dialog_; }

private:
    std::unique_ptr<QFileDialog> dialog_;
    QString pathname_;
};

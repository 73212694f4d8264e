// The exported classes of libgant.so: the import dialog CCorvanGANTDialog. A catalogue
// manager that links the library uses these; the host program in platform/
// loads the library at run time and uses the C entries of gant_entries.h
// instead.
#pragma once

#include "zeqtui_window.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

#define GANT_EXPORT __attribute__((visibility("default")))

class CCorvanRelease;
class CCorvanPackage;
class CCorvanGANTImporter;

namespace gant {
class QtImportUi;
}

// The modal import dialog (template 10002): collects the product's name,
// version, volume, label, directory and installer commands, checks them and
// on OK runs the import.
class GANT_EXPORT CCorvanGANTDialog : public zeqtui::Dialog {
public:
    // Catalogue mode: imports into `package` of `release` (the caller's);
    // after a successful import calls `completion` instead of writing the
    // install kit.
    CCorvanGANTDialog(CCorvanRelease& release, CCorvanPackage& package, const std::string& kitDirectory,
                      void (*completion)(), QWidget* parent = nullptr);
    // Stand-alone mode: Initialize opens the release and package of the
    // product-definition path itself; the import writes the install kit.
    CCorvanGANTDialog(const std::string& prdPath, const std::string& osName, const std::string& kitDirectory,
                      QWidget* parent = nullptr);
    ~CCorvanGANTDialog() override;

    // Stand-alone mode: 1 when the release and package are open, else 0
    // after a message box (the dialog must not be shown then).
    int Initialize();
    // Runs the dialog: 1 (IDOK) after a successful import or OK with no field
    // changed, 2 (IDCANCEL) on Cancel.
    int DoModal();
    // The product name of the last OK that ran an import (trimmed, lower
    // case); empty when none did.
    QString GetProductName() const { return productName_; }
    // Empties fields 12001 to 12010 and clears the modified flag.
    void ClearAllEditFields();

    // The steps of OK (public for the tests).
    int ValidatePaths();
    void GetImportParam();
    CCorvanGANTImporter& importer() { return *importer_; }

protected:
    void doDataExchange(zeqtui::DataExchange& dx) override;
    void onOk() override;
    void onCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void OnFinish();
    void OnInstallBrowse();
    void OnDeinstallBrowse();
    void OnPathBrowse();
    void OnUpdateProductName();
    void OnKillfocusInstprog();

    std::unique_ptr<gant::QtImportUi> ui_;
    std::unique_ptr<CCorvanGANTImporter> importer_;
    QString productName_;
    QString dataName_;
    int modified_ = 0;
};

// The response-file chooser (template 10005) over candidate paths.
class CResponseFileDialog : public zeqtui::Dialog {
public:
    CResponseFileDialog(const std::vector<std::string>& candidates, QWidget* parent = nullptr);
    // The chosen text; empty when nothing was selected.
    const std::string& selected() const { return selected_; }

protected:
    void onInitDialog() override;
    void onOk() override;

private:
    const std::vector<std::string>& candidates_;
    std::string selected_;
};

namespace gant {
// The existing files named by absolute paths in installer parameters, offered
// in the chooser (even one); the chosen path, or empty (none, or Cancel).
std::string FindResponseFile(const std::string& parameters);
}  // namespace gant

// The exported classes of libgant.so: the import dialog CCorvanGANTDialog and
// the properties page CCorvanProp. A catalogue manager that links the library
// uses these; the host program in platform/ loads the library at run time and
// calls its C entries (src/gant_entries.cpp, listed in import/README.md)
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
class CCorvanProduct;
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
    // changed, 2 (IDCANCEL) on Cancel, kFailed on Cancel after an attempt to
    // import that failed (refused or undone) and was not tried again.
    int DoModal();
    static constexpr int kFailed = 3;
    // The product name of the last OK that ran an import (trimmed, lower
    // case); empty when none did.
    QString GetProductName() const { return productName_; }
    // Empties the product's fields and clears the modified flag.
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
    bool failed_ = false;  // the last OK's attempt failed
};

// The properties page "Third Party Properties" (template 10004) of a
// third-party product already in a package: edits its installer commands and
// on OK writes them into the product, brings the product's archive in line
// with where the programs now lie, writes the install kit again (the script
// generator, the file sizes) and saves the package. An OK that cannot be
// completed puts product, archive and kit back as they were (said in a box).
class GANT_EXPORT CCorvanProp : public zeqtui::Page {
public:
    // An empty page: shows nothing and changes nothing.
    explicit CCorvanProp(QWidget* parent = nullptr);
    // The page of product `productName` of `package` (the caller's);
    // `directory` is kept, unused.
    CCorvanProp(CCorvanPackage& package, const std::string& productName, const std::string& directory,
                QWidget* parent = nullptr);
    ~CCorvanProp() override;

    // Fills the fields with what the constructor read of the product
    // (gant::readProductCommands; done once by the constructor).
    bool OnInitDialog();
    // Applies the edits (nothing when no field changed).
    void onOk() override;
    // Whether a field changed since the page was filled.
    int modified() const { return modified_; }
    // Whether the last OK was refused or undone.
    bool failed() const { return failed_; }

    // The steps of OK (public for the tests).
    int ValidatePaths();
    int SetTPParameters();
    void CheckPathsBefore();
    void CheckPathsAfter();
    void ResolvePathDiffers();
    void DeleteFromZipFile();
    int ZipDirectory(const std::string& directory, int add);

    int oldInstallerOutside = 0, oldDeinstallerOutside = 0;
    int newInstallerOutside = 0, newDeinstallerOutside = 0;

private:
    void connectHandlers();
    void OnInstallBrowse();
    void OnDeinstallBrowse();
    // Puts back the product's installer texts and file objects as they were
    // before SetTPParameters began.
    struct Saved;
    static Saved snapshot(CCorvanProduct& product);
    void restore(CCorvanProduct& product, const Saved& saved);
    // The kit from the product in memory, its sizes, and the package saved;
    // false after a message.
    bool rewriteKit();

    std::unique_ptr<gant::QtImportUi> ui_;
    CCorvanPackage* package_ = nullptr;
    std::string productName_;
    std::string productPath_;
    std::string oldInstaller_, oldDeinstaller_;
    std::string newInstaller_, newDeinstaller_;
    std::string productDirectory_;
    std::string directory_;
    std::string shownInsParameters_, shownDeinsParameters_;
    QString installProgram_, installParameters_, deinstallProgram_, deinstallParameters_;
    int modified_ = 0;
    int zipFailures_ = 0;  // archiver runs of this OK that failed
    bool failed_ = false;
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

// The import steps: CCorvanGANTImporter registers a third-party product in a
// catalogue package (the product, its installer commands and file objects),
// copies the response file and the unzip program into the product's
// directory, packs the product's files into its archive, writes the install
// kit, records the file sizes and saves the package. A failure after the
// product's directory was made undoes everything the import wrote, so that
// the dialog can stay open for another attempt.
//
// The steps talk to the user only through ImportUi: message boxes, and the
// archiver run with its progress (the dialog's; the tests' records them).
// Paths are POSIX paths compared exactly after normalisation; nothing changes
// the process's current directory.
#pragma once

#include "gant_archiver.h"
#include "gant_strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCorvanRelease;
class CCorvanPackage;
class CCorvanProduct;
namespace catlib {
class NewPackage;
}

namespace gant {

// What the steps need of their user interface.
class ImportUi {
public:
    virtual ~ImportUi() = default;
    // Shows a message box and waits for it to be closed.
    virtual void message(const Message& message) = 0;
    // Runs the archiver on `words` (gant_archiver.h) while showing progress.
    virtual ArchiverResult archive(const std::vector<std::string>& words) = 0;
};

// The message that reports an archiver result that is not success.
Message archiverMessage(const ArchiverResult& result);
// The message that reports a catalogue code.
Message catalogueMessage(int code);

// What the properties page shows of a product of a package: the tree it was
// imported from, its programs with their parameters, and the product's
// directory in the package, which holds its archive and the copy of the
// response file that the install parameters name by its full path.
struct ProductCommands {
    std::string productPath;
    std::string installer;
    std::string installParameters;
    std::string deinstaller;
    std::string deinstallParameters;
    std::string productDirectory;
};
// Nothing when `package` has no product of that name.
std::optional<ProductCommands> readProductCommands(CCorvanPackage& package, const std::string& productName);

// Sets each named file object of `product` to the size of its file in the
// product's directory (a file that is not there keeps its size) and answers
// their total.
std::uint64_t measureFiles(CCorvanProduct& product);

}  // namespace gant

// How the last Import or WriteKitOf ended: not run, the product kept, a
// failure undone, or a cancel (the user's, or a signal's) undone.
enum class ImportOutcome { None, Imported, Failed, Cancelled };

// The import state and its steps (see the file comment).
class CCorvanGANTImporter {
public:
    // Catalogue mode: imports into `package` of `release` (both the caller's);
    // calls `completion` after a successful import instead of writing the
    // install kit.
    CCorvanGANTImporter(gant::ImportUi& ui, CCorvanRelease& release, CCorvanPackage& package, std::string kitDirectory,
                        std::function<void()> completion);
    // Stand-alone mode: Initialize opens the release and package of the
    // product-definition path `<release>/<package>/<file>` itself, and the
    // import writes the install kit.
    CCorvanGANTImporter(gant::ImportUi& ui, std::string prdPath, std::string osName, std::string kitDirectory);
    ~CCorvanGANTImporter();
    CCorvanGANTImporter(const CCorvanGANTImporter&) = delete;
    CCorvanGANTImporter& operator=(const CCorvanGANTImporter&) = delete;

    // Stand-alone mode: opens the release and package; 1, or 0 after a message.
    int Initialize();
    // 1 when the product is in the package (stand-alone mode: and its file
    // saved; catalogue mode: in memory, the kit and the save are
    // WriteKitOf's); else 0 after a message, with everything the attempt
    // wrote undone and the package file as it was. A product the package
    // lists whose files are missing is replaced; the remains of an import
    // a kill ended (a directory of plain files the package does not list)
    // are removed first. interruptImport (gant_run.h) stops it between steps.
    int Import();

    // Catalogue mode, after the completion call: the catalogue manager's
    // part, writing the install kit of the imported product `name` as a
    // stand-alone import writes it (the script generator, the kit's files,
    // the file sizes) and saving the package. 1, or 0 after a message with
    // the whole import undone (its directory removed, the product taken out
    // of the package in memory; the package file never listed it).
    int WriteKitOf(const std::string& name);
    ImportOutcome Outcome() const { return outcome_; }

    // The steps of Import (public for the tests; each 1 or 0).
    void CheckPaths();
    int RegisterProduct();
    int CopyResponseFile();
    int CopyUnzip();
    int ZipProduct();
    int WriteInstallKit();
    int UpdateFileSizes();
    // 1, or 0 after a message naming the directory that stays.
    int RemoveProductDirectory();

    // The fields that the dialog fills (GetImportParam).
    std::string productName;
    std::string version, volume, label;
    std::string productPath;
    std::string installProgram;
    std::string installParameters;
    std::string responseFile;
    std::string deinstallProgram, deinstallParameters;

    int installerOutside = 0;
    int deinstallerOutside = 0;

    const std::string& ProductDirectory() const { return productDirectory_; }
    CCorvanPackage* Package() const { return package_; }
    int Mode() const { return mode_; }

private:
    void say(int id, std::vector<std::string> args = {}, gant::Icon icon = gant::Icon::None);
    // False after a message when the product path and the release lie one
    // inside the other (the archive would take in the catalogue's files).
    bool productPathApart();
    bool sayCode(int code);
    // Removes the product's directory and takes the product out of the
    // package in memory; false when the directory stays (said).
    bool undo();
    // undo, then the message the failed step left for after it, and for a
    // cancel that the import was undone; 0.
    int undone();
    // Whether interruptImport was called (the outcome becomes Cancelled).
    bool stopped();
    // The first file the product lists that is not in its directory, or "".
    static std::string missingFileOf(CCorvanProduct& product);
    // Removes the product directory `directory` left by an import a kill
    // ended; false after a message when it cannot.
    bool removeRemains(const std::string& directory);
    std::string packageDirectory() const;

    gant::ImportUi& ui_;
    CCorvanRelease* release_ = nullptr;
    CCorvanPackage* package_ = nullptr;
    std::function<void()> completion_;
    std::string productDirectory_;
    std::string kitDirectory_;
    std::string prdPath_;
    std::string osName_;
    int mode_ = 0;
    std::unique_ptr<CCorvanRelease> ownedRelease_;
    // The package Initialize added, undone at the end unless a product was
    // imported into it (ended before the release it belongs to).
    std::unique_ptr<catlib::NewPackage> newPackage_;
    ImportOutcome outcome_ = ImportOutcome::None;
    std::optional<gant::Message> pending_;
};

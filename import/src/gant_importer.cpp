// The import steps against the package catalogue (CATLIB) and the script
// generator (SCRIBA).
#include "gant_importer.h"

#include "catlib.h"
#include "gant_paths.h"
#include "gant_run.h"
#include "scriba.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace gant {

// The code selects one of three readings: the thread failure, shown with its system error number;
// a value above 100, which is itself the id of the message to show; and anything else, which is a
// libzip error code such as ZIP_ER_NOENT (9), put into words by libzip.
Message archiverMessage(const ArchiverResult& result)
{
    if (result.code == kArchiverThreadFailed) {
        return Message{kStrArchiverThread, {std::to_string(result.sysError)}, Icon::Stop};
    }
    if (result.code > 100) {
        return Message{result.code, {result.subject}, Icon::Stop};
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, result.code, result.sysError);
    // Copied into a string before zip_error_fini, which releases the text that zip_error_strerror
    // points to.
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Message{kStrArchiverText, {text, result.subject}, Icon::Stop};
}

Message catalogueMessage(int code)
{
    return Message{kStrCatalogueText, {CCorvanRelease::GetErrorText(code)}, Icon::None};
}

std::optional<ProductCommands> readProductCommands(CCorvanPackage& package, const std::string& productName)
{
    CCorvanProduct* product = package.GetProduct(productName);
    // A product the package does not list gives nullopt, which differs from a listed product whose
    // commands are empty.
    if (product == nullptr) {
        return std::nullopt;
    }
    ProductCommands c;
    c.productPath = product->GetThirdPartyProductPath();
    c.installer = product->GetThirdPartyInstaller();
    c.deinstaller = product->GetThirdPartyDeinstaller();
    c.deinstallParameters = product->GetThirdPartyDeinsParameters();
    c.productDirectory = directoryPart(product->FormMapFileName());
    // The stored parameters name the response file alone: the page shows
    // its copy in the product's directory.
    c.installParameters = product->GetThirdPartyInsParameters();
    const std::string& response = product->GetThirdPartyResponseName();
    if (!response.empty()) {
        // The reverse of the replacement in RegisterProduct. With the directory "/rel/pkg/acme"
        // and the response name "setup.rsp", "-r setup.rsp" becomes "-r /rel/pkg/acme/setup.rsp".
        // Only the first occurrence is replaced, and parameters without the name stay as they are.
        const std::size_t at = c.installParameters.find(response);
        if (at != std::string::npos) {
            c.installParameters.replace(at, response.size(), c.productDirectory + "/" + response);
        }
    }
    return c;
}

// Adds up the product's files on disk and stores each size in its file object on the way. A file
// that is missing or not a plain file adds nothing and keeps the size it had, so the files must be
// in place before the call.
std::uint64_t measureFiles(CCorvanProduct& product)
{
    const std::string directory = directoryPart(product.FormMapFileName());
    std::uint64_t total = 0;
    for (int i = 0; i < product.GetFilesCount(); ++i) {
        CCorvanFile* file = product.GetFileObject(i);
        // The first entry RegisterProduct adds has an empty name and only a destination, so there
        // is no file to measure.
        if (file->GetFileName().empty()) {
            continue;
        }
        struct stat st { };
        const std::string path = directory + "/" + file->GetFileName();
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            file->SetFileSize(static_cast<std::uint64_t>(st.st_size));
            total += static_cast<std::uint64_t>(st.st_size);
        }
    }
    return total;
}

namespace {

// The operating-system names a stand-alone import accepts.
bool properOs(const std::string& os)
{
    // The comparison is exact, including case: "LINUX" is accepted, "Linux" is not.
    static const char* const names[] = {"WIN", "OS2", "WIN_NT", "WIN_95", "NETWARE", "MAC", "POWERMAC", "LINUX"};
    for (const char* name : names) {
        if (os == name) {
            return true;
        }
    }
    return false;
}

// The name check made before anything exists on disk: 1 to 8 characters, no
// "/", no leading ".", and the catalogue's own rule.
bool safeProductName(const std::string& name)
{
    // The name becomes a directory under the package's directory that may later be removed with
    // all its contents. An empty name would mean the package's directory itself and ".." the one
    // above it, so both must be stopped here. The size counts bytes: five accented letters of two
    // bytes each make 10 and are refused.
    return !name.empty() && name.size() <= 8 && name.find('/') == std::string::npos && name[0] != '.' &&
        CCorvanProduct::ValidProductName(name) == 0;
}

// One entry of the product's file list: the file's name in the product's directory and the place
// it is installed to, beginning with a placeholder such as "%INSTALLER_HOME%/".
struct FileObject {
    std::string name;
    std::string destination;
};

}  // namespace

}  // namespace gant

using namespace gant;

// Catalogue mode (mode_ 0): release and package are the caller's and must outlive the importer.
// The directory is two levels above the package file, so ".../pkg/prd/x.prd" gives ".../pkg".
CCorvanGANTImporter::CCorvanGANTImporter(ImportUi& ui, CCorvanRelease& release, CCorvanPackage& package,
                                         std::string kitDirectory, std::function<void()> completion)
    : ui_(ui), release_(&release), package_(&package), completion_(std::move(completion)),
      productDirectory_(gant::directoryPart(gant::directoryPart(package.FormPRDName()))),
      kitDirectory_(std::move(kitDirectory)), mode_(0)
{ }

// Stand-alone mode (mode_ 1): only the paths are kept here, and Initialize opens the release and
// package they lead to.
CCorvanGANTImporter::CCorvanGANTImporter(ImportUi& ui, std::string prdPath, std::string osName,
                                         std::string kitDirectory)
    : ui_(ui), kitDirectory_(std::move(kitDirectory)), prdPath_(std::move(prdPath)), osName_(std::move(osName)),
      mode_(1)
{ }

CCorvanGANTImporter::~CCorvanGANTImporter() = default;

void CCorvanGANTImporter::say(int id, std::vector<std::string> args, Icon icon)
{
    ui_.message(Message{id, std::move(args), icon});
}

// Answers true when the code is a refusal, which it has then shown. Callers can therefore write
// `if (sayCode(...))` around a catalogue call and leave without a further message.
bool CCorvanGANTImporter::sayCode(int code)
{
    if (code == 0) {
        return false;
    }
    ui_.message(catalogueMessage(code));
    return true;
}

std::string CCorvanGANTImporter::packageDirectory() const
{
    // Worked out from the package each time, because productDirectory_ changes its meaning during
    // an import: first the package's directory, then the product's.
    return gant::directoryPart(gant::directoryPart(package_->FormPRDName()));
}

int CCorvanGANTImporter::Initialize()
{
    if (!properOs(osName_)) {
        say(kStrImproperOs);
        mode_ = 0;
        return 0;
    }
    // The path leads to the directory below the package's: "/rel/pkg/prd" gives the package
    // directory "/rel/pkg", the release directory "/rel" and the package name "pkg". A path with
    // too few levels leaves no package name and is refused.
    const std::string prd = normalPath(prdPath_);
    const std::string packageDir = prd.empty() ? std::string() : gant::directoryPart(prd);
    if (packageDir.empty() || packageDir == "/") {
        say(kStrPrdPathDepth);
        mode_ = 0;
        return 0;
    }
    const std::string releaseDir = gant::directoryPart(packageDir);
    std::error_code error;
    if (!std::filesystem::is_directory(releaseDir, error)) {
        say(kStrPrdPathMissing);
        mode_ = 0;
        return 0;
    }
    productDirectory_ = packageDir;
    // For a release directly under the root, "/" is replaced by an empty string, which gives
    // "/gant.rel" and not "//gant.rel".
    ownedRelease_ = std::make_unique<CCorvanRelease>((releaseDir == "/" ? std::string() : releaseDir) + "/gant.rel");
    release_ = ownedRelease_.get();
    const int restored = release_->Restore();
    // A release file that does not exist yet is no error: the import goes on with an empty
    // release. Any other code ends it.
    if (restored != 0 && restored != catlib::kNoReleaseFile) {
        sayCode(restored);
        return 0;
    }
    const std::string packageName = gant::lastPathComponent(packageDir);
    if (sayCode(CCorvanPackage::ValidPackageName(packageName))) {
        return 0;
    }
    // An unknown package is added for this import. newPackage_ is held as a member because Import
    // calls Keep on it only once the product is complete.
    if (release_->FindPackage(packageName) == -1) {
        newPackage_ = std::make_unique<catlib::NewPackage>(*release_);
        if (sayCode(newPackage_->Add(packageName, osName_))) {
            return 0;
        }
    }
    package_ = release_->GetPackage(packageName);
    if (package_ == nullptr) {
        return 0;
    }
    if (sayCode(package_->Restore())) {
        // Import tests this pointer first, so a package that could not be read cannot be imported
        // into.
        package_ = nullptr;
        return 0;
    }
    return 1;
}

// The order of the steps keeps the package file the record of what is
// complete: the product's directory is filled first (its files, the
// archive, the kit) and the package file, replaced whole, lists the product
// last. An import stopped at any point (a failure, a cancel, a signal, a
// kill) leaves the package file as it was; what it left on disk is removed
// by its own undo or, after a kill, by the next import of the name.
int CCorvanGANTImporter::Import()
{
    // Failure is assumed from the start, so each early return below already reports it. Only an
    // interruption, a cancelled archiver run or the successful end changes the value.
    outcome_ = ImportOutcome::Failed;
    pending_.reset();
    if (package_ == nullptr) {
        return 0;
    }
    if (!safeProductName(productName)) {
        say(kStrInvalidProductName);
        return 0;
    }
    // A name that is already listed is refused only if all its files are present; with one
    // missing, the old entry is replaced further down.
    CCorvanProduct* listed = package_->GetProduct(productName);
    const std::string missing = listed != nullptr ? missingFileOf(*listed) : std::string();
    if (listed != nullptr && missing.empty()) {
        say(kStrProductExists, {productName});
        return 0;
    }
    // Tested before the old entry and its remains are removed, so that a refused path costs
    // nothing.
    if (!productPathApart()) {
        return 0;
    }
    // productDirectory_ has to be the package's directory here: "/rel/pkg" and "acme" give
    // "/rel/pkg/acme". RemoveProductDirectory sets it back after a failure, so a second attempt
    // from the open dialog starts from the right place.
    const std::string directory = productDirectory_ + "/" + productName;
    if (listed != nullptr) {
        // Listed with files missing: the remains of an import that a kill
        // ended before this order of steps, or files removed since. The new
        // import replaces it (the package file still lists the old one
        // until the new one is complete).
        say(kStrProductFilesMissing, {productName, missing}, Icon::Information);
        package_->DeleteProduct(listed, 1, 0);
    }
    if (!removeRemains(directory)) {
        return 0;
    }
    // Sets the two outside flags that ZipProduct reads later.
    CheckPaths();
    // mkdir also fails when the directory exists, so one that removeRemains chose to leave alone
    // ends the import here with nothing in it touched.
    if (::mkdir(directory.c_str(), 0755) != 0) {
        say(kStrCannotCreateProductDirectory);
        return 0;
    }
    productDirectory_ = directory;
    if (stopped() || RegisterProduct() == 0) {
        // The product may be gone already, as RegisterProduct takes it out itself when it refuses
        // a value, or may not have been added yet if the import was stopped first.
        if (CCorvanProduct* product = package_->GetProduct(productName)) {
            package_->DeleteProduct(product, 1, 0);
        }
        RemoveProductDirectory();
        return 0;
    }
    // The conditions run from left to right and the first failure skips the rest. stopped() stands
    // between the steps, so an interruption takes effect after the step in progress; a new step
    // needs its own call beside it.
    if (stopped() || (!responseFile.empty() && CopyResponseFile() == 0) || stopped() || CopyUnzip() == 0 || stopped() ||
        ZipProduct() == 0 || stopped()) {
        return undone();
    }
    // In catalogue mode the kit is left out here: the host has it written by WriteKitOf after the
    // completion call.
    if (mode_ == 1 && (WriteInstallKit() == 0 || stopped() || UpdateFileSizes() == 0)) {
        return undone();
    }
    if (newPackage_) {
        newPackage_->Keep();
    }
    outcome_ = ImportOutcome::Imported;
    if (mode_ == 0 && completion_) {
        completion_();
    }
    return 1;
}

// Runs on an importer that need not have done the import itself, so it first sets the name,
// directory and system that the two steps read. A failure undoes the whole product, not only the
// kit.
int CCorvanGANTImporter::WriteKitOf(const std::string& name)
{
    outcome_ = ImportOutcome::Failed;
    pending_.reset();
    if (package_ == nullptr || package_->GetProduct(name) == nullptr) {
        return 0;
    }
    productName = name;
    productDirectory_ = packageDirectory() + "/" + name;
    osName_ = package_->GetProperOS();
    if (stopped() || WriteInstallKit() == 0 || stopped() || UpdateFileSizes() == 0) {
        return undone();
    }
    outcome_ = ImportOutcome::Imported;
    return 1;
}

// More than a query: it also records the outcome as cancelled, from which undone() chooses its
// message.
bool CCorvanGANTImporter::stopped()
{
    if (!importInterrupted()) {
        return false;
    }
    outcome_ = ImportOutcome::Cancelled;
    return true;
}

int CCorvanGANTImporter::undone()
{
    // The removal comes before any message, and its result decides the last one: "undone" is said
    // only if the directory is really gone, since RemoveProductDirectory has otherwise shown its
    // own error. The answer is always 0, so that callers can return it directly.
    const bool removed = undo();
    if (pending_) {
        ui_.message(*pending_);
        pending_.reset();
    }
    if (outcome_ == ImportOutcome::Cancelled && removed) {
        say(kStrImportUndone, {}, Icon::Information);
    }
    return 0;
}

// Answers the full path of the first listed file that is not on disk as a plain file, or an empty
// string when all are there. lstat does not follow links, so a link in a file's place counts as
// missing.
std::string CCorvanGANTImporter::missingFileOf(CCorvanProduct& product)
{
    const std::string directory = gant::directoryPart(product.FormMapFileName());
    for (int i = 0; i < product.GetFilesCount(); ++i) {
        const std::string& name = product.GetFileObject(i)->GetFileName();
        struct stat st { };
        if (!name.empty() && (lstat((directory + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
            return directory + "/" + name;
        }
    }
    return {};
}

// True means that the import may go on, not that the directory was removed: it is also the answer
// when there was nothing to remove or the contents were left alone. False is kept for a removal
// that failed.
bool CCorvanGANTImporter::removeRemains(const std::string& directory)
{
    // Only what an import writes: plain files in a directory that is not the
    // package's own "prd" directory. Anything else stays, and the directory
    // cannot be made.
    std::error_code error;
    if (directory == gant::directoryPart(package_->FormPRDName()) ||
        !std::filesystem::is_directory(std::filesystem::symlink_status(directory, error))) {
        return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        // is_regular_file follows links, so a link to a plain file needs the second test. A single
        // entry of another kind, such as a subdirectory, is enough to keep the whole directory.
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) {
            return true;
        }
    }
    std::filesystem::remove_all(directory, error);
    if (error) {
        say(kStrCannotRemoveProductDirectory, {directory}, Icon::Stop);
        return false;
    }
    return true;
}

bool CCorvanGANTImporter::productPathApart()
{
    // Compared as the system finds them (links followed), so that no other
    // spelling of the same place slips through.
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist, resolving the links in
    // the part that does.
    const std::string product = std::filesystem::weakly_canonical(normalPath(productPath), error).string();
    const std::string release = std::filesystem::weakly_canonical(release_->ReleaseDirectory(), error).string();
    // Both directions matter. With the release at "/data/rel", the product path "/data/rel/app" is
    // refused and so is "/data", where the archiver would read the directory it is writing its
    // archive into.
    if (product == release || startsWithDirectory(product, release) || startsWithDirectory(release, product)) {
        say(kStrProductPathHoldsRelease, {productPath, release_->ReleaseDirectory()}, Icon::Stop);
        return false;
    }
    return true;
}

bool CCorvanGANTImporter::undo()
{
    // The package file never listed the product: what the import wrote is
    // removed (freeing its space) and the product leaves the package in
    // memory; nothing needs saving.
    if (CCorvanProduct* product = package_->GetProduct(productName)) {
        package_->DeleteProduct(product, 1, 0);
    }
    return RemoveProductDirectory() == 1;
}

void CCorvanGANTImporter::CheckPaths()
{
    const std::string base = normalPath(productPath);
    const std::string installer = normalPath(installProgram);
    // A program outside the product path is not reached by archiving that path, so ZipProduct has
    // to add its directory in a run of its own.
    if (!startsWithDirectory(installer, base)) {
        installerOutside = 1;
    }
    const std::string deinstaller = normalPath(deinstallProgram);
    if (!deinstallProgram.empty() && !startsWithDirectory(deinstaller, base)) {
        deinstallerOutside = 1;
        // With the product in "/opt/acme", the installer "/media/kit/install" and the deinstaller
        // "/media/kit/remove" are both outside but share a directory. The installer's run already
        // adds it, so the flag is taken back to avoid adding it twice.
        if (gant::directoryPart(installer) == gant::directoryPart(deinstaller)) {
            deinstallerOutside = 0;
        }
    }
}

// Builds the product's entry in the package in memory only; saving is left to UpdateFileSizes.
// Once AddProduct has succeeded, every refusal has to leave through `fail`, which takes the
// half-filled product out again.
int CCorvanGANTImporter::RegisterProduct()
{
    if (CCorvanProduct::ValidProductName(productName) != 0) {
        say(kStrInvalidProductName);
        return 0;
    }
    // A refusal is shown with the catalogue's text like every other step's:
    // an import that stops is never silent.
    if (sayCode(package_->AddProduct(productName))) {
        return 0;
    }
    CCorvanProduct* product = package_->GetProduct(productName);
    auto fail = [&] {
        package_->DeleteProduct(product, 1, 0);
        return 0;
    };
    if (product->ValidVersion(version) != 0) {
        say(kStrInvalidVersion);
        return fail();
    }
    if (product->ValidVolume(volume) != 0) {
        say(kStrInvalidVolume);
        return fail();
    }
    if (product->ValidLabel(label) != 0) {
        say(kStrInvalidLabel);
        return fail();
    }
    std::string responseName;
    if (!responseFile.empty()) {
        responseName = gant::lastPathComponent(responseFile);
    }
    const bool withResponse = !installParameters.empty() && !responseFile.empty();
    std::string parameters = installParameters;
    if (withResponse) {
        // The product stores the bare name, as the file is copied into its directory: for
        // "/home/user/setup.rsp", "-r /home/user/setup.rsp" becomes "-r setup.rsp".
        // readProductCommands puts a path back for display.
        const std::size_t at = parameters.find(responseFile);
        if (at != std::string::npos) {
            parameters.replace(at, responseFile.size(), responseName);
        }
    }
    // Kept as a table so that the setters run in order and the first nonzero code stops them with
    // one shared error path. The size is 0 for now, because the files do not exist yet;
    // UpdateFileSizes sets the real one.
    const std::function<int()> setters[] = {
        [&] { return product->SetProductNumber(999); },
        [&] { return product->SetParent(package_->GetProperOS()); },
        [&] { return product->SetVersion(version); },
        [&] { return product->SetLabel(label); },
        [&] { return product->SetLocation("../" + productName); },
        [&] { return product->SetSize(0); },
        [&] { return product->SetVisible(1); },
        [&] { return product->SetSelected(0); },
        [&] { return product->SetOpen(1); },
        [&] { return product->SetDescription("PRD entry for third party product"); },
        [&] { return product->SetVolume(volume); },
        [&] { return product->SetThirdPartyProductPath(productPath); },
        [&] { return product->SetThirdPartyInstaller(installProgram); },
        [&] { return withResponse ? product->SetThirdPartyResponseName(responseName) : 0; },
        [&] { return product->SetThirdPartyInsParameters(parameters); },
        [&] { return product->SetThirdPartyDeinstaller(deinstallProgram); },
        [&] { return product->SetThirdPartyDeinsParameters(deinstallParameters); },
        [&] { return product->SetThirdParty(1); },
    };
    for (const auto& setter : setters) {
        if (sayCode(setter())) {
            return fail();
        }
    }
    installParameters = parameters;

    const std::string corvanHome = "%CORVAN_HOME%/";
    const std::string installerHome = "%INSTALLER_HOME%/";
    // The files are listed before they are written. Each name must be in the product's directory
    // when the import is complete, or missingFileOf will take the product for an unfinished one
    // and the next import of that name will replace it.
    std::vector<FileObject> files = {
        {"", corvanHome + productName},        {"unzip.exe", installerHome},
        {productName + ".vrf", installerHome}, {"recdirdl.vrf", installerHome},
        {productName + ".map", installerHome}, {productName + ".ins", installerHome},
        {productName + ".dei", installerHome}, {productName + ".zip", corvanHome + productName + "/"},
    };
    if (!responseFile.empty()) {
        files.push_back({responseName, corvanHome + productName + "/"});
    }
    files.push_back({"nls.pkx", installerHome});
    files.push_back({"chkvars.pkx", installerHome});
    files.push_back({"insvars.pkx", installerHome});
    for (const FileObject& file : files) {
        if (sayCode(product->AddFileObject(file.name, file.destination, 0))) {
            return fail();
        }
    }
    return 1;
}

int CCorvanGANTImporter::CopyResponseFile()
{
    // The copy keeps the bare name that RegisterProduct stored in the parameters and the file
    // list.
    if (!copyFile(responseFile, productDirectory_ + "/" + gant::lastPathComponent(responseFile), false)) {
        say(kStrCannotCopyResponseFile, {}, Icon::Stop);
        return 0;
    }
    return 1;
}

int CCorvanGANTImporter::CopyUnzip()
{
    if (!copyFile(kitDirectory_ + "/unzip.exe", productDirectory_ + "/unzip.exe", true)) {
        say(kStrNoUnzip, {}, Icon::Stop);
        return 0;
    }
    return 1;
}

int CCorvanGANTImporter::ZipProduct()
{
    const std::string archive = productDirectory_ + "/" + productName + ".zip";
    // All runs write to the same archive: the product path first, with "-r", then up to two
    // outside directories without it. For "acme" the archive is "acme.zip" in the product's own
    // directory.
    std::vector<std::vector<std::string>> runs = {{"-r", archive, productPath}};
    if (installerOutside == 1) {
        runs.push_back({archive, gant::directoryPart(normalPath(installProgram))});
    }
    if (deinstallerOutside == 1) {
        runs.push_back({archive, gant::directoryPart(normalPath(deinstallProgram))});
    }
    std::string leftOut;
    for (const auto& words : runs) {
        const ArchiverResult result = ui_.archive(words);
        if (!result.ok()) {
            // Said after the undo (Import), which frees the space first.
            pending_ = archiverMessage(result);
            // Recorded so that undone() follows the archiver's message with the one saying that
            // the import was undone.
            if (result.code == kArchiverCancelled) {
                outcome_ = ImportOutcome::Cancelled;
            }
            return 0;
        }
        for (const std::string& link : result.linkedDirectories) {
            // Collected over all runs, one directory per line, so that the user gets a single box
            // after the last run.
            leftOut += (leftOut.empty() ? "" : "\n") + link;
        }
    }
    if (!leftOut.empty()) {
        say(kStrLinkedDirectoriesLeftOut, {leftOut}, Icon::Information);
    }
    return 1;
}

int CCorvanGANTImporter::WriteInstallKit()
{
    // Not tested for null: both callers come here only with the product in the package.
    CCorvanProduct* product = package_->GetProduct(productName);
    // From the package in memory: its file does not list the product yet.
    CCorvanScript script(package_->FormPRDName(), product->FormMapFileName(), osName_, 1);
    if (sayCode(script.GenerateScript(*package_))) {
        return 0;
    }
    // Each file has its own message, so the box tells which one could not be copied. The names
    // also stand in RegisterProduct's file list and must be kept the same in both.
    const std::pair<const char*, int> kit[] = {
        {"chkvars.pkx", kStrCannotCopyChkvars},
        {"nls.pkx", kStrCannotCopyNls},
        {"insvars.pkx", kStrCannotCopyInsvars},
        {"recdirdl.vrf", kStrCannotCopyRecdirdl},
    };
    for (const auto& [file, text] : kit) {
        if (!copyFile(kitDirectory_ + "/" + file, productDirectory_ + "/" + file, true)) {
            say(text);
            return 0;
        }
    }
    return 1;
}

int CCorvanGANTImporter::UpdateFileSizes()
{
    CCorvanProduct* product = package_->GetProduct(productName);
    // Measured after WriteInstallKit, so that the kit's files are counted as well.
    const std::uint64_t total = measureFiles(*product);
    // The save is the import's last step: the package file lists the
    // product from here on.
    if (sayCode(product->SetSize(total)) || stopped() || sayCode(product->Save())) {
        return 0;
    }
    return 1;
}

int CCorvanGANTImporter::RemoveProductDirectory()
{
    // Taken from the package and not from productDirectory_, which may already point to the
    // product. productName must not be empty, or the path would be the package's own directory.
    const std::string packageDir = packageDirectory();
    const std::string directory = packageDir + "/" + productName;
    productDirectory_ = packageDir;
    std::error_code error;
    // A directory that does not exist is no error for remove_all, so calling this before anything
    // was written also answers 1.
    std::filesystem::remove_all(directory, error);
    if (error) {
        say(kStrCannotRemoveProductDirectory, {directory}, Icon::Stop);
        return 0;
    }
    return 1;
}

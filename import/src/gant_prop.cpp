// The properties page of a third-party product: its installer commands, the
// response file they name, and the archive kept in line with where the
// programs lie.
#include "catlib.h"
#include "gant.h"
#include "gant_ids.h"
#include "gant_importer.h"
#include "gant_kept.h"
#include "gant_paths.h"
#include "gant_ui.h"
#include "scriba.h"
#include "zeqtui_catalogue.h"

#include <QLabel>
#include <QLineEdit>

namespace {

namespace ctl = gant::ctl;

// Shows a product's stored commands and, on OK, carries changed ones into the product, its archive
// and its install kit as one edit. onOk drives it: validate, snapshot the product, keep the files,
// store the commands, bring the archive in line, rewrite the kit and save the package. Product and
// kept files are put back if the archive or kit step fails. The old and new program paths, with
// their outside flags, are the state shared by the steps that decide which directories enter or
// leave the archive.
constexpr int kProgramFields[] = {ctl::kInstallProgram, ctl::kInstallParameters, ctl::kDeinstallProgram,
                                  ctl::kDeinstallParameters};

std::string text(const QString& value)
{
    return value.trimmed().toStdString();
}

// Whether `program` lies outside `base` (both normalised).
bool outside(const std::string& program, const std::string& base)
{
    // Normalising first means that "/opt/acme/../x/setup" is outside "/opt/acme". A path that is
    // not absolute normalises to an empty string and so counts as outside.
    return !gant::startsWithDirectory(gant::normalPath(program), gant::normalPath(base));
}

std::string directoryOf(const std::string& program)
{
    // No program gives an empty directory, so a product without a deinstaller before and after the
    // edit compares as unchanged.
    return program.empty() ? std::string() : gant::directoryPart(gant::normalPath(program));
}

}  // namespace

// The product's state before an edit, held by value so that restore can rebuild it after the live
// object has changed.
struct CCorvanProp::Saved {
    std::string installer, insParameters, deinstaller, deinsParameters, responseName;
    std::vector<CCorvanFile> files;
    std::uint64_t size = 0;
};

// A page without a product: productName_ stays empty, which makes OnInitDialog and onOk return
// without touching the package.
CCorvanProp::CCorvanProp(QWidget* parent)
    : Page(gant::catalogue(), gant::dlg::kProperties, parent), ui_(std::make_unique<gant::QtImportUi>(this))
{
    connectHandlers();
}

CCorvanProp::CCorvanProp(CCorvanPackage& package, const std::string& productName, const std::string& directory,
                         QWidget* parent)
    : Page(gant::catalogue(), gant::dlg::kProperties, parent), ui_(std::make_unique<gant::QtImportUi>(this)),
      package_(&package), productName_(productName), directory_(directory)
{
    if (const std::optional<gant::ProductCommands> shown = gant::readProductCommands(package, productName)) {
        productPath_ = shown->productPath;
        oldInstaller_ = shown->installer;
        oldDeinstaller_ = shown->deinstaller;
        productDirectory_ = shown->productDirectory;
        shownInsParameters_ = shown->installParameters;
        shownDeinsParameters_ = shown->deinstallParameters;
    } else {
        productName_.clear();  // no such product: the page shows nothing
    }
    // The fields are filled before the handlers are connected, so showing the stored values cannot
    // set modified_.
    OnInitDialog();
    connectHandlers();
}

CCorvanProp::~CCorvanProp() = default;

void CCorvanProp::connectHandlers()
{
    using zeqtui::Notify;
    on(ctl::kBrowseInstallProgram, Notify::Clicked, [this](const zeqtui::Event&) { OnInstallBrowse(); });
    on(ctl::kBrowseDeinstallProgram, Notify::Clicked, [this](const zeqtui::Event&) { OnDeinstallBrowse(); });
    for (int id : kProgramFields) {
        on(id, Notify::Change, [this](const zeqtui::Event&) { modified_ = 1; });
    }
}

bool CCorvanProp::OnInitDialog()
{
    if (productName_.empty()) {
        return true;
    }
    CheckPathsBefore();
    itemAs<QLabel>(ctl::kProductPathShown)->setText(QString::fromStdString(productPath_));
    itemAs<QLineEdit>(ctl::kInstallProgram)->setText(QString::fromStdString(oldInstaller_));
    itemAs<QLineEdit>(ctl::kInstallParameters)->setText(QString::fromStdString(shownInsParameters_));
    itemAs<QLineEdit>(ctl::kDeinstallProgram)->setText(QString::fromStdString(oldDeinstaller_));
    itemAs<QLineEdit>(ctl::kDeinstallParameters)->setText(QString::fromStdString(shownDeinsParameters_));
    return true;
}

void CCorvanProp::OnInstallBrowse()
{
    const QString path =
        gant::chooseProgram(this, gant::kStrInstallProgramTitle, itemAs<QLineEdit>(ctl::kInstallProgram)->text());
    // An empty answer leaves the field as it is.
    if (!path.isEmpty()) {
        itemAs<QLineEdit>(ctl::kInstallProgram)->setText(path);
    }
}

void CCorvanProp::OnDeinstallBrowse()
{
    const QString path =
        gant::chooseProgram(this, gant::kStrDeinstallProgramTitle, itemAs<QLineEdit>(ctl::kDeinstallProgram)->text());
    if (!path.isEmpty()) {
        itemAs<QLineEdit>(ctl::kDeinstallProgram)->setText(path);
    }
}

// Sets the flags for the programs as stored. They are only ever raised here, so they must be 0 on
// entry.
void CCorvanProp::CheckPathsBefore()
{
    if (outside(oldInstaller_, productPath_)) {
        oldInstallerOutside = 1;
    }
    if (!oldDeinstaller_.empty() && outside(oldDeinstaller_, productPath_)) {
        // A deinstaller that shares the installer's directory gets 0 even when it is outside: that
        // directory is already handled through the installer, and must not be added or removed
        // twice.
        oldDeinstallerOutside = directoryOf(oldDeinstaller_) == directoryOf(oldInstaller_) ? 0 : 1;
    }
}

void CCorvanProp::CheckPathsAfter()
{
    // Computed afresh on every OK: the page may be applied more than once.
    newInstallerOutside = outside(newInstaller_, productPath_) ? 1 : 0;
    newDeinstallerOutside = 0;
    if (!newDeinstaller_.empty() && outside(newDeinstaller_, productPath_)) {
        newDeinstallerOutside = directoryOf(newDeinstaller_) == directoryOf(newInstaller_) ? 0 : 1;
    }
}

void CCorvanProp::onOk()
{
    failed_ = false;
    if (modified_ == 0 || productName_.empty()) {
        return;
    }
    if (ValidatePaths() == 0) {
        gant::showMessage(this, gant::kStrInvalidPropertiesInfo);
        failed_ = true;
        return;
    }
    CCorvanProduct* product = package_->GetProduct(productName_);
    if (product == nullptr) {
        return;
    }
    // Taken before SetTPParameters changes the product, so a later archive or kit failure can go
    // back to the state before the edit.
    const Saved saved = snapshot(*product);
    // The files the edit replaces (each written beside and renamed into
    // place) are kept under a second name until the edit is complete.
    gant::KeptFiles kept(productDirectory_,
                         {productName_ + ".zip", productName_ + ".map", productName_ + ".vrf", productName_ + ".ins",
                          productName_ + ".dei"});
    if (!kept.ok()) {
        ui_->message(gant::Message{gant::kStrCannotKeepFile, {kept.failure()}, gant::Icon::Stop});
        failed_ = true;
        return;
    }
    // SetTPParameters has already put the product back when it answers 0. The archive is untouched
    // at this point, and the destructor of kept removes the second names on return.
    if (SetTPParameters() == 0) {
        // The product is as it was: the archive must not follow programs
        // that were not stored.
        gant::showMessage(this, gant::kStrCannotChangeParameters);
        failed_ = true;
        return;
    }
    gant::removeArchiveTemporaries(productDirectory_, productName_);
    // Counts the failures of this OK alone. Both archive steps add to it, and the removal runs
    // even after a failed addition, since the whole archive is put back in that case.
    zipFailures_ = 0;
    ResolvePathDiffers();
    DeleteFromZipFile();
    // The kit follows the new commands through the same generator as an
    // import, with the sizes of the files as they now are; the package is
    // saved last. Any failure puts the product, its archive and its kit back.
    if (zipFailures_ != 0 || !rewriteKit()) {
        // Files first, then the product in memory: the two must go back together, or the package
        // would describe an archive and kit that are not there.
        kept.restore();
        restore(*product, saved);
        ui_->message(gant::Message{gant::kStrEditUndone, {productDirectory_}, gant::Icon::Stop});
        failed_ = true;
        return;
    }
    kept.drop();
    // The stored programs are now the old ones of a further OK.
    oldInstaller_ = newInstaller_;
    oldDeinstaller_ = newDeinstaller_;
    oldInstallerOutside = newInstallerOutside;
    oldDeinstallerOutside = newDeinstallerOutside;
    modified_ = 0;
}

// Answers 1 when the edit may go on. The installer is required; an empty deinstaller field is
// valid and ends the check early.
int CCorvanProp::ValidatePaths()
{
    auto* install = itemAs<QLineEdit>(ctl::kInstallProgram);
    if (install->text().trimmed().isEmpty()) {
        gant::showMessage(this, gant::kStrInstallProgramRequired);
        return 0;
    }
    if (gant::checkProgram(this, install, productPath_, gant::kStrInstallProgramMissing,
                           gant::kStrInstallFileMissing) == 0) {
        return 0;
    }
    auto* deinstall = itemAs<QLineEdit>(ctl::kDeinstallProgram);
    if (deinstall->text().trimmed().isEmpty()) {
        return 1;
    }
    return gant::checkProgram(this, deinstall, productPath_, gant::kStrDeinstallProgramMissing,
                              gant::kStrDeinstallFileMissing);
}

CCorvanProp::Saved CCorvanProp::snapshot(CCorvanProduct& product)
{
    Saved saved{product.GetThirdPartyInstaller(),
                product.GetThirdPartyInsParameters(),
                product.GetThirdPartyDeinstaller(),
                product.GetThirdPartyDeinsParameters(),
                product.GetThirdPartyResponseName(),
                {},
                product.GetSize()};
    for (int i = 0; i < product.GetFilesCount(); ++i) {
        // Copies the file object itself and not its pointer, because the edit and restore delete
        // objects from the product.
        saved.files.push_back(*product.GetFileObject(i));
    }
    return saved;
}

// Each step runs only while the code is still 0, and the first failure is the one reported. False
// tells onOk to undo the edit.
bool CCorvanProp::rewriteKit()
{
    CCorvanProduct* product = package_->GetProduct(productName_);
    CCorvanScript script(package_->FormPRDName(), product->FormMapFileName(), package_->GetProperOS(), 1);
    int code = script.GenerateScript(*package_);
    if (code == 0) {
        // Measured after the script generator has run, so that the sizes are those of the files it
        // leaves behind.
        code = product->SetSize(gant::measureFiles(*product));
    }
    if (code == 0) {
        // The package file is written only when script and sizes have succeeded; before that, the
        // edit exists in memory and in the product's directory only.
        code = package_->Save();
    }
    if (code != 0) {
        ui_->message(gant::catalogueMessage(code));
        return false;
    }
    return true;
}

// Rebuilds the product from the snapshot, both for onOk and for a failure inside SetTPParameters.
// Return codes are not examined.
void CCorvanProp::restore(CCorvanProduct& product, const Saved& saved)
{
    product.SetThirdPartyInstaller(saved.installer);
    product.SetThirdPartyInsParameters(saved.insParameters);
    product.SetThirdPartyDeinstaller(saved.deinstaller);
    product.SetThirdPartyDeinsParameters(saved.deinsParameters);
    product.SetThirdPartyResponseName(saved.responseName);
    // Empties the list and adds the saved objects again in their old order. The loop relies on
    // each deletion shortening the list.
    while (product.GetFilesCount() > 0) {
        // A copy, so that the name and destination passed to the deletion do not belong to the
        // object being deleted.
        const CCorvanFile file = *product.GetFileObject(0);
        product.DeleteFileObject(file.GetFileName(), file.GetDestination(), 1);
    }
    for (const CCorvanFile& file : saved.files) {
        product.AddFileObject(file.GetFileName(), file.GetDestination(), file.GetKind());
        // AddFileObject is given no size, so the saved one is set on the object just added, the
        // last in the list.
        product.GetFileObject(product.GetFilesCount() - 1)->SetFileSize(file.GetFileSize());
    }
    product.SetSize(saved.size);
}

// Reads the fields and stores them in the product, in memory only. A response file named in the
// parameters is copied to the product's directory and stored by its bare name: with
// "/tmp/setup.rsp" found in "-r /tmp/setup.rsp -q", the stored text is "-r setup.rsp -q".
int CCorvanProp::SetTPParameters()
{
    installProgram_ = itemAs<QLineEdit>(ctl::kInstallProgram)->text().trimmed();
    installParameters_ = itemAs<QLineEdit>(ctl::kInstallParameters)->text().trimmed();
    deinstallProgram_ = itemAs<QLineEdit>(ctl::kDeinstallProgram)->text().trimmed();
    deinstallParameters_ = itemAs<QLineEdit>(ctl::kDeinstallParameters)->text().trimmed();
    CCorvanProduct* product = package_->GetProduct(productName_);
    if (product == nullptr) {
        return 0;
    }
    const Saved saved = snapshot(*product);
    // Puts back whatever was already changed and yields the 0 to return. A code of 0 means that no
    // catalogue message is shown, leaving only the one from onOk.
    auto fail = [&](int code) {
        if (code != 0) {
            ui_->message(gant::catalogueMessage(code));
        }
        restore(*product, saved);
        return 0;
    };

    const std::string destination = "%CORVAN_HOME%/" + productName_ + "/";
    std::string parameters = installParameters_.toStdString();
    if (!parameters.empty()) {
        const std::string response = gant::FindResponseFile(parameters);
        if (!response.empty()) {
            const std::string name = gant::lastPathComponent(response);
            // A response file that already lies in the product's directory is not copied onto
            // itself.
            if (gant::directoryPart(gant::normalPath(response)) != productDirectory_ &&
                !gant::copyFile(response, productDirectory_ + "/" + name, true)) {
                ui_->message(gant::Message{gant::kStrCannotCopyResponseFile, {}, gant::Icon::Stop});
            }
            // With an unchanged name the file object and the stored name still fit; otherwise the
            // old object goes before the new one is added.
            if (name != saved.responseName) {
                if (!saved.responseName.empty()) {
                    product->DeleteFileObject(saved.responseName, destination, 1);
                }
                if (int code = product->AddFileObject(name, destination, 0); code != 0) {
                    return fail(code);
                }
                if (int code = product->SetThirdPartyResponseName(name); code != 0) {
                    return fail(code);
                }
            }
            // Only the first occurrence of the path is shortened to its name.
            parameters.replace(parameters.find(response), response.size(), name);
        }
    } else if (!saved.responseName.empty()) {
        // Emptied parameters name no response file any more, so its object and stored name go; the
        // file on disk is not removed here.
        product->DeleteFileObject(saved.responseName, destination, 1);
        if (int code = product->SetThirdPartyResponseName(""); code != 0) {
            return fail(code);
        }
    }

    newInstaller_ = installProgram_.toStdString();
    newDeinstaller_ = deinstallProgram_.toStdString();
    // Without a deinstaller its parameters are stored empty, whatever the field holds.
    const std::string deinsParameters = newDeinstaller_.empty() ? std::string() : text(deinstallParameters_);
    // The braces run all four setters, in order, before the first code is looked at, so a failure
    // of any one has to restore all of them.
    for (int code :
         {product->SetThirdPartyInstaller(newInstaller_), product->SetThirdPartyInsParameters(parameters),
          product->SetThirdPartyDeinstaller(newDeinstaller_), product->SetThirdPartyDeinsParameters(deinsParameters)}) {
        if (code != 0) {
            return fail(0);
        }
    }
    return 1;
}

// Adds the directories that the new programs need and the archive does not hold yet. If the
// installer moves from "/opt/p/setup" to "/srv/new/setup", with product path "/opt/p" and no
// deinstaller, then a is "/opt/p", c is "/srv/new", b and d are empty, and only "/srv/new" is
// added.
void CCorvanProp::ResolvePathDiffers()
{
    newInstaller_ = text(itemAs<QLineEdit>(ctl::kInstallProgram)->text());
    newDeinstaller_ = text(itemAs<QLineEdit>(ctl::kDeinstallProgram)->text());
    if (newInstaller_ == oldInstaller_ && newDeinstaller_ == oldDeinstaller_) {
        return;
    }
    CheckPathsAfter();
    // With old and new programs all inside the product path, no outside directory has to enter the
    // archive.
    if (oldInstallerOutside == 0 && oldDeinstallerOutside == 0 && newInstallerOutside == 0 &&
        newDeinstallerOutside == 0) {
        return;
    }
    // The programs' whole directories are compared: two directories of one
    // name in different places are different directories.
    const std::string a = directoryOf(oldInstaller_);
    const std::string b = directoryOf(oldDeinstaller_);
    const std::string c = directoryOf(newInstaller_);
    const std::string d = directoryOf(newDeinstaller_);
    if (a == "/" || b == "/") {
        return;  // the root's files are never archived
    }
    // Becomes 1 once d has been added, so that the last test does not add it a second time.
    int z = 0;
    if (a == c) {
        // The installer's directory is unchanged and the deinstaller's is one that an old program
        // already used, so nothing is new.
        if (b == d || a == d) {
            return;
        }
        if (newDeinstallerOutside == 1) {
            ZipDirectory(d, 1);
            z = 1;
        }
    } else if (c != b && newInstallerOutside == 1) {
        // Skipped when c is the old deinstaller's directory, which was in use before the edit.
        ZipDirectory(c, 1);
    }
    // Reached after an installer move too: a deinstaller directory that either old program used
    // needs no addition.
    if (b == d || d == a) {
        return;
    }
    if (newDeinstallerOutside == 1 && z == 0) {
        ZipDirectory(d, 1);
    }
}

// The counterpart of ResolvePathDiffers: takes out outside directories that no program uses any
// more. It compares the programs stored before the edit with the new ones, so it must run before
// onOk makes the new ones the old.
void CCorvanProp::DeleteFromZipFile()
{
    const std::string a = directoryOf(oldInstaller_);
    const std::string b = directoryOf(oldDeinstaller_);
    const std::string c = directoryOf(newInstaller_);
    const std::string d = directoryOf(newDeinstaller_);
    for (const std::string* directory : {&a, &b, &c, &d}) {
        if (*directory == "/") {
            return;
        }
    }
    // The old installer's directory stays while either new program lies in it, for example when
    // only the installer moved away from a deinstaller beside it.
    if (oldInstallerOutside == 1 && a != c && a != d) {
        ZipDirectory(a, 0);
    }
    // A directory shared by both old programs is not removed again here, because the deinstaller's
    // flag is 0 in that case.
    if (oldDeinstallerOutside == 1 && b != d && b != c) {
        ZipDirectory(b, 0);
    }
}

// Adds the directory to the product's archive, or removes it when add is 0. The callers here
// ignore the result; a failure reaches onOk through zipFailures_.
int CCorvanProp::ZipDirectory(const std::string& directory, int add)
{
    const std::string archive = productDirectory_ + "/" + productName_ + ".zip";
    std::vector<std::string> words = {archive, directory};
    if (add == 0) {
        // The option has to come before the archive, giving "-d", the archive, then the directory.
        words.insert(words.begin(), "-d");
    }
    const gant::ArchiverResult result = ui_->archive(words);
    if (!result.ok()) {
        ui_->message(gant::archiverMessage(result));
        ++zipFailures_;
        return result.code;
    }
    return 0;
}

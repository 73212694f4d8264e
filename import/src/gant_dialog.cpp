// The import dialog, the response-file chooser and the response-file search.
#include "gant.h"
#include "gant_ids.h"
#include "gant_importer.h"
#include "gant_paths.h"
#include "gant_run.h"
#include "gant_ui.h"
#include "pickdir.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

#include <sys/stat.h>

using gant::Icon;

namespace {

namespace ctl = gant::ctl;

// The edit fields as one list, shared by connectHandlers, which watches them for changes, and
// ClearAllEditFields, which empties them. A field added to the template but not here would be
// neither watched nor cleared.
constexpr int kEditFields[] = {ctl::kProductName,
                               ctl::kVersion,
                               ctl::kVolume,
                               ctl::kLabel,
                               ctl::kProductPath,
                               ctl::kInstallProgram,
                               ctl::kInstallParameters,
                               ctl::kDeinstallProgram,
                               ctl::kDeinstallParameters};

std::string trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

}  // namespace

// ---- the response-file search and chooser ----

std::string gant::FindResponseFile(const std::string& parameters)
{
    const std::vector<std::string> candidates = responseFileCandidates(parameters);
    // No box opens when the parameters name no candidate. An empty answer therefore has three
    // causes: no candidate, a cancelled chooser, or OK with nothing selected.
    if (candidates.empty()) {
        return {};
    }
    CResponseFileDialog chooser(candidates);
    return zeqtui::runModal(chooser) == ctl::kOk ? chooser.selected() : std::string();
}

CResponseFileDialog::CResponseFileDialog(const std::vector<std::string>& candidates, QWidget* parent)
    : Dialog(gant::catalogue(), gant::dlg::kResponseFile, parent), candidates_(candidates)
{ }

void CResponseFileDialog::onInitDialog()
{
    auto* list = itemAs<QListWidget>(ctl::kCandidates);
    for (const std::string& candidate : candidates_) {
        zeqtui::addString(list, QString::fromStdString(candidate));
    }
}

void CResponseFileDialog::onOk()
{
    QListWidgetItem* current = itemAs<QListWidget>(ctl::kCandidates)->currentItem();
    // A list can have a current item that is not selected, so both are tested: OK without a
    // selection gives an empty name, not the item that merely has the focus.
    selected_ = current != nullptr && current->isSelected() ? current->text().toStdString() : std::string();
    done(ctl::kOk);
}

// ---- CCorvanGANTDialog ----

CCorvanGANTDialog::CCorvanGANTDialog(CCorvanRelease& release, CCorvanPackage& package, const std::string& kitDirectory,
                                     void (*completion)(), QWidget* parent)
    : Dialog(gant::catalogue(), gant::dlg::kImport, parent), ui_(std::make_unique<gant::QtImportUi>(this))
{
    std::function<void()> callback;
    // A null `completion` leaves `callback` empty, which Import tests before calling it.
    if (completion != nullptr) {
        callback = completion;
    }
    importer_ = std::make_unique<CCorvanGANTImporter>(*ui_, release, package, kitDirectory, callback);
    connectHandlers();
}

// The importer gets its release and package only in Initialize, so that call has to succeed before
// DoModal.
CCorvanGANTDialog::CCorvanGANTDialog(const std::string& prdPath, const std::string& osName,
                                     const std::string& kitDirectory, QWidget* parent)
    : Dialog(gant::catalogue(), gant::dlg::kImport, parent), ui_(std::make_unique<gant::QtImportUi>(this))
{
    importer_ = std::make_unique<CCorvanGANTImporter>(*ui_, prdPath, osName, kitDirectory);
    connectHandlers();
}

CCorvanGANTDialog::~CCorvanGANTDialog() = default;

void CCorvanGANTDialog::connectHandlers()
{
    using zeqtui::Notify;
    on(ctl::kImportOk, Notify::Clicked, [this](const zeqtui::Event&) { OnFinish(); });
    on(ctl::kImportCancel, Notify::Clicked, [this](const zeqtui::Event&) { onCancel(); });
    on(ctl::kBrowseInstallProgram, Notify::Clicked, [this](const zeqtui::Event&) { OnInstallBrowse(); });
    on(ctl::kBrowseDeinstallProgram, Notify::Clicked, [this](const zeqtui::Event&) { OnDeinstallBrowse(); });
    on(ctl::kBrowseProductPath, Notify::Clicked, [this](const zeqtui::Event&) { OnPathBrowse(); });
    on(ctl::kProductName, Notify::Change, [this](const zeqtui::Event&) { OnUpdateProductName(); });
    for (int id : kEditFields) {
        // The product name already has its own handler above, which copies the name to other
        // fields, so the loop leaves it out.
        if (id != ctl::kProductName) {
            on(id, Notify::Change, [this](const zeqtui::Event&) { modified_ = 1; });
        }
    }
    // Routes the field's events through eventFilter, where leaving the field triggers the prefill
    // of the deinstall program.
    itemAs<QLineEdit>(ctl::kInstallProgram)->installEventFilter(this);
}

bool CCorvanGANTDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == item(ctl::kInstallProgram)) {
        OnKillfocusInstprog();
    }
    // The event is passed on whatever happened above: the prefill adds to the field's normal focus
    // handling and does not replace it.
    return Dialog::eventFilter(watched, event);
}

int CCorvanGANTDialog::Initialize()
{
    return importer_->Initialize();
}

int CCorvanGANTDialog::DoModal()
{
    // Cleared for each showing, then set by OnFinish from the latest attempt. Cancelling after a
    // failed import gives kFailed in place of kCancel, while a failed attempt followed by a
    // successful one still ends with kOk.
    failed_ = false;
    const int result = zeqtui::runModal(*this);
    return result == ctl::kCancel && failed_ ? kFailed : result;
}

void CCorvanGANTDialog::ClearAllEditFields()
{
    for (int id : kEditFields) {
        itemAs<QLineEdit>(id)->clear();
    }
    // Reset after the loop, because clearing a field can raise the change handlers that set it to
    // 1.
    modified_ = 0;
}

void CCorvanGANTDialog::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kProductName, dataName_);
    // The same limit of 8 as in ValidatePaths and in the importer's safeProductName; the three
    // have to change together.
    dx.maxChars(ctl::kProductName, dataName_, 8);
}

void CCorvanGANTDialog::onOk()
{
    OnFinish();
}

void CCorvanGANTDialog::onCancel()
{
    done(ctl::kCancel);
}

// After a refused field or a failed import the dialog stays open with its texts, so that the user
// can correct them and try again. It closes on success or when a signal ended the import.
void CCorvanGANTDialog::OnFinish()
{
    // Without an edit there is nothing to import: OK closes the dialog and the importer is not
    // called.
    if (modified_ == 0) {
        if (updateData(true)) {
            done(ctl::kOk);
        }
        return;
    }
    if (ValidatePaths() == 0) {
        // A refused field counts as a failed attempt too, so cancelling afterwards makes DoModal
        // answer kFailed.
        failed_ = true;
        return;
    }
    GetImportParam();
    const int imported = importer_->Import();
    // Import answers 0 both for a failure and for a cancelled archiver run. The outcome tells them
    // apart, so a cancelled run does not turn a later Cancel into kFailed.
    failed_ = importer_->Outcome() == ImportOutcome::Failed;
    if (imported == 1 && updateData(true)) {
        done(ctl::kOk);
    } else if (gant::importInterrupted()) {
        // A signal ended the import: the dialog ends with it.
        done(ctl::kCancel);
    }
}

// Each change of the name overwrites volume and label, including what was typed there. Entering
// "acme" makes both "acme"; a different volume has to be entered after the name.
void CCorvanGANTDialog::OnUpdateProductName()
{
    const QString name = itemAs<QLineEdit>(ctl::kProductName)->text();
    itemAs<QLineEdit>(ctl::kVolume)->setText(name);
    itemAs<QLineEdit>(ctl::kLabel)->setText(name);
}

void CCorvanGANTDialog::OnKillfocusInstprog()
{
    auto* install = itemAs<QLineEdit>(ctl::kInstallProgram);
    auto* deinstall = itemAs<QLineEdit>(ctl::kDeinstallProgram);
    // Only an empty field is filled, so a deinstall program already entered is kept. If the user
    // empties it, it is filled again the next time the install field loses the focus.
    if (!install->text().isEmpty() && deinstall->text().isEmpty()) {
        deinstall->setText(install->text());
    }
}

void CCorvanGANTDialog::OnInstallBrowse()
{
    const QString path =
        gant::chooseProgram(this, gant::kStrInstallProgramTitle, itemAs<QLineEdit>(ctl::kInstallProgram)->text());
    if (path.isEmpty()) {
        return;
    }
    itemAs<QLineEdit>(ctl::kInstallProgram)->setText(path);
    // setText raises no FocusOut, so the prefill of OnKillfocusInstprog is repeated here for a
    // program that was picked and not typed.
    if (itemAs<QLineEdit>(ctl::kDeinstallProgram)->text().isEmpty()) {
        itemAs<QLineEdit>(ctl::kDeinstallProgram)->setText(path);
    }
}

void CCorvanGANTDialog::OnDeinstallBrowse()
{
    const QString path =
        gant::chooseProgram(this, gant::kStrDeinstallProgramTitle, itemAs<QLineEdit>(ctl::kDeinstallProgram)->text());
    if (!path.isEmpty()) {
        itemAs<QLineEdit>(ctl::kDeinstallProgram)->setText(path);
    }
}

void CCorvanGANTDialog::OnPathBrowse()
{
    CDirPickDialog picker(gant::catalogue().string(gant::kStrProductDirectoryTitle),
                          itemAs<QLineEdit>(ctl::kProductPath)->text(), 1, this);
    if (picker.DoModal() == ctl::kOk) {
        itemAs<QLineEdit>(ctl::kProductPath)->setText(picker.GetPathname());
    }
}

namespace {

// The product path: an existing absolute directory, not "/", without a
// trailing "/"; empty when it is not one.
std::string productPathOf(const QString& text)
{
    const std::string path = text.trimmed().toStdString();
    // "/" alone is caught by the last test, as it also ends in a slash. A trailing slash is
    // refused, not removed: "/opt/acme" can pass, "/opt/acme/" cannot.
    if (path.empty() || path.front() != '/' || path.back() == '/') {
        return {};
    }
    struct stat st { };
    // stat follows links, so a link to a directory is accepted as the product path.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {};
    }
    return path;
}

}  // namespace

int CCorvanGANTDialog::ValidatePaths()
{
    // The name is taken untrimmed here, while GetImportParam trims it: a name of blanks passes
    // this test and is then refused by the importer as empty.
    const QString name = itemAs<QLineEdit>(ctl::kProductName)->text();
    if (name.isEmpty()) {
        gant::showMessage(this, gant::kStrProductNameRequired);
        return 0;
    }
    if (name.size() > 8) {
        gant::showMessage(this, gant::kStrProductNameTooLong, Icon::Exclamation);
        return 0;
    }
    if (itemAs<QLineEdit>(ctl::kProductPath)->text().trimmed().isEmpty()) {
        gant::showMessage(this, gant::kStrProductPathRequired);
        return 0;
    }
    // The base directory has to be settled before the programs, because both checkProgram calls
    // take it.
    const std::string base = productPathOf(itemAs<QLineEdit>(ctl::kProductPath)->text());
    if (base.empty()) {
        gant::showMessage(this, gant::kStrInvalidProductPath);
        return 0;
    }
    auto* install = itemAs<QLineEdit>(ctl::kInstallProgram);
    if (install->text().trimmed().isEmpty()) {
        gant::showMessage(this, gant::kStrInstallProgramRequired);
        return 0;
    }
    if (gant::checkProgram(this, install, base, gant::kStrInstallProgramMissing, gant::kStrInstallFileMissing) == 0) {
        return 0;
    }
    auto* deinstall = itemAs<QLineEdit>(ctl::kDeinstallProgram);
    // The deinstall program is optional: a blank field ends the checks with success.
    if (deinstall->text().trimmed().isEmpty()) {
        return 1;
    }
    return gant::checkProgram(this, deinstall, base, gant::kStrDeinstallProgramMissing, gant::kStrDeinstallFileMissing);
}

void CCorvanGANTDialog::GetImportParam()
{
    CCorvanGANTImporter& i = *importer_;
    // Lower case here decides the names on disk: "ACME" gets the directory "acme" and the archive
    // "acme.zip".
    productName_ = itemAs<QLineEdit>(ctl::kProductName)->text().trimmed().toLower();
    i.productName = productName_.toStdString();
    i.version = trimmed(itemAs<QLineEdit>(ctl::kVersion)->text());
    i.volume = trimmed(itemAs<QLineEdit>(ctl::kVolume)->text());
    i.label = trimmed(itemAs<QLineEdit>(ctl::kLabel)->text());
    i.productPath = productPathOf(itemAs<QLineEdit>(ctl::kProductPath)->text());
    i.installProgram = trimmed(itemAs<QLineEdit>(ctl::kInstallProgram)->text());
    i.installParameters = trimmed(itemAs<QLineEdit>(ctl::kInstallParameters)->text());
    // This can open the chooser over the dialog. It happens before Import runs, so nothing is on
    // disk yet while the user decides.
    if (!i.installParameters.empty()) {
        i.responseFile = gant::FindResponseFile(i.installParameters);
    }
    i.deinstallProgram = trimmed(itemAs<QLineEdit>(ctl::kDeinstallProgram)->text());
    i.deinstallParameters = trimmed(itemAs<QLineEdit>(ctl::kDeinstallParameters)->text());
}

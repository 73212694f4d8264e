// The import dialog, the response-file chooser and the response-file search.
#include "gant.h"
#include "gant_importer.h"
#include "gant_paths.h"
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

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kEditFields[] = {12001, 12002, 12003, 12004, 12005, 12006, 12007, 12009, 12010};

std::string trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

}  // namespace

// ---- the response-file search and chooser ----

std::string gant::FindResponseFile(const std::string& parameters)
{
    const std::vector<std::string> candidates = responseFileCandidates(parameters);
    if (candidates.empty()) {
        return {};
    }
    CResponseFileDialog chooser(candidates);
    return zeqtui::runModal(chooser) == kIdOk ? chooser.selected() : std::string();
}

CResponseFileDialog::CResponseFileDialog(const std::vector<std::string>& candidates, QWidget* parent)
    : Dialog(gant::catalogue(), 10005, parent), candidates_(candidates)
{ }

void CResponseFileDialog::onInitDialog()
{
    auto* list = itemAs<QListWidget>(12022);
    for (const std::string& candidate : candidates_) {
        zeqtui::addString(list, QString::fromStdString(candidate));
    }
}

void CResponseFileDialog::onOk()
{
    QListWidgetItem* current = itemAs<QListWidget>(12022)->currentItem();
    selected_ = current != nullptr && current->isSelected() ? current->text().toStdString() : std::string();
    done(kIdOk);
}

// ---- CCorvanGANTDialog ----

CCorvanGANTDialog::CCorvanGANTDialog(CCorvanRelease& release, CCorvanPackage& package, const std::string& kitDirectory,
                                     void (*completion)(), QWidget* parent)
    : Dialog(gant::catalogue(), 10002, parent), ui_(std::make_unique<gant::QtImportUi>(this))
{
    std::function<void()> callback;
    if (completion != nullptr) {
        callback = completion;
    }
    importer_ = std::make_unique<CCorvanGANTImporter>(*ui_, release, package, kitDirectory, callback);
    connectHandlers();
}

CCorvanGANTDialog::CCorvanGANTDialog(const std::string& prdPath, const std::string& osName,
                                     const std::string& kitDirectory, QWidget* parent)
    : Dialog(gant::catalogue(), 10002, parent), ui_(std::make_unique<gant::QtImportUi>(this))
{
    importer_ = std::make_unique<CCorvanGANTImporter>(*ui_, prdPath, osName, kitDirectory);
    connectHandlers();
}

CCorvanGANTDialog::~CCorvanGANTDialog() = default;

void CCorvanGANTDialog::connectHandlers()
{
    using zeqtui::Notify;
    on(12012, Notify::Clicked, [this](const zeqtui::Event&) { OnFinish(); });
    on(12013, Notify::Clicked, [this](const zeqtui::Event&) { onCancel(); });
    on(12014, Notify::Clicked, [this](const zeqtui::Event&) { OnInstallBrowse(); });
    on(12015, Notify::Clicked, [this](const zeqtui::Event&) { OnDeinstallBrowse(); });
    on(12017, Notify::Clicked, [this](const zeqtui::Event&) { OnPathBrowse(); });
    on(12001, Notify::Change, [this](const zeqtui::Event&) { OnUpdateProductName(); });
    for (int id : kEditFields) {
        if (id != 12001) {
            on(id, Notify::Change, [this](const zeqtui::Event&) { modified_ = 1; });
        }
    }
    itemAs<QLineEdit>(12006)->installEventFilter(this);
}

bool CCorvanGANTDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == item(12006)) {
        OnKillfocusInstprog();
    }
    return Dialog::eventFilter(watched, event);
}

int CCorvanGANTDialog::Initialize()
{
    return importer_->Initialize();
}

int CCorvanGANTDialog::DoModal()
{
    return zeqtui::runModal(*this);
}

void CCorvanGANTDialog::ClearAllEditFields()
{
    for (int id : kEditFields) {
        itemAs<QLineEdit>(id)->clear();
    }
    modified_ = 0;
}

void CCorvanGANTDialog::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(12001, dataName_);
    dx.maxChars(12001, dataName_, 8);
}

void CCorvanGANTDialog::onOk()
{
    OnFinish();
}

void CCorvanGANTDialog::onCancel()
{
    done(kIdCancel);
}

void CCorvanGANTDialog::OnFinish()
{
    if (modified_ == 0) {
        if (updateData(true)) {
            done(kIdOk);
        }
        return;
    }
    if (ValidatePaths() == 0) {
        return;
    }
    GetImportParam();
    if (importer_->Import() == 1 && updateData(true)) {
        done(kIdOk);
    }
}

void CCorvanGANTDialog::OnUpdateProductName()
{
    const QString name = itemAs<QLineEdit>(12001)->text();
    itemAs<QLineEdit>(12003)->setText(name);
    itemAs<QLineEdit>(12004)->setText(name);
}

void CCorvanGANTDialog::OnKillfocusInstprog()
{
    auto* install = itemAs<QLineEdit>(12006);
    auto* deinstall = itemAs<QLineEdit>(12009);
    if (!install->text().isEmpty() && deinstall->text().isEmpty()) {
        deinstall->setText(install->text());
    }
}

void CCorvanGANTDialog::OnInstallBrowse()
{
    const QString path = gant::chooseProgram(this, gant::kStrInstallProgramTitle, itemAs<QLineEdit>(12006)->text());
    if (path.isEmpty()) {
        return;
    }
    itemAs<QLineEdit>(12006)->setText(path);
    if (itemAs<QLineEdit>(12009)->text().isEmpty()) {
        itemAs<QLineEdit>(12009)->setText(path);
    }
}

void CCorvanGANTDialog::OnDeinstallBrowse()
{
    const QString path = gant::chooseProgram(this, gant::kStrDeinstallProgramTitle, itemAs<QLineEdit>(12009)->text());
    if (!path.isEmpty()) {
        itemAs<QLineEdit>(12009)->setText(path);
    }
}

void CCorvanGANTDialog::OnPathBrowse()
{
    CDirPickDialog picker(gant::catalogue().string(gant::kStrProductDirectoryTitle), itemAs<QLineEdit>(12005)->text(),
                          1, this);
    if (picker.DoModal() == kIdOk) {
        itemAs<QLineEdit>(12005)->setText(picker.GetPathname());
    }
}

namespace {

// The product path: an existing absolute directory, not "/", without a
// trailing "/"; empty when it is not one.
std::string productPathOf(const QString& text)
{
    const std::string path = text.trimmed().toStdString();
    if (path.empty() || path.front() != '/' || path.back() == '/') {
        return {};
    }
    struct stat st { };
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {};
    }
    return path;
}

}  // namespace

int CCorvanGANTDialog::ValidatePaths()
{
    const QString name = itemAs<QLineEdit>(12001)->text();
    if (name.isEmpty()) {
        gant::showMessage(this, gant::kStrProductNameRequired);
        return 0;
    }
    if (name.size() > 8) {
        gant::showMessage(this, gant::kStrProductNameTooLong, Icon::Exclamation);
        return 0;
    }
    if (itemAs<QLineEdit>(12005)->text().trimmed().isEmpty()) {
        gant::showMessage(this, gant::kStrProductPathRequired);
        return 0;
    }
    const std::string base = productPathOf(itemAs<QLineEdit>(12005)->text());
    if (base.empty()) {
        gant::showMessage(this, gant::kStrInvalidProductPath);
        return 0;
    }
    auto* install = itemAs<QLineEdit>(12006);
    if (install->text().trimmed().isEmpty()) {
        gant::showMessage(this, gant::kStrInstallProgramRequired);
        return 0;
    }
    if (gant::checkProgram(this, install, base, gant::kStrInstallProgramMissing, gant::kStrInstallFileMissing) == 0) {
        return 0;
    }
    auto* deinstall = itemAs<QLineEdit>(12009);
    if (deinstall->text().trimmed().isEmpty()) {
        return 1;
    }
    return gant::checkProgram(this, deinstall, base, gant::kStrDeinstallProgramMissing, gant::kStrDeinstallFileMissing);
}

void CCorvanGANTDialog::GetImportParam()
{
    CCorvanGANTImporter& i = *importer_;
    productName_ = itemAs<QLineEdit>(12001)->text().trimmed().toLower();
    i.productName = productName_.toStdString();
    i.version = trimmed(itemAs<QLineEdit>(12002)->text());
    i.volume = trimmed(itemAs<QLineEdit>(12003)->text());
    i.label = trimmed(itemAs<QLineEdit>(12004)->text());
    i.productPath = productPathOf(itemAs<QLineEdit>(12005)->text());
    i.installProgram = trimmed(itemAs<QLineEdit>(12006)->text());
    i.installParameters = trimmed(itemAs<QLineEdit>(12007)->text());
    if (!i.installParameters.empty()) {
        i.responseFile = gant::FindResponseFile(i.installParameters);
    }
    i.deinstallProgram = trimmed(itemAs<QLineEdit>(12009)->text());
    i.deinstallParameters = trimmed(itemAs<QLineEdit>(12010)->text());
}

// The six task dialogs.
#include "dpk_task_dialogs.h"

#include <strings.h>

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>

#include "dpk_app.h"
#include "dpk_ids.h"
#include "dpk_properties.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "zeqtui_modal.h"

namespace {

namespace ctl = dpkview::ctl;
namespace dlg = dpkview::dlg;

// A context list ends with kContextEnd, so this one is empty. It is a named array because
// buildTable() takes it as an array.
const long kNoContext[] = {kContextEnd};

// The name of the package of the list's first selected row, or "".
std::string selectedPackageName(const CLV_Wnd& list)
{
    // With several rows selected only the first counts, as the tasks store a single package name.
    const ObjDataList selection = list.selectedObjects();
    return selection.empty() ? std::string() : packageName(selection.front().sequenceNumber);
}

// Makes the package list over its placeholder and fills it.
DMListWnd* makePackageList(DPKDialog& dialog, PackageCtlObj& packages)
{
    // The dialogs keep this pointer and use it in their exchanges, but do not delete it
    // themselves.
    auto* list = new DMListWnd;
    replacePlaceholder(*dialog.page(), ctl::kPackagePlaceholder, ctl::kPackageList, list);
    list->addListStyle(0x4000 | 0x4);
    // The wait cursor and the lock last until the function returns and so cover both the reading
    // of the packages and the filling of the rows.
    zeqtui::WaitCursor wait;
    TaskLock lock;
    list->fill(packages.buildTable(kNoContext), &packages, {kContextEnd});
    return list;
}

}  // namespace

// Puts the list where the template has its placeholder, under the placeholder's id. The id is
// changed afterwards, and only when the caller wants another one: the deinstall dialog passes the
// same id twice and skips that step.
void replacePlaceholder(zeqtui::Window& page, int placeholder, int id, CLV_Wnd* list)
{
    page.controls().replace(placeholder, list);
    if (id != placeholder)
        page.controls().setId(placeholder, id);
}

// Selects the first row whose second cell equals the name without regard to case, so a stored
// "GAMMA" finds the row "Gamma". The former selection is dropped in every case, also when the name
// is empty or not found; the result is then false.
bool selectByName(CLV_Wnd& list, const std::string& name)
{
    list.deselectAll();
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const ListRow& row = list.rowAt(i);
        // The name is in cell 1, so a row with fewer than two cells is passed over instead of
        // being read beyond its end.
        if (row.cells.size() > 1 && ::strcasecmp(row.cells[1].text.c_str(), name.c_str()) == 0) {
            list.select(static_cast<long>(i), true);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------ distribute

DistPackDlg::DistPackDlg() : DPKDialog(dlg::kDistribute, 148, 12) { }

void DistPackDlg::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.comboText(ctl::kHost, hostName_);
}

bool DistPackDlg::onInitDialog()
{
    return runTask(__FILE__, __LINE__, [this] {
        // Set before the list is built, as buildTable() reads the packages through this object.
        packages_.distributionHeld = true;
        packageList_ = makePackageList(*this, packages_);
        packageList_->setSelectionNotifier([this] { onListNotify(); });
        // Typing a host also takes the page into the members at once, whereas choosing an item
        // from the list only marks the task as modified.
        page()->on(ctl::kHost, zeqtui::Notify::EditChange, [this](const zeqtui::Event&) {
            setModified(true);
            exchange(true);
        });
        page()->on(ctl::kHost, zeqtui::Notify::SelChange, [this](const zeqtui::Event&) { setModified(true); });
        return true;
    });
}

void DistPackDlg::fillHosts(const std::vector<std::string>& hosts)
{
    auto* combo = page()->itemAs<QComboBox>(ctl::kHost);
    combo->clear();
    for (const std::string& host : hosts)
        combo->addItem(QString::fromStdString(host));
    // Qt makes the first item added to an empty combo box the current one, so without this the
    // first host would look chosen.
    combo->setCurrentIndex(-1);  // filled, nothing chosen
}

// Answers a selection in the package list: the host box is filled with the hosts that hold the
// package, and its linked host is preselected. With "alpha", held by h1 and h3 and linked to h3,
// the box has two items and shows h3.
void DistPackDlg::onListNotify()
{
    // Skips the selections that exchange() makes itself, notices that come before the list pointer
    // is set, and an emptied selection, for which front() below would have no element.
    if (loading_ || !packageList_ || !packageList_->hasSelection())
        return;
    setModified(true);
    runTask(__FILE__, __LINE__, [this] {
        const long package = packageList_->selectedObjects().front().sequenceNumber;
        fillHosts(owningHostNames(package));
        hostName_ = QString::fromStdString(linkedHostName(package));
        auto* combo = page()->itemAs<QComboBox>(ctl::kHost);
        // MatchFixedString compares without case. If the linked host is not among the holding
        // hosts, nothing is chosen.
        const int found = combo->findText(hostName_, Qt::MatchFixedString);
        if (found >= 0)
            combo->setCurrentIndex(found);
        // Reads the box back, so hostName_ ends up as what is shown: a linked host that was not
        // found does not stay in the member unseen.
        return exchange(true);
    });
}

// Moves values between the page and the members, to the members if toMembers is true. updateData()
// handles the host text, the rest handles the package, which is kept by name and not by row.
bool DistPackDlg::exchange(bool toMembers)
{
    if (!updateData(toMembers))
        return false;
    TaskLock lock;
    if (toMembers) {
        // A saved package that no longer exists stays until another is
        // chosen: the task is then refused naming it, and the saved task
        // keeps it, instead of losing it without a word.
        const std::string chosen = selectedPackageName(*packageList_);
        if (!chosen.empty() || !packageMissing_)
            packageName_ = chosen;
        // Stays set only while it was set and nothing is chosen. Suppose the stored name is
        // "delta" and the list has no such row: an empty selection keeps "delta", choosing "alpha"
        // replaces it and clears the flag, and a later empty selection then really empties the
        // name.
        packageMissing_ = packageMissing_ && chosen.empty();
        return true;
    }
    auto* combo = page()->itemAs<QComboBox>(ctl::kHost);
    if (hostName_.isEmpty())
        combo->setCurrentIndex(-1);
    else if (combo->currentText() != hostName_)
        combo->setEditText(hostName_);  // a host that is no item stays as text
    // Selecting the stored package must not refill the hosts.
    loading_ = true;
    // Missing means a name was stored but no row has it; a task stored without a package is not
    // missing one. The call to selectByName() comes first because the selection must be set in
    // either case.
    packageMissing_ = !selectByName(*packageList_, packageName_) && !packageName_.empty();
    loading_ = false;
    return true;
}

// Both members are read before exchange(false) shows them. The host list is not filled here, so a
// stored host appears as plain text in the box.
bool DistPackDlg::loadFromStatement()
{
    packageName_ = stringParameter(150);
    hostName_ = QString::fromStdString(stringParameter(152));
    exchange(false);
    return true;
}

bool DistPackDlg::storeToStatement()
{
    exchange(true);
    // The old parameters go first, so that a value emptied since the last store leaves no
    // parameter behind. Only non-empty values are then written: with no package and the host "h1",
    // parameter 152 is the only one.
    removeParameters();
    if (!packageName_.empty())
        setStringParameter(150, packageName_);
    if (!hostName_.isEmpty())
        setStringParameter(152, hostName_.toStdString());
    return true;
}

// ------------------------------------------------------------ install

InstallDlg::InstallDlg() : DPKDialog(dlg::kInstall, 28, 5) { }

void InstallDlg::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kResponseFile, responseFile_);
    dx.check(ctl::kOverwriteInstalled, optionFlag_);
    dx.check(ctl::kUseResponseFile, useResponseFile_);
}

bool InstallDlg::onInitDialog()
{
    return runTask(__FILE__, __LINE__, [this] {
        packageList_ = makePackageList(*this, packages_);
        packageList_->setSelectionNotifier([this] { setModified(true); });
        page()->on(ctl::kBrowseResponseFile, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { onBrowse(); });
        page()->on(ctl::kResponseFile, zeqtui::Notify::Change, [this](const zeqtui::Event&) { onOptionChanged(); });
        for (int id : {ctl::kOverwriteInstalled, ctl::kUseResponseFile})
            page()->on(id, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { onOptionChanged(); });
        enablePath();
        return true;
    });
}

// Works from the member, so it is right only after useResponseFile_ has been set, by the
// constructor's state or by an exchange.
void InstallDlg::enablePath()
{
    page()->item(ctl::kResponseFile)->setEnabled(useResponseFile_ != 0);
    page()->item(ctl::kBrowseResponseFile)->setEnabled(useResponseFile_ != 0);
}

void InstallDlg::onBrowse()
{
    QFileDialog chooser(page(), QString(), QString(), QStringLiteral("All Files (*.*) (*.rsp)"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setOption(QFileDialog::ReadOnly);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.selectFile(QStringLiteral("*.rsp"));
    // Cancelling leaves the path and the modified state as they were.
    if (zeqtui::runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    responseFile_ = chooser.selectedFiles().front();
    exchange(false);
    setModified(true);
}

// Runs on clicks and on typing in the path. It reads the button itself, because useResponseFile_
// follows the button only at the next exchange to the members.
void InstallDlg::onOptionChanged()
{
    const bool on = page()->itemAs<QAbstractButton>(ctl::kUseResponseFile)->isChecked();
    page()->item(ctl::kResponseFile)->setEnabled(on);
    page()->item(ctl::kBrowseResponseFile)->setEnabled(on);
    setModified(true);
}

bool InstallDlg::exchange(bool toMembers)
{
    if (!updateData(toMembers))
        return false;
    // Comes after updateData(), so that in both directions the path field and the browse button
    // follow the flag that the page now shows.
    enablePath();
    TaskLock lock;
    if (toMembers)
        packageName_ = selectedPackageName(*packageList_);
    else
        selectByName(*packageList_, packageName_);
    return true;
}

bool InstallDlg::loadFromStatement()
{
    packageName_ = stringParameter(29);
    // The option is stored as a word, not a number: text 203 means on, compared without case, and
    // whatever else is found there means off.
    optionFlag_ = ::strcasecmp(stringParameter(200).c_str(), nlsString(203).c_str()) == 0 ? 1 : 0;
    responseFile_ = QString::fromStdString(stringParameter(222));
    // The statement has no parameter of its own for this box. A stored path means that it is
    // ticked, and an empty one that it is not.
    useResponseFile_ = responseFile_.isEmpty() ? 0 : 1;
    exchange(false);
    return true;
}

bool InstallDlg::storeToStatement()
{
    exchange(true);
    removeParameters();
    if (!packageName_.empty())
        setStringParameter(29, packageName_);
    // Written in both states, so a task without a package still has this one parameter, with text
    // 202 while the box is clear.
    setStringParameter(200, nlsString(optionFlag_ ? 203 : 202));
    // A path left in the field of a cleared box is not stored; otherwise the next load would tick
    // the box again.
    if (useResponseFile_)
        setStringParameter(222, responseFile_.toStdString());
    return true;
}

// ------------------------------------------------------------ delete

DelPackDlg::DelPackDlg() : DPKDialog(dlg::kDeletePackage, 154, 13) { }

bool DelPackDlg::onInitDialog()
{
    return runTask(__FILE__, __LINE__, [this] {
        packageList_ = makePackageList(*this, packages_);
        packageList_->setSelectionNotifier([this] { setModified(true); });
        return true;
    });
}

// Has no doDataExchange() of its own: the package name is carried by the list selection alone, in
// both directions.
bool DelPackDlg::exchange(bool toMembers)
{
    if (!updateData(toMembers))
        return false;
    TaskLock lock;
    if (toMembers)
        packageName_ = selectedPackageName(*packageList_);
    else
        selectByName(*packageList_, packageName_);
    return true;
}

bool DelPackDlg::loadFromStatement()
{
    packageName_ = stringParameter(156);
    exchange(false);
    return true;
}

bool DelPackDlg::storeToStatement()
{
    exchange(true);
    removeParameters();
    if (!packageName_.empty())
        setStringParameter(156, packageName_);
    return true;
}

// ------------------------------------------------------------ deinstall

DeinstallDlg::DeinstallDlg() : DPKDialog(dlg::kDeinstall, 30, 6) { }

// Builds the two product lists, fills them and ties them together through pair_, which moves rows
// between them. The lists are made outside runTask(), and the pair is wired even when the filling
// failed; the result then tells of the failure.
bool DeinstallDlg::onInitDialog()
{
    left_ = new CAddDelListWnd;
    right_ = new CAddDelListWnd;
    replacePlaceholder(*page(), ctl::kAvailableProducts, ctl::kAvailableProducts, left_);
    replacePlaceholder(*page(), ctl::kChosenProducts, ctl::kChosenProducts, right_);
    const bool built = runTask(__FILE__, __LINE__, [this] {
        zeqtui::WaitCursor wait;
        const long everyProduct[] = {0, kContextEnd};
        left_->fill(available_.buildTable(everyProduct), &available_, {0, kContextEnd});
        right_->fill(chosen_.buildTable(everyProduct), &chosen_, {0, kContextEnd});
        return true;
    });
    PairParts parts;
    parts.left = left_;
    parts.right = right_;
    parts.add = [this](bool on) { page()->item(ctl::kAddProducts)->setEnabled(on); };
    parts.remove = [this](bool on) { page()->item(ctl::kRemoveProducts)->setEnabled(on); };
    parts.addCommand = ctl::kAddProducts;
    parts.removeCommand = ctl::kRemoveProducts;
    // Gives the pair a way to run the add or remove command itself. Every id other than the add
    // command removes.
    parts.sendCommand = [this](long id) {
        if (id == ctl::kAddProducts)
            pair_.addSelected();
        else
            pair_.removeSelected();
    };
    // The parts are moved into the pair and must not be used afterwards. The chosen object and
    // both lists get the address of pair_, a member of this dialog.
    pair_.init(std::move(parts));
    chosen_.attachPair(&pair_);
    left_->setPair(&pair_);
    right_->setPair(&pair_);
    page()->on(ctl::kAddProducts, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) {
        pair_.addSelected();
        setModified(true);
    });
    page()->on(ctl::kRemoveProducts, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) {
        pair_.removeSelected();
        setModified(true);
    });
    return built;
}

// To the members, it collects the products of the right list. To the page, it starts from an empty
// right list and moves the stored products over by the same path that the add button uses.
bool DeinstallDlg::exchange(bool toMembers)
{
    if (!updateData(toMembers))
        return false;
    TaskLock lock;
    if (toMembers) {
        // Every row of "Products to deinstall" is deinstalled, whatever is
        // selected there: the list is what the user chose.
        products_.clear();
        for (const CObjData& d : right_->allObjects())
            products_.push_back(Product(d.sequenceNumber));
        return true;
    }
    // Returns rows of an earlier load to the left list first. Without this findRow() could not
    // find them there, and products of the former task would remain chosen.
    pair_.removeAll();
    left_->deselectAll();
    for (const Product& product : products_) {
        const long row = left_->findRow(product.objectID().sequenceID_);
        // A negative row means that the left list does not have the product; it is then passed
        // over. For stored product 2, the row of L2 is selected here and moved by addSelected()
        // below.
        if (row >= 0)
            left_->select(row, true);
    }
    pair_.addSelected();
    return true;
}

bool DeinstallDlg::loadFromStatement()
{
    ActualParameterList parameters;
    statement().actualParameters(parameters);
    products_.clear();
    for (const ActualParameter& parameter : parameters)
        products_.push_back(Product(ObjectParameter(parameter).object()));
    exchange(false);
    return true;
}

// Stores one object parameter for each chosen product, all under the same formal parameter, the
// one named by text 31.
bool DeinstallDlg::storeToStatement()
{
    exchange(true);
    statement().setActualParameters({});
    const FormalParameter formal = statement().operation().formalParameter(nlsString(31));
    std::vector<ObjectParameter> made;
    ActualParameterList list;
    for (std::size_t i = 0; i < products_.size(); ++i) {
        made.emplace_back(0);
        // The list takes the parameter objects, while made keeps a handle on each in the same
        // order, so made[i] belongs to products_[i] in the loop below.
        list.push_back(made.back());
    }
    // The parameters are attached to the statement first and get their formal parameter and
    // product afterwards, through the handles in made.
    statement().setActualParameters(list);
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i].setFormalParameter(formal);
        made[i].setObject(products_[i]);
    }
    return true;
}

// ------------------------------------------------------------ notes

NoteDlg::NoteDlg(unsigned templateId, long operationNameId, long builtInId, long noteId)
    : DPKDialog(templateId, operationNameId, builtInId)
{
    // When the application did not start, neither the operation's description nor the note's text
    // is looked up, and both members stay empty.
    if (!started())
        return;
    // The description comes from the object model and therefore needs runTask(); the note is a
    // string of the resource library and is read outside it.
    runTask(__FILE__, __LINE__, [&] {
        description_ = QString::fromStdString(operationDescription(builtInId));
        return true;
    });
    note_ = QString::fromStdString(DPKApp::instance().viewString(noteId));
}

void NoteDlg::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kDescription, description_);
    dx.text(ctl::kNote, note_);
}

std::unique_ptr<DPKDialog> makeInstallDlg()
{
    return std::make_unique<InstallDlg>();
}
std::unique_ptr<DPKDialog> makeDeinstallDlg()
{
    return std::make_unique<DeinstallDlg>();
}
std::unique_ptr<DPKDialog> makeDistPackDlg()
{
    return std::make_unique<DistPackDlg>();
}
std::unique_ptr<DPKDialog> makePropConfigDlg()
{
    // This dialog and the refresh dialog share one class. The arguments are the template, the text
    // id of the operation's name, the operation's built-in number and the text id of the note.
    return std::make_unique<NoteDlg>(dlg::kPropagateConfigurations, 210, 11, 353);
}
std::unique_ptr<DPKDialog> makeRefreshObjDlg()
{
    return std::make_unique<NoteDlg>(dlg::kRefreshObjects, 27, 2, 131);
}
std::unique_ptr<DPKDialog> makeDelPackDlg()
{
    return std::make_unique<DelPackDlg>();
}

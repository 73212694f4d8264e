// Product and package property dialogs.
#include "dpk_property_dialogs.h"

#include "dpk_app.h"
#include "dpk_dialog.h"
#include "dpk_ids.h"
#include "dpk_properties.h"
#include "dpk_task_dialogs.h"
#include "zeqtui_modal.h"

namespace {

namespace ctl = dpkview::ctl;

// Both load() methods call this from their handler. The TaskLock of the try block is destroyed by
// then, so the box does not hold it while it waits.
void showLookupFailure(QWidget* parent)
{
    zeqtui::messageBox(parent, QString::fromStdString(DPKApp::instance().viewString(268)), QString(),
                       zeqtui::Buttons::Ok, zeqtui::Icon::Stop);
}

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

ProductPropertiesDlg::ProductPropertiesDlg(long sequenceNumber)
    : Dialog(DPKApp::instance().catalogue(), dpkview::dlg::kProductProperties), sequenceNumber_(sequenceNumber)
{ }

void ProductPropertiesDlg::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kProductLabel, label);
    dx.text(ctl::kProductOs, os);
    dx.text(ctl::kProductVersion, version);
    dx.text(ctl::kProductSize, size);
}

// Reads first and assigns afterwards: if the reading throws, the members keep their former values,
// and neither the title nor the controls are touched. On success updateData(false) carries the
// members to the controls.
bool ProductPropertiesDlg::load()
{
    try {
        TaskLock lock;
        const ProductProperties p = readProductProperties(sequenceNumber_);
        label = text(p.label);
        os = text(p.os);
        version = text(p.version);
        size = text(p.size);
        title = text(p.title);
    } catch (...) {  // an object-model message or any other failure
        showLookupFailure(this);
        return false;
    }
    setWindowTitle(title);
    updateData(false);
    return true;
}

PackagePropertiesDlg::PackagePropertiesDlg(long sequenceNumber)
    : Dialog(DPKApp::instance().catalogue(), dpkview::dlg::kPackageProperties), sequenceNumber_(sequenceNumber)
{
    // The list must be in place of the template's placeholder before load() fills it.
    products_ = new DMListWnd;
    replacePlaceholder(*this, ctl::kProductsPlaceholder, ctl::kProductList, products_);
    products_->addListStyle(0x4000 | 0x4);
}

void PackagePropertiesDlg::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kHost, host);
    dx.text(ctl::kPackageCreated, created);
    dx.text(ctl::kPackageName, name);
    dx.text(ctl::kPackageOs, os);
}

bool PackagePropertiesDlg::load()
{
    try {
        TaskLock lock;
        PackageProperties p;
        {
            // The inner block ends the wait cursor as soon as the reading is done, whether it
            // returns or throws.
            zeqtui::WaitCursor wait;
            p = readPackageProperties(sequenceNumber_, productsOwner_);
        }
        // The rows are moved out of p, while its text fields are still read below. The list is
        // given the address of productsOwner_, which is a member and not a local because the list
        // goes on being used after load() returns.
        products_->fill(std::move(p.products), &productsOwner_, {sequenceNumber_, kContextEnd});
        name = text(p.name);
        created = text(p.created);
        os = text(p.os);
        host = text(p.host);
        title = text(p.title);
    } catch (...) {  // an object-model message or any other failure
        showLookupFailure(this);
        return false;
    }
    setWindowTitle(title);
    updateData(false);
    return true;
}

// Runs the dialog for one object and returns when it is closed. Every kind other than Product is
// opened as a package.
void openObjectProperties(ObjectKind kind, long sequenceNumber)
{
    if (kind == ObjectKind::Product) {
        ProductPropertiesDlg dialog(sequenceNumber);
        zeqtui::runModal(dialog);
    } else {
        PackagePropertiesDlg dialog(sequenceNumber);
        zeqtui::runModal(dialog);
    }
}

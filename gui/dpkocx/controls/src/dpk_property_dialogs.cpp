// Product and package property dialogs.
#include "dpk_property_dialogs.h"

#include "dpk_app.h"
#include "dpk_dialog.h"
#include "dpk_ids.h"
#include "dpk_task_dialogs.h"
#include "om_host.h"
#include "om_message.h"
#include "om_package.h"
#include "om_product.h"
#include "zeqtui_modal.h"

namespace {

namespace ctl = dpkview::ctl;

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

bool ProductPropertiesDlg::load()
{
    try {
        TaskLock lock;
        const Product product(sequenceNumber_);
        label = text(product.interfaceLabel());
        os = text(loadOsName(product.os()));
        version = text(product.version());
        size = text(formatNumber(viewText(61295), product.productSize()));
        title = text(viewText(146) + " - " + product.productName());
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
        const Package package(sequenceNumber_);
        {
            zeqtui::WaitCursor wait;
            const long context[] = {sequenceNumber_, kContextEnd};
            products_->fill(productsOwner_.buildTable(context), &productsOwner_, {sequenceNumber_, kContextEnd});
        }
        name = text(package.name());
        const OMTime date = package.creationDate();
        created = date.isValid() ? text(formatDateTime(date.value)) : QString();
        os = text(loadOsName(package.os()));
        host.clear();
        try {
            host = text(package.linkedHost().hostName());
        } catch (const OMMessage& m) {
            if (m.id() != 87)
                throw;  // a package without a linked host shows an empty field
        }
        title = text(viewText(28466) + " - " + package.name());
    } catch (...) {  // an object-model message or any other failure
        showLookupFailure(this);
        return false;
    }
    setWindowTitle(title);
    updateData(false);
    return true;
}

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

// The read-only property dialogs of a product and of a package, opened by
// the list windows' open command. Both read the object model under its lock
// when they are initialised (dpk_properties.h reads, the dialog shows); an
// object that cannot be read shows string 268 and leaves the fields empty.
#pragma once

#include <QString>

#include "dpk_ctlobj.h"
#include "dpk_listwnd.h"
#include "zeqtui_window.h"

class ProductPropertiesDlg : public zeqtui::Dialog {
public:
    explicit ProductPropertiesDlg(long sequenceNumber);
    // Reads the product; false (after the message) when it cannot.
    bool load();

    QString label, os, version, size, title;

protected:
    void onInitDialog() override { load(); }
    void doDataExchange(zeqtui::DataExchange& dx) override;

private:
    long sequenceNumber_;
};

class PackagePropertiesDlg : public zeqtui::Dialog {
public:
    explicit PackagePropertiesDlg(long sequenceNumber);
    bool load();
    DMListWnd* productList() const { return products_; }

    QString host, created, name, os, title;

protected:
    void onInitDialog() override { load(); }
    void doDataExchange(zeqtui::DataExchange& dx) override;

private:
    long sequenceNumber_;
    PackageProductsCtlObj productsOwner_;
    DMListWnd* products_ = nullptr;
};

// Shows the dialog of `kind` for `sequenceNumber` modally (the module's
// object opener).
void openObjectProperties(ObjectKind kind, long sequenceNumber);

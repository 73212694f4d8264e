// The six task dialogs: distribute package, install, properties
// configuration, deinstall, delete package and refresh objects. Each turns
// its fields into the string or object parameters of its statement and
// back; the list windows replace their templates' placeholders.
#pragma once

#include <QString>

#include "dpk_ctlobj.h"
#include "dpk_dialog.h"
#include "dpk_list_pair.h"
#include "dpk_listwnd.h"
#include "om_package.h"
#include "om_product.h"

// Makes the list window `list` in the place of placeholder `placeholder`
// of `page` under control id `id`.
void replacePlaceholder(zeqtui::Window& page, int placeholder, int id, CLV_Wnd* list);

// Selects the first row whose column 1 text equals `name`, case ignored;
// clears the selection first. False when no row matches.
bool selectByName(CLV_Wnd& list, const std::string& name);

class DistPackDlg : public DPKDialog {
public:
    DistPackDlg();
    DMListWnd* packageList() const { return packageList_; }
    // The list's selection changed (the list's notification).
    void onListNotify();
    bool exchange(bool toMembers);
    void doDataExchange(zeqtui::DataExchange& dx) override;

protected:
    bool onInitDialog() override;
    bool loadFromStatement() override;
    bool storeToStatement() override;

private:
    void fillHosts(const std::vector<std::string>& hosts);

    QString hostName_;
    std::string packageName_;
    // The saved task's package is in the list no longer (deleted since):
    // it stays the task's until the user chooses another.
    bool packageMissing_ = false;
    PackageCtlObj packages_;
    DMListWnd* packageList_ = nullptr;
    bool loading_ = false;
};

class InstallDlg : public DPKDialog {
public:
    InstallDlg();
    DMListWnd* packageList() const { return packageList_; }
    void onBrowse();
    void onOptionChanged();
    bool exchange(bool toMembers);
    void doDataExchange(zeqtui::DataExchange& dx) override;

protected:
    bool onInitDialog() override;
    bool loadFromStatement() override;
    bool storeToStatement() override;

private:
    void enablePath();

    QString responseFile_;
    int optionFlag_ = 0;
    int useResponseFile_ = 0;
    std::string packageName_;
    PackageCtlObj packages_;
    DMListWnd* packageList_ = nullptr;
};

class DelPackDlg : public DPKDialog {
public:
    DelPackDlg();
    DMListWnd* packageList() const { return packageList_; }
    bool exchange(bool toMembers);

protected:
    bool onInitDialog() override;
    bool loadFromStatement() override;
    bool storeToStatement() override;

private:
    std::string packageName_;
    PackageCtlObj packages_;
    DMListWnd* packageList_ = nullptr;
};

class DeinstallDlg : public DPKDialog {
public:
    DeinstallDlg();
    CAddDelListWnd* left() const { return left_; }
    CAddDelListWnd* right() const { return right_; }
    CAddDelPair& pair() { return pair_; }
    bool exchange(bool toMembers);

protected:
    bool onInitDialog() override;
    bool loadFromStatement() override;
    bool storeToStatement() override;

private:
    HostProductsCtlObj available_;
    PairedChosenProductsCtlObj chosen_;
    CAddDelListWnd* left_ = nullptr;
    CAddDelListWnd* right_ = nullptr;
    CAddDelPair pair_;
    ProductList products_;
};

// The two dialogs that only show their operation's description and a note.
class NoteDlg : public DPKDialog {
public:
    NoteDlg(unsigned templateId, long operationNameId, long builtInId, long noteId);
    const QString& description() const { return description_; }
    const QString& note() const { return note_; }
    void doDataExchange(zeqtui::DataExchange& dx) override;

protected:
    bool loadFromStatement() override { return true; }
    bool storeToStatement() override { return true; }

private:
    QString description_;
    QString note_;
};

std::unique_ptr<DPKDialog> makeInstallDlg();
std::unique_ptr<DPKDialog> makeDeinstallDlg();
std::unique_ptr<DPKDialog> makeDistPackDlg();
std::unique_ptr<DPKDialog> makePropConfigDlg();
std::unique_ptr<DPKDialog> makeRefreshObjDlg();
std::unique_ptr<DPKDialog> makeDelPackDlg();

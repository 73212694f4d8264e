// A minimal property sheet: pages built from child templates under tabs,
// OK, Cancel and Help (no Apply). A tab change asks the current page
// (onKillActive) and then the sheet's owner; a refused change goes back to
// the page that was current, without asking again.
#pragma once

#include <vector>

#include "zeqtui_window.h"

class QTabWidget;
class QPushButton;

namespace zeqtui {

class PropertySheet : public Dialog {
public:
    // The control ids of the sheet: its tabs (select a page through them),
    // and the buttons.
    static constexpr int kTabsId = 12320;

    explicit PropertySheet(const QString& caption, QWidget* parent = nullptr);
    ~PropertySheet() override;

    // Adds a page under its title; the sheet takes it. Answers its index.
    int addPage(Page* page);
    int pageCount() const;
    Page* page(int index) const;
    int activeIndex() const;
    Page* activePage() const;
    // Makes page `index` current through the same checks as a tab click;
    // false when refused.
    bool setActivePage(int index);
    // Asked after the current page agreed, before a change of page stands.
    void setChangeOwner(ChangeOwner* owner) { owner_ = owner; }
    QTabWidget* tabs() const { return tabs_; }

protected:
    // OK: the current page must agree (onKillActive); then every page's
    // onOk, and the sheet ends with 1. Cancel: every page's onCancel, 2.
    void onOk() override;
    void onCancel() override;
    void keyPressEvent(QKeyEvent* event) override;
    void defaultClick(int id) override;  // Help: the current page's help

private:
    void changed(int to);
    QTabWidget* tabs_;
    std::vector<Page*> pages_;
    ChangeOwner* owner_ = nullptr;
    int current_ = -1;
    bool guard_ = false;
};

}  // namespace zeqtui

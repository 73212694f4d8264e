// The Setup Collection sheet's logic, without windows (ZEUI_CollectSheet):
// it makes the option pages of the slots it is asked for, by its fixed
// table of the five pages (zeui_collect_pages.h, zeui_collect_schema.h),
// and holds them.
//
// The sheet's OK button follows the pages' readiness: each page's status,
// computed when the sheet adds it, counts at once, whether or not its tab
// is ever opened, so OK is enabled as soon as every page is ready; while it
// is not, the sheet names the first page that is not ready and its status
// line (NotReadyText). OK asks the pages in slot order (Database, Instance,
// Schema, Environment, Workload) to write their choices into the collection
// driver; the first that refuses is activated and the pages after it are
// not asked.
//
// GUI thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zeui_collect_options.h"

class ZECO_Collect;
class ZEOB_Tunesession;

class ZEUI_CollectSheet {
public:
    // The sheet of session's Setup Collection filling driver (not owned);
    // its pages open dialogs.
    ZEUI_CollectSheet(ZEOB_Tunesession& session, ZECO_Collect& driver, ZEUI_CollectDialogs dialogs = {});
    ~ZEUI_CollectSheet();
    ZEUI_CollectSheet(const ZEUI_CollectSheet&) = delete;
    ZEUI_CollectSheet& operator=(const ZEUI_CollectSheet&) = delete;

    // Adds the slot's page, made by the sheet's fixed table of the five
    // pages (its choices and its status computed at once, its readiness
    // entry that status); a slot has one page at most. Answers the page.
    ZEUI_CollectOptionsPage& AddPage(ZEUI_CollectSlot slot);
    ZEUI_CollectOptionsPage& AddDatabasePage() { return AddPage(ZEUI_CollectSlot::Database); }
    ZEUI_CollectOptionsPage& AddInstancePage() { return AddPage(ZEUI_CollectSlot::Instance); }
    ZEUI_CollectOptionsPage& AddSchemaPage() { return AddPage(ZEUI_CollectSlot::Schema); }
    ZEUI_CollectOptionsPage& AddEnvironmentPage() { return AddPage(ZEUI_CollectSlot::Environment); }
    ZEUI_CollectOptionsPage& AddWorkloadPage() { return AddPage(ZEUI_CollectSlot::Workload); }

    // The pages in the order added (the tabs' order).
    int PageCount() const { return static_cast<int>(m_order.size()); }
    ZEUI_CollectOptionsPage& Page(int index) const { return *m_order.at(index); }
    int IndexOf(const ZEUI_CollectOptionsPage& page) const;
    // The page of a slot, or null.
    ZEUI_CollectOptionsPage* Slot(ZEUI_CollectSlot slot) const;

    // A page's readiness: a page not ready disables OK at once; a ready one
    // enables it when every page is ready. Answers whether OK is enabled.
    bool SetPageReady(const ZEUI_CollectOptionsPage& page, bool ready);
    bool OkEnabled() const { return m_okEnabled; }
    // Told after OK's state changed.
    void OnOkChanged(std::function<void()> changed) { m_okChanged = std::move(changed); }
    // Told after any page reported its readiness.
    void OnReadinessChanged(std::function<void()> changed) { m_readinessChanged = std::move(changed); }
    // The first page (the tabs' order) that is not ready; null when all are.
    const ZEUI_CollectOptionsPage* FirstNotReady() const;
    // Why OK is disabled: message 23291 with that page's title (as the
    // view's tab shows it) and its status line; empty when all are ready.
    std::string NotReadyText(const std::string& title) const;

    // OK: the pages apply their choices in slot order. Answers -1 when all
    // accepted (the sheet ends with OK), else the index (the tabs' order) of
    // the page that refused, which the view activates.
    int Ok();

    ZEOB_Tunesession& Session() const { return m_session; }
    ZECO_Collect& Driver() const { return m_driver; }
    const ZEUI_CollectDialogs& Dialogs() const { return m_dialogs; }

private:
    ZEOB_Tunesession& m_session;
    ZECO_Collect& m_driver;
    const ZEUI_CollectDialogs m_dialogs;
    std::array<std::unique_ptr<ZEUI_CollectOptionsPage>, ZEUI_COLLECT_SLOTS> m_slots;
    std::vector<ZEUI_CollectOptionsPage*> m_order;
    std::vector<bool> m_readiness;
    bool m_okEnabled = false;
    std::function<void()> m_okChanged;
    std::function<void()> m_readinessChanged;
};

// The Setup Collection sheet (see zeui_collect_sheet.h).
#include "zeui_collect_sheet.h"

#include <cassert>

#include "zeui_collect_msgids.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_schema.h"
#include "zeui_message.h"

namespace {

// The page of each slot, in slot order.
using Factory = std::unique_ptr<ZEUI_CollectOptionsPage> (*)(ZEUI_CollectSheet&);
// Wraps the construction of one page type in a plain function returning the common base pointer,
// so that pages of different classes fit in one table.
template <class Page>
std::unique_ptr<ZEUI_CollectOptionsPage> Make(ZEUI_CollectSheet& sheet)
{
    return std::make_unique<Page>(sheet);
}
// AddPage indexes this table with the numeric value of ZEUI_CollectSlot, so the entries must keep
// the enum's order. A missing entry would still compile and leave a null function pointer.
constexpr Factory kFactories[ZEUI_COLLECT_SLOTS] = {Make<ZEUI_CollectDatabase>, Make<ZEUI_CollectInstance>,
                                                    Make<ZEUI_CollectSchema>, Make<ZEUI_CollectEnvironment>,
                                                    Make<ZEUI_CollectWorkload>};

}  // namespace

ZEUI_CollectSheet::ZEUI_CollectSheet(ZEOB_Tunesession& session, ZECO_Collect& driver, ZEUI_CollectDialogs dialogs)
    : m_session(session), m_driver(driver), m_dialogs(std::move(dialogs))
{ }

ZEUI_CollectSheet::~ZEUI_CollectSheet() = default;

// The slot owns the page, while m_order and m_readiness run parallel in the order of the AddPage
// calls. Each slot may be filled once. While the page's constructor runs, IndexOf cannot find it
// yet, and its false entry keeps OK disabled.
ZEUI_CollectOptionsPage& ZEUI_CollectSheet::AddPage(ZEUI_CollectSlot slot)
{
    std::unique_ptr<ZEUI_CollectOptionsPage>& held = m_slots[static_cast<int>(slot)];
    assert(!held);
    // The entry exists before the page computes its status.
    m_readiness.push_back(false);
    held = kFactories[static_cast<int>(slot)](*this);
    m_order.push_back(held.get());
    // The status the page computed from the session counts at once.
    SetPageReady(*held, held->Ready());
    return *held;
}

int ZEUI_CollectSheet::IndexOf(const ZEUI_CollectOptionsPage& page) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == &page)
            return static_cast<int>(i);
    }
    return -1;
}

ZEUI_CollectOptionsPage* ZEUI_CollectSheet::Slot(ZEUI_CollectSlot slot) const
{
    return m_slots[static_cast<int>(slot)].get();
}

// Returns whether OK may be enabled: with readiness {true, false, true}, setting the second page
// to true gives true. m_okChanged runs only when that result flips, m_readinessChanged on each
// call.
bool ZEUI_CollectSheet::SetPageReady(const ZEUI_CollectOptionsPage& page, bool ready)
{
    const int index = IndexOf(page);
    if (index >= 0)
        m_readiness[index] = ready;
    // Starting from the argument lets a page that is not in m_order, and so has no entry, still
    // hold OK back.
    bool all = ready;
    for (std::size_t i = 0; all && i < m_readiness.size(); ++i)
        all = m_readiness[i];
    if (all != m_okEnabled) {
        m_okEnabled = all;
        if (m_okChanged)
            m_okChanged();
    }
    if (m_readinessChanged)
        m_readinessChanged();
    return all;
}

const ZEUI_CollectOptionsPage* ZEUI_CollectSheet::FirstNotReady() const
{
    // Both bounds are needed because m_readiness is one entry longer than m_order while AddPage
    // builds a page.
    for (std::size_t i = 0; i < m_order.size() && i < m_readiness.size(); ++i) {
        if (!m_readiness[i])
            return m_order[i];
    }
    return nullptr;
}

std::string ZEUI_CollectSheet::NotReadyText(const std::string& title) const
{
    const ZEUI_CollectOptionsPage* page = FirstNotReady();
    if (page == nullptr)
        return std::string();
    const ZEUI_CollectControl& status = page->Control(zeres::ctl::kStatusMessage);
    return std::string(
        zeui_message_text(ZEUI_MSG_SHEET_NOT_READY, title.c_str(), status.text ? status.text->c_str() : "").View());
}

// Applies the pages in slot order and stops at the first refusal, returning that page's index in
// m_order, or -1 when none refused. Pages before the refusing one have already written to the
// driver.
int ZEUI_CollectSheet::Ok()
{
    for (const auto& page : m_slots) {
        if (page && !page->ApplyCollectOptions(m_driver))
            return IndexOf(*page);
    }
    return -1;
}

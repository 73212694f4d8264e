// The option pages' base and the Setup Collection sheet (see
// zeui_collect_options.h).
#include "zeui_collect_options.h"

#include <unistd.h>

#include <cassert>

#include "zedm_directory.h"
#include "zeli_list.h"
#include "zeob_tunesession.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_pages.h"
#include "zeui_collect_schema.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"

namespace {

// The page of each slot, in slot order.
using Factory = std::unique_ptr<ZEUI_CollectOptionsPage> (*)(ZEUI_CollectSheet&);
template <class Page>
std::unique_ptr<ZEUI_CollectOptionsPage> Make(ZEUI_CollectSheet& sheet)
{
    return std::make_unique<Page>(sheet);
}
constexpr Factory kFactories[ZEUI_COLLECT_SLOTS] = {Make<ZEUI_CollectDatabase>, Make<ZEUI_CollectInstance>,
                                                    Make<ZEUI_CollectSchema>, Make<ZEUI_CollectEnvironment>,
                                                    Make<ZEUI_CollectWorkload>};

const ZEUI_CollectControl kNoControl;

}  // namespace

// ---- The page.

ZEUI_CollectOptionsPage::ZEUI_CollectOptionsPage(ZEUI_CollectSheet& sheet, int templateId)
    : m_sheet(sheet), m_template(templateId)
{ }

ZEUI_CollectOptionsPage::~ZEUI_CollectOptionsPage() = default;

bool ZEUI_CollectOptionsPage::ApplyCollectOptions(ZECO_Collect&)
{
    return true;
}

void ZEUI_CollectOptionsPage::Clicked(int) { }

void ZEUI_CollectOptionsPage::Edited(int id, const std::string& text, ZEUI_EditNotice)
{
    SetText(id, text);
}

void ZEUI_CollectOptionsPage::Selected(int id, const std::vector<int>& selected)
{
    m_controls[id].selected = selected;
}

void ZEUI_CollectOptionsPage::Shown()
{
    if (m_shown)
        return;
    m_shown = true;
    // The indicators show the status the page computed before its window
    // existed (never both pictures on one spot).
    m_indicators = m_ready ? ZEUI_Indicators::Ready : ZEUI_Indicators::NotReady;
    Changed();
}

const ZEUI_CollectControl& ZEUI_CollectOptionsPage::Control(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? kNoControl : found->second;
}

bool ZEUI_CollectOptionsPage::Checked(int id) const
{
    return Control(id).check == 1;
}

std::string ZEUI_CollectOptionsPage::Text(int id) const
{
    const ZEUI_CollectControl& c = Control(id);
    return c.text ? *c.text : std::string();
}

void ZEUI_CollectOptionsPage::Changed()
{
    if (m_changed)
        m_changed();
}

void ZEUI_CollectOptionsPage::SetStatus(bool ready, long message, bool updateIndicators)
{
    m_ready = ready;
    m_message = message;
    if (updateIndicators)
        m_indicators = ready ? ZEUI_Indicators::Ready : ZEUI_Indicators::NotReady;
    Ctl(zeres::ctl::kStatusMessage).text = std::string(zeui_message_text(message).View());
    m_sheet.SetPageReady(*this, ready);
}

void ZEUI_CollectOptionsPage::SetReady()
{
    SetStatus(true, ZEUI_MSG_PAGE_READY, true);
}

bool ZEUI_CollectOptionsPage::SelectKwfFile()
{
    const ZEUI_CollectFileChooser& chooser = m_sheet.Dialogs().fileChooser;
    if (!chooser)
        return false;
    const std::optional<std::string> chosen = chooser(false);
    if (chosen)
        SetText(zeres::ctl::kKwfFile, *chosen);
    return chosen.has_value();
}

bool ZEUI_CollectOptionsPage::SelectSqlFile()
{
    const ZEUI_CollectFileChooser& chooser = m_sheet.Dialogs().fileChooser;
    if (!chooser)
        return false;
    const std::optional<std::string> chosen = chooser(true);
    if (chosen)
        SetText(zeres::ctl::kSqlFile, *chosen);
    return chosen.has_value();
}

std::vector<std::pair<std::string, long>> ZEUI_CollectOptionsPage::SessionInstances() const
{
    std::vector<std::pair<std::string, long>> instances;
    ZEDM_Directory node;
    zeui_guarded_step(ZEUI_MSG_CTX_INSTANCES, [&] {
        instances.clear();
        node.Id(m_sheet.Session().GetDatabaseId());
        node.GetChildrenByType(ZE_K_OBJ_INSTANCE);
    });
    for (const ZELI_ListEntry* e = node.Children()->Head(); e != nullptr; e = e->Next()) {
        auto* child = static_cast<ZEDM_Directory*>(e->Element());
        instances.emplace_back(std::string(child->Name().View()), child->Id());
    }
    return instances;
}

bool ZEUI_CollectOptionsPage::CheckFile(const std::string& name, const char* kind, int control)
{
    if (!name.empty() && ::access(name.c_str(), F_OK) == 0)
        return true;
    zeui_message(ZEUI_MSG_NO_SUCH_FILE, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION, kind, name.c_str());
    m_focusControl = control;
    Changed();
    return false;
}

// ---- The sheet.

ZEUI_CollectSheet::ZEUI_CollectSheet(ZEOB_Tunesession& session, ZECO_Collect& driver, ZEUI_CollectDialogs dialogs)
    : m_session(session), m_driver(driver), m_dialogs(std::move(dialogs))
{ }

ZEUI_CollectSheet::~ZEUI_CollectSheet() = default;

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

bool ZEUI_CollectSheet::SetPageReady(const ZEUI_CollectOptionsPage& page, bool ready)
{
    const int index = IndexOf(page);
    if (index >= 0)
        m_readiness[index] = ready;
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

int ZEUI_CollectSheet::Ok()
{
    for (const auto& page : m_slots) {
        if (page && !page->ApplyCollectOptions(m_driver))
            return IndexOf(*page);
    }
    return -1;
}

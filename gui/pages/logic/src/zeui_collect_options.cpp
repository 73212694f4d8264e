// The option pages' base (see zeui_collect_options.h).
#include "zeui_collect_options.h"

#include <unistd.h>

#include "zedm_directory.h"
#include "zeli_list.h"
#include "zeob_tunesession.h"
#include "zeui_collect_msgids.h"
#include "zeui_collect_sheet.h"
#include "zeui_guarded_step.h"
#include "zeui_message.h"

namespace {

// What Control returns for an id without an entry, so that asking about a control does not add one
// to the map.
const ZEUI_CollectControl kNoControl;

}  // namespace

// ---- The page.

ZEUI_CollectOptionsPage::ZEUI_CollectOptionsPage(ZEUI_CollectSheet& sheet, int templateId)
    : m_sheet(sheet), m_template(templateId)
{ }

ZEUI_CollectOptionsPage::~ZEUI_CollectOptionsPage() = default;

// A page without options of its own accepts. Pages that override this return false to refuse,
// after telling the user why.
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

// Later calls do nothing, so the indicators are set from the stored status once and from then on
// by SetStatus.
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

// A control without a text reads like one with an empty text.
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

// Keeps the status in the page, shows its message and reports it to the sheet. With
// updateIndicators false the pictures stay as they are; pages pass WasShown(), and Shown catches
// up from m_ready.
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

// Returns whether a file was chosen. Without a chooser, or when the choice is given up, the name
// already in the field stays. The chooser gets false for a KWF file and true for an SQL file.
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

// Returns (name, id) pairs in the order the directory gives them; the Database page sorts them
// itself. The names are copied into strings because node ends with this call. An empty list makes
// the pages turn to their file or trace sources.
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

// Tests that the name exists, not that it can be read. On false the user has been told, with kind
// in the message, and the focus is to go to the given control; the page should then refuse.
bool ZEUI_CollectOptionsPage::CheckFile(const std::string& name, const char* kind, int control)
{
    if (!name.empty() && ::access(name.c_str(), F_OK) == 0)
        return true;
    zeui_message(ZEUI_MSG_NO_SUCH_FILE, ZEUI_MB_OK | ZEUI_MB_EXCLAMATION, kind, name.c_str());
    m_focusControl = control;
    Changed();
    return false;
}

// The Implement tab (see zeui_implement_page.h).
#include "zeui_implement_page.h"

#include <QPushButton>

#include "zeqtui_units.h"
#include "zeres_ids.h"
#include "zeui_qt.h"

namespace {
namespace ctl = zeres::ctl;
}  // namespace

ZEUI_ImplementPage::ZEUI_ImplementPage(ZEUI_Document& document, const std::string& defaultDirectory, QWidget* parent)
    : Page(zeui_catalogue(), zeres::dlg::kImplementPage, parent), m_document(document),
      m_ctrl(new ZEUI_EditListCtrl(this)), m_logic(document, m_ctrl->List(), defaultDirectory)
{
    controls().replace(ctl::kImplementFiles, m_ctrl);
    m_ctrl->onEndEdit = [this] { return EndCellEdit(); };
    m_ctrl->onClick = [this] { m_ctrl->EditCurrentCell(); };
    // Escape gives a typed location up, a refused one too: the cell keeps
    // the location the file has.
    m_ctrl->onCancelEdit = [this] { m_ctrl->CloseEditor(); };
    on(ctl::kGenerateFiles, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { OnGenerateFiles(); });
    itemAs<QPushButton>(ctl::kGenerateFiles)->setEnabled(false);
}

ZEUI_ImplementPage::~ZEUI_ImplementPage() = default;

bool ZEUI_ImplementPage::EndCellEdit()
{
    if (!m_ctrl->IsEditing())
        return true;
    std::string text;
    m_ctrl->EditorText(&text);
    if (!m_logic.SetLocation(m_ctrl->List().CurrentRow(), text)) {
        m_ctrl->ReopenEditor();
        return false;
    }
    m_ctrl->SetCellTextAndClose(text);
    return true;
}

void ZEUI_ImplementPage::Reload()
{
    if (m_ctrl->IsEditing())
        m_ctrl->CloseEditor();
    m_logic.Init();
    m_ctrl->SyncRows();
    itemAs<QPushButton>(ctl::kGenerateFiles)->setEnabled(m_logic.GenerateEnabled());
}

void ZEUI_ImplementPage::RefreshIfStale()
{
    // A new plan drops the locations typed so far, an open editor's too.
    if (m_shown && m_document.Stale(zeres::dlg::kImplementPage))
        Reload();
}

void ZEUI_ImplementPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Reload();
    } else {
        RefreshIfStale();
    }
}

void ZEUI_ImplementPage::OnGenerateFiles()
{
    if (!EndCellEdit())
        return;
    m_logic.GenerateFiles();
}

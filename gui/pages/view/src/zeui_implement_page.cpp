// The Implement tab (see zeui_implement_page.h).
#include "zeui_implement_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "zeqtui_units.h"
#include "zeres_ids.h"
#include "zeui_qt.h"

namespace {
namespace ctl = zeres::ctl;
}  // namespace

ZEUI_ImplementPage::ZEUI_ImplementPage(ZEUI_Document& document, const std::string& defaultDirectory, QWidget* parent)
    : Page(zeui_catalogue(), zeres::dlg::kImplementPage, parent), m_document(document),
      m_ctrl(new ZEUI_EditListCtrl(this)), m_notice(new QLabel()), m_logic(document, m_ctrl->List(), defaultDirectory)
{
    // The list's place holds the list and, above it, what the page says
    // when the analysis plans no files.
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    m_notice->setWordWrap(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->setFrameShape(QFrame::StyledPanel);
    m_notice->setMargin(4);
    m_notice->hide();
    column->addWidget(m_notice);
    column->addWidget(m_ctrl, 1);
    controls().replace(ctl::kImplementFiles, box);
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
    const std::string notice = m_logic.NoticeText();
    m_notice->setText(QString::fromStdString(notice));
    m_notice->setVisible(!notice.empty());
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

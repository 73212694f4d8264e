// The Analyze tab (see zeui_analysis_page.h).
#include "zeui_analysis_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "zeres_ids.h"
#include "zeui_pages.h"
#include "zeui_qt.h"

namespace {
namespace ctl = zeres::ctl;
}  // namespace

ZEUI_AnalysisPage::ZEUI_AnalysisPage(ZEUI_Document& document, ZEUI_AnalysisLogic::RulesScope rules,
                                     ZEUI_ControlParameters show, QWidget* parent)
    : Page(zeui_catalogue(), zeres::dlg::kAnalyzePage, parent), m_logic(document, std::move(rules)),
      m_controlParameters(std::move(show)), m_font(zeui_fixed_pitch_font())
{
    itemAs<QPlainTextEdit>(ctl::kAnalysisText)->setFont(m_font);
    itemAs<QPlainTextEdit>(ctl::kAnalysisText)->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Only the callback is registered here. Sync runs when the logic reports a change, and the
    // logic's Init waits for the first showEvent.
    m_logic.OnChanged([this] { Sync(); });
    on(ctl::kPerformAnalysis, zeqtui::Notify::Clicked, [this](const zeqtui::Event&) { m_logic.PerformAnalysis(); });
    // The document is captured by reference, so it must outlive the page.
    on(ctl::kViewControlParameters, zeqtui::Notify::Clicked, [this, &document](const zeqtui::Event&) {
        if (m_controlParameters)
            m_controlParameters(document);
    });
}

ZEUI_AnalysisPage::~ZEUI_AnalysisPage() = default;

void ZEUI_AnalysisPage::Sync()
{
    auto* text = itemAs<QPlainTextEdit>(ctl::kAnalysisText);
    const QString status = zeui_qt(m_logic.StatusText());
    // Setting the text again would throw away the reader's scroll position and selection, so an
    // unchanged status is left alone.
    if (text->toPlainText() != status)
        text->setPlainText(status);
    // The template's label is as wide as "Never": a date or "Analysing ..."
    // keeps one line.
    auto* date = itemAs<QLabel>(ctl::kAnalysisDate);
    date->setWordWrap(false);
    date->setText(zeui_qt(m_logic.DateText()));
    date->setMinimumWidth(date->fontMetrics().horizontalAdvance(date->text()) + 2);
    itemAs<QPushButton>(ctl::kPerformAnalysis)->setEnabled(m_logic.ButtonsEnabled());
    // Without a callback for the parameters the button stays disabled, even when the logic enables
    // the others.
    itemAs<QPushButton>(ctl::kViewControlParameters)
        ->setEnabled(m_logic.ButtonsEnabled() && static_cast<bool>(m_controlParameters));
}

void ZEUI_AnalysisPage::RefreshIfStale()
{
    // A page that was never shown has not run Init yet, so there is nothing to refresh; its first
    // showEvent loads it.
    if (m_shown)
        m_logic.RefreshIfStale();
}

void ZEUI_AnalysisPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!m_shown) {
        // The flag makes Init run once in the page's life. Each later show only asks the logic to
        // refresh what went stale.
        m_shown = true;
        m_logic.Init();
    } else {
        m_logic.RefreshIfStale();
    }
}

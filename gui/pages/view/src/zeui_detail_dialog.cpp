// The Recommendation Detail dialog (see zeui_detail_dialog.h).
#include "zeui_detail_dialog.h"

#include <QLabel>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "zeres_ids.h"
#include "zeui_pages.h"
#include "zeui_qt.h"
#include "zeui_recommendations.h"
#include "zevd_validate.h"

// Shows one recommendation's label and its detail text in a read-only box of fixed pitch. The text
// comes either from a recommendation, of which only the pointer is kept here, or from strings
// copied in by the other constructor. Both constructors only store their source; onInitDialog
// turns it into text and fills the controls, so a recommendation must still exist when the dialog
// opens.
ZEUI_RecommendationDetailDialog::ZEUI_RecommendationDetailDialog(const ZEVD_Validate* recommendation, QWidget* parent)
    : Dialog(zeui_catalogue(), zeres::dlg::kRecommendationDetail, parent), m_recommendation(recommendation)
{ }

ZEUI_RecommendationDetailDialog::ZEUI_RecommendationDetailDialog(const std::string& label, const std::string& detail,
                                                                 const std::string& caption, QWidget* parent)
    : Dialog(zeui_catalogue(), zeres::dlg::kRecommendationDetail, parent), m_label(label), m_detail(detail),
      m_caption(caption)
{ }

ZEUI_RecommendationDetailDialog::~ZEUI_RecommendationDetailDialog() = default;

void ZEUI_RecommendationDetailDialog::onInitDialog()
{
    Dialog::onInitDialog();
    auto* box = itemAs<QPlainTextEdit>(zeres::ctl::kDetailText);
    box->setFont(zeui_fixed_pitch_font());
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The audit text is written at 80 columns: all of them show.
    box->setMinimumWidth(QFontMetrics(box->font()).horizontalAdvance(QString(82, QLatin1Char('M'))) +
                         box->verticalScrollBar()->sizeHint().width());
    // An empty caption leaves the title the dialog already has.
    if (!m_caption.empty())
        setWindowTitle(zeui_qt(m_caption));
    // A recommendation's texts are built only now and overwrite the stored strings, so both ways
    // of opening the dialog share the two lines that fill the controls.
    if (m_recommendation != nullptr) {
        m_label = std::string(m_recommendation->Recommendation().View());
        m_detail = zeui_recommendation_details(*m_recommendation);
    }
    itemAs<QLabel>(zeres::ctl::kDetailLabel)->setText(zeui_qt(m_label));
    box->setPlainText(zeui_qt(m_detail));
}

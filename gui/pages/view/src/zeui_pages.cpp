// The pages' registration (see zeui_pages.h).
#include "zeui_pages.h"

#include <QFontDatabase>

#include "zeui_analysis_page.h"
#include "zeui_collect_schema_view.h"
#include "zeui_collect_view.h"
#include "zeui_document.h"
#include "zeui_implement_page.h"
#include "zeui_msgids.h"
#include "zeui_qt.h"
#include "zeui_recommendation_page.h"

namespace {

ZEUI_ControlParameters& ControlParameters()
{
    static ZEUI_ControlParameters* show = new ZEUI_ControlParameters();
    return *show;
}

}  // namespace

void zeui_set_control_parameters(ZEUI_ControlParameters show)
{
    ControlParameters() = std::move(show);
}

const ZEUI_ControlParameters& zeui_control_parameters()
{
    return ControlParameters();
}

void zeui_register_pages()
{
    zeui_register_page(zeres::dlg::kCollectPage,
                       [](QWidget* parent) { return new ZEUI_CollectPage(*ZEUI_Document::The(), parent); });
    zeui_register_collect_hooks();
    zeui_register_schema_page();
    zeui_register_page(zeres::dlg::kAnalyzePage,
                       [](QWidget* parent) { return new ZEUI_AnalysisPage(*ZEUI_Document::The(), parent); });
    zeui_register_page(zeres::dlg::kRecommendationPage,
                       [](QWidget* parent) { return new ZEUI_RecommendationPage(*ZEUI_Document::The(), parent); });
    zeui_register_page(zeres::dlg::kImplementPage,
                       [](QWidget* parent) { return new ZEUI_ImplementPage(*ZEUI_Document::The(), parent); });
}

QFont zeui_fixed_pitch_font()
{
    QFont font(zeui_qt_message(ZEUI_MSG_DETAILS_FONT));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
    }
    return font;
}

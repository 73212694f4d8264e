// The pages' registration (see zeui_pages.h).
#include "zeui_pages.h"

#include <QFontDatabase>

#include "zeui_analysis_page.h"
#include "zeui_collect.h"
#include "zeui_collect_view.h"
#include "zeui_document.h"
#include "zeui_implement.h"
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

void zeui_add_pages(ZEUI_Parts& parts, ZEUI_PagesSettings settings)
{
    parts.pages[zeres::dlg::kCollectPage] = [](QWidget* parent) {
        return new ZEUI_CollectPage(*ZEUI_Document::The(), parent);
    };
    parts.pages[zeres::dlg::kAnalyzePage] = [](QWidget* parent) {
        return new ZEUI_AnalysisPage(*ZEUI_Document::The(), parent);
    };
    parts.pages[zeres::dlg::kRecommendationPage] = [](QWidget* parent) {
        return new ZEUI_RecommendationPage(*ZEUI_Document::The(), parent);
    };
    parts.pages[zeres::dlg::kImplementPage] = [](QWidget* parent) {
        return new ZEUI_ImplementPage(*ZEUI_Document::The(), parent);
    };
    zeui_add_collect_hooks(parts);
    parts.hooks.push_back({[rules = std::move(settings.rules)] { ZEUI_AnalysisLogic::SetRulesScope(rules); },
                           [] { ZEUI_AnalysisLogic::SetRulesScope(nullptr); }});
    parts.hooks.push_back(
        {[directory = std::move(settings.implementDirectory)] { ZEUI_ImplementLogic::SetDefaultDirectory(directory); },
         [] { ZEUI_ImplementLogic::SetDefaultDirectory(""); }});
    if (settings.collectorLogon)
        parts.hooks.push_back({zeui_register_collector_logon, [] { ZEUI_CollectLogic::SetLogonSource(nullptr); }});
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

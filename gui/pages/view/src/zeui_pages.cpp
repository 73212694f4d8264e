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

// Registers a factory for each of the four tabs under its dialog id, and supplies the fixed-pitch
// font that the text boxes share. Nothing is built here: a factory makes its page when it is
// called with a document and a parent. The factories own the settings they need, so they do not
// depend on the settings object after this returns.
void zeui_add_pages(ZEUI_Parts& parts, ZEUI_PagesSettings settings)
{
    // The duration collector logs on with the program's log-on when the
    // program says so.
    parts.pages[zeres::dlg::kCollectPage] = [logon = settings.collectorLogon](ZEUI_Document& document,
                                                                              QWidget* parent) {
        return new ZEUI_CollectPage(document, logon ? zeui_collector_logon() : nullptr, parent);
    };
    parts.pages[zeres::dlg::kAnalyzePage] =
        [rules = std::move(settings.rules), show = std::move(settings.controlParameters)](
            ZEUI_Document& document, QWidget* parent) { return new ZEUI_AnalysisPage(document, rules, show, parent); };
    parts.pages[zeres::dlg::kRecommendationPage] = [](ZEUI_Document& document, QWidget* parent) {
        return new ZEUI_RecommendationPage(document, parent);
    };
    parts.pages[zeres::dlg::kImplementPage] =
        [directory = std::move(settings.implementDirectory)](ZEUI_Document& document, QWidget* parent) {
            return new ZEUI_ImplementPage(document, directory, parent);
        };
}

QFont zeui_fixed_pitch_font()
{
    QFont font(zeui_qt_message(ZEUI_MSG_DETAILS_FONT));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    // QFontInfo tells what the system really matched, which may not be the font asked for.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's font brings its own size, so the 14 pixels are set again.
        font.setPixelSize(14);
    }
    return font;
}

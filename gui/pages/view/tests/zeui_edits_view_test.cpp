// The notifying edits on a page's line edit: typed characters, backspace
// and Delete give their notices, a text set by the program none; the
// quote-aware one waits for the character after a leading quote.
#include <QLineEdit>
#include <QTest>

#include "zeqtui_test.h"
#include "zeres_ids.h"
#include "zeui_edits_view.h"
#include "zeui_qt.h"
#include "zeut_workbench.h"

namespace {

using N = ZEUI_EditNotice;

// Without the program: the resource library as its start loads it.
const zeqtui::Catalogue& Catalogue()
{
    zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
    return zeui_catalogue();
}

struct Field {
    explicit Field(ZEUI_NotifyEdit& edit) : page(Catalogue(), zeres::dlg::kSessionIdentPage)
    {
        edit.AttachToItem(zeres::ctl::kSessionName, page, [this](int id, N notice) {
            EXPECT_EQ(id, zeres::ctl::kSessionName);
            notices.push_back(notice);
        });
        line = page.itemAs<QLineEdit>(zeres::ctl::kSessionName);
        page.show();
        line->setFocus();
    }
    zeqtui::Page page;
    QLineEdit* line;
    std::vector<N> notices;
};

}  // namespace

TEST(NotifyEdit, TellsThePageWhatTheUsersEditsDid)
{
    ZEUI_NotifyEdit edit;
    Field f(edit);
    QTest::keyClicks(f.line, "HR");
    QTest::keyClick(f.line, Qt::Key_Backspace);
    QTest::keyClick(f.line, Qt::Key_Home);
    QTest::keyClick(f.line, Qt::Key_Delete);
    EXPECT_EQ(f.notices, (std::vector<N>{N::First, N::First, N::Empty}));
    // The program's text: nothing.
    f.line->setText("SCOTT");
    f.line->clear();
    EXPECT_EQ(f.notices.size(), 3u);
    // One character of several bytes is a first character too.
    QTest::keyClicks(f.line, QStringLiteral("\u00c9"));
    EXPECT_EQ(f.notices.back(), N::First);
}

TEST(NotifyEdit, AQuoteAwareFieldWaitsForTheCharacterAfterTheQuote)
{
    ZEUI_QuoteEdit edit;
    Field f(edit);
    QTest::keyClicks(f.line, "\"a");
    QTest::keyClicks(f.line, "b\"");
    EXPECT_EQ(f.notices, (std::vector<N>{N::Empty, N::First}));
    EXPECT_EQ(ZEUI_QuoteEdit::ParseName(zeui_std(f.line->text()), true), "ab");
}

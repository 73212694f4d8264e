// The Schema page's choice trees on the screen, over the choice of the copy
// of the setting zetune ran on: the items follow the state machine (sorted,
// images, a schema in both trees), the user's expansion, double click,
// selection and moves reach it; the Schema page's window with both trees
// filled and with the files source. Each is grabbed for a person to look
// at.
#include <filesystem>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zepages_logic_env.h"
#include "zeqtui_test.h"
#include "zeui_collect_schema.h"
#include "zeui_collect_schema_view.h"
#include "zeui_document.h"
#include "zeui_schema_choice.h"
#include "zeui_schema_trees.h"
#include "zeut_workbench.h"

namespace {

class SchemaTreesView : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        // The images, from the resource library as the program's start loads it.
        zeut_load_resource_dll(ZEST_String("ZERES"), ZEST_String());
        m_driver.SessionId(m_road);
        m_driver.DatabaseId(std::stol(
            Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 100 AND ZE_PARENT = " + std::to_string(m_road))[0]));
        m_choice.ChooseInstance(
            std::stol(Rows("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_NAME = 'direct'")[0]));
        auto* layout = new QHBoxLayout(&m_window);
        layout->addWidget(m_doNotCollect);
        layout->addWidget(m_collect);
        m_window.resize(520, 360);
    }

    static std::vector<std::string> Texts(QTreeWidgetItem* parent)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts.push_back(parent->child(i)->text(0).toStdString());
        return texts;
    }
    static QTreeWidgetItem* Named(QTreeWidget* tree, const char* name)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    ZECO_Collect m_driver;
    ZEUI_SchemaChoice m_choice{m_driver};
    QWidget m_window;
    QTreeWidget* m_collect = new QTreeWidget();
    QTreeWidget* m_doNotCollect = new QTreeWidget();
    int m_changes = 0;
};

}  // namespace

TEST_F(SchemaTreesView, TheTreesFollowTheChoiceAndPassTheUsersActionsOn)
{
    ZEUI_SchemaTrees trees(m_choice, m_collect, m_doNotCollect, [this] { ++m_changes; });
    // A schema of HR's not collected before: HR stands in both trees.
    Raw("UPDATE ZE_OBJECT SET ZE_STATUS = 2048 WHERE ZE_TYPE = 401 AND ZE_NAME IN ('JOBS', 'DEPARTMENTS')");
    ASSERT_TRUE(m_choice.GetSchemas());
    m_window.show();
    ASSERT_EQ(m_collect->topLevelItemCount(), 3);
    EXPECT_EQ(m_collect->topLevelItem(0)->text(0).toStdString(), "HR");
    EXPECT_EQ(m_collect->topLevelItem(2)->text(0).toStdString(), "SALES");
    ASSERT_EQ(m_doNotCollect->topLevelItemCount(), 2);
    EXPECT_EQ(ZEUI_SchemaTrees::ImageOf(m_collect->topLevelItem(0)), ZEUI_CHOICE_IMAGE_SCHEMA);

    // Expanding HR in "Collect" splits its tables, sorted, views with their
    // image.
    QTreeWidgetItem* hr = m_collect->topLevelItem(0);
    hr->setExpanded(true);
    EXPECT_EQ(Texts(hr), (std::vector<std::string>{"EMPLOYEES", "EMP_DETAILS"}));
    EXPECT_EQ(ZEUI_SchemaTrees::ImageOf(hr->child(1)), ZEUI_CHOICE_IMAGE_VIEW);
    QTreeWidgetItem* leftHr = Named(m_doNotCollect, "HR");
    ASSERT_NE(leftHr, nullptr);
    leftHr->setExpanded(true);
    EXPECT_EQ(Texts(leftHr), (std::vector<std::string>{"DEPARTMENTS", "JOBS"}));
    EXPECT_GT(m_changes, 0);

    // A double click on SYS (not expanded) expands it without reading.
    QTreeWidgetItem* sys = Named(m_doNotCollect, "SYS");
    trees.DoubleClicked(ZEUI_ChoiceTree::DoNotCollect, sys);
    EXPECT_TRUE(sys->isExpanded());
    EXPECT_EQ(sys->childCount(), 0);

    // JOBS selected and moved: it leaves "Do Not Collect" for "Collect".
    m_doNotCollect->setCurrentItem(Named(m_doNotCollect, "JOBS"));
    ASSERT_TRUE(m_choice.MoveToCollectEnabled());
    m_choice.MoveToCollect();
    EXPECT_EQ(Texts(leftHr), std::vector<std::string>{"DEPARTMENTS"});
    EXPECT_EQ(Texts(hr), (std::vector<std::string>{"EMPLOYEES", "EMP_DETAILS", "JOBS"}));
    m_collect->setCurrentItem(Named(m_collect, "JOBS"));
    zeqtui::test::grabArtefact(m_window, "zeui_schema_trees");

    // While the choice reads (pumping the events), the user's clicks and
    // keys are held back.
    QTreeWidgetItem* departments = Named(m_doNotCollect, "DEPARTMENTS");
    m_doNotCollect->setCurrentItem(Named(m_doNotCollect, "SYS"));
    const QPoint at = m_doNotCollect->visualItemRect(departments).center();
    trees.Reading(true);
    QTest::mouseClick(m_doNotCollect->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(m_doNotCollect, Qt::Key_Down);
    EXPECT_NE(m_doNotCollect->currentItem(), departments);
    trees.Reading(false);
    QTest::mouseClick(m_doNotCollect->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(m_doNotCollect->currentItem(), departments);

    // OE moved out whole; another instance empties both trees.
    m_collect->setCurrentItem(Named(m_collect, "OE"));
    m_choice.MoveToDoNotCollect();
    EXPECT_EQ(Named(m_collect, "OE"), nullptr);
    EXPECT_NE(Named(m_doNotCollect, "OE"), nullptr);
    m_choice.ChooseInstance(-1);
    EXPECT_EQ(m_collect->topLevelItemCount(), 0);
    EXPECT_EQ(m_doNotCollect->topLevelItemCount(), 0);
}

// The Schema page's window on ROAD_1's sheet: the instance source with
// both trees filled and a schema partly moved; then the files source hides
// the trees and shows the file edits.
TEST_F(SchemaTreesView, TheSchemaPageWithBothTreesFilled)
{
    Raw("UPDATE ZE_OBJECT SET ZE_STATUS = 2048 WHERE ZE_TYPE = 401 AND ZE_NAME IN ('JOBS', 'DEPARTMENTS')");
    ZEUI_Document document;
    ASSERT_TRUE(document.Open(m_road, "ROAD_1"));
    ZECO_Collect driver;
    driver.SessionId(m_road);
    driver.DatabaseId(document.Session().GetDatabaseId());
    ZEUI_CollectSheet sheet(document.Session(), driver);
    auto& page = static_cast<ZEUI_CollectSchema&>(sheet.AddSchemaPage());
    page.Shown();
    ZEUI_CollectSchemaView view(page);
    view.show();
    auto* get = view.itemAs<QPushButton>(zeres::ctl::kGetSchemas);
    ASSERT_TRUE(get->isEnabled());
    zeqtui::test::clickButton(get);
    EXPECT_FALSE(get->isEnabled());
    QTreeWidget* collect = view.Trees().Tree(ZEUI_ChoiceTree::Collect);
    QTreeWidget* left = view.Trees().Tree(ZEUI_ChoiceTree::DoNotCollect);
    ASSERT_EQ(collect->topLevelItemCount(), 3);
    ASSERT_EQ(left->topLevelItemCount(), 2);
    collect->topLevelItem(0)->setExpanded(true);  // HR, split by the repository
    QTreeWidgetItem* leftHr = left->topLevelItem(0);
    leftHr->setExpanded(true);
    ASSERT_EQ(leftHr->childCount(), 2);
    // DEPARTMENTS to "Collect" with ">".
    left->setFocus();
    left->setCurrentItem(leftHr->child(0));
    auto* toCollect = view.itemAs<QPushButton>(zeres::ctl::kMoveToCollect);
    ASSERT_TRUE(toCollect->isEnabled());
    zeqtui::test::clickButton(toCollect);
    EXPECT_EQ(leftHr->childCount(), 1);
    EXPECT_EQ(collect->topLevelItem(0)->childCount(), 3);
    EXPECT_FALSE(toCollect->isEnabled());
    EXPECT_TRUE(view.ReadyIcon()->isVisible());
    EXPECT_EQ(view.itemAs<QLabel>(zeres::ctl::kStatusMessage)->text().toStdString(), "Ready to collect.");
    zeqtui::test::grabArtefact(view, "zeui_collect_schema");

    // The files source: the trees hide, the file edits show, the trees
    // keep their items.
    zeqtui::test::clickButton(view.itemAs<QAbstractButton>(zeres::ctl::kSourceSchemaFiles));
    EXPECT_FALSE(collect->isVisible());
    EXPECT_TRUE(view.item(zeres::ctl::kSqlFile)->isVisible());
    EXPECT_EQ(view.itemAs<QLabel>(zeres::ctl::kStatusMessage)->text().toStdString(),
              "Enter the name of the schema the SQL file defines.");
    zeqtui::test::grabArtefact(view, "zeui_collect_schema_files");
    zeqtui::test::clickButton(view.itemAs<QAbstractButton>(zeres::ctl::kSourceInstance));
    EXPECT_TRUE(collect->isVisible());
    EXPECT_EQ(collect->topLevelItemCount(), 3);
}

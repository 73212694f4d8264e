// The Schema page's choice trees on the screen, over the choice of the copy
// of the setting zetune ran on: the items follow the state machine (sorted,
// images, a schema in both trees), the user's expansion, double click,
// selection and moves reach it, and the trees are grabbed for a person to
// look at.
#include <filesystem>

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QWidget>

#include "cvn_secret.h"
#include "zeco_collect.h"
#include "zedm_directory.h"
#include "zeli_list.h"
#include "zepages_logic_env.h"
#include "zeqtui_test.h"
#include "zeui_schema_choice.h"
#include "zeui_schema_trees.h"
#include "zeut_workbench.h"

namespace {

// The key of the user who built the settings (the instances' passwords are
// sealed under it), read before any test moves the configuration.
const std::string kTreesBuildersKey = CVN_KeyFilePath();

class SchemaTreesView : public PagesLogicTest {
protected:
    void SetUp() override
    {
        PagesLogicTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(CVN_KeyFilePath()).parent_path());
        std::filesystem::copy_file(kTreesBuildersKey, CVN_KeyFilePath());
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

    // OE moved out whole; another instance empties both trees.
    m_collect->setCurrentItem(Named(m_collect, "OE"));
    m_choice.MoveToDoNotCollect();
    EXPECT_EQ(Named(m_collect, "OE"), nullptr);
    EXPECT_NE(Named(m_doNotCollect, "OE"), nullptr);
    m_choice.ChooseInstance(-1);
    EXPECT_EQ(m_collect->topLevelItemCount(), 0);
    EXPECT_EQ(m_doNotCollect->topLevelItemCount(), 0);
}

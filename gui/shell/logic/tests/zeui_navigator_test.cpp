// The navigator's tree on ROAD_1 (a copy of the setting zetune ran on): the
// image table, the tree against the repository and zetune's summary, lazy
// loading, the selection, the refresh after edits and the directory
// callbacks once the navigator is gone.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "zedb_fault.h"
#include "zedm_nodes.h"
#include "zeres_ids.h"
#include "zeshell_demo_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_commands.h"
#include "zeui_msgids.h"
#include "zeui_document.h"
#include "zeui_navigator.h"
#include "zeui_object_commands.h"
#include "zeui_rules.h"
#include "zeur_user_rule.h"
#include "zeco_process.h"
#include "zeev_environment.h"
#include "zels_lschema.h"
#include "zeob_database.h"
#include "zeui_export.h"
#include "zevl_volume.h"
#include "zewk_objects.h"
#include "zeob_tunesession.h"
#include "zeui_process.h"

namespace {

namespace fs = std::filesystem;

// Records what the view would hear and checks that every insertion and
// removal lands where it was announced.
class Recorder : public ZEUI_NavigatorListener {
public:
    void BeginReset() override { ++resets; }
    void EndReset() override { }
    void BeginInsert(ZEUI_TreeItem& parent, int first, int last) override
    {
        EXPECT_EQ(static_cast<int>(parent.children.size()), first);
        m_parent = &parent;
        m_expect = last + 1;
        inserted += last - first + 1;
    }
    void EndInsert() override { EXPECT_EQ(static_cast<int>(m_parent->children.size()), m_expect); }
    void BeginRemove(ZEUI_TreeItem& parent, int row) override
    {
        m_parent = &parent;
        m_expect = static_cast<int>(parent.children.size()) - 1;
        removed.push_back(std::string(parent.children.at(static_cast<std::size_t>(row))->node->Name().View()));
    }
    void EndRemove() override { EXPECT_EQ(static_cast<int>(m_parent->children.size()), m_expect); }
    void ItemChanged(ZEUI_TreeItem& item) override { changed.push_back(std::string(item.node->Name().View())); }
    void ItemCollapsed(ZEUI_TreeItem& item) override { collapsed.push_back(item.node->Id()); }
    void ItemSelected(ZEUI_TreeItem& item) override { selected = item.node; }

    int resets = 0;
    int inserted = 0;
    std::vector<std::string> removed;
    std::vector<std::string> changed;
    std::vector<long> collapsed;
    ZEDM_Directory* selected = nullptr;

private:
    ZEUI_TreeItem* m_parent = nullptr;
    int m_expect = 0;
};

// Counts the statements the repository runs.
struct StatementCounter {
    StatementCounter() { zedb_set_fault_hook(&Hook, this); }
    ~StatementCounter() { zedb_set_fault_hook(nullptr); }
    static int Hook(ZEDB_Call call, int, void* user)
    {
        if (call == ZEDB_Call::Execute)
            ++static_cast<StatementCounter*>(user)->executed;
        return 0;
    }
    int executed = 0;
};

class Navigator : public ShellRoadTest {
protected:
    void SetUp() override
    {
        ShellRoadTest::SetUp();
        ASSERT_TRUE(LogOnAnalyst());
        m_session = SessionId("ROAD_1");
    }

    // The item of the child named name (null when none).
    static ZEUI_TreeItem* Child(ZEUI_TreeItem& parent, const std::string& name)
    {
        for (auto& child : parent.children) {
            if (child->node->Name().View() == name)
                return child.get();
        }
        return nullptr;
    }
    // The folder item of type code below an item.
    static ZEUI_TreeItem* Folder(ZEUI_TreeItem& parent, long code)
    {
        for (auto& child : parent.children) {
            if (child->node->IsContainer() && child->node->Id() == code)
                return child.get();
        }
        return nullptr;
    }
    static std::vector<std::string> Names(const ZEUI_TreeItem& item)
    {
        std::vector<std::string> names;
        for (const auto& child : item.children)
            names.emplace_back(child->node->Name().View());
        return names;
    }
    // The names of the visible objects of a type below parent, read from
    // the copy's repository (401 tables only, 407 the views).
    static std::vector<std::string> RepositoryNames(long parent, long type)
    {
        std::string condition = " AND ZE_TYPE = " + std::to_string(type);
        if (type == 401)
            condition += " AND ZE_NUM_ATTR_01 = 1";
        if (type == 407)
            condition = " AND ZE_TYPE = 401 AND ZE_NUM_ATTR_01 = 2";
        const std::string sql = "SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_HIDDEN = 0 AND ZE_NEW_OBJECT = 0 AND "
                                "ZE_PARENT = " +
            std::to_string(parent) + condition;
        ZEDB_Connection other;
        other.Open(nullptr, kUser, kPassword, kService);
        ZEST_String name;
        ZELI_List results(ZELI_REFERENCE);
        results.Append(&name, ZELI_REFERENCE);
        ReadOnlyOn txn(other);
        txn.OpenStream(ZEST_String(sql.c_str()), nullptr, &results);
        std::vector<std::string> names;
        while (txn.Select() == ZEDB_K_ROW)
            names.emplace_back(name.View());
        txn.CloseStream();
        txn.Commit();
        std::sort(names.begin(), names.end());
        return names;
    }
    // Loads the navigator and opens databases > DEMO > schemas: the schemas
    // folder's item.
    ZEUI_TreeItem& OpenSchemas(ZEUI_Navigator& nav)
    {
        nav.Load(m_session, false);
        ZEUI_TreeItem* databases = Folder(nav.RootItem(), 100);
        nav.Expanding(*databases, true);
        ZEUI_TreeItem* demo = Child(*databases, "DEMO");
        ZEUI_TreeItem* schemas = Folder(*demo, 400);
        nav.Expanding(*schemas, true);
        return *schemas;
    }

    FakeFrontend m_front;
    long m_session = ZEVA_MISSING;
};

}  // namespace

// The image of each (type, mark) the repository's objects and the folders
// carry is the table's own row; other pairs take a defined fallback.
TEST(NavigatorImages, EveryPairHasItsImageAndOthersAFallback)
{
    std::set<long> types{9000, 9001};
    for (const zedm_node_class_t& cls : zedm_node_classes()) {
        for (long code : cls.codes) {
            if (code >= 100 && code != 203 && (code < 204 || code > 223))
                types.insert(code);
        }
    }
    for (long type : types) {
        for (long mark : {0L, 0x8000L, 0x1L}) {
            if (type >= 9000 && mark != 0)
                continue;
            const int image = zeui_image_index(type, mark);
            ASSERT_GE(image, 0);
            ASSERT_LT(image, zeres::kNavigatorImageCount);
            EXPECT_EQ(zeres::kNavigatorImages[image].type, type) << type << "/" << mark;
            EXPECT_EQ(zeres::kNavigatorImages[image].mark, mark) << type << "/" << mark;
        }
    }
    struct Case {
        long type, mark;
        int image;
    };
    const Case cases[] = {
        {9001, 0, 0},
        {9000, 0, 1},
        {100, 0, 2},
        {100, 0x8000, 3},
        {100, 0x1, 4},
        {200, 0, 5},
        {ZEVA_MISSING, 0, 107},  // a node without a type
        {9000, 0x1, 1},  // a folder has no marked images: its plain one
        {401, 0x4000, zeui_image_index(401, 0)},  // the collect mark draws nothing
        {12345, 0, 107},
        {12345, 0x1, 107},  // no such type
    };
    for (const Case& c : cases)
        EXPECT_EQ(zeui_image_index(c.type, c.mark), c.image) << c.type << "/" << c.mark;
    // Types that share bitmaps keep entries of their own.
    EXPECT_NE(zeui_image_index(504, 0), zeui_image_index(505, 0));
    EXPECT_EQ(zeres::kNavigatorImages[zeui_image_index(504, 0)].bitmap,
              zeres::kNavigatorImages[zeui_image_index(505, 0)].bitmap);
    EXPECT_EQ(zeres::kNavigatorImages[zeui_image_index(506, 0x1)].bitmap,
              zeres::kNavigatorImages[zeui_image_index(604, 0x1)].bitmap);

    struct Mark {
        long status, mark;
    };
    const Mark marks[] = {{0, 0}, {0x8000, 0x8000}, {0x1, 0x1}, {0x8001, 0x1}, {0x4000, 0}, {0x4001, 0x1}};
    for (const Mark& m : marks)
        EXPECT_EQ(zeui_node_mark(m.status), m.mark) << m.status;
}

// The top level, the selection, and per schema the same tables, views and
// indexes as the repository and as zetune's summary says; a folder read
// once; planted marks drawn.
TEST_F(Navigator, TheTreeOfRoad1ListsWhatTheRepositoryHolds)
{
    const long invalidTable =
        RepositoryNumber("SELECT ZE_ID FROM ZE_OBJECT o WHERE ZE_TYPE = 401 AND ZE_NAME = 'ORDERS' AND ZE_PARENT = "
                         "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE')");
    ASSERT_GT(invalidTable, 0);
    RepositorySql({("UPDATE ZE_OBJECT SET ZE_STATUS = 32769 WHERE ZE_ID = " + std::to_string(invalidTable)).c_str(),
                   "UPDATE ZE_OBJECT SET ZE_STATUS = 32768 WHERE ZE_TYPE = 401 AND ZE_NAME = 'CUSTOMERS' AND "
                   "ZE_NUM_ATTR_01 = 1"});

    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem* none = nullptr;
    nav.SelectionChanged(none);  // before the first load: not followed
    EXPECT_EQ(nav.Selected(), nullptr);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);

    // The top level: the session's folders in their order, the first
    // selected, the databases folder open.
    std::vector<long> top;
    for (const auto& child : nav.RootItem().children)
        top.push_back(child->node->Id());
    EXPECT_EQ(top, (std::vector<long>{100, 601, 602, 701}));
    ASSERT_NE(nav.Selected(), nullptr);
    EXPECT_EQ(nav.Selected()->Id(), 100);
    EXPECT_EQ(Folder(nav.RootItem(), 100)->image, 1);
    EXPECT_EQ(Folder(nav.RootItem(), 701)->image, 0);
    EXPECT_FALSE(Folder(nav.RootItem(), 602)->HasChildren());
    EXPECT_EQ(Names(schemas), (std::vector<std::string>{"HR", "OE", "SALES"}));

    // zetune's summary of the same repository.
    std::map<std::string, std::pair<int, int>> summary;
    {
        std::ifstream log(std::string(ZESHELL_ROAD) + "/../zeshell-road.log");
        const std::regex line(
            R"(^Schema (\w+): (\d+) (?:table or view|tables and views), (\d+) (?:index|indexes) collected)");
        std::string text;
        std::smatch m;
        while (std::getline(log, text)) {
            if (std::regex_search(text, m, line))
                summary[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
        }
    }
    ASSERT_EQ(summary.size(), 3U);
    for (const auto& schemaItem : schemas.children) {
        const std::string schema(schemaItem->node->Name().View());
        std::size_t tablesAndViews = 0;
        for (long code : {401L, 407L, 408L}) {
            ZEUI_TreeItem* folder = Folder(*schemaItem, code);
            ASSERT_NE(folder, nullptr) << schema << " " << code;
            nav.Expanding(*folder, true);
            std::vector<std::string> names = Names(*folder);
            EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << schema << " " << code;
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, RepositoryNames(schemaItem->node->Id(), code)) << schema << " " << code;
            if (code == 408)
                EXPECT_EQ(static_cast<int>(names.size()), summary[schema].second) << schema;
            else
                tablesAndViews += names.size();
        }
        EXPECT_EQ(static_cast<int>(tablesAndViews), summary[schema].first) << schema;
    }

    // OE's tables: the planted marks.
    ZEUI_TreeItem* oeTables = Folder(*Child(schemas, "OE"), 401);
    ZEUI_TreeItem* orders = Child(*oeTables, "ORDERS");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->image, zeui_image_index(401, 0x1));
    EXPECT_EQ(Child(*oeTables, "CUSTOMERS")->image, zeui_image_index(401, 0x8000));
    EXPECT_EQ(Child(*oeTables, "INVENTORIES")->image, zeui_image_index(401, 0));
    // A table's own folders come when it opens (its expand button before).
    EXPECT_TRUE(orders->children.empty());
    EXPECT_TRUE(orders->HasChildren());
    nav.Expanding(*orders, true);
    EXPECT_EQ(orders->children.size(), 2U);
    EXPECT_TRUE(Folder(*orders, 402)->HasChildren());

    // Collapse and expand again: the folder image switches, nothing is read.
    StatementCounter counter;
    nav.Expanding(*oeTables, false);
    EXPECT_EQ(oeTables->image, 0);
    EXPECT_EQ(oeTables->node->Type(), 9001);
    nav.Expanding(*oeTables, true);
    EXPECT_EQ(oeTables->image, 1);
    EXPECT_EQ(counter.executed, 0);
    // A table's columns: one query.
    nav.Expanding(*Folder(*orders, 402), true);
    EXPECT_EQ(counter.executed, 1);
    std::vector<std::string> columns = Names(*Folder(*orders, 402));
    std::sort(columns.begin(), columns.end());
    EXPECT_FALSE(columns.empty());
    EXPECT_EQ(columns, RepositoryNames(orders->node->Id(), 402));
}

// The selection follows the tree; the commands' context is the selected
// node's; a stale reload drops everything and selects the databases folder.
TEST_F(Navigator, SelectionContextAndStaleReload)
{
    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* tables = Folder(*Child(schemas, "HR"), 401);
    nav.Expanding(*tables, true);
    ASSERT_GE(tables->children.size(), 3U);
    ZEUI_TreeItem* table = tables->children[2].get();

    nav.SelectionChanged(table);
    ZEUI_CommandContext c;
    nav.FillContext(c);
    EXPECT_TRUE(c.nodeSelected);
    EXPECT_FALSE(c.folder);
    EXPECT_TRUE(c.modifiable);
    EXPECT_TRUE(c.deletable);
    EXPECT_FALSE(c.validatable);
    nav.SelectionChanged(&schemas);
    c = {};
    nav.FillContext(c);
    EXPECT_TRUE(c.folder);
    EXPECT_EQ(c.folderId, 400);
    EXPECT_TRUE(c.creatable);
    nav.SelectionChanged(tables);
    c = {};
    nav.FillContext(c);
    EXPECT_FALSE(c.creatable);  // tables come from a collection only
    // A right click on an item of another tree selects nothing.
    ZEUI_TreeItem stray;
    EXPECT_FALSE(nav.SelectTreeItem(&stray));
    EXPECT_TRUE(nav.SelectTreeItem(table));
    EXPECT_EQ(nav.Selected(), table->node);

    const int resets = recorder.resets;
    nav.Load(m_session, true);
    EXPECT_EQ(recorder.resets, resets + 1);
    ASSERT_NE(nav.Selected(), nullptr);
    EXPECT_EQ(nav.Selected()->Type(), 9001);
    EXPECT_EQ(nav.Selected()->Id(), 100);
    EXPECT_EQ(nav.RootItem().children.size(), 4U);
    EXPECT_TRUE(nav.RootItem().children[0]->children.empty());

    // The busy cursor held across steps.
    const std::size_t depth = ZEUI_WaitCursor::Depth();
    nav.EndWait();
    nav.BeginWait();
    nav.BeginWait();
    EXPECT_EQ(ZEUI_WaitCursor::Depth(), depth + 1);
    nav.EndWait();
    nav.EndWait();
    EXPECT_EQ(ZEUI_WaitCursor::Depth(), depth);
}

// A folder whose read fails part-way and is retried lists each object
// once.
TEST_F(Navigator, ARetriedFolderReadListsEachObjectOnce)
{
    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* tables = Folder(*Child(schemas, "OE"), 401);
    // The fourth table's row fails: three are in the tree by then.
    int fetches = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            int& n = *static_cast<int*>(user);
            if (call == ZEDB_Call::Fetch &&
                std::string(zedb_fault_statement()).find("ORDER BY ZE_NAME") != std::string::npos && ++n == 4)
                return -1;
            return 0;
        },
        &fetches);
    m_front.Answer({ZEUI_ID_RETRY});
    nav.Expanding(*tables, true);
    zedb_set_fault_hook(nullptr);
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_NE(m_front.shown[0].text.find("Reading the objects of the tuning session"), std::string::npos);
    std::vector<std::string> names = Names(*tables);
    EXPECT_EQ(names, RepositoryNames(tables->parent->node->Id(), 401));
    EXPECT_EQ(static_cast<long>(names.size()), tables->node->Children()->Count());
    EXPECT_EQ(tables->node->Loaded(), 1);
}

// The refresh after edits: changed statuses only; a vanished object stays
// without the existence check and leaves with it; an emptied folder closes.
TEST_F(Navigator, RefreshAfterEditFollowsTheRepository)
{
    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* hr = Child(schemas, "HR");
    ZEUI_TreeItem* tables = Folder(*hr, 401);
    nav.Expanding(*tables, true);
    ASSERT_GE(tables->children.size(), 2U);
    ZEUI_TreeItem* first = tables->children[0].get();
    ZEUI_TreeItem* second = tables->children[1].get();
    const std::string firstName(first->node->Name().View());
    const std::string secondName(second->node->Name().View());
    nav.Expanding(*second, true);
    ZEUI_TreeItem* columns = Folder(*second, 402);
    nav.Expanding(*columns, true);
    ASSERT_FALSE(columns->children.empty());
    const long secondId = second->node->Id();
    const std::size_t tableCount = tables->children.size();
    const std::size_t columnCount = columns->children.size();

    // Nothing changed: no image touched.
    recorder.changed.clear();
    nav.RefreshAfterEdit(hr->node, false);
    EXPECT_TRUE(recorder.changed.empty());

    // Behind the tree's back: the first table turns invalid and owns rules,
    // the second table's columns and then the second table go.
    RepositorySql(
        {("UPDATE ZE_OBJECT SET ZE_STATUS = 32769 WHERE ZE_ID = " + std::to_string(first->node->Id())).c_str(),
         ("DELETE FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(secondId)).c_str(),
         ("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(secondId)).c_str()});
    second->node->Status(0x1);  // what the tree showed; without the row it stays
    nav.RefreshAfterEdit(hr->node, false);
    EXPECT_EQ(recorder.changed, std::vector<std::string>{firstName});
    EXPECT_EQ(first->image, zeui_image_index(401, 0x1));
    EXPECT_EQ(first->node->Status(), 32769);
    EXPECT_EQ(tables->children.size(), tableCount);
    EXPECT_EQ(Child(*tables, secondName)->node->Status(), 0x1);
    EXPECT_FALSE(columns->children.empty());

    // With the check: the columns go, their folder closes, then the table.
    recorder.changed.clear();
    nav.SelectionChanged(columns->children[0].get());
    nav.RefreshAfterEdit(tables->node, true);
    EXPECT_EQ(recorder.removed.size(), columnCount + 1);
    EXPECT_EQ(recorder.removed.back(), secondName);
    EXPECT_EQ(Child(*tables, secondName), nullptr);
    EXPECT_EQ(tables->children.size(), tableCount - 1);
    EXPECT_EQ(tables->node->Children()->Count(), static_cast<long>(tableCount - 1));
    // The selection moved off the removed subtree, to a live node.
    ASSERT_NE(nav.Selected(), nullptr);
    EXPECT_NE(ZEUI_Navigator::ItemOf(nav.Selected()), nullptr);
    EXPECT_EQ(std::count(recorder.collapsed.begin(), recorder.collapsed.end(), 402), 1);
    for (std::size_t row = 0; row < tables->children.size(); ++row)
        EXPECT_EQ(tables->children[row]->row, static_cast<int>(row));
}

// An emptied folder closes with the closed image.
TEST_F(Navigator, AFolderWhoseLastObjectVanishedCloses)
{
    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* sales = Child(schemas, "SALES");
    ZEUI_TreeItem* indexes = Folder(*sales, 408);
    nav.Expanding(*indexes, true);
    ASSERT_EQ(indexes->children.size(), 1U);
    RepositorySql(
        {("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(indexes->children[0]->node->Id())).c_str()});
    nav.RefreshAfterEdit(sales->node, true);
    EXPECT_TRUE(indexes->children.empty());
    EXPECT_EQ(indexes->node->Type(), 9001);
    EXPECT_EQ(indexes->image, 0);
    EXPECT_FALSE(indexes->HasChildren());
    EXPECT_EQ(recorder.collapsed, std::vector<long>{408});
}

// Once the navigator is gone the directory has no page, and a node the
// model loads afterwards reaches nobody.
TEST_F(Navigator, TheDirectoryCallbacksIgnoreAGoneNavigator)
{
    {
        ZEUI_Navigator nav;
        EXPECT_EQ(ZEDM_Directory::m_editpage, &nav);
        nav.Load(m_session, false);
    }
    EXPECT_EQ(ZEDM_Directory::m_editpage, nullptr);
    ZEDM_DIR_Tunesession root;
    root.Id(m_session);
    root.Type(10);
    root.LoadChildren();
    EXPECT_EQ(root.Children()->Count(), 4);
    auto* databases = static_cast<ZEDM_Directory*>(root.Children()->Head()->Element());
    databases->LoadChildren();
    EXPECT_EQ(databases->Children()->Count(), 1);
    EXPECT_EQ(ZEUI_Navigator::ItemOf(databases), nullptr);
}

namespace {

// The Delete command on the navigator of an open ROAD_1.
class DeleteObject : public Navigator {
protected:
    void SetUp() override
    {
        Navigator::SetUp();
        m_document = std::make_unique<ZEUI_Document>();
        ASSERT_TRUE(m_document->Open(m_session, "ROAD_1"));
        ASSERT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
        m_front.shown.clear();
    }
    void TearDown() override
    {
        m_document.reset();
        Navigator::TearDown();
    }
    // The object and everything below it, counted in the repository.
    static long Subtree(long id)
    {
        const std::string sql = "WITH RECURSIVE t(id) AS (SELECT " + std::to_string(id) +
            " UNION ALL SELECT o.ZE_ID FROM ZE_OBJECT o JOIN t ON o.ZE_PARENT = t.id) SELECT COUNT(*) FROM t "
            "JOIN ZE_OBJECT o ON o.ZE_ID = t.id";
        return RepositoryNumber(sql.c_str());
    }
    static long Objects() { return RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT"); }
    long StoredAnalysisStatus() const
    {
        return RepositoryNumber(
            ("SELECT ZE_ANALYSIS_STATUS FROM ZE_TUNING_SESSION WHERE ZE_TUNING_SESSION = " + std::to_string(m_session))
                .c_str());
    }

    std::unique_ptr<ZEUI_Document> m_document;
};

}  // namespace

// No to the analysis question, or Cancel to the confirmation: nothing
// deleted, the status stays complete.
TEST_F(DeleteObject, AnsweringNoOrCancelDeletesNothing)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* tables = Folder(*Child(schemas, "HR"), 401);
    nav.Expanding(*tables, true);
    ZEUI_TreeItem* table = tables->children[0].get();
    nav.SelectionChanged(table);
    const long objects = Objects();
    struct Case {
        std::vector<long> answers;
        std::size_t questions;
    };
    const Case cases[] = {{{ZEUI_ID_NO}, 1}, {{ZEUI_ID_YES, ZEUI_ID_CANCEL}, 2}};
    for (const Case& c : cases) {
        m_front.shown.clear();
        m_front.ClearAnswers();
        for (long answer : c.answers)
            m_front.Answer({answer});
        EXPECT_FALSE(zeui_delete_object(nav, *m_document));
        EXPECT_EQ(m_front.shown.size(), c.questions);
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
        EXPECT_EQ(StoredAnalysisStatus(), ZEOBTS_COMPLETE);
        EXPECT_EQ(nav.Selected(), table->node);
    }
    EXPECT_NE(m_front.shown.back().text.find(std::string(table->node->Name().View())), std::string::npos);
}

// A table goes with its columns and constraints; the session's analysis
// is out of date; the tables folder is selected. SALES's only index goes:
// its folder closes.
TEST_F(DeleteObject, AConfirmedDeleteRemovesTheSubtreeAndThenTheNode)
{
    Recorder recorder;
    ZEUI_Navigator nav;
    nav.SetListener(&recorder);
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* tables = Folder(*Child(schemas, "OE"), 401);
    nav.Expanding(*tables, true);
    ZEUI_TreeItem* table = Child(*tables, "ORDERS");
    ASSERT_NE(table, nullptr);
    const long tableId = table->node->Id();
    const long subtree = Subtree(tableId);
    ASSERT_GT(subtree, 3);
    const long objects = Objects();
    const std::size_t count = tables->children.size();
    nav.SelectionChanged(table);
    m_front.Answer({ZEUI_ID_YES, ZEUI_ID_OK});
    const long others = RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT IN (SELECT ZE_ID FROM "
                                         "ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME <> 'OE')");
    ASSERT_TRUE(zeui_delete_object(nav, *m_document));
    // The table's subtree and the indexes on it went; other schemas kept
    // theirs.
    EXPECT_EQ(Subtree(tableId), 0);
    EXPECT_LT(Objects(), objects - subtree);
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT IN (SELECT ZE_ID FROM "
                               "ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME <> 'OE')"),
              others);
    EXPECT_EQ(Child(*tables, "ORDERS"), nullptr);
    EXPECT_EQ(tables->children.size(), count - 1);
    EXPECT_EQ(nav.Selected(), tables->node);
    EXPECT_EQ(recorder.selected, tables->node);
    EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_INVALID);
    EXPECT_EQ(StoredAnalysisStatus(), ZEOBTS_INVALID);
    EXPECT_TRUE(m_document->Stale(zeres::dlg::kAnalyzePage));

    // No question about the analysis any more.
    ZEUI_TreeItem* indexes = Folder(*Child(schemas, "SALES"), 408);
    nav.Expanding(*indexes, true);
    ASSERT_EQ(indexes->children.size(), 1U);
    nav.SelectionChanged(indexes->children[0].get());
    m_front.shown.clear();
    m_front.Answer({ZEUI_ID_OK});
    ASSERT_TRUE(zeui_delete_object(nav, *m_document));
    EXPECT_EQ(m_front.shown.size(), 1U);
    EXPECT_TRUE(indexes->children.empty());
    EXPECT_EQ(indexes->node->Type(), 9001);
    EXPECT_EQ(indexes->image, 0);
    EXPECT_EQ(nav.Selected(), indexes->node);
}

// A delete the repository refuses half-way (a trigger on the copy) leaves
// every row, the node and its item, and the session's status.
TEST_F(DeleteObject, ARefusedDeleteKeepsTheNodeAndTheStatus)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* tables = Folder(*Child(schemas, "OE"), 401);
    nav.Expanding(*tables, true);
    ZEUI_TreeItem* table = Child(*tables, "ORDERS");
    const long tableId = table->node->Id();
    // The table's own row is refused after its columns went.
    ZEDB_ConnectionMgr::DisconnectRepository();
    RawRepositorySql(("CREATE TRIGGER refuse_orders BEFORE DELETE ON ZE_OBJECT WHEN OLD.ZE_ID = " +
                      std::to_string(tableId) + " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                         .c_str());
    ASSERT_TRUE(LogOnAnalyst());
    const long objects = Objects();
    nav.SelectionChanged(table);
    m_front.Answer({ZEUI_ID_YES, ZEUI_ID_OK, ZEUI_ID_IGNORE});
    EXPECT_FALSE(zeui_delete_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 3U);
    EXPECT_NE(m_front.shown[2].text.find("Deleting the object"), std::string::npos);
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
    EXPECT_EQ(StoredAnalysisStatus(), ZEOBTS_COMPLETE);
    ASSERT_EQ(Child(*tables, "ORDERS"), table);
    EXPECT_EQ(nav.Selected(), table->node);
    EXPECT_EQ(ZEUI_Navigator::ItemOf(table->node), table);
    // Still usable: its folders open.
    nav.Expanding(*table, true);
    nav.Expanding(*Folder(*table, 402), true);
    EXPECT_FALSE(Folder(*table, 402)->children.empty());
}

// A table that requests use: the confirmation says so. Its indexes, shown
// in the schema's open Index folder, leave with it; the other folders keep
// theirs. An index another window deleted meanwhile says so on Modify and
// Delete and leaves the tree; no message names the placeholder -999.
TEST_F(DeleteObject, ADeletedTablesIndexesLeaveTheSchemasOtherFolders)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    ZEUI_TreeItem* hr = Child(schemas, "HR");
    ZEUI_TreeItem* tables = Folder(*hr, 401);
    ZEUI_TreeItem* indexes = Folder(*hr, 408);
    nav.Expanding(*tables, true);
    nav.Expanding(*indexes, true);
    const long hrId = hr->node->Id();
    const std::string onEmployees = "SELECT COUNT(*) FROM ZE_INDEX WHERE ZE_TABLE_LSCHEMA_NAME = 'HR' AND "
                                    "ZE_TABLE_NAME = 'EMPLOYEES'";
    ASSERT_GT(RepositoryNumber(onEmployees.c_str()), 0);
    ASSERT_EQ(Names(*indexes).size(), RepositoryNames(hrId, 408).size());
    ZEUI_TreeItem* employees = Child(*tables, "EMPLOYEES");
    ASSERT_NE(employees, nullptr);
    const long using_ = RepositoryNumber(("SELECT COUNT(DISTINCT R.ZE_REQUEST) FROM ZE_REQUEST R, ZE_SQL_CONTEXT C "
                                          "WHERE C.ZE_SQL_ID = R.ZE_SQL_ID AND C.ZE_TABLE = " +
                                          std::to_string(employees->node->Id()))
                                             .c_str());
    ASSERT_GT(using_, 0);
    const std::vector<std::string> otherTables = [&] {
        std::vector<std::string> names = Names(*tables);
        names.erase(std::find(names.begin(), names.end(), "EMPLOYEES"));
        return names;
    }();

    nav.SelectionChanged(employees);
    m_front.Answer({ZEUI_ID_YES, ZEUI_ID_OK});
    ASSERT_TRUE(zeui_delete_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 2U);
    EXPECT_NE(m_front.shown[1].text.find("EMPLOYEES"), std::string::npos);
    // The noun and the verb in the form the count asks for.
    EXPECT_NE(m_front.shown[1].text.find(
                  std::to_string(using_) +
                  (using_ == 1 ? " request of the workload uses it" : " requests of the workload use it")),
              std::string::npos)
        << m_front.shown[1].text;
    EXPECT_EQ(RepositoryNumber(onEmployees.c_str()), 0);
    std::vector<std::string> shown = Names(*indexes);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, RepositoryNames(hrId, 408));
    EXPECT_EQ(Names(*tables), otherTables);
    EXPECT_EQ(nav.Selected(), tables->node);

    // Another window deletes an index: Modify and Delete say it is gone
    // and take its node out, never showing the sheet or a failure.
    ASSERT_GE(indexes->children.size(), 2U);
    for (const bool modify : {true, false}) {
        ZEUI_TreeItem* index = indexes->children[0].get();
        const std::string name(index->node->Name().View());
        RepositorySql({("DELETE FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(index->node->Id())).c_str(),
                       ("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(index->node->Id())).c_str()});
        nav.SelectionChanged(index);
        m_front.shown.clear();
        m_front.ClearAnswers();
        int sheets = 0;
        const bool done = modify ? zeui_modify_object(nav, *m_document,
                                                      [&](ZEDM_Directory&, ZEOB_Base&, const ZEST_String&) {
                                                          ++sheets;
                                                          return ZEUI_SheetAnswer{};
                                                      })
                                 : zeui_delete_object(nav, *m_document);
        EXPECT_FALSE(done);
        EXPECT_EQ(sheets, 0);
        ASSERT_EQ(m_front.shown.size(), 1U) << modify;
        EXPECT_EQ(m_front.shown[0].text.rfind(name + " no longer exists", 0), 0U) << m_front.shown[0].text;
        EXPECT_EQ(m_front.shown[0].text.find("-999"), std::string::npos);
        EXPECT_EQ(Child(*indexes, name), nullptr);
        EXPECT_EQ(nav.Selected(), indexes->node);
    }
}

namespace {

// Modify on the navigator of an open ROAD_1, with a scripted sheet.
class ModifyObject : public DeleteObject {
protected:
    // Every row of every table of the copy's repository, as text.
    std::string Repository() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((m_demo + "/repo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::vector<std::string> tables;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
            [](void* out, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(values[0]);
                return 0;
            },
            &tables, nullptr);
        std::string all;
        for (const std::string& table : tables) {
            all += "[" + table + "]\n";
            sqlite3_exec(
                db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(),
                [](void* out, int n, char** values, char**) {
                    auto& text = *static_cast<std::string*>(out);
                    for (int i = 0; i < n; ++i)
                        text += std::string(values[i] ? values[i] : "NULL") + "|";
                    text += "\n";
                    return 0;
                },
                &all, nullptr);
        }
        sqlite3_close(db);
        return all;
    }
    // ORDERS of OE, selected.
    ZEUI_TreeItem* SelectOrders(ZEUI_Navigator& nav)
    {
        ZEUI_TreeItem* tables = Folder(*Child(OpenSchemas(nav), "OE"), 401);
        nav.Expanding(*tables, true);
        ZEUI_TreeItem* orders = Child(*tables, "ORDERS");
        nav.SelectionChanged(orders);
        return orders;
    }
    // Gives the node its own instance of a table rule (inside the
    // command's transaction, as the rules page does) and answers the
    // sheet's rule-mark change.
    static int OwnRule(ZEDM_Directory& node)
    {
        ZEUR_User_rule rule;
        rule.Owner_id(node.Id());
        rule.Rule_type(401);
        rule.Rule_name(ZEST_String("card_loop_limit"));
        rule.Select();
        rule.Owner_id(node.Id());
        rule.Instantiate();
        ZEUI_RulesSheetOptions options;
        options.owner = &node;
        ZEUI_RulesSheet sheet(options);
        return sheet.GetRuleMarkChange();
    }
};

}  // namespace

// Cancel, or No to the analysis question: the repository exactly as
// before, the rule written in the sheet included.
TEST_F(ModifyObject, CancelOrNoLeavesTheRepositoryAsItWas)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* orders = SelectOrders(nav);
    const std::string before = Repository();
    struct Case {
        bool ok;
        std::vector<long> answers;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {ZEUI_ID_NO}}}) {
        m_front.ClearAnswers();
        for (long answer : c.answers)
            m_front.Answer({answer});
        int shown = 0;
        EXPECT_FALSE(
            zeui_modify_object(nav, *m_document, [&](ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String&) {
                ++shown;
                EXPECT_EQ(object.Id(), node.Id());
                ZEUI_SheetAnswer answer;
                answer.ok = c.ok;
                answer.ruleMarkChange = OwnRule(node);
                EXPECT_EQ(answer.ruleMarkChange, 1);
                return answer;
            }));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(Repository() == before) << "the repository changed: " << c.ok;
        EXPECT_EQ(orders->image, zeui_image_index(401, 0));
        EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
    }
}

// OK: the rule mark set in the tree and the repository, the analysis out of
// date, the rule stored.
TEST_F(ModifyObject, OkStoresTheRulesMarkAndTheStatus)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* orders = SelectOrders(nav);
    const long id = orders->node->Id();
    m_front.Answer({ZEUI_ID_YES});
    EXPECT_TRUE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory& node, ZEOB_Base&, const ZEST_String&) {
        ZEUI_SheetAnswer answer;
        answer.ok = true;
        answer.ruleMarkChange = OwnRule(node);
        return answer;
    }));
    EXPECT_EQ(orders->image, zeui_image_index(401, 0x8000));
    EXPECT_TRUE(orders->node->Status() & 0x8000);
    EXPECT_EQ(RepositoryNumber(("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)).c_str()) &
                  0x8000,
              0x8000);
    EXPECT_EQ(RepositoryNumber(("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(id)).c_str()),
              1);
    EXPECT_EQ(StoredAnalysisStatus(), ZEOBTS_INVALID);
    EXPECT_TRUE(m_document->Stale(zeres::dlg::kAnalyzePage));
}

// A request whose misses and row count passed 32 bits opens in the sheet
// with them whole, and OK writes it back with them (its row was read whole
// into a plain object to compare its date, which took them as 32 bits and
// failed: no sheet).
TEST_F(ModifyObject, ARequestWithCountsPast32BitsOpensAndStoresThemWhole)
{
    const std::string request = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'DEPARTMENT_STAFF')";
    RepositorySql({("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_15 = 1, ZE_NUM_ATTR_09 = 3000000000, ZE_NUM_ATTR_10 = "
                    "9007199254740992 WHERE ZE_ID = " +
                    request)
                       .c_str()});
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* item = Folder(nav.RootItem(), 701);
    nav.Expanding(*item, true);
    item = Child(*item, "HR");
    ASSERT_NE(item, nullptr);
    while (Child(*item, "DEPARTMENT_STAFF") == nullptr) {
        nav.Expanding(*item, true);
        if (Child(*item, "DEPARTMENT_STAFF") != nullptr)
            break;
        ASSERT_FALSE(item->children.empty());
        item = item->children.front().get();
    }
    nav.SelectionChanged(Child(*item, "DEPARTMENT_STAFF"));
    std::string shown;
    m_front.Answer({ZEUI_ID_YES});
    EXPECT_TRUE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory&, ZEOB_Base& object, const ZEST_String&) {
        const auto* r = dynamic_cast<ZEWK_Request*>(&object);
        if (r != nullptr)
            shown = std::to_string(r->Stat_req_missed()) + " " + std::to_string(r->Stat_req_row_cnt());
        ZEUI_SheetAnswer answer;
        answer.ok = true;
        return answer;
    }));
    EXPECT_EQ(shown, "3000000000 9007199254740992");
    EXPECT_EQ(RepositoryNumber(("SELECT (ZE_NUM_ATTR_09 = 3000000000) + 2 * (ZE_NUM_ATTR_10 = 9007199254740992) "
                                "FROM ZE_OBJECT WHERE ZE_ID = " +
                                request)
                                   .c_str()),
              3);
}

// A write the repository refuses half-way (a trigger on the copy) is never
// committed: edit again shows the sheet again, giving up keeps nothing.
TEST_F(ModifyObject, AFailedWriteIsNeverCommitted)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* orders = SelectOrders(nav);
    ZEDB_ConnectionMgr::DisconnectRepository();
    RawRepositorySql("CREATE TRIGGER refuse_table BEFORE UPDATE ON ZE_TABLE BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(LogOnAnalyst());
    const std::string before = Repository();
    // Analysis question Yes, the failure, edit again Yes; then Cancel.
    m_front.Answer({ZEUI_ID_YES, ZEUI_ID_CONTINUE, ZEUI_ID_YES});
    int shown = 0;
    EXPECT_FALSE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory& node, ZEOB_Base&, const ZEST_String&) {
        ZEUI_SheetAnswer answer;
        answer.ok = ++shown == 1;
        answer.ruleMarkChange = shown == 1 ? OwnRule(node) : -1;
        return answer;
    }));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(m_front.shown.size(), 3U);
    EXPECT_TRUE(Repository() == before) << "the repository changed";
    EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
    EXPECT_EQ(orders->image, zeui_image_index(401, 0));
    // Giving up after the failure.
    m_front.shown.clear();
    m_front.Answer({ZEUI_ID_YES, ZEUI_ID_CONTINUE, ZEUI_ID_NO});
    shown = 0;
    EXPECT_FALSE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory& node, ZEOB_Base&, const ZEST_String&) {
        ++shown;
        return ZEUI_SheetAnswer{true, OwnRule(node)};
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Repository() == before) << "the repository changed";
}

// Two windows on one object: the other window stores a change (and marks
// the analysis out of date) while this sheet is open. OK says so, never
// asks about the analysis the other already invalidated, and offers
// reload (the sheet again with what is stored), overwrite, or the sheet.
TEST_F(ModifyObject, AChangeStoredByAnotherWindowIsNeverOverwrittenUnasked)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* orders = SelectOrders(nav);
    const std::string id = std::to_string(orders->node->Id());
    const std::string position = "SELECT ZE_POSITION FROM ZE_OBJECT WHERE ZE_ID = " + id;
    const long mine = RepositoryNumber(position.c_str());
    struct Case {
        long answer;  // to the question that the object changed
        long position;  // stored at the end
        int sheets;
    };
    // Cancel goes back to the sheet, whose second OK overwrites.
    const Case cases[] = {{ZEUI_ID_NO, mine, 1}, {ZEUI_ID_YES, 77, 2}, {ZEUI_ID_CANCEL, mine, 2}};
    for (const Case& c : cases) {
        RepositorySql({("UPDATE ZE_OBJECT SET ZE_POSITION = " + std::to_string(mine) +
                        ", ZE_MOD_DATE = TO_DATE('01/01/01 00:00:00', 'MM/DD/YY HH24:MI:SS') WHERE ZE_ID = " + id)
                           .c_str(),
                       ("UPDATE ZE_TUNING_SESSION SET ZE_ANALYSIS_STATUS = 2 WHERE ZE_TUNING_SESSION = " +
                        std::to_string(m_session))
                           .c_str()});
        m_document->Session().Analysis_status(ZEOBTS_COMPLETE);
        m_front.shown.clear();
        m_front.ClearAnswers();
        m_front.Answer({c.answer});
        if (c.answer == ZEUI_ID_CANCEL)
            m_front.Answer({ZEUI_ID_NO});
        int sheets = 0;
        long shownPosition = -1;
        const bool stored =
            zeui_modify_object(nav, *m_document, [&](ZEDM_Directory&, ZEOB_Base& object, const ZEST_String&) {
                ++sheets;
                shownPosition = object.Position();
                if (sheets == 1) {
                    // The other window.
                    RepositorySql(
                        {("UPDATE ZE_OBJECT SET ZE_POSITION = 77, ZE_MOD_DATE = SYSDATE WHERE ZE_ID = " + id).c_str(),
                         ("UPDATE ZE_TUNING_SESSION SET ZE_ANALYSIS_STATUS = 3 WHERE ZE_TUNING_SESSION = " +
                          std::to_string(m_session))
                             .c_str()});
                }
                // A reload's sheet is cancelled.
                return ZEUI_SheetAnswer{!(c.answer == ZEUI_ID_YES && sheets == 2), -1};
            });
        EXPECT_EQ(stored, c.answer != ZEUI_ID_YES) << c.answer;
        EXPECT_EQ(sheets, c.sheets) << c.answer;
        ASSERT_GE(m_front.shown.size(), 1U);
        EXPECT_EQ(m_front.shown[0].text.rfind("ORDERS was changed in another window", 0), 0U) << m_front.shown[0].text;
        for (const auto& shown : m_front.shown)
            EXPECT_EQ(shown.text.find("analysis"), std::string::npos) << shown.text;
        if (c.answer == ZEUI_ID_YES) {
            EXPECT_EQ(shownPosition, 77);
        }
        EXPECT_EQ(RepositoryNumber(position.c_str()), c.position) << c.answer;
        EXPECT_EQ(StoredAnalysisStatus(), ZEOBTS_INVALID);
        EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_INVALID);
    }
}

// Modify while a collection runs: a notice, the sheet all the same, and
// its OK refused (23020) with nothing stored.
TEST_F(ModifyObject, WhileACollectionRunsTheSheetOpensAfterANoticeAndStoresNothing)
{
    ZEUI_Navigator nav;
    SelectOrders(nav);
    const std::string before = Repository();
    ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
    m_front.Answer({ZEUI_ID_OK, ZEUI_ID_YES, ZEUI_ID_OK});
    int shown = 0;
    EXPECT_FALSE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory& node, ZEOB_Base&, const ZEST_String&) {
        ++shown;
        return ZEUI_SheetAnswer{true, OwnRule(node)};
    }));
    EXPECT_EQ(shown, 1);
    ASSERT_GE(m_front.shown.size(), 2U);
    EXPECT_EQ(m_front.shown.front().text, "A collection is running: changes can be stored only once it has ended.");
    EXPECT_NE(m_front.shown.back().text.find("Please wait until"), std::string::npos);
    EXPECT_TRUE(Repository() == before) << "the repository changed";
}

// An object that cannot be read ends the command before any sheet.
TEST_F(ModifyObject, AnObjectThatCannotBeReadShowsNoSheet)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* orders = SelectOrders(nav);
    RepositorySql({("DELETE FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(orders->node->Id())).c_str(),
                   ("DELETE FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(orders->node->Id())).c_str()});
    m_front.Answer({ZEUI_ID_CANCEL});
    int shown = 0;
    EXPECT_FALSE(zeui_modify_object(nav, *m_document, [&](ZEDM_Directory&, ZEOB_Base&, const ZEST_String&) {
        ++shown;
        return ZEUI_SheetAnswer{};
    }));
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_EQ(m_front.shown[0].text.rfind("ORDERS no longer exists", 0), 0U) << m_front.shown[0].text;
    EXPECT_EQ(ZEUI_Navigator::ItemOf(nav.Selected()) != nullptr, true);
    EXPECT_NE(nav.Selected()->Name().View(), "ORDERS");
}

namespace {

// Validate on the navigator of an open ROAD_1.
class ValidateObject : public ModifyObject {
protected:
    // OE marked invalid in the repository, then its node selected.
    ZEUI_TreeItem* InvalidOe(ZEUI_Navigator& nav)
    {
        RepositorySql({"UPDATE ZE_OBJECT SET ZE_STATUS = 1 WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE'"});
        ZEUI_TreeItem* oe = Child(OpenSchemas(nav), "OE");
        nav.SelectionChanged(oe);
        return oe;
    }
};

}  // namespace

// A schema is validated without a question; a clean one ends with 23207,
// its invalid mark and image gone; the pages that show objects are stale.
TEST_F(ValidateObject, ACleanSchemaEndsWithTheCleanMessage)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* oe = InvalidOe(nav);
    EXPECT_EQ(oe->image, zeui_image_index(400, 0x1));
    m_document->ClearStale(zeres::dlg::kAnalyzePage);
    EXPECT_TRUE(zeui_validate_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_EQ(m_front.shown[0].text, "The validation found no problems.");
    EXPECT_EQ(oe->image, zeui_image_index(400, 0));
    EXPECT_EQ(RepositoryNumber("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 400 AND ZE_NAME = 'OE'") & 1, 0);
    EXPECT_TRUE(m_document->Stale(zeres::dlg::kAnalyzePage));
    EXPECT_FALSE(nav.Waiting());
}

// An application with a request that no longer validates: No marks the
// request and the application invalid and keeps the request; Yes validates
// every request again, deletes the failing one (its node leaves the opened
// tree) and clears the application's mark.
TEST_F(ValidateObject, NoMarksTheFailingRequestAndYesDeletesIt)
{
    const std::string request = "(SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'DEPARTMENT_STAFF')";
    const std::string application = "SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_TYPE = 701 AND ZE_NAME = 'HR'";
    RepositorySql({("UPDATE ZE_SQL SET ZE_STATEMENT = 'SELECT EMPLOYEE_ID FROM HR.NO_SUCH_TABLE WHERE "
                    "DEPARTMENT_ID = :1' WHERE ZE_SQL_ID = (SELECT ZE_SQL_ID FROM ZE_REQUEST WHERE ZE_REQUEST = " +
                    request + ")")
                       .c_str()});
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* apps = Folder(nav.RootItem(), 701);
    nav.Expanding(*apps, true);
    ZEUI_TreeItem* hr = Child(*apps, "HR");
    ASSERT_NE(hr, nullptr);
    // Open the tree down to the requests.
    ZEUI_TreeItem* transaction = hr;
    while (!transaction->children.empty() || transaction->HasChildren()) {
        nav.Expanding(*transaction, true);
        if (Child(*transaction, "DEPARTMENT_STAFF") != nullptr)
            break;
        ASSERT_FALSE(transaction->children.empty());
        transaction = transaction->children.front().get();
    }
    ASSERT_NE(Child(*transaction, "DEPARTMENT_STAFF"), nullptr);

    nav.SelectionChanged(hr);
    m_front.Answer({ZEUI_ID_NO});
    EXPECT_FALSE(zeui_validate_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 2U);
    EXPECT_NE(m_front.shown[1].text.find("found"), std::string::npos) << m_front.shown[1].text;
    EXPECT_EQ(RepositoryNumber(("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + request).c_str()) & 1, 1);
    EXPECT_EQ(RepositoryNumber(application.c_str()) & 1, 1);
    EXPECT_EQ(hr->image, zeui_image_index(701, 0x1));
    EXPECT_NE(Child(*transaction, "DEPARTMENT_STAFF"), nullptr);

    nav.SelectionChanged(hr);
    m_front.shown.clear();
    m_front.Answer({ZEUI_ID_YES});
    EXPECT_TRUE(zeui_validate_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 2U);
    // The message says how many requests went and names each.
    const std::string& removed = m_front.shown[1].text;
    EXPECT_EQ(removed.rfind("The validation removed 1 request whose statements no longer fit the schemas: ", 0), 0u)
        << removed;
    EXPECT_NE(removed.find("DEPARTMENT_STAFF. The other requests passed."), std::string::npos) << removed;
    EXPECT_EQ(RepositoryNumber(("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = " + request).c_str()), 0);
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 704 AND ZE_NAME = 'EMPLOYEE'"), 1);
    EXPECT_EQ(RepositoryNumber(application.c_str()) & 1, 0);
    EXPECT_EQ(hr->image, zeui_image_index(701, 0));
    EXPECT_EQ(Child(*transaction, "DEPARTMENT_STAFF"), nullptr);
}

// A blank anywhere outside quotes goes, letters go upper case as the
// target folds a name (ASCII letters alone).
TEST(NewObjectName, IsUpperCaseWithoutBlanks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"orders app", "ORDERSAPP"}, {"  a\tb  c ", "ABC"}, {"Ready", "READY"},
        {"größe", "GRößE"},          {"   ", ""},           {"", ""}};
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(zeui_new_object_name(ZEST_String(typed)).View(), std::string(stored)) << typed;
}

namespace {

// Add on the navigator of an open ROAD_1, with a scripted sheet.
class AddObject : public ModifyObject {
protected:
    // The navigator loaded and the folder of code below item selected.
    ZEUI_TreeItem* SelectFolder(ZEUI_Navigator& nav, ZEUI_TreeItem& item, long code)
    {
        ZEUI_TreeItem* folder = Folder(item, code);
        nav.SelectionChanged(folder);
        return folder;
    }
    // The sheet types the names in turn (then OK); past the last one it is
    // cancelled. Each pass records the name the object holds when shown.
    ZEUI_AddSheetRunner Typing(std::vector<std::string> names)
    {
        return [this, names](ZEDM_Directory& node, ZEOB_Base& object, const ZEST_String& caption) {
            m_shownNames.emplace_back(object.Name().View());
            m_caption = std::string(caption.View());
            EXPECT_EQ(node.Type(), object.Type());
            const std::size_t pass = m_shownNames.size() - 1;
            if (pass >= names.size())
                return false;
            *object.AddrName() = ZEST_String(names[pass].c_str());
            return true;
        };
    }
    long Named(long type, const char* name) const
    {
        return RepositoryNumber(
            ("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = " + std::to_string(type) + " AND ZE_NAME = '" + name + "'")
                .c_str());
    }

    std::vector<std::string> m_shownNames;
    std::string m_caption;
};

}  // namespace

// An application: a too long name, a name already used, an empty one each
// show their message and the sheet again with what was typed; then the
// normalised name is stored once, in the unread folder, which only gets its
// expand button until it is opened.
TEST_F(AddObject, TheNameChecksShowTheSheetAgainThenOneRowIsStored)
{
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* apps = SelectFolder(nav, nav.RootItem(), 701);
    ASSERT_NE(apps, nullptr);
    ASSERT_TRUE(apps->children.empty());
    const std::string existing = RepositoryNames(m_session, 701).at(0);
    const long applications = RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 701");
    m_document->ClearStale(zeres::dlg::kAnalyzePage);
    const std::string tooLong(31, 'a');
    ASSERT_TRUE(zeui_add_object(nav, *m_document, Typing({tooLong, existing, " ", "new  app"})));
    ASSERT_EQ(m_front.shown.size(), 3U);
    EXPECT_EQ(m_front.shown[0].text,
              "The name " + std::string(31, 'A') + " is longer than 30 characters. Choose a shorter name.");
    EXPECT_NE(m_front.shown[1].text.find(existing), std::string::npos);
    EXPECT_EQ(m_front.shown[2].text, "Enter a name for the new object.");
    // Each pass shows what the last one left: the too long text as typed.
    EXPECT_EQ(m_shownNames, (std::vector<std::string>{"", tooLong, existing, ""}));
    EXPECT_EQ(m_caption, "New Application");
    EXPECT_EQ(Named(701, "NEWAPP"), 1);
    EXPECT_EQ(RepositoryNumber("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 701"), applications + 1);
    EXPECT_EQ(RepositoryNumber(("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME = 'NEWAPP' AND ZE_PARENT = " +
                                std::to_string(m_session))
                                   .c_str()),
              1);
    EXPECT_TRUE(m_document->Stale(zeres::dlg::kAnalyzePage));
    EXPECT_EQ(m_document->Session().Analysis_status(), ZEOBTS_COMPLETE);
    EXPECT_TRUE(apps->children.empty());
    EXPECT_TRUE(apps->HasChildren());
    nav.Expanding(*apps, true);
    EXPECT_NE(Child(*apps, "NEWAPP"), nullptr);

    // In a read folder the node comes at once.
    nav.SelectionChanged(apps);
    m_front.shown.clear();
    m_shownNames.clear();
    ASSERT_TRUE(zeui_add_object(nav, *m_document, Typing({"second"})));
    EXPECT_TRUE(m_front.shown.empty());
    ASSERT_NE(Child(*apps, "SECOND"), nullptr);
    EXPECT_EQ(Child(*apps, "SECOND")->node->Parent(), apps->node);
}

// Cancel keeps nothing and still marks the pages stale; a folder of a kind
// the user never creates is refused.
TEST_F(AddObject, CancelKeepsNothingAndOnlyCreatableFoldersAdd)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem& schemas = OpenSchemas(nav);
    nav.SelectionChanged(&schemas);
    const std::string before = Repository();
    m_document->ClearStale(zeres::dlg::kAnalyzePage);
    EXPECT_FALSE(zeui_add_object(nav, *m_document, Typing({})));
    EXPECT_EQ(m_shownNames.size(), 1U);
    EXPECT_EQ(m_caption, "New Logical schema");
    EXPECT_TRUE(Repository() == before) << "the repository changed";
    EXPECT_TRUE(m_document->Stale(zeres::dlg::kAnalyzePage));

    // Tables, and an object node.
    ZEUI_TreeItem* oe = Child(schemas, "OE");
    for (ZEUI_TreeItem* item : {Folder(*oe, 401), oe}) {
        nav.SelectionChanged(item);
        m_shownNames.clear();
        EXPECT_FALSE(zeui_add_object(nav, *m_document, Typing({"x"})));
        EXPECT_TRUE(m_shownNames.empty());
    }
}

// An instance whose parameter groups the repository refuses (a trigger on
// the copy): nothing of the insert is kept, not even the instance's own
// row; OK edits again in a new transaction, Cancel gives up.
TEST_F(AddObject, AnInsertFailingInItsChildRowsKeepsNothing)
{
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* databases = Folder(nav.RootItem(), 100);
    nav.Expanding(*databases, true);
    ZEUI_TreeItem* instances = SelectFolder(nav, *Child(*databases, "DEMO"), 200);
    nav.Expanding(*instances, true);
    const std::size_t count = instances->children.size();
    ZEDB_ConnectionMgr::DisconnectRepository();
    RawRepositorySql("CREATE TRIGGER refuse_groups BEFORE INSERT ON ZE_OBJECT WHEN NEW.ZE_TYPE = 300 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(LogOnAnalyst());
    const std::string before = Repository();
    m_document->ClearStale(zeres::dlg::kAnalyzePage);
    // Edit again after the first failure, give up after the second.
    m_front.Answer({ZEUI_ID_OK, ZEUI_ID_CANCEL});
    EXPECT_FALSE(zeui_add_object(nav, *m_document, Typing({"other", "other"})));
    EXPECT_EQ(m_shownNames.size(), 2U);
    ASSERT_EQ(m_front.shown.size(), 2U);
    EXPECT_EQ(m_front.shown[0].text,
              "The new object was not stored: nothing of it was kept. Choose OK to edit it "
              "again or Cancel to give up.");
    EXPECT_NE(m_front.shown[1].details.find("refused"), std::string::npos) << m_front.shown[1].details;
    EXPECT_TRUE(Repository() == before) << "the repository changed";
    EXPECT_EQ(instances->children.size(), count);
    EXPECT_FALSE(m_document->Stale(zeres::dlg::kAnalyzePage));
}

// A load whose first statement fails and is retried (the first load and a
// stale reload alike) reads the open session again: its folders hold its
// objects, and an application added from them is the session's. A tree
// whose root is no stored object offers no Add and stores nothing.
TEST_F(AddObject, ARetriedLoadKeepsTheSessionAsTheParentOfNewObjects)
{
    ZEUI_Navigator nav;
    for (const bool reload : {false, true}) {
        int executed = 0;
        zedb_set_fault_hook(
            [](ZEDB_Call call, int, void* user) {
                return call == ZEDB_Call::Execute && ++*static_cast<int*>(user) == 1 ? -1 : 0;
            },
            &executed);
        m_front.shown.clear();
        m_front.Answer({ZEUI_ID_RETRY});
        nav.Load(m_session, reload);
        zedb_set_fault_hook(nullptr);
        ASSERT_EQ(m_front.shown.size(), 1U) << reload;
        EXPECT_EQ(nav.Root().Id(), m_session) << reload;
        ZEUI_TreeItem* databases = Folder(nav.RootItem(), 100);
        ASSERT_NE(databases, nullptr);
        nav.Expanding(*databases, true);
        EXPECT_NE(Child(*databases, "DEMO"), nullptr) << reload;
    }
    ZEUI_TreeItem* apps = SelectFolder(nav, nav.RootItem(), 701);
    ZEUI_CommandContext context;
    nav.FillContext(context);
    EXPECT_TRUE(context.creatable);
    m_front.shown.clear();
    ASSERT_TRUE(zeui_add_object(nav, *m_document, Typing({"retried"})));
    EXPECT_EQ(RepositoryNumber(("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_NAME = 'RETRIED' AND ZE_PARENT = " +
                                std::to_string(m_session))
                                   .c_str()),
              1);
    EXPECT_NE(apps, nullptr);

    // A root without a stored session: no Add, no row.
    const long objects = Objects();
    ZEUI_Navigator orphan;
    orphan.Load(0, false);
    SelectFolder(orphan, orphan.RootItem(), 701);
    context = {};
    orphan.FillContext(context);
    EXPECT_TRUE(context.folder);
    EXPECT_FALSE(context.creatable);
    m_shownNames.clear();
    EXPECT_FALSE(zeui_add_object(orphan, *m_document, Typing({"stray"})));
    EXPECT_TRUE(m_shownNames.empty());
    EXPECT_EQ(Objects(), objects);
}

// An instance is not deleted while the session's duration collector runs
// on this computer (here: this process, recorded as the collector).
TEST_F(DeleteObject, AnInstanceStaysWhileItsCollectorRuns)
{
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* databases = Folder(nav.RootItem(), 100);
    nav.Expanding(*databases, true);
    ZEUI_TreeItem* instances = Folder(*Child(*databases, "DEMO"), 200);
    nav.Expanding(*instances, true);
    ASSERT_FALSE(instances->children.empty());
    const std::size_t count = instances->children.size();
    nav.SelectionChanged(instances->children[0].get());
    ZECO_StartTime stamp;
    ASSERT_TRUE(zeco_process_start_time(getpid(), &stamp));
    ZEOB_Tunesession& session = m_document->Session();
    session.InstDurationProcessId(getpid());
    session.InstDurationComputer(zeco_computer_name(30));
    session.InstDurationCrTimeLow(static_cast<int32_t>(stamp.Low));
    session.InstDurationCrTimeHigh(static_cast<int32_t>(stamp.High));
    session.ZEOB_Base::Update();
    const long objects = Objects();
    EXPECT_FALSE(zeui_delete_object(nav, *m_document));
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_EQ(m_front.shown[0].text,
              "The duration collector of this session still runs on this computer: delete "
              "the instance once it has ended.");
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(instances->children.size(), count);
}

// Which files an export writes, in order, by kind, id and boxes.
TEST(ExportFiles, FollowTheKindTheIdAndTheDataBoxes)
{
    using W = ZEUI_ExportWrite;
    const std::string sql = "/x/out.sql", kwf = "/x/out.kwf";
    struct Case {
        long type, id;
        bool sql, kwf;
        std::vector<std::pair<W, std::string>> files;
    };
    const Case cases[] = {
        {100, 5, false, true, {{W::Definition, kwf}}},
        {100, 5, true, false, {{W::DatabaseSchemas, sql}}},
        {100, 5, true, true, {{W::Definition, kwf}, {W::DatabaseSchemas, sql}}},
        {400, 5, true, false, {{W::Definition, sql}}},
        {400, 5, false, true, {{W::SchemaVolumes, kwf}}},
        {400, 5, true, true, {{W::Definition, sql}, {W::SchemaVolumes, kwf}}},
        // Without an id, and any other kind: the definition alone.
        {100, 0, true, false, {{W::Definition, kwf}}},
        {400, 0, true, true, {{W::Definition, kwf}}},
        {200, 5, true, false, {{W::Definition, kwf}}},
    };
    for (const Case& c : cases) {
        ZEUI_ExportChoice choice;
        choice.path = "/x/out.txt";
        choice.sql = c.sql;
        choice.kwf = c.kwf;
        std::vector<std::pair<W, std::string>> files;
        for (const ZEUI_ExportFile& f : zeui_export_files(c.type, c.id, choice))
            files.emplace_back(f.write, f.file);
        EXPECT_EQ(files, c.files) << c.type << " " << c.id << " " << c.sql << c.kwf;
    }
    EXPECT_TRUE(zeui_export_data_options(400, 5));
    EXPECT_FALSE(zeui_export_data_options(400, 0));
    EXPECT_FALSE(zeui_export_data_options(200, 5));
}

// The data boxes keep one of them ticked.
TEST(ExportFiles, ClearingTheLastDataBoxTicksTheOther)
{
    struct Case {
        bool sql, kwf;
        int box;
        bool checked;
        bool sqlAfter, kwfAfter;
    };
    const Case cases[] = {
        {true, true, 5021, false, false, true},  {false, true, 5022, false, true, false},
        {true, false, 5021, false, false, true}, {true, false, 5022, true, true, true},
        {false, true, 5021, true, true, true},
    };
    for (const Case& c : cases) {
        ZEUI_ExportChoice choice;
        choice.sql = c.sql;
        choice.kwf = c.kwf;
        zeui_export_box_clicked(choice, c.box, c.checked);
        EXPECT_EQ(choice.sql, c.sqlAfter) << c.box << c.sql << c.kwf;
        EXPECT_EQ(choice.kwf, c.kwfAfter) << c.box << c.sql << c.kwf;
    }
}

namespace {

// The exports on the navigator of an open ROAD_1, with a scripted dialog.
class ExportObject : public DeleteObject {
protected:
    // The dialog answers the choices in turn, then Cancel; it records its
    // titles and whether the data boxes applied.
    ZEUI_ExportDialog Choosing(std::vector<ZEUI_ExportChoice> choices)
    {
        return [this, choices](const ZEST_String& title, bool dataOptions) -> std::optional<ZEUI_ExportChoice> {
            m_titles.emplace_back(title.View());
            m_dataOptions.push_back(dataOptions);
            if (m_titles.size() > choices.size())
                return std::nullopt;
            return choices[m_titles.size() - 1];
        };
    }
    ZEUI_ExportChoice Choice(const std::string& name, bool sql, bool kwf, bool rules) const
    {
        ZEUI_ExportChoice c;
        c.path = m_scratch.Path(name);
        c.sql = sql;
        c.kwf = kwf;
        c.rules = rules;
        return c;
    }
    // A written file without its header's date and time.
    static std::string Undated(const std::string& text)
    {
        static const std::regex stamp(R"(\d{1,4}[-./][0-9A-Za-z]{2,3}[-./]\d{2,4}( \d{2}:\d{2}(:\d{2})?)?)");
        return std::regex_replace(text, stamp, "<date>");
    }
    // The objects below a schema: kind and name, sorted.
    static std::vector<std::string> Below(long schema)
    {
        std::vector<std::string> rows;
        ZEDB_ReadOnlyRepositoryTxn txn;
        ZEVA_Int parent(static_cast<int32_t>(schema)), type(0);
        ZEST_String name;
        ZEDB_Values binds{&parent};
        ZEDB_Values results{&type, &name};
        txn.OpenStream(ZEST_String("SELECT ZE_TYPE, ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = :1"), binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            rows.push_back(std::to_string(type.Int()) + " " + std::string(name.View()));
        txn.CloseStream();
        txn.Commit();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<std::string> m_titles;
    std::vector<bool> m_dataOptions;
};

}  // namespace

// Schema OE with its SQL data and rules: the same file as the model's own
// export of the schema, which reads back into the same objects; the rules
// file beside it. An existing file is replaced only after the question.
TEST_F(ExportObject, ASchemaExportIsTheModelsFileAndReadsBack)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* oe = Child(OpenSchemas(nav), "OE");
    nav.SelectionChanged(oe);
    const long oeId = oe->node->Id();
    ASSERT_TRUE(zeui_export_object(nav, Choosing({Choice("oe.kwf", true, false, true)})));
    EXPECT_EQ(m_titles, std::vector<std::string>{"Export OE"});
    EXPECT_EQ(m_dataOptions, std::vector<bool>{true});
    const std::string file = m_scratch.Path("oe.sql");
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(fs::is_regular_file(m_scratch.Path("oe.kr")));
    EXPECT_FALSE(fs::exists(m_scratch.Path("oe.kwf")));
    ZELS_Lschema model;
    model.Id(oeId);
    model.Flags(ZELS_K_KINDS);
    model.Mod(ZEOB_K_MOD_EXPORT_RULES);
    fs::create_directory(m_scratch.Path("model"));
    model.Export(ZEST_String(m_scratch.Path("model/oe.sql").c_str()));
    EXPECT_EQ(Undated(FileText(file)), Undated(FileText(m_scratch.Path("model/oe.sql"))));
    EXPECT_NE(FileText(file).find("UDR FILE IS 'oe.kr'"), std::string::npos);
    EXPECT_TRUE(m_front.runningChanges.size() >= 2 && m_front.runningChanges.front());

    // Read back into a database of its own: the same objects below it.
    {
        ZEDB_ReadWriteRepositoryTxn txn;
        ZEOB_Database database;
        database.Parent(m_session);
        database.Name(ZEST_String("BACK"));
        database.Insert();
        ZELS_Lschema back;
        back.Name(ZEST_String("OE"));
        back.Database(database.Id());
        back.Flags(ZELS_K_KINDS);
        back.Mod(ZEOB_K_MOD_ADDED);
        try {
            back.Import(ZEST_String(file.c_str()));
        } catch (const ZEEX_Exception& e) {
            ZEST_String text;
            ZEMM_Message::DumpMessages(text, 1, 80);
            ADD_FAILURE() << e.Status() << " " << text.View();
        }
        txn.Commit();
    }
    const long back = RepositoryNumber("SELECT s.ZE_ID FROM ZE_OBJECT s, ZE_OBJECT d WHERE s.ZE_TYPE = 400 AND "
                                       "s.ZE_NAME = 'OE' AND s.ZE_PARENT = d.ZE_ID AND d.ZE_NAME = 'BACK'");
    // (Less what the target does not hold: the analysis's proposals.)
    std::vector<std::string> written;
    for (const std::string& row : Below(oeId)) {
        if (FileText(file).find(row.substr(row.find(' ') + 1)) != std::string::npos)
            written.push_back(row);
    }
    EXPECT_GT(written.size(), 20U);
    EXPECT_EQ(Below(back), written);

    // Again to the same name: No shows the dialog again, whose Cancel
    // writes nothing.
    fs::resize_file(file, 0);
    m_titles.clear();
    m_front.Answer({ZEUI_ID_NO});
    EXPECT_FALSE(zeui_export_object(nav, Choosing({Choice("oe.txt", true, false, false)})));
    EXPECT_EQ(m_titles.size(), 2U);
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_EQ(m_front.shown[0].text, file + " exists already. Replace it?");
    EXPECT_EQ(fs::file_size(file), 0U);
}

// Schema OE with its Tunivar data alone: the volume file under the KWF name,
// the model's own volume export of the schema (ORDERS with the cardinality
// the collection stored), and no SQL file.
TEST_F(ExportObject, ASchemasTunivarDataIsTheModelsVolumeFile)
{
    ZEUI_Navigator nav;
    ZEUI_TreeItem* oe = Child(OpenSchemas(nav), "OE");
    nav.SelectionChanged(oe);
    const long oeId = oe->node->Id();
    ASSERT_TRUE(zeui_export_object(nav, Choosing({Choice("oe.vol", false, true, false)})));
    const std::string file = m_scratch.Path("oe.kwf");
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(fs::exists(m_scratch.Path("oe.sql")));
    ZEVL_Volume model;
    model.Mod(0);
    model.Flags(0);
    model.Database(RepositoryNumber(("SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(oeId)).c_str()));
    model.Lschema(oeId);
    fs::create_directory(m_scratch.Path("model"));
    model.Export(ZEST_String(m_scratch.Path("model/oe.kwf").c_str()));
    const std::string text = FileText(file);
    EXPECT_EQ(Undated(text), Undated(FileText(m_scratch.Path("model/oe.kwf"))));
    EXPECT_NE(text.find("VOLUME FOR SCHEMA OE;"), std::string::npos);
    // ORDERS with the cardinality the collection stored.
    const long orders = RepositoryNumber(("SELECT T.ZE_CARD FROM ZE_TABLE T, ZE_OBJECT O WHERE T.ZE_TABLE = O.ZE_ID "
                                          "AND O.ZE_NAME = 'ORDERS' AND O.ZE_PARENT = " +
                                          std::to_string(oeId))
                                             .c_str());
    EXPECT_GT(orders, 0);
    const std::regex line("\\n    TABLE ORDERS +CARDINALITY \\(" + std::to_string(orders) + "\\)\\n");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
}

// The database with both data boxes: its definition under the KWF name,
// then the database-wide DDL under the SQL name, each the model's file; an
// instance writes its definition under the KWF name whatever the boxes.
TEST_F(ExportObject, TheDatabaseWritesBothFilesAndAnInstanceItsDefinition)
{
    ZEUI_Navigator nav;
    nav.Load(m_session, false);
    ZEUI_TreeItem* databases = Folder(nav.RootItem(), 100);
    nav.Expanding(*databases, true);
    ZEUI_TreeItem* demo = Child(*databases, "DEMO");
    nav.SelectionChanged(demo);
    ASSERT_TRUE(zeui_export_object(nav, Choosing({Choice("db", true, true, false)})));
    ZEOB_Database database;
    database.Id(demo->node->Id());
    database.SelectById();
    database.Export(ZEST_String(m_scratch.Path("model.kwf").c_str()));
    EXPECT_EQ(Undated(FileText(m_scratch.Path("db.kwf"))), Undated(FileText(m_scratch.Path("model.kwf"))));
    ZELS_Lschema group;
    group.Database(demo->node->Id());
    group.Flags(ZELS_K_DATABASE_WIDE);
    group.Export(ZEST_String(m_scratch.Path("model.sql").c_str()));
    EXPECT_EQ(Undated(FileText(m_scratch.Path("db.sql"))), Undated(FileText(m_scratch.Path("model.sql"))));

    ZEUI_TreeItem* instances = Folder(*demo, 200);
    nav.Expanding(*instances, true);
    nav.SelectionChanged(instances->children.at(0).get());
    m_titles.clear();
    m_dataOptions.clear();
    ASSERT_TRUE(zeui_export_object(nav, Choosing({Choice("inst.sql", true, false, false)})))
        << (m_front.shown.empty() ? "" : m_front.shown.back().text + m_front.shown.back().details);
    EXPECT_EQ(m_dataOptions, std::vector<bool>{false});
    EXPECT_TRUE(fs::is_regular_file(m_scratch.Path("inst.kwf")));
    EXPECT_FALSE(fs::exists(m_scratch.Path("inst.sql")));
    // Every file the exports wrote is for its owner alone.
    for (const char* file : {"db.kwf", "db.sql", "inst.kwf"})
        EXPECT_EQ(fs::status(m_scratch.Path(file)).permissions(), fs::perms::owner_read | fs::perms::owner_write)
            << file;
}

// The environment and the workload go to the path as chosen, as the
// model writes them; while a process runs nothing is asked or written.
TEST_F(ExportObject, TheSessionsExportsUseThePathAsChosen)
{
    // The environment was never collected: the question first; Cancel
    // leaves it without a dialog, OK goes on.
    m_front.shown.clear();
    m_front.Answer({ZEUI_ID_CANCEL});
    EXPECT_FALSE(zeui_export_environment(*m_document, Choosing({Choice("none.txt", false, true, false)})));
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_NE(m_front.shown[0].text.find("was never collected"), std::string::npos) << m_front.shown[0].text;
    EXPECT_TRUE(m_titles.empty());
    EXPECT_FALSE(fs::exists(m_scratch.Path("none.txt")));
    m_front.Answer({ZEUI_ID_OK});
    ASSERT_TRUE(zeui_export_environment(*m_document, Choosing({Choice("env.txt", false, true, false)})));
    ZEEV_Environment environment;
    environment.Id(m_session);
    environment.Select();
    environment.Export(ZEST_String(m_scratch.Path("model-env.kwf").c_str()));
    EXPECT_EQ(Undated(FileText(m_scratch.Path("env.txt"))), Undated(FileText(m_scratch.Path("model-env.kwf"))));
    EXPECT_FALSE(fs::exists(m_scratch.Path("env.kwf")));

    m_titles.clear();
    ASSERT_TRUE(zeui_export_workload(*m_document, Choosing({Choice("work.load", false, true, true)})));
    EXPECT_EQ(m_titles, std::vector<std::string>{"Export Workload"});
    ZEWK_Workload workload;
    workload.Id(m_session);
    workload.Parent(m_session);
    workload.Mod(ZEOB_K_MOD_EXPORT_RULES);
    workload.Export(ZEST_String(m_scratch.Path("model-work.kwf").c_str()));
    const std::string model =
        std::regex_replace(FileText(m_scratch.Path("model-work.kwf")), std::regex("model-work\\.kr"), "work.kr");
    EXPECT_EQ(Undated(FileText(m_scratch.Path("work.load"))), Undated(model));
    EXPECT_GT(model.size(), 100U);
    EXPECT_TRUE(fs::is_regular_file(m_scratch.Path("work.kr")));
    // For their owner alone, the rules file too.
    for (const char* file : {"env.txt", "work.load", "work.kr"})
        EXPECT_EQ(fs::status(m_scratch.Path(file)).permissions(), fs::perms::owner_read | fs::perms::owner_write)
            << file;

    ZEUI_RunningProcess collection(ZEUI_PROCESS_COLLECTION);
    m_titles.clear();
    m_front.shown.clear();
    EXPECT_FALSE(zeui_export_workload(*m_document, Choosing({Choice("late.kwf", false, true, false)})));
    EXPECT_TRUE(m_titles.empty());
    ASSERT_EQ(m_front.shown.size(), 1U);
    EXPECT_FALSE(fs::exists(m_scratch.Path("late.kwf")));
}

// The navigator tree against a repository: the node classes as a table,
// lazy loading with folder counts, hidden and new rows left out, views told
// from tables, the instance's own children, the GUI's callbacks on add and
// delete, and the loading of full objects with the column-list statics (the
// session families' objects: model/session/tests/zedm_family_hooks_test.cpp).
#include <string>
#include <vector>

#include "zedb_fault.h"
#include "zedm_nodes.h"
#include "zeob_base.h"
#include "zeob_test_env.h"

namespace {

// What the GUI's callbacks saw, in order: "+name" for an added node,
// "#name=count" for a recount.
std::vector<std::string> g_events;
void* g_page = nullptr;

void OnAdd(void* page, ZEDM_Directory* node)
{
    g_page = page;
    g_events.push_back("+" + std::string(node->Name().View()));
}

void OnCount(void*, ZEDM_Directory* node)
{
    g_events.push_back("#" + std::string(node->Name().View()) + "=" + std::to_string(node->Count()));
}

const char* ClassOf(ZEDM_Directory* node)
{
    auto* n = dynamic_cast<ZEDM_DIR_Node*>(node);
    return n ? n->NodeClass().name : "ZEDM_Directory";
}

std::vector<long> List(ZEDM_Directory& node, bool categories)
{
    long list[ZEDM_K_LIST] = {};
    categories ? node.RulesCategories(list) : node.Containers(list);
    std::vector<long> out;
    for (long c : list)
        if (c != 0)
            out.push_back(c);
    return out;
}

ZEDM_Directory* Child(ZEDM_Directory& node, int i)
{
    return static_cast<ZEDM_Directory*>((*node.Children())[i]);
}

std::vector<std::string> Names(ZEDM_Directory& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.Children()->Count(); ++i)
        names.emplace_back(Child(node, i)->Name().View());
    return names;
}

TEST(NodeClassTest, TableGivesEachCodeItsClassListsAndCommands)
{
    struct Case {
        long code;
        const char* cls;
        std::vector<long> containers;
        long hc, exp, val, del;
    };
    const Case cases[] = {
        {10, "ZEDM_DIR_Tunesession", {100, 601, 602, 701}, 1, 0, 0, 1},
        {100, "ZEDM_DIR_Database", {200, 400, 500, 505, 506}, 1, 1, 0, 0},
        {200, "ZEDM_DIR_Instance", {}, 1, 1, 0, 1},
        {214, "ZEDM_DIR_Instance", {}, 1, 1, 0, 1},
        {300, "ZEDM_DIR_IP_SGA", {}, 0, 0, 0, 0},
        {399, "ZEDM_DIR_InstanceStats", {}, 0, 0, 0, 0},
        {400, "ZEDM_DIR_Lschema", {401, 407, 408, 413, 504}, 1, 1, 1, 1},
        {407, "ZEDM_DIR_View", {}, 0, 0, 0, 1},
        {500, "ZEDM_DIR_CvnTablespace", {503, 501}, 1, 0, 0, 1},
        {505, "ZEDM_DIR_CvnSynonym", {}, 0, 0, 0, 1},
        {600, "ZEDM_DIR_Environment", {602}, 1, 0, 0, 1},
        {701, "ZEDM_DIR_Application", {702}, 1, 0, 1, 1},
        {704, "ZEDM_DIR_Request", {}, 0, 0, 0, 1},
        {9001, "ZEDM_Directory", {}, 0, 0, 0, 1},
        {12345, "ZEDM_Directory", {}, 0, 0, 0, 1},
    };
    ZEDM_Directory factory;
    for (const Case& c : cases) {
        ZEDM_Directory* node = factory.CreateDirObject(c.code, 42);
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(ClassOf(node), c.cls);
        EXPECT_EQ(node->Id(), 42);
        EXPECT_EQ(node->Type(), c.code);
        EXPECT_EQ(List(*node, false), c.containers);
        EXPECT_EQ(node->HasContainers(), c.hc);
        EXPECT_EQ(node->IsExportable(), c.exp);
        EXPECT_EQ(node->IsUserValidatable(), c.val);
        EXPECT_EQ(node->IsUserDeletable(), c.del);
        EXPECT_EQ(node->IsUserModifiable(), 1);
        delete node;
    }
    EXPECT_EQ(zedm_node_classes().size(), 30u);
    ZEDM_DIR_Table table;  // code 401 asks the repository whether it is a view
    EXPECT_EQ(List(table, false), (std::vector<long>{402, 403}));
    EXPECT_EQ(List(table, true), (std::vector<long>{9998, 401, 411, 410}));

    // Categories: the instance's 22 skip 214; 202 and 214 appear nowhere.
    ZEDM_DIR_Instance instance;
    const std::vector<long> cats = List(instance, true);
    EXPECT_EQ(cats.size(), 22u);
    EXPECT_EQ(cats.front(), 9998);
    for (const zedm_node_class_t& c : zedm_node_classes())
        for (long code : c.categories)
            EXPECT_TRUE(code != 202 && code != 214) << c.name;
    ZEDM_DIR_InstanceStats stats;
    EXPECT_TRUE(List(stats, true).empty());
    ZEDM_DIR_View view;
    EXPECT_EQ(List(view, true), (std::vector<long>{401, 402}));

    // Only the kinds the GUI may create.
    for (long code : {100L, 401L, 402L, 403L, 407L, 408L, 413L, 500L, 501L, 503L, 504L, 505L, 506L})
        EXPECT_EQ(ZEDM_Directory::IsUserCreatable(code), 0) << code;
    for (long code : {200L, 400L, 9001L})
        EXPECT_EQ(ZEDM_Directory::IsUserCreatable(code), 1) << code;
}

class DirectoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        g_events.clear();
        ZEDM_Directory::Add_callback(OnAdd);
        ZEDM_Directory::Count_callback(OnCount);
        ZEDM_Directory::EditPage(&m_page);
        m_session = Object(0, 10, "S");
        m_db = Object(m_session, 100, "DB");
        m_hw = Object(m_session, 601, "HW");
        Object(m_session, 602, "disk2");
        Object(m_session, 602, "disk1");
        Sql("UPDATE ZE_OBJECT SET ZE_HIDDEN = 1 WHERE ZE_ID = " + std::to_string(Object(m_session, 602, "hidden")));
        Sql("UPDATE ZE_OBJECT SET ZE_NEW_OBJECT = 1 WHERE ZE_ID = " + std::to_string(Object(m_session, 602, "new")));
        m_instance = Object(m_db, 200, "INST");
        Object(m_instance, 399, "stats");
        Object(m_instance, 300, "sga");
        m_schema = Object(m_db, 400, "SCOTT");
        Object(m_schema, 401, "T2", 1);
        Object(m_schema, 401, "T1", 1);
        m_view = Object(m_schema, 401, "V1", 2);
    }
    void TearDown() override
    {
        ZEDM_Directory::Add_callback(nullptr);
        ZEDM_Directory::Count_callback(nullptr);
        ZEDM_Directory::EditPage(nullptr);
        RepositoryTest::TearDown();
    }

    // A row with its kind (ZE_NUM_ATTR_01) when one is given.
    static long Object(long parent, long type, const char* name, long kind = 0)
    {
        const long id = zeob_insert_row(parent, type, name);
        if (kind)
            Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = " + std::to_string(kind) +
                " WHERE ZE_ID = " + std::to_string(id));
        return id;
    }

    int m_page = 0;
    long m_session = 0, m_db = 0, m_hw = 0, m_instance = 0, m_schema = 0, m_view = 0;
};

TEST_F(DirectoryTest, LoadsLazilyWithFolderCountsAndOnlyVisibleRows)
{
    ZEDM_DIR_Tunesession root;
    root.Id(m_session);
    root.Type(10);
    root.LoadChildren();
    // The folders in class order, each counted, reported; the root is not.
    EXPECT_EQ(g_events, (std::vector<std::string>{"+Database", "+Hardware system", "+Disk", "+Application"}));
    EXPECT_EQ(g_page, &m_page);
    ASSERT_EQ(root.Count(), 4);
    ZEDM_Directory* disks = Child(root, 2);
    EXPECT_EQ(disks->Type(), ZE_K_OBJ_CONTAINER);
    EXPECT_EQ(disks->Id(), 602);
    EXPECT_EQ(disks->Count(), 2);  // hidden and new rows are not counted
    EXPECT_EQ(Child(root, 3)->Count(), 0);
    EXPECT_EQ(disks->Children()->Count(), 0);  // nothing below a folder yet

    // A folder's count before loading equals its children after.
    disks->LoadChildren();
    EXPECT_EQ(Names(*disks), (std::vector<std::string>{"disk1", "disk2"}));
    EXPECT_EQ(disks->Count(), 2);
    EXPECT_EQ(disks->Loaded(), 1);
    EXPECT_STREQ(ClassOf(Child(*disks, 0)), "ZEDM_DIR_Disk");
    EXPECT_EQ(Child(*disks, 0)->Parent(), disks);

    // A database comes with its folders at once, each counted.
    g_events.clear();
    ZEDM_Directory* dbs = Child(root, 0);
    dbs->LoadChildren();
    ASSERT_EQ(dbs->Count(), 1);
    ZEDM_Directory* db = Child(*dbs, 0);
    EXPECT_EQ(g_events.front(), "+DB");
    EXPECT_EQ(db->Count(), 5);
    EXPECT_EQ(Child(*db, 0)->Count(), 1);  // instances
    EXPECT_EQ(Child(*db, 1)->Count(), 1);  // schemas

    // An instance lists its own children by type, with no folders.
    ZEDM_Directory* instances = Child(*db, 0);
    instances->LoadChildren();
    ZEDM_Directory* inst = Child(*instances, 0);
    EXPECT_STREQ(ClassOf(inst), "ZEDM_DIR_Instance");
    EXPECT_EQ(Names(*inst), (std::vector<std::string>{"sga", "stats"}));
    EXPECT_EQ(inst->Count(), 2);

    // Tables and views share 401 and are told apart by their kind.
    ZEDM_Directory* schemas = Child(*db, 1);
    schemas->LoadChildren();
    ZEDM_Directory* schema = Child(*schemas, 0);
    ZEDM_Directory* tables = Child(*schema, 0);
    ZEDM_Directory* views = Child(*schema, 1);
    EXPECT_EQ(tables->Count(), 2);
    EXPECT_EQ(views->Count(), 1);
    tables->LoadChildren();
    views->LoadChildren();
    EXPECT_EQ(Names(*tables), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(Names(*Child(*tables, 0)), (std::vector<std::string>{"Column", "Constraint"}));
    EXPECT_STREQ(ClassOf(Child(*views, 0)), "ZEDM_DIR_View");
    EXPECT_EQ(Child(*views, 0)->Type(), ZE_K_OBJ_VIEW);

    // A 401 code that is a view makes a view node.
    ZEDM_Directory* made = root.CreateDirObject(401, m_view);
    EXPECT_STREQ(ClassOf(made), "ZEDM_DIR_View");
    EXPECT_EQ(made->Type(), 407);
    EXPECT_EQ(made->IsUserDeletable(), 1);
    delete made;

    // GetChildrenByType twice: one set of plain, unreported nodes.
    g_events.clear();
    root.GetChildrenByType(602);
    root.GetChildrenByType(602);
    EXPECT_EQ(root.Count(), 2);
    EXPECT_STREQ(ClassOf(Child(root, 0)), "ZEDM_Directory");
    EXPECT_TRUE(g_events.empty());
}

// A folder reads its objects and counts their folders with one statement
// per folder code, however many objects it holds; the counts are each
// object's own (hidden and new children left out).
TEST_F(DirectoryTest, AFolderCountsItsObjectsFoldersAtOnce)
{
    ZEDM_DIR_Tunesession root;
    root.Id(m_session);
    root.Type(10);
    root.LoadChildren();
    ZEDM_Directory* dbs = Child(root, 0);
    dbs->LoadChildren();
    ZEDM_Directory* schemas = Child(*Child(*dbs, 0), 1);
    schemas->LoadChildren();
    ZEDM_Directory* tables = Child(*Child(*schemas, 0), 0);
    const long first = zeob_insert_row(m_schema, 401, "T0");
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 1 WHERE ZE_ID = " + std::to_string(first));
    zeob_insert_row(first, 402, "A");
    zeob_insert_row(first, 402, "B");
    Sql("UPDATE ZE_OBJECT SET ZE_HIDDEN = 1 WHERE ZE_ID = " + std::to_string(zeob_insert_row(first, 402, "H")));
    zeob_insert_row(first, 403, "PK");
    struct Counter {
        static int Hook(ZEDB_Call call, int, void* user)
        {
            if (call == ZEDB_Call::Execute)
                ++*static_cast<int*>(user);
            return 0;
        }
    };
    int executed = 0;
    zedb_set_fault_hook(&Counter::Hook, &executed);
    tables->LoadChildren();
    zedb_set_fault_hook(nullptr);
    // The rows, then the column and the constraint folders' counts.
    EXPECT_EQ(executed, 3);
    ASSERT_EQ(Names(*tables), (std::vector<std::string>{"T0", "T1", "T2"}));
    EXPECT_EQ(Child(*Child(*tables, 0), 0)->Count(), 2);
    EXPECT_EQ(Child(*Child(*tables, 0), 1)->Count(), 1);
    EXPECT_EQ(Child(*Child(*tables, 1), 0)->Count(), 0);
    EXPECT_EQ(Child(*Child(*tables, 2), 1)->Count(), 0);
    // An object's folders loaded on their own count the same.
    ZEDM_DIR_Table alone;
    alone.Id(first);
    alone.LoadChildren();
    EXPECT_EQ(Child(alone, 0)->Count(), 2);
    EXPECT_EQ(Child(alone, 1)->Count(), 1);
}

// While the GUI tree defers them, a folder of tables reads the tables
// alone (one statement); a table makes its folders, counted, when it is
// loaded itself.
TEST_F(DirectoryTest, DeferredTableFoldersComeWithTheTable)
{
    ZEDM_DIR_Tunesession root;
    root.Id(m_session);
    root.Type(10);
    root.LoadChildren();
    ZEDM_Directory* dbs = Child(root, 0);
    dbs->LoadChildren();
    ZEDM_Directory* schemas = Child(*Child(*dbs, 0), 1);
    schemas->LoadChildren();
    ZEDM_Directory* tables = Child(*Child(*schemas, 0), 0);
    const long first = zeob_insert_row(m_schema, 401, "T0");
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 1 WHERE ZE_ID = " + std::to_string(first));
    zeob_insert_row(first, 402, "A");
    zeob_insert_row(first, 402, "B");
    zeob_insert_row(first, 403, "PK");
    int executed = 0;
    zedb_set_fault_hook(
        [](ZEDB_Call call, int, void* user) {
            if (call == ZEDB_Call::Execute)
                ++*static_cast<int*>(user);
            return 0;
        },
        &executed);
    ZEDM_Directory::DeferTableFolders(true);
    tables->LoadChildren();
    ZEDM_Directory::DeferTableFolders(false);
    zedb_set_fault_hook(nullptr);
    EXPECT_EQ(executed, 1);
    ASSERT_EQ(Names(*tables), (std::vector<std::string>{"T0", "T1", "T2"}));
    ZEDM_Directory* t0 = Child(*tables, 0);
    EXPECT_EQ(t0->Loaded(), 0);
    EXPECT_EQ(t0->Count(), 1);
    EXPECT_EQ(t0->Children()->Count(), 0);
    t0->LoadChildren();
    EXPECT_EQ(Names(*t0), (std::vector<std::string>{"Column", "Constraint"}));
    EXPECT_EQ(Child(*t0, 0)->Count(), 2);
    EXPECT_EQ(Child(*t0, 1)->Count(), 1);
}

TEST_F(DirectoryTest, AddAndDeleteChildTellTheGui)
{
    ZEDM_DIR_Tunesession root;
    root.Id(m_session);
    root.Type(10);
    root.LoadChildren();
    ZEDM_Directory* apps = Child(root, 3);
    g_events.clear();

    ZEOB_Base app;
    app.Parent(m_session);
    app.Type(701);
    app.Name(ZEST_String("APP1"));
    app.Insert();
    apps->AddChild(&app);  // unloaded: only an expander
    EXPECT_EQ(apps->Children()->Count(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"#Application=1"}));

    apps->LoadChildren();
    apps->Loaded(1);
    g_events.clear();
    ZEOB_Base app2;
    app2.Parent(m_session);
    app2.Type(701);
    app2.Name(ZEST_String("AAA"));
    app2.Insert();
    apps->AddChild(&app2);  // loaded: appended at the end, reported, recounted
    EXPECT_EQ(Names(*apps), (std::vector<std::string>{"APP1", "AAA"}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"+AAA", "#Application=2"}));
    EXPECT_EQ(Child(*apps, 1)->Count(), 1);  // an application has folders
    EXPECT_EQ(Child(*apps, 1)->Loaded(), 0);

    // Deleting an unknown id only recounts; deleting the rest leaves 0.
    g_events.clear();
    ZEDM_Directory stranger;
    stranger.Id(-5);
    apps->DeleteChild(&stranger);
    EXPECT_EQ(apps->Count(), 2);
    apps->DeleteChild(Child(*apps, 0));
    apps->DeleteChild(Child(*apps, 0));
    EXPECT_EQ(apps->Count(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"#Application=2", "#Application=1", "#Application=0"}));

    // A clone is a plain tree that owns copies of the children.
    ZEDM_Directory* copy = static_cast<ZEDM_Directory*>(root.Clone());
    EXPECT_STREQ(ClassOf(copy), "ZEDM_Directory");
    EXPECT_EQ(copy->Count(), 4);
    EXPECT_NE(Child(*copy, 0), Child(root, 0));
    EXPECT_EQ(Child(*copy, 0)->Parent(), copy);
    delete copy;
}

// An object family's class with a column list, as the index family has.
class Indexed : public ZEOB_Base {
public:
    ZELI_List columns;
};

TEST_F(DirectoryTest, LoadObjectHoldsOneObjectAndClearsTheColumnListOnRelease)
{
    ZEDM_DIR_HWEnvironment hw;
    hw.Id(m_hw);
    hw.Type(601);
    ZEOB_Base* first = hw.LoadObject(0);
    EXPECT_EQ(std::string(first->Name().View()), "HW");
    ZEOB_Base* second = hw.LoadObject(0);
    EXPECT_EQ(second->Id(), m_hw);
    EXPECT_EQ(hw.HeldObject(), second);
    ZEOB_Base* fresh = hw.LoadObject(1);  // new and unread
    EXPECT_NE(fresh->Id(), m_hw);
    EXPECT_EQ(std::string(fresh->Name().View()), "-999");

    for (ZEDM_Directory* none : std::initializer_list<ZEDM_Directory*>{new ZEDM_DIR_Environment, new ZEDM_DIR_Workload,
                                                                       new ZEDM_DIR_CvnDbUserQuota}) {
        EXPECT_EQ(none->LoadObject(0), nullptr);
        EXPECT_EQ(none->LoadObject(1), nullptr);
        delete none;
    }

    zedm_object_hooks_t hooks;
    hooks.make = []() -> ZEOB_Base* { return new Indexed; };
    hooks.columns = [](ZEOB_Base* o) { return &static_cast<Indexed*>(o)->columns; };
    ASSERT_EQ(ZEDM_DIR_Node::Install("ZEDM_DIR_Index", hooks), 1);
    const long index = Object(m_schema, 408, "IX1");
    {
        ZEDM_DIR_Index node;
        node.Id(index);
        node.Type(408);
        auto* object = static_cast<Indexed*>(node.LoadObject(0));
        EXPECT_EQ(object->Mod(), 0x4000u);
        EXPECT_EQ(ZEDM_DIR_Node::ColumnList("ZEDM_DIR_Index"), &object->columns);
        node.UnloadObject();
        EXPECT_EQ(ZEDM_DIR_Node::ColumnList("ZEDM_DIR_Index"), nullptr);
        node.LoadObject(0);
        EXPECT_NE(ZEDM_DIR_Node::ColumnList("ZEDM_DIR_Index"), nullptr);

        // A failed read keeps the new object held and sets no column list.
        ZEDM_DIR_Index missing;
        missing.Id(999999);
        missing.Type(408);
        EXPECT_EQ(Catch([&] { missing.LoadObject(0); }).status, 7053);
        EXPECT_NE(missing.HeldObject(), nullptr);
    }
    // The node's destruction released the object the list pointed into.
    EXPECT_EQ(ZEDM_DIR_Node::ColumnList("ZEDM_DIR_Index"), nullptr);
    ZEDM_DIR_Node::Install("ZEDM_DIR_Index", zedm_object_hooks_t{});
}

}  // namespace

// Ancestry, qualified names, child counts, status texts, the header
// descriptors of the property pages and the attribute descriptors.
#include <string>
#include <vector>

#include "zeob_base.h"
#include "zeob_hierarchy.h"
#include "zeob_test_env.h"
#include "zeui_attribute.h"

namespace {

// The base SetUp has to run before ControlRow, so that the row goes into a repository that is
// already prepared. Every test of this fixture then starts from that state.
class HierarchyTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
    }
};

TEST_F(HierarchyTest, AncestryIsReadRootFirst)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    const long schema = zeob_insert_row(db, ZE_K_OBJ_LSCHEMA, "SCOTT");
    const long table = zeob_insert_row(schema, ZE_K_OBJ_TABLE, "Order Lines");
    const long column = zeob_insert_row(table, ZE_K_OBJ_COLUMN, "QTY");

    zeob_hier_t h;
    // The load starts at the table, not at the column below it, so the chain is S1, DB, SCOTT,
    // Order Lines at indexes 0 to 3. Slot 4 must read 0 although h was declared without an
    // initializer.
    zeob_load_hierarchy(table, &h);
    ASSERT_EQ(h.count, 4);
    EXPECT_EQ(h.ids[0], session);
    EXPECT_EQ(h.types[0], ZE_K_OBJ_TUNE_SESSION);
    EXPECT_EQ(h.ids[3], table);
    EXPECT_EQ(std::string(h.names[3].View()), "Order Lines");
    EXPECT_EQ(h.ids[4], 0);

    // Loading id 0 into the same struct must wipe the four levels left by the previous call, names
    // included, rather than just reset the count.
    zeob_load_hierarchy(0, &h);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.ids[0], 0);
    EXPECT_EQ(h.types[3], 0);
    EXPECT_TRUE(h.names[3].View().empty());

    // first is the index of the level at which the name starts, counted from the root. The
    // column's chain is S1 (0), DB (1), SCOTT (2), Order Lines (3), QTY (4), so 2 skips session
    // and database, and 5 lies past the end and gives an empty name. With quote set, just the name
    // containing a space gets quotes.
    struct Case {
        long first;
        long quote;
        const char* expected;
    } cases[] = {
        {2, 0, "SCOTT.Order Lines.QTY"},
        {2, 1, "SCOTT.\"Order Lines\".QTY"},
        {0, 0, "S1.DB.SCOTT.Order Lines.QTY"},
        {5, 0, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that the result replaces the string instead of being appended, also
        // when the result is empty.
        ZEST_String name("old");
        zeob_format_name(name, column, c.first, c.quote);
        EXPECT_EQ(std::string(name.View()), c.expected);
    }
    ZEST_String quoted;
    // A quote inside the name is doubled and the whole is wrapped in quotes.
    zeob_sql_name(quoted, ZEST_String("a\"b"));
    EXPECT_EQ(std::string(quoted.View()), "\"a\"\"b\"");

    EXPECT_EQ(zeob_count_children(schema, ZE_K_OBJ_TABLE), 1);
    EXPECT_EQ(zeob_count_children(schema, ZE_K_OBJ_INDEX), 0);
}

// A missing ancestor is not found (kind 9999); a chain longer than ten
// levels or a loop is refused instead of being walked for ever.
TEST_F(HierarchyTest, BrokenAncestryIsRefused)
{
    zeob_hier_t h;
    const long orphan = zeob_insert_row(123456, ZE_K_OBJ_TABLE, "ORPHAN");
    Thrown t = Catch([&] { zeob_load_hierarchy(orphan, &h); });
    EXPECT_EQ(t.status, 7053);
    EXPECT_TRUE(t.warning);
    // A failed load leaves an empty hierarchy, not the part read before the missing parent.
    EXPECT_EQ(h.count, 0);

    long parent = 0;
    long ids[11];
    // Each row becomes the parent of the next, so ids[9] has ten levels counting itself, the
    // longest chain accepted, and ids[10] has eleven.
    for (int i = 0; i < 11; ++i)
        parent = ids[i] = zeob_insert_row(parent, ZE_K_OBJ_TABLE, ("L" + std::to_string(i)).c_str());
    zeob_load_hierarchy(ids[9], &h);
    EXPECT_EQ(h.count, 10);
    // Clears what the earlier failure may have left pending, because the list of ids is compared
    // exactly below.
    ClearMessages();
    t = Catch([&] { zeob_load_hierarchy(ids[10], &h); });
    EXPECT_EQ(t.status, 26502);
    EXPECT_EQ(PendingIds(), std::vector<long>{26502});

    const long a = zeob_insert_row(0, ZE_K_OBJ_TABLE, "A");
    const long b = zeob_insert_row(a, ZE_K_OBJ_TABLE, "B");
    // The loop needs an update afterwards, since B's id is not known when A is inserted. From B
    // the walk goes B, A, B and so on without reaching parent 0, and ends with the same status as
    // a chain that is too long.
    Sql("UPDATE ZE_OBJECT SET ZE_PARENT = " + std::to_string(b) + " WHERE ZE_ID = " + std::to_string(a));
    EXPECT_EQ(Catch([&] { zeob_load_hierarchy(b, &h); }).status, 26502);
    EXPECT_EQ(h.count, 0);
}

TEST_F(HierarchyTest, StatusTexts)
{
    auto text = [](long id) {
        ZEST_String s;
        s.Format(id);
        return std::string(s.View());
    };
    ZEST_String out;
    // 0x109 combines 0x100, 0x8 and 0x1. The texts are joined with a comma and a space in a fixed
    // order that does not follow the message ids: 7796, the text of 0x8, stands in the middle.
    zeob_format_status(out, 0x109);
    EXPECT_EQ(std::string(out.View()), text(7794) + ", " + text(7796) + ", " + text(7795));
    ZEST_String only;
    zeob_format_status(only, 0x8);
    EXPECT_EQ(std::string(only.View()), text(7796));
    ZEST_String none;
    // A bit without a text adds nothing, not even a separator.
    zeob_format_status(none, 0x4000);
    EXPECT_TRUE(none.View().empty());
}

TEST_F(HierarchyTest, HeaderAttributes)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long db = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    auto labels = [](ZEOB_Base& o) {
        std::vector<long> l;
        for (const ZELI_ListEntry* e = o.Attributes().Head(); e; e = e->Next())
            l.push_back(static_cast<ZEUI_Attribute*>(e->Element())->Label());
        return l;
    };
    ZEOB_Base edit;
    edit.Id(db);
    edit.SelectById();
    edit.AttributesOnEdit(0);
    // The second call must not add the descriptors again; the list still holds six labels.
    edit.AttributesOnEdit(0);
    EXPECT_EQ(labels(edit), (std::vector<long>{7138, 7139, 7140, 7141, 7142, 7143}));
    auto* name = static_cast<ZEUI_Attribute*>(edit.Attributes().First());
    EXPECT_EQ(name->Flags(), ZEUI_K_READONLY);
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(name->Value())->View()), "DB");
    auto* parent = static_cast<ZEUI_Attribute*>(edit.Attributes().Select(3));
    EXPECT_EQ(std::string(static_cast<ZEST_String*>(parent->Value())->View()), "S1");

    ZEOB_Base add;
    add.Id(db);
    add.SelectById();
    add.AttributesOnAdd();
    // The add page starts with a blank, editable name although SelectById has just loaded the row
    // of DB. On the edit page the same descriptor is read-only and shows the name.
    EXPECT_TRUE(add.Name().View().empty());
    EXPECT_EQ(static_cast<ZEUI_Attribute*>(add.Attributes().First())->Flags(), 0);

    // A root object has no parent descriptors (and no error).
    ZEOB_Base root;
    root.Id(session);
    root.SelectById();
    root.AttributesOnEdit(0);
    EXPECT_EQ(labels(root), (std::vector<long>{7138, 7139, 7142, 7143}));

    // A missing parent row: 7053 after the name and type descriptors.
    ZEOB_Base lost;
    lost.Parent(424242);
    lost.Type(ZE_K_OBJ_TABLE);
    EXPECT_EQ(Catch([&] { lost.AttributesOnEdit(0); }).status, 7053);
    EXPECT_EQ(labels(lost), (std::vector<long>{7138, 7139}));
}

TEST_F(HierarchyTest, WarningOnlyWhenMessagesArePending)
{
    ZEOB_Base o;
    o.Type(ZE_K_OBJ_TABLE);
    EXPECT_EQ(Catch([&] { o.ThrowWarningIfNotValid(); }).status, 0);
    // Queues a message without throwing. The next call finds it pending and adds 7042 behind it,
    // so the order of the ids matters in the last check.
    ZEMM_Message::InitSignal(7001);
    Thrown t = Catch([&] { o.ThrowWarningIfNotValid(); });
    EXPECT_EQ(t.status, 7042);
    EXPECT_TRUE(t.warning);
    EXPECT_EQ(PendingIds(), (std::vector<long>{7001, 7042}));
}

// ---------------------------------------------------------------------------
// Attribute descriptors (no repository needed).

int g_loads = 0;
// Counts its calls and supplies the special cases: High and Top share the value 2, and Note has no
// integer.
void Loader(ZEUI_Attribute* a)
{
    ++g_loads;
    a->AddListValue(ZEST_String("Low"), 1);
    a->AddListValue(ZEST_String("High"), 2);
    a->AddListValue(ZEST_String("Top"), 2);
    a->AddListValue(ZEST_String("Note"));
}

TEST(AttributeTest, DropDownListLoadsOnceAndMatchesExactly)
{
    // The counter is global, so it is reset to keep the counts independent of earlier runs.
    g_loads = 0;
    ZEVA_Int value(2);
    ZEUI_Attribute a;
    a.Value(&value);
    a.Flags(ZEUI_K_LIST);
    a.Loader(Loader);
    EXPECT_EQ(a.HasRange(), 0);
    a.Range(-999, 100);
    EXPECT_EQ(a.HasRange(), 1);

    // Not loaded yet: nothing to match, even though the loader has the text.
    EXPECT_EQ(a.ValidateFromList(&value, ZEST_String("Low")), 0);
    EXPECT_EQ(g_loads, 0);
    ZEST_String text("unchanged");
    // Unlike ValidateFromList, this call loads the list on demand, which raises the counter to 1.
    // The explicit LoadValues that follows finds the list loaded and does not call the loader
    // again.
    EXPECT_EQ(a.DisplayFromList(&value, text), 1);
    EXPECT_EQ(std::string(text.View()), "High") << "the first item with the value";
    EXPECT_EQ(g_loads, 1);
    a.LoadValues();
    EXPECT_EQ(g_loads, 1);
    EXPECT_EQ(a.Values().Count(), 4);

    EXPECT_EQ(a.ValidateFromList(&value, ZEST_String("low")), 0) << "case matters";
    EXPECT_EQ(a.ValidateFromList(&value, ZEST_String("Note")), 0) << "an item without an integer";
    EXPECT_EQ(value.Int(), 2);
    EXPECT_EQ(a.ValidateFromList(&value, ZEST_String("Low")), 1);
    EXPECT_EQ(value.Int(), 1);

    // No item has the value 7, so the call returns 0 and leaves the output string as it was.
    ZEVA_Int other(7);
    ZEST_String kept("kept");
    EXPECT_EQ(a.DisplayFromList(&other, kept), 0);
    EXPECT_EQ(std::string(kept.View()), "kept");

    // Clearing also forgets that the list was loaded, so the next LoadValues runs the loader a
    // second time.
    a.ClearValues();
    EXPECT_EQ(a.Values().Count(), 0);
    a.LoadValues();
    EXPECT_EQ(g_loads, 2);

    // Without flag 0x8 neither looks at the list.
    a.Flags(ZEUI_K_TYPED);
    EXPECT_EQ(a.ValidateFromList(&value, ZEST_String("High")), 0);
    EXPECT_EQ(a.DisplayFromList(&value, kept), 0);

    ZEUI_AttrListItem item(ZEST_String("x"), 5);
    std::unique_ptr<ZEUI_AttrListItem> copy(static_cast<ZEUI_AttrListItem*>(item.Clone()));
    ASSERT_NE(copy->Integer(), nullptr);
    // The copy must have an integer of its own with the same value, so that it does not depend on
    // the lifetime of the original item.
    EXPECT_NE(copy->Integer(), item.Integer());
    EXPECT_EQ(*copy->Integer(), 5);
    EXPECT_EQ(copy->Second(), nullptr);
}

}  // namespace

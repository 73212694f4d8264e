// The repository object's row operations on a repository made from the
// schema script: not found, duplicates, the numbered binds of the updates,
// text limits, hundredths, tolerant delete and the cascade by parent with
// its direct commits.
#include <functional>
#include <map>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeob_test_env.h"
#include "zeui_attribute.h"

namespace {

// A repository object whose protected generic attributes the tests reach,
// and whose Delete reports each row it deletes.
class TestObject : public ZEOB_Base {
public:
    using ZEOB_Base::AddrNumAttr;
    using ZEOB_Base::NumAttr;
    using ZEOB_Base::NumAttrIs;
    using ZEOB_Base::StrAttr;
    std::function<void(TestObject&)> on_delete;
    void Delete(long flag) override
    {
        ZEOB_Base::Delete(flag);
        if (on_delete)
            on_delete(*this);
    }
};

class ObjectTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
    }

    static long Insert(long parent, ze_type_t type, const char* name, long status = 0)
    {
        TestObject o;
        o.Parent(parent);
        o.Type(type);
        o.Name(ZEST_String(name));
        o.Status(status);
        o.Insert();
        return o.Id();
    }

    static long Rows(const std::string& where) { return Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE " + where); }
};

TEST_F(ObjectTest, NewObjectHasDefaultsAndNoRow)
{
    TestObject o;
    EXPECT_EQ(o.Id(), -999);
    EXPECT_EQ(std::string(o.Name().View()), "-999");
    EXPECT_EQ(o.Status(), 0);
    EXPECT_EQ(o.NameLength(), 70);
    EXPECT_TRUE(o.AddrType()->IsObjtype());
    Thrown t = Catch([&] { o.SelectById(); });
    EXPECT_EQ(t.status, 7053);
    EXPECT_TRUE(t.warning);
}

// Every lookup that finds nothing raises the warning 7053 with the phrase of
// the object as it was when the lookup failed.
TEST_F(ObjectTest, MissingObjectIsNotFoundWithItsKindPhrase)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    struct Case {
        const char* what;
        std::function<void(TestObject&)> call;
    } cases[] = {
        {"SelectName", [](TestObject& o) { o.SelectName(); }},
        {"SelectParent", [](TestObject& o) { o.SelectParent(); }},
        {"SelectById", [](TestObject& o) { o.SelectById(); }},
        {"SelectChildByType", [](TestObject& o) { o.SelectChildByType(1); }},
        {"SelectChildByName", [](TestObject& o) { o.SelectChildByName(1); }},
        {"SelectChildByNameType", [](TestObject& o) { o.SelectChildByNameType(1); }},
    };
    for (const Case& c : cases) {
        ClearMessages();
        TestObject o;
        o.Id(987654);
        o.Parent(session);
        o.Type(ZE_K_OBJ_TABLE);
        o.Name(ZEST_String("ORDERS"));
        Thrown t = Catch([&] { c.call(o); });
        EXPECT_EQ(t.status, 7053) << c.what;
        EXPECT_TRUE(t.warning) << c.what;
        ASSERT_EQ(PendingIds(), std::vector<long>{7053}) << c.what;
        EXPECT_NE(PendingText(0).find("ORDERS"), std::string::npos) << c.what << ": " << PendingText(0);
        EXPECT_NE(PendingText(0).find("Table"), std::string::npos) << PendingText(0);
    }
    // Without must_exist the child lookups return 7053 and change nothing.
    TestObject o;
    o.Parent(session);
    o.Name(ZEST_String("NONE"));
    EXPECT_EQ(o.SelectChildByName(0), 7053);
    EXPECT_EQ(o.Id(), -999);
    // Id 0 never reaches the database.
    o.Id(0);
    EXPECT_EQ(Catch([&] { o.SelectById(); }).status, 7053);
    // An object read by id has no name yet: the message names only its
    // kind, never the placeholder.
    ClearMessages();
    TestObject byId;
    byId.Id(987654);
    byId.Type(ZE_K_OBJ_INDEX);
    EXPECT_EQ(Catch([&] { byId.SelectById(); }).status, 7053);
    ASSERT_EQ(PendingIds(), std::vector<long>{7053});
    EXPECT_EQ(PendingText(0), "The Index does not exist.");
}

TEST_F(ObjectTest, InsertReadsBackAndRefusesADuplicateWithTheExistingId)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    TestObject table;
    table.Parent(session);
    table.Type(ZE_K_OBJ_TABLE);
    table.Name(ZEST_String("ORDERS"));
    table.Position(3);
    table.NumAttr(1, 42);
    table.StrAttr(7, ZEST_String("a description"));
    table.Insert();
    const long id = table.Id();
    EXPECT_GT(id, session);

    TestObject read;
    read.Id(id);
    read.SelectById();
    EXPECT_EQ(read.Parent(), session);
    EXPECT_EQ(read.Type(), ZE_K_OBJ_TABLE);
    EXPECT_EQ(std::string(read.Name().View()), "ORDERS");
    EXPECT_EQ(read.Position(), 3);
    EXPECT_EQ(read.NumAttr(1), 42);
    EXPECT_EQ(std::string(read.StrAttr(7).View()), "a description");
    // "MM/DD/YY HH24:MI:SS"
    EXPECT_EQ(read.CreDate().View().size(), 17u) << read.CreDate().View();

    TestObject again;
    again.Parent(session);
    again.Type(ZE_K_OBJ_TABLE);
    again.Name(ZEST_String("ORDERS"));
    Thrown t = Catch([&] { again.Insert(); });
    EXPECT_EQ(t.status, 7058);
    EXPECT_TRUE(t.database);
    EXPECT_FALSE(t.has_code);
    EXPECT_EQ(again.Id(), id);
    EXPECT_EQ(Rows("ZE_NAME = 'ORDERS'"), 1);

    // Exists: by parent, type and name loads the id; by id without a row: 0.
    TestObject probe;
    probe.Parent(session);
    probe.Type(ZE_K_OBJ_TABLE);
    probe.Name(ZEST_String("ORDERS"));
    EXPECT_EQ(probe.Exists(0), 1);
    EXPECT_EQ(probe.Id(), id);
    probe.Id(id + 1000);
    EXPECT_EQ(probe.Exists(1), 0);
}

// One object inserted again and again writes its values of the moment each
// time; a copy made after its first insert writes the copy's own values and
// leaves the original's alone.
TEST_F(ObjectTest, RepeatedInsertsAndCopiesWriteTheirOwnCurrentValues)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    auto object = std::make_unique<TestObject>();
    object->Parent(session);
    object->Type(ZE_K_OBJ_TABLE);
    object->Name(ZEST_String("T1"));
    object->NumAttr(2, 7);
    object->Insert();
    const long first = object->Id();
    object->Name(ZEST_String("T2"));
    object->NumAttr(2, 8);
    object->StrAttr(1, ZEST_String("second"));
    object->Insert();
    TestObject copy(*object);
    object.reset();
    copy.Name(ZEST_String("T3"));
    copy.NumAttr(2, 9);
    copy.Insert();
    // The duplicate check reads the name of the moment too.
    copy.Name(ZEST_String("T1"));
    Thrown t = Catch([&] { copy.Insert(); });
    EXPECT_EQ(t.status, 7058);
    EXPECT_EQ(copy.Id(), first);

    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(session)), 3);
    EXPECT_EQ(Rows("ZE_NAME = 'T1' AND ZE_NUM_ATTR_02 = 7 AND ZE_STR_ATTR_01 IS NULL"), 1);
    EXPECT_EQ(Rows("ZE_NAME = 'T2' AND ZE_NUM_ATTR_02 = 8 AND ZE_STR_ATTR_01 = 'second'"), 1);
    EXPECT_EQ(Rows("ZE_NAME = 'T3' AND ZE_NUM_ATTR_02 = 9 AND ZE_STR_ATTR_01 = 'second'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(DISTINCT ZE_ID) FROM ZE_OBJECT WHERE ZE_PARENT = " + std::to_string(session)), 3);
}

// The bind lists are kept for the objects used last, not per object: many
// live objects inserted in turn (more than are kept) and again after a
// rename each write their own values and check their own names, and an
// object made where a destroyed one lived writes its own.
TEST_F(ObjectTest, ObjectsInsertedInTurnAndObjectsAtAFreedAddressWriteTheirOwnValues)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    std::vector<std::unique_ptr<TestObject>> objects;
    for (int i = 0; i < 20; ++i) {
        objects.push_back(std::make_unique<TestObject>());
        objects.back()->Parent(session);
        objects.back()->Type(ZE_K_OBJ_TABLE);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 20; ++i) {
            TestObject& o = *objects[(i * 7) % 20];  // a different order from the making
            const int n = (i * 7) % 20;
            o.Name(ZEST_String(("T" + std::to_string(pass) + "_" + std::to_string(n)).c_str()));
            o.NumAttr(3, 100 * pass + n);
            o.StrAttr(2, ZEST_String(("s" + std::to_string(n)).c_str()));
            o.Insert();
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 0; n < 20; ++n)
            EXPECT_EQ(Rows("ZE_NAME = 'T" + std::to_string(pass) + "_" + std::to_string(n) + "' AND ZE_NUM_ATTR_03 = " +
                           std::to_string(100 * pass + n) + " AND ZE_STR_ATTR_02 = 's" + std::to_string(n) + "'"),
                      1)
                << pass << " " << n;
    // The duplicate check of one object reads its own name, and sets its own id.
    const long t0_5 = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = 'T0_5'");
    objects[11]->Name(ZEST_String("T0_5"));
    Thrown t = Catch([&] { objects[11]->Insert(); });
    EXPECT_EQ(t.status, 7058);
    EXPECT_EQ(objects[11]->Id(), t0_5);
    EXPECT_NE(objects[5]->Id(), t0_5);

    alignas(TestObject) unsigned char place[sizeof(TestObject)];
    auto* first = new (place) TestObject;
    first->Parent(session);
    first->Type(ZE_K_OBJ_TABLE);
    first->Name(ZEST_String("PLACED1"));
    first->NumAttr(1, 1);
    first->Insert();
    first->~TestObject();
    auto* second = new (place) TestObject;
    second->Parent(session);
    second->Type(ZE_K_OBJ_INDEX);
    second->Name(ZEST_String("PLACED2"));
    second->NumAttr(1, 2);
    second->Insert();
    second->~TestObject();
    EXPECT_EQ(Rows("ZE_NAME = 'PLACED1' AND ZE_TYPE = " + std::to_string(ZE_K_OBJ_TABLE) + " AND ZE_NUM_ATTR_01 = 1"),
              1);
    EXPECT_EQ(Rows("ZE_NAME = 'PLACED2' AND ZE_TYPE = " + std::to_string(ZE_K_OBJ_INDEX) + " AND ZE_NUM_ATTR_01 = 2"),
              1);
    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(session)), 42);
}

// A text never set stays NULL however the object is written: inserted
// empty or missing, read back (a NULL fetches as "-999") and written whole
// again. A row that holds "-999" (an older write) still reads as missing.
TEST_F(ObjectTest, TextsNeverSetStayNullThroughReadAndWrite)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    TestObject o;
    o.Parent(session);
    o.Type(ZE_K_OBJ_TABLE);
    o.Name(ZEST_String("T"));
    o.StrAttr(2, ZEST_String("-999"));
    o.StrAttr(3, ZEST_String("kept"));
    o.Insert();
    const std::string row = "ZE_ID = " + std::to_string(o.Id());
    const std::string nulls = " AND ZE_STR_ATTR_01 IS NULL AND ZE_STR_ATTR_02 IS NULL AND ZE_STR_ATTR_03 = 'kept' AND "
                              "ZE_STR_ATTR_04 IS NULL AND ZE_STR_ATTR_05 IS NULL AND ZE_STR_ATTR_06 IS NULL AND "
                              "ZE_STR_ATTR_07 IS NULL";
    EXPECT_EQ(Rows(row + nulls), 1);
    TestObject again;
    again.Id(o.Id());
    again.SelectById();
    EXPECT_EQ(std::string(again.StrAttr(1).View()), "-999");
    again.NumAttr(1, 5);
    again.Update();
    EXPECT_EQ(Rows(row + " AND ZE_NUM_ATTR_01 = 5" + nulls), 1);

    Sql("UPDATE ZE_OBJECT SET ZE_STR_ATTR_04 = '-999' WHERE " + row);
    again.SelectById();
    EXPECT_TRUE(again.StrAttr(4).IsMissing());
    EXPECT_EQ(std::string(again.StrAttr(3).View()), "kept");
}

// UpdateStatus binds :1 status, :3 new-object flag, :2 id: the flag follows
// bit 0x8 and only the object's own row changes.
TEST_F(ObjectTest, UpdateStatusBindsByNumber)
{
    const long a = Insert(0, ZE_K_OBJ_TUNE_SESSION, "A", 0x8);
    const long b = Insert(0, ZE_K_OBJ_TUNE_SESSION, "B", 0x8);
    EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(a)), 1);
    TestObject o;
    o.Id(a);
    o.SelectById();
    o.StatusClear(0x8);
    o.StatusOr(0x4001);
    o.UpdateStatus();
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(a)), 0x4001);
    EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(a)), 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(b)), 0x8);
    EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(b)), 1);
}

// Update rewrites the row but leaves the creation date and DateAttr01; the
// rename moves the object.
TEST_F(ObjectTest, UpdateKeepsCreationDatesAndUpdateNameMoves)
{
    const long s1 = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long s2 = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S2");
    const long id = Insert(s1, ZE_K_OBJ_DATABASE, "DB");
    const std::string row = " FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id);
    const std::string old_date = "TO_DATE('01/02/2001 03:04:05','MM/DD/YYYY HH24:MI:SS')";
    Sql("UPDATE ZE_OBJECT SET ZE_CRE_DATE = " + old_date + ", ZE_DATE_ATTR_01 = " + old_date +
        ", ZE_MOD_DATE = " + old_date + " WHERE ZE_ID = " + std::to_string(id));
    TestObject o;
    o.Id(id);
    o.SelectById();
    EXPECT_EQ(std::string(o.CreDate().View()), "01/02/01 03:04:05");
    o.NumAttr(15, 7);
    o.Update();
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_CRE_DATE,'YYYY')" + row), "2001");
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_DATE_ATTR_01,'YYYY')" + row), "2001");
    EXPECT_NE(Text("SELECT TO_CHAR(ZE_MOD_DATE,'YYYY')" + row), "2001");
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_15" + row), 7);

    o.Parent(s2);
    o.Name(ZEST_String("DB2"));
    o.UpdateName();
    EXPECT_EQ(Number("SELECT ZE_PARENT" + row), s2);
    EXPECT_EQ(Text("SELECT ZE_NAME" + row), "DB2");

    // Updates of a row that does not exist are no error.
    TestObject ghost;
    ghost.Id(id + 1000);
    EXPECT_EQ(Catch([&] { ghost.Update(); }).status, 0);
    EXPECT_EQ(Catch([&] { ghost.UpdateStatus(); }).status, 0);
}

// Every write of the row sets the modification date to the database's time;
// UpdateChildStatus gives the object's status to its siblings of its type.
TEST_F(ObjectTest, WritesTouchTheModificationDate)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long a = Insert(session, ZE_K_OBJ_HW_SYSTEM, "A");
    const long b = Insert(session, ZE_K_OBJ_HW_SYSTEM, "B");
    const long disk = Insert(session, ZE_K_OBJ_HW_DISK, "D");
    struct Case {
        const char* what;
        void (*write)(TestObject&);
    } cases[] = {
        {"Update", [](TestObject& o) { o.Update(); }},
        {"UpdateName", [](TestObject& o) { o.UpdateName(); }},
        {"UpdateStatus", [](TestObject& o) { o.UpdateStatus(); }},
        {"UpdateChildStatus", [](TestObject& o) { o.UpdateChildStatus(); }},
        {"UpdateModDate", [](TestObject& o) { o.UpdateModDate(); }},
    };
    for (const Case& c : cases) {
        Sql("UPDATE ZE_OBJECT SET ZE_MOD_DATE = TO_DATE('2001','YYYY')");
        TestObject o;
        o.Id(a);
        o.SelectById();
        o.Status(0x20);
        c.write(o);
        EXPECT_NE(Text("SELECT TO_CHAR(ZE_MOD_DATE,'YYYY') FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(a)), "2001")
            << c.what;
    }
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(b)), 0x20);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(disk)), 0);
}

TEST_F(ObjectTest, TextLimitsCountCharacters)
{
    struct Case {
        int attr;  // 0: Name
        unsigned long limit;
    } cases[] = {{0, 70}, {1, 30}, {5, 30}, {6, 127}, {7, 257}};
    for (const Case& c : cases) {
        ClearMessages();
        TestObject o;
        std::string fits;
        for (unsigned long i = 0; i < c.limit; ++i)
            fits += "\xc3\xa9";  // two bytes, one character
        const std::string over = fits + "x";
        auto set = [&](const std::string& text) {
            if (c.attr == 0)
                o.Name(ZEST_String(text.c_str()));
            else
                o.StrAttr(c.attr, ZEST_String(text.c_str()));
        };
        auto get = [&] { return std::string((c.attr == 0 ? o.Name() : o.StrAttr(c.attr)).View()); };
        EXPECT_EQ(Catch([&] { set(fits); }).status, 0) << c.attr;
        Thrown t = Catch([&] { set(over); });
        EXPECT_EQ(t.status, 7087) << c.attr;
        EXPECT_EQ(get(), fits) << "the old value stays";
        ASSERT_EQ(PendingIds(), std::vector<long>{7087});
        EXPECT_NE(PendingText(0).find(std::to_string(c.limit)), std::string::npos) << PendingText(0);
    }
}

// A class's attribute rows: a text with a limit of its own below its slot's,
// a number with the range its page row accepts.
class RowObject : public ZEOB_Base {
public:
    using ZEOB_Base::AddrNumAttr;
    ZEOB_STR_ATTRIBUTE(Code, 6, 12, 4711, ZEUI_K_TYPED);
    ZEOB_NUM_ATTRIBUTE(Share, 3, zeob_range(1, 99), 4712, ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    ZEOB_NUM_ATTRIBUTE(Hidden, 4, ZEOB_ANY, 0, 0);
};

TEST_F(ObjectTest, AttributeRowsGiveTheAccessorsTheLimitAndThePageRow)
{
    RowObject o;
    EXPECT_EQ(o.Share(42), 42);
    EXPECT_EQ(o.AddrShare(), o.AddrNumAttr(3));
    o.Code(ZEST_String("twelve chars"));
    Thrown t = Catch([&] { o.Code(ZEST_String("thirteen char")); });
    EXPECT_EQ(t.status, 7087) << "the row's limit, not the slot's 127";
    EXPECT_EQ(std::string(o.Code().View()), "twelve chars");
    ASSERT_EQ(PendingIds(), std::vector<long>{7087});
    EXPECT_NE(PendingText(0).find("12"), std::string::npos) << PendingText(0);

    const ZEUI_Attribute* text = o.AddAttribute(RowObject::RowCode);
    const ZEUI_Attribute* number = o.AddAttribute(RowObject::RowShare);
    EXPECT_EQ(text->Value(), o.AddrCode());
    EXPECT_EQ(text->Label(), 4711);
    EXPECT_EQ(text->Flags(), ZEUI_K_TYPED);
    EXPECT_FALSE(text->HasRange()) << "a text's limit is its characters, no page range";
    EXPECT_EQ(number->Value(), o.AddrShare());
    EXPECT_EQ(number->Label(), 4712);
    EXPECT_EQ(number->Flags(), ZEUI_K_TYPED | ZEUI_K_MISSING_7131);
    EXPECT_EQ(number->RangeMin(), 1);
    EXPECT_EQ(number->RangeMax(), 99);
    EXPECT_FALSE(o.AddAttribute(RowObject::RowHidden)->HasRange());
}

// Hundredths survive the round trip through a generic numeric column.
TEST_F(ObjectTest, HundredthsKeepTheirDecimals)
{
    TestObject o;
    o.Parent(0);
    o.Type(ZE_K_OBJ_TUNE_SESSION);
    o.Name(ZEST_String("H"));
    o.NumAttrIs(3, ZEVA_K_SCALE2);
    o.NumAttr(3, 299);
    o.Insert();
    EXPECT_EQ(Text("SELECT TO_CHAR(ZE_NUM_ATTR_03) FROM ZE_OBJECT WHERE ZE_NAME = 'H'"), "2.99");
    TestObject r;
    r.NumAttrIs(3, ZEVA_K_SCALE2);
    r.Id(o.Id());
    r.SelectById();
    EXPECT_EQ(r.NumAttr(3), 299);
}

// Two reads of a row hold the same values unless a column other than the
// status and the creation and modification dates changed between them. A
// copy of an object reads each value as that object converts it (its
// hundredths with their decimals).
TEST_F(ObjectTest, SameValuesLeavesOutOnlyTheStatusAndTheDates)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long other = Insert(0, ZE_K_OBJ_TUNE_SESSION, "T");
    const long id = Insert(session, ZE_K_OBJ_DATABASE, "DB");
    const std::string where = " WHERE ZE_ID = " + std::to_string(id);
    const std::string moved = "ZE_PARENT = " + std::to_string(other);
    struct Case {
        const char* set;
        bool same;
    };
    const Case cases[] = {
        {"ZE_STATUS = 32", true},
        {"ZE_MOD_DATE = TO_DATE('2001','YYYY')", true},
        {"ZE_CRE_DATE = TO_DATE('2001','YYYY')", true},
        {moved.c_str(), false},
        {"ZE_NAME = 'DB2'", false},
        {"ZE_POSITION = 4", false},
        {"ZE_HIDDEN = 1", false},
        {"ZE_NUM_ATTR_15 = 7", false},
        {"ZE_NUM_ATTR_03 = 2.5", false},
        {"ZE_DATE_ATTR_01 = TO_DATE('2001','YYYY')", false},
        {"ZE_STR_ATTR_07 = 'x'", false},
    };
    for (const Case& c : cases) {
        Sql("UPDATE ZE_OBJECT SET ZE_PARENT = " + std::to_string(session) +
            ", ZE_STATUS = 0, ZE_NAME = 'DB', ZE_POSITION = 0, ZE_HIDDEN = 0, ZE_NUM_ATTR_15 = 0, "
            "ZE_NUM_ATTR_03 = 2, ZE_DATE_ATTR_01 = NULL, ZE_STR_ATTR_07 = NULL" +
            where);
        TestObject object;
        object.NumAttrIs(3, ZEVA_K_SCALE2);
        object.Id(id);
        object.SelectById();
        ZEOB_Base read(object);
        Sql(std::string("UPDATE ZE_OBJECT SET ") + c.set + where);
        ZEOB_Base stored(object);
        stored.SelectById();
        EXPECT_EQ(stored.SameValues(read), c.same) << c.set;
        EXPECT_TRUE(read.SameValues(read));
    }
}

TEST_F(ObjectTest, DeleteToleratesAMissingRowAndTakesTheUserRules)
{
    const long id = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S");
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID, ZE_RULE_NAME) VALUES (" + std::to_string(id) + ", 1, 'r')");
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID, ZE_RULE_NAME) VALUES (0, 1, 'r')");
    TestObject o;
    o.Id(id);
    o.Delete(0);
    EXPECT_EQ(Rows("ZE_ID = " + std::to_string(id)), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE"), 1) << "the base rule stays";
    EXPECT_EQ(Catch([&] { o.Delete(0); }).status, 0);
}

// DeleteByParent deletes through the most derived Delete and commits the
// connection directly every commit_interval rows, even inside the caller's
// transaction, and once more after the last row.
TEST_F(ObjectTest, DeleteByParentCommitsEveryInterval)
{
    struct Case {
        const char* setting;  // null: unset
        long rows;
        std::vector<long> committed;  // deleted rows committed when row k is deleted
    } cases[] = {
        {nullptr, 4, {0, 1, 2, 3}},
        {"1", 4, {0, 1, 2, 3}},
        {"0", 3, {0, 1, 2}},
        {"5", 12, {0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 10, 10}},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.setting)
            setenv("commit_interval", c.setting, 1);
        else
            unsetenv("commit_interval");
        const std::string parent_name = "P" + std::to_string(n++);
        const long parent = Insert(0, ZE_K_OBJ_TUNE_SESSION, parent_name.c_str());
        for (long i = 0; i < c.rows; ++i)
            Insert(parent, ZE_K_OBJ_HW_SYSTEM, ("SYS" + std::to_string(i)).c_str());
        const long other = Insert(parent, ZE_K_OBJ_HW_DISK, "DISK");
        std::vector<long> seen;
        std::vector<long> masks;
        std::string last;
        TestObject o;
        o.Mod(0x2);
        o.Parent(parent);
        o.Type(ZE_K_OBJ_HW_SYSTEM);
        o.on_delete = [&](TestObject& self) {
            masks.push_back(static_cast<long>(self.Mod()));
            last = std::string(self.Name().View());
            seen.push_back(c.rows - Rows("ZE_PARENT = " + std::to_string(parent) + " AND ZE_TYPE = 601"));
        };
        {
            ZEDB_ReadWriteRepositoryTxn outer;
            o.DeleteByParent(0);
            // The caller's transaction is rolled back: the direct commits hold.
        }
        EXPECT_EQ(seen, c.committed) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(masks, std::vector<long>(c.rows, 0x102));
        EXPECT_EQ(o.Mod(), 0x2u);
        EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(parent) + " AND ZE_TYPE = 601"), 0);
        EXPECT_EQ(Rows("ZE_ID = " + std::to_string(other)), 1) << "other types stay";
        EXPECT_EQ(std::string(o.Name().View()), last) << "the object holds the last row deleted";
    }
}

// The commit points of every interval loop: for each setting and counting,
// the rows whose Before (or After) call commits the repository connection,
// the same rows both ways; none while a caller holds the commits.
TEST_F(ObjectTest, IntervalCommitsAtTheRowsOfTheirCounting)
{
    using C = ZEOB_IntervalCommit;
    const struct {
        const char* setting;  // null: unset
        C::Rows rows;
        bool hold;
        std::vector<long> committing;  // of rows 1 .. 7
    } cases[] = {
        {nullptr, C::kEveryNth, false, {1, 2, 3, 4, 5, 6, 7}},
        {"0", C::kEveryNth, false, {1, 2, 3, 4, 5, 6, 7}},
        {"1", C::kEveryNth, false, {1, 2, 3, 4, 5, 6, 7}},
        {"3", C::kEveryNth, false, {3, 6}},
        {"7", C::kEveryNth, false, {7}},
        {"8", C::kEveryNth, false, {}},
        {"1", C::kFirstThenEveryNth, false, {1, 2, 3, 4, 5, 6, 7}},
        {"3", C::kFirstThenEveryNth, false, {1, 4, 7}},
        {"8", C::kFirstThenEveryNth, false, {1}},
        {"3", C::kEveryNth, true, {}},
        {"3", C::kFirstThenEveryNth, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "unset") + (c.rows == C::kEveryNth ? " every" : " first") +
                     (c.hold ? " held" : ""));
        if (c.setting)
            setenv("commit_interval", c.setting, 1);
        else
            unsetenv("commit_interval");
        for (const bool before : {true, false}) {
            std::unique_ptr<ZEOB_CommitHold> hold(c.hold ? new ZEOB_CommitHold : nullptr);
            ZeFailingCall commits(ZEDB_Call::Commit, -1, 0);
            ZEOB_IntervalCommit counter(c.rows);
            std::vector<long> committing;
            for (long row = 1; row <= 7; ++row) {
                const int seen = commits.Seen();
                before ? counter.Before() : counter.After();
                if (commits.Seen() > seen)
                    committing.push_back(row);
            }
            EXPECT_EQ(committing, c.committing) << (before ? "before" : "after");
            EXPECT_EQ(counter.Counted(), 7);
        }
    }
    unsetenv("commit_interval");
}

// A cancel between rows ends the cascade with 7011; the rows committed so far
// stay deleted, the rest of the caller's transaction is rolled back.
TEST_F(ObjectTest, DeleteByParentCancelKeepsTheCommittedGroups)
{
    setenv("commit_interval", "3", 1);
    const long parent = Insert(0, ZE_K_OBJ_TUNE_SESSION, "P");
    for (int i = 0; i < 8; ++i)
        Insert(parent, ZE_K_OBJ_HW_SYSTEM, ("SYS" + std::to_string(i)).c_str());
    TestObject o;
    o.Parent(parent);
    o.Type(ZE_K_OBJ_HW_SYSTEM);
    int deleted = 0;
    o.on_delete = [&](TestObject&) {
        if (++deleted == 5)
            zeut_set_ctrl_c();
    };
    Thrown t = Catch([&] {
        ZEDB_ReadWriteRepositoryTxn outer;
        o.DeleteByParent(0);
        outer.Commit();
    });
    EXPECT_EQ(t.status, 7011);
    EXPECT_EQ(o.Mod(), 0u);
    EXPECT_EQ(Rows("ZE_PARENT = " + std::to_string(parent)), 5) << "three deleted and committed";
}

TEST_F(ObjectTest, StatusBitsAreSetInTheRowAndResetKeepsWhatItShould)
{
    const long id = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S", 0x8);
    TestObject o;
    o.Id(id);
    o.Status(0x1);  // only in memory: discarded by the re-read
    o.Set_status(0x4000);
    EXPECT_EQ(o.Status(), 0x4008);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)), 0x4008);
    o.Clear_status(0x8);
    EXPECT_EQ(Number("SELECT ZE_NEW_OBJECT FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)), 0);
    TestObject other;
    other.Set_status(id, 0x100);
    EXPECT_EQ(other.Status(), 0);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id)), 0x4100);
    EXPECT_EQ(Catch([&] { other.Set_status(id + 1000, 0x1); }).status, 0);

    o.NameLength(30);
    o.Mod(0x40);
    o.Reset();
    EXPECT_EQ(o.Type(), 0);
    EXPECT_EQ(o.Id(), -999);
    EXPECT_EQ(o.Mod(), 0u);
    EXPECT_EQ(o.NameLength(), 30);

    long list[4] = {0, 0, 0, 77};
    ZEOB_Base::LoadObjectList(list, {200, 400, 500, 0});
    EXPECT_EQ(list[2], 500);
    EXPECT_EQ(list[3], 77);
}

}  // namespace

// SelectByIds reads every row of ids over several batches (an id twice,
// one without a row skipped), each with its own columns.
TEST_F(ObjectTest, SelectByIdsReadsEachRowOfTheIdsAcrossBatches)
{
    std::vector<long> ids;
    std::map<long, std::string> names;
    for (int i = 0; i < 260; ++i) {
        const std::string name = "T" + std::to_string(i);
        const long id = Insert(0, ZE_K_OBJ_TUNE_SESSION, name.c_str(), i);
        ids.push_back(id);
        names[id] = name + "/" + std::to_string(i);
    }
    ids.insert(ids.begin() + 3, ids[7]);
    ids.push_back(999999);
    TestObject cursor;
    std::map<long, std::string> read;
    cursor.SelectByIds(ids, [&] {
        EXPECT_EQ(read.count(cursor.Id()), 0u) << cursor.Id();
        read[cursor.Id()] = std::string(cursor.Name().View()) + "/" + std::to_string(cursor.Status());
        EXPECT_EQ(cursor.Type(), ZE_K_OBJ_TUNE_SESSION);
    });
    EXPECT_EQ(read, names);
}

// SelectChildrenById reads one parent's children of one type in id order
// (not position order), with their rows; the dates are not read and keep
// what the object held.
TEST_F(ObjectTest, SelectChildrenByIdReadsOneParentsChildrenInIdOrder)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S");
    const long parent = Insert(session, ZE_K_OBJ_DATABASE, "D");
    const long other = Insert(session, ZE_K_OBJ_DATABASE, "E");
    Insert(other, ZE_K_OBJ_LSCHEMA, "ELSEWHERE");
    Insert(parent, ZE_K_OBJ_TABLE, "OTHER_TYPE");
    std::vector<std::string> expected;
    for (int position : {3, 1, 2}) {
        TestObject child;
        child.Parent(parent);
        child.Type(ZE_K_OBJ_LSCHEMA);
        child.Name(ZEST_String(("C" + std::to_string(position)).c_str()));
        child.Position(position);
        child.StrAttr(2, ZEST_String("x"));
        child.Insert();
        expected.push_back(std::to_string(child.Id()) + " C" + std::to_string(position) + " " +
                           std::to_string(position) + " x");
    }
    TestObject cursor;
    cursor.AddrCreDate()->Copy("kept");
    std::vector<std::string> read;
    cursor.SelectChildrenById(parent, ZE_K_OBJ_LSCHEMA, [&] {
        EXPECT_EQ(cursor.Parent(), parent);
        EXPECT_EQ(cursor.CreDate().View(), "kept");
        read.push_back(std::to_string(cursor.Id()) + " " + std::string(cursor.Name().View()) + " " +
                       std::to_string(cursor.Position()) + " " + std::string(cursor.StrAttr(2).View()));
    });
    EXPECT_EQ(read, expected);
}

// SelectChildrenOf lists the children of one type under parents of more
// than one batch, in parent order and each parent's position order (not
// the order of insertion), with their own rows; other types and other
// parents' children are left out.
TEST_F(ObjectTest, SelectChildrenOfListsEachParentsChildrenInPositionOrder)
{
    const long session = Insert(0, ZE_K_OBJ_TUNE_SESSION, "S");
    std::vector<long> parents;
    std::vector<std::string> expected;
    for (int i = 0; i < 260; ++i) {
        const std::string name = "D" + std::to_string(i);
        parents.push_back(Insert(session, ZE_K_OBJ_DATABASE, name.c_str()));
    }
    const long outside = Insert(session, ZE_K_OBJ_DATABASE, "OUTSIDE");
    Insert(outside, ZE_K_OBJ_LSCHEMA, "NOT_ASKED");
    for (int i = 0; i < 260; i += 7) {
        for (int position : {2, 1}) {
            TestObject child;
            child.Parent(parents[static_cast<std::size_t>(i)]);
            child.Type(ZE_K_OBJ_LSCHEMA);
            child.Name(ZEST_String(("C" + std::to_string(i) + "_" + std::to_string(position)).c_str()));
            child.Position(position);
            child.Insert();
        }
        Insert(parents[static_cast<std::size_t>(i)], ZE_K_OBJ_TABLE, "OTHER_TYPE");
        for (int position : {1, 2})
            expected.push_back(std::to_string(parents[static_cast<std::size_t>(i)]) + " C" + std::to_string(i) + "_" +
                               std::to_string(position));
    }
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::stol(a) != std::stol(b) ? std::stol(a) < std::stol(b) : a < b;
    });
    TestObject cursor;
    std::vector<std::string> read;
    cursor.SelectChildrenOf(parents, ZE_K_OBJ_LSCHEMA, [&] {
        EXPECT_EQ(cursor.Type(), ZE_K_OBJ_LSCHEMA);
        read.push_back(std::to_string(cursor.Parent()) + " " + std::string(cursor.Name().View()));
    });
    EXPECT_EQ(read, expected);
}

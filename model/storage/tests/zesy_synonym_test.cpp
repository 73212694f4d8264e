// Synonyms, stored functions and sequences on a fresh repository: the
// statements (hostile names, a link that is no link name refused), the
// validation of owners and of PUBLIC synonyms, the resolution of the named
// object and of synonym chains (a loop and an over-long chain end as "not
// found"), the function lookup, the lists by kind and the report section.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "zeex_exception.h"
#include "zefn_function.h"
#include "zeso_test_env.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"
#include "zewr_report_writer.h"

namespace {

ZESY_CvnSynonym Synonym(const char* owner, const char* name, const char* refOwner, const char* refName,
                        const char* link = "")
{
    ZESY_CvnSynonym s;
    s.Name(ZEST_String(name));
    if (std::string(owner) == "PUBLIC")
        s.Public(1);
    else
        s.Parent_name(ZEST_String(owner));
    s.Ref_object_owner_name(ZEST_String(refOwner));
    s.Ref_object_name(ZEST_String(refName));
    s.Db_link(ZEST_String(link));
    return s;
}

std::string Formatted(ZESY_CvnSynonym& s, long status)
{
    s.Status(status);
    ZEST_String text;
    text.RightMargin(76);
    text.EnableFormatting(0);
    s.Format(text);
    return std::string(text.View());
}

}  // namespace

TEST(Synonym, Statements)
{
    const struct {
        const char *owner, *name, *refOwner, *refName, *link;
        long status;
        const char* text;
    } cases[] = {
        {"HR", "ORDERS", "OE", "ORDERS", "", 0x8, "\nCREATE SYNONYM HR.ORDERS\n    FOR OE.ORDERS;"},
        {"PUBLIC", "PRODUCTS", "OE", "PRODUCTS", "", 0x8, "\nCREATE PUBLIC SYNONYM PRODUCTS\n    FOR OE.PRODUCTS;"},
        {"SALES", "REMOTE_ORDERS", "SALES", "ORDERS", "HQ.WORLD", 0x8,
         "\nCREATE SYNONYM SALES.REMOTE_ORDERS\n    FOR SALES.ORDERS@HQ.WORLD;"},
        {"HR", "ORDERS", "OE", "ORDERS", "", 0x20, "\nDROP SYNONYM HR.ORDERS;"},
        {"PUBLIC", "PRODUCTS", "OE", "PRODUCTS", "", 0x20, "\nDROP PUBLIC SYNONYM PRODUCTS;"},
        {"HR", "ORDERS", "OE", "ORDERS", "", 0x10, "\n"},  // no ALTER form
        {"HR", "ORDERS", "OE", "ORDERS", "", 0x800, ""},  // nothing to do
        // Hostile names are quoted, embedded quotes doubled.
        {"hr", "my \"syn\"", "O'E", "order items", "", 0x8,
         "\nCREATE SYNONYM \"hr\".\"my \"\"syn\"\"\"\n    FOR \"O'E\".\"order items\";"},
        {"PUBLIC", "select", "OE", "ORDERS", "", 0x20, "\nDROP PUBLIC SYNONYM \"select\";"},
    };
    for (const auto& c : cases) {
        ZESY_CvnSynonym s = Synonym(c.owner, c.name, c.refOwner, c.refName, c.link);
        EXPECT_EQ(Formatted(s, c.status), c.text) << c.name << " " << c.status;
    }
    // A link that is no link name never reaches a statement.
    for (const char* link : {"X; DROP TABLE T", "HQ WORLD", "1HQ", "HQ.", "\"HQ\""}) {
        ZESY_CvnSynonym s = Synonym("HR", "R", "OE", "ORDERS", link);
        EXPECT_THROW(Formatted(s, 0x8), ZEEX_Error) << link;
    }
}

TEST(NamedObject, Statements)
{
    const struct {
        const char* owner;
        const char* name;
        long status;
        unsigned long mod;
        const char *sequence, *function;
    } cases[] = {
        {"OE", "ORDERS_SEQ", 0x8, 0, "\nCREATE SEQUENCE OE.ORDERS_SEQ;", "\nCREATE FUNCTION OE.ORDERS_SEQ;"},
        {"", "ORDERS_SEQ", 0x8, 0, "\nCREATE SEQUENCE ORDERS_SEQ;", "\nCREATE FUNCTION ORDERS_SEQ;"},
        {"OE", "ORDERS_SEQ", 0x20, 0, "\nDROP SEQUENCE OE.ORDERS_SEQ;", "\nDROP FUNCTION OE.ORDERS_SEQ;"},
        {"OE", "ORDERS_SEQ", 0x10, 0, "", ""},  // ALTER has nothing to say: omitted
        {"OE", "ORDERS_SEQ", 0x0, 0x20000, "", ""},
        {"OE", "ORDERS_SEQ", 0x800, 0, "", ""},
        {"oe", "a\"b", 0x8, 0, "\nCREATE SEQUENCE \"oe\".\"a\"\"b\";", "\nCREATE FUNCTION \"oe\".\"a\"\"b\";"},
    };
    for (const auto& c : cases) {
        ZESQ_CvnSequence sequence;
        ZEFN_CvnFunction function;
        for (ZEFM_NamedObject* o :
             {static_cast<ZEFM_NamedObject*>(&sequence), static_cast<ZEFM_NamedObject*>(&function)}) {
            o->Lschema_name(ZEST_String(c.owner));
            o->Name(ZEST_String(c.name));
            o->Status(c.status);
            o->Mod(c.mod);
        }
        ZEST_String s, f;
        sequence.Format(s);
        function.Format(f);
        EXPECT_EQ(s.View(), c.sequence) << c.name << " " << c.status;
        EXPECT_EQ(f.View(), c.function) << c.name << " " << c.status;
    }
    EXPECT_EQ(ZESQ_CvnSequence().Hidden(), 1);
    EXPECT_EQ(ZEFN_CvnFunction().Hidden(), 1);
}

class SynonymTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        for (const char* name : {"OE", "HR", "SALES"})
            m_schemas[name] = zeob_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, name);
        m_orders = Table("OE", "ORDERS", 1);
        m_view = Table("OE", "ORDER_TOTALS", 2);
        ZEFN_CvnFunction f;
        f.Parent(Schema("OE"));
        f.Name(ZEST_String("ORDER_VALUE"));
        f.Insert();
        m_function = f.Id();
    }

    long Schema(const char* name) { return m_schemas.at(name); }

    long Table(const char* owner, const char* name, long tableType)
    {
        const long id = zeob_insert_row(Schema(owner), ZE_K_OBJ_TABLE, name);
        Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = " + std::to_string(tableType) +
            " WHERE ZE_ID = " + std::to_string(id));
        return id;
    }

    // Stores the synonym (a private one under its schema, a PUBLIC one
    // under the database); returns its id.
    long Store(const char* owner, const char* name, const char* refOwner, const char* refName, const char* link = "")
    {
        ZESY_CvnSynonym s = Synonym(owner, name, refOwner, refName, link);
        s.Database(m_rows.database);
        s.Parent(s.Public() != 0 ? m_rows.database : Schema(owner));
        s.Default_lschema_name(s.Parent_name());
        s.Status(0x801);
        s.Insert();
        return s.Id();
    }

    // Follow from the schema: "id type", or "0 -999".
    std::string Follow(const char* schema, const char* name)
    {
        ze_type_t type = 0;
        const long id = ZESY_CvnSynonym::Follow(Schema(schema), m_rows.database, ZEST_String(name), &type);
        return std::to_string(id) + " " + std::to_string(type);
    }

    static std::string Of(long id, long type) { return std::to_string(id) + " " + std::to_string(type); }

    std::map<std::string, long> m_schemas;
    long m_orders = 0, m_view = 0, m_function = 0;
};

TEST_F(SynonymTest, ValidationSetsKindAndOwner)
{
    // A PUBLIC synonym is type 505 under the database from the start.
    const long products = Store("PUBLIC", "PRODUCTS", "OE", "ORDERS");
    EXPECT_EQ(Count("ZE_ID = " + std::to_string(products) +
                    " AND ZE_TYPE = 505 AND ZE_PARENT = " + std::to_string(m_rows.database)),
              1);
    // A private one without owner takes the schema it was defined through,
    // for itself and for the object it names.
    ZESY_CvnSynonym bare = Synonym("", "S1", "", "ORDERS");
    bare.Parent(Schema("HR"));
    bare.Default_lschema_name(ZEST_String("HR"));
    bare.Status(0x1);
    bare.Insert();
    EXPECT_EQ(bare.Type(), ZE_K_OBJ_SYNONYM);
    EXPECT_EQ(bare.Parent_name().View(), "HR");
    EXPECT_EQ(bare.Ref_object_owner_name().View(), "HR");
    EXPECT_EQ(bare.Status() & 1, 0);
    // Through a link the object keeps no owner: the link's user's is meant,
    // and the statement says what was collected.
    ZESY_CvnSynonym remote = Synonym("", "S4", "", "ORDERS", "HQ.WORLD");
    remote.Parent(Schema("HR"));
    remote.Default_lschema_name(ZEST_String("HR"));
    remote.Status(0x9);
    remote.Insert();
    EXPECT_EQ(remote.Ref_object_owner_name().View(), "");
    ZEST_String statement;
    remote.Format(statement);
    EXPECT_EQ(statement.View(), "\nCREATE SYNONYM HR.S4\nFOR ORDERS@HQ.WORLD;");
    // Another owner than the schema aborts the collection (7070), nothing
    // stored and nothing marked.
    ZESY_CvnSynonym foreign = Synonym("OE", "S2", "OE", "ORDERS");
    foreign.Parent(Schema("HR"));
    foreign.Default_lschema_name(ZEST_String("HR"));
    foreign.Status(0x1);
    EXPECT_THROW(foreign.Insert(), ZEEX_CollectionAborted);
    EXPECT_EQ(PendingIds().back(), 7070);
    ClearMessages();
    EXPECT_EQ(Count("ZE_NAME = 'S2'"), 0);
    EXPECT_EQ(Status(Schema("HR")), 0);
    // A link that is no link name: refused, nothing stored.
    ZESY_CvnSynonym hostile = Synonym("HR", "S3", "OE", "ORDERS", "HQ'); DROP TABLE X; --");
    hostile.Parent(Schema("HR"));
    EXPECT_THROW(hostile.Insert(), ZEEX_Error);
    EXPECT_EQ(PendingIds().back(), 7090);
    ClearMessages();
    EXPECT_EQ(Count("ZE_NAME = 'S3'"), 0);
    // Stored twice: 7058 without the replace bit, replaced with it.
    ZESY_CvnSynonym again = Synonym("PUBLIC", "PRODUCTS", "OE", "ORDER_TOTALS");
    again.Parent(m_rows.database);
    EXPECT_THROW(again.Insert(), ZEEX_DatabaseException);
    ClearMessages();
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Insert();
    EXPECT_EQ(Count("ZE_NAME = 'PRODUCTS'"), 1);
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_03 FROM ZE_OBJECT WHERE ZE_NAME = 'PRODUCTS'"), "ORDER_TOTALS");
}

TEST_F(SynonymTest, ReferencesAndChainsResolve)
{
    Store("HR", "ORDERS", "OE", "ORDERS");
    Store("HR", "TOTALS", "OE", "ORDER_TOTALS");
    Store("HR", "VALUE_OF", "OE", "ORDER_VALUE");
    Store("PUBLIC", "CATALOGUE", "OE", "ORDERS");
    Store("HR", "CATALOGUE", "PUBLIC", "CATALOGUE");  // private -> PUBLIC -> table
    Store("SALES", "HOP", "HR", "CATALOGUE");  // private -> private -> PUBLIC -> table
    Store("SALES", "REMOTE_ORDERS", "OE", "ORDERS", "HQ.WORLD");
    Store("SALES", "LOOP_A", "SALES", "LOOP_B");
    Store("SALES", "LOOP_B", "SALES", "LOOP_A");
    Store("SALES", "NOWHERE", "XX", "ORDERS");  // an owner not in the repository

    EXPECT_EQ(Follow("HR", "ORDERS"), Of(m_orders, ZE_K_OBJ_TABLE));
    EXPECT_EQ(Follow("HR", "TOTALS"), Of(m_view, ZE_K_OBJ_TABLE));  // a view is a table row
    EXPECT_EQ(Follow("HR", "VALUE_OF"), Of(m_function, ZE_K_OBJ_STORED_FUNCTION));
    EXPECT_EQ(Follow("HR", "CATALOGUE"), Of(m_orders, ZE_K_OBJ_TABLE));  // the private one first
    EXPECT_EQ(Follow("OE", "CATALOGUE"), Of(m_orders, ZE_K_OBJ_TABLE));  // then the PUBLIC one
    EXPECT_EQ(Follow("SALES", "HOP"), Of(m_orders, ZE_K_OBJ_TABLE));
    for (const char* unresolved : {"REMOTE_ORDERS", "LOOP_A", "LOOP_B", "NOWHERE", "ABSENT"})
        EXPECT_EQ(Follow("SALES", unresolved), "0 -999") << unresolved;
    // Without a database the schema's own parent is taken.
    ze_type_t type = 0;
    EXPECT_EQ(ZESY_CvnSynonym::Follow(Schema("OE"), 0, ZEST_String("CATALOGUE"), &type), m_orders);

    // The reference itself: a view answers 401 and is shown as 407; a
    // remote one stays unresolved.
    ZESY_CvnSynonym totals;
    totals.Parent(Schema("HR"));
    totals.Name(ZEST_String("TOTALS"));
    totals.SelectByName();
    totals.GetRefObjectInfo();
    EXPECT_EQ(totals.Ref_object(), m_view);
    EXPECT_EQ(totals.Ref_object_owner(), Schema("OE"));
    EXPECT_EQ(totals.Ref_object_type(), ZE_K_OBJ_TABLE);
    EXPECT_EQ(totals.Shown_ref_type(), ZE_K_OBJ_VIEW);
    ZESY_CvnSynonym remote;
    remote.Parent(Schema("SALES"));
    remote.Name(ZEST_String("REMOTE_ORDERS"));
    remote.SelectByName();
    EXPECT_EQ(remote.Db_link().View(), "HQ.WORLD");
    remote.GetRefObjectInfo();
    EXPECT_EQ(remote.Ref_object(), 0);
    EXPECT_EQ(remote.Ref_object_owner(), 0);
    EXPECT_EQ(remote.Ref_object_type(), -999);

    // The function lookup: the schema's own function, through a private
    // synonym, never through a synonym of a table.
    const struct {
        const char* schema;
        const char* name;
        long found;
    } lookups[] = {{"OE", "ORDER_VALUE", 1},
                   {"HR", "VALUE_OF", 1},
                   {"HR", "ORDERS", 0},
                   {"SALES", "LOOP_A", 0},
                   {"HR", "ORDER_VALUE", 0}};
    for (const auto& l : lookups) {
        ZEFN_CvnFunction f;
        f.Parent(Schema(l.schema));
        f.Database(m_rows.database);
        f.Name(ZEST_String(l.name));
        f.Id(-5);
        EXPECT_EQ(f.Lookup(), l.found) << l.schema << "." << l.name;
        EXPECT_EQ(f.Id(), l.found ? m_function : -5) << l.name;
    }
    // A PUBLIC synonym of the function reaches it from any schema.
    Store("PUBLIC", "ORDER_VALUE", "OE", "ORDER_VALUE");
    ZEFN_CvnFunction viaPublic;
    viaPublic.Parent(Schema("SALES"));
    viaPublic.Name(ZEST_String("ORDER_VALUE"));
    EXPECT_EQ(viaPublic.Lookup(), 1);
    EXPECT_EQ(viaPublic.Id(), m_function);
}

TEST_F(SynonymTest, ChainsEndAfterTheHopLimit)
{
    // C0 -> C1 -> ... -> C(n-1) -> OE.ORDERS: n synonyms, n hops.
    auto chain = [this](const char* prefix, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = prefix + std::to_string(i), next = prefix + std::to_string(i + 1);
            if (i + 1 < n)
                Store("SALES", name.c_str(), "SALES", next.c_str());
            else
                Store("SALES", name.c_str(), "OE", "ORDERS");
        }
    };
    chain("C", ZESY_MAX_HOPS);
    chain("D", ZESY_MAX_HOPS + 1);
    EXPECT_EQ(Follow("SALES", "C0"), Of(m_orders, ZE_K_OBJ_TABLE));
    EXPECT_EQ(Follow("SALES", "D0"), "0 -999");
}

TEST_F(SynonymTest, ListsTakeEachKindFromItsParent)
{
    Store("HR", "B_PRIVATE", "OE", "ORDERS");
    Store("OE", "C_OTHER_SCHEMA", "OE", "ORDERS");
    Store("PUBLIC", "A_PUBLIC", "OE", "ORDERS");
    ZESY_CvnSynonym loader;
    loader.Lschema(Schema("HR"));
    loader.Database(m_rows.database);
    const struct {
        long privates, publics;
        const char* names;
    } cases[] = {{1, 1, "A_PUBLIC B_PRIVATE "}, {1, 0, "B_PRIVATE "}, {0, 1, "A_PUBLIC "}, {0, 0, ""}};
    for (const auto& c : cases) {
        ZELI_List list;
        loader.LoadRepositorySynonyms(list, c.privates, c.publics, 0);
        loader.LoadRepositorySynonyms(list, c.privates, c.publics, 0);  // a second load does not duplicate
        std::string names;
        for (const ZELI_ListEntry* e = list.Head(); e != nullptr; e = e->Next())
            names += std::string(static_cast<ZESY_CvnSynonym*>(e->Element())->Name().View()) + " ";
        EXPECT_EQ(names, c.names) << c.privates << c.publics;
        ZESY_CvnSynonym::Purge_list(list);
    }
    // Marked for validation: both kinds re-validated and rewritten.
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0 WHERE ZE_TYPE IN (504, 505)");
    loader.ValidateRepositorySynonyms(1, 1, 0);
    EXPECT_EQ(Count("ZE_TYPE IN (504, 505) AND ZE_STATUS = 0"), 3);
    loader.ValidateRepositorySynonyms(0, 0, 0);

    // The report sections of the database's PUBLIC synonyms and of HR's:
    // a schema's section says whose synonyms it lists.
    const auto section = [&](long parent, long isPublic) {
        const std::string path = m_dir + "/synonyms.txt";
        {
            ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 1, ZEWR_FLAG_CONTINUOUS);
            writer.Standard_header(10159, 0, ZEST_String("--"), 0, ZEST_String(""), 0, ZEST_String(""), 0,
                                   ZEST_String(""));
            writer.Define_style(7, ZEWR_DATA);
            writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
            writer.Open();
            ZESY_CvnSynonym synonyms;
            synonyms.Parent(parent);
            synonyms.Public(isPublic);
            synonyms.WriteSynonyms(writer);
            writer.Close();
        }
        return ReadFile(path);
    };
    const std::string report = section(m_rows.database, 1);
    char line[160];
    std::snprintf(line, sizeof line, "\n%-32s%-62s%s\n", "A_PUBLIC", "OE.ORDERS", "Table");
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_NE(report.find("Public synonyms"), std::string::npos) << report;
    EXPECT_EQ(report.find("B_PRIVATE"), std::string::npos) << report;
    const std::string hr = section(Schema("HR"), 0);
    EXPECT_NE(hr.find("Synonyms of HR"), std::string::npos) << hr;
    EXPECT_NE(hr.find("B_PRIVATE"), std::string::npos) << hr;
    EXPECT_EQ(hr.find("C_OTHER_SCHEMA"), std::string::npos) << hr;
}

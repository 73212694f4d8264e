// End to end on the demo instance: the synonyms, sequences and stored
// functions of OE, HR and SALES and the PUBLIC synonyms collected directly
// and through DEMOLINK (the same rows), collected again without change, the
// table behind a private -> PUBLIC chain found, a looping chain not found,
// the navigator's synonym node, the PUBLIC synonyms in the session data
// report, and the database's delete removing them with their user rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedm_nodes.h"
#include "zefn_function.h"
#include "zeob_database.h"
#include "zeob_tunesession.h"
#include "zeso_test_env.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"

class SynonymEndToEnd : public StorageDemoTest {
protected:
    // The schema row of owner under database (made when missing).
    long Schema(long database, const char* owner)
    {
        ZEOB_Base probe;
        probe.Parent(database);
        probe.Type(ZE_K_OBJ_LSCHEMA);
        probe.Name(ZEST_String(owner));
        if (probe.SelectChildByNameType(0) == ZEDB_K_ROW)
            return probe.Id();
        return zeob_insert_row(database, ZE_K_OBJ_LSCHEMA, owner);
    }

    // Collects the synonyms, sequences and functions of OE, HR and SALES
    // and the PUBLIC synonyms of the open target under database.
    void CollectOwners(long database)
    {
        for (const char* owner : {"OE", "HR", "SALES"}) {
            const long schema = Schema(database, owner);
            const ZEST_String name(owner);
            ZESY_CvnSynonym synonyms;
            synonyms.Parent(schema);
            synonyms.Parent_name(name);
            synonyms.Default_lschema_name(name);
            synonyms.Database(database);
            synonyms.Status(0x801);
            synonyms.Mod(ZEOB_K_MOD_ADDED);
            synonyms.Flags(0x1);
            synonyms.CollectTargetSynonyms(1, 0);
            ZESQ_CvnSequence sequences;
            ZEFN_CvnFunction functions;
            for (ZEFM_NamedObject* loader :
                 {static_cast<ZEFM_NamedObject*>(&sequences), static_cast<ZEFM_NamedObject*>(&functions)}) {
                loader->Parent(schema);
                loader->Lschema_name(name);
                loader->Default_lschema_name(name);
                loader->Database(database);
                loader->Status(0x801);
                loader->Mod(ZEOB_K_MOD_ADDED);
                loader->Flags(0x1);
            }
            sequences.CollectTargetSequences();
            functions.CollectTargetFunctions();
        }
        ZESY_CvnSynonym publics;
        publics.Parent(database);
        publics.Database(database);
        publics.Status(0x801);
        publics.Mod(ZEOB_K_MOD_ADDED);
        publics.Flags(0x1);
        publics.CollectTargetSynonyms(0, 1);
    }

    long Collected(const char* name, bool link)
    {
        const long database = zeob_insert_row(m_rows.session, ZE_K_OBJ_DATABASE, name);
        ZECO_TargetSession target;
        if (link)
            target.OpenLink(ZEST_String("DEMOLINK"));
        else
            target.Open(ZEST_String(DemoConnect().c_str()));
        CollectOwners(database);
        return database;
    }

    // The rows of the kinds under the database and its schemas as text
    // (not the ids; the functions' and sequences' database id neither).
    static std::string Rows(long database)
    {
        const std::string d = std::to_string(database);
        return Text(
            "SELECT GROUP_CONCAT(line, '|') FROM (SELECT o.ZE_TYPE || ' ' || IFNULL(p.ZE_NAME, '') || ' ' || "
            "o.ZE_NAME || ' ' || o.ZE_POSITION || ' ' || o.ZE_STATUS || ' ' || o.ZE_HIDDEN || ' ' || "
            "IFNULL(o.ZE_STR_ATTR_01, '') || ' ' || IFNULL(o.ZE_STR_ATTR_02, '') || ' ' || "
            "IFNULL(o.ZE_STR_ATTR_03, '') || ' ' || IFNULL(o.ZE_STR_ATTR_04, '') || ' ' || "
            "IFNULL(o.ZE_STR_ATTR_05, '') || ' ' || CASE WHEN o.ZE_TYPE < 500 THEN 'db' ELSE o.ZE_NUM_ATTR_01 END "
            "AS line FROM ZE_OBJECT o LEFT JOIN "
            "ZE_OBJECT p ON p.ZE_ID = o.ZE_PARENT AND p.ZE_TYPE = 400 WHERE o.ZE_TYPE IN (414, 416, 504, "
            "505) AND (o.ZE_PARENT = " +
            d + " OR o.ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + d +
            ")) ORDER BY o.ZE_TYPE, p.ZE_NAME, o.ZE_NAME)");
    }
};

TEST_F(SynonymEndToEnd, DirectAndThroughTheLinkGiveTheSameRows)
{
    const long direct = Collected("DIRECT", false);
    const long linked = Collected("LINKED", true);
    const std::string rows = Rows(direct);
    EXPECT_EQ(rows, Rows(linked));
    const std::string d = std::to_string(direct);
    const std::string under = " AND ZE_PARENT IN (SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = " + d + ")";

    // PUBLIC synonyms under the database, type 505, without owner.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_NAME || ':' || IFNULL(ZE_STR_ATTR_01, '') || ':' || ZE_NUM_ATTR_01, ' ') "
                   "FROM (SELECT * FROM ZE_OBJECT WHERE ZE_TYPE = 505 AND ZE_PARENT = " +
                   d + " ORDER BY ZE_NAME)"),
              "CATALOGUE::1 COUNTRIES::1 PRODUCTS::1");
    // Private ones under their schema; the remote one keeps its link.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_STR_ATTR_01 || '.' || ZE_NAME, ' ') FROM (SELECT * FROM ZE_OBJECT WHERE "
                   "ZE_TYPE = 504" +
                   under + " ORDER BY ZE_STR_ATTR_01, ZE_NAME)"),
              "HR.CATALOGUE HR.ORDERS SALES.CUSTOMERS SALES.LOOP_A SALES.LOOP_B SALES.REMOTE_ORDERS");
    EXPECT_EQ(Text("SELECT ZE_STR_ATTR_04 FROM ZE_OBJECT WHERE ZE_TYPE = 504 AND ZE_NAME = 'REMOTE_ORDERS'" + under),
              "HQ.WORLD");
    // Sequences and functions hidden under their schema.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_STR_ATTR_01 || '.' || ZE_NAME || ':' || ZE_HIDDEN, ' ') FROM (SELECT * "
                   "FROM ZE_OBJECT WHERE ZE_TYPE = 414" +
                   under + " ORDER BY ZE_STR_ATTR_01, ZE_NAME)"),
              "HR.EMPLOYEES_SEQ:1 OE.CUSTOMERS_SEQ:1 OE.ORDERS_SEQ:1");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(ZE_STR_ATTR_01 || '.' || ZE_NAME || ':' || ZE_HIDDEN, ' ') FROM (SELECT * "
                   "FROM ZE_OBJECT WHERE ZE_TYPE = 416" +
                   under + " ORDER BY ZE_STR_ATTR_01, ZE_NAME)"),
              "HR.YEARS_OF_SERVICE:1 OE.ORDER_VALUE:1");

    // Collected again: the same rows, nothing doubled, nothing aborted.
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        CollectOwners(direct);
    }
    EXPECT_EQ(Rows(direct), rows);

    // Nothing asked: no query, nothing stored.
    ZESY_CvnSynonym idle;
    idle.Parent(direct);
    idle.Database(direct);
    idle.CollectTargetSynonyms(0, 0);
    EXPECT_EQ(Rows(direct), rows);

    // HR.CATALOGUE -> PUBLIC.CATALOGUE -> OE.CATEGORIES; the loop is no table.
    const long categories = zeob_insert_row(Schema(direct, "OE"), ZE_K_OBJ_TABLE, "CATEGORIES");
    ze_type_t type = 0;
    EXPECT_EQ(ZESY_CvnSynonym::Follow(Schema(direct, "HR"), direct, ZEST_String("CATALOGUE"), &type), categories);
    EXPECT_EQ(type, ZE_K_OBJ_TABLE);
    EXPECT_EQ(ZESY_CvnSynonym::Follow(Schema(direct, "SALES"), direct, ZEST_String("LOOP_A"), &type), 0);
    EXPECT_EQ(ZESY_CvnSynonym::Follow(Schema(direct, "SALES"), direct, ZEST_String("REMOTE_ORDERS"), &type), 0);
    ZEFN_CvnFunction function;
    function.Parent(Schema(direct, "HR"));
    function.Database(direct);
    function.Name(ZEST_String("YEARS_OF_SERVICE"));
    EXPECT_EQ(function.Lookup(), 1);
}

TEST_F(SynonymEndToEnd, NavigatorLoadsThemAndTheDatabaseDeleteRemovesThePublicOnes)
{
    const long other = Collected("OTHER", false);  // a second database's rows must stay
    const long id = Collected("DB2", true);
    const std::string d = std::to_string(id);
    const long products = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 505 AND ZE_NAME = 'PRODUCTS' AND "
                                 "ZE_PARENT = " +
                                 d);
    Sql("INSERT INTO ZE_USER_RULE (ZE_OWNER_ID, ZE_RULE_ID, ZE_RULE_NAME) VALUES (" + std::to_string(products) +
        ", 1, 'p')");
    {
        ZEDM_DIR_CvnSynonym node;
        node.Id(products);
        node.Type(ZE_K_OBJ_PUBLIC_SYNONYM);
        auto* synonym = dynamic_cast<ZESY_CvnSynonym*>(node.LoadObject(0));
        ASSERT_NE(synonym, nullptr);
        EXPECT_EQ(synonym->Public(), 1);
        EXPECT_EQ(synonym->Ref_object_name().View(), "PRODUCTS");
    }
    EXPECT_EQ(Count("ZE_TYPE = 505 AND ZE_PARENT = " + d), 3);
    {
        ZEOB_Database database;
        database.Id(id);
        database.Delete(0);
    }
    EXPECT_EQ(Count("ZE_TYPE = 505 AND ZE_PARENT = " + d), 0);
    EXPECT_EQ(Count("ZE_ID = " + d), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = " + std::to_string(products)), 0);
    EXPECT_EQ(Count("ZE_TYPE = 505 AND ZE_PARENT = " + std::to_string(other)), 3);
}

TEST_F(SynonymEndToEnd, SessionDataReportShowsThePublicSynonyms)
{
    const long session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "REPORTED");
    const long database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "PROD");
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        CollectOwners(database);
    }
    // A PUBLIC synonym of a view, and one over a link.
    const long oe = Schema(database, "OE");
    const long view = zeob_insert_row(oe, ZE_K_OBJ_TABLE, "ORDER_TOTALS");
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_01 = 2 WHERE ZE_ID = " + std::to_string(view));
    for (const auto& [name, link] : {std::pair<const char*, const char*>{"TOTALS", ""}, {"REMOTE", "HQ.WORLD"}}) {
        ZESY_CvnSynonym s;
        s.Parent(database);
        s.Database(database);
        s.Public(1);
        s.Name(ZEST_String(name));
        s.Ref_object_owner_name(ZEST_String("OE"));
        s.Ref_object_name(ZEST_String("ORDER_TOTALS"));
        s.Db_link(ZEST_String(link));
        s.Insert();
    }
    ZEOB_Tunesession reported;
    reported.Id(session);
    reported.SelectById();
    const std::string path = m_dir + "/session.txt";
    reported.Session_Data_Report(ZEST_String(path.c_str()), ZEOB_K_REPORT_PUBLIC_SYNONYMS);
    const std::string report = ReadFile(path);
    auto line = [](const char* name, const char* object, const char* kind) {
        char text[160];
        std::snprintf(text, sizeof text, "%-32s%-62s%s", name, object, kind);
        std::string s(text);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return "\n" + s + "\n";
    };
    // In name order; a view shown as a view, a remote object without a kind,
    // an object not collected (OE.CATEGORIES is no table here) neither.
    std::size_t at = 0;
    for (const std::string& expected :
         {line("CATALOGUE", "OE.CATEGORIES", ""), line("COUNTRIES", "OE.COUNTRIES", ""),
          line("PRODUCTS", "OE.PRODUCTS", ""), line("REMOTE", "OE.ORDER_TOTALS@HQ.WORLD", ""),
          line("TOTALS", "OE.ORDER_TOTALS", "View")}) {
        const std::size_t found = report.find(expected, at);
        EXPECT_NE(found, std::string::npos) << expected << "[" << report << "]";
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_NE(report.find("Public synonyms"), std::string::npos);
    EXPECT_EQ(report.find("HR.ORDERS"), std::string::npos) << report;  // private ones are the schema's
    // Without the bit there is no such section.
    reported.Session_Data_Report(ZEST_String(path.c_str()), ZEOB_K_REPORT_DATABASE);
    EXPECT_EQ(ReadFile(path).find("CATALOGUE"), std::string::npos);
}

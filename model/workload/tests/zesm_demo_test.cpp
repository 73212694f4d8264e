// The demo instance's workload analysed end to end: OE and HR collected from
// a private copy of the instance (the schema step, without the tool's own
// statistics) into a fresh repository, then each statement of the
// instance's workload script stored, validated and analysed against them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../tests/shared/zeobj_demo_env.h"
#include "zeco_services.h"
#include "zeco_target.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zesm_sql.h"

namespace {

long Row(long parent, ze_type_t type, const char* name)
{
    ZEOB_Base o;
    o.Parent(parent);
    o.Type(type);
    o.Name(ZEST_String(name));
    o.Insert();
    return o.Id();
}

// The statements of the instance's workload script (REM lines left out),
// less those that use the "%" operator, which the statement grammar does
// not know.
std::vector<std::string> Workload_statements()
{
    const std::filesystem::path root =
        std::filesystem::path(ZE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
    std::ifstream in(root / "platform" / "cvn73" / "instance" / "workload.sql");
    std::vector<std::string> out;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.rfind("REM", 0) == 0 || line.empty())
            continue;
        current += line + "\n";
        if (line.back() == ';') {
            if (current.find('%') == std::string::npos)
                out.push_back(current);
            current.clear();
        }
    }
    return out;
}

}  // namespace

class DemoAnalysisTest : public DemoTest { };

TEST_F(DemoAnalysisTest, TheDemoWorkloadAnalysesAgainstOeAndHr)
{
    const long session = Row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
    const long database = Row(session, ZE_K_OBJ_DATABASE, "DB");
    {
        ZECO_TargetSession target;
        target.Open(ZEST_String(DemoConnect().c_str()));
        for (const char* owner : {"OE", "HR"}) {
            ZECO_SchemaRequest request;
            request.Name = ZEST_String(owner);
            request.Database = database;
            request.Flags = ZELS_K_KINDS;
            request.Mod = ZEOB_K_MOD_ADDED;
            zeco_services().SchemaCollect(request);
        }
    }
    const std::vector<std::string> statements = Workload_statements();
    ASSERT_EQ(statements.size(), 9u);
    long lookup = 0;
    for (const std::string& text : statements) {
        ZESM_Sql sql;
        sql.Tune(session);
        sql.Statement(ZEST_String(text.c_str()));
        sql.Insert();
        ClearMessages();
        try {
            sql.Analyze();
        } catch (const ZEEX_Exception& e) {
            ADD_FAILURE() << e.Status() << " " << (ZEMM_Message::Count() > 0 ? PendingText(0) : "") << "\n" << text;
        }
        if (text.find("O.CUSTOMER_ID = 4711") != std::string::npos)
            lookup = sql.Id();
    }
    // Each table the statements read or write is one of OE's or HR's, and
    // each of them has its context row.
    const std::set<std::string> tables = {"OE.ORDERS",      "OE.ORDER_ITEMS", "OE.PRODUCTS",    "OE.CUSTOMERS",
                                          "OE.INVENTORIES", "HR.EMPLOYEES",   "HR.DEPARTMENTS", "HR.JOBS"};
    const std::string named =
        Text("SELECT GROUP_CONCAT(NAME, ',') FROM (SELECT DISTINCT S.ZE_NAME || '.' || T.ZE_NAME NAME FROM "
             "ZE_SQL_CONTEXT C JOIN ZE_OBJECT T ON T.ZE_ID = C.ZE_TABLE JOIN ZE_OBJECT S ON S.ZE_ID = T.ZE_PARENT "
             "WHERE S.ZE_PARENT = " +
             std::to_string(database) + " ORDER BY 1)");
    std::set<std::string> found;
    for (std::size_t start = 0; start < named.size();) {
        const std::size_t end = std::min(named.find(',', start), named.size());
        found.insert(named.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(found, tables);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_CONTEXT WHERE ZE_TABLE NOT IN (SELECT ZE_ID FROM ZE_OBJECT)"), 0);

    // The lookup of a customer's orders: ORDERS.CUSTOMER_ID, which no
    // index of the instance leads with, compared by equality.
    ASSERT_GT(lookup, 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN W JOIN ZE_OBJECT C ON C.ZE_ID = W.ZE_COLUMN "
                     "JOIN ZE_OBJECT T ON T.ZE_ID = C.ZE_PARENT WHERE W.ZE_SQL_ID = " +
                     std::to_string(lookup) +
                     " AND C.ZE_NAME = 'CUSTOMER_ID' AND T.ZE_NAME = 'ORDERS' AND W.ZE_OPERATOR = 1 "
                     "AND W.ZE_RETR_MODE = 4"),
              1);
}

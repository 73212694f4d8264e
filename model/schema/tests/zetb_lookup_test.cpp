// The table lookup through synonyms: a table or view of another schema
// found through a private synonym, a PUBLIC one and a private -> PUBLIC
// chain; a synonym of a sequence, a looping chain and a remote object are
// no table.
#include <gtest/gtest.h>

#include <string>

#include "zesc_test_env.h"
#include "zesy_synonym.h"
#include "zetb_table.h"

namespace {

class TableLookupTest : public SchemaTest {
protected:
    void Synonym(long parent, const char* name, const char* refOwner, const char* refName, const char* link = "")
    {
        ZESY_CvnSynonym s;
        s.Parent(parent);
        s.Database(m_rows.database);
        s.Public(parent == m_rows.database ? 1 : 0);
        s.Name(ZEST_String(name));
        s.Ref_object_owner_name(ZEST_String(refOwner));
        s.Ref_object_name(ZEST_String(refName));
        s.Db_link(ZEST_String(link));
        s.Insert();
    }
};

}  // namespace

TEST_F(TableLookupTest, SynonymChainsLeadToTheTable)
{
    const long orders = m_rows.table;  // OE.ORDERS
    zesc_insert_row(m_rows.schema, ZE_K_OBJ_SEQUENCE, "ORDERS_SEQ");
    const long hr = zesc_insert_row(m_rows.database, ZE_K_OBJ_LSCHEMA, "HR");
    Synonym(hr, "MY_ORDERS", "OE", "ORDERS");
    Synonym(m_rows.database, "ALL_ORDERS", "OE", "ORDERS");
    Synonym(hr, "CHAINED", "PUBLIC", "ALL_ORDERS");
    Synonym(hr, "NEXT_ORDER", "OE", "ORDERS_SEQ");
    Synonym(hr, "LOOP_A", "HR", "LOOP_B");
    Synonym(hr, "LOOP_B", "HR", "LOOP_A");
    Synonym(hr, "REMOTE", "OE", "ORDERS", "HQ.WORLD");
    const struct {
        long schema;
        const char* name;
        long found;
    } cases[] = {{hr, "MY_ORDERS", 1}, {hr, "ALL_ORDERS", 1},  {m_rows.schema, "ALL_ORDERS", 1},
                 {hr, "CHAINED", 1},   {hr, "NEXT_ORDER", 0},  {hr, "LOOP_A", 0},
                 {hr, "REMOTE", 0},    {hr, "ORDERS", 0},      {m_rows.schema, "MY_ORDERS", 0}};
    for (const auto& c : cases) {
        ZETB_CvnTable lookup;
        lookup.Lschema(c.schema);
        lookup.Database(m_rows.database);
        lookup.Name(ZEST_String(c.name));
        lookup.Table(-5);
        EXPECT_EQ(lookup.Lookup(), c.found) << c.name;
        EXPECT_EQ(lookup.Table(), c.found ? orders : -5) << c.name;
    }
}

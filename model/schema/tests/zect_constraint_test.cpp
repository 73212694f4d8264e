// Constraints: the 22-column row and key positions, the foreign key's stored
// lookup statement shared by reference count, update leaving the referenced
// fields, the supporting index of a key; and the table's data model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zetb_table.h"

// Follows constraints through insert, read, update and delete, and checks the dependent rows they
// bring along. Key builds an unsaved constraint under the fixture's table, schema and database
// rows, which the tests then store and query. A foreign key gets a lookup statement in ZE_SQL,
// shared by reference count, while an enabled primary or unique key can get an index of its own;
// deleting the constraint releases either one. The last two tests work in memory and cover what
// copies of constraints and tables keep, and that a table owns its columns and constraints.
class ConstraintTest : public SchemaTest {
protected:
    ZECT_CvnConstraint Key(const char* name, zect_type_t type, std::initializer_list<const char*> columns,
                           const char* owner = "OE", const char* table = "ORDERS")
    {
        ZECT_CvnConstraint c;
        c.Table(m_rows.table);
        c.Lschema(m_rows.schema);
        c.Database(m_rows.database);
        c.Name(ZEST_String(name));
        c.Constraint_type(type);
        c.Lschema_name(ZEST_String(owner));
        c.Table_name(ZEST_String(table));
        for (const char* n : columns) {
            auto* column = new ZECT_Constraint_column;
            column->Column_name(ZEST_String(n));
            // The referenced name is filled in for every kind of key, so the test on NULL texts
            // builds its column by hand instead.
            column->Ref_column_name(ZEST_String(n));
            // A wrong position on purpose: Insert numbers the columns from 1, and the first test
            // finds 2 as the highest position of a two-column key.
            column->Position(42);
            c.Columns().Append(column, ZELI_REFERENCE);
        }
        return c;
    }

    static std::string Id(long id) { return std::to_string(id); }
};

TEST_F(ConstraintTest, ForeignKeysShareTheirLookupStatementByReference)
{
    ZECT_CvnConstraint fk1 = Key("FK1", ZECT_FOREIGN, {"CUSTOMER_ID", "order date"});
    fk1.Ref_table_name(ZEST_String("CUSTOMERS"));
    fk1.Ref_lschema_name(ZEST_String("OE"));
    // Insert composes the lookup statement from the key's own owner, table and columns, not the
    // referenced ones. Each column gets a numbered bind, and only names that need it are quoted.
    fk1.Insert();
    ASSERT_GT(fk1.Sql_id(), 0);
    const std::string sql = Id(fk1.Sql_id());
    EXPECT_EQ(Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + sql),
              "SELECT ROWID FROM OE.ORDERS WHERE CUSTOMER_ID =:1 AND \"order date\" =:2");
    // The statement is stored under the session id, which is found through the constraint's
    // database row.
    EXPECT_EQ(Number("SELECT ZE_ID FROM ZE_SQL WHERE ZE_SQL_ID = " + sql), m_rows.session);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " + Id(fk1.Constraint())), fk1.Sql_id());
    EXPECT_EQ(Count("ZE_CONSTRAINT_COLUMN", "ZE_CONSTRAINT = " + Id(fk1.Constraint())), 2);
    EXPECT_EQ(Number("SELECT MAX(ZE_POSITION) FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = " + Id(fk1.Constraint())),
              2);

    // No referenced table is set this time. The statement does not mention one, so owner, table
    // and columns give the same text and the stored row is reused with its count raised to 2.
    ZECT_CvnConstraint fk2 = Key("FK2", ZECT_FOREIGN, {"CUSTOMER_ID", "order date"});
    fk2.Insert();
    EXPECT_EQ(fk2.Sql_id(), fk1.Sql_id());
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + sql), 2);

    // The first Delete only lowers the count from 2 to 1, because FK2 still needs the statement.
    // The second one below brings it to 0, and the row goes.
    fk1.Delete(0);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + sql), 1);
    EXPECT_EQ(Count("ZE_CONSTRAINT", "ZE_CONSTRAINT = " + Id(fk1.Constraint())), 0);
    EXPECT_EQ(Count("ZE_CONSTRAINT_COLUMN", "ZE_CONSTRAINT = " + Id(fk1.Constraint())), 0);
    fk2.Delete(0);
    EXPECT_EQ(Count("ZE_SQL", "ZE_SQL_ID = " + sql), 0);

    // A key on a table whose names need quotes, owner and table alike.
    ZECT_CvnConstraint odd = Key("FK3", ZECT_FOREIGN, {"A\"B"}, "Sales", "my table");
    // A quote inside a name is doubled within the quoted form, so A"B becomes "A""B".
    odd.Insert();
    EXPECT_EQ(Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + Id(odd.Sql_id())),
              "SELECT ROWID FROM \"Sales\".\"my table\" WHERE \"A\"\"B\" =:1");

    // Without a database row there is no session to store the statement.
    ZECT_CvnConstraint lost = Key("FK4", ZECT_FOREIGN, {"C"});
    // An id that matches no database row makes the session lookup come up empty.
    lost.Database(987654);
    EXPECT_THROW(lost.Insert(), ZEEX_Warning);
    ClearMessages();
    // The refused Insert must not leave an object row behind.
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_NAME = 'FK4'"), 0);
}

TEST_F(ConstraintTest, UpdateLeavesTheReferencedFieldsAndSelectLoadsColumnsOnRequest)
{
    ZECT_CvnConstraint fk = Key("FK", ZECT_FOREIGN, {"CUSTOMER_ID"});
    fk.Ref_table(55);
    fk.Ref_table_name(ZEST_String("CUSTOMERS"));
    fk.Ref_lschema_name(ZEST_String("OE"));
    // Fills a spare numeric attribute, to see that it survives the way through the row.
    fk.AddrNum(11)->Set(static_cast<int32_t>(9));
    fk.Insert();
    const std::string id = Id(fk.Constraint());

    ZECT_CvnConstraint changed;
    changed.Constraint(fk.Constraint());
    // This modifier makes Select load the key columns too. The object named plain below does
    // without it and gets none.
    changed.Mod(ZEOB_K_MOD_DEPENDENTS);
    changed.Select();
    ASSERT_EQ(changed.Column_count(), 1);
    EXPECT_EQ(changed.AddrNum(11)->Int(), 9);
    // The database id was not set on this object, so Select must have supplied it.
    EXPECT_EQ(changed.Database(), m_rows.database);
    auto* column = static_cast<ZECT_Constraint_column*>(changed.Columns().First());
    EXPECT_EQ(column->Ref_column_name().View(), "CUSTOMER_ID");
    // Own and referenced names are changed together. After Update the own ones are new in the
    // rows, while the referenced table name, its id 55 and the referenced column name are still
    // the inserted ones.
    column->Column_name(ZEST_String("CUST_NO"));
    column->Ref_column_name(ZEST_String("NEW_REF"));
    changed.Ref_table_name(ZEST_String("OTHER"));
    changed.Table_name(ZEST_String("ORDERS2"));
    changed.Update();
    EXPECT_EQ(Text("SELECT ZE_TABLE_NAME FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT = " + id), "ORDERS2");
    EXPECT_EQ(Text("SELECT ZE_REF_TABLE_NAME FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT = " + id), "CUSTOMERS");
    EXPECT_EQ(Number("SELECT ZE_REF_TABLE FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT = " + id), 55);
    EXPECT_EQ(Text("SELECT ZE_COLUMN_NAME FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = " + id), "CUST_NO");
    EXPECT_EQ(Text("SELECT ZE_REF_COLUMN_NAME FROM ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT = " + id), "CUSTOMER_ID");
    // Table and column names have changed, yet there is still exactly one statement row.
    EXPECT_EQ(Count("ZE_SQL", "1 = 1"), 1);

    ZECT_CvnConstraint plain;
    plain.Constraint(fk.Constraint());
    plain.Select();
    EXPECT_EQ(plain.Column_count(), 0);

    // The table's constraints, in position order, with a status mask.
    ZECT_CvnConstraint pk = Key("PK", ZECT_PRIMARY, {"ORDER_ID"});
    // Position -1 puts the primary key at the head of the list although it was inserted second.
    pk.Position(-1);
    pk.Insert();
    // The mark is set after Insert, because the validation done there clears this bit.
    pk.Set_status(0x1);
    ZECT_CvnConstraint probe;
    probe.Table(m_rows.table);
    ZELI_List list;
    probe.LoadRepositoryConstraints(list, 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<ZECT_Constraint*>(list.Select(1))->Name().View(), "PK");
    ZECT_Constraint::Purge_list(list);
    probe.LoadRepositoryConstraints(list, 0x1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(dynamic_cast<ZECT_CvnConstraint*>(static_cast<ZECT_Constraint*>(list.First())), nullptr);
    ZECT_Constraint::Purge_list(list);
}

// A key has no referenced names and no spare text: they stay NULL when the
// key is read (a NULL fetches as "-999") and written again, updated or
// inserted as a copy.
TEST_F(ConstraintTest, TextsAKeyLacksStayNullThroughReadAndWrite)
{
    ZECT_CvnConstraint pk = Key("PK", ZECT_PRIMARY, {});
    auto* column = new ZECT_Constraint_column;
    column->Column_name(ZEST_String("ORDER_ID"));
    pk.Columns().Append(column, ZELI_REFERENCE);
    pk.Insert();
    // The condition asks for three NULL texts on the constraint row and for exactly one column row
    // without a referenced name. The filled table name is included so that a row losing all its
    // texts does not pass.
    const std::string nulls = " AND ZE_REF_TABLE_NAME IS NULL AND ZE_REF_LSCHEMA_NAME IS NULL AND ZE_STR_01 IS NULL "
                              "AND ZE_TABLE_NAME = 'ORDERS' AND (SELECT COUNT(*) FROM ZE_CONSTRAINT_COLUMN C WHERE "
                              "C.ZE_CONSTRAINT = K.ZE_CONSTRAINT AND C.ZE_REF_COLUMN_NAME IS NULL) = 1";
    // Gives 1 when the whole condition holds for this id and 0 as soon as one part fails.
    auto stays = [&](long id) { return Count("ZE_CONSTRAINT K", "ZE_CONSTRAINT = " + Id(id) + nulls); };
    ASSERT_EQ(stays(pk.Constraint()), 1);

    ZECT_CvnConstraint read;
    read.Constraint(pk.Constraint());
    read.Mod(ZEOB_K_MOD_DEPENDENTS);
    read.Select();
    // The NULL must come back marked as missing. Without that mark the fetched "-999" would be
    // written as ordinary text and the count below would drop to 0.
    ASSERT_TRUE(read.AddrStr01()->IsMissing());
    read.Update();
    EXPECT_EQ(stays(pk.Constraint()), 1) << "update";
    // A new name is needed because the object row refuses duplicates. Inserting an object that was
    // read gives it a new id, so it becomes a second constraint.
    read.Name(ZEST_String("PK_COPY"));
    read.Insert();
    EXPECT_NE(read.Constraint(), pk.Constraint());
    EXPECT_EQ(stays(read.Constraint()), 1) << "copy";
}

TEST_F(ConstraintTest, AKeyStoresItsImplicitIndexAndTakesItAlongWhenDeleted)
{
    ZECT_CvnConstraint pk = Key("ORDERS_PK", ZECT_PRIMARY, {"ORDER_ID", "LINE"});
    pk.Get_cindex()->Flags(0xc000 | 0x62);
    // Repeated calls return the same index object, so flags set on it beforehand are still there
    // when Insert stores it.
    EXPECT_EQ(pk.Get_cindex(), pk.Get_cindex());
    pk.Insert();
    ASSERT_GT(pk.Index_id(), 0);
    // Only foreign keys have a lookup statement, so the id stays 0 here.
    EXPECT_EQ(pk.Sql_id(), 0);
    const std::string index = Id(pk.Index_id());
    // The index hangs under the schema, not under the constraint. The link between the two is the
    // index id in ZE_NUM_ATTR_05 of the constraint's object row.
    EXPECT_EQ(Number("SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = " + index), m_rows.schema);
    EXPECT_EQ(Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + index), 0x800);
    EXPECT_EQ(Number("SELECT ZE_FLAGS FROM ZE_INDEX WHERE ZE_INDEX = " + index) & 0x62, 0x62);
    EXPECT_EQ(Count("ZE_INDEX_COLUMN", "ZE_INDEX = " + index), 2);
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = " + Id(pk.Constraint())), pk.Index_id());

    ZECT_CvnConstraint read;
    read.Constraint(pk.Constraint());
    // No dependents are requested, yet Get_cindex still delivers the stored index, with its name
    // and id.
    read.Select();
    EXPECT_EQ(read.Get_cindex()->Name().View(), "ORDERS_PK");
    EXPECT_EQ(read.Get_cindex()->Index(), pk.Index_id());

    // Nothing is made for a foreign key, a disabled key or a key that has one.
    ZECT_CvnConstraint fk = Key("FK", ZECT_FOREIGN, {"X"});
    // Each of the three calls is turned down for its own reason: the type, the disabled state, and
    // an index id that is already set. The 5 need not belong to a real index. The count of 1 below
    // is the index of ORDERS_PK.
    fk.Create_implicit_index();
    ZECT_CvnConstraint off = Key("OFF_UK", ZECT_UNIQUE, {"X"});
    off.Disable(1);
    off.Create_implicit_index();
    ZECT_CvnConstraint has = Key("HAS_UK", ZECT_UNIQUE, {"X"});
    has.Index_id(5);
    has.Create_explicit_index();
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 408"), 1);

    // Types 403 and 408 are the constraint and its index; one Delete clears both, and the ZE_INDEX
    // row as well.
    pk.Delete(0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE IN (403, 408)"), 0);
    EXPECT_EQ(Count("ZE_INDEX", "1 = 1"), 0);
}

TEST(ConstraintCopy, CopiesStartWithoutColumnsIndexAndTexts)
{
    ZECT_CvnConstraint c;
    c.Name(ZEST_String("UK"));
    c.Constraint_type(ZECT_UNIQUE);
    c.AddrCollected_status()->Copy("DISABLED");
    c.Columns().Append(new ZECT_Constraint_column, ZELI_REFERENCE);
    // Any value other than -999 would do, since -999 is what an index object holds before this is
    // set.
    c.Get_cindex()->Pctfree(5);
    ZECT_CvnConstraint copy(c);
    EXPECT_EQ(copy.Name().View(), "UK");
    EXPECT_EQ(copy.Collected_status().View(), "DISABLED");
    EXPECT_EQ(copy.Column_count(), 0);
    EXPECT_EQ(copy.Get_cindex()->Pctfree(), -999);  // a fresh index object
    // An enabled unique key uses an index; disabling it is enough to change the answer.
    EXPECT_TRUE(copy.Use_index());
    copy.Disable(1);
    EXPECT_FALSE(copy.Use_index());
    // A name of 31 characters is over the limit of 30, as with column names.
    EXPECT_THROW(c.Ref_table_name(ZEST_String(std::string(31, 'r').c_str())), ZEEX_Error);
    ZECT_CvnConstraint fresh;
    EXPECT_EQ(fresh.Name().View(), "");
    EXPECT_EQ(fresh.Type(), 403);
}

TEST(TableModel, DefaultsFlagsCopiesAndOwnership)
{
    ZETB_CvnTable table;
    EXPECT_EQ(table.Type(), 401);
    EXPECT_EQ(table.NameLength(), 30);
    EXPECT_EQ(table.Is_table(), 1);
    EXPECT_EQ(table.Is_view(), 0);
    EXPECT_EQ(table.Cluster(), 0);
    // These four settings start as missing and as defaulted, so a value nobody entered can be told
    // from a real one.
    for (ZEVA_Int* v : {table.AddrInitrans(), table.AddrMaxtrans(), table.AddrPctfree(), table.AddrPctused()}) {
        EXPECT_TRUE(v->IsMissing());
        EXPECT_TRUE(v->UseDefaulted());
    }
    table.Table_type(ZETB_VIEW);
    EXPECT_EQ(table.Is_view(), 1);

    // The highest bit is set along with the tables flag, but Flag_is_set answers 0 for it. Callers
    // cannot test that bit this way, although Flags() still carries the word over to a copy.
    const ZELS_CollectWord top = ZELS_CollectWord::FromWord(0x80000000u);
    table.Flags(top | ZELS_W_TABLES);
    EXPECT_EQ(table.Flag_is_set(top), 0);
    EXPECT_EQ(table.Flag_is_set(ZELS_W_TABLES), 1);
    EXPECT_EQ(table.Flag_is_set(ZELS_W_ANALYZE), 0);

    table.Name(ZEST_String("ORDERS"));
    table.Cardinality(5000);
    table.Pctfree(10);
    table.Segment().Size(100);
    table.AddrCollected_table_type()->Copy("TABLE");
    // The list keeps the pointers, and the table frees these objects when it is destroyed.
    for (const char* n : {"A", "B", "C"}) {
        auto* column = new ZECN_CvnColumn;
        column->Name(ZEST_String(n));
        table.Columns().Append(column, ZELI_REFERENCE);
    }
    table.Constraints().Append(new ZECT_CvnConstraint, ZELI_REFERENCE);
    {
        // The copy keeps settings such as Pctfree, the flags and the collected type text, but
        // starts without columns, constraints, cardinality and segment size. The block destroys it
        // before the original is looked at again, so the checks after it also show that this left
        // the original's three columns alone.
        ZETB_CvnTable copy(table);
        EXPECT_EQ(copy.Column_count(), 0);
        EXPECT_EQ(copy.Constraint_count(), 0);
        EXPECT_EQ(copy.Cardinality(), 0.0);
        EXPECT_EQ(copy.Pctfree(), 10);
        EXPECT_EQ(copy.Flags(), table.Flags());
        EXPECT_EQ(copy.Collected_table_type().View(), "TABLE");
        EXPECT_EQ(copy.Segment().Size(), -999);
    }
    EXPECT_EQ(table.Column_count(), 3);
    EXPECT_EQ(static_cast<ZECN_Column*>(table.Columns().Select(3))->Name().View(), "C");
    std::unique_ptr<ZEEL_Element> clone(table.Clone());
    // Unlike a column, a table clones into its own derived class.
    EXPECT_NE(dynamic_cast<ZETB_CvnTable*>(clone.get()), nullptr);
    long containers[4] = {};
    // Fills in the object types a table can contain, 402 for columns and 403 for constraints, with
    // 0 after the last one.
    ZETB_CvnTable::Containers(containers);
    EXPECT_EQ(containers[0], 402);
    EXPECT_EQ(containers[1], 403);
    EXPECT_EQ(containers[2], 0);
    // The table's destructor frees its three columns and its constraint.
}

// Definition-file statements read into schema objects: CREATE TABLE with its
// columns, datatypes, constraints, cluster clause and storage; CREATE VIEW;
// CREATE INDEX; CREATE CLUSTER with its hash kinds; names and sizes refused;
// a table written as a statement and read back gives the same statement.
#include <gtest/gtest.h>

#include <string>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeex_exception.h"
#include "zeid_index.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zesc_define.h"
#include "zesc_test_env.h"
#include "zesg_segment.h"
#include "zesm_sql.h"
#include "zetb_table.h"

namespace {

// Parses one statement and hands each child of its CREATE node to the
// handlers, as the schema import does.
void Define(ZELS_Lschema& schema, const std::string& statement)
{
    // Each call adds to the schema it is given, so a test may call this several times and find the
    // objects in the lists in call order. A statement the parser refuses leaves by exception,
    // before the loop runs.
    ZESM_Sql sql;
    sql.Statement(ZEST_String(statement.c_str()));
    sql.Parse(ZEST_String("goal"));
    // Opcode 312 is the CREATE node. The ASSERT below returns only from this helper, not from the
    // calling test, so the caller goes on with whatever the schema then holds; the count checks
    // and the throw in Nth turn that into a plain failure.
    zepr_tree* create = ZEPR_TreeOps::Find_opcode(sql.Tree(), 312);
    ASSERT_NE(create, nullptr) << statement;
    for (unsigned i = 0; i < create->count; ++i)
        zels_define_schema_object(schema, create->Child(i));
}

// Element n of a list, counted from 0, found by following n links from the head. The cast is
// unchecked, so T must be the type the list really holds. The result refers to the list's own
// element, not a copy, so the schema it came from must stay alive while it is used.
template <class T>
T& Nth(ZELI_List& list, int n)
{
    const ZELI_ListEntry* e = list.Head();
    for (int i = 0; i < n && e != nullptr; ++i)
        e = e->Next();
    // Also covers an empty list, whose head is already null. Throwing makes the test fail here
    // instead of reading through a null pointer.
    if (e == nullptr)
        throw std::out_of_range("list");
    return *static_cast<T*>(e->Element());
}

// Copies the text into a std::string, which the EXPECT macros can compare with literals and print.
std::string AsString(const ZEST_String& text)
{
    return std::string(text.View());
}

// The constraint as one line: type, name, columns (with the referenced
// column after "->"), referenced owner.table, disabled.
std::string Describe(ZECT_CvnConstraint& c)
{
    // The type appears as its number; in the test below 2 is a primary key, 3 a unique key and 4 a
    // foreign key. An unnamed constraint leaves its name empty, which is why the expected lines
    // then have two spaces, as in "3  (CODE)".
    std::string line = std::to_string(c.Constraint_type()) + " " + AsString(c.Name()) + " (";
    for (const ZELI_ListEntry* e = c.Columns().Head(); e != nullptr; e = e->Next()) {
        auto* col = static_cast<ZECT_Constraint_column*>(e->Element());
        line += AsString(col->Column_name());
        // A reference that names only the table has no referenced columns, so its columns are
        // listed without an arrow.
        if (!col->Ref_column_name().View().empty())
            line += "->" + AsString(col->Ref_column_name());
        line += e->Next() != nullptr ? "," : "";
    }
    line += ")";
    if (c.Constraint_type() == ZECT_FOREIGN)
        line += " " + AsString(c.Ref_lschema_name()) + "." + AsString(c.Ref_table_name());
    if (c.Disable() == 1)
        line += " disabled";
    return line;
}

// Holds no state: each test builds its own ZELS_Lschema, so no test depends on objects left by
// another.
class DefineTest : public ::testing::Test { };

TEST_F(DefineTest, DatatypesOfEveryKind)
{
    // The expected size is the stored width, not the digits asked for: DECIMAL(8,3) has size 22
    // like each NUMBER kind, with 8 and 3 going to precision and scale. FLOAT(20) puts its 20 into
    // precision. A bare CHAR gets length 1. The last three names are accepted by the parser but
    // end as ZECN_UNDEFINED with zero sizes.
    const struct {
        const char* type;
        zecn_datatype_t datatype;
        long size, precision, scale;
    } cases[] = {
        {"ROWID", ZECN_ROWID, 6, 0, 0},
        {"SMALLINT", ZECN_NUMBER, 22, 0, 0},
        {"INTEGER", ZECN_NUMBER, 22, 0, 0},
        {"DECIMAL(8,3)", ZECN_NUMBER, 22, 8, 3},
        {"NUMERIC(6)", ZECN_NUMBER, 22, 6, 0},
        {"NUMBER(10,2)", ZECN_NUMBER, 22, 10, 2},
        {"NUMBER(*)", ZECN_NUMBER, 22, 0, 0},
        {"NUMBER", ZECN_NUMBER, 22, 0, 0},
        {"REAL", ZECN_NUMBER, 22, 0, 0},
        {"DOUBLE PRECISION", ZECN_NUMBER, 22, 0, 0},
        {"FLOAT(20)", ZECN_NUMBER, 22, 20, 0},
        {"DATE", ZECN_DATE, 7, 0, 0},
        {"RAW(16)", ZECN_RAW, 16, 0, 0},
        {"MLSLABEL", ZECN_MLSLABEL, 4, 0, 0},
        {"VARCHAR2(40)", ZECN_VARCHAR2, 40, 0, 0},
        {"VARCHAR(12)", ZECN_VARCHAR, 12, 0, 0},
        {"CHAR VARYING(9)", ZECN_VARCHAR, 9, 0, 0},
        {"CHAR", ZECN_CHAR, 1, 0, 0},
        {"CHARACTER(5)", ZECN_CHAR, 5, 0, 0},
        {"LONG", ZECN_LONG, 0, 0, 0},
        {"LONG RAW", ZECN_LONG_RAW, 0, 0, 0},
        {"LONG VARCHAR", ZECN_LONG_VARCHAR, 0, 0, 0},
        {"BOOLEAN", ZECN_UNDEFINED, 0, 0, 0},
        {"BINARY_INTEGER", ZECN_UNDEFINED, 0, 0, 0},
        {"STRING", ZECN_UNDEFINED, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ZELS_Lschema schema;
        // A one-column table in a fresh schema per case, so table 0 and column 0 are sure to
        // belong to the type under test.
        Define(schema, std::string("CREATE TABLE T (C ") + c.type + ")");
        ASSERT_EQ(schema.Tables().Count(), 1) << c.type;
        auto& column = Nth<ZECN_CvnColumn>(Nth<ZETB_CvnTable>(schema.Tables(), 0).Columns(), 0);
        EXPECT_EQ(AsString(column.Name()), "C");
        EXPECT_EQ(column.Datatype(), c.datatype) << c.type;
        EXPECT_EQ(column.Size(), c.size) << c.type;
        EXPECT_EQ(column.Precision(), c.precision) << c.type;
        EXPECT_EQ(column.Scale(), c.scale) << c.type;
        // Tables and indexes read from a statement carry this same status value, as the tests
        // below check.
        EXPECT_EQ(column.Status(), 0x800);
    }
}

TEST_F(DefineTest, TableWithConstraintsAndStorage)
{
    ZELS_Lschema schema;
    // Mixes constraints written on a column with constraints written after the columns, and gives
    // storage both to the table and to the unique key's index, so a value landing on the wrong
    // segment shows up.
    Define(schema,
           "CREATE TABLE OE.ORDERS ("
           " ORDER_ID NUMBER(12) CONSTRAINT ORDERS_PK PRIMARY KEY,"
           " CUSTOMER_ID NUMBER(6) NOT NULL CHECK (CUSTOMER_ID > 0) REFERENCES OE.CUSTOMERS,"
           " CODE VARCHAR2(8) NULL UNIQUE DISABLE,"
           " A NUMBER, B NUMBER,"
           " CONSTRAINT ORDERS_UK UNIQUE (A, B) USING INDEX TABLESPACE IDX PCTFREE 5 INITRANS 3 NOSORT"
           "   STORAGE (INITIAL 10 K MAXEXTENTS UNLIMITED),"
           " CONSTRAINT ORDERS_FK FOREIGN KEY (A, B) REFERENCES SALES.ITEMS (X, Y, Z),"
           " CHECK (A < B))"
           " PCTFREE 10 PCTUSED 40 INITRANS 2 MAXTRANS 255 TABLESPACE USERS STORAGE (NEXT 2 M)");
    ASSERT_EQ(schema.Tables().Count(), 1);
    auto& table = Nth<ZETB_CvnTable>(schema.Tables(), 0);
    EXPECT_EQ(AsString(table.Name()), "ORDERS");
    EXPECT_EQ(AsString(table.Lschema_name()), "OE");
    EXPECT_EQ(table.Table_type(), ZETB_TABLE);
    EXPECT_EQ(table.Status(), 0x800);
    // ORDER_ID, CUSTOMER_ID, CODE, A and B; the constraint entries between the same parentheses
    // must not count as columns.
    EXPECT_EQ(table.Columns().Count(), 5);
    EXPECT_EQ(AsString(table.Tablespace_name()), "USERS");
    EXPECT_EQ(table.Pctfree(), 10);
    EXPECT_EQ(table.Pctused(), 40);
    EXPECT_EQ(table.Initrans(), 2);
    EXPECT_EQ(table.Maxtrans(), 255);
    ZESG_CvnSegment& segment = table.Segment();
    EXPECT_EQ(segment.Segment_type(), ZESG_TABLE);
    EXPECT_EQ(segment.Storage(), 1);
    // 2 M is 2 * 1024 * 1024.
    EXPECT_EQ(segment.Storage_next(), 2097152);
    // STORAGE named only NEXT. The values it leaves out stay at -999, which keeps "not given"
    // apart from a written 0 and from the -1 that stands for UNLIMITED.
    for (long value : {segment.Storage_initial(), segment.Storage_minextents(), segment.Storage_maxextents(),
                       segment.Storage_pctincrease(), segment.Storage_freelists(), segment.Storage_freelist_groups()})
        EXPECT_EQ(value, -999);

    // NULL, NOT NULL and CHECK make no constraint; the referenced names
    // beyond the local columns are dropped.
    std::vector<std::string> seen;
    // The list keeps statement order, so the column constraints come first and the table-level
    // ones follow; the comparison depends on that order.
    for (const ZELI_ListEntry* e = table.Constraints().Head(); e != nullptr; e = e->Next())
        seen.push_back(Describe(*static_cast<ZECT_CvnConstraint*>(e->Element())));
    // ORDERS_FK has two local columns against three referenced ones: A pairs with X, B with Y, and
    // Z has no partner. CUSTOMER_ID's reference gives no column list, hence no arrow.
    const std::vector<std::string> expected = {
        "2 ORDERS_PK (ORDER_ID)", "4  (CUSTOMER_ID) OE.CUSTOMERS",       "3  (CODE) disabled",
        "3 ORDERS_UK (A,B)",      "4 ORDERS_FK (A->X,B->Y) SALES.ITEMS",
    };
    EXPECT_EQ(seen, expected);
    // Entry 3 is ORDERS_UK, the fourth line of the expected list.
    auto& uk = Nth<ZECT_CvnConstraint>(table.Constraints(), 3);
    EXPECT_EQ(AsString(uk.Table_name()), "ORDERS");
    ZEID_CvnIndex* index = uk.Get_cindex();
    // All three bits of the mask (0x40, 0x20 and 0x02) must be set, which is why the result is
    // compared with 0x62 and not just with 0. This key has a USING INDEX clause.
    EXPECT_EQ(index->Flags() & 0x62, 0x62);
    EXPECT_EQ(AsString(index->Tablespace_name()), "IDX");
    EXPECT_EQ(index->Pctfree(), 5);
    EXPECT_EQ(index->Initrans(), 3);
    EXPECT_EQ(index->Nosort(), 1);
    EXPECT_EQ(index->Segment().Segment_type(), ZESG_INDEX);
    EXPECT_EQ(index->Segment().Storage_initial(), 10240);
    EXPECT_EQ(index->Segment().Storage_maxextents(), -1);
    // ORDERS_PK has no USING INDEX clause: its index object still exists, but none of the three
    // bits is set.
    EXPECT_EQ(Nth<ZECT_CvnConstraint>(table.Constraints(), 0).Get_cindex()->Flags() & 0x62, 0);
}

TEST_F(DefineTest, ClusterClauseNumbersTheListedColumns)
{
    ZELS_Lschema schema;
    // The cluster list is in another order than the columns and names a column the table lacks.
    // MISSING uses up no number, so B gets 1 and A gets 2, not 3, and the count is 2. C is not
    // listed and stays at 0.
    Define(schema, "CREATE TABLE T (A NUMBER, B DATE, C CHAR) CLUSTER OE.CL (B, MISSING, A)");
    auto& table = Nth<ZETB_CvnTable>(schema.Tables(), 0);
    EXPECT_EQ(AsString(table.Cluster_name()), "CL");
    EXPECT_EQ(AsString(table.Cluster_schema_name()), "OE");
    EXPECT_EQ(table.Cluster_column_count(), 2);
    EXPECT_EQ(Nth<ZECN_CvnColumn>(table.Columns(), 0).Cluster_position(), 2);
    EXPECT_EQ(Nth<ZECN_CvnColumn>(table.Columns(), 1).Cluster_position(), 1);
    EXPECT_EQ(Nth<ZECN_CvnColumn>(table.Columns(), 2).Cluster_position(), 0);
}

TEST_F(DefineTest, ViewsWithAndWithoutColumns)
{
    ZELS_Lschema schema;
    Define(schema,
           "CREATE OR REPLACE VIEW OE.BIG (ID, TOTAL) AS SELECT ORDER_ID, SUM(AMOUNT) FROM ORDERS"
           " WHERE AMOUNT > 100 GROUP BY ORDER_ID");
    Define(schema, "CREATE VIEW PLAIN AS SELECT * FROM ORDERS");
    ASSERT_EQ(schema.Tables().Count(), 2);
    auto& view = Nth<ZETB_CvnTable>(schema.Tables(), 0);
    EXPECT_EQ(view.Table_type(), ZETB_VIEW);
    EXPECT_EQ(AsString(view.Name()), "BIG");
    EXPECT_EQ(AsString(view.Lschema_name()), "OE");
    // Only fragments of the query are checked, so the test does not depend on how the stored text
    // is spaced.
    const std::string text = AsString(view.View());
    EXPECT_NE(text.find("SUM(AMOUNT)"), std::string::npos) << text;
    EXPECT_NE(text.find("GROUP BY"), std::string::npos) << text;
    ASSERT_EQ(view.Columns().Count(), 2);
    EXPECT_EQ(AsString(Nth<ZECN_CvnColumn>(view.Columns(), 1).Name()), "TOTAL");
    // Positions count from 1, while Nth counts from 0.
    EXPECT_EQ(Nth<ZECN_CvnColumn>(view.Columns(), 0).Position(), 1);
    EXPECT_EQ(Nth<ZECN_CvnColumn>(view.Columns(), 1).Position(), 2);
    // Without a column list the view has no columns; the * is not expanded, although a view over
    // the same table is already in the schema.
    EXPECT_EQ(Nth<ZETB_CvnTable>(schema.Tables(), 1).Columns().Count(), 0);
}

TEST_F(DefineTest, IndexesOnTablesAndClusters)
{
    ZELS_Lschema schema;
    Define(schema,
           "CREATE UNIQUE INDEX OE.I ON OE.ORDERS (A, B DESC) TABLESPACE IDX PCTFREE 7 INITRANS 4"
           " MAXTRANS 9 NOSORT STORAGE (INITIAL 1 M MAXEXTENTS UNLIMITED PCTINCREASE 0)");
    Define(schema, "CREATE INDEX J ON CLUSTER SALES.CL");
    ASSERT_EQ(schema.Indexes().Count(), 2);
    auto& i = Nth<ZEID_CvnIndex>(schema.Indexes(), 0);
    EXPECT_EQ(AsString(i.Name()), "I");
    EXPECT_EQ(AsString(i.Lschema_name()), "OE");
    // UNIQUE is stored inverted, as duplicates not allowed; the plain index J below has 1.
    EXPECT_EQ(i.Duplicates(), 0);
    EXPECT_EQ(AsString(i.Table_name()), "ORDERS");
    EXPECT_EQ(AsString(i.Table_lschema_name()), "OE");
    EXPECT_EQ(AsString(i.Tablespace_name()), "IDX");
    EXPECT_EQ(i.Pctfree(), 7);
    EXPECT_EQ(i.Initrans(), 4);
    EXPECT_EQ(i.Maxtrans(), 9);
    EXPECT_EQ(i.Nosort(), 1);
    EXPECT_EQ(i.Status(), 0x800);
    // 1 M is 1048576 bytes, UNLIMITED is kept as -1, and the written PCTINCREASE 0 is a real 0,
    // not the -999 of a value left out.
    EXPECT_EQ(i.Segment().Storage_initial(), 1048576);
    EXPECT_EQ(i.Segment().Storage_maxextents(), -1);
    EXPECT_EQ(i.Segment().Storage_pctincrease(), 0);
    ASSERT_EQ(i.Columns().Count(), 2);
    auto& b = Nth<ZEID_Index_column>(i.Columns(), 1);
    EXPECT_EQ(AsString(b.Column_name()), "B");
    EXPECT_EQ(b.Position(), 2);
    EXPECT_EQ(b.Descending(), 1);
    // DESC applies only to the column it follows, so A stays ascending.
    EXPECT_EQ(Nth<ZEID_Index_column>(i.Columns(), 0).Descending(), 0);

    // An index on a cluster takes its key from the cluster, so the statement names no columns and
    // the list stays empty. SALES here is the owner of the cluster, not of the index.
    auto& j = Nth<ZEID_CvnIndex>(schema.Indexes(), 1);
    EXPECT_EQ(j.Duplicates(), 1);
    EXPECT_EQ(j.Index_type(), ZEID_ON_CLUSTER);
    EXPECT_EQ(AsString(j.Cluster_name()), "CL");
    EXPECT_EQ(AsString(j.Cluster_lschema_name()), "SALES");
    EXPECT_EQ(j.Columns().Count(), 0);
}

TEST_F(DefineTest, ClustersOfEachKind)
{
    // The hash type tells the forms apart: -1 for an index cluster, 1 for HASHKEYS alone, 0 when
    // HASH IS names a single column, 2 when it gives an expression. The last two rows also swap
    // HASH IS and HASHKEYS, as either may come first.
    const struct {
        const char* attributes;
        long type, hash_type, hash_keys;
        const char* expression;
    } cases[] = {
        {"INDEX", 1, -1, 0, ""},
        {"HASHKEYS 100", 2, 1, 100, ""},
        {"HASH IS K1 HASHKEYS 50", 2, 0, 50, "K1"},
        {"HASHKEYS 10 HASH IS MOD(K1 + K2, 7)", 2, 2, 10, "MOD"},
    };
    for (const auto& c : cases) {
        ZELS_Lschema schema;
        // The clauses before the varying one are the same for each case, so the checks on size,
        // storage and columns also show that the cluster kind does not disturb them.
        Define(schema,
               std::string("CREATE CLUSTER OE.CL (K1 NUMBER(10,2), K2 VARCHAR2(8)) SIZE 2 K PCTFREE 3"
                           " PCTUSED 60 TABLESPACE USERS STORAGE (MINEXTENTS 2) ") +
                   c.attributes);
        ASSERT_EQ(schema.Clusters().Count(), 1) << c.attributes;
        auto& cl = Nth<ZECL_CvnCluster>(schema.Clusters(), 0);
        EXPECT_EQ(AsString(cl.Name()), "CL");
        EXPECT_EQ(AsString(cl.Lschema_name()), "OE");
        EXPECT_EQ(cl.Size(), 2048);
        EXPECT_EQ(cl.Pctfree(), 3);
        EXPECT_EQ(cl.Pctused(), 60);
        EXPECT_EQ(AsString(cl.Tablespace_name()), "USERS");
        EXPECT_EQ(cl.Segment().Segment_type(), ZESG_CLUSTER);
        EXPECT_EQ(cl.Segment().Storage_minextents(), 2);
        EXPECT_EQ(cl.Cluster_type(), c.type) << c.attributes;
        EXPECT_EQ(cl.Hash_type(), c.hash_type) << c.attributes;
        EXPECT_EQ(cl.Hash_keys(), c.hash_keys) << c.attributes;
        // A search, not an equality test: for the MOD case it is enough that the function name is
        // in the stored expression, whatever its spacing.
        EXPECT_NE(AsString(cl.Hash_expression()).find(c.expression), std::string::npos)
            << AsString(cl.Hash_expression());
        ASSERT_EQ(cl.Columns().Count(), 2);
        auto& k1 = Nth<ZECL_CvnCluster_column>(cl.Columns(), 0);
        EXPECT_EQ(AsString(k1.Column_name()), "K1");
        EXPECT_EQ(k1.Datatype(), ZECN_NUMBER);
        EXPECT_EQ(k1.Size(), 22);
        EXPECT_EQ(k1.Scale(), 2);
        EXPECT_EQ(k1.Precision(), 10);
        EXPECT_EQ(Nth<ZECL_CvnCluster_column>(cl.Columns(), 1).Size(), 8);
    }
}

TEST_F(DefineTest, RefusedNamesAndSizes)
{
    // One letter more than the classic Oracle limit of 30 for a name. The cases put it in three
    // places: an owner, a tablespace and an index column.
    const std::string owner31(31, 'O');
    // The refused sizes overflow in different ways. 4096 M is 4294967296, one more than 32 bits
    // can hold. 2147483647 fits as a number but not once multiplied by 1024 for K. 99999999999 is
    // too large before any unit is applied.
    const struct {
        std::string statement;
        long status;
    } cases[] = {
        {"CREATE TABLE " + owner31 + ".T (A NUMBER)", 7087},
        {"CREATE TABLE T (A NUMBER) TABLESPACE " + owner31, 7087},
        {"CREATE INDEX I ON T (" + owner31 + ")", 7087},
        {"CREATE TABLE T (A NUMBER) STORAGE (INITIAL 4096 M)", 7808},
        {"CREATE CLUSTER C (K NUMBER) SIZE 2147483647 K", 7808},
        {"CREATE TABLE T (A NUMBER) STORAGE (INITIAL 99999999999)", 7808},  // past the scanner's 32 bits
    };
    for (const auto& c : cases) {
        ZELS_Lschema schema;
        try {
            Define(schema, c.statement);
            // Reached only when Define returns without throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const ZEEX_Exception& e) {
            EXPECT_EQ(e.Status(), c.status) << c.statement;
            // A refusal must also leave a message, and the newest one must carry the same number
            // as the exception. The ASSERT comes first because an empty queue would make the index
            // below -1.
            ASSERT_GE(ZEMM_Message::Count(), 1);
            EXPECT_EQ(ZEMM_Message::Pending(ZEMM_Message::Count() - 1)->Id(), c.status);
        }
        // The message queue is shared by all cases; emptying it keeps one case's message from
        // satisfying the check of the next.
        ZEMM_Message::Purge();
    }
}

// A table written as its statement reads back to the same statement: no
// column, constraint, cluster position or storage value is lost.
TEST_F(DefineTest, WrittenTableReadsBackToTheSameStatement)
{
    // Changes the table it is given: the status left by parsing is replaced by 0x8 before the
    // table is formatted. The margins are the same for both writings, so lines break at the same
    // places and the texts can be compared exactly.
    auto write = [](ZETB_CvnTable& table) {
        table.Status(0x8);
        ZEST_String text(ZEST_BufferSize(4096));
        text.LeftMargin(0);
        text.RightMargin(76);
        table.FormatTable(text);
        return AsString(text);
    };
    // The first table covers a key with its own index storage, a foreign key and table storage;
    // the second a cluster clause whose order (B, A) differs from the column order, so the
    // positions must survive the trip.
    const char* source[] = {
        "CREATE TABLE OE.ORDERS (ORDER_ID NUMBER(12) NOT NULL, CODE CHAR(3), NOTE VARCHAR2(200), SEEN DATE,"
        " CONSTRAINT ORDERS_PK PRIMARY KEY (ORDER_ID) USING INDEX TABLESPACE IDX STORAGE (INITIAL 64 K),"
        " CONSTRAINT ORDERS_FK FOREIGN KEY (CODE) REFERENCES OE.CODES (CODE))"
        " PCTFREE 10 TABLESPACE USERS STORAGE (INITIAL 20 K NEXT 40 K MAXEXTENTS UNLIMITED)",
        "CREATE TABLE OE.ITEMS (A NUMBER(10,2), B RAW(8)) CLUSTER OE.CL (B, A)",
    };
    for (const char* statement : source) {
        ZELS_Lschema first;
        Define(first, statement);
        // The comparison is between the first and the second writing, not with the source, whose
        // layout and units (such as 20 K) need not match the written form.
        const std::string once = write(Nth<ZETB_CvnTable>(first.Tables(), 0));
        ASSERT_NE(once.find("CREATE TABLE"), std::string::npos) << once;
        ZELS_Lschema second;
        // A fresh schema, so that table 0 is the one read back and nothing carries over from the
        // first reading.
        Define(second, once);
        EXPECT_EQ(write(Nth<ZETB_CvnTable>(second.Tables(), 0)), once);
    }
}

}  // namespace

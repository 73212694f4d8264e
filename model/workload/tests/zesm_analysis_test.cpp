// The analysis rows (ZESM_Sql::Analyze) against the schema fixture: each
// statement's rows in the eight analysis tables as golden text, the
// readers of one row, the walk's limits and Analyze's transaction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../src/zesm_analysis_access.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zekb_engine.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesm_analysis.h"
#include "zesm_grammar_tables.h"
#include "zesm_records.h"
#include "zesm_sql.h"
#include "zeur_user_rule.h"
#include "zewk_schema_fixture.h"

namespace {

// The tables and their columns as the golden text shows them, in order.
struct Table_columns {
    const char* letter;
    const char* table;
    const char* columns;  // integers, except where marked
};

const Table_columns kTables[] = {
    {"E", "ZE_SQL_EXPRESSION", "ZE_EXPRESSION, ZE_VERB, ZE_CONTEXT_COUNT"},
    {"C", "ZE_SQL_CONTEXT",
     "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_WHERE_COUNT, ZE_SELECT_COUNT, ZE_UPDATE_COUNT, ZE_GROUP_BY_COUNT, "
     "ZE_ORDER_BY_COUNT"},
    {"S", "ZE_SQL_SELECT_COLUMN", "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_COLUMN, ZE_AGG_FLAG"},
    {"U", "ZE_SQL_UPDATE_COLUMN", "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_COLUMN, ZE_POSITION, ZE_FLAGS"},
    {"W", "ZE_SQL_WHERE_COLUMN",
     "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_COLUMN, ZE_CARDINALITY, ZE_POSITION, ZE_OPERATOR, ZE_RETR_MODE, "
     "ZE_CARTESIAN, ZE_DUPLICATE_COUNT, ZE_RHS_CONTEXT, ZE_RHS_TABLE, ZE_RHS_COLUMN, ZE_FLAGS, ZE_RHS_FLAGS"},
    {"G", "ZE_SQL_GROUP_BY_COLUMN", "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_COLUMN, ZE_POSITION"},
    {"O", "ZE_SQL_ORDER_BY_COLUMN",
     "ZE_EXPRESSION, ZE_CONTEXT, ZE_TABLE, ZE_COLUMN, ZE_POSITION, ZE_DESCENDING, ZE_AGGREGATE"},
    {"H", "ZE_SQL_HINT",
     "ZE_EXPRESSION, ZE_TYPE, ZE_PARAM1, ZE_PARAM2, ZE_NAME_COUNT, ZE_POSITION, ZE_SCHEMA1 || '.' || ZE_NAME1, "
     "ZE_SCHEMA2 || '.' || ZE_NAME2, ZE_SCHEMA3 || '.' || ZE_NAME3, ZE_SCHEMA4 || '.' || ZE_NAME4"},
};

}  // namespace

class AnalysisTest : public WorkloadSchemaTest {
protected:
    // Stores text for session S1 and analyses it; its id.
    long Analyzed(const std::string& text, ZELI_List* views = nullptr)
    {
        ZESM_Sql sql;
        sql.Tune(m_schema.session);
        sql.Statement(ZEST_String(text.c_str()));
        sql.Insert();
        sql.View_list(views);
        sql.Analyze();
        return sql.Id();
    }

    // A repository id as the fixture names it (the schema APP left out),
    // else the number.
    std::string Named(long id) const
    {
        for (const auto& [name, known] : m_schema.ids)
            if (known == id && id != 0)
                return name.starts_with("APP.") ? name.substr(4) : name;
        return std::to_string(id);
    }

    // The rows of statement id, one table per line ("E 1:1:1; ..."), in
    // the order stored; table and column ids by name.
    std::string Rows(long id)
    {
        std::string out;
        for (const Table_columns& t : kTables) {
            ZEDB_Connection other;
            other.Open(nullptr, ZEST_String("scott/tiger@repo"));
            std::vector<ZEVA_Int> ints(16);
            ZEVAFloat cardinality;
            std::vector<ZEST_String> texts(4);
            ZEDB_Values results{};
            const std::string columns = t.columns;
            std::vector<char> kinds;
            std::size_t start = 0;
            for (std::size_t n = 0, i = 0; start < columns.size(); ++n) {
                std::size_t end = columns.find(", ", start);
                const std::string c = columns.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? columns.size() : end + 2;
                if (c == "ZE_CARDINALITY") {
                    results.Add(&cardinality);
                    kinds.push_back('f');
                } else if (c.find("||") != std::string::npos) {
                    results.Add(&texts[i++]);
                    kinds.push_back('s');
                } else {
                    results.Add(&ints[n]);
                    kinds.push_back(
                        c == "ZE_TABLE" || c == "ZE_COLUMN" || c == "ZE_RHS_TABLE" || c == "ZE_RHS_COLUMN" ? 'n' : 'i');
                }
            }
            ReadOnlyOn txn(other);
            const std::string sql = "SELECT " + columns + " FROM " + t.table +
                " WHERE ZE_SQL_ID = " + std::to_string(id) + " ORDER BY ROWID";
            ZEDB_Values none{};
            txn.OpenStream(ZEST_String(sql.c_str()), none, results);
            std::string line;
            while (txn.Select() == ZEDB_K_ROW) {
                std::string row;
                std::size_t s = 0;
                for (std::size_t k = 0; k < kinds.size(); ++k) {
                    std::string v;
                    switch (kinds[k]) {
                    case 'f': v = std::to_string(static_cast<long>(cardinality.Float())); break;
                    case 's': {
                        v = std::string(texts[s++].View());
                        if (v == ".")
                            v.clear();
                        if (v.starts_with("."))
                            v.erase(0, 1);
                        break;
                    }
                    case 'n': v = Named(ints[k].Int()); break;
                    default: v = std::to_string(ints[k].Int()); break;
                    }
                    row += (k > 0 ? ":" : "") + v;
                }
                while (row.ends_with(":"))
                    row.pop_back();
                line += (line.empty() ? "" : "; ") + row;
            }
            txn.CloseStream();
            txn.Commit();
            if (!line.empty())
                out += std::string(out.empty() ? "" : "\n") + t.letter + " " + line;
        }
        return out;
    }
};

// Statement -> its rows. E: part, verb, contexts; C: part, occurrence,
// table, where/select/update/group/order counts; S: part, occurrence,
// table, column, aggregate; U: ..., position, flags; W: ..., cardinality,
// position, operator, mode, cartesian, duplicates, the other column of a
// join (occurrence, table, column), flags, its flags; G: ..., position;
// O: ..., position, descending, aggregate; H: part, type, parameters, name
// count, position, names.
TEST_F(AnalysisTest, RowsByCase)
{
    const struct {
        const char* text;
        const char* rows;
    } cases[] = {
        {"SELECT A FROM T WHERE A = 1",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:2:0:1:0:0:0:0:0"},
        // A join, both ways round: the left column flagged 8, each naming
        // the other.
        {"SELECT T1.A FROM T1, T2 WHERE T1.A = T2.B",
         "E 1:1:2\nC 1:12:T1:1:1:0:0:0; 1:16:T2:1:0:0:0:0\nS 1:12:T1:T1.A:0\n"
         "W 1:12:T1:T1.A:20:1:1:2:0:1:16:T2:T2.B:8:0; 1:16:T2:T2.B:40:2:1:2:0:1:12:T1:T1.A:0:8"},
        {"SELECT T1.A FROM T1, T2 WHERE T2.B = T1.A",
         "E 1:1:2\nC 1:12:T1:1:1:0:0:0; 1:16:T2:1:0:0:0:0\nS 1:12:T1:T1.A:0\n"
         "W 1:16:T2:T2.B:40:1:1:2:0:1:12:T1:T1.A:8:0; 1:12:T1:T1.A:20:2:1:2:0:1:16:T2:T2.B:0:8"},
        // Under AND mode 4, under OR mode 5; B has -1 values: its table's
        // cardinality.
        {"SELECT A FROM T WHERE A = 1 AND B > 2 OR C = 3",
         "E 1:1:1\nC 1:11:T:3:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:4:0:1:0:0:0:0:0; "
         "1:11:T:T.B:1000:2:5:4:0:1:0:0:0:0:0; 1:11:T:T.C:100:3:1:5:0:1:0:0:0:0:0"},
        // NOT turns the operator and the mode.
        {"SELECT A FROM T WHERE NOT A = 1",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:8:3:0:1:0:0:0:0:0"},
        {"SELECT A FROM T WHERE A NOT IN (1, 2)",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:8:3:0:1:0:0:0:0:0"},
        // An IN list keeps its number of values (ZE_CARTESIAN).
        {"SELECT A FROM T WHERE A IN (1, 2, 3)",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:2:3:1:0:0:0:0:0"},
        {"SELECT A FROM T WHERE NOT (A <> 1)",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:2:0:1:0:0:0:0:0"},
        {"SELECT A FROM T WHERE A IS NOT NULL",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:7:3:0:1:0:0:0:0:0"},
        // A function's argument: flag 1 and operator 8; arithmetic flag 4.
        {"SELECT A FROM T WHERE UPPER(A) = 'X'",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:8:2:0:1:0:0:0:1:0"},
        // A column inside an expression is no comparison of it (operator
        // 8, as inside a function); the other side of the join still is.
        {"SELECT A FROM T WHERE A + 1 = B",
         "E 1:1:1\nC 1:11:T:2:1:0:0:0\nS 1:11:T:T.A:0\n"
         "W 1:11:T:T.A:10:1:8:2:0:1:11:T:T.B:12:0; 1:11:T:T.B:1000:2:1:2:0:1:11:T:T.A:0:12"},
        // Aggregates: MAX marks the column, COUNT does not.
        {"SELECT A, MAX(A) FROM T", "E 1:1:1\nC 1:16:T:0:1:0:0:0\nS 1:16:T:T.A:1"},
        {"SELECT COUNT(A) FROM T", "E 1:1:1\nC 1:13:T:0:1:0:0:0\nS 1:13:T:T.A:0"},
        {"SELECT A FROM T ORDER BY A DESC, B",
         "E 1:1:1\nC 1:11:T:0:1:0:0:2\nS 1:11:T:T.A:0\nO 1:11:T:T.A:0:2:0; 1:11:T:T.B:1:0:0"},
        {"SELECT A, COUNT(*) FROM T GROUP BY A HAVING COUNT(*) > 1",
         "E 1:1:1\nC 1:14:T:0:1:0:1:0\nS 1:14:T:T.A:0\nG 1:14:T:T.A:1"},
        {"UPDATE T SET A = B, C = 1", "E 1:4:1\nC 1:3:T:0:0:3:0:0\nU 1:3:T:T.A:1:1; 1:3:T:T.B:2:0; 1:3:T:T.C:3:0"},
        {"INSERT INTO T (A) VALUES (1)", "E 1:2:0\nC 1:2:T:0:0:0:0:0"},
        // The query of an INSERT: a part of its own, the target table read
        // again there.
        {"INSERT INTO T (A) SELECT A FROM T WHERE B = 1",
         "E 1:2:0; 2:1:1\nC 1:2:T:0:0:0:0:0; 2:15:T:1:1:0:0:0\nS 2:15:T:T.A:0\nW 2:15:T:T.B:1000:1:1:2:0:1:0:0:0:0:0"},
        // One column three times in a clause.
        {"SELECT A FROM T WHERE A = 1 OR A = 2 OR A > 3",
         "E 1:1:1\nC 1:11:T:3:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:5:0:3:0:0:0:0:0; "
         "1:11:T:T.A:10:2:1:5:0:3:0:0:0:0:0; 1:11:T:T.A:10:3:5:5:0:3:0:0:0:0:0"},
        // A correlated subquery: both rows under the inner part; the outer
        // column's count update finds no context of that part.
        {"SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.B = T.A)",
         "E 2:1:1; 1:1:1\nC 1:11:T:0:1:0:0:0; 2:23:U:1:0:0:0:0\nS 1:11:T:T.A:0\n"
         "W 2:23:U:U.B:50:1:1:2:0:1:11:T:T.A:8:0; 2:11:T:T.A:10:2:1:2:0:1:23:U:U.B:0:8"},
        // ROWID rows: no table, their own duplicate count, cardinality 0.
        {"SELECT A FROM T WHERE A = 1 AND ROWID = :1 AND ROWID = :2",
         "E 1:1:1\nC 1:11:T:1:1:0:0:0\nS 1:11:T:T.A:0\nW 1:11:T:T.A:10:1:1:4:0:1:0:0:0:0:0; "
         "1:0:0:-1:0:2:1:4:0:2:0:0:0:0:0; 1:0:0:-1:0:3:1:4:0:2:0:0:0:0:0"},
        // Hints: names, ten slots, PARALLEL's parameters (DEFAULT -1), in
        // UPDATE and DELETE too; a word that is no hint: type 0.
        {"SELECT /*+ FULL(T) */ A FROM T", "E 1:1:1\nC 1:15:T:0:1:0:0:0\nS 1:15:T:T.A:0\nH 1:4:0:0:1:1:T"},
        {"SELECT /*+ INDEX(T I1 I2) ORDERED */ A FROM T",
         "E 1:1:1\nC 1:21:T:0:1:0:0:0\nS 1:21:T:T.A:0\nH 1:8:0:0:3:1:T:I1:I2; 1:12:0:0:0:2"},
        {"SELECT /*+ FULL(APP.T) PARALLEL(T, 4, DEFAULT) PARALLEL(T) */ A FROM T",
         "E 1:1:1\nC 1:26:T:0:1:0:0:0\nS 1:26:T:T.A:0\nH 1:4:0:0:1:1:APP.T; 1:19:4:-1:1:2:T; 1:19:0:0:1:3:T"},
        {"UPDATE /*+ FULL(T) */ T SET A = 1", "E 1:4:1\nC 1:7:T:0:0:1:0:0\nU 1:7:T:T.A:1:1\nH 1:4:0:0:1:1:T"},
        {"DELETE /*+ INDEX(T I) */ FROM T WHERE A = 1",
         "E 1:3:1\nC 1:10:T:1:0:0:0:0\nW 1:10:T:T.A:10:1:1:2:0:1:0:0:0:0:0\nH 1:8:0:0:2:1:T:I"},
        {"SELECT /*+ OWNER.T FULL(T) */ A FROM T",
         "E 1:1:1\nC 1:17:T:0:1:0:0:0\nS 1:17:T:T.A:0\nH 1:0:0:0:0:1; 1:0:0:0:0:2; 1:4:0:0:1:3:T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(Analyzed(c.text)), c.rows) << c.text;
    // A view read through a view list: no context, its columns no rows.
    ZELI_List views(ZELI_CLONE);
    EXPECT_EQ(Rows(Analyzed("SELECT A FROM V1 WHERE A = 1", &views)), "E 1:1:0");
    EXPECT_EQ(views.Count(), 1);
    // Without a view list the view keeps its id and its columns are bound
    // like a table's: still no context and no column rows for the view.
    EXPECT_EQ(Rows(Analyzed("SELECT A FROM V1 WHERE A = 1 ORDER BY B")), "E 1:1:0");
    // A table joined to a view: the table's rows alone; its column is the
    // only occurrence of the comparison, so no join.
    EXPECT_EQ(Rows(Analyzed("SELECT T.A, V1.B FROM T, V1 WHERE T.A = V1.A AND V1.B = 2")),
              "E 1:1:1\nC 1:16:T:1:1:0:0:0\nS 1:16:T:T.A:0\nW 1:16:T:T.A:10:1:1:4:0:1:0:0:0:0:0");
}

namespace {

// The row ids of a statement's rows in table, in the order stored.
std::vector<ZEVA_RowId> Row_ids(const char* table, long sql_id)
{
    std::vector<ZEVA_RowId> ids;
    ZEVA_RowId id;
    ZEVA_Int statement(static_cast<int32_t>(sql_id));
    ZEDB_Values binds{&statement};
    ZEDB_Values results{&id};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(
        ZEST_String((std::string("SELECT ROWID FROM ") + table + " WHERE ZE_SQL_ID = :1 ORDER BY ROWID").c_str()),
        binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        ids.push_back(id);
    txn.CloseStream();
    txn.Commit();
    return ids;
}

}  // namespace

// Every row read back by its row id gives what was stored (the counts as
// the database holds them); a row that is gone: 7053 with its kind.
TEST_F(AnalysisTest, TheReadersGiveEachRowBackByItsRowId)
{
    const long id = Analyzed("SELECT /*+ INDEX(T1 I1) */ T1.A, MAX(T1.B) FROM T1, T2 WHERE T1.A = T2.B AND "
                             "T2.C > 1 GROUP BY T1.A ORDER BY T1.A DESC");
    const long update = Analyzed("UPDATE T SET A = B WHERE C = 1");

    std::vector<ZEVA_RowId> rows = Row_ids("ZE_SQL_EXPRESSION", id);
    ASSERT_EQ(rows.size(), 1u);
    zesm_expression_t e;
    e.row_id = rows[0];
    zesm_select_expression(e);
    EXPECT_EQ(std::vector<long>({e.sql_id.Int(), e.expression.Int(), e.verb.Int(), e.context_count.Int()}),
              std::vector<long>({id, 1, 1, 2}));

    rows = Row_ids("ZE_SQL_CONTEXT", id);
    ASSERT_EQ(rows.size(), 2u);
    zesm_context_t c;
    c.row_id = rows[0];
    zesm_select_context(c);
    EXPECT_EQ(std::vector<long>({c.table.Int(), c.where_count.Int(), c.select_count.Int(), c.update_count.Int(),
                                 c.group_by_count.Int(), c.order_by_count.Int()}),
              std::vector<long>({m_schema.Table("APP.T1"), 1, 2, 0, 1, 1}));

    rows = Row_ids("ZE_SQL_SELECT_COLUMN", id);
    ASSERT_EQ(rows.size(), 2u);
    zesm_select_s s;
    s.row_id = rows[1];
    zesm_select_select_column(s);
    EXPECT_EQ(std::vector<long>({s.context.Int(), s.table.Int(), s.column.Int(), s.agg_flag.Int()}),
              std::vector<long>({c.context.Int(), m_schema.Table("APP.T1"), m_schema.Column("APP.T1.B"), 1}));

    rows = Row_ids("ZE_SQL_WHERE_COLUMN", id);
    ASSERT_EQ(rows.size(), 3u);
    zesm_where_t w;
    w.cartesian.Set(7);
    w.row_id = rows[0];
    zesm_select_where_column(w);
    EXPECT_EQ(
        std::vector<long>({w.column.Int(), w.position.Int(), w.operator_.Int(), w.retr_mode.Int(), w.cartesian.Int(),
                           w.duplicate_count.Int(), w.rhs_column.Int(), w.flags.Int(), w.rhs_flags.Int()}),
        std::vector<long>({m_schema.Column("APP.T1.A"), 1, 1, 4, 0, 1, m_schema.Column("APP.T2.B"), 8, 0}));
    EXPECT_EQ(w.cardinality.Float(), 20.0);

    zesm_group_by_t g;
    rows = Row_ids("ZE_SQL_GROUP_BY_COLUMN", id);
    ASSERT_EQ(rows.size(), 1u);
    g.row_id = rows[0];
    zesm_select_group_by_column(g);
    EXPECT_EQ(std::vector<long>({g.column.Int(), g.position.Int()}),
              std::vector<long>({m_schema.Column("APP.T1.A"), 1}));

    zesm_order_by_t o;
    rows = Row_ids("ZE_SQL_ORDER_BY_COLUMN", id);
    ASSERT_EQ(rows.size(), 1u);
    o.row_id = rows[0];
    zesm_select_order_by_column(o);
    EXPECT_EQ(std::vector<long>({o.column.Int(), o.position.Int(), o.descending.Int(), o.aggregate.Int()}),
              std::vector<long>({m_schema.Column("APP.T1.A"), 0, 2, 0}));

    zesm_hint_t h;
    rows = Row_ids("ZE_SQL_HINT", id);
    ASSERT_EQ(rows.size(), 1u);
    h.row_id = rows[0];
    zesm_select_hint(h);
    EXPECT_EQ(std::vector<long>({h.type.Int(), h.name_count.Int(), h.position.Int()}), std::vector<long>({8, 2, 1}));
    EXPECT_EQ(std::string(h.schema[0].View()) + "." + std::string(h.name[0].View()) + "," +
                  std::string(h.name[1].View()) + "," + std::string(h.name[2].View()),
              ".T1,I1,");

    zesm_update_t u;
    rows = Row_ids("ZE_SQL_UPDATE_COLUMN", update);
    ASSERT_EQ(rows.size(), 2u);
    u.row_id = rows[1];
    zesm_select_update_column(u);
    EXPECT_EQ(std::vector<long>({u.sql_id.Int(), u.column.Int(), u.position.Int(), u.flags.Int()}),
              std::vector<long>({update, m_schema.Column("APP.T.B"), 2, 0}));

    // A row that is gone: 7053 naming its kind, the record unchanged.
    Sql("DELETE FROM ZE_SQL_WHERE_COLUMN WHERE ZE_SQL_ID = " + std::to_string(id));
    ClearMessages();
    try {
        zesm_select_where_column(w);
        FAIL() << "read a deleted row";
    } catch (const ZEEX_Error& e) {
        EXPECT_EQ(e.Status(), 7053);
    }
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(std::string(ZEMM_Message::Pending(0)->Arg(0).View()), "where column");
    EXPECT_EQ(w.column.Int(), m_schema.Column("APP.T1.A"));
}

// A hint's names: owner and name or the name alone, the first ten kept.
TEST(HintNames, OwnerAndNameAndTheFirstTenKept)
{
    ZESM_Sql sql;
    std::string text = "SELECT /*+ INDEX(APP.ORDERS ORDERS";
    for (int i = 1; i <= 9; ++i)
        text += " I" + std::to_string(i);
    sql.Statement(ZEST_String((text + ") */ A FROM T").c_str()));
    sql.Parse(ZEST_String("goal"));
    zesm_hint_t hint;
    zesm_collect_hint_names(hint, ZEPR_TreeOps::Find_opcode(sql.Tree(), ZESM_OP_HINT_LIST));
    EXPECT_EQ(hint.name_count.Int(), 10);
    EXPECT_EQ(std::string(hint.schema[0].View()) + "." + std::string(hint.name[0].View()), "APP.ORDERS");
    EXPECT_EQ(std::string(hint.schema[1].View()) + "." + std::string(hint.name[1].View()), ".ORDERS");
    EXPECT_EQ(std::string(hint.name[9].View()), "I8");
}

// Analyze replaces the rows of an earlier analysis; a text that does not
// parse leaves before any row is touched; a statement without rows
// deletes without complaint.
TEST_F(AnalysisTest, AnalyzeReplacesTheRowsAndAFailingParseTouchesNone)
{
    ZESM_Sql sql;
    sql.Tune(m_schema.session);
    sql.Statement(ZEST_String("SELECT A FROM T WHERE A = 1"));
    sql.Insert();
    sql.Analyze();
    const std::string first = Rows(sql.Id());
    sql.Analyze();
    EXPECT_EQ(Rows(sql.Id()), first);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN"), 1);

    // The same stored statement, reloaded: a text that the statement goal
    // refuses.
    ZESM_Sql broken;
    broken.Tune(m_schema.session);
    broken.Id(sql.Id());
    broken.Statement(ZEST_String("SELECT A FROM T WHERE"));
    ClearMessages();
    try {
        broken.Analyze();
        FAIL() << "analysed";
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), 7064);
    }
    EXPECT_EQ(PendingIds(), std::vector<long>({7064}));
    EXPECT_EQ(Rows(sql.Id()), first);

    // A statement with no rows yet: the deletes find nothing.
    ZESM_Sql fresh;
    fresh.Tune(m_schema.session);
    fresh.Statement(ZEST_String("SELECT B FROM U"));
    fresh.Insert();
    ClearMessages();
    fresh.Analyze();
    EXPECT_EQ(Rows(fresh.Id()), "E 1:1:1\nC 1:11:U:0:1:0:0:0\nS 1:11:U:U.B:0");
}

// A missing name fails the analysis: its message, ZESM_Error, and the old
// rows are still there (the transaction rolled back).
TEST_F(AnalysisTest, AFailedValidationRollsTheDeletesBack)
{
    ZESM_Sql sql;
    sql.Tune(m_schema.session);
    sql.Statement(ZEST_String("SELECT A FROM T WHERE A = 1"));
    sql.Insert();
    sql.Analyze();
    const std::string first = Rows(sql.Id());
    const long id = sql.Id();
    ZESM_Sql renamed;
    renamed.Tune(m_schema.session);
    renamed.Id(id);
    renamed.Statement(ZEST_String("SELECT NOPE FROM T"));
    EXPECT_THROW(renamed.Analyze(), ZESM_Error);
    EXPECT_EQ(Rows(id), first);
}

// The walk's tables hold 1,023 entries: one more fails the analysis (a
// warning, never a bare number: 7063 for the occurrence stack, 7164 for
// the predicate table) and leaves no row.
TEST_F(AnalysisTest, TheWalksLimitsAre1023EntriesAndTheNextFailsCleanly)
{
    const auto select_list = [](int n) {
        std::string text = "SELECT A";
        for (int i = 1; i < n; ++i)
            text += ", A";
        return text + " FROM T";
    };
    // n comparisons joined by OR: the clause's entry, n - 1 ORs and n
    // comparisons make 2n predicate entries.
    const auto ors = [](int n) {
        std::string text = "SELECT 1 FROM T WHERE A = 0";
        for (int i = 1; i < n; ++i)
            text += " OR A = " + std::to_string(i);
        return text;
    };
    EXPECT_NO_THROW(Analyzed(select_list(1023)));
    EXPECT_NO_THROW(Analyzed(ors(511)));
    const long rows = Number("SELECT COUNT(*) FROM ZE_SQL_EXPRESSION");
    for (const auto& [text, status] : {std::pair{select_list(1024), 7063L}, std::pair{ors(512), 7164L}}) {
        ClearMessages();
        try {
            Analyzed(text);
            ADD_FAILURE() << "no limit";
        } catch (const ZESM_Error& e) {
            EXPECT_EQ(e.Status(), status);
        }
        EXPECT_EQ(PendingIds(), std::vector<long>({status}));
    }
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_EXPRESSION"), rows);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_WHERE_COLUMN"), 511);
}

namespace {

// Analysis trees made by hand, for the walk's limits no parsed text within
// the parser's depth bound reaches: a WHERE over one OR of n comparisons
// (1 + 1 + n predicate entries), and n WHERE clauses nested (n negation
// scopes).
zepr_tree* Int_leaf()
{
    zepr_tree* leaf = nullptr;
    ZEPR_TreeOps::Build_leaf(&leaf, ZEPR_LEAF_INT);
    return leaf;
}

zepr_tree* Node(int32_t opcode, std::vector<zepr_tree*> children)
{
    zepr_tree* node = nullptr;
    ZEPR_TreeOps::Build_node(&node, static_cast<uint32_t>(children.size()));
    node->opcode = opcode;
    for (std::size_t i = 0; i < children.size(); ++i)
        node->Child(static_cast<unsigned>(i)) = children[i];
    return node;
}

zepr_tree* Or_of_comparisons(int n)
{
    std::vector<zepr_tree*> comparisons;
    for (int i = 0; i < n; ++i)
        comparisons.push_back(Node(ZESM_OP_EQUAL, {Int_leaf(), Int_leaf()}));
    return Node(ZESM_OP_WHERE, {Node(ZESM_OP_OR, comparisons)});
}

zepr_tree* Nested_wheres(int n)
{
    zepr_tree* tree = Int_leaf();
    for (int i = 0; i < n; ++i)
        tree = Node(ZESM_OP_WHERE, {tree});
    return tree;
}

// The status the walk over tree ends with (0: none).
long Walk_status(zepr_tree* tree)
{
    zesm_node_s* root = nullptr;
    zesm_build_node_tree(&root, tree);
    ZESM_Sql sql;
    long status = 0;
    try {
        ZESM_AnalysisAccess::Run_walk(sql, root);
    } catch (const ZESM_Error& e) {
        status = e.Status();
    }
    zesm_free_node_tree(root);
    ZEPR_TreeOps::Release_tree(tree);
    return status;
}

}  // namespace

// The 1,023rd predicate entry and negation scope fit, the 1,024th fails.
TEST_F(AnalysisTest, The1024thPredicateAndNegationScopeFail)
{
    ClearMessages();
    EXPECT_EQ(Walk_status(Or_of_comparisons(1021)), 0);
    EXPECT_EQ(Walk_status(Or_of_comparisons(1022)), 7164);
    EXPECT_EQ(Walk_status(Nested_wheres(1023)), 0);
    EXPECT_EQ(Walk_status(Nested_wheres(1024)), 7063);
    EXPECT_EQ(PendingIds(), std::vector<long>({7164, 7063}));
}

// The package sql of zeglue: a rule analyses a stored statement as the
// model's own call does, and learns how many statement parts it has; an
// imported (restricted) script cannot load the package.
TEST_F(AnalysisTest, ARuleAnalysesAStoredStatementAsTheModelDoes)
{
    const char* text = "SELECT /*+ FULL(T) */ A FROM T WHERE A = 1 AND EXISTS (SELECT 1 FROM U WHERE U.B = T.A)";
    const long id = Analyzed(text);
    const std::string rows = Rows(id);
    Sql("DELETE FROM ZE_SQL_EXPRESSION");
    Sql("DELETE FROM ZE_SQL_WHERE_COLUMN");

    const std::string out = m_dir + "/parts.txt";
    const std::string script = "add_package ('sql', 'zeglue');\nenable_package ('*');\nsql::init();\n"
                               "ze_int_t parts;\nze_char_t out = '" +
        out + "';\nparts = sql::analyze (" + std::to_string(id) +
        ");\nSET OUTPUT out 'w'\nPRINTF('%1', parts);\nSET NOOUTPUT\n";
    ClearMessages();
    try {
        ZEKB_Engine::Execute_buffer(ZEST_String(script.c_str()));
    } catch (const ZEEX_Exception& e) {
        FAIL() << e.Status() << " " << (ZEMM_Message::Count() > 0 ? PendingText(0) : "");
    }
    EXPECT_EQ(Rows(id), rows);
    EXPECT_EQ(ReadFile(out), "2");

    // An import: refused when it loads the package, nothing touched.
    Sql("DELETE FROM ZE_SQL_EXPRESSION");
    const std::string file = m_dir + "/hostile.kr";
    {
        std::ofstream out(file);
        out << "add_package ('sql', 'zeglue');\nenable_package ('*');\nsql::analyze (" << id << ");\n";
    }
    ClearMessages();
    long status = 0;
    try {
        ZEUR_User_rule rule;
        rule.Owner_id(m_schema.session);
        rule.Import(ZEST_String(file.c_str()));
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    EXPECT_EQ(status, 8122);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL_EXPRESSION"), 0);
    EXPECT_EQ(ZEKB_Engine::Restricted(), 0);
}

namespace {

// The statements of a corpus file (model/statement/tests/data): REM lines
// left out; a block ends at a line that begins with END.
std::vector<std::string> Corpus(const std::string& file)
{
    const std::filesystem::path model = std::filesystem::path(ZE_TEST_DATA).parent_path().parent_path().parent_path();
    std::ifstream in(model / "statement" / "tests" / "data" / file);
    std::vector<std::string> out;
    std::string line;
    std::string current;
    bool block = false;
    while (std::getline(in, line)) {
        if (line.rfind("REM", 0) == 0 || (current.empty() && line.empty()))
            continue;
        if (current.empty())
            block = line == "DECLARE" || line.rfind("BEGIN", 0) == 0;
        current += line + "\n";
        if (!line.empty() && line.back() == ';' && (!block || line.rfind("END", 0) == 0)) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

}  // namespace

// Every statement of the corpus analyses against the fixture with SCOTT's
// tables added, parsed as a statement and as a request's text alike (the
// same rows), unless it names what the schemas lack: then 7073 naming it.
TEST_F(AnalysisTest, TheCorpusAnalysesFromEitherGoal)
{
    m_schema.ids["SCOTT"] = WorkloadSchema::Row(m_schema.database, ZE_K_OBJ_LSCHEMA, "SCOTT");
    m_schema.Table("SCOTT", "EMP",
                   {{"EMPNO", 14},
                    {"ENAME", 14},
                    {"JOB", 5},
                    {"MGR", 6},
                    {"HIREDATE", 13},
                    {"SAL", 12},
                    {"COMM", 4},
                    {"DEPTNO", 3}},
                   14);
    m_schema.Table("SCOTT", "DEPT", {{"DEPTNO", 4}, {"DNAME", 4}, {"LOC", 4}}, 4);
    m_schema.Table("SCOTT", "BONUS", {{"ENAME", 1}, {"JOB", 1}, {"SAL", 1}, {"COMM", 1}}, 1);
    m_schema.Table("SCOTT", "SALGRADE", {{"GRADE", 5}, {"LOSAL", 5}, {"HISAL", 5}}, 5);
    m_schema.Table("SCOTT", "DUAL", {{"DUMMY", 1}}, 1);
    m_schema.Table("SCOTT", "LOG", {{"N", 1}}, 1);
    // The statements that name what no schema holds, by their beginning:
    // the missing name as the message gives it.
    const std::map<std::string, std::string> missing = {
        {"SELECT OWNER, TABLE_NAME", "ALL_TABLES"},
        {"SELECT COUNT(*) FROM DBA_SEGMENTS", "DBA_SEGMENTS"},
        {"SELECT I.INDEX_NAME", "ALL_INDEXES"},
        {"SELECT \"select\"", "lower_table"},
        {"SELECT X FROM T@REMOTE", "X"},  // the link is not followed: T is APP.T
        {"SELECT A.B.C", "B.C"},
        {"SELECT G.A, J.VALUE", "JSON_EACH"},
        {"SELECT CASE JOB", "A"},
        {"DECLARE", "LIMIT"},  // a block's constant reads as a column
    };
    std::vector<std::string> texts;
    for (const char* file : {"queries.sql", "gxsql.sql"})
        for (const std::string& text : Corpus(file))
            texts.push_back(text);
    // The request texts of the KWF corpus.
    texts.emplace_back("SELECT A FROM T WHERE B = :B;");
    texts.emplace_back("UPDATE T SET A = 1;");
    ASSERT_GT(texts.size(), 40u);
    int analysed = 0;
    for (const std::string& text : texts) {
        std::string refused;
        for (const auto& [start, name] : missing)
            if (text.starts_with(start))
                refused = name;
        std::vector<std::string> rows;
        for (const char* goal : {"goal", "kwf_req_goal"}) {
            ZESM_Sql sql;
            sql.Tune(m_schema.session);
            sql.Statement(ZEST_String(text.c_str()));
            sql.Insert();
            ClearMessages();
            try {
                sql.Parse(ZEST_String(goal));
                sql.Analyze();
                EXPECT_EQ(refused, "") << goal << ": analysed " << text;
                rows.push_back(Rows(sql.Id()));
            } catch (const ZEEX_Exception& e) {
                const std::string message = ZEMM_Message::Count() > 0 ? PendingText(0) : "";
                EXPECT_TRUE(e.Status() == 7073 && !refused.empty() &&
                            message.find("'" + refused + "'") != std::string::npos)
                    << goal << ": " << e.Status() << " " << message << "\n"
                    << text;
            }
        }
        if (rows.size() == 2) {
            EXPECT_EQ(rows[0], rows[1]) << text;
            ++analysed;
        }
    }
    EXPECT_EQ(analysed + static_cast<int>(missing.size()), static_cast<int>(texts.size()));
}

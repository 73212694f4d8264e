// The analysis rows of a statement (zesm_records.h): the members that store
// one row each (a column row first raises its context's count) and the
// readers of one row by its row id. The statements are kept prepared on
// the repository connection: an analysis stores many rows.
#include "zesm_records.h"

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zesm_analysis_access.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup_cache.h"
#include "zesm_sql.h"

namespace {

// The context count is taken from the ZE_SQL_CONTEXT rows present at that moment, so an
// expression's contexts have to be stored before the expression itself. Three contexts stored
// first give 3; none give 0, since COUNT(*) without a GROUP BY still returns one row. Three binds
// serve five placeholders, :1 and :2 standing twice.
const ZEDB_Statement kExpression("INSERT INTO ZE_SQL_EXPRESSION (ZE_SQL_ID,ZE_EXPRESSION,ZE_VERB, ZE_CONTEXT_COUNT) "
                                 "SELECT :1,:2,:3, COUNT(*) FROM ZE_SQL_CONTEXT WHERE ZE_SQL_ID = :1 AND "
                                 "ZE_EXPRESSION = :2");
// The five counts go in as the caller's record holds them, and each column row stored later adds
// one to its own. A record that already says 2 for its WHERE columns ends at 4 after two of them
// are stored.
const ZEDB_Statement kContext("INSERT INTO ZE_SQL_CONTEXT (ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,ZE_WHERE_COUNT,"
                              "ZE_SELECT_COUNT,ZE_UPDATE_COUNT,ZE_GROUP_BY_COUNT,ZE_ORDER_BY_COUNT) VALUES "
                              "(:1,:2,:3,:4,:5,:6,:7,:8,:9)");
const ZEDB_Statement kSelectColumn("INSERT INTO ZE_SQL_SELECT_COLUMN (ZE_SQL_ID, ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,"
                                   "ZE_COLUMN,ZE_AGG_FLAG) VALUES (:1,:2,:3,:4,:5,:6)");
const ZEDB_Statement kUpdateColumn("INSERT INTO ZE_SQL_UPDATE_COLUMN (ZE_SQL_ID, ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,"
                                   "ZE_COLUMN,ZE_POSITION,ZE_FLAGS) VALUES (:1,:2,:3,:4,:5,:6,:7)");
const ZEDB_Statement kGroupByColumn("INSERT INTO ZE_SQL_GROUP_BY_COLUMN (ZE_SQL_ID, ZE_EXPRESSION,ZE_CONTEXT,"
                                    "ZE_TABLE,ZE_COLUMN,ZE_POSITION) VALUES (:1,:2,:3,:4,:5,:6)");
const ZEDB_Statement kOrderByColumn("INSERT INTO ZE_SQL_ORDER_BY_COLUMN (ZE_SQL_ID, ZE_EXPRESSION,ZE_CONTEXT,"
                                    "ZE_TABLE,ZE_COLUMN,ZE_POSITION,ZE_DESCENDING,ZE_AGGREGATE) VALUES "
                                    "(:1,:2,:3,:4,:5,:6,:7,:8)");
// The binds follow this column order, in which the position comes after the cardinality.
// kReadWhereColumn lists the position before the table, so the two orders cannot be swapped for
// each other.
const ZEDB_Statement kWhereColumn("INSERT INTO ZE_SQL_WHERE_COLUMN (ZE_SQL_ID, ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,"
                                  "ZE_COLUMN, ZE_CARDINALITY,ZE_POSITION,ZE_OPERATOR,ZE_RETR_MODE,ZE_CARTESIAN,"
                                  "ZE_DUPLICATE_COUNT,ZE_RHS_CONTEXT,ZE_RHS_TABLE,ZE_RHS_COLUMN,ZE_FLAGS,"
                                  "ZE_RHS_FLAGS)VALUES (:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14,:15,:16)");
// The 27 values are five leading ones, ten pairs of schema and name (:6 to :25), then the name
// count and the position.
const ZEDB_Statement kHint("INSERT INTO ZE_SQL_HINT (ZE_SQL_ID, ZE_EXPRESSION,ZE_TYPE,ZE_PARAM1,ZE_PARAM2,ZE_SCHEMA1, "
                           "ZE_NAME1, ZE_SCHEMA2, ZE_NAME2, ZE_SCHEMA3, ZE_NAME3, ZE_SCHEMA4, ZE_NAME4, ZE_SCHEMA5, "
                           "ZE_NAME5, ZE_SCHEMA6, ZE_NAME6, ZE_SCHEMA7, ZE_NAME7, ZE_SCHEMA8, ZE_NAME8, ZE_SCHEMA9, "
                           "ZE_NAME9, ZE_SCHEMA10, ZE_NAME10, ZE_NAME_COUNT,ZE_POSITION) VALUES (:1,:2,:3,:4,:5,:6,"
                           ":7,:8,:9,:10,:11,:12,:13,:14,:15,:16,:17,:18,:19,:20,:21,:22,:23,:24,:25,:26,:27)");

// The count updates of the context a column row belongs to.
const ZEDB_Statement kWhereCount("UPDATE ZE_SQL_CONTEXT SET ZE_WHERE_COUNT = ZE_WHERE_COUNT + 1 WHERE ZE_SQL_ID = :1 "
                                 "AND ZE_EXPRESSION = :2 AND ZE_CONTEXT = :3");
// The addition is made in the database on the stored value, so the caller needs no context record
// at hand, and one it does hold keeps its old count. The context row must already exist, as an
// UPDATE that matches no row raises nothing.
const ZEDB_Statement kSelectCount("UPDATE ZE_SQL_CONTEXT SET ZE_SELECT_COUNT = ZE_SELECT_COUNT + 1 WHERE ZE_SQL_ID = "
                                  ":1 AND ZE_EXPRESSION = :2 AND ZE_CONTEXT = :3");
const ZEDB_Statement kUpdateCount("UPDATE ZE_SQL_CONTEXT SET ZE_UPDATE_COUNT = ZE_UPDATE_COUNT + 1 WHERE ZE_SQL_ID = "
                                  ":1 AND ZE_EXPRESSION = :2 AND ZE_CONTEXT = :3");
const ZEDB_Statement kGroupByCount("UPDATE ZE_SQL_CONTEXT SET ZE_GROUP_BY_COUNT = ZE_GROUP_BY_COUNT + 1 WHERE "
                                   "ZE_SQL_ID = :1 AND ZE_EXPRESSION = :2 AND ZE_CONTEXT = :3");
const ZEDB_Statement kOrderByCount("UPDATE ZE_SQL_CONTEXT SET ZE_ORDER_BY_COUNT = ZE_ORDER_BY_COUNT + 1 WHERE "
                                   "ZE_SQL_ID = :1 AND ZE_EXPRESSION = :2 AND ZE_CONTEXT = :3");

// The readers.
const ZEDB_Statement kReadExpression("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT_COUNT,ZE_VERB FROM ZE_SQL_EXPRESSION "
                                     "WHERE ROWID = :1");
// The results are filled by place: this select list and the element list in zesm_select_context
// have to change together.
const ZEDB_Statement kReadContext("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,ZE_WHERE_COUNT,ZE_SELECT_COUNT,"
                                  "ZE_UPDATE_COUNT,ZE_GROUP_BY_COUNT,ZE_ORDER_BY_COUNT FROM ZE_SQL_CONTEXT WHERE "
                                  "ROWID = :1");
const ZEDB_Statement kReadUpdateColumn("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_POSITION,ZE_TABLE,ZE_COLUMN,"
                                       "ZE_FLAGS FROM ZE_SQL_UPDATE_COLUMN WHERE ROWID = :1");
const ZEDB_Statement kReadSelectColumn("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_TABLE,ZE_COLUMN,ZE_AGG_FLAG FROM "
                                       "ZE_SQL_SELECT_COLUMN WHERE ROWID = :1");
const ZEDB_Statement kReadOrderByColumn("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_POSITION,ZE_TABLE,ZE_COLUMN,"
                                        "ZE_DESCENDING,ZE_AGGREGATE FROM ZE_SQL_ORDER_BY_COLUMN WHERE ROWID = :1");
const ZEDB_Statement kReadGroupByColumn("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_POSITION,ZE_TABLE,ZE_COLUMN FROM "
                                        "ZE_SQL_GROUP_BY_COLUMN WHERE ROWID = :1");
const ZEDB_Statement kReadWhereColumn("SELECT ZE_SQL_ID,ZE_EXPRESSION,ZE_CONTEXT,ZE_POSITION,ZE_TABLE,ZE_COLUMN,"
                                      "ZE_CARDINALITY,ZE_OPERATOR,ZE_RETR_MODE,ZE_CARTESIAN,ZE_DUPLICATE_COUNT,"
                                      "ZE_RHS_CONTEXT,ZE_RHS_TABLE,ZE_RHS_COLUMN,ZE_FLAGS,ZE_RHS_FLAGS FROM "
                                      "ZE_SQL_WHERE_COLUMN WHERE ROWID = :1");
// Each schema stands directly before its name, the same alternation that zesm_select_hint spells
// out in its result list.
const ZEDB_Statement kReadHint("SELECT ZE_SQL_ID, ZE_EXPRESSION,ZE_TYPE,ZE_PARAM1,ZE_PARAM2,ZE_SCHEMA1, ZE_NAME1, "
                               "ZE_SCHEMA2, ZE_NAME2,ZE_SCHEMA3, ZE_NAME3, ZE_SCHEMA4, ZE_NAME4,ZE_SCHEMA5, ZE_NAME5, "
                               "ZE_SCHEMA6, ZE_NAME6,ZE_SCHEMA7, ZE_NAME7, ZE_SCHEMA8, ZE_NAME8,ZE_SCHEMA9, ZE_NAME9, "
                               "ZE_SCHEMA10, ZE_NAME10,ZE_NAME_COUNT,ZE_POSITION FROM ZE_SQL_HINT WHERE ROWID = :1");

// Stores one row: raises the count of its context first when count is set.
void Store(const ZEDB_Statement* count, const ZEDB_Statement& insert, ZEDB_Values& binds)
{
    // One transaction holds both statements, so that a context's count and its column rows stay in
    // step. An exception from either one leaves before the Commit.
    ZEDB_ReadWriteRepositoryTxn txn;
    if (count != nullptr) {
        // The count updates take the statement id, the expression and the context as :1 to :3.
        // They are taken from the front of the insert's own binds, so an insert that passes a
        // count must list these three first, in this order.
        const ZELI_ListEntry* e = binds.List().Head();
        ZEDB_Values context{e->Element(), e->Next()->Element(), e->Next()->Next()->Element()};
        txn.ExecuteSql(*count, context);
    }
    // Nothing here looks for a row already stored: storing the same column twice raises the count
    // twice if the table accepts the second row.
    txn.ExecuteSql(insert, binds);
    txn.Commit();
}

// Reads the row of row_id into results; no row: 7053 naming the kind (a
// select that finds no row leaves the results as they were).
void Read(const ZEDB_Statement& statement, ZEVA_RowId& row_id, std::initializer_list<ZEEL_Element*> results,
          const char* kind, bool commit)
{
    // The caller sets row_id beforehand; it is the only bind, and the fields in results are
    // overwritten by the select.
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&row_id};
    ZEDB_Values read(results);
    if (txn.Select(statement, binds, read) != ZEDB_K_ROW)
        zesm_signal_not_found(ZEST_String(kind));
    // Only the hint reader asks for the commit; the other readers let the transaction end with its
    // scope.
    if (commit)
        txn.Commit();
}

}  // namespace

// The record's context_count is not bound. The stored count comes from the statement itself, and
// the record does not learn it until zesm_select_expression reads the row back.
void ZESM_Sql::Insert_expression(zesm_expression_t& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.verb};
    Store(nullptr, kExpression, binds);
}

// No count is raised, because this row is the one that carries the counts.
void ZESM_Sql::Insert_context(zesm_context_t& r)
{
    ZEDB_Values binds{&r.sql_id,       &r.expression,   &r.context,        &r.table,         &r.where_count,
                      &r.select_count, &r.update_count, &r.group_by_count, &r.order_by_count};
    Store(nullptr, kContext, binds);
}

void ZESM_Sql::Insert_select_column(zesm_select_s& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.context, &r.table, &r.column, &r.agg_flag};
    Store(&kSelectCount, kSelectColumn, binds);
}

void ZESM_Sql::Insert_update_column(zesm_update_t& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.context, &r.table, &r.column, &r.position, &r.flags};
    Store(&kUpdateCount, kUpdateColumn, binds);
}

void ZESM_Sql::Insert_where_column(zesm_where_t& r)
{
    // A column of -1 distinct values has as many as its table has rows.
    if (r.column.Int() > 0)
        r.cardinality.Set(zesm_lookup::Where_cardinality(r.column.Int()));
    // The looked-up cardinality has replaced the one in the caller's record by now, so the record
    // and the row agree. A column id of 0 or below skips the lookup and stores the cardinality the
    // caller set.
    ZEDB_Values binds{&r.sql_id,    &r.expression, &r.context,   &r.table,     &r.column,          &r.cardinality,
                      &r.position,  &r.operator_,  &r.retr_mode, &r.cartesian, &r.duplicate_count, &r.rhs_context,
                      &r.rhs_table, &r.rhs_column, &r.flags,     &r.rhs_flags};
    Store(&kWhereCount, kWhereColumn, binds);
}

void ZESM_Sql::Insert_group_by_column(zesm_group_by_t& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.context, &r.table, &r.column, &r.position};
    Store(&kGroupByCount, kGroupByColumn, binds);
}

void ZESM_Sql::Insert_order_by_column(zesm_order_by_t& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.context,    &r.table,
                      &r.column, &r.position,   &r.descending, &r.aggregate};
    Store(&kOrderByCount, kOrderByColumn, binds);
}

// A hint belongs to an expression and not to a context, so there is no count to raise.
void ZESM_Sql::Insert_hint(zesm_hint_t& r)
{
    ZEDB_Values binds{&r.sql_id, &r.expression, &r.type, &r.param1, &r.param2};
    // Every slot is bound, used or not, because the statement has a fixed number of placeholders.
    // Slot 0 fills :6 and :7, slot 9 fills :24 and :25, which leaves :26 and :27 for the two binds
    // after the loop. Another value of ZESM_HINT_NAMES needs both hint statements and the reader's
    // list changed too.
    for (int i = 0; i < ZESM_HINT_NAMES; ++i) {
        binds.Add(&r.schema[i]);
        binds.Add(&r.name[i]);
    }
    binds.Add(&r.name_count);
    binds.Add(&r.position);
    Store(nullptr, kHint, binds);
}

void zesm_select_expression(zesm_expression_t& r)
{
    Read(kReadExpression, r.row_id, {&r.sql_id, &r.expression, &r.context_count, &r.verb}, "expression", false);
}

void zesm_select_context(zesm_context_t& r)
{
    Read(kReadContext, r.row_id,
         {&r.sql_id, &r.expression, &r.context, &r.table, &r.where_count, &r.select_count, &r.update_count,
          &r.group_by_count, &r.order_by_count},
         "context", false);
}

void zesm_select_update_column(zesm_update_t& r)
{
    // The position is third from the end of the key here but sixth in Insert_update_column; the
    // list follows kReadUpdateColumn, not the insert.
    Read(kReadUpdateColumn, r.row_id,
         {&r.sql_id, &r.expression, &r.context, &r.position, &r.table, &r.column, &r.flags}, "update column", false);
}

void zesm_select_select_column(zesm_select_s& r)
{
    Read(kReadSelectColumn, r.row_id, {&r.sql_id, &r.expression, &r.context, &r.table, &r.column, &r.agg_flag},
         "select column", false);
}

void zesm_select_order_by_column(zesm_order_by_t& r)
{
    Read(kReadOrderByColumn, r.row_id,
         {&r.sql_id, &r.expression, &r.context, &r.position, &r.table, &r.column, &r.descending, &r.aggregate},
         "order by column", false);
}

void zesm_select_group_by_column(zesm_group_by_t& r)
{
    Read(kReadGroupByColumn, r.row_id, {&r.sql_id, &r.expression, &r.context, &r.position, &r.table, &r.column},
         "group by column", false);
}

void zesm_select_where_column(zesm_where_t& r)
{
    Read(kReadWhereColumn, r.row_id,
         {&r.sql_id, &r.expression, &r.context, &r.position, &r.table, &r.column, &r.cardinality, &r.operator_,
          &r.retr_mode, &r.cartesian, &r.duplicate_count, &r.rhs_context, &r.rhs_table, &r.rhs_column, &r.flags,
          &r.rhs_flags},
         "where column", false);
}

void zesm_select_hint(zesm_hint_t& r)
{
    // The ten pairs are written out because the results are an initializer list, which a loop
    // cannot extend.
    Read(kReadHint, r.row_id,
         {&r.sql_id,    &r.expression, &r.type,      &r.param1,    &r.param2,     &r.schema[0], &r.name[0],
          &r.schema[1], &r.name[1],    &r.schema[2], &r.name[2],   &r.schema[3],  &r.name[3],   &r.schema[4],
          &r.name[4],   &r.schema[5],  &r.name[5],   &r.schema[6], &r.name[6],    &r.schema[7], &r.name[7],
          &r.schema[8], &r.name[8],    &r.schema[9], &r.name[9],   &r.name_count, &r.position},
         "hint", true);
    // An empty owner or slot is stored as NULL, which reads as the missing
    // text: it is empty again.
    for (int i = 0; i < ZESM_HINT_NAMES; ++i) {
        // All slots are checked, not just the first name_count, since the unused ones were stored
        // as well.
        if (r.schema[i].IsMissing())
            r.schema[i].Copy(ZEST_String());
        if (r.name[i].IsMissing())
            r.name[i].Copy(ZEST_String());
    }
}

// Appends the names found under node to those the hint already has, starting at its name_count, so
// several calls can fill one hint. A null node changes nothing. The walk keeps its own stack, so a
// deep tree does not deepen the call stack.
void zesm_collect_hint_names(zesm_hint_t& hint, zepr_tree* node)
{
    std::vector<zepr_tree*> stack;
    if (node != nullptr)
        stack.push_back(node);
    while (!stack.empty()) {
        zepr_tree* n = stack.back();
        stack.pop_back();
        // This test comes before any use of count, which in a leaf tells the kind of leaf and not
        // a number of children.
        if (n->IsLeaf())
            continue;
        if (n->opcode != ZESM_OP_HINT_NAME) {
            // Children are pushed last to first so that they are popped in written order: A, B, C
            // go on as C, B, A and A comes off first. The order decides which names get the slots.
            for (unsigned i = n->count; i > 0; --i)
                stack.push_back(n->Child(i - 1));
            continue;
        }
        // A hint keeps its first ten names.
        const int32_t slot = hint.name_count.Int();
        // The tenth name takes slot 9 and sets the count to 10; an eleventh finds slot 10 and is
        // dropped, as are those after it, while the walk runs on to its end.
        if (slot >= ZESM_HINT_NAMES)
            continue;
        ZEST_String owner;
        ZEST_String name;
        // APP.ORDERS has two children and gives owner APP and name ORDERS; ORDERS alone gives an
        // empty owner. A node without children still takes a slot, with both texts empty.
        if (n->count >= 2) {
            ZEPR_TreeOps::Get_leaf(n->Child(0), owner);
            ZEPR_TreeOps::Get_leaf(n->Child(1), name);
        } else if (n->count == 1) {
            ZEPR_TreeOps::Get_leaf(n->Child(0), name);
        }
        // An empty owner is copied too, so that nothing from an earlier use of the slot remains.
        hint.schema[slot].Copy(owner);
        hint.name[slot].Copy(name);
        // The count is both the number of filled slots and the index of the next free one, so it
        // moves on only after the slot is written.
        hint.name_count.Set(slot + 1);
    }
}

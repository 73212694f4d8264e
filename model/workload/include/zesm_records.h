// The analysis records of a statement: one record per row of the eight
// analysis tables (ZE_SQL_EXPRESSION, ZE_SQL_CONTEXT, ZE_SQL_SELECT_COLUMN,
// ZE_SQL_UPDATE_COLUMN, ZE_SQL_WHERE_COLUMN, ZE_SQL_GROUP_BY_COLUMN,
// ZE_SQL_ORDER_BY_COLUMN, ZE_SQL_HINT) that ZESM_Sql::Analyze stores, and
// the readers through which the rule package library reads one row back by
// its row id. A new record holds 0, "" and an empty row id everywhere.
#pragma once

#include "zeel_element.h"
#include "zeva_float.h"
#include "zeva_int.h"
#include "zeva_rowid.h"
#include "zepr_tree.h"
#include "zest_string.h"

// A statement part: a query block (verb 1), INSERT (2), DELETE (3)
// or UPDATE (4); context_count the context rows of the part when it was
// stored.
struct zesm_expression_t {
    ZEVA_Int sql_id{0}, expression{0}, context_count{0}, verb{0};
    ZEVA_RowId row_id;
};

// A table occurrence (a table, never a view) with the number of column rows
// of each kind stored for it.
struct zesm_context_t {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0};
    ZEVA_Int where_count{0}, select_count{0}, update_count{0}, group_by_count{0}, order_by_count{0};
    ZEVA_RowId row_id;
};

// A selected column (column -1: ROWID); agg_flag 1 when an occurrence lies
// in a function's or an aggregate's arguments. An element, so that the walk
// collects a select list's columns before it stores them.
struct zesm_select_s : public ZEEL_Element {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0}, column{0}, agg_flag{0};
    ZEVA_RowId row_id;

    ZEEL_Element* Clone() const override { return new zesm_select_s(*this); }
};

// A column of an UPDATE's SET list: position from 1, flags 1 for the first.
struct zesm_update_t {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0}, column{0}, position{0}, flags{0};
    ZEVA_RowId row_id;
};

// A column of a WHERE or HAVING clause: its cardinality, position from 1,
// comparison operator and retrieval mode, the number of values of an IN
// list that compares it (cartesian, ZE_CARTESIAN; 0 for any other
// comparison), the occurrences of the same column in the clause, and for a
// join the other column and its flags. Flags: 0x1 in a function, 0x2
// descending, 0x4 in an expression, 0x8 the left column of a join, 0x10 its
// table occurrence kept from an index by a FULL or NO_INDEX hint.
struct zesm_where_t {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0}, column{0};
    ZEVAFloat cardinality{0.0};
    ZEVA_Int position{0}, operator_{0}, retr_mode{0}, cartesian{0}, duplicate_count{0};
    ZEVA_Int rhs_context{0}, rhs_table{0}, rhs_column{0}, flags{0}, rhs_flags{0};
    ZEVA_RowId row_id;
};

// A column of a GROUP BY clause, position from 1.
struct zesm_group_by_t {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0}, column{0}, position{0};
    ZEVA_RowId row_id;
};

// A column of an ORDER BY clause, position from 0; descending 2 or 0,
// aggregate 1 when it lies in a function's or an aggregate's arguments.
struct zesm_order_by_t {
    ZEVA_Int sql_id{0}, expression{0}, context{0}, table{0}, column{0}, position{0}, descending{0};
    ZEVA_RowId row_id;
    ZEVA_Int aggregate{0};
};

// Slots of names in one hint.
constexpr int ZESM_HINT_NAMES = 10;

// One element of an optimizer hint comment: its type (1-22, 0 for a word
// that is no hint), position from 1, up to ten names (owner and name, the
// owner empty when not given) and, for PARALLEL, two parameters (-1 for
// DEFAULT).
struct zesm_hint_t {
    ZEVA_Int sql_id{0}, expression{0}, type{0}, position{0}, name_count{0};
    ZEST_String schema[ZESM_HINT_NAMES];
    ZEST_String name[ZESM_HINT_NAMES];
    ZEVA_Int param1{0}, param2{0};
    ZEVA_RowId row_id;
};

// The readers: each reads the one row whose row id the caller set in
// row_id (read-only) into the record's other stored members. No row:
// message 7053 naming the kind ("expression", "context", "update column",
// "select column", "order by column", "group by column", "where column",
// "hint"), ZEEX_Error 7053, the record unchanged. A hint's empty owner
// or name slot (stored as NULL) reads as empty.
void zesm_select_expression(zesm_expression_t& record);
void zesm_select_context(zesm_context_t& record);
void zesm_select_update_column(zesm_update_t& record);
void zesm_select_select_column(zesm_select_s& record);
void zesm_select_order_by_column(zesm_order_by_t& record);
void zesm_select_group_by_column(zesm_group_by_t& record);
void zesm_select_where_column(zesm_where_t& record);
void zesm_select_hint(zesm_hint_t& record);

// Fills the next free name slots of hint from a hint's parse tree, depth
// first: each hint_name node (ZESM_OP_HINT_NAME) gives one pair, the owner
// empty with one leaf, the first leaf with two. A hint keeps its first ten
// names; the others are dropped.
void zesm_collect_hint_names(zesm_hint_t& hint, zepr_tree* node);

// The analysis's own access to the statement's private steps, and the state
// of one semantic analysis (zesm_validation) and of one walk of the
// analysis tree (zesm_walk). For the sources of this folder and their
// tests only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zecn_column.h"
#include "zeli_list.h"
#include "zesm_analysis.h"
#include "zesm_lookup.h"
#include "zesm_parser.h"
#include "zesm_sql.h"

// The state of one ZESM_Sql::Validate: what the walk over the parse tree has
// found so far. Created and destroyed by the call.
struct zesm_validation {
    // The resolved table references, in lookup order.
    std::vector<ZESM_Table> tables;
    // The column references of the open scope, those a closed scope left
    // unresolved, and those of an ORDER BY set aside until their query is
    // complete.
    std::vector<ZESM_Column> columns;
    std::vector<ZESM_Column> deferred;
    std::vector<ZESM_Column> held;
    std::vector<ZESM_Param> params;
    // A view query's current top-level select list: owned ZECN_Column
    // entries.
    ZELI_List view_columns{ZELI_CLONE};
    ZESM_Table table;
    ZESM_Column column;
    // The last name read from a leaf or pseudo-column.
    ZEST_String name;
    // Statement parts: the last number given out, and the current one.
    uint32_t expressions = 0;
    uint32_t expression = 0;
    long aliases = 0;
    long select_depth = 0;
    zepr_tree* view_item = nullptr;
    ZECN_Column* view_column = nullptr;
    // The lookups of this analysis are kept (or those of the caller's
    // scope used).
    ZESM_LookupScope scope;
};

// Slots of the walk's occurrence stack, predicate table and negation
// scopes; slot 0 of each is never used, so 1,023 entries fit.
constexpr int ZESM_WALK_SLOTS = 1024;

// One entry of the predicate table: the comparison's operator code and
// retrieval mode.
struct zesm_predicate {
    int32_t op = 0;
    int32_t mode = 0;
};

// The state of one walk of an analysis tree, zeroed before it starts.
struct zesm_walk {
    std::array<zesm_node_s*, ZESM_WALK_SLOTS> stack{};
    int top = 0;
    std::array<zesm_predicate, ZESM_WALK_SLOTS> predicates{};
    int predicate = 0;
    std::array<uint8_t, ZESM_WALK_SLOTS> negations{};
    int scope = 0;
    // The table occurrences a FULL or NO_INDEX hint keeps from an index:
    // the names the hints give (an alias or a table name, edited) with
    // their statement part, the alias of the FROM item being walked, and
    // the contexts of the occurrences those names matched.
    std::vector<std::pair<int32_t, std::string>> hinted_names;
    std::string alias;
    std::vector<int32_t> hinted_contexts;
};

struct ZESM_AnalysisAccess {
    static zesm_validation& Validation(ZESM_Sql& sql) { return *sql.m_validation; }
    static zesm_walk& Walk(ZESM_Sql& sql) { return *sql.m_walk; }
    static void Interpret(ZESM_Sql& sql, zepr_tree* node) { sql.Interpret(node); }
    static void Interpret(ZESM_Sql& sql, zesm_node_s* node) { sql.Interpret(node); }
    static void Lookup_table(ZESM_Sql& sql) { sql.Lookup_table(); }
    static void Lookup_column(ZESM_Sql& sql, ZESM_Column* column, long mode) { sql.Lookup_column(column, mode); }
    static void Validate_list(ZESM_Sql& sql, long mark) { sql.Validate_list(mark); }
    static void Load_default_table(ZESM_Sql& sql) { sql.Load_default_table(); }
    static long Degree(ZESM_Sql& sql, zepr_tree* node) { return sql.Degree(node); }
    static void Insert(ZESM_Sql& sql, zesm_expression_t& r) { sql.Insert_expression(r); }
    static void Insert(ZESM_Sql& sql, zesm_context_t& r) { sql.Insert_context(r); }
    static void Insert(ZESM_Sql& sql, zesm_select_s& r) { sql.Insert_select_column(r); }
    static void Insert(ZESM_Sql& sql, zesm_update_t& r) { sql.Insert_update_column(r); }
    static void Insert(ZESM_Sql& sql, zesm_where_t& r) { sql.Insert_where_column(r); }
    static void Insert(ZESM_Sql& sql, zesm_group_by_t& r) { sql.Insert_group_by_column(r); }
    static void Insert(ZESM_Sql& sql, zesm_order_by_t& r) { sql.Insert_order_by_column(r); }
    static void Insert(ZESM_Sql& sql, zesm_hint_t& r) { sql.Insert_hint(r); }
    // Runs the walk of Analyze over root (an analysis tree made by the
    // caller) with a fresh walk state, without the rest of Analyze.
    static void Run_walk(ZESM_Sql& sql, zesm_node_s* root);
};

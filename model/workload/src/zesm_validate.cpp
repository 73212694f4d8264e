// The semantic analysis of a statement (ZESM_Sql::Validate): one walk over
// the parse tree that numbers its nodes and statement parts, looks every
// table up in the schemas of the session's databases, collects the column
// references of each scope and binds them to the table occurrences of
// their own statement part first, then to the others, and writes what it
// found into the tree (zesm_sql.h). The walk's state belongs to the call
// (zesm_validation); the repository lookups go through the lookup cache.
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zeob_hierarchy.h"
#include "zeob_types.h"
#include "zesm_analysis.h"
#include "zesm_analysis_access.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup_cache.h"
#include "zepr_tree.h"
#include "zesm_msgids.h"
#include "zesm_names.h"
#include "zesm_parser.h"
#include "zest_utf8.h"
#include "zetb_table.h"
#include "zeut_utility.h"

namespace {

using Access = ZESM_AnalysisAccess;

// Limits of the names the repository holds, in characters.
constexpr unsigned long kTableNameLimit = 30;
constexpr unsigned long kOwnerNameLimit = 70;
constexpr unsigned long kColumnNameLimit = 70;
// Nodes a statement may have: tag words and statement parts are 16 bits.
constexpr long kMaxNodes = 65535;

bool Is_pseudo_column(const ZEST_String& name)
{
    for (const char* word : {"CURRVAL", "NEXTVAL", "LEVEL", "ROWNUM", "ROWLABEL"})
        if (name.View() == word)
            return true;
    return false;
}

ZEST_String Statement_path(const ZESM_Sql& sql)
{
    ZEST_String path;
    return zeut_format_path(path, sql.Type(), sql.Owner_name(), ZEST_String(), ZEST_String(), ZEST_String());
}

// Refuses the unqualified table name of t, which reaches several objects of
// the database from its schemas: 7273 with the name, the statement's path
// and the schemas that own those objects.
[[noreturn]] void Ambiguous(const ZESM_Table& t, long database, const std::vector<zesm_lookup::Reached>& reached,
                            const ZEST_String& statement)
{
    std::string owners;
    for (const zesm_lookup::Reached& r : reached) {
        int32_t type = 0;
        int32_t schema = 0;
        zesm_lookup::Object(r.table, &type, &schema);
        for (const zesm_lookup::Schema& s : zesm_lookup::Schemas(database))
            if (s.id == schema && (", " + owners + ", ").find(", " + s.name + ", ") == std::string::npos)
                owners += (owners.empty() ? "" : ", ") + s.name;
    }
    ZEST_String path;
    zeut_format_path(path, ZE_K_OBJ_TABLE, t.Auth(), t.Name(), ZEST_String(), ZEST_String());
    zeex_signal_throw<ZESM_Error>(ZESM_MSG_NAME_AMBIGUOUS, path, statement, ZEST_String(std::string_view(owners)));
}

// Opens the next statement part: the counter goes up and becomes current.
uint32_t Open_expression(zesm_validation& v)
{
    v.expression = ++v.expressions;
    return v.expression;
}

void Walk_children(ZESM_Sql& sql, zepr_tree* node, unsigned from = 0)
{
    for (unsigned i = from; i < node->count; ++i)
        Access::Interpret(sql, zesm_child(node, i));
}

// A select star ("*" or "T.*") in a view query's select item: the view
// column stands for every column of the FROM list.
void Star(zesm_validation& v)
{
    if (v.view_column != nullptr)
        v.view_column->Base_column_name(ZEST_String("*"));
}

// A column reference (column name, column spec, column or parameter):
// the last name part is the column, the one before it its qualifier; a
// reference that turns out to be a function call (an argument list that
// is not the outer-join marker) is no column, but its arguments are.
void Column_reference(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    if (node->count == 0)
        return;
    zepr_tree* first = zesm_child(node, 0);
    if (!first->IsLeaf() && first->opcode == ZESM_OP_SELECT_STAR) {
        if (node == v.view_item)
            Star(v);
        return;
    }
    v.column.Clear();
    Access::Interpret(sql, first);
    v.column.Name(v.name);
    zepr_tree* supplier = first;
    for (unsigned i = 1; i < node->count; ++i) {
        zepr_tree* child = zesm_child(node, i);
        const int32_t op = child->IsLeaf() ? 0 : child->opcode;
        if (op == ZESM_OP_DISTINCT_ARGUMENT_LIST ||
            (op == ZESM_OP_ARGUMENT_LIST && ZEPR_TreeOps::Find_opcode(child, ZESM_OP_EMPTY_PRIMARY) == nullptr)) {
            Walk_children(sql, node, i);
            return;
        }
        if (op == ZESM_OP_SELECT_STAR) {
            if (node == v.view_item)
                Star(v);
            return;
        }
        v.name.Copy(ZEST_String());
        Access::Interpret(sql, child);
        if (v.name.IsNotEmpty()) {
            v.column.Context(v.column.Name());
            v.column.Name(v.name);
            supplier = child;
        }
    }
    v.column.Expression(v.expression);
    v.column.Node(node);
    v.column.Child(supplier);
    if (node == v.view_item)
        v.column.View(v.view_column);
    v.columns.push_back(v.column);
}

}  // namespace

namespace {

// A node re-marked as a parameter by an earlier analysis: its name is a
// known parameter from now on.
void Parameter(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    for (unsigned i = 0; i < node->count; ++i) {
        v.name.Copy(ZEST_String());
        Access::Interpret(sql, zesm_child(node, i));
        if (i == 0) {
            ZESM_Param param;
            ZEST_String name(v.name);
            param.Name(zesm_edit(name));
            v.params.push_back(param);
        }
    }
}

// DECLARE DATABASE, DECLARE CURSOR, DELETE and UPDATE: a statement part of
// their own whose column references are resolved when it ends.
void Scoped_statement(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    const long mark = static_cast<long>(v.tables.size());
    v.table.Clear();
    node->expression = static_cast<uint16_t>(Open_expression(v));
    const uint32_t own = v.expression;
    Walk_children(sql, node);
    v.expression = own;
    Access::Validate_list(sql, mark);
}

// INSERT: its table first, then the columns and values. A query giving
// the rows is a statement part of its own (it is no query expression,
// which would open one), so it may read the target table again and its
// columns bind to its own tables first.
void Insert_statement(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    const long mark = static_cast<long>(v.tables.size());
    v.table.Clear();
    node->expression = static_cast<uint16_t>(Open_expression(v));
    const uint32_t own = v.expression;
    if (node->count > 0) {
        Access::Interpret(sql, zesm_child(node, 0));
        v.table.Expression(v.expression);
        Access::Lookup_table(sql);
        v.table.Valid(0);
    }
    for (unsigned i = 1; i < node->count; ++i) {
        zepr_tree* child = zesm_child(node, i);
        if (!child->IsLeaf() && child->opcode == ZESM_OP_QUERY_SPEC)
            Open_expression(v);
        Access::Interpret(sql, child);
        v.expression = own;
    }
    Access::Validate_list(sql, mark);
}

// A query expression (or the head of a query term): a statement part of its
// own; its ORDER BY is read first and its columns held until the rest is.
void Query_expression(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    const uint32_t remembered = v.expression;
    node->expression = static_cast<uint16_t>(Open_expression(v));
    for (unsigned i = 0; i < node->count; ++i)
        if (!zesm_child(node, i)->IsLeaf() && zesm_child(node, i)->opcode == ZESM_OP_ORDER_BY)
            Access::Interpret(sql, zesm_child(node, i));
    for (unsigned i = 0; i < node->count; ++i)
        if (zesm_child(node, i)->IsLeaf() || zesm_child(node, i)->opcode != ZESM_OP_ORDER_BY)
            Access::Interpret(sql, zesm_child(node, i));
    v.columns.insert(v.columns.end(), v.held.begin(), v.held.end());
    v.held.clear();
    v.expression = remembered;
}

// UNION, INTERSECT and MINUS: each operand a statement part whose columns
// are resolved when it ends, the held ORDER BY columns with the first.
void Set_operation(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    const std::vector<ZESM_Column> kept = v.columns;
    const long mark = static_cast<long>(v.tables.size());
    const uint32_t remembered = v.expression;
    v.columns = std::move(v.held);
    v.held.clear();
    for (unsigned i = 0; i < node->count; ++i) {
        zepr_tree* child = zesm_child(node, i);
        if (!child->IsLeaf() && child->opcode == ZESM_OP_ALL)
            continue;
        Open_expression(v);
        Access::Interpret(sql, child);
        Access::Validate_list(sql, mark);
    }
    v.columns.insert(v.columns.end(), kept.begin(), kept.end());
    v.columns.insert(v.columns.end(), v.held.begin(), v.held.end());
    v.held.clear();
    v.expression = remembered;
}

// A view query's top-level select list: one blank view column per item,
// which the item's column reference (an item that is a plain value
// expression) records.
void Select_list(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    if (sql.Type() != ZE_K_OBJ_VIEW) {
        Walk_children(sql, node);
        return;
    }
    ++v.select_depth;
    if (v.select_depth == 1) {
        v.view_columns.Purge();
        for (unsigned i = 0; i < node->count; ++i) {
            zepr_tree* item = zesm_child(node, i);
            ZECN_Column blank;
            v.view_column = static_cast<ZECN_Column*>(v.view_columns.Append(&blank));
            v.view_item = !item->IsLeaf() && item->opcode == ZESM_OP_VALUE_EXPRESSION && item->count > 0
                ? zesm_child(item, 0)
                : nullptr;
            Access::Interpret(sql, item);
            v.view_item = nullptr;
        }
    } else {
        zepr_tree* saved = v.view_item;
        v.view_item = nullptr;
        Walk_children(sql, node);
        v.view_item = saved;
    }
    --v.select_depth;
}

// The columns of the table the last FROM item added, as view columns.
void Star_columns(zesm_validation& v)
{
    if (v.tables.empty())
        return;
    const ZESM_Table& last = v.tables.back();
    ZETB_CvnTable table;
    table.Table(last.Id() < 0 ? -last.Id() : last.Id());
    table.Mod(ZEOB_K_MOD_DEPENDENTS);
    table.Select(0, 0);
    for (const ZELI_ListEntry* e = table.Columns().Head(); e != nullptr; e = e->Next()) {
        const auto* column = static_cast<const ZECN_Column*>(e->Element());
        ZECN_Column blank;
        auto* view_column = static_cast<ZECN_Column*>(v.view_columns.Append(&blank));
        view_column->Base_table_name(table.Name());
        view_column->Base_column_name(column->Name());
    }
}

// The FROM list: for a view query that selects the star, the view's
// columns are those of its tables, in order.
void From(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    const ZELI_ListEntry* first = v.view_columns.Head();
    const bool star = sql.Type() == ZE_K_OBJ_VIEW && first != nullptr &&
        static_cast<const ZECN_Column*>(first->Element())->Base_column_name().View() == "*";
    if (!star) {
        Walk_children(sql, node);
        return;
    }
    v.view_columns.Purge();
    for (unsigned i = 0; i < node->count; ++i) {
        Access::Interpret(sql, zesm_child(node, i));
        Star_columns(v);
    }
}

// A query block (SELECT ... FROM ...): at the top level of a view query its select
// list's columns are one list of the view's columns.
void Query_block(ZESM_Sql& sql, zepr_tree* node)
{
    zesm_validation& v = Access::Validation(sql);
    Walk_children(sql, node);
    if (sql.Type() != ZE_K_OBJ_VIEW || v.select_depth != 0)
        return;
    sql.View_columns_list().Append(&v.view_columns, ZELI_CLONE);
    sql.View_count(sql.View_count() + 1);
}

const char* Pseudo_column_word(int32_t op)
{
    switch (op) {
    case ZESM_OP_CURRVAL: return "CURRVAL";
    case ZESM_OP_NEXTVAL: return "NEXTVAL";
    case ZESM_OP_LEVEL: return "LEVEL";
    case ZESM_OP_ROWID: return "ROWID";
    case ZESM_OP_ROWNUM: return "ROWNUM";
    case ZESM_OP_ROWLABEL: return "ROWLABEL";
    default: return nullptr;
    }
}

}  // namespace

void ZESM_Sql::Interpret(zepr_tree* node)
{
    zesm_validation& v = *m_validation;
    node->reference = 0;
    node->expression = static_cast<uint16_t>(v.expression);
    if (node->IsLeaf()) {
        if (node->count == ZEPR_LEAF_STRING)
            v.name.Copy(*node->string_value);
        return;
    }
    if (const char* word = Pseudo_column_word(node->opcode)) {
        v.name.Copy(word);
        return;
    }
    switch (node->opcode) {
    case ZESM_OP_NOT_A_COLUMN: Parameter(*this, node); return;
    case ZESM_OP_TABLE_NAME: Get_table_name(node); return;
    case ZESM_OP_COLUMN_REFERENCE:
    case ZESM_OP_COLUMN_OR_PARAMETER: Column_reference(*this, node); return;
    case ZESM_OP_ALIAS:
        if (node->count > 0)
            Interpret(zesm_child(node, 0));
        v.table.Context(v.name);
        return;
    case ZESM_OP_HINT_LIST: return;
    case ZESM_OP_DECLARE_DATABASE:
    case ZESM_OP_DECLARE_CURSOR:
    case ZESM_OP_DELETE:
    case ZESM_OP_UPDATE: Scoped_statement(*this, node); return;
    case ZESM_OP_GXSQL_BLOCK:
        for (unsigned i = 0; i < node->count; ++i) {
            Open_expression(v);
            Interpret(zesm_child(node, i));
        }
        return;
    case ZESM_OP_INSERT: Insert_statement(*this, node); return;
    case ZESM_OP_TABLE_REFERENCE:
        v.table.Clear();
        Walk_children(*this, node);
        v.table.Expression(v.expression);
        Lookup_table();
        v.table.Valid(0);
        return;
    case ZESM_OP_FROM: From(*this, node); return;
    case ZESM_OP_ORDER_BY: {
        std::vector<ZESM_Column> kept = std::move(v.columns);
        v.columns.clear();
        Walk_children(*this, node);
        v.held = std::move(v.columns);
        v.columns = std::move(kept);
        return;
    }
    case ZESM_OP_QUERY_EXPRESSION: Query_expression(*this, node); return;
    case ZESM_OP_UNION:
    case ZESM_OP_INTERSECT:
    case ZESM_OP_MINUS: Set_operation(*this, node); return;
    case ZESM_OP_QUERY_SPEC: Query_block(*this, node); return;
    case ZESM_OP_SELECT_LIST: Select_list(*this, node); return;
    case ZESM_OP_PROCEDURE_DECLARATION:
        node->expression = static_cast<uint16_t>(Open_expression(v));
        Walk_children(*this, node);
        return;
    default: Walk_children(*this, node); return;
    }
}

void ZESM_Sql::Get_table_name(zepr_tree* node)
{
    zesm_validation& v = *m_validation;
    unsigned leaves = 0;
    while (leaves < node->count && zesm_child(node, leaves)->IsLeaf())
        ++leaves;
    if (node->count == 0)
        return;
    Interpret(zesm_child(node, 0));
    v.table.Name(v.name);
    v.table.Node(zesm_child(node, 0));
    if (leaves >= 2) {
        Interpret(zesm_child(node, 1));
        v.table.Auth(v.table.Name());
        v.table.Name(v.name);
        v.table.Node(zesm_child(node, 1));
    }
    v.table.Valid(1);
    v.table.Context_node(node);
}

void ZESM_Sql::Lookup_table()
{
    zesm_validation& v = *m_validation;
    ZESM_Table& t = v.table;
    if (t.Valid() != 1)
        return;
    zesm_edit(t.Name());
    zesm_edit(t.Auth());
    zesm_edit(t.Context());
    t.Id(0);
    t.Name().CheckCharCount(kTableNameLimit);
    t.Auth().CheckCharCount(kOwnerNameLimit);
    if (t.Context().IsEmpty())
        t.Context(ZEST_String(("%" + std::to_string(++v.aliases)).c_str()));

    long database = 0;
    long found = 0;
    for (long db : zesm_lookup::Databases(Tune())) {
        if (t.Auth().IsNotEmpty()) {
            const long schema = zesm_lookup::Schema_id(db, t.Auth());
            if (schema != 0)
                found = zesm_lookup::Table(db, schema, t.Name());
        } else {
            // An unqualified name is what the schema that runs the
            // statement reaches by it. The text does not say which schema
            // that is: the name stands for one object only when every
            // schema reaches the same one; a name that reaches several
            // (two schemas holding a table of the name) is refused rather
            // than read against a guess.
            const std::vector<zesm_lookup::Reached>& reached = zesm_lookup::Reached_tables(db, t.Name());
            if (reached.size() > 1)
                Ambiguous(t, db, reached, Statement_path(*this));
            if (!reached.empty())
                found = reached.front().table;
        }
        if (found != 0) {
            database = db;
            break;
        }
    }
    ZEST_String path;
    zeut_format_path(path, ZE_K_OBJ_TABLE, t.Auth(), t.Name(), ZEST_String(), ZEST_String());
    if (found == 0)
        zesm_log_sql_not_found(path, Statement_path(*this));

    const bool generated = t.Context().View().starts_with("%");
    for (const ZESM_Table& e : v.tables) {
        if (e.Expression() != t.Expression())
            continue;
        const bool duplicate = generated && e.Context().View().starts_with("%")
            ? e.Auth().View() == t.Auth().View() && e.Name().View() == t.Name().View()
            : e.Context().View() == t.Context().View();
        if (duplicate)
            zesm_log_sql_not_found(path, Statement_path(*this));
    }

    long id = found;
    if (zesm_lookup::Facts(database, found).table_type == ZETB_VIEW && View_list() != nullptr) {
        bool listed = false;
        for (const ZELI_ListEntry* e = View_list()->Head(); e != nullptr && !listed; e = e->Next())
            listed = static_cast<long>(*static_cast<const ZEOB_Id*>(e->Element())) == found;
        if (!listed) {
            ZEOB_Id view(found);
            View_list()->Append(&view, ZELI_CLONE);
        }
        id = -found;
    }
    t.Id(id);
    if (t.Node() != nullptr)
        t.Node()->reference = static_cast<uint32_t>(static_cast<int32_t>(id));
    v.tables.push_back(t);
}

void ZESM_Sql::Lookup_column(ZESM_Column* column, long mode)
{
    zesm_validation& v = *m_validation;
    column->Id(0);
    zesm_edit(column->Name());
    zesm_edit(column->Context());
    const bool rowid = column->Name().View() == "ROWID";
    const bool qualified = column->Context().IsNotEmpty();
    zepr_tree* node = column->Node();
    if (!rowid && node->opcode == ZESM_OP_COLUMN_OR_PARAMETER) {
        bool parameter = Is_pseudo_column(column->Name());
        for (const ZESM_Param& p : v.params)
            parameter = parameter || (!qualified && p.Name().View() == column->Name().View());
        if (parameter) {
            node->opcode = ZESM_OP_NOT_A_COLUMN;
            return;
        }
    }
    if (rowid && !qualified) {
        node->opcode = ZESM_OP_COLUMN_REFERENCE;
        column->Id(-1);
        return;
    }
    column->Name().CheckCharCount(kColumnNameLimit);
    // The table occurrences of the reference's own statement part first,
    // then those of the others.
    for (const bool own : {true, false}) {
        for (const ZESM_Table& e : v.tables) {
            if ((e.Expression() == column->Expression()) != own)
                continue;
            const std::string_view context = column->Context().View();
            if (qualified && context != e.Context().View() && context != e.Auth().View() && context != e.Name().View())
                continue;
            if (rowid) {
                column->Id(-1);
                return;
            }
            const long table = e.Id() < 0 ? -e.Id() : e.Id();
            const long id = zesm_lookup::Column(table, column->Name());
            if (id == 0)
                continue;
            node->reference = e.Context_node() != nullptr ? e.Context_node()->tag : 0;
            column->Child()->reference = static_cast<uint32_t>(id);
            column->Id(id);
            node->opcode = e.Id() > 0 ? ZESM_OP_COLUMN_REFERENCE : ZESM_OP_VIEW_COLUMN;
            return;
        }
    }
    // A stored function called without arguments.
    for (long db : zesm_lookup::Databases(Tune())) {
        if (qualified) {
            const long schema = zesm_lookup::Schema_id(db, column->Context());
            if (schema != 0 && zesm_lookup::Function(db, schema, column->Name())) {
                node->opcode = ZESM_OP_FUNCTION_NAME;
                return;
            }
            continue;
        }
        for (const zesm_lookup::Schema& schema : zesm_lookup::Schemas(db)) {
            if (zesm_lookup::Function(db, schema.id, column->Name())) {
                node->opcode = ZESM_OP_FUNCTION_NAME;
                return;
            }
        }
    }
    if (mode == 1) {
        v.deferred.push_back(*column);
        return;
    }
    ZEST_String path;
    zeut_format_path(path, ZE_K_OBJ_COLUMN, column->Context(), column->Name(), ZEST_String(), ZEST_String());
    zesm_log_sql_not_found(path, Statement_path(*this));
}

void ZESM_Sql::Validate_list(long mark)
{
    zesm_validation& v = *m_validation;
    v.deferred.clear();
    for (ZESM_Column& column : v.columns)
        Lookup_column(&column, 1);
    v.tables.resize(static_cast<std::size_t>(mark));
    if (v.tables.empty())
        Load_default_table();
    v.columns = std::move(v.deferred);
    v.deferred.clear();
}

void ZESM_Sql::Load_default_table()
{
    // The default table takes no part in the binding: the reference is not
    // pending, so the lookup leaves the table list as it is.
    zesm_validation& v = *m_validation;
    ZEST_String name(Table_name());
    zesm_edit(name);
    if (name.IsEmpty())
        return;
    v.table.Clear();
    v.table.Name(name);
    v.table.Type(ZE_K_OBJ_TABLE);
    Lookup_table();
}

long ZESM_Sql::Degree(zepr_tree* node)
{
    while (node != nullptr && !node->IsLeaf()) {
        switch (node->opcode) {
        case ZESM_OP_SELECT:
        case ZESM_OP_QUERY_EXPRESSION:
        case ZESM_OP_UNION: node = node->count > 0 ? zesm_child(node, 0) : nullptr; continue;
        case ZESM_OP_QUERY_SPEC:
            for (unsigned i = 0; i < node->count; ++i) {
                const zepr_tree* list = zesm_child(node, i);
                if (list->IsLeaf() || list->opcode != ZESM_OP_SELECT_LIST)
                    continue;
                // "*" alone: the value expression over the column reference
                // over the star.
                const zepr_tree* star = list->count == 1
                    ? ZEPR_TreeOps::Find_opcode(const_cast<zepr_tree*>(list), ZESM_OP_SELECT_STAR)
                    : nullptr;
                if (star != nullptr && zesm_child(list, 0)->opcode == ZESM_OP_VALUE_EXPRESSION &&
                    zesm_child(list, 0)->count == 1 &&
                    zesm_child(zesm_child(list, 0), 0)->opcode == ZESM_OP_COLUMN_REFERENCE &&
                    zesm_child(zesm_child(zesm_child(list, 0), 0), 0) == star)
                    return -2;
                return list->count;
            }
            return -1;
        default: return -1;
        }
    }
    return -1;
}

void ZESM_Sql::Validate()
{
    if (m_tree == nullptr)
        return;
    zesm_validation state;
    m_validation = &state;
    struct Reset {
        zesm_validation*& state;
        ~Reset() { state = nullptr; }
    } reset{m_validation};
    ZEDB_ReadOnlyRepositoryTxn txn;
    m_viewColumns.Purge();
    // Tag words and statement parts are 16 bits: a larger statement fails
    // before any node is touched.
    if (zesm_count_nodes(m_tree) > kMaxNodes)
        zeex_signal_throw<ZESM_Error>(ZESM_MSG_TOO_DEEP);
    zesm_number_nodes(m_tree);
    long status = ZEDB_K_ROW;
    try {
        Load_default_table();
        Interpret(m_tree);
        for (ZESM_Column& column : state.columns)
            Lookup_column(&column, 0);
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    txn.Commit();
    if (status != ZEDB_K_ROW)
        throw ZESM_Error(status);
    m_validated = 1;
}

long zesm_count_nodes(const zepr_tree* tree)
{
    long count = 0;
    std::vector<const zepr_tree*> stack;
    if (tree != nullptr)
        stack.push_back(tree);
    while (!stack.empty()) {
        const zepr_tree* node = stack.back();
        stack.pop_back();
        ++count;
        if (!node->IsLeaf())
            for (unsigned i = node->count; i > 0; --i)
                stack.push_back(zesm_child(node, i - 1));
    }
    return count;
}

long zesm_number_nodes(zepr_tree* tree)
{
    long count = 0;
    std::vector<zepr_tree*> stack;
    if (tree != nullptr)
        stack.push_back(tree);
    while (!stack.empty()) {
        zepr_tree* node = stack.back();
        stack.pop_back();
        node->tag = static_cast<uint16_t>(++count);
        if (!node->IsLeaf())
            for (unsigned i = node->count; i > 0; --i)
                stack.push_back(zesm_child(node, i - 1));
    }
    return count;
}

long zesm_char_code(const char* p)
{
    uint32_t code = 0;
    zest_utf8::Decode(p, &code);
    // A byte that begins no character decodes to a surrogate, which no
    // character is.
    const bool stray = code >= 0xD800 && code <= 0xDFFF;
    return stray ? static_cast<unsigned char>(*p) : static_cast<long>(code);
}

// The analysis rows of a statement (ZESM_Sql::Analyze): the annotated parse
// tree becomes an analysis tree, and one walk over it records every table
// and column occurrence on an occurrence stack, the comparison each one
// takes part in in a predicate table, and the NOTs around it in a negation
// scope; each clause handler stores a row per occurrence its sub-tree
// pushed (zesm_records.cpp), the hint list a row per hint. The walk's
// state belongs to the call (zesm_walk).
#include <algorithm>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zesm_analysis_access.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup_cache.h"
#include "zesm_msgids.h"
#include "zesm_names.h"
#include "zewk_msgids.h"
#include "zesm_parser.h"
#include "zesm_records.h"

namespace {

using Access = ZESM_AnalysisAccess;

// Flag bits of an occurrence.
constexpr int32_t kInFunction = 0x1;
constexpr int32_t kDescending = 0x2;
constexpr int32_t kArithmetic = 0x4;
constexpr int32_t kJoinLeft = 0x8;
// The occurrence's table occurrence is kept from an index by a FULL or
// NO_INDEX hint of its statement part.
constexpr int32_t kHintedOut = 0x10;

// Operator codes and retrieval modes.
enum : int32_t {
    kEqual = 1,
    kLessEqual = 2,
    kGreaterEqual = 3,
    kLess = 4,
    kGreater = 5,
    kIsNull = 6,
    kIsNotNull = 7,
    kNotEqual = 8,
    kAnd = 9,
    kOr = 10,
};
enum : int32_t { kDirect = 2, kRange = 3, kUnderAnd = 4, kUnderOr = 5 };

// Statement part verbs.
enum : int32_t { kVerbSelect = 1, kVerbInsert = 2, kVerbDelete = 3, kVerbUpdate = 4 };

// A comparison: its operator and base mode, both as they are and under an
// odd number of NOTs, and whether two columns in it make a join.
struct Comparison {
    int32_t op, negated_op, mode, negated_mode;
    bool join;
};

const Comparison* Comparison_of(int32_t opcode)
{
    static const Comparison equal{kEqual, kNotEqual, kDirect, kRange, true};
    static const Comparison not_equal{kNotEqual, kEqual, kRange, kDirect, true};
    static const Comparison greater_equal{kGreaterEqual, kLess, kRange, kRange, true};
    static const Comparison greater{kGreater, kLessEqual, kRange, kRange, true};
    static const Comparison less_equal{kLessEqual, kGreater, kRange, kRange, true};
    static const Comparison less{kLess, kGreaterEqual, kRange, kRange, true};
    static const Comparison is_null{kIsNull, kIsNotNull, kDirect, kRange, false};
    static const Comparison between{kGreaterEqual, kLess, kRange, kRange, true};
    static const Comparison other{kNotEqual, kNotEqual, kRange, kRange, false};
    switch (opcode) {
    case ZESM_OP_EQUAL:
    case ZESM_OP_IN: return &equal;
    case ZESM_OP_NOT_EQUAL: return &not_equal;
    case ZESM_OP_GREATER_EQUAL: return &greater_equal;
    case ZESM_OP_GREATER: return &greater;
    case ZESM_OP_LESS_EQUAL: return &less_equal;
    case ZESM_OP_LESS: return &less;
    case ZESM_OP_IS_NULL: return &is_null;
    case ZESM_OP_BETWEEN: return &between;
    case ZESM_OP_LIKE:
    case ZESM_OP_EXISTS:
    case ZESM_OP_UNIQUE: return &other;
    default: return nullptr;
    }
}

// The hint type of a hint node's opcode; 0 for anything else (a stray word
// of the comment).
int32_t Hint_type(int32_t opcode)
{
    static const int32_t types[] = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 22, 15, 21, 16, 20, 19,
    };
    static_assert(ZESM_OP_HINT_PARALLEL - ZESM_OP_HINT_ALL_ROWS + 1 == sizeof types / sizeof types[0]);
    if (opcode < ZESM_OP_HINT_ALL_ROWS || opcode > ZESM_OP_HINT_PARALLEL)
        return 0;
    return types[opcode - ZESM_OP_HINT_ALL_ROWS];
}

// Whether the hint names objects (all but the words alone).
bool Hint_has_names(int32_t opcode)
{
    switch (opcode) {
    case ZESM_OP_HINT_FULL:
    case ZESM_OP_HINT_ROWID:
    case ZESM_OP_HINT_CLUSTER:
    case ZESM_OP_HINT_HASH:
    case ZESM_OP_HINT_INDEX:
    case ZESM_OP_HINT_INDEX_ASC:
    case ZESM_OP_HINT_INDEX_DESC:
    case ZESM_OP_HINT_AND_EQUAL:
    case ZESM_OP_HINT_USE_NL:
    case ZESM_OP_HINT_USE_MERGE:
    case ZESM_OP_HINT_CACHE:
    case ZESM_OP_HINT_NOCACHE:
    case ZESM_OP_HINT_NOPARALLEL: return true;
    default: return false;
    }
}

[[noreturn]] void Overflow()
{
    zeex_signal_throw<ZESM_Error>(ZESM_MSG_TOO_DEEP);
}

// Whether a leaf names a view or a column of one. A statement validated
// with a view list carries a view's id negated and its columns re-marked
// (no rows follow); one validated without keeps the id as it is and binds
// the view's columns like a table's. Either way a view stores no context
// and its columns no rows: this leaf is no occurrence.
bool Of_a_view(const zesm_node_s& leaf)
{
    return leaf.table > 0 && zesm_lookup::View(leaf.table);
}

void Push(zesm_walk& w, zesm_node_s* node)
{
    if (w.top + 1 >= ZESM_WALK_SLOTS)
        Overflow();
    w.stack[++w.top] = node;
}

int New_predicate(zesm_walk& w, int32_t op, int32_t mode)
{
    // A long chain of OR'ed comparisons fills the table without any depth.
    if (w.predicate + 1 >= ZESM_WALK_SLOTS)
        zeex_signal_throw<ZESM_Error>(ZESM_MSG_TOO_MANY_PREDICATES, ZESM_WALK_SLOTS - 1);
    w.predicates[++w.predicate] = {op, mode};
    return w.predicate;
}

void Children(ZESM_Sql& sql, zesm_node_s* node)
{
    for (int32_t i = 0; i < node->count; ++i)
        Access::Interpret(sql, zesm_child(node, i));
}

// ORs bit into the flags of every occurrence pushed above top.
void Mark_above(zesm_walk& w, int top, int32_t bit)
{
    for (int i = top + 1; i <= w.top; ++i)
        w.stack[i]->flags |= bit;
}

// The text of a parse-tree leaf that holds one ("" for another leaf),
// edited as names are (unquoted: upper-case).
std::string Leaf_name(const zepr_tree* leaf)
{
    if (leaf == nullptr || !leaf->IsLeaf() || leaf->count != ZEPR_LEAF_STRING)
        return std::string();
    ZEST_String text;
    ZEPR_TreeOps::Get_leaf(leaf, text);
    return std::string(zesm_edit(text).View());
}

// The names a table name node gives: its owner (empty when not given), its
// name and its database link ("" for a local table: the link's words
// joined by ".").
struct Table_words {
    std::string owner, name, link;
};

Table_words Table_name_words(const zepr_tree* table_name)
{
    Table_words words;
    std::vector<std::string> names;
    for (unsigned i = 0; i < table_name->count; ++i) {
        const zepr_tree* child = table_name->Child(i);
        if (child->IsLeaf()) {
            names.push_back(Leaf_name(child));
            continue;
        }
        if (child->opcode != ZESM_OP_DBLINK)
            continue;
        // The link: its database name, then its domain's words, below it
        // at any depth (a connection qualifier apart).
        std::vector<const zepr_tree*> stack{child};
        std::vector<std::string> parts;
        while (!stack.empty()) {
            const zepr_tree* n = stack.back();
            stack.pop_back();
            if (n->IsLeaf()) {
                if (const std::string part = Leaf_name(n); !part.empty())
                    parts.push_back(part);
                continue;
            }
            if (n->opcode == ZESM_OP_AT_CONNECTION)
                continue;
            for (unsigned j = n->count; j > 0; --j)
                stack.push_back(n->Child(j - 1));
        }
        for (const std::string& part : parts)
            words.link += (words.link.empty() ? "" : ".") + part;
        if (words.link.empty())
            words.link = "?";
    }
    if (!names.empty())
        words.name = names.back();
    if (names.size() >= 2)
        words.owner = names[names.size() - 2];
    return words;
}

// A table of another database (table@link) is none of this database's: its
// WHERE clause is no lookup of a local table, and no index of this
// database serves it. The statement is left out of the analysis with 9280
// naming the table and the link.
void Refuse_remote(const Table_words& words)
{
    const std::string table = words.owner.empty() ? words.name : words.owner + "." + words.name;
    zeex_signal_throw<ZESM_Error>(ZEWK_MSG_REMOTE_TABLE, ZEST_String(table.c_str()), ZEST_String(words.link.c_str()));
}

// A table name: a context row for each table (never a view) its leaves
// named. A table of another database stops the walk (Refuse_remote); one
// that a FULL or NO_INDEX hint of its statement part names (by its alias,
// else by its name) has its context kept as hinted out.
void Context(ZESM_Sql& sql, zesm_node_s* node)
{
    zesm_walk& w = Access::Walk(sql);
    const Table_words words = Table_name_words(node->tree);
    if (!words.link.empty())
        Refuse_remote(words);
    const std::string& named = w.alias.empty() ? words.name : w.alias;
    for (const auto& [expression, name] : w.hinted_names)
        if (expression == node->expression && name == named)
            w.hinted_contexts.push_back(node->context);
    const int top = w.top;
    zesm_context_t record;
    record.sql_id.Set(static_cast<int32_t>(sql.Id()));
    Children(sql, node);
    while (w.top > top) {
        const zesm_node_s* occurrence = w.stack[w.top--];
        if (occurrence->table <= 0)
            continue;
        record.expression.Set(occurrence->expression);
        record.context.Set(node->context);
        record.table.Set(occurrence->table);
        Access::Insert(sql, record);
    }
}

// A statement part's expression row, stored before its children are walked
// (INSERT) or after (the others); a query's select list is walked last.
void Statement_part(ZESM_Sql& sql, zesm_node_s* node, int32_t verb)
{
    zesm_expression_t record;
    record.sql_id.Set(static_cast<int32_t>(sql.Id()));
    record.expression.Set(node->expression);
    record.verb.Set(verb);
    if (verb == kVerbInsert) {
        Access::Insert(sql, record);
        Children(sql, node);
        return;
    }
    zesm_node_s* select_list = nullptr;
    for (int32_t i = 0; i < node->count; ++i) {
        if (verb == kVerbSelect && zesm_child(node, i)->opcode == ZESM_OP_SELECT_LIST)
            select_list = zesm_child(node, i);
        else
            Access::Interpret(sql, zesm_child(node, i));
    }
    if (select_list != nullptr)
        Access::Interpret(sql, select_list);
    Access::Insert(sql, record);
}

void Connective(ZESM_Sql& sql, zesm_node_s* node, int32_t op, int32_t mode)
{
    const int entry = New_predicate(Access::Walk(sql), op, mode);
    for (int32_t i = 0; i < node->count; ++i) {
        zesm_child(node, i)->predicate = entry;
        Access::Interpret(sql, zesm_child(node, i));
    }
}

void Compare(ZESM_Sql& sql, zesm_node_s* node, const Comparison& c)
{
    zesm_walk& w = Access::Walk(sql);
    const bool negated = (w.negations[w.scope] & 1) != 0;
    const int32_t enclosing = w.predicates[node->predicate].mode;
    const int32_t mode = enclosing == kUnderAnd || enclosing == kUnderOr ? enclosing
        : negated                                                        ? c.negated_mode
                                                                         : c.mode;
    New_predicate(w, negated ? c.negated_op : c.op, mode);
    const int top = w.top;
    Children(sql, node);
    if (c.join && w.top - top == 2)
        w.stack[top + 1]->flags |= kJoinLeft;
    // An IN list of values looks its column up once per value: the column
    // (its one occurrence before the list) keeps their number. The values
    // in parentheses are one value expression holding their list; a list
    // with a query in it gives none, as does NOT IN (no lookup).
    if (node->opcode == ZESM_OP_IN && !negated && node->count == 2 && w.top - top >= 1) {
        const zesm_node_s* list = zesm_child(node, 1);
        if (list->opcode == ZESM_OP_VALUE_LIST && list->count == 1 &&
            zesm_child(list, 0)->opcode == ZESM_OP_VALUE_EXPRESSION && zesm_child(list, 0)->count == 1 &&
            zesm_child(zesm_child(list, 0), 0)->opcode == ZESM_OP_VALUE_LIST)
            list = zesm_child(zesm_child(list, 0), 0);
        int32_t values = list->opcode == ZESM_OP_VALUE_LIST ? list->count : 0;
        for (int32_t i = 0; i < list->count && values > 0; ++i)
            if (zesm_child(list, i)->opcode != ZESM_OP_VALUE_EXPRESSION)
                values = 0;
        zesm_node_s* column = w.stack[top + 1];
        if (column->tree != nullptr && column->object_id > 0 && column->column > 0)
            column->spare = values;
    }
}

// A WHERE or HAVING clause: a row per occurrence of its sub-tree, in the
// order met, with its comparison and, for the two columns of a join, the
// other one.
void Where(ZESM_Sql& sql, zesm_node_s* node)
{
    zesm_walk& w = Access::Walk(sql);
    if (w.scope + 1 >= ZESM_WALK_SLOTS)
        Overflow();
    w.negations[++w.scope] = 0;
    const int top = w.top;
    const int predicate = w.predicate;
    New_predicate(w, 0, 0);
    Children(sql, node);

    std::vector<int32_t> rhs_flags(static_cast<std::size_t>(w.top - top + 2), 0);
    for (int i = top + 1; i < w.top; ++i) {
        zesm_node_s* left = w.stack[i];
        if ((left->flags & kJoinLeft) == 0)
            continue;
        zesm_node_s* right = w.stack[i + 1];
        left->rhs_table = right->table;
        left->rhs_column = right->column;
        left->rhs_context = right->context;
        right->rhs_table = left->table;
        right->rhs_column = left->column;
        right->rhs_context = left->context;
        rhs_flags[static_cast<std::size_t>(i - top)] = right->flags;
        rhs_flags[static_cast<std::size_t>(i + 1 - top)] = left->flags;
    }

    zesm_where_t record;
    record.sql_id.Set(static_cast<int32_t>(sql.Id()));
    for (int i = top + 1; i <= w.top; ++i) {
        zesm_node_s* occurrence = w.stack[i];
        if (std::find(w.hinted_contexts.begin(), w.hinted_contexts.end(), occurrence->context) !=
            w.hinted_contexts.end())
            occurrence->flags |= kHintedOut;
        const zesm_predicate& entry = w.predicates[occurrence->predicate];
        int32_t duplicates = 0;
        for (int j = top + 1; j <= w.top; ++j)
            duplicates += w.stack[j]->column == occurrence->column ? 1 : 0;
        const bool rowid = occurrence->object_id == -1;
        record.flags.Set(occurrence->flags);
        record.position.Set(i - top);
        record.duplicate_count.Set(duplicates);
        // A column inside a function or an expression (ORDER_TOTAL + 0,
        // CUST_EMAIL || '') is no comparison of the column itself: no index
        // on it serves the statement.
        record.operator_.Set(!rowid && (occurrence->flags & (kInFunction | kArithmetic)) != 0 ? kNotEqual : entry.op);
        // An IN list's values: how many lookups the comparison makes.
        record.cartesian.Set(occurrence->spare);
        record.retr_mode.Set(entry.mode);
        record.expression.Set(occurrence->expression);
        record.context.Set(occurrence->context);
        record.table.Set(occurrence->table);
        record.column.Set(occurrence->column);
        record.cardinality.Set(0.0);
        record.rhs_context.Set(occurrence->rhs_context);
        record.rhs_table.Set(occurrence->rhs_table);
        record.rhs_column.Set(occurrence->rhs_column);
        record.rhs_flags.Set(rhs_flags[static_cast<std::size_t>(i - top)]);
        Access::Insert(sql, record);
    }
    w.top = top;
    w.predicate = predicate;
    --w.scope;
}

// The SET list of an UPDATE: a row per occurrence, targets and values.
void Set_list(ZESM_Sql& sql, zesm_node_s* node)
{
    zesm_walk& w = Access::Walk(sql);
    const int top = w.top;
    zesm_update_t record;
    record.sql_id.Set(static_cast<int32_t>(sql.Id()));
    Children(sql, node);
    for (int i = top + 1; i <= w.top; ++i) {
        const zesm_node_s* occurrence = w.stack[i];
        record.flags.Set(i == top + 1 ? 1 : 0);
        record.position.Set(i - top);
        record.expression.Set(occurrence->expression);
        record.context.Set(occurrence->context);
        record.table.Set(occurrence->table);
        record.column.Set(occurrence->column);
        Access::Insert(sql, record);
    }
    w.top = top;
}

// GROUP BY and ORDER BY: a row per column (ROWID left out), positions from
// 1 and from 0.
template <class Record>
void Sort_list(ZESM_Sql& sql, zesm_node_s* node, int32_t first_position)
{
    zesm_walk& w = Access::Walk(sql);
    const int top = w.top;
    Record record;
    record.sql_id.Set(static_cast<int32_t>(sql.Id()));
    Children(sql, node);
    int32_t position = first_position - 1;
    for (int i = top + 1; i <= w.top; ++i) {
        const zesm_node_s* occurrence = w.stack[i];
        if (occurrence->column == -1)
            continue;
        record.position.Set(++position);
        record.expression.Set(occurrence->expression);
        record.context.Set(occurrence->context);
        record.table.Set(occurrence->table);
        record.column.Set(occurrence->column);
        if constexpr (std::is_same_v<Record, zesm_order_by_t>) {
            record.descending.Set(occurrence->flags & kDescending);
            record.aggregate.Set(occurrence->flags & kInFunction);
        }
        Access::Insert(sql, record);
    }
    w.top = top;
}

// A sort key: its expression, and DESC marking the occurrence it pushed.
void Sort_key(ZESM_Sql& sql, zesm_node_s* node)
{
    zesm_walk& w = Access::Walk(sql);
    const int top = w.top;
    for (int32_t i = 0; i < node->count; ++i) {
        zesm_node_s* child = zesm_child(node, i);
        if (child->opcode == ZESM_OP_VALUE_EXPRESSION)
            Access::Interpret(sql, child);
        else if (child->opcode == ZESM_OP_DESC && w.top > top)
            w.stack[w.top]->flags |= kDescending;
    }
}

// A select list: a row per distinct column (by column, statement part and
// occurrence), marked when any of its occurrences lies in a function's or
// an aggregate's arguments.
void Select_list(ZESM_Sql& sql, zesm_node_s* node)
{
    zesm_walk& w = Access::Walk(sql);
    const int top = w.top;
    Children(sql, node);
    std::vector<zesm_select_s> columns;
    for (int i = top + 1; i <= w.top; ++i) {
        const zesm_node_s* occurrence = w.stack[i];
        zesm_select_s* same = nullptr;
        for (zesm_select_s& c : columns)
            if (c.column.Int() == occurrence->column && c.expression.Int() == occurrence->expression &&
                c.context.Int() == occurrence->context)
                same = &c;
        if (same != nullptr) {
            if ((occurrence->flags & kInFunction) != 0)
                same->agg_flag.Set(1);
            continue;
        }
        zesm_select_s& c = columns.emplace_back();
        c.sql_id.Set(static_cast<int32_t>(sql.Id()));
        c.agg_flag.Set(occurrence->flags & kInFunction);
        c.expression.Set(occurrence->expression);
        c.context.Set(occurrence->context);
        c.table.Set(occurrence->table);
        c.column.Set(occurrence->column);
    }
    for (zesm_select_s& c : columns)
        Access::Insert(sql, c);
    w.top = top;
}

// A PARALLEL parameter: DEFAULT -1, a number its value, absent 0.
int32_t Parallel_parameter(const zepr_tree* parallel, unsigned i)
{
    if (i >= parallel->count)
        return 0;
    const zepr_tree* p = zesm_child(parallel, i);
    if (!p->IsLeaf())
        return p->opcode == ZESM_OP_DEFAULT ? -1 : 0;
    int32_t value = 0;
    if (p->count != ZEPR_LEAF_STRING)
        ZEPR_TreeOps::Get_leaf(p, &value);
    return value;
}

// The hint list: a row per element of the comment, in order.
void Hints(ZESM_Sql& sql, zesm_node_s* node)
{
    const zepr_tree* list = node->tree;
    zesm_hint_t record;
    for (unsigned i = 0; i < list->count; ++i) {
        zepr_tree* element = zesm_child(list, i);
        const int32_t op = element->IsLeaf() ? 0 : element->opcode;
        record.param1.Set(0);
        record.param2.Set(0);
        record.name_count.Set(0);
        record.sql_id.Set(static_cast<int32_t>(sql.Id()));
        record.expression.Set(node->expression);
        record.position.Set(static_cast<int32_t>(i + 1));
        for (int n = 0; n < ZESM_HINT_NAMES; ++n) {
            record.schema[n].Copy(ZEST_String());
            record.name[n].Copy(ZEST_String());
        }
        record.type.Set(Hint_type(op));
        if (Hint_has_names(op)) {
            zesm_collect_hint_names(record, element);
            if (op == ZESM_OP_HINT_FULL && record.name_count.Int() > 0) {
                ZEST_String name(record.name[0]);
                Access::Walk(sql).hinted_names.emplace_back(node->expression, std::string(zesm_edit(name).View()));
            }
        } else if (op == ZESM_OP_HINT_PARALLEL && element->count > 0) {
            zepr_tree* parallel = zesm_child(element, 0);
            if (parallel->count > 0)
                zesm_collect_hint_names(record, zesm_child(parallel, 0));
            record.param1.Set(Parallel_parameter(parallel, 1));
            record.param2.Set(Parallel_parameter(parallel, 2));
        }
        Access::Insert(sql, record);
        // NO_INDEX(name ...) is no hint the grammar knows: its words are
        // stray words of the comment, the table's name the first after it.
        if (element->IsLeaf() && Leaf_name(element) == "NO_INDEX") {
            for (unsigned j = i + 1; j < list->count; ++j) {
                const zepr_tree* next = zesm_child(list, j);
                std::string name = Leaf_name(next);
                if (!next->IsLeaf())
                    break;
                if (name.empty() || name == "(")
                    continue;
                // owner.name: the name after the dot.
                if (j + 2 < list->count && Leaf_name(zesm_child(list, j + 1)) == ".")
                    name = Leaf_name(zesm_child(list, j + 2));
                Access::Walk(sql).hinted_names.emplace_back(node->expression, name);
                break;
            }
        }
    }
}

// The type and parent of the object a leaf names, through the lookup cache.
void Read_object(long id, int32_t* type, int32_t* parent)
{
    zesm_lookup::Object(id, type, parent);
}

// Owns an analysis tree until it goes out of scope.
struct Node_tree {
    zesm_node_s* root = nullptr;
    ~Node_tree() { zesm_free_node_tree(root); }
};

}  // namespace

void ZESM_Sql::Interpret(zesm_node_s* node)
{
    zesm_walk& w = *m_walk;
    switch (node->opcode) {
    case 0:
        if (node->object_id != 0 && !Of_a_view(*node)) {
            node->flags = 0;
            Push(w, node);
            node->predicate = w.predicate;
        }
        return;
    case ZESM_OP_ROWID:
        node->flags = 0;
        Push(w, node);
        node->object_id = -1;
        node->column = -1;
        node->predicate = w.predicate;
        return;
    case ZESM_OP_COLUMN_REFERENCE: {
        const int top = w.top;
        Children(*this, node);
        if (w.top > top)
            w.stack[w.top]->context = node->context;
        return;
    }
    case ZESM_OP_VIEW_COLUMN: return;
    case ZESM_OP_COLUMN_LIST: {
        const int top = w.top;
        Children(*this, node);
        w.top = top;
        return;
    }
    case ZESM_OP_TABLE_NAME: Context(*this, node); return;
    case ZESM_OP_TABLE_REFERENCE: {
        // A FROM item: its alias (when it has one) names its table
        // occurrence for the hints.
        std::string alias;
        for (int32_t i = 0; i < node->count; ++i)
            if (zesm_child(node, i)->opcode == ZESM_OP_ALIAS && zesm_child(node, i)->count > 0)
                alias = Leaf_name(zesm_child(node, i)->tree->Child(0));
        const std::string outer = std::move(w.alias);
        w.alias = alias;
        Children(*this, node);
        w.alias = outer;
        return;
    }
    case ZESM_OP_DISTINCT_ARGUMENT_LIST:
    case ZESM_OP_ARGUMENT_LIST:
    case ZESM_OP_AVG:
    case ZESM_OP_MAX:
    case ZESM_OP_MIN:
    case ZESM_OP_SUM:
    case ZESM_OP_STDDEV:
    case ZESM_OP_VARIANCE: {
        const int top = w.top;
        Children(*this, node);
        Mark_above(w, top, kInFunction);
        return;
    }
    case ZESM_OP_ADDITION:
    case ZESM_OP_SUBTRACTION:
    case ZESM_OP_DIVISION:
    case ZESM_OP_MULTIPLICATION:
    case ZESM_OP_CONCATENATION: {
        const int top = w.top;
        Children(*this, node);
        Mark_above(w, top, kArithmetic);
        return;
    }
    case ZESM_OP_SORT_KEY: Sort_key(*this, node); return;
    case ZESM_OP_HINT_LIST: Hints(*this, node); return;
    case ZESM_OP_QUERY_SPEC: Statement_part(*this, node, kVerbSelect); return;
    case ZESM_OP_INSERT: Statement_part(*this, node, kVerbInsert); return;
    case ZESM_OP_DELETE: Statement_part(*this, node, kVerbDelete); return;
    case ZESM_OP_UPDATE: Statement_part(*this, node, kVerbUpdate); return;
    case ZESM_OP_OR: Connective(*this, node, kOr, kUnderOr); return;
    case ZESM_OP_AND: Connective(*this, node, kAnd, kUnderAnd); return;
    case ZESM_OP_NOT:
        ++w.negations[w.scope];
        Children(*this, node);
        --w.negations[w.scope];
        return;
    case ZESM_OP_VALUE_EXPRESSION:
        for (int32_t i = 0; i < node->count; ++i) {
            zesm_child(node, i)->predicate = node->predicate;
            Interpret(zesm_child(node, i));
        }
        return;
    case ZESM_OP_WHERE:
    case ZESM_OP_HAVING: Where(*this, node); return;
    case ZESM_OP_SET_LIST: Set_list(*this, node); return;
    case ZESM_OP_GROUP_BY: Sort_list<zesm_group_by_t>(*this, node, 1); return;
    case ZESM_OP_ORDER_BY: Sort_list<zesm_order_by_t>(*this, node, 0); return;
    case ZESM_OP_SELECT_LIST: Select_list(*this, node); return;
    default: break;
    }
    if (const Comparison* c = Comparison_of(node->opcode))
        Compare(*this, node, *c);
    else
        Children(*this, node);
}

void ZESM_AnalysisAccess::Run_walk(ZESM_Sql& sql, zesm_node_s* root)
{
    zesm_walk state{};
    sql.m_walk = &state;
    try {
        sql.Interpret(root);
    } catch (...) {
        sql.m_walk = nullptr;
        throw;
    }
    sql.m_walk = nullptr;
}

void ZESM_Sql::Analyze()
{
    ZESM_LookupScope scope;
    ZEDB_ReadWriteRepositoryTxn txn;
    if (m_tree == nullptr) {
        // A request's text is written for the request goal: a text the
        // statement goal refuses is read from that one.
        ZEMM_OptionalScope first;
        try {
            Parse(ZEST_String("goal"));
        } catch (const ZEEX_Warning& failure) {
            bool read = false;
            {
                ZEMM_OptionalScope second;
                try {
                    Parse(ZEST_String("kwf_req_goal"));
                    read = true;
                } catch (const ZEEX_Warning& again) {
                    second.DropFailure(again);
                }
            }
            if (!read)
                throw;
            first.DropFailure(failure);
        }
    }
    Delete_all_parsed();
    if (m_tree == nullptr)
        return;
    if (m_validated == 0)
        Validate();
    Node_tree tree;
    zesm_build_node_tree(&tree.root, m_tree, Read_object);
    if (tree.root != nullptr) {
        try {
            ZESM_AnalysisAccess::Run_walk(*this, tree.root);
        } catch (const ZESM_Error& failure) {
            // The statement is left without rows rather than with the part
            // stored before the table filled (or before the walk met a table
            // of another database); the caller's transaction may go on with
            // the next statement.
            if (failure.Status() == ZESM_MSG_TOO_MANY_PREDICATES || failure.Status() == ZEWK_MSG_REMOTE_TABLE)
                Delete_all_parsed();
            throw;
        }
    }
    txn.Commit();
}

// The definition file's tables, columns, constraints and views: the handlers
// of CREATE TABLE and CREATE VIEW over the statement grammar's trees, and
// the tree helpers the definition import shares (first leaf, two-level
// names, storage clauses, datatypes, sizes with units).
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zect_constraint.h"
#include "zeex_signal.h"
#include "zeid_index.h"
#include "zels_lschema.h"
#include "zepr_tree.h"
#include "zesc_define.h"
#include "zesc_define_attrs.h"
#include "zesc_list.h"
#include "zesc_msgids.h"
#include "zesm_grammar_tables.h"
#include "zesg_segment.h"
#include "zesm_sql.h"
#include "zetb_table.h"

namespace {

// The integer of a leaf (0 for an interior node or none).
long Integer(const zepr_tree* node)
{
    // The result of Get_leaf is not looked at: where it stores nothing, the 0 set here comes back,
    // so a caller cannot tell a missing number from a written 0.
    int32_t value = 0;
    ZEPR_TreeOps::Get_leaf(node, &value);
    return value;
}

// The text of a leaf.
ZEST_String Text(const zepr_tree* node)
{
    ZEST_String text;
    ZEPR_TreeOps::Get_leaf(node, text);
    return text;
}

}  // namespace

// Reads a size clause child by child from left to right: the number first, then the unit that
// scales it. With 10 and K, value becomes 10 and then 10 * 1024 = 10240. The order matters, since
// a unit met before the number would multiply 0. A clause without children gives 0, and so does
// one that ends in NULL. The clause text serves the error message and has no part in the
// calculation.
long zesc_size_in_bytes(const zepr_tree* node, const char* clause)
{
    // The leaf sets the number (a size has no sign: an integer leaf is the
    // unsigned count), a K or M after it multiplies what was read.
    double value = 0.0;
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf())
            ZEPR_TreeOps::Get_count_leaf(child, &value);
        else if (child->opcode == ZESM_OP_UNIT_K)
            value *= 1024.0;
        else if (child->opcode == ZESM_OP_UNIT_M)
            value *= 1048576.0;
        else if (child->opcode == ZESM_OP_NULL)
            value = 0.0;
    }
    // What the repository's numbers hold is kept whole, 2147483647 bytes
    // included; more is refused naming the clause.
    if (!(value <= 2147483647.0 && value >= -2147483648.0)) {
        // The test is written as a negated range so that a value that is not a number would land
        // here too. 2047 M is 2146435072 and passes; 2048 M is 2147483648, one more than the
        // limit, and is refused. The number is printed without decimals or exponent, and snprintf
        // cuts it to what the buffer holds.
        char text[40];
        std::snprintf(text, sizeof text, "%.0f", value);
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_SIZE_TOO_BIG, ZEST_String(clause), ZEST_String(text));
    }
    // After the range check the value fits even where long has 32 bits, so the cast cannot
    // overflow.
    return static_cast<long>(value);
}

// Looks at child 0 and goes no deeper. The text is emptied first, so a null node, a leaf or a node
// without children leaves an empty text and not what the caller had in it before.
void zels_get_first_leaf(const zepr_tree* node, ZEST_String& text)
{
    text.Copy(ZEST_String(""));
    if (node != nullptr && !node->IsLeaf() && node->count > 0)
        ZEPR_TreeOps::Get_leaf(node->Child(0), text);
}

// Collects up to two leaves and decides by their number: a.b gives owner a and name b, while b
// alone gives the name and does not touch owner. With no leaf neither is written, so callers pass
// fresh strings, as those in this file do. Interior children are skipped, and node must not be
// null.
void zels_get_two_level_name(const zepr_tree* node, ZEST_String& name, ZEST_String& owner)
{
    const zepr_tree* leaves[2] = {nullptr, nullptr};
    unsigned found = 0;
    for (unsigned i = 0; i < node->count && found < 2; ++i) {
        if (node->Child(i)->IsLeaf())
            leaves[found++] = node->Child(i);
    }
    if (found == 2) {
        owner.Copy(Text(leaves[0]));
        name.Copy(Text(leaves[1]));
    } else if (found == 1) {
        name.Copy(Text(leaves[0]));
    }
}

// Fills eight slots in a fixed order that zels_set_segment_storage reads by index, so a change of
// order has to be made in both. Each slot starts at -999, the mark for an option not given, which
// differs from a written 0. An option given twice keeps its last value, and an unknown one is
// passed over. The array must have room for eight.
void zels_get_storage_options(const zepr_tree* node, long values[8])
{
    for (int n = 0; n < 8; ++n)
        values[n] = -999;
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* option = node->Child(i);
        switch (option->opcode) {
        case ZESM_OP_INITIAL: values[0] = zesc_size_in_bytes(option, "INITIAL"); break;
        case ZESM_OP_NEXT: values[1] = zesc_size_in_bytes(option, "NEXT"); break;
        case ZESM_OP_MINEXTENTS: values[2] = zesc_first_integer(option); break;
        // UNLIMITED becomes -1, which stays distinct from the -999 of a MAXEXTENTS that was not
        // written.
        case ZESM_OP_MAXEXTENTS:
            values[3] =
                option->count > 0 && option->Child(0)->opcode == ZESM_OP_UNLIMITED ? -1 : zesc_first_integer(option);
            break;
        case ZESM_OP_PCTINCREASE: values[4] = zesc_first_integer(option); break;
        case ZESM_OP_FREELISTS: values[5] = zesc_first_integer(option); break;
        case ZESM_OP_FREELIST_GROUPS: values[6] = zesc_first_integer(option); break;
        case ZESM_OP_OPTIMAL: values[7] = zesc_size_in_bytes(option, "OPTIMAL"); break;
        default: break;
        }
    }
}

// Storage is switched on even when the clause names no option, and
// ZETB_CvnTable::Has_physical_attributes tests that switch. The values set here replace earlier
// ones: an option missing from this clause puts -999 over what the segment held.
void zels_set_segment_storage(const zepr_tree* node, ZESG_CvnSegment& segment)
{
    long values[8];
    zels_get_storage_options(node, values);
    segment.Storage(1);
    segment.Storage_initial(values[0]);
    segment.Storage_next(values[1]);
    segment.Storage_minextents(values[2]);
    segment.Storage_maxextents(values[3]);
    segment.Storage_pctincrease(values[4]);
    segment.Storage_freelists(values[5]);
    segment.Storage_freelist_groups(values[6]);
}

// Starts from a fresh zels_datatype_t, lets the opcode choose the datatype and its default size,
// then reads up to two numbers from the children. An opcode that is no stored datatype returns
// early with the fresh values, without an error.
void zels_get_datatype(const zepr_tree* node, zels_datatype_t& type)
{
    type = zels_datatype_t{};
    bool length = false;  // the first number is a length, not a precision
    switch (node->opcode) {
    case ZESM_OP_ROWID:
        type.datatype = ZECN_ROWID;
        type.size = 6;
        break;
    case ZESM_OP_DATATYPE_DATE:
        type.datatype = ZECN_DATE;
        type.size = 7;
        // Returns instead of breaking, so children of a DATE node are never read as numbers.
        return;
    case ZESM_OP_DATATYPE_RAW:
        type.datatype = ZECN_RAW;
        length = true;
        break;
    case ZESM_OP_DATATYPE_MLSLABEL:
        type.datatype = ZECN_MLSLABEL;
        type.size = 4;
        break;
    case ZESM_OP_DATATYPE_VARCHAR2:
        type.datatype = ZECN_VARCHAR2;
        length = true;
        break;
    case ZESM_OP_DATATYPE_VARCHAR:
        type.datatype = ZECN_VARCHAR;
        length = true;
        break;
    case ZESM_OP_DATATYPE_CHAR:
        type.datatype = ZECN_CHAR;
        // The size of a CHAR written without a length; a length among the children replaces it
        // below.
        type.size = 1;
        length = true;
        break;
    case ZESM_OP_DATATYPE_LONG: type.datatype = ZECN_LONG; break;
    case ZESM_OP_DATATYPE_LONG_RAW: type.datatype = ZECN_LONG_RAW; break;
    case ZESM_OP_DATATYPE_LONG_VARCHAR:
        type.datatype = ZECN_LONG_VARCHAR;
        length = true;
        break;
    default:
        // A range test on opcode values: it holds as long as the numeric datatypes stay together
        // in the grammar's numbering, from SMALLINT to FLOAT. They all become NUMBER with size 22,
        // whatever precision follows.
        if (node->opcode >= ZESM_OP_DATATYPE_SMALLINT && node->opcode <= ZESM_OP_DATATYPE_FLOAT) {
            type.datatype = ZECN_NUMBER;
            type.size = 22;
            break;
        }
        // The procedural types (BOOLEAN .. STRING) and anything else: no
        // datatype of a stored column.
        return;
    }
    for (unsigned i = 0; i < node->count && i < 2; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_PRECISION_STAR)
            break;
        // The length flag picks the target of the first number. VARCHAR2 (30) sets size to 30; a
        // numeric type with (10, 2) sets precision to 10 and scale to 2 and keeps size 22.
        if (i == 0)
            (length ? type.size : type.precision) = Integer(child);
        else
            type.scale = Integer(child);
    }
}

// Expects the DATATYPE node that wraps the type, not the type node itself, and throws when it is
// null, of another kind or empty. The column is not changed before that check has passed.
void zels_get_column_datatype(ZECN_CvnColumn& column, const zepr_tree* node)
{
    if (node == nullptr || node->opcode != ZESM_OP_DATATYPE || node->count == 0)
        zeex_signal_throw<ZEEX_Error>(ZESC_MSG_NO_DATATYPE);
    zels_datatype_t type;
    zels_get_datatype(node->Child(0), type);
    column.Datatype(type.datatype);
    column.Size(type.size);
    column.Scale(type.scale);
    column.Precision(type.precision);
}

namespace {

// The columns of a constraint's column list; referenced: the referenced
// names of the constraint's columns, in order (names beyond them ignored).
void Constraint_columns(const zepr_tree* node, ZECT_CvnConstraint& constraint, bool referenced)
{
    // The referenced names are paired with the constraint's own columns by position, starting from
    // the head of the list. For (a, b) referencing (x, y), a gets x and b gets y. The own columns
    // must therefore be in the list before this is called with referenced set; with an empty list
    // the names are ignored.
    const ZELI_ListEntry* entry = constraint.Columns().Head();
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode != ZESM_OP_COLUMN_REFERENCE)
            continue;
        ZEST_String name;
        zels_get_first_leaf(child, name);
        if (!referenced) {
            auto column = std::make_unique<ZECT_Constraint_column>();
            column->Column_name(zesc_checked(name));
            zesc_append(constraint.Columns(), column.release(), ZELI_REFERENCE);
        } else if (entry != nullptr) {
            static_cast<ZECT_Constraint_column*>(entry->Element())->Ref_column_name(zesc_checked(name));
            entry = entry->Next();
        }
    }
}

// REFERENCES table (columns): the referenced table, its owner and columns.
void References(const zepr_tree* node, ZECT_CvnConstraint& constraint)
{
    // The name and the column list fill different fields, so their order does not matter here.
    // Without a column list the referenced column names are not set.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_TABLE_NAME) {
            ZEST_String name, owner;
            zels_get_two_level_name(child, name, owner);
            constraint.Ref_table_name(zesc_checked(name));
            constraint.Ref_lschema_name(zesc_checked(owner));
        } else if (child->opcode == ZESM_OP_COLUMN_LIST) {
            Constraint_columns(child, constraint, true);
        }
    }
}

// The single column of a column constraint.
void Own_column(ZECT_CvnConstraint& constraint, const ZEST_String& column)
{
    // An empty name means the constraint was written at table level; its columns then come from
    // its own column list.
    if (column.View().empty())
        return;
    auto own = std::make_unique<ZECT_Constraint_column>();
    own->Column_name(zesc_checked(column));
    zesc_append(constraint.Columns(), own.release(), ZELI_REFERENCE);
}

// USING INDEX: the attributes of the index the key makes.
void Using_index(const zepr_tree* node, ZECT_CvnConstraint& constraint)
{
    ZEID_CvnIndex* index = constraint.Get_cindex();
    index->FlagsOr(ZEID_K_KEY | ZEID_K_CONSTRAINT | ZEID_K_IMPLICIT);
    index->Segment().Segment_type(ZESG_INDEX);
    // The children go to the same helper that zels_get_table_definition uses for a table's
    // physical attributes, so a change in that helper affects both clauses.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        ZEST_String text;
        switch (child->opcode) {
        default: zesc_physical_attribute(child, *index); break;
        }
    }
}

}  // namespace

void zels_get_constraint_definition(const zepr_tree* node, ZELI_List& list, const ZEST_String& table,
                                    const ZEST_String& column)
{
    // The constraint belongs to this pointer until a child gives it a type; then it moves to the
    // list and kept points to it. A name read earlier is already on the object and goes along. If
    // no type turns up, or something throws before the move, the object is freed here and the list
    // stays as it was.
    auto constraint = std::make_unique<ZECT_CvnConstraint>();
    constraint->Status(ZEOB_K_STATUS_COMMITTED);
    constraint->Table_name(zesc_checked(table));
    ZECT_CvnConstraint* kept = nullptr;  // once appended, the list's filler frees it
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf()) {
            (kept != nullptr ? *kept : *constraint).Name(Text(child));
            continue;
        }
        ZECT_CvnConstraint& c = kept != nullptr ? *kept : *constraint;
        switch (child->opcode) {
        case ZESM_OP_COLUMN_LIST: Constraint_columns(child, c, false); break;
        case ZESM_OP_NULL:
        case ZESM_OP_NOT_NULL:
        case ZESM_OP_CHECK:
            if (kept == nullptr)
                return;  // no constraint of its own: dropped
            break;
        case ZESM_OP_UNIQUE:
        case ZESM_OP_PRIMARY_KEY:
            c.Constraint_type(child->opcode == ZESM_OP_UNIQUE ? ZECT_UNIQUE : ZECT_PRIMARY);
            Own_column(c, column);
            break;
        case ZESM_OP_FOREIGN_KEY:
            c.Constraint_type(ZECT_FOREIGN);
            // The walk follows the tree's order, and the column list has to come before
            // REFERENCES: the referenced names are attached to columns that are already in the
            // constraint.
            for (unsigned j = 0; j < child->count; ++j) {
                if (child->Child(j)->opcode == ZESM_OP_COLUMN_LIST)
                    Constraint_columns(child->Child(j), c, false);
                else if (child->Child(j)->opcode == ZESM_OP_REFERENCES)
                    References(child->Child(j), c);
            }
            break;
        case ZESM_OP_REFERENCES:
            // The own column goes in first, because References pairs the first referenced name
            // with it.
            Own_column(c, column);
            c.Constraint_type(ZECT_FOREIGN);
            References(child, c);
            break;
        case ZESM_OP_DISABLE: c.Disable(1); break;
        case ZESM_OP_USING_INDEX: Using_index(child, c); break;
        default: break;
        }
        // The hand-over happens once, right after the child that set the type. The test on kept
        // prevents a second release, which would append a null pointer. Later children, such as
        // DISABLE or USING INDEX, work on the object in the list.
        if (kept == nullptr && c.Constraint_type() != ZECT_NONE)
            kept = zesc_append(list, constraint.release(), ZELI_REFERENCE);
    }
}

namespace {

// The column joins the table before it is filled, so the list holds it even if a later child
// throws. The name leaf must come before a constraint child, as the constraint is given the
// column's name as it stands at that moment.
void Column_definition(const zepr_tree* node, ZETB_CvnTable& table)
{
    auto owned = std::make_unique<ZECN_CvnColumn>();
    ZECN_CvnColumn* column = zesc_append(table.Columns(), owned.release(), ZELI_REFERENCE);
    column->Status(ZEOB_K_STATUS_COMMITTED);
    column->Column_type(0);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->IsLeaf())
            column->Name(Text(child));
        else if (child->opcode == ZESM_OP_DATATYPE)
            zels_get_column_datatype(*column, child);
        else if (child->opcode == ZESM_OP_CONSTRAINT)
            zels_get_constraint_definition(child, table.Constraints(), table.Name(), column->Name());
    }
}

// CLUSTER c (a, b): each listed column that the table has takes the next
// cluster position.
void Table_cluster_columns(const zepr_tree* node, ZETB_CvnTable& table)
{
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* listed = node->Child(i);
        if (listed->opcode != ZESM_OP_COLUMN_REFERENCE)
            continue;
        // A position is taken on a match, not for each name listed: for (a, x, b) in a table
        // without x, a and b get neighbouring positions. ZETB_CvnTable::Cluster_clause looks for a
        // column at each position from 1 to the count and gives up at a gap. Names are compared
        // exactly, case included.
        for (unsigned j = 0; j < listed->count; ++j) {
            if (!listed->Child(j)->IsLeaf())
                continue;
            const ZEST_String name = Text(listed->Child(j));
            for (const ZELI_ListEntry* e = table.Columns().Head(); e != nullptr; e = e->Next()) {
                auto* column = static_cast<ZECN_CvnColumn*>(e->Element());
                if (column->Name().View() == name.View()) {
                    column->Cluster_position(table.IncCluster_column_count());
                    break;
                }
            }
        }
    }
}

// A cluster named without an owner gets an empty schema name, which Cluster_clause writes as the
// bare cluster name. Without a column list the column count is not raised here, and Cluster_clause
// refuses a count of 0.
void Table_cluster(const zepr_tree* node, ZETB_CvnTable& table)
{
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_COLUMN_LIST) {
            Table_cluster_columns(child, table);
        } else if (child->opcode == ZESM_OP_CLUSTER_NAME) {
            ZEST_String name, owner;
            zels_get_two_level_name(child, name, owner);
            table.Cluster_name(zesc_checked(name));
            table.Cluster_schema_name(zesc_checked(owner));
        }
    }
}

}  // namespace

// Returns a pointer to the table held by the tables list, not one for the caller to free. The
// table is appended before its children are read, so after an exception the list still contains
// it, filled as far as the walk got.
ZETB_CvnTable* zels_get_table_definition(const zepr_tree* node, ZELI_List& tables)
{
    auto owned = std::make_unique<ZETB_CvnTable>();
    ZETB_CvnTable* table = zesc_append(tables, owned.release(), ZELI_REFERENCE);
    table->Status(ZEOB_K_STATUS_COMMITTED);
    table->Segment().Segment_type(ZESG_TABLE);
    // The children's order counts: the elements hand the table's name on to their constraints, and
    // the cluster clause looks its columns up among those already read.
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        ZEST_String text, owner;
        switch (child->opcode) {
        case ZESM_OP_TABLE_NAME:
            zels_get_two_level_name(child, text, owner);
            table->Name(zesc_checked(text));
            table->Lschema_name(zesc_checked(owner));
            break;
        case ZESM_OP_TABLE_ELEMENTS:
            for (unsigned j = 0; j < child->count; ++j) {
                const zepr_tree* element = child->Child(j);
                if (element->opcode == ZESM_OP_TABLE_ELEMENT)
                    Column_definition(element, *table);
                else if (element->opcode == ZESM_OP_CONSTRAINT)
                    zels_get_constraint_definition(element, table->Constraints(), table->Name(), ZEST_String(""));
            }
            break;
        case ZESM_OP_CLUSTER: Table_cluster(child, *table); break;
        // Whatever has no case above is taken for a physical attribute, so a new kind of clause
        // needs its own case to stay out of the helper.
        default: zesc_physical_attribute(child, *table); break;
        }
    }
    return table;
}

// Builds a view in the same class as a table, set apart by Table_type, which makes Export choose
// FormatView. As with tables, the list holds the object from the start and the returned pointer is
// not the caller's to free.
ZETB_CvnTable* zels_get_view_definition(const zepr_tree* node, ZELI_List& tables)
{
    auto owned = std::make_unique<ZETB_CvnTable>();
    ZETB_CvnTable* view = zesc_append(tables, owned.release(), ZELI_REFERENCE);
    view->Status(ZEOB_K_STATUS_COMMITTED);
    view->Table_type(ZETB_VIEW);
    for (unsigned i = 0; i < node->count; ++i) {
        const zepr_tree* child = node->Child(i);
        if (child->opcode == ZESM_OP_VIEW_NAME) {
            ZEST_String name, owner;
            zels_get_two_level_name(child, name, owner);
            view->Name(zesc_checked(name));
            view->Lschema_name(zesc_checked(owner));
        } else if (child->opcode == ZESM_OP_VIEW_QUERY) {
            // The query is written out again from its parse tree, not copied from the file, so its
            // layout can differ from what was typed.
            ZESM_Sql sql;
            sql.Format(const_cast<zepr_tree*>(child));
            view->View(sql.Statement());
        } else if (child->opcode == ZESM_OP_VIEW_COLUMNS) {
            // Columns get a name and a position counted from 1, but no datatype. A view without
            // this node keeps an empty list, and FormatView then writes no column list.
            for (unsigned j = 0; j < child->count; ++j) {
                auto owned_column = std::make_unique<ZECN_CvnColumn>();
                ZECN_CvnColumn* column = zesc_append(view->Columns(), owned_column.release(), ZELI_REFERENCE);
                column->Status(ZEOB_K_STATUS_COMMITTED);
                column->Name(Text(child->Child(j)));
                column->Position(j + 1);
            }
        }
    }
    return view;
}

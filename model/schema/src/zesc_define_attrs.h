// What the definition-file handlers of tables, constraints' indexes, indexes
// and clusters read alike: a node's first integer, the 30-character check of
// a name, and the physical attributes (TABLESPACE, PCTFREE, PCTUSED,
// INITRANS, MAXTRANS, NOSORT, STORAGE) of whichever object has them.
#pragma once

#include <cstdint>

#include "zepr_tree.h"
#include "zesc_define.h"
#include "zesm_grammar_tables.h"
#include "zest_string.h"

// The integer of node's first child (0 when none).
inline long zesc_first_integer(const zepr_tree* node)
{
    int32_t value = 0;
    if (node != nullptr && !node->IsLeaf() && node->count > 0)
        ZEPR_TreeOps::Get_leaf(node->Child(0), &value);
    return value;
}

// text after the 30-character check of owner, tablespace and other names
// (7087, ZEEX_Error).
inline const ZEST_String& zesc_checked(const ZEST_String& text)
{
    text.CheckCharCount(30);
    return text;
}

// One physical attribute node into object, when object has that attribute
// (PCTUSED only on tables and clusters, NOSORT only on indexes); returns
// whether the node was one.
template <class T>
bool zesc_physical_attribute(const zepr_tree* node, T& object)
{
    switch (node->opcode) {
    case ZESM_OP_TABLESPACE: {
        ZEST_String text;
        zels_get_first_leaf(node, text);
        object.Tablespace_name(zesc_checked(text));
        return true;
    }
    case ZESM_OP_PCTFREE: object.Pctfree(zesc_first_integer(node)); return true;
    case ZESM_OP_INITRANS: object.Initrans(zesc_first_integer(node)); return true;
    case ZESM_OP_MAXTRANS: object.Maxtrans(zesc_first_integer(node)); return true;
    case ZESM_OP_STORAGE: zels_set_segment_storage(node, object.Segment()); return true;
    case ZESM_OP_PCTUSED:
        if constexpr (requires { object.Pctused(1L); }) {
            object.Pctused(zesc_first_integer(node));
            return true;
        }
        return false;
    case ZESM_OP_NOSORT:
        if constexpr (requires { object.Nosort(1L); }) {
            object.Nosort(1);
            return true;
        }
        return false;
    default: return false;
    }
}

// The registers of the definition files' tree walk (zess_tree_walk.h).
#include "zess_tree_walk.h"

void ZESS_Registers::Take(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT:
        integer = leaf->int_value;
        real = leaf->int_value;
        break;
    case ZEPR_LEAF_FLOAT:
        real = leaf->float_value;
        integer = static_cast<long>(leaf->float_value);
        break;
    case ZEPR_LEAF_STRING: text.Copy(*leaf->string_value); break;
    default: break;
    }
}

void ZESS_Registers::Truth(bool value)
{
    text.Copy(value ? "TRUE" : "FALSE");
    integer = value ? 1 : 0;
}

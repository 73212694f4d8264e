// Test helpers of the statement model: a parse tree written as one line
// (opcode(children), names in double quotes, integers as unsigned numbers,
// floats with a trailing "f"), and the parse of one text into that line.
#pragma once

#include <cstdio>
#include <string>

#include "zepr_tree.h"
#include "zesm_sql.h"
#include "zest_string.h"

inline std::string Dump(const zepr_tree* t)
{
    if (t == nullptr)
        return "null";
    if (t->IsLeaf()) {
        char buffer[64];
        switch (t->count) {
        case ZEPR_LEAF_INT: return std::to_string(static_cast<uint32_t>(t->int_value));
        case ZEPR_LEAF_FLOAT: std::snprintf(buffer, sizeof buffer, "%.17gf", t->float_value); return buffer;
        default: return "\"" + std::string(t->string_value->View()) + "\"";
        }
    }
    std::string out = std::to_string(t->opcode) + "(";
    for (unsigned i = 0; i < t->count; ++i)
        out += (i ? " " : "") + Dump(t->Child(i));
    return out + ")";
}

// The tree of text parsed from goal, dumped; "error N" for an exception.
inline std::string Parsed(const std::string& text, const char* goal = "kwf_req_goal")
{
    ZESM_Sql sql;
    sql.Statement(ZEST_String(std::string_view(text)));
    try {
        sql.Parse(ZEST_String(goal));
    } catch (const ZEEX_Exception& w) {
        return "error " + std::to_string(w.Status());
    }
    return Dump(sql.Tree());
}

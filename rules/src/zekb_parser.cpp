// The rule language on the parser engine: ZEKB_RuleParser with the generated
// tables, the lexical conventions (Setup_grammar), the preprocessor
// callbacks, and the optimizer that may simplify a statement's tree before
// it runs.
#include "zekb_parser.h"

#include <cstdint>

#include "zekb_engine.h"
#include "zekb_exec.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_rules_internal.h"
#include "zemm_message.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeut_settings.h"

// ---------------------------------------------------------------------------
// ZEKB_RuleParser

ZEKB_RuleParser::ZEKB_RuleParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zekb_grammar_tables);
}

const zepr_grammar& ZEKB_RuleParser::Tables()
{
    return zekb_grammar_tables;
}

// ---------------------------------------------------------------------------
// Lexical conventions

namespace {
zepr_tree* Checked_optimize(zepr_tree* tree);
}  // namespace

void ZEKB_Engine::Setup_grammar(ZEPR_Parser& parser)
{
    parser.Terminators(ZEST_String("(),[]{}`;?@."));
    parser.Operators(ZEST_String("!%&*+-/<=>~^|:"));
    parser.Set_noabbreviations();
    parser.Set_release_tree();
    parser.Set_nosingle_line();
    parser.Set_noquote_idents();
    parser.Set_noupcase_data();
    parser.Set_compound_opers();
    parser.Set_noremarks();
    parser.Set_nohints();
    parser.Set_xlate_controls();
    parser.Start_comment(ZEST_String("/*"));
    parser.End_comment(ZEST_String("*/"));
    parser.Start_comment2(ZEST_String("//"));
    parser.End_comment2(ZEST_String(""));
    parser.Prompt(ZEST_String("kbl> "));
    parser.Goal(ZEST_String("goal"));
    parser.Optimize_cb(Checked_optimize);
    ZEST_String extension;
    zeut_getenv(ZEST_String("kb_source_extension"), extension);
    parser.Default_file(extension);
    parser.Ifdef_cb(Ifdef_cb);
    // A parser started while another rule parser runs echoes its lines when
    // that one does.
    if (zekb::g_state.m_parse_list.Count() > 0) {
        auto* running = static_cast<ZEPR_Parser*>(zekb::g_state.m_parse_list.Last());
        if (running && running != &parser && running->Verify())
            parser.Set_verify();
    }
}

// ---------------------------------------------------------------------------
// The check of a built tree

bool zekb::Is_target_child(int32_t opcode, unsigned i)
{
    switch (opcode) {
    case ZEKB_OP_ASSIGN:
    case ZEKB_OP_INCREMENT:
    case ZEKB_OP_ADD_ASSIGN:
    case ZEKB_OP_DECREMENT:
    case ZEKB_OP_SUBTRACT_ASSIGN:
    case ZEKB_OP_MULTIPLY_ASSIGN:
    case ZEKB_OP_DIVIDE_ASSIGN:
    case ZEKB_OP_MODULO_ASSIGN:
    case ZEKB_OP_OR_ASSIGN:
    case ZEKB_OP_AND_ASSIGN:
    case ZEKB_OP_XOR_ASSIGN:
    case ZEKB_OP_ASSIGN_EXPRESSION:
    case ZEKB_OP_PRE_INCREMENT:
    case ZEKB_OP_PRE_DECREMENT:
    case ZEKB_OP_STRCPY:
    case ZEKB_OP_STRCAT:
    case ZEKB_OP_MEMSET:
    case ZEKB_OP_CLEAR: return i == 0;
    case ZEKB_OP_COPY: return i <= 1;
    default: return false;
    }
}

void zekb::Check_targets(const zepr_tree* tree)
{
    if (!tree || tree->IsLeaf())
        return;
    for (unsigned i = 0; i < tree->count; ++i) {
        const zepr_tree* child = tree->Child(i);
        if (Is_target_child(tree->opcode, i) && (child->IsLeaf() || child->opcode != ZEKB_OP_VARIABLE))
            zekb::Fail(ZEKB_MSG_NOT_ASSIGNABLE, static_cast<long>(tree->line));
        Check_targets(child);
    }
}

namespace {

// The commands whose numeric literal is a line or step count.
bool Takes_count(int32_t opcode)
{
    switch (opcode) {
    case ZEKB_OP_STEP_OVER:
    case ZEKB_OP_SET_BREAK_BUFFER_LINE:
    case ZEKB_OP_SET_BREAK_LINE:
    case ZEKB_OP_CANCEL_BREAK_BUFFER_LINE:
    case ZEKB_OP_CANCEL_BREAK_LINE:
    case ZEKB_OP_GOTO_BUFFER:
    case ZEKB_OP_GOTO_LINE: return true;
    default: return false;
    }
}

bool Is_wide_literal(const zepr_tree* node)
{
    return node->IsLeaf() && node->count == ZEPR_LEAF_INT && node->int_value < 0;
}

}  // namespace

void zekb::Widen_literals(zepr_tree* tree)
{
    if (!tree || tree->IsLeaf() || Takes_count(tree->opcode))
        return;
    for (unsigned i = 0; i < tree->count; ++i) {
        zepr_tree* child = tree->Child(i);
        if (!Is_wide_literal(child)) {
            Widen_literals(child);
            continue;
        }
        if (tree->opcode == ZEKB_OP_DECLARATOR && i > 0)
            continue;
        if (tree->opcode == ZEKB_OP_NEGATE && child->int_value == INT32_MIN)
            continue;
        const double value = static_cast<uint32_t>(child->int_value);
        child->count = ZEPR_LEAF_FLOAT;
        child->float_value = value;
    }
}

namespace {

// The optimize callback of every rule parser: a statement's tree is checked
// before anything runs or keeps it, its wide literals are made floats, then
// it is optimized.
zepr_tree* Checked_optimize(zepr_tree* tree)
{
    zekb::Check_targets(tree);
    zekb::Widen_literals(tree);
    return ZEKB_Engine::Optimize(tree);
}

}  // namespace

long ZEKB_Engine::Ifdef_cb(const ZEST_String& name)
{
    if (!zekb::g_state.m_variables)
        return 0;
    return Locate_variable(name, nullptr) ? 1 : 0;
}

void ZEKB_Engine::Define_cb(const ZEST_String& name, const ZEST_String& value)
{
    ZEKB_Engine handle;
    ZEST_String statement;
    statement.Format(ZEST_String("#DEFINE %1 %2"), ZEST_Arg(name), ZEST_Arg(value));
    Execute_buffer(statement);
}

// ---------------------------------------------------------------------------
// Optimizer

namespace {

// Replaces node by its child i: the child is detached, the node released.
zepr_tree* Replace_by_child(zepr_tree* node, unsigned i)
{
    zepr_tree* child = node->Child(i);
    node->Child(i) = node->Child(node->count - 1);
    --node->count;
    ZEPR_TreeOps::Release_tree(node);
    return child;
}

bool Is_zero_leaf(const zepr_tree* leaf)
{
    switch (leaf->count) {
    case ZEPR_LEAF_INT: return leaf->int_value == 0;
    case ZEPR_LEAF_FLOAT: return leaf->float_value == 0.0;
    case ZEPR_LEAF_STRING: return leaf->string_value->IsEmpty() != 0;
    default: return false;
    }
}

zepr_tree* New_leaf(const zepr_tree* origin, uint16_t type)
{
    zepr_tree* leaf = nullptr;
    ZEPR_TreeOps::Build_leaf(&leaf, type);
    leaf->line = origin->line;
    leaf->source_hash = origin->source_hash;
    return leaf;
}

// The value of + - * / of literals, computed as the interpreter computes
// it; false (nothing signalled, nothing left on the stack) when an operand
// does not convert ('n/a' * 2): the node then stays for run time, which
// refuses it only if and when it runs, so that a compiled rule behaves as
// its source.
bool Folded_value(zepr_tree* tree, double& result)
{
    const long depth = ZEKB_Engine::Arg_count();
    ZEMM_DiscardScope scope;
    try {
        ZEKB_Engine::Execute(tree);
        zekb::Held value(ZEKB_Engine::Pop_arg());
        result = value->Float();
        return true;
    } catch (const ZEEX_Exception&) {
        // A failed operation has released what it left on the stack.
        while (ZEKB_Engine::Arg_count() > depth)
            ZEKB_Engine::Pop_arg();
        return false;
    }
}

}  // namespace

long ZEKB_Engine::Check_nodes(zepr_tree* node)
{
    long all_leaves = 1;
    for (unsigned i = 0; i < node->count; ++i) {
        node->Child(i) = Optimize(node->Child(i));
        if (!node->Child(i)->IsLeaf())
            all_leaves = 0;
    }
    return all_leaves;
}

zepr_tree* ZEKB_Engine::Optimize(zepr_tree* tree)
{
    if (!zekb::g_state.m_optimize_source || !tree || tree->IsLeaf())
        return tree;
    switch (tree->opcode) {
    case ZEKB_OP_STATEMENT:
    case ZEKB_OP_BLOCK:
        Check_nodes(tree);
        if (tree->count == 1)
            return Replace_by_child(tree, 0);
        return tree;
    case ZEKB_OP_PRINT:
    case ZEKB_OP_DEBUG:
    case ZEKB_OP_LOAD_BUFFER:
    case ZEKB_OP_UNLOAD_BUFFER:
        tree->opcode = ZEKB_OP_NULL_STATEMENT;
        ++zekb::g_statements_left_out;
        return tree;
    case ZEKB_OP_ASSIGN:  // assignment
        Check_nodes(tree);
        if (tree->count == 2 && tree->Child(1)->IsLeaf() && Is_zero_leaf(tree->Child(1))) {
            zepr_tree* value = tree->Child(1);
            tree->count = 1;
            tree->opcode = ZEKB_OP_CLEAR;  // CLEAR of the target
            ZEPR_TreeOps::Release_tree(value);
        }
        return tree;
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE: {
        double result = 0.0;
        if (!Check_nodes(tree) || !Folded_value(tree, result))
            return tree;
        zepr_tree* leaf = New_leaf(tree, ZEPR_LEAF_FLOAT);
        leaf->float_value = result;
        ZEPR_TreeOps::Release_tree(tree);
        return leaf;
    }
    case ZEKB_OP_DECLARATOR:
        // A negative size stays a negation: folded into its literal it would
        // read as a size beyond the limit (a literal's value is unsigned).
        for (unsigned i = 0; i < tree->count; ++i) {
            if (tree->Child(i)->opcode == ZEKB_OP_NEGATE)
                Check_nodes(tree->Child(i));
            else
                tree->Child(i) = Optimize(tree->Child(i));
        }
        return tree;
    case ZEKB_OP_NEGATE: {  // negation
        // A literal's integer leaf holds the unsigned value written (2147483648
        // negates to the int -2147483648); an integer leaf folded from a
        // negation holds a signed one, whose most negative value negates to
        // the float 2147483648, as at run time.
        const bool literal = tree->Child(0)->IsLeaf();
        Check_nodes(tree);
        zepr_tree* child = tree->Child(0);
        if (!child->IsLeaf())
            return tree;
        if (child->count == ZEPR_LEAF_INT && !literal && child->int_value == INT32_MIN) {
            zepr_tree* leaf = New_leaf(tree, ZEPR_LEAF_FLOAT);
            leaf->float_value = 2147483648.0;
            ZEPR_TreeOps::Release_tree(tree);
            return leaf;
        }
        if (child->count == ZEPR_LEAF_INT)
            child->int_value = static_cast<int32_t>(0u - static_cast<uint32_t>(child->int_value));
        else if (child->count == ZEPR_LEAF_FLOAT)
            child->float_value = -child->float_value;
        else
            return tree;
        return Replace_by_child(tree, 0);
    }
    case ZEKB_OP_CONCAT: {  // concatenation
        if (Check_nodes(tree)) {
            ZEST_String text;
            ZEST_String part;
            for (unsigned i = 0; i < tree->count; ++i) {
                ZEPR_TreeOps::Get_leaf(tree->Child(i), part);
                text += part;
            }
            zepr_tree* leaf = New_leaf(tree, ZEPR_LEAF_STRING);
            *leaf->string_value = text;
            ZEPR_TreeOps::Release_tree(tree);
            return leaf;
        }
        if (tree->count == 1)
            return Replace_by_child(tree, 0);
        return tree;
    }
    default: Check_nodes(tree); return tree;
    }
}

// Building the compact statement form of a definition (zekb_program.h): the
// tree of the body is read once and every node that the form carries out
// itself gets a Code record with the codes of its operands; the handlers are
// chosen by zekb_program_run.cpp. A node the form does not carry out gets a
// record without operands that hands it to the tree walk.
#include "zekb_program.h"

#include <new>
#include <string_view>

#include "zekb_frame.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_var.h"
#include "zest_string.h"

namespace zekb {

namespace {

// Copies the first two operand codes where the handlers read them.
Code& Finished(Code& c)
{
    if (c.count > 0)
        c.a = c.child[0];
    if (c.count > 1)
        c.b = c.child[1];
    return c;
}

bool Is_name_leaf(const zepr_tree* node)
{
    return node->IsLeaf() && node->count == ZEPR_LEAF_STRING;
}

// A call site whose callee is a plain or package-qualified name (not
// "*name", whose text may change from run to run).
bool Has_fixed_callee(const zepr_tree* node)
{
    if (node->count < 2 || node->Child(1)->opcode != ZEKB_OP_ARGUMENTS)
        return false;
    const zepr_tree* callee = node->Child(0);
    return Is_name_leaf(callee) || callee->opcode == ZEKB_OP_QUALIFIED_NAME;
}

// A body nested too deep for the stack left: the tree walk runs it.
struct Too_deep { };

class Builder {
public:
    explicit Builder(Program& program) : m_program(program) { }

    Code* Statement(zepr_tree* node);
    Code* Value(zepr_tree* node);

private:
    Code* Wrapped(zepr_tree* wrapper);
    Code* Statements(zepr_tree* node);
    Code* Call(zepr_tree* node, bool statement);
    Code* Reference(zepr_tree* node);
    // Codes of every child of node, as values.
    Code* With_values(zepr_tree* node, bool statement);
    // A code for an optional part of FOR: null when it is left out.
    Code* Optional_statement(zepr_tree* node);
    Code* Optional_value(zepr_tree* node);

    Program& m_program;
};

Code* Builder::Wrapped(zepr_tree* wrapper)
{
    if (wrapper->count == 0) {
        Code* c = m_program.New_code(wrapper);
        c->wrapper = wrapper;
        Bind_statement(Finished(*c));  // an empty statement: only the debugger's check
        return c;
    }
    Code* inner = Statement(wrapper->Child(0));
    if (!inner->wrapper) {
        inner->wrapper = wrapper;
        return inner;
    }
    // A wrapper around a wrapped statement: both are checked.
    Code* c = m_program.New_code(wrapper);
    c->wrapper = wrapper;
    c->child = m_program.New_children(1);
    c->child[0] = inner;
    c->count = 1;
    Bind_statement(Finished(*c));
    return c;
}

Code* Builder::Statements(zepr_tree* node)
{
    Code* c = m_program.New_code(node);
    c->child = m_program.New_children(node->count);
    c->count = node->count;
    for (unsigned i = 0; i < node->count; ++i)
        c->child[i] = Statement(node->Child(i));
    Bind_statement(Finished(*c));
    return c;
}

Code* Builder::With_values(zepr_tree* node, bool statement)
{
    Code* c = m_program.New_code(node);
    c->child = m_program.New_children(node->count);
    c->count = node->count;
    for (unsigned i = 0; i < node->count; ++i)
        c->child[i] = Value(node->Child(i));
    if (statement)
        Bind_statement(Finished(*c));
    else
        Bind_value(Finished(*c));
    return c;
}

Code* Builder::Optional_statement(zepr_tree* node)
{
    return node->opcode == ZEKB_OP_OMITTED ? nullptr : Statement(node);
}

Code* Builder::Optional_value(zepr_tree* node)
{
    return node->opcode == ZEKB_OP_OMITTED ? nullptr : Value(node);
}

Code* Builder::Statement(zepr_tree* node)
{
    if (Stack_low())
        throw Too_deep();
    switch (node->opcode) {
    case ZEKB_OP_STATEMENT: return Wrapped(node);
    case ZEKB_OP_STATEMENT_LIST:
    case ZEKB_OP_BLOCK: return Statements(node);
    case ZEKB_OP_IF:
        if (node->count == 2 || node->count == 3) {
            Code* c = m_program.New_code(node);
            c->child = m_program.New_children(node->count);
            c->count = node->count;
            c->child[0] = Value(node->Child(0));
            for (unsigned i = 1; i < node->count; ++i)
                c->child[i] = Statement(node->Child(i));
            Bind_statement(Finished(*c));
            return c;
        }
        break;
    case ZEKB_OP_WHILE:
        if (node->count == 2) {
            Code* c = m_program.New_code(node);
            c->child = m_program.New_children(2);
            c->count = 2;
            c->child[0] = Value(node->Child(0));
            c->child[1] = Statement(node->Child(1));
            Bind_statement(Finished(*c));
            return c;
        }
        break;
    case ZEKB_OP_FOR:
        if (node->count == 4) {
            Code* c = m_program.New_code(node);
            c->child = m_program.New_children(4);
            c->count = 4;
            c->child[0] = Optional_statement(node->Child(0));
            c->child[1] = Optional_value(node->Child(1));
            c->child[2] = Optional_statement(node->Child(2));
            c->child[3] = Statement(node->Child(3));
            Bind_statement(Finished(*c));
            return c;
        }
        break;
    case ZEKB_OP_ASSIGN:
    case ZEKB_OP_ADD_ASSIGN:
    case ZEKB_OP_SUBTRACT_ASSIGN:
    case ZEKB_OP_MULTIPLY_ASSIGN:
    case ZEKB_OP_DIVIDE_ASSIGN:
        if (node->count == 2)
            return With_values(node, true);
        break;
    case ZEKB_OP_INCREMENT:
    case ZEKB_OP_DECREMENT:
        if (node->count == 1)
            return With_values(node, true);
        break;
    case ZEKB_OP_RETURN:
        if (node->count <= 1)
            return With_values(node, true);
        break;
    case ZEKB_OP_CALL_STATEMENT:
    case ZEKB_OP_CALL:
        if (Has_fixed_callee(node))
            return Call(node, true);
        break;
    default: break;
    }
    // Anything else runs through the tree walk.
    Code* c = m_program.New_code(node);
    Bind_statement(Finished(*c));
    return c;
}

Code* Builder::Call(zepr_tree* node, bool statement)
{
    const zepr_tree* actuals = node->Child(1);
    Code* c = m_program.New_code(node);
    c->child = m_program.New_children(actuals->count);
    c->count = actuals->count;
    for (unsigned i = 0; i < actuals->count; ++i) {
        zepr_tree* actual = actuals->Child(i);
        bool by_reference = false;
        if ((actual->opcode == ZEKB_OP_BY_REFERENCE || actual->opcode == ZEKB_OP_BY_VALUE) && actual->count > 0) {
            by_reference = actual->opcode == ZEKB_OP_BY_REFERENCE;
            actual = actual->Child(0);
        }
        c->child[i] = Value(actual);
        c->child[i]->by_reference = by_reference;
    }
    c->callee = nullptr;
    Bind_call(Finished(*c), statement);
    return c;
}

Code* Builder::Reference(zepr_tree* node)
{
    Code* c = m_program.New_code(node);
    if (node->count == 1 && Is_name_leaf(node->Child(0))) {
        // A plain name: the call's argument or a slot.
        const long argument = m_program.Dummy_index(node->Child(0));
        if (argument >= 0) {
            c->form = Form::Argument;
            c->argument = argument;
        } else {
            c->form = Form::Name;
            c->slot = m_program.Slot_of(node->Child(0));
        }
        Bind_value(Finished(*c));
        return c;
    }
    // A path: one code per child (names, subscripts with their index).
    c->child = m_program.New_children(node->count);
    c->count = node->count;
    bool first = true;
    bool walk = false;
    for (unsigned i = 0; i < node->count; ++i) {
        zepr_tree* part = node->Child(i);
        Code* p = m_program.New_code(part);
        if (Is_name_leaf(part) && first) {
            first = false;
            const long argument = m_program.Dummy_index(part);
            if (argument >= 0) {
                p->form = Form::Argument;
                p->argument = argument;
            } else {
                p->form = Form::Name;
                p->slot = m_program.Slot_of(part);
            }
        } else if (part->opcode == ZEKB_OP_SUBSCRIPT) {
            if (part->count == 0) {
                walk = true;
            } else {
                p->child = m_program.New_children(1);
                p->count = 1;
                p->child[0] = Value(part->Child(0));
                Finished(*p);
            }
        }
        c->child[i] = p;
    }
    if (walk) {
        c->child = nullptr;
        c->count = 0;
    }
    Bind_path(Finished(*c), !walk);
    return c;
}

Code* Builder::Value(zepr_tree* node)
{
    if (Stack_low())
        throw Too_deep();
    if (node->IsLeaf()) {
        Code* c = m_program.New_code(node);
        switch (node->count) {
        case ZEPR_LEAF_INT:
            c->form = Form::Int_literal;
            c->i = node->int_value;
            c->constant = m_program.Constant_of(node);
            break;
        case ZEPR_LEAF_FLOAT:
            c->form = Form::Float_literal;
            c->d = node->float_value;
            c->constant = m_program.Constant_of(node);
            break;
        case ZEPR_LEAF_STRING:
            c->form = Form::Text_literal;
            c->constant = m_program.Constant_of(node);
            break;
        default: break;
        }
        Bind_value(Finished(*c));
        return c;
    }
    switch (node->opcode) {
    case ZEKB_OP_VARIABLE:
        if (node->count > 0)
            return Reference(node);
        break;
    case ZEKB_OP_ADD:
    case ZEKB_OP_SUBTRACT:
    case ZEKB_OP_MULTIPLY:
    case ZEKB_OP_DIVIDE:
    case ZEKB_OP_MODULO:
    case ZEKB_OP_EQUAL:
    case ZEKB_OP_NOT_EQUAL:
    case ZEKB_OP_GREATER:
    case ZEKB_OP_LESS:
    case ZEKB_OP_GREATER_EQUAL:
    case ZEKB_OP_LESS_EQUAL:
        if (node->count == 2)
            return With_values(node, false);
        break;
    case ZEKB_OP_CALL:
        if (Has_fixed_callee(node))
            return Call(node, false);
        break;
    default: break;
    }
    // Anything else is the tree walk's value.
    Code* c = m_program.New_code(node);
    Bind_value(Finished(*c));
    return c;
}

}  // namespace

Program::Program(zepr_tree* definition)
{
    const zepr_tree* dummies = definition->Child(1);
    for (unsigned i = 0; i < dummies->count; ++i)
        m_dummies.push_back(dummies->Child(i));
    try {
        Builder builder(*this);
        m_body = builder.Statement(definition->Child(2));
    } catch (...) {
        for (ZEKB_Var_c* v : m_constants)
            delete v;
        throw;
    }
}

Program::~Program()
{
    for (ZEKB_Var_c* v : m_constants)
        delete v;
}

Code* Program::New_code(zepr_tree* node)
{
    Code& c = m_codes.emplace_back();
    c.node = node;
    return &c;
}

Code** Program::New_children(std::size_t n)
{
    if (n == 0)
        return nullptr;
    m_children.emplace_back(new Code*[n]());
    return m_children.back().get();
}

Slot* Program::Slot_of(const zepr_tree* name)
{
    const std::string_view text = name->string_value->View();
    auto found = m_slot_index.find(text);
    if (found != m_slot_index.end())
        return found->second;
    Slot& s = m_slots.emplace_back();
    s.name = name;
    s.hash = name->string_value->ComputeHash();
    m_slot_index.emplace(text, &s);
    return &s;
}

ZEKB_Var_c* Program::Constant_of(const zepr_tree* leaf)
{
    m_constants.reserve(m_constants.size() + 1);
    // Constants live on the heap, not in the state's pools, and are never
    // temporaries: releasing one as an operand does nothing.
    ZEKB_Var_c::Hide_cache();
    ZEKB_Var_c* value = nullptr;
    try {
        switch (leaf->count) {
        case ZEPR_LEAF_INT: value = new ZEKB_Int_c(static_cast<long>(leaf->int_value)); break;
        case ZEPR_LEAF_FLOAT: value = new ZEKB_Float_c(leaf->float_value); break;
        default: value = new ZEKB_Str_c(*leaf->string_value); break;
        }
    } catch (...) {
        ZEKB_Var_c::Restore_cache();
        throw;
    }
    ZEKB_Var_c::Restore_cache();
    value->Hide_tmp();
    m_constants.push_back(value);
    return value;
}

long Program::Dummy_index(const zepr_tree* name) const
{
    const std::string_view text = name->string_value->View();
    for (std::size_t i = 0; i < m_dummies.size(); ++i) {
        const zepr_tree* d = m_dummies[i];
        if (d->IsLeaf() && d->count == ZEPR_LEAF_STRING && d->string_value->View() == text)
            return static_cast<long>(i);
    }
    return -1;
}

Program* Build_program(rule* r)
{
    zepr_tree* definition = r->definition;
    // The form reads the call's arguments by the index of their dummy
    // names: only a definition whose dummy names are its argument count.
    if (r->walked || r->external || !definition || definition->count < 3 ||
        definition->Child(1)->opcode != ZEKB_OP_PARAMETERS ||
        definition->Child(1)->count != static_cast<unsigned>(r->argument_count) ||
        definition->Child(2)->opcode != ZEKB_OP_STATEMENT_LIST)
        return nullptr;
    try {
        r->program = new Program(definition);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the tree walk runs the body this time
    } catch (const Too_deep&) {
        r->walked = 1;  // and every time
        return nullptr;
    }
    return r->program;
}

void Release_program(rule* r)
{
    delete r->program;
    r->program = nullptr;
}

}  // namespace zekb

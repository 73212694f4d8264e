// Helpers of the loading, binary-file and intrinsic tests.
#include "zekb_loading_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "zefl_file.h"
#include "zekb_parser.h"
#include "zekb_state.h"
#include "zesb_symbol.h"
#include "zekb_test_support.h"

namespace zekb_test {

namespace {

// Turns rule text into owned trees and runs single intrinsics on them for the tests. Parse_all
// hands the text to a parser whose callback copies the trees into a vector, Parse_one takes the
// first of them, and Run_intrinsic searches that tree for an opcode and reads back what the
// intrinsic left on the operand stack. The optimizer switch, the rule table and the operand stack
// belong to the engine's shared state, so the helpers restore or check what they disturb.
struct Collected {
    std::vector<Tree>* trees;
};

void Keep(void* data, zepr_tree* tree)
{
    zepr_tree* copy = nullptr;
    // The Tree in the vector releases what it holds, so it gets a copy of its own and not the
    // parser's tree.
    ZEPR_TreeOps::Copy_tree(&copy, tree);
    static_cast<Collected*>(data)->trees->emplace_back(copy);
}

void Name_of(ZESB_Element_c& entry)
{
    static_cast<std::vector<std::string>*>(entry.Data2())->push_back(entry.Name()->Text());
}

}  // namespace

std::vector<Tree> Parse_all(const std::string& text, bool optimize)
{
    std::vector<Tree> trees;
    Collected collected{&trees};
    const long saved = zekb::g_state.m_optimize_source;
    zekb::g_state.m_optimize_source = optimize ? 1 : 0;
    // A parse error must not leave the changed optimizer switch behind for later parses, so it is
    // put back on both ways out.
    try {
        ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
        Rules_access::Setup_grammar(parser);
        parser.Input_buffer(ZEST_String(text.c_str()));
        parser.Interp_cb(Keep);
        parser.Data(&collected);
        parser.Parse();
    } catch (...) {
        zekb::g_state.m_optimize_source = saved;
        throw;
    }
    zekb::g_state.m_optimize_source = saved;
    return trees;
}

Tree Parse_one(const std::string& text, bool optimize)
{
    std::vector<Tree> trees = Parse_all(text, optimize);
    // Text without a statement gives a null Tree; front() on an empty vector would be undefined.
    if (trees.empty())
        return Tree();
    return std::move(trees.front());
}

std::string Scratch::Read(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Scratch::Names() const
{
    std::vector<std::string> names;
    if (DIR* d = opendir(Path().c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Run_intrinsic(void (*intrinsic)(zepr_tree*), const std::string& statement, int opcode, int* kind)
{
    Tree tree = Parse_one(statement);
    if (!tree) {
        ADD_FAILURE() << "nothing parsed: " << statement;
        return "";
    }
    zepr_tree* node = ZEPR_TreeOps::Find_opcode(tree.get(), opcode);
    if (!node) {
        ADD_FAILURE() << "no node " << opcode << " in " << Shape(tree.get());
        return "";
    }
    // The depth is compared, not assumed to be zero, so values already on the stack do not matter.
    const long depth = ZEKB_Engine::Arg_count();
    intrinsic(node);
    if (kind)
        *kind = -1;
    if (ZEKB_Engine::Arg_count() == depth)
        return "";
    EXPECT_EQ(ZEKB_Engine::Arg_count(), depth + 1) << statement;
    ZEKB_Var_c* value = ZEKB_Engine::Pop_arg();
    if (kind)
        *kind = value->Datatype();
    ZEST_String buffer;
    // The text is copied into a std::string before the value is released; a struct gives "" and is
    // told apart by kind.
    const std::string text = value->Is_struct() ? "" : value->String(buffer).Text();
    value->Deallocate_tmp();
    return text;
}

std::vector<std::string> Rule_names()
{
    std::vector<std::string> names;
    zekb::g_state.m_rules->Traverse(Name_of, &names);
    std::sort(names.begin(), names.end());
    return names;
}

rule* Record(const char* name)
{
    return static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, ZEST_String(name)));
}

}  // namespace zekb_test

// Test support for zepgen: see zepgen_test_support.h.
#include "zepgen_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace zepgen_test {

// Builds parse tables from grammar text, presents them as a zepr_grammar and parses single lines
// with them, so that tests can compare messages and trees as text. Build collects tables and
// diagnostics in one Built, from which Messages picks those of one kind in their reported order.
// Table_view then aims a descriptor at the tables, and Parse runs a Driver over it. The Driver
// works with a stack of expected symbols beside a list of open operators and a list of operands,
// and prints the finished tree.
std::vector<std::string> Built::Messages(zepgen::Diagnostic::Kind kind) const
{
    std::vector<std::string> out;
    for (const zepgen::Diagnostic& d : diags.All())
        if (d.kind == kind)
            out.push_back(diags.Format(d));
    return out;
}

std::unique_ptr<Built> Build(const std::string& text)
{
    auto b = std::make_unique<Built>();
    zepgen::Grammar g = zepgen::Read_grammar(text, b->diags);
    if (b->diags.Count(zepgen::Diagnostic::Error) == 0)
        b->tables = zepgen::Build_tables(g, b->diags);
    // Counted again because Build_tables receives the same diagnostics: an error it reports must
    // clear ok too.
    b->ok = b->diags.Count(zepgen::Diagnostic::Error) == 0;
    return b;
}

std::string Read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // EXPECT_TRUE records the failure but does not leave the function, so the caller still gets a
    // text, an empty one when the file did not open.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Table_view::Table_view(const zepgen::Tables& t)
{
    // The names are not copied: these pointers lead into the strings of t.V. The list has to be
    // complete before data() is taken below, since push_back may move the array.
    for (const std::string& name : t.V)
        m_names.push_back(name.c_str());
    m_g.V = m_names.data();
    m_g.V_index = t.V_index.data();
    m_g.Reserved_limit = t.Reserved_limit;
    m_g.NT = t.NT;
    m_g.NT1 = t.NT1;
    m_g.NSY = t.NSY;
    m_g.Nprod = t.Nprod;
    m_g.Eofile = static_cast<uint16_t>(t.Eofile);
    m_g.Ident = static_cast<uint16_t>(t.Ident);
    m_g.Strings = static_cast<uint16_t>(t.Strings);
    m_g.Intconst = static_cast<uint16_t>(t.Intconst);
    m_g.Integer = static_cast<uint16_t>(t.Integer);
    // Parsing starts from the first goal of the grammar; further goals are not reachable through
    // this view.
    m_g.Goal = static_cast<uint16_t>(t.goals.empty() ? 0 : t.goals[0]);
    m_g.Entries = t.Entries.data();
    m_g.Init = t.Init.data();
    m_g.Fin = t.Fin.data();
    m_g.Ptr = t.Ptr.data();
    m_g.Prod_num = t.Prod_num.data();
    m_g.Nruns = static_cast<int32_t>(t.Init.size());
    m_g.Nprod_num = static_cast<int32_t>(t.Prod_num.size());
    m_g.Lhs = t.Lhs.data();
    m_g.Pr_length = t.Pr_length.data();
    m_g.Pr_ptr = t.Pr_ptr.data();
    m_g.Rhs = t.Rhs.data();
    m_g.Nrhs = static_cast<int32_t>(t.Rhs.size());
    m_g.Terminal = t.Terminal.data();
    m_g.Nonempty = t.Nonempty.data();
    m_g.Operator_token = t.Operator_token.data();
    m_g.Preceding_operands = t.Preceding_operands.data();
    m_g.Is_semantic_token = t.Is_semantic_token.data();
    m_g.Reserved_words = t.Reserved_words.data();
    m_g.Terminal_heads = t.Terminal_heads.data();
    m_g.Terminal_heads_index = t.Terminal_heads_index.data();
    m_g.Nheads = static_cast<int32_t>(t.Terminal_heads.size());
    m_g.Produces_empty = t.Produces_empty.data();
    m_g.Blob_vector = t.Blob_vector.data();
    m_g.Prodn_index = t.Prodn_index.data();
    m_g.Prodn_to_apply = t.Prodn_to_apply.data();
    m_g.Nprodn = static_cast<int32_t>(t.Prodn_to_apply.size());
    m_g.Within_symb = t.Within_symb.data();
    m_g.Contig = t.Contig.data();
    m_g.Bit_row_words = t.Bit_row_words;
}

namespace {

struct Node {
    std::string text;  // leaf text, or the opcode of a node
    std::vector<Node> kids;
    // Kept separately from kids because an operator without operands is still a node and prints
    // with empty parentheses, as in "112()".
    bool leaf = true;

    std::string Print() const
    {
        if (leaf)
            return text;
        std::string out = text + "(";
        for (size_t i = 0; i < kids.size(); ++i)
            out += (i ? "," : "") + kids[i].Print();
        return out + ")";
    }
};

// Predictive parser for one line. m_stack and m_pending grow and shrink together: m_pending[i]
// counts the operators whose nodes are built once the symbol m_stack[i] is finished.
class Driver {
public:
    Driver(const zepr_grammar& g, const std::string& line) : m_g(g), m_line(line) { }

    std::string Run()
    {
        // The end marker lies under the goal, so tokens left over after the goal meet it and give
        // an error. The stack must be filled before the first Scan, which looks at its top.
        m_stack = {m_g.Eofile, m_g.Goal};
        m_pending = {0, 0};
        Scan();
        while (m_stack.size() > 1 || m_token != m_g.Eofile) {
            size_t level = m_stack.size() - 1;
            int x = m_stack[level];
            if (x <= m_g.NT) {
                if (x != m_token && !Repair(x))
                    return "error at " + m_text;
                if (m_g.Is_semantic_token[m_token])
                    Leaf();
                Build_pending(level);
                Pop();
                Scan();
                continue;
            }
            int p = zepr_select(m_g, x, m_token);
            // A successful Repair has changed m_token to the name token, so the production must be
            // selected again.
            if (p == 0 && Repair(x))
                p = zepr_select(m_g, x, m_token);
            if (p == 0)
                return "error at " + m_text;
            if (m_g.Operator_token[p]) {
                // The base is fixed before this production's own token becomes a leaf. With one
                // operand a in place and one preceding operand, base is 1 - 1 = 0, so the node
                // later takes a together with what follows it.
                m_ops.push_back({m_g.Operator_token[p], m_operands.size() - m_g.Preceding_operands[p]});
                ++m_pending[level];
            }
            if (!m_g.Nonempty[p]) {
                Build_pending(level);
                Pop();
                continue;
            }
            // Such a production starts with the current token, which is consumed here; the symbols
            // pushed from Rhs are those still to be matched.
            bool consume = m_g.Terminal[p];
            if (consume && m_g.Is_semantic_token[m_token])
                Leaf();
            if (m_g.Pr_length[p] == 0) {
                Build_pending(level);
                Pop();
            } else {
                // The count is saved before Pop discards it and goes to the slot at level, now
                // held by the last symbol of the right side. For X Y Z the loop pushes Z, Y, X, so
                // the nodes are built when Z is finished.
                int pending = m_pending[level];
                Pop();
                for (int i = m_g.Pr_length[p]; i-- > 0;) {
                    m_stack.push_back(m_g.Rhs[m_g.Pr_ptr[p] + i]);
                    m_pending.push_back(0);
                }
                m_pending[level] = pending;
            }
            // Scanning comes after the stack change because a blob nonterminal on top changes how
            // the next token is read.
            if (consume)
                Scan();
        }
        while (!m_ops.empty())
            Build_node();
        return m_operands.empty() ? "" : m_operands[0].Print();
    }

private:
    struct Op {
        int opcode;
        size_t base;
    };

    // A keyword or string where only a name fits becomes a name.
    bool Repair(int x)
    {
        bool keyword = m_token <= m_g.NT && m_g.Reserved_words[m_token];
        if (!(keyword || m_token == m_g.Strings) || m_g.Ident == 0)
            return false;
        // A terminal must be the name token itself; a nonterminal must have a production for it.
        // m_text stays untouched, so the leaf keeps the word as typed.
        bool wanted = x <= m_g.NT ? x == m_g.Ident : zepr_select(m_g, x, m_g.Ident) != 0;
        if (wanted)
            m_token = m_g.Ident;
        return wanted;
    }

    void Scan()
    {
        if (m_g.Blob_vector[m_stack.back()]) {
            // Taken from the cursor without skipping blanks, so the text includes the blank that
            // ended the previous token.
            m_text = m_line.substr(m_cursor);
            m_cursor = m_line.size();
            m_token = m_g.Strings;
            return;
        }
        while (m_cursor < m_line.size() && m_line[m_cursor] == ' ')
            ++m_cursor;
        size_t start = m_cursor;
        while (m_cursor < m_line.size() && m_line[m_cursor] != ' ')
            ++m_cursor;
        m_text = m_line.substr(start, m_cursor - start);
        if (m_text.empty()) {
            m_text = "_|_";
            m_token = m_g.Eofile;
        } else if (m_text[0] == '\'' || m_text[0] == '"') {
            m_text = m_text.substr(1, m_text.size() - 2);
            m_token = m_g.Strings;
        } else if (std::isdigit(static_cast<unsigned char>(m_text[0]))) {
            m_token = m_g.Intconst;
        } else {
            std::string upper = m_text;
            // Only the copy used for the lookup is changed to upper case; leaves and error
            // messages show the original spelling.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            int chars = static_cast<int>(upper.size());
            m_token = zepr_keyword(m_g, upper.c_str(), chars);
            if (m_token == 0)
                m_token = m_g.Ident;
        }
    }

    void Leaf() { m_operands.push_back(Node{m_text, {}, true}); }

    // Closes the newest operator: the operands from its base upward become its children and the
    // node takes their place. With operands x, a, b and base 1, the list becomes x, 112(a,b) for
    // opcode 112.
    void Build_node()
    {
        Op op = m_ops.back();
        m_ops.pop_back();
        Node n{std::to_string(op.opcode), {}, false};
        n.kids.assign(m_operands.begin() + static_cast<long>(op.base), m_operands.end());
        m_operands.resize(op.base);
        m_operands.push_back(n);
    }

    // Called for the top symbol, when the operators of symbols above it are already built, so the
    // last entries of m_ops are the ones counted here.
    void Build_pending(size_t level)
    {
        for (; m_pending[level] > 0; --m_pending[level])
            Build_node();
    }

    void Pop()
    {
        m_stack.pop_back();
        m_pending.pop_back();
    }

    const zepr_grammar& m_g;
    std::string m_line;
    size_t m_cursor = 0;
    int m_token = 0;
    std::string m_text;
    std::vector<int> m_stack;
    std::vector<int> m_pending;
    std::vector<Op> m_ops;
    std::vector<Node> m_operands;
};

}  // namespace

std::string Parse(const zepr_grammar& g, const std::string& line)
{
    return Driver(g, line).Run();
}

}  // namespace zepgen_test

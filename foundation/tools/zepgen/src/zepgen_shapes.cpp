// zepgen node shapes: an abstract run of the parser's operand building over
// the productions. Each nonterminal yields, for each number of operands it
// takes from before its own start (a production with "takes k" moves its
// node's start back over k operands), a summary of the operands it leaves:
// their least and greatest count and whether the first, the last or all of
// them are always string leaves. The summaries are the least fixed point of
// the productions; recursion drives a count to "many".
#include "zepgen_shapes.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace zepgen {

namespace {

constexpr int kMany = 1000;  // a count this high stands for "no bound"
constexpr int kMostTaken = 64;

// Summary of a run of operands; the flags hold vacuously for an empty run.
struct Run {
    int min = 0;
    int max = 0;
    bool all = true;
    bool first = true;
    bool last = true;
    bool operator==(const Run&) const = default;
};

int Add(int a, int b)
{
    return std::min(a + b, kMany);
}

Run Leaf(bool name)
{
    return Run{1, 1, name, name, name};
}

Run Concat(const Run& a, const Run& b)
{
    Run r;
    r.min = Add(a.min, b.min);
    r.max = Add(a.max, b.max);
    r.all = a.all && b.all;
    r.first = a.max == 0 ? b.first : a.min > 0 ? a.first : a.first && b.first;
    r.last = b.max == 0 ? a.last : b.min > 0 ? b.last : a.last && b.last;
    return r;
}

Run Union(const Run& a, const Run& b)
{
    return Run{std::min(a.min, b.min), std::max(a.max, b.max), a.all && b.all, a.first && b.first, a.last && b.last};
}

// a without its last c operands (a holds at least c).
Run Drop(const Run& a, int c)
{
    if (c == 0)
        return a;
    Run r = a;
    r.min = a.min - c;
    r.max = a.max >= kMany ? kMany : a.max - c;
    r.last = r.max == 0 || a.all;
    return r;
}

// Operands taken from before -> the run left.
using Yield = std::map<int, Run>;

void Merge(Yield& into, int taken, const Run& run)
{
    auto it = into.find(taken);
    if (it == into.end())
        into.emplace(taken, run);
    else
        it->second = Union(it->second, run);
}

class Analysis {
public:
    Analysis(const Grammar& g, Diagnostics& diags) : m_g(g), m_diags(diags), m_yield(g.symbols.size())
    {
        for (int s : g.semantic)
            m_leaf.insert(s);
        m_before.assign(g.symbols.size(), true);
        for (int goal : g.goals)
            m_before[goal] = false;
    }

    std::vector<Node_shape> Run_all()
    {
        Compute_yields();
        Compute_before();
        return Shapes();
    }

private:
    // What symbol s leaves on the operand stack.
    Yield Of_symbol(int s) const
    {
        const Symbol& sym = m_g.symbols[s];
        if (sym.terminal) {
            if (!m_leaf.count(s))
                return Yield{{0, Run{}}};
            return Yield{{0, Leaf(s == m_g.ident || s == m_g.strings)}};
        }
        return m_yield[s];
    }

    // state followed by item; false when a count becomes ambiguous.
    bool Step(const Yield& state, const Yield& item, Yield& out, int line)
    {
        out.clear();
        for (const auto& [c, s] : state)
            for (const auto& [c2, p] : item) {
                if (s.min >= c2) {
                    Merge(out, c, Concat(Drop(s, c2), p));
                } else if (s.min == s.max && c + c2 - s.max <= kMostTaken) {
                    Merge(out, c + c2 - s.max, p);
                } else {
                    Ambiguous(line);
                    return false;
                }
            }
        return true;
    }

    void Ambiguous(int line)
    {
        if (m_reported.insert(line).second)
            m_diags.Error(line, "the operands that this production's node takes cannot be counted");
    }

    // The run a node's taken operands start as.
    Run Taken(int k, bool before_is_name) const
    {
        if (k == 0)
            return Run{};
        Run r{k, k, false, false, false};
        if (k == 1)
            r = Leaf(before_is_name);
        return r;
    }

    // The state after the first n symbols of p's right-hand side, starting
    // with the node's taken operands when p builds a node.
    bool Prefix(const Production& p, size_t n, Yield& state)
    {
        state = Yield{{0, p.opcode ? Taken(p.takes, m_before[p.lhs]) : Run{}}};
        Yield next;
        for (size_t i = 0; i < n && !state.empty(); ++i) {
            if (!Step(state, Of_symbol(p.rhs[i]), next, p.line))
                return false;
            state.swap(next);
        }
        return true;
    }

    void Compute_yields()
    {
        for (bool changed = true; changed;) {
            changed = false;
            std::vector<Yield> next(m_g.symbols.size());
            for (const Production& p : m_g.productions) {
                Yield state;
                if (!Prefix(p, p.rhs.size(), state))
                    return;
                if (p.opcode) {
                    if (!state.empty())
                        Merge(next[p.lhs], p.takes, Leaf(false));
                } else {
                    for (const auto& [c, run] : state)
                        Merge(next[p.lhs], c, run);
                }
            }
            if (next != m_yield) {
                m_yield.swap(next);
                changed = true;
            }
        }
    }

    // Whether the operand just before each nonterminal's start is always a
    // string leaf (the greatest fixed point: true until a use says no).
    void Compute_before()
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (const Production& p : m_g.productions)
                for (size_t i = 0; i < p.rhs.size(); ++i) {
                    const int y = p.rhs[i];
                    if (m_g.symbols[y].terminal || !m_before[y])
                        continue;
                    Yield state;
                    if (!Prefix(p, i, state))
                        return;
                    bool name = true;
                    for (const auto& [c, s] : state) {
                        if (s.min > 0)
                            name = name && s.last;
                        else if (c > 0 && !p.opcode)
                            name = false;
                        else
                            name = name && (s.max == 0 || s.last) && m_before[p.lhs];
                    }
                    if (!name) {
                        m_before[y] = false;
                        changed = true;
                    }
                }
        }
    }

    std::vector<Node_shape> Shapes()
    {
        int top = 0;
        for (const Production& p : m_g.productions)
            top = std::max(top, p.opcode);
        std::vector<Node_shape> shapes(top + 1);
        std::vector<Run> runs(top + 1);
        for (const Production& p : m_g.productions) {
            if (!p.opcode)
                continue;
            Yield state;
            if (!Prefix(p, p.rhs.size(), state))
                break;
            for (const auto& [c, run] : state) {
                if (c > 0) {
                    m_diags.Error(p.line,
                                  "the node takes more operands than its action gives (takes " +
                                      std::to_string(p.takes) + ")");
                    continue;
                }
                Node_shape& shape = shapes[p.opcode];
                runs[p.opcode] = shape.known ? Union(runs[p.opcode], run) : run;
                shape.known = true;
            }
        }
        for (size_t op = 0; op < shapes.size(); ++op) {
            if (!shapes[op].known)
                continue;
            const Run& r = runs[op];
            shapes[op].min_children = static_cast<uint16_t>(std::min(r.min, int{kManyChildren}));
            shapes[op].max_children = r.max >= kMany ? kManyChildren : static_cast<uint16_t>(r.max);
            if (r.max > 0)
                shapes[op].names = r.all ? kNamesAll : (r.first ? kNamesFirst : 0) | (r.last ? kNamesLast : 0);
        }
        return shapes;
    }

    const Grammar& m_g;
    Diagnostics& m_diags;
    std::set<int> m_leaf;
    std::vector<Yield> m_yield;
    std::vector<bool> m_before;
    std::set<int> m_reported;
};

}  // namespace

std::vector<Node_shape> Compute_shapes(const Grammar& g, Diagnostics& diags)
{
    return Analysis(g, diags).Run_all();
}

std::map<int, std::string> Opcode_names(const Grammar& g, Diagnostics& diags)
{
    std::map<int, std::string> names;
    std::map<std::string, int> numbers;
    for (const Production& p : g.productions) {
        if (p.opcode_name.empty())
            continue;
        if (g.opcode_type.empty()) {
            diags.Error(p.line, "opcode " + p.opcode_name + " is named but the grammar has no %opcodes");
            return {};
        }
        auto [n, fresh_n] = names.emplace(p.opcode, p.opcode_name);
        if (!fresh_n && n->second != p.opcode_name)
            diags.Error(p.line,
                        "opcode " + std::to_string(p.opcode) + " is named " + p.opcode_name + " here and " + n->second +
                            " before");
        auto [m, fresh_m] = numbers.emplace(p.opcode_name, p.opcode);
        if (!fresh_m && m->second != p.opcode)
            diags.Error(p.line,
                        "the name " + p.opcode_name + " is given to opcodes " + std::to_string(m->second) + " and " +
                            std::to_string(p.opcode));
    }
    return names;
}

std::string Opcode_constant(const std::string& prefix, const std::string& name)
{
    std::string out = prefix;
    for (char c : name)
        out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace zepgen

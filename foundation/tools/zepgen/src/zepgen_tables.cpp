// zepgen table construction. The sets are computed by plain fixed-point
// iteration over the productions: the grammars are a few thousand
// productions at most and this runs once per build.
#include "zepgen_tables.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <set>

namespace zepgen {

// Builds the tables of a predictive top-down parser from a grammar and answers lookups in them. A
// Builder renumbers the symbols, derives FIRST, FOLLOW and reachability over those numbers, picks
// a production for a nonterminal and its lookahead, and packs the results into 16-bit arrays.
// Terminals are numbered before nonterminals, and both symbols and productions count from 1, so 0
// can mean "none". The steps share one Tables object and read what earlier steps left there, so
// their order matters. An error in the shared diagnostics keeps node shapes and opcode names out
// of the result.
bool Bits::Merge(const Bits& other)
{
    bool grew = false;
    // The growth reported here is what ends the fixed-point loops: they repeat until no set gains
    // a bit. This set's word count also indexes the other set, so both must be made for the same
    // number of bits.
    for (size_t i = 0; i < m_words.size(); ++i) {
        uint64_t merged = m_words[i] | other.m_words[i];
        grew = grew || merged != m_words[i];
        m_words[i] = merged;
    }
    return grew;
}

std::vector<int> Bits::Members() const
{
    std::vector<int> out;
    // Clearing the lowest set bit each round yields the members in ascending order: word 1 holding
    // binary 10100 gives 66 and then 68.
    for (size_t w = 0; w < m_words.size(); ++w)
        for (uint64_t bits = m_words[w]; bits != 0; bits &= bits - 1)
            out.push_back(static_cast<int>(w * 64 + std::countr_zero(bits)));
    return out;
}

int Tables::Number(const std::string& name) const
{
    // Slot 0 holds a placeholder text and is skipped, so a result of 0 means the name is unknown.
    // The lowest number wins, hence a terminal before a nonterminal of the same name.
    for (int s = 1; s <= NSY; ++s)
        if (V[s] == name)
            return s;
    return 0;
}

int Tables::Select(int x, int t) const
{
    // The runs of x lie between two neighbouring Entries, and a terminal outside them has no
    // production. With a run Init 2, Fin 3, Ptr 0, terminal 3 reads Prod_num[0 + 3 - 2], the run's
    // second cell.
    for (int run = Entries[x - NT1]; run < Entries[x - NT1 + 1]; ++run)
        if (Init[run] <= t && t <= Fin[run])
            return Prod_num[Ptr[run] + t - Init[run]];
    return 0;
}

std::string Tables::Spelling(int symbol) const
{
    // Quotes mark a terminal that stands for its own text; token classes and nonterminals print
    // bare.
    if (symbol <= NT && !token_class[symbol])
        return "\"" + V[symbol] + "\"";
    return V[symbol];
}

// Needs both Lhs and rhs filled, so during a build it works only after Lay_out_productions.
std::string Tables::Production_text(int p) const
{
    std::string out = V[Lhs[p]] + " ->";
    if (rhs[p].empty())
        return out + " %empty";
    for (int s : rhs[p])
        out += " " + Spelling(s);
    return out;
}

namespace {

// Working state of one build: the grammar in table numbers.
class Builder {
public:
    // m_rhs is bound to the right-hand sides inside the result, so filling it also fills what
    // Production_text prints.
    Builder(const Grammar& g, Diagnostics& diags, Tables& t) : m_g(g), m_diags(diags), m_t(t), m_rhs(t.rhs) { }

    void Run();

private:
    bool Number_symbols();
    void Compute_nullable_and_first();
    void Check_reachable_and_productive();
    bool Check_left_recursion();
    void Compute_follow(bool augmented, std::vector<Bits>& follow);
    void Build_parse_table();
    void Report_conflicts();
    void Lay_out_productions();
    void Lay_out_sets();
    void Lay_out_recovery();
    bool Check_limits();

    // FIRST of rhs[from..], and whether all of it can vanish.
    bool First_of(const std::vector<int>& rhs, size_t from, Bits& into) const;
    // Depends on terminals taking the numbers 1 to NT, and holds only once Number_symbols has set
    // NT1.
    bool Is_nonterminal(int s) const { return s >= m_t.NT1; }
    int Row(int x) const { return x - m_t.NT1; }
    int Nonterminals() const { return m_t.NSY - m_t.NT; }

    const Grammar& m_g;
    Diagnostics& m_diags;
    Tables& m_t;
    std::vector<int> m_number;  // grammar symbol id -> symbol number
    std::vector<int> m_lhs;  // per production, symbol number
    std::vector<std::vector<int>>& m_rhs;  // per production, symbol numbers
    std::vector<std::vector<int>> m_prods;  // per symbol number, its productions
    // Per nonterminal row, per terminal: the chosen production (0: none).
    std::vector<std::vector<uint16_t>> m_select;
};

bool Builder::Number_symbols()
{
    // V_index finds keywords by length, which works only if the terminal numbers ascend with name
    // length. The stable sort keeps the grammar's order among names of equal length.
    std::vector<int> terminals = m_g.terminal_order;
    std::stable_sort(terminals.begin(), terminals.end(),
                     [&](int a, int b) { return Name_length(m_g.symbols[a].name) < Name_length(m_g.symbols[b].name); });
    std::vector<int> nonterminals = m_g.nonterminal_order;
    if (m_g.sort_nonterminals)
        std::stable_sort(nonterminals.begin(), nonterminals.end(), [&](int a, int b) {
            return Name_length(m_g.symbols[a].name) < Name_length(m_g.symbols[b].name);
        });
    m_t.NT = static_cast<int>(terminals.size());
    m_t.NT1 = m_t.NT + 1;
    m_t.NSY = m_t.NT + static_cast<int>(nonterminals.size());
    m_t.Nprod = static_cast<int>(m_g.productions.size());
    // Symbol and production numbers are stored in 16-bit cells, so a larger grammar must stop
    // here, before numbers are cut short.
    if (m_t.NSY > 65535 || m_t.Nprod > 65535) {
        m_diags.Error(0,
                      "the grammar has " + std::to_string(m_t.NSY) + " symbols and " + std::to_string(m_t.Nprod) +
                          " productions: the tables hold at most 65535 of each");
        return false;
    }

    m_number.assign(m_g.symbols.size(), 0);
    m_t.V.assign(1, "<ERROR: TOKEN = 0>");
    m_t.source_id.assign(1, -1);
    m_t.token_class.assign(1, false);
    // The number given is the current length of V, so V, source_id and token_class have to grow
    // together. Slot 0 of each was filled above to keep the first real symbol at 1.
    auto add = [&](int id) {
        m_number[id] = static_cast<int>(m_t.V.size());
        m_t.V.push_back(m_g.symbols[id].name);
        m_t.source_id.push_back(id);
        m_t.token_class.push_back(m_g.symbols[id].token_class);
    };
    for (int id : terminals)
        add(id);
    for (int id : nonterminals)
        add(id);

    // A special terminal that the grammar does not have carries a negative id and becomes number
    // 0.
    auto number = [&](int id) { return id >= 0 ? m_number[id] : 0; };
    m_t.Eofile = number(m_g.eofile);
    m_t.Ident = number(m_g.ident);
    m_t.Strings = number(m_g.strings);
    m_t.Intconst = number(m_g.intconst);
    m_t.Integer = number(m_g.integer);
    for (int id : m_g.goals)
        m_t.goals.push_back(number(id));

    m_rhs.assign(m_t.Nprod + 1, {});
    m_lhs.assign(m_t.Nprod + 1, 0);
    m_prods.assign(m_t.NSY + 1, {});
    m_t.production_line.assign(m_t.Nprod + 1, 0);
    // The grammar's production list counts from 0 and the tables from 1, hence p - 1. Going
    // upwards also leaves each list in m_prods in the order of the grammar.
    for (int p = 1; p <= m_t.Nprod; ++p) {
        const Production& prod = m_g.productions[p - 1];
        for (int id : prod.rhs)
            m_rhs[p].push_back(m_number[id]);
        m_lhs[p] = m_number[prod.lhs];
        m_prods[m_lhs[p]].push_back(p);
        m_t.production_line[p] = prod.line;
    }
    return true;
}

// Adds to `into` without clearing it. The walk passes a symbol only if that symbol is nullable;
// when `from` is at the end of rhs, nothing is added and the result is true.
bool Builder::First_of(const std::vector<int>& rhs, size_t from, Bits& into) const
{
    for (size_t i = from; i < rhs.size(); ++i) {
        into.Merge(m_t.first[rhs[i]]);
        if (!m_t.nullable[rhs[i]])
            return false;
    }
    return true;
}

void Builder::Compute_nullable_and_first()
{
    m_t.nullable.assign(m_t.NSY + 1, false);
    m_t.first.assign(m_t.NSY + 1, Bits(m_t.NT + 1));
    for (int s = 1; s <= m_t.NT; ++s)
        m_t.first[s].Set(s);
    // FIRST and nullability are found together because each feeds the other: once a symbol turns
    // nullable, the symbols behind it start to contribute. Another round is then needed even if no
    // FIRST set grew.
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 1; p <= m_t.Nprod; ++p) {
            int x = m_lhs[p];
            Bits first(m_t.NT + 1);
            bool vanishes = First_of(m_rhs[p], 0, first);
            // Merge stands left of `||` so that it runs even when `changed` is already true; the
            // other way round, short-circuiting would skip merges.
            changed = m_t.first[x].Merge(first) || changed;
            if (vanishes && !m_t.nullable[x]) {
                m_t.nullable[x] = true;
                changed = true;
            }
        }
    }
}

void Builder::Check_reachable_and_productive()
{
    m_t.reachable.assign(m_t.NSY + 1, false);
    std::vector<int> work = m_t.goals;
    for (int s : work)
        m_t.reachable[s] = true;
    // Symbols are marked before they are pushed, so a recursive nonterminal enters the work list
    // once and the loop ends.
    while (!work.empty()) {
        int x = work.back();
        work.pop_back();
        for (int p : m_prods[x])
            for (int s : m_rhs[p])
                if (!m_t.reachable[s]) {
                    m_t.reachable[s] = true;
                    if (Is_nonterminal(s))
                        work.push_back(s);
                }
    }

    std::vector<bool> productive(m_t.NSY + 1, false);
    for (int s = 1; s <= m_t.NT; ++s)
        productive[s] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 1; p <= m_t.Nprod; ++p) {
            int x = m_lhs[p];
            if (productive[x])
                continue;
            // An empty right-hand side passes all_of, which makes an empty production productive
            // at once. A nonterminal whose productions all need itself, such as x -> "a" x alone,
            // never passes.
            if (std::all_of(m_rhs[p].begin(), m_rhs[p].end(), [&](int s) { return productive[s]; })) {
                productive[x] = true;
                changed = true;
            }
        }
    }

    std::set<int> unused;
    for (int id : m_g.unused)
        unused.insert(m_number[id]);
    // %unused silences the warnings for both unreachable and unproductive nonterminals, but draws
    // one of its own when a goal does reach the symbol.
    for (int x = m_t.NT1; x <= m_t.NSY; ++x) {
        int line = m_g.symbols[m_t.source_id[x]].line;
        bool declared = unused.count(x) != 0;
        if (declared && m_t.reachable[x])
            m_diags.Warning(line, m_t.V[x] + " is declared %unused but a goal reaches it");
        if (!m_t.reachable[x] && !declared)
            m_diags.Warning(line, "no goal reaches " + m_t.V[x] + " (declare it with %unused if that is intended)");
        if (!productive[x] && !declared)
            m_diags.Warning(line, m_t.V[x] + " derives no string of terminals (every production of it recurses)");
    }
    // The end-of-file terminal is exempt because it follows the goals through Compute_follow and
    // need not occur in a production.
    for (int t = 1; t <= m_t.NT; ++t)
        if (!m_t.reachable[t] && t != m_t.Eofile)
            m_diags.Note(m_g.symbols[m_t.source_id[t]].line,
                         "terminal " + m_t.Spelling(t) + " occurs in no production a goal reaches");
}

bool Builder::Check_left_recursion()
{
    // Edge x -> y when y can begin a production of x.
    std::vector<std::vector<std::pair<int, int>>> edges(m_t.NSY + 1);  // (y, production)
    for (int p = 1; p <= m_t.Nprod; ++p) {
        int x = m_lhs[p];
        // The walk goes on past nullable symbols because they can vanish. With a nullable opt, x
        // -> opt x "a" gives the edges x -> opt and x -> x, and the second is hidden left
        // recursion.
        for (int s : m_rhs[p]) {
            if (Is_nonterminal(s))
                edges[x].push_back({s, p});
            if (!m_t.nullable[s])
                break;
        }
    }
    std::vector<int> state(m_t.NSY + 1, 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> path;
    bool found = false;
    std::function<void(int)> visit = [&](int x) {
        state[x] = 1;
        path.push_back(x);
        // Meeting a symbol that is still on the path closes a cycle, and the part of the path from
        // that symbol onwards spells it out. Finished symbols are not entered again, so the search
        // visits each nonterminal once, but it need not list every possible cycle.
        for (auto [y, p] : edges[x]) {
            if (state[y] == 1) {
                std::string cycle;
                auto from = std::find(path.begin(), path.end(), y);
                for (auto it = from; it != path.end(); ++it)
                    cycle += m_t.V[*it] + " -> ";
                cycle += m_t.V[y];
                m_diags.Error(m_t.production_line[p],
                              "left recursion: " + cycle + " (a top-down parser cannot use it; rewrite it as a tail)");
                found = true;
            } else if (state[y] == 0) {
                visit(y);
            }
        }
        path.pop_back();
        state[x] = 2;
    };
    for (int x = m_t.NT1; x <= m_t.NSY; ++x)
        if (state[x] == 0)
            visit(x);
    return !found;
}

// The plain variant is the usual FOLLOW set. The augmented one also gives a nonterminal the FOLLOW
// sets of the nonterminals behind it when everything behind it can vanish. For x -> a b with b
// nullable, a gets FIRST(b) and FOLLOW(x) in both; if ";" follows b elsewhere, only the augmented
// set gives ";" to a.
void Builder::Compute_follow(bool augmented, std::vector<Bits>& follow)
{
    follow.assign(m_t.NSY + 1, Bits(m_t.NT + 1));
    for (int goal : m_t.goals)
        follow[goal].Set(m_t.Eofile);
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 1; p <= m_t.Nprod; ++p) {
            int x = m_lhs[p];
            // Productions that no goal reaches are left out, so that their contexts do not add
            // lookaheads, and with them conflicts, to symbols in use.
            if (!m_t.reachable[x])
                continue;
            const std::vector<int>& rhs = m_rhs[p];
            for (size_t i = 0; i < rhs.size(); ++i) {
                int a = rhs[i];
                if (!Is_nonterminal(a))
                    continue;
                Bits rest(m_t.NT + 1);
                bool rest_vanishes = First_of(rhs, i + 1, rest);
                changed = follow[a].Merge(rest) || changed;
                if (!rest_vanishes)
                    continue;
                changed = follow[a].Merge(follow[x]) || changed;
                if (augmented)
                    for (size_t j = i + 1; j < rhs.size(); ++j)
                        if (Is_nonterminal(rhs[j]))
                            changed = follow[a].Merge(follow[rhs[j]]) || changed;
            }
        }
    }
}

void Builder::Build_parse_table()
{
    struct Candidate {
        int production;
        bool by_first;
    };
    // Cells of one nonterminal under one FOLLOW variant.
    auto cells = [&](int x, const std::vector<Bits>& follow) {
        std::vector<std::vector<Candidate>> out(m_t.NT + 1);
        for (int p : m_prods[x]) {
            Bits first(m_t.NT + 1);
            bool vanishes = First_of(m_rhs[p], 0, first);
            for (int t : first.Members())
                out[t].push_back({p, true});
            if (vanishes)
                for (int t : follow[x].Members())
                    out[t].push_back({p, false});
        }
        return out;
    };
    // The distinct productions of a cell.
    auto distinct = [](const std::vector<Candidate>& cell) {
        std::set<int> s;
        for (const Candidate& c : cell)
            s.insert(c.production);
        return s;
    };

    m_select.assign(Nonterminals(), std::vector<uint16_t>(m_t.NT + 1, 0));
    std::set<std::pair<int, int>> expected;
    for (const Expected_conflict& e : m_g.expected)
        expected.insert({m_number[e.nonterminal], m_number[e.terminal]});
    std::set<std::pair<int, int>> expected_seen;

    for (int x = m_t.NT1; x <= m_t.NSY; ++x) {
        // The choice is made from the augmented sets; the plain cells serve only to tell which
        // conflicts exist without the augmentation.
        auto table = cells(x, m_t.follow);
        auto plain = cells(x, m_t.plain_follow);
        // Conflicts of this row grouped by (chosen, others, real, expected).
        std::map<std::tuple<int, std::vector<int>, bool, bool>, std::vector<int>> groups;
        for (int t = 1; t <= m_t.NT; ++t) {
            const std::vector<Candidate>& cell = table[t];
            if (cell.empty())
                continue;
            // A production chosen by its FIRST set beats one chosen through
            // FOLLOW (the non-empty alternative wins); otherwise the one
            // listed first wins.
            const Candidate* best = &cell[0];
            // Take tail -> %empty as production 5 and tail -> "else" s as production 6, with
            // "else" in FOLLOW(tail). On "else", 6 wins through FIRST although 5 is listed first.
            for (const Candidate& c : cell)
                if (c.by_first > best->by_first || (c.by_first == best->by_first && c.production < best->production))
                    best = &c;
            m_select[Row(x)][t] = static_cast<uint16_t>(best->production);
            std::set<int> all = distinct(cell);
            if (all.size() < 2)
                continue;
            all.erase(best->production);
            bool real = distinct(plain[t]).size() >= 2;
            // Only a conflict under plain FOLLOW can be expected. An %expect for one that the
            // augmentation alone creates is not marked as seen and draws the warning below.
            bool is_expected = real && expected.count({x, t}) != 0;
            if (is_expected)
                expected_seen.insert({x, t});
            // Terminals with the same choice, losers and status share a group, so one message
            // covers them all instead of one per terminal.
            groups[{best->production, std::vector<int>(all.begin(), all.end()), real, is_expected}].push_back(t);
        }
        for (auto& [key, terminals] : groups) {
            Conflict c;
            c.nonterminal = x;
            c.terminals = terminals;
            c.chosen = std::get<0>(key);
            c.others = std::get<1>(key);
            c.real = std::get<2>(key);
            c.expected = std::get<3>(key);
            m_t.conflicts.push_back(c);
        }
    }
    for (const Expected_conflict& e : m_g.expected) {
        std::pair<int, int> cell{m_number[e.nonterminal], m_number[e.terminal]};
        if (!expected_seen.count(cell))
            m_diags.Warning(e.line,
                            "%expect " + m_t.V[cell.first] + " " + m_t.Spelling(cell.second) +
                                ": there is no such conflict");
    }
}

void Builder::Report_conflicts()
{
    for (const Conflict& c : m_t.conflicts) {
        std::string tokens;
        for (int t : c.terminals)
            tokens += (tokens.empty() ? "" : " ") + m_t.Spelling(t);
        std::string text = "conflict in " + m_t.V[c.nonterminal] + " on " + tokens + ": chose production " +
            std::to_string(c.chosen) + " (" + m_t.Production_text(c.chosen) + ") over";
        for (int p : c.others)
            text += " " + std::to_string(p) + " (" + m_t.Production_text(p) + ")";
        int line = m_t.production_line[c.chosen];
        // The order of the tests matters little to the parser but sets the severity: only a
        // conflict that is both real and not expected becomes a warning. The chosen production is
        // already in the table in each case.
        if (!c.real)
            m_diags.Note(line, text + "; only the augmented FOLLOW set creates it");
        else if (c.expected)
            m_diags.Note(line, text + "; expected");
        else
            m_diags.Warning(line, text);
    }
}

void Builder::Lay_out_productions()
{
    int n = m_t.Nprod + 1;
    m_t.Lhs.assign(n, 0);
    m_t.Pr_ptr.assign(n, 0);
    m_t.Pr_length.assign(n, 0);
    m_t.Terminal.assign(n, 0);
    m_t.Nonempty.assign(n, 0);
    m_t.Operator_token.assign(n, 0);
    m_t.Preceding_operands.assign(n, 0);
    for (int p = 1; p <= m_t.Nprod; ++p) {
        const Production& prod = m_g.productions[p - 1];
        const std::vector<int>& rhs = m_rhs[p];
        m_t.Lhs[p] = static_cast<uint16_t>(m_number[prod.lhs]);
        m_t.Operator_token[p] = static_cast<uint16_t>(prod.opcode);
        m_t.Preceding_operands[p] = static_cast<uint16_t>(prod.takes);
        m_t.Nonempty[p] = !rhs.empty();
        // A leading terminal is recorded in this flag and left out of Rhs: it is the sole member
        // of the production's FIRST set, so the lookahead that selected the production has matched
        // it. For x -> "if" c s, Rhs gets c and s and Pr_length is 2.
        m_t.Terminal[p] = !rhs.empty() && !Is_nonterminal(rhs[0]);
        size_t from = m_t.Terminal[p] ? 1 : 0;
        // Pr_length is 8 bits wide, so the limit applies to what is stored; with a leading
        // terminal, 256 symbols still fit.
        if (rhs.size() - from > 255)
            m_diags.Error(prod.line, "a right-hand side holds at most 255 stored symbols");
        m_t.Pr_ptr[p] = static_cast<uint16_t>(m_t.Rhs.size());
        m_t.Pr_length[p] = static_cast<uint8_t>(rhs.size() - from);
        for (size_t i = from; i < rhs.size(); ++i)
            m_t.Rhs.push_back(static_cast<uint16_t>(rhs[i]));
    }
}

void Builder::Lay_out_sets()
{
    // Keyword lookup by length.
    m_t.Reserved_limit = 0;
    for (int t = 1; t <= m_t.NT; ++t)
        m_t.Reserved_limit = std::max(m_t.Reserved_limit, Name_length(m_t.V[t]));
    m_t.V_index.assign(m_t.Reserved_limit + 1, static_cast<uint16_t>(m_t.NT + 1));
    // V_index[k] is the first terminal with a name longer than k, or NT + 1 if there is none.
    // Names of length k therefore run from V_index[k - 1] to V_index[k] - 1. For lengths 1, 1, 2,
    // 4 the index is 1, 3, 4, 4, 5: length 2 is terminal 3 alone, and length 3 is an empty range.
    for (int k = 0; k <= m_t.Reserved_limit; ++k)
        for (int t = 1; t <= m_t.NT; ++t)
            if (Name_length(m_t.V[t]) > k) {
                m_t.V_index[k] = static_cast<uint16_t>(t);
                break;
            }

    m_t.Is_semantic_token.assign(m_t.NT + 1, 0);
    for (int id : m_g.semantic)
        m_t.Is_semantic_token[m_number[id]] = 1;
    m_t.Reserved_words.assign(m_t.NT + 1, 0);
    for (int t = 1; t <= m_t.NT; ++t) {
        unsigned char c = static_cast<unsigned char>(m_t.V[t][0]);
        // Counts as a word when it stands for its own text and starts with an ASCII letter;
        // operators and token classes do not.
        m_t.Reserved_words[t] = !m_t.token_class[t] && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    }

    // Parse table runs: maximal ranges of consecutive terminals that select
    // a production.
    m_t.Entries.clear();
    for (int x = m_t.NT1; x <= m_t.NSY; ++x) {
        m_t.Entries.push_back(static_cast<uint16_t>(m_t.Init.size()));
        const std::vector<uint16_t>& row = m_select[Row(x)];
        // A row selecting 0 3 3 0 0 7 for terminals 1 to 6 becomes two runs, 2..3 and 6..6, with
        // Ptr 0 and 2 and Prod_num 3 3 7. Different productions may share a run; only a cell of 0
        // ends it.
        for (int t = 1; t <= m_t.NT;) {
            if (!row[t]) {
                ++t;
                continue;
            }
            m_t.Init.push_back(static_cast<uint16_t>(t));
            m_t.Ptr.push_back(static_cast<uint16_t>(m_t.Prod_num.size()));
            while (t <= m_t.NT && row[t])
                m_t.Prod_num.push_back(row[t++]);
            m_t.Fin.push_back(static_cast<uint16_t>(t - 1));
        }
    }
    // The closing entry gives the last nonterminal an end, as Select reads the entry after the one
    // it starts from.
    m_t.Entries.push_back(static_cast<uint16_t>(m_t.Init.size()));

    m_t.Terminal_heads_index.clear();
    m_t.Produces_empty.clear();
    // Both tables are indexed by nonterminal row. The heads come from FIRST alone, so a
    // nonterminal that can be empty is shown by its flag and not by its FOLLOW terminals.
    for (int x = m_t.NT1; x <= m_t.NSY; ++x) {
        m_t.Terminal_heads_index.push_back(static_cast<uint16_t>(m_t.Terminal_heads.size()));
        for (int t : m_t.first[x].Members())
            m_t.Terminal_heads.push_back(static_cast<uint16_t>(t));
        m_t.Produces_empty.push_back(m_t.nullable[x]);
    }
    m_t.Terminal_heads_index.push_back(static_cast<uint16_t>(m_t.Terminal_heads.size()));

    m_t.Blob_vector.assign(m_t.NSY + 1, 0);
    for (int id : m_g.blobs) {
        int x = m_number[id];
        m_t.Blob_vector[x] = 1;
        if (m_t.Strings == 0 || !m_t.first[x].Test(m_t.Strings))
            m_diags.Warning(m_g.symbols[id].line,
                            "blob " + m_t.V[x] +
                                " cannot begin with the %strings terminal, which is the "
                                "token a blob receives");
    }
}

void Builder::Lay_out_recovery()
{
    // Terminal t uses bit t itself and bit 0 counts too, so a row needs NT + 1 bits: NT = 15 fits
    // in one word, NT = 16 takes two.
    int words = m_t.NT / 16 + 1;
    m_t.Bit_row_words = words;
    auto set_bit = [&](std::vector<uint16_t>& rows, size_t row, int bit) {
        rows[row * words + bit / 16] |= static_cast<uint16_t>(1u << (bit % 16));
    };

    // Terminals that can occur anywhere inside a derivation of each symbol.
    std::vector<Bits> inside(m_t.NSY + 1, Bits(m_t.NT + 1));
    for (int t = 1; t <= m_t.NT; ++t)
        inside[t].Set(t);
    // Unlike the loops for FIRST, this one takes in all symbols of a right-hand side, whether or
    // not those before them can vanish.
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 1; p <= m_t.Nprod; ++p)
            for (int s : m_rhs[p])
                changed = inside[m_t.Lhs[p]].Merge(inside[s]) || changed;
    }

    m_t.Prodn_index.clear();
    for (int x = m_t.NT1; x <= m_t.NSY; ++x) {
        m_t.Prodn_index.push_back(static_cast<uint16_t>(m_t.Prodn_to_apply.size()));
        // Empty productions are left out, as they contain no terminals. Row k of Within_symb
        // belongs to entry k of Prodn_to_apply, not to production k.
        for (int p : m_prods[x])
            if (m_t.Nonempty[p])
                m_t.Prodn_to_apply.push_back(static_cast<uint16_t>(p));
    }
    m_t.Prodn_index.push_back(static_cast<uint16_t>(m_t.Prodn_to_apply.size()));
    m_t.Within_symb.assign(m_t.Prodn_to_apply.size() * words, 0);
    for (size_t k = 0; k < m_t.Prodn_to_apply.size(); ++k) {
        Bits within(m_t.NT + 1);
        for (int s : m_rhs[m_t.Prodn_to_apply[k]])
            within.Merge(inside[s]);
        for (int t : within.Members())
            set_bit(m_t.Within_symb, k, t);
    }

    // Terminals that can end each symbol, then every adjacency of two
    // terminals that some production allows.
    std::vector<Bits> last(m_t.NSY + 1, Bits(m_t.NT + 1));
    for (int t = 1; t <= m_t.NT; ++t)
        last[t].Set(t);
    for (bool changed = true; changed;) {
        changed = false;
        for (int p = 1; p <= m_t.Nprod; ++p) {
            const std::vector<int>& rhs = m_rhs[p];
            // Mirrors FIRST from the right: a symbol further left can end the production only if
            // everything behind it is nullable.
            for (size_t i = rhs.size(); i-- > 0;) {
                changed = last[m_t.Lhs[p]].Merge(last[rhs[i]]) || changed;
                if (!m_t.nullable[rhs[i]])
                    break;
            }
        }
    }
    std::vector<Bits> next(m_t.NT + 1, Bits(m_t.NT + 1));
    for (int p = 1; p <= m_t.Nprod; ++p) {
        const std::vector<int>& rhs = m_rhs[p];
        for (size_t i = 0; i < rhs.size(); ++i) {
            Bits after(m_t.NT + 1);
            // First_of has to be the left operand because it also fills `after`; tested second, it
            // would be skipped for unreachable productions and their inner adjacencies lost. Plain
            // FOLLOW is used, since the augmented set could allow pairs that no derivation
            // produces.
            if (First_of(rhs, i + 1, after) && m_t.reachable[m_t.Lhs[p]])
                after.Merge(m_t.plain_follow[m_t.Lhs[p]]);
            for (int a : last[rhs[i]].Members())
                next[a].Merge(after);
        }
    }
    // Rows start at terminal 1, hence a - 1 below, while the bits inside a row keep the terminal's
    // own number.
    m_t.Contig.assign(static_cast<size_t>(m_t.NT) * words, 0);
    for (int a = 1; a <= m_t.NT; ++a)
        for (int b : next[a].Members())
            set_bit(m_t.Contig, a - 1, b);
}

bool Builder::Check_limits()
{
    bool ok = true;
    auto check = [&](const char* table, size_t size) {
        // A size of exactly 65535 passes because the largest index stored is a closing one, equal
        // to the size itself. Past that, positions already written would have been cut to 16 bits,
        // so the error marks the tables as unusable.
        if (size > 65535) {
            m_diags.Error(0,
                          std::string("table ") + table + " has " + std::to_string(size) +
                              " entries: more than its 16-bit indexes can address");
            ok = false;
        }
    };
    check("Rhs", m_t.Rhs.size());
    check("Init", m_t.Init.size());
    check("Prod_num", m_t.Prod_num.size());
    check("Terminal_heads", m_t.Terminal_heads.size());
    check("Prodn_to_apply", m_t.Prodn_to_apply.size());
    return ok;
}

// Left recursion needs nullability, and FOLLOW needs FIRST and reachability. Lay_out_productions
// comes before Report_conflicts, whose text reads Lhs, and before Lay_out_recovery, which reads
// Lhs and Nonempty. Lay_out_sets packs the choices of Build_parse_table. A failed numbering or
// left recursion ends the build with the later tables unfilled.
void Builder::Run()
{
    if (!Number_symbols())
        return;
    Compute_nullable_and_first();
    Check_reachable_and_productive();
    if (!Check_left_recursion())
        return;
    Compute_follow(true, m_t.follow);
    Compute_follow(false, m_t.plain_follow);
    Lay_out_productions();
    Build_parse_table();
    Report_conflicts();
    Lay_out_sets();
    Lay_out_recovery();
    Check_limits();
}

}  // namespace

Tables Build_tables(const Grammar& g, Diagnostics& diags)
{
    Tables t;
    Builder(g, diags, t).Run();
    // The count covers the whole diagnostics object, including errors reported before this call.
    // The tables are returned either way, so a caller has to consult `diags` before using them.
    if (diags.Count(Diagnostic::Error) == 0) {
        t.shapes = Compute_shapes(g, diags);
        t.opcode_names = Opcode_names(g, diags);
        t.opcode_type = g.opcode_type;
        t.opcode_prefix = g.opcode_prefix;
    }
    return t;
}

}  // namespace zepgen

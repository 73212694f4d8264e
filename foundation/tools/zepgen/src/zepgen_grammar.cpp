// zepgen grammar reader: a small hand-written lexer and parser for the
// grammar text. The text is read whole; every token keeps its line so that
// each message can point at it.
#include "zepgen_grammar.h"

#include <cctype>
#include <map>
#include <set>

namespace zepgen {

// Each comparison yields 0 or 1, so the sum is the number of messages of that kind. Every call
// walks the list again, so messages raised between two calls are counted by the second.
int Diagnostics::Count(Diagnostic::Kind kind) const
{
    int n = 0;
    for (const Diagnostic& d : m_list)
        n += d.kind == kind;
    return n;
}

std::string Diagnostics::Format(const Diagnostic& d) const
{
    static const char* const kinds[] = {"error", "warning", "note"};
    std::string out = m_file;
    if (d.line > 0)
        out += ":" + std::to_string(d.line);
    out += ": ";
    out += kinds[d.kind];
    out += ": ";
    out += d.text;
    return out;
}

// Linear search that returns the first match. It works on a finished Grammar alone; while reading,
// Reader uses its own name map instead.
int Grammar::Find(const std::string& name) const
{
    for (size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so each code point
// counts once, through its first byte. The name "é" is stored as the bytes C3 A9: C3 counts, A9
// does not, and the result is 1.
int Name_length(const std::string& name)
{
    int n = 0;
    for (unsigned char c : name)
        n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

// The unit passed from Lex to Reader. The last three fields are filled for Action tokens only,
// from Parse_action. line_start carries the layout of the text into the parser, which uses it to
// tell where a rule or directive ends, as the language has no closing punctuation.
struct Token {
    enum Kind { Quoted, Bare, Directive, Arrow, Bar, Action, End };
    Kind kind;
    std::string text;  // name, directive word or action text
    int line;
    bool line_start;  // first token of its line
    int opcode = 0;
    std::string opcode_name = {};
    int takes = 0;
};

// The cast to unsigned char is needed because the cctype functions are undefined for negative
// values, which a plain char can hold for bytes above 127.
bool Is_bare_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// Needs the index rather than the character alone, because a hyphen belongs to a name unless it
// begins an arrow. In "if-stmt->x" the first hyphen is kept and the second ends the name, so the
// tokens are "if-stmt", "->" and "x".
bool Is_bare_char(const std::string& s, size_t i)
{
    char c = s[i];
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')
        return true;
    return c == '-' && !(i + 1 < s.size() && s[i + 1] == '>');
}

// Parses the inside of "[n]", "[n name]", "[n, takes k]" or
// "[n name, takes k]"; false on any other form. The name is a word of
// lower-case letters, digits and hyphens.
bool Parse_action(const std::string& inside, int& opcode, std::string& name, int& takes)
{
    size_t i = 0;
    auto skip = [&] {
        while (i < inside.size() && inside[i] == ' ')
            ++i;
    };
    // Skips leading spaces, then reads digits. The result is false when there is no digit at all,
    // since i has then not moved past start. The cap stops the loop before a long run of digits
    // could overflow value; the tighter limits on opcodes and operands are applied later, in
    // Reader::Rule.
    auto number = [&](int& out) {
        skip();
        size_t start = i;
        long value = 0;
        while (i < inside.size() && std::isdigit(static_cast<unsigned char>(inside[i]))) {
            value = value * 10 + (inside[i] - '0');
            if (value > 1000000)
                return false;
            ++i;
        }
        out = static_cast<int>(value);
        return i > start;
    };
    takes = 0;
    name.clear();
    if (!number(opcode))
        return false;
    skip();
    // A lower-case letter must open the name, while digits and hyphens may follow. For "12
    // if-stmt, takes 2" the opcode is 12, the name stops at the comma as "if-stmt", and the part
    // below sets takes to 2.
    if (i < inside.size() && std::islower(static_cast<unsigned char>(inside[i]))) {
        while (i < inside.size() &&
               (std::islower(static_cast<unsigned char>(inside[i])) ||
                std::isdigit(static_cast<unsigned char>(inside[i])) || inside[i] == '-'))
            name += inside[i++];
        skip();
    }
    if (i < inside.size() && inside[i] == ',') {
        ++i;
        skip();
        if (inside.compare(i, 5, "takes") != 0)
            return false;
        i += 5;
        if (!number(takes))
            return false;
        skip();
    }
    // Anything left over makes the whole action invalid, so "[5 add x]" is refused although its
    // beginning parses.
    return i == inside.size();
}

// Turns the whole text into tokens in one pass and keeps going after an error, so one run can
// report several mistakes. The list ends with exactly one End token, which the parser relies on to
// stop and to look one token ahead without a bounds check.
std::vector<Token> Lex(const std::string& text, Diagnostics& diags)
{
    std::vector<Token> out;
    int line = 1;
    bool line_start = true;
    size_t i = 0;
    // Clearing line_start here makes only the first token of a line carry the flag. Blanks leave
    // it set, so an indented first token still counts as starting its line. The Action branch
    // builds its token by hand and must clear the flag itself.
    auto push = [&](Token::Kind kind, std::string s) {
        out.push_back(Token{kind, std::move(s), line, line_start});
        line_start = false;
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '"') {
            std::string name;
            ++i;
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    name += text[i + 1];
                    i += 2;
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    name += text[i++];
                }
            }
            if (!closed)
                diags.Error(line, "unterminated quoted terminal \"" + name);
            else if (name.empty())
                diags.Error(line, "a terminal name cannot be empty");
            // The token is pushed even after an error, so the parser sees a terminal in this place
            // and does not raise a second message about a gap.
            push(Token::Quoted, name);
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
            push(Token::Arrow, "->");
            i += 2;
        } else if (c == '|') {
            push(Token::Bar, "|");
            ++i;
        } else if (c == '[') {
            size_t close = text.find(']', i);
            size_t eol = text.find('\n', i);
            // A closing bracket on a later line does not count, as an action must fit on one line.
            // Scanning resumes at the newline itself, which keeps the line count right, and no
            // token is produced for the broken action.
            if (close == std::string::npos || (eol != std::string::npos && close > eol)) {
                diags.Error(line, "unterminated action: write [opcode] or [opcode, takes n]");
                i = eol == std::string::npos ? text.size() : eol;
                continue;
            }
            std::string inside = text.substr(i + 1, close - i - 1);
            // The text keeps its brackets so that messages can quote the action as written. A
            // malformed action is still pushed, with whatever Parse_action had filled in, so that
            // the alternative keeps its shape.
            Token t{Token::Action, "[" + inside + "]", line, line_start};
            if (!Parse_action(inside, t.opcode, t.opcode_name, t.takes))
                diags.Error(line, "bad action " + t.text + ": write [opcode] or [opcode, takes n]");
            out.push_back(t);
            line_start = false;
            i = close + 1;
        } else if (c == '%') {
            size_t start = ++i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-'))
                ++i;
            push(Token::Directive, text.substr(start, i - start));
        } else if (Is_bare_start(c)) {
            size_t start = i;
            while (i < text.size() && Is_bare_char(text, i))
                ++i;
            push(Token::Bare, text.substr(start, i - start));
        } else {
            diags.Error(line, std::string("unexpected character '") + c + "'");
            ++i;
        }
    }
    // End is flagged as starting a line, which closes the arguments of a directive on the last
    // line just as a following line would.
    out.push_back(Token{Token::End, "", line + 1, true});
    return out;
}

// A name mentioned by a directive that only refers to symbols (%goal,
// %expect, ...): resolved once the whole text is read.
struct Reference {
    std::string name;
    bool quoted;
    int line;
};

// Builds the Grammar in two phases. Run walks the tokens and hands each line-starting item to
// Directive or Rule, which create symbols and note how each name was written. Resolve then decides
// from those notes what each symbol is, and turns the names held back by directives into ids. The
// delay lets a directive name a symbol that appears only further down. One Reader serves one Run,
// as the collected state is not cleared.
class Reader {
public:
    Reader(Grammar& g, Diagnostics& diags) : m_g(g), m_diags(diags) { }

    void Run(const std::vector<Token>& tokens);

private:
    // The evidence from which Resolve classifies a symbol. Storing a line number serves both as a
    // flag and as the place to blame in a message; 0 can mean "none" because Lex numbers lines
    // from 1.
    struct Uses {
        int quoted = 0;  // first line of each kind of use, 0 when none
        int bare = 0;
        int class_decl = 0;
        int lhs = 0;
    };

    int Intern(const std::string& name, int line);
    int Use_quoted(const Token& t);
    int Use_bare(const Token& t);
    int Declare_class(const Token& t);
    void Directive(const std::vector<Token>& args, const Token& head);
    void Rule(const std::vector<Token>& tokens, size_t& i);
    void Resolve();
    int Resolve_reference(const Reference& r, bool want_terminal, const char* what);

    Grammar& m_g;
    Diagnostics& m_diags;
    // Name to symbol id. m_uses runs parallel to m_g.symbols, so the same id indexes both, and
    // Intern is the one place that extends the three together.
    std::map<std::string, int> m_ids;
    std::vector<Uses> m_uses;
    std::vector<Reference> m_goals, m_blobs, m_unused, m_semantic;
    std::vector<std::pair<Reference, Reference>> m_expected;
    // Keyed by directive word. The pointer leads to the Grammar field that will receive the id, so
    // the Grammar must stay in place until Resolve has run.
    std::map<std::string, std::pair<Reference, int*>> m_roles;
};

// Returns the existing id or creates the next one. Quoted and bare spellings share one name space,
// so "X" in quotes and X bare get the same id; Resolve reports such a mix. The line stored is that
// of the first mention and is not changed by later ones.
int Reader::Intern(const std::string& name, int line)
{
    auto it = m_ids.find(name);
    if (it != m_ids.end())
        return it->second;
    int id = static_cast<int>(m_g.symbols.size());
    Symbol s;
    s.name = name;
    s.line = line;
    m_g.symbols.push_back(s);
    m_uses.emplace_back();
    m_ids[name] = id;
    return id;
}

int Reader::Use_quoted(const Token& t)
{
    int id = Intern(t.text, t.line);
    if (!m_uses[id].quoted)
        m_uses[id].quoted = t.line;
    return id;
}

int Reader::Use_bare(const Token& t)
{
    int id = Intern(t.text, t.line);
    if (!m_uses[id].bare)
        m_uses[id].bare = t.line;
    return id;
}

// Unlike Use_bare, this marks the bare word as a token class, which makes it a terminal. Bare uses
// of it in productions are then legal, whether they come before or after the declaration.
int Reader::Declare_class(const Token& t)
{
    int id = Intern(t.text, t.line);
    if (!m_uses[id].class_decl)
        m_uses[id].class_decl = t.line;
    return id;
}

void Reader::Directive(const std::vector<Token>& args, const Token& head)
{
    const std::string& d = head.text;
    // Only stores the references and creates no symbols. A misspelt name in such a directive is
    // therefore reported as unknown by Resolve, not silently added to the grammar.
    auto names = [&](std::vector<Reference>& into, bool allow_quoted) {
        if (args.empty())
            m_diags.Error(head.line, "%" + d + " needs at least one symbol");
        for (const Token& a : args) {
            if (a.kind == Token::Bare || (allow_quoted && a.kind == Token::Quoted))
                into.push_back(Reference{a.text, a.kind == Token::Quoted, a.line});
            else
                m_diags.Error(a.line, "%" + d + ": unexpected " + a.text);
        }
    };
    if (d == "token" || d == "semantic") {
        if (args.empty())
            m_diags.Error(head.line, "%" + d + " needs at least one terminal");
        for (const Token& a : args) {
            if (a.kind == Token::Quoted)
                Use_quoted(a);
            else if (a.kind == Token::Bare)
                Declare_class(a);
            else
                m_diags.Error(a.line, "%" + d + ": unexpected " + a.text);
            // The terminal has already been created or declared above, so %semantic also does the
            // work of %token; the reference is kept to fill m_g.semantic later.
            if (d == "semantic" && (a.kind == Token::Quoted || a.kind == Token::Bare))
                m_semantic.push_back(Reference{a.text, a.kind == Token::Quoted, a.line});
        }
    } else if (d == "eofile" || d == "ident" || d == "strings" || d == "intconst" || d == "integer") {
        if (args.size() != 1 || (args[0].kind != Token::Quoted && args[0].kind != Token::Bare)) {
            m_diags.Error(head.line, "%" + d + " takes exactly one terminal");
            return;
        }
        // The first declaration wins. Its line is kept in m_roles, so the message can point back
        // to it.
        if (m_roles.count(d)) {
            m_diags.Error(head.line,
                          "%" + d + " is given twice (first on line " + std::to_string(m_roles[d].first.line) + ")");
            return;
        }
        const Token& a = args[0];
        if (a.kind == Token::Quoted)
            Use_quoted(a);
        else
            Declare_class(a);
        // The id is not stored yet, as Resolve_reference must first check the symbol. Until then
        // the field keeps its initial -1.
        int* slot = d == "eofile" ? &m_g.eofile
            : d == "ident"        ? &m_g.ident
            : d == "strings"      ? &m_g.strings
            : d == "intconst"     ? &m_g.intconst
                                  : &m_g.integer;
        m_roles[d] = {Reference{a.text, a.kind == Token::Quoted, a.line}, slot};
    } else if (d == "goal") {
        names(m_goals, false);
    } else if (d == "blob") {
        names(m_blobs, false);
    } else if (d == "unused") {
        names(m_unused, false);
    } else if (d == "expect") {
        if (args.size() < 2 || args[0].kind != Token::Bare) {
            m_diags.Error(head.line, "%expect takes a nonterminal and one or more terminals");
            return;
        }
        Reference nt{args[0].text, false, args[0].line};
        // One directive yields one pair for each terminal, all sharing the nonterminal: "%expect
        // stmt ELSE SEMI" adds (stmt, ELSE) and (stmt, SEMI).
        for (size_t k = 1; k < args.size(); ++k) {
            if (args[k].kind != Token::Quoted && args[k].kind != Token::Bare)
                m_diags.Error(args[k].line, "%expect: unexpected " + args[k].text);
            else
                m_expected.push_back({nt, Reference{args[k].text, args[k].kind == Token::Quoted, args[k].line}});
        }
    } else if (d == "opcodes") {
        if (args.size() != 2 || args[0].kind != Token::Bare || args[1].kind != Token::Bare) {
            m_diags.Error(head.line, "%opcodes takes an enum type name and a constant prefix");
            return;
        }
        m_g.opcode_type = args[0].text;
        m_g.opcode_prefix = args[1].text;
    } else if (d == "sort-nonterminals") {
        if (!args.empty())
            m_diags.Error(head.line, "%sort-nonterminals takes no arguments");
        m_g.sort_nonterminals = true;
    } else if (d == "empty") {
        m_diags.Error(head.line, "%empty outside a production");
    } else {
        m_diags.Error(head.line, "unknown directive %" + d);
    }
}

// Reads one rule, from its name to the start of the next item, and leaves i there for Run. The
// caller has checked that a bare name and an arrow stand at i. Each alternative becomes its own
// Production with the same left side; a name that heads several rules simply collects more of
// them.
void Reader::Rule(const std::vector<Token>& tokens, size_t& i)
{
    const Token& head = tokens[i];
    int lhs = Use_bare(head);
    if (!m_uses[lhs].lhs)
        m_uses[lhs].lhs = head.line;
    i += 2;  // name and arrow
    // Decides where the rule stops. A line that begins with a bar, a quoted word, %empty or a bare
    // name without an arrow continues the rule. Looking at k + 1 is within bounds because End, the
    // last token, was handled first.
    auto starts_item = [&](size_t k) {
        const Token& t = tokens[k];
        if (t.kind == Token::End)
            return true;
        if (!t.line_start)
            return false;
        if (t.kind == Token::Directive && t.text != "empty")
            return true;
        return t.kind == Token::Bare && tokens[k + 1].kind == Token::Arrow;
    };
    for (;;) {
        Production p;
        p.lhs = lhs;
        // End lies one line past the text, so an alternative cut off by the end of input is
        // reported at the line of the rule's name instead.
        p.line = tokens[i].kind == Token::End ? head.line : tokens[i].line;
        bool empty_marker = false;
        bool action = false;
        bool any = false;
        while (!starts_item(i) && tokens[i].kind != Token::Bar) {
            const Token& t = tokens[i];
            if (action) {
                m_diags.Error(t.line, "the action must end its alternative (found " + t.text + " after it)");
            } else if (t.kind == Token::Quoted) {
                p.rhs.push_back(Use_quoted(t));
            } else if (t.kind == Token::Bare) {
                p.rhs.push_back(Use_bare(t));
            } else if (t.kind == Token::Directive && t.text == "empty") {
                if (empty_marker)
                    m_diags.Error(t.line, "%empty given twice in one alternative");
                empty_marker = true;
            } else if (t.kind == Token::Action) {
                action = true;
                p.opcode = t.opcode;
                p.opcode_name = t.opcode_name;
                p.takes = t.takes;
                // The wider values that Parse_action lets through are stopped here: "[70000]"
                // parses as an action but is outside the range. An action that failed to parse
                // usually still has opcode 0 and also fails this check.
                if (t.opcode < 1 || t.opcode > 65535)
                    m_diags.Error(t.line, "opcode " + std::to_string(t.opcode) + " is out of range 1..65535");
                if (t.takes > 255)
                    m_diags.Error(t.line, "a node takes at most 255 preceding operands");
            } else if (t.kind == Token::Arrow) {
                m_diags.Error(t.line, "unexpected -> (a rule starts at the beginning of a line)");
            } else if (t.kind == Token::Directive) {
                m_diags.Error(t.line, "%" + t.text + " inside a rule (a directive starts a line)");
            }
            // An action alone does not count as content. "x -> [5]" is refused, while "x -> %empty
            // [5]" is a valid empty production that builds a node.
            any = any || t.kind != Token::Action;
            ++i;
        }
        if (empty_marker && !p.rhs.empty())
            m_diags.Error(p.line, "%empty in an alternative that has symbols");
        if (!any)
            m_diags.Error(p.line, "empty alternative of " + head.text + ": write %empty");
        // The production is added even when errors were raised for it, so reading goes on; the
        // recorded errors mark the grammar as unusable.
        m_g.productions.push_back(p);
        if (tokens[i].kind != Token::Bar)
            break;
        ++i;
    }
}

// Returns the symbol id, or -1 after reporting why the name does not fit; callers then leave the
// reference out and raise no further message.
int Reader::Resolve_reference(const Reference& r, bool want_terminal, const char* what)
{
    auto it = m_ids.find(r.name);
    if (it == m_ids.end()) {
        m_diags.Error(r.line, std::string(what) + ": unknown symbol " + r.name);
        return -1;
    }
    const Symbol& s = m_g.symbols[it->second];
    if (s.terminal != want_terminal) {
        m_diags.Error(r.line,
                      std::string(what) + ": " + r.name + " is not a " + (want_terminal ? "terminal" : "nonterminal"));
        return -1;
    }
    // Equality here means a mismatch, since a token class must be written bare and a keyword in
    // quotes. A quoted reference to a token class gives true == true, and a bare reference to a
    // keyword gives false == false; both are refused.
    if (want_terminal && r.quoted == s.token_class) {
        m_diags.Error(r.line,
                      std::string(what) + ": write " +
                          (s.token_class ? "the token class " + r.name + " without quotes"
                                         : "the terminal \"" + r.name + "\" in quotes"));
        return -1;
    }
    return it->second;
}

// Symbols are classified first, because Resolve_reference reads the terminal and token_class flags
// set in the first loop. Ids are visited in ascending order, so the two order lists follow first
// appearance in the text.
void Reader::Resolve()
{
    for (size_t id = 0; id < m_g.symbols.size(); ++id) {
        Symbol& s = m_g.symbols[id];
        const Uses& u = m_uses[id];
        s.token_class = u.class_decl != 0;
        s.terminal = u.quoted || u.class_decl;
        s.defined = u.lhs != 0;
        // The two mixes are alternatives so that a name gets one message about its spelling. A
        // token class used bare is no conflict and passes both tests.
        if (u.quoted && u.class_decl)
            m_diags.Error(u.class_decl, s.name + " is declared as a token class and also written in quotes");
        else if (u.quoted && u.bare)
            m_diags.Error(u.bare,
                          s.name + " is written bare (a nonterminal) and in quotes (a terminal) on line " +
                              std::to_string(u.quoted));
        if (s.terminal && u.lhs)
            m_diags.Error(u.lhs, "terminal " + s.name + " cannot have productions");
        if (!s.terminal && !u.lhs)
            m_diags.Error(u.bare,
                          "nonterminal " + s.name +
                              " has no productions (declare it with %token if it is a token class)");
        if (u.quoted)
            for (char c : s.name)
                if (std::islower(static_cast<unsigned char>(c))) {
                    m_diags.Warning(u.quoted,
                                    "keyword \"" + s.name +
                                        "\" has lower-case letters: scanned words are upper-cased "
                                        "before the lookup, so it never matches");
                    break;
                }
        (s.terminal ? m_g.terminal_order : m_g.nonterminal_order).push_back(static_cast<int>(id));
    }

    for (auto& [name, role] : m_roles) {
        int id = Resolve_reference(role.first, true, ("%" + name).c_str());
        *role.second = id;
    }
    // When %eofile was given but did not resolve, its own message has already been raised, so the
    // second condition avoids a misleading one here.
    if (m_g.eofile < 0 && !m_roles.count("eofile"))
        m_diags.Error(0, "no end-of-input terminal: declare one with %eofile");

    // A repeated goal is an error and is not added again, so m_g.goals holds distinct ids in the
    // order they were declared.
    std::set<int> seen;
    for (const Reference& r : m_goals) {
        int id = Resolve_reference(r, false, "%goal");
        if (id >= 0 && !seen.insert(id).second)
            m_diags.Error(r.line, "%goal: " + r.name + " is given twice");
        else if (id >= 0)
            m_g.goals.push_back(id);
    }
    if (m_goals.empty())
        m_diags.Error(0, "no goal: declare the start symbol with %goal");
    for (const Reference& r : m_blobs)
        if (int id = Resolve_reference(r, false, "%blob"); id >= 0)
            m_g.blobs.push_back(id);
    for (const Reference& r : m_unused)
        if (int id = Resolve_reference(r, false, "%unused"); id >= 0)
            m_g.unused.push_back(id);
    for (const Reference& r : m_semantic)
        if (int id = Resolve_reference(r, true, "%semantic"); id >= 0)
            m_g.semantic.push_back(id);
    // Both names are resolved before either result is tested, so mistakes in both are reported in
    // the same run.
    for (auto& [nt, t] : m_expected) {
        int x = Resolve_reference(nt, false, "%expect");
        int y = Resolve_reference(t, true, "%expect");
        if (x >= 0 && y >= 0)
            m_g.expected.push_back(Expected_conflict{x, y, nt.line});
    }
}

// Each branch moves i past at least one token, so the loop ends. A directive takes the rest of its
// own line as arguments, whereas a rule may run over many lines.
void Reader::Run(const std::vector<Token>& tokens)
{
    size_t i = 0;
    while (tokens[i].kind != Token::End) {
        const Token& t = tokens[i];
        if (t.kind == Token::Directive && t.line_start && t.text != "empty") {
            std::vector<Token> args;
            size_t k = i + 1;
            while (tokens[k].kind != Token::End && !tokens[k].line_start)
                args.push_back(tokens[k++]);
            Directive(args, t);
            i = k;
        } else if (t.kind == Token::Bare && t.line_start && tokens[i + 1].kind == Token::Arrow) {
            Rule(tokens, i);
        } else {
            m_diags.Error(t.line,
                          "expected a rule (name -> alternatives) or a directive, found " +
                              (t.text.empty() ? std::string("end of line") : t.text));
            // Skips to the next line start, so a stray line gives one message and not one for each
            // of its tokens.
            ++i;
            while (tokens[i].kind != Token::End && !tokens[i].line_start)
                ++i;
        }
    }
    Resolve();
}

}  // namespace

// Resolve runs even after lexical or syntax errors, so the result may be incomplete. Callers must
// look at the error count in diags before using it.
Grammar Read_grammar(const std::string& text, Diagnostics& diags)
{
    Grammar g;
    std::vector<Token> tokens = Lex(text, diags);
    Reader(g, diags).Run(tokens);
    return g;
}

}  // namespace zepgen

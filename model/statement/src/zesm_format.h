// The statement formatter's private parts: the Formatter, which writes a
// parse tree back as SQL text, shared by the files that lay out each
// statement family. zesm_format.cpp holds the output primitives' helpers,
// leaves, names, the dispatch (Node, Special, Node_switch) and the entry
// points of ZESM_Sql; each family's layouts and their helpers are in a
// file of their own:
//   zesm_format_query.cpp    queries, their clauses, expressions, conditions
//   zesm_format_dml.cpp      INSERT, UPDATE, DELETE, the FROM list's joins,
//                            transaction and session control
//   zesm_format_ddl.cpp      CREATE and its parts, constraints, table
//                            elements, views, TRUNCATE
//   zesm_format_storage.cpp  file lists and the clauses of CREATE and ALTER
//                            DATABASE whose words depend on where they stand
//   zesm_format_block.cpp    GX/SQL blocks, packages, subprograms, cursors
//                            and the embedded statements
//   zesm_format_admin.cpp    GRANT, REVOKE, DROP, ALTER, sessions, users and
//                            the clauses written as a keyword and their items
// Not for use outside src/: the formatter is reached through
// ZESM_Sql::Format and ZESM_Sql::Laid_out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zepr_tree.h"
#include "zesm_grammar_tables.h"
#include "zesm_names.h"
#include "zesm_parser.h"

namespace zesm_format {

// The source texts of floating-point leaves (zesm_format.cpp).
class Number_texts;

// Characters of a UTF-8 text (continuation bytes not counted).
inline long Width(std::string_view text)
{
    long n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// OR, AND, NOT and the cursor attribute; the comparisons, IS NULL,
// BETWEEN, IN and LIKE; EXISTS, UNIQUE or SINGLE and SOME; a list: inside
// an expression each was read from parentheses and reads back only in them.
inline bool Condition_or_list(int32_t op)
{
    return (op >= ZESM_OP_OR && op <= ZESM_OP_CURSOR_ATTRIBUTE) || (op >= ZESM_OP_EQUAL && op <= ZESM_OP_LIKE) ||
        (op >= ZESM_OP_EXISTS && op <= ZESM_OP_SOME) || op == ZESM_OP_VALUE_LIST;
}

class Formatter {
public:
    Formatter(long left, long right, bool crlf, Number_texts& numbers)
        : m_left(left), m_right(right), m_eol(crlf ? "\r\n" : "\n"), m_numbers(numbers)
    {
        m_out.append(static_cast<std::size_t>(left), ' ');
        m_column = left;
    }
    const std::string& Text() const { return m_out; }
    void Node(const zepr_tree* t);

private:
    // ---- Output primitives.
    void Emit(std::string_view text, bool wrap = true)
    {
        if (text.empty())
            return;
        long right = m_right;
        if (right > 0 && m_left >= right)
            right += 80;
        if (wrap && !m_nowrap && right > 0 && m_column > m_left && m_column + Width(text) > right) {
            Newline();
            while (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
        }
        m_out.append(text);
        m_column += Width(text);
    }
    void Separator() { Emit(", ", false); }
    void Blank_if_needed()
    {
        if (m_out.empty())
            return;
        const char last = m_out.back();
        if (last != ' ' && last != '\t' && last != '\n' && last != '\r' && last != '(')
            Emit(" ", false);
    }
    void Newline()
    {
        // Trailing blanks of the line end are dropped.
        while (!m_out.empty() && m_out.back() == ' ')
            m_out.pop_back();
        m_out += m_eol;
        m_out.append(static_cast<std::size_t>(m_left > 0 ? m_left : 0), ' ');
        m_column = m_left;
    }
    void Break(long n)
    {
        m_left += n;
        Newline();
    }
    void Statement_break(long n)
    {
        if (!At_start() && m_column != m_left) {
            m_left += n;
            Newline();
        } else {
            m_left += n;
        }
    }
    bool At_start() const { return m_out.find_first_not_of(' ') == std::string::npos; }
    long Align()
    {
        const long saved = m_left;
        m_left = m_column;
        return saved;
    }
    // A text composed apart and appended unsplit, on a new line when it
    // would pass the right margin.
    void Unsplit(const std::string& text) { Emit(text, true); }

    // ---- Leaves.
    // A number leaf as Number_text writes it; a floating-point literal whose
    // digits that would change (more digits than a double holds) as it was
    // written, when its text is known and reads back as the leaf's value.
    std::string Number(const zepr_tree* leaf);
    std::string Name(const zepr_tree* leaf)
    {
        if (!leaf->IsLeaf())
            return std::string();
        if (leaf->count != ZEPR_LEAF_STRING)
            return Number(leaf);
        ZEST_String out;
        zesm_build_sql_name(out, *leaf->string_value, 0);
        return std::string(out.View());
    }
    std::string Literal(const zepr_tree* leaf)
    {
        if (leaf->count != ZEPR_LEAF_STRING)
            return Number(leaf);
        std::string text = "'";
        for (const char c : leaf->string_value->View()) {
            text += c;
            if (c == '\'')
                text += '\'';
        }
        return text + "'";
    }
    void Value(const zepr_tree* leaf) { Emit(Literal(leaf)); }

    // ---- Composite parts.
    // The parts of a dotted name before child end, joined.
    std::string Dotted(const zepr_tree* t, unsigned end = UINT16_MAX);
    std::string Dotted_part(const zepr_tree* t);
    void Children(const zepr_tree* t, unsigned from = 0)
    {
        for (unsigned i = from; i < t->count; ++i)
            Node(zesm_child(t, i));
    }
    void Joined(const zepr_tree* t, unsigned from = 0)
    {
        for (unsigned i = from; i < t->count; ++i) {
            if (i > from)
                Separator();
            Node(zesm_child(t, i));
        }
    }
    void Names_joined(const zepr_tree* t, const char* glue)
    {
        std::string text;
        for (unsigned i = 0; i < t->count; ++i) {
            const zepr_tree* c = zesm_child(t, i);
            if (c->IsLeaf()) {
                if (!text.empty())
                    text += glue;
                text += Name(c);
            } else if (c->opcode == ZESM_OP_DBLINK) {
                text += Dblink(c);
            }
        }
        Unsplit(text);
    }
    std::string Dblink(const zepr_tree* t);
    void With_nested(const zepr_tree* t, bool nested)
    {
        const bool saved = m_nested;
        m_nested = nested;
        Node(t);
        m_nested = saved;
    }
    // An operand of arithmetic, of a sign or of PRIOR: a list or a
    // condition ("A + (B, C)", "-(B = 1)") is one only in its parentheses.
    void Operand(const zepr_tree* t)
    {
        const bool list = Condition_or_list(t->opcode);
        if (list)
            Emit("(", false);
        With_nested(t, true);
        if (list)
            Emit(")", false);
    }
    // keyword, then the node's first child as a name (when it has one).
    void Keyword_name(const char* keyword, const zepr_tree* t)
    {
        Emit(keyword);
        if (t->count > 0)
            Emit(Name(zesm_child(t, 0)));
    }
    // keyword, then the node's children in order.
    void Keyword_children(const char* keyword, const zepr_tree* t)
    {
        Emit(keyword);
        Children(t);
    }
    // A leaf as a name, any other node through Node, after a blank.
    void Item(const zepr_tree* c)
    {
        Blank_if_needed();
        if (c->IsLeaf())
            Emit(Name(c));
        else
            Node(c);
    }
    // keyword (after a blank), then the node's children as items.
    void Keyword_items(const char* keyword, const zepr_tree* t)
    {
        Blank_if_needed();
        Emit(keyword);
        Items(t);
    }
    // The node's children as items, glue between them.
    void Items_joined(const zepr_tree* t, const char* glue)
    {
        for (unsigned i = 0; i < t->count; ++i) {
            if (i > 0)
                Emit(glue, false);
            Item(zesm_child(t, i));
        }
    }
    // The node's children from "from" on as items, each after a blank.
    void Items(const zepr_tree* t, unsigned from = 0)
    {
        for (unsigned i = from; i < t->count; ++i)
            Item(zesm_child(t, i));
    }
    // The node's children as items, each after the first on a line of its
    // own, four further in than the current margin.
    void Items_on_lines(const zepr_tree* t)
    {
        const long base = m_left;
        m_left += 4;
        for (unsigned i = 0; i < t->count; ++i) {
            if (i > 0)
                Newline();
            Item(zesm_child(t, i));
        }
        m_left = base;
    }
    // A leaf of a place that takes a text, a host variable or a name: a
    // plain name as it is, anything else as a string literal, which reads
    // back as the same leaf.
    void Text_or_node(const zepr_tree* c)
    {
        Blank_if_needed();
        if (c->IsLeaf() && c->count == ZEPR_LEAF_STRING && zesm_is_quoted(*c->string_value, 0) == 0)
            Emit(Name(c));
        else if (c->IsLeaf())
            Emit(Literal(c));
        else
            Node(c);
    }
    // A name that the parser reads as a name in a keyword's place too: bare
    // when it is a plain identifier and none of the words that end the
    // place, else through the quoting rule.
    std::string Word(const zepr_tree* leaf)
    {
        if (!leaf->IsLeaf() || leaf->count != ZEPR_LEAF_STRING)
            return Name(leaf);
        const std::string_view w = leaf->string_value->View();
        if (zesm_is_quoted(*leaf->string_value, 1) == 0 && w != "TO" && w != "ON" && w != "FROM" && w != "ALL" &&
            w != "WITH")
            return std::string(w);
        return Name(leaf);
    }

    // ---- zesm_format.cpp: names, arguments, hints and the dispatch.
    // Opcodes with a layout of their own (fixed words, operators,
    // aggregates, numeric clauses); false for the rest.
    bool Special(const zepr_tree* t);
    // Dispatches an opcode without a layout of Special's to the statement
    // family that writes it; the children in order for any other.
    void Node_switch(const zepr_tree* t);
    bool Names(const zepr_tree* t);
    void Dotted_name(const zepr_tree* t);
    void Arguments(const zepr_tree* t);
    void Arguments_inline(const zepr_tree* t);
    void Hints(const zepr_tree* t);
    void Value_expression(const zepr_tree* t, int32_t enclosing);
    void Datatype(const zepr_tree* t);

    // ---- zesm_format_query.cpp: queries, expressions and conditions.
    bool Query_part(const zepr_tree* t);
    bool Expression(const zepr_tree* t);
    bool Condition(const zepr_tree* t);
    void Query(const zepr_tree* t);
    void QueryTerm(const zepr_tree* t);
    void QuerySpec(const zepr_tree* t);
    template <class Body>
    void InParentheses(Body body);
    void Clause(const zepr_tree* t, const char* keyword, bool separators);
    void Case(const zepr_tree* t);

    // ---- zesm_format_dml.cpp: data manipulation and transaction control.
    bool Data_manipulation(const zepr_tree* t);
    bool Transaction_control(const zepr_tree* t);
    void Insert(const zepr_tree* t);
    void Update(const zepr_tree* t);
    void Delete(const zepr_tree* t);
    void Join(const zepr_tree* t);
    void Parenthesised_from_item(const zepr_tree* t);

    // ---- zesm_format_ddl.cpp: data definition.
    bool Definition(const zepr_tree* t);
    void Create(const zepr_tree* t);
    bool View_with(const zepr_tree* t);
    void Table_elements(const zepr_tree* t);
    void Create_cluster(const zepr_tree* t);
    void Create_trigger(const zepr_tree* t);
    void Create_user(const zepr_tree* t);

    // ---- zesm_format_storage.cpp: file lists and database clauses.
    bool Storage(const zepr_tree* t, int32_t parent);

    // ---- zesm_format_block.cpp: GX/SQL, packages, subprograms, embedded
    // statements.
    bool Gxsql_part(const zepr_tree* t);
    void Block(const zepr_tree* t);
    bool Embedded(const zepr_tree* t, int32_t parent);
    void Declarations(const zepr_tree* t);
    void Subprogram(const zepr_tree* t);
    void Parameters(const zepr_tree* t);

    // ---- zesm_format_admin.cpp: rights, removals, changes, sessions and
    // users.
    bool Administration(const zepr_tree* t, int32_t parent);
    void Grant(const zepr_tree* t);
    void Privilege(const zepr_tree* t);
    void Drop(const zepr_tree* t);
    void Alter(const zepr_tree* t);

    std::string m_out;
    long m_left;
    long m_right;
    long m_column = 0;
    const char* m_eol;
    Number_texts& m_numbers;
    bool m_nested = false;
    bool m_paren_lists = true;
    // COMMIT and ROLLBACK stay on one line: their terminator is optional, so
    // a line that ends after the keyword would end the statement.
    bool m_nowrap = false;
    int32_t m_parent = 0;  // opcode of the node whose children are being written
    int32_t m_enclosing = 0;  // opcode of the parent of the node being written
};

}  // namespace zesm_format

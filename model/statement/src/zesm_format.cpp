// The SQL text formatter: a statement's parse tree written back as SQL text,
// keywords in upper case, one clause per line, continuation lines aligned
// under the first item, within a left and a right margin. Names go through
// zesm_build_sql_name, so reserved words and names that are not plain
// identifiers come out in double quotes.
//
// The formatter dispatches on the node opcodes of the statement grammar
// (zesm_grammar_tables.h). Its state lives in one Formatter per call, so
// formatting is re-entrant. Opcodes it has no layout for write their
// children in order and nothing else.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zesm_grammar_tables.h"
#include "zesm_names.h"
#include "zesm_number_texts.h"
#include "zesm_sql.h"

namespace {

// Keywords of opcodes written as one fixed text.
const char* Fixed_text(int32_t op)
{
    switch (op) {
    case ZESM_OP_CURRVAL: return "CURRVAL";
    case ZESM_OP_NEXTVAL: return "NEXTVAL";
    case ZESM_OP_LEVEL: return "LEVEL";
    case ZESM_OP_ROWID: return "ROWID";
    case ZESM_OP_ROWNUM: return "ROWNUM";
    case ZESM_OP_ROWLABEL: return "ROWLABEL";
    case ZESM_OP_HINT_ALL_ROWS: return "ALL_ROWS ";
    case ZESM_OP_HINT_FIRST_ROWS: return "FIRST_ROWS ";
    case ZESM_OP_HINT_RULE: return "RULE ";
    case ZESM_OP_HINT_ORDERED: return "ORDERED ";
    case ZESM_OP_HINT_NOCACHE: return "NOCACHE ";
    case ZESM_OP_HINT_USE_CONCAT: return "USE_CONCAT ";
    case ZESM_OP_HINT_COST: return "COST ";
    case ZESM_OP_HINT_PUSH_SUBQ: return "PUSH_SUBQ ";
    case ZESM_OP_HINT_NOCOST: return "NOCOST ";
    case ZESM_OP_DEFAULT: return "DEFAULT";
    case ZESM_OP_DATATYPE_REAL: return "REAL";
    case ZESM_OP_DATATYPE_DOUBLE: return "DOUBLE PRECISION";
    case ZESM_OP_DATATYPE_DATE: return "DATE";
    case ZESM_OP_DATATYPE_MLSLABEL: return "MLSLABEL";
    case ZESM_OP_DATATYPE_BOOLEAN: return "BOOLEAN";
    case ZESM_OP_DATATYPE_BINARY_INTEGER: return "BINARY_INTEGER";
    case ZESM_OP_DATATYPE_NATURAL: return "NATURAL";
    case ZESM_OP_DATATYPE_POSITIVE: return "POSITIVE";
    case ZESM_OP_DATATYPE_LONG: return "LONG";
    case ZESM_OP_DATATYPE_LONG_RAW: return "LONG RAW";
    case ZESM_OP_DATATYPE_LONG_VARCHAR: return "LONG VARCHAR";
    case ZESM_OP_PRECISION_STAR: return "*";
    case ZESM_OP_SELECT_STAR: return "*";
    case ZESM_OP_DISCONNECT: return "DISCONNECT";
    case ZESM_OP_EXCLUSIVE: return "EXCLUSIVE";
    case ZESM_OP_ROW_SHARE: return "ROW SHARE";
    case ZESM_OP_ROW_EXCLUSIVE: return "ROW EXCLUSIVE";
    case ZESM_OP_SHARE: return "SHARE";
    case ZESM_OP_SHARE_ROW_EXCLUSIVE: return "SHARE ROW EXCLUSIVE";
    case ZESM_OP_SHARE_UPDATE: return "SHARE UPDATE";
    case ZESM_OP_ROLE_NONE: return "NONE";
    case ZESM_OP_READ_ONLY: return "READ ONLY";
    case ZESM_OP_READ_WRITE: return "READ WRITE";
    case ZESM_OP_TRUE: return "TRUE";
    case ZESM_OP_FALSE: return "FALSE";
    case ZESM_OP_UID: return "UID";
    case ZESM_OP_SYSDATE: return "SYSDATE";
    case ZESM_OP_WHEN_OTHERS: return "OTHERS";
    case ZESM_OP_WITH_DEFAULT: return "WITH DEFAULT";
    case ZESM_OP_NOSORT: return "NOSORT";
    case ZESM_OP_UNRECOVERABLE: return "UNRECOVERABLE";
    case ZESM_OP_UNLIMITED: return "UNLIMITED";
    case ZESM_OP_NOMAXVALUE: return "NOMAXVALUE";
    case ZESM_OP_NOMINVALUE: return "NOMINVALUE";
    case ZESM_OP_CYCLE: return "CYCLE";
    case ZESM_OP_NOCYCLE: return "NOCYCLE";
    case ZESM_OP_NOCACHE: return "NOCACHE";
    case ZESM_OP_ORDER: return "ORDER";
    default: return nullptr;
    }
}

// Opcodes of a hint that names objects: the hint's word.
const char* Hint_word(int32_t op)
{
    switch (op) {
    case ZESM_OP_HINT_FULL: return "FULL(";
    case ZESM_OP_HINT_ROWID: return "ROWID(";
    case ZESM_OP_HINT_CLUSTER: return "CLUSTER(";
    case ZESM_OP_HINT_HASH: return "HASH(";
    case ZESM_OP_HINT_INDEX: return "INDEX(";
    case ZESM_OP_HINT_INDEX_ASC: return "INDEX_ASC(";
    case ZESM_OP_HINT_INDEX_DESC: return "INDEX_DESC(";
    case ZESM_OP_HINT_AND_EQUAL: return "AND_EQUAL(";
    case ZESM_OP_HINT_USE_NL: return "USE_NL(";
    case ZESM_OP_HINT_USE_MERGE: return "USE_MERGE(";
    case ZESM_OP_HINT_CACHE: return "CACHE(";
    case ZESM_OP_HINT_NOPARALLEL: return "NOPARALLEL(";
    case ZESM_OP_HINT_PARALLEL: return "PARALLEL(";
    default: return nullptr;
    }
}

// Comparison operators by opcode.
const char* Comparison(int32_t op)
{
    switch (op) {
    case ZESM_OP_EQUAL: return " = ";
    case ZESM_OP_NOT_EQUAL: return " <> ";
    case ZESM_OP_GREATER_EQUAL: return " >= ";
    case ZESM_OP_GREATER: return " > ";
    case ZESM_OP_LESS_EQUAL: return " <= ";
    case ZESM_OP_LESS: return " < ";
    default: return nullptr;
    }
}

// OR, AND, NOT and the cursor attribute; the comparisons, IS NULL,
// BETWEEN, IN and LIKE; EXISTS, UNIQUE or SINGLE and SOME; a list: inside
// an expression each was read from parentheses and reads back only in them.
bool Condition_or_list(int32_t op)
{
    return (op >= ZESM_OP_OR && op <= ZESM_OP_CURSOR_ATTRIBUTE) || (op >= ZESM_OP_EQUAL && op <= ZESM_OP_LIKE) ||
        (op >= ZESM_OP_EXISTS && op <= ZESM_OP_SOME) || op == ZESM_OP_VALUE_LIST;
}

// Arithmetic operators by opcode.
const char* Arithmetic(int32_t op)
{
    switch (op) {
    case ZESM_OP_ADDITION: return " + ";
    case ZESM_OP_SUBTRACTION: return " - ";
    case ZESM_OP_DIVISION: return " / ";
    case ZESM_OP_MULTIPLICATION: return " * ";
    case ZESM_OP_CONCATENATION: return " || ";
    case ZESM_OP_EXPONENTIATION: return " ** ";
    default: return nullptr;
    }
}

// Aggregate functions by opcode.
const char* Aggregate(int32_t op)
{
    switch (op) {
    case ZESM_OP_AVG: return "AVG(";
    case ZESM_OP_MAX: return "MAX(";
    case ZESM_OP_MIN: return "MIN(";
    case ZESM_OP_SUM: return "SUM(";
    case ZESM_OP_STDDEV: return "STDDEV(";
    case ZESM_OP_VARIANCE: return "VARIANCE(";
    default: return nullptr;
    }
}

// Numeric clauses of DDL: the keyword before the number.
const char* Number_clause(int32_t op)
{
    switch (op) {
    case ZESM_OP_PCTFREE: return "PCTFREE ";
    case ZESM_OP_PCTUSED: return "PCTUSED ";
    case ZESM_OP_INITRANS: return "INITRANS ";
    case ZESM_OP_MAXTRANS: return "MAXTRANS ";
    case ZESM_OP_MINEXTENTS: return "MINEXTENTS ";
    case ZESM_OP_PCTINCREASE: return "PCTINCREASE ";
    case ZESM_OP_FREELISTS: return "FREELISTS ";
    case ZESM_OP_FREELIST_GROUPS: return "FREELIST GROUPS ";
    case ZESM_OP_INCREMENT_BY: return "INCREMENT BY ";
    case ZESM_OP_MAXVALUE: return "MAXVALUE ";
    case ZESM_OP_MINVALUE: return "MINVALUE ";
    case ZESM_OP_CACHE: return "CACHE ";
    default: return nullptr;
    }
}

// Characters of a UTF-8 text (continuation bytes not counted).
long Width(std::string_view text)
{
    long n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// A number as the parser reads it back: an integer leaf as its unsigned
// 32-bit value; a floating-point leaf with two decimals when that reads back
// the same value, else with the fewest digits that do (always with a point
// or an exponent, so it reads back as floating point).
std::string Number_text(const zepr_tree* leaf)
{
    char buffer[64];
    if (leaf->count == ZEPR_LEAF_INT) {
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(leaf->int_value));
        return buffer;
    }
    const double v = leaf->float_value;
    if (std::isfinite(v) && std::fabs(v) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
        if (std::strtod(buffer, nullptr) == v)
            return buffer;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        if (std::strtod(buffer, nullptr) == v)
            break;
    }
    std::string text = buffer;
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// The significant digits of a decimal numeral without a sign ("12.50",
// "1e+27", "0.001") and the power of ten of the first of them, so that two
// numerals of the same value compare equal; false for any other text.
bool Decimal_digits(std::string_view text, std::string& digits, long& exponent)
{
    digits.clear();
    std::size_t i = 0;
    long before_point = -1;
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) {
        if (text[i] != '.')
            digits += text[i];
        else if (before_point >= 0)
            return false;
        else
            before_point = static_cast<long>(digits.size());
    }
    if (digits.empty())
        return false;
    if (before_point < 0)
        before_point = static_cast<long>(digits.size());
    long power = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return false;
        const bool negative = ++i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            if (power < 1000000)  // far beyond what a double holds
                power = power * 10 + (text[i] - '0');
        }
        if (negative)
            power = -power;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        exponent = 0;
        return true;
    }
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    exponent = before_point - static_cast<long>(first) + power;
    return true;
}

bool Same_decimal(std::string_view a, std::string_view b)
{
    std::string da, db;
    long ea = 0, eb = 0;
    return Decimal_digits(a, da, ea) && Decimal_digits(b, db, eb) && da == db && ea == eb;
}

// The source texts of floating-point leaves the formatter may use: those of
// the statement's own parse and those a file parse lends while its callback
// runs. Looked up by leaf; the table is made at the first lookup.
class Number_texts {
public:
    Number_texts(const std::vector<zepr_number_text>* own, const std::vector<zepr_number_text>* lent)
        : m_lists{own, lent}
    { }
    // The text leaf was read from; null when none was kept.
    const std::string* Find(const zepr_tree* leaf)
    {
        if (!m_built) {
            m_built = true;
            for (const auto* list : m_lists)
                if (list != nullptr)
                    for (const zepr_number_text& n : *list)
                        m_by_leaf.emplace(n.leaf, &n.text);
        }
        const auto found = m_by_leaf.find(leaf);
        return found == m_by_leaf.end() ? nullptr : found->second;
    }

private:
    const std::vector<zepr_number_text>* m_lists[2];
    std::unordered_map<const zepr_tree*, const std::string*> m_by_leaf;
    bool m_built = false;
};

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
    std::string Number(const zepr_tree* leaf)
    {
        std::string text = Number_text(leaf);
        if (leaf->count != ZEPR_LEAF_FLOAT)
            return text;
        const std::string* source = m_numbers.Find(leaf);
        // A whole number of up to 32 unsigned bits written as digits stays
        // as it was written.
        if (source != nullptr && !source->empty() && source->find_first_not_of("0123456789") == std::string::npos &&
            leaf->float_value <= 4294967295.0 && std::strtod(source->c_str(), nullptr) == leaf->float_value)
            return *source;
        if (source != nullptr && !Same_decimal(text, *source) &&
            std::strtod(source->c_str(), nullptr) == leaf->float_value)
            return *source;
        return text;
    }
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
            Node(t->Child(i));
    }
    void Joined(const zepr_tree* t, unsigned from = 0)
    {
        for (unsigned i = from; i < t->count; ++i) {
            if (i > from)
                Separator();
            Node(t->Child(i));
        }
    }
    void Names_joined(const zepr_tree* t, const char* glue)
    {
        std::string text;
        for (unsigned i = 0; i < t->count; ++i) {
            const zepr_tree* c = t->Child(i);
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
    void Query(const zepr_tree* t);
    void QueryTerm(const zepr_tree* t);
    void QuerySpec(const zepr_tree* t);
    template <class Body>
    void InParentheses(Body body);
    void Clause(const zepr_tree* t, const char* keyword, bool separators);
    void Value_expression(const zepr_tree* t, int32_t enclosing);
    void Arguments(const zepr_tree* t);
    void Arguments_inline(const zepr_tree* t);
    void Dotted_name(const zepr_tree* t);
    void Join(const zepr_tree* t);
    void Parenthesised_from_item(const zepr_tree* t);
    void Case(const zepr_tree* t);
    // keyword, then the node's first child as a name (when it has one).
    void Keyword_name(const char* keyword, const zepr_tree* t)
    {
        Emit(keyword);
        if (t->count > 0)
            Emit(Name(t->Child(0)));
    }
    // keyword, then the node's children in order.
    void Keyword_children(const char* keyword, const zepr_tree* t)
    {
        Emit(keyword);
        Children(t);
    }
    // Dispatches an opcode without a layout of Special's to the statement
    // family that writes it; the children in order for any other.
    void Node_switch(const zepr_tree* t);
    bool Names(const zepr_tree* t);
    bool Transaction_control(const zepr_tree* t);
    bool Data_manipulation(const zepr_tree* t);
    bool Expression(const zepr_tree* t);
    bool Condition(const zepr_tree* t);
    bool Query_part(const zepr_tree* t);
    bool Gxsql_part(const zepr_tree* t);
    bool Definition(const zepr_tree* t);
    void Hints(const zepr_tree* t);
    void Insert(const zepr_tree* t);
    void Update(const zepr_tree* t);
    void Delete(const zepr_tree* t);
    void Create(const zepr_tree* t);
    bool View_with(const zepr_tree* t);
    void Table_elements(const zepr_tree* t);
    void Datatype(const zepr_tree* t);
    void Block(const zepr_tree* t);
    bool Special(const zepr_tree* t);
    // Rights, removals, changes, sessions and embedded statements
    // (zesm_format.cpp's second half).
    void Grant(const zepr_tree* t);
    void Privilege(const zepr_tree* t);
    void Drop(const zepr_tree* t);
    void Alter(const zepr_tree* t);
    void Alter_database(const zepr_tree* t);
    bool Administration(const zepr_tree* t, int32_t parent);
    bool Embedded(const zepr_tree* t, int32_t parent);
    bool Storage(const zepr_tree* t, int32_t parent);
    void Create_cluster(const zepr_tree* t);
    void Create_trigger(const zepr_tree* t);
    void Create_user(const zepr_tree* t);
    void Declarations(const zepr_tree* t);
    void Subprogram(const zepr_tree* t);
    void Parameters(const zepr_tree* t);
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
            Item(t->Child(i));
        }
    }
    // The node's children from "from" on as items, each after a blank.
    void Items(const zepr_tree* t, unsigned from = 0)
    {
        for (unsigned i = from; i < t->count; ++i)
            Item(t->Child(i));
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
            Item(t->Child(i));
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

std::string Formatter::Dblink(const zepr_tree* t)
{
    std::string text = "@";
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_DATABASE_NAME)
            text += Name(c->Child(0));
        else if (c->opcode == ZESM_OP_DB_DOMAIN_LIST)
            for (unsigned j = 0; j < c->count; ++j)
                text += "." + Name(c->Child(j)->Child(0));
        else if (c->opcode == ZESM_OP_AT_CONNECTION)
            text += "@" + Name(c->Child(0));
    }
    return text;
}

// One part of a dotted name: a name, a pseudo column, "*", an argument list
// (written into a string of its own), or nothing for an empty part.
std::string Formatter::Dotted_part(const zepr_tree* t)
{
    if (t->IsLeaf())
        return Name(t);
    if (const char* fixed = Fixed_text(t->opcode))
        return fixed;
    if (t->opcode == ZESM_OP_ARGUMENT_LIST || t->opcode == ZESM_OP_DISTINCT_ARGUMENT_LIST) {
        Formatter part(0, 0, false, m_numbers);
        part.m_nested = true;
        part.Arguments(t);
        return part.Text();
    }
    if (t->opcode == ZESM_OP_INDICATOR) {
        std::string text = " INDICATOR :";
        for (unsigned i = 0; i < t->count; ++i)
            text += (i ? "." : "") + Name(t->Child(i));
        return text;
    }
    if (t->opcode == ZESM_OP_TABLE_NAME)
        return Dotted(t);
    if (t->opcode == ZESM_OP_DBLINK)
        return Dblink(t);
    if (t->opcode == ZESM_OP_ASC)
        return " ASC";
    if (t->opcode == ZESM_OP_DESC)
        return " DESC";
    return std::string();
}

std::string Formatter::Dotted(const zepr_tree* t, unsigned end)
{
    std::string text;
    for (unsigned i = 0; i < t->count && i < end; ++i) {
        const zepr_tree* c = t->Child(i);
        const std::string part = Dotted_part(c);
        const bool joined = c->opcode == ZESM_OP_ARGUMENT_LIST || c->opcode == ZESM_OP_DISTINCT_ARGUMENT_LIST ||
            c->opcode == ZESM_OP_INDICATOR || c->opcode == ZESM_OP_DBLINK || c->opcode == ZESM_OP_EMPTY_PRIMARY ||
            c->opcode == ZESM_OP_ASC || c->opcode == ZESM_OP_DESC;
        if (i > 0 && !joined)
            text += ".";
        text += part;
    }
    return text;
}

// A name, unsplit when it fits on a line (a new one when needed); a
// function call longer than a line writes its arguments here, continuation
// lines under the first.
void Formatter::Dotted_name(const zepr_tree* t)
{
    const std::string whole = Dotted(t);
    unsigned args = t->count;
    for (unsigned i = 0; i < t->count; ++i)
        if (t->Child(i)->opcode == ZESM_OP_ARGUMENT_LIST || t->Child(i)->opcode == ZESM_OP_DISTINCT_ARGUMENT_LIST)
            args = i;
    if (m_right <= 0 || args == t->count || m_left + Width(whole) <= m_right) {
        Unsplit(whole);
        return;
    }
    Unsplit(Dotted(t, args));
    const long saved = m_left;
    m_left = m_column + 1;
    const bool nested = m_nested;
    m_nested = true;
    Arguments(t->Child(args));
    m_nested = nested;
    m_left = saved;
    for (unsigned i = args + 1; i < t->count; ++i)
        Emit(Dotted_part(t->Child(i)), false);
}

void Formatter::Arguments(const zepr_tree* t)
{
    // The outer-join marker: one argument that is an empty expression.
    if (t->opcode == ZESM_OP_ARGUMENT_LIST && t->count == 1 && t->Child(0)->opcode == ZESM_OP_VALUE_EXPRESSION &&
        t->Child(0)->count == 1 && t->Child(0)->Child(0)->opcode == ZESM_OP_EMPTY_PRIMARY) {
        Emit("(+)", false);
        return;
    }
    Emit("(", false);
    bool prefix = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_DISTINCT || c->opcode == ZESM_OP_DISTINCT_UNIQUE ||
            (c->opcode == ZESM_OP_ALL && c->count == 0)) {
            Emit(c->opcode == ZESM_OP_DISTINCT              ? "DISTINCT "
                     : c->opcode == ZESM_OP_DISTINCT_UNIQUE ? "UNIQUE "
                                                            : "ALL ");
            prefix = true;
            continue;
        }
        if (i > 0 && !prefix)
            Separator();
        prefix = false;
        With_nested(c, true);
    }
    Emit(")", false);
}

void Formatter::Hints(const zepr_tree* t)
{
    Emit("/*+ ");
    const long saved = Align();
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* h = t->Child(i);
        if (h->IsLeaf())
            continue;  // plain words inside a hint are left out
        if (const char* fixed = Fixed_text(h->opcode)) {
            Emit(fixed);
        } else if (const char* word = Hint_word(h->opcode)) {
            Emit(word);
            Children(h);
            while (!m_out.empty() && m_out.back() == ' ')
                m_out.pop_back();
            Emit(") ", false);
        }
    }
    m_left = saved;
    Emit("*/ ");
}

void Formatter::Value_expression(const zepr_tree* t, int32_t enclosing)
{
    // Parentheses where the parser made the expression from parenthesised
    // text, so that the text reads back as the same tree: a first part that
    // is a condition or a list, and any expression that is itself an
    // operand of arithmetic or of another expression.
    if (t->count == 0)
        return;
    const int32_t op = t->Child(0)->opcode;
    const bool operand =
        enclosing == ZESM_OP_VALUE_EXPRESSION || (enclosing >= ZESM_OP_ADDITION && enclosing <= ZESM_OP_EXPONENTIATION);
    const bool parens = Condition_or_list(op) || operand;
    const bool saved = m_nested;
    m_nested = true;
    if (parens)
        Emit("(", false);
    Children(t);
    if (parens)
        Emit(")", false);
    m_nested = saved;
}

// Runs body for a query or query part: inside a nested query it is written
// in parentheses, its lines aligned where the opening parenthesis leaves the
// line, and its own parts are not nested again.
template <class Body>
void Formatter::InParentheses(Body body)
{
    const bool parens = m_nested;
    const long outer = m_left;
    if (parens) {
        Emit("(", false);
        m_left = m_column;
    }
    m_nested = false;
    body();
    m_left = outer;
    m_nested = parens;
    if (parens)
        Emit(")", false);
}

void Formatter::Query(const zepr_tree* t)
{
    InParentheses([&] {
        const long base = m_left;
        bool after_set = false;
        for (unsigned i = 0; i < t->count; ++i) {
            const zepr_tree* c = t->Child(i);
            m_left = base;
            if (c->opcode == ZESM_OP_ORDER_BY && after_set)
                m_left = base - 4;  // its clause line comes back to the query's column
            QueryTerm(c);
            after_set = c->opcode >= ZESM_OP_UNION && c->opcode <= ZESM_OP_MINUS;
        }
    });
}

void Formatter::QueryTerm(const zepr_tree* t)
{
    // A table name where a query term stands ("(T) UNION ..." or the query
    // "(T)") reads back only in its parentheses.
    if (t->opcode != ZESM_OP_TABLE_REFERENCE) {
        Node(t);
        return;
    }
    Emit("(", false);
    Node(t);
    Emit(")", false);
}

void Formatter::QuerySpec(const zepr_tree* t)
{
    InParentheses([&] {
        const long base = m_left;
        Emit("SELECT ");
        unsigned i = 0;
        for (; i < t->count && (t->Child(i)->opcode == ZESM_OP_HINT_LIST); ++i)
            Hints(t->Child(i));
        for (; i < t->count &&
             (t->Child(i)->opcode == ZESM_OP_DISTINCT || t->Child(i)->opcode == ZESM_OP_DISTINCT_UNIQUE);
             ++i)
            Node(t->Child(i));
        const long list_column = m_column;
        for (; i < t->count; ++i) {
            const zepr_tree* c = t->Child(i);
            if (c->opcode == ZESM_OP_INTO) {
                // INTO on a line of its own, aligned with the select list.
                m_left = list_column - 5 > base ? list_column - 5 : base;
                Newline();
                Emit("INTO ");
                const long saved = Align();
                Children(c);
                m_left = saved;
                continue;
            }
            m_left = base;
            Node(c);
        }
    });
}

// A clause of a query: a line of its own four columns in, its keyword, the
// items aligned after it.
void Formatter::Clause(const zepr_tree* t, const char* keyword, bool separators)
{
    const long base = m_left;
    Break(4);
    Emit(keyword);
    Align();
    const bool saved = m_nested;
    m_nested = true;
    if (separators)
        Joined(t);
    else
        Children(t);
    m_nested = saved;
    m_left = base;
}

void Formatter::Insert(const zepr_tree* t)
{
    const bool saved = m_nested;
    m_nested = false;
    Emit("INSERT INTO ");
    const long base = m_left;
    m_left += 4;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_TABLE_NAME) {
            Node(c);
            Emit(" ", false);
        } else if (c->opcode == ZESM_OP_COLUMN_LIST) {
            Node(c);
        } else if (c->opcode == ZESM_OP_VALUE_LIST) {
            Newline();
            Emit("VALUES ");
            Emit("(", false);
            const long inner = Align();
            m_nested = true;
            Joined(c);
            m_nested = false;
            Emit(")", false);
            m_left = inner;
        } else {
            Newline();
            Node(c);
        }
    }
    m_left = base;
    m_nested = saved;
}

void Formatter::Update(const zepr_tree* t)
{
    Emit("UPDATE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_HINT_LIST)
            Hints(c);
        else
            Node(c);
    }
}

void Formatter::Delete(const zepr_tree* t)
{
    Emit("DELETE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_HINT_LIST) {
            Hints(c);
            continue;
        }
        if (c->opcode == ZESM_OP_TABLE_REFERENCE)
            Emit("FROM ");
        Node(c);
    }
}

void Formatter::Datatype(const zepr_tree* t)
{
    // 29 wraps the type itself.
    for (unsigned i = 0; i < t->count; ++i)
        Node(t->Child(i));
}

// The column and constraint list of CREATE TABLE: one element a line.
void Formatter::Table_elements(const zepr_tree* t)
{
    const long base = m_left;
    m_left += 4;
    Newline();
    Emit("(", false);
    m_left = m_column;
    for (unsigned i = 0; i < t->count; ++i) {
        if (i > 0) {
            Emit(",", false);
            Newline();
        }
        Node(t->Child(i));
    }
    Emit(")", false);
    m_left = base;
}

void Formatter::Create(const zepr_tree* t)
{
    Emit("CREATE ");
    const int32_t statement = m_parent;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* part = t->Child(i);
        // The parts' clauses are written here, not through Node: they see
        // the part as their parent.
        m_parent = part->opcode;
        struct Restore {
            int32_t& parent;
            int32_t value;
            ~Restore() { parent = value; }
        } restore{m_parent, statement};
        switch (part->opcode) {
        case ZESM_OP_OR_REPLACE: Emit("OR REPLACE "); continue;
        case ZESM_OP_PUBLIC: Emit("PUBLIC "); continue;
        case ZESM_OP_INDEX: {
            // [UNIQUE] INDEX name ON table (columns) attributes
            unsigned j = 0;
            if (j < part->count && part->Child(j)->opcode == ZESM_OP_UNIQUE) {
                Emit("UNIQUE ");
                ++j;
            }
            Emit("INDEX ");
            for (; j < part->count; ++j) {
                const zepr_tree* c = part->Child(j);
                if (c->opcode == ZESM_OP_TABLE) {
                    Emit(" ON ", false);
                    Node(c->Child(0));
                    Emit(" ", false);
                    for (unsigned k = 1; k < c->count; ++k)
                        Node(c->Child(k));
                } else if (c->opcode == ZESM_OP_CLUSTER) {
                    Emit(" ON CLUSTER ", false);
                    Children(c);
                } else {
                    Blank_if_needed();
                    Node(c);
                }
            }
            continue;
        }
        case ZESM_OP_CLUSTER: Create_cluster(part); continue;
        case ZESM_OP_TRIGGER: Create_trigger(part); continue;
        case ZESM_OP_USER: Create_user(part); continue;
        case ZESM_OP_SYNONYM:
            // [PUBLIC] SYNONYM name FOR object
            Emit("SYNONYM ");
            for (unsigned j = 0; j < part->count; ++j) {
                if (j > 0)
                    Emit(" FOR ");
                Node(part->Child(j));
            }
            continue;
        case ZESM_OP_DATABASE_LINK:
            // [PUBLIC] DATABASE LINK name [CONNECT TO user IDENTIFIED BY
            // password] [USING text]
            Emit("DATABASE LINK ");
            for (unsigned j = 0; j < part->count; ++j) {
                const zepr_tree* c = part->Child(j);
                if (c->opcode == ZESM_OP_DBLINK)
                    Emit(Dblink(c).substr(1));
                else
                    Item(c);
            }
            continue;
        case ZESM_OP_TABLESPACE:
            // TABLESPACE name DATAFILE files attributes
            Emit("TABLESPACE ");
            Items_on_lines(part);
            continue;
        case ZESM_OP_CREATE_SCHEMA:
            // SCHEMA AUTHORIZATION name, then its statements a line each
            Emit("SCHEMA AUTHORIZATION ");
            Items_on_lines(part);
            continue;
        case ZESM_OP_SEQUENCE: Emit("SEQUENCE "); break;
        case ZESM_OP_TABLE: Emit("TABLE "); break;
        case ZESM_OP_VIEW: Emit("VIEW "); break;
        case ZESM_OP_DATABASE: Emit("DATABASE "); break;
        default: Node(part); continue;
        }
        const long base = m_left;
        bool attributes = false;
        for (unsigned j = 0; j < part->count; ++j) {
            const zepr_tree* c = part->Child(j);
            if (part->opcode == ZESM_OP_TABLE && j > 0 && c->opcode != ZESM_OP_TABLE_ELEMENTS && !attributes) {
                // The attributes of a table on a line of their own.
                attributes = true;
                m_left = base + 4;
                Newline();
            } else if (j > 0 && c->opcode != ZESM_OP_TABLE_ELEMENTS && c->opcode != ZESM_OP_VIEW_COLUMNS) {
                Blank_if_needed();
            }
            if (part->opcode == ZESM_OP_VIEW && c->opcode == ZESM_OP_VIEW_QUERY) {
                Blank_if_needed();
                Emit("AS");
                Newline();
            }
            if (!View_with(c))
                Node(c);
        }
        m_left = base;
    }
}

// A view's WITH READ ONLY or WITH CHECK OPTION [CONSTRAINT name] on a
// line of its own after the query; false for any other node.
bool Formatter::View_with(const zepr_tree* t)
{
    if (t->IsLeaf() || (t->opcode != ZESM_OP_READ_ONLY && t->opcode != ZESM_OP_WITH_CHECK_OPTION))
        return false;
    Newline();
    if (t->opcode == ZESM_OP_READ_ONLY) {
        Emit("WITH READ ONLY");
        return true;
    }
    Emit("WITH CHECK OPTION");
    if (t->count > 0)
        Emit(" CONSTRAINT " + Name(t->Child(0)));
    return true;
}

// Opcodes with a layout of their own; false for the rest.
bool Formatter::Special(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    if (const char* fixed = Fixed_text(op)) {
        if (op == ZESM_OP_DEFAULT || op == ZESM_OP_WITH_DEFAULT)
            Blank_if_needed();
        Emit(fixed);
        return true;
    }
    if (const char* cmp = Comparison(op)) {
        Node(t->Child(0));
        Emit(cmp);
        for (unsigned i = 1; i < t->count; ++i)
            With_nested(t->Child(i), true);
        return true;
    }
    if (const char* arith = Arithmetic(op)) {
        if (t->count > 0)
            Operand(t->Child(0));
        Emit(arith);
        for (unsigned i = 1; i < t->count; ++i)
            Operand(t->Child(i));
        return true;
    }
    if (const char* fn = Aggregate(op)) {
        Emit(fn, false);
        Arguments_inline(t);
        Emit(")", false);
        return true;
    }
    if (const char* word = Number_clause(op)) {
        Blank_if_needed();
        Emit(word);
        Children(t);
        return true;
    }
    return false;
}

void Formatter::Arguments_inline(const zepr_tree* t)
{
    bool first = true;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_DISTINCT || c->opcode == ZESM_OP_DISTINCT_UNIQUE) {
            Emit(c->opcode == ZESM_OP_DISTINCT ? "DISTINCT " : "UNIQUE ");
            continue;
        }
        if (!first)
            Separator();
        first = false;
        With_nested(c, true);
    }
}

// The words of a join node.
const char* Join_words(int32_t op)
{
    switch (op) {
    case ZESM_OP_JOIN_LEFT: return "LEFT JOIN ";
    case ZESM_OP_JOIN_RIGHT: return "RIGHT JOIN ";
    case ZESM_OP_JOIN_FULL: return "FULL JOIN ";
    case ZESM_OP_JOIN_CROSS: return "CROSS JOIN ";
    case ZESM_OP_JOIN_NATURAL: return "NATURAL JOIN ";
    case ZESM_OP_JOIN_NATURAL_LEFT: return "NATURAL LEFT JOIN ";
    case ZESM_OP_JOIN_NATURAL_RIGHT: return "NATURAL RIGHT JOIN ";
    case ZESM_OP_JOIN_NATURAL_FULL: return "NATURAL FULL JOIN ";
    default: return "JOIN ";
    }
}

// A join: its left side, then on a line of its own, under the first item of
// the FROM list (or of the parentheses it is in), the join's words and its
// right side; its condition on the next line four further in (ON with the
// condition's lines aligned after the word, or USING with its column list).
// A natural join has no condition.
void Formatter::Join(const zepr_tree* t)
{
    if (t->count > 0)
        With_nested(t->Child(0), true);
    Newline();
    Emit(Join_words(t->opcode));
    for (unsigned i = 1; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode != ZESM_OP_JOIN_ON && c->opcode != ZESM_OP_JOIN_USING) {
            With_nested(c, true);
            continue;
        }
        const long saved = m_left;
        m_left += 4;
        Newline();
        Emit(c->opcode == ZESM_OP_JOIN_ON ? "ON " : "USING ");
        Align();
        const bool nested = m_nested;
        m_nested = true;
        Children(c);
        m_nested = nested;
        m_left = saved;
    }
}

// A FROM item the parser read in parentheses: node 200 over the item, or
// over 46(item, 46(correlation name)) when a name follows the parentheses.
// A query brings its own parentheses (its lines aligned after them); a
// table, a join or a further parenthesised item gets them here, the lines
// of a join aligned under its first table inside them.
void Formatter::Parenthesised_from_item(const zepr_tree* t)
{
    if (t->count == 0)
        return;
    const zepr_tree* item = t->Child(0);
    const zepr_tree* alias = nullptr;
    if (item->opcode == ZESM_OP_ALIAS && item->count == 2 && !item->Child(0)->IsLeaf() &&
        item->Child(1)->opcode == ZESM_OP_ALIAS) {
        alias = item->Child(1);
        item = item->Child(0);
    }
    if (item->opcode == ZESM_OP_QUERY_EXPRESSION) {
        With_nested(item, true);
    } else {
        Blank_if_needed();
        Emit("(", false);
        const long saved = Align();
        With_nested(item, true);
        m_left = saved;
        Emit(")", false);
    }
    if (alias != nullptr)
        Node(alias);
    for (unsigned i = 1; i < t->count; ++i)
        With_nested(t->Child(i), true);
}

// A CASE expression. One whose conditions chain AND or OR or that holds a
// query in a WHEN is written tall: each WHEN, THEN and ELSE on a line of its
// own under the first WHEN. Any other wraps between its parts, continuation
// lines under its first WHEN. One that would start past the first third of
// the line starts a new one.
void Formatter::Case(const zepr_tree* t)
{
    const auto bare = [](const zepr_tree* c) {
        return c != nullptr && c->opcode == ZESM_OP_VALUE_EXPRESSION && c->count == 1 ? c->Child(0) : c;
    };
    bool tall = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode != ZESM_OP_CASE_WHEN)
            continue;
        for (unsigned j = 0; j < c->count; ++j) {
            const int32_t op = bare(c->Child(j))->opcode;
            tall = tall || op == ZESM_OP_QUERY_EXPRESSION || (j == 0 && (op == ZESM_OP_OR || op == ZESM_OP_AND));
        }
    }
    if (m_right > 0 && !m_nowrap && m_column > m_left && m_column - m_left > (m_right - m_left) / 3)
        Newline();
    Blank_if_needed();
    Emit("CASE ");
    const long saved = Align();
    const bool nested = m_nested;
    m_nested = true;
    bool first = true;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        const bool part = c->opcode == ZESM_OP_CASE_WHEN || c->opcode == ZESM_OP_CASE_ELSE;
        if (part && !first && tall)
            Newline();
        if (c->opcode == ZESM_OP_CASE_WHEN) {
            Emit(first || tall ? "WHEN " : " WHEN ");
            if (c->count > 0)
                Node(c->Child(0));
            if (tall) {
                Newline();
                Emit("THEN ");
            } else {
                Emit(" THEN ");
            }
            for (unsigned j = 1; j < c->count; ++j)
                Node(c->Child(j));
        } else if (c->opcode == ZESM_OP_CASE_ELSE) {
            Emit(tall ? "ELSE " : " ELSE ");
            Children(c);
        } else {
            Node(c);  // the operand of a simple CASE
            Emit(" ", false);
            continue;
        }
        first = false;
    }
    Emit(" END");
    m_nested = nested;
    m_left = saved;
}

void Formatter::Node(const zepr_tree* t)
{
    if (t == nullptr)
        return;
    if (t->IsLeaf()) {
        Value(t);
        return;
    }
    const int32_t enclosing = m_parent;
    m_parent = t->opcode;
    m_enclosing = enclosing;
    if (t->opcode == ZESM_OP_VALUE_EXPRESSION)
        Value_expression(t, enclosing);
    else if (!Special(t))
        Node_switch(t);
    m_parent = enclosing;
}

void Formatter::Node_switch(const zepr_tree* t)
{
    const int32_t parent = m_enclosing;
    if (Administration(t, parent) || Embedded(t, parent) || Storage(t, parent) || Names(t) || Transaction_control(t) ||
        Data_manipulation(t) || Expression(t) || Condition(t) || Query_part(t) || Gxsql_part(t) || Definition(t))
        return;
    Children(t);
}

// Names, host variables, lists of names, datatypes and the small words that go
// with them (DISTINCT, ASC, K, REUSE ...); false for any other opcode.
bool Formatter::Names(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_NOT_USED2:
    case ZESM_OP_VIEW_COLUMN:
    case ZESM_OP_NOT_A_COLUMN:
    case ZESM_OP_COLUMN_REFERENCE:
    case ZESM_OP_COLUMN_OR_PARAMETER: Dotted_name(t); return true;
    case ZESM_OP_TABLE_NAME:
    case ZESM_OP_INFERRED_TYPE_NAME:
    case ZESM_OP_FUNCTION_NAME:
    case ZESM_OP_PROCEDURE_NAME:
    case ZESM_OP_PACKAGE_NAME:
    case ZESM_OP_CLUSTER_NAME:
    case ZESM_OP_SNAPSHOT_NAME:
    case ZESM_OP_SNAPSHOT_LOG_NAME:
    case ZESM_OP_SEQUENCE_NAME:
    case ZESM_OP_SYNONYM_NAME:
    case ZESM_OP_SYNONYM_OBJECT:
    case ZESM_OP_INDEX_NAME:
    case ZESM_OP_TRIGGER_NAME:
    case ZESM_OP_VIEW_NAME:
    case ZESM_OP_EXCEPTION_NAME:
    case ZESM_OP_HINT_NAME:
    case ZESM_OP_SET_TARGET_NAME:
    case ZESM_OP_ON_OBJECT: Names_joined(t, "."); return true;
    case ZESM_OP_ROLE_NAME_LIST: Names_joined(t, ", "); return true;
    case ZESM_OP_SCHEMA_NAME:
    case ZESM_OP_DATABASE_NAME:
    case ZESM_OP_CHARSET:
    case ZESM_OP_CURSOR_ID:
    case ZESM_OP_AT_CONNECTION:
    case ZESM_OP_DB_DOMAIN_NAME:
    case ZESM_OP_FILENAME:
        if (n > 0)
            Emit(child(0)->IsLeaf() && op == ZESM_OP_FILENAME ? Literal(child(0)) : Name(child(0)));
        return true;
    case ZESM_OP_ALIAS: {
        // A parenthesised query in the FROM list holds its correlation name
        // as a node of its own after it: 46(query, 46(name)).
        if (n == 2 && child(0)->opcode == ZESM_OP_QUERY_EXPRESSION && child(1)->opcode == ZESM_OP_ALIAS) {
            Node(child(0));
            Node(child(1));
            return true;
        }
        Emit(" ", false);
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->IsLeaf()) {
                Emit(Name(child(i)));
            } else {
                Emit(" ", false);
                Node(child(i));
            }
        }
        return true;
    }
    case ZESM_OP_DBLINK: Emit(Dblink(t)); return true;
    case ZESM_OP_DB_DOMAIN_LIST: Names_joined(t, "."); return true;
    case ZESM_OP_HV: {
        // The name as a SQL name: one read from quotes (":\"a b\"", ":''")
        // keeps them.
        std::string text = ":";
        if (n > 0)
            text += Name(child(0));
        for (unsigned i = 1; i < n; ++i)
            text += Dotted_part(child(i));
        Emit(text);
        return true;
    }
    case ZESM_OP_INDICATOR: Emit(Dotted_part(t)); return true;
    case ZESM_OP_HV_LIST:
    case ZESM_OP_LOCK_TABLE_LIST:
    case ZESM_OP_ROLE_LIST:
    case ZESM_OP_PRIVILEGE_LIST:
    case ZESM_OP_FILENAME_LIST:
    case ZESM_OP_DATAFILE_LIST:
    case ZESM_OP_GROUP_OR_FILES_LIST: Joined(t); return true;
    case ZESM_OP_NOWAIT:
        Blank_if_needed();
        Emit("NOWAIT");
        return true;
    case ZESM_OP_DISTINCT: Emit("DISTINCT "); return true;
    case ZESM_OP_DISTINCT_UNIQUE: Emit("UNIQUE "); return true;
    case ZESM_OP_ALL:
        Emit("ALL ");
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return true;
    case ZESM_OP_ASC: Emit(" ASC"); return true;
    case ZESM_OP_DESC: Emit(" DESC"); return true;
    case ZESM_OP_COLUMN_LIST:
    case ZESM_OP_COLUMN_REFERENCE_LIST: {
        if (m_paren_lists)
            Emit("(", false);
        const long saved = Align();
        Joined(t);
        m_left = saved;
        if (m_paren_lists)
            Emit(")", false);
        return true;
    }
    case ZESM_OP_DISTINCT_ARGUMENT_LIST:
    case ZESM_OP_ARGUMENT_LIST: Arguments(t); return true;
    case ZESM_OP_TYPE_SPEC:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_PERCENT_TYPE)
                Emit("%TYPE", false);
            else if (c->opcode == ZESM_OP_PERCENT_ROWTYPE)
                Emit("%ROWTYPE", false);
            else
                Node(c);
        }
        return true;
    case ZESM_OP_DATATYPE: Datatype(t); return true;
    case ZESM_OP_INFERRED_TYPE:
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(".", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_HINT_LIST: Hints(t); return true;
    case ZESM_OP_HINT_NAME_LIST:
    case ZESM_OP_HINT_PARALLEL_ARGUMENTS:
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(op == ZESM_OP_HINT_NAME_LIST ? " " : ", ", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_DATATYPE_SMALLINT:
    case ZESM_OP_DATATYPE_INTEGER:
    case ZESM_OP_DATATYPE_FLOAT:
    case ZESM_OP_DATATYPE_RAW:
    case ZESM_OP_DATATYPE_STRING:
    case ZESM_OP_DATATYPE_VARCHAR2:
    case ZESM_OP_DATATYPE_VARCHAR:
    case ZESM_OP_DATATYPE_CHAR: {
        const char* word = op == ZESM_OP_DATATYPE_SMALLINT ? "SMALLINT"
            : op == ZESM_OP_DATATYPE_INTEGER               ? "INTEGER"
            : op == ZESM_OP_DATATYPE_FLOAT                 ? "FLOAT"
            : op == ZESM_OP_DATATYPE_RAW                   ? "RAW"
            : op == ZESM_OP_DATATYPE_STRING                ? "STRING"
            : op == ZESM_OP_DATATYPE_VARCHAR2              ? "VARCHAR2"
            : op == ZESM_OP_DATATYPE_VARCHAR               ? "VARCHAR"
                                                           : "CHAR";
        Emit(word);
        if (n > 0) {
            Emit("(", false);
            Joined(t);
            Emit(")", false);
        }
        return true;
    }
    case ZESM_OP_DATATYPE_DECIMAL:
    case ZESM_OP_DATATYPE_NUMERIC:
    case ZESM_OP_DATATYPE_NUMBER:
        Emit(op == ZESM_OP_DATATYPE_DECIMAL ? "DECIMAL" : op == ZESM_OP_DATATYPE_NUMERIC ? "NUMERIC" : "NUMBER");
        if (n > 0) {
            Emit(" (", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Emit(",", false);
                Node(child(i));
            }
            Emit(")", false);
        }
        return true;
    case ZESM_OP_UNIT_K: Emit("K"); return true;
    case ZESM_OP_UNIT_M: Emit("M"); return true;
    case ZESM_OP_FILE_SIZE: Keyword_children("SIZE ", t); return true;
    case ZESM_OP_REUSE:
        Blank_if_needed();
        Emit("REUSE");
        return true;
    default: return false;
    }
}

// Transaction and session control: CLOSE, COMMIT, ROLLBACK, SAVEPOINT, LOCK
// TABLE, SET TRANSACTION, SET ROLE; false for any other opcode.
bool Formatter::Transaction_control(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_CLOSE: Keyword_children("CLOSE ", t); return true;
    case ZESM_OP_COMMIT:
    case ZESM_OP_ROLLBACK: {
        const bool saved = m_nowrap;
        m_nowrap = true;
        Emit(op == ZESM_OP_COMMIT ? "COMMIT" : "ROLLBACK");
        Children(t);
        m_nowrap = saved;
        return true;
    }
    case ZESM_OP_RELEASE: Emit(" RELEASE"); return true;
    case ZESM_OP_COMMENT_TEXT: Keyword_children(" COMMENT ", t); return true;
    case ZESM_OP_FORCE:
        Emit(" FORCE ");
        Joined(t);
        return true;
    case ZESM_OP_TO_SAVEPOINT: Keyword_name(" TO SAVEPOINT ", t); return true;
    case ZESM_OP_SAVEPOINT: Keyword_name("SAVEPOINT ", t); return true;
    case ZESM_OP_LOCK_TABLE:
        Emit("LOCK TABLE ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_LOCK_IN_MODE) {
                Emit(" IN ");
                Children(c);
                Emit(" MODE");
            } else {
                Node(c);
            }
        }
        return true;
    case ZESM_OP_SET_TRANSACTION: Keyword_children("SET TRANSACTION ", t); return true;
    case ZESM_OP_ROLLBACK_SEGMENT: Keyword_name("USE ROLLBACK SEGMENT ", t); return true;
    case ZESM_OP_ROLE_ENTRY:
        if (n > 0)
            Emit(Name(child(0)));
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY ");
            Node(child(i));
        }
        return true;
    default: return false;
    }
}

// Data manipulation: the statements, their SET lists and FOR UPDATE, the FROM
// list's tables and joins; false for any other opcode.
bool Formatter::Data_manipulation(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_SELECT: Children(t); return true;
    case ZESM_OP_FOR_UPDATE_OF: {
        const long base = m_left;
        Break(4);
        Emit("FOR UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_COLUMN_REFERENCE_LIST) {
                Emit(" OF ");
                const bool saved = m_paren_lists;
                m_paren_lists = false;
                Node(child(i));
                m_paren_lists = saved;
            } else {
                Node(child(i));
            }
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_DELETE: Delete(t); return true;
    case ZESM_OP_INSERT: Insert(t); return true;
    case ZESM_OP_UPDATE: Update(t); return true;
    case ZESM_OP_SET_LIST: {
        const long base = m_left;
        Break(4);
        Emit("SET ");
        Align();
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0) {
                Emit(",", false);
                Newline();
            }
            const zepr_tree* item = child(i);
            if (item->opcode != ZESM_OP_ASSIGNMENT) {
                Node(item);
                continue;
            }
            Node(item->Child(0));
            Emit(" = ");
            for (unsigned j = 1; j < item->count; ++j) {
                const zepr_tree* v = item->Child(j);
                if (v->opcode == ZESM_OP_VIEW_QUERY) {
                    Emit("(", false);
                    Node(v);
                    Emit(")", false);
                } else {
                    With_nested(v, true);
                }
            }
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_ASSIGNMENT: {
        Statement_break(0);
        Node(child(0));
        unsigned i = 1;
        if (i < n && child(i)->opcode == ZESM_OP_SET_TARGET_SUBSCRIPT) {
            Emit("(", false);
            Children(child(i));
            Emit(")", false);
            ++i;
        }
        Emit(" := ");
        for (; i < n; ++i)
            With_nested(child(i), true);
        return true;
    }
    case ZESM_OP_TABLE_REFERENCE:
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return true;
    case ZESM_OP_FROM_PARENTHESES: Parenthesised_from_item(t); return true;
    case ZESM_OP_JOIN_INNER:
    case ZESM_OP_JOIN_LEFT:
    case ZESM_OP_JOIN_RIGHT:
    case ZESM_OP_JOIN_FULL:
    case ZESM_OP_JOIN_CROSS:
    case ZESM_OP_JOIN_NATURAL:
    case ZESM_OP_JOIN_NATURAL_LEFT:
    case ZESM_OP_JOIN_NATURAL_RIGHT:
    case ZESM_OP_JOIN_NATURAL_FULL: Join(t); return true;
    case ZESM_OP_TABLE_FUNCTION: Children(t); return true;
    default: return false;
    }
}

// Expressions: CASE, CAST, NULL, signs, PRIOR, the functions with a layout of
// their own; false for any other opcode.
bool Formatter::Expression(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_CASE_SEARCHED:
    case ZESM_OP_CASE_SIMPLE: Case(t); return true;
    case ZESM_OP_CAST:
        Emit("CAST(");
        if (n > 0)
            With_nested(child(0), true);
        Emit(" AS ");
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        Emit(")", false);
        return true;
    case ZESM_OP_NULL:
        Blank_if_needed();
        Emit("NULL");
        return true;
    case ZESM_OP_NEGATION:
        Emit("-", false);
        Operand(child(0));
        return true;
    case ZESM_OP_PRIOR:
        Emit("PRIOR ");
        Operand(child(0));
        return true;
    case ZESM_OP_EMPTY_PRIMARY:
        // A unary plus with nothing after it ("A + +"): the plus is all
        // there is of it. The outer-join marker "(+)" is written by
        // Arguments.
        Emit("+");
        return true;
    case ZESM_OP_REPLACE:
        Emit("REPLACE(", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return true;
    case ZESM_OP_USER: Emit("USER"); return true;
    case ZESM_OP_COUNT:
        Emit("COUNT(", false);
        if (n == 1 && child(0)->opcode == ZESM_OP_COUNT_STAR)
            Emit("*", false);
        else
            Arguments_inline(t);
        Emit(")", false);
        return true;
    case ZESM_OP_COUNT_STAR: Emit("*", false); return true;
    default: return false;
    }
}

// Conditions: AND, OR, NOT and the predicates; false for any other opcode.
bool Formatter::Condition(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_OR:
    case ZESM_OP_AND:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i) {
            Newline();
            Emit(op == ZESM_OP_OR ? "OR " : "AND ");
            Node(child(i));
        }
        return true;
    case ZESM_OP_NOT:
        if (n == 1 && child(0)->opcode == ZESM_OP_IS_NULL) {
            Node(child(0)->Child(0));
            Emit(" IS NOT NULL");
            return true;
        }
        Blank_if_needed();
        Emit("NOT ");
        Children(t);
        return true;
    case ZESM_OP_CURSOR_ATTRIBUTE:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_SQL_CURSOR)
                Emit("SQL");
            else if (c->IsLeaf())
                Emit("%" + Name(c), false);
            else
                Node(c);
        }
        return true;
    case ZESM_OP_IS_NULL:
        Children(t);
        Emit(" IS NULL");
        return true;
    case ZESM_OP_BETWEEN:
        if (n == 3) {
            Node(child(0));
            Emit(" BETWEEN ");
            With_nested(child(1), true);
            Emit(" AND ");
            With_nested(child(2), true);
        }
        return true;
    case ZESM_OP_IN: {
        // A single value (a parenthesised list or query among them) as it
        // is; a list of values in parentheses, aligned.
        Node(child(0));
        Emit(" IN ");
        for (unsigned i = 1; i < n; ++i) {
            const zepr_tree* list = child(i);
            if (list->opcode != ZESM_OP_VALUE_LIST || list->count == 1) {
                With_nested(list->opcode == ZESM_OP_VALUE_LIST ? list->Child(0) : list, true);
                continue;
            }
            Emit("(", false);
            const long saved = Align();
            for (unsigned j = 0; j < list->count; ++j) {
                if (j > 0)
                    Separator();
                // A query in the list is written bare: the list's
                // parentheses hold it.
                With_nested(list->Child(j), list->Child(j)->opcode != ZESM_OP_QUERY_EXPRESSION);
            }
            m_left = saved;
            Emit(")", false);
        }
        return true;
    }
    case ZESM_OP_VALUE_LIST: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return true;
    }
    case ZESM_OP_LIKE:
        Node(child(0));
        Blank_if_needed();
        Emit("LIKE ");
        if (n > 1)
            With_nested(child(1), true);
        for (unsigned i = 2; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_IGNORE_CASE) {
                Emit(" IGNORE CASE");
            } else {
                Emit(" ESCAPE ");
                With_nested(child(i), true);
            }
        }
        return true;
    case ZESM_OP_EXISTS:
    case ZESM_OP_UNIQUE:
    case ZESM_OP_SOME:
        if (op == ZESM_OP_UNIQUE)
            Blank_if_needed();
        Emit(op == ZESM_OP_EXISTS ? "EXISTS " : op == ZESM_OP_UNIQUE ? "UNIQUE " : "ANY ");
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return true;
    default: return false;
    }
}

// Queries: their clauses, set operators, select lists and sort keys; false for any other opcode.
bool Formatter::Query_part(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_FROM: Clause(t, "FROM ", true); return true;
    case ZESM_OP_GROUP_BY: Clause(t, "GROUP BY ", false); return true;
    case ZESM_OP_GROUP_BY_LIST: Joined(t); return true;
    case ZESM_OP_HAVING: Clause(t, "HAVING ", false); return true;
    case ZESM_OP_ORDER_BY: Clause(t, "ORDER BY ", true); return true;
    case ZESM_OP_WHERE: Clause(t, "WHERE ", false); return true;
    case ZESM_OP_CURRENT_OF: Keyword_name("CURRENT OF ", t); return true;
    case ZESM_OP_CONNECT_BY: {
        const long base = m_left;
        for (unsigned i = 0; i < n; ++i) {
            m_left = base;
            Break(4);
            const zepr_tree* c = child(i);
            Emit(c->opcode == ZESM_OP_START_WITH ? "START WITH " : "CONNECT BY ");
            Align();
            With_nested(c->opcode == ZESM_OP_START_WITH ? c->Child(0) : c, true);
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_START_WITH:
        Blank_if_needed();
        Emit("START WITH ");
        Children(t);
        return true;
    case ZESM_OP_QUERY_EXPRESSION: Query(t); return true;
    case ZESM_OP_UNION:
    case ZESM_OP_INTERSECT:
    case ZESM_OP_MINUS: {
        QueryTerm(child(0));
        Newline();
        unsigned i = 1;
        if (op == ZESM_OP_UNION) {
            Emit("UNION");
            if (i < n && child(i)->opcode == ZESM_OP_ALL && child(i)->count == 0) {
                Emit(" ALL");
                ++i;
            }
        } else {
            Emit(op == ZESM_OP_INTERSECT ? "INTERSECT" : "MINUS");
        }
        Newline();
        for (; i < n; ++i)
            QueryTerm(child(i));
        return true;
    }
    case ZESM_OP_SORT_KEY: Children(t); return true;
    case ZESM_OP_QUERY_SPEC: QuerySpec(t); return true;
    case ZESM_OP_SELECT_LIST: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return true;
    }
    case ZESM_OP_SELECT_ALIAS:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i)
            Emit(" " + Name(child(i)));
        return true;
    default: return false;
    }
}

// GX/SQL: labels and the block and statement opcodes, written by Block; false for any other opcode.
bool Formatter::Gxsql_part(const zepr_tree* t)
{
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_LABEL:
        Statement_break(0);
        Emit("<<" + (n > 0 ? Name(child(0)) : std::string()) + ">>");
        return true;
    case ZESM_OP_DECLARE_ITEMS:
    case ZESM_OP_BEGIN_BLOCK:
    case ZESM_OP_EXCEPTION_SECTION:
    case ZESM_OP_STATEMENT_LIST:
    case ZESM_OP_IF:
    case ZESM_OP_THEN:
    case ZESM_OP_ELSEIF:
    case ZESM_OP_ELSE:
    case ZESM_OP_LOOP:
    case ZESM_OP_WHILE:
    case ZESM_OP_FOR:
    case ZESM_OP_FOR_RANGE:
    case ZESM_OP_FOR_CURSOR:
    case ZESM_OP_REVERSE:
    case ZESM_OP_EXIT:
    case ZESM_OP_WHEN:
    case ZESM_OP_GOTO:
    case ZESM_OP_NULL_STATEMENT:
    case ZESM_OP_RAISE:
    case ZESM_OP_RETURN:
    case ZESM_OP_DECLARE_EXCEPTION:
    case ZESM_OP_DECLARE_VARIABLE:
    case ZESM_OP_CONSTANT:
    case ZESM_OP_NOT_NULL:
    case ZESM_OP_INITIALIZER:
    case ZESM_OP_GXSQL_BLOCK:
    case ZESM_OP_LABELLED_STATEMENT: Block(t); return true;
    default: return false;
    }
}

// Data definition: constraints, CREATE, TRUNCATE, table elements, views and
// storage clauses; false for any other opcode.
bool Formatter::Definition(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (t->opcode) {
    case ZESM_OP_CONSTRAINT:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i > 0 || !c->IsLeaf())
                Blank_if_needed();
            if (c->IsLeaf()) {
                Emit("CONSTRAINT " + Name(c));
                continue;
            }
            Node(c);
        }
        return true;
    case ZESM_OP_CHECK: {
        Blank_if_needed();
        Emit("CHECK (", false);
        const long saved = Align();
        Children(t);
        m_left = saved;
        Emit(")", false);
        return true;
    }
    case ZESM_OP_FOREIGN_KEY:
        Blank_if_needed();
        Emit("FOREIGN KEY ");
        Children(t);
        return true;
    case ZESM_OP_REFERENCES:
        Blank_if_needed();
        Emit("REFERENCES ");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_ON_DELETE_CASCADE) {
                Emit(" ON DELETE CASCADE");
                continue;
            }
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_PRIMARY_KEY:
        Blank_if_needed();
        Emit("PRIMARY KEY");
        if (n > 0) {
            Emit(" ", false);
            Children(t);
        }
        return true;
    case ZESM_OP_CREATE: Create(t); return true;
    case ZESM_OP_TRUNCATE_TABLE:
    case ZESM_OP_TRUNCATE_CLUSTER:
        Keyword_children(op == ZESM_OP_TRUNCATE_TABLE ? "TRUNCATE TABLE " : "TRUNCATE CLUSTER ", t);
        return true;
    case ZESM_OP_DROP_STORAGE: Emit(" DROP STORAGE"); return true;
    case ZESM_OP_REUSE_STORAGE: Emit(" REUSE STORAGE"); return true;
    case ZESM_OP_CLUSTER:
        Blank_if_needed();
        Emit("CLUSTER ");
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return true;
    case ZESM_OP_TABLESPACE:
        Blank_if_needed();
        Emit("TABLESPACE ");
        for (unsigned i = 0; i < n; ++i)
            Emit(child(i)->IsLeaf() ? Name(child(i)) : std::string());
        return true;
    case ZESM_OP_TABLE_ELEMENTS: Table_elements(t); return true;
    case ZESM_OP_TABLE_ELEMENT:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_DATATYPE || c->opcode == ZESM_OP_CONSTRAINT) {
                Emit(" ", false);
                Node(c);
            } else {
                Emit(" DEFAULT ");
                With_nested(c, true);
            }
        }
        return true;
    case ZESM_OP_VIEW_QUERY: {
        const bool saved = m_nested;
        m_nested = false;
        Children(t);
        m_nested = saved;
        return true;
    }
    case ZESM_OP_VIEW_COLUMNS:
        Emit(" (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            Node(child(i)->IsLeaf() ? nullptr : child(i));
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_STORAGE:
        Blank_if_needed();
        Emit("STORAGE (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_INITIAL:
    case ZESM_OP_NEXT:
    case ZESM_OP_OPTIMAL:
        Emit(op == ZESM_OP_INITIAL ? "INITIAL " : op == ZESM_OP_NEXT ? "NEXT " : "OPTIMAL ");
        for (unsigned i = 0; i < n; ++i)
            Node(child(i));
        return true;
    case ZESM_OP_MAXEXTENTS: Keyword_children("MAXEXTENTS ", t); return true;
    case ZESM_OP_VIEW_TEXT:
        for (unsigned i = 0; i < n; ++i)
            if (!View_with(child(i)))
                Node(child(i));
        return true;
    default: return false;
    }
}

// GX/SQL blocks and their statements.
void Formatter::Block(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (op) {
    case ZESM_OP_GXSQL_BLOCK:
    case ZESM_OP_LABELLED_STATEMENT: Children(t); return;
    case ZESM_OP_DECLARE_ITEMS: {
        Statement_break(0);
        Emit("DECLARE");
        Break(4);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Newline();
            Node(child(i));
            Emit(";", false);
        }
        m_left -= 4;
        return;
    }
    case ZESM_OP_BEGIN_BLOCK: {
        Statement_break(0);
        Emit("BEGIN");
        const long base = m_left;
        m_left += 4;
        unsigned i = 0;
        for (; i < n && child(i)->opcode != ZESM_OP_EXCEPTION_SECTION && !child(i)->IsLeaf(); ++i)
            Node(child(i));
        m_left = base;
        if (i < n && child(i)->opcode == ZESM_OP_EXCEPTION_SECTION) {
            Newline();
            Emit("EXCEPTION");
            m_left += 4;
            Node(child(i));
            m_left = base;
            ++i;
        }
        Newline();
        Emit("END");
        for (; i < n; ++i)
            if (child(i)->IsLeaf())
                Emit(" " + Name(child(i)));
        return;
    }
    case ZESM_OP_EXCEPTION_SECTION:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
        }
        return;
    case ZESM_OP_STATEMENT_LIST:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
            Emit(";", false);
        }
        return;
    case ZESM_OP_IF: {
        Statement_break(0);
        Emit("IF ");
        const long base = m_left;
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            m_left = base;
            if (c->opcode == ZESM_OP_ELSEIF) {
                Newline();
                Emit("ELSEIF ");
                Children(c);
            } else if (c->opcode == ZESM_OP_ELSE) {
                Newline();
                Emit("ELSE");
                m_left = base + 4;
                Children(c);
            } else {
                Node(c);
            }
        }
        m_left = base;
        Newline();
        Emit("END IF");
        return;
    }
    case ZESM_OP_THEN: {
        Emit(" THEN");
        const long base = m_left;
        m_left += 4;
        Children(t);
        m_left = base;
        return;
    }
    case ZESM_OP_LOOP: {
        Statement_break(0);
        Emit("LOOP");
        const long base = m_left;
        m_left += 4;
        unsigned i = 0;
        for (; i < n && !child(i)->IsLeaf(); ++i)
            Node(child(i));
        m_left = base;
        Newline();
        Emit("END LOOP");
        for (; i < n; ++i)
            Emit(" " + Name(child(i)));
        return;
    }
    case ZESM_OP_WHILE:
        Statement_break(0);
        Keyword_children("WHILE ", t);
        return;
    case ZESM_OP_FOR:
        Statement_break(0);
        Emit("FOR ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" IN ");
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        return;
    case ZESM_OP_FOR_RANGE: {
        unsigned i = 0;
        if (i < n && child(i)->opcode == ZESM_OP_REVERSE) {
            Emit("REVERSE ");
            ++i;
        }
        for (unsigned k = 0; i < n; ++i, ++k) {
            if (k > 0)
                Emit(" .. ");
            Node(child(i));
        }
        return;
    }
    case ZESM_OP_FOR_CURSOR:
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_EXPRESSION_LIST) {
                Emit(" (", false);
                Joined(child(i));
                Emit(") ", false);
            } else {
                Node(child(i));
            }
        }
        return;
    case ZESM_OP_EXIT:
        Emit("EXIT", false);
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
            else
                Node(child(i));
        }
        return;
    case ZESM_OP_WHEN:
        Emit("WHEN ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_WHEN_EXCEPTION) {
                for (unsigned j = 0; j < c->count; ++j) {
                    if (j > 0)
                        Emit(" OR ");
                    Node(c->Child(j));
                }
            } else if (c->opcode == ZESM_OP_STATEMENT_LIST) {
                Emit(" THEN");
                const long base = m_left;
                m_left += 4;
                Node(c);
                m_left = base;
            } else {
                Node(c);
            }
        }
        return;
    case ZESM_OP_GOTO:
        Statement_break(0);
        Keyword_name("GOTO ", t);
        return;
    case ZESM_OP_NULL_STATEMENT:
        Statement_break(0);
        Emit("NULL");
        return;
    case ZESM_OP_RAISE:
        Statement_break(0);
        Emit("RAISE");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            Node(child(i));
        }
        return;
    case ZESM_OP_RETURN:
        Statement_break(0);
        Emit("RETURN");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            With_nested(child(i), true);
        }
        return;
    case ZESM_OP_DECLARE_EXCEPTION:
        Statement_break(0);
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" EXCEPTION");
        return;
    case ZESM_OP_DECLARE_VARIABLE:
        Statement_break(0);
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_CONSTANT) {
                Emit(" CONSTANT");
            } else if (c->opcode == ZESM_OP_DEFAULT || c->opcode == ZESM_OP_INITIALIZER) {
                Emit(c->opcode == ZESM_OP_DEFAULT ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(c->Child(j), true);
            } else {
                Emit(" ", false);
                Node(c);
            }
        }
        return;
    case ZESM_OP_NOT_NULL:
        Blank_if_needed();
        Emit("NOT NULL");
        return;
    default: Children(t); return;
    }
}

// ---- Rights, removals, changes, sessions and embedded statements.

// Clauses written as a keyword, then their children as items: the same in
// every statement that has them.
const char* Keyword_of_clause(int32_t op)
{
    switch (op) {
    case ZESM_OP_EXCEPTIONS_INTO: return "EXCEPTIONS INTO";
    case ZESM_OP_DISABLE: return "DISABLE";
    case ZESM_OP_NOT_DEFERRABLE: return "NOT DEFERRABLE";
    case ZESM_OP_DEFERRABLE: return "DEFERRABLE";
    case ZESM_OP_USING_INDEX: return "USING INDEX";
    case ZESM_OP_TRIGGERS: return "TRIGGERS";
    case ZESM_OP_OPT_CASCADE: return "CASCADE";
    case ZESM_OP_ENABLE: return "ENABLE";
    case ZESM_OP_TABLE_LOCK: return "TABLE LOCK";
    case ZESM_OP_PUBLIC: return "PUBLIC";
    case ZESM_OP_PROFILE: return "PROFILE";
    case ZESM_OP_SNAPSHOT: return "SNAPSHOT";
    case ZESM_OP_SNAPSHOT_LOG: return "SNAPSHOT LOG ON";
    case ZESM_OP_INCLUDING_TABLES: return "INCLUDING TABLES";
    case ZESM_OP_CASCADE_CONSTRAINTS: return "CASCADE CONSTRAINTS";
    case ZESM_OP_INCLUDING_CONTENTS: return "INCLUDING CONTENTS";
    case ZESM_OP_BODY: return "BODY";
    case ZESM_OP_EXTENT_INSTANCE: return "INSTANCE";
    case ZESM_OP_CREATE_FUNCTION: return "FUNCTION";
    case ZESM_OP_DEGREE: return "DEGREE";
    case ZESM_OP_INSTANCES: return "INSTANCES";
    case ZESM_OP_HASHKEYS: return "HASHKEYS";
    case ZESM_OP_ONLINE: return "ONLINE";
    case ZESM_OP_OFFLINE: return "OFFLINE";
    case ZESM_OP_PERMANENT: return "PERMANENT";
    case ZESM_OP_TEMPORARY: return "TEMPORARY";
    case ZESM_OP_TABLESPACE_READ_ONLY: return "READ ONLY";
    case ZESM_OP_CREATE_ROLLBACK_SEGMENT: return "ROLLBACK SEGMENT";
    case ZESM_OP_DEFAULT_TABLESPACE: return "DEFAULT TABLESPACE";
    case ZESM_OP_TEMPORARY_TABLESPACE: return "TEMPORARY TABLESPACE";
    case ZESM_OP_QUOTA: return "QUOTA";
    case ZESM_OP_CREATE_SCHEMA: return "SCHEMA AUTHORIZATION";
    case ZESM_OP_DATABASE: return "DATABASE";
    case ZESM_OP_CONTROLFILE_REUSE: return "CONTROLFILE REUSE";
    case ZESM_OP_MAXLOGFILES: return "MAXLOGFILES";
    case ZESM_OP_MAXLOGMEMBERS: return "MAXLOGMEMBERS";
    case ZESM_OP_MAXLOGHISTORY: return "MAXLOGHISTORY";
    case ZESM_OP_MAXDATAFILES: return "MAXDATAFILES";
    case ZESM_OP_MAXINSTANCES: return "MAXINSTANCES";
    case ZESM_OP_ARCHIVELOG: return "ARCHIVELOG";
    case ZESM_OP_NOARCHIVELOG: return "NOARCHIVELOG";
    case ZESM_OP_CHARACTER_SET: return "CHARACTER SET";
    case ZESM_OP_AUTOEXTEND: return "AUTOEXTEND";
    case ZESM_OP_OFF: return "OFF";
    case ZESM_OP_ON: return "ON";
    case ZESM_OP_MAXSIZE: return "MAXSIZE";
    case ZESM_OP_THREAD: return "THREAD";
    case ZESM_OP_CONVERT: return "CONVERT";
    case ZESM_OP_DATAFILE_FILES: return "DATAFILE";
    case ZESM_OP_MOUNT: return "MOUNT";
    case ZESM_OP_OPEN_DATABASE: return "OPEN";
    case ZESM_OP_RESETLOGS: return "RESETLOGS";
    case ZESM_OP_NORESETLOGS: return "NORESETLOGS";
    case ZESM_OP_RECOVER: return "RECOVER";
    case ZESM_OP_AUTOMATIC: return "AUTOMATIC";
    case ZESM_OP_CONTINUE: return "CONTINUE";
    case ZESM_OP_CANCEL: return "CANCEL";
    case ZESM_OP_UNTIL: return "UNTIL";
    case ZESM_OP_UNTIL_CHANGE: return "CHANGE";
    case ZESM_OP_RENAME: return "RENAME";
    case ZESM_OP_DBMAC: return "DBMAC";
    case ZESM_OP_FOR_EACH_ROW: return "FOR EACH ROW";
    case ZESM_OP_WITH_GRANT: return "WITH GRANT OPTION";
    case ZESM_OP_WITH_ADMIN: return "WITH ADMIN OPTION";
    default: return nullptr;
    }
}

void Formatter::Grant(const zepr_tree* t)
{
    const bool grant = t->opcode == ZESM_OP_GRANT;
    Emit(grant ? "GRANT " : "REVOKE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_PRIVILEGE_LIST) {
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Privilege(c->Child(j));
            }
        } else if (c->opcode == ZESM_OP_ON_OBJECT) {
            Emit(" ON ", false);
            Names_joined(c, ".");
        } else if (c->opcode == ZESM_OP_GRANTEE_LIST) {
            Blank_if_needed();
            Emit(grant ? "TO " : "FROM ");
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Emit(Name(c->Child(j)));
            }
        } else {
            Item(c);
        }
    }
}

// A privilege: its words (read as names), ALL, the columns it covers.
void Formatter::Privilege(const zepr_tree* t)
{
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (i > 0)
            Emit(" ", false);
        if (c->IsLeaf())
            Emit(Word(c));
        else if (c->opcode == ZESM_OP_ALL)
            Emit("ALL");
        else
            Node(c);
    }
}

// DROP: of a statement (its child names the kind of object), of ALTER
// TABLE (a constraint), of ALTER DATABASE (log files) or of a data file
// taken off line.
void Formatter::Drop(const zepr_tree* t)
{
    Blank_if_needed();
    Emit("DROP");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        const char* kind = nullptr;
        switch (c->opcode) {
        case ZESM_OP_CLUSTER: kind = "CLUSTER"; break;
        case ZESM_OP_INDEX:
            kind = c->count > 0 && c->Child(0)->opcode == ZESM_OP_INDEX_NAME ? "INDEX" : "FUNCTION";
            break;
        case ZESM_OP_PACKAGE: kind = "PACKAGE"; break;
        case ZESM_OP_PROCEDURE: kind = "PROCEDURE"; break;
        case ZESM_OP_ROLE: kind = "ROLE"; break;
        case ZESM_OP_ROLLBACK_SEGMENT: kind = "ROLLBACK SEGMENT"; break;
        case ZESM_OP_SEQUENCE: kind = "SEQUENCE"; break;
        case ZESM_OP_SYNONYM: kind = "SYNONYM"; break;
        case ZESM_OP_TABLE: kind = "TABLE"; break;
        case ZESM_OP_TABLESPACE: kind = "TABLESPACE"; break;
        case ZESM_OP_TRIGGER: kind = "TRIGGER"; break;
        case ZESM_OP_VIEW: kind = "VIEW"; break;
        case ZESM_OP_USER: kind = "USER"; break;
        case ZESM_OP_LOGFILE: kind = "LOGFILE"; break;
        case ZESM_OP_LOGFILE_MEMBER: kind = "LOGFILE MEMBER"; break;
        case ZESM_OP_DATABASE_LINK:
            Emit(" DATABASE LINK ", false);
            if (c->count > 0)
                Emit(Dblink(c->Child(0)).substr(1));
            continue;
        default: Item(c); continue;
        }
        Emit(" ", false);
        Emit(kind);
        const int32_t statement = m_parent;
        m_parent = c->opcode;
        Items(c);
        m_parent = statement;
    }
}

void Formatter::Alter(const zepr_tree* t)
{
    Emit("ALTER ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_TABLE) {
            Emit("TABLE ");
            const long base = m_left;
            const int32_t statement = m_parent;
            m_parent = c->opcode;
            m_left += 4;
            for (unsigned j = 0; j < c->count; ++j) {
                if (j == 1)
                    Newline();
                Item(c->Child(j));
            }
            m_left = base;
            m_parent = statement;
        } else {
            Item(c);
        }
    }
}

// Clauses of ALTER DATABASE and CREATE DATABASE whose words depend on
// where they stand, and the file lists.
bool Formatter::Storage(const zepr_tree* t, int32_t parent)
{
    const unsigned n = t->count;
    switch (t->opcode) {
    case ZESM_OP_FILENAME_LIST:
        // A list of files: in parentheses where the statement needs them.
        if (parent == ZESM_OP_GROUP_OR_FILES_LIST || parent == ZESM_OP_LOGFILE_MEMBER_ITEM ||
            (parent == ZESM_OP_REDO_LOGFILE_GROUP && n > 1)) {
            Emit("(", false);
            Joined(t);
            Emit(")", false);
        } else {
            Joined(t);
        }
        return true;
    case ZESM_OP_FILENAME_REUSE:
    case ZESM_OP_DATAFILE:
    case ZESM_OP_REDO_LOGFILE_GROUP:
    case ZESM_OP_QUOTA_SIZE: Items(t); return true;
    case ZESM_OP_LOGFILE_GROUP:
        Emit("GROUP ");
        Items(t);
        return true;
    case ZESM_OP_DATAFILE_LIST:
        Blank_if_needed();
        Emit(parent == ZESM_OP_CREATE_DATAFILE ? "AS " : "DATAFILE ");
        Joined(t);
        return true;
    case ZESM_OP_ALLOCATE_EXTENT:
        // ALLOCATE EXTENT (SIZE n DATAFILE 'f' INSTANCE n)
        Blank_if_needed();
        Emit("ALLOCATE EXTENT");
        if (n > 0) {
            Emit(" (", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Emit(" ", false);
                if (t->Child(i)->opcode == ZESM_OP_FILENAME)
                    Emit("DATAFILE ");
                Node(t->Child(i));
            }
            Emit(")", false);
        }
        return true;
    case ZESM_OP_HASH_CLAUSE:
        for (unsigned i = 0; i < n; ++i) {
            Blank_if_needed();
            if (t->Child(i)->opcode != ZESM_OP_HASHKEYS)
                Emit("HASH IS ");
            Node(t->Child(i));
        }
        return true;
    case ZESM_OP_PARALLEL:
        Blank_if_needed();
        Emit("PARALLEL (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(t->Child(i));
        }
        Emit(")", false);
        return true;
    case ZESM_OP_STORAGE:
        if (parent != ZESM_OP_TABLESPACE)
            return false;
        // A tablespace's default storage.
        Blank_if_needed();
        Emit("DEFAULT ");
        return false;
    case ZESM_OP_LOGFILE:
        if (parent == ZESM_OP_RECOVER) {
            Blank_if_needed();
            Emit("LOGFILE");
        }
        Items(t);
        return true;
    case ZESM_OP_LOGFILE_MEMBER:
        Blank_if_needed();
        Emit("MEMBER");
        Items_joined(t, ",");
        return true;
    case ZESM_OP_LOGFILE_MEMBER_ITEM: Items_joined(t, " TO"); return true;
    case ZESM_OP_BACKUP_CONTROLFILE:
        Keyword_items(n == 0 ? "USING BACKUP CONTROLFILE" : "BACKUP CONTROLFILE TO", t);
        return true;
    case ZESM_OP_CREATE_DATAFILE: Keyword_items("CREATE DATAFILE", t); return true;
    case ZESM_OP_LOGFILE_LIST:
        // Log files, each after its group when it has one.
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0 && t->Child(i - 1)->opcode != ZESM_OP_LOGFILE_GROUP)
                Emit(",", false);
            Item(t->Child(i));
        }
        return true;
    case ZESM_OP_UNTIL_TIME:
    case ZESM_OP_DBHIGH:
    case ZESM_OP_DBLOW:
        Blank_if_needed();
        Emit(t->opcode == ZESM_OP_UNTIL_TIME ? "TIME" : t->opcode == ZESM_OP_DBHIGH ? "DBHIGH =" : "DBLOW =");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case ZESM_OP_RENAME_GLOBAL_NAME:
        Emit(" GLOBAL_NAME TO ", false);
        if (n > 0)
            Emit(Dblink(t->Child(0)).substr(1));
        return true;
    case ZESM_OP_RENAME_FILE:
        Emit(" FILE", false);
        Items_joined(t, " TO");
        return true;
    default: return false;
    }
}

// Opcodes whose layout is a keyword and their children, and those of
// sessions and users; false for the rest.
bool Formatter::Administration(const zepr_tree* t, int32_t parent)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    switch (op) {
    case ZESM_OP_DROP: Drop(t); return true;
    case ZESM_OP_ALTER: Alter(t); return true;
    case ZESM_OP_GRANT:
    case ZESM_OP_REVOKE: Grant(t); return true;
    case ZESM_OP_ADD:
    case ZESM_OP_MODIFY:
        Blank_if_needed();
        if (parent == ZESM_OP_DATABASE) {
            Emit("ADD LOGFILE");
            Items(t);
            return true;
        }
        Emit(op == ZESM_OP_ADD ? "ADD (" : "MODIFY (");
        {
            const long saved = Align();
            Joined(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case ZESM_OP_SET:
        if (parent == ZESM_OP_EXPLAIN_PLAN) {
            Emit(" SET STATEMENT_ID = ", false);
            if (n > 0)
                Emit(Literal(t->Child(0)));
            return true;
        }
        Keyword_items("SET", t);
        return true;
    case ZESM_OP_FROM:
        if (parent != ZESM_OP_RECOVER)
            return false;
        Emit(" FROM ", false);
        if (n > 0)
            Emit(Literal(t->Child(0)));
        return true;
    case ZESM_OP_TABLESPACE:
        if (parent == ZESM_OP_QUOTA) {
            Blank_if_needed();
            Emit("ON ");
            Items(t);
            return true;
        }
        if (parent == ZESM_OP_RECOVER) {
            Emit(" TABLESPACE ", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Separator();
                Emit(Name(t->Child(i)));
            }
            return true;
        }
        return false;
    case ZESM_OP_ALL:
        if (parent != ZESM_OP_SET_ROLE)
            return false;
        Emit("ALL");
        if (n > 0) {
            Emit(" EXCEPT ");
            Children(t);
        }
        return true;
    case ZESM_OP_CONNECT: Keyword_items(parent == ZESM_OP_DATABASE_LINK ? "CONNECT TO" : "CONNECT", t); return true;
    case ZESM_OP_USER:
        // A user and its password (a text, a host variable or a name).
        if (n == 0)
            return false;
        Text_or_node(t->Child(0));
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY", false);
            Text_or_node(t->Child(i));
        }
        return true;
    case ZESM_OP_CONNECT_AT:
        Blank_if_needed();
        Emit("AT");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case ZESM_OP_USING:
        Blank_if_needed();
        Emit(parent == ZESM_OP_FETCH ? "USING DESCRIPTOR" : "USING");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case ZESM_OP_IDENTIFIED: Keyword_items(n == 0 ? "IDENTIFIED EXTERNALLY" : "IDENTIFIED BY", t); return true;
    case ZESM_OP_REFERENCING: Keyword_items("REFERENCING", t); return true;
    case ZESM_OP_REFERENCING_OLD:
    case ZESM_OP_REFERENCING_NEW: Keyword_items(op == ZESM_OP_REFERENCING_OLD ? "OLD AS " : "NEW AS ", t); return true;
    case ZESM_OP_TRIGGER_WHEN:
        Blank_if_needed();
        Emit("WHEN (", false);
        {
            const long saved = Align();
            Children(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case ZESM_OP_TRIGGER_BLOCK:
        Newline();
        Children(t);
        return true;
    case ZESM_OP_BEFORE:
    case ZESM_OP_AFTER:
        Blank_if_needed();
        Emit(op == ZESM_OP_BEFORE ? "BEFORE " : "AFTER ");
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" OR ");
            Node(t->Child(i));
        }
        return true;
    case ZESM_OP_TRIGGER_DELETE:
    case ZESM_OP_TRIGGER_INSERT:
    case ZESM_OP_TRIGGER_UPDATE:
        Emit(op == ZESM_OP_TRIGGER_DELETE ? "DELETE" : op == ZESM_OP_TRIGGER_INSERT ? "INSERT" : "UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = t->Child(i);
            if (c->opcode == ZESM_OP_COLUMN_LIST) {
                Emit(" OF ");
                const bool saved = m_paren_lists;
                m_paren_lists = false;
                Node(c);
                m_paren_lists = saved;
            } else {
                Emit(" ", false);
                Node(c);
            }
        }
        return true;
    default: break;
    }
    if (const char* keyword = Keyword_of_clause(op)) {
        Keyword_items(keyword, t);
        return true;
    }
    return false;
}

// Embedded statements, cursors, packages and subprograms.
bool Formatter::Embedded(const zepr_tree* t, int32_t parent)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (op) {
    case ZESM_OP_DECLARE_DATABASE:
    case ZESM_OP_DECLARE_CURSOR:
    case ZESM_OP_DECLARE_TABLE:
    case ZESM_OP_DECLARE_STATEMENT: {
        // DECLARE name DATABASE | CURSOR ... | TABLE (...) | STATEMENT
        Emit("DECLARE ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(op == ZESM_OP_DECLARE_DATABASE     ? " DATABASE"
                 : op == ZESM_OP_DECLARE_CURSOR ? " CURSOR"
                 : op == ZESM_OP_DECLARE_TABLE  ? " TABLE"
                                                : " STATEMENT");
        const long base = m_left;
        for (unsigned i = 1; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_TABLE_ELEMENTS) {
                Node(child(i));
                continue;
            }
            Item(child(i));
        }
        m_left = base;
        return true;
    }
    case ZESM_OP_FOR_QUERY:
    case ZESM_OP_CURSOR_IS:
        Blank_if_needed();
        Emit(op == ZESM_OP_FOR_QUERY ? "FOR" : "IS");
        if (n > 0 && !child(0)->IsLeaf() && child(0)->opcode == ZESM_OP_QUERY_EXPRESSION) {
            const long base = m_left;
            m_left += 4;
            Newline();
            Node(child(0));
            m_left = base;
            return true;
        }
        Items(t);
        return true;
    case ZESM_OP_DESCRIBE:
        Emit("DESCRIBE");
        Items(t);
        return true;
    case ZESM_OP_DESCRIBE_SELECT_LIST: return true;
    case ZESM_OP_DESCRIBE_BIND_VARIABLES: Emit("BIND VARIABLES FOR"); return true;
    case ZESM_OP_INTO:
        if (parent != ZESM_OP_DESCRIBE && parent != ZESM_OP_EXPLAIN_PLAN)
            return false;
        Keyword_items("INTO", t);
        return true;
    case ZESM_OP_EXECUTE:
        Emit("EXECUTE");
        Items(t);
        return true;
    case ZESM_OP_EXECUTE_IMMEDIATE:
        Emit("EXECUTE IMMEDIATE");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case ZESM_OP_DESCRIPTOR:
        Emit("DESCRIPTOR");
        Items(t);
        return true;
    case ZESM_OP_EXPLAIN_PLAN:
        Emit("EXPLAIN PLAN");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == ZESM_OP_FOR_QUERY) {
                Emit(" FOR", false);
                Newline();
                Children(child(i));
                continue;
            }
            Node(child(i));
        }
        return true;
    case ZESM_OP_FETCH:
        Emit("FETCH");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_HV_LIST || c->opcode == ZESM_OP_EXPRESSION_LIST) {
                Emit(" INTO ");
                Joined(c);
            } else {
                Item(c);
            }
        }
        return true;
    case ZESM_OP_EXPRESSION_LIST:
        if (parent != ZESM_OP_OPEN)
            return false;
        Emit(" (", false);
        Joined(t);
        Emit(")", false);
        return true;
    case ZESM_OP_OPEN:
        Emit("OPEN");
        Items(t);
        return true;
    case ZESM_OP_PREPARE:
        Emit("PREPARE");
        if (n > 0)
            Item(child(0));
        Emit(" FROM");
        for (unsigned i = 1; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case ZESM_OP_SET_ROLE:
        Emit("SET ROLE ");
        Children(t);
        return true;
    case ZESM_OP_TYPE:
    case ZESM_OP_VAR:
        Emit(op == ZESM_OP_TYPE ? "TYPE" : "VAR");
        if (n > 0)
            Item(child(0));
        Emit(" IS");
        Items(t, 1);
        return true;
    case ZESM_OP_CURSOR_DECLARATION: {
        // CURSOR name [(parameters)] [RETURN type] [IS|FOR query]
        Statement_break(0);
        Emit("CURSOR ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == ZESM_OP_PARAMETER_LIST) {
                Parameters(c);
            } else if (c->opcode == ZESM_OP_RETURN) {
                Emit(" RETURN ");
                Children(c);
            } else if (c->opcode == ZESM_OP_QUERY_EXPRESSION) {
                Emit(" IS");
                const long base = m_left;
                m_left += 4;
                Newline();
                Node(c);
                m_left = base;
            } else {
                Item(c);
            }
        }
        return true;
    }
    case ZESM_OP_TABLE_TYPE:
    case ZESM_OP_RECORD_TYPE:
        Statement_break(0);
        Emit("TYPE ");
        if (n > 0)
            Emit(Name(child(0)));
        if (op == ZESM_OP_TABLE_TYPE) {
            Emit(" IS TABLE OF");
            Items(t, 1);
            Emit(" INDEX BY BINARY_INTEGER");
        } else {
            Emit(" IS RECORD (", false);
            const long saved = Align();
            for (unsigned i = 1; i < n; ++i)
                Node(child(i));
            m_left = saved;
            Emit(")", false);
        }
        return true;
    case ZESM_OP_FIELD_LIST: Joined(t); return true;
    case ZESM_OP_FIELD:
        for (unsigned i = 0; i < n; ++i)
            Item(child(i));
        return true;
    case ZESM_OP_PROCEDURE_DECLARATION:
    case ZESM_OP_PROCEDURE_SPEC:
    case ZESM_OP_FUNCTION_DECLARATION:
    case ZESM_OP_FUNCTION_SPEC: Subprogram(t); return true;
    case ZESM_OP_PARAMETER_LIST: Parameters(t); return true;
    case ZESM_OP_PARAMETER:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == ZESM_OP_OUT || c->opcode == ZESM_OP_IN_OUT || c->opcode == ZESM_OP_IN_PARAMETER) {
                Emit(c->opcode == ZESM_OP_OUT ? " OUT" : c->opcode == ZESM_OP_IN_OUT ? " IN OUT" : " IN", false);
            } else if (c->opcode == ZESM_OP_DEFAULT || c->opcode == ZESM_OP_INITIALIZER) {
                Emit(c->opcode == ZESM_OP_DEFAULT ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(c->Child(j), true);
            } else {
                Item(c);
            }
        }
        return true;
    case ZESM_OP_PRAGMA:
        Statement_break(0);
        Emit("PRAGMA ");
        Children(t);
        return true;
    case ZESM_OP_EXCEPTION_INIT:
        Emit("EXCEPTION_INIT (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return true;
    case ZESM_OP_PACKAGE_SPEC:
    case ZESM_OP_PACKAGE_BODY: {
        // PACKAGE [BODY] name IS items END [name]
        Emit(op == ZESM_OP_PACKAGE_SPEC ? "PACKAGE " : "PACKAGE BODY ");
        unsigned i = 0;
        if (i < n && !child(i)->IsLeaf())
            Node(child(i++));
        Emit(" IS", false);
        if (i < n && child(i)->opcode == ZESM_OP_PACKAGE_ITEMS)
            Declarations(child(i++));
        Newline();
        Emit("END");
        for (; i < n; ++i)
            Item(child(i));
        return true;
    }
    case ZESM_OP_PACKAGE_ITEMS: Declarations(t); return true;
    default: return false;
    }
}

// Declarations one a line, four columns in, each ended by ";".
void Formatter::Declarations(const zepr_tree* t)
{
    const long base = m_left;
    m_left += 4;
    for (unsigned i = 0; i < t->count; ++i) {
        Newline();
        Node(t->Child(i));
        Emit(";", false);
    }
    m_left = base;
}

// PROCEDURE and FUNCTION: declarations and bodies.
void Formatter::Subprogram(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    Statement_break(0);
    Emit(op == ZESM_OP_PROCEDURE_DECLARATION || op == ZESM_OP_PROCEDURE_SPEC ? "PROCEDURE " : "FUNCTION ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        switch (c->opcode) {
        case ZESM_OP_PARAMETER_LIST: Parameters(c); break;
        case ZESM_OP_RETURN:
            Emit(" RETURN ");
            Children(c);
            break;
        case ZESM_OP_DECLARE_ITEMS: Declarations(c); break;
        case ZESM_OP_BEGIN_BLOCK: {
            const long base = m_left;
            Newline();
            Node(c);
            m_left = base;
            break;
        }
        default: Node(c); break;
        }
        // The body follows the heading and its return type.
        if ((op == ZESM_OP_PROCEDURE_DECLARATION || op == ZESM_OP_FUNCTION_DECLARATION) && i + 1 < t->count &&
            (t->Child(i + 1)->opcode == ZESM_OP_DECLARE_ITEMS || t->Child(i + 1)->opcode == ZESM_OP_BEGIN_BLOCK) &&
            c->opcode != ZESM_OP_DECLARE_ITEMS)
            Emit(" IS", false);
    }
}

void Formatter::Parameters(const zepr_tree* t)
{
    Emit(" (", false);
    const long saved = Align();
    Joined(t);
    m_left = saved;
    Emit(")", false);
}

// CREATE CLUSTER name (column type, ...) attributes
void Formatter::Create_cluster(const zepr_tree* t)
{
    Emit("CLUSTER ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_COLUMN_LIST) {
            Emit(" (", false);
            const long saved = Align();
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Items(c->Child(j));
            }
            m_left = saved;
            Emit(")", false);
        } else if (c->opcode == ZESM_OP_INDEX) {
            Blank_if_needed();
            Emit("INDEX");
        } else {
            Item(c);
        }
    }
}

// CREATE TRIGGER name BEFORE|AFTER verbs ON table ... block
void Formatter::Create_trigger(const zepr_tree* t)
{
    Emit("TRIGGER ");
    const long base = m_left;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == ZESM_OP_TRIGGER_BLOCK) {
            m_left = base;
            Node(c);
            continue;
        }
        if (i == 1)
            m_left = base + 4;
        if (i > 0)
            Newline();
        Item(c);
    }
    m_left = base;
}

// CREATE USER name IDENTIFIED ... attributes
void Formatter::Create_user(const zepr_tree* t)
{
    Emit("USER ");
    Items(t);
}

}  // namespace

ZEST_String ZESM_Sql::Laid_out(long left, long right, long crlf) const
{
    if (m_tree == nullptr)
        return ZEST_String();
    Number_texts numbers(m_tree == m_numbersTree ? &m_numberTexts : nullptr, zesm_lent_number_texts());
    Formatter formatter(left, right, crlf != 0, numbers);
    formatter.Node(m_tree);
    std::string text = formatter.Text();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return ZEST_String(std::string_view(text));
}

void ZESM_Sql::Format(long left, long right, long crlf)
{
    m_statement.Copy(Laid_out(left, right, crlf));
    m_length.Set(static_cast<int32_t>(m_statement.CharCount()));
}

void ZESM_Sql::Format(zepr_tree* tree)
{
    zepr_tree* saved = m_tree;
    const bool owned = m_ownsTree;
    m_tree = tree;
    try {
        Format(0, 76, 0);
    } catch (...) {
        m_tree = saved;
        m_ownsTree = owned;
        throw;
    }
    m_tree = saved;
    m_ownsTree = owned;
}

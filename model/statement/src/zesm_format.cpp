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

// Opcodes by the names this file gives them (several grammar rules share
// an opcode; the generated names follow the first rule that uses it).
enum : int32_t {
    kHv = 5,
    kIndicator = 6,
    kHvList = 7,
    kNowait = 8,
    kDistinct = 9,
    kUnique = 10,
    kAll = 11,
    kAsc = 12,
    kDesc = 13,
    kTableName = 14,
    kColumnName = 21,
    kColumnList = 22,
    kColumnRefList = 23,
    kArgsQualified = 24,
    kArgs = 25,
    kHintList = 68,
    kHintName = 91,
    kHintNames = 92,
    kHintParallel = 93,
    kCommit = 122,
    kSelectStatement = 167,
    kUpdateSet = 178,
    kAssign = 179,
    kTableRef = 199,
    kOr = 205,
    kAnd = 206,
    kNot = 207,
    kIsNull = 216,
    kIn = 218,
    kFrom = 224,
    kQuery = 229,
    kOrderBy = 228,
    kSpec = 238,
    kSelectList = 239,
    kAlias = 241,
    kValue = 242,
    kEmptyPrimary = 251,
    kColumnOrParam = 204,
    kInsertValues = 152,
    kCorrelation = 46,
};

// Keywords of opcodes written as one fixed text.
const char* Fixed_text(int32_t op)
{
    switch (op) {
    case 15: return "CURRVAL";
    case 16: return "NEXTVAL";
    case 17: return "LEVEL";
    case 18: return "ROWID";
    case 19: return "ROWNUM";
    case 20: return "ROWLABEL";
    case 69: return "ALL_ROWS ";
    case 70: return "FIRST_ROWS ";
    case 71: return "RULE ";
    case 80: return "ORDERED ";
    case 84: return "NOCACHE ";
    case 85: return "USE_CONCAT ";
    case 86: return "COST ";
    case 87: return "PUSH_SUBQ ";
    case 88: return "NOCOST ";
    case 94: return "DEFAULT";
    case 100: return "REAL";
    case 101: return "DOUBLE PRECISION";
    case 103: return "DATE";
    case 105: return "MLSLABEL";
    case 106: return "BOOLEAN";
    case 107: return "BINARY_INTEGER";
    case 108: return "NATURAL";
    case 109: return "POSITIVE";
    case 114: return "LONG";
    case 115: return "LONG RAW";
    case 116: return "LONG VARCHAR";
    case 117: return "*";
    case 240: return "*";
    case 143: return "DISCONNECT";
    case 156: return "EXCLUSIVE";
    case 157: return "ROW SHARE";
    case 158: return "ROW EXCLUSIVE";
    case 159: return "SHARE";
    case 160: return "SHARE ROW EXCLUSIVE";
    case 161: return "SHARE UPDATE";
    case 169: return "NONE";
    case 174: return "READ ONLY";
    case 175: return "READ WRITE";
    case 201: return "TRUE";
    case 202: return "FALSE";
    case 253: return "UID";
    case 254: return "SYSDATE";
    case 289: return "OTHERS";
    case 295: return "WITH DEFAULT";
    case 357: return "NOSORT";
    case 358: return "UNRECOVERABLE";
    case 373: return "UNLIMITED";
    case 385: return "NOMAXVALUE";
    case 387: return "NOMINVALUE";
    case 388: return "CYCLE";
    case 389: return "NOCYCLE";
    case 390: return "NOCACHE";
    case 391: return "ORDER";
    default: return nullptr;
    }
}

// Opcodes of a hint that names objects: the hint's word.
const char* Hint_word(int32_t op)
{
    switch (op) {
    case 72: return "FULL(";
    case 73: return "ROWID(";
    case 74: return "CLUSTER(";
    case 75: return "HASH(";
    case 76: return "INDEX(";
    case 77: return "INDEX_ASC(";
    case 78: return "INDEX_DESC(";
    case 79: return "AND_EQUAL(";
    case 81: return "USE_NL(";
    case 82: return "USE_MERGE(";
    case 83: return "CACHE(";
    case 89: return "NOPARALLEL(";
    case 90: return "PARALLEL(";
    default: return nullptr;
    }
}

// Comparison operators by opcode.
const char* Comparison(int32_t op)
{
    switch (op) {
    case 210: return " = ";
    case 211: return " <> ";
    case 212: return " >= ";
    case 213: return " > ";
    case 214: return " <= ";
    case 215: return " < ";
    default: return nullptr;
    }
}

// Arithmetic operators by opcode.
const char* Arithmetic(int32_t op)
{
    switch (op) {
    case 243: return " + ";
    case 244: return " - ";
    case 245: return " / ";
    case 249: return " * ";
    case 248: return " || ";
    case 250: return " ** ";
    default: return nullptr;
    }
}

// Aggregate functions by opcode.
const char* Aggregate(int32_t op)
{
    switch (op) {
    case 257: return "AVG(";
    case 258: return "MAX(";
    case 259: return "MIN(";
    case 260: return "SUM(";
    case 261: return "STDDEV(";
    case 262: return "VARIANCE(";
    default: return nullptr;
    }
}

// Numeric clauses of DDL: the keyword before the number.
const char* Number_clause(int32_t op)
{
    switch (op) {
    case 353: return "PCTFREE ";
    case 354: return "PCTUSED ";
    case 355: return "INITRANS ";
    case 356: return "MAXTRANS ";
    case 377: return "MINEXTENTS ";
    case 379: return "PCTINCREASE ";
    case 380: return "FREELISTS ";
    case 381: return "FREELIST GROUPS ";
    case 383: return "INCREMENT BY ";
    case 384: return "MAXVALUE ";
    case 386: return "MINVALUE ";
    case 346: return "CACHE ";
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
            } else if (c->opcode == 51) {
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
    void Query(const zepr_tree* t);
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
    void Node_switch(const zepr_tree* t);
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
        if (c->opcode == 43)
            text += Name(c->Child(0));
        else if (c->opcode == 54)
            for (unsigned j = 0; j < c->count; ++j)
                text += "." + Name(c->Child(j)->Child(0));
        else if (c->opcode == 52)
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
    if (t->opcode == kArgs || t->opcode == kArgsQualified) {
        Formatter part(0, 0, false, m_numbers);
        part.m_nested = true;
        part.Arguments(t);
        return part.Text();
    }
    if (t->opcode == kIndicator) {
        std::string text = " INDICATOR :";
        for (unsigned i = 0; i < t->count; ++i)
            text += (i ? "." : "") + Name(t->Child(i));
        return text;
    }
    if (t->opcode == kTableName)
        return Dotted(t);
    if (t->opcode == 51)
        return Dblink(t);
    if (t->opcode == kAsc)
        return " ASC";
    if (t->opcode == kDesc)
        return " DESC";
    return std::string();
}

std::string Formatter::Dotted(const zepr_tree* t, unsigned end)
{
    std::string text;
    for (unsigned i = 0; i < t->count && i < end; ++i) {
        const zepr_tree* c = t->Child(i);
        const std::string part = Dotted_part(c);
        const bool joined = c->opcode == kArgs || c->opcode == kArgsQualified || c->opcode == kIndicator ||
            c->opcode == 51 || c->opcode == kEmptyPrimary || c->opcode == kAsc || c->opcode == kDesc;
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
        if (t->Child(i)->opcode == kArgs || t->Child(i)->opcode == kArgsQualified)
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
    if (t->opcode == kArgs && t->count == 1 && t->Child(0)->opcode == kValue && t->Child(0)->count == 1 &&
        t->Child(0)->Child(0)->opcode == kEmptyPrimary) {
        Emit("(+)", false);
        return;
    }
    Emit("(", false);
    bool prefix = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == kDistinct || c->opcode == kUnique || (c->opcode == kAll && c->count == 0)) {
            Emit(c->opcode == kDistinct ? "DISTINCT " : c->opcode == kUnique ? "UNIQUE " : "ALL ");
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
    const bool operand = enclosing == kValue || (enclosing >= 243 && enclosing <= 250);
    const bool parens = (op >= 205 && op <= 208) || (op >= 210 && op <= 219) || (op >= 221 && op <= 223) ||
        op == kInsertValues || operand;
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
            if (c->opcode == kOrderBy && after_set)
                m_left = base - 4;  // its clause line comes back to the query's column
            Node(c);
            after_set = c->opcode >= 230 && c->opcode <= 232;
        }
    });
}

void Formatter::QuerySpec(const zepr_tree* t)
{
    InParentheses([&] {
        const long base = m_left;
        Emit("SELECT ");
        unsigned i = 0;
        for (; i < t->count && (t->Child(i)->opcode == kHintList); ++i)
            Hints(t->Child(i));
        for (; i < t->count && (t->Child(i)->opcode == kDistinct || t->Child(i)->opcode == kUnique); ++i)
            Node(t->Child(i));
        const long list_column = m_column;
        for (; i < t->count; ++i) {
            const zepr_tree* c = t->Child(i);
            if (c->opcode == 142) {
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
        if (c->opcode == kTableName) {
            Node(c);
            Emit(" ", false);
        } else if (c->opcode == kColumnList) {
            Node(c);
        } else if (c->opcode == kInsertValues) {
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
        if (c->opcode == kHintList)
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
        if (c->opcode == kHintList) {
            Hints(c);
            continue;
        }
        if (c->opcode == kTableRef)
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
        case 319: Emit("OR REPLACE "); continue;
        case 320: Emit("PUBLIC "); continue;
        case 323: {
            // [UNIQUE] INDEX name ON table (columns) attributes
            unsigned j = 0;
            if (j < part->count && part->Child(j)->opcode == 222) {
                Emit("UNIQUE ");
                ++j;
            }
            Emit("INDEX ");
            for (; j < part->count; ++j) {
                const zepr_tree* c = part->Child(j);
                if (c->opcode == 330) {
                    Emit(" ON ", false);
                    Node(c->Child(0));
                    Emit(" ", false);
                    for (unsigned k = 1; k < c->count; ++k)
                        Node(c->Child(k));
                } else if (c->opcode == 322) {
                    Emit(" ON CLUSTER ", false);
                    Children(c);
                } else {
                    Blank_if_needed();
                    Node(c);
                }
            }
            continue;
        }
        case 322: Create_cluster(part); continue;
        case 332: Create_trigger(part); continue;
        case 127: Create_user(part); continue;
        case 329:
            // [PUBLIC] SYNONYM name FOR object
            Emit("SYNONYM ");
            for (unsigned j = 0; j < part->count; ++j) {
                if (j > 0)
                    Emit(" FOR ");
                Node(part->Child(j));
            }
            continue;
        case 321:
            // [PUBLIC] DATABASE LINK name [CONNECT TO user IDENTIFIED BY
            // password] [USING text]
            Emit("DATABASE LINK ");
            for (unsigned j = 0; j < part->count; ++j) {
                const zepr_tree* c = part->Child(j);
                if (c->opcode == 51)
                    Emit(Dblink(c).substr(1));
                else
                    Item(c);
            }
            continue;
        case 331:
            // TABLESPACE name DATAFILE files attributes
            Emit("TABLESPACE ");
            Items_on_lines(part);
            continue;
        case 393:
            // SCHEMA AUTHORIZATION name, then its statements a line each
            Emit("SCHEMA AUTHORIZATION ");
            Items_on_lines(part);
            continue;
        case 328: Emit("SEQUENCE "); break;
        case 330: Emit("TABLE "); break;
        case 333: Emit("VIEW "); break;
        case 394: Emit("DATABASE "); break;
        default: Node(part); continue;
        }
        const long base = m_left;
        bool attributes = false;
        for (unsigned j = 0; j < part->count; ++j) {
            const zepr_tree* c = part->Child(j);
            if (part->opcode == 330 && j > 0 && c->opcode != 351 && !attributes) {
                // The attributes of a table on a line of their own.
                attributes = true;
                m_left = base + 4;
                Newline();
            } else if (j > 0 && c->opcode != 351 && c->opcode != 360) {
                Blank_if_needed();
            }
            if (part->opcode == 333 && c->opcode == 359) {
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
    if (t->IsLeaf() || (t->opcode != 174 && t->opcode != 361))
        return false;
    Newline();
    if (t->opcode == 174) {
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
        if (op == 94 || op == 295)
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
            With_nested(t->Child(0), true);
        Emit(arith);
        for (unsigned i = 1; i < t->count; ++i)
            With_nested(t->Child(i), true);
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
        if (c->opcode == kDistinct || c->opcode == kUnique) {
            Emit(c->opcode == kDistinct ? "DISTINCT " : "UNIQUE ");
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
    if (item->opcode == kCorrelation && item->count == 2 && !item->Child(0)->IsLeaf() &&
        item->Child(1)->opcode == kCorrelation) {
        alias = item->Child(1);
        item = item->Child(0);
    }
    if (item->opcode == kQuery) {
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
        return c != nullptr && c->opcode == kValue && c->count == 1 ? c->Child(0) : c;
    };
    bool tall = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode != ZESM_OP_CASE_WHEN)
            continue;
        for (unsigned j = 0; j < c->count; ++j) {
            const int32_t op = bare(c->Child(j))->opcode;
            tall = tall || op == kQuery || (j == 0 && (op == kOr || op == kAnd));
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
    if (t->opcode == kValue)
        Value_expression(t, enclosing);
    else if (!Special(t))
        Node_switch(t);
    m_parent = enclosing;
}

void Formatter::Node_switch(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    const int32_t parent = m_enclosing;
    if (Administration(t, parent) || Embedded(t, parent) || Storage(t, parent))
        return;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (op) {
    case 2:
    case 3:
    case 4:
    case kColumnName:
    case kColumnOrParam: Dotted_name(t); return;
    case kTableName:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 47:
    case 48:
    case 49:
    case 50:
    case kHintName:
    case 181:
    case 447: Names_joined(t, "."); return;
    case 41: Names_joined(t, ", "); return;
    case 42:
    case 43:
    case 44:
    case 45:
    case 52:
    case 53:
    case 55:
        if (n > 0)
            Emit(child(0)->IsLeaf() && op == 55 ? Literal(child(0)) : Name(child(0)));
        return;
    case kCorrelation: {
        // A parenthesised query in the FROM list holds its correlation name
        // as a node of its own after it: 46(query, 46(name)).
        if (n == 2 && child(0)->opcode == kQuery && child(1)->opcode == kCorrelation) {
            Node(child(0));
            Node(child(1));
            return;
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
        return;
    }
    case 51: Emit(Dblink(t)); return;
    case 54: Names_joined(t, "."); return;
    case kHv: {
        std::string text = ":";
        if (n > 0)
            text +=
                child(0)->count == ZEPR_LEAF_STRING ? std::string(child(0)->string_value->View()) : Number(child(0));
        for (unsigned i = 1; i < n; ++i)
            text += Dotted_part(child(i));
        Emit(text);
        return;
    }
    case kIndicator: Emit(Dotted_part(t)); return;
    case kHvList:
    case 154:
    case 170:
    case 448:
    case 56:
    case 58:
    case 66: Joined(t); return;
    case kNowait:
        Blank_if_needed();
        Emit("NOWAIT");
        return;
    case kDistinct: Emit("DISTINCT "); return;
    case kUnique: Emit("UNIQUE "); return;
    case kAll:
        Emit("ALL ");
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return;
    case kAsc: Emit(" ASC"); return;
    case kDesc: Emit(" DESC"); return;
    case kColumnList:
    case kColumnRefList: {
        if (m_paren_lists)
            Emit("(", false);
        const long saved = Align();
        Joined(t);
        m_left = saved;
        if (m_paren_lists)
            Emit(")", false);
        return;
    }
    case kArgsQualified:
    case kArgs: Arguments(t); return;
    case 26:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == 27)
                Emit("%TYPE", false);
            else if (c->opcode == 28)
                Emit("%ROWTYPE", false);
            else
                Node(c);
        }
        return;
    case 29: Datatype(t); return;
    case 30:
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(".", false);
            Node(child(i));
        }
        return;
    case kHintList: Hints(t); return;
    case kHintNames:
    case kHintParallel:
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(op == kHintNames ? " " : ", ", false);
            Node(child(i));
        }
        return;
    case 95:
    case 96:
    case 102:
    case 104:
    case 110:
    case 111:
    case 112:
    case 113: {
        const char* word = op == 95 ? "SMALLINT"
            : op == 96              ? "INTEGER"
            : op == 102             ? "FLOAT"
            : op == 104             ? "RAW"
            : op == 110             ? "STRING"
            : op == 111             ? "VARCHAR2"
            : op == 112             ? "VARCHAR"
                                    : "CHAR";
        Emit(word);
        if (n > 0) {
            Emit("(", false);
            Joined(t);
            Emit(")", false);
        }
        return;
    }
    case 97:
    case 98:
    case 99:
        Emit(op == 97 ? "DECIMAL" : op == 98 ? "NUMERIC" : "NUMBER");
        if (n > 0) {
            Emit(" (", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Emit(",", false);
                Node(child(i));
            }
            Emit(")", false);
        }
        return;
    case 62: Emit("K"); return;
    case 63: Emit("M"); return;
    case 60: Keyword_children("SIZE ", t); return;
    case 61:
        Blank_if_needed();
        Emit("REUSE");
        return;
    case 121: Keyword_children("CLOSE ", t); return;
    case kCommit:
    case 164: {
        const bool saved = m_nowrap;
        m_nowrap = true;
        Emit(op == kCommit ? "COMMIT" : "ROLLBACK");
        Children(t);
        m_nowrap = saved;
        return;
    }
    case 123: Emit(" RELEASE"); return;
    case 124: Keyword_children(" COMMENT ", t); return;
    case 125:
        Emit(" FORCE ");
        Joined(t);
        return;
    case 165: Keyword_name(" TO SAVEPOINT ", t); return;
    case 166: Keyword_name("SAVEPOINT ", t); return;
    case kSelectStatement: Children(t); return;
    case 137: {
        const long base = m_left;
        Break(4);
        Emit("FOR UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == kColumnRefList) {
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
        return;
    }
    case 138: Delete(t); return;
    case 151: Insert(t); return;
    case 177: Update(t); return;
    case kUpdateSet: {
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
            if (item->opcode != kAssign) {
                Node(item);
                continue;
            }
            Node(item->Child(0));
            Emit(" = ");
            for (unsigned j = 1; j < item->count; ++j) {
                const zepr_tree* v = item->Child(j);
                if (v->opcode == 359) {
                    Emit("(", false);
                    Node(v);
                    Emit(")", false);
                } else {
                    With_nested(v, true);
                }
            }
        }
        m_left = base;
        return;
    }
    case kAssign: {
        Statement_break(0);
        Node(child(0));
        unsigned i = 1;
        if (i < n && child(i)->opcode == 182) {
            Emit("(", false);
            Children(child(i));
            Emit(")", false);
            ++i;
        }
        Emit(" := ");
        for (; i < n; ++i)
            With_nested(child(i), true);
        return;
    }
    case 153:
        Emit("LOCK TABLE ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == 155) {
                Emit(" IN ");
                Children(c);
                Emit(" MODE");
            } else {
                Node(c);
            }
        }
        return;
    case 172: Keyword_children("SET TRANSACTION ", t); return;
    case 173: Keyword_name("USE ROLLBACK SEGMENT ", t); return;
    case kTableRef:
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return;
    case ZESM_OP_TABLE_FACTOR: Parenthesised_from_item(t); return;
    case ZESM_OP_JOIN_INNER:
    case ZESM_OP_JOIN_LEFT:
    case ZESM_OP_JOIN_RIGHT:
    case ZESM_OP_JOIN_FULL:
    case ZESM_OP_JOIN_CROSS:
    case ZESM_OP_JOIN_NATURAL:
    case ZESM_OP_JOIN_NATURAL_LEFT:
    case ZESM_OP_JOIN_NATURAL_RIGHT:
    case ZESM_OP_JOIN_NATURAL_FULL: Join(t); return;
    case ZESM_OP_TABLE_FUNCTION: Children(t); return;
    case ZESM_OP_CASE_SEARCHED:
    case ZESM_OP_CASE_SIMPLE: Case(t); return;
    case ZESM_OP_SCALAR_FUNCTION_CAST:
        Emit("CAST(");
        if (n > 0)
            With_nested(child(0), true);
        Emit(" AS ");
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        Emit(")", false);
        return;
    case 203:
        Blank_if_needed();
        Emit("NULL");
        return;
    case kOr:
    case kAnd:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i) {
            Newline();
            Emit(op == kOr ? "OR " : "AND ");
            Node(child(i));
        }
        return;
    case kNot:
        if (n == 1 && child(0)->opcode == kIsNull) {
            Node(child(0)->Child(0));
            Emit(" IS NOT NULL");
            return;
        }
        Blank_if_needed();
        Emit("NOT ");
        Children(t);
        return;
    case 208:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == 209)
                Emit("SQL");
            else if (c->IsLeaf())
                Emit("%" + Name(c), false);
            else
                Node(c);
        }
        return;
    case kIsNull:
        Children(t);
        Emit(" IS NULL");
        return;
    case 217:
        if (n == 3) {
            Node(child(0));
            Emit(" BETWEEN ");
            With_nested(child(1), true);
            Emit(" AND ");
            With_nested(child(2), true);
        }
        return;
    case kIn: {
        // A single value (a parenthesised list or query among them) as it
        // is; a list of values in parentheses, aligned.
        Node(child(0));
        Emit(" IN ");
        for (unsigned i = 1; i < n; ++i) {
            const zepr_tree* list = child(i);
            if (list->opcode != kInsertValues || list->count == 1) {
                With_nested(list->opcode == kInsertValues ? list->Child(0) : list, true);
                continue;
            }
            Emit("(", false);
            const long saved = Align();
            for (unsigned j = 0; j < list->count; ++j) {
                if (j > 0)
                    Separator();
                // A query in the list is written bare: the list's
                // parentheses hold it.
                With_nested(list->Child(j), list->Child(j)->opcode != kQuery);
            }
            m_left = saved;
            Emit(")", false);
        }
        return;
    }
    case kInsertValues: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return;
    }
    case 219:
        Node(child(0));
        Blank_if_needed();
        Emit("LIKE ");
        if (n > 1)
            With_nested(child(1), true);
        for (unsigned i = 2; i < n; ++i) {
            if (child(i)->opcode == 220) {
                Emit(" IGNORE CASE");
            } else {
                Emit(" ESCAPE ");
                With_nested(child(i), true);
            }
        }
        return;
    case 221:
    case 222:
    case 223:
        if (op == 222)
            Blank_if_needed();
        Emit(op == 221 ? "EXISTS " : op == 222 ? "UNIQUE " : "ANY ");
        for (unsigned i = 0; i < n; ++i)
            With_nested(child(i), true);
        return;
    case kFrom: Clause(t, "FROM ", true); return;
    case 225: Clause(t, "GROUP BY ", false); return;
    case 226: Joined(t); return;
    case 227: Clause(t, "HAVING ", false); return;
    case kOrderBy: Clause(t, "ORDER BY ", true); return;
    case 234: Clause(t, "WHERE ", false); return;
    case 235: Keyword_name("CURRENT OF ", t); return;
    case 236: {
        const long base = m_left;
        for (unsigned i = 0; i < n; ++i) {
            m_left = base;
            Break(4);
            const zepr_tree* c = child(i);
            Emit(c->opcode == 237 ? "START WITH " : "CONNECT BY ");
            Align();
            With_nested(c->opcode == 237 ? c->Child(0) : c, true);
        }
        m_left = base;
        return;
    }
    case 237:
        Blank_if_needed();
        Emit("START WITH ");
        Children(t);
        return;
    case kQuery: Query(t); return;
    case 230:
    case 231:
    case 232: {
        Node(child(0));
        Newline();
        unsigned i = 1;
        if (op == 230) {
            Emit("UNION");
            if (i < n && child(i)->opcode == kAll && child(i)->count == 0) {
                Emit(" ALL");
                ++i;
            }
        } else {
            Emit(op == 231 ? "INTERSECT" : "MINUS");
        }
        Newline();
        for (; i < n; ++i)
            Node(child(i));
        return;
    }
    case 233: Children(t); return;
    case kSpec: QuerySpec(t); return;
    case kSelectList: {
        const long saved = Align();
        const bool nested = m_nested;
        m_nested = true;
        Joined(t);
        m_nested = nested;
        m_left = saved;
        return;
    }
    case kAlias:
        Node(child(0));
        for (unsigned i = 1; i < n; ++i)
            Emit(" " + Name(child(i)));
        return;
    case 246:
        Emit("-", false);
        With_nested(child(0), true);
        return;
    case 247:
        Emit("PRIOR ");
        With_nested(child(0), true);
        return;
    case kEmptyPrimary: return;
    case 252:
        Emit("REPLACE(", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return;
    case 127: Emit("USER"); return;
    case 255:
        Emit("COUNT(", false);
        if (n == 1 && child(0)->opcode == 256)
            Emit("*", false);
        else
            Arguments_inline(t);
        Emit(")", false);
        return;
    case 256: Emit("*", false); return;
    case 264:
        Statement_break(0);
        Emit("<<" + (n > 0 ? Name(child(0)) : std::string()) + ">>");
        return;
    case 263:
    case 265:
    case 266:
    case 267:
    case 183:
    case 184:
    case 185:
    case 186:
    case 187:
    case 188:
    case 189:
    case 190:
    case 191:
    case 192:
    case 193:
    case 194:
    case 195:
    case 196:
    case 197:
    case 198:
    case 268:
    case 269:
    case 270:
    case 271:
    case 272:
    case 134:
    case 118: Block(t); return;
    case 294:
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
        return;
    case 296: {
        Blank_if_needed();
        Emit("CHECK (", false);
        const long saved = Align();
        Children(t);
        m_left = saved;
        Emit(")", false);
        return;
    }
    case 297:
        Blank_if_needed();
        Emit("FOREIGN KEY ");
        Children(t);
        return;
    case 298:
        Blank_if_needed();
        Emit("REFERENCES ");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == 299) {
                Emit(" ON DELETE CASCADE");
                continue;
            }
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return;
    case 300:
        Blank_if_needed();
        Emit("PRIMARY KEY");
        if (n > 0) {
            Emit(" ", false);
            Children(t);
        }
        return;
    case 312: Create(t); return;
    case 315:
    case 316: Keyword_children(op == 315 ? "TRUNCATE TABLE " : "TRUNCATE CLUSTER ", t); return;
    case 317: Emit(" DROP STORAGE"); return;
    case 318: Emit(" REUSE STORAGE"); return;
    case 322:
        Blank_if_needed();
        Emit("CLUSTER ");
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        return;
    case 331:
        Blank_if_needed();
        Emit("TABLESPACE ");
        for (unsigned i = 0; i < n; ++i)
            Emit(child(i)->IsLeaf() ? Name(child(i)) : std::string());
        return;
    case 171:
        if (n > 0)
            Emit(Name(child(0)));
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY ");
            Node(child(i));
        }
        return;
    case 351: Table_elements(t); return;
    case 352:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == 29 || c->opcode == 294) {
                Emit(" ", false);
                Node(c);
            } else {
                Emit(" DEFAULT ");
                With_nested(c, true);
            }
        }
        return;
    case 359: {
        const bool saved = m_nested;
        m_nested = false;
        Children(t);
        m_nested = saved;
        return;
    }
    case 360:
        Emit(" (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            Node(child(i)->IsLeaf() ? nullptr : child(i));
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
        }
        Emit(")", false);
        return;
    case 374:
        Blank_if_needed();
        Emit("STORAGE (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(child(i));
        }
        Emit(")", false);
        return;
    case 375:
    case 376:
    case 382:
        Emit(op == 375 ? "INITIAL " : op == 376 ? "NEXT " : "OPTIMAL ");
        for (unsigned i = 0; i < n; ++i)
            Node(child(i));
        return;
    case 378: Keyword_children("MAXEXTENTS ", t); return;
    case 120:
        for (unsigned i = 0; i < n; ++i)
            if (!View_with(child(i)))
                Node(child(i));
        return;
    default: Children(t); return;
    }
}

// GX/SQL blocks and their statements.
void Formatter::Block(const zepr_tree* t)
{
    const int32_t op = t->opcode;
    const unsigned n = t->count;
    auto child = [t](unsigned i) { return t->Child(i); };
    switch (op) {
    case 134:
    case 118: Children(t); return;
    case 263: {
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
    case 265: {
        Statement_break(0);
        Emit("BEGIN");
        const long base = m_left;
        m_left += 4;
        unsigned i = 0;
        for (; i < n && child(i)->opcode != 266 && !child(i)->IsLeaf(); ++i)
            Node(child(i));
        m_left = base;
        if (i < n && child(i)->opcode == 266) {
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
    case 266:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
        }
        return;
    case 267:
        for (unsigned i = 0; i < n; ++i) {
            Newline();
            Node(child(i));
            Emit(";", false);
        }
        return;
    case 183: {
        Statement_break(0);
        Emit("IF ");
        const long base = m_left;
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            m_left = base;
            if (c->opcode == 185) {
                Newline();
                Emit("ELSEIF ");
                Children(c);
            } else if (c->opcode == 186) {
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
    case 184: {
        Emit(" THEN");
        const long base = m_left;
        m_left += 4;
        Children(t);
        m_left = base;
        return;
    }
    case 187: {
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
    case 188:
        Statement_break(0);
        Keyword_children("WHILE ", t);
        return;
    case 189:
        Statement_break(0);
        Emit("FOR ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" IN ");
        for (unsigned i = 1; i < n; ++i)
            Node(child(i));
        return;
    case 190: {
        unsigned i = 0;
        if (i < n && child(i)->opcode == 192) {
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
    case 191:
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == 150) {
                Emit(" (", false);
                Joined(child(i));
                Emit(") ", false);
            } else {
                Node(child(i));
            }
        }
        return;
    case 193:
        Emit("EXIT", false);
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            if (child(i)->IsLeaf())
                Emit(Name(child(i)));
            else
                Node(child(i));
        }
        return;
    case 194:
        Emit("WHEN ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == 290) {
                for (unsigned j = 0; j < c->count; ++j) {
                    if (j > 0)
                        Emit(" OR ");
                    Node(c->Child(j));
                }
            } else if (c->opcode == 267) {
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
    case 195:
        Statement_break(0);
        Keyword_name("GOTO ", t);
        return;
    case 196:
        Statement_break(0);
        Emit("NULL");
        return;
    case 197:
        Statement_break(0);
        Emit("RAISE");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            Node(child(i));
        }
        return;
    case 198:
        Statement_break(0);
        Emit("RETURN");
        for (unsigned i = 0; i < n; ++i) {
            Emit(" ", false);
            With_nested(child(i), true);
        }
        return;
    case 268:
        Statement_break(0);
        if (n > 0)
            Emit(Name(child(0)));
        Emit(" EXCEPTION");
        return;
    case 269:
        Statement_break(0);
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (i == 0 && c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == 270) {
                Emit(" CONSTANT");
            } else if (c->opcode == 94 || c->opcode == 272) {
                Emit(c->opcode == 94 ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(c->Child(j), true);
            } else {
                Emit(" ", false);
                Node(c);
            }
        }
        return;
    case 271:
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
    case 301: return "EXCEPTIONS INTO";
    case 302: return "DISABLE";
    case 303: return "NOT DEFERRABLE";
    case 304: return "DEFERRABLE";
    case 305: return "USING INDEX";
    case 307: return "TRIGGERS";
    case 308: return "CASCADE";
    case 309: return "ENABLE";
    case 310: return "TABLE LOCK";
    case 320: return "PUBLIC";
    case 326: return "PROFILE";
    case 334: return "SNAPSHOT";
    case 335: return "SNAPSHOT LOG ON";
    case 336: return "INCLUDING TABLES";
    case 337: return "CASCADE CONSTRAINTS";
    case 338: return "INCLUDING CONTENTS";
    case 339: return "BODY";
    case 343: return "INSTANCE";
    case 344: return "FUNCTION";
    case 348: return "DEGREE";
    case 349: return "INSTANCES";
    case 350: return "HASHKEYS";
    case 362: return "ONLINE";
    case 363: return "OFFLINE";
    case 364: return "PERMANENT";
    case 365: return "TEMPORARY";
    case 366: return "READ ONLY";
    case 367: return "ROLLBACK SEGMENT";
    case 369: return "DEFAULT TABLESPACE";
    case 370: return "TEMPORARY TABLESPACE";
    case 371: return "QUOTA";
    case 393: return "SCHEMA AUTHORIZATION";
    case 394: return "DATABASE";
    case 395: return "CONTROLFILE REUSE";
    case 396: return "MAXLOGFILES";
    case 397: return "MAXLOGMEMBERS";
    case 398: return "MAXLOGHISTORY";
    case 399: return "MAXDATAFILES";
    case 400: return "MAXINSTANCES";
    case 401: return "ARCHIVELOG";
    case 402: return "NOARCHIVELOG";
    case 403: return "CHARACTER SET";
    case 404: return "AUTOEXTEND";
    case 405: return "OFF";
    case 406: return "ON";
    case 407: return "MAXSIZE";
    case 408: return "THREAD";
    case 413: return "CONVERT";
    case 415: return "DATAFILE";
    case 416: return "MOUNT";
    case 417: return "OPEN";
    case 418: return "RESETLOGS";
    case 419: return "NORESETLOGS";
    case 420: return "RECOVER";
    case 421: return "AUTOMATIC";
    case 422: return "CONTINUE";
    case 423: return "CANCEL";
    case 424: return "UNTIL";
    case 426: return "CHANGE";
    case 427: return "RENAME";
    case 430: return "DBMAC";
    case 439: return "FOR EACH ROW";
    case 444: return "WITH GRANT OPTION";
    case 445: return "WITH ADMIN OPTION";
    default: return nullptr;
    }
}

void Formatter::Grant(const zepr_tree* t)
{
    const bool grant = t->opcode == 313;
    Emit(grant ? "GRANT " : "REVOKE ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        if (c->opcode == 448) {
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Privilege(c->Child(j));
            }
        } else if (c->opcode == 447) {
            Emit(" ON ", false);
            Names_joined(c, ".");
        } else if (c->opcode == 446) {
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
        else if (c->opcode == kAll)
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
        case 322: kind = "CLUSTER"; break;
        case 323: kind = c->count > 0 && c->Child(0)->opcode == 47 ? "INDEX" : "FUNCTION"; break;
        case 324: kind = "PACKAGE"; break;
        case 325: kind = "PROCEDURE"; break;
        case 327: kind = "ROLE"; break;
        case 173: kind = "ROLLBACK SEGMENT"; break;
        case 328: kind = "SEQUENCE"; break;
        case 329: kind = "SYNONYM"; break;
        case 330: kind = "TABLE"; break;
        case 331: kind = "TABLESPACE"; break;
        case 332: kind = "TRIGGER"; break;
        case 333: kind = "VIEW"; break;
        case 127: kind = "USER"; break;
        case 409: kind = "LOGFILE"; break;
        case 410: kind = "LOGFILE MEMBER"; break;
        case 321:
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
        if (c->opcode == 330) {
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
    case 56:
        // A list of files: in parentheses where the statement needs them.
        if (parent == 66 || parent == 411 || (parent == 67 && n > 1)) {
            Emit("(", false);
            Joined(t);
            Emit(")", false);
        } else {
            Joined(t);
        }
        return true;
    case 57:
    case 59:
    case 67:
    case 372: Items(t); return true;
    case 65:
        Emit("GROUP ");
        Items(t);
        return true;
    case 58:
        Blank_if_needed();
        Emit(parent == 414 ? "AS " : "DATAFILE ");
        Joined(t);
        return true;
    case 342:
        // ALLOCATE EXTENT (SIZE n DATAFILE 'f' INSTANCE n)
        Blank_if_needed();
        Emit("ALLOCATE EXTENT");
        if (n > 0) {
            Emit(" (", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Emit(" ", false);
                if (t->Child(i)->opcode == 55)
                    Emit("DATAFILE ");
                Node(t->Child(i));
            }
            Emit(")", false);
        }
        return true;
    case 345:
        for (unsigned i = 0; i < n; ++i) {
            Blank_if_needed();
            if (t->Child(i)->opcode != 350)
                Emit("HASH IS ");
            Node(t->Child(i));
        }
        return true;
    case 347:
        Blank_if_needed();
        Emit("PARALLEL (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" ", false);
            Node(t->Child(i));
        }
        Emit(")", false);
        return true;
    case 374:
        if (parent != 331)
            return false;
        // A tablespace's default storage.
        Blank_if_needed();
        Emit("DEFAULT ");
        return false;
    case 409:
        if (parent == 420) {
            Blank_if_needed();
            Emit("LOGFILE");
        }
        Items(t);
        return true;
    case 410:
        Blank_if_needed();
        Emit("MEMBER");
        Items_joined(t, ",");
        return true;
    case 411: Items_joined(t, " TO"); return true;
    case 412: Keyword_items(n == 0 ? "USING BACKUP CONTROLFILE" : "BACKUP CONTROLFILE TO", t); return true;
    case 414: Keyword_items("CREATE DATAFILE", t); return true;
    case 64:
        // Log files, each after its group when it has one.
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0 && t->Child(i - 1)->opcode != 65)
                Emit(",", false);
            Item(t->Child(i));
        }
        return true;
    case 425:
    case 431:
    case 432:
        Blank_if_needed();
        Emit(t->opcode == 425 ? "TIME" : t->opcode == 431 ? "DBHIGH =" : "DBLOW =");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case 428:
        Emit(" GLOBAL_NAME TO ", false);
        if (n > 0)
            Emit(Dblink(t->Child(0)).substr(1));
        return true;
    case 429:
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
    case 306: Drop(t); return true;
    case 311: Alter(t); return true;
    case 313:
    case 314: Grant(t); return true;
    case 340:
    case 341:
        Blank_if_needed();
        if (parent == 394) {
            Emit("ADD LOGFILE");
            Items(t);
            return true;
        }
        Emit(op == 340 ? "ADD (" : "MODIFY (");
        {
            const long saved = Align();
            Joined(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case 148:
        if (parent == 147) {
            Emit(" SET STATEMENT_ID = ", false);
            if (n > 0)
                Emit(Literal(t->Child(0)));
            return true;
        }
        Keyword_items("SET", t);
        return true;
    case 224:
        if (parent != 420)
            return false;
        Emit(" FROM ", false);
        if (n > 0)
            Emit(Literal(t->Child(0)));
        return true;
    case 331:
        if (parent == 371) {
            Blank_if_needed();
            Emit("ON ");
            Items(t);
            return true;
        }
        if (parent == 420) {
            Emit(" TABLESPACE ", false);
            for (unsigned i = 0; i < n; ++i) {
                if (i > 0)
                    Separator();
                Emit(Name(t->Child(i)));
            }
            return true;
        }
        return false;
    case kAll:
        if (parent != 168)
            return false;
        Emit("ALL");
        if (n > 0) {
            Emit(" EXCEPT ");
            Children(t);
        }
        return true;
    case 126: Keyword_items(parent == 321 ? "CONNECT TO" : "CONNECT", t); return true;
    case 127:
        // A user and its password (a text, a host variable or a name).
        if (n == 0)
            return false;
        Text_or_node(t->Child(0));
        for (unsigned i = 1; i < n; ++i) {
            Emit(" IDENTIFIED BY", false);
            Text_or_node(t->Child(i));
        }
        return true;
    case 128:
        Blank_if_needed();
        Emit("AT");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case 129:
        Blank_if_needed();
        Emit(parent == 149 ? "USING DESCRIPTOR" : "USING");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(t->Child(i));
        return true;
    case 368: Keyword_items(n == 0 ? "IDENTIFIED EXTERNALLY" : "IDENTIFIED BY", t); return true;
    case 440: Keyword_items("REFERENCING", t); return true;
    case 441:
    case 442: Keyword_items(op == 441 ? "OLD AS " : "NEW AS ", t); return true;
    case 443:
        Blank_if_needed();
        Emit("WHEN (", false);
        {
            const long saved = Align();
            Children(t);
            m_left = saved;
        }
        Emit(")", false);
        return true;
    case 433:
        Newline();
        Children(t);
        return true;
    case 434:
    case 435:
        Blank_if_needed();
        Emit(op == 434 ? "BEFORE " : "AFTER ");
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Emit(" OR ");
            Node(t->Child(i));
        }
        return true;
    case 436:
    case 437:
    case 438:
        Emit(op == 436 ? "DELETE" : op == 437 ? "INSERT" : "UPDATE");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = t->Child(i);
            if (c->opcode == kColumnList) {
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
    case 130:
    case 131:
    case 132:
    case 133: {
        // DECLARE name DATABASE | CURSOR ... | TABLE (...) | STATEMENT
        Emit("DECLARE ");
        if (n > 0)
            Emit(Name(child(0)));
        Emit(op == 130 ? " DATABASE" : op == 131 ? " CURSOR" : op == 132 ? " TABLE" : " STATEMENT");
        const long base = m_left;
        for (unsigned i = 1; i < n; ++i) {
            if (child(i)->opcode == 351) {
                Node(child(i));
                continue;
            }
            Item(child(i));
        }
        m_left = base;
        return true;
    }
    case 135:
    case 136:
        Blank_if_needed();
        Emit(op == 135 ? "FOR" : "IS");
        if (n > 0 && !child(0)->IsLeaf() && child(0)->opcode == kQuery) {
            const long base = m_left;
            m_left += 4;
            Newline();
            Node(child(0));
            m_left = base;
            return true;
        }
        Items(t);
        return true;
    case 139:
        Emit("DESCRIBE");
        Items(t);
        return true;
    case 140: return true;
    case 141: Emit("BIND VARIABLES FOR"); return true;
    case 142:
        if (parent != 139 && parent != 147)
            return false;
        Keyword_items("INTO", t);
        return true;
    case 144:
        Emit("EXECUTE");
        Items(t);
        return true;
    case 145:
        Emit("EXECUTE IMMEDIATE");
        for (unsigned i = 0; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case 146:
        Emit("DESCRIPTOR");
        Items(t);
        return true;
    case 147:
        Emit("EXPLAIN PLAN");
        for (unsigned i = 0; i < n; ++i) {
            if (child(i)->opcode == 135) {
                Emit(" FOR", false);
                Newline();
                Children(child(i));
                continue;
            }
            Node(child(i));
        }
        return true;
    case 149:
        Emit("FETCH");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == kHvList || c->opcode == 150) {
                Emit(" INTO ");
                Joined(c);
            } else {
                Item(c);
            }
        }
        return true;
    case 150:
        if (parent != 162)
            return false;
        Emit(" (", false);
        Joined(t);
        Emit(")", false);
        return true;
    case 162:
        Emit("OPEN");
        Items(t);
        return true;
    case 163:
        Emit("PREPARE");
        if (n > 0)
            Item(child(0));
        Emit(" FROM");
        for (unsigned i = 1; i < n; ++i)
            Text_or_node(child(i));
        return true;
    case 168:
        Emit("SET ROLE ");
        Children(t);
        return true;
    case 176:
    case 180:
        Emit(op == 176 ? "TYPE" : "VAR");
        if (n > 0)
            Item(child(0));
        Emit(" IS");
        Items(t, 1);
        return true;
    case 273: {
        // CURSOR name [(parameters)] [RETURN type] [IS|FOR query]
        Statement_break(0);
        Emit("CURSOR ");
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->IsLeaf()) {
                Emit(Name(c));
            } else if (c->opcode == 280) {
                Parameters(c);
            } else if (c->opcode == 198) {
                Emit(" RETURN ");
                Children(c);
            } else if (c->opcode == kQuery) {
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
    case 274:
    case 275:
        Statement_break(0);
        Emit("TYPE ");
        if (n > 0)
            Emit(Name(child(0)));
        if (op == 274) {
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
    case 276: Joined(t); return true;
    case 277:
        for (unsigned i = 0; i < n; ++i)
            Item(child(i));
        return true;
    case 278:
    case 279:
    case 285:
    case 286: Subprogram(t); return true;
    case 280: Parameters(t); return true;
    case 281:
        for (unsigned i = 0; i < n; ++i) {
            const zepr_tree* c = child(i);
            if (c->opcode == 282 || c->opcode == 283 || c->opcode == 284) {
                Emit(c->opcode == 282 ? " OUT" : c->opcode == 283 ? " IN OUT" : " IN", false);
            } else if (c->opcode == 94 || c->opcode == 272) {
                Emit(c->opcode == 94 ? " DEFAULT " : " := ");
                for (unsigned j = 0; j < c->count; ++j)
                    With_nested(c->Child(j), true);
            } else {
                Item(c);
            }
        }
        return true;
    case 287:
        Statement_break(0);
        Emit("PRAGMA ");
        Children(t);
        return true;
    case 288:
        Emit("EXCEPTION_INIT (", false);
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0)
                Separator();
            With_nested(child(i), true);
        }
        Emit(")", false);
        return true;
    case 291:
    case 293: {
        // PACKAGE [BODY] name IS items END [name]
        Emit(op == 291 ? "PACKAGE " : "PACKAGE BODY ");
        unsigned i = 0;
        if (i < n && !child(i)->IsLeaf())
            Node(child(i++));
        Emit(" IS", false);
        if (i < n && child(i)->opcode == 292)
            Declarations(child(i++));
        Newline();
        Emit("END");
        for (; i < n; ++i)
            Item(child(i));
        return true;
    }
    case 292: Declarations(t); return true;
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
    Emit(op == 278 || op == 279 ? "PROCEDURE " : "FUNCTION ");
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = t->Child(i);
        switch (c->opcode) {
        case 280: Parameters(c); break;
        case 198:
            Emit(" RETURN ");
            Children(c);
            break;
        case 263: Declarations(c); break;
        case 265: {
            const long base = m_left;
            Newline();
            Node(c);
            m_left = base;
            break;
        }
        default: Node(c); break;
        }
        // The body follows the heading and its return type.
        if ((op == 278 || op == 285) && i + 1 < t->count &&
            (t->Child(i + 1)->opcode == 263 || t->Child(i + 1)->opcode == 265) && c->opcode != 263)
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
        if (c->opcode == kColumnList) {
            Emit(" (", false);
            const long saved = Align();
            for (unsigned j = 0; j < c->count; ++j) {
                if (j > 0)
                    Separator();
                Items(c->Child(j));
            }
            m_left = saved;
            Emit(")", false);
        } else if (c->opcode == 323) {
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
        if (c->opcode == 433) {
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

void ZESM_Sql::Format(long left, long right, long crlf)
{
    m_statement.Copy("");
    if (m_tree == nullptr) {
        m_length.Set(0);
        return;
    }
    Number_texts numbers(m_tree == m_numbersTree ? &m_numberTexts : nullptr, zesm_lent_number_texts());
    Formatter formatter(left, right, crlf != 0, numbers);
    formatter.Node(m_tree);
    std::string text = formatter.Text();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    m_statement.Copy(ZEST_String(std::string_view(text)));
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

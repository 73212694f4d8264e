// The SQL text formatter: a statement's parse tree written back as SQL text,
// keywords in upper case, one clause per line, continuation lines aligned
// under the first item, within a left and a right margin. Names go through
// zesm_build_sql_name, so reserved words and names that are not plain
// identifiers come out in double quotes.
//
// The formatter dispatches on the node opcodes of the statement grammar
// (zesm_grammar_tables.h). Its state lives in one Formatter per call, so
// formatting is re-entrant. Opcodes it has no layout for write their
// children in order and nothing else. This file holds the leaves, names,
// argument lists, hints and the dispatch; each statement family's layouts
// are in a file of its own (zesm_format.h lists them).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zesm_format.h"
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

}  // namespace

namespace zesm_format {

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

std::string Formatter::Number(const zepr_tree* leaf)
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
    if (source != nullptr && !Same_decimal(text, *source) && std::strtod(source->c_str(), nullptr) == leaf->float_value)
        return *source;
    return text;
}

std::string Formatter::Dblink(const zepr_tree* t)
{
    std::string text = "@";
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
        if (c->opcode == ZESM_OP_DATABASE_NAME)
            text += Name(zesm_child(c, 0));
        else if (c->opcode == ZESM_OP_DB_DOMAIN_LIST)
            for (unsigned j = 0; j < c->count; ++j)
                text += "." + Name(zesm_child(zesm_child(c, j), 0));
        else if (c->opcode == ZESM_OP_AT_CONNECTION)
            text += "@" + Name(zesm_child(c, 0));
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
            text += (i ? "." : "") + Name(zesm_child(t, i));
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
        const zepr_tree* c = zesm_child(t, i);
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
        if (zesm_child(t, i)->opcode == ZESM_OP_ARGUMENT_LIST ||
            zesm_child(t, i)->opcode == ZESM_OP_DISTINCT_ARGUMENT_LIST)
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
    Arguments(zesm_child(t, args));
    m_nested = nested;
    m_left = saved;
    for (unsigned i = args + 1; i < t->count; ++i)
        Emit(Dotted_part(zesm_child(t, i)), false);
}

void Formatter::Arguments(const zepr_tree* t)
{
    // The outer-join marker: one argument that is an empty expression.
    if (t->opcode == ZESM_OP_ARGUMENT_LIST && t->count == 1 && zesm_child(t, 0)->opcode == ZESM_OP_VALUE_EXPRESSION &&
        zesm_child(t, 0)->count == 1 && zesm_child(zesm_child(t, 0), 0)->opcode == ZESM_OP_EMPTY_PRIMARY) {
        Emit("(+)", false);
        return;
    }
    Emit("(", false);
    bool prefix = false;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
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
        const zepr_tree* h = zesm_child(t, i);
        if (h->IsLeaf()) {
            // A plain word as it is, any other (a quoted name, a text with
            // control characters, punctuation) as a string literal: both
            // read back as the same leaf, so the hint keeps its text.
            Text_or_node(h);
            Emit(" ", false);
        } else if (const char* fixed = Fixed_text(h->opcode)) {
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
    const int32_t op = zesm_child(t, 0)->opcode;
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

void Formatter::Arguments_inline(const zepr_tree* t)
{
    bool first = true;
    for (unsigned i = 0; i < t->count; ++i) {
        const zepr_tree* c = zesm_child(t, i);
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

void Formatter::Datatype(const zepr_tree* t)
{
    // 29 wraps the type itself.
    for (unsigned i = 0; i < t->count; ++i)
        Node(zesm_child(t, i));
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
        Node(zesm_child(t, 0));
        Emit(cmp);
        for (unsigned i = 1; i < t->count; ++i)
            With_nested(zesm_child(t, i), true);
        return true;
    }
    if (const char* arith = Arithmetic(op)) {
        if (t->count > 0)
            Operand(zesm_child(t, 0));
        Emit(arith);
        for (unsigned i = 1; i < t->count; ++i)
            Operand(zesm_child(t, i));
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
    auto child = [t](unsigned i) { return zesm_child(t, i); };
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

}  // namespace zesm_format

ZEST_String ZESM_Sql::Laid_out(long left, long right, long crlf) const
{
    if (m_tree == nullptr)
        return ZEST_String();
    zesm_format::Number_texts numbers(m_tree == m_numbersTree ? &m_numberTexts : nullptr, zesm_lent_number_texts());
    zesm_format::Formatter formatter(left, right, crlf != 0, numbers);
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

// Parsing statement text with the statement grammar: the parser class, the
// lexical settings, ZESM_Sql::Parse of a text and of a file, and the
// conversion of a parse tree into the analysis tree.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zefl_file.h"
#include "zefl_line_limit.h"
#include "zemm_message.h"
#include "zeob_base.h"
#include "zesm_grammar_tables.h"
#include "zesm_msgids.h"
#include "zesm_number_texts.h"
#include "zesm_parser.h"
#include "zesm_sql.h"

namespace {

// Where a text first stops being what the scanner can read: a NUL byte
// (the line reader would end the line there and drop the rest unseen),
// bytes that are no UTF-8, or a line longer than the line limit. found is
// false for a sound text.
struct Bad_byte {
    bool found = false;
    bool long_line = false;
    unsigned long line = 1;
    unsigned long character = 1;  // on its line, counted in characters
    unsigned char byte = 0;
};

// Length of the UTF-8 sequence that starts at p (at most n bytes there), or
// 0 when it is no well-formed sequence (overlong forms, surrogates and code
// points above U+10FFFF included).
std::size_t Utf8_length(const unsigned char* p, std::size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return len;
}

// The bytes a sequence starting with lead claims (1 for a byte that starts
// none: Utf8_length refuses it).
std::size_t Claimed_length(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The check of a text fed in pieces, so that a file is checked without
// being held: stops at its first bad byte or at the first byte past the
// line limit (0: none). A sequence cut at the end of a piece is completed
// by the next one.
class Byte_check {
public:
    // With utf8_by_statement a byte that is no UTF-8 passes (the parser
    // refuses the statement that holds it); zero bytes and long lines do
    // not.
    explicit Byte_check(std::size_t line_limit, bool utf8_by_statement = false)
        : m_limit(line_limit), m_utf8_by_statement(utf8_by_statement)
    { }

    // Checks the next n bytes (last: nothing follows); false once the text
    // is bad.
    bool Feed(const char* text, std::size_t n, bool last)
    {
        if (!m_carry.empty()) {
            // Completes the cut sequence with the bytes it still needs.
            const std::size_t need = Claimed_length(static_cast<unsigned char>(m_carry[0])) - m_carry.size();
            const std::size_t take = std::min(n, need);
            m_carry.append(text, take);
            if (take < need && !last)
                return true;
            const std::string joined = std::move(m_carry);
            m_carry.clear();
            Scan(joined.data(), joined.size(), true);
            if (m_bad.found)
                return false;
            text += take;
            n -= take;
        }
        Scan(text, n, last);
        return !m_bad.found;
    }
    const Bad_byte& Bad() const { return m_bad; }

private:
    // Checks n bytes, keeping a sequence cut at their end unless last;
    // returns the bytes checked.
    std::size_t Scan(const char* text, std::size_t n, bool last)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        std::size_t i = 0;
        while (i < n) {
            if (!last && p[i] >= 0xC0 && i + Claimed_length(p[i]) > n) {
                m_carry.assign(text + i, n - i);
                return n;
            }
            std::size_t len = p[i] == 0 ? 0 : Utf8_length(p + i, n - i);
            if (len == 0 && p[i] != 0 && m_utf8_by_statement)
                len = 1;
            if (len == 0) {
                m_bad.found = true;
                m_bad.byte = p[i];
                return i;
            }
            if (p[i] == '\n') {
                ++m_bad.line;
                m_bad.character = 1;
                m_lineBytes = 0;
            } else {
                m_lineBytes += len;
                if (m_limit != 0 && m_lineBytes > m_limit) {
                    m_bad.found = true;
                    m_bad.long_line = true;
                    return i;
                }
                ++m_bad.character;
            }
            i += len;
        }
        return n;
    }

    std::size_t m_limit;
    bool m_utf8_by_statement;
    std::size_t m_lineBytes = 0;
    std::string m_carry;
    Bad_byte m_bad;
};

Bad_byte Find_bad_byte(const char* text, std::size_t n)
{
    Byte_check check(0);
    check.Feed(text, n, true);
    return check.Bad();
}

// Refuses a text at its bad byte: a zero byte as the line reader does
// (7197 with the line and the character, ZEEX_FileError), other bytes as a
// syntax error at the byte, written as its hexadecimal value (7064,
// ZEEX_Warning). The line names file when one is given.
[[noreturn]] void Refuse_bytes(const Bad_byte& bad, const ZEST_String* file)
{
    ZEST_String position;
    position.Set(bad.line, "%lu");
    if (file != nullptr) {
        ZEST_String in_file;
        in_file.Format(ZEUT_MSG_OF_FILE);
        position += in_file;
        position += *file;
    }
    if (bad.long_line)
        zefl_refuse_long_line(bad.line, file, zefl_line_size_limit());
    if (bad.byte == 0)
        zeex_signal_throw<ZEEX_FileError>(ZEUT_MSG_ZERO_BYTE, position, bad.character);
    char token[8];
    std::snprintf(token, sizeof token, "\\x%02X", bad.byte);
    zeex_signal_throw<ZEEX_Warning>(ZESM_MSG_SYNTAX, ZEST_String(token), position, ZEST_String("UTF-8 text"));
}

// What the parse of one text hands over: the last statement's tree and the
// source texts of its floating-point leaves (a text with more than one
// statement keeps the last tree; the others are freed).
struct Kept_tree {
    const ZEPR_Parser* parser;
    zepr_tree* tree = nullptr;
    std::vector<zepr_number_text> numbers;
    // Set for a goal that takes one statement (a request's): the text it
    // parses and whether a statement was handed over already.
    const ZEST_String* one_statement_of = nullptr;
};

// The first word of line (counted from 1) of text.
ZEST_String First_word(const ZEST_String& text, uint32_t line)
{
    std::string_view rest = text.View();
    for (uint32_t i = 1; i < line && !rest.empty(); ++i) {
        const std::size_t end = rest.find('\n');
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::size_t start = std::min(rest.find_first_not_of(" \t\r"), rest.size());
    rest = rest.substr(start);
    return ZEST_String(std::string(rest.substr(0, std::min(rest.find_first_of(" \t\r\n"), rest.size()))).c_str());
}

void Keep_tree(void* data, zepr_tree* tree)
{
    auto* kept = static_cast<Kept_tree*>(data);
    if (kept->one_statement_of != nullptr && kept->tree != nullptr && tree != nullptr) {
        // A second statement: the text is not one request, whatever the
        // statements are (its last one must never stand for it).
        ZEST_String line;
        line.Set(static_cast<unsigned long>(tree->line), "%lu");
        const ZEST_String word = First_word(*kept->one_statement_of, tree->line);
        // The parse keeps its trees: this one is released here.
        ZEPR_TreeOps::Release_tree(tree);
        zeex_signal_throw<ZEEX_Warning>(ZESM_MSG_SYNTAX, word, line, ZEST_String("the end of the text"));
    }
    if (kept->tree != nullptr && kept->tree != tree)
        ZEPR_TreeOps::Release_tree(kept->tree);
    kept->tree = tree;
    kept->numbers = kept->parser->Number_texts();
}

// The number texts a file parse lends to the formatters of its thread.
thread_local const std::vector<zepr_number_text>* t_lent_numbers = nullptr;

// The buffer parser of this thread, reused parse after parse (its text,
// goal and settings are set again each time). A parse that starts while
// the thread's parser is busy (a callback parsing again) gets its own.
class Thread_parser {
public:
    Thread_parser()
    {
        thread_local std::unique_ptr<ZESM_SqlParser> parser;
        thread_local bool busy = false;
        if (busy) {
            m_own = std::make_unique<ZESM_SqlParser>(ZEPR_SRC_BUFFER);
            m_parser = m_own.get();
            return;
        }
        thread_local std::optional<std::string> goal;
        if (!parser)
            parser = std::make_unique<ZESM_SqlParser>(ZEPR_SRC_BUFFER);
        m_parser = parser.get();
        m_goal = &goal;
        m_busy = &busy;
        busy = true;
    }
    ~Thread_parser()
    {
        if (m_busy != nullptr)
            *m_busy = false;
    }
    Thread_parser(const Thread_parser&) = delete;
    Thread_parser& operator=(const Thread_parser&) = delete;
    ZESM_SqlParser& operator*() const { return *m_parser; }
    // Sets the start symbol. The parser finds it by comparing the name with
    // every symbol of the grammar: the thread's parser, which keeps its
    // goal from parse to parse, looks it up only when it changes.
    void Goal(const ZEST_String& goal)
    {
        if (m_goal != nullptr && *m_goal == goal.View())
            return;
        m_parser->Goal(goal);
        if (m_goal != nullptr)
            *m_goal = goal.View();
    }

private:
    std::unique_ptr<ZESM_SqlParser> m_own;
    ZESM_SqlParser* m_parser = nullptr;
    std::optional<std::string>* m_goal = nullptr;
    bool* m_busy = nullptr;
};

// What the statement callback of a file parse needs: the caller's callback
// and data, and the statement whose Tree must not keep a tree the parser
// frees.
struct File_parse {
    zesm_callback_t callback;
    void* data;
    zepr_tree** tree;
    const ZEPR_Parser* parser;
};

// A line that begins with EXIT ends a workload definition's input (its
// EXIT statement); in statements it is a block's EXIT statement, which the
// line reader must hand over like any other line.
void Exit_lines(ZEPR_Parser& parser, const ZEST_String& goal)
{
    ZEFL_IO_Channel* channel = parser.Channel();
    if (channel == nullptr)
        return;
    if (goal.View() == "kwf_goal")
        channel->Set_exit();
    else
        channel->Set_noexit();
}

// A definition file's names are the objects' names: one that went on on
// the next line would be read without its line break, as another name, so
// the file is refused there (the writers leave such a statement out). The
// request texts of a workload definition are not names of the file's own.
void Name_lines(ZEPR_Parser& parser, const ZEST_String& goal)
{
    if (goal.View() == "goal")
        parser.Set_one_line_names();
}

void File_statement(void* data, zepr_tree* tree)
{
    auto* parse = static_cast<File_parse*>(data);
    // A formatter called from the callback writes the statement's long
    // literals as the file has them.
    const ZESM_LendNumberTexts lent(&parse->parser->Number_texts());
    if (parse->callback != nullptr)
        parse->callback(parse->data, tree);
    else
        zesm_store_tree(static_cast<void**>(parse->data), tree);
    if (*parse->tree == tree)
        *parse->tree = nullptr;  // the parser frees it now
}

}  // namespace

ZESM_SqlParser::ZESM_SqlParser(zepr_src_enum source) : ZEPR_Parser(source)
{
    Grammar(zesm_grammar_tables);
}

const std::vector<zepr_number_text>* zesm_lent_number_texts()
{
    return t_lent_numbers;
}

ZESM_LendNumberTexts::ZESM_LendNumberTexts(const std::vector<zepr_number_text>* texts) : m_before(t_lent_numbers)
{
    t_lent_numbers = texts;
}

ZESM_LendNumberTexts::~ZESM_LendNumberTexts()
{
    t_lent_numbers = m_before;
}

void zesm_store_tree(void** data, zepr_tree* tree)
{
    if (data != nullptr)
        *reinterpret_cast<zepr_tree**>(data) = tree;
}

void ZESM_Sql::Setup_grammar(ZEPR_Parser& parser)
{
    parser.Default_file(ZEST_String(".sql"));
    parser.Prompt(ZEST_String("sql> "));
    parser.Continuation_prompt(ZEST_String("sql> "));
    parser.Start_comment(ZEST_String("/*"));
    parser.End_comment(ZEST_String("*/"));
    parser.Start_comment2(ZEST_String("--"));
    parser.End_comment2(ZEST_String(""));
    parser.Set_upcase_data();
    parser.Set_quoted_idents();
    parser.Set_hints();
    parser.Set_number_texts();
    parser.Set_string_line_breaks();
    parser.Terminators(ZEST_String("(),[]{}\\`;?@."));
    parser.Operators(ZEST_String("!%&*+-/<=>~^|:"));
}

ZEST_String ZESM_Sql::Parse_input(const ZEST_String& text)
{
    ZEST_String input(text);
    input.TrimTrailing();
    if (input.IsNotEmpty() && input.View().back() != ';')
        input += ';';
    return input;
}

void ZESM_Sql::Parse(const ZEST_String& goal)
{
    m_statement.TrimTrailing();
    Release_own_tree();
    if (Length() == 0)
        return;
    const Bad_byte bad = Find_bad_byte(m_statement.Text(), m_statement.DataSize());
    if (bad.found)
        Refuse_bytes(bad, nullptr);

    const ZEST_String text = Parse_input(m_statement);

    Thread_parser thread_parser;
    ZESM_SqlParser& parser = *thread_parser;
    Setup_grammar(parser);
    parser.Set_noremarks();
    parser.Set_norelease_tree();
    parser.Set_nosingle_line();
    parser.Input_buffer(text);
    Exit_lines(parser, goal);
    thread_parser.Goal(goal);
    Kept_tree kept{&parser, nullptr, {}};
    if (goal.View() == "kwf_req_goal")
        kept.one_statement_of = &text;
    parser.Interp_cb(Keep_tree);
    parser.Data(&kept);
    try {
        parser.Parse();
    } catch (...) {
        ZEPR_TreeOps::Release_tree(kept.tree);
        throw;
    }
    // The tree comes from this parse and nobody else holds it: the statement
    // owns it, also when it was made over a caller's tree before.
    m_tree = kept.tree;
    m_ownsTree = true;
    m_numberTexts = std::move(kept.numbers);
    m_numbersTree = m_tree;
}

namespace {

// The file parse running on this thread, for File_line.
thread_local const ZEPR_Parser* t_file_parser = nullptr;

}  // namespace

long ZESM_Sql::File_line()
{
    return t_file_parser != nullptr ? t_file_parser->Line_no() : 0;
}

void ZESM_Sql::Parse(const ZEST_String& goal, const ZEST_String& file)
{
    ZESM_SqlParser parser(ZEPR_SRC_FILE);
    ZEST_String full;
    zefl_construct_filename(full, file, ZEST_String(".sql"), 0);
    Release_own_tree();
    m_ownsTree = false;

    // The whole file is checked before any statement is handed over, so a
    // file with a NUL byte, bytes that are no UTF-8 (unless an error
    // callback takes the statements that hold them) or a line over the line
    // limit changes nothing; it is checked as it is read, never held.
    // Opened as an input file: never a FIFO or a device, which would hang.
    {
        FILE* in = zefl_open_input(full);
        // With an error callback, a byte that is no UTF-8 costs only the
        // statement that holds it.
        Byte_check check(static_cast<std::size_t>(zefl_line_size_limit()), m_errorCallback != nullptr);
        char buffer[8192];
        bool sound = true;
        for (std::size_t n; sound && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            sound = check.Feed(buffer, n, false);
        std::fclose(in);
        if (sound)
            check.Feed(buffer, 0, true);
        if (check.Bad().found)
            Refuse_bytes(check.Bad(), &full);
    }

    Setup_grammar(parser);
    parser.Set_remarks();
    parser.Input_file(full);
    Exit_lines(parser, goal);
    Name_lines(parser, goal);
    parser.Goal(goal);
    File_parse parse{m_callback, m_data, &m_tree, &parser};
    parser.Interp_cb(File_statement);
    parser.Error_cb(m_errorCallback);
    // A statement that fails goes on to its ";" as the scanner reads it: the
    // lines of a literal it opened are never read as statements.
    if (m_errorCallback != nullptr) {
        parser.Set_resume_at(';');
        parser.Set_utf8_by_statement();
    }
    parser.Data(&parse);
    struct Running {
        const ZEPR_Parser* before;
        explicit Running(const ZEPR_Parser* now) : before(t_file_parser) { t_file_parser = now; }
        ~Running() { t_file_parser = before; }
    } running(&parser);
    parser.Parse();
}

namespace {

// The analysis record of one parse-tree node, its children not yet made.
zesm_node_s* New_node(const zepr_tree* tree)
{
    const unsigned children = tree->IsLeaf() ? 0 : tree->count;
    const std::size_t bytes = offsetof(zesm_node_s, child) + sizeof(zesm_node_s*) * (children + 1);
    auto* node = static_cast<zesm_node_s*>(::operator new(bytes));
    std::memset(static_cast<void*>(node), 0, bytes);
    node->number = tree->tag;
    node->opcode = tree->opcode;
    node->count = static_cast<int32_t>(children);
    node->expression = tree->expression;
    node->tree = const_cast<zepr_tree*>(tree);
    // Opcode 14 is a table name (table_name shares it with the database link
    // of a column); 21 a column reference.
    if (tree->opcode == ZESM_OP_TABLE_NAME)
        node->context = tree->tag;
    else if (tree->opcode == ZESM_OP_COLUMN_REFERENCE)
        node->context = static_cast<int32_t>(tree->reference);
    return node;
}

// The type and parent of the ZE_OBJECT row of id.
void Read_row(long id, int32_t* type, int32_t* parent)
{
    ZEOB_Base object;
    object.Id(id);
    object.SelectById();
    *type = static_cast<int32_t>(object.Type());
    *parent = static_cast<int32_t>(object.Parent());
}

// A leaf's reference: the object it names.
void Resolve_leaf(zesm_node_s* node, zesm_object_reader reader)
{
    node->object_id = static_cast<int32_t>(node->tree->reference);
    if (node->object_id == 0)
        return;
    const long id = node->object_id < 0 ? -static_cast<long>(node->object_id) : node->object_id;
    int32_t parent = 0;
    reader(id, &node->type, &parent);
    if (node->type == ZE_K_OBJ_TABLE) {
        node->table = node->object_id;
    } else if (node->type == ZE_K_OBJ_COLUMN) {
        node->table = parent;
        node->column = static_cast<int32_t>(id);
    }
}

}  // namespace

void zesm_build_node_tree(zesm_node_s** out, zepr_tree* tree, zesm_object_reader reader)
{
    if (reader == nullptr)
        reader = Read_row;
    // Without recursion: a chain of ANDs or ORs nests a node per term. Each
    // record is stored in its parent's slot before its children are made,
    // so a failure frees whatever was made from the root.
    if (tree == nullptr)
        return;
    struct Frame {
        zesm_node_s* node;
        int32_t next;
    };
    zesm_node_s* root = New_node(tree);
    try {
        if (tree->IsLeaf())
            Resolve_leaf(root, reader);
        std::vector<Frame> stack{{root, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.node->count) {
                stack.pop_back();
                continue;
            }
            const zepr_tree* from = f.node->tree->Child(static_cast<unsigned>(f.next));
            zesm_node_s* child = New_node(from);
            f.node->child[f.next++] = child;
            if (from->IsLeaf())
                Resolve_leaf(child, reader);
            else
                stack.push_back({child, 0});
        }
    } catch (...) {
        zesm_free_node_tree(root);
        throw;
    }
    *out = root;
}

void zesm_free_node_tree(zesm_node_s* node)
{
    std::vector<zesm_node_s*> stack;
    if (node != nullptr)
        stack.push_back(node);
    while (!stack.empty()) {
        zesm_node_s* n = stack.back();
        stack.pop_back();
        for (int32_t i = 0; i < n->count && n->child[i] != nullptr; ++i)
            stack.push_back(n->child[i]);
        ::operator delete(static_cast<void*>(n));
    }
}

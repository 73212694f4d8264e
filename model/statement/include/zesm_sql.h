// ZESM_Sql, one SQL statement of the statement model: its text, its parse
// tree and its stored form in the repository (ZE_SQL, the rest of a long
// text in ZE_SQL_SEG, the analysis rows in the eight ZE_SQL_* analysis
// tables). A statement is stored once per tuning session and text; storing
// the same text again only adds a reference, and deleting drops one, so
// requests, session statements and schema objects share stored statements.
// Also the statement model's exception ZESM_Error and its two not-found
// signals.
//
// The semantic analysis (Validate) and the analysis rows (Analyze) are
// members of the statement but live in model/workload (zesm_validate.cpp,
// zesm_walk.cpp, zesm_records.cpp), the folder that may look names up in the
// schema: nothing in this folder or below it calls them.
#pragma once

#include <cstdint>
#include <vector>

#include "zeex_exception.h"
#include "zeli_list.h"
#include "zeob_types.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEPR_Parser;
class ZESM_Column;
struct ZESM_AnalysisAccess;
struct zesm_node_s;
struct zesm_validation;
struct zesm_walk;
struct zesm_expression_t;
struct zesm_context_t;
struct zesm_select_s;
struct zesm_update_t;
struct zesm_where_t;
struct zesm_group_by_t;
struct zesm_order_by_t;
struct zesm_hint_t;

// The exception of the statement model; handlers of ZEEX_Warning and
// ZEEX_Exception catch it. Its status is a message id, 7031 when made
// without one.
class ZESM_Error : public ZEEX_Warning {
public:
    explicit ZESM_Error(long status = 7031) : ZEEX_Warning(status) { }
};

// Signals message 7073 with the two names (an owner and an object, or a
// table and a column, or the missing object's path and the path of what
// names it) and throws ZESM_Error with that status.
[[noreturn]] void zesm_log_sql_not_found(const ZEST_String& name1, const ZEST_String& name2);
// Signals message 7053 with one argument (what is missing) and throws
// ZEEX_Error with that status.
[[noreturn]] void zesm_signal_not_found(const ZEST_String& what);

// The statement callback of a file parse: its data pointer and the tree of
// one statement.
using zesm_callback_t = void (*)(void* data, zepr_tree* tree);
// The error callback of a file parse (the parser engine's): the status of a
// failed statement and the current line; answers the status to go on with.
using zesm_error_callback_t = long (*)(long status, const ZEST_String& line);

// The default statement callback: stores tree through data (a zepr_tree**;
// nothing when data is null).
void zesm_store_tree(void** data, zepr_tree* tree);

class ZESM_Sql {
public:
    // An empty statement: values 0, Type -999, texts empty, no tree (the
    // statement owns the trees it parses later).
    ZESM_Sql();
    // A statement over the caller's tree, which it never frees.
    explicit ZESM_Sql(zepr_tree* tree);
    // Frees Tree when the statement owns it.
    ~ZESM_Sql();
    ZESM_Sql(const ZESM_Sql&) = delete;
    ZESM_Sql& operator=(const ZESM_Sql&) = delete;

    // The text used as the library cache address where a statement's address
    // is not known: sixteen "E".
    static const char* Default_cache();

    // Accessors: a getter and a setter of the same name; setters return the
    // value they set; Addr... give the value object, for binding.
    long Id() const { return m_id.Int(); }
    // As Statement(""), then sets Id.
    long Id(long id);
    const ZEST_String& Cache_address() const { return m_cacheAddress; }
    const ZEST_String& Cache_address(const ZEST_String& text) { return m_cacheAddress.Copy(text); }
    uint32_t Sql_hash_id() const { return static_cast<uint32_t>(m_sqlHashId.Int()); }
    uint32_t Sql_hash_id(uint32_t hash);
    uint32_t Original_hash_id() const { return static_cast<uint32_t>(m_originalHashId.Int()); }
    uint32_t Original_hash_id(uint32_t hash);
    long Parsed() const { return m_parsed.Int(); }
    long Parsed(long value);
    long Length() const { return m_length.Int(); }
    long Length(long value);
    long Ref_count() const { return m_refCount.Int(); }
    long Ref_count(long value);
    const ZEST_String& Statement() const { return m_statement; }
    // Sets the text and Length (its characters), then frees Tree when the
    // statement owns it; Tree becomes null.
    const ZEST_String& Statement(const ZEST_String& text);
    long Tune() const { return m_tune.Int(); }
    long Tune(long id);
    ze_type_t Type() const { return m_type; }
    ze_type_t Type(ze_type_t type) { return m_type = type; }
    long Parent() const { return m_parent; }
    long Parent(long id) { return m_parent = id; }
    long Table() const { return m_table; }
    long Table(long id) { return m_table = id; }
    const ZEST_String& Table_name() const { return m_tableName; }
    const ZEST_String& Table_name(const ZEST_String& name) { return m_tableName.Copy(name); }
    // The statement's path (the qualified name of its holder) for the
    // analysis messages; First_name is the same field.
    const ZEST_String& Owner_name() const { return m_ownerName; }
    const ZEST_String& Owner_name(const ZEST_String& name) { return m_ownerName.Copy(name); }
    const ZEST_String& First_name() const { return m_ownerName; }
    const ZEST_String& First_name(const ZEST_String& name) { return m_ownerName.Copy(name); }
    long View_count() const { return m_viewCount; }
    long View_count(long count) { return m_viewCount = count; }
    ZELI_List& View_columns_list() { return m_viewColumns; }
    ZELI_List* View_list() const { return m_viewList; }
    ZELI_List* View_list(ZELI_List* list) { return m_viewList = list; }

    ZEVA_Int* AddrId() { return &m_id; }
    ZEVA_Int* AddrLength() { return &m_length; }
    ZEVA_Int* AddrParsed() { return &m_parsed; }
    ZEVA_Int* AddrRef_count() { return &m_refCount; }
    ZEVA_Int* AddrSql_hash_id() { return &m_sqlHashId; }
    ZEVA_Int* AddrOriginal_hash_id() { return &m_originalHashId; }
    ZEVA_Int* AddrTune() { return &m_tune; }
    ZEST_String* AddrCache_address() { return &m_cacheAddress; }
    ZEST_String* AddrStatement() { return &m_statement; }

    // The parse tree (null when none) and the address of the tree field.
    zepr_tree* Tree() const { return m_tree; }
    zepr_tree** TreePtr() { return &m_tree; }
    // Frees the current tree when the statement owns it, then keeps tree
    // (the ownership flag is not changed).
    zepr_tree* Tree(zepr_tree* tree);
    // The statement callback of a file parse and its data pointer.
    void Callback(zesm_callback_t callback) { m_callback = callback; }
    zesm_callback_t Callback() const { return m_callback; }
    void Data(void* data) { m_data = data; }
    void* Data() const { return m_data; }
    // The error callback of a file parse: it receives the status of a
    // statement that failed (its syntax, or what the statement callback
    // threw) and answers ZEEX_SUCCESS to go on with the next statement.
    // None (the default): the first failure ends the parse.
    void Error_callback(zesm_error_callback_t callback) { m_errorCallback = callback; }

    // ---- Parsing (zesm_parse.cpp).
    // Applies the lexical settings of the statement grammar to a parser
    // loaded with it: default file ".sql", prompt "sql> ", comments "/*" "*/"
    // and "--", words upper-cased, double-quoted names, optimizer hints, the
    // separators "(),[]{}\\`;?@." and the operator characters
    // "!%&*+-/<=>~^|:".
    static void Setup_grammar(ZEPR_Parser& parser);
    // Parses Statement (trailing blanks removed) from the start symbol named
    // goal and leaves its tree in Tree, owned by the statement. The old tree
    // is freed first when owned. Length 0: nothing is parsed, Tree null. A
    // ";" is appended when the text does not end in one. A syntax error or
    // bytes that are not UTF-8 (7064), a list of more than 65,535 items
    // (7196), a tree deeper than the parser's bound (7063): the message is
    // signalled, ZEEX_Warning with its status thrown, Tree null.
    void Parse(const ZEST_String& goal);
    // Parses every statement of file (".sql" added when it has no
    // extension; a missing file: 7029, ZEEX_FileError) from goal and hands
    // each tree to Callback (or zesm_store_tree) with Data. The parser frees
    // each tree when the callback returns: a callback that keeps one copies
    // it (ZEPR_TreeOps::Copy_tree). Tree is null before and after, unless the
    // callback copied a tree into it; the statement does not own that copy.
    // The file is checked first: a zero byte (7197, ZEEX_FileError) or bytes
    // that are no UTF-8 (7064) hand nothing over; with an error callback a
    // byte that is no UTF-8 fails only the statement that holds it (7064
    // at that byte, to the callback), or alone on a line of no statement. A syntax error ends the
    // parse as Parse(goal) does, after the trees of the statements before it
    // were handed over, unless the error callback answers ZEEX_SUCCESS:
    // then the rest of the failed statement is skipped up to its ";" as the
    // scanner reads it (outside literals, quoted names and comments) and
    // the parse goes on after it.
    // From "goal" (a definition file) a quoted name that does not end on
    // its line ends the parse there: 7199 with the line, ZEEX_FileError.
    void Parse(const ZEST_String& goal, const ZEST_String& file);
    // While Parse(goal, file) runs on this thread (its callbacks, the
    // error callback among them): the number of the line it has read last;
    // 0 otherwise.
    static long File_line();

    // ---- Formatting (zesm_format.cpp).
    // Rebuilds Statement from Tree as laid-out SQL text: new lines start at
    // column left, text that would pass column right (0: no limit) wraps,
    // lines end in "\r\n" when crlf is non-zero, else "\n". No tree: Statement
    // empty. A floating-point literal of the tree Parse made (or of the
    // statement a file parse is handing to its callback) whose usual form
    // would change its digits is written as it was written.
    void Format(long left, long right, long crlf);
    // Formats the caller's tree with margins 0 and 76 and "\n" (the tree is
    // neither kept nor freed).
    void Format(zepr_tree* tree);
    // The text Format(left, right, crlf) would make of Tree; Statement stays.
    ZEST_String Laid_out(long left, long right, long crlf) const;
    // Keeps Laid_out(left, right, 0) of the tree Parse made from the current
    // text, so that Insert stores it (ZE_SQL_LAYOUT) with the new statement
    // row it makes, when the stored text parses to that same tree (a text
    // whose trailing ";" Insert removes may not). No tree, or a text the
    // layout would change beyond its blanks (zesm_layout_keeps_text):
    // nothing is kept.
    // The kept text goes with the next Statement or Id; a statement already
    // stored gains a reference and keeps its layout or its lack of one, so
    // a reader of the layout lays a statement out itself where none is.
    void Keep_layout(long left, long right);

    // Sql_hash_id = the hash of Statement's bytes: h starts at 0; for each
    // byte h = rotl(h, 5) ^ (the byte as a signed char widened to 32 bits).
    // "abc" gives 100387; the one byte 0xE9 gives 4294967273.
    void Compute_hash();

    // Stores the statement in its own read-write transaction: a trailing
    // ";" is removed from Statement; Original_hash_id takes the Sql_hash_id
    // the caller set, then Compute_hash. A stored statement of the same
    // session (Tune) with the same hash and the same whole text gains a
    // reference and Id becomes its id; otherwise (another text with the same
    // hash included) a new ZE_SQL row: Length the characters, Ref_count 1,
    // Id from ZE_SQL_ID_SEQUENCE (no control row to draw it: 7041, nothing
    // stored), the first 2,000 characters in ZE_STATEMENT and the rest in
    // ZE_SQL_SEG pieces of 2,000 characters.
    void Insert();
    // (Insert, continued) With a kept layout (Keep_layout) a new row also
    // gets its laid-out text: the first 2,000 characters in the ZE_SQL_LAYOUT
    // row of segment 0 with the whole length, the rest in segments 1, 2, ...
    // of 2,000 characters.
    // Loads statement Id (read-only): Ref_count, Length, Parsed, the whole
    // text (its pieces joined; Length then counts them), Cache_address,
    // Original_hash_id. Tree and Sql_hash_id are not touched. No row:
    // message 7053 with the text of 7776, ZEEX_Error 7053.
    void Select();
    // Drops one reference to statement Id: no row: nothing; a count above 1
    // goes down by one; the last reference deletes the ZE_SQL row, its
    // ZE_SQL_SEG and ZE_SQL_LAYOUT rows and its analysis rows.
    void Delete();
    // Reads ZE_PARSED of statement Id into Parsed; no row: as Select.
    void Select_parsed();
    // Writes Parsed to statement Id.
    void Update_parsed();

    // ---- Semantic analysis and analysis rows (model/workload).
    // Resolves the tables, views, columns, parameters, pseudo-columns and
    // stored functions of Tree against the schemas of the databases of the
    // tuning session Tune (read-only) and annotates the tree: every node's
    // preorder number and statement part, the ids of the named objects, the
    // table occurrence of each column reference, column references
    // re-marked (ZESM_OP_COLUMN_REFERENCE, _VIEW_COLUMN, _NOT_A_COLUMN,
    // _FUNCTION_NAME). View_list (when set) receives every view read once;
    // a view query (Type 407) fills View_columns_list. A missing table or
    // column, or one table twice in a statement part (7073, naming the
    // object's and the statement's paths from Type and Owner_name), a name
    // over its limit (7087), more than 65,535 nodes (7063): ZESM_Error with
    // the status, Validated stays 0. No tree: nothing.
    void Validate();
    // 1 after a successful Validate of the current tree.
    long Validated() const { return m_validated; }
    // Rebuilds the analysis rows of stored statement Id in one read-write
    // transaction: parses Statement from "goal" when there is no tree (a
    // text that does not parse leaves with the parser's warning before any
    // row is deleted), deletes the old rows, validates unless validated,
    // walks the analysis tree and stores the rows. An occurrence stack or
    // negation scope past 1,023 entries: 7063, ZESM_Error. A predicate table
    // past 1,023 entries: 7164, ZESM_Error, the statement's rows deleted.
    // On a failure the transaction rolls back.
    void Analyze();

private:
    friend struct ZESM_AnalysisAccess;
    // The semantic analysis's steps (zesm_validate.cpp), over the state of
    // the running Validate.
    void Interpret(zepr_tree* node);
    void Get_table_name(zepr_tree* node);
    void Lookup_table();
    void Lookup_column(ZESM_Column* column, long mode);
    void Validate_list(long mark);
    void Load_default_table();
    long Degree(zepr_tree* node);
    // The walk of the analysis tree (zesm_walk.cpp), over the state of the
    // running Analyze, and the rows it stores (zesm_records.cpp).
    void Interpret(zesm_node_s* node);
    void Insert_expression(zesm_expression_t& record);
    void Insert_context(zesm_context_t& record);
    void Insert_select_column(zesm_select_s& record);
    void Insert_update_column(zesm_update_t& record);
    void Insert_where_column(zesm_where_t& record);
    void Insert_group_by_column(zesm_group_by_t& record);
    void Insert_order_by_column(zesm_order_by_t& record);
    void Insert_hint(zesm_hint_t& record);

    // Deletes the statement's analysis rows from the eight analysis tables.
    void Delete_all_parsed();
    // "DELETE FROM <table> WHERE ZE_SQL_ID = :1" with Id, no error when no
    // row matches.
    void Delete_parsed(const char* table);
    void Release_own_tree();
    // The text Parse hands the parser for text: trailing white space
    // removed, ";" appended when it does not end in one (empty stays empty).
    static ZEST_String Parse_input(const ZEST_String& text);

    zesm_callback_t m_callback = nullptr;
    void* m_data = nullptr;
    zesm_error_callback_t m_errorCallback = nullptr;
    ZEVA_Int m_id{0};
    ZEST_String m_cacheAddress;
    ZEVA_Int m_sqlHashId{0};
    ZEVA_Int m_originalHashId{0};
    ZEVA_Int m_parsed{0};
    ZEVA_Int m_length{0};
    ZEVA_Int m_refCount{0};
    ZEST_String m_statement;
    // Keep_layout's text and the parser input it was laid out from; empty:
    // none kept.
    ZEST_String m_layout;
    ZEST_String m_layoutInput;
    zepr_tree* m_tree = nullptr;
    bool m_ownsTree = true;
    // The source texts of the floating-point leaves of the tree Parse made
    // (m_numbersTree); they are not used for any other tree.
    std::vector<zepr_number_text> m_numberTexts;
    const zepr_tree* m_numbersTree = nullptr;
    ZELI_List m_viewColumns;
    ZEST_String m_ownerName;
    long m_parent = 0;
    long m_table = 0;
    ZEST_String m_tableName;
    long m_viewCount = 0;
    ZEVA_Int m_tune{0};
    ze_type_t m_type = -999;
    ZELI_List* m_viewList = nullptr;
    // Set by Validate, cleared whenever the tree is replaced.
    long m_validated = 0;
    // The states of the running Validate and Analyze, owned by them.
    zesm_validation* m_validation = nullptr;
    zesm_walk* m_walk = nullptr;
};

// The working records of the semantic analysis (ZESM_Sql::Validate): one
// table reference, one column reference and one bind parameter of the
// statement being analysed. Each is an element so that lists can hold
// copies of it.
#pragma once

#include "zeel_element.h"
#include "zeob_types.h"
#include "zepr_tree.h"
#include "zest_string.h"

// One table reference of the statement.
class ZESM_Table : public ZEEL_Element {
public:
    ZESM_Table() = default;
    ZESM_Table(const ZESM_Table&) = default;
    ZESM_Table& operator=(const ZESM_Table&) = default;
    ZEEL_Element* Clone() const override { return new ZESM_Table(*this); }

    // Valid 0, texts empty, ids, nodes and expression 0, Type -999.
    void Clear() { *this = ZESM_Table(); }

    // 1 while the reference holds a name still to be looked up.
    long Valid() const { return m_valid; }
    long Valid(long v) { return m_valid = v; }
    // The table's repository id; negated for a view when the statement
    // lists the views it reads; 0 before the lookup.
    long Id() const { return m_id; }
    long Id(long v) { return m_id = v; }
    // The expression number (statement part) of the reference.
    long Expression() const { return m_expression; }
    long Expression(long v) { return m_expression = v; }
    long System() const { return m_system; }
    long System(long v) { return m_system = v; }
    ze_type_t Type() const { return m_type; }
    ze_type_t Type(ze_type_t v) { return m_type = v; }
    // The leaf holding the table's own name.
    zepr_tree* Node() const { return m_node; }
    zepr_tree* Node(zepr_tree* v) { return m_node = v; }
    // The table-name node of the reference.
    zepr_tree* Context_node() const { return m_contextNode; }
    zepr_tree* Context_node(zepr_tree* v) { return m_contextNode = v; }
    void* Data() const { return m_data; }
    void* Data(void* v) { return m_data = v; }
    // The name as written, the owner as written (empty when the name is not
    // qualified), the alias ("%1", "%2" ... when the statement gives none).
    const ZEST_String& Name() const { return m_name; }
    const ZEST_String& Name(const ZEST_String& v) { return m_name.Copy(v); }
    const ZEST_String& Auth() const { return m_auth; }
    const ZEST_String& Auth(const ZEST_String& v) { return m_auth.Copy(v); }
    const ZEST_String& Context() const { return m_context; }
    const ZEST_String& Context(const ZEST_String& v) { return m_context.Copy(v); }
    ZEST_String& Name() { return m_name; }
    ZEST_String& Auth() { return m_auth; }
    ZEST_String& Context() { return m_context; }

private:
    long m_valid = 0;
    ZEST_String m_name;
    ZEST_String m_auth;
    ZEST_String m_context;
    long m_id = 0;
    zepr_tree* m_node = nullptr;
    long m_expression = 0;
    zepr_tree* m_contextNode = nullptr;
    void* m_data = nullptr;
    ze_type_t m_type = -999;
    long m_system = 0;
};

// One column reference of the statement.
class ZESM_Column : public ZEEL_Element {
public:
    ZESM_Column() = default;
    ZESM_Column(const ZESM_Column&) = default;
    ZESM_Column& operator=(const ZESM_Column&) = default;
    ZEEL_Element* Clone() const override { return new ZESM_Column(*this); }

    // Texts empty, the rest 0.
    void Clear() { *this = ZESM_Column(); }

    // The column's repository id; -1 for ROWID; 0 while unresolved.
    long Id() const { return m_id; }
    long Id(long v) { return m_id = v; }
    long Expression() const { return m_expression; }
    long Expression(long v) { return m_expression = v; }
    // The column-reference node and the child that gave Name.
    zepr_tree* Node() const { return m_node; }
    zepr_tree* Node(zepr_tree* v) { return m_node = v; }
    zepr_tree* Child() const { return m_child; }
    zepr_tree* Child(zepr_tree* v) { return m_child = v; }
    // For an item of a view's top-level select list: the view column
    // (ZECN_Column) it delivers; else null.
    void* View() const { return m_view; }
    void* View(void* v) { return m_view = v; }
    // The column's name, and the qualifier written just before it.
    const ZEST_String& Name() const { return m_name; }
    const ZEST_String& Name(const ZEST_String& v) { return m_name.Copy(v); }
    const ZEST_String& Context() const { return m_context; }
    const ZEST_String& Context(const ZEST_String& v) { return m_context.Copy(v); }
    ZEST_String& Name() { return m_name; }
    ZEST_String& Context() { return m_context; }

private:
    ZEST_String m_name;
    ZEST_String m_context;
    long m_id = 0;
    zepr_tree* m_node = nullptr;
    long m_expression = 0;
    zepr_tree* m_child = nullptr;
    void* m_view = nullptr;
};

// One bind parameter of a GX/SQL statement.
class ZESM_Param : public ZEEL_Element {
public:
    ZESM_Param() = default;
    ZESM_Param(const ZESM_Param&) = default;
    ZESM_Param& operator=(const ZESM_Param&) = default;
    ZEEL_Element* Clone() const override { return new ZESM_Param(*this); }

    // Name empty, Record 0.
    void Clear() { *this = ZESM_Param(); }

    const ZEST_String& Name() const { return m_name; }
    const ZEST_String& Name(const ZEST_String& v) { return m_name.Copy(v); }
    long Record() const { return m_record; }
    long Record(long v) { return m_record = v; }

private:
    ZEST_String m_name;
    long m_record = 0;
};

// Numbers the nodes of tree in preorder from 1 into their tag words
// (leaves and interior nodes alike); returns the count. Without recursion.
// The tag word has 16 bits: the caller checks the count first
// (zesm_count_nodes).
long zesm_number_nodes(zepr_tree* tree);
// The number of nodes of tree (null: 0), without recursion.
long zesm_count_nodes(const zepr_tree* tree);
// The code of the character at p (UTF-8): its code point; the byte itself
// for a byte that begins no character.
long zesm_char_code(const char* p);

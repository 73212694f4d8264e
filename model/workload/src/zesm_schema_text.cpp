// A statement text as one schema runs it (zesm_text_in_schema): the shared
// SQL area and the trace record which schema ran a text, the text itself
// does not. Its unqualified table names are written so that the analysis,
// which reads the stored text alone, reads each of them as that schema
// does, and so that the text still runs on the target.
#include <string>
#include <vector>

#include "zemm_message.h"
#include "zeob_types.h"
#include "zepr_tree.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup.h"
#include "zesm_lookup_cache.h"
#include "zesm_names.h"
#include "zesm_sql.h"

namespace {

// The name of the schema of id in the database; empty when none.
std::string Schema_name(long database, long id)
{
    for (const zesm_lookup::Schema& s : zesm_lookup::Schemas(database))
        if (s.id == id)
            return s.name;
    return std::string();
}

// The table name node as owner.name: a new node of two leaves in place of
// the old one, the old name leaf kept (renamed when name differs).
void Qualify(zepr_tree*& node, const std::string& owner, const std::string& name)
{
    zepr_tree* leaf = node->Child(0);
    if (leaf->string_value->View() != name)
        leaf->string_value->Copy(ZEST_String(std::string_view(name)));
    zepr_tree* qualified = nullptr;
    ZEPR_TreeOps::Build_node(&qualified, 2);
    qualified->opcode = node->opcode;
    qualified->line = node->line;
    qualified->source_hash = node->source_hash;
    ZEPR_TreeOps::Build_leaf(&qualified->Child(0), ZEPR_LEAF_STRING);
    qualified->Child(0)->string_value->Copy(ZEST_String(std::string_view(owner)));
    qualified->Child(1) = leaf;
    node->count = 0;  // the name moved to the new node
    ZEPR_TreeOps::Release_tree(node);
    node = qualified;
}

// A table name of one unqualified name, read as the schema reads it. A
// table or view the schema owns gets the schema as owner. A name the schema
// reaches through a synonym (its own or a PUBLIC one) stays as written when
// every schema reaches the same object by it, as the analysis then reads
// it; otherwise it gets the owner and name of the object the synonym leads
// to, a name the target has (never the schema with the synonym's name,
// which the target refuses). A name the schema does not reach stays. True
// when the node changed.
bool Qualify_name(zepr_tree*& node, long session, const ZEST_String& schema)
{
    zepr_tree* leaf = node->Child(0);
    if (node->count != 1 || !leaf->IsLeaf() || leaf->count != ZEPR_LEAF_STRING)
        return false;
    ZEST_String table(*leaf->string_value);
    zesm_edit(table);
    for (const long database : zesm_lookup::Databases(session)) {
        const long owner = zesm_lookup::Schema_id(database, schema);
        if (owner == 0)
            continue;
        if (zesm_lookup::Own_table(owner, table) != 0) {
            Qualify(node, std::string(schema.View()), std::string(table.View()));
            return true;
        }
        const long reached = zesm_lookup::Table(database, owner, table);
        if (reached == 0)
            continue;
        if (zesm_lookup::Reached_tables(database, table).size() == 1)
            return false;
        int32_t type = 0;
        int32_t parent = 0;
        zesm_lookup::Object(reached, &type, &parent);
        Qualify(node, Schema_name(database, parent), zesm_lookup::Facts(database, reached).name);
        return true;
    }
    return false;
}

// Reads the unqualified table names of a parsed statement as the schema
// does (Qualify_name); a name read through a database link is another
// database's and stays. True when a name changed.
bool Qualify_tree(zepr_tree* root, long session, const ZEST_String& schema)
{
    bool changed = false;
    std::vector<zepr_tree*> pending{root};
    while (!pending.empty()) {
        zepr_tree* node = pending.back();
        pending.pop_back();
        if (node == nullptr || node->IsLeaf())
            continue;
        for (unsigned i = 0; i < node->count; ++i) {
            zepr_tree*& child = node->Child(i);
            if (child->opcode == ZESM_OP_TABLE_NAME)
                changed = Qualify_name(child, session, schema) || changed;
            else
                pending.push_back(child);
        }
    }
    return changed;
}

}  // namespace

ZEST_String zesm_text_in_schema(const ZEST_String& text, long session, const ZEST_String& schema, ZESM_Sql& sql)
{
    if (schema.View().empty())
        return text;
    ZEMM_DiscardScope scope;
    try {
        sql.Statement(text);
        sql.Parse(ZEST_String("kwf_req_goal"));
        if (!Qualify_tree(sql.Tree(), session, schema))
            return text;
        sql.Format(0, 0, 0);
        return ZEST_String(sql.Statement());
    } catch (const ZEEX_Exception&) {
        return text;
    }
}

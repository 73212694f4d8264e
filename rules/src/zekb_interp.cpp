// The entry point Execute_rules and the rule table operations the engine
// needs (Load_rules, Load_rule, Drop_rules) in their plain source-only form.
#include <cstdint>
#include <string>

#include "zekb_engine.h"
#include "zekb_internal.h"
#include "zekb_parser.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"

namespace {

// ---- Rule table (minimal loading)

void Split_name(const ZEST_String& name, ZEST_String& first, ZEST_String& second)
{
    const long at = name.FindAtByte("::");
    if (at < 0) {
        first = name;
        second = "";
    } else {
        first = name.LeftBytes(static_cast<int>(at));
        second = name.MidBytes(static_cast<int>(at + 2));
    }
}

bool Matches(const ZEST_String& name, const ZEST_String& pattern)
{
    ZEST_String n1, n2, p1, p2;
    Split_name(name, n1, n2);
    Split_name(pattern, p1, p2);
    return (p1.View() == "*" || p1.View() == n1.View()) && (p2.View() == "*" || p2.View() == n2.View());
}

struct Drop_request {
    const ZEST_String* pattern;
};

void Drop_rule_entry(ZESB_Element_c& entry)
{
    auto* request = static_cast<Drop_request*>(entry.Data2());
    auto* r = static_cast<rule*>(entry.Data());
    if (!Matches(*entry.Name(), *request->pattern))
        return;
    if (r == ZEKB_Engine::m_rule_in_progress)
        ZEKB_Engine::m_rule_in_progress = nullptr;
    const ZEST_String name(*entry.Name());
    ZEKB_Engine::m_rules->Delete(entry.Key1(), entry.Key2(), name);
    ZEPR_TreeOps::Release_tree(r->definition);
    delete r;
}

// The statement of the last ON ENTRY (30) or ON RETURN (31) among the
// statements of a rule body, null when there is none.
zepr_tree* Handler_statement(zepr_tree* body, int32_t opcode)
{
    zepr_tree* found = nullptr;
    for (unsigned i = 0; i < body->count; ++i) {
        zepr_tree* statement = body->Child(i);
        if (statement->opcode == 2 && statement->count == 1)
            statement = statement->Child(0);
        if (statement->opcode == opcode && statement->count == 1)
            found = statement->Child(0);
    }
    return found;
}

class Parse_list_entry {
public:
    explicit Parse_list_entry(ZEPR_Parser& parser) : m_parser(parser)
    {
        ZEKB_Engine::m_parse_list.Append(&parser, ZELI_REFERENCE);
    }
    ~Parse_list_entry() { ZEKB_Engine::m_parse_list.Delete(&m_parser); }
    Parse_list_entry(const Parse_list_entry&) = delete;
    Parse_list_entry& operator=(const Parse_list_entry&) = delete;

private:
    ZEPR_Parser& m_parser;
};

void Load_one(zepr_tree* definition, const ZEST_String& pattern);

struct Load_request {
    const ZEST_String* pattern;
};

void Load_statement(void* data, zepr_tree* tree)
{
    auto* request = static_cast<Load_request*>(data);
    if (tree->opcode == 4 && tree->count == 1) {
        zepr_tree* definition = tree->Child(0);
        tree->count = 0;  // the rule table keeps the definition
        Load_one(definition, *request->pattern);
    }
}

}  // namespace

// The parser runs in a class derived from the engine so that it may apply
// the protected lexical conventions.
class ZEKB_Text_runner : public ZEKB_Engine {
public:
    static void Load(zepr_tree* definition, const ZEST_String& pattern)
    {
        Load_rule(definition, pattern);
    }

    static void Run(zepr_src_enum source, const ZEST_String& input, zepr_interp_cb interp, void* data)
    {
        ZEKB_Engine handle;
        ZEKB_RuleParser parser(source);
        Setup_grammar(parser);
        if (source == ZEPR_SRC_BUFFER)
            parser.Input_buffer(input);
        else
            parser.Input_file(input);
        parser.Interp_cb(interp);
        parser.Data(data);
        Parse_list_entry listed(parser);
        parser.Parse();
    }
};

namespace {

void Load_one(zepr_tree* definition, const ZEST_String& pattern)
{
    ZEKB_Text_runner::Load(definition, pattern);
}

}  // namespace

void ZEKB_Engine::Load_rules(const ZEST_String& file, const ZEST_String& pattern)
{
    Load_request request{&pattern};
    ZEKB_Text_runner::Run(ZEPR_SRC_FILE, file, Load_statement, &request);
}

void ZEKB_Engine::Execute_rules()
{
    ZEKB_Engine handle;
    ZEST_String file;
    ZEST_String command;
    zeut_getenv(ZEST_String("kb_rule_bootstrap_file"), file);
    zeut_getenv(ZEST_String("kb_rule_bootstrap_command"), command);
    Load_rules(file, ZEST_String("*::*"));
    Execute_buffer(command);
}

void ZEKB_Engine::Drop_rules(long, const ZEST_String& pattern)
{
    Drop_request request{&pattern};
    m_rules->Traverse(Drop_rule_entry, &request);
}

void ZEKB_Engine::Load_rule(zepr_tree* definition, const ZEST_String& pattern)
{
    try {
        zepr_tree* define_name = definition->Child(0);
        ZEST_String name = *define_name->Child(0)->string_value;
        if (define_name->count > 1) {
            name += "::";
            name += *define_name->Child(1)->string_value;
        }
        if (!Matches(name, pattern)) {
            ZEPR_TreeOps::Release_tree(definition);
            return;
        }
        if (m_rules->Find(0, 0, name))
            zekb::Fail(8000, name);
        zepr_tree* body = definition->Child(2);
        auto* r = new rule;
        r->kind = static_cast<uint8_t>(definition->opcode);
        r->argument_count = static_cast<int16_t>(definition->Child(1)->count);
        r->on_entry = Handler_statement(body, 30);
        r->on_return = Handler_statement(body, 31);
        r->definition = definition;
        r->name = m_rules->Insert(0, 0, name, r);
    } catch (...) {
        ZEPR_TreeOps::Release_tree(definition);
        throw;
    }
}

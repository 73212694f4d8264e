// The text entry points Execute_buffer, Execute_file and Execute_rules,
// which run rule text through a rule parser and the interpreter.
#include <cstdint>
#include <string>

#include "zekb_engine.h"
#include "zekb_internal.h"
#include "zekb_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeut_settings.h"

namespace {

void Run_statement(void*, zepr_tree* tree)
{
    ZEKB_Engine::Execute_statement(tree);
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

}  // namespace

// The parser runs in a class derived from the engine so that it may apply
// the protected lexical conventions.
class ZEKB_Text_runner : public ZEKB_Engine {
public:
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

void ZEKB_Engine::Execute_buffer(const ZEST_String& text)
{
    ZEKB_Text_runner::Run(ZEPR_SRC_BUFFER, text, Run_statement, nullptr);
}

void ZEKB_Engine::Execute_file(const ZEST_String& file)
{
    ZEKB_Text_runner::Run(ZEPR_SRC_FILE, file, Run_statement, nullptr);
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

// The entry point Execute_rules: loads the bootstrap rule file and runs the
// bootstrap command through the buffer front end.
#include "zekb_engine.h"
#include "zekb_internal.h"
#include "zest_string.h"
#include "zeut_settings.h"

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

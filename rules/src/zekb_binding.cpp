// Resolving a name leaf of a reference and binding the leaf to the answer
// (see zekb_binding.h).
#include "zekb_binding.h"

#include "zekb_internal.h"
#include "zest_string.h"

zekb::Binding zekb::g_bindings[zekb::kBindings];
unsigned long zekb::g_names_stamp = 1;
zekb_frame_arg_s* zekb::g_frame_arguments = nullptr;
double zekb::g_result_number = 0;
bool zekb::g_result_whole = false;

namespace {

// The next tag handed out; a tag handed out again takes the record over
// from the leaf that had it (that leaf resolves its name again when it runs
// next and gets another tag).
unsigned g_next_tag = 1;

zekb::Binding& Record_of(const zepr_tree* key)
{
    zekb::Binding& b = zekb::g_bindings[key->tag];
    if (key->tag != 0 && b.key == key)
        return b;
    return zekb::g_bindings[zekb::New_tag(key)];
}

}  // namespace

void zekb::Undeclared(ZEKB_Var_c* parent, const ZEST_String& name)
{
    ZEST_String full;
    ZEKB_Var_c::Full_name(parent, name, full);
    zekb::Fail(ZEKB_MSG_NO_VARIABLE, full, zekb::Rule_name());
}

unsigned zekb::New_tag(const zepr_tree* node)
{
    const unsigned tag = g_next_tag;
    g_next_tag = g_next_tag + 1 < kBindings ? g_next_tag + 1 : 1;
    const_cast<zepr_tree*>(node)->tag = static_cast<uint16_t>(tag);
    return tag;
}

ZEKB_Var_c* zekb::Resolve(const zepr_tree* key, const zepr_tree* name, ZEKB_Var_c* parent)
{
    const ZEST_String& text = *name->string_value;
    const int argument = parent ? -1 : ZEKB_Engine::Argument_bound_as(text);
    ZEKB_Var_c* found = nullptr;
    if (argument >= 0)
        found = zekb::g_state.m_call_frames[zekb::g_state.m_fp].arguments[argument].variable;
    else
        found = ZEKB_Engine::Locate_variable(text, parent);
    if (!found)
        zekb::Undeclared(parent, text);
    Binding& b = Record_of(key);
    b.key = key;
    b.parent = parent;
    b.found = found;
    b.argument = argument;
    if (argument >= 0) {
        const rule* r = zekb::g_state.m_call_frames[zekb::g_state.m_fp].rule_record;
        b.definition = r ? r->definition : nullptr;
        b.rules_epoch = zekb::g_state.m_rules_epoch;
        if (!b.definition)
            b.key = nullptr;  // a frame without a definition: not kept
    } else {
        b.level = static_cast<int32_t>(parent ? parent->Fp() : zekb::g_state.m_fp);
        b.level_slot = &zekb::Level_epoch(b.level);
        b.level_epoch = *b.level_slot;
        b.global_epoch = zekb::Level_epoch(-1);
    }
    return found;
}

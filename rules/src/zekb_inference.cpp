// The inference statements of the rule language: DEPENDS ON (or INFER) RULE
// or PROCEDURE runs another rule and compares its outcome with the expected
// outcomes; DEPENDS ON (or INFER) DATA tests a condition. A dependency that
// fails with no NOMATCH handling ends the running rule with no_action.
//
// DEPENDS ON RULE takes the expected outcomes and the statement's own ON
// MATCH / ON NOMATCH from the running rule's dependency entry for the
// statement, filled at loading. A statement without an entry (one typed at a
// front end, or one nested in a BEFORE or AFTER INFERENCE subclause) reads
// them from its own children.
#include <optional>

#include "zekb_call_frame.h"
#include "zekb_control.h"
#include "zekb_depend.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_msgids.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"

namespace {

// Runs the statement of a BEFORE / AFTER INFERENCE subclause node (null:
// none).
void Run_clause(zepr_tree* clause)
{
    if (clause && clause->count > 0)
        ZEKB_Engine::Execute(clause->Child(0));
}

void Run_subclause(zepr_tree* statement, int32_t opcode)
{
    Run_clause(ZEPR_TreeOps::Find_opcode(statement, opcode));
}

// The statement of the first (first_wins) or last subclause of opcode among
// the direct children of statement; null when none.
zepr_tree* Subclause(zepr_tree* statement, int32_t opcode, bool first_wins)
{
    zepr_tree* found = nullptr;
    for (unsigned i = 0; i < statement->count; ++i) {
        zepr_tree* child = statement->Child(i);
        if (child->opcode == opcode && child->count > 0) {
            found = child->Child(0);
            if (first_wins)
                break;
        }
    }
    return found;
}

// The filled dependency entry of record for statement, or null.
const zekb_depends_s* Depends_entry(const rule* record, const zepr_tree* statement)
{
    if (!record || !record->depends)
        return nullptr;
    for (int16_t i = 0; i < record->depends_count; ++i)
        if (record->depends[i].used && record->depends[i].statement == statement)
            return &record->depends[i];
    return nullptr;
}

}  // namespace

// Ends the running rule with the result no_action.
void ZEKB_Engine::End_running_rule()
{
    Push_arg(zekb::g_state.m_no_action);
    if (zekb::g_state.m_rule_in_progress)
        zekb::g_state.m_rule_in_progress->status = 2;
    throw ZEKBFunctionExit();
}

void ZEKB_Engine::Outcome(bool match, zepr_tree* on_match, zepr_tree* on_nomatch)
{
    if (match) {
        zepr_tree* handler = on_match
            ? on_match
            : (zekb::g_state.m_rule_in_progress ? zekb::g_state.m_rule_in_progress->on_match : nullptr);
        if (handler)
            Execute(handler);
        return;
    }
    zepr_tree* handler = on_nomatch
        ? on_nomatch
        : (zekb::g_state.m_rule_in_progress ? zekb::g_state.m_rule_in_progress->on_nomatch : nullptr);
    if (handler)
        Execute(handler);
    else
        End_running_rule();
}

void ZEKB_Engine::Depends_on_rule(zepr_tree* statement)
{
    // The rule this statement named when the rule table was last as it is
    // now, kept as for calls; else its name, taken before the subclause runs.
    // (The name is made only when it is taken: mostly the kept rule serves.)
    zepr_tree* callee = statement->Child(0);
    std::optional<ZEST_String> name;
    auto take_name = [&]() -> const ZEST_String& {
        if (!name) {
            name.emplace();
            Extract_rule_name(*name, callee);
        }
        return *name;
    };
    rule* r = zekb::calls::Known_callee(callee);
    if (!r)
        take_name();
    // While the rule table stays, so do the running rule's dependency
    // entries and the rule kept for the callee: both are found once.
    const unsigned long before_epoch = zekb::g_state.m_rules_epoch;
    const zekb_depends_s* entry = Depends_entry(zekb::g_state.m_rule_in_progress, statement);
    if (entry)
        Run_clause(entry->before);
    else
        Run_subclause(statement, ZEKB_OP_BEFORE_INFERENCE);
    const bool table_changed = zekb::g_state.m_rules_epoch != before_epoch;

    char mask = 0;
    zepr_tree* on_match = nullptr;
    zepr_tree* on_nomatch = nullptr;
    zepr_tree* after = nullptr;
    if (table_changed)
        entry = Depends_entry(zekb::g_state.m_rule_in_progress, statement);
    if (entry) {
        mask = entry->status_mask;
        on_match = entry->on_match;
        on_nomatch = entry->on_nomatch;
        after = entry->after;
    } else {
        for (unsigned i = 1; i < statement->count; ++i)
            mask = static_cast<char>(mask | Status(statement->Child(i)->opcode));
        on_match = Subclause(statement, 68, false);
        on_nomatch = Subclause(statement, 69, false);
        after = ZEPR_TreeOps::Find_opcode(statement, ZEKB_OP_AFTER_INFERENCE);
    }

    if (r && table_changed && !zekb::calls::Known_callee(callee)) {
        // The subclause changed the rule table: a kept name is a plain one.
        r = nullptr;
        name.reset();
        take_name();
    }
    if (!r) {
        r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, *name));
        if (!r)
            zekb::Fail(ZEKB_MSG_DEPENDENCY_NOT_LOADED, *name, zekb::Rule_name());
        Keep_callee(callee, r);
    }
    if (r->active_calls != 0)
        zekb::Fail(ZEKB_MSG_INFER_RUNNING, *r->name);
    r->status = 2;
    const unsigned long rules_epoch = zekb::g_state.m_rules_epoch;
    if (zepr_tree* definition = r->definition) {
        // Subroutine(definition). A rule without arguments that the last
        // such call found under its own name and that takes the light way
        // is called at once: the rule Subroutine would find again is r.
        zeut_refresh();
        const long step = zekb::calls::Take_step();
        if (r->argument_count == 0 && definition->Child(1)->count == 0 &&
            zekb::calls::Known_callee(definition->Child(0)) == r && zekb::Program_access::Light_callee(r))
            zekb::Program_access::Call_in_frame<true>(definition, r, nullptr, 0, step);
        else
            zekb::Program_access::Subroutine_refreshed(definition, step);
    } else {
        ZEST_String text;
        text.Format(ZEKB_MSG_CALL_EXTERNAL, ZEST_Arg(*r->name));
        Execute_buffer(text);
    }
    // The call may have dropped the rule.
    if (zekb::g_state.m_rules_epoch != rules_epoch)
        r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, take_name()));
    const long status = r ? r->status : 0;

    Run_clause(after);
    Outcome((mask & status) != 0, on_match, on_nomatch);
}

void ZEKB_Engine::Depends_on_data(zepr_tree* statement)
{
    Run_subclause(statement, ZEKB_OP_BEFORE_INFERENCE);
    ZEKB_Var_c* value = Evaluate_expression(statement->Child(0));
    long truth = 0;
    try {
        truth = value->Is_true();
    } catch (...) {
        value->Deallocate_tmp();
        throw;
    }
    value->Deallocate_tmp();
    Run_subclause(statement, ZEKB_OP_AFTER_INFERENCE);
    Outcome(truth != 0, Subclause(statement, 68, true), Subclause(statement, 69, true));
}

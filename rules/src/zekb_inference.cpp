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
zekb_depends_s* Depends_entry(const rule* record, const zepr_tree* statement)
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

void zekb::Program_access::Run_dependency(rule* r, zekb_depends_s* entry, zepr_tree* callee)
{
    if (zepr_tree* definition = r->definition) {
        // Subroutine(definition). A rule without arguments that the last
        // such call found under its own name and that takes the light way
        // is called at once: the rule Subroutine would find again is r.
        zeut_refresh();
        const long step = zekb::calls::Take_step();
        if (r->argument_count == 0 && definition->Child(1)->count == 0 &&
            zekb::calls::Known_callee(definition->Child(0)) == r && Light_callee(r)) {
            // While the rule table stays so does all of this, and the
            // statement's callee names r: the entry keeps it.
            if (entry && zekb::calls::Known_callee(callee) == r) {
                entry->direct = r;
                entry->direct_epoch = zekb::g_state.m_rules_epoch;
            }
            Call_in_frame<true>(definition, r, nullptr, 0, step);
        } else {
            Subroutine_refreshed(definition, step);
        }
    } else {
        ZEST_String text;
        text.Format(ZEKB_MSG_CALL_EXTERNAL, ZEST_Arg(*r->name));
        ZEKB_Engine::Execute_buffer(text);
    }
}

[[gnu::noinline]] rule* zekb::Program_access::Found_again(zepr_tree* callee)
{
    ZEST_String name;
    ZEKB_Engine::Extract_rule_name(name, callee);
    return static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, name));
}

[[gnu::always_inline]] inline void zekb::Program_access::Conclude(bool match, zepr_tree* on_match,
                                                                  zepr_tree* on_nomatch)
{
    // A match without a handler of the statement's or of the running rule's
    // does nothing.
    if (match && !on_match) {
        const rule* running = zekb::g_state.m_rule_in_progress;
        if (!running || !running->on_match)
            return;
    }
    ZEKB_Engine::Outcome(match, on_match, on_nomatch);
}

[[gnu::always_inline]] inline void zekb::Program_access::Depends_on_rule(zepr_tree* statement, zekb_depends_s* entry)
{
    // The frequent way: the statement's entry keeps the rule it called
    // straight the last time, the rule table is as it was then, and no
    // BEFORE INFERENCE subclause runs before the call. Everything else takes
    // the whole way.
    const unsigned long rules_epoch = zekb::g_state.m_rules_epoch;
    rule* r = entry && entry->direct_epoch == rules_epoch ? entry->direct : nullptr;
    if (!r || entry->before) [[unlikely]] {
        Depends_on_rule_named(statement, entry);
        return;
    }
    if (r->active_calls != 0)
        zekb::Fail(ZEKB_MSG_INFER_RUNNING, *r->name);
    r->status = 2;
    zeut_refresh();
    const long step = zekb::calls::Take_step();
    // The refresh may have changed the rule table or the call trace.
    if (zekb::g_state.m_rules_epoch == rules_epoch && Light_callee(r)) [[likely]]
        Call_in_frame<true>(r->definition, r, nullptr, 0, step);
    else
        Subroutine_refreshed(r->definition, step);
    // The call may have dropped the rule.
    if (zekb::g_state.m_rules_epoch != rules_epoch) [[unlikely]]
        r = Found_again(statement->Child(0));
    const long status = r ? r->status : 0;
    Run_clause(entry->after);
    Conclude((entry->status_mask & status) != 0, entry->on_match, entry->on_nomatch);
}

void ZEKB_Engine::Depends_on_rule(zepr_tree* statement)
{
    zekb::Program_access::Depends_on_rule(statement, Depends_entry(zekb::g_state.m_rule_in_progress, statement));
}

void zekb::Program_access::Depends_on_kept(zepr_tree* statement, zekb_depends_s*& kept)
{
    // The entry kept is the running rule's own while it says so: it belongs
    // to the rule whose compact form holds the statement, which lives while
    // the statement runs.
    const rule* running = zekb::g_state.m_rule_in_progress;
    zekb_depends_s* entry = kept;
    if (!entry || entry->record != running) [[unlikely]]
        kept = entry = Depends_entry(running, statement);
    Depends_on_rule(statement, entry);
}

[[gnu::noinline]] void zekb::Program_access::Depends_on_rule_named(zepr_tree* statement, zekb_depends_s* entry)
{
    // The rule this statement named when the rule table was last as it is
    // now, kept as for calls; else its name, taken before the subclause runs.
    // (The name is made only when it is taken: mostly the kept rule serves.)
    zepr_tree* callee = statement->Child(0);
    std::optional<ZEST_String> name;
    auto take_name = [&]() -> const ZEST_String& {
        if (!name) {
            name.emplace();
            ZEKB_Engine::Extract_rule_name(*name, callee);
        }
        return *name;
    };
    rule* r = zekb::calls::Known_callee(callee);
    if (!r)
        take_name();
    // While the rule table stays, so do the running rule's dependency
    // entries and the rule kept for the callee: both are found once.
    const unsigned long before_epoch = zekb::g_state.m_rules_epoch;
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
            mask = static_cast<char>(mask | ZEKB_Engine::Status(statement->Child(i)->opcode));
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
        ZEKB_Engine::Keep_callee(callee, r);
    }
    if (r->active_calls != 0)
        zekb::Fail(ZEKB_MSG_INFER_RUNNING, *r->name);
    r->status = 2;
    const unsigned long rules_epoch = zekb::g_state.m_rules_epoch;
    Run_dependency(r, entry, callee);
    // The call may have dropped the rule.
    if (zekb::g_state.m_rules_epoch != rules_epoch)
        r = static_cast<rule*>(zekb::g_state.m_rules->Find(0, 0, take_name()));
    const long status = r ? r->status : 0;

    Run_clause(after);
    Conclude((mask & status) != 0, on_match, on_nomatch);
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

// zekb_depends_s: one dependency entry of a rule record (`rule`,
// zekb_frame.h). Loading a definition makes one zeroed entry per DEPENDS ON
// (or INFER) RULE / PROCEDURE statement of its body and fills them in walking
// order (ZEKB_Engine::Examine_tree); the inference statements read them when
// they run.
#pragma once

#include <cstdint>

struct rule;
struct zepr_tree;

struct zekb_depends_s {
    // OR of the statement's instantiations: SUCCESS 1, NO_ACTION 2,
    // END_OF_DATA 4, ERROR 8.
    int8_t status_mask = 0;
    // 1 once the entry has been filled.
    uint8_t used = 0;
    // The opcode-60 statement the entry belongs to (inside the definition).
    zepr_tree* statement = nullptr;
    // The statements of the statement's own ON NOMATCH / ON MATCH
    // subclauses (the last of each); null when it has none.
    zepr_tree* on_nomatch = nullptr;
    zepr_tree* on_match = nullptr;
    // The statement's BEFORE / AFTER INFERENCE subclause nodes, as a search
    // of the statement's tree finds them first; null when it has none.
    zepr_tree* before = nullptr;
    zepr_tree* after = nullptr;
    // The rule whose entry this is (set when the entry is filled).
    const rule* record = nullptr;
    // Kept by the statement when it runs: the rule it named and called
    // straight into its light frame (a rule without arguments found under
    // its own name), valid while the rule table's epoch is direct_epoch.
    rule* direct = nullptr;
    unsigned long direct_epoch = 0;
};

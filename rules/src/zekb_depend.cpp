// The dependency analysis made when a definition is loaded: counting the
// DEPENDS ON RULE / PROCEDURE statements of a body, and filling the rule
// record's dependency entries and its ON ENTRY, ON RETURN, ON MATCH and ON
// NOMATCH statements from one walk of the body.
#include "zekb_depend.h"

#include "zekb_engine.h"
#include "zepr_tree.h"

namespace {

enum : int32_t {
    kOnNomatch = 28,
    kOnMatch = 29,
    kOnEntry = 30,
    kOnReturn = 31,
    kDependsOnRule = 60,
    kSuccess = 62,
    kNoAction = 65,
    kMatchClause = 68,
    kNomatchClause = 69,
};

}  // namespace

char ZEKB_Engine::Status(long opcode)
{
    switch (opcode) {
    case 62: return 1;  // SUCCESS
    case 63: return 8;  // ERROR
    case 64: return 4;  // END_OF_DATA
    case 65: return 2;  // NO_ACTION
    default: return 0;
    }
}

long ZEKB_Engine::Count_depends(zepr_tree* tree, long n)
{
    if (!tree || tree->IsLeaf())
        return n;
    for (unsigned i = 0; i < tree->count; ++i) {
        zepr_tree* child = tree->Child(i);
        if (child->opcode == kDependsOnRule)
            ++n;
        n = Count_depends(child, n);
    }
    return n;
}

long ZEKB_Engine::Examine_tree(zepr_tree* tree, rule* record, long n)
{
    if (!tree || tree->IsLeaf())
        return n;
    for (unsigned i = 0; i < tree->count; ++i) {
        zepr_tree* child = tree->Child(i);
        if (child->IsLeaf())
            continue;
        zepr_tree* statement = child->count > 0 ? child->Child(0) : nullptr;
        switch (child->opcode) {
        case kOnNomatch:
            record->on_nomatch = statement;
            n = Examine_tree(child, record, n);
            break;
        case kOnMatch:
            record->on_match = statement;
            n = Examine_tree(child, record, n);
            break;
        case kOnEntry:
            record->on_entry = statement;
            n = Examine_tree(child, record, n);
            break;
        case kOnReturn:
            record->on_return = statement;
            n = Examine_tree(child, record, n);
            break;
        case kDependsOnRule: {
            // Count_depends sized the array for every such statement, so
            // the index stays inside it.
            if (n >= record->depends_count)
                break;
            zekb_depends_s& entry = record->depends[n++];
            entry.used = 1;
            entry.statement = child;
            for (unsigned k = 0; k < child->count; ++k) {
                zepr_tree* part = child->Child(k);
                if (part->IsLeaf())
                    continue;
                zepr_tree* clause = part->count > 0 ? part->Child(0) : nullptr;
                if (part->opcode >= kSuccess && part->opcode <= kNoAction) {
                    entry.status_mask = static_cast<int8_t>(entry.status_mask | Status(part->opcode));
                } else if (part->opcode == kMatchClause) {
                    entry.on_match = clause;
                    n = Examine_tree(part, record, n);
                } else if (part->opcode == kNomatchClause) {
                    entry.on_nomatch = clause;
                    n = Examine_tree(part, record, n);
                }
            }
            break;
        }
        default:
            n = Examine_tree(child, record, n);
            break;
        }
    }
    return n;
}
